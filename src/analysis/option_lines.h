#pragma once
// Reading option lines ("row caption=chosen text"), as the option packs and
// the request's settings hold them.

#include <cstdint>
#include <string_view>

#include "common/number_format.h"
#include "common/string_list.h"

namespace zova {

// The caption occurs in the lines (with any value).
inline bool HasOption(const TStringList& Options, std::string_view Caption) {
  return Options.IndexOfName(Caption) >= 0;
}

// The value as a whole number; -1 when it is missing or not a number.
inline int32_t IntOption(const TStringList& Options, std::string_view Caption) {
  return StrToIntWithInvalid(Options.Values(Caption), -1);
}

}  // namespace zova
