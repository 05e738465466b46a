/*
 * Pins down the exact text produced for pages: the placeholder page, data addresses, escaped
 * strings and option pages built from a template. Expected values are written out in full or read
 * from a JSON fixture, so a change of a single byte fails. The last test writes real files,
 * because the number in a page's name depends on what the folder already holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "browser/html_options.h"
#include "browser/html_text.h"
#include "browser/placeholder_page.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that bytes arrive unchanged. A file that cannot be opened yields an empty
// string, not an error.
std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PlaceholderPage, IsTheFixedOneLinePage) {
  const std::string page = HtmlPlaceholderString();
  EXPECT_EQ(page,
            "<html><head><style type=\"text/css\">body { font-family: Arial, Helvetica, sans-serif; "
            "color:#bc4650;background-color: #F2F2F2;font-size: 14px; text-align: center;margin: 20px 0px 2px 0px; "
            "}</style></head><body><h4>Please Wait...</h4><p>Intializing ZOVA Resources</body></html>");
  EXPECT_EQ(page.find('\n'), std::string::npos);
}

// The addresses Python builds for the same texts (make_data_url_fixture.py).
TEST(HtmlDataUrl, EqualsPythonsEncodingByteForByte) {
  const auto cases = nlohmann::json::parse(ReadFile(std::string(ZOVA_TEST_DATA_DIR) + "/browser/data_urls.json"));
  // Keeps the loop from passing on an empty or shortened fixture.
  ASSERT_GE(cases.size(), 7u);
  for (const auto& c : cases)
    EXPECT_EQ(HtmlToDataUrl(c["html"].get<std::string>()), c["url"].get<std::string>()) << c["html"];
}

TEST(HtmlText, EscapesKeepOutsideTextInert) {
  // A name that tries to end the string, the script element or the markup.
  const std::string evil = "a\"b'c\\d</script><img src=x onerror=alert(1)>\ne";
  const std::string js = EscapeJsString(evil);
  // Angle brackets become \x3C and \x3E because an HTML parser ends a script element at "</script"
  // even inside a JavaScript string.
  EXPECT_EQ(js, "a\\\"b\\'c\\\\d\\x3C/script\\x3E\\x3Cimg src=x onerror=alert(1)\\x3E\\ne");
  // The three bytes are U+2028 in UTF-8, a line separator that older JavaScript does not accept
  // inside a string literal.
  EXPECT_EQ(EscapeJsString("x\xE2\x80\xA8y"), "x\\u2028y");
  EXPECT_EQ(EscapeHtml("<a href='x'>\"&\"</a>"), "&lt;a href=&#39;x&#39;&gt;&quot;&amp;&quot;&lt;/a&gt;");
}

TEST(OptionsTemplate, ScriptReplacesTheFirstPlaceholderInAnyCase) {
  // A template without the placeholder comes back unchanged and the script is dropped.
  EXPECT_EQ(InsertScriptIntoTemplate("<p>no place</p>", "x();"), "<p>no place</p>");
  EXPECT_EQ(InsertScriptIntoTemplate("a\n//ZOVA_JS_TEMPLATE_PLACEHOLDER\nb\n//ZOVA_JS_TEMPLATE_PLACEHOLDER\n", "x();"),
            "a\nx();\nb\n//ZOVA_JS_TEMPLATE_PLACEHOLDER\n");
  EXPECT_EQ(InsertScriptIntoTemplate("a //zova_js_template_placeholder b", "y();"), "a y(); b");
}

TEST(OptionsTemplate, PagesAreWrittenBesideTheTemplateWithTheNextFreeNumber) {
  test::TTempDir dir;
  const std::string tmpl = dir / "tree_options.html";
  std::ofstream(tmpl) << "<script>//ZOVA_JS_TEMPLATE_PLACEHOLDER</script>";
  // A page left behind by an earlier run pushes the number up.
  std::ofstream(dir / "tree_options-0.html") << "old";
  const std::string first = WriteOptionsPage(tmpl, "a();");
  // The first page now occupies number 1, so the same template gives 2.
  const std::string second = WriteOptionsPage(tmpl, "b();");
  EXPECT_EQ(fs::path(first).filename(), "tree_options-1.html");
  EXPECT_EQ(fs::path(second).filename(), "tree_options-2.html");
  EXPECT_EQ(ReadFile(first), "<script>a();</script>");
  EXPECT_EQ(ReadFile(dir / "tree_options-0.html"), "old");
  EXPECT_THROW(WriteOptionsPage(dir / "missing.html", "x"), std::exception);
}

}  // namespace
}  // namespace zova
