/*
 * Turns trees into splits of their taxa, held as rows of bits, and pools the splits and topologies
 * of many trees with their frequencies and branch lengths. TTreeSplitter::Compute checks a node
 * array and produces normalized, hashed rows; TPartitionList looks these up in a hash table, adds
 * to the matches and appends the rest. A topology is the sorted list of its split indexes and is
 * found through a second hash table. The splitter, FWorkTopology and FSortedTopology are working
 * storage overwritten by the next tree, so their contents hold just within one operation. Both
 * tables store positions, so reordering or removal has to be followed by a rebuild.
 */
#include "trees/splits.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>

#include "common/errors.h"
#include "trees/partition_blens_list.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// The xor-shifts and the multiplications by odd numbers can each be undone, so two different
// inputs cannot give the same output. High bits are folded into the low ones, which matters
// because the tables pick a slot from the low bits.
inline uint64_t Mix64(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

// Rounds up to whole words: 64 taxa need 1 word and 65 need 2.
inline int32_t WordsFor(int32_t n) { return n <= 0 ? 0 : (n + 63) / 64; }

inline uint64_t TailMask(int32_t n) {
  // For 70 taxa r is 6 and the mask keeps the six lowest bits. For 64 taxa r is 0, where the shift
  // formula would give 0 and wipe a full word, hence the separate case.
  const int32_t r = n & 63;
  return r == 0 ? ~uint64_t{0} : ((uint64_t{1} << r) - 1);
}

// The result depends on the order of the indexes, so lists have to be sorted before hashing for
// equal topologies to meet. Going through uint32_t keeps a negative index from being sign-extended
// over the upper half.
uint64_t HashIndexes(const int32_t* Idx, size_t Count) {
  uint64_t h = 0x2545F4914F6CDD1DULL ^ Count;
  for (size_t i = 0; i < Count; ++i)
    h = Mix64(h ^ (static_cast<uint64_t>(static_cast<uint32_t>(Idx[i])) + 0x9E3779B97F4A7C15ULL));
  return h;
}

// The size is a power of two, so that "& (size - 1)" can replace a modulo, and more than twice
// Count, so that free slots remain and probing ends. Seven entries fit in 16 slots; eight need at
// least 18 and get 32.
size_t TableSizeFor(size_t Count) {
  size_t s = 16;
  while (s < Count * 2 + 2) s <<= 1;
  return s;
}

}  // namespace

// Multiplying by the word's position makes the same words in another order hash differently. The
// splitter and TPartition::Hash both use this function, which is what lets their hashes be
// compared.
uint64_t HashSplitWords(const uint64_t* Words, int32_t NoOfWords) {
  uint64_t h = 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(NoOfWords);
  for (int32_t i = 0; i < NoOfWords; ++i) {
    h ^= Mix64(Words[i] + 0x632BE59BD9B4E019ULL * static_cast<uint64_t>(i + 1));
    h = std::rotl(h, 27) * 0x3C79AC492BA7B653ULL;
  }
  return Mix64(h);
}

// ---------------------------------------------------------------------------
// TPartition

void TPartition::SetSize(int32_t n) {
  // Growing keeps the present bits and adds zeros. Shrinking from 70 to 65 taxa keeps two words,
  // and the bits of the dropped taxa are cleared from the second.
  if (n < 0) n = 0;
  FSize = n;
  FWords.resize(static_cast<size_t>(WordsFor(n)), 0);
  ClearTail();
  Changed();
}

// Keeps the rule that bits beyond the last taxon are 0. Comparison, hashing and counting work on
// whole words, so a stray bit there would make equal splits differ.
void TPartition::ClearTail() {
  if (!FWords.empty()) FWords.back() &= TailMask(FSize);
}

void TPartition::SetBits(int32_t i, bool Value) {
  // The index must lie in 0..FSize-1; it is not checked here. Taxon 70 is bit 6 of word 1.
  const uint64_t m = uint64_t{1} << (i & 63);
  uint64_t& w = FWords[static_cast<size_t>(i) >> 6];
  w = Value ? (w | m) : (w & ~m);
  Changed();
}

void TPartition::Reset() {
  std::fill(FWords.begin(), FWords.end(), 0);
  Freq = 0.0;
  Changed();
}

void TPartition::Complement() {
  for (auto& w : FWords) w = ~w;
  // Inverting whole words also sets the unused bits of the last one, so they have to be cleared
  // again.
  ClearTail();
  Changed();
}

// A split of an unrooted tree can be written from either side. Forcing taxon i to the 0 side
// leaves one form: anchored at taxon 3, "0011" becomes "1100", while "1100" stays. An index out of
// range changes nothing.
void TPartition::Anchor(int32_t i) {
  if (i >= 0 && i < FSize && Bits(i)) Complement();
}

bool TPartition::IsIdentical(const TPartition& Other) const { return FSize == Other.FSize && FWords == Other.FWords; }

void TPartition::Add(const TPartition& Other) {
  const size_t k = std::min(FWords.size(), Other.FWords.size());
  for (size_t i = 0; i < k; ++i) FWords[i] |= Other.FWords[i];
  // A larger Other may bring bits for taxa this split does not have. Its surplus words are ignored
  // and the surplus bits in the last shared word are cleared here.
  ClearTail();
  Changed();
}

void TPartition::Subtract(const TPartition& Other) {
  const size_t k = std::min(FWords.size(), Other.FWords.size());
  // This can clear bits but not set them, so the unused bits stay 0 without ClearTail.
  for (size_t i = 0; i < k; ++i) FWords[i] &= ~Other.FWords[i];
  Changed();
}

void TPartition::Common(const TPartition& Other) {
  const size_t k = std::min(FWords.size(), Other.FWords.size());
  for (size_t i = 0; i < k; ++i) FWords[i] &= Other.FWords[i];
  // Words that Other lacks count as zeros, so nothing is shared there.
  for (size_t i = k; i < FWords.size(); ++i) FWords[i] = 0;
  Changed();
}

void TPartition::Difference(const TPartition& Other) {
  const size_t k = std::min(FWords.size(), Other.FWords.size());
  for (size_t i = 0; i < k; ++i) FWords[i] ^= Other.FWords[i];
  ClearTail();
  Changed();
}

int32_t TPartition::GetNoOfBits() const {
  int32_t c = 0;
  for (uint64_t w : FWords) c += std::popcount(w);
  return c;
}

// Builds the text on first use and keeps it, so sorting by string does not rebuild it at each
// comparison. Character i belongs to taxon i. The method is const but writes the cache, so first
// use on one object must not happen in two threads at once.
const std::string& TPartition::GetPartitionString() const {
  if (!FStringValid) {
    if (FSize == 0) {
      FPartitionString = "-";
    } else {
      FPartitionString.assign(static_cast<size_t>(FSize), '0');
      for (int32_t i = 0; i < FSize; ++i)
        if (Bits(i)) FPartitionString[static_cast<size_t>(i)] = '1';
    }
    FStringValid = true;
  }
  return FPartitionString;
}

