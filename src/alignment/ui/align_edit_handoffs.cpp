// TAlignEditMainForm: handing the alignment to the analyses, to the web
// browser (BLAST, GenBank) and to the trace viewer; the sequence information.
#include <QEvent>
#include <QInputDialog>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

#include "alignment/align_explorer_state.h"
#include "alignment/align_grid.h"
#include "alignment/alignment_format_export.h"
#include "alignment/handoff.h"
#include "alignment/ui/align_edit_main_form.h"
#include "alignment/ui/align_explorer_hooks.h"
#include "alignment/ui/align_grid_view.h"
#include "browser/ui/zova_browser_frm.h"
#include "browser/web_links.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "data/sequence_list.h"
#include "formats/open_data_file.h"
#include "platform/dialogs.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"

namespace zova {

// Passes rows of the current grid on to the analyses, the web browser and the trace viewer.
// SelectedData copies out the selection, giving an empty list when nothing is selected, and the
// BLAST, GenBank and gene query actions use just the first sequence of it. Popup actions go by
// FClickRow instead, which counts the header row, so row 3 is sequence 2. The analysis handoff
// runs through callbacks that prefer the main window's hooks, and eventFilter vets page changes
// made on the tab bar.
std::unique_ptr<TSequenceList> TAlignEditMainForm::SelectedData() const {
  auto list = std::make_unique<TSequenceList>();
  const TAlignGrid& g = *CurAlignGrid;
  list->IsDNA = g.GetIsDNA();
  if (!g.Empty() && (g.BlockSelected() || g.SequenceSelected())) g.GetSelectedData(*list);
  return list;
}

void TAlignEditMainForm::ActionAnalyzeExecute() {
  TAlignGrid& g = *CurAlignGrid;
  // UpdateActionsNow passes this flag to the action rules, which may run from the timer while the
  // handoff shows its questions.
  FAnalyzing = true;
  Act(TAlignAct::ActionAnalyze)->setEnabled(false);
  // The destructor resets the flag and the action on the early returns below and on an exception
  // too.
  struct TRestore {
    TAlignEditMainForm* F;
    ~TRestore() {
      F->FAnalyzing = false;
      F->Act(TAlignAct::ActionAnalyze)->setEnabled(true);
    }
  } restore{this};
  if (!g.Empty() && g.GetMaxNoOfSites() > 0) g.SetTitle("Phylogenetic Analysis");
  TAlignExportRows data;
  for (int32_t i = 0; i < g.GetNoOfSeqs(); ++i) data.Rows.push_back(g.GetSequence(i));
  data.Title = g.GetTitle();
  data.IsDNA = g.GetIsDNA();
  data.IsProteinCoding = g.GetIsProteinCoding();
  data.CodeTableName = g.CodeTableName;
  const TAlignExplorerHooks& h = AlignExplorerHooks();
  TAnalysisHandoffSteps steps;
  steps.AskProteinCoding = [] {
    return Dialogs().MessageDlg(MsgProteinCodingQuestion, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
  };
  steps.CloseActiveData = [&h] {
    if (h.PromptCloseCurrentlyActive) h.PromptCloseCurrentlyActive();
    // Reports success only if no data are active afterwards, so a user who keeps the old data
    // stops the handoff. Without a HasActiveData hook the data count as closed.
    return !(h.HasActiveData && h.HasActiveData());
  };
  steps.OpenData = [&h](const std::string& FileName) {
    // The hook takes precedence; without it the file is opened directly through DoOpenDataFile.
    const bool opened = h.OpenAsActiveData ? h.OpenAsActiveData(FileName) : DoOpenDataFile(FileName, true, {});
    if (opened && h.AddFileNameToStatusBar) h.AddFileNameToStatusBar(FileName);
    return opened;
  };
  // Starts from the grid's own flag and is handed over as a variable, so that the answer to the
  // protein coding question can come back in it.
  bool coding = data.IsProteinCoding;
  const TAnalysisHandoffResult r = RunAnalysisHandoff(data, steps, coding);
  if (r == TAnalysisHandoffResult::Empty) return;
  // Kept for DNA even if the data were not opened afterwards; only an empty alignment returns
  // before this point.
  if (g.GetIsDNA()) g.SetIsProteinCoding(coding);
  if (r != TAnalysisHandoffResult::Opened) return;
  if (QWidget* main = h.MainWindow ? h.MainWindow() : nullptr) {
    main->raise();
    main->activateWindow();
  }
}

void TAlignEditMainForm::ActionBlastExecute() {
  const std::unique_ptr<TSequenceList> list = SelectedData();
  // Without a selection the BLAST page still opens, with an empty query.
  const std::string query = list->IsEmpty() ? std::string() : BlastQueryText((*list)[0]->GetSeqData());
  if (TZovaBrowserFrm* b = CreateNewChromiumBrowserWindow(bmBrowser, nullptr, false))
    b->Blast(query, CurAlignGrid->GetIsDNA());
}

void TAlignEditMainForm::MenuItem121Click() {
  // A click on the header row or outside the rows gives no sequence, and nothing is opened.
  const TSequence* seq = CurAlignGrid->GetSequence(FClickRow - 1);
  if (!seq) return;
  if (TZovaBrowserFrm* b = CreateNewChromiumBrowserWindow(bmBrowser, nullptr, false))
    b->Blast(BlastQueryText(seq->GetSeqData()), CurAlignGrid->GetIsDNA());
}

void TAlignEditMainForm::ActionBrowseExecute() {
  try {
    if (TZovaBrowserFrm* b = CreateNewChromiumBrowserWindow(bmBrowser, this, true)) {
      b->show();
      b->LoadPlaceholder(NcbiSiteUrl());
    }
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when launching the internal web browser: ") +
                          UserErrorText(e));
  }
}

void TAlignEditMainForm::ActionReferToGenbankExecute() {
  // Needs whole rows selected; a block of sites is not enough.
  if (CurAlignGrid->Empty() || !CurAlignGrid->SequenceSelected()) return;
  const std::unique_ptr<TSequenceList> list = SelectedData();
  if (list->IsEmpty()) return;
  const std::string address = GenBankRecordAddress((*list)[0]->Accession, list->IsDNA);
  if (address.empty()) return;
  if (TZovaBrowserFrm* b = CreateNewChromiumBrowserWindow(bmBrowser, nullptr, false)) b->GoToUrl(address, "GenBank");
}

void TAlignEditMainForm::ActionQueryExecute() {
  std::string id;
  // Protein rows give no id, so for them the browser opens the general query instead of one gene.
  if (!CurAlignGrid->Empty() && CurAlignGrid->GetIsDNA()) {
    const std::unique_ptr<TSequenceList> list = SelectedData();
    if (!list->IsEmpty()) id = (*list)[0]->UId;
  }
  TZovaBrowserFrm* b = CreateNewChromiumBrowserWindow(bmBrowser, nullptr, false);
  if (!b) return;
  if (!id.empty())
    b->ShowGene(id, CurAlignGrid->GetIsDNA());
  else
    b->QueryGene(CurAlignGrid->GetIsDNA());
}

void TAlignEditMainForm::ActionShowInfoExecute() {
  TSequence* seq = CurAlignGrid->GetSequence(FClickRow - 1);
  if (!seq) {
    Dialogs().ShowMessage("Application error: no sequence is selected");
    return;
  }
  bool ok = false;
  const QString text =
      GuardedText(this, ToQString(seq->SeqName), QString(), QLineEdit::Normal, ToQString(seq->SeqInfo), &ok);
  // Written straight into the grid's sequence, and only after OK; cancelling leaves the old text.
  if (ok) seq->SeqInfo = (text).toStdString();
}

void TAlignEditMainForm::ActionTraceEditExecute() {
  // Only one whole row gives its trace; anything else opens an empty viewer.
  TSequence* seq = nullptr;
  // Selection().Top counts the header row, hence the 1 taken off.
  if (CurAlignGrid->SequenceSelected() && CurAlignGrid->GetNoOfSelectedSeqs() == 1)
    seq = CurAlignGrid->GetSequence(CurAlignGrid->Selection().Top - 1);
  RunTraceEditHandoff(seq);
}

bool TAlignEditMainForm::eventFilter(QObject* Watched, QEvent* Event) {
  // Page changes by the tab bar pass the same checks as the Translate action.
  if (Watched == PageControl1->tabBar() && Event->type() == QEvent::MouseButtonPress) {
    const int index = PageControl1->tabBar()->tabAt(static_cast<QMouseEvent*>(Event)->position().toPoint());
    // tabAt gives -1 beside the tabs; that and a press on the current tab change nothing.
    if (index >= 0 && index != PageControl1->currentIndex()) {
      bool allowed = true;
      PageChanging(PageControl1->currentIndex(), index, allowed);
      if (allowed) PageControl1->setCurrentIndex(index);
    }
    // The press is swallowed in all these cases. If the tab bar received it, it would switch the
    // page itself, even after PageChanging had refused.
    return true;
  }
  return QMainWindow::eventFilter(Watched, Event);
}

}  // namespace zova
