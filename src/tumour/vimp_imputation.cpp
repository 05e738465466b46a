/*
 * Holds the call characters of the cells side by side with one record per cell and site, and
 * carries changes between the two. Probabilities are put into the records from outside or by the
 * clone averaging here; the characters follow only when ImputeData runs, so it has to come after
 * either of them. The clone search reads the current characters, while the averaging and the
 * results table look back to the calls as they were read in. The normal sequence sits last in
 * Seqs, Names and SnvInfos but is absent from InputSeqs.
 */
#include "tumour/vimp_imputation.h"

#include <fmt/format.h>

#include "common/errors.h"
#include "common/string_utils.h"
#include "platform/spreadsheet.h"
#include "trees/tree_data.h"

namespace zova {

// InputSeqs copies the member Seqs, not the moved-from argument, which works because Seqs is
// declared before it. The copy is taken before the normal sequence is appended, so
// InputSeqs.size() is the number of cells and Seqs.size() is one more. Without cells, just an
// empty normal sequence remains.
TVimpImputation::TVimpImputation(std::vector<std::string> ASeqs, std::vector<std::string> ANames,
                                 double ACellClusterCutoff)
    : Seqs(std::move(ASeqs)), Names(std::move(ANames)), InputSeqs(Seqs), CellClusterCutoff(ACellClusterCutoff) {
  const size_t sites = Seqs.empty() ? 0 : Seqs[0].size();
  Seqs.push_back(std::string(sites, 'A'));
  Names.push_back("normal");
  for (size_t i = 0; i < Seqs.size(); ++i) {
    if (Seqs[i].size() != sites) throw EZovaError("VIMP sequences must all have the same number of sites");
    TVimpSnvInfoArray row;
    row.reserve(sites);
    for (size_t j = 0; j < sites; ++j) {
      try {
        row.push_back(TVimpSnvInfo::CreateFromChar(std::string(1, Seqs[i][j])));
      } catch (const EZovaError& e) {
        // The user needs to know which cell and site to fix.
        throw EZovaError(fmt::format("{} (cell {}, site {})", e.what(), Names[i], j + 1));
      }
    }
    SnvInfos.push_back(std::move(row));
  }
}

void TVimpImputation::ImputeData() {
  for (size_t i = 0; i < Seqs.size() && i < SnvInfos.size(); ++i)
    for (size_t j = 0; j < Seqs[i].size(); ++j) {
      const TVimpSnvInfo& info = SnvInfos[i][j];
      // A call that was imputed and later went back to its input keeps its imputation type, so it
      // gets past this test and its character is restored: T, imputed to A, then T again is
      // written back as T. A lower-case t that already matches stays as it is.
      if (info.ImputationType == vitNone) continue;
      const char wanted = info.SnvTypeToChar()[0];
      if (UpperChar(Seqs[i][j]) != wanted) Seqs[i][j] = wanted;
    }
}

// Resets the characters only. The normal sequence's records stay as they are, so a later
// ImputeData can change it again and the reset is repeated before each search on it.
void TVimpImputation::UpdateNormalSeq() { Seqs.back().assign(Seqs.back().size(), 'A'); }

// Works in two passes over per-node cell lists, after which each cell is in one clone. Take n = 4
// with node 4 = (0, 1), node 5 = (4, 2), root 6 = (5, 3), where only node 4 exceeds the cutoff.
// The lists start as {0,1}, {0,1,2}, {0,1,2,3}; node 4 claims its cells, leaving {0,1}, {2},
// {2,3}; then the root's cells leave node 5, giving {0,1}, {}, {2,3}. Empty clones stay in the
// result, so entry k keeps belonging to node n + k.
std::vector<TVimpCLone> TVimpImputation::FindClones(const TTreeData& Tree, const TAncestralSeqArray& AncSeqs) const {
  const int32_t n = Tree.NoOfOTUs();
  if (n != static_cast<int32_t>(Seqs.size())) throw EZovaError("The VIMP tree and the sequences have different numbers of taxa");
  const int32_t nodes = 2 * n - 1, root = nodes - 1;
  std::vector<int32_t> anc(static_cast<size_t>(nodes), -1);
  // GetNode(i) describes internal node n + i. The root is no node's child, so its entry stays -1
  // and ends every walk up the tree.
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData d = Tree.GetNode(i);
    anc[static_cast<size_t>(d.des1)] = n + i;
    anc[static_cast<size_t>(d.des2)] = n + i;
  }
  const auto seqOf = [&](int32_t Node) -> const std::string& {
    if (Node < n) return Seqs[static_cast<size_t>(Node)];
    const size_t k = static_cast<size_t>(Node - n);
    if (k >= AncSeqs.size()) throw EZovaError("Missing ancestral sequence of a VIMP tree node");
    return AncSeqs[k].Seq;
  };
  // Children before parents: an order in which every node comes after its descendants.
  std::vector<int32_t> postOrder, stack{root};
  // Each node is recorded before its children are pushed, so reversing the list puts descendants
  // first.
  while (!stack.empty()) {
    const int32_t v = stack.back();
    stack.pop_back();
    postOrder.push_back(v);
    if (v >= n) {
      const TNodeData d = Tree.GetNode(v - n);
      stack.push_back(d.des1);
      stack.push_back(d.des2);
    }
  }
  std::reverse(postOrder.begin(), postOrder.end());
  std::vector<TVimpCLone> clones(static_cast<size_t>(n - 1));
  std::vector<int32_t> newMutations(static_cast<size_t>(nodes), 0);
  for (int32_t v : postOrder) {
    if (v >= n) {
      TVimpCLone& clone = clones[static_cast<size_t>(v - n)];
      clone.AncestorId = v;
      const TNodeData d = Tree.GetNode(v - n);
      // The child clones are already complete here because of the post-order.
      for (int32_t child : {d.des1, d.des2}) {
        if (child < n)
          clone.AddDescendent(child);
        else
          clone.AddDescendents(clones[static_cast<size_t>(child - n)]);
      }
    }
    // Counts just the changes from A to T on the branch above v: parent AATA and child TATT give
    // 2. The count must exceed the cutoff, so with a cutoff of 2 this branch does not qualify.
    if (const int32_t a = anc[static_cast<size_t>(v)]; a >= 0) {
      const std::string& mine = seqOf(v);
      const std::string& theirs = seqOf(a);
      int32_t count = 0;
      for (size_t j = 0; j < mine.size() && j < theirs.size(); ++j)
        count += UpperChar(theirs[j]) == 'A' && UpperChar(mine[j]) == 'T';
      newMutations[static_cast<size_t>(v)] = count;
    }
  }
  // A qualifying node claims its cells from every ancestor.
  for (int32_t v : postOrder)
    if (v >= n && newMutations[static_cast<size_t>(v)] > CellClusterCutoff)
      for (int32_t a = anc[static_cast<size_t>(v)]; a >= 0; a = anc[static_cast<size_t>(a)])
        clones[static_cast<size_t>(a - n)].RemoveDescendents(clones[static_cast<size_t>(v - n)]);
  // From the root down, a clone's cells leave every clone below it.
  for (auto it = postOrder.rbegin(); it != postOrder.rend(); ++it) {
    const int32_t x = *it;
    if (x < n) continue;
    std::vector<int32_t> below{Tree.GetNode(x - n).des1, Tree.GetNode(x - n).des2};
    while (!below.empty()) {
      const int32_t y = below.back();
      below.pop_back();
      if (y < n) continue;
      clones[static_cast<size_t>(y - n)].RemoveDescendents(clones[static_cast<size_t>(x - n)]);
      below.push_back(Tree.GetNode(y - n).des1);
      below.push_back(Tree.GetNode(y - n).des2);
    }
  }
  return clones;
}

