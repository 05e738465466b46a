#pragma once
// TVS_SeqDataExplorer: how the active sequence data set is being looked at,
// apart from the data themselves: the display toggles, the highlighted class
// of sites, where the user is in the grid, what was searched for, the grid
// font and highlight colour, the statistics output choices and the taxa's
// order in the Taxa/Groups dialog. One instance exists while sequence data
// are loaded; it is installed as VS_SeqDataExplorer, so the data set, its
// exports and the data session read it (TSeqExplorerView holds the fields
// they share; their names there stand for the explorer's own:
//   FShowOnlySelected = DispSelTaxaItem, FIsTranslated = DispTranslated,
//   FCurAttrDisp = CurAttrDisp, FSpecialThreshold = CoveragePercent,
//   FConstant .. FFourFold, FLabelled = HighlightConserved .. HighlightLabelled,
//   FCurRow/FCurCol = GridRow/GridCol, FMotifSearch = MotifQuery,
//   FSeqNameSearch = NameQuery, FStatDispInXls = StatDispInXl,
//   FDataSubsetChanged/FDataViewChanged = SubsetChanged/ViewChanged.)
//
// Grid rows and columns are the explorer grid's (row 0 the header); sites
// are 0-based. User-interface thread only; nothing here raises.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/composition_stats.h"
#include "data/data_export.h"

namespace zova {

class TD_InputSeqData;

// The classes of sites the explorer highlights, one action each.
enum class TSeqHighlightKind : uint8_t {
  None,  // no sender: clears the highlight
  Conserved,
  Variable,
  ParsimInfo,
  Singleton,
  ZeroFold,
  TwoFold,
  FourFold,
  Labelled,
  Coverage,
  CpG
};

// What a highlight kind stands for.
struct TSeqHighlightInfo {
  TSeqHighlightKind Kind;
  TSiteAttrType Attr;
  // Status text before the count; the labelled class writes "Labelled: %d/%d".
  const char* StatusPrefix;
  // Counted against the coding sites in use (else against all sites in use).
  bool OfCodingSites;
};
const TSeqHighlightInfo& HighlightInfo(TSeqHighlightKind Kind);
// The kind of an attribute; None for any other.
TSeqHighlightKind HighlightKindOfAttr(TSiteAttrType Attr);

// The status-bar texts: one string per panel; every change is reported.
class TStatusStrings {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // Empty beyond the list.
  std::string Get(int32_t Index) const;
  // Grows the list as needed.
  void Set(int32_t Index, const std::string& Text);
  void Add(const std::string& Text);
  void Clear();
  std::function<void()> OnChange;

 private:
  void Changed() const {
    if (OnChange) OnChange();
  }
  std::vector<std::string> FItems;
};

class TVS_SeqDataExplorer : public TSeqExplorerView, public ICompositionStatsExplorerState {
 public:
  // ---- What the composition reports read ----
  bool GetUseOnlyHighlightedSites() const override { return StatsHighlightedSitesOnly; }
  // The highlight count the status bar shows.
  std::string GetHighlightCountText() const override { return FStatusStrings.Get(1); }
  bool IsXLS() const override { return IsXls(); }

  TVS_SeqDataExplorer();

  // Once the data set and the window are ready: the selected-taxa count,
  // eleven empty status strings, no highlight.
  void Initialize(int32_t NoOfSelOtus);

  // ---- The highlight flags (FConstant .. FFourFold, FSpecial, FLabelled) ----
  // Each clears all nine, then sets its own; nothing while FApplyingView.
  void SetConstant(bool Value);
  void SetVarible(bool Value);
  void SetParsimInfo(bool Value);
  void SetSingleton(bool Value);
  void SetZeroFold(bool Value);
  void SetTwoFold(bool Value);
  void SetFourFold(bool Value);
  void SetSpecial(bool Value);
  void SetLabelled(bool Value);
  // Sets the flag of a class kind through its setter (None clears all).
  void SetHighlightFlag(TSeqHighlightKind Kind, bool Value);
  bool HighlightFlag(TSeqHighlightKind Kind) const;
  void ClearHighlightItems();
  // The site (0-based, current view) holds the highlighted attribute.
  bool IsHighlighted(const TD_InputSeqData& Data, int32_t Site) const;

  // ---- Taxa/Groups dialog order, by taxon Id ----
  // The stored position; Id itself beyond the stored ones.
  int32_t GetTaxaGpsDlgOrder(int32_t Id) const override;
  // Appends zeros until the list has more than Id entries, then stores Position at Id.
  void SetTaxaGpsDlgOrder(int32_t Id, int32_t Position) override;
  const std::vector<int32_t>& TaxaGpsDlgOrder() const { return FTaxaGpsDlgOrder; }

  // Statistics go anywhere but the text editor.
  bool IsXls() const { return StatDispInXl || FStatDispInXlsx || FStatDispInOds || StatDispInCsv; }
  bool DisplaySpreadsheetExport() const { return IsXls(); }

  // The marked range of grid rows holds Row.
  bool RowInHighlightRange(int32_t Row) const { return FNameRangeStart <= Row && Row <= FNameRangeEnd; }
  void ClearNameRange() { FNameRangeStart = FNameRangeEnd = -1; }

  TStatusStrings FStatusStrings;
  bool FNamesHeaderCheckPressed = false;
  bool FResizingFixedCol = false;
  int32_t FResizedCol = 0;
  bool FDispBirdsEyeView = false;
  bool FSpecial = false;
  bool FStatDispInXlsx = false;
  bool FStatDispInOds = false;
  int32_t FNoOfSelOtus = 0;
  int32_t FMaxTaxaNamePixels = -1;
  int32_t FMaxGpNamePixels = -1;
  // The action that last chose the highlight; re-applied after the data changed.
  TSeqHighlightKind FHighlightSender = TSeqHighlightKind::None;
  int32_t FNameRangeStart = -1;
  int32_t FNameRangeEnd = -1;
  // 1-based site of the variant-diagnosis query; -1 for none.
  int32_t FDiagnoseSite = -1;
  std::string FGroupSearch;
  bool FApplyingView = false;

 private:
  std::vector<int32_t> FTaxaGpsDlgOrder;
};

// The view state while the explorer exists (installed as VS_SeqDataExplorer); null otherwise.
TVS_SeqDataExplorer* SeqExplorerViewState();

}  // namespace zova
