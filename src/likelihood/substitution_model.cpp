#include "likelihood/substitution_model.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <string>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/errors.h"
#include "common/string_list.h"
#include "gamma/discrete_gamma.h"
#include "likelihood/likelihood_tree_link.h"
#include "likelihood/ml_worker_pool.h"

namespace zova {

namespace {

using TCodeTable = std::array<int8_t, 256>;

constexpr TCodeTable MakeCodeTable(const char* States) {
  TCodeTable t{};
  for (auto& c : t) c = static_cast<int8_t>(SiteCodeOther);
  t[static_cast<unsigned char>('-')] = static_cast<int8_t>(SiteCodeGap);
  for (int i = 0; States[i]; ++i) {
    t[static_cast<unsigned char>(States[i])] = static_cast<int8_t>(i);
    t[static_cast<unsigned char>(States[i] - 'A' + 'a')] = static_cast<int8_t>(i);
  }
  return t;
}

constexpr TCodeTable NucCodes = [] {
  TCodeTable t = MakeCodeTable("ATCG");
  t[static_cast<unsigned char>('U')] = 1;
  t[static_cast<unsigned char>('u')] = 1;
  return t;
}();
constexpr TCodeTable AminoCodes = MakeCodeTable("ARNDCQEGHILKMFPSTWYV");

const TCodeTable& Codes(TSeqDataType DataType) { return DataType == TSeqDataType::DNA ? NucCodes : AminoCodes; }

// Code of site i (1-based) of S; a site beyond the end holds no residue.
inline int32_t CodeAt(const TCodeTable& T, const std::string& S, int64_t i) {
  return static_cast<size_t>(i) <= S.size() ? T[static_cast<unsigned char>(S[static_cast<size_t>(i - 1)])]
                                            : SiteCodeOther;
}

int64_t SiteCount(const TStringList& Seqs) { return Seqs.Count() > 0 ? static_cast<int64_t>(Seqs[0].size()) : 0; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

int32_t SeqCharCode(TSeqDataType DataType, char C) { return Codes(DataType)[static_cast<unsigned char>(C)]; }

void CreateArrayOfLongint3D(PArrayOfLongint3D& A, int32_t Blocks, int32_t Size) {
  const size_t s = static_cast<size_t>(std::max(Size, 0));
  A.assign(static_cast<size_t>(std::max(Blocks, 0)), std::vector<std::vector<int32_t>>(s, std::vector<int32_t>(s, 0)));
}

void DestroyArrayOfLongint3D(PArrayOfLongint3D& A, int32_t /*Blocks*/, int32_t /*Size*/) { A.clear(); }

TSubstitutionModel::TSubstitutionModel(bool UseInvar, int32_t NoOfRates) : FUseInvar(UseInvar) {
  if (NoOfRates > MaxGammaCategories)
    throw EZovaError(
        fmt::format("The number of rate categories ({}) must not exceed {}", NoOfRates, MaxGammaCategories));
  FNoOfRates = NoOfRates > 0 ? NoOfRates : 1;
  FRate.assign(static_cast<size_t>(FNoOfRates), 1.0L);
}

void TSubstitutionModel::SetNoOfStates(int32_t n) {
  FNoOfStates = n;
  FFreq.assign(static_cast<size_t>(n), 1.0L / n);
}

void TSubstitutionModel::ComputeProbFlat(double* P, long double b) {
  // Scratch of the thread, so that models whose ComputeProb writes only its
  // matrix compute matrices on several threads at once.
  thread_local PMatrixOfExtended Scratch;
  if (Scratch.Order() != FNoOfStates) Scratch.Resize(FNoOfStates);
  ComputeProb(Scratch, b);
  const size_t n = static_cast<size_t>(FNoOfStates);
  const long double* s = Scratch.Data();
  for (size_t i = 0; i < n * n; ++i) P[i] = static_cast<double>(s[i]);
}

void TSubstitutionModel::ComputeProbOfNode(std::span<double> Prob, long double b) {
  const size_t Block = static_cast<size_t>(FNoOfStates) * static_cast<size_t>(FNoOfStates);
  if (Prob.size() < Block * static_cast<size_t>(FNoOfRates))
    throw EZovaError(fmt::format("Developer error: room for {} transition matrices of {} states is needed", FNoOfRates,
                                 FNoOfStates));
  std::array<long double, MaxGammaCategories> t;
  for (int32_t k = 0; k < FNoOfRates; ++k)
    t[static_cast<size_t>(k)] = b * FRate[static_cast<size_t>(k)] / (1.0L - FInvar);
  if (ComputeProbBlocks(Prob.data(), t.data(), FNoOfRates)) return;
  for (int32_t k = 0; k < FNoOfRates; ++k)
    ComputeProbFlat(Prob.data() + Block * static_cast<size_t>(k), t[static_cast<size_t>(k)]);
}

void TSubstitutionModel::CheckBootTable(int64_t NoOfSites) const {
  if (FBootTable && static_cast<int64_t>(FBootTable->size()) < NoOfSites + 1)
    throw EZovaError(fmt::format("The site-weight table holds {} sites, but the sequences have {}",
                                 static_cast<int64_t>(FBootTable->size()) - 1, NoOfSites));
}

// ---- Site coverage ----

void TSubstitutionModel::SetSiteCover(const TStringList& Seqs) {
  static const std::string Status = "Setting site coverage";
  Progress(1, Status);
  const int64_t L = SiteCount(Seqs);
  const int32_t n = Seqs.Count();
  FSiteCover.assign(static_cast<size_t>(L) + 1, 0);
  const TCodeTable& T = Codes(FSeqDataType);
  // The sites in ranges on the setup threads where the residues are many,
  // each range counted sequence by sequence (the same counts).
  RunOnThreads(SetupThreadsFor(static_cast<int64_t>(n) * L), [&](int32_t t, int32_t Team) {
    const TItemRange Sites = ItemRangeOf(L, t, Team);
    int32_t* Cover = FSiteCover.data();
    for (int32_t j = 0; j < n; ++j) {
      const std::string& s = Seqs[j];
      const int64_t End = std::min<int64_t>(Sites.Last, static_cast<int64_t>(s.size()));
      for (int64_t k = Sites.First; k <= End; ++k)
        if (T[static_cast<unsigned char>(s[static_cast<size_t>(k - 1)])] >= 0) ++Cover[k];
    }
  });
  Progress(100, Status);
}

int64_t TSubstitutionModel::WeightedNoOfSites(int64_t L) const {
  if (!FBootTable) return L;
  CheckBootTable(L);
  int64_t Sum = 0;
  for (int64_t k = 1; k <= L; ++k) Sum += (*FBootTable)[static_cast<size_t>(k)];
  return Sum;
}

int32_t TSubstitutionModel::OptimumSiteCoverage(const TStringList& Seqs) {
  SetSiteCover(Seqs);
  const int32_t n = Seqs.Count();
  const int64_t L = SiteCount(Seqs);
  CheckBootTable(L);
  std::vector<int64_t> h(static_cast<size_t>(n) + 1, 0);
  for (int64_t k = 1; k <= L; ++k)
    h[static_cast<size_t>(FSiteCover[static_cast<size_t>(k)])] += SiteWeight(static_cast<int32_t>(k));
  for (int32_t c = n - 1; c >= 0; --c) h[static_cast<size_t>(c)] += h[static_cast<size_t>(c) + 1];
  const int64_t Sites = h[0];
  int32_t Result = 0;
  int64_t Best = 0;
  for (int32_t c = 1; c <= n; ++c) {
    if (2 * h[static_cast<size_t>(c)] < Sites) break;
    if (c * h[static_cast<size_t>(c)] >= Best) {
      Best = c * h[static_cast<size_t>(c)];
      Result = c;
    }
  }
  return Result;
}

int32_t TSubstitutionModel::EffectiveNoOfSites(const TStringList& Seqs) {
  SetSiteCover(Seqs);
  CheckBootTable(static_cast<int64_t>(FSiteCover.size()) - 1);
  int64_t Count = 0;
  for (size_t k = 1; k < FSiteCover.size(); ++k)
    if (FSiteCover[k] >= FSiteCoverage) Count += SiteWeight(static_cast<int32_t>(k));
  return static_cast<int32_t>(Count);
}

double TSubstitutionModel::SeqCoverageRate(const TStringList& Seqs) {
  SetSiteCover(Seqs);
  CheckBootTable(static_cast<int64_t>(FSiteCover.size()) - 1);
  double Cover = 0.0;
  int64_t Sites = 0;
  for (size_t k = 1; k < FSiteCover.size(); ++k)
    if (FSiteCover[k] >= FSiteCoverage) {
      const int32_t w = SiteWeight(static_cast<int32_t>(k));
      Cover += static_cast<double>(FSiteCover[k]) * w;
      Sites += w;
    }
  if (Sites == 0 || Seqs.Count() == 0) return 0.0;
  return (Cover / static_cast<double>(Sites)) / Seqs.Count();
}

// ---- Starting values ----

namespace {

// Sites k0 .. k1 - 1 where a and b differ and neither is 0 (a gap or "?");
// k1 - k0 at most 255 x 16 (the byte counters' range). The compiler leaves
// the plain byte loop scalar at this file's optimisation level, and the
// chain order compares every pair of sequences: 16 sites per step where
// SSE2 is there (every x86-64).
uint32_t CountDifferences(const uint8_t* a, const uint8_t* b, size_t k0, size_t k1) {
  uint32_t d = 0;
  size_t k = k0;
#ifdef __SSE2__
  const __m128i Zero = _mm_setzero_si128();
  __m128i Count = Zero;
  for (; k + 16 <= k1; k += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    const __m128i Skip =
        _mm_or_si128(_mm_cmpeq_epi8(x, y), _mm_or_si128(_mm_cmpeq_epi8(x, Zero), _mm_cmpeq_epi8(y, Zero)));
    // A counted lane is 0 in Skip, so -1 in its complement: subtracting that adds 1.
    Count = _mm_sub_epi8(Count, _mm_andnot_si128(Skip, _mm_set1_epi8(-1)));
  }
  const __m128i Sums = _mm_sad_epu8(Count, Zero);
  d = static_cast<uint32_t>(_mm_cvtsi128_si32(Sums) + _mm_cvtsi128_si32(_mm_srli_si128(Sums, 8)));
#endif
  for (; k < k1; ++k) d += (a[k] != b[k]) & (a[k] != 0) & (b[k] != 0);
  return d;
}

#if defined(__x86_64__)
// -1 in the lanes of the 32 sites from a and b that are not counted: equal,
// or either 0 (the smaller is 0).
__attribute__((target("avx2"))) inline __m256i SkippedLanes(const uint8_t* a, const uint8_t* b) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
  const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
  return _mm256_or_si256(_mm256_cmpeq_epi8(x, y), _mm256_cmpeq_epi8(_mm256_min_epu8(x, y), _mm256_setzero_si256()));
}

// The same, 32 sites per step, where the processor has AVX2 (k1 - k0 at
// most 255 x 32). The lanes skipped are counted, in two counts so that a
// step does not wait on the one before, and the differences are the lanes
// compared less them: two operations fewer a step than counting the
// differences themselves.
__attribute__((target("avx2"))) uint32_t CountDifferencesAvx2(const uint8_t* a, const uint8_t* b, size_t k0,
                                                              size_t k1) {
  size_t k = k0;
  const __m256i Zero = _mm256_setzero_si256();
  // A skipped lane is -1: subtracting it adds 1.
  __m256i Skip0 = Zero, Skip1 = Zero;
  for (; k + 64 <= k1; k += 64) {
    Skip0 = _mm256_sub_epi8(Skip0, SkippedLanes(a + k, b + k));
    Skip1 = _mm256_sub_epi8(Skip1, SkippedLanes(a + k + 32, b + k + 32));
  }
  if (k + 32 <= k1) {
    Skip0 = _mm256_sub_epi8(Skip0, SkippedLanes(a + k, b + k));
    k += 32;
  }
  const __m256i Sums = _mm256_add_epi64(_mm256_sad_epu8(Skip0, Zero), _mm256_sad_epu8(Skip1, Zero));
  const uint64_t Skipped = static_cast<uint64_t>(_mm256_extract_epi64(Sums, 0) + _mm256_extract_epi64(Sums, 1) +
                                                 _mm256_extract_epi64(Sums, 2) + _mm256_extract_epi64(Sums, 3));
  const uint32_t d = static_cast<uint32_t>((k - k0) - Skipped);
  // The compiler puts no vzeroupper before the call or the return here (the
  // function is AVX2 by its attribute, the file is not), and SSE code with the
  // upper halves set runs at a fraction of its speed.
  _mm256_zeroupper();
  return k == k1 ? d : d + CountDifferences(a, b, k, k1);
}
#endif

using TCountDifferences = uint32_t (*)(const uint8_t*, const uint8_t*, size_t, size_t);
TCountDifferences ChooseCountDifferences() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) return &CountDifferencesAvx2;
#endif
  return &CountDifferences;
}

// The same with site k counting w[k] times.
int64_t CountWeightedDifferences(const uint8_t* a, const uint8_t* b, const int32_t* w, size_t k0, size_t k1) {
  int64_t d = 0;
  for (size_t k = k0; k < k1; ++k) {
    const int32_t Differ = (a[k] != b[k]) & (a[k] != 0) & (b[k] != 0);
    d += w[k] & -Differ;
  }
  return d;
}

// A barrier for the members of a team that meet many times in a row (the
// chain's steps), waiting as the pool's passes wait.
class TTeamBarrier {
 public:
  void Wait(int32_t Team) {
    const uint32_t Gen = FGen.load(std::memory_order_acquire);
    if (FArrived.fetch_add(1, std::memory_order_acq_rel) + 1 == Team) {
      FArrived.store(0, std::memory_order_relaxed);
      FGen.store(Gen + 1, std::memory_order_release);
      return;
    }
    TPassWait Pause(nullptr);
    while (FGen.load(std::memory_order_acquire) == Gen) Pause.Pause();
  }

