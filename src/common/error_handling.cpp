#include "common/error_handling.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <memory>
#include <new>
#include <sstream>
#include <system_error>
#include <typeinfo>

#include "common/string_utils.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "platform/platform_error.h"

namespace zova {

// ---------------------------------------------------------------------------
// Call stacks

namespace {

// The first back-trace loads the unwinder; do it at start-up rather than at a
// throw made because memory ran out.
const int gBacktracePrimed = [] {
  void* frame[1];
  return backtrace(frame, 1);
}();

std::string Demangle(const char* Name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> d(abi::__cxa_demangle(Name, nullptr, nullptr, &status), &std::free);
  return (status == 0 && d) ? std::string(d.get()) : std::string(Name);
}

std::string HexAddress(const void* P) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%p", P);
  return buf;
}

// "0x... function+0x1c (module)" where the symbol is known, otherwise
// "0x... (module+0xoffset)", which addr2line resolves.
std::string FormatCodeAddress(const void* Address) {
  std::string text = HexAddress(Address);
  Dl_info info{};
  if (Address && dladdr(Address, &info) != 0) {
    const auto addr = reinterpret_cast<uintptr_t>(Address);
    if (info.dli_sname && info.dli_saddr) {
      char off[32];
      std::snprintf(off, sizeof off, "+0x%lx",
                    static_cast<unsigned long>(addr - reinterpret_cast<uintptr_t>(info.dli_saddr)));
      text += " " + Demangle(info.dli_sname) + off;
      if (info.dli_fname) text += std::string(" (") + info.dli_fname + ")";
    } else if (info.dli_fname) {
      char off[32];
      std::snprintf(off, sizeof off, "+0x%lx",
                    static_cast<unsigned long>(addr - reinterpret_cast<uintptr_t>(info.dli_fbase)));
      text += std::string(" (") + info.dli_fname + off + ")";
    }
  }
  return text;
}

std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(Text);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::mutex gCommandLineLock;
std::string gCommandLine;
bool gCommandLineSet = false;

}  // namespace

int32_t CaptureCallStack(void** Frames, int32_t MaxFrames, int32_t Skip) {
  constexpr int kLimit = 128;
  if (MaxFrames <= 0) return 0;
  if (Skip < 0) Skip = 0;
  void* buf[kLimit];
  const int want = std::min(kLimit, MaxFrames + Skip + 1);
  const int got = backtrace(buf, want);
  const int first = 1 + Skip;  // leave out this routine itself
  int n = 0;
  for (int i = first; i < got && n < MaxFrames; ++i) Frames[n++] = buf[i];
  return n;
}

void SetCommandLine(int argc, const char* const* argv) {
  if (argc <= 0) {  // nothing recorded: the process's own arguments again
    std::lock_guard<std::mutex> lock(gCommandLineLock);
    gCommandLine.clear();
    gCommandLineSet = false;
    return;
  }
  std::string s;
  for (int i = 0; i < argc; ++i) {
    if (i) s += ' ';
    s += argv[i] ? argv[i] : "";
  }
  std::lock_guard<std::mutex> lock(gCommandLineLock);
  gCommandLine = Trim(s);
  gCommandLineSet = true;
}

std::string CommandLineText() {
  {
    std::lock_guard<std::mutex> lock(gCommandLineLock);
    if (gCommandLineSet) return gCommandLine;
  }
  // The arguments of this process, NUL-separated.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!raw.empty() && raw.back() == '\0') raw.pop_back();
  std::replace(raw.begin(), raw.end(), '\0', ' ');
  return Trim(raw);
}

std::string UserErrorText(const std::exception& E) {
  if (dynamic_cast<const EZovaError*>(&E) || dynamic_cast<const EPlatformError*>(&E)) return E.what();
  if (dynamic_cast<const std::bad_alloc*>(&E))
    return "the computer ran out of memory. Close other programs, or use a smaller data set, and try again.";
  if (auto* f = dynamic_cast<const std::filesystem::filesystem_error*>(&E)) {
    // The system's reason ("Permission denied") and the path are the user's
    // words; the library's wording around them is not.
    std::string text = "the file or folder";
    if (!f->path1().empty()) text += " \"" + f->path1().string() + "\"";
    return text + " could not be used (" + f->code().message() +
           "). Check that it exists and that you may read and write it, and try again.";
  }
  if (dynamic_cast<const std::ios_base::failure*>(&E))
    return "a file could not be read or written. Check that the disk has room and that you may use the file, and "
           "try again.";
  if (auto* s = dynamic_cast<const std::system_error*>(&E))
    return "the system refused (" + s->code().message() + "). Try again; if it happens again, please report it.";
  return "an internal error occurred. Please report it, with the data and the steps that led to it.";
}

