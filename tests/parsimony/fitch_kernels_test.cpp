/*
 * Compares the bit-parallel Fitch kernels with a slow reading of the same sets, one site at a
 * time. TKernelData draws random state sets and packs them 64 sites to a word, and At reads one
 * site back. The test checks SetsList, then MissMasks, whose output feeds MinMaskedCount, for 4
 * and 20 states on both kernel builds.
 */
#include "parsimony/fitch_kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "parsimony/parsim_data.h"

namespace zova {
namespace {

// Random bit-sliced sets over Sites sites (padding sites hold every state),
// and a naive per-site reading of them.
struct TKernelData {
  int32_t P, Sites, NB;
  std::mt19937_64 Rng;
  TKernelData(int32_t p, int32_t m, uint64_t Seed) : P(p), Sites(m), NB(NoOfSiteBlocks(m)), Rng(Seed) {}
  std::vector<uint64_t> RandomSets(int32_t Count) {
    std::vector<uint64_t> S(static_cast<size_t>(Count * NB * P), 0);
    for (int32_t c = 0; c < Count; ++c)
      for (int32_t s = 0; s < NB * 64; ++s) {
        // Mostly one state, sometimes two, sometimes all (missing).
        uint32_t Set;
        // Padding sites come out as full sets, which meet every other set and so never cost a
        // step.
        if (s >= Sites || Rng() % 10 == 0) {
          Set = (1u << P) - 1;
        } else {
          Set = 1u << (Rng() % P);
          if (Rng() % 4 == 0) Set |= 1u << (Rng() % P);
        }
        // Word (c * NB + block) * P + p holds state p for 64 sites. With P = 4 and NB = 3, state 2
        // of set 1 at site 70 is bit 6 of word (3 + 1) * 4 + 2 = 18.
        for (int32_t p = 0; p < P; ++p)
          if (Set >> p & 1) S[static_cast<size_t>((c * NB + s / 64) * P + p)] |= uint64_t{1} << (s % 64);
      }
    return S;
  }
  uint32_t At(const uint64_t* Sets, int32_t s) const { return UnpackStateSet(Sets, P, s); }
};

class FitchKernelsTest : public ::testing::TestWithParam<std::tuple<int32_t, bool>> {};

// The list, mask and minimum kernels against a per-site reading, on both builds, with and without weights.
TEST_P(FitchKernelsTest, AgreeWithPerSiteCounts) {
  const auto [P, Portable] = GetParam();
  const TFitchKernels& F = Portable ? GetPortableFitchKernels(P) : GetFitchKernels(P);
  // 150 is no multiple of 64, so the last block holds padding; the seed depends on P alone, so
  // both builds see the same sets.
  TKernelData D(P, 150, 11 + static_cast<uint64_t>(P));
  const int32_t NB = D.NB, W1 = NB * P;
  std::vector<int32_t> Weights(static_cast<size_t>(D.Sites));
  for (auto& w : Weights) w = static_cast<int32_t>(D.Rng() % 6);  // 0 included
  TWeightPlanes Planes;
  for (bool Weighted : {false, true}) {
    Planes.Set(Weighted ? std::span<const int32_t>(Weights) : std::span<const int32_t>());
    auto Weight = [&](int32_t s) { return Weighted ? Weights[static_cast<size_t>(s)] : 1; };
    // SetsList: a chain where the second join reads what the first wrote.
    auto In = D.RandomSets(3);
    std::vector<uint64_t> Out(static_cast<size_t>(2 * W1));
    const TFitchOp Ops[2] = {{Out.data(), In.data(), In.data() + W1},
                             {Out.data() + W1, Out.data(), In.data() + 2 * W1}};
    F.SetsList(Ops, 2, NB);
    for (int32_t s = 0; s < D.Sites; ++s) {
      const uint32_t a = D.At(In.data(), s), b = D.At(In.data() + W1, s), c = D.At(In.data() + 2 * W1, s);
      // The Fitch join: 0001 and 0010 share nothing and give 0011, which then meets 0010 as 0010.
      const uint32_t ab = (a & b) ? (a & b) : (a | b);
      ASSERT_EQ(D.At(Out.data(), s), ab) << s;
      ASSERT_EQ(D.At(Out.data() + W1, s), (ab & c) ? (ab & c) : (ab | c)) << s;
    }
    // MissMasks and MinMaskedCount over five branch sets.
    const int32_t K = 5;
    auto A = D.RandomSets(1);
    auto Branches = D.RandomSets(K);
    std::vector<uint64_t> Miss(static_cast<size_t>(K * NB));
    F.MissMasks(A.data(), Branches.data(), K, Miss.data(), NB);
    std::vector<uint64_t> Mask(static_cast<size_t>(NB));
    for (auto& m : Mask) m = D.Rng() | D.Rng();
    std::vector<uint64_t> Hits(static_cast<size_t>(NB), 0);
    const int64_t Min =
        F.MinMaskedCount(Miss.data(), K, Mask.data(), Hits.data(), NB, Planes.Planes(), Planes.NoOfPlanes());
    int64_t Expected = INT64_MAX;
    std::vector<bool> Union(static_cast<size_t>(NB * 64), false);
    for (int32_t j = 0; j < K; ++j) {
      int64_t Steps = 0;
      for (int32_t s = 0; s < NB * 64; ++s) {
        const bool Disjoint = (D.At(A.data(), s) & D.At(Branches.data() + j * W1, s)) == 0;
        ASSERT_EQ(bool(Miss[static_cast<size_t>(j * NB + s / 64)] >> (s % 64) & 1), Disjoint) << j << " " << s;
        if (Disjoint && (Mask[static_cast<size_t>(s / 64)] >> (s % 64) & 1)) {
          // Weights has entries for real sites only, so this must stop the test before Weight(s)
          // is read.
          ASSERT_LT(s, D.Sites);  // padding never costs
          Steps += Weight(s);
          Union[static_cast<size_t>(s)] = true;
        }
      }
      Expected = std::min(Expected, Steps);
    }
    EXPECT_EQ(Min, Expected);
    // Hits gathers the masked misses of all K branches, not just those of the cheapest.
    for (int32_t s = 0; s < NB * 64; ++s)
      EXPECT_EQ(bool(Hits[static_cast<size_t>(s / 64)] >> (s % 64) & 1), Union[static_cast<size_t>(s)]) << s;
    // With no branches the minimum is 0, not the INT64_MAX that Expected starts from.
    EXPECT_EQ(F.MinMaskedCount(Miss.data(), 0, Mask.data(), Hits.data(), NB, nullptr, 0), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(StatesAndBuilds, FitchKernelsTest,
                         ::testing::Combine(::testing::Values(4, 20), ::testing::Bool()));

}  // namespace
}  // namespace zova
