#pragma once
// The option rows of the two aligners, MUSCLE and ClustalW, for nucleotide,
// protein-coding nucleotide and amino-acid data, and the six option-definition
// files (JSON) that ship them in Private/json/. The rows are built in code; a
// developer regenerates the shipped files with GenerateAlignerJSONFiles after
// changing a row (tests check that the shipped files equal what is built).
//
// MUSCLE rows carry MUSCLE 3.8's options in their long flag; MUSCLE 5 takes
// none of them (IsMuscle38OnlyRow), so with MUSCLE 5 they are shown as not
// used and never passed. ClustalW rows carry no flags: their names are the
// keys under which the ClustalW aligner reads its settings.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/analysis_settings.h"
#include "links/app_options_files.h"

namespace zova {

enum class TAlignerDataKind : uint8_t { DNA, Codons, Amino };

// "muscle_dna.json", "clustal_codons.json" and so on (no folder). Program is
// Muscle or Clustal.
std::string AlignerDefinitionFileName(TAppOptionsProgram Program, TAlignerDataKind Kind);

std::vector<std::unique_ptr<TAnalysisSetting>> BuildAlignerRows(TAppOptionsProgram Program, TAlignerDataKind Kind);
// The whole document: MUSCLE files open with "MUSCLE Settings" naming the
// data ("DNA", "cDNA", "Amino Acids"), then "Count" and the rows.
nlohmann::ordered_json AlignerDefinitionJSON(TAppOptionsProgram Program, TAlignerDataKind Kind);
// The six files, each into Folder under its own name; raises on failure.
void GenerateAlignerJSONFiles(const std::string& Folder);

// A MUSCLE row that only MUSCLE 3.8 understands: every row with a command
// flag or long entries, except the genetic code that the explorer reads.
bool IsMuscle38OnlyRow(const TAnalysisSetting& Row);
// What the options grid shows beside such a row when MUSCLE 5 runs.
inline constexpr char MsgMuscle38OnlyHint[] = "Used by MUSCLE 3.8 only: MUSCLE 5 takes no such option";
inline constexpr char GeneticCodeTableFlag[] = "Genetic Code Table";

}  // namespace zova
