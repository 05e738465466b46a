#pragma once
// The Fitch kernels of every parsimony count.
//
// State sets are bit-sliced: the sets of one node over m sites are
// ceil(m / 64) blocks, each of P words (P = 4 state planes for nucleotides in
// the order A, T, C, G; 20 for amino acids in the order A C D E ... W Y); bit j
// of plane p in block b says whether state p belongs to the set at site
// 64 b + j. Block b occupies words [b P, b P + P). Sites beyond m (padding)
// hold every state, so they never cost a step.
//
// Site weights, when given, are bit planes too: plane k (k = 0 .. K-1) holds
// bit k of every site's weight, block b of plane k at W[k * NoOfBlocks + b].
// Without weights (W null or K = 0) every step counts 1.
//
// The kernels never allocate, lock or throw. Out must not alias A, B or C.
// GetFitchKernels picks, once per process, the build that the processor runs
// fastest (AVX2 with POPCNT when present, else the portable build); the
// portable build stays available as the reference of the tests.

#include <cstdint>

namespace zova {

// One step of an operation list: Out := the Fitch sets of A and B.
struct TFitchOp {
  uint64_t* Out;
  const uint64_t* A;
  const uint64_t* B;
};

struct TFitchKernels {
  // Out := the Fitch set of A and B at every site (the intersection when it is
  // not empty, else the union); returns the weighted number of unions.
  int64_t (*Fitch)(uint64_t* Out, const uint64_t* A, const uint64_t* B, int32_t NoOfBlocks, const uint64_t* W,
                   int32_t NoOfWPlanes);
  // The weighted steps of Fitch(A, B) without writing the sets.
  int64_t (*Count)(const uint64_t* A, const uint64_t* B, int32_t NoOfBlocks, const uint64_t* W, int32_t NoOfWPlanes);
  // Steps of joining a subtree with sets A to a branch whose lower end has
  // sets B and whose upper side has sets C: steps(A, B) + steps(Fitch(A, B), C).
  int64_t (*Join)(const uint64_t* A, const uint64_t* B, const uint64_t* C, int32_t NoOfBlocks, const uint64_t* W,
                  int32_t NoOfWPlanes);
  // Number of real sites (all sites, unweighted) at which A and B share no state.
  int64_t (*Disjoint)(const uint64_t* A, const uint64_t* B, int32_t NoOfBlocks);
  // Out := the Fitch sets of A and B for each operation in turn, without
  // counting; an operation may read what an earlier one wrote.
  void (*SetsList)(const TFitchOp* Ops, int32_t NoOfOps, int32_t NoOfBlocks);
  // Out[j NoOfBlocks + b] := the sites of block b where A and S_j share no
  // state, for the NoOfSets sets S_j stored one after the other in Sets.
  void (*MissMasks)(const uint64_t* A, const uint64_t* Sets, int32_t NoOfSets, uint64_t* Out, int32_t NoOfBlocks);
  // The fewest weighted sites of Miss_j AND Mask among NoOfSets masks Miss_j
  // (NoOfBlocks words each, one after the other); the sites of every
  // Miss_j AND Mask are ORed into Hits. 0 when NoOfSets is 0.
  int64_t (*MinMaskedCount)(const uint64_t* Miss, int32_t NoOfSets, const uint64_t* Mask, uint64_t* Hits,
                            int32_t NoOfBlocks, const uint64_t* W, int32_t NoOfWPlanes);
};

// P must be 4 or 20; anything else raises EZovaError.
const TFitchKernels& GetFitchKernels(int32_t NoOfStatePlanes);
const TFitchKernels& GetPortableFitchKernels(int32_t NoOfStatePlanes);
// Whether GetFitchKernels hands out the AVX2 build on this processor.
bool FitchKernelsUseAvx2();

}  // namespace zova