 private:
  std::atomic<int32_t> FArrived{0};
  std::atomic<uint32_t> FGen{0};
};

}  // namespace

void TSubstitutionModel::SortSeqs(const TStringList& Seqs, std::vector<int32_t>& Order) const {
  const int32_t n = Seqs.Count();
  const int64_t L = SiteCount(Seqs);
  Order.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) Order[static_cast<size_t>(i)] = i;
  // Site weights from 0, so that a resample's chain does not depend on the
  // columns it left out or on how its repeated columns are laid out.
  CheckBootTable(L);
  const int32_t* Weights = FBootTable ? FBootTable->data() + 1 : nullptr;
  // Differences over sites where neither has "-" or "?"; counting stops once
  // a candidate can no longer beat the best so far. The letters are taken
  // once in upper case with "-" and "?" as 0, so that a comparison is a
  // plain loop over bytes (vectorised) in blocks between the limit checks.
  std::vector<std::vector<uint8_t>> Norm(static_cast<size_t>(n));
  static const TCountDifferences Count = ChooseCountDifferences();
  auto Differences = [&](int32_t i, int32_t j, int64_t Limit) {
    const std::vector<uint8_t>& a = Norm[static_cast<size_t>(i)];
    const std::vector<uint8_t>& b = Norm[static_cast<size_t>(j)];
    const size_t Len = std::min(a.size(), b.size());
    constexpr size_t Block = 1024;
    int64_t d = 0;
    for (size_t k0 = 0; k0 < Len && d < Limit; k0 += Block) {
      const size_t k1 = std::min(Len, k0 + Block);
      d += Weights ? CountWeightedDifferences(a.data(), b.data(), Weights, k0, k1) : Count(a.data(), b.data(), k0, k1);
    }
    return d;
  };
  // Each step takes, of the sequences not yet in the chain, the first (in
  // the current order) of those nearest the chain's end. On a team every
  // member scans every Team-th candidate against the best any member has
  // found (its own count kept exact up to that best, so that ties are seen),
  // and member 0 takes the nearest, the first of equals, between two
  // meetings. Steps with few candidates left run on member 0 alone.
  const int32_t Threads = std::min(SetupThreadsFor(static_cast<int64_t>(n) * L), std::max(1, n / 8));
  struct alignas(64) TBest {
    int64_t D = INT64_MAX;
    int32_t Q = -1;
  };
  std::vector<TBest> Found(static_cast<size_t>(Threads));
  std::atomic<int64_t> Shared{INT64_MAX};
  TTeamBarrier Meet;
  auto Step = [&](int32_t p, int32_t t, int32_t Team) {
    const int32_t Ref = Order[static_cast<size_t>(p)];
    TBest Own;
    for (int32_t q = p + 1 + t; q < n && Own.D > 0; q += Team) {
      const int64_t Best = Team > 1 ? Shared.load(std::memory_order_relaxed) : INT64_MAX;
      const int64_t Limit = Best < Own.D ? Best + 1 : Own.D;
      const int64_t d = Differences(Ref, Order[static_cast<size_t>(q)], Limit);
      if (d < Own.D) {
        Own = {d, q};
        if (Team > 1) {
          int64_t Cur = Shared.load(std::memory_order_relaxed);
          while (d < Cur && !Shared.compare_exchange_weak(Cur, d, std::memory_order_relaxed)) {
          }
        }
      }
    }
    return Own;
  };
  // Sized here, so that nothing in the team can fail (a member that left
  // would leave the others waiting at the next meeting).
  for (int32_t i = 0; i < n; ++i)
    Norm[static_cast<size_t>(i)].resize(
        static_cast<size_t>(std::min<int64_t>(L, static_cast<int64_t>(Seqs[i].size()))));
  RunOnThreads(Threads, [&](int32_t t, int32_t Team) {
    for (int32_t i = t; i < n; i += Team) {
      const std::string& a = Seqs[i];
      std::vector<uint8_t>& Out = Norm[static_cast<size_t>(i)];
      const size_t Len = Out.size();
      for (size_t k = 0; k < Len; ++k) {
        const char x = a[k];
        Out[k] = x == '-' || x == '?' ? 0 : static_cast<uint8_t>(Upper(x));
      }
    }
    if (Team > 1) Meet.Wait(Team);
    int32_t p = 0;
    for (; Team > 1 && p + 1 < n && n - p - 1 >= 4 * Team; ++p) {
      Found[static_cast<size_t>(t)] = Step(p, t, Team);
      Meet.Wait(Team);
      if (t == 0) {
        TBest Best;
        for (int32_t m = 0; m < Team; ++m) {
          const TBest& f = Found[static_cast<size_t>(m)];
          if (f.Q >= 0 && (f.D < Best.D || (f.D == Best.D && f.Q < Best.Q))) Best = f;
        }
        std::swap(Order[static_cast<size_t>(p + 1)], Order[static_cast<size_t>(Best.Q)]);
        Shared.store(INT64_MAX, std::memory_order_relaxed);
      }
      Meet.Wait(Team);
    }
    if (t != 0) return;
    for (; p + 1 < n; ++p) std::swap(Order[static_cast<size_t>(p + 1)], Order[static_cast<size_t>(Step(p, 0, 1).Q)]);
  });
}

