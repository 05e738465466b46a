#pragma once
// What the data model needs of the layers above it, as small interfaces those
// layers implement: the wait dialog and the analysis progress window, the main
// window's data title and explorer switch, the data explorers' view state and
// a way to let the user interface breathe during long loops. Until an upper
// layer installs its own, silent stand-ins apply, so the data sets work
// headless (tests, command-line runs).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/zova_consts.h"

namespace zova {

class IReportsProgress;
class TAnalysisInfo;
class TCancellable;
class TProgressPanel;
class TStringList;
class TZOVAThread;

// ---- Wait dialog: an action text and a percentage ----
class IPleaseWait {
 public:
  virtual ~IPleaseWait() = default;
  virtual void SetAction(const std::string& Action) = 0;
  virtual void SetPercentDone(int32_t Percent) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool GetVisible() const = 0;

  // Defaults for waits without a window.
  virtual void SetVisible(bool Value) {
    if (Value)
      Show();
    else
      Hide();
  }
  virtual void SetCaption(const std::string& /*Caption*/) {}
  // Offers (true) or removes the Cancel button.
  virtual void SetShowCancel(bool /*Value*/) {}
  // True once the user pressed Cancel.
  virtual bool GetIsCancel() const { return false; }
  // An indeterminate bar, and a bar that advances by itself.
  virtual void SetToMarqueeMode() {}
  virtual void UseProgressTimer(bool /*Value*/) {}
};

// The stand-in: remembers what it was told and shows nothing.
class TSilentPleaseWait : public IPleaseWait {
 public:
  void SetAction(const std::string& Action) override { FAction = Action; }
  void SetPercentDone(int32_t Percent) override { FPercent = Percent; }
  void Show() override { FVisible = true; }
  void Hide() override { FVisible = false; }
  bool GetVisible() const override { return FVisible; }
  const std::string& Action() const { return FAction; }
  int32_t Percent() const { return FPercent; }

 private:
  std::string FAction;
  int32_t FPercent = 0;
  bool FVisible = false;
};

// Creates a wait dialog; NoGUI asks for one without a window. The user
// interface installs a factory of real dialogs.
using TPleaseWaitFactory = std::function<std::unique_ptr<IPleaseWait>(bool NoGUI)>;
std::unique_ptr<IPleaseWait> CreatePleaseWait(bool NoGUI);
// Installs Factory (an empty one restores the silent stand-in); returns the previous one.
TPleaseWaitFactory SetPleaseWaitFactory(TPleaseWaitFactory Factory);

// ---- The progress window of a running analysis ----
// Implemented by TRuntimeProgress (the progress object of an analysis, in
// analysis/progress). Every member but the first five has a default that
// shows nothing, so silent stand-ins only implement those five.
//
// Check-cancel answers are true when the computation is to stop. Which
// members a worker thread may call directly is the implementation's to say;
// TRuntimeProgress takes every one of them from any thread.

// The data sizes the window shows on its "Analysis Options" tab; -1 for
// unknown.
struct TProgressDataSizes {
  int32_t Taxa = -1;
  int32_t Sites = -1;
  int32_t Groups = -1;
  int32_t Threads = -1;
};
using TProgressDataSizesFunc = std::function<TProgressDataSizes()>;

class IRuntimeProgress {
 public:
  virtual ~IRuntimeProgress() = default;
  // Shows the percentage (values above 100 as 100).
  virtual void SetProgress(int32_t Percent) = 0;
  // Sets the status row Name to Value, adding the row when it is new.
  virtual void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) = 0;
  // Shows the percentage and the named status row; true when the user asked to stop.
  virtual bool ProgressAndStatusCheckCancel(int32_t Percent, const std::string& Name, const std::string& Status) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;

  // ---- Check-cancel callbacks ----
  virtual bool ProgressCheckCancel(int32_t Progress) {
    SetProgress(Progress);
    return GetUserCancelled();
  }
  // The row "Status" set to Info.
  virtual bool ProgressAndStatusInfoCheckCancel(int32_t Progress, const std::string& Info) {
    return ProgressAndStatusCheckCancel(Progress, "Status", Info);
  }
  // Appends an outside program's output line.
  virtual bool AddCommandLineCheckCancel(const std::string& Line) {
    AddCommandLine(Line);
    return GetUserCancelled();
  }
  // True once the user pressed Stop (with no thread registered).
  virtual bool GetUserCancelled() const { return false; }
  // Raises or clears that flag.
  virtual void SetStopButtonDown(bool /*Value*/) {}
  // Stores the percentage as it is (negative values included), unthrottled.
  virtual void UpdatePercentProgress(int32_t /*Value*/) {}

