// The Newick writer of TTreeList: one tree as text, one or all trees to files.
// Groups are written with an explicit stack so that trees of tens of
// thousands of taxa (and caterpillar-shaped ones) need no deep recursion.

#include "trees/newick_writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "common/zova_switches.h"
#include "platform/replace_file.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Builds Newick text for a tree in memory, then hands it to streams or files. The flag form of
// OutputNewickTree trims a copy of the list's stored options to what the tree has, runs a one-shot
// TNewickTreeWriter and returns an empty string if writing throws a std::exception;
// WriteATreeToNewickFile reports that empty string as failure. FNewickExportOptions is shared
// state: the options form of OutputNewickTree overwrites it and the flag form reads it, so a
// caller that must keep the stored options has to save and restore them.
bool FileExists(const std::string& FileName) {
  std::error_code ec;
  return std::filesystem::exists(FileName, ec);
}

// A stored label inside single quotes: lone quotes are doubled, pairs (as the
// reader keeps them) stay as they are.
void AppendQuotedLabel(std::string& out, const std::string& label) {
  out += '\'';
  for (size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    if (c == '\'') {
      // Both a'b and a''b come out as 'a''b'. Three quotes in a row count as a pair plus a lone
      // one and give four.
      if (i + 1 < label.size() && label[i + 1] == '\'') {
        out += "''";
        ++i;
        continue;
      }
      out += "''";
      continue;
    }
    out += c;
  }
  out += '\'';
}

// Numbers below n are taxa and n to 2n-2 are internal nodes; GetNode and GetInternalNodeLabel take
// the slot, node - n, while the other tree calls take the node number. List and tree are held by
// reference and must outlive the writer. Output gathers in FOut, which Write moves out, so an
// object serves for one call.
class TNewickTreeWriter {
 public:
  TNewickTreeWriter(const TTreeList& List, const TTreeData& Tree, const TNewickExportOptions& Options, bool WriteBLen,
                    bool WriteStats, double CutOff)
      : FList(List),
        FTree(Tree),
        FOptions(Options),
        FWriteBLen(WriteBLen),
        FWriteStats(WriteStats),
        FCutOff(CutOff),
        n(Tree.NoOfOTUs()) {
    FNames.reserve(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) FNames.push_back(TTreeList::CleanOTUNameForExport(List.GetOTUName(k)));
    // Deviations need both the option and data in the tree; they do not depend on FWriteStats.
    FHasStdDev = FOptions.BootstrapStdDev && Tree.isStatsStdDev();
  }

  std::string Write() {
    const int32_t root = RootNode();
    if (root < 0) throw EZovaError("The tree has no root");
    const TNodeData r = FTree.GetNode(root - n);
    std::string& out = FOut;
    out.reserve(static_cast<size_t>(n) * 24);
    out += '(';
    const int32_t d1 = r.des1, d2 = r.des2;
    // An unrooted tree is written without its root node: one child's group is dissolved so that
    // the outer bracket holds three or more members. ((A,B),(C,D)) becomes (A,B,(C,D)).
    if (FList.isRooted() || (d1 < n && d2 < n)) {
      // Two taxa have no unrooted form with a three-way root: written rooted.
      WriteChildren(root - n);
    } else {
      // With the root gone, the two branches that met there are one, so lengths 1 and 2 are
      // written once as ":3.0".
      const double L = FTree.GetBLen(d1) + FTree.GetBLen(d2);
      if (d1 < n) {
        out += FNames[static_cast<size_t>(d1)];
        if (FWriteBLen) AppendBranchLength(out, L);
        out += ',';
        WriteChildren(d2 - n);
      } else if (d2 < n) {
        WriteChildren(d1 - n);
        out += ',';
        out += FNames[static_cast<size_t>(d2)];
        if (FWriteBLen) AppendBranchLength(out, L);
      } else {
        WriteChildren(d1 - n);
        // Both root children are internal. The first has already been dissolved into the outer
        // bracket; the second keeps its brackets, and carries L, if it passes the cut-off.
        // Otherwise its children join the outer bracket too, as in (A,B,C,D), and L has no group
        // to stand on.
        if (IsShownAtCutOff(FTree.GetStats(d2), FCutOff, FList.MaxStats())) {
          out += ",(";
          WriteChildren(d2 - n);
          out += ')';
          AppendLabel(d2);
          AppendMark(d2);
          if (FWriteStats) AppendSupport(d2, 1e-12);
          if (FHasStdDev) AppendStdDev(d2);
          if (FWriteBLen) AppendBranchLength(out, L);
        } else {
          out += ',';
          WriteChildren(d2 - n);
        }
      }
    }
    out += ')';
    // The reader takes a root label only in quotes.
    if (FOptions.QuotedNodeLabels) AppendLabel(root);
    AppendMark(root);
    out += ';';
    // out is a reference to a member, so without the move the whole text would be copied.
    return std::move(out);
  }

