/*
 * Scores one fixed tree site by site with Fitch's set method. The rows, the tree, the data kind
 * and NoOfSites must be set first; LoadCurSite then copies one column into FSiteStates and classes
 * it as constant or valid. A post-order pass fills FDownSets and counts steps, and where node
 * states are wanted a pre-order pass derives FUpSets and FFinalSets from them. These vectors are
 * one workspace that later sites overwrite, so a result must be taken before another site is
 * loaded. Tree length, histogram and indices are sums over such runs.
 */
#include "parsimony/compute_parsim_info.h"

#include <fmt/format.h>

#include "common/char_codes.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "parsimony/parsim_info_services.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// Fitch's rule for joining two state sets: the shared states if there are any, else all of both.
// 0011 and 0110 give 0010, while 0001 and 0100 give 0101.
uint32_t F(uint32_t a, uint32_t b) { return (a & b) ? (a & b) : (a | b); }

// The wait window of one computation.
class TWait {
 public:
  explicit TWait(const std::string& Action) : FWait(CreatePleaseWait(false)) {
    FWait->SetAction(Action);
    FWait->Show();
  }
  // Hiding in the destructor takes the window down also when a site raises EZovaError halfway.
  ~TWait() { FWait->Hide(); }
  void Percent(int32_t p) { FWait->SetPercentDone(p); }

 private:
  std::unique_ptr<IPleaseWait> FWait;
};

}  // namespace

TComputeParsimInfo::TComputeParsimInfo() = default;
TComputeParsimInfo::~TComputeParsimInfo() = default;

void TComputeParsimInfo::SetNucData(bool Value) {
  IsNucData = Value;
  FNoOfStates = Value ? 4 : 20;
}

void TComputeParsimInfo::ClearMemory() {
  FSeqs = TParsimMapRows();
  FNodes.clear();
  FBLens.clear();
  FSiteStates.clear();
  FDownSets.clear();
  FUpSets.clear();
  FFinalSets.clear();
  FreeEnumeration();
}

// Sizes every per-node vector for n taxa, so it has to run before a site is loaded. With n = 4
// there are 7 nodes: taxa 0 to 3, internal nodes 4 to 6, root 6.
void TComputeParsimInfo::SetTreeData(const TTreeData& Tree) {
  const int32_t n = Tree.NoOfOTUs();
  FNoOfOTUs = n;
  FNoOfNodes = 2 * n - 1;
  FRoot = 2 * n - 2;
  FSiteStates.assign(static_cast<size_t>(n), 0);
  FDownSets.assign(static_cast<size_t>(FNoOfNodes), 0);
  FUpSets.assign(static_cast<size_t>(FNoOfNodes), 0);
  FFinalSets.assign(static_cast<size_t>(FNoOfNodes), 0);
  FNodes.assign(static_cast<size_t>(FNoOfNodes), {-1, -1});
  std::vector<bool> HasParent(static_cast<size_t>(FNoOfNodes), false);
  for (int32_t i = 0; i < n - 1; ++i) {
    const TNodeData d = Tree.GetNode(i);
    if (d.des1 < 0 || d.des1 >= FNoOfNodes || d.des2 < 0 || d.des2 >= FNoOfNodes)
      throw EZovaError("The tree's node " + std::to_string(n + i) + " has a descendant out of range");
    FNodes[static_cast<size_t>(n + i)] = {d.des1, d.des2};
    HasParent[static_cast<size_t>(d.des1)] = HasParent[static_cast<size_t>(d.des2)] = true;
  }
  // Both passes start at FRoot, so a root that is itself a descendant would leave part of the tree
  // unvisited.
  if (HasParent[static_cast<size_t>(FRoot)]) throw EZovaError("The tree's root is not its last node");
  FBLens.clear();
  if (Tree.isBLen())
    for (int32_t i = 0; i < FNoOfNodes; ++i) FBLens.push_back(Tree.GetBLen(i));
}

