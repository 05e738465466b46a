/*
 * Turns per-taxon site codes into the bit planes that parsimony engines count on, 64 sites to a
 * word. Codes come from borrowed rows or from text coded into buffers that TParsimTextMaps owns;
 * either way they are read through a TParsimMapRows view. PackTaxonStates writes that view out in
 * blocks of one word per state, and UnpackStateSet reads the same layout back. TWeightPlanes
 * slices site weights in a similar way, but by binary digit and with each plane stored whole.
 */
#include "parsimony/parsim_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/char_codes.h"
#include "common/errors.h"
#include "data/data_subsets.h"

namespace zova {

namespace {

void CheckSites(int32_t NoOfSites) {
  if (NoOfSites < 0) throw EZovaError("The number of sites cannot be negative");
}

}  // namespace

TParsimMapRows TParsimMapRows::FromBytes(std::vector<const uint8_t*> Rows, int32_t NoOfSites) {
  CheckSites(NoOfSites);
  // Code() indexes the rows unchecked, so a null pointer has to be refused here; the message
  // counts sequences from 1.
  for (size_t i = 0; i < Rows.size(); ++i)
    if (!Rows[i]) throw EZovaError("Parsimony data: sequence " + std::to_string(i + 1) + " is missing");
  TParsimMapRows R;
  R.FBytes = std::move(Rows);
  R.FNoOfSites = NoOfSites;
  R.FIsAmino = false;
  return R;
}

TParsimMapRows TParsimMapRows::FromWords(std::vector<const int32_t*> Rows, int32_t NoOfSites) {
  CheckSites(NoOfSites);
  for (size_t i = 0; i < Rows.size(); ++i)
    if (!Rows[i]) throw EZovaError("Parsimony data: sequence " + std::to_string(i + 1) + " is missing");
  TParsimMapRows R;
  R.FWords = std::move(Rows);
  R.FNoOfSites = NoOfSites;
  R.FIsAmino = true;
  return R;
}

TParsimMapRows TParsimMapRows::FromRowList(const TSeqRowList& List, int32_t NoOfSites) {
  if (List.IsWide()) {
    std::vector<const int32_t*> Rows;
    for (int32_t i = 0; i < List.Count(); ++i) Rows.push_back(List.WideRow(i));
    return FromWords(std::move(Rows), NoOfSites);
  }
  std::vector<const uint8_t*> Rows;
  for (int32_t i = 0; i < List.Count(); ++i) Rows.push_back(List.Row(i));
  return FromBytes(std::move(Rows), NoOfSites);
}

TParsimTextMaps::TParsimTextMaps(const std::vector<std::string>& Seqs, bool IsAmino) {
  const size_t m = Seqs.empty() ? 0 : Seqs.front().size();
  for (size_t i = 0; i < Seqs.size(); ++i)
    if (Seqs[i].size() != m)
      throw EZovaError("Sequence " + std::to_string(i + 1) + " has " + std::to_string(Seqs[i].size()) +
                       " sites; the first has " + std::to_string(m));
  const int32_t NoOfSites = static_cast<int32_t>(m);
  if (IsAmino) {
    std::vector<const int32_t*> Rows;
    for (const auto& S : Seqs) {
      // The row pointers stay valid while the outer vector grows: reallocation moves the inner
      // vectors, and a moved vector keeps its heap buffer.
      auto& W = FWords.emplace_back(m);
      for (size_t s = 0; s < m; ++s) {
        // c & (c - 1) clears the lowest set bit, so it is zero only for a single state: 4 & 3 is 0
        // and stays, 6 & 5 is 4 and becomes pmResiX.
        const int32_t c = AminoToParsimMap(S[s]);
        // Only the twenty residues are states of their own; B, Z, X, gaps: unknown.
        W[s] = (c > 0 && (c & (c - 1)) == 0 && c <= pmResiY) ? c : pmResiX;
      }
      Rows.push_back(W.data());
    }
    FRows = TParsimMapRows::FromWords(std::move(Rows), NoOfSites);
  } else {
    std::vector<const uint8_t*> Rows;
    for (const auto& S : Seqs) {
      auto& B = FBytes.emplace_back(m);
      for (size_t s = 0; s < m; ++s) {
        const uint8_t c = NucToParsimMap(S[s]);
        B[s] = (c == 0 || c > 15) ? uint8_t{15} : c;
      }
      Rows.push_back(B.data());
    }
    FRows = TParsimMapRows::FromBytes(std::move(Rows), NoOfSites);
  }
}

// Memory from std::aligned_alloc must go back through std::free; the default delete[] would not
// match it.
void TAlignedWords::TFree::operator()(uint64_t* p) const { std::free(p); }

void TAlignedWords::Resize(size_t Count) {
  // The old block is released first, so a failed allocation leaves the object empty with size 0.
  FData.reset();
  FSize = 0;
  if (Count == 0) return;
  // The byte count is rounded up to a multiple of the alignment, as aligned_alloc expects: 9 words
  // are 72 bytes and take 128, while Size() still reports 9.
  const size_t Bytes = ((Count * sizeof(uint64_t) + 63) / 64) * 64;
  auto* p = static_cast<uint64_t*>(std::aligned_alloc(64, Bytes));
  if (!p) throw EOutOfMemory();
  std::memset(p, 0, Bytes);
  FData.reset(p);
  FSize = Count;
}

void PackTaxonStates(const TParsimMapRows& Rows, int32_t Taxon, std::span<const int32_t> Sites, uint64_t* Out) {
  const int32_t P = Rows.NoOfStatePlanes();
  const int32_t m = static_cast<int32_t>(Sites.size());
  const int32_t NB = NoOfSiteBlocks(m);
  const uint32_t Mask = Rows.StateMask();
  for (int32_t b = 0; b < NB; ++b) {
    // Block b holds P consecutive words, word p carrying state p for sites b * 64 to b * 64 + 63.
    uint64_t* o = Out + static_cast<int64_t>(b) * P;
    for (int p = 0; p < P; ++p) o[p] = 0;
    for (int32_t j = 0; j < 64; ++j) {
      const int32_t k = b * 64 + j;
      // Positions past the last site get every state, so they read as missing data. With 70 sites
      // there are two blocks, and positions 70 to 127 are such padding.
      uint32_t c = k < m ? (Rows.Code(Taxon, Sites[static_cast<size_t>(k)]) & Mask) : Mask;
      if (c == 0) c = Mask;  // a code without state bits reads as unknown
      // Visits only the set bits, lowest first: code 6 sets bit j in planes 1 and 2, then c
      // reaches 0.
      while (c) {
        const int p = __builtin_ctz(c);
        o[p] |= uint64_t{1} << j;
        c &= c - 1;
      }
    }
  }
}

uint32_t UnpackStateSet(const uint64_t* Sets, int32_t P, int32_t k) {
  // For k = 70 and P = 4 this is word 4, the start of block 1, and the site is bit 6 of words 4 to
  // 7.
  const uint64_t* o = Sets + static_cast<int64_t>(k / 64) * P;
  const int32_t j = k % 64;
  uint32_t s = 0;
  for (int p = 0; p < P; ++p) s |= static_cast<uint32_t>((o[p] >> j) & 1u) << p;
  return s;
}

void TWeightPlanes::Clear() {
  FPlanes.clear();
  FK = 0;
  FAllZero = false;
}

void TWeightPlanes::Set(std::span<const int32_t> Weights) {
  Clear();
  if (Weights.empty()) return;
  int32_t Max = 0;
  for (int32_t w : Weights) {
    if (w < 0) throw EZovaError("A site weight cannot be negative");
    Max = std::max(Max, w);
  }
  const int32_t m = static_cast<int32_t>(Weights.size());
  const int32_t NB = NoOfSiteBlocks(m);
  if (Max == 0) {
    // All-zero weights need no binary digits, so FK stays 0; the zero plane and FAllZero keep them
    // distinct from having no weights at all.
    FZero.assign(static_cast<size_t>(NB), 0);
    FAllZero = true;
    return;
  }
  int32_t K = 0;
  while ((Max >> K) != 0) ++K;
  FPlanes.assign(static_cast<size_t>(K) * NB, 0);
  // Plane k starts at word k * NB. With NB = 2, weight 5 at site 70 sets bit 6 of words 1 and 5,
  // for digits 0 and 2.
  for (int32_t s = 0; s < m; ++s)
    for (int32_t k = 0; k < K; ++k)
      if ((Weights[static_cast<size_t>(s)] >> k) & 1) FPlanes[static_cast<size_t>(k) * NB + s / 64] |= uint64_t{1} << (s % 64);
  FK = K;
}

}  // namespace zova
