#pragma once
// The rules of three small taxon dialogs, apart from their windows: the find
// dialog of the tree windows (TFindDlg), the outgroup picker
// (TSelectOutgroupTaxaDlg) and the species-name cleaning dialog
// (TCleanSpNamesDlg). User-interface thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zova {

class TStringList;

// ---- Find dialog ----

// What the find dialog searches: the tree-drawing control of a tree window,
// which implements this. Both searches return the number of matches (-1 when
// a repeated search has no further match or the query is empty) and put the
// position of the focused match in MatchPosition.
class ITreeNameSearchTarget {
 public:
  virtual ~ITreeNameSearchTarget() = default;
  virtual int32_t SearchTipNames(const std::string& Query, bool Contains, bool HighlightAll, bool NewSearch,
                                 int32_t& MatchPosition) = 0;
  virtual int32_t SearchLabelledNodes(const std::string& Query, bool Contains, bool HighlightAll, bool NewSearch,
                                      int32_t& MatchPosition) = 0;
};

class TFindDlgState {
 public:
  // Changes the mode; returns the new caption when it changed.
  std::optional<std::string> SetIsNodeSearch(bool Value);
  bool IsNodeSearch() const { return FIsNodeSearch; }
  static std::string CaptionFor(bool NodeSearch) { return NodeSearch ? "Find Labelled Node" : "Find Taxon Name"; }
  // Searches Target (none: nothing found); returns the result label's text.
  std::string Search(ITreeNameSearchTarget* Target, const std::string& Query, bool Contains);
  // The edit box changed: an empty box forgets the query (the caller then
  // searches with the empty text to clear the highlighting).
  void QueryEdited(const std::string& Text);
  int32_t NumMatches() const { return FNumMatches; }
  int32_t MatchIndex() const { return FMatchIndex; }
  const std::string& LastQuery() const { return FLastQuery; }

 private:
  bool FIsNodeSearch = false;
  int32_t FNumMatches = 0;
  int32_t FMatchIndex = 0;
  std::string FLastQuery;
};

// "1 match found", or "Focused on #<i> of <n> matches found" (thousands separated).
std::string FindResultText(int32_t MatchIndex, int32_t NumMatches);

// ---- Outgroup picker ----

// Moves the names at the selected indexes of From to the end of To, keeping
// their order. Nothing happens when From is empty.
void MoveSelectedNames(std::vector<std::string>& From, std::vector<std::string>& To,
                       const std::vector<int32_t>& Selected);

// Applies an outgroup file: each "name=value" line whose value is empty or
// "outgroup" (any case) moves the normalised name from Ingroup to the end of
// Outgroup. A name that is not in Ingroup stops the import and is returned as
// the error text "Unknown taxon name found: <name>"; the moves before it stay.
std::optional<std::string> ImportOutgroupLines(const TStringList& Lines, std::vector<std::string>& Ingroup,
                                               std::vector<std::string>& Outgroup);

// ---- Species-name cleaning ----

// The choices of the cleaning dialog, as typed.
struct TCleanSpNamesChoices {
  bool NumberFilter = false;
  bool NonAlphaNumericFilter = false;
  bool TextFilter = false;
  std::string Text;
  bool RegexFilter = false;
  std::string Regex;
  bool MaxTokensFilter = false;
  std::string MaxTokens = "2";
};
// The first problem, in the dialog's order, and which box it concerns.
struct TCleanSpNamesProblem {
  enum class TBox { Text, Regex, MaxTokens } Box = TBox::Text;
  std::string Message;
};
std::optional<TCleanSpNamesProblem> ValidateCleanSpNames(const TCleanSpNamesChoices& Choices);

// Applies the chosen filters to the names at Rows in the order the owner
// applies them (first n tokens, digits, non-alphanumerics, the text, the
// expression); returns whether any name changed. A bad expression is reported
// by the string cleaner.
bool ApplyCleanSpNames(const TCleanSpNamesChoices& Choices, TStringList& Names, const std::vector<int32_t>& Rows);

}  // namespace zova
