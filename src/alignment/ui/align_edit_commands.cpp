// TAlignEditMainForm: the action handlers (each a grid operation and a
// refresh) and the grid mouse handling of the window (column resizing,
// sorting, pop-up menus, the site box).
#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>

#include "alignment/align_explorer_state.h"
#include "alignment/align_grid.h"
#include "alignment/ui/align_edit_main_form.h"
#include "alignment/ui/align_grid_view.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "data/sequence_list.h"
#include "explorers/ui/genetic_code_dlg.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

using A = TAlignAct;

}  // namespace

// The command runs inside the try block, and a std::exception ends here as a message, Prefix
// first, instead of reaching Qt's event loop. EAbort ends the command without a message; its
// handler has to stay above the general one, which would otherwise report it if the class derives
// from std::exception.
void TAlignEditMainForm::RunCommand(const char* Prefix, const std::function<void()>& Command) {
  // A command that asked may find this window gone after the answer.
  const QPointer<TAlignEditMainForm> self(this);
  try {
    Command();
  } catch (const EAbort&) {
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(Prefix) + UserErrorText(e));
  }
  // The refresh also follows a failed or aborted command, since the grid may already be partly
  // changed. If the window was destroyed during the command, self is null and no member may be
  // touched.
  if (self) RefreshAll();
}

