// The calibration test on the first eight woodmouse sequences (the last of
// them the outgroup) with an ultrametric user tree whose node heights are
// known by construction: the three trees side by side, a user tree that is
// no clock tree failing the run, a stop ending it as a stop; the comparison
// of two sets of constraints, whose times scale with the anchor (fixing
// the ingroup root at 100 instead of 50 doubles every time).

#include "launch/caltest_threads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/zova_consts.h"
#include "divtime/velocron_computer.h"
#include "launch/velocron_launchers.h"
#include "launch_test_support.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/tree_fixtures.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

constexpr int32_t NumTaxa = 8;

// A caterpillar over the names: taxa 0 and 1 join at height 1, taxon k
// joins the clade below at height k (k = 2..6), the outgroup (taxon 7) at
// the root. With Skew the first taxon's branch is 0.5 longer.
std::string Caterpillar(const TStringList& Names, bool Skew) {
  std::string S = "(" + Names[0] + ":" + (Skew ? "1.5" : "1") + "," + Names[1] + ":1)";
  for (int32_t k = 2; k < NumTaxa - 1; ++k) S = "(" + S + ":1," + Names[k] + ":" + std::to_string(k) + ")";
  return "(" + S + ":1," + Names[NumTaxa - 1] + ":" + std::to_string(NumTaxa - 1) + ");";
}

struct TCalTestRun {
  test::TAlignment Data = test::ReadFasta("woodmouse.fasta");
  TAnalysisInfo Info;

  explicit TCalTestRun(bool Skew) {
    while (Data.Seqs.Count() > NumTaxa) {
      Data.Seqs.Delete(Data.Seqs.Count() - 1);
      Data.Names.Delete(Data.Names.Count() - 1);
    }
    Info.InitialUsrOperation = dtdoCalTest;
    Info.MyDistPack = std::make_unique<TDistPack>();
    Info.MyDistPack->AddType(gdOneNuc);
    Info.MyDistPack->AddType(gdHKY);
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MySeqStrings = &Data.Seqs;
    Info.MyOtuNames.Assign(Data.Names);
    Info.NoOfSeqs = NumTaxa;
    Info.NoOfSites = static_cast<int32_t>(Data.Seqs[0].size());
    Info.NumberOfThreads = 1;
    Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
    auto List = std::make_unique<TTreeList>();
    EXPECT_TRUE(List->ImportFromNewick(Caterpillar(Data.Names, Skew), &Info.MyOtuNames));
    List->Items(0)->SetIsOutgroupMember(NumTaxa - 1, true);
    List->SetIsRooted(true);
    Info.SetMyOriTreeList(std::move(List));
  }
  ~TCalTestRun() { Info.MySeqStrings = nullptr; }

  std::unique_ptr<TCalTestThread> Make() {
    auto T = std::make_unique<TCalTestThread>();
    T->FreeOnTerminate = false;
    T->SetAnalysisInfo(&Info, Info.AnalysisSummary.get());
    return T;
  }
  TMLTreeAnalyzer& Analyzer() { return *dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get()); }
};

// Height of every internal node of T (along first descendants).
std::vector<double> Heights(const TTreeData& T) {
  const int32_t n = T.NoOfOTUs();
  std::vector<double> H(static_cast<size_t>(2 * n - 1), 0.0);
  for (int32_t v = n; v < 2 * n - 1; ++v)
    for (int32_t u = v; u >= n; u = T.GetNode(u - n).des1)
      H[static_cast<size_t>(v)] += T.GetBLen(T.GetNode(u - n).des1);
  return H;
}

