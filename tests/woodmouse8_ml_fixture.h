#pragma once
// The likelihood result of the Tree Explorer's time-tree and clock-tree
// tests: the first eight woodmouse sequences (tests/fixtures/app) fitted by
// JC on a fixed tree with the user-tree thread, as a result window gets it;
// and the taxa below a box's node, the key of the R fixtures beside them
// (tests/fixtures/treeexplorer/make_ml_*_fixture.R).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "mlanalysis/ml_tree_analyze_thread.h"
#include "results/summary/analysis_summary.h"
#include "treedraw/tree_box.h"
#include "zova_test_paths.h"

namespace zova::test {

// The unrooted tree every length is fitted on.
constexpr char Woodmouse8Newick[] = "(((No0909S,No0912S),No305),(No304,No306),((No0906S,No0910S),No0908S));";

inline std::string Woodmouse8Fixture(const std::string& Name) {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/" + Name);
  EXPECT_TRUE(in.good()) << Name;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first eight woodmouse sequences and their names, in file order.
inline void Woodmouse8Sequences(TStringList& Seqs, TStringList& Names) {
  std::istringstream in(Woodmouse8Fixture("app/woodmouse.fas"));
  std::vector<std::string> read;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '>') {
      if (Names.Count() == 8) break;
      Names.Add(line.substr(1));
      read.emplace_back();
    } else if (!read.empty()) {
      read.back() += line;
    }
  }
  for (const std::string& s : read) Seqs.Add(s);
}

// The likelihood result the user-tree thread leaves: JC, every length
// fitted on Newick; with Clock the run asks for a clock tree with No0908S
// as its outgroup, so the thread ends with the clock tree fitted on that
// root.
inline std::unique_ptr<TAnalysisInfo> Woodmouse8MLResult(TStringList& Seqs, const std::string& Newick = Woodmouse8Newick,
                                                        bool Clock = false) {
  auto info = std::make_unique<TAnalysisInfo>();
  Woodmouse8Sequences(Seqs, info->MyOtuNames);
  info->InitialUsrOperation = dtdoMLComputeUserTreeBLens;
  info->MySeqStrings = &Seqs;
  info->NoOfSeqs = Seqs.Count();
  info->NoOfSites = static_cast<int32_t>(Seqs[0].size());
  info->MyUserNewickTree = Newick;
  info->MyDistPack = std::make_unique<TDistPack>();
  info->MyDistPack->AddType(gdOneNuc);
  info->MyDistPack->AddType(gdJukesCantor);
  info->MyTreePack = std::make_unique<TTreePack>();
  info->MyTreePack->AddType(ttUserTree);
  info->MyTreePack->AddType(ttBLens);
  info->MyTreePack->AddType(ttML);
  info->MyTreePack->SearchLevel = 3;
  if (Clock) info->MyTreePack->AddType(ttClock);
  info->NumberOfThreads = 1;
  info->MLSearchFilter = -1;
  info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
  auto progress = std::make_unique<TRuntimeProgress>();
  progress->SetAnalysisInfo(info.get());
  info->SetARP(progress.get());
  TMLTreeAnalyzeThread thread(nullptr);
  thread.FreeOnTerminate = false;
  thread.DoOptimizeBLens = true;
  TStringList groups;
  groups.Add("No0908S=outgroup");
  if (Clock) thread.GroupNames = &groups;
  thread.SetProgressDlg(progress.get());
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.IsSuccess) << thread.GetLogText();
  info->SetARP(nullptr);
  return info;
}

// The taxa below box node Index.
inline std::set<std::string> Woodmouse8Taxa(const TTreeBoxDrawing& Box, int32_t Index) {
  std::set<std::string> names;
  std::vector<TpNode> todo{Box.GetNode(Index)};
  while (!todo.empty()) {
    TpNode n = todo.back();
    todo.pop_back();
    if (n->IsOTU)
      names.insert(Box.GetOTUName(n->Index));
    else
      todo.insert(todo.end(), {n->Des1, n->Des2});
  }
  return names;
}

// Sorted and comma-joined, as the R fixtures write them.
inline std::string Woodmouse8Key(const std::set<std::string>& Taxa) {
  std::string key;
  for (const auto& s : Taxa) key += (key.empty() ? "" : ",") + s;
  return key;
}

// A fixture of "key value" lines (the first may be "lnL value").
inline std::map<std::string, double> Woodmouse8Values(const std::string& Name) {
  std::map<std::string, double> values;
  std::istringstream in(Woodmouse8Fixture(Name));
  std::string key;
  double value = 0;
  while (in >> key >> value) values[key] = value;
  return values;
}

}  // namespace zova::test
