#include "browser/long_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zova {
namespace {

size_t CountOf(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t p = Text.find(Part); p != std::string::npos; p = Text.find(Part, p + Part.size())) ++n;
  return n;
}

// Row K of a test table: <tr id="rK"><td>taxon_K</td><td>0.5</td></tr>.
std::string TestRow(int K, const std::string& First = "") {
  return "<tr id=\"r" + std::to_string(K) + "\"><td>" + (First.empty() ? "taxon_" + std::to_string(K) : First) +
         "</td><td>0.5</td></tr>\n";
}

std::string TestRows(int From, int To) {
  std::string s;
  for (int k = From; k < To; ++k) s += TestRow(k);
  return s;
}

std::string TestPage(const std::string& Table) {
  return "<html><head><title>t</title></head><body><p>Table 1.</p>" + Table + "<p>end</p></body></html>";
}

// The K of every row that carries its id, in page order (copies carry none).
std::vector<int> RowIdsInOrder(const std::string& Html) {
  std::vector<int> ids;
  const std::string mark = "<tr id=\"r";
  for (size_t p = Html.find(mark); p != std::string::npos; p = Html.find(mark, p + 1))
    ids.push_back(std::stoi(Html.substr(p + mark.size())));
  return ids;
}

// For each block of the page, the id of its first row.
std::vector<int> BlockFirstRows(const std::string& Html) {
  std::vector<int> firsts;
  const std::string mark = std::string("<div ") + PageBlockAttribute + "=";
  for (size_t p = Html.find(mark); p != std::string::npos; p = Html.find(mark, p + 1)) {
    const size_t row = Html.find("<tr id=\"r", p);
    firsts.push_back(std::stoi(Html.substr(row + 9)));
  }
  return firsts;
}

std::vector<int> Range(int From, int To, int Step = 1) {
  std::vector<int> v;
  for (int k = From; k < To; k += Step) v.push_back(k);
  return v;
}

TEST(LongTables, BlocksKeepEveryRowOnceAndInOrder) {
  const std::string page = TestPage(
      "<table id=\"t1\" class=\"res\"><caption>Distances</caption><colgroup><col width=\"120\"><col></colgroup>"
      "<thead><tr id=\"h\"><th>Name</th><th>Value</th></tr></thead><tbody>" +
      TestRows(0, 450) + "</tbody></table>");
  const std::string out = SplitLongTables(page);
  EXPECT_EQ(RowIdsInOrder(out), Range(0, 450));
  EXPECT_EQ(BlockFirstRows(out), Range(0, 450, 100));
  // The table's own start tag, caption, header and ids stay once; the later
  // blocks repeat the start tag and the column widths without the id.
  EXPECT_EQ(CountOf(out, "id=\"t1\""), 1u);
  EXPECT_EQ(CountOf(out, "<table class=\"res\">"), 4u);
  EXPECT_EQ(CountOf(out, "<col width=\"120\">"), 5u);
  EXPECT_EQ(CountOf(out, "<caption>"), 1u);
  EXPECT_EQ(CountOf(out, "<thead>"), 1u);
  EXPECT_EQ(CountOf(out, "id=\"h\""), 1u);
  EXPECT_EQ(CountOf(out, "<table"), CountOf(out, "</table>"));
  EXPECT_EQ(CountOf(out, "<div "), CountOf(out, "</div>"));
  EXPECT_EQ(CountOf(out, "<style>"), 1u);
  EXPECT_EQ(CountOf(out, "<script>"), 2u) << "the seams of the blocks, and their layout in idle time";
  // What lies around the table is untouched.
  EXPECT_EQ(out.rfind("<html><head><title>t</title></head><body><p>Table 1.</p>", 0), 0u);
  EXPECT_NE(out.find("</table></div><p>end</p></body></html>"), std::string::npos);
}

