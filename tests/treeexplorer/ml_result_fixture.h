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

// A likelihood analysis (JC, every length fitted) of the user tree Newick
// over Names and Seqs, run by the user-tree thread. Seqs must outlive the
// descriptor's use of it. KeepProgress leaves the progress object with the
// descriptor, as the thread leaves it for the display.
inline std::unique_ptr<TAnalysisInfo> FitUserTreeByML(TStringList& Seqs, const TStringList& Names,
                                                      const std::string& Newick, bool KeepProgress = false) {
  auto info = std::make_unique<TAnalysisInfo>();
  info->InitialUsrOperation = dtdoMLComputeUserTreeBLens;
  info->MySeqStrings = &Seqs;
  info->MyOtuNames = Names;
  info->NoOfSeqs = Seqs.Count();
  info->NoOfSites = static_cast<int32_t>(Seqs[0].size());
  info->MyUserNewickTree = Newick;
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
  if (!KeepProgress) {
    info->SetARP(nullptr);
    delete progress;
  }
  return info;
}

// The ten-taxon user tree's likelihood result.
inline std::unique_ptr<TAnalysisInfo> MLResult(TStringList& Seqs, bool KeepProgress = false) {
  Seqs = mltest::TenTaxaDna();
  return FitUserTreeByML(Seqs, mltest::TenTaxaNames(), mltest::TenTaxaNewick(), KeepProgress);
}

}  // namespace zova::test
