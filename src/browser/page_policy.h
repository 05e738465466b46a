#pragma once
// The content security policy of the pages the program generates (result
// and caption pages): such a page shows the user's data (sequence names,
// file names), so even markup that slipped through its escaping must not
// load anything or run a script. Nothing comes from the network or from
// files, styles are the page's own, pictures and fonts come only inline
// (data:), and the only scripts that run are the program's own, which carry
// the page's nonce. (The browser window's own reading scripts run apart
// from the page and are not bound by its policy.)

#include <string>
#include <string_view>

namespace zova {

// The policy; scripts only with ScriptNonce, none when it is empty.
std::string GeneratedPagePolicy(std::string_view ScriptNonce);

// Html with Policy as the first element of its head (after "<head>" when
// the page has one, else after its doctype, else at its start).
std::string WithSecurityPolicy(std::string_view Html, std::string_view Policy);

// A fresh random nonce (22 characters of Base64).
std::string NewScriptNonce();

// A generated page as the browser gets it: with its policy, and when it is
// streamed (SplitTables) with its long tables split into blocks whose
// joining scripts carry the page's nonce.
std::string SecuredGeneratedPage(std::string_view Html, bool SplitTables);

}  // namespace zova
