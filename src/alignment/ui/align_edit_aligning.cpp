// TAlignEditMainForm: aligning the selection with MUSCLE. The action checks
// the selection, asks for MUSCLE's options, builds the run from the selected
// rows (the translated rows for a codon run) and starts its thread; the
// window stays locked until the thread's completion handler, on the
// user-interface thread, puts the aligned rows back as one undo step (a
// codon run goes back to the codons when it returns to the data page).
#include <QTabWidget>
#include <QToolBar>

#include "alignment/align_grid.h"
#include "alignment/align_translation.h"
#include "alignment/explorer_aligning.h"
#include "alignment/ui/align_edit_main_form.h"
#include "alignment/ui/align_grid_view.h"
#include "analysis/progress/runtime_progress.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "explorers/sequence/genetic_code_choice.h"
#include "links/muscle_link.h"
#include "links/ui/applink_options_manager.h"
#include "platform/dialogs.h"
#include "platform/result_display.h"

namespace zova {

namespace {

constexpr char MsgMuscleRunError[] = "An error occurred when doing MUSCLE sequence alignment: ";

}  // namespace

void TAlignEditMainForm::SetAlignmentInProgress(bool InProgress) {
  TAlignGrid* current = CurAlignGrid;
  for (QWidget* w : {static_cast<QWidget*>(AlignGridView1), static_cast<QWidget*>(AlignGridView2),
                     static_cast<QWidget*>(FileToolBar), static_cast<QWidget*>(EditToolbar),
                     static_cast<QWidget*>(SearchToolbar)})
    if (w) w->setEnabled(!InProgress);
  FAlignmentInProgress = InProgress;
  for (QAction* a : FActs)
    if (a) a->setEnabled(!InProgress);
  CurAlignGrid = current;
  if (!InProgress) UpdateActionsNow();
}

bool TAlignEditMainForm::PrepareMuscleCodons(TStringList& Options) {
  const std::string codeName = TakeGeneticCodeOption(Options);
  TGeneticCodeChoice codes;
  codes.SetCodeTableName(codeName);
  for (TAlignGrid* g : {AlignGrid1.get(), AlignGrid2.get()}) {
    g->CodeTableName = codes.GetCodeTableName();
    g->CodeTable = codes.GetCodeTable();
  }
  UpdateGeneticCodeLabel();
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
  switch (CheckAlignSelection(grid)) {
    case TAlignSelectionCheck::NothingSelected:
      if (Dialogs().MessageDlg(MsgNothingSelectedForAlignment, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
      grid.SelectAll();
      if (CheckAlignSelection(grid) == TAlignSelectionCheck::TooFewRows) {
        Dialogs().ShowMessage(MsgMuscleTooFewRows);
        return;
      }
      if (CheckAlignSelection(grid) == TAlignSelectionCheck::OnlyIndels) {
        Dialogs().ShowMessage(MsgOnlyIndels);
        return;
      }
      break;
    case TAlignSelectionCheck::TooFewRows:
      Dialogs().ShowMessage(MsgMuscleTooFewRows);
      return;
    case TAlignSelectionCheck::OnlyIndels:
      Dialogs().ShowMessage(MsgOnlyIndels);
      return;
    case TAlignSelectionCheck::Ok:
      break;
  }
  const TSnTokenCode dataType = Codons ? snCodingDna : grid.GetIsDNA() ? snNucleotide : snProtein;
  SetAlignmentInProgress(true);
  try {
    TStringList options;
    const bool ok = AskMuscleOptions ? AskMuscleOptions(options, dataType)
                                     : TApplinkOptionsManager().GetMuscleSettings(options, dataType);
    if (!ok || (Codons && !PrepareMuscleCodons(options))) {
      SetAlignmentInProgress(false);
      CurView()->update();
      return;
    }
    FMuscleCodons = Codons;
    auto link = NewExplorerMuscleRun(*CurAlignGrid, Codons, options, MuscleRunsFolder());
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
    Dialogs().ShowMessage(std::string(MsgMuscleRunError) + e.what());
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
    Dialogs().ShowMessage(std::string("Application error finalizing MUSCLE alignment: ") + e.what());
  }
  // A codon run returns to the codons: the aligned protein rows go back as
  // one edit of the data page.
  if (FMuscleCodons && OnTranslatedPage()) PageControl1->setCurrentIndex(0);
  FMuscleCodons = false;
  if (applied) ShrinkNameColToFit(65);
  UpdateActionsNow();
  CurView()->update();
  raise();
  activateWindow();
}

}  // namespace zova