std::string UserErrorText(const std::exception& E, const std::string& WhatFailed) {
  if (dynamic_cast<const EZovaError*>(&E) || dynamic_cast<const EPlatformError*>(&E)) return E.what();
  return WhatFailed + ": " + UserErrorText(E);
}

std::string ExceptionClassName(const std::exception& E) {
  if (auto* z = dynamic_cast<const EZovaError*>(&E)) return z->ClassName();
  if (dynamic_cast<const std::bad_alloc*>(&E)) return "EOutOfMemory";
  return Demangle(typeid(E).name());
}

std::vector<std::string> DumpExceptionCallStack(const std::exception* E) {
  std::string text = "Program exception! \nStacktrace:\n\n";
  if (E) {
    text += "Exception class: " + ExceptionClassName(*E) + "\n";
    text += std::string("Message: ") + E->what() + "\n";
  }
  void* frames[EZovaError::MaxStackFrames];
  int32_t depth = 0;
  if (auto* z = dynamic_cast<const EZovaError*>(E)) {
    depth = z->StackDepth();
    std::copy_n(z->StackFrames(), depth, frames);
  } else {
    // No stack travels with other exceptions: report where the report is made.
    depth = CaptureCallStack(frames, EZovaError::MaxStackFrames, 0);
  }
  // The first frame stands for the exception address.
  for (int32_t i = 0; i < depth; ++i) {
    if (i) text += "\n";
    text += FormatCodeAddress(frames[i]);
  }
  std::vector<std::string> lines = SplitLines(text);
  lines.push_back("command line: " + CommandLineText());
  return lines;
}

std::string ExceptionCallStack(const std::exception* E) {
  std::string text;
  for (const auto& line : DumpExceptionCallStack(E)) text += line + "\n";
  return text;
}

__attribute__((noinline)) std::string GetCallerString() {
  void* buf[4];
  const int got = backtrace(buf, 4);
  // buf[0] is this routine, buf[1] its caller, buf[2] the caller's caller.
  const void* address = got > 2 ? buf[2] : nullptr;
  return FormatCodeAddress(address);
}

// ---------------------------------------------------------------------------
// The error log

int32_t TZovaErrorHandler::LastErrorCode() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FLastErrorCode;
}

std::vector<std::string> TZovaErrorHandler::Messages() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FMessages;
}

bool TZovaErrorHandler::GetHasMessages() const {
  std::lock_guard<std::mutex> lock(FLock);
  return !FMessages.empty();
}

int32_t TZovaErrorHandler::GetNumMessages() const {
  std::lock_guard<std::mutex> lock(FLock);
  return static_cast<int32_t>(FMessages.size());
}

std::string TZovaErrorHandler::MessagesText() const {
  std::lock_guard<std::mutex> lock(FLock);
  std::string text;
  for (const auto& m : FMessages) text += m + "\n";
  return text;
}

void TZovaErrorHandler::Reset() {
  std::lock_guard<std::mutex> lock(FLock);
  FMessages.clear();
  FLastErrorCode = -1;
}

void TZovaErrorHandler::Record(int32_t ErrorCode, const std::string& Msg) {
  std::lock_guard<std::mutex> lock(FLock);
  FMessages.push_back(Msg);
  FLastErrorCode = ErrorCode;
  if (ErrorCode == HC_User_Stopped) FMessages.push_back("user stopped computation");
}

void TZovaErrorHandler::AddMessage(const std::string& Msg) {
  std::lock_guard<std::mutex> lock(FLock);
  FMessages.push_back(Msg);
}

TZovaErrorHandler& ZovaErrorHandler() {
  static TZovaErrorHandler handler;
  return handler;
}

// ---------------------------------------------------------------------------
// Raising and showing errors

void RaiseErrorMessage(int32_t ErrorCode, const std::string& Msg, TMsgDlgType DlgType) {
  // The message and the code go in together so that simultaneous errors of
  // other threads never land between them.
  ZovaErrorHandler().Record(ErrorCode, Msg);
  if (ErrorCode == HC_User_Stopped) throw EAbort();
  int32_t code = ErrorCode == HC_Unexpected_Error ? -1 : ErrorCode;
  std::string text = Msg;
  if (DlgType == TMsgDlgType::mtWarning) {
    ShowWarningMessage(text, code);
    text.clear();  // shown already; catchers stay silent
  }
  if (code < 0) throw EZovaError(text);
  throw EZovaError(text, code);
}

