#pragma once
// TMLTreeNode: one node of the likelihood tree TMLTree (a tip, a sequence, or
// an internal node of a rooted, strictly bifurcating tree) with its links,
// its branch data and every per-node buffer of the likelihood computation:
// the transition matrices of the branch above it, the lower (L1) and upper
// (L0) conditional-likelihood tables, the per-site configuration indices and
// gap sets, and the likelihood vectors of one site.
//
// Layout (what the kernels of cond_likelihood_kernels.h read):
// - Prob: R x S x S doubles, category-major, row = state at the node's end
//   of the branch being read (see the kernels), the model's ComputeProbOfNode
//   order.
// - L0, L1: one row per site configuration, rows 0 .. NoOfConfs (row 0 holds
//   no configuration); a row is R x S doubles (category-major, states
//   fastest), padded to a multiple of 8 doubles and 64-byte aligned, so that
//   every configuration's vectors lie together for the representative-site
//   gathers the configurations need. Scale0 / Scale1 hold, per row, how many
//   times the row was multiplied by 2^256 against underflow (the log
//   likelihood subtracts 256 ln 2 per count).
// - A tip's L1 is the fixed table of its tip codes (16 rows for nucleotides,
//   22 for amino acids), the same vector in every category. A tip's conf0
//   is its conf1 and its gap sets g, g1 and g2 are one array (accessors).
//
// Sites are numbered from 1 (entry 0 of per-site arrays is unused);
// configurations from 1. The node owns its buffers, not its links. Table
// (re)allocation goes through the class-wide NodeCriticalSection, so trees of
// several threads may allocate at once; everything else is used by one
// coordinating thread at a time, with pool workers writing disjoint rows.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace zova {

// Where a buffer of Bytes starts and how much it takes: 64-byte aligned,
// and from a page up whole pages of its own. The threads of a pass in parts
// each write their own rows of every table; a page shared with another
// table's rows drew the other core's lines in at every pass (prefetches
// stop only at page ends): on two threads a part of Laurasiatherian's pass
// took 6-7 % longer with tables side by side.
inline constexpr size_t RowPageBytes = 4096;
inline size_t RowAlignmentFor(size_t Bytes) { return Bytes >= RowPageBytes ? RowPageBytes : 64; }
inline size_t RowAllocationFor(size_t Bytes) {
  return Bytes >= RowPageBytes ? (Bytes + RowPageBytes - 1) / RowPageBytes * RowPageBytes : Bytes;
}

// Storage for the conditional-likelihood rows and their scales, placed as
// RowAlignmentFor says.
template <class T>
struct TAlignedAllocator {
  using value_type = T;
  TAlignedAllocator() = default;
  template <class U>
  TAlignedAllocator(const TAlignedAllocator<U>&) {}
  T* allocate(size_t n) {
    const size_t Bytes = n * sizeof(T);
    void* p = ::operator new(RowAllocationFor(Bytes), std::align_val_t{RowAlignmentFor(Bytes)});
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) { ::operator delete(p, std::align_val_t{RowAlignmentFor(n * sizeof(T))}); }
  // Rows are written before they are read: growing a table leaves them
  // uninitialised instead of zeroing them.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const TAlignedAllocator<U>&) const {
    return true;
  }
};
using TAlignedDoubles = std::vector<double, TAlignedAllocator<double>>;
using TAlignedScales = std::vector<int32_t, TAlignedAllocator<int32_t>>;

// Doubles per conditional-likelihood row: R x S rounded up to a multiple of 8.
inline int32_t ClvStride(int32_t NoOfRates, int32_t NoOfStates) { return (NoOfRates * NoOfStates + 7) / 8 * 8; }

// Rows First..Last of a table.
struct TRowSpan {
  int32_t First = 1, Last = 0;
};

// Run(a, b) for each stretch of rows a..b of First..Last that lies in one of
// Spans (First..Last itself when Spans is empty); the rows between spans
// are left out. True when every call was.
template <class TRun>
bool ForEachRowSpan(const std::vector<TRowSpan>& Spans, int32_t First, int32_t Last, TRun&& Run) {
  if (Spans.empty()) return First > Last || Run(First, Last);
  bool Ok = true;
  for (const TRowSpan& s : Spans) {
    const int32_t a = s.First > First ? s.First : First, b = s.Last < Last ? s.Last : Last;
    if (a <= b) Ok = Run(a, b) && Ok;
  }
  return Ok;
}

// The spans of a table not in parts (the root's, a tip's codes).
inline const std::vector<TRowSpan> NoRowSpans;

// The rows of a table of Confs configurations that Spans holds.
inline int32_t RowsInSpans(const std::vector<TRowSpan>& Spans, int32_t Confs) {
  if (Spans.empty()) return Confs;
  int32_t n = 0;
  for (const TRowSpan& s : Spans) n += s.Last - s.First + 1;
  return n;
}

// Gap-set values of one site.
inline constexpr uint8_t GapSetResidue = 1;
inline constexpr uint8_t GapSetGap = 2;

class TMLTreeNode {
 public:
  // Prob allocated, tables empty; a tip's per-site arrays zero-filled (an
  // internal node's come with its site configurations, site_configs.cpp).
  TMLTreeNode(int32_t index, bool IsOTU, int32_t NoOfSeqs, int32_t NoOfSites, int32_t NoOfRates, int32_t NoOfStates,
              int32_t OrigNoOfSites);
  ~TMLTreeNode();
  TMLTreeNode(const TMLTreeNode&) = delete;
  TMLTreeNode& operator=(const TMLTreeNode&) = delete;

