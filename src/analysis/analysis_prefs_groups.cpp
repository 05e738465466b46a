// TAnalysisPrefs: the row groups of the analysis kinds (operation type,
// scope, method and phylogeny test, distance variance, data subset, tree
// search, imputation, threads) with their update operations.

#include <algorithm>
#include <array>

#include "analysis/analysis_host.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/analysis_prefs.h"
#include "analysis/on_screen_tree.h"
#include "common/export_kinds.h"
#include "common/file_utils.h"
#include "common/token_codes.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"

namespace zova {

namespace {

bool KindIn(TDistTreeDlgOption k, std::initializer_list<TDistTreeDlgOption> Kinds) {
  return std::find(Kinds.begin(), Kinds.end(), k) != Kinds.end();
}

// Kinds that work on a given tree.
bool IsUserTreeKind(TDistTreeDlgOption k) {
  // AddAnalysisScopeRows and UpdateAnalysisScopeRows both branch on this list, so a kind added
  // here gets the tree rows from the one and their upkeep from the other.
  return KindIn(k, {dtdoMLClockTest, dtdoMLClockTestLocal, dtdoOLSInteriorBranchTest, dtdoMPInferAncSeq,
                    dtdoMLInferAncSeq, dtdoMPPredictLivingSeq, dtdoMLPredictLivingSeq, dtdoMPComputeUserTreeBLens,
                    dtdoOLSComputeUserTreeBLens, dtdoMLComputeUserTreeBLens, dtdoVelocronML, dtdoVelocronBLens,
                    dtdoVelocronLS, dtdoRatelinkBlens, dtdoRatelinkML, dtdoEpML, dtdoVcdtML, dtdoVcdtLS, dtdoVcdtBlens,
                    dtdoLbsAnalyzeTree, dtdoLbsTiming, dtdoStrell});
}

bool HasOnScreenTree() {
  TOnScreenTree Tree;
  // In the prototyper the first test fails and the host is not asked for a tree. The tree itself
  // is dropped; only its existence counts here.
  return !IsPrototyper && GetOnScreenTree(Tree);
}

// Kinds that infer a tree unless the user gives one.
bool IsOptionalTreeKind(TDistTreeDlgOption k) {
  // No kind may stand both here and in IsUserTreeKind: the scope functions test that list first,
  // so this one would have no effect for it.
  return KindIn(k, {dtdoMLModelTest, dtdoMLComputePattern, dtdoMLTsTvBias, dtdoMLGammRates,
                    dtdoMLInferSiteBySiteRates, dtdoMLPruvex});
}

struct TScopeText {
  TDistTreeDlgOption Kind;
  const char* Scope;
};

// A kind in this table gets its one fixed row and nothing else from AddAnalysisScopeRows, which
// returns at the first match. Adding a kind here therefore takes away its tree or taxa rows.
constexpr TScopeText FixedScopes[] = {
    {dtdoPairwiseDist, "Pairs of taxa"},
    {dtdoOverallMean, "Overall Mean"},
    {dtdoWithinGroupMean, "Within group average"},
    {dtdoBetweenGroupMean, "Between group average"},
    {dtdoNetGroupMean, "Net between group average"},
    {dtdoAvgDiversityWithinSubPops, "Average within subpopulation"},
    {dtdoAvgDiversityForEntirePop, "Average for overall population"},
    {dtdoInterPopDiversity, "Interpopulation diversity"},
    {dtdoPropOfInterPopDiversity, "Proportion of Interpopulation diversity"},
    {dtdoSelectionExactTest, "In Sequence Pairs"},
    {dtdoCompositionDistance, "In Sequence Pairs"},
    {dtdoDisparityIndex, "In Sequence Pairs"},
    {dtdoDisparityIndexTest, "In Sequence Pairs"},
    {dtdoTajimaNeutralityTest, "All Selected Taxa"},
    {dtdoMCLComputePattern, "All Selected Taxa"},
    {dtdoMCLTsTvBias, "All Selected Taxa"},
};

// The order matters: index 0, 1 and 2 also select the default taxon and the slot in the position
// array of UpdateAnalysisScopeRows. The texts are the keys by which the rows are found again.
constexpr const char* TripletRows[] = {"Taxon A", "Taxon B", "Outgroup"};

}  // namespace

// ---- Operation type ----

void TAnalysisPrefs::AddOperationTypeRows() {
  FOptionsPageCaption = OperationTypeString(FOperation);
  AddHeaderRow("Analysis");
  // Other maximum likelihood kinds, such as dtdoMLTree, get this row from
  // AddPhyloAnalysisMethodRows instead.
  if (KindIn(FOperation, {dtdoMLClockTest, dtdoMLModelTest, dtdoMLInferAncSeq, dtdoMLGammRates,
                          dtdoMLInferSiteBySiteRates, dtdoMLComputeUserTreeBLens, dtdoVelocronML,
                          dtdoMLInferAncSeqQuenby, dtdoRatelinkML, dtdoEpML, dtdoVcdtML}))
    AddStringSetting("Statistical Method", "Maximum Likelihood", true, true);
}

// ---- Scope ----

void TAnalysisPrefs::AddAnalysisScopeRows() {
  const TDistTreeDlgOption k = FOperation;
  for (const TScopeText& s : FixedScopes) {
    if (s.Kind == k) {
      AddStringSetting("Scope", s.Scope, true, true);
      return;
    }
  }
  if (k == dtdoSelectionZTest) {
    AddNamedPickList("Scope", FHasGps ? "SelWithGpPickList" : "SelWithNoGpPickList");
    AddNamedPickList("Test Hypothesis (HA: alternative)", "SelTestHypoPickList");
  } else if (k == dtdoNJTree || k == dtdoMETree || k == dtdoUPGMATree) {
    // A choice of scope needs both sequence data and groups. If either is missing, the row is
    // fixed to all selected taxa.
    if (FHasSeqData && FHasGps)
      AddNamedPickList("Scope", "DistTreeTaxaPickList");
    else
      AddStringSetting("Scope", "All Selected Taxa", true, true);
  } else if (k == dtdoTajimaClockTest) {
    AddStringSetting("Scope", "For 3 chosen sequences", true, true);
    AddHeaderRow("Choose Taxa Triplet");
    // The prototyper describes the three taxa by their place in the data file instead of by name.
    // These rows are fixed texts, which is why the update function leaves them alone.
    if (IsPrototyper) {
      AddStringSetting("Taxon A", "Ingroup - first sequence in data file", true, true);
      AddStringSetting("Taxon B", "Ingroup - second sequence in data file", true, true);
      AddStringSetting("Outgroup", "Outgroup - third sequence in data file", true, true);
    } else {
      FTaxaPickList = TaxaNamesPickList();
      // All three remembered names are checked against the current taxa before the first row is
      // added, because a name may stem from other data.
      for (const char* Name : TripletRows) CheckPreviousPickListOptionValid(Name, FTaxaPickList);
      const char* ListNames[] = {"TaxaNamesPickListA", "TaxaNamesPickListB", "TaxaNamesPickListC"};
      for (int32_t i = 0; i < 3; ++i) {
        AddPickListSetting(TripletRows[i], FTaxaPickList, ListNames[i]);
        // The first three taxa serve as defaults. With only two taxa the outgroup row is not set
        // here, since index 2 would lie past the end of the list.
        if (i < FTaxaList.Count()) SetRowValue(*CurrentOption(TripletRows[i]), FTaxaList[i]);
      }
    }
  } else if (IsUserTreeKind(k)) {
    if (IsPrototyper) {
      AddStringSetting("Tree to Use", "Use tree from file", true, true);
    } else if (KindIn(k, {dtdoVelocronML, dtdoVelocronLS, dtdoRatelinkML, dtdoEpML, dtdoVcdtML, dtdoVcdtLS})) {
      // These kinds offer no choice of tree source: the row is a fixed text that tells where the
      // tree comes from. UpdateAnalysisScopeRows compares this text, so its wording must stay the
      // same in both places.
      AddStringSetting("Tree to Use", FTreeFromTopologyEditor ? "Use Topology Editor" : "Use tree from file", true,
                       true);
    } else if (k == dtdoMLClockTest && HasOnScreenTree()) {
      // The tree the user looks at, without a file in between.
      AddPickListSetting("Tree to Use", PickListItems("Use tree from file") + ",\"" + UseOnScreenTreeItem + "\"",
                         "Use tree from file");
    } else {
      AddNamedPickList("Tree to Use", "Use tree from file");
    }
    // The two flags are opposites: the file row is open only when the tree does not come from the
    // topology editor.
    if (!IsPrototyper) AddStringSetting("User Tree File", NotApplicableStr, FTreeFromTopologyEditor, !FTreeFromTopologyEditor);
    if (IsDeveloper && k != dtdoEpML) AddNamedPickList("Keep user tree branch lengths", "KeepUserTreeBLensPickList");
    if (k == dtdoEpML) {
      // A tree from the topology editor gets no row for times, so code that reads this row must
      // allow for its absence.
      if (!FTreeFromTopologyEditor)
        AddNamedPickList("Use times from tree file", "YesNoPickList",
                         "If a rooted ultra-metric tree with times is provided, those times can be used for weighting "
                         "mean posterior probabilities");
      FTaxaPickList = TaxaNamesPickList();
      AddPickListSetting("Focal Sequence", FTaxaPickList, "FTaxaPickList",
                         "The focal species or sequence for which evolutionary probabilities are to be computed");
    }
    // Runs for each kind of this branch, in the prototyper too, and comes last so that the clock
    // rows follow the tree rows.
    AddClockRows();
  } else if (IsOptionalTreeKind(k)) {
    AddPickListSetting("Tree to Use", TreeToUsePickList(IsPrototyper), "TreeToUsePickList");
    // Only this one kind has the row, yet UpdateAnalysisScopeRows sets its state for all
    // optional-tree kinds. SetRowState must therefore accept a name that has no row.
    if (!IsPrototyper && k == dtdoMLInferSiteBySiteRates)
      AddNamedPickList("Tree Contains Times", "YesNoPickList",
                       "If times are given, they will be used to calculate absolute site-by-site rates");
    AddStringSetting("User Tree File", NotApplicableStr, true, false);
  } else if (k == dtdoSiteCoverage) {
    AddStringSetting("Scope", "All Selected Taxa", true, true);
    AddStringSetting("Tree to Use", "Use tree from file", true, true);
    AddStringSetting("User Tree File", "", false, true);
  }
}

void TAnalysisPrefs::UpdateAnalysisScopeRows() {
  // Changing a row can lead back into this function. A nested call returns at once, so the outer
  // one finishes its changes undisturbed.
  if (FScopeReentry > 0) return;
  ++FScopeReentry;
  // The destructor lowers the counter on every way out, including the early return for the
  // prototyper and an exception. A plain decrement at the end would be skipped there, and all
  // later calls would return without doing anything.
  struct TGuard {
    int32_t& Counter;
    ~TGuard() { --Counter; }
  } Guard{FScopeReentry};

  const TDistTreeDlgOption k = FOperation;
  if (k == dtdoSelectionZTest) {
    TakeRemembered("Scope");
    TakeRemembered("Test Hypothesis (HA: alternative)");
  } else if (k == dtdoTajimaClockTest) {
    std::array<int32_t, 3> Pos{};
    for (size_t i = 0; i < 3; ++i) {
      const std::string Name = PreviousOptionStr(TripletRows[i]);
      // A position of -1 stands for a taxon that still has to be chosen, here because no name is
      // remembered.
      Pos[i] = Name.empty() ? -1 : FTaxaList.IndexOf(Name);
    }
    // With nothing to go by, the first three taxa are taken in order, the same defaults that
    // AddAnalysisScopeRows sets.
    if (Pos[0] == -1 && Pos[1] == -1 && Pos[2] == -1) Pos = {0, 1, 2};
    // The first pair of equal positions (A=B, B=Outgroup, Outgroup=A) is cleared.
    for (auto [i, j] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 0}}) {
      // One pass is enough, since clearing a pair leaves only one other position. Positions 4, 4,
      // 2 become -1, -1, 2, and the loop below turns them into 0, 1, 2. Two open positions also
      // compare equal, which changes nothing.
      if (Pos[static_cast<size_t>(i)] == Pos[static_cast<size_t>(j)]) {
        Pos[static_cast<size_t>(i)] = Pos[static_cast<size_t>(j)] = -1;
        break;
      }
    }
    for (size_t i = 0; i < 3; ++i) {
      if (Pos[i] != -1) continue;
      // Takes the lowest position that neither of the other two uses; the modulo wraps round to
      // them. Two positions can block at most two candidates, so p never exceeds 2. A slot filled
      // earlier in the loop counts as used for the next one.
      int32_t p = 0;
      while (p == Pos[(i + 1) % 3] || p == Pos[(i + 2) % 3]) ++p;
      Pos[i] = p;
    }
    if (IsPrototyper) return;
    // With fewer than three taxa a position can lie past the end of the list, and that row keeps
    // its value.
    for (size_t i = 0; i < 3; ++i)
      if (Pos[i] < FTaxaList.Count()) UpdateRow(TripletRows[i], FTaxaList[Pos[i]]);
  } else if (IsUserTreeKind(k) || k == dtdoSiteCoverage) {
    // These kinds take the file name from FUserTreeFileName and not from the remembered option.
    // With the topology editor the branch is skipped: for dtdoEpML the tree row then reads "Use
    // Topology Editor", so the last branch marks the file row as not applicable.
    const bool ClearsFile = IsVelocronAnalysis(k) || KindIn(k, {dtdoRatelinkBlens, dtdoRatelinkML, dtdoEpML,
                                                                dtdoSiteCoverage, dtdoLbsAnalyzeTree, dtdoLbsTiming});
    if (ClearsFile && !IsPrototyper && !FTreeFromTopologyEditor) {
      UpdateRow("User Tree File", FUserTreeFileName);
      // Once a file name is known the row still applies but is closed to editing. An empty name
      // leaves the state as it was.
      if (!FUserTreeFileName.empty()) SetRowState("User Tree File", true, true);
    } else if (IsCurrentSetting("Tree to Use", "Use tree from file")) {
      if (!IsPrototyper) {
        UpdateRow("User Tree File", RememberedUserTreeFile());
        if (IsDeveloper && k != dtdoEpML) TakeRemembered("Keep user tree branch lengths");
        if (k == dtdoEpML && !FTreeFromTopologyEditor) TakeRemembered("Use times from tree file");
      }
    } else {
      UpdateRow("User Tree File", NotApplicableStr);
      if (IsDeveloper && k != dtdoEpML) UpdateRow("Keep user tree branch lengths", NotApplicableStr);
    }
  } else if (IsOptionalTreeKind(k)) {
    // The prototyper always takes this branch, whatever the tree row says, but its file row stays
    // closed.
    if (IsCurrentSetting("Tree to Use", "Use tree from file") || IsPrototyper) {
      SetRowState("Tree Contains Times", false, true);
      if (!IsPrototyper) {
        // The file row is emptied and opened, so the user has to name the file; no remembered name
        // is brought back here.
        UpdateRow("User Tree File", "");
        SetRowState("User Tree File", false, true);
      } else {
        SetRowState("User Tree File", true, false);
      }
    } else {
      UpdateRow("User Tree File", NotApplicableStr);
      SetRowState("User Tree File", true, false);
      SetRowState("Tree Contains Times", true, false);
    }
  } else if (k == dtdoNJTree || k == dtdoMETree || k == dtdoUPGMATree) {
    TakeRemembered("Scope");
  }
}

