// The current-site ancestors as a worksheet. Kept apart from the tree
// drawing's headers: the table writer's font styles share their names.

#include <fmt/format.h>

#include <cmath>

#include "common/errors.h"
#include "common/export_kinds.h"
#include "results/table_writer/excel_write.h"
#include "treeexplorer/ancestral_state_exports.h"

namespace zova {

void CurrentSiteAncestorsSheet(TExcelWrite& X, const TSiteAncestorTable& T) {
  constexpr TSheetColor Beige = 0xC3E5EB;
  const int32_t states = static_cast<int32_t>(T.States.size());
  X.Add(T.Likelihood
            ? fmt::format("Character State Probabilities for Inferred Ancestral Sequences at Site #{}", T.SiteNumber)
            : fmt::format("Character States for Inferred Ancestral Sequences at Site #{}", T.SiteNumber));
  X.WriteLine();
  X.BoldCells(TCellRect{0, 0, 0, 0});
  X.MergeCells(TCellRect{0, 0, T.Likelihood ? 2 + states : 3, 0}, aCenter, aCenter);
  X.Add("Parent Node");
  X.Add("Child Node 1");
  X.Add("Child Node 2");
  X.Add(T.Likelihood ? "Probability" : "State");
  X.WriteLine();
  if (T.Likelihood) {
    X.MergeCells(TCellRect{3, 1, 2 + std::max(1, states), 1}, aCenter, aCenter);
    X.AddBlankCells(3);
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
        if (p <= 0.0)
          X.AddBlankCell(fill);
        else
          X.Add(std::round(p * 10000.0) / 10000.0, fill);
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

}  // namespace zova
