/*
 * Keeps an ordered list of lines, each with an object slot, and converts it to and from plain
 * text, delimited text, name-value pairs, streams and files. Parsing and loading pass their lines
 * through Add, which ends in AddWithSlot; there a sorted list looks up the place with Find and
 * applies its duplicates rule. Find is a binary search that relies on the lines being ordered by
 * CompareStrings, so operations that could break this order refuse a sorted list, take the line
 * out and add it again, sort anew or clear FSorted. Lookups follow FCaseSensitive, whereas Equals
 * compares exact bytes.
 */
#include "common/string_list.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>

#include "common/errors.h"
#include "common/text_input.h"
#include "platform/replace_file.h"

namespace zova {

namespace {

// Folds only ASCII letters, independently of the locale; the bytes of multi-byte UTF-8 characters
// pass unchanged.
inline unsigned char FoldAZ(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Bytes compare as unsigned values, so those from 128 up sort after ASCII on every platform. When
// one string is a prefix of the other, the shorter comes first: "ab" against "abc" gives -1.
int CompareBytes(std::string_view a, std::string_view b, bool caseSensitive) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (!caseSensitive) {
      x = FoldAZ(x);
      y = FoldAZ(y);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

TStringList::TStringList(std::initializer_list<std::string> Lines) {
  FItems.reserve(Lines.size());
  for (const auto& s : Lines) Add(s);
}

TStringList::TStringList(const std::vector<std::string>& Lines) {
  FItems.reserve(Lines.size());
  for (const auto& s : Lines) Add(s);
}

// The items are pushed directly instead of through Add: the source's order and sort settings are
// taken over together, so no new search or duplicates check is needed.
TStringList::TStringList(const TStringList& Other)
    : FSorted(Other.FSorted),
      FDuplicates(Other.FDuplicates),
      FCaseSensitive(Other.FCaseSensitive),
      FNameValueSeparator(Other.FNameValueSeparator),
      FDelimiter(Other.FDelimiter),
      FQuoteChar(Other.FQuoteChar),
      FStrictDelimiter(Other.FStrictDelimiter),
      FLineBreak(Other.FLineBreak) {
  FItems.reserve(Other.FItems.size());
  for (const auto& it : Other.FItems) FItems.push_back(TItem{it.S, it.O.LinkCopy()});
}

TStringList& TStringList::operator=(const TStringList& Other) {
  if (this != &Other) {
    // The copy is finished before this list changes, so an exception while copying leaves the old
    // content intact.
    TStringList copy(Other);
    *this = std::move(copy);
  }
  return *this;
}

void TStringList::CheckIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count()) throw EZovaError(fmt::format("List index out of bounds ({})", Index));
}

void TStringList::CheckNotSorted() const {
  if (FSorted) throw EZovaError("Operation not allowed on sorted list");
}

const std::string& TStringList::Get(int32_t Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].S;
}

// Refused on a sorted list, because new text in the same place could break the order that Find
// depends on.
void TStringList::Put(int32_t Index, const std::string& S) {
  CheckNotSorted();
  CheckIndex(Index);
  FItems[static_cast<size_t>(Index)].S = S;
}

const TStringList::TObjectSlot& TStringList::Slot(int32_t Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].O;
}

TStringList::TObjectSlot& TStringList::Slot(int32_t Index) {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].O;
}

// A slot without a recorded type passes the check; only a known type that differs from the wanted
// one raises the error.
void TStringList::CheckType(int32_t Index, const TObjectSlot& S, const std::type_info& Wanted) {
  if (S.Type && *S.Type != Wanted)
    throw EZovaError(fmt::format("Developer error: object of string list item {} is a {}, not a {}", Index,
                                 S.Type->name(), Wanted.name()));
}

void TStringList::ThrowNotOwned(int32_t Index) {
  throw EZovaError(fmt::format("Developer error: string list item {} does not own its object", Index));
}

int32_t TStringList::Add(const std::string& S) { return AddWithSlot(S, TObjectSlot()); }