// ---- Method and phylogeny test ----

void TAnalysisPrefs::AddPhyloAnalysisMethodRows() {
  const TDistTreeDlgOption k = FOperation;
  // The replicates row starts closed. UpdatePhyloAnalysisMethodRows opens it when the chosen test
  // is one that uses a number of replicates.
  auto TestRows = [this](const char* TestPickList) {
    AddHeaderRow("Phylogeny Test");
    AddNamedPickList("Test of Phylogeny", TestPickList);
    AddIntegerSetting("Bootstrap Replicates", true, false);
  };
  switch (k) {
    case dtdoMCLComputePattern:
    case dtdoMCLTsTvBias:
      AddStringSetting("Statistical Method", "Maximum Composite Likelihood", true, true);
      break;
    case dtdoNJTree:
    case dtdoMETree:
      AddStringSetting("Statistical Method", k == dtdoNJTree ? "Neighbor-joining" : "Minimum Evolution method", true,
                       true);
      // The tests resample sites, which a matrix of distances does not have. Without sequence data
      // the test and replicates rows are absent, so later code must look them up before using
      // them.
      if (FHasSeqData) TestRows("TestBootIntBranchPickList");
      break;
    case dtdoUPGMATree:
      AddStringSetting("Statistical Method", "UPGMA", true, true);
      if (FHasSeqData) TestRows("TestBootPickList");
      break;
    case dtdoMPTree:
      AddStringSetting("Statistical Method", "Maximum Parsimony", true, true);
      TestRows("TestBootPickList");
      break;
    case dtdoMLTree:
    case dtdoLbsInference:
      AddStringSetting("Statistical Method", "Maximum Likelihood", true, true);
      AddHeaderRow("Phylogeny Test");
      // The switch decides which test rows appear, while the threshold row below is added either
      // way.
      if (EnableSubsamplingAnalyses) {
        AddLittleBootstrapTestRows();
      } else {
        AddNamedPickList("Test of Phylogeny", "StdAdaptiveBootPickList");
        AddIntegerSetting("Bootstrap Replicates", false, true);
      }
      AddFloatSetting("Threshold", false, true, "Target precision for all bootstrap values when using adaptive bootstrap");
      break;
    case dtdoOLSInteriorBranchTest:
      AddStringSetting("Statistical Method", "Ordinary Least Squares", true, true);
      AddHeaderRow("Phylogeny Test");
      // The text must match the one compared in UpdatePhyloAnalysisMethodRows, where it opens the
      // replicates row.
      AddStringSetting("Test of Phylogeny", "Interior-branch test", false, true);
      AddIntegerSetting("Bootstrap Replicates", true, true);
      break;
    case dtdoMPInferAncSeq:
    case dtdoMPComputeUserTreeBLens:
    case dtdoMPInferAncSeqQuenby:
      AddStringSetting("Statistical Method", "Maximum Parsimony", true, true);
      break;
    case dtdoOLSComputeUserTreeBLens:
    case dtdoStrell:
    case dtdoVelocronLS:
    case dtdoVcdtLS:
      AddStringSetting("Statistical Method", "Ordinary Least Squares", true, true);
      break;
    case dtdoRatelinkML:
      AddStringSetting("Statistical Method", "Ratelink (ML)", true, true);
      break;
    case dtdoEpML:
      AddStringSetting("Statistical Method", "Bayesian/Velocron", true, true);
      break;
    case dtdoMLIQTree:
      AddStringSetting("Statistical Method", "Maximum Likelihood", true, true);
      AddHeaderRow("Phylogeny Test");
      break;
    case dtdoMLModelTest:
      AddModelSelectionRows();
      break;
    case dtdoMLTsTvBias:
    case dtdoMLGammRates:
    case dtdoMLComputeUserTreeBLens:
      if (EnableSubsamplingAnalyses) AddLittleBootstrapApproachRows();
      break;
    default:
      break;
  }
}

