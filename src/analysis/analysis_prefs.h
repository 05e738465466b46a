#pragma once
// TAnalysisPrefs: everything the analysis-options dialog knows and decides,
// without a window. For one analysis kind it builds the option rows (typed
// settings whose captions are their keys), keeps them consistent while the
// user edits them, remembers the user's choices between analyses and runs
// (the remembered rows and their file), checks and accepts them (OK, Cancel,
// Save Settings), turns them into the dialog's distance and tree option packs
// and answers the launchers' queries about the chosen options. The Qt dialog
// (analysis/ui) renders this object and forwards every edit to it; tests
// drive it directly.
//
// Rows. The current rows (FCurrentOptions, display order) are owned here
// until TransferSettings hands them to a descriptor; the shown rows are the
// current rows that are visible and applicable (grid row r >= 1 shows shown
// row r - 1). The remembered rows (FPreviousOptions) hold at most one copy per
// caption and the value records of the pick-list names. A pick-list row is
// linked to the value record of its pick-list name while both live here; the
// links are redone whenever remembered rows go, and cut when rows leave.
//
// Messages reach the user through the platform dialogs. Nothing here pumps
// user-interface events. Not thread-safe: user-interface thread only; the
// remembered-settings file is read and written under
// AnalysisPrefsCriticalSection.
//
// Files: analysis_prefs.cpp (state, rows, remembered rows, defaults),
// analysis_prefs_window.cpp (set-up, consistency pass, OK, Cancel, close,
// Save Settings), analysis_prefs_groups.cpp (row groups of the kinds),
// analysis_prefs_model_rows.cpp (substitution model rows),
// analysis_prefs_lbs.cpp (little-bootstrap, model-selection and clock rows),
// analysis_prefs_queries.cpp (setters, queries, hand-over),
// analysis_prefs_editing.cpp (grid editors, panels, symbol checks).

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis_pref_tables.h"
#include "analysis/analysis_settings.h"
#include "analysis/remembered_settings.h"
#include "common/analysis_kinds.h"
#include "common/string_list.h"
#include "common/token_codes.h"
#include "common/zova_consts.h"
#include "platform/dialogs.h"

namespace zova {

class TDistPack;
class TProcessPack;
class TTreePack;

// An outside program's option grid shown by the dialog instead of its rows.
class IAppOptionsFrame {
 public:
  virtual ~IAppOptionsFrame() = default;
  // True when the options may be used; otherwise Msg says why.
  virtual bool ValidateSettings(std::string& Msg) = 0;
  virtual std::string GetHelpUrl() const = 0;
  virtual std::string GetHelpName() const = 0;
};

// The codon-position panel of "Select Codon Positions".
struct TCodonPositionsPanel {
  std::array<bool, 4> Checked{true, true, true, true};  // 1st, 2nd, 3rd, non-coding
  bool Enabled = true;
};

// One check box of the site-label panel.
struct TSiteLabelBox {
  char Label = 0;
  bool Checked = true;
};

// A subsampling panel: the "Adaptive" / "User-defined" choice and its spin editor.
struct TSubsamplingPanel {
  bool Adaptive = true;
  double Value = 0;
  // The spin editor is enabled while "User-defined" is chosen.
  bool SpinEnabled() const { return !Adaptive; }
};

// The prototyper's "Gaps/Identical/Missing Data Treatment" page.
struct TDataSettingsPage {
  std::string DataTypeText = "Nucleotide (non-coding)";
  std::string GapSymbol = "-";
  std::string IdenticalSymbol = ".";
  std::string MissingSymbol = "?";
  bool SymbolsEnabled = true;
  // "Sites to Include": 0 "All Sites", 1 "Labelled Sites", 2 "Unlabelled Sites".
  int32_t LabelledSitesIndex = 0;
  std::string LabelsToUse;
  bool LabelsEditEnabled() const { return LabelledSitesIndex == 1; }
};

// Which in-place editor a grid cell gets.
enum class TPrefEditor : uint8_t { None, IntegerSpin, FloatSpin, TreeFile, PickList };

// The result of the Save Settings command.
struct TSaveSettingsResult {
  TModalResult ModalResult = mrNone;
  // The options are to be written to a file chosen by the user (SaveZaoFile),
  // after the current event.
  bool QueueSaveZaoFile = false;
  // A symbol or label check failed: the data-settings page is to be shown.
  bool ShowDataSettingsPage = false;
};

// Shows a save-file dialog: title, proposed name, filter, starting folder;
// answers the chosen name, empty when cancelled.
using TChooseFileToSaveFunc = std::function<std::string(const std::string& Title, const std::string& FileName,
                                                        const std::string& Filter, const std::string& InitialDir)>;

class TAnalysisPrefs {
 public:
  // Colours of the grid (blue-green-red values as the design stores them).
  static constexpr uint32_t MyDefaultBgColor = 0xF7F8F8;
  static constexpr uint32_t MyNotApplicableColor = 0xC0C0C0;
  static constexpr uint32_t SectionRowColor = 0xE7E7E7;
  static constexpr uint32_t EditableCellColor = 0xFFFFFF;

