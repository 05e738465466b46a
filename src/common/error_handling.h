#pragma once
// How every part of the program reports failures: a central raiser that logs
// the error program-wide and throws, dialogs for errors and warnings with an
// optional help page, the report shown when a worker thread fails, call-stack
// dumps, heap-trace hooks and the message dialog with a "do not ask again" box.
// Error codes double as help contexts (see common/errors.h).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "common/errors.h"
#include "platform/dialogs.h"

namespace zova {

// The program-wide log of errors raised through RaiseErrorMessage. Called from
// worker threads and the user-interface thread alike, so every access locks.
class TZovaErrorHandler {
 public:
  TZovaErrorHandler() = default;
  TZovaErrorHandler(const TZovaErrorHandler&) = delete;
  TZovaErrorHandler& operator=(const TZovaErrorHandler&) = delete;

  // Code of the last error raised; -1 = none.
  int32_t LastErrorCode() const;
  // A copy of every message since the last Reset, in the order appended.
  std::vector<std::string> Messages() const;
  bool GetHasMessages() const;
  int32_t GetNumMessages() const;
  // The messages as one text, one per line (each followed by a line feed).
  std::string MessagesText() const;
  void Reset();

  // Appends Msg and sets the last code, as one step; code 4524 (user stopped)
  // also appends "user stopped computation".
  void Record(int32_t ErrorCode, const std::string& Msg);
  void AddMessage(const std::string& Msg);

 private:
  mutable std::mutex FLock;
  int32_t FLastErrorCode = -1;
  std::vector<std::string> FMessages;
};

// The one handler of the run.
TZovaErrorHandler& ZovaErrorHandler();

// Logs the error and throws; never returns. Code 4524 (user stopped) throws
// EAbort with an empty message and no dialog. 4523 (no specific code) becomes
// -1. With the warning type the warning dialog is shown now and the exception
// carries no text, so catchers that show errors stay silent. A code of zero or
// more becomes the exception's help context.
[[noreturn]] void RaiseErrorMessage(int32_t ErrorCode, const std::string& Msg,
                                    TMsgDlgType DlgType = TMsgDlgType::mtError);
// A program limit was reached: an exception with help context 0, no dialog.
[[noreturn]] void RaiseLimitationMessage(const std::string& Msg);

// Shows UserErrorText(E) in an error dialog, with a Help button when its help
// context is above zero (the help table's page of the context, else its
// default page). An own error with an empty message shows nothing. DlgType
// is unused.
void ShowErrorMessage(const std::exception& E, TMsgDlgType DlgType = TMsgDlgType::mtError);
// A warning dialog; any help context but 0 adds a Help button, and closing it
// with anything but OK opens the help table's page of the context.
void ShowWarningMessage(const std::string& Msg, int32_t HelpContext = 0);

inline constexpr char ThreadCrashCaption[] = "Oh no! ZOVA encountered an error!";
// The text ReportThreadCrash shows for an exception class and message.
std::string ThreadCrashText(const std::string& ExceptionClassName, const std::string& ExceptionMessage);
// Tells the user that a worker thread failed (Detail is accepted, not shown).
void ReportThreadCrash(const std::string& ExceptionClassName, const std::string& ExceptionMessage,
                       const std::string& Detail = {});

// What to tell a user of E: the message of the program's own errors
// (EZovaError, EPlatformError and their kinds); for a library's exception,
// whose text names its internals ("basic_string::_M_create"), what happened
// and what to do, in plain words (out of memory, a file or folder that could
// not be used, else an internal error to report). The caller puts what
// failed in front: "Could not save the tree: " + UserErrorText(E).
std::string UserErrorText(const std::exception& E);
// The same where the message stands alone: an own error's message as it is
// written, a library's exception after what failed ("Could not open the
// tree file: the computer ran out of memory. ...").
std::string UserErrorText(const std::exception& E, const std::string& WhatFailed);

// The class name of any exception: EZovaError's own, else a fixed name by kind.
std::string ExceptionClassName(const std::exception& E);

// The program's command line (program path first), recorded at start-up for
// crash reports. Without it (or after a call with no arguments) the running
// process's own arguments are used.
void SetCommandLine(int argc, const char* const* argv);
std::string CommandLineText();

// A report of the exception being handled: class, message, the call stack of
// the current point and the command line, one line per entry. E may be null.
std::vector<std::string> DumpExceptionCallStack(const std::exception* E);
// The same report as one text.
std::string ExceptionCallStack(const std::exception* E);
// The return address of the routine that calls the caller, as text.
std::string GetCallerString();

// Heap-tracer hooks over 64 bytes of extra data per allocation. Nothing
// registers them by default.
inline constexpr std::size_t HeapTraceExtraSize = 64;
void FillExtraHeapTraceInfo(void* P);
void DisplayExtraHeapTraceInfo(std::FILE* T, const void* P);
// The line DisplayExtraHeapTraceInfo writes ("" when the label is blank).
std::string ExtraHeapTraceInfoLine(const void* P);

// The custom message dialog with a check box: Yes/No when Buttons holds Yes,
// else OK/Cancel; DoNotAskAgain carries the check box in and out.
TModalResult MessageDlgCheck(const std::string& Msg, const std::string& Caption, const std::string& CheckText,
                             bool& DoNotAskAgain, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx);

}  // namespace zova