void TVimpImputation::UpdateCellClones(const std::vector<TVimpCLone>& Clones) {
  for (const TVimpCLone& clone : Clones)
    if (clone.NumCells() > 1) UpdateCloneSeqs(clone);
}

void TVimpImputation::UpdateCloneSeqs(const TVimpCLone& Clone) {
  const size_t sites = Seqs.empty() ? 0 : Seqs[0].size();
  for (size_t j = 0; j < sites; ++j) {
    int32_t calls = 0;
    // Counts calls as read in, so imputed ones do not help a site qualify. The size test skips the
    // normal sequence, which can be in the root's clone but has no entry in InputSeqs; its
    // probabilities still enter the average below.
    for (int32_t cell : Clone.Descendents)
      if (cell < static_cast<int32_t>(InputSeqs.size()) && InputSeqs[static_cast<size_t>(cell)][j] != '?') ++calls;
    if (calls <= 1) continue;
    // The average is finished before any record is updated, since an update overwrites the
    // probabilities being summed. Values of 0.9, 0.6 and 0.3 for T give 0.6, and as the cutoff is
    // not checked, T is adopted if it is the most probable state.
    TAncStateRecArray averages = {{"A", 0.0}, {"C", 0.0}, {"G", 0.0}, {"T", 0.0}};
    for (int32_t cell : Clone.Descendents)
      for (size_t s = 0; s < 4; ++s)
        averages[s].Prob += SnvInfos[static_cast<size_t>(cell)][j].PosteriorProbabilities[s].Prob / Clone.NumCells();
    for (int32_t cell : Clone.Descendents) SnvInfos[static_cast<size_t>(cell)][j].UpdatePosteriorProbabilities(averages, false);
  }
}

