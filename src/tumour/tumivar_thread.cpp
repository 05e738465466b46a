/*
 * Runs one inference on a worker thread and turns its outcome into flags, a result and log lines.
 * The setters fill the thread's own copies before the start; Execute then makes the run folder,
 * hands it to the inference and sorts exceptions into stop or failure. The folder outlives Execute
 * until RemoveTempFiles is called.
 */
#include "tumour/tumivar_thread.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/private_files.h"
#include "common/string_utils.h"

namespace zova {

std::string MakePrivateRunFolder(const std::string& Prefix) {
  // mkdtemp overwrites the six X in place, so pattern holds the real folder name afterwards.
  std::string pattern = GetTemp() + Prefix + "-XXXXXX";
  if (!mkdtemp(pattern.data())) throw EFileError("Unable to create a run folder in " + GetTemp());
  return pattern + "/";
}

TTumivarThread::TTumivarThread() : TZOVAThread(true) { IsSuccess = false; }

TTumivarThread::~TTumivarThread() = default;

void TTumivarThread::SetProfileList(const TTumorSampleProfileList& Profiles) { FProfiles.Assign(Profiles); }

void TTumivarThread::SetInputDataFormat(const std::string& Format) {
  const std::string lower = LowerCase(Format);
  if (lower != "cnv" && lower != "cnv-post" && lower != "snv" && lower != "ccf")
    throw EZovaError("Invalid input data format");
  FInputDataFormat = Format;
}

bool TTumivarThread::RemoveTempFiles() {
  // No folder counts as success. After a failed removal the name is kept, so a later call can try
  // again.
  if (FRunFolder.empty()) return true;
  std::error_code ec;
  std::filesystem::remove_all(FRunFolder, ec);
  if (ec) {
    Log().Add("Error when cleaning up temp files: " + ec.message());
    return false;
  }
  FRunFolder.clear();
  return true;
}

void TTumivarThread::Execute() {
  IsSuccess = false;
  try {
    if (FProfiles.GetCount() == 0) throw EZovaError("Application Error: no tumor sample profiles were given");
    FRunFolder = MakePrivateRunFolder("zova-tumivar");
    TTumivarInference run(FProfiles, FOptions, FSearch, FRunFolder);
    run.CheckCancel = [this](int32_t Percent, const std::string& Status) {
      return Terminated() || (CheckCancel && CheckCancel(Percent, Status));
    };
    // Stops and failures both pass through the inner handler, while run and its log still exist;
    // the rethrow lets the outer handlers tell them apart.
    try {
      Result = std::make_unique<TTumivarResult>(run.Run());
    } catch (...) {
      // The run log stays beside the exchange files of a failed run.
      std::ofstream log(FRunFolder + "run_log.txt");
      for (const auto& line : run.Log) log << line << '\n';
      throw;
    }
    IsSuccess = true;
  } catch (const EAbort&) {
    Cancelled = true;
    Log().Add("The Tumivar analysis was stopped");
  } catch (const std::exception& e) {
    Log().Add(UserErrorText(e));
  }
}

}  // namespace zova