  // Loads the remembered rows from SettingsFile (the per-user
  // AnalysisSettings.json when empty).
  explicit TAnalysisPrefs(std::string SettingsFile = {});
  ~TAnalysisPrefs();
  TAnalysisPrefs(const TAnalysisPrefs&) = delete;
  TAnalysisPrefs& operator=(const TAnalysisPrefs&) = delete;

  // ---- Data the descriptor gives (analysis_prefs_queries.cpp) ----
  void SetOperation(TDistTreeDlgOption Value) { FOperation = Value; }
  TDistTreeDlgOption GetOperation() const { return FOperation; }
  void SetIsNuc(bool Value);
  void SetIsAmino(bool Value);
  // After SetIsNuc: coding only for nucleotide data.
  void SetIsCoding(bool Value) { FIsCoding = Value && FIsNuc; }
  void SetIsDist(bool Value);
  void SetHasGps(bool Value) { FHasGps = Value; }
  // Drops the site-label check boxes.
  void SetHasSiteLabelTypes(bool Value);
  // A ticked check box for the label character Ch.
  void AddSiteLabelType(char Ch);
  void SetIsSiteLabelTypeUsed(char Ch, bool Value);
  // Lines "name" or "name=group" become "name" or "name {group}"; the list
  // stays empty in the prototyper run mode.
  void SetTaxaList(const TStringList& List);
  const TStringList& GetTaxaList() const { return FTaxaList; }
  void SetNeedsAppOptions(bool Value) { FNeedsAppOptions = Value; }
  bool GetNeedsAppOptions() const { return FNeedsAppOptions; }
  void SetNumSites(int32_t Value) { FNumSites = Value; }
  int32_t GetNumSites() const { return FNumSites; }
  void SetNumTaxa(int32_t Value) { FNumTaxa = Value; }
  int32_t GetNumTaxa() const { return FNumTaxa; }
  // The request of the analysis (not owned; null for none).
  void SetProcessPack(TProcessPack* Pack) { FProcessPack = Pack; }
  TProcessPack* GetProcessPack() const { return FProcessPack; }
  void SetTreeFromTopologyEditor(bool Value) { FTreeFromTopologyEditor = Value; }
  void SetNoWizardTreeFile(bool Value) { FNoWizardTreeFile = Value; }
  // The tree file a wizard has loaded for a divergence-time kind: "User
  // Tree File" shows it (read-only) instead of being emptied. The caller
  // sets it for one opening of the dialog and clears it afterwards.
  void SetUserTreeFileName(const std::string& Value) { FUserTreeFileName = Value; }
  // The data file the dialog's analysis runs on: "User Tree File" offers
  // only the tree file last chosen for these data.
  void SetDataFileName(const std::string& Value) { FDataFileName = Value; }
  const std::string& GetDataFileName() const { return FDataFileName; }
  // A private instance serving one workflow step.
  void SetIsWorkflowDialog(bool Value) { FIsWorkflowDialog = Value; }
  bool GetIsWorkflowDialog() const { return FIsWorkflowDialog; }
  // Shows an outside program's options (the frame becomes owned) instead of the rows.
  void AddAppOptions(std::unique_ptr<IAppOptionsFrame> Frame, const std::string& Caption);
  void ClearAppOptions();
  IAppOptionsFrame* GetAppOptionsFrame() const { return FAppOptionsFrame.get(); }
  const std::string& GetAppOptionsCaption() const { return FAppOptionsCaption; }
  bool GetIsNuc() const { return FIsNuc; }
  bool GetIsAmino() const { return FIsAmino; }
  bool GetIsCoding() const { return FIsCoding; }
  bool GetIsDist() const { return FIsDist; }
  bool GetHasSiteLabelTypes() const { return FHasSiteLabelTypes; }
  // The data type the prototyper's symbol checks and option files use; until
  // set, the main window's (through the analysis host).
  void SetDataType(TSnTokenCode Value) { FDataType = Value; }
  TSnTokenCode EffectiveDataType() const;

