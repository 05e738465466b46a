#pragma once
// TTumivarThread: runs one clone inference (TTumivarInference) on a worker.
//
// The thread owns copies of everything it reads (the read counts, the
// options, the search settings), so the tumour window may clear or replace
// its data, or close, while a run goes on. It works in a private folder made
// for the run under the temporary folder (the solver's exchange files and
// the run log); RemoveTempFiles deletes it after a successful run, a failed
// run keeps it for the user to look at.
//
// Success: IsSuccess true and Result filled. A failure: IsSuccess false, the
// message in Log. A stop (CheckCancel true): IsSuccess false and Cancelled
// true — a stop is not a failure. The launcher frees the thread from the
// main thread after OnTerminate.

#include <atomic>
#include <memory>
#include <string>

#include "common/zova_thread.h"
#include "platform/callbacks.h"
#include "tumour/tumivar_inference.h"
#include "tumour/tumivar_options.h"
#include "tumour/tumor_sample_profile.h"

namespace zova {

class TTumivarThread : public TZOVAThread {
 public:
  TTumivarThread();
  ~TTumivarThread() override;

  void UpdateTumivarOptions(const TTumivarOptions& Options) { FOptions.Assign(Options); }
  // Takes a copy of the profiles.
  void SetProfileList(const TTumorSampleProfileList& Profiles);
  void SetSearchSettings(const TTumivarSearchSettings& Search) { FSearch = Search; }
  // Called on the worker with a percentage; true stops the run.
  TCheckCancelFunc CheckCancel;
  // "snv", "cnv", "cnv-post" or "ccf" in any letter case (kept as given);
  // else raises "Invalid input data format".
  void SetInputDataFormat(const std::string& Format);
  int32_t NumClones() const { return Result ? Result->Clones.Count() : 0; }
  // Deletes the run folder; false (and a log line) when that fails.
  bool RemoveTempFiles();
  const std::string& RunFolder() const { return FRunFolder; }
  int32_t NoOfTumors() const { return FProfiles.GetCount(); }

  std::unique_ptr<TTumivarResult> Result;
  std::atomic<bool> Cancelled{false};
  // The host's DataVersion when the run began.
  uint64_t HostDataVersion = 0;

 protected:
  void Execute() override;
  std::string AnalysisDescription() const override { return "Tumivar clone inference"; }

 private:
  TTumivarOptions FOptions;
  TTumivarSearchSettings FSearch;
  TTumorSampleProfileList FProfiles;
  std::string FInputDataFormat = "snv";
  std::string FRunFolder;
};

// Makes a fresh private folder under the temporary folder (mkdtemp); raises
// EFileError when it cannot.
std::string MakePrivateRunFolder(const std::string& Prefix);

}  // namespace zova