 private:
  // Marks each node that is somebody's child; the internal node left unmarked is the root. With n
  // = 4 it tries 6, 5, 4. A single taxon has no internal node and gives -1, which Write turns into
  // an error.
  int32_t RootNode() const {
    std::vector<uint8_t> used(static_cast<size_t>(2 * n - 1), 0);
    const TNodeData* nodes = FTree.NodeArray();
    for (int32_t i = 0; i < n - 1; ++i) {
      for (int32_t d : {nodes[i].des1, nodes[i].des2}) {
        // Must come before the write below, which would otherwise index outside used.
        if (d < 0 || d > 2 * n - 2) throw EZovaError(fmt::format("Node {} of the tree is out of range", d));
        used[static_cast<size_t>(d)] = 1;
      }
    }
    for (int32_t k = 2 * n - 2; k >= n; --k)
      if (!used[static_cast<size_t>(k)]) return k;
    return -1;
  }

  // HasMeanBcl overrides the cut-off, so such a tree is not condensed in WriteChildren. For a
  // taxon the answer decides only whether its branch length is written, not its name.
  bool Show(int32_t c) const {
    return IsShownAtCutOff(FTree.GetStats(c), FCutOff, FList.MaxStats()) || FTree.HasMeanBcl();
  }

  void AppendLabel(int32_t node) {
    if (!FOptions.NodeLabels || node < n) return;
    const std::string& label = FTree.GetInternalNodeLabel(node - n);
    // The blank test looks at the trimmed label, but the quoted form writes the label with its
    // spaces.
    if (TrimView(label).empty()) return;
    if (FOptions.QuotedNodeLabels)
      AppendQuotedLabel(FOut, label);
    else
      FOut += TrimmedTaxaName(label);
  }

  void AppendMark(int32_t node) {
    // A node that is both kinds of event gets only the duplication mark.
    if (FOptions.GeneDuplications && FTree.IsGeneDupEvent(node))
      FOut += "[GeneDuplication]";
    else if (FOptions.Speciations && FTree.IsSpeciationEvent(node))
      FOut += "[Speciation]";
  }

  // With MaxStats 500, a support of 475 is written as 0.9500. With MaxStats at zero the support is
  // written as a whole number, cut rather than rounded; epsilon lifts a value that rounding error
  // left just under an integer, so that 100 does not become 99.
  void AppendSupport(int32_t node, double epsilon) {
    const double v = FTree.GetStats(node);
    const double maxStats = FList.MaxStats();
    if (std::fabs(maxStats) > 1e-12)
      fmt::format_to(std::back_inserter(FOut), "{:.4f}", v / maxStats);
    else
      fmt::format_to(std::back_inserter(FOut), "{}", static_cast<int64_t>(std::trunc(v + epsilon)));
  }

  // The deviation on the scale of the support it follows: a proportion when
  // supports are written as proportions.
  void AppendStdDev(int32_t node) {
    const double maxStats = FList.MaxStats();
    const double sd = FTree.GetStatsStdDev(node);
    fmt::format_to(std::back_inserter(FOut), "[stddev={:.6f}]", std::fabs(maxStats) > 1e-12 ? sd / maxStats : sd);
  }

  // Everything written after a shown internal group or a taxon name.
  void AppendSuffix(int32_t c) {
    if (c >= n) {
      AppendLabel(c);
      AppendMark(c);
      if (FWriteStats) AppendSupport(c, 1e-13);
      if (FHasStdDev) AppendStdDev(c);
    }
    if (FWriteBLen) AppendBranchLength(FOut, FTree.GetBLen(c));
  }

  // The pending steps of the walk. Child decides between a taxon, a bracketed group and a
  // condensed one; Children expands a slot; the rest write what follows once a subtree is done.
  // Value is a slot for Children, a node number for Child and Suffix, and unused otherwise.
  enum class TTask : uint8_t { Children, Child, Comma, Close, Suffix };
  struct TStep {
    TTask Task;
    int32_t Value;
  };

