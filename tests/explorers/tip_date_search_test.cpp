// The explorer's search for dates in the sequence names: a worker and a
// progress window owned by the search, which the explorer owns. Freed at
// once (the explorer going with its data), it stops its worker and closes
// its window, and its completion never runs; the window's Stop ends the
// search as stopped; a search left alone gives its dates by name.

#include "explorers/tip_date_search.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/runtime_progress_view.h"
#include "common/zova_thread.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "platform/main_thread.h"
#include "platform/pumped_main_thread.h"

namespace zova {
namespace {

struct TDone {
  bool Cancelled = false;
  bool Success = false;
  std::string Log;
};

class TipDateSearch : public ::testing::Test {
 protected:
  TipDateSearch() : FPrevious(SetMainThread(&Main)) {
    FPreviousViews = SetRuntimeProgressViewFactory([this](TRuntimeProgress& Owner) {
      Progress.push_back(&Owner);
      if (StopAtOnce) Owner.SetStopButtonDown(true);
      return TRuntimeProgressViewPtr();
    });
  }
  ~TipDateSearch() override {
    SetRuntimeProgressViewFactory(std::move(FPreviousViews));
    SetMainThread(FPrevious);
  }
  static std::vector<std::string> Names(int32_t N) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < N; ++i) names.push_back("taxon" + std::to_string(i) + "_2012");
    return names;
  }
  // Pumps the main thread until Done says so, or the threads are gone and nothing waits.
  bool PumpUntil(const std::function<bool()>& Done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      Main.Pump();
      if (Done()) return true;
      Main.WaitForWork(std::chrono::milliseconds(5));
    }
    return false;
  }

  TPumpedMainThread Main;
  std::vector<TRuntimeProgress*> Progress;
  bool StopAtOnce = false;

 private:
  IMainThread* FPrevious;
  TRuntimeProgressViewFactory FPreviousViews;
};

TEST_F(TipDateSearch, FreedAtOnceItStopsAndItsCompletionNeverRuns) {
  const int32_t before = TZOVAThread::LiveCount();
  std::optional<TDone> done;
  auto search =
      StartTipDateSearch(Names(200000), "yyyy", [&done](bool Cancelled, bool Success, const std::string& Log) {
        done = TDone{Cancelled, Success, Log};
      });
  ASSERT_EQ(Progress.size(), 1u);  // its progress window
  search.reset();
  // The worker has gone with the search, and whatever it queued finds nothing to call.
  EXPECT_EQ(TZOVAThread::LiveCount(), before);
  ASSERT_TRUE(PumpUntil([&] { return Main.PendingJobs() == 0; }));
  EXPECT_FALSE(done.has_value());
}

TEST_F(TipDateSearch, ItsProgressWindowsStopEndsItAsStoppedAndGivesNoDates) {
  StopAtOnce = true;
  std::optional<TDone> done;
  auto search = StartTipDateSearch(Names(2000), "yyyy", [&done](bool Cancelled, bool Success, const std::string& Log) {
    done = TDone{Cancelled, Success, Log};
  });
  ASSERT_TRUE(PumpUntil([&] { return done.has_value(); }));
  EXPECT_TRUE(done->Cancelled);
  EXPECT_FALSE(done->Success);
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(true);
  data->AddTaxon("taxon1_2012", "ACGT");
  search->AssignTipDates(*data->GetOtuInfos());
  EXPECT_EQ(data->GetOtuInfos()->GetOtuInfo(0)->GetYear(), -1);
}

TEST_F(TipDateSearch, LeftAloneItGivesTheDatesByName) {
  std::optional<TDone> done;
  auto search =
      StartTipDateSearch({"a_2010", "b_2012"}, "yyyy", [&done](bool Cancelled, bool Success, const std::string& Log) {
        done = TDone{Cancelled, Success, Log};
      });
  ASSERT_TRUE(PumpUntil([&] { return done.has_value(); }));
  EXPECT_FALSE(done->Cancelled);
  EXPECT_TRUE(done->Success) << done->Log;
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(true);
  data->AddTaxon("b_2012", "ACGT");
  data->AddTaxon("c_2013", "ACGT");
  data->AddTaxon("a_2010", "ACGT");
  search->AssignTipDates(*data->GetOtuInfos());
  EXPECT_EQ(data->GetOtuInfos()->GetOtuInfo(0)->GetYear(), 2012);
  EXPECT_EQ(data->GetOtuInfos()->GetOtuInfo(1)->GetYear(), -1);
  EXPECT_EQ(data->GetOtuInfos()->GetOtuInfo(2)->GetYear(), 2010);
}

}  // namespace
}  // namespace zova
