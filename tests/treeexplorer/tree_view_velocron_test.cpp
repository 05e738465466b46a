// A time tree of the divergence-time engine on the Tree Explorer's time-tree
// tab: the time beside every node is the branching time ape gives for the
// same clade (ape::branching.times, tests/fixtures/divtime/make_fixtures.R),
// whatever order the box and the engine number their nodes in.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/errors.h"
#include "divtime/velocron_computer.h"
#include "trees/calibration_records.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/tree_view_model.h"
#include "treeexplorer_test_support.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

std::string Fixture(const std::string& Name) {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/divtime/" + Name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sorted taxa below box node Index, joined by commas.
std::string Clade(const TTreeBoxDrawing& Box, int32_t Index) {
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
  std::string key;
  for (const auto& s : names) key += (key.empty() ? "" : ",") + s;
  return key;
}

std::map<std::string, double> ApeTimes() {
  std::map<std::string, double> expected;
  std::istringstream in(Fixture("ultrametric_8.times"));
  std::string key;
  double t = 0;
  while (in >> key >> t) expected[key] = t;
  return expected;
}

TEST(TimeTreeTab, EveryNodeShowsTheEnginesTimeOfItsClade) {
  test::TTestExplorer x;
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick(Fixture("ultrametric_8.nwk")));
  for (int32_t i = 0; i < list->NoOfOTUs(); ++i) list->Items(0)->SetIsOutgroupMember(i, list->GetOTUName(i) == "OUT");
  auto engine = std::make_unique<TVelocronComputer>();
  std::unique_ptr<TTreeData> times = engine->ComputeVelocronBLens(*list->Items(0), 20);
  ASSERT_TRUE(times) << engine->GetMessages().Text();
  auto shown = std::make_unique<TTreeList>();
  shown->Assign(*list);
  shown->Items(0)->Assign(*times);

  // A result whose taxa are not the engine's is refused, nothing shown.
  auto other = std::make_unique<TTreeList>();
  ASSERT_TRUE(other->ImportFromNewick("((a:1,b:1):1,c:2);"));
  EXPECT_THROW(x.Model.SetVelocronResult(std::move(other), std::make_unique<TVelocronComputer>(), false), EZovaError);

  x.Model.SetVelocronResult(std::move(shown), std::move(engine), false);
  TTreeBoxDrawing& box = x.Velocron;
  EXPECT_EQ(x.Model.Tree, &box);
  EXPECT_TRUE(x.Model.IsVelocronTree());
  EXPECT_EQ(box.TimeUnit, "Relative Time");
  std::map<std::string, double> expected = ApeTimes();
  int32_t checked = 0;
  for (int32_t i = box.NoOfOTUs() + 1; i <= box.GetNoOfNodes(); ++i) {
    const std::string clade = Clade(box, i);
    if (!expected.count(clade)) continue;
    EXPECT_NEAR(box.GetDivergenceTime(i), expected[clade], 1e-9) << clade;
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int32_t>(expected.size()));
  // The oldest time is 0.42: the axis steps by 0.1, written with two
  // decimals; the labels take three.
  EXPECT_EQ(box.DivTimeDecimals, 3);
}

// The ape fixture tree as the window's original tree.
bool ImportUltrametric(test::TTestExplorer& X) {
  auto list = std::make_unique<TTreeList>();
  std::string err;
  return list->ImportFromNewick(Fixture("ultrametric_8.nwk")) &&
         X.Model.ImportTreeList(std::move(list), "ultrametric_8.nwk", err);
}

// The clade t3,t4,t5,t7 branches at 0.144005... (ape); fixed at 100 times
// that, every node of the clock-like tree is 100 times its ape time.
TEST(TimeTreeTab, RecalibratingTimesTheOriginalTreeOnTheCalibrations) {
  test::TTestExplorer x;
  ASSERT_TRUE(ImportUltrametric(x));
  x.Ori.SetOutgroup(x.Ori.FindNodeId("OUT"), true);
  TCalibrations calibrations;
  auto c = std::make_unique<TCalibrationTime>();
  c->NodeA = "t3";
  c->NodeB = "t5";
  c->SetCalibrationCategory(ccFixedTime);
  c->SetMinTime(14.400517869034396);
  c->SetMaxTime(14.400517869034396);
  ASSERT_TRUE(x.Ori.FinalizeCalibration(*c));
  calibrations.Add(std::move(c));
  x.Model.RecalibrateDivizezo(calibrations);
  TTreeBoxDrawing& box = x.Velocron;
  EXPECT_EQ(box.TimeUnit, "Divergence Time");
  ASSERT_TRUE(x.Model.Calibrations);
  EXPECT_EQ(x.Model.Calibrations->Count(), 1);
  const auto expected = ApeTimes();
  int32_t checked = 0;
  for (int32_t i = box.NoOfOTUs() + 1; i <= box.GetNoOfNodes(); ++i) {
    const std::string clade = Clade(box, i);
    if (!expected.count(clade)) continue;
    EXPECT_NEAR(box.GetDivergenceTime(i), 100 * expected.at(clade), 1e-6) << clade;
    ++checked;
  }
  EXPECT_EQ(checked, static_cast<int32_t>(expected.size()));
  EXPECT_EQ(box.DivTimeDecimals, 1);  // the oldest time is 42.3, the axis step 10

  // After a name was edited the tree is not timed again; nothing changes.
  x.Ori.NamesAreChanged = true;
  EXPECT_THROW(x.Model.RecalibrateDivizezo(calibrations), EZovaError);
  EXPECT_EQ(x.Model.Calibrations->Count(), 1);
}

TEST(TimeTreeTab, TheVelocronActionNamesWhatStopsIt) {
  test::TTestExplorer x;
  ASSERT_TRUE(ImportUltrametric(x));
  x.Model.VelocronUnavailable = false;
  // No outgroup and no sequence data: only the main window's wizard can.
  EXPECT_EQ(x.Model.VelocronActionRefusal(), MsgVelocronNeedsWizard);
  EXPECT_TRUE(x.Model.VelocronUnavailable);
  x.Ori.SetOutgroup(x.Ori.FindNodeId("OUT"), true);
  EXPECT_EQ(x.Model.VelocronActionRefusal(), "");
  x.Ori.NamesAreChanged = true;
  EXPECT_EQ(x.Model.VelocronActionRefusal(), MsgNoVelocronAfterRenaming);
}

}  // namespace
}  // namespace zova
