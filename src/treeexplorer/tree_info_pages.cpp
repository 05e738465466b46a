/*
 * Keeps each page as plain text lines and works out grid cells, headings, copied text and the
 * widest name from them on demand. The Display methods replace a page's lines as a whole, and the
 * reading methods interpret whatever is stored at that moment. Grid row r is line r - 1, since row
 * 0 is the column header. A line with a blank name is treated as a heading throughout.
 */
#include "treeexplorer/tree_info_pages.h"

#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

namespace {

constexpr char EqualsMark[] = ":::EQUALS:::";

std::string RowLine(const TInfoRow& Row) { return Row.Name + "=" + Row.Value; }

void ReplaceAll(std::string& S, const std::string& From, const std::string& To) {
  // The search resumes after the inserted text, so a replacement that contains From is not
  // replaced again. From must not be empty, since an empty text is found at every position.
  for (size_t p = S.find(From); p != std::string::npos; p = S.find(From, p + To.size())) S.replace(p, From.size(), To);
}

}  // namespace

const char* TreeInfoPageCaption(TTreeInfoPage Page) {
  switch (Page) {
    case TTreeInfoPage::General:
      return "GENERAL";
    case TTreeInfoPage::Tree:
      return "TREE";
    case TTreeInfoPage::Branch:
      return "BRANCH";
    case TTreeInfoPage::AncState:
      return "CHARACTER STATES";
    case TTreeInfoPage::AncRate:
      return "RATES";
    case TTreeInfoPage::Summary:
      return "SUMMARY";
  }
  return "";
}

void TTreeInfoPages::DisplayGeneralInfo(const TStringList& Lines) {
  if (Suspended) return;
  TStringList& l = Mutable(TTreeInfoPage::General);
  l.Assign(Lines);
  for (int32_t i = l.Count() - 1; i >= 0; --i) {
    std::string s = Trim(l[i]);
    // An underlined heading ("Data===") becomes the plain heading.
    if (s.find("===") != std::string::npos) s = Trim(s.substr(0, s.find('=')));
    l.Put(i, s);
  }
  // Runs after the cleanup, so lines are compared in their trimmed form. Going from the end keeps
  // the first occurrence and leaves the indexes still to be visited valid: "A", "B", "a" loses the
  // last line. Repeated blank lines also shrink to one.
  for (int32_t i = l.Count() - 1; i >= 0; --i)
    for (int32_t j = 0; j < i; ++j)
      if (SameText(l[j], l[i])) {
        l.Delete(i);
        break;
      }
  ActivePage = TTreeInfoPage::General;
}

void TTreeInfoPages::DisplayAnalysisInfo(const TStringList& Lines) {
  if (Suspended) return;
  Mutable(TTreeInfoPage::Summary).Assign(Lines);
}

void TTreeInfoPages::DisplayTreeInfo(const std::vector<TInfoRow>& Rows) {
  if (Suspended) return;
  TStringList& l = Mutable(TTreeInfoPage::Tree);
  l.Clear();
  for (const TInfoRow& r : Rows) l.Add(RowLine(r));
}

void TTreeInfoPages::DisplayBranchInfo(const std::vector<TInfoRow>& Rows, const TStringList& Taxa) {
  if (Suspended) return;
  TStringList& l = Mutable(TTreeInfoPage::Branch);
  l.Clear();
  for (const TInfoRow& r : Rows) l.Add(RowLine(r));
  if (!Taxa.IsEmpty()) {
    // Has no "=", so the grid shows it as a heading; 1234 taxa read "1,234 taxa in clade:".
    l.Add(FormatFloatN(Taxa.Count(), 0) + " taxa in clade:");
    for (const std::string& t : Taxa) l.Add("TIP_NAME=" + t);
  }
}

void TTreeInfoPages::DisplayAncState(const std::vector<TInfoRow>& Rows) {
  if (Suspended) return;
  TStringList& l = Mutable(TTreeInfoPage::AncState);
  l.Clear();
  // A row with empty name and value is stored as "=". Only such lines at the end are removed
  // below; those between filled rows keep their place.
  for (const TInfoRow& r : Rows) l.Add(RowLine(r));
  while (!l.IsEmpty() && l[l.Count() - 1] == "=") l.Delete(l.Count() - 1);
}

void TTreeInfoPages::DisplayAncRate(const std::vector<TInfoRow>& Rows) {
  if (Suspended) return;
  TStringList& l = Mutable(TTreeInfoPage::AncRate);
  l.Clear();
  for (const TInfoRow& r : Rows) l.Add(RowLine(r));
  while (!l.IsEmpty() && l[l.Count() - 1] == "=") l.Delete(l.Count() - 1);
}

bool TTreeInfoPages::IsHeadingRow(TTreeInfoPage Page, int32_t Row) const {
  const TStringList& l = Lines(Page);
  if (Row < 1 || Row > l.Count()) return false;
  return Trim(l.Names(Row - 1)).empty();
}

std::string TTreeInfoPages::CellText(TTreeInfoPage Page, int32_t Col, int32_t Row) const {
  // Answered before the page is consulted, so an empty page still has its column titles.
  if (Row == 0) return Col == 0 ? "Name" : "Value";
  const TStringList& l = Lines(Page);
  if (Row < 1 || Row > l.Count()) return {};
  const std::string& line = l[Row - 1];
  const std::string name = l.Names(Row - 1);
  std::string s;
  if (Col == 0)
    s = Trim(name).empty() ? line : name;
  else
    s = Trim(name).empty() ? std::string("\n") : l.ValueFromIndex(Row - 1);
  if (!s.empty()) {
    // The marks must be restored before the model name is compared, because a stored
    // "Tamura:::EQUALS:::Nei model" matches only once it reads "Tamura=Nei model".
    ReplaceAll(s, EqualsMark, "=");
    s = PutBackDisallowedChars(s);
    if (Trim(s) == "Tamura=Nei model") s = "Tamura-Nei model";
  }
  return s;
}

std::string TTreeInfoPages::SelectedText(TTreeInfoPage Page, int32_t Left, int32_t Top, int32_t Right,
                                         int32_t Bottom) const {
  if (Top < 0 || Left < 0) return {};
  std::string text;
  for (int32_t r = Top; r <= Bottom; ++r) {
    for (int32_t c = Left; c <= Right; ++c) text += "\t" + CellText(Page, c, r);
    // Trims all text gathered so far, which drops the line feed a heading puts in column 1;
    // otherwise each heading would be followed by an empty line. It also removes the first row's
    // leading tab, while later rows keep theirs.
    text = Trim(text) + "\n";
  }
  return Trim(text);
}

std::string TTreeInfoPages::LongestName(TTreeInfoPage Page) const {
  const TStringList& l = Lines(Page);
  if (l.IsEmpty()) return {};
  // Headings have empty names and so do not widen the column. Lengths are in bytes of the stored
  // form, where an "=" mark counts as 12.
  std::string longest = l.Names(0);
  for (int32_t i = l.Count() - 1; i >= 1; --i) {
    const std::string n = l.Names(i);
    if (n.size() > longest.size()) longest = n;
  }
  return longest;
}

}  // namespace zova
