/*
 * Builds the lists of substitution models that a model selection fits, by expanding each model
 * class into its rate and frequency variants. The order of the pushes and of the calls fixes every
 * candidate's index, so inserting or moving a class shifts all candidates after it. Each call
 * makes new model objects, owned by the returned vector.
 */
#include "mlanalysis/model_candidates.h"

#include "likelihood/aa_empirical_model.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/jc_model.h"
#include "likelihood/k2_model.h"
#include "likelihood/t92_model.h"
#include "likelihood/tn93_model.h"

namespace zova {

namespace {

template <class TModel>
void AddNucleotideClass(std::vector<std::unique_ptr<TGammaRateVariationModel>>& List, int32_t G) {
  List.push_back(std::make_unique<TModel>(0.0L, false, 1));
  List.push_back(std::make_unique<TModel>(0.0L, true, 1));
  List.push_back(std::make_unique<TModel>(0.0L, false, G));
  List.push_back(std::make_unique<TModel>(0.0L, true, G));
}

// The frequency flag is the outer loop, so the four variants without it come first. LG starts at
// 24, its +F half at 28, and LG+G+F is therefore 30.
template <class TModel>
void AddProteinClass(std::vector<std::unique_ptr<TGammaRateVariationModel>>& List, int32_t G) {
  for (bool UseFreq : {false, true}) {
    List.push_back(std::make_unique<TModel>(0.0L, false, UseFreq, 1));
    List.push_back(std::make_unique<TModel>(0.0L, true, UseFreq, 1));
    List.push_back(std::make_unique<TModel>(0.0L, false, UseFreq, G));
    List.push_back(std::make_unique<TModel>(0.0L, true, UseFreq, G));
  }
}

}  // namespace

std::vector<std::unique_ptr<TGammaRateVariationModel>> MakeDNACandidateModels(int32_t NoOfRates) {
  std::vector<std::unique_ptr<TGammaRateVariationModel>> List;
  // Six classes of four make 24, which is also the cap in TModelInfoList::MaxModels; a further
  // class has to raise both.
  List.reserve(NoOfDNACandidateModels);
  AddNucleotideClass<TGTRModel>(List, NoOfRates);
  AddNucleotideClass<TTN93Model>(List, NoOfRates);
  AddNucleotideClass<THKYModel>(List, NoOfRates);
  AddNucleotideClass<TT3Model>(List, NoOfRates);
  AddNucleotideClass<TK2Model>(List, NoOfRates);
  AddNucleotideClass<TJCModel>(List, NoOfRates);
  return List;
}

std::vector<std::unique_ptr<TGammaRateVariationModel>> MakeProteinCandidateModels(int32_t NoOfRates) {
  std::vector<std::unique_ptr<TGammaRateVariationModel>> List;
  List.reserve(NoOfProteinCandidateModels);
  AddProteinClass<TDayhoffModel>(List, NoOfRates);
  AddProteinClass<TJTTModel>(List, NoOfRates);
  AddProteinClass<TWAGModel>(List, NoOfRates);
  AddProteinClass<TLGModel>(List, NoOfRates);
  AddProteinClass<TmtREV24Model>(List, NoOfRates);
  AddProteinClass<TcpREVModel>(List, NoOfRates);
  AddProteinClass<TrtREVModel>(List, NoOfRates);
  AddProteinClass<TPoissonModel>(List, NoOfRates);
  return List;
}

}  // namespace zova
