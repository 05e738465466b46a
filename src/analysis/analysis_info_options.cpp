// TAnalysisInfo: getting the options of a run from the options dialog (or a
// workflow step's settings) and finalising what the dialog does not hold
// directly: the data-subset options, threads, little-bootstrap and clock
// settings and the user tree file; the typed settings by name.

#include <fmt/format.h>

#include <algorithm>

#include "analysis/analysis_info.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/analysis_prefs.h"
#include "analysis/analysis_settings.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/option_lines.h"
#include "analysis/tree_pack.h"
#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "common/number_format.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"
#include "data/command_data.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

// A linear search is enough for these short lists; an empty list matches nothing.
bool OneOf(TDistTreeDlgOption k, std::initializer_list<TDistTreeDlgOption> Kinds) {
  return std::find(Kinds.begin(), Kinds.end(), k) != Kinds.end();
}

// Kinds that finalise their data subset as distance analyses.
bool FinalisesAsDistance(TDistTreeDlgOption k) {
  return OneOf(k, {dtdoPairwiseDist,       dtdoOverallMean,         dtdoWithinGroupMean,
                   dtdoBetweenGroupMean,   dtdoNetGroupMean,        dtdoAvgDiversityWithinSubPops,
                   dtdoAvgDiversityForEntirePop, dtdoInterPopDiversity, dtdoPropOfInterPopDiversity,
                   dtdoSelectionExactTest, dtdoSelectionZGpTest,    dtdoSelectionZTest,
                   dtdoTajimaNeutralityTest, dtdoTajimaClockTest,   dtdoCompositionDistance,
                   dtdoDisparityIndex,     dtdoDisparityIndexTest,  dtdoMCLComputePattern,
                   dtdoMCLTsTvBias,        dtdoNJTree,              dtdoMETree,
                   dtdoUPGMATree,          dtdoOLSInteriorBranchTest, dtdoOLSComputeUserTreeBLens,
                   dtdoVelocronLS,         dtdoStrell,              dtdoVcdtLS,
                   dtdoSiteCoverage});
}

// DoGetAnalysisOptions tries the distance list first, then this one, then dtdoMLCodonOmega, then
// the likelihood list. A kind placed in two lists would therefore be finalised by the earlier one
// only, so keep the lists disjoint.
bool FinalisesAsParsimony(TDistTreeDlgOption k) {
  return OneOf(k, {dtdoMPTree, dtdoMPInferAncSeq, dtdoMPComputeUserTreeBLens, dtdoMPInferAncSeqQuenby});
}

// The test sees the operation the caller passed in, not the one that CheckIfSubsamplingSelected
// may switch to later. A dtdoMLTsTvBias run set to "Subsampling (fast)" still enters by its own
// name here and becomes dtdoLbsTsTvBias inside FinalizeMLOptions.
bool FinalisesAsLikelihood(TDistTreeDlgOption k) {
  return OneOf(k, {dtdoMLClockTest, dtdoMLClockTestLocal, dtdoMLModelTest, dtdoMLTree, dtdoMLInferAncSeq,
                   dtdoMLPredictLivingSeq, dtdoMLComputePattern, dtdoMLTsTvBias, dtdoMLGammRates,
                   dtdoMLInferSiteBySiteRates, dtdoMLComputeUserTreeBLens, dtdoVelocronML,
                   dtdoMLInferAncSeqQuenby, dtdoCalTest, dtdoRatelinkML, dtdoEpML, dtdoMLIQTree, dtdoVcdtML,
                   dtdoVIMP, dtdoMLModelTestIQTree, dtdoMLPruvex, dtdoLbsInference, dtdoLbsAnalyzeTree,
                   dtdoLbsTiming});
}

// Likelihood kinds whose thread count always comes from the dialog: every
// kind whose dialog has a "Number of Threads" row it may edit (a row the run
// ignored would say what the run does not do; the options test goes through
// every kind).
bool TakesDialogThreads(TDistTreeDlgOption k) {
  return OneOf(k, {dtdoMLClockTest, dtdoMLClockTestLocal, dtdoMLModelTest, dtdoMLGammRates, dtdoMLTsTvBias,
                   dtdoMLComputePattern, dtdoMLInferSiteBySiteRates, dtdoMLComputeUserTreeBLens, dtdoMLInferAncSeq,
                   dtdoMLInferAncSeqQuenby, dtdoEpML, dtdoVelocronML, dtdoRatelinkML, dtdoVcdtML, dtdoMLPruvex,
                   dtdoLbsInference, dtdoLbsAnalyzeTree, dtdoLbsTiming, dtdoLbsGamma, dtdoLbsTsTvBias});
}

// Shared by CheckIfSubsamplingSelected and CheckSwitchToSubsamplingOperation, so that both agree
// on which kinds count. Each kind that the switch table can lead to has to be listed here, or its
// subsampling settings would not be read.
bool IsSubsamplingKind(TDistTreeDlgOption k) {
  return OneOf(k, {dtdoMLPruvex, dtdoLbsInference, dtdoLbsAnalyzeTree, dtdoLbsTiming, dtdoLbsGamma,
                   dtdoLbsTsTvBias});
}

// The tumour clone analysis's own options dialog, installed by its module.
TTumivarOptionsPrompt& TumivarPrompt() {
  // A function-local static is constructed at first use, so installing a prompt works even while
  // other static objects are still being initialised.
  static TTumivarOptionsPrompt Prompt;
  return Prompt;
}

}  // namespace

