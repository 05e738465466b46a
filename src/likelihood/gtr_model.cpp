/*
 * Turns six exchange rates and four base frequencies into a rate matrix, its mean rate and a
 * decomposition, and computes transition probabilities from that stored result. The probability
 * methods do not look at RateParam, so a change of rates or frequencies takes effect only through
 * Rebuild. The base's FFreq feeds the matrix, while the four separate frequency members are copies
 * that TakeFreqsFromBase must refresh whenever FFreq changes. Fitting moves single rates through
 * callbacks that rebuild each time, then rescales them so that the largest is 1. Loading works on
 * local values first and commits them together.
 */
#include "likelihood/gtr_model.h"

#include <cmath>
#include <istream>
#include <limits>
#include <ostream>

#include "common/extended_io.h"
#include "common/session_io.h"
#include "common/string_list.h"
#include "gamma/discrete_gamma.h"
#include "likelihood/eigen_probabilities.h"
#include "likelihood/likelihood_tree_link.h"
#include "likelihood/model_info.h"
#include "likelihood/nucleotide_pairs.h"
#include "likelihood/tn93_model.h"

namespace zova {

namespace {

// The two bases of parameter k (0-based) in the model's fixed order.
constexpr int32_t GTRPair[6][2] = {{nuc::A, nuc::G}, {nuc::T, nuc::C}, {nuc::A, nuc::T},
                                   {nuc::A, nuc::C}, {nuc::T, nuc::G}, {nuc::C, nuc::G}};

// Q[i][j] = r_ij pi_j with rows summing to 0; returns the mean rate.
long double GTRRateMatrix(const TGTRModel::TRateParams& r, const PArrayOfExtended& Pi, PMatrixOfExtended& Q) {
  long double Mean = 0.0L;
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j) Q[i][j] = 0.0L;
  for (size_t k = 0; k < 6; ++k) {
    const int32_t a = GTRPair[k][0], b = GTRPair[k][1];
    // Each rate is weighted by the frequency of the base it leads to, so Pi[a] Q[a][b] equals
    // Pi[b] Q[b][a]. This balance is what makes the process reversible.
    Q[a][b] = r[k] * Pi[static_cast<size_t>(b)];
    Q[b][a] = r[k] * Pi[static_cast<size_t>(a)];
    // The factor 2 covers both directions of the pair. With all rates 1 and frequencies 0.25, six
    // terms of 0.125 give a mean of 0.75.
    Mean += 2.0L * Pi[static_cast<size_t>(a)] * Pi[static_cast<size_t>(b)] * r[k];
  }
  for (int32_t i = 0; i < 4; ++i) {
    long double Off = 0.0L;
    for (int32_t j = 0; j < 4; ++j)
      if (j != i) Off += Q[i][j];
    Q[i][i] = -Off;
  }
  return Mean;
}

}  // namespace

// Touches no model state, so callers can test a matrix before committing to it. Only the member
// selected by Absent is filled, and readers must check that flag first.
TGTRModel::TSystem TGTRModel::Decompose(const PMatrixOfExtended& Q, const PArrayOfExtended& Pi) {
  TSystem S;
  S.Absent = HasAbsentStates(Pi, 4);
  if (S.Absent)
    S.AbsentStates.Decompose(Q, Pi);
  else
    DecomposeRateMatrix(Q, Pi, S.Eigen);
  return S;
}

TGTRModel::TGTRModel(long double Gamma, bool UseInvar, int32_t NoOfRates)
    : TGammaRateVariationModel(Gamma, UseInvar, NoOfRates) {
  FSeqDataType = TSeqDataType::DNA;
  SetNoOfStates(4);
  TakeFreqsFromBase();
  Rebuild(RateParam);
}

void TGTRModel::Assign(const TGammaRateVariationModel& Source) {
  const auto* Gtr = dynamic_cast<const TGTRModel*>(&Source);
  if (!Gtr || Gtr == this) return;
  // The decomposition is copied below with the values it came from, so no Rebuild is needed.
  // FDecay is left out because it is refilled before each use.
  TGammaRateVariationModel::Assign(Source);
  FreqA = Gtr->FreqA;
  FreqT = Gtr->FreqT;
  FreqC = Gtr->FreqC;
  FreqG = Gtr->FreqG;
  MeanRate = Gtr->MeanRate;
  RateParam = Gtr->RateParam;
  RefParam = Gtr->RefParam;
  FreqsPositive = Gtr->FreqsPositive;
  RateMatrix = Gtr->RateMatrix;
  FSystem = Gtr->FSystem;
}

