#pragma once
// TTreeBoxDrawing: the tree box without its window. It binds the drawing to
// the results of an analysis, a tree list (one tree or many over one set of
// taxa) or a partition list (distinct topologies with frequencies), and shows
// one tree at a time: TreeIndex 1..NoOfTrees is tree TreeIndex-1 of the list,
// TreeIndex 0 the consensus tree, which exists only when the list yields one.
// Per tree it keeps the drawing data, whether the tree has been completed
// (values, statistics, consensus) and set up for display (outgroup, root),
// its subtree attributes and its automatic compression; switching trees saves
// the shown tree into its TTreeData and loads the next one. The Qt tree box
// (ui/tree_box.h) puts it into the scroll-box control; headless it is the
// whole of the tree box's logic and is tested as such.
//
// Ownership: a list handed to SetTreeList or SetPartitionList belongs to the
// box from then on, also when the box refuses it (it is then freed). Lists,
// trees and texts the box creates for a caller (GetSubtreeTreeList,
// GetAllNewickTrees, ...) belong to the caller. A distance matrix that comes
// with a list is copied into the drawing. The box frees what it holds in
// ResetMem and when destroyed.
//
// Attribute lists: the drawing's AttribList holds the base attribute (entry
// 0, shared by every tree) followed by the shown tree's subtree attributes,
// and its CompressedNodeAttributes the shown tree's automatically compressed
// clusters; the other trees' lists wait in the box and are moved in when
// their tree is shown. Group attributes are shared by all trees.
//
// Laziness: binding reads only each tree's frequency and values; a tree is
// completed (values, copy from the partition list, consensus) when it is
// first shown or queried, and branch lengths from BLenFunc are computed only
// when the tree is shown without topology-only display.
//
// Failures: binding catches what fails inside it, resets the box and returns
// false; the session reader raises "Damaged session data: ..." for a damaged
// record and leaves the box empty. Out-of-range tree indices are ignored by
// setters and give 0 from getters. User-interface thread only.
//
// Definitions by topic:
//   tree_box.cpp          creation, binding, tree switching, per-tree data
//   tree_box_values.cpp   support values, consensus tree, tree values
//   tree_box_attribs.cpp  subtree and group attributes, highlights
//   tree_box_compress.cpp automatic compression, groups, names, outgroup
//   tree_box_subtree.cpp  calibrated nodes, ancestral states, subtrees,
//                         caption statistics
//   tree_box_session.cpp  the tree box record of tree session files
//   tree_box_text.cpp     Newick and own tree files, the temporary tree file

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "treedraw/tree_drawing.h"
#include "trees/anc_states_export_header.h"
#include "trees/newick_export_options.h"

namespace zova {

class TTreeList;
class TPartitionList;
class TTreeData;
class TCalibrations;
class TCalibrationTime;
class TOtuInfo;
class TSimpleTreeNode;

// Fills the texts AncState points at (entry i-1 for node i) with the states
// of every node at SiteIndex on Tree.
using TAncStateProc = std::function<void(std::vector<std::string*>& AncState, int32_t SiteIndex, TTreeData& Tree)>;
// Fills Probs with state=probability lines of node NodeIndex at SiteIndex.
using TAncProbFunc = std::function<double(int32_t NodeIndex, int32_t SiteIndex, TTreeData& Tree, TStringList& Probs)>;

// The label of internal node Index (0-based among the internal nodes) of one tree.
using TGetInternalNodeLabelFunc = std::function<std::string(int32_t Index)>;

// Version of the tree box record the writer produces.
inline constexpr int32_t TreeBoxRecordVersion = 16;
// Session version of the files the tree box writes into.
inline constexpr int32_t TreeBoxSessionVersion = 1210;

// Rows of the automatic-compression flags.
enum TAutoCompressKind : uint8_t { ackGroups, ackClustersBySize, ackSimilarSeqs };

class TTreeBoxDrawing : public virtual TTreeDrawing {
 public:
  explicit TTreeBoxDrawing(TTreeboxType BoxType);
  ~TTreeBoxDrawing() override;
  // The display defaults of a new tree box.
  void InitDefaultValues();