  // The two children of internal node n+slot, des1 first, separated by ",".
  void WriteChildren(int32_t slot) {
    // The member stack is reused to keep its capacity between calls. It is cleared here, so
    // WriteChildren must not be called from within its own loop.
    std::vector<TStep>& stack = FStack;
    stack.clear();
    stack.push_back({TTask::Children, slot});
    while (!stack.empty()) {
      const TStep step = stack.back();
      stack.pop_back();
      switch (step.Task) {
        case TTask::Children: {
          const TNodeData nd = FTree.GetNode(step.Value);
          // Last in, first out: steps are pushed in reverse, so des1's whole subtree is written
          // before the comma and des2.
          stack.push_back({TTask::Child, nd.des2});
          stack.push_back({TTask::Comma, 0});
          stack.push_back({TTask::Child, nd.des1});
          break;
        }
        case TTask::Child: {
          const int32_t c = step.Value;
          if (c < n) {
            FOut += FNames[static_cast<size_t>(c)];
            if (Show(c)) AppendSuffix(c);
          } else if (Show(c)) {
            FOut += '(';
            // Suffix and Close wait beneath the children, which gives "(", the members, ")" and
            // then the label, support and length.
            stack.push_back({TTask::Suffix, c});
            stack.push_back({TTask::Close, 0});
            stack.push_back({TTask::Children, c - n});
          } else {
            // Condensed: the group's children join the current node.
            stack.push_back({TTask::Children, c - n});
          }
          break;
        }
        case TTask::Comma:
          FOut += ',';
          break;
        case TTask::Close:
          FOut += ')';
          break;
        case TTask::Suffix:
          AppendSuffix(step.Value);
          break;
      }
    }
  }

  const TTreeList& FList;
  const TTreeData& FTree;
  const TNewickExportOptions FOptions;
  const bool FWriteBLen;
  const bool FWriteStats;
  const double FCutOff;
  const int32_t n;
  bool FHasStdDev = false;
  std::vector<std::string> FNames;
  std::vector<TStep> FStack;
  std::string FOut;
};

}  // namespace

TNewickExportOptions GetDefaultNewickExportOptions(const TTreeList& List) {
  TNewickExportOptions o;
  o.BranchLengths = List.isBLen();
  o.BootstrapValues = List.isStats();
  // The count test comes first so that an empty list is not asked for tree 0.
  o.NodeLabels = List.NoOfTrees() > 0 && List.Items(0)->HasInternalNodeLbls();
  o.QuotedNodeLabels = true;
  return o;
}

void AppendBranchLength(std::string& Out, double v) {
  Out += ':';
  // The plain format would write 5 without a decimal. From 1e15 on, fixed notation would give long
  // digit strings, so 1e15 is written as 1e+15; infinities and NaN also take the plain form.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
    fmt::format_to(std::back_inserter(Out), "{:.1f}", v);
  else
    fmt::format_to(std::back_inserter(Out), "{}", v);  // shortest text that reads back exactly
}

std::string FormatBranchLength(double v) {
  std::string s;
  AppendBranchLength(s, v);
  return s;
}

bool IsShownAtCutOff(double Support, double CutOff, double MaxSupport) {
  // The tolerance grows with the scale: 1e-10 for a maximum of 100, 1e-12 for 1 or less.
  const double tolerance = 1e-12 * std::max(1.0, std::fabs(MaxSupport));
  // With maximum 100 and cut-off 50, support 50 is dropped and 51 stays; with cut-off 70, support
  // 70 stays by the line below.
  if (MaxSupport > 1e-12 && std::fabs(CutOff - 0.5 * MaxSupport) <= tolerance) return Support - CutOff > tolerance;
  return Support + 1e-12 >= CutOff;
}

std::string TTreeList::OutputNewickTree(int32_t TreeIndex, bool BLen, bool Stats, double CutOff) {
  const TTreeData& tree = *Items(TreeIndex);  // an index beyond the list raises here
  try {
    // The list's stored options are only read: a tree without labels or
    // deviations must not switch them off for later exports.
    TNewickExportOptions options = FNewickExportOptions;
    if (!tree.HasInternalNodeLbls()) options.NodeLabels = false;
    if (!tree.isStatsStdDev()) options.BootstrapStdDev = false;
    // Lengths need the request, a list that has them and a tree whose GetSBL is above 1e-13;
    // otherwise no ":" is written.
    const bool writeBLen = BLen && isBLen() && tree.GetSBL() > 1e-13;
    const bool writeStats = Stats && isStats();
    TNewickTreeWriter writer(*this, tree, options, writeBLen, writeStats, CutOff);
    return writer.Write();
  } catch (const std::exception&) {
    return {};
  }
}

std::string TTreeList::OutputNewickTree(int32_t TreeIndex, const TNewickExportOptions& Options, double CutOff) {
  // Stays in force after the call, and the call below reads the remaining options from here.
  FNewickExportOptions = Options;
  return OutputNewickTree(TreeIndex, Options.BranchLengths, Options.BootstrapValues, CutOff);
}

