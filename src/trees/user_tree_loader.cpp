/*
 * Lets the user pick a Newick file and loads it into the analysis's tree list, matched against the
 * taxon names when there are any. The tree's text goes to the descriptor; if the tree has taxa the
 * analysis does not use, the descriptor resolves them and the resulting text is read in again.
 * Failures after the file choice end up in LoaderMsg with a false result.
 */
#include "trees/user_tree_loader.h"

#include <filesystem>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/taxon_names.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Trims copies, so the analysis's own names stay unchanged.
TStringList TrimmedNames(const TStringList& Names) {
  TStringList result;
  result.Reserve(Names.Count());
  for (const auto& s : Names) {
    std::string name = s;
    TrimTaxaName2(name);
    result.Add(name);
  }
  return result;
}

}  // namespace

TGuiTreeLoader::TGuiTreeLoader(TChooseFileToOpenFunc ChooseFile) : FChooseFile(std::move(ChooseFile)) {}

bool TGuiTreeLoader::LoadTree(IUserTreeAnalysisInfo& AnalysisInfo, const std::string& /*FileName*/) {
  std::error_code ec;
  const std::string file = FChooseFile ? FChooseFile("Please select the newick tree file to load", "NWK",
                                                     NewickFilesFilter, std::filesystem::current_path(ec).string())
                                       : std::string();
  // A cancelled dialog replaces earlier messages, while later messages are appended.
  if (file.empty()) {
    LoaderMsg = "No tree file specified\n";
    return false;
  }
  try {
    if (!std::filesystem::exists(file, ec)) throw EZovaError("The specified tree file does not exist");
    const TStringList* otuNames = AnalysisInfo.GetMyOtuNames();
    const bool hasData = otuNames && otuNames->Count() > 0;
    TStringList names;
    if (hasData) names = TrimmedNames(*otuNames);
    const std::string failed =
        hasData ? "Failed to load the tree file. Please check that the file is formatted correctly and taxa names "
                  "match those in the sequence data"
                : "Failed to load the tree file. Please check that the file is formatted correctly";
    TTreeList& list = AnalysisInfo.GetMyOriTreeList();
    if (!list.ImportFromNewickFile(file, hasData ? &names : nullptr, true)) throw EZovaError(failed);

    TNewickExportOptions options;
    // Lengths and support are exported just when the loaded list has them.
    options.BranchLengths = list.isBLen();
    options.BootstrapValues = list.isStats();
    options.NodeLabels = true;
    options.QuotedNodeLabels = true;
    AnalysisInfo.SetMyUserNewickTree(list.OutputNewickTree(0, options, 0));

    if (hasData) {
      const TStringList used = TrimmedNames(AnalysisInfo.GetMyUsedOtuNames());
      if (list.HasUnwantedTaxa(used)) {
        // Asked before the second import, which replaces the list and with it the labels.
        const bool hadLabels = list.GetHasInternalNodeLbls(0);
        // Cancelling also gives false here, so it ends in the handler below.
        if (!AnalysisInfo.GetUserTreeInput(file)) throw EZovaError("failed to parse tree file");
        // The resolved tree must read; a silent false here would report success.
        // It holds the used taxa only: it is read over their names.
        const TStringList usedNames = TrimmedNames(AnalysisInfo.GetMyUsedOtuNames());
        // The used names are fetched again after the user's choice, which may have changed them.
        if (!list.ImportFromNewick(AnalysisInfo.GetMyUserNewickTree(), &usedNames, true)) throw EZovaError(failed);
        if (hadLabels)
          LoaderMsg +=
              "Note - Unused taxa were pruned from the tree. During this process, all internal node labels in the "
              "tree were lost\n";
      }
    }
    // Reached after every import has succeeded, so a failed load does not record its file.
    AnalysisInfo.SetMyUserTreeFile(file);
    return true;
  } catch (const std::exception& e) {
    LoaderMsg += std::string("Oh no! An error has occurred: ") + UserErrorText(e) + "\n";
    return false;
  }
}

}  // namespace zova
