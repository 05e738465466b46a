#pragma once
// The binomial replicates link: runs the outside script
// "BinomialReplicatesWrapper.py" (shipped in Private/Tumivar/) with a Python
// interpreter that has numpy, as a child process with an argument list and
// in a private folder made for the run. The script gets exactly four
// arguments after the interpreter: the script file, the read-count profile
// file, the results file and the number of replicates; it draws, per
// replicate, every alternative count from Binomial(total, observed share).
//
// TBinomialReplicatesLink runs it on the calling thread and hands every
// output line to OnLine; TBinomialReplicatesThread runs the link on a worker
// and passes status lines to the main thread. A missing interpreter or
// script, a failed start or a non-zero exit raises EZovaError naming it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/zova_thread.h"

namespace zova {

class TBinomialReplicatesLink {
 public:
  TBinomialReplicatesLink();
  // /usr/bin/python3 when it exists, else "python3" along PATH.
  static std::string DefaultPython();
  void SetNumReplicates(int32_t Value) { FNumReplicates = Value; }
  void SetProfileFile(const std::string& Value) { FProfileFile = Value; }
  void SetResultsFile(const std::string& Value) { FResultsFile = Value; }
  void SetScriptFile(const std::string& Value) { FScriptFile = Value; }
  void SetPython(const std::string& Value) { FPython = Value; }
  const std::string& ScriptFile() const { return FScriptFile; }
  // The interpreter's arguments: script, profile, results, replicates.
  std::vector<std::string> ComputeCmdArgs() const;
  // Runs the script in WorkingDir; the last line it printed stays in StatusText.
  void Execute(const std::string& WorkingDir, const std::function<void(const std::string&)>& OnLine = {},
               const std::function<bool()>& ShouldStop = {});
  std::string StatusText;

 private:
  int32_t FNumReplicates = 50;
  std::string FProfileFile, FResultsFile, FScriptFile, FPython;
};

class TBinomialReplicatesThread : public TZOVAThread {
 public:
  TBinomialReplicatesThread() : TZOVAThread(true) { IsSuccess = false; }
  ~TBinomialReplicatesThread() override;
  void SetNumReplicates(int32_t Value) { FLink.SetNumReplicates(Value); }
  void SetProfileFile(const std::string& Value) { FLink.SetProfileFile(Value); }
  TBinomialReplicatesLink& Link() { return FLink; }
  // The results file, in the run's private folder once the run started.
  const std::string& ResultsFile() const { return FResultsFile; }
  // Status lines on the main thread.
  std::function<void(const std::string&)> OnStatus;

 protected:
  void Execute() override;

 private:
  TBinomialReplicatesLink FLink;
  std::string FRunFolder, FResultsFile;
};

}  // namespace zova
