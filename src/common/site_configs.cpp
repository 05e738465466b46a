/*
 * Reduces an alignment to its distinct columns, and turns pattern counts back into full sequences.
 * For the first task, TAlignmentRows checks the list and exposes its rows, FillColumn gathers one
 * site into a buffer, and TPatternTable maps that column to an index while counting repeats. The
 * counting, unique-alignment and frequency routines share this loop and differ in what they read
 * from the table afterwards; the slow form uses a case-insensitive map instead. For the second
 * task, the counts are checked first, then flattened into a site order, which is applied to one
 * row after another. No state is kept between calls.
 */
#include "common/site_configs.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

namespace {

// The sequences of an alignment as raw rows, checked to be of one length.
struct TAlignmentRows {
  // These pointers lead into the strings of the caller's list, so that list must outlive this
  // object and stay unmodified while it is in use.
  std::vector<const char*> Rows;
  int32_t NoOfSites = 0;

  explicit TAlignmentRows(const TStringList& Alignment) {
    const int32_t n = Alignment.Count();
    Rows.reserve(static_cast<std::size_t>(n));
    if (n == 0) return;
    const std::size_t sites = Alignment[0].size();
    // Site numbers and loop counters are int32_t throughout, so the length is checked before it is
    // narrowed.
    if (sites > static_cast<std::size_t>(INT32_MAX))
      RaiseErrorMessage(HC_Unexpected_Error, "The alignment has too many sites");
    NoOfSites = static_cast<int32_t>(sites);
    for (int32_t j = 0; j < n; ++j) {
      const std::string& s = Alignment[j];
      if (s.size() != sites)
        RaiseErrorMessage(HC_Unexpected_Error,
                          fmt::format("Sequence {} has {} sites but the first sequence has {}; the sequences must "
                                      "be aligned",
                                      j + 1, s.size(), sites));
      Rows.push_back(s.data());
    }
  }
  int32_t NoOfSeqs() const { return static_cast<int32_t>(Rows.size()); }
  // Site counts from 0 here, while the sites handed to TPatternTable count from 1. Column needs
  // room for NoOfSeqs() characters and gets no terminating null.
  void FillColumn(int32_t Site, char* Column) const {
    const std::size_t n = Rows.size();
    for (std::size_t j = 0; j < n; ++j) Column[j] = Rows[j][Site];
  }
};

// Distinct columns of one width, kept in one block in order of first
// occurrence, found through an open-addressing hash table. Exact comparison.
class TPatternTable {
 public:
  explicit TPatternTable(int32_t Width, int32_t ExpectedPatterns = 64) : FWidth(static_cast<std::size_t>(Width)) {
    // The slot count starts at 64 and only doubles, so it stays a power of two and "hash & mask"
    // can replace a modulo. The default of 64 expected patterns gives 128 slots. A slot holds a
    // pattern index, or -1 when free.
    std::size_t capacity = 64;
    while (capacity < static_cast<std::size_t>(ExpectedPatterns) * 2) capacity *= 2;
    FSlots.assign(capacity, -1);
  }

  int32_t Count() const { return static_cast<int32_t>(FCounts.size()); }
  // The view points into FArena, which may move when Add appends a new pattern. Don't hold a view
  // across a call to Add.
  std::string_view Pattern(int32_t Index) const {
    return {FArena.data() + static_cast<std::size_t>(Index) * FWidth, FWidth};
  }
  int32_t PatternCount(int32_t Index) const { return FCounts[Index]; }
  int32_t FirstSite(int32_t Index) const { return FFirstSites[Index]; }

  // The index of Column's pattern, counted once more; IsNew tells whether it
  // was first met here (at Site, counted from 1).
  int32_t Add(const char* Column, int32_t Site, bool& IsNew) {
    const std::string_view key(Column, FWidth);
    const std::size_t hash = std::hash<std::string_view>{}(key);
    std::size_t mask = FSlots.size() - 1;
    std::size_t slot = hash & mask;
    while (true) {
      const int32_t index = FSlots[slot];
      if (index < 0) break;
      // Comparing the stored full hash first avoids most character comparisons. The comparison of
      // the text is still needed, because different columns can share a hash.
      if (FHashes[index] == hash && Pattern(index) == key) {
        ++FCounts[index];
        IsNew = false;
        return index;
      }
      // Linear probing wraps around at the end of the table. It is sure to meet a free slot
      // because the table is kept at most half full, and entries are never removed, so a free slot
      // proves the column is new.
      slot = (slot + 1) & mask;
    }
    const int32_t index = Count();
    FArena.append(Column, FWidth);
    FHashes.push_back(hash);
    FCounts.push_back(1);
    FFirstSites.push_back(Site);
    // The slot found by the probe is filled before any growth, since Grow replaces the slot array
    // and would make this position meaningless.
    FSlots[slot] = index;
    // With 128 slots, the 65th pattern makes 130 > 128 and doubles the table to 256.
    if (FCounts.size() * 2 > FSlots.size()) Grow();
    IsNew = true;
    return index;
  }