TStringList TTreeList::OutputAllNewickTrees(const TNewickExportOptions& Options, const TTreeDataValueSet& Values,
                                            double CutOff) {
  TStringList result;
  result.Reserve(NoOfTrees());
  for (int32_t i = 0; i < NoOfTrees(); ++i) {
    const TTreeData& t = *FTrees[static_cast<size_t>(i)];
    std::string collected;
    // Two names select the same field, so asking for both still writes the number once. A Value of
    // 12.5 alone gives "[ 12.50000000]" before the tree.
    if (Values.Contains(tdvValue) || Values.Contains(tdvTreeLength)) collected += fmt::format(" {:.8f}", t.Value);
    if (Values.Contains(tdvValue2) || Values.Contains(tdvLogLikelihood)) collected += fmt::format(" {:.8f}", t.Value2);
    if (Values.Contains(tdvValue3) || Values.Contains(tdvInitialLogLikelihood))
      collected += fmt::format(" {:.8f}", t.InitialLnL);
    std::string line = collected.empty() ? std::string() : "[" + collected + "]";
    line += OutputNewickTree(i, Options, CutOff);
    // Added even when the tree's text is empty, so line i belongs to tree i.
    result.Add(line);
  }
  return result;
}

bool TTreeList::WriteATreeToNewickFile(int32_t TreeIndex, std::ostream& F, bool BLen, bool Stats, double CutOff) {
  const std::string text = OutputNewickTree(TreeIndex, BLen, Stats, CutOff);
  // The line break is written even for empty text; the return value tells the caller that the tree
  // failed.
  F << text << '\n';
  return !text.empty() && F.good();
}

bool TTreeList::ExportATreeToNewickFile(int32_t TreeIndex, const std::string& FileName, bool BLen, bool Stats,
                                        const std::string& Header, double CutOff) {
  try {
    bool written = false;
    std::string error;
    const bool placed = ReplaceFileSafely(
        FileName,
        [&](std::ostream& f) {
          if (!Header.empty()) f << Header;
          // The callback returns nothing, so the outcome of the tree travels out through written.
          written = WriteATreeToNewickFile(TreeIndex, f, BLen, Stats, CutOff);
        },
        error);
    return placed && written;
  } catch (const std::exception&) {
    return false;
  }
}

bool TTreeList::ExportToNewickFile(const std::string& FileName, bool BLen, bool Stats, double CutOff,
                                   int32_t MaxTrees) {
  try {
    // Read once, so that the tree limit and the companion file follow the same setting throughout
    // the export.
    const bool strell = IsStrellAnalysis.load();
    int32_t count = NoOfTrees();
    // MaxTrees counts only in this mode, and zero or less means no limit: 10 trees with MaxTrees 3
    // give 3.
    if (strell && MaxTrees > 0 && MaxTrees < count) count = MaxTrees;
    std::string companion;
    bool result = false;
    std::string error;
    const bool placed = ReplaceFileSafely(
        FileName,
        [&](std::ostream& f) {
          for (int32_t i = 0; i < count; ++i) {
            // One GetSBL value per line, in the order of the trees in the main file.
            if (strell) companion += FormatFloatN(FTrees[static_cast<size_t>(i)]->GetSBL(), 12) + '\n';
            result = WriteATreeToNewickFile(i, f, BLen, Stats, CutOff);
            if (!result) break;
          }
        },
        error);
    if (!placed) return false;
    if (!strell) return result;
    // out.nwk gets out.txt beside it, while out.tre gets out.tre.txt.
    const std::string companionName =
        FileName.find(".nwk") != std::string::npos ? ReplaceAll(FileName, ".nwk", ".txt") : FileName + ".txt";
    return ReplaceFileText(companionName, companion, error);
  } catch (const std::exception&) {
    return false;
  }
}

bool TTreeList::ExportToNewickFile(const std::string& FileName, bool BLen, bool Stats, const TTreeDataValueSet& Values,
                                   double CutOff) {
  TNewickExportOptions options = GetDefaultNewickExportOptions(*this);
  options.BranchLengths = BLen;
  options.BootstrapValues = Stats;
  // The options derived here are not the user's choice: keep the list's own.
  const TNewickExportOptions saved = FNewickExportOptions;
  TStringList lines = OutputAllNewickTrees(options, Values, CutOff);
  FNewickExportOptions = saved;
  try {
    lines.SaveToFile(FileName);
  } catch (const std::exception&) {
    return false;
  }
  return FileExists(FileName);
}

// Borrows the tree: it is moved into the emptied list, written, and handed back through Tree. The
// list loses its former trees and keeps Names as its taxon names.
std::string TTreeList::DebugOutputNewickTree(std::unique_ptr<TTreeData>& Tree, const TStringList& Names) {
  Clear();
  FOTUNames.Assign(Names);
  // Both flags must be read before Add, since the move leaves Tree null.
  const bool blen = Tree->isBLen();
  const bool stats = Tree->isStats();
  if (stats && FMaxStats < 0) FMaxStats = 0.0;
  Add(std::move(Tree));
  std::string result = OutputNewickTree(0, blen, stats, 0.0);
  Tree = Remove(0);
  return result;
}

}  // namespace zova
