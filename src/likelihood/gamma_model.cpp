/*
 * Estimates a gamma shape from sequences, refines it on a tree, and copies, reports and stores it
 * with the category rates that depend on it. The starting shape comes from the mean and variance
 * of the statistics that GetParamsFromSeqs gathers, and IterateGammaParameter then moves it by
 * Newton steps on the tree's likelihood. Both routes go through RatesFor, which rewrites FRate
 * without touching FGamma, so a trial shape can be scored before it is adopted. InitGammaParameter
 * uses the estimate kept in FInitialGamma to start over without reading the sequences again. A
 * stored block is parsed whole into a TGammaBlock before it replaces the model's values.
 */
#include "likelihood/gamma_model.h"

#include <fmt/format.h>

#include <algorithm>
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

namespace zova {

namespace {

namespace sio = session_io;

// Clamps to the estimates' range, so 0.01 gives 0.04 and 500 gives 200. A NaN fails both
// comparisons and comes back unchanged.
long double LimitShape(long double g) {
  if (g < MinGammaShape) return MinGammaShape;
  if (g > MaxGammaShape) return MaxGammaShape;
  return g;
}

// The moment estimate of the shape of gamma-distributed Poisson counts.
long double MomentShape(long double Mean, long double Var) {
  // Solves variance = mean + mean^2 / shape for the shape: mean 2 and variance 4 give 4 / 2 = 2. A
  // variance at or below the mean would make the divisor zero or negative, so it takes the largest
  // shape, the nearest to equal rates.
  return LimitShape(Var > Mean ? Mean * Mean / (Var - Mean) : MaxGammaShape);
}

}  // namespace

TGammaRateVariationModel::TGammaRateVariationModel(long double Gamma, bool UseInvar, int32_t NoOfRates)
    : TSubstitutionModel(UseInvar, NoOfRates), FFixedGamma(Gamma > 1e-12L), FGamma(Gamma) {}

TGammaRateVariationModel::TGammaRateVariationModel(long double Gamma, bool UseInvar, int32_t NoOfRates,
                                                   int32_t NoOfThreads)
    : TGammaRateVariationModel(Gamma, UseInvar, NoOfRates) {
  const int32_t p = GetNoOfProcessors();
  // With 8 processors a request for 12 gives 8, 5 stays 5, and 0 gives 1. A processor count below
  // 1 sets no upper limit.
  if (p >= 1 && NoOfThreads >= p)
    FNoOfThreads = p;
  else
    FNoOfThreads = NoOfThreads < 2 ? 1 : NoOfThreads;
}

// Members are copied one by one, so a field added to the class is carried over only when a line
// for it is added here.
void TGammaRateVariationModel::Assign(const TGammaRateVariationModel& Source) {
  if (&Source == this) return;
  FDeltaL = Source.FDeltaL;
  FMaxIter = Source.FMaxIter;
  FSeqDataType = Source.FSeqDataType;
  FNoOfStates = Source.FNoOfStates;
  FFreq = Source.FFreq;
  FNoOfRates = Source.FNoOfRates;
  FRate = Source.FRate;
  FUseInvar = Source.FUseInvar;
  FInvar = Source.FInvar;
  FBootTable = Source.FBootTable;
  FNoOfSites = Source.FNoOfSites;
  FNoOfWeightedSites = Source.FNoOfWeightedSites;
  FOrigNoOfSites = Source.FOrigNoOfSites;
  FNoOfSamples = Source.FNoOfSamples;
  FSiteCoverage = Source.FSiteCoverage;
  FNoOfCommonSites = Source.FNoOfCommonSites;
  FNoOfConstSites = Source.FNoOfConstSites;
  FNoOfGapSites = Source.FNoOfGapSites;
  FSiteCover = Source.FSiteCover;
  FFixedGamma = Source.FFixedGamma;
  FGamma = Source.FGamma;
  FInitialGamma = Source.FInitialGamma;
  FGammaNoInvar = Source.FGammaNoInvar;
  FNoOfThreads = Source.FNoOfThreads;
  FSiteState = Source.FSiteState;
  FParamsInitialized = Source.FParamsInitialized;
}

std::string TGammaRateVariationModel::GetDescription() const {
  std::string s = GetName();
  if (FNoOfRates >= 2) s += " + G";
  if (FUseInvar) s += " + I";
  return s;
}

void TGammaRateVariationModel::GetInfo(TModelInfo* MI) const {
  if (!MI) return;
  // Clearing comes first because the record may be reused: rates beyond this model's categories
  // would otherwise survive from the earlier fill.
  MI->Rate.fill(0.0);
  MI->Freq.fill(0.0);
  for (auto& Row : MI->Matrix) Row.fill(0.0);
  MI->DataType.clear();
  MI->LnL = 0.0;
  MI->NoOfParams = 0;
  MI->NoOfRates = FNoOfRates;
  MI->Gamma = static_cast<double>(FGamma);
  MI->Invar = static_cast<double>(FInvar);
  MI->UseInvar = FUseInvar;
  MI->NoOfCommonSites = static_cast<int32_t>(FNoOfCommonSites);
  MI->NoOfGapSites = FNoOfGapSites;
  MI->NoOfInvarSites = FNoOfConstSites;
  MI->NoOfSites = static_cast<int32_t>(FNoOfSites);
  MI->SiteCoverage = FSiteCoverage;
  // The record has room for ModelInfoMaxRates rates. Further categories are left out of Rate,
  // while NoOfRates above still gives the full number.
  for (int32_t k = 0; k < std::min(FNoOfRates, ModelInfoMaxRates); ++k)
    MI->Rate[static_cast<size_t>(k)] = static_cast<double>(GetRate(k));
  if (FNoOfRates >= 2) {
    MI->ModelName = FUseInvar ? "+G+I" : "+G";
    MI->FullName = FUseInvar ? " (+G+I)" : " (+G)";
  } else if (FUseInvar) {
    MI->ModelName = "+I";
    MI->FullName = " (+I)";
  } else {
    // A record filled again (a refitted candidate) keeps no earlier suffix.
    MI->ModelName.clear();
    MI->FullName.clear();
  }
}

// ---- Shape ----

void TGammaRateVariationModel::RatesFor(long double Shape) { GenerateDiscreteGammaRates(Shape, FNoOfRates, FRate); }

// Must follow a change of FGamma, or FRate goes on describing the old shape.
void TGammaRateVariationModel::GenerateDiscreteGamma() { RatesFor(FGamma); }

void TGammaRateVariationModel::SetGamma(long double Value) {
  if (FNoOfRates == 1) return;
  FGamma = Value;
  GenerateDiscreteGamma();
  if (Value < MinGammaShape || Value > MaxGammaShape) FFixedGamma = false;
}

void TGammaRateVariationModel::FitGammaToRates() {
  // The shape is fitted to the rates now in FRate, so this has to come before they are regenerated
  // from the result.
  FGamma = LimitShape(FitGammaRates(FNoOfRates, FRate));
  GenerateDiscreteGamma();
}

void TGammaRateVariationModel::InitGamma(long double Sum1, long double Sum2, int64_t N1, int64_t /*N2*/) {
  if (FNoOfRates == 1) return;
  if (N1 <= 0 && FFixedGamma) {
    // A given shape needs no estimate.
    FInitialGamma = FGamma;
    FGammaNoInvar = FGamma;
    GenerateDiscreteGamma();
    return;
  }
  if (N1 <= 0)
    throw EZovaError("Cannot estimate the gamma shape parameter: no site is compared among three or more sequences");
  const long double Mean = Sum1 / N1;
  const long double Var = Sum2 / N1 - Mean * Mean;
  long double MeanV = Mean, VarV = Var;
  // Invariant sites add only zeros to both sums, so dividing by the variable share 1 - FInvar
  // gives the moments of the variable sites alone. With Mean 1, Sum2 / N1 = 4 and FInvar 0.5,
  // MeanV is 2 and VarV is 8 - 4 = 4, so the shape is 4 / 2 = 2. The unconditioned moments, 1 and
  // 3, give FGammaNoInvar = 1 / 2 = 0.5.
  if (FUseInvar) {
    // Conditioned on the variable sites.
    MeanV = Mean / (1.0L - FInvar);
    VarV = (Sum2 / N1) / (1.0L - FInvar) - MeanV * MeanV;
  }
  FGamma = MomentShape(MeanV, VarV);
  FInitialGamma = FGamma;
  GenerateDiscreteGamma();
  FGammaNoInvar = MomentShape(Mean, Var);
}

void TGammaRateVariationModel::InitGammaParamFromSeqs(const TStringList& Seqs) {
  long double Sum1 = 0.0L, Sum2 = 0.0L;
  int64_t N1 = 0, N2 = 0;
  GetParamsFromSeqs(Seqs, nullptr, Sum1, Sum2, N1, N2);
  InitGamma(Sum1, Sum2, N1, N2);
  // Set last, so an estimate that throws leaves the flag as it was and a first estimate is tried
  // again on the next call.
  FParamsInitialized = true;
}

void TGammaRateVariationModel::SetParamsFromSeqs(const TStringList& Seqs) { InitGammaParamFromSeqs(Seqs); }

void TGammaRateVariationModel::InitGammaParameter(const TStringList& Seqs) {
  if (!FParamsInitialized) {
    InitGammaParamFromSeqs(Seqs);
  } else if (std::fabs(FGamma - FInitialGamma) > 1e-12L) {
    FGamma = FInitialGamma;
    GenerateDiscreteGamma();
  }
}

// ---- Optimisation ----

void TGammaRateVariationModel::IterateGammaParameter(ILikelihoodTree& Tree) {
  if (FNoOfRates == 1 || FFixedGamma) return;
  const long double L0 = Tree.LogLikelihood();
  const long double g0 = FGamma;
  // The probe distance scales with the shape, 0.001 at shape 1 and 0.2 at 200, so both probes stay
  // above 0 for a positive shape.
  const long double h = g0 / 1000.0L;
  // Trial rates go into FRate; the shape itself changes once the step is decided.
  const long double L1 = ProbeLikelihood(Tree, [&] { RatesFor(g0 + h); });
  const long double L2 = ProbeLikelihood(Tree, [&] { RatesFor(g0 - h); });
  // Central differences for slope and curvature. With g0 = 1, L1 - L0 = 0.001 and L0 - L2 = 0.002,
  // d1 is 1.5 and d2 is -1000, so Step is 0.0015 and s about 0.032.
  const long double d1 = (L1 - L2) / h * 0.5L;
  const long double d2 = ((L1 - L0) - (L0 - L2)) / h / h;
  long double Step = 0.0L, s = 0.0L;
  // On a nearly flat curve the quotient would be meaningless; Step and s then stay 0 and the shape
  // does not move.
  if (std::fabs(d2) >= 1e-12L) {
    Step = -d1 / d2;
    s = std::sqrt(std::fabs(1.0L / d2));
  }
  // Where the curvature is positive, Newton's step heads for a minimum. If a probe on the other
  // side did better, a step of 1 percent of the shape towards that probe replaces it.
  if (L1 > L0 && Step < 0.0L)
    Step = g0 / 100.0L;
  else if (L2 > L0 && Step > 0.0L)
    Step = -g0 / 100.0L;
  // s is the length scale of the curvature, 1 / sqrt(|d2|). The step may go down by one s but up
  // by three, and the 1 percent steps are held to the same limits.
  if (Step < -s) Step = -s;
  if (Step > 3.0L * s) Step = 3.0L * s;
  FGamma = LimitShape(g0 + Step);
  RatesFor(FGamma);
  // The undo restores the shape and the rates together, since RatesFor has already overwritten
  // FRate for the new shape.
  KeepUnlessWorse(Tree, L0, [&] {
    FGamma = g0;
    RatesFor(g0);
  });
}

// ---- Binary block ----

void TGammaRateVariationModel::WriteToFile(std::ostream& F) const {
  // The order and widths of these items must match ReadGammaBlock. The version leads because the
  // reader chooses the width of the last two counts by it.
  sio::WriteInt32(F, GammaModelBlockVersion);
  WriteExtended(F, FDeltaL);
  sio::WriteInt32(F, FMaxIter);
  sio::WriteBool(F, FSeqDataType == TSeqDataType::Protein);
  sio::WriteInt32(F, FNoOfRates);
  for (int32_t k = 0; k < FNoOfRates; ++k) WriteExtended(F, FRate[static_cast<size_t>(k)]);
  sio::WriteInt32(F, FNoOfStates);
  for (int32_t k = 0; k < FNoOfStates; ++k) WriteExtended(F, FFreq[static_cast<size_t>(k)]);
  sio::WriteBool(F, FUseInvar);
  WriteExtended(F, FInvar);
  sio::WriteBool(F, FFixedGamma);
  WriteExtended(F, FGamma);
  sio::WriteInt32(F, FNoOfConstSites);
  sio::WriteInt64(F, FNoOfSamples);
  sio::WriteInt64(F, FNoOfCommonSites);
}

void TGammaRateVariationModel::ReadGammaBlock(std::istream& F, bool IsExtended, TGammaBlock& B) const {
  const int64_t RealSize = IsExtended ? 10 : 8;
  auto ReadReal = [&] {
    long double v = 0.0L;
    BlockReadExtendedType(F, v, IsExtended);
    return v;
  };
  const int32_t Version = sio::ReadInt32(F);
  B.DeltaL = ReadReal();
  B.MaxIter = sio::ReadInt32(F);
  uint8_t Type = 0;
  sio::ReadBytes(F, reinterpret_cast<char*>(&Type), 1);
  if (Type > 1) sio::RaiseDamaged(fmt::format("data type {}", Type));
  // The cast needs DNA and Protein to have the values 0 and 1, matching the flag that WriteToFile
  // stores.
  B.DataType = static_cast<TSeqDataType>(Type);
  const int32_t Rates = sio::ReadInt32(F);
  // The count is checked before it sizes the vector. A count of zero gets its own test below, as a
  // model needs at least one category.
  sio::CheckCount(F, "number of rate categories", Rates, MaxGammaCategories, RealSize);
  if (Rates < 1) sio::RaiseDamaged("no rate category");
  B.Rates.resize(static_cast<size_t>(Rates));
  for (long double& r : B.Rates) r = ReadReal();
  const int32_t States = sio::ReadInt32(F);
  const int32_t Expected = B.DataType == TSeqDataType::DNA ? 4 : 20;
  // The count must suit the block's data type and also this model, if its own number of states is
  // set: a 4-state model refuses a protein block of 20.
  if (States != Expected || (FNoOfStates > 0 && States != FNoOfStates))
    sio::RaiseDamaged(fmt::format("{} states do not fit this model", States));
  sio::CheckCount(F, "number of states", States, 20, RealSize);
  B.Freqs.resize(static_cast<size_t>(States));
  for (long double& f : B.Freqs) f = ReadReal();
  B.UseInvar = sio::ReadBool(F);
  B.Invar = ReadReal();
  B.FixedGamma = sio::ReadBool(F);
  B.Gamma = ReadReal();
  B.NoOfConstSites = sio::ReadInt32(F);
  // Blocks before version 2 kept these counts in 4 bytes.
  B.NoOfSamples = Version >= 2 ? sio::ReadInt64(F) : sio::ReadInt32(F);
  B.NoOfCommonSites = Version >= 2 ? sio::ReadInt64(F) : sio::ReadInt32(F);
}

void TGammaRateVariationModel::ApplyGammaBlock(TGammaBlock&& B) {
  FDeltaL = B.DeltaL;
  FMaxIter = B.MaxIter;
  FSeqDataType = B.DataType;
  // Each size is taken before its vector is moved from, as the size is not dependable afterwards.
  FNoOfRates = static_cast<int32_t>(B.Rates.size());
  FRate = std::move(B.Rates);
  FNoOfStates = static_cast<int32_t>(B.Freqs.size());
  FFreq = std::move(B.Freqs);
  FUseInvar = B.UseInvar;
  FInvar = B.Invar;
  FFixedGamma = B.FixedGamma;
  FGamma = B.Gamma;
  FNoOfConstSites = B.NoOfConstSites;
  FNoOfSamples = B.NoOfSamples;
  FNoOfCommonSites = B.NoOfCommonSites;
}

// Any failure while parsing throws before ApplyGammaBlock runs, which is what keeps the model
// unchanged on false. The stream is not rewound, so a caller that wants to try again must
// reposition it.
bool TGammaRateVariationModel::ReadFromFile(std::istream& F, bool IsExtended) {
  try {
    TGammaBlock B;
    ReadGammaBlock(F, IsExtended, B);
    ApplyGammaBlock(std::move(B));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace zova