// After the swap the parameter holds the prompt that was installed before, and that is what is
// returned; a caller can put it back later. Passing an empty prompt uninstalls the current one,
// after which GetTumivarOptions throws.
TTumivarOptionsPrompt SetTumivarOptionsPrompt(TTumivarOptionsPrompt Prompt) {
  std::swap(TumivarPrompt(), Prompt);
  return Prompt;
}

void TAnalysisInfo::ClearAnalysisSettings() { AnalysisSettings.clear(); }

// Null until one of the option-getting methods has picked a dialog. Methods here that may run
// earlier test the result; the finalisers that dereference it directly rely on being called after
// AnalysisPrefDlg is set.
TAnalysisPrefs* TAnalysisInfo::Prefs() const { return AnalysisPrefDlg ? &AnalysisPrefDlg->Prefs() : nullptr; }

// ---- Getting the options ----

bool TAnalysisInfo::GetAnalysisOptions(TDistTreeDlgOption Operation) {
  // Kept in a local because DoGetAnalysisOptions can set MyProcessPack to null when the user
  // cancels.
  TProcessPack* Pack = MyProcessPack;
  if (Pack && IsPrototyper && Pack->IsWorkflowPack) {
    // The workflow is collecting this step's settings: a dialog of its own,
    // and the step knows the descriptor that holds them.
    FPrivatePrefDlg = CreateAnalysisPrefDialog();
    // Must be set before the dialog is shown by DoGetAnalysisOptions. FPrivatePrefDlg owns the
    // dialog, while AnalysisPrefDlg only points at it, so the owner has to live as long as the
    // settings are read.
    FPrivatePrefDlg->Prefs().SetIsWorkflowDialog(true);
    DoGetAnalysisOptions(Operation, FPrivatePrefDlg.get());
    // Attaches the pack again whatever the answer was, since a cancelled dialog has detached it.
    // The result is false in every case: collecting settings for a step starts no analysis.
    SetMyProcessPack(Pack);
    Pack->AnalysisInfo = this;
    return false;
  }
  return DoGetAnalysisOptions(Operation, nullptr);
}

// Runs in a fixed order: check the data, collect the taxa, fill the preferences, get an answer,
// then copy the answer into this object. While a workflow is being composed (IsPrototyper) it
// stops after the answer and finalises nothing.
bool TAnalysisInfo::DoGetAnalysisOptions(TDistTreeDlgOption Operation, IAnalysisPrefDialog* Dialog) {
  AnalysisPrefDlg = Dialog ? Dialog : &ProgramAnalysisPrefDlg();
  TAnalysisPrefs& P = AnalysisPrefDlg->Prefs();
  // Taken before the taxa are collected and the dialog opens, so that a change of the active data
  // at any point up to the answer is noticed.
  const TCommandData Started = TCommandData::OfActiveData();
  CheckCodonBasedTestCorrectData(Operation);
  if (!IsPrototyper) SetupUsedOtuInfos(Operation);
  // Fresh packs for each call, so no type chosen for an earlier analysis is still in them when the
  // finalisers ask DoesContain.
  MyDistPack = std::make_unique<TDistPack>();
  MyTreePack = std::make_unique<TTreePack>();
  InitAnalysisPrefsDlg(Operation);

  const bool Workflow = MyProcessPack && MyProcessPack->IsWorkflowPack;
  bool Proceed = false;
  // Four ways to an answer: a session test accepts the dialog as filled in, a running workflow
  // step builds its packs from stored settings, a step being composed with no settings yet saves
  // the defaults without showing anything, and all else asks the user.
  if (IsSessionTest) {
    RunOkWithoutUser(P);
    Proceed = true;
  } else if (Workflow && !IsPrototyper) {
    ConstructDistPack(Operation, MyProcessPack->Settings);
    ConstructTreePack(Operation, MyProcessPack->Settings);
  } else if (Workflow && IsPrototyper && MyProcessPack->Settings.IsEmpty()) {
    RunSaveSettingsWithoutUser(P);
  } else {
    TModalResult Answer = mrNone;
    do {
      // mrRetry means the dialog is to be shown again, for instance after it was closed for
      // another try; any other answer ends the loop.
      Answer = AnalysisPrefDlg->ShowModal();
    } while (Answer == mrRetry);
    // The options are for the data the taxa were taken from: nothing runs on others.
    if (!Started.StillActive()) {
      // A message is given only when the user meant to go on. After a cancel the changed data make
      // no difference to them, and the method just returns false.
      if (Answer == mrOk || Answer == mrIgnore) Dialogs().ShowMessage(MsgDataChangedDuringPrompt);
      return false;
    }
    if (Answer != mrOk) {
      if (IsPrototyper) SetMyProcessPack(nullptr);
      // mrIgnore counts as a go-ahead only if the outside program's options were asked for.
      // Outside the prototyper it falls through to the finalising below, since the options still
      // have to be copied.
      Proceed = Answer == mrIgnore && P.GetNeedsAppOptions();
      // Only the outside program's stored options go on; any other answer stops.
      if (IsPrototyper || Answer != mrIgnore) return Proceed;
    }
  }
  if (IsPrototyper) return Proceed;

  // A workflow step uses its stored settings as the option lines and keeps the packs built from
  // them above. A dialog run takes both the lines and the packs from the preferences.
  const bool StillWorkflow = MyProcessPack && MyProcessPack->IsWorkflowPack;
  const TStringList Lines = StillWorkflow ? MyProcessPack->Settings : P.GetChosenOptionStrings();
  AnalysisSummary->SetAnalysisName(OperationTypeString(Operation));
  AddChosenOptionsToRuntimeProgress(Lines);
  FChosenOptionStrings = Lines;
  if (!StillWorkflow) {
    MyDistPack->Assign(P.GetDistPack());
    MyTreePack->Assign(P.GetTreePack());
  }
  // Whether the Z test is a within-group mean is known only once the packs are filled, so the taxa
  // collected before the dialog are collected again under the group test's rules.
  if (Operation == dtdoSelectionZTest && MyDistPack->DoesContain(gdWithinGroupMean))
    SetupUsedOtuInfos(dtdoSelectionZGpTest);
  UpdateClockSettings(Operation);
  MLSearchFilter = P.GetMLSearchFilter();

  // Without sequence data there are no sites to select from, so the subset options and every
  // finaliser are skipped.
  if (D_InputSeqData) {
    // The finalisers only ever include options, never remove them. Without this clearing, a run
    // with pairwise deletion after one with complete deletion would carry both.
    SubsetOptions.Clear();
    SetupDeletionOption();
    if (P.GetHasSiteLabelTypes()) FetchSiteLabelTypeOptions();
    if (FinalisesAsDistance(Operation)) {
      FinalizeDistSubsetOptions(Operation);
    } else if (FinalisesAsParsimony(Operation)) {
      FinalizeMPSubsetOptions(Operation);
    } else if (Operation == dtdoMLCodonOmega) {
      FinalizeCodonOmegaOptions();
    } else if (FinalisesAsLikelihood(Operation)) {
      TransposeData = IsDeveloper && P.GetTransposeDataChecked();
      if (Operation == dtdoMLIQTree || Operation == dtdoMLModelTestIQTree) {
        FinalizeIQTreeSubsetOptions();
      } else {
        // The order matters: this call may read a subsampling choice and change
        // InitialUsrOperation, while the thread step after it still works from the unchanged
        // Operation.
        FinalizeMLOptions();
        FinalizeMLThreadAndInitialTreeOptions(Operation);
      }
    }
  }
  if (MyTreePack->DoesContain(ttUserTree)) UserTreeFile = MyTreePack->TreeFile;
  // Emptied first so that GetFloatSetting and its siblings cannot find a setting left by an
  // earlier run. The transfer comes after finalising, when the preferences may already hold a
  // switched operation.
  ClearAnalysisSettings();
  P.TransferSettings(AnalysisSettings);
  // When no outside program's options are needed, reaching this point is success. When they are
  // needed, Proceed decides, and only a session test or an mrIgnore answer has set it.
  return Proceed || !P.GetNeedsAppOptions();
}

