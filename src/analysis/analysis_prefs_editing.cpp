// TAnalysisPrefs: what the grid's editors and the panels over its value
// cells write back into the rows and the remembered rows, the look of the
// cells as data, and the checks of the prototyper's symbols and labels.

#include <algorithm>
#include <cmath>

#include "analysis/analysis_prefs.h"
#include "analysis/tree_pack.h"
#include "common/char_codes.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"

namespace zova {

// ---- Cells ----

TAnalysisSetting* TAnalysisPrefs::ShownRow(int32_t Row) const {
  // Grid rows count from 1, so row 3 is entry 2 of the shown rows. Row 0, negative rows and rows
  // past the end give null, which the callers test before they read anything.
  if (Row < 1 || Row > static_cast<int32_t>(FCurrentEnabledOptions.size())) return nullptr;
  return FCurrentEnabledOptions[static_cast<size_t>(Row - 1)];
}

bool TAnalysisPrefs::IsSectionRow(const TAnalysisSetting& Setting) {
  return Setting.GetName() == "Analysis" || Setting.GetStringValue() == HeaderRowValue;
}

uint32_t TAnalysisPrefs::GetCellColor(int32_t Row) const {
  const TAnalysisSetting* Shown = ShownRow(Row);
  if (!Shown) return MyDefaultBgColor;
  // The section test comes before the read-only test, since a read-only section row would
  // otherwise get the default background.
  if (Shown->GetStringValue() == HeaderRowValue) return SectionRowColor;
  if (Shown->GetIsReadOnly()) return MyDefaultBgColor;
  return EditableCellColor;
}

bool TAnalysisPrefs::SettingIsEditable(int32_t Row) const {
  const TAnalysisSetting* Shown = ShownRow(Row);
  return Shown && !Shown->GetIsReadOnly() && Shown->GetIsApplicable();
}

std::string TAnalysisPrefs::GetGridText(int32_t Col, int32_t Row) const {
  const TAnalysisSetting* Shown = ShownRow(Row);
  if (!Shown) return {};
  if (Col == 0) return Shown->GetName();
  if (Col == 1) return Shown->GetStringValue();
  return {};
}

TPrefEditor TAnalysisPrefs::SelectEditor(int32_t Col, int32_t Row) const {
  const TAnalysisSetting* Shown = ShownRow(Row);
  if (Col != 1 || !Shown || Shown->GetIsReadOnly()) return TPrefEditor::None;
  switch (Shown->GetSettingType()) {
    case stInteger:
      return TPrefEditor::IntegerSpin;
    case stFloat:
      return TPrefEditor::FloatSpin;
    case stString:
      return TPrefEditor::TreeFile;
    case stPicklist:
      return TPrefEditor::PickList;
    default:
      return TPrefEditor::None;
  }
}

// ---- Editors ----

void TAnalysisPrefs::ChoosePickListItem(int32_t Row, int32_t Item) {
  auto* Shown = ShownRow(Row);
  if (!Shown || Shown->GetSettingType() != stPicklist || Item < 0) return;
  auto* PickList = static_cast<TPickListAnalysisSetting*>(Shown);
  if (Item >= PickList->PickListStrings().Count()) return;
  PickList->SetItemIndex(Item);
  // The remembered row has a list of its own, which may be shorter, so the index is checked
  // against it separately and skipped if it does not fit.
  if (TAnalysisSetting* Remembered = FPreviousOptions.Find(PickList->GetName(), stPicklist)) {
    auto* Copy = static_cast<TPickListAnalysisSetting*>(Remembered);
    if (Item < Copy->PickListStrings().Count()) Copy->SetItemIndex(Item);
  }
  // The caption is copied before the refresh, so the argument holds even if the row itself is
  // replaced.
  const std::string Caption = PickList->GetName();
  RefreshSettings(Caption);
  ShowActiveEllipsisPanels();
}

void TAnalysisPrefs::SetIntegerValue(int32_t Row, int32_t Value) {
  auto* Shown = ShownRow(Row);
  if (!Shown || Shown->GetSettingType() != stInteger) return;
  auto* Int = static_cast<TIntegerAnalysisSetting*>(Shown);
  // std::clamp requires that the upper limit is not below the lower one. With a minimum of 1 and a
  // maximum of 0, std::max makes the upper limit 1, and every value ends as 1.
  Value = std::clamp(Value, Int->GetMin(), std::max(Int->GetMin(), Int->GetMax()));
  Int->SetIntValue(Value);
  if (auto* Remembered = FPreviousOptions.Find(Int->GetName(), stInteger))
    static_cast<TIntegerAnalysisSetting*>(Remembered)->SetIntValue(Value);
}

void TAnalysisPrefs::SetFloatValue(int32_t Row, double Value) {
  auto* Shown = ShownRow(Row);
  if (!Shown || Shown->GetSettingType() != stFloat) return;
  auto* Float = static_cast<TFloatAnalysisSetting*>(Shown);
  Value = std::clamp(Value, Float->GetMin(), std::max(Float->GetMin(), Float->GetMax()));
  Float->SetFloatValue(Value);
  if (auto* Remembered = FPreviousOptions.Find(Float->GetName(), stFloat))
    static_cast<TFloatAnalysisSetting*>(Remembered)->SetFloatValue(Value);
  // The subsample size depends on the factor, so an edit is carried on to the dependent rows at
  // once.
  if (Float->GetName() == "Sample Size Factor" && !IsPrototyper && HasSetting("Subsample size (%)"))
    SetSampleSizeFromFactor(Value);
}

// Turns the factor into a number of sites, N to the power of Factor rounded up, and writes it as a
// percentage. With 10000 sites and a factor of 0.7 the power is about 630.96, so n is 631 and the
// percentage 6.31. Remembered rows are not written here.
void TAnalysisPrefs::SetSampleSizeFromFactor(double Factor) {
  // Without sites the percentage below would divide by zero, so the rows stay as they are.
  if (FNumSites <= 0) return;
  const double N = FNumSites;
  const double n = std::ceil(std::pow(N, Factor));
  if (auto* Size = CurrentOption("Subsample size (%)"); Size && Size->GetSettingType() == stFloat)
    static_cast<TFloatAnalysisSetting*>(Size)->SetFloatValue(n / N * 100.0);
  if (auto* Max = CurrentOption("Max No. of Sites Per Sample"); Max && Max->GetSettingType() == stInteger) {
    auto* MaxSites = static_cast<TIntegerAnalysisSetting*>(Max);
    // The limit is only raised, never lowered: at n = 631 a limit of 500 becomes 631, while 1000
    // stays.
    if (MaxSites->GetValue() < n) MaxSites->SetIntValue(static_cast<int32_t>(n));
  }
}

void TAnalysisPrefs::UpdateMaxSitesPerSample() {
  if (IsPrototyper) return;
  const TAnalysisSetting* Factor = CurrentOption("Sample Size Factor");
  if (!Factor || Factor->GetSettingType() != stFloat) return;
  SetSampleSizeFromFactor(static_cast<const TFloatAnalysisSetting*>(Factor)->GetValue());
}

bool TAnalysisPrefs::AcceptTreeFile(int32_t Row, const std::string& FileName) {
  if (!RegularFileExists(FileName)) {
    Dialogs().ShowMessage("The specified tree file was not found");
    return false;
  }
  TreeFileEditExit(Row, FileName);
  return true;
}

void TAnalysisPrefs::TreeFileEditExit(int32_t Row, const std::string& Text) {
  TAnalysisSetting* Shown = ShownRow(Row);
  if (!Shown || !RegularFileExists(Text)) return;
  // The name is kept in four places that must agree: the shown row, the remembered option, the
  // tree pack and the edit text. All are written after the file test, so a missing file changes
  // none of them.
  Shown->SetValueFromStr(Text);
  StoreOption(Shown->GetName(), Text);
  FTreePack->TreeFile = Text;
  FTreeFileText = Text;
}

bool TAnalysisPrefs::CodPosChkBxClick(int32_t Position, bool Checked) {
  if (Position < 0 || Position > 3) return false;
  FCodonPositions.Checked[static_cast<size_t>(Position)] = Checked;
  // The click is applied first and tested afterwards. If only box 2 is on, unchecking it empties
  // the set, so the box is turned on again, nothing is stored and the result is false.
  if (std::none_of(FCodonPositions.Checked.begin(), FCodonPositions.Checked.end(), [](bool b) { return b; })) {
    FCodonPositions.Checked[static_cast<size_t>(Position)] = true;
    Dialogs().MessageDlg("Please select at least one type of position.", TMsgDlgType::mtError, {mbOK}, 0);
    return false;
  }
  StoreOption("Select Codon Positions", Checked ? "True" : "False");
  return true;
}

bool TAnalysisPrefs::SiteLabelsCheckboxClick(int32_t Index, bool Checked) {
  if (Index < 0 || Index >= static_cast<int32_t>(FSiteLabelBoxes.size())) return false;
  FSiteLabelBoxes[static_cast<size_t>(Index)].Checked = Checked;
  if (std::none_of(FSiteLabelBoxes.begin(), FSiteLabelBoxes.end(), [](const TSiteLabelBox& b) { return b.Checked; })) {
    FSiteLabelBoxes[static_cast<size_t>(Index)].Checked = true;
    Dialogs().ShowMessage("Unchecking all Labels will result in an empty dataset. Please select at least one label");
    return false;
  }
  StoreOption("Labels to Include", Checked ? "True" : "False");
  return true;
}

const TSubsamplingPanel& TAnalysisPrefs::SubsamplingPanel(TEllipsisPanel Panel) const {
  // Subsampling panels are stored from index 0, starting with NumSamples. For an earlier panel the
  // unsigned subtraction wraps to a huge number, and at() throws instead of reading outside the
  // container.
  const size_t i = static_cast<size_t>(Panel) - static_cast<size_t>(TEllipsisPanel::NumSamples);
  return FSubsamplingPanels.at(i);
}

void TAnalysisPrefs::SubsamplingChoiceChange(TEllipsisPanel Panel, bool Adaptive) {
  if (Panel < TEllipsisPanel::NumSamples) return;
  FSubsamplingPanels[static_cast<size_t>(Panel) - static_cast<size_t>(TEllipsisPanel::NumSamples)].Adaptive = Adaptive;
  // The flag is stored before the state updates, and UpdateCurrentEnabledOptions runs last, so
  // that it meets the rows in their new states.
  SetStateForLittleBootstrapParams();
  if (Panel == TEllipsisPanel::PercentSites && FOperation == dtdoMLModelTest) SetStateForModelSelectionParams();
  UpdateCurrentEnabledOptions();
}

void TAnalysisPrefs::SetSubsamplingSpinValue(TEllipsisPanel Panel, double Value) {
  if (Panel < TEllipsisPanel::NumSamples) return;
  FSubsamplingPanels[static_cast<size_t>(Panel) - static_cast<size_t>(TEllipsisPanel::NumSamples)].Value = Value;
}

// ---- Panels ----

void TAnalysisPrefs::ShowActiveEllipsisPanels() {
  // Some panels need a row that is both present and applicable, others only a row that is present.
  // The flags are computed afresh on each call, so call this again after a row's applicability
  // changes.
  auto Applicable = [this](const char* Name) {
    const TAnalysisSetting* Row = CurrentOption(Name);
    return Row && Row->GetIsApplicable();
  };
  auto Set = [this](TEllipsisPanel Panel, bool Visible) { FPanelVisible[static_cast<size_t>(Panel)] = Visible; };
  Set(TEllipsisPanel::SelectCodonPos, Applicable("Select Codon Positions"));
  Set(TEllipsisPanel::SelectLabels, HasSetting("Labelled Sites"));
  Set(TEllipsisPanel::MaxExecutionTime, HasSetting("Maximum Execution Time"));
  Set(TEllipsisPanel::TransposeData, HasSetting("Data Orientation"));
  Set(TEllipsisPanel::NumSamples, Applicable("Subsamples"));
  Set(TEllipsisPanel::NumReplicates, Applicable("Replicates/subsample"));
  Set(TEllipsisPanel::PercentSites, Applicable("Subsample size (%)"));
}

int32_t TAnalysisPrefs::GetCustomPanelPosition(TEllipsisPanel Panel) const {
  const std::string Name = GetCustomPanelRowName(Panel);
  // The result is the 1-based row number that ShownRow takes. A row that is not shown gives -1,
  // which ShownRow turns into null.
  for (size_t i = 0; i < FCurrentEnabledOptions.size(); ++i)
    if (FCurrentEnabledOptions[i]->GetName() == Name) return static_cast<int32_t>(i) + 1;
  return -1;
}

// ---- Prototyper symbols and labels ----

bool TAnalysisPrefs::ValidSpecialIs(char Ch) const {
  if (Ch == '-' || Ch == '.' || Ch == '?') return true;
  // Lower-case letters count as their upper-case form. Digits, other signs and a zero character
  // fail the range test, so an unset symbol is invalid.
  const char Upper = UpperChar(Ch);
  if (Upper < 'A' || Upper > 'Z') return false;
  const TSnTokenCode Type = EffectiveDataType();
  const std::string_view Excluded =
      Type == snNucleotide || Type == snProtein ? std::string_view("ABCDGHKMRSTUVWY") : std::string_view("JOUX");
  return Excluded.find(Upper) == std::string_view::npos;
}

// Collects every complaint instead of stopping at the first; an empty result means that all three
// symbols pass. Using '-' for both gap and missing data, with '.' for identical, gives only the
// last message, since each symbol is valid by itself.
std::string TAnalysisPrefs::ExamineThreeSymbols(char Gap, char Missing, char Identical) const {
  auto Text = [](char c) { return c ? std::string(1, c) : std::string(); };
  std::string Msg;
  if (!ValidSpecialIs(Missing)) Msg += "Invalid Missing data symbol: " + Text(Missing) + "\r\n";
  if (!ValidSpecialIs(Identical)) Msg += "Invalid identical symbol: " + Text(Identical) + "\r\n";
  if (!ValidSpecialIs(Gap)) Msg += "Invalid alignment gap symbol: " + Text(Gap) + "\r\n";
  if (Gap == Missing || Gap == Identical || Missing == Identical)
    Msg += "Three symbols must be different. Found: Missing(" + Text(Missing) + "),Identical(" + Text(Identical) +
           "),Gap(" + Text(Gap) + ")\r\n";
  return Msg;
}

bool TAnalysisPrefs::ValidateLabelledSitesOption() {
  if (FDataSettings.LabelledSitesIndex != 1) return true;
  // Blanks around the text are ignored, but one inside it is still checked as a label character
  // below.
  const std::string Labels = Trim(FDataSettings.LabelsToUse);
  if (Labels.empty()) {
    Dialogs().ShowMessage("Please provide valid site labels to use or select \"Use All Sites\"");
    return false;
  }
  for (char c : Labels) {
    if (!IsValidSiteLabel(c)) {
      Dialogs().ShowMessage(
          "Only letters, numbers, and the \"*\", \"+\", \"-\", and \"_\" characters can be used as site labels");
      return false;
    }
  }
  return true;
}

}  // namespace zova