void TPartition::SetFromPartitionString(std::string_view S) {
  // The whole string is checked before anything is changed, so a throw leaves the split as it was.
  for (char c : S)
    if (c != '0' && c != '1') throw EZovaError("invalid partition string - " + std::string(S));
  FSize = static_cast<int32_t>(S.size());
  FWords.assign(static_cast<size_t>(WordsFor(FSize)), 0);
  for (int32_t i = 0; i < FSize; ++i)
    if (S[static_cast<size_t>(i)] == '1') FWords[static_cast<size_t>(i) >> 6] |= uint64_t{1} << (i & 63);
  Changed();
}

// Copies as many words as the split already has, so its size must be set beforehand and Words must
// hold at least that many.
void TPartition::SetWords(const uint64_t* Words) {
  std::copy(Words, Words + FWords.size(), FWords.begin());
  ClearTail();
  Changed();
}

uint64_t TPartition::Hash() const { return HashSplitWords(FWords.data(), NoOfWords()); }

// ---------------------------------------------------------------------------
// TTopology

TTopology::TTopology(int32_t n) : NoOfOTUs(n), Partition(static_cast<size_t>(std::max(n - 3, 0)), -1) {}

// ---------------------------------------------------------------------------
// Splits of one tree

namespace {

// Checks the node array and lists the internal nodes in pre-order.
void CheckAndOrder(const TNodeData* Nodes, int32_t n, std::vector<int32_t>& Seen, std::vector<int32_t>& Order,
                   std::vector<int32_t>& Stack) {
  if (n < 2 || Nodes == nullptr) throw EZovaError(fmt::format("invalid tree: {} taxa", n));
  // Taxa are 0..n-1, and Nodes[i] describes internal node n+i. With 4 taxa the internal nodes are
  // 4 to 6, stored in Nodes[0..2], and the root is 6.
  const int32_t Root = 2 * n - 2;
  Seen.assign(static_cast<size_t>(Root + 1), 0);
  for (int32_t i = 0; i < n - 1; ++i) {
    for (int32_t d : {Nodes[i].des1, Nodes[i].des2}) {
      // The upper bound also rejects the root as a descendant.
      if (d < 0 || d >= Root)
        throw EZovaError(fmt::format("invalid tree: node {} has descendant {} outside 0..{}", n + i, d, Root - 1));
      // The n-1 internal nodes name 2n-2 descendants in total. As none may repeat and there are
      // just 2n-2 permitted numbers, passing this test means that none is left out either.
      if (Seen[static_cast<size_t>(d)])
        throw EZovaError(fmt::format("invalid tree: node {} is a descendant of more than one node", d));
      Seen[static_cast<size_t>(d)] = 1;
    }
  }
  // Every node but the root now has exactly one parent, so a walk from the
  // root meets no node twice; a cycle shows as nodes the walk never reaches.
  Order.clear();
  Stack.clear();
  Stack.push_back(Root);
  int32_t Count = 0;
  while (!Stack.empty()) {
    const int32_t v = Stack.back();
    Stack.pop_back();
    ++Count;
    if (v >= n) {
      // Ancestors enter Order before their descendants, and Compute relies on this when it reads
      // the list backwards.
      Order.push_back(v);
      const TNodeData& Nd = Nodes[v - n];
      Stack.push_back(Nd.des2);
      Stack.push_back(Nd.des1);
    }
  }
  // With 4 taxa, let node 4 have descendants 5 and 0, node 5 have 4 and 1, and root 6 have 2 and
  // 3. The parent checks pass, but the walk counts 3 nodes instead of 7.
  if (Count != Root + 1) throw EZovaError("invalid tree: some nodes are not connected to the root");
}

}  // namespace

// Returns quietly for a valid tree and throws EZovaError otherwise. Scratch is overwritten;
// handing in the same vector again saves an allocation.
void ValidateNodeArray(const TNodeData* Nodes, int32_t n, std::vector<int32_t>& Scratch) {
  std::vector<int32_t> Order, Stack;
  CheckAndOrder(Nodes, n, Scratch, Order, Stack);
}

// A binary tree of n taxa has n-3 splits with at least two taxa on both sides, yet the array has
// n-1 internal nodes. The root separates nothing, and one child of the root adds nothing new, so
// these two get no row. The buffers are members so that a run over many trees can reuse them.
void TTreeSplitter::Compute(const TNodeData* Nodes, int32_t n) {
  CheckAndOrder(Nodes, n, FParentSeen, FOrder, FStack);
  FN = n;
  FNoOfSplits = std::max(n - 3, 0);
  FWordsPerSplit = WordsFor(n);
  const int32_t Root = 2 * n - 2;
  const int32_t x = Nodes[n - 2].des1;
  const int32_t y = Nodes[n - 2].des2;
  int32_t Skipped = -1;
  FOtherRootChildSlot = -1;
  // With a taxon beside it, the other root child holds the remaining n-1 taxa, which is the
  // trivial split of that taxon, so it is skipped. With two taxa in all there is no internal child
  // and Skipped stays -1.
  if (x < n || y < n) {
    FRootChildIsTaxon = true;
    const int32_t c = x < n ? y : x;
    Skipped = c >= n ? c : -1;
  } else {
    FRootChildIsTaxon = false;
    // Two internal root children describe the same split from opposite sides, so one is enough.
    // Node 2n-3 is preferred for skipping because it lies just past the last row and then nothing
    // has to move. The child that is kept therefore has a row at its own slot.
    Skipped = (x == 2 * n - 3) ? x : y;
    FOtherRootChildSlot = (Skipped == x ? y : x) - n;
  }
  FSkippedSlot = Skipped >= 0 ? Skipped - n : -1;
  const size_t W = static_cast<size_t>(FWordsPerSplit);
  FBits.resize(static_cast<size_t>(FNoOfSplits) * W);
  FHashes.resize(static_cast<size_t>(FNoOfSplits));
  if (FNoOfSplits == 0) return;

  // Node v normally uses row v-n, but node 2n-3 has no row of its own and takes the one freed by
  // the skipped node. With 6 taxa there are rows 0 to 2 for nodes 6 to 8; if node 7 is skipped,
  // node 9 uses row 1.
  auto RowOf = [&](int32_t v) -> int32_t {
    if (v == Root || v == Skipped) return -1;
    if (v == 2 * n - 3) return FSkippedSlot;
    return v - n;
  };
  // Reverse pre-order: children before parents.
  for (auto It = FOrder.rbegin(); It != FOrder.rend(); ++It) {
    const int32_t v = *It;
    const int32_t r = RowOf(v);
    if (r < 0) continue;
    uint64_t* Row = FBits.data() + static_cast<size_t>(r) * W;
    // The buffer may still hold the previous tree, and the bits below are added with "or".
    std::fill(Row, Row + W, 0);
    const TNodeData& Nd = Nodes[v - n];
    for (int32_t d : {Nd.des1, Nd.des2}) {
      if (d < n) {
        Row[static_cast<size_t>(d) >> 6] |= uint64_t{1} << (d & 63);
      } else {
        // RowOf(d) cannot be -1 here. The skipped node is a child of the root, whose own turn
        // ended at the test above, and the root is nobody's descendant.
        const uint64_t* Src = FBits.data() + static_cast<size_t>(RowOf(d)) * W;
        for (size_t k = 0; k < W; ++k) Row[k] |= Src[k];
      }
    }
  }
  // Normal form: the last taxon on the 0 side.
  const size_t LastWord = static_cast<size_t>(n - 1) >> 6;
  // This is the same form that Anchor(n-1) gives, so rows and TPartition objects can be matched.
  // With 5 taxa the cluster of 3 and 4 is 00011 and turns into 11100, equal to the cluster of 0, 1
  // and 2.
  const uint64_t LastBit = uint64_t{1} << ((n - 1) & 63);
  const uint64_t Tail = TailMask(n);
  for (int32_t r = 0; r < FNoOfSplits; ++r) {
    uint64_t* Row = FBits.data() + static_cast<size_t>(r) * W;
    if (Row[LastWord] & LastBit) {
      for (size_t k = 0; k < W; ++k) Row[k] = ~Row[k];
      Row[W - 1] &= Tail;
    }
    // The hash is taken after the inversion, since it must describe the row in its final form.
    FHashes[static_cast<size_t>(r)] = HashSplitWords(Row, FWordsPerSplit);
  }
}