TEST(CalTestThread, KeepsTheUsersTheVelocronAndTheFittedTreeSideBySide) {
  TCalTestRun R(false);
  auto T = R.Make();
  T->Start();
  T->WaitFor();
  ASSERT_TRUE(T->IsSuccess) << T->GetLogText();
  ASSERT_FALSE(T->Canceled());
  TTreeList& List = *R.Info.MyOriTreeList;
  ASSERT_EQ(List.NoOfTrees(), 3);
  // The user's tree is last and unchanged: its heights are 1..6 and 7.
  const std::vector<double> User = Heights(*List.Items(2));
  ASSERT_EQ(T->UserTimeNodes().size(), static_cast<size_t>(2 * NumTaxa - 1));
  std::vector<double> Want;
  for (int32_t v = NumTaxa; v < 2 * NumTaxa - 1; ++v) Want.push_back(User[static_cast<size_t>(v)]);
  std::sort(Want.begin(), Want.end());
  for (size_t k = 0; k < Want.size(); ++k) EXPECT_NEAR(Want[k], static_cast<double>(k + 1), 1e-12);
  for (int32_t v = NumTaxa; v < 2 * NumTaxa - 1; ++v) {
    EXPECT_EQ(T->UserTimeNodes()[static_cast<size_t>(v)]->NodeIndex, v);
    EXPECT_NEAR(T->UserTimeNodes()[static_cast<size_t>(v)]->Stats, User[static_cast<size_t>(v)], 1e-9) << v;
  }
  // The Velocron copy carries the time tree's heights; the fitted copy the
  // fit's lengths with their distances to the taxa.
  const std::vector<double> Time = Heights(*List.Items(0));
  for (int32_t v = NumTaxa; v < 2 * NumTaxa - 2; ++v)
    EXPECT_NEAR(T->VelocronNodes()[static_cast<size_t>(v)]->Stats, Time[static_cast<size_t>(v)], 1e-9) << v;
  EXPECT_TRUE(List.Items(1)->isSE());
  int32_t WithDistances = 0;
  for (int32_t v = NumTaxa; v < 2 * NumTaxa - 1; ++v)
    if (T->MLBlensNodes()[static_cast<size_t>(v)]->GetHasPatristicDists()) ++WithDistances;
  EXPECT_EQ(WithDistances, NumTaxa - 1);
  EXPECT_FALSE(R.Info.LogLikelihoodWithoutClock.empty());
}

// A user tree that is no clock tree fails the run (IsSuccess false, the
// reason in the log) after the time tree was stored; a stop during the fit
// is a stop: cancelled, nothing stored.
TEST(CalTestThread, AUserTreeOffTheClockFailsAndAStopIsAStop) {
  {
    TCalTestRun R(true);
    auto T = R.Make();
    T->Start();
    T->WaitFor();
    EXPECT_FALSE(T->IsSuccess);
    EXPECT_FALSE(T->Canceled());
    EXPECT_NE(T->GetLogText().find("User-provided tree is not linearized"), std::string::npos) << T->GetLogText();
    EXPECT_EQ(R.Info.MyOriTreeList->NoOfTrees(), 3);
  }
  {
    TCalTestRun R(false);
    auto T = R.Make();
    TCalTestThread* Raw = T.get();
    T->SubTaskCheckCancel = [Raw](int32_t, const std::string&) {
      Raw->Terminate();
      return true;
    };
    T->Start();
    T->WaitFor();
    EXPECT_TRUE(T->Canceled()) << T->GetLogText();
    EXPECT_EQ(R.Info.MyOriTreeList->NoOfTrees(), 1);
    EXPECT_TRUE(T->UserTimeNodes().empty());
  }
}

std::unique_ptr<TCaltesterCalibrationTime> Fixed(const TAnalysisInfo& Info, int32_t a, int32_t b, double Time, bool X,
                                                 bool Y) {
  auto c = std::make_unique<TCaltesterCalibrationTime>();
  c->NodeA = Info.MyOtuNames[a];
  c->NodeB = Info.MyOtuNames[b];
  c->NodeIDA = a;
  c->NodeIDB = b;
  c->MinTime = c->MaxTime = Time;
  c->SelectedForXAxis = X;
  c->SelectedForYAxis = Y;
  return c;
}

