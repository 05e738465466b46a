/*
 * Builds, copies and identifies substitution models through one table that pairs each class with a
 * type code, a class test and a constructor. A request first becomes an unfitted model, then
 * receives its site count and weights, and after that has its parameters estimated from the
 * sequences. Copying finds the source's class in the table, constructs an object of it and lets
 * Assign carry the state over. The table is built once and then only read, so callers share no
 * model through it.
 */
#include "likelihood/model_factory.h"

#include <functional>
#include <string>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/aa_gtr_model.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/jc_model.h"
#include "likelihood/k2_model.h"
#include "likelihood/t92_model.h"
#include "likelihood/tn93_model.h"

namespace zova {

namespace {

using TModelPtr = std::unique_ptr<TGammaRateVariationModel>;

// One model class: its type code, a test that a model is of it (or
// derives from it), and its constructor from (shape, +I, +F, categories).
struct TModelClass {
  int32_t Code;
  std::function<bool(const TGammaRateVariationModel&)> IsOf;
  std::function<TModelPtr(long double, bool, bool, int32_t)> Make;
};

template <class T>
TModelClass NucleotideClass(int32_t Code) {
  return {Code, [](const TGammaRateVariationModel& m) { return dynamic_cast<const T*>(&m) != nullptr; },
          [](long double g, bool i, bool, int32_t r) { return TModelPtr(std::make_unique<T>(g, i, r)); }};
}

// Here +F does reach the constructor, so copying a JTT model that uses data frequencies builds the
// new one with them switched on as well.
template <class T>
TModelClass ProteinClass(int32_t Code) {
  return {Code, [](const TGammaRateVariationModel& m) { return dynamic_cast<const T*>(&m) != nullptr; },
          [](long double g, bool i, bool f, int32_t r) { return TModelPtr(std::make_unique<T>(g, i, f, r)); }};
}

// In the order in which a model is matched: the constrained HKY models
// before HKY, so that each keeps its class.
const std::vector<TModelClass>& ModelClasses() {
  // A function-local static is initialised once even when several threads arrive together. Session
  // files store these codes, so an existing number must stay with its class; a new class needs an
  // unused number and a place before any listed class it derives from.
  static const std::vector<TModelClass> Classes = {
      NucleotideClass<TJCModel>(1),
      NucleotideClass<TK2Model>(2),
      NucleotideClass<TT3Model>(3),
      NucleotideClass<THKYModel>(4),
      NucleotideClass<TTN93Model>(5),
      NucleotideClass<TGTRModel>(6),
      ProteinClass<TDayhoffModel>(11),
      ProteinClass<TJTTModel>(12),
      ProteinClass<TWAGModel>(13),
      ProteinClass<TmtREV24Model>(14),
      ProteinClass<TcpREVModel>(15),
      ProteinClass<TrtREVModel>(16),
      ProteinClass<TPoissonModel>(17),
      ProteinClass<TLGModel>(18),
      {19, [](const TGammaRateVariationModel& m) { return dynamic_cast<const TProteinGTRModel*>(&m) != nullptr; },
       [](long double g, bool i, bool, int32_t r) { return TModelPtr(std::make_unique<TProteinGTRModel>(g, i, r)); }},
  };
  return Classes;
}

// The first entry whose test passes wins, which is why the table order matters: dynamic_cast also
// succeeds for derived classes. The pointer refers into the static table, so the caller must not
// delete it.
const TModelClass* ClassOf(const TGammaRateVariationModel& m) {
  for (const TModelClass& c : ModelClasses())
    if (c.IsOf(m)) return &c;
  return nullptr;
}

// The model's progress callback while parameters are estimated; the one it
// had (none, for a new model) comes back however the estimate ends.
class TCallbackGuard {
 public:
  TCallbackGuard(TGammaRateVariationModel& m, const TCheckCancelFunc& f) : FModel(m), FSet(static_cast<bool>(f)) {
    // An empty callback leaves the model untouched, and FSet makes the destructor skip it too.
    if (FSet) FModel.SetCheckCancel(f);
  }
  // Sets null rather than a saved value, so the guard suits a model that had no callback before.
  // It also runs when the estimate throws.
  ~TCallbackGuard() {
    if (FSet) FModel.SetCheckCancel(nullptr);
  }
  TCallbackGuard(const TCallbackGuard&) = delete;
  TCallbackGuard& operator=(const TCallbackGuard&) = delete;

