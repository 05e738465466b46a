// The user-tree analysis thread end to end (descriptor in, optimised tree
// and analyzer out), its outcomes for bad input and cancellation, and the
// relay of sub-task progress.

#include "mlanalysis/ml_tree_analyze_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "mlanalysis/ml_clock_test_thread.h"
#include "mlanalysis/ml_fixtures.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/recording_dialogs.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using mltest::TRecordingProgress;

// A descriptor of a user-tree analysis over Seqs with the JC model (optional
// gamma) and the given Newick tree.
struct TUserTreeRun {
  TUserTreeRun(TStringList ASeqs, TStringList Names, std::string Newick,
               TDistTreeDlgOption Kind = dtdoMLComputeUserTreeBLens)
      : Seqs(std::move(ASeqs)) {
    Info.InitialUsrOperation = Kind;
    Info.MySeqStrings = &Seqs;
    Info.MyOtuNames = std::move(Names);
    Info.NoOfSeqs = Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(Seqs[0].size());
    Info.MyUserNewickTree = std::move(Newick);
    Info.MyDistPack = std::make_unique<TDistPack>();
    Info.MyDistPack->AddType(gdOneNuc);
    Info.MyDistPack->AddType(gdJukesCantor);
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MyTreePack->AddType(ttUserTree);
    Info.NumberOfThreads = 2;
    Info.MLSearchFilter = -1;
    Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
    Progress.SetAnalysisInfo(&Info);
  }

  // Runs a thread made and set up here (Setup may change it) and waits; a
  // clock test's thread for the clock-test kind.
  TMLTreeAnalyzeThread& Run(const std::function<void(TMLTreeAnalyzeThread&)>& Setup = {}) {
    if (Info.InitialUsrOperation == dtdoMLClockTest)
      Thread = std::make_unique<TMLClockTestThread>(nullptr);
    else
      Thread = std::make_unique<TMLTreeAnalyzeThread>(nullptr);
    Thread->FreeOnTerminate = false;
    Thread->SetProgressDlg(&Progress);
    Thread->DoOptimizeBLens = true;
    Thread->DoOptimizeParams = true;
    if (Setup) Setup(*Thread);
    Thread->Start();
    Thread->WaitFor();
    return *Thread;
  }

  TMLTreeAnalyzer* Analyzer() const { return dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get()); }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < Thread->Log().Count(); ++i) lines.push_back(Thread->Log()[i]);
    return lines;
  }
  bool SummaryHas(const std::string& Prefix) const {
    const auto& values = dynamic_cast<TBasicAnalysisSummary&>(*Info.AnalysisSummary).CalculatedValues;
    return std::any_of(values.begin(), values.end(), [&](const std::string& v) { return v.rfind(Prefix, 0) == 0; });
  }

  TStringList Seqs;
  TAnalysisInfo Info;
  TRecordingProgress Progress;
  std::unique_ptr<TMLTreeAnalyzeThread> Thread;
};

TUserTreeRun TenTaxaRun(TDistTreeDlgOption Kind = dtdoMLComputeUserTreeBLens,
                        std::string Newick = mltest::TenTaxaNewick()) {
  return TUserTreeRun(mltest::TenTaxaDna(), mltest::TenTaxaNames(), std::move(Newick), Kind);
}

