/*
 * Derives per-codon and per-pair tables from a 64-letter genetic code. A codon is a number from 0
 * to 63 with two bits per base, the first position highest and U, C, A, G as 0 to 3. SetCodeTable
 * comes first; redundancies are then built on demand, while the synonymous-site table and the pair
 * matrices must be generated explicitly before they are read. Pair counts share two square
 * matrices, one for transitions and one for transversions: the cell [higher codon][lower codon]
 * holds synonymous changes and the mirrored cell nonsynonymous ones.
 */
#include "data/codons.h"

#include <fmt/format.h>

#include <algorithm>

#include "common/char_codes.h"
#include "common/error_handling.h"
#include "common/string_list.h"
#include "table_writer/excel_write.h"

namespace zova {

namespace {

constexpr char ClassNameCodonInfo[] = "TCodonInfo";

[[noreturn]] void Fail(const std::string& Msg) { RaiseErrorMessage(HC_Unexpected_Error, Msg); }

// Positions 0, 1 and 2 sit at shifts 4, 2 and 0. Codon 35 is binary 10 00 11, so its bases are 2,
// 0, 3, which is AUG.
inline int32_t BaseOf(uint8_t Codon, int32_t Pos) { return (Codon >> (4 - 2 * Pos)) & 3; }

// Clears the two bits of the position, then puts the new base there: codon 35 (AUG) with base 2 at
// position 2 becomes 34 (AUA).
inline uint8_t WithBase(uint8_t Codon, int32_t Pos, int32_t Base) {
  const int32_t shift = 4 - 2 * Pos;
  return static_cast<uint8_t>(((Codon & ~(3 << shift)) | (Base << shift)) & 0x3F);
}

// A-G (2-3) and C-T (1-0) are transitions.
inline bool IsTransition(int32_t B1, int32_t B2) { return (B1 ^ B2) == 1; }

inline bool ValidPos(int32_t Pos) { return Pos >= 0 && Pos <= 2; }

}  // namespace

// ---------------------------------------------------------------------------
// TCodons

TCodons::TCodons() { FCodeTable.fill('*'); }

void TCodons::SetCodeTable(std::string_view CodeTable) {
  // Dropped before the length check, so after a failed call the queries that need a table refuse
  // to run instead of answering from the previous code.
  FHasCodeTable = false;
  if (CodeTable.size() != 64) Fail("Invalid code table: " + std::string(CodeTable));
  std::array<char, 64> table;
  for (size_t i = 0; i < 64; ++i) {
    const char c = CodeTable[i];
    // Letters are stored in upper case, and whatever is not an unambiguous amino acid becomes a
    // stop. Later comparisons can therefore test plain equality and '*'.
    table[i] = IsUnambiguousAminoAcid(c) ? static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c) : '*';
  }
  // Compared after normalization, so the same code in lower case does not count as a change and
  // the costly tables survive.
  const bool changed = table != FCodeTable;
  FCodeTable = table;
  FHasCodeTable = true;
  FRedundancyGenerated = false;
  // Tables computed for another code would be silently stale.
  if (changed) {
    FExtRedundancyGenerated = false;
    CodeTableChanged();
  }
}

char TCodons::GetAminoAcid(uint8_t Codon) const {
  if (!FHasCodeTable || Codon > 63) Fail("");
  return FCodeTable[Codon];
}

char TCodons::GetIntAminoAcid(int32_t Codon) const {
  if (!FHasCodeTable || Codon < 0 || Codon > 63) Fail("");
  return FCodeTable[static_cast<size_t>(Codon)];
}

std::string TCodons::MakeCodonString(uint8_t Codon) {
  // The order of the letters is the base numbering itself and must match the codes used by
  // IsTransition.
  static constexpr char Letters[] = "UCAG";
  return {Letters[BaseOf(Codon, 0)], Letters[BaseOf(Codon, 1)], Letters[BaseOf(Codon, 2)]};
}

// Gives 0 to 3. DiffOf scales its averages by this number.
int32_t TCodons::NoOfDifferences(uint8_t Codon1, uint8_t Codon2) const {
  int32_t n = 0;
  for (int32_t pos = 0; pos < 3; ++pos)
    if ((Codon1 & FPosMask[pos]) != (Codon2 & FPosMask[pos])) ++n;
  return n;
}

