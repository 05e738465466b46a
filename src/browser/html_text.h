#pragma once
// Text helpers of the browser windows and HTML dialogs: the data address
// through which a generated HTML text is shown, and the escaping that keeps
// outside text (sequence names, labels, messages) inert where it is put into
// a page or into a script.

#include <string>
#include <string_view>

#include "common/html_escape.h"  // EscapeHtml

namespace zova {

// "data:text/html;charset=utf-8;base64," followed by Html (UTF-8) encoded as
// Base64 and then percent-encoded as a URI component (encodeURIComponent:
// "+" "/" "=" become %2B %2F %3D; nothing becomes "+"). "" for an empty text.
std::string HtmlToDataUrl(std::string_view Html);

// Standard Base64 with padding.
std::string Base64Encode(std::string_view Bytes);

// Text for the inside of a JavaScript string literal in either quotes, also
// when the script sits in a page's <script> element: backslash, both quotes,
// line breaks and "<" ">" "&" are escaped (so "</script>" cannot end the
// element), as are U+2028 and U+2029.
std::string EscapeJsString(std::string_view Text);

}  // namespace zova
