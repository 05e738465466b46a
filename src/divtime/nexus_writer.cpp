/*
 * Writes a time tree as NEXUS lines, using numbers in the tree and names in the translate table.
 * SetData stores the borrowed nodes and the scale, the public flags and callbacks choose what the
 * node comments contain, and BuildNexusStrings checks the setup, gathers the ingroup names and
 * adds the tree text from Newick. SetData also sets HasCalibrations, so a caller's own value for
 * that flag must be assigned afterwards.
 */
#include "divtime/nexus_writer.h"

#include <fmt/format.h>

#include <cmath>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

namespace {

// Height differences up to this size count as zero for internal branches.
constexpr long double NexusEps = 1e-12L;

}  // namespace

std::string TNexusWriter::FormatE(long double Value) { return FormatExponent(Value, 17); }

std::string TNexusWriter::NexusName(const std::string& Name) {
  // Blanks are replaced before the punctuation test, so a blank alone does not cause quoting: a b
  // becomes a_b, while a'b c becomes 'a''b_c'. An empty name becomes a pair of quotes.
  std::string s = ReplaceAll(Name, " ", "_");
  static constexpr std::string_view Punctuation = "()[]{}/\\,;:=*'\"`+-<>\t";
  if (s.empty() || s.find_first_of(Punctuation) != std::string::npos) return '\'' + ReplaceAll(s, "'", "''") + '\'';
  return s;
}

void TNexusWriter::SetData(const TVelocronTreeNode* Root, const std::vector<const TVelocronTreeNode*>& Nodes,
                           const TStringList& Names, int32_t NoOfOTUs, long double TimeFactor) {
  // The shorter overload resets the factor and the flag, so both must be set after it.
  SetData(Root, Nodes, Names, NoOfOTUs);
  FTimeFactor = TimeFactor;
  HasCalibrations = true;
}

void TNexusWriter::SetData(const TVelocronTreeNode* Root, const std::vector<const TVelocronTreeNode*>& Nodes,
                           const TStringList& Names, int32_t /*NoOfOTUs*/) {
  FRoot = Root;
  FNodes = Nodes;
  FNames = Names;
  FTimeFactor = 1.0L;
  HasCalibrations = false;
}

std::string TNexusWriter::CommentFor(const TVelocronTreeNode* v) const {
  std::string s = HasRates ? "[&rate=" + FormatE(v->rate) : std::string("[&rate=NA");
  s += ",branch_length=" + FormatE(v->blen);
  // Tips carry only the rate and branch length; the time entries are for internal nodes.
  if (!v->OTU()) {
    s += ",velocron=" + FormatE(v->height);
    if (HasVelocronStdErr) s += ",velocron_stderr=" + FormatE(std::sqrt(v->vh));
    if (HasCalibrations) s += ",divtime=" + FormatE(DivTimeFunc(v->index));
    if (MinDivTimeFunc && MaxDivTimeFunc) {
      // The interval is labelled by what it measures: divtime_95%_CI with calibrations, otherwise
      // the prefix, by default velocron_95%_CI.
      const std::string Key = HasCalibrations ? "divtime" : ConfidenceIntervalPrefix;
      s += "," + Key + "_95%_CI={" + FormatE(MinDivTimeFunc(v->index)) + "," + FormatE(MaxDivTimeFunc(v->index)) + "}";
    }
    // In the default rounding mode halves go to the even number, so a coverage of 0.625 is written
    // as 62%.
    if (HasDataCoverage) s += fmt::format(",data_coverage={}%", static_cast<int64_t>(std::nearbyint(v->DataCoverage * 100)));
  }
  return s + "]";
}

std::string TNexusWriter::Newick() const {
  // The first child of the root is the ingroup; a root without children is written itself.
  const TVelocronTreeNode* Top = FRoot->des1 ? FRoot->des1 : FRoot;
  const long double F = std::fabs(FTimeFactor);
  auto Length = [&](const TVelocronTreeNode* Parent, const TVelocronTreeNode* Child) {
    if (Child->OTU()) {
      if (IsSamplingTime) return FormatE(static_cast<double>(DivTimeFunc(Child->index) - DivTimeFunc(Parent->index)));
      return FormatE(static_cast<double>((Parent->height - Child->height) * F));
    }
    long double d = Parent->height - Child->height;
    // Keeps rounding noise, including tiny negative lengths, out of the tree.
    if (std::fabs(d) <= NexusEps) d = 0;
    return FormatE(F * d);
  };
  std::string Out;
  // A node is visited in three states: 0 opens the bracket and goes to des1, 1 writes the comment
  // and length of des1 and goes to des2, 2 does the same for des2 and closes. Two tips give
  // (1[...]:x,2[...]:y).
  std::vector<std::pair<const TVelocronTreeNode*, int>> Stack{{Top, 0}};
  while (!Stack.empty()) {
    auto [v, State] = Stack.back();
    Stack.pop_back();
    if (v->OTU()) {
      // Must match the numbers in the translate table, which are also the taxon index plus one.
      Out += std::to_string(v->index + 1);
      continue;
    }
    if (State == 0) {
      Out += '(';
      Stack.push_back({v, 1});
      Stack.push_back({v->des1, 0});
    } else if (State == 1) {
      Out += CommentFor(v->des1) + ":" + Length(v, v->des1) + ",";
      Stack.push_back({v, 2});
      Stack.push_back({v->des2, 0});
    } else {
      Out += CommentFor(v->des2) + ":" + Length(v, v->des2) + ")";
    }
  }
  // The top node gets a comment but no length after a colon, as no parent is written above it.
  return Out + CommentFor(Top) + ";";
}

std::vector<std::string> TNexusWriter::BuildNexusStrings() {
  if (!FRoot) throw EZovaError("The NEXUS writer has no tree");
  // Checked up front, since calling an empty std::function would throw in the middle of the build.
  if ((HasCalibrations || IsSamplingTime) && !DivTimeFunc) throw EZovaError("The NEXUS writer has no divergence times");
  FIngroupNames.clear();
  FTranslateNumbers.clear();
  for (int32_t i = 0; i < FNames.Count(); ++i) {
    // Relies on the first entries of FNodes being the tips in the order of FNames.
    const bool Out = i < static_cast<int32_t>(FNodes.size()) && FNodes[static_cast<size_t>(i)]->outgroup;
    if (Out) continue;
    FIngroupNames.push_back(NexusName(FNames.Get(i)));
    // Numbers are not closed up when an outgroup taxon is skipped: with the first of three taxa
    // left out, the table holds 2 and 3.
    FTranslateNumbers.push_back(i + 1);
  }
  const size_t n = FIngroupNames.size();
  std::vector<std::string> L{"#NEXUS", "", "Begin Taxa;", fmt::format("\tDimensions ntax={};", n), "\tTaxLabels"};
  for (const std::string& Name : FIngroupNames) L.push_back("\t\t" + Name);
  L.push_back("\t\t;");
  L.push_back("End;");
  L.push_back("");
  L.push_back("Begin Trees;");
  L.push_back("\tTranslate");
  for (size_t i = 0; i < n; ++i)
    L.push_back(fmt::format("\t\t{} {}{}", FTranslateNumbers[i], FIngroupNames[i], i + 1 < n ? "," : ""));
  L.push_back("\t\t;");
  L.push_back("tree TREE1 = [&R] " + Newick());
  L.push_back("End;");
  return L;
}

}  // namespace zova
