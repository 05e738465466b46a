#pragma once
// TCustomClustalW / TClustalW: the one entry to the program's own ClustalW
// aligner. A caller fills Sequences (and SeqNames), sets IsDNA and the
// settings, calls Align and gets the aligned rows back in Sequences when
// OnTerminate is raised (on the main thread).
//
//   TClustalW Clustal;
//   Clustal.Settings().DNAGapOpenPenalty = 12;
//   Clustal.SetSequences(rows);  Clustal.SetIsDNA(true);
//   Clustal.OnTerminate = [&](TCustomClustalW* C) { if (C->Succeeded()) use(C->Sequences()); };
//   if (!Clustal.Align()) show(Clustal.ErrorMessage());   // refused: nothing changed
//
// Align cleans the input first (gaps removed unless Keep Predefined Gaps;
// letters outside the aligner's set replaced by "N" or "X" and restored after
// the run) and returns at once; the run goes on a worker thread. Until
// OnTerminate the caller must not touch Sequences. Cancel asks the run to
// stop; a cancelled or failed run ends with Succeeded() false and Sequences
// exactly as the caller gave them.
//
// Progress: when ShowProgress is set and a progress window factory is
// installed (the user interface does so at start-up), the component owns a
// progress window with a Cancel button; with a progress delegate (workflows)
// the window stays hidden and forwards to the delegate, which also hears the
// run when there is no window.
//
// Ownership and threads: the component owns its lists, its worker and its
// progress window; all methods run on the main thread. Destroying the
// component stops a running worker, waits for it and saves the settings
// (SaveSessionProperties to the default settings file; failures ignored).
//
// Failures: Align refuses (false, ErrorMessage set, nothing changed) fewer
// than two rows, rows without residues and settings out of range; an engine
// failure during the run is shown as a message and ends the run unsucceeded.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "alignment/clustal/clustal_settings.h"

namespace zova {

class IReportsProgress;
class TClustalWThread;

// The progress window as the aligner sees it. The user interface implements
// it (TClustalWProgressDlg); all calls come on the main thread.
class IClustalWProgress {
 public:
  virtual ~IClustalWProgress() = default;
  // A run starts: both bars at 0 with these maxima; shown unless a delegate is set.
  virtual void StartRun(int32_t PairwiseMax, int32_t MultipleMax) = 0;
  virtual void StepPairwiseProgress(int32_t Steps) = 0;
  virtual void StepMultipleProgress(int32_t Steps) = 0;
  // The run has ended: the window hides.
  virtual void EndRun() = 0;
  virtual bool HasProgressDelegate() const = 0;
  virtual void SetProgressDelegate(IReportsProgress* Delegate) = 0;
  // What the window's Cancel button calls.
  virtual void SetCancelHandler(std::function<void()> Handler) = 0;
};

// Makes the progress window of a component; installed by the user interface.
using TClustalWProgressFactory = std::function<std::unique_ptr<IClustalWProgress>()>;
// Installs Factory (empty: no windows). Returns the previous one.
TClustalWProgressFactory SetClustalWProgressFactory(TClustalWProgressFactory Factory);

// The settings file of the component, "Private/Ini/ClustalSession.ini" in the
// per-user folder.
inline constexpr char ClustalSessionFile[] = "Private/Ini/ClustalSession.ini";
std::string DefaultClustalSessionFileName();

class TCustomClustalW {
 public:
  TCustomClustalW();
  virtual ~TCustomClustalW();
  TCustomClustalW(const TCustomClustalW&) = delete;
  TCustomClustalW& operator=(const TCustomClustalW&) = delete;

  // ---- Settings ----
  TClustalSettings& Settings() { return FSettings; }
  const TClustalSettings& Settings() const { return FSettings; }
  // Every default of TClustalSettings, and ShowProgress on.
  void SetDefaults();

  // ---- Input and output ----
  bool IsDNA() const { return FIsDNA; }
  void SetIsDNA(bool Value) { FIsDNA = Value; }
  // The rows: input before Align, aligned rows after a successful run.
  std::vector<std::string>& Sequences() { return FSequences; }
  const std::vector<std::string>& Sequences() const { return FSequences; }
  const std::vector<std::string>& SeqNames() const { return FSeqNames; }
  // Copy the given list; an empty list leaves the stored one unchanged.
  void SetSequences(const std::vector<std::string>& Rows);
  void SetSeqNames(const std::vector<std::string>& Names);

  // ---- Progress ----
  bool ShowProgress() const { return FShowProgress; }
  // True makes the progress window (when a factory is installed), false frees it.
  void SetShowProgress(bool Value);
  void SetProgressDelegate(IReportsProgress* Delegate);
  IClustalWProgress* ProgressWindow() const { return FProgress.get(); }

  // ---- Running ----
  // Starts a run and returns at once; false when the input or the settings
  // are refused (ErrorMessage tells why; Sequences unchanged; no run, no
  // OnTerminate). The message is shown through the platform dialogs as
  // "Oh no! An error occurred: " and the reason, unless ShowErrors is off.
  bool Align();
  // Asks a running worker to stop; the run ends with Succeeded() false.
  void Cancel();
  // True while a worker runs.
  bool Running() const;
  // Waits for a running worker (its OnTerminate included); for callers
  // without an event loop (tests, command mode).
  void WaitFor();
  // The last run finished with aligned rows in Sequences.
  bool Succeeded() const { return FSucceeded; }
  // Why the last Align was refused or the last run failed; "" after a
  // success or a user's cancel.
  const std::string& ErrorMessage() const { return FErrorMessage; }
  bool ShowErrors = true;
  // Raised on the main thread when a run ends, succeeded or not. The worker
  // is still finishing then: a new Align must be queued, not called from here.
  std::function<void(TCustomClustalW* Sender)> OnTerminate;
  // Worker threads of the pairwise stage; 0 means every core.
  int32_t NoOfThreads = 0;

  // ---- Settings file and usage records ----
  // Writes the settings as one line of compact JSON; failures are ignored.
  void SaveSessionProperties(const std::string& FileName) const;
  // False when the file is missing or blank (ErrorMsg empty) or damaged
  // (ErrorMsg names the file and the fault); the settings change only when
  // the file is read whole.
  bool LoadSessionProperties(const std::string& FileName, std::string& ErrorMsg);
  void GetSessionProperties(nlohmann::json& Obj) const;
  // Takes each key present with the right type; others keep their values.
  void SetSessionProperties(const nlohmann::json& Obj);
  // The settings of a run for usage records.
  nlohmann::ordered_json GetSettingsAsJSON() const;
  // Whether the destructor saves the settings to the default file.
  bool SaveOnDestroy = true;

 private:
  void OnClustalWTerminate(TClustalWThread* Thread);
  void FreeThread();
  bool Refuse(const std::string& Msg);

  TClustalSettings FSettings;
  bool FIsDNA = false;
  std::vector<std::string> FSequences;
  std::vector<std::string> FSeqNames;
  // The rows as the caller gave them, restored when a run does not succeed.
  std::vector<std::string> FOriginalSequences;
  std::string FReplacedChars;
  bool FShowProgress = true;
  IReportsProgress* FDelegate = nullptr;
  std::unique_ptr<IClustalWProgress> FProgress;
  std::unique_ptr<IClustalWProgress> FDelegateProgress;
  std::unique_ptr<TClustalWThread> FThread;
  bool FSucceeded = false;
  bool FDestroying = false;
  std::string FErrorMessage;
};

// The published face of the component; adds nothing.
class TClustalW : public TCustomClustalW {};

}  // namespace zova