  // ---- Rows (analysis_prefs.cpp) ----
  void AddStringSetting(const std::string& Name, const std::string& Value, bool IsReadOnly, bool IsApplicable,
                        const std::string& Hint = {});
  TIntegerAnalysisSetting* AddIntegerSetting(const std::string& Name, bool IsReadOnly, bool IsApplicable,
                                             const std::string& Hint = {});
  TFloatAnalysisSetting* AddFloatSetting(const std::string& Name, bool IsReadOnly, bool IsApplicable,
                                         const std::string& Hint = {});
  // Replaces an earlier row of the caption; the new row goes to the end.
  void AddPickListSetting(const std::string& Name, const std::string& PickList, const std::string& PickListName,
                          const std::string& Hint = {});
  // A pick-list row on the named list of the tables.
  void AddNamedPickList(const std::string& Name, const std::string& PickListName, const std::string& Hint = {});
  void AddHeaderRow(const std::string& Name);
  // Remembers and appends a row made elsewhere.
  void AddRow(std::unique_ptr<TAnalysisSetting> Setting);
  // Sets the value of the row (a non-empty PickListName: gives a pick-list
  // row the list Value instead). Nothing without the row; a pick-list value
  // that is not an item is not applied.
  void UpdateRow(const std::string& Name, const std::string& Value, const std::string& PickListName = {});
  // Gives an existing row a new pick list (a text row becomes a pick-list row in place).
  void UpdatePickList(const std::string& Name, const std::string& PickList, const std::string& PickListName);
  // Sets the read-only and applicable flags of the row, when there is one.
  void SetRowState(const std::string& Name, bool IsReadOnly, bool IsApplicable);
  bool HasSetting(const std::string& Name) const;
  bool HasSetting(const std::string& Name, int32_t& Index) const;
  // The first current row of the caption; null when none.
  TAnalysisSetting* CurrentOption(const std::string& Name) const;
  TAnalysisSetting* GetSetting(const std::string& Name) const { return CurrentOption(Name); }
  // The row's value text; empty without the row.
  std::string CurrentOptionStr(const std::string& Name) const;
  bool IsCurrentSetting(const std::string& Name, const std::string& Value) const;
  bool CurrentOptionIsInArray(const std::string& Name, std::initializer_list<std::string_view> Values) const;
  std::string TaxaNamesPickList() const;
  const std::vector<std::unique_ptr<TAnalysisSetting>>& CurrentOptions() const { return FCurrentOptions; }
  const std::vector<TAnalysisSetting*>& CurrentEnabledOptions() const { return FCurrentEnabledOptions; }
  void FreeCurrentOptions();
  void FreePreviousOptions();
  void FreeOptions();

