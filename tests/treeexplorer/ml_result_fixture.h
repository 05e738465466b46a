#pragma once
// A likelihood result as the user-tree thread leaves it, for the display
// tests; kept apart from the tree-drawing helpers so that tests that also
// use the table writer can include it.

#include <memory>
#include <string>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "common/string_list.h"
#include "mlanalysis/ml_fixtures.h"
#include "mlanalysis/ml_tree_analyze_thread.h"
#include "results/summary/analysis_summary.h"

namespace zova::test {

// A likelihood analysis of a user tree (JC unless Model names another,
// every length fitted) run by the user-tree thread over Seqs and Names. Seqs
// must outlive the descriptor's use of it. KeepProgress leaves the progress
// object with the descriptor, as the thread leaves it for the display. With
// Outgroup the run asks for a clock tree rooted on that taxon, so the thread
// ends with the clock tree.
inline std::unique_ptr<TAnalysisInfo> MLUserTreeResult(TStringList& Seqs, const TStringList& Names,
                                                       const std::string& Newick, bool KeepProgress = false,
                                                       const std::string& ClockOutgroup = "",
                                                       TDistType Model = gdJukesCantor) {
  auto info = std::make_unique<TAnalysisInfo>();
  info->InitialUsrOperation = dtdoMLComputeUserTreeBLens;
  info->MySeqStrings = &Seqs;
  info->MyOtuNames = Names;
  info->NoOfSeqs = Seqs.Count();
  info->NoOfSites = static_cast<int32_t>(Seqs[0].size());
  info->MyUserNewickTree = Newick;
  info->MyDistPack = std::make_unique<TDistPack>();
  info->MyDistPack->AddType(gdOneNuc);
  info->MyDistPack->AddType(Model);
  info->MyTreePack = std::make_unique<TTreePack>();
  info->MyTreePack->AddType(ttUserTree);
  info->MyTreePack->AddType(ttBLens);
  info->MyTreePack->AddType(ttML);
  if (!ClockOutgroup.empty()) info->MyTreePack->AddType(ttClock);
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
  TStringList groups;
  groups.Add(ClockOutgroup + "=outgroup");
  if (!ClockOutgroup.empty()) thread.GroupNames = &groups;
  thread.SetProgressDlg(progress);
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(thread.IsSuccess) << thread.GetLogText();
  if (!KeepProgress) {
    info->SetARP(nullptr);
    delete progress;
  }
  return info;
}

// The same on the ten-taxon user tree.
inline std::unique_ptr<TAnalysisInfo> MLResult(TStringList& Seqs, bool KeepProgress = false) {
  Seqs = mltest::TenTaxaDna();
  return MLUserTreeResult(Seqs, mltest::TenTaxaNames(), mltest::TenTaxaNewick(), KeepProgress);
}

}  // namespace zova::test