  // ==== binding and switching (tree_box.cpp) ====
  // Binds List and shows its first tree. A missing or empty list is refused
  // (false, the box unchanged). A failure while installing it resets the box
  // (false). AutoRoot false keeps unrooted ordinary trees as given on their
  // first display.
  bool SetTreeList(std::unique_ptr<TTreeList> List, bool AutoRoot);
  void SetTreeListRooted(bool Value);
  // Binds List and shows its first topology, or the consensus tree when it
  // holds none. Refused (false) when it yields neither; a failure resets the
  // box (false).
  bool SetPartitionList(std::unique_ptr<TPartitionList> List);
  void AssignTreeList(TTreeList& Target) const;
  void AssignPartitionList(TPartitionList& Target) const;
  TPartitionList* GetPartitionList() const { return PartitionList.get(); }
  bool HasPartitions() const;
  // Entry i-1 becomes the taxon record of tip i; nothing for an empty list or
  // one of another length than the taxa.
  void SetOTUInfo(const std::vector<const TOtuInfo*>& List);
  void UpdateDataCoverage(const TTreeData& Tree);

  int32_t NoOfTrees() const { return FNoOfTrees; }
  int32_t GetTreeIndex() const { return FTreeIndex; }
  // Ignored for an index outside 0..NoOfTrees, and for 0 without a consensus tree.
  void SetTreeIndex(int32_t Index);
  void SaveTreeData(int32_t Index);
  void LoadTreeData(int32_t Index);
  void InitTreeData(int32_t Index);
  bool GetDataInitialized(int32_t Index) const;
  bool GetLayoutInitialized(int32_t Index) const;
  void SetOutgroups(bool KeepOutgroup);
  // The tree data of tree Index (0: the consensus tree); null when invalid.
  TTreeData* TreeOf(int32_t Index) const;
  TTreeList* GetTreeList() const { return TreeList.get(); }
  bool ValidTreeIndex(int32_t Index) const;

  void InitMem() override;
  void ResetMem() override;
  void InitTree() override;
  void SetTopologyOnly(bool Value) override;
  void GetTreeData(TTreeData& Tree, bool UseTimeFactor) override;
  void AssignTreeAttrib(TTreeDrawing& Source) override;
  void GetSessionProperties(nlohmann::json& Obj) const override;
  void SetSessionProperties(const nlohmann::json& Obj) override;
  // Renames tip Index in the tree list too, so that exports carry the shown
  // name.
  void SetOTUName(int32_t Index, const std::string& Name) override;
  std::string GetInternalNodeLabel(int32_t Index) const override;
  void SetInternalNodeLabel(int32_t Index, const std::string& Label) override;
  void ClearInternalNodeLabels() override;
  bool GetIsStatsStdDev() const override;
  void ResetBaseNodeAttribFonts();

  // ==== support values, consensus, tree values (tree_box_values.cpp) ====
  void SetStats() override;
  double GetMaxStats() const;
  std::string GetStatsName() const;
  bool GetIsStats() const override;
  bool GetIsSE() const override;
  bool GetIsBranchLength() const override;
  bool GetIsTimes() const override { return FIsTimes; }
  bool HasNonZeroBranchLength() const;
  int32_t GetConsensusValue() const { return FConsensusValue; }
  void SetConsensusValue(int32_t Value);
  // Always the ordinary trees' cut-off (kept aside while the consensus tree is shown).
  int32_t GetCondenseValue() const;
  void SetCondenseValue(int32_t Value);
  void MakeConsensusTree();
  double GetValue(int32_t Index);
  double GetValue2(int32_t Index);
  void SetValue(int32_t Index, double Value);
  void SetValue2(int32_t Index, double Value);
  double GetFrequency(int32_t Index);
  double GetSBL(int32_t Index);
  double TotalFrequency() const;
  bool isFreq() const;
  bool isValue() const;
  bool isValue2() const;
  bool isConsensus() const { return FConsensusTree != nullptr; }
  void SetValueFunc(TBranchInfoFunc Func) { FValueFunc = std::move(Func); }
  void SetValue2Func(TBranchInfoFunc Func) { FValue2Func = std::move(Func); }
  void DrawBranchLength() override;

