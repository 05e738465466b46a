// The security policy of generated pages: where it goes in a page, what it
// allows, and the nonce of the long pages' own scripts.

#include "browser/page_policy.h"

#include <gtest/gtest.h>

#include <string>

#include "browser/long_tables.h"

namespace zova {
namespace {

// The search resumes one character after each hit, so overlapping occurrences count as well: "aa"
// is found twice in "aaa".
size_t Count(const std::string& Text, const std::string& Part) {
  size_t n = 0;
  for (size_t p = Text.find(Part); p != std::string::npos; p = Text.find(Part, p + 1)) ++n;
  return n;
}

TEST(PagePolicy, GoesFirstIntoTheHeadOrBeforeAnyContent) {
  // The policy is passed in with plain single quotes and expected back with character references,
  // because it is written into an HTML attribute; a browser decodes them when it reads the value.
  const std::string meta = "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src &#39;none&#39;\">";
  struct TCase {
    std::string Html, Expected;
  };
  const TCase cases[] = {
      {"<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"><title>T</title></head><body>x</body>",
       "<!DOCTYPE html>\n<html lang=\"en\">\n<head>" + meta +
           "\n<meta charset=\"utf-8\"><title>T</title></head><body>x</body>"},
      {"<HTML><HEAD class=\"a\"><TITLE>T</TITLE></HEAD></HTML>",
       "<HTML><HEAD class=\"a\">" + meta + "<TITLE>T</TITLE></HEAD></HTML>"},
      // A header element is not the head.
      {"<!doctype html><body><header>h</header></body>", "<!doctype html>" + meta + "<body><header>h</header></body>"},
      {"<p>Name</p>", meta + "<p>Name</p>"},
      {"", meta},
  };
  // The tag goes right after the head's start tag, whatever its letter case or attributes,
  // otherwise after the doctype, otherwise to the very start, so an empty page becomes the tag
  // alone.
  for (const TCase& c : cases) EXPECT_EQ(WithSecurityPolicy(c.Html, "default-src 'none'"), c.Expected) << c.Html;
}

TEST(PagePolicy, AllowsNothingFromOutsideAndOnlyScriptsWithTheNonce) {
  const std::string none = GeneratedPagePolicy({});
  // With start position 0, rfind can only match at the beginning, which makes this a prefix check.
  EXPECT_EQ(none.rfind("default-src 'none';", 0), 0u) << none;
  EXPECT_EQ(none.find("script-src"), std::string::npos) << none;
  for (const char* never : {"http", "*", "'self'", "unsafe-eval", "file:"})
    EXPECT_EQ(none.find(never), std::string::npos) << never << " in " << none;
  const std::string withNonce = GeneratedPagePolicy("abc");
  EXPECT_NE(withNonce.find("; script-src 'nonce-abc'"), std::string::npos) << withNonce;
  // The full policy compared at the end of these tests shows where the single hit belongs: in
  // style-src.
  EXPECT_EQ(Count(withNonce, "unsafe-inline"), 1u) << "styles only: " << withNonce;

  const std::string a = NewScriptNonce(), b = NewScriptNonce();
  EXPECT_NE(a, b);
  // 22 characters is the length of 16 bytes in base64 without padding: 128 bits at 6 bits per
  // character, rounded up.
  EXPECT_EQ(a.size(), 22u);
  EXPECT_EQ(a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"), std::string::npos);
}

TEST(PagePolicy, ALongPagesOwnScriptsCarryItsNonceAndNothingElseDoes) {
  std::string rows;
  for (int k = 0; k < 3 * RowsPerBlock; ++k) rows += "<tr><td>t" + std::to_string(k) + "</td></tr>";
  const std::string html = "<html><head><title>T</title></head><body><script>alert(1)</script><table>" + rows +
                           "</table><table>" + rows + "</table></body></html>";
  const std::string page = SecuredGeneratedPage(html, true);
  const size_t at = page.find("'nonce-");
  ASSERT_NE(at, std::string::npos) << page.substr(0, 400);
  // The offset 7 skips the quote and "nonce-"; the value then runs to the closing quote.
  const std::string nonce = page.substr(at + 7, page.find('\'', at + 7) - at - 7);
  EXPECT_EQ(nonce.size(), 22u);
  EXPECT_EQ(Count(page, "<script nonce=\"" + nonce + "\">"), 2u) << "one joining script per split table";
  EXPECT_EQ(Count(page, "<script>alert(1)</script>"), 1u) << "the page's own script gets no nonce";
  // A policy in a meta tag does not govern what stands before it, so it has to precede the rest of
  // the head.
  EXPECT_LT(page.find("Content-Security-Policy"), page.find("<title>"));
  EXPECT_EQ(SecuredGeneratedPage(html, true).find(nonce), std::string::npos) << "a fresh nonce per page";

  // A short page (a data address) has no script of the program's: none runs.
  const std::string shortPage = SecuredGeneratedPage("<html><head></head><body>x</body></html>", false);
  // The whole page is compared, so an added or reordered directive fails here. Without script-src,
  // scripts fall under default-src 'none'.
  EXPECT_EQ(shortPage,
            "<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"" +
                std::string("default-src &#39;none&#39;; style-src &#39;unsafe-inline&#39;; img-src data:; font-src "
                            "data:; base-uri &#39;none&#39;; form-action &#39;none&#39;") +
                "\"></head><body>x</body></html>");
}

}  // namespace
}  // namespace zova
