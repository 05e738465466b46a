// The pairwise stage: a local alignment of every pair (best end by a forward
// pass, its start by a reverse pass, the path by Myers and Miller's
// linear-space method) and the percent identity along it.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>

#include "alignment/clustal/clustal_engine.h"
#include "alignment/clustal/clustal_lanes.h"
#include "common/zova_thread.h"

namespace zova {

namespace {

// One worker's scratch, sized once for the longest pair.
struct TPairScratch : TClustalEditScript {
  std::vector<int32_t> HH, DD, RR, SS;
  const uint8_t* A = nullptr;
  const uint8_t* B = nullptr;
  const TClustalScoreMatrix* Mat = nullptr;
  int32_t G = 0, GH = 0;

  explicit TPairScratch(int32_t MaxLen) : HH(MaxLen + 2), DD(MaxLen + 2), RR(MaxLen + 2), SS(MaxLen + 2) {
    Displ.assign(2 * static_cast<size_t>(MaxLen) + 4, 0);
  }

  int32_t S(int32_t i, int32_t j) const { return (*Mat)[A[i]][B[j]]; }
  int32_t Tb(int32_t tb, int32_t k) const { return k <= 0 ? 0 : tb + GH * k; }

  // Lanes of the striped passes for the larger Myers-Miller steps (16 with
  // AVX-512, 8 with AVX2; 0 none).
  int32_t Striped = 0;
  TClustalLaneScratch Lanes;

