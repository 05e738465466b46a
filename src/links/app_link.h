#pragma once
// The base of every run of an outside program (IQ-TREE 2, MUSCLE, ...). A
// link knows the executable, asks its subclass for the arguments as
// "name=value" lines, runs the program as a child process in a working
// folder with standard output and error joined, hands every line of output to
// the subclass and the caller's callbacks, lets the user stop the program and
// turns the way it ended into an exit code, an AppError and messages.
//
// A link runs on a worker thread derived from TAppLinkThread, which forwards
// the link's callbacks to the progress window by synchronised calls. The
// program gets an argument list, never a shell command line.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/progress/stoppable_thread.h"
#include "common/string_list.h"
#include "common/zova_thread.h"

namespace zova {

class TAnalysisInfo;
class TChildProcess;

// Result codes of a run; the ordinal values are stored and compared.
enum AppError : uint8_t {
  noError,
  noOutput,
  notAbleToSave,
  notFinished,
  notEnoughMemory,
  notEnoughMemorySpecified,
  noLogFile,
  UnknownErr,
  FatalException,
  UnknownOption
};

// How errors of the links, their windows and jobs reach the user.
inline constexpr char MsgErrorPrefix[] = "Oh no! An error has occurred: ";

// The exit code of a run that was stopped.
inline constexpr int32_t AppLinkStoppedExitCode = 999;

using TNewLineCheckCancelFunc = std::function<bool(const std::string& NewLine)>;
using TUpdateStatusProc = std::function<void(const std::string& StatusType, const std::string& StatusInfo)>;
// The option list is only read during the call.
using TShowAnalysisOptionsProc = std::function<void(const TStringList& Options, bool ShowOptions)>;
using TLinkNewLineProc = std::function<void(const std::string& NewLine)>;
using TLinkUpdateProgressProc = std::function<void(int32_t Progress)>;
class TAppLink;
// Runs on the worker thread when a run ends, whatever the outcome.
using TAppLinkerFinished = std::function<void(TAppLink& Link)>;

// One result file of a run, as listed in a results menu.
struct TAppLinkerResultsFile {
  TAppLinkerResultsFile(std::string AFilePath, std::string ADisplayName, std::string ABaseName, std::string ARunLabel)
      : FDisplayName(std::move(ADisplayName)),
        FFilePath(std::move(AFilePath)),
        FRunLabel(std::move(ARunLabel)),
        FBaseName(std::move(ABaseName)) {}
  std::string FDisplayName;
  int32_t FKind = 0;
  std::string FFilePath;
  std::string FRunLabel;
  std::string FBaseName;
  std::string GetFullDisplayName() const { return FDisplayName + "-" + FRunLabel; }
};

// Splits one "name=value" option line into the program's arguments: the name,
// then the untrimmed value when its trimmed form is not empty.
void AppendOptionLineArgs(const std::string& Line, std::vector<std::string>& Args);

class TAppLink {
 public:
  TAppLink();
  virtual ~TAppLink();
  TAppLink(const TAppLink&) = delete;
  TAppLink& operator=(const TAppLink&) = delete;

  // Completes the option list just before a run.
  virtual void OptionsFinalize() {}
  // Runs the program to its end on the calling thread. Never raises: every
  // failure lands in Messages() and FOnFinished still runs.
  virtual void RunAppLink();
  // Fills Args with "name=value" lines; false when they cannot be built.
  virtual bool ComputeCmdArgs(const TStringList& Options, TStringList& Args) = 0;
  virtual const TStringList& GetOptions() const { return FEmptyOptions; }
  // The program's words: by default the lines of ComputeCmdArgs, each split
  // into a name and a value; false when they cannot be built.
  virtual bool BuildProgramArgs(std::vector<std::string>& Args);
  // One piece of the program's output.
  virtual void AppNewLine(const std::string& NewLine);
  // Interprets a piece of output for the progress display.
  virtual void UpdateStatus(const std::string& Status) = 0;

  // Ends a running program with the stopped exit code. Safe from any thread.
  void StopAppLink();
  // The command line as started, for the run log: executable, a blank, every
  // argument followed by a blank.
  const std::string& CommandLine() const { return FCommandLine; }
  static std::string FormatCommandLine(const std::string& Executable, const std::vector<std::string>& Args);

  void SetDNA(bool Value) { IsDNA = Value; }
  bool IsDNA = false;
  bool IscDNA = false;
  bool IsProtein = false;
  int32_t App_HC = 3051;