void TGTRModel::TakeFreqsFromBase() {
  using namespace nuc;
  FreqA = FFreq[A];
  FreqT = FFreq[T];
  FreqC = FFreq[C];
  FreqG = FFreq[G];
  FreqsPositive = FreqA > 0.0L && FreqT > 0.0L && FreqC > 0.0L && FreqG > 0.0L;
}

void TGTRModel::Rebuild(const TRateParams& r) {
  PMatrixOfExtended Q(4);
  const long double Mean = GTRRateMatrix(r, FFreq, Q);
  // Decompose may raise, so it runs before any member is assigned; matrix, mean and system
  // therefore always describe the same rates.
  FSystem = Decompose(Q, FFreq);
  RateMatrix = std::move(Q);
  MeanRate = Mean;
}

long double TGTRModel::ScaledLength(long double T) const {
  // With a single base present every product of two frequencies is 0, and so is the mean. Dividing
  // would give NaN at length 0, where the answer must be no change.
  if (MeanRate == 0.0L && FSystem.Absent) return T > 0.0L ? std::numeric_limits<long double>::infinity() : 0.0L;
  return T / MeanRate;
}

void TGTRModel::SetFreqs(long double FA, long double FT, long double FC, long double FG) {
  FFreq = {FA, FT, FC, FG};
  TakeFreqsFromBase();
  Rebuild(RateParam);
}

// Changes only the scale of the rates, and callers follow it with Rebuild. A tie keeps the first
// largest: {2, 4, 1, 1, 1, 1} becomes {0.5, 1, 0.25, 0.25, 0.25, 0.25} with RefParam 2.
void TGTRModel::Normalise() {
  size_t b = 0;
  for (size_t k = 1; k < 6; ++k)
    if (RateParam[k] > RateParam[b]) b = k;
  const long double Largest = RateParam[b];
  for (size_t k = 0; k < 6; ++k) RateParam[k] = k == b ? 1.0L : RateParam[k] / Largest;
  RefParam = static_cast<int32_t>(b) + 1;
}

void TGTRModel::SetParams(const TRateParams& r) {
  RateParam = r;
  Normalise();
  Rebuild(RateParam);
}

long double TGTRModel::PatternBias() const {
  // Dividing by the mean transversion rate cancels the common scale, so the result does not depend
  // on which rate is the reference.
  const long double m = (RateParam[3] + RateParam[2] + RateParam[4] + RateParam[5]) / 4.0L;
  if (m < 1e-12L) return 0.0L;
  auto Sq = [](long double x) { return (0.25L - x) * (0.25L - x); };
  return RateParam[0] / m * (Sq(FreqA) + Sq(FreqG)) + RateParam[1] / m * (Sq(FreqT) + Sq(FreqC));
}

void TGTRModel::ComputeProb(PMatrixOfExtended& P, long double T) {
  if (FSystem.Absent) return FSystem.AbsentStates.Probabilities(ScaledLength(T), 0.0L, 1.4e-14L, P);
  const PArrayOfExtended& L = FSystem.Eigen.Values();
  for (size_t m = 0; m < 4; ++m) FDecay[m] = std::exp(T * L[m] / MeanRate);
  EigenProbabilities(FSystem.Eigen, FDecay.data(), 1.4e-14L, P);
}

bool TGTRModel::ComputeProbBlocks(double* P, const long double* t, int32_t n) {
  if (FSystem.Absent) {
    // P holds n consecutive 4 by 4 blocks, so block k starts at entry 16 k.
    for (int32_t k = 0; k < n; ++k)
      FSystem.AbsentStates.Probabilities(ScaledLength(t[k]), 1.4e-14L, P + 16 * static_cast<size_t>(k));
    return true;
  }
  // Len limits n to MaxGammaCategories on this route.
  std::array<double, MaxGammaCategories> Len;
  for (int32_t k = 0; k < n; ++k) Len[static_cast<size_t>(k)] = static_cast<double>(t[k] / MeanRate);
  FSystem.Eigen.TransitionMatrices(Len.data(), n, 1.4e-14, P);
  return true;
}

void TGTRModel::ComputeProbWithGamma(PMatrixOfExtended& P, long double T) {
  const long double a = FGamma;
  if (FSystem.Absent) return FSystem.AbsentStates.Probabilities(ScaledLength(T), a, 0.0L, P);
  const PArrayOfExtended& L = FSystem.Eigen.Values();
  // The gamma average of exp(x) is (1 - x / a)^-a, with x the scaled exponent. For a 0.5 and x -1
  // it is 3^-0.5, about 0.58, against 0.37 without gamma. The shape must be above 0.
  for (size_t m = 0; m < 4; ++m) FDecay[m] = std::exp(-a * std::log(1.0L - T * L[m] / MeanRate / a));
  EigenProbabilities(FSystem.Eigen, FDecay.data(), 0.0L, P);
}

