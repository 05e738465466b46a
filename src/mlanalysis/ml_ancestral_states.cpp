/*
 * Orders state records and turns them into text lines. AddAncStateLinesByProb takes pointers to
 * the caller's records, sorts them through SortAncStateRecs with a comparison function, and
 * formats each with AncStateLine; the remaining functions supply state orders and name
 * comparisons.
 */
#include "mlanalysis/ml_ancestral_states.h"

#include <utility>

#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"

namespace zova {

namespace {

// Each entry is an index into the likelihood tree's order. For A T C G, reading positions 0, 2, 3,
// 1 gives A, C, G, T.
constexpr int32_t NucAlphabetical[4] = {0, 2, 3, 1};
constexpr int32_t AminoAlphabetical[20] = {0, 4, 3, 6, 13, 7, 8, 9, 11, 10, 12, 2, 14, 5, 1, 15, 16, 19, 17, 18};

void QuickSortAncStates(std::vector<TAncStateRec*>& a, int32_t lo, int32_t hi, TAncStateRecCompare Compare) {
  while (lo < hi) {
    // This copies the record's pointer, so the pivot stays the same record while the slots are
    // swapped.
    const TAncStateRec* Pivot = a[static_cast<size_t>((lo + hi) / 2)];
    int32_t i = lo, j = hi;
    do {
      while (Compare(Pivot, a[static_cast<size_t>(i)]) > 0) ++i;
      while (Compare(Pivot, a[static_cast<size_t>(j)]) < 0) --j;
      // Equal records are swapped too, which fixes the order of ties: A T C G becomes G T C A,
      // then G C T A, and sorting both halves gives C G A T. Skipping equal records would change
      // the tables.
      if (i <= j) {
        std::swap(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    // Recurse into the smaller part, loop over the larger.
    if (j - lo < hi - i) {
      if (lo < j) QuickSortAncStates(a, lo, j, Compare);
      lo = i;
    } else {
      if (i < hi) QuickSortAncStates(a, i, hi, Compare);
      hi = j;
    }
  }
}

}  // namespace

int CompareAncStateRecsByProb(const TAncStateRec* A, const TAncStateRec* B) {
  if (A->Prob < B->Prob) return 1;
  if (A->Prob > B->Prob) return -1;
  return 0;
}

int CompareAncStateRecsByName(const TAncStateRec* A, const TAncStateRec* B) {
  const int c = A->Name.compare(B->Name);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void SortAncStateRecs(std::vector<TAncStateRec*>& Items, TAncStateRecCompare Compare) {
  if (Items.size() > 1) QuickSortAncStates(Items, 0, static_cast<int32_t>(Items.size()) - 1, Compare);
}

std::span<const int32_t> AlphabeticalStateOrder(int32_t NoOfStates) {
  if (NoOfStates == 4) return NucAlphabetical;
  return AminoAlphabetical;
}

std::string AncStateLine(const TAncStateRec& Rec, int32_t Decimals) {
  return Rec.Name + "=" + FormatFixed(Rec.Prob, Decimals);
}

void AddAncStateLinesByProb(std::vector<TAncStateRec>& Recs, int32_t Decimals, TStringList& List) {
  List.Clear();
  std::vector<TAncStateRec*> Order;
  Order.reserve(Recs.size());
  // Only pointers are sorted, so Recs keeps its own order; it must not be resized while Order is
  // in use.
  for (TAncStateRec& r : Recs) Order.push_back(&r);
  SortAncStateRecs(Order, CompareAncStateRecsByProb);
  for (const TAncStateRec* r : Order) List.Add(AncStateLine(*r, Decimals));
}

int SortAlpha(const TStringList& List, int32_t Index1, int32_t Index2) {
  return CompareText(List.Names(Index1), List.Names(Index2));
}

}  // namespace zova
