/*
 * Runs the session tests and turns their outcome into log lines and an exit status.
 * RunSessionFileTests checks the inputs, then runs the tests in order, and the first exception
 * ends the run.
 */
#include "app/shell/session_self_tests.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/private_files.h"

namespace zova {

namespace {
std::string SessionStamp(TDateTime When) { return FormatDateTime("yyyy/mm/dd - hh:nn:ss", When); }

bool SessionInputExists(const std::string& File) {
  std::error_code ec;
  return std::filesystem::is_regular_file(File, ec);
}
}  // namespace

std::string SessionTestLogFile() { return GetFileFromAppSupport(SessionTestLogName); }

void AppendSessionLog(const std::string& LogFile, const std::string& Line) {
  std::ofstream out(LogFile, std::ios::app | std::ios::binary);
  if (!out) throw EFileError("Cannot write the session test log " + LogFile);
  out << Line << '\n';
  // Closing flushes the buffer, so a write that fails only then, as on a full disk, is caught by
  // the second check.
  out.close();
  if (!out) throw EFileError("Cannot write the session test log " + LogFile);
}

std::string NewSessionTestsSuccessLine(TDateTime When) {
  return SessionStamp(When) + " Successful test for new session files";
}

std::string NewSessionTestsFailureLine(TDateTime When, const std::string& Message) {
  return SessionStamp(When) + " FAILED test for new session files: " + Message;
}

int32_t RunSessionFileTests(const std::vector<std::string>& InputFiles, const std::vector<TSessionFileTest>& Tests,
                            const std::string& LogFile, const std::function<TDateTime()>& Clock) {
  // Read once, before the try: both result lines carry the start time, and an exception from Clock
  // itself goes to the caller.
  const TDateTime start = Clock();
  try {
    for (const std::string& f : InputFiles)
      if (!SessionInputExists(f)) throw EZovaError(SessionTestInputMissingMessage);
    for (const TSessionFileTest& t : Tests) t.Run();
    // A log error here lands in the handler below, so the run counts as failed even though the
    // tests passed.
    AppendSessionLog(LogFile, NewSessionTestsSuccessLine(start));
    AppendSessionLog(LogFile, SessionTestsCompletedLine);
    return SessionTestsPassedExitCode;
  } catch (const std::exception& e) {
    try {
      AppendSessionLog(LogFile, NewSessionTestsFailureLine(start, UserErrorText(e)));
    } catch (const std::exception&) {
      // The status still says it failed.
    }
    return SessionTestsFailedExitCode;
  }
}

TSessionTestTempFile::TSessionTestTempFile(const std::string& Ext) {
  // The process id keeps names of parallel runs apart, the atomic counter those of threads in one
  // run. Only a name is chosen; no file is created here.
  static std::atomic<int32_t> counter{0};
  const std::string base = GetTemp() + "zova_session_test_" + std::to_string(::getpid()) + "_";
  do {
    FName = base + std::to_string(counter++) + Ext;
  } while (std::filesystem::exists(FName));
}

TSessionTestTempFile::~TSessionTestTempFile() {
  // The error_code form keeps the destructor from throwing, and a file that was never written is
  // no error.
  std::error_code ec;
  std::filesystem::remove(FName, ec);
}

}  // namespace zova
