/*
 * Forwards to the shared markup escaper with apostrophe escaping switched on.
 */
#include "common/html_escape.h"

#include "platform/markup_escape.h"

namespace zova {

std::string EscapeHtml(std::string_view Text) { return MarkupEscaped(Text, {.Apostrophe = true}); }

}  // namespace zova
