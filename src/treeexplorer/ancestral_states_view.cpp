// Ancestral states in the Tree Explorer: node texts, procedures, navigators,
// information rows and caption phrases.

#include "treeexplorer/ancestral_states_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/char_codes.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "likelihood/gamma_model.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "parsimony/compute_parsim_info.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// 0 within Eps (and the rounding of the subtraction itself: 0.049 is
// within 0.001 of 0.05), else the sign.
int CompareWithin(double A, double B, double Eps) {
  // With B = 0.05 and Eps = 0.001, A = 0.049 gives 0, 0.0489 gives -1 and 0.052 gives 1.
  if (std::fabs(A - B) <= Eps + 1e-12) return 0;
  return A < B ? -1 : 1;
}

// The probability of a "state=probability" line.
double LineProb(const std::string& Line) {
  // "G=0.981234" gives 0.981234. A line without '=' or with an unreadable number counts as 0 and
  // so falls below the callers' thresholds.
  const size_t eq = Line.find('=');
  if (eq == std::string::npos) return 0.0;
  double v = 0.0;
  return TryStrToFloat(Line.substr(eq + 1), v) ? v : 0.0;
}

std::string LineState(const std::string& Line) {
  const size_t eq = Line.find('=');
  return eq == std::string::npos ? Line : Line.substr(0, eq);
}

// The show-all text treats this value and anything above it as missing; the extended text tests
// for exactly this value and reads the low byte of others.
constexpr int32_t MissingNucleotide = 255;

}  // namespace

// ---- node texts ----

std::string MLShowAllText(const TAncStateRecArray& Sorted) {
  // Letters keep the order of the records: A 0.90, G 0.06, T 0.03, C 0.01 gives "AG". Every record
  // is tested, so the filter itself does not depend on sorting.
  std::string r;
  for (const TAncStateRec& s : Sorted)
    if (CompareWithin(s.Prob, 0.05, 0.001) >= 0) r += s.Name;
  return r;
}

// Relies on the most probable state standing in the first line; no lines give an empty text.
std::string MLMostProbableText(const TStringList& Lines) {
  return Lines.Count() > 0 ? LineState(Lines[0]) : std::string();
}

std::string MLHideAmbiguousText(const TStringList& Lines) {
  if (Lines.Count() == 0) return {};
  // The limit itself passes: "G=0.950000" shows G, "G=0.949999" shows nothing.
  return CompareWithin(LineProb(Lines[0]), 0.95, 1e-12) < 0 ? std::string() : LineState(Lines[0]);
}

std::string ParsimonyShowAllText(int32_t Set, bool IsNucleotide) {
  // Missing and negative sets are answered here and never reach the mapping function.
  if (IsNucleotide) return Set >= MissingNucleotide || Set < 0 ? "?" : ParsimMapToNucStr(Set);
  std::string s = ParsimMapToAminoStr(Set);
  // Residues in alphabetical order.
  if (s != "?") std::sort(s.begin(), s.end());
  return s;
}

std::string ParsimonyExtendedText(int32_t Set, bool IsNucleotide) {
  if (IsNucleotide) {
    // Has to precede the masking below, where 255 would lie outside 1..15 and read "?" instead of
    // "X".
    if (Set == MissingNucleotide) return "X";
    // Bits above the low byte are dropped, so 0x103 is read as 3. The empty set 0 has no code and
    // ends as "?".
    const int32_t low = Set & 0xFF;
    if (low >= 1 && low <= 15) return std::string(1, ParsimMapToNuc(low));
    return "?";
  }
  return std::string(1, ParsimMapToAmino(Set));
}

std::string ParsimonyHideAmbiguousText(int32_t Set, bool IsNucleotide) {
  // Filters the extended character rather than the set, so the result is either that one character
  // or empty, also for amino acids.
  const std::string t = ParsimonyExtendedText(Set, IsNucleotide);
  if (t.size() == 1 && (IsNucleotide ? IsUnambiguousNucleotide(t[0]) : IsUnambiguousAminoAcid(t[0]))) return t;
  return {};
}

// ---- procedures ----

