#pragma once
// Ancestral states as the Tree Explorer shows them: the text each display
// mode writes at a node (likelihood probabilities from TMLTreeAnalyzer,
// parsimony state sets from TComputeParsimInfo), the procedures that fill a
// tree box's node texts, the rows of the information window, the caption
// phrases, which commands are offered, and the navigators that find the
// next or previous site at which the state changes along a branch.
//
// Numbering: a procedure fills entry i (0-based) for node i + 1 of the box;
// the analyzer and the parsimony computer take node i. The box's site index
// is 0-based; the analyzer's site is site index + 1; the navigators' sites
// are 1-based positions among the analysed sites.
//
// Procedures keep references to the analyzer or the parsimony computer
// (owned by the window's descriptor); they run on the user-interface thread.
// A node for which the analyzer has no probabilities reads "-".

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "likelihood/likelihood_tree.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/tree_info_pages.h"

namespace zova {

class TComputeParsimInfo;
class TMLTreeAnalyzer;
class TStringList;

// ---- The text of one node ----
// Show all: the letters of the states (most probable first) whose
// probability is not below 0.05 by more than 0.001.
std::string MLShowAllText(const TAncStateRecArray& Sorted);
// The letter of the first line of "state=probability" lines.
std::string MLMostProbableText(const TStringList& Lines);
// The same, but empty below 0.95 (read from the six-decimal text).
std::string MLHideAmbiguousText(const TStringList& Lines);
// A parsimony state set: every member letter (A T C G, or the twenty amino
// acids in alphabetical order), "?" for missing data.
std::string ParsimonyShowAllText(int32_t Set, bool IsNucleotide);
// One character: the IUPAC code of a nucleotide set ("X" for missing data),
// the residue, B, Z or X of an amino-acid set; "?" otherwise.
std::string ParsimonyExtendedText(int32_t Set, bool IsNucleotide);
// The extended character when it is one unambiguous state, else empty.
std::string ParsimonyHideAmbiguousText(int32_t Set, bool IsNucleotide);

// ---- The procedures a tree box draws with ----
TAncStateProc MLShowAllProc(TMLTreeAnalyzer& Analyzer, bool IsAminoAcid);
TAncStateProc MLMostProbableProc(TMLTreeAnalyzer& Analyzer);
TAncStateProc MLHideAmbiguousProc(TMLTreeAnalyzer& Analyzer);
TAncStateProc ParsimonyShowAllProc(TComputeParsimInfo& Parsim);
TAncStateProc ParsimonyExtendedProc(TComputeParsimInfo& Parsim);
TAncStateProc ParsimonyHideAmbiguousProc(TComputeParsimInfo& Parsim);

// ---- Navigation along a branch ----
// Node and AncestorNode are 0-based node indices of the two ends of a
// branch; CurrentSite and the result are 1-based positions among the
// analysed sites; -1 when no change is found. No search wraps around.
class IAncestralStatesNavigation {
 public:
  virtual ~IAncestralStatesNavigation() = default;
  virtual int64_t FindNextChange(int64_t Node, int64_t AncestorNode, int64_t CurrentSite) = 0;
  virtual int64_t FindPreviousChange(int64_t Node, int64_t AncestorNode, int64_t CurrentSite) = 0;
};

// Compares the parsimony state texts (the show-all text, or the extended
// character) of the two nodes. The computer must hold the shown tree.
class TMPAncestralStatesNavigation : public IAncestralStatesNavigation {
 public:
  TMPAncestralStatesNavigation(TComputeParsimInfo& ParsimInfo, bool UseExtendedChars);
  int64_t FindNextChange(int64_t Node, int64_t AncestorNode, int64_t CurrentSite) override;
  int64_t FindPreviousChange(int64_t Node, int64_t AncestorNode, int64_t CurrentSite) override;
  // The text of Node at 0-based site SiteIndex; false when it is empty.
  bool GetAncestralState(int64_t NodeIndex, int64_t SiteIndex, std::string& State);

 private:
  bool Differs(int64_t Node, int64_t AncestorNode, int64_t SiteIndex);
  TComputeParsimInfo& FParsim;
  bool FUseExtendedChars;
  std::vector<int32_t> FStates;  // scratch: the sets of every node at one site
};

// Compares the most probable likelihood states of the two nodes.
class TMLAncestralStatesNavigation : public IAncestralStatesNavigation {
 public:
  explicit TMLAncestralStatesNavigation(TMLTreeAnalyzer& Analyzer);
  int64_t FindNextChange(int64_t Node, int64_t AncestorNode, int64_t CurrentSite) override;
  int64_t FindPreviousChange(int64_t Node, int64_t AncestorNode, int64_t CurrentSite) override;
  bool GetAncestralStates(int64_t NodeIndex, int64_t Site, TAncStateRecArray& States);
  int64_t NumSites() const;

 private:
  bool Differs(int64_t Node, int64_t AncestorNode, int64_t Site);
  TMLTreeAnalyzer& FAnalyzer;
  TAncStateRecArray FNodeStates, FAncestorStates;
};

// ---- The information window ----
// The CHARACTER STATES rows of a likelihood result at a node (FocusedNode
// 1-based; 0 for none) and analysed site (1-based).
std::vector<TInfoRow> MLAncStateRows(TMLTreeAnalyzer& Analyzer, int32_t FocusedNode, int32_t SiteNumber, int32_t Site,
                                     bool Expected);
// The same of a parsimony result, with the node's text already read.
std::vector<TInfoRow> ParsimonyAncStateRows(bool IsNucleotide, int32_t SiteNumber, int32_t FocusedNode,
                                            const std::string& NodeText);
// The RATES rows (empty unless the model has invariant sites or more than
// one rate category).
std::vector<TInfoRow> MLAncRateRows(TMLTreeAnalyzer& Analyzer, int32_t Site);

// ---- Caption phrases ----
enum class TAncDisplayMode : uint8_t { None, ShowAll, MostProbable, HideAmbiguous };
// "Show All", "Show Most Probable", "Hide Ambiguous", "" for none.
std::string AncStateModeCaption(TAncDisplayMode Mode);
// The caption sentence of the display; "" where there is none.
std::string AncStateCaptionText(bool Likelihood, bool IsVIMP, TAncDisplayMode Mode, bool ExtendedChecked);

}  // namespace zova
