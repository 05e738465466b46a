/*
 * Fills the header by comparing or accumulating the characters in each column of the rows.
 * ComputeHeaderSites cuts the requested sites into blocks and hands each block to the routine for
 * the style and data type. The consensus routines first gather masks or counts over the rows in
 * Acc, then turn each site's total into one character. The lookup tables are constant and the
 * scratch vector belongs to one call. The function installed for the loader goes through the same
 * code one block at a time, so it can report progress and stop between blocks.
 */
#include "alignment/align_header.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "common/errors.h"
#include "formats/raw_fasta_loader.h"

namespace zova {
namespace {

// Bounds the scratch memory, at most 2048 * 21 counters for the protein majority, and sets how
// often the loader function looks at the clock.
constexpr int64_t SiteBlock = 2048;

char Upper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

// Nucleotide masks: A 1, T/U 2, C 4, G 8, IUPAC codes their unions, '-' 16.
constexpr std::array<uint8_t, 256> MakeNucMasks() {
  // Zero-filled, so a character missing from the list below has mask 0 and adds nothing to a
  // consensus.
  std::array<uint8_t, 256> m{};
  const char from[] = "ATUCGRYSWKMBDHVN-";
  const uint8_t to[] = {1, 2, 2, 4, 8, 9, 6, 12, 3, 10, 5, 14, 11, 7, 13, 15, 16};
  for (int i = 0; from[i]; ++i) {
    m[static_cast<uint8_t>(from[i])] = to[i];
    if (from[i] >= 'A' && from[i] <= 'Z') m[static_cast<uint8_t>(from[i] - 'A' + 'a')] = to[i];
  }
  return m;
}
constexpr std::array<uint8_t, 256> NucMask = MakeNucMasks();
// Turns a mask back into a character: A with G is 1 | 8 = 9, which reads R. T and U share mask 2
// and come out as T; mask 0, no known character, reads N.
constexpr char NucMaskChar[17] = {'N', 'A', 'T', 'W', 'C', 'M', 'Y', 'H', 'G', 'R', 'K', 'D', 'S', 'V', 'B', 'N', '-'};

constexpr char AminoOrder[] = "ACDEFGHIKLMNPQRSTVWY-";
constexpr std::array<int8_t, 256> MakeAminoIndex() {
  std::array<int8_t, 256> m{};
  // Characters outside AminoOrder, X and * among them, must not keep index 0, or they would count
  // as A.
  for (auto& x : m) x = -1;
  for (int i = 0; AminoOrder[i]; ++i) {
    m[static_cast<uint8_t>(AminoOrder[i])] = static_cast<int8_t>(i);
    if (AminoOrder[i] >= 'A' && AminoOrder[i] <= 'Z')
      m[static_cast<uint8_t>(AminoOrder[i] - 'A' + 'a')] = static_cast<int8_t>(i);
  }
  return m;
}
constexpr std::array<int8_t, 256> AminoIndex = MakeAminoIndex();

// A mask above 16 mixes a gap with bases, as A with '-' gives 17, and reads N.
char NucCode(uint32_t Mask) { return Mask <= 16 ? NucMaskChar[Mask] : 'N'; }

// Takes each site as conserved, then clears those where a later row differs from the first row,
// the reference. Rows must not be empty.
void Conserved(const TSequenceList& Rows, int64_t A, int64_t B, std::string& Header) {
  const std::string& row0 = Rows.GetItems(0)->GetSeqData();
  const auto n0 = static_cast<int64_t>(row0.size());
  for (int64_t s = A; s <= B; ++s) Header[static_cast<size_t>(s - 1)] = '*';
  const int64_t end0 = std::min(B, n0);
  for (int32_t i = 1; i < Rows.Count(); ++i) {
    const std::string& row = Rows.GetItems(i)->GetSeqData();
    const int64_t end = std::min<int64_t>(end0, static_cast<int64_t>(row.size()));
    for (int64_t s = A; s <= end; ++s) {
      const auto k = static_cast<size_t>(s - 1);
      if (Upper(row[k]) != Upper(row0[k])) Header[k] = '\0';
    }
  }
}

void StrictDNA(const TSequenceList& Rows, int64_t A, int64_t B, std::string& Header, std::vector<uint32_t>& Acc) {
  // Acc is reused from block to block, so it has to be zeroed as well as sized.
  Acc.assign(static_cast<size_t>(B - A + 1), 0);
  for (const auto& seq : Rows.Items()) {
    const std::string& row = seq->GetSeqData();
    const int64_t end = std::min<int64_t>(B, static_cast<int64_t>(row.size()));
    for (int64_t s = A; s <= end; ++s) Acc[static_cast<size_t>(s - A)] |= NucMask[static_cast<uint8_t>(row[s - 1])];
  }
  for (int64_t s = A; s <= B; ++s) Header[static_cast<size_t>(s - 1)] = NucCode(Acc[static_cast<size_t>(s - A)]);
}

void StrictProtein(const TSequenceList& Rows, int64_t A, int64_t B, std::string& Header, std::vector<uint32_t>& Acc) {
  Acc.assign(static_cast<size_t>(B - A + 1), 0);
  for (const auto& seq : Rows.Items()) {
    const std::string& row = seq->GetSeqData();
    const int64_t end = std::min<int64_t>(B, static_cast<int64_t>(row.size()));
    for (int64_t s = A; s <= end; ++s) {
      const int8_t k = AminoIndex[static_cast<uint8_t>(row[s - 1])];
      if (k >= 0) Acc[static_cast<size_t>(s - A)] |= 1u << k;
    }
  }
  for (int64_t s = A; s <= B; ++s) {
    const uint32_t m = Acc[static_cast<size_t>(s - A)];
    char c = 'X';
    // A power of two means that one kind of character was seen, and its bit number is its place in
    // AminoOrder: 1 << 2 gives D. Mixed and empty sites stay X.
    if (m != 0 && (m & (m - 1)) == 0) c = AminoOrder[__builtin_ctz(m)];
    Header[static_cast<size_t>(s - 1)] = c;
  }
}

// Majority weights: an unambiguous base 4, two-base codes 2 to each, three-base codes 1 to each.
void AddNucWeights(uint32_t Mask, uint32_t* Counts) {
  static constexpr uint8_t Bits[4] = {1, 2, 4, 8};  // A T C G
  if (Mask == 16) {
    Counts[4] += 4;
    return;
  }
  const int n = __builtin_popcount(Mask);
  // An N or an unknown character favours no base, so it casts no vote.
  if (n == 0 || n == 4) return;
  const uint32_t w = n == 1 ? 4 : (n == 2 ? 2 : 1);
  for (int b = 0; b < 4; ++b)
    if (Mask & Bits[b]) Counts[b] += w;
}

void MajorityDNA(const TSequenceList& Rows, int64_t A, int64_t B, std::string& Header, std::vector<uint32_t>& Acc) {
  Acc.assign(static_cast<size_t>(B - A + 1) * 5, 0);
  for (const auto& seq : Rows.Items()) {
    const std::string& row = seq->GetSeqData();
    const int64_t end = std::min<int64_t>(B, static_cast<int64_t>(row.size()));
    for (int64_t s = A; s <= end; ++s)
      AddNucWeights(NucMask[static_cast<uint8_t>(row[s - 1])], &Acc[static_cast<size_t>(s - A) * 5]);
  }
  static constexpr uint32_t Masks[5] = {1, 2, 4, 8, 16};
  for (int64_t s = A; s <= B; ++s) {
    const uint32_t* c = &Acc[static_cast<size_t>(s - A) * 5];
    uint32_t best = 0, code = 0;
    for (int k = 0; k < 5; ++k) {
      // A higher count restarts the code and an equal one joins it: A and G at 4 each give mask 9,
      // R. A gap has to win outright, hence k < 4. Where nothing was counted the four bases tie at
      // 0 and the site reads N.
      if (c[k] > best) {
        best = c[k];
        code = Masks[k];
      } else if (c[k] == best && k < 4) {
        code |= Masks[k];
      }
    }
    Header[static_cast<size_t>(s - 1)] = NucCode(code);
  }
}

void MajorityProtein(const TSequenceList& Rows, int64_t A, int64_t B, std::string& Header,
                     std::vector<uint32_t>& Acc) {
  Acc.assign(static_cast<size_t>(B - A + 1) * 21, 0);
  for (const auto& seq : Rows.Items()) {
    const std::string& row = seq->GetSeqData();
    const int64_t end = std::min<int64_t>(B, static_cast<int64_t>(row.size()));
    for (int64_t s = A; s <= end; ++s) {
      const int8_t k = AminoIndex[static_cast<uint8_t>(row[s - 1])];
      if (k >= 0) ++Acc[static_cast<size_t>(s - A) * 21 + static_cast<size_t>(k)];
    }
  }
  for (int64_t s = A; s <= B; ++s) {
    const uint32_t* c = &Acc[static_cast<size_t>(s - A) * 21];
    uint32_t best = 0;
    int place = -1;
    bool tie = false;
    for (int k = 0; k < 21; ++k) {
      if (c[k] > best) {
        best = c[k];
        place = k;
        tie = false;
      } else if (c[k] == best && best > 0) {
        // Tied residues have no shared code, so the site becomes X unless a later count is higher:
        // 2, 2, 3 gives the third. Gaps compete like residues.
        tie = true;
      }
    }
    Header[static_cast<size_t>(s - 1)] = (place < 0 || tie) ? 'X' : AminoOrder[place];
  }
}

}  // namespace

void ComputeHeaderSites(const TSequenceList& Rows, bool IsDNA, TFixedRowStyle Style, int64_t First, int64_t Last,
                        std::string& Header) {
  if (Rows.IsEmpty() || First > Last) return;
  std::vector<uint32_t> acc;
  // Sites 1 to 5000 run as 1..2048, 2049..4096 and 4097..5000. First is raised to 1 if lower, but
  // Last is not clipped, so Header must reach it.
  for (int64_t a = std::max<int64_t>(First, 1); a <= Last; a += SiteBlock) {
    const int64_t b = std::min(Last, a + SiteBlock - 1);
    switch (Style) {
      case frConserved:
        Conserved(Rows, a, b, Header);
        break;
      case frStrictConsensus:
        IsDNA ? StrictDNA(Rows, a, b, Header, acc) : StrictProtein(Rows, a, b, Header, acc);
        break;
      case frMajorityConsensus:
        IsDNA ? MajorityDNA(Rows, a, b, Header, acc) : MajorityProtein(Rows, a, b, Header, acc);
        break;
    }
  }
}

void InstallAlignmentSiteHeaderFunc() {
  SetSiteHeaderFunc([](const TSequenceList& Rows, std::string& Header, const TRunStatusProc& Status,
                       const TCheckAbortFunc& CheckAbort) {
    // The caller sizes Header beforehand. An empty one skips the loop, and with it the division by
    // length.
    const auto length = static_cast<int64_t>(Header.size());
    auto last = std::chrono::steady_clock::now();
    for (int64_t a = 1; a <= length; a += SiteBlock) {
      const int64_t b = std::min(length, a + SiteBlock - 1);
      ComputeHeaderSites(Rows, Rows.IsDNA, frConserved, a, b, Header);
      const auto now = std::chrono::steady_clock::now();
      if (now - last > std::chrono::milliseconds(200)) {
        last = now;
        // Blocks finished before the abort stay written in Header.
        if (CheckAbort && CheckAbort()) throw EAbort("thread aborted");
        // Adding half the length rounds to the nearest percent: site 2048 of 10000 gives 209800 /
        // 10000 = 20.
        if (Status) Status("Status", "computing site conservation " + std::to_string((100 * b + length / 2) / length));
      }
    }
  });
}

}  // namespace zova