TEST(MLTreeAnalyzeThread, UserTreeAnalysisMatchesIqTreeAndHandsTheAnalyzerToTheDescriptor) {
  mltest::TAlignment data = mltest::ReadFasta("laurasiatherian.fasta");
  TUserTreeRun run(data.Seqs, data.Names, mltest::ReadText("laurasiatherian.nwk"));
  TMLTreeAnalyzeThread& t = run.Run();
  ASSERT_TRUE(t.IsSuccess) << t.GetLogText();
  EXPECT_FALSE(t.Canceled());
  EXPECT_EQ(t.ReturnValue, 0);

  TMLTreeAnalyzer* a = run.Analyzer();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(t.MLTreeAnalyzer, a);
  EXPECT_FALSE(a->IsDoingTreeSearch);
  // Jukes-Cantor leaves no choice of frequencies: the same model as IQ-TREE's.
  EXPECT_NEAR(static_cast<double>(a->GetLogLikelihood()), mltest::IqTreeLnL("laurasiatherian", "JC"), 0.05);

  ASSERT_EQ(run.Info.MyOriTreeList->NoOfTrees(), 1);
  const TTreeData& result = *run.Info.MyOriTreeList->Items(0);
  EXPECT_TRUE(result.isBLen());
  EXPECT_TRUE(result.isSE());
  EXPECT_GT(result.GetSBL(), 0.0);

  // Nothing in the analyzer points into the thread any more.
  EXPECT_FALSE(a->CheckCancel);
  EXPECT_FALSE(a->SubTaskCheckCancel);
  EXPECT_FALSE(a->MLTree->SubTaskCheckCancel);
  EXPECT_TRUE(run.Progress.Registered.empty());
  EXPECT_TRUE(run.Progress.HasRow("Status=Optimizing tree"));
  EXPECT_TRUE(run.Progress.HasRow("Log Likelihood=-54,2"));  // two decimals with separators
  EXPECT_TRUE(run.SummaryHas("ML Tree Analysis Execution Time="));

  // A copied descriptor carries its own analyzer with the same fit.
  TAnalysisInfo copy;
  copy.Assign(run.Info);
  auto* copied = dynamic_cast<TMLTreeAnalyzer*>(copy.MyMLAnalyzer.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, a);
  EXPECT_NEAR(static_cast<double>(copied->GetLogLikelihood()), static_cast<double>(a->GetLogLikelihood()), 1e-6);
}

TEST(MLTreeAnalyzeThread, BadInputEndsAsAFailureWithTheReasonInTheLog) {
  struct Case {
    const char* Name;
    std::string Newick;
    bool UserTree;
    std::vector<std::string> Log;
  };
  const std::vector<Case> cases = {
      {"unreadable tree",
       "((t1,t2),(t3",
       true,
       {"failed to load the newick string: The left parenthesis at column 10 of tree 1 is not closed before the end "
        "of the text"}},
      {"no user tree", mltest::TenTaxaNewick(), false, {}},
  };
  TScopedRecordingDialogs dialogs;  // the tree reader asks about the missing semicolon
  for (const Case& c : cases) {
    TUserTreeRun run = TenTaxaRun(dtdoMLComputeUserTreeBLens, c.Newick);
    if (!c.UserTree) run.Info.MyTreePack->Clear();
    TMLTreeAnalyzeThread& t = run.Run();
    EXPECT_FALSE(t.IsSuccess) << c.Name;
    EXPECT_FALSE(t.Canceled()) << c.Name;
    EXPECT_EQ(t.ReturnValue, 1) << c.Name;
    ASSERT_EQ(t.Log().Count(), 1) << c.Name;  // what failed, in plain words
    if (!c.Log.empty()) {
      EXPECT_EQ(run.LogLines(), c.Log) << c.Name;
    }
  }
}

// A tree whose taxa do not fit the run's fails the run with the reason
// naming them (it used to give the whole Newick text), in each analysis that
// reads its user tree on the worker.
TEST(MLTreeAnalyzeThread, ATreeWhoseTaxaDoNotFitFailsTheRunNamingThem) {
  const std::pair<const char*, TDistTreeDlgOption> kinds[] = {
      {"branch lengths", dtdoMLComputeUserTreeBLens},
      {"ancestral states", dtdoMLInferAncSeq},
      {"clock test", dtdoMLClockTest},
  };
  const std::pair<const char*, const char*> trees[] = {
      {"((((t1,t2),t3),(t4,t5)),((t6,t7),(t8,(t9,(t10,t33)))));", "Taxa of the tree not in the data: t33."},
      {"((((t1,t2),t3),(t4,t5)),((t6,t7),(t8,t9)));", "Taxa of the data not in the tree: t10."},
      {"((((t1,t2),t3),(t4,t5)),((t6,t7),(t8,(t9,(t10,t2)))));", "Taxa more than once in the tree: t2."},
      {"((((t1,t1),t3),(t4,t5)),((t6,x),(t8,(t9,y))));",
       "Taxa of the data not in the tree: t2, t7 and t10. Taxa of the tree not in the data: x and y. Taxa more than "
       "once in the tree: t1."},
  };
  for (const auto& [kind, op] : kinds) {
    for (const auto& [newick, reason] : trees) {
      SCOPED_TRACE(std::string(kind) + ": " + newick);
      TUserTreeRun run = TenTaxaRun(op, newick);
      TMLTreeAnalyzeThread& t = run.Run();
      EXPECT_FALSE(t.IsSuccess);
      EXPECT_EQ(run.LogLines(), std::vector<std::string>{std::string("failed to load the newick string: ") + reason});
    }
  }
}

