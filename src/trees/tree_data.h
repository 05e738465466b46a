#pragma once
// One bifurcating tree over a fixed set of taxa.
//
// Numbering (n = NoOfOTUs): taxa are nodes 0..n-1; internal node n+i is
// NodeArray[i]; trees built by the program keep the root last (2n-2).
// Per-branch arrays have 2n-2 entries, entry k for the branch above node k.
// The tree holds no taxon names: the tree list that holds it does.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

class TTreeSplit;     // split records of one branch (tree comparison by splits)
class TCalibrations;  // divergence-time calibration list

class TTreeData {
 public:
  // A NoOfOTUs below 2 is taken as 2.
  TTreeData(int32_t NoOfOTUs, bool isBLen, bool isSE, bool isStats);
  virtual ~TTreeData();
  TTreeData(const TTreeData&) = delete;
  TTreeData& operator=(const TTreeData&) = delete;

  // Copies everything but TreeSplits and NetBootstrap; false (nothing copied)
  // when the taxon counts differ.
  virtual bool Assign(const TTreeData& Source);
  // A new plain tree of the same size and presence flags, then Assign.
  std::unique_ptr<TTreeData> Clone() const;

  // Scores and weight of the tree; their meaning is named by the tree list.
  double Freq = 0.0;
  double Value = 0.0;
  double Value2 = 0.0;
  double InitialLnL = 0.0;
  void SetValue(double v) { Value = v; }
  void SetValue2(double v) { Value2 = v; }

  // Per-branch split records, built on demand by InitTreeSplits.
  std::vector<std::shared_ptr<TTreeSplit>> TreeSplits;

  // --- size ---
  int32_t NoOfOTUs() const { return FNoOfOTUs; }
  // Resizes every array to m taxa keeping the leading entries; ignored when
  // m < 2 or m = NoOfOTUs. New topology and branch entries are the caller's.
  void SetNoOfOTUs(int32_t m);
  int32_t NumBranches() const { return 2 * FNoOfOTUs - 2; }
  int32_t NumInternalNodes(bool Flag = false) const { return Flag ? FNoOfOTUs : FNoOfOTUs - 1; }

  // --- topology ---
  // Out of 0..n-2: get gives (-1, -1), set is ignored.
  TNodeData GetNode(int32_t i) const;
  void SetNode(int32_t i, const TNodeData& Node);
  void SetNode(int32_t i, int32_t des1, int32_t des2) { SetNode(i, TNodeData{des1, des2}); }
  // Direct access for hot loops (n-1 entries).
  TNodeData* NodeArray() { return FNodeArray.data(); }
  const TNodeData* NodeArray() const { return FNodeArray.data(); }

  // --- presence flags (setting true allocates a zeroed array, false frees it) ---
  bool isBLen() const { return !FBLen.empty(); }
  void SetIsBLen(bool Value);
  bool isSE() const { return !FSE.empty(); }
  void SetIsSE(bool Value);
  bool isStatsStdDev() const { return !FStatsStdDev.empty(); }
  void SetIsStatsStdDev(bool Value);
  bool HasMeanBcl() const { return !FMeanBcl.empty(); }
  void SetHasMeanBcl(bool Value);
  bool isStats() const { return FisStats; }
  // A change zeroes every support value.
  void SetIsStats(bool Value);

  // --- per-branch values (i = 0..2n-3) ---
  double GetBLen(int32_t i) const;
  // Raises when the tree has no branch lengths; out of range is ignored.
  void SetBLen(int32_t i, double v);
  double GetSE(int32_t i) const;
  void SetSE(int32_t i, double v);
  double GetStats(int32_t i) const;
  void SetStats(int32_t i, double v);
  double GetStatsStdDev(int32_t i) const;
  void SetStatsStdDev(int32_t i, double v);
  double GetMeanBcl(int32_t i) const;
  void SetMeanBcl(int32_t i, double v);
  int32_t GetNetBootstrap(int32_t i) const;
  // Raw arrays for hot loops; nullptr when absent.
  double* BLenArray() { return FBLen.empty() ? nullptr : FBLen.data(); }
  const double* BLenArray() const { return FBLen.empty() ? nullptr : FBLen.data(); }
  double* SEArray() { return FSE.empty() ? nullptr : FSE.data(); }
  const double* SEArray() const { return FSE.empty() ? nullptr : FSE.data(); }
  double* StatsArray() { return FStats.data(); }
  const double* StatsArray() const { return FStats.data(); }
  double* StatsStdDevArray() { return FStatsStdDev.empty() ? nullptr : FStatsStdDev.data(); }
  const double* StatsStdDevArray() const { return FStatsStdDev.empty() ? nullptr : FStatsStdDev.data(); }
  double* MeanBclArray() { return FMeanBcl.empty() ? nullptr : FMeanBcl.data(); }
  const double* MeanBclArray() const { return FMeanBcl.empty() ? nullptr : FMeanBcl.data(); }
  std::vector<int32_t>& NetBootstrap() { return FNetBootstrap; }
  const std::vector<int32_t>& NetBootstrap() const { return FNetBootstrap; }

