/*
 * Puts a Content-Security-Policy meta element into the HTML of a generated page.
 * SecuredGeneratedPage ties the steps together: when tables are split, one nonce goes both to
 * SplitLongTables, which writes it into its script tags, and to the policy that admits those
 * scripts. If the two differed, the browser would refuse the scripts. No state is kept between
 * calls.
 */
#include "browser/page_policy.h"

#include <array>
#include <cctype>
#include <random>

#include "browser/html_text.h"
#include "browser/long_tables.h"

namespace zova {

namespace {

// Only Text is folded, so Word must be in lower case. At must not exceed Text.size(), or the
// unsigned subtraction wraps.
bool StartsWithNoCase(std::string_view Text, size_t At, std::string_view Word) {
  if (Text.size() - At < Word.size()) return false;
  for (size_t i = 0; i < Word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(Text[At + i])) != Word[i]) return false;
  return true;
}

// Where the policy goes: just after the head's start tag, else after the
// doctype, else 0.
size_t PolicyPosition(std::string_view Html) {
  for (size_t lt = Html.find('<'); lt != std::string_view::npos; lt = Html.find('<', lt + 1)) {
    if (!StartsWithNoCase(Html, lt, "<head")) continue;
    const size_t after = lt + 5;
    // "<header>" also begins with "<head"; its next character, 'e', rules it out here.
    if (after < Html.size() && Html[after] != '>' && !std::isspace(static_cast<unsigned char>(Html[after]))) continue;
    const size_t gt = Html.find('>', lt);
    return gt == std::string_view::npos ? 0 : gt + 1;
  }
  size_t start = Html.find_first_not_of(" \t\r\n");
  if (start != std::string_view::npos && StartsWithNoCase(Html, start, "<!doctype")) {
    const size_t gt = Html.find('>', start);
    // The doctype has to stay ahead of the inserted element, or the browser would lay the page out
    // in quirks mode.
    if (gt != std::string_view::npos) return gt + 1;
  }
  return 0;
}

}  // namespace

std::string GeneratedPagePolicy(std::string_view ScriptNonce) {
  std::string policy =
      "default-src 'none'; style-src 'unsafe-inline'; img-src data:; font-src data:; base-uri 'none'; "
      "form-action 'none'";
  // Without a script-src, scripts fall back to default-src 'none' and are blocked.
  if (!ScriptNonce.empty()) policy += "; script-src 'nonce-" + std::string(ScriptNonce) + "'";
  return policy;
}

std::string WithSecurityPolicy(std::string_view Html, std::string_view Policy) {
  const size_t at = PolicyPosition(Html);
  std::string out;
  out.reserve(Html.size() + Policy.size() + 64);
  out.append(Html.substr(0, at));
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + EscapeHtml(Policy) + "\">";
  out.append(Html.substr(at));
  return out;
}

std::string NewScriptNonce() {
  std::random_device device;
  std::array<unsigned char, 16> bytes{};
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const uint32_t v = device();
    // Each draw fills four bytes, lowest first, so four draws fill the array.
    for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<unsigned char>(v >> (8 * k));
  }
  // 16 bytes encode to 24 characters ending in "=="; dropping the padding leaves 22.
  std::string nonce = Base64Encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  while (!nonce.empty() && nonce.back() == '=') nonce.pop_back();
  return nonce;
}

std::string SecuredGeneratedPage(std::string_view Html, bool SplitTables) {
  if (!SplitTables) return WithSecurityPolicy(Html, GeneratedPagePolicy({}));
  const std::string nonce = NewScriptNonce();
  return WithSecurityPolicy(SplitLongTables(Html, nonce), GeneratedPagePolicy(nonce));
}

}  // namespace zova
