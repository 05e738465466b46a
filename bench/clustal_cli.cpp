// A command-line face of the own ClustalW engine for the differential runs
// against clustalw 2.1 (bench/clustal_differential.py). Options follow
// clustalw's names:
//
//   clustal_cli IN.fas OUT.fas [-TYPE=DNA|PROTEIN] [-NOWEIGHTS] [-NOPGAP]
//     [-NOHGAP] [-ENDGAPS] [-GAPDIST=n] [-GAPOPEN=x] [-GAPEXT=x]
//     [-PWGAPOPEN=x] [-PWGAPEXT=x] [-MATRIX=..] [-PWMATRIX=..]
//     [-DNAMATRIX=IUB|CLUSTALW] [-PWDNAMATRIX=..] [-TRANSWEIGHT=x]
//     [-MAXDIV=n] [-NEGATIVE] [-THREADS=n] [-LANES=n] [-LOG=file]
//
// OUT.fas gets the alignment in input order. With -LOG the file gets what
// the stages were: "Sequences (i:j) Aligned. Score: s" for every pair, the
// unrooted guide tree and the rooted one as Newick lines ("TREE", "ROOTED",
// lengths to five decimals as clustalw writes them, children in the order
// the profile stage takes them) and one "Group"/"Sequence" line per profile
// step, the same words clustalw logs.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "alignment/clustal/clustal_engine.h"
#include "trees/tree_data.h"

namespace {

using namespace zova;

// Runs the aligner from the command line, one stage at a time, so that the results between stages
// can be logged. Sequences are read into parallel lists of names and rows, and that shared index
// also labels tree leaves and output rows. Options are scanned twice, because gap values depend on
// the sequence type. The engine then runs pair alignment, guide tree and profile alignment in that
// order, while a hook collects the step lines for the log.
bool ReadFasta(const std::string& Path, std::vector<std::string>& Names, std::vector<std::string>& Rows) {
  std::ifstream in(Path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '>') {
      std::string name = line.substr(1);
      // The name ends at the first blank or tab: ">s1 human" becomes "s1".
      const size_t e = name.find_first_of(" \t");
      if (e != std::string::npos) name.resize(e);
      Names.push_back(name);
      Rows.emplace_back();
    } else if (!Rows.empty()) {
      // Gaps in the input are dropped, so a file that is already aligned is aligned anew from its
      // bare residues: "AC-G T." is stored as "ACGT". Text before the first header is ignored.
      for (char c : line)
        if (c != ' ' && c != '-' && c != '.') Rows.back().push_back(c);
    }
  }
  return Rows.size() >= 2;
}

std::string Length(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5f", v);
  return buf;
}

// Ids below n are leaves and index Names; id k from n upward is entry k - n of the node array.
// With 4 sequences the leaves are 0 to 3, the inner nodes 4 to 6, and the walk starts at 2 * 4 - 2
// = 6, which is entry 2. A branch length is looked up by the id of the child below it.
std::string UnrootedNewick(const TTreeData& Tree, const std::vector<std::string>& Names) {
  const int32_t n = Tree.NoOfOTUs();
  std::function<std::string(int32_t)> node = [&](int32_t k) -> std::string {
    if (k < n) return Names[k];
    const TNodeData& nd = Tree.NodeArray()[k - n];
    return "(" + node(nd.des1) + ":" + Length(Tree.GetBLen(nd.des1)) + "," + node(nd.des2) + ":" +
           Length(Tree.GetBLen(nd.des2)) + ")";
  };
  return node(2 * n - 2) + ";";
}

// Here the nodes link to each other by index, and a leaf's index is also its place in Names. Left
// is written before Right, which keeps the child order for comparison.
std::string RootedNewick(const TClustalWEngine& E, const std::vector<std::string>& Names) {
  const auto& nodes = E.RootedTree();
  std::function<std::string(int32_t)> node = [&](int32_t k) -> std::string {
    if (nodes[k].Leaf) return Names[k];
    std::string s = "(";
    bool first = true;
    for (int32_t c : {nodes[k].Left, nodes[k].Right}) {
      // A negative index means no child on that side. The comma depends on what has been written
      // rather than on the side, so a node with only a right child gets no leading comma.
      if (c < 0) continue;
      if (!first) s += ",";
      first = false;
      s += node(c) + ":" + Length(nodes[c].Dist);
    }
    return s + ")";
  };
  return node(E.RootedTreeRoot()) + ";";
}

// Expects upper case, which main provides. Text that matches none of the three names selects
// gonnet.
TProteinMatrix ProteinMatrixOf(const std::string& V) {
  if (V == "BLOSUM") return TProteinMatrix::blosum;
  if (V == "PAM") return TProteinMatrix::pam;
  if (V == "ID") return TProteinMatrix::identity;
  return TProteinMatrix::gonnet;
}

}  // namespace

