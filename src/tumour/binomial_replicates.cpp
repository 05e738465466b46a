/*
 * Runs a Python script as a child process that produces binomial replicates, from a worker thread.
 * The thread creates a private run folder, points the link at a results file inside it and passes
 * output lines on to the status handler. Errors are logged and leave IsSuccess false.
 */
#include "tumour/binomial_replicates.h"

#include <filesystem>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/private_files.h"
#include "common/string_list.h"
#include "platform/child_process.h"
#include "platform/main_thread.h"
#include "tumour/tumivar_thread.h"

namespace zova {

TBinomialReplicatesLink::TBinomialReplicatesLink()
    : FScriptFile(GetPrivateFilesDir() + "Tumivar/BinomialReplicatesWrapper.py"), FPython(DefaultPython()) {}

// Prefers the system interpreter and searches for python3 otherwise; Execute refuses an empty
// result.
std::string TBinomialReplicatesLink::DefaultPython() {
  std::error_code ec;
  if (std::filesystem::exists("/usr/bin/python3", ec)) return "/usr/bin/python3";
  return FindExecutable("python3");
}

// The script gets its arguments by position, so this order is part of its interface.
std::vector<std::string> TBinomialReplicatesLink::ComputeCmdArgs() const {
  return {FScriptFile, FProfileFile, FResultsFile, std::to_string(FNumReplicates)};
}

void TBinomialReplicatesLink::Execute(const std::string& WorkingDir,
                                      const std::function<void(const std::string&)>& OnLine,
                                      const std::function<bool()>& ShouldStop) {
  std::error_code ec;
  if (FPython.empty()) throw EZovaError("Oh no! An error occurred when running the binomial replicates script: python3 not found");
  if (!std::filesystem::is_regular_file(FScriptFile, ec))
    throw EZovaError("Oh no! An error occurred when running the binomial replicates script: missing script " + FScriptFile);
  StatusText = "Launching binomial replicator";
  TChildProcess child;
  std::string lastLines;
  child.Start(FPython, ComputeCmdArgs(), WorkingDir);
  const int code = child.Run(
      [&](const std::string& Line) {
        StatusText = Line;
        // Keeps just the latest line, which becomes the error text if the script fails.
        lastLines = Line;
        if (OnLine) OnLine(Line);
      },
      ShouldStop);
  // Tested before the exit code, so a requested stop is not reported as a script failure.
  if (child.WasTerminated()) throw EAbort();
  if (code != 0)
    throw EZovaError("Oh no! An error occurred when running the binomial replicates script: " +
                     (lastLines.empty() ? "exit code " + std::to_string(code) : lastLines));
}

// Deletes the folder of an unsuccessful run; after a success it stays, because the results file
// lies in it.
TBinomialReplicatesThread::~TBinomialReplicatesThread() {
  std::error_code ec;
  if (!FRunFolder.empty() && !IsSuccess) std::filesystem::remove_all(FRunFolder, ec);
}

void TBinomialReplicatesThread::Execute() {
  IsSuccess = false;
  try {
    FRunFolder = MakePrivateRunFolder("zova-binomial");
    // Joined without a separator, so the folder path must end with one.
    FResultsFile = FRunFolder + "replicates.txt";
    FLink.SetResultsFile(FResultsFile);
    FLink.Execute(
        FRunFolder,
        [this](const std::string& Line) {
          // The line is captured by value, giving the handler its own copy of the text.
          if (OnStatus) Synchronize([this, Line] { OnStatus(Line); });
        },
        [this] { return Terminated(); });
    // Set last: an exception on the way leaves it false, and the destructor then cleans up.
    IsSuccess = true;
  } catch (const std::exception& e) {
    Log().Add(std::string("Failed to run binomial replicates script: ") + UserErrorText(e));
  }
}

}  // namespace zova
