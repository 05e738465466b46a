// Quitting the program: every question first, then the end. The real main
// window offscreen with scripted answers, a run held until it is stopped
// (with the progress window and the completion handler of a bootstrap), a
// Tree Explorer, an Alignment Explorer and a text-editor page with unsaved
// work, unticked taxa and a workflow's steps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "alignment/align_grid.h"
#include "alignment/alignment_file_opener.h"
#include "alignment/ui/align_edit_main_form.h"
#include "analysis/analysis_info.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/ui/progress_windows.h"
#include "common/string_list.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"
#include "data/input_seq_data.h"
#include "editor/editor_rules.h"
#include "editor/ui/editor_form.h"
#include "editor/ui/inner_form.h"
#include "explorers/sequence/seq_explorer_state.h"
#include "held_worker.h"
#include "main_window_fixture.h"
#include "platform/result_display.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "workflow/ui/workflow_form.h"
#include "workflow/workflow_catalogue.h"
#include "workflow/workflow_editor.h"

namespace zova {
void InstallAnalysisDispatch();

namespace {

// Result windows that a finished run would open.
struct TCountingResults final : IResultDisplay {
  void ShowTextPage(const std::vector<std::string>&, const std::string&) override { ++Shown; }
  void ShowCaptionPage(const std::string&, int32_t, int32_t) override { ++Shown; }
  void ShowMLTree(std::unique_ptr<TAnalysisInfo>&) override { ++Shown; }
  bool ShowMLBootTree(std::unique_ptr<TAnalysisInfo>&) override { return ++Shown, true; }
  int Shown = 0;
};

constexpr char PartialResultCaption[] = "Display Partial Result?";

// A run that works until it is told to stop, shown in a progress window.
// Its end is a stopped bootstrap's: it offers the partial result and shows
// it when the user says yes, then frees its progress object.
class THeldRun {
 public:
  void Start() {
    Progress = std::make_unique<TRuntimeProgress>();
    Progress->Show();
    auto* thread = new test::THeldWorker;
    thread->FreeOnTerminate = true;
    thread->OnTerminate = [this](TZOVAThread* Sender) {
      Progress->SetThread(nullptr);
      if (Sender->Terminated() &&
          Dialogs().QuestionDlg(PartialResultCaption, "View the tree of the replicates completed?",
                                TMsgDlgType::mtConfirmation, {{"Yes", mrYes}, {"No", mrNo}}, 0) == mrYes) {
        std::unique_ptr<TAnalysisInfo> result;
        ResultDisplay().ShowMLBootTree(result);
      }
      Progress.reset();
      Ended = true;
    };
    Progress->SetThread(thread);
    thread->Start();
  }
  bool GoesOn() const { return Progress && Progress->RunGoesOn(); }
  // Ends a run the test left going.
  void StopAndWait() {
    if (!Progress) return;  // never started, or ended (both on this thread)
    if (!Ended) Progress->StopUnasked();
    EXPECT_TRUE(QTest::qWaitFor([this] { return Ended.load(); }, 20000));
  }
  std::unique_ptr<TRuntimeProgress> Progress;  // freed by the run's end
  std::atomic<bool> Ended{false};
};

class Quit : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() {
    StartApplication("quit");
    InstallProgressWindows();
    // The workflow's steps need the analyses they run.
    InstallAnalysisDispatch();
  }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    OpenMainWindow("zova_quit_" + std::to_string(getpid()) +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    FForm->InstallAlignmentExplorer();
    FPreviousResults = SetResultDisplay(&FResults);
  }
  void TearDown() override {
    FRun.StopAndWait();
    if (TAlignEditMainForm* f = AlignEditMainForm()) {
      f->AlignGrid1->MarkSaved();
      f->CheckSaveChanges();
      QTRY_VERIFY(AlignEditMainForm() == nullptr);
    }
    if (EditorForm)
      for (int32_t i = 0; i < EditorForm->PageCount(); ++i) EditorForm->Page(i)->SetModified(false);
    SetAlignmentExplorerOpener(nullptr);
    VS_SeqDataExplorer = nullptr;
    SetResultDisplay(FPreviousResults);
    CloseMainWindow();
  }