  // ---- Remembered rows and defaults (analysis_prefs.cpp) ----
  void StoreOption(const TAnalysisSetting& Setting);
  // Sets the value of the remembered entry of the caption from text, unless it is read-only.
  void StoreOption(const std::string& Name, const std::string& Value);
  void StoreAllOptions();
  TAnalysisSetting* PreviousOption(const std::string& Name, TSettingType SettingType = stNone);
  std::string PreviousOptionStr(const std::string& Name);
  void RemovePreviousOption(const std::string& Name);
  // The tree file last chosen for the dialog's data (SetDataFileName) while
  // it exists; never a file of the program's own scratch places (a copy a
  // run or a wizard made); empty when there is none.
  std::string RememberedUserTreeFile() const;
  static bool IsBlacklistedFromUsingPrevOp(std::string_view Name);
  bool CheckPreviousPickListOptionValid(const std::string& Name, const std::string& PickList);
  std::string GetDefaultOptions(const std::string& Name, const std::string& PickListName = {}) const;
  bool HasDefaultOption(const std::string& Name, const std::string& PickListName = {}) const;
  const TRememberedSettings& PreviousOptions() const { return FPreviousOptions; }
  const std::string& SettingsFile() const { return FSettingsFile; }
  void LoadSettingsFromFile();
  void SaveSettingsToFile() const;

  // ---- Window life (analysis_prefs_window.cpp) ----
  // Builds the rows for the kind; errors are shown, not raised.
  void InitSettings();
  bool GetIsInitializing() const { return FIsInitializing; }
  // The consistency pass after the row Caption got a new pick-list value.
  void RefreshSettings(const std::string& Caption);
  void UpdateCurrentEnabledOptions();
  void UpdateCurrentOptionsStringList();
  const TStringList& CurrentOptionsStringList() const { return FCurrentOptionsStringList; }
  void UpdateSubsampleUpsampleOptions();
  // mrOk when accepted; mrNone when a check failed (the message was shown).
  TModalResult OkBtnClick();
  // Reloads the remembered rows from their file; mrCancel.
  TModalResult CancelBtnClick();
  // After any way of closing: saves the remembered rows.
  void FormClose();
  // The Save Settings command.
  TSaveSettingsResult SaveSettingsBtnClick();
  // Asks for a file and writes the options there; then leaves as Cancel does.
  TModalResult SaveZaoFile(const TChooseFileToSaveFunc& ChooseFile);
  bool GetZaoFileSaveLocation(std::string& FileName, const TChooseFileToSaveFunc& ChooseFile);
  // The analysis-options file lines of the current state.
  TStringList GenerateZaoFile() const;
  // Whether the main button runs Save Settings instead of OK.
  bool OkRunsSaveSettings() const;
  // "Restore Defaults" of the data-settings page.
  void DataSettingsDefaultsBtnClick();
  TDataSettingsPage& DataSettings() { return FDataSettings; }
  const TDataSettingsPage& DataSettings() const { return FDataSettings; }
  bool DataSettingsPageVisible() const;
  const std::string& OptionsPageCaption() const { return FOptionsPageCaption; }
  int32_t GetHelpContext() const { return FHelpContext; }
  const std::string& GetHelpKeyword() const { return FHelpKeyword; }

  // ---- Row groups (analysis_prefs_groups.cpp) ----
  void AddOperationTypeRows();
  void AddAnalysisScopeRows();
  void UpdateAnalysisScopeRows();
  void AddPhyloAnalysisMethodRows();
  void UpdatePhyloAnalysisMethodRows();
  void AddDistAnalysisOptionsRows();
  void UpdateDistAnalysisOptionsRows();
  void AddDataSubsetRows();
  void UpdateDataSubsetRows();
  void AddTreeSearchRows();
  void UpdateTreeSearchRows();
  void UpdateMLInitialTreeRow();
  void AddSystemResourceUsageRows();
  void UpdateSystemResourceUsageRows();
  void AddVimpOptions();
  void UpdateVimpOptions();
  void AddDataSettingsOptions();

