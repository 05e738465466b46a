#pragma once
// TCodonTranslationSelectionMap keeps one rectangular selection of the
// alignment explorer in the nucleotide view and in the translated view and
// converts a selection made in either view into the other (sites 1-3 are
// codon 1, 4-6 codon 2 ...). Columns are 1-based sites (codons in the
// translated view), rows are sequences. The setters raise MaxDnaSites as
// needed and then Validate, which raises EZovaError at the first fault; the
// rectangles set before the check stay.

#include <cstdint>

namespace zova {

struct TSelectionRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  friend bool operator==(const TSelectionRect&, const TSelectionRect&) = default;
};

class TCodonTranslationSelectionMap {
 public:
  TCodonTranslationSelectionMap(int32_t ANumSeqs, int64_t AMaxDnaSites) : MaxDnaSites(AMaxDnaSites), NumSeqs(ANumSeqs) {}

  void SetMaxDnaSites(int64_t Value) { MaxDnaSites = Value; }
  void SetNumSeqs(int32_t Value) { NumSeqs = Value; }
  // A selection made in the nucleotide view; derives the codon columns.
  void SetCodingDnaSelection(const TSelectionRect& R);
  // A selection made in the translated view; derives the nucleotide columns.
  void SetAminoAcidSelection(const TSelectionRect& R);
  void Validate() const;

  TSelectionRect DnaSelection;
  TSelectionRect AASelection;
  int64_t MaxDnaSites;
  int32_t NumSeqs;  // kept for the caller; the checks do not use it
};

}  // namespace zova
