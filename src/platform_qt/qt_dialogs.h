#pragma once
// Qt message boxes behind the engine's dialog interface. Calls from a worker
// thread are carried to the user-interface thread and wait for the answer.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/dialogs.h"

namespace zova {

// While it lives (main thread), the boxes of TQtDialogs belong to Owner
// instead of the active window, so that a window's own question stays in
// front of it when the user clicks another window, and goes with it; asked
// while the user works in another window (a quit from the main window), the
// box brings Owner up under it (window_order.h).
class TDialogOwnerScope {
 public:
  explicit TDialogOwnerScope(QWidget* Owner);
  ~TDialogOwnerScope();
  TDialogOwnerScope(const TDialogOwnerScope&) = delete;
  TDialogOwnerScope& operator=(const TDialogOwnerScope&) = delete;

 private:
  QPointer<QWidget> FPrevious;
};

class TQtDialogs final : public IUserDialogs {
 public:
  void ShowMessage(const std::string& Msg, const std::string& Caption) override;
  TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx,
                          const std::string& Caption) override;
  TModalResult MessageDlgCheck(const TCheckDialogRequest& Request, bool& CheckState) override;
  TModalResult ChooseItem(const TChoiceRequest& Request, int32_t& ItemIndex) override;
  void ShowHelpContext(int32_t HelpContext) override;
  void ShowContextSensitiveHelp(const std::string& Keyword) override;
  TModalResult QuestionDlg(const std::string& Caption, const std::string& Msg, TMsgDlgType DlgType,
                           const std::vector<TQuestionButton>& Buttons, int32_t HelpCtx) override;

  // Opens the manual at a topic; the application sets it once the help window exists.
  std::function<void(const std::string&)> OnContextSensitiveHelp;
};

}  // namespace zova