bool TAnalysisInfo::GetZovaAndAppLinkerOptions(TDistTreeDlgOption Operation) {
  UsesAppLinkerOptions = true;
  IAnalysisPrefDialog& Dialog = AnalysisPrefDlg ? *AnalysisPrefDlg : ProgramAnalysisPrefDlg();
  // Set before the options are fetched, because this flag decides how DoGetAnalysisOptions treats
  // an mrIgnore answer and what it returns.
  Dialog.Prefs().SetNeedsAppOptions(true);
  return GetAnalysisOptions(Operation);
}

// Two stages: the module's own prompt asks the user, then the ordinary preferences are filled in
// and accepted without being shown, so that option lines, packs and subset options come from the
// same source as in other analyses.
bool TAnalysisInfo::GetTumivarOptions(TDistTreeDlgOption Operation) {
  SetupUsedOtuInfos(Operation);
  TTumivarOptionsPrompt Prompt = TumivarPrompt();
  if (!Prompt) throw EZovaError("The options dialog of the tumour clone analysis is not available");
  const TCommandData Started = TCommandData::OfActiveData();
  TModalResult Answer = mrNone;
  do {
    Answer = Prompt();
  } while (Answer == mrRetry);
  // The cancel test comes before the check of the data, so a user who backs out sees no message
  // about changed data.
  if (Answer != mrOk) return false;
  if (!Started.StillActive()) {
    Dialogs().ShowMessage(MsgDataChangedDuringPrompt);
    return false;
  }

  AnalysisPrefDlg = AnalysisPrefDlg ? AnalysisPrefDlg : &ProgramAnalysisPrefDlg();
  TAnalysisPrefs& P = AnalysisPrefDlg->Prefs();
  InitAnalysisPrefsDlg(Operation);
  RunOkWithoutUser(P);
  // Unlike AddChosenOptionsToRuntimeProgress, which tolerates a null ARP, this analysis requires
  // the progress window to exist already.
  if (!ARP) throw EZovaError("Application Error: the tumour clone analysis has no progress window");
  const TStringList Lines = P.GetChosenOptionStrings();
  AddChosenOptionsToRuntimeProgress(Lines);
  FChosenOptionStrings = Lines;
  if (!MyTreePack) MyTreePack = std::make_unique<TTreePack>();
  MyTreePack->Assign(P.GetTreePack());
  if (D_InputSeqData) {
    SubsetOptions.Clear();
    if (!MyDistPack) MyDistPack = std::make_unique<TDistPack>();
    MyDistPack->Assign(P.GetDistPack());
    if (P.GetHasSiteLabelTypes()) FetchSiteLabelTypeOptions();
    if (FinalisesAsDistance(Operation) && Operation != dtdoSiteCoverage) {
      // Calls the subset step directly instead of FinalizeDistSubsetOptions, so neither the thread
      // count nor the gdPairwise type is touched here.
      AddDistanceSubsets();
      const std::string Recode = GetOptionValue("Recode Bases");
      // Recoding is taken from the text of the option, and three texts mean that there is none:
      // empty (the row is absent or has no value), "None" and the not-applicable marker.
      if (!Recode.empty() && Recode != "None" && Recode != NotApplicableStr) {
        SubsetOptions.Include(dsoRecodeBases);
        RecodeScheme = P.GetRecodeScheme();
      }
    } else if (FinalisesAsParsimony(Operation)) {
      AddParsimonySubsets();
    }
  }
  if (MyTreePack->DoesContain(ttUserTree)) UserTreeFile = MyTreePack->TreeFile;
  return true;
}

