// Freeing a likelihood thread while its worker runs (a window closed, an
// analysis dropped): the worker stops and ends before any member of the
// thread is freed, whatever the kind.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "mlanalysis/ml_bootstrap_thread.h"
#include "mlanalysis/ml_fixtures.h"
#include "mlanalysis/ml_tree_analyze_thread.h"
#include "mlanalysis/ml_tree_search_thread.h"
#include "mlanalysis/search_fixtures.h"
#include "thread_free_watch.h"
#include "trees/splits.h"

namespace zova {
namespace {

using test::TFreeWatch;
using test::TWatchedThread;

// Reports of the worker reach the watch; giving the analyzer back at the
// end (unregistering) is not a report.
class TFreeWatchProgress : public mltest::TRecordingProgress {
 public:
  explicit TFreeWatchProgress(TFreeWatch& Watch) : FWatch(Watch) {}
  void SetProgress(int32_t Percent) override {
    FWatch.Called();
    TRecordingProgress::SetProgress(Percent);
  }
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    FWatch.Called();
    TRecordingProgress::UpdateRunStatusInfo(Name, Value);
  }
  void RegisterCancellable(TCancellable* Object) override {
    FWatch.Called();
    TRecordingProgress::RegisterCancellable(Object);
  }

 private:
  TFreeWatch& FWatch;
};

TEST(MLThreadsFreedWhileRunning, EveryKindStopsBeforeItsMembersGo) {
  using TMake = std::function<std::unique_ptr<TMLTreeThread>(TFreeWatch&, test::TSearchRun&)>;
  const std::vector<std::pair<const char*, TMake>> Kinds = {
      {"tree search",
       [](TFreeWatch& W, test::TSearchRun&) {
         return std::make_unique<TWatchedThread<TMLTreeSearchThread>>(W, nullptr);
       }},
      {"user tree analysis",
       [](TFreeWatch& W, test::TSearchRun& Run) {
         Run.Info.InitialUsrOperation = dtdoMLComputeUserTreeBLens;
         Run.Info.MyTreePack->AddType(ttUserTree);
         std::ifstream In(test::SearchFixturePath("mlanalysis/search/simulated20_true.nwk"));
         std::getline(In, Run.Info.MyUserNewickTree, '\0');
         auto T = std::make_unique<TWatchedThread<TMLTreeAnalyzeThread>>(W, nullptr);
         T->DoOptimizeBLens = true;
         T->DoOptimizeParams = true;
         return T;
       }},
      {"bootstrap",
       [](TFreeWatch& W, test::TSearchRun& Run) {
         Run.Info.MyBootPartitionList = std::make_unique<TPartitionList>(Run.Info.NoOfSeqs, 0, false, false);
         auto T = std::make_unique<TWatchedThread<TBootstrapMLThread>>(W, nullptr);
         T->Replicates.PartitionList = Run.Info.MyBootPartitionList.get();
         T->Replicates.NoOfBootReps = 1000;  // far more than run before the thread is freed
         T->Seed = 3;
         return T;
       }},
  };
  for (const auto& [Name, Make] : Kinds) {
    SCOPED_TRACE(Name);
    test::TSearchRun Run("mlanalysis/search/simulated20.fasta", "HKY+G4", 1, 2);
    TFreeWatch Watch;
    TFreeWatchProgress Progress(Watch);
    Progress.SetAnalysisInfo(&Run.Info);
    std::unique_ptr<TMLTreeThread> T = Make(Watch, Run);
    T->FreeOnTerminate = false;
    T->SetProgressDlg(&Progress);
    T->SubTaskCheckCancel = [&Watch](int32_t, const std::string&) {
      Watch.Called();
      return false;
    };
    T->Start();
    ASSERT_TRUE(Watch.WaitForFirstCall());
    EXPECT_FALSE(T->Finished());
    T.reset();  // freed while it runs
    EXPECT_EQ(Watch.CallsAfterDestruction.load(), 0);
  }
}

}  // namespace
}  // namespace zova