void TGTRModel::SetParamsFromSeqs(const TStringList& Seqs) {
  // The Tamura-Nei fit starts from this model's own counts and options.
  TTN93Model Start(0.0L, FUseInvar, FNoOfRates);
  Start.Assign(*this);
  Start.SetParamsFromSeqs(Seqs);
  // The base's Assign is named explicitly because this class's own ignores a source that is not a
  // TGTRModel. It brings in the base's estimates; the copies and rates are set next.
  TGammaRateVariationModel::Assign(Start);
  TakeFreqsFromBase();
  RateParam = {Start.GetKappaR(), Start.GetKappaY(), 1.0L, 1.0L, 1.0L, 1.0L};
  Normalise();
  Rebuild(RateParam);
  FParamsInitialized = true;
}

void TGTRModel::AddFitParams(std::vector<TFitParam>& Params) {
  // Every rate but the reference moves; the rates are relative, so the
  // reference fixes their scale.
  for (size_t l = 0; l < 6; ++l) {
    if (static_cast<int32_t>(l) + 1 == RefParam) continue;
    // FitOwnParam searches on a log scale and skips a value that is not positive, so a rate of 0
    // would never move.
    if (!(RateParam[l] > 0.0L)) RateParam[l] = MinFittedRatio;
    // The callbacks hold a pointer to this model and must not outlive it. The setter rebuilds at
    // once, so the next rescoring of the tree sees the new rate.
    Params.push_back({MinFittedRatio, MaxFittedRatio, [this, l] { return RateParam[l]; }, [this, l](long double v) {
                        RateParam[l] = v;
                        Rebuild(RateParam);
                      }});
  }
}

void TGTRModel::FitParametersRound(ILikelihoodTree& Tree) {
  FitParametersRoundUnscored(Tree);
  // The largest rate becomes the reference again; the likelihood is the same.
  Normalise();
  Rebuild(RateParam);
  // The tree is rescored only after Rebuild, so that its matrices come from the rescaled rates.
  Tree.ResetProb();
  Tree.SetLogLikelihood(Tree.ResetL1());
}

void TGTRModel::GetInfo(TModelInfo* MI) const {
  if (!MI) return;
  // Must come first: the names below are put in front of the suffixes it writes.
  TGammaRateVariationModel::GetInfo(MI);
  for (size_t i = 0; i < 4; ++i) MI->Freq[i] = static_cast<double>(FFreq[i]);
  MI->DataType = "DNA";
  MI->ModelName = "GTR" + MI->ModelName;
  MI->FullName = "General Time Reversible model" + MI->FullName;
  MI->NoOfParams = 8;
  MI->NoOfSamples = static_cast<uint64_t>(FNoOfSamples);
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j)
      if (i != j) MI->Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)] = static_cast<double>(RateMatrix[i][j]);
  const TRateParams& r = RateParam;
  MI->R = TsTvRatio(FreqG * FreqA * r[0] + FreqC * FreqT * r[1],
                    FreqT * FreqA * r[2] + FreqC * FreqA * r[3] + FreqG * FreqT * r[4] + FreqG * FreqC * r[5]);
}

void TGTRModel::WriteToFile(std::ostream& F) const {
  // ReadFromFile expects this exact order: base block, version, six rates, reference.
  TGammaRateVariationModel::WriteToFile(F);
  session_io::WriteInt32(F, GTRModelBlockVersion);
  for (long double r : RateParam) WriteExtended(F, r);
  session_io::WriteInt32(F, RefParam);
}

bool TGTRModel::ReadFromFile(std::istream& F, bool IsExtended) {
  try {
    TGammaBlock B;
    ReadGammaBlock(F, IsExtended, B);
    session_io::ReadInt32(F);  // block version; only version 1 exists
    TRateParams r{};
    for (long double& x : r) BlockReadExtendedType(F, x, IsExtended);
    const int32_t Ref = session_io::ReadInt32(F);
    if (Ref < 1 || Ref > 6) return false;
    // Decompose before anything changes, so that rates which cannot be
    // decomposed leave the model as it was.
    PMatrixOfExtended Q(4);
    // Uses the frequencies just read, not the model's, and must precede the move of B below.
    const long double Mean = GTRRateMatrix(r, B.Freqs, Q);
    TSystem S = Decompose(Q, B.Freqs);
    ApplyGammaBlock(std::move(B));
    RateParam = r;
    RefParam = Ref;
    TakeFreqsFromBase();
    RateMatrix = std::move(Q);
    MeanRate = Mean;
    FSystem = std::move(S);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace zova