std::vector<std::vector<std::string>> TVimpImputation::ResultsTable() const {
  const size_t cells = InputSeqs.size();
  const size_t sites = Seqs.empty() ? 0 : Seqs[0].size();
  std::vector<std::vector<std::string>> rows;
  rows.push_back({fmt::format("Imputed Data for {} cell sequences", cells)});
  std::vector<std::string> header{"", ""};
  for (size_t j = 0; j < sites; ++j) header.push_back(fmt::format("site-{}", j + 1));
  rows.push_back(header);
  // Stops before the normal sequence, which is the last entry of SnvInfos.
  for (size_t k = 0; k < cells; ++k) {
    const TVimpSnvInfoArray& infos = SnvInfos[k];
    std::vector<std::string> orig{Names[k], "orig type"}, vimp{"", "VIMP type"}, wild{"", "PP wild"},
        mutant{"", "PP mutant"}, imputation{"", "Imputation"};
    for (const TVimpSnvInfo& info : infos) {
      orig.push_back(info.OrigSnvTypeToString());
      vimp.push_back(info.FinalSnvTypeToString());
      // Entries 0 and 3 are the states A and T; C and G are not listed. A value of 0.25 prints as
      // 2.500e-01.
      wild.push_back(fmt::format("{:.3e}", info.PosteriorProbabilities[0].Prob));
      mutant.push_back(fmt::format("{:.3e}", info.PosteriorProbabilities[3].Prob));
      imputation.push_back(info.ImputationTypeToString());
    }
    // Goes through pointers so that the rows can be moved; a list of the vectors themselves would
    // copy them.
    for (auto* row : {&orig, &vimp, &wild, &mutant, &imputation}) rows.push_back(std::move(*row));
  }
  rows.push_back({});
  rows.push_back({"Legend"});
  for (const char* line : {"FP = False Positive", "FN = False Negative", "MB = Missing Base/Info", "- = No Change"})
    rows.push_back({"", line});
  return rows;
}

void TVimpImputation::WriteResultsWorkbook(const std::string& FileName) const {
  TWorkbook book;
  TWorksheet& sheet = book.AddWorksheet("VIMP Results");
  const auto table = ResultsTable();
  // Table positions are used directly as sheet positions, and probabilities go in as text too.
  for (size_t r = 0; r < table.size(); ++r)
    for (size_t c = 0; c < table[r].size(); ++c)
      if (!table[r][c].empty()) sheet.WriteText(static_cast<uint32_t>(r), static_cast<uint32_t>(c), table[r][c]);
  std::string error;
  if (!book.WriteToFile(FileName, TSpreadsheetFormat::sfOOXML, true, error))
    throw EFileError("Unable to write the VIMP results to " + FileName + ": " + error);
}

}  // namespace zova
