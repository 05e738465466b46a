/*
 * Keeps an editable list of time calibrations, for internal nodes or for tip dates, in step with
 * its rows, its detail fields and the marks on a tree. New records come from the menus, the
 * focused tree node or a text file; they pass through FinalizeCalibrationFunc and, for internal
 * nodes, the parameters prompt, which can remove them again. FRows runs parallel to FCalibrations,
 * so a change to one must be matched in the other. The target type has to be set before records
 * are added. Finished validates the list and hands it to the driver's callbacks, while Quit
 * discards it.
 */
#include "divtime/calibration_editor.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "divtime/chronora_lookups.h"
#include "platform/dialogs.h"
#include "platform/result_display.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

constexpr char ExportTitle[] = "Calibrations Export";

// A positive Year replaces the clock's year, which makes the upper limit of sample times
// independent of the current date.
int32_t ThisYearOr(int32_t Year) {
  if (Year > 0) return Year;
  const TDateTime now = Now();
  return static_cast<int32_t>(std::stoi(FormatDateTime("yyyy", now)));
}

void Show(const std::string& Msg) { Dialogs().ShowMessage(Msg); }

}  // namespace

TCalibrationCategory MenuKindToCalibrationCategory(TCalibrationMenuKind Kind) {
  switch (Kind) {
    case TCalibrationMenuKind::Normal:
      return ccDensityNormal;
    case TCalibrationMenuKind::LogNormal:
      return ccDensityLogNormal;
    case TCalibrationMenuKind::Exponential:
      return ccDensityExponential;
    case TCalibrationMenuKind::Uniform:
      return ccDensityUniform;
    case TCalibrationMenuKind::MinTime:
      return ccMinTimeOnly;
    case TCalibrationMenuKind::MaxTime:
      return ccMaxTimeOnly;
    case TCalibrationMenuKind::FixedTime:
      return ccFixedTime;
    case TCalibrationMenuKind::Default:
      // The shortcuts have no menu item: a node with both bounds, which the
      // parameters dialog lets the user narrow.
      return ccMinMaxTime;
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer; the switch
  // has no default so that a compiler can warn about an unhandled kind.
  throw EZovaError("invalid call to MenuItemToCalibrationCategory - did not get one of the expected menu items");
}

// Tells whether a marked node lost its mark. Old {5, 7} and New {5, 9} give true because 7 is
// gone; Old {5} and New {5, 9} give false, as an added mark does not count. A shorter New answers
// true without a search.
bool IndexRemoved(const std::vector<int32_t>& Old, const std::vector<int32_t>& New) {
  if (Old.empty()) return false;
  if (New.size() < Old.size()) return true;
  return std::any_of(Old.begin(), Old.end(),
                     [&New](int32_t v) { return std::find(New.begin(), New.end(), v) == New.end(); });
}

TCalibrationEditor::TCalibrationEditor()
    : FCalibrations(std::make_unique<TCalibrations>()), FChronora(std::make_unique<TChronoraLookups>(*this)) {
  // Exports go to a page of the text editor unless the driver has a page of
  // its own.
  OpenTextPage = [](const std::vector<std::string>& Lines, const std::string& Title) {
    ResultDisplay().ShowTextPage(Lines, Title);
  };
}

TCalibrationEditor::~TCalibrationEditor() = default;

// ---- set-up by the driver ----

void TCalibrationEditor::CheckType() const {
  // Guards methods that select, rebuild or delete rows: their handling differs between nodes and
  // tips, so they throw while neither target is set.
  if (FCalibrationType != ctInternalNode && FCalibrationType != ctLeafNode) throw EZovaError(MsgInvalidCalibrationType);
}

void TCalibrationEditor::SetCalibrationType(TCalibrationTarget Target) {
  if (Target != ctInternalNode && Target != ctLeafNode) throw EZovaError(MsgInvalidCalibrationType);
  FCalibrationType = Target;
  // The list holds its own copy of the type, and both must agree: TryLoadData passes the editor's
  // type to the lists it reads.
  FCalibrations->SetCalibrationsType(Target);
  Changed();
}

TCalibrationTreeFit CalibrationTreeAutoFit(const TCalibrationTreeFitInput& In) {
  TCalibrationTreeFit fit;
  // Nothing to fit without taxa, or when the box already exceeds the panel in both directions;
  // returning here also keeps the division below from a zero divisor.
  if (In.Taxa <= 0 || (In.BoxHeight > In.PanelHeight && In.BoxWidth > In.PanelWidth)) return fit;
  fit.Changed = true;
  // With a panel of 600, a top margin of 20, a scale bar of 40 and 10 taxa, 540 / 10 + 1 = 55
  // pixels. A tree 500 high gives 480 < 56 * 10, so 55 is taken; a taller tree keeps its spacing.
  // With 100 taxa the quotient gives 6 and the floor of 24 applies.
  const int32_t rows = std::max(24, (In.PanelHeight - In.TopMargin - In.ScaleBarHeight) / In.Taxa + 1);
  fit.PixelsPerOTU = In.TreeHeight - In.TopMargin < (rows + 1) * In.Taxa ? rows : In.PixelsPerOTU;
  fit.TreeWidth = CalibrationTreeLabelFitWidth(In);
  return fit;
}

int32_t CalibrationTreeLabelFitWidth(const TCalibrationTreeFitInput& In) {
  // A panel of 800, a left bar of 20, scroll bars of 16, a margin of 10 and a widest name of 150
  // leave 800 - 20 - 48 - 40 - 150 = 542. Long names can make the result negative, so a caller
  // that needs a usable width must set its own floor.
  return In.PanelWidth - In.LeftBarWidth - 3 * In.ScrollBarWidth - 4 * In.LeftMargin - In.WidestName;
}

int32_t CalibrationTreeHorizontalFitWidth(const TCalibrationTreeFitInput& In) {
  return In.PanelWidth - 3 * In.ScrollBarWidth - In.WidestName - 40;
}

int32_t CalibrationTreeVerticalFitPixels(const TCalibrationTreeFitInput& In) {
  if (In.Taxa <= 0) return In.PixelsPerOTU;
  // A panel of 600 with a scale bar of 40 and 20 taxa gives 530 / 20 + 1 = 27. The lower bound of
  // 1 covers panels too small for the fixed parts.
  return std::max(1, (In.PanelHeight - 30 - In.ScaleBarHeight) / In.Taxa + 1);
}

// An empty result means that the fit is allowed.
std::string CalibrationTreeDirectionalFitRefusal(TTreeStyle Style) {
  switch (Style) {
    case tsRadiation:
      return "Auto fit is not available for radiation trees.";
    case tsCircle:
      return "Auto fit is not available for circle trees.";
    default:
      return {};
  }
}

int32_t CalibrationTreeWidthForLabels(const TCalibrationTreeFitInput& In, int32_t TreeWidth) {
  if (In.Taxa <= 0) return TreeWidth;
  // This only ever narrows the tree: a width of 700 with room for 542 becomes 542, while 400 stays
  // 400. The floor of 20 replaces a label fit that came out tiny or negative.
  const int32_t fits = std::max(20, CalibrationTreeLabelFitWidth(In));
  return std::min(TreeWidth, fits);
}

void TCalibrationEditor::SetAnalysisTaxa(const TStringList& OtuNames, bool UseFixedEvolutionaryRate) {
  FOtuNames.Assign(OtuNames);
  FChronora->ResetTaxa(OtuNames.Count());
  FUseFixedRate = UseFixedEvolutionaryRate;
  FCalibrations->NumTaxa = OtuNames.Count();
  // The taxon box is filled for tip dates alone, so the target type has to be set before the taxa.
  if (IsTipDates()) {
    FTaxonItems.clear();
    for (int32_t i = 0; i < OtuNames.Count(); ++i) FTaxonItems.push_back(OtuNames[i]);
    FTaxonIndex = FTaxonItems.empty() ? -1 : 0;
  }
  Changed();
}

void TCalibrationEditor::SetTree(ICalibrationTree* Tree) {
  FTree = Tree;
  // A null tree detaches the editor; with an empty list the new tree is left unmarked.
  if (!FTree || FCalibrations->Count() == 0) return;
  SendMarkers(false);
  FTree->UpdateCalibratedNodes(*FCalibrations, true);
  FTree->Repaint(false);
}

void TCalibrationEditor::SetTreeData(const TTreeData& Tree, const TStringList& Names) {
  // The editor works on its own clone, so its validations do not depend on how long the caller's
  // tree lives.
  FTreeData = Tree.Clone();
  // Names from SetAnalysisTaxa take precedence; the tree's names serve only when none are known
  // yet.
  if (FOtuNames.Count() == 0) FOtuNames.Assign(Names);
  FCalibrations->NumTaxa = Tree.NoOfOTUs();
  if (IsTipDates() && Names.Count() > 0) {
    FTaxonItems.clear();
    for (int32_t i = 0; i < Names.Count(); ++i) FTaxonItems.push_back(Names[i]);
    FTaxonIndex = 0;
  }
  Changed();
}

void TCalibrationEditor::SetCalibrations(const TCalibrations& Source) {
  FCalibrations->Assign(Source);
  // A run's list carries the bounds its sampling found: the user edits the
  // densities as entered.
  FCalibrations->ForgetDensitySampling();
  // The editor takes over the type of the incoming list. This must precede RebuildRows, which
  // checks the type and fills the tip fields according to it.
  if (Source.CalibrationsType != FCalibrationType) SetCalibrationType(Source.CalibrationsType);
  Renumber();
  RebuildRows();
  if (FTree) {
    FTree->SetCalibratedNodeIndices(FCalibrations->CalibrationIndicesForTE(true));
    FTree->SetShowCalibratedNodeMarkers(true);
    FTree->UpdateCalibratedNodes(*FCalibrations, true);
    FTree->Repaint(false);
  }
  Changed();
}

void TCalibrationEditor::RefreshCalibrationMarkers() {
  if (!FTree) return;
  FTree->SetCalibratedNodeIndices(FCalibrations->CalibrationIndicesForTE(true));
  FTree->SetShowCalibratedNodeMarkers(true);
  FTree->Repaint(false);
}

void TCalibrationEditor::ClearCalibrations() {
  // Asks no question, unlike ClearAllCalibrations, and leaves the tree's marks alone. An empty
  // list returns early, without notifying the driver.
  if (FCalibrations->Count() == 0) return;
  FRows.clear();
  FSelectedRow = -1;
  if (IsTipDates()) {
    FNameField.clear();
    FSampleTimeField.clear();
  }
  FCalibrations->Clear();
  Changed();
}

void TCalibrationEditor::ClearForm() {
  // Empties only a form without records; as long as calibrations exist, rows and selection must go
  // on matching them.
  if (FCalibrations->Count() > 0) return;
  FRows.clear();
  FSelectedRow = -1;
  if (IsTipDates()) {
    FTaxonIndex = -1;
    EmptyTipFields();
  }
  Changed();
}

void TCalibrationEditor::ClearFields() {
  if (!IsTipDates()) return;
  EmptyTipFields();
  Changed();
}

void TCalibrationEditor::ResetForm() {
  ClearCalibrations();
  // Repeated here because ClearCalibrations returns early on an empty list and would leave stale
  // rows, selection and fields behind.
  FRows.clear();
  FSelectedRow = -1;
  FTaxonIndex = -1;
  FTaxonBoxEnabled = false;
  EmptyTipFields();
  Changed();
}

void TCalibrationEditor::EmptyTipFields() {
  FNameField.clear();
  FSampleTimeField.clear();
}

bool TCalibrationEditor::CalibrationDisplayData(int32_t NodeIndex, double& MinTime, double& MaxTime,
                                                bool& IsSelected) const {
  return FCalibrations->GetDisplayData(NodeIndex, MinTime, MaxTime, IsSelected);
}

void TCalibrationEditor::Changed() {
  if (OnChange) OnChange();
}

// ---- the list ----

void TCalibrationEditor::Renumber() {
  // Index is the position plus one, so it goes stale when a record is added or deleted; the
  // methods that do either call this afterwards.
  for (int32_t i = 0; i < FCalibrations->Count(); ++i) FCalibrations->GetCalibration(i)->Index = i + 1;
}

TCalibrationRow TCalibrationEditor::RowOf(const TCalibrationTime& c) const {
  TCalibrationRow r;
  r.Caption = c.GetCalibrationName();
  r.Checked = c.IsSelected;
  r.Valid = c.IsValid;
  try {
    // The interval text can fail for a record that is not completely filled in. The row then shows
    // a blank interval instead of stopping the whole rebuild.
    r.Interval = c.IntervalString();
  } catch (const std::exception&) {
    r.Interval.clear();
  }
  return r;
}

void TCalibrationEditor::RebuildRows() {
  CheckType();
  // Rows are rebuilt from the records, after which the first one is selected; an earlier selection
  // is not kept.
  FRows.clear();
  for (int32_t i = 0; i < FCalibrations->Count(); ++i) FRows.push_back(RowOf(*FCalibrations->GetCalibration(i)));
  if (FRows.empty())
    FSelectedRow = -1;
  else
    SetCalibrationIndex(0);
}

int32_t TCalibrationEditor::AddRecord(std::unique_ptr<TCalibrationTime> Calibration) {
  const int32_t at = FCalibrations->Add(std::move(Calibration));
  Renumber();
  // The row goes to the end, so it matches its record only as long as Add places the new record
  // last.
  FRows.push_back(RowOf(*FCalibrations->GetCalibration(at)));
  return at;
}

void TCalibrationEditor::SetCalibrationIndex(int32_t Index) {
  CheckType();
  if (Index < 0 || Index >= FCalibrations->Count()) return;
  // FIsUpdating makes TaxonChanged and SampleTimeChanged ignore events caused by filling the
  // fields. The former value is restored rather than cleared, so that a caller already inside an
  // update stays protected.
  const bool kept = FIsUpdating;
  FIsUpdating = true;
  if (IsTipDates()) ShowTipDate(*FCalibrations->GetCalibration(Index));
  FSelectedRow = Index;
  FIsUpdating = kept;
  Changed();
}

void TCalibrationEditor::ShowTipDate(const TCalibrationTime& c) {
  const auto it = std::find(FTaxonItems.begin(), FTaxonItems.end(), c.NodeA);
  FTaxonIndex = it == FTaxonItems.end() ? -1 : static_cast<int32_t>(it - FTaxonItems.begin());
  FTaxonBoxEnabled = false;
  FNameField = c.GetCalibrationName();
  // The field shows two decimals, 12.3456 as 12.35, while the record keeps its full value. A time
  // of 0 means none has been entered and leaves the field empty.
  FSampleTimeField = c.GetMinTime() > 0 ? fmt::format("{:.2f}", c.GetMinTime()) : std::string();
}

void TCalibrationEditor::ListClick(int32_t Row) {
  if (IsTipDates()) FSampleTimeError = false;
  if (Row >= 0 && Row < FCalibrations->Count()) SetCalibrationIndex(Row);
  Changed();
}

void TCalibrationEditor::ListCheckClick(int32_t Row, bool Checked) {
  if (Row < 0 || Row >= FCalibrations->Count()) return;
  TCalibrationTime& c = *FCalibrations->GetCalibration(Row);
  // A calibration whose node is not in the tree cannot take part.
  c.IsSelected = Checked && c.IsValid;
  // The stored state is copied back instead of the requested one, so that the box of an invalid
  // calibration does not stay ticked.
  FRows[static_cast<size_t>(Row)].Checked = c.IsSelected;
  if (FTree) FTree->Repaint(false);
  Changed();
}

TCalibrationEditorCommands TCalibrationEditor::Commands() const {
  TCalibrationEditorCommands C;
  const bool any = FCalibrations->Count() > 0;
  C.Clear = any;
  // When the editor only generates calibrations, export is offered even for an empty list; in the
  // other modes it needs at least one record.
  if (FDisplayMode != cdmJustGeneratingCalibrations) {
    C.Export = any;
    C.Delete = any && FSelectedRow >= 0;
  } else {
    C.Export = true;
    C.Delete = FSelectedRow >= 0;
  }
  return C;
}

// ---- the tree's marks ----

void TCalibrationEditor::SendMarkers(bool SelectedOnly) {
  if (!FTree) return;
  // The argument of CalibrationIndicesForTE is the reverse of SelectedOnly: true asks for
  // unselected calibrations too.
  FTree->SetCalibratedNodeIndices(FCalibrations->CalibrationIndicesForTE(!SelectedOnly));
  FTree->SetShowCalibratedNodeMarkers(true);
}

void TCalibrationEditor::UpdateMarks(bool Repaint) {
  if (!FTree) return;
  FTree->UpdateCalibratedNodes(*FCalibrations, false);
  if (Repaint) FTree->Repaint(false);
}

// ---- tip-date detail fields ----

void TCalibrationEditor::TaxonChanged(int32_t Index) {
  if (FIsUpdating) return;
  FSampleTimeError = false;
  if (FSelectedRow < 0 || FSelectedRow >= FCalibrations->Count()) return;
  // An index outside the list counts as no taxon. The record's names are then emptied, and the
  // finalising and marking below are skipped.
  FTaxonIndex = Index >= 0 && Index < static_cast<int32_t>(FTaxonItems.size()) ? Index : -1;
  TCalibrationTime& c = *FCalibrations->GetCalibration(FSelectedRow);
  c.NeedsMRCA = false;
  const std::string taxon = FTaxonIndex >= 0 ? FTaxonItems[static_cast<size_t>(FTaxonIndex)] : std::string();
  c.NodeA = c.NodeB = taxon;
  c.SetNodeName(taxon);
  // The stored node belonged to the former taxon and must not survive the change of name.
  if (c.NodeID >= 0) c.NodeID = -1;
  FNameField = c.GetCalibrationName();
  FRows[static_cast<size_t>(FSelectedRow)].Caption = FNameField;
  if (FTaxonIndex >= 0) {
    if (FinalizeCalibrationFunc) FinalizeCalibrationFunc(c);
    FRows[static_cast<size_t>(FSelectedRow)] = RowOf(c);
    if (FTree) {
      // The old marks are read before they are replaced; IndexRemoved needs both sets to tell
      // whether a mark has disappeared.
      const std::vector<int32_t> old = FTree->CalibratedNodeIndices();
      const std::vector<int32_t> now = FCalibrations->CalibrationIndicesForTE(false);
      FTree->SetCalibratedNodeIndices(now);
      FTree->UpdateCalibratedNodes(*FCalibrations, false);
      FTree->Repaint(IndexRemoved(old, now));
    }
  }
  Changed();
}

void TCalibrationEditor::SampleTimeChanged(const std::string& Text) {
  if (FIsUpdating) return;
  FSampleTimeField = Text;
  FSampleTimeError = false;
  if (FSelectedRow >= 0 && FSelectedRow < FCalibrations->Count()) {
    double v = 0;
    TCalibrationTime& c = *FCalibrations->GetCalibration(FSelectedRow);
    // Typing 12.5 sets both bounds to 12.5, since a sample time is a point and not a range. An
    // empty text, 0, -3 or letters change neither bound and only raise the error flag, so
    // half-typed input does no harm to the record.
    if (TryStrToFloat(Trim(Text), v) && std::isfinite(v) && v > 1e-12) {
      c.SetMinTime(v);
      c.SetMaxTime(v);
      FRows[static_cast<size_t>(FSelectedRow)] = RowOf(c);
    } else {
      // The previous time stays until a positive number is typed.
      FSampleTimeError = true;
    }
  }
  Changed();
}

bool TCalibrationEditor::ValidateFormDataForSampleTimes(std::string* Field) {
  // Reports the first failing field: its key goes to Field, when the caller asked for it, so that
  // the driver can point at the right control.
  auto fail = [&](const std::string& Msg, const char* Which) {
    if (Field) *Field = Which;
    Show(Msg);
    Changed();
    return false;
  };
  if (FTaxonIndex < 0 || FTaxonItems[static_cast<size_t>(FTaxonIndex)].empty()) {
    // Selecting a row disables the box, so it is enabled again here to let the user make the
    // missing choice.
    FTaxonBoxEnabled = true;
    return fail("Please select a taxon from the list", "taxon");
  }
  const std::string name = Trim(FNameField);
  if (name.empty()) return fail("Please provide a calibration name", "name");
  if (name.find('"') != std::string::npos)
    return fail("Invalid character in Calibration Name (double quotes are not supported)", "name");
  if (name.find('\'') != std::string::npos)
    return fail("Invalid character in Calibration Name (single quotes are not supported)", "name");
  if (name.find('=') != std::string::npos)
    return fail("Invalid character in Calibration Name (\"=\" symbol is not supported)", "name");
  const std::string time = Trim(FSampleTimeField);
  if (time.empty())
    return fail("Please provide a valid integer or floating point value (greater than zero) for the Sample Time",
                "time");
  const int32_t year = ThisYearOr(CurrentYear);
  double v = 0;
  if (!TryStrToFloat(time, v) || !std::isfinite(v))
    return fail(
        fmt::format("Please provide a valid integer or floating point value (0 < y < {}) for Sample Time", year + 1),
        "time");
  if (v < 0 || v > year + 1)
    return fail(
        fmt::format("Please provide a valid integer or floating point value (0 < y < {}) for Sample Time", year),
        "time");
  return true;
}

namespace {

// Said when a second calibration would go on a node: the list's checks
// refuse two at Finished, long after the user made them.
std::string OneCalibrationPerNode(const std::string& Existing, const std::string& Added) {
  return fmt::format(
      "{} already calibrates this node, so {} is not kept: a node takes one calibration. To give the node both a "
      "minimum and a maximum time, edit {} and choose the Uniform density (or Min and Max Times).",
      Existing, Added, Existing);
}

}  // namespace

// ---- creating ----

std::unique_ptr<TCalibrationTime> TCalibrationEditor::NewRecord(bool TipDate) const {
  auto c = std::make_unique<TCalibrationTime>(TipDate);
  // The count from the analysis names wins; the list's own count serves when no names have been
  // given.
  c->NumTaxa = FOtuNames.Count() > 0 ? FOtuNames.Count() : FCalibrations->NumTaxa;
  return c;
}

void TCalibrationEditor::AddCalibration(TCalibrationMenuKind Kind) {
  CheckType();
  if (!IsTipDates()) {
    auto c = NewRecord(false);
    c->SetCalibrationCategory(MenuKindToCalibrationCategory(Kind));
    // Marks the record as still to be resolved to a node; Finished finalises the records that
    // carry this flag and then clears it.
    c->NeedsMRCA = true;
    const int32_t at = AddRecord(std::move(c));
    FCalibrationsSaved = false;
    SetCalibrationIndex(at);
    // The prompt may delete the new record on cancel, error or a node already taken, so the
    // position must not be used after this call.
    PromptForCalibrationParams(Kind, at);
    if (!FIsFinishing && FTree) {
      SendMarkers(true);
      FTree->Repaint(true);
    }
    Changed();
    return;
  }
  std::vector<std::string> used;
  // Collected before the new record joins the list, so that its own empty name plays no part in
  // choosing the next free taxon.
  for (int32_t i = 0; i < FCalibrations->Count(); ++i)
    if (!FCalibrations->GetCalibration(i)->NodeA.empty()) used.push_back(FCalibrations->GetCalibration(i)->NodeA);
  auto c = NewRecord(true);
  c->NeedsMRCA = false;
  const int32_t at = AddRecord(std::move(c));
  FSampleTimeField.clear();
  // This fills the fields from the still empty record and disables the taxon box, which is why the
  // box is enabled and the taxon picked afterwards.
  SetCalibrationIndex(at);
  FTaxonBoxEnabled = true;
  // The first taxon without a tip date; the last one when all have one.
  int32_t pick = static_cast<int32_t>(FTaxonItems.size()) - 1;
  for (size_t i = 0; i < FTaxonItems.size(); ++i)
    if (std::find(used.begin(), used.end(), FTaxonItems[i]) == used.end()) {
      pick = static_cast<int32_t>(i);
      break;
    }
  TCalibrationTime& r = *FCalibrations->GetCalibration(at);
  FTaxonIndex = pick;
  if (pick >= 0) {
    const std::string& taxon = FTaxonItems[static_cast<size_t>(pick)];
    r.NodeA = r.NodeB = taxon;
    r.SetNodeName(taxon);
    if (FinalizeCalibrationFunc) FinalizeCalibrationFunc(r);
  }
  // Read after finalising, which may have changed the record; the row is refreshed for the same
  // reason.
  FNameField = r.GetCalibrationName();
  FRows[static_cast<size_t>(at)] = RowOf(r);
  if (FTree) {
    SendMarkers(true);
    FTree->Repaint(true);
  }
  Changed();
}

void TCalibrationEditor::CalibrateSelectedNode(TCalibrationMenuKind Kind) {
  CheckType();
  if (!FTree) return;
  const int32_t node = FTree->FocusedNode();
  if (node > 0 && FTree->IsRoot(node) && !FTree->FocusedOnBranch()) {
    Show("Calibrations are only allowed for ingroup nodes but the root node is currently selected");
    return;
  }
  // Yes deletes the existing record and goes on to create a new one, No opens the existing one,
  // and Cancel changes nothing. For tip dates EditCalibration returns at once, so No just selects
  // the row.
  if (node > 0 && HasCalibrationForSelectedNode(node)) {
    const TModalResult answer = Dialogs().QuestionDlg(
        "Delete Calibration?",
        "A calibration already exists for the selected node. Delete the existing calibration and continue? Click "
        "\"No\" to edit the existing calibration.",
        TMsgDlgType::mtConfirmation, {{"Yes", mrYes}, {"No", mrNo}, {"Cancel", mrCancel}}, 0);
    if (answer == mrCancel) return;
    for (int32_t i = 0; i < FCalibrations->Count(); ++i)
      if (FCalibrations->GetCalibration(i)->GetTreeViewFormIndex() == node) {
        if (answer == mrNo) {
          SetCalibrationIndex(i);
          EditCalibration();
          return;
        }
        DoRemoveCalibration(i);
        // The deletion shifts the later positions, so the loop must not go on with its old index.
        break;
      }
  }
  // The Tree Explorer's checks of the focus.
  if (!IsTipDates()) {
    // Leaves have the numbers 1 to NoOfOTUs and internal nodes follow: with 10 taxa, 10 is a leaf
    // and 11 an internal node. No focus also fails this test.
    if (node <= FTree->NoOfOTUs() || FTree->FocusedOnBranch()) {
      Show("Please select an internal node in the tree for adding calibration time constraints");
      return;
    }
    NewCalibrationExternal(Kind, node);
    return;
  }
  if (node < 1 || node > FTree->NoOfOTUs()) {
    Show("Please select a leaf node in the tree for adding sample times");
    return;
  }
  // A focus on the leaf's branch is moved to the leaf itself, since a tip date belongs to the
  // taxon.
  if (FTree->FocusedOnBranch()) FTree->FocusOnNode(node);
  if (FTree->HoldsOutgroup(node)) {
    Show("Calibrations cannot be applied to outroup nodes");
    return;
  }
  NewCalibrationExternal(node, FTree->TaxonName(node));
}

void TCalibrationEditor::NewCalibrationExternal(TCalibrationMenuKind Kind, int32_t NodeId) {
  if (FCalibrationType != ctInternalNode) throw EZovaError(MsgInvalidCalibrationType);
  int32_t at = -1;
  try {
    auto c = NewRecord(false);
    c->SetCalibrationCategory(MenuKindToCalibrationCategory(Kind));
    // The node is known from the tree, so Finished has no need to look for it.
    c->NeedsMRCA = false;
    c->SetNodeIdFromTreeViewFormId(NodeId);
    at = AddRecord(std::move(c));
    FCalibrationsSaved = false;
    TCalibrationTime& r = *FCalibrations->GetCalibration(at);
    r.TreeViewFormNodeId = NodeId;
    if (FinalizeCalibrationFunc) FinalizeCalibrationFunc(r);
    FRows[static_cast<size_t>(at)] = RowOf(r);
    // The mark is drawn before the prompt opens, so the user can see which node the parameters are
    // for.
    UpdateMarks(true);
    SetCalibrationIndex(at);
    PromptForCalibrationParams(Kind, at);
  } catch (const std::exception& e) {
    Show(std::string("An application error occurred when creating a new calibration: ") + UserErrorText(e));
  }
  Changed();
}

void TCalibrationEditor::NewCalibrationExternal(int32_t NodeId, const std::string& TaxonName) {
  if (FCalibrationType != ctLeafNode) throw EZovaError(MsgInvalidCalibrationType);
  try {
    auto c = NewRecord(true);
    c->SetNodeName(TaxonName);
    c->NeedsMRCA = false;
    c->SetNodeIdFromTreeViewFormId(NodeId);
    c->TreeViewFormNodeId = NodeId;
    const int32_t at = AddRecord(std::move(c));
    TCalibrationTime& r = *FCalibrations->GetCalibration(at);
    if (FinalizeCalibrationFunc) FinalizeCalibrationFunc(r);
    // Both ends of a tip date name the same taxon. They are set after finalising, from the node
    // name the record then has.
    r.NodeA = r.NodeB = r.GetNodeName();
    FRows[static_cast<size_t>(at)] = RowOf(r);
    SendMarkers(true);
    if (FTree) FTree->Repaint(false);
    FSampleTimeField.clear();
    SetCalibrationIndex(at);
    const auto it = std::find(FTaxonItems.begin(), FTaxonItems.end(), r.NodeA);
    // Repeats the lookup that SetCalibrationIndex has done through ShowTipDate; a taxon missing
    // from the list gives -1.
    FTaxonIndex = it == FTaxonItems.end() ? -1 : static_cast<int32_t>(it - FTaxonItems.begin());
  } catch (const std::exception& e) {
    Show(std::string("An application error occurred when creating a new calibration: ") + UserErrorText(e));
  }
  Changed();
}

void TCalibrationEditor::PromptForCalibrationParams(TCalibrationMenuKind Kind, int32_t Index) {
  if (Index < 0 || Index >= FCalibrations->Count()) return;
  TCalibrationTime& c = *FCalibrations->GetCalibration(Index);
  try {
    // A prompt answering false means the user cancelled, and the record made for it is removed.
    // Without a prompt installed the record is kept with its present values.
    if (ParamsPrompt && !ParamsPrompt(c, MenuKindToCalibrationCategory(Kind))) {
      DoRemoveCalibration(Index);
      return;
    }
    FIsUpdating = true;
    if (FinalizeCalibrationFunc) FinalizeCalibrationFunc(c);
    // The common ancestor is looked up only for a record without a node; one created on a tree
    // node keeps the node the user chose.
    if (c.GetTreeViewFormIndex() <= 0 && FTree) c.SetTreeViewFormNodeId(FTree->FindMrca(c));
    if (const int32_t other = OtherCalibrationOnNode(Index); other >= 0) {
      // Both names are fetched before the removal, which ends the life of the record that c refers
      // to.
      const std::string msg =
          OneCalibrationPerNode(FCalibrations->GetCalibration(other)->GetCalibrationName(), c.GetCalibrationName());
      // Cleared before the removal: that call selects the first row, and SetCalibrationIndex would
      // put back whatever value it finds.
      FIsUpdating = false;
      DoRemoveCalibration(Index);
      Show(msg);
      return;
    }
    FRows[static_cast<size_t>(Index)] = RowOf(c);
    UpdateMarks(true);
    FIsUpdating = false;
    // A fixed-rate record is kept in the list but does not become the selected row here.
    if (c.CalibrationCategory != ccFixedRate) SetCalibrationIndex(Index);
  } catch (const std::exception& e) {
    FIsUpdating = false;
    DoRemoveCalibration(Index);
    Show(std::string("Application Error when generating calibration: ") + UserErrorText(e));
  }
}

void TCalibrationEditor::EditCalibration() {
  if (IsTipDates() || FSelectedRow < 0 || FSelectedRow >= FCalibrations->Count()) return;
  TCalibrationTime& c = *FCalibrations->GetCalibration(FSelectedRow);
  // A full copy taken before the prompt, which edits the record in place; it is needed when the
  // edited calibration lands on an occupied node.
  TCalibrationTime before(c.IsSamplingTime());
  before.Assign(c);
  try {
    if (!ParamsPrompt || ParamsPrompt(c, c.CalibrationCategory)) {
      FCalibrationsSaved = false;
      if (FinalizeCalibrationFunc) FinalizeCalibrationFunc(c);
      // Looked up anew for each accepted edit, because the taxa that define the node may have
      // changed; the number from before the edit could point elsewhere.
      if (FTree) c.SetTreeViewFormNodeId(FTree->FindMrca(c));
      // Moved onto a node that has its calibration: the edit is undone.
      if (const int32_t other = OtherCalibrationOnNode(FSelectedRow); other >= 0) {
        const std::string msg =
            OneCalibrationPerNode(FCalibrations->GetCalibration(other)->GetCalibrationName(), c.GetCalibrationName());
        c.Assign(before);
        Show(msg);
      }
      FRows[static_cast<size_t>(FSelectedRow)] = RowOf(c);
      SetCalibrationIndex(FSelectedRow);
    }
  } catch (const std::exception& e) {
    Show(std::string("Application error: ") + UserErrorText(e));
  }
  if (FTree) {
    FTree->UpdateCalibratedNodes(*FCalibrations, false);
    FTree->Repaint(true);
  }
  Changed();
}

// ---- deleting ----

void TCalibrationEditor::RemoveCalibration() {
  if (FCalibrations->Count() == 0 || FSelectedRow < 0 || FSelectedRow >= FCalibrations->Count()) return;
  const std::string name = FCalibrations->GetCalibration(FSelectedRow)->GetCalibrationName();
  const std::string msg = name.empty() ? "Are you sure you want to delete the selected calibration?"
                                       : "Are you sure you want to delete the \"" + name + "\" calibration?";
  if (Dialogs().MessageDlg(msg, TMsgDlgType::mtConfirmation, {mbOK, mbCancel}, 0) == mrCancel) return;
  DoRemoveCalibration(FSelectedRow);
}

void TCalibrationEditor::DoRemoveCalibration(int32_t Index) {
  CheckType();
  if (Index < 0 || Index >= FCalibrations->Count()) return;
  // Record and row go together, followed by the numbering, so that the same index keeps meaning
  // the same calibration. References to the deleted record are invalid from here on.
  FCalibrations->Delete(Index);
  FRows.erase(FRows.begin() + Index);
  Renumber();
  // The old selection may now point past the end or at a neighbour, so it is dropped before the
  // first remaining row is selected.
  FSelectedRow = -1;
  if (!FRows.empty())
    SetCalibrationIndex(0);
  else if (IsTipDates())
    EmptyTipFields();
  if (FTree) {
    FTree->SetCalibratedNodeIndices(FCalibrations->CalibrationIndicesForTE(false));
    FTree->Repaint(true);
  }
  // With no tip date left there is nothing for the taxon box to edit, so it is emptied and
  // disabled until a record is added.
  if (IsTipDates() && FCalibrations->Count() == 0) {
    FTaxonIndex = -1;
    FTaxonBoxEnabled = false;
  }
  Changed();
}

void TCalibrationEditor::ClearAllCalibrations() {
  if (FCalibrations->Count() == 0) return;
  if (Dialogs().MessageDlg("Are you sure you want to delete all calibrations?", TMsgDlgType::mtConfirmation,
                           {mbOK, mbCancel}, 0) == mrCancel)
    return;
  FCalibrations->Clear();
  FRows.clear();
  FSelectedRow = -1;
  if (IsTipDates()) {
    EmptyTipFields();
    FTaxonIndex = -1;
    FTaxonBoxEnabled = false;
  }
  if (FTree) {
    FTree->SetCalibratedNodeIndices({});
    FTree->Repaint(true);
  }
  Changed();
}

void TCalibrationEditor::RemoveInvalidCalibrations() {
  if (Dialogs().MessageDlg("Are you sure you want to delete all invalid calibrations?", TMsgDlgType::mtConfirmation,
                           {mbOK, mbCancel}, 0) == mrCancel)
    return;
  FCalibrations->RemoveInvalids();
  Renumber();
  if (IsTipDates()) EmptyTipFields();
  SendMarkers(true);
  // Several rows may have gone at once, so they are rebuilt as a whole, which also selects the
  // first remaining one.
  RebuildRows();
  if (FTree) FTree->Repaint(true);
  Changed();
}

int32_t TCalibrationEditor::OtherCalibrationOnNode(int32_t Index) const {
  const TCalibrationTime& c = *FCalibrations->GetCalibration(Index);
  const int32_t node = c.GetTreeViewFormIndex();
  // Records without a node, fixed rates and sample times cannot clash, so they give -1 like a node
  // with no other calibration.
  if (node <= 0 || c.CalibrationCategory == ccFixedRate || c.IsSamplingTime()) return -1;
  for (int32_t i = 0; i < FCalibrations->Count(); ++i) {
    const TCalibrationTime& o = *FCalibrations->GetCalibration(i);
    // An unselected calibration does not block its node. If records 0 and 2 both sit on node 14
    // and both are selected, asking for 2 returns 0; with record 0 unticked the answer is -1.
    if (i != Index && o.IsSelected && o.CalibrationCategory != ccFixedRate && o.GetTreeViewFormIndex() == node)
      return i;
  }
  return -1;
}

bool TCalibrationEditor::HasCalibrationForSelectedNode(int32_t NodeId) const {
  // Counts unselected calibrations too, unlike OtherCalibrationOnNode, so that the tree's menu can
  // still edit or delete them.
  for (int32_t i = 0; i < FCalibrations->Count(); ++i)
    if (FCalibrations->GetCalibration(i)->GetTreeViewFormIndex() == NodeId) return true;
  return false;
}

void TCalibrationEditor::FocusedNodeChanged(int32_t NodeId) {
  if (!IsTipDates()) FChronora->NodeFocusedChangeNotify();
  for (int32_t i = 0; i < FCalibrations->Count(); ++i)
    if (FCalibrations->GetCalibration(i)->GetTreeViewFormIndex() == NodeId) {
      SetCalibrationIndex(i);
      return;
    }
}

TCalibrationTreeMenuState TCalibrationEditor::TreeMenuState() const {
  TCalibrationTreeMenuState m;
  if (!FTree) return m;
  const int32_t node = FTree->FocusedNode();
  if (node <= 0) return m;
  const bool branch = FTree->FocusedOnBranch();
  const bool leaf = node <= FTree->NoOfOTUs();
  m.ShowInfo = true;
  // With 10 taxa, node 14 allows a new calibration if it is not the root and the focus is not on
  // its branch; node 3 allows a tip date instead, but only in tip-date mode and outside the
  // outgroup.
  m.CreateCalibration = !IsTipDates() && !branch && !leaf && !FTree->IsRoot(node);
  m.CreateTipDate = IsTipDates() && leaf && !FTree->HoldsOutgroup(node);
  m.EditCalibration = m.DeleteCalibration = HasCalibrationForSelectedNode(node);
  if (IsTipDates()) m.EditCalibration = false;  // a tip date is edited in its fields
  return m;
}

void TCalibrationEditor::TreeDblClick() {
  if (!FTree) return;
  const int32_t node = FTree->FocusedNode();
  if (node <= FTree->NoOfOTUs() || FTree->FocusedOnBranch()) return;
  if (FTree->IsRoot(node)) {
    Show("Calibrations are only supported for ingroup nodes");
    return;
  }
  if (!IsTipDates() && HasCalibrationForSelectedNode(node)) {
    // EditCalibration works on the selected row, so the node's calibration has to be selected
    // first.
    FocusedNodeChanged(node);
    EditCalibration();
    return;
  }
  if (OpenTreeMenu) OpenTreeMenu();
}

// ---- import and export ----

bool TCalibrationEditor::TryLoadData(const TStringList& Lines, bool IsServiceCalibration) {
  // False does not mean that nothing was loaded: failed validations and duplicates within the
  // input also give false, although the remaining calibrations are added.
  bool result = true;
  try {
    // The text is read into a separate list, so a parsing error leaves the editor's own
    // calibrations untouched.
    TCalibrations incoming;
    incoming.SetCalibrationsType(FCalibrationType);
    incoming.NumTaxa = FCalibrations->NumTaxa;
    incoming.IsBLensOnly = FCalibrations->IsBLensOnly;
    incoming.CurrentYear = CurrentYear;
    incoming.LoadFromList(Lines);
    if (FTree) {
      // One calibration that cannot be finalised stops the whole import, before anything has been
      // added. Without a tree this check and the validation below are skipped.
      for (int32_t i = 0; i < incoming.Count(); ++i)
        if (!FinalizeCalibrationFunc || !FinalizeCalibrationFunc(*incoming.GetCalibration(i)))
          throw EZovaError("Unable to validate calibration. Incorrect taxon name?");
      if (FTreeData) {
        std::string msg;
        if (!incoming.DoAllValidations(msg, false, FOtuNames, *FTreeData)) {
          if (!IsServiceCalibration)
            Show("Problems were encountered when validating calibrations. " + msg.substr(0, 200) +
                 " Invalid calibrations will be disabled.");
          result = false;
        }
      }
    }
    bool replace = false;
    if (FTree && FCalibrations->Count() > 0) {
      std::string dupMsg;
      if (incoming.NewCalibrationsHaveDuplicates(dupMsg, *FCalibrations)) {
        const TModalResult answer =
            IsServiceCalibration
                ? Dialogs().QuestionDlg(
                      "Overwrite",
                      "A calibration for the selected node already exists. Overwrite the existing calibration?",
                      TMsgDlgType::mtConfirmation, {{"Overwrite Existing", mrYes}, {"Cancel", mrCancel}}, 0)
                : Dialogs().QuestionDlg("Overwrite",
                                        "The input file has calibrations for nodes that already have calibrations. "
                                        "Overwrite existing calibrations?",
                                        TMsgDlgType::mtConfirmation,
                                        {{"Overwrite Existing", mrYes}, {"Ignore Duplicates", mrNo}}, 0);
        // A cancelled service calibration leaves before the lists are merged, so the existing
        // calibrations stay as they were.
        if (answer == mrCancel && IsServiceCalibration) {
          FCalibrations->ClearFastNodeIdLookupList();
          return false;
        }
        // Only a clear yes replaces; any other answer takes the path that drops the duplicates.
        replace = answer == mrYes;
      }
    }
    if (!replace) {
      const int32_t dups = incoming.CountAndUnselectDuplicates();
      // The new calibrations of nodes the editor already calibrates are dropped.
      if (FCalibrations->Count() > 0) FCalibrations->RemoveDuplicateCalibrationsFromOtherList(incoming);
      if (dups > 0) {
        Show("Duplicate calibration(s) found in the input file have been ignored");
        result = false;
      }
    }
    if (replace) {
      // A rooted binary tree of n taxa has 2n - 1 nodes: 10 taxa give 19. With no taxa known the
      // formula gives -1, which the lower bound turns into 1.
      const int32_t nodes = 2 * std::max(FCalibrations->NumTaxa, incoming.NumTaxa) - 1;
      FCalibrations->InitFastNodeIdLookupList(std::max(nodes, 1));
    }
    for (int32_t i = 0; i < incoming.Count(); ++i) {
      // The temporary list keeps its records and destroys them on return, so the editor's list
      // needs copies of its own.
      std::unique_ptr<TCalibrationTime> fresh = incoming.GetCalibration(i)->Clone();
      if (replace) {
        // A negative result means the record was not taken, and then the list does not count as
        // changed.
        if (FCalibrations->Add(fresh, true) >= 0) FCalibrationsSaved = false;
      } else {
        FCalibrations->Add(std::move(fresh));
        FCalibrationsSaved = false;
      }
    }
    // The lookup serves this merge alone; later additions and deletions would leave it out of
    // date, so the error path clears it as well.
    FCalibrations->ClearFastNodeIdLookupList();
    Renumber();
    // Add bypassed AddRecord, so numbers and rows have to be brought back into step with the list
    // here.
    RebuildRows();
    if (FTree) {
      FTree->UpdateCalibratedNodes(*FCalibrations, false);
      RefreshCalibrationMarkers();
    }
  } catch (const std::exception& e) {
    FCalibrations->ClearFastNodeIdLookupList();
    Show(std::string("An error occurred while parsing calibration data: ") + UserErrorText(e));
    result = false;
  }
  if (FTree) FTree->Repaint(true);
  Changed();
  return result;
}

bool TCalibrationEditor::TryLoadData(const std::string& FileName) {
  TStringList lines;
  try {
    std::ifstream in(FileName);
    // Opening the file first turns a missing or unreadable one into the same kind of message as a
    // parsing error; the contents are read by LoadFromFile.
    if (!in) throw EFileError("cannot open " + FileName);
    lines.LoadFromFile(FileName);
  } catch (const std::exception& e) {
    Show(std::string("An error occurred while parsing calibration data: ") + UserErrorText(e));
    return false;
  }
  return TryLoadData(lines, false);
}

void TCalibrationEditor::ExportCalibrations() {
  try {
    TStringList lines;
    FCalibrations->SaveToList(lines);
    if (OpenTextPage) OpenTextPage(lines.ToVector(), ExportTitle);
  } catch (const std::exception& e) {
    Show(std::string("An error occurred when saving calibration data to a file: ") + UserErrorText(e));
  }
}

void TCalibrationEditor::ExportSelectedCalibrationsToEditor(bool Shown) {
  try {
    // Validation runs only while the form is shown; otherwise the selected calibrations are
    // exported as they stand.
    if (Shown && !PreValidateCalibrations()) return;
    TStringList lines;
    FCalibrations->SaveSelectedToList(lines);
    if (OpenTextPage) OpenTextPage(lines.ToVector(), ExportTitle);
  } catch (const std::exception& e) {
    Show(std::string("An application error occurred when saving calibration data to a file: ") + UserErrorText(e));
  }
}

bool TCalibrationEditor::SaveCalibrationsToFile() {
  try {
    TStringList lines;
    FCalibrations->SaveToList(lines);
    const std::string file = AskSaveFile ? AskSaveFile("calibrations.txt") : std::string();
    // An empty name stands for a cancelled dialog or no dialog installed. Finished treats the
    // false as not saved and keeps the editor open.
    if (file.empty()) return false;
    lines.SaveToFile(file);
    return true;
  } catch (const std::exception& e) {
    Show(std::string("An error occurred when saving calibration data to a file: ") + UserErrorText(e));
    return false;
  }
}

void TCalibrationEditor::WarnToCheckInferredTipDates() const { Show(MsgCheckInferredTipDates); }

// ---- ending ----

bool TCalibrationEditor::PreValidateCalibrations() {
  // With a fixed evolutionary rate the calibrations are not checked here.
  if (FUseFixedRate) return true;
  FIsUpdating = true;
  bool ok = true;
  try {
    for (int32_t i = 0; i < FCalibrations->Count() && ok; ++i) {
      TCalibrationTime& c = *FCalibrations->GetCalibration(i);
      if (!c.IsSelected) continue;
      // The flag is lowered around the selection and raised again after it. Selecting loads the
      // record into the form, and that is needed because ValidateFormDataForSampleTimes reads the
      // fields and not the record.
      FIsUpdating = false;
      SetCalibrationIndex(i);
      FIsUpdating = true;
      if (!IsTipDates()) continue;
      // The loop ends at the first failure, leaving that row selected so the user sees which one
      // to correct.
      ok = ValidateFormDataForSampleTimes();
      if (ok) {
        c.SetCalibrationName(FNameField);
        c.SetMrcaName("");
      }
    }
  } catch (const std::exception& e) {
    Show(std::string("Prevalidation of calibrations failed: ") + UserErrorText(e));
    ok = false;
  }
  FIsUpdating = false;
  return ok;
}

void TCalibrationEditor::Finished(bool Shown) {
  FChronora->CloseChronoraTools();
  // A form that is not shown, a disabled OK or a finish already under way is reported to the
  // driver as cancelled.
  if (!Shown || !OkEnabled || FIsFinishing) {
    if (CancelledCallBack) CancelledCallBack();
    return;
  }
  try {
    if (FCalibrations->Count() == 0) {
      Show("Please create at least one calibration constraint or close this window to abort the operation.");
      return;
    }
    if (!PreValidateCalibrations()) return;
    std::string names;
    if (FCalibrations->NumSelectedDuplicates(names) > 0) {
      Show("Cannot continue because duplicate calibrations are selected for one or more nodes: " + names);
      return;
    }
    // Set once the simple checks have passed; the failure paths below lower it again so that the
    // user can correct the list and retry.
    FIsFinishing = true;
    for (int32_t i = 0; i < FCalibrations->Count(); ++i) {
      TCalibrationTime& c = *FCalibrations->GetCalibration(i);
      if (!c.NeedsMRCA) continue;
      if (FinalizeCalibrationFunc) FinalizeCalibrationFunc(c);
      c.NeedsMRCA = false;
    }
    // Finalising may have changed names, intervals and validity, so the rows are built again
    // before the valid ones are counted.
    RebuildRows();
    if (FCalibrations->NumValidCalibrations() < 1) {
      FIsFinishing = false;
      Show("Please provide at least one valid divergence time calibration");
      return;
    }
    if (FTreeData) {
      std::string msg;
      if (!FCalibrations->DoAllValidations(msg, true, FOtuNames, *FTreeData)) {
        FIsFinishing = false;
        RebuildRows();
        Show(msg);
        return;
      }
    }
    // The work is accepted from here on: with this callback gone, a later FormClose returns early
    // and does not report a cancellation.
    CancelCallBack = nullptr;
    // Done after the validations, so what reaches the driver contains no invalid record and is
    // numbered without gaps.
    FCalibrations->RemoveInvalids();
    Renumber();
    if (FDisplayMode != cdmJustGeneratingCalibrations) {
      // The wizard receives the list and then the done signal; without it the marks are taken off
      // the tree and the changes go to SaveChangesCallBack.
      if (DrivenByWizard) {
        if (WizardAssignCalibrations) WizardAssignCalibrations(*FCalibrations);
        if (DoneCallBack) DoneCallBack();
      } else {
        if (FTree) FTree->ClearCalibratedNodeMarkers();
        if (SaveChangesCallBack) SaveChangesCallBack(*FCalibrations);
      }
    } else if (FCalibrationsSaved) {
      if (DoneCallBack) DoneCallBack();
    } else {
      const TModalResult answer =
          Dialogs().MessageDlg("Calibration changes must be saved to a text file or will be lost. Save changes?",
                               TMsgDlgType::mtConfirmation, {mbYes, mbNo, mbCancel}, 0, "Save Calibrations?");
      if (answer == mrYes) {
        FCalibrationsSaved = SaveCalibrationsToFile();
        // A save that failed or was cancelled ends like the Cancel answer: no callback reports
        // completion, and the handler below says that nothing was saved.
        if (!FCalibrationsSaved) throw EAbort("");
        if (DoneCallBack) DoneCallBack();
      } else if (answer == mrNo) {
        if (CancelledCallBack) CancelledCallBack();
      } else {
        throw EAbort("");
      }
    }
  } catch (const EAbort&) {
    FIsFinishing = false;
    Show("Calibrations have NOT been saved.");
  } catch (const std::exception& e) {
    FIsFinishing = false;
    Show(std::string("An error has occurred: ") + UserErrorText(e));
  }
  OkEnabled = true;
  Changed();
}

void TCalibrationEditor::Quit() {
  FChronora->CloseChronoraTools();
  FCalibrations->Clear();
  FRows.clear();
  FSelectedRow = -1;
  // Under the wizard the tree's marks and CancelCallBack are left alone, and only
  // CancelledCallBack tells the driver.
  if (!DrivenByWizard) {
    if (FTree) FTree->ClearCalibratedNodeMarkers();
    // A copy: the driver may clear or replace its hook while it runs.
    if (const std::function<void()> cancel = CancelCallBack) cancel();
  }
  if (CancelledCallBack) CancelledCallBack();
  Changed();
}

void TCalibrationEditor::FormClose() {
  // Closing counts as a cancellation only while CancelCallBack is set, which is no longer so once
  // Finished has accepted the list. Before the tree is constructed, closing reports nothing.
  if (FDisplayMode == cdmBeforeConstructTree || !CancelCallBack) return;
  if (FTree) FTree->ClearCalibratedNodeMarkers();
  const std::function<void()> cancel = CancelCallBack;
  cancel();
}

}  // namespace zova
