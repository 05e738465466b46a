#pragma once
// The launcher of the likelihood analyses on subsamples of the sites: the
// fast model selection Pruvex and the little bootstraps. The likelihood
// launcher hands a run over when the options left it with a subsampling
// kind; this prepares and checks the data, counts the run on the main
// window and starts the thread, or says why it starts nothing (and then
// leaves nothing counted). User-interface thread only.

#include <memory>
#include <string>

#include "common/analysis_kinds.h"

namespace zova {

class TAnalysisInfo;

// What a subsampling run starts: Pruvex, little bootstraps of the
// descriptor's kind, or little bootstraps of a given tree (a subsampling
// request whose tree pack asks for branch lengths or ancestral states, run
// as the analysis of that tree, dtdoLbsAnalyzeTree).
enum class TSubsamplingStart { Pruvex, LittleBootstraps, GivenTree, Nothing };

// The start of a descriptor's kind and tree pack; Message says why for
// Nothing (a kind that does not fit its tree pack).
TSubsamplingStart SubsamplingStartFor(const TAnalysisInfo& Info, std::string& Message);

// Takes the run over and reports every failure itself.
void ProcessSubsamplingMLCommmand(std::unique_ptr<TAnalysisInfo> Info);
// Start their threads or raise (the run is then freed).
void DoPruvex(std::unique_ptr<TAnalysisInfo> Info);
void ComputeLittleBootstrapTree(std::unique_ptr<TAnalysisInfo> Info);

inline constexpr char MsgSubsamplingStartsNothing[] =
    "This subsampling analysis does not fit its options and was not started.";
inline constexpr char MsgLbsDoubleCheckDisabled[] =
    "The robust adaptive speed option was disabled because the maximum number of sites are already being used.";

}  // namespace zova
