// The Alignment Explorer inside the application: the main window's roads
// open a FASTA file and a session in it, an edit is undone, and Phylogenetic
// Analysis makes the alignment the active data.
#include <QAction>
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

}  // namespace
}  // namespace zova
