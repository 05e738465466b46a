/*
 * Holds a bifurcating tree as parallel arrays over one numbering: taxa are 0 to n - 1, slot i of
 * the node array is node n + i, and per-branch arrays use the number of the node below the branch.
 * Lengths, standard errors and some other branch values are optional; an empty vector means that
 * they are switched off, and reads then give 0. TMPMLTreeData adds checked likelihood and length
 * fields and mirrors some of them in the base's public fields. TDivizezoData adds times and
 * heights per node.
 */
#include "trees/tree_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "platform/replace_file.h"

namespace zova {

namespace {

// The unsigned char matters: as a signed char, bytes of 128 and above, as in UTF-8 text, would be
// negative and pass for blanks. An empty string is blank too.
bool IsBlank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c <= ' '; });
}

// Switches a per-branch array on (zeroed, unless already present) or off.
void SetPresence(std::vector<double>& a, bool on, int32_t size) {
  if (on) {
    if (a.empty()) a.assign(static_cast<size_t>(size), 0.0);
  } else {
    // Swapping with a temporary gives the memory back, which clear would not, and the empty vector
    // is what marks the array as absent.
    std::vector<double>().swap(a);
  }
}

// An absent array is empty, so the range test covers both a missing array and a bad index.
double GetOrZero(const std::vector<double>& a, int32_t i) {
  return (i >= 0 && static_cast<size_t>(i) < a.size()) ? a[static_cast<size_t>(i)] : 0.0;
}

// Nothing is resized here: writing to an absent array must not switch it on. The result says
// whether the value was stored.
bool SetIfPresent(std::vector<double>& a, int32_t i, double v) {
  if (i < 0 || static_cast<size_t>(i) >= a.size()) return false;
  a[static_cast<size_t>(i)] = v;
  return true;
}

}  // namespace

TTreeData::TTreeData(int32_t NoOfOTUs, bool isBLen, bool isSE, bool isStats) {
  // Counts below 2 are raised to 2. With 4 taxa there are 3 node slots, 6 branches and 7 nodes.
  // FStats is allocated whatever isStats says; the flag alone tells whether stats are on.
  FNoOfOTUs = NoOfOTUs < 2 ? 2 : NoOfOTUs;
  const auto n = static_cast<size_t>(FNoOfOTUs);
  FNodeArray.assign(n - 1, TNodeData{});
  if (isBLen) FBLen.assign(2 * n - 2, 0.0);
  if (isSE) FSE.assign(2 * n - 2, 0.0);
  FStats.assign(2 * n - 2, 0.0);
  FisStats = isStats;
  FIsGeneDupEvent.assign(2 * n - 1, 0);
  FIsSpeciationEvent.assign(2 * n - 1, 0);
  FIsOutgroupMember.assign(n, 0);
  FDataCoverage.assign(n - 1, 0.0);
  FInternalNodeLbls.assign(n - 1, std::string());
}

TTreeData::~TTreeData() = default;

bool TTreeData::Assign(const TTreeData& Source) {
  if (&Source == this) return true;
  // Arrays of another size would no longer fit FNoOfOTUs, so a different taxon count is refused
  // before anything is copied.
  if (Source.FNoOfOTUs != FNoOfOTUs) return false;
  FInternalNodeLbls = Source.FInternalNodeLbls;
  FBLen = Source.FBLen;
  FSE = Source.FSE;
  FisStats = Source.FisStats;
  FStatsStdDev = Source.FStatsStdDev;
  FNodeArray = Source.FNodeArray;
  FDataCoverage = Source.FDataCoverage;
  DataCoverageComputed = Source.DataCoverageComputed;
  Freq = Source.Freq;
  Value = Source.Value;
  Value2 = Source.Value2;
  InitialLnL = Source.InitialLnL;
  FMeanBcl = Source.FMeanBcl;
  FStats = Source.FStats;
  FIsGeneDupEvent = Source.FIsGeneDupEvent;
  FIsSpeciationEvent = Source.FIsSpeciationEvent;
  FIsOutgroupMember = Source.FIsOutgroupMember;
  return true;
}

std::unique_ptr<TTreeData> TTreeData::Clone() const {
  auto result = std::make_unique<TTreeData>(FNoOfOTUs, isBLen(), isSE(), FisStats);
  result->Assign(*this);
  return result;
}

