#pragma once
// TSynNonsynDist: the distance computer of protein-coding sequences compared
// codon by codon (codon bytes 0..63 in TCAG order; 64 and above ambiguous).
// Per pair it counts synonymous and nonsynonymous sites and differences and
// gives dS, dN, their ratio or difference, the numbers of sites, or a
// codon-based test of selection (Fisher's exact test; the Z-test's
// difference and variance):
//   Nei-Gojobori (differences, proportion, Jukes-Cantor),
//   Ina's modified Nei-Gojobori (transition-weighted sites; Jukes-Cantor or
//   Kimura 2-parameter on transitions and transversions),
//   Li-Wu-Luo, Pamilo-Bianchi-Li and Kumar (sites by degeneracy class, each
//   class corrected by Kimura's formula) in syn_nonsyn_degeneracy.cpp.
//
// The genetic code is set with SetCodeTable before computing; the code tables
// (sites and pathway differences per codon pair) are built by ComputeDistances
// and shared read-only with the worker copies. A failed pair records its code
// (4502, 4508, 4509, 4511, 4515, 4523) and raises through SetErrorStatus.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "data/codons.h"
#include "distance/seq_dist_base.h"

namespace zova {

class TSynNonsynDist : public TSeqDistBase {
 public:
  TSynNonsynDist();
  std::unique_ptr<TSeqDistBase> CreateWorkerCopy() const override;

  // Installs a 64-letter genetic code (TCAG order). A bad table raises
  // "An error has occured when attempting to set the Code Table (SetCodeTable(...))."
  // with the reason on the next line.
  void SetCodeTable(const std::string& CodeTable);
  // Builds the tables the method needs, then runs the base computation.
  bool ComputeDistances() override;
  void DoPairwiseAnalysis(int32_t i, int32_t j) override;
  void DoSimultaneousAnalysis(PDistanceMatrix& D, bool IsMainEstimate) override;

  void NeiGojoboriAnalysis(int32_t i, int32_t j);
  void InaAnalysis(int32_t i, int32_t j);
  void LiWuLouTypeAnalysis(int32_t i, int32_t j);
  // The two steps of LiWuLouTypeAnalysis: the counts by degeneracy class, then
  // the distances from them.
  struct TDegenCounts;
  void CountByDegeneracy(int32_t i, int32_t j, TDegenCounts& Counts);
  void StoreDegeneracyDistances(const TDegenCounts& Counts);
  // Degeneracy classes 1 and 3 are the complex ones.
  static bool ComplexDegen(int32_t DegenClass) { return DegenClass != 0 && DegenClass != 2 && DegenClass != 4; }

  // Error setters: record the code and message (no raise); true when the
  // condition failed.
  bool SetTooSmallSErr(long double S);
  bool SetTooSmallNErr(long double N);
  bool SetPSMoreThan1Err(long double pS);
  bool SetPNMoreThan1Err(long double pN);
  bool SetJCFailedErr(long double p);
  bool SetK2FailedErr(long double a, long double b);

  // Pathway counts between two codons, per position, for the positions of
  // complex degeneracy (Classes1 and Classes2: the classes of the pair's two
  // codons). The result is the number of valid pathways.
  using TPosCounts = std::array<int32_t, 3>;
  int32_t GetOnePathwayCounts(uint8_t FromCodon, uint8_t ToCodon, int32_t Position, const TPosCounts& Classes1,
                              const TPosCounts& Classes2, TPosCounts& TsSyn, TPosCounts& TsNonsyn, TPosCounts& TvSyn,
                              TPosCounts& TvNonsyn) const;
  int32_t GetTwoPathwayCounts(uint8_t Codon1, uint8_t Codon2, const std::array<int32_t, 2>& Positions,
                              const TPosCounts& Classes1, const TPosCounts& Classes2, TPosCounts& TsSyn,
                              TPosCounts& TsNonsyn, TPosCounts& TvSyn, TPosCounts& TvNonsyn) const;
  int32_t GetThreePathwayCounts(uint8_t Codon1, uint8_t Codon2, const TPosCounts& Classes1, const TPosCounts& Classes2,
                                TPosCounts& TsSyn, TPosCounts& TsNonsyn, TPosCounts& TvSyn, TPosCounts& TvNonsyn) const;

  // The transition/transversion ratio of Ina's method; -1 until a run sets it.
  double FInaR = -1;

 protected:
  void ShareSiteDataWith(TSeqDistBase& Worker) const override;
  // Nei-Gojobori (differences, proportion, Jukes-Cantor) and Ina (also
  // Kimura) with dS, dN, their ratios and differences, the numbers of sites
  // and the selection tests; the degeneracy methods with dS, dN, ratios,
  // differences, the Z-test hypotheses and the 0- and 4-fold results. No
  // joint estimate.
  std::string UnimplementedOptions(bool Simultaneous) const override;

 private:
  // (distance, variance) of one proportion or triple under the chosen correction.
  struct TCorrected {
    long double d = 0, v = 0;
    bool Valid = false;
  };
  TCorrected CorrectProportion(long double p, long double n);
  TCorrected CorrectTriple(long double Ts, long double Tv, long double L);
  // Writes a single result, a ratio or a difference of two results into FCurD/FCurV.
  void StoreSingle(const TCorrected& c);
  void StoreCombination(const TCorrected& First, const TCorrected& Second, bool Ratio);
  void SetPairError(int32_t Code, const char* Msg);
  void FisherTest(long double S, long double N, long double Sd, long double Nd, bool SynAbove);
  // The selection test or the component of a pair from its sites (S, N),
  // differences (Sd, Nd) and proportions; Syn() and Nonsyn() give the
  // corrected synonymous and nonsynonymous distances. CheckCombinedProportions:
  // ratios and differences also refuse proportions above 1; SynAbove: the
  // Fisher test gives 1 without computing.
  template <class TSyn, class TNonsyn>
  void FinishPair(long double S, long double N, long double Sd, long double Nd, long double pS, long double pN,
                  bool CheckCombinedProportions, bool SynAbove, TSyn Syn, TNonsyn Nonsyn);
  int32_t Redundancy(uint8_t Codon, int32_t Pos) const { return FRedundancy[Codon][static_cast<size_t>(Pos)]; }
  bool IsStopCodon(uint8_t Codon) const { return FCodonInfo->GetAminoAcid(Codon) == '*'; }

  // Owned by the computer that set the code; its worker copies share it read-only.
  std::shared_ptr<TCodonInfo> FCodonInfo;
  // Extended degeneracy classes of the 64 codons (read-only copy for the workers).
  std::array<std::array<int32_t, 3>, 64> FRedundancy{};
};

}  // namespace zova
