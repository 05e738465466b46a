#pragma once
// A dialog implementation for tests: keeps every message shown and answers
// questions from a script of replies (the default answer when the script is
// empty). Install it with TScopedRecordingDialogs.

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace zova {

struct TRecordedDialog {
  enum class TKind { Message, MessageDlg, MessageDlgCheck, HelpContext, HelpKeyword, ChooseItem, Question } Kind =
      TKind::Message;
  std::string Msg;
  std::string Caption;
  TMsgDlgType DlgType = TMsgDlgType::mtInformation;
  TMsgDlgButtons Buttons;
  int32_t HelpCtx = 0;
  TCheckDialogRequest CheckRequest;
  TChoiceRequest ChoiceRequest;
  std::vector<std::string> ButtonCaptions;  // Question only
};

class TRecordingDialogs : public IUserDialogs {
 public:
  // Replies given to the next questions, in order; ItemIndex (0 or more)
  // answers a ChooseItem.
  void PushReply(TModalResult Reply, bool CheckState = false, int32_t ItemIndex = -1);
  std::vector<TRecordedDialog> Shown() const;
  void Clear();

  void ShowMessage(const std::string& Msg, const std::string& Caption) override;
  TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                          int32_t HelpCtx, const std::string& Caption) override;
  TModalResult MessageDlgCheck(const TCheckDialogRequest& Request, bool& CheckState) override;
  TModalResult ChooseItem(const TChoiceRequest& Request, int32_t& ItemIndex) override;
  void ShowHelpContext(int32_t HelpContext) override;
  void ShowContextSensitiveHelp(const std::string& Keyword) override;
  // Answers from the script, else with the first button.
  TModalResult QuestionDlg(const std::string& Caption, const std::string& Msg, TMsgDlgType DlgType,
                           const std::vector<TQuestionButton>& Buttons, int32_t HelpCtx) override;

 private:
  struct TReply {
    TModalResult Result;
    bool CheckState;
    int32_t ItemIndex;
  };
  bool PopReply(TReply& Reply);
  mutable std::mutex FLock;
  std::deque<TReply> FReplies;
  std::vector<TRecordedDialog> FShown;
};

// Installs a recorder for the lifetime of the object.
class TScopedRecordingDialogs : public TRecordingDialogs {
 public:
  TScopedRecordingDialogs() : FPrevious(SetDialogs(this)) {}
  ~TScopedRecordingDialogs() override { SetDialogs(FPrevious); }
  TScopedRecordingDialogs(const TScopedRecordingDialogs&) = delete;
  TScopedRecordingDialogs& operator=(const TScopedRecordingDialogs&) = delete;

 private:
  IUserDialogs* FPrevious;
};

}  // namespace zova
