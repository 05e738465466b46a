#pragma once
// The model-fit record of a fitted candidate and the information criteria
// that rank candidates.
//
// k counts the free parameters of a fit on a fixed unrooted tree of n taxa:
// 2n - 3 branch lengths, the model's own parameters (TModelInfo.NoOfParams as
// the model reports it), one for the gamma shape when there is more than one
// rate category, one for +I, and 19 for an amino-acid matrix model whose
// frequencies come from the data. N is the model's count of observed
// characters (unambiguous residues over the used sites, weighted by the site
// weights), not the number of alignment columns.
//
// AICc and BIC are the analyzer's ModelAICc and ModelBIC (NaN where they have
// no value, which ranks after every defined value); AIC = 2k - 2 lnL.
//
// Pure functions; thread-safe.

#include <cstdint>
#include <vector>

namespace zova {

class TModelInfo;
class TMLTree;
class TGammaRateVariationModel;

double ModelAIC(long double LnL, int64_t k);

// The parameter count k of Model fitted on a tree of NoOfSeqs taxa (see
// above), from the model's own count.
int64_t FittedParameterCount(const TGammaRateVariationModel& Model, int32_t NoOfSeqs, int32_t ModelOwnParams);

// Fills the record of Model fitted with log likelihood LnL on a tree of
// NoOfSeqs taxa: the model's GetInfo, then LnL, NoOfParams (k), AICc, BIC,
// and the rate matrix normalised so that its off-diagonal entries (4 x 4 for
// "DNA", 20 x 20 for "Protein") sum to 1 and each row sums to 0.
void FillModelFitRecord(TModelInfo& ModelInfo, const TGammaRateVariationModel& Model, long double LnL,
                        int32_t NoOfSeqs);
// The same for Tree's model, log likelihood and taxa.
void GetModelInfoFromMLTree(TModelInfo& ModelInfo, const TMLTree& Tree);

enum class TModelCriterion : uint8_t { BIC, AICc, AIC };

// The value of Criterion for a record (AIC from LnL and NoOfParams).
double CriterionValue(const TModelInfo& Info, TModelCriterion Criterion);

// Indices of Infos from best (lowest value) to worst; NaN values last, ties
// in index order. Null entries are left out.
std::vector<int32_t> RankModels(const std::vector<const TModelInfo*>& Infos, TModelCriterion Criterion);

}  // namespace zova
