#include "parsimony/cni_search.h"

#include <climits>
#include <cmath>
#include <initializer_list>

#include "common/errors.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

TCNISearch::TCNISearch(const TParsimMapRows& SeqData, TTreeList* TreeList, int32_t SearchLevel)
    : TParsimSearch(SeqData, TreeList), FMaxDistance(2 * SearchLevel) {}

TCNISearch::~TCNISearch() = default;

int32_t TCNISearch::CNITreeCount() const {
  return FInterchanging && FCNIPartitions ? FCNIPartitions->NoOfTrees() : -1;
}

bool TCNISearch::Evaluate() {
  const int32_t L = CountTreeLength();
  ++NoOfTreesExamined;
  if (L == FMinTreeLength) SaveParsimonyTree();
  if (L < FMinTreeLength) {
    RenewParsimonyTree();
    return true;
  }
  return false;
}

// Short forms: Detach(X) takes X out with its ancestor; Via(X, Q, T) hangs X
// above T with the spare node Q.
#define Detach(X) RemoveNode(X)
#define Via(X, Q, T) InsertNode(Q, X, T)

bool TCNISearch::CompareDT2Trees(TParsNode* p) {
  TParsNode* A = p->Anc;
  if (!A || !A->Anc) return false;
  TParsNode* S = p->Sib;
  if (p->Index < NoOfOTUs()) return false;
  TParsNode* C1 = p->Des1;
  TParsNode* C2 = p->Des2;
  Detach(S);
  for (TParsNode* T : {C1, C2}) {
    Via(S, A, T);
    if (Evaluate()) return true;
    Detach(S);
  }
  Via(S, A, p);
  return false;
}

bool TCNISearch::CompareDT4Trees(TParsNode* p) {
  const int32_t n = NoOfOTUs();
  auto Internal = [n](TParsNode* x) { return x && x->Index >= n; };
  TParsNode* A = p->Anc;
  if (!A || !A->Anc || !Internal(p)) return false;
  TParsNode* G = A->Anc;
  TParsNode* H = G->Anc;
  TParsNode* K = H ? H->Anc : nullptr;
  TParsNode* S = p->Sib;
  TParsNode* SA = A->Sib;
  TParsNode* SG = G->Sib;
  TParsNode* C1 = p->Des1;
  TParsNode* C2 = p->Des2;
  // Block 1: both descendants of p internal.
  if (Internal(C1) && Internal(C2)) {
    TParsNode* a1 = C1->Des1;
    TParsNode* a2 = C1->Des2;
    TParsNode* b1 = C2->Des1;
    TParsNode* b2 = C2->Des2;
    Detach(b1);
    Detach(b2);
    for (TParsNode* T1 : {a1, a2}) {
      Via(b1, p, T1);
      for (TParsNode* T2 : {a1, a2, C1, p}) {
        Via(b2, C2, T2);
        if (Evaluate()) return true;
        Detach(b2);
      }
      Detach(b1);
    }
    Via(b1, p, C1);
    for (TParsNode* T2 : {a1, a2}) {
      Via(b2, C2, T2);
      if (Evaluate()) return true;
      Detach(b2);
    }
    Detach(b1);
    Via(b1, p, C1);
    Via(b2, C2, b1);
  }
  // Block 2: needs G and H.
  if (!H) return false;
  Detach(S);
  Detach(SA);
  for (TParsNode* T1 : {C1, C2}) {
    Via(S, A, T1);
    for (TParsNode* T2 : {C1, C2, S, A}) {
      Via(SA, G, T2);
      if (Evaluate()) return true;
      Detach(SA);
    }
    Detach(S);
  }
  Via(S, A, p);
  for (TParsNode* T2 : {C1, C2}) {
    Via(SA, G, T2);
    if (Evaluate()) return true;
    Detach(SA);
  }
  Detach(S);
  Via(S, A, p);
  Via(SA, G, A);
  // Block 3: needs K.
  if (K) {
    Detach(S);
    Detach(SG);
    for (TParsNode* T1 : {C1, C2}) {
      Via(S, A, T1);
      for (TParsNode* T2 : {p, SA}) {
        Via(SG, H, T2);
        if (Evaluate()) return true;
        Detach(SG);
      }
      Detach(S);
    }
    Via(S, A, p);
    Via(SG, H, G);
  }
  // Block 4: the sibling of A internal.
  if (Internal(SA)) {
    TParsNode* d1 = SA->Des1;
    TParsNode* d2 = SA->Des2;
    Detach(S);
    Detach(p);
    for (TParsNode* T1 : {d1, d2}) {
      Via(p, G, T1);
      for (TParsNode* T2 : {C1, C2}) {
        Via(S, A, T2);
        if (Evaluate()) return true;
        Detach(S);
      }
      Detach(p);
    }
    Via(p, G, SA);
    Via(S, A, p);
  }
  return false;
}