void TSubstitutionModel::SetParamsFromSeqs(const TStringList& Seqs) {
  long double Sum1 = 0.0L, Sum2 = 0.0L;
  int64_t N1 = 0, N2 = 0;
  GetParamsFromSeqs(Seqs, nullptr, Sum1, Sum2, N1, N2);
}

void TSubstitutionModel::CountSites(const TStringList& Seqs, const std::vector<int32_t>& Order, int64_t First,
                                    int64_t Last, bool WithPairs, TSiteCounts& Out, std::vector<int32_t>& Compared,
                                    std::vector<int32_t>& Differing) {
  const int32_t n = Seqs.Count();
  const size_t St = static_cast<size_t>(FNoOfStates);
  const TCodeTable& T = Codes(FSeqDataType);
  std::vector<int32_t> Code(static_cast<size_t>(n));
  std::vector<int32_t> NextState(static_cast<size_t>(n));
  // The residues counted in integers and added to the frequencies once: the
  // same sums (whole numbers, exact in extended precision), without a
  // chain of extended additions through memory per residue.
  Out.Count.assign(FFreq.size(), 0);
  if (WithPairs) Out.Pairs.assign(static_cast<size_t>(n) * St * St, 0);
  std::vector<const std::string*> Chain(static_cast<size_t>(n));
  for (int32_t p = 0; p < n; ++p) Chain[static_cast<size_t>(p)] = &Seqs[Order[static_cast<size_t>(p)]];

  for (int64_t i = First; i <= Last; ++i) {
    const int32_t w = SiteWeight(static_cast<int32_t>(i));
    if (FBootTable && w == 0) continue;
    if (FSiteCover[static_cast<size_t>(i)] < FSiteCoverage) {
      // The likelihood takes every site, so the frequencies count every
      // residue (counted only where coverage was full, woodmouse under
      // Tamura-Nei fitted 0.06 below IQ-TREE 2 and below its own HKY).
      for (int32_t p = 0; p < n; ++p) {
        const int32_t c = CodeAt(T, Seqs[p], i);
        if (c >= 0) Out.Count[static_cast<size_t>(c)] += w;
      }
      continue;
    }
    // A stop is raised by the caller once every thread has left.
    if (Cancelled()) return;

    for (int32_t p = 0; p < n; ++p) Code[static_cast<size_t>(p)] = CodeAt(T, *Chain[static_cast<size_t>(p)], i);
    // The neighbour of chain position p is the next position holding a state
    // (for the last position, the first one holding a state).
    int32_t Next = -1;
    for (int32_t p = n - 1; p >= 0; --p) {
      NextState[static_cast<size_t>(p)] = Next;
      if (Code[static_cast<size_t>(p)] >= 0) Next = p;
    }
    const int32_t FirstState = Next;

    int32_t s = SiteCodeOther;
    int32_t m = 0, k = 0;
    bool Clean = true;
    for (int32_t p = 0; p < n; ++p) {
      const int32_t c = Code[static_cast<size_t>(p)];
      if (c == SiteCodeOther) Clean = false;
      if (c != s) {
        if (s == SiteCodeGap || s == SiteCodeOther)
          s = c;
        else if (s >= 0 && c >= 0)
          s = SiteCodeVariable;
      }
      if (c < 0) continue;
      Out.Samples += w;
      Out.Count[static_cast<size_t>(c)] += w;
      const int32_t q = (p == n - 1) ? FirstState : NextState[static_cast<size_t>(p)];
      if (q < 0) continue;
      const int32_t t = Code[static_cast<size_t>(q)];
      ++m;
      if (t != c) ++k;
      if (WithPairs)
        Out.Pairs[(static_cast<size_t>(p) * St + static_cast<size_t>(c)) * St + static_cast<size_t>(t)] += w;
    }
    FSiteState[static_cast<size_t>(i)] = s;
    if (Clean) Out.CommonSites += w;
    if (s >= 0)
      Out.ConstSites += w;
    else if (s == SiteCodeGap)
      Out.GapSites += w;
    if (m < 3) continue;
    Out.N1 += w;
    if (k == 0) {
      Out.N2 += w;
      continue;
    }
    Compared[static_cast<size_t>(i)] = m;
    Differing[static_cast<size_t>(i)] = k;
  }
}

