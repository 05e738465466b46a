/*
 * Runs one analysis on a worker thread. A factory function builds the thread for a FASTA folder or
 * for an exporter; Execute then settles the root folder and program path, has the link create its
 * folders, installs the matching preparer and calls RunTargetApplication. IsSuccess holds the
 * outcome, and the link stays owned here until it is taken.
 */
#include "links/qvl_linker_thread.h"

#include <fmt/format.h>

#include <filesystem>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/private_files.h"

namespace zova {

TQvlLinkerThread::TQvlLinkerThread(const std::string& Source) : FLink(std::make_unique<TQvlLinker>()) {
  FreeOnTerminate = false;
  IsSuccess = false;
  FLink->DataSource = Source;
}

TQvlLinkerThread::~TQvlLinkerThread() = default;

std::unique_ptr<TQvlLinkerThread> TQvlLinkerThread::CreateForFastaFiles(const std::string& Source,
                                                                        const std::string& FastaDir) {
  if (Source != QvlFastaFilesSource)
    throw EZovaError(fmt::format("constructor reserved for {} but got {}", QvlFastaFilesSource, Source));
  std::unique_ptr<TQvlLinkerThread> t(new TQvlLinkerThread(Source));
  t->FFastaDir = FastaDir;
  return t;
}

std::unique_ptr<TQvlLinkerThread> TQvlLinkerThread::CreateForExportedData(const std::string& Source,
                                                                          TQvlFastaExporter Export) {
  if (Source != QvlSegmentsSource && Source != QvlDomainsSource)
    throw EZovaError(fmt::format("constructor reserved for {} but got {}",
                                 std::string(QvlSegmentsSource) + " or " + QvlDomainsSource, Source));
  std::unique_ptr<TQvlLinkerThread> t(new TQvlLinkerThread(Source));
  t->FExport = std::move(Export);
  return t;
}

// Must follow InitializeQvlExecutionDir, because the link's input folder is not set before it. An
// unknown source gives null, which PrepareAndRun later reports as failed input preparation.
std::unique_ptr<IPrepareQvlInputData> TQvlLinkerThread::GetDataPreparator() const {
  const std::string& source = FLink->DataSource;
  if (source == QvlFastaFilesSource) return std::make_unique<TCopyFastaFiles>(FFastaDir, FLink->InputDir());
  if (source == QvlSegmentsSource || source == QvlDomainsSource)
    return std::make_unique<TExportedFastaFiles>(
        FExport, FLink->GetInputAlignmentsPath(),
        source == QvlSegmentsSource ? MsgQvlSegmentsFailed : MsgQvlDomainsFailed);
  return nullptr;
}

void TQvlLinkerThread::Execute() {
  IsSuccess = false;
  try {
    if (!FLink) throw EZovaError("QVL application linker not initialized");
    const std::string root = RootDir.empty() ? GetPrivateOutputFile("Private/Ophrix") : RootDir;
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (!std::filesystem::is_directory(root, ec)) throw EZovaError("failed to initialize the Ophrix directory");
    if (FLink->ExecutablePath().empty()) FLink->SetExecutablePath(GetQvlExePath());
    // Normalising keeps a trailing slash, so the loop below strips it: /data/qvl/ becomes
    // /data/qvl, and appending "/qvl_input" gives no double slash. A root of / alone is kept.
    FLink->RootDir = std::filesystem::path(root).lexically_normal().string();
    while (FLink->RootDir.size() > 1 && FLink->RootDir.back() == '/') FLink->RootDir.pop_back();
    if (!FLink->InitializeQvlExecutionDir()) throw EZovaError("QVL execution directory was not initialized properly");
    FLink->InputPreparer = GetDataPreparator();
    if (FLink->InputPreparer)
      FLink->InputPreparer->SetNewLineProc([this](const std::string& Line) { ProgressNewLine(Line); });
    IsSuccess = RunTargetApplication();
  } catch (const std::exception& e) {
    IsSuccess = false;
    Log().Add(UserErrorText(e));
  }
}

bool TQvlLinkerThread::RunTargetApplication() {
  AttachCallbacks(*FLink);
  // The stop target is set only around the run. Clearing it afterwards matters because the link
  // may then be taken away from this thread.
  SetStopTarget(FLink.get());
  FLink->Execute();
  SetStopTarget(nullptr);
  if (FLink->ErrorCode() != noError) {
    Log().Add("QVL failed with error: " + QvlErrorCodeMessage(FLink->ErrorCode()));
    return false;
  }
  // A run that ended without an error code still counts as unsuccessful when it was cancelled.
  return !Cancelled();
}

}  // namespace zova
