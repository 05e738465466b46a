// The current-site ancestors as a worksheet. Kept apart from the tree
// drawing's headers: the table writer's font styles share their names.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/export_kinds.h"
#include "table_writer/excel_write.h"
#include "treeexplorer/ancestral_state_exports.h"

namespace zova {

// The rows are written top to bottom, each closed by WriteLine, while the rectangles address
// finished rows by column and row from 0. Row 0 is the title, row 1 the heads, and row 2 holds the
// state letters for likelihood only, so data starts at row 3 or, for parsimony, at row 2.
void CurrentSiteAncestorsSheet(TExcelWrite& X, const TSiteAncestorTable& T) {
  constexpr TSheetColor Beige = 0xC3E5EB;
  const int32_t states = static_cast<int32_t>(T.States.size());
  X.Add(T.Likelihood
            ? fmt::format("Character State Probabilities for Inferred Ancestral Sequences at Site #{}", T.SiteNumber)
            : fmt::format("Character States for Inferred Ancestral Sequences at Site #{}", T.SiteNumber));
  X.WriteLine();
  X.BoldCells(TCellRect{0, 0, 0, 0});
  // Likelihood needs three node columns plus one per state, so four states span columns 0 to 6;
  // parsimony has a single state column and ends at 3.
  X.MergeCells(TCellRect{0, 0, T.Likelihood ? 2 + states : 3, 0}, aCenter, aCenter);
  X.Add("Parent Node");
  X.Add("Child Node 1");
  X.Add("Child Node 2");
  X.Add(T.Likelihood ? "Probability" : "State");
  X.WriteLine();
  if (T.Likelihood) {
    // The lower limit of 1 keeps the right edge at column 3 when there are no states, so the
    // rectangle never runs backwards.
    X.MergeCells(TCellRect{3, 1, 2 + std::max(1, states), 1}, aCenter, aCenter);
    // Fills the three node columns so that the state letters stand over their probabilities from
    // column 3 on.
    X.AddBlankCells(3);
    // Only a four-state table is nucleotide data; among twenty states T is threonine and keeps its
    // plain letter.
    for (const std::string& n : T.States) X.Add(n == "T" && states == 4 ? "T/U" : n);
    X.WriteLine();
    X.AlignCells(TCellRect{3, 2, 2 + states, 2}, aRight, aNone);
  }
  for (const TSiteAncestorRow& r : T.Rows) {
    // Odd node numbers are shaded.
    const TSheetColor fill = r.Node % 2 == 1 ? Beige : TExcelWrite::White;
    X.Add(r.Node, fill);
    X.Add(r.Child1, fill);
    X.Add(r.Child2, fill);
    if (T.Likelihood) {
      for (double p : r.Probs) {
        // Four decimals; what rounds to 0 is left empty like 0 itself.
        const double rounded = std::round(p * 10000.0) / 10000.0;
        // 0.00004 rounds to 0 and gives a blank cell, 0.00006 is written as 0.0001. The blank is
        // still added with the row's fill, otherwise the later states would slip one column to the
        // left.
        if (rounded <= 0.0)
          X.AddBlankCell(fill);
        else
          X.Add(rounded, fill);
      }
    } else {
      X.Add(r.State, fill);
    }
    X.WriteLine();
  }
}

void SaveCurrentSiteAncestorsSheet(const TSiteAncestorTable& Table, const std::string& FileName, TExportType Kind) {
  TExcelWrite x("Ancestral States");
  x.SetIsExcelOutput(true);
  CurrentSiteAncestorsSheet(x, Table);
  if (!x.SaveFile(FileName, ExcelExportToFileType(Kind))) throw EFileError(x.LastSaveError());
}

uint32_t MostProbableCellColor(double Prob) {
  // Must come before the test against 0.5, or the '-' cells, whose probability is 0, would turn
  // red. The limits belong to the upper class: 0.5 is yellow and 0.9 has no fill.
  if (Prob <= 0.0) return TExcelWrite::White;
  if (Prob < 0.5) return 0x0000FF;
  if (Prob < 0.9) return 0x00FFFF;
  return TExcelWrite::White;
}

void MostProbableSequencesSheet(TExcelWrite& X, const TMostProbableRows& Rows,
                                const std::vector<int32_t>& SiteNumbers) {
  constexpr TSheetColor Red = 0x0000FF, Yellow = 0x00FFFF, Teal = 0xE2E6A0;
  X.Add("Sites with Maximum Probability < 0.9 for any state are shown in yellow", Yellow);
  X.Add("Site", Teal);
  X.WriteLine();
  // "Site" stands over columns B to CD.
  X.MergeCells(TCellRect{1, 0, MostProbableBlockSites + 1, 0}, aCenter, aNone);
  int32_t blocks = 0;
  // One vector serves all rows; CellsOf is handed it again for each node.
  std::vector<TMostProbableCell> cells;
  for (int32_t first = 1; first <= Rows.Sites; first += MostProbableBlockSites) {
    // The last block may be shorter: 200 sites give 1..80, 81..160 and 161..200.
    const int32_t last = std::min(Rows.Sites, first + MostProbableBlockSites - 1);
    // Column A of a site-number row must hold something so that the numbers start in column B,
    // above the states. The first block uses that cell for the second legend.
    if (blocks++ == 0)
      X.Add("Sites with Maximum Probability < 0.5 for any state are shown in red", Red);
    else
      X.AddBlankCell();
    // SiteNumbers is indexed from 0 and may be shorter than the analysed sites; a position beyond
    // its end is shown as itself.
    for (int32_t s = first; s <= last; ++s)
      X.Add(s - 1 < static_cast<int32_t>(SiteNumbers.size()) ? SiteNumbers[static_cast<size_t>(s - 1)] : s, Teal,
            TExcelWrite::White, 90);
    X.WriteLine();
    for (int32_t node = 1; node <= Rows.Nodes; ++node) {
      Rows.CellsOf(node, first, last, cells);
      X.Add(Rows.Label(node));
      for (const TMostProbableCell& c : cells) X.Add(std::string(1, c.State), MostProbableCellColor(c.Prob));
      X.WriteLine();
    }
    X.Add(" ");
    X.WriteLine();
  }
  // Column A parts the labels from the states; row 2 heads the first block.
  X.ColorCells(TCellRect{0, 2, 0, (blocks + 1) * (Rows.Nodes + 1) + 1}, 0, xlBorderRight);
  X.ColorCells(TCellRect{1, 1, MostProbableBlockSites + 1, 1}, 0, xlBorderBottom);
}

void SaveMostProbableSequencesSheet(const TMostProbableRows& Rows, const std::vector<int32_t>& SiteNumbers,
                                    const std::string& FileName, TExportType Kind) {
  TExcelWrite x("Most Probable Seqs");
  x.SetIsExcelOutput(true);
  MostProbableSequencesSheet(x, Rows, SiteNumbers);
  if (!x.SaveFile(FileName, ExcelExportToFileType(Kind))) throw EFileError(x.LastSaveError());
}

// Uses the same conversion of Kind as the save functions, so the extension agrees with the file
// type they write.
std::string SavedSheetFileName(const std::string& FileName, TExportType Kind) {
  return TExcelWrite::ChangeFileExtForOutputFileType(FileName, ExcelExportToFileType(Kind));
}

void SavePredictedLivingSequenceSheet(const TLivingSequenceTable& T, const std::string& FileName, TExportType Kind) {
  constexpr TSheetColor Beige = 0xC3E5EB;
  TExcelWrite x("Results");
  x.SetIsExcelOutput(true);
  const int32_t states = static_cast<int32_t>(T.States.size());
  // Column 0 holds the site, so the last state column equals the state count; at least column 1 is
  // kept for the "Probability" or "State" head.
  const int32_t lastCol = T.Likelihood ? std::max(1, states) : 1;
  x.Add("Predicted Living Sequence for " + T.TaxonName);
  x.WriteLine();
  x.MergeCells(TCellRect{0, 0, lastCol, 0}, aCenter, aCenter);
  x.BoldCells(TCellRect{0, 0, 0, 0});
  x.Add("Site #");
  x.Add(T.Likelihood ? "Probability" : "State");
  x.WriteLine();
  if (T.Likelihood) {
    x.MergeCells(TCellRect{1, 1, lastCol, 1}, aCenter, aCenter);
    x.AddBlankCell();
    // The heads arrive with "T/U" already in place, so nothing is replaced here, unlike in
    // CurrentSiteAncestorsSheet.
    for (const std::string& n : T.States) x.Add(n);
    x.WriteLine();
  }
  const size_t sites = T.Likelihood ? T.Probs.size() : T.StateTexts.size();
  for (size_t i = 0; i < sites; ++i) {
    const int32_t site = static_cast<int32_t>(i) + 1;
    // Even sites are shaded.
    const TSheetColor fill = site % 2 == 0 ? Beige : TExcelWrite::White;
    x.Add(site, fill);
    if (T.Likelihood) {
      for (double p : T.Probs[i]) {
        // Only a practical zero becomes "-"; other values go out unrounded, so 0.00003 stays
        // visible here although the current-site sheet would leave it blank.
        if (std::fabs(p) <= 1e-12)
          x.Add("-", fill);
        else
          x.Add(p, fill);
      }
    } else {
      x.Add(T.StateTexts[i], fill);
    }
    x.WriteLine();
  }
  if (!x.SaveFile(FileName, ExcelExportToFileType(Kind))) throw EFileError(x.LastSaveError());
}

}  // namespace zova
