/*
 * Turns pairs of encoded protein sequences into distances, with variances for some models, or into
 * composition measures. PrepareSiteData packs the sequences and selects the eigen system once, and
 * ShareSiteDataWith passes both on to workers by shared pointer. DoPairwiseAnalysis counts sites
 * and differences with the packed kernel and fills the residue tallies only for the models that
 * read them. ComputeModelDistance then applies a closed formula or hands the pair matrix to
 * ComputeMatrixDist, which maximises the likelihood iteratively. The tallies, FCells and FCurD are
 * overwritten from pair to pair, so one object handles one pair at a time.
 */
#include "distance/amino_dist.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/dist_pack.h"
#include "common/char_codes.h"

namespace zova {

TAminoDist::TAminoDist() : FKernel(AminoPairCountKernel()) {}

std::unique_ptr<TSeqDistBase> TAminoDist::CreateWorkerCopy() const {
  auto copy = std::make_unique<TAminoDist>();
  copy->Assign(*this);
  return copy;
}

void TAminoDist::DoSimultaneousAnalysis(PDistanceMatrix& /*D*/, bool /*IsMainEstimate*/) {
  throw EZovaError("DoSimultaneousAnalysis only implemented for TNucDist");
}

void TAminoDist::PrepareSiteData() {
  FIterateLen = ComputeIterateLen();
  auto packed = std::make_shared<TPackedAminoSeqs>();
  packed->Pack(FSequences.data(), FNoOfSeqs, FIterateLen, HasFreqTable() ? &FFreqTable : nullptr);
  FPacked = std::move(packed);
  // Must be reset, because DoPairwiseAnalysis takes a non-null FModel as the sign that an
  // empirical model is in use.
  FModel = nullptr;
  const TAAModelTable* table = AminoModelTable(FDistModel);
  if (!table) return;
  if (!IsAminoModelWithDataFreqs(FDistModel)) {
    FModel = AminoModelEigen(FDistModel);
    return;
  }
  // "+F": the residue frequencies of all sequences under the current weights.
  TAAFrequencies freqs{};
  for (int32_t i = 0; i < FNoOfSeqs; ++i) {
    const uint8_t* seq = FSequences[static_cast<size_t>(i)];
    // Codes from 20 up are not counted, and the others move from alphabetical to model order. A
    // residue at a site of weight 3 adds 3.
    for (int32_t k = 0; k < FIterateLen; ++k)
      if (seq[k] < 20) freqs[static_cast<size_t>(ResidueToModelIndex[seq[k]])] += SiteWeight(k);
  }
  long double total = 0;
  for (long double f : freqs) total += f;
  if (total > 0)
    for (long double& f : freqs) f /= total;
  // With no counted residue the total is 0; passing null then falls back on the model's own
  // frequencies.
  FModel = std::make_shared<const TAminoModelEigen>(BuildAminoModelEigen(*table, total > 0 ? &freqs : nullptr));
}

std::string TAminoDist::UnimplementedOptions(bool Simultaneous) const {
  // The joint estimate has its own refusal (DoSimultaneousAnalysis).
  if (Simultaneous || FDistComponent == gdCommonSites || FCompositionMeasure != gdNone) return {};
  switch (FDistModel) {
    case gdNoOfDiff:
    case gdPropDist:
    case gdPoisson:
    case gdEqualInput:
    case gdTestRandom:
      return {};
    default:
      if (AminoModelTable(FDistModel)) return {};
      return NotImplementedMessage("amino-acid sequences", FDistModel);
  }
}

void TAminoDist::ShareSiteDataWith(TSeqDistBase& Worker) const {
  TSeqDistBase::ShareSiteDataWith(Worker);
  // The cast relies on the worker being a TAminoDist, which is what CreateWorkerCopy makes.
  auto& w = static_cast<TAminoDist&>(Worker);
  w.FPacked = FPacked;
  w.FModel = FModel;
}

void TAminoDist::DoPairwiseAnalysis(int32_t i, int32_t j) {
  if (!FPacked) PrepareSiteData();
  FIterateLen = ComputeIterateLen();
  const uint8_t* seq1 = FSequences[static_cast<size_t>(i)];
  const uint8_t* seq2 = FSequences[static_cast<size_t>(j)];
  TAminoPairCounts counts;
  FKernel(FPacked->Row(i), FPacked->Row(j), FPacked->NoOfWords(), counts);
  const int32_t L = counts.L, nd = counts.nd;

  if (FDistModel == gdTestRandom) {
    FResFreq.fill(0);
    for (int32_t k = 0; k < FIterateLen; ++k) {
      const uint8_t x = seq1[k], y = seq2[k];
      if (x > 19 || y > 19) continue;
      ++FResFreq[x];
      ++FResFreq[y];
    }
  }
  const bool empirical = FModel != nullptr;
  if (FDistModel == gdEqualInput || empirical) {
    for (auto& row : FPairMatrix) row.fill(0);
    FSeqResCount1.fill(0);
    FSeqResCount2.fill(0);
    for (int32_t k = 0; k < FIterateLen; ++k) {
      const uint8_t x = seq1[k], y = seq2[k];
      const int32_t w = SiteWeight(k);
      if (w == 0 || x > 19 || y > 19) continue;
      // The matrix is in model order for the eigen system, while the two count arrays keep
      // residue-code order. They are only summed over all 20 residues, so their order does not
      // matter.
      FPairMatrix[ResidueToModelIndex[x]][ResidueToModelIndex[y]] += w;
      FSeqResCount1[x] += w;
      FSeqResCount2[y] += w;
    }
  }

  // Answered before the test for L, because 0 common sites is a valid count here and not a
  // failure.
  if (FDistComponent == gdCommonSites) {
    FCurD = L;
    return;
  }
  // Set ahead of the checks so that a failing pair cannot keep the distance of the pair before it.
  FCurD = InvalidDistValue;
  if (L <= 0)
    SetErrorStatus(HC_NoCommonSites, "No common sites were found for the sequence pair (" + std::to_string(i + 1) +
                                         "," + std::to_string(j + 1) + ")." + NoCommonSitesExplanation);
  const long double p = static_cast<long double>(nd) / L;

  // The composition measures record their own failures and raise nothing.
  switch (FCompositionMeasure) {
    case gdDisparityIndexTest:
      ComputeDisparityIndexTest(nd, L, seq1, seq2, 20, gdResiX);
      return;
    case gdDisparityIndex:
      ComputeDisparityIndex(nd, L, seq1, seq2, 20, gdResiX);
      return;
    case gdCompositionDistance:
    case gdAlleleFreqDist:
      ComputeCompDist(nd, L, seq1, seq2, 20, gdResiX);
      return;
    default:
      break;
  }
  int32_t code = 0;
  if (!ComputeModelDistance(p, L, code)) {
    FCurD = InvalidDistValue;
    SetErrorStatus(code, "Some pairwise distances could not be estimated. For example, between sequences " +
                             std::to_string(i + 1) + " and " + std::to_string(j + 1) + ".");
  }
}

bool TAminoDist::ComputeModelDistance(long double p, int32_t L, int32_t& Code) {
  const long double q = 1 - p;
  const bool var = FVarType == gdAnalyticalVar;
  const long double a = FGammaPara;
  switch (FDistModel) {
    case gdNoOfDiff:
      // Differences are treated as binomial: 10 in 100 sites give p = 0.1 and variance 9 for the
      // count, 0.0009 for the proportion below.
      FCurD = static_cast<double>(p * L);
      if (var) FCurV = static_cast<double>(p * q * L);
      return true;
    case gdPropDist:
      FCurD = static_cast<double>(p);
      if (var) FCurV = static_cast<double>(p * q / L);
      return true;
    case gdPoisson:
      // The logarithm and the power grow without bound as q nears 0, so pairs differing at 99% of
      // their sites or more are refused. For p = 0.2 the distance is -ln 0.8 = 0.223, or 0.236
      // with gamma parameter 2.
      if (q <= 0.01L) {
        Code = FIsGamma ? HC_PoissonGammaFailed : HC_PoissonFailed;
        return false;
      }
      FCurD = static_cast<double>(FIsGamma ? a * (std::pow(q, -1 / a) - 1) : -std::log(q));
      if (var) FCurV = static_cast<double>(p / (q * L));
      return true;
    case gdEqualInput: {
      long double sumSq = 0, cross = 0;
      for (int r = 0; r < 20; ++r) {
        // m adds the two sequences' frequencies, twice their mean, hence the division by 4 below.
        // With 20 equally frequent residues m is 0.1, sumSq is 0.2 and b is 0.95.
        const long double m = static_cast<long double>(FSeqResCount1[r] + FSeqResCount2[r]) / L;
        sumSq += m * m;
        cross += static_cast<long double>(FSeqResCount1[r]) * FSeqResCount2[r];
      }
      const long double b = 1 - sumSq / 4;
      const long double bHet = FIsHetero ? 1 - cross / (static_cast<long double>(L) * L) : b;
      // bHet is tested first so that p is never divided by 0, as it would be when both sequences
      // consist of one and the same residue.
      if (bHet <= 0 || 1 - p / bHet <= 0.01L) {
        Code = HC_EqualInputFailed;
        return false;
      }
      const long double w = 1 - p / bHet;
      FCurD = static_cast<double>(FIsGamma ? b * a * (std::pow(w, -1 / a) - 1) : -b * std::log(w));
      return true;
    }
    case gdTestRandom: {
      long double total = 0, sumSq = 0;
      for (int32_t n : FResFreq) total += n;
      if (total > 0)
        for (int32_t n : FResFreq) sumSq += (n / total) * (n / total);
      // Observed identity minus the identity expected from the pair's pooled composition; a
      // positive value means more alike than chance.
      FCurD = static_cast<double>(q - sumSq);
      return true;
    }
    default:
      break;
  }
  if (!FModel) {  // refused before the pairs; kept so that a pair never passes without a distance
    Code = HC_Unexpected_Error;
    return false;
  }
  const double d = ComputeMatrixDist(FPairMatrix, L);
  if (d <= InvalidDistValue) {
    Code = HC_Unexpected_Error;
    return false;
  }
  FCurD = d;
  return true;
}

double TAminoDist::ComputePAMDist(const TAminoPairMatrix& F, int32_t L) {
  // The selected system stays in FModel after the call, so a later ComputeMatrixDist uses it too.
  FModel = AminoModelEigen(gdDayhoff);
  return ComputeMatrixDist(F, L);
}

double TAminoDist::ComputeJTTDist(const TAminoPairMatrix& F, int32_t L) {
  FModel = AminoModelEigen(gdJones);
  return ComputeMatrixDist(F, L);
}

double TAminoDist::ComputeMatrixDist(const TAminoPairMatrix& F, int32_t /*L*/) {
  if (!FModel) return InvalidDistValue;
  const TAminoModelEigen& m = *FModel;
  FCells.clear();
  for (int a = 0; a < 20; ++a)
    for (int b = 0; b < 20; ++b)
      if (F[a][b] != 0) FCells.push_back({a, b, F[a][b]});
  // Without a difference every term F_aa ln P_aa(t) falls from t = 0 on (each
  // P_aa is a sum of decaying terms, with or without gamma rates), so the
  // estimate is exactly 0, not the iteration's floor of 0.0001 PAM units.
  if (std::all_of(FCells.begin(), FCells.end(), [](const auto& c) { return c[0] == c[1]; })) return 0;

  const long double alpha = FGammaPara;
  // t is in PAM units, so the search starts at 0.1 substitutions per site. step serves only where
  // a Newton step cannot be used.
  long double t = 10, tPrev = 10, step = 5;
  bool diverged = false;
  std::array<long double, 20> e{}, d{}, dd{};
  for (int32_t n = 0; n < 20;) {
    for (int c = 0; c < 20; ++c) {
      const long double lambda = m.Eigs[c];
      if (FIsGamma) {
        // Averaging exp(lambda t) over gamma rates gives u to the power -alpha. Eigenvalues are
        // not positive and t is, so u stays at least 1 and its logarithm is defined. d and dd are
        // the first and second derivatives of e divided by e.
        const long double u = 1 - lambda * t / alpha;
        e[c] = std::exp(-alpha * std::log(u));
        d[c] = lambda / u;
        dd[c] = lambda * lambda * (1 / alpha + 1) / (u * u);
      } else {
        e[c] = std::exp(lambda * t);
        d[c] = lambda;
        dd[c] = lambda * lambda;
      }
    }
    long double d1 = 0, d2 = 0;
    bool bad = false;
    for (const auto& cell : FCells) {
      long double P = 0, P1 = 0, P2 = 0;
      for (int c = 0; c < 20; ++c) {
        // The rows of Probs carry the square roots of the frequencies, so the sum is the joint
        // probability of the residue pair at time t.
        const long double v = static_cast<long double>(m.Probs[c][cell[0]]) * m.Probs[c][cell[1]] * e[c];
        P += v;
        P1 += v * d[c];
        P2 += v * dd[c];
      }
      // Rounding can push a tiny probability to 0 or below, where the likelihood has no logarithm;
      // the search then turns back with half the step.
      if (P <= 0) {
        bad = true;
        continue;
      }
      const long double f = cell[2];
      d1 += f * P1 / P;
      d2 += f * (P2 / P - (P1 / P) * (P1 / P));
    }
    ++n;
    if (bad) {
      step = -step / 2;
      t += step;
    } else if (d2 < 0) {
      // Newton's step leads to a maximum only where the curvature is negative. Beyond 10000 units,
      // or 100 substitutions per site, the estimate counts as run away.
      t -= d1 / d2;
      if (t > 10000) {
        diverged = true;
        n = 20;
      } else if (std::fabs(t - tPrev) < 0.000001L) {
        n = 20;
      }
    } else {
      // Walks uphill: a step against the slope is halved and reversed, so 5 becomes -2.5 once d1
      // is negative.
      if ((d1 > 0 && step < 0) || (d1 < 0 && step > 0)) step = -step / 2;
      t += step;
    }
    if (t < 0.0001L && !diverged) t = 0.0001L;
    tPrev = t;
  }
  // A run-away estimate is no distance.
  if (diverged) return InvalidDistValue;
  return static_cast<double>(0.01L * t);
}

}  // namespace zova