TEST(LongTables, CutsKeepRowSpansTogetherAndReopenBodySections) {
  // Row 99 spans three rows: the cut waits until row 102.
  std::string rows =
      TestRows(0, 99) + "<tr id=\"r99\"><td rowspan=\"3\">group</td><td>0.5</td></tr>\n" + TestRows(100, 450);
  EXPECT_EQ(BlockFirstRows(SplitLongTables(TestPage("<table>" + rows + "</table>"))),
            (std::vector<int>{0, 102, 202, 302, 402}));

  // A span to the end of its section holds the cuts until the next section.
  rows = TestRows(0, 50) + "<tr id=\"r50\"><td rowspan=\"0\">all</td><td>0.5</td></tr>\n" + TestRows(51, 250);
  EXPECT_EQ(BlockFirstRows(SplitLongTables(TestPage("<table><tbody>" + rows + "</tbody><tbody class=\"g\">" +
                                                    TestRows(250, 450) + "</tbody></table>"))),
            (std::vector<int>{0, 250, 350}));

  // A block cut inside a section opens it again with its attributes; a block
  // that begins with a section takes that section's own tag.
  const std::string out =
      SplitLongTables(TestPage("<table><tbody class=\"g1\">" + TestRows(0, 100) + "</tbody><tbody class=\"g2\">" +
                               TestRows(100, 300) + "</tbody></table>"));
  EXPECT_EQ(BlockFirstRows(out), (std::vector<int>{0, 100, 200}));
  EXPECT_EQ(CountOf(out, "<tbody class=\"g1\">"), 1u);
  EXPECT_EQ(CountOf(out, "<tbody class=\"g2\">"), 2u);
  const size_t reopened = out.find("<tbody class=\"g2\">", out.find("<tbody class=\"g2\">") + 1);
  ASSERT_NE(reopened, std::string::npos);
  EXPECT_EQ(out.find("<tr id=\"r", reopened), out.find("<tr id=\"r200\""));
  EXPECT_EQ(RowIdsInOrder(out), Range(0, 300));
}

TEST(LongTables, EveryBlockOpensWithHiddenCopiesOfTheRowsWithTheWidestCells) {
  std::string rows = TestRows(0, 450);
  const auto replace = [&](int K, const std::string& Row) {
    const std::string old = TestRow(K);
    rows.replace(rows.find(old), old.size(), Row);
  };
  replace(321, TestRow(321, "a much longer taxon name than all the others"));
  replace(77, "<tr id=\"r77\" style=\"font-weight:bold\"><td>Pseudomonas_aeruginosa_PAO1</td><td>0.5</td></tr>\n");
  replace(5, "<tr id=\"r5\"><td colspan=\"2\">a note across both columns of the table</td></tr>\n");
  const std::string out = SplitLongTables(TestPage("<table><tbody class=\"g\">" + rows + "</tbody></table>"));
  // The copies keep the row's own style (a bold row is wider), lose its id,
  // and come first in each block's section, an even number of them.
  const std::string copies =
      "<tr style=\"visibility:collapse\" aria-hidden=\"true\"><td>taxon_0</td><td>0.5</td></tr>"
      "<tr style=\"visibility:collapse\" aria-hidden=\"true\"><td colspan=\"2\">a note across both columns of the "
      "table</td></tr>"
      "<tr style=\"font-weight:bold;visibility:collapse\" aria-hidden=\"true\"><td>Pseudomonas_aeruginosa_PAO1</td>"
      "<td>0.5</td></tr>"
      "<tr style=\"visibility:collapse\" aria-hidden=\"true\"><td>a much longer taxon name than all the others</td>"
      "<td>0.5</td></tr>";
  EXPECT_EQ(CountOf(out, "<tbody class=\"g\">" + copies), 5u) << out.substr(0, 1500);
  EXPECT_EQ(CountOf(out, "visibility:collapse") % 2, 0u);
  EXPECT_EQ(RowIdsInOrder(out), Range(0, 450));
}

