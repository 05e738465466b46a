// TMLTree: site-configuration compression. A lower configuration of a node
// is a distinct pair (first child's lower configuration, second child's); an
// upper configuration a distinct pair (parent's upper configuration,
// sister's lower one). Pairs are keyed as one 64-bit integer in an
// open-addressing table; numbers follow the first site showing each pair.

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <unordered_map>

#include "common/error_handling.h"
#include "common/string_list.h"
#include "likelihood/conf_pair_table.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/ml_worker_pool.h"

namespace zova {

namespace {

// Nucleotide tip codes 1..16 and their state sets over A T C G.
constexpr int32_t NucTipCodes = 16;
constexpr int32_t AminoTipCodes = 22;
constexpr uint8_t NucCodeMask[NucTipCodes + 1] = {0,      0b0001, 0b0010, 0b0100, 0b1000, 0b1001,
                                                  0b0110, 0b0101, 0b1010, 0b0011, 0b1100, 0b1110,
                                                  0b1101, 0b1011, 0b0111, 0b1111, 0b1111};

std::array<uint8_t, 256> MakeTipNucCodes() {
  std::array<uint8_t, 256> T{};
  T.fill(16);
  const char* Letters = "ATCGRYMKWSBVDH-";
  for (int i = 0; Letters[i]; ++i) T[static_cast<unsigned char>(Letters[i])] = static_cast<uint8_t>(i + 1);
  T[static_cast<unsigned char>('U')] = 2;
  return T;
}

std::array<uint8_t, 256> MakeTipAminoCodes() {
  std::array<uint8_t, 256> T{};
  T.fill(22);
  const char* Letters = "ARNDCQEGHILKMFPSTWYV";
  for (int i = 0; Letters[i]; ++i) T[static_cast<unsigned char>(Letters[i])] = static_cast<uint8_t>(i + 1);
  T[static_cast<unsigned char>('-')] = 21;
  return T;
}

const std::array<uint8_t, 256> TipNucCodes = MakeTipNucCodes();
const std::array<uint8_t, 256> TipAminoCodes = MakeTipAminoCodes();

// The scratch of a thread is reused from node to node.
thread_local TConfPairTable ConfPairs;
thread_local std::vector<int32_t> ConfRep;

// A table of first sites must hold entries 0..Last. A table below the root
// numbers past its sites (the gaps SpreadParts opens between parts), so a
// count that outgrows a scratch is a slip in its sizing: it is raised here,
// in every build, instead of reading or writing past the table's end.
void CheckHoldsConfs(const std::vector<int32_t>& Table, int32_t Last, const char* What) {
  if (Last < 0 || static_cast<size_t>(Last) >= Table.size())
    throw EZovaError(fmt::format("Developer error: {} holds {} entries of first sites, {} are needed", What,
                                 Table.size(), static_cast<int64_t>(Last) + 1));
}

// Entries 0..Last of From into the scratch To, which is sized for them (the
// gaps included): the tables copied need not fit in one entry a site.
void CopyFirstSites(const std::vector<int32_t>& From, int32_t Last, std::vector<int32_t>& To) {
  CheckHoldsConfs(From, Last, "the table copied");
  if (To.size() <= static_cast<size_t>(Last)) To.resize(static_cast<size_t>(Last) + 1);
  CheckHoldsConfs(To, Last, "the numbering's scratch");
  std::copy(From.begin(), From.begin() + Last + 1, To.begin());
}

// A node's first sites (entries 0..Last, 0 first) from the scratch.
void AssignFirstSites(std::vector<int32_t>& Sites, const std::vector<int32_t>& Scratch, int32_t Last) {
  CheckHoldsConfs(Scratch, Last, "the numbering's scratch");
  Sites.assign(Scratch.begin(), Scratch.begin() + Last + 1);
  Sites[0] = 0;
}

// An internal node's per-site arrays, zero-filled on first use by the
// thread that builds its configurations (the node is made without them).
void SizeSiteArrays(TMLTreeNode& v, int32_t NoOfSites) {
  const size_t Sites = static_cast<size_t>(NoOfSites) + 1;
  if (v.conf1.size() == Sites) return;
  v.conf1.assign(Sites, 0);
  v.g1.assign(Sites, 0);
  v.conf0().assign(Sites, 0);
  v.g().assign(Sites, 0);
  v.g2().assign(Sites, 0);
}

// The states root configurations First .. Last allow at every tip (Masks)
// and whether every tip has a gap there (AllGap). Tip by tip: each tip's
// codes are read from one array, not one column across all tips per
// configuration.
void MaskConfigurations(const std::vector<std::unique_ptr<TMLTreeNode>>& Node, int32_t Tips, bool DNA,
                        const int32_t* Site, int32_t First, int32_t Last, uint32_t* Masks, char* AllGap) {
  const int32_t GapCode = DNA ? 15 : 21;
  for (int32_t t = 0; t < Tips; ++t) {
    const int32_t* Codes = Node[static_cast<size_t>(t)]->conf1.data();
    for (int32_t i = First; i <= Last; ++i) {
      const int32_t Code = Codes[Site[i]];
      Masks[i] &= DNA ? NucCodeMask[Code] : (Code > 20 ? 0xFFFFFu : 1u << (Code - 1));
      AllGap[i] = static_cast<char>(AllGap[i] & (Code == GapCode ? 1 : 0));
    }
  }
}

// The rows every contiguous split of the sites at candidate starts costs,
// from tables numbered over all sites. The candidates cut the sites into
// intervals; per interval k a table's configurations first shown in it, by
// the interval that showed them last before it (0: none, q: interval q - 1).
// A part of intervals i..j then holds the configurations shown in it whose
// last showing before it lies before i.
class TSplitRows {
 public:
  TSplitRows(const std::vector<int32_t>& Starts, int32_t Sites)
      : FK(static_cast<int32_t>(Starts.size()) + 1),
        FIntervalOf(static_cast<size_t>(Sites) + 1, 0),
        FCount(static_cast<size_t>(FK) * static_cast<size_t>(FK + 1), 0) {
    int32_t k = 0;
    for (int32_t s = 1; s <= Sites; ++s) {
      while (k < FK - 1 && Starts[static_cast<size_t>(k)] <= s) ++k;
      FIntervalOf[static_cast<size_t>(s)] = k;
    }
  }
  int32_t Intervals() const { return FK; }
  int32_t IntervalOf(int32_t Site) const { return FIntervalOf[static_cast<size_t>(Site)]; }
  // One table: its numbers per site (1..Confs); from any thread.
  void Add(const int32_t* Conf, int32_t Confs) {
    thread_local std::vector<int32_t> Last;
    thread_local std::vector<int64_t> Count;
    Last.assign(static_cast<size_t>(Confs) + 1, -1);
    Count.assign(FCount.size(), 0);
    const auto Sites = static_cast<int32_t>(FIntervalOf.size()) - 1;
    for (int32_t s = 1; s <= Sites; ++s) {
      const int32_t c = Conf[s], k = FIntervalOf[static_cast<size_t>(s)];
      int32_t& l = Last[static_cast<size_t>(c)];
      if (l == k) continue;
      ++Count[static_cast<size_t>(k) * static_cast<size_t>(FK + 1) + static_cast<size_t>(l + 1)];
      l = k;
    }
    std::lock_guard<std::mutex> Guard(FLock);
    for (size_t i = 0; i < FCount.size(); ++i) FCount[i] += Count[i];
  }
  // Rows[i * K + j]: the rows of a part of intervals i..j (i <= j), with Own[k]
  // rows more for each of its intervals k.
  std::vector<int64_t> PartRows(const std::vector<int64_t>& Own) const {
    std::vector<int64_t> Rows(static_cast<size_t>(FK) * static_cast<size_t>(FK), 0);
    for (int32_t i = 0; i < FK; ++i) {
      int64_t Sum = 0;
      for (int32_t j = i; j < FK; ++j) {
        const int64_t* Shown = FCount.data() + static_cast<size_t>(j) * static_cast<size_t>(FK + 1);
        for (int32_t q = 0; q <= i; ++q) Sum += Shown[q];
        Sum += Own[static_cast<size_t>(j)];
        Rows[static_cast<size_t>(i) * static_cast<size_t>(FK) + static_cast<size_t>(j)] = Sum;
      }
    }
    return Rows;
  }