int32_t TCodons::BaseAt(uint8_t Codon, int32_t Pos) const {
  if (!ValidPos(Pos) || Codon > 63) Fail("");
  return (Codon & FPosMask[Pos]) >> FPosShift[Pos];
}

// Returns Codon1 with the base of Codon2 at Pos, one step on the way from one to the other: AUG
// towards GCC at position 0 gives GUG.
uint8_t TCodons::MutateTo(uint8_t Codon1, uint8_t Codon2, int32_t Pos) const {
  if (!ValidPos(Pos)) Fail("");
  const int32_t mask = FPosMask[Pos];
  return static_cast<uint8_t>(((Codon2 & mask) | (Codon1 & ~mask)) & FCodonMask);
}

// Gives 0 for equal bases, -1 for a transition and 1 for a transversion. A position outside 0 to 2
// also gives 0, so the predicates below answer false for it instead of failing.
int32_t TCodons::CppCompareCodonPos(uint8_t Codon1, uint8_t Codon2, int32_t Pos) const {
  if (!ValidPos(Pos)) return 0;
  const int32_t b1 = BaseOf(Codon1, Pos);
  const int32_t b2 = BaseOf(Codon2, Pos);
  if (b1 == b2) return 0;
  return IsTransition(b1, b2) ? -1 : 1;
}

bool TCodons::IsDifferent(uint8_t Codon1, uint8_t Codon2, int32_t Pos) const {
  return CppCompareCodonPos(Codon1, Codon2, Pos) != 0;
}
bool TCodons::IsTsDiff(uint8_t Codon1, uint8_t Codon2, int32_t Pos) const {
  return CppCompareCodonPos(Codon1, Codon2, Pos) == -1;
}
bool TCodons::IsTvDiff(uint8_t Codon1, uint8_t Codon2, int32_t Pos) const {
  return CppCompareCodonPos(Codon1, Codon2, Pos) == 1;
}

// Recodes the comparison as 0 equal, 1 transition, 2 transversion.
int32_t TCodons::DiffType(uint8_t Codon1, uint8_t Codon2, int32_t Pos) const {
  switch (CppCompareCodonPos(Codon1, Codon2, Pos)) {
    case -1:
      return 1;
    case 1:
      return 2;
    default:
      return 0;
  }
}

// Counts the bases at Pos that keep the amino acid, the codon's own included, but gives 0 rather
// than 1 when no other base does. Results are thus 0, 2, 3 or 4. In the standard code the third
// position gives 4 for GGU, 3 for AUU and 0 for AUG.
int32_t TCodons::CppRedundancyAt(std::string_view CodeTable, uint8_t Codon, int32_t Pos) const {
  if (!ValidPos(Pos) || Codon > 63 || CodeTable.size() < 64) return 0;
  const char aa = CodeTable[Codon];
  const int32_t own = BaseOf(Codon, Pos);
  int32_t count = 0;
  for (int32_t b = 0; b < 4; ++b) {
    if (b == own) continue;
    const char other = CodeTable[WithBase(Codon, Pos, b)];
    // Stops never match each other, so a stop codon has redundancy 0 at each position.
    if (other != '*' && other == aa) ++count;
  }
  return count == 0 ? 0 : count + 1;
}

// Splits the twofold case by the kind of change: 2 when the synonymous neighbour is a transition
// away, 1 when it is a transversion. In the standard code UUU at the third position gives 2 (UUC),
// and CGA at the first gives 1 (AGA). The values 0, 3 and 4 pass through.
int32_t TCodons::CppExtRedundancyAt(std::string_view CodeTable, uint8_t Codon, int32_t Pos) const {
  const int32_t plain = CppRedundancyAt(CodeTable, Codon, Pos);
  if (plain != 2) return plain;
  // Exactly one synonymous neighbour: is its change a transition?
  const char aa = CodeTable[Codon];
  const int32_t own = BaseOf(Codon, Pos);
  for (int32_t b = 0; b < 4; ++b) {
    if (b == own) continue;
    const char other = CodeTable[WithBase(Codon, Pos, b)];
    if (other != '*' && other == aa) return IsTransition(own, b) ? 2 : 1;
  }
  return plain;
}

