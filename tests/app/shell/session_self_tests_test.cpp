/*
 * Runs RunSessionFileTests with stub tests, a fixed clock and a log in a temporary folder, then
 * compares the returned status with the text left in that log. Because the clock is passed in as a
 * function, whole log lines can be compared, time stamp included. The last test covers the
 * temporary file objects, whose files must be gone once the objects are.
 */
#include "app/shell/session_self_tests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "scratch_dir.h"

namespace zova {
namespace {

// A log that does not exist yet gives an empty vector, so this may be called before the runner has
// written anything.
std::vector<std::string> SessionLogLines(const std::string& File) {
  std::ifstream in(File);
  std::vector<std::string> r;
  for (std::string l; std::getline(in, l);) r.push_back(l);
  return r;
}

TDateTime FixedTime() { return EncodeDate(2026, 10, 22) + EncodeTime(13, 5, 9, 0); }

TEST(SessionSelfTests, SuccessIsLoggedOnlyAfterEveryReadBackHasEnded) {
  test::TTempDir dir;
  const std::string log = dir / "session_test.log";
  const std::string input = dir / "in.zov";
  std::ofstream(input) << "x";
  std::vector<std::string> order;
  // Each test looks at the log while it runs: no success line may be there yet.
  auto test = [&](const char* Name) {
    // Name is captured by value because the parameter is gone when the runner calls the inner
    // function; the other captures outlive the run.
    return TSessionFileTest{Name, [&, Name] {
                              order.push_back(Name);
                              for (const std::string& l : SessionLogLines(log))
                                EXPECT_EQ(l.find("Successful"), std::string::npos) << Name;
                            }};
  };
  EXPECT_EQ(RunSessionFileTests({input}, {test("zdsx"), test("ztsx")}, log, FixedTime), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"zdsx", "ztsx"}));
  EXPECT_EQ(SessionLogLines(log),
            (std::vector<std::string>{"2026/10/22 - 13:05:09 Successful test for new session files",
                                      "all session tests completed"}));
  // A second run appends.
  EXPECT_EQ(RunSessionFileTests({input}, {{"zdsx", [] {}}}, log, FixedTime), 0);
  // A successful run writes two lines, so two runs leave 2 + 2 = 4.
  EXPECT_EQ(SessionLogLines(log).size(), 4u);
}

TEST(SessionSelfTests, AFailedReadBackOrMissingInputEndsWithStatus500) {
  test::TTempDir dir;
  const std::string log = dir / "session_test.log";
  const std::string input = dir / "in.zov";
  std::ofstream(input) << "x";
  bool laterRan = false;
  // The first test reports failure by throwing. The runner must turn that into status 500 and
  // leave the second test uncalled.
  const std::vector<TSessionFileTest> failing = {
      {"zdsx", [] { throw EZovaError("session test failed for zdsx file: /tmp/a.zdsx"); }},
      {"ztsx", [&] { laterRan = true; }}};
  EXPECT_EQ(RunSessionFileTests({input}, failing, log, FixedTime), 500);
  EXPECT_FALSE(laterRan);
  EXPECT_EQ(SessionLogLines(log), (std::vector<std::string>{"2026/10/22 - 13:05:09 FAILED test for new session files: "
                                                            "session test failed for zdsx file: /tmp/a.zdsx"}));

  // Runs append, so the old failure line has to go before the whole log is compared again.
  std::filesystem::remove(log);
  EXPECT_EQ(RunSessionFileTests({dir / "missing.zov"}, {{"zdsx", [&] { laterRan = true; }}}, log, FixedTime), 500);
  EXPECT_EQ(SessionLogLines(log), (std::vector<std::string>{"2026/10/22 - 13:05:09 FAILED test for new session files: "
                                                            "session test failed - input data file not found"}));
  // A log that cannot be written still gives the failure status.
  EXPECT_EQ(RunSessionFileTests({input}, failing, dir / "no/such/folder/log", FixedTime), 500);
}

TEST(SessionSelfTests, TemporaryFilesAreUniqueAndGoneAfterTheTest) {
  std::string a, b;
  {
    // Both objects are alive together with the same extension, so the names have to differ by more
    // than that.
    TSessionTestTempFile x(".zdsx");
    TSessionTestTempFile y(".zdsx");
    a = x.Name();
    b = y.Name();
    EXPECT_NE(a, b);
    EXPECT_EQ(std::filesystem::path(a).extension(), ".zdsx");
    std::ofstream(a) << "session";
  }
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_FALSE(std::filesystem::exists(b));
}

}  // namespace
}  // namespace zova
