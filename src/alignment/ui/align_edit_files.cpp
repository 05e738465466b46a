// TAlignEditMainForm: opening, inserting, dropping, saving and exporting
// files, and ShowAlignmentFromFile, the road every open ends in.
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QPointer>
#include <QTabWidget>
#include <QUrl>

#include "alignment/align_explorer_state.h"
#include "alignment/align_grid.h"
#include "alignment/alignment_format_export.h"
#include "alignment/alignment_session.h"
#include "alignment/ui/align_edit_main_form.h"
#include "alignment/ui/align_grid_view.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/taxon_names.h"
#include "common/version.h"
#include "data/sequence_list.h"
#include "formats/open_data_file.h"
#include "formats/raw_fasta_loader.h"
#include "platform/dialogs.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

constexpr char OpenFilter[] =
    "FASTA (*.fas;*.fst;*.fta;*.fsa;*.fasta;*.fsta;*.faa)|*.fas;*.fst;*.fta;*.fsa;*.fasta;*.fsta;*.faa|PAUP/MacClade "
    "(*.nexus;*.nex;*.nexorg)|*.nexus;*.nex;*.nexorg|ZOVA (*.zov;*.zdsx;*.zova)|*.zov;*.zdsx;*.zova|CLUSTAL "
    "(*.aln)|*.aln|Phylip (*.phylip;*.phylip2)|*.phylip;*.phylip2|GCG (*.gcg)|*.gcg|PIR (*.pir)|*.pir|NBRF "
    "(*.nbrf;*.nbr)|*.nbrf;*.nbr|MSF (*.msf)|*.msf|IG (*.ig)|*.ig|All (*.*)|*.*";
constexpr char SessionFilter[] = "Aln Session (*.zas;*.zasx)|*.zas;*.zasx";
constexpr char InProgressOpen[] =
    "A sequence alignment is currently in progress. You must cancel that alignment or wait for it to complete "
    "before opening another alignment file";

std::string ChangeExt(const std::string& FileName, const std::string& Ext) {
  const size_t slash = FileName.find_last_of('/');
  const size_t dot = FileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return FileName + Ext;
  return FileName.substr(0, dot) + Ext;
}

}  // namespace

TAlignEditMainForm* ShowAlignmentFromFile(const std::string& FileName) {
  TAlignEditMainForm* form = FindAlignmentEditorWindow(false);
  if (form->FAlignmentInProgress) {
    Dialogs().ShowMessage(InProgressOpen);
    return nullptr;
  }
  return form->OpenFile(FileName) ? form : nullptr;
}

bool TAlignEditMainForm::OpenFile(const std::string& FileName) {
  FOpenedByCaller = true;
  ActionCloseExecute();
  // The user kept the data: nothing is opened, the window stays.
  if (!AlignGrid1->Empty()) return true;
  const std::string ext = ExtractFileExt(FileName);
  if (IsAlignmentSessionFileExt(FileName)) {
    if (!RetrieveSession(FileName)) return false;
  } else if (SameText(ext, ".zdsx")) {
    Dialogs().ShowMessage(
        "Opening .zdsx files for the Alignment Explorer is not supported. Please open it from the main form "
        "(Data->Open a File/Session)");
    return false;
  } else if (HasFastaFileExtension(FileName)) {
    LaunchFastaLoadingThread(FileName, true);
    return true;
  } else if (!LoadThirdPartyFileFormat(FileName, true)) {
    Dialogs().ShowMessage("Failed to load sequence data file. Please check that the file format is correct");
    return false;
  }
  LoadFinished(FileName);
  return true;
}

bool TAlignEditMainForm::OpenSessionForAnalysis(const std::string& FileName) {
  ActionCloseExecute();
  if (!AlignGrid1->Empty()) return false;
  if (!RetrieveSession(FileName)) return false;
  FSessionFileName = FileName;
  ActionAnalyzeExecute();
  return true;
}

void TAlignEditMainForm::LoadFinished(const std::string& FileName) {
  FSessionFileName = ChangeExt(FileName, ".zas");
  FOpenDir = ExtractFilePath(FileName);
  UpdateRecentFilesList(FileName);
  InitForm();
  ShrinkNameColToFit(65);
  InitScrollBars1(true);
  InitScrollBars2(true);
  AlignGridView1->setFocus();
  if (AlignGrid1->GetMaxNoOfSites() > 0)
    setWindowTitle(ToQString(ConvertToZovaWinCaption(AlignExplorerFileCaption(ExtractFileName(FileName)))));
  UpdateGeneticCodeLabel();
}

