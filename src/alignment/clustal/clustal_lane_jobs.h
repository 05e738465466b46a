#pragma once
// What the vector passes of the pairwise stage work on, laid out by
// clustal_lanes.cpp: plain pointers into buffers it owns, L values per column
// (one per lane), 64-byte aligned. The passes are compiled once per
// instruction set (clustal_lanes_avx2.cpp, clustal_lanes_avx512.cpp) and only
// read and write through these, so that no library or project function is
// compiled there: an inline one would be a weak symbol the linker may take for
// the whole program, with instructions a processor without that set lacks.
// So this header includes nothing but the integer types.

#include <cstddef>
#include <cstdint>

namespace zova {

// What the forward and the reverse passes of a batch share: Count (up to L)
// pairs of the first sequence A against B[l], G[l] the gap opening of each
// (L values, 0 in empty lanes), GH the extension; Mat the 32 x 32 matrix,
// row by row.
struct TClustalBatchJob {
  const int32_t* Mat = nullptr;
  const uint8_t* A = nullptr;
  const uint8_t* const* B = nullptr;
  const int32_t* G = nullptr;
  int32_t GH = 0, Count = 0;
};

// The forward passes: A has codes at 1..N, B[l] at 1..M[l]. Prof (per slot
// of a code of A, Slot[code & 31]: Width = (MaxM + 1) x L values) gets the
// score of each column against each lane's residue; HH and DD are Width
// values of scratch. Out: per lane the best score and its first cell in row
// order.
struct TClustalForwardJob : TClustalBatchJob {
  int32_t N = 0, MaxM = 0;
  const int8_t* Slot = nullptr;
  int32_t* Prof = nullptr;
  size_t Width = 0;
  int32_t* HH = nullptr;
  int32_t* DD = nullptr;
  const int32_t* M = nullptr;
  int32_t* Best = nullptr;
  int32_t* Se1 = nullptr;
  int32_t* Se2 = nullptr;
};

// The reverse passes of the same batch: per lane its best score and end
// (Se1, Se2 also the rows and columns to walk back; MaxR, MaxC the largest),
// On -1 where the lane has a cell to walk back from. Prof (per slot of a code
// of A[1..MaxR], Slot[code & 31]: Width = MaxC x L values) gets per
// column c the score against each lane's residue at Se2 - c; H and D are
// MaxC x L values of scratch. Out: per lane the start of its local
// alignment.
struct TClustalReverseJob : TClustalBatchJob {
  int32_t MaxR = 0, MaxC = 0;
  const int32_t* Best = nullptr;
  const int32_t* Se1 = nullptr;
  const int32_t* Se2 = nullptr;
  const int32_t* On = nullptr;
  const int8_t* Slot = nullptr;
  int32_t* Prof = nullptr;
  size_t Width = 0;
  int32_t* H = nullptr;
  int32_t* D = nullptr;
  int32_t* Sb1 = nullptr;
  int32_t* Sb2 = nullptr;
};

// A forward half pass of Myers and Miller in striped order: Count rows (their
// codes in Rows) against the N columns of Cols (codes at 1..N), dealt to the
// L lanes in runs of Seg, column j at lane (j - 1) / Seg of vector
// (j - 1) % Seg. Prof (per slot of a row code, Slot[code & 31]: Width = Seg x
// L values), H and E (Width values) are scratch. Out: OutH[0..N] the best
// score of each column in the last row, OutD[1..N] the best ending in a gap
// of the first sequence; EndGap opens the boundary.
struct TClustalStripedJob {
  const int32_t* Mat = nullptr;
  const uint8_t* Rows = nullptr;
  const uint8_t* Cols = nullptr;
  int32_t Count = 0, N = 0, Seg = 0, G = 0, GH = 0, EndGap = 0;
  const int8_t* Slot = nullptr;
  int32_t* Prof = nullptr;
  size_t Width = 0;
  int32_t* H = nullptr;
  int32_t* E = nullptr;
  int32_t* OutH = nullptr;
  int32_t* OutD = nullptr;
};

// The passes of one width compiled for one instruction set.
struct TClustalLaneKernels {
  void (*Forward)(const TClustalForwardJob& Job) = nullptr;
  void (*Reverse)(const TClustalReverseJob& Job) = nullptr;
  void (*Striped)(const TClustalStripedJob& Job) = nullptr;
};

// The lane primitives of 16 lanes as one instruction set's file builds them
// (tests run the AVX-512 ones where the processor has it): whether any of 16
// values is not 0; Base[Index[l]] for each of 16 lanes; per lane the best of
// its value and each lower lane's less Step per lane between; Row[Codes[l]]
// from a row of 32 values.
struct TClustalLanePrimitives {
  bool (*Any16)(const int32_t* Values) = nullptr;
  void (*Gather16)(const int32_t* Base, const int32_t* Index, int32_t* Out) = nullptr;
  void (*Scan16)(const int32_t* Values, int32_t Step, int32_t* Out) = nullptr;
  void (*Lookup16)(const int32_t* Row, const int32_t* Codes, int32_t* Out) = nullptr;
};

// Lanes 8 or 16 (16 as two halves of 8).
TClustalLaneKernels ClustalLaneKernelsAvx2(int32_t Lanes);
TClustalLanePrimitives ClustalLanePrimitivesAvx2();
// 16 lanes.
TClustalLaneKernels ClustalLaneKernelsAvx512();
TClustalLanePrimitives ClustalLanePrimitivesAvx512();

}  // namespace zova
