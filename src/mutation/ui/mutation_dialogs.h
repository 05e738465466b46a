#pragma once
// The small windows of the variant-diagnosis client: the run-mode question
// (search wizard or query file), the find dialog of the predictions grid and
// the message list of query-file checks.

#include <QDialog>
#include <string>

class QLineEdit;
class QPlainTextEdit;

namespace zova {

class TMdWelcomeForm : public QDialog {
  Q_OBJECT
 public:
  // Owner: the main window, which also owns the explorer created here.
  explicit TMdWelcomeForm(QWidget* Owner);
  static const char* WizardHelp();
  static const char* FileHelp();
  void DoInteractiveButtonClick();
  void LoadFileButtonClick();
};

class TQuenbySearchDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TQuenbySearchDlg(QWidget* Owner);
  QLineEdit* Edit1 = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
};

class TQuenbyMessageDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TQuenbyMessageDlg(QWidget* Owner);
  // The text follows a blank first line; the dialog grows to show every
  // line whole, within the screen (a longer line wraps).
  void AddLines(const std::string& Text);
  QPlainTextEdit* Memo1 = nullptr;

 private:
  void FitToText();
};

// Shows Text in a message list modally (recorded as a message in tests).
void ShowQuenbyMessages(QWidget* Owner, const std::string& Text);

}  // namespace zova
