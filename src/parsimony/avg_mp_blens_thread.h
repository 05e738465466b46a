#pragma once
// TAvgMPBLensThread: the averaged parsimony branch lengths of one tree
// (TComputeParsimInfo::ComputeAvgMPBLens) on a worker thread, so that the
// window that asked stays responsive. It works on its own copy of the rows
// and the tree. The progress window (not owned, set before Start) shows the
// sites done and takes the Stop: a stop confirmed there terminates the
// thread, which keeps the sums of the sites finished (Stopped, SitesUsed).
// The paths dialog and every question go to the user-interface thread.
//
// Results, read in OnTerminate on the user-interface thread: BLens (2n-2
// entries; empty when the computation failed, with the reason in the log
// and IsSuccess false), SitesUsed, Stopped and the paths dialog's "Ask
// again" answer (AskAgain), which the caller keeps for its next run.

#include <cstdint>
#include <vector>

#include "common/zova_thread.h"
#include "parsimony/compute_parsim_info.h"

namespace zova {

class IRuntimeProgress;
class TTreeData;

class TAvgMPBLensThread : public TZOVAThread {
 public:
  // Raises (EZovaError) for a tree whose root is not its last node.
  TAvgMPBLensThread(const TParsimMapRows& Rows, bool IsNucData, int32_t NoOfSites, const TTreeData& Tree,
                    bool AskAgain);

  IRuntimeProgress* Progress = nullptr;
  // Paths explored at a site before the paths dialog asks.
  int32_t MaxPathsBeforePrompt = 50000000;
  std::vector<double> BLens;
  int32_t SitesUsed = 0;
  bool Stopped = false;
  bool AskAgain = true;

 protected:
  void Execute() override;

 private:
  TComputeParsimInfo FInfo;
};

}  // namespace zova
