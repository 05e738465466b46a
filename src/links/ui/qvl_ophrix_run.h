#pragma once
// One Ophrix run from its start to its results: the progress window (whose
// Stop ends Quorvel), and the completion on the user-interface thread. A
// stopped run says so; a failed one shows its log in the text editor and
// why it failed; a finished one is handed to the results sink (the main
// window adds its results menu) and its model grid is shown.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "links/qvl_linker.h"
#include "links/qvl_linker_thread.h"

namespace zova {

// Where a finished run goes to be offered; without one it joins QvlAppLinksList.
using TQvlResultsSink = std::function<void(std::unique_ptr<TQvlLinker> Link)>;
void SetQvlResultsSink(TQvlResultsSink Sink);

inline constexpr char MsgOphrixCancelled[] = "Ophrix calculation has been cancelled";
inline constexpr char MsgOphrixFailed[] =
    "Ophrix analysis failed with an unknown error. Please review the log file for more information";

// Starts Thread (made suspended) with a progress window; SummaryRows are
// the run's settings shown there. The thread frees itself when done. Host
// shows the results (the windows' host when null).
void LaunchOphrixThread(std::unique_ptr<TQvlLinkerThread> Thread, const std::vector<std::string>& SummaryRows,
                        std::shared_ptr<IQvlResultsHost> Host = nullptr);

// What a run left, taken out of its thread in the thread's completion event.
struct TOphrixRunOutcome {
  std::unique_ptr<TQvlLinker> Link;
  bool Success = false;
  bool Cancelled = false;
  std::vector<std::string> Messages;  // the thread's
};
TOphrixRunOutcome TakeOphrixOutcome(TQvlLinkerThread& Thread);

// The completion (user-interface thread, after the thread's own completion
// event has returned). Host shows the model grid.
void OphrixThreadDone(TOphrixRunOutcome Outcome, IQvlResultsHost& Host);

}  // namespace zova