  // A Tree Explorer over a small tree read from a file.
  QPointer<TTreeViewForm> OpenTreeExplorer() {
    const std::string nwk = (FUserDir / "one.nwk").string();
    std::ofstream(nwk) << "((qwerty:0.1,asdf:0.2):0.05,zxcv:0.3);\n";
    FForm->ProcessFile(nwk);
    return WaitForWindow<TTreeViewForm>(5000);
  }
  // The Alignment Explorer with a typed, unsaved sequence.
  static QPointer<TAlignEditMainForm> OpenEditedAlignment() {
    TAlignEditMainForm* f = FindAlignmentEditorWindow(true);
    f->AlignGrid1->InsertBlankSequence();
    f->AlignGrid1->SetCursor(f->AlignGrid1->FixedCols(), f->AlignGrid1->FixedRows());
    f->AlignGrid1->TypeChar('A');
    f->InitForm();
    return f;
  }
  // A text-editor page with unsaved changes.
  void OpenEditedPage() {
    FForm->OpenStringList(TStringList(std::vector<std::string>{"kept notes"}), "notes");
    ASSERT_TRUE(EditorForm);
    ASSERT_GT(EditorForm->PageCount(), 0);
    EditorForm->Page(EditorForm->PageCount() - 1)->SetModified(true);
  }
  // The workflow editor, hidden, with four steps.
  TWorkflowForm& AddWorkflowSteps() {
    TWorkflowForm& editor = *GetWorkflowForm(FForm.get());
    TStringList lines;
    for (const char* name : {"FASTA Alignment", "Neighbor-Joining Tree", "UPGMA Tree", "Tree Explorer"})
      for (const TCatalogueApp& app : CatalogueApps())
        if (app.Name == name) lines.Add(CatalogueLine(app));
    // Steps are made as the workflow mode makes them, from its template data.
    IsPrototyper = true;
    EXPECT_TRUE(editor.AddAppStoreSelections(lines));
    IsPrototyper = false;
    editor.hide();
    return editor;
  }
  std::vector<std::string> Captions() const {
    std::vector<std::string> out;
    for (const TRecordedDialog& d : FDialogs.Shown())
      out.push_back(!d.Caption.empty() ? d.Caption : !d.CheckRequest.Caption.empty() ? d.CheckRequest.Caption : d.Msg);
    return out;
  }

