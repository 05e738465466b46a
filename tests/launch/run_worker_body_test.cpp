// How a worker's run ends when its body fails: a stop, an error, and in a
// user's build the program fault of reaching the active data set from the
// worker, which fails that run with its message while the program, the data
// and the main thread go on.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/errors.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"
#include "data/input_seq_data.h"
#include "launch/launch_support.h"

namespace zova {
namespace {

class TBodyThread final : public TZOVAThread {
 public:
  explicit TBodyThread(std::function<void()> Body) : FBody(std::move(Body)) {}
  bool Cancelled = false;

 protected:
  void Execute() override { RunWorkerBody(*this, Cancelled, FBody); }

 private:
  std::function<void()> FBody;
};

TEST(RunWorkerBody, AStopAnErrorAndAReadOfTheActiveSetEachEndOnlyTheirRun) {
  struct TUsersBuild {
    bool Was = StopAtProgramFaults.exchange(false);
    ~TUsersBuild() { StopAtProgramFaults = Was; }
  } usersBuild;
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(true);
  data->AddTaxon("a", "ACGT");
  data->AddTaxon("b", "ACGA");
  SetActiveSeqData(std::move(data));
  struct TCase {
    const char* Name;
    std::function<void()> Body;
    bool Cancelled;
    std::string Log;
  };
  const TCase cases[] = {
      {"stopped", [] { throw EAbort("user cancelled"); }, true, "user cancelled\n"},
      {"failed", [] { throw EZovaError("no common sites"); }, false, "no common sites\n"},
      {"reached the active set", [] { (void)D_InputSeqData->GetNoOfSites(); }, false,
       std::string(MsgActiveSetReachedFromWorker) + "\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TBodyThread thread(c.Body);
    thread.Start();
    thread.WaitFor();
    EXPECT_FALSE(thread.IsSuccess);
    EXPECT_EQ(thread.Cancelled, c.Cancelled);
    EXPECT_EQ(thread.GetLogText(), c.Log);
    EXPECT_EQ(thread.FatalException, nullptr);
    // The data and the main thread's reads are as they were.
    ASSERT_NE(D_InputSeqData, nullptr);
    EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 2);
  }
  FreeActiveSeqData();
}

}  // namespace
}  // namespace zova
