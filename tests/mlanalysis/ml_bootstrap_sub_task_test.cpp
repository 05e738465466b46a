// The ML bootstrap's sub-task bar on one thread, with real searches: the
// replicates' searches report their steps there, and every position the
// bar is given is one from 0 to 100; a step that has none (the sweep's
// check after each focal node) only polls for a stop, so the bar never
// shows a negative value.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/progress/progress_panel.h"
#include "analysis/tree_pack.h"
#include "mlanalysis/boot_fixtures.h"
#include "mlanalysis/ml_bootstrap_thread.h"
#include "platform/callbacks.h"
#include "trees/splits.h"

namespace zova::test {
namespace {

TEST(MLBootstrapSubTask, OneThreadGivesTheBarOnlyPositionsFrom0To100) {
  TStringList Names, Seqs;
  ReadBootFasta("likelihood/tree/woodmouse.fasta", Names, Seqs);
  TAnalysisInfo Info;
  Info.MyDistPack = GammaModelPack("HKY");
  Info.MyTreePack = std::make_unique<TTreePack>();
  Info.MyInitialTreeMethod = 0;
  Info.MySeqStrings = &Seqs;
  Info.MyOtuNames.Assign(Names);
  Info.NoOfSeqs = Seqs.Count();
  Info.NoOfSites = static_cast<int32_t>(Seqs[0].size());
  Info.NumberOfThreads = 1;
  Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
  Info.MyBootPartitionList = std::make_unique<TPartitionList>(Info.NoOfSeqs, 0, false, false);
  TQuietBootProgress Progress(&Info);
  // The window's own bar, and every call it had.
  TProgressPanel Bar;
  std::mutex Lock;
  std::vector<std::pair<int32_t, std::string>> Calls;
  std::vector<int32_t> Shown;
  TBootstrapMLThread Thread(nullptr);
  Thread.FreeOnTerminate = false;
  Thread.SetProgressDlg(&Progress);
  Thread.Replicates.PartitionList = Info.MyBootPartitionList.get();
  Thread.Replicates.NoOfBootReps = 2;
  Thread.Seed = 11;
  Thread.SubTaskCheckCancel = [&](int32_t Position, const std::string& Status) {
    const bool Stop = Bar.CheckCancel(Position, Status);
    const int32_t Now = Bar.Position();
    std::lock_guard<std::mutex> Guard(Lock);
    Calls.emplace_back(Position, Status);
    Shown.push_back(Now);
    return Stop;
  };
  Thread.Start();
  Thread.WaitFor();
  Info.MySeqStrings = nullptr;
  ASSERT_TRUE(Thread.IsSuccess) << Thread.GetLogText();
  std::vector<std::pair<int32_t, std::string>> NoPosition;
  bool Searching = false;
  for (const auto& [Position, Status] : Calls) {
    if (Position != PollOnlyProgress && (Position < 0 || Position > 100)) NoPosition.emplace_back(Position, Status);
    Searching = Searching || (Status == "Searching..." && Position >= 0);
  }
  EXPECT_TRUE(NoPosition.empty()) << NoPosition.size() << " of " << Calls.size() << " calls, the first "
                                  << NoPosition.front().first << " \"" << NoPosition.front().second << "\"";
  EXPECT_TRUE(std::all_of(Shown.begin(), Shown.end(), [](int32_t p) { return p >= 0 && p <= 100; }));
  EXPECT_TRUE(Searching) << "the replicates' sweeps report their positions";
}

}  // namespace
}  // namespace zova::test
