// The likelihood clock tree of a shown tree: made on a copy of the window's
// analyzer (whose tree is what the window shows, saves and reports) and kept
// by the rooted tree asked, because a box lays its tree out again on every
// rerooting, resize and option change.

#include <algorithm>
#include <cstring>
#include <exception>

#include "analysis/analysis_info.h"
#include "common/analysis_kinds.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "data/data_services.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "treeexplorer/tree_view_model.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// Few trees are asked in turn (the original tree, its rerootings, the
// consensus tree); older results make way.
constexpr size_t MLClockTreesKept = 8;

using TMLClockClade = std::vector<uint64_t>;

// The taxa below every node of Tree (by node number), as bit sets; empty
// for a node array that is no tree.
std::vector<TMLClockClade> MLClockClades(const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  const size_t words = static_cast<size_t>((n + 63) / 64);
  std::vector<TMLClockClade> clades(static_cast<size_t>(2 * n - 1), TMLClockClade(words, 0));
  for (int32_t i = 0; i < n; ++i) clades[static_cast<size_t>(i)][static_cast<size_t>(i / 64)] |= uint64_t{1} << (i % 64);
  // Branch arrays hold 2n-2 entries: the root is the last node.
  const int32_t root = Tree.RootIndex();
  if (n < 2 || root != 2 * n - 2) return {};
  // Post-order with a stack: a node is joined once both children are done.
  std::vector<std::pair<int32_t, bool>> stack{{root, false}};
  int32_t visited = 0;
  while (!stack.empty()) {
    auto [v, expanded] = stack.back();
    stack.pop_back();
    if (v < n) continue;
    if (v >= 2 * n - 1 || ++visited > 2 * (n - 1)) return {};
    const TNodeData d = Tree.GetNode(v - n);
    if (d.des1 < 0 || d.des2 < 0 || d.des1 >= 2 * n - 1 || d.des2 >= 2 * n - 1) return {};
    if (expanded) {
      for (size_t w = 0; w < words; ++w)
        clades[static_cast<size_t>(v)][w] = clades[static_cast<size_t>(d.des1)][w] | clades[static_cast<size_t>(d.des2)][w];
      continue;
    }
    stack.push_back({v, true});
    stack.push_back({d.des1, false});
    stack.push_back({d.des2, false});
  }
  return clades;
}

// The rooted tree with its lengths and outgroup, whatever its node numbers:
// each clade (sorted) with the bits of its branch length.
std::vector<uint64_t> MLClockTreeKey(const TTreeData& Tree, const std::vector<TMLClockClade>& Clades) {
  const int32_t root = Tree.RootIndex();
  std::vector<std::pair<TMLClockClade, uint64_t>> entries;
  entries.reserve(Clades.size());
  for (int32_t i = 0; i < static_cast<int32_t>(Clades.size()); ++i) {
    if (i == root) continue;
    const double b = Tree.isBLen() ? Tree.GetBLen(i) : 0.0;
    uint64_t bits = 0;
    std::memcpy(&bits, &b, sizeof bits);
    entries.emplace_back(Clades[static_cast<size_t>(i)], bits);
  }
  std::sort(entries.begin(), entries.end());
  std::vector<uint64_t> key;
  for (int32_t i = 0; i < Tree.NoOfOTUs(); ++i) key.push_back(Tree.IsOutgroupMember(i) ? 1 : 0);
  for (const auto& [clade, bits] : entries) {
    key.insert(key.end(), clade.begin(), clade.end());
    key.push_back(bits);
  }
  return key;
}

}  // namespace

long double TTreeViewModel::MaxRateRatio() const {
  return FAnalysisInfo && FAnalysisInfo->MaxRateRatio > 0 ? FAnalysisInfo->MaxRateRatio : 20.0L;
}

