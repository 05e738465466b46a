#include "data/codon_translation_selection_map.h"

#include <fmt/format.h>

#include "common/errors.h"

namespace zova {

void TCodonTranslationSelectionMap::SetCodingDnaSelection(const TSelectionRect& R) {
  if (R.Right > MaxDnaSites) MaxDnaSites = R.Right;
  DnaSelection = R;
  // Integer division truncates toward zero, as the codon numbering expects.
  AASelection = {(R.Left - 1) / 3 + 1, R.Top, (R.Right - 1) / 3 + 1, R.Bottom};
  Validate();
}

void TCodonTranslationSelectionMap::SetAminoAcidSelection(const TSelectionRect& R) {
  if (3 * static_cast<int64_t>(R.Right) > MaxDnaSites) MaxDnaSites = 3 * static_cast<int64_t>(R.Right);
  AASelection = R;
  DnaSelection = {3 * R.Left - 2, R.Top, 3 * R.Right, R.Bottom};
  Validate();
}

void TCodonTranslationSelectionMap::Validate() const {
  const TSelectionRect& d = DnaSelection;
  if (d.Left < 1) throw EZovaError(fmt::format("DnaSelection.Left={} but the min value is 1", d.Left));
  if (d.Right > MaxDnaSites)
    throw EZovaError(fmt::format("DnaSelection.Right={} but the max value is {}", d.Right, MaxDnaSites));
  if (d.Left > d.Right)
    throw EZovaError(fmt::format("DnaSelection.Left={} is greater than DnaSelection.Right={}", d.Left, d.Right));
  if (d.Bottom < d.Top)
    throw EZovaError(fmt::format("DnaSelection.Bottom={} is less than DnaSelection.Top={}", d.Bottom, d.Top));
  const TSelectionRect& a = AASelection;
  const int64_t maxCodons = (MaxDnaSites - 1) / 3 + 1;
  if (a.Left < 1) throw EZovaError(fmt::format("AASelection.Left={} but the min value is 1", a.Left));
  if (a.Right > maxCodons)
    throw EZovaError(fmt::format("AASelection.Right={} but the max value is {}", a.Right, maxCodons));
  if (a.Left > a.Right)
    throw EZovaError(fmt::format("AASelection.Left={} is greater than AASelection.Right={}", a.Left, a.Right));
  if (a.Bottom < a.Top)
    throw EZovaError(fmt::format("AASelection.Bottom={} is less than AASelection.Top={}", a.Bottom, a.Top));
}

}  // namespace zova
