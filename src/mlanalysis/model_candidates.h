#pragma once
// The standard candidate lists of model selection, in the order whose index
// is also the index of each candidate's result record.
//
// Nucleotide (24): GTR, TN93, HKY, T92, K2, JC, each as plain, +I, +G, +G+I.
// Amino acid (64): Dayhoff, JTT, WAG, LG, mtREV24, cpREV, rtREV, Poisson,
// each as plain, +I, +G, +G+I, +F, +I+F, +G+F, +G+I+F.
// G means NoOfRates discrete-gamma categories; every candidate starts with
// shape 0 (estimated). The caller owns the models.

#include <cstdint>
#include <memory>
#include <vector>

#include "likelihood/gamma_model.h"

namespace zova {

// A list of candidate models as it travels to the model selection; the
// references are not owned by the array.
using TGammaRateVariationModelArray = std::vector<TGammaRateVariationModel*>;

inline constexpr int32_t NoOfDNACandidateModels = 24;
inline constexpr int32_t NoOfProteinCandidateModels = 64;

std::vector<std::unique_ptr<TGammaRateVariationModel>> MakeDNACandidateModels(int32_t NoOfRates);
std::vector<std::unique_ptr<TGammaRateVariationModel>> MakeProteinCandidateModels(int32_t NoOfRates);

}  // namespace zova
