// The Alignment Explorer inside the application: the main window's roads
// open a FASTA file and a session in it, an edit is undone, and Phylogenetic
// Analysis makes the alignment the active data.
#include <QAction>
#include <QPointer>
#include <QTest>
#include <fstream>

#include "alignment/align_grid.h"
#include "alignment/alignment_file_opener.h"
#include "alignment/ui/align_edit_main_form.h"
#include "alignment/ui/align_grid_view.h"
#include "main_window_fixture.h"

namespace zova {
namespace {

class AlignmentExplorerApp : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("align"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    OpenMainWindow("align_app");
    FForm->InstallAlignmentExplorer();
  }
  void TearDown() override {
    if (TAlignEditMainForm* f = AlignEditMainForm()) {
      f->AlignGrid1->MarkSaved();
      f->CheckSaveChanges();
      QTRY_VERIFY(AlignEditMainForm() == nullptr);
    }
    SetAlignmentExplorerOpener(nullptr);
    CloseMainWindow();
  }
  test::TTempDir FDir;
};

TEST_F(AlignmentExplorerApp, FastaEditUndoSessionAndAnalysis) {
  const std::string fasta = FDir / "three.fas";
  std::ofstream(fasta) << ">one\nACGTACGTAC\n>two\nACGTTCGTAC\n>three\nACGAACGTAC\n";
  // File > Open with "Align".
  FDialogs.PushReply(21);
  FForm->HandleFastaFile(fasta);
  ASSERT_TRUE(QTest::qWaitFor([] { return AlignEditMainForm() && !AlignEditMainForm()->AlignGrid1->Empty(); }, 5000));
  TAlignEditMainForm* f = AlignEditMainForm();
  TAlignGrid& g = *f->AlignGrid1;
  EXPECT_EQ(g.GetNoOfSeqs(), 3);

  // An edit and its undo.
  g.SetCursor(g.SiteIndexToColumn(3), g.FixedRows() + 1);
  g.ClearSelection();
  QTest::keyClicks(f->AlignGridView1, QStringLiteral("-"));
  EXPECT_EQ(g.RowText(1), "AC-GTTCGTAC");
  f->Act(TAlignAct::ActionUndo)->trigger();
  EXPECT_EQ(g.RowText(1), "ACGTTCGTAC");

  // Saved as a session and opened again through the main window's road.
  const std::string session = FDir / "three.zas";
  f->AskFile = [session](const std::string&, const std::string&, const std::string&, bool) { return session; };
  f->Act(TAlignAct::ActionSaveSession)->trigger();
  f->ActionCloseExecute();
  ASSERT_TRUE(g.Empty());
  EXPECT_TRUE(FForm->ProcessFile(session));
  ASSERT_EQ(g.GetNoOfSeqs(), 3);
  EXPECT_EQ(g.RowText(2), "ACGAACGTAC");

  // Phylogenetic Analysis: the alignment becomes the active data.
  ASSERT_EQ(D_InputSeqData, nullptr);
  FDialogs.PushReply(mrNo);  // not protein-coding
  f->Act(TAlignAct::ActionAnalyze)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([] { return D_InputSeqData != nullptr; }, 5000));
  EXPECT_TRUE(FForm->HasActiveData());
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 3);
  // The explorer keeps its alignment.
  EXPECT_EQ(g.GetNoOfSeqs(), 3);
}

// Quit with unsaved work in the explorer: its question is asked once, and
// after Save (done) or Discard the program goes on to close; Cancel, or a
// save whose file dialog was cancelled, keeps the program and the work.
TEST_F(AlignmentExplorerApp, QuitWithUnsavedWorkGoesOnAfterTheAnswer) {
  struct TCase {
    const char* Name;
    TModalResult Answer;
    bool SaveTo;  // the save dialog gives a file (else it is cancelled)
    bool Quits;
  };
  for (const TCase& c : {TCase{"discard", mrNo, false, true}, TCase{"save", mrYes, true, true},
                         TCase{"cancel", mrCancel, false, false}, TCase{"save cancelled", mrYes, false, false}}) {
    SCOPED_TRACE(c.Name);
    FForm->show();  // again after a quit
    int quits = 0;
    FForm->QuitHook = [&quits] { ++quits; };
    TAlignEditMainForm* f = FindAlignmentEditorWindow(true);
    QPointer<TAlignEditMainForm> guard(f);
    const std::string session = FDir / (std::string(c.Name) + ".zas");
    f->AskFile = [&c, session](const std::string&, const std::string&, const std::string&, bool) {
      return c.SaveTo ? session : std::string();
    };
    f->AlignGrid1->InsertBlankSequence();
    f->AlignGrid1->SetCursor(f->AlignGrid1->FixedCols(), f->AlignGrid1->FixedRows());
    f->AlignGrid1->TypeChar('A');
    f->InitForm();
    ASSERT_TRUE(f->AlignGrid1->Modified());

    FDialogs.Clear();
    FDialogs.PushReply(c.Answer);
    FForm->close();
    QTest::qWait(50);
    const auto shown = FDialogs.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Caption, "Save Changes?");
    EXPECT_EQ(quits, c.Quits ? 1 : 0);
    EXPECT_EQ(FForm->isVisible(), !c.Quits);
    EXPECT_EQ(guard.isNull() || !guard->isVisible(), c.Quits);
    EXPECT_EQ(std::ifstream(session).good(), c.SaveTo);
    if (guard) {
      guard->AlignGrid1->MarkSaved();
      guard->CheckSaveChanges();
      QTRY_VERIFY(AlignEditMainForm() == nullptr);
    }
  }
}

}  // namespace
}  // namespace zova