// ---------------------------------------------------------------------------
// TPartitionList

TPartitionList::TPartitionList(int32_t NoOfOTUs, int32_t MaxNoOfTrees, bool /*IsRooted*/, bool HasBLensLists)
    : FNoOfOTUs(std::max(NoOfOTUs, 0)),
      FMaxNoOfTrees(std::max(MaxNoOfTrees, 0)),
      FHasBLensLists(HasBLensLists),
      FWords(WordsFor(std::max(NoOfOTUs, 0))),
      FTipLengths(static_cast<size_t>(std::max(NoOfOTUs, 0)), 0.0) {
  if (FHasBLensLists) FPartitionBLensList = std::make_unique<TPartitionsBLensList>(FNoOfOTUs);
}

TPartitionList::~TPartitionList() = default;

// The limit cannot drop below the number of topologies already stored.
void TPartitionList::SetMaxNoOfTrees(int32_t m) { FMaxNoOfTrees = std::max(m, NoOfTrees()); }

bool TPartitionList::GetIsBLen() const {
  for (const auto& p : FPartitions)
    if (p->BLen > 1e-15) return true;
  return false;
}

void TPartitionList::Reset() {
  FTopologies.clear();
  FTopoHashes.clear();
  FPartitions.clear();
  // The hash vectors run parallel to the objects and must be emptied with them. Empty slot vectors
  // make the lookups return -1 at once, and the next insertion builds a table afresh.
  FPartHashes.clear();
  FSplitSlots.clear();
  FTopoSlots.clear();
}

void TPartitionList::ClearData() { Reset(); }

// Accepts the -1 of a failed lookup and turns it into null. The list keeps ownership of the
// object.
TPartition* TPartitionList::GetPartition(int32_t i) const {
  return (i >= 0 && i < NoOfPartitions()) ? FPartitions[static_cast<size_t>(i)].get() : nullptr;
}

const TTopology* TPartitionList::GetTopology(int32_t i) const {
  return (i >= 0 && i < NoOfTrees()) ? FTopologies[static_cast<size_t>(i)].get() : nullptr;
}

// ---- hash tables ----

int32_t TPartitionList::FindSplit(const uint64_t* Words, uint64_t Hash) const {
  // Words must be in normal form and FWords long. Probing starts at the slot given by the low hash
  // bits and steps forward, wrapping round, until a match or a free slot. The hash test is a cheap
  // filter; the word comparison decides, so two splits with colliding hashes stay apart.
  if (FSplitSlots.empty()) return -1;
  const size_t Mask = FSplitSlots.size() - 1;
  const size_t W = static_cast<size_t>(FWords);
  for (size_t p = Hash & Mask;; p = (p + 1) & Mask) {
    const int32_t Idx = FSplitSlots[p];
    if (Idx < 0) return -1;
    if (FPartHashes[static_cast<size_t>(Idx)] == Hash &&
        std::memcmp(FPartitions[static_cast<size_t>(Idx)]->Words(), Words, W * sizeof(uint64_t)) == 0)
      return Idx;
  }
}

void TPartitionList::InsertSplitHash(int32_t Index) {
  // The split and its hash are already in their vectors, so a rebuild enters the new index too and
  // there is nothing left to insert. With 16 slots this happens at the eighth split.
  if (FSplitSlots.size() < TableSizeFor(FPartitions.size())) {
    RebuildSplitHash();
    return;
  }
  const size_t Mask = FSplitSlots.size() - 1;
  size_t p = FPartHashes[static_cast<size_t>(Index)] & Mask;
  while (FSplitSlots[p] >= 0) p = (p + 1) & Mask;
  FSplitSlots[p] = Index;
}

// Recomputes hashes and slots from FPartitions alone, so it can be called after reordering, when
// both are stale.
void TPartitionList::RebuildSplitHash() {
  FSplitSlots.assign(TableSizeFor(FPartitions.size()), -1);
  const size_t Mask = FSplitSlots.size() - 1;
  FPartHashes.resize(FPartitions.size());
  for (size_t i = 0; i < FPartitions.size(); ++i) {
    FPartHashes[i] = FPartitions[i]->Hash();
    size_t p = FPartHashes[i] & Mask;
    while (FSplitSlots[p] >= 0) p = (p + 1) & Mask;
    FSplitSlots[p] = static_cast<int32_t>(i);
  }
}

int32_t TPartitionList::FindTopologyBySorted(const int32_t* Indexes, uint64_t Hash) const {
  if (FTopoSlots.empty()) return -1;
  const size_t Mask = FTopoSlots.size() - 1;
  // A stored topology holds n-3 indexes, and Indexes must supply as many in ascending order.
  const size_t S = static_cast<size_t>(std::max(FNoOfOTUs - 3, 0));
  for (size_t p = Hash & Mask;; p = (p + 1) & Mask) {
    const int32_t Idx = FTopoSlots[p];
    if (Idx < 0) return -1;
    const TTopology& T = *FTopologies[static_cast<size_t>(Idx)];
    if (FTopoHashes[static_cast<size_t>(Idx)] == Hash &&
        std::equal(T.Partition.begin(), T.Partition.begin() + S, Indexes))
      return Idx;
  }
}

