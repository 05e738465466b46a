#pragma once
// Fixtures of the likelihood-tree tests (tests/fixtures/likelihood/tree, made
// by make_tree_fixtures.R with phangorn): alignments, fixed trees, the
// log likelihoods of the nucleotide and amino-acid cases, and a reversible
// test model built from given exchangeabilities and frequencies (so the tree
// is checked against phangorn apart from the model classes).

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "likelihood/gamma_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/matrix_functions.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::test {

inline std::string TreeFixturePath(const std::string& Name) {
  return std::string(ZOVA_TEST_DATA_DIR) + "/likelihood/tree/" + Name;
}

// Calls Row with each line of a fixture table that is neither empty nor a
// comment (#).
template <class TRow>
void ForEachFixtureRow(const std::string& Name, TRow Row) {
  std::ifstream In(TreeFixturePath(Name));
  if (!In) throw std::runtime_error("missing fixture " + Name);
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    std::istringstream s(Line);
    Row(s);
  }
}

struct TAlignment {
  TStringList Names;
  TStringList Seqs;
};

inline TAlignment ReadFasta(const std::string& Name) {
  std::ifstream In(TreeFixturePath(Name));
  if (!In) throw std::runtime_error("missing fixture " + Name);
  TAlignment a;
  std::string Line, Seq;
  bool Any = false;
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line[0] == '>') {
      if (Any) a.Seqs.Add(Seq);
      a.Names.Add(Line.substr(1));
      Seq.clear();
      Any = true;
    } else {
      Seq += Line;
    }
  }
  if (Any) a.Seqs.Add(Seq);
  return a;
}

// The fixture's Newick tree with taxa numbered as in Names.
inline std::unique_ptr<TTreeData> ReadTree(const std::string& Name, const TStringList& Names) {
  std::ifstream In(TreeFixturePath(Name));
  std::stringstream s;
  s << In.rdbuf();
  TTreeList List;
  if (!List.ImportFromNewick(s.str(), &Names)) throw std::runtime_error("cannot read tree " + Name);
  return List[0]->Clone();
}

// ((0,1),(2,3)) with branch k of length Len(k).
template <class TLen>
std::unique_ptr<TTreeData> FourTaxaTree(TLen Len) {
  auto t = std::make_unique<TTreeData>(4, true, false, false);
  t->SetNode(0, 0, 1);
  t->SetNode(1, 2, 3);
  t->SetNode(2, 4, 5);
  for (int i = 0; i < 6; ++i) t->SetBLen(i, Len(i));
  return t;
}

struct TDnaCase {
  std::string Dataset, Model, Rates;
  double bf[4];  // A C G T
  double q[6];   // AC AG AT CG CT GT
  int k;
  double Shape, Inv, LnL;
};

inline std::vector<TDnaCase> ReadDnaCases() {
  std::ifstream In(TreeFixturePath("dna_lnl.txt"));
  std::vector<TDnaCase> Cases;
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    std::istringstream s(Line);
    TDnaCase c;
    s >> c.Dataset >> c.Model >> c.Rates;
    for (double& x : c.bf) s >> x;
    for (double& x : c.q) s >> x;
    s >> c.k >> c.Shape >> c.Inv >> c.LnL;
    Cases.push_back(c);
  }
  return Cases;
}

struct TAminoCase {
  std::string Model;
  bool PlusF;
  int k;
  double Shape, Inv, LnL;
  std::vector<double> Q;   // 190 exchangeabilities, column by column below the diagonal
  std::vector<double> bf;  // 20 frequencies
};

inline std::vector<TAminoCase> ReadAminoCases() {
  std::ifstream In(TreeFixturePath("aa_lnl.txt"));
  std::vector<TAminoCase> Cases;
  std::string Line;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    TAminoCase c;
    int F;
    std::istringstream s(Line);
    s >> c.Model >> F >> c.k >> c.Shape >> c.Inv >> c.LnL;
    c.PlusF = F != 0;
    std::getline(In, Line);
    std::istringstream q(Line);
    double x;
    while (q >> x) c.Q.push_back(x);
    std::getline(In, Line);
    std::istringstream b(Line);
    while (b >> x) c.bf.push_back(x);
    Cases.push_back(c);
  }
  return Cases;
}