void TAnalysisPrefs::UpdatePhyloAnalysisMethodRows() {
  const TDistTreeDlgOption k = FOperation;
  // For these kinds only the little bootstrap states matter, so the test and model selection steps
  // below are skipped.
  if (k == dtdoMLComputePattern || k == dtdoMLTsTvBias || k == dtdoMLGammRates) {
    SetStateForLittleBootstrapParams();
    return;
  }
  if (TAnalysisSetting* Test = CurrentOption("Test of Phylogeny")) {
    const std::string V = Test->GetStringValue();
    TAnalysisSetting* Reps = CurrentOption("Bootstrap Replicates");
    bool Known = true;
    // Without a test there is nothing to repeat, and an adaptive bootstrap finds the number of
    // replicates by itself, so the row does not apply.
    if (V == "None" || V == "Adaptive Bootstrap (medium)" || V == "Adaptive Bootstrap (fast)") {
      if (Reps) Reps->SetIsApplicable(false);
    } else if (V == "Bootstrap method" || V == "Interior-branch test" || V == "Standard Bootstrap (slow)") {
      if (Reps) Reps->SetState(false, true);
    } else {
      // Little bootstraps leave the replicates row alone here and go straight to their own state
      // update. An unknown text clears the flag, and then no state is changed on account of the
      // test.
      Known = V == "Little Bootstraps (fast)";
    }
    if (Known) SetStateForLittleBootstrapParams();
  } else if (HasSetting("Approach")) {
    SetStateForLittleBootstrapParams();
  }
  // Model selection states are set after the little bootstrap states, so they have the last word
  // where both touch the same row.
  if (k == dtdoMLModelTest) SetStateForModelSelectionParams();
}

