#pragma once
// Storage for large conditional-likelihood tables on memory the system may
// back with 2 MiB pages. The kernels gather children's rows across tables of
// megabytes; with 4 KiB pages every few rows need a page walk (two levels of
// them in a virtual machine), and a pass over all lower rows of 200 taxa x
// 10,000 sites ran 13-15 % faster on large pages. A table of a megabyte or
// two cannot have a large page of its own, so tables are cut from chunks of
// 64 MiB mapped 2 MiB-aligned, marked for large pages before any page is
// touched, and a chunk goes back to the system once all its tables are freed.

#include <cstddef>

namespace zova::rowarena {

// Requests of at least this many bytes come from the chunks.
inline constexpr size_t MinBytes = size_t{256} << 10;

// Bytes (at least MinBytes) aligned to 64 KiB, uninitialised; raises
// std::bad_alloc when the system gives no memory. Any thread.
void* Allocate(size_t Bytes);
// Memory from Allocate, with the size it was asked with. Any thread.
void Free(void* p, size_t Bytes) noexcept;

struct TStats {
  size_t Mapped = 0;  // bytes of the chunks held
  size_t Used = 0;    // bytes handed out (in whole 64 KiB grains)
  size_t Chunks = 0;
};
TStats Stats();

}  // namespace zova::rowarena
