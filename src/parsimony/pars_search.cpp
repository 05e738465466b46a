/*
 * Provides the tree, site and length machinery that parsimony searches build on. The constructor
 * picks the sites whose cost depends on the tree and packs their states; steps of the other sites
 * are kept as one constant and added back when a tree is stored. Tree changes clear cached lengths
 * up to the root, so the next count redoes only the changed path. The taxon order must be settled
 * before SetSCD, which works by position, and InitTree must come before stepwise addition.
 */
#include "parsimony/pars_search.h"

#include <algorithm>
#include <climits>

#include "common/errors.h"
#include "parsimony/site_classes.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// A length no tree reaches: the start of every minimum.
constexpr int32_t NoLength = INT32_MAX / 4;

}  // namespace

TParsimSearch::TParsimSearch(const TParsimMapRows& SeqData, TTreeList* TreeList) : FRows(SeqData) {
  FNoOfOTUs = SeqData.NoOfTaxa();
  if (FNoOfOTUs < 4) throw EZovaError("At least four taxa are needed for parsimony analysis");
  FNoOfSites = SeqData.NoOfSites();
  FNoOfBits = SeqData.NoOfBits();
  FP = SeqData.NoOfStatePlanes();
  FKernels = &GetFitchKernels(FP);
  if (TreeList) {
    FTreeList = TreeList;
  } else {
    FOwnTreeList = std::make_unique<TTreeList>();
    FTreeList = FOwnTreeList.get();
  }
  // Five taxa need 9 nodes: taxa 0 to 4, internal nodes 5 to 8, with 8 the root. FPos and the tree
  // links point into this vector, so it must not be resized later.
  FNodes.resize(static_cast<size_t>(2 * FNoOfOTUs - 1));
  for (int32_t i = 0; i < 2 * FNoOfOTUs - 1; ++i) FNodes[static_cast<size_t>(i)].Index = i;
  FPos.resize(static_cast<size_t>(FNoOfOTUs));
  for (int32_t i = 0; i < FNoOfOTUs; ++i) FPos[static_cast<size_t>(i)] = &FNodes[static_cast<size_t>(i)];
  FSCD.assign(static_cast<size_t>(FNoOfOTUs), 0);
  // Must come last, since it uses the state planes and the node array set above.
  SetInfoSites();
}

TParsimSearch::~TParsimSearch() = default;

int32_t TParsimSearch::GetNoOfTrees() const { return FTreeList->NoOfTrees(); }

// ---- site encoding ----

void TParsimSearch::SetInfoSites() {
  const int32_t n = FNoOfOTUs;
  const uint32_t Missing = FRows.MissingCode();
  const uint32_t All = FRows.StateMask();
  FInfoSiteList.clear();
  FNoOfSingletons = 0;
  // Distinct whole codes with their counts; any number of them.
  std::vector<std::pair<uint32_t, int32_t>> Codes;
  TSiteClassifier Sets(All);
  for (int32_t s = 0; s < FNoOfSites; ++s) {
    Codes.clear();
    Sets.Clear();
    for (int32_t t = 0; t < n; ++t) {
      const uint32_t c = FRows.Code(t, s);
      if (c == Missing) continue;
      Sets.Add(c);
      auto It = std::find_if(Codes.begin(), Codes.end(), [c](const auto& e) { return e.first == c; });
      if (It == Codes.end())
        Codes.emplace_back(c, 1);
      else
        ++It->second;
    }
    if (Codes.size() < 2) {
      // One code (or none); still counted when ambiguity codes make its cost vary.
      const TSiteClass C = Sets.Classify();
      if (C.Keep)
        FInfoSiteList.push_back(s);
      else
        FNoOfSingletons += C.FixedSteps;
      continue;
    }
    // M counts the codes seen in at least two taxa. A, A, G, G gives M = 2 and the site is
    // counted; A, A, A, G gives M = 1, so the classifier decides whether its cost can vary.
    int32_t M = 0;
    for (const auto& e : Codes)
      if (e.second >= 2) ++M;
    const TSiteClass C = Sets.Classify();
    if (M >= 2 || C.Keep)
      FInfoSiteList.push_back(s);
    else
      FNoOfSingletons += C.FixedSteps;
  }
  FNoOfInfoSites = static_cast<int32_t>(FInfoSiteList.size());
  FNoOfBlocks = NoOfSiteBlocks(FNoOfInfoSites);
  const size_t W = static_cast<size_t>(FNoOfBlocks) * FP;
  // One arena holds the sets of all nodes, W words each in node order. Resizing it may move the
  // words, so every States pointer is set again.
  FArena.Resize(W * FNodes.size());
  for (size_t i = 0; i < FNodes.size(); ++i) {
    FNodes[i].States = FArena.Data() + W * i;
    FNodes[i].Length = -1;
  }
  for (int32_t t = 0; t < n; ++t) PackTaxonStates(FRows, t, FInfoSiteList, FNodes[static_cast<size_t>(t)].States);
  // Old weights belong to the previous site list and cannot be kept.
  FSiteWeights.clear();
  FW.Clear();
}

