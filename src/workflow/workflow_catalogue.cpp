/*
 * Keeps one fixed table of applications and turns it into text in two forms: a selection line for
 * an application, and an HTML page with one clickable box for each. Both forms carry the same
 * three values, so a marked box and a line from CatalogueLine describe an application alike. The
 * table does not change once built; which boxes are marked is kept in the page itself, starting
 * from the names the caller passes.
 */
#include "workflow/workflow_catalogue.h"

#include <algorithm>

#include "common/html_escape.h"

namespace zova {

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid. Name also serves as the key for preselection: two rows with one Name would be
// marked together.
const std::vector<TCatalogueApp>& CatalogueApps() {
  static const std::vector<TCatalogueApp> Apps = {
      {"FASTA Alignment", "ppFastaAlignment", "fasta_alignment.png", "Input"},
      {"ZOVA Alignment", "ppZovaAlignment", "zova_alignment.png", "Input"},
      {"File Iterator", "ppSequenceFileIterator", "fasta_alignment.png", "Input"},
      {"Newick Tree", "ppNewickIn", "usertree.png", "Input"},
      {"Distance Matrix", "ppDistMatrixFileIterator", "compute_pairwise_distances.png", "Input"},
      {"Taxa Groups", "ppTaxaGroups", "unknown.png", "Input"},
      {"Calibrations", "ppCalibrationConstraints", "unknown.png", "Input"},
      {"Align by MUSCLE", "ppAlign|ppMuscle", "muscle_align.png", "Alignment"},
      {"Align by ClustalW", "ppAlign|ppClustalW", "clustalw_align.png", "Alignment"},
      {"Neighbor-Joining Tree", "ppInfer|ppNJ", "construct-test_neighbor-joining_tree.png", "Analysis"},
      {"Minimum-Evolution Tree", "ppInfer|ppME", "construct-test_minimum-evolution_tree.png", "Analysis"},
      {"UPGMA Tree", "ppInfer|ppUPGMA", "construct-test_upgma_tree.png", "Analysis"},
      {"Maximum Parsimony Tree", "ppInfer|ppMP", "construct-test_maximum_parsimony_tree(s).png", "Analysis"},
      {"Maximum Likelihood Tree", "ppInfer|ppML", "construct-test_maximum_likelihood_tree.png", "Analysis"},
      {"Pairwise Distances", "ppDistEst|ppPairTaxa", "compute_pairwise_distances.png", "Analysis"},
      {"Find Best Models (ML)", "ppModelSelML", "find_best_models.png", "Analysis"},
      {"Tree Explorer", "ppTreeExplorer", "tree_explorer.png", "Output"},
      {"Distance Matrix Explorer", "ppDistanceMatrixExplorer", "unknown.png", "Output"},
      {"Model Selection Table", "ppCaptionExpert", "unknown.png", "Output"},
      {"Spreadsheet", "ppExcelSpreadsheet", "unknown.png", "Output"},
  };
  return Apps;
}

// Values are joined as they stand, so a table entry must not contain a comma. The Newick Tree row
// gives "process_types=ppNewickIn,icon_file=usertree.png,app_name=Newick Tree".
std::string CatalogueLine(const TCatalogueApp& App) {
  return "process_types=" + App.ProcessTypes + ",icon_file=" + App.IconFile + ",app_name=" + App.Name;
}

std::string CatalogueHtml(const std::vector<std::string>& Preselected) {
  std::string Html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>ZOVA Cratell</title><style>"
      "body{font-family:sans-serif;background:#F2F2F3;color:#4A4A4A;margin:12px}"
      "#apps_container{display:flex;flex-wrap:wrap;gap:10px}"
      "#apps_container>h1{flex-basis:100%;font-size:18px;margin:4px 0}"
      ".app{width:170px;height:64px;border:2px solid #A0A0A0;border-radius:6px;background:#fff;cursor:pointer;"
      "padding:6px;box-sizing:border-box}"
      ".app.active{border-color:#1785A6;background:#DDF0F6}"
      ".app .group{font-size:11px;color:#808080}.app .title{font-weight:bold;font-size:13px}"
      "</style></head><body><div id=\"apps_container\"><h1>Choose the tools of your workflow, then press Ok</h1>";
  // No white space between the tags: the reader takes each box's first child.
  for (const TCatalogueApp& App : CatalogueApps()) {
    // The match is exact, case included; a preselected name that no row has is passed over.
    const bool Marked = std::find(Preselected.begin(), Preselected.end(), App.Name) != Preselected.end();
    // The outer box holds the mark and the click handler, the inner one the values to be read, so
    // a click changes only the mark.
    Html += "<div class=\"app" + std::string(Marked ? " active" : "") +
            "\" onclick=\"this.classList.toggle('active')\"><div process_types=\"" + EscapeHtml(App.ProcessTypes) +
            "\" icon_file=\"" + EscapeHtml(App.IconFile) + "\" app_name=\"" + EscapeHtml(App.Name) +
            "\"><div class=\"group\">" + EscapeHtml(App.Group) + "</div><div class=\"title\">" +
            EscapeHtml(App.Name) + "</div></div></div>";
  }
  Html += "</div></body></html>";
  return Html;
}

}  // namespace zova
