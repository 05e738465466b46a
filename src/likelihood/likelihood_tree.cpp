// TMLTree: construction, tree records, Initialize and the memory estimate.

#include "likelihood/likelihood_tree.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "common/string_list.h"
#include "common/zova_switches.h"
#include "divtime/velocron_computer.h"
#include "likelihood/ml_worker_pool.h"
#include "trees/tree_data.h"

namespace zova {

TMLTree::TMLTree(const TStringList& Seqs, const TTreeData& Tree, TGammaRateVariationModel& Model,
                 bool NeedsRootedOnOutgroup_) {
  // The sites the columns stand for: a resample given as its distinct
  // weighted columns has the minimal branch length of the full resample.
  DoConstruction(static_cast<int32_t>(Model.WeightedNoOfSites(Seqs.Count() > 0 ? Seqs[0].size() : 0)), Seqs, Tree,
                 Model, NeedsRootedOnOutgroup_);
  deltaLDigits = 8;
}

TMLTree::TMLTree(TConstructTag, int32_t OrigNoOfSites_, const TStringList& Seqs, const TTreeData& Tree,
                 TGammaRateVariationModel& Model, bool NeedsRootedOnOutgroup_) {
  DoConstruction(OrigNoOfSites_, Seqs, Tree, Model, NeedsRootedOnOutgroup_);
  // Digits of 0 make a coarse fit: at a log likelihood of -5000 FitTolerance gives its upper limit
  // 1, where 8 digits give its lower limit 1e-4.
  deltaLDigits = 0;
}

std::unique_ptr<TMLTree> TMLTree::CreateWithCompressedData(int32_t OrigNoOfSites_, const TStringList& Seqs,
                                                           const TTreeData& Tree, TGammaRateVariationModel& Model,
                                                           bool NeedsRootedOnOutgroup_) {
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<TMLTree>(
      new TMLTree(TConstructTag{}, OrigNoOfSites_, Seqs, Tree, Model, NeedsRootedOnOutgroup_));
}

TMLTree::~TMLTree() {
  // The workers read the tree's job: they go before anything else does.
  StopL0L1Thread();
}

void TMLTree::InternalNodesPostOrder(std::vector<TMLTreeNode*>& Out) const {
  Out.clear();
  AppendPostOrder(Root, Out);
}

// Uses an explicit stack, so a very deep tree cannot exhaust the call stack. By default the walk
// visits v, the clade of des1, then that of des2; reversed, this gives des2's clade, des1's clade
// and v last.
void AppendPostOrder(TMLTreeNode* v, std::vector<TMLTreeNode*>& Out, bool FirstChildFirst) {
  // A pre-order that takes the other child first, reversed.
  const size_t Begin = Out.size();
  // Kept between calls: a pass in parts walks the tree twice before it
  // starts, and nothing else in the pass allocates.
  thread_local std::vector<TMLTreeNode*> Stack;
  // Assigning, not pushing, also drops nodes left behind by a call that ended in an exception.
  Stack.assign(1, v);
  while (!Stack.empty()) {
    TMLTreeNode* w = Stack.back();
    Stack.pop_back();
    if (w->OTU()) continue;
    Out.push_back(w);
    Stack.push_back(FirstChildFirst ? w->des1 : w->des2);
    Stack.push_back(FirstChildFirst ? w->des2 : w->des1);
  }
  // Only the part appended by this call is reversed; what Out held before stays in place.
  std::reverse(Out.begin() + static_cast<std::ptrdiff_t>(Begin), Out.end());
}

double SplitIntoClades(const std::vector<TMLTreeNode*>& Order, const std::function<double(const TMLTreeNode*)>& Work,
                       double MaxWork, std::vector<TMLTreeNode*>& Clades, std::vector<char>& Above, int32_t Threads) {
  Clades.clear();
  if (Order.empty()) return 0.0;
  size_t N = 0;
  for (const TMLTreeNode* v : Order)
    N = std::max(
        {N, static_cast<size_t>(v->index), static_cast<size_t>(v->des1->index), static_cast<size_t>(v->des2->index)});
  // Old marks are cleared before the resize, since resize fills only the entries it adds and the
  // caller may reuse the vector.
  std::fill(Above.begin(), Above.end(), 0);
  Above.resize(std::max(Above.size(), N + 1), 0);
  std::vector<double> Sub(N + 1, 0.0);
  // The order of children before parents makes both child sums ready when a node needs them. Tips
  // never appear in Order and keep a sum of 0.
  for (const TMLTreeNode* v : Order)
    Sub[static_cast<size_t>(v->index)] =
        Work(v) + Sub[static_cast<size_t>(v->des1->index)] + Sub[static_cast<size_t>(v->des2->index)];
  auto Less = [&Sub](const TMLTreeNode* a, const TMLTreeNode* b) {
    const double x = Sub[static_cast<size_t>(a->index)], y = Sub[static_cast<size_t>(b->index)];
    // Equal work is settled by index, the lower one counting as greater, so the splits do not
    // depend on how the heap happens to arrange ties.
    return x < y || (x == y && a->index > b->index);
  };
  // The splits in the order they are made: the clade of most work first.
  std::vector<TMLTreeNode*> Splits;
  std::vector<TMLTreeNode*> Heap{Order.back()};
  // The front holds the most work, so once it is within MaxWork every other open clade is too. A
  // split node whose children are both tips leaves nothing in the heap.
  while (!Heap.empty() && Sub[static_cast<size_t>(Heap.front()->index)] > MaxWork) {
    std::pop_heap(Heap.begin(), Heap.end(), Less);
    TMLTreeNode* v = Heap.back();
    Heap.pop_back();
    Splits.push_back(v);
    for (TMLTreeNode* c : {v->des1, v->des2})
      if (!c->OTU()) {
        Heap.push_back(c);
        std::push_heap(Heap.begin(), Heap.end(), Less);
      }
  }
  const double Total = Sub[static_cast<size_t>(Order.back()->index)];
  // Without a thread count all splits stand and the returned time is the whole tree's work.
  size_t Kept = Splits.size();
  double BestTime = Total;
  if (Threads > 0) {
    // The estimated time after each number of splits (Graham's bound for
    // list scheduling): the work spread over Threads plus the longest chain
    // of items, a clade below the nodes above it.
    Kept = 0;
    std::vector<double> Chain(N + 1, 0.0);  // the work above a clade's root
    std::vector<TMLTreeNode*> Open{Order.back()};
    for (size_t k = 0; k < Splits.size(); ++k) {
      TMLTreeNode* v = Splits[k];
      Open.erase(std::find(Open.begin(), Open.end(), v));
      for (TMLTreeNode* c : {v->des1, v->des2})
        if (!c->OTU()) {
          Chain[static_cast<size_t>(c->index)] = Chain[static_cast<size_t>(v->index)] + Work(v);
          Open.push_back(c);
        }
      double Longest = 0.0;
      for (const TMLTreeNode* c : Open)
        Longest = std::max(Longest, Chain[static_cast<size_t>(c->index)] + Sub[static_cast<size_t>(c->index)]);
      for (size_t j = 0; j <= k; ++j)  // a node above whose children are tips
        Longest = std::max(Longest, Chain[static_cast<size_t>(Splits[j]->index)] + Work(Splits[j]));
      // With a total of 100 on 4 threads and a longest chain of 40 this gives 25 + 0.75 x 40 = 55.
      // On one thread it equals the total, so no split is ever kept.
      const double Time = Total / Threads + (1.0 - 1.0 / Threads) * Longest;
      // The strict comparison prefers fewer splits among equal times. If none improves on the
      // total, Kept stays 0 and the whole tree is one clade.
      if (Time < BestTime) {
        BestTime = Time;
        Kept = k + 1;
      }
    }
  }
  // Replay the kept splits.
  Heap.assign(1, Order.back());
  for (size_t k = 0; k < Kept; ++k) {
    TMLTreeNode* v = Splits[k];
    Above[static_cast<size_t>(v->index)] = 1;
    // From here Heap is a plain list of open clades: erasing from the middle breaks the heap
    // order, which the replay does not need.
    Heap.erase(std::find(Heap.begin(), Heap.end(), v));
    for (TMLTreeNode* c : {v->des1, v->des2})
      if (!c->OTU()) Heap.push_back(c);
  }
  Clades = Heap;
  // Swapping the arguments of Less sorts by falling work, with the lower index first among equals.
  std::sort(Clades.begin(), Clades.end(), [&Less](const TMLTreeNode* a, const TMLTreeNode* b) { return Less(b, a); });
  return BestTime;
}

void TMLTree::DoConstruction(int32_t OrigNoOfSites_, const TStringList& Seqs, const TTreeData& Tree,
                             TGammaRateVariationModel& Model, bool NeedsRootedOnOutgroup_) {
  if (Seqs.Count() < 2) throw EZovaError("A likelihood tree needs at least two sequences");
  const size_t L = Seqs[0].size();
  if (L == 0) throw EZovaError("A likelihood tree needs at least one site");
  for (int32_t i = 1; i < Seqs.Count(); ++i)
    if (Seqs[i].size() != L)
      throw EZovaError(fmt::format("Sequence {} has {} sites, but the first has {}", i + 1, Seqs[i].size(), L));
  if (Tree.NoOfOTUs() != Seqs.Count())
    throw EZovaError(fmt::format("The tree has {} taxa, but there are {} sequences", Tree.NoOfOTUs(), Seqs.Count()));
  const bool DNA = Model.SeqDataType() == TSeqDataType::DNA;
  if (Model.NoOfStates() != (DNA ? 4 : 20))
    throw EZovaError(fmt::format("Developer error: a model of {} states cannot score {} data", Model.NoOfStates(),
                                 DNA ? "nucleotide" : "amino-acid"));

  InitialLogLikelihood = 0.0L;
  NeedsRootedOnOutgroup = NeedsRootedOnOutgroup_;
  InWorkerThread = false;
  FCancelled.store(false);
  FSeqs = &Seqs;
  NoOfSeqs = Seqs.Count();
  NoOfSites = static_cast<int32_t>(L);
  OrigNoOfSites = OrigNoOfSites_;
  FModel = &Model;
  MaxIter = 5;
  NoOfThreads = GetNoOfProcessors();

  const int32_t n = NoOfSeqs;
  Node.resize(static_cast<size_t>(2 * n));
  for (int32_t i = 0; i < 2 * n - 1; ++i)
    Node[static_cast<size_t>(i)] =
        std::make_unique<TMLTreeNode>(i, i < n, n, NoOfSites, Model.NoOfRates(), Model.NoOfStates(), OrigNoOfSites);
  // On the model's own threads for its estimate and the tips' codes
  // (SetSetupThreads): the tree's are not known until its caller sets them.
  const int32_t Threads = Model.SetupThreadsFor(static_cast<int64_t>(n) * NoOfSites);
  SubTaskProgress(0, "Initializing site configuration");
  // With the model's estimate still to make, and two setup threads or more
  // (or residues too few to share either step out, and a second
  // processor), the tips are coded beside the estimate, each on half of
  // the threads: neither shares out well past two (200 x 10,000 on four
  // threads: 57-71 ms one after the other, 43-50 ms side by side; on two
  // 71-85 against 53-60 ms; Laurasiatherian's tree took a fifth less time
  // to make on two). The coding reads nothing of the model. The estimate
  // and its progress stay on this thread.
  const int32_t Side = Model.ParamsInitialized() ? 1 : Threads > 1 ? Threads : std::min(Model.SetupThreads(), 2);
  if (Side > 1) {
    const int32_t Tips = Side / 2;
    // Puts the model's thread count back on leaving the block, also when the estimate throws. The
    // count is read when Keep is built, so Keep must come before the call that lowers it.
    struct TKeep {
      TGammaRateVariationModel& M;
      const int32_t Threads = M.SetupThreads();
      ~TKeep() { M.SetSetupThreads(Threads); }
    } Keep{Model};
    Model.SetSetupThreads(Side - Tips);
    RunOnThreads(2, [&](int32_t t, int32_t Team) {
      if (t == 0) Model.SetParamsFromSeqs(Seqs);
      // When the team turns out to be a single thread, item 0 does both steps one after the other;
      // otherwise the tips would stay uncoded.
      if (t == 1 || Team == 1) InitOTUConfig(DNA, Tips);
    });
  } else {
    InitOTUConfig(DNA, Threads);
    if (!Model.ParamsInitialized()) Model.SetParamsFromSeqs(Seqs);
  }
  SubTaskProgress(100, "Initializing site configuration");
  // Needs the model's frequencies, so it must follow the estimate in either branch above.
  RequirePossibleSites();
  InitNodeData(Tree);
  Initialized = false;
  SubTaskCheckCancel = nullptr;
}

// Frequencies are compared by value and the weight table by its address. The key is stored after
// the check has passed, so a check that raised is made again on the next call.
void TMLTree::RequirePossibleSites() {
  const PArrayOfExtended& Freq = FModel->Freqs();
  if (FPossibleFreq == Freq && FPossibleWeights == FModel->BootTable()) return;
  // The namespace is spelled out because the member function of the same name hides the free one.
  zova::RequirePossibleSites(*FSeqs, FModel->SeqDataType(), Freq, FModel->BootTable());
  FPossibleFreq = Freq;
  FPossibleWeights = FModel->BootTable();
}

// Both checks come before the assignment, so a rejected value leaves the stored one unchanged.
// Exactly 0 is accepted.
void TMLTree::SetLogLikelihood(long double Value) {
  CheckedLogLikelihood(Value);
  if (Value > 0.0L)
    throw EZovaError(
        fmt::format("log likelihood cannot be a positive value but got {:.3e}", static_cast<double>(Value)));
  FLogLikelihood = Value;
}

void TMLTree::ResetNodes() {
  for (int32_t i = 0; i < 2 * NoOfSeqs - 1; ++i) {
    TMLTreeNode& v = *Node[static_cast<size_t>(i)];
    v.size = i < NoOfSeqs ? 1 : 0;
    v.depth = 0;
    v.blen = 0.0L;
    v.anc = v.des1 = v.des2 = nullptr;
    v.flag = false;
    v.outgroup = false;
  }
}

// Links the nodes from the records of Tree, then reroots on the longest tip branch. Record i
// describes node n + i: with 4 tips the records 0 to 2 are the nodes 4 to 6, and valid children
// are 0 to 6.
void TMLTree::InitNodeData(const TTreeData& Tree) {
  ResetNodes();
  const int32_t n = NoOfSeqs;
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData d = Tree.GetNode(i);
    if (d.des1 < 0 || d.des1 >= 2 * n - 1 || d.des2 < 0 || d.des2 >= 2 * n - 1 || d.des1 == d.des2)
      throw EZovaError(fmt::format("The tree's internal node {} has an invalid child", n + i));
    TMLTreeNode* v = Node[static_cast<size_t>(n + i)].get();
    v->des1 = Node[static_cast<size_t>(d.des1)].get();
    v->des2 = Node[static_cast<size_t>(d.des2)].get();
    // ResetNodes cleared every parent link, so one that is already set means an earlier record
    // claimed this child.
    if (v->des1->anc || v->des2->anc) throw EZovaError("The tree's nodes do not form a tree: a node has two parents");
    v->des1->anc = v;
    v->des2->anc = v;
    v->DataCoverage = Tree.GetDataCoverage(i);
    for (TMLTreeNode* c : {v->des1, v->des2}) {
      // A tree without lengths gets 0 on every branch, and a negative length is raised to 0.
      const long double b = Tree.isBLen() ? Tree.GetBLen(c->index) : 0.0;
      c->blen = b < 0.0L ? 0.0L : b;
      if (Tree.isSE()) c->SetASE(Tree.GetSE(c->index));
      c->FixBLen = false;
    }
    v->stats = Tree.GetStats(i);
  }
  for (int32_t j = 0; j < n; ++j) Node[static_cast<size_t>(j)]->outgroup = Tree.IsOutgroupMember(j);
  Root = nullptr;
  for (int32_t i = 0; i < 2 * n - 1; ++i)
    if (!Node[static_cast<size_t>(i)]->anc) {
      if (Root) throw EZovaError("The tree's nodes do not form a tree: it has two roots");
      Root = Node[static_cast<size_t>(i)].get();
    }
  if (!Root || Root->OTU()) throw EZovaError("The tree's nodes do not form a tree: no internal node is the root");
  // Saved before ChangeRoot below, which moves the root away from these two children.
  OrigRootDes1 = Root->des1->index;
  OrigRootDes2 = Root->des2->index;