void RaiseLimitationMessage(const std::string& Msg) { RaiseErrorMessage(0, Msg, TMsgDlgType::mtInformation); }

void ShowErrorMessage(const std::exception& E, TMsgDlgType /*DlgType*/) {
  // An own error without text was reported already (a warning dialog).
  if (*E.what() == '\0' && dynamic_cast<const EZovaError*>(&E)) return;
  const std::string msg = UserErrorText(E);
  int32_t helpCtx = 0;
  if (auto* z = dynamic_cast<const EZovaError*>(&E)) helpCtx = z->HelpContext();
  TMsgDlgButtons buttons{mbOK};
  // Every error with a code has Help: the help table gives the code's own
  // page, or its default page where the code has none.
  if (helpCtx > 0) buttons = {mbOK, mbHelp};
  Dialogs().MessageDlg(msg, TMsgDlgType::mtError, buttons, helpCtx);
}

void ShowWarningMessage(const std::string& Msg, int32_t HelpContext) {
  // Only context 0 means "no help"; -1 (no specific code) has Help too.
  if (HelpContext == 0) {
    Dialogs().MessageDlg(Msg, TMsgDlgType::mtWarning, {mbOK}, 0);
    return;
  }
  const TModalResult r = Dialogs().MessageDlg(Msg, TMsgDlgType::mtWarning, {mbOK, mbHelp}, HelpContext);
  // No answer: the box's own Help button, which has opened the page already.
  if (r != mrOk && r != mrNone) Dialogs().ShowContextSensitiveHelp(MapHelpContextToKeyword(HelpContext));
}

std::string ThreadCrashText(const std::string& ExceptionClassName, const std::string& ExceptionMessage) {
  if (ExceptionClassName == "EOutOfMemory")
    return "The current analysis cannot be completed because Zova is not able to \n"
           "allocate sufficient memory from the system. This is not an error but \n"
           "rather a limitation due the intensive memory requirements of the calculation \n"
           "requested and the data used.";
  return "An error has occured preventing the current action from being completed. \n"
         "Description: " +
         ExceptionClassName + "\nMessage: " + ExceptionMessage +
         "\nThe authors would greatly appreciate your help in resolving this error. \n"
         "To help, please submit a bug report at " +
         WEBSITE_URL() + "/bugs";
}

void ReportThreadCrash(const std::string& ExceptionClassName, const std::string& ExceptionMessage,
                       const std::string& /*Detail*/) {
  Dialogs().MessageDlg(ThreadCrashText(ExceptionClassName, ExceptionMessage), TMsgDlgType::mtInformation, {mbOK}, 0,
                       ThreadCrashCaption);
}

// ---------------------------------------------------------------------------
// Heap-trace hooks

void FillExtraHeapTraceInfo(void* P) {
  char* dest = static_cast<char*>(P);
  const std::size_t n = CopyHeapTraceSectionLabel(dest, HeapTraceExtraSize);
  // A shorter label is terminated and the rest cleared, so no stale bytes are read back.
  std::memset(dest + n, 0, HeapTraceExtraSize - n);
}

std::string ExtraHeapTraceInfoLine(const void* P) {
  const char* src = static_cast<const char*>(P);
  std::size_t n = 0;
  while (n < HeapTraceExtraSize && src[n] != '\0') ++n;
  while (n > 0 && static_cast<unsigned char>(src[n - 1]) <= ' ') --n;
  if (n == 0) return {};
  return "  [section=" + std::string(src, n) + "]";
}

void DisplayExtraHeapTraceInfo(std::FILE* T, const void* P) {
  const std::string line = ExtraHeapTraceInfoLine(P);
  if (!line.empty() && T) std::fprintf(T, "%s\n", line.c_str());
}

// ---------------------------------------------------------------------------

TModalResult MessageDlgCheck(const std::string& Msg, const std::string& Caption, const std::string& CheckText,
                             bool& DoNotAskAgain, TMsgDlgType /*DlgType*/, TMsgDlgButtons Buttons, int32_t HelpCtx) {
  TCheckDialogRequest request;
  request.Caption = Caption;
  request.CheckText = CheckText;
  request.Msg = Msg;
  request.HelpCtx = HelpCtx;
  request.UseYesNoButtons = Buttons.Contains(mbYes);
  request.UseCloseZovaFace = Msg == CloseZovaQuestion;
  return Dialogs().MessageDlgCheck(request, DoNotAskAgain);
}

}  // namespace zova
