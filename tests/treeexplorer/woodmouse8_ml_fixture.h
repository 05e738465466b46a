#pragma once
// The likelihood result of the Tree Explorer's time-tree and clock-tree
// tests: the first eight woodmouse sequences (tests/fixtures/app) fitted by
// JC on a fixed tree with the user-tree thread, as a result window gets it;
// and the R fixtures beside it (tests/fixtures/treeexplorer/make_ml_*.R),
// keyed by clade.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "treedraw/tree_box.h"
#include "treeexplorer/ml_result_fixture.h"
#include "treeexplorer/time_tree_run.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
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

// The likelihood result on Newick; with Clock the run asks for a clock tree
// rooted on No0908S.
inline std::unique_ptr<TAnalysisInfo> Woodmouse8MLResult(TStringList& Seqs, const std::string& Newick = Woodmouse8Newick,
                                                        bool Clock = false) {
  TStringList names;
  Woodmouse8Sequences(Seqs, names);
  return MLUserTreeResult(Seqs, names, Newick, false, Clock ? "No0908S" : "");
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

// The shown tree of Box with phangorn's fitted lengths
// (make_ml_time_tree_fixture.R: each branch by the taxa on its side without
// No0908S) and No0908S as outgroup. phangorn's floor of 1e-8 stands for the
// 0 of our fit: the engine treats a zero lineage by its own rule, so the
// floor would move every relative time. The root's two branches are one
// branch of the unrooted tree, split where the box's root splits it.
inline std::unique_ptr<TTreeData> Woodmouse8PhangornLengths(TTreeBoxDrawing& Box) {
  const std::map<std::string, double> phangorn = Woodmouse8Values("treeexplorer/woodmouse8_jc_lengths.txt");
  const int32_t n = Box.NoOfOTUs();
  auto reference = std::make_unique<TTreeData>(n, true, true, false);
  Box.GetTreeData(*reference, false);
  std::set<std::string> all;
  for (int32_t i = 1; i <= n; ++i) all.insert(Box.GetOTUName(i));
  for (int32_t i = 1; i < Box.GetNoOfNodes(); ++i) {
    std::set<std::string> side = CladeTaxa(Box, i);
    if (side.count("No0908S")) {
      std::set<std::string> other;
      for (const auto& s : all)
        if (!side.count(s)) other.insert(s);
      side = other;
    }
    const auto found = phangorn.find(CladeKey(side));
    EXPECT_NE(found, phangorn.end()) << CladeKey(side);
    double length = found == phangorn.end() || found->second <= 1e-8 ? 0.0 : found->second;
    if (TpNode up = Box.GetNode(i)->Anc; up && !up->Anc) {
      const double both = up->Des1->Branch.Length + up->Des2->Branch.Length;
      if (both > 0) length *= Box.GetNode(i)->Branch.Length / both;
    }
    reference->SetBLen(i - 1, length);
  }
  for (int32_t i = 0; i < n; ++i) reference->SetIsOutgroupMember(i, Box.GetOTUName(i + 1) == "No0908S");
  return reference;
}

}  // namespace zova::test