 private:
  // Places the existing indices into a table twice the size, using the stored hashes. Pattern
  // indices don't change, so those already returned by Add stay valid. The entries are known to be
  // distinct, so no text is compared here.
  void Grow() {
    std::vector<int32_t> slots(FSlots.size() * 2, -1);
    const std::size_t mask = slots.size() - 1;
    for (int32_t i = 0; i < Count(); ++i) {
      std::size_t slot = FHashes[i] & mask;
      while (slots[slot] >= 0) slot = (slot + 1) & mask;
      slots[slot] = i;
    }
    FSlots.swap(slots);
  }

  std::size_t FWidth;
  // Pattern k occupies the FWidth characters from k * FWidth. FHashes, FCounts and FFirstSites run
  // parallel to it and must grow together, as Count() is taken from FCounts.
  std::string FArena;
  std::vector<std::size_t> FHashes;
  std::vector<int32_t> FCounts;
  std::vector<int32_t> FFirstSites;
  std::vector<int32_t> FSlots;
};

using TValidTable = std::array<bool, 256>;

// Answers "is this letter data" for each possible byte in advance, so the coverage loop needs no
// search. A lower-case letter is valid when its upper-case form is in Bases: with "ACGT", both 'a'
// and 'A' are.
TValidTable MakeValidTable(const std::string& Bases) {
  TValidTable valid{};
  for (int c = 0; c < 256; ++c) {
    const char upper = UpperChar(static_cast<char>(c));
    valid[static_cast<std::size_t>(c)] = Bases.find(upper) != std::string::npos;
  }
  return valid;
}

// Valid is indexed through unsigned char because a plain char may be negative. Coverages must
// already have at least Width entries.
void AddCoverage(const char* Column, std::size_t Width, const TValidTable& Valid, TIntArray& Coverages) {
  for (std::size_t i = 0; i < Width; ++i)
    if (Valid[static_cast<unsigned char>(Column[i])]) ++Coverages[i];
}

// Makes one pass over the sites and returns the number of patterns. For the columns "AC", "AC",
// "A-" with Bases "ACGT", it returns 2 and adds 2 to the first sequence's coverage and 1 to the
// second's.
int32_t CountPatterns(const TStringList& Alignment, const std::string& Bases, TIntArray& Coverages) {
  const TAlignmentRows rows(Alignment);
  const int32_t nSeqs = rows.NoOfSeqs();
  if (nSeqs == 0) return 0;
  // Resizing keeps the coverages gathered by earlier calls, and a longer array is left as it is.
  if (Coverages.size() < static_cast<std::size_t>(nSeqs)) Coverages.resize(nSeqs, 0);
  const TValidTable valid = MakeValidTable(Bases);
  TPatternTable table(nSeqs);
  std::string column(static_cast<std::size_t>(nSeqs), '\0');
  for (int32_t s = 0; s < rows.NoOfSites; ++s) {
    rows.FillColumn(s, column.data());
    bool isNew;
    table.Add(column.data(), s + 1, isNew);
    // Coverage is counted per pattern, not per site, so a repeated column adds nothing.
    if (isNew) AddCoverage(column.data(), column.size(), valid, Coverages);
  }
  return table.Count();
}

// The alignment whose k-th column is Patterns[k]; one row per sequence.
std::unique_ptr<TStringList> ColumnsToAlignment(int32_t NoOfSeqs, int32_t NoOfPatterns,
                                                const std::function<std::string_view(int32_t)>& Patterns) {
  // Transposes patterns into rows: "AC" and "AG" for two sequences become "AA" and "CG". Each view
  // is copied before the next is requested, so Patterns may return views into storage that lasts
  // just that long.
  std::vector<std::string> rows(static_cast<std::size_t>(NoOfSeqs), std::string(NoOfPatterns, '\0'));
  for (int32_t k = 0; k < NoOfPatterns; ++k) {
    const std::string_view column = Patterns(k);
    for (int32_t j = 0; j < NoOfSeqs; ++j) rows[j][k] = column[j];
  }
  auto result = std::make_unique<TStringList>();
  result->Reserve(NoOfSeqs);
  for (auto& row : rows) result->Add(row);
  return result;
}

// An empty list gives an empty list, while sequences of length 0 give one empty row per sequence.
std::unique_ptr<TStringList> UniqueConfigsHashed(const TStringList& Alignment) {
  const TAlignmentRows rows(Alignment);
  const int32_t nSeqs = rows.NoOfSeqs();
  if (nSeqs == 0) return std::make_unique<TStringList>();
  TPatternTable table(nSeqs);
  std::string column(static_cast<std::size_t>(nSeqs), '\0');
  for (int32_t s = 0; s < rows.NoOfSites; ++s) {
    rows.FillColumn(s, column.data());
    bool isNew;
    table.Add(column.data(), s + 1, isNew);
  }
  return ColumnsToAlignment(nSeqs, table.Count(), [&](int32_t k) { return table.Pattern(k); });
}

// Gives the map in the slow form its notion of equality: two columns are the same key when neither
// sorts before the other, so "aca" and "ACA" collapse into one.
struct TCaseInsensitiveLess {
  bool operator()(const std::string& A, const std::string& B) const { return CompareText(A, B) < 0; }
};

}  // namespace

