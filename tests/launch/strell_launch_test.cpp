// The Strell launcher's refusals, the program-wide Strell flag, which must
// not turn later least-squares trees into placements, and a placement end to
// end: the query aligned by our ClustalW, its distances, the placement thread.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "alignment/align_command.h"
#include "data/data_services.h"
#include "launch/strell_launcher.h"
#include "launch_test_support.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using test::LaunchTest;

class StrellLaunch : public LaunchTest {};

// A request that names no aligner is refused; one whose aligner the set-up
// did not install stops with a developer error. Neither computes anything.
TEST_F(StrellLaunch, ARequestWithoutAnAlignerSaysSoAndComputesNothing) {
  LoadWoodmouse();
  struct TCase {
    std::vector<TProcessType> Types;
    std::string Message;
  };
  const std::vector<TCase> Cases = {
      {{ppAnalyzeUserTree, ppLeastSquares, ppStrell}, "Strell analysis is not yet supported for this version of ZOVA."},
      {{ppAnalyzeUserTree, ppMuscle, ppStrell}, MsgStrellAlignerNotInstalled},
  };
  const std::string Tree = std::string(ZOVA_TEST_DATA_DIR) + "/launch/woodmouse_rooted.nwk";
  for (const TCase& c : Cases) {
    Dialogs.Clear();
    Dialog->SetScript([Tree](TAnalysisPrefs& P) { return test::WithTreeFile(P, Tree, {}); });
    {
      TProcessPack Pack;
      for (TProcessType t : c.Types) Pack.AddProcessType(t);
      ProcessStrellSeqCommand(Pack);
    }
    WaitUntil([&] { return !Dialogs.Shown().empty(); }, 5000);
    ASSERT_EQ(Messages().size(), 1u) << c.Message;
    EXPECT_EQ(Messages()[0], c.Message);
    EXPECT_TRUE(Recorder.Trees.empty());
    EXPECT_TRUE(AllProgressWindowsGone());
  }
}

TEST_F(StrellLaunch, AfterAStrellRunALeastSquaresTreeIsNoPlacement) {
  IsStrellAnalysis = true;  // as a Strell run leaves it
  auto Seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
  Seqs.resize(6);
  LoadSequences(Seqs);
  const std::string Tree = Scratch / "user.nwk";
  std::ofstream(Tree) << "((No305,No304),(No306,No0906S),(No0908S,No0909S));\n";
  Dialog->SetScript([Tree](TAnalysisPrefs& P) {
    return test::WithTreeFile(P, Tree, {{"Model/Method", "p-distance"}});
  });
  Perform({ppAnalyzeUserTree, ppLeastSquares});
  WaitUntil([&] { return Recorder.Count() + Dialogs.Shown().size() > 0; }, 30000);
  IsStrellAnalysis = false;
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowDistTree");
  // The user's tree with its lengths, not one tree per placement of a taxon.
  const TTreeList& List = *Recorder.Trees[0].Info->MyOriTreeList;
  EXPECT_EQ(List.NoOfTrees(), 1);
  EXPECT_EQ(List.NoOfOTUs(), 6);
}

// Path lengths between the leaves of a tree with branch lengths.
std::vector<std::vector<double>> PathLengths(const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  std::vector<int32_t> parent(static_cast<size_t>(2 * n - 1), -1);
  for (int32_t i = 0; i < n - 1; ++i) {
    parent[static_cast<size_t>(Tree.NodeArray()[i].des1)] = n + i;
    parent[static_cast<size_t>(Tree.NodeArray()[i].des2)] = n + i;
  }
  auto ancestors = [&](int32_t v) {
    std::map<int32_t, double> up;  // node -> length from v
    double d = 0;
    for (; v >= 0; v = parent[static_cast<size_t>(v)]) {
      up[v] = d;
      // The root has no branch of its own.
      if (parent[static_cast<size_t>(v)] >= 0) d += Tree.BLenArray()[v];
    }
    return up;
  };
  std::vector<std::vector<double>> P(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0));
  for (int32_t i = 0; i < n; ++i) {
    const auto up = ancestors(i);
    for (int32_t j = 0; j < n; ++j) {
      double d = 0;
      int32_t v = j;
      while (!up.count(v)) {
        d += Tree.BLenArray()[v];
        v = parent[static_cast<size_t>(v)];
      }
      P[static_cast<size_t>(i)][static_cast<size_t>(j)] = d + up.at(v);
    }
  }
  return P;
}