bool TCodons::GenerateRedundancy() {
  if (!FHasCodeTable) Fail("");
  for (int32_t codon = 0; codon < 64; ++codon)
    for (int32_t pos = 0; pos < 3; ++pos)
      FRedundancy[codon][pos] = CppRedundancyAt(CodeTableView(), static_cast<uint8_t>(codon), pos);
  FRedundancyGenerated = true;
  return true;
}

bool TCodons::GenerateExtRedundancy() {
  if (!FHasCodeTable) Fail("");
  for (int32_t codon = 0; codon < 64; ++codon)
    for (int32_t pos = 0; pos < 3; ++pos)
      FExtRedundancy[codon][pos] = CppExtRedundancyAt(CodeTableView(), static_cast<uint8_t>(codon), pos);
  FExtRedundancyGenerated = true;
  return true;
}

// Builds the table at the first call after SetCodeTable, which is why this reader is not const.
int32_t TCodons::GetRedundancy(uint8_t Codon, int32_t Pos) {
  if (!FHasCodeTable || !ValidPos(Pos) || Codon > 63) Fail("Invalid argument in TCodons.GetRedundancy");
  if (!FRedundancyGenerated) GenerateRedundancy();
  const int32_t r = FRedundancy[Codon][Pos];
  // Threefold positions are reported as twofold here. The written tables call CppRedundancyAt
  // directly and show 3, and GetExtendedRedundancy keeps 3 as well.
  return r == 3 ? 2 : r;
}

int32_t TCodons::GetExtendedRedundancy(uint8_t Codon, int32_t Pos) {
  if (!FHasCodeTable || !ValidPos(Pos) || Codon > 63) Fail("Invalid argument in TCodons.GetExtendedRedundancy");
  if (!FExtRedundancyGenerated) GenerateExtRedundancy();
  return FExtRedundancy[Codon][Pos];
}

// Adds, over the three positions, the share of the possible changes that is synonymous, a
// transition counting Weight times. For UUU in the standard code with Weight 2, only the third
// position has one: UUC weighs 2 against UUA and UUG with 1 each, so the result is 2/4 = 0.5; with
// Weight 1 it is 1/3.
double TCodons::CppNoOfSynSites(std::string_view CodeTable, uint8_t Codon, double Weight) const {
  if (Codon > 63 || CodeTable.size() < 64) return 0.0;
  const char aa = CodeTable[Codon];
  if (aa == '*') return 0.0;
  double sites = 0.0;
  for (int32_t pos = 0; pos < 3; ++pos) {
    const int32_t own = BaseOf(Codon, pos);
    double syn = 0.0, nonsyn = 0.0;
    for (int32_t b = 0; b < 4; ++b) {
      if (b == own) continue;
      const char other = CodeTable[WithBase(Codon, pos, b)];
      // They leave the denominator too: at the third position of UAU in the standard code only UAC
      // remains, which makes that position a full synonymous site.
      if (other == '*') continue;  // changes to stop codons are left out
      const double w = IsTransition(own, b) ? Weight : 1.0;
      if (other == aa)
        syn += w;
      else
        nonsyn += w;
    }
    // The test also avoids 0/0 when each change at the position leads to a stop.
    if (syn > 0.0) sites += syn / (syn + nonsyn);
  }
  return sites;
}

double TCodons::GetNoOfSynSites(uint8_t Codon, double Weight) const {
  if (!FHasCodeTable) Fail("Codon table missing in TCodons.GetNoOfSynSites");
  return CppNoOfSynSites(CodeTableView(), Codon, Weight);
}

// ---------------------------------------------------------------------------
// TCodonInfo

TCodonInfo::TCodonInfo() { ResetTables(); }

// Off the diagonal, -1 marks a pair not computed yet, which is distinct from 0, a computed pair
// without such changes. The diagonal is 0 from the start because equal codons are never computed.
void TCodonInfo::ResetTables() {
  FSynSites.fill(0.0);
  for (int32_t i = 0; i < 64; ++i)
    for (int32_t j = 0; j < 64; ++j) {
      FTsCounts[i][j] = (i == j) ? 0 : -1;
      FTvCounts[i][j] = (i == j) ? 0 : -1;
    }
  SynSitesGenerated = false;
  DsDnGenerated = false;
}