  // Serialises every table allocation and release of every tree.
  static std::mutex NodeCriticalSection;

  int32_t index;
  TMLTreeNode* anc = nullptr;
  TMLTreeNode* des1 = nullptr;
  TMLTreeNode* des2 = nullptr;
  long double blen = 0.0L;
  long double vb = 0.0L;
  long double height = 0.0L;
  int32_t depth = 0;
  int32_t size = 1;
  bool flag = false;
  bool FixBLen = false;
  double stats = 0.0;
  double DataCoverage = 0.0;
  int32_t NoOfSeqs;
  int32_t NoOfSites;
  int32_t OrigNoOfSites;
  int32_t NoOfStates;
  int32_t NoOfRates;
  int32_t NoOfConfs0 = 0;
  int32_t NoOfConfs1 = 0;
  bool outgroup = false;

  std::vector<double> Prob;  // R x S x S
  TAlignedDoubles L0, L1;    // (NoOfConfs + 1) x Stride; empty while not allocated
  TAlignedScales Scale0, Scale1;
  std::vector<int32_t> conf1;
  // Below the root, when the tree numbers configurations part by part
  // (TMLTree::PartStart): per configuration its number over all sites, which
  // the parent pairs, so that the root's configurations do not depend on
  // the parts. Empty otherwise: conf1 is that numbering.
  std::vector<int32_t> global1;
  int32_t GlobalConfAt(int32_t Site) const {
    const int32_t c = conf1[static_cast<size_t>(Site)];
    return global1.empty() ? c : global1[static_cast<size_t>(c)];
  }
  std::vector<int32_t> site0, site1;
  // Where the tree numbers configurations in parts (below the root): each
  // part's rows of the upper (Spans0) and lower (Spans1) table. Between two
  // parts lie numbers of no configuration (site 0), never written or read,
  // so that rows that different threads write lie apart in memory. Empty:
  // rows 1 .. NoOfConfs, all configurations.
  std::vector<TRowSpan> Spans0, Spans1;
  // The configurations of the tables (their gaps left out).
  int32_t ShownConfs0() const { return RowsInSpans(Spans0, NoOfConfs0); }
  int32_t ShownConfs1() const { return RowsInSpans(Spans1, NoOfConfs1); }
  std::vector<uint8_t> g1;
  std::vector<double> SiteL0, SiteL1;  // R x S: the vectors of the last site prepared
  int32_t SiteScale0 = 0, SiteScale1 = 0;

  bool OTU() const { return des1 == nullptr || des2 == nullptr; }
  int32_t Stride() const { return ClvStride(NoOfRates, NoOfStates); }
  // Upper configurations; a tip's are its lower ones.
  std::vector<int32_t>& conf0() { return FIsTip ? conf1 : FConf0; }
  const std::vector<int32_t>& conf0() const { return FIsTip ? conf1 : FConf0; }
  // The node's own gap set and the two combined sets; a tip's three are one.
  std::vector<uint8_t>& g() { return FIsTip ? g1 : FG; }
  const std::vector<uint8_t>& g() const { return FIsTip ? g1 : FG; }
  std::vector<uint8_t>& g2() { return FIsTip ? g1 : FG2; }
  const std::vector<uint8_t>& g2() const { return FIsTip ? g1 : FG2; }

  bool HasL0() const { return !L0.empty(); }
  bool HasL1() const { return !L1.empty(); }
  double* L0Row(int32_t j) { return L0.data() + static_cast<size_t>(j) * static_cast<size_t>(Stride()); }
  double* L1Row(int32_t j) { return L1.data() + static_cast<size_t>(j) * static_cast<size_t>(Stride()); }
  const double* L0Row(int32_t j) const { return L0.data() + static_cast<size_t>(j) * static_cast<size_t>(Stride()); }
  const double* L1Row(int32_t j) const { return L1.data() + static_cast<size_t>(j) * static_cast<size_t>(Stride()); }
  double* ProbOf(int32_t c) { return Prob.data() + static_cast<size_t>(c) * NoOfStates * NoOfStates; }
  const double* ProbOf(int32_t c) const { return Prob.data() + static_cast<size_t>(c) * NoOfStates * NoOfStates; }

  // Tables of NoOfConfs0 / NoOfConfs1 + 1 rows (nothing when the count is
  // 0), left unfilled: every row a configuration refers to is computed
  // before it is read. The release frees them; counts are kept.
  void AllocNodeMem0();
  void AllocNodeMem1();
  void DeallocNodeMem0();
  void DeallocNodeMem1();
  // Tips: a fresh zero-filled tip table (16 or 22 codes) and site1.
  void InitOTUMem();

  // Null at the root.
  TMLTreeNode* GetSisterNode() const;
  long double GetASE() const;
  void SetASE(long double x) { vb = x * x; }

  // Copies a node of the same shape from another tree (links point to the
  // source's nodes until the caller relinks). Nothing when NoOfSites differ.
  void Assign(const TMLTreeNode& Source);
  // "%-6d" index, parent and children as "%-4d" or "-", "%-6d" depth, blen
  // "%.5f", vb "%.8f", each followed by a tab.
  std::string DebugString() const;
  // Bytes of one node: the Int64 estimate of the node's buffers.
  int64_t GetApproximateSizeInBytes() const;

 private:
  bool FIsTip;
  std::vector<int32_t> FConf0;
  std::vector<uint8_t> FG, FG2;
};

}  // namespace zova
