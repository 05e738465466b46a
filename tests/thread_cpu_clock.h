#pragma once
// Time budgets of work done on the calling thread (or the whole process), in
// CPU time: on a busy test machine the wall clock also counts the time the
// scheduler gives to other jobs, which says nothing about the code under test.
#include <time.h>

#include <cstdint>

namespace zova::test {

inline double ThreadCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The same for every thread of the process, those that have ended included:
// the work of a run's threads, when they are all the process does.
inline double ProcessCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace zova::test
