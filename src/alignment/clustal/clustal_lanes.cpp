// The pairwise stage's vector passes: the width and the instruction set are
// picked here, and the buffers of each pass laid out here (the passes
// themselves are clustal_lane_passes.h, compiled per instruction set).

#include "alignment/clustal/clustal_lanes.h"

#include <algorithm>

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

// Values on a 64-byte boundary in Buffer (allocated 16 values longer), each
// Fill; or as they were, where the pass writes them all first.
int32_t* LaneAligned(std::vector<int32_t>& Buffer, size_t Values, int32_t Fill) {
  Buffer.assign(Values + 16, Fill);
  return reinterpret_cast<int32_t*>((reinterpret_cast<uintptr_t>(Buffer.data()) + 63) & ~static_cast<uintptr_t>(63));
}
int32_t* LaneAligned(std::vector<int32_t>& Buffer, size_t Values) {
  Buffer.resize(Values + 16);
  return reinterpret_cast<int32_t*>((reinterpret_cast<uintptr_t>(Buffer.data()) + 63) & ~static_cast<uintptr_t>(63));
}

// The slot of each code of Rows[0..Count) in a profile, in order of first
// appearance; -1 for the codes absent. Returns the number of slots.
int32_t LaneSlots(int8_t* Slot, const uint8_t* Rows, int32_t Count) {
  std::fill(Slot, Slot + ClustalMatrixSide, static_cast<int8_t>(-1));
  int32_t slots = 0;
  for (int32_t r = 0; r < Count; ++r)
    if (Slot[Rows[r] & 31] < 0) Slot[Rows[r] & 31] = static_cast<int8_t>(slots++);
  return slots;
}

// The fields the passes of a batch share, the openings among them; returns
// Extra more rows of Lanes values after the openings, all 0.
int32_t* SetUpBatch(TClustalBatchJob& J, TClustalLaneScratch& S, int32_t Lanes, int32_t Extra,
                    const TClustalScoreMatrix& Mat, const uint8_t* A, const uint8_t* const* Bs, const int32_t* Gs,
                    int32_t GH, int32_t Count) {
  J.Mat = Mat[0].data();
  J.A = A;
  J.B = Bs;
  J.GH = GH;
  J.Count = Count;
  int32_t* per = LaneAligned(S.PerLane, static_cast<size_t>(1 + Extra) * Lanes, 0);
  std::copy(Gs, Gs + Count, per);
  J.G = per;
  return per + Lanes;
}

}  // namespace

int32_t ClustalPairLanes(int32_t Requested) {
  const TLaneHost& host = LaneHost();
  if (!host.Avx2 || Requested == 1) return 1;
  if (Requested == 8 || Requested == 16) return Requested;
  return host.Avx512 ? 16 : 8;
}

int32_t ClustalVectorLanes() { return ClustalPairLanes(0); }

TClustalLanePrimitives ClustalLanePrimitives(bool Avx512) {
  const TLaneHost& host = LaneHost();
  if (Avx512) return host.Avx512 ? ClustalLanePrimitivesAvx512() : TClustalLanePrimitives{};
  return host.Avx2 ? ClustalLanePrimitivesAvx2() : TClustalLanePrimitives{};
}

// The buffers of a batch's forward passes; the pass lays out its profile.
void ClustalForwardLanes(int32_t Lanes, const TClustalScoreMatrix& Mat, TClustalLaneScratch& S, const uint8_t* A,
                         int32_t N, const uint8_t* const* Bs, const int32_t* Ms, const int32_t* Gs, int32_t GH,
                         int32_t Count, TClustalLocalEnd* Out) {
  const size_t L = static_cast<size_t>(Lanes);
  TClustalForwardJob job;
  // Per lane after the openings: length, and the three results.
  int32_t* per = SetUpBatch(job, S, Lanes, 4, Mat, A, Bs, Gs, GH, Count);
  job.N = N;
  for (int32_t l = 0; l < Count; ++l) job.MaxM = std::max(job.MaxM, Ms[l]);
  S.Slot.resize(ClustalMatrixSide);
  const int32_t slots = LaneSlots(S.Slot.data(), A + 1, N);
  job.Slot = S.Slot.data();
  job.Width = static_cast<size_t>(job.MaxM + 1) * L;
  job.Prof = LaneAligned(S.Prof, static_cast<size_t>(slots) * job.Width);
  job.HH = LaneAligned(S.HH, job.Width);
  job.DD = LaneAligned(S.DD, job.Width);
  std::copy(Ms, Ms + Count, per);
  job.M = per;
  job.Best = per + L;
  job.Se1 = per + 2 * L;
  job.Se2 = per + 3 * L;
  KernelsFor(Lanes).Forward(job);
  for (int32_t l = 0; l < Count; ++l) Out[l] = TClustalLocalEnd{job.Best[l], job.Se1[l], job.Se2[l]};
}

