#pragma once
// The two message windows every part of the program shares:
//
// - TZovaCustomMsgDlg: a modal question with a picture, the message, a check
//   box (for "do not ask again" choices) and two buttons, OK and Cancel or
//   Yes and No. One instance (ZovaCustomMsgDlg) serves every question; the
//   usual road to it is IUserDialogs::MessageDlgCheck. Results: in Yes/No
//   mode 6 (Yes) for the confirming button and 7 (No) for the other or for
//   closing the window; otherwise 1 (OK) and 3 (abort, not 2).
// - TNonModalMessageDlg: a window that stays on top without blocking,
//   showing a message with a close button or asking a question with a row of
//   choice buttons whose answer goes to a handler. Each call makes a window
//   that deletes itself when it closes; callers must not keep it.
//
// User-interface thread only.

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QStatusBar;
class QWidget;

namespace zova {

class TZovaCustomMsgDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TZovaCustomMsgDlg(QWidget* Owner = nullptr);

  // Switches the buttons (and the picture) between Yes/No and OK/Cancel.
  void SetUsingYesNoButtons(bool Value);
  bool UsingYesNoButtons() const { return FUsingYesNo; }
  // The confirming button reads as closing the program.
  void SetToUseCloseZovaButtons(bool Value);
  // Shows the question; CheckState carries the check box in and out.
  TModalResult DoCustomShowModal(const std::string& Caption, const std::string& CheckText, const std::string& Msg,
                                 int32_t HelpContext, bool& CheckState);
  bool IsChecked() const;
  void SetIsChecked(bool Value);
  // Escape and the close box answer as Cancel.
  void reject() override;

  QLabel* IconImage = nullptr;
  QLabel* MessageLabel = nullptr;
  QCheckBox* CheckBox = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QAction* OkAction = nullptr;
  QAction* CancelAction = nullptr;
  QStatusBar* StatusBar = nullptr;

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  void OkActionExecute();
  void CancelActionExecute();
  void UpdateFaces();
  bool FUsingYesNo = false;
  bool FCloseZova = false;
  bool FButtonPressed = false;
};

// The shared instance, made on first use (the main window makes it when it starts).
TZovaCustomMsgDlg* ZovaCustomMsgDlg();
// The question of MessageDlgCheck shown through the shared instance.
TModalResult ShowCustomMessageDlg(const TCheckDialogRequest& Request, bool& CheckState);

class TNonModalMessageDlg : public QDialog {
  Q_OBJECT
 public:
  using TAnswerHandler = std::function<void(TNonModalMessageDlg* Sender)>;

  TNonModalMessageDlg();
  // A message with a close button at Position (screen coordinates).
  static TNonModalMessageDlg* ShowNonModalMessage(const std::string& Msg, const std::string& Caption,
                                                  const QPoint& Position);
  // A question with one button per choice; Handler runs with the window when
  // a choice is clicked (ClickedButton tells which), then the window closes.
  static TNonModalMessageDlg* ShowNonModalQuestionDlg(const std::vector<std::string>& Choices,
                                                      const std::string& Caption, const std::string& Msg,
                                                      const QPoint& Position, TAnswerHandler Handler);
  void SetChoices(const std::vector<std::string>& Choices, TAnswerHandler Handler);
  // Index of the clicked choice (0 until one is clicked).
  int32_t ClickedButton() const { return FClickedButton; }

  QLabel* MessageLabel = nullptr;
  QWidget* BottomPanel = nullptr;
  QPushButton* OkButton = nullptr;
  QAction* OkAction = nullptr;
  QAction* DeveloperAction = nullptr;
  std::vector<QPushButton*> ChoiceButtons;

 private:
  void ChoiceClick(QPushButton* Button);
  int32_t FClickedButton = 0;
  TAnswerHandler FHandler;
};

}  // namespace zova