void TTreeData::SetNoOfOTUs(int32_t m) {
  if (m < 2 || m == FNoOfOTUs) return;
  // Values stay at their indexes and nothing is renumbered: growing from 4 to 5 taxa turns index 4
  // from the first internal node into a taxon, while stored des values keep the old numbers.
  // Optional arrays that are empty stay so, since resizing them would switch them on.
  const auto mm = static_cast<size_t>(m);
  FNodeArray.resize(mm - 1);
  if (!FBLen.empty()) FBLen.resize(2 * mm - 2, 0.0);
  if (!FSE.empty()) FSE.resize(2 * mm - 2, 0.0);
  FStats.resize(2 * mm - 2, 0.0);
  if (!FStatsStdDev.empty()) FStatsStdDev.resize(2 * mm - 2, 0.0);
  if (!FMeanBcl.empty()) FMeanBcl.resize(2 * mm - 2, 0.0);
  FIsGeneDupEvent.resize(2 * mm - 1, 0);
  FIsSpeciationEvent.resize(2 * mm - 1, false);
  FIsOutgroupMember.resize(mm, false);
  FDataCoverage.resize(mm - 1, 0.0);
  FInternalNodeLbls.resize(mm - 1);
  FNoOfOTUs = m;
}

// Slots run from 0 to n - 2; any other index yields a node with both descendants -1.
TNodeData TTreeData::GetNode(int32_t i) const {
  if (i < 0 || i > FNoOfOTUs - 2) return TNodeData{-1, -1};
  return FNodeArray[static_cast<size_t>(i)];
}

void TTreeData::SetNode(int32_t i, const TNodeData& Node) {
  if (i < 0 || i > FNoOfOTUs - 2) return;
  FNodeArray[static_cast<size_t>(i)] = Node;
}

void TTreeData::SetIsBLen(bool Value) { SetPresence(FBLen, Value, NumBranches()); }
void TTreeData::SetIsSE(bool Value) { SetPresence(FSE, Value, NumBranches()); }
void TTreeData::SetIsStatsStdDev(bool Value) { SetPresence(FStatsStdDev, Value, NumBranches()); }
void TTreeData::SetHasMeanBcl(bool Value) { SetPresence(FMeanBcl, Value, NumBranches()); }

void TTreeData::SetIsStats(bool Value) {
  if (Value == FisStats) return;
  FisStats = Value;
  // Either change of the flag wipes the values, so old supports cannot reappear when stats are
  // switched on again.
  std::fill(FStats.begin(), FStats.end(), 0.0);
}

double TTreeData::GetBLen(int32_t i) const { return GetOrZero(FBLen, i); }

void TTreeData::SetBLen(int32_t i, double v) {
  // A missing array raises, unlike in the setters below, while an index out of range is dropped by
  // SetIfPresent.
  if (FBLen.empty()) throw EZovaError("Error: Attempting to set BLen when BLen = nil.");
  SetIfPresent(FBLen, i, v);
}

double TTreeData::GetSE(int32_t i) const { return GetOrZero(FSE, i); }
void TTreeData::SetSE(int32_t i, double v) { SetIfPresent(FSE, i, v); }
double TTreeData::GetStats(int32_t i) const { return GetOrZero(FStats, i); }
void TTreeData::SetStats(int32_t i, double v) { SetIfPresent(FStats, i, v); }
double TTreeData::GetStatsStdDev(int32_t i) const { return GetOrZero(FStatsStdDev, i); }
void TTreeData::SetStatsStdDev(int32_t i, double v) { SetIfPresent(FStatsStdDev, i, v); }
double TTreeData::GetMeanBcl(int32_t i) const { return GetOrZero(FMeanBcl, i); }
void TTreeData::SetMeanBcl(int32_t i, double v) { SetIfPresent(FMeanBcl, i, v); }

int32_t TTreeData::GetNetBootstrap(int32_t i) const {
  return (i >= 0 && static_cast<size_t>(i) < FNetBootstrap.size()) ? FNetBootstrap[static_cast<size_t>(i)] : 0;
}

bool TTreeData::HasInternalNodeLbls() const {
  return std::any_of(FInternalNodeLbls.begin(), FInternalNodeLbls.end(),
                     [](const std::string& s) { return !IsBlank(s); });
}

void TTreeData::ClearInternalNodeLabels() {
  for (auto& s : FInternalNodeLbls) s.clear();
}

void TTreeData::AssignInternalNodeLabels(const std::vector<std::string>& List) {
  // Tested before the old labels are cleared, so a list that is too long leaves them intact. A
  // shorter list leaves the remaining labels empty.
  if (List.size() > FInternalNodeLbls.size())
    throw EZovaError(fmt::format("List index out of bounds ({})", FInternalNodeLbls.size()));
  ClearInternalNodeLabels();
  std::copy(List.begin(), List.end(), FInternalNodeLbls.begin());
}

double TTreeData::GetSBL() const {
  double sum = 0.0;
  for (double b : FBLen) sum += b;
  return sum;
}

int32_t TTreeData::NumOutgroupMembers() const {
  return static_cast<int32_t>(
      std::count_if(FIsOutgroupMember.begin(), FIsOutgroupMember.end(), [](uint8_t b) { return b != 0; }));
}

