// The likelihood launcher end to end on woodmouse: a tree and a model
// selection reach their displays, refused and stopped runs leave no count on
// the main window and no progress window, and the kinds that start nothing
// say so. Also the outgroup question of the likelihood launchers.

#include <gtest/gtest.h>

#include "analysis/tree_pack.h"
#include "launch/ml_launch_support.h"
#include "launch/ml_launcher.h"
#include "launch_test_support.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_test_results.h"

namespace zova {
namespace {

using test::LaunchTest;

class MLLaunch : public LaunchTest {
 protected:
  // The first Taxa taxa and Sites sites of woodmouse.
  void LoadWoodmouseSubset(size_t Taxa, size_t Sites) {
    std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas");
    std::vector<std::pair<std::string, std::string>> Seqs;
    std::string Line;
    while (std::getline(In, Line)) {
      if (!Line.empty() && Line.back() == '\r') Line.pop_back();
      if (Line.empty()) continue;
      if (Line[0] == '>')
        Seqs.push_back({Line.substr(1), {}});
      else if (!Seqs.empty())
        Seqs.back().second += Line;
    }
    Seqs.resize(std::min(Taxa, Seqs.size()));
    for (auto& s : Seqs) s.second = s.second.substr(0, Sites);
    LoadSequences(Seqs);
  }
  // A tree file for the options' "User Tree File" row.
  std::string WriteTree(const std::string& Newick) {
    const std::string file = Scratch / "user.nwk";
    std::ofstream(file) << Newick << "\n";
    return file;
  }
  static TModalResult WithTreeFile(TAnalysisPrefs& P, const std::string& File, const test::TOptionChoices& Choices) {
    for (int32_t r = 1; r < P.GridRowCount(); ++r)
      if (TAnalysisSetting* Row = P.ShownRow(r); Row && Row->GetName() == "User Tree File") P.AcceptTreeFile(r, File);
    return test::ApplyChoices(P, Choices);
  }
  bool Uncounted() const { return !MultiThreadedCalcRunning.load() && NumSingleThreadedMLRuns.load() == 0; }
};

TEST_F(MLLaunch, AnMLTreeOfWoodmouseReachesTheTreeDisplayAndTheCountIsUndone) {
  LoadWoodmouse();
  Run({ppInfer, ppML}, {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}});
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowMLTree");
  const TAnalysisInfo& info = *Recorder.Trees[0].Info;
  ASSERT_TRUE(info.MyOriTreeList);
  EXPECT_EQ(info.MyOriTreeList->NoOfOTUs(), 15);
  auto* analyzer = dynamic_cast<TMLTreeAnalyzer*>(info.MyMLAnalyzer.get());
  ASSERT_NE(analyzer, nullptr);
  EXPECT_LT(static_cast<double>(analyzer->GetLogLikelihood()), 0.0);
  EXPECT_TRUE(Uncounted());
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}

TEST_F(MLLaunch, RefusedRunsSayWhyAndLeaveNothingBehind) {
  struct TCase {
    size_t Taxa;
    std::vector<TProcessType> Types;
    std::string Message;
  };
  const std::vector<TCase> cases = {
      // (the options dialog refuses these before the launcher's own checks)
      {3, {ppInfer, ppML}, "At least 4 taxa are required for likelihood phylogeny reconstruction."},
      {2, {ppModelSelML}, "At least 3 taxa are required for model selection (ml)."},
  };
  for (const TCase& c : cases) {
    LoadWoodmouseSubset(c.Taxa, 200);
    Dialogs.Clear();
    Run(c.Types, {{"Number of Threads", "1"}}, 10000);
    ASSERT_FALSE(Messages().empty()) << c.Message;
    EXPECT_NE(Messages().back().find(c.Message), std::string::npos) << Messages().back();
    EXPECT_TRUE(Recorder.Trees.empty());
    EXPECT_TRUE(Uncounted()) << c.Message;
    EXPECT_TRUE(AllProgressWindowsGone()) << c.Message;
  }
}

TEST_F(MLLaunch, TheLocalClockTestSaysItIsNotAvailableAndStartsNothing) {
  LoadWoodmouseSubset(4, 200);
  const std::string tree = WriteTree("((No305,No304),(No306,No0906S));");
  Dialog->SetScript([tree](TAnalysisPrefs& P) { return WithTreeFile(P, tree, {}); });
  {
    TProcessPack Pack;
    Pack.AddProcessType(ppMLClockLocal);
    ProcessSeqMLPhylogenyCommand(dtdoMLClockTestLocal, Pack);
  }
  WaitUntil([] { return false; }, 50);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], MsgLocalClockNotAvailable);
  EXPECT_TRUE(Uncounted());
  EXPECT_TRUE(AllProgressWindowsGone());
}

TEST_F(MLLaunch, AnEPRunWithoutAnOutgroupIsDeclinedAndUncounted) {
  LoadWoodmouseSubset(5, 200);
  const std::string tree = WriteTree("(((No305,No304),No306),(No0906S,No0908S));");
  Dialog->SetScript([tree](TAnalysisPrefs& P) { return WithTreeFile(P, tree, {{"Number of Threads", "1"}}); });
  Dialogs.PushReply(mrOk);  // yes, define one: but no outgroup dialog is installed
  {
    TProcessPack Pack;
    for (TProcessType t : {ppAncSeq, ppML, ppEpML}) Pack.AddProcessType(t);
    Pack.PerformAnalysis();
  }
  WaitUntil([&] { return Dialogs.Shown().size() >= 2; }, 10000);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "EP calculation requires that an outgroup is defined but it is not. Aborting analysis.");
  EXPECT_TRUE(Recorder.Trees.empty());
  EXPECT_TRUE(Uncounted());
  EXPECT_TRUE(AllProgressWindowsGone());
}

