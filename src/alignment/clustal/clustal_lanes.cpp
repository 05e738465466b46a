// The pairwise stage's vector passes: the width and the instruction set are
// picked here, the passes themselves are clustal_lane_passes.h.

#include "alignment/clustal/clustal_lanes.h"

#include "alignment/clustal/clustal_engine.h"

namespace zova {

namespace {

struct TLaneHost {
  bool Avx2 = false, Avx512 = false;
  TClustalLaneKernels Of8{}, Of16{};

  TLaneHost() {
    __builtin_cpu_init();
    Avx2 = __builtin_cpu_supports("avx2");
    Avx512 = Avx2 && __builtin_cpu_supports("avx512f");
    if (!Avx2) return;
    Of8 = ClustalLaneKernelsAvx2(8);
    Of16 = Avx512 ? ClustalLaneKernelsAvx512() : ClustalLaneKernelsAvx2(16);
  }
};

const TLaneHost& LaneHost() {
  static const TLaneHost host;
  return host;
}

const TClustalLaneKernels& KernelsFor(int32_t Lanes) {
  const TLaneHost& host = LaneHost();
  return Lanes == 16 ? host.Of16 : host.Of8;
}

}  // namespace

int32_t ClustalPairLanes(int32_t Requested) {
  const TLaneHost& host = LaneHost();
  if (!host.Avx2 || Requested == 1) return 1;
  if (Requested == 8 || Requested == 16) return Requested;
  return host.Avx512 ? 16 : 8;
}

int32_t ClustalVectorLanes() { return ClustalPairLanes(0); }

void ClustalForwardLanes(int32_t Lanes, const TClustalScoreMatrix& Mat, TClustalLaneScratch& S, const uint8_t* A,
                         int32_t N, const uint8_t* const* Bs, const int32_t* Ms, const int32_t* Gs, int32_t GH,
                         int32_t Count, TClustalLocalEnd* Out) {
  KernelsFor(Lanes).Forward(Mat, S, A, N, Bs, Ms, Gs, GH, Count, Out);
}

void ClustalReverseLanes(int32_t Lanes, const TClustalScoreMatrix& Mat, TClustalLaneScratch& S, const uint8_t* A,
                         const uint8_t* const* Bs, const int32_t* Gs, int32_t GH, int32_t Count,
                         TClustalLocalEnd* Ends) {
  KernelsFor(Lanes).Reverse(Mat, S, A, Bs, Gs, GH, Count, Ends);
}

// The backward pass runs forward on reversed copies of its rows and columns.
void ClustalStripedHalfPass(int32_t Lanes, int32_t Step, const TClustalScoreMatrix& Mat, int32_t G, int32_t GH,
                            TClustalLaneScratch& S, int32_t* H, int32_t* D, const uint8_t* Rows, int32_t Count,
                            const uint8_t* Cols, int32_t N, int32_t EndGap) {
  const auto striped = KernelsFor(Lanes).Striped;
  if (Step > 0) {
    striped(Mat, G, GH, S, H, D, Rows, Count, Cols, N, EndGap);
    return;
  }
  // Row r is Rows[-r], column j' (1..N) is Cols[N - j'], and H'[j'] is H[N - j'].
  S.SRows.resize(Count);
  for (int32_t r = 0; r < Count; ++r) S.SRows[r] = Rows[-r];
  S.SCols.resize(N + 1);
  for (int32_t j = 1; j <= N; ++j) S.SCols[j] = Cols[N - j];
  S.STH.resize(N + 1);
  S.STD.resize(N + 1);
  striped(Mat, G, GH, S, S.STH.data(), S.STD.data(), S.SRows.data(), Count, S.SCols.data(), N, EndGap);
  for (int32_t j = 0; j <= N; ++j) {
    H[N - j] = S.STH[j];
    if (j > 0) D[N - j] = S.STD[j];
  }
}

}  // namespace zova