int32_t TSubstitutionModel::SetupThreadsFor(int64_t Residues) const {
  return ThreadsWorthStarting(Residues, FSetupThreads);
}

void RequireTwoBases(const PArrayOfExtended& Freq) {
  // In the order a user reads them.
  static constexpr std::array<std::pair<size_t, char>, 4> Bases = {{{0, 'A'}, {2, 'C'}, {3, 'G'}, {1, 'T'}}};
  std::string Present, Missing;
  for (const auto& [k, Name] : Bases) (Freq[k] > 0.0L ? Present : Missing) += Name;
  if (Present.size() != 1) return;
  throw EModelNotApplicable(
      fmt::format("The sequences hold only {} at the sites used (no {}, {} or {}): fitting this model "
                  "needs at least two different bases",
                  Present, Missing[0], Missing[1], Missing[2]));
}

namespace {

// The states a letter allows, as bits of the states' order (A T C G; the
// amino acids), the way the likelihood tree codes its tips: a base, an
// IUPAC ambiguity code, or every state (gaps, N, ?, anything else).
uint32_t AllowedStates(TSeqDataType DataType, unsigned char c) {
  const char u = Upper(static_cast<char>(c));
  if (DataType == TSeqDataType::Protein) {
    const int32_t k = SeqCharCode(DataType, u);
    return k >= 0 ? 1u << k : 0xFFFFFu;
  }
  static constexpr std::array<std::pair<char, uint32_t>, 15> Codes = {{{'A', 0b0001},
                                                                       {'T', 0b0010},
                                                                       {'U', 0b0010},
                                                                       {'C', 0b0100},
                                                                       {'G', 0b1000},
                                                                       {'R', 0b1001},
                                                                       {'Y', 0b0110},
                                                                       {'M', 0b0101},
                                                                       {'K', 0b1010},
                                                                       {'W', 0b0011},
                                                                       {'S', 0b1100},
                                                                       {'B', 0b1110},
                                                                       {'V', 0b1101},
                                                                       {'D', 0b1011},
                                                                       {'H', 0b0111}}};
  for (const auto& [Letter, Mask] : Codes)
    if (Letter == u) return Mask;
  return 0b1111;
}

// "A", "A and G", "A, C and G".
std::string JoinedList(const std::vector<std::string>& Items, const char* Last) {
  std::string Out;
  for (size_t k = 0; k < Items.size(); ++k) {
    if (k > 0) Out += k + 1 == Items.size() ? std::string(" ") + Last + " " : ", ";
    Out += Items[k];
  }
  return Out;
}

// The states of Mask by name, in the order a user reads them (bases
// alphabetically).
std::vector<std::string> StateNames(TSeqDataType DataType, uint32_t Mask) {
  std::vector<std::string> Names;
  if (DataType == TSeqDataType::DNA) {
    for (const auto& [Bit, Name] : {std::pair{0, 'A'}, std::pair{2, 'C'}, std::pair{3, 'G'}, std::pair{1, 'T'}})
      if ((Mask >> Bit) & 1u) Names.emplace_back(1, Name);
    return Names;
  }
  static const char* Amino = "ARNDCQEGHILKMFPSTWYV";
  for (int32_t k = 0; k < 20; ++k)
    if ((Mask >> k) & 1u) Names.emplace_back(1, Amino[k]);
  return Names;
}

}  // namespace

