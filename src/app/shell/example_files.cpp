#include "app/shell/example_files.h"

#include <filesystem>

#include "common/error_handling.h"
#include "common/private_files.h"

namespace zova {

namespace {
bool ExampleExists(const std::string& File) {
  std::error_code ec;
  return std::filesystem::is_regular_file(File, ec);
}
}  // namespace

const std::vector<std::string>& ExampleFileNames() {
  // The named example sets that have a public source, in their usual order;
  // the others do not ship.
  static const std::vector<std::string> names = {
      "ABI01.abi",
      "Chloroplast_Olvex.zov",
      "Distance_Data.zov",
      "Laurasiatherian.zov",
      "mtCDNA.zov",
      "mtCDNA.nwk",
      "mtCDNACalibration.txt",
      "mtCDNACalibrationDensities.txt",
      "mtCDNAOutgroup.txt",
      "NewickTree.nwk",
      "gene_tree.nwk",
      "species_tree.nwk",
      "taxa_to_species_map.txt",
      "command_statements.zov",
      "command_statements_dists.zov",
      "velocron_with_dated_tips_VCDT_alignment.zov",
      "velocron_with_dated_tips_VCDT_tree.nwk",
      "velocron_with_dated_tips_VCDT_outgroup.txt",
      "velocron_with_dated_tips_VCDT_sample_times.txt",
      "README.txt",
  };
  return names;
}

std::string GetExampleFilesFolderName() { return GetHomeDirectory() + "ZOVA_12/Examples"; }

TExampleFiles::TExampleFiles(std::string Folder) : FFolder(std::move(Folder)) {
  while (FFolder.size() > 1 && FFolder.back() == '/') FFolder.pop_back();
}

std::string TExampleFiles::ResExampleFileName(const std::string& Name) { return "Private/Examples/" + Name; }

std::string TExampleFiles::SystemExampleFileName(const std::string& Name) const { return FFolder + "/" + Name; }

bool TExampleFiles::CheckExampleFilesFolder(std::string& Error) const {
  std::error_code ec;
  std::filesystem::create_directories(FFolder, ec);
  if (std::filesystem::is_directory(FFolder)) return true;
  Error = "Cannot create the folder " + FFolder + (ec ? ": " + ec.message() : std::string());
  return false;
}

TExampleCopyResult TExampleFiles::CheckExampleFiles() const {
  TExampleCopyResult r;
  if (!CheckExampleFilesFolder(r.Error)) {
    r.Ok = false;
    return r;
  }
  for (const std::string& name : ExampleFileNames()) {
    const std::string target = SystemExampleFileName(name);
    if (ExampleExists(target)) continue;
    try {
      CopyFileFromRes(ResExampleFileName(name), target, true);
    } catch (const std::exception& e) {
      if (r.Error.empty()) r.Error = UserErrorText(e);
    }
    if (!ExampleExists(target)) {
      r.Ok = false;
      r.Missing.push_back(name);
    }
  }
  return r;
}

std::string ExampleCopyWarning(const TExampleCopyResult& Result) {
  if (Result.Ok) return {};
  std::string s =
      "Some or all example files may be missing. Please make sure that you have permission to copy files to the "
      "Documents directory";
  if (!Result.Missing.empty()) {
    s += "\n\nNot copied:";
    for (const std::string& m : Result.Missing) s += "\n  " + m;
  }
  if (!Result.Error.empty()) s += "\n\n" + Result.Error;
  return s;
}

}  // namespace zova
