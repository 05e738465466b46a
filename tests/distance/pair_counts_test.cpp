// The packed pair counters against plain byte-by-byte counts on random
// sequences of every length up to a few words, with and without site weights.

#include "distance/pair_counts.h"

#include <gtest/gtest.h>

#include <random>

namespace zova {
// These declarations stand in zova and outside the unnamed namespace, because inside it they would
// name new functions with internal linkage and the program would not link.
void CountNucPairCellsPopcnt(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells);
void CountNucPairCellsAvx2(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells);
void CountNucPairCellsAvx512(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TNucPairCells& Cells);
void CountAminoPairPopcnt(const uint64_t* RowA, const uint64_t* RowB, int32_t NoOfWords, TAminoPairCounts& Counts);

namespace {

// Each kernel reads the same packed rows and must reproduce the sums of one plain loop over the
// unpacked bytes. The fixed seed makes a failure repeatable.
TEST(PairCounts, KernelsCountLikeBytes) {
  std::mt19937 rng(42);
  std::vector<TNucPairCountKernel> nucKernels = {&CountNucPairCellsPortable, NucPairCountKernel()};
  std::vector<TAminoPairCountKernel> aminoKernels = {&CountAminoPairPortable, AminoPairCountKernel()};
  __builtin_cpu_init();
  // A kernel joins the list only if the processor reports its instructions, since running it
  // elsewhere would end the test program with an illegal instruction.
  if (__builtin_cpu_supports("popcnt")) {
    nucKernels.push_back(&CountNucPairCellsPopcnt);
    aminoKernels.push_back(&CountAminoPairPopcnt);
  }
  if (__builtin_cpu_supports("avx2")) nucKernels.push_back(&CountNucPairCellsAvx2);
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vpopcntdq"))
    nucKernels.push_back(&CountNucPairCellsAvx512);
  // The lengths 63, 64 and 65 lie on both sides of the 64 bits of a row word, where a mistake in
  // handling the end of a row would show.
  for (int32_t sites : {1, 7, 8, 63, 64, 65, 130, 2100}) {
    for (bool weighted : {false, true}) {
      std::vector<uint8_t> a(static_cast<size_t>(sites)), b(static_cast<size_t>(sites));
      for (auto& c : a) c = static_cast<uint8_t>(rng() % 5);
      for (auto& c : b) c = static_cast<uint8_t>(rng() % 5);
      std::vector<uint8_t> ra(static_cast<size_t>(sites)), rb(static_cast<size_t>(sites));
      for (auto& c : ra) c = static_cast<uint8_t>(rng() % 23);
      for (auto& c : rb) c = static_cast<uint8_t>(rng() % 23);
      std::vector<int32_t> weights(static_cast<size_t>(sites), 1);
      // Weights run from 0 to 3, so some sites must vanish from the counts and others count
      // several times.
      if (weighted)
        for (auto& w : weights) w = static_cast<int32_t>(rng() % 4);
      int64_t want[4][4] = {};
      int64_t wantL = 0, wantNd = 0;
      for (int32_t k = 0; k < sites; ++k) {
        const int32_t w = weights[static_cast<size_t>(k)];
        if (a[k] < 4 && b[k] < 4) want[a[k]][b[k]] += w;
        // A site counts only if both codes are below 20. With weight 2, the codes 3 and 7 add 2 to
        // both sums, 3 and 3 add 2 to wantL alone, and 3 and 21 add nothing.
        if (ra[k] < 20 && rb[k] < 20) {
          wantL += w;
          if (ra[k] != rb[k]) wantNd += w;
        }
      }
      const uint8_t* nucRows[] = {a.data(), b.data()};
      const uint8_t* aminoRows[] = {ra.data(), rb.data()};
      TPackedNucSeqs nuc;
      // Without weights Pack gets a null pointer, not a table of ones, so both ways of calling it
      // are covered.
      nuc.Pack(nucRows, 2, sites, weighted ? &weights : nullptr);
      TPackedAminoSeqs amino;
      amino.Pack(aminoRows, 2, sites, weighted ? &weights : nullptr);
      for (TNucPairCountKernel kernel : nucKernels) {
        TNucPairCells cells;
        kernel(nuc.Row(0), nuc.Row(1), nuc.NoOfWords(), cells);
        for (int x = 0; x < 4; ++x)
          for (int y = 0; y < 4; ++y) EXPECT_EQ(cells[x][y], want[x][y]) << sites << " " << weighted;
      }
      for (TAminoPairCountKernel kernel : aminoKernels) {
        TAminoPairCounts counts;
        kernel(amino.Row(0), amino.Row(1), amino.NoOfWords(), counts);
        EXPECT_EQ(counts.L, wantL) << sites << " " << weighted;
        EXPECT_EQ(counts.nd, wantNd) << sites << " " << weighted;
      }
      // Unweighted code counts of the first sequence.
      for (int c = 0; c < 5; ++c)
        EXPECT_EQ(nuc.CodeCount(0, c), std::count(a.begin(), a.end(), static_cast<uint8_t>(c)));
    }
  }
}

}  // namespace
}  // namespace zova
