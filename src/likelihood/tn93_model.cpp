/*
 * Estimates, refines and stores the two transition ratios of the TN93 model, and offers its
 * estimation steps as free functions and a functor that take a model or its frequencies. Sequences
 * become neighbour-pair tables, the tables become moment terms whose sums give the starting
 * ratios, and the summed composite likelihood of the same tables then guides the refinement. The
 * order matters: frequencies must be in the named fields before the moments are taken, and the
 * ratios must be set before the functor is built, since it fixes its distances at that point.
 */
#include "likelihood/tn93_model.h"

#include <cmath>

#include "common/string_list.h"
#include "gamma/discrete_gamma.h"
#include "likelihood/model_info.h"
#include "likelihood/model_steps.h"

namespace zova {

std::vector<PMatrixOfExtended> NeighbourPairTables(TGammaRateVariationModel& Model, const TStringList& Seqs) {
  const int32_t n = Seqs.Count();
  PArrayOfLongint3D Pairs;
  CreateArrayOfLongint3D(Pairs, n, 4);
  long double Sum1 = 0.0L, Sum2 = 0.0L;
  int64_t N1 = 0, N2 = 0;
  Model.GetParamsFromSeqs(Seqs, &Pairs, Sum1, Sum2, N1, N2);
  // InitGamma takes the sums and counts that GetParamsFromSeqs has just filled in, so the two
  // calls cannot be swapped.
  Model.InitGamma(Sum1, Sum2, N1, N2);
  std::vector<PMatrixOfExtended> M(static_cast<size_t>(n), PMatrixOfExtended(4));
  for (size_t k = 0; k < M.size(); ++k)
    for (int32_t i = 0; i < 4; ++i)
      for (int32_t j = 0; j < 4; ++j) M[k][i][j] = Pairs[k][static_cast<size_t>(i)][static_cast<size_t>(j)];
  return M;
}

void ForEachTransitionMoment(const std::vector<PMatrixOfExtended>& M, const TNucleotideFreqs& F,
                             const std::function<void(long double aR, long double aY, long double v)>& Use) {
  using namespace nuc;
  // Both products are divisors below. If either is 0 no table is used at all, even for the other
  // ratio, and a caller sees sums of 0.
  if (!(F.FreqA * F.FreqG > 0.0L) || !(F.FreqT * F.FreqC > 0.0L)) return;
  for (const PMatrixOfExtended& m : M) {
    long double P1 = m[A][G] + m[G][A];
    long double P2 = m[T][C] + m[C][T];
    long double Q = 0.0L, Total = P1 + P2;
    for (int32_t i = 0; i < 4; ++i) {
      Total += m[i][i];
      for (int32_t j = 0; j < 4; ++j)
        if (IsTransversion(i, j)) Q += m[i][j];
    }
    Total += Q;
    // The tables count pairs: anything short of one is none.
    if (Total < 1e-12L) continue;
    P1 /= Total;
    P2 /= Total;
    Q /= Total;
    const long double w1 = F.FreqR * P1 / (2.0L * F.FreqA * F.FreqG) + Q / (2.0L * F.FreqR);
    const long double w2 = F.FreqY * P2 / (2.0L * F.FreqT * F.FreqC) + Q / (2.0L * F.FreqY);
    const long double z = Q / (2.0L * F.FreqR * F.FreqY);
    // All three logarithms need positive arguments; written as negations, the tests drop a NaN as
    // well.
    if (!(w1 < 1.0L) || !(w2 < 1.0L) || !(z < 1.0L)) continue;
    // With frequencies 0.25, P1 = P2 = 0.05 and Q = 0.1, w1 and w2 are 0.3 and z is 0.2. Then aR =
    // aY = 0.490 and v = 0.223, so this table alone puts both ratios at 2.20.
    Use(-(std::log(1.0L - w1) - F.FreqY * std::log(1.0L - z)) / F.FreqR,
        -(std::log(1.0L - w2) - F.FreqR * std::log(1.0L - z)) / F.FreqY, -std::log(1.0L - z));
  }
}

TSummedCompositeLikelihood::TSummedCompositeLikelihood(TGammaRateVariationModel& Model,
                                                       const std::vector<PMatrixOfExtended>& M)
    : FModel(Model), FM(M), FD(M.size()) {
  // Distances are computed once, under the parameters of this moment, and later calls reuse them
  // while the ratios move. The model and the tables are held by reference and must outlive this
  // object.
  for (size_t k = 0; k < M.size(); ++k) FD[k] = Model.ComputeDistance(M[k], true);
}

long double TSummedCompositeLikelihood::operator()() const {
  long double L = 0.0L;
  for (size_t k = 0; k < FM.size(); ++k) L += FModel.CompositeLikelihood(FM[k], true, FD[k]);
  return L;
}

TTN93Model::TTN93Model(long double Gamma, bool UseInvar, int32_t NoOfRates)
    : TTamuraNeiFamilyModel(Gamma, UseInvar, NoOfRates) {}

void TTN93Model::Assign(const TGammaRateVariationModel& Source) {
  TTamuraNeiFamilyModel::Assign(Source);
  // A source of another type has no such ratios to give, so the present ones stay.
  if (const auto* Tn = dynamic_cast<const TTN93Model*>(&Source)) {
    KappaR = Tn->KappaR;
    KappaY = Tn->KappaY;
  }
}

long double TTN93Model::PatternBias() const {
  auto Sq = [](long double x) { return (0.25L - x) * (0.25L - x); };
  return (Sq(FreqA) + Sq(FreqG)) * KappaR + (Sq(FreqT) + Sq(FreqC)) * KappaY;
}

long double TTN93Model::CompositeLikelihood(const PMatrixOfExtended& N, bool UseGamma, long double D) {
  return FamilyCompositeLikelihood(N, UseGamma, D, false);
}

void TTN93Model::SetParamsFromSeqs(const TStringList& Seqs) {
  using namespace nuc;
  const std::vector<PMatrixOfExtended> M = NeighbourPairTables(*this, Seqs);
  TakeFreqsFromBase();
  RequireTwoBases(FFreq);
  const bool PurinesSeen = FreqA * FreqG > 0.0L;
  const bool PyrimidinesSeen = FreqT * FreqC > 0.0L;

  // Moment estimates from the proportions of the two transition kinds and
  // of transversions in every table.
  KappaR = KappaY = 0.0L;
  long double V = 0.0L;
  ForEachTransitionMoment(M, *this, [&](long double aR, long double aY, long double v) {
    // A negative term is left out of its sum, but the table's v still counts below, so such a
    // table acts as one with a ratio of 0 and pulls the estimate down.
    if (aR > 0.0L) KappaR += aR;
    if (aY > 0.0L) KappaY += aY;
    V += v;
  });
  if (V > 0.0L) {
    KappaR /= V;
    KappaY /= V;
  } else {
    KappaR = KappaY = 1.0L;
  }

  // Newton steps on both ratios over the summed composite likelihoods, with
  // the distances of the starting ratios held.
  const TSummedCompositeLikelihood SumCL(*this, M);
  long double L = SumCL();
  for (int32_t It = 0; It < FMaxIter; ++It) {
    const long double LStart = L;
    // A ratio of 0 or one whose bases are absent is passed over. The rounds end once L moves by
    // less than FDeltaL over both ratios, or after FMaxIter rounds.
    if (PurinesSeen && KappaR > 1e-12L) RefineRatioOnSum(KappaR, L, SumCL);
    if (PyrimidinesSeen && KappaY > 1e-12L) RefineRatioOnSum(KappaY, L, SumCL);
    if (std::fabs(L - LStart) < FDeltaL) break;
  }
  FParamsInitialized = true;
}

void TTN93Model::AddFitParams(std::vector<TFitParam>& Params) {
  // The same conditions as in SetParamsFromSeqs decide which ratios are fitted, so the list may
  // gain two, one or no entries. The accessors capture this model by pointer and must not be used
  // after it is gone.
  if (FreqA * FreqG > 0.0L && KappaR > 1e-12L)
    Params.push_back({MinFittedRatio, MaxFittedRatio, [this] { return KappaR; }, [this](long double v) { KappaR = v; }});
  if (FreqT * FreqC > 0.0L && KappaY > 1e-12L)
    Params.push_back({MinFittedRatio, MaxFittedRatio, [this] { return KappaY; }, [this](long double v) { KappaY = v; }});
}

void TTN93Model::GetInfo(TModelInfo* MI) const {
  if (MI) FillFamilyInfo(MI, "TN93", "Tamura-Nei (1993) model", 5);
}

void TTN93Model::WriteToFile(std::ostream& F) const { WriteFamilyBlock(F, TN93ModelBlockVersion, {KappaR, KappaY}); }

bool TTN93Model::ReadFromFile(std::istream& F, bool IsExtended) {
  // The order must match the list in WriteToFile, as the block holds bare values and a swap would
  // exchange the ratios unnoticed.
  return ReadFamilyBlock(F, IsExtended, {&KappaR, &KappaY});
}

}  // namespace zova
