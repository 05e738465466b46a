#pragma once
// The contents of the Tree Explorer's information window: six pages
// (GENERAL, TREE, BRANCH, CHARACTER STATES, RATES, SUMMARY) of name and
// value lines, how each cell of a page's two-column grid reads, which line
// is a heading, the selection text that Copy puts on the clipboard, and the
// name column's width. The window (TTreeInfoFrame) draws the grids from this
// object; headless it is the whole of the window's logic.
//
// Lines are "name=value" or a heading without "="; an "=" inside a name or
// value is stored as ":::EQUALS:::". Rows of a grid are numbered from 1 (row
// 0 is the column header "Name"/"Value"). While Suspended (the window closed
// or going away) the Display operations change nothing.
//
// User-interface thread only; nothing here fails.

#include <cstdint>
#include <string>
#include <vector>

#include "common/string_list.h"

namespace zova {

enum class TTreeInfoPage : uint8_t { General, Tree, Branch, AncState, AncRate, Summary };
inline constexpr int TreeInfoPageCount = 6;
// "GENERAL", "TREE", "BRANCH", "CHARACTER STATES", "RATES", "SUMMARY".
const char* TreeInfoPageCaption(TTreeInfoPage Page);

// One name and value row of the tree or branch page.
struct TInfoRow {
  std::string Name;
  std::string Value;
};

class TTreeInfoPages {
 public:
  bool Suspended = false;
  TTreeInfoPage ActivePage = TTreeInfoPage::General;
  bool HasAnalysisInfo = false;  // the SUMMARY page is shown

  // Copies the lines, turns "===" headings into plain headings and drops
  // lines repeated (ignoring case); makes GENERAL the active page.
  void DisplayGeneralInfo(const TStringList& Lines);
  // Copies the lines; the active page stays.
  void DisplayAnalysisInfo(const TStringList& Lines);
  // One "name=value" line per row; every row is kept, however many.
  void DisplayTreeInfo(const std::vector<TInfoRow>& Rows);
  // The rows, then (for a non-empty Taxa) the heading "<n> taxa in clade:"
  // with thousands separators and one "TIP_NAME=<taxon>" line per taxon.
  void DisplayBranchInfo(const std::vector<TInfoRow>& Rows, const TStringList& Taxa);
  // The rows without trailing lines made of "=" alone.
  void DisplayAncState(const std::vector<TInfoRow>& Rows);
  void DisplayAncRate(const std::vector<TInfoRow>& Rows);

  const TStringList& Lines(TTreeInfoPage Page) const { return FLines[static_cast<int>(Page)]; }
  // Rows of the page's grid, the header row included.
  int32_t RowCount(TTreeInfoPage Page) const { return Lines(Page).Count() + 1; }
  // The text of a cell of the page's grid (see the header comment): row 0 is
  // "Name"/"Value"; a heading shows in column 0 and column 1 holds a line
  // feed; ":::EQUALS:::" reads "=", encoded characters are restored, and
  // "Tamura=Nei model" reads "Tamura-Nei model".
  std::string CellText(TTreeInfoPage Page, int32_t Col, int32_t Row) const;
  // Row is a heading (its name is blank).
  bool IsHeadingRow(TTreeInfoPage Page, int32_t Row) const;
  // The cells of rows Top..Bottom and columns Left..Right, each preceded by a
  // tab, rows separated by line feeds, the whole trimmed.
  std::string SelectedText(TTreeInfoPage Page, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) const;
  // The longest name of the page (the column-width rule), empty when none.
  std::string LongestName(TTreeInfoPage Page) const;
  // The branch page shows the hint to select a branch.
  bool ShowsBranchHint() const { return ActivePage == TTreeInfoPage::Branch && RowCount(TTreeInfoPage::Branch) <= 1; }

 private:
  TStringList& Mutable(TTreeInfoPage Page) { return FLines[static_cast<int>(Page)]; }
  TStringList FLines[TreeInfoPageCount];
};

// The message shown over the branch page while nothing is selected.
inline constexpr char MsgSelectABranch[] = "Select a branch in the Tree Explorer to see info.";

}  // namespace zova
