#pragma once
// Likelihood trees for the search tests and the search benchmark: an
// alignment of tests/fixtures (likelihood/tree or mlanalysis/search), a model
// taken from the data, and an optimised likelihood tree on a start tree (the
// neighbor-joining tree of p-distances, or a Newick file).

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "common/distance_matrix.h"
#include "common/string_list.h"
#include "distance/trees/tree_est_func.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "trees/tree_compare.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::test {

// A fixture file: "likelihood/tree/x.fasta" or "mlanalysis/search/x.nwk".
inline std::string SearchFixturePath(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/" + Name; }

struct TSearchData {
  TStringList Names, Seqs;
};

inline TSearchData ReadSearchFasta(const std::string& Name) {
  std::ifstream In(SearchFixturePath(Name));
  if (!In) throw std::runtime_error("missing fixture " + Name);
  TSearchData a;
  std::string Line, Seq;
  bool Any = false;
  while (std::getline(In, Line)) {
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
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

inline std::unique_ptr<TTreeData> ReadSearchTree(const std::string& Name, const TStringList& Names) {
  std::ifstream In(SearchFixturePath(Name));
  if (!In) throw std::runtime_error("missing fixture " + Name);
  std::stringstream s;
  s << In.rdbuf();
  TTreeList List;
  if (!List.ImportFromNewick(s.str(), &Names)) throw std::runtime_error("cannot read tree " + Name);
  return List[0]->Clone();
}

struct TSearchCase {
  TSearchData Data;
  std::unique_ptr<TGammaRateVariationModel> Model;
  std::unique_ptr<TTreeData> Start;
  std::unique_ptr<TMLTree> T;
};

// "HKY+G4" or "GTR+G4" (or without +G4).
inline std::unique_ptr<TGammaRateVariationModel> MakeSearchModel(const std::string& Name, const TStringList& Seqs) {
  const int32_t k = Name.find("+G4") != std::string::npos ? 4 : 1;
  std::unique_ptr<TGammaRateVariationModel> M;
  if (Name.rfind("GTR", 0) == 0)
    M = std::make_unique<TGTRModel>(0.0, false, k);
  else
    M = std::make_unique<THKYModel>(0.0, false, k);
  M->SetParamsFromSeqs(Seqs);
  return M;
}

inline std::unique_ptr<TTreeData> NJStartTree(const TGammaRateVariationModel& Model, const TStringList& Seqs) {
  const int32_t n = Seqs.Count();
  TDistanceMatrix D(n, true);
  const_cast<TGammaRateVariationModel&>(Model).ComputePDistanceMatrix(Seqs, D);
  auto t = std::make_unique<TTreeData>(n, true, false, false);
  MakeNJTree(*t, D, false);
  return t;
}

// Builds and optimises the likelihood tree on StartTree ("" for NJ).
inline TSearchCase BuildSearchCase(const std::string& Fasta, const std::string& ModelName,
                                   const std::string& StartTree, int32_t Threads) {
  TSearchCase c;
  c.Data = ReadSearchFasta(Fasta);
  c.Model = MakeSearchModel(ModelName, c.Data.Seqs);
  c.Start = StartTree.empty() ? NJStartTree(*c.Model, c.Data.Seqs) : ReadSearchTree(StartTree, c.Data.Names);
  c.T = std::make_unique<TMLTree>(c.Data.Seqs, *c.Start, *c.Model);
  c.T->NoOfThreads = Threads;
  c.T->Initialize(true, true);
  c.T->Optimize(nullptr, "", false);
  return c;
}

inline double RFDistance(const TMLTree& T, const TTreeData& Other) {
  TTreeData Mine(T.NoOfSeqs, true, true, false);
  T.GetTreeData(Mine);
  TRobinsonFouldsMetric RF;
  return RF.Compute_RF_Distance(Mine, Other);
}

}  // namespace zova::test
