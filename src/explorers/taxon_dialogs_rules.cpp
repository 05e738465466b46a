/*
 * Holds the decisions behind three dialogs as plain functions on strings and lists, so that they
 * work without a window. The find state remembers the last query and lets the search target know
 * whether to start afresh or step on to the next match. The outgroup functions move names between
 * two lists, so a name leaves one as it enters the other. For cleaning, ValidateCleanSpNames has
 * to pass before ApplyCleanSpNames runs, because the latter converts the typed token limit without
 * checking it.
 */
#include "explorers/taxon_dialogs_rules.h"

#include <algorithm>

#include "common/number_format.h"
#include "common/string_cleaner.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"

namespace zova {

// ---- Find dialog ----

std::optional<std::string> TFindDlgState::SetIsNodeSearch(bool Value) {
  if (Value == FIsNodeSearch) return std::nullopt;
  FIsNodeSearch = Value;
  return CaptionFor(Value);
}

std::string FindResultText(int32_t MatchIndex, int32_t NumMatches) {
  if (NumMatches == 1) return "1 match found";
  return "Focused on #" + FormatFloatN(MatchIndex, 0) + " of " + FormatFloatN(NumMatches, 0) + " matches found";
}

std::string TFindDlgState::Search(ITreeNameSearchTarget* Target, const std::string& Query, bool Contains) {
  // SameText ignores case, so "homo" followed by "Homo" counts as a repeat and steps through the
  // matches of the first search.
  const bool isNew = !SameText(Query, FLastQuery);
  if (isNew) FLastQuery = Query;
  int32_t position = 0;
  FNumMatches = -1;
  if (Target)
    FNumMatches = FIsNodeSearch ? Target->SearchLabelledNodes(Query, Contains, true, isNew, position)
                                : Target->SearchTipNames(Query, Contains, true, isNew, position);
  if (FNumMatches < 1) {
    // Forgetting a query that found nothing, or ran out of matches, makes the next search for the
    // same text a new one.
    FLastQuery.clear();
    return {};
  }
  FMatchIndex = position;
  return FindResultText(FMatchIndex, FNumMatches);
}

void TFindDlgState::QueryEdited(const std::string& Text) {
  if (Text.empty()) FLastQuery.clear();
}

// ---- Outgroup picker ----

void MoveSelectedNames(std::vector<std::string>& From, std::vector<std::string>& To,
                       const std::vector<int32_t>& Selected) {
  if (From.empty()) return;
  std::vector<int32_t> rows = Selected;
  std::sort(rows.begin(), rows.end());
  // Duplicates go and the order of selection is lost: with From A, B, C, D and Selected 3, 1, 1
  // the rows become 1, 3, so To gains B, D and From keeps A, C. Indexes outside From match no row
  // and are ignored.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<std::string> kept;
  kept.reserve(From.size());
  for (size_t i = 0; i < From.size(); ++i) {
    if (std::binary_search(rows.begin(), rows.end(), static_cast<int32_t>(i)))
      To.push_back(From[i]);
    else
      kept.push_back(From[i]);
  }
  From = std::move(kept);
}

std::optional<std::string> ImportOutgroupLines(const TStringList& Lines, std::vector<std::string>& Ingroup,
                                               std::vector<std::string>& Outgroup) {
  for (int32_t i = 0; i < Lines.Count(); ++i) {
    const std::string& line = Lines[i];
    const size_t eq = line.find('=');
    // A line without "=" is a value without a name (a blank line too).
    std::string name = eq == std::string::npos ? std::string() : line.substr(0, eq);
    const std::string value = eq == std::string::npos ? line : line.substr(eq + 1);
    if (!value.empty() && !SameText(value, "outgroup")) continue;
    TrimTaxaName(name);
    const auto at = std::find(Ingroup.begin(), Ingroup.end(), name);
    if (at == Ingroup.end()) return "Unknown taxon name found: " + name;
    // The copy comes first because erase invalidates the iterator.
    Outgroup.push_back(*at);
    Ingroup.erase(at);
  }
  return std::nullopt;
}

// ---- Species-name cleaning ----

std::optional<TCleanSpNamesProblem> ValidateCleanSpNames(const TCleanSpNamesChoices& Choices) {
  using TBox = TCleanSpNamesProblem::TBox;
  if (Choices.TextFilter && Trim(Choices.Text).empty())
    return TCleanSpNamesProblem{TBox::Text, "To use the text option, please provide some text"};
  if (Choices.RegexFilter && Trim(Choices.Regex).empty())
    return TCleanSpNamesProblem{TBox::Regex, "To use the regex option, please provide a regular expression"};
  if (Choices.MaxTokensFilter) {
    int32_t n = 0;
    const std::string text = Trim(Choices.MaxTokens);
    // Zero, negative numbers and text that is not an integer are refused along with an empty box.
    if (text.empty() || !TryStrToInt(text, n) || n <= 0)
      return TCleanSpNamesProblem{TBox::MaxTokens,
                                  "To use the max tokens option, please provide a positive integer value"};
  }
  return std::nullopt;
}

bool ApplyCleanSpNames(const TCleanSpNamesChoices& Choices, TStringList& Names, const std::vector<int32_t>& Rows) {
  // The filters edit Names in place, so a copy is needed to tell whether they changed anything.
  const TStringList before = Names;
  TStringCleaner cleaner;
  if (Choices.MaxTokensFilter) cleaner.StripExcessTokens(Names, StrToInt(Trim(Choices.MaxTokens)), Rows);
  if (Choices.NumberFilter) cleaner.CleanStringList(Names, "[0-9]", Rows);
  if (Choices.NonAlphaNumericFilter) cleaner.CleanStringList(Names, "[^A-Za-z0-9_]", Rows);
  // CleanStringList takes an expression, so the typed text is escaped before it is used as one.
  if (Choices.TextFilter) cleaner.CleanStringList(Names, EscapeSpecialCharsInStringLiteral(Trim(Choices.Text)), Rows);
  if (Choices.RegexFilter) cleaner.CleanStringList(Names, Trim(Choices.Regex), Rows);
  return !Names.Equals(before);
}

}  // namespace zova
