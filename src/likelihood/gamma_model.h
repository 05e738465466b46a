#pragma once
// TGammaRateVariationModel: rate variation among sites for the substitution
// models. Rates follow a gamma distribution of mean 1 and shape FGamma cut
// into NoOfRates equal-probability categories (rates from the discrete-gamma
// table), optionally mixed with a proportion of invariant sites (+G, +I,
// +G+I). A site is invariant with probability Invar; otherwise its rate is one
// of the category rates, each with probability 1/NoOfRates. Every concrete
// model derives from this class, and the rest of the system holds models by
// this type.
//
// The class estimates a starting shape from the sequences by the method of
// moments, fits shape and invariant proportion (with the model's own
// parameters) on a likelihood tree by line maximisation (gamma_model_fit.cpp), fills the rate-variation part of a TModelInfo, stores
// itself as a binary block, and estimates maximum-likelihood distances of
// sequence pairs from their site-pair tables (gamma_model_distances.cpp).
//
// Shapes from estimates and Newton steps stay within [0.04, 200], the fit on
// a tree within [0.02, 200]; SetGamma stores any
// value (and then unfixes the shape when it is outside). With one category
// the gamma part is absent. Threads: as TSubstitutionModel.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "likelihood/substitution_model.h"

namespace zova {

class TModelInfo;

inline constexpr long double MinGammaShape = 0.04L;
inline constexpr long double MaxGammaShape = 200.0L;
// The fit may take the shape below the estimates' floor: on data with few
// variable sites the optimum lies there (woodmouse +G4 peaks at the bound of
// IQ-TREE's range, 0.02).
inline constexpr long double MinTreeFitShape = 0.02L;
// The range of a fitted rate ratio or exchangeability (relative to its
// reference): wide enough for rates the data leave near 0.
inline constexpr long double MinFittedRatio = 1e-6L;
inline constexpr long double MaxFittedRatio = 1e4L;

// The binary block written by WriteToFile.
inline constexpr int32_t GammaModelBlockVersion = 2;

class TGammaRateVariationModel : public TSubstitutionModel {
 public:
  // A shape above 1e-12 is fixed (not optimised); 0 asks for estimation.
  // Rates stay 1 until they are generated.
  TGammaRateVariationModel(long double Gamma, bool UseInvar, int32_t NoOfRates);
  // The same with a number of threads for distance matrices: the processor
  // count when the request reaches it, 1 for requests below 2, else the request.
  TGammaRateVariationModel(long double Gamma, bool UseInvar, int32_t NoOfRates, int32_t NoOfThreads);

  // ---- Copy, names, model-fit record ----
  // Copies the parameters, site counts and arrays of Source (the weight
  // table reference is shared); not the cancel flag or the progress callback.
  virtual void Assign(const TGammaRateVariationModel& Source);
  virtual std::string GetName() const { return "Gamma Rate Variation Model"; }
  // GetName(), then " + G" with gamma categories and " + I" with +I.
  virtual std::string GetDescription() const;
  // The rate-variation part of the record (nothing for null): clears rates,
  // frequencies, matrix, data type, LnL and parameter count; copies shape,
  // invariant proportion, site counts and category rates; ModelName becomes
  // "+G+I", "+G" or "+I" and FullName " (+G+I)", " (+G)" or " (+I)" (both left
  // as they are without gamma and +I).
  virtual void GetInfo(TModelInfo* MI) const;

  // ---- Shape ----
  long double Gamma() const { return FGamma; }
  bool FixedGamma() const { return FFixedGamma; }
  long double InitialGamma() const { return FInitialGamma; }
  long double GammaNoInvar() const { return FGammaNoInvar; }
  int32_t NoOfThreads() const { return FNoOfThreads; }
  // The threads of a distance matrix (1 for a value below 2).
  void SetNoOfThreads(int32_t Value) { FNoOfThreads = Value < 2 ? 1 : Value; }
  // Stores Value and regenerates the rates (nothing with one category); a
  // value outside [0.04, 200] unfixes the shape.
  void SetGamma(long double Value);
  void GenerateDiscreteGamma();
  // The shape whose discrete rates best match the current ones, within
  // [0.04, 200]; then the rates are regenerated.
  void FitGammaToRates();
  // Moment estimate of the shape from the neighbour-chain statistics of
  // GetParamsFromSeqs (variance = mean + mean^2 / shape), within [0.04, 200];
  // 200 without overdispersion. Nothing with one category. When N1 is 0 (no
  // site compared among three or more sequences) a fixed shape is kept and
  // an estimated one raises EZovaError.
  void InitGamma(long double Sum1, long double Sum2, int64_t N1, int64_t N2);
  void InitGammaParamFromSeqs(const TStringList& Seqs);
  void SetParamsFromSeqs(const TStringList& Seqs) override;
  // Back to the initial estimate, or a first estimate when the parameters
  // were never taken from sequences.
  void InitGammaParameter(const TStringList& Seqs);

  // ---- Optimisation on a tree ----
  // One guarded Newton step on the shape (nothing with one category or a
  // fixed shape); a step that lowers the likelihood is undone.
  void IterateGammaParameter(ILikelihoodTree& Tree);
  // Shape and invariant proportion, each maximised along its line on the
  // tree (the shape on a log scale), in rounds until a round gains less than
  // DeltaL or MaxIter rounds are done; reports "Optimizing rate parameters".
  // With both free the proportion is maximised over the profile (the shape
  // refitted at every trial proportion): the two trade against each other
  // along a ridge where separate steps creep, and the profile has two
  // maxima on many data sets (a tiny shape with no invariant sites, and a
  // moderate shape with many). After ScanInvarOnNextFit the next round
  // first looks over a coarse grid of both. CheckCancel only reports.
  // Models with parameters of their own override this with
  // OptimizeAllParameters.
  void OptimizeParameters(ILikelihoodTree& Tree, const TCheckCancelFunc& CheckCancel) override;
  // One round over all the model's parameters, its own (rate ratios,
  // exchangeabilities, on a log scale) first, each once along its line. A
  // fit that alternates with branch lengths takes one round per turn: the
  // branch lengths move the parameters' optimum anyway.
  virtual void FitParametersRound(ILikelihoodTree& Tree);
  void ScanInvarOnNextFit() { FScanInvar = true; }

