#pragma once
// Distances of sequence pairs outside the usual analysis flow (the Strell
// query placement): the two sequences of a pair coded for a distance computer,
// and the distance of each consecutive pair of a sequence list under an
// analysis descriptor's options. Matrices as text and a matrix grown by a new
// taxon are in common/distance_matrix.h.
//
// Failures propagate: a pair whose distance cannot be computed raises the
// computer's EDistComputationError.

#include <array>
#include <cstdint>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

class TAnalysisInfo;
class TSequence;
class TSequenceList;

// The pair as two code arrays of NoOfSites codes each, plus one spare cell.
// Nucleotides are coded A 0, T/U 1, C 2, G 3, else 4; amino acids by residue
// code (X 20 for anything else). Under complete or pairwise deletion only the
// positions where both sequences hold an unambiguous letter are kept;
// otherwise every position of the shorter text.
using TCodedPair = std::array<std::vector<uint8_t>, 2>;
TCodedPair PrepareRnaDataForDistAnalysis(const TSequence& Seq1, const TSequence& Seq2, TDataSubsetOptions Options,
                                         int32_t& NoOfSites);
TCodedPair PrepareAminoDataForDistAnalysis(const TSequence& Seq1, const TSequence& Seq2, TDataSubsetOptions Options,
                                           int32_t& NoOfSites);

// The distance of pairs (0, 1), (2, 3), ... of Seqs (an odd last sequence is
// not used) under Info's distance options: nucleotide options code the
// sequences as nucleotides, amino-acid options as residues. Raises EZovaError
// when Info has no distance options or they are for neither kind of data.
std::vector<double> ComputePairwiseDistances(const TSequenceList& Seqs, const TAnalysisInfo& Info);

}  // namespace zova
