/*
 * Turns rooted trees into parent and child arrays, numbers the species names and counts
 * duplications through one combining step, Join. The constructor checks the input and fills a
 * TImpl that the const methods afterwards only read. Classifying the given rooting is a single
 * children-first pass. Comparing rootings works on the tree without its root: Evaluate computes
 * the side behind each directed branch once, then joins the two sides of a candidate branch to
 * score a root placed there. BestRootings keeps the minima during that visit and builds its trees
 * from the flags Evaluate hands over at the end.
 */
#include "genedups/gene_dup_search.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>

#include <fmt/format.h>

namespace zova {
// Named, not anonymous: the search's state holds these.
namespace genedup_detail {

std::string Lower(std::string S) {
  // tolower is defined only for unsigned char values and EOF, so a negative char must be cast
  // first.
  for (char& C : S) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return S;
}

// A binary rooted topology as child and parent arrays over 2n-1 nodes.
struct TTopology {
  // Tips are 0..N-1, internal nodes N..2N-2; -1 stands for no child or no parent.
  int32_t N = 0;
  int32_t Root = -1;
  std::vector<int32_t> Des1, Des2, Parent;

  // The n-1 internal nodes supply 2n-2 child links. As no node may be claimed twice, exactly one
  // of the 2n-1 nodes stays without a parent, and it must be internal to become the root. A single
  // tip therefore raises the no-root error. What names the tree in the messages.
  static TTopology From(const TTreeData& T, const char* What) {
    TTopology R;
    R.N = T.NoOfOTUs();
    const int32_t Nodes = 2 * R.N - 1;
    R.Des1.assign(Nodes, -1);
    R.Des2.assign(Nodes, -1);
    R.Parent.assign(Nodes, -1);
    for (int32_t I = 0; I < R.N - 1; ++I) {
      const TNodeData& D = T.NodeArray()[I];
      for (int32_t C : {D.des1, D.des2}) {
        // Tested before Parent is written, so an index outside the arrays is never used. With n =
        // 3 the valid children are 0..4, and node 3 may not name itself.
        if (C < 0 || C >= Nodes || C == R.N + I || R.Parent[C] != -1)
          throw EZovaError(fmt::format("The {} is not one binary tree (node {})", What, R.N + I));
        R.Parent[C] = R.N + I;
      }
      R.Des1[R.N + I] = D.des1;
      R.Des2[R.N + I] = D.des2;
    }
    for (int32_t I = R.N; I < Nodes; ++I)
      if (R.Parent[I] == -1) {
        if (R.Root != -1) throw EZovaError(fmt::format("The {} is not one binary tree: it has two roots", What));
        R.Root = I;
      }
    if (R.Root == -1) throw EZovaError(fmt::format("The {} is not one binary tree: it has no root", What));
    return R;
  }
  bool IsTip(int32_t V) const { return V < N; }
  // Nodes with every child before its parent.
  std::vector<int32_t> PostOrder() const {
    // Popping a node before pushing its children lists parents first; the reversal below turns
    // that round. The explicit stack keeps deep, ladder-like trees from exhausting the call stack.
    std::vector<int32_t> Order, Stack{Root};
    while (!Stack.empty()) {
      const int32_t V = Stack.back();
      Stack.pop_back();
      Order.push_back(V);
      if (!IsTip(V)) Stack.insert(Stack.end(), {Des1[V], Des2[V]});
    }
    std::reverse(Order.begin(), Order.end());
    return Order;
  }
};

using TWord = uint64_t;

}  // namespace genedup_detail

using namespace genedup_detail;

// Words sizes the species bit sets. Species, SpeciesDepth and TipOfSpecies are filled only when
// WithSpeciesTree is true.
struct TGeneDupSearch::TImpl {
  TTopology Gene;
  std::vector<int32_t> TipSpecies;  // species id of each gene tip
  int32_t Words = 1;
  bool WithSpeciesTree = false;
  TTopology Species;
  std::vector<int32_t> SpeciesDepth;
  std::vector<int32_t> TipOfSpecies;  // species id -> species-tree tip