TEST(CompareConstraintsThread, EachAxisHasItsOwnCalibrationsOrTheComparisonIsRefused) {
  TCalTestRun R(false);
  TMLTreeAnalyzer Empty(nullptr, nullptr, nullptr);
  const TTreeData& Tree = *R.Info.MyOriTreeList->Items(0);
  struct TCase {
    std::vector<std::pair<bool, bool>> Marks;  // x, y per calibration
    const char* Error;
  } Cases[] = {{{}, MsgNoCalibrations},
               {{{false, true}}, MsgNoXAxisCalibrations},
               {{{false, false}}, MsgNoXAxisCalibrations},
               {{{true, false}}, MsgNoYAxisCalibrations},
               {{{true, true}}, nullptr},
               {{{true, false}, {false, true}, {true, true}}, nullptr}};
  for (const TCase& c : Cases) {
    TCalibrations Cal;
    for (const auto& [X, Y] : c.Marks) Cal.Add(Fixed(R.Info, 0, 6, 10, X, Y));
    if (c.Error) {
      try {
        TCompareConstraintsThread T(Tree, Cal, R.Info, Empty);
        ADD_FAILURE() << "accepted " << c.Marks.size() << " calibrations";
      } catch (const EZovaError& E) {
        EXPECT_STREQ(E.what(), c.Error);
      }
      continue;
    }
    TCompareConstraintsThread T(Tree, Cal, R.Info, Empty);
    int32_t X = 0, Y = 0;
    for (const auto& [x, y] : c.Marks) {
      X += x;
      Y += y;
    }
    EXPECT_EQ(T.XAxisCalibrations().Count(), X);
    EXPECT_EQ(T.YAxisCalibrations().Count(), Y);
  }
}

TEST(CompareConstraintsThread, DoublingTheAnchorDoublesEveryTime) {
  TCalTestRun R(false);
  {
    auto T = R.Make();
    T->Start();
    T->WaitFor();
    ASSERT_TRUE(T->IsSuccess) << T->GetLogText();
  }
  // The ingroup root (the common ancestor of taxa 0 and 6) at 100 on the x
  // axis and at 50 on the y axis.
  TCalibrations Cal;
  Cal.Add(Fixed(R.Info, 0, 6, 100, true, false));
  Cal.Add(Fixed(R.Info, 0, 6, 50, false, true));
  TCompareConstraintsThread C(*R.Info.MyOriTreeList->Items(1), Cal, R.Info, R.Analyzer());
  C.FreeOnTerminate = false;
  C.Start();
  C.WaitFor();
  ASSERT_TRUE(C.IsSuccess) << C.ResultMessage;
  ASSERT_EQ(C.XAxisTimes.size(), static_cast<size_t>(2 * NumTaxa - 1));
  ASSERT_EQ(C.YAxisTimes.size(), C.XAxisTimes.size());
  // Every internal node (the root beyond the outgroup's split included)
  // has twice the time; the calibrated node (and any joined to it by a
  // branch of length 0) sits at 100.
  int32_t Compared = 0, AtAnchor = 0;
  for (size_t i = NumTaxa; i < C.XAxisTimes.size(); ++i) {
    const double x = static_cast<double>(C.XAxisTimes[i]), y = static_cast<double>(C.YAxisTimes[i]);
    ASSERT_GT(y, 0.0) << i;
    EXPECT_NEAR(x, 2 * y, 1e-6 * x) << i;
    if (std::fabs(x - 100) < 1e-6) ++AtAnchor;
    ++Compared;
  }
  EXPECT_EQ(Compared, NumTaxa - 1);
  EXPECT_GE(AtAnchor, 1);  // the fit leaves some branches of the caterpillar at 0
}

// The launcher: a finished test reaches its result callback with the three
// trees and the local clock; a failed one says why and reaches nothing; a
// tree without an outgroup starts nothing and stays with the caller. Every
// run is uncounted at its end.
class CalTestLaunch : public test::LaunchTest {};

