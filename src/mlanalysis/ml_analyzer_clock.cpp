// Clock trees of the likelihood analysis: the current tree made into a
// clock tree (heights fitted by likelihood, or the divergence-time
// engine's relative times), the way back to the tree without a clock, and
// anchoring on calibrations.

#include <fmt/format.h>

#include "common/errors.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "divtime/nexus_writer.h"
#include "divtime/velocron_computer.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/model_factory.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/tree_data.h"

namespace zova {

// Makes a clock tree out of the analyzer's likelihood tree, goes back to the tree without a clock,
// anchors node times on calibrations and writes the results out. The first clock call saves the
// tree and its model, and MakeNonClockTree later puts that pair back. Times, exports, and the
// Nexus text are read from the VelocronComputer reached through the likelihood tree. An engine
// with nodes must therefore exist before an export is asked for: the direct exports throw without
// one, while GetVelocronTimes returns an empty list.
void TMLTreeAnalyzer::MakeClockTree(TTreeData& Tree, long double MaxRateRatio, const TStringList& Names) {
  if (!MLTree) Initialize();
  if (!MLTree) throw EZovaError("The analysis has no likelihood tree");
  // Saved only when no snapshot exists. A second clock call with other settings keeps the first
  // one, because by then the likelihood tree may already carry clock lengths.
  if (!NonClockTree) {
    NonClockTree = std::make_unique<TTreeData>(GetNoOfSeqs(), true, true, false);
    MLTree->GetTreeData(*NonClockTree);
    // Saved together with the tree: MakeNonClockTree tests only NonClockTree and then dereferences
    // NonClockModel, so the two must be set and cleared as a pair.
    NonClockModel = CopyModel(Model.get());
  }
  MLTree->SetNeedsRootedOnOutgroup(NeedsRootByOutgroup);
  // Copied before the member is emptied, otherwise the fit below would receive an empty callback.
  // A later Optimize runs without one unless the caller installs it again.
  const TCheckCancelFunc Cancel = CheckCancel;
  CheckCancel = nullptr;  // the callback serves one clock tree
  MLTree->MakeClockTree(Tree, FIsGlobalClock, Cancel, SamplingTimes, MaxRateRatio);
  if (FIsGlobalClock) {
    // The engine takes the fitted clock tree, so its times and tables are
    // the fitted heights (an ultrametric tree keeps its heights there).
    TTreeData Copy(GetNoOfSeqs(), true, true, false);
    Copy.Assign(Tree);
    // Both limits matter: with 8 sequences and 6 names only tips 0 to 5 get their flag set here.
    for (int32_t i = 0; i < GetNoOfSeqs() && i < Names.Count(); ++i)
      Copy.SetIsOutgroupMember(i, Tree.IsOutgroupMember(i));
    MLTree->Clock().ComputeVelocronBLens(Copy, MaxRateRatio);
  }
}

// Makes the clock tree, then appends its export. When the engine is missing or has no nodes the
// export is skipped without an error, so a caller cannot take a normal return as proof that
// ExportList was filled.
void TMLTreeAnalyzer::MakeClockTree(TTreeData& Tree, TStringList& ExportList, const TStringList& Names,
                                    const std::vector<std::string>& NodeLabels, long double MaxRateRatio) {
  MakeClockTree(Tree, MaxRateRatio, Names);
  if (MLTree->VelocronComputer && !MLTree->VelocronComputer->Empty())
    MLTree->VelocronComputer->GenerateClockTreeExport(ExportList, Names, &NodeLabels);
}

// Restores the saved model and tree when there is a snapshot, and otherwise fits the tree afresh.
// The snapshot is kept afterwards, so the next clock call does not save a new one unless something
// such as OptimizeBLens has dropped it.
void TMLTreeAnalyzer::MakeNonClockTree() {
  if (NonClockTree && MLTree) {
    Model->Assign(*NonClockModel);
    MLTree->InitNodeData(*NonClockTree);
    MLTree->Initialize(false, true);
  } else {
    // Optimize builds the likelihood tree itself when it is missing, and returns without doing
    // anything when there is no start tree.
    Optimize();
  }
}

// Position i of the result is the height of engine node i.
std::vector<long double> TMLTreeAnalyzer::GetVelocronTimes() const {
  std::vector<long double> Times;
  if (!MLTree || !MLTree->VelocronComputer) return Times;
  const TVelocronComputer& E = *MLTree->VelocronComputer;
  for (int32_t i = 0; i < E.NumNodes(); ++i) Times.push_back(E.NodeHeight(i));
  return Times;
}

// Builds the likelihood tree if needed and turns a refused anchoring into an exception, so a
// normal return is always true. Callers who want a false result instead use
// AnchorExistingClockTree.
bool TMLTreeAnalyzer::AnchorClockTree(TTreeData& Tree, std::vector<long double>& MinTimes, std::vector<long double>& MaxTimes,
                                      long double MaxRateRatio) {
  // A local guard: its destructor takes the bootstrap table off the model on every way out, the
  // exception below included.
  struct TClearBootTable {
    TGammaRateVariationModel* M;
    ~TClearBootTable() {
      if (M) M->SetBootTable(nullptr);
    }
  } Clear{Model.get()};
  if (!MLTree) Initialize();
  if (!MLTree->AnchorClockTree(Tree, MinTimes, MaxTimes, MaxRateRatio))
    throw EZovaError(
        "Failed to anchor the divizezo due to invalid calibrations. At least one max time calibration is less than "
        "the min time calibration of a descendent node");
  return true;
}

// Never builds a tree and does not throw on refused calibrations itself: false means either that
// there is no likelihood tree or that anchoring failed. The model's bootstrap table is left alone
// here.
bool TMLTreeAnalyzer::AnchorExistingClockTree(TTreeData& Tree, std::vector<long double>& MinTimes, std::vector<long double>& MaxTimes,
                                              long double MaxRateRatio) {
  if (!MLTree) return false;
  return MLTree->AnchorClockTree(Tree, MinTimes, MaxTimes, MaxRateRatio);
}

namespace {

// The common gate of the exports. The tests run from the outside in, since each one dereferences
// what the one before it has checked. The returned reference is valid only as long as the engine
// of that tree.
TVelocronComputer& ClockOf(const std::unique_ptr<TMLTree>& Tree) {
  if (!Tree || !Tree->VelocronComputer || Tree->VelocronComputer->Empty())
    throw EZovaError("The analysis has no clock tree");
  return *Tree->VelocronComputer;
}

}  // namespace

void TMLTreeAnalyzer::GenerateClockTreeExport(TStringList& ExportList, const TStringList& Names,
                                              const std::vector<std::string>& NodeLabels) {
  ClockOf(MLTree).GenerateClockTreeExport(ExportList, Names, &NodeLabels);
}

void TMLTreeAnalyzer::GenerateCalibratedClockTreeExport(TStringList& ExportList, const TStringList& Names,
                                                        const std::vector<std::string>& NodeLabels,
                                                        const std::vector<long double>& MinTimes,
                                                        const std::vector<long double>& MaxTimes) {
  ClockOf(MLTree).GenerateCalibratedClockTreeExport(ExportList, Names, NodeLabels, MinTimes, MaxTimes);
}

void TMLTreeAnalyzer::GenerateSampledTimesClockTreeExport(TStringList& ExportList, const TStringList& Names,
                                                          const std::vector<std::string>& NodeLabels,
                                                          const std::vector<long double>& SampleTimes) {
  ClockOf(MLTree).GenerateSampledTimesClockTreeExport(ExportList, Names, NodeLabels, SampleTimes);
}

std::vector<std::string> TMLTreeAnalyzer::GenerateNexusVelocronExport(const TStringList& Names, bool IsCalibrated) {
  TVelocronComputer& C = ClockOf(MLTree);
  TNexusWriter Writer;
  std::vector<const TVelocronTreeNode*> Nodes;
  // The writer gets borrowed pointers; the nodes stay with the engine, which must not be rebuilt
  // before the text is finished.
  for (const auto& p : C.Nodes()) Nodes.push_back(p.get());
  // Only a calibrated export passes the engine's time factor on.
  if (IsCalibrated)
    Writer.SetData(C.Root(), Nodes, Names, GetNoOfSeqs(), C.GetTimeFactor());
  else
    Writer.SetData(C.Root(), Nodes, Names, GetNoOfSeqs());
  // These functions hold the engine by reference, which works because the writer ends with this
  // method.
  Writer.DivTimeFunc = [&C](int32_t i) { return C.DivTime(i); };
  // The writer prints an interval in the order of these two: lower first.
  Writer.MinDivTimeFunc = [&C](int32_t i) { return C.MinDivTime(i); };
  Writer.MaxDivTimeFunc = [&C](int32_t i) { return C.MaxDivTime(i); };
  Writer.SetHasVelocronStdErr(true);
  Writer.SetHasDataCoverage(true);
  Writer.SetHasRates(true);
  return Writer.BuildNexusStrings();
}

// Lists the tips first and then the internal nodes with their two descendants, using numbers that
// start at 1 while the node indexes start at 0.
std::vector<std::string> TMLTreeAnalyzer::GenerateNodeMap(const TStringList& Names) const {
  if (!MLTree) throw EZovaError("The analysis has no likelihood tree");
  const int32_t n = GetNoOfSeqs();
  size_t L = 0;
  for (int32_t i = 0; i < n && i < Names.Count(); ++i) L = std::max(L, Names.Get(i).size());
  // A longest name of 5 characters gives a column of 15, one of 40 gives 43, and one of 150 gives
  // 100.
  const int32_t W = L > 100 ? 100 : (L < 15 ? 15 : static_cast<int32_t>(L) + 3);
  // Drops the tab that each row's format leaves at its end; a row of nothing but blanks becomes
  // empty. The header row is not passed through it.
  auto TrimRow = [](const std::string& Row) {
    size_t a = Row.find_first_not_of(" \t"), b = Row.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : Row.substr(a, b - a + 1);
  };
  std::vector<std::string> Map;
  Map.push_back(MakePrettyTaxonNameString("NodeLabel", W) + "\t" + fmt::format("{:>6}\t{:>6}\t{:>6}\t", "NodeId", "Des1", "Des2"));
  for (int32_t j = 0; j < n; ++j) {
    const std::string Name = j < Names.Count() ? Names.Get(j) : std::string();
    Map.push_back(TrimRow(MakePrettyTaxonNameString(Name, W) + "\t" + fmt::format("{:>6}\t{:>6}\t{:>6}\t", j + 1, "-", "-")));
  }
  // Internal nodes follow the tips in the node array: with 4 sequences they are indexes 4 to 6,
  // printed as Node_5 to Node_7.
  for (int32_t k = n; k < 2 * n - 1; ++k) {
    const TMLTreeNode& v = *MLTree->Node[static_cast<size_t>(k)];
    Map.push_back(TrimRow(MakePrettyTaxonNameString("Node_" + std::to_string(k + 1), W) + "\t" +
                          fmt::format("{:>6}\t{:>6}\t{:>6}\t", k + 1, v.des1->index + 1, v.des2->index + 1)));
  }
  return Map;
}

}  // namespace zova
