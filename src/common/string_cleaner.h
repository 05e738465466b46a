#pragma once
// TStringCleaner: removes unwanted white-space separated tokens from chosen
// lines of a string list (the species-name filters).

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "common/string_list.h"

namespace zova {

class TStringCleaner {
 public:
  TStringCleaner();
  ~TStringCleaner();
  TStringCleaner(const TStringCleaner&) = delete;
  TStringCleaner& operator=(const TStringCleaner&) = delete;

  // In each line List[Indices[k]], drops the tokens in which the regular
  // expression Expression finds a match and joins the rest with single
  // blanks. Returns the number of tokens removed. A failure (bad expression,
  // bad index) is shown as "Oh no! An error occurred: ..." and the count so
  // far is returned.
  int32_t CleanStringList(TStringList& List, const std::string& Expression, std::span<const int32_t> Indices);
  // Keeps the first MaxTokens tokens of each chosen line; returns how many
  // lines had more. Failures are shown as above.
  int32_t StripExcessTokens(TStringList& List, int32_t MaxTokens, std::span<const int32_t> Indices);

 private:
  struct TMatcher;
  std::unique_ptr<TMatcher> FMatcher;  // the expression of the last CleanStringList
};

}  // namespace zova
