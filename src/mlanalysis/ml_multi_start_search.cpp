/*
 * Runs a tree search from one neighbor-joining tree and then from a sorted list of parsimony
 * trees, keeping the best result. RunMultiStartSearch drives the order and the comparisons, while
 * the Steps object makes the start trees and does each search. Result.Best is a copy that is
 * replaced whenever a later search ends higher, and its start likelihood is also the yardstick for
 * skipping weak starts. The trees travel in general tree lists, so AsSearchTree checks their type
 * before their likelihoods are read.
 */
#include "mlanalysis/ml_multi_start_search.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "platform/replace_file.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// A start tree worse than the best tree's start by more than this many
// log-likelihood units is not searched.
constexpr long double MultiStartSkipMargin = 2.0L;

TMPMLTreeData& AsSearchTree(TTreeData* Tree) {
  auto* T = dynamic_cast<TMPMLTreeData*>(Tree);
  if (!T) throw EZovaError("Developer error: a start tree of the multi-start search lacks its search values");
  return *T;
}

std::unique_ptr<TMPMLTreeData> CopyOf(const TMPMLTreeData& Source) {
  auto Copy = std::make_unique<TMPMLTreeData>(Source.NoOfOTUs());
  Copy->Assign(Source);
  return Copy;
}

}  // namespace

