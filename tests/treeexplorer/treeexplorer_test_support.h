#pragma once
// Shared pieces of the Tree Explorer tests: descriptors as the analysis
// threads leave them (a neighbor-joining or UPGMA tree of the woodmouse
// distances, a likelihood analysis of a user tree), and a model over three
// plain tree boxes.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "common/char_codes.h"
#include "distance/nuc_dist.h"
#include "distance/trees/dist_bootstrap.h"
#include "distance/trees/seq_dist_replicates.h"
#include "distance/trees/tree_search_thread.h"
#include "distance_trees/dtrees_test_support.h"
#include "mlanalysis/ml_fixtures.h"
#include "mlanalysis/ml_tree_analyze_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "parsimony/parsim_data.h"
#include "results/summary/analysis_summary.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/ml_result_fixture.h"
#include "treedraw/treebox_test_support.h"
#include "treeexplorer/tree_view_model.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova::test {

// A neighbor-joining (or UPGMA) result as the distance launcher leaves it:
// the tree of the thread, the matrix, names, options in the progress window.
inline std::unique_ptr<TAnalysisInfo> NJResult(bool UPGMA = false) {
  const auto c = dtrees_test::LoadCase("dtrees_woodmouse.txt");
  auto info = std::make_unique<TAnalysisInfo>();
  info->InitialUsrOperation = UPGMA ? dtdoUPGMATree : dtdoNJTree;
  info->MyTreePack = std::make_unique<TTreePack>();
  info->MyTreePack->AddType(ttInferTree);
  info->MyTreePack->AddType(UPGMA ? ttUPGMA : ttNJ);
  info->MyDistPack = std::make_unique<TDistPack>();
  info->MyDistPack->GammaParameter = 0.75;
  info->MyOtuNames = c.Names;
  info->NoOfSeqs = c.Names.Count();
  info->DataFilename = "/data/woodmouse.fas";
  info->MyOriD = c.D.Clone();
  auto tree = std::make_unique<TTreeData>(c.Names.Count(), false, false, false);
  std::unique_ptr<TTreeSearchThread> thread;
  if (UPGMA)
    thread = std::make_unique<TUPGMATreeSearchThread>(tree.get(), &info->MyOriD);
  else
    thread = std::make_unique<TNJTreeSearchThread>(tree.get(), &info->MyOriD);
  thread->FreeOnTerminate = false;
  thread->Start();
  EXPECT_EQ(0, thread->WaitFor());
  info->MyOriTreeList = std::make_unique<TTreeList>();
  info->MyOriTreeList->Add(std::move(tree));
  for (int32_t i = 0; i < c.Names.Count(); ++i) info->MyOriTreeList->SetOTUName(i, c.Names[i]);
  info->MyOriTreeList->DistanceMatrix = &info->MyOriD;
  auto* progress = new TRuntimeProgress();
  TStringList options;
  options.Add("Analysis[fsBold]");
  options.Add("Statistical Method=Neighbor-joining");
  progress->AddAnalysisOptions(options, false);
  info->SetARP(progress);
  info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
  return info;
}

// A parsimony result of five taxa and six sites as the parsimony launcher
// leaves it (one code byte per site and taxon).
inline std::unique_ptr<TAnalysisInfo> MPResult() {
  const std::vector<std::string> seqs = {"ACGTAC", "ACGTTC", "AGGTAA", "TGGCAA", "TGGCTA"};
  auto info = std::make_unique<TAnalysisInfo>();
  info->InitialUsrOperation = dtdoMPTree;
  info->MyTreePack = std::make_unique<TTreePack>();
  info->MyTreePack->AddType(ttMP);
  info->MyTreePack->AddType(ttInferTree);
  for (const char* n : {"A", "B", "C", "D", "E"}) info->MyOtuNames.Add(n);
  info->NoOfSeqs = 5;
  info->NoOfSites = 6;
  TParsimTextMaps maps(seqs, false);
  for (int32_t t = 0; t < 5; ++t) {
    auto row = std::make_unique<uint8_t[]>(6);
    for (int32_t s = 0; s < 6; ++s) row[s] = static_cast<uint8_t>(maps.Rows().Code(t, s));
    info->MySiteData.Add(std::move(row));
  }
  info->MyOriTreeList = std::make_unique<TTreeList>();
  EXPECT_TRUE(info->MyOriTreeList->ImportFromNewick("((A,B),(C,(D,E)));", &info->MyOtuNames));
  info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
  return info;
}

