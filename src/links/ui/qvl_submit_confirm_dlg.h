#pragma once
// The last step before a sparse-learning job leaves for the QVL web
// service: the window shows the service's address and every file that goes
// into the archive, and asks for the e-mail address the service sends its
// download link to. Nothing is posted unless the user presses Submit, which
// stays disabled until the address looks like one.

#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace zova {

class TQvlSubmitConfirmDlg : public QDialog {
  Q_OBJECT
 public:
  TQvlSubmitConfirmDlg(QWidget* Owner, const std::string& Email, const std::string& Endpoint,
                       const std::vector<std::string>& Files);
  std::string Email() const;

  // Shows the window modally; true (and Email corrected) when the user submits.
  static bool Confirm(QWidget* Owner, std::string& Email, const std::string& Endpoint,
                      const std::vector<std::string>& Files);

  QLineEdit* EmailEdit = nullptr;
  QListWidget* FilesList = nullptr;
  QPushButton* SubmitBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
};

// True for text that can be an e-mail address (one "@", a dotted domain, no blanks).
bool QvlEmailLooksValid(const std::string& Email);

}  // namespace zova
