#pragma once
// The program's model classes for the peers' model names (IQ-TREE 2 and
// phangorn: JC, K2P, HKY, TN, GTR; Dayhoff, JTT, mtREV, cpREV, rtREV, WAG,
// LG, Poisson with +F, +I, +G4), started from the data as the peers start:
// nucleotide frequencies counted over every site, protein frequencies from
// the model's table or (+F) counted. And a likelihood tree over a fixture's
// alignment and fixed tree with such a model.

#include <array>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>

#include "likelihood/aa_empirical_model.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/jc_model.h"
#include "likelihood/k2_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/tn93_model.h"
#include "likelihood/tree_fixtures.h"

namespace zova::test {

// Base counts over every site, as IQ-TREE and phangorn take their empirical
// frequencies (the models' estimate leaves out sites of low coverage; HKY
// counts them all in SetFreqsFromSeqs). In the classes' order A T C G.
inline std::array<double, 4> CountedFreqs(const TStringList& Seqs) {
  double n[4] = {0, 0, 0, 0};
  for (const std::string& s : Seqs)
    for (char c : s) {
      const size_t k = std::string("ATCG").find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
      if (k != std::string::npos) ++n[k];
    }
  const double t = n[0] + n[1] + n[2] + n[3];
  return {n[0] / t, n[1] / t, n[2] / t, n[3] / t};
}

inline std::unique_ptr<TGammaRateVariationModel> ProteinModel(const std::string& Base, bool Invar, bool PlusF,
                                                              int32_t k) {
  if (Base == "Dayhoff") return std::make_unique<TDayhoffModel>(0.0, Invar, PlusF, k);
  if (Base == "JTT") return std::make_unique<TJTTModel>(0.0, Invar, PlusF, k);
  if (Base == "mtREV") return std::make_unique<TmtREV24Model>(0.0, Invar, PlusF, k);
  if (Base == "cpREV") return std::make_unique<TcpREVModel>(0.0, Invar, PlusF, k);
  if (Base == "rtREV") return std::make_unique<TrtREVModel>(0.0, Invar, PlusF, k);
  if (Base == "WAG") return std::make_unique<TWAGModel>(0.0, Invar, PlusF, k);
  if (Base == "LG") return std::make_unique<TLGModel>(0.0, Invar, PlusF, k);
  if (Base == "Poisson") return std::make_unique<TPoissonModel>(0.0, Invar, PlusF, k);
  return nullptr;
}

// Null for a name without a class here.
inline std::unique_ptr<TGammaRateVariationModel> FitModel(const std::string& Name, const TStringList& Seqs) {
  const bool Invar = Name.find("+I") != std::string::npos;
  const int32_t k = Name.find("+G4") != std::string::npos ? 4 : 1;
  const std::string Base = Name.substr(0, Name.find('+'));
  const bool PlusF = Name.find("+F") != std::string::npos;
  std::unique_ptr<TGammaRateVariationModel> M = ProteinModel(Base, Invar, PlusF, k);
  if (M) {
    M->SetParamsFromSeqs(Seqs);
    return M;
  }
  if (Base == "JC" || Base == "K2P") {
    // Equal frequencies: nothing to count.
    if (Base == "JC")
      M = std::make_unique<TJCModel>(0.0, Invar, k);
    else
      M = std::make_unique<TK2Model>(0.0, Invar, k);
    M->SetParamsFromSeqs(Seqs);
    return M;
  }
  const std::array<double, 4> f = CountedFreqs(Seqs);
  if (Base == "HKY") {
    auto m = std::make_unique<THKYModel>(0.0, Invar, k);
    m->SetParamsFromSeqs(Seqs);
    m->SetFreqsFromSeqs(Seqs);
    M = std::move(m);
  } else if (Base == "TN") {
    auto m = std::make_unique<TTN93Model>(0.0, Invar, k);
    m->SetParamsFromSeqs(Seqs);
    m->SetFreqs(f[0], f[1], f[2], f[3]);
    M = std::move(m);
  } else if (Base == "GTR") {
    auto m = std::make_unique<TGTRModel>(0.0, Invar, k);
    m->SetParamsFromSeqs(Seqs);
    m->SetFreqs(f[0], f[1], f[2], f[3]);
    M = std::move(m);
  }
  return M;
}

struct TFitted {
  TAlignment Data;
  std::unique_ptr<TTreeData> Tree;
  std::unique_ptr<TGammaRateVariationModel> Model;
  std::unique_ptr<TMLTree> T;
};

inline TFitted Build(const std::string& Dataset, const std::string& ModelName, int32_t Threads) {
  TFitted f;
  f.Data = ReadFasta(Dataset + ".fasta");
  f.Tree = ReadTree(Dataset + ".nwk", f.Data.Names);
  f.Model = FitModel(ModelName, f.Data.Seqs);
  if (!f.Model) throw std::runtime_error("no class for " + ModelName);
  f.T = std::make_unique<TMLTree>(f.Data.Seqs, *f.Tree, *f.Model);
  f.T->NoOfThreads = Threads;
  f.T->Initialize(true, true);
  return f;
}

}  // namespace zova::test