  // ==== subtree and group attributes (tree_box_attribs.cpp) ====
  void SetAttribListToAttributesForActiveTree();
  void SetCompressedAttribList();
  void DeleteAttrib(int32_t Index);
  void DeleteCompressedAttrib(int32_t Index);
  int32_t GetSubtreeAttribIndex(int32_t Index, bool& IsGroup) const;
  bool GetSubtreeAttrib(TNodeAttrib& Attrib, int32_t Index) const;
  bool NodeIsAttributeHolder(int32_t Index) const;
  // Attrib.NodeIndex becomes Index.
  void SetSubtreeAttrib(TNodeAttrib& Attrib, int32_t Index);
  void OverwriteAttribDownstream(int32_t Index);
  void ClearSubtreeAttrib(int32_t Index, bool Descendants);
  void ClearAllSubtreeAttrib();
  void MoveRoot(TpNode Node, bool Midpoint) override;
  // Name=value lines: taxon name (matched against the names as loaded),
  // group name. Nothing for an empty list.
  void SetGroupInfo(const TStringList& List);
  TStringList GetGroupInfo() const;
  TStringList GetGroupNames() const;
  int32_t NumGroups() const { return GroupAttrib.Count(); }
  void GetGroupAttrib(TNodeAttrib& Attrib, const std::string& GroupName) const;
  void SetGroupAttrib(const TNodeAttrib& Attrib, const std::string& GroupName);
  void SetTaxonMarkerOfSubtree(int32_t Index, const TNodeMarker& Marker);
  void SetTaxonMarkerOfGroup(const std::string& GroupName, const TNodeMarker& Marker);
  void SetShowOTUMarker(bool Value) override;
  void HighlightOutgroupCluster(TpNode Root, bool OutgroupIsDes1, TGraphicsColor Color);
  void HighlightIngroupRootBranch(TGraphicsColor Color);
  void ClearTemporaryAttributes();
  // Flags of a gene-duplication inference (entry i-1 for node i), then the
  // tree is rooted where the inference puts the root.
  void SetGeneDuplications(const std::vector<TSimpleTreeNode*>& Nodes);
  // Subtree attributes of tree t (0 = consensus), shown or not.
  int32_t SubtreeAttribCount(int32_t t) const;
  const TNodeAttrib* SubtreeAttribOf(int32_t t, int32_t k) const;

  // ==== automatic compression, groups, names (tree_box_compress.cpp) ====
  bool GroupsAreAutoCompressed() const { return AutoCompressedFlag(ackGroups); }
  bool ClustersAreAutoCompressed() const { return AutoCompressedFlag(ackClustersBySize); }
  bool SimilarSeqsAreAutoCompressed() const { return AutoCompressedFlag(ackSimilarSeqs); }
  bool IsAutoCompressedClusters() const override { return !CompressedNodeAttributes.Empty(); }
  void ExpandAutoCompressedClusters(bool Redraw);
  void CompressClustersBySize(int64_t MaxSize);
  void CompressGroups();
  void CompressSimilarSequences(long double Threshold);
  void AutoCompressCluster(TpNode Node);
  std::string GetFirstRepresentativeInCluster(TpNode Node) const;
  void SetTaxonGroupName(const std::string& TaxonName, const std::string& GroupName);
  void SetTaxaGroupName(const std::string& GroupName, int32_t NodeIndex);
  // Old=new lines; the number of lines that named a taxon.
  int32_t ReplaceTaxaNames(const TStringList& List);
  // Taxon=species lines; an unknown taxon raises the tree list's error.
  bool SetSpeciesNames(const TStringList& List);
  bool HasSpeciesNames() const;
  void GetInternalNodeLabels(TStringList& List) const;
  bool GetHasInternalNodeLabels() const;
  // The label of internal node k (0-based among the internal nodes) of the
  // shown ordinary tree, '' out of range; an empty function for the
  // consensus tree or without trees. Valid while the box keeps its trees.
  TGetInternalNodeLabelFunc AssignTreeListInternalNodeLabelFunc() const;
  void SetOutgroupCluster(TGraphicsColor Color, int32_t NodeIndex);
  void ClearOutgroups();
  // Compressed-cluster attributes of tree t, shown or not.
  const TNodeAttribList& CompressedListOf(int32_t t) const;

  // ==== calibrated nodes, ancestral states, subtrees (tree_box_subtree.cpp) ====
  void UpdateCalibratedNodes(const TCalibrations* Calibrations, bool IncludeUnselected);
  bool isAncState() const { return static_cast<bool>(AncStateProc); }
  // Installs Proc (an empty one also hides the states) and shows SiteIndex.
  void SetAncStateProc(TAncStateProc Proc);
  void SetAncState();
  // SiteIndex -1: the box's site.
  std::string GetAncState(const TAncStateProc& Proc, int32_t NodeIndex, int32_t SiteIndex);
  // Raises EConvertError for a probability that is no number.
  double AncStateProb(char State, int32_t NodeIndex);
  int32_t GetSiteIndex() const { return FSiteIndex; }
  void SetSiteIndex(int32_t Value);
  int32_t GetMaxSiteIndex() const { return FMaxSiteIndex; }
  void SetMaxSiteIndex(int32_t Value);
  bool GetShowCharState() const override;
  TAncStatesExportHeader GetAncStatesExportHeader() const;
  // The subtree under the focused internal node into Target (its trees, groups,
  // attributes and distances); nothing when no node or the root is focused.
  void GetSubtree(TTreeBoxDrawing& Target);
  // Null when nothing, a tip or the root is focused.
  std::unique_ptr<TTreeList> GetSubtreeTreeList();
  // Caption statistics from the tree list's information lines.
  std::string GetCodonPositions() const;
  std::string GetLabelledSites() const;
  std::string GetTreeCI() const;
  std::string GetTreeRI() const;
  std::string GetTreeRCI() const;
  std::string GetTreeCI_infosites() const;
  std::string GetTreeRI_infosites() const;
  std::string GetTreeRCI_infosites() const;
  std::string GetSiteIndexForCaption() const;
  TStringList GetSpeciesNamesList() const;
  int32_t LargestWidthOfOTUNames() const;

