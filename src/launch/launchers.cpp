// Registration of this module's launchers with the analysis dispatcher.
#include "analysis/analysis_info.h"
#include "analysis/analysis_launchers.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "distance/distance_utilities.h"
#include "divtime/velocron_computer.h"
#include "distance/trees/tree_search_thread.h"
#include "launch/codon_selection.h"
#include "launch/dist_command_launcher.h"
#include "launch/dist_tree_launchers.h"
#include "launch/iqtree_launcher.h"
#include "launch/launch_support.h"
#include "launch/ml_launcher.h"
#include "launch/parsim_launcher.h"
#include "launch/site_coverage.h"
#include "launch/strell_launcher.h"
#include "launch/tajima_tests.h"
#include "launch/tumivar_launcher.h"
#include "launch/velocron_launchers.h"
#include "mlanalysis/ep_thread.h"
#include "platform/dialogs.h"
#include "trees/tree_data.h"

namespace zova {

// Fills the dispatcher's table with one function per launcher key, then sets three hooks through
// which other modules call back into this one. Functions that already take Kind and Pack are
// registered as they are; the rest are wrapped in lambdas of that form. An analysis added to the
// module needs its entry here to be reachable through the dispatcher.
void InstallLaunchers() {
  RegisterLauncher(alSeqDistPhylogeny, ProcessSeqDistPhylogenyCommand);
  RegisterLauncher(alDistDistPhylogeny, ProcessDistDistPhylogenyCommand);
  RegisterLauncher(alSeqParsimPhylogeny, ProcessSeqParsimPhylogenyCommand);
  // The lambda drops whatever the wrapped function returns and leaves room for parameters beyond
  // Kind and Pack.
  RegisterLauncher(alDistance, [](TDistTreeDlgOption Kind, TProcessPack& Pack) { ProcessDistanceCommand(Kind, Pack); });
  RegisterLauncher(alDisparityIndexTest,
                   [](TDistTreeDlgOption Kind, TProcessPack& Pack) { ProcessDisparityIndexTestCommand(Kind, Pack); });
  RegisterLauncher(alMCL, [](TDistTreeDlgOption Kind, TProcessPack& Pack) { ProcessMCLCommand(Kind, Pack); });
  RegisterLauncher(alTajimaNeutralityTest,
                   [](TDistTreeDlgOption, TProcessPack& Pack) { ProcessTajimaNeutralityTestCommand(Pack); });
  RegisterLauncher(alTajimaClock, [](TDistTreeDlgOption, TProcessPack& Pack) { ProcessTajimaClockCommand(Pack); });
  RegisterLauncher(alSeqMLPhylogeny, ProcessSeqMLPhylogenyCommand);
  RegisterLauncher(alSeqIQTree, ProcessSeqIQTreeCommand);
  RegisterLauncher(alSeqMLVIMP, ProcessSeqMLVIMPCommand);
  RegisterLauncher(alTumivar, ProcessTumivarCommand);
  // The dispatcher passes just Kind and Pack, so the middle argument is fixed to "None" for
  // launches that come this way.
  RegisterLauncher(alCodonOmega,
                   [](TDistTreeDlgOption Kind, TProcessPack& Pack) { ProcessCodonOmegaCommand(Kind, "None", Pack); });
  // This entry starts from a request pack, while the tree-search hook below calls
  // ComputeSiteCoverage with an existing descriptor.
  RegisterLauncher(alSiteCoverage, [](TDistTreeDlgOption, TProcessPack& Pack) { ComputeSiteCoverage(Pack); });
  RegisterLauncher(alSeqVelocronCC, ProcessSeqVelocronCCCommand);
  RegisterLauncher(alSeqMLVelocronCC, ProcessSeqMLVelocronCCCommand);
  RegisterLauncher(alPhylogenyBLens, ProcessPhylogenyBLensCommand);
  RegisterLauncher(alStrellSeq, [](TDistTreeDlgOption, TProcessPack& Pack) { ProcessStrellSeqCommand(Pack); });
  // The query's distances to the references, pair by pair, under the run's
  // distance options.
  SetPairwiseDistancesComputer([](const TStrellAnalysisInfo& Info) {
    // The alignments are dereferenced on the next line, so the alignment step must have run first;
    // otherwise the run ends with a message.
    if (!Info.PairWiseAlignments) throw EZovaError("The query has not been aligned with the reference sequences");
    return ComputePairwiseDistances(*Info.PairWiseAlignments, Info);
  });
  SetTreeSiteCoverageHook([](TAnalysisInfo& Info) { ComputeSiteCoverage(Info); });
  // The evolutionary-probability analysis times its fitted tree with the
  // Velocron engine; a tree without outgroup marks keeps its own root.
  SetEpTimeTreeMaker([](const TTreeData& Tree, long double MaxRateRatio) {
    // A new engine per tree keeps settings and messages of one call out of the next.
    TVelocronComputer Engine;
    Engine.FIsBlensOnly = true;
    // Both settings must be in place before the computation starts. With 0 outgroup members the
    // argument is false, with 2 it is true.
    Engine.SetRootOnOutgroup(Tree.NumOutgroupMembers() > 0);
    std::unique_ptr<TTreeData> Result = Engine.ComputeVelocronBLens(Tree, MaxRateRatio);
    // The engine reports failure by a null result and explains it in its messages; raising here
    // means the caller never receives a null tree.
    if (!Result) throw EZovaError(Trim(Engine.GetMessages().Text()));
    return Result;
  });
}

}  // namespace zova