namespace {

// Runs Fill(node index) for every entry of AncState.
template <typename F>
void FillEach(std::vector<std::string*>& AncState, F Fill) {
  // The entries point to the caller's strings. A null entry is skipped before Fill runs, so no
  // state is looked up for it.
  for (size_t i = 0; i < AncState.size(); ++i)
    if (AncState[i]) *AncState[i] = Fill(static_cast<int32_t>(i));
}

TAncStateProc ParsimonyProc(TComputeParsimInfo& P, std::string (*Text)(int32_t, bool)) {
  // The lambda holds this buffer by shared pointer, so copies of the procedure share it and must
  // not run at the same time.
  auto states = std::make_shared<std::vector<int32_t>>();
  return [&P, Text, states](std::vector<std::string*>& AncState, int32_t SiteIndex, TTreeData& Tree) {
    // The tree must be set before the sets are computed, so that they belong to the tree passed
    // in. P keeps that tree afterwards, and a navigator on the same computer then works with it.
    P.SetTreeData(Tree);
    // One computation yields the sets of all nodes at the site; the loop below only turns them
    // into text. SiteIndex goes in 0-based, unlike in the likelihood procedures.
    P.ComputeSiteMPAncStates(SiteIndex, *states);
    const bool nuc = P.IsNucData;
    FillEach(AncState, [&](int32_t i) {
      return i < static_cast<int32_t>(states->size()) ? Text((*states)[static_cast<size_t>(i)], nuc) : std::string("?");
    });
  };
}

}  // namespace

TAncStateProc MLShowAllProc(TMLTreeAnalyzer& A, bool IsAminoAcid) {
  // One record per state of the data type. The buffer is reused for each node and shared by copies
  // of the procedure.
  auto records = std::make_shared<TAncStateRecArray>(IsAminoAcid ? 20 : 4);
  return [&A, records](std::vector<std::string*>& AncState, int32_t SiteIndex, TTreeData&) {
    FillEach(AncState, [&](int32_t i) {
      // Failures are caught per node, so one node that cannot be computed reads "-" while the rest
      // are still filled.
      try {
        // The box's site index 0 is the analyzer's site 1.
        if (!A.GetAncStateProb(int64_t{i}, int64_t{SiteIndex} + 1, *records)) return std::string("-");
      } catch (const std::exception&) {
        return std::string("-");
      }
      return MLShowAllText(*records);
    });
  };
}

namespace {
// Shared body of the most-probable and hide-ambiguous procedures, which differ only in the Text
// function applied to a node's lines.
TAncStateProc MLLinesProc(TMLTreeAnalyzer& A, std::string (*Text)(const TStringList&)) {
  auto lines = std::make_shared<TStringList>();
  return [&A, Text, lines](std::vector<std::string*>& AncState, int32_t SiteIndex, TTreeData&) {
    FillEach(AncState, [&](int32_t i) {
      // The list is shared by all nodes, so lines of the previous node are removed before the next
      // query.
      lines->Clear();
      try {
        if (!A.GetAncStateProb(i, SiteIndex + 1, *lines)) return std::string("-");
      } catch (const std::exception&) {
        return std::string("-");
      }
      return Text(*lines);
    });
  };
}
}  // namespace

TAncStateProc MLMostProbableProc(TMLTreeAnalyzer& A) { return MLLinesProc(A, &MLMostProbableText); }
TAncStateProc MLHideAmbiguousProc(TMLTreeAnalyzer& A) { return MLLinesProc(A, &MLHideAmbiguousText); }
TAncStateProc ParsimonyShowAllProc(TComputeParsimInfo& P) { return ParsimonyProc(P, &ParsimonyShowAllText); }
TAncStateProc ParsimonyExtendedProc(TComputeParsimInfo& P) { return ParsimonyProc(P, &ParsimonyExtendedText); }
TAncStateProc ParsimonyHideAmbiguousProc(TComputeParsimInfo& P) {
  return ParsimonyProc(P, &ParsimonyHideAmbiguousText);
}

// ---- navigators ----

TMPAncestralStatesNavigation::TMPAncestralStatesNavigation(TComputeParsimInfo& ParsimInfo, bool UseExtendedChars)
    : FParsim(ParsimInfo), FUseExtendedChars(UseExtendedChars) {}

bool TMPAncestralStatesNavigation::GetAncestralState(int64_t NodeIndex, int64_t SiteIndex, std::string& State) {
  // Recomputes the sets of every node at the site and leaves them in FStates, where Differs reads
  // the other node's set.
  FParsim.ComputeSiteMPAncStates(static_cast<int32_t>(SiteIndex), FStates);
  State.clear();
  if (NodeIndex < 0 || NodeIndex >= static_cast<int64_t>(FStates.size())) return false;
  const int32_t set = FStates[static_cast<size_t>(NodeIndex)];
  // The extended-character choice matters for nucleotides only; amino acids are always shown with
  // all their residues.
  if (!FParsim.IsNucData)
    State = ParsimonyShowAllText(set, false);
  else
    State = FUseExtendedChars ? ParsimonyExtendedText(set, true) : ParsimonyShowAllText(set, true);
  return !State.empty();
}