std::string ImpossibleSitesText(const TStringList& Seqs, TSeqDataType DataType, const PArrayOfExtended& Freq,
                                const PArrayOfInt* Weights) {
  const int32_t States = DataType == TSeqDataType::DNA ? 4 : 20;
  uint32_t Present = 0;
  for (int32_t k = 0; k < States && static_cast<size_t>(k) < Freq.size(); ++k)
    if (Freq[static_cast<size_t>(k)] > 0.0L) Present |= 1u << k;
  // The letters at the sites that count, one table for all sequences.
  std::array<uint8_t, 256> Seen{};
  for (int32_t t = 0; t < Seqs.Count(); ++t) {
    const std::string& q = Seqs[t];
    const unsigned char* c = reinterpret_cast<const unsigned char*>(q.data());
    const size_t n = Weights ? std::min(q.size(), Weights->size() > 0 ? Weights->size() - 1 : 0) : q.size();
    if (Weights)
      for (size_t k = 0; k < n; ++k) Seen[c[k]] |= static_cast<uint8_t>((*Weights)[k + 1] != 0);
    else
      for (size_t k = 0; k < n; ++k) Seen[c[k]] = 1;
  }
  std::array<uint8_t, 256> Bad{};
  std::vector<std::string> Letters;
  uint32_t Zero = 0;
  bool Listed[256] = {};
  for (int32_t ch = 0; ch < 256; ++ch) {
    if (!Seen[static_cast<size_t>(ch)]) continue;
    const uint32_t Allowed = AllowedStates(DataType, static_cast<unsigned char>(ch));
    if (Allowed & Present) continue;
    Bad[static_cast<size_t>(ch)] = 1;
    Zero |= Allowed;
    const unsigned char u = static_cast<unsigned char>(Upper(static_cast<char>(ch)));
    if (Listed[u]) continue;
    Listed[u] = true;
    const std::vector<std::string> Of = StateNames(DataType, Allowed);
    Letters.push_back(Of.size() == 1 && Of[0][0] == static_cast<char>(u)
                          ? Of[0]
                          : fmt::format("{} ({})", static_cast<char>(u), JoinedList(Of, "or")));
  }
  if (Letters.empty()) return {};
  // The sites that hold them, for the message.
  const size_t L = Seqs.Count() > 0 ? Seqs[0].size() : 0;
  int64_t Sites = 0;
  for (size_t k = 0; k < L; ++k) {
    if (Weights && (k + 1 >= Weights->size() || (*Weights)[k + 1] == 0)) continue;
    bool Holds = false;
    for (int32_t t = 0; t < Seqs.Count() && !Holds; ++t)
      Holds = k < Seqs[t].size() && Bad[static_cast<unsigned char>(Seqs[t][k])];
    Sites += Holds;
  }
  // Whether those states appear at all as unambiguous letters: when none
  // does, their frequencies had nothing to count.
  bool Counted = false;
  for (int32_t ch = 0; ch < 256; ++ch)
    if (Seen[static_cast<size_t>(ch)]) {
      const uint32_t a = AllowedStates(DataType, static_cast<unsigned char>(ch));
      Counted = Counted || ((a & (a - 1)) == 0 && (a & Zero) != 0);
    }
  const std::string States_ = JoinedList(StateNames(DataType, Zero), "and");
  const bool Dna = DataType == TSeqDataType::DNA;
  return fmt::format(
      "The sequences hold {} at {} site{}, but the model gives {} the frequency 0{}: such a site has no likelihood "
      "under this model{}",
      JoinedList(Letters, "and"), Sites, Sites == 1 ? "" : "s", States_,
      Counted ? ""
              : fmt::format(" (the sequences hold no unambiguous {})", JoinedList(StateNames(DataType, Zero), "or")),
      Dna ? ". Models of equal base frequencies (Jukes-Cantor, Kimura 2-parameter) can be fitted to these data" : "");
}

