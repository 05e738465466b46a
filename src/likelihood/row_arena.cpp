#include "likelihood/row_arena.h"

#include <sys/mman.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <new>

namespace zova::rowarena {

namespace {

constexpr size_t Grain = size_t{64} << 10;
constexpr size_t LargePage = size_t{2} << 20;
constexpr size_t ChunkBytes = size_t{64} << 20;

size_t RoundUp(size_t n, size_t To) { return (n + To - 1) / To * To; }

// Free blocks by address (for merging with their neighbours) and by size
// (best fit); the chunks by address. A block never crosses a chunk's end.
struct TArena {
  std::mutex Lock;
  std::map<uintptr_t, size_t> FreeAt;
  std::multimap<size_t, uintptr_t> FreeBySize;
  std::map<uintptr_t, size_t> Chunks;
  size_t Used = 0;

  void AddFree(uintptr_t a, size_t n) {
    FreeAt.emplace(a, n);
    FreeBySize.emplace(n, a);
  }
  void RemoveFree(std::map<uintptr_t, size_t>::iterator It) {
    auto [First, Last] = FreeBySize.equal_range(It->second);
    for (auto s = First; s != Last; ++s)
      if (s->second == It->first) {
        FreeBySize.erase(s);
        break;
      }
    FreeAt.erase(It);
  }
  // A chunk of at least n bytes, 2 MiB-aligned, marked for large pages
  // before anything touches it (a page touched first would keep its 2 MiB
  // range on small pages).
  void MapChunk(size_t n) {
    const size_t Size = RoundUp(n > ChunkBytes ? n : ChunkBytes, LargePage);
    void* Raw = mmap(nullptr, Size + LargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Raw == MAP_FAILED) throw std::bad_alloc();
    const auto r = reinterpret_cast<uintptr_t>(Raw);
    const uintptr_t a = RoundUp(r, LargePage);
    if (a > r) munmap(Raw, a - r);
    if (r + LargePage > a) munmap(reinterpret_cast<void*>(a + Size), r + LargePage - a);
    // Only a hint: without large pages the chunk still works.
    madvise(reinterpret_cast<void*>(a), Size, MADV_HUGEPAGE);
    Chunks.emplace(a, Size);
    AddFree(a, Size);
  }
};

// Never destroyed: tables may be freed while static objects go away.
TArena& Arena() {
  static TArena* A = new TArena;
  return *A;
}

}  // namespace

void* Allocate(size_t Bytes) {
  const size_t n = RoundUp(Bytes, Grain);
  TArena& A = Arena();
  std::lock_guard<std::mutex> Guard(A.Lock);
  auto Fit = A.FreeBySize.lower_bound(n);
  if (Fit == A.FreeBySize.end()) {
    A.MapChunk(n);
    Fit = A.FreeBySize.lower_bound(n);
  }
  const uintptr_t a = Fit->second;
  const size_t Size = Fit->first;
  A.RemoveFree(A.FreeAt.find(a));
  if (Size > n) A.AddFree(a + n, Size - n);
  A.Used += n;
  return reinterpret_cast<void*>(a);
}

void Free(void* p, size_t Bytes) noexcept {
  if (!p) return;
  uintptr_t a = reinterpret_cast<uintptr_t>(p);
  size_t n = RoundUp(Bytes, Grain);
  TArena& A = Arena();
  std::lock_guard<std::mutex> Guard(A.Lock);
  A.Used -= n;
  const auto Chunk = std::prev(A.Chunks.upper_bound(a));
  const uintptr_t ChunkEnd = Chunk->first + Chunk->second;
  // Merged with the free blocks on either side within the same chunk.
  auto Next = A.FreeAt.find(a + n);
  if (Next != A.FreeAt.end() && a + n < ChunkEnd) {
    n += Next->second;
    A.RemoveFree(Next);
  }
  auto After = A.FreeAt.lower_bound(a);
  if (After != A.FreeAt.begin()) {
    const auto Before = std::prev(After);
    if (Before->first >= Chunk->first && Before->first + Before->second == a) {
      a = Before->first;
      n += Before->second;
      A.RemoveFree(Before);
    }
  }
  if (a == Chunk->first && n == Chunk->second) {
    munmap(reinterpret_cast<void*>(a), n);
    A.Chunks.erase(Chunk);
    return;
  }
  A.AddFree(a, n);
}

TStats Stats() {
  TArena& A = Arena();
  std::lock_guard<std::mutex> Guard(A.Lock);
  TStats s;
  s.Used = A.Used;
  s.Chunks = A.Chunks.size();
  for (const auto& c : A.Chunks) s.Mapped += c.second;
  return s;
}

}  // namespace zova::rowarena
