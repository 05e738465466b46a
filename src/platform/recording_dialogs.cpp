#include "platform/recording_dialogs.h"

namespace zova {

void TRecordingDialogs::PushReply(TModalResult Reply, bool CheckState, int32_t ItemIndex) {
  std::lock_guard<std::mutex> lock(FLock);
  FReplies.push_back({Reply, CheckState, ItemIndex});
}

std::vector<TRecordedDialog> TRecordingDialogs::Shown() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FShown;
}

void TRecordingDialogs::Clear() {
  std::lock_guard<std::mutex> lock(FLock);
  FShown.clear();
  FReplies.clear();
}

bool TRecordingDialogs::PopReply(TReply& Reply) {
  if (FReplies.empty()) return false;
  Reply = FReplies.front();
  FReplies.pop_front();
  return true;
}

void TRecordingDialogs::ShowMessage(const std::string& Msg, const std::string& Caption) {
  std::lock_guard<std::mutex> lock(FLock);
  TRecordedDialog d;
  d.Kind = TRecordedDialog::TKind::Message;
  d.Msg = Msg;
  d.Caption = Caption;
  FShown.push_back(d);
}

TModalResult TRecordingDialogs::MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                                           int32_t HelpCtx, const std::string& Caption) {
  std::lock_guard<std::mutex> lock(FLock);
  TRecordedDialog d;
  d.Kind = TRecordedDialog::TKind::MessageDlg;
  d.Msg = Msg;
  d.Caption = Caption;
  d.DlgType = DlgType;
  d.Buttons = Buttons;
  d.HelpCtx = HelpCtx;
  FShown.push_back(d);
  TReply r{};
  if (PopReply(r)) return r.Result;
  return Buttons.Contains(mbOK) ? mrOk : (Buttons.Contains(mbYes) ? mrYes : mrOk);
}

TModalResult TRecordingDialogs::MessageDlgCheck(const TCheckDialogRequest& Request, bool& CheckState) {
  std::lock_guard<std::mutex> lock(FLock);
  TRecordedDialog d;
  d.Kind = TRecordedDialog::TKind::MessageDlgCheck;
  d.Msg = Request.Msg;
  d.Caption = Request.Caption;
  d.HelpCtx = Request.HelpCtx;
  d.CheckRequest = Request;
  FShown.push_back(d);
  TReply r{};
  if (PopReply(r)) {
    CheckState = r.CheckState;
    return r.Result;
  }
  return Request.UseYesNoButtons ? mrYes : mrOk;
}

TModalResult TRecordingDialogs::ChooseItem(const TChoiceRequest& Request, int32_t& ItemIndex) {
  std::lock_guard<std::mutex> lock(FLock);
  TRecordedDialog d;
  d.Kind = TRecordedDialog::TKind::ChooseItem;
  d.Msg = Request.Prompt;
  d.Caption = Request.Caption;
  d.ChoiceRequest = Request;
  FShown.push_back(d);
  TReply r{};
  if (!PopReply(r)) return mrOk;
  if (r.Result == mrOk && r.ItemIndex >= 0) ItemIndex = r.ItemIndex;
  return r.Result;
}

void TRecordingDialogs::ShowHelpContext(int32_t HelpContext) {
  std::lock_guard<std::mutex> lock(FLock);
  TRecordedDialog d;
  d.Kind = TRecordedDialog::TKind::HelpContext;
  d.HelpCtx = HelpContext;
  FShown.push_back(d);
}

void TRecordingDialogs::ShowContextSensitiveHelp(const std::string& Keyword) {
  std::lock_guard<std::mutex> lock(FLock);
  TRecordedDialog d;
  d.Kind = TRecordedDialog::TKind::HelpKeyword;
  d.Msg = Keyword;
  FShown.push_back(d);
}

TModalResult TRecordingDialogs::QuestionDlg(const std::string& Caption, const std::string& Msg, TMsgDlgType DlgType,
                                            const std::vector<TQuestionButton>& Buttons, int32_t HelpCtx) {
  std::lock_guard<std::mutex> lock(FLock);
  TRecordedDialog d;
  d.Kind = TRecordedDialog::TKind::Question;
  d.Msg = Msg;
  d.Caption = Caption;
  d.DlgType = DlgType;
  d.HelpCtx = HelpCtx;
  for (const auto& b : Buttons) d.ButtonCaptions.push_back(b.Caption);
  FShown.push_back(d);
  TReply r{};
  if (PopReply(r)) return r.Result;
  return Buttons.empty() ? mrCancel : Buttons.front().Result;
}

}  // namespace zova
