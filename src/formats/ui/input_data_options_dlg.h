#pragma once
// TInputDataOptionsDlg ("Input Data"): asks for the kind of data in a file
// that does not state it, the missing-data, gap and identical symbols of
// sequence data, or the layout of a distance matrix. TQtInputOptionsPrompt
// puts the data readers' input-options question to the user through this
// dialog; the application installs it at start-up.

#include <QDialog>
#include <string>

#include "common/token_codes.h"
#include "formats/input_options_prompt.h"

class QAction;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolBar;
class QWidget;

namespace zova {

class TInputDataOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int32_t HelpContext = 3058;

  explicit TInputDataOptionsDlg(QWidget* Owner = nullptr);

  // snNucleotide, snProtein, snDistance by the list's row; snNoToken when
  // nothing is selected.
  TSnTokenCode GetDataType() const;
  // snLowerMatrix or snUpperMatrix for distances, else snNoToken.
  TSnTokenCode GetDataFormat() const;
  // The first character of the edit's text; '\0' when it is empty.
  char GetGapSym() const;
  char GetIdenSym() const;
  char GetMissSym() const;
  // Removes the "Pairwise Distance" choice and the layout buttons and
  // shortens the form to fit.
  void HideDistDataOption();
  // Starting values (the data type's row, the three symbols).
  void SetValues(const TInputDataOptions& Options);

  // Controls, named as the form names them.
  QListWidget* DataTypeLBx = nullptr;
  QLineEdit* MissingSymEdit = nullptr;
  QLineEdit* GapSymEdit = nullptr;
  QLineEdit* IdenticalSymEdit = nullptr;
  QRadioButton* LowerLeftBtn = nullptr;
  QRadioButton* UpperRightBtn = nullptr;
  QWidget* BottomPanel = nullptr;
  QToolBar* ToolBar = nullptr;
  QAction* HelpAction = nullptr;
  QAction* CancelAction = nullptr;
  QAction* OkAction = nullptr;

 public slots:
  void DataTypeLBxClick();
  // Checks the symbols; closes with OK only when they hold.
  void OkBtnClick();
  void Image1Click();  // help
  void Image2Click();  // cancel

 protected:
  void showEvent(QShowEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void FormCreate();
  void CenterToolBar();
  QWidget* FLayoutBox = nullptr;
};

// The input-options question answered by the dialog. The dialog's data
// type and symbols are remembered for the next file of the run.
class TQtInputOptionsPrompt : public IInputOptionsPrompt {
 public:
  bool PromptInputDataOptions(TInputDataOptions& Options, bool AllowDistance) override;

 private:
  bool FHaveLast = false;
  TInputDataOptions FLast;
};

}  // namespace zova