  THeldRun FRun;
  TCountingResults FResults;
  IResultDisplay* FPreviousResults = nullptr;
};

// The questions of a quit, in the order asked: the answer that goes on,
// and the one that cancels the quit.
struct TQuestion {
  const char* Caption;  // as Captions() names it
  TModalResult GoOn;
  TModalResult Cancel;
};
const TQuestion CalculationsQuestion{"Confirm cancel calculation", mrYes, mrNo};
const TQuestion ExitQuestion{"Closing ZOVA", mrYes, mrNo};
const TQuestion PageQuestion{"", mrNo, mrCancel};  // its caption is the page's question
const TQuestion TreeQuestion{"", mrNo, mrCancel};
const TQuestion AlignmentQuestion{"Save Changes?", mrNo, mrCancel};
const TQuestion DataQuestion{"Save Data Session?", mrNo, mrCancel};
const TQuestion WorkflowQuestion{DiscardWorkflowCaption, mrYes, mrNo};

std::string CaptionOf(const TQuestion& Q) {
  if (&Q == &PageQuestion) return SaveChangesQuestion("notes");
  if (&Q == &TreeQuestion)
    return "Exiting Tree Explorer will discard the results. Save this session to store information for the future?";
  return Q.Caption;
}

// A quit cancelled at any of its questions leaves the data, the unticked
// taxa, the run and every window as they were, and asks again from the
// start next time (the calculations only once in a run, and the exit again
// only after the data's question was cancelled); with every answer given,
// the run is stopped without its partial-result question and shows no
// result, every window closes and the data go.
TEST_F(Quit, ACancelAtAnyQuestionChangesNothingAndEveryAnswerEndsEverything) {
  ASSERT_TRUE(OpenWoodmouse());
  TD_InputSeqData* const data = D_InputSeqData;
  data->GetOtuInfoAtRow(2)->IsUsed = false;
  data->GetOtuInfoAtRow(5)->IsUsed = false;
  TSeqDataExplorerState explorer;
  explorer.SubsetChanged = true;
  VS_SeqDataExplorer = &explorer;
  FRun.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->ProgressWindowCount() == 1; }, 5000));
  OpenEditedPage();
  const QPointer<TTreeViewForm> tree = OpenTreeExplorer();
  ASSERT_TRUE(tree);
  const QPointer<TAlignEditMainForm> alignment = OpenEditedAlignment();
  TWorkflowForm& workflow = AddWorkflowSteps();
  const int32_t steps = workflow.Editor().Nodes.GetCount();
  ASSERT_GT(steps, 0);
  int quits = 0;
  FForm->QuitHook = [&quits] { ++quits; };

  bool warned = false;
  const auto askedNow = [&] {
    std::vector<const TQuestion*> asked;
    if (!warned) asked.push_back(&CalculationsQuestion);
    if (!FForm->ExitConfirmed()) asked.push_back(&ExitQuestion);
    for (const TQuestion* q : {&PageQuestion, &TreeQuestion, &AlignmentQuestion, &DataQuestion, &WorkflowQuestion})
      asked.push_back(q);
    return asked;
  };
  const auto quitAnswering = [&](const std::vector<const TQuestion*>& Asked, const TQuestion* CancelAt) {
    FDialogs.Clear();
    std::vector<std::string> expected;
    for (const TQuestion* q : Asked) {
      FDialogs.PushReply(q == CancelAt ? q->Cancel : q->GoOn, false);
      expected.push_back(CaptionOf(*q));
      if (q == CancelAt) break;
    }
    FDialogs.PushReply(mrYes);  // the partial result, were it offered
    warned = true;
    FForm->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !FForm->QuitUnderWay(); }, 30000));
    return expected;
  };

  for (const TQuestion* cancelAt : {&CalculationsQuestion, &ExitQuestion, &PageQuestion, &TreeQuestion,
                                    &AlignmentQuestion, &DataQuestion, &WorkflowQuestion}) {
    SCOPED_TRACE(CaptionOf(*cancelAt));
    const std::vector<const TQuestion*> asked = askedNow();
    ASSERT_NE(std::find(asked.begin(), asked.end(), cancelAt), asked.end());
    // The quit runs before the record is read (into locals: C++ leaves the
    // order of an assertion's two sides open).
    const std::vector<std::string> expected = quitAnswering(asked, cancelAt);
    const std::vector<std::string> captions = Captions();
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(FForm->isVisible());
    EXPECT_EQ(D_InputSeqData, data);
    EXPECT_TRUE(FForm->HasActiveData());
    EXPECT_FALSE(data->GetSeqUsed(2));
    EXPECT_FALSE(data->GetSeqUsed(5));
    EXPECT_TRUE(data->GetSeqUsed(3));
    EXPECT_TRUE(explorer.SubsetChanged);
    EXPECT_TRUE(FRun.GoesOn());
    EXPECT_FALSE(FRun.Progress->GetUserCancelled());
    EXPECT_EQ(FForm->ProgressWindowCount(), 1);
    ASSERT_TRUE(EditorForm);
    EXPECT_TRUE(EditorForm->isVisible());
    EXPECT_EQ(EditorForm->GetNumOpenFiles(), 1);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->isVisible());
    ASSERT_TRUE(alignment);
    EXPECT_TRUE(alignment->isVisible());
    EXPECT_TRUE(alignment->AlignGrid1->Modified());
    EXPECT_EQ(workflow.Editor().Nodes.GetCount(), steps);
  }

  const std::vector<std::string> expected = quitAnswering(askedNow(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 30000));
  EXPECT_EQ(Captions(), expected);
  EXPECT_TRUE(FRun.Ended);
  EXPECT_EQ(FResults.Shown, 0);
  EXPECT_FALSE(FForm->isVisible());
  EXPECT_EQ(D_InputSeqData, nullptr);
  EXPECT_FALSE(FForm->HasActiveData());
  EXPECT_FALSE(tree && tree->isVisible());
  EXPECT_FALSE(alignment && alignment->isVisible());
  EXPECT_FALSE(EditorForm && EditorForm->isVisible());
  EXPECT_EQ(TRuntimeProgress::RunsGoingOn(), 0);
}