// ---- Records ----

void TStringCount::Assign(const TStringCount& Other) {
  FText = Other.FText;
  FCount = Other.FCount;
  FFirstSite = Other.FFirstSite;
}

std::unique_ptr<TSitePatternFrequency> TSitePatternFrequency::Clone() const {
  auto copy = std::make_unique<TSitePatternFrequency>(FText, FFirstSite);
  // The constructor starts the count at 0, so it has to be carried over separately.
  copy->FCount = FCount;
  return copy;
}

int CompareSitePatternFrequency(const TSitePatternFrequency& A, const TSitePatternFrequency& B) {
  if (A.Count() == B.Count()) return 0;
  return A.Count() > B.Count() ? -1 : 1;
}

int CompareSitePatternString(const TSitePatternFrequency& A, const TSitePatternFrequency& B) {
  return A.Pattern().compare(B.Pattern());
}

// ---- Patterns of an alignment ----

bool HasIndels(const std::string& S, char GapChar) { return S.find(GapChar) != std::string::npos; }

// Handles a single column held as a string. It searches Bases directly instead of building the
// 256-entry table, which pays off only over many columns.
void UpdateCoverages(const std::string& Column, const std::string& Bases, TIntArray& Coverages) {
  if (Coverages.size() < Column.size()) Coverages.resize(Column.size(), 0);
  for (std::size_t i = 0; i < Column.size(); ++i)
    if (Bases.find(UpperChar(Column[i])) != std::string::npos) ++Coverages[i];
}

int32_t NumSiteConfigurations(const TStringList& Alignment, const std::string& Bases, TIntArray& Coverages) {
  return CountPatterns(Alignment, Bases, Coverages);
}

int32_t NumSiteConfigurationsFewSeqs(const TStringList& Alignment, const std::string& Bases, TIntArray& Coverages) {
  // Columns are compared whole, so this form is exact for any number of sequences.
  return CountPatterns(Alignment, Bases, Coverages);
}

std::unique_ptr<TStringList> GetAlignmentOfUniqueSiteConfigurations(const TStringList& Alignment) {
  // Both hashed forms run the same code, so the limit of 256 sequences decides which entry point
  // is called but doesn't change the result.
  if (Alignment.Count() < 256) return GetAlignmentOfUniqueSiteConfigurationsFewSeqs(Alignment);
  try {
    return GetAlignmentOfUniqueSiteConfigurationsUsingStrHashMap(Alignment);
  } catch (const std::exception&) {
    // The slow form repeats the length check on the sequences. As it ignores case, it may return
    // fewer columns than the hashed form for input of mixed case.
    return GetAlignmentOfUniqueSiteConfigurationsSlow(Alignment);
  }
}

std::unique_ptr<TStringList> GetAlignmentOfUniqueSiteConfigurationsFewSeqs(const TStringList& Alignment) {
  return UniqueConfigsHashed(Alignment);
}

std::unique_ptr<TStringList> GetAlignmentOfUniqueSiteConfigurationsUsingStrHashMap(const TStringList& Alignment) {
  return UniqueConfigsHashed(Alignment);
}