  int32_t Longest = 0;
  long double Max = 0.0L;
  for (int32_t j = 0; j < n; ++j)
    if (Node[static_cast<size_t>(j)]->blen > Max) {
      Max = Node[static_cast<size_t>(j)]->blen;
      Longest = j;
    }
  Node[static_cast<size_t>(Longest)]->flag = true;
  ChangeRoot(Node[static_cast<size_t>(Longest)].get());
  // Must follow the rerooting, which changes the parent and child links that sizes and depths are
  // counted from.
  SetSizeDepth();
  Initialized = false;
}

// Lengths are matched by position, the record's first child to the node's first child, so the
// nodes must still be arranged as in Tree.
void TMLTree::SetBLens(const TTreeData& Tree) {
  const int32_t n = NoOfSeqs;
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData d = Tree.GetNode(i);
    TMLTreeNode* v = Node[static_cast<size_t>(n + i)].get();
    const int32_t In[2] = {d.des1, d.des2};
    TMLTreeNode* Kids[2] = {v->des1, v->des2};
    for (int k = 0; k < 2; ++k) {
      const long double b = Tree.GetBLen(In[k]);
      Kids[k]->blen = b < 0.0L ? 0.0L : b;
      if (Tree.isSE()) Kids[k]->SetASE(Tree.GetSE(In[k]));
      Kids[k]->FixBLen = false;
    }
  }
  TMLTreeNode* r = Node[static_cast<size_t>(2 * n - 2)].get();
  // Lengths of 0.1 and 0.3 become 0 on the first child and 0.4 on the second, so the path between
  // the two keeps its length. The sum must be taken before the first is cleared; the errors below
  // follow the same pattern.
  r->des2->blen += r->des1->blen;
  r->des1->blen = 0.0L;
  r->des2->SetASE(r->des1->GetASE() + r->des2->GetASE());
  r->des1->SetASE(0.0L);
  // The matrices must follow the new lengths before ResetL1 reads them.
  ResetProb();
  SetLogLikelihood(ResetL1());
}

