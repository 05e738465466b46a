// TSeqExplorerCore: what every cell of the grid shows, the cell hints and
// the summary strip of genes and domains.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/char_codes.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"
#include "explorers/sequence/seq_explorer_core.h"

namespace zova {

namespace {

constexpr uint32_t CellWhite = 0xFFFFFF;
constexpr uint32_t CellBlack = 0x000000;
constexpr uint32_t CellGray = 0x808080;
constexpr uint32_t CellNavy = 0x000080;
constexpr uint32_t CellAqua = 0x00FFFF;
constexpr uint32_t CellFuchsia = 0xFF00FF;
constexpr uint32_t CellRed = 0xFF0000;

// The table colours are $00BBGGRR; cells take 0xRRGGBB.
uint32_t BgrToRgb(uint32_t Bgr) { return ((Bgr & 0xFF) << 16) | (Bgr & 0xFF00) | ((Bgr >> 16) & 0xFF); }

}  // namespace

std::string TSeqExplorerCore::GroupLabel(int32_t DisplayRow) const {
  const TD_InputSeqData* d = Data();
  if (!d) return {};
  std::string label = d->GetGpName(DisplayRow);
  if (FGroupCounts && FActions.Checked("ActionShowGroupSize")) {
    // The counts are looked up by at most the first 255 characters of the name, while the label
    // keeps the full name. A group without an entry is shown without a size.
    if (const TGroupCount* count = FGroupCounts->Find(label.substr(0, 255)))
      label = count->Count == 1 ? fmt::format("{} (1 taxon)", label) : fmt::format("{} ({} taxa)", label, count->Count);
  }
  return label;
}

TSeqCellLook TSeqExplorerCore::CellLook(int32_t ACol, int32_t ARow, bool Focused, bool Selected) const {
  TSeqCellLook look;
  const TD_InputSeqData* d = Data();
  const int32_t k = FFixedCols;
  // Row 0 is the header, so ARow may equal the number of taxa; the last site sits in column k +
  // sites - 1. Later steps index the sequences by s without another check.
  if (!d || ACol < 0 || ACol >= k + d->GetNoOfSites() || ARow < 0 || ARow > d->GetNoOfTaxa() || ARow >= FRowCount)
    return look;
  try {
    const int32_t s = ACol - k;
    const int32_t row = ARow - 1;
    const char* ref = d->GetFirstSeq();
    if (ARow == 0 && ACol < k) {
      // Header of a fixed column.
      const TCol* col = FColList.GetVisibleCol(ACol);
      look.Kind = TSeqCellLook::TKind::FixedHeader;
      look.Background = TSeqCellLook::FixedColour;
      look.Text = col ? col->Name : std::string();
      look.SortMark = col ? col->SortOrder : soNone;
      look.HeaderPressed = col && col->HeaderPressed;
      if (ACol == 0) {
        look.CheckBox = true;
        const TAllOtuInfo* taxa = d->GetOtuInfos();
        // Checked only when every taxon is selected; a partial selection shows as unchecked.
        look.Checked = taxa && taxa->GetNoOfSelOtus() == taxa->GetNoOfOtus();
        look.HeaderPressed = look.HeaderPressed || FView.FNamesHeaderCheckPressed;
      }
      return look;
    }
    if (ARow == 0) {
      look.Kind = TSeqCellLook::TKind::DataHeader;
      look.Background = TSeqCellLook::FixedColour;
      look.Text = FView.UseIdenticalSymbol && ref ? std::string(1, ref[s]) : std::string(" ");
      if (d->GetIsNuc() && d->GetIsCoding() && !FView.DispTranslated) {
        if (d->HasAttribute(s, zov1stBase))
          look.CodonBracket = 1;
        else if (d->HasAttribute(s, zov2ndBase))
          look.CodonBracket = 2;
        else if (d->HasAttribute(s, zov3rdBase))
          look.CodonBracket = 3;
      }
    } else if (ACol < k) {
      const TCol* col = FColList.GetVisibleCol(ACol);
      const bool marked = FView.RowInHighlightRange(ARow);
      look.Background = marked ? CellAqua : TSeqCellLook::FixedColour;
      if (ACol == 0) {
        look.Kind = TSeqCellLook::TKind::Names;
        look.CheckBox = true;
        look.Checked = d->GetSeqUsed(row);
        const std::string name = d->GetTaxaName(row);
        look.Text = std::to_string(ARow) + ". " + (FView.DispTaxaNames ? name : std::string());
        look.Bold = !FFoundTaxonName.empty() && name == FFoundTaxonName;
      } else if (col && col->Name == "Group" && FView.DispGroupNames) {
        look.Kind = TSeqCellLook::TKind::Group;
        look.Text = GroupLabel(row);
      }
      // The return matters: in a fixed column s is negative (column 0 with two fixed columns gives
      // -2) and must not reach the domain lookup below.
      return look;
    } else {
      // A data cell.
      look.Kind = TSeqCellLook::TKind::Data;
      const char* seq = d->GetSequence(row);
      char ch = seq ? seq[s] : ' ';
      const char refCh = ref ? ref[s] : ' ';
      // Letters that match the first sequence regardless of case become the identity symbol, but
      // gaps and missing data stay visible as themselves.
      if (FView.UseIdenticalSymbol && seq && ref && UpperChar(ch) == UpperChar(refCh) &&
          UpperChar(ch) != UpperChar(d->GetGapSym()) && UpperChar(ch) != UpperChar(d->GetMissSym()))
        ch = d->GetIdenSym();
      look.Text = std::string(1, ch);
      look.TextColor = CellGray;
      look.Background = CellWhite;
      const bool inUse = d->GetSeqUsed(row) && d->GetSiteUsed(s);
      if (inUse) {
        look.TextColor = CellBlack;
        // An attribute highlight takes precedence over base colours, and those over the aqua
        // marks; while it is on, sites that are not highlighted are white. HighlightColor is BGR,
        // so 0x00FFFF becomes 0xFFFF00 here.
        if (FView.CurAttrDisp != zovNone) {
          look.Background =
              FView.IsHighlighted(*d, s) ? BgrToRgb(static_cast<uint32_t>(FView.HighlightColor)) : CellWhite;
        } else if (FView.ColorCells) {
          // By now ch may be the identity symbol, so the colour is taken from the reference letter
          // it stands for.
          const char shown = ch == d->GetIdenSym() && FView.UseIdenticalSymbol ? refCh : ch;
          look.Background =
              BgrToRgb(IsShowingAminoAcidData() ? GetBGColorForAminoAcid(shown) : GetBGColorForNucleotide(shown));
        } else if (FView.RowInHighlightRange(ARow) || s + 1 == FView.FDiagnoseSite) {
          look.Background = CellAqua;
        }
      }
      if (Focused) {
        look.Background = CellNavy;
        look.TextColor = CellWhite;
      } else if (inUse && !FView.MotifQuery.empty() && FSearchPanelVisible && !FView.HideMotifSearchResults &&
                 SiteInSearchBox(row, s + 1)) {
        // Only the green part of the background is kept, so white or aqua turns 0x00FF00. Red has
        // no green and would become black under black text, hence fuchsia.
        look.Background = look.Background == CellRed ? CellFuchsia : (look.Background & 0x00FF00u);
        look.TextColor = CellBlack;
      }
      look.FocusRect = Focused || Selected;
    }
    // After the cell: gene/domain boundaries and the current column's frame.
    // Looked up by a key made once: this runs for every cell painted.
    static const std::string boundariesAction = "ActionShowGeneDomainBoundaries";
    if (FActions.Checked(boundariesAction)) {
      const TDomainInfo* domain = d->GetDomainMark(s);
      if (domain) {
        // FromSite is compared only in the untranslated view. In the translated one a boundary is
        // where the mark differs from the left neighbour; s == 0 is tested first so that site -1
        // is never asked for, and a result of -1 matches no site.
        const int32_t first =
            FView.DispTranslated ? (s == 0 || d->GetDomainMark(s - 1) != domain ? s : -1) : domain->FromSite;
        look.DomainBoundary = first == s;
      }
    }
    if (ACol == FCol && ARow >= 1) {
      look.CurrentColumn = true;
      look.FrameTop = ARow == 1;
      look.FrameBottom = ARow == FRowCount - 1;
    }
  } catch (const std::exception&) {
    // A cell that cannot be drawn is left empty.
    look = TSeqCellLook();
  }
  return look;
}

std::string TSeqExplorerCore::CellHint(int32_t ACol, int32_t ARow) const {
  const TD_InputSeqData* d = Data();
  if (!d || !d->GetIsNuc() || !d->GetIsCoding() || FView.DispTranslated) return {};
  if (ACol < FFixedCols || ACol >= FColCount || ARow >= FRowCount) return {};
  if (ARow == 0 && !FView.UseIdenticalSymbol) return {};
  try {
    // The header and the first sequence both ask for sequence 0; grid row 2 asks for sequence 1.
    const int32_t row = ARow <= 1 ? 0 : ARow - 1;
    return d->GetCodonStringAtNucSite(ACol - FFixedCols, row);
  } catch (const std::exception&) {
    return {};
  }
}

// ---- The summary strip ----

std::vector<TBirdColumn> TSeqExplorerCore::BirdColumns(int32_t Width) {
  std::vector<TBirdColumn> columns;
  // Columns from an earlier call may point to these placeholders, so they must not be used after
  // the next call.
  FPlaceholderDomains.clear();
  const TD_InputSeqData* d = Data();
  if (!d) return columns;
  const int32_t n = d->GetNoOfSites();
  if (n <= 0) return columns;
  // Each width is rounded by itself, so the sum can miss Width: three runs of one site each over a
  // Width of 100 give 33 + 33 + 33 = 99.
  auto widthOf = [&](int32_t Sites) {
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(Sites) * Width / n));
  };
  int32_t s = 0;
  while (s < n) {
    // A run is a stretch of sites with the same domain pointer; null equals null, so neighbouring
    // sites without a domain form one run.
    const TDomainInfo* mark = d->GetDomainMark(s);
    int32_t end = s;
    while (end + 1 < n && d->GetDomainMark(end + 1) == mark) ++end;
    TBirdColumn col;
    col.Sites = end - s + 1;
    col.Width = widthOf(col.Sites);
    if (!mark) {
      auto placeholder = std::make_unique<TDomainInfo>();
      placeholder->IsUsed = false;
      placeholder->FromSite = s;
      placeholder->ToSite = end;
      col.Domain = placeholder.get();
      col.Placeholder = true;
      // Moving the unique_ptr leaves the object in place, so col.Domain stays valid.
      FPlaceholderDomains.push_back(std::move(placeholder));
    } else {
      col.Domain = mark;
      col.GeneText = mark->GeneName;
      col.DomainText = mark->GetIsDomain() ? mark->Name : std::string();
    }
    columns.push_back(col);
    s = end + 1;
  }
  return columns;
}