void TAlignEditMainForm::TakeSequences(TSequenceList& Seqs, bool Replace, bool Transfer) {
  setEnabled(false);
  if (Replace || AlignGrid1->Empty()) {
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

bool TAlignEditMainForm::LoadThirdPartyFileFormat(const std::string&, bool) {
  // Other alignment formats come through the converter of the main window's
  // Open; here only FASTA and the explorer's own files are read.
  return false;
}

void TAlignEditMainForm::LaunchFastaLoadingThread(const std::string& FileName, bool Replace) {
  std::shared_ptr<IReaderProgress> progress =
      CreateReaderProgress(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Loading FASTA file");
  progress->UpdateRunStatusInfo("Data file", ExtractFileName(FileName));
  progress->Show();
  auto* thread = new TRawFastaLoaderThread(
      FileName, [progress] { return progress->GetUserCancelled(); },
      [progress](const std::string& Name, const std::string& Value) { progress->UpdateRunStatusInfo(Name, Value); },
      Replace, '-', '.', '?');
  QPointer<TAlignEditMainForm> self(this);
  thread->FreeOnTerminate = true;
  thread->OnTerminate = [self, progress, Replace](TZOVAThread* Sender) {
    progress->Hide();
    auto* t = dynamic_cast<TRawFastaLoaderThread*>(Sender);
    if (!self || !t) return;
    try {
      if (t->FIsCancelled) {
        Dialogs().ShowMessage("Loading of FASTA file was cancelled");
        return;
      }
      if (!t->FIsSuccess) throw EZovaError("failed to load fasta file: " + t->GetLogText());
      if (!t->FSequences || t->FSequences->IsEmpty()) throw EZovaError("no sequences found in FASTA file");
      t->FSequences->IsDNA = t->FIsLikelyDNA;
      t->FSequences->IsProteinCoding = t->FIsLikelyDNA;
      self->TakeSequences(*t->FSequences, Replace, true);
      self->AlignGrid1->SetHeaderString(t->FHeaderString);
      self->LoadFinished(t->FFileName);
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(std::string("Application Error: ") + e.what());
    }
  };
  thread->Start();
}

bool TAlignEditMainForm::RetrieveSession(const std::string& FileName) {
  TAlignSessionContent content;
  const TAlignSessionReadResult r = ReadAlignmentSession(FileName, content);
  if (r != TAlignSessionReadResult::Read) {
    if (r == TAlignSessionReadResult::NotASession) Dialogs().ShowMessage("Invalid alignment session file: " + FileName);
    return false;
  }
  AlignGridApplySession(*AlignGrid1, content);
  AlignGridView1->SyncFromGrid(false);
  FSessionFileName = FileName;
  return true;
}

bool TAlignEditMainForm::SaveSession(bool AskForName) {
  if (AlignGrid1->Empty()) return false;
  std::string name = FSessionFileName;
  if (AskForName || name.empty()) {
    name = AskFile ? AskFile("Save Alignment Session", SessionFilter, FSessionFileName, true) : std::string();
    if (!AskFile) {
      name = (QFileDialog::getSaveFileName(this, QStringLiteral("Save Alignment Session"),
                                                      ToQString(FSessionFileName), QtFileFilter(SessionFilter))).toStdString();
    }
    if (name.empty()) return false;
    if (!IsAlignmentSessionFileExt(name)) name += ".zas";
  }
  try {
    TAlignGridSessionState state;
    std::vector<const TSequence*> rows;
    AlignGridSessionState(*AlignGrid1, state, rows);
    SaveAlignmentSession(name, state, rows, TClustalSessionSettings{});
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error has occurred: ") + e.what());
    return false;
  }
  AlignGrid1->MarkSaved();
  FSessionFileName = name;
  UpdateRecentFilesList(name);
  return true;
}

void TAlignEditMainForm::ExportAlignment(TAlignExport Kind) {
  if (AlignGrid1->Empty()) return;
  const char* filter = Kind == TAlignExport::Fasta  ? "FASTA (*.fas)|*.fas"
                       : Kind == TAlignExport::Zova ? "ZOVA (*.zov)|*.zov"
                                                    : "PAUP (*.nex)|*.nex";
  const char* ext = Kind == TAlignExport::Fasta ? ".fas" : Kind == TAlignExport::Zova ? ".zov" : ".nex";
  const std::string proposed = ChangeExt(FSessionFileName.empty() ? "alignment" : FSessionFileName, ext);
  std::string name = AskFile ? AskFile("Export Alignment", filter, proposed, true)
                             : (QFileDialog::getSaveFileName(this, QStringLiteral("Export Alignment"),
                                                                         ToQString(proposed), QtFileFilter(filter))).toStdString();
  if (name.empty()) return;
  TAlignExportRows data;
  for (int32_t i = 0; i < CurAlignGrid->GetNoOfSeqs(); ++i) data.Rows.push_back(CurAlignGrid->GetSequence(i));
  data.Title = CurAlignGrid->GetTitle();
  data.IsDNA = CurAlignGrid->GetIsDNA();
  data.IsProteinCoding = CurAlignGrid->GetIsProteinCoding();
  data.CodeTableName = CurAlignGrid->CodeTableName;
  data.ForceAlignment = CurAlignGrid->ForceAlignment;
  if (Kind == TAlignExport::Fasta) SaveToFastaFile(name, data);
  else if (Kind == TAlignExport::Zova) SaveToZovaFile(name, data), FZovaFileName = name;
  else SaveToPaupFile(name, data);
}

void TAlignEditMainForm::ActionNewFileExecute() {
  if (FAlignmentInProgress) {
    Dialogs().ShowMessage(
        "A sequence alignment is currently in progress. You must cancel that alignment before creating a new file");
    return;
  }
  if (!AlignGrid1->Empty() &&
      Dialogs().MessageDlg("Are you creating a new data set?", TMsgDlgType::mtConfirmation, {mbYes, mbCancel}, 0) !=
          mrYes)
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
  if (answer == mrCancel) {
    close();
    return;
  }
  AlignGrid1->Clear();
  AlignGrid2->Clear();
  AlignGrid1->SetIsDNA(answer == mrYes);
  AlignGrid1->SetIsProteinCoding(true);
  FOpenedByCaller = true;
  AlignGrid1->InsertBlankSequence();
  AlignGrid1->SetModified(false);
  InitForm();
  setWindowTitle(ToQString(ConvertToZovaWinCaption("Alignment Explorer")));
  FSessionFileName.clear();
  FZovaFileName.clear();
}

void TAlignEditMainForm::ActionOpenFileExecute(int Filter) {
  if (FAlignmentInProgress) {
    Dialogs().ShowMessage(
        "A sequence alignment is currently in progress. To open another file, you must cancel that alignment or "
        "wait for it to finish");
    return;
  }
  if (!AlignGrid1->Empty() && !AskSaveBeforeReplacing("Save the current alignment session to file?")) return;
  const std::string filter =
      Filter == 0 ? std::string(SessionFilter)
                  : Filter == 1 ? std::string(OpenFilter) : std::string(OpenFilter) + "|" + SessionFilter;
  std::string name;
  if (AskFile)
    name = AskFile("Open a File", filter, "", false);
  else
    name = (QFileDialog::getOpenFileName(this, QStringLiteral("Open a File"), ToQString(FOpenDir),
                                                    QtFileFilter(filter))).toStdString();
  if (name.empty()) return;
  // The data were offered for saving above.
  AlignGrid1->SetModified(false);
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
  const std::string filter = std::string("Text (*.txt;*.seq)|*.txt;*.seq|") + OpenFilter;
  std::vector<std::string> files;
  if (AskFiles) {
    files = AskFiles("Insert Sequence From File", filter);
  } else {
    for (const QString& f : QFileDialog::getOpenFileNames(this, QStringLiteral("Insert Sequence From File"),
                                                          ToQString(FOpenDir), QtFileFilter(filter)))
      files.push_back((f).toStdString());
  }
  if (files.empty()) return;
  FClosing = true;
  for (const std::string& f : files) {
    if (IsAlignmentSessionFileExt(f)) {
      Dialogs().ShowMessage(MsgInsertSessionNotImplemented);
    } else if (HasFastaFileExtension(f)) {
      LaunchFastaLoadingThread(f, false);
    } else {
      Dialogs().ShowMessage("Failed to load sequence data file. Please check that the file format is correct");
    }
  }
  FClosing = false;
  RefreshAll();
}

void TAlignEditMainForm::FormDropFiles(const std::vector<std::string>& FileNames) {
  for (const std::string& f : FileNames) {
    try {
      if (!FileExistsNotDir(f)) throw EZovaError("file not found");
      if (!ShowAlignmentFromFile(f)) throw EZovaError("The file could not be retrieved in Alignment Explorer.");
    } catch (const std::exception& e) {
      Dialogs().ShowMessage("An error occurred when loading the alignment file -" + ExtractFileName(f) +
                            "- : " + e.what());
      return;
    }
  }
}

void TAlignEditMainForm::dragEnterEvent(QDragEnterEvent* Event) {
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TAlignEditMainForm::dropEvent(QDropEvent* Event) {
  std::vector<std::string> files;
  for (const QUrl& u : Event->mimeData()->urls())
    if (u.isLocalFile()) files.push_back((u.toLocalFile()).toStdString());
  Event->acceptProposedAction();
  FormDropFiles(files);
}

}  // namespace zova
