#pragma once
// A finished time-tree run for the Tree Explorer tests: ape's ultrametric_8
// tree (tests/fixtures/divtime/make_fixtures.R) timed on its branch lengths
// with OUT as outgroup, as the branch-length run leaves its descriptor, and
// ape's branching times of its clades (ape::branching.times).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "analysis/analysis_info.h"
#include "analysis/velocron_results.h"
#include "divtime/velocron_computer.h"
#include "mlanalysis/lbs_time_tree.h"
#include "treedraw/tree_box.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::test {

inline std::string DivtimeFixturePath(const std::string& Name) {
  return std::string(ZOVA_TEST_DATA_DIR) + "/divtime/" + Name;
}

inline std::string DivtimeFixture(const std::string& Name) {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/divtime/" + Name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The taxa below box node Index.
inline std::set<std::string> CladeTaxa(const TTreeBoxDrawing& Box, int32_t Index) {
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

// Sorted taxa joined by commas, as the R fixtures write a clade.
inline std::string CladeKey(const std::set<std::string>& Taxa) {
  std::string key;
  for (const auto& s : Taxa) key += (key.empty() ? "" : ",") + s;
  return key;
}

inline std::string Clade(const TTreeBoxDrawing& Box, int32_t Index) { return CladeKey(CladeTaxa(Box, Index)); }

inline std::map<std::string, double> ApeTimes() {
  std::map<std::string, double> expected;
  std::istringstream in(DivtimeFixture("ultrametric_8.times"));
  std::string key;
  double t = 0;
  while (in >> key >> t) expected[key] = t;
  return expected;
}

// What the branch-length run leaves in its descriptor for ultrametric_8 with
// OUT as outgroup: the time tree in front of the tree it timed, the engine
// in the run's results, the engine's table as the run's time-tree table.
// With FixedAt, the clade of A and B (t3,t5 unless named) is fixed at that time.
inline std::unique_ptr<TAnalysisInfo> BLensRun(double FixedAt = 0, const std::string& A = "t3",
                                               const std::string& B = "t5") {
  auto info = std::make_unique<TAnalysisInfo>();
  info->InitialUsrOperation = dtdoVelocronBLens;
  info->MyOriTreeList = std::make_unique<TTreeList>();
  EXPECT_TRUE(info->MyOriTreeList->ImportFromNewick(DivtimeFixture("ultrametric_8.nwk")));
  TTreeList& list = *info->MyOriTreeList;
  info->MyOtuNames = list.OTUNameList();
  info->NoOfSeqs = list.NoOfOTUs();
  for (int32_t i = 0; i < list.NoOfOTUs(); ++i) list.Items(0)->SetIsOutgroupMember(i, list.GetOTUName(i) == "OUT");
  info->UserTreeFile = DivtimeFixturePath("ultrametric_8.nwk");
  auto engine = std::make_unique<TVelocronComputer>();
  engine->FIsBlensOnly = true;  // as the branch-length run's engine is
  TStringList table;
  std::unique_ptr<TTreeData> times;
  if (FixedAt > 0) {
    auto calibrations = std::make_unique<TCalibrations>();
    auto c = std::make_unique<TCalibrationTime>();
    c->NodeA = A;
    c->NodeB = B;
    c->SetCalibrationCategory(ccFixedTime);
    c->SetMinTime(FixedAt);
    c->SetMaxTime(FixedAt);
    calibrations->Add(std::move(c));
    list.ResolveCalibrationTimeNames(*calibrations);
    info->SetCalibrations(std::move(calibrations));
    times = engine->ComputeVelocronBLens(*list.Items(0), &table, info->MyOtuNames, *info->Calibrations, 20);
  } else {
    times = engine->ComputeVelocronBLens(*list.Items(0), &table, info->MyOtuNames, 20);
  }
  info->VelocronExportLines = std::make_unique<TStringList>(table);
  EXPECT_TRUE(times) << engine->GetMessages().Text();
  if (!times) return info;
  list.Insert(0, std::move(times));
  VelocronResultsOf(*info).Computer = std::move(engine);
  return info;
}

// A little-bootstraps time tree whose replicates (two subsamples of two)
// are all ultrametric_8 with OUT as outgroup: its times are ape's.
inline std::unique_ptr<TLbsTimeTree> UltrametricLbsTimeTree() {
  auto read = [] {
    auto list = std::make_unique<TTreeList>();
    EXPECT_TRUE(list->ImportFromNewick(DivtimeFixture("ultrametric_8.nwk")));
    for (int32_t i = 0; i < list->NoOfOTUs(); ++i) list->Items(0)->SetIsOutgroupMember(i, list->GetOTUName(i) == "OUT");
    return list;
  };
  const auto reference = read();
  TTreeListArray subsamples;
  for (int s = 0; s < 2; ++s) {
    subsamples.push_back(read());
    subsamples.back()->Add(read()->Items(0)->Clone());
  }
  auto lbs = std::make_unique<TLbsTimeTree>(std::move(subsamples), *reference->Items(0), reference->OTUNameList());
  EXPECT_TRUE(lbs->EstimateDivergenceTimes(nullptr)) << lbs->GetLogText();
  return lbs;
}

}  // namespace zova::test