// ---- Distance variance ----

void TAnalysisPrefs::AddDistAnalysisOptionsRows() {
  if (IsJustDistCompute(FOperation)) {
    AddHeaderRow("Estimate Variance");
    AddNamedPickList("Variance Estimation Method", "StdErrBootPickList");
    AddIntegerSetting("Bootstrap Replicates", true, true);
  } else if (FOperation == dtdoSelectionZTest) {
    AddHeaderRow("Estimate Variance");
    // The Z-test offers no choice of variance method, so the method is a fixed text and the
    // replicates row starts closed.
    AddStringSetting("Variance Estimation Method", "Analytical method", true, true);
    AddIntegerSetting("Bootstrap Replicates", true, false);
  } else if (FOperation == dtdoDisparityIndexTest) {
    AddIntegerSetting("No. of Monte Carlo Replications", false, true);
  }
}

void TAnalysisPrefs::UpdateDistAnalysisOptionsRows() {
  if (IsJustDistCompute(FOperation) || FOperation == dtdoSelectionZTest) {
    TakeRemembered("Variance Estimation Method");
    TakeRemembered("Bootstrap Replicates");
  } else if (FOperation == dtdoDisparityIndexTest) {
    TakeRemembered("No. of Monte Carlo Replications");
  }
}

// ---- Data subset ----