  // --- per-node values (caller keeps indexes in range) ---
  // Site coverage of interior node n+i (NodeArray index i), a fraction of
  // the sites; DataCoverageComputed marks a tree whose values were computed.
  bool DataCoverageComputed = false;
  double GetDataCoverage(int32_t i) const { return FDataCoverage[i]; }
  void SetDataCoverage(int32_t i, double v) { FDataCoverage[i] = v; }
  std::vector<double>& DataCoverage() { return FDataCoverage; }
  const std::vector<double>& DataCoverage() const { return FDataCoverage; }
  bool IsGeneDupEvent(int32_t k) const { return FIsGeneDupEvent[k] != 0; }
  void SetIsGeneDupEvent(int32_t k, bool Value) { FIsGeneDupEvent[k] = Value; }
  bool IsSpeciationEvent(int32_t k) const { return FIsSpeciationEvent[k] != 0; }
  void SetIsSpeciationEvent(int32_t k, bool Value) { FIsSpeciationEvent[k] = Value; }
  bool IsOutgroupMember(int32_t k) const { return FIsOutgroupMember[k] != 0; }
  void SetIsOutgroupMember(int32_t k, bool Value) { FIsOutgroupMember[k] = Value; }
  // The flag arrays themselves (2n-1, 2n-1 and n entries); session readers resize them.
  TArrayOfBoolean& GeneDupEvents() { return FIsGeneDupEvent; }
  TArrayOfBoolean& SpeciationEvents() { return FIsSpeciationEvent; }
  TArrayOfBoolean& OutgroupFlags() { return FIsOutgroupMember; }
  const TArrayOfBoolean& GeneDupEvents() const { return FIsGeneDupEvent; }
  const TArrayOfBoolean& SpeciationEvents() const { return FIsSpeciationEvent; }
  const TArrayOfBoolean& OutgroupFlags() const { return FIsOutgroupMember; }

  // --- internal node labels (i = NodeArray index 0..n-2) ---
  const std::string& GetInternalNodeLabel(int32_t i) const { return FInternalNodeLbls[i]; }
  void SetInternalNodeLabel(int32_t i, const std::string& s) { FInternalNodeLbls[i] = s; }
  // The label list itself, still owned by the tree.
  const std::vector<std::string>& GetInternalNodeLabels() const { return FInternalNodeLbls; }
  bool HasInternalNodeLbls() const;
  void ClearInternalNodeLabels();
  // Resets to n-1 empty labels, then copies the entries of List; raises
  // when List has more than n-1 entries.
  void AssignInternalNodeLabels(const std::vector<std::string>& List);

  // --- queries ---
  double GetSBL() const;
  int32_t NumOutgroupMembers() const;
  TArrayOfBoolean GetOutgroupMembers() const { return FIsOutgroupMember; }
  int32_t NumGeneDups() const;
  int32_t NumSpeciations() const;
  bool HasNegativeBranchLengths() const;
  bool HasNonZeroBranchLengths() const;
  void ClearBLens();
  void AssignDataCoverage(const TTreeData& Source);
  // An estimate used for memory planning.
  int64_t GetApproximateSizeInBytes() const;