// The site and pair tables depend on the amino acid letters, so a new code makes both invalid;
// they must be generated again by the caller.
void TCodonInfo::CodeTableChanged() { ResetTables(); }

// Stores the results for the TsWeight in force at this call; a later change of the weight shows
// only after another call.
bool TCodonInfo::GenerateSynSiteTable() {
  if (!FHasCodeTable) Fail("");
  for (int32_t codon = 0; codon < 64; ++codon)
    FSynSites[codon] = GetNoOfSynSites(static_cast<uint8_t>(codon), TsWeight);
  SynSitesGenerated = true;
  return true;
}

double TCodonInfo::GetSynSites(uint8_t Codon) const {
  if (Codon > 63) Fail(ClassNameCodonInfo);
  if (!SynSitesGenerated) Fail("Caller function must issue GenerateSynSiteTable command");
  return FSynSites[Codon];
}

double TCodonInfo::GetNonSynSites(uint8_t Codon) const {
  if (Codon > 63 || !SynSitesGenerated) Fail(ClassNameCodonInfo);
  // A codon has three sites, and those not synonymous are nonsynonymous: UUU with S 0.5 has N 2.5.
  return 3.0 - FSynSites[Codon];
}

// Visiting each unordered pair once is enough, since a pair's result fills the cells on both sides
// of the diagonal. Pairs met earlier as part of a longer pathway are already present and are not
// computed again.
bool TCodonInfo::GenerateDsDnMatrices() {
  if (!FHasCodeTable) Fail("");
  for (int32_t i = 0; i < 64; ++i)
    for (int32_t j = 0; j < i; ++j) CppGetCodonDiffPathwayCounts(static_cast<uint8_t>(i), static_cast<uint8_t>(j));
  DsDnGenerated = true;
  return true;
}

// Sums the steps of all the pathways kept for the pair. Each pathway has as many steps as the
// codons have differences, so the total is pathways times differences. It is meaningful only once
// the pair is computed, as the -1 markers would be added too.
int32_t TCodonInfo::TotalDsDn(uint8_t Codon1, uint8_t Codon2) const {
  if (Codon1 > 63 || Codon2 > 63) Fail(ClassNameCodonInfo);
  return FTsCounts[Codon1][Codon2] + FTsCounts[Codon2][Codon1] + FTvCounts[Codon1][Codon2] + FTvCounts[Codon2][Codon1];
}

// The order is transitions synonymous and nonsynonymous, then transversions synonymous and
// nonsynonymous. InitDsDnMatElts takes its counts in the same order, and the summing loops rely on
// that.
std::array<int32_t, 4> TCodonInfo::PairCells(uint8_t Codon1, uint8_t Codon2) const {
  const uint8_t hi = std::max(Codon1, Codon2);
  const uint8_t lo = std::min(Codon1, Codon2);
  return {FTsCounts[hi][lo], FTsCounts[lo][hi], FTvCounts[hi][lo], FTvCounts[lo][hi]};
}

void TCodonInfo::InitDsDnMatElts(uint8_t Codon1, uint8_t Codon2, int32_t TsSyn, int32_t TsNonSyn, int32_t TvSyn,
                                 int32_t TvNonSyn) {
  // For equal codons both halves would be the same diagonal cell, which has to stay 0.
  if (Codon1 == Codon2) return;
  const uint8_t hi = std::max(Codon1, Codon2);
  const uint8_t lo = std::min(Codon1, Codon2);
  FTsCounts[hi][lo] = TsSyn;
  FTsCounts[lo][hi] = TsNonSyn;
  FTvCounts[hi][lo] = TvSyn;
  FTvCounts[lo][hi] = TvNonSyn;
}

// Orders the pair, finds the differing positions and hands over to the routine for one, two or
// three of them. Equal or out-of-range codons leave the matrices untouched.
void TCodonInfo::CppGetCodonDiffPathwayCounts(uint8_t Codon1, uint8_t Codon2) {
  if (Codon1 == Codon2 || Codon1 > 63 || Codon2 > 63) return;
  const uint8_t hi = std::max(Codon1, Codon2);
  const uint8_t lo = std::min(Codon1, Codon2);
  int32_t positions[3];
  int32_t n = 0;
  for (int32_t pos = 2; pos >= 0; --pos)
    if (BaseOf(hi, pos) != BaseOf(lo, pos)) positions[n++] = pos;
  switch (n) {
    case 1:
      DiffInOne(hi, lo, positions[0]);
      break;
    case 2:
      DiffInTwo(hi, lo, positions[0], positions[1]);
      break;
    case 3:
      DiffInThree(hi, lo);
      break;
    default:
      break;
  }
}

