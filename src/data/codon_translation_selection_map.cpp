/*
 * Each setter stores the given rectangle, derives the other one by codon arithmetic and checks
 * both; the rows are copied unchanged.
 */
#include "data/codon_translation_selection_map.h"

#include <fmt/format.h>

#include "common/errors.h"

namespace zova {

void TCodonTranslationSelectionMap::SetCodingDnaSelection(const TSelectionRect& R) {
  // Raised before the check, so Right cannot exceed the limit here.
  if (R.Right > MaxDnaSites) MaxDnaSites = R.Right;
  // Sites 4 to 8 give codons 2 to 3: a partly covered codon counts whole, while DnaSelection keeps
  // the sites as given.
  DnaSelection = R;
  // Integer division truncates toward zero, as the codon numbering expects.
  AASelection = {(R.Left - 1) / 3 + 1, R.Top, (R.Right - 1) / 3 + 1, R.Bottom};
  Validate();
}

void TCodonTranslationSelectionMap::SetAminoAcidSelection(const TSelectionRect& R) {
  if (3 * static_cast<int64_t>(R.Right) > MaxDnaSites) MaxDnaSites = 3 * static_cast<int64_t>(R.Right);
  AASelection = R;
  // Codons 2 to 3 give sites 4 to 9.
  DnaSelection = {3 * R.Left - 2, R.Top, 3 * R.Right, R.Bottom};
  Validate();
}

namespace {
// The checks of one selection, in order: left, right, left against right, rows.
void CheckSelection(const char* Name, const TSelectionRect& R, int64_t MaxRight) {
  if (R.Left < 1) throw EZovaError(fmt::format("{}.Left={} but the min value is 1", Name, R.Left));
  if (R.Right > MaxRight) throw EZovaError(fmt::format("{}.Right={} but the max value is {}", Name, R.Right, MaxRight));
  if (R.Left > R.Right)
    throw EZovaError(fmt::format("{0}.Left={1} is greater than {0}.Right={2}", Name, R.Left, R.Right));
  if (R.Bottom < R.Top)
    throw EZovaError(fmt::format("{0}.Bottom={1} is less than {0}.Top={2}", Name, R.Bottom, R.Top));
}
}  // namespace

void TCodonTranslationSelectionMap::Validate() const {
  CheckSelection("DnaSelection", DnaSelection, MaxDnaSites);
  // Ten sites allow 4 codons, the last one incomplete.
  CheckSelection("AASelection", AASelection, (MaxDnaSites - 1) / 3 + 1);
}

}  // namespace zova
