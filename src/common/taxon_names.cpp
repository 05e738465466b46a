/*
 * Cleans taxon names, finds them in lists and rewrites them for output as Newick, fixed-width text
 * or window captions. The cleaning functions edit the caller's string in place and share the small
 * helpers at the top, which treat each byte at or below the blank as white space. They end with a
 * right trim, because cutting to a maximum length can leave a blank at the end. The output
 * functions return new strings and do not call the cleaners, so characters that cleaning would
 * blank out can still reach them.
 */
#include "common/taxon_names.h"

#include <algorithm>

#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

bool IsAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative there and
// count as control characters.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

void TrimInPlace(std::string& s) {
  const std::string_view v = TrimView(s);
  if (v.size() == s.size()) return;
  s = std::string(v);
}

void TrimRightInPlace(std::string& s) {
  size_t e = s.size();
  while (e > 0 && IsBlankOrControl(s[e - 1])) --e;
  s.resize(e);
}

// Every run of characters at or below the blank shrinks to its first character.
void CollapseRuns(std::string& s) {
  // The write index w never passes the read index r, so the string is compacted in place without
  // overwriting unread characters.
  size_t w = 0;
  bool inRun = false;
  for (size_t r = 0; r < s.size(); ++r) {
    const char c = s[r];
    if (IsBlankOrControl(c)) {
      if (inRun) continue;
      inRun = true;
    } else {
      inRun = false;
    }
    s[w++] = c;
  }
  s.resize(w);
}

}  // namespace

bool IsValidTaxaNameChar(char Ch) {
  if (IsAlnum(Ch)) return true;
  switch (Ch) {
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '.':
    case '/':
    case ':':
    case '=':
    case '\\':
    case '|':
      return true;
    default:
      return false;
  }
}

bool IsValidTaxaNameStartChar(char Ch) { return IsAlnum(Ch) || Ch == '+' || Ch == '-' || Ch == '.'; }

void TrimTaxaName(std::string& Name) {
  TrimInPlace(Name);
  if (Name.empty()) return;
  // Leading characters are judged by the stricter start rule: "(*)ab" turns into blanks plus "ab"
  // and is trimmed to "ab". A name without a valid start character ends up empty, and the steps
  // below then do nothing.
  size_t start = 0;
  while (start < Name.size() && !IsValidTaxaNameStartChar(Name[start])) Name[start++] = ' ';
  TrimInPlace(Name);
  // Starts at 1 because the first character has already passed the start rule.
  for (size_t i = 1; i < Name.size(); ++i)
    if (!IsValidTaxaNameChar(Name[i])) Name[i] = ' ';
  TrimInPlace(Name);
  CollapseRuns(Name);
  if (Name.size() > static_cast<size_t>(MaxTaxaNameLength)) Name.resize(MaxTaxaNameLength);
  TrimRightInPlace(Name);
}

void TrimTaxaName2(std::string& Name) { TrimTaxaName(Name); }

std::string TrimmedTaxaName(std::string Name) {
  TrimTaxaName(Name);
  return Name;
}

// Two passes, so an entry equal to Name as written wins over an earlier one that matches only
// after cleaning. The second pass cleans each entry again as it goes.
int32_t IndexOfTaxonName(const TStringList& Names, const std::string& Name) {
  for (int32_t i = 0; i < Names.Count(); ++i)
    if (SameText(Names[i], Name)) return i;
  const std::string Want = TrimmedTaxaName(Name);
  // Without this exit, an empty Want would match the first entry that also cleans to nothing.
  if (Want.empty()) return -1;
  for (int32_t i = 0; i < Names.Count(); ++i)
    if (SameText(TrimmedTaxaName(Names[i]), Want)) return i;
  return -1;
}

void TrimName(std::string& Name, int32_t MaxLength) {
  TrimInPlace(Name);
  for (char& c : Name)
    if (c == '_') c = ' ';
  CollapseRuns(Name);
  if (MaxLength > 0 && Name.size() > static_cast<size_t>(MaxLength)) Name.resize(static_cast<size_t>(MaxLength));
  TrimRightInPlace(Name);
}

void TrimNameWithAllowAlphaNum(std::string& Name, int32_t MaxLength) {
  // Blanking comes before trimming so that punctuation at the ends goes too: "(ab)--c" gives "ab
  // c".
  for (char& c : Name)
    if (!IsAlnum(c)) c = ' ';
  TrimInPlace(Name);
  CollapseRuns(Name);
  if (MaxLength > 0 && Name.size() > static_cast<size_t>(MaxLength)) Name.resize(static_cast<size_t>(MaxLength));
  TrimRightInPlace(Name);
}

std::string OtuNameToZovaStr(std::string_view Name) {
  std::string s(TrimView(Name));
  for (char& c : s)
    if (c == ' ') c = '_';
  return s;
}

std::string NewickCompatibleName(std::string_view Name) {
  std::string s;
  for (char c : TrimView(Name)) {
    if (c == '(' || c == ')' || c == ':' || c == ';') continue;
    s += (c == ' ') ? '_' : c;
  }
  return s;
}

std::string AddTaxaNameToNewickString(std::string_view Name, std::string_view Newick) {
  const std::string_view tree = TrimView(Newick);
  const size_t semi = tree.find(';');
  if (semi == std::string_view::npos) {
    Dialogs().MessageDlg("Invalid Newick tree; no semi-colon found.", TMsgDlgType::mtWarning, {mbOK}, 0);
    return "(," + std::string(Name) + ");";
  }
  // Text from the first semicolon on is dropped: "(a,b);" with C gives "((a,b),C);".
  return "(" + std::string(tree.substr(0, semi)) + "," + std::string(Name) + ");";
}

std::string MakePrettyTaxonNameString(std::string_view Name, int32_t Width) {
  if (Width <= 0) return {};
  const auto w = static_cast<size_t>(Width);
  if (Name.size() <= w) return std::string(Name) + std::string(w - Name.size(), ' ');
  // The marker takes 5 characters and head and tail share the rest: Width 20 gives 8 + 5 + 7.
  // Below Width 5 one of them is negative.
  const int32_t head = Width / 2 - 2;
  const int32_t tail = Width - head - 5;
  if (head < 0 || tail < 0) return std::string(Name.substr(0, w));  // too narrow for the ellipsis
  return std::string(Name.substr(0, static_cast<size_t>(head))) + "[...]" +
         std::string(Name.substr(Name.size() - static_cast<size_t>(tail)));
}

std::string MakePrettyString(std::string_view S, int32_t Width) {
  std::string s(S);
  const size_t target = static_cast<size_t>(std::max<int32_t>(0, std::min<int32_t>(Width, 40)));
  if (s.size() < target) s.append(target - s.size(), ' ');
  return s;
}

std::string ConvertToZovaWinCaption(std::string_view Caption) {
  return VER_ZOVA_WIN_CAPTION_PREFIX() + ": " + std::string(TrimView(Caption));
}

}  // namespace zova
