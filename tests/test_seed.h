#pragma once
// The seed of a test that draws its own: from ZOVA_TEST_SEED when it is set,
// so that a failure can be replayed, else a fresh one. Either way it is
// printed, with the test's name, before the test uses it.
//
// Under --gtest_repeat (or when a test draws more than once) each draw of a
// given ZOVA_TEST_SEED gets the next value: the test's first draw in the run
// takes the seed as given, its n-th the seed plus n - 1. A repeated run so
// tries a fresh moment every time, and the printed seed, given back with a
// single repetition, replays the very draw that failed.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <string>

namespace zova::test {

inline unsigned TestSeed() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name =
      std::string(test ? test->test_suite_name() : "?") + "." + (test ? test->name() : "?");
  unsigned seed = 0;
  const char* given = std::getenv("ZOVA_TEST_SEED");
  if (given && *given) {
    static std::mutex guard;
    static std::map<std::string, unsigned> drawn;  // earlier draws per test in this run
    std::lock_guard<std::mutex> lock(guard);
    seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10)) + drawn[name]++;
  } else {
    seed = std::random_device()();
  }
  std::printf("%s: seed %u (replay with ZOVA_TEST_SEED=%u)\n", name.c_str(), seed, seed);
  std::fflush(stdout);
  return seed;
}

}  // namespace zova::test
