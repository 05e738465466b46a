// TAlignEditMainForm: aligning the selection with MUSCLE. The action checks
// the selection, asks for MUSCLE's options, builds the run from the selected
// rows (the translated rows for a codon run) and starts its thread; the
// window stays locked until the thread's completion handler, on the
// user-interface thread, puts the aligned rows back as one undo step (a
// codon run goes back to the codons when it returns to the data page).
// ClustalW runs the same way after its set-up dialog.
#include <QPointer>
#include <QTabWidget>
#include <QToolBar>

#include "alignment/align_grid.h"
#include "alignment/align_translation.h"
#include "alignment/clustal/clustalw.h"
#include "alignment/d_align.h"
#include "alignment/explorer_aligning.h"
#include "alignment/ui/align_edit_main_form.h"
#include "alignment/ui/align_grid_view.h"
#include "alignment/ui/clustal_progress_dlg.h"
#include "alignment/ui/clustal_setup_dlg.h"
#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "explorers/sequence/genetic_code_choice.h"
#include "links/muscle_link.h"
#include "links/ui/applink_options_manager.h"
#include "platform/dialogs.h"
#include "platform/result_display.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/window_placement.h"

namespace zova {

namespace {

constexpr char MsgMuscleRunError[] = "An error occurred when doing MUSCLE sequence alignment: ";

bool SelectionAlignable(TAlignGrid& Grid, const char* TooFew);

}  // namespace

// The checks of the selection before a run, asking to select all when
// nothing is selected; false (after saying why) when there is nothing to align.
namespace {
bool SelectionAlignable(TAlignGrid& Grid, const char* TooFew) {
  TAlignSelectionCheck check = CheckAlignSelection(Grid);
  if (check == TAlignSelectionCheck::NothingSelected) {
    if (Dialogs().MessageDlg(MsgNothingSelectedForAlignment, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
      return false;
    Grid.SelectAll();
    check = CheckAlignSelection(Grid);
  }
  if (check == TAlignSelectionCheck::TooFewRows) Dialogs().ShowMessage(TooFew);
  if (check == TAlignSelectionCheck::OnlyIndels) Dialogs().ShowMessage(MsgOnlyIndels);
  return check == TAlignSelectionCheck::Ok;
}
}  // namespace

void TAlignEditMainForm::SetAlignmentInProgress(bool InProgress) {
  TAlignGrid* current = CurAlignGrid;
  for (QWidget* w :
       {static_cast<QWidget*>(AlignGridView1), static_cast<QWidget*>(AlignGridView2),
        static_cast<QWidget*>(FileToolBar), static_cast<QWidget*>(EditToolbar), static_cast<QWidget*>(SearchToolbar)})
    if (w) w->setEnabled(!InProgress);
  FAlignmentInProgress = InProgress;
  for (QAction* a : FActs)
    if (a) a->setEnabled(!InProgress);
  CurAlignGrid = current;
  if (!InProgress) UpdateActionsNow();
}

bool TAlignEditMainForm::TryRemoveGaps() {
  // The translation that follows needs the translated page.
  if (PageControl1->count() < 2 || !RemoveGapsForCodons(*AlignGrid1)) return false;
  FGapRemovalUndoCount = AlignGrid1->UndoList().Count();
  return true;
}

void TAlignEditMainForm::JoinGapRemovalToTheRun() {
  if (FGapRemovalUndoCount >= 0) JoinWithUndoStepBelow(*AlignGrid1, FGapRemovalUndoCount);
  FGapRemovalUndoCount = -1;
}

bool TAlignEditMainForm::PrepareMuscleCodons(TStringList& Options) {
  if (Dialogs().MessageDlg(MsgRemoveGapsQuestion, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0, MsgRemoveGapsTitle) ==
          mrYes &&
      !TryRemoveGaps())
    throw EZovaError(MsgMuscleRemoveGapsFailed);
  const std::string codeName = TakeGeneticCodeOption(Options);
  TGeneticCodeChoice codes;
  codes.SetCodeTableName(codeName);
  for (TAlignGrid* g : {AlignGrid1.get(), AlignGrid2.get()}) {
    g->CodeTableName = codes.GetCodeTableName();
    g->CodeTable = codes.GetCodeTable();
  }
  UpdateGeneticCodeLabel();
  return TranslateForCodonRun();
}

bool TAlignEditMainForm::TranslateForCodonRun() {
  // The selected block (or everything) becomes the translated page.
  const TGridRect s = AlignGrid1->CacheSelectionData();
  FCachedSel[0] = s.Left;
  FCachedSel[1] = s.Top;
  FCachedSel[2] = s.Right;
  FCachedSel[3] = s.Bottom;
  FTranslateSelectedOnly = !AlignGrid1->AllSelected();
  std::string msg;
  if (!TranslateIntoGrid(*AlignGrid1, *AlignGrid2, FTranslateSelectedOnly, false, msg))
    throw EZovaError(msg.empty() ? std::string("Unable to translate DNA to Protein.") : msg);
  PageControl1->setCurrentIndex(1);
  int32_t row = 0, site = 0;
  if (!FindStopCodon(*AlignGrid2, row, site) &&
      Dialogs().MessageDlg(std::string(MsgStopCodonsFound) + " Align anyway?", TMsgDlgType::mtWarning, {mbYes, mbNo},
                           0) != mrYes) {
    PageControl1->setCurrentIndex(0);
    return false;
  }
  AlignGrid2->SelectAll();
  return true;
}

void TAlignEditMainForm::ActionMuscleAlignExecute(bool Codons) {
  std::string missing;
  if (FindMuscleProgram(missing).empty()) {
    Dialogs().ShowMessage(missing);
    return;
  }
  Codons = Codons && AlignGrid1->GetIsProteinCoding() && !OnTranslatedPage();
  TAlignGrid& grid = Codons ? *AlignGrid1 : *CurAlignGrid;
  if (!SelectionAlignable(grid, MsgMuscleTooFewRows)) return;
  const TSnTokenCode dataType = Codons ? snCodingDna : grid.GetIsDNA() ? snNucleotide : snProtein;
  SetAlignmentInProgress(true);
  try {
    TStringList options;
    // The options dialog is not this window's: this window may go while it waits.
    const QPointer<TAlignEditMainForm> self(this);
    const bool ok = AskMuscleOptions ? AskMuscleOptions(options, dataType)
                                     : TApplinkOptionsManager().GetMuscleSettings(options, dataType);
    if (!self) return;
    if (!ok || (Codons && !PrepareMuscleCodons(options))) {
      SetAlignmentInProgress(false);
      CurView()->update();
      return;
    }
    FMuscleCodons = Codons;
    auto link = NewExplorerMuscleRun(*CurAlignGrid, Codons, options, MuscleRunsFolder());
    SendAlignUsageRecord(
        ExplorerAlignUsageJson(MuscleUsageDataType(dataType), *CurAlignGrid, MuscleOptionsToJSON(options)));
    FMuscleProgress = std::make_unique<TRuntimeProgress>();
    TRuntimeProgress* progress = FMuscleProgress.get();
    progress->SetCaption("Executing MUSCLE sequence alignment...");
    progress->SetHasCmdLineOutput(true);
    progress->SetTimerInterval(1000);
    progress->SetTimerStatus(true);
    progress->SetKeepOnTop(true);
    auto thread = std::make_unique<TMuscleLinkThread>(std::move(link));
    thread->RunStatusProc = [progress](const std::string& N, const std::string& V) {
      progress->UpdateRunStatusInfo(N, V);
    };
    thread->UpdateProgressProc = [progress](int32_t P) { progress->UpdatePercentProgress(P); };
    thread->NewLineProc = [progress](const std::string& L) { progress->AddCommandLine(L); };
    thread->NewLineCheckCancelProc = [progress](const std::string&) { return progress->GetUserCancelled(); };
    thread->AnalysisOptionsProc = [progress](const TStringList& O, bool S) { progress->AddAnalysisOptions(O, S); };
    thread->OnTerminate = [this](TZOVAThread* Sender) {
      if (auto* t = dynamic_cast<TMuscleLinkThread*>(Sender)) MuscleThreadFinished(*t);
    };
    thread->FreeOnTerminate = true;
    progress->SetThread(thread.get());
    progress->Show();
    FMuscleThread = thread.release();
    FMuscleThread->Start();
  } catch (const std::exception& e) {
    if (OnTranslatedPage() && Codons) PageControl1->setCurrentIndex(0);
    FMuscleProgress.reset();
    SetAlignmentInProgress(false);
    Dialogs().ShowMessage(std::string(MsgMuscleRunError) + UserErrorText(e));
  }
}

void TAlignEditMainForm::MuscleThreadFinished(TMuscleLinkThread& Thread) {
  // Runs on the user-interface thread once the worker has ended.
  FMuscleThread = nullptr;
  if (FMuscleProgress) {
    FMuscleProgress->SetThread(nullptr);
    FMuscleProgress->SetTimerStatus(false);
    FMuscleProgress->Hide();
  }
  SetAlignmentInProgress(false);
  bool applied = false;
  try {
    TMuscleLink* link = Thread.Link();
    if (Thread.UserAborted()) {
      Dialogs().ShowMessage(MsgMuscleCancelled);
    } else if (!Thread.IsSuccess || !link) {
      const std::string text = Trim(Thread.Messages().Text());
      Dialogs().ShowMessage(text.empty() ? std::string("MUSCLE alignment failed with an unknown error") : text);
      const std::string log = link ? link->RunLogText() : std::string();
      if (!Trim(log).empty()) {
        if (ShowMuscleLog)
          ShowMuscleLog(log);
        else
          ResultDisplay().ShowTextPage(TStringList(std::vector<std::string>{log}).ToVector(), "MUSCLE Run Log");
      }
    } else {
      TMuscleAlignment aligned = link->ReadResult();
      if (!aligned.Warnings.IsEmpty()) Dialogs().ShowMessage(aligned.Warnings.Text());
      PutAlignedBlock(*CurAlignGrid, aligned.Texts);
      applied = true;
    }
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error finalizing MUSCLE alignment: ") + UserErrorText(e));
  }
  // A codon run returns to the codons: the aligned protein rows go back as
  // one edit of the data page.
  if (FMuscleCodons && OnTranslatedPage()) PageControl1->setCurrentIndex(0);
  if (applied) JoinGapRemovalToTheRun();
  FGapRemovalUndoCount = -1;
  FMuscleCodons = false;
  if (applied) ShrinkNameColToFit(65);
  UpdateActionsNow();
  CurView()->update();
  raise();
  activateWindow();
}

// ---- ClustalW ----

void TAlignEditMainForm::InitClustalW() {
  if (FClustalW) return;
  FClustalW = std::make_unique<TClustalW>();
  const std::string file = DefaultClustalSessionFileName();
  std::string error;
  if (RegularFileExists(file) && !FClustalW->LoadSessionProperties(file, error)) {
    FClustalW->SetDefaults();
    if (!error.empty()) Dialogs().ShowMessage(error);
  }
  FClustalW->OnTerminate = [this](TCustomClustalW*) { ClustalWTerminate(); };
}

bool TAlignEditMainForm::RunClustalSetup(TClustalW& Clustal, bool Codons) {
  TCommandDialog<TClustalSetupDlg> dialog(this);
  dialog->SelectGeneticCode = [this] { ActionGeneticCodeExecute(); };
  dialog->CurrentGeneticCodeName = [this] { return GetCurGeneticCodeName(); };
  dialog->SetClustalW(&Clustal);
  dialog->SetCodonFlag(Codons);
  // Codons are aligned as their translation: the protein page.
  dialog->SetIsDNA(CurAlignGrid->GetIsDNA() && !Codons);
  PlaceNewWindow(*dialog);
  if (!dialog.Answered()) return false;
  // Saved now, not only when the window goes, so a crash keeps the choice.
  Clustal.SaveSessionProperties(DefaultClustalSessionFileName());
  return true;
}

void TAlignEditMainForm::ActionSetupClustalExecute() {
  InitClustalW();
  RunClustalSetup(*FClustalW, FClustalW->Settings().RequestUntranslate);
}

void TAlignEditMainForm::ActionClustalAlignExecute(bool Codons) {
  Codons = Codons && AlignGrid1->GetIsProteinCoding() && !OnTranslatedPage();
  TAlignGrid& grid = Codons ? *AlignGrid1 : *CurAlignGrid;
  // A run over everything keeps the cursor on its residue (a codon run
  // leaves the window on the codons, where it stays anyway).
  FCursorMemory = Codons ? TAlignCursorMemory{} : RememberAlignCursor(grid);
  if (!SelectionAlignable(grid, MsgClustalTooFewRows)) return;
  SetAlignmentInProgress(true);
  try {
    InitClustalW();
    FClustalW->Settings().RequestUntranslate = Codons;
    if (AskClustalSetup && !AskClustalSetup(*FClustalW, Codons)) {
      SetAlignmentInProgress(false);
      return;
    }
    if (Codons && FClustalW->Settings().ResetGaps && !TryRemoveGaps()) throw EZovaError(MsgClustalRemoveGapsFailed);
    if (Codons && !TranslateForCodonRun()) {
      SetAlignmentInProgress(false);
      return;
    }
    FClustalCodons = Codons;
    TSequenceList rows;
    CurAlignGrid->GetSelectedData(rows);
    std::vector<std::string> texts, names;
    for (int32_t i = 0; i < rows.Count(); ++i) {
      texts.push_back(rows[i]->GetSeqData());
      names.push_back(rows[i]->SeqName);
    }
    FClustalW->SetSequences(texts);
    FClustalW->SetSeqNames(names);
    FClustalW->SetIsDNA(CurAlignGrid->GetIsDNA());
    SendAlignUsageRecord(ExplorerAlignUsageJson(Codons                     ? "translated codons"
                                                : CurAlignGrid->GetIsDNA() ? "dna"
                                                                           : "amino acid",
                                                *CurAlignGrid, FClustalW->GetSettingsAsJSON()));
    // A refused run has said why; nothing changed.
    if (!FClustalW->Align()) {
      if (Codons) PageControl1->setCurrentIndex(0);
      FClustalCodons = false;
      SetAlignmentInProgress(false);
    }
  } catch (const std::exception& e) {
    if (Codons && OnTranslatedPage()) PageControl1->setCurrentIndex(0);
    FClustalCodons = false;
    SetAlignmentInProgress(false);
    Dialogs().ShowMessage(std::string("Application Error: ") + UserErrorText(e));
  }
}

void TAlignEditMainForm::ClustalWTerminate() {
  // Runs on the user-interface thread when the component's run has ended.
  SetAlignmentInProgress(false);
  try {
    if (FClustalW->Succeeded()) {
      PutAlignedBlock(*CurAlignGrid, FClustalW->Sequences());
      RestoreAlignCursor(*CurAlignGrid, FCursorMemory);
    }
    FCursorMemory = {};
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred: ") + UserErrorText(e));
  }
  // A codon run returns to the codons as one edit of the data page.
  if (FClustalCodons && OnTranslatedPage()) PageControl1->setCurrentIndex(0);
  if (FClustalW->Succeeded()) JoinGapRemovalToTheRun();
  FGapRemovalUndoCount = -1;
  FClustalCodons = false;
  ShrinkNameColToFit(65);
  UpdateActionsNow();
  CurView()->update();
  // A run the user asked to stop says how it ended: stopped, or finished first.
  if (const auto* window = dynamic_cast<const TClustalWProgressDlg*>(FClustalW->ProgressWindow());
      window && window->StopAsked())
    Dialogs().ShowMessage(ClustalStopOutcomeText(FClustalW->Succeeded()));
}

}  // namespace zova