  // ---- Continuous-gamma probabilities and distances ----
  // P for distance b averaged over a continuous gamma of shape FGamma.
  virtual void ComputeProbWithGamma(PMatrixOfExtended& P, long double b) = 0;
  // Composite log likelihood of the site-pair table N (NoOfStates square,
  // N[x][y] = weighted sites with x in the first and y in the second
  // sequence) at distance d; the gamma form when UseGamma and shape > 0.001.
  virtual long double CompositeLikelihood(const PMatrixOfExtended& N, bool UseGamma, long double d);
  // The distance maximising CompositeLikelihood by guarded Newton steps; 0
  // for fewer than 10 sites or no difference.
  virtual long double ComputeDistance(const PMatrixOfExtended& N, bool UseGamma);
  // Distances of the pairs numbered FromPair..ToPair ((1,0), (2,0), (2,1),
  // (3,0), ...) into both triangles of D; a pair with fewer than 10 weighted
  // comparable sites gets -1 and makes the result false. A cancelled model
  // raises EAbort before its next pair.
  bool ComputeDistMatrixCustom(const TStringList& Seqs, PDistanceMatrix& D, bool UseGamma, int32_t FromPair,
                               int32_t ToPair);
  // Fills N with the weighted site pairs of sequences i and j over the used
  // sites (SetSiteCover must have run); true when at least 10 were counted.
  bool CountSitePairs(const TStringList& Seqs, int32_t i, int32_t j, PMatrixOfExtended& N) const;

  // ---- Binary block ----
  virtual void WriteToFile(std::ostream& F) const;
  // Reads a block of version 2 or earlier (10-byte values when IsExtended,
  // else 8-byte doubles). False, with the model unchanged, for a short file,
  // a count outside its range or states that do not fit the model.
  virtual bool ReadFromFile(std::istream& F, bool IsExtended);

 protected:
  // The stored items of the block, parsed before anything is changed.
  struct TGammaBlock {
    long double DeltaL = 0.0L;
    int32_t MaxIter = 0;
    TSeqDataType DataType = TSeqDataType::DNA;
    PArrayOfExtended Rates;
    PArrayOfExtended Freqs;
    bool UseInvar = false;
    long double Invar = 0.0L;
    bool FixedGamma = false;
    long double Gamma = 0.0L;
    int32_t NoOfConstSites = 0;
    int64_t NoOfSamples = 0;
    int64_t NoOfCommonSites = 0;
  };
  // The transition matrix of a sequence pair at distance d (taken at
  // d / (1 - Invar)), averaged over a continuous gamma when UseGamma and the
  // shape exceeds 0.001; it lives in the model's scratch.
  const PMatrixOfExtended& PairProbabilities(bool UseGamma, long double d);
  // Raises EFileError naming the damaged item.
  void ReadGammaBlock(std::istream& F, bool IsExtended, TGammaBlock& B) const;
  void ApplyGammaBlock(TGammaBlock&& B);

  // A parameter of the model's own that the fit maximises on a log scale
  // within [Lo, Hi]: Get reads it, Set stores a value and rebuilds what
  // depends on it (the tree's matrices are recomputed by the fit).
  struct TFitParam {
    long double Lo = 0.0L, Hi = 0.0L;
    std::function<long double()> Get;
    std::function<void(long double)> Set;
  };
  // The model's own free parameters, in the order they are fitted; none here.
  virtual void AddFitParams(std::vector<TFitParam>& /*Params*/) {}
  // The progress text of OptimizeAllParameters.
  virtual std::string FitStatus() const { return "Optimizing parameters"; }
  // Rounds of FitParametersRound as OptimizeParameters runs them.
  void OptimizeAllParameters(ILikelihoodTree& Tree, const TCheckCancelFunc& CheckCancel);
  // FitParametersRound without its closing rebuild of the tree's matrices
  // and tables, for a model that recasts its parameters after the round and
  // then rebuilds them itself; the tree's stored likelihood is the round's.
  void FitParametersRoundUnscored(ILikelihoodTree& Tree) { FitRound(Tree, true, false); }

  int32_t FNoOfThreads = 1;
  bool FFixedGamma = false;
  long double FInitialGamma = 0.0L;
  long double FGamma = 0.0L;
  long double FGammaNoInvar = 0.0L;
  bool FScanInvar = false;

 private:
  void RatesFor(long double Shape);
  // Line maxima on the tree (gamma_model_fit.cpp); each leaves the tree's
  // stored likelihood at the kept value, its tables at the last value tried
  // (FitRound rebuilds them once at its end).
  void FitOwnParam(ILikelihoodTree& Tree, const TFitParam& P);
  void FitShape(ILikelihoodTree& Tree);
  void FitInvar(ILikelihoodTree& Tree);
  // The proportion over its profile (after a coarse grid of both when a
  // scan was asked for).
  void FitShapeAndInvar(ILikelihoodTree& Tree);
  void FitRound(ILikelihoodTree& Tree, bool WithOwn, bool RebuildTables = true);
  void FitRounds(ILikelihoodTree& Tree, bool WithOwn, const TCheckCancelFunc& CheckCancel, const std::string& Status);
};

}  // namespace zova
