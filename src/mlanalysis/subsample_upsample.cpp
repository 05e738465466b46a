/*
 * Draws random subsamples of alignment columns, compresses alignments to their distinct columns,
 * and builds the weights that let either form stand for all sites. A draw fills the engine's
 * columns and sites, which upsampling reads afterwards, so it must come first; compression
 * overwrites the same state when it also fills a weight table. Weight tables leave element 0
 * unused, so element j + 1 belongs to column j, and the column order of alignment and table must
 * stay in step. The bootstrap engine adds a map of equal columns, so that each replicate can be
 * cut down to its weighted, distinct columns. Randomness comes from the caller's generator, so the
 * order of the draws decides what a seed yields.
 */
#include "mlanalysis/subsample_upsample.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "common/errors.h"
#include "common/number_format.h"

namespace zova {

namespace {

// Needs m of at least 1, since the range 0 .. m - 1 must not be empty; the shuffle passes i + 1,
// which is never below 1.
int32_t SubsampleUniformIndex(std::mt19937& Random, int32_t m) {
  return std::uniform_int_distribution<int32_t>(0, m - 1)(Random);
}

// Nearest whole number, halves to even.
int32_t RoundHalfToEven(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

// Site counts from 1 and string positions from 0, hence the minus one. Every sequence must reach
// this site, as the length is not checked here.
std::string SiteColumn(const TStringList& Seqs, int32_t Site) {
  std::string c(static_cast<size_t>(Seqs.Count()), ' ');
  for (int32_t i = 0; i < Seqs.Count(); ++i) c[static_cast<size_t>(i)] = Seqs[i][static_cast<size_t>(Site - 1)];
  return c;
}

}  // namespace

// The generator is held by reference: it must outlive this object, and each draw made here
// advances the caller's sequence.
TSubsampleUpSample::TSubsampleUpSample(int32_t SubsampleIndex, std::mt19937& Random)
    : FSubsampleIndex(SubsampleIndex), FRandom(Random) {}

void TSubsampleUpSample::DoLog(const std::string& Line) const {
  if (OnLog) OnLog(Line);
}

// Two minima apply and the stricter one decides the size. With 1000 sites, 300 target patterns and
// a fraction of 0.25, at least 250 sites and 75 distinct patterns are needed; if the first 250
// sites hold only 60 patterns, drawing goes on until the 75th turns up.
void TSubsampleUpSample::BruteForceSubsample(const TStringList& Seqs, double Fraction, int32_t TargetNumPatterns) {
  const int32_t L = Seqs.Count() > 0 ? static_cast<int32_t>(Seqs[0].size()) : 0;
  // Under the default rounding mode a half goes to the even neighbour: 10 sites at 0.25 give 2.5
  // and so 2, while 14 sites give 3.5 and so 4.
  const int32_t MinSites = RoundHalfToEven(L * Fraction);
  const int32_t MinPatterns = RoundHalfToEven(TargetNumPatterns * Fraction);
  // FillSubsampleAlignment takes its number of rows from here, so it must match the length of the
  // stored columns.
  FNumSeqs = Seqs.Count();
  FSubsampleColumns.clear();
  FSubsampleSites.clear();
  FNumSubsamplePatterns = 0;

  // Sites 1..L shuffled: from the last index down, swap with a uniform index
  // at or below it.
  std::vector<int32_t> Shuffled(static_cast<size_t>(L));
  std::iota(Shuffled.begin(), Shuffled.end(), 1);
  // The whole order is fixed before the first site is taken, so reaching for more patterns only
  // reads further along it and no site can come twice. Another loop direction or another number of
  // generator calls would change the subsample a seed gives.
  for (int32_t i = L - 1; i >= 0; --i)
    std::swap(Shuffled[static_cast<size_t>(i)], Shuffled[static_cast<size_t>(SubsampleUniformIndex(FRandom, i + 1))]);

  if (FSubsampleIndex == 1)
    DoLog(fmt::format("Set min subsample size to {} ({:.2f}%)", FormatFloatN(MinSites, 0), Fraction * 100));

  std::unordered_set<std::string> Seen;
  size_t Next = 0;
  auto Draw = [&]() {
    // The pattern loop has no limit of its own: when the alignment holds fewer distinct patterns
    // than MinPatterns, this check is what ends it, after every site has been used.
    if (Next >= Shuffled.size())
      throw EZovaError("brute force subsampling range error - sampling past the end of the alignment");
    const int32_t Site = Shuffled[Next++];
    std::string c = SiteColumn(Seqs, Site);
    // The set stores its own copy of the text, so c is still whole when it is moved into the
    // column list below.
    if (Seen.insert(c).second) ++FNumSubsamplePatterns;
    FSubsampleColumns.push_back(std::move(c));
    FSubsampleSites.push_back(Site);
  };
  // The site minimum is met first, whatever the patterns turn out to be; the loop after it adds
  // sites only while patterns are lacking, and a repeated pattern still adds its site.
  for (int32_t k = 0; k < MinSites; ++k) Draw();
  while (FNumSubsamplePatterns < MinPatterns) Draw();

  if (FSubsampleIndex >= 1)
    DoLog(fmt::format("Subsample-{} uses {} patterns and {} sites", FSubsampleIndex,
                      FormatFloatN(FNumSubsamplePatterns, 0), FormatFloatN(GetBruteForceSubsampleSize(), 0)));
  else
    DoLog(fmt::format("Subsample uses {} patterns and {} sites", FormatFloatN(FNumSubsamplePatterns, 0),
                      FormatFloatN(GetBruteForceSubsampleSize(), 0)));
}

// Turns the stored columns back into one row per sequence. Column j of the result is the j-th
// drawn site, the same order the weight tables follow.
void TSubsampleUpSample::FillSubsampleAlignment(TStringList& SeqData) const {
  const int32_t b = GetBruteForceSubsampleSize();
  SeqData.Clear();
  std::string s;
  for (int32_t i = 0; i < FNumSeqs; ++i) {
    s.assign(static_cast<size_t>(b), ' ');
    for (int32_t j = 0; j < b; ++j)
      s[static_cast<size_t>(j)] = FSubsampleColumns[static_cast<size_t>(j)][static_cast<size_t>(i)];
    SeqData.Add(s);
  }
}

void TSubsampleUpSample::BruteForceUpsample(int32_t TotalFreq, PArrayOfInt& BootTable, TStringList& SeqData,
                                            bool AtLeastOnce) {
  const int32_t b = GetBruteForceSubsampleSize();
  // The table only grows. After a smaller subsample, elements beyond b keep old values, so readers
  // must go by the subsample size and not by the table's length.
  if (static_cast<int32_t>(BootTable.size()) < b + 1) BootTable.resize(static_cast<size_t>(b + 1));
  std::fill(BootTable.begin(), BootTable.begin() + b + 1, 0);
  DoLog(fmt::format("upsampling {} site patterns for a total frequency of {}", FormatFloatN(b, 0),
                    FormatFloatN(TotalFreq, 0)));
  FillSubsampleAlignment(SeqData);
  // Filling starts at element 1, which leaves element 0 at the zero set above. It raises when the
  // total cannot be reached, for example with more drawn sites than TotalFreq; SeqData has been
  // replaced by then.
  FillBruteForceBootTable(BootTable.data() + 1, b, TotalFreq, AtLeastOnce, FRandom);
}

namespace {

// Two independent 64-bit polynomial hashes per column, built row by row so
// that the alignment is read in its own order.
struct TColumnHash {
  uint64_t a, b;
  // Both halves must agree for two keys to count as one pattern.
  bool operator==(const TColumnHash&) const = default;
};
// Only picks the bucket. Two different keys landing in the same bucket are still told apart by the
// comparison of both halves.
struct TColumnHashHasher {
  size_t operator()(const TColumnHash& h) const { return static_cast<size_t>(h.a ^ (h.b * 0x9E3779B97F4A7C15ull)); }
};

}  // namespace

// Appends to the pattern records, so they must be empty on entry. For columns X, Y, X the first
// sites become 1, 2, the counts 2, 1, and Rep 0, 1, 0.
bool TSubsampleUpSample::CountPatternsByHash(const TStringList& Seqs) {
  const int32_t S = Seqs.Count();
  const int32_t L = S > 0 ? static_cast<int32_t>(Seqs[0].size()) : 0;
  std::vector<TColumnHash> H(static_cast<size_t>(L), TColumnHash{0x243F6A8885A308D3ull, 0x13198A2E03707344ull});
  for (int32_t i = 0; i < S; ++i) {
    const unsigned char* Row = reinterpret_cast<const unsigned char*>(Seqs[i].data());
    for (int32_t c = 0; c < L; ++c) {
      TColumnHash& h = H[static_cast<size_t>(c)];
      // Multiplying after each row makes the value depend on the order of the characters and not
      // just on which ones occur. Unsigned overflow wraps by definition, so it is harmless here.
      h.a = (h.a ^ Row[c]) * 0x100000001B3ull;
      h.b = (h.b + Row[c] + 1) * 0xC2B2AE3D27D4EB4Full;
    }
  }
  std::unordered_map<TColumnHash, int32_t, TColumnHashHasher> Index;
  Index.reserve(static_cast<size_t>(L));
  std::vector<int32_t> Rep(static_cast<size_t>(L));
  for (int32_t c = 0; c < L; ++c) {
    // The number of records so far is the index the new pattern will get, so the two push_backs
    // below must follow at once and stay paired.
    const auto [It, New] = Index.try_emplace(H[static_cast<size_t>(c)], static_cast<int32_t>(FPatternCounts.size()));
    if (New) {
      FPatternFirstSites.push_back(c + 1);
      FPatternCounts.push_back(1);
    } else {
      ++FPatternCounts[static_cast<size_t>(It->second)];
    }
    // Position, from 0, of the first column with this hash; a column that is itself the first is
    // later compared with itself.
    Rep[static_cast<size_t>(c)] = FPatternFirstSites[static_cast<size_t>(It->second)] - 1;
  }
  // Equal hashes must be equal columns: checked row by row; a collision
  // sends the caller to the exact count.
  for (int32_t i = 0; i < S; ++i) {
    const char* Row = Seqs[i].data();
    for (int32_t c = 0; c < L; ++c)
      if (Row[c] != Row[Rep[static_cast<size_t>(c)]]) return false;
  }
  // The counts are now exact: columns with equal hashes were just compared, and columns with
  // different hashes cannot be equal, because the hash depends on the column's bytes alone.
  return true;
}

// Gives the same records in the same order as the hash pass, but holds a second copy of the
// alignment, S x L bytes, while it runs.
void TSubsampleUpSample::CountPatternsExactly(const TStringList& Seqs) {
  const int32_t S = Seqs.Count();
  const int32_t L = S > 0 ? static_cast<int32_t>(Seqs[0].size()) : 0;
  // The columns transposed in blocks of sites, so that both the rows read
  // and the columns written stay in cache.
  std::string Columns(static_cast<size_t>(S) * static_cast<size_t>(L), ' ');
  // Affects speed only; any positive block size gives the same columns.
  constexpr int32_t Block = 256;
  for (int32_t c0 = 0; c0 < L; c0 += Block) {
    const int32_t c1 = std::min(L, c0 + Block);
    for (int32_t i = 0; i < S; ++i) {
      const char* Row = Seqs[i].data();
      // Column c starts at byte c x S and sequence i is its i-th byte, so stepping by S stays on
      // the same sequence. With 3 sequences, c0 = 256 and i = 1, writing starts at byte 769.
      char* Out = Columns.data() + static_cast<size_t>(c0) * S + i;
      for (int32_t c = c0; c < c1; ++c, Out += S) *Out = Row[c];
    }
  }
  // The keys are views into Columns, which must not be changed or resized while this map is in
  // use.
  std::unordered_map<std::string_view, int32_t> Index;
  Index.reserve(static_cast<size_t>(L));
  for (int32_t c = 0; c < L; ++c) {
    const std::string_view Col(Columns.data() + static_cast<size_t>(c) * S, static_cast<size_t>(S));
    const auto [It, New] = Index.try_emplace(Col, static_cast<int32_t>(FPatternCounts.size()));
    if (New) {
      FPatternFirstSites.push_back(c + 1);
      FPatternCounts.push_back(1);
    } else {
      ++FPatternCounts[static_cast<size_t>(It->second)];
    }
  }
}

void TSubsampleUpSample::CountPatterns(const TStringList& Seqs) {
  FNumSeqs = Seqs.Count();
  FPatternFirstSites.clear();
  FPatternCounts.clear();
  if (CountPatternsByHash(Seqs)) return;
  // The failed hash pass has already added records, and the exact count appends too, so they must
  // be emptied again.
  FPatternFirstSites.clear();
  FPatternCounts.clear();
  CountPatternsExactly(Seqs);
}

std::unique_ptr<TStringList> TSubsampleUpSample::CompressData(const TStringList& Seqs) {
  CountPatterns(Seqs);
  const int32_t S = FNumSeqs;
  const int32_t k = GetNumSitePatterns();
  std::vector<int32_t> Order(static_cast<size_t>(k));
  std::iota(Order.begin(), Order.end(), 0);
  // The sort must be stable to keep equal counts in order of first occurrence. Counts 1, 3, 3 with
  // first sites 1, 2, 4 give the order 1, 2, 0, hence counts 3, 3, 1 and sites 2, 4, 1.
  std::stable_sort(Order.begin(), Order.end(), [this](int32_t a, int32_t b) {
    return FPatternCounts[static_cast<size_t>(a)] > FPatternCounts[static_cast<size_t>(b)];
  });
  // Reorder the records so that pattern j is column j of the result.
  std::vector<int32_t> Sites(static_cast<size_t>(k)), Counts(static_cast<size_t>(k));
  // Built in new vectors, since reordering in place would overwrite entries that are still to be
  // read.
  for (int32_t j = 0; j < k; ++j) {
    Sites[static_cast<size_t>(j)] = FPatternFirstSites[static_cast<size_t>(Order[static_cast<size_t>(j)])];
    Counts[static_cast<size_t>(j)] = FPatternCounts[static_cast<size_t>(Order[static_cast<size_t>(j)])];
  }
  FPatternFirstSites = std::move(Sites);
  FPatternCounts = std::move(Counts);
  auto Result = std::make_unique<TStringList>();
  Result->Reserve(S);
  std::string Row;
  for (int32_t i = 0; i < S; ++i) {
    const char* In = Seqs[i].data();
    Row.resize(static_cast<size_t>(k));
    // Any site of a pattern would supply the same character; the recorded first site is used,
    // moved from counting from 1 to counting from 0.
    for (int32_t j = 0; j < k; ++j) Row[static_cast<size_t>(j)] = In[FPatternFirstSites[static_cast<size_t>(j)] - 1];
    Result->Add(Row);
  }
  return Result;
}

// Leaves the engine as if the first site of each pattern had been drawn, so the subsample getters
// describe the compressed data. Patterns occurring 3, 2 and 1 times give the table 0, 3, 2, 1,
// whose sum is the 6 sites of the input.
std::unique_ptr<TStringList> TSubsampleUpSample::CompressDataAndUpdateBootTable(const TStringList& Seqs,
                                                                                 PArrayOfInt& BootTable) {
  auto Result = CompressData(Seqs);
  const int32_t k = GetNumSitePatterns();
  FNumSubsamplePatterns = k;
  // Replaces the table outright, so its length is exactly k + 1, unlike in BruteForceUpsample,
  // where a longer table keeps its length.
  BootTable.assign(static_cast<size_t>(k) + 1, 0);
  std::copy(FPatternCounts.begin(), FPatternCounts.end(), BootTable.begin() + 1);
  // The columns of the compressed data are the subsample from here on.
  FSubsampleSites = FPatternFirstSites;
  FSubsampleColumns.assign(static_cast<size_t>(k), std::string(static_cast<size_t>(FNumSeqs), ' '));
  constexpr int32_t Block = 64;
  for (int32_t j0 = 0; j0 < k; j0 += Block) {
    const int32_t j1 = std::min(k, j0 + Block);
    for (int32_t i = 0; i < FNumSeqs; ++i) {
      const char* Row = (*Result)[i].data();
      for (int32_t j = j0; j < j1; ++j) FSubsampleColumns[static_cast<size_t>(j)][static_cast<size_t>(i)] = Row[j];
    }
  }
  return Result;
}

TBootstrapSubsampleUpsample::TBootstrapSubsampleUpsample(int32_t SubsampleIndex, std::mt19937& Random)
    : TSubsampleUpSample(SubsampleIndex, Random) {}

// The map of equal columns is worked out once per draw, because the columns stay the same while
// the weights change with every replicate. The weights are all zero until BootstrapUpsample runs.
void TBootstrapSubsampleUpsample::BruteForceSubsample(const TStringList& Seqs, double Fraction,
                                                      int32_t TargetNumPatterns) {
  TSubsampleUpSample::BruteForceSubsample(Seqs, Fraction, TargetNumPatterns);
  FBootTable.assign(static_cast<size_t>(GetBruteForceSubsampleSize()) + 1, 0);
  FFirstEqualColumn = FirstEqualColumns(SubsampleColumns());
}

// Takes the table as an argument instead of reading FBootTable, so the caller may pass weights it
// keeps itself, as long as they follow the draw order.
std::unique_ptr<TStringList> TBootstrapSubsampleUpsample::WeightedPatterns(const PArrayOfInt& Table,
                                                                           PArrayOfInt& Weights) const {
  return DistinctWeightedColumns(SubsampleColumns(), FFirstEqualColumn, Table, Weights);
}

std::vector<std::string> AlignmentColumns(const TStringList& Seqs) {
  const size_t S = static_cast<size_t>(Seqs.Count());
  const size_t L = S > 0 ? Seqs[0].size() : 0;
  std::vector<std::string> Columns(L, std::string(S, ' '));
  // Transposed in blocks of sites, so that the rows read and the columns
  // written stay in cache.
  constexpr size_t Block = 64;
  for (size_t c0 = 0; c0 < L; c0 += Block) {
    const size_t c1 = std::min(L, c0 + Block);
    for (size_t i = 0; i < S; ++i) {
      const std::string& Row = Seqs[static_cast<int32_t>(i)];
      // Checked before any character of the row is read, since the inner loop relies on each row
      // having L characters.
      if (Row.size() != L)
        throw EZovaError(fmt::format("Sequence {} has {} sites, but the first has {}", i + 1, Row.size(), L));
      for (size_t c = c0; c < c1; ++c) Columns[c][i] = Row[c];
    }
  }
  return Columns;
}

// The map keeps views of the column texts, so no text is copied. Columns AC, GG, AC give 0, 1, 0:
// a repeat finds the entry already there and takes its number.
std::vector<int32_t> FirstEqualColumns(const std::vector<std::string>& Columns) {
  std::unordered_map<std::string_view, int32_t> First;
  First.reserve(Columns.size());
  std::vector<int32_t> Result(Columns.size());
  for (size_t j = 0; j < Columns.size(); ++j)
    Result[j] = First.try_emplace(Columns[j], static_cast<int32_t>(j)).first->second;
  return Result;
}

// With FirstEqual 0, 1, 0, 3 and Table 0, 0, 2, 5, 0, column 0 is skipped, column 1 opens slot 0
// with weight 2, and column 2 opens slot 1 with weight 5 under its first equal, column 0. The
// result holds columns 1 and 0 with Weights 0, 2, 5. Weights must not be the same object as Table,
// because it is reset before Table is read.
std::unique_ptr<TStringList> DistinctWeightedColumns(const std::vector<std::string>& Columns,
                                                     const std::vector<int32_t>& FirstEqual, const PArrayOfInt& Table,
                                                     PArrayOfInt& Weights) {
  const size_t b = Columns.size();
  // A longer Table is accepted and its extra elements are ignored, which suits tables that only
  // grow; FirstEqual must match exactly.
  if (Table.size() < b + 1 || FirstEqual.size() != b) throw EZovaError("the weight table does not fit the subsample");
  // Slot of each first column among the kept ones; -1 until it is met.
  std::vector<int32_t> Slot(b, -1);
  std::vector<int32_t> Kept;
  Weights.assign(1, 0);
  for (size_t j = 0; j < b; ++j) {
    const int32_t w = Table[j + 1];
    if (w <= 0) continue;
    const size_t f = static_cast<size_t>(FirstEqual[j]);
    if (Slot[f] < 0) {
      Slot[f] = static_cast<int32_t>(Kept.size());
      // Storing f instead of j is fine even if column f has weight 0 itself, since the two texts
      // are equal.
      Kept.push_back(static_cast<int32_t>(f));
      Weights.push_back(0);
    }
    Weights[static_cast<size_t>(Slot[f]) + 1] += w;
  }
  // When no weight is above 0, m is 0 and the result still has one row per sequence, each empty.
  const size_t m = Kept.size();
  const size_t NumSeqs = b > 0 ? Columns[0].size() : 0;
  // Transposed in blocks of columns, so that the columns read and the rows
  // written stay in cache.
  std::vector<std::string> Rows(NumSeqs, std::string(m, ' '));
  constexpr size_t Block = 64;
  for (size_t k0 = 0; k0 < m; k0 += Block) {
    const size_t k1 = std::min(m, k0 + Block);
    for (size_t i = 0; i < NumSeqs; ++i) {
      char* Out = Rows[i].data();
      for (size_t k = k0; k < k1; ++k) Out[k] = Columns[static_cast<size_t>(Kept[k])][i];
    }
  }
  auto Result = std::make_unique<TStringList>();
  Result->Reserve(static_cast<int32_t>(NumSeqs));
  for (std::string& Row : Rows) Result->Add(std::move(Row));
  return Result;
}

// Columns may end up with weight 0 here, because no minimum of one is asked for; WeightedPatterns
// drops those. A TotalFreq below the number of drawn columns yields no draws and raises, except
// when it is 0.
void TBootstrapSubsampleUpsample::BootstrapUpsample(int32_t TotalFreq) {
  const int32_t b = GetBruteForceSubsampleSize();
  FBootTable.assign(static_cast<size_t>(b) + 1, 0);
  FillBruteForceBootTable(FBootTable.data() + 1, b, TotalFreq, false, Random());
}

std::unique_ptr<TStringList> TBootstrapSubsampleUpsample::GetSubsampleData() const {
  auto Data = std::make_unique<TStringList>();
  FillSubsampleAlignment(*Data);
  return Data;
}

void FillBruteForceBootTable(int32_t* Table, int32_t b, int32_t n, bool AtLeastOnce, std::mt19937& Random) {
  std::fill(Table, Table + std::max(b, 0), AtLeastOnce ? 1 : 0);
  // Also keeps the range 0 .. b - 1 valid. When it fails nothing is drawn, and the sum check below
  // decides: b = 5 with n = 3 raises, while b = 0 with n = 0 passes as an empty table.
  if (b >= 1 && b <= n) {
    std::uniform_int_distribution<int32_t> Pick(0, b - 1);
    // Starts at b when each element already holds 1, because those units count towards n. For b =
    // 3 and n = 10 that leaves 7 draws, otherwise all 10 are drawn.
    for (int32_t k = AtLeastOnce ? b : 0; k < n; ++k) ++Table[Pick(Random)];
  }
  const int64_t Sum = std::accumulate(Table, Table + std::max(b, 0), int64_t{0});
  if (Sum != n)
    throw EZovaError(
        fmt::format("invalid boot table frequencies - total freq should be {} but boot table has {}", n, Sum));
}

// A negative b gives an empty table, which passes only when n is 0.
std::vector<int32_t> GenerateBruteForceBootTable(int32_t b, int32_t n, bool AtLeastOnce, std::mt19937& Random) {
  std::vector<int32_t> Table(static_cast<size_t>(std::max(b, 0)));
  FillBruteForceBootTable(Table.data(), b, n, AtLeastOnce, Random);
  return Table;
}

bool CheckForSparseSequence(int64_t NumSitePatterns, const TStringList& Names, const TIntArray& Coverages,
                            std::string& SeqName, int32_t& SeqIndex, int32_t& MinCoverage) {
  if (Coverages.empty()) return false;
  const auto Min = std::min_element(Coverages.begin(), Coverages.end());  // first of equal minima
  // Coverage equal to the pattern count is not sparse. With 500 patterns, coverages 480, 120, 120
  // report index 1 and coverage 120, while 500, 500 return false before any output is written.
  if (*Min >= NumSitePatterns) return false;
  SeqIndex = static_cast<int32_t>(Min - Coverages.begin());
  // The name is left empty when there are fewer names than coverages; the index and coverage are
  // still reported.
  SeqName = SeqIndex < Names.Count() ? Names[SeqIndex] : std::string();
  MinCoverage = *Min;
  return true;
}

TStringList GenerateSitePatternCoveragesReport(const TStringList& Names, const TIntArray& Coverages,
                                               int64_t NumSitePatterns, const std::string& Header) {
  TStringList Lines;
  if (!Header.empty()) {
    Lines.Add(Header);
    Lines.Add("");
  }
  Lines.Add(fmt::format("A total of {} unique site patterns were found in the multiple sequence alignment",
                        NumSitePatterns));
  Lines.Add(
      "Below are site pattern coverages (number of site patterns for which each sequence has a valid base) for "
      "sequences in the input data");
  Lines.Add("");
  size_t NameWidth = 0;
  for (int32_t i = 0; i < Names.Count(); ++i) NameWidth = std::max(NameWidth, Names[i].size());
  // Widths come from the largest values a column can show, so the rows line up. The sequence
  // numbers are sized by the number of names, while the rows follow Coverages, so Names needs an
  // entry for each coverage.
  const size_t NumWidth = std::to_string(Names.Count()).size();
  const size_t CovWidth = std::to_string(NumSitePatterns).size();
  for (size_t i = 0; i < Coverages.size(); ++i) {
    // Without patterns the share is shown as 0 instead of dividing by zero. A coverage of 120 out
    // of 500 gives 24.00%.
    const double Percent = NumSitePatterns > 0 ? Coverages[i] * 100.0 / static_cast<double>(NumSitePatterns) : 0.0;
    Lines.Add(fmt::format("Seq #{:>{}} {:>{}}: {:>{}}/{} = {:6.2f}%", i + 1, NumWidth,
                          Names[static_cast<int32_t>(i)], NameWidth, Coverages[i], CovWidth, NumSitePatterns,
                          Percent));
  }
  return Lines;
}

}  // namespace zova