// ---- weights ----

void TParsimSearch::SetSiteWeights(std::span<const int32_t> Weights) {
  if (!Weights.empty() && static_cast<int32_t>(Weights.size()) != FNoOfInfoSites)
    throw EZovaError("Parsimony weights: " + std::to_string(Weights.size()) + " weights for " +
                     std::to_string(FNoOfInfoSites) + " informative sites");
  FW.Set(Weights);
  FSiteWeights.assign(Weights.begin(), Weights.end());
  // Cached lengths include the weights, so those of internal nodes must be counted again. Taxa
  // have no length of their own.
  for (auto& N : FNodes)
    if (N.Index >= FNoOfOTUs) N.Length = -1;
}

void TParsimSearch::ResampleSiteWeights(TGeneralRandom& Rng) {
  std::vector<int32_t> W(static_cast<size_t>(FNoOfInfoSites), 0);
  // With no counted sites the range 0 to -1 would be invalid for the distribution.
  if (FNoOfInfoSites > 0) {
    std::uniform_int_distribution<int32_t> Pick(0, FNoOfInfoSites - 1);
    // The weights add up to the number of counted sites; five sites may get 2, 0, 1, 1, 1.
    for (int32_t k = 0; k < FNoOfInfoSites; ++k) ++W[static_cast<size_t>(Pick(Rng))];
  }
  SetSiteWeights(W);
}

// ---- lengths ----

int32_t TParsimSearch::Count(TParsNode* x) {
  // A cached length vouches for the node's States as well, so the whole subtree is skipped.
  if (x->Length != -1) return x->Length;
  int32_t L = 0;
  // Taxa add no steps and their sets are fixed, so only internal children are counted.
  if (x->Des1->Index >= FNoOfOTUs) L += Count(x->Des1);
  if (x->Des2->Index >= FNoOfOTUs) L += Count(x->Des2);
  x->Length = L + Fitch(x->States, x->Des1->States, x->Des2->States);
  return x->Length;
}

int32_t TParsimSearch::CountTreeLength() { return Count(Root()); }

void TParsimSearch::ClearLengthsUpward(TParsNode* P) {
  P->Length = -1;
  // The climb can stop at the first -1, because everything above it is already -1. P itself is
  // cleared without that test: a spare node just linked in may hold -1 while its new ancestors
  // still hold old lengths.
  for (TParsNode* a = P->Anc; a && a->Length != -1; a = a->Anc) a->Length = -1;
}

void TParsimSearch::InsertNode(TParsNode* Q, TParsNode* X, TParsNode* T) {
  // T must have an ancestor, so the root cannot be a target.
  TParsNode* A = T->Anc;
  if (A->Des1 == T)
    A->Des1 = Q;
  else
    A->Des2 = Q;
  Q->Anc = A;
  Q->Des1 = X;
  Q->Des2 = T;
  X->Anc = Q;
  T->Anc = Q;
  // Q takes T's place beside T's old sibling, so this must be read before T->Sib is changed to X.
  Q->Sib = T->Sib;
  if (Q->Sib) Q->Sib->Sib = Q;
  T->Sib = X;
  X->Sib = T;
  ClearLengthsUpward(Q);
}

void TParsimSearch::RemoveNode(TParsNode* X) {
  TParsNode* Q = X->Anc;
  // The parent of X must not be the root, as R would be null. Q leaves with X and keeps its old
  // links until it is inserted again.
  TParsNode* R = Q->Anc;
  TParsNode* S = X->Sib;
  if (R->Des1 == Q)
    R->Des1 = S;
  else
    R->Des2 = S;
  S->Anc = R;
  S->Sib = Q->Sib;
  if (S->Sib) S->Sib->Sib = S;
  ClearLengthsUpward(R);
}