void TAnalysisPrefs::AddDataSubsetRows() {
  const TDistTreeDlgOption k = FOperation;
  // Distance data has no sites to select from, and the kinds named here work from branch lengths.
  // They get no rows at all, not even the header or the label rows at the end.
  if (FIsDist || k == dtdoVelocronBLens || k == dtdoRatelinkBlens || k == dtdoVcdtBlens) return;
  const bool Coding = FIsNuc && FIsCoding;
  AddHeaderRow("Data Subset to Use");
  // The first matching branch wins, so the order counts: kinds with special needs, such as
  // dtdoMLCodonOmega and dtdoVIMP, must stay ahead of the broad test for likelihood, parsimony and
  // disparity kinds.
  if (k == dtdoSiteCoverage) {
    AddStringSetting("Gaps/Missing Data", "Use all sites", true, true);
    if (Coding) {
      AddStringSetting("Select Codon Positions", "1st,2nd,3rd,Non-Coding", true, true);
      // All positions are used here, so the check boxes are turned off. The flag outlives this
      // call, which is why the next branch sets it to true explicitly.
      FCodonPositions.Enabled = false;
    }
  } else if (IsJustDistCompute(k) || IsDistWithTreeCompute(k) || k == dtdoMCLComputePattern || k == dtdoMCLTsTvBias) {
    FCodonPositions.Enabled = true;
    AddNamedPickList("Gaps/Missing Data", "CompPairwisePartialDelPickList");
    // The cutoff starts closed, and UpdateDataSubsetRows opens it when partial deletion is chosen.
    AddIntegerSetting("Site Coverage Cutoff (%)", true, false);
    if (Coding) AddStringSetting("Select Codon Positions", "", false, true);
  } else if (IsDistSelectionCompute(k) || k == dtdoTajimaNeutralityTest) {
    AddNamedPickList("Gaps/Missing Data", "CompPairwisePartialDelPickList");
    AddIntegerSetting("Site Coverage Cutoff (%)", true, false);
    if (k == dtdoTajimaNeutralityTest && Coding) AddStringSetting("Select Codon Positions", NotApplicableStr, true, false);
  } else if (k == dtdoTajimaClockTest) {
    AddNamedPickList("Gaps/Missing Data", "CompleteDeletionPickList");
    if (Coding) AddStringSetting("Select Codon Positions", NotApplicableStr, true, false);
  } else if (k == dtdoMLCodonOmega) {
    AddNamedPickList("Gaps/Missing Data", "CompAllPartialDelPickList");
    AddIntegerSetting("Site Coverage Cutoff (%)", true, true);
  } else if (k == dtdoVIMP) {
    AddStringSetting("Gaps/Missing Data", "Use all sites", true, true);
  } else if (IsMLCompute(k) || IsMPCompute(k) || IsDisparityCompute(k)) {
    if (k == dtdoMPInferAncSeqQuenby || k == dtdoMLInferAncSeqQuenby)
      AddNamedPickList("Gaps/Missing Data", "UseAllSitesPickList");
    else
      AddNamedPickList("Gaps/Missing Data", "CompAllPartialDelPickList");
    AddIntegerSetting("Site Coverage Cutoff (%)", true, true);
    if (Coding) AddStringSetting("Select Codon Positions", NotApplicableStr, true, false);
    // This reads the phylogeny test row, so AddPhyloAnalysisMethodRows has to run first; otherwise
    // little bootstraps would not be recognised.
    if (IsDeveloper && IsMLCompute(k) && !IsCurrentSetting("Test of Phylogeny", "Little Bootstraps (fast)"))
      AddStringSetting("Data Orientation", "false", false, true);
  }
  // Label rows need label types and at least one box. They do not depend on the branch taken
  // above.
  if (FHasSiteLabelTypes && !FSiteLabelBoxes.empty()) {
    AddNamedPickList("Labelled Sites", "LabelledSitesPickList");
    AddStringSetting("Labels to Include", NotApplicableStr, true, false);
  }
}

