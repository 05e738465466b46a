#pragma once
// The model's p-distance matrix (TSubstitutionModel::ComputePDistanceMatrix)
// from the distance engine's packed pair counts: every sequence becomes bit
// planes once (site k packed as many times as its weight, a site below the
// model's coverage threshold not at all), and a pair is a few popcounts a
// word instead of two table look-ups a site. The counts are integers, so D
// holds exactly the numbers of the model's own loop, and so does the result.
//
// The rows of pairs are shared among Threads threads (interleaved, so the
// long rows are spread); each pair is written by one thread. The model is
// read (its codes, weights and coverage; SetSiteCover is called here) and
// must not change meanwhile. Raises what the model's loop raises: a matrix
// too small, a weight table shorter than the sequences.

#include <cstdint>

#include "common/distance_matrix.h"

namespace zova {

class TStringList;
class TSubstitutionModel;

// p-distances of all pairs into D (allocated for at least the number of
// sequences): weighted mismatches over comparable sites; -1 for a pair
// without any. True when every pair has at least 10 comparable sites.
bool ComputePackedPDistanceMatrix(TSubstitutionModel& Model, const TStringList& Seqs, PDistanceMatrix& D,
                                  int32_t Threads);

}  // namespace zova
