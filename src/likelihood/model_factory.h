#pragma once
// Making and copying substitution models. CreateSubstitutionModel turns the
// model options of an analysis into a model whose parameters are already
// estimated from the analysis's sequences; CopyModel makes an independent
// model of the source's own class with all its state, so that threads and
// secondary trees never share a model. Every model class has a type code
// that the analysis blocks of session files store before the model's own
// block; CreateModelOfTypeCode makes the empty model that reads it.
//
// The caller owns every model returned. Re-entrant: nothing is shared.

#include <cstdint>
#include <memory>

#include "common/dist_type.h"
#include "common/zova_consts.h"
#include "likelihood/gamma_model.h"
#include "platform/callbacks.h"

namespace zova {

class TStringList;

// Model selection that leaves the model open (the factory then fits TN93 to
// nucleotide data and JTT to amino acids).
enum class TModelSelection : uint8_t { None, ModelTest, Pruvex };

// What the factory reads of an analysis's options and data.
struct TModelRequest {
  TDistType DistModel = gdNone;  // the model of the option pack
  bool UseGamma = false;         // gdGamma
  int32_t NoOfGammaCats = 1;     // with gamma
  bool UseInvar = false;         // gdInvar
  bool Nucleotide = false;       // gdOneNuc
  TModelSelection Selection = TModelSelection::None;
  int32_t OrigNumSites = 0;  // sites of the data before compression or subsampling
  bool IsSubsampling = false;
  // Weights of the site patterns of compressed or subsampled data (entry
  // i for site i, 0 unused); not owned; null or empty for none.
  const PArrayOfInt* SiteWeights = nullptr;
  const TStringList* Seqs = nullptr;  // the analysis's sequences; not owned
  int32_t NumThreads = 1;

  // The number of rate categories of every model made: the gamma
  // categories with gamma, else 1.
  int32_t NoOfRates() const { return UseGamma ? NoOfGammaCats : 1; }
};

// The model of the request with shape 0 (estimated), its +I and categories,
// parameters estimated from the sequences (progress through CheckCancel, if
// given, while they are estimated) and the request's thread count. Raises
// EZovaError (4523, "Programming bug, as no applicable model is transmitted")
// for a model that is not a likelihood model outside model selection, or for
// a request without sequences; estimation errors pass through.
std::unique_ptr<TGammaRateVariationModel> CreateSubstitutionModel(const TModelRequest& Request,
                                                                  const TCheckCancelFunc& CheckCancel);

// A new model of Source's class with Source's whole state; null for null.
// Raises EZovaError for a class that is not one of the program's models.
std::unique_ptr<TGammaRateVariationModel> CopyModel(const TGammaRateVariationModel* Source);

// 1 JC, 2 K2, 3 T92, 4 HKY, 5 TN93, 6 GTR, 11 Dayhoff, 12 JTT, 13 WAG,
// 14 mtREV24, 15 cpREV, 16 rtREV, 17 Poisson, 18 LG, 19 protein GTR; 0 for
// any other class.
int32_t ModelTypeCode(const TGammaRateVariationModel& Model);
// The model of a type code with shape 0, no +I, +F off and one category,
// ready to read its block; null for a code that names no model.
std::unique_ptr<TGammaRateVariationModel> CreateModelOfTypeCode(int32_t Code);

}  // namespace zova
