#include "likelihood/row_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "likelihood/ml_tree_node.h"

namespace zova {
namespace {

constexpr size_t KiB = 1024, MiB = 1024 * KiB;

struct TBlock {
  uint64_t* p;
  size_t Bytes;
  uint64_t Tag;
};

// A word every 4 KiB or so (every page touched) and the last word.
void Fill(const TBlock& b) {
  for (size_t i = 0; i + 1 < b.Bytes / 8; i += 509) b.p[i] = b.Tag + i;
  b.p[b.Bytes / 8 - 1] = ~b.Tag;
}

bool Intact(const TBlock& b) {
  for (size_t i = 0; i + 1 < b.Bytes / 8; i += 509)
    if (b.p[i] != b.Tag + i) return false;
  return b.p[b.Bytes / 8 - 1] == ~b.Tag;
}

// Blocks handed out at once never overlap (each keeps what was written into
// it until it is freed), from several threads at once; freed blocks merge
// again, so that every chunk goes back once all its blocks are freed.
TEST(RowArena, BlocksStayApartAndChunksGoBack) {
  const rowarena::TStats Before = rowarena::Stats();
  auto Run = [](uint32_t Seed) {
    std::mt19937 Rng(Seed);
    std::uniform_int_distribution<size_t> Size(rowarena::MinBytes, 4 * MiB + 123);
    std::vector<TBlock> Live;
    bool Ok = true;
    for (int Step = 0; Step < 600; ++Step) {
      if (!Live.empty() && (Rng() % 5 < 2 || Live.size() > 12)) {
        const size_t k = Rng() % Live.size();
        Ok = Ok && Intact(Live[k]);
        rowarena::Free(Live[k].p, Live[k].Bytes);
        Live.erase(Live.begin() + static_cast<std::ptrdiff_t>(k));
        continue;
      }
      const size_t Bytes = Size(Rng) / 8 * 8;
      TBlock b{static_cast<uint64_t*>(rowarena::Allocate(Bytes)), Bytes,
               (uint64_t{Seed} << 40) + uint64_t(Step) * 7919};
      Ok = Ok && reinterpret_cast<uintptr_t>(b.p) % 64 == 0;
      Fill(b);
      Live.push_back(b);
    }
    for (const TBlock& b : Live) {
      Ok = Ok && Intact(b);
      rowarena::Free(b.p, b.Bytes);
    }
    return Ok;
  };
  std::vector<char> Ok(4, 0);
  std::vector<std::thread> Threads;
  for (uint32_t t = 0; t < 4; ++t) Threads.emplace_back([&, t] { Ok[t] = Run(100 + t); });
  for (std::thread& t : Threads) t.join();
  for (const char o : Ok) EXPECT_TRUE(o);
  const rowarena::TStats After = rowarena::Stats();
  EXPECT_EQ(After.Used, Before.Used);
  EXPECT_EQ(After.Mapped, Before.Mapped);
  EXPECT_EQ(After.Chunks, Before.Chunks);
}

// Three neighbours freed middle first, then the ends: the merges on both
// sides give the whole chunk back. A block larger than a chunk has a chunk
// of its own.
TEST(RowArena, NeighboursMergeAndLargeBlocksGetTheirOwnChunk) {
  const rowarena::TStats Before = rowarena::Stats();
  void* a = rowarena::Allocate(300 * KiB);
  void* b = rowarena::Allocate(1 * MiB);
  void* c = rowarena::Allocate(5 * MiB);
  rowarena::Free(b, 1 * MiB);
  rowarena::Free(a, 300 * KiB);
  rowarena::Free(c, 5 * MiB);
  EXPECT_EQ(rowarena::Stats().Mapped, Before.Mapped);
  void* Big = rowarena::Allocate(100 * MiB + 5);
  const rowarena::TStats During = rowarena::Stats();
  EXPECT_EQ(During.Chunks, Before.Chunks + 1);
  EXPECT_GE(During.Mapped - Before.Mapped, 100 * MiB);
  std::memset(Big, 1, 100 * MiB + 5);
  rowarena::Free(Big, 100 * MiB + 5);
  EXPECT_EQ(rowarena::Stats().Mapped, Before.Mapped);
}

// The tables' allocator takes large tables from the arena and small ones
// from the heap; a table that grows and shrinks leaves nothing behind.
TEST(RowArena, LargeTablesComeFromTheArena) {
  const rowarena::TStats Before = rowarena::Stats();
  {
    TAlignedDoubles Small(1000), Large(rowarena::MinBytes / 8 + 1);
#ifndef ZOVA_TABLES_ON_HEAP
    EXPECT_GT(rowarena::Stats().Used, Before.Used);
#endif
    Large.resize(4 * rowarena::MinBytes);
    TAlignedDoubles().swap(Large);
    Large.resize(10);
  }
  EXPECT_EQ(rowarena::Stats().Used, Before.Used);
  EXPECT_EQ(rowarena::Stats().Mapped, Before.Mapped);
}

}  // namespace
}  // namespace zova