bool TCNISearch::CompareDT6Trees(TParsNode* p) {
  const int32_t n = NoOfOTUs();
  auto Internal = [n](TParsNode* x) { return x && x->Index >= n; };
  TParsNode* A = p->Anc;
  if (!A || !A->Anc || !Internal(p)) return false;
  TParsNode* G = A->Anc;
  TParsNode* H = G->Anc;
  TParsNode* K = H ? H->Anc : nullptr;
  TParsNode* S = p->Sib;
  TParsNode* SA = A->Sib;
  TParsNode* SG = G->Sib;
  TParsNode* C1 = p->Des1;
  TParsNode* C2 = p->Des2;
  // Block 1.
  if (H && K) {
    Detach(SG);
    Detach(SA);
    Detach(S);
    TParsNode* P7[] = {C1, C2, p, SG, H, SA, G};
    for (TParsNode* T1 : {C1, C2}) {
      Via(SG, H, T1);
      for (int32_t i2 = 0; i2 < 5; ++i2) {
        Via(SA, G, P7[i2]);
        for (int32_t i3 = 0; i3 < 7; ++i3) {
          Via(S, A, P7[i3]);
          if (Evaluate()) return true;
          Detach(S);
        }
        Detach(SA);
      }
      Detach(SG);
    }
    Via(SG, H, p);
    for (TParsNode* T2 : {C1, C2}) {
      Via(SA, G, T2);
      for (TParsNode* T3 : {SG, H}) {
        Via(S, A, T3);
        if (Evaluate()) return true;
        Detach(S);
      }
      Detach(SA);
    }
    Via(SA, G, p);
    Via(S, A, p);
  }
  // Block 2.
  if (H && Internal(SA)) {
    TParsNode* e1 = SA->Des1;
    TParsNode* e2 = SA->Des2;
    Detach(e1);
    Detach(e2);
    Detach(S);
    TParsNode* P7[] = {C1, C2, p, G, e1, e2, SA};
    for (TParsNode* T1 : {C1, C2}) {
      Via(e1, G, T1);
      for (int32_t i2 = 0; i2 < 4; ++i2) {
        Via(e2, SA, P7[i2]);
        for (int32_t i3 = 0; i3 < 7; ++i3) {
          Via(S, A, P7[i3]);
          if (Evaluate()) return true;
          Detach(S);
        }
        Detach(e2);
      }
      Detach(e1);
    }
    Via(e1, G, p);
    for (TParsNode* T2 : {C1, C2}) {
      Via(e2, SA, T2);
      for (int32_t i3 = 0; i3 < 7; ++i3) {
        Via(S, A, P7[i3]);
        if (Evaluate()) return true;
        Detach(S);
      }
      Detach(e2);
    }
    Detach(e1);
    for (TParsNode* T1 : {C1, C2}) {
      Via(e1, G, T1);
      Via(e2, SA, e1);
      for (TParsNode* T3 : {e1, e2}) {
        Via(S, A, T3);
        if (Evaluate()) return true;
        Detach(S);
      }
      Detach(e2);
      Detach(e1);
    }
    Via(e1, G, p);
    Via(e2, SA, e1);
    Via(S, A, p);
  }
  // Block 3.
  if (Internal(C1) && Internal(C2)) {
    TParsNode* a1 = C1->Des1;
    TParsNode* a2 = C1->Des2;
    TParsNode* b1 = C2->Des1;
    TParsNode* b2 = C2->Des2;
    Detach(S);
    Detach(b1);
    Detach(b2);
    TParsNode* P6[] = {a1, a2, C1, S, A, p};
    for (TParsNode* T1 : {a1, a2}) {
      Via(S, A, T1);
      for (int32_t i2 = 0; i2 < 5; ++i2) {
        Via(b1, p, P6[i2]);
        for (int32_t i3 = 0; i3 < 6; ++i3) {
          Via(b2, C2, P6[i3]);
          if (Evaluate()) return true;
          Detach(b2);
        }
        Detach(b1);
      }
      Detach(S);
    }
    Via(S, A, C1);
    for (TParsNode* T2 : {a1, a2}) {
      Via(b1, p, T2);
      for (TParsNode* T3 : {S, A}) {
        Via(b2, C2, T3);
        if (Evaluate()) return true;
        Detach(b2);
      }
      Detach(b1);
    }
    for (TParsNode* T2 : {S, A}) {
      Via(b1, p, T2);
      for (TParsNode* T3 : {a1, a2}) {
        Via(b2, C2, T3);
        if (Evaluate()) return true;
        Detach(b2);
      }
      Detach(b1);
    }
    Via(b1, p, C1);
    Via(b2, C2, b1);
  }
  return false;
}