void TAnalysisPrefs::UpdateDataSubsetRows() {
  if (HasSetting("Gaps/Missing Data") && HasSetting("Site Coverage Cutoff (%)")) {
    const bool Partial = IsCurrentSetting("Gaps/Missing Data", "Partial deletion");
    // The two flags are opposites: "Partial deletion" gives false and true, any other choice true
    // and false.
    SetRowState("Site Coverage Cutoff (%)", !Partial, Partial);
  }
  if (HasSetting("Labelled Sites")) {
    if (TAnalysisSetting* Labels = CurrentOption("Labels to Include")) {
      // The labels row stays visible and applicable whatever is chosen; only its text and its
      // read-only flag follow the choice.
      Labels->SetIsApplicable(true);
      Labels->SetIsVisible(true);
      FLabelPanelEnabled = IsCurrentSetting("Labelled Sites", "Sites with Selected Labels");
      FPanelVisible[static_cast<size_t>(TEllipsisPanel::SelectLabels)] = FLabelPanelEnabled;
      if (FLabelPanelEnabled) {
        UpdateRow("Labels to Include", "");
        Labels->SetIsReadOnly(false);
      } else {
        Labels->SetIsReadOnly(true);
        UpdateRow("Labels to Include", NotApplicableStr);
      }
    }
  }
  // Panel visibility is derived from the rows, so this must follow all state changes above.
  ShowActiveEllipsisPanels();
}

// ---- Tree search ----

