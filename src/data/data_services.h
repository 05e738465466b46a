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

// ---- Wait dialog: an action text and a percentage ----
class IPleaseWait {
 public:
  virtual ~IPleaseWait() = default;
  virtual void SetAction(const std::string& Action) = 0;
  virtual void SetPercentDone(int32_t Percent) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool GetVisible() const = 0;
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

// ---- The progress window of an analysis being prepared ----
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
// nothing until the user interface installs its event pump.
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

  bool ShowsSelectedTaxaOnly() const { return DispSelTaxaItem || DispSelTaxaRestored; }
  // Position of a taxon (by Id) in the order of the taxa-and-groups dialog;
  // smaller comes first.
  virtual int32_t GetTaxaGpsDlgOrder(int32_t /*Id*/) const { return -1; }
};

// ---- View state of the distance data explorer, as far as the taxa need it ----
class TDistDataExplorerState {
 public:
  virtual ~TDistDataExplorerState() = default;
  virtual int32_t GetTaxaGpsDlgOrder(int32_t /*Id*/) const { return -1; }
};

// The explorers' view states while an explorer is open (not owned), else null.
extern TSeqDataExplorerState* VS_SeqDataExplorer;
extern TDistDataExplorerState* VS_DistDataExplorer;

}  // namespace zova
