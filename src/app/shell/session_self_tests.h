#pragma once
// The self tests of the session formats ("zova session_test"): each test
// writes a session from a shipped example, reads it back through the normal
// reader and raises when either step fails. A test returns only when its
// read-back is over, so the success line is logged after every read-back
// has ended; any failure logs a FAILED line and gives the failure status.
// The log lives in the per-build user folder (an installed program cannot
// write beside its executable) and is appended to, never replaced.
//
// The main window also arms a watchdog: a test that never ends (a question
// left open, a reader that never reports) ends the run with the failure
// status after SessionTestTimeoutSeconds instead of leaving it running.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/date_time.h"

namespace zova {

inline constexpr int32_t SessionTestsPassedExitCode = 0;
inline constexpr int32_t SessionTestsFailedExitCode = 500;
inline constexpr int32_t SessionTestTimeoutSeconds = 300;
inline constexpr char SessionTestLogName[] = "session_test.log";
inline constexpr char SessionTestsCompletedLine[] = "all session tests completed";
inline constexpr char SessionTestInputMissingMessage[] = "session test failed - input data file not found";
// The shipped example the tests start from (copied to the examples folder).
inline constexpr char SessionTestDataExample[] = "mtCDNA.zov";

// The log file: session_test.log in the per-build user folder.
std::string SessionTestLogFile();
// Appends Line and a line feed to LogFile, creating it when missing; raises
// EFileError when it cannot be written.
void AppendSessionLog(const std::string& LogFile, const std::string& Line);

// "2026/10/22 - 13:05:09 Successful test for new session files".
std::string NewSessionTestsSuccessLine(TDateTime When);
// "2026/10/22 - 13:05:09 FAILED test for new session files: <message>".
std::string NewSessionTestsFailureLine(TDateTime When, const std::string& Message);

struct TSessionFileTest {
  std::string Name;  // "zdsx", "ztsx", ...
  // Writes and reads back one session; raises on failure.
  std::function<void()> Run;
};

// Runs the tests in order after checking that every input file exists
// (SessionTestInputMissingMessage otherwise). On success appends the
// success line and SessionTestsCompletedLine and returns 0; on the first
// failure appends the failure line and returns 500. A log that cannot be
// written also gives 500.
int32_t RunSessionFileTests(const std::vector<std::string>& InputFiles, const std::vector<TSessionFileTest>& Tests,
                            const std::string& LogFile, const std::function<TDateTime()>& Clock = Now);

// A temporary file name with the extension Ext (".zdsx") that does not exist
// yet, in the system's temporary folder; removed by the guard's destructor.
class TSessionTestTempFile {
 public:
  explicit TSessionTestTempFile(const std::string& Ext);
  ~TSessionTestTempFile();
  TSessionTestTempFile(const TSessionTestTempFile&) = delete;
  TSessionTestTempFile& operator=(const TSessionTestTempFile&) = delete;
  const std::string& Name() const { return FName; }

 private:
  std::string FName;
};

}  // namespace zova