int32_t TTreeData::NumGeneDups() const {
  return static_cast<int32_t>(
      std::count_if(FIsGeneDupEvent.begin(), FIsGeneDupEvent.end(), [](uint8_t b) { return b != 0; }));
}

int32_t TTreeData::NumSpeciations() const {
  return static_cast<int32_t>(
      std::count_if(FIsSpeciationEvent.begin(), FIsSpeciationEvent.end(), [](uint8_t b) { return b != 0; }));
}

bool TTreeData::HasNegativeBranchLengths() const {
  return std::any_of(FBLen.begin(), FBLen.end(), [](double b) { return b < 0.0; });
}

bool TTreeData::HasNonZeroBranchLengths() const {
  // Lengths up to 1e-12 count as zero, which takes in rounding residue and also negative lengths.
  return std::any_of(FBLen.begin(), FBLen.end(), [](double b) { return b > 1e-12; });
}

// Zeroes the lengths but leaves the array present, whereas SetIsBLen(false) removes it.
void TTreeData::ClearBLens() { std::fill(FBLen.begin(), FBLen.end(), 0.0); }

void TTreeData::AssignDataCoverage(const TTreeData& Source) {
  if (Source.FNoOfOTUs != FNoOfOTUs) return;
  FDataCoverage = Source.FDataCoverage;
  DataCoverageComputed = Source.DataCoverageComputed;
}

int64_t TTreeData::GetApproximateSizeInBytes() const {
  const int64_t n = FNoOfOTUs;
  // An estimate from fixed sizes per taxon: 10 taxa give 67 + 288 + 50 = 405, and branch lengths
  // add 144, 8 bytes for each of 18 branches. The 64-bit n keeps the products from overflowing.
  int64_t size = 67 + 32 * (n - 1) + 5 * n;
  if (isBLen()) size += 16 * (n - 1);
  if (isSE()) size += 16 * (n - 1);
  return size;
}

std::vector<std::string> TTreeData::StateToStringList(bool Brief, const std::string& Comment) const {
  std::vector<std::string> out;
  if (Brief) {
    out.push_back(fmt::format("Value={} Value2={} SBL={}", FormatFloatN(Value, 2), FormatFloatN(Value2, 2),
                              FormatFloatN(GetSBL(), 2)));
    return out;
  }
  out.push_back("TTreeData=MyName");
  if (!Comment.empty()) out.push_back("TTreeData.Comment=" + Comment);
  out.push_back(fmt::format("TTreeData.NoOfOTUs={}", FNoOfOTUs));
  out.push_back(fmt::format("TTreeData.Value={:.4f}", Value));
  out.push_back(fmt::format("TTreeData.Value2={:.4f}", Value2));
  out.push_back(fmt::format("TTreeData.Freq={:.4f}", Freq));
  out.push_back(fmt::format("TTreeData.SBL={:.4f}", GetSBL()));
  out.push_back("TTreeData.isBLen=" + BoolToStr(isBLen()));
  out.push_back("TTreeData.isSE=" + BoolToStr(isSE()));
  out.push_back("TTreeData.isStats=" + BoolToStr(FisStats));
  for (int32_t i = 0; i < FNoOfOTUs - 1; ++i) {
    const TNodeData& nd = FNodeArray[static_cast<size_t>(i)];
    out.push_back(fmt::format("TTreeData.Node[{}]=des1:{}, des2:{}, {}", i, nd.des1, nd.des2,
                              FInternalNodeLbls[static_cast<size_t>(i)]));
  }
  const int32_t nb = NumBranches();
  for (int32_t k = 0; k < nb; ++k) {
    // Printed even when lengths are absent, as zeros; the other per-branch values appear only when
    // they are switched on.
    out.push_back(fmt::format("BLen[{}]={:.8f}", k, GetBLen(k)));
    if (isSE()) out.push_back(fmt::format("SE[{}]={:.4f}", k, GetSE(k)));
    if (FisStats) out.push_back(fmt::format("Stats[{}]={:.4f}", k, GetStats(k)));
    if (HasMeanBcl()) out.push_back(fmt::format("MeanBCL[{}]={:.4f}", k, GetMeanBcl(k)));
  }
  for (int32_t k = 0; k < FNoOfOTUs; ++k)
    out.push_back(fmt::format("Outgroup[{}]={}", k, BoolToStr(FIsOutgroupMember[static_cast<size_t>(k)] != 0)));
  return out;
}

bool TTreeData::StateToDebugFile(const std::string& FileName, const std::string& Comment) const {
  std::string text;
  for (const auto& line : StateToStringList(false, Comment)) text += line + '\n';
  std::string error;
  if (!ReplaceFileText(FileName, text, error)) return false;
  std::error_code ec;
  return std::filesystem::exists(FileName, ec);
}