  // Climbs from the deeper node, or from A when the depths are equal, until both meet. Two
  // different nodes at depth 3 go A to 2, then B to 2, and so on; the root at depth 0 is the last
  // possible meeting point.
  int32_t Lca(int32_t A, int32_t B) const {
    while (A != B) {
      if (SpeciesDepth[A] < SpeciesDepth[B])
        B = Species.Parent[B];
      else
        A = Species.Parent[A];
    }
    return A;
  }

  // The side of a subtree that the search combines: its species set (bits)
  // or its species-tree map, and the duplications inside it.
  struct TSide {
    // Points into a buffer owned by the caller, which must neither be resized nor freed while the
    // side is in use.
    const TWord* Bits = nullptr;
    int32_t Map = -1;
    int32_t Dups = 0;
  };
  // True when a node whose subtrees are A and B is a duplication; Out gets the node's side.
  bool Join(const TSide& A, const TSide& B, TWord* OutBits, TSide& Out) const {
    bool Dup = false;
    if (WithSpeciesTree) {
      Out.Map = Lca(A.Map, B.Map);
      // The map stays at a child's map when that child already spans all the species below, so the
      // split cannot be a speciation.
      Dup = Out.Map == A.Map || Out.Map == B.Map;
    } else {
      // Species in either subtree form the union; a bit set in both marks the overlap. {0, 1} with
      // {1, 2} gives {0, 1, 2} and a duplication.
      for (int32_t W = 0; W < Words; ++W) {
        OutBits[W] = A.Bits[W] | B.Bits[W];
        Dup |= (A.Bits[W] & B.Bits[W]) != 0;
      }
      Out.Bits = OutBits;
    }
    Out.Dups = A.Dups + B.Dups + (Dup ? 1 : 0);
    return Dup;
  }
  void TipSide(int32_t Tip, TWord* Bits, TSide& Out) const {
    const int32_t Sp = TipSpecies[static_cast<size_t>(Tip)];
    if (WithSpeciesTree) {
      Out.Map = TipOfSpecies[static_cast<size_t>(Sp)];
    } else {
      std::fill(Bits, Bits + Words, 0);
      // Species 70 sets bit 6 of word 1.
      Bits[Sp / 64] |= TWord{1} << (Sp % 64);
      Out.Bits = Bits;
    }
    Out.Dups = 0;
  }

