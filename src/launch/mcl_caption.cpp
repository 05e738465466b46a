// The caption of the composite-likelihood estimates.
#include <fmt/format.h>

#include <map>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"

namespace zova {

// Builds the caption as a list of HTML pieces in page order, with one piece for each table row.
// The values arrive as finished text and go in unchanged.
std::vector<std::string> RenderMclCaption(const std::map<std::string, std::string>& Values,
                                          const TAnalysisInfo& /*Info*/) {
  // A missing key gives an empty string, so an absent estimate leaves a blank cell or gap instead
  // of raising.
  auto V = [&Values](const char* Key) {
    auto it = Values.find(Key);
    return it == Values.end() ? std::string() : it->second;
  };
  std::vector<std::string> Html;
  Html.push_back("<html><body>");
  Html.push_back(fmt::format("<h3>{}</h3>", V("Title")));
  Html.push_back("<table>");
  Html.push_back("<tr><th>From\\To</th><th>A</th><th>T</th><th>C</th><th>G</th></tr>");
  static constexpr const char* Rows[4] = {"a", "t", "c", "g"};
  static constexpr const char* Labels[4] = {"A", "T", "C", "G"};
  for (int x = 0; x < 4; ++x) {
    std::string Row = fmt::format("<tr><td>{}</td>", Labels[x]);
    // The key is Q, the row letter and the column letter: x = 0, y = 2 reads "Qac", the A to C
    // cell.
    for (int y = 0; y < 4; ++y) Row += "<td>" + V((std::string("Q") + Rows[x] + Rows[y]).c_str()) + "</td>";
    Html.push_back(Row + "</tr>");
  }
  Html.push_back("</table>");
  Html.push_back(fmt::format("<p>Base frequencies: A {}, T {}, C {}, G {}. k1 = {}, k2 = {}, R = {}.</p>", V("FreqA"),
                             V("FreqT"), V("FreqC"), V("FreqG"), V("k1"), V("k2"), V("R")));
  Html.push_back("</body></html>");
  return Html;
}

}  // namespace zova
