// The rule of the sequence data set's readers (data/seq_data_workers.h): a
// worker reads the share it was given; closing or replacing the active set
// waits for no reader and frees nothing a reader holds; an edit asked for
// while readers run waits for the last of them; and the active set itself
// is out of a worker's reach.

#include "data/seq_data_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "common/zova_switches.h"
#include "data/input_seq_data.h"

namespace zova {
namespace {

std::unique_ptr<TD_InputSeqData> SetOf(int32_t Sites) {
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(true);
  data->AddTaxon("a", std::string(static_cast<size_t>(Sites), 'A'));
  data->AddTaxon("b", std::string(static_cast<size_t>(Sites), 'C'));
  data->Initialize();
  return data;
}

// Waits for Ready for up to 30 s (a change that waited for the reader would
// keep it false that long); true when it came.
bool Awaited(const std::atomic<bool>& Ready) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Ready.load() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return Ready.load();
}

TEST(SeqDataReaders, ClosingOrReplacingTheDataWaitsForNoReaderAndFreesNothingItReads) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "another set installed" : "the set closed");
    SetActiveSeqData(SetOf(17));
    TSeqDataReader reader = TSeqDataReader::OfActiveSet();
    const std::weak_ptr<TD_InputSeqData> read = reader.Share();
    std::atomic<bool> changed{false};
    bool changedWhileReading = false;
    int32_t sites = 0;
    std::thread worker([&] {
      changedWhileReading = Awaited(changed);
      sites = reader->GetNoOfSites();
      reader.Release();
    });
    if (replace)
      SetActiveSeqData(SetOf(5));
    else
      FreeActiveSeqData();
    changed = true;
    worker.join();
    EXPECT_TRUE(changedWhileReading);
    EXPECT_EQ(sites, 17);
    EXPECT_TRUE(read.expired());  // freed with the reader's share
    EXPECT_EQ(RunningSeqDataWorkers(), 0);
  }
  FreeActiveSeqData();
}

TEST(SeqDataReaders, AnEditWaitsForTheLastReaderOfItsSetOnly) {
  SetActiveSeqData(SetOf(4));
  std::shared_ptr<TD_InputSeqData> data = D_InputSeqData.Share();
  std::vector<int> ran;
  TSeqDataReader first = TSeqDataReader::OfActiveSet();
  TSeqDataReader second = TSeqDataReader::OfActiveSet();
  // A reader of another set holds up nothing here.
  auto other = std::shared_ptr<TD_InputSeqData>(SetOf(3));
  TSeqDataReader elsewhere(other);
  data->WhenNoReaders([&] { ran.push_back(1); });
  data->WhenNoReaders([&] { ran.push_back(2); });
  first.Release();
  EXPECT_TRUE(ran.empty());
  std::thread worker([&] { second.Release(); });
  worker.join();
  // Handed to the main thread in order (the default one runs them at once).
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  data->WhenNoReaders([&] { ran.push_back(3); });
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(other->ReaderCount(), 1);
  FreeActiveSeqData();
}

// A worker that reaches the active set instead of its share stops a test
// program, naming the fault.
TEST(SeqDataReadersDeathTest, AWorkerThatReachesTheActiveSetStopsATestProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SetActiveSeqData(SetOf(4));
  EXPECT_DEATH(
      {
        // Not an error the worker could catch and go on from.
        std::thread worker([] {
          try {
            (void)D_InputSeqData->GetNoOfSites();
          } catch (...) {
          }
        });
        worker.join();
      },
      "the active sequence data set was reached from a worker thread");
  FreeActiveSeqData();
}

// In a user's build the worker's read fails with a program error, which
// ends its run; the program, the set and the main thread's reads go on.
TEST(SeqDataReaders, InAUsersBuildAWorkerThatReachesTheActiveSetFailsWithAProgramError) {
  struct TUsersBuild {
    bool Was = StopAtProgramFaults.exchange(false);
    ~TUsersBuild() { StopAtProgramFaults = Was; }
  } usersBuild;
  SetActiveSeqData(SetOf(4));
  std::string error;
  std::thread worker([&] {
    try {
      (void)D_InputSeqData->GetNoOfSites();
    } catch (const EZovaError& e) {
      error = e.what();
    }
  });
  worker.join();
  EXPECT_EQ(error, MsgActiveSetReachedFromWorker);
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetNoOfSites(), 4);
  FreeActiveSeqData();
}

}  // namespace
}  // namespace zova
