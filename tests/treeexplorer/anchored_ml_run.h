/*
 * Builds a complete analysis around a small alignment and runs the time-tree thread on it to the
 * end, so that a test receives finished results in one call. Calibration lines become a list
 * first, and the run then works on its own copy of that list. The tree must be imported and rooted
 * before the calibrations are attached, and these are validated before the thread starts.
 */
#pragma once
// The anchored likelihood time-tree run on the first eight woodmouse
// sequences (JC, No0908S the outgroup), as the launcher starts it, and
// calibrations read from their text form.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/tree_pack.h"
#include "launch/velocron_launchers.h"
#include "launch/velocron_ml_threads.h"
#include "results/summary/analysis_summary.h"
#include "treeexplorer/woodmouse8_ml_fixture.h"
#include "trees/calibration_records.h"
#include "trees/tree_list.h"

namespace zova::test {

inline std::unique_ptr<TCalibrations> CalibrationsOf(const std::vector<std::string>& Lines) {
  TStringList text;
  for (const std::string& l : Lines) text.Add(l);
  auto list = std::make_unique<TCalibrations>();
  for (auto& c : TCalibrationReader().ReadCalibrationStrings(text)) list->Add(std::move(c));
  return list;
}

// The anchored likelihood run as the launcher starts it, on its own
// copy of the calibrations.
inline std::unique_ptr<TAnalysisInfo> AnchoredRun(TStringList& Seqs, const TCalibrations& Calibrations) {
  TStringList names;
  test::Woodmouse8Sequences(Seqs, names);
  auto info = std::make_unique<TAnalysisInfo>();
  info->InitialUsrOperation = dtdoVelocronML;
  // Only a pointer is stored, so the caller's Seqs must outlive the returned analysis.
  info->MySeqStrings = &Seqs;
  info->MyOtuNames = names;
  info->NoOfSeqs = Seqs.Count();
  info->NoOfSites = static_cast<int32_t>(Seqs[0].size());
  info->MyDistPack = std::make_unique<TDistPack>();
  info->MyDistPack->AddType(gdOneNuc);
  info->MyDistPack->AddType(gdJukesCantor);
  info->MyTreePack = std::make_unique<TTreePack>();
  info->MyTreePack->AddType(ttUserTree);
  info->MyTreePack->AddType(ttML);
  info->NumberOfThreads = 1;
  info->MyOriTreeList = std::make_unique<TTreeList>();
  EXPECT_TRUE(info->MyOriTreeList->ImportFromNewick(test::Woodmouse8Newick, &names));
  TTreeList& trees = *info->MyOriTreeList;
  // The outgroup marks have to be set before RootOnOutgroup, which depends on them.
  for (int32_t i = 0; i < trees.NoOfOTUs(); ++i)
    trees.Items(0)->SetIsOutgroupMember(i, trees.GetOTUName(i) == "No0908S");
  RootOnOutgroup(*info);
  trees.Items(0)->SetIsSE(true);
  auto copy = std::make_unique<TCalibrations>();
  copy->Assign(Calibrations);
  AttachRunCalibrations(*info, std::move(copy));
  ValidateRunCalibrations(*info);
  info->AnalysisSummary = std::make_unique<TAnalysisSummary>();
  auto* progress = new TRuntimeProgress();
  progress->SetAnalysisInfo(info.get());
  info->SetARP(progress);
  TAnchoredVelocronMLThread thread;
  // The thread is a local object and must not delete itself when it ends.
  thread.FreeOnTerminate = false;
  thread.SetProgressDlg(progress);
  thread.SetAnalysisInfo(info.get(), info->AnalysisSummary.get());
  thread.Start();
  thread.WaitFor();
  // EXPECT, since gtest's ASSERT needs a function returning void. The analysis is therefore
  // returned even after a failed run.
  EXPECT_TRUE(thread.IsSuccess) << thread.GetLogText();
  return info;
}

}  // namespace zova::test