// Works as InsertSplitHash does: the topology and its hash come first, and a table grown by
// rebuilding already contains the new index.
void TPartitionList::InsertTopologyHash(int32_t Index) {
  if (FTopoSlots.size() < TableSizeFor(FTopologies.size())) {
    RebuildTopologyHash();
    return;
  }
  const size_t Mask = FTopoSlots.size() - 1;
  size_t p = FTopoHashes[static_cast<size_t>(Index)] & Mask;
  while (FTopoSlots[p] >= 0) p = (p + 1) & Mask;
  FTopoSlots[p] = Index;
}

void TPartitionList::RebuildTopologyHash() {
  FTopoSlots.assign(TableSizeFor(FTopologies.size()), -1);
  const size_t Mask = FTopoSlots.size() - 1;
  FTopoHashes.resize(FTopologies.size());
  for (size_t i = 0; i < FTopologies.size(); ++i) {
    const auto& P = FTopologies[i]->Partition;
    FTopoHashes[i] = HashIndexes(P.data(), P.size());
    size_t p = FTopoHashes[i] & Mask;
    while (FTopoSlots[p] >= 0) p = (p + 1) & Mask;
    FTopoSlots[p] = static_cast<int32_t>(i);
  }
}

// ---- working splits ----

void TPartitionList::SetPartitionPatern(const TNodeData* Nodes) {
  // Compute throws for an invalid tree. The adding methods come here before they change a split or
  // a topology, so a rejected tree leaves these untouched.
  FSplitter.Compute(Nodes, FNoOfOTUs);
  FWorkTopology.assign(static_cast<size_t>(FSplitter.NoOfSplits()), -1);
}

int32_t TPartitionList::FindWorkingSplit(int32_t i) const { return FindSplit(FSplitter.Row(i), FSplitter.RowHash(i)); }

// Does not stop at the first unknown split, because Compare and SetDT also use the indexes of
// those that were found. Unknown ones stay as -1.
bool TPartitionList::SetTopology() {
  bool AllFound = true;
  for (int32_t i = 0; i < FSplitter.NoOfSplits(); ++i) {
    FWorkTopology[static_cast<size_t>(i)] = FindWorkingSplit(i);
    if (FWorkTopology[static_cast<size_t>(i)] < 0) AllFound = false;
  }
  return AllFound;
}

// FSortedTopology must have been filled and sorted for the current tree.
int32_t TPartitionList::CompTopology() const {
  return FindTopologyBySorted(FSortedTopology.data(), HashIndexes(FSortedTopology.data(), FSortedTopology.size()));
}

// The hash is pushed before InsertSplitHash, which reads it through the index. The branch-length
// lists come last, since a new one is labelled from the stored split.
int32_t TPartitionList::AppendWorkingSplit(int32_t i, double Freq, double BLen) {
  auto P = std::make_unique<TPartition>(FNoOfOTUs);
  P->SetWords(FSplitter.Row(i));
  P->Freq = Freq;
  P->BLen = BLen;
  FPartitions.push_back(std::move(P));
  FPartHashes.push_back(FSplitter.RowHash(i));
  const int32_t Index = NoOfPartitions() - 1;
  InsertSplitHash(Index);
  SyncBLensLists();
  return Index;
}

// Takes the tree from FSortedTopology, so its indexes must refer to splits already in the list.
// The limit on the number of trees is left to the callers.
int32_t TPartitionList::StoreTopology(double Freq, double Value) {
  auto T = std::make_unique<TTopology>(FNoOfOTUs);
  T->Partition = FSortedTopology;
  T->Freq = Freq;
  T->Value = Value;
  T->Dt = 0;
  FTopoHashes.push_back(HashIndexes(T->Partition.data(), T->Partition.size()));
  FTopologies.push_back(std::move(T));
  const int32_t Index = NoOfTrees() - 1;
  InsertTopologyHash(Index);
  return Index;
}

// ---- adding trees ----

bool TPartitionList::Add(const TNodeData* Nodes, double Value) { return AddWithFreq(Nodes, Value, 1.0); }

// Returns true when the topology was new and has been stored. A repeated one has its frequency
// raised and gives false.
bool TPartitionList::AddWithFreq(const TNodeData* Nodes, double Value, double Freq) {
  SetPartitionPatern(Nodes);
  bool NewSplit = false;
  for (int32_t i = 0; i < FSplitter.NoOfSplits(); ++i) {
    int32_t Idx = FindWorkingSplit(i);
    if (Idx >= 0) {
      FPartitions[static_cast<size_t>(Idx)]->Freq += Freq;
    } else {
      Idx = AppendWorkingSplit(i, Freq, 0.0);
      NewSplit = true;
    }
    FWorkTopology[static_cast<size_t>(i)] = Idx;
  }
  FSortedTopology = FWorkTopology;
  std::sort(FSortedTopology.begin(), FSortedTopology.end());
  // If a split has just been appended, no stored topology can contain it, so the search is needed
  // only when the splits were all known.
  if (!NewSplit) {
    const int32_t t = CompTopology();
    if (t >= 0) {
      FTopologies[static_cast<size_t>(t)]->Freq += Freq;
      return false;
    }
  }
  // In a full list the new topology is not kept, but its splits have been counted above, so split
  // frequencies still cover the tree.
  if (NoOfTrees() < FMaxNoOfTrees) {
    StoreTopology(Freq, Value);
    return true;
  }
  return false;
}

bool TPartitionList::AddIfNewTree(const TNodeData* Nodes, double Value, double Freq) {
  SetPartitionPatern(Nodes);
  bool NewSplit = false;
  for (int32_t i = 0; i < FSplitter.NoOfSplits(); ++i) {
    int32_t Idx = FindWorkingSplit(i);
    if (Idx < 0) {
      // New splits start at frequency 0 because it is not yet settled whether the tree counts. The
      // frequency is added at the end, once for a new tree and not at all for a known one. A known
      // tree cannot leave such empty splits behind, as it appends none.
      Idx = AppendWorkingSplit(i, 0.0, 0.0);
      NewSplit = true;
    }
    FWorkTopology[static_cast<size_t>(i)] = Idx;
  }
  FSortedTopology = FWorkTopology;
  std::sort(FSortedTopology.begin(), FSortedTopology.end());
  if (!NewSplit && CompTopology() >= 0) return false;
  if (NoOfTrees() < FMaxNoOfTrees) StoreTopology(Freq, Value);
  for (int32_t Idx : FSortedTopology) FPartitions[static_cast<size_t>(Idx)]->Freq += Freq;
  // Here true means that the topology was not found, even if the limit kept it from being stored.
  return true;
}