  // ==== session record (tree_box_session.cpp) ====
  // Appends the tree box record; nothing without a tree list.
  virtual void WriteToFile(std::ostream& F);
  // Replaces the box's trees and settings by the record's. A damaged record
  // raises EFileError "Damaged session data: ..." and leaves the box empty.
  virtual bool ReadFromFile(std::istream& F, int32_t SessionVersion);

  // ==== Newick and own tree files (tree_box_text.cpp) ====
  // The parser's reason is in LastImportError when these return false.
  bool ImportFromNewickStandard(const std::string& FileName, bool Unrooted);
  bool ImportFromNewickString(const std::string& NewickText, const TStringList* NamesList = nullptr);
  // The temporary tree file of older programs, read from a file the caller
  // names; false when it does not exist. A damaged file raises EZovaError
  // and leaves the box empty.
  bool ImportFromZova(const std::string& FileName);
  virtual std::string GetNewickTree(bool QuotedNodeLabels);
  virtual std::string GetNewickTree(const TNewickExportOptions& Options);
  std::string GetSubtreeNewick(bool QuotedNodeLabels);
  std::string GetBootstrapNewickString(const TNewickExportOptions& Options);
  TStringList GetAllNewickTrees(const TNewickExportOptions& Options);
  std::string GetRootedNewickTreeNoBcl();
  bool ExportCurrentTreeToNewickFile(const std::string& FileName);
  bool ExportAllTreesToNewickFile(const std::string& FileName);
  // Raise EFileError when the file cannot be written.
  void ExportCurrentTreeToFile(const std::string& FileName);
  void ExportAllTreesToFile(const std::string& FileName);
  void ExportTree(std::ostream& F, int32_t Index) const;
  // The tree list's information lines (empty without a list).
  const TStringList& GetInformation() const;
  TStringList GetOTUNamesList() const;
  void GetOTUNames(TStringList& List) const;
  void GetOutgroupTaxa(TStringList& List) const;
  TStringList GetOutgroupInfo() const;
  // The consensus tree as a new tree (Owned set), an ordinary tree as the
  // list's own object (Owned empty); null without trees.
  TTreeData* GetCurrentTree(std::unique_ptr<TTreeData>& Owned);
  bool FinalizeCalibration(TCalibrationTime& Calibration);
  // The cut-off handed to the Newick writers for the shown kind of tree.
  double NewickCutOff(bool Consensus) const;
  const std::string& LastImportError() const { return FLastImportError; }

  // ==== state ====
  int32_t SessionReadVersion() const { return FSessionReadVersion; }
  const std::string& FreqName() const { return FFreqName; }
  int32_t FreqDecimals() const { return FFreqDecimals; }
  TBranchInfoFunc BLenFunc;
  TAncProbFunc AncProbFunc;
  const std::string& DataSource() const { return FDataSource; }
  const std::string& ListStatsName() const { return FListStatsName; }
  const std::string& ValueName() const { return FValueName; }
  const std::string& Value2Name() const { return FValue2Name; }
  int32_t ValueDecimals() const { return FValueDecimals; }
  int32_t Value2Decimals() const { return FValue2Decimals; }
  // Set by the temporary-file import only; read by the Tree Explorer.
  const std::string& MethodName() const { return FMethodName; }
  const std::string& TestName() const { return FTestName; }
  bool GeneDupsPresent() const { return FGeneDupsPresent; }

