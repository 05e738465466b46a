#pragma once
// TFormatConvertOptDlg ("Select File and Format"): the text editor's question
// which file to convert into the own format and which foreign format it is
// in. Typing or browsing a file name selects the format its extension
// suggests. Made by its caller for one use and shown modally.

#include <QDialog>
#include <string>

#include "formats/format_convert_to_zova.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zova {

class TFormatConvertOptDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int32_t HelpContext = 5023;

  explicit TFormatConvertOptDlg(QWidget* Owner = nullptr);

  void SetImportFileName(const std::string& Name);
  std::string GetImportFileName() const;
  // gm_NONE while the first entry is selected.
  TImportFormatType GetImportFileType() const;

  QLineEdit* FileNameEdit = nullptr;
  QPushButton* BitBtn4 = nullptr;  // browse
  QComboBox* FormatCbx = nullptr;
  QPushButton* HelpBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* OkBtn = nullptr;
  QAction* OkAction = nullptr;
  QAction* CancelAction = nullptr;
  QAction* HelpAction = nullptr;

 private:
  void FileNameEditChange();
  void BitBtn4Click();
};

}  // namespace zova