void RequirePossibleSites(const TStringList& Seqs, TSeqDataType DataType, const PArrayOfExtended& Freq,
                          const PArrayOfInt* Weights) {
  const std::string Text = ImpossibleSitesText(Seqs, DataType, Freq, Weights);
  if (!Text.empty()) throw EModelNotApplicable(Text);
}

void TSubstitutionModel::GetParamsFromSeqs(const TStringList& Seqs, PArrayOfLongint3D* NumPairs, long double& Sum1,
                                           long double& Sum2, int64_t& N1, int64_t& N2) {
  FSiteCoverage = OptimumSiteCoverage(Seqs);
  const int32_t n = Seqs.Count();
  const int64_t L = SiteCount(Seqs);
  if (L <= 0) throw EZovaError("The sequences have no sites from which to estimate the model's parameters");
  CheckBootTable(L);
  FSiteState.assign(static_cast<size_t>(L) + 1, SiteCodeOther);
  FNoOfSites = L;
  FNoOfWeightedSites = WeightedNoOfSites(L);
  if (FOrigNoOfSites == 0) FOrigNoOfSites = L;
  SetNoOfStates(FSeqDataType == TSeqDataType::DNA ? 4 : 20);
  std::fill(FFreq.begin(), FFreq.end(), 0.0L);
  if (NumPairs && (static_cast<int32_t>(NumPairs->size()) < n))
    throw EZovaError("Developer error: the neighbour-pair tables need one block per sequence");

  std::vector<int32_t> Order;
  SortSeqs(Seqs, Order);

  FNoOfSamples = 0;
  FNoOfCommonSites = 0;
  FNoOfConstSites = 0;
  FNoOfGapSites = 0;
  Progress(0, "Setting model parameters");

  // The sites are counted in chunks, on threads where they are many (integer
  // counts, the same in any order); the moment sums then add the sites'
  // differences in site order, as on one thread.
  const int32_t Threads = SetupThreadsFor(static_cast<int64_t>(n) * L);
  std::vector<TSiteCounts> Parts(static_cast<size_t>(Threads));
  std::vector<int32_t> Compared(static_cast<size_t>(L) + 1, 0), Differing(static_cast<size_t>(L) + 1, 0);
  RunOnThreads(Threads, [&](int32_t t, int32_t Team) {
    const int64_t Chunk = (L + Team - 1) / Team, First = 1 + t * Chunk, Last = std::min(L, (t + 1) * Chunk);
    CountSites(Seqs, Order, First, Last, NumPairs != nullptr, Parts[static_cast<size_t>(t)], Compared, Differing);
  });
  CheckAbort();
  std::vector<int64_t> Count(FFreq.size(), 0);
  int64_t Samples = 0;
  N1 = N2 = 0;
  const size_t St = static_cast<size_t>(FNoOfStates);
  for (const TSiteCounts& c : Parts) {
    if (c.Count.empty()) continue;  // a part no thread took
    for (size_t k = 0; k < Count.size(); ++k) Count[k] += c.Count[k];
    Samples += c.Samples;
    FNoOfCommonSites += c.CommonSites;
    FNoOfConstSites += static_cast<int32_t>(c.ConstSites);
    FNoOfGapSites += static_cast<int32_t>(c.GapSites);
    N1 += c.N1;
    N2 += c.N2;
    if (NumPairs)
      for (size_t p = 0; p < static_cast<size_t>(n); ++p)
        for (size_t x = 0; x < St; ++x)
          for (size_t y = 0; y < St; ++y) (*NumPairs)[p][x][y] += c.Pairs[(p * St + x) * St + y];
  }
  long double S = 0.0L;
  Sum1 = Sum2 = 0.0L;
  const long double Correction = FSeqDataType == TSeqDataType::DNA ? 4.0L / 3.0L : 20.0L / 19.0L;
  for (int64_t i = 1; i <= L; ++i) {
    // Differing is 0 at a site without a difference or compared among fewer
    // than three sequences.
    const int64_t m = Compared[static_cast<size_t>(i)], k = Differing[static_cast<size_t>(i)];
    if (k == 0) continue;
    const int32_t w = SiteWeight(static_cast<int32_t>(i));
    long double pc = static_cast<long double>(k) / m * Correction;
    if (pc >= 1.0L) pc = static_cast<long double>(m - 1) / m;
    const long double d = -std::log(1.0L - pc);
    const long double x = m * d;  // substitutions along the neighbour chain
    S += std::exp(-x) * w;
    Sum1 += x * w;
    Sum2 += x * x * w;
  }

  FNoOfSamples = Samples;
  for (size_t c = 0; c < FFreq.size(); ++c) FFreq[c] = static_cast<long double>(Count[c]);
  long double Total = 0.0L;
  for (long double f : FFreq) Total += f;
  if (!(Total > 0.0L))
    throw EZovaError(
        FSeqDataType == TSeqDataType::DNA
            ? "The sequences hold no unambiguous nucleotide at the sites used, so no base frequencies can be estimated"
            : "The sequences hold no unambiguous amino acid at the sites used, so no frequencies can be estimated");
  for (long double& f : FFreq) f /= Total;

  if (FUseInvar) {
    if (N1 == N2 && FSeqDataType == TSeqDataType::DNA) RequireTwoBases(FFreq);
    if (N1 == N2)
      throw EModelNotApplicable(
          "Cannot estimate the proportion of invariant sites: no site compared among three or more sequences shows a "
          "difference");
    const long double c = static_cast<long double>(FNoOfConstSites) / FNoOfWeightedSites;
    FInvar = c - S / static_cast<long double>(N1 - N2);
    if (FInvar < 0.0L)
      FInvar = 0.0L;
    else if (FInvar > c)
      FInvar = c;
  } else {
    FInvar = 0.0L;
  }
}