// Updates the mean length of the taxon branches, with T the weight gathered before this tree. A
// mean of 0.2 with T = 3 and a new length of 0.6 with Freq = 1 give (0.6 + 0.6) / 4 = 0.3. A total
// weight of 0 returns early to avoid dividing by it.
void TPartitionList::UpdateTipLengths(const double* BLens, double Freq, double T) {
  if (Freq + T == 0.0) return;
  for (int32_t t = 0; t < FNoOfOTUs; ++t)
    FTipLengths[static_cast<size_t>(t)] = (FTipLengths[static_cast<size_t>(t)] * T + BLens[t] * Freq) / (Freq + T);
}

bool TPartitionList::AddWithBLen(const TNodeData* Nodes, const double* b, bool OnlyIfNew, TTreeData* Tree, double Value,
                                 double Freq) {
  // Must be read first: the total is derived from the split frequencies, which the loop below
  // raises, and UpdateTipLengths needs the weight without this tree.
  const double T = GetTotalFrequency();
  SetPartitionPatern(Nodes);
  const int32_t n = FNoOfOTUs;
  // Indexes below s were in the list before this tree; later ones belong to splits it appends.
  const int32_t s = NoOfPartitions();
  if (FHasBLensLists) {
    SyncBLensLists();
    for (int32_t t = 0; t < n; ++t) {
      FPartitionBLensList->GetItem(t)->TExtendedList::Add(b[t]);
      FPartitionBLensList->GetItem(t)->Weight += 1.0;
    }
  }
  bool NewSplit = false;
  for (int32_t i = 0; i < FSplitter.NoOfSplits(); ++i) {
    // Lengths are stored by node, and a slot may hold node 2n-3 in place of the skipped one, so
    // the slot number alone does not tell the branch.
    const int32_t v = FSplitter.NodeOfSlot(i);
    int32_t Idx = FindWorkingSplit(i);
    if (Idx >= 0 && Idx < s) {
      if (!OnlyIfNew) {
        TPartition& P = *FPartitions[static_cast<size_t>(Idx)];
        // The mean has to be updated before the frequency, which is its old weight. A length of
        // 0.3 at frequency 2 joined by 0.6 at frequency 1 becomes (0.6 + 0.6) / 3 = 0.4.
        P.BLen = (b[v] * Freq + P.BLen * P.Freq) / (P.Freq + Freq);
        P.Freq += Freq;
        if (FHasBLensLists && Tree) {
          const std::string& PS = P.GetPartitionString();
          const int32_t k = Tree->IndexForPartition(PS, n + i);
          if (k >= 0) FPartitionBLensList->GetItem(n + Idx)->Add(b[k], PS);
        }
      }
    } else {
      // With OnlyIfNew the weight stays 0 until the tree is known to be new, and the later pass
      // over the splits adds it.
      Idx = AppendWorkingSplit(i, OnlyIfNew ? 0.0 : Freq, b[v]);
      NewSplit = true;
      if (FHasBLensLists) FPartitionBLensList->GetItem(n + Idx)->TExtendedList::Add(b[v]);
    }
    FWorkTopology[static_cast<size_t>(i)] = Idx;
  }
  FSortedTopology = FWorkTopology;
  std::sort(FSortedTopology.begin(), FSortedTopology.end());

  if (OnlyIfNew) {
    // For a known tree, split means, frequencies and tip lengths stay as they were, because their
    // updates follow this return.
    if (!NewSplit && CompTopology() >= 0) return false;
    if (NoOfTrees() < FMaxNoOfTrees) StoreTopology(Freq, Value);
    for (int32_t i = 0; i < FSplitter.NoOfSplits(); ++i) {
      TPartition& P = *FPartitions[static_cast<size_t>(FWorkTopology[static_cast<size_t>(i)])];
      const int32_t v = FSplitter.NodeOfSlot(i);
      // A split appended above has frequency 0 here, so the formula gives back just b[v]. For an
      // older split it is the weighted mean of the old length and the new one.
      if (P.Freq + Freq != 0.0) P.BLen = (b[v] * Freq + P.BLen * P.Freq) / (P.Freq + Freq);
      P.Freq += Freq;
    }
    UpdateTipLengths(b, Freq, T);
    return true;
  }

  // Stays false when the tree raised the frequency of a stored topology, and also when the list is
  // full. In both cases the splits and tip lengths take the tree in.
  bool Result = false;
  if (NewSplit) {
    if (NoOfTrees() < FMaxNoOfTrees) {
      StoreTopology(Freq, Value);
      Result = true;
    }
  } else {
    const int32_t t = CompTopology();
    if (t >= 0) {
      FTopologies[static_cast<size_t>(t)]->Freq += Freq;
    } else if (NoOfTrees() < FMaxNoOfTrees) {
      StoreTopology(Freq, Value);
      Result = true;
    }
  }
  UpdateTipLengths(b, Freq, T);
  return Result;
}

bool TPartitionList::Add(TTreeData& Tree, double Value) {
  if (!FHasBLensLists) throw EZovaError("application error - invalid use of TPartitionList");
  if (Tree.NoOfOTUs() != FNoOfOTUs) return false;
  // The partitions of the tree are prepared before AddWithBLen asks it for IndexForPartition.
  Tree.InitTreeSplits();
  // Declared outside the block because b may point into it until the call below has finished. A
  // tree without lengths is added with zeros.
  std::vector<double> Zero;
  const double* b = Tree.BLenArray();
  if (!b) {
    Zero.assign(static_cast<size_t>(Tree.NumBranches()), 0.0);
    b = Zero.data();
  }
  return AddWithBLen(Tree.NodeArray(), b, false, &Tree, Value, 1.0);
}

bool TPartitionList::AddTreeData(const TTreeData& Tree, bool OnlyIfNew) {
  if (Tree.NoOfOTUs() != FNoOfOTUs) return false;
  // Without a tree pointer, AddWithBLen updates the means of known splits but adds no entries to
  // their separate length lists.
  if (Tree.isBLen()) return AddWithBLen(Tree.NodeArray(), Tree.BLenArray(), OnlyIfNew, nullptr, Tree.Value, Tree.Freq);
  if (OnlyIfNew) return AddIfNewTree(Tree.NodeArray(), Tree.Value, Tree.Freq);
  return AddWithFreq(Tree.NodeArray(), Tree.Value, Tree.Freq);
}

void TPartitionList::AddTreeList(const TTreeList& List, bool OnlyIfNew) {
  if (List.NoOfOTUs() != FNoOfOTUs) return;
  for (int32_t i = 0; i < List.NoOfTrees(); ++i) AddTreeData(*List.Items(i), OnlyIfNew);
}

