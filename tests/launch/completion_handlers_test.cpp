// What the main window's completion handlers show for threads that failed,
// were stopped, or are not the threads they expect.
#include "app/shell/completion_handlers.h"

#include <gtest/gtest.h>

#include "analysis/analysis_info.h"
#include "launch/dist_command_thread.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// A distance thread that ended as the case says (never started).
class TEndedDistThread final : public TDistCommandThread {
 public:
  TEndedDistThread(int32_t ErrorId, bool Cancelled)
      : TDistCommandThread(std::make_unique<TAnalysisInfo>(), dtdoPairwiseDist) {
    FErrorId = ErrorId;
    FCancelled = Cancelled;
    IsSuccess = false;
    Log().Add("Group/cluster designation missing for sequences");
  }
};

TEST(CompletionHandlers, DistanceFailuresAndStops) {
  struct TCase {
    int32_t ErrorId;
    bool Cancelled;
    std::string Message;
  };
  const TCase Cases[] = {
      // The log's final line break stays out of the message.
      {4523, false,
       "Distance calculation failed with error ID = 4523 (Group/cluster designation missing for sequences)"},
      {-1, false,
       "APPLICATION ERROR: TDistCommandThread reported failure. Group/cluster designation missing for sequences"},
      {5, true, "Distance calculation was aborted"},
  };
  for (const TCase& c : Cases) {
    TScopedRecordingDialogs Dialogs;
    TEndedDistThread Thread(c.ErrorId, c.Cancelled);
    DistCommandThreadDone(&Thread);
    ASSERT_EQ(Dialogs.Shown().size(), 1u);
    EXPECT_EQ(Dialogs.Shown()[0].Msg, c.Message);
  }
}

TEST(CompletionHandlers, ASenderOfAnotherClassIsNamedAndNothingIsRead) {
  TZOVAThread Other;
  const std::pair<void (*)(TZOVAThread*), std::string> Cases[] = {
      {DistCommandThreadDone, "APPLICATION ERROR: expected TDistCommandThread but got TZOVAThread"},
      {MclCommandThreadDone, "Application Error: Expected TMclCommandThread but got TZOVAThread"},
      {SiteCoverageThreadDone, "Application error: expected TSiteCoverageThread but got TZOVAThread"},
      {DistTreeSearchThreadDone, "APPLICATION ERROR - invalid dist tree search thread class"},
      {CompositionStatsThreadDone, "Application Error: expected TStatsCompositionThread but got TZOVAThread"},
  };
  for (const auto& [Handler, Message] : Cases) {
    TScopedRecordingDialogs Dialogs;
    Handler(&Other);
    ASSERT_EQ(Dialogs.Shown().size(), 1u) << Message;
    EXPECT_EQ(Dialogs.Shown()[0].Msg, Message);
  }
}

}  // namespace
}  // namespace zova
