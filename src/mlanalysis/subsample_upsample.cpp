#include "mlanalysis/subsample_upsample.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>

#include "common/errors.h"
#include "common/number_format.h"

namespace zova {

namespace {

int32_t SubsampleUniformIndex(std::mt19937& Random, int32_t m) {
  return std::uniform_int_distribution<int32_t>(0, m - 1)(Random);
}

// Nearest whole number, halves to even.
int32_t RoundHalfToEven(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

std::string SiteColumn(const TStringList& Seqs, int32_t Site) {
  std::string c(static_cast<size_t>(Seqs.Count()), ' ');
  for (int32_t i = 0; i < Seqs.Count(); ++i) c[static_cast<size_t>(i)] = Seqs[i][static_cast<size_t>(Site - 1)];
  return c;
}

}  // namespace

TSubsampleUpSample::TSubsampleUpSample(int32_t SubsampleIndex, std::mt19937& Random)
    : FSubsampleIndex(SubsampleIndex), FRandom(Random) {}

void TSubsampleUpSample::DoLog(const std::string& Line) const {
  if (OnLog) OnLog(Line);
}

void TSubsampleUpSample::BruteForceSubsample(const TStringList& Seqs, double Fraction, int32_t TargetNumPatterns) {
  const int32_t L = Seqs.Count() > 0 ? static_cast<int32_t>(Seqs[0].size()) : 0;
  const int32_t MinSites = RoundHalfToEven(L * Fraction);
  const int32_t MinPatterns = RoundHalfToEven(TargetNumPatterns * Fraction);
  FNumSeqs = Seqs.Count();
  FSubsampleColumns.clear();
  FSubsampleSites.clear();
  FNumSubsamplePatterns = 0;

  // Sites 1..L shuffled: from the last index down, swap with a uniform index
  // at or below it.
  std::vector<int32_t> Shuffled(static_cast<size_t>(L));
  std::iota(Shuffled.begin(), Shuffled.end(), 1);
  for (int32_t i = L - 1; i >= 0; --i)
    std::swap(Shuffled[static_cast<size_t>(i)], Shuffled[static_cast<size_t>(SubsampleUniformIndex(FRandom, i + 1))]);

  if (FSubsampleIndex == 1)
    DoLog(fmt::format("Set min subsample size to {} ({:.2f}%)", FormatFloatN(MinSites, 0), Fraction * 100));

  std::unordered_set<std::string> Seen;
  size_t Next = 0;
  auto Draw = [&]() {
    if (Next >= Shuffled.size())
      throw EZovaError("brute force subsampling range error - sampling past the end of the alignment");
    const int32_t Site = Shuffled[Next++];
    std::string c = SiteColumn(Seqs, Site);
    if (Seen.insert(c).second) ++FNumSubsamplePatterns;
    FSubsampleColumns.push_back(std::move(c));
    FSubsampleSites.push_back(Site);
  };
  for (int32_t k = 0; k < MinSites; ++k) Draw();
  while (FNumSubsamplePatterns < MinPatterns) Draw();

  if (FSubsampleIndex >= 1)
    DoLog(fmt::format("Subsample-{} uses {} patterns and {} sites", FSubsampleIndex,
                      FormatFloatN(FNumSubsamplePatterns, 0), FormatFloatN(GetBruteForceSubsampleSize(), 0)));
  else
    DoLog(fmt::format("Subsample uses {} patterns and {} sites", FormatFloatN(FNumSubsamplePatterns, 0),
                      FormatFloatN(GetBruteForceSubsampleSize(), 0)));
}

void TSubsampleUpSample::BruteForceUpsample(int32_t TotalFreq, PArrayOfInt& BootTable, TStringList& SeqData,
                                            bool AtLeastOnce) {
  const int32_t b = GetBruteForceSubsampleSize();
  if (static_cast<int32_t>(BootTable.size()) < b + 1) BootTable.resize(static_cast<size_t>(b + 1));
  std::fill(BootTable.begin(), BootTable.begin() + b + 1, 0);
  DoLog(fmt::format("upsampling {} site patterns for a total frequency of {}", FormatFloatN(b, 0),
                    FormatFloatN(TotalFreq, 0)));
  SeqData.Clear();
  for (int32_t i = 0; i < FNumSeqs; ++i) {
    std::string s(static_cast<size_t>(b), ' ');
    for (int32_t j = 0; j < b; ++j)
      s[static_cast<size_t>(j)] = FSubsampleColumns[static_cast<size_t>(j)][static_cast<size_t>(i)];
    SeqData.Add(s);
  }
  const std::vector<int32_t> Table = GenerateBruteForceBootTable(b, TotalFreq, AtLeastOnce, FRandom);
  std::copy(Table.begin(), Table.end(), BootTable.begin() + 1);
}

std::vector<int32_t> GenerateBruteForceBootTable(int32_t b, int32_t n, bool AtLeastOnce, std::mt19937& Random) {
  std::vector<int32_t> Table(static_cast<size_t>(std::max(b, 0)), AtLeastOnce ? 1 : 0);
  if (b >= 1 && b <= n)
    for (int32_t k = AtLeastOnce ? b : 0; k < n; ++k) ++Table[static_cast<size_t>(SubsampleUniformIndex(Random, b))];
  const int64_t Sum = std::accumulate(Table.begin(), Table.end(), int64_t{0});
  if (Sum != n)
    throw EZovaError(
        fmt::format("invalid boot table frequencies - total freq should be {} but boot table has {}", n, Sum));
  return Table;
}

bool CheckForSparseSequence(int64_t NumSitePatterns, const TStringList& Names, const TIntArray& Coverages,
                            std::string& SeqName, int32_t& SeqIndex, int32_t& MinCoverage) {
  if (Coverages.empty()) return false;
  const auto Min = std::min_element(Coverages.begin(), Coverages.end());  // first of equal minima
  if (*Min >= NumSitePatterns) return false;
  SeqIndex = static_cast<int32_t>(Min - Coverages.begin());
  SeqName = SeqIndex < Names.Count() ? Names[SeqIndex] : std::string();
  MinCoverage = *Min;
  return true;
}

}  // namespace zova