std::unique_ptr<TStringList> GetAlignmentOfUniqueSiteConfigurationsSlow(const TStringList& Alignment) {
  const TAlignmentRows rows(Alignment);
  const int32_t nSeqs = rows.NoOfSeqs();
  if (nSeqs == 0) return std::make_unique<TStringList>();
  std::map<std::string, int32_t, TCaseInsensitiveLess> seen;
  std::vector<std::string> patterns;
  std::string column(static_cast<std::size_t>(nSeqs), '\0');
  for (int32_t s = 0; s < rows.NoOfSites; ++s) {
    rows.FillColumn(s, column.data());
    // The map is ordered by text, so the vector is what preserves the order of first occurrence.
    // Of columns that differ only in case, the spelling met first is kept.
    if (seen.emplace(column, static_cast<int32_t>(patterns.size())).second) patterns.push_back(column);
  }
  return ColumnsToAlignment(nSeqs, static_cast<int32_t>(patterns.size()),
                            [&](int32_t k) { return std::string_view(patterns[k]); });
}

std::unique_ptr<TStringList> DebugUniqueStringsInverted(const TStringList& Alignment) {
  const TAlignmentRows rows(Alignment);
  auto result = std::make_unique<TStringList>();
  result->SetCaseSensitive(false);
  result->SetDuplicates(dupIgnore);
  result->SetSorted(true);
  const int32_t nSeqs = rows.NoOfSeqs();
  if (nSeqs == 0) return result;
  TPatternTable table(nSeqs);
  std::string column(static_cast<std::size_t>(nSeqs), '\0');
  for (int32_t s = 0; s < rows.NoOfSites; ++s) {
    rows.FillColumn(s, column.data());
    bool isNew;
    table.Add(column.data(), s + 1, isNew);
  }
  // The table has already removed exact repeats; the list's settings deal with columns that differ
  // only in case.
  for (int32_t k = 0; k < table.Count(); ++k) result->Add(std::string(table.Pattern(k)));
  return result;
}

std::unique_ptr<TStringList> DebugUniqueConfigsSorted(const TStringList& Alignment) {
  // The callback below returns views into this list's strings, so the list must live until the
  // rows are built.
  const auto columns = DebugUniqueStringsInverted(Alignment);
  return ColumnsToAlignment(Alignment.Count(), columns->Count(),
                            [&](int32_t k) { return std::string_view((*columns)[k]); });
}

TArrayOfInt64 GetSitePatternFrequencies(const TStringList& Alignment) {
  const TAlignmentRows rows(Alignment);
  const int32_t nSeqs = rows.NoOfSeqs();
  TArrayOfInt64 result(static_cast<std::size_t>(rows.NoOfSites), 0);
  if (nSeqs == 0) return result;
  TPatternTable table(nSeqs);
  // A pattern's count is final only after the last site, so the first pass records the pattern of
  // each site and the second looks up the counts. Columns X, Y, X give 2, 1, 2.
  std::vector<int32_t> patternOfSite(static_cast<std::size_t>(rows.NoOfSites));
  std::string column(static_cast<std::size_t>(nSeqs), '\0');
  for (int32_t s = 0; s < rows.NoOfSites; ++s) {
    rows.FillColumn(s, column.data());
    bool isNew;
    patternOfSite[s] = table.Add(column.data(), s + 1, isNew);
  }
  for (int32_t s = 0; s < rows.NoOfSites; ++s) result[s] = table.PatternCount(patternOfSite[s]);
  return result;
}

// ---- Resampled alignments ----

