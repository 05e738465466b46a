// TSeqExplorerCore: creation, grid geometry, initialisation, refresh after
// changes, display toggles, status texts, enabling and the action dispatch.

#include "common/error_handling.h"
#include "explorers/sequence/seq_explorer_core.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/genetic_codes.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "data/data_session.h"
#include "data/input_seq_data.h"
#include "explorers/sequence/motif_count.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"

namespace zova {

namespace {

// Stands in when no host was given, so that code calling Host() needs no null test. It is built on
// the first call from the base class itself and then shared by explorers without a host.
ISeqExplorerHost& SilentSeqExplorerHost() {
  static ISeqExplorerHost host;
  return host;
}

// Divides by ten until one digit is left: 250 becomes 25, then 2, which gives 3. Zero and negative
// values skip the loop and count as 1.
int32_t DecimalDigits(int64_t Value) {
  int32_t digits = 1;
  while (Value >= 10) {
    Value /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace

// The order of the names is part of the contract: Execute hands the index of the matching name to
// SetGroupItemClick, so "CountryItem" arrives there as 4. A name moved or inserted in the middle
// shifts the numbers after it.
const std::array<const char*, 10>& GroupTagItemNames() {
  static const std::array<const char*, 10> names = {"GroupItem",   "SpeciesItem", "PopulationItem", "ContinentItem",
                                                    "CountryItem", "CityItem",    "YearItem",       "MonthItem",
                                                    "DayItem",     "TimeItem"};
  return names;
}

TSeqExplorerCore::TSeqExplorerCore(TVS_SeqDataExplorer& View, ISeqExplorerHost* Host)
    : FView(View), FHost(Host), FActions(IsDeveloper), FColList(this) {
  // While this flag is up CustomColsChanged returns at once, so nothing is laid out before both
  // columns exist and FFixedCols has a value.
  FUpdatingFixedCols = true;
  FColList.Add("Name", true);
  TCol* group = FColList.Add("Group", true);
  // The group column follows Show Group Names, which starts off.
  group->SetVisible(false);
  FUpdatingFixedCols = false;
  FView.DispTaxaNames = true;
  FActions.SetChecked("ActionDispTaxaNames", true);
  // Counted after the group column has been hidden, so that the first layout does not reserve room
  // for it.
  FFixedCols = NumberOfFixedColsVisible();
}

// The order matters. FDestroying goes up first because ApplyUpdate and AdjustEnabledStatus test it
// and return, and the count thread is told to stop before it is waited for, so the wait need not
// last a whole count. The group counts are cleared only after that wait.
TSeqExplorerCore::~TSeqExplorerCore() {
  FDestroying = true;
  // Edits put off for the data's readers do nothing now.
  FAlive.reset();
  // The workers the explorer owns stop rather than run to their ends.
  FTipDateSearch.reset();
  if (FCountThread) FCountThread->Terminate();
  WaitForMotifCount();
  ClearGroupCountsList();
}

// Gate for methods that change the data. True means the caller may go on now. False means Again
// has been queued and the caller must return at once, having changed nothing, because Again runs
// the whole method from its start. That second run passes through this gate too and can be put off
// again if there are readers by then.
bool TSeqExplorerCore::EditNowOrLater(std::function<void()> Again) {
  WaitForMotifCount();
  TD_InputSeqData* d = Data();
  if (!d || d->ReaderCount() == 0) return true;
  // FPutOffEdits counts the edits waiting. The first one (0 to 1) writes the message and later
  // ones leave it alone; the callback that brings the count back to 0 restores the highlight text.
  // With two waiting, the message stays until the second has had its turn.
  if (FPutOffEdits++ == 0) FView.FStatusStrings.Set(1, MsgEditWaitsForReaders);
  Changed();
  // The callback is held by the data and may be called after the explorer has gone, so it carries
  // a weak pointer to FAlive beside the bare this.
  d->WhenNoReaders([this, alive = std::weak_ptr<int>(FAlive), d, Again = std::move(Again)] {
    // The weak pointer has to be tested first: FDestroying is read through this, which is valid
    // only while FAlive still exists.
    if (alive.expired() || FDestroying) return;
    // The count goes down even if another data set is open by now and Again is not run; otherwise
    // the waiting message would stay on the status line.
    if (--FPutOffEdits == 0) FView.FStatusStrings.Set(1, HighlightStatusText());
    // Only for the set it was asked for (compared, not reached: it may be gone).
    if (Data() == d && Again) Again();
    Changed();
  });
  return false;
}

ISeqExplorerHost& TSeqExplorerCore::Host() const { return FHost ? *FHost : SilentSeqExplorerHost(); }

// FAsk, when set, takes the place of the input dialog. The guard is taken before the prompt and
// asked afterwards, because things can change while the box is open; if it no longer lives, the
// answer counts as a cancel and callers must not go on.
bool TSeqExplorerCore::Ask(const std::string& Caption, const std::string& Prompt, std::string& Value) const {
  const TPromptGuard guard = BeforePrompt();
  const bool answered = FAsk ? FAsk(Caption, Prompt, Value) : FileDialogs().InputQuery(Caption, Prompt, Value);
  return answered && guard.Lives();
}

// Anything but Yes counts as no, and so does a Yes given after the guard has lapsed.
bool TSeqExplorerCore::Confirm(const std::string& Msg, const std::string& Caption) const {
  const TPromptGuard guard = BeforePrompt();
  const bool yes = Dialogs().MessageDlg(Msg, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0, Caption) == mrYes;
  return yes && guard.Lives();
}

// Returns nothing when the prompt is cancelled. Entering " 12 " gives 12, as the text is trimmed
// first, while "0", "-3" and "abc" bring the box back.
std::optional<int32_t> TSeqExplorerCore::AskPositive(const std::string& Caption, const std::string& Prompt) {
  std::string text;
  // The box comes back with the text entered until it holds a positive integer.
  while (Ask(Caption, Prompt, text)) {
    int32_t n = 0;
    if (TryStrToInt(Trim(text), n) && n > 0) return n;
  }
  return std::nullopt;
}

void TSeqExplorerCore::ReportActionWithoutHandler(const std::string& Caption) {
  Dialogs().MessageDlg(
      "Developer error: the Sequence Data Explorer has no handler for \"" + CaptionToText(Caption) + "\"",
      TMsgDlgType::mtError, {mbOK}, 0);
}

// ---- The data ----

TD_InputSeqData* TSeqExplorerCore::Data() const { return D_InputSeqData; }

// Gives 0 without data, as GetNumSites does, so layout code can add the result without a test of
// its own.
int32_t TSeqExplorerCore::GetNumSeqs() const { return Data() ? Data()->GetNoOfTaxa() : 0; }

int32_t TSeqExplorerCore::GetNumSites() const { return Data() ? Data()->GetNoOfSites() : 0; }

bool TSeqExplorerCore::IsShowingAminoAcidData() const {
  return FView.DispTranslated || (Data() && Data()->GetIsAmino());
}

// ---- Geometry ----

int32_t TSeqExplorerCore::FixedColWidth(int32_t ACol) const {
  // ACol counts the visible columns, unlike the index UpdateFixedColWidth passes to GetCol, which
  // counts hidden ones too. An existing column is at least one pixel wide, and an index without a
  // column gets the default width.
  const TCol* col = FColList.GetVisibleCol(ACol);
  return col ? std::max(col->GetWidth(), 1) : FDefaultColWidth;
}

int32_t TSeqExplorerCore::FixedColsWidth() const {
  int32_t width = 0;
  for (int32_t c = 0; c < FFixedCols; ++c) width += FixedColWidth(c);
  return width;
}

// Works out how many whole scrolling cells fit. With a width of 800, fixed columns of 200 and
// cells of 20, 30 columns fit; with a height of 420 and rows of 20, one row goes to the header and
// 20 remain. Both counts are at least 1, even in a window narrower than the fixed columns. Code
// that changes column widths or grid counts ends here, so that the scroll position is checked
// again.
void TSeqExplorerCore::SetViewport(int32_t Width, int32_t Height) {
  FViewportWidth = std::max(Width, 0);
  FViewportHeight = std::max(Height, 0);
  FVisibleCols = std::max((FViewportWidth - FixedColsWidth()) / std::max(FDefaultColWidth, 1), 1);
  FVisibleRows = std::max((FViewportHeight - FDefaultRowHeight) / std::max(FDefaultRowHeight, 1), 1);
  ClampScroll();
}

// FLeftCol and FTopRow are grid indices, so they start after the fixed columns and the header row.
// The upper limit puts the last cell at the edge: with 101 columns, 1 fixed and 30 visible,
// FLeftCol stops at 71 and shows 71 to 100. The inner max covers a grid that fits entirely, where
// the limit would drop below the lower bound, which std::clamp does not allow.
void TSeqExplorerCore::ClampScroll() {
  FLeftCol = std::clamp(FLeftCol, FFixedCols, std::max(FFixedCols, FColCount - FVisibleCols));
  FTopRow = std::clamp(FTopRow, 1, std::max(1, FRowCount - FVisibleRows));
}

void TSeqExplorerCore::SetLeftCol(int32_t Value) {
  FLeftCol = Value;
  ClampScroll();
}

void TSeqExplorerCore::SetTopRow(int32_t Value) {
  FTopRow = Value;
  ClampScroll();
}

// Rows includes the header row and Cols includes the fixed columns. At least one of each is kept,
// which leaves the upper bounds for FCol and FRow at 0 or more. The counts must be set before the
// current cell is clamped to them, and SetViewport then does the same for the scroll position.
void TSeqExplorerCore::SetGridCounts(int32_t Rows, int32_t Cols, int32_t Fixed) {
  FRowCount = std::max(Rows, 1);
  FFixedCols = std::max(Fixed, 1);
  FColCount = std::max(Cols, FFixedCols);
  FCol = std::clamp(FCol, 0, FColCount - 1);
  FRow = std::clamp(FRow, 0, FRowCount - 1);
  SetViewport(FViewportWidth, FViewportHeight);
}

// Turns a pixel into a cell, the reverse of CellRect. A negative position returns false with both
// results untouched; a position beyond the last row or column also returns false, but the computed
// indices have been written by then.
bool TSeqExplorerCore::CellAt(int32_t X, int32_t Y, int32_t& ACol, int32_t& ARow) const {
  if (X < 0 || Y < 0) return false;
  // The header does not scroll, so the first row height of pixels is row 0. With rows of 20 and
  // FTopRow at 5, Y = 45 gives (45 - 20) / 20 = 1 and so row 6.
  ARow = Y < FDefaultRowHeight ? 0 : FTopRow + (Y - FDefaultRowHeight) / std::max(FDefaultRowHeight, 1);
  const int32_t fixedWidth = FixedColsWidth();
  if (X < fixedWidth) {
    int32_t left = 0;
    // Fixed columns differ in width, so their right edges are added up until one lies beyond X.
    // With widths 50 and 30, X = 60 passes the edge at 50 and stops at 80, in column 1.
    for (ACol = 0; ACol < FFixedCols; ++ACol) {
      left += FixedColWidth(ACol);
      if (X < left) break;
    }
  } else {
    // Scrolling columns share one width and can be divided out. With 80 fixed pixels, cells of 20
    // and FLeftCol at 10, X = 125 gives 45 / 20 = 2 and so column 12.
    ACol = FLeftCol + (X - fixedWidth) / std::max(FDefaultColWidth, 1);
  }
  return ARow < FRowCount && ACol < FColCount;
}

bool TSeqExplorerCore::CellRect(int32_t ACol, int32_t ARow, int32_t& X, int32_t& Y, int32_t& W, int32_t& H) const {
  // False is returned for a cell outside the grid, scrolled off above or to the left, or starting
  // beyond the viewport. A cell cut off by the right or bottom edge still counts as shown. Some of
  // the results may have been written when false comes back.
  if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return false;
  H = FDefaultRowHeight;
  if (ARow == 0) {
    Y = 0;
  } else {
    if (ARow < FTopRow) return false;
    Y = FDefaultRowHeight + (ARow - FTopRow) * FDefaultRowHeight;
  }
  // Fixed columns stay in place, so they are not tested against FLeftCol, and their position is
  // the sum of the widths before them.
  if (ACol < FFixedCols) {
    X = 0;
    for (int32_t c = 0; c < ACol; ++c) X += FixedColWidth(c);
    W = FixedColWidth(ACol);
  } else {
    if (ACol < FLeftCol) return false;
    X = FixedColsWidth() + (ACol - FLeftCol) * FDefaultColWidth;
    W = FDefaultColWidth;
  }
  return X < FViewportWidth && Y < FViewportHeight;
}

// ---- Life cycle ----

bool TSeqExplorerCore::Initialize(bool FromSession) {
  TD_InputSeqData* d = Data();
  std::unique_ptr<IPleaseWait> wait;
  try {
    // Thrown inside the try block so that missing data end in the same message and false result as
    // other failures.
    if (!d) throw EZovaError("no sequence data are open");
    ResetGroupCounts();
    FHighlightSearchPos = -1;
    // For a session these three flags keep their loaded values while the actions below go back to
    // their defaults. ApplyToVisual finds the differences between the two and toggles what
    // differs.
    if (!FromSession) {
      FView.DispSelTaxaItem = false;
      FView.DispSelTaxaRestored = false;
      FView.DispGroupNames = false;
    }
    FView.DispTaxaNames = true;
    FView.UseIdenticalSymbol = true;
    FActions.SetChecked("ActionShowOnlySelected", false);
    FActions.SetChecked("ActionDispTaxaNames", true);
    FActions.SetChecked("ActionDispGroupNames", false);
    FActions.SetChecked("ActionUseIdenticalSymbol", true);
    FActions.SetChecked("ActionUseUnlabeledSites", true);
    FActions.SetEnabled("ActionLabelSitesUsedForGrouping", false);
    FActions.SetEnabled("ActionAddDomainsForGroupIdentitySites", false);
    FActions.SetEnabled("ActionShowGroupSize", false);
    if (FColList.GetCol(1)) FColList.GetCol(1)->SetVisible(false);
    // The product is taken in 64 bits because 100000 sites by 50000 taxa makes 5000000000, too
    // much for 32. CreateWait may return null, so each use of the wait window is tested.
    if (static_cast<int64_t>(d->GetNoOfSites()) * d->GetNoOfTaxa() > 1000000) {
      wait = Host().CreateWait();
      if (wait) {
        wait->SetCaption("Initializing...");
        wait->SetAction("Initializing Data Grid (This may take a long time)");
        wait->Show();
      }
    }
    // The display list has to be rebuilt first, since the row count below is read from it.
    d->UpdateDispTaxaList();
    const int32_t fixed = NumberOfFixedColsVisible();
    // One row is added for the header. With 20 displayed taxa, 500 sites and 1 fixed column the
    // grid has 21 rows and 501 columns.
    SetGridCounts(d->GetDispTaxaList()->Count() + 1, fixed + d->GetNoOfSites(), fixed);
    FCol = fixed;
    // With no taxon displayed the header is the only row, and the current row falls back to 0.
    FRow = std::min(1, FRowCount - 1);
    FSiteBoxValue = fixed;
    FSiteBoxMax = std::max(d->GetNoOfSites(), 1);
    FLeftCol = fixed;
    FTopRow = 1;
    // Comes after the counts are set, because the name column is made wide enough for the digits
    // of FRowCount.
    UpdateGridSizes();
    if (wait) wait->Hide();
    Changed();
    return true;
  } catch (const std::exception& e) {
    // The wait window goes away before the message box opens. State changed before the failure is
    // not rolled back; the false result tells the caller.
    if (wait) wait->Hide();
    Dialogs().MessageDlg(std::string("Oh no! An error has occurred: ") + UserErrorText(e), TMsgDlgType::mtError, {mbOK},
                         0);
    return false;
  }
}

void TSeqExplorerCore::FormShow() {
  TD_InputSeqData* d = Data();
  if (!d) return;
  // Goes through the toggle instead of clearing the flag, so that the action, the flag and the
  // column change together.
  if (!d->HasGroups() && FActions.Checked("ActionDispGroupNames")) ToggleShowGroupNames();
  // The strip is set from the data at each showing, replacing whatever was chosen before: on from
  // two domains upwards, off for none or one.
  const bool strip = d->GetNoOfDomains() >= 2;
  FView.FDispBirdsEyeView = strip;
  FActions.SetChecked("ActionShowSummaryView", strip);
  UpdateGridSizes();
  Changed();
}

void TSeqExplorerCore::FormActivate() {
  TD_InputSeqData* d = Data();
  if (!d) return;
  // The header row and the fixed columns stand for no taxon or site, so the texts are left alone
  // there.
  if (FCol >= FFixedCols && FRow > 0) UpdateCurStatisticsStrings(FCol, FRow);
  FGroupSourceEnabled = d->HasAnyGeographicalInfo();
  for (const char* name : {"ActionGroupSeqsByIdentity", "ActionLabelSitesUsedForGrouping",
                           "ActionAddDomainsForGroupIdentitySites", "ActionToggleIndependentSites",
                           "ActionExportTaxaNames", "ActionDomainInfoSummary", "ActionExportSearchResults"})
    FActions[name].Visible = IsDeveloper;
  Changed();
}

void TSeqExplorerCore::UpdateGridSizes() {
  TD_InputSeqData* d = Data();
  if (!d) return;
  // The width is the widest letter plus a margin of 6 and one pixel for each digit of the taxon
  // count: a letter of 9 with 250 taxa gives 9 + 6 + 3 = 18. It must be known before
  // UpdateFixedColWidth, which hands it to the columns.
  FDefaultColWidth = GetMaxCharLen() + 6 + DecimalDigits(std::max(d->GetNoOfTaxa(), 0));
  FDefaultRowHeight = Host().TextHeight() + 4;
  UpdateFixedColWidth();
  // Needed here as well, because UpdateFixedColWidth returns early while FUpdatingFixedCols is up
  // and the new cell sizes would not reach the visible counts.
  SetViewport(FViewportWidth, FViewportHeight);
}

int32_t TSeqExplorerCore::GetMaxCharLen() const {
  const TD_InputSeqData* d = Data();
  // Amino acid data, and coding data that can be shown translated, may hold letters beyond the
  // bases, so the wide "W" stands for them all. Measuring it in both views keeps the cell width
  // the same when the view is translated.
  if (d && (d->GetIsCoding() || d->GetIsAmino())) return Host().TextWidth("W");
  int32_t widest = 0;
  for (const char* letter : {"A", "T", "C", "U", "G"}) widest = std::max(widest, Host().TextWidth(letter));
  return widest;
}

void TSeqExplorerCore::UpdateFixedColWidth() {
  TD_InputSeqData* d = Data();
  if (FUpdatingFixedCols || !d) return;
  // Setting widths and visibility below must not start another layout, so CustomColsChanged and a
  // nested call of this method return while the flag is up. The destructor of done lowers it on
  // every way out, exceptions included.
  FUpdatingFixedCols = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{FUpdatingFixedCols};
  // Every column gets the default width first; the name and group columns are given their own
  // below, and further columns keep this one.
  if (FColCount >= FColList.GetCount())
    for (int32_t c = 0; c < FColList.GetCount(); ++c)
      if (TCol* col = FColList.GetCol(c)) col->SetWidth(FDefaultColWidth);
  // The longest name among the selected taxa, in pixels and in characters.
  const TAllOtuInfo* taxa = d->GetOtuInfos();
  int32_t widest = 0;
  int32_t longest = 0;
  // Starting from the heading means that short group names cannot make the measured text shorter
  // than "Group".
  std::string longestGroup = "Group";
  for (int32_t i = 0; taxa && i < taxa->GetNoOfOtus(); ++i) {
    const TOtuInfo* info = taxa->GetOtuInfo(i);
    // Taxa left out of the analysis do not widen the columns.
    if (!info || !info->IsUsed) continue;
    widest = std::max(widest, Host().TextWidth(info->GetName()));
    longest = std::max(longest, static_cast<int32_t>(info->GetName().size()));
    const std::string group = info->GetGpName();
    if (group.size() > longestGroup.size()) longestGroup = group;
  }
  FView.FMaxTaxaNamePixels = widest;
  d->FMaxTaxaNameLen = longest;
  // Room for the row number and the check box, plus the names when shown. With a number of 24 and
  // a box of 16 this is 44, and names of 200 make it 200 + 44 + 15 = 259. The limit of three
  // quarters of the window keeps very long names from pushing out the sites: a window of 320
  // allows 240.
  int32_t w = Host().TextWidth(std::to_string(FRowCount)) + Host().CheckBoxWidth() + 4;
  if (FView.DispTaxaNames) w = std::min(FView.FMaxTaxaNamePixels + w + 15, Host().WindowWidth() * 3 / 4);
  if (TCol* names = FColList.GetCol(0)) names->SetWidth(w);
  if (FColList.GetCount() >= 2 && FColCount >= 2) {
    if (FActions.Checked("ActionShowGroupSize"))
      longestGroup += "(" + std::to_string(std::max(d->GetNoOfTaxa(), 0) / 4) + " taxa)";
    FView.FMaxGpNamePixels = Host().TextWidth(longestGroup);
    TCol* group = FColList.GetCol(1);
    // DispGroupNames decides, and the column follows it here. ToggleShowGroupNames therefore only
    // flips the flag and leaves the column to this method. The width has to hold both the longest
    // group and the heading.
    if (FView.DispGroupNames) {
      group->SetVisible(true);
      group->SetWidth(std::max(FView.FMaxGpNamePixels + 20, Host().TextWidth(group->Name) + 7));
    } else {
      group->SetWidth(FDefaultColWidth);
      group->SetVisible(false);
    }
  }
  // The group column may just have appeared or gone, so the fixed columns are counted again.
  // FColCount is not changed here; a caller that may alter the number of visible columns has to
  // call SetGridCounts, as RelayFixedCols does.
  FFixedCols = NumberOfFixedColsVisible();
  SetViewport(FViewportWidth, FViewportHeight);
}

void TSeqExplorerCore::CustomColsChanged() {
  if (FUpdatingFixedCols) return;
  const int32_t fixed = NumberOfFixedColsVisible();
  // FColCount is the fixed columns plus the sites, so it has to be made up again when their number
  // changes. A mere change of width needs no more than the SetViewport below.
  if (fixed != FFixedCols) SetGridCounts(FRowCount, fixed + GetNumSites(), fixed);
  SetViewport(FViewportWidth, FViewportHeight);
  Changed();
}

void TSeqExplorerCore::RebuildDisplayOrder() {
  TD_InputSeqData* d = Data();
  if (!d) return;
  d->UpdateDispTaxaList();
  d->ResetFirstSeq();
  const TLongintList* order = d->GetDispTaxaList();
  // Without a display list the rows are counted from all taxa.
  const int32_t displayed = order ? order->Count() : d->GetNoOfTaxa();
  SetGridCounts(displayed + 1, FColCount, FFixedCols);
  if (const TAllOtuInfo* taxa = d->GetOtuInfos()) FView.FNoOfSelOtus = taxa->GetNoOfSelOtus();
}

void TSeqExplorerCore::ApplyUpdate() {
  TD_InputSeqData* d = Data();
  if (FDestroying || !d) return;
  // Reached again from the start when the readers are done, so the dirty flags below are read at
  // the time of the edit, not at the time of the request.
  if (!EditNowOrLater([this] { ApplyUpdate(); })) return;
  // Hides the progress dialog on every way out from here, including an exception.
  struct TFinish {
    TD_InputSeqData* D;
    ~TFinish() { D->HideProgressDlg(); }
  } finish{d};
  TAllOtuInfo* taxa = d->GetOtuInfos();
  TAllSiteDomainMark* marks = d->GetDomainMarks();
  // Both flags are held in locals so that all later tests agree, even if one of the calls between
  // them changes IsDirty.
  const bool taxaChanged = taxa && taxa->IsDirty;
  const bool marksChanged = marks && marks->IsDirty;
  // Cached statistics were computed for the old choice of taxa and sites, so they go before
  // anything below can ask for them.
  if (taxaChanged || marksChanged) d->ClearComputedStatsCache();
  if (taxaChanged || FUpdatingSiteAttrsOnly) {
    // When only site attributes are being updated, the rows and column widths stay valid and are
    // not rebuilt, but the data set still hears of the change through TaxaSelectionChanged.
    if (!FUpdatingSiteAttrsOnly) {
      FView.SubsetChanged = true;
      RebuildDisplayOrder();
      UpdateFixedColWidth();
    }
    d->TaxaSelectionChanged();
  }
  if (marksChanged) {
    FView.SubsetChanged = true;
    ApplyGenesDomainsChanged(*d);
  }
  if (taxaChanged || marksChanged || FUpdatingSiteAttrsOnly) {
    // The current highlight is worked out again, because the sites that belong to it depend on the
    // taxa and sites in use.
    if (!FUpdatingSiteAttrsOnly) HighlightSitesClick(FView.FHighlightSender, true);
  }
  EnableDisableGroupTagItems();
  ResetSearchBtns();
  Changed();
}

// Chooses by what the data were and whether a coding domain exists now. Amino acid data stay as
// they are, nucleotide data can become coding or stop being coding, and in the remaining case
// their kind is unchanged and just the domains and codon sites are refreshed.
void TSeqExplorerCore::ApplyGenesDomainsChanged(TD_InputSeqData& D) {
  // Read before anything else, because the steps below can take the data out of the translated
  // view.
  const bool wasTranslated = FView.DispTranslated;
  const TAllSiteDomainMark* marks = D.GetDomainMarks();
  const bool anyCoding = marks && marks->IsCoding();
  if (D.GetIsAmino()) {
    D.DomainsChanged();
    D.AddJobsPending(TToJobsPending{svUpdateAminoVar, svUpdateCodonSiteType});
    D.UpdateCodonSitesType();
  } else if (D.GetIsNuc() && !D.GetIsCoding() && anyCoding) {
    // The data have become protein-coding: they take the code a genetic-code dialog opens with.
    std::string name = GetDefaultCodeTableName(0);
    std::string table = GetDefaultCodeTable(0);
    if (!D.GetCodeName().empty()) name = D.GetCodeName();
    D.SetIsCoding(true);
    D.SetCodeName(name);
    D.SetCodeTable(table);
    FView.DispTranslated = false;
    D.DomainsChanged();
    D.UpdateCodonSitesType();
    // Called once the coding mark and DispTranslated are settled, since it enables actions from
    // both. It also removes the highlight, as KeepHighlight is not given.
    AdjustEnabledStatus();
  } else if (D.GetIsNuc() && D.GetIsCoding() && !anyCoding) {
    // Translate has to run while the data still count as coding; the coding mark is dropped
    // afterwards.
    if (wasTranslated) {
      FActions.SetChecked("ActionTranslate", true);
      Translate();
    }
    D.SetIsCoding(false);
    D.DoUntranslation();
    D.DomainsChanged();
    D.UpdateCodonSitesType();
    AdjustEnabledStatus();
  } else {
    D.DomainsChanged();
    D.UpdateCodonSitesType();
  }
  // The data set leaves the translated view when genes change; a coding view is translated again.
  if (wasTranslated && D.GetIsNuc() && D.GetIsCoding() && !FView.DispTranslated) {
    FActions.SetChecked("ActionTranslate", false);
    // FSavedNucCol is a site index from 0, not a grid column: with 1 fixed column, FCol 31 is
    // stored as 30. A current cell in a fixed column gives 0.
    FSavedNucCol = std::max(FCol - FFixedCols, 0);
    Translate();
  }
  // Entering or leaving the translated view changes how many sites there are to show, so the grid
  // columns and the limit of the site box are taken from the data again.
  const int32_t fixed = NumberOfFixedColsVisible();
  SetGridCounts(FRowCount, fixed + D.GetNoOfSites(), fixed);
  FSiteBoxMax = std::max(D.GetNoOfSites(), 1);
}

// ---- Display toggles ----

// A fixed column shown, hidden or resized: the grid is laid out again and the
// current cell and the scroll stay on their sites.
void TSeqExplorerCore::RelayFixedCols() {
  // Has to be read first, because UpdateFixedColWidth overwrites FFixedCols.
  const int32_t oldFixed = FFixedCols;
  UpdateFixedColWidth();
  const int32_t fixed = NumberOfFixedColsVisible();
  SetGridCounts(FRowCount, fixed + GetNumSites(), fixed);
  if (fixed == oldFixed) return;
  // The site index is the column less the fixed ones, so the current column moves with their
  // number. When the group column appears, the fixed count goes from 1 to 2 and column 31 becomes
  // 32, index 30 in both cases. A current cell in a fixed column is not shifted.
  if (FCol >= oldFixed) FCol = std::clamp(FCol + fixed - oldFixed, fixed, FColCount - 1);
  FLeftCol += fixed - oldFixed;
  ClampScroll();
}

void TSeqExplorerCore::ToggleShowOnlySelected() {
  // The gate stands before the flip. A flip made first would be undone when the queued call ran
  // the method again.
  if (!EditNowOrLater([this] { ToggleShowOnlySelected(); })) return;
  FView.DispSelTaxaItem = !FView.DispSelTaxaItem;
  FView.DispSelTaxaRestored = FView.DispSelTaxaItem;
  FActions.SetChecked("ActionShowOnlySelected", FView.DispSelTaxaItem);
  RebuildDisplayOrder();
  Changed();
}

void TSeqExplorerCore::ToggleUseIdenticalSymbol() {
  FView.UseIdenticalSymbol = !FView.UseIdenticalSymbol;
  FActions.SetChecked("ActionUseIdenticalSymbol", FView.UseIdenticalSymbol);
  Changed();
}

void TSeqExplorerCore::ToggleColorCells() {
  FView.ColorCells = !FView.ColorCells;
  FActions.SetChecked("ActionColorCells", FView.ColorCells);
  Changed();
}

void TSeqExplorerCore::ToggleShowNames() {
  FView.DispTaxaNames = !FView.DispTaxaNames;
  FActions.SetChecked("ActionDispTaxaNames", FView.DispTaxaNames);
  RelayFixedCols();
  Changed();
}

void TSeqExplorerCore::ToggleShowGroupNames() {
  FView.DispGroupNames = !FView.DispGroupNames;
  FActions.SetChecked("ActionDispGroupNames", FView.DispGroupNames);
  if (!FGroupCounts) ResetGroupCounts();
  // The group size is part of the group column's text, so its action follows the visibility of
  // that column.
  FActions.SetEnabled("ActionShowGroupSize", FView.DispGroupNames);
  RelayFixedCols();
  Changed();
}

void TSeqExplorerCore::ToggleShowGroupSize() {
  FActions.SetChecked("ActionShowGroupSize", !FActions.Checked("ActionShowGroupSize"));
  // The size text counts towards the longest group name, so the widths are measured again. The
  // number of columns stays the same, which makes RelayFixedCols unnecessary.
  UpdateFixedColWidth();
  Changed();
}

void TSeqExplorerCore::ToggleSummaryView() {
  FView.FDispBirdsEyeView = !FView.FDispBirdsEyeView;
  FActions.SetChecked("ActionShowSummaryView", FView.FDispBirdsEyeView);
  Changed();
}

void TSeqExplorerCore::ToggleGeneDomainBoundaries() {
  FActions.SetChecked("ActionShowGeneDomainBoundaries", !FActions.Checked("ActionShowGeneDomainBoundaries"));
  Changed();
}

void TSeqExplorerCore::ToggleIndependentSites() {
  TD_InputSeqData* d = Data();
  if (!d || !d->GetDomainMarks()) return;
  // The marks are fetched after the gate, so a call that was put off takes them afresh when it
  // runs.
  if (!EditNowOrLater([this] { ToggleIndependentSites(); })) return;
  TAllSiteDomainMark& marks = *d->GetDomainMarks();
  marks.UseIndependentSites = !marks.UseIndependentSites;
  d->SiteChoiceChanged();
  Changed();
}

void TSeqExplorerCore::ToggleHideMotifSearchResults() {
  FView.HideMotifSearchResults = !FView.HideMotifSearchResults;
  FActions.SetChecked("ActionHideMotifSearchResults", FView.HideMotifSearchResults);
  Changed();
}

// One half of an exclusive pair with UseOnlyHighlightedSites: each sets both actions and both
// flags, so that after either one exactly one choice is on.
void TSeqExplorerCore::UseAllSelectedSites() {
  FActions.SetChecked("ActionAllSelectedSites", true);
  FActions.SetChecked("ActionHighlightedSites", false);
  FView.StatsAllSelectedSites = true;
  FView.StatsHighlightedSitesOnly = false;
  Changed();
}

void TSeqExplorerCore::UseOnlyHighlightedSites() {
  // While the action is disabled the earlier choice stays in force.
  if (!FActions.Enabled("ActionHighlightedSites")) return;
  FActions.SetChecked("ActionHighlightedSites", true);
  FActions.SetChecked("ActionAllSelectedSites", false);
  FView.StatsHighlightedSitesOnly = true;
  FView.StatsAllSelectedSites = false;
  Changed();
}

// Every action and flag is compared with the name, so picking one format switches the others off.
// A name that is none of the five switches them all off.
void TSeqExplorerCore::SetStatisticsOutput(const std::string& ActionName) {
  static const char* const outputs[] = {"ActionStatDispInXl", "ActionStatDispInXls", "ActionStatDispInOds",
                                        "ActionStatDispInCsv", "ActionStatDispInText"};
  for (const char* name : outputs) FActions.SetChecked(name, ActionName == name);
  FView.StatDispInXl = ActionName == "ActionStatDispInXl";
  FView.FStatDispInXlsx = ActionName == "ActionStatDispInXls";
  FView.FStatDispInOds = ActionName == "ActionStatDispInOds";
  FView.StatDispInCsv = ActionName == "ActionStatDispInCsv";
  FView.StatDispInText = ActionName == "ActionStatDispInText";
  Changed();
}

void TSeqExplorerCore::SetHighlightColor(int32_t Color) {
  FView.HighlightColor = Color;
  Changed();
}

void TSeqExplorerCore::ApplyToVisual() {
  TD_InputSeqData* d = Data();
  if (!d) return;
  // Up while the toggles in the block below run and lowered when the block is left, also by an
  // exception. The highlight and statistics steps after it run with the flag down.
  FView.FApplyingView = true;
  {
    struct TDone {
      bool& Flag;
      ~TDone() { Flag = false; }
    } done{FView.FApplyingView};
    // Each toggle takes its action to the stored value, with the action's effects.
    const bool translated = FView.DispTranslated;
    // The stored value is kept aside and the flag cleared, so that Translate starts from the
    // untranslated view when the two differ.
    FView.DispTranslated = false;
    if (translated != FActions.Checked("ActionTranslate")) {
      // The stored grid column, less the fixed columns, is the site index left for Translate.
      FSavedNucCol = std::max(FView.GridCol - FFixedCols, 0);
      Translate();
    }
    auto apply = [&](const char* Action, bool Stored, auto Toggle) {
      if (FActions.Checked(Action) != Stored) (this->*Toggle)();
    };
    // The toggles flip the flag and copy it to the action, so the flag is first set to what the
    // action shows now. If true was stored and the action is unchecked, the flag becomes false and
    // the toggle takes both to true. Without this step the toggle would flip the stored true to
    // false. The toggles below follow the same pattern.
    const bool onlySelected = FView.DispSelTaxaItem;
    FView.DispSelTaxaItem = FActions.Checked("ActionShowOnlySelected");
    apply("ActionShowOnlySelected", onlySelected, &TSeqExplorerCore::ToggleShowOnlySelected);
    const bool identical = FView.UseIdenticalSymbol;
    FView.UseIdenticalSymbol = FActions.Checked("ActionUseIdenticalSymbol");
    apply("ActionUseIdenticalSymbol", identical, &TSeqExplorerCore::ToggleUseIdenticalSymbol);
    const bool names = FView.DispTaxaNames;
    FView.DispTaxaNames = FActions.Checked("ActionDispTaxaNames");
    apply("ActionDispTaxaNames", names, &TSeqExplorerCore::ToggleShowNames);
    const bool groups = FView.DispGroupNames;
    FView.DispGroupNames = FActions.Checked("ActionDispGroupNames");
    apply("ActionDispGroupNames", groups, &TSeqExplorerCore::ToggleShowGroupNames);
    const bool strip = FView.FDispBirdsEyeView;
    FView.FDispBirdsEyeView = FActions.Checked("ActionShowSummaryView");
    apply("ActionShowSummaryView", strip, &TSeqExplorerCore::ToggleSummaryView);
    const bool colours = FView.ColorCells;
    FView.ColorCells = FActions.Checked("ActionColorCells");
    apply("ActionColorCells", colours, &TSeqExplorerCore::ToggleColorCells);
  }
  // The stored highlight, shown with its action checked.
  static constexpr TSeqHighlightKind classes[] = {TSeqHighlightKind::Conserved, TSeqHighlightKind::Variable,
                                                  TSeqHighlightKind::Labelled,  TSeqHighlightKind::ParsimInfo,
                                                  TSeqHighlightKind::Singleton, TSeqHighlightKind::ZeroFold,
                                                  TSeqHighlightKind::TwoFold,   TSeqHighlightKind::FourFold};
  TSeqHighlightKind stored = TSeqHighlightKind::None;
  // The first flag found wins, so at most one highlight is restored even if several flags were
  // stored.
  for (TSeqHighlightKind k : classes)
    if (FView.HighlightFlag(k)) {
      stored = k;
      break;
    }
  if (stored != TSeqHighlightKind::None) {
    // The kind is held in a local because the flags it was read from are cleared before the action
    // runs.
    FView.ClearHighlightItems();
    HighlightActionExecute(stored);
  }
  // The statistics choices and the motif display.
  if (FView.StatsHighlightedSitesOnly && FActions.Enabled("ActionHighlightedSites"))
    UseOnlyHighlightedSites();
  else if (FView.StatsAllSelectedSites)
    UseAllSelectedSites();
  if (FView.StatDispInXl)
    SetStatisticsOutput("ActionStatDispInXl");
  else if (FView.StatDispInCsv)
    SetStatisticsOutput("ActionStatDispInCsv");
  else if (FView.StatDispInText)
    SetStatisticsOutput("ActionStatDispInText");
  FActions.SetChecked("ActionHideMotifSearchResults", FView.HideMotifSearchResults);
  // The stored cell; a row or column 0 was written as 1.
  SelectCell(SelectableCol(FView.GridCol), SelectableRow(FView.GridRow));
  Changed();
}

// ---- Status ----

std::string TSeqExplorerCore::NumSelectedTaxaString() const {
  const TD_InputSeqData* d = Data();
  // Missing data or taxa count as 0 and read "0 taxa".
  const int32_t n = d && d->GetOtuInfos() ? d->GetOtuInfos()->GetNoOfSelOtus() : 0;
  return n == 1 ? std::string("1 taxon") : fmt::format("{} taxa", n);
}

std::string TSeqExplorerCore::NumSelectedGroupsString() const {
  const TD_InputSeqData* d = Data();
  const int32_t n = d && d->GetOtuInfos() ? d->GetOtuInfos()->GetNoOfSelGroups() : 0;
  // The text brings its own comma, so without groups the panel reads "12 taxa selected" and with
  // them "12 taxa, 3 groups selected".
  if (n == 0) return {};
  return n == 1 ? std::string(", 1 group") : fmt::format(", {} groups", n);
}

std::array<std::string, 4> TSeqExplorerCore::StatusPanels() const {
  std::array<std::string, 4> panels;
  // Four status strings are needed; with fewer, all four panels stay empty. The third panel is put
  // together afresh at each call and not read from the list.
  if (FView.FStatusStrings.Count() <= 3) return panels;
  panels[0] = FView.FStatusStrings.Get(0);
  panels[1] = FView.FStatusStrings.Get(1);
  panels[2] = Trim(NumSelectedTaxaString() + NumSelectedGroupsString()) + " selected";
  panels[3] = FView.FStatusStrings.Get(3);
  return panels;
}

void TSeqExplorerCore::UpdateCurStatisticsStrings(int32_t ACol, int32_t ARow) {
  (void)ARow;
  TD_InputSeqData* d = Data();
  // A cell in a fixed column belongs to no site, and the texts of the last site remain.
  if (!d || !d->GetDomainMarks() || ACol < FFixedCols) return;
  const int32_t s = ACol - FFixedCols;
  const int32_t n = d->GetNoOfSites();
  const bool labels = d->HasSiteLabels();
  std::string text;
  if (d->GetIsNuc() && d->GetIsCoding() && FView.DispTranslated) {
    const TLongintList* p1 = d->GetCodonPos1();
    const TLongintList* p2 = d->GetCodonPos2();
    const TLongintList* p3 = d->GetCodonPos3();
    // In the translated view s numbers codons, and the three lists give the nucleotide sites of
    // each, counted from 0. For s = 4 of 120 with sites 12, 13 and 14 the text is "13,14,15
    // [5/120]". An index beyond any of the lists shows just "/120".
    if (p1 && p2 && p3 && s < p1->Count() && s < p2->Count() && s < p3->Count()) {
      text = fmt::format("{},{},{} [{}/{}]", p1->Get(s) + 1, p2->Get(s) + 1, p3->Get(s) + 1, s + 1, n);
      if (labels) {
        const TAllSiteDomainMark& marks = *d->GetDomainMarks();
        text += std::string("(") + marks.GetSiteMark(p1->Get(s)) + marks.GetSiteMark(p2->Get(s)) +
                marks.GetSiteMark(p3->Get(s)) + ")";
      }
    } else {
      text = "/" + std::to_string(n);
    }
  } else {
    text = "/" + std::to_string(n);
    if (labels) text += std::string("(") + d->GetSiteLabel(s) + ")";
  }
  FView.FStatusStrings.Set(0, text);
  const TDomainInfo* domain = d->GetDomainMark(s);
  if (domain) {
    // Compared by address, so moving about within one domain does not build the text again.
    // Outside any domain the pointer is cleared, which makes a return to the same domain write its
    // name anew.
    if (domain != FView.StatusBarDomain) {
      FView.StatusBarDomain = domain;
      FView.FStatusStrings.Set(3,
                               domain->GeneName.empty() ? domain->Name : domain->Name + " (" + domain->GeneName + ")");
    }
  } else {
    FView.FStatusStrings.Set(3, "Independent");
    FView.StatusBarDomain = nullptr;
  }
}

// Derives the enabled actions from the kind of data, the view and the selection, so it has to be
// called after those have changed. Unless KeepHighlight is given it also removes the highlight at
// the end.
void TSeqExplorerCore::AdjustEnabledStatus(bool KeepHighlight) {
  TD_InputSeqData* d = Data();
  if (FDestroying || !d) return;
  const TAllOtuInfo* taxa = d->GetOtuInfos();
  TAllSiteDomainMark* marks = d->GetDomainMarks();
  const bool nuc = d->GetIsNuc();
  const bool coding = nuc && d->GetIsCoding();
  const bool translated = FView.DispTranslated;
  const bool groups = taxa && taxa->GetNoOfSelGroups() > 0;
  FActions.SetEnabled("ActionShowGroupSize", FActions.Checked("ActionDispGroupNames"));
  for (const char* name : {"ActionSelectEarliestDatedSeqInEachGroup", "ActionSelectLargestGroups",
                           "ActionUnselectSmallGroups", "ActionSelectOneFromEachGroup"})
    FActions.SetEnabled(name, groups);
  FActions.SetEnabled("ActionToggleIndependentSites", marks && marks->GetIndependentCount() > 0);
  FActions.SetEnabled("ActionAddDomainsForGroupIdentitySites", d->NumAlleleComparisonSitesUsed() > 0);
  FActions.SetEnabled("ActionUseUnlabeledSites", d->HasSiteLabels());
  FActions.SetEnabled("ActionTranslate", coding);
  FActions.SetEnabled("ActionSelectCodeTable", coding);
  // These work on codons of nucleotide letters, so they need coding data and a view that is not
  // translated.
  for (const char* name : {"ActionHighlight0FoldDegenSites", "ActionHighlight2FoldDegenSites",
                           "ActionHighlight4FoldDegenSites", "ActionCodonUsage"})
    FActions.SetEnabled(name, coding && !translated);
  FActions.SetEnabled("ActionHighlightLabelledSites", d->HasSiteLabels() && !translated);
  for (const char* name : {"ActionNucleotideComposition", "ActionPairFreqsDirectional", "ActionPairFreqsUndirectional"})
    FActions.SetEnabled(name, nuc && !translated);
  // Amino acids are on show either because the data hold them or because coding data are
  // translated.
  FActions.SetEnabled("ActionAminoAcidComposition", translated || !nuc);
  FActions["ActionPercentHomology"].Visible = false;
  if (!KeepHighlight) HighlightSitesClick(TSeqHighlightKind::None);
}

// The folder is dropped and only the last extension replaced: "/data/set.v2.fas" gives
// "set.v2.zdsx". A blank name gives a pattern in place of a file name.
std::string TSeqExplorerCore::ProposedSessionFileName(const std::string& DataFileName) {
  if (Trim(DataFileName).empty()) return "*.zdsx";
  return std::filesystem::path(DataFileName).filename().replace_extension(".zdsx").string();
}

std::string TSeqExplorerCore::SessionFileNameWithExtension(const std::string& FileName) {
  // The length is tested first because size() - 5 would wrap round for a shorter name. Another
  // extension is kept and added to, so "set.fas" becomes "set.fas.zdsx", unlike in
  // ProposedSessionFileName.
  if (FileName.size() >= 5 && SameText(FileName.substr(FileName.size() - 5), ".zdsx")) return FileName;
  return FileName + ".zdsx";
}

bool TSeqExplorerCore::SaveSessionTo(const std::string& FileName) {
  TD_InputSeqData* d = Data();
  if (!d) return false;
  WaitForMotifCount();
  // The view is what gets saved with the data, so the current cell is copied into it first.
  // ApplyToVisual selects the cell from these two fields.
  FView.GridRow = FRow;
  FView.GridCol = FCol;
  std::unique_ptr<IPleaseWait> wait = Host().CreateWait();
  if (wait) {
    wait->SetCaption("Saving Sequence Data Session File");
    wait->SetAction("Please Wait .... ");
    wait->Show();
  }
  const bool saved = SaveSession(*d, FileName, &FView);
  if (wait) wait->Hide();
  return saved;
}

// ---- Dispatch ----

bool TSeqExplorerCore::Execute(const std::string& ActionName) {
  using TMember = void (TSeqExplorerCore::*)();
  // Built once, on the first call. An action whose handler takes no argument needs just an entry
  // here; those that pass a kind, a name or an index are matched further down. Two names may share
  // a handler, as "ActionFindNextMotif" and "ActionFindNextSingleMotif" do.
  static const std::map<std::string, TMember> members = {
      {"ActionTranslate", &TSeqExplorerCore::Translate},
      {"ActionSelectCodeTable", &TSeqExplorerCore::SelectCodeTable},
      {"ActionEditGroups", &TSeqExplorerCore::EditGroups},
      {"ActionShowOnlySelected", &TSeqExplorerCore::ToggleShowOnlySelected},
      {"ActionUseIdenticalSymbol", &TSeqExplorerCore::ToggleUseIdenticalSymbol},
      {"ActionColorCells", &TSeqExplorerCore::ToggleColorCells},
      {"ActionRestoreInputOrder", &TSeqExplorerCore::RestoreInputOrder},
      {"ActionDispTaxaNames", &TSeqExplorerCore::ToggleShowNames},
      {"ActionDispGroupNames", &TSeqExplorerCore::ToggleShowGroupNames},
      {"ActionShowGroupSize", &TSeqExplorerCore::ToggleShowGroupSize},
      {"ActionShowSummaryView", &TSeqExplorerCore::ToggleSummaryView},
      {"ActionShowGeneDomainBoundaries", &TSeqExplorerCore::ToggleGeneDomainBoundaries},
      {"ActionFindSeqName", &TSeqExplorerCore::FindSeqName},
      {"ActionFindNextSeq", &TSeqExplorerCore::FindNextSeq},
      {"ActionFindPrevSeq", &TSeqExplorerCore::FindPrevSeq},
      {"ActionFindMotif", &TSeqExplorerCore::FindMotif},
      {"ActionFindNextMotif", &TSeqExplorerCore::FindNextMotif},
      {"ActionFindPrevMotif", &TSeqExplorerCore::FindPrevMotif},
      {"ActionHideMotifSearchResults", &TSeqExplorerCore::ToggleHideMotifSearchResults},
      {"ActionNextHighlight", &TSeqExplorerCore::NextHighlight},
      {"ActionPreviousHighlight", &TSeqExplorerCore::PreviousHighlight},
      {"ActionAddGroup", &TSeqExplorerCore::AddGroup},
      {"ActionSelectOneFromEachGroup", &TSeqExplorerCore::SelectOneFromEachGroup},
      {"ActionUnselectUngrouped", &TSeqExplorerCore::UnselectUngrouped},
      {"ActionUnselectSmallGroups", &TSeqExplorerCore::UnselectSmallGroups},
      {"ActionSelectLargestGroups", &TSeqExplorerCore::SelectLargestGroups},
      {"ActionSelectEarliestDatedSeqInEachGroup", &TSeqExplorerCore::SelectEarliestDatedSeqInEachGroup},
      {"ActionToggleIndependentSites", &TSeqExplorerCore::ToggleIndependentSites},
      {"ActionAllSelectedSites", &TSeqExplorerCore::UseAllSelectedSites},
      {"ActionHighlightedSites", &TSeqExplorerCore::UseOnlyHighlightedSites},
      {"ActionFindNext", &TSeqExplorerCore::FindNext},
      {"ActionFindPrevious", &TSeqExplorerCore::FindPrevious},
      {"ActionHideFind", &TSeqExplorerCore::HideFind},
      {"ActionFindSeq", &TSeqExplorerCore::SearchBtnClick},
      {"ActionFindPrevGrp", &TSeqExplorerCore::FindPrevGrp},
      {"ActionFindNextGrp", &TSeqExplorerCore::FindNextGrp},
      {"ActionFindNextSingleMotif", &TSeqExplorerCore::FindNextMotif},
      {"ActionFindPrevSingleMotif", &TSeqExplorerCore::FindPrevSingleMotif},
      {"ActionAddPopulation", &TSeqExplorerCore::AddPopulation},
      {"ActionAddSpecies", &TSeqExplorerCore::AddSpecies},
      {"ActionSortBySimilarityToFirstSequence", &TSeqExplorerCore::SortBySimilarityToFirstSequence},
      {"ActionSortByNameAsc", &TSeqExplorerCore::SortByNameAsc},
      {"ActionSortByNameDesc", &TSeqExplorerCore::SortByNameDesc},
      {"ActionSortByTaxaGpsDlg", &TSeqExplorerCore::SortByTaxaGpsDlg},
  };
  if (ActionName == "ActionShowFind") {
    ShowFind(true);
    return true;
  }
  // True means that the name is known, not that something changed: UseOnlyHighlightedSites, for
  // one, returns without effect while its action is disabled.
  if (auto it = members.find(ActionName); it != members.end()) {
    (this->*(it->second))();
    return true;
  }
  // The names come from HighlightActionName, so the link between kind and action is not repeated
  // here.
  for (TSeqHighlightKind k :
       {TSeqHighlightKind::Conserved, TSeqHighlightKind::Variable, TSeqHighlightKind::ParsimInfo,
        TSeqHighlightKind::Singleton, TSeqHighlightKind::ZeroFold, TSeqHighlightKind::TwoFold,
        TSeqHighlightKind::FourFold, TSeqHighlightKind::Labelled, TSeqHighlightKind::Coverage, TSeqHighlightKind::CpG})
    if (ActionName == HighlightActionName(k)) {
      HighlightActionExecute(k);
      return true;
    }
  for (const char* name :
       {"DispSortBySeqNameItem", "DispSortByGpItem", "ByGpAndSeqNamesItem", "AsperTaxaGroupOrganizerItem"})
    if (ActionName == name) {
      SortSequences(name);
      return true;
    }
  for (const char* name : {"ActionStatDispInXl", "ActionStatDispInXls", "ActionStatDispInOds", "ActionStatDispInCsv",
                           "ActionStatDispInText"})
    if (ActionName == name) {
      SetStatisticsOutput(name);
      return true;
    }
  const auto& items = GroupTagItemNames();
  // The position in the list is the argument: "CityItem" calls SetGroupItemClick with 5.
  for (size_t i = 0; i < items.size(); ++i)
    if (ActionName == items[i]) {
      SetGroupItemClick(static_cast<int32_t>(i));
      return true;
    }
  // An unknown name is not reported here; the caller learns of it from the result.
  return false;
}

}  // namespace zova
