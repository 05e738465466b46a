/*
 * Gives the parsimony threads their seed choice, their failure record and a scoped flag for
 * multithreaded runs. The failure texts change only when something is caught, so a memory failure
 * noted inside a search survives an outer Guard whose body then returns normally.
 */
#include "parsimony/threads/parsim_thread_support.h"

#include <new>

#include "analysis/analysis_info.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/random.h"
#include "distance/trees/tree_search_thread.h"
#include "parsimony/parsim_data.h"

namespace zova {

uint64_t AnalysisSeed(const std::optional<uint64_t>& Seed, const TAnalysisInfo* Info) {
  // Tests presence, not value: a given seed of 0 is used. A stored seed of 0 counts too, while a
  // stored -1 falls through to the default.
  if (Seed) return *Seed;
  if (Info && Info->MyTreePack && Info->MyTreePack->GetRandSeed() >= 0)
    return static_cast<uint64_t>(Info->MyTreePack->GetRandSeed());
  return DefaultParsimonySeed;
}

void TThreadFailure::Guard(const std::function<void()>& Body, bool Rethrow) {
  try {
    Body();
  } catch (const std::bad_alloc& e) {
    // This handler must come first, because bad_alloc is itself a std::exception. Running out of
    // memory is not raised again, whatever Rethrow says.
    ExceptionName = "EOutOfMemory";
    ExceptionMessage = UserErrorText(e);
  } catch (const std::exception& e) {
    ExceptionName = "HandledException";
    ExceptionMessage = "Already taken care of.";
    if (Rethrow) throw EZovaError(UserErrorText(e));
  }
}

void TThreadFailure::NoteOutOfMemory(const std::function<void()>& Body) {
  try {
    Body();
  } catch (const std::bad_alloc& e) {
    ExceptionName = "EOutOfMemory";
    ExceptionMessage = UserErrorText(e);
    throw;
  }
}

TMultiThreadedRunFlag::TMultiThreadedRunFlag(bool On) : FOn(On) {
  if (FOn) MultiThreadedCalcRunning.store(true);
}

TMultiThreadedRunFlag::~TMultiThreadedRunFlag() {
  // An object built with false touches the shared flag at neither end.
  if (FOn) MultiThreadedCalcRunning.store(false);
}

}  // namespace zova
