#pragma once
// Shared pieces of the parsimony search threads.
//
// TThreadFailure is the failure record their completion handler reads: two
// texts, both "none" after a normal end; "EOutOfMemory" with the message when
// memory ran out; "HandledException" and "Already taken care of." for any
// other failure (already logged). Written by the worker before it ends; read
// only after it has ended.

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace zova {

class TAnalysisInfo;

struct TThreadFailure {
  std::string ExceptionName = "none";
  std::string ExceptionMessage = "none";

  // Runs Body; records what escapes from it. With Rethrow, a failure other
  // than running out of memory is raised again as an EZovaError with the
  // caught message, so the thread ends with it.
  void Guard(const std::function<void()>& Body, bool Rethrow);
  // Runs a search body whose errors the thread base logs: running out of
  // memory is recorded here as well before it is raised again.
  void NoteOutOfMemory(const std::function<void()>& Body);
};

// Raises the flag that a multithreaded bootstrap runs (MultiThreadedCalcRunning)
// for its lifetime when On, so that it is cleared on every way out.
// The seed of a search: Seed when given, else the one stored with the
// analysis's options (its tree pack), else DefaultParsimonySeed. Never the
// clock: the same options repeat the search.
uint64_t AnalysisSeed(const std::optional<uint64_t>& Seed, const TAnalysisInfo* Info);

class TMultiThreadedRunFlag {
 public:
  explicit TMultiThreadedRunFlag(bool On);
  ~TMultiThreadedRunFlag();
  TMultiThreadedRunFlag(const TMultiThreadedRunFlag&) = delete;
  TMultiThreadedRunFlag& operator=(const TMultiThreadedRunFlag&) = delete;

 private:
  bool FOn;
};

}  // namespace zova