// ---- taxon order and bounds ----

void TParsimSearch::SelectFurthestSequence() {
  const int32_t n = FNoOfOTUs;
  // Counts the sites where two sets differ in any plane; a site counts once however many planes
  // differ, and weights play no part.
  auto Diff = [&](TParsNode* a, TParsNode* b) {
    int64_t d = 0;
    for (int32_t k = 0; k < FNoOfBlocks; ++k) {
      uint64_t x = 0;
      for (int32_t p = 0; p < FP; ++p)
        x |= a->States[static_cast<size_t>(k) * FP + p] ^ b->States[static_cast<size_t>(k) * FP + p];
      d += __builtin_popcountll(x);
    }
    return d;
  };
  int32_t bi = 0, bj = 1;
  int64_t Best = 0;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j) {
      const int64_t d = Diff(Pos(i), Pos(j));
      // The strict comparison keeps the first pair among ties, and positions 0 and 1 when all taxa
      // are alike.
      if (d > Best) {
        Best = d;
        bi = i;
        bj = j;
      }
    }
  TParsNode* A = Pos(bi);
  TParsNode* B = Pos(bj);
  SwapPositions(0, bi);
  // Position of B after the first swap.
  for (int32_t k = 0; k < n; ++k)
    if (Pos(k) == B) {
      SwapPositions(1, k);
      break;
    }
  (void)A;
  int32_t bk = 2;
  int64_t BestSum = 0;
  for (int32_t k = 2; k < n; ++k) {
    // The third taxon is the one with the largest summed difference from the first two.
    const int64_t s = Diff(Pos(k), Pos(0)) + Diff(Pos(k), Pos(1));
    if (s > BestSum) {
      BestSum = s;
      bk = k;
    }
  }
  SwapPositions(2, bk);
}

void TParsimSearch::SetSCD(std::vector<uint64_t>* NoNewStateSites) {
  // For each site the states that the taxa after position l hold alone
  // (unambiguous codes) and that no taxon up to l may hold (their sets, missing
  // data left out): each costs at least one more step however the remaining
  // taxa are placed. Ambiguous taxa still to come add nothing to the bound,
  // and a taxon with missing data never lowers it, so it stays a true lower
  // bound with missing and ambiguous data.
  const int32_t n = FNoOfOTUs;
  std::fill(FSCD.begin(), FSCD.end(), 0);
  const size_t P = static_cast<size_t>(FP);
  std::vector<uint64_t> Prefix(static_cast<size_t>(n) * P);
  std::vector<uint64_t> After(P);
  if (NoNewStateSites) NoNewStateSites->assign(static_cast<size_t>(n) * FNoOfBlocks, 0);
  for (int32_t b = 0; b < FNoOfBlocks; ++b) {
    // Padding beyond the last counted site is never a counted site.
    const int32_t Tail = FNoOfInfoSites - 64 * b;
    // Tail can reach 64 or more, where the shift would be undefined.
    const uint64_t Real = Tail >= 64 ? ~uint64_t{0} : (uint64_t{1} << Tail) - 1;
    // Union of the non-missing sets of positions 0..l.
    for (int32_t l = 0; l < n; ++l) {
      const uint64_t* s = Pos(l)->States + static_cast<size_t>(b) * P;
      uint64_t AllMask = ~uint64_t{0};
      for (size_t p = 0; p < P; ++p) AllMask &= s[p];  // sites where the taxon has every state
      for (size_t p = 0; p < P; ++p) {
        // A taxon with every state at a site counts as missing there and adds nothing to the
        // prefix.
        const uint64_t Own = s[p] & ~AllMask;
        Prefix[static_cast<size_t>(l) * P + p] = (l > 0 ? Prefix[static_cast<size_t>(l - 1) * P + p] : 0) | Own;
      }
    }
    std::fill(After.begin(), After.end(), 0);
    // Going backwards, After holds the single states of positions beyond l, because the taxon at l
    // joins only after its own entry is done.
    for (int32_t l = n - 1; l >= 0; --l) {
      int64_t Add = 0;
      uint64_t AnyNew = 0;
      for (size_t p = 0; p < P; ++p) {
        // For states A, A, G, A, T at positions 0 to 4, l = 1 sees {A, G, T} to come against {A},
        // giving 2 steps; l = 2 sees {A, T} against {A, G}, giving 1.
        const uint64_t New = After[p] & ~Prefix[static_cast<size_t>(l) * P + p];
        AnyNew |= New;
        if (!New) continue;
        if (FW.NoOfPlanes() == 0) {
          Add += __builtin_popcountll(New);
        } else {
          // Weights are stored by binary digit, so a hit in plane k is worth 2^k: a weight of 5
          // counts 1 from plane 0 and 4 from plane 2.
          for (int32_t k = 0; k < FW.NoOfPlanes(); ++k)
            Add +=
                static_cast<int64_t>(__builtin_popcountll(New & FW.Planes()[static_cast<size_t>(k) * FNoOfBlocks + b]))
                << k;
        }
      }
      FSCD[static_cast<size_t>(l)] += static_cast<int32_t>(Add);
      if (NoNewStateSites) (*NoNewStateSites)[static_cast<size_t>(l) * FNoOfBlocks + b] = Real & ~AnyNew;
      // Single states of the taxon at l join the states to come.
      const uint64_t* s = Pos(l)->States + static_cast<size_t>(b) * P;
      // Finds the sites where this taxon has exactly one state; an ambiguous set could be resolved
      // to a state already present, so it must not raise the bound.
      uint64_t One = 0, Two = 0;
      for (size_t p = 0; p < P; ++p) {
        Two |= One & s[p];
        One |= s[p];
      }
      const uint64_t Single = One & ~Two;
      for (size_t p = 0; p < P; ++p) After[p] |= s[p] & Single;
    }
  }
}

