#pragma once
// Ordering and text of ancestral and expected state distributions: the two
// comparisons of state records, the quicksort that orders record pointers
// (its order of ties is the one users of the tables see, so any sort used
// here must leave ties exactly as it does), the permutation from the
// likelihood tree's state order (A T C G; A R N D C Q E G H I L K M F P S T
// W Y V) to alphabetical order, and the "Name=Prob" lines.
//
// Pure functions over the records they are given; re-entrant.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "likelihood/likelihood_tree.h"

namespace zova {

class TStringList;

// Decimals of the "Name=Prob" lines.
inline constexpr int32_t AncStateDecimals = 6;
inline constexpr int32_t ExpectedStateDecimals = 10;

// The most probable sequence of one internal node (-1 and empty when unset).
struct TAncestralSeq {
  int32_t NodeIndex = -1;
  std::string Seq;
};
using TAncestralSeqArray = std::vector<TAncestralSeq>;

// Receives the expected state probabilities of one site (from 1) of one tip.
using TTipStateProbsSink = std::function<void(int32_t Tip, int32_t Site, const TAncStateRecArray& Probs)>;

using TAncStateRecCompare = int (*)(const TAncStateRec* A, const TAncStateRec* B);

// 1 when A is less probable than B, -1 when more, 0 otherwise (also when
// either is NaN): sorting puts the most probable record first.
int CompareAncStateRecsByProb(const TAncStateRec* A, const TAncStateRec* B);
// Byte order of the names (alphabetical for the one-letter state names).
int CompareAncStateRecsByName(const TAncStateRec* A, const TAncStateRec* B);

// Sorts in place with the program's quicksort (middle pivot, not stable):
// four equal nucleotide records in the order A, T, C, G come out C, G, A, T.
void SortAncStateRecs(std::vector<TAncStateRec*>& Items, TAncStateRecCompare Compare);

// For each alphabetical position, the position of that state in the
// likelihood tree's order: 4 entries for 4 states, else the 20 of amino acids.
std::span<const int32_t> AlphabeticalStateOrder(int32_t NoOfStates);

// Name "=" and Prob in fixed notation with Decimals decimals ("A=0.500000").
std::string AncStateLine(const TAncStateRec& Rec, int32_t Decimals);

// Clears List and adds one line per record, most probable first.
void AddAncStateLinesByProb(std::vector<TAncStateRec>& Recs, int32_t Decimals, TStringList& List);

// The comparison handed to TStringList::CustomSort: case-insensitive order
// of the names (text before "=") of lines Index1 and Index2.
int SortAlpha(const TStringList& List, int32_t Index1, int32_t Index2);

}  // namespace zova