  // ---- Substitution model rows (analysis_prefs_model_rows.cpp) ----
  void AddSubsModelRows();
  void AddSubstitutionsTypeRow();
  void AddGeneticCodeRow();
  void UpdateGeneticCodeRow();
  bool SetupSubsModelPickList();
  bool SetupSubsToIncludePickList();
  void UpdateModelRows(const std::string& RowName);
  void UpdateModelDependentRows();
  void UpdateVarEstimationRow();
  // The distance component of the dialog's pack from a component text.
  void SubstTypeChange(const std::string& Text);

  // ---- Little bootstraps, model selection, clocks (analysis_prefs_lbs.cpp) ----
  static bool OperationSupportsSubsamplingApproach(TDistTreeDlgOption Kind);
  static bool OperationSupportsSubsamplingDoubleCheck(TDistTreeDlgOption Kind);
  void AddLittleBootstrapTestRows();
  void AddLittleBootstrapApproachRows();
  void AddModelSelectionRows();
  void AddClockRows();
  void UpdateClockRows();
  bool IsLittleBootstrapsChosen() const;
  void SetStateForLittleBootstrapParams();
  void SetStateForModelSelectionParams();

  // ---- Queries (analysis_prefs_queries.cpp) ----
  int32_t GetNumThreadsToUse() const;
  int32_t GetInitialTreeMethod() const;
  TClockLevel GetClockLevel() const;
  TClockType GetClockTestType() const;
  int32_t GetClockType() const;
  long double GetMaxRateRatio() const;
  long double GetMLSearchFilter() const;
  bool GetIsCompleteDeletion() const;
  bool GetIsPartialDeletion() const;
  bool GetIsPairwiseDeletion() const;
  int32_t GetSiteCoverage() const;
  TIncludeCodonPos GetIncludeCodonPos() const;
  bool GetIsRecodeBases() const;
  std::string GetRecodeScheme() const;
  bool GetIsIncOnlyLabelledSites() const;
  bool GetIsIncOnlyUnlabelledSites() const;
  bool GetIsSiteLabelTypeUsed(char Ch) const;
  bool GetIsBootstrapSubsampling() const;
  bool GetIsComputeVar() const;
  bool GetIsAnalyticalVar() const;
  int32_t GetBootVarReps() const;
  int32_t GetReliabilityTestReps() const;
  int32_t GetBootVarRandSeed() const;
  int32_t GetReliabilityTestRandSeed() const { return GetBootVarRandSeed(); }
  bool VelocronLSShouldDisableBootstrapReps() const;
  double GetMaxPercentSnvDiffForIdentSeqs() const;
  // The 64-letter table of the chosen genetic code; "Not Applicable" for a
  // row that does not apply; empty without the row. Raises for an unknown name.
  std::string SelectedGeneticCode() const;
  std::string SubstitutionTypeStr() const;
  std::string SubstitutionTypeString() const;
  void GetThreeTaxa(int32_t& A, int32_t& B, int32_t& C) const;
  std::string GetPickListSettingValue(const std::string& Name) const;
  int32_t GetIntegerSettingValue(const std::string& Name) const;
  double GetFloatSettingValue(const std::string& Name) const;
  std::string GetStringSettingValue(const std::string& Name) const;
  bool GetBooleanPickListSetting(const std::string& Name) const;
  std::string GetPickList(const std::string& Name) const;
  // "Analysis ====================" and one pretty line per applicable row.
  TStringList GetChosenOptionStrings() const;
  int32_t GetLongestNameLength() const;
  // Hands every current row to List (captions cut to 255 characters for
  // the look-up); the dialog keeps no pointer to them afterwards.
  void TransferSettings(std::vector<std::unique_ptr<TAnalysisSetting>>& List);
  void UpdatePickListValue(const TPickListAnalysisSetting& Setting);
  void UpdatePickListValues();
  void SetIsIncOnlyLabelledSites(bool Value);
  void SetIsIncOnlyUnlabelledSites(bool Value);
  void AssignHelpContexts();
  TDistPack& GetDistPack() { return *FDistPack; }
  TTreePack& GetTreePack() { return *FTreePack; }
  const TDistPack& GetDistPack() const { return *FDistPack; }
  const TTreePack& GetTreePack() const { return *FTreePack; }
  bool GetTransposeDataChecked() const { return FTransposeChecked; }
  void SetTransposeDataChecked(bool Value) { FTransposeChecked = Value; }

