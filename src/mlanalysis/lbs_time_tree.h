#pragma once
// TLbsTimeTree: the time tree of a little-bootstraps run. Every replicate
// maximum-likelihood tree of every subsample is timed by the Velocron
// engine (branch-length method, rate ratio 20; anchored on calibrations when
// a list is attached). The times the replicates give a clade are pooled per
// clade of a reference tree (the run's candidate tree rooted on its
// outgroup): the node's time, bounds and standard error combine the
// subsamples as TMultiSampleNodeTimeData does. Clades are matched by their
// partition strings, so only where both trees are rooted alike.
//
// After the estimate every internal node of the reference tree carries a
// time (taxa stand at time 0) and the branch lengths follow the times. When
// the pooled times do not make an ultrametric tree (a clade older than its
// parent, or one no replicate had), the tree is timed once more on those
// lengths and the pooled intervals are moved onto the new times; nodes
// without replicate times (the root, outgroup nodes, absent clades) keep
// what they had, and either every timed node takes a new time or none does.
//
// The object is the data source of the Tree Explorer's time-tree box
// (TLittleBootstrapsDivizezo) and writes itself into tree-session files;
// InstallLbsTimeTreeReader makes the box read it back. One thread at a time.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "treedraw/custom_divizezo_box.h"

namespace zova {

class TDivizezoData;
class TMultiSampleNodeTimeData;
class TTreeData;
class TTreeList;

using TTreeListArray = std::vector<std::unique_ptr<TTreeList>>;

inline constexpr char MsgLbsTimingAllFailed[] = "failed to generate Velocron trees for Little Bootstraps timing";
inline constexpr char MsgLbsTimeTreeNotInitialized[] = "TLittleBootstrapsDivizezo not initialized";
inline constexpr char MsgLbsSmoothingFailed[] = "failed to apply correction to a non-ultrametric divizezo";

class TLbsTimeTree : public TLittleBootstrapsDivizezo {
 public:
  // Takes the subsample lists of replicate trees (rooted trees with branch
  // lengths and outgroup flags) and keeps a copy of the reference tree.
  TLbsTimeTree(TTreeListArray SubsampleTrees, const TTreeData& Reference, const TStringList& Names);
  ~TLbsTimeTree() override;
  TLbsTimeTree(const TLbsTimeTree&) = delete;
  TLbsTimeTree& operator=(const TLbsTimeTree&) = delete;

  // Reads a session record (see SaveToSessionFile). Raises EFileError
  // ("Damaged session data: ...") for a short or inconsistent record.
  static std::unique_ptr<TLbsTimeTree> CreateFromSessionFile(std::istream& F, int32_t SessionVersion,
                                                             bool ExtendedAs10Bytes, int32_t NumTaxa,
                                                             const TStringList& Names);

  // The whole estimate; false when it failed, the reason the last log line.
  // A copy of Calibrations replaces the attached list when given (the time
  // tree may outlive the analysis it came from).
  bool EstimateDivergenceTimes(TCalibrations* Calibrations);
  // Times the replicate trees only (a copy of the list replaces the
  // attached one, also by none). Raises on failure.
  bool DoTimingForReplicateTreesOnly(TCalibrations* Calibrations);

  std::string GetLogText() const;
  const TStringList& Log() const { return FLog; }
  int32_t GetNumOtus() const override { return FNodes.empty() ? 0 : static_cast<int32_t>((FNodes.size() + 1) / 2); }
  // The reference tree with the time-derived lengths; raises
  // MsgLbsTimeTreeNotInitialized before an estimate.
  void GetTreeData(TTreeData& Tree) const override;
  // Every ingroup taxon as far from the root as the first one, within 1e-4.
  bool IsUltrametric() const;
  bool Smoothed() const { return FSmoothed; }
  // 1.0 when read from a session, else 0.
  double TimeFactor() const override { return FTimeFactor; }
  // The replicate time trees, one list per subsample.
  const std::vector<std::vector<std::unique_ptr<TDivizezoData>>>& ReplicateTimeTrees() const { return FDiviZezos; }
  int32_t NumTimedReplicates() const { return FNumTimed; }
  // The node's divergence time (UseDivTimes) or relative time; 0 for taxa.
  double GetNodeTime(int32_t NodeIndex, bool UseDivTimes) const;
  // The node's relative-time standard error; 0 for taxa.
  double StdErr(int32_t NodeIndex) const;

