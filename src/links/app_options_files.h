#pragma once
// Which option-definition file belongs to a request for MUSCLE, ClustalW or
// IQ-TREE 2 options, and loading it into an options grid with the user's
// saved copy preferred. A saved copy that cannot be read gives the shipped
// defaults and a message: never a half list.

#include <string>

#include "common/token_codes.h"

namespace zova {

class TOptionsGridModel;

enum class TAppOptionsProgram : uint8_t { Muscle, Clustal, IQTree };

// "Private/json/muscle_dna.json" and the like; "" for a data type the
// program has no file for. IQ-TREE: model selection wins when both flags are
// set; neither flag gives "".
std::string AppOptionsRelativePath(TAppOptionsProgram Program, TSnTokenCode DataType, bool IsModelSelection = false,
                                   bool IsTreeInference = false);
// The user's copy of a definition file: "_saved" before ".json".
std::string SavedCopyRelativePath(const std::string& RelativePath);
// IQ-TREE's data-type words: "DNA", "AA", "CODON"; raises
// "Application Error - invalid data type string: <word>" for another.
TSnTokenCode IQTreeDataTypeFromWord(const std::string& Word);
// "MUSCLE", "Clustal", "IQ-TREE2" as the missing-file messages name them.
std::string MissingConfigurationMessage(TAppOptionsProgram Program, const std::string& Path);
// The default name of a saved analysis-options file: "muscle_align_" or
// "clustal_align_" + the data type's word + ".zao".
std::string DefaultZaoFileName(TAppOptionsProgram Program, TSnTokenCode DataType);

// Loads SavedPath when that file exists, else ShippedPath. When the saved
// copy fails to load, Message tells so and the shipped file is loaded
// instead. False (with Message) when the shipped file fails too.
bool LoadAppOptions(TOptionsGridModel& Model, const std::string& ShippedPath, const std::string& SavedPath,
                    TSnTokenCode DataType, std::string& Message);

}  // namespace zova
