/*
 * Turns per-site ancestral state records into a changes-list workbook or FASTA lines. Both exports
 * loop over the sites, ask FSource for the records of all nodes at once, and reuse the same
 * buffers from site to site. SourceOf adapts an analyzer to that source through callbacks, so the
 * export code itself does not touch the analyzer. DisplayedState applies the display option for
 * the changes list; the FASTA export ignores that option and uses the program-wide probability
 * cutoff instead.
 */
#include "mlanalysis/ml_ancestral_states_exporter.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "table_writer/excel_write.h"

namespace zova {

namespace {

std::string LowerTrimmed(const std::string& S) {
  std::string t = Trim(S);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// The callbacks hold the analyzer by reference, so it must outlive the source and the exporter
// that owns it.
TAncStateSource SourceOf(TMLTreeAnalyzer& A) {
  if (!A.MLTree) throw EZovaError("The ancestral states have no likelihood tree to come from");
  TAncStateSource s;
  s.NoOfSeqs = A.GetNoOfSeqs();
  s.NoOfSites = A.GetNoOfSites();
  s.IsAminoAcid = A.GetModel() && A.GetModel()->SeqDataType() == TSeqDataType::Protein;
  s.RecordsOfSite = [&A](int32_t Site, std::vector<TAncStateRecArray>& Recs, std::vector<uint8_t>& Answered) {
    A.GetAncStateProbsOfSite(Site, Recs, Answered);
  };
  s.NodeTitle = [&A](int32_t Node) {
    const int32_t n = A.GetNoOfSeqs();
    if (Node < n) return A.SeqNames && Node < A.SeqNames->Count() ? A.SeqNames->Get(Node) : std::string();
    // Internal nodes are titled with a number from 1: with 4 taxa, node 4 is the first internal
    // one and its title starts with Node_5.
    return "Node_" + std::to_string(Node + 1) + " " + A.CoordsName(Node);
  };
  // The root is found by comparing pointers; if no node matches, RootNode stays -1 and no node is
  // left out of the FASTA.
  for (size_t i = 0; i < A.MLTree->Node.size(); ++i)
    if (A.MLTree->Node[i].get() == A.MLTree->Root) s.RootNode = static_cast<int32_t>(i);
  return s;
}

}  // namespace

TMLAncestralStatesExporter::TMLAncestralStatesExporter(TMLTreeAnalyzer& Analyzer, const IAncStatesTreeView* TreeControl,
                                                       const std::string& DisplayOption)
    : TMLAncestralStatesExporter(SourceOf(Analyzer), TreeControl, DisplayOption) {}

// TreeControl may be null for a FASTA export; only BuildChangesList needs it, and it throws
// without one.
TMLAncestralStatesExporter::TMLAncestralStatesExporter(TAncStateSource Source, const IAncStatesTreeView* TreeControl,
                                                       const std::string& DisplayOption)
    : FSource(std::move(Source)), FTreeControl(TreeControl), FDisplayOption(Trim(DisplayOption)) {}

// Relies on Recs being sorted with the most probable first. For A 0.60, G 0.37 and C 0.03, the
// show all option gives AG with 0.60, show most probable gives A, and hide ambiguous gives nothing
// with -1.
void TMLAncestralStatesExporter::DisplayedState(const std::string& Option, const TAncStateRecArray& Recs,
                                                std::string& State, double& Prob) {
  State.clear();
  Prob = -1;
  const std::string o = LowerTrimmed(Option);
  // Empty records return before the option is examined, so an unknown option raises its error only
  // at a node that has records.
  if (Recs.empty()) return;
  if (o.empty() || o == "show all") {
    for (const TAncStateRec& r : Recs)
      if (r.Prob >= 0.05) State += r.Name;
    Prob = Recs[0].Prob;
  } else if (o == "show most probable") {
    State = Recs[0].Name;
    Prob = Recs[0].Prob;
  } else if (o == "hide ambiguous") {
    if (Recs[0].Prob >= 0.95) {
      State = Recs[0].Name;
      Prob = Recs[0].Prob;
    }
  } else {
    throw EZovaError("missing ancestral states option");
  }
}

std::unique_ptr<TExcelWrite> TMLAncestralStatesExporter::BuildChangesList(const std::vector<int32_t>& SiteIndices) {
  if (!FTreeControl) throw EZovaError("The changes list needs the tree it lists");
  const int32_t n = FSource.NoOfSeqs;
  const int32_t N = FTreeControl->GetNoOfNodes();
  // One column per branch below the two at the root.
  std::vector<int32_t> nodes;
  std::vector<TChangesListColumn> columns;
  // Node N is the root. With 7 nodes, k runs from 1 to 5, and a node hanging directly from node 7
  // is skipped as well. Columns and nodes grow together, so index c means the same branch in both.
  for (int32_t k = 1; k <= N - 2; ++k) {
    const int32_t p = FTreeControl->GetAncestorNodeNumber(k);
    if (p == N) continue;
    nodes.push_back(k);
    const std::string name = FTreeControl->GetOTUName(k);
    columns.push_back({name.empty() ? std::to_string(k) : name, p});
  }
  const int32_t sites = FTreeControl->GetMaxSiteIndex() + 1;
  TChangesListLayout layout;
  layout.SheetName = "Changes List";
  // The column limit is capped: 4 taxa give min(5, 30) - 1 = 4, while 20 taxa give min(37, 30) - 1
  // = 29.
  layout.TaxaLastColumn = std::min(2 * n - 3, 30) - 1;
  layout.SiteRowOrangeCells = 2 * n - 4;
  layout.RuleLastRow = sites + 4;
  layout.RuleLastColumn = 2 * n - 4;

  std::unique_ptr<IPleaseWait> wait = CreatePleaseWait(false);
  wait->SetAction("Creating changes list...");
  wait->Show();
  TChangesListBuilder builder(layout, columns);
  std::vector<TAncStateRecArray> recs;
  std::vector<uint8_t> answered;
  std::vector<TChangeCell> cells(columns.size());
  std::string state;
  double prob = 0;
  for (int32_t s = 1; s <= sites; ++s) {
    if (s % 1000 == 0) wait->SetPercentDone(static_cast<int32_t>(std::lround(100.0 * s / sites)));
    FSource.RecordsOfSite(s, recs, answered);
    for (size_t c = 0; c < nodes.size(); ++c) {
      // Tree view numbers start at 1 and record indices at 0, hence the - 1 for node and parent
      // alike.
      const TAncStateRecArray& node = recs[static_cast<size_t>(nodes[c] - 1)];
      const TAncStateRecArray& parent = recs[static_cast<size_t>(columns[c].Parent - 1)];
      DisplayedState(FDisplayOption, node, state, prob);
      // No text with probability -1, as for empty records or a state hidden as ambiguous, becomes
      // a dash. The question mark is for a positive probability with no state listed, as when
      // every record is below 0.05 under show all.
      if (state.empty()) state = prob <= 0 ? "-" : "?";
      // The parent is represented by its best state whatever the display option, so a node shown
      // as AG under a parent A counts as a change.
      const double parentProb = parent.empty() ? 0.0 : parent[0].Prob;
      const std::string parentState = parentProb > 0 ? parent[0].Name : "-";
      TChangeCell& cell = cells[c];
      if (parentState == state) {
        // Cells are reused for every site, so the text must be cleared here or the previous site's
        // change would appear again.
        cell.Text.clear();
        continue;
      }
      cell.Text = ChangeText(parentState, state);
      // The colour rates the parent's state, not the node's: 0.45 is red, 0.70 yellow, and 0.90 or
      // more near white.
      cell.Color = parentProb < 0.5 ? ChangesRed : parentProb < 0.9 ? ChangesYellow : ChangesNearWhite;
    }
    // Site s takes its alignment position from entry s - 1; beyond the end of SiteIndices, or with
    // an empty list, s itself is used.
    const int32_t position =
        s - 1 < static_cast<int32_t>(SiteIndices.size()) ? SiteIndices[static_cast<size_t>(s - 1)] : s;
    builder.AddSiteRow(position, cells);
  }
  wait->Hide();
  return builder.Finish();
}

bool TMLAncestralStatesExporter::ExportChangesList(TExportType ExportType, const std::string& FileName,
                                                   const std::vector<int32_t>& SiteIndices) {
  std::unique_ptr<TExcelWrite> book = BuildChangesList(SiteIndices);
  return DeliverTable(*book, ExportType, FileName, "Changes List", true);
}

std::vector<std::string> TMLAncestralStatesExporter::ExportMostProbableToFasta() {
  const double cutoff = AncestralStatesProbabilityCutoff.load();
  const bool useCutoff = cutoff > 1e-12;
  const int32_t nodes = GetNumNodes();
  const int32_t sites = FSource.NoOfSites;
  // Every sequence starts as dashes, so the loop can simply skip a node without an answer and the
  // lengths stay equal.
  std::vector<std::string> seqs(static_cast<size_t>(nodes), std::string(static_cast<size_t>(sites), '-'));
  std::vector<TAncStateRecArray> recs;
  std::vector<uint8_t> answered;
  for (int32_t s = 1; s <= sites; ++s) {
    FSource.RecordsOfSite(s, recs, answered);
    for (int32_t j = 0; j < nodes && j < static_cast<int32_t>(recs.size()); ++j) {
      if (!answered[static_cast<size_t>(j)] || recs[static_cast<size_t>(j)].empty()) continue;
      const TAncStateRec& best = recs[static_cast<size_t>(j)][0];
      char& out = seqs[static_cast<size_t>(j)][static_cast<size_t>(s - 1)];
      // The small tolerance keeps a probability equal to the cutoff on the masked side despite
      // rounding: with a cutoff of 0.80, a best state of 0.80 becomes a question mark and one of
      // 0.81 keeps its letter.
      if (useCutoff && best.Prob <= cutoff + 1e-12)
        out = '?';
      else if (!best.Name.empty())
        out = best.Name[0];
    }
  }
  std::vector<std::string> lines;
  for (int32_t j = 0; j < nodes; ++j) {
    if (j == FSource.RootNode) continue;
    std::string title = ">" + FSource.NodeTitle(j);
    // Replaces blanks in the whole title, taxon names included, so that each title is a single
    // word.
    std::replace(title.begin(), title.end(), ' ', '_');
    lines.push_back(title);
    const std::string& seq = seqs[static_cast<size_t>(j)];
    size_t at = 0;
    // Full lines of 80 are cut first and the rest follows: 170 letters give lines of 80, 80 and
    // 10.
    for (; at + 80 <= seq.size(); at += 80) lines.push_back(seq.substr(at, 80));
    lines.push_back(seq.substr(at));
  }
  return lines;
}

}  // namespace zova