  // ---- Grid, editors and panels (analysis_prefs_editing.cpp) ----
  // Rows are grid rows: 0 is the header, r >= 1 shows shown row r - 1.
  int32_t GridRowCount() const { return static_cast<int32_t>(FCurrentEnabledOptions.size()) + 1; }
  TAnalysisSetting* ShownRow(int32_t Row) const;
  static bool IsSectionRow(const TAnalysisSetting& Setting);
  uint32_t GetCellColor(int32_t Row) const;
  bool SettingIsEditable(int32_t Row) const;
  // Column 0 the caption, column 1 the value text of grid row Row.
  std::string GetGridText(int32_t Col, int32_t Row) const;
  TPrefEditor SelectEditor(int32_t Col, int32_t Row) const;
  TSpinLimits SpinLimits(const std::string& Caption) const;
  // The pick-list editor chose item Item in grid row Row.
  void ChoosePickListItem(int32_t Row, int32_t Item);
  // A spin editor left grid row Row with Value.
  void SetIntegerValue(int32_t Row, int32_t Value);
  void SetFloatValue(int32_t Row, double Value);
  // A file chosen in the browse dialog for grid row Row; false (with the
  // message shown) when it does not exist.
  bool AcceptTreeFile(int32_t Row, const std::string& FileName);
  // The tree-file editor was left with Text; taken only when it names a file.
  void TreeFileEditExit(int32_t Row, const std::string& Text);
  const std::string& GetTreeFileText() const { return FTreeFileText; }
  // A codon-position box (0..3) clicked to Checked; false when refused (the
  // last position cannot be cleared).
  bool CodPosChkBxClick(int32_t Position, bool Checked);
  const TCodonPositionsPanel& CodonPositions() const { return FCodonPositions; }
  // A site-label box clicked to Checked; false when refused (the last label).
  bool SiteLabelsCheckboxClick(int32_t Index, bool Checked);
  const std::vector<TSiteLabelBox>& SiteLabelBoxes() const { return FSiteLabelBoxes; }
  bool LabelPanelEnabled() const { return FLabelPanelEnabled; }
  // A subsampling panel's choice box: "Adaptive" or "User-defined".
  void SubsamplingChoiceChange(TEllipsisPanel Panel, bool Adaptive);
  void SetSubsamplingSpinValue(TEllipsisPanel Panel, double Value);
  const TSubsamplingPanel& SubsamplingPanel(TEllipsisPanel Panel) const;
  // The "Give up after" box and its hours.
  void MaxRuntimeCheckboxClick(bool Checked) { FMaxRuntimeChecked = Checked; }
  bool GetMaxRuntimeChecked() const { return FMaxRuntimeChecked; }
  void SetMaxExecutionTimeText(const std::string& Text) { FMaxExecutionTimeText = Text; }
  const std::string& GetMaxExecutionTimeText() const { return FMaxExecutionTimeText; }
  void ShowActiveEllipsisPanels();
  bool PanelVisible(TEllipsisPanel Panel) const { return FPanelVisible[static_cast<size_t>(Panel)]; }
  // The grid row of the panel's row; -1 when it is not shown.
  int32_t GetCustomPanelPosition(TEllipsisPanel Panel) const;
  void UpdateMaxSitesPerSample();
  // Prototyper symbols and labels.
  bool ValidSpecialIs(char Ch) const;
  std::string ExamineThreeSymbols(char Gap, char Missing, char Identical) const;
  // False (with the message shown) when the labelled-sites choice is unusable.
  bool ValidateLabelledSitesOption();