  // Callbacks (the link's thread points them at its forwarders).
  TNewLineCheckCancelFunc FOnNewLineCheckCancel;
  TLinkNewLineProc FOnNewLine;
  TUpdateStatusProc FOnUpdateStatus;
  TLinkUpdateProgressProc FOnUpdateProgress;
  TShowAnalysisOptionsProc FOnShowAnalysisOptions;
  TAppLinkerFinished FOnFinished;
  // Asked while the program runs, also when it writes nothing; true stops it.
  std::function<bool()> FOnPollCancel;

  const std::string& ExecutablePath() const { return FExecutablePath; }
  void SetExecutablePath(const std::string& Path) { FExecutablePath = Path; }
  // The folder the program runs in; the executable's folder when empty.
  void SetWorkingDir(const std::string& Path) { FWorkingDir = Path; }
  const std::string& WorkingDir() const { return FWorkingDir; }
  bool Aborted() const { return FAborted.load(); }
  AppError ErrorCode() const { return FErrorCode; }
  int32_t ExitCode() const { return FExitCode.load(); }
  const std::string& LastOutput() const { return FLastOutput; }
  TStringList& Messages() { return FMessages; }
  const TStringList& Messages() const { return FMessages; }
  TAnalysisInfo* FAnalysisInfo = nullptr;  // not owned
  double FStartTime = 0;

 protected:
  void SetErrorCode(AppError Code) { FErrorCode = Code; }
  void SetAborted() { FAborted.store(true); }

  std::string FExecutablePath;
  std::string FWorkingDir;
  std::string FOutputFile;
  std::string FLogFile;
  std::string FLastOutput;
  std::string FCommandLine;

 private:
  void RunProcess(const std::vector<std::string>& Args);

  std::mutex FProcessLock;  // StopAppLink may come from another thread
  std::unique_ptr<TChildProcess> FProcess;
  bool FRan = false;
  std::atomic<bool> FAborted{false};
  AppError FErrorCode = noError;
  std::atomic<int32_t> FExitCode{-1};
  TStringList FMessages;
  TStringList FEmptyOptions;
};

// The finished runs of one outside program whose results are offered. Each
// is found by its link's Id, which stays valid while others come and go.
template <class TLink>
class TAppLinkList {
 public:
  TLink& Add(std::unique_ptr<TLink> Link) {
    FLinks.push_back(std::move(Link));
    return *FLinks.back();
  }
  TLink* Find(uint64_t Id) const {
    for (const auto& l : FLinks)
      if (l->Id() == Id) return l.get();
    return nullptr;
  }
  // Takes the link out (and frees it); false when there is none.
  bool Remove(uint64_t Id) {
    for (auto it = FLinks.begin(); it != FLinks.end(); ++it)
      if ((*it)->Id() == Id) {
        FLinks.erase(it);
        return true;
      }
    return false;
  }
  int32_t Count() const { return static_cast<int32_t>(FLinks.size()); }
  TLink* At(int32_t Index) const { return FLinks.at(static_cast<size_t>(Index)).get(); }
  void Clear() { FLinks.clear(); }

 private:
  std::vector<std::unique_ptr<TLink>> FLinks;
};

// The worker thread of a link: forwards the link's callbacks to the progress
// window on the user-interface thread. Concrete threads override Execute.
class TAppLinkThread : public TZOVAThread, public IStoppableThread {
 public:
  TAppLinkThread();

  // Forward targets (user-interface thread); each may be empty.
  TUpdateStatusProc RunStatusProc;
  TLinkUpdateProgressProc UpdateProgressProc;
  TLinkNewLineProc NewLineProc;
  TNewLineCheckCancelFunc NewLineCheckCancelProc;
  TShowAnalysisOptionsProc AnalysisOptionsProc;

  // Worker-thread ends of the link's callbacks.
  void ProgressNewLine(const std::string& NewLine);
  void UpdateStatusInfo(const std::string& Name, const std::string& Value);
  void UpdateProgress(int32_t Progress);
  void ShowAnalysisOptions(const TStringList& Options, bool ShowOptions);
  bool AppLinkerNewLineCheckCancel(const std::string& NewLine);
  // Points Link's callbacks at this thread's forwarders.
  void AttachCallbacks(TAppLink& Link);

  // Stop: ends the link's program. False when there is no link.
  bool TerminateAppLinkProcess() override;
  void SetCanceled(bool Value) override;
  bool Cancelled() const { return FCancelled.load(); }

 protected:
  // The link whose program Stop ends (not owned).
  void SetStopTarget(TAppLink* Link);

 private:
  std::atomic<bool> FInNewLineCheck{false};
  std::atomic<bool> FCancelled{false};
  std::mutex FStopLock;
  TAppLink* FStopTarget = nullptr;
};

}  // namespace zova