// FActs must be filled before this runs, and it should run once per window. A second call would
// connect the commands again, so one click on a toggle such as ActionUseColor would switch it on
// and straight off.
void TAlignEditMainForm::ConnectActions() {
  constexpr char Oops[] = "Oh no! An error has occurred: ";
  // The enum value is the index into FActs. Passing this as the context object makes Qt drop the
  // connection with the window, and the closure holds its own copy of the Oops text, which
  // outlives this function.
  auto on = [this, Oops](A Act, std::function<void()> F) {
    connect(FActs[static_cast<size_t>(Act)], &QAction::triggered, this,
            [this, Oops, F = std::move(F)] { RunCommand(Oops, F); });
  };
  // Reads CurAlignGrid when the action fires, not when it is connected, so the command works on
  // the page that is current at that moment.
  auto grid = [this] { return CurAlignGrid; };
  on(A::ActionNewFile, [this] { ActionNewFileExecute(); });
  on(A::ActionOpenFile, [this] { ActionOpenFileExecute(2); });
  on(A::OpenAlignmentSessionItem, [this] { OpenAlignmentSessionItemClick(); });
  on(A::ImportFromFileItem, [this] { ImportFromFileItemClick(); });
  on(A::ActionExit, [this] { close(); });
  on(A::ActionUndo, [grid] { grid()->Undo(); });
  on(A::ActionCopy, [this] { QApplication::clipboard()->setText(ToQString(CurAlignGrid->CopyText())); });
  on(A::ActionCut, [this] { QApplication::clipboard()->setText(ToQString(CurAlignGrid->CutText())); });
  on(A::ActionPaste, [this] {
    CurAlignGrid->PasteText(QApplication::clipboard()->text().toStdString());
    InitScrollBars1(false);
    InitScrollBars2(false);
  });
  // FClickRow is the row of the last recorded mouse click, not the grid cursor, and it counts the
  // header as row 0. A click on grid row 3 therefore edits sequence 2, counted from 0.
  on(A::ActionEditSequenceName, [this] { CurView()->EditSeqName(FClickRow - 1); });
  on(A::ActionEditSeqName, [this] { CurView()->EditSeqName(FClickRow - 1); });
  on(A::ActionEditGrpName, [this] { CurView()->EditGrpName(FClickRow - 1); });
  on(A::ActionDelete, [grid] { grid()->Delete(); });
  // The row always goes to the data page. If the pages are still hidden, InitForm opens them,
  // after the insertion, so the form is set up with the new row already in the grid.
  on(A::ActionAddSeq, [this] {
    AlignGrid1->InsertBlankSequence();
    if (!PageControl1->isVisible()) {
      FOpenedByCaller = true;
      InitForm();
    }
  });
  on(A::ActionAddClipbrd,
     [this] { AlignGrid1->InsertFastaSequenceFromClipboard(QApplication::clipboard()->text().toStdString()); });
  on(A::ActionSelectAll, [this] {
    CurAlignGrid->SelectAll();
    DoOnSelection();
  });
  on(A::ActionHighlightMotif, [grid] { grid()->HighlightSearchBox = !grid()->HighlightSearchBox; });
  on(A::ActionMarkSite, [grid] { grid()->MarkSite(); });
  on(A::ActionFindMark, [grid] {
    if (!grid()->FindMark()) Dialogs().ShowMessage("No site has been marked.");
  });
  on(A::ActionUnmarkSite, [grid] { grid()->UnmarkSite(); });
  on(A::ActionAlignMarkedSites, [grid] { grid()->AlignMakedSites(); });
  on(A::ActionFind, [this] { FindMotif(static_cast<int>(TAlignFindKind::First)); });
  on(A::ActionFindNext, [this] { FindMotif(static_cast<int>(TAlignFindKind::Next)); });
  on(A::ActionFindPrevious, [this] { FindMotif(static_cast<int>(TAlignFindKind::Previous)); });
  on(A::ActionGeneticCode, [this] { ActionGeneticCodeExecute(); });
  on(A::ActionSetupClustal, [this] { ActionSetupClustalExecute(); });
  on(A::ActionClustalAlign, [this] { ActionClustalAlignExecute(false); });
  on(A::ActionClustalAlignCodons, [this] { ActionClustalAlignExecute(true); });
  on(A::ActionMuscleAlign, [this] { ActionMuscleAlignExecute(false); });
  on(A::ActionMuscleAlignCodons, [this] { ActionMuscleAlignExecute(true); });
  on(A::ActionTranslate, [this] { ActionTranslateExecute(); });
  on(A::ActionRevComp, [this] { AlignGrid1->ReverseCompliment(); });
  on(A::ActionRev, [this] { AlignGrid1->ReverseSelection(); });
  on(A::ActionComp, [this] { AlignGrid1->ComplimentSelection(); });
  on(A::ActionDelGap, [this] {
    if (FHasData) CurAlignGrid->DeleteGaps();
  });
  // Connected without the helper because its errors carry a different prefix; it still goes
  // through RunCommand for the error handling and the refresh.
  connect(Act(A::ActionDelGapOnlySites), &QAction::triggered, this,
          [this] { RunCommand("Application Error: ", [this] { CurAlignGrid->Pack(); }); });
  on(A::ActionFillEnd, [grid] { grid()->ForceAlignment = !grid()->ForceAlignment; });
  on(A::ActionMoveLeft, [grid] { grid()->MoveLeft(); });
  on(A::ActionMoveRight, [grid] { grid()->MoveRight(); });
  on(A::ActionSelectSeq, [grid] { grid()->SelectSequence(); });
  on(A::ActionSelectSite, [grid] { grid()->SelectSite(); });
  // The new value is the opposite of the current page's and goes to both grids, so pages that
  // differed end up the same: current off and other on gives both on.
  on(A::ActionUseColor, [this] {
    const bool v = !CurAlignGrid->ShowColor;
    AlignGrid1->ShowColor = AlignGrid2->ShowColor = v;
  });
  on(A::ActionShowBgColor, [this] {
    const bool v = !CurAlignGrid->ShowBGColor;
    AlignGrid1->ShowBGColor = AlignGrid2->ShowBGColor = v;
  });
  on(A::ActionAddFromFile, [this] { ActionAddFromFileExecute(); });
  on(A::ActionBlast, [this] { ActionBlastExecute(); });
  on(A::ActionBrowse, [this] { ActionBrowseExecute(); });
  on(A::ActionDelSeq, [grid] { grid()->DeleteSequence(); });
  on(A::ActionFontSetup, [this] {
    bool ok = false;
    const QFont f = GuardedFont(&ok, CurView()->font(), this);
    if (!ok) return;
    for (TAlignGridView* v : {AlignGridView1, AlignGridView2}) {
      v->setFont(f);
      v->FontChanged();
    }
  });
  // The editing switch belongs to the data page alone; on the translated page the action changes
  // nothing.
  on(A::ActionEditEnabled, [this] {
    if (CurAlignGrid == AlignGrid2.get()) return;
    AlignGrid1->EditEnabled = !AlignGrid1->EditEnabled;
    StatusBarLabel->setText(AlignGrid1->EditEnabled ? QStringLiteral("Editing enabled")
                                                    : QStringLiteral("Editing disabled."));
  });
  // SelectSite works from the cursor, so the cursor first moves to the clicked column. The row is
  // raised to at least FixedRows to keep it out of the header: with one fixed row, row 0 becomes
  // 1.
  on(A::ActionSelectSiteOnClick, [this] {
    CurAlignGrid->SetCursor(FClickCol, std::max(CurAlignGrid->Row(), CurAlignGrid->FixedRows()));
    CurAlignGrid->SelectSite();
  });
  on(A::ActionSelectSeqOnClick, [this] {
    CurAlignGrid->SetCursor(std::max(CurAlignGrid->Col(), CurAlignGrid->FixedCols()), FClickRow);
    CurAlignGrid->SelectSequence();
  });
  on(A::ActionDataType, [this] {
    if (AlignGrid1->GetIsDNA())
      ProteinMenuItemClick();
    else
      DNAMenuItemClick();
  });
  on(A::DNAMenuItem, [this] { DNAMenuItemClick(); });
  on(A::ProteinMenuItem, [this] { ProteinMenuItemClick(); });
  on(A::ActionTraceEdit, [this] { ActionTraceEditExecute(); });
  on(A::ActionShowInfo, [this] { ActionShowInfoExecute(); });
  on(A::ActionSaveSession, [this] { SaveSession(true); });
  on(A::ActionClose, [this] { ActionCloseExecute(); });
  on(A::ActionQuery, [this] { ActionQueryExecute(); });
  on(A::ActionAnalyze, [this] { ActionAnalyzeExecute(); });
  // GetCol takes the column from the full list, unlike GetVisibleCol, so a hidden column can be
  // found again and shown.
  on(A::ActionSpeciesVisible, [grid] {
    TCol* c = grid()->ColList().GetCol(0);
    if (c) c->SetVisible(!c->GetVisible());
    grid()->ResetGrid();
  });
  on(A::ActionGroupNameVisible, [grid] {
    TCol* c = grid()->ColList().GetCol(1);
    if (c) c->SetVisible(!c->GetVisible());
    grid()->ResetGrid();
  });
  on(A::ActionToUpper, [grid] { grid()->ToUpper(); });
  on(A::ActionExportFASTA, [this] { ExportAlignment(TAlignExport::Fasta); });
  on(A::ActionExportZOVA, [this] { ExportAlignment(TAlignExport::Zova); });
  on(A::ActionExportPaup, [this] { ExportAlignment(TAlignExport::Paup); });
  on(A::ActionShowHelp, [] { Dialogs().ShowContextSensitiveHelp(AlignExplorerHelpKeyword); });
  on(A::ActionReferToGenbank, [this] { ActionReferToGenbankExecute(); });
  // Here the state comes from the checkable action, not from the grids: Qt flips the check mark
  // before it emits triggered, so isChecked is already the new value.
  on(A::ActionShowSeqInfo, [this] {
    const bool v = Act(A::ActionShowSeqInfo)->isChecked();
    AlignGridView1->ShowFullSeqNames = AlignGridView2->ShowFullSeqNames = v;
    AlignGridView1->viewport()->update();
    AlignGridView2->viewport()->update();
  });
  const std::pair<A, int32_t> levels[] = {{A::Mark50Level1, 50}, {A::Mark60Level1, 60}, {A::Mark70Level1, 70},
                                          {A::Mark80Level1, 80}, {A::Mark90Level1, 90}, {A::Mark100Level1, 100}};
  for (const auto& [act, level] : levels) {
    // A plain copy, because a C++17 lambda cannot capture a structured binding such as level.
    const int32_t l = level;
    on(act, [this, l] {
      for (TAlignGrid* g : {AlignGrid1.get(), AlignGrid2.get()}) AlignSetConservedLevel(*g, true, l);
    });
  }
  on(A::Mark_none1, [this] {
    for (TAlignGrid* g : {AlignGrid1.get(), AlignGrid2.get()}) AlignSetConservedLevel(*g, false, 0);
  });
}