std::string MultiStartLogLine(TDateTime When, const std::string& Msg) {
  return fmt::format("{:<20} {}", FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", When), Msg);
}

void UpdateMessagesLog(TStringList& Log, const std::string& Msg) { Log.Add(MultiStartLogLine(Now(), Msg)); }

void SortParsimonyStartTrees(TTreeList& Trees, int32_t Keep) {
  // The trees leave the list while they are sorted. If one has the wrong type, the exception
  // leaves the list empty and frees the trees with All.
  std::vector<std::unique_ptr<TTreeData>> All;
  while (Trees.NoOfTrees() > 0) All.push_back(Trees.Remove(0));
  // Checking every tree first is what makes the unchecked static_casts in the comparison valid.
  for (auto& T : All) AsSearchTree(T.get());
  // A stable sort keeps trees that compare equal in the order they were made, so the cut below
  // gives the same trees each time.
  std::stable_sort(All.begin(), All.end(), [](const auto& a, const auto& b) {
    return CompareTreeLenAndInitLnL(static_cast<const TMPMLTreeData&>(*a), static_cast<const TMPMLTreeData&>(*b)) < 0;
  });
  // A negative Keep counts as 0 and empties the list.
  if (static_cast<int32_t>(All.size()) > std::max(Keep, 0)) All.resize(static_cast<size_t>(std::max(Keep, 0)));
  for (auto& T : All) Trees.Add(std::move(T));
}

TMultiStartResult RunMultiStartSearch(IMultiStartSearchSteps& Steps, int32_t NumStartingMPTrees,
                                      const TStringList& Names, TStringList& Log) {
  std::unique_ptr<TMPMLTreeData> NJ = Steps.GenerateStartingNJTree();
  TTreeList P;
  P.SetOTUNames(Names);
  Steps.UpdateRunStatusInfo("Status", "Generating initial MP trees");
  const std::string Msg = Steps.MakeParsimonyStartTrees(NumStartingMPTrees, P);
  SortParsimonyStartTrees(P, NumStartingMPTrees);
  UpdateMessagesLog(Log, Msg);
  const int32_t NoOfMP = P.NoOfTrees();
  UpdateMessagesLog(Log, "Initial NJ tree has LnL=" + FormatFloatN(NJ->InitialLogLikelihood(), 4));
  UpdateMessagesLog(Log, fmt::format("Generated {} MP initial search trees", NoOfMP));
  UpdateMessagesLog(Log, "Performing search with NJ tree as starting tree");

  Steps.UpdateRunStatusInfo("Status", "Searching NJ tree");
  Steps.UpdateRunStatusInfo("Step", "NJ tree");
  const double NJLnL = Steps.SearchMultiStartTree(*NJ);
  NJ->SetLogLikelihood(NJLnL);
  TMultiStartResult Result;
  // A copy, so that the result does not depend on NJ or, later, on the list P, both of which end
  // with this function.
  Result.Best = CopyOf(*NJ);
  UpdateMessagesLog(Log, "Search with NJ starting tree completed with LnL = " + FormatFloatN(NJLnL, 8));
  UpdateMessagesLog(Log, fmt::format("Performing search with {} MP starting trees", NoOfMP));

  if (NoOfMP == 0) {
    // Nothing else to search: the NJ tree's search is the result.
    UpdateMessagesLog(Log, "No MP starting trees were made; the search from the NJ tree is the result");
    Steps.RemoveRunStatusInfo("Step");
    Result.NoOfTreesSearched = 1;
    Result.Best->SetValue(static_cast<double>(Result.Best->LogLikelihood()));
    return Result;
  }
  // BestStart feeds the log message about skipped trees; the decision to skip uses the start value
  // of Result.Best instead.
  long double BestStart = AsSearchTree(P.Items(0)).InitialLogLikelihood();
  int32_t Searched = 0;
  for (int32_t i = 0; i < NoOfMP; ++i) {
    TMPMLTreeData& T = AsSearchTree(P.Items(i));
    Steps.UpdateRunStatusInfo("Step", fmt::format("MP tree #{} of {}", i + 1, NoOfMP));
    if (T.InitialLogLikelihood() - BestStart > 1e-12L) BestStart = T.InitialLogLikelihood();
    if (i > 0) {
      // Log likelihoods are taken as negative, so a larger absolute value is worse. With the best
      // tree's start at -1003.0, a start at -1005.5 gives d = 2.5 and is skipped, while -1004.9
      // gives 1.9 and is searched.
      const long double d = std::fabs(T.InitialLogLikelihood()) - std::fabs(Result.Best->InitialLogLikelihood());
      if (d - MultiStartSkipMargin > 1e-12L) {
        UpdateMessagesLog(Log,
                          fmt::format("skipping ML search for tree #{} with initial Lnl = {} worse than best "
                                      "initial ML = {}",
                                      i + 1, FormatFloatN(T.InitialLogLikelihood(), 2), FormatFloatN(BestStart, 2)));
        continue;
      }
    }
    UpdateMessagesLog(Log, fmt::format("Performing search with MP tree #{} ({:.4f}) as starting tree", i + 1,
                                       static_cast<double>(T.InitialLogLikelihood())));
    const double LnL = Steps.SearchMultiStartTree(T);
    T.SetLogLikelihood(LnL);
    ++Searched;
    UpdateMessagesLog(Log, fmt::format("Search with MP tree #{} completed with LnL = {}", i + 1, FormatFloatN(LnL, 4)));
    const long double BestLnL = Result.Best->LogLikelihood();
    // With a best of -1000.5 and a new value of -1000.2 the difference is 0.3 and the new tree
    // wins. Equal values give 0, so the earlier tree stays.
    if (std::fabs(BestLnL) - std::fabs(static_cast<long double>(LnL)) > 1e-12L) {
      UpdateMessagesLog(Log, fmt::format("New best tree with LnL={} vs LnL={} found", FormatFloatN(LnL, 6),
                                         FormatFloatN(BestLnL, 6)));
      // From here on the skip test measures against this tree's start, which can be lower or
      // higher than the previous one.
      Result.Best = CopyOf(T);
    } else {
      UpdateMessagesLog(Log, fmt::format("Inferior or worse MP tree with LnL={} vs best LnL={} found",
                                         FormatFloatN(LnL, 6), FormatFloatN(BestLnL, 6)));
    }
  }
  Steps.RemoveRunStatusInfo("Step");
  // The added 1 is the search from the NJ tree, which the loop does not count.
  Result.NoOfTreesSearched = Searched + 1;
  Result.Best->SetValue(static_cast<double>(Result.Best->LogLikelihood()));
  return Result;
}

bool DumpStartingTreesData(const TTreeList& Trees, const std::string& FileName) {
  // An empty list still writes this heading line.
  std::string Text = "TreeLength,StartingTreeLnl,FinalTreeLnl,FinalTreeSBL\n";
  for (int32_t i = 0; i < Trees.NoOfTrees(); ++i) {
    const TMPMLTreeData& T = AsSearchTree(Trees.Items(i));
    Text += fmt::format("{},{:.8f},{:.8f},{:.8f}\n", T.TreeLength(), static_cast<double>(T.InitialLogLikelihood()),
                        static_cast<double>(T.LogLikelihood()), T.GetSBL());
  }
  std::string Error;
  if (!ReplaceFileText(FileName, Text, Error)) return false;
  std::error_code Ec;
  // The overload with an error code reports a failed lookup as false instead of throwing.
  return std::filesystem::exists(FileName, Ec);
}

}  // namespace zova
