#pragma once
// Analyzers over fixed trees and fixed model parameters for the tests of
// the per-site queries and the session block: the likelihood tree is built
// directly, without the least-squares start lengths of Initialize, so that
// results can be held against the reference tools' output on the same tree.

#include <memory>
#include <string>

#include "likelihood/hky_model.h"
#include "likelihood/jc_model.h"
#include "likelihood/tree_fixtures.h"
#include "mlanalysis/ml_tree_analyzer.h"

namespace zova::test {

inline std::unique_ptr<TMLTreeAnalyzer> FixedAnalyzer(const TStringList& Seqs, const TTreeData& Tree,
                                                      std::unique_ptr<TGammaRateVariationModel> Model) {
  auto a = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(Seqs), Tree.Clone(), std::move(Model));
  a->MLTree = std::make_unique<TMLTree>(*a->Seqs, *a->InitTree, *a->Model);
  a->MLTree->NoOfThreads = 1;
  a->MLTree->Initialize(false, true);
  return a;
}

// HKY+G4 with phangorn's parameters of the woodmouse fixture.
inline std::unique_ptr<THKYModel> WoodmouseModel(const TStringList& Seqs) {
  auto M = std::make_unique<THKYModel>(0.64, false, 4);
  M->SetParamsFromSeqs(Seqs);
  M->SetFreqs(0.3, 0.35, 0.2, 0.15);  // A T C G
  M->SetParams(4.0);
  M->SetGamma(0.64);
  return M;
}

inline std::unique_ptr<TMLTreeAnalyzer> WoodmouseAnalyzer() {
  const TAlignment a = ReadFasta("woodmouse.fasta");
  const auto Tree = ReadTree("woodmouse.nwk", a.Names);
  return FixedAnalyzer(a.Seqs, *Tree, WoodmouseModel(a.Seqs));
}

// Five taxa, JC: taxon 4 is unknown ("?") at site 2 and ambiguous (R) at
// site 3; ((0,1),(2,(3,4))) with distinct branch lengths.
inline const TStringList& SmallSeqs() {
  static const TStringList s{"ACGTAC", "ACGTTC", "AGGAAC", "TCAAAC", "T?RAAG"};
  return s;
}

inline std::unique_ptr<TTreeData> SmallTree() {
  auto t = std::make_unique<TTreeData>(5, true, false, false);
  t->SetNode(0, 0, 1);
  t->SetNode(1, 3, 4);
  t->SetNode(2, 2, 6);
  t->SetNode(3, 5, 7);
  const double B[8] = {0.1, 0.2, 0.3, 0.05, 0.15, 0.12, 0.07, 0.09};
  for (int i = 0; i < 8; ++i) t->SetBLen(i, B[i]);
  return t;
}

inline std::unique_ptr<TMLTreeAnalyzer> SmallAnalyzer() {
  auto M = std::make_unique<TJCModel>(0.0L, false, 1);
  M->SetParamsFromSeqs(SmallSeqs());
  return FixedAnalyzer(SmallSeqs(), *SmallTree(), std::move(M));
}

}  // namespace zova::test