// Returns false on cancel and true once both grids hold the chosen code. The ClustalW set-up
// dialog also calls it directly, and there RunCommand does not catch its errors. An empty table
// name becomes "Standard" before the dialog opens and stays so after a cancel.
bool TAlignEditMainForm::ActionGeneticCodeExecute() {
  if (AlignGrid1->CodeTableName.empty()) AlignGrid1->CodeTableName = "Standard";
  TCommandDialog<TSelectGeneticCodeDlg> dlg(this);
  dlg->SetCodeTableName(AlignGrid1->CodeTableName);
  const bool ok = AskGeneticCode ? AskGeneticCode(*dlg) : dlg.Answered();
  if (!ok) return false;
  // Name and table are set together and on both grids, so the label, the data page and the
  // translated page agree on one code.
  for (TAlignGrid* g : {AlignGrid1.get(), AlignGrid2.get()}) {
    g->CodeTableName = dlg->GetCodeTableName();
    g->CodeTable = dlg->GetCodeTable();
  }
  UpdateGeneticCodeLabel();
  return true;
}

// First always asks for a motif. Next and Previous ask only when the search box is empty and
// otherwise reuse the stored motif.
void TAlignEditMainForm::FindMotif(int Kind) {
  const auto kind = static_cast<TAlignFindKind>(Kind);
  TAlignGrid& g = *CurAlignGrid;
  if (kind == TAlignFindKind::First || g.SearchBox().empty()) {
    std::string motif = g.SearchBox();
    // A selected block supplies the proposed motif in place of the last one; if it spans several
    // rows, only the first row's residues are offered.
    if (kind == TAlignFindKind::First && g.BlockSelected()) {
      TSequenceList selected;
      g.GetSelectedData(selected);
      if (!selected.IsEmpty()) motif = selected[0]->GetSeqData();
    }
    bool ok = false;
    if (AskMotif) {
      ok = AskMotif(motif);
    } else {
      const QString answer = GuardedText(
          this, QStringLiteral("Find Motif"),
          QStringLiteral("Enter the sequence to search. \nExtended IUPAC codes such as R (for A or G) and Y (for T or "
                         "C) can be used."),
          QLineEdit::Normal, ToQString(motif), &ok);
      motif = answer.toStdString();
    }
    if (!ok) return;
    // The answer is stored before the empty test, so confirming an empty text clears the old motif
    // and ends without a message; the next Find Next will ask again.
    g.SetSearchBox(UpperCase(motif));
    if (g.SearchBox().empty()) return;
  }
  if (!AlignFindInRows(g, kind))
    Dialogs().ShowMessage(kind == TAlignFindKind::First ? "The query sequence is not found in the data."
                                                        : "The query sequence is not found in the rest of the data.");
}