 private:
  int32_t FK;
  std::vector<int32_t> FIntervalOf;
  std::vector<int64_t> FCount;
  std::mutex FLock;
};

// The first interval of each of P parts of the K intervals (Rows as
// TSplitRows::PartRows gives them, K >= P) that makes the largest part the
// least.
std::vector<int32_t> LeastLargestSplit(const std::vector<int64_t>& Rows, int32_t K, int32_t P) {
  auto R = [&](int32_t i, int32_t j) {
    return Rows[static_cast<size_t>(i) * static_cast<size_t>(K) + static_cast<size_t>(j)];
  };
  // Best[p * K + j]: the least largest part of intervals 0..j in p + 1
  // parts; From: the first interval of the last of them.
  std::vector<int64_t> Best(static_cast<size_t>(P) * static_cast<size_t>(K), std::numeric_limits<int64_t>::max());
  std::vector<int32_t> From(Best.size(), 0);
  for (int32_t j = 0; j < K; ++j) Best[static_cast<size_t>(j)] = R(0, j);
  for (int32_t p = 1; p < P; ++p)
    for (int32_t j = p; j < K; ++j) {
      const size_t At = static_cast<size_t>(p) * static_cast<size_t>(K) + static_cast<size_t>(j);
      for (int32_t i = p; i <= j; ++i) {
        const int64_t Largest =
            std::max(Best[static_cast<size_t>(p - 1) * static_cast<size_t>(K) + static_cast<size_t>(i - 1)], R(i, j));
        if (Largest < Best[At]) {
          Best[At] = Largest;
          From[At] = i;
        }
      }
    }
  std::vector<int32_t> First(static_cast<size_t>(P), 0);
  int32_t j = K - 1;
  for (int32_t p = P - 1; p >= 1; --p) {
    First[static_cast<size_t>(p)] = From[static_cast<size_t>(p) * static_cast<size_t>(K) + static_cast<size_t>(j)];
    j = First[static_cast<size_t>(p)] - 1;
  }
  return First;
}

}  // namespace

void TMLTree::InitOTUConfig(bool DNA, int32_t Threads) {
  const int32_t n = NoOfSeqs;
  const auto& Codes = DNA ? TipNucCodes : TipAminoCodes;
  const int32_t Gap = DNA ? 15 : 21;
  // A letter's code whatever its case, looked up once per letter value.
  std::array<int32_t, 256> CodeOf{};
  for (int32_t ch = 0; ch < 256; ++ch) CodeOf[static_cast<size_t>(ch)] = Codes[static_cast<size_t>(std::toupper(ch))];
  auto CodeTip = [&](TMLTreeNode& Tip, const std::string& Seq) {
    const size_t Sites = static_cast<size_t>(NoOfSites) + 1;
    Tip.conf1.resize(Sites);
    Tip.g1.resize(Sites);
    Tip.InitOTUMem();
    Tip.conf1[0] = 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(Seq.data());
    int32_t* Conf = Tip.conf1.data();
    for (int32_t j = 1; j <= NoOfSites; ++j) Conf[j] = CodeOf[s[j - 1]];
    const int32_t S = Tip.NoOfStates, R = Tip.NoOfRates;
    for (int32_t c = 1; c <= Tip.NoOfConfs1; ++c) {
      double* Row = Tip.L1Row(c);
      for (int32_t k = 0; k < S; ++k) {
        const bool On = DNA ? ((NucCodeMask[c] >> k) & 1) != 0 : (c > 20 || c == k + 1);
        for (int32_t r = 0; r < R; ++r) Row[r * S + k] = On ? 1.0 : 0.0;
      }
    }
  };
  // Each tip's arrays are first touched (their pages faulted in) by the
  // thread that codes it.
  RunOnThreads(Threads, [&](int32_t t, int32_t Team) {
    for (int32_t i = t; i < n; i += Team) CodeTip(*Node[static_cast<size_t>(i)], (*FSeqs)[i]);
  });
  // The codes in alignment order, then moved to the tree's, with each
  // code's first site and the gap sets.
  std::vector<const int32_t*> Tips(static_cast<size_t>(n));
  for (int32_t u = 0; u < n; ++u) Tips[static_cast<size_t>(u)] = Node[static_cast<size_t>(u)]->conf1.data();
  FAlignmentSiteOf = SitesInTreeOrder(Tips, NoOfSites, Threads);
  FTreeSiteOf.assign(FAlignmentSiteOf.size(), 0);
  for (int32_t j = 1; j <= NoOfSites; ++j)
    FTreeSiteOf[static_cast<size_t>(FAlignmentSiteOf[static_cast<size_t>(j)])] = j;
  RunOnThreads(Threads, [&](int32_t t, int32_t Team) {
    std::vector<int32_t> InAlignment;
    // Locals: the gap sets are bytes, and through the vectors every byte
    // stored made the loop read the tip, the order and each array again.
    const int32_t* const SiteOf = FAlignmentSiteOf.data();
    const int32_t L = NoOfSites, GapCode = Gap;
    for (int32_t i = t; i < n; i += Team) {
      TMLTreeNode& Tip = *Node[static_cast<size_t>(i)];
      InAlignment.assign(Tip.conf1.begin(), Tip.conf1.end());
      std::fill(Tip.site1.begin(), Tip.site1.end(), 0);
      const int32_t* const From = InAlignment.data();
      int32_t* const Conf = Tip.conf1.data();
      int32_t* const First = Tip.site1.data();
      uint8_t* const Set = Tip.g1.data();
      for (int32_t j = L; j >= 1; --j) {
        const int32_t c = From[SiteOf[j]];
        Conf[j] = c;
        First[c] = j;
        Set[j] = c == GapCode ? GapSetGap : GapSetResidue;
      }
    }
  });
}

std::vector<int32_t> TMLTree::SitesInTreeOrder(const std::vector<const int32_t*>& Tips, int32_t Sites,
                                               int32_t Threads) {
  std::vector<int32_t> Order(static_cast<size_t>(Sites) + 1);
  std::iota(Order.begin(), Order.end(), 0);
  const size_t n = Tips.size();
  if (n == 0 || Sites < 2) return Order;
  // Each column's codes side by side, one byte a code, the code most tips
  // show as 0: the sort then compares rows of bytes. Copied a few sites at a
  // time, so that the rows written stay in the cache.
  constexpr int32_t Codes = 32, Batch = 64;
  std::vector<uint8_t> Rows(static_cast<size_t>(Sites) * n);
  std::vector<uint8_t> Most(static_cast<size_t>(Sites) + 1, 0);
  std::atomic<bool> Bad{false};
  RunOnThreads(std::max(Threads, 1), [&](int32_t t, int32_t Team) {
    const TItemRange Range = ItemRangeOf(Sites, t, Team);
    // Locals, not the captured vectors and count: a byte stored may alias
    // anything, and the loops would read them again after every store.
    uint8_t* const Out = Rows.data();
    const int32_t* const* const Tip = Tips.data();
    uint8_t* const MostOf = Most.data();
    const size_t N = n;
    uint32_t Outside = 0;
    for (int64_t s0 = Range.First; s0 <= Range.Last; s0 += Batch) {
      const int64_t s1 = std::min<int64_t>(s0 + Batch - 1, Range.Last);
      for (size_t u = 0; u < N; ++u) {
        const int32_t* const TipCodes = Tip[u];
        uint8_t* const Column = Out + u;
        for (int64_t s = s0; s <= s1; ++s) {
          const uint32_t c = static_cast<uint32_t>(TipCodes[s]);
          Outside |= c >= static_cast<uint32_t>(Codes);
          Column[static_cast<size_t>(s - 1) * N] = static_cast<uint8_t>(c & (Codes - 1));
        }
      }
      for (int64_t s = s0; s <= s1; ++s) {
        uint8_t* const Row = Out + static_cast<size_t>(s - 1) * N;
        // Four counts side by side: one code after another would wait on
        // the count it just wrote.
        std::array<std::array<int32_t, Codes>, 4> Counts{};
        size_t u = 0;
        for (; u + 4 <= N; u += 4)
          for (size_t i = 0; i < 4; ++i) ++Counts[i][Row[u + i]];
        for (; u < N; ++u) ++Counts[0][Row[u]];
        std::array<int32_t, Codes> Count;
        for (int32_t c = 0; c < Codes; ++c) Count[c] = Counts[0][c] + Counts[1][c] + Counts[2][c] + Counts[3][c];
        const auto Top = static_cast<uint8_t>(std::max_element(Count.begin(), Count.end()) - Count.begin());
        // A select, not a branch: which tips show the code is not predictable.
        for (u = 0; u < N; ++u) Row[u] = Row[u] == Top ? uint8_t{0} : Row[u];
        MostOf[s] = Top;
      }
    }
    if (Outside) Bad.store(true, std::memory_order_relaxed);
  });
  if (Bad.load()) throw EZovaError("Developer error: a tip code outside 0..31 cannot be ordered");
  std::sort(Order.begin() + 1, Order.end(), [&](int32_t a, int32_t b) {
    if (Most[static_cast<size_t>(a)] != Most[static_cast<size_t>(b)])
      return Most[static_cast<size_t>(a)] < Most[static_cast<size_t>(b)];
    const int c =
        std::memcmp(Rows.data() + static_cast<size_t>(a - 1) * n, Rows.data() + static_cast<size_t>(b - 1) * n, n);
    return c != 0 ? c < 0 : a < b;
  });
  return Order;
}

std::vector<int32_t> TMLTree::FindColumnFirstSites() const {
  // The root pairs its children's numbers over all sites, so its
  // configurations are the distinct columns, numbered by first site.
  // Every column hashed tip by tip (each tip's codes read in site order,
  // not a column gathered across all tips), the sites in ranges on the
  // model's setup threads.
  const int32_t L = NoOfSites;
  std::vector<const int32_t*> Tips(static_cast<size_t>(NoOfSeqs));
  for (int32_t u = 0; u < NoOfSeqs; ++u) Tips[static_cast<size_t>(u)] = Node[static_cast<size_t>(u)]->conf1.data();
  std::vector<uint64_t> Hash(static_cast<size_t>(L) + 1, 0xcbf29ce484222325ull);
  RunOnThreads(FModel->SetupThreadsFor(static_cast<int64_t>(NoOfSeqs) * L), [&](int32_t t, int32_t Team) {
    const TItemRange Sites = ItemRangeOf(L, t, Team);
    uint64_t* H = Hash.data();
    for (const int32_t* Codes : Tips)
      for (int64_t s = Sites.First; s <= Sites.Last; ++s)
        H[s] = (H[s] ^ static_cast<uint32_t>(Codes[s])) * 0x100000001b3ull;
  });
  return ColumnFirstSites(Tips, L, Hash);
}

std::vector<int32_t> TMLTree::ColumnFirstSites(const std::vector<const int32_t*>& Tips, int32_t Sites,
                                               const std::vector<uint64_t>& Hash) {
  // A site whose hash was seen is a repeat of the site that showed it
  // first, if the columns are equal: all such pairs checked at once, tip by
  // tip (a tip's codes stay in the cache; a column's codes lie in as many
  // arrays as there are tips).
  std::unordered_map<uint64_t, int32_t> Seen;
  Seen.reserve(static_cast<size_t>(Sites));
  std::vector<int32_t> First, Repeat, Of;
  for (int32_t s = 1; s <= Sites; ++s) {
    const auto [It, New] = Seen.try_emplace(Hash[static_cast<size_t>(s)], s);
    if (New) {
      First.push_back(s);
    } else {
      Repeat.push_back(s);
      Of.push_back(It->second);
    }
  }
  bool Same = true;
  for (size_t u = 0; u < Tips.size() && Same; ++u) {
    const int32_t* Codes = Tips[u];
    for (size_t i = 0; i < Repeat.size(); ++i)
      if (Codes[Repeat[i]] != Codes[Of[i]]) {
        Same = false;
        break;
      }
  }
  if (Same) return First;
  // Two different columns of one hash: column by column, a different column
  // moving on to the next key.
  auto SameColumn = [&Tips](int32_t a, int32_t b) {
    for (const int32_t* Codes : Tips)
      if (Codes[a] != Codes[b]) return false;
    return true;
  };
  Seen.clear();
  First.clear();
  for (int32_t s = 1; s <= Sites; ++s)
    for (uint64_t h = Hash[static_cast<size_t>(s)];; ++h) {
      const auto [It, New] = Seen.try_emplace(h, s);
      if (New) First.push_back(s);
      if (New || SameColumn(It->second, s)) break;
    }
  return First;
}

void TMLTree::SetPartStarts() {
  const int32_t P = FConfParts;
  FPartStarts.assign(static_cast<size_t>(P) + 1, 1);
  FPartStarts[static_cast<size_t>(P)] = NoOfSites + 1;
  FPartsOnRootBlocks = true;
  if (P <= 1) return;
  std::vector<int32_t>& First = FColumnFirstSites;
  if (First.empty()) First = FindColumnFirstSites();
  // A part starts at its share of the sites, moved to the first site of the
  // nearest block of root configurations when that lies within a twentieth
  // of a part (columns that recur only late can put it far away).
  const int32_t C = static_cast<int32_t>(First.size()), Slack = NoOfSites / (20 * P);
  for (int32_t p = 1; p < P; ++p) {
    const int32_t Share = 1 + static_cast<int32_t>(static_cast<int64_t>(p) * NoOfSites / P);
    const auto Before = static_cast<int32_t>(std::lower_bound(First.begin(), First.end(), Share) - First.begin());
    const int32_t Block = (Before + clv::LnLBlock / 2) / clv::LnLBlock * clv::LnLBlock;
    int32_t Start = Share;
    if (Block > 0 && Block < C && std::abs(First[static_cast<size_t>(Block)] - Share) <= Slack &&
        First[static_cast<size_t>(Block)] > FPartStarts[static_cast<size_t>(p - 1)])
      Start = First[static_cast<size_t>(Block)];
    else
      FPartsOnRootBlocks = false;
    FPartStarts[static_cast<size_t>(p)] = Start;
  }
}

bool TMLTree::NumberLowerInBalancedParts(const std::vector<TMLTreeNode*>& Inner) {
  const int32_t P = FConfParts;
  if (P <= 1) return false;
  // The candidate starts: blocks of root configurations (SetPartStarts
  // found the columns' first sites), at most MaxCutCandidates of them.
  const std::vector<int32_t>& First = FColumnFirstSites;
  const int32_t Blocks = (static_cast<int32_t>(First.size()) - 1) / clv::LnLBlock;
  if (Blocks < P - 1) return false;
  const int32_t Step = (Blocks + MaxCutCandidates - 1) / MaxCutCandidates;
  std::vector<int32_t> Starts;
  for (int32_t b = Step; b <= Blocks; b += Step) Starts.push_back(First[static_cast<size_t>(b) * clv::LnLBlock]);
  TSplitRows Split(Starts, NoOfSites);
  const int32_t K = Split.Intervals();
  if (K < P) return false;
  // Every table numbered over all sites first, its rows counted for every
  // split; the root's is then done.
  std::vector<int32_t> Confs(Node.size(), 0);
  std::vector<char> Done(Node.size(), 0);
  auto IsDone = [&Done](const TMLTreeNode* v) { return v->OTU() || Done[static_cast<size_t>(v->index)] != 0; };
  RunNodePass(
      NoOfThreads, Inner, [&](const TMLTreeNode* v) { return IsDone(v->des1) && IsDone(v->des2); },
      [&](TMLTreeNode* v) {
        CheckAbort();
        SizeSiteArrays(*v, NoOfSites);
        const int32_t k = NumberLowerOverAllSites(*v, v->conf1.data());
        v->global1.clear();
        v->Spans1.clear();
        if (v == Root) {
          SetLowerTable(*v, k, false);
          return;
        }
        Confs[static_cast<size_t>(v->index)] = k;
        Split.Add(v->conf1.data(), k);
      },
      Done);
  // The root's configurations belong to the interval of their first site.
  std::vector<int64_t> Own(static_cast<size_t>(K), 0);
  for (const int32_t f : First) ++Own[static_cast<size_t>(Split.IntervalOf(f))];
  const std::vector<int32_t> Parts = LeastLargestSplit(Split.PartRows(Own), K, P);
  for (int32_t p = 1; p < P; ++p)
    FPartStarts[static_cast<size_t>(p)] = Starts[static_cast<size_t>(Parts[static_cast<size_t>(p)] - 1)];
  FPartsOnRootBlocks = true;
  // Then each table's numbers part by part.
  RunOnThreads(NoOfThreads, [&](int32_t t, int32_t Team) {
    thread_local std::vector<int32_t> Global;
    for (size_t i = static_cast<size_t>(t); i < Inner.size(); i += static_cast<size_t>(Team)) {
      TMLTreeNode& v = *Inner[i];
      if (&v == Root) continue;
      CheckAbort();
      Global.assign(v.conf1.begin(), v.conf1.end());
      SetLowerTable(v, NumberInParts(v, Global.data(), Confs[static_cast<size_t>(v.index)]), false);
    }
  });
  return true;
}

void TMLTree::InitSiteConfig() {
  for (int32_t i = NoOfSeqs; i < 2 * NoOfSeqs - 1; ++i) {
    TMLTreeNode& v = *Node[static_cast<size_t>(i)];
    // Every entry of the configurations is rewritten below.
    v.flag = false;
  }
  ResetSiteConfig();
}

void TMLTree::ResetSiteConfig() {
  // The numbering starts threads of its own: the pool's workers, polling
  // for their next job, would share their processors with them (at the end
  // of Laurasiatherian's fit on two threads the numbering took 4.4-6.1 ms
  // with them polling, 3.7-4.2 ms with them asleep).
  if (L0L1Thread) L0L1Thread->Rest();
  const int32_t n = NoOfSeqs;
  std::vector<TMLTreeNode*> Inner;
  for (int32_t i = n; i < 2 * n - 1; ++i) Inner.push_back(Node[static_cast<size_t>(i)].get());
  const int32_t Parts = std::clamp<int32_t>(NoOfThreads, 1, TComputeL0L1Thread::MaxParts);
  // As many parts as the threads where the sites allow, else as many as
  // get their sites (the other threads then help with jobs of no parts).
  FConfParts = std::clamp<int32_t>(NoOfSites / MinSitesPerPart, 1, Parts);
  SetPartStarts();
  const int32_t RowBytes = Root->Stride() * static_cast<int32_t>(sizeof(double));
  FPartGap = FConfParts > 1 ? (PartGapBytes + RowBytes - 1) / RowBytes : 0;
  std::vector<char> Done(static_cast<size_t>(2 * n), 0);
  auto IsDone = [&Done](const TMLTreeNode* v) { return v->OTU() || Done[static_cast<size_t>(v->index)] != 0; };
  try {
    if (!NumberLowerInBalancedParts(Inner))
      RunNodePass(
          NoOfThreads, Inner, [&](const TMLTreeNode* v) { return IsDone(v->des1) && IsDone(v->des2); },
          [&](TMLTreeNode* v) { ResetSiteConfig1OfNodeFast(v, false); }, Done);
    std::fill(Done.begin(), Done.end(), 0);
    RunNodePass(
        NoOfThreads, Inner, [&](const TMLTreeNode* v) { return v == Root || IsDone(v->anc); },
        [&](TMLTreeNode* v) { ResetSiteConfig0OfNodeFast(v); }, Done);
  } catch (const EAbort&) {
    throw;  // a user stop stays a user stop
  } catch (const std::exception& e) {
    throw EZovaError(std::string("Error in TMLTree.ResetSiteConfig: ") + UserErrorText(e));
  }
  for (TMLTreeNode* v : Inner) v->flag = true;
  if (FPartsOnRootBlocks && FConfParts > 1) {
    // Checked against the root's own numbering: a part that does not start
    // on a block of root configurations waits for the parts before it.
    const int32_t Confs = Root->NoOfConfs1;
    int32_t Bounds[TComputeL0L1Thread::MaxParts + 1];
    ConfParts(Root->site1, Root->Spans1, Confs, clv::LnLBlock, Bounds);
    for (int32_t p = 1; p < FConfParts && FPartsOnRootBlocks; ++p) {
      const int32_t i = Bounds[p] * clv::LnLBlock + 1;
      FPartsOnRootBlocks = i <= Confs && Root->site1[static_cast<size_t>(i)] == PartStart(p);
    }
  }

  const int32_t C = GetNoOfConfs();
  FInvKeyValid = false;
  ConfCount.assign(static_cast<size_t>(C) + 1, 0);
  ConfWeight.assign(static_cast<size_t>(C) + 1, 0);
  const std::vector<int32_t>& RootConf = Root->conf1;
  for (int32_t s = 1; s <= NoOfSites; ++s) ++ConfCount[static_cast<size_t>(RootConf[static_cast<size_t>(s)])];
  if (const PArrayOfInt* W = FModel->BootTable()) {
    if (static_cast<int64_t>(W->size()) < static_cast<int64_t>(NoOfSites) + 1)
      throw EZovaError(fmt::format("The site-weight table holds {} sites, but the sequences have {}",
                                   static_cast<int64_t>(W->size()) - 1, NoOfSites));
    for (int32_t s = 1; s <= NoOfSites; ++s)
      ConfWeight[static_cast<size_t>(RootConf[static_cast<size_t>(s)])] += (*W)[static_cast<size_t>(AlignmentSite(s))];
  }
  // The states each root configuration allows at every tip: an invariant
  // site may be in any of them (missing data and ambiguities included).
  const bool DNA = FModel->SeqDataType() == TSeqDataType::DNA;
  ConfInvMask.assign(static_cast<size_t>(C) + 1, DNA ? 0xFu : 0xFFFFFu);
  ConfAllGap.assign(static_cast<size_t>(C) + 1, 1);
  ConfInvMask[0] = 0;
  ConfAllGap[0] = 0;
  // The configurations in ranges on the tree's threads where the tips'
  // codes are many (200 x 10,000: 3-4 ms on one thread at every numbering,
  // half as long on four).
  RunOnThreads(ThreadsWorthStarting(static_cast<int64_t>(n) * C, NoOfThreads), [&](int32_t Part, int32_t Team) {
    const TItemRange Range = ItemRangeOf(C, Part, Team);
    MaskConfigurations(Node, n, DNA, Root->site1.data(), static_cast<int32_t>(Range.First),
                       static_cast<int32_t>(Range.Last), ConfInvMask.data(), ConfAllGap.data());
  });
  SubTaskProgress(100, "Iterating site configuration");
}

void TMLTree::ResetSiteConfig1OfNodeFast(TMLTreeNode* v, bool AllocTables) {
  if (v->OTU()) return;
  CheckAbort();
  SizeSiteArrays(*v, NoOfSites);
  // The pairs over all sites: the root's configurations, or below it the
  // numbers its parent pairs (which are its configurations on one part).
  const bool InParts = FConfParts > 1 && v != Root;
  thread_local std::vector<int32_t> Global;
  int32_t* Out = v->conf1.data();
  if (InParts) {
    Global.resize(static_cast<size_t>(NoOfSites) + 1);
    Out = Global.data();
  }
  int32_t k = NumberLowerOverAllSites(*v, Out);
  if (InParts) {
    k = NumberInParts(*v, Global.data(), k);
  } else {
    v->global1.clear();
    v->Spans1.clear();
  }
  SetLowerTable(*v, k, AllocTables);
  CheckAbort();
}

int32_t TMLTree::NumberLowerOverAllSites(const TMLTreeNode& v, int32_t* Out) const {
  TConfPairTable& Pairs = ConfPairs;
  Pairs.Reset(NoOfSites);
  // One new pair a site at most.
  ConfRep.resize(static_cast<size_t>(NoOfSites) + 1);
  const TMLTreeNode& A = *v.des1;
  const TMLTreeNode& B = *v.des2;
  Out[0] = 0;
  int32_t k = 0;
  for (int32_t s = 1; s <= NoOfSites; ++s) {
    bool IsNew;
    const int32_t c =
        Pairs.Find(static_cast<uint32_t>(A.GlobalConfAt(s)), static_cast<uint32_t>(B.GlobalConfAt(s)), IsNew);
    Out[s] = c;
    if (IsNew) {
      ConfRep[static_cast<size_t>(c)] = s;
      k = c;
    }
  }
  return k;
}

void TMLTree::SetLowerTable(TMLTreeNode& v, int32_t k, bool AllocTables) {
  // A table of the same size stays: its rows are all written again before
  // they are read (the tree's lower tables are recomputed after a new
  // numbering), and a table given back and taken anew costs a page fault per
  // page.
  if (!(k == v.NoOfConfs1 && v.HasL1())) {
    if (v.NoOfConfs1 > 0) v.DeallocNodeMem1();
    v.NoOfConfs1 = k;
    if (k > 0 && AllocTables) v.AllocNodeMem1();
  }
  AssignFirstSites(v.site1, ConfRep, k);
}

int32_t TMLTree::NumberInParts(TMLTreeNode& v, const int32_t* Global, int32_t Count) {
  // Each part numbers the configurations its sites show, in the order of
  // their first sites there, after the parts before it.
  thread_local std::vector<int32_t> PartOf, NumberOf;
  PartOf.assign(static_cast<size_t>(Count) + 1, -1);
  NumberOf.resize(static_cast<size_t>(Count) + 1);
  int32_t* Out = v.conf1.data();
  std::vector<int32_t>& Back = v.global1;
  Back.assign(1, 0);
  v.Spans1.resize(static_cast<size_t>(FConfParts));
  // At most one new number a site; this thread's scratch may not have
  // numbered this tree yet (the balanced parts number here on other threads).
  ConfRep.resize(static_cast<size_t>(NoOfSites) + 1);
  int32_t k = 0;
  for (int32_t p = 0; p < FConfParts; ++p) {
    v.Spans1[static_cast<size_t>(p)].First = k + 1;
    const int32_t End = p + 1 < FConfParts ? PartStart(p + 1) : NoOfSites + 1;
    for (int32_t s = PartStart(p); s < End; ++s) {
      const int32_t g = Global[s];
      if (PartOf[static_cast<size_t>(g)] != p) {
        PartOf[static_cast<size_t>(g)] = p;
        NumberOf[static_cast<size_t>(g)] = ++k;
        Back.push_back(g);
        ConfRep[static_cast<size_t>(k)] = s;
      }
      Out[s] = NumberOf[static_cast<size_t>(g)];
    }
    v.Spans1[static_cast<size_t>(p)].Last = k;
  }
  return SpreadParts(v.Spans1, Out, ConfRep, &Back);
}

int32_t TMLTree::SpreadParts(std::vector<TRowSpan>& Spans, int32_t* Conf, std::vector<int32_t>& First,
                             std::vector<int32_t>* Back) const {
  const int32_t P = static_cast<int32_t>(Spans.size()), Count = Spans.back().Last;
  // A table of few rows takes at most its own size again.
  const int32_t Gap = std::min(FPartGap, std::max(1, Count / std::max(P - 1, 1)));
  const size_t Size = static_cast<size_t>(Count) + static_cast<size_t>(P - 1) * static_cast<size_t>(Gap) + 1;
  for (int32_t p = 1; p < P; ++p) {
    const int32_t End = p + 1 < P ? PartStart(p + 1) : NoOfSites + 1;
    for (int32_t s = PartStart(p); s < End; ++s) Conf[s] += p * Gap;
  }
  First.resize(std::max(First.size(), Size));
  if (Back) Back->resize(Size);
  // From the last part down, each moved on before the part below it: no
  // number is overwritten before it has moved.
  for (int32_t p = P - 1; p >= 1; --p) {
    TRowSpan& r = Spans[static_cast<size_t>(p)];
    const int32_t By = p * Gap;
    for (int32_t c = r.Last; c >= r.First; --c) {
      First[static_cast<size_t>(c + By)] = First[static_cast<size_t>(c)];
      if (Back) (*Back)[static_cast<size_t>(c + By)] = (*Back)[static_cast<size_t>(c)];
    }
    // The gap before the part: numbers no site shows.
    for (int32_t c = Spans[static_cast<size_t>(p - 1)].Last + By - Gap + 1; c < r.First + By; ++c) {
      First[static_cast<size_t>(c)] = 0;
      if (Back) (*Back)[static_cast<size_t>(c)] = 0;
    }
    r.First += By;
    r.Last += By;
  }
  return Spans.back().Last;
}

void TMLTree::ResetSiteConfig0OfNodeFast(TMLTreeNode* v) {
  if (v->OTU()) return;
  CheckAbort();
  SizeSiteArrays(*v, NoOfSites);
  int32_t k = 0;
  std::vector<int32_t>& Out = v->conf0();
  if (v == Root) {
    k = v->NoOfConfs1;
    CopyFirstSites(v->site1, k, ConfRep);
    Out = v->conf1;
    v->Spans0.clear();
  } else if (v->anc == Root && (FConfParts <= 1 || !v->GetSisterNode()->OTU())) {
    // The sister's lower table, numbered in parts with their gaps: more
    // numbers than sites.
    const TMLTreeNode* t = v->GetSisterNode();
    k = t->NoOfConfs1;
    CopyFirstSites(t->site1, k, ConfRep);
    Out = t->conf1;
    v->Spans0 = t->Spans1;
  } else {
    // One new pair a site at most; SpreadParts grows it for the gaps.
    ConfRep.resize(static_cast<size_t>(NoOfSites) + 1);
    TConfPairTable& Pairs = ConfPairs;
    Pairs.Reset(NoOfSites);
    // Below the root a tip sister's codes alone, numbered in each part too
    // (its own codes are the same in every part): so every upper table is
    // in parts, and a part's rows are read only by its own thread.
    const int32_t* a = v->anc == Root ? nullptr : v->anc->conf0().data();
    const int32_t* b = v->GetSisterNode()->conf1.data();
    // Numbers are per node and per side (upper tables here), so the pair of
    // configurations alone decides; every part numbers its own.
    int32_t Part = 1, NextPart = FConfParts <= 1 ? NoOfSites + 1 : PartStart(1);
    // The pair table numbers on across the parts: a part's numbers follow
    // the part's before it.
    v->Spans0.assign(FConfParts > 1 ? static_cast<size_t>(FConfParts) : 0, TRowSpan());
    for (int32_t s = 1; s <= NoOfSites; ++s) {
      if (s == NextPart) {
        Pairs.NewPart();
        v->Spans0[static_cast<size_t>(Part - 1)].Last = k;
        v->Spans0[static_cast<size_t>(Part)].First = k + 1;
        NextPart = ++Part < FConfParts ? PartStart(Part) : NoOfSites + 1;
      }
      bool IsNew;
      const int32_t c = Pairs.Find(a ? static_cast<uint32_t>(a[s]) : 0u, static_cast<uint32_t>(b[s]), IsNew);
      Out[static_cast<size_t>(s)] = c;
      if (IsNew) ConfRep[static_cast<size_t>(c)] = s;
      k = std::max(k, c);
    }
    if (!v->Spans0.empty()) {
      v->Spans0.back().Last = k;
      k = SpreadParts(v->Spans0, Out.data(), ConfRep, nullptr);
    }
  }
  v->DeallocNodeMem0();
  AssignFirstSites(v->site0, ConfRep, k);
  v->NoOfConfs0 = k;
  if (v == Root) {
    v->AllocNodeMem0();
    const int32_t n = v->NoOfRates * v->NoOfStates;
    for (int32_t j = 1; j <= v->NoOfConfs0; ++j) std::fill(v->L0Row(j), v->L0Row(j) + n, 1.0);
  }
  ResetGOfNode(v);
  CheckAbort();
}

void TMLTree::ResetGOfNode(TMLTreeNode* v) {
  CheckAbort();
  if (v->OTU()) return;
  const std::vector<uint8_t>& d1 = v->des1->g();
  const std::vector<uint8_t>& d2 = v->des2->g();
  if (v == Root) {
    v->g1 = d1;
    v->g2() = d2;
    return;
  }
  const std::vector<uint8_t>& u = v->anc->des1 == v ? v->anc->g2() : v->anc->g1;
  auto Fitch = [](uint8_t x, uint8_t y) {
    const uint8_t a = x & y;
    return a ? a : static_cast<uint8_t>(x | y);
  };
  // Pointers of their own, the outputs apart from the inputs (other
  // nodes' sets): through the vectors, every byte stored may alias the
  // vectors themselves, and the loop read them all again after each one.
  const uint8_t* __restrict A = d1.data();
  const uint8_t* __restrict B = d2.data();
  const uint8_t* __restrict U = u.data();
  uint8_t* __restrict O1 = v->g1.data();
  uint8_t* __restrict O2 = v->g2().data();
  const int32_t L = NoOfSites;
  for (int32_t s = 1; s <= L; ++s) {
    O1[s] = Fitch(A[s], U[s]);
    O2[s] = Fitch(B[s], U[s]);
  }
}

}  // namespace zova
