// TAnalysisPrefs: what the dialog window does with its rows: the set-up for
// an analysis kind, the consistency pass after each pick-list choice, the
// shown rows, OK, Cancel, closing and the Save Settings command.

#include <fmt/format.h>

#include <filesystem>

#include "analysis/analysis_host.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/analysis_prefs.h"
#include "analysis/dist_pack.h"
#include "analysis/process_pack.h"
#include "analysis/tree_pack.h"
#include "analysis/zao_file.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"

namespace zova {

// ---- Set-up ----

void TAnalysisPrefs::InitSettings() {
  // The rows are rebuilt from nothing in two passes: the Add calls create them, then the Update
  // calls adjust them to one another. Exceptions of the standard kind are caught below, so the
  // flag is cleared again even when the set-up stops halfway.
  FIsInitializing = true;
  try {
    // Old rows go first, so that a second set-up does not leave the same caption in the list
    // twice.
    FreeCurrentOptions();
    FDistPack->Clear();
    // False for distance data, since SetIsDist clears both flags; the data subset rows are then
    // not built.
    FHasSeqData = FIsNuc || FIsAmino;

    AddOperationTypeRows();
    AddAnalysisScopeRows();
    AddPhyloAnalysisMethodRows();
    AddDistAnalysisOptionsRows();
    AddSubsModelRows();
    if (FHasSeqData) AddDataSubsetRows();
    AddTreeSearchRows();
    AddVimpOptions();
    AddSystemResourceUsageRows();

    // This pass starts only when the Add calls are done, because the state of one row can depend
    // on the choice in another that is built later.
    UpdateAnalysisScopeRows();
    UpdatePhyloAnalysisMethodRows();
    UpdateDistAnalysisOptionsRows();
    UpdateDataSubsetRows();
    UpdateModelRows("Substitutions Type");
    UpdateTreeSearchRows();
    UpdateClockRows();
    UpdateVimpOptions();
    UpdateSystemResourceUsageRows();
    ShowActiveEllipsisPanels();
    AssignHelpContexts();

    if (IsPrototyper) AddDataSettingsOptions();
    if (FOperation == dtdoSelectionZTest) {
      // The variance row is updated a further time here, after the pack has been built from the
      // finished rows. RefreshSettings repeats the same sequence when "Scope" changes.
      UpdateCurrentOptionsStringList();
      FDistPack->ConstructPack(FOperation, FCurrentOptionsStringList, FIsCoding);
      UpdateVarEstimationRow();
    }
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error  occurred when setting up the options dialog: ") +
                          UserErrorText(e));
  }
  // Whatever rows were built are shown.
  UpdateCurrentEnabledOptions();
  FIsInitializing = false;
}

bool TAnalysisPrefs::DataSettingsPageVisible() const {
  return IsPrototyper && FOperation != dtdoVelocronBLens && FOperation != dtdoRatelinkBlens &&
         FOperation != dtdoVcdtBlens;
}

void TAnalysisPrefs::UpdateCurrentEnabledOptions() {
  // The list holds plain pointers into FCurrentOptions and owns nothing. It has to be rebuilt
  // after a row is added, removed, hidden or made not applicable, or it shows stale rows.
  FCurrentEnabledOptions.clear();
  for (const auto& Row : FCurrentOptions)
    if (Row->GetIsVisible() && Row->GetIsApplicable()) FCurrentEnabledOptions.push_back(Row.get());
}

void TAnalysisPrefs::UpdateCurrentOptionsStringList() {
  // The text list is a snapshot, not a live view: later edits to rows reach the packs only after
  // another call.
  FCurrentOptionsStringList.Clear();
  for (const auto& Row : FCurrentOptions) FCurrentOptionsStringList.Add(Row->NameValueString());
}

void TAnalysisPrefs::RebuildDistPackFromRows() {
  // The snapshot is refreshed first, since ConstructPack reads the text list and would otherwise
  // work from the previous choices.
  UpdateCurrentOptionsStringList();
  FDistPack->ConstructPack(FOperation, FCurrentOptionsStringList, FIsCoding);
}

