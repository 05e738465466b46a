// The Alignment Explorer window, offscreen: opening a FASTA file and a
// session, typing and undo, the enabling of its menus, pop-up menus, the
// close question, the hand-off to the analyses and the painting of only the
// visible cells.
#include "alignment/ui/align_edit_main_form.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "alignment/align_grid.h"
#include "alignment/align_grid_wait.h"
#include "alignment/handoff.h"
#include "alignment/ui/align_explorer_hooks.h"
#include "alignment/ui/align_grid_view.h"
#include "common/genetic_codes.h"
#include "explorers/ui/genetic_code_dlg.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "platform/dialogs.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova {
namespace {

using A = TAlignAct;

void WriteText(const std::string& File, const std::string& Text) {
  std::ofstream out(File, std::ios::binary);
  out << Text;
}

std::string ReadText(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh explorer for each test; the old one is closed without questions.
class AlignExplorerWindow : public ::testing::Test {
 protected:
  void SetUp() override { AlignExplorerHooks() = TAlignExplorerHooks{}; }
  void TearDown() override {
    if (TAlignEditMainForm* f = AlignEditMainForm()) {
      f->AlignGrid1->MarkSaved();
      f->CheckSaveChanges();
      QTRY_VERIFY(AlignEditMainForm() == nullptr);
    }
    AlignExplorerHooks() = TAlignExplorerHooks{};
  }

  TAlignEditMainForm* OpenFasta(const std::string& Text) {
    const std::string file = FDir / "seqs.fas";
    WriteText(file, Text);
    TAlignEditMainForm* f = ShowAlignmentFromFile(file);
    EXPECT_NE(f, nullptr);
    if (!f) return nullptr;
    // The FASTA file is read in the background.
    EXPECT_TRUE(QTest::qWaitFor([f] { return !f->AlignGrid1->Empty(); }, 5000));
    f->resize(900, 600);
    QApplication::processEvents();
    return f;
  }

  bool Enabled(TAlignEditMainForm* F, A Act) {
    F->UpdateActionsNow();
    return F->Act(Act)->isEnabled();
  }

  test::TTempDir FDir;
  TScopedRecordingDialogs FDialogs;
};

constexpr char ThreeSeqs[] = ">one\nACGTACGTAC\n>two\nACGTTCGTAC\n>three\nACG\n";

TEST_F(AlignExplorerWindow, OpensFastaTypesAndUndoes) {
  TAlignEditMainForm* f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  TAlignGrid& g = *f->AlignGrid1;
  EXPECT_EQ(g.GetNoOfSeqs(), 3);
  EXPECT_TRUE(g.GetIsDNA());
  EXPECT_TRUE(f->windowTitle().contains(QStringLiteral("seqs.fas")));
  EXPECT_TRUE(f->PageControl1->isVisible());
  EXPECT_FALSE(g.Modified());
  EXPECT_FALSE(Enabled(f, A::ActionUndo));
  // Each typed space is one gap: two spaces, two gaps.
  g.SetCursor(g.SiteIndexToColumn(1), g.FixedRows());
  g.ClearSelection();
  QTest::keyClicks(f->AlignGridView1, QStringLiteral("  "));
  EXPECT_EQ(g.RowText(0), "--ACGTACGTAC");
  // A letter a nucleotide grid does not take changes nothing; 'a' goes in as typed.
  QTest::keyClicks(f->AlignGridView1, QStringLiteral("xa"));
  EXPECT_EQ(g.RowText(0), "--aACGTACGTAC");
  EXPECT_TRUE(g.Modified());
  EXPECT_TRUE(Enabled(f, A::ActionUndo));
  f->Act(A::ActionUndo)->trigger();
  EXPECT_EQ(g.RowText(0), "--ACGTACGTAC");
  f->Act(A::ActionUndo)->trigger();
  f->Act(A::ActionUndo)->trigger();
  EXPECT_EQ(g.RowText(0), "ACGTACGTAC");
  // Undo back to the file's state is saved state again.
  EXPECT_FALSE(g.Modified());
  EXPECT_FALSE(Enabled(f, A::ActionUndo));
}

// A grid operation shows a wait window that lets events run; a FASTA file
// read meanwhile must not put its rows into the grid half-way through it.
TEST_F(AlignExplorerWindow, AFastaLoadEndingDuringAGridOperationWaitsForIt) {
  const std::string file = FDir / "seqs.fas";
  WriteText(file, ThreeSeqs);
  std::optional<TGridWait> operation;
  operation.emplace("Deleting");
  TAlignEditMainForm* f = ShowAlignmentFromFile(file);
  ASSERT_NE(f, nullptr);
  QTest::qWait(1000);  // the reader ends and its result is delivered meanwhile
  EXPECT_TRUE(f->AlignGrid1->Empty());
  operation.reset();
  EXPECT_TRUE(QTest::qWaitFor([f] { return !f->AlignGrid1->Empty(); }, 5000));
  EXPECT_EQ(f->AlignGrid1->GetNoOfSeqs(), 3);
}

TEST_F(AlignExplorerWindow, EnablingFollowsTheData) {
  TAlignEditMainForm* f = FindAlignmentEditorWindow(true);
  // Empty: only new and open.
  EXPECT_TRUE(Enabled(f, A::ActionNewFile));
  EXPECT_TRUE(Enabled(f, A::ActionOpenFile));
  for (A a : {A::ActionSaveSession, A::ActionClose, A::ActionAnalyze, A::ActionExportFASTA, A::ActionSelectAll})
    EXPECT_FALSE(Enabled(f, a)) << AlignActName(a);
  f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  for (A a : {A::ActionSaveSession, A::ActionClose, A::ActionAnalyze, A::ActionExportFASTA, A::ActionSelectAll})
    EXPECT_TRUE(Enabled(f, a)) << AlignActName(a);
  EXPECT_FALSE(Enabled(f, A::ActionDelSeq));
  f->AlignGrid1->SelectSequenceAt(1);
  EXPECT_TRUE(Enabled(f, A::ActionDelSeq));
  EXPECT_TRUE(Enabled(f, A::ActionRevComp));
  // Mark/Unmark and Find Marked Site answer different keys.
  EXPECT_NE(f->Act(A::ActionMarkSite)->shortcut(), f->Act(A::ActionFindMark)->shortcut());
  EXPECT_EQ(f->Act(A::ActionMarkSite)->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
  // Every action shortcut belongs to one action only.
  QList<QKeySequence> seen;
  for (QAction* a : f->actions()) {
    for (const QKeySequence& k : a->shortcuts()) {
      EXPECT_FALSE(seen.contains(k)) << a->objectName().toStdString() << " " << k.toString().toStdString();
      seen << k;
    }
  }
}

TEST_F(AlignExplorerWindow, MarkSiteByKeyAndFindIt) {
  TAlignEditMainForm* f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  TAlignGrid& g = *f->AlignGrid1;
  // The window's shortcuts fire only in the active window. Without a window
  // manager (a bare X server) a request to activate it may go unanswered: the
  // application is then told directly.
  f->activateWindow();
  if (!QTest::qWaitForWindowActive(f, 1000)) QApplication::setActiveWindow(f);
  ASSERT_EQ(QApplication::activeWindow(), f);
  f->AlignGridView1->setFocus();
  g.SetCursor(g.SiteIndexToColumn(4), g.FixedRows() + 1);
  g.ClearSelection();
  QTest::keyClick(f->AlignGridView1, Qt::Key_M, Qt::ControlModifier);
  EXPECT_EQ(g.GetSequence(1)->MarkedSite, 4);
  g.SetCursor(g.SiteIndexToColumn(9), g.FixedRows() + 1);
  g.ClearSelection();
  f->Act(A::ActionFindMark)->trigger();
  EXPECT_EQ(g.Col(), g.SiteIndexToColumn(4));
  // A row without a mark says so.
  g.SetCursor(g.SiteIndexToColumn(2), g.FixedRows());
  f->Act(A::ActionFindMark)->trigger();
  ASSERT_FALSE(FDialogs.Shown().empty());
  EXPECT_EQ(FDialogs.Shown().back().Msg, "No site has been marked.");
}

TEST_F(AlignExplorerWindow, RightClicksOpenTheirMenus) {
  TAlignEditMainForm* f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  f->PopupsSuppressed = true;
  TAlignGridView* v = f->AlignGridView1;
  TAlignGrid& g = *f->AlignGrid1;
  auto rightClick = [&](int Col, int Row) {
    f->LastPopup = nullptr;
    const QRect r = v->CellRect(Col, Row);
    QContextMenuEvent e(QContextMenuEvent::Mouse, r.center(), v->viewport()->mapToGlobal(r.center()));
    QApplication::sendEvent(v->viewport(), &e);
    return f->LastPopup;
  };
  EXPECT_EQ(rightClick(0, 2), f->PopupMenu5);  // a name: that row is selected
  EXPECT_TRUE(g.SequenceSelected());
  g.ClearSelection();
  EXPECT_EQ(rightClick(g.SiteIndexToColumn(2), 1), f->PopupMenu1);
  EXPECT_EQ(rightClick(g.SiteIndexToColumn(2), 0), f->PopupMenu6);
  // Beyond the end of the short third row: no menu.
  EXPECT_EQ(rightClick(g.SiteIndexToColumn(6), 3), nullptr);
}

TEST_F(AlignExplorerWindow, SessionSavesAndOpensAgain) {
  TAlignEditMainForm* f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  TAlignGrid& g = *f->AlignGrid1;
  g.SetCursor(g.SiteIndexToColumn(1), g.FixedRows() + 2);
  g.ClearSelection();
  QTest::keyClicks(f->AlignGridView1, QStringLiteral("t"));
  const std::string session = FDir / "work.zas";
  f->AskFile = [session](const std::string&, const std::string&, const std::string&, bool) { return session; };
  f->Act(A::ActionSaveSession)->trigger();
  EXPECT_FALSE(g.Modified());
  f->ActionCloseExecute();
  EXPECT_TRUE(g.Empty());
  ASSERT_EQ(ShowAlignmentFromFile(session), f);
  EXPECT_EQ(g.GetNoOfSeqs(), 3);
  EXPECT_EQ(g.RowText(2), "tACG");
  EXPECT_EQ(g.GetSequence(0)->SeqName, "one");
  EXPECT_FALSE(g.Modified());
  EXPECT_TRUE(f->windowTitle().contains(QStringLiteral("work.zas")));
  // Opening the same file again leaves one entry in the recent files.
  ASSERT_EQ(ShowAlignmentFromFile(session), f);
  int entries = 0;
  for (QAction* a : f->DataRecentlyUsedFilesSessionsItem->actions())
    entries += a->toolTip().toStdString() == session ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

TEST_F(AlignExplorerWindow, CloseAsksAboutUnsavedWork) {
  TAlignEditMainForm* f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  QPointer<TAlignEditMainForm> guard(f);
  f->AlignGrid1->SetCursor(f->AlignGrid1->SiteIndexToColumn(1), 1);
  QTest::keyClicks(f->AlignGridView1, QStringLiteral("-"));
  // Cancel keeps the window and its data.
  FDialogs.PushReply(mrCancel);
  f->CheckSaveChanges();
  ASSERT_TRUE(guard);
  EXPECT_TRUE(f->AlignGrid1->Modified());
  // "Save Session..." with the save dialog cancelled keeps it too.
  f->AskFile = [](const std::string&, const std::string&, const std::string&, bool) { return std::string(); };
  FDialogs.PushReply(mrYes);
  f->CheckSaveChanges();
  ASSERT_TRUE(guard);
  // Discard closes.
  FDialogs.PushReply(mrNo);
  f->CheckSaveChanges();
  QTRY_VERIFY(!guard);
}

TEST_F(AlignExplorerWindow, PhylogeneticAnalysisHandsTheAlignmentOver) {
  TAlignEditMainForm* f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  std::string opened, content;
  bool closeAsked = false;
  AlignExplorerHooks().PromptCloseCurrentlyActive = [&] { closeAsked = true; };
  AlignExplorerHooks().HasActiveData = [] { return false; };
  AlignExplorerHooks().OpenAsActiveData = [&](const std::string& File) {
    opened = File;
    content = ReadText(File);
    return true;
  };
  FDialogs.PushReply(mrNo);  // not protein-coding
  f->Act(A::ActionAnalyze)->trigger();
  EXPECT_TRUE(closeAsked);
  ASSERT_FALSE(opened.empty());
  EXPECT_NE(opened.find("PhyloAnalysis.zov"), std::string::npos);
  // Not in the shared temporary folder, and gone after the hand-off.
  EXPECT_NE(opened.rfind("/tmp/PhyloAnalysis", 0), 0u);
  EXPECT_FALSE(std::ifstream(opened).good());
  EXPECT_NE(content.find("#one"), std::string::npos);
  // The short row is padded for the analyses.
  EXPECT_NE(content.find("#three\nACG\n-------\n"), std::string::npos) << content;
  EXPECT_FALSE(f->AlignGrid1->GetIsProteinCoding());
}

// Edit Sequencer File: one whole row selected opens its trace and the row
// takes the name the viewer shows; two rows open an empty viewer and change
// no row; without a viewer a developer error is shown.
TEST_F(AlignExplorerWindow, EditSequencerFileOpensTheSelectedRowsTrace) {
  TAlignEditMainForm* f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  TAlignGrid& g = *f->AlignGrid1;
  struct TRecorder : ITraceEditorOpener {
    std::optional<std::string> OpenFileInNewTraceEditorWindow(const std::string& FileName) override {
      Asked.push_back(FileName);
      return "/shown/" + FileName;
    }
    std::vector<std::string> Asked;
  } viewer;
  ITraceEditorOpener* previous = SetTraceEditorOpener(&viewer);
  g.GetSequence(0)->TraceFileName = "one.ab1";
  g.GetSequence(1)->TraceFileName = "two.ab1";
  g.SelectSequenceAt(1);
  f->Act(A::ActionTraceEdit)->trigger();
  EXPECT_EQ(g.GetSequence(1)->TraceFileName, "/shown/two.ab1");
  g.SetSelection({0, g.FixedRows(), g.ColCount() - 1, g.FixedRows() + 1});
  ASSERT_EQ(g.GetNoOfSelectedSeqs(), 2);
  f->Act(A::ActionTraceEdit)->trigger();
  EXPECT_EQ(viewer.Asked, (std::vector<std::string>{"two.ab1", ""}));
  EXPECT_EQ(g.GetSequence(0)->TraceFileName, "one.ab1");
  EXPECT_EQ(g.GetSequence(1)->TraceFileName, "/shown/two.ab1");
  EXPECT_TRUE(FDialogs.Shown().empty());
  SetTraceEditorOpener(nullptr);
  g.SelectSequenceAt(0);
  f->Act(A::ActionTraceEdit)->trigger();
  SetTraceEditorOpener(previous);
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_EQ(FDialogs.Shown()[0].Msg, MsgTraceViewerNotInstalled);
  EXPECT_EQ(g.GetSequence(0)->TraceFileName, "one.ab1");
}

TEST_F(AlignExplorerWindow, PaintsOnlyVisibleCells) {
  // 300 rows of 2,000 sites: one screen of cells is painted.
  std::string fasta;
  const std::string row(2000, 'A');
  for (int i = 0; i < 300; ++i) fasta += ">s" + std::to_string(i) + "\n" + row + "\n";
  TAlignEditMainForm* f = OpenFasta(fasta);
  ASSERT_NE(f, nullptr);
  TAlignGridView* v = f->AlignGridView1;
  v->viewport()->repaint();
  const int painted = v->PaintedCells();
  const TAlignGrid& g = *f->AlignGrid1;
  EXPECT_GT(painted, 0);
  EXPECT_LE(painted,
            (g.VisibleColCount + 2) * (g.VisibleRowCount + 2) + g.VisibleColCount + 2 * g.VisibleRowCount + 10);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The window keeps its parts apart: the tool bars, the grid and the status
// bar do not overlap and nothing is cut. With ZOVA_SCREENSHOT_DIR set the
// window is also saved as a picture there.
TEST_F(AlignExplorerWindow, LaysOutItsParts) {
  TAlignEditMainForm* f = OpenFasta(">alpha\nATGGCCAAGCTTTAA\n>beta_with_a_longer_name\nATGGCGAAGCTGTAA\n");
  ASSERT_NE(f, nullptr);
  f->AlignGrid1->SelectSequenceAt(1);
  f->UpdateActionsNow();
  f->resize(1000, 600);
  QApplication::processEvents();
  const QSize before = f->size();
  const QRect grid(f->AlignGridView1->mapTo(f, QPoint(0, 0)), f->AlignGridView1->size());
  for (QToolBar* t : {f->FileToolBar, f->EditToolbar, f->SearchToolbar}) {
    const QRect r(t->mapTo(f, QPoint(0, 0)), t->size());
    EXPECT_FALSE(r.intersects(grid)) << t->objectName().toStdString();
    EXPECT_LE(r.right(), f->width()) << t->objectName().toStdString();
  }
  const QRect status(f->GeneticCodeLabel->mapTo(f, QPoint(0, 0)), f->GeneticCodeLabel->size());
  EXPECT_FALSE(status.intersects(grid));
  EXPECT_LE(status.right(), f->width());
  if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR")) {
    f->grab().save(QString::fromUtf8(dir) + QStringLiteral("/align_explorer.png"));
    f->Act(A::ActionTranslate)->trigger();
    QApplication::processEvents();
    f->grab().save(QString::fromUtf8(dir) + QStringLiteral("/align_explorer_translated.png"));
  }
  EXPECT_EQ(f->size(), before);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

TEST_F(AlignExplorerWindow, TranslationOfTooFewSitesStaysOnTheDataPage) {
  TAlignEditMainForm* f = OpenFasta(">a\nATGGCCAAG\n>b\nATGGCGAAG\n");
  ASSERT_NE(f, nullptr);
  TAlignGrid& g = *f->AlignGrid1;
  EXPECT_TRUE(f->Act(A::ActionTranslate)->isEnabled() || Enabled(f, A::ActionTranslate));
  g.SelectBlock(1, 0, 2, 1);  // two sites of both rows
  FDialogs.PushReply(mrYes);  // only the selected segment
  f->Act(A::ActionTranslate)->trigger();
  EXPECT_FALSE(f->OnTranslatedPage());
  ASSERT_FALSE(FDialogs.Shown().empty());
  EXPECT_EQ(FDialogs.Shown().back().Msg, "At least 3 sites must be selected in order to translate DNA to protein");
  // The whole alignment translates; the label names the code; back again untouched.
  g.SetCursor(g.SiteIndexToColumn(1), 1);
  g.ClearSelection();
  FDialogs.PushReply(mrYes, true);  // the code is right, do not ask again
  f->Act(A::ActionTranslate)->trigger();
  ASSERT_TRUE(f->OnTranslatedPage());
  EXPECT_EQ(f->AlignGrid2->RowText(0), "MAK");
  EXPECT_EQ(f->GeneticCodeLabel->text().toStdString(), "Selected genetic code: Standard");
  f->Act(A::ActionTranslate)->trigger();
  EXPECT_FALSE(f->OnTranslatedPage());
  EXPECT_EQ(g.RowText(0), "ATGGCCAAG");
  EXPECT_FALSE(g.Modified());
}

TEST_F(AlignExplorerWindow, TypingIntoAnEmptyExplorerStartsASequence) {
  TAlignEditMainForm* f = FindAlignmentEditorWindow(true);
  QApplication::processEvents();
  QTest::keyClick(f, Qt::Key_G);
  ASSERT_EQ(f->AlignGrid1->GetNoOfSeqs(), 1);
  EXPECT_EQ(f->AlignGrid1->RowText(0), "g");
  EXPECT_TRUE(f->PageControl1->isVisible());
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

TEST_F(AlignExplorerWindow, SiteBoxMovesTheCursor) {
  TAlignEditMainForm* f = OpenFasta(">a\nAC--GTACGT\n>b\nACGTGTACGT\n");
  ASSERT_NE(f, nullptr);
  TAlignGrid& g = *f->AlignGrid1;
  g.SetCursor(g.SiteIndexToColumn(1), g.FixedRows());
  g.ClearSelection();
  f->SiteIndexNSEdit->setValue(7);
  QTest::keyClick(f->SiteIndexNSEdit, Qt::Key_Return);
  EXPECT_EQ(g.Col(), g.SiteIndexToColumn(7));
  // Counting without gaps: the third residue of "AC--G..." is site 5.
  f->WOGapRBtn->setChecked(true);
  f->SiteIndexNSEdit->setValue(3);
  QTest::keyClick(f->SiteIndexNSEdit, Qt::Key_Return);
  EXPECT_EQ(g.Col(), g.SiteIndexToColumn(5));
  // The update shows where the cursor is, counted the same way.
  f->UpdateActionsNow();
  EXPECT_EQ(f->SiteIndexNSEdit->value(), 3);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

TEST_F(AlignExplorerWindow, DropsAndRecentFilesReportMissingFiles) {
  TAlignEditMainForm* f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  const std::string missing = FDir / "gone.fas";
  // The first missing file stops the drop; the second file is not tried.
  FDialogs.Clear();
  f->FormDropFiles({missing, FDir / "seqs.fas"});
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_EQ(FDialogs.Shown()[0].Msg, "An error occurred when loading the alignment file -gone.fas- : file not found");
  EXPECT_EQ(f->AlignGrid1->GetNoOfSeqs(), 3);
  // A recent entry whose file went is reported and dropped from the menu.
  const std::string listed = FDir / "seqs.fas";
  std::remove(listed.c_str());
  FDialogs.Clear();
  f->RecentlyUsedFileClicked(listed);
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_EQ(FDialogs.Shown()[0].Msg, "Uh oh! Cannot find the file specified: " + listed);
  for (QAction* a : f->DataRecentlyUsedFilesSessionsItem->actions()) EXPECT_NE(a->toolTip().toStdString(), listed);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

TEST_F(AlignExplorerWindow, UntouchedExplorerClosesAtOnce) {
  TAlignEditMainForm* f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  QPointer<TAlignEditMainForm> guard(f);
  FDialogs.Clear();
  EXPECT_TRUE(f->close());
  EXPECT_TRUE(FDialogs.Shown().empty());
  QTRY_VERIFY(!guard);
  // The next call makes a fresh window.
  EXPECT_TRUE(FindAlignmentEditorWindow(false)->AlignGrid1->Empty());
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// Dragging a row by its name moves it; one undo step takes the move back.
// A drag that ends on its own row changes nothing.
TEST_F(AlignExplorerWindow, RowsDragByTheirNames) {
  TAlignEditMainForm* f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  TAlignGridView* v = f->AlignGridView1;
  TAlignGrid& g = *f->AlignGrid1;
  QWidget* port = v->viewport();
  auto send = [port](QEvent::Type Type, QPoint Pos, Qt::MouseButton Button, Qt::MouseButtons Buttons) {
    QMouseEvent e(Type, QPointF(Pos), QPointF(port->mapToGlobal(Pos)), Button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(port, &e);
  };
  auto names = [&g] {
    std::string s;
    for (int32_t i = 0; i < g.GetNoOfSeqs(); ++i) s += g.GetSequence(i)->SeqName + " ";
    return s;
  };
  auto drag = [&](int FromRow, int ToRow) {
    const QPoint from = v->CellRect(0, FromRow).center(), to = v->CellRect(0, ToRow).center();
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    const int drop = v->DropRow();
    if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR"))
      f->grab().save(QString::fromStdString(std::string(dir) + "/row_drag.png"));
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    return drop;
  };
  ASSERT_EQ(names(), "one two three ");
  EXPECT_EQ(drag(1, 3), 3);
  EXPECT_EQ(names(), "two three one ");
  EXPECT_EQ(g.RowText(2), "ACGTACGTAC");  // the text travels with its name
  EXPECT_TRUE(g.SequenceSelected());
  EXPECT_EQ(g.Selection().Top, 3);
  EXPECT_EQ(v->DropRow(), -1);
  EXPECT_TRUE(g.Modified());
  f->Act(A::ActionUndo)->trigger();
  EXPECT_EQ(names(), "one two three ");
  EXPECT_FALSE(g.UndoEnabled());

  // Upwards, and back onto its own row.
  drag(3, 1);
  EXPECT_EQ(names(), "three one two ");
  f->Act(A::ActionUndo)->trigger();
  const QPoint own = v->CellRect(0, 2).center();
  send(QEvent::MouseButtonPress, own, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, own + QPoint(0, v->RowHeight()), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseMove, own, Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, own, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(names(), "one two three ");
  EXPECT_FALSE(g.UndoEnabled());
}

// While a name is typed, Undo (menu, tool bar or key) takes back the typing
// only: a grid undo would move rows under the editor and the typed name would
// go to another row.
TEST_F(AlignExplorerWindow, UndoWhileANameIsTypedTakesBackOnlyTheTyping) {
  TAlignEditMainForm* f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  TAlignGrid& g = *f->AlignGrid1;
  TAlignGridView* v = f->AlignGridView1;
  g.SelectSequenceAt(0);
  g.MoveSequenceDown();  // a grid edit to undo: two one three
  ASSERT_EQ(g.GetSequence(0)->SeqName, "two");
  const int32_t records = g.UndoList().Count();
  v->EditSeqName(0);
  auto* editor = v->findChild<QLineEdit*>(QStringLiteral("FEditBox"));
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(v->EditorVisible());
  QTest::keyClicks(editor, QStringLiteral("renamed"));
  ASSERT_EQ(editor->text(), QStringLiteral("renamed"));
  ASSERT_TRUE(Enabled(f, A::ActionUndo));
  f->Act(A::ActionUndo)->trigger();
  EXPECT_EQ(editor->text(), QStringLiteral("two"));
  EXPECT_TRUE(v->EditorVisible());
  EXPECT_EQ(g.UndoList().Count(), records);
  EXPECT_EQ(g.GetSequence(0)->SeqName, "two");
  // The name typed then goes to the row it was typed on.
  editor->selectAll();
  QTest::keyClicks(editor, QStringLiteral("renamed"));
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_FALSE(v->EditorVisible());
  EXPECT_EQ(g.GetSequence(0)->SeqName, "renamed");
  EXPECT_EQ(g.RowText(0), "ACGTTCGTAC");
  // With the editor closed, Undo is the grid's again: the rename goes first.
  ASSERT_TRUE(Enabled(f, A::ActionUndo));
  f->Act(A::ActionUndo)->trigger();
  EXPECT_EQ(g.GetSequence(0)->SeqName, "two");
}

// An export is a copy of the rows: it never proposes the file the rows came
// from, and the work stays unsaved, so the next file still asks about it.
TEST_F(AlignExplorerWindow, ExportsProposeANewNameAndLeaveTheWorkUnsaved) {
  TAlignEditMainForm* f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  TAlignGrid& g = *f->AlignGrid1;
  g.SetCursor(g.SiteIndexToColumn(1), g.FixedRows());
  g.ClearSelection();
  QTest::keyClicks(f->AlignGridView1, QStringLiteral(" "));
  std::vector<std::string> proposed;
  f->AskFile = [&](const std::string&, const std::string&, const std::string& Proposed, bool) {
    proposed.push_back(Proposed);
    return Proposed;
  };
  f->Act(A::ActionExportFASTA)->trigger();
  f->Act(A::ActionExportPaup)->trigger();
  ASSERT_EQ(proposed.size(), 2u);
  EXPECT_EQ(proposed[0], FDir / "seqs-1.fas");
  EXPECT_EQ(proposed[1], FDir / "seqs.nex");
  EXPECT_EQ(ReadText(FDir / "seqs.fas"), ThreeSeqs);
  EXPECT_EQ(ReadText(FDir / "seqs-1.fas").substr(0, 17), ">one\n-ACGTACGTAC\n");
  EXPECT_TRUE(g.Modified());

  const std::string next = FDir / "next.fas";
  WriteText(next, ">x\nACGT\n>y\nACGA\n");
  FDialogs.Clear();
  FDialogs.PushReply(mrNo);  // do not save the session
  ASSERT_EQ(ShowAlignmentFromFile(next), f);
  ASSERT_EQ(FDialogs.Shown().size(), 1u);
  EXPECT_EQ(FDialogs.Shown()[0].Msg, "Save the current alignment session to file?");
  ASSERT_TRUE(QTest::qWaitFor([&g] { return g.GetNoOfSeqs() == 2; }, 5000));
}

// A new file starts with the standard code, whatever the last one used;
// marks stay on their bases on the translated page and back.
TEST_F(AlignExplorerWindow, ANewFileHasTheStandardCodeAndMarksFollowTheirCodons) {
  TAlignEditMainForm* f = OpenFasta(">a\nATGGCCAAG\n>b\nATGGCGAAG\n");
  ASSERT_NE(f, nullptr);
  f->AskGeneticCode = [](TSelectGeneticCodeDlg& Dialog) {
    Dialog.SetCodeTableName("Vertebrate_Mitochondrial");
    return true;
  };
  ASSERT_TRUE(f->ActionGeneticCodeExecute());
  ASSERT_NE(f->AlignGrid1->CodeTable, GetStandardGeneticCode());
  OpenFasta(">a\nATGGCCAAGTGA\n>b\nATGGCGAAGTGA\n");
  TAlignGrid& g = *f->AlignGrid1;
  EXPECT_EQ(g.CodeTable, GetStandardGeneticCode());
  EXPECT_EQ(g.CodeTableName, "");

  g.MarkSiteAt(0, 5);  // the C of GCC: codon 2
  g.MarkSiteAt(1, 8);  // the A of AAG: codon 3
  g.SetCursor(g.SiteIndexToColumn(1), 1);
  g.ClearSelection();
  FDialogs.PushReply(mrYes, true);  // the code is right
  f->Act(A::ActionTranslate)->trigger();
  ASSERT_TRUE(f->OnTranslatedPage());
  EXPECT_EQ(f->AlignGrid2->RowText(0), "MAK*");
  EXPECT_EQ(f->AlignGrid2->GetSequence(0)->MarkedSite, 2);
  EXPECT_EQ(f->AlignGrid2->GetSequence(1)->MarkedSite, 3);
  f->Act(A::ActionTranslate)->trigger();
  ASSERT_FALSE(f->OnTranslatedPage());
  EXPECT_EQ(g.GetSequence(0)->MarkedSite, 5);
  EXPECT_EQ(g.GetSequence(1)->MarkedSite, 8);
}

// The help key opens the page of the open menu, else of the window.
TEST_F(AlignExplorerWindow, HelpKeyOpensThePageOfTheMenuOrTheWindow) {
  struct TRestoreMap {
    THelpContextMap Prev;
    ~TRestoreMap() { SetHelpContextMap(Prev); }
  } restore{SetHelpContextMap([](int32_t C) { return "page" + std::to_string(C); })};
  TAlignEditMainForm* f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  auto lastTopic = [this] {
    const auto shown = FDialogs.Shown();
    return shown.empty() || shown.back().Kind != TRecordedDialog::TKind::HelpKeyword ? std::string() : shown.back().Msg;
  };
  f->AlignGridView1->setFocus();
  QTest::keyClick(f->AlignGridView1, Qt::Key_F1);
  EXPECT_EQ(lastTopic(), "page2000");
  const std::pair<QMenu*, const char*> menus[] = {{f->DataMenu, "page2013"},   {f->EditMenu, "page2014"},
                                                  {f->SearchMenu, "page2015"}, {f->AlignmentMenu, "page2016"},
                                                  {f->WebMenu, "page2017"},    {f->SequencerMenu, "page2018"},
                                                  {f->DisplayMenu, "page2019"}};
  for (const auto& [menu, topic] : menus) {
    SCOPED_TRACE(topic);
    menu->popup(f->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->setActiveAction(nullptr);
    QTest::keyClick(menu, Qt::Key_F1);
    EXPECT_EQ(lastTopic(), topic);
    EXPECT_FALSE(menu->isVisible());
  }
}

TEST_F(AlignExplorerWindow, NameColumnBorderDragsToANewWidth) {
  TAlignEditMainForm* f = OpenFasta(ThreeSeqs);
  ASSERT_NE(f, nullptr);
  TAlignGridView* v = f->AlignGridView1;
  QWidget* port = v->viewport();
  auto send = [port](QEvent::Type Type, QPoint Pos, Qt::MouseButton Button, Qt::MouseButtons Buttons) {
    QMouseEvent e(Type, QPointF(Pos), QPointF(port->mapToGlobal(Pos)), Button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(port, &e);
  };
  const int border = v->FixedColWidth(0) - 2;
  const TGridRect before = f->AlignGrid1->Selection();
  send(QEvent::MouseMove, QPoint(border, 30), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(v->cursor().shape(), Qt::SplitHCursor);
  send(QEvent::MouseButtonPress, QPoint(border, 30), Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, QPoint(border + 40, 30), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, QPoint(border + 40, 30), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(f->AlignGrid1->NameColWidth(), border + 40);
  // The press on the border selected nothing.
  EXPECT_EQ(f->AlignGrid1->Selection(), before);
  // Narrower than 16 pixels is refused.
  send(QEvent::MouseMove, QPoint(border + 38, 30), Qt::NoButton, Qt::NoButton);
  send(QEvent::MouseButtonPress, QPoint(border + 38, 30), Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, QPoint(10, 30), Qt::NoButton, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, QPoint(10, 30), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(f->AlignGrid1->NameColWidth(), border + 40);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The welcome dialog's "Create a New Alignment" with Protein starts one
// empty protein row.
TEST_F(AlignExplorerWindow, WelcomeDialogCreatesANewAlignment) {
  TAlignEditMainForm* f = FindAlignmentEditorWindow(false);
  f->AskDataType = [] { return static_cast<int>(mrNo); };
  QTimer::singleShot(0, [] {
    QWidget* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR"))
      d->grab().save(QString::fromUtf8(dir) + QStringLiteral("/align_welcome.png"));
    d->findChild<QRadioButton*>(QStringLiteral("NewAlignmentBtn"))->setChecked(true);
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  ShowWelcomeMessage();
  ASSERT_EQ(f->AlignGrid1->GetNoOfSeqs(), 1);
  EXPECT_FALSE(f->AlignGrid1->GetIsDNA());
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(f->AlignGrid1->Modified());
}

}  // namespace
}  // namespace zova