  // --- structure operations (tree_ops.cpp) ---
  // Node number of the root, -1 when there is none.
  int32_t RootIndex() const;
  // NodeArray index of the most recent common ancestor of nodes a and b; -1
  // when either is outside 0..2n-2 (or when no common ancestor is found).
  int32_t MRCA(int32_t a, int32_t b) const;
  // Two taxa on either side of Node (a node number, or a NodeArray index when below n).
  bool FindTwoExtantTaxa(int32_t Node, int32_t& TaxonA, int32_t& TaxonB) const;
  bool Identical(const TTreeData& Other) const;
  bool SameTopology(const TTreeData& Other) const;
  // Grafts a new taxon (number n) onto the branch above node k.
  void AddOTU(int32_t k);
  // Prunes taxon k; Msg tells about a removed internal-node label.
  void RemoveOTU(int32_t k, bool PassOutgroupToSibling, const std::string& TaxonName, std::string& Msg);
  void RemoveOutgroupMembers();
  bool ResolveVelocronTimes(TCalibrations& Calibrations);

  // --- split operations (defined with the tree-split code) ---
  void InitTreeSplits();
  int32_t IndexForPartition(const std::string& PartitionString, int32_t StartIndex);
  bool ExportSplitsToFile(const std::string& FileName);
  bool BootstrapValsToCsvFile(const std::string& FileName, int32_t NumReps, bool IsRooted);

  // --- session records (defined with the session-file code) ---
  void WriteToFile(std::ostream& F) const;
  // Reads into a tree already created with the right taxon count.
  void ReadFromFile(std::istream& F, int32_t SessionVersion);
  void WriteGeneDupInfoToSession(std::ostream& F) const;
  void ReadGeneDupInfoFromSession(std::istream& F);

  // --- debugging ---
  // Brief: one line of the scores; full: every field, one per line.
  std::vector<std::string> StateToStringList(bool Brief, const std::string& Comment = {}) const;
  bool StateToDebugFile(const std::string& FileName, const std::string& Comment = {}) const;

 protected:
  int32_t FNoOfOTUs = 2;
  std::vector<TNodeData> FNodeArray;
  std::vector<double> FBLen;
  std::vector<double> FSE;
  std::vector<double> FStats;
  std::vector<double> FStatsStdDev;
  std::vector<double> FMeanBcl;
  std::vector<int32_t> FNetBootstrap;
  TArrayOfBoolean FIsGeneDupEvent;
  TArrayOfBoolean FIsSpeciationEvent;
  TArrayOfBoolean FIsOutgroupMember;
  std::vector<double> FDataCoverage;
  std::vector<std::string> FInternalNodeLbls;
  bool FisStats = false;
};

// A tree with the bookkeeping of the parsimony and likelihood searches.
class TMPMLTreeData : public TTreeData {
 public:
  // Always has branch lengths, standard errors and support values.
  explicit TMPMLTreeData(int32_t NoOfOTUs);

  using TTreeData::Assign;
  // Copies the base part and the four search values.
  bool Assign(const TMPMLTreeData& Source);

  long double InitialLogLikelihood() const { return FInitialLogLikelihood; }
  long double LogLikelihood() const { return FLogLikelihood; }
  long double SumOfBranchLengths() const { return FSumOfBranchLengths; }
  int32_t TreeLength() const { return FTreeLength; }
  // Raise for out-of-range values (a log likelihood above 0, a negative length).
  void SetLogLikelihood(long double x);
  void SetInitialLogLikelihood(long double x);
  void SetSumOfBranchLengths(long double x);
  void SetTreeLength(int32_t k);

 private:
  long double FInitialLogLikelihood = 0;
  long double FLogLikelihood = 0;
  long double FSumOfBranchLengths = 0;
  int32_t FTreeLength = 0;
};

// Sort orders of search trees: negative when a sorts before b.
int CompareTreeLenAndInitLnL(const TMPMLTreeData& a, const TMPMLTreeData& b);
int CompareTreeDataValue(const TTreeData& a, const TTreeData& b);

// A tree with node heights and divergence times (one entry per node, 2n-1).
class TDivizezoData : public TTreeData {
 public:
  TDivizezoData(int32_t NoOfOTUs, bool isBLen, bool isSE, bool isStats, bool IsCalibrated);

  using TTreeData::Clone;
  // Assigns the base part and copies the time arrays and scalars.
  void Clone(const TDivizezoData& Source);

  bool IsCalibrated = false;
  std::vector<long double> NodeHeights;
  std::vector<long double> MinNodeHeights;
  std::vector<long double> MaxNodeHeights;
  std::vector<long double> DivTimes;
  std::vector<long double> MinDivTimes;
  std::vector<long double> MaxDivTimes;
  long double TimeFactor = -1.0L;
  long double MinTimeFactor = -1.0L;
  long double MaxTimeFactor = -1.0L;
};

}  // namespace zova
