#pragma once
// The option rows of IQ-TREE 2 for tree inference and model selection on
// amino-acid, nucleotide and codon data, and the option-definition files
// (JSON) that ship them in Private/json/. The rows are built in code here;
// a developer regenerates the shipped files with WriteIQTreeDefinitionFile
// after changing a row (tests check that the shipped files equal what is
// built here).
//
// Document layout: descriptive keys, "Count", then "FSettings-0" ... one
// object per row (TAnalysisSetting::GetJSON).

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/analysis_settings.h"

namespace zova {

enum class TIQTreeAnalysis : uint8_t { TreeInference, ModelSelection };
enum class TIQTreeDataKind : uint8_t { Amino, DNA, Codon };

// "iqtree_amino_tree_inference.json" and so on (no folder).
std::string IQTreeDefinitionFileName(TIQTreeAnalysis Analysis, TIQTreeDataKind Kind);
// "Private/json/" + the file name.
std::string IQTreeDefinitionRelativePath(TIQTreeAnalysis Analysis, TIQTreeDataKind Kind);

std::vector<std::unique_ptr<TAnalysisSetting>> BuildIQTreeRows(TIQTreeAnalysis Analysis, TIQTreeDataKind Kind);
// The whole document, descriptive keys first.
nlohmann::ordered_json IQTreeDefinitionJSON(TIQTreeAnalysis Analysis, TIQTreeDataKind Kind);
// "Count" and the rows only: the form of the user's saved copies.
nlohmann::ordered_json SettingsRowsJSON(const std::vector<std::unique_ptr<TAnalysisSetting>>& Rows);
// Writes the formatted document (indent 2, a line break at the end); raises on failure.
void WriteIQTreeDefinitionFile(TIQTreeAnalysis Analysis, TIQTreeDataKind Kind, const std::string& Path);
// The six files in the order of the developer's generator: amino-acid,
// nucleotide, codon tree inference, then nucleotide, amino-acid, codon model
// selection; each into Folder under its own name.
void GenerateIQTreeJSONFiles(const std::string& Folder);

}  // namespace zova
