/*
 * Works on 64 sites at a time with plain bit logic. The set kernels AND the planes of two nodes
 * and OR the results into Any, whose zero bits are the sites with no common state; the inverse,
 * Miss, then selects the union and is what gets counted. WeightedCount turns such a mask into
 * steps, and KernelTable hands the kernels out as function pointers, with P fixed at compile time
 * so that the plane loops have a constant length.
 */
#pragma once
// Kernel bodies shared by the portable and the AVX2 builds. Included by one
// .cpp per build inside an unnamed namespace, so each build keeps its own
// copies (nothing here may be an external symbol).

#include <cstdint>

#if defined(__POPCNT__)
inline int PopCount64(uint64_t x) { return __builtin_popcountll(x); }
#else
// Adds neighbouring bits into 2-bit, 4-bit and then 8-bit sums; the multiplication gathers the
// eight byte sums in the top byte, where the largest total, 64, still fits. For x = 0xFF the steps
// give 0xAA, 0x44, 0x08 and the result 8.
inline int PopCount64(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}
#endif

// Each weight plane contributes its hits times 2^k. With sites 0 and 2 in Mask and weights 3 and
// 2, plane 0 hits one site and plane 1 both, so the sum is 1 + 2 * 2 = 5. W is not read when K is
// 0 and may then be null.
inline int64_t WeightedCount(uint64_t Mask, const uint64_t* W, int32_t K, int32_t NB, int32_t b) {
  if (K == 0) return PopCount64(Mask);
  int64_t s = 0;
  for (int32_t k = 0; k < K; ++k)
    s += static_cast<int64_t>(PopCount64(Mask & W[static_cast<int64_t>(k) * NB + b])) << k;
  return s;
}

template <int P>
int64_t FitchT(uint64_t* __restrict Out, const uint64_t* __restrict A, const uint64_t* __restrict B, int32_t NB,
               const uint64_t* W, int32_t K) {
  int64_t Steps = 0;
  for (int32_t b = 0; b < NB; ++b) {
    const uint64_t* a = A + static_cast<int64_t>(b) * P;
    const uint64_t* c = B + static_cast<int64_t>(b) * P;
    uint64_t* o = Out + static_cast<int64_t>(b) * P;
    uint64_t x[P];
    uint64_t Any = 0;
    for (int p = 0; p < P; ++p) {
      x[p] = a[p] & c[p];
      Any |= x[p];
    }
    const uint64_t Miss = ~Any;
    // Where Miss is set the intersection is empty and the union goes through; elsewhere the union
    // is masked off and the intersection stays. This avoids a branch per site.
    for (int p = 0; p < P; ++p) o[p] = x[p] | ((a[p] | c[p]) & Miss);
    if (Miss) Steps += WeightedCount(Miss, W, K, NB, b);
  }
  return Steps;
}

template <int P>
int64_t CountT(const uint64_t* __restrict A, const uint64_t* __restrict B, int32_t NB, const uint64_t* W, int32_t K) {
  int64_t Steps = 0;
  for (int32_t b = 0; b < NB; ++b) {
    const uint64_t* a = A + static_cast<int64_t>(b) * P;
    const uint64_t* c = B + static_cast<int64_t>(b) * P;
    uint64_t Any = 0;
    for (int p = 0; p < P; ++p) Any |= a[p] & c[p];
    const uint64_t Miss = ~Any;
    if (Miss) Steps += WeightedCount(Miss, W, K, NB, b);
  }
  return Steps;
}

template <int P>
int64_t JoinT(const uint64_t* __restrict A, const uint64_t* __restrict B, const uint64_t* __restrict C, int32_t NB,
              const uint64_t* W, int32_t K) {
  int64_t Steps = 0;
  for (int32_t b = 0; b < NB; ++b) {
    const uint64_t* a = A + static_cast<int64_t>(b) * P;
    const uint64_t* c = B + static_cast<int64_t>(b) * P;
    const uint64_t* u = C + static_cast<int64_t>(b) * P;
    uint64_t x[P];
    uint64_t Any = 0;
    for (int p = 0; p < P; ++p) {
      x[p] = a[p] & c[p];
      Any |= x[p];
    }
    const uint64_t Miss1 = ~Any;
    uint64_t Any2 = 0;
    // The set of A and B is rebuilt plane by plane and met with C at once, so nothing is stored.
    // With {A}, {C} and {C} at a site, the first join costs a step and gives {A, C}, which meets
    // {C}: 1 step in all.
    for (int p = 0; p < P; ++p) Any2 |= (x[p] | ((a[p] | c[p]) & Miss1)) & u[p];
    const uint64_t Miss2 = ~Any2;
    if (Miss1) Steps += WeightedCount(Miss1, W, K, NB, b);
    if (Miss2) Steps += WeightedCount(Miss2, W, K, NB, b);
  }
  return Steps;
}