void TAnalysisPrefs::AddTreeSearchRows() {
  const TDistTreeDlgOption k = FOperation;
  if (k == dtdoMETree) {
    AddHeaderRow("Tree Inference Options");
    AddStringSetting("ME Heuristic Method", "Close-Neighbor-Interchange (CNI)", true, true);
    AddStringSetting("Initial Tree for ME", "Obtain initial tree by Neighbor-Joining", true, true);
    AddIntegerSetting("ME Search Level", false, true);
  } else if (k == dtdoMPTree) {
    AddHeaderRow("Tree Inference Options");
    AddNamedPickList("MP Search Method", "MPSearchPickList");
    AddIntegerSetting("No. of Initial Trees (random addition)", false, true);
    AddIntegerSetting("MP Search level", false, true);
    AddIntegerSetting("Max No. of Trees to Retain", false, true);
  } else if (k == dtdoMLTree || k == dtdoLbsInference) {
    AddHeaderRow("Tree Inference Options");
    AddNamedPickList("ML Heuristic Method", "MLSearchPickList");
    AddPickListSetting("Initial Tree for ML", MLInitialTreesPickList(IsPrototyper), "MLInitialTreesPickList");
    // Only dtdoMLTree has this row, while UpdateMLInitialTreeRow sets its state for
    // dtdoLbsInference as well.
    if (k == dtdoMLTree)
      AddIntegerSetting("No. of Initial Trees", true, true, "Number of random addition parsimony trees to search");
    if (!IsPrototyper) AddStringSetting("Initial Tree File", NotApplicableStr, true, false);
  }
  // Covers the optional-tree kinds together with the two that search for a likelihood tree, so it
  // stands outside the chain above.
  if (KindIn(k, {dtdoMLModelTest, dtdoMLTree, dtdoMLComputePattern, dtdoMLTsTvBias, dtdoMLGammRates,
                 dtdoMLInferSiteBySiteRates, dtdoMLPruvex, dtdoLbsInference}))
    AddNamedPickList("Branch Swap Filter", "SearchFilterPickList");
}

void TAnalysisPrefs::UpdateTreeSearchRows() {
  // The rows present decide the branch, not the kind, so the names must match those in
  // AddTreeSearchRows.
  if (HasSetting("ME Heuristic Method")) {
    TakeRemembered("ME Heuristic Method");
    TakeRemembered("ME Search Level");
  } else if (HasSetting("MP Search Method")) {
    // The new maximum is set before a remembered level is taken back, so that the level meets the
    // limit of the current method.
    const std::string Method = CurrentOptionStr("MP Search Method");
    // The deepest search level depends on the method.
    if (TAnalysisSetting* Level = CurrentOption("MP Search level"); Level && Level->GetSettingType() == stInteger)
      static_cast<TIntegerAnalysisSetting*>(Level)->SetMax(static_cast<int32_t>(SpinLimits("MP Search level").Max));
    // Branch-and-bound is an exact search, so neither a search level nor a number of initial trees
    // applies.
    if (Method == "Max-mini Branch-&-bound") {
      UpdateRow("MP Search level", NotApplicableStr);
      UpdateRow("No. of Initial Trees (random addition)", NotApplicableStr);
    } else if (Method == "Min-Mini Heuristic") {
      TakeRemembered("MP Search level");
      UpdateRow("No. of Initial Trees (random addition)", NotApplicableStr);
    } else if (Method == "Subtree-Pruning-Regrafting (SPR)" || Method == "Tree-Bisection-Reconnection (TBR)") {
      // Both rows may have been marked as not applicable by another method. Their values are
      // brought back first, and then the rows are opened.
      TakeRemembered("MP Search level");
      TakeRemembered("No. of Initial Trees (random addition)");
      SetRowState("MP Search level", false, true);
      SetRowState("No. of Initial Trees (random addition)", false, true);
    }
    TakeRemembered("Max No. of Trees to Retain");
  } else if (HasSetting("ML Heuristic Method")) {
    // The remembered choice has to be in place first, since UpdateMLInitialTreeRow reads the
    // current one to set the dependent rows.
    TakeRemembered("Initial Tree for ML");
    UpdateMLInitialTreeRow();
  }
  if (HasSetting("Branch Swap Filter")) TakeRemembered("Branch Swap Filter");
}

void TAnalysisPrefs::UpdateMLInitialTreeRow() {
  const std::string Choice = CurrentOptionStr("Initial Tree for ML");
  const bool Multiple = Choice == "Make multiple initial trees automatically (Maximum Parsimony)";
  if (Choice == "Use tree from file") {
    if (!IsPrototyper) {
      const std::string Remembered = PreviousOptionStr("Initial Tree File");
      // A remembered file may have been deleted since, so its name is used only if the file still
      // exists; otherwise the row is emptied.
      UpdateRow("Initial Tree File", RegularFileExists(Remembered) ? Remembered : std::string());
      SetRowState("Initial Tree File", false, true);
    }
  } else if (Multiple) {
    SetRowState("No. of Initial Trees", false, true);
  } else if (!IsPrototyper) {
    UpdateRow("Initial Tree File", NotApplicableStr);
  }
  // Closes the count for each other choice, a tree from file included, since just one initial tree
  // is used then.
  if (!Multiple) SetRowState("No. of Initial Trees", true, false);
}

// ---- Imputation ----

void TAnalysisPrefs::AddVimpOptions() {
  // Both imputation functions test the kind themselves, so they can be called for any analysis.
  if (FOperation != dtdoVIMP) return;
  AddHeaderRow("Max Sequence Similarity Cutoff");
  AddFloatSetting("% SNVs for Identical sequences", false, true);
}