// A reversible model of given exchangeabilities S (symmetric, engine state
// order) and frequencies, normalised to one substitution per unit time.
class TReversibleTestModel : public TGammaRateVariationModel {
 public:
  TReversibleTestModel(int32_t States, long double Gamma, bool UseInvar, int32_t NoOfRates)
      : TGammaRateVariationModel(Gamma, UseInvar, NoOfRates) {
    FSeqDataType = States == 4 ? TSeqDataType::DNA : TSeqDataType::Protein;
    SetNoOfStates(States);
  }
  // Takes the process; call after SetParamsFromSeqs, which sets the data's frequencies.
  void SetProcess(const std::vector<std::vector<double>>& Exch, const std::vector<double>& Freq) {
    const int32_t n = FNoOfStates;
    FExch = Exch;
    for (int32_t i = 0; i < n; ++i) FFreq[static_cast<size_t>(i)] = Freq[static_cast<size_t>(i)];
    Decompose();
  }
  void Assign(const TGammaRateVariationModel& Source) override {
    TGammaRateVariationModel::Assign(Source);
    if (auto* s = dynamic_cast<const TReversibleTestModel*>(&Source)) {
      FExch = s->FExch;
      Decompose();
    }
  }
  std::string GetName() const override { return "Reversible test model"; }
  void OptimizeParameters(ILikelihoodTree& Tree, const TCheckCancelFunc& CheckCancel) override {
    TGammaRateVariationModel::OptimizeParameters(Tree, CheckCancel);
  }
  void ComputeProbFlat(double* P, long double b) override {
    FWork.resize(static_cast<size_t>(FNoOfStates * FNoOfStates + FNoOfStates));
    FEigen.TransitionMatrix(static_cast<double>(b), FWork.data(), P);
  }
  void ComputeProb(PMatrixOfExtended& P, long double b) override {
    std::vector<double> Flat(static_cast<size_t>(FNoOfStates * FNoOfStates));
    ComputeProbFlat(Flat.data(), b);
    for (int32_t i = 0; i < FNoOfStates; ++i)
      for (int32_t j = 0; j < FNoOfStates; ++j) P[i][j] = Flat[static_cast<size_t>(i * FNoOfStates + j)];
  }
  void ComputeProbWithGamma(PMatrixOfExtended& P, long double b) override { ComputeProb(P, b); }

 private:
  void Decompose() {
    const int32_t n = FNoOfStates;
    TMatrixOfExtended Q(n);
    long double Scale = 0.0L;
    for (int32_t i = 0; i < n; ++i) {
      long double Row = 0.0L;
      for (int32_t j = 0; j < n; ++j)
        if (i != j) {
          Q[i][j] = FExch[static_cast<size_t>(i)][static_cast<size_t>(j)] * FFreq[static_cast<size_t>(j)];
          Row += Q[i][j];
        }
      Q[i][i] = -Row;
      Scale += FFreq[static_cast<size_t>(i)] * Row;
    }
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) Q[i][j] /= Scale;
    FEigen.DecomposeReversible(Q, FFreq);
  }
  std::vector<std::vector<double>> FExch;
  TEigenSystem FEigen;
  std::vector<double> FWork;
};

// The nucleotide case's process in engine order (A T C G).
inline void DnaProcess(const TDnaCase& c, std::vector<std::vector<double>>& Exch, std::vector<double>& Freq) {
  Freq = {c.bf[0], c.bf[3], c.bf[1], c.bf[2]};
  Exch.assign(4, std::vector<double>(4, 0.0));
  const int Pairs[6][2] = {{0, 2}, {0, 3}, {0, 1}, {2, 3}, {2, 1}, {3, 1}};
  for (int p = 0; p < 6; ++p) {
    Exch[Pairs[p][0]][Pairs[p][1]] = c.q[p];
    Exch[Pairs[p][1]][Pairs[p][0]] = c.q[p];
  }
}

inline void AminoProcess(const TAminoCase& c, std::vector<std::vector<double>>& Exch) {
  Exch.assign(20, std::vector<double>(20, 0.0));
  size_t p = 0;
  for (int j = 0; j < 20; ++j)
    for (int i = j + 1; i < 20; ++i) {
      Exch[i][j] = Exch[j][i] = c.Q[p];
      ++p;
    }
}

}  // namespace zova::test