// ---- building trees ----

void TParsimSearch::InitTree() {
  const int32_t n = FNoOfOTUs;
  TParsNode* R = Root();
  TParsNode* F = Node(n);
  R->Anc = R->Sib = nullptr;
  // Position 0 hangs directly from the root and stays there; additions go on the branches of the
  // subtree below node n.
  R->Des1 = Pos(0);
  R->Des2 = F;
  Pos(0)->Anc = R;
  F->Anc = R;
  Pos(0)->Sib = F;
  F->Sib = Pos(0);
  F->Des1 = Pos(1);
  F->Des2 = Pos(2);
  Pos(1)->Anc = F;
  Pos(2)->Anc = F;
  Pos(1)->Sib = Pos(2);
  Pos(2)->Sib = Pos(1);
  // All internal nodes are cleared, including the spares not linked yet, since they may hold
  // lengths of an earlier tree.
  for (int32_t i = n; i < 2 * n - 1; ++i) Node(i)->Length = -1;
}

int32_t TParsimSearch::StepwiseAddition(bool MostExpensiveFirst, std::vector<int32_t>* StepBest) {
  const int32_t n = FNoOfOTUs;
  if (StepBest) StepBest->assign(static_cast<size_t>(n), 0);
  for (int32_t i = 3; i < n; ++i) {
    // Every taxon left on every branch: n^3 trees in all, minutes on a large
    // alignment. The stop is asked at each step and polled at each taxon.
    if (ReportProgress(Progress)) return NoTree;
    int32_t W1 = MostExpensiveFirst ? 0 : NoLength, W2 = W1, W3 = W1;
    int32_t Winner = i;
    TParsNode* WinnerBranch = nullptr;
    for (int32_t j = i; j < n; ++j) {
      if (IsTerminated()) return NoTree;
      int32_t L1 = NoLength, L2 = NoLength, L3 = NoLength;
      TParsNode* Best = nullptr;
      ForEachBranch(i, Pos(j), [&](int32_t L, TParsNode* T) {
        // Keeps the three smallest lengths over the branches. With <=, the last of equally good
        // branches becomes the target.
        if (L <= L1) {
          L3 = L2;
          L2 = L1;
          L1 = L;
          Best = T;
        } else if (L <= L2) {
          L3 = L2;
          L2 = L;
        } else if (L < L3) {
          L3 = L;
        }
      });
      // The modes differ only in how L1 is compared. Ties go to the larger L2, then the larger L3,
      // favouring the taxon whose best place stands out: 10, 12, 13 beats 10, 11, 15.
      bool Wins;
      if (MostExpensiveFirst)
        Wins = L1 > W1 || (L1 == W1 && (L2 > W2 || (L2 == W2 && L3 > W3)));
      else
        Wins = L1 < W1 || (L1 == W1 && (L2 > W2 || (L2 == W2 && L3 > W3)));
      // The first candidate is always taken, so InsertNode has a target even if no comparison is
      // won.
      if (Wins || !WinnerBranch) {
        W1 = L1;
        W2 = L2;
        W3 = L3;
        Winner = j;
        WinnerBranch = Best;
      }
    }
    if (StepBest) (*StepBest)[static_cast<size_t>(i)] = W1;
    // The winner must reach position i before the insertion reads Pos(i); the displaced taxon
    // stays among those still to be added.
    SwapPositions(i, Winner);
    // This is the same spare node that the trials used: n + 1 for i = 3, up to 2n - 3 for the last
    // taxon, just below the root.
    InsertNode(Node(n + i - 2), Pos(i), WinnerBranch);
  }
  return CountTreeLength();
}

