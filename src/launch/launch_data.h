#pragma once
// The data preparations of the launchers: the distance, parsimony and
// likelihood subsets of the active sequence data, prepared into a descriptor with the
// run's progress object shown the progress of the preparation.
// User-interface thread only; errors of the preparation pass to the caller.

#include "common/analysis_kinds.h"
#include "data/otu_info.h"
#include "data/seq_data_workers.h"
#include "platform/data_change_hold.h"

namespace zova {

class IRuntimeProgress;
class TAnalysisInfo;
class TD_InputSeqData;
class TRuntimeProgress;

// The active sequence data held for the time of one preparation: a
// reader's share of the set (the events a preparation lets the window
// handle may close or replace the data meanwhile, and the explorer's edits
// wait for it), with the set's progress reference pointed at Progress.
// Raises "This analysis requires sequence data." without active sequence
// data, and MsgDataChangedDuringPrompt when they are not those Info took its
// taxa from (the launch asked the user something meanwhile). While it
// lives, changes of the data nobody asked for wait (data_change_hold.h).
class TDataPreparation {
 public:
  TDataPreparation(const TAnalysisInfo& Info, IRuntimeProgress* Progress);
  ~TDataPreparation();
  TDataPreparation(const TDataPreparation&) = delete;
  TDataPreparation& operator=(const TDataPreparation&) = delete;
  TD_InputSeqData& Data() const { return *FData; }

 private:
  TSeqDataReader FData;
  TDataChangeHold FHold;
};

// The distance coding of Taxa over the chosen sites into Info.MyDistSeqData;
// sets NoOfSeqs, NoOfSites and SiteNumbers. Raises "This analysis requires
// sequence data." without active sequence data.
void PrepareDistanceSubset(TAnalysisInfo& Info, const TOtuInfoList& Taxa);
// The parsimony maps of the used taxa into Info.MySiteData; sets NoOfSeqs,
// NoOfSites, NoOfInfoSites, ConstContribute and SiteNumbers.
void PrepareParsimonySubset(TAnalysisInfo& Info);
// The likelihood launchers' data step after the options: the progress
// window shows "Preparing data", the user tree of Kind is read when the
// options hold one (UserTreeRequired: the analysis cannot go on without
// it; "Tree to Use" may choose the tree on screen), and the active
// sequences are prepared into Info (SiteNumbers; gaps counted when the run
// asks). False when no user tree was given.
bool PrepareLikelihoodSubset(TAnalysisInfo& Info, TRuntimeProgress& Progress, TDistTreeDlgOption Kind,
                             bool UserTreeRequired);

}  // namespace zova
