/*
 * Turns finished analysis results into display-ready data without touching a window. The report
 * half only formats what it is handed, while PrepareGeneDupDisplay also writes to its argument:
 * both counts go back into the descriptor, so calling it changes shared analysis state.
 */
#include "treeexplorer/analysis_tree_displays.h"

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/little_bootstraps_summary.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

void AddLbsAbbreviationDefinitions(TStringList& Lines, bool WithBcl) {
  Lines.Add("");
  Lines.Add("Notes:");
  Lines.Add("   s       = number of sub-samples");
  Lines.Add("   r       = number of replicates per sub-sample");
  Lines.Add("   l       = mean number of site patterns per-subsample");
  Lines.Add("   BLen    = branch length");
  if (WithBcl) {
    Lines.Add("   BCL     = bootstrap confidence limit");
    Lines.Add("   SE(BCL) = standard error of bootstrap confidence limit");
  }
}

TStringList LittleBootstrapReport(const TLittleBootstrapsSummary& Summary, const TStringList& TreeTable, bool WithBcl) {
  TStringList Lines;
  Lines.Add(fmt::format("Little Bootstraps(s = {}, r = {}, l = {})", Summary.FinalNumSamples, Summary.FinalNumReps,
                        FormatFloatN(Summary.AvgNumConfigsUsed, 0)));
  Lines.Add("");
  Lines.AddStrings(TreeTable);
  AddLbsAbbreviationDefinitions(Lines, WithBcl);
  return Lines;
}

std::string LittleBootstrapStatsName(bool InferTree, const std::string& Default) {
  return InferTree ? "Median BCL" : Default;
}

TGeneDupDisplay PrepareGeneDupDisplay(TAnalysisInfo& Info) {
  // The null test comes first, so NoOfTrees is never called through an empty pointer; a list
  // without trees raises the same error, which makes Items(0) below valid.
  if (!Info.MyOriTreeList || Info.MyOriTreeList->NoOfTrees() == 0)
    throw EZovaError("The gene duplication analysis produced no tree");
  const TTreeData& T = *Info.MyOriTreeList->Items(0);
  TGeneDupDisplay D;
  D.NumGeneDups = T.NumGeneDups();
  D.NumSpeciations = T.NumSpeciations();
  Info.SetNumGeneDups(D.NumGeneDups);
  Info.SetNumSpeciations(D.NumSpeciations);
  D.HasGeneDups = D.NumGeneDups > 0;
  // Speciation markers start switched on only when there is something to mark: 3 speciations set
  // both flags, 0 clears both. ShowGeneDupMarkers is left at its default of true even with no
  // duplications.
  D.HasSpeciations = D.ShowSpeciationMarkers = D.NumSpeciations > 0;
  D.RootIndex = Info.GeneDupsRootIndex();
  return D;
}

}  // namespace zova