// Tells the preferences about the data before the dialog is shown or accepted. It also sets the
// operation anew each time, which undoes a switch made by CheckIfSubsamplingSelected in an earlier
// run.
void TAnalysisInfo::InitAnalysisPrefsDlg(TDistTreeDlgOption Operation) {
  TAnalysisPrefs& P = AnalysisPrefDlg->Prefs();
  // A workflow being composed need not have data loaded, so it gets a fixed count of 1000 sites
  // and no taxon count.
  if (IsPrototyper)
    P.SetNumSites(1000);
  else if (D_InputSeqData)
    P.SetNumSites(D_InputSeqData->GetNoOfSites());
  if (!IsPrototyper) P.SetNumTaxa(NoOfSeqs);
  P.SetOperation(Operation);
  P.SetProcessPack(MyProcessPack);
  // The tree file offered is the one last chosen for these data.
  P.SetDataFileName(IsPrototyper ? std::string() : DataFilename);
  if (D_InputSeqData) {
    const bool Nuc = D_InputSeqData->GetIsNuc();
    P.SetIsDist(false);
    P.SetIsNuc(Nuc);
    // Coding is reported only for nucleotide data; for protein data it is false whatever the data
    // object says.
    P.SetIsCoding(Nuc && D_InputSeqData->GetIsCoding());
    // Groups are announced for the two codon-based selection tests only, even when the data define
    // groups for other analyses.
    P.SetHasGps(NoOfGps > 0 && (Operation == dtdoSelectionZTest || Operation == dtdoSelectionExactTest));
    // Must precede SetupSiteLabelTypeOptions, which reads this flag back from the preferences and
    // returns early if it is false.
    P.SetHasSiteLabelTypes(HasSiteLabelTypes());
    if (P.GetHasSiteLabelTypes()) SetupSiteLabelTypeOptions();
  } else {
    P.SetIsDist(true);
  }
  if (Operation == dtdoTajimaClockTest || Operation == dtdoEpML) P.SetTaxaList(MyOtuNames);
  P.SetTreeFromTopologyEditor(UserTreeFromEditor);
}

// Looks only at the two codon-based tests and passes every other operation. Missing sequence data,
// protein data and non-coding nucleotide data all fail in the same way.
void TAnalysisInfo::CheckCodonBasedTestCorrectData(TDistTreeDlgOption Operation) const {
  if (Operation != dtdoSelectionZTest && Operation != dtdoSelectionExactTest) return;
  if (!D_InputSeqData || !D_InputSeqData->GetIsNuc() || !D_InputSeqData->GetIsCoding())
    RaiseErrorMessage(4505, "Codon-based tests Of selection require coding sequences.", TMsgDlgType::mtError);
}

void TAnalysisInfo::ConstructDistPack(TDistTreeDlgOption Operation, const TStringList& Settings) {
  // DoGetAnalysisOptions has just created the pack; the test lets the method also be called
  // without that.
  if (!MyDistPack) MyDistPack = std::make_unique<TDistPack>();
  MyDistPack->ConstructPack(Operation, Settings, D_InputSeqData && D_InputSeqData->GetIsCoding());
}

void TAnalysisInfo::ConstructTreePack(TDistTreeDlgOption Operation, const TStringList& Settings) {
  if (!MyTreePack) MyTreePack = std::make_unique<TTreePack>();
  MyTreePack->ConstructPack(Operation, Settings, false);
}

// ---- Finalising ----

void TAnalysisInfo::SetupDeletionOption() {
  if (MyProcessPack && MyProcessPack->IsWorkflowPack) {
    const TStringList& Settings = MyProcessPack->Settings;
    // The stored text has to match exactly. An absent row or any other text leaves all three
    // deletion options out.
    const std::string Choice = Settings.Values("Gaps/Missing Data");
    if (Choice == "Complete deletion") {
      SubsetOptions.Include(dsoCompleteDeletion);
    } else if (Choice == "Partial deletion") {
      SubsetOptions.Include(dsoPartialDeletion);
      MySiteCoverage = IntOption(Settings, "Site Coverage Cutoff (%)");
    } else if (Choice == "Pairwise deletion") {
      SubsetOptions.Include(dsoPairwiseDeletion);
    }
    return;
  }
  const TAnalysisPrefs* P = Prefs();
  if (!P) return;
  if (P->GetIsCompleteDeletion()) {
    SubsetOptions.Include(dsoCompleteDeletion);
  } else if (P->GetIsPartialDeletion()) {
    SubsetOptions.Include(dsoPartialDeletion);
    MySiteCoverage = P->GetSiteCoverage();
  } else if (P->GetIsPairwiseDeletion()) {
    SubsetOptions.Include(dsoPairwiseDeletion);
  }
}

// Operations outside these two cases leave the clock fields as they are. The global test also sets
// the bootstrap replicates to 0.
void TAnalysisInfo::UpdateClockSettings(TDistTreeDlgOption Operation) {
  if (Operation == dtdoMLClockTest) {
    ClockType = ctGlobal;
    SetMyBootReps(0);
  } else if (Operation == dtdoMLClockTestLocal || IsTimingAnalysis() || IsRatelinkAnalysis(Operation)) {
    const TAnalysisPrefs& P = *Prefs();
    ClockType = ctLocal;
    ClockLevel = P.GetClockLevel();
    // Only a developer's dialog value is used; for everyone else the ratio is fixed at 20.
    MaxRateRatio = IsDeveloper ? P.GetMaxRateRatio() : 20;
  }
}

