#pragma once
// The engine's only road to the user: message, warning, error and confirmation
// dialogs, the check-box variant and help hooks. The Qt application installs a
// real implementation; tests install TRecordingDialogs; headless runs get a
// console fallback that answers with the default button.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace zova {

enum class TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn : uint8_t {
  mbYes,
  mbNo,
  mbOK,
  mbCancel,
  mbAbort,
  mbRetry,
  mbIgnore,
  mbAll,
  mbNoToAll,
  mbYesToAll,
  mbHelp,
  mbClose
};

// Bit n = button n.
struct TMsgDlgButtons {
  uint32_t Bits = 0;
  constexpr TMsgDlgButtons() = default;
  constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
    for (auto b : buttons) Bits |= 1u << b;
  }
  constexpr bool Contains(TMsgDlgBtn b) const { return (Bits >> b) & 1u; }
  constexpr bool Empty() const { return Bits == 0; }
};

// Modal results, numbered as the dialogs report them.
using TModalResult = int32_t;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;
inline constexpr TModalResult mrClose = 11;

// The question put when the program closes (the padding is part of it); its
// confirming button reads as closing the program.
inline constexpr char CloseZovaQuestion[] = "Are you sure you want to close ZOVA?                ";

// A message dialog with a "do not ask again" check box.
struct TCheckDialogRequest {
  std::string Caption;
  std::string CheckText;
  std::string Msg;
  int32_t HelpCtx = 0;
  bool UseYesNoButtons = false;   // Yes/No when true, OK/Cancel otherwise
  bool UseCloseZovaFace = false;  // the confirming button reads as closing the program
};

// A small modal form: a word-wrapped prompt above a fixed drop-down list and
// an OK button; closing the form cancels.
struct TChoiceRequest {
  std::string Caption;
  std::string Prompt;
  std::vector<std::string> Items;
};

// One button of a question with button texts of its own.
struct TQuestionButton {
  std::string Caption;
  TModalResult Result = mrNone;
};

class IUserDialogs {
 public:
  virtual ~IUserDialogs() = default;
  // A plain message box with an OK button.
  virtual void ShowMessage(const std::string& Msg, const std::string& Caption = {}) = 0;
  // A typed dialog with the given buttons; a help context above zero lets the
  // dialog's Help button reach the help system. Returns the pressed button.
  virtual TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx,
                                  const std::string& Caption = {}) = 0;
  // Returns the pressed button; CheckState carries the check box in and out.
  virtual TModalResult MessageDlgCheck(const TCheckDialogRequest& Request, bool& CheckState) = 0;
  // ItemIndex carries the selected item in and out (changed only on OK).
  // Returns mrOk or mrCancel. By default the preset item is taken.
  virtual TModalResult ChooseItem(const TChoiceRequest& /*Request*/, int32_t& /*ItemIndex*/) { return mrOk; }
  // Opens the help page of a help context or keyword.
  virtual void ShowHelpContext(int32_t HelpContext) = 0;
  virtual void ShowContextSensitiveHelp(const std::string& Keyword) = 0;
  // A question whose buttons carry their own texts; returns the Result of the
  // pressed button, or mrCancel when the dialog was closed otherwise. The
  // default answers with the first button.
  virtual TModalResult QuestionDlg(const std::string& Caption, const std::string& Msg, TMsgDlgType DlgType,
                                   const std::vector<TQuestionButton>& Buttons, int32_t HelpCtx);
};

// The installed dialogs; never null (the console fallback when none is installed).
IUserDialogs& Dialogs();
// Installs Impl (not owned; null restores the console fallback). Returns the previous one.
IUserDialogs* SetDialogs(IUserDialogs* Impl);

// Maps a help context to its help page name (a topic of the manual, never
// empty); the help subsystem installs the full table with SetHelpContextMap,
// the default knows only the pages the common code names.
std::string MapHelpContextToKeyword(int32_t HelpContext);
// Whether HelpContext opens a page of its own, not the page every context
// without one falls back on (that of context 0); false for 0 and below.
bool HelpContextHasPage(int32_t HelpContext);
using THelpContextMap = std::string (*)(int32_t HelpContext);
// Installs Map (null restores the default); returns the previous one.
THelpContextMap SetHelpContextMap(THelpContextMap Map);

}  // namespace zova