// A single change is its own pathway: one of the four cells becomes 1 and the others 0.
void TCodonInfo::DiffInOne(uint8_t Hi, uint8_t Lo, int32_t Pos) {
  if (IsComputed(Hi, Lo)) return;
  // Replaces the -1 markers first, because only one cell is set below.
  InitDsDnMatElts(Hi, Lo, 0, 0, 0, 0);
  const bool syn = FCodeTable[Hi] == FCodeTable[Lo];  // two stops count as the same letter
  auto& matrix = IsTsDiff(Hi, Lo, Pos) ? FTsCounts : FTvCounts;
  if (syn)
    matrix[Hi][Lo] = 1;
  else
    matrix[Lo][Hi] = 1;
}

// Adds up both orders of making the two changes. Each order kept contributes two single steps, so
// the four sums total 4, 2 when one intermediate is a stop, or 0 when both are. Only the
// intermediate is tested, not the end codons.
void TCodonInfo::DiffInTwo(uint8_t Hi, uint8_t Lo, int32_t Pos1, int32_t Pos2) {
  if (IsComputed(Hi, Lo)) return;
  std::array<int32_t, 4> sums{};
  auto addStep = [&](uint8_t a, uint8_t b, int32_t pos) {
    const uint8_t h = std::max(a, b), l = std::min(a, b);
    // The step must be computed before its cells are read, or the -1 markers would enter the sums.
    DiffInOne(h, l, pos);
    const auto cells = PairCells(h, l);
    for (int k = 0; k < 4; ++k) sums[k] += cells[k];
  };
  const int32_t orders[2][2] = {{Pos1, Pos2}, {Pos2, Pos1}};
  for (const auto& order : orders) {
    // The intermediate is Hi with the base of Lo at the position changed first; the second step
    // then changes the other position.
    const uint8_t mid = MutateTo(Hi, Lo, order[0]);
    if (IsStop(mid)) continue;
    addStep(Hi, mid, order[0]);
    addStep(mid, Lo, order[1]);
  }
  InitDsDnMatElts(Hi, Lo, sums[0], sums[1], sums[2], sums[3]);
}

// Covers the six orders of three changes as three choices of the first step, each followed by the
// two-change result for the remaining positions. That result is stored in the matrices as well and
// reused by other pairs.
void TCodonInfo::DiffInThree(uint8_t Hi, uint8_t Lo) {
  if (IsComputed(Hi, Lo)) return;
  std::array<int32_t, 4> sums{};
  for (int32_t first = 0; first < 3; ++first) {
    const uint8_t mid = MutateTo(Hi, Lo, first);
    if (IsStop(mid)) continue;
    // The rest of the pathway: mid to Lo over the two other positions.
    const int32_t p = first == 0 ? 1 : 0;
    // The two positions left over: first 0 gives 1 and 2, first 1 gives 0 and 2, first 2 gives 0
    // and 1.
    const int32_t q = first == 2 ? 1 : 2;
    const uint8_t h2 = std::max(mid, Lo), l2 = std::min(mid, Lo);
    DiffInTwo(h2, l2, p, q);
    const auto rest = PairCells(h2, l2);
    for (int k = 0; k < 4; ++k) sums[k] += rest[k];
    // Each pathway of the rest has two steps, so a total of 4 means two pathways and 2 means one.
    // With 0 the rest is blocked by stops and the first step must not count either.
    const int32_t pathways = TotalDsDn(h2, l2) / 2;
    // The first step, once for each remaining pathway of the rest.
    const uint8_t h1 = std::max(Hi, mid), l1 = std::min(Hi, mid);
    DiffInOne(h1, l1, first);
    const auto step = PairCells(h1, l1);
    for (int k = 0; k < 4; ++k) sums[k] += pathways * step[k];
  }
  InitDsDnMatElts(Hi, Lo, sums[0], sums[1], sums[2], sums[3]);
}

