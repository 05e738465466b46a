// The Tree Explorer's averaged parsimony branch lengths: computed on a
// worker with a progress window and its Stop, while the window stays
// usable; the lengths reach the tree when the worker ends.
#include <QTimer>

#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "parsimony/avg_mp_blens_thread.h"
#include "parsimony/compute_parsim_info.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/ui/tree_view_form.h"

namespace zova {

void TTreeViewForm::StartMPBLens(const TTreeData& Tree, TTreeViewModel::TMPBLensDone Done) {
  TComputeParsimInfo* Info = FModel->AncStateData();
  std::unique_ptr<TAvgMPBLensThread> Thread;
  try {
    if (!Info) throw EZovaError("no parsimony data");
    Thread = std::make_unique<TAvgMPBLensThread>(Info->Seqs(), Info->IsNucData, Info->NoOfSites, Tree, Info->AskAgain);
  } catch (const std::exception& E) {
    Done({}, UserErrorText(E));
    Dialogs().ShowMessage(std::string("MP branch lengths could not be computed: ") + UserErrorText(E));
    return;
  }
  FMPBLensProgress = std::make_unique<TRuntimeProgress>();
  FMPBLensProgress->SetCaption("Maximum Parsimony Analysis");
  FMPBLensProgress->SetDataTitle(FModel->MethodStr());
  FMPBLensProgress->UpdateRunStatusInfo("Status", "Computing average branch lengths");
  FMPBLensProgress->SetThread(Thread.get());
  FMPBLensProgress->Show();
  Thread->Progress = FMPBLensProgress.get();
  Thread->OnTerminate = [this](TZOVAThread*) { MPBLensFinished(); };
  FMPBLensDone = std::move(Done);
  FMPBLensThread = std::move(Thread);
  FMPBLensThread->Start();
  ShowBusy("Computing MP branch lengths...");
}

void TTreeViewForm::MPBLensFinished() {
  TAvgMPBLensThread& Thread = *FMPBLensThread;
  if (TComputeParsimInfo* Info = FModel->AncStateData()) Info->AskAgain = Thread.AskAgain;
  if (FMPBLensProgress) FMPBLensProgress->SetThread(nullptr);
  const std::string Error = Thread.IsSuccess ? std::string() : Trim(Thread.GetLogText());
  if (auto Done = std::move(FMPBLensDone))
    Done(Thread.IsSuccess ? std::move(Thread.BLens) : std::vector<double>{}, Error);
  FMPBLensDone = nullptr;
  // The worker waits for this handler to return: it is freed afterwards.
  QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] {
    if (FMPBLensThread && FMPBLensThread->Finished()) {
      FMPBLensThread.reset();
      FMPBLensProgress.reset();
    }
  });
  HideBusy();
  if (FormIsClosing) return;
  TTreeBox* Box = Tree();
  if (!Error.empty()) {
    Dialogs().ShowMessage("MP branch lengths could not be computed: " + Error);
    if (Box && !Box->GetTopologyOnly()) ActionTopologyExecute();
  } else if (Box && !Box->GetTopologyOnly()) {
    // The box reloads the shown tree, which now finds its lengths.
    Box->SetTopologyOnly(false);
    AdjustTreeForBestFitToWindow(true);
  }
  RefreshCaption();
  TreeActionListUpdate(true);
}

void TTreeViewForm::StopMPBLens() {
  if (!FMPBLensThread) return;
  FMPBLensThread->Terminate();
  FMPBLensThread->WaitFor();
  FMPBLensThread.reset();
  FMPBLensProgress.reset();
}

}  // namespace zova
