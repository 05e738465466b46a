// Codon translation of the alignment grid and its way back.

#include <algorithm>
#include <cmath>

#include "alignment/align_grid.h"
#include "alignment/align_grid_wait.h"

namespace zova {
namespace {

// Gives the base's place in the order T, C, A, G, which GetAA uses as a digit; U counts as T.
// Anything else, gaps and ambiguity codes included, gives -1.
int BaseIndex(char C) {
  switch (C) {
    case 'T': case 't': case 'U': case 'u': return 0;
    case 'C': case 'c': return 1;
    case 'A': case 'a': return 2;
    case 'G': case 'g': return 3;
    default: return -1;
  }
}

}  // namespace

char TAlignGrid::GetAA(const char* Codon) const {
  if (Codon[0] == '-' && Codon[1] == '-' && Codon[2] == '-') return '-';
  const int a = BaseIndex(Codon[0]), b = BaseIndex(Codon[1]), c = BaseIndex(Codon[2]);
  // A partly gapped codon such as A-G, an ambiguity code, or a code table that does not hold 64
  // letters gives '?', so the index below stays in range.
  if (a < 0 || b < 0 || c < 0 || CodeTable.size() != 64) return '?';
  // The codon is a three-digit number in base 4: ATG gives 16 * 2 + 4 * 0 + 3 = 35.
  return CodeTable[static_cast<size_t>(16 * a + 4 * b + c)];
}

void TAlignGrid::Translate() {
  if (!GetIsDNA()) return;
  FDNASequences.clear();
  FDNASequences.reserve(static_cast<size_t>(GetNoOfSeqs()));
  FDNAMarks.clear();
  FDNAMarks.reserve(static_cast<size_t>(GetNoOfSeqs()));
  std::string protein;
  TGridWait wait("Translating DNA sequences");
  for (int32_t i = 0; i < GetNoOfSeqs(); ++i) {
    wait.Step([&] { return "Translating DNA sequences " + std::to_string(std::lround(100.0 * i / GetNoOfSeqs())) + "%"; });
    const std::string& dna = RowText(i);
    // The whole row is saved because a residue does not tell which codon it came from. With 7
    // bases the protein has 2 residues, and the seventh base survives only here.
    FDNASequences.push_back(dna);
    protein.resize(dna.size() / 3);
    for (size_t j = 0; j < protein.size(); ++j) protein[j] = GetAA(dna.data() + 3 * j);
    // A mark goes onto the codon that holds its base; its base is kept for the way back.
    TSequence& seq = *GetSequence(i);
    FDNAMarks.push_back(seq.MarkedSite);
    const int32_t codon = seq.MarkedSite > 0 ? (seq.MarkedSite - 1) / 3 + 1 : 0;
    // A mark on a leftover base has no residue: base 7 of 7 falls in codon 3 of 2, so the mark is
    // cleared here while FDNAMarks keeps it.
    seq.MarkedSite = codon <= static_cast<int32_t>(protein.size()) ? codon : 0;
    std::lock_guard<std::mutex> lock(FRowsLock);
    Text(i) = protein;
  }
  SetIsDNA(false);
  FTranslated = true;
  LoseSavedState();
  FCol = FFixedCols;
  FRow = FFixedRows;
  FSelection = {FCol, FRow, FCol, FRow};
  ResetColCount();
  UpdateHeaderString(1);
  Changed();
}

// Lays the saved codons out along the current protein row. Only gap or no gap matters in that row;
// the residue letters themselves are not read back.
void TAlignGrid::Untranslate() {
  if (!FTranslated) return;
  std::string built;
  TGridWait wait("Untranslating amino acid sequences");
  for (int32_t i = 0; i < GetNoOfSeqs(); ++i) {
    wait.Step([&] {
      return "Untranslating amino acid sequences " + std::to_string(std::lround(100.0 * i / GetNoOfSeqs())) + "%";
    });
    const std::string& dna = i < static_cast<int32_t>(FDNASequences.size()) ? FDNASequences[static_cast<size_t>(i)]
                                                                             : std::string();
    const std::string& row = RowText(i);
    built.clear();
    built.reserve(row.size() * 3);
    // Start of the next unused saved codon.
    size_t k = 0;
    // The marked base (0-based in the saved text) keeps its mark wherever it lands.
    const int64_t markedBase = i < static_cast<int32_t>(FDNAMarks.size()) ? FDNAMarks[static_cast<size_t>(i)] - 1 : -1;
    int32_t mark = 0;
    auto copy = [&](size_t At) {
      const size_t count = std::min<size_t>(3, dna.size() - At);
      if (markedBase >= static_cast<int64_t>(At) && markedBase < static_cast<int64_t>(At + count))
        mark = static_cast<int32_t>(built.size() + static_cast<size_t>(markedBase) - At + 1);
      built.append(dna, At, count);
    };
    auto gapCodonAt = [&](size_t At) { return At + 3 <= dna.size() && dna.compare(At, 3, "---") == 0; };
    for (char c : row) {
      if (c == '-') {
        built += "---";
        // A gap that was saved is used up, while a gap added since leaves k where it is: saved
        // ATGCCC with row M-P gives ATG---CCC.
        if (gapCodonAt(k)) k += 3;
      } else {
        while (gapCodonAt(k)) k += 3;
        // A residue beyond the saved codons adds nothing.
        if (k < dna.size()) copy(k);
        k += 3;
      }
    }
    // Appends the codons the row did not reach and a tail of one or two bases, leaving out gap
    // codons.
    for (; k < dna.size(); k += 3)
      if (!gapCodonAt(k)) copy(k);
    GetSequence(i)->MarkedSite = mark;
    std::lock_guard<std::mutex> lock(FRowsLock);
    Text(i) = built;
  }
  FDNASequences.clear();
  FDNAMarks.clear();
  FTranslated = false;
  SetIsDNA(true);
  LoseSavedState();
  FCol = FFixedCols;
  FRow = FFixedRows;
  FSelection = {FCol, FRow, FCol, FRow};
  ResetColCount();
  Changed();
}

}  // namespace zova