  // Children come first in the order, so both sides are complete when Join reads them. The root
  // comes last.
  TGeneDupFlags Classify(const TTopology& T) const {
    const int32_t Nodes = 2 * T.N - 1;
    std::vector<TWord> Bits(static_cast<size_t>(Nodes) * Words);
    std::vector<TSide> Side(static_cast<size_t>(Nodes));
    TGeneDupFlags F;
    F.Duplication.assign(Nodes, false);
    F.Speciation.assign(Nodes, false);
    for (int32_t V : T.PostOrder()) {
      TWord* Mine = &Bits[static_cast<size_t>(V) * Words];
      if (T.IsTip(V)) {
        TipSide(V, Mine, Side[V]);
        continue;
      }
      const bool Dup = Join(Side[T.Des1[V]], Side[T.Des2[V]], Mine, Side[V]);
      F.Duplication[V] = Dup;
      F.Speciation[V] = WithSpeciesTree && !Dup;
      F.NumDuplications += Dup ? 1 : 0;
    }
    return F;
  }
};

// Gene species get their ids first, then the species tree is matched against those ids, so every
// gene tip has a map before any method runs.
TGeneDupSearch::TGeneDupSearch(const TTreeData& Gene, std::vector<std::string> GeneSpecies,
                               const TSpeciesTreeInput* Species)
    : FImpl(std::make_unique<TImpl>()) {
  TImpl& I = *FImpl;
  I.Gene = TTopology::From(Gene, "gene tree");
  if (static_cast<int32_t>(GeneSpecies.size()) != I.Gene.N)
    throw EZovaError(fmt::format("The gene tree has {} genes but {} species names", I.Gene.N, GeneSpecies.size()));
  std::map<std::string, int32_t> Ids;
  const auto Id = [&](const std::string& Name) {
    // The size is read before the insertion, so a new name takes the next free id and a known one
    // keeps its own: Human, Mouse, human become 0, 1, 0.
    return Ids.emplace(Lower(Name), static_cast<int32_t>(Ids.size())).first->second;
  };
  for (const auto& S : GeneSpecies) I.TipSpecies.push_back(Id(S));
  if (Species && Species->Tree) {
    I.WithSpeciesTree = true;
    I.Species = TTopology::From(*Species->Tree, "species tree");
    const size_t GeneSpeciesCount = Ids.size();
    I.TipOfSpecies.assign(GeneSpeciesCount, -1);
    // Species-tree tips without a gene are skipped, since find adds no id. If two tips carry the
    // same name, the later one is used.
    for (int32_t T = 0; T < I.Species.N && T < static_cast<int32_t>(Species->TipSpecies.size()); ++T) {
      const auto Found = Ids.find(Lower(Species->TipSpecies[static_cast<size_t>(T)]));
      if (Found != Ids.end() && static_cast<size_t>(Found->second) < GeneSpeciesCount)
        I.TipOfSpecies[static_cast<size_t>(Found->second)] = T;
    }
    for (int32_t G = 0; G < I.Gene.N; ++G)
      if (I.TipOfSpecies[static_cast<size_t>(I.TipSpecies[static_cast<size_t>(G)])] < 0)
        throw EZovaError(fmt::format("The species \"{}\" of gene {} is not in the species tree",
                                     Lower(GeneSpecies[static_cast<size_t>(G)]), G + 1));
    I.SpeciesDepth.assign(I.Species.Parent.size(), 0);
    const auto Order = I.Species.PostOrder();
    // Reversed post-order visits parents first, so the parent's depth is known when the child's is
    // set.
    for (auto It = Order.rbegin(); It != Order.rend(); ++It)
      if (*It != I.Species.Root) I.SpeciesDepth[*It] = I.SpeciesDepth[I.Species.Parent[*It]] + 1;
  }
  // Rounds up to whole 64-bit words: 64 species need 1 word, 65 need 2.
  I.Words = std::max<int32_t>(1, (static_cast<int32_t>(Ids.size()) + 63) / 64);
}

TGeneDupSearch::~TGeneDupSearch() = default;

TGeneDupFlags TGeneDupSearch::ClassifyRooted() const { return FImpl->Classify(FImpl->Gene); }

// Flags must come from a tree with the same node numbering. Tip flags are left as they are.
void TGeneDupSearch::WriteFlags(const TGeneDupFlags& Flags, TTreeData& Tree) {
  const int32_t N = Tree.NoOfOTUs();
  for (int32_t V = N; V < 2 * N - 1; ++V) {
    Tree.SetIsGeneDupEvent(V, Flags.Duplication[static_cast<size_t>(V)]);
    Tree.SetIsSpeciationEvent(V, Flags.Speciation[static_cast<size_t>(V)]);
  }
}

namespace {

// The gene tree without its root: the root's two children joined by one
// branch. Each node keeps up to three neighbours.
struct TUnrooted {
  std::vector<std::array<int32_t, 3>> Nb;
  std::vector<int32_t> Degree;
  explicit TUnrooted(const TTopology& T) : Nb(T.Parent.size(), {-1, -1, -1}), Degree(T.Parent.size(), 0) {
    const auto Link = [&](int32_t A, int32_t B) {
      Nb[A][Degree[A]++] = B;
      Nb[B][Degree[B]++] = A;
    };
    for (int32_t V = 0; V < static_cast<int32_t>(T.Parent.size()); ++V) {
      const int32_t P = T.Parent[V];
      // Branches to the root are left out; the link below replaces the two of them. The root's
      // index stays with degree 0, tips end with degree 1 and other internal nodes with 3.
      if (P >= 0 && P != T.Root) Link(V, P);
    }
    Link(T.Des1[T.Root], T.Des2[T.Root]);
  }
  // Gives -1 when V is no neighbour of U; index arithmetic on the result is valid only for
  // neighbours.
  int32_t Slot(int32_t U, int32_t V) const {
    for (int32_t K = 0; K < Degree[U]; ++K)
      if (Nb[U][K] == V) return K;
    return -1;
  }
};

struct TCandidate {
  int32_t First;  // the lowest internal node whose rooting gives this branch
  int32_t A, B;   // the branch's two ends in the unrooted tree
};

// The distinct candidate branches: the one above each internal node, and the
// given root's branch for the root and its children.
std::vector<TCandidate> Candidates(const TTopology& T) {
  std::vector<TCandidate> List;
  std::set<std::pair<int32_t, int32_t>> Seen;
  const int32_t C1 = T.Des1[T.Root], C2 = T.Des2[T.Root];
  for (int32_t I = T.N; I < 2 * T.N - 1; ++I) {
    int32_t A = I, B = T.Parent[I];
    // The root and its children all mean the one branch C1-C2, so they share one key. In the tree
    // 4:(0,1), 5:(4,2), 6:(5,3), node 4 gives branch 4-5, node 5 gives 5-3, and root 6 repeats 5-3
    // and is dropped.
    if (I == T.Root || B == T.Root) A = C1, B = C2;
    // Ends are sorted for the key, so direction does not matter. Nodes run upwards, which makes
    // the first one seen the lowest.
    if (Seen.insert({std::min(A, B), std::max(A, B)}).second) List.push_back({I, A, B});
  }
  return List;
}

}  // namespace

std::vector<std::pair<int32_t, int32_t>> TGeneDupSearch::RootingCounts() const {
  std::vector<std::pair<int32_t, int32_t>> Counts;
  // No directed visitor is passed, so the flag step is skipped.
  Evaluate([&](int32_t First, int32_t, int32_t, int32_t Dups, bool) {
    Counts.push_back({First, Dups});
  });
  return Counts;
}

// Each directed branch is filled once, so scoring a rooting takes one Join instead of a new pass
// over the tree. Visit runs for all candidates before Directed is called.
void TGeneDupSearch::Evaluate(const TRootingVisitor& Visit, const TDirectedVisitor& Directed) const {
  const TImpl& I = *FImpl;
  const TTopology& T = I.Gene;
  const TUnrooted U(T);
  const int32_t Nodes = static_cast<int32_t>(T.Parent.size());
  // One side per directed branch U->V (V's side as seen from U), index U*3+slot.
  std::vector<TImpl::TSide> Side(static_cast<size_t>(Nodes) * 3);
  std::vector<uint8_t> DupAt(static_cast<size_t>(Nodes) * 3, 0);
  std::vector<TWord> Bits(static_cast<size_t>(Nodes) * 3 * I.Words);
  const auto Dir = [&](int32_t A, int32_t B) { return static_cast<size_t>(A) * 3 + U.Slot(A, B); };
  const auto Fill = [&](int32_t From, int32_t To) {
    const size_t E = Dir(From, To);
    TWord* Out = &Bits[E * I.Words];
    if (U.Degree[To] == 1) return I.TipSide(To, Out, Side[E]);
    std::array<size_t, 2> In{};
    int32_t K = 0;
    for (int32_t S = 0; S < U.Degree[To]; ++S)
      if (U.Nb[To][S] != From) In[K++] = Dir(To, U.Nb[To][S]);
    // To has three neighbours here; the two other than From are its children in this view, and
    // their sides must already be filled.
    DupAt[E] = I.Join(Side[In[0]], Side[In[1]], Out, Side[E]);
  };
  // A walk from one end of the first branch: branches away from the start
  // in reverse walk order, then branches towards it in walk order.
  const int32_t Start = T.Des1[T.Root];
  std::vector<int32_t> Order{Start}, From(Nodes, -1);
  std::vector<bool> Visited(Nodes, false);
  Visited[Start] = true;
  for (size_t K = 0; K < Order.size(); ++K)
    for (int32_t S = 0; S < U.Degree[Order[K]]; ++S) {
      const int32_t W = U.Nb[Order[K]][S];
      if (!Visited[W]) Visited[W] = true, From[W] = Order[K], Order.push_back(W);
    }
  // Nodes found later lie further from the start, so going backwards completes the sides below a
  // node before its own.
  for (auto It = Order.rbegin(); It != Order.rend(); ++It)
    if (From[*It] >= 0) Fill(From[*It], *It);
  // Filling V as seen from a neighbour further out needs V's other outward sides, done above, and
  // the side towards the start, done when From[V] was handled earlier in this loop.
  for (int32_t V : Order)
    for (int32_t S = 0; S < U.Degree[V]; ++S)
      if (U.Nb[V][S] != From[V]) Fill(U.Nb[V][S], V);

  // Only the count and flag of a root are used, so one buffer serves every candidate.
  std::vector<TWord> Scratch(I.Words);
  for (const TCandidate& C : Candidates(T)) {
    TImpl::TSide Root;
    const bool RootDup = I.Join(Side[Dir(C.B, C.A)], Side[Dir(C.A, C.B)], Scratch.data(), Root);
    Visit(C.First, C.A, C.B, Root.Dups, RootDup);
  }
  // The function passed on refers to local arrays and may be called only until Directed returns.
  if (Directed) Directed([&](int32_t From, int32_t To) { return DupAt[Dir(From, To)] != 0; });
}

namespace {

// The gene tree rooted on branch A-B: the root keeps the old root's index,
// every other node its own; children keep their order where they can.
TTopology Reroot(const TTopology& T, const TUnrooted& U, int32_t A, int32_t B) {
  TTopology R = T;
  std::fill(R.Parent.begin(), R.Parent.end(), -1);
  R.Des1[T.Root] = A;
  R.Des2[T.Root] = B;
  // The old root's index has no links in U, so the walk below cannot meet it and it is free to
  // serve as the new root.
  R.Parent[A] = R.Parent[B] = T.Root;
  std::vector<std::pair<int32_t, int32_t>> Stack{{A, B}, {B, A}};  // node, its new parent in the unrooted tree
  while (!Stack.empty()) {
    const auto [V, P] = Stack.back();
    Stack.pop_back();
    if (T.IsTip(V)) continue;
    std::array<int32_t, 2> Kids{};
    int32_t K = 0;
    for (int32_t S = 0; S < U.Degree[V]; ++S)
      if (U.Nb[V][S] != P) Kids[K++] = U.Nb[V][S];
    // A child that stays below V keeps its old place. If V had children (c, d) and c is now its
    // parent, d remains second and the former parent becomes first.
    if (Kids[0] == T.Des2[V] || Kids[1] == T.Des1[V]) std::swap(Kids[0], Kids[1]);
    R.Des1[V] = Kids[0];
    R.Des2[V] = Kids[1];
    for (int32_t C : Kids) {
      R.Parent[C] = V;
      Stack.push_back({C, V});
    }
  }
  return R;
}

}  // namespace

std::vector<TGeneDupRooting> TGeneDupSearch::BestRootings(const std::function<bool(int32_t)>& Progress) const {
  const auto Report = [&](int32_t P) {
    if (Progress && !Progress(P)) throw TGeneDupCancelled();
  };
  Report(0);
  const TTopology& T = FImpl->Gene;
  std::vector<TGeneDupRooting> Best;
  if (T.N < 2) return Best;
  struct TKept {
    int32_t First, A, B;
    bool RootDup;
  };
  std::vector<TKept> Kept;
  int32_t Min = INT32_MAX;
  const auto Visit = [&](int32_t First, int32_t A, int32_t B, int32_t Dups, bool RootDup) {
    // A strictly lower count discards all earlier rootings; ties are then added in candidate
    // order, by rising First.
    if (Dups < Min) Min = Dups, Kept.clear();
    if (Dups == Min) Kept.push_back({First, A, B, RootDup});
  };
  // The flags of each kept rooting come from the directed pass: a node is a
  // duplication when it is one seen from its new parent.
  const auto Build = [&](const std::function<bool(int32_t, int32_t)>& DupAt) {
    Report(50);
    const TUnrooted U(T);
    const bool Speciation = FImpl->WithSpeciesTree;
    for (const TKept& K : Kept) {
      const TTopology R = Reroot(T, U, K.A, K.B);
      auto Tree = std::make_unique<TTreeData>(T.N, false, false, false);
      for (int32_t I = T.N; I < 2 * T.N - 1; ++I) {
        Tree->SetNode(I - T.N, R.Des1[I], R.Des2[I]);
        // A child of the new root has the other end of the rooted branch as its neighbour, not the
        // root. For a root on branch A-B, node A is read as seen from B, and B as seen from A.
        const bool Dup = I == R.Root ? K.RootDup : DupAt(R.Parent[I] == R.Root ? (R.Des1[R.Root] == I ? K.B : K.A) : R.Parent[I], I);
        Tree->SetIsGeneDupEvent(I, Dup);
        Tree->SetIsSpeciationEvent(I, Speciation && !Dup);
      }
      Best.push_back({std::move(Tree), K.First});
    }
  };
  Evaluate(Visit, Build);
  Report(100);
  return Best;
}

namespace {

// Raises nothing: child indices out of range are ignored, and the root keeps -1.
std::vector<int32_t> ParentsOf(const TTreeData& T) {
  std::vector<int32_t> Parent(static_cast<size_t>(2 * T.NoOfOTUs() - 1), -1);
  for (int32_t I = 0; I < T.NoOfOTUs() - 1; ++I)
    for (int32_t C : {T.NodeArray()[I].des1, T.NodeArray()[I].des2})
      if (C >= 0 && C < static_cast<int32_t>(Parent.size())) Parent[C] = T.NoOfOTUs() + I;
  return Parent;
}

}  // namespace

void CopyBranchValuesToRooting(const TTreeData& Source, TTreeData& Rooting) {
  const int32_t N = Source.NoOfOTUs();
  if (Rooting.NoOfOTUs() != N || N < 2) return;
  const std::vector<int32_t> From = ParentsOf(Source), To = ParentsOf(Rooting);
  const int32_t Root = Source.RootIndex();
  // The loop over V < Root covers every other node only when the root has the last index, 2n-2. On
  // a mismatch Rooting is left unchanged.
  if (Root != Rooting.RootIndex() || Root != 2 * N - 2) return;
  const bool BLen = Source.isBLen();
  // The branch X-Y of the unrooted tree in Source: the branch above the
  // lower of the two, or the root's two branches taken as one.
  const auto Branch = [&](int32_t X, int32_t Y) -> std::pair<double, double> {
    const auto Of = [&](int32_t V) { return std::pair{BLen ? Source.GetBLen(V) : 0.0, Source.GetStats(V)}; };
    // A branch's values sit on its lower node, and rerooting can reverse which end that is, so
    // both directions are tried.
    if (From[X] == Y && Y != Root) return Of(X);
    if (From[Y] == X && X != Root) return Of(Y);
    const auto [LenX, StatsX] = Of(X);
    const auto [LenY, StatsY] = Of(Y);
    // Reached for the two children of the old root, whose branches become one: lengths 0.1 and 0.3
    // give 0.4, with the larger support.
    return {LenX + LenY, std::max(StatsX, StatsY)};
  };
  Rooting.SetIsBLen(BLen);
  Rooting.SetIsStats(Source.isStats());
  const TNodeData Top = Rooting.NodeArray()[Root - N];
  for (int32_t V = 0; V < Root; ++V) {
    const bool BelowRoot = To[V] == Root;
    const auto [Len, Stats] = BelowRoot ? Branch(V, V == Top.des1 ? Top.des2 : Top.des1) : Branch(V, To[V]);
    // Halving keeps the total length. If the new root lies on the old root's branch, lengths 0.1
    // and 0.3 come back as 0.2 and 0.2.
    if (BLen) Rooting.SetBLen(V, BelowRoot ? Len / 2 : Len);
    if (Source.isStats()) Rooting.SetStats(V, Stats);
  }
}

}  // namespace zova