// The woodmouse alignment as distance-coded rows (kept for the computers).
struct TWoodmouseRows {
  TStringList Names;
  std::vector<std::vector<uint8_t>> Rows;
  std::vector<const uint8_t*> Pointers() const {
    std::vector<const uint8_t*> p;
    for (const auto& r : Rows) p.push_back(r.data());
    return p;
  }
};

inline const TWoodmouseRows& WoodmouseRows() {
  static const TWoodmouseRows rows = [] {
    const auto a = mltest::ReadFasta("woodmouse.fasta");
    TWoodmouseRows r;
    r.Names = a.Names;
    for (int32_t i = 0; i < a.Seqs.Count(); ++i) {
      std::vector<uint8_t> row;
      for (char c : a.Seqs[i]) row.push_back(NucToDistMap(c));
      r.Rows.push_back(std::move(row));
    }
    return r;
  }();
  return rows;
}

// A neighbor-joining bootstrap of woodmouse (K2P, pairwise deletion) as the
// bootstrap thread leaves it: the tree with its supports, the replicates'
// partitions, the matrix of the full data.
inline std::unique_ptr<TAnalysisInfo> NJBootResult(int32_t Reps) {
  const TWoodmouseRows& w = WoodmouseRows();
  const int32_t n = w.Names.Count();
  auto info = std::make_unique<TAnalysisInfo>();
  info->InitialUsrOperation = dtdoNJTree;
  info->MyTreePack = std::make_unique<TTreePack>();
  info->MyTreePack->AddType(ttInferTree);
  info->MyTreePack->AddType(ttNJ);
  info->MyTreePack->AddType(ttBootstrap);
  info->MyTreePack->BootReps = Reps;
  info->SetMyBootReps(Reps);
  info->MyDistPack = std::make_unique<TDistPack>();
  for (TDistType t : {gdOneNuc, gdPairwise, gdKimura2para}) info->MyDistPack->AddType(t);
  info->MyDistPack->BootReps = Reps;
  info->MyOtuNames = w.Names;
  info->NoOfSeqs = n;
  info->NoOfSites = static_cast<int32_t>(w.Rows[0].size());
  info->NoOfReps = Reps;
  info->DataFilename = "/data/woodmouse.fas";
  auto computer = std::make_unique<TNucDist>();
  computer->SetDistPack(*info->MyDistPack);
  computer->FSequences = w.Pointers();
  computer->FNoOfSeqs = n;
  computer->FNoOfSites = info->NoOfSites;
  computer->FNoOfThreads = 1;
  TSeqDistReplicates source(std::move(computer));
  PDistanceMatrix D(n, true);
  EXPECT_TRUE(source.Compute(std::vector<int32_t>(static_cast<size_t>(info->NoOfSites), 1), D, {}));
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) D[j][i] = D[i][j];
  info->MyOriD = D.Clone();
  auto tree = std::make_unique<TTreeData>(n, true, false, true);
  info->MyBootPartitionList = std::make_unique<TPartitionList>(n, 0);
  {
    TBootstrapNJThread thread(tree.get(), &D);
    thread.FreeOnTerminate = false;
    thread.SetNoOfThreads(2);
    thread.NoOfReps = Reps;
    thread.PartitionList = info->MyBootPartitionList.get();
    thread.Seed = 1;
    thread.SetReplicateDistances(&source);
    auto* progress = new TRuntimeProgress();
    thread.SetProgressDlg(progress);
    thread.Start();
    EXPECT_EQ(0, thread.WaitFor());
    info->ValidReps = thread.Completed();
    info->SetARP(progress);
  }
  info->MyOriTreeList = std::make_unique<TTreeList>();
  info->MyOriTreeList->Add(std::move(tree));
  for (int32_t i = 0; i < n; ++i) info->MyOriTreeList->SetOTUName(i, w.Names[i]);
  info->MyOriTreeList->SetMaxStats(Reps);
  info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
  return info;
}

// A model over three plain tree boxes.
// The display set-up frees a result's progress window once the window is
// filled; a model given a result directly does that here.
struct TTestExplorer {
  TTreeBoxDrawing Ori{tttOriTree}, Boot{tttBootTree}, Velocron{tttVelocronTree};
  TTreeViewModel Model{Ori, Boot, Velocron};
  ~TTestExplorer() {
    if (TAnalysisInfo* info = Model.AnalysisInfo()) {
      delete info->GetARP();
      info->SetARP(nullptr);
    }
  }
};

inline std::string FileBytes(const std::string& Name) {
  std::ifstream in(Name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteBytes(const std::string& Name, const std::string& Bytes) {
  std::ofstream(Name, std::ios::binary) << Bytes;
}

}  // namespace zova::test
