#pragma once
// The evolutionary-probability launcher: starts the EP analysis (TEpThread)
// on a user tree whose data the caller has prepared and checked (the
// likelihood launcher, or the time-tree wizard). It makes sure an outgroup
// and an ingroup exist (unless the tree's own times are used), reads and
// roots the user tree and starts the thread, which ends in the EP
// completion handler and undoes the run's count on the main window.
// User-interface thread only.

#include <memory>

namespace zova {

class TAnalysisInfo;
class TLaunchGuard;

// Takes the run over. True when the thread was started; false when the user
// declined to define an outgroup (said so; the run is freed). Other
// failures raise, the run freed.
bool ComputeEPML(std::unique_ptr<TAnalysisInfo> Info);

// The time-tree wizard's EP run, its options chosen: prepares the data of
// the user tree (UserTreeFile), counts the run on the main window and
// starts it; the run then leaves Run. False when the user stopped first
// (Run keeps the run); raises with Run still holding it.
bool StartEPRun(TLaunchGuard& Run);

}  // namespace zova