bool TPartitionList::AddPartition(TPartition& Split) {
  if (Split.Size() != FNoOfOTUs) return false;
  // Puts the caller's own object into normal form, so its bits may be inverted after the call.
  // Without this the lookup could miss a split written from the other side.
  Split.Anchor(FNoOfOTUs - 1);
  const int32_t Idx = FindSplit(Split.Words(), Split.Hash());
  if (Idx >= 0) {
    TPartition& P = *FPartitions[static_cast<size_t>(Idx)];
    // Lengths are averaged by frequency, as for trees. If both frequencies are 0 the old length is
    // kept.
    const double Sum = P.Freq + Split.Freq;
    if (Sum != 0.0) P.BLen = (P.BLen * P.Freq + Split.BLen * Split.Freq) / Sum;
    P.Freq += Split.Freq;
  } else {
    // A copy is stored, so the caller keeps its object. Topologies are not affected.
    FPartitions.push_back(Split.Clone());
    FPartHashes.push_back(Split.Hash());
    InsertSplitHash(NoOfPartitions() - 1);
    SyncBLensLists();
  }
  return true;
}

void TPartitionList::Join(const TPartitionList& Other) {
  if (Other.FNoOfOTUs != FNoOfOTUs || Other.NoOfPartitions() == 0) return;
  const int32_t s = NoOfPartitions();
  // Map gives the index in this list for an index in Other, and Appended marks the splits that had
  // to be added. If Other's split 0 is split 4 here and its split 1 is split 2, the topology 0, 1
  // becomes 4, 2.
  std::vector<int32_t> Map(static_cast<size_t>(Other.NoOfPartitions()));
  std::vector<uint8_t> Appended(Map.size(), 0);
  for (int32_t j = 0; j < Other.NoOfPartitions(); ++j) {
    const TPartition& Q = *Other.FPartitions[static_cast<size_t>(j)];
    const uint64_t h = Other.FPartHashes[static_cast<size_t>(j)];
    // The hash stored in Other can be used directly, because both lists have the same number of
    // taxa and the same normal form.
    int32_t Idx = FindSplit(Q.Words(), h);
    if (Idx >= 0 && Idx < s) {
      TPartition& P = *FPartitions[static_cast<size_t>(Idx)];
      const double Sum = P.Freq + Q.Freq;
      if (Sum != 0.0) P.BLen = (P.BLen * P.Freq + Q.BLen * Q.Freq) / Sum;
      P.Freq += Q.Freq;
    } else {
      FPartitions.push_back(Q.Clone());
      FPartHashes.push_back(h);
      Idx = NoOfPartitions() - 1;
      InsertSplitHash(Idx);
      SyncBLensLists();
      Appended[static_cast<size_t>(j)] = 1;
    }
    Map[static_cast<size_t>(j)] = Idx;
  }
  for (const auto& T : Other.FTopologies) {
    bool UsesNew = false;
    FSortedTopology.resize(T->Partition.size());
    for (size_t k = 0; k < T->Partition.size(); ++k) {
      const int32_t j = T->Partition[k];
      FSortedTopology[k] = Map[static_cast<size_t>(j)];
      UsesNew = UsesNew || Appended[static_cast<size_t>(j)];
    }
    // The translation can break the ascending order that lookup and storage need: 4, 2 has to
    // become 2, 4.
    std::sort(FSortedTopology.begin(), FSortedTopology.end());
    // A topology that uses an appended split cannot have been in this list before, so the search
    // is skipped.
    const int32_t t = UsesNew ? -1 : CompTopology();
    if (t >= 0) {
      FTopologies[static_cast<size_t>(t)]->Freq += T->Freq;
    } else if (NoOfTrees() < FMaxNoOfTrees) {
      const int32_t k = StoreTopology(T->Freq, T->Value);
      FTopologies[static_cast<size_t>(k)]->Dt = T->Dt;
    }
  }
}

void TPartitionList::Assign(const TPartitionList& Other) {
  Reset();
  // The number of taxa and the words per split are set before the rebuilds below, since lookups
  // take their widths from them.
  FNoOfOTUs = Other.FNoOfOTUs;
  FWords = Other.FWords;
  for (const auto& P : Other.FPartitions) FPartitions.push_back(P->Clone());
  for (const auto& T : Other.FTopologies) FTopologies.push_back(std::make_unique<TTopology>(*T));
  // The copied splits and topologies arrive without hashes or slots, which are worked out here
  // from the objects.
  RebuildSplitHash();
  RebuildTopologyHash();
  FTipLengths = Other.FTipLengths;
  FOTUNames = Other.FOTUNames;
  FInformation.Assign(Other.FInformation);
  FisRooted = Other.FisRooted;
  FMaxNoOfTrees = Other.FMaxNoOfTrees;
  FDistanceMatrix = Other.FDistanceMatrix ? Other.FDistanceMatrix.Clone() : PDistanceMatrix();
  ValueName = Other.ValueName;
  Value2Name = Other.Value2Name;
  FreqName = Other.FreqName;
  StatsName = Other.StatsName;
}

// ---- queries ----

int32_t TPartitionList::Compare(const TNodeData* Nodes, double* Support) {
  // Returns the index of the stored topology equal to this tree, or -1. Support, if given,
  // receives the frequencies by internal node, entry i for node n+i, and needs room for n-2
  // values.
  SetPartitionPatern(Nodes);
  const bool AllFound = SetTopology();
  const int32_t n = FNoOfOTUs;
  const int32_t S = FSplitter.NoOfSplits();
  auto FreqOf = [&](int32_t Slot) -> double {
    const int32_t Idx = FWorkTopology[static_cast<size_t>(Slot)];
    return Idx >= 0 ? FPartitions[static_cast<size_t>(Idx)]->Freq : 0.0;
  };
  if (FHasBLensLists) SyncBLensLists();
  if (Support && n >= 3) {
    for (int32_t i = 0; i < S; ++i) {
      Support[i] = FreqOf(i);
      const int32_t Idx = FWorkTopology[static_cast<size_t>(i)];
      if (FHasBLensLists && Idx >= 0 && n + Idx < FPartitionBLensList->Count()) {
        TAvgBLensList* L = FPartitionBLensList->GetItem(n + Idx);
        L->BranchIndex = FSplitter.NodeOfSlot(i);
        L->Weight = Support[i];
      }
    }
    // The splitter kept node 2n-3 in the skipped node's row, so its value is moved to its own
    // place before that entry is overwritten. With 6 taxa and node 7 skipped, Support[1] first
    // holds the value of node 9, which goes to Support[3]; then Support[1] is set for node 7.
    const int32_t Skip = FSplitter.SkippedSlot();
    if (Skip >= 0) {
      Support[n - 3] = Support[Skip];
      if (FSplitter.RootChildIsTaxon()) {
        // The skipped node shows the trivial split of a taxon, which is not in the list.
        Support[Skip] = 0.0;
      } else {
        const int32_t Other = FSplitter.OtherRootChildSlot();
        // Both root children stand for the same split and so get the same support.
        Support[Skip] = FreqOf(Other);
        const int32_t Idx = FWorkTopology[static_cast<size_t>(Other)];
        if (FHasBLensLists && Idx >= 0 && n + Idx < FPartitionBLensList->Count())
          FPartitionBLensList->GetItem(n + Idx)->BranchIndex = Skip + n;
      }
    }
  }
  // A tree with an unknown split cannot equal a stored topology. The support values have been
  // delivered by now.
  if (!AllFound) return -1;
  FSortedTopology = FWorkTopology;
  std::sort(FSortedTopology.begin(), FSortedTopology.end());
  return CompTopology();
}