 private:
  TGammaRateVariationModel& FModel;
  bool FSet;
};

// An explicit distance model decides the class, even during model selection. Only a value without
// a case reaches the fallback, which needs Selection to be set and then picks TN93 or JTT. Shape 0
// is passed throughout.
TModelPtr ModelOfRequest(const TModelRequest& R) {
  const bool I = R.UseInvar;
  const int32_t c = R.NoOfRates();
  // The type_identity tag carries the class as a type, so no model object is made just to select
  // the template argument. For example, gdWAGPi gives TWAGModel with +F on.
  auto Protein = [&](auto Tag, bool PlusF) {
    using T = typename decltype(Tag)::type;
    return TModelPtr(std::make_unique<T>(0.0L, I, PlusF, c));
  };
  switch (R.DistModel) {
    case gdJukesCantor:
      return std::make_unique<TJCModel>(0.0L, I, c);
    case gdKimura2para:
      return std::make_unique<TK2Model>(0.0L, I, c);
    case gdTamura:
      return std::make_unique<TT3Model>(0.0L, I, c);
    case gdHKY:
      return std::make_unique<THKYModel>(0.0L, I, c);
    case gdREV:
      return std::make_unique<TGTRModel>(0.0L, I, c);
    case gdTamuraNei:
      return std::make_unique<TTN93Model>(0.0L, I, c);
    case gdPoisson:
      return Protein(std::type_identity<TPoissonModel>{}, false);
    case gdEqualInput:
      return Protein(std::type_identity<TPoissonModel>{}, true);
    case gdJones:
      return Protein(std::type_identity<TJTTModel>{}, false);
    case gdJonesPi:
      return Protein(std::type_identity<TJTTModel>{}, true);
    case gdDayhoff:
      return Protein(std::type_identity<TDayhoffModel>{}, false);
    case gdDayhoffPi:
      return Protein(std::type_identity<TDayhoffModel>{}, true);
    case gdMtRev24:
      return Protein(std::type_identity<TmtREV24Model>{}, false);
    case gdMtRev24Pi:
      return Protein(std::type_identity<TmtREV24Model>{}, true);
    case gdCpRev:
      return Protein(std::type_identity<TcpREVModel>{}, false);
    case gdCpRevPi:
      return Protein(std::type_identity<TcpREVModel>{}, true);
    case gdRtRev:
      return Protein(std::type_identity<TrtREVModel>{}, false);
    case gdRtRevPi:
      return Protein(std::type_identity<TrtREVModel>{}, true);
    case gdWAG:
      return Protein(std::type_identity<TWAGModel>{}, false);
    case gdWAGPi:
      return Protein(std::type_identity<TWAGModel>{}, true);
    case gdLG:
      return Protein(std::type_identity<TLGModel>{}, false);
    case gdLGPi:
      return Protein(std::type_identity<TLGModel>{}, true);
    default:
      break;
  }
  if (R.Selection == TModelSelection::None)
    RaiseErrorMessage(HC_Unexpected_Error, "Programming bug, as no applicable model is transmitted");
  TModelPtr m;
  if (R.Nucleotide)
    m = std::make_unique<TTN93Model>(0.0L, I, c);
  else
    m = Protein(std::type_identity<TJTTModel>{}, false);
  // Pruvex takes the request's original site count; ModelTest takes the length of the first
  // sequence, or 0 without sequences. CreateSubstitutionModel may replace this count afterwards.
  const int64_t n = R.Selection == TModelSelection::Pruvex
                        ? R.OrigNumSites
                        : (R.Seqs && R.Seqs->Count() > 0 ? static_cast<int64_t>((*R.Seqs)[0].size()) : 0);
  m->SetOrigNoOfSites(n);
  return m;
}

}  // namespace

TModelPtr CreateSubstitutionModel(const TModelRequest& Request, const TCheckCancelFunc& CheckCancel) {
  if (!Request.Seqs) throw EZovaError("Developer error: a model is made from the analysis's sequences");
  TModelPtr m = ModelOfRequest(Request);
  {
    // The inner scope ends the guard before the model is returned, so the caller's callback does
    // not stay attached to it.
    TCallbackGuard Guard(*m, CheckCancel);
    // Site count and weights are set before SetParamsFromSeqs so that the estimate runs with them
    // in place. When subsampling, the count is passed on even if it is 0.
    if (Request.IsSubsampling || Request.OrigNumSites > 0) {
      m->SetOrigNoOfSites(Request.OrigNumSites);
      // Data without compressed or subsampled patterns carry no weights.
      if (Request.SiteWeights && !Request.SiteWeights->empty()) m->SetBootTable(Request.SiteWeights);
    }
    m->SetParamsFromSeqs(*Request.Seqs);
  }
  m->SetNoOfThreads(Request.NumThreads);
  return m;
}

TModelPtr CopyModel(const TGammaRateVariationModel* Source) {
  if (!Source) return nullptr;
  const TModelClass* c = ClassOf(*Source);
  if (!c) throw EZovaError("Developer error: the model " + Source->GetName() + " cannot be copied");
  const auto* Protein = dynamic_cast<const TProteinMatrixModel*>(Source);
  TModelPtr m = c->Make(Source->Gamma(), Source->UseInvar(), Protein && Protein->UseFreq(), Source->NoOfRates());
  m->Assign(*Source);
  return m;
}

int32_t ModelTypeCode(const TGammaRateVariationModel& Model) {
  const TModelClass* c = ClassOf(Model);
  return c ? c->Code : 0;
}

// Codes 7 to 10 are unassigned, so asking for 8, for instance, falls through to null.
TModelPtr CreateModelOfTypeCode(int32_t Code) {
  for (const TModelClass& c : ModelClasses())
    if (c.Code == Code) return c.Make(0.0L, false, false, 1);
  return nullptr;
}

}  // namespace zova