// Quit while a calculation runs: its question, then the exit question, and
// the program's main loop ends once the run's thread has ended; the run,
// stopped by the quit, offers no partial result and shows none.
TEST_F(Quit, DuringARunTheQuestionComesAndTheMainLoopEndsWithNoResultWindow) {
  ASSERT_TRUE(OpenWoodmouse());
  const int32_t threadsBefore = TZOVAThread::LiveCount();
  FRun.Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->ProgressWindowCount() == 1; }, 5000));
  FDialogs.Clear();
  FDialogs.PushReply(mrYes);         // the running calculation
  FDialogs.PushReply(mrYes, false);  // Closing ZOVA
  FDialogs.PushReply(mrYes);         // the partial result, were it offered
  bool timedOut = false;
  QTimer::singleShot(0, FForm.get(), [this] { FForm->close(); });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&timedOut] {
    timedOut = true;
    QCoreApplication::exit(1);
  });
  watchdog.start(60000);
  const int status = QCoreApplication::exec();
  watchdog.stop();
  EXPECT_FALSE(timedOut) << "the program did not end";
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(FRun.Ended) << "the program ended before the run's thread";
  EXPECT_EQ(TZOVAThread::LiveCount(), threadsBefore);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"Confirm cancel calculation", "Closing ZOVA"}));
  EXPECT_EQ(FResults.Shown, 0);
  EXPECT_FALSE(FForm->isVisible());
  EXPECT_EQ(D_InputSeqData, nullptr);
  for (QWidget* top : QApplication::topLevelWidgets())
    EXPECT_FALSE(top->isVisible() && top->inherits("zova::TTreeViewForm")) << "a result window opened";
}

// A run that ends on its own while a question of the quit waits completes
// after the last answer: cancelled, the quit leaves it to show its result;
// with every answer given it opens nothing and the program ends.
TEST_F(Quit, ARunEndingDuringTheQuestionsShowsItsResultOnlyIfTheQuitIsCancelled) {
  // Works until told to end, then shows its tree.
  class TEndingWorker final : public TZOVAThread {
   public:
    TEndingWorker() : TZOVAThread(true) {}
    std::atomic<bool> End{false};

   protected:
    void Execute() override {
      while (!End && !Terminated()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  // Ends the run as the exit question is put, and answers once the run's
  // work is done and its completion is due.
  class TEndAtExitQuestion final : public TScopedRecordingDialogs {
   public:
    std::function<void()> AtExitQuestion;
    bool CompletionWaited = false;
    TModalResult MessageDlgCheck(const TCheckDialogRequest& Request, bool& CheckState) override {
      if (Request.Caption == "Closing ZOVA" && AtExitQuestion) {
        AtExitQuestion();
        CompletionWaited = QTest::qWaitFor([] { return TZOVAThread::CompletionsWaiting() == 1; }, 5000);
      }
      return TScopedRecordingDialogs::MessageDlgCheck(Request, CheckState);
    }
  };
  ASSERT_TRUE(OpenWoodmouse());
  int quits = 0;
  FForm->QuitHook = [&quits] { ++quits; };
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "the quit cancelled at its exit question" : "every answer given");
    FResults.Shown = 0;
    auto progress = std::make_unique<TRuntimeProgress>();
    progress->Show();
    auto* thread = new TEndingWorker;
    thread->FreeOnTerminate = true;
    std::atomic<bool> ended{false};
    thread->OnTerminate = [&](TZOVAThread*) {
      progress->SetThread(nullptr);
      std::unique_ptr<TAnalysisInfo> result;
      ResultDisplay().ShowMLBootTree(result);
      progress.reset();
      ended = true;
    };
    progress->SetThread(thread);
    thread->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FForm->ProgressWindowCount() == 1; }, 5000));
    TEndAtExitQuestion dialogs;
    dialogs.AtExitQuestion = [thread] { thread->End = true; };
    if (cancel) dialogs.PushReply(mrYes);                  // the running calculation
    dialogs.PushReply(cancel ? mrNo : mrYes, false);        // Closing ZOVA
    FForm->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FForm->QuitUnderWay() && ended; }, 30000));
    EXPECT_TRUE(dialogs.CompletionWaited) << "the run completed while the question waited";
    EXPECT_EQ(FResults.Shown, cancel ? 1 : 0);
    EXPECT_EQ(quits, cancel ? 0 : 1);
    EXPECT_EQ(FForm->isVisible(), cancel);
  }
}

}  // namespace
}  // namespace zova
