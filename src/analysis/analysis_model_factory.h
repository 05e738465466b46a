#pragma once
// The substitution model of an analysis: the likelihood module's factory fed
// from the descriptor's option packs and prepared data. The number of rate
// categories used (the gamma categories with gamma, else 1) is written back
// into the descriptor's NoOfGammaCat. Raises as CreateSubstitutionModel does,
// and EZovaError for a descriptor without a distance-option pack.

#include <memory>

#include "likelihood/gamma_model.h"
#include "platform/callbacks.h"

namespace zova {

class TAnalysisInfo;

std::unique_ptr<TGammaRateVariationModel> CreateSubstitutionModel(TAnalysisInfo& Info,
                                                                  const TCheckCancelFunc& CheckCancel);

}  // namespace zova
