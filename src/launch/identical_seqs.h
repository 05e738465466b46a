#pragma once
// The check for identical sequences before a Velocron analysis, which such
// pairs can disturb: every pair of identical prepared sequences is found,
// and when there is one the user is asked whether to go on.
//
// Each sequence is summarised first by its Shannon entropy over its sites
// (TShannonEntropy of the data model, shared with the data set's own
// identity tests); only pairs of equal entropy are compared character by
// character. Identical sequences have exactly equal entropies, so the
// filter loses no pair.
//
// A pair is written "later=earlier" (input order) and pairs are listed by
// the earlier sequence, then the later one. Sequences of different lengths
// are never identical, and no sequence is read past its own end. Nothing
// here pumps events; progress of the string form is reported at most every
// 200 ms.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"

namespace zova {

class IRuntimeProgress;
class TAnalysisInfo;

class TFindIdenticalSeqs {
 public:
  explicit TFindIdenticalSeqs(bool AminoAcid) : FAminoAcid(AminoAcid) {}
  // Sequences of one string each; the comparison runs over the first one's length.
  TStringList FindIdenticalSequences(const TStringList& Seqs, const TStringList& Names, IRuntimeProgress* Progress);
  // Raw sequences of NoOfSites characters each; entropies within 1e-12 count as equal.
  TStringList FindIdenticalSequences(const std::vector<const char*>& Seqs, const TStringList& Names,
                                     int32_t NoOfSites);

 private:
  // The entropy of each sequence over its first Length sites (fewer when it is shorter).
  void ComputeEntropies(const std::vector<const char*>& Seqs, const std::vector<int32_t>& Lengths, int32_t Length);

  bool FAminoAcid;
  std::vector<long double> FEntropies;
};

class TCheckAbortVelocron {
 public:
  explicit TCheckAbortVelocron(bool AminoAcid) : FAminoAcid(AminoAcid) {}
  // True: the user chose to stop.
  bool CheckAbortML(const TStringList& Seqs, const TStringList& Names, IRuntimeProgress* Progress);
  bool CheckAbortOLS(const std::vector<const char*>& Seqs, const TStringList& Names, int32_t NoOfSites);
  // False for an empty list; else asks about the first pair (Yes goes on).
  static bool CheckAbort(const TStringList& Pairs);

 private:
  bool FAminoAcid;
};

// The check on the descriptor's prepared sequences and taxon names.
bool CheckAbortForIdenticalSeqsML(const TAnalysisInfo& Info);
// The same on the distance coding of a least-squares run (MyDistSeqData,
// NoOfSites); false when there is nothing to compare.
bool CheckAbortForIdenticalSeqsLS(const TAnalysisInfo& Info);

}  // namespace zova
