#include "common/json_errors.h"

#include <fmt/format.h>

namespace zova {

std::string JsonErrorText(const nlohmann::json::exception& E) {
  if (const auto* p = dynamic_cast<const nlohmann::json::parse_error*>(&E))
    return p->byte > 0 ? fmt::format("the text is not valid JSON (reading stopped at character {})", p->byte)
                       : std::string("the text is not valid JSON");
  // The library's numbers: 406 and 407 a number beyond what it holds, the
  // other 4xx values out of range, 3xx values of another type.
  if (E.id == 406 || E.id == 407) return "a number in the text is too large";
  if (E.id >= 400 && E.id < 500) return "a value in the text is out of range";
  if (E.id >= 300 && E.id < 400) return "a value in the text is not of the kind expected";
  return "the text cannot be read as JSON";
}

}  // namespace zova
