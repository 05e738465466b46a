/*
 * Routes messages and questions to the installed IUserDialogs, or to a console object that prints
 * and answers at once. The installed object and the help map are atomic pointers in which null
 * selects the built-in behaviour. Both setters return the old pointer, null included, so passing
 * it back undoes an installation.
 */
#include "platform/dialogs.h"

#include <atomic>
#include <cstdio>

namespace zova {
namespace {

// Headless fallback: prints to stderr and answers with the default button, so
// engine code run from the command line never blocks on a question.
class TConsoleDialogs final : public IUserDialogs {
 public:
  void ShowMessage(const std::string& Msg, const std::string& Caption) override {
    std::fprintf(stderr, "%s%s%s\n", Caption.c_str(), Caption.empty() ? "" : ": ", Msg.c_str());
  }
  TModalResult MessageDlg(const std::string& Msg, TMsgDlgType, TMsgDlgButtons Buttons, int32_t,
                          const std::string& Caption) override {
    ShowMessage(Msg, Caption);
    // OK wins over Yes: {mbYes, mbNo} gives mrYes, and a set with neither still gives mrOk.
    if (Buttons.Contains(mbOK)) return mrOk;
    if (Buttons.Contains(mbYes)) return mrYes;
    return mrOk;
  }
  TModalResult MessageDlgCheck(const TCheckDialogRequest& Request, bool&) override {
    ShowMessage(Request.Msg, Request.Caption);
    return Request.UseYesNoButtons ? mrYes : mrOk;
  }
  void ShowHelpContext(int32_t) override {}
  void ShowContextSensitiveHelp(const std::string&) override {}
};

TConsoleDialogs& ConsoleDialogs() {
  static TConsoleDialogs instance;
  return instance;
}

std::atomic<IUserDialogs*> gDialogs{nullptr};
std::atomic<THelpContextMap> gHelpContextMap{nullptr};

}  // namespace

TModalResult IUserDialogs::QuestionDlg(const std::string& Caption, const std::string& Msg, TMsgDlgType DlgType,
                                       const std::vector<TQuestionButton>& Buttons, int32_t HelpCtx) {
  // The pressed button is ignored; this call only gets the text shown.
  MessageDlg(Msg, DlgType, {mbOK}, HelpCtx, Caption);
  return Buttons.empty() ? mrCancel : Buttons.front().Result;
}

IUserDialogs& Dialogs() {
  // Loaded once, so a swap between the test and the use cannot yield null.
  IUserDialogs* d = gDialogs.load();
  return d ? *d : ConsoleDialogs();
}

IUserDialogs* SetDialogs(IUserDialogs* Impl) { return gDialogs.exchange(Impl); }

THelpContextMap SetHelpContextMap(THelpContextMap Map) { return gHelpContextMap.exchange(Map); }

std::string MapHelpContextToKeyword(int32_t HelpContext) {
  if (const THelpContextMap map = gHelpContextMap.load()) return map(HelpContext);
  if (HelpContext == 4512) return "Not_Enough_Groups_Selected.htm";
  return "First_Time_User.htm";
}

// Compares page names: with the built-in table 4512 gives true, while 7 shares the page of context
// 0 and gives false.
bool HelpContextHasPage(int32_t HelpContext) {
  return HelpContext > 0 && MapHelpContextToKeyword(HelpContext) != MapHelpContextToKeyword(0);
}

}  // namespace zova