bool TMPAncestralStatesNavigation::Differs(int64_t Node, int64_t AncestorNode, int64_t SiteIndex) {
  std::string a, b;
  // Also called for its effect on FStates, which must be filled before the ancestor's set is read
  // below. A node index out of range leaves the text empty.
  GetAncestralState(Node, SiteIndex, a);
  // Both texts come from the same computation of the site.
  const int32_t set = AncestorNode >= 0 && AncestorNode < static_cast<int64_t>(FStates.size())
                          ? FStates[static_cast<size_t>(AncestorNode)]
                          : 0;
  if (!FParsim.IsNucData)
    b = ParsimonyShowAllText(set, false);
  else
    b = FUseExtendedChars ? ParsimonyExtendedText(set, true) : ParsimonyShowAllText(set, true);
  // Whole texts are compared, so the set A, G against A alone counts as a change although both
  // contain A.
  return a != b;
}

int64_t TMPAncestralStatesNavigation::FindNextChange(int64_t Node, int64_t AncestorNode, int64_t CurrentSite) {
  const int64_t n = FParsim.NoOfSites;
  if (CurrentSite >= n) return -1;
  // The 1-based current site is also the 0-based index of the site after it: from site 5 the
  // search starts at index 5, which is site 6, and a hit there returns 6.
  for (int64_t k = CurrentSite; k < n; ++k)
    if (Differs(Node, AncestorNode, k)) return k + 1;
  return -1;
}

int64_t TMPAncestralStatesNavigation::FindPreviousChange(int64_t Node, int64_t AncestorNode, int64_t CurrentSite) {
  const int64_t n = FParsim.NoOfSites;
  if (CurrentSite > n || CurrentSite <= 1) return -1;
  // Two less, because the index is 0-based and the current site is left out: from site 5 the
  // search starts at index 3, site 4.
  for (int64_t k = CurrentSite - 2; k >= 0; --k)
    if (Differs(Node, AncestorNode, k)) return k + 1;
  return -1;
}

TMLAncestralStatesNavigation::TMLAncestralStatesNavigation(TMLTreeAnalyzer& Analyzer) : FAnalyzer(Analyzer) {
  // Without a model the arrays get four entries, so Differs has a first record to read either way.
  const bool amino = Analyzer.GetModel() && Analyzer.GetModel()->NoOfStates() == 20;
  FNodeStates.resize(amino ? 20 : 4);
  FAncestorStates.resize(amino ? 20 : 4);
}

int64_t TMLAncestralStatesNavigation::NumSites() const { return FAnalyzer.GetNoOfSites(); }

bool TMLAncestralStatesNavigation::GetAncestralStates(int64_t NodeIndex, int64_t Site, TAncStateRecArray& States) {
  return FAnalyzer.GetAncStateProb(NodeIndex, Site, States);
}

bool TMLAncestralStatesNavigation::Differs(int64_t Node, int64_t AncestorNode, int64_t Site) {
  GetAncestralStates(Node, Site, FNodeStates);
  GetAncestralStates(AncestorNode, Site, FAncestorStates);
  // Only the names of the leading records count: A at 0.9 against A at 0.5 is no change, however
  // far the probabilities differ.
  return FNodeStates[0].Name != FAncestorStates[0].Name;
}

int64_t TMLAncestralStatesNavigation::FindNextChange(int64_t Node, int64_t AncestorNode, int64_t CurrentSite) {
  const int64_t n = NumSites();
  if (CurrentSite >= n) return -1;
  // Sites are 1-based throughout this class, so the loop variable goes to the analyzer and back to
  // the caller without a shift.
  for (int64_t s = CurrentSite + 1; s <= n; ++s)
    if (Differs(Node, AncestorNode, s)) return s;
  return -1;
}

int64_t TMLAncestralStatesNavigation::FindPreviousChange(int64_t Node, int64_t AncestorNode, int64_t CurrentSite) {
  const int64_t n = NumSites();
  // The last site is a valid start; a site beyond it, or the first one, has nothing to search.
  if (n < CurrentSite || CurrentSite <= 1) return -1;
  for (int64_t s = CurrentSite - 1; s >= 1; --s)
    if (Differs(Node, AncestorNode, s)) return s;
  return -1;
}

// ---- information rows ----

