/*
 * Builds one complete HTML document from fixed fragments, with its style inline and no outside
 * resources to fetch, and returns it by value as a fresh string.
 */
#include "browser/placeholder_page.h"

namespace zova {

std::string HtmlPlaceholderString() {
  std::string s;
  s += "<html><head>";
  s += "<style type=\"text/css\">body { font-family: ";
  s += "Arial, Helvetica, sans-serif";
  s += "; ";
  s += "color:#bc4650;";
  s += "background-color: #F2F2F2;";
  s += "font-size: 14px; ";
  s += "text-align: center;";
  s += "margin: 20px 0px 2px 0px; }";
  s += "</style>";
  s += "</head><body>";
  s += "<h4>Please Wait...</h4>";
  s += "<p>Intializing ZOVA Resources";
  s += "</body></html>";
  return s;
}

}  // namespace zova
