/*
 * Packs an edited tree and its name map into text with two nested layers of quoting, and unpacks
 * them in the reverse order. The inner layer separates the name lines, the outer one the two
 * parts. The two free functions at the end keep no state and work on names alone.
 */
#include "trees/tree_input_session.h"

#include <fmt/format.h>

#include "common/errors.h"
#include "common/string_utils.h"

namespace zova {

namespace {

// Doubling lets a reader tell a quote character within the text from the one that closes it; with
// C = '^', a^b becomes a^^b.
std::string Doubled(const std::string& Text, char C) {
  std::string out;
  out.reserve(Text.size());
  for (char ch : Text) {
    if (ch == C) out += C;
    out += ch;
  }
  return out;
}

bool HasKey(const TStringList& List, const std::string& Key) {
  for (int32_t i = 0; i < List.Count(); ++i)
    if (SameText(List.Names(i), Key)) return true;
  return false;
}

}  // namespace

void TTreeInputSession::FillUsingNamesList(const TStringList& List) {
  SessionNames.Clear();
  for (const std::string& x : List) SessionNames.Add(fmt::format("{}={}", x, x));
}

std::string TTreeInputSession::Serialize() const {
  std::string Names;
  for (int32_t i = 0; i < SessionNames.Count(); ++i) {
    if (i > 0) Names += '+';
    Names += '^';
    Names += Doubled(SessionNames[i], '^');
    Names += '^';
  }
  // Names is quoted a second time because its lines may themselves hold double quotes.
  return "\"" + Doubled(SessionNewick, '"') + "\">\"" + Doubled(Names, '"') + "\"";
}

void TTreeInputSession::Deserialize(const std::string& Text) {
  TStringList Parts;
  Parts.SetDelimiter('>');
  Parts.SetQuoteChar('"');
  Parts.SetStrictDelimiter(false);
  Parts.SetDelimitedText(Text);
  // Checked before any member is written, so a wrong part count leaves the session as it was.
  if (Parts.Count() != 2) throw EZovaError("Invalid or corrupt session");
  SessionNewick = Parts[0];
  TStringList Names;
  Names.SetDelimiter('+');
  Names.SetQuoteChar('^');
  Names.SetStrictDelimiter(false);
  Names.SetDelimitedText(Parts[1]);
  SessionNames.Assign(Names);
}

std::string NextRecentTreeKey(std::string& TreeName, bool IsEdited, const TStringList& RecentTrees) {
  std::string Key = TreeName;
  bool Edited = false;
  if (const size_t p = TreeName.find("(edited)"); p != std::string::npos) {
    TreeName.erase(p);
    while (!TreeName.empty() && TreeName.back() == ' ') TreeName.pop_back();
    Edited = true;
  }
  if (const size_t p = TreeName.find("::"); p != std::string::npos) TreeName.erase(p);
  // With "Tree::1" given and already listed, TreeName is now "Tree"; n = 1 rebuilds the taken key
  // and n = 2 gives "Tree::2".
  for (int n = 1; HasKey(RecentTrees, Key) || HasKey(RecentTrees, Key + EditedKeySuffix); ++n)
    Key = fmt::format("{}::{}", TreeName, n);
  if (IsEdited || Edited) Key += EditedKeySuffix;
  return Key;
}

std::string SanitizeNameForMatching(const std::string& Name) {
  std::string out = Name;
  for (char& ch : out) {
    const auto c = static_cast<unsigned char>(ch);
    // Spelled-out ASCII ranges keep the result independent of the locale.
    const bool Keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!Keep) ch = '_';
  }
  return out;
}

}  // namespace zova