void TComputeParsimInfo::LoadCurSite(int32_t Site) {
  if (FSeqs.NoOfTaxa() != FNoOfOTUs) throw EZovaError("The data and the tree have different numbers of taxa");
  if (Site < 0 || Site >= FSeqs.NoOfSites()) throw EZovaError("Site " + std::to_string(Site + 1) + " is out of range");
  CurSite = Site;
  uint32_t Union = 0, Inter = ~0u;
  for (int32_t t = 0; t < FNoOfOTUs; ++t) {
    const uint32_t s = FSeqs.Code(t, Site);
    FSiteStates[static_cast<size_t>(t)] = s;
    Union |= s;
    Inter &= s;
  }
  // One bit in the union means a single state in the whole column. A column of one state plus
  // unknowns is not constant by this test; it goes through the passes and yields 0 steps.
  FIsConstantSite = GetNoOfBases(Union) == 1;
  // The unknown code has more bits than there are states (8 against 4, 28 against 20), so the
  // intersection exceeds FNoOfStates when every taxon is unknown. One taxon with a real state set
  // brings it within the limit.
  FIsValidSite = GetNoOfBases(Inter) <= FNoOfStates;
  FSteps = 0;
}

// Reads the column last loaded. A, A, C, C gives two repeated states and true; A, A, C, G gives
// one and false.
bool TComputeParsimInfo::CheckParsimInfo() {
  int32_t Counts[32] = {};
  for (uint32_t s : FSiteStates)
    if (GetNoOfBases(s) == 1) ++Counts[GetBaseIndex(s)];
  int32_t Repeated = 0;
  for (int32_t c : Counts)
    if (c > 1) ++Repeated;
  return Repeated >= 2;
}

int32_t TComputeParsimInfo::CharToMap(char C) const { return IsNucData ? NucToParsimMap(C) : AminoToParsimMap(C); }

char TComputeParsimInfo::MapToChar(int32_t M) const {
  return IsNucData ? ParsimMapToNuc(M) : ParsimMapToAmino(M);
}

// Children come before their parent, whose set is built from theirs. FSteps is only added to here,
// one step per empty intersection, so the caller zeroes it, as DownSteps does.
void TComputeParsimInfo::BuildDownPass(int32_t Node) {
  if (Node < FNoOfOTUs) {
    FDownSets[static_cast<size_t>(Node)] = FFinalSets[static_cast<size_t>(Node)] = FSiteStates[static_cast<size_t>(Node)];
    return;
  }
  const auto [d1, d2] = FNodes[static_cast<size_t>(Node)];
  BuildDownPass(d1);
  BuildDownPass(d2);
  const uint32_t a = FDownSets[static_cast<size_t>(d1)], b = FDownSets[static_cast<size_t>(d2)];
  if (a & b) {
    FDownSets[static_cast<size_t>(Node)] = a & b;
  } else {
    FDownSets[static_cast<size_t>(Node)] = a | b;
    ++FSteps;
  }
}

// Needs the down sets of the same site. A child's up set joins its parent's up set with its
// sibling's down set, and must be stored before the recursion into that child reads it.
void TComputeParsimInfo::BuildUpPass(int32_t Node) {
  if (Node < FNoOfOTUs) {
    FFinalSets[static_cast<size_t>(Node)] = FSiteStates[static_cast<size_t>(Node)];
    return;
  }
  if (Node == FRoot) FUpSets[static_cast<size_t>(Node)] = FDownSets[static_cast<size_t>(Node)];
  const auto [d1, d2] = FNodes[static_cast<size_t>(Node)];
  const uint32_t U = FUpSets[static_cast<size_t>(Node)];
  const uint32_t D1 = FDownSets[static_cast<size_t>(d1)], D2 = FDownSets[static_cast<size_t>(d2)];
  FUpSets[static_cast<size_t>(d1)] = F(U, D2);
  FUpSets[static_cast<size_t>(d2)] = F(U, D1);
  BuildUpPass(d1);
  BuildUpPass(d2);
  // Prefers states found in all three neighbouring sets, then those in at least two, then any.
  // With U = 0001, D1 = 0011 and D2 = 0010 nothing is in all three, and the second line gives
  // 0011.
  uint32_t Final = U & D1 & D2;
  if (!Final) Final = (U & (D1 | D2)) | (D1 & D2);
  if (!Final) Final = U | D1 | D2;
  FFinalSets[static_cast<size_t>(Node)] = Final;
}

int32_t TComputeParsimInfo::DownSteps() {
  FSteps = 0;
  BuildDownPass(FRoot);
  return FSteps;
}

// Invalid and constant sites return before the pass, so FDownSets then still holds an earlier
// site.
int32_t TComputeParsimInfo::GetStepsAt(int32_t Site) {
  LoadCurSite(Site);
  if (!FIsValidSite) return -1;
  if (FIsConstantSite) return 0;
  return DownSteps();
}

