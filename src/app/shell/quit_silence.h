#pragma once
// The end of a quit. Once the user has answered every question of a quit,
// the program ends without another word: the runs it stops end asking
// nothing and opening no result window. For its lifetime a TQuitSilence
// answers every question put through Dialogs() with the answer that goes
// no further (QuitAnswer), shows no message, and installs the result
// display that shows nothing (so the callers free the finished runs).
// Main thread: made and freed there; the dialogs may be asked from any.

#include <mutex>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace zova {

class IResultDisplay;

// The answer that asks for nothing more and keeps nothing going: No,
// else Cancel, Abort, Ignore, Close, OK in that order; mrNone without buttons.
TModalResult QuitAnswer(TMsgDlgButtons Buttons);
// The same for buttons of their own: the one giving No, else the one giving
// Cancel, else mrCancel (the question closed).
TModalResult QuitAnswer(const std::vector<TQuestionButton>& Buttons);

class TQuitDialogs final : public IUserDialogs {
 public:
  void ShowMessage(const std::string& Msg, const std::string& Caption) override;
  TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx,
                          const std::string& Caption) override;
  TModalResult MessageDlgCheck(const TCheckDialogRequest& Request, bool& CheckState) override;
  TModalResult ChooseItem(const TChoiceRequest& Request, int32_t& ItemIndex) override;
  void ShowHelpContext(int32_t) override {}
  void ShowContextSensitiveHelp(const std::string&) override {}
  TModalResult QuestionDlg(const std::string& Caption, const std::string& Msg, TMsgDlgType DlgType,
                           const std::vector<TQuestionButton>& Buttons, int32_t HelpCtx) override;
  // What was put to the user and not shown, oldest first.
  std::vector<std::string> Unshown() const;

 private:
  void Note(const std::string& Text);
  mutable std::mutex FLock;
  std::vector<std::string> FUnshown;
};

class TQuitSilence {
 public:
  TQuitSilence();
  ~TQuitSilence();
  TQuitSilence(const TQuitSilence&) = delete;
  TQuitSilence& operator=(const TQuitSilence&) = delete;
  const TQuitDialogs& Dialogs() const { return FDialogs; }

 private:
  TQuitDialogs FDialogs;
  IUserDialogs* FPreviousDialogs;
  IResultDisplay* FPreviousDisplay;
};

}  // namespace zova
