/*
 * Runs an outside program once per link and forwards its output, status and progress to the user
 * interface through synchronised calls. RunAppLink builds the arguments, runs the process and
 * turns its exit code into an error code and messages. A stop may come from a line callback, the
 * poll callback or another thread; these all end in StopAppLink, whose abort flag keeps the
 * stopped exit code from being overwritten.
 */
#include "links/app_link.h"

#include <filesystem>
#include <stdexcept>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "platform/child_process.h"

namespace zova {

// Splits at the first equals sign only: "-a=b=c" gives -a and b=c, and a line without one gives a
// single word. A value of blanks alone is dropped.
void AppendOptionLineArgs(const std::string& Line, std::vector<std::string>& Args) {
  const size_t eq = Line.find('=');
  // An entry that is all value ("=-cluster1 upgma") gives no empty word.
  if (eq != 0) Args.push_back(Line.substr(0, eq));
  if (eq == std::string::npos) return;
  const std::string value = Line.substr(eq + 1);
  if (!Trim(value).empty()) Args.push_back(value);
}

TAppLink::TAppLink() : FProcess(std::make_unique<TChildProcess>()) {}

TAppLink::~TAppLink() = default;

std::string TAppLink::FormatCommandLine(const std::string& Executable, const std::vector<std::string>& Args) {
  std::string text = Executable + " ";
  for (const std::string& a : Args) text += a + " ";
  return text;
}

void TAppLink::StopAppLink() {
  // The flag is raised before the process is ended, so that RunProcess, on seeing the program
  // exit, does not store its real status over the stopped code.
  FAborted.store(true);
  {
    std::lock_guard guard(FProcessLock);
    if (FProcess && FProcess->Running()) FProcess->Terminate();
  }
  FExitCode.store(AppLinkStoppedExitCode);
}

void TAppLink::AppNewLine(const std::string& NewLine) {
  FLastOutput = NewLine;
  if (FOnNewLineCheckCancel && FOnNewLineCheckCancel(NewLine)) {
    FAborted.store(true);
    StopAppLink();
    return;
  }
  UpdateStatus(NewLine);
}

bool TAppLink::BuildProgramArgs(std::vector<std::string>& Args) {
  TStringList lines;
  if (!ComputeCmdArgs(GetOptions(), lines)) return false;
  for (int32_t i = 0; i < lines.Count(); ++i) AppendOptionLineArgs(lines.Get(i), Args);
  return true;
}

void TAppLink::RunProcess(const std::vector<std::string>& Args) {
  // The lock covers just the pointer read. Holding it through Run would block StopAppLink, which
  // takes the same mutex and is called from the callbacks given to Run.
  TChildProcess* process = nullptr;
  {
    std::lock_guard guard(FProcessLock);
    process = FProcess.get();
  }
  if (!process) throw EZovaError("An outside-program link runs its program only once");
  std::string folder = FWorkingDir;
  if (folder.empty()) folder = std::filesystem::path(FExecutablePath).parent_path().string();
  FCommandLine = FormatCommandLine(FExecutablePath, Args);
  process->PollInterval = std::chrono::milliseconds(5);
  process->Start(FExecutablePath, Args, folder);
  // Every line is one piece of output; what arrives after the program has
  // ended is still delivered before its exit status is read.
  const int status = process->Run([this](const std::string& Line) { AppNewLine(Line); },
                                  [this] {
                                    if (!FAborted.load() && FOnPollCancel && FOnPollCancel()) StopAppLink();
                                    return FAborted.load();
                                  });
  if (!FAborted.load() && !process->WasTerminated()) FExitCode.store(status);
}

void TAppLink::RunAppLink() {
  try {
    if (FRan) throw EZovaError("An outside-program link runs its program only once");
    FRan = true;
    std::vector<std::string> args;
    if (!BuildProgramArgs(args)) throw EZovaError("unable to generate command-line arguments");
    RunProcess(args);
    const int32_t code = FExitCode.load();
    if (code > 0 && code != AppLinkStoppedExitCode) {
      // Exit code 2, or a last line holding OUT OF MEMORY, counts as lack of memory; code 1 with
      // other text becomes UnknownErr. Earlier lines are not searched.
      FErrorCode = (code == 2 || FLastOutput.find("OUT OF MEMORY") != std::string::npos) ? notEnoughMemory : UnknownErr;
      throw EZovaError(std::filesystem::path(FExecutablePath).filename().string() +
                               " finished with exit code " + std::to_string(code));
    }
    if (FOnFinished) FOnFinished(*this);
  } catch (const std::exception& e) {
    FMessages.Add(UserErrorText(e));
    if (FOnFinished) FOnFinished(*this);
  }
  // The process is freed under the lock so that a late StopAppLink finds either a whole object or
  // null.
  std::lock_guard guard(FProcessLock);
  FProcess.reset();
}

// ---- The thread ----

TAppLinkThread::TAppLinkThread() : TZOVAThread(true) { FreeOnTerminate = true; }

void TAppLinkThread::ProgressNewLine(const std::string& NewLine) {
  if (!NewLineProc) return;
  Synchronize([&] {
    // Tested again here, since the target may have been emptied while the synchronised call
    // waited.
    if (NewLineProc) NewLineProc(NewLine);
  });
}

void TAppLinkThread::UpdateStatusInfo(const std::string& Name, const std::string& Value) {
  if (!RunStatusProc) return;
  Synchronize([&] { RunStatusProc(Name, Value); });
}

void TAppLinkThread::UpdateProgress(int32_t Progress) {
  if (!UpdateProgressProc) return;
  Synchronize([&] { UpdateProgressProc(Progress); });
}

void TAppLinkThread::ShowAnalysisOptions(const TStringList& Options, bool /*ShowOptions*/) {
  if (!AnalysisOptionsProc) return;
  Synchronize([&] { AnalysisOptionsProc(Options, false); });
}

bool TAppLinkThread::AppLinkerNewLineCheckCancel(const std::string& NewLine) {
  bool expected = false;
  // A call that arrives while another is still in progress returns false at once, without asking.
  // The guard below lowers the flag on return and on an exception alike.
  if (!FInNewLineCheck.compare_exchange_strong(expected, true)) return false;
  struct TGuard {
    std::atomic<bool>& Flag;
    ~TGuard() { Flag.store(false); }
  } guard{FInNewLineCheck};
  if (NewLineCheckCancelProc)
    Synchronize([&] {
      const bool answer = NewLineCheckCancelProc(NewLine);
      // A cancel sticks: a later answer of false does not undo it.
      if (!FCancelled.load()) FCancelled.store(answer);
    });
  return FCancelled.load() || Terminated();
}

void TAppLinkThread::AttachCallbacks(TAppLink& Link) {
  // The callbacks capture this thread by pointer, so it must outlive any call the link makes
  // through them.
  Link.FOnNewLine = [this](const std::string& L) { ProgressNewLine(L); };
  Link.FOnNewLineCheckCancel = [this](const std::string& L) { return AppLinkerNewLineCheckCancel(L); };
  Link.FOnUpdateStatus = [this](const std::string& N, const std::string& V) { UpdateStatusInfo(N, V); };
  Link.FOnUpdateProgress = [this](int32_t P) { UpdateProgress(P); };
  Link.FOnShowAnalysisOptions = [this](const TStringList& O, bool S) { ShowAnalysisOptions(O, S); };
}

void TAppLinkThread::SetStopTarget(TAppLink* Link) {
  // Shares its lock with TerminateAppLinkProcess, so once a null target is set, no stop is still
  // using the old link.
  std::lock_guard guard(FStopLock);
  FStopTarget = Link;
}

bool TAppLinkThread::TerminateAppLinkProcess() {
  std::lock_guard guard(FStopLock);
  if (!FStopTarget) return false;
  FCancelled.store(true);
  FStopTarget->StopAppLink();
  return true;
}

void TAppLinkThread::SetCanceled(bool Value) {
  // False is ignored, so a cancel cannot be withdrawn this way.
  if (Value) TerminateAppLinkProcess();
}

}  // namespace zova