int32_t TComputeParsimInfo::ComputeTreeLen() {
  TWait Wait("Computing tree length...");
  int32_t Sum = 0;
  // At least 1, because with fewer than 100 sites the quotient is 0 and the modulo below would
  // divide by zero.
  const int32_t Every = std::max(1, NoOfSites / 100);
  for (int32_t s = 0; s < NoOfSites; ++s) {
    const int32_t k = GetStepsAt(s);
    // Leaves out the -1 of a site without data, which would otherwise shorten the tree.
    if (k > 0) Sum += k;
    if (s % Every == 0) Wait.Percent(static_cast<int32_t>(100LL * s / NoOfSites));
  }
  return Sum;
}

void TComputeParsimInfo::GetStepsList(TStringList& List) {
  TWait Wait("Computing tree length...");
  List.Clear();
  for (int32_t s = 0; s < NoOfSites; ++s) List.Add(std::to_string(s) + "=" + std::to_string(GetStepsAt(s)));
}

void TComputeParsimInfo::GetStepsHistogram(TStringList& List) {
  TWait Wait("Computing tree length...");
  std::vector<int32_t> Count(static_cast<size_t>(FNoOfNodes + 1), 0);
  for (int32_t s = 0; s < NoOfSites; ++s) {
    const int32_t k = GetStepsAt(s);
    // Drops the -1 of sites without data. The upper bound always holds for real counts, since a
    // site has at most one step per internal node.
    if (k >= 0 && k <= FNoOfNodes) ++Count[static_cast<size_t>(k)];
  }
  List.Clear();
  for (size_t k = 0; k < Count.size(); ++k)
    if (Count[k] > 0) List.Add(std::to_string(k) + "=" + std::to_string(Count[k]));
}

bool TComputeParsimInfo::GetBasicInfoForIndices(int32_t Site, int32_t& Steps, int32_t& MinSteps, int32_t& MaxSteps) {
  MinSteps = MaxSteps = 0;
  LoadCurSite(Site);
  Steps = 0;
  if (FIsValidSite && !FIsConstantSite) {
    if (FNoOfStates != 4 && FNoOfStates != 20) throw EZovaError("Unanticipated number of states");
    // Partly ambiguous taxa become unknown before the steps are counted, so that Steps rests on
    // the same taxa as the minimum and maximum below. Steps can therefore be lower than GetStepsAt
    // reports for the site.
    for (auto& s : FSiteStates)
      if (GetNoOfBases(s) > 1) s = UnknownCode();
    Steps = DownSteps();
  }
  if (Steps == 0) return false;
  uint32_t Common = ~0u;
  int32_t Counts[32] = {};
  int32_t Known = 0;
  std::vector<uint32_t> Distinct;
  for (uint32_t s : FSiteStates) {
    if (GetNoOfBases(s) > 1) continue;
    Common &= s;
    ++Known;
    ++Counts[GetBaseIndex(s)];
  }
  int32_t NoOfDistinct = 0, MaxCount = 0;
  for (int32_t c : Counts) {
    if (c > 0) ++NoOfDistinct;
    MaxCount = std::max(MaxCount, c);
  }
  // The minimum is one change per extra state; the maximum is what a star tree needs, every known
  // taxon outside the commonest state. A, A, C, C, G gives 2 and 5 - 2 = 3.
  MinSteps = Common == 0 ? NoOfDistinct - 1 : 0;
  MaxSteps = Known - MaxCount;
  return true;
}

bool TComputeParsimInfo::ComputeIndicesAtSite(int32_t Site, int32_t& Steps, double& CI, double& RI, double& RC) {
  CI = RI = RC = 0.0;
  int32_t Min = 0, Max = 0;
  if (!GetBasicInfoForIndices(Site, Steps, Min, Max)) return false;
  // Steps is above 0 once the call above returned true. With Min 1, Max 3 and Steps 2, CI is 0.5,
  // RI is 1/2 and RC is 0.25.
  CI = static_cast<double>(Min) / Steps;
  RI = Min < Max ? static_cast<double>(Max - Steps) / (Max - Min) : 0.0;
  RC = CI * RI;
  return true;
}

