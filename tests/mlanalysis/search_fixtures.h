#pragma once
// Likelihood trees for the search tests and the search benchmark: an
// alignment of tests/fixtures (likelihood/tree or mlanalysis/search), a model
// taken from the data, and an optimised likelihood tree on a start tree (the
// neighbor-joining tree of p-distances, or a Newick file).

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/distance_matrix.h"
#include "common/string_list.h"
#include "distance/trees/tree_est_func.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/tree_fixtures.h"
#include "mlanalysis/ml_fixtures.h"
#include "mlanalysis/ml_search_on_node.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/ml_tree_search_thread.h"
#include "trees/tree_compare.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::test {

// A fixture file: "likelihood/tree/x.fasta" or "mlanalysis/search/x.nwk".
inline std::string SearchFixturePath(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/" + Name; }

// The likelihood tests' readers, from the top of the fixtures.
using TSearchData = TAlignment;
inline TSearchData ReadSearchFasta(const std::string& Name) { return ReadFasta("../../" + Name); }
inline std::unique_ptr<TTreeData> ReadSearchTree(const std::string& Name, const TStringList& Names) {
  return ReadTree("../../" + Name, Names);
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
inline TSearchCase BuildSearchCase(const std::string& Fasta, const std::string& ModelName, const std::string& StartTree,
                                   int32_t Threads) {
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

// The settings a sweep gives its searchers: ten passes per candidate, the
// tree's own tolerance.
inline TMLSearchShared SweepSettings(const TMLTree& T, int32_t Level) {
  TMLSearchShared S;
  S.SearchLevel = Level;
  S.SearchThreshold = T.deltaL;
  S.MaxIter = 10;
  return S;
}

inline double RFDistance(const TMLTree& T, const TTreeData& Other) {
  TTreeData Mine(T.NoOfSeqs, true, true, false);
  T.GetTreeData(Mine);
  TRobinsonFouldsMetric RF;
  return RF.Compute_RF_Distance(Mine, Other);
}

// IQ-TREE's final log likelihood of a search (iqtree_search.txt, one thread).
inline double IqTreeSearchLnL(const std::string& Dataset, const std::string& Model) {
  std::ifstream In(SearchFixturePath("mlanalysis/search/iqtree_search.txt"));
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream s(Line);
    std::string d, m;
    int Threads;
    double LnL;
    if (s >> d >> m >> Threads >> LnL && d == Dataset && m == Model) return LnL;
  }
  throw std::runtime_error("no IQ-TREE search for " + Dataset + " " + Model);
}

// A progress window that stops the thread when it is told Stop.
class TStoppingProgress : public mltest::TRecordingProgress {
 public:
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    TRecordingProgress::UpdateRunStatusInfo(Name, Value);
    if (Thread && Value == Stop) Thread->Terminate();
  }
  TZOVAThread* Thread = nullptr;
  std::string Stop;
};

// The options of a nucleotide model, with four gamma categories when asked:
// "GTR+G4" or "HKY+G4", or "TN" (Tamura-Nei, uniform rates).
inline std::unique_ptr<TDistPack> GammaModelPack(const std::string& Model) {
  auto Pack = std::make_unique<TDistPack>();
  Pack->AddType(gdOneNuc);
  Pack->AddType(Model.rfind("GTR", 0) == 0 ? gdREV : Model.rfind("TN", 0) == 0 ? gdTamuraNei : gdHKY);
  if (Model.find("+G4") == std::string::npos) return Pack;
  Pack->AddType(gdGamma);
  Pack->NoOfGammaCategories = 4;
  return Pack;
}

struct TSearchRun {
  // Model "GTR+G4" or "HKY+G4"; the neighbor-joining start tree; search
  // level 1 (Rearrangement 3 or 5 asks for the fast or extensive option).
  TSearchRun(const std::string& Fasta, const std::string& Model, int32_t Rearrangement = 1, int32_t Threads = 4)
      : TSearchRun(ReadSearchFasta(Fasta), Model, Rearrangement, Threads) {}
  TSearchRun(const TSearchData& d, const std::string& Model, int32_t Rearrangement, int32_t Threads) {
    Seqs = d.Seqs;
    Info.InitialUsrOperation = dtdoMLTree;
    Info.MySeqStrings = &Seqs;
    Info.MyOtuNames = d.Names;
    Info.NoOfSeqs = Seqs.Count();
    Info.NoOfSites = static_cast<int32_t>(Seqs[0].size());
    Info.MyDistPack = GammaModelPack(Model);
    Info.MyTreePack = std::make_unique<TTreePack>();
    if (Rearrangement == 3) Info.MyTreePack->AddType(ttSPRFast);
    if (Rearrangement == 5) Info.MyTreePack->AddType(ttSPRExtensive);
    Info.MyInitialTreeMethod = 0;
    Info.NumberOfThreads = Threads;
    Info.MLSearchFilter = -1;
    Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
    Progress.SetAnalysisInfo(&Info);
  }
  TMLTreeSearchThread& Run() {
    Thread = std::make_unique<TMLTreeSearchThread>(nullptr);
    Thread->FreeOnTerminate = false;
    Thread->SetProgressDlg(&Progress);
    Progress.Thread = Thread.get();
    Thread->Start();
    Thread->WaitFor();
    return *Thread;
  }
  TMLTreeAnalyzer* Analyzer() const { return dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get()); }

  TStringList Seqs;
  TAnalysisInfo Info;
  TStoppingProgress Progress;
  std::unique_ptr<TMLTreeSearchThread> Thread;
};

}  // namespace zova::test