void TMLTree::SetDataCoverage(const TTreeData& Tree) {
  for (int32_t i = 0; i < NoOfSeqs - 1; ++i)
    Node[static_cast<size_t>(NoOfSeqs + i)]->DataCoverage = Tree.GetDataCoverage(i);
}

void TMLTree::SetSizeDepth() {
  // Post-order without recursion depth limits: children before parents.
  std::vector<TMLTreeNode*> Order;
  Order.reserve(static_cast<size_t>(2 * NoOfSeqs));
  std::vector<TMLTreeNode*> Stack{Root};
  while (!Stack.empty()) {
    TMLTreeNode* v = Stack.back();
    Stack.pop_back();
    if (v->OTU()) continue;
    Order.push_back(v);
    Stack.push_back(v->des1);
    Stack.push_back(v->des2);
  }
  // Walking the order backwards meets children first. Two tips joined give size 2 and depth 1;
  // joining a third tip to them gives size 3 and depth 2.
  for (auto It = Order.rbegin(); It != Order.rend(); ++It) {
    TMLTreeNode* v = *It;
    v->size = v->des1->size + v->des2->size;
    v->depth = 1 + std::max(v->des1->depth, v->des2->depth);
  }
}

// Writes the tree as currently rooted, which may differ from the one it was built from. Node i
// goes to record i - n, while lengths and errors are stored under the child's own index and
// narrowed to double.
bool TMLTree::GetTreeData(TTreeData& Tree) const {
  Tree.SetIsBLen(true);
  Tree.SetIsSE(true);
  const int32_t n = NoOfSeqs;
  for (int32_t i = n; i < 2 * n - 1; ++i) {
    const TMLTreeNode* v = Node[static_cast<size_t>(i)].get();
    Tree.SetNode(i - n, v->des1->index, v->des2->index);
    Tree.SetDataCoverage(i - n, v->DataCoverage);
    for (const TMLTreeNode* c : {v->des1, v->des2}) {
      Tree.SetBLen(c->index, static_cast<double>(c->blen));
      Tree.SetSE(c->index, static_cast<double>(c->GetASE()));
    }
  }
  Tree.SetValue(static_cast<double>(FLogLikelihood));
  for (int32_t j = 0; j < n; ++j) Tree.SetIsOutgroupMember(j, Node[static_cast<size_t>(j)]->outgroup);
  return true;
}