int32_t TParsimSearch::MakeInitialTree() { return StepwiseAddition(false, nullptr); }

void TParsimSearch::LoadTreeData(const TTreeData& Tree) {
  const int32_t n = FNoOfOTUs;
  if (Tree.NoOfOTUs() != n)
    throw EZovaError("The tree has " + std::to_string(Tree.NoOfOTUs()) + " taxa; the data have " + std::to_string(n));
  std::vector<int32_t> Scratch;
  // The array is checked before any link or position of the current tree is changed.
  ValidateNodeArray(Tree.NodeArray(), n, Scratch);
  // The tree refers to taxa by number, so an order left by an earlier search must be undone.
  ResetPositions();
  Root()->Anc = Root()->Sib = nullptr;
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData d = Tree.GetNode(i);
    TParsNode* x = Node(n + i);
    x->Des1 = Node(d.des1);
    x->Des2 = Node(d.des2);
    x->Des1->Anc = x->Des2->Anc = x;
    x->Des1->Sib = x->Des2;
    x->Des2->Sib = x->Des1;
    x->Length = -1;
  }
}

void TParsimSearch::ResetPositions() {
  for (int32_t i = 0; i < FNoOfOTUs; ++i) FPos[static_cast<size_t>(i)] = &FNodes[static_cast<size_t>(i)];
}

std::unique_ptr<TTreeData> TParsimSearch::CurrentTreeData(int32_t Length) const {
  const int32_t n = FNoOfOTUs;
  auto Tree = std::make_unique<TTreeData>(n, false, false, false);
  // Array entry i is node n + i, so the last entry is the root.
  for (int32_t i = 0; i < n - 1; ++i) {
    const TParsNode& x = FNodes[static_cast<size_t>(n + i)];
    Tree->SetNode(i, x.Des1->Index, x.Des2->Index);
  }
  Tree->Freq = 1.0;
  // The constant steps of the sites left out are added, so Value is comparable with GetTreeLength.
  Tree->Value = Length + FNoOfSingletons;
  return Tree;
}

void TParsimSearch::StoreTree(bool Renew, int32_t Length) {
  if (Renew) {
    FMinTreeLength = Length;
    FTreeList->DeleteAll();
  }
  // The tree is stored with the minimum length, so a caller that does not renew must hold a tree
  // of exactly that length.
  FTreeList->AddParsimonyTree(CurrentTreeData(FMinTreeLength));
  ReportProgress(Progress);
}

void TParsimSearch::SaveParsimonyTree() {
  if (MaxNoOfTrees > 0 && FTreeList->NoOfTrees() >= MaxNoOfTrees) return;
  StoreTree(false, FMinTreeLength);
}

// The root's length must already be counted, as it becomes the new minimum unchecked.
void TParsimSearch::RenewParsimonyTree() { StoreTree(true, Root()->Length); }

void TParsimSearch::RenewParsimonyTree(int32_t Length) { StoreTree(true, Length); }

bool TParsimSearch::ReportProgress(int32_t Percent) {
  Progress = Percent;
  // Once set, FStopped stays set here whatever the callback answers later, so IsTerminated also
  // sees a stop requested while a tree was being stored.
  if (CheckCancelFunc && CheckCancelFunc(Percent, "Searching Tree")) FStopped = true;
  return FStopped;
}

}  // namespace zova