// Turns an ordinary operation into its subsampling form when the matching row holds the matching
// choice. With dtdoMLTree and "Test of Phylogeny" at "Little Bootstraps (fast)", the preferences
// and InitialUsrOperation both become dtdoLbsInference and the result is true; with another test,
// both stay dtdoMLTree and the result is false.
bool TAnalysisInfo::CheckIfSubsamplingSelected() {
  TAnalysisPrefs& P = *Prefs();
  struct TSwitch {
    TDistTreeDlgOption From;
    const char* Row;
    const char* Choice;
    TDistTreeDlgOption To;
  };
  // Row and Choice are compared with the dialog's own texts, so rewording a row or choice there
  // without changing it here would silently turn the switch off.
  static constexpr TSwitch Switches[] = {
      {dtdoMLModelTest, "Approach", "Pruvex (fast)", dtdoMLPruvex},
      {dtdoMLTree, "Test of Phylogeny", "Little Bootstraps (fast)", dtdoLbsInference},
      {dtdoMLTsTvBias, "Approach", "Subsampling (fast)", dtdoLbsTsTvBias},
      {dtdoMLGammRates, "Approach", "Subsampling (fast)", dtdoLbsGamma},
      {dtdoMLComputeUserTreeBLens, "Approach", "Subsampling (fast)", dtdoLbsAnalyzeTree},
      {dtdoVelocronML, "Variance Estimation Method", "Subsampling (fast)", dtdoLbsTiming},
  };
  const TSwitch* Found = nullptr;
  for (const TSwitch& s : Switches)
    if (s.From == P.GetOperation()) Found = &s;
  // An operation with no entry in the table leaves InitialUsrOperation untouched. One with an
  // entry has it rewritten below even when no switch takes place.
  if (!Found) return false;
  if (P.IsCurrentSetting(Found->Row, Found->Choice)) P.SetOperation(Found->To);
  InitialUsrOperation = P.GetOperation();
  return IsSubsamplingKind(InitialUsrOperation);
}

// Sets IsSubsampling for four of the kinds but returns true for all six. For dtdoLbsTiming the
// flag is set in FinalizeMLOptions instead. The flag is never reset to false here.
bool TAnalysisInfo::CheckSwitchToSubsamplingOperation() {
  if (OneOf(InitialUsrOperation, {dtdoLbsInference, dtdoLbsAnalyzeTree, dtdoLbsGamma, dtdoLbsTsTvBias}))
    IsSubsampling = true;
  return IsSubsamplingKind(InitialUsrOperation);
}

// The progress window may be absent, but the summary is written regardless. The start time is
// taken here, once the options are known, so time spent in the dialog is not counted.
void TAnalysisInfo::AddChosenOptionsToRuntimeProgress(const TStringList& Options) {
  if (ARP) ARP->AddAnalysisOptions(Options, false);
  for (int32_t i = 0; i < Options.Count(); ++i) AnalysisSummary->AddOptionString(Options[i]);
  AnalysisSummary->SetStartTime(Now());
}

bool TAnalysisInfo::HasSiteLabelTypes() const { return D_InputSeqData && D_InputSeqData->GetNoOfSiteLabelTypes() > 0; }

bool TAnalysisInfo::IsIncludeOnlyLabelledSites() const { return Prefs() && Prefs()->GetIsIncOnlyLabelledSites(); }

bool TAnalysisInfo::IsIncludeOnlyUnlabelledSites() const { return Prefs() && Prefs()->GetIsIncOnlyUnlabelledSites(); }

bool TAnalysisInfo::IsRecodeBases() const { return Prefs() && Prefs()->GetIsRecodeBases(); }

void TAnalysisInfo::SetupSiteLabelTypeOptions() {
  SiteLabelsText.clear();
  TAnalysisPrefs* P = Prefs();
  if (!P || !P->GetHasSiteLabelTypes() || !D_InputSeqData) return;
  // Offers each label type found in the data; FetchSiteLabelTypeOptions later walks the same types
  // and asks which of them were chosen.
  for (int32_t i = 0; i < D_InputSeqData->GetNoOfSiteLabelTypes(); ++i)
    P->AddSiteLabelType(D_InputSeqData->GetSiteLabelType(i));
}

void TAnalysisInfo::FetchSiteLabelTypeOptions() {
  SiteLabelsText.clear();
  // MyLabelsUsed may point at the list this object owns. It is cleared before the list is
  // destroyed, or it would dangle; a pointer to some other list is left alone.
  if (MyLabelsUsed == FOwnedLabelsUsed.get()) MyLabelsUsed = nullptr;
  FOwnedLabelsUsed.reset();
  const TAnalysisPrefs* P = Prefs();
  if (!P || !HasSiteLabelTypes()) return;
  if (P->GetIsIncOnlyUnlabelledSites()) {
    SubsetOptions.Include(dsoUseOnlyUnlabelledSites);
    SiteLabelsText = "Unlabelled sites";
  } else if (P->GetIsIncOnlyLabelledSites()) {
    FOwnedLabelsUsed = std::make_unique<TStringList>();
    MyLabelsUsed = FOwnedLabelsUsed.get();
    SubsetOptions.Include(dsoUseOnlyLabelledSites);
    // Keeps the chosen labels in the order of the data. With types A, B and C of which A and C are
    // chosen, the list holds "A" and "C" and the text becomes "AC". With none chosen the list
    // exists but is empty.
    for (int32_t i = 0; i < D_InputSeqData->GetNoOfSiteLabelTypes(); ++i) {
      const char Label = D_InputSeqData->GetSiteLabelType(i);
      if (!P->GetIsSiteLabelTypeUsed(Label)) continue;
      FOwnedLabelsUsed->Add(std::string(1, Label));
      SiteLabelsText += Label;
    }
  }
}

