/*
 * Codes pairs of sequences and computes one distance per consecutive pair of a list. The
 * preparation functions share one template that filters and maps positions, differing in the
 * letters they keep and the code table. ComputePairwiseDistances sets up a single two-sequence
 * computer, then for each pair points it at freshly coded arrays, runs it and reads the result
 * from a shared 2 x 2 matrix.
 */
#include "distance/distance_utilities.h"

#include <algorithm>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "common/char_codes.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "distance/amino_dist.h"
#include "distance/nuc_dist.h"

namespace zova {

namespace {

// IsKept sees the raw letters and is consulted only under a deletion option; otherwise gaps and
// ambiguous letters stay in as whatever code Map gives them. A position is dropped from both
// sequences together, which keeps the arrays aligned.
template <class TIsKept, class TMap>
TCodedPair PreparePair(const TSequence& Seq1, const TSequence& Seq2, TDataSubsetOptions Options, int32_t& NoOfSites,
                       TIsKept IsKept, TMap Map) {
  const std::string& a = Seq1.GetSeqData();
  const std::string& b = Seq2.GetSeqData();
  const bool deletion = Options.Contains(dsoCompleteDeletion) || Options.Contains(dsoPairwiseDeletion);
  // Aligned texts have one length; a shorter one ends the pair.
  const size_t length = std::min(a.size(), b.size());
  TCodedPair pair;
  pair[0].reserve(length + 1);
  pair[1].reserve(length + 1);
  for (size_t k = 0; k < length; ++k) {
    if (deletion && (!IsKept(a[k]) || !IsKept(b[k]))) continue;
    pair[0].push_back(Map(a[k]));
    pair[1].push_back(Map(b[k]));
  }
  // Taken before the spare cell is appended, so that cell is not counted as a site.
  NoOfSites = static_cast<int32_t>(pair[0].size());
  pair[0].push_back(0);
  pair[1].push_back(0);
  return pair;
}

bool IsBaseLetter(char c) {
  switch (c) {
    case 'A': case 'C': case 'G': case 'T': case 'U':
    case 'a': case 'c': case 'g': case 't': case 'u':
      return true;
    default:
      return false;
  }
}

}  // namespace

TCodedPair PrepareRnaDataForDistAnalysis(const TSequence& Seq1, const TSequence& Seq2, TDataSubsetOptions Options,
                                         int32_t& NoOfSites) {
  return PreparePair(Seq1, Seq2, Options, NoOfSites, IsBaseLetter, [](char c) { return NucToDistMap(c); });
}

TCodedPair PrepareAminoDataForDistAnalysis(const TSequence& Seq1, const TSequence& Seq2, TDataSubsetOptions Options,
                                           int32_t& NoOfSites) {
  return PreparePair(
      Seq1, Seq2, Options, NoOfSites, [](char c) { return AminoToDistMap(c) < gdResiX; },
      [](char c) { return AminoToDistMap(c); });
}

std::vector<double> ComputePairwiseDistances(const TSequenceList& Seqs, const TAnalysisInfo& Info) {
  if (!Info.MyDistPack) throw EZovaError("Developer error: no distance options for the pairwise distances");
  const TDistPack& pack = *Info.MyDistPack;
  const bool isNuc = pack.DoesContain(gdOneNuc);
  if (!isNuc && !pack.DoesContain(gdAmino))
    throw EZovaError("Developer error: pairwise distances need nucleotide or amino-acid distance options");
  std::unique_ptr<TSeqDistBase> computer;
  if (isNuc)
    computer = std::make_unique<TNucDist>();
  else
    computer = std::make_unique<TAminoDist>();
  computer->SetDistPack(pack);
  computer->FNoOfSeqs = 2;
  computer->FRaiseOnInvalidDist = true;
  computer->FNoOfThreads = 1;
  PDistanceMatrix matrix = NewDistMatrix(2, true);
  // The computer writes through this pointer, so matrix has to stay alive and in place for the
  // whole loop.
  computer->FDistMat = &matrix;

  std::vector<double> result(static_cast<size_t>(Seqs.Count() / 2));
  for (size_t k = 0; k < result.size(); ++k) {
    const TSequence& a = *Seqs.GetItems(static_cast<int32_t>(2 * k));
    const TSequence& b = *Seqs.GetItems(static_cast<int32_t>(2 * k + 1));
    int32_t sites = 0;
    const TCodedPair pair = isNuc ? PrepareRnaDataForDistAnalysis(a, b, Info.SubsetOptions, sites)
                                  : PrepareAminoDataForDistAnalysis(a, b, Info.SubsetOptions, sites);
    // These pointers reach into pair, which lives for one pass only; they must be set again before
    // each computation.
    computer->FSequences = {pair[0].data(), pair[1].data()};
    computer->FNoOfSites = sites;
    // Composite likelihood needs the simultaneous route, since the pairwise dispatch in TNucDist
    // computes nothing for gdMCL.
    if (isNuc && pack.DoesContain(gdMCL))
      computer->ComputeDistancesSE();
    else
      computer->ComputeDistances();
    result[k] = matrix[1][0];
  }
  return result;
}

}  // namespace zova