// Averages the chosen kinds of change over the pathways; the bits of Cells select them. UUU and
// CUA in the standard code have one step in each of the four cells, total 4 over two pathways, so
// cells 1 and 4 together give 2 * 2 / 4 = 1 synonymous difference.
double TCodonInfo::DiffOf(uint8_t Codon1, uint8_t Codon2, int32_t Cells) const {
  if (Codon1 > 63 || Codon2 > 63 || Codon1 == Codon2) return 0.0;
  const uint8_t hi = std::max(Codon1, Codon2);
  const uint8_t lo = std::min(Codon1, Codon2);
  int32_t s = 0;
  if (Cells & 1) s += FTsCounts[hi][lo];  // Ts syn
  if (Cells & 2) s += FTsCounts[lo][hi];  // Ts nonsyn
  if (Cells & 4) s += FTvCounts[hi][lo];  // Tv syn
  if (Cells & 8) s += FTvCounts[lo][hi];  // Tv nonsyn
  // Covers the pair whose pathways all pass a stop, where the total is 0 and cannot divide. For a
  // pair not computed the sum of the markers is returned, so a negative result means missing data.
  if (s <= 0) return s;
  return static_cast<double>(NoOfDifferences(Codon1, Codon2)) * s / TotalDsDn(Codon1, Codon2);
}

// Because the masks 1 | 4 and 2 | 8 cover the four cells between them, synonymous and
// nonsynonymous differences of a computed pair with an open pathway add up to the number of
// differing positions.
double TCodonInfo::GetSynDiff(uint8_t Codon1, uint8_t Codon2) const { return DiffOf(Codon1, Codon2, 1 | 4); }
double TCodonInfo::GetNonSynDiff(uint8_t Codon1, uint8_t Codon2) const { return DiffOf(Codon1, Codon2, 2 | 8); }
double TCodonInfo::GetTsSynDiff(uint8_t Codon1, uint8_t Codon2) const { return DiffOf(Codon1, Codon2, 1); }
double TCodonInfo::GetTsNonSynDiff(uint8_t Codon1, uint8_t Codon2) const { return DiffOf(Codon1, Codon2, 2); }
double TCodonInfo::GetTvSynDiff(uint8_t Codon1, uint8_t Codon2) const { return DiffOf(Codon1, Codon2, 4); }
double TCodonInfo::GetTvNonSynDiff(uint8_t Codon1, uint8_t Codon2) const { return DiffOf(Codon1, Codon2, 8); }

std::string TCodonInfo::CodonLabel(uint8_t Codon) const {
  return MakeCodonString(Codon) + " (" + FCodeTable[Codon] + ")";
}

// The sites table needs GenerateSynSiteTable beforehand, as GetSynSites fails without it. The pair
// table does not fail without GenerateDsDnMatrices but shows " - " for the pairs not computed.
void TCodonInfo::WriteIntrinsicTables(TStringList& List, bool WithSitesTable, bool WithPairTable) {
  if (!WithSitesTable && !WithPairTable) return;
  if (!FHasCodeTable) Fail("");
  if (WithSitesTable) {
    List.Add("S = No. of synonymous sites");
    List.Add("N = No. of nonsynonymous sites");
    List.Add("---------------------------------");
    List.Add("-----    No of Sites   Redundancy");
    List.Add("-----     for codon   Pos Pos Pos");
    List.Add("Codon      S     N    1st 2nd 3rd");
    List.Add("-----    ----- -----  --- --- ---");
    for (int32_t c = 0; c < 64; ++c) {
      const auto codon = static_cast<uint8_t>(c);
      std::string line =
          CodonLabel(codon) + "  " + fmt::format("{:.3f} {:.3f}   ", GetSynSites(codon), GetNonSynSites(codon));
      for (int32_t pos = 0; pos < 3; ++pos)
        line += std::to_string(CppRedundancyAt(CodeTableView(), codon, pos)) + "   ";
      List.Add(line);
    }
    List.Add("---------------------------------");
  }
  if (WithPairTable) {
    List.Add("Number of syn (lower) and nonsyn (upper) changes between codons");
    List.Add("Note: All pathways going through a stop codon are discarded");
    // The 64 columns are printed as two blocks of 32, each with all 64 rows.
    for (int32_t half = 0; half < 2; ++half) {
      if (half == 1) List.Add(" ");
      const int32_t firstCol = 32 * half;
      // Nine blanks match the row label: seven characters such as "UUU (F)" and two spaces. Each
      // column after it is four characters wide.
      std::string header(9, ' ');
      for (int32_t col = firstCol; col < firstCol + 32; ++col)
        header += MakeCodonString(static_cast<uint8_t>(col)) + " ";
      List.Add(header);
      for (int32_t row = 0; row < 64; ++row) {
        std::string line = CodonLabel(static_cast<uint8_t>(row)) + "  ";
        for (int32_t col = firstCol; col < firstCol + 32; ++col) {
          if (row == col) {
            line += "    ";
            continue;
          }
          // Transitions and transversions are merged; a row above its column number lies in the
          // synonymous half, a row below it in the nonsynonymous half. Values are step totals over
          // all pathways kept, not averages, and reach at most 18 (six pathways of three steps),
          // so two digits suffice.
          const int32_t n = FTsCounts[row][col] + FTvCounts[row][col];
          if (n < 0)
            line += " -  ";
          else if (n < 10)
            line += " " + std::to_string(n) + "  ";
          else
            line += std::to_string(n) + "  ";
        }
        List.Add(line);
      }
    }
  }
}