// Each chosen position adds its own option: first and second positions give dsoUse1stPos,
// dsoUse2ndPos and dsoUseNuc. The last is added even if no position is chosen or there are no
// preferences.
void TAnalysisInfo::AddCodonPositionSubsets() {
  const TIncludeCodonPos Positions = Prefs() ? Prefs()->GetIncludeCodonPos() : TIncludeCodonPos();
  if (Positions.Contains(zov1stSite)) SubsetOptions.Include(dsoUse1stPos);
  if (Positions.Contains(zov2ndSite)) SubsetOptions.Include(dsoUse2ndPos);
  if (Positions.Contains(zov3rdSite)) SubsetOptions.Include(dsoUse3rdPos);
  if (Positions.Contains(zovNoncoding)) SubsetOptions.Include(dsoUseNonCod);
  SubsetOptions.Include(dsoUseNuc);
}

namespace {

// The nucleotide block of the finalisers; false when the pack is not a
// nucleotide one.
bool AddNucleotideSubsets(TAnalysisInfo& Info) {
  // The result tells callers whether to go on to the codon and amino acid options. Nucleotide data
  // that are not coding have no codon positions, so all their sites count as non-coding.
  if (!Info.MyDistPack->DoesContain(gdOneNuc)) return false;
  Info.SubsetOptions.Include(dsoUseNuc);
  if (D_InputSeqData && D_InputSeqData->GetIsCoding())
    Info.AddCodonPositionSubsets();
  else
    Info.SubsetOptions.Include(dsoUseNonCod);
  return true;
}

}  // namespace

void TAnalysisInfo::AddDistanceSubsets() {
  SubsetOptions.Include(dsoDistMap);
  // The call on the left does its work as a side effect; codons are considered only if the pack
  // was not a nucleotide one. Amino acids are tested separately, so a pack may give both codon and
  // amino options.
  if (!AddNucleotideSubsets(*this) && MyDistPack->DoesContain(gdThreeNuc)) SubsetOptions.Include(dsoUseCodon);
  if (MyDistPack->DoesContain(gdAmino)) SubsetOptions.Include(dsoUseAmino);
}

// Thread counts are read for the three tree-building kinds only. These,
// dtdoOLSComputeUserTreeBLens and dtdoStrell also get gdPairwise added to their distance pack.
void TAnalysisInfo::FinalizeDistSubsetOptions(TDistTreeDlgOption Operation) {
  const bool DistTree = Operation == dtdoNJTree || Operation == dtdoMETree || Operation == dtdoUPGMATree;
  if (DistTree) NumberOfThreads = Prefs()->GetNumThreadsToUse();
  if (DistTree || Operation == dtdoOLSComputeUserTreeBLens || Operation == dtdoStrell) MyDistPack->AddType(gdPairwise);
  AddDistanceSubsets();
  if (Prefs()->GetIsRecodeBases()) {
    SubsetOptions.Include(dsoRecodeBases);
    RecodeScheme = Prefs()->GetRecodeScheme();
  }
}

// Chooses by data first and by tree pack second: coding data are used as nucleotides with
// ttNucParsim and as translated codons otherwise. Non-coding nucleotide and protein data have only
// one possible form.
void TAnalysisInfo::AddParsimonySubsets() {
  SubsetOptions.Include(dsoParsimMap);
  const bool Nuc = D_InputSeqData && D_InputSeqData->GetIsNuc();
  if (Nuc && D_InputSeqData->GetIsCoding()) {
    if (MyTreePack->DoesContain(ttNucParsim)) {
      AddCodonPositionSubsets();
    } else {
      // Parsimony on translated codons.
      SubsetOptions.Include(dsoUseCodon);
      SubsetOptions.Include(dsoUseAmino);
    }
  } else {
    SubsetOptions.Include(Nuc ? dsoUseNuc : dsoUseAmino);
  }
  // Has to come after the block above, which decides whether dsoUseNuc is present. Translated
  // codons never get the transversion option, even if the pack contains ttTvParsim.
  if (SubsetOptions.Contains(dsoUseNuc) && MyTreePack->DoesContain(ttTvParsim))
    SubsetOptions.Include(dsoNucToTvParsim);
}

void TAnalysisInfo::FinalizeMPSubsetOptions(TDistTreeDlgOption Operation) {
  if (Operation == dtdoMPTree) NumberOfThreads = Prefs()->GetNumThreadsToUse();
  AddParsimonySubsets();
}

void TAnalysisInfo::FinalizeCodonOmegaOptions() {
  MyDistPack->AddType(gdPairwise);
  // The set is fixed: all three codon positions and non-coding sites are included whatever
  // positions the dialog holds.
  for (dsoDataSubsetOption o : {dsoNoMap, dsoUseNuc, dsoUse1stPos, dsoUse2ndPos, dsoUse3rdPos, dsoUseNonCod})
    SubsetOptions.Include(o);
}

void TAnalysisInfo::FinalizeIQTreeSubsetOptions() {
  SubsetOptions.Include(dsoNoMap);
  // Amino acids are included for every pack without gdOneNuc, and codons in addition for
  // gdThreeNuc, so a codon pack ends with both options.
  if (!AddNucleotideSubsets(*this)) {
    if (MyDistPack->DoesContain(gdThreeNuc)) SubsetOptions.Include(dsoUseCodon);
    SubsetOptions.Include(dsoUseAmino);
  }
}

