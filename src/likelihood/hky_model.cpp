/*
 * Estimates, fits and reports the one rate ratio that this model adds to its family base. A
 * starting estimate flows from neighbour-pair tables through the base frequencies to a moment
 * value of Kappa, which Newton steps then improve on the same tables. The family asks for two
 * transition ratios and gets Kappa for both, so a change of that field reaches the rates of
 * purines and pyrimidines alike. Models with constrained frequencies or kappa borrow the
 * information record and rename it.
 */
#include "likelihood/hky_model.h"

#include <cctype>
#include <cmath>

#include "common/errors.h"
#include "common/string_list.h"
#include "gamma/discrete_gamma.h"
#include "likelihood/likelihood_tree_link.h"
#include "likelihood/model_info.h"
#include "likelihood/model_steps.h"
#include "likelihood/nucleotide_pairs.h"
#include "likelihood/tn93_model.h"

namespace zova {

THKYModel::THKYModel(long double Gamma, bool UseInvar, int32_t NoOfRates)
    : TTamuraNeiFamilyModel(Gamma, UseInvar, NoOfRates) {}

void THKYModel::Assign(const TGammaRateVariationModel& Source) {
  TTamuraNeiFamilyModel::Assign(Source);
  // A source of another class leaves Kappa as it was; the pointer form of dynamic_cast gives null
  // there instead of throwing.
  if (const auto* Hky = dynamic_cast<const THKYModel*>(&Source)) Kappa = Hky->Kappa;
}

void THKYModel::SetFreqsFromSeqs(const TStringList& Seqs) {
  long double n[4] = {0.0L, 0.0L, 0.0L, 0.0L};  // A T C G
  const size_t L = Seqs.Count() > 0 ? Seqs[0].size() : 0;
  for (size_t i = 1; i <= L; ++i) {
    const int32_t w = SiteWeight(static_cast<int32_t>(i));
    if (w == 0) continue;
    for (const std::string& q : Seqs) {
      // The first sequence sets the number of sites, so a shorter one simply stops counting at its
      // end.
      if (q.size() < i) continue;
      // The cast to unsigned char matters: toupper is undefined for the negative values a plain
      // char may hold.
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

long double THKYModel::CompositeLikelihood(const PMatrixOfExtended& N, bool UseGamma, long double D) {
  return FamilyCompositeLikelihood(N, UseGamma, D, true);
}

void THKYModel::SetParamsFromSeqs(const TStringList& Seqs) {
  using namespace nuc;
  const std::vector<PMatrixOfExtended> M = NeighbourPairTables(*this, Seqs);
  TakeFreqsFromBase();
  RequireTwoBases(FFreq);

  // Moment estimate of kappa from the transition and transversion proportions:
  // the mean of the two transition ratios.
  Kappa = 0.0L;
  long double V = 0.0L;
  ForEachTransitionMoment(M, *this, [&](long double aR, long double aY, long double v) {
    if (aR > 0.0L) Kappa += aR / 2.0L;
    if (aY > 0.0L) Kappa += aY / 2.0L;
    V += v;
  });
  // Moments of 0.2 and 0.4 with a transversion moment of 0.1 give (0.1 + 0.2) / 0.1 = 3. Without a
  // positive transversion sum the ratio has no usable denominator, and kappa starts at 1.
  Kappa = V > 0.0L ? Kappa / V : 1.0L;
  RefineKappa(M);
  FParamsInitialized = true;
}

void THKYModel::RefineKappa(const std::vector<PMatrixOfExtended>& M) {
  // Newton steps on the summed composite likelihoods with the distances held.
  const TSummedCompositeLikelihood SumCL(*this, M);
  long double L = SumCL();
  // Written as a negated comparison so that a kappa that is not a number returns here too.
  if (!(Kappa > 1e-12L)) return;
  for (int32_t It = 0; It < FMaxIter; ++It) {
    const long double L0 = L;
    RefineRatioOnSum(Kappa, L, SumCL);
    if (std::fabs(L - L0) < FDeltaL) break;
  }
}

void THKYModel::AddFitParams(std::vector<TFitParam>& Params) {
  // The lambdas hold this model's address, so the parameter list must not outlive the model.
  if (Kappa > 1e-12L)
    Params.push_back({MinFittedRatio, MaxFittedRatio, [this] { return Kappa; }, [this](long double v) { Kappa = v; }});
}

void THKYModel::GetInfo(TModelInfo* MI) const {
  if (MI) FillFamilyInfo(MI, "HKY", "Hasegawa-Kishino-Yano (1985) model", 4);
}

void THKYModel::GetConstrainedInfo(TModelInfo* MI, const char* ShortName, const char* Description,
                                   int32_t NoOfParams) const {
  if (!MI) return;
  // The qualified call bypasses virtual dispatch. A plain GetInfo would reach the constrained
  // model's override, which calls this method again without end.
  THKYModel::GetInfo(MI);
  MI->NoOfParams = NoOfParams;
  // The offsets 3 and 28 are the lengths of the name and description that GetInfo passes, so those
  // texts and these numbers must change together. What follows them, suffixes included, is kept.
  MI->ModelName = ShortName + MI->ModelName.substr(3);
  MI->FullName = Description + MI->FullName.substr(28);
}

void THKYModel::WriteToFile(std::ostream& F) const { WriteFamilyBlock(F, HKYModelBlockVersion, {Kappa}); }

bool THKYModel::ReadFromFile(std::istream& F, bool IsExtended) { return ReadFamilyBlock(F, IsExtended, {&Kappa}); }

}  // namespace zova
