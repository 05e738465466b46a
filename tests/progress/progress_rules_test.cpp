#include "analysis/progress/progress_rules.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

TEST(ProgressRules, PercentChangeThrottle) {
  struct TCase {
    int32_t Stored;
    int32_t Value;
    int64_t ElapsedMs;
    bool Passes;
  };
  const TCase cases[] = {
      {10, 20, 49, false},   // forward within 50 ms
      {10, 20, 50, true},    // forward after 50 ms
      {10, 0, 10, false},    // 0 passes the 50 ms rule but is a backward move
      {10, 100, 1, true},    // 100 always passes forward
      {60, 59, 999, false},  // backward within a second
      {60, 59, 1000, true},  // backward after a second
      {100, 0, 1, true},     // from 100 back to 0 at once
      {100, 40, 10, false},  // from 100 the 50 ms rule still holds
      {100, 40, 60, true},  {0, 5, 0, false}, {0, 100, 0, true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(PercentChangePasses(c.Stored, c.Value, c.ElapsedMs), c.Passes)
        << c.Stored << " -> " << c.Value << " after " << c.ElapsedMs << " ms";
}

TEST(ProgressRules, RunTimeText) {
  struct TCase {
    int64_t Ms;
    const char* Text;
  };
  const TCase cases[] = {
      {0, "00:00:00"},          {999, "00:00:00"},          {59'000, "00:00:59"}, {3'723'000, "01:02:03"},
      {86'400'000, "24:00:00"}, {360'000'000, "100:00:00"}, {-5'000, "00:00:00"},
  };
  for (const TCase& c : cases) EXPECT_EQ(FormatRunTime(c.Ms), c.Text) << c.Ms;
}

TEST(ProgressRules, SelfAdvancingGauges) {
  EXPECT_EQ(NextTimerGaugePosition(0), 1);
  EXPECT_EQ(NextTimerGaugePosition(95), 96);
  EXPECT_EQ(NextTimerGaugePosition(96), 1);
  EXPECT_EQ(NextPleaseWaitPosition(90, 10), 100);
  EXPECT_EQ(NextPleaseWaitPosition(100, 10), 0);
  EXPECT_EQ(NextMarqueePosition(98), 99);
  EXPECT_EQ(NextMarqueePosition(99), 0);
}

TEST(ProgressRules, PlaceholderDotsCycle) {
  std::string text = "Running";
  const char* expected[] = {"Running.", "Running..", "Running...", "Running", "Running."};
  for (const char* e : expected) {
    text = AnimatePlaceholder(text);
    EXPECT_EQ(text, e);
  }
  EXPECT_EQ(AnimatePlaceholder(""), ".");
  EXPECT_EQ(AnimatePlaceholder("..."), "");
}

}  // namespace
}  // namespace zova
