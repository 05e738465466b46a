// Ancestral-state exports built from the shown tree.

#include "treeexplorer/ancestral_state_exports.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/string_utils.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "treedraw/tree_box.h"

namespace zova {

namespace {

// Pads on the right, counting bytes, and never cuts: Pad("12", 5) gives "12" and three spaces,
// while text already at the width comes back unchanged with no gap after it.
std::string Pad(const std::string& S, size_t Width) {
  return S.size() >= Width ? S : S + std::string(Width - S.size(), ' ');
}

// The states in alphabetical order (4 or 20 names); empty without an answer.
std::vector<std::string> StateNames(TMLTreeAnalyzer& A) {
  // Without a model the buffer is sized for 4 states.
  const int32_t n = A.GetModel() ? A.GetModel()->NoOfStates() : 4;
  TAncStateRecArray r(static_cast<size_t>(n));
  std::vector<std::string> names;
  try {
    // Node 0 at site 1 is queried only to learn the names; the probabilities are dropped. An
    // exception yields an empty list, which leaves the callers' tables without state columns or,
    // in PredictedLivingSequenceTable, raises an error.
    A.GetAncStateProbAlphabetical(0, 1, r);
  } catch (const std::exception&) {
    return names;
  }
  for (const auto& s : r) names.push_back(s.Name);
  return names;
}

// Probabilities of a node at a site in alphabetical order (0 without an answer).
std::vector<double> Probabilities(TMLTreeAnalyzer& A, int32_t Node, int32_t Site, size_t Count) {
  TAncStateRecArray r(Count);
  std::vector<double> p(Count, 0.0);
  try {
    // A false answer and an exception are treated alike: the caller gets Count zeros, so its row
    // keeps its full number of columns.
    if (!A.GetAncStateProbAlphabetical(Node, Site, r)) return p;
  } catch (const std::exception&) {
    return p;
  }
  // Bounded by r.size() as well, because r was passed to the analyzer and may not come back with
  // Count entries.
  for (size_t k = 0; k < Count && k < r.size(); ++k) p[k] = r[k].Prob;
  return p;
}

// Strictly below with a tolerance, so that rounding noise does not push a value under the limit:
// 0.9 - 1e-13 does not count as below 0.9, but 0.8999 does.
bool Below(double P, double Limit) { return P < Limit && std::fabs(P - Limit) > 1e-12; }

std::string NodeName(const TTreeBoxDrawing& T, int32_t Node) { return T.GetInternalNodeLabel(Node); }

}  // namespace

std::string CurrentSiteProbCell(double P) {
  if (Below(P, 0.0001)) return "";
  if (P < 0.5) return fmt::format(" ({:.4f})", P);
  if (Below(P, 0.9)) return fmt::format(" [{:.4f}]", P);
  return fmt::format("  {:.4f}", P);
}

TStringList CurrentSiteAncestorsText(const TTreeBoxDrawing& Tree, TMLTreeAnalyzer* Analyzer, int32_t SiteNumber,
                                     int32_t Site, const std::function<std::string(int32_t Node)>& NodeText) {
  TStringList lines;
  lines.Add(Analyzer
                ? fmt::format("Character State Probabilities for Inferred Ancestral Sequences at Site #{}", SiteNumber)
                : fmt::format("Character States for Inferred Ancestral Sequences at Site #{}", SiteNumber));
  lines.Add("");
  const int32_t nodes = Tree.GetNoOfNodes();
  // Room for the largest node number plus a gap of 3, but at least 10: with 250 nodes 3 + 3 = 6 is
  // raised to 10.
  const size_t w1 = static_cast<size_t>(std::max<int32_t>(10, static_cast<int32_t>(std::to_string(nodes).size()) + 3));
  size_t longest = 10;
  // Measures the child coordinates only, not the node labels. A longer label cannot shift any
  // state cells, because labelled rows have none.
  for (int32_t i = Tree.NoOfOTUs() + 1; i < nodes; ++i) longest = std::max(longest, Tree.GetCoordsLong(i).size());
  const size_t w2 = longest + 1;
  const std::vector<std::string> names = Analyzer ? StateNames(*Analyzer) : std::vector<std::string>{};
  std::string header = Pad("Node ID", w1) + Pad("Children", w2);
  if (Analyzer)
    for (const std::string& n : names) header += Pad(" " + n, 12);
  else
    header += " State";
  lines.Add(header);
  for (int32_t i = Tree.NoOfOTUs() + 1; i < nodes; ++i) {
    std::string row = Pad(std::to_string(i), w1);
    const std::string name = NodeName(Tree, i);
    row += Pad(name.empty() ? Tree.GetCoordsLong(i) : name, w2);
    // A node with its own label shows just that label; states are written only for unlabelled
    // nodes.
    if (name.empty()) {
      if (Analyzer) {
        // Tree box nodes count from 1 and the analyzer's from 0, hence i - 1; Site is passed on as
        // it is. The same shift occurs at each analyzer call in this file.
        for (double p : Probabilities(*Analyzer, i - 1, Site, names.size())) row += Pad(CurrentSiteProbCell(p), 12);
      } else {
        row += NodeText(i);
      }
    }
    // Removes the padding of the last cell, and of trailing empty cells.
    lines.Add(TrimRight(row));
  }
  lines.Add("");
  lines.Add("Note:");
  lines.Add("\tProbabilities < 0.9 are enclosed in square brackets \"[]\"");
  lines.Add("\tProbabilities < 0.5 are enclosed in parenthesis \"()\"");
  return lines;
}

TSiteAncestorTable CurrentSiteAncestorsTable(const TTreeBoxDrawing& Tree, TMLTreeAnalyzer* Analyzer, int32_t SiteNumber,
                                             int32_t Site, const std::function<std::string(int32_t Node)>& NodeText) {
  TSiteAncestorTable t;
  t.Likelihood = Analyzer != nullptr;
  t.SiteNumber = SiteNumber;
  if (Analyzer) t.States = StateNames(*Analyzer);
  for (int32_t i = Tree.NoOfOTUs() + 1; i < Tree.GetNoOfNodes(); ++i) {
    TSiteAncestorRow r;
    r.Node = i;
    int32_t d1 = 0, d2 = 0;
    Tree.GetIntCoords(i, d1, d2);
    // Taxa are named by their OTU name and internal nodes by their label; a child without either
    // is shown by its number, so the cell is never empty.
    auto child = [&](int32_t c) {
      const std::string n = c <= Tree.NoOfOTUs() ? Tree.GetOTUName(c) : NodeName(Tree, c);
      return n.empty() ? std::to_string(c) : n;
    };
    r.Child1 = child(d1);
    r.Child2 = child(d2);
    if (Analyzer)
      r.Probs = Probabilities(*Analyzer, i - 1, Site, t.States.size());
    else
      r.State = NodeText(i);
    t.Rows.push_back(std::move(r));
  }
  return t;
}

TStringList DetailedAncestralText(const TTreeBoxDrawing& Tree, TMLTreeAnalyzer& A,
                                  const std::vector<int32_t>& SiteNumbers) {
  TStringList lines;
  const std::vector<std::string> names = StateNames(A);
  const int32_t sites = A.GetNoOfSites();
  for (int32_t i = Tree.NoOfOTUs() + 1; i < Tree.GetNoOfNodes(); ++i) {
    lines.Add(">Node " + std::to_string(i));
    lines.Add("");
    std::string header = "Site";
    for (const std::string& n : names) header += "\t" + n;
    lines.Add(header);
    for (int32_t s = 1; s <= sites; ++s) {
      // The analyzer is asked for position s, but the printed number comes from SiteNumbers where
      // it has an entry. With SiteNumbers {3, 7}, position 2 prints as 7 and position 3, having no
      // entry, prints as 3.
      const int32_t number =
          s - 1 < static_cast<int32_t>(SiteNumbers.size()) ? SiteNumbers[static_cast<size_t>(s - 1)] : s;
      std::string line = std::to_string(number);
      for (double p : Probabilities(A, i - 1, s, names.size())) line += fmt::format("\t{:.2f}", p);
      lines.Add(line);
    }
  }
  return lines;
}

TStringList MostProbableSequencesFasta(const TTreeBoxDrawing& Tree, TMLTreeAnalyzer& A, double Cutoff) {
  TStringList lines;
  const int32_t sites = A.GetNoOfSites();
  const int32_t states = A.GetModel() ? A.GetModel()->NoOfStates() : 4;
  // One buffer serves all nodes and sites; its content is used only after a call that returned
  // true.
  TAncStateRecArray r(static_cast<size_t>(states));
  for (int32_t i = 1; i < Tree.GetNoOfNodes(); ++i) {
    std::string head = i <= Tree.NoOfOTUs() ? Tree.GetOTUName(i) : fmt::format("Node_{} {}", i, Tree.GetCoordsLong(i));
    // Blanks become underscores so that the whole name stays one word in the FASTA header: "Homo
    // sapiens" is written as "Homo_sapiens".
    std::replace(head.begin(), head.end(), ' ', '_');
    lines.Add(">" + head);
    std::string seq;
    seq.reserve(static_cast<size_t>(sites));
    for (int32_t s = 1; s <= sites; ++s) {
      bool ok = false;
      try {
        ok = A.GetAncStateProb(int64_t{i - 1}, int64_t{s}, r);
      } catch (const std::exception&) {
        ok = false;
      }
      // The order matters: no answer or a zero probability gives a gap, and only then is the
      // cutoff applied. The cutoff is inclusive, so with 0.9 a state at exactly 0.9 becomes '?'; a
      // Cutoff of 0 or less turns the test off. One character is added per site in every case,
      // which keeps the sequences equally long.
      if (!ok || r.empty() || r[0].Prob <= 0.0)
        seq += '-';
      else if (Cutoff > 0 && r[0].Prob <= Cutoff)
        seq += '?';
      else
        seq += r[0].Name.empty() ? '?' : r[0].Name[0];
    }
    // Wraps at 80 characters: 170 sites give lines of 80, 80 and 10. An empty sequence adds no
    // line.
    for (size_t at = 0; at < seq.size(); at += 80) lines.Add(seq.substr(at, 80));
  }
  return lines;
}

TLivingSequenceTable PredictedLivingSequenceTable(const TTreeBoxDrawing& Tree, TMLTreeAnalyzer* A, int32_t Taxon,
                                                  int32_t NumSites,
                                                  const std::function<std::string(int32_t Site)>& StateText) {
  TLivingSequenceTable t;
  t.TaxonName = Tree.GetOTUName(Taxon);
  t.Likelihood = A != nullptr;
  // Without an analyzer the table carries only the state texts; States and Probs stay empty, and
  // Likelihood tells readers which half to use.
  if (!A) {
    for (int32_t i = 1; i <= NumSites; ++i) t.StateTexts.push_back(StateText(i));
    return t;
  }
  const std::vector<std::string> names = StateNames(*A);
  if (names.empty()) throw EZovaError("failed to retrieve ancestral state probabilities");
  // The rename applies only to the 4-state alphabet; among 20 states a "T" keeps its name.
  for (const std::string& n : names) t.States.push_back(n == "T" && names.size() == 4 ? "T/U" : n);
  TStringList probs;
  for (int32_t i = 1; i <= NumSites; ++i) {
    // The list is reused, so it is emptied to keep one site's lines out of the next row.
    probs.Clear();
    A->GetExpectedStateProbAlphabetical(Taxon - 1, i, probs);
    std::vector<double> row(names.size(), 0.0);
    for (size_t k = 0; k < names.size() && static_cast<int32_t>(k) < probs.Count(); ++k) {
      const std::string& l = probs[static_cast<int32_t>(k)];
      const size_t eq = l.find('=');
      // Each line is read as name=value: "A=0.25" stores 0.25. A line without '=' or a missing
      // line leaves the 0.0 set above, so rows always have one value per name.
      if (eq != std::string::npos) row[k] = std::atof(l.c_str() + eq + 1);
    }
    t.Probs.push_back(std::move(row));
  }
  return t;
}

TStringList PredictedLivingSequenceText(const TTreeBoxDrawing& Tree, TMLTreeAnalyzer* A, int32_t Taxon,
                                        int32_t NumSites, const std::function<std::string(int32_t Site)>& StateText) {
  const TLivingSequenceTable t = PredictedLivingSequenceTable(Tree, A, Taxon, NumSites, StateText);
  TStringList lines;
  lines.Add("Predicted Living Sequence for " + t.TaxonName);
  lines.Add(fmt::format("{:<8} {}", "Site #", t.Likelihood ? "Probability" : "State"));
  if (!t.Likelihood) {
    for (const std::string& s : t.StateTexts) lines.Add(s);
    return lines;
  }
  // Eight blanks stand above the site number, which is also printed 8 wide; names and values
  // follow in columns of 8.
  std::string header(8, ' ');
  for (const std::string& n : t.States) header += fmt::format("{:>8}", n);
  lines.Add(header);
  for (size_t i = 0; i < t.Probs.size(); ++i) {
    std::string line = fmt::format("{:8d}", i + 1);
    // Values within 1e-12 of zero print as a dash, while a small but real one such as 0.00001
    // still prints as 0.0000.
    for (double p : t.Probs[i]) line += std::fabs(p) <= 1e-12 ? fmt::format("{:>8}", "-") : fmt::format("{:8.4f}", p);
    lines.Add(line);
  }
  return lines;
}

// Nothing is computed per site here: the result carries two functions that fetch labels and cells
// on demand. They hold plain pointers to Tree and A, so both must outlive the returned rows.
TMostProbableRows MostProbableRows(const TTreeBoxDrawing& Tree, TMLTreeAnalyzer& A) {
  TMostProbableRows rows;
  rows.Sites = A.GetNoOfSites();
  rows.Nodes = Tree.GetNoOfNodes() - 1;
  for (int32_t i = 1; i <= Tree.NoOfOTUs(); ++i)
    rows.LongestTaxonName = std::max(rows.LongestTaxonName, Tree.GetOTUName(i).size());
  const TTreeBoxDrawing* tree = &Tree;
  rows.Label = [tree](int32_t Node) {
    std::string name = Node <= tree->NoOfOTUs() ? tree->GetOTUName(Node) : tree->GetInternalNodeLabel(Node);
    if (name.empty()) name = tree->GetCoords(Node);
    return fmt::format("{}. {}", Node, name);
  };
  TMLTreeAnalyzer* analyzer = &A;
  const int32_t states = A.GetModel() ? A.GetModel()->NoOfStates() : 4;
  // Fills Cells with one entry per site from First to Last, both included, replacing earlier
  // content so that callers can reuse the vector. Sites without an answer become '-' with
  // probability 0, which keeps cells and sites in step.
  rows.CellsOf = [analyzer, states](int32_t Node, int32_t First, int32_t Last, std::vector<TMostProbableCell>& Cells) {
    TAncStateRecArray r(static_cast<size_t>(states));
    Cells.clear();
    for (int32_t s = First; s <= Last; ++s) {
      bool ok = false;
      try {
        ok = analyzer->GetAncStateProb(int64_t{Node - 1}, int64_t{s}, r);
      } catch (const std::exception&) {
        ok = false;
      }
      if (!ok || r.empty() || r[0].Prob <= 0.0)
        Cells.push_back({'-', 0.0});
      else
        Cells.push_back({r[0].Name.empty() ? '?' : r[0].Name[0], r[0].Prob});
    }
  };
  return rows;
}

TStringList MostProbableSequencesText(const TMostProbableRows& Rows) {
  // Beyond the longest taxon name this leaves 2 for the ". " of the label and 3 for the node
  // number and the colon: a 10-letter name gives 15, just enough for "12. " + name + ":".
  const int32_t width = static_cast<int32_t>(Rows.LongestTaxonName) + 2 + 3;
  TStringList lines;
  std::vector<TMostProbableCell> cells;
  // Writes the alignment in blocks: every node's row for one stretch of sites, then a blank line,
  // then the next stretch. The last block is cut at Rows.Sites, and zero sites give an empty list.
  for (int32_t first = 1; first <= Rows.Sites; first += MostProbableBlockSites) {
    const int32_t last = std::min(Rows.Sites, first + MostProbableBlockSites - 1);
    for (int32_t node = 1; node <= Rows.Nodes; ++node) {
      Rows.CellsOf(node, first, last, cells);
      std::string line = PadStrToWidth(Rows.Label(node) + ":", width);
      for (const TMostProbableCell& c : cells) {
        line += ' ';
        line += c.State;
      }
      lines.Add(line);
    }
    lines.Add("");
  }
  return lines;
}

}  // namespace zova