void TAnalysisPrefs::UpdateVimpOptions() {
  if (FOperation != dtdoVIMP) return;
  // The lookup asks for the float type, so a remembered row of another type is passed over. If
  // nothing is found, the current value stays.
  if (TAnalysisSetting* Remembered = PreviousOption("% SNVs for Identical sequences", stFloat))
    UpdateRow("% SNVs for Identical sequences", Remembered->StoredValueString());
}

// ---- Threads ----

void TAnalysisPrefs::AddSystemResourceUsageRows() {
  const TDistTreeDlgOption k = FOperation;
  const int32_t Processors = GetNoOfProcessors();
  if (KindIn(k, {dtdoMLClockTest, dtdoMLClockTestLocal, dtdoMLModelTest, dtdoMLTree, dtdoMLInferAncSeq,
                 dtdoMLComputePattern, dtdoMLTsTvBias, dtdoMLGammRates, dtdoMLInferSiteBySiteRates,
                 dtdoMLComputeUserTreeBLens, dtdoVelocronML, dtdoMLInferAncSeqQuenby, dtdoRatelinkML, dtdoEpML,
                 dtdoVcdtML, dtdoVIMP, dtdoMLPruvex, dtdoLbsInference, dtdoLbsAnalyzeTree, dtdoLbsTiming})) {
    AddHeaderRow("System Resource Usage");
    // The row is closed with fewer than two processors, or while a single-threaded likelihood
    // analysis is running.
    AddIntegerSetting("Number of Threads", Processors < 2 || AnalysisHost().NumSingleThreadedMLAnalyses() > 0, true);
  } else if (KindIn(k, {dtdoNJTree, dtdoMETree, dtdoMPTree, dtdoUPGMATree})) {
    AddHeaderRow("System Resource Usage");
    // For these kinds the threads depend on the replicates row, so the method rows must be added
    // before this. A missing or inapplicable row closes the thread count;
    // UpdateSystemResourceUsageRows can open it later.
    const TAnalysisSetting* Reps = CurrentOption("Bootstrap Replicates");
    if (!Reps || !Reps->GetIsApplicable())
      AddIntegerSetting("Number of Threads", true, false);
    else
      AddIntegerSetting("Number of Threads", Processors <= 1, Processors > 1);
  }
  if (IsPrototyper && k == dtdoMPTree) AddIntegerSetting("Maximum Execution Time", false, true);
  if (TAnalysisSetting* Threads = CurrentOption("Number of Threads");
      Threads && ThreadCountCappedAt8(k) && !IsPrototyper)
    Threads->SetDescription(ThreadCapHint);
}

void TAnalysisPrefs::UpdateSystemResourceUsageRows() {
  TAnalysisSetting* Threads = CurrentOption("Number of Threads");
  // Without a thread row the function ends here, and the panels are not refreshed either.
  if (!Threads) return;
  if (GetNoOfProcessors() == 1 && !IsPrototyper) {
    Threads->SetIsReadOnly(true);
    UpdateRow("Number of Threads", NotApplicableStr);
  } else if ((IsMLCompute(FOperation) && AnalysisHost().NumSingleThreadedMLAnalyses() > 0) ||
             AnalysisHost().MultithreadedCalcIsRunning()) {
    // Another calculation stands in the way, so the row is closed and its text gives the reason
    // instead of a number.
    Threads->SetIsReadOnly(true);
    UpdateRow("Number of Threads", SingleMLAnalysisStr);
  } else {
    if (const TAnalysisSetting* Reps = CurrentOption("Bootstrap Replicates")) {
      // Likelihood kinds other than dtdoMLIQTree can use threads without a bootstrap, the rest
      // only when replicates apply.
      if (Reps->GetIsApplicable() || (IsMLCompute(FOperation) && FOperation != dtdoMLIQTree))
        Threads->SetState(false, true);
      else
        Threads->SetIsReadOnly(true);
    }
    // The remembered count is taken back only into a row the user can edit, so a closed row keeps
    // its text.
    if (Threads->GetIsApplicable() && !Threads->GetIsReadOnly()) TakeRemembered("Number of Threads");
  }
  // The header copies the final state of the thread row, so this has to come after the branches
  // above.
  if (TAnalysisSetting* Header = CurrentOption("System Resource Usage"))
    Header->SetIsApplicable(Threads->GetIsApplicable());
  ShowActiveEllipsisPanels();
}

// ---- Data-settings page ----

void TAnalysisPrefs::AddDataSettingsOptions() {
  const TSnTokenCode Type = EffectiveDataType();
  FDataSettings.DataTypeText = MapTokenCodeToDataTypeString(Type);
  // Distance data contains no sequence characters, so the gap, missing and identical symbols have
  // no use there.
  FDataSettings.SymbolsEnabled = Type != snDistance;
}

}  // namespace zova
