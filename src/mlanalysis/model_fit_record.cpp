/*
 * Turns a fitted model into a record of its likelihood, parameter count, information criteria and
 * scaled rate matrix, and orders such records by a chosen criterion. FillModelFitRecord does the
 * first part in a fixed sequence, since the model's own report supplies the count from which k,
 * AICc and BIC follow. CriterionValue reads the stored results back, working out AIC on demand,
 * and RankModels compares through it.
 */
#include "mlanalysis/model_fit_record.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "likelihood/aa_empirical_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/model_info.h"
#include "mlanalysis/ml_tree_analyzer.h"

namespace zova {

namespace {

constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// Off-diagonal entries sum to 1, rows to 0; the block outside s x s stays.
void NormaliseRateMatrix(TModelInfo& MI) {
  const size_t s = MI.DataType == "DNA" ? 4 : (MI.DataType == "Protein" ? 20 : 0);
  if (s == 0) return;
  long double Sum = 0.0L;
  for (size_t i = 0; i < s; ++i)
    for (size_t j = 0; j < s; ++j)
      if (i != j) Sum += MI.Matrix[i][j];
  // The negated test also catches a NaN sum, which would otherwise spread to the whole block.
  if (!(Sum > 0.0L)) return;  // an empty matrix has nothing to scale
  for (size_t i = 0; i < s; ++i)
    for (size_t j = 0; j < s; ++j) MI.Matrix[i][j] = static_cast<double>(MI.Matrix[i][j] / Sum);
  // The diagonal comes last because the scaling above divided its old values too. With twelve
  // equal off-diagonal rates each becomes 1/12 and each diagonal entry -0.25.
  for (size_t i = 0; i < s; ++i) {
    long double Row = 0.0L;
    for (size_t j = 0; j < s; ++j)
      if (j != i) Row += MI.Matrix[i][j];
    MI.Matrix[i][i] = static_cast<double>(-Row);
  }
}

}  // namespace

double ModelAIC(long double LnL, int64_t k) {
  return static_cast<double>(2.0L * static_cast<long double>(k) - 2.0L * LnL);
}

int64_t FittedParameterCount(const TGammaRateVariationModel& Model, int32_t NoOfSeqs, int32_t ModelOwnParams) {
  int64_t k = 2 * static_cast<int64_t>(NoOfSeqs) - 3 + ModelOwnParams;
  if (Model.NoOfRates() > 1) ++k;
  if (Model.UseInvar()) ++k;
  if (const auto* P = dynamic_cast<const TProteinMatrixModel*>(&Model); P && P->UseFreq()) k += 19;
  return k;
}

void FillModelFitRecord(TModelInfo& ModelInfo, const TGammaRateVariationModel& Model, long double LnL,
                        int32_t NoOfSeqs) {
  Model.GetInfo(&ModelInfo);
  ModelInfo.LnL = static_cast<double>(LnL);
  const int64_t k = FittedParameterCount(Model, NoOfSeqs, ModelInfo.NoOfParams);
  const int64_t N = Model.NoOfSamples();
  ModelInfo.AICc = ModelAICc(LnL, k, N);
  ModelInfo.BIC = ModelBIC(LnL, k, N);
  // Replaces the model's own count with k only after that count has been used; feeding the
  // finished record's NoOfParams back into FittedParameterCount would count the branches twice.
  ModelInfo.NoOfParams = static_cast<int32_t>(k);
  NormaliseRateMatrix(ModelInfo);
}

void GetModelInfoFromMLTree(TModelInfo& ModelInfo, const TMLTree& Tree) {
  FillModelFitRecord(ModelInfo, Tree.Model(), Tree.LogLikelihood(), Tree.NoOfSeqs);
}

double CriterionValue(const TModelInfo& Info, TModelCriterion Criterion) {
  switch (Criterion) {
    case TModelCriterion::BIC:
      return Info.BIC;
    case TModelCriterion::AICc:
      return Info.AICc;
    case TModelCriterion::AIC:
      // Relies on NoOfParams already holding k, as FillModelFitRecord leaves it.
      return ModelAIC(Info.LnL, Info.NoOfParams);
  }
  return NoValue;
}

std::vector<int32_t> RankModels(const std::vector<const TModelInfo*>& Infos, TModelCriterion Criterion) {
  std::vector<int32_t> Order;
  for (size_t i = 0; i < Infos.size(); ++i)
    if (Infos[i]) Order.push_back(static_cast<int32_t>(i));
  std::stable_sort(Order.begin(), Order.end(), [&](int32_t a, int32_t b) {
    const double x = CriterionValue(*Infos[static_cast<size_t>(a)], Criterion);
    const double y = CriterionValue(*Infos[static_cast<size_t>(b)], Criterion);
    // Testing x first makes two NaN values equivalent, which keeps this a valid ordering for the
    // sort. Values 5, NaN, 3, 3 rank as 2, 3, 0, 1.
    if (std::isnan(x)) return false;
    if (std::isnan(y)) return true;
    return x < y;
  });
  return Order;
}

}  // namespace zova
