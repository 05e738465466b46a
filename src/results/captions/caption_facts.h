#pragma once
// Small reads of a descriptor that several caption sentences share; each
// stands in for a pack or analyzer the descriptor may lack.

#include <string>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/result_kinds.h"
#include "analysis/tree_pack.h"
#include "likelihood/model_info.h"

namespace zova::caption_facts {

// Amino-acid data; false for a descriptor that cannot tell (no packs, as
// for distance data or trees from files), so a caption never fails on it.
bool IsAminoAcidData(const TAnalysisInfo& Info);
// The descriptor's tree pack, or an empty one.
const TTreePack& TreePackOf(const TAnalysisInfo& Info);
// The distance pack's citation key(s); "None" without a pack.
std::string DistCitation(const TAnalysisInfo& Info);
// The distance pack's model; gdNone without a pack.
TDistType DistModelOf(const TAnalysisInfo& Info);
bool DistPackHas(const TAnalysisInfo& Info, TDistType Type);
// The tree pack holds ttUserTree but not ttInferTree.
bool AnalyzesUserTree(const TAnalysisInfo& Info);
// The analyzer's fit; else a copy of the descriptor's stored fit; else an
// empty record (HasFit false).
TModelInfo ModelFitOf(const TAnalysisInfo& Info, const IMLAnalyzerInfo* Analyzer, bool* HasFit = nullptr);
// After the user stopped a bootstrap, a sentence (with a leading space)
// saying so with the Reps replicates its supports use and those asked for
// (none when the count was adaptive); empty for a test that was not stopped.
std::string StoppedBootstrapSentence(const TAnalysisInfo& Info, int32_t Reps);
// The rates-and-patterns sentence with a leading space, or empty when it is
// "N/A" (any letter case).
std::string RatesSentence(const TAnalysisInfo& Info, const IMLAnalyzerInfo* Analyzer);

}  // namespace zova::caption_facts
