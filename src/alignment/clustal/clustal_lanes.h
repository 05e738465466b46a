#pragma once
// The vector passes of the pairwise stage: the forward and reverse passes of
// a batch of pairs that share their first sequence (one pair per lane), and
// the striped Myers-Miller half passes. Every cell gets the value the scalar
// passes give it, so the results are the same at every width.

#include <cstdint>
#include <vector>

#include "alignment/clustal/clustal_lane_jobs.h"
#include "alignment/clustal/clustal_matrices.h"

namespace zova {

// The end of a pair's best local alignment: the first cell, in row order, of
// the highest score.
struct TClustalLocalEnd {
  int32_t Best = 0, Se1 = 0, Se2 = 0;
  int32_t Sb1 = 1, Sb2 = 1;  // its start, once the reverse pass has run
};

// One worker's scratch for the vector passes, grown as needed and reused.
struct TClustalLaneScratch {
  std::vector<int32_t> Prof, HH, DD;  // the batched passes
  std::vector<int32_t> PerLane;       // their values lane by lane
  std::vector<int8_t> Slot;
  std::vector<int32_t> SProf, SH, SE, STH, STD;  // the striped half passes
  std::vector<uint8_t> SRows, SCols;
};

// Lanes of the batched passes: Requested 0 as many as the processor takes
// (16 with AVX-512, 8 with AVX2, 1: one pair at a time); 1, 8 or 16 that many
// where the processor has AVX2 (16 without AVX-512 runs as two halves of 8,
// so tests run the AVX-512 code on any AVX2 processor).
int32_t ClustalPairLanes(int32_t Requested);

// The forward passes of Count (2..Lanes) pairs: a (length N) against Bs[l]
// (length Ms[l]), gap opening Gs[l], extension GH.
void ClustalForwardLanes(int32_t Lanes, const TClustalScoreMatrix& Mat, TClustalLaneScratch& S, const uint8_t* A,
                         int32_t N, const uint8_t* const* Bs, const int32_t* Ms, const int32_t* Gs, int32_t GH,
                         int32_t Count, TClustalLocalEnd* Out);

// The reverse passes of the same batch: the start of each end in Ends.
void ClustalReverseLanes(int32_t Lanes, const TClustalScoreMatrix& Mat, TClustalLaneScratch& S, const uint8_t* A,
                         const uint8_t* const* Bs, const int32_t* Gs, int32_t GH, int32_t Count,
                         TClustalLocalEnd* Ends);

// One half of a Myers-Miller step in striped order over Lanes lanes: Count
// rows of the first sequence (Rows[0], Rows[Step], ...; Step 1 forward, -1
// backward) against the N columns of the second (Cols[j] the residue of
// column j), from the boundary column (0 forward, N backward). H ends with
// the best score of each column, D with the best ending in a gap of the first
// sequence; EndGap opens the boundary.
void ClustalStripedHalfPass(int32_t Lanes, int32_t Step, const TClustalScoreMatrix& Mat, int32_t G, int32_t GH,
                            TClustalLaneScratch& S, int32_t* H, int32_t* D, const uint8_t* Rows, int32_t Count,
                            const uint8_t* Cols, int32_t N, int32_t EndGap);

// The 16-lane primitives of the AVX2 file (two halves of 8) or, Avx512, of the
// AVX-512 file; empty where the processor lacks the instruction set.
TClustalLanePrimitives ClustalLanePrimitives(bool Avx512);

}  // namespace zova
