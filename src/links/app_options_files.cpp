/*
 * Builds the names of option-definition files and fills a grid model from one of two such files.
 * The naming functions only put strings together; LoadAppOptions alone looks at the disk, and it
 * takes finished paths, so joining a relative name to a folder is left to the caller. An
 * unsupported combination comes back as an empty string, an unknown data-type word as an
 * exception, and a failed load as false with a message.
 */
#include "links/app_options_files.h"

#include <filesystem>

#include "common/errors.h"
#include "links/options_grid_model.h"

namespace zova {

std::string AppOptionsRelativePath(TAppOptionsProgram Program, TSnTokenCode DataType, bool IsModelSelection,
                                   bool IsTreeInference) {
  const char* word = nullptr;
  if (Program == TAppOptionsProgram::IQTree) {
    // snCodingDna matches nothing here and gives an empty path, while the MUSCLE and Clustal
    // branch maps it to the codons file.
    word = DataType == snNucleotide ? "DNA" : DataType == snProtein ? "amino" : DataType == snCoding ? "codon" : nullptr;
    if (!word || (!IsModelSelection && !IsTreeInference)) return {};
    return std::string("Private/json/iqtree_") + word +
           (IsModelSelection ? "_model_selection.json" : "_tree_inference.json");
  }
  word = DataType == snNucleotide                           ? "dna"
         : DataType == snCoding || DataType == snCodingDna ? "codons"
         : DataType == snProtein                            ? "amino"
                                                            : nullptr;
  if (!word) return {};
  return std::string("Private/json/") + (Program == TAppOptionsProgram::Muscle ? "muscle_" : "clustal_") + word +
         ".json";
}

std::string SavedCopyRelativePath(const std::string& RelativePath) {
  // The folder "json" has no dot before it, so only the extension matches:
  // "Private/json/muscle_dna.json" becomes "Private/json/muscle_dna_saved.json".
  const size_t dot = RelativePath.rfind(".json");
  if (dot == std::string::npos) return RelativePath + "_saved";
  return RelativePath.substr(0, dot) + "_saved.json";
}

TSnTokenCode IQTreeDataTypeFromWord(const std::string& Word) {
  if (Word == "DNA") return snNucleotide;
  if (Word == "AA") return snProtein;
  if (Word == "CODON") return snCoding;
  throw EZovaError("Application Error - invalid data type string: " + Word);
}

std::string MissingConfigurationMessage(TAppOptionsProgram Program, const std::string& Path) {
  const char* name = Program == TAppOptionsProgram::Muscle   ? "MUSCLE"
                     : Program == TAppOptionsProgram::Clustal ? "Clustal"
                                                              : "IQ-TREE2";
  return std::string("Missing configuration file needed for ") + name + ": " + Path;
}

std::string DefaultZaoFileName(TAppOptionsProgram Program, TSnTokenCode DataType) {
  return std::string(Program == TAppOptionsProgram::Clustal ? "clustal_align_" : "muscle_align_") +
         TokenCodeString(DataType) + ".zao";
}

bool LoadAppOptions(TOptionsGridModel& Model, const std::string& ShippedPath, const std::string& SavedPath,
                    TSnTokenCode DataType, std::string& Message) {
  Message.clear();
  std::error_code ec;
  // With the error code the check does not throw on a file system error; such a path counts as
  // having no saved copy.
  if (!SavedPath.empty() && std::filesystem::is_regular_file(SavedPath, ec)) {
    std::string why;
    if (Model.LoadJSON(SavedPath, DataType, why)) return true;
    Message = "Your saved options (" + SavedPath + ") could not be read, so the default options are shown. " + why;
  }
  std::string why;
  // True can come with a non-empty Message, when the saved copy failed first, so a caller has to
  // look at Message on success too.
  if (Model.LoadJSON(ShippedPath, DataType, why)) return true;
  Message = Message.empty() ? why : Message + "\n" + why;
  return false;
}

}  // namespace zova
