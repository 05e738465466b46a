/*
 * Moves the branch-length computation onto a worker thread: the constructor fills a private
 * calculator with the inputs, and Execute runs it and copies its results into the public fields.
 */
#include "parsimony/avg_mp_blens_thread.h"

#include <exception>

#include "common/error_handling.h"
#include "common/string_list.h"
#include "parsimony/parsim_info_services.h"

namespace zova {

TAvgMPBLensThread::TAvgMPBLensThread(const TParsimMapRows& Rows, bool IsNucData, int32_t NoOfSites,
                                     const TTreeData& Tree, bool AskAgainAnswer)
    : AskAgain(AskAgainAnswer) {
  FInfo.SetNucData(IsNucData);
  FInfo.NoOfSites = NoOfSites;
  FInfo.SetSeqs(Rows);
  FInfo.SetTreeData(Tree);
  FInfo.AskAgain = AskAgainAnswer;
}

void TAvgMPBLensThread::Execute() {
  StartExecute();
  FInfo.InitialMaxPathsToExplore = MaxPathsBeforePrompt;
  try {
    FInfo.ComputeAvgMPBLens(BLens, Progress, [this] { return Terminated(); });
    SitesUsed = FInfo.SitesUsed();
    Stopped = FInfo.AvgMPBLensStopped();
    AskAgain = FInfo.AskAgain;
  } catch (const std::exception& E) {
    // Lengths may be half filled when the computation throws, so they are emptied; SitesUsed and
    // Stopped keep their earlier values.
    BLens.clear();
    IsSuccess = false;
    Log().Add(UserErrorText(E));
  }
  EndExecute();
}

}  // namespace zova