std::vector<TInfoRow> MLAncStateRows(TMLTreeAnalyzer& A, int32_t FocusedNode, int32_t SiteNumber, int32_t Site,
                                     bool Expected) {
  std::vector<TInfoRow> rows;
  const bool nuc = A.GetModel() && A.GetModel()->NoOfStates() == 4;
  rows.push_back({"Character Type ", nuc ? "Nucleotide" : "Amino Acid"});
  rows.push_back({"Site No. ", std::to_string(SiteNumber)});
  if (FocusedNode <= 0) return rows;
  rows.push_back({"Node No. ", std::to_string(FocusedNode)});
  TStringList lines;
  bool ok = false;
  try {
    // The focused node becomes the analyzer's 0-based node, while Site is already 1-based.
    // SiteNumber is only displayed and must not be used for the query.
    ok = Expected ? A.GetExpectedStateProb(FocusedNode - 1, Site, lines)
                  : A.GetAncStateProb(FocusedNode - 1, Site, lines);
  } catch (const std::exception&) {
    ok = false;
  }
  // An exception, a refused query and an empty list all end in the same single "-" row.
  if (!ok || lines.Count() == 0) {
    rows.push_back({"Character States", "-"});
    return rows;
  }
  for (const std::string& line : lines) {
    const double p = LineProb(line);
    // The lines run from most to least probable, so the first small one ends the list. A value
    // such as 0.00004 would only print as "0.00 %", while 0.0123 prints as "1.23 %".
    if (CompareWithin(p, 5e-5, 1e-12) < 0) break;
    rows.push_back({LineState(line), fmt::format("{:.2f} %", p * 100.0)});
  }
  return rows;
}

std::vector<TInfoRow> ParsimonyAncStateRows(bool IsNucleotide, int32_t SiteNumber, int32_t FocusedNode,
                                            const std::string& NodeText) {
  std::vector<TInfoRow> rows;
  rows.push_back({"Character Type ", IsNucleotide ? "Nucleotide" : "Amino Acid"});
  rows.push_back({"Site No. ", std::to_string(SiteNumber)});
  if (FocusedNode <= 0) {
    rows.push_back({"Node No. ", "No node selected"});
    return rows;
  }
  rows.push_back({"Node No. ", std::to_string(FocusedNode)});
  rows.push_back({"Character States", NodeText});
  return rows;
}

std::vector<TInfoRow> MLAncRateRows(TMLTreeAnalyzer& A, int32_t Site) {
  std::vector<TInfoRow> rows;
  const TGammaRateVariationModel* m = A.GetModel();
  if (!m) return rows;
  const bool invar = m->UseInvar();
  const int32_t rates = m->NoOfRates();
  // With one rate and no invariant sites there is no category to choose between, so no rows are
  // given.
  if (!invar && rates <= 1) return rows;
  std::vector<long double> probs;
  if (!A.GetProbOfRateCategoryAtSite(Site, probs)) return rows;
  // A category missing from the result reads as 0 instead of reaching past the end of the vector.
  auto at = [&](int32_t k) {
    return k < static_cast<int32_t>(probs.size()) ? static_cast<double>(probs[static_cast<size_t>(k)]) : 0.0;
  };
  // The invariable class follows the rate categories: with four rates, entries 0..3 are the rates
  // and entry 4 is this one.
  if (invar) rows.push_back({"Prob(invariable)", fmt::format("{:.4f}", at(rates))});
  // Reached with a single rate only when invariant sites are in use, because of the early return
  // above; the one rate is then simply the variable class.
  if (rates == 1) {
    rows.push_back({"Prob(variable)", fmt::format("{:.4f}", at(0))});
  } else {
    for (int32_t j = 0; j < rates; ++j)
      rows.push_back({fmt::format("Prob(rate:::EQUALS:::{:.4f})", static_cast<double>(A.GetRate(j))),
                      fmt::format("{:.4f}", at(j))});
  }
  return rows;
}

// ---- captions ----

std::string AncStateModeCaption(TAncDisplayMode Mode) {
  switch (Mode) {
    case TAncDisplayMode::ShowAll:
      return "Show All";
    case TAncDisplayMode::MostProbable:
      return "Show Most Probable";
    case TAncDisplayMode::HideAmbiguous:
      return "Hide Ambiguous";
    default:
      return {};
  }
}

std::string AncStateCaptionText(bool Likelihood, bool IsVIMP, TAncDisplayMode Mode, bool ExtendedChecked) {
  if (Likelihood) {
    // IsVIMP takes precedence over the display mode, here and in the parsimony branch.
    if (IsVIMP) return "For each node only the most probable state is shown.";
    switch (Mode) {
      case TAncDisplayMode::ShowAll:
        return "The set of states at each node is ordered from most likely to least likely, excluding states with "
               "probabilities below 5%.";
      case TAncDisplayMode::MostProbable:
        return "For each node only the most probable state is shown.";
      case TAncDisplayMode::HideAmbiguous:
        return "Ambiguous states are not shown.";
      default:
        return {};
    }
  }
  if (IsVIMP) return "For each node only the most parsimonious state is shown.";
  if (Mode == TAncDisplayMode::ShowAll && ExtendedChecked)
    return " Ambiguous states are shown using extended IUPAC codes.";
  if (Mode == TAncDisplayMode::HideAmbiguous) return "Ambiguous states are not shown.";
  return {};
}

}  // namespace zova
