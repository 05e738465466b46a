#pragma once
// TGTRModel: the general time-reversible nucleotide model: four equilibrium
// frequencies and six exchangeabilities r1..r6, one per unordered pair of
// bases, with the gamma categories and invariant sites of its base. The rate
// matrix Q[i][j] = r_ij pi_j is kept unscaled; its mean rate
// MeanRate = 2 sum pi_i pi_j r_ij divides every exponent, so branch lengths
// are expected substitutions per site. Transition probabilities come from the
// eigen decomposition of Q, made once whenever a parameter or frequency
// changes: the symmetric route when every frequency is positive; with bases
// of frequency 0 (absent from the data) the exact matrices of the process
// over the bases present (TAbsentStates), and for one base alone, with no
// substitution to scale, the limit of unbounded rates: every row the
// frequencies at any length above 0. Every matrix is a probability matrix
// at any length.
//
// Parameter order (index 1 to 6): A<->G, T<->C, A<->T, A<->C, T<->G, C<->G.
// RefParam names the parameter held at 1 and never optimised. States A 0,
// T 1, C 2, G 3. Starting values come from a Tamura-Nei fit. Threads: one
// thread per model object (scratch in the model); threads work on copies.
// A decomposition that fails raises EZovaError and leaves the model as it was.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "likelihood/eigen_probabilities.h"
#include "likelihood/gamma_model.h"
#include "likelihood/matrix_functions.h"

namespace zova {

inline constexpr int32_t GTRModelBlockVersion = 1;

class TGTRModel : public TGammaRateVariationModel {
 public:
  using TRateParams = std::array<long double, 6>;  // r1..r6 at 0..5

  // Frequencies 0.25, all parameters 1 (the Jukes-Cantor process), RefParam 1.
  TGTRModel(long double Gamma, bool UseInvar, int32_t NoOfRates);

  // Only from another TGTRModel: the base's state, frequencies, parameters,
  // RefParam and eigen system. A source of another class changes nothing.
  void Assign(const TGammaRateVariationModel& Source) override;
  std::string GetName() const override { return "GTR"; }
  // The base's record, then "GTR" and "General Time Reversible model" in
  // front of the suffixes, "DNA", 8 parameters, the frequencies, the
  // unscaled rates r_ij pi_j (diagonal not written) and the Ts/Tv ratio R.
  void GetInfo(TModelInfo* MI) const override;

  // Frequencies of A, T, C, G, stored as given; a zero switches the
  // decomposition to the route of absent bases.
  void SetFreqs(long double A, long double T, long double C, long double G);
  // Stores the six values divided by the largest (the first largest becomes
  // RefParam and 1).
  void SetParams(const TRateParams& r);
  const TRateParams& GetParams() const { return RateParam; }
  int32_t GetRefParam() const { return RefParam; }
  long double GetMeanRate() const { return MeanRate; }
  bool GetFreqsPositive() const { return FreqsPositive; }
  // With m the mean of r3..r6: 0 when m < 1e-12, else
  // r1 / m ((0.25 - piA)^2 + (0.25 - piG)^2) + r2 / m ((0.25 - piT)^2 + (0.25 - piC)^2).
  long double PatternBias() const;

  // A Tamura-Nei fit to the sequences gives the base's estimates, the
  // frequencies and the two transition parameters (transversions 1), then
  // normalised.
  void SetParamsFromSeqs(const TStringList& Seqs) override;

  // P for branch length T: entries below 1.4e-14 become 0 and the diagonal
  // takes the rest of the row.
  void ComputeProb(PMatrixOfExtended& P, long double T) override;
  bool ReentrantProbOfNode() const override { return true; }
  // The same averaged over a continuous gamma of the model's shape; only
  // negative entries become 0.
  void ComputeProbWithGamma(PMatrixOfExtended& P, long double T) override;
  bool ComputeProbBlocks(double* P, const long double* t, int32_t n) override;

  // The five rates other than the reference are fitted with the shape and
  // invariant proportion, each along its own line in every round (no rate
  // waits on another's gain); the largest rate is the reference afterwards.
  void FitParametersRound(ILikelihoodTree& Tree) override;
  void AddFitParams(std::vector<TFitParam>& Params) override;
  // The own parameters with shape and invariant proportion, in rounds.
  void OptimizeParameters(ILikelihoodTree& Tree, const TCheckCancelFunc& CheckCancel) override {
    OptimizeAllParameters(Tree, CheckCancel);
  }

  void WriteToFile(std::ostream& F) const override;
  // False, with the model unchanged, for a damaged block (or a reference
  // outside 1..6, or rates that cannot be decomposed).
  bool ReadFromFile(std::istream& F, bool IsExtended) override;

 private:
  // Rate matrix, mean rate and eigen system for parameters r at the current
  // frequencies; nothing changes when the decomposition fails.
  void Rebuild(const TRateParams& r);
  void TakeFreqsFromBase();
  void Normalise();
  // A length in units of the rate matrix: T / MeanRate; without any
  // substitution to scale (one base alone) infinite above 0.
  long double ScaledLength(long double T) const;

  // The decomposition of a rate matrix: its eigen system, or with a
  // frequency of 0 the absent states' system (Absent set).
  struct TSystem {
    TEigenSystem Eigen;
    TAbsentStates AbsentStates;
    bool Absent = false;
  };
  // Raises as the decompositions do.
  static TSystem Decompose(const PMatrixOfExtended& Q, const PArrayOfExtended& Pi);

  long double FreqA = 0.25L;
  long double FreqT = 0.25L;
  long double FreqC = 0.25L;
  long double FreqG = 0.25L;
  long double MeanRate = 0.0L;
  TRateParams RateParam{1.0L, 1.0L, 1.0L, 1.0L, 1.0L, 1.0L};
  int32_t RefParam = 1;
  bool FreqsPositive = true;
  PMatrixOfExtended RateMatrix{4};
  TSystem FSystem;
  std::array<long double, 4> FDecay{};
};

}  // namespace zova