  // ---- the time-tree box's data source (0-based node indices) ----
  double DivTime(int32_t NodeId) const override;
  double MinTime(int32_t NodeId) const override;
  double MaxTime(int32_t NodeId) const override;
  void ErrorBarHeight(int32_t NodeId, double& Up, double& Down) const override;
  double GetIngroupRootDivTime() const override;
  bool HasCalibrations() const override;
  // Attaches the list by reference (the caller keeps it alive).
  void SetCalibrations(TCalibrations* Calibrations) override { FCalibrations = Calibrations; }
  std::string GetNewickNoOutgroup(bool UseDivTimes) const override;
  // The reference tree's record, 2n-1 node records of 39 bytes, the count
  // and records of the node times, the smoothed flag.
  bool SaveToSessionFile(std::ostream& F) const override;

  // ---- the table of node times ----
  TStringList TabularOutputToStringList();
  std::string GetTabularOutputHeader();
  std::string GetTabularOutputLine(int32_t NodeIndex);
  std::string ResultsFootnote() const;

  // ---- files ----
  // The NEXUS text of the ingroup's time tree (one line per entry): every
  // internal node with its relative time, standard error and interval, and
  // with calibrations its divergence time and interval; lengths are
  // differences of relative times. Raises MsgLbsTimeTreeNotInitialized
  // before an estimate.
  std::vector<std::string> GetNexusStrings() const;
  // Writes the replicate time trees, one Newick file per subsample that has
  // any ("<Prefix>_subsample_<k>.nwk", k from 1, one tree a line); lengths
  // are differences of the replicate's relative times, or of its divergence
  // times when it was calibrated. Returns the files written. Raises
  // EFileError naming a file that cannot be written.
  std::vector<std::string> ExportReplicateTimeTrees(const std::string& Prefix) const;

 private:
  struct TNode {
    int32_t Anc = -1, Des1 = -1, Des2 = -1;
    bool IsOtu = false, IsOutgroup = false, IsRoot = false;
    double Height = 0, BLen = 0, MeanBcl = 0, Extra = 0, SE = 0;
    TMultiSampleNodeTimeData* Data = nullptr;
  };
  TLbsTimeTree() = default;
  void Initialize();
  void LinkNodes(const TTreeData& Tree);
  void PrepareCalibrations();
  void GenerateVelocronTrees();
  void CollectReplicateTimes();
  void SetNodeTimes();
  void SetBranchLengthsFromNodeHeights();
  bool ApplyTimeSmoothing();
  std::unique_ptr<TTreeData> ScratchTree() const;
  TMultiSampleNodeTimeData* DataOf(int32_t NodeId) const;
  bool Calibrated() const { return FCalibrations != nullptr; }
  void KeepCopyOf(const TCalibrations* Calibrations);

  bool FSmoothed = false;
  double FTimeFactor = 0;
  std::vector<std::unique_ptr<TMultiSampleNodeTimeData>> FNodeTimeData;
  TCalibrations* FCalibrations = nullptr;
  std::unique_ptr<TCalibrations> FOwnedCalibrations;
  bool FFromSession = false;
  TTreeListArray FSubsampleTrees;
  TStringList FLog;
  TStringList FPartitionIds;
  std::vector<std::vector<std::unique_ptr<TDivizezoData>>> FDiviZezos;
  TStringList FOtuNames;
  std::unique_ptr<TTreeData> FTreeData;
  std::vector<TNode> FNodes;
  std::string FNameFormat;
  bool FHeightsSet = false;
  int32_t FNumTimed = 0;
};

// Makes the time-tree box read time trees from tree-session files.
void InstallLbsTimeTreeReader();

}  // namespace zova
