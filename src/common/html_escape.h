#pragma once
// Escaping of outside text (sequence names, file names, labels, messages)
// where it is put into HTML, so that it shows as written and never becomes
// markup. Kept low in the stack: the caption engine and the browser both
// build pages from such text.

#include <string>
#include <string_view>

namespace zova {

// Text for an HTML attribute value (either quotes) or element content: & < > " ' escaped.
std::string EscapeHtml(std::string_view Text);

}  // namespace zova