TBirdFrame TSeqExplorerCore::BirdFrame(int32_t Width) const {
  TBirdFrame frame;
  const double c = std::max(FColCount, 1);
  const double share = static_cast<double>(FVisibleCols) / c * Width;
  // 20 visible columns of 200 in a Width of 500 give 50; the minimum of 10 keeps the frame from
  // shrinking to nothing when there are many sites.
  frame.Width = std::max(static_cast<int32_t>(std::floor(share)), 10);
  frame.Left = std::max(static_cast<int32_t>(std::floor(Width * (FLeftCol - FFixedCols) / c)), 0);
  if (frame.Left + frame.Width > Width) frame.Left = Width - static_cast<int32_t>(std::floor(share));
  frame.Tick = frame.Left + static_cast<int32_t>(std::floor(Width * (FCol - FLeftCol) / c));
  return frame;
}

void TSeqExplorerCore::FocusBirdWindowOn(int32_t X, int32_t Width) {
  if (Width <= 0) return;
  const int32_t oldCol = FCol;
  try {
    const double c = FColCount;
    const int32_t w = static_cast<int32_t>(std::floor(static_cast<double>(FVisibleCols) / c * Width));
    // X is the middle of the new window. With X 250, Width 500, 202 columns, 2 of them fixed, and
    // 20 visible, w is 49, start 226 and left 91.
    const int32_t start = X - w / 2;
    int32_t left = static_cast<int32_t>(std::floor(static_cast<double>(start) / Width * c));
    // The inner maximum keeps the upper bound from falling below the first site column when all
    // columns fit on screen.
    left = std::min(std::max(left, FFixedCols), std::max(FColCount - FVisibleCols - 1, FFixedCols));
    FLeftCol = left;
    ClampScroll();
    const int32_t col = static_cast<int32_t>(std::floor(static_cast<double>(X) / Width * c));
    FCol = std::clamp(col, FFixedCols, FColCount - 1);
    // Cursor column, view state and site box must move together; the box counts sites from 1, so
    // column 101 of the example gives 100.
    FView.GridCol = FCol;
    FSiteBoxValue = FCol - FFixedCols + 1;
  } catch (const std::exception&) {
    FCol = oldCol;
  }
  Changed();
}

std::string TSeqExplorerCore::BirdHint(int32_t StripRow, const std::string& CellText) {
  // Row 1 gives a hint even for an empty cell, every other row only for a cell with text.
  if (StripRow == 1) return "Domain: " + CellText;
  return CellText.empty() ? std::string() : "Gene: " + CellText;
}

}  // namespace zova