  // ---- Status rows ("Run Status" tab) ----
  virtual void AddRunStatusInfo(const std::string& Name, const std::string& Value) { UpdateRunStatusInfo(Name, Value); }
  virtual void RemoveRunStatusInfo(const std::string& /*Name*/) {}
  virtual void RemoveRunStatusInfo(const TStringList& /*Names*/) {}
  // Name column wide enough for Text.
  virtual void SetFixedColWidthForStr(const std::string& /*Text*/) {}

  // ---- Analysis options ("Analysis Options" tab) ----
  // A status row, as UpdateRunStatusInfo; Flag is not used.
  virtual void AddAnalysisOptions(const std::string& Name, const std::string& Value, bool /*Flag*/) {
    UpdateRunStatusInfo(Name, Value);
  }
  // Merges Name=Value lines and bare headings into the options list.
  virtual void AddAnalysisOptions(const TStringList& /*Options*/, bool /*ShowOptions*/) {}
  virtual void ShowAnalysisOptions() {}
  virtual void HideAnalysisOptions() {}
  // Copies the descriptor's data sizes to the window.
  virtual void UpdateDataInfo() {}

  // ---- The window ----
  // Closes and releases the window; the object stays usable without it.
  virtual void Close() { Hide(); }
  virtual void SetVisible(bool Value) {
    if (Value)
      Show();
    else
      Hide();
  }
  virtual bool GetIsVisible() const { return false; }
  // Repaints, at most once per 50 ms.
  virtual void Refresh() {}
  virtual void Repaint() {}
  virtual void ProcessMessages() {}
  virtual void SetCaption(const std::string& /*Caption*/) {}
  virtual void SetDataFilename(const std::string& /*Name*/) {}
  virtual void SetDataTitle(const std::string& /*Title*/) {}
  // An indeterminate gauge for work of unknown length.
  virtual void SetMarqueeMode(bool /*Value*/) {}
  // A gauge that advances by itself every SetTimerInterval milliseconds.
  virtual void SetTimerStatus(bool /*Value*/) {}
  virtual void SetTimerInterval(int32_t /*Milliseconds*/) {}

  // ---- What Stop cancels ----
  // The worker thread that Stop terminates (not owned; null for none).
  virtual void SetThread(TZOVAThread* /*Thread*/) {}
  virtual TZOVAThread* GetThread() const { return nullptr; }
  // The Stop of a run that shows no window (a workflow step's): ends what
  // Stop ends, without Stop's questions, and keeps no partial replicates.
  virtual void StopUnasked() {}
  // Computations cancelled on Stop (not owned); callable from workers.
  virtual void RegisterCancellable(TCancellable* /*Object*/) {}
  virtual void UnregisterCancellable(TCancellable* /*Object*/) {}
  // A sub-task bar below the gauge, owned by the progress object; null when
  // the implementation has none.
  virtual TProgressPanel* AddSubTask(const std::string& /*Name*/, int32_t /*Progress*/) { return nullptr; }

  // ---- Outside programs' output ("Command Line Output" tab) ----
  virtual void AddCommandLine(const std::string& /*Line*/) {}
  virtual void SetHasCmdLineOutput(bool /*Value*/) {}
  virtual void DisplayCommandLineTab() {}
  virtual void SetStdOutLabelCaption(const std::string& /*Caption*/) {}
  // Text animated in the last output line while the program runs.
  virtual void SetAppLinkerProgressPlaceholder(const std::string& /*Text*/) {}

  // ---- The analysis and the workflow ----
  // The descriptor of the run (not owned) and how to read its data sizes.
  virtual void SetAnalysisInfo(TAnalysisInfo* /*Info*/, TProgressDataSizesFunc /*DataSizes*/ = {}) {}
  virtual TAnalysisInfo* GetAnalysisInfo() const { return nullptr; }
  // A workflow step's reporter (not owned): percentages and status go there
  // and no window is shown.
  virtual void SetProgressDelegate(IReportsProgress* /*Delegate*/) {}
  virtual IReportsProgress* GetProgressDelegate() const { return nullptr; }
  // Output hook for runs without a user interface; does nothing here.
  virtual void WriteAnalysisOptionsToStdOut() {}
  // The title of the analysed data shown in the window; empty when none.
  virtual std::string GetDataTitle() const { return {}; }
};

