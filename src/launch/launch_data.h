#pragma once
// The data preparations of the launchers: the distance, parsimony and
// likelihood subsets of the active sequence data, prepared into a descriptor with the
// run's progress object shown the progress of the preparation.
// User-interface thread only; errors of the preparation pass to the caller.

#include "common/analysis_kinds.h"
#include "data/otu_info.h"

namespace zova {

class IRuntimeProgress;
class TAnalysisInfo;
class TRuntimeProgress;

// Points the active data's progress reference at Progress for the time of
// one preparation.
class TDataProgressLink {
 public:
  explicit TDataProgressLink(IRuntimeProgress* Progress);
  ~TDataProgressLink();
  TDataProgressLink(const TDataProgressLink&) = delete;
  TDataProgressLink& operator=(const TDataProgressLink&) = delete;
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
