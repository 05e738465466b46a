#pragma once
// The small "please wait" page that the HTML options dialog shows while it
// has no form to show (between uses, and while a form page loads).

#include <string>

namespace zova {

// The page's HTML text: one line, the same on every call.
std::string HtmlPlaceholderString();

}  // namespace zova
