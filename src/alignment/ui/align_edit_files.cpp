// TAlignEditMainForm: opening, inserting, dropping, saving and exporting
// files, and ShowAlignmentFromFile, the road every open ends in.
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include "alignment/align_explorer_state.h"
#include "alignment/align_grid.h"
#include "alignment/align_grid_wait.h"
#include "alignment/alignment_file_grid.h"
#include "alignment/alignment_file_roads.h"
#include "alignment/alignment_session.h"
#include "alignment/ui/align_edit_main_form.h"
#include "alignment/ui/align_grid_view.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/taxon_names.h"
#include "common/version.h"
#include "data/sequence_list.h"
#include "formats/open_data_file.h"
#include "formats/raw_fasta_loader.h"
#include "platform/dialogs.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"

namespace zova {

// Brings alignment files into the explorer window and writes its rows out again. An open first
// closes the present data through ActionCloseExecute, then takes one of two roads: FASTA goes to a
// loader thread whose OnTerminate callback fills the grid later, while other formats are read at
// once. Both roads end in LoadFinished, which sets the names, folder, recent list and caption.
// Inserting shares the loader thread and TakeSequences with opening, but keeps the rows already in
// AlignGrid1. Saving sets FSessionFileName, from which the export dialog then builds its proposed
// name.
TAlignEditMainForm* ShowAlignmentFromFile(const std::string& FileName) {
  TAlignEditMainForm* form = FindAlignmentEditorWindow(false);
  if (form->FAlignmentInProgress) {
    Dialogs().ShowMessage(MsgAlignInProgressOpen);
    return nullptr;
  }
  // A returned form does not prove that the file is in the grid: a FASTA load has only been
  // started, and the form also comes back when the user kept the old data.
  return form->OpenFile(FileName) ? form : nullptr;
}

// Returns false only when RecordsOpenedFile turns the outcome down. Keeping the old data and
// starting a FASTA load both count as true.
bool TAlignEditMainForm::OpenFile(const std::string& FileName) {
  // Set before anything can show the window, because showEvent hides the pages of an empty
  // explorer while this flag is off.
  FOpenedByCaller = true;
  // The call gives no result. Whether the user agreed to let the data go can be seen only from the
  // grid being empty afterwards.
  ActionCloseExecute();
  // The user kept the data: nothing is opened, the window stays.
  if (!AlignGrid1->Empty()) return true;
  if (AlignOpenRoadOf(FileName) == TAlignOpenRoad::Fasta) {
    LaunchFastaLoadingThread(FileName, true);
    return true;
  }
  TAlignFileOutcome out = ReadAlignmentFileForExplorer(FileName, false);
  // A file that was not read leaves no session name, recent entry or caption.
  if (!RecordsOpenedFile(out)) return false;
  // A session brings its own grid state and is applied as a whole; a plain sequence list goes
  // through TakeSequences.
  if (out.Session) {
    ApplySessionToGrid(*AlignGrid1, *out.Session);
  } else if (out.Sequences && !out.Sequences->IsEmpty()) {
    TakeSequences(*out.Sequences, true, true);
    // Must follow TakeSequences, which hides column 1, the group names, at its end.
    if (TCol* group = AlignGrid1->ColList().GetCol(1)) group->SetVisible(out.ShowGroupNames);
  }
  LoadFinished(FileName);
  return true;
}

// Loads a session and passes it straight to the analysis handoff. LoadFinished is skipped, so the
// recent list and caption stay as they were. True means that the session was loaded and the
// handoff was run, not that the analysis accepted the data.
bool TAlignEditMainForm::OpenSessionForAnalysis(const std::string& FileName) {
  ActionCloseExecute();
  if (!AlignGrid1->Empty()) return false;
  TAlignFileOutcome out = ReadAlignmentFileForExplorer(FileName, false);
  if (!out.Loaded || !out.Session) return false;
  ApplySessionToGrid(*AlignGrid1, *out.Session);
  FSessionFileName = FileName;
  ActionAnalyzeExecute();
  return true;
}

// Call it once the rows are in the grid: InitForm reads their data type and coding flag to set up
// the pages.
void TAlignEditMainForm::LoadFinished(const std::string& FileName) {
  FSessionFileName = AlignSessionNameFor(FileName);
  FInputFileName = FileName;
  FOpenDir = ExtractFilePath(FileName);
  UpdateRecentFilesList(FileName);
  InitForm();
  // Comes after InitForm, which places and shows the window whose width sets the limit.
  ShrinkNameColToFit(65);
  InitScrollBars1(true);
  InitScrollBars2(true);
  AlignGridView1->setFocus();
  // A file that gave no sites leaves the caption as it was.
  if (AlignGrid1->GetMaxNoOfSites() > 0)
    setWindowTitle(ToQString(ConvertToZovaWinCaption(AlignExplorerFileCaption(ExtractFileName(FileName)))));
  UpdateGeneticCodeLabel();
}

// With Replace, or into an empty grid, the list becomes the whole content; otherwise its rows join
// the present ones. Transfer matters only in the first case, where it picks TransferSeqData
// instead of SetSeqData.
void TAlignEditMainForm::TakeSequences(TSequenceList& Seqs, bool Replace, bool Transfer) {
  // The window takes no input while the rows go in.
  setEnabled(false);
  if (Replace || AlignGrid1->Empty()) {
    // Read before the call, so that the value does not depend on what a transfer leaves in the
    // list.
    const bool dna = Seqs.IsDNA;
    if (Transfer)
      AlignGrid1->TransferSeqData(Seqs);
    else
      AlignGrid1->SetSeqData(Seqs);
    AlignGrid1->SetIsDNA(dna);
  } else {
    AlignGrid1->InsertSequenceList(Seqs);
  }
  setEnabled(true);
  if (TCol* group = AlignGrid1->ColList().GetCol(1)) group->SetVisible(false);
}

// Returns at once; the rows arrive later, in OnTerminate. The progress object is shared by the
// cancel check, the status callback and OnTerminate, so it lives as long as the thread's callbacks
// do.
void TAlignEditMainForm::LaunchFastaLoadingThread(const std::string& FileName, bool Replace) {
  std::shared_ptr<IReaderProgress> progress =
      CreateReaderProgress(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Loading FASTA file");
  progress->UpdateRunStatusInfo("Data file", ExtractFileName(FileName));
  progress->Show();
  auto* thread = new TRawFastaLoaderThread(
      FileName, [progress] { return progress->GetUserCancelled(); },
      [progress](const std::string& Name, const std::string& Value) { progress->UpdateRunStatusInfo(Name, Value); },
      Replace, '-', '.', '?');
  // The window deletes itself on close and may be gone when the thread ends. The guarded pointer
  // then reads as null, where a plain one would dangle.
  QPointer<TAlignEditMainForm> self(this);
  // The thread object does not outlast its termination, so the deferred work below captures a copy
  // of the file name and shared results, not the thread.
  thread->FreeOnTerminate = true;
  thread->OnTerminate = [self, progress, Replace](TZOVAThread* Sender) {
    progress->Hide();
    auto* t = dynamic_cast<TRawFastaLoaderThread*>(Sender);
    if (!self || !t) return;
    try {
      // Header and outcome are held by shared pointers because the work is stored in a
      // std::function, which needs a copyable callable, and may run after this callback has
      // returned.
      auto header = std::make_shared<std::string>();
      auto out = std::make_shared<TAlignFileOutcome>(FastaLoadOutcome(*t, *header));
      // A load without a usable result ends here and leaves the grid alone.
      if (!out->Loaded || !out->Sequences) return;
      // The rows go in only between grid operations: one that lets events run
      // while its wait window shows must not see them arrive half-way.
      self->WhenGridIdle([self, out, header, Replace, file = t->FFileName] {
        // Tested again, since the work may run some time after the first test.
        if (!self) return;
        // Needs its own handler: when the work is run by the timer, the outer try block has long
        // been left.
        try {
          // The grid is looked at now and not at launch, since rows may have come or gone while
          // the file was loading.
          if (!Replace && !self->AlignGrid1->Empty() &&
              !ConfirmInsertOfOtherDataType(TAlignInsertKind::Fasta, self->AlignGrid1->GetIsDNA(),
                                            out->Sequences->IsDNA))
            return;
          // Worked out before TakeSequences, after which the grid is no longer empty.
          const bool replaced = Replace || self->AlignGrid1->Empty();
          self->TakeSequences(*out->Sequences, Replace, true);
          // The header text describes a whole file, so rows inserted beside others do not
          // overwrite the present one.
          if (replaced) self->AlignGrid1->SetHeaderString(*header);
          self->LoadFinished(file);
        } catch (const std::exception& e) {
          Dialogs().ShowMessage(std::string("Application Error: ") + UserErrorText(e));
        }
      });
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(std::string("Application Error: ") + UserErrorText(e));
    }
  };
  // Started last, when OnTerminate is already in place.
  thread->Start();
}

// Runs Work at once if no grid wait is active, otherwise tries again every 50 ms. A wait that ends
// after 120 ms is noticed at the third try, at about 150 ms. The timer is bound to this window, so
// pending work is dropped if the window is destroyed.
void TAlignEditMainForm::WhenGridIdle(std::function<void()> Work) {
  if (!TGridWait::Busy()) {
    Work();
    return;
  }
  QTimer::singleShot(50, this, [this, Work = std::move(Work)]() mutable { WhenGridIdle(std::move(Work)); });
}

// True only after the file was written. An empty grid, a cancelled dialog, an abort or an error
// gives false, and the closing code relies on that to keep the window.
bool TAlignEditMainForm::SaveSession(bool AskForName) {
  if (AlignGrid1->Empty()) return false;
  std::string name = FSessionFileName;
  if (AskForName || name.empty()) {
    // AskFile, when set, answers in place of the dialog.
    name = AskFile ? AskFile("Save Alignment Session", AlignSessionFilter, FSessionFileName, true)
                   : GuardedSaveFileName(this, QStringLiteral("Save Alignment Session"), ToQString(FSessionFileName),
                                         QtFileFilter(AlignSessionFilter))
                         .toStdString();
    if (name.empty()) return false;
    // A typed name such as "run1" becomes "run1.zas"; a name that already has a session extension
    // is kept.
    if (!IsAlignmentSessionFileExt(name)) name += ".zas";
  }
  try {
    TAlignGridSessionState state = GridSessionState(*AlignGrid1);
    // The font belongs to the view and not to the grid, so it is added to the state here.
    const QFont& font = AlignGridView1->font();
    state.FontName = font.family().toStdString();
    state.FontSize = font.pointSize();
    // Style bits are summed: bold and underline together give 1 + 4 = 5.
    state.FontStyle =
        (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0);
    SaveGridSession(*AlignGrid1, name, state, TClustalSessionSettings{});
  } catch (const EAbort&) {
    // An abort ends the save silently, unlike the errors handled below.
    return false;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error has occurred: ") + UserErrorText(e));
    return false;
  }
  // Set only after a successful write, so a failed save keeps the former name.
  FSessionFileName = name;
  UpdateRecentFilesList(name);
  return true;
}

// AlignGrid1 decides whether there is anything to export, but the rows written are those of
// CurAlignGrid, so on the translated page the protein rows go out.
void TAlignEditMainForm::ExportAlignment(TAlignExport Kind) {
  if (AlignGrid1->Empty()) return;
  const char* filter = Kind == TAlignExport::Fasta  ? "FASTA (*.fas)|*.fas"
                       : Kind == TAlignExport::Zova ? "ZOVA (*.zov)|*.zov"
                                                    : "PAUP (*.nex)|*.nex";
  const char* ext = Kind == TAlignExport::Fasta ? ".fas" : Kind == TAlignExport::Zova ? ".zov" : ".nex";
  const std::string proposed = AlignExportProposal(
      ChangeAlignFileExt(FSessionFileName.empty() ? "alignment" : FSessionFileName, ext), FInputFileName);
  std::string name =
      AskFile
          ? AskFile("Export Alignment", filter, proposed, true)
          : (GuardedSaveFileName(this, QStringLiteral("Export Alignment"), ToQString(proposed), QtFileFilter(filter)))
                .toStdString();
  if (name.empty()) return;
  if (Kind == TAlignExport::Fasta) {
    SaveGridToFastaFile(*CurAlignGrid, name);
  } else if (Kind == TAlignExport::Zova) {
    SaveGridToZovaFile(*CurAlignGrid, name);
    FZovaFileName = name;
  } else {
    SaveGridToPaupFile(*CurAlignGrid, name);
  }
}

void TAlignEditMainForm::ActionNewFileExecute() {
  if (FAlignmentInProgress) {
    Dialogs().ShowMessage(MsgAlignInProgressNew);
    return;
  }
  // Two separate questions: this one confirms the new data set, the next offers to save and
  // appears only if there are changes.
  if (!AlignGrid1->Empty() && Dialogs().MessageDlg("Are you creating a new data set?", TMsgDlgType::mtConfirmation,
                                                   {mbYes, mbCancel}, 0) != mrYes)
    return;
  if (!AskSaveBeforeReplacing("Save the current alignment session to file (recommended)?")) return;
  int answer = mrYes;
  if (AskDataType) {
    answer = AskDataType();
  } else {
    answer = Dialogs().QuestionDlg("Data Type for Alignment", "Are you building a DNA or protein sequence alignment?",
                                   TMsgDlgType::mtConfirmation,
                                   {{"&DNA", mrYes}, {"&Protein", mrNo}, {"&Cancel", mrCancel}}, 0);
  }
  // Cancelling here closes the explorer. The grids are not cleared yet, so closeEvent still judges
  // the old data by their Modified state.
  if (answer == mrCancel) {
    close();
    return;
  }
  AlignGrid1->Clear();
  AlignGrid2->Clear();
  ResetGeneticCode();
  AlignGrid1->SetIsDNA(answer == mrYes);
  AlignGrid1->SetIsProteinCoding(true);
  FOpenedByCaller = true;
  AlignGrid1->InsertBlankSequence();
  // Follows the blank row, which would otherwise count as unsaved work.
  AlignGrid1->SetModified(false);
  InitForm();
  setWindowTitle(ToQString(ConvertToZovaWinCaption("Alignment Explorer")));
  // Without a session name the next save has to ask for one.
  FSessionFileName.clear();
  FZovaFileName.clear();
  FInputFileName.clear();
}

// Filter 0 offers session files, 1 the AlignOpenFilter formats, and any other value those formats
// together with sessions.
void TAlignEditMainForm::ActionOpenFileExecute(int Filter) {
  if (FAlignmentInProgress) {
    Dialogs().ShowMessage(MsgAlignInProgressOpenAction);
    return;
  }
  if (!AlignGrid1->Empty() && !AskSaveBeforeReplacing("Save the current alignment session to file?")) return;
  const std::string filter = Filter == 0   ? std::string(AlignSessionFilter)
                             : Filter == 1 ? std::string(AlignOpenFilter)
                                           : AlignOpenFilterWithSessions();
  std::string name;
  if (AskFile)
    name = AskFile("Open a File", filter, "", false);
  else
    name = (GuardedOpenFileName(this, QStringLiteral("Open a File"), ToQString(FOpenDir), QtFileFilter(filter)))
               .toStdString();
  // A cancelled dialog leaves Modified untouched, so the old data still count as unsaved.
  if (name.empty()) return;
  // The data were offered for saving above.
  AlignGrid1->SetModified(false);
  // With Modified now off, the close inside OpenFile does not put the save question a second time.
  ShowAlignmentFromFile(name);
}

void TAlignEditMainForm::OpenAlignmentSessionItemClick() {
  ActionOpenFileExecute(0);
  UpdateGeneticCodeLabel();
}

void TAlignEditMainForm::ImportFromFileItemClick() {
  ActionOpenFileExecute(1);
  UpdateGeneticCodeLabel();
}

void TAlignEditMainForm::ActionAddFromFileExecute() {
  const std::string filter = AlignInsertFilter();
  std::vector<std::string> files;
  if (AskFiles) {
    files = AskFiles("Insert Sequence From File", filter);
  } else {
    for (const QString& f : GuardedOpenFileNames(this, QStringLiteral("Insert Sequence From File"), ToQString(FOpenDir),
                                                 QtFileFilter(filter)))
      files.push_back(f.toStdString());
  }
  if (files.empty()) return;
  const int32_t old = AlignGrid1->GetNoOfSeqs();
  // The action update rests while the files go in.
  FClosing = true;
  // A file that throws stops the files after it; rows inserted before it stay and are selected
  // below.
  try {
    for (const std::string& f : files) InsertFile(f);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error has occurred: ") + UserErrorText(e));
  }
  FClosing = false;
  // Counts only rows that are in by now. FASTA files load on their own threads and arrive later
  // through LoadFinished.
  const int32_t added = AlignGrid1->GetNoOfSeqs() - old;
  if (added > 0) {
    // The new rows come selected.
    AlignGrid1->SelectSequenceAt(old);
    // With 5 rows before and 3 added, sequences 5 to 7 are selected, counted from 0 and shifted
    // down by the fixed rows.
    AlignGrid1->SetSelection(TGridRect{AlignGrid1->FixedCols(), old + AlignGrid1->FixedRows(),
                                       AlignGrid1->ColCount() - 1, old + added - 1 + AlignGrid1->FixedRows()});
  }
  // An explorer that was empty has its pages hidden, and InitForm brings them up.
  if (!AlignGrid1->Empty() && !PageControl1->isVisible()) {
    FOpenedByCaller = true;
    InitForm();
  }
  RefreshAll();
}

void TAlignEditMainForm::InsertFile(const std::string& FileName) {
  switch (AlignInsertRoadOf(FileName)) {
    case TAlignInsertRoad::Session:
      Dialogs().ShowMessage(MsgInsertSessionNotImplemented);
      return;
    case TAlignInsertRoad::GridFile:
      InsertFileIntoGrid(*AlignGrid1, FileName);
      return;
    // Both kinds are read below; they differ only in the kind passed to the data type question.
    case TAlignInsertRoad::OwnFormat:
    case TAlignInsertRoad::Foreign:
      break;
  }
  // Returns with no rows added yet. The data type question for FASTA is put in the loader's
  // callback.
  if (AlignOpenRoadOf(FileName) == TAlignOpenRoad::Fasta) {
    LaunchFastaLoadingThread(FileName, false);
    return;
  }
  TAlignFileOutcome out = ReadAlignmentFileForExplorer(FileName, true);
  if (!out.Loaded || !out.Sequences || out.Sequences->IsEmpty()) {
    // Reported means that the reader has already told the user, so a second message is held back.
    if (!out.Reported) Dialogs().ShowMessage(MsgFailedToLoadSequenceFile);
    return;
  }
  const TAlignInsertKind kind = AlignInsertRoadOf(FileName) == TAlignInsertRoad::OwnFormat ? TAlignInsertKind::OwnFormat
                                                                                           : TAlignInsertKind::Foreign;
  // An empty grid takes either data type without a question.
  if (!AlignGrid1->Empty() && !ConfirmInsertOfOtherDataType(kind, AlignGrid1->GetIsDNA(), out.Sequences->IsDNA)) return;
  TakeSequences(*out.Sequences, false, true);
}

// The files are opened one after another in the same window, each open closing the data before it.
// The first failure is shown and ends the loop.
void TAlignEditMainForm::FormDropFiles(const std::vector<std::string>& FileNames) {
  for (const std::string& f : FileNames) {
    try {
      if (!FileExistsNotDir(f)) throw EZovaError(MsgDroppedFileNotFound);
      // Null stands for a file that was not read and also for an alignment run in progress.
      if (!ShowAlignmentFromFile(f)) throw EZovaError(MsgDroppedFileNotRetrieved);
    } catch (const std::exception& e) {
      Dialogs().ShowMessage("An error occurred when loading the alignment file -" + ExtractFileName(f) +
                            "- : " + UserErrorText(e));
      return;
    }
  }
}

void TAlignEditMainForm::dragEnterEvent(QDragEnterEvent* Event) {
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TAlignEditMainForm::dropEvent(QDropEvent* Event) {
  std::vector<std::string> files;
  // Dropped web addresses are passed over; only local paths are collected.
  for (const QUrl& u : Event->mimeData()->urls())
    if (u.isLocalFile()) files.push_back((u.toLocalFile()).toStdString());
  Event->acceptProposedAction();
  FormDropFiles(files);
}

}  // namespace zova