// The buffers of the reverse passes; the pass lays out its profile.
void ClustalReverseLanes(int32_t Lanes, const TClustalScoreMatrix& Mat, TClustalLaneScratch& S, const uint8_t* A,
                         const uint8_t* const* Bs, const int32_t* Gs, int32_t GH, int32_t Count,
                         TClustalLocalEnd* Ends) {
  const size_t L = static_cast<size_t>(Lanes);
  TClustalReverseJob job;
  // Per lane after the openings: best, end, whether on, and the start.
  int32_t* per = SetUpBatch(job, S, Lanes, 6, Mat, A, Bs, Gs, GH, Count);
  int32_t *best = per, *se1 = per + L, *se2 = per + 2 * L, *on = per + 3 * L;
  bool anyOn = false;
  for (int32_t l = 0; l < Count; ++l) {
    best[l] = Ends[l].Best;
    se1[l] = Ends[l].Se1;
    se2[l] = Ends[l].Se2;
    if (se1[l] > 0 && se2[l] > 0) {
      on[l] = -1;
      anyOn = true;
    }
    job.MaxR = std::max(job.MaxR, se1[l]);
    job.MaxC = std::max(job.MaxC, se2[l]);
  }
  if (!anyOn) {
    for (int32_t l = 0; l < Count; ++l) Ends[l].Sb1 = Ends[l].Sb2 = 1;
    return;
  }
  S.Slot.resize(ClustalMatrixSide);
  const int32_t slots = LaneSlots(S.Slot.data(), A + 1, job.MaxR);
  job.Slot = S.Slot.data();
  job.Width = static_cast<size_t>(job.MaxC) * L;
  job.Prof = LaneAligned(S.Prof, static_cast<size_t>(slots) * job.Width);
  job.Best = best;
  job.Se1 = se1;
  job.Se2 = se2;
  job.On = on;
  // The pass sets each lane's cells as the lane starts.
  job.H = LaneAligned(S.HH, job.Width);
  job.D = LaneAligned(S.DD, job.Width);
  job.Sb1 = per + 4 * L;
  job.Sb2 = per + 5 * L;
  KernelsFor(Lanes).Reverse(job);
  for (int32_t l = 0; l < Count; ++l) {
    Ends[l].Sb1 = job.Sb1[l];
    Ends[l].Sb2 = job.Sb2[l];
  }
}

namespace {

// The buffers of a forward half pass over N columns in runs of Seg per lane.
void StripedForward(int32_t Lanes, const TClustalScoreMatrix& Mat, int32_t G, int32_t GH, TClustalLaneScratch& S,
                    int32_t* H, int32_t* D, const uint8_t* Rows, int32_t Count, const uint8_t* Cols, int32_t N,
                    int32_t EndGap) {
  TClustalStripedJob job;
  job.Mat = Mat[0].data();
  job.Rows = Rows;
  job.Cols = Cols;
  job.Count = Count;
  job.N = N;
  job.Seg = (N + Lanes - 1) / Lanes;
  job.G = G;
  job.GH = GH;
  job.EndGap = EndGap;
  job.Width = static_cast<size_t>(job.Seg) * Lanes;
  S.Slot.resize(ClustalMatrixSide);
  const int32_t slots = LaneSlots(S.Slot.data(), Rows, Count);
  job.Slot = S.Slot.data();
  job.Prof = LaneAligned(S.SProf, static_cast<size_t>(slots) * job.Width);
  job.H = LaneAligned(S.SH, job.Width);
  job.E = LaneAligned(S.SE, job.Width);
  job.OutH = H;
  job.OutD = D;
  KernelsFor(Lanes).Striped(job);
}

}  // namespace

// The backward pass runs forward on reversed copies of its rows and columns.
void ClustalStripedHalfPass(int32_t Lanes, int32_t Step, const TClustalScoreMatrix& Mat, int32_t G, int32_t GH,
                            TClustalLaneScratch& S, int32_t* H, int32_t* D, const uint8_t* Rows, int32_t Count,
                            const uint8_t* Cols, int32_t N, int32_t EndGap) {
  if (Step > 0) {
    StripedForward(Lanes, Mat, G, GH, S, H, D, Rows, Count, Cols, N, EndGap);
    return;
  }
  // Row r is Rows[-r], column j' (1..N) is Cols[N - j'], and H'[j'] is H[N - j'].
  S.SRows.resize(Count);
  for (int32_t r = 0; r < Count; ++r) S.SRows[r] = Rows[-r];
  S.SCols.resize(N + 1);
  for (int32_t j = 1; j <= N; ++j) S.SCols[j] = Cols[N - j];
  S.STH.resize(N + 1);
  S.STD.resize(N + 1);
  StripedForward(Lanes, Mat, G, GH, S, S.STH.data(), S.STD.data(), S.SRows.data(), Count, S.SCols.data(), N, EndGap);
  for (int32_t j = 0; j <= N; ++j) {
    H[N - j] = S.STH[j];
    if (j > 0) D[N - j] = S.STD[j];
  }
}

}  // namespace zova
