/*
 * Reads the outputs of a clone analysis back into objects or lines. The tree reader reports a
 * missing or refused file as text in its result, whereas the two table readers turn a parser's
 * false answer into an exception with the trimmed message. Trees and sequences get the normal
 * sample renamed on the way; the table readers leave names as the parser made them.
 */
#include "tumour/tumivar_result_files.h"

#include <filesystem>

#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "trees/outgroup_rooting.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"
#include "tumour/clone_data_parsers.h"
#include "tumour/clone_frequencies.h"

namespace zova {

// Defined here, where TTreeList is a complete type: unique_ptr needs that to delete the trees.
TCloneTreeFile::TCloneTreeFile() = default;
TCloneTreeFile::~TCloneTreeFile() = default;
TCloneTreeFile::TCloneTreeFile(TCloneTreeFile&&) noexcept = default;

TCloneTreeFile ReadCloneTrees(const std::string& FileName) {
  TCloneTreeFile result;
  if (!std::filesystem::is_regular_file(FileName)) {
    result.Failure = "Oh no! The specified newick file does not exist";
    return result;
  }
  auto trees = std::make_unique<TTreeList>();
  if (!trees->ImportFromNewickFile(FileName) || trees->NoOfTrees() == 0) {
    std::string text = "Oh no! Failed to load the newick tree.\n";
    TStringList messages;
    messages.SetText(trees->ErrorMsg);
    for (int32_t i = 0; i < messages.Count(); ++i) text += messages[i] + "\n";
    result.Failure = Trim(text);
    return result;
  }
  // The match is exact in letter case, unlike the one in ReadCloneSequences.
  for (int32_t i = 0; i < trees->NoOfOTUs(); ++i)
    if (trees->GetOTUName(i) == "hg19") {
      trees->SetOTUName(i, "Normal");
      trees->SetOutgroupMember(i, true);
    }
  // Must follow the loop above, since rooting goes by the outgroup flags set there.
  for (int32_t t = 0; t < trees->NoOfTrees(); ++t) RootTreeDataOnOutgroup(*trees->Items(t));
  trees->SetIsRooted(true);
  result.Trees = std::move(trees);
  return result;
}

std::unique_ptr<TTumorCloneFrequenciesList> ReadCloneFrequencies(const std::string& FileName) {
  TCloneFrequencyParser parser;
  parser.SetInputDataFile(FileName);
  std::string msg;
  if (!parser.Parse(msg)) throw EZovaError(Trim(msg));
  return parser.GetCloneFrequenciesList();
}

void ReadClonePValues(const std::string& FileName, TTumorCloneFrequenciesList& List) {
  // Parsed into a copy: a file that fails half-way leaves the window's table as it was.
  TTumorCloneFrequenciesList copy;
  copy.Assign(List);
  TCloneFrequencyPvalueParser parser(&copy);
  parser.SetInputDataFile(FileName);
  std::string msg;
  if (!parser.Parse(msg)) throw EZovaError(Trim(msg));
  List.Assign(copy);
}

std::vector<std::string> ReadCloneSequences(const std::string& FileName) {
  TStringList lines;
  lines.LoadFromFile(FileName);
  std::vector<std::string> result;
  bool renamed = false;
  for (int32_t i = 0; i < lines.Count(); ++i) {
    std::string line = lines[i];
    // The whole line must match, and only the first match is renamed.
    if (!renamed && SameText(line, "#hg19")) {
      line = "#Normal";
      renamed = true;
    }
    result.push_back(std::move(line));
  }
  return result;
}

}  // namespace zova