void TAnalysisPrefs::UpdateSubsampleUpsampleOptions() {
  // The order has to match FSubsamplingPanels, since the index links row and panel: panel 2 feeds
  // "Subsample size (%)". GenerateZaoFile relies on the same order for the adaptive marks.
  const char* Rows[] = {"Subsamples", "Replicates/subsample", "Subsample size (%)"};
  for (size_t i = 0; i < 3; ++i) {
    TAnalysisSetting* Row = CurrentOption(Rows[i]);
    if (!Row) continue;
    // The row's own type picks the setter. An integer row loses any fraction of the panel's
    // number, so 12.9 is stored as 12, while a float row keeps it.
    if (Row->GetSettingType() == stInteger)
      static_cast<TIntegerAnalysisSetting*>(Row)->SetIntValue(static_cast<int32_t>(FSubsamplingPanels[i].Value));
    else if (Row->GetSettingType() == stFloat)
      static_cast<TFloatAnalysisSetting*>(Row)->SetFloatValue(FSubsamplingPanels[i].Value);
  }
}

// ---- Consistency pass ----

void TAnalysisPrefs::ModelStep(const std::string& Caption) {
  // The order matters: the model rows settle first, the pack is then built from their new texts,
  // and only after that are the rows that depend on the model adjusted.
  UpdateModelRows(Caption);
  RebuildDistPackFromRows();
  UpdateModelDependentRows();
  ShowActiveEllipsisPanels();
}

void TAnalysisPrefs::BootstrapStep(const std::string& Caption) {
  const bool HasBoot = HasSetting("Bootstrap Replicates");
  const bool HasSubsamples = HasSetting("Subsamples");
  // Both texts are read once at the start, so all the decisions below rest on the same choices,
  // even though the calls in between change row states.
  const std::string Test = CurrentOptionStr("Test of Phylogeny");
  const std::string Variance = CurrentOptionStr("Variance Estimation Method");
  const bool LbsKind =
      FOperation == dtdoMLComputePattern || FOperation == dtdoMLTsTvBias || FOperation == dtdoMLGammRates;
  if (HasBoot || HasSubsamples) {
    // Replicates are turned off when no test is made or when the method does not take a user-given
    // count. "Standard Bootstrap (slow)" leaves them on unless the variance method is "None" or
    // the Velocron rule applies.
    const bool RepsOff = Test == "None" || Test == "Little Bootstraps (fast)" || Variance == "None" ||
                         Test == "Adaptive Bootstrap (medium)" || Test == "Adaptive Bootstrap (fast)" ||
                         Test == "Analytical method" || VelocronLSShouldDisableBootstrapReps();
    SetRowState("Bootstrap Replicates", RepsOff, !RepsOff);
    if (TAnalysisSetting* Threads = CurrentOption("Number of Threads")) {
      // Threads stay available without a test for the kinds IsMLCompute accepts. So with the test
      // at "None", such a kind has its replicates off but its threads on.
      const bool Off = Test == "None" && !IsMLCompute(FOperation);
      Threads->SetState(Off, !Off);
      if (Test == "Little Bootstraps (fast)" || Variance == "Little Bootstraps (fast)" || HasSubsamples ||
          HasSetting("Threshold"))
        SetStateForLittleBootstrapParams();
      // The section header follows the thread row, so that it does not stand over a row that no
      // longer applies.
      if (TAnalysisSetting* Header = CurrentOption("System Resource Usage"))
        Header->SetIsApplicable(Threads->GetIsApplicable());
    } else if (LbsKind) {
      // These three kinds can lack a thread row, and their little bootstrap rows still need
      // updating.
      SetStateForLittleBootstrapParams();
    }
  } else if (Caption == "Approach" && (FOperation == dtdoMLTsTvBias || FOperation == dtdoMLGammRates)) {
    // Reached only when there is neither a replicates row nor a subsamples row, so that a new
    // "Approach" still updates the little bootstrap rows.
    SetStateForLittleBootstrapParams();
  }
  // This comes last so that it overrides the state set above. RepsOff does not cover the variance
  // method "Analytical method": with no phylogeny test it is false and turns the row on, and this
  // line turns it off again.
  if (HasSetting("Variance Estimation Method") && (Variance == "None" || Variance == "Analytical method") && HasBoot)
    SetRowState("Bootstrap Replicates", true, false);
}