// ---- The main window, as the data sets need it ----
class IDataHost {
 public:
  virtual ~IDataHost() = default;
  // Disables (true) or enables (false) the actions that open the data explorers.
  virtual void SetExplorersDisabledForLargeData(bool Value) = 0;
  virtual bool GetExplorersDisabledForLargeData() const = 0;
  virtual std::string GetDataTitle() const = 0;
  virtual std::string GetDataDescr() const = 0;
  // Full path of the open data file.
  virtual std::string GetDataFileName() const = 0;
};

// The stand-in keeps the values it is given.
class TDefaultDataHost : public IDataHost {
 public:
  void SetExplorersDisabledForLargeData(bool Value) override { FExplorersDisabled = Value; }
  bool GetExplorersDisabledForLargeData() const override { return FExplorersDisabled; }
  std::string GetDataTitle() const override { return DataTitle; }
  std::string GetDataDescr() const override { return DataDescr; }
  std::string GetDataFileName() const override { return DataFileName; }

  std::string DataTitle;
  std::string DataDescr;
  std::string DataFileName;

 private:
  bool FExplorersDisabled = false;
};

// The installed host; never null.
IDataHost& DataHost();
// Installs Impl (not owned; null restores the stand-in); returns the previous one.
IDataHost* SetDataHost(IDataHost* Impl);

// ---- Letting the user interface process pending events ----
// Long loops on the user-interface thread call this now and then. Does
// nothing until the user interface installs its event pump. While it pumps,
// changes of the data nobody asked for (a handed-over file) wait
// (platform/data_change_hold.h): they come after the caller's work.
void ProcessPendingEvents();
void SetPendingEventsPump(std::function<void()> Pump);

// ---- View state of the sequence data explorer ----
// The values the sequence data set reads from and writes to the explorer. The
// explorer derives its own view state from this and installs it as
// VS_SeqDataExplorer; without an explorer each sequence data set keeps one of
// its own (TD_InputSeqData::ViewState).
class TSeqDataExplorerState {
 public:
  virtual ~TSeqDataExplorerState() = default;

  // Show only the selected taxa; the second flag has the same meaning and is
  // restored from data sessions.
  bool DispSelTaxaItem = false;
  bool DispSelTaxaRestored = false;
  // Coding data are shown translated.
  bool DispTranslated = false;
  // The highlighted attribute; zovNone when none.
  TSiteAttrType CurAttrDisp = zovNone;
  // Percentage of the coverage and CpG tests; 0 is read as 100.
  int32_t CoveragePercent = 0;
  // Written by the data set: the number of taxa shown.
  int32_t NoOfTaxaDisplayed = 0;
  // Set by the explorer when taxa, groups, genes or sites were selected
  // differently, and when the display was rearranged; the main window asks
  // whether to save a session before such data are released.
  bool SubsetChanged = false;
  bool ViewChanged = false;

  bool ShowsSelectedTaxaOnly() const { return DispSelTaxaItem || DispSelTaxaRestored; }
  // Position of a taxon (by Id) in the order of the taxa-and-groups dialog;
  // smaller comes first.
  virtual int32_t GetTaxaGpsDlgOrder(int32_t /*Id*/) const { return -1; }
  // The dialog hands over each taxon's position when it closes.
  virtual void SetTaxaGpsDlgOrder(int32_t /*Id*/, int32_t /*Position*/) {}
};

// ---- View state of the distance data explorer, as far as the taxa need it ----
class TDistDataExplorerState {
 public:
  virtual ~TDistDataExplorerState() = default;
  // As for the sequence explorer.
  bool SubsetChanged = false;
  bool ViewChanged = false;
  virtual int32_t GetTaxaGpsDlgOrder(int32_t /*Id*/) const { return -1; }
  virtual void SetTaxaGpsDlgOrder(int32_t /*Id*/, int32_t /*Position*/) {}
};

// The explorers' view states while an explorer is open (not owned), else null.
extern TSeqDataExplorerState* VS_SeqDataExplorer;
extern TDistDataExplorerState* VS_DistDataExplorer;

}  // namespace zova