bool TPartitionList::ContainsAllSplits(const TNodeData* Nodes) {
  SetPartitionPatern(Nodes);
  return SetTopology();
}

TPartitionArray TPartitionList::ClonePartitions() const {
  TPartitionArray Result;
  Result.reserve(FPartitions.size());
  for (const auto& P : FPartitions) Result.push_back(P->Clone());
  return Result;
}

// Either side of the split may be given: with 5 taxa "00011" and "11100" lead to the same object.
// A wrong length, a foreign character or an unknown split gives null instead of an exception. The
// object still belongs to the list.
TPartition* TPartitionList::GetPartitionByHashLookup(const std::string& PartitionString) {
  if (static_cast<int32_t>(PartitionString.size()) != FNoOfOTUs || FNoOfOTUs == 0) return nullptr;
  TPartition P;
  try {
    P.SetFromPartitionString(PartitionString);
  } catch (const EZovaError&) {
    return nullptr;
  }
  P.Anchor(FNoOfOTUs - 1);
  return GetPartition(FindSplit(P.Words(), P.Hash()));
}

int32_t TPartitionList::PartitionIndex(const TPartition& Split) const {
  if (Split.Size() != FNoOfOTUs) return -1;
  // Anchor may invert the bits, so it works on a copy and leaves the caller's split alone.
  TPartition P(Split);
  P.Anchor(FNoOfOTUs - 1);
  return FindSplit(P.Words(), P.Hash());
}

void TPartitionList::GetPartitionStringsForTreeData(const TTreeData& Tree, TStringList& List) {
  List.Clear();
  if (Tree.NoOfOTUs() != FNoOfOTUs) return;
  SetPartitionPatern(Tree.NodeArray());
  for (int32_t i = 0; i < FSplitter.NoOfSplits(); ++i) {
    const int32_t Idx = FindWorkingSplit(i);
    // An unknown split still takes a line, so that line i keeps matching row i of the splitter.
    List.Add(Idx >= 0 ? FPartitions[static_cast<size_t>(Idx)]->GetPartitionString() : std::string("not found"));
  }
}

TStringList TPartitionList::GetPartitionStringsForTreeData(const TTreeData& Tree) {
  TStringList List;
  GetPartitionStringsForTreeData(Tree, List);
  return List;
}

// Searches from the end, so with several matches the last one is returned. The margin keeps values
// that differ by rounding alone from counting as greater.
int32_t TPartitionList::FindTreeWithValueGreaterThan(double x) const {
  for (int32_t i = NoOfTrees() - 1; i >= 0; --i)
    if (FTopologies[static_cast<size_t>(i)]->Value - x > 1e-12) return i;
  return -1;
}

void TPartitionList::SetDT(const TNodeData* Nodes) {
  if (FTopologies.empty()) return;
  SetPartitionPatern(Nodes);
  SetTopology();
  std::vector<int32_t> TreeSplits;
  // Splits missing from the list occur in no stored topology, so leaving them out cannot change a
  // shared count.
  for (int32_t Idx : FWorkTopology)
    if (Idx >= 0) TreeSplits.push_back(Idx);
  std::sort(TreeSplits.begin(), TreeSplits.end());
  for (auto& T : FTopologies) {
    // Both index lists are sorted: count the shared splits by merging.
    int32_t Shared = 0;
    auto a = T->Partition.begin();
    auto b = TreeSplits.begin();
    while (a != T->Partition.end() && b != TreeSplits.end()) {
      if (*a < *b)
        ++a;
      else if (*b < *a)
        ++b;
      else {
        ++Shared;
        ++a;
        ++b;
      }
    }
    // Both trees have n-3 splits, so what one lacks the other lacks in equal number, and doubling
    // covers both sides. With 6 taxa, the topology 1, 4, 7 and the tree 1, 5, 7 share two splits,
    // which gives 2 * (3 - 2) = 2.
    T->Dt = 2 * (static_cast<int32_t>(T->Partition.size()) - Shared);
  }
}

// ---- ordering and removal ----

void TPartitionList::SortTreeByFreq() {
  std::stable_sort(FTopologies.begin(), FTopologies.end(),
                   [](const auto& a, const auto& b) { return a->Freq > b->Freq; });
  // The slots refer to positions that the sort has changed. Trees of equal frequency keep their
  // previous order.
  RebuildTopologyHash();
}

void TPartitionList::SortTreeByValue() {
  std::stable_sort(FTopologies.begin(), FTopologies.end(),
                   [](const auto& a, const auto& b) { return a->Value < b->Value; });
  RebuildTopologyHash();
}

void TPartitionList::SortTreeByDT() {
  std::stable_sort(FTopologies.begin(), FTopologies.end(), [](const auto& a, const auto& b) { return a->Dt < b->Dt; });
  RebuildTopologyHash();
}

// Order must hold valid indexes without repeats, since the objects are moved out of their old
// places. Leaving an index out removes that split.
void TPartitionList::ReorderPartitions(const std::vector<int32_t>& Order) {
  // Order lists the old indexes of the splits to keep, in their new order.
  std::vector<int32_t> NewIndex(FPartitions.size(), -1);
  TPartitionArray Parts;
  Parts.reserve(Order.size());
  for (size_t k = 0; k < Order.size(); ++k) {
    // With three splits and Order 2, 0, the new indexes are 1, -1, 0. A topology 0, 2 turns into
    // 1, 0 and is then sorted to 0, 1; one that contains split 1 meets the -1 and is erased.
    NewIndex[static_cast<size_t>(Order[k])] = static_cast<int32_t>(k);
    Parts.push_back(std::move(FPartitions[static_cast<size_t>(Order[k])]));
  }
  FPartitions = std::move(Parts);
  // The list of split j sits at position n+j, so the lists have to move together with the splits.
  if (FPartitionBLensList) FPartitionBLensList->ReorderSplitLists(FNoOfOTUs, Order);
  // Topologies follow; one that lost a split no longer describes a tree.
  std::erase_if(FTopologies, [&](std::unique_ptr<TTopology>& T) {
    for (auto& Idx : T->Partition) {
      Idx = NewIndex[static_cast<size_t>(Idx)];
      if (Idx < 0) return true;
    }
    std::sort(T->Partition.begin(), T->Partition.end());
    return false;
  });
  // Split and topology positions, and the index lists that topologies are hashed by, may have
  // changed, so both tables are made anew.
  RebuildSplitHash();
  RebuildTopologyHash();
}