void TAnalysisPrefs::RefreshSettings(const std::string& Caption) {
  // A caption without a row is ignored, so callers need not check which rows the current kind has.
  if (Caption.empty() || !HasSetting(Caption)) return;
  const std::string V = CurrentOptionStr(Caption);
  try {
    if (Caption == "Gaps/Missing Data") {
      // The cutoff row is usable only under partial deletion, the same condition that
      // GetSiteCoverage checks.
      const bool Partial = V == "Partial deletion";
      SetRowState("Site Coverage Cutoff (%)", !Partial, Partial);
    } else if (Caption == "Rates among Sites") {
      // Invariant sites alone use no gamma distribution, so that choice turns the gamma rows off
      // just as uniform rates do.
      const bool Uniform = V == "Uniform Rates" || V == "Has Invariant Sites (I)";
      if (TAnalysisSetting* Gamma = CurrentOption("Gamma Parameter")) {
        Gamma->SetState(Uniform, !Uniform);
        if (Gamma->GetSettingType() == stFloat) {
          auto* g = static_cast<TFloatAnalysisSetting*>(Gamma);
          // A value outside the row's limits is replaced by the default, or by the minimum when
          // there is none. With limits 1 to 5 and no default, 0 becomes 1. The check runs even
          // when the row has just been turned off.
          if (g->GetValue() < g->GetMin() || g->GetValue() > g->GetMax()) {
            if (HasDefaultOption("Gamma Parameter"))
              g->SetValueFromStr(GetDefaultOptions("Gamma Parameter"));
            else
              g->SetFloatValue(g->GetMin());
          }
        }
      }
      SetRowState("No of Discrete Gamma Categories", Uniform, !Uniform);
    } else if (Caption == "Substitutions Type") {
      // These rows are settled before ModelStep, because that step copies the row texts into the
      // distance pack.
      UpdateDataSubsetRows();
      UpdateGeneticCodeRow();
      ModelStep(Caption);
    } else if (Caption == "Model/Method" || Caption == "Substitutions to Include") {
      ModelStep(Caption);
    } else if (Caption == "ME Heuristic Method" || Caption == "MP Search Method" || Caption == "ML Heuristic Method") {
      UpdateTreeSearchRows();
    } else if (Caption == "Initial Tree for ML") {
      // The file row is made available before the initial tree row is updated; other choices leave
      // its state to that update.
      if (V == "Use tree from file") SetRowState("Initial Tree File", false, true);
      UpdateMLInitialTreeRow();
    } else if (Caption == "Tree to Use") {
      UpdateAnalysisScopeRows();
    } else if (Caption == "Labelled Sites") {
      if (TAnalysisSetting* Labels = CurrentOption("Labels to Include")) {
        // The row, the label panel's enabled flag and its visibility change together in both
        // branches, so that labels can be picked only while they are used.
        if (V == "Sites with Selected Labels") {
          Labels->SetState(false, true);
          UpdateRow("Labels to Include", "");
          FLabelPanelEnabled = true;
          FPanelVisible[static_cast<size_t>(TEllipsisPanel::SelectLabels)] = true;
        } else {
          Labels->SetIsReadOnly(true);
          FLabelPanelEnabled = false;
          FPanelVisible[static_cast<size_t>(TEllipsisPanel::SelectLabels)] = false;
          UpdateRow("Labels to Include", NotApplicableStr);
        }
      }
    } else if (Caption == "Scope") {
      // The variance row is updated after the pack has been rebuilt, so that the pack already
      // reflects the new scope.
      RebuildDistPackFromRows();
      UpdateVarEstimationRow();
    } else if (Caption == "Assume Molecular Clock") {
      UpdateClockRows();
    } else if (Caption == "Test of Phylogeny" || Caption == "Variance Estimation Method" || Caption == "Approach") {
      BootstrapStep(Caption);
    }
    // Runs after whichever branch was taken, so for this kind the model selection rules have the
    // last word on row states.
    if (FOperation == dtdoMLModelTest) SetStateForModelSelectionParams();
    UpdateCurrentEnabledOptions();
  } catch (const std::exception& e) {
    // A failed update may have changed some rows already, so the shown list is rebuilt before the
    // message appears.
    UpdateCurrentEnabledOptions();
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when updating settings: ") + UserErrorText(e));
  }
}

// ---- OK, Cancel, closing ----

