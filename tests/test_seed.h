#pragma once
// The seed of a test that draws its own: the value of ZOVA_TEST_SEED when it
// is set, so that a failure can be replayed, else a fresh one. Either way it
// is printed, with the test's name, before the test uses it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace zova::test {

inline unsigned TestSeed() {
  unsigned seed = 0;
  const char* given = std::getenv("ZOVA_TEST_SEED");
  if (given && *given)
    seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  else
    seed = std::random_device()();
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::printf("%s.%s: seed %u (replay with ZOVA_TEST_SEED=%u)\n", test ? test->test_suite_name() : "?",
              test ? test->name() : "?", seed, seed);
  std::fflush(stdout);
  return seed;
}

}  // namespace zova::test