void TSubstitutionModel::IterateInvarParameter(ILikelihoodTree& Tree) {
  if (!FUseInvar || FNoOfConstSites == 0) return;
  long double L0 = Tree.LogLikelihood();
  if (FInvar < 1e-9L) L0 = ProbeLikelihood(Tree, [&] { FInvar = 1e-9L; });
  const long double p0 = FInvar;
  const long double h = p0 / 1000.0L;
  const long double L1 = ProbeLikelihood(Tree, [&] { FInvar = p0 + h; });
  const long double L2 = ProbeLikelihood(Tree, [&] { FInvar = p0 - h; });
  const long double d1 = (L1 - L2) / h * 0.5L;
  const long double d2 = ((L1 - L0) - (L0 - L2)) / h / h;
  long double p = std::fabs(d2) > 0.0L ? p0 - d1 / d2 : p0;
  const long double MaxInvar = static_cast<long double>(FNoOfConstSites) / FNoOfWeightedSites;
  if (p < 0.0L) p = 0.0L;
  if (p > MaxInvar) p = MaxInvar;
  FInvar = p;
  KeepUnlessWorse(Tree, L0, [&] { FInvar = p0; });
}

void TSubstitutionModel::CountSitesKeepingEstimates(const TStringList& Seqs) {
  const PArrayOfExtended Freq = FFreq;
  const long double Invar = FInvar;
  // Without +I the counting estimates no invariant proportion, and so
  // raises nothing for a resample without a variable site.
  const bool UseInvar = std::exchange(FUseInvar, false);
  auto Restore = [&] {
    FUseInvar = UseInvar;
    FFreq = Freq;
    FInvar = Invar;
  };
  long double Sum1 = 0.0L, Sum2 = 0.0L;
  int64_t N1 = 0, N2 = 0;
  try {
    GetParamsFromSeqs(Seqs, nullptr, Sum1, Sum2, N1, N2);
  } catch (...) {
    Restore();
    throw;
  }
  Restore();
  if (FUseInvar && FNoOfWeightedSites > 0)
    FInvar = std::min(FInvar, static_cast<long double>(FNoOfConstSites) / FNoOfWeightedSites);
}