#undef Detach
#undef Via

bool TCNISearch::Search() {
  const int32_t n = NoOfOTUs();
  NoOfTreesExamined = 0;
  FCNIPartitions = std::make_unique<TPartitionList>(n, 1000, false, false);
  TTreeList InitialTrees;
  while (TreeList().NoOfTrees() > 0) InitialTrees.Add(TreeList().Remove(0));
  const int32_t m = InitialTrees.NoOfTrees();
  FInterchanging = true;
  for (int32_t t = 0; t < m; ++t) {
    LoadTreeData(*InitialTrees.Items(t));
    const int32_t L = CountTreeLength();
    if (t == 0) {
      FMinTreeLength = L;
      SaveParsimonyTree();
    } else if (L < FMinTreeLength) {
      RenewParsimonyTree();
    } else if (L == FMinTreeLength) {
      SaveParsimonyTree();
    }
    ++NoOfTreesExamined;
    bool Restart = true;
    while (Restart && !IsTerminated()) {
      Restart = false;
      for (int32_t j = n; j <= 2 * n - 3 && !IsTerminated(); ++j) {
        TParsNode* p = Node(j);
        bool Shorter = false;
        if (FMaxDistance >= 2) Shorter = CompareDT2Trees(p);
        if (!Shorter && FMaxDistance >= 4) Shorter = CompareDT4Trees(p);
        if (!Shorter && FMaxDistance >= 6) Shorter = CompareDT6Trees(p);
        ReportProgress(static_cast<int32_t>((t + static_cast<double>(j - n) / std::max(1, n - 3)) / m * 100.0));
        if (Shorter) {
          FCNIPartitions->Reset();
          Restart = true;
          break;
        }
      }
    }
    if (IsTerminated()) break;
    if (TreeList().NoOfTrees() > 0) {
      FCNIPartitions->AddTreeList(TreeList(), true);
      TreeList().DeleteAll();
    }
  }
  FCNIPartitions->ExtractTreeList(TreeList());
  TreeList().SetIsStats(false);
  for (int32_t i = 0; i < TreeList().NoOfTrees(); ++i) TreeList().Items(i)->Freq = 1.0;
  FInterchanging = false;
  FCNIPartitions.reset();
  return !IsTerminated();
}

// ---- random addition ----

TRBA_CNISearch::TRBA_CNISearch(const TParsimMapRows& SeqData, TTreeList* TreeList, int32_t SearchLevel,
                               int32_t InitTrees)
    : TCNISearch(SeqData, TreeList, SearchLevel), NoOfInitTrees(InitTrees) {}

int32_t TRBA_CNISearch::GetNoOfTrees() const {
  const int32_t k = CNITreeCount();
  return k >= 0 ? k : 0;
}

int32_t TRBA_CNISearch::MakeRandomAdditionTree() {
  const int32_t n = NoOfOTUs();
  TGeneralRandom& Rng = Random ? *Random : OwnRandom();
  for (int32_t i = n - 1; i >= 1; --i) SwapPositions(i, std::uniform_int_distribution<int32_t>(0, i)(Rng));
  InitTree();
  for (int32_t i = 3; i < n; ++i) {
    int32_t Best = INT32_MAX;
    TParsNode* BestT = nullptr;
    ForEachBranch(i, Pos(i), [&](int32_t L, TParsNode* T) {
      if (L < Best) {
        Best = L;
        BestT = T;
      }
    });
    InsertNode(Node(n + i - 2), Pos(i), BestT);
  }
  return CountTreeLength();
}

