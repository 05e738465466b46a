#pragma once
// Plain-text search and replace over the bytes of an editor page: the match
// rules of the editor's Find and Replace dialogs, kept apart from the editing
// surface so that counts, ranks and replacements follow one definition.
//
// Positions are byte offsets into UTF-8 text (the editing surface addresses
// text the same way). Matches never overlap: scanning forward, the next match
// is looked for after the end of the previous one. Case folding is ASCII only;
// bytes of multi-byte characters match themselves. A word character is an
// ASCII letter or digit, "_" or any byte of a multi-byte character, as the
// editing surface counts them. An empty query matches nothing. Pure
// functions; thread safe.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zova {

// The choices of a search; Scope limits where a match may lie ([Begin, End)).
struct TTextMatchRules {
  bool CaseSensitive = false;
  bool WholeWord = false;
};

struct TTextRange {
  size_t Begin = 0;
  size_t End = 0;
};

// True when Query occurs at Pos under the rules (within Text's bounds).
bool MatchesAt(std::string_view Text, size_t Pos, std::string_view Query, const TTextMatchRules& Rules);

// Every non-overlapping match in Scope, in order of position.
std::vector<size_t> FindAllMatches(std::string_view Text, std::string_view Query, const TTextMatchRules& Rules,
                                   TTextRange Scope);
std::vector<size_t> FindAllMatches(std::string_view Text, std::string_view Query, const TTextMatchRules& Rules);

// The first match starting at or after From (within Scope); none when absent.
std::optional<size_t> FindForward(std::string_view Text, std::string_view Query, const TTextMatchRules& Rules,
                                  TTextRange Scope, size_t From);
// The match with the largest start before From whose end lies within Scope.
std::optional<size_t> FindBackward(std::string_view Text, std::string_view Query, const TTextMatchRules& Rules,
                                   TTextRange Scope, size_t From);

// The rank (1-based) of the match starting at MatchStart among AllMatches; 0
// when none starts there.
int32_t MatchRank(const std::vector<size_t>& AllMatches, size_t MatchStart);

// Text with the matches at Positions (ascending, non-overlapping, each of
// QueryLength bytes) replaced by Replacement.
std::string ReplaceAt(std::string_view Text, const std::vector<size_t>& Positions, size_t QueryLength,
                      std::string_view Replacement);

// ---- The dialogs' remembered choices ----

// A search history: at most Limit entries carried over, newest first.
inline constexpr int32_t SearchHistoryLimit = 10;
// Moves (or inserts) Text to the front of Items; an empty text changes nothing.
void HistoryAdd(std::vector<std::string>& Items, const std::string& Text);
// The first SearchHistoryLimit items joined by CR LF.
std::string JoinHistory(const std::vector<std::string>& Items);
// The lines of a joined history (empty text: no items).
std::vector<std::string> SplitHistory(const std::string& History);

// The state of the search dialogs for the rest of the run (never stored).
struct TEditorSearchState {
  std::string SearchText;
  std::string SearchTextHistory;
  std::string ReplaceText;
  std::string ReplaceTextHistory;
  bool SearchBackwards = false;
  bool SearchCaseSensitive = false;
  bool SearchFromStart = false;
  bool SearchSelectionOnly = false;
  bool SearchWholeWords = false;
  bool ReplaceAll = false;
};
// The one instance (user-interface thread only).
TEditorSearchState& EditorSearchState();

// ---- Messages ----
// "Search term "<text>" not found." (Search) / "... not found" (Replace).
std::string SearchNotFoundMessage(const std::string& Text);
std::string ReplaceNotFoundMessage(const std::string& Text);
// "Found <rank> of <count>".
std::string FoundRankMessage(int32_t Rank, int32_t Count);
// "1 instance of "a" replaced with "b"" / "3 instances of ...".
std::string ReplacedMessage(int32_t Count, const std::string& Text, const std::string& Replacement);

}  // namespace zova
