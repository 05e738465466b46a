// The NEXUS time-tree export as ape reads it: each kept export
// (tests/fixtures/divtime/timetree_*.nexus) was read once by ape::read.nexus
// (make_nexus_fixture.R), which wrote the branching times of every ingroup
// clade beside it (timetree_*.ape). The export made now must be the kept one
// byte for byte, and the times ape read from it must be the engine's: the
// relative heights, or the divergence times of a calibrated tree. On the
// clock tree ultrametric_8 those are ape's own branching times of the tree
// that was timed (times 100 where one clade is fixed at 100 times its age).
//
// ZOVA_WRITE_FIXTURES=1 rewrites the .nexus files (then run the R script).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "divtime/velocron_computer.h"
#include "divtime_test_support.h"

namespace zova {
namespace {

using divtime_test::CladeKey;
using divtime_test::FixturePath;
using divtime_test::LoadTree;
using divtime_test::ReadCladeValues;
using divtime_test::ReadFixture;
using divtime_test::TLoadedTree;

struct TNexusExportCase {
  const char* Tree;     // Newick fixture, OUT the outgroup
  const char* Fixture;  // timetree_<Fixture>.nexus / .ape
  bool Calibrated;
  // The clade fixed at FixedAt ("": the ingroup root).
  const char* FixedClade;
  double FixedAt;
  // ape::branching.times of the timed tree and their factor here (0: none).
  const char* ApeTimes;
  double ApeFactor;
};

const TNexusExportCase NexusExportCases[] = {
    {"ultrametric_8.nwk", "ultrametric_8_relative", false, "", 0, "ultrametric_8.times", 1},
    {"ultrametric_8.nwk", "ultrametric_8_calibrated", true, "t3,t4,t5,t7", 14.400517869034396, "ultrametric_8.times",
     100},
    {"rates_40.nwk", "rates_40_calibrated", true, "", 100, "", 0},
};

int32_t NexusCladeNode(const TVelocronComputer& E, const TStringList& Names, const std::string& Key) {
  for (int32_t i = E.NoOfOtus(); i < E.NumNodes(); ++i)
    if (CladeKey(E.GetNode(i), Names) == Key) return i;
  return -1;
}

std::string NexusJoined(const std::vector<std::string>& Lines) {
  std::string s;
  for (const std::string& l : Lines) s += l + "\n";
  return s;
}

TEST(TimeTreeNexus, ApeReadsTheEnginesTimesFromTheExport) {
  const bool write = std::getenv("ZOVA_WRITE_FIXTURES") != nullptr;
  for (const TNexusExportCase& c : NexusExportCases) {
    SCOPED_TRACE(c.Fixture);
    TLoadedTree T = LoadTree(ReadFixture(c.Tree));
    TVelocronComputer E;
    ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, 20));
    const std::string fixed = c.FixedClade;
    const bool calibrated = c.Calibrated;
    if (calibrated) {
      const int32_t node = fixed.empty() ? E.Root()->des1->index : NexusCladeNode(E, T.Names, fixed);
      ASSERT_GE(node, 0);
      TDivTimesArray lo(static_cast<size_t>(E.NumNodes()), 0), hi = lo;
      lo[static_cast<size_t>(node)] = hi[static_cast<size_t>(node)] = c.FixedAt;
      ASSERT_TRUE(E.AnchorClockTree(lo, hi));
    }
    const std::string text = NexusJoined(E.GenerateNexusVelocronExport(T.Names, calibrated, true, true));
    const std::string nexusFile = std::string("timetree_") + c.Fixture + ".nexus";
    if (write) {
      std::ofstream(FixturePath(nexusFile), std::ios::binary) << text;
      continue;
    }
    ASSERT_EQ(text, ReadFixture(nexusFile)) << "the export is no longer the one ape read";

    const std::map<std::string, double> ape = ReadCladeValues(std::string("timetree_") + c.Fixture + ".ape");
    const std::map<std::string, double> truth =
        *c.ApeTimes ? ReadCladeValues(c.ApeTimes) : std::map<std::string, double>{};
    // Every ingroup clade but the ingroup's own root is read back; the
    // outgroup is not written.
    int32_t checked = 0;
    for (int32_t i = E.NoOfOtus(); i < E.NumNodes(); ++i) {
      const TVelocronTreeNode* v = E.GetNode(i);
      if (v == E.Root()) continue;
      const std::string key = CladeKey(v, T.Names);
      EXPECT_EQ(key.find("OUT"), std::string::npos);
      const double expected = calibrated ? static_cast<double>(E.DivTime(i)) : static_cast<double>(E.NodeHeight(i));
      ASSERT_EQ(ape.count(key), 1u) << key;
      EXPECT_NEAR(ape.at(key), expected, 1e-9 * std::max(1.0, expected)) << key;
      if (!truth.empty()) {
        ASSERT_EQ(truth.count(key), 1u) << key;
        EXPECT_NEAR(ape.at(key), c.ApeFactor * truth.at(key), 1e-6 * c.ApeFactor) << key;
      }
      ++checked;
    }
    EXPECT_EQ(static_cast<size_t>(checked), ape.size() - (ape.count("ntip") ? 1 : 0));
    ASSERT_EQ(ape.count("ntip"), 1u);
    EXPECT_EQ(ape.at("ntip"), E.NoOfOtus() - 1);
  }
}

}  // namespace
}  // namespace zova