// Writes the same tables as cells, with the same need for generated tables as the text form.
void TCodonInfo::WriteIntrinsicTablesExcel(TExcelWrite& Writer, bool WithSitesTable, bool WithPairTable) {
  if (!WithSitesTable && !WithPairTable) return;
  if (!FHasCodeTable) Fail("");
  constexpr TSheetColor White = TExcelWrite::White;
  const auto add = [&](const TCellValue& Value) { Writer.Add(Value, White, White, 0); };
  const auto endRow = [&](bool Merge = false) { Writer.WriteLine(0, 'A', "", Merge); };
  if (WithSitesTable) {
    add("S = No. of synonymous sites");
    endRow(true);
    add("N = No. of nonsynonymous sites");
    endRow(true);
    Writer.NewLine(0);
    // The blank cells place the two group captions over the S and Pos 1st columns of the row
    // below.
    Writer.AddBlankCell(White);
    add("No. Sites for codon");
    Writer.AddBlankCell(White);
    add("Redundancy");
    endRow();
    for (const char* caption : {"Codon", "S", "N", "Pos 1st", "Pos 2nd", "Pos 3rd"}) add(caption);
    endRow();
    for (int32_t c = 0; c < 64; ++c) {
      const auto codon = static_cast<uint8_t>(c);
      add(CodonLabel(codon));
      add(GetSynSites(codon));
      add(GetNonSynSites(codon));
      for (int32_t pos = 0; pos < 3; ++pos) add(CppRedundancyAt(CodeTableView(), codon, pos));
      endRow();
    }
  }
  if (WithPairTable) {
    Writer.WriteLine(TCellValue("Number of syn (lower) and nonsyn (upper) changes between codons"), 0);
    Writer.WriteLine(TCellValue("Note: All pathways going through a stop codon are discarded"), 0);
    for (int32_t half = 0; half < 2; ++half) {
      if (half == 1) Writer.WriteLine(TCellValue(std::string()), 0);
      const int32_t firstCol = 32 * half;
      // Leaves the corner above the row labels empty, so that the codon headers line up with their
      // counts.
      Writer.AddBlankCell(White);
      for (int32_t col = firstCol; col < firstCol + 32; ++col) add(MakeCodonString(static_cast<uint8_t>(col)));
      endRow();
      for (int32_t row = 0; row < 64; ++row) {
        add(CodonLabel(static_cast<uint8_t>(row)) + "  ");
        for (int32_t col = firstCol; col < firstCol + 32; ++col) {
          if (row == col) {
            Writer.AddBlankCell(White);
            continue;
          }
          // The negative sum of two markers again stands for a pair not computed and is written as
          // a dash, which keeps the row's columns in place.
          const int32_t n = FTsCounts[row][col] + FTvCounts[row][col];
          if (n < 0)
            add('-');
          else
            add(n);
        }
        endRow();
      }
    }
  }
}

}  // namespace zova