// The pair is read back at the first separator, so a Name that contains the separator splits
// earlier: with '=' as separator, "a=b" and "c" read back as name "a" and value "b=c".
int32_t TStringList::AddPair(const std::string& Name, const std::string& Value) {
  return Add(Name + FNameValueSeparator + Value);
}

int32_t TStringList::AddWithSlot(const std::string& S, TObjectSlot Slot) {
  // An unsorted list appends here. On a sorted list Find overwrites the index with the insertion
  // place, also when the line is not found.
  int32_t index = Count();
  if (FSorted) {
    if (Find(S, index)) {
      switch (FDuplicates) {
        case dupIgnore:
          return index;  // Slot goes out of scope: an owned object is freed, as the caller handed it over
        case dupError:
          throw EZovaError("String list does not allow duplicates");
        case dupAccept:
          // An accepted duplicate goes in front of the equal lines already present, since Find
          // returns the first of them.
          break;
      }
    }
  }
  InsertItem(index, S, std::move(Slot));
  return index;
}

void TStringList::AddStrings(const TStringList& Other) {
  if (&Other == this) {
    // Adding to the list while walking it would invalidate the iterators, so a list added to
    // itself is walked through a copy.
    const TStringList copy(Other);
    AddStrings(copy);
    return;
  }
  FItems.reserve(FItems.size() + Other.FItems.size());
  for (const auto& it : Other.FItems) AddWithSlot(it.S, it.O.LinkCopy());
}

void TStringList::AddStrings(const std::vector<std::string>& Lines) {
  FItems.reserve(FItems.size() + Lines.size());
  for (const auto& s : Lines) Add(s);
}

void TStringList::Insert(int32_t Index, const std::string& S) { InsertWithSlot(Index, S, TObjectSlot()); }

void TStringList::InsertWithSlot(int32_t Index, const std::string& S, TObjectSlot Slot) {
  CheckNotSorted();
  // Index may equal Count(), which appends; CheckIndex would reject that value.
  if (Index < 0 || Index > Count()) throw EZovaError(fmt::format("List index out of bounds ({})", Index));
  InsertItem(Index, S, std::move(Slot));
}

// Checks neither range nor order; the callers must have settled both.
void TStringList::InsertItem(int32_t Index, const std::string& S, TObjectSlot Slot) {
  FItems.insert(FItems.begin() + Index, TItem{S, std::move(Slot)});
}

void TStringList::Delete(int32_t Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
}

void TStringList::Clear() { FItems.clear(); }

void TStringList::Exchange(int32_t Index1, int32_t Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

// The lines between the two places shift by one and the moved line ends at NewIndex: in a b c d e,
// Move(1, 3) gives a c d b e and Move(3, 1) gives a d b c e.
void TStringList::Move(int32_t CurIndex, int32_t NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  auto first = FItems.begin();
  if (CurIndex < NewIndex)
    std::rotate(first + CurIndex, first + CurIndex + 1, first + NewIndex + 1);
  else
    std::rotate(first + NewIndex, first + CurIndex, first + CurIndex + 1);
}

// Takes over the lines and the text format settings, but keeps this list's own sorting, duplicates
// and case rules. The items are copied before anything here changes.
void TStringList::Assign(const TStringList& Other) {
  if (&Other == this) return;
  std::vector<TItem> items;
  items.reserve(Other.FItems.size());
  for (const auto& it : Other.FItems) items.push_back(TItem{it.S, it.O.LinkCopy()});
  FNameValueSeparator = Other.FNameValueSeparator;
  FDelimiter = Other.FDelimiter;
  FQuoteChar = Other.FQuoteChar;
  FStrictDelimiter = Other.FStrictDelimiter;
  FLineBreak = Other.FLineBreak;
  if (!FSorted) {
    FItems = std::move(items);
    return;
  }
  // A sorted list adds line by line, so its duplicates rule applies.
  Clear();
  for (auto& it : items) AddWithSlot(it.S, std::move(it.O));
}

// Compares exact bytes whatever FCaseSensitive says, and ignores the objects and settings.
bool TStringList::Equals(const TStringList& Other) const {
  if (Count() != Other.Count()) return false;
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].S != Other.FItems[i].S) return false;
  return true;
}