TEST(LongTables, ReadsMarkupAsABrowserDoes) {
  struct TCase {
    const char* Name;
    std::string Table;
    size_t Blocks;
  };
  std::string upper, unclosed, quoted, commented;
  for (int k = 0; k < 450; ++k) {
    const std::string id = std::to_string(k);
    upper += "<TR id=\"r" + id + "\"><TD>taxon_" + id + "</TD></TR>";
    unclosed += "<tr id=\"r" + id + "\"><td>taxon_" + id + "<td>0.5\n";
    quoted += "<tr id=\"r" + id + "\" title=\"a>b <tr> <table>\"><td>x</td></tr>";
    commented += "<!-- <tr><td>not a row</td></tr> -->" + TestRow(k);
  }
  const TCase cases[] = {
      {"upper-case tags", "<TABLE>" + upper + "</TABLE>", 5},
      {"omitted end tags", "<table>" + unclosed + "</table>", 5},
      {"quoted '>' and tags in attributes", "<table>" + quoted + "</table>", 5},
      {"rows in comments", "<table>" + commented + "</table>", 5},
      {"a short table before a long one",
       "<table>" + TestRows(0, 10) + "</table><table>" + TestRows(10, 460) + "</table>", 5},
  };
  for (const TCase& c : cases) {
    const std::string out = SplitLongTables(TestPage(c.Table));
    EXPECT_EQ(CountOf(out, std::string("<div ") + PageBlockAttribute), c.Blocks) << c.Name;
    const std::vector<int> ids = RowIdsInOrder(out);
    EXPECT_EQ(ids, Range(ids.empty() ? 0 : ids.front(), ids.empty() ? 0 : ids.front() + static_cast<int>(ids.size())))
        << c.Name;
  }
  // Two long tables: two groups of blocks, one set of block rules.
  const std::string two = SplitLongTables(
      TestPage("<table>" + TestRows(0, 300) + "</table><p>and</p><table>" + TestRows(300, 600) + "</table>"));
  EXPECT_EQ(CountOf(two, std::string("<div ") + PageBlockAttribute + "=\"1\""), 3u);
  EXPECT_EQ(CountOf(two, std::string("<div ") + PageBlockAttribute + "=\"2\""), 3u);
  EXPECT_EQ(CountOf(two, "<style>"), 1u);
  EXPECT_EQ(RowIdsInOrder(two), Range(0, 600));
}

TEST(LongTables, TablesItShouldNotSplitStayAsTheyAre) {
  const std::string rows = TestRows(0, 450);
  const std::string cases[] = {
      TestPage("<p>no table</p>"),
      TestPage("<table>" + TestRows(0, MinRowsToSplit - 1) + "</table>"),
      // A long table nested in a cell stays inside it; the outer table is short.
      TestPage("<table><tr><td><table>" + rows + "</table></td></tr></table>"),
      TestPage("<table>" + rows + "<tr><td><script>document.write('x')</script></td></tr></table>"),
      TestPage("<table><tfoot><tr><td>total</td></tr></tfoot>" + rows + "</table>"),
      TestPage("<table><td>a cell without a row</td>" + rows + "</table>"),
      TestPage("<table>" + rows + "<thead><tr><td>late head</td></tr></thead></table>"),
      TestPage("<table>" + rows + "<caption>late caption</caption></table>"),
      TestPage("<!-- <table>" + rows + "</table> -->"),
      TestPage("<script>var s = '<table>" + TestRows(0, 300) + "</table>';</script>"),
      TestPage("<table>" + rows),  // never closed
      TestPage("<!-- unclosed <table>" + rows + "</table>"),
      TestPage("<table>" + rows + "</table><p title=\"unclosed"),
      TestPage("<table>" + rows + "</table><textarea>unclosed"),
  };
  for (const std::string& page : cases) EXPECT_EQ(SplitLongTables(page), page) << page.substr(0, 120);
}

}  // namespace
}  // namespace zova