// Returns 2 for a usage error or an unknown option, 1 when reading or an alignment stage fails,
// and 0 at the end of a full run.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: clustal_cli IN.fas OUT.fas [clustalw options]\n";
    return 2;
  }
  std::vector<std::string> names, rows;
  if (!ReadFasta(argv[1], names, rows)) {
    std::cerr << "cannot read two or more sequences from " << argv[1] << "\n";
    return 1;
  }
  TClustalEngineSettings s;
  std::string logPath;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    // Only the part before '=' is raised here, because a log path must keep its case:
    // "-log=Out.txt" gives the key "-LOG" and the value "Out.txt". Other values are raised further
    // down.
    for (char& c : a)
      if (c != '=') c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      else break;
    const size_t eq = a.find('=');
    const std::string key = a.substr(0, eq);
    std::string val = eq == std::string::npos ? "" : a.substr(eq + 1);
    if (key != "-LOG")
      for (char& c : val) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Worked out for every option, but used only by the numeric ones. Whole-number settings drop
    // the fraction, so "-GAPDIST=8.7" sets 8.
    const double num = std::atof(val.c_str());
    if (key == "-TYPE") s.IsNucleotide = val == "DNA";
    else if (key == "-NOWEIGHTS") s.EqualWeights = true;
    else if (key == "-NOPGAP") s.ResidueSpecificOff = true;
    else if (key == "-NOHGAP") s.HydrophilicOff = true;
    else if (key == "-ENDGAPS") s.CountEndGaps = true;
    else if (key == "-NEGATIVE") s.KeepNegativeScores = true;
    else if (key == "-GAPDIST") s.GapSeparation = static_cast<int32_t>(num);
    else if (key == "-MAXDIV") s.DelayIdentity = static_cast<int32_t>(num);
    else if (key == "-TRANSWEIGHT") s.TransitionWeight = num;
    else if (key == "-MATRIX") s.ProteinSeries = ProteinMatrixOf(val);
    else if (key == "-PWMATRIX") s.PairwiseProteinSeries = ProteinMatrixOf(val);
    else if (key == "-DNAMATRIX") s.NucleotideMatrix = val == "CLUSTALW" ? TDNAMatrix::clustalw : TDNAMatrix::iub;
    else if (key == "-PWDNAMATRIX")
      s.PairwiseNucleotideMatrix = val == "CLUSTALW" ? TDNAMatrix::clustalw : TDNAMatrix::iub;
    else if (key == "-THREADS") s.NoOfThreads = static_cast<int32_t>(num);
    else if (key == "-LANES") s.VectorLanes = static_cast<int32_t>(num);
    else if (key == "-LOG") logPath = val;
    else if (key == "-GAPOPEN" || key == "-GAPEXT" || key == "-PWGAPOPEN" || key == "-PWGAPEXT") continue;
    else {
      std::cerr << "unknown option " << argv[i] << "\n";
      return 2;
    }
  }
  // Gap values after the type is known: clustalw keeps one value per option
  // and uses it for the type of the run.
  for (int i = 3; i < argc; ++i) {
    // With "-GAPOPEN=5 -TYPE=DNA" the type comes after the gap value. The first pass has read it
    // by now, so the 5 goes to the DNA setting and the protein one keeps its default.
    std::string a = argv[i];
    const size_t eq = a.find('=');
    if (eq == std::string::npos) continue;
    std::string key = a.substr(0, eq);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const double num = std::atof(a.c_str() + eq + 1);
    const bool dna = s.IsNucleotide;
    // The conditional picks the field itself, not a copy of its value, so the assignment changes
    // just one of the two settings.
    if (key == "-GAPOPEN") (dna ? s.MultipleDNAGapOpening : s.MultipleProteinGapOpening) = num;
    if (key == "-GAPEXT") (dna ? s.MultipleDNAGapExtension : s.MultipleProteinGapExtension) = num;
    if (key == "-PWGAPOPEN") (dna ? s.PairwiseDNAGapOpening : s.PairwiseProteinGapOpening) = num;
    if (key == "-PWGAPEXT") (dna ? s.PairwiseDNAGapExtension : s.PairwiseProteinGapExtension) = num;
  }
  // The hook below writes to this and to group by reference, so both are declared before the
  // engine and outlive it.
  std::string steps;
  TClustalEngineHooks hooks;
  hooks.ContinueAfterWarning = [](const std::string&) { return true; };
  int32_t group = 0;
  // The counter rises only for group steps. A group, a divergent sequence and another group are
  // logged as "Group 1", "Sequence" and "Group 2".
  hooks.ProfileStep = [&](int32_t Seqs, int32_t Score, bool Divergent) {
    steps += Divergent ? "Sequence:" + std::to_string(Seqs) + " Score:" + std::to_string(Score) + "\n"
                       : "Group " + std::to_string(++group) + ": Sequences: " + std::to_string(Seqs) +
                             " Score:" + std::to_string(Score) + "\n";
  };
  TClustalWEngine e(s, hooks);
  e.SetSeqArray(rows);
  // The order is fixed: the tree is built from the pair results, and the profile stage follows the
  // tree. A failed stage returns before the output file is opened, so an existing one is left
  // untouched.
  if (e.PairAlign() != 1) return 1;
  e.MakeGuideTree();
  if (e.MAlign() < 1) return 1;
  const auto out = e.AlignedSequences();
  std::ofstream f(argv[2]);
  for (size_t i = 0; i < out.size(); ++i) f << ">" << names[i] << "\n" << out[i] << "\n";
  if (!logPath.empty()) {
    std::ofstream log(logPath);
    const int32_t n = e.SeqCount();
    // Visits each pair once, with numbers starting at 1: three sequences give 1:2, 1:3 and 2:3.
    // The cast cuts the identity down to a whole number, so 87.9 is logged as 87.
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = i + 1; j < n; ++j)
        log << "Sequences (" << i + 1 << ":" << j + 1
            << ") Aligned. Score: " << static_cast<int32_t>(e.PairIdentity(i, j)) << "\n";
    log << "TREE " << UnrootedNewick(e.GuideTree(), names) << "\n";
    log << "ROOTED " << RootedNewick(e, names) << "\n";
    log << steps;
  }
  return 0;
}