// ---------------------------------------------------------------------------

TMPMLTreeData::TMPMLTreeData(int32_t NoOfOTUs) : TTreeData(NoOfOTUs, true, true, true) {}

bool TMPMLTreeData::Assign(const TMPMLTreeData& Source) {
  // If the base refuses the taxon count, the likelihood fields stay untouched as well.
  if (!TTreeData::Assign(Source)) return false;
  FLogLikelihood = Source.FLogLikelihood;
  FInitialLogLikelihood = Source.FInitialLogLikelihood;
  FSumOfBranchLengths = Source.FSumOfBranchLengths;
  FTreeLength = Source.FTreeLength;
  return true;
}

void TMPMLTreeData::SetLogLikelihood(long double x) {
  // The margin lets a tiny positive rounding error through, such as 1e-13, which is then stored as
  // it is.
  if (x > 1e-12L) throw EZovaError(fmt::format("log likelihood must be <= 0 but got {:.3e}", static_cast<double>(x)));
  if (x != FLogLikelihood) {
    FLogLikelihood = x;
    Value2 = static_cast<double>(x);
  }
}

void TMPMLTreeData::SetInitialLogLikelihood(long double x) {
  if (x > 1e-12L)
    throw EZovaError(fmt::format("initial log likelihood must be <= 0 but got {:.3e}", static_cast<double>(x)));
  if (x != FInitialLogLikelihood) {
    FInitialLogLikelihood = x;
    InitialLnL = static_cast<double>(x);
  }
}

void TMPMLTreeData::SetSumOfBranchLengths(long double x) {
  if (x < -1e-12L)
    throw EZovaError(fmt::format("sum of branch lengths must be >= 0 but got {:.3e}", static_cast<double>(x)));
  FSumOfBranchLengths = x;
}

void TMPMLTreeData::SetTreeLength(int32_t k) {
  if (k < 0) throw EZovaError(fmt::format("tree length must be >= 0 but got {}", k));
  if (k != FTreeLength) {
    FTreeLength = k;
    // Mirrored so that CompareTreeDataValue sorts these records by tree length.
    Value = k;
  }
}

int CompareTreeLenAndInitLnL(const TMPMLTreeData& a, const TMPMLTreeData& b) {
  // Shorter trees come first; equal lengths are settled by the smaller magnitude, so -3500
  // precedes -3510, which puts the higher likelihood first for values of 0 or below.
  const int32_t la = std::abs(a.TreeLength()), lb = std::abs(b.TreeLength());
  if (la != lb) return la < lb ? -1 : 1;
  const long double ia = std::fabs(a.InitialLogLikelihood()), ib = std::fabs(b.InitialLogLikelihood());
  if (ia != ib) return ia < ib ? -1 : 1;
  return 0;
}

int CompareTreeDataValue(const TTreeData& a, const TTreeData& b) {
  if (a.Value == b.Value) return 0;
  return a.Value < b.Value ? -1 : 1;
}

// ---------------------------------------------------------------------------

TDivizezoData::TDivizezoData(int32_t NoOfOTUs, bool isBLen, bool isSE, bool isStats, bool IsCalibrated)
    : TTreeData(NoOfOTUs, isBLen, isSE, isStats), IsCalibrated(IsCalibrated) {
  // One entry per node, root included, hence 2n - 1 against the 2n - 2 of the branch arrays.
  // FNoOfOTUs is used because the base may have raised the argument to 2.
  const auto nodes = static_cast<size_t>(2 * FNoOfOTUs - 1);
  NodeHeights.assign(nodes, 0.0L);
  MinNodeHeights.assign(nodes, 0.0L);
  MaxNodeHeights.assign(nodes, 0.0L);
  DivTimes.assign(nodes, 0.0L);
  MinDivTimes.assign(nodes, 0.0L);
  MaxDivTimes.assign(nodes, 0.0L);
}

// Overwrites this record in place, unlike the base's Clone, which returns a new one and which this
// name hides.
void TDivizezoData::Clone(const TDivizezoData& Source) {
  TTreeData::Assign(Source);
  IsCalibrated = Source.IsCalibrated;
  NodeHeights = Source.NodeHeights;
  MinNodeHeights = Source.MinNodeHeights;
  MaxNodeHeights = Source.MaxNodeHeights;
  DivTimes = Source.DivTimes;
  MinDivTimes = Source.MinDivTimes;
  MaxDivTimes = Source.MaxDivTimes;
  TimeFactor = Source.TimeFactor;
  MinTimeFactor = Source.MinTimeFactor;
  MaxTimeFactor = Source.MaxTimeFactor;
}

}  // namespace zova