// Reads the likelihood settings in layers, where later steps may overwrite earlier ones: general
// rows, then the subsampling rows, then the fixed values of the adaptive bootstrap. Moving a layer
// changes which value wins.
void TAnalysisInfo::FinalizeMLOptions() {
  TAnalysisPrefs& P = *Prefs();
  if (InitialUsrOperation == dtdoMLInferSiteBySiteRates && P.GetPickListSettingValue("Tree Contains Times") == "Yes")
    TreeContainsTimes = true;
  const bool AdaptiveBootstrap =
      P.CurrentOptionIsInArray("Test of Phylogeny", {"Adaptive Bootstrap (medium)", "Adaptive Bootstrap (fast)"});
  if (AdaptiveBootstrap) MaxNumRepsPerSubSample = 500;
  // Without the row the count keeps its default.
  if (P.HasSetting("No. of Initial Trees")) NumStartingMpTrees = P.GetIntegerSettingValue("No. of Initial Trees");
  if (P.CurrentOptionIsInArray("Approach", {"Filtered (medium)", "Filtered (fast)"}))
    SetUseSmartFiltersForModelTest(true);

  // This call may change InitialUsrOperation, so the kind is read only after it.
  if (CheckIfSubsamplingSelected()) {
    const TDistTreeDlgOption k = InitialUsrOperation;
    if (k == dtdoLbsTiming) IsSubsampling = true;
    if (!AdaptiveBootstrap && k != dtdoLbsGamma && k != dtdoLbsTsTvBias)
      UseAdaptiveNumSamples = P.SubsamplingPanel(TEllipsisPanel::NumSamples).Adaptive;
    if (!UseAdaptiveNumSamples && !OneOf(k, {dtdoMLTsTvBias, dtdoMLGammRates, dtdoLbsGamma, dtdoLbsTsTvBias})) {
      // The row is read only when the number is not adaptive, and not for the gamma and Ts/Tv
      // kinds. The maximum and the working count start out equal.
      MaxNumBootstrapSubSamples = P.GetIntegerSettingValue("Subsamples");
      NumSubSamples = MaxNumBootstrapSubSamples;
    }
    UseAdaptiveRepsPerSample = P.SubsamplingPanel(TEllipsisPanel::NumReplicates).Adaptive;
    if (!UseAdaptiveRepsPerSample) {
      MaxNumRepsPerSubSample = P.GetIntegerSettingValue("Replicates/subsample");
      NumRepsPerSubSample = MaxNumRepsPerSubSample;
    }
    if (!AdaptiveBootstrap) UseAdaptivePercentageOfSites = P.SubsamplingPanel(TEllipsisPanel::PercentSites).Adaptive;
    if (!UseAdaptivePercentageOfSites) PercentSitesPerSubSample = P.GetFloatSettingValue("Subsample size (%)");
    if (IsDeveloper) {
      MaxNumSitesPerSubSample = P.GetIntegerSettingValue("Max No. of Sites Per Sample");
      // Repeats the read without the adaptive test, so for a developer the dialog's percentage is
      // stored in either case.
      PercentSitesPerSubSample = P.GetFloatSettingValue("Subsample size (%)");
      const std::string Precision = P.GetPickListSettingValue("Target Precision");
      if (!Precision.empty()) SetTargetPrecisionStdDev(static_cast<double>(StrToFloat(Precision)));
      const std::string Skip = P.GetPickListSettingValue("Skip Optimal Replicate Check");
      if (!Skip.empty()) SkipReplicateTreeSwapping = Skip == "Yes (more accurate)";
    } else {
      // Other users get the preferences' default precision, not a value from the dialog, and the
      // replicate swapping check is always skipped.
      SetTargetPrecisionStdDev(static_cast<double>(StrToFloat(P.GetDefaultOptions("Target Precision"))));
      SkipReplicateTreeSwapping = true;
    }
    DoLbsDoubleCheck = P.GetPickListSettingValue("Verify Result") == "Yes (more accurate)";
    if (k == dtdoMLPruvex) {
      MyTreePack->AddType(ttPruvex);
      SetUseSmartFiltersForModelTest(true);
      // Read again without the adaptive bootstrap condition used above, so for this kind the
      // panel's choice always reaches the field.
      UseAdaptivePercentageOfSites = P.SubsamplingPanel(TEllipsisPanel::PercentSites).Adaptive;
      if (!UseAdaptivePercentageOfSites) PercentSitesPerSubSample = P.GetFloatSettingValue("Subsample size (%)");
      DoLbsDoubleCheck = P.GetPickListSettingValue("Verify Result") == "Yes (more accurate)";
    }
  }
  // Placed after the subsampling block so that these values override anything read there: one
  // subsample holding 100 percent of the sites, with only the number of replicates adaptive, up to
  // the 500 set above.
  if (AdaptiveBootstrap) {
    UseAdaptiveNumSamples = false;
    UseAdaptivePercentageOfSites = false;
    UseAdaptiveRepsPerSample = true;
    PercentSitesPerSubSample = 100;
    NumSubSamples = 1;
    MaxNumBootstrapSubSamples = 1;
  }
  SubsetOptions.Include(dsoNoMap);
  if (!AddNucleotideSubsets(*this)) {
    if (MyDistPack->DoesContain(gdThreeNuc)) SubsetOptions.Include(dsoUseCodon);
    SubsetOptions.Include(dsoUseAmino);
  }
  if (P.IsCurrentSetting("Use times from tree file", "Yes")) KeepUserTreeTimes = true;
  if (InitialUsrOperation == dtdoEpML) EpFocalSequenceName = P.GetPickListSettingValue("Focal Sequence");
}