std::vector<std::string> TStringList::ToVector() const {
  std::vector<std::string> out;
  out.reserve(FItems.size());
  for (const auto& it : FItems) out.push_back(it.S);
  return out;
}

// Compares addresses only; a null Ptr finds the first item whose slot pointer is null.
int32_t TStringList::IndexOfObject(const void* Ptr) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].O.Ptr == Ptr) return static_cast<int32_t>(i);
  return -1;
}

int TStringList::CompareStrings(std::string_view A, std::string_view B) const {
  return CompareBytes(A, B, FCaseSensitive);
}

// On a sorted list this is a binary search, otherwise a scan from the front; both return the first
// equal line.
int32_t TStringList::IndexOf(std::string_view S) const {
  if (FSorted) {
    int32_t index = 0;
    return Find(S, index) ? index : -1;
  }
  for (size_t i = 0; i < FItems.size(); ++i)
    if (CompareStrings(FItems[i].S, S) == 0) return static_cast<int32_t>(i);
  return -1;
}

// Valid only while the lines are in CompareStrings order. Looking for "b" in a, c: mid 1 holds
// "c", so hi becomes 1; mid 0 holds "a", so lo becomes 1. The result is false with Index 1, the
// place where "b" belongs.
bool TStringList::Find(std::string_view S, int32_t& Index) const {
  // Lower bound, so that with duplicates the first equal line is found.
  int32_t lo = 0;
  int32_t hi = Count();
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (CompareStrings(FItems[static_cast<size_t>(mid)].S, S) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  Index = lo;
  return lo < Count() && CompareStrings(FItems[static_cast<size_t>(lo)].S, S) == 0;
}

// A line without the separator has an empty name, not the whole line as its name.
std::string TStringList::NameOf(const std::string& Line) const {
  const size_t p = Line.find(FNameValueSeparator);
  return p == std::string::npos ? std::string() : Line.substr(0, p);
}

std::string TStringList::Names(int32_t Index) const { return NameOf(Get(Index)); }

// Scans even a sorted list, because whole lines are sorted, not names: with '=' as separator,
// "a1=x" comes before "a=x", since '1' is a smaller byte than '='. Lines without a separator are
// skipped.
int32_t TStringList::IndexOfName(std::string_view Name) const {
  for (size_t i = 0; i < FItems.size(); ++i) {
    const std::string& line = FItems[i].S;
    const size_t p = line.find(FNameValueSeparator);
    if (p != std::string::npos && CompareStrings(std::string_view(line).substr(0, p), Name) == 0)
      return static_cast<int32_t>(i);
  }
  return -1;
}

// An unknown name and a name with an empty value both give an empty string; IndexOfName tells them
// apart.
std::string TStringList::Values(std::string_view Name) const {
  const int32_t i = IndexOfName(Name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

// An empty Value removes the first line with this name, or does nothing if there is none.
// Otherwise that line is replaced, or a new one is added.
void TStringList::SetValue(std::string_view Name, std::string_view Value) {
  const int32_t i = IndexOfName(Name);
  if (Value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  std::string line;
  line.reserve(Name.size() + 1 + Value.size());
  line.append(Name).push_back(FNameValueSeparator);
  line.append(Value);
  if (i < 0) {
    Add(line);
  } else if (FSorted) {
    // Keep the order: take the line out and put it back at its place.
    TObjectSlot slot = std::move(FItems[static_cast<size_t>(i)].O);
    Delete(i);
    AddWithSlot(line, std::move(slot));
  } else {
    FItems[static_cast<size_t>(i)].S = std::move(line);
  }
}

std::string TStringList::ValueFromIndex(int32_t Index) const {
  const std::string& line = Get(Index);
  const size_t p = line.find(FNameValueSeparator);
  // Splits at the first separator only, so later ones stay in the value: "a=b=c" with '=' gives
  // "b=c".
  return p == std::string::npos ? std::string() : line.substr(p + 1);
}

void TStringList::SetValueFromIndex(int32_t Index, std::string_view Value) {
  CheckIndex(Index);
  // As in SetValue, an empty value deletes the whole line, so the indices of the following lines
  // drop by one.
  if (Value.empty()) {
    Delete(Index);
    return;
  }
  const std::string name = Names(Index);
  std::string line = name + FNameValueSeparator;
  line.append(Value);
  if (FSorted) {
    // The slot is moved out before Delete, which would otherwise destroy it along with the item.
    TObjectSlot slot = std::move(FItems[static_cast<size_t>(Index)].O);
    Delete(Index);
    AddWithSlot(line, std::move(slot));
  } else {
    FItems[static_cast<size_t>(Index)].S = std::move(line);
  }
}

// The lines are put in order before the flag is set, so Find never meets an unsorted list.
// Switching sorting off leaves the lines in their present order.
void TStringList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  // The comparison has just changed, so the old order may no longer suit Find: "B" comes before
  // "a" when case counts and after it when it does not.
  if (FSorted) Sort();
}

// Stable, so equal lines keep their relative order. It orders the lines once and leaves FSorted as
// it is.
void TStringList::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [this](const TItem& a, const TItem& b) { return CompareStrings(a.S, b.S) < 0; });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  // The caller's order need not match CompareStrings, so the list must stop counting as sorted, or
  // Find would miss lines.
  FSorted = false;
  if (FItems.size() < 2) return;
  std::vector<int32_t> order(FItems.size());
  std::iota(order.begin(), order.end(), 0);
  // Compare receives the list and two indices, so the items must stay in place while sorting. Only
  // the index array is sorted; the items are moved afterwards.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return Compare(*this, a, b) < 0; });
  std::vector<TItem> sorted;
  sorted.reserve(FItems.size());
  for (int32_t i : order) sorted.push_back(std::move(FItems[static_cast<size_t>(i)]));
  FItems = std::move(sorted);
}

// The last line gets a line break too: a and b with "\n" give "a\nb\n". SetText adds no empty line
// for that final break.
std::string TStringList::Text() const {
  size_t n = 0;
  for (const auto& it : FItems) n += it.S.size() + FLineBreak.size();
  std::string out;
  out.reserve(n);
  for (const auto& it : FItems) {
    out += it.S;
    out += FLineBreak;
  }
  return out;
}

// CR, LF and CR LF each end one line, whatever FLineBreak is: "a\r\n\nb" gives "a", an empty line
// and "b". On a sorted list Add decides the final places.
void TStringList::SetText(std::string_view Value) {
  Clear();
  size_t start = 0;
  const size_t n = Value.size();
  size_t i = 0;
  while (i < n) {
    const char c = Value[i];
    if (c == '\n' || c == '\r') {
      Add(std::string(Value.substr(start, i - start)));
      if (c == '\r' && i + 1 < n && Value[i + 1] == '\n') ++i;
      ++i;
      start = i;
    } else {
      ++i;
    }
  }
  // Text after the last break forms a line of its own; text that ends in a break adds nothing
  // more.
  if (start < n) Add(std::string(Value.substr(start)));
}

std::string TStringList::DelimitedText() const { return JoinDelimited(FDelimiter, FQuoteChar, FStrictDelimiter); }

void TStringList::SetDelimitedText(std::string_view Value) {
  SplitDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

std::string TStringList::CommaText() const { return JoinDelimited(',', '"', false); }

void TStringList::SetCommaText(std::string_view Value) { SplitDelimited(Value, ',', '"', false); }

std::string TStringList::JoinDelimited(char Delim, char Quote, bool Strict) const {
  // A single empty line is written as two quotes, because an empty result stands for a list
  // without lines.
  if (FItems.size() == 1 && FItems[0].S.empty()) return std::string(2, Quote);
  std::string out;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (i > 0) out += Delim;
    const std::string& s = FItems[i].S;
    bool quote = false;
    for (char ch : s) {
      const auto c = static_cast<unsigned char>(ch);
      // Loose mode quotes blanks and control characters because SplitDelimited would end an item
      // there; strict mode needs quotes only for the quote, the delimiter and a zero character.
      if (ch == Quote || ch == Delim || (Strict ? c == 0 : c <= ' ')) {
        quote = true;
        break;
      }
    }
    if (!quote) {
      out += s;
      continue;
    }
    out += Quote;
    for (char ch : s) {
      // A quote inside the item is doubled, as SplitDelimited expects: c"d is written as "c""d".
      if (ch == Quote) out += Quote;
      out += ch;
    }
    out += Quote;
  }
  return out;
}

// In loose mode blanks separate items just as the delimiter does: a b,c gives three items, while
// strict mode with a comma gives "a b" and "c". Two delimiters in a row enclose an empty item.
void TStringList::SplitDelimited(std::string_view Value, char Delim, char Quote, bool Strict) {
  Clear();
  // A zero character ends loose text: nothing after it is read (it would
  // otherwise stop every item there and the walk would never move on).
  const size_t n = Strict ? Value.size() : std::min(Value.size(), Value.find('\0'));
  size_t p = 0;
  auto isBlank = [&](size_t k) {
    const auto c = static_cast<unsigned char>(Value[k]);
    return !Strict && c >= 1 && c <= ' ';
  };
  while (p < n && isBlank(p)) ++p;
  while (p < n) {
    std::string item;
    if (Value[p] == Quote) {
      // Quoted item: a doubled quote stands for one; an unclosed quote runs to the end.
      ++p;
      while (p < n) {
        if (Value[p] == Quote) {
          if (p + 1 < n && Value[p + 1] == Quote) {
            item += Quote;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += Value[p++];
      }
    } else {
      const size_t s = p;
      while (p < n && Value[p] != Delim && (Strict || static_cast<unsigned char>(Value[p]) > ' ')) ++p;
      item.assign(Value.substr(s, p - s));
    }
    Add(item);
    while (p < n && isBlank(p)) ++p;
    if (p < n && Value[p] == Delim) {
      // A delimiter at the very end is followed by one more, empty item. The loop would stop
      // before adding it, so "a," gives "a" and an empty line.
      if (p + 1 == n) Add(std::string());
      ++p;
      while (p < n && isBlank(p)) ++p;
    }
  }
}

void TStringList::LoadFromStream(std::istream& In) {
  // Stream buffer iterators read raw characters, so white space and line breaks reach SetText
  // unaltered.
  std::string content((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  // A UTF-8 byte-order mark is not part of the first line.
  SetText(SkipUtf8Bom(content));
}

void TStringList::SaveToStream(std::ostream& Out) const {
  const std::string text = Text();
  Out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void TStringList::LoadFromFile(const std::string& FileName) {
  // Binary mode keeps the platform from translating line ends; SetText handles all three forms
  // itself.
  std::ifstream in(FileName, std::ios::binary);
  if (!in) throw EFileError(fmt::format("Cannot open file \"{}\". No such file or it cannot be read", FileName));
  TStringList loaded;
  // The temporary list needs the same sort, duplicates and case rules, because its Add calls
  // decide the final order and which lines stay. If a duplicate raises an error there, this list
  // keeps its old lines.
  loaded.FSorted = FSorted;
  loaded.FDuplicates = FDuplicates;
  loaded.FCaseSensitive = FCaseSensitive;
  loaded.LoadFromStream(in);
  if (in.bad()) throw EFileError(fmt::format("Error reading file \"{}\"", FileName));
  // Only replace the content once the whole file was read.
  FItems = std::move(loaded.FItems);
}

void TStringList::SaveToFile(const std::string& FileName) const {
  // Written beside the old file and put in its place when complete: a full disk keeps the old one.
  std::string error;
  if (!ReplaceFileText(FileName, Text(), error)) throw EFileError(error);
}

}  // namespace zova
