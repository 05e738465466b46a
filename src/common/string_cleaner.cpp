/*
 * Chosen lines are split into tokens, filtered by a regular expression or cut to a maximum count,
 * and written back joined by single blanks. Both methods catch standard exceptions and show them
 * in a message, so lines written back before a failure keep their new text.
 */
#include "common/string_cleaner.h"

#include <regex>

#include "common/error_handling.h"
#include "common/string_utils.h"
#include "platform/dialogs.h"

namespace zova {

struct TStringCleaner::TMatcher {
  std::string Expression;
  std::regex Re;
};

TStringCleaner::TStringCleaner() = default;
TStringCleaner::~TStringCleaner() = default;

namespace {

void ShowFailure(const std::exception& E) {
  Dialogs().ShowMessage(std::string("Oh no! An error occurred: ") + UserErrorText(E));
}

std::string JoinTokens(const TStringList& Tokens, int32_t Limit) {
  std::string line;
  for (int32_t i = 0; i < Tokens.Count() && i < Limit; ++i) {
    if (i > 0) line += ' ';
    line += Tokens[i];
  }
  return Trim(line);
}

}  // namespace

int32_t TStringCleaner::CleanStringList(TStringList& List, const std::string& Expression,
                                        std::span<const int32_t> Indices) {
  int32_t removed = 0;
  // An empty list returns before the expression is compiled, so a bad expression is not reported
  // here.
  if (List.IsEmpty()) return 0;
  try {
    // The compiled expression is reused until its text changes. If std::regex throws, the
    // assignment never happens and the previous matcher stays.
    if (!FMatcher || FMatcher->Expression != Expression)
      FMatcher = std::make_unique<TMatcher>(TMatcher{Expression, std::regex(Expression, std::regex::ECMAScript)});
    TStringList tokens;
    TStringList kept;
    for (const int32_t index : Indices) {
      SplitOnWhiteSpace2(List[index], tokens);
      kept.Clear();
      for (const std::string& token : tokens) {
        if (std::regex_search(token, FMatcher->Re))
          ++removed;
        else
          kept.Add(token);
      }
      List.Put(index, JoinTokens(kept, kept.Count()));
    }
  } catch (const std::exception& e) {
    ShowFailure(e);
  }
  return removed;
}

int32_t TStringCleaner::StripExcessTokens(TStringList& List, int32_t MaxTokens, std::span<const int32_t> Indices) {
  int32_t stripped = 0;
  try {
    TStringList tokens;
    for (const int32_t index : Indices) {
      SplitOnWhiteSpace2(List[index], tokens);
      if (tokens.Count() > MaxTokens) ++stripped;
      // Written back even when nothing is cut, so the line is rejoined with single blanks; a
      // MaxTokens of 0 or less leaves it empty.
      List.Put(index, JoinTokens(tokens, MaxTokens));
    }
  } catch (const std::exception& e) {
    ShowFailure(e);
  }
  return stripped;
}

}  // namespace zova