const TTreeViewModel::TMLClockTree& TTreeViewModel::MakeMLClockTree(const TTreeData& Tree, std::vector<uint64_t> Key) {
  TMLClockTree made;
  made.Key = std::move(Key);
  ++FMLClockTreesMade;
  try {
    const int32_t n = Tree.NoOfOTUs();
    TTreeData clock(n, true, true, false);
    const bool asItStands = FAnalysisInfo && (FAnalysisInfo->ClockType == ctLocal ||
                                              FAnalysisInfo->InitialUsrOperation == dtdoMLClockTest);
    if (asItStands) {
      FMLAnalyzer->GetTreeData(clock);
      made.LogL = static_cast<double>(FMLAnalyzer->GetLogLikelihood());
    } else {
      std::unique_ptr<IPleaseWait> wait = CreatePleaseWait(false);
      wait->SetCaption("Likelihood Analysis");
      wait->SetPercentDone(0);
      wait->SetAction("Computing node heights...");
      wait->Show();
      TMLTreeAnalyzer copy(nullptr, nullptr, nullptr);
      copy.Assign(*FMLAnalyzer);
      clock.Assign(Tree);
      static const TStringList NoNames;
      copy.MakeClockTree(clock, MaxRateRatio(), FAnalysisInfo ? FAnalysisInfo->MyOtuNames : NoNames);
      made.LogL = static_cast<double>(copy.GetLogLikelihood());
      wait->Hide();
    }
    const std::vector<TMLClockClade> clades = MLClockClades(clock);
    if (clades.empty()) throw EZovaError("the clock tree is not a tree of the shown taxa");
    const int32_t root = clock.RootIndex();
    for (int32_t i = 0; i < static_cast<int32_t>(clades.size()); ++i)
      if (i != root) made.Lengths[clades[static_cast<size_t>(i)]] = clock.GetBLen(i);
  } catch (const std::exception& e) {
    made.Error = std::string("The likelihood clock tree could not be made: ") + UserErrorText(e);
    made.Lengths.clear();
  }
  if (FMLClockTrees.size() >= MLClockTreesKept) FMLClockTrees.erase(FMLClockTrees.begin());
  FMLClockTrees.push_back(std::move(made));
  return FMLClockTrees.back();
}

double TTreeViewModel::MLLinearize(TTreeData& Tree) {
  FMLClockTreeError.clear();
  if (!FMLAnalyzer) return 0.0;
  const std::vector<TMLClockClade> clades = MLClockClades(Tree);
  if (clades.empty()) {
    FMLClockTreeError = "The shown tree cannot be drawn as a clock tree";
    return 0.0;
  }
  std::vector<uint64_t> key = MLClockTreeKey(Tree, clades);
  auto kept = std::find_if(FMLClockTrees.begin(), FMLClockTrees.end(),
                           [&key](const TMLClockTree& t) { return t.Key == key; });
  const TMLClockTree& clock = kept != FMLClockTrees.end() ? *kept : MakeMLClockTree(Tree, std::move(key));
  if (!clock.Error.empty()) {
    FMLClockTreeError = clock.Error;
    return 0.0;
  }
  // The clock tree is rooted where the likelihood tree roots it (on the
  // outgroup); a tree shown on another root keeps its own lengths.
  const int32_t root = Tree.RootIndex();
  std::vector<double> lengths(clades.size(), 0.0);
  for (int32_t i = 0; i < static_cast<int32_t>(clades.size()); ++i) {
    if (i == root) continue;
    const auto found = clock.Lengths.find(clades[static_cast<size_t>(i)]);
    if (found == clock.Lengths.end()) {
      FMLClockTreeError = "The clock tree is rooted on its outgroup: root the tree there to draw it as a clock tree";
      return 0.0;
    }
    lengths[static_cast<size_t>(i)] = found->second;
  }
  Tree.SetIsBLen(true);
  for (int32_t i = 0; i < static_cast<int32_t>(clades.size()); ++i)
    if (i != root) Tree.SetBLen(i, lengths[static_cast<size_t>(i)]);
  return clock.LogL;
}

}  // namespace zova