namespace {

// Both expansion routines rely on these checks, because the helpers below index without testing
// bounds.
void CheckResampledAlignment(const PArrayOfInt& Counts, int32_t NumPatterns, int32_t NumSites,
                             const TStringList& Patterns) {
  // Negative values must be rejected first, since the later checks cast NumPatterns to an unsigned
  // type.
  if (NumPatterns < 0 || NumSites < 0)
    RaiseErrorMessage(HC_Unexpected_Error,
                      fmt::format("Invalid resampled alignment: {} patterns, {} sites", NumPatterns, NumSites));
  if (Counts.size() <= static_cast<std::size_t>(NumPatterns))
    RaiseErrorMessage(HC_Unexpected_Error, fmt::format("The resampled alignment has {} pattern counts but {} patterns",
                                                       Counts.empty() ? 0 : Counts.size() - 1, NumPatterns));
  // The sum is 64-bit because many int32_t counts could overflow a 32-bit one. Negative counts are
  // treated as zero, here and in ExpandedPatternOrder.
  int64_t total = 0;
  for (int32_t p = 1; p <= NumPatterns; ++p)
    if (Counts[p] > 0) total += Counts[p];
  if (total > NumSites)
    RaiseErrorMessage(
        HC_Unexpected_Error,
        fmt::format("The pattern counts of the resampled alignment add up to {} sites, more than {}", total, NumSites));
  for (int32_t j = 0; j < Patterns.Count(); ++j)
    if (Patterns[j].size() < static_cast<std::size_t>(NumPatterns))
      RaiseErrorMessage(HC_Unexpected_Error, fmt::format("Pattern row {} has {} patterns, fewer than {}", j + 1,
                                                         Patterns[j].size(), NumPatterns));
}

// The pattern (0-based) of each site of the expanded alignment, in order.
std::vector<int32_t> ExpandedPatternOrder(const PArrayOfInt& Counts, int32_t NumPatterns, int32_t NumSites) {
  // Counts 2, 0, 1 for patterns 1 to 3 give the order 0, 0, 2. The order may be shorter than
  // NumSites, but not longer once the checks have passed.
  std::vector<int32_t> order;
  order.reserve(static_cast<std::size_t>(NumSites));
  for (int32_t p = 1; p <= NumPatterns; ++p)
    if (Counts[p] > 0) order.insert(order.end(), static_cast<std::size_t>(Counts[p]), p - 1);
  return order;
}

// Writes the expanded form of one pattern row into Out (replacing its content),
// filled up to NumSites with '-'.
void ExpandRow(const std::vector<int32_t>& Order, int32_t NumSites, const std::string& Row, std::string& Out) {
  // With the order 0, 0, 2 and five sites, the row "ACG" becomes "AAG--". The order must not be
  // longer than NumSites, or the loop would write past the end of Out.
  Out.assign(static_cast<std::size_t>(NumSites), '-');
  const char* row = Row.data();
  char* out = Out.data();
  const std::size_t n = Order.size();
  for (std::size_t k = 0; k < n; ++k) out[k] = row[Order[k]];
}

}  // namespace

std::unique_ptr<TStringList> ExpandBootAlignmentToFullSeqData(const PArrayOfInt& Counts, int32_t NumPatterns,
                                                              int32_t NumSites, const TStringList& Patterns) {
  CheckResampledAlignment(Counts, NumPatterns, NumSites, Patterns);
  const std::vector<int32_t> order = ExpandedPatternOrder(Counts, NumPatterns, NumSites);
  auto result = std::make_unique<TStringList>();
  result->Reserve(Patterns.Count());
  std::string row;
  for (int32_t j = 0; j < Patterns.Count(); ++j) {
    ExpandRow(order, NumSites, Patterns[j], row);
    result->Add(row);
  }
  return result;
}

bool ExpandBootAlignmentToFasta(const PArrayOfInt& Counts, int32_t NumPatterns, int32_t NumSites,
                                const TStringList& Patterns, const TStringList& Names, const std::string& FileName) {
  CheckResampledAlignment(Counts, NumPatterns, NumSites, Patterns);
  if (Names.Count() > Patterns.Count())
    RaiseErrorMessage(HC_Unexpected_Error,
                      fmt::format("{} taxon names were given for {} sequences", Names.Count(), Patterns.Count()));
  // The order is the same for each sequence, so it is worked out once. The checks come before the
  // file is written, so bad input raises without touching it.
  const std::vector<int32_t> order = ExpandedPatternOrder(Counts, NumPatterns, NumSites);
  WriteFileReplacing(FileName, [&](std::ostream& out) {
    std::string row;
    // The loop runs over the names, so rows beyond the last name are not written.
    for (int32_t j = 0; j < Names.Count(); ++j) {
      ExpandRow(order, NumSites, Patterns[j], row);
      out << '>' << Names[j] << '\n' << row << '\n';
    }
  });
  // With the error_code form, a failing existence check gives false instead of an exception.
  std::error_code ec;
  return std::filesystem::exists(FileName, ec);
}

double CalculateTargetSitePatternCountFactor(int32_t NumPatterns, bool IsAminoAcid, std::string& Message) {
  const long double factor = IsAminoAcid ? 2297.1L : 4594.2L;
  // 10000 patterns give about 15.5 for amino acids, which is returned as it is, and about 30.9 for
  // nucleotides, which is past the limit and becomes 100. The target falls as the number of
  // patterns rises.
  const long double target = std::pow(static_cast<long double>(NumPatterns), -1.043L) * factor * 100.0L;
  // The small margin puts a target of exactly 30 on the full-alignment side despite rounding.
  if (30.0L - target > 1e-12L) {
    Message.clear();
    return static_cast<double>(target);
  }
  Message = fmt::format(
      "adaptive sampling found only {} site patterns which is insufficient for the sub-sampling approach. The full "
      "alignment data will be used.",
      FormatFloatN(NumPatterns, 0));
  return 100.0;
}

}  // namespace zova