TEST(MLTreeAnalyzeThread, AGlobalClockGivesAClockTreeRootedOnTheOutgroup) {
  TUserTreeRun run = TenTaxaRun();
  run.Info.MyTreePack->AddType(ttClock);
  const TStringList Groups({"t9=outgroup", "t10=outgroup"});
  TMLTreeAnalyzeThread& t = run.Run([&](TMLTreeAnalyzeThread& th) { th.GroupNames = &Groups; });
  ASSERT_TRUE(t.IsSuccess) << ::testing::PrintToString(run.LogLines());
  const TTreeData& clock = *run.Info.MyOriTreeList->Items(0);
  // Every tip as far from the root as every other, the outgroup on one side.
  TSimpleTreeDataAdapter a;
  a.SetTreeData(clock, true, run.Info.MyOtuNames);
  EXPECT_TRUE(a.IsUltrametric());
  const TSimpleTreeNode* root = a.Root();
  const TSimpleTreeNode* t9 = a.GetOtuNode("t9");
  EXPECT_TRUE(t9->Ancestor->Ancestor == root || t9->Ancestor == root);
}

TEST(MLTreeAnalyzeThread, StopDuringTheAnalysisEndsCancelledAndGivesTheCallbacksBack) {
  TUserTreeRun run = TenTaxaRun();
  std::atomic<int> relayed{0};
  TMLTreeAnalyzeThread& t = run.Run([&](TMLTreeAnalyzeThread& th) {
    // The sub-task panel's Stop, pressed at the first report.
    th.SubTaskCheckCancel = [&](int32_t, const std::string&) {
      ++relayed;
      return true;
    };
  });
  EXPECT_TRUE(t.Canceled());
  EXPECT_TRUE(t.IsSuccess);
  EXPECT_EQ(run.LogLines(), std::vector<std::string>{"user tree analysis cancelled"});
  EXPECT_EQ(relayed.load(), 1);  // later asks see the terminate request first
  // Stopped before the likelihood tree existed: no log likelihood to show.
  EXPECT_FALSE(run.Progress.HasRow("Log Likelihood"));
  ASSERT_NE(run.Analyzer(), nullptr);  // the descriptor still owns it
  EXPECT_TRUE(run.Analyzer()->IsCancelled.load());
  EXPECT_FALSE(run.Analyzer()->SubTaskCheckCancel);
  EXPECT_TRUE(run.SummaryHas("ML Tree Analysis Start Time="));  // the end records still run
}

TEST(MLTreeAnalyzeThread, ATerminateBeforeTheStartOnlyMarksTheThreadCancelled) {
  TUserTreeRun run = TenTaxaRun();
  TMLTreeAnalyzeThread& t = run.Run([](TMLTreeAnalyzeThread& th) { th.Terminate(); });
  EXPECT_TRUE(t.Canceled());
  EXPECT_TRUE(t.IsSuccess);
  EXPECT_EQ(t.Log().Count(), 0);
  EXPECT_EQ(run.Analyzer(), nullptr);
  EXPECT_FALSE(run.SummaryHas("ML Tree Analysis"));
}

