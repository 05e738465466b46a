#pragma once
// The evolutionary-probability launcher: starts the EP analysis (TEpThread)
// on a user tree whose data the caller has prepared and checked (the
// likelihood launcher, or the time-tree wizard). It makes sure an outgroup
// and an ingroup exist (unless the tree's own times are used), reads and
// roots the user tree and starts the thread, which ends in the EP
// completion handler and undoes the run's count on the main window.
// User-interface thread only.

#include <cstdint>
#include <memory>

namespace zova {

class TAnalysisInfo;
class TLaunchGuard;

inline constexpr char MsgEPRunGoesOn[] =
    "An evolutionary probabilities (EP) calculation is running. Wait until it has ended, or stop it, before "
    "starting another one.";

// Takes the run over. True when the thread was started; false when the user
// declined to define an outgroup (said so; the run is freed) or stopped the
// run while its data was prepared (the run is freed). Other failures raise,
// the run freed.
bool ComputeEPML(std::unique_ptr<TAnalysisInfo> Info);

// EP runs begun (from the start of their data preparation) that have not
// ended: while one goes on, no second one is started.
int32_t EPRunsGoingOn();

// One EP run going on, for as long as the mark lives.
class TEPRunMark {
 public:
  TEPRunMark();
  ~TEPRunMark();
  TEPRunMark(const TEPRunMark&) = delete;
  TEPRunMark& operator=(const TEPRunMark&) = delete;
};

// The time-tree wizard's EP run, its options chosen: prepares the data of
// the user tree (UserTreeFile), counts the run on the main window and
// starts it; the run then leaves Run. False when the user stopped first
// (Run keeps the run); raises with Run still holding it.
bool StartEPRun(TLaunchGuard& Run);

}  // namespace zova