// ---- p-distances ----

bool TSubstitutionModel::ComputePDistanceMatrix(const TStringList& Seqs, PDistanceMatrix& D) {
  static const std::string Status = "Computing distance matrix";
  const int32_t n = Seqs.Count();
  if (!D.Assigned() || D.NoOfTaxa() < n || !D.IsSquare())
    throw EZovaError("Developer error: the p-distance matrix must be square and hold every sequence");
  const int64_t PairsTotal = static_cast<int64_t>(n) * (n - 1) / 2;
  Progress(0, Status);
  SetSiteCover(Seqs);
  const int64_t L = SiteCount(Seqs);
  CheckBootTable(L);
  const TCodeTable& T = Codes(FSeqDataType);
  bool AllEnough = true;
  for (int32_t i = 1; i < n; ++i) {
    if (PairsTotal > 0) Progress(static_cast<int32_t>(std::lround(100.0 * (i * (i - 1) / 2) / PairsTotal)), Status);
    const std::string& a = Seqs[i];
    for (int32_t j = 0; j < i; ++j) {
      const std::string& b = Seqs[j];
      int64_t Diff = 0, Compared = 0;
      for (int64_t k = 1; k <= L; ++k) {
        const int32_t w = SiteWeight(static_cast<int32_t>(k));
        if (FBootTable && w == 0) continue;
        if (FSiteCover[static_cast<size_t>(k)] < FSiteCoverage) continue;
        const int32_t x = CodeAt(T, a, k), y = CodeAt(T, b, k);
        if (x < 0 || y < 0) continue;
        Compared += w;
        if (x != y) Diff += w;
      }
      D[i][j] = Compared > 0 ? static_cast<double>(Diff) / static_cast<double>(Compared) : -1.0;
      D[j][i] = D[i][j];
      AllEnough = AllEnough && Compared >= 10;
    }
  }
  return AllEnough;
}

}  // namespace zova
