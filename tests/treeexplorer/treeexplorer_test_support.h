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
#include "distance/trees/tree_search_thread.h"
#include "distance_trees/dtrees_test_support.h"
#include "mlanalysis/ml_fixtures.h"
#include "mlanalysis/ml_tree_analyze_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "results/summary/analysis_summary.h"
#include "treedraw/tree_box.h"
#include "treedraw/treebox_test_support.h"
#include "treeexplorer/tree_view_model.h"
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

// A likelihood analysis of the ten-taxon user tree, run by the user-tree
// thread. Seqs must outlive the descriptor's use of it.
inline std::unique_ptr<TAnalysisInfo> MLResult(TStringList& Seqs) {
  Seqs = mltest::TenTaxaDna();
  auto info = std::make_unique<TAnalysisInfo>();
  info->InitialUsrOperation = dtdoMLComputeUserTreeBLens;
  info->MySeqStrings = &Seqs;
  info->MyOtuNames = mltest::TenTaxaNames();
  info->NoOfSeqs = Seqs.Count();
  info->NoOfSites = static_cast<int32_t>(Seqs[0].size());
  info->MyUserNewickTree = mltest::TenTaxaNewick();
  info->MyDistPack = std::make_unique<TDistPack>();
  info->MyDistPack->AddType(gdOneNuc);
  info->MyDistPack->AddType(gdJukesCantor);
  info->MyTreePack = std::make_unique<TTreePack>();
  info->MyTreePack->AddType(ttUserTree);
  info->MyTreePack->AddType(ttBLens);
  info->MyTreePack->AddType(ttML);
  info->MyTreePack->SearchLevel = 3;
  info->NumberOfThreads = 1;
  info->MLSearchFilter = -1;
  info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
  auto* progress = new TRuntimeProgress();
  progress->SetAnalysisInfo(info.get());
  info->SetARP(progress);
  TMLTreeAnalyzeThread thread(nullptr);
  thread.FreeOnTerminate = false;
  thread.DoOptimizeBLens = true;
  thread.SetProgressDlg(progress);
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.IsSuccess) << thread.GetLogText();
  info->SetARP(nullptr);
  delete progress;
  return info;
}

// A model over three plain tree boxes.
struct TTestExplorer {
  TTreeBoxDrawing Ori{tttOriTree}, Boot{tttBootTree}, Velocron{tttVelocronTree};
  TTreeViewModel Model{Ori, Boot, Velocron};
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