TModalResult TAnalysisPrefs::OkBtnClick() {
  // Each failed check returns mrNone, which leaves the dialog open for correction. Choices are
  // remembered only after the last check has passed.
  if (FAppOptionsFrame) {
    std::string Msg;
    if (!FAppOptionsFrame->ValidateSettings(Msg)) {
      Dialogs().ShowMessage(Msg);
      return mrNone;
    }
  }
  // The panels' numbers must reach the rows before the text snapshot is taken, or the packs would
  // be built from the old ones.
  if (HasSetting("Subsample size (%)")) UpdateSubsampleUpsampleOptions();
  UpdateCurrentOptionsStringList();
  FDistPack->ConstructPack(FOperation, FCurrentOptionsStringList, FIsCoding);
  FTreePack->ConstructPack(FOperation, FCurrentOptionsStringList, FIsCoding);
  // The tree pack has to be built before this test, which asks it for its contents and takes the
  // file name from it.
  if (FTreePack->DoesContain(ttUserTree) && (IsCurrentSetting("Tree to Use", "Use tree from file") ||
                                             IsCurrentSetting("Initial Tree for ML", "Use tree from file"))) {
    if (Trim(FTreePack->TreeFile).empty()) {
      Dialogs().ShowMessage("You must specify a tree file in order to continue.");
      return mrNone;
    }
    // For dtdoMLIQTree the file need not exist at this point, but its name must still have been
    // given.
    if (!RegularFileExists(FTreePack->TreeFile) && FOperation != dtdoMLIQTree) {
      Dialogs().ShowMessage("The tree file you specified does not exist.");
      return mrNone;
    }
  }
  // This combination is refused only for the four bootstrap tests listed; other tests may go with
  // multiple initial trees.
  if (HasSetting("Initial Tree for ML") && HasSetting("Test of Phylogeny") &&
      IsCurrentSetting("Initial Tree for ML", "Make multiple initial trees automatically (Maximum Parsimony)") &&
      CurrentOptionIsInArray("Test of Phylogeny", {"Little Bootstraps (fast)", "Standard Bootstrap (slow)",
                                                   "Adaptive Bootstrap (medium)", "Adaptive Bootstrap (fast)"})) {
    Dialogs().ShowMessage(
        "Using multiple inital trees in tandem with bootstrapping is not yet supported. Please modify the selected "
        "settings to continue the anlaysis");
    return mrNone;
  }
  StoreAllOptions();
  FTreeFileText.clear();
  return mrOk;
}

TModalResult TAnalysisPrefs::CancelBtnClick() {
  // No edit made since the window opened is remembered.
  LoadSettingsFromFile();
  return mrCancel;
}

void TAnalysisPrefs::FormClose() {
  // Closing writes the remembered choices after OK and Cancel alike. After Cancel they are the
  // ones just reloaded, so the edits do not reach the file.
  SaveSettingsToFile();
  FNoWizardTreeFile = false;
}

bool TAnalysisPrefs::OkRunsSaveSettings() const { return ZovaRunMode != zrmGui || FNeedsAppOptions; }

void TAnalysisPrefs::DataSettingsDefaultsBtnClick() {
  FDataSettings.GapSymbol = "-";
  FDataSettings.IdenticalSymbol = ".";
  FDataSettings.MissingSymbol = "?";
}

// ---- Save Settings ----

TSaveSettingsResult TAnalysisPrefs::SaveSettingsBtnClick() {
  TSaveSettingsResult Result;
  if (HasSetting("Subsample size (%)")) UpdateSubsampleUpsampleOptions();
  // Only the first character of each symbol is examined, so "--" counts as "-". An empty symbol is
  // passed on as a zero character.
  auto First = [](const std::string& Text) { return Text.empty() ? '\0' : Text[0]; };
  const std::string Complaint = ExamineThreeSymbols(First(FDataSettings.GapSymbol), First(FDataSettings.MissingSymbol),
                                                    First(FDataSettings.IdenticalSymbol));
  if (!Trim(Complaint).empty()) {
    // A failed check asks for the data settings page, where the symbols are entered, and returns
    // mrRetry without saving anything.
    Result.ShowDataSettingsPage = true;
    Dialogs().ShowMessage(Complaint);
    Result.ModalResult = mrRetry;
    return Result;
  }
  if (!ValidateLabelledSitesOption()) {
    Result.ShowDataSettingsPage = true;
    Result.ModalResult = mrRetry;
    return Result;
  }
  try {
    // The cases are tried in this order, so a workflow step keeps its settings in the pack even
    // when application options are also in use.
    if (FProcessPack && FProcessPack->IsWorkflowPack) {
      // The step keeps the settings as the pack's readers look them up
      // (name=value), as an options file would give them.
      FProcessPack->Settings.Assign(ZaoSettingsOf(GenerateZaoFile()));
      // The result is mrCancel although the step has its settings. The text has to be generated
      // before this call, which drops the edits from the remembered choices.
      Result.ModalResult = CancelBtnClick();
    } else if (FNeedsAppOptions) {
      StoreAllOptions();
      Result.ModalResult = mrIgnore;
    } else if (FAppOptionsFrame) {
      Result.ModalResult = mrOk;
    } else {
      // Nothing is written here and no modal result is set. The flag asks the caller to run
      // SaveZaoFile, which needs a way to choose the file.
      Result.QueueSaveZaoFile = true;
    }
  } catch (const std::exception& e) {
    // The error is passed on with more text, so the caller has to handle it, whereas SaveZaoFile
    // shows a message and returns normally.
    throw EZovaError(std::string("Unable to save Analysis Preferences file Error: ") + UserErrorText(e));
  }
  return Result;
}