 protected:
  bool AutoCompressedFlag(TAutoCompressKind Kind) const;
  void EnterConsensus();
  void LeaveConsensus();
  // Per-tree structures sized for NoOfTrees + 1 trees.
  void AllocatePerTree();
  TNodeAttrib& BaseAttrib() const { return *AttribList[0]; }
  // Puts the shown tree's subtree attributes back into its own list.
  void CheckInAttributes();
  void ReadBoxRecord(std::istream& F, int32_t SessionVersion);
  // The steps of ReadBoxRecord, in the record's order.
  void ReadBoxTrees(std::istream& F, int32_t SessionVersion);
  // N trees of n taxa (2n - 1 nodes), as the record's head gave them.
  void ReadBoxConsensus(std::istream& F, int32_t SessionVersion, int32_t N, int32_t n);
  void ReadBoxLayout(std::istream& F, int32_t N);
  void ReadBoxStyle(std::istream& F);
  int32_t ReadBoxAttributes(std::istream& F, int32_t SessionVersion, int32_t N, int32_t n);
  void ReadBoxTimes(std::istream& F, int32_t SessionVersion, int32_t Nodes);
  void ReadBoxGeneDups(std::istream& F, int32_t n);
  // Refuses a stored scale that draws the shown tree wider than a layout holds.
  void CheckStoredScale() const;
  void RebuildAfterRead();
  // The subtree under F as a tree list of one rooted tree; Map receives the
  // new 0-based node number of every node of the drawing (NoOfNodes when
  // outside the subtree).
  std::unique_ptr<TTreeList> SubtreeList(TpNode F, bool WithLabels, std::vector<int32_t>& Map);
  // A list of one tree (a copy of the consensus tree) for the consensus writers.
  std::unique_ptr<TTreeList> ConsensusList(bool WithLengths, bool WithStats) const;
  TNewickExportOptions DerivedOptions(const TTreeList& List, int32_t TreeNo, bool QuotedNodeLabels) const;
  void WriteOwnHeader(std::ostream& F) const;
  // Completes tree Index's data when needed; that tree's data or null.
  TTreeData* CompletedTree(int32_t Index);
  // What 100 % support is on the consensus tree.
  double ConsensusMaxStats() const;

  int32_t FNoOfTrees = 0;
  int32_t FSiteIndex = 0;
  int32_t FMaxSiteIndex = 0;
  int32_t FConsensusValue = 50;
  TAncStateProc AncStateProc;
  std::unique_ptr<TTreeList> TreeList;
  std::unique_ptr<TPartitionList> PartitionList;
  std::vector<uint8_t> LayoutInitialized;
  std::vector<uint8_t> DataInitialized;
  std::vector<std::string*> AncStateRefs;
  // Subtree attributes of the trees not shown (the shown tree's are in AttribList).
  std::vector<TNodeAttribList> SubtreeAttribLists;
  int32_t FAttribShown = -1;
  // Compressed clusters of the trees not shown (the shown tree's are in CompressedNodeAttributes).
  std::vector<TNodeAttribList> CompressedAttribLists;
  int32_t FCompressedShown = -1;
  std::vector<std::vector<uint8_t>> AutoCompressedFlags;

 private:
  // Written by the tree box alone; callers read them through the accessors.
  std::string FDataSource;
  int32_t FFreqDecimals = 0;
  std::string FFreqName;
  bool FGeneDupsPresent = false;
  std::string FLastImportError;
  std::string FListStatsName;
  std::string FMethodName;
  int32_t FSessionReadVersion = TreeBoxRecordVersion;
  std::string FTestName;
  int32_t FValue2Decimals = 0;
  std::string FValue2Name;
  int32_t FValueDecimals = 0;
  std::string FValueName;
  bool FConsensusHasValue = false;
  bool FConsensusHasValue2 = false;
  std::unique_ptr<TTreeData> FConsensusTree;
  // The box's divergence time (applied through DoSetDivergenceTime).
  double FDivergenceTime = 0.0;
  bool FHasValue2Name = false;
  bool FHasValueName = false;
  // Set when the box shows a divergence-time analysis.
  bool FIsTimingAnalysis = false;
  bool FListHasSE = false;
  bool FListHasStats = false;
  TBranchInfoFunc FSEFunc;
  int32_t FSavedCondenseValue = 50;
  bool FSavedIsCondensed = false;
  bool FSavedIsRooted = false;
  bool FSavedTopologyOnly = false;
  int32_t FSessionWriteVersion = TreeBoxRecordVersion;
  TBranchInfoFunc FStatsFunc;
  int32_t FTreeIndex = 0;
  double FValue = 0.0;
  double FValue2 = 0.0;
  TBranchInfoFunc FValue2Func;
  TBranchInfoFunc FValueFunc;
};

}  // namespace zova
