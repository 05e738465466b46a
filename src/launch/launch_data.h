#pragma once
// The data preparations of the launchers: the distance and parsimony
// subsets of the active sequence data, prepared into a descriptor with the
// run's progress object shown the progress of the preparation.
// User-interface thread only; errors of the preparation pass to the caller.

#include "data/otu_info.h"

namespace zova {

class IRuntimeProgress;
class TAnalysisInfo;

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

}  // namespace zova