TModalResult TAnalysisPrefs::SaveZaoFile(const TChooseFileToSaveFunc& ChooseFile) {
  try {
    std::string FileName;
    if (GetZaoFileSaveLocation(FileName, ChooseFile)) {
      GenerateZaoFile().SaveToFile(FileName);
      // Storing comes after the reload: in the opposite order, the reload would overwrite the
      // choices just stored. If no file is chosen, only the reload happens and the edits are not
      // remembered.
      CancelBtnClick();
      StoreAllOptions();
    } else {
      CancelBtnClick();
    }
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("An error occurred when saving the zao file: ") + UserErrorText(e));
  }
  // The answer is the same after a save, a refusal or an error, so callers cannot learn from it
  // whether a file was written.
  return mrCancel;
}

bool TAnalysisPrefs::GetZaoFileSaveLocation(std::string& FileName, const TChooseFileToSaveFunc& ChooseFile) {
  std::error_code Ignored;
  // With an error code passed in, a current directory that cannot be read gives an empty path and
  // no exception.
  const std::string InitialDir = std::filesystem::current_path(Ignored).string();
  const std::string Proposed =
      (FProcessPack ? FProcessPack->ProposeFileName(SubstitutionTypeStr()) : std::string("Analysis")) + ".zao";
  std::string Chosen =
      ChooseFile ? ChooseFile("Save Analysis Options", Proposed, "ZOVA Analysis Options (.zao) | *.zao", InitialDir)
                 : std::string();
  // FileName is written only on success. A missing chooser, an empty choice or a refused overwrite
  // returns false and leaves it untouched.
  if (Chosen.empty()) return false;
  // The extension is added before the existence check, so the question is about the file that will
  // really be written: "run" is checked as "run.zao".
  if (!EndsWith(Chosen, ".zao")) Chosen += ".zao";
  SwitchDirectory(Chosen);
  if (RegularFileExists(Chosen) &&
      Dialogs().MessageDlg("A file by this name already exists.\nWould you like to overwrite it?",
                           TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrNo)
    return false;
  FileName = Chosen;
  return true;
}

TStringList TAnalysisPrefs::GenerateZaoFile() const {
  TZaoDialogContent Content;
  Content.Kind = FOperation;
  Content.ProcessPack = FProcessPack;
  // Content borrows the rows through plain pointers, so they must stay in place until the call at
  // the end returns.
  for (const auto& Row : FCurrentOptions) Content.CurrentOptions.push_back(Row.get());
  for (const TAnalysisSetting* Row : FCurrentEnabledOptions) Content.CurrentEnabledOptions.push_back(Row);
  Content.DataType = EffectiveDataType();
  // The dialog's own coding flag counts only when a data type has been set here; otherwise the
  // host's loaded data decides.
  Content.ContainsCodingNuc = FDataType != snNoToken ? FIsCoding : AnalysisHost().GetIsCodingData();
  Content.MissingBaseSymbol = FDataSettings.MissingSymbol;
  Content.IdenticalBaseSymbol = FDataSettings.IdenticalSymbol;
  Content.GapSymbol = FDataSettings.GapSymbol;
  static const char* LabelledSitesItems[] = {"All Sites", "Labelled Sites", "Unlabelled Sites"};
  const int32_t Index = FDataSettings.LabelledSitesIndex;
  // An index outside 0 to 2, such as -1 for no selection, is written as "All Sites".
  Content.LabelledSites = Index >= 0 && Index < 3 ? LabelledSitesItems[Index] : LabelledSitesItems[0];
  Content.LabelsToInclude = FDataSettings.LabelsToUse;
  Content.IncludeCodonPos = GetIncludeCodonPos();
  Content.AdaptiveNumSamples = FSubsamplingPanels[0].Adaptive;
  Content.AdaptiveNumReplicates = FSubsamplingPanels[1].Adaptive;
  Content.AdaptivePercentSites = FSubsamplingPanels[2].Adaptive;
  try {
    Content.SelectedGeneticCode = SelectedGeneticCode();
  } catch (const std::exception&) {
    // A code name outside the tables (the codon-omega service names) has no letters to write.
    Content.SelectedGeneticCode.clear();
  }
  Content.HasTimeLimit = FMaxRuntimeChecked;
  Content.MaxExecutionTimeText = FMaxExecutionTimeText;
  // The namespace is needed because the member function of the same name would otherwise hide the
  // free one.
  return zova::GenerateZaoFile(Content);
}

}  // namespace zova