bool TRBA_CNISearch::Search() {
  const int32_t n = NoOfOTUs();
  TreeList().DeleteAll();
  int32_t Best = 0;
  for (int32_t r = 0; r < std::max(1, NoOfInitTrees); ++r) {
    RepIndex = r;
    FMinTreeLength = MakeRandomAdditionTree();
    if (TreeList().NoOfTrees() == 0) {
      SaveParsimonyTree();
      Best = FMinTreeLength;
    } else if (GetTreeLength() < static_cast<int32_t>(std::lround(TreeList().Items(0)->Value))) {
      RenewParsimonyTree();
      Best = FMinTreeLength;
    }
    NoOfTreesExamined = r + 1;
    if (IsTerminated()) break;
  }
  // The bound is the best tree kept, not the last one built.
  FMinTreeLength = Best;
  TPartitionList Distinct(n, std::max(1, NoOfInitTrees), false, false);
  Distinct.AddTreeList(TreeList(), true);
  Distinct.ExtractTreeList(TreeList());
  if (MaxDistance() > 0 && !IsTerminated()) return TCNISearch::Search();
  return !IsTerminated();
}

// ---- min-mini ----

TMiniMini_CNISearch::TMiniMini_CNISearch(const TParsimMapRows& SeqData, TTreeList* TreeList, int32_t SearchLevel,
                                         int32_t Factor)
    : TCNISearch(SeqData, TreeList, SearchLevel), SearchFactor(Factor) {}

int32_t TMiniMini_CNISearch::GetNoOfTrees() const {
  const int32_t k = CNITreeCount();
  return k >= 0 ? k : const_cast<TMiniMini_CNISearch*>(this)->TreeList().NoOfTrees();
}

void TMiniMini_CNISearch::TightenBounds() {
  for (int32_t i = 3; i < NoOfOTUs(); ++i)
    FMiniMiniBounds[static_cast<size_t>(i)] =
        std::min(FMiniMiniBounds[static_cast<size_t>(i)], FMinTreeLength - SCD()[static_cast<size_t>(i)]);
}

bool TMiniMini_CNISearch::Search() {
  if (NoOfInfoSites() == 0) throw EZovaError("There are no parsimony informative sites");
  const int32_t n = NoOfOTUs();
  NoOfTreesExamined = 0;
  FStopped = false;
  TreeList().DeleteAll();
  SelectFurthestSequence();
  InitTree();
  std::vector<int32_t> StepBest;
  FMinTreeLength = StepwiseAddition(false, &StepBest);
  FMiniMiniBounds.assign(static_cast<size_t>(n), 0);
  for (int32_t i = 3; i < n; ++i) FMiniMiniBounds[static_cast<size_t>(i)] = StepBest[static_cast<size_t>(i)] + SearchFactor;
  SetSCD();
  TightenBounds();
  SaveParsimonyTree();
  ReportProgress(0);
  InitTree();
  FDepth5 = 0;
  SearchMiniMini(3);
  ReportProgress(100);
  FMiniMiniBounds.clear();
  if (MaxDistance() >= 1 && !IsTerminated()) return TCNISearch::Search();
  return !IsTerminated();
}

void TMiniMini_CNISearch::SearchMiniMini(int32_t d) {
  const int32_t n = NoOfOTUs();
  if (++NoOfVisits % 10000 == 0) ReportProgress(Progress);
  TParsNode* X = Pos(d);
  TParsNode* Q = Node(n + d - 2);
  for (int32_t k = 0; k < NoOfBranches(d); ++k) {
    InsertNode(Q, X, Branch(d, k));
    const int32_t L = CountTreeLength();
    if (d == n - 1) {
      if (L < FMinTreeLength) {
        FMinTreeLength = L;
        TightenBounds();
        RenewParsimonyTree();
      } else if (L == FMinTreeLength) {
        SaveParsimonyTree();
      }
      ++NoOfTreesExamined;
    } else if (L <= FMiniMiniBounds[static_cast<size_t>(d)]) {
      SearchMiniMini(d + 1);
    }
    RemoveNode(X);
    if (d == 5) Progress = static_cast<int32_t>(++FDepth5 * 100 / 105);
    if (IsTerminated()) return;
  }
}

}  // namespace zova