 private:
  friend class TAnalysisPrefsTestAccess;
  // Row helpers.
  std::unique_ptr<TAnalysisSetting> DetachRow(const std::string& Name, size_t& Position);
  void SetRowValue(TAnalysisSetting& Row, const std::string& Value);
  void TakeRemembered(const std::string& Name) { UpdateRow(Name, PreviousOptionStr(Name)); }
  TPickListValueSetting* FindValueRecord(const std::string& PickListName) const;
  TPickListValueSetting& EnsureValueRecord(const std::string& PickListName, const std::string& Value,
                                           int32_t IndentLevel);
  // Points every current pick-list row at the value record of its name, or at none.
  void RelinkValueRecords();
  void RemoveRemembered(const std::string& Name);
  // Remembers File as the tree file chosen for the dialog's data, unless it
  // is no file of the user's ("Not Applicable", empty, a scratch copy).
  void RememberUserTreeFile(const std::string& File);
  void ApplyLittleBootstrapPanel(TEllipsisPanel Panel, const std::string& Caption, bool Applicable);
  void ModelStep(const std::string& Caption);
  void BootstrapStep(const std::string& Caption);
  TSpinLimitContext SpinContext() const;
  void RebuildDistPackFromRows();
  void ResetDialogState();
  void SetSampleSizeFromFactor(double Factor);

  std::string FSettingsFile;
  TDistTreeDlgOption FOperation = dtdoPairwiseDist;
  bool FIsCoding = false;
  bool FIsNuc = false;
  bool FIsAmino = false;
  bool FIsDist = false;
  bool FHasGps = false;
  bool FHasSeqData = false;
  bool FHasSiteLabelTypes = false;
  bool FTreeFromTopologyEditor = false;
  bool FNoWizardTreeFile = false;
  bool FIsWorkflowDialog = false;
  bool FNeedsAppOptions = false;
  bool FIsInitializing = false;
  int32_t FNumSites = 1000;
  int32_t FNumTaxa = 0;
  int32_t FScopeReentry = 0;
  TSnTokenCode FDataType = snNoToken;
  TStringList FTaxaList;
  std::string FTaxaPickList;
  TProcessPack* FProcessPack = nullptr;
  std::vector<std::unique_ptr<TAnalysisSetting>> FCurrentOptions;
  std::vector<TAnalysisSetting*> FCurrentEnabledOptions;
  TRememberedSettings FPreviousOptions;
  TStringList FCurrentOptionsStringList;
  std::unique_ptr<TDistPack> FDistPack;
  std::unique_ptr<TTreePack> FTreePack;
  std::unique_ptr<IAppOptionsFrame> FAppOptionsFrame;
  std::string FAppOptionsCaption;
  std::string FOptionsPageCaption;
  int32_t FHelpContext = 0;
  std::string FHelpKeyword;
  std::string FTreeFileText;
  std::string FUserTreeFileName;
  std::string FDataFileName;
  // Panels.
  TCodonPositionsPanel FCodonPositions;
  std::vector<TSiteLabelBox> FSiteLabelBoxes;
  bool FLabelPanelEnabled = false;
  std::array<TSubsamplingPanel, 3> FSubsamplingPanels{};
  std::array<bool, EllipsisPanelCount> FPanelVisible{};
  bool FMaxRuntimeChecked = false;
  std::string FMaxExecutionTimeText = "1";
  bool FTransposeChecked = false;
  TDataSettingsPage FDataSettings;
};

}  // namespace zova