// The query (No1208S less three sites) is aligned with each of eight
// woodmouse references by our ClustalW, which must open the gap where it
// belongs for the p-distances to come out; the best placement on the user
// tree is then the one an R brute force over every edge finds (ordinary
// least squares, least total length): same total and same path lengths
// between every two taxa (make_strell_fixture.R).
TEST_F(StrellLaunch, ClustalWPlacesTheQueryOnTheEdgeOfLeastTotalLength) {
  const std::string Dir = std::string(ZOVA_TEST_DATA_DIR) + "/launch/";
  std::ifstream In(Dir + "strell_placement.txt");
  std::string Word;
  double Length = 0, Next = 0;
  int32_t n = 0;
  In >> Word >> Length >> Word >> Next >> Word >> n;
  std::vector<std::string> Names(static_cast<size_t>(n));
  for (auto& Name : Names) In >> Name;
  std::vector<std::vector<double>> Expected(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0));
  for (int32_t i, j; In >> i >> j;) In >> Expected[static_cast<size_t>(i)][static_cast<size_t>(j)];
  ASSERT_EQ(n, 9);

  InstallStrellAligner();
  struct TUninstall {
    ~TUninstall() { SetStrellAligner({}); }
  } Uninstall;
  LoadFasta(Dir + "strell_refs.fas");
  TDefaultDataHost Host;
  Host.DataFileName = Dir + "strell_query.fas";
  IDataHost* Previous = SetDataHost(&Host);
  Dialog->SetScript([Dir](TAnalysisPrefs& P) {
    return test::WithTreeFile(P, Dir + "strell_user.nwk",
                              {{"Model/Method", "p-distance"}, {"Gaps/Missing Data", "Pairwise deletion"}});
  });
  TProcessPack Pack;
  for (TProcessType t : {ppAnalyzeUserTree, ppLeastSquares, ppClustalW, ppStrell}) Pack.AddProcessType(t);
  ProcessStrellSeqCommand(Pack);
  WaitUntil([&] { return Recorder.Count() + Dialogs.Shown().size() > 0; }, 60000);
  SetDataHost(Previous);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  // The query is the last taxon of the names and of the trees.
  ASSERT_EQ(Info.MyOtuNames.Count(), n);
  EXPECT_EQ(Info.MyOtuNames[n - 1], "No1208S");
  const TTreeList& Trees = *Info.MyOriTreeList;
  ASSERT_GE(Trees.NoOfTrees(), 2);
  EXPECT_NEAR(Trees[0]->Value, Length, 1e-9);
  EXPECT_NEAR(Trees[1]->Value, Next, 1e-9);
  std::map<std::string, int32_t> Row;
  for (int32_t i = 0; i < n; ++i) Row[Names[static_cast<size_t>(i)]] = i;
  const auto P = PathLengths(*Trees[0]);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) {
      int32_t a = Row.at(Info.MyOtuNames[i]), b = Row.at(Info.MyOtuNames[j]);
      if (a < b) std::swap(a, b);
      EXPECT_NEAR(P[static_cast<size_t>(i)][static_cast<size_t>(j)],
                  Expected[static_cast<size_t>(a)][static_cast<size_t>(b)], 1e-9)
          << Info.MyOtuNames[i] << " " << Info.MyOtuNames[j];
    }
}

}  // namespace
}  // namespace zova
