/*
 * Byte-based text helpers: trimming, case folding, splitting, comparing, padding, escaping and
 * regex replacement, plus a JavaScript fragment and UTF-8 output. They are free functions that
 * keep no state between calls; inputs mostly arrive as views and results are new strings, a new
 * TStringList, or a caller's list that is cleared first. Nearly all trimming goes through one
 * test, "at or below blank", and case-insensitive matching folds single characters with LowerChar.
 * Lengths, widths and positions count bytes, not letters; positions start at 0, and -1 means not
 * found.
 */
#include "common/string_utils.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <regex>
#include <unordered_set>

#include "common/error_handling.h"
#include "common/errors.h"

namespace zova {

namespace {

// The cast matters: where char is signed, bytes of 0x80 and up are negative, so without it the
// bytes of multi-byte letters would count as blank and be trimmed away.
inline bool AtOrBelowBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

int Sign(long double v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Finds Pattern in S from Start, optionally folding A-Z.
size_t FindFolded(std::string_view S, std::string_view Pattern, size_t Start) {
  if (Pattern.size() > S.size()) return std::string_view::npos;
  // The bound is written as a sum so that nothing is subtracted from an unsigned size. An empty
  // Pattern matches at Start as long as Start is not past the end of S.
  for (size_t i = Start; i + Pattern.size() <= S.size(); ++i) {
    size_t k = 0;
    while (k < Pattern.size() && LowerChar(S[i + k]) == LowerChar(Pattern[k])) ++k;
    if (k == Pattern.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace

// ---- Basics ----

std::string_view TrimView(std::string_view S) {
  size_t b = 0;
  size_t e = S.size();
  while (b < e && AtOrBelowBlank(S[b])) ++b;
  while (e > b && AtOrBelowBlank(S[e - 1])) --e;
  return S.substr(b, e - b);
}

std::string Trim(std::string_view S) { return std::string(TrimView(S)); }

std::string TrimLeft(std::string_view S) {
  size_t b = 0;
  while (b < S.size() && AtOrBelowBlank(S[b])) ++b;
  return std::string(S.substr(b));
}

std::string TrimRight(std::string_view S) {
  size_t e = S.size();
  while (e > 0 && AtOrBelowBlank(S[e - 1])) --e;
  return std::string(S.substr(0, e));
}

std::string LowerCase(std::string_view S) {
  std::string r(S);
  for (char& c : r) c = LowerChar(c);
  return r;
}

std::string UpperCase(std::string_view S) {
  std::string r(S);
  for (char& c : r) c = UpperChar(c);
  return r;
}

bool SameText(std::string_view A, std::string_view B) { return CompareText(A, B) == 0; }

// Compares folded bytes as unsigned values, so bytes of 0x80 and up sort after ASCII. When one
// text is the start of the other, the shorter sorts first: "ab" against "ABC" gives -1.
int CompareText(std::string_view A, std::string_view B) {
  const size_t n = std::min(A.size(), B.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(LowerChar(A[i]));
    const auto y = static_cast<unsigned char>(LowerChar(B[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
}

std::string ReplaceAll(std::string_view S, std::string_view From, std::string_view To) {
  // An empty From would be found at pos each time without moving pos forward, and the loop would
  // never end.
  if (From.empty()) return std::string(S);
  std::string r;
  r.reserve(S.size());
  size_t pos = 0;
  while (true) {
    const size_t hit = S.find(From, pos);
    if (hit == std::string_view::npos) break;
    r.append(S.substr(pos, hit - pos));
    r.append(To);
    // The search goes on behind the match in S, so inserted text is never searched again:
    // replacing "aa" by "a" in "aaaa" gives "aa", not "a".
    pos = hit + From.size();
  }
  r.append(S.substr(pos));
  return r;
}

// ---- Splitting ----

void SplitStr(std::string_view S, std::string_view Separator, TStringList& List, bool SkipBlank) {
  List.Clear();
  auto addPiece = [&](std::string_view piece) {
    if (SkipBlank && TrimView(piece).empty()) return;
    List.Add(std::string(piece));
  };
  // Without a separator the whole text is the one piece; searching for an empty separator would
  // never advance.
  if (Separator.empty()) {
    addPiece(S);
    return;
  }
  size_t pos = 0;
  while (true) {
    const size_t hit = S.find(Separator, pos);
    if (hit == std::string_view::npos) break;
    addPiece(S.substr(pos, hit - pos));
    pos = hit + Separator.size();
  }
  // The rest after the last separator is a piece even when empty, so an empty S yields one empty
  // line unless SkipBlank is set.
  addPiece(S.substr(pos));
}

TStringList SplitOnSingleChar(std::string_view S, char Delimiter, bool SkipBlank) {
  TStringList list;
  SplitStr(S, std::string_view(&Delimiter, 1), list, SkipBlank);
  return list;
}

// Unlike SplitStr, this trims each piece and treats a run of delimiters as one: "a,,b" gives "a"
// and "b". With MergeWhiteSpace, white space delimits as well. An exception is turned into a false
// result, and List may then hold only the pieces added so far.
bool SplitOnSingleCharFaster(std::string_view S, char Delimiter, TStringList& List, bool MergeWhiteSpace) {
  try {
    List.Clear();
    const std::string_view text = MergeWhiteSpace ? TrimView(S) : S;
    auto isDelim = [&](char c) { return c == Delimiter || (MergeWhiteSpace && IsWhiteSpaceChar(c)); };
    const size_t n = text.size();
    size_t tokenStart = 0;
    size_t i = 0;
    // The last character is never tested: it always belongs to the final piece.
    while (i + 1 < n) {
      if (isDelim(text[i])) {
        List.Add(Trim(text.substr(tokenStart, i - tokenStart)));
        while (i + 1 < n && isDelim(text[i])) ++i;
        tokenStart = i;
      } else {
        ++i;
      }
    }
    // For non-empty text tokenStart stays below n, so the last piece is empty only when the text
    // itself is; that case adds one empty line unless MergeWhiteSpace is set.
    const std::string_view last = text.substr(std::min(tokenStart, n));
    if (!last.empty())
      List.Add(Trim(last));
    else if (!MergeWhiteSpace)
      List.Add(std::string());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Skips a run of white space, then takes the run of other characters as a word, so no empty words
// arise. S must not view a line of List, which is cleared first.
void SplitOnWhiteSpace2(std::string_view S, TStringList& List) {
  List.Clear();
  const std::string_view text = TrimView(S);
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && IsWhiteSpaceChar(text[i])) ++i;
    const size_t start = i;
    while (i < n && !IsWhiteSpaceChar(text[i])) ++i;
    if (i > start) List.Add(std::string(text.substr(start, i - start)));
  }
}

TStringList SplitOnWhiteSpace(std::string_view S) {
  TStringList list;
  SplitOnWhiteSpace2(S, list);
  return list;
}

// Quotes switch splitting off and on and are themselves dropped: a "b c" d gives a, b c and d. An
// empty pair of quotes adds no item, and after an unclosed quote the rest stays in one token.
TStringList SplitOnWhiteSpaceRespQuotes(std::string_view S) {
  TStringList list;
  const std::string_view text = TrimView(S);
  bool inSingle = false;
  bool inDouble = false;
  std::string token;
  for (char c : text) {
    if (c == '\'') {
      inSingle = !inSingle;
    } else if (c == '"') {
      inDouble = !inDouble;
    } else if (IsWhiteSpaceChar(c) && !inSingle && !inDouble) {
      if (!token.empty()) list.Add(token);
      token.clear();
    } else {
      token += c;
    }
  }
  if (!token.empty()) list.Add(token);
  return list;
}

// ---- White space and captions ----

bool IsWhiteSpace(std::string_view S) { return S == " " || S == "\t" || S == "\r\n" || S == "\n" || S == "\r"; }

std::string ReplaceWhiteSpace(std::string_view S, char Replacement) {
  // Trimming comes first so that white space at the ends vanishes instead of turning into
  // Replacement. Inner white space is replaced one for one, so a run of three gives three
  // replacements.
  std::string r = Trim(S);
  for (char& c : r)
    if (IsWhiteSpaceChar(c)) c = Replacement;
  return r;
}

std::string RemoveWhiteSpace(std::string_view S) {
  std::string r;
  r.reserve(S.size());
  for (char c : S)
    if (!IsWhiteSpaceChar(c)) r += c;
  return r;
}

std::string StripSpaces(std::string_view S) {
  std::string r(S);
  r.erase(std::remove(r.begin(), r.end(), ' '), r.end());
  return r;
}

std::string StripGaps(std::string_view S) {
  std::string r(S);
  r.erase(std::remove(r.begin(), r.end(), '-'), r.end());
  return r;
}

std::string ReadableChar(char Ch) {
  switch (Ch) {
    case '\n':
      return "line feed";
    case '\r':
      return "carriage return";
    case '\t':
      return "tab";
    case ' ':
      return "blank";
    default:
      break;
  }
  // Taken as unsigned so that a high byte is reported as 128 to 255 and not as a negative number.
  const auto code = static_cast<unsigned char>(Ch);
  // A lone byte of a multi-byte letter is no more readable than a control code.
  if (code < 32 || code >= 127) return fmt::format("character code {}", code);
  return std::string(1, Ch);
}

std::string RemoveLineEndings(std::string_view S) {
  std::string r(S);
  std::replace(r.begin(), r.end(), '\n', ' ');
  return r;
}

void MinimizeCaptionWhiteSpace(TStringList& List) {
  if (List.Sorted()) {
    // A sorted list takes no line replacement: rebuild it (trimming keeps no order).
    std::vector<std::string> lines;
    for (const std::string& line : List) {
      std::string t = Trim(line);
      if (!t.empty()) lines.push_back(std::move(t));
    }
    // The lines were copied beforehand because clearing destroys them. Objects go with the old
    // lines, owned ones being deleted, and the rebuilt lines carry none.
    List.Clear();
    List.AddStrings(lines);
    return;
  }
  // From the last line to the first, so deletions do not shift unvisited lines;
  // surviving lines keep their objects.
  for (int32_t i = List.Count() - 1; i >= 0; --i) {
    std::string t = Trim(List[i]);
    if (t.empty())
      List.Delete(i);
    else
      List.Put(i, t);
  }
}

// Blank lines disappear and each remaining line ends in LF: " a ", an empty line and " b" become
// "a\nb\n". Text with nothing but blanks gives an empty string.
std::string CleanupZovaCaptionText(std::string_view S) {
  TStringList list;
  list.SetText(S);
  MinimizeCaptionWhiteSpace(list);
  return list.Text();
}

// Trims each line but, unlike CleanupZovaCaptionText, keeps one empty line of a run as a paragraph
// break: "a\n\n\nb" becomes "a\n\nb\n".
std::string MinimizeWhiteSpace(std::string_view S) {
  TStringList list;
  list.SetText(TrimView(S));
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(list.Count()));
  for (const std::string& line : list) lines.push_back(Trim(line));
  // From the end: an empty line that follows another empty line goes.
  for (size_t i = lines.size(); i-- > 1;)
    if (lines[i].empty() && lines[i - 1].empty()) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
  std::string r;
  for (const auto& line : lines) {
    r += line;
    r += '\n';
  }
  return r;
}

// Edits S in place. ":a # b" first becomes " a   b", then is trimmed and squeezed to "a b". Only a
// colon at the very front is replaced; later ones stay.
void ZovaSafeTrim(std::string& S) {
  S = Trim(S);
  if (!S.empty() && S[0] == ':') S[0] = ' ';
  for (char& c : S)
    if (c == '!' || c == '#') c = ' ';
  // A second trim is needed because the replacements above can leave new blanks at either end.
  S = Trim(S);
  std::string r;
  r.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    // Looks at the previous character of S, not of r, so the first character of each blank run is
    // the one that survives, be it a tab or a space.
    if (AtOrBelowBlank(S[i]) && i > 0 && AtOrBelowBlank(S[i - 1])) continue;
    r += S[i];
  }
  S = TrimRight(r);
}

std::string CaptionToText(std::string_view S) {
  std::string r(S);
  const size_t p = r.find('&');
  // Only the first ampersand goes: "&File" becomes "File", and "Save && Exit" becomes "Save &
  // Exit".
  if (p != std::string::npos) r.erase(p, 1);
  return Trim(r);
}

// ---- Searching and comparing ----

bool BeginsWith(std::string_view S, std::string_view Prefix) {
  return S.size() >= Prefix.size() && SameText(S.substr(0, Prefix.size()), Prefix);
}

bool Contains(std::string_view S, std::string_view Part) { return S.find(Part) != std::string_view::npos; }

bool ContainsText(std::string_view S, std::string_view Part) {
  return FindFolded(S, Part, 0) != std::string_view::npos;
}

int32_t NumOccurences(std::string_view S, std::string_view Pattern, bool IgnoreCase) {
  // An empty pattern would match forever at the same place, so it counts as no occurrence.
  if (Pattern.empty()) return 0;
  int32_t count = 0;
  size_t pos = 0;
  while (true) {
    const size_t hit = IgnoreCase ? FindFolded(S, Pattern, pos) : S.find(Pattern, pos);
    if (hit == std::string_view::npos) break;
    ++count;
    // Jumps over the whole match, so overlapping matches are not counted: "aa" occurs once in
    // "aaa".
    pos = hit + Pattern.size();
  }
  return count;
}

// Differs from LastPos in its edge cases: an empty Pattern or a blank S gives -1, even when
// Pattern is itself a blank. The match is case-sensitive.
int32_t LastOccurrence(std::string_view Pattern, std::string_view S) {
  if (Pattern.empty() || TrimView(S).empty()) return -1;
  const size_t p = S.rfind(Pattern);
  return p == std::string_view::npos ? -1 : static_cast<int32_t>(p);
}

int32_t LastPos(std::string_view Pattern, std::string_view S) {
  // An empty Pattern yields the index of the last byte, which is -1 for an empty S.
  if (Pattern.empty()) return static_cast<int32_t>(S.size()) - 1;
  const size_t p = S.rfind(Pattern);
  return p == std::string_view::npos ? -1 : static_cast<int32_t>(p);
}

// Compares bytes exactly, whatever the list's CaseSensitive setting. A null List gives -1.
int32_t StrListIndexOf(const TStringList* List, std::string_view S) {
  if (!List) return -1;
  for (int32_t i = 0; i < List->Count(); ++i)
    if ((*List)[i] == S) return i;
  return -1;
}

// Returns the position of the first option that equals S without regard to case, ready for use in
// a switch; -1 when none does, so callers need a default branch.
int32_t StringToCaseSelect(std::string_view S, std::span<const std::string_view> Options) {
  for (size_t i = 0; i < Options.size(); ++i)
    if (SameText(S, Options[i])) return static_cast<int32_t>(i);
  return -1;
}

int32_t StringToCaseSelect(std::string_view S, std::initializer_list<std::string_view> Options) {
  return StringToCaseSelect(S, std::span<const std::string_view>(Options.begin(), Options.size()));
}

// Lines are folded before they are compared, so "Ab" and "aB" count as duplicates even in a
// case-sensitive list. Two empty lines count too.
bool ListHasDuplicateStrings(const TStringList& List) {
  std::unordered_set<std::string> seen;
  seen.reserve(static_cast<size_t>(List.Count()));
  for (const std::string& s : List)
    if (!seen.insert(LowerCase(s)).second) return true;
  return false;
}

int32_t StrListCountDistinctStr(const TStringList* List) {
  if (!List) return 0;
  // The set holds views of the list's own strings, which works because the list is not changed
  // here. Case matters, so "A" and "a" are two strings, and empty lines are not counted.
  std::unordered_set<std::string_view> seen;
  for (const std::string& s : *List)
    if (!s.empty()) seen.insert(s);
  return static_cast<int32_t>(seen.size());
}

// Equal lines get the same id, numbered from 0 in order of first appearance. The first empty line
// ends the numbering: "x", "y", "x", "", "y" gives 0, 1, 0, -1, -1. Entries of Ids beyond the
// list's count stay -1.
void GenerateStrListMapIds(const TStringList& List, std::span<int32_t> Ids) {
  std::fill(Ids.begin(), Ids.end(), -1);
  std::vector<std::pair<std::string_view, int32_t>> groups;
  const size_t n = std::min(Ids.size(), static_cast<size_t>(List.Count()));
  for (size_t i = 0; i < n; ++i) {
    const std::string& s = List[static_cast<int32_t>(i)];
    if (s.empty()) return;
    int32_t id = -1;
    for (const auto& g : groups)
      if (g.first == s) {
        id = g.second;
        break;
      }
    if (id < 0) {
      id = static_cast<int32_t>(groups.size());
      groups.emplace_back(s, id);
    }
    Ids[i] = id;
  }
}

std::string LongestString(const TStringList& List) {
  const std::string* best = nullptr;
  // The strict comparison lets the earliest of equally long lines win. The pointer refers into
  // List, so only the final result is copied.
  for (const std::string& s : List)
    if (!best || s.size() > best->size()) best = &s;
  return best ? *best : std::string();
}

// Names gives an empty string for a line without a separator, so a list without Name=Value lines
// yields an empty result.
std::string LongestName(const TStringList& List) {
  std::string best;
  bool any = false;
  for (int32_t i = 0; i < List.Count(); ++i) {
    std::string name = List.Names(i);
    if (!any || name.size() > best.size()) {
      best = std::move(name);
      any = true;
    }
  }
  return best;
}

int32_t LengthOfLongestString(const TStringList& List) { return static_cast<int32_t>(LongestString(List).size()); }

int32_t LengthOfLongestName(const TStringList& List) { return static_cast<int32_t>(LongestName(List).size()); }

// Has the signature CustomSort takes. Sorts by descending byte value, so "." (46) comes before "*"
// (42), while an empty line still comes before a non-empty one. Surrounding blanks are ignored.
int PartitionsListStringsCompare(const TStringList& List, int32_t Index1, int32_t Index2) {
  const std::string_view a = TrimView(List[Index1]);
  const std::string_view b = TrimView(List[Index2]);
  if (a == b) return 0;
  if (a.empty() || b.empty()) return a.compare(b) < 0 ? -1 : 1;
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x > y ? -1 : 1;  // the higher code sorts first
  }
  return 0;
}

namespace {

// The leading run of digits and "." of S as a number; 0 when unreadable.
long double TakeNumber(std::string_view& S) {
  size_t k = 0;
  while (k < S.size() && ((S[k] >= '0' && S[k] <= '9') || S[k] == '.')) ++k;
  const std::string_view run = S.substr(0, k);
  // The run is removed from the caller's view before it is parsed, so the caller moves on even
  // when the number turns out unreadable. From "12.5ab" the result is 12.5 and "ab" is left.
  S.remove_prefix(k);
  double v = 0;
  const auto res = std::from_chars(run.data(), run.data() + run.size(), v, std::chars_format::fixed);
  // The whole run must parse: "1.2.3" is read only up to "1.2", which leaves res.ptr short of the
  // end and gives 0.
  if (res.ec != std::errc() || res.ptr != run.data() + run.size()) return 0;
  return v;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Digit runs compare by value and other characters by folded byte: "item2" against "item10" runs
// equal to the digits, then 2 - 10 is negative and gives -1. A result of 0 does not mean identical
// texts, since "01" and "1" also compare equal.
int NaturalCompare(std::string_view A0, std::string_view B0) {
  const std::string la = LowerCase(A0);
  const std::string lb = LowerCase(B0);
  if (la == lb) return 0;
  std::string_view a(la);
  std::string_view b(lb);
  while (!a.empty() && !b.empty()) {
    int cmp;
    if (IsDigit(a[0]) && IsDigit(b[0])) {
      const long double x = TakeNumber(a);
      const long double y = TakeNumber(b);
      cmp = Sign(x - y);
    } else {
      cmp =
          Sign(static_cast<int>(static_cast<unsigned char>(a[0])) - static_cast<int>(static_cast<unsigned char>(b[0])));
    }
    if (cmp != 0) return cmp;
    // TakeNumber may have used up a side entirely, and remove_prefix on an empty view is
    // undefined, so the loop stops before stepping when either side is nearly spent.
    if (std::min(a.size(), b.size()) < 2) break;
    a.remove_prefix(1);
    b.remove_prefix(1);
  }
  // With one character left on both sides that character decides, as in "x1a" against "x1b".
  // Otherwise the side with less left sorts first, as "x1" does before "x1a".
  if (a.size() == 1 && b.size() == 1)
    return Sign(static_cast<int>(static_cast<unsigned char>(a[0])) -
                static_cast<int>(static_cast<unsigned char>(b[0])));
  return Sign(static_cast<int>(a.size()) - static_cast<int>(b.size()));
}

int StringListNaturalCompare(const TStringList& List, int32_t Index1, int32_t Index2) {
  return NaturalCompare(List[Index1], List[Index2]);
}

// Reads the digits between the first dot and the closing "f": "%8.2f" gives 2. Without digits
// ("%.f") or with other characters among them ("%.2lf") the result is -1.
int32_t ExtractPrecisionFromFloatFormatString(std::string_view Format) {
  if (Format.empty() || Format.back() != 'f') return -1;
  const size_t dot = Format.find('.');
  if (dot == std::string_view::npos || dot >= Format.size() - 1) return -1;
  const std::string_view digits = Format.substr(dot + 1, Format.size() - 1 - (dot + 1));
  int32_t v = 0;
  const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (digits.empty() || res.ec != std::errc() || res.ptr != digits.data() + digits.size()) return -1;
  return v;
}

// ---- Widths and shortening ----

std::string BlankString(int32_t N) { return std::string(static_cast<size_t>(std::max(N, 0)), ' '); }

std::string StrToStrWidth(std::string_view S, int32_t Width) {
  std::string r(S);
  // Pads only, never shortens. A Width of 1024 or more returns S unpadded. The signed 64-bit cast
  // makes a negative Width compare as smaller than any size instead of wrapping.
  if (Width < 1024 && static_cast<int64_t>(S.size()) < Width) r.append(static_cast<size_t>(Width) - S.size(), ' ');
  return r;
}

std::string PadStrToWidth(std::string_view S, int32_t Width) { return StrToStrWidth(S, Width); }

// Keeps the start and a slightly longer end around three dots. With MaxLength 10 the head is 10 /
// 2 - 2 = 3 and the tail 10 / 2 - 1 = 4, which with the dots makes 10. At very small limits both
// parts are clamped to 0 and only the dots remain.
std::string Mince(std::string_view S, int32_t MaxLength) {
  if (static_cast<int64_t>(S.size()) <= MaxLength) return std::string(S);
  const size_t head = static_cast<size_t>(std::max(MaxLength / 2 - 2, 0));
  const size_t tail = std::min(static_cast<size_t>(std::max(MaxLength / 2 - 1, 0)), S.size());
  std::string r(S.substr(0, head));
  r += "...";
  r.append(S.substr(S.size() - tail));
  return r;
}

std::string RemoveTrailingZeros(std::string_view S) {
  // Text without a dot or comma is returned as it is, otherwise "100" would lose its zeros. The
  // last of either mark is taken as the decimal mark.
  const size_t sep = S.find_last_of(".,");
  if (sep == std::string_view::npos) return std::string(S);
  size_t end = S.size();
  while (end > sep + 1 && S[end - 1] == '0') --end;
  // When only zeros followed the mark, the mark goes as well: "2.00" becomes "2", while "1.500"
  // becomes "1.5".
  if (end == sep + 1) --end;
  return std::string(S.substr(0, end));
}

std::string AbbreviateGenusInSpeciesName(std::string_view S) {
  const std::string t = Trim(S);
  const size_t blank = t.find(' ');
  // The second part starts at the blank itself, which supplies the gap after the dot: "Homo
  // sapiens" becomes "H. sapiens". A single word is returned whole.
  if (t.size() > 2 && blank != std::string::npos) return t.substr(0, 1) + "." + t.substr(blank);
  return t;
}

// Keeps the first spelling of lines that differ only in case, in the original order: "b\nB\na"
// becomes "b\na\n". Each line is checked against all kept ones, so the time grows with the square
// of the number of distinct lines.
std::string RemoveDuplicateStrings(std::string_view S) {
  TStringList lines;
  lines.SetText(S);
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    bool seen = false;
    for (const auto& k : kept)
      if (SameText(k, line)) {
        seen = true;
        break;
      }
    if (!seen) kept.push_back(Trim(line));
  }
  std::string r;
  for (const auto& k : kept) {
    r += k;
    r += '\n';
  }
  return r;
}

// ---- Escaping and replacing ----

std::string UrlEncodeComponent(std::string_view S) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string r;
  r.reserve(S.size());
  for (char ch : S) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (keep) {
      r += ch;
    } else {
      r += '%';
      // The unsigned value keeps both hex digits within 0 to 15; a negative char would index
      // outside Hex.
      r += Hex[c >> 4];
      r += Hex[c & 15];
    }
  }
  return r;
}

// Also leaves "/" and ":" alone, so scheme and path separators survive, while "?", "&" and "=" are
// encoded. Use UrlEncodeComponent for a single value. Encoding ends at the first NUL byte.
std::string UrlEncode(std::string_view S) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string r;
  r.reserve(S.size());
  for (char ch : S) {
    if (ch == '\0') break;
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                      c == '.' || c == '/' || c == ':' || c == '_' || c == '~';
    if (keep) {
      r += ch;
    } else {
      r += '%';
      r += Hex[c >> 4];
      r += Hex[c & 15];
    }
  }
  return r;
}

std::string EscapeSpecialCharsInStringLiteral(std::string_view S) {
  static constexpr std::string_view Special = "\\[^$.|?*+(){}";
  std::string r;
  r.reserve(S.size() + 8);
  for (char c : S) {
    if (Special.find(c) != std::string_view::npos) r += '\\';
    r += c;
  }
  return r;
}

std::string SanitizeForJavaScript(std::string_view S) {
  std::string r;
  r.reserve(S.size() + 8);
  for (size_t i = 0; i < S.size(); ++i) {
    const char c = S[i];
    // Tested before the lone CR below, so that a CR LF pair becomes one blank and not two.
    if (c == '\r' && i + 1 < S.size() && S[i + 1] == '\n') {
      r += ' ';
      ++i;
    } else if (c == '\n' || c == '\t' || c == '\r') {
      // A lone CR would end the literal as surely as LF.
      r += ' ';
    } else if (c == '"' || c == '\'' || c == '\\') {
      // Backslashes are escaped too: a trailing one would otherwise swallow the
      // closing quote and let the text break out of the literal.
      r += '\\';
      r += c;
    } else {
      r += c;
    }
  }
  return r;
}

// Only operators with a blank on both sides are replaced: "a >= b" becomes "a gte b", but "a>=b"
// stays.
std::string ReplaceDisallowedChars(std::string_view S) {
  return ReplaceAll(ReplaceAll(S, " >= ", " gte "), " <= ", " lte ");
}

// Reverses ReplaceDisallowedChars, but cannot tell its words from ones that were in the text
// before: an original " gte " also becomes " >= ".
std::string PutBackDisallowedChars(std::string_view S) {
  return ReplaceAll(ReplaceAll(S, " gte ", " >= "), " lte ", " <= ");
}

namespace {

std::regex CompileRegex(const std::string& Pattern) {
  try {
    return std::regex(Pattern, std::regex::ECMAScript);
  } catch (const std::regex_error& e) {
    // Turns the library's exception into the program's own error type and adds the pattern, so the
    // message shows which expression failed.
    throw EZovaError(fmt::format("Invalid regular expression \"{}\": {}", Pattern, UserErrorText(e)));
  }
}

// Replacement is literal text: "$" would start a group reference, so it is doubled.
std::string LiteralFormat(const std::string& Replacement) { return ReplaceAll(Replacement, "$", "$$"); }

std::string ReplaceWith(const std::string& S, const std::regex& Re, const std::string& Format) {
  return std::regex_replace(S, Re, Format);
}

}  // namespace

// Replaces every match. Groups cannot be used in Replacement: "$1" is turned into "$$1" by
// LiteralFormat and comes out as the plain text "$1".
std::string RegexReplaceAll(const std::string& S, const std::string& Pattern, const std::string& Replacement) {
  return ReplaceWith(S, CompileRegex(Pattern), LiteralFormat(Replacement));
}

TStringList RegexReplaceAStringList(const TStringList& List, const std::string& Pattern,
                                    const std::string& Replacement) {
  // Compiled once for all lines, since building a regex is costly; a bad pattern therefore throws
  // before any line is handled.
  const std::regex re = CompileRegex(Pattern);
  const std::string format = LiteralFormat(Replacement);
  TStringList result;
  result.Reserve(List.Count());
  for (const std::string& line : List) {
    // Name and value are replaced separately, so no match can span the first "=", and "^" and "$"
    // apply to each part. The "=" is fixed here and does not follow the list's NameValueSeparator.
    // The result holds text only, without the objects of List.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      result.Add(ReplaceWith(line, re, format));
      continue;
    }
    const std::string value = line.substr(eq + 1);
    result.Add(ReplaceWith(line.substr(0, eq), re, format) + "=" +
               (value.empty() ? value : ReplaceWith(value, re, format)));
  }
  return result;
}

// ---- Script fragment ----

std::string JavaScriptFontPickerOptions(std::string_view ElementId, const std::vector<std::string>& FontNames) {
  std::string r;
  // In fmt text a doubled brace prints one brace; the lines appended without fmt write braces
  // singly.
  r += fmt::format("$(\"#{}\").fontpicker({{\n", ElementId);
  r += "\tshowOn: 'all',\n";
  r += "\tsettings: {\n";
  r += "\t\t'character': [\n";
  r += "\t\t\t'underline',\n";
  r += "\t\t\t'line-through'\n";
  r += "\t\t]\n";
  r += "\t},\n";
  r += "\tfamilies: [\n";
  for (size_t i = 0; i < FontNames.size(); ++i) {
    const std::string& name = FontNames[i];
    if (name.empty() || name[0] == '@') continue;
    // The name ends up inside double-quoted script strings, so quotes, backslashes and line breaks
    // in it must be escaped or replaced first.
    const std::string safe = SanitizeForJavaScript(name);
    r += fmt::format("\t\t\t{{  name: \"{}\",\n", safe);
    r += fmt::format("\t\t\t   faces: [\"{}\"]\n", safe);
    r += "\t\t\t}";
    if (i + 1 < FontNames.size()) r += ',';
    r += '\n';
  }
  r += "\t\t]\n";
  r += "});";
  return r;
}

// The lead byte carries the top bits and each further byte six more: 0x20AC gives 0xE0 | 2, 0x80 |
// 0x02 and 0x80 | 0x2C, that is E2 82 AC. A value above 0x10FFFF appends nothing.
void AppendUtf8(std::string& Out, uint32_t CodePoint) {
  if (CodePoint < 0x80) {
    Out += static_cast<char>(CodePoint);
  } else if (CodePoint < 0x800) {
    Out += static_cast<char>(0xC0 | (CodePoint >> 6));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  } else if (CodePoint < 0x10000) {
    Out += static_cast<char>(0xE0 | (CodePoint >> 12));
    Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  } else if (CodePoint <= 0x10FFFF) {
    Out += static_cast<char>(0xF0 | (CodePoint >> 18));
    Out += static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  }
}

}  // namespace zova