// ---- Grid mouse handling of the window ----

void TAlignEditMainForm::GridMouseDown(TAlignGridView* View, QMouseEvent* Event, int Col, int Row) {
  TAlignGrid& g = View->Grid();
  // The split cursor set by GridMouseMove is the only sign that the pointer is at a column edge,
  // so both methods must keep using the same shape.
  if (View->cursor().shape() == Qt::SplitHCursor) {
    FResizingNameColumn = true;
    int c = 0, r = 0;
    // The pointer may be just right of the edge, over the next column. Looking 5 pixels to the
    // left finds the column being resized: with the edge at 100 and the pointer at 103, the test
    // is at 98.
    View->CellAt(Event->pos() - QPoint(5, 0), c, r);
    FResizeColumn = c;
    return;
  }
  // The press only marks the header; sorting waits for GridMouseUp, which requires this mark on
  // the column where the button is released.
  if (Row == 0 && Col < g.FixedCols() && Event->button() == Qt::LeftButton) {
    if (TCol* c = g.ColList().GetVisibleCol(Col)) c->HeaderPressed = true;
    View->viewport()->update();
  }
  if (g.Empty()) return;
  FClickCol = Col;
  FClickRow = Row;
}

void TAlignEditMainForm::GridMouseMove(TAlignGridView* View, QMouseEvent* Event, int Col, int Row) {
  TAlignGrid& g = View->Grid();
  if (FResizingNameColumn) {
    const QRect r = View->CellRect(FResizeColumn, 0);
    int width = Event->pos().x() - r.left();
    // Widths of 15 pixels or less are ignored, so the column keeps its last width and cannot be
    // dragged shut. The upper limit comes from the viewport: 400 pixels wide with 12-pixel residue
    // columns allows 384.
    if (width > 15) {
      // Room stays for one character and the scroll bar.
      width = std::min(width, View->viewport()->width() - View->ColWidth() - 4);
      TCol* c = g.ColList().GetVisibleCol(FResizeColumn);
      // The names column, index 0 in the full list, has its width set through the grid; other
      // columns take theirs directly.
      if (c && g.ColList().GetIndex(c) == 0)
        g.SetNameColWidth(width);
      else if (c)
        c->SetWidth(width);
      View->SyncFromGrid(false);
    }
    return;
  }
  // Adds up the fixed columns to get each right edge in turn. Widths of 100 and 60 put edges at
  // 100 and 160, so the split cursor shows from 95 to 105 and from 155 to 165.
  int fixedRight = 0;
  for (int c = 0; c < g.FixedCols(); ++c) {
    fixedRight += View->FixedColWidth(c);
    if (std::abs(Event->pos().x() - fixedRight) <= 5) {
      View->setCursor(Qt::SplitHCursor);
      return;
    }
  }
  // Reached only away from the edges; without this reset, the next press would still start a
  // resize.
  View->setCursor(Qt::ArrowCursor);
  FLastMouseRow = Row;
  (void)Col;
}

