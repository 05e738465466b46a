// TTreeViewModel: the status line of the current tree and the rows of the
// information window's TREE and BRANCH pages.

#include <fmt/format.h>

#include <cmath>

#include "analysis/analysis_info.h"
#include "analysis/tree_pack.h"
#include "common/number_format.h"
#include "common/stat_functions.h"
#include "common/string_utils.h"
#include "likelihood/model_info.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "treedraw/tree_box.h"
#include "treedraw/tree_node_info.h"
#include "treeexplorer/tree_view_model.h"

namespace zova {

namespace {

std::string Fixed(double Value, int32_t Decimals) { return FormatFixed(Value, Decimals); }

// Feeds the nearest and furthest leaf rows of BranchInfoRows. The nodes are only read, and their
// names keep the order of the vector.
std::string NamesOf(const std::vector<TpNode>& Nodes) {
  TStringList names;
  for (TpNode n : Nodes) names.Add(n->Name);
  return TTreeViewModel::TaxaListString(names);
}

}  // namespace

// Each name is written with a comma after it and the last comma is then dropped, so A and B give
// "A,B," and then "A,B". An empty list gives an empty string, which is why pop_back is guarded.
// Names are not quoted, so one that holds a comma can't be told from two names.
std::string TTreeViewModel::TaxaListString(const TStringList& Names) {
  std::string s;
  for (const std::string& n : Names) s += n + ",";
  if (!s.empty()) s.pop_back();
  return s;
}

// Composes the line in pieces that may each start with "; ", then cleans up the front at the end.
// A new piece can therefore be added without knowing whether anything precedes it.
std::string TTreeViewModel::StatusBarText(bool ShowingBootTab) const {
  // Tested before the null check on Tree, so this text shows even while no tree is current.
  if (JustRootingATree) return "Displaying Tree to Root";
  if (ShowingBootTab || !Tree) return {};
  TTreeBoxDrawing& t = *Tree;
  const int32_t i = t.GetTreeIndex();
  std::string s;
  // A tree timed on its tips' sampling dates is drawn unlinearized; its
  // times are dates.
  if (t.IsLinearized || (&t == VelocronTree && t.IsSamplingTimes)) {
    if (t.ShowDivergenceTimes) {
      // The strict clock wins over calibrations: a strict-clock tree with a calibration still
      // reads "Strict Clock". The calibration count comes from the time tree's box, even when the
      // current box is another one.
      if (ShowingStrictClockTree())
        s += "Divizezo (Strict Clock) ";
      else if (VelocronTree->NumCalibrations() > 0 || t.IsSamplingTimes)
        s += "Divizezo (Exact Times) ";
      else
        s += "Divizezo (Relative Times) ";
    }
    // ShowComputedDivizezo sets this flag for a tree timed in this window. Without it, only a
    // likelihood run's time tree gets a value here.
    if (DivizezoFlags.Contains(tttVelocronLocal)) {
      if (t.isValue()) s += fmt::format("; {} = {}", t.ValueName(), Fixed(t.GetValue(i), t.ValueDecimals()));
      if (t.isValue2()) s += fmt::format("; {} = {}", t.Value2Name(), Fixed(t.GetValue2(i), t.Value2Decimals()));
    } else if (FMLAnalyzer && Tree != CustomDivizezoBox && !t.ValueName().empty()) {
      // A likelihood run's time tree has no value of its own.
      s += fmt::format("; {} = {}", t.ValueName(), Fixed(t.GetValue2(i), t.ValueDecimals()));
    }
  } else {
    if (FMLAnalyzer) {
      if (IsVelocronTree()) {
        // The same test on IsSubsampling decides in PrepareForVelocronDisplay whether the original
        // tree's value is its branch length sum or the log likelihood, so the two places must
        // change together.
        if (FAnalysisInfo && FAnalysisInfo->IsSubsampling)
          s += fmt::format("Original Tree (SBL = {})", Fixed(t.GetSBL(i), t.ValueDecimals()));
        else
          s += fmt::format("Original Tree (LogL = {})",
                           Fixed(static_cast<double>(FMLAnalyzer->GetLogLikelihood()), t.ValueDecimals()));
      } else {
        s += fmt::format("{} = {}", t.ValueName(), Fixed(t.GetValue(i), t.ValueDecimals()));
      }
    } else {
      if (t.isValue()) s += fmt::format("{} = {}", t.ValueName(), Fixed(t.GetValue(i), t.ValueDecimals()));
      if (t.isValue2()) {
        if (!s.empty()) s += "; ";
        s += fmt::format("{} = {}", t.Value2Name(), Fixed(t.GetValue2(i), t.Value2Decimals()));
      }
    }
    if (t.isFreq()) {
      if (!s.empty()) s += "; ";
      s += "Freq = " + Fixed(t.GetFrequency(i), t.FreqDecimals());
      // With no decimals the frequency is shown as a count out of the total, such as "Freq = 45/
      // 100". With decimals it stands alone.
      if (t.FreqDecimals() == 0) s += "/ " + Fixed(t.TotalFrequency(), 0);
    }
    // The value written above may itself be named SBL. The search in the lowercased text keeps the
    // sum from appearing twice, whatever the case of that name.
    if (t.GetIsBranchLength() && !FAncStateData && !FMLAnalyzer && LowerCase(s).find("sbl") == std::string::npos)
      s += "; SBL = " + Fixed(t.GetSBL(i), 8);
  }
  s = Trim(s);
  // Removes the separator left when the first piece had nothing before it: "; SBL = 0.5" becomes
  // "SBL = 0.5". The Trim before it matters, since the test looks only at the first character.
  if (s.size() > 1 && s[0] == ';') s = Trim(s.substr(1));
  // While calibrations are being made the line stays blank, whatever was composed above.
  if (t.IsDoingCalibrations()) return {};
  return s;
}

// Returns 0 when there is no tree, no value, or a value under another name. The name is compared
// exactly, so renaming "TreeLength" where the list is made would silently turn the result into 0.
double TTreeViewModel::ParsimonyTreeLength() const {
  if (!Tree || !Tree->isValue() || Tree->ValueName() != "TreeLength") return 0;
  const int32_t i = Tree->GetTreeIndex();
  // Among several trees index 0 is the consensus, and the first tree's length stands in for it.
  // With five trees index 0 reads tree 1, while a sole tree at index 0 reads its own value.
  return Tree->GetValue(i == 0 && Tree->NoOfTrees() > 1 ? 1 : i);
}

// Rows come out in display order, and a row that doesn't apply is left out instead of being shown
// empty. The exception is the speciation row, which can say "Unknown".
std::vector<TInfoRow> TTreeViewModel::TreeInfoRows() const {
  std::vector<TInfoRow> rows;
  if (!Tree) return rows;
  TTreeBoxDrawing& t = *Tree;
  const int32_t i = t.GetTreeIndex();
  rows.push_back({"Type", t.IsGeneDups ? "Rooted Gene Tree" : (t.IsRooted ? "Rooted" : "Unrooted")});
  if (t.NoOfTrees() > 1) {
    rows.push_back({"Total # of trees", std::to_string(t.NoOfTrees())});
    rows.push_back({"Tree #", i == 0 ? std::string("Consensus") : std::to_string(i)});
  }
  rows.push_back({"# of Taxa", std::to_string(t.NoOfOTUs())});
  const bool lbs = FAnalysisInfo && (FAnalysisInfo->InitialUsrOperation == dtdoLbsInference ||
                                     FAnalysisInfo->InitialUsrOperation == dtdoLbsAnalyzeTree);
  if (t.GetIsBranchLength() && !FAncStateData && !lbs) rows.push_back({"SBL", Fixed(t.GetSBL(i), 8)});
  if (t.GetIsStats() && t.GetIsCondensed()) {
    if (i != 0)
      rows.push_back({"Condensed value", std::to_string(t.GetCondenseValue())});
    else
      rows.push_back({"Consensus value", std::to_string(t.GetConsensusValue())});
  }
  if (FMLAnalyzer) {
    TModelInfo info;
    FMLAnalyzer->GetModelInfo(info);
    const bool sub = FAnalysisInfo && FAnalysisInfo->IsSubsampling;
    // A subsampling run keeps only the model's name here: its likelihood, rates and other
    // parameters are all skipped.
    if (!sub)
      rows.push_back(
          {"Log Likelihood", Fixed(static_cast<double>(FMLAnalyzer->GetLogLikelihood()), t.ValueDecimals())});
    rows.push_back({"Model", info.ModelName});
    if (!sub) {
      if (info.DataType == "DNA") rows.push_back({"Ts/Tv", TsTvText(info.R, 4)});
      if (info.ModelName.find("+G") != std::string::npos) rows.push_back({"Gamma", Fixed(info.Gamma, 4)});
      if (info.NoOfRates > 1) {
        std::string rates;
        // The loop stops at the smaller of the model's rate count and ModelInfoMaxRates, so a
        // larger count can't carry the index past that limit. Two rates read like "0.5000,
        // 1.5000".
        for (int32_t k = 0; k < info.NoOfRates && k < ModelInfoMaxRates; ++k)
          rates += (k ? ", " : "") + Fixed(info.Rate[static_cast<size_t>(k)], 4);
        rows.push_back({"Discrete Rates", rates});
      }
      if (info.ModelName.find("+I") != std::string::npos) rows.push_back({"Invariant", Fixed(info.Invar, 4)});
    }
  } else {
    if (t.isValue()) rows.push_back({t.ValueName(), Fixed(t.GetValue(i), t.ValueDecimals())});
    if (t.isValue2()) rows.push_back({t.Value2Name(), Fixed(t.GetValue2(i), t.Value2Decimals())});
    if (t.isFreq()) {
      std::string f = Fixed(t.GetFrequency(i), t.FreqDecimals());
      if (t.FreqDecimals() == 0) f += "/ " + Fixed(t.TotalFrequency(), t.FreqDecimals());
      rows.push_back({t.FreqName(), f});
    }
  }
  if (t.IsGeneDups) {
    rows.push_back({"Has Gene Duplication Events", t.GeneDupsPresent() ? "True" : "False"});
    // The tree's speciation flag is reported only if the analysis used a species tree. Otherwise
    // False would claim a result that was not worked out.
    rows.push_back({"Has Speciation Events", FAnalysisInfo && FAnalysisInfo->UsedSpeciesTree()
                                                 ? (t.HasSpeciations ? "True" : "False")
                                                 : "Unknown"});
  }
  // Scientific notation keeps small rates readable: 0.00125 shows as "1.2500e-03", where four
  // fixed decimals would leave 0.0013.
  if (FAnalysisInfo && FAnalysisInfo->UseFixedEvolutionaryRate)
    rows.push_back({"Fixed Clock Rate", fmt::format("{:.4e}", FAnalysisInfo->FixedEvolutionaryRate)});
  return rows;
}

// Fills the rows for the focused node or branch, and CladeTaxa with the taxa of its cluster.
std::vector<TInfoRow> TTreeViewModel::BranchInfoRows(bool StatsRangeEnabled, TStringList& CladeTaxa) const {
  std::vector<TInfoRow> rows;
  // Cleared before the early return, so a caller that reuses the list doesn't keep the taxa of an
  // earlier focus. Focus indices count from 1, and anything lower means there is nothing to
  // describe.
  CladeTaxa.Clear();
  if (!Tree || Tree->FocusedIndex() < 1) return rows;
  TTreeBoxDrawing& t = *Tree;
  const TNodeInfo node(t);
  const TBranchInfo branch(t);
  const int32_t focused = t.FocusedIndex();
  std::vector<TpNode> nearest, furthest;
  // UPGMA draws its tips level, so nearest and furthest would not tell them apart. When any of
  // these conditions fails both lists stay empty and addDatesAndTips leaves their rows out.
  if (t.HasNonZeroBranchLength() && Tree != VelocronTree && FAnalysisInfo &&
      FAnalysisInfo->InitialUsrOperation != dtdoUPGMATree) {
    nearest = t.NearestTipNodes(focused);
    furthest = t.FurthestTipNodes(focused);
  }
  auto addDatesAndTips = [&] {
    std::string earliest, latest;
    if (t.FindEarliestAndLatestDates(earliest, latest)) {
      rows.push_back({"Earliest Date", earliest});
      rows.push_back({"Latest Date", latest});
    }
    if (!nearest.empty()) rows.push_back({"Nearest Leaf Node(s)", NamesOf(nearest)});
    if (!furthest.empty()) rows.push_back({"Furthest Leaf Node(s)", NamesOf(furthest)});
  };
  if (t.NodeFocused()) {
    rows.push_back({"Node", std::to_string(node.Index())});
    if (!node.Name().empty()) rows.push_back({"Name", node.Name()});
    addDatesAndTips();
    rows.push_back({"No. of Leaf Nodes", std::to_string(node.Size())});
    // Tips are numbered 1 to NoOfOTUs, so a larger index is an inner node. Outgroup nodes are
    // skipped because they carry no times.
    if ((t.IsLinearized || t.IsSamplingTimes) && !node.IsOutgroup() && node.Index() > t.NoOfOTUs())
      rows.push_back({"Relative Time", FormatFixed(node.Height(), t.DivTimeDecimals)});
    if (t.IsGeneDups && !node.IsOTU()) {
      rows.push_back({"Is Gene Duplication Event", node.IsGeneDup() ? "True" : "False"});
      if (t.HasSpeciations) rows.push_back({"Is Speciation Event", node.IsSpeciation() ? "True" : "False"});
    }
  } else if (t.BranchFocused()) {
    rows.push_back(
        {"Branch", "Node " + std::to_string(branch.AncNodeIndex()) + " to " + std::to_string(branch.NodeIndex())});
    addDatesAndTips();
    const TBranchType type = branch.BranchType();
    const bool rootBranch = type == btRootedExterior || type == btRootedInterior;
    if (t.GetIsBranchLength() && t.GetDataInitialized(t.GetTreeIndex())) {
      std::string len = Fixed(branch.Length(), t.BLenDecimals);
      // A branch at the root shows its own length followed by the total in parentheses, and the
      // standard error comes last: "0.10(0.25) +- 0.02".
      if (rootBranch) len += "(" + Fixed(branch.TotalLength(), t.BLenDecimals) + ")";
      if (t.GetIsSE()) len += " +- " + Fixed(branch.SE(), t.BLenDecimals);
      rows.push_back({"Branch length", len});
    }
    if (t.GetIsStats()) {
      const std::string name = t.GetStatsName();
      const double stat = branch.Stats();
      std::string value;
      // The order of these cases matters: consensus support is handled before the exterior test,
      // so a tip's branch reads "n/a" here and "n/c" for other statistics.
      if (SameText(name, "Consensus value") && FAnalysisInfo) {
        if (t.FocusedOnOTUBranch()) {
          value = "n/a";
        } else {
          // Takes the larger of the two replicate counts, a missing tree pack counting as 0. With
          // no pack and 500 replicates of its own the analysis gives 500, which
          // ExpectedBCLPrecision turns into the margin.
          const int32_t reps = std::max(FAnalysisInfo->MyTreePack ? FAnalysisInfo->MyTreePack->BootReps : 0,
                                        FAnalysisInfo->GetMyBootReps());
          value = fmt::format("{:.2f} +- {:.2f}", static_cast<double>(branch.Stats2()),
                              ExpectedBCLPrecision(branch.Stats2(), reps));
        }
      } else if (type == btExterior || type == btRootedExterior) {
        value = "n/c";
      } else if (StatsRangeEnabled) {
        value = fmt::format("{} +- {:.2f}", branch.Stats2(), branch.StatsStdDev());
      } else if (!FAnalysisInfo) {
        value = std::to_string(branch.Stats2());
      } else if (t.GetMaxStats() > 1 && stat == std::trunc(stat)) {
        // A whole number is taken as a count out of the maximum and rounded to a percentage: 45 of
        // 60 gives "75%", and 1 of 8, or 12.5, gives "13%".
        value = std::to_string(static_cast<int64_t>(std::lround(stat / t.GetMaxStats() * 100))) + "%";
      } else if (std::fabs(t.GetMaxStats() - 100) < 1e-12) {
        // Reached with a maximum of 100 only when the value is not whole, and cuts it off instead
        // of rounding: 87.6 gives "87%". The tiny addition keeps a value just under 87 through
        // floating-point error from dropping to 86.
        value = std::to_string(static_cast<int64_t>(stat + 1e-12)) + "%";
      } else {
        value = std::to_string(static_cast<int64_t>(stat + 1e-12));
      }
      rows.push_back({name, value});
    }
    if (FAnalysisInfo && FAnalysisInfo->InitialUsrOperation == dtdoLbsInference) {
      std::string mean = "n/c";
      if (type != btExterior && type != btRootedExterior)
        mean = std::fabs(branch.StatsStdDev()) < 1e-12 ? fmt::format("{:.2f}", branch.MeanBcl())
                                                       : std::to_string(static_cast<int64_t>(branch.MeanBcl()));
      rows.push_back({"Mean BCL", mean});
    }
  }
  // Runs for a focused node and a focused branch alike, so the taxa are listed whichever rows were
  // written.
  t.GetOTUNamesInCluster(focused, CladeTaxa);
  return rows;
}

// Puts four method settings first, in the fixed order of the loop, and then the whole information
// list, in which they still stand at their own places.
TStringList TTreeViewModel::MethodInfoLines() const {
  TStringList lines;
  if (!Tree) return lines;
  const TStringList& info = Tree->GetInformation();
  for (const char* name : {"Gap treatment", "Distance method", "Tree making method", "Branch test method"}) {
    // Settings are looked up by the name before the equals sign. One that the tree's information
    // lacks gives a negative index and is skipped, so the number of leading lines varies.
    const int32_t k = info.IndexOfName(name);
    if (k >= 0) lines.Add(std::string(name) + "=" + Trim(info.ValueFromIndex(k)));
  }
  lines.AddStrings(info);
  return lines;
}

}  // namespace zova