void TComputeParsimInfo::ComputeTreeIndices(double& CI, double& RI, double& RC, double& InfoCI, double& InfoRI,
                                            double& InfoRC) {
  CI = RI = RC = InfoCI = InfoRI = InfoRC = 0.0;
  TWait Wait("Computing tree indices...");
  int64_t S = 0, M = 0, G = 0, Si = 0, Mi = 0, Gi = 0;
  const int32_t Every = std::max(1, NoOfSites / 100);
  for (int32_t s = 0; s < NoOfSites; ++s) {
    int32_t Steps, Min, Max;
    if (!GetBasicInfoForIndices(s, Steps, Min, Max) || Steps <= 0) continue;
    S += Steps;
    M += Min;
    G += Max;
    // Works on the column GetBasicInfoForIndices has just loaded, so it must follow that call
    // directly.
    if (CheckParsimInfo()) {
      Si += Steps;
      Mi += Min;
      Gi += Max;
    }
    if (s % Every == 0) Wait.Percent(static_cast<int32_t>(100LL * s / NoOfSites));
  }
  // Data without any step have no homoplasy to measure: the indices stay 0.
  auto Set = [](int64_t s, int64_t m, int64_t g, double& ci, double& ri, double& rc) {
    // The ratios are taken from the summed counts, not averaged over sites, so sites with many
    // steps weigh more.
    ci = s > 0 ? static_cast<double>(m) / s : 0.0;
    ri = g > m ? static_cast<double>(g - s) / (g - m) : 0.0;
    rc = ci * ri;
  };
  Set(S, M, G, CI, RI, RC);
  Set(Si, Mi, Gi, InfoCI, InfoRI, InfoRC);
}

void TComputeParsimInfo::ComputeSiteMPAncStates(int32_t Site, std::vector<int32_t>& States) {
  States.assign(static_cast<size_t>(FNoOfNodes), 0);
  LoadCurSite(Site);
  if (!FIsValidSite) return;
  if (FIsConstantSite) {
    for (auto& s : States) s = static_cast<int32_t>(FSiteStates[0]);
    return;
  }
  DownSteps();
  BuildUpPass(FRoot);
  for (int32_t i = 0; i < FNoOfNodes; ++i) States[static_cast<size_t>(i)] = static_cast<int32_t>(FFinalSets[static_cast<size_t>(i)]);
}

void TComputeParsimInfo::ComputeMPAncSeqs(std::vector<std::string>& Seqs) {
  const size_t First = Seqs.size();
  // Appends 2n texts after those already in Seqs, hence the offset First. For n = 4 the loop below
  // fills 6 of the 8, and the last two stay blank.
  for (int32_t i = 0; i < 2 * FNoOfOTUs; ++i) Seqs.emplace_back(static_cast<size_t>(NoOfSites), ' ');
  for (int32_t s = 0; s < NoOfSites; ++s) {
    LoadCurSite(s);
    DownSteps();
    BuildUpPass(FRoot);
    for (int32_t i = 0; i < FNoOfNodes - 1; ++i)
      Seqs[First + static_cast<size_t>(i)][static_cast<size_t>(s)] = MapToChar(static_cast<int32_t>(FFinalSets[static_cast<size_t>(i)]));
  }
}

void TComputeParsimInfo::GetMPGammaPara(double& Mean, double& Variance, double& Alpha, TStringList& List) {
  List.Clear();
  Mean = Variance = Alpha = -1.0;
  GetStepsHistogram(List);
  double N = 0, Sum = 0, Sum2 = 0;
  for (int32_t i = 0; i < List.Count(); ++i) {
    const std::string L = List.Get(i);
    const auto Eq = L.find('=');
    const double s = std::stod(L.substr(0, Eq)), c = std::stod(L.substr(Eq + 1));
    N += c;
    Sum += c * s;
    Sum2 += c * s * s;
  }
  if (N < 2) return;  // no variance from fewer than two sites
  Mean = Sum / N;
  Variance = (Sum2 - N * Mean * Mean) / (N - 1);
  // Moment estimate of the shape. Two sites with 0 steps and two with 4 give mean 2, variance 16/3
  // and alpha 4 / (10/3) = 1.2. Where the variance hardly exceeds the mean the quotient would blow
  // up or turn negative, so 1000 stands for nearly equal rates.
  Alpha = Variance - Mean > 0.001 ? Mean * Mean / (Variance - Mean) : 1000.0;
}

}  // namespace zova
