// The composition statistics threads: the nucleotide counts of woodmouse,
// saved as CSV and read back by Python's csv module, against Biopython's;
// a stop; and a run without sequence data.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "launch/composition_threads.h"
#include "launch/launch_test_support.h"
#include "results/workbook_reader.h"

namespace zova::test {
namespace {

class CompositionLaunch : public LaunchTest {};

TEST_F(CompositionLaunch, NucleotideCountsOfWoodmouseEqualBiopython) {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/launch/woodmouse_tests.json");
  const nlohmann::json Ref = nlohmann::json::parse(In)["composition"];
  LoadWoodmouse();
  const std::string File = (Scratch.Path() / "composition.csv").string();
  LaunchCompositionStatsThread(TCompositionStat::NucComposition, File, EXcsvSave);
  ASSERT_TRUE(WaitUntil([&] { return AllProgressWindowsGone() && std::filesystem::exists(File); }, 30000))
      << (Messages().empty() ? "" : Messages().back());
  ZOVA_SKIP_WITHOUT_READER("");
  const nlohmann::json Book = ReadWithIndependentReader("csv", File);
  ASSERT_FALSE(Book.is_null());
  // Rows: the taxon's name, then T, C, A and G in percent with the one
  // decimal the report shows, and the total.
  int Found = 0;
  for (const auto& Row : Book["rows"]) {
    if (Row.size() < 6 || !Ref.contains(Row[0].get<std::string>())) continue;
    const nlohmann::json& Counts = Ref[Row[0].get<std::string>()];
    const double Total = std::stod(Row[5].get<std::string>());
    EXPECT_EQ(Total, Counts["A"].get<double>() + Counts["C"].get<double>() + Counts["G"].get<double>() +
                         Counts["T"].get<double>());
    const char* Bases[] = {"T", "C", "A", "G"};
    for (int b = 0; b < 4; ++b)
      EXPECT_EQ(Row[b + 1].get<std::string>(), fmt::format("{:.1f}", 100 * Counts[Bases[b]].get<double>() / Total))
          << Row[0] << Bases[b];
    ++Found;
  }
  EXPECT_EQ(Found, 15);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(CompositionLaunch, AStopIsAStopAndNoDataIsAFailure) {
  LoadWoodmouse();
  {
    auto Progress = std::make_unique<TRuntimeProgress>();
    Progress->SetStopButtonDown(true);
    auto* Thread = new TStatsCompositionThread(TCompositionStat::AminoComposition, TSeqDataReader::OfActiveSet(),
                                               std::move(Progress), (Scratch.Path() / "stopped.csv").string(), EXtext);
    Thread->OnTerminate = CompositionStatsThreadDone;
    Thread->Start();
  }
  ASSERT_TRUE(WaitUntil([&] { return !Messages().empty(); }, 30000));
  EXPECT_EQ(Messages().back(), "Composition stats cancelled");
  EXPECT_TRUE(Recorder.TextPages.empty());

  FreeActiveSeqData();
  Dialogs.Clear();
  LaunchCompositionStatsThread(TCompositionStat::NucComposition, "", EXtext);
  ASSERT_TRUE(WaitUntil([&] { return !Messages().empty(); }, 30000));
  EXPECT_EQ(Messages().back().rfind("Application Error: composition statistics requires sequence data", 0), 0u);
  EXPECT_TRUE(AllProgressWindowsGone());
}

// The site attributes a report reads are brought up to date at its launch
// with its progress window on the screen, showing how far it is, and its
// Stop within reach: a Stop pressed then ends the run before its worker
// starts, and the attributes stay due.
TEST_F(CompositionLaunch, ThePreparationShowsItsProgressAndAStopEndsTheRunBeforeItStarts) {
  std::vector<std::pair<std::string, std::string>> seqs;
  for (int32_t t = 0; t < 200; ++t) {
    std::string seq;
    for (int32_t s = 0; s < 1000; ++s) seq += "ACGT"[(s + t * (s % 3)) % 4];
    seqs.emplace_back("t" + std::to_string(t), seq);
  }
  LoadSequences(seqs);
  ASSERT_TRUE(D_InputSeqData->GetJobsPending().Contains(svUpdateNucVar));
  SetRuntimeProgressViewFactory([this](TRuntimeProgress& Owner) {
    auto Record = std::make_shared<test::TViewRecord>();
    Record->Owner = &Owner;
    Record->OnPercent = [&Owner](int32_t) { Owner.SetStopButtonDown(true); };
    Views.push_back(Record);
    return TRuntimeProgressViewPtr(new test::TRecordingView(Record));
  });
  const int32_t threads = TZOVAThread::LiveCount();
  LaunchCompositionStatsThread(TCompositionStat::NucComposition, "", EXtext);
  EXPECT_EQ(TZOVAThread::LiveCount(), threads);  // no worker started
  ASSERT_EQ(Views.size(), 1u);
  EXPECT_FALSE(Views[0]->Percents.empty());
  EXPECT_TRUE(Views[0]->Gone);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Composition stats cancelled"});
  EXPECT_TRUE(D_InputSeqData->GetJobsPending().Contains(svUpdateNucVar));
  WaitUntil([] { return false; }, 50);
  EXPECT_TRUE(Recorder.TextPages.empty());
}

// The report's header names the data it reads. The preparation lets the
// windows handle events, in which another file may become the open one (the
// main window's file name and title change): the report still names the set
// it was launched on.
TEST_F(CompositionLaunch, TheReportNamesTheDataItReadsThoughAnotherFileOpensMeanwhile) {
  TDefaultDataHost host;
  host.DataFileName = "/data/launched_on.zov";
  host.DataTitle = "The launched set";
  IDataHost* previousHost = SetDataHost(&host);
  std::vector<std::pair<std::string, std::string>> seqs;
  for (int32_t t = 0; t < 200; ++t) seqs.emplace_back("t" + std::to_string(t), std::string(1000, "ACGT"[t % 4]));
  LoadSequences(seqs);
  SetRuntimeProgressViewFactory([this, &host](TRuntimeProgress& Owner) {
    auto Record = std::make_shared<test::TViewRecord>();
    Record->Owner = &Owner;
    Record->OnPercent = [&host](int32_t) {
      host.DataFileName = "/data/opened_meanwhile.zov";
      host.DataTitle = "Opened meanwhile";
    };
    Views.push_back(Record);
    return TRuntimeProgressViewPtr(new test::TRecordingView(Record));
  });
  LaunchCompositionStatsThread(TCompositionStat::PairFrequencies, "", EXtext, false);
  const bool shown = WaitUntil([&] { return !Recorder.TextPages.empty(); }, 30000);
  SetDataHost(previousHost);
  ASSERT_TRUE(shown) << (Messages().empty() ? "" : Messages().back());
  ASSERT_EQ(host.DataTitle, "Opened meanwhile");  // the preparation did report
  const std::vector<std::string>& lines = Recorder.TextPages[0].first;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Data Filename: launched_on.zov"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Data Title: The launched set"), lines.end());
}

TEST_F(CompositionLaunch, TextOutputOpensAPageTitledByTheStatistic) {
  LoadWoodmouse();
  LaunchCompositionStatsThread(TCompositionStat::PairFrequencies, "", EXtext, false);
  ASSERT_TRUE(WaitUntil([&] { return !Recorder.TextPages.empty(); }, 30000))
      << (Messages().empty() ? "" : Messages().back());
  EXPECT_EQ(Recorder.TextPages[0].second, "Undirectional Pair Frequencies");
  EXPECT_FALSE(Recorder.TextPages[0].first.empty());
}

}  // namespace
}  // namespace zova::test
