#include "likelihood/hky_model.h"

#include <cctype>
#include <cmath>
#include <istream>
#include <ostream>

#include "common/errors.h"
#include "common/extended_io.h"
#include "common/session_io.h"
#include "common/string_list.h"
#include "gamma/discrete_gamma.h"
#include "likelihood/likelihood_tree_link.h"
#include "likelihood/model_info.h"
#include "likelihood/model_steps.h"
#include "likelihood/nucleotide_pairs.h"
#include "likelihood/tn93_model.h"
#include "likelihood/transition_kernels.h"

namespace zova {

namespace {
namespace sio = session_io;
}  // namespace

THKYModel::THKYModel(long double Gamma, bool UseInvar, int32_t NoOfRates)
    : TGammaRateVariationModel(Gamma, UseInvar, NoOfRates) {
  FSeqDataType = TSeqDataType::DNA;
  SetNoOfStates(4);
}

void THKYModel::Assign(const TGammaRateVariationModel& Source) {
  TGammaRateVariationModel::Assign(Source);
  if (const auto* Hky = dynamic_cast<const THKYModel*>(&Source)) {
    static_cast<TNucleotideFreqs&>(*this) = *Hky;
    Kappa = Hky->Kappa;
  }
}

void THKYModel::SetFreqs(long double FA, long double FT, long double FC, long double FG) {
  FFreq = {FA, FT, FC, FG};
  TakeFreqsFromBase();
}

void THKYModel::TakeFreqsFromBase() { TakeFreqs(FFreq); }

void THKYModel::SetFreqsFromSeqs(const TStringList& Seqs) {
  long double n[4] = {0.0L, 0.0L, 0.0L, 0.0L};  // A T C G
  const size_t L = Seqs.Count() > 0 ? Seqs[0].size() : 0;
  for (size_t i = 1; i <= L; ++i) {
    const int32_t w = SiteWeight(static_cast<int32_t>(i));
    if (w == 0) continue;
    for (const std::string& q : Seqs) {
      if (q.size() < i) continue;
      switch (std::toupper(static_cast<unsigned char>(q[i - 1]))) {
        case 'A':
          n[0] += w;
          break;
        case 'T':
        case 'U':
          n[1] += w;
          break;
        case 'C':
          n[2] += w;
          break;
        case 'G':
          n[3] += w;
          break;
        default:
          break;
      }
    }
  }
  const long double Total = n[0] + n[1] + n[2] + n[3];
  SetFreqs(n[0] / Total, n[1] / Total, n[2] / Total, n[3] / Total);
}

template <class TDecay>
void THKYModel::FillProb(PMatrixOfExtended& P, long double Len, long double K, TDecay Decay) const {
  FillTamuraNeiProb(P, Len, Pi(), K, K, Decay);
}

void THKYModel::ComputeProb(PMatrixOfExtended& P, long double Len) {
  FillProb(P, Len, Kappa, [](long double y) { return std::exp(-y); });
}

bool THKYModel::ComputeProbBlocks(double* P, const long double* t, int32_t n) {
  const std::array<double, 4> F = PiDouble();
  const double K = static_cast<double>(Kappa);
  std::array<double, MaxGammaCategories> Len;
  for (int32_t k = 0; k < n; ++k) Len[static_cast<size_t>(k)] = static_cast<double>(t[k]);
  tk::BestTransitionKernels().TamuraNei(Len.data(), n, F, K, K, P);
  return true;
}

void THKYModel::ComputeProbWithGamma(PMatrixOfExtended& P, long double Len) {
  const long double a = FGamma;
  FillProb(P, Len, Kappa, [a](long double y) { return std::exp(a * std::log(a / (a + y))); });
}

long double THKYModel::CompositeLikelihood(const PMatrixOfExtended& N, bool UseGamma, long double D) {
  using namespace nuc;
  const PMatrixOfExtended& P = PairProbabilities(UseGamma, D);
  const long double Var = 1.0L - FInvar;
  const auto& Pi = FFreq;
  long double L = 0.0L;
  const long double pS = (Pi[A] * P[A][G] + Pi[G] * P[G][A] + Pi[T] * P[T][C] + Pi[C] * P[C][T]) * Var;
  const long double nS = N[A][G] + N[G][A] + N[T][C] + N[C][T];
  if (pS > 0.0L && nS > 0.0L) L += nS * std::log(pS);
  long double pV = 0.0L, nV = 0.0L, p0 = 0.0L, n0 = 0.0L;
  for (int32_t i = 0; i < 4; ++i) {
    for (int32_t j = 0; j < 4; ++j)
      if (IsTransversion(i, j)) {
        pV += Pi[static_cast<size_t>(i)] * P[i][j];
        nV += N[i][j];
      }
    p0 += Pi[static_cast<size_t>(i)] * P[i][i];
    n0 += N[i][i];
  }
  pV *= Var;
  p0 = p0 * Var + FInvar;
  if (pV > 0.0L && nV > 0.0L) L += nV * std::log(pV);
  if (p0 > 0.0L && n0 > 0.0L) L += n0 * std::log(p0);
  return L;
}

void THKYModel::SetParamsFromSeqs(const TStringList& Seqs) {
  using namespace nuc;
  const std::vector<PMatrixOfExtended> M = NeighbourPairTables(*this, Seqs);
  TakeFreqsFromBase();

  // Moment estimate of kappa from the transition and transversion proportions:
  // the mean of the two transition ratios.
  Kappa = 0.0L;
  long double V = 0.0L;
  ForEachTransitionMoment(M, *this, [&](long double aR, long double aY, long double v) {
    if (aR > 0.0L) Kappa += aR / 2.0L;
    if (aY > 0.0L) Kappa += aY / 2.0L;
    V += v;
  });
  Kappa = V > 0.0L ? Kappa / V : 1.0L;
  RefineKappa(M);
  FParamsInitialized = true;
}

void THKYModel::RefineKappa(const std::vector<PMatrixOfExtended>& M) {
  // Newton steps on the summed composite likelihoods with the distances held.
  const TSummedCompositeLikelihood SumCL(*this, M);
  long double L = SumCL();
  if (!(Kappa > 1e-12L)) return;
  for (int32_t It = 0; It < FMaxIter; ++It) {
    const long double L0 = L;
    RefineRatioOnSum(Kappa, L, SumCL);
    if (std::fabs(L - L0) < FDeltaL) break;
  }
}

void THKYModel::AddFitParams(std::vector<TFitParam>& Params) {
  if (Kappa > 1e-12L)
    Params.push_back({MinFittedRatio, MaxFittedRatio, [this] { return Kappa; }, [this](long double v) { Kappa = v; }});
}

void THKYModel::GetInfo(TModelInfo* MI) const {
  using namespace nuc;
  if (!MI) return;
  TGammaRateVariationModel::GetInfo(MI);
  MI->Freq[A] = static_cast<double>(FreqA);
  MI->Freq[T] = static_cast<double>(FreqT);
  MI->Freq[C] = static_cast<double>(FreqC);
  MI->Freq[G] = static_cast<double>(FreqG);
  MI->DataType = "DNA";
  MI->ModelName = "HKY" + MI->ModelName;
  MI->FullName = "Hasegawa-Kishino-Yano (1985) model" + MI->FullName;
  MI->NoOfParams = 4;
  MI->NoOfSamples = static_cast<uint64_t>(FNoOfSamples);
  const long double Pi[4] = {FreqA, FreqT, FreqC, FreqG};
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j)
      if (i != j)
        MI->Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)] =
            static_cast<double>(IsTransversion(i, j) ? Pi[j] : Kappa * Pi[j]);
  MI->R = static_cast<double>(Kappa * (FreqA * FreqG + FreqC * FreqT) /
                              (FreqT * FreqA + FreqC * FreqA + FreqG * FreqT + FreqG * FreqC));
}

void THKYModel::GetConstrainedInfo(TModelInfo* MI, const char* ShortName, const char* Description,
                                   int32_t NoOfParams) const {
  if (!MI) return;
  THKYModel::GetInfo(MI);
  MI->NoOfParams = NoOfParams;
  MI->ModelName = ShortName + MI->ModelName.substr(3);
  MI->FullName = Description + MI->FullName.substr(28);
}

void THKYModel::WriteToFile(std::ostream& F) const {
  TGammaRateVariationModel::WriteToFile(F);
  sio::WriteInt32(F, HKYModelBlockVersion);
  WriteExtended(F, Kappa);
}

bool THKYModel::ReadFromFile(std::istream& F, bool IsExtended) {
  try {
    TGammaBlock B;
    ReadGammaBlock(F, IsExtended, B);
    sio::ReadInt32(F);  // block version; only version 1 exists
    long double K = 0.0L;
    BlockReadExtendedType(F, K, IsExtended);
    ApplyGammaBlock(std::move(B));
    Kappa = K;
    TakeFreqsFromBase();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace zova