  int32_t Diff(int32_t A0, int32_t B0, int32_t M, int32_t N, int32_t tb, int32_t te);
  template <int32_t Step>
  void HalfPass(int32_t* H, int32_t* D, const uint8_t* Rows, int32_t Count, const uint8_t* Cols, int32_t N,
                int32_t EndGap) const;
  template <int32_t Step>
  void AnyHalfPass(int32_t* H, int32_t* D, const uint8_t* Rows, int32_t Count, const uint8_t* Cols, int32_t N,
                   int32_t EndGap);
};

// One half of a Myers-Miller step: Count rows of the first sequence
// (Rows[0], Rows[Step], ...) against the N columns of the second, walking
// from the boundary column (0 forward, N backward) by Step; Cols[j] is the
// residue of column j. H ends with the best score of each column, D with the
// best ending in a gap of the first sequence; EndGap opens the boundary.
template <int32_t Step>
void TPairScratch::HalfPass(int32_t* H, int32_t* D, const uint8_t* Rows, int32_t Count, const uint8_t* Cols, int32_t N,
                            int32_t EndGap) const {
  const int32_t edge = Step > 0 ? 0 : N;
  H[edge] = 0;
  int32_t t = -EndGap;
  for (int32_t k = 0, j = edge + Step; k < N; ++k, j += Step) {
    H[j] = t = t - GH;
    D[j] = t - G;
  }
  t = -EndGap;
  for (int32_t r = 0; r < Count; ++r) {
    int32_t s = H[edge];
    int32_t hh = t = t - GH;
    H[edge] = hh;
    int32_t f = t - G;
    const int32_t* mrow = (*Mat)[Rows[r * Step]].data();
    for (int32_t k = 0, j = edge + Step; k < N; ++k, j += Step) {
      hh = hh - G - GH;
      f = f - GH;
      if (hh > f) f = hh;
      hh = H[j] - G - GH;
      int32_t e = D[j] - GH;
      if (hh > e) e = hh;
      hh = s + mrow[Cols[j]];
      if (f > hh) hh = f;
      if (e > hh) hh = e;
      s = H[j];
      H[j] = hh;
      D[j] = e;
    }
  }
}

// The larger half passes go striped where the processor takes AVX-512 or
// AVX2.
template <int32_t Step>
void TPairScratch::AnyHalfPass(int32_t* H, int32_t* D, const uint8_t* Rows, int32_t Count, const uint8_t* Cols,
                               int32_t N, int32_t EndGap) {
  if (!Striped || N < 16 || Count < 8) {
    HalfPass<Step>(H, D, Rows, Count, Cols, N, EndGap);
    return;
  }
  ClustalStripedHalfPass(Striped, Step, *Mat, G, GH, Lanes, H, D, Rows, Count, Cols, N, EndGap);
}

int32_t TPairScratch::Diff(int32_t A0, int32_t B0, int32_t M, int32_t N, int32_t tb, int32_t te) {
  if (N <= 0) {
    if (M > 0) Del(M);
    return -Tb(tb, M);
  }
  if (M <= 0) {
    Add(N);
    return -Tb(tb, N);
  }
  if (M == 1) {
    int32_t midh = -(tb + GH) - Tb(te, N);
    int32_t hh = -(te + GH) - Tb(tb, N);
    if (hh > midh) midh = hh;
    int32_t midj = 0;
    for (int32_t j = 1; j <= N; ++j) {
      hh = S(A0 + 1, B0 + j) - Tb(te, N - j) - Tb(tb, j - 1);
      if (hh > midh) {
        midh = hh;
        midj = j;
      }
    }
    if (midj == 0) {
      Del(1);
      Add(N);
    } else {
      if (midj > 1) Add(midj - 1);
      Match();
      if (midj < N) Add(N - midj);
    }
    return midh;
  }
  const int32_t mr = M / 2;
  int32_t* hhRow = HH.data();
  int32_t* ddRow = DD.data();
  int32_t* rrRow = RR.data();
  int32_t* ssRow = SS.data();
  AnyHalfPass<1>(hhRow, ddRow, A + A0 + 1, mr, B + B0, N, tb);
  ddRow[0] = hhRow[0];
  AnyHalfPass<-1>(rrRow, ssRow, A + A0 + M, M - mr, B + B0 + 1, N, te);
  ssRow[N] = rrRow[N];
  int32_t midh = hhRow[0] + rrRow[0];
  int32_t midj = 0;
  int32_t type = 1;
  for (int32_t j = 0; j <= N; ++j) {
    const int32_t hh = hhRow[j] + rrRow[j];
    if (hh > midh || (hh == midh && hhRow[j] != ddRow[j] && rrRow[j] == ssRow[j])) {
      midh = hh;
      midj = j;
    }
  }
  for (int32_t j = N; j >= 0; --j) {
    const int32_t hh = ddRow[j] + ssRow[j] + G;
    if (hh > midh) {
      midh = hh;
      midj = j;
      type = 2;
    }
  }
  if (type == 1) {
    Diff(A0, B0, mr, midj, tb, G);
    Diff(A0 + mr, B0 + midj, M - mr, N - midj, G, te);
  } else {
    Diff(A0, B0, mr - 1, midj, tb, 0);
    Del(2);
    Diff(A0 + mr + 1, B0 + midj, M - mr - 1, N - midj, 0, te);
  }
  return midh;
}

bool IsGapCode(uint8_t c) { return c == AlignerGapCode || c == InputGapCode; }

int32_t CountResidues(const std::vector<uint8_t>& Row, int32_t Len) {
  int32_t k = 0;
  for (int32_t i = 1; i <= Len; ++i)
    if (!IsGapCode(Row[i])) ++k;
  return k;
}

// The shared, read-only part of the stage.
struct TPairStage {
  const std::vector<std::vector<uint8_t>>* Codes;
  const std::vector<int32_t>* Lengths;
  std::vector<int32_t> Residues;
  TClustalScoreMatrix Mat;
  bool Dna = false;
  // clustalw 2.1 scales the pairwise gap values in single precision, each
  // product rounded to float before the next: an opening of 12.33 opens at
  // 2466 under IUB (2465 in double), an extension of 0.53 extends at 52.
  float IntScale = 100, GapScale = 1, ExtScale = 1;
  float GapOpen = 0, GapExt = 0;
  int32_t AverageMismatch = 0;
};

// The gap penalties of a pair (scaled integers).
void PairPenalties(const TPairStage& St, int32_t n, int32_t m, int32_t& G, int32_t& GH) {
  if (St.Dna) {
    const float open = 2 * St.GapOpen, scaled = open * St.IntScale, ext = St.GapExt * St.IntScale;
    G = static_cast<int32_t>(scaled * St.GapScale);
    GH = static_cast<int32_t>(ext * St.ExtScale);
    return;
  }
  // The length term is not in single precision, nor the opening it is added to.
  const long double lg = std::log(static_cast<long double>(std::min(n, m)));
  if (St.AverageMismatch <= 0)
    // Under the identity matrix clustalw truncates before doubling, so the
    // opening is always even.
    G = 2 * static_cast<int32_t>((St.GapOpen + lg) * St.IntScale);
  else
    G = static_cast<int32_t>((St.GapOpen + lg) * (2.0L * St.AverageMismatch) * St.GapScale);
  const float ext = St.GapExt * St.IntScale;
  GH = static_cast<int32_t>(ext);
}

using TLocalEnd = TClustalLocalEnd;

TLocalEnd ForwardPass(const TPairStage& St, TPairScratch& W, const uint8_t* a, int32_t n, const uint8_t* b, int32_t m,
                      int32_t g, int32_t gh) {
  int32_t* HH = W.HH.data();
  int32_t* DD = W.DD.data();
  for (int32_t j = 0; j <= m; ++j) {
    HH[j] = 0;
    DD[j] = -g;
  }
  TLocalEnd e;
  for (int32_t i = 1; i <= n; ++i) {
    int32_t hh = 0, p = 0, f = -g;
    const int32_t* mrow = St.Mat[a[i]].data();
    for (int32_t j = 1; j <= m; ++j) {
      f = std::max(f - gh, hh - g - gh);
      DD[j] = std::max(DD[j] - gh, HH[j] - g - gh);
      hh = std::max({p + mrow[b[j]], f, DD[j], 0});
      p = HH[j];
      HH[j] = hh;
      if (hh > e.Best) {
        e.Best = hh;
        e.Se1 = i;
        e.Se2 = j;
      }
    }
  }
  return e;
}

// The reverse pass of one pair: where its best local alignment starts (the
// first cell, walking back from the end, whose score reaches the best).
void ReversePass(const TPairStage& St, TPairScratch& W, const uint8_t* a, const uint8_t* b, int32_t g, int32_t gh,
                 TLocalEnd& End) {
  int32_t* HH = W.HH.data();
  int32_t* DD = W.DD.data();
  const int32_t best = End.Best, se1 = End.Se1, se2 = End.Se2;
  for (int32_t j = 1; j <= se2; ++j) {
    HH[j] = -1;
    DD[j] = -1;
  }
  int32_t cost = 0, sb1 = 1, sb2 = 1;
  bool done = false;
  for (int32_t i = se1; i >= 1 && !done; --i) {
    int32_t hh = -1, f = -1, p = (i == se1) ? 0 : -1;
    const int32_t* mrow = St.Mat[a[i]].data();
    for (int32_t j = se2; j >= 1; --j) {
      f = std::max(f - gh, hh - g - gh);
      DD[j] = std::max(DD[j] - gh, HH[j] - g - gh);
      hh = std::max({p + mrow[b[j]], f, DD[j]});
      p = HH[j];
      HH[j] = hh;
      if (hh > cost) {
        cost = hh;
        sb1 = i;
        sb2 = j;
        if (cost >= best) {
          done = true;
          break;
        }
      }
    }
  }
  End.Sb1 = sb1;
  End.Sb2 = sb2;
}

// The rest of a pair once its local alignment's end and start are known: the
// path by Myers and Miller, and the percent identity along it (single
// precision, as the distances are made from it).
float FinishPair(const TPairStage& St, TPairScratch& W, int32_t si, int32_t sj, int32_t g, int32_t gh,
                 const TLocalEnd& End) {
  const int32_t len1 = St.Residues[si];
  const int32_t len2 = St.Residues[sj];
  const uint8_t* a = (*St.Codes)[si].data();
  const uint8_t* b = (*St.Codes)[sj].data();
  W.A = a;
  W.B = b;
  W.Mat = &St.Mat;
  W.G = g;
  W.GH = gh;
  const int32_t se1 = End.Se1, se2 = End.Se2, sb1 = End.Sb1, sb2 = End.Sb2;
  W.PrintPtr = 1;
  W.LastPrint = 0;
  W.Diff(sb1 - 1, sb2 - 1, se1 - sb1 + 1, se2 - sb2 + 1, 0, 0);
  // Identity along the path.
  int32_t i1 = sb1, i2 = sb2, count = 0;
  for (int32_t k = 1; k < W.PrintPtr; ++k) {
    const int32_t d = W.Displ[k];
    if (d == 0) {
      if (a[i1] == b[i2] && !IsGapCode(a[i1]) && !IsGapCode(b[i2])) ++count;
      ++i1;
      ++i2;
    } else if (d > 0) {
      i2 += d;
    } else {
      i1 -= d;
    }
  }
  if (len1 == 0 || len2 == 0) return 0.0f;
  float mm = 100.0f * static_cast<float>(count);
  mm /= static_cast<float>(std::min(len1, len2));
  return mm;
}

// The matrix and gap values of the stage; false when the matrix has no residue.
bool SetUpPairStage(const TClustalEngineSettings& S, TPairStage& St) {
  St.Dna = S.IsNucleotide;
  const TClustalMatrixTable* table = nullptr;
  if (St.Dna) {
    if (S.PairwiseNucleotideMatrix == TDNAMatrix::clustalw) {
      table = &ClustalMatrixTable("CLUSTALVDNAMT");
      St.GapScale = 0.6667f;
      St.ExtScale = 0.751f;
    } else {
      table = &ClustalMatrixTable("SWGAPDNAMT");
    }
    St.GapOpen = static_cast<float>(S.PairwiseDNAGapOpening);
    St.GapExt = static_cast<float>(S.PairwiseDNAGapExtension);
  } else {
    switch (S.PairwiseProteinSeries) {
      case TProteinMatrix::blosum:
        table = &ClustalMatrixTable("BLOSUM30MT");
        break;
      case TProteinMatrix::pam:
        table = &ClustalMatrixTable("PAM350MT");
        break;
      case TProteinMatrix::gonnet:
        table = &ClustalMatrixTable("GON250MT");
        St.IntScale = 10;
        break;
      case TProteinMatrix::identity:
        table = &ClustalMatrixTable("IDMAT");
        break;
    }
    St.GapOpen = static_cast<float>(S.PairwiseProteinGapOpening);
    St.GapExt = static_cast<float>(S.PairwiseProteinGapExtension);
  }
  const TClustalXref& xref = St.Dna ? NucleotideOrderToCode() : ProteinOrderToCode();
  if (GetClustalMatrix(*table, xref, St.Mat, true, static_cast<int32_t>(St.IntScale), St.AverageMismatch) == 0)
    return false;
  // Transitions score as mismatches here. clustalw 2.1 gives the transition
  // weight instead to the pairs whose codes are the places of A-G, C-T and
  // C-U in the nucleotide order (A-E, C-M and C-N); so does this stage, whose
  // pairwise identities (and so guide trees) are clustalw's.
  if (St.Dna) {
    const int32_t ts = ClustalTransitionScore(S.TransitionWeight, St.Mat[0][0]);
    for (auto [x, y] : {std::pair{'A', 'G'}, {'C', 'T'}, {'C', 'U'}}) {
      const size_t a = ClustalNucleotideOrder.find(x), b = ClustalNucleotideOrder.find(y);
      St.Mat[a][b] = St.Mat[b][a] = ts;
    }
  }
  return true;
}

}  // namespace

bool ClustalPairGapPenalties(const TClustalEngineSettings& Settings, int32_t N, int32_t M, int32_t& Open,
                             int32_t& Extend) {
  TPairStage st;
  if (!SetUpPairStage(Settings, st)) return false;
  PairPenalties(st, N, M, Open, Extend);
  return true;
}

int32_t TClustalWEngine::PairAlign() {
  const int32_t n = FSeqCount;
  if (n < 2) return 0;
  TPairStage st;
  st.Codes = &FCodes;
  st.Lengths = &FSeqLengths;
  if (!SetUpPairStage(FSettings, st)) return -1;
  int32_t maxLen = 0;
  st.Residues.resize(n);
  for (int32_t i = 0; i < n; ++i) {
    maxLen = std::max(maxLen, FSeqLengths[i]);
    st.Residues[i] = CountResidues(FCodes[i], FSeqLengths[i]);
  }
  FDistances = TDistanceMatrix(n, true);
  FIdentity.assign(static_cast<size_t>(n) * n, 0.0f);

  const int32_t total = n * (n - 1) / 2;
  int32_t workers = FSettings.NoOfThreads > 0 ? FSettings.NoOfThreads : GetNoOfProcessors();
  workers = std::max(1, std::min(workers, n - 1));
  // Rows of pairs go to whichever worker asks next; each pair writes only its own cells.
  std::atomic<int32_t> nextRow{0};
  std::atomic<int32_t> done{0};
  std::atomic<bool> stop{false};
  const int32_t lanes = ClustalPairLanes(FSettings.VectorLanes);
  auto record = [&](int32_t i, int32_t j, float mm) {
    const double dist = mm < 0 ? 1.0 : (100.0 - mm) / 100.0;
    FDistances[i][j] = FDistances[j][i] = dist;
    FIdentity[static_cast<size_t>(i) * n + j] = FIdentity[static_cast<size_t>(j) * n + i] = std::max(mm, 0.0f);
  };
  auto work = [&](bool reporter) {
    TPairScratch scratch(maxLen);
    scratch.Striped = lanes >= 8 ? lanes : 0;
    int32_t reported = -1;
    std::vector<int32_t> js(lanes), ms(lanes), gs(lanes);
    std::vector<const uint8_t*> bs(lanes);
    std::vector<TLocalEnd> ends(lanes);
    int32_t gh = 0;
    for (;;) {
      const int32_t i = nextRow.fetch_add(1);
      if (i >= n - 1 || stop.load()) break;
      const int32_t len = FSeqLengths[i];
      for (int32_t j0 = i + 1; j0 < n; j0 += lanes) {
        if (stop.load()) break;
        // Pairs with an empty sequence are at distance 1; the others go
        // through the forward pass together.
        int32_t count = 0;
        const int32_t j1 = std::min(n, j0 + lanes);
        for (int32_t j = j0; j < j1; ++j) {
          if (len == 0 || FSeqLengths[j] == 0) {
            record(i, j, -1.0f);
            continue;
          }
          js[count] = j;
          ms[count] = FSeqLengths[j];
          bs[count] = FCodes[j].data();
          PairPenalties(st, len, ms[count], gs[count], gh);
          ++count;
        }
        const uint8_t* a = FCodes[i].data();
        if (lanes > 1 && count > 1)
          ClustalForwardLanes(lanes, st.Mat, scratch.Lanes, a, len, bs.data(), ms.data(), gs.data(), gh, count,
                              ends.data());
        else
          for (int32_t l = 0; l < count; ++l) ends[l] = ForwardPass(st, scratch, a, len, bs[l], ms[l], gs[l], gh);
        if (lanes > 1 && count > 1)
          ClustalReverseLanes(lanes, st.Mat, scratch.Lanes, a, bs.data(), gs.data(), gh, count, ends.data());
        else
          for (int32_t l = 0; l < count; ++l) ReversePass(st, scratch, a, bs[l], gs[l], gh, ends[l]);
        for (int32_t l = 0; l < count; ++l) record(i, js[l], FinishPair(st, scratch, i, js[l], gs[l], gh, ends[l]));
        done.fetch_add(j1 - j0);
        if (reporter) {
          if (Cancelled()) stop.store(true);
          const int32_t now = done.load();
          if (FHooks.PairwiseProgress && now != reported) {
            FHooks.PairwiseProgress(now, total);
            reported = now;
          }
        }
      }
    }
    // The reporting worker keeps polling until the others finish their rows.
    if (reporter) {
      while (done.load() < total && !stop.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (Cancelled()) stop.store(true);
        const int32_t now = done.load();
        if (FHooks.PairwiseProgress && now != reported) {
          FHooks.PairwiseProgress(now, total);
          reported = now;
        }
      }
    }
  };
  std::vector<std::thread> pool;
  for (int32_t w = 1; w < workers; ++w) pool.emplace_back(work, false);
  work(true);
  for (auto& t : pool) t.join();
  if (stop.load()) return 0;
  if (FHooks.PairwiseProgress) FHooks.PairwiseProgress(total, total);
  return 1;
}

double TClustalWEngine::PairIdentity(int32_t I, int32_t J) const {
  return FIdentity[static_cast<size_t>(I) * FSeqCount + J];
}

}  // namespace zova