TEST_F(CalTestLaunch, AFinishedTestReachesItsCallbackAFailedOneSaysWhy) {
  struct TCase {
    bool Skew;
    bool Outgroup;
    const char* Message;  // null: a result
  } Cases[] = {{false, true, nullptr},
               {true, true, "User-provided tree is not linearized"},
               {false, false, "No outgroup has been defined but it is required for the divizezo analysis"}};
  for (const TCase& c : Cases) {
    Dialogs.Clear();
    TCalTestRun R(c.Skew);
    auto Info = std::make_unique<TAnalysisInfo>();
    Info->InitialUsrOperation = dtdoCalTest;
    Info->MyDistPack = std::make_unique<TDistPack>();
    Info->MyDistPack->AddType(gdOneNuc);
    Info->MyDistPack->AddType(gdHKY);
    Info->MyTreePack = std::make_unique<TTreePack>();
    Info->MySeqStrings = &R.Data.Seqs;
    Info->MyOtuNames.Assign(R.Data.Names);
    Info->NoOfSeqs = NumTaxa;
    Info->NoOfSites = R.Info.NoOfSites;
    Info->AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
    auto List = std::make_unique<TTreeList>();
    List->Assign(*R.Info.MyOriTreeList);
    List->SetIsRooted(false);
    if (!c.Outgroup) List->Items(0)->SetIsOutgroupMember(NumTaxa - 1, false);
    Info->SetMyOriTreeList(std::move(List));
    int32_t Results = 0, Trees = 0;
    TClockType Clock = ctGlobal;
    auto OnResult = [&](TAnalysisInfo& Done, const TCalTestThread& T) {
      ++Results;
      Trees = Done.MyOriTreeList->NoOfTrees();
      Clock = Done.ClockType;
      EXPECT_EQ(T.UserTimeNodes().size(), static_cast<size_t>(2 * NumTaxa - 1));
      Done.MySeqStrings = nullptr;
    };
    if (!c.Outgroup) {
      try {
        RunCalibrationTest(Info, OnResult);
        ADD_FAILURE() << "started without an outgroup";
      } catch (const EZovaError& E) {
        EXPECT_STREQ(E.what(), c.Message);
      }
      ASSERT_NE(Info, nullptr);
      Info->MySeqStrings = nullptr;
      continue;
    }
    RunCalibrationTest(Info, OnResult);
    EXPECT_EQ(Info, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Results > 0 || !Dialogs.Shown().empty(); }, 30000));
    WaitUntil([] { return false; }, 50);
    if (c.Message) {
      EXPECT_EQ(Results, 0);
      ASSERT_FALSE(Messages().empty());
      EXPECT_NE(Messages().back().find(c.Message), std::string::npos) << Messages().back();
    } else {
      EXPECT_EQ(Results, 1) << ::testing::PrintToString(Messages());
      EXPECT_EQ(Trees, 3);
      EXPECT_EQ(Clock, ctLocal);
    }
    EXPECT_FALSE(MultiThreadedCalcRunning.load());
    EXPECT_EQ(NumSingleThreadedMLRuns.load(), 0);
  }
}

TEST(CaltestTreeData, KeepsItsSecondTimesFromAPlainTreeAndCopiesThemFromItsKind) {
  TTreeList L;
  ASSERT_TRUE(L.ImportFromNewick("(((A:1,B:1):2,C:3):1,D:4);"));
  TCaltestTreeData T(4, true, false, false);
  TSimpleTreeDataAdapter A;
  A.SetTreeData(*L.Items(0), true, L.OTUNameList(), false);
  ASSERT_TRUE(GetDivergenceTimes(A, T));
  std::vector<double> Times{T.GetOtherDivTime(0), T.GetOtherDivTime(1), T.GetOtherDivTime(2)};
  std::sort(Times.begin(), Times.end());
  EXPECT_EQ(Times, (std::vector<double>{1, 3, 4}));
  const std::vector<double> Before{T.GetOtherDivTime(0), T.GetOtherDivTime(1), T.GetOtherDivTime(2)};
  T.Assign(*L.Items(0));
  EXPECT_EQ((std::vector<double>{T.GetOtherDivTime(0), T.GetOtherDivTime(1), T.GetOtherDivTime(2)}), Before);
  TCaltestTreeData Copy(4, true, false, false);
  Copy.Assign(T);
  EXPECT_EQ((std::vector<double>{Copy.GetOtherDivTime(0), Copy.GetOtherDivTime(1), Copy.GetOtherDivTime(2)}), Before);
  // Off the clock: the heights are not times.
  TTreeList Skew;
  ASSERT_TRUE(Skew.ImportFromNewick("(((A:1,B:2):2,C:3):1,D:4);"));
  A.SetTreeData(*Skew.Items(0), true, Skew.OTUNameList(), false);
  EXPECT_FALSE(GetDivergenceTimes(A, T));
}

}  // namespace
}  // namespace zova