// Operations that match no test here keep the NumberOfThreads they had. The initial tree method is
// taken from the dialog for dtdoMLTree and fixed for dtdoVIMP.
void TAnalysisInfo::FinalizeMLThreadAndInitialTreeOptions(TDistTreeDlgOption Operation) {
  const TAnalysisPrefs& P = *Prefs();
  if (Operation == dtdoMLTree) {
    NumberOfThreads = P.GetNumThreadsToUse();
    MyInitialTreeMethod = P.GetInitialTreeMethod();
  } else if (Operation == dtdoVIMP) {
    MyInitialTreeMethod = 4;
    NumberOfThreads = P.GetNumThreadsToUse();
  }
  if (TakesDialogThreads(Operation)) NumberOfThreads = P.GetNumThreadsToUse();
}

// ---- Typed settings ----

bool TAnalysisInfo::HasFloatSetting(std::string_view Name) const {
  // The type must match exactly: an integer setting is not reported as a float, just as
  // GetFloatSetting would throw for it. Callers can test here first to avoid the exception.
  const TAnalysisSetting* s = FindAnalysisSetting(Name);
  return s && s->GetSettingType() == stFloat;
}

bool TAnalysisInfo::HasIntegerSetting(std::string_view Name) const {
  const TAnalysisSetting* s = FindAnalysisSetting(Name);
  return s && s->GetSettingType() == stInteger;
}

bool TAnalysisInfo::HasStringSetting(std::string_view Name) const {
  const TAnalysisSetting* s = FindAnalysisSetting(Name);
  // Accepts the same two types as GetStringSetting, so a true result means that call will find a
  // type it can read. A stPickListValue setting is not one of them.
  return s && (s->GetSettingType() == stString || s->GetSettingType() == stPicklist);
}

namespace {

// Turns a missing name into an exception, so the typed getters can use a reference and need no
// null test. The returned setting still belongs to the analysis info.
const TAnalysisSetting& RequireSetting(const TAnalysisInfo& Info, std::string_view Name) {
  const TAnalysisSetting* s = Info.FindAnalysisSetting(Name);
  if (!s) throw EZovaError(fmt::format("The setting named \"{}\" was not found in TAnalysisInfo", Name));
  return *s;
}

// Used only for the text of the error in GetStringSetting; types without a case of their own get
// the general name.
const char* SettingClassName(TSettingType t) {
  switch (t) {
    case stInteger:
      return "TIntegerAnalysisSetting";
    case stFloat:
      return "TFloatAnalysisSetting";
    case stPickListValue:
      return "TPickListValueSetting";
    case stMultiPickList:
      return "TMultiPickListSetting";
    default:
      return "TAnalysisSetting";
  }
}

}  // namespace

double TAnalysisInfo::GetFloatSetting(std::string_view Name) const {
  const TAnalysisSetting& s = RequireSetting(*this, Name);
  if (s.GetSettingType() != stFloat)
    throw EZovaError(fmt::format("Expected a floating point value but \"{}\" is not a floating point value", Name));
  // The cast is unchecked, so it depends on the type test just above and on each setting reporting
  // the type that fits its class.
  return static_cast<const TFloatAnalysisSetting&>(s).GetValue();
}

int32_t TAnalysisInfo::GetIntegerSetting(std::string_view Name) const {
  const TAnalysisSetting& s = RequireSetting(*this, Name);
  if (s.GetSettingType() != stInteger)
    throw EZovaError(fmt::format("Expected a integer value but \"{}\" is not an integer value", Name));
  return static_cast<const TIntegerAnalysisSetting&>(s).GetValue();
}

std::string TAnalysisInfo::GetStringSetting(std::string_view Name) const {
  const TAnalysisSetting& s = RequireSetting(*this, Name);
  if (s.GetSettingType() == stString) return static_cast<const TStringAnalysisSetting&>(s).StoredValueString();
  if (s.GetSettingType() == stPicklist) return static_cast<const TPickListAnalysisSetting&>(s).GetValue();
  // Integer, float and the remaining types are refused instead of being converted to text.
  throw EZovaError(
      fmt::format("Expected a string but got a \"{}\" setting for {}", SettingClassName(s.GetSettingType()), Name));
}

// A missing option list gives an empty string, the same as an option without a value; callers
// cannot tell the two apart.
std::string TAnalysisInfo::GetOptionValue(const std::string& Name) const {
  return OptionValues ? OptionValues->Values(Name) : std::string();
}

std::string TAnalysisInfo::GetPickListSettingValue(const std::string& Name) const {
  return Prefs() ? Prefs()->GetPickListSettingValue(Name) : std::string();
}

// An explicit positive count wins: "4" gives 4 on any machine. If the row is absent, not
// applicable or not positive, one processor is left free, so 8 processors give 7 threads, and 1
// processor still gives 1.
int32_t TAnalysisInfo::NumThreadsToUseCC() const {
  int32_t Threads = 0;
  if (OptionValues && HasOption(*OptionValues, "Number of Threads")) {
    const std::string V = OptionValues->Values("Number of Threads");
    if (V != NotApplicableStr) Threads = StrToIntWithInvalid(V, 0);
  }
  if (Threads > 0) return Threads;
  const int32_t Processors = GetNoOfProcessors();
  return Processors >= 2 ? Processors - 1 : 1;
}

}  // namespace zova
