/*
 * Does the shared numerical work of the Tamura-Nei type models, while the concrete model supplies
 * the two transition ratios. Plain and gamma-averaged matrices come from one closed form and
 * differ just in the decay function passed to it; a batch version in double goes to the transition
 * kernels. Frequencies are held both in the base's array and in named fields, and code here reads
 * either, so Assign, SetFreqs and a successful block read end by copying the array into the
 * fields.
 */
#include "likelihood/tamura_nei_family.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <vector>

#include "common/extended_io.h"
#include "common/session_io.h"
#include "likelihood/model_info.h"
#include "likelihood/transition_kernels.h"

namespace zova {

TTamuraNeiFamilyModel::TTamuraNeiFamilyModel(long double Gamma, bool UseInvar, int32_t NoOfRates)
    : TGammaRateVariationModel(Gamma, UseInvar, NoOfRates) {
  FSeqDataType = TSeqDataType::DNA;
  SetNoOfStates(4);
}

void TTamuraNeiFamilyModel::Assign(const TGammaRateVariationModel& Source) {
  TGammaRateVariationModel::Assign(Source);
  TakeFreqsFromBase();
}

void TTamuraNeiFamilyModel::SetFreqs(long double FA, long double FT, long double FC, long double FG) {
  FFreq = {FA, FT, FC, FG};
  TakeFreqsFromBase();
}

void TTamuraNeiFamilyModel::TakeFreqsFromBase() { TakeFreqs(FFreq); }

void TTamuraNeiFamilyModel::ComputeProb(PMatrixOfExtended& P, long double Len) {
  FillTamuraNeiProb(P, Len, Pi(), PurineRatio(), PyrimidineRatio(), [](long double y) { return std::exp(-y); });
}

bool TTamuraNeiFamilyModel::ComputeProbBlocks(double* P, const long double* t, int32_t n) {
  const std::array<double, 4> F = PiDouble();
  std::array<double, MaxGammaCategories> Len;
  // The kernel takes double, so the lengths are narrowed into a fixed buffer; n must not exceed
  // MaxGammaCategories.
  for (int32_t k = 0; k < n; ++k) Len[static_cast<size_t>(k)] = static_cast<double>(t[k]);
  tk::BestTransitionKernels().TamuraNei(Len.data(), n, F, static_cast<double>(PurineRatio()),
                                        static_cast<double>(PyrimidineRatio()), P);
  return true;
}

void TTamuraNeiFamilyModel::ComputeProbWithGamma(PMatrixOfExtended& P, long double Len) {
  const long double a = FGamma;
  // The mean of exp(-y r) over a gamma rate r of mean 1 and shape a is (a / (a + y))^a. With a = 1
  // and y = 1 that is 0.5, against 0.368 without rate variation.
  FillTamuraNeiProb(P, Len, Pi(), PurineRatio(), PyrimidineRatio(),
                    [a](long double y) { return std::exp(a * std::log(a / (a + y))); });
}

void TTamuraNeiFamilyModel::FillFamilyInfo(TModelInfo* MI, const char* ShortName, const char* Description,
                                           int32_t NoOfParams) const {
  using namespace nuc;
  TGammaRateVariationModel::GetInfo(MI);
  const std::array<long double, 4> p = Pi();
  for (size_t i = 0; i < 4; ++i) MI->Freq[i] = static_cast<double>(p[i]);
  MI->DataType = "DNA";
  // The base's GetInfo has to run before this, because the text it left in the record is kept
  // behind the prefix.
  MI->ModelName = ShortName + MI->ModelName;
  MI->FullName = Description + MI->FullName;
  MI->NoOfParams = NoOfParams;
  MI->NoOfSamples = static_cast<uint64_t>(FNoOfSamples);
  const long double KR = PurineRatio(), KY = PyrimidineRatio();
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j) {
      if (i == j) continue;
      long double r = p[static_cast<size_t>(j)];
      if (IsPurine(i) && IsPurine(j)) r *= KR;
      if (!IsPurine(i) && !IsPurine(j)) r *= KY;
      MI->Matrix[static_cast<size_t>(i)][static_cast<size_t>(j)] = static_cast<double>(r);
    }
  // Each unordered pair of bases enters once, the transitions weighted by their ratio. With
  // frequencies 0.25 and both ratios 1 the arguments are 0.125 and 0.25.
  MI->R =
      TsTvRatio(FreqG * FreqA * KR + FreqC * FreqT * KY, FreqT * FreqA + FreqC * FreqA + FreqG * FreqT + FreqG * FreqC);
}

long double TTamuraNeiFamilyModel::FamilyCompositeLikelihood(const PMatrixOfExtended& N, bool UseGamma, long double D,
                                                             bool MergedTransitions) {
  using namespace nuc;
  const PMatrixOfExtended& P = PairProbabilities(UseGamma, D);
  const long double Var = 1.0L - FInvar;
  const auto& f = FFreq;
  long double L = 0.0L;
  auto Add = [&L](long double p, long double n) {
    // A class without pairs adds nothing, and one of probability 0 is left out, so the logarithm
    // of 0 is never taken.
    if (p > 0.0L && n > 0.0L) L += n * std::log(p);
  };
  if (MergedTransitions) {
    Add((f[A] * P[A][G] + f[G] * P[G][A] + f[T] * P[T][C] + f[C] * P[C][T]) * Var,
        N[A][G] + N[G][A] + N[T][C] + N[C][T]);
  } else {
    Add((f[A] * P[A][G] + f[G] * P[G][A]) * Var, N[G][A] + N[A][G]);
    Add((f[T] * P[T][C] + f[C] * P[C][T]) * Var, N[C][T] + N[T][C]);
  }
  long double pV = 0.0L, nV = 0.0L, p0 = 0.0L, n0 = 0.0L;
  for (int32_t i = 0; i < 4; ++i) {
    for (int32_t j = 0; j < 4; ++j)
      if (IsTransversion(i, j)) {
        pV += f[static_cast<size_t>(i)] * P[i][j];
        nV += N[i][j];
      }
    p0 += f[static_cast<size_t>(i)] * P[i][i];
    n0 += N[i][i];
  }
  Add(pV * Var, nV);
  // An invariant site can show up only as an identical pair, so FInvar is added here while the
  // other classes are just scaled by Var. With FInvar 0.2 and p0 0.9 this class has 0.92, and the
  // rest share 0.1 * 0.8 = 0.08.
  Add(p0 * Var + FInvar, n0);
  return L;
}

void TTamuraNeiFamilyModel::WriteFamilyBlock(std::ostream& F, int32_t Version,
                                             std::initializer_list<long double> Ratios) const {
  TGammaRateVariationModel::WriteToFile(F);
  session_io::WriteInt32(F, Version);
  for (long double r : Ratios) WriteExtended(F, r);
}

bool TTamuraNeiFamilyModel::ReadFamilyBlock(std::istream& F, bool IsExtended,
                                            std::initializer_list<long double*> Ratios) {
  try {
    TGammaBlock B;
    ReadGammaBlock(F, IsExtended, B);
    session_io::ReadInt32(F);  // block version; only version 1 exists
    // The ratios go into a temporary first, as the gamma block did, so that an exception on a
    // short or damaged stream leaves the model and the caller's ratios untouched.
    std::vector<long double> read(Ratios.size(), 0.0L);
    for (long double& r : read) BlockReadExtendedType(F, r, IsExtended);
    ApplyGammaBlock(std::move(B));
    size_t k = 0;
    for (long double* r : Ratios) *r = read[k++];
    TakeFreqsFromBase();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace zova
