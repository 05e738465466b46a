/*
 * Finds, counts and replaces plain text by byte offset, and keeps the search dialogs' histories
 * and messages. Both search directions limit the possible start positions to the scope and leave
 * the decision to MatchesAt, so they agree on what a match is. The list of all matches comes from
 * repeated forward searches; its ascending order is what ranking and replacing rely on. Apart from
 * the one shared dialog state, the functions work on their arguments alone.
 */
#include "editor/text_search.h"

#include <algorithm>

namespace zova {

namespace {

// Adds 32 to capitals, so "A" (65) becomes "a" (97). Bytes from 0x80 up pass unchanged, which
// keeps UTF-8 sequences intact.
unsigned char FoldAscii(unsigned char C) { return (C >= 'A' && C <= 'Z') ? static_cast<unsigned char>(C + 32) : C; }

bool IsWordByte(unsigned char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_' || C >= 0x80;
}

// End is limited first and Begin then to End, so End - Begin can't wrap below zero in the callers,
// even for a reversed range.
TTextRange Clamp(std::string_view Text, TTextRange Scope) {
  Scope.End = std::min(Scope.End, Text.size());
  Scope.Begin = std::min(Scope.Begin, Scope.End);
  return Scope;
}

}  // namespace

bool MatchesAt(std::string_view Text, size_t Pos, std::string_view Query, const TTextMatchRules& Rules) {
  // Compares the bytes left with the query length instead of adding to Pos, which could overflow;
  // the Pos test before it keeps the subtraction from wrapping.
  if (Query.empty() || Pos > Text.size() || Text.size() - Pos < Query.size()) return false;
  if (Rules.CaseSensitive) {
    if (Text.compare(Pos, Query.size(), Query) != 0) return false;
  } else {
    for (size_t i = 0; i < Query.size(); ++i)
      if (FoldAscii(static_cast<unsigned char>(Text[Pos + i])) != FoldAscii(static_cast<unsigned char>(Query[i])))
        return false;
  }
  // The neighbours are taken from the whole Text, not from the search scope: "cat" selected inside
  // "concat" is no whole word. Text edges count as word limits.
  if (Rules.WholeWord) {
    if (Pos > 0 && IsWordByte(static_cast<unsigned char>(Text[Pos - 1]))) return false;
    const size_t end = Pos + Query.size();
    if (end < Text.size() && IsWordByte(static_cast<unsigned char>(Text[end]))) return false;
  }
  return true;
}

std::optional<size_t> FindForward(std::string_view Text, std::string_view Query, const TTextMatchRules& Rules,
                                  TTextRange Scope, size_t From) {
  Scope = Clamp(Text, Scope);
  if (Query.empty() || Scope.End - Scope.Begin < Query.size()) return std::nullopt;
  // The last start whose match still ends in the scope: for scope 2 to 10 and a query of 3 bytes
  // it is 7. A From beyond it finds nothing.
  const size_t last = Scope.End - Query.size();
  const unsigned char first = static_cast<unsigned char>(Query[0]);
  for (size_t p = std::max(From, Scope.Begin); p <= last; ++p) {
    // A cheap look at the first byte before the full comparison.
    const unsigned char c = static_cast<unsigned char>(Text[p]);
    if (Rules.CaseSensitive ? c != first : FoldAscii(c) != FoldAscii(first)) continue;
    if (MatchesAt(Text, p, Query, Rules)) return p;
  }
  return std::nullopt;
}

std::optional<size_t> FindBackward(std::string_view Text, std::string_view Query, const TTextMatchRules& Rules,
                                   TTextRange Scope, size_t From) {
  Scope = Clamp(Text, Scope);
  // The test on From also protects From - 1 below, which would wrap at 0.
  if (Query.empty() || Scope.End - Scope.Begin < Query.size() || From <= Scope.Begin) return std::nullopt;
  // For scope 0 to 10, a query of 3 bytes and From 9, the search starts at min(8, 7) = 7.
  size_t p = std::min(From - 1, Scope.End - Query.size());
  while (true) {
    if (MatchesAt(Text, p, Query, Rules)) return p;
    // Tested before the decrement, since an unsigned position can't go below 0 to end the loop.
    if (p == Scope.Begin) return std::nullopt;
    --p;
  }
}

std::vector<size_t> FindAllMatches(std::string_view Text, std::string_view Query, const TTextMatchRules& Rules,
                                   TTextRange Scope) {
  std::vector<size_t> result;
  size_t from = Scope.Begin;
  while (auto hit = FindForward(Text, Query, Rules, Scope, from)) {
    result.push_back(*hit);
    // Continuing after the hit prevents overlaps: "aa" in "aaaa" is found at 0 and 2, not at 1. It
    // also ensures progress, as a hit implies a query that isn't empty.
    from = *hit + Query.size();
  }
  return result;
}

std::vector<size_t> FindAllMatches(std::string_view Text, std::string_view Query, const TTextMatchRules& Rules) {
  return FindAllMatches(Text, Query, Rules, TTextRange{0, Text.size()});
}

int32_t MatchRank(const std::vector<size_t>& AllMatches, size_t MatchStart) {
  // The binary search needs ascending positions. In 2, 5, 9 the match at 5 has rank 2.
  const auto it = std::lower_bound(AllMatches.begin(), AllMatches.end(), MatchStart);
  if (it == AllMatches.end() || *it != MatchStart) return 0;
  return static_cast<int32_t>(it - AllMatches.begin()) + 1;
}

std::string ReplaceAt(std::string_view Text, const std::vector<size_t>& Positions, size_t QueryLength,
                      std::string_view Replacement) {
  if (Positions.empty()) return std::string(Text);
  std::string out;
  out.reserve(Text.size() + Positions.size() * Replacement.size());
  size_t copied = 0;
  // Copies the text between matches and puts the replacement in place of each match. For "a-b-c"
  // with positions 1 and 3, length 1 and "+", it appends "a", "+", "b", "+" and leaves "c" for the
  // tail. Positions out of order would make p - copied wrap.
  for (size_t p : Positions) {
    out.append(Text.substr(copied, p - copied));
    out.append(Replacement);
    copied = p + QueryLength;
  }
  out.append(Text.substr(std::min(copied, Text.size())));
  return out;
}

void HistoryAdd(std::vector<std::string>& Items, const std::string& Text) {
  if (Text.empty()) return;
  // Removing earlier copies first keeps the text listed once, and using it again moves it to the
  // front.
  Items.erase(std::remove(Items.begin(), Items.end(), Text), Items.end());
  Items.insert(Items.begin(), Text);
}

std::string JoinHistory(const std::vector<std::string>& Items) {
  std::string out;
  // The limit applies to the joined text; Items itself keeps its further entries.
  const size_t n = std::min(Items.size(), static_cast<size_t>(SearchHistoryLimit));
  for (size_t i = 0; i < n; ++i) {
    if (i) out += "\r\n";
    out += Items[i];
  }
  return out;
}

std::vector<std::string> SplitHistory(const std::string& History) {
  std::vector<std::string> items;
  if (History.empty()) return items;
  size_t start = 0;
  // The text after the last LF is an item too, even when empty: "a" followed by CR LF gives "a"
  // and "".
  while (true) {
    const size_t brk = History.find('\n', start);
    std::string line = History.substr(start, brk == std::string::npos ? std::string::npos : brk - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    items.push_back(line);
    if (brk == std::string::npos) break;
    start = brk + 1;
  }
  return items;
}

// Created on the first call and kept until the program ends; callers share it by reference, so a
// change made by one is seen by the others.
TEditorSearchState& EditorSearchState() {
  static TEditorSearchState state;
  return state;
}

std::string SearchNotFoundMessage(const std::string& Text) { return "Search term \"" + Text + "\" not found."; }
std::string ReplaceNotFoundMessage(const std::string& Text) { return "Search term \"" + Text + "\" not found"; }
std::string FoundRankMessage(int32_t Rank, int32_t Count) {
  return "Found " + std::to_string(Rank) + " of " + std::to_string(Count);
}
std::string ReplacedMessage(int32_t Count, const std::string& Text, const std::string& Replacement) {
  if (Count == 1) return "1 instance of \"" + Text + "\" replaced with \"" + Replacement + "\"";
  return std::to_string(Count) + " instances of \"" + Text + "\" replaced with \"" + Replacement + "\"";
}

}  // namespace zova
