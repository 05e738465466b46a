/*
 * Unpacks the example archive on a worker thread unless the marker file is already there. The same
 * marker test decides both whether to start and whether the extraction succeeded.
 */
#include "links/ophrix_example_files.h"

#include <fmt/format.h>

#include <filesystem>

#include "common/error_handling.h"
#include "common/private_files.h"
#include "platform/zip_archive.h"

namespace zova {

std::string OphrixExampleMarker(const std::string& ExampleFolder) {
  return ExampleFolder + "/Ophrix/Fungi_example_slow/Rooted_Fungi_Tree.nwk";
}

TOphrixExampleFiles::TOphrixExampleFiles(std::string ExampleFolder, std::string Archive)
    : TZOVAThread(true), FFolder(std::move(ExampleFolder)), FArchive(std::move(Archive)) {
  IsSuccess = false;
}

TOphrixExampleFiles::~TOphrixExampleFiles() = default;

void TOphrixExampleFiles::Execute() {
  IsSuccess = false;
  std::error_code ec;
  // The error code form reports a missing file or folder as false instead of throwing, which
  // matters for the first call, made outside the try block.
  const auto present = [this, &ec] { return std::filesystem::is_regular_file(OphrixExampleMarker(FFolder), ec); };
  if (present()) {
    IsSuccess = true;
    return;
  }
  try {
    const std::string archive = FArchive.empty() ? GetPrivateFile(OphrixExampleArchivePath, false) : FArchive;
    if (archive.empty() || !std::filesystem::is_regular_file(archive, ec)) {
      Message = fmt::format("missing Ophrix example files sourceArchive: {}",
                            archive.empty() ? std::string(OphrixExampleArchivePath) : archive);
      return;
    }
    ExtractZipArchive(archive, FFolder);
    // An archive that unpacks without error but lacks the marker file still counts as a failure.
    IsSuccess = present();
    if (!IsSuccess) Message = fmt::format("failed to extract Ophrix example files to destination: {}", FFolder);
  } catch (const std::exception& e) {
    Message = UserErrorText(e);
  }
}

}  // namespace zova
