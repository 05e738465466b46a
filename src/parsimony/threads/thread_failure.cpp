/*
 * Records what escapes from a thread's work as two texts, and either swallows the exception or
 * passes it on.
 */
#include "parsimony/threads/thread_failure.h"

#include <new>

#include "common/errors.h"

namespace zova {

void TThreadFailure::Guard(const std::function<void()>& Body, bool Rethrow) {
  try {
    Body();
  } catch (const std::bad_alloc& e) {
    ExceptionName = "EOutOfMemory";
    ExceptionMessage = e.what();
  } catch (const std::exception& e) {
    ExceptionName = "HandledException";
    ExceptionMessage = "Already taken care of.";
    // Only the message crosses over: callers catch an EZovaError whatever type was thrown.
    if (Rethrow) throw EZovaError(e.what());
  }
}

void TThreadFailure::NoteOutOfMemory(const std::function<void()>& Body) {
  try {
    Body();
  } catch (const std::bad_alloc& e) {
    ExceptionName = "EOutOfMemory";
    ExceptionMessage = e.what();
    throw;
  }
}

}  // namespace zova
