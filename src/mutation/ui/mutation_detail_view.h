#pragma once
// TMutationDetailViewForm: every property of one variant as a
// property/value grid, and the variant's transcript: its species alignment
// (downloaded from the service and opened as the active data) and the
// ancestral sequences inferred on it. Opening data and starting the
// ancestral analyses belong to the main window, which installs the hooks.
//
// The service is asked on a worker (the gene search, then the download),
// under a progress dialog of this window with a Cancel button, so a slow or
// silent service holds up no window; Cancel abandons the request at once and
// is no failure. The window joins its worker before it goes.

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mutation/mutation_records.h"
#include "mutation/service_workers.h"

class QAction;
class QProgressDialog;
class QTableWidget;
class QToolButton;

namespace zova {

// Opens File (a downloaded species alignment) as the active data, names it
// for Nmid and PeptideId and marks Site in the Sequence Data Explorer; false
// when it was not opened. Ml chooses the likelihood or the parsimony
// ancestral inference on the active data.
struct TMutationAlignmentHooks {
  std::function<bool(const std::string& File, const std::string& Nmid, const std::string& PeptideId, int32_t Site)>
      OpenAlignment;
  std::function<void(bool Ml, int32_t Site)> InferAncestors;
  // Whether a data set is active in the main window.
  std::function<bool()> HasActiveData;
};
void SetMutationAlignmentHooks(TMutationAlignmentHooks Hooks);
const TMutationAlignmentHooks& MutationAlignmentHooks();

class TMutationDetailViewForm : public QWidget {
  Q_OBJECT
 public:
  explicit TMutationDetailViewForm(QWidget* Owner);
  // Cancels a fetch under way and waits for its worker.
  ~TMutationDetailViewForm() override;
  void UpdateDetailView(const TMutationDiagnosis* Diagnosis);
  void SetPrecision(int32_t Value);
  void SetActionsEnabled(bool Value);
  // The variant's alignment, fetched again when the variant changed; Then
  // runs once it is open (at once when it already is). False when nothing
  // was started (already open, or a fetch under way); raises when no
  // variant is shown or the service's address is unusable.
  bool ActivateAlignment(std::function<void()> Then = {});
  // A gene chosen in the explorer's gene list; site 1 is marked.
  bool ActivateAlignment(const std::string& Nmid, const std::string& PeptideId);
  bool HasAlignment() const { return FHasAlignment; }
  // A fetch is under way (from its start until its result is handled or the
  // user cancels it).
  bool FetchRunning() const { return FFetchPending; }
  QProgressDialog* FetchProgress() const { return FFetchProgress; }
  // Called when a fetched alignment has been opened (the explorer follows).
  std::function<void()> OnAlignmentOpened;
  std::string CellText(int Row, int Column) const;
  QAction* GetAlignmentAction() const { return FGetAlignmentAction; }
  QAction* AncMLAction() const { return FAncMLAction; }
  QAction* AncParsimonyAction() const { return FAncParsimonyAction; }

 protected:
  void hideEvent(QHideEvent* Event) override;

 private:
  void RefreshView();
  // Fetches on the worker: Transcript searched for first when Search; the
  // alignment opened for PeptideId at Site, then Then. Failure texts start
  // with ErrorPrefix.
  void StartFetch(const std::string& Transcript, bool Search, const std::string& PeptideId, int32_t Site,
                  std::string ErrorPrefix, std::function<void()> Then);
  void FetchDone(TAlignmentFetch Fetch, const std::string& PeptideId, int32_t Site, const std::string& ErrorPrefix,
                 const std::function<void()>& Then);
  void InferAncestors(bool Ml);
  void RunInference(bool Ml);

  QTableWidget* FGrid = nullptr;
  QAction* FGetAlignmentAction = nullptr;
  QAction* FAncMLAction = nullptr;
  QAction* FAncParsimonyAction = nullptr;
  QToolButton* FAncestorsButton = nullptr;
  TMutationDiagnosis FDiagnosis;
  bool FHasDiagnosis = false;
  int32_t FPrecision = 0;
  bool FAlignmentNeedsUpdate = true;
  bool FHasAlignment = false;
  std::string FOpenPeptideId;
  // Cancel's answer: the window is free again, the worker ends when it can.
  void AbandonFetch();

  QProgressDialog* FFetchProgress = nullptr;
  // The current fetch's stop flag, shared with its worker.
  std::shared_ptr<std::atomic<bool>> FFetchCancelled = std::make_shared<std::atomic<bool>>(false);
  // From the start of a fetch until its result is handled on this thread or
  // the user gives up on it.
  bool FFetchPending = false;
  // Numbers the fetches: a result that arrives for an earlier one is dropped.
  uint64_t FFetchNumber = 0;
  std::unique_ptr<TWorkerThread> FFetchThread = std::make_unique<TWorkerThread>();
  // Workers of fetches the user gave up on, joined once ended (or when the window goes).
  struct TAbandonedFetch {
    std::shared_ptr<std::atomic<bool>> Cancelled;
    std::unique_ptr<TWorkerThread> Thread;
  };
  std::vector<TAbandonedFetch> FAbandonedFetches;
};

}  // namespace zova
