#pragma once
// Maximum composite likelihood distances of nucleotide sequences: all
// pairwise distances at once, maximising the sum over pairs of each pair's
// log likelihood of its observed proportions of purine transitions,
// pyrimidine transitions, transversions and identical sites under the
// Tamura-Nei model (optionally with the two rate ratios estimated jointly,
// optionally with gamma rates among sites). The HKY, Tamura 3-parameter and
// Kimura 2-parameter forms tie the ratios and constrain the frequencies.
//
// Sequences: aligned strings (site count = length of the first; a site beyond
// a shorter string is not comparable); A, C, G, T/U in either case are bases,
// anything else drops the site from that pair only. Site weights are indexed
// by site from 1 (entry 0 unused; 0 drops the site), or null for weight 1.
//
// D (square, at least n taxa) receives both triangles; the diagonal is not
// written. A pair without any comparable site, or whose observed differences
// lie beyond what the model can produce at any distance (the likelihood
// rises without bound), gets InvalidDistValue and a line in the report.
// Every function returns true only when every distance was estimated and the
// iteration converged. No state: safe on several threads with their own data.

#include <cstdint>
#include <string>
#include <vector>

#include "common/distance_matrix.h"
#include "common/zova_consts.h"

namespace zova {

class TStringList;

// Passes over all pairs before the estimation gives up.
inline constexpr int32_t MaxMCLIterations = 1000;

struct TMCLReport {
  int32_t MaxIterations = MaxMCLIterations;  // the limit of this run (set by the caller)
  bool Converged = true;
  int32_t Iterations = 0;
  double LnL = 0.0;                   // the final composite log likelihood
  std::vector<std::string> Messages;  // why a distance is missing, or why the estimation stopped
};

// Rate ratios estimated with the distances and returned in k1, k2 (at most 100).
bool TN93MCLDistanceParams(const TStringList& Seqs, PDistanceMatrix& D, long double& k1, long double& k2,
                           const PArrayOfInt* SiteWeights, TMCLReport* Report = nullptr);
bool TN93MCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k1, long double k2,
                     const PArrayOfInt* SiteWeights, TMCLReport* Report = nullptr);
bool TN93GammaMCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k1, long double k2, long double a,
                          const PArrayOfInt* SiteWeights, TMCLReport* Report = nullptr);
bool HKYMCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k, const PArrayOfInt* SiteWeights,
                    TMCLReport* Report = nullptr);
bool HKYGammaMCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k, long double a,
                         const PArrayOfInt* SiteWeights, TMCLReport* Report = nullptr);
// Frequencies A = T = (fA + fT) / 2 and C = G = (fC + fG) / 2.
bool T3MCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k, const PArrayOfInt* SiteWeights,
                   TMCLReport* Report = nullptr);
bool T3GammaMCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k, long double a,
                        const PArrayOfInt* SiteWeights, TMCLReport* Report = nullptr);
// Frequencies 0.25 each.
bool K2MCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k, const PArrayOfInt* SiteWeights,
                   TMCLReport* Report = nullptr);
bool K2GammaMCLDistance(const TStringList& Seqs, PDistanceMatrix& D, long double k, long double a,
                        const PArrayOfInt* SiteWeights, TMCLReport* Report = nullptr);

}  // namespace zova