void TAlignEditMainForm::GridMouseUp(TAlignGridView* View, QMouseEvent*, int Col, int Row) {
  FResizingNameColumn = false;
  TAlignGrid& g = View->Grid();
  if (Row == 0 && Col < g.FixedCols()) {
    TCol* c = g.ColList().GetVisibleCol(Col);
    if (c && c->HeaderPressed) {
      c->HeaderPressed = false;
      // Sorting by the names header; the translated page keeps its order.
      if (!g.FixedOrder && g.ColList().GetIndex(c) == 0) {
        // A column not yet sorted, or sorted descending, becomes ascending; an ascending one
        // becomes descending. SortOrder is stored after the sort, so a sort that throws leaves the
        // old direction in place.
        const TColumnsSortOrder next = c->SortOrder == soAscending ? soDescending : soAscending;
        g.SortByName(next);
        c->SortOrder = next;
      }
    }
  }
  // Sites count from 1 and start after the fixed columns: with two fixed columns, grid column 5 is
  // site 4.
  if (Col >= g.FixedCols() && Row >= 0) SetSiteSpinEditValue(Col - g.FixedCols() + 1);
  RefreshAll();
}

void TAlignEditMainForm::GridContextMenu(TAlignGridView* View, int Col, int Row, const QPoint& GlobalPos) {
  TAlignGrid& g = View->Grid();
  if (g.Empty()) return;
  FClickCol = Col;
  FClickRow = Row;
  // A right click inside the selection keeps it, so the menu can act on the whole selection. A
  // click outside drops it and moves the cursor, unless the click is on a header or name cell.
  if (!g.Selected(Col, Row)) {
    if (Row >= g.FixedRows() && Col >= g.FixedCols()) g.SetCursor(Col, Row);
    g.ClearSelection();
  }
  // Filled after the selection may have been cleared, so AlignPopupFor judges the selection as it
  // now stands. Taken earlier, it could choose a block menu for a block that is gone.
  TAlignClick c;
  c.Col = Col;
  c.Row = Row;
  c.NameCols = g.FixedCols();
  c.NoOfSeqs = g.GetNoOfSeqs();
  c.RowLength = g.GetNoOfSites(Row - g.FixedRows());
  c.CellSelected = g.Selected(Col, Row);
  c.SelectedRows = g.GetNoOfSelectedSeqs();
  c.SequenceSelected = g.SequenceSelected();
  c.SiteSelected = g.SiteSelected();
  c.BlockSelected = g.BlockSelected();
  QMenu* menu = nullptr;
  switch (AlignPopupFor(c)) {
    case TAlignPopup::Name:
      // SelectSequence takes the cursor's row, so the cursor moves to the clicked row first, in
      // the column given by LeftCol.
      g.SetCursor(g.LeftCol(), Row);
      g.SelectSequence();
      menu = PopupMenu5;
      break;
    case TAlignPopup::Sequences:
      menu = PopupMenu4;
      break;
    case TAlignPopup::Header:
      menu = PopupMenu6;
      break;
    case TAlignPopup::Sites:
      menu = PopupMenu3;
      break;
    case TAlignPopup::Block:
      menu = PopupMenu2;
      break;
    case TAlignPopup::Cell:
      g.SetCursor(Col, Row);
      menu = PopupMenu1;
      break;
    case TAlignPopup::None:
      break;
  }
  RefreshAll();
  // Recorded even when pop-ups are suppressed, and null when no menu fits the click.
  LastPopup = menu;
  // QMenu::popup returns at once, so this handler ends while the menu is still open; the chosen
  // action later reads FClickCol and FClickRow.
  if (menu && !PopupsSuppressed) menu->popup(GlobalPos + QPoint(View->ColWidth() / 3, 0));
}

}  // namespace zova