// For s = 1000 and k = 4 this is 4072 + 16000 + 112 = 20184. The casts come first so that the
// products are formed in 64 bits.
int64_t GetApproximateSizeOfDNAModelInBytes(int32_t s, int32_t k) {
  return 4072 + 16 * static_cast<int64_t>(s) + 28 * static_cast<int64_t>(k);
}

// For s = 1000 and k = 4 this is 2.2 x 31388 = 69053.6, rounded to 69054.
int64_t GetApproximateSizeOfProteinModelInBytes(int32_t s, int32_t k) {
  return std::llround(2.2 * (23332.0 + 8.0 * s + 14.0 * k));
}

int64_t TMLTree::GetApproximateSizeInBytes() const {
  int64_t Sum = 0;
  for (int32_t i = 0; i < 2 * NoOfSeqs - 1; ++i) Sum += Node[static_cast<size_t>(i)]->GetApproximateSizeInBytes();
  Sum += static_cast<int64_t>(NoOfSeqs) * OrigNoOfSites + 213;
  Sum += FModel->SeqDataType() == TSeqDataType::Protein
             ? GetApproximateSizeOfProteinModelInBytes(OrigNoOfSites, FModel->NoOfRates())
             : GetApproximateSizeOfDNAModelInBytes(OrigNoOfSites, FModel->NoOfRates());
  return Sum;
}

