/*
 * Takes over the program's dialogs and result display while a quit finishes. A question that
 * reaches TQuitDialogs is noted under a lock and answered at once, by a QuitAnswer overload or by
 * a fixed No or Cancel. TQuitSilence puts its own dialogs in place when made and hands back what
 * it replaced when freed.
 */
#include "app/shell/quit_silence.h"

#include <algorithm>

#include "platform/result_display.h"

namespace zova {

TModalResult QuitAnswer(TMsgDlgButtons Buttons) {
  // The first match wins, whatever else the set holds: {mbYes, mbCancel} has no mbNo and gives
  // mrCancel, while mbYes alone matches nothing and ends at mrNone.
  static constexpr struct {
    TMsgDlgBtn Button;
    TModalResult Result;
  } Order[] = {{mbNo, mrNo},         {mbCancel, mrCancel}, {mbAbort, mrAbort},
               {mbIgnore, mrIgnore}, {mbClose, mrClose},   {mbOK, mrOk}};
  for (const auto& o : Order)
    if (Buttons.Contains(o.Button)) return o.Result;
  return mrNone;
}

TModalResult QuitAnswer(const std::vector<TQuestionButton>& Buttons) {
  for (TModalResult wanted : {mrNo, mrCancel})
    if (std::any_of(Buttons.begin(), Buttons.end(), [wanted](const TQuestionButton& b) { return b.Result == wanted; }))
      return wanted;
  return mrCancel;
}

void TQuitDialogs::Note(const std::string& Text) {
  std::lock_guard<std::mutex> guard(FLock);
  FUnshown.push_back(Text);
}

std::vector<std::string> TQuitDialogs::Unshown() const {
  // The copy is made under the lock, so the caller can walk it while other threads still add
  // notes.
  std::lock_guard<std::mutex> guard(FLock);
  return FUnshown;
}

void TQuitDialogs::ShowMessage(const std::string& Msg, const std::string&) { Note(Msg); }

TModalResult TQuitDialogs::MessageDlg(const std::string& Msg, TMsgDlgType, TMsgDlgButtons Buttons, int32_t,
                                      const std::string&) {
  Note(Msg);
  return QuitAnswer(Buttons);
}

TModalResult TQuitDialogs::MessageDlgCheck(const TCheckDialogRequest& Request, bool&) {
  Note(Request.Msg);
  return Request.UseYesNoButtons ? mrNo : mrCancel;
}

TModalResult TQuitDialogs::ChooseItem(const TChoiceRequest& Request, int32_t&) {
  Note(Request.Prompt);
  return mrCancel;
}

TModalResult TQuitDialogs::QuestionDlg(const std::string& Caption, const std::string& Msg, TMsgDlgType,
                                       const std::vector<TQuestionButton>& Buttons, int32_t) {
  Note(Caption.empty() ? Msg : Caption + ": " + Msg);
  return QuitAnswer(Buttons);
}

TQuitSilence::TQuitSilence() : FPreviousDialogs(SetDialogs(&FDialogs)), FPreviousDisplay(SetResultDisplay(nullptr)) {}

TQuitSilence::~TQuitSilence() {
  // Only what is still ours goes back: whatever was installed since stays.
  if (&zova::Dialogs() == &FDialogs) SetDialogs(FPreviousDialogs);
  // SetResultDisplay returns the display it replaces. Null means the silent one was still
  // installed; anything else was put in since and goes straight back.
  if (IResultDisplay* since = SetResultDisplay(FPreviousDisplay)) SetResultDisplay(since);
}

}  // namespace zova
