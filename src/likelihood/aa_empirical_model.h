#pragma once
// TProteinMatrixModel: the base of the amino-acid substitution models whose
// rate matrix comes from a 20 x 20 exchangeability table and the equilibrium
// frequencies: Q_ij = S_ij pi_j / c with c = sum pi_i S_ij pi_j, so that the
// expected number of substitutions per unit time is 1. It keeps the eigen
// decomposition of Q for the frequencies in use, gives transition
// probabilities with and without a continuous gamma, takes frequencies from
// the model's published set or from the data (+F), and writes its own block.
// The shape and the invariant proportion are optimised by the base; the
// exchangeabilities and frequencies of the empirical models are fixed.
//
// The empirical models (Dayhoff, JTT, mtREV24, cpREV, rtREV, WAG, LG,
// Poisson) are TAAEmpiricalModel over one table of the shared table module
// each, with its form (counts, column-scaled, direct) and default
// frequencies; the classes exist so that a model's kind is its class.
//
// States A R N D C Q E G H I L K M F P S T W Y V (0 to 19). Frequencies are
// used as stored (the published sums differ from 1 by rounding). Threads:
// one thread per model object (the probabilities use scratch in the model);
// threads work on copies. A decomposition that fails raises EZovaError and
// leaves the model as it was.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "common/aa_model_tables.h"
#include "likelihood/gamma_model.h"
#include "likelihood/matrix_functions.h"

namespace zova {

inline constexpr int32_t ProteinMatrixModelBlockVersion = 1;

class TProteinMatrixModel : public TGammaRateVariationModel {
 public:
  // 20 states, amino-acid data; UseFreq is +F. The concrete model sets its
  // default frequencies and decomposes.
  TProteinMatrixModel(long double Gamma, bool UseInvar, bool UseFreq, int32_t NoOfRates);

  // The base's state; from another protein model also +F and the
  // frequencies (and the default frequencies when it is of the same class),
  // then a new decomposition.
  void Assign(const TGammaRateVariationModel& Source) override;
  // The base's record with the +F names when +F is on ("+F", "+I+F", "+G+F",
  // "+G+I+F" and " (+Freq)", " (+Invar +Freq)", " (+Gamma +Freq)",
  // " (+Gamma +Invar +Freq)"), "Protein", the frequencies and the whole
  // normalised rate matrix.
  void GetInfo(TModelInfo* MI) const override;
  // The base's description, then " +F" with +F.
  std::string GetDescription() const override;

  // The base's estimates, then the frequencies: with +F the weighted counts
  // of the 20 letters over every site (a letter never seen gets the share of
  // one occurrence and all are renormalised), else the defaults. Then a new
  // decomposition.
  void SetParamsFromSeqs(const TStringList& Seqs) override;

  // The frequencies in use := the published defaults exactly as stored (their
  // sum is not 1 where the published list is rounded); no decomposition.
  void SetDefaultFreq();
  // The frequencies in use := the first 20 values of F, then a new decomposition.
  virtual void SetFreqs(const PArrayOfExtended& F);
  // The normalised rate matrix at the frequencies in use into Q (20 x 20).
  virtual void GetMatrix(PMatrixOfExtended& Q) const = 0;
  // Decomposes GetMatrix.
  virtual void ComputeEigenVector();

  // P for branch length T; negative round-off becomes 0 and the diagonal
  // takes the rest of the row.
  void ComputeProb(PMatrixOfExtended& P, long double T) override;
  bool ReentrantProbOfNode() const override { return true; }
  void ComputeProbWithGamma(PMatrixOfExtended& P, long double T) override;
  bool ComputeProbBlocks(double* P, const long double* t, int32_t n) override;

  bool UseFreq() const { return FUseFreq; }
  const TAAFrequencies& DefaultFreq() const { return FDefaultFreq; }

  void WriteToFile(std::ostream& F) const override;
  // False, with the model unchanged, for a damaged block.
  bool ReadFromFile(std::istream& F, bool IsExtended) override;

 protected:
  // Q from the full exchangeability matrix S at the frequencies in use.
  void RateMatrixFrom(const TAAMatrix& S, PMatrixOfExtended& Q) const;
  // The items of the protein block, parsed before anything changes.
  struct TProteinBlock {
    bool UseFreq = false;
    TAAFrequencies DefaultFreq{};
  };
  void ReadProteinBlock(std::istream& F, bool IsExtended, TProteinBlock& B) const;
  void ApplyProteinBlock(const TProteinBlock& B);

  TAAFrequencies FDefaultFreq{};
  bool FUseFreq = false;
  TEigenSystem FEigen;
  std::array<long double, AAModelNoOfStates> FWorkVector{};
};

// The published model a TAAEmpiricalModel carries.
struct TAAEmpiricalModelInfo {
  const char* Name;         // GetName
  const char* Description;  // in front of the record's FullName
  const TAAMatrix* Table;
  const TAAFrequencies* Freq;
  TAAModelTableForm Form;
};

class TAAEmpiricalModel : public TProteinMatrixModel {
 public:
  TAAEmpiricalModel(const TAAEmpiricalModelInfo& Info, long double Gamma, bool UseInvar, bool UseFreq,
                    int32_t NoOfRates);
  std::string GetName() const override { return FInfo.Name; }
  // The protein record with the short name in front of ModelName and the
  // description in front of FullName.
  void GetInfo(TModelInfo* MI) const override;
  // The table's exchangeabilities with the model's default frequencies (not
  // the frequencies in use), at the frequencies in use.
  void GetMatrix(PMatrixOfExtended& Q) const override;

 private:
  const TAAEmpiricalModelInfo& FInfo;
};

#define ZOVA_AA_EMPIRICAL_MODEL(Class)                                        \
  class Class : public TAAEmpiricalModel {                                    \
   public:                                                                    \
    Class(long double Gamma, bool UseInvar, bool UseFreq, int32_t NoOfRates); \
  };
ZOVA_AA_EMPIRICAL_MODEL(TDayhoffModel)
ZOVA_AA_EMPIRICAL_MODEL(TJTTModel)
ZOVA_AA_EMPIRICAL_MODEL(TmtREV24Model)
ZOVA_AA_EMPIRICAL_MODEL(TcpREVModel)
ZOVA_AA_EMPIRICAL_MODEL(TrtREVModel)
ZOVA_AA_EMPIRICAL_MODEL(TWAGModel)
ZOVA_AA_EMPIRICAL_MODEL(TLGModel)
// With +F this is the equal-input model.
ZOVA_AA_EMPIRICAL_MODEL(TPoissonModel)
#undef ZOVA_AA_EMPIRICAL_MODEL

}  // namespace zova