TEST(MLTreeAnalyzeThread, SubTaskStopTakesEffectFromTheNextCall) {
  TMLTreeAnalyzeThread t(nullptr);
  int calls = 0;
  t.SubTaskCheckCancel = [&](int32_t p, const std::string& s) {
    ++calls;
    EXPECT_EQ(p, 40);
    EXPECT_EQ(s, "step");
    return true;
  };
  EXPECT_FALSE(t.SubTaskCheckCancelFunc(40, "step"));
  EXPECT_TRUE(t.Canceled());
  EXPECT_TRUE(t.SubTaskCheckCancelFunc(40, "step"));
  EXPECT_EQ(calls, 1);
}

TEST(MLTreeAnalyzeThread, OutgroupOfTheGroupListIsMarkedForAncestralAnalyses) {
  TUserTreeRun run = TenTaxaRun(dtdoMLInferAncSeq);
  TStringList groups{"t9=OutGroup", "t3=ingroup", "nobody=outgroup"};
  TMLTreeAnalyzeThread& t = run.Run([&](TMLTreeAnalyzeThread& th) { th.GroupNames = &groups; });
  ASSERT_TRUE(t.IsSuccess) << t.GetLogText();
  const TTreeData& tree = *run.Info.MyOriTreeList->Items(0);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(tree.IsOutgroupMember(i), i == 8) << i;
}

TEST(MLTreeAnalyzeThread, EvolutionaryProbabilitiesKeepTheUserTree) {
  // With the user's times kept the tree is not rooted on the outgroup, and
  // the descriptor's list keeps the user's tree with its own lengths.
  TUserTreeRun run = TenTaxaRun(
      dtdoEpML, "((((t1:1,t2:1):1,t3:2):1,(t4:1.5,t5:1.5):1.5):1,((t6:1,t7:1):2,(t8:2,(t9:1,t10:1):1):1):1);");
  run.Info.KeepUserTreeTimes = true;
  TMLTreeAnalyzeThread& t = run.Run();
  ASSERT_TRUE(t.IsSuccess) << t.GetLogText();
  EXPECT_FALSE(run.Analyzer()->NeedsRootByOutgroup);
  ASSERT_EQ(run.Info.MyOriTreeList->NoOfTrees(), 1);
  EXPECT_DOUBLE_EQ(run.Info.MyOriTreeList->Items(0)->GetBLen(0), 1.0);
}

TEST(MLTreeAnalyzeThread, LittleBootstrapReplicateLeavesTheProgressRowsAlone) {
  TUserTreeRun run = TenTaxaRun();
  PArrayOfInt weights(41, 1);  // every site once; entry 0 unused
  weights[0] = 0;
  TMLTreeAnalyzeThread& t = run.Run([&](TMLTreeAnalyzeThread& th) {
    th.BootTable = &weights;
    th.BootTableNoOfSites = 400;
  });
  ASSERT_TRUE(t.IsSuccess) << t.GetLogText();
  TMLTreeAnalyzer& a = *run.Analyzer();
  EXPECT_TRUE(a.IsLittleBootstrap);
  EXPECT_EQ(a.GetNoOfSites(), 400);
  EXPECT_EQ(a.OptimizeMessage, "skip-status-update");
  EXPECT_FALSE(run.Progress.HasRow("Status=Optimizing tree"));
  EXPECT_LT(a.GetLogLikelihood(), 0.0L);
}

// A failure is told in its own words, never by the exception's class.
TEST(MLTreeThread, MessagesReachTheUserThroughTheDialogs) {
  TScopedRecordingDialogs dialogs;
  TMLTreeAnalyzeThread t(nullptr);
  t.SynchronizeErrorMessage(EZovaError("bad data"));
  t.SynchronizeAbortMessage("stopped");
  t.SynchronizeErrorMessage(std::bad_alloc());
  const auto shown = dialogs.Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].Msg, "bad data");
  EXPECT_EQ(shown[1].Msg, "ML calculation cancelled : stopped");
  EXPECT_EQ(shown[2].Msg.rfind("The likelihood analysis failed: ", 0), 0u) << shown[2].Msg;
  EXPECT_EQ(shown[2].Msg.find("EOutOfMemory"), std::string::npos);
}

}  // namespace
}  // namespace zova