void TMLTree::ResetProbOfNode(TMLTreeNode* v) {
  // The root has no branch above it, so it has no matrices to compute.
  if (v == Root) return;
  FModel->ComputeProbOfNode(v->Prob, v->blen);
}

void TMLTree::ResetProb() {
  const int32_t N = 2 * NoOfSeqs - 1;
  // The nodes are shared out only if the model says that its matrix computation may run on several
  // threads at once; otherwise the loop below does them in turn.
  if (NoOfThreads > 1 && FModel->ReentrantProbOfNode()) {
    // Each node's matrices on their own: shared over the pool.
    FMain.Job.Probs = true;
    // Clears the flag even if the job throws; left set, it would mark the next job of this area as
    // a matrix job too.
    struct TClear {
      bool& Flag;
      ~TClear() { Flag = false; }
    } Clear{FMain.Job.Probs};
    const double S = FModel->NoOfStates();
    // The cost per node guides how many threads the job gets: 4 categories and 4 states give 4 x
    // 16 x 12 = 768.
    RunJob(FMain, N, FModel->NoOfRates() * S * S * (S + 8.0));
    return;
  }
  for (int32_t i = 0; i < N; ++i) ResetProbOfNode(Node[static_cast<size_t>(i)].get());
}

// The stored log likelihood must belong to the current parameters, because the trial is measured
// against it. Does nothing without both several rate categories and an invariant proportion.
void TMLTree::InitRateParams() {
  TGammaRateVariationModel& M = *FModel;
  if (M.NoOfRates() <= 1 || !M.UseInvar()) return;
  const long double Gamma0 = M.Gamma(), Invar0 = M.Invar();
  M.SetGamma(M.GammaNoInvar());
  M.SetInvar(0.0L);
  ResetProb();
  const long double L = ResetL1();
  // A tie keeps the trial without invariant sites. ResetL1 does not store its result, so
  // FLogLikelihood is still the value from before the trial.
  if (L < FLogLikelihood) {
    M.SetGamma(Gamma0);
    M.SetInvar(Invar0);
    // Restoring the two parameters is not enough: matrices and tables still hold the trial's
    // values and are rebuilt.
    ResetProb();
    SetLogLikelihood(ResetL1());
  } else {
    SetLogLikelihood(L);
  }
}

// The order is fixed by what each step reads: parameters before the check of the sites and the
// matrices, matrices before the conditional likelihoods. A model that already has its parameters
// keeps them even when ParamsFromSeqs is set.
void TMLTree::Initialize(bool ParamsFromSeqs, bool SiteConfigs) {
  if (SiteConfigs) InitSiteConfig();
  if (ParamsFromSeqs && !FModel->ParamsInitialized()) FModel->SetParamsFromSeqs(*FSeqs);
  RequirePossibleSites();
  ResetProb();
  SetLogLikelihood(ResetL1());
  if (IsDeveloper.load()) InitialLogLikelihood = FLogLikelihood;
  Initialized = true;
}

}  // namespace zova
