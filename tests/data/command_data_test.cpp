// What a command that asks the user holds of the data it started on: it
// tells them from the data open after the prompt (another sequence set, the
// sequences closed, a distance set replaced, also by one at the same
// address), keeps its sequence set alive for its run, and holds changes
// nobody asked for back while it lives; so does a reader while it lets the
// windows handle events.
#include "data/command_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/data_services.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "platform/data_change_hold.h"

namespace zova {
namespace {

std::unique_ptr<TD_InputSeqData> Sequences(const std::string& Name) {
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(true);
  data->AddTaxon(Name, "ACGT");
  data->AddTaxon(Name + "_too", "ACGA");
  data->Initialize();
  return data;
}

// Closes the active distance set and opens another at its address when the
// allocator gives it back (an allocator that quarantines freed blocks does
// not): whether it did.
bool ReplaceDistancesAtTheSameAddress() {
  const void* freed = D_InputDistData;
  FreeActiveDistData();
  std::vector<std::unique_ptr<TD_InputDistdata>> misses;
  for (int i = 0; i < 64; ++i) {
    auto next = std::make_unique<TD_InputDistdata>();
    if (next.get() == freed) {
      SetActiveDistData(std::move(next));
      return true;
    }
    misses.push_back(std::move(next));
  }
  SetActiveDistData(std::move(misses.back()));
  return false;
}

TEST(CommandData, TellsTheDataItStartedOnFromTheDataOpenAfterThePrompt) {
  struct TCase {
    const char* Name;
    bool Sequences;  // else distances
    void (*Change)();
    bool StillActive;
  };
  const TCase cases[] = {
      {"sequences kept", true, [] {}, true},
      {"another sequence set", true, [] { SetActiveSeqData(Sequences("other")); }, false},
      {"sequences closed", true, [] { FreeActiveSeqData(); }, false},
      {"distances kept", false, [] {}, true},
      {"distances closed", false, [] { FreeActiveDistData(); }, false},
      // A new set may take the freed one's address: the changes tell them apart.
      {"distances replaced", false, [] { SetActiveDistData(std::make_unique<TD_InputDistdata>()); }, false},
      {"distances closed and sequences opened", false,
       [] {
         FreeActiveDistData();
         SetActiveSeqData(Sequences("other"));
       },
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Sequences)
      SetActiveSeqData(Sequences("own"));
    else
      SetActiveDistData(std::make_unique<TD_InputDistdata>());
    const int32_t holds = TDataChangeHold::Count();
    {
      const TCommandData started = TCommandData::OfActiveData();
      EXPECT_TRUE(started.HadData());
      EXPECT_EQ(TDataChangeHold::Count(), holds + 1);
      const TD_InputDistdata* distances = D_InputDistData;
      c.Change();
      EXPECT_EQ(started.StillActive(), c.StillActive);
      EXPECT_EQ(started.Dist(), c.StillActive ? distances : nullptr);
      // The sequence set it started on lives on with it, whatever is open now.
      if (c.Sequences) {
        ASSERT_NE(started.Seq(), nullptr);
        EXPECT_EQ(started.Seq()->GetTaxaName(0), "own");
        EXPECT_TRUE(started.Reader().Reads(started.Seq()));
      }
    }
    EXPECT_EQ(TDataChangeHold::Count(), holds);
    FreeActiveSeqData();
    FreeActiveDistData();
  }
  // A set opened where the one it started on was is not taken for it.
  SetActiveDistData(std::make_unique<TD_InputDistdata>());
  {
    const TCommandData started = TCommandData::OfActiveData();
    if (ReplaceDistancesAtTheSameAddress()) {
      EXPECT_FALSE(started.StillActive());
      EXPECT_EQ(started.Dist(), nullptr);
    }
  }
  FreeActiveDistData();
  // Without data, none after is the same.
  const TCommandData none = TCommandData::OfActiveData();
  EXPECT_FALSE(none.HadData());
  EXPECT_TRUE(none.StillActive());
}

// The events a reader lets the windows handle come in the middle of its read:
// a file handed over in one of them waits. A worker's pump handles its own
// thread's events and holds nothing of the main thread's.
TEST(CommandData, AReaderLettingTheWindowsHandleEventsHoldsChangesBack) {
  const int32_t holds = TDataChangeHold::Count();
  int32_t holdsInPump = -1;
  SetPendingEventsPump([&] { holdsInPump = TDataChangeHold::Count(); });
  ProcessPendingEvents();
  EXPECT_EQ(holdsInPump, holds + 1);
  EXPECT_EQ(TDataChangeHold::Count(), holds);
  holdsInPump = -1;
  std::thread worker([] { ProcessPendingEvents(); });
  worker.join();
  EXPECT_EQ(holdsInPump, holds);
  SetPendingEventsPump({});
}

}  // namespace
}  // namespace zova