template <int P>
int64_t DisjointT(const uint64_t* __restrict A, const uint64_t* __restrict B, int32_t NB) {
  int64_t n = 0;
  for (int32_t b = 0; b < NB; ++b) {
    const uint64_t* a = A + static_cast<int64_t>(b) * P;
    const uint64_t* c = B + static_cast<int64_t>(b) * P;
    uint64_t Any = 0;
    for (int p = 0; p < P; ++p) Any |= a[p] & c[p];
    n += PopCount64(~Any);
  }
  return n;
}

template <int P>
void SetsListT(const zova::TFitchOp* Ops, int32_t NoOfOps, int32_t NB) {
  for (int32_t i = 0; i < NoOfOps; ++i) {
    // The restrict promise is made anew for each operation, so a later one may read an earlier
    // Out, while within one operation Out must stay apart from A and B.
    const uint64_t* __restrict A = Ops[i].A;
    const uint64_t* __restrict B = Ops[i].B;
    uint64_t* __restrict Out = Ops[i].Out;
    for (int32_t b = 0; b < NB; ++b) {
      const uint64_t* a = A + static_cast<int64_t>(b) * P;
      const uint64_t* c = B + static_cast<int64_t>(b) * P;
      uint64_t* o = Out + static_cast<int64_t>(b) * P;
      uint64_t Any = 0;
      for (int p = 0; p < P; ++p) Any |= a[p] & c[p];
      const uint64_t Miss = ~Any;
      for (int p = 0; p < P; ++p) o[p] = (a[p] & c[p]) | ((a[p] | c[p]) & Miss);
    }
  }
}

template <int P>
void MissMasksT(const uint64_t* __restrict A, const uint64_t* __restrict Sets, int32_t NoOfSets,
                uint64_t* __restrict Out, int32_t NB) {
  const int64_t Stride = static_cast<int64_t>(NB) * P;
  for (int32_t j = 0; j < NoOfSets; ++j) {
    const uint64_t* S = Sets + j * Stride;
    for (int32_t b = 0; b < NB; ++b) {
      const uint64_t* a = A + static_cast<int64_t>(b) * P;
      const uint64_t* c = S + static_cast<int64_t>(b) * P;
      uint64_t Any = 0;
      for (int p = 0; p < P; ++p) Any |= a[p] & c[p];
      Out[static_cast<int64_t>(j) * NB + b] = ~Any;
    }
  }
}

inline int64_t MinMaskedCountImpl(const uint64_t* __restrict Miss, int32_t NoOfSets, const uint64_t* __restrict Mask,
                                  uint64_t* __restrict Hits, int32_t NB, const uint64_t* W, int32_t K) {
  // The first set always replaces or equals this start value, so it never reaches the caller when
  // there are sets.
  int64_t Min = NoOfSets > 0 ? INT64_MAX : 0;
  for (int32_t j = 0; j < NoOfSets; ++j) {
    const uint64_t* m = Miss + static_cast<int64_t>(j) * NB;
    int64_t Steps = 0;
    for (int32_t b = 0; b < NB; ++b) {
      const uint64_t x = m[b] & Mask[b];
      // Bits already in Hits survive, so the caller clears it when a fresh union is wanted.
      Hits[b] |= x;
      Steps += WeightedCount(x, W, K, NB, b);
    }
    if (Steps < Min) Min = Steps;
  }
  return Min;
}

template <int P>
const zova::TFitchKernels& KernelTable() {
  // The initialisers must follow the field order of TFitchKernels. MinMaskedCountImpl serves both
  // values of P because masks have one word per block, not P.
  static const zova::TFitchKernels Table{&FitchT<P>,    &CountT<P>,     &JoinT<P>,          &DisjointT<P>,
                                         &SetsListT<P>, &MissMasksT<P>, &MinMaskedCountImpl};
  return Table;
}
