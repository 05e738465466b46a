#pragma once
// The registry of analysis launchers that TProcessPack::PerformAnalysis calls.
// Each analysis family has one launcher, which builds the descriptor, asks for
// options, prepares the data and starts a worker thread; the launchers live in
// modules above this one and register themselves at start-up. Dispatching to
// a launcher that nobody registered raises an error naming the analysis.
//
// Every launcher receives the analysis kind and the request. The families
// whose launcher does not need a kind receive the kind that stands for them:
// dtdoTajimaNeutralityTest, dtdoTajimaClockTest, dtdoStrell, dtdoAlign,
// dtdoSiteCoverage; the group averages of distance data receive
// dtdoWithinGroupMean, dtdoBetweenGroupMean or dtdoNetGroupMean (see
// GroupMeanDistType). Registration is guarded, so it may happen from any
// thread; dispatch runs on the user-interface thread.

#include <cstdint>
#include <functional>
#include <string>

#include "common/analysis_kinds.h"
#include "common/dist_type.h"

namespace zova {

class TProcessPack;

enum TAnalysisLauncher : uint8_t {
  alSeqDistPhylogeny,      // NJ, ME, UPGMA, interior-branch test, OLS branch lengths from sequences
  alDistDistPhylogeny,     // the same family, and least-squares times, from distance data
  alSeqParsimPhylogeny,    // maximum parsimony
  alTumivar,               // tumour clone inference
  alSeqMLPhylogeny,        // likelihood analyses
  alSeqIQTree,             // IQ-TREE analysis of a user tree
  alDistance,              // distances, group and diversity averages, distance-based selection tests
  alTajimaNeutralityTest,  // Tajima's test of neutrality
  alCodonOmega,            // codon-by-codon selection through the outside service
  alTajimaClock,           // Tajima's relative rate test
  alSeqMLVelocronCC,       // likelihood divergence times, likelihood rate correlation, tip-dated variant
  alPhylogenyBLens,        // divergence times and rate correlation from branch lengths
  alSeqVelocronCC,         // least-squares divergence times from sequences
  alMCL,                   // composite-likelihood pattern and transition/transversion bias
  alDisparityIndexTest,    // composition distance and disparity index
  alStrellSeq,             // Strell placement
  alAlignSequences,        // command-mode alignment
  alSiteCoverage,          // site coverage of a tree
  alSeqMLVIMP,             // imputation of missing bases
  alDistGroupAverages      // group averages of the active distance data
};
ZOVA_ENUM_COUNT(TAnalysisLauncher, alDistGroupAverages);

using TAnalysisLaunchFunc = std::function<void(TDistTreeDlgOption Kind, TProcessPack& Pack)>;

// Installs Func as the launcher; an empty function removes it.
void RegisterLauncher(TAnalysisLauncher Launcher, TAnalysisLaunchFunc Func);
bool HasLauncher(TAnalysisLauncher Launcher);
// The installed launcher (empty when none), to be wrapped and installed again.
TAnalysisLaunchFunc InstalledLauncher(TAnalysisLauncher Launcher);
// Calls the registered launcher; raises "The analysis "<display name>" is not
// available: no launcher for <launcher> is installed" when there is none.
void CallLauncher(TAnalysisLauncher Launcher, TDistTreeDlgOption Kind, TProcessPack& Pack);
// The launcher's routine name ("ProcessDistanceCommand"), for messages.
std::string LauncherName(TAnalysisLauncher Launcher);

// gdWithinGroupMean, gdBetweenGroupMean or gdNetGroupMean for the three
// group-mean kinds; gdNone for any other.
TDistType GroupMeanDistType(TDistTreeDlgOption Kind);

// Exit status of a failed session-test run. POSIX passes only its low eight
// bits to the parent (244).
inline constexpr int SessionTestFailureExitCode = 500;

}  // namespace zova