void TPartitionList::SortByPartitionString() {
  std::vector<int32_t> Order(FPartitions.size());
  std::iota(Order.begin(), Order.end(), 0);
  // Sorts indexes rather than the splits themselves, because the topologies and length lists need
  // to know where a split came from.
  std::stable_sort(Order.begin(), Order.end(), [&](int32_t a, int32_t b) {
    return FPartitions[static_cast<size_t>(a)]->GetPartitionString() <
           FPartitions[static_cast<size_t>(b)]->GetPartitionString();
  });
  ReorderPartitions(Order);
}

void TPartitionList::SortByPartitionFrequency() {
  std::vector<int32_t> Order(FPartitions.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(), [&](int32_t a, int32_t b) {
    return FPartitions[static_cast<size_t>(a)]->Freq > FPartitions[static_cast<size_t>(b)]->Freq;
  });
  ReorderPartitions(Order);
}

void TPartitionList::RemoveTree(int32_t i) {
  if (i < 0 || i >= NoOfTrees()) return;
  FTopologies.erase(FTopologies.begin() + i);
  // Erasing shifts the later topologies down by one, which the slots and the parallel hashes have
  // to follow.
  RebuildTopologyHash();
}

void TPartitionList::DeletePartition(int32_t i) {
  // Refused while topologies are stored, since those containing the split would be lost with it.
  if (!FTopologies.empty() || i < 0 || i >= NoOfPartitions()) return;
  std::vector<int32_t> Order;
  Order.reserve(FPartitions.size());
  for (int32_t k = 0; k < NoOfPartitions(); ++k)
    if (k != i) Order.push_back(k);
  ReorderPartitions(Order);
}

// ---- values ----

double TPartitionList::GetFreq(int32_t i) const {
  const TTopology* T = GetTopology(i);
  return T ? T->Freq : 0.0;
}

// Passes the change on to the splits of the tree: going from 2 to 5 adds 3 to the frequency of its
// splits, so that GetTotalFrequency follows.
void TPartitionList::SetFreq(int32_t i, double f) {
  if (i < 0 || i >= NoOfTrees()) return;
  TTopology& T = *FTopologies[static_cast<size_t>(i)];
  const double Delta = f - T.Freq;
  for (int32_t Idx : T.Partition) FPartitions[static_cast<size_t>(Idx)]->Freq += Delta;
  T.Freq = f;
}

double TPartitionList::GetValue(int32_t i) const {
  const TTopology* T = GetTopology(i);
  return T ? T->Value : 0.0;
}

void TPartitionList::SetValue(int32_t i, double x) {
  if (i >= 0 && i < NoOfTrees()) FTopologies[static_cast<size_t>(i)]->Value = x;
}

double TPartitionList::GetValue2(int32_t i) const {
  const TTopology* T = GetTopology(i);
  return T ? T->Value2 : 0.0;
}

void TPartitionList::SetValue2(int32_t i, double x) {
  if (i >= 0 && i < NoOfTrees()) FTopologies[static_cast<size_t>(i)]->Value2 = x;
}

int32_t TPartitionList::GetDT(int32_t i) const {
  const TTopology* T = GetTopology(i);
  return T ? T->Dt : 0;
}

double TPartitionList::GetBLen(int32_t i) const {
  const TPartition* P = GetPartition(i);
  return P ? P->BLen : 0.0;
}

void TPartitionList::SetBLen(int32_t i, double x) {
  if (TPartition* P = GetPartition(i)) P->BLen = x;
}

// A tree adds its frequency to n-3 splits, so their sum divided by n-3 gives the total weight of
// the trees. Two trees of 6 taxa with frequency 1 give a split sum of 6, and 6 / 3 = 2. Trees that
// found no room among the topologies are included. With three taxa or fewer there are no splits
// and the result is 0.
double TPartitionList::GetTotalFrequency() const {
  const int32_t k = FNoOfOTUs - 3;
  if (k <= 0) return 0.0;
  double Sum = 0.0;
  for (const auto& P : FPartitions) Sum += P->Freq / k;
  return Sum;
}

// Scales trees and splits by one factor, so their proportions stay: from a total of 4 to 100 the
// factor is 25, and a frequency of 3 becomes 75. A total of 0 or one that is not finite cannot be
// scaled and is left alone.
void TPartitionList::SetTotalFrequency(double t) {
  const double Total = GetTotalFrequency();
  if (t == Total || Total == 0.0 || !std::isfinite(Total)) return;
  const double f = t / Total;
  for (auto& T : FTopologies) T->Freq *= f;
  for (auto& P : FPartitions) P->Freq *= f;
}

// ---- names and branch-length lists ----

std::string TPartitionList::GetOTUName(int32_t i) const {
  return (i >= 0 && i < FOTUNames.Count()) ? FOTUNames.Get(i) : std::string();
}

void TPartitionList::SetOTUName(int32_t i, const std::string& Name) {
  if (i < 0) return;
  while (FOTUNames.Count() <= i) FOTUNames.Add(std::string());
  FOTUNames.Put(i, Name);
}

void TPartitionList::SyncBLensLists() {
  // Keeps list n+j beside split j however the splits came in.
  if (!FHasBLensLists) return;
  if (!FPartitionBLensList) FPartitionBLensList = std::make_unique<TPartitionsBLensList>(0);
  // The first n lists belong to the taxa and the rest to the splits. Lists are added just for the
  // positions that are missing, so calling this again without new splits does nothing.
  const int32_t Want = FNoOfOTUs + NoOfPartitions();
  for (int32_t k = FPartitionBLensList->Count(); k < Want; ++k)
    FPartitionBLensList->AddEmptyPartition(
        k < FNoOfOTUs ? std::string() : FPartitions[static_cast<size_t>(k - FNoOfOTUs)]->GetPartitionString());
}

// Hands the lists to the caller, who owns them from then on, and puts a fresh set for the taxa in
// their place. The order of the result rests on BranchIndex, which Compare sets for the splits of
// its tree, so that call belongs before this one. A second call returns the fresh set, not null.
std::unique_ptr<TPartitionsBLensList> TPartitionList::ReleasePartitionBLensList() {
  if (!FPartitionBLensList) return nullptr;
  auto Result = std::move(FPartitionBLensList);
  Result->RemoveExtraneousPartitions();
  Result->SortAscendingByBranchIndex();
  FPartitionBLensList = std::make_unique<TPartitionsBLensList>(FNoOfOTUs);
  return Result;
}

void TPartitionList::ClearLittleBootstrapBLensLists() {
  if (FHasBLensLists && FPartitionBLensList) FPartitionBLensList->Clear();
}

}  // namespace zova