TEST_F(MLLaunch, ModelSelectionShowsItsTableWithEveryModelInBicOrder) {
  LoadWoodmouseSubset(6, 300);
  Run({ppModelSelML}, {{"Number of Threads", "2"}}, 120000);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowModelTestResults");
  TAnalysisInfo& info = *Recorder.Trees[0].Info;
  TModelTestResults results(info);
  auto* analyzer = dynamic_cast<TMLTreeAnalyzer*>(info.MyMLAnalyzer.get());
  ASSERT_NE(analyzer, nullptr);
  const TModelInfoList& models = *analyzer->ModelInfoList;
  ASSERT_EQ(models.Count(), 24);
  for (int32_t i = 1; i < models.Count(); ++i) EXPECT_LE(models[i - 1]->BIC, models[i]->BIC);
  EXPECT_NE(results.MatrixTableHtml().find("<TR class=\"lastRow\">"), std::string::npos);
  EXPECT_TRUE(Uncounted());  // the multithreaded flag is down again
}

TEST_F(MLLaunch, AStoppedSearchIsAStopAndUncounted) {
  LoadWoodmouse();
  Dialog->SetScript([this](TAnalysisPrefs& P) {
    const TModalResult Result = test::ApplyChoices(P, {{"Number of Threads", "1"}});
    Views.back()->Owner->SetStopButtonDown(true);
    return Result;
  });
  {
    TProcessPack Pack;
    Pack.AddProcessType(ppInfer);
    Pack.AddProcessType(ppML);
    Pack.PerformAnalysis();
  }
  WaitUntil([&] { return !Dialogs.Shown().empty() || !Recorder.Trees.empty(); }, 60000);
  // A stop either ends the search at once (cancelled) or, when the search
  // had nothing left to do, lets it finish: never an error.
  for (const std::string& m : Messages()) EXPECT_EQ(m.find("Error ("), std::string::npos) << m;
  if (Recorder.Trees.empty()) {
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("ML calculation cancelled : ", 0), 0u) << Messages()[0];
  }
  EXPECT_TRUE(Uncounted());
}

// A scripted Taxa/Groups dialog: each edit answers with the next reply and
// leaves the next count of outgroup taxa.
class TScriptedOutgroupEditor : public IOutgroupEditor {
 public:
  bool EditOutgroup() override {
    ++Edits;
    const bool ok = Replies.empty() ? false : Replies.front();
    if (!Replies.empty()) Replies.erase(Replies.begin());
    if (!Counts.empty()) {
      Count = Counts.front();
      Counts.erase(Counts.begin());
    }
    return ok;
  }
  int32_t NumActiveOutgroupMembers() const override { return Count; }
  std::vector<bool> Replies;
  std::vector<int32_t> Counts;
  int32_t Count = 0;
  int32_t Edits = 0;
};

TEST(OutgroupQuestion, TheAnswerFollowsTheKindTheQuestionAndTheDialog) {
  struct TCase {
    const char* Name;
    TDistTreeDlgOption Kind;
    std::vector<TModalResult> Answers;  // to the question, then to the "update" questions
    std::vector<bool> EditorReplies;
    std::vector<int32_t> Counts;
    TModalResult Result;
    int32_t Edits;
  };
  const std::vector<TCase> cases = {
      {"clock test cancelled", dtdoMLClockTest, {mrCancel}, {}, {}, mrCancel, 0},
      {"ancestral, no outgroup wanted", dtdoMLInferAncSeq, {mrNo}, {}, {}, mrNo, 0},
      {"ancestral, cancelled", dtdoMLInferAncSeq, {mrCancel}, {}, {}, mrCancel, 0},
      {"EP, defined at once", dtdoEpML, {mrOk}, {true}, {2}, mrOk, 1},
      {"EP, dialog closed otherwise", dtdoEpML, {mrOk}, {false}, {0}, mrAbort, 1},
      {"user tree, none chosen then one", dtdoMLComputeUserTreeBLens, {mrOk, mrOk}, {true, true}, {0, 1}, mrOk, 2},
      {"user tree, none chosen, gave up", dtdoMLComputeUserTreeBLens, {mrOk, mrCancel}, {true}, {0}, mrAbort, 1},
  };
  for (const TCase& c : cases) {
    TScopedRecordingDialogs dialogs;
    for (TModalResult a : c.Answers) dialogs.PushReply(a);
    TScriptedOutgroupEditor editor;
    editor.Replies = c.EditorReplies;
    editor.Counts = c.Counts;
    IOutgroupEditor* previous = SetOutgroupEditor(&editor);
    TAnalysisInfo info;
    info.InitialUsrOperation = c.Kind;
    EXPECT_EQ(AskUserForOutgroup(info), c.Result) << c.Name;
    EXPECT_EQ(editor.Edits, c.Edits) << c.Name;
    SetOutgroupEditor(previous);
  }
  TScopedRecordingDialogs dialogs;
  TAnalysisInfo info;
  info.InitialUsrOperation = dtdoMLTree;
  try {
    AskUserForOutgroup(info);
    ADD_FAILURE() << "a kind without an outgroup question was asked";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "invalid user operation");
  }
}

}  // namespace
}  // namespace zova
