#pragma once
// TVelocronComputer: the divergence-time engine of the Velocron relative-rate
// method. Given one rooted bifurcating tree with branch lengths (a TTreeData
// whose outgroup taxa are flagged), it copies the tree into its own linked
// node array, re-roots that array on the outgroup (the root's first
// descendant is then the ingroup root, the second the outgroup), and computes
// for every ingroup node a relative rate, a relative height, the height's
// variance and a confidence interval. With calibrations (per-node minimum and
// maximum times) it anchors the heights to absolute times; with dated tips it
// first fits root-to-tip distance on sampling time.
//
// Numbering: node k of the engine is node k of the tree (leaves 0..n-1,
// internal nodes n..2n-2). A second numbering lists the internal nodes first
// (MapNodeIndexToTreeDataIndex). Every walk uses an explicit stack, so deep
// trees (a 10,000-tip caterpillar) cannot overflow the call stack.
//
// Ownership: the engine owns its nodes, its working tree and the Ratelink
// tree; every result tree it returns belongs to the caller. Failures of the
// plain and dated-tips runs are kept in the message list (GetMessages) and
// the run returns null; anchoring raises "Invalid divergence time
// constraints" for contradicting or unusable bounds. One thread at a time.
//
// Definitions by topic: velocron_computer.cpp (node array, re-rooting, entry
// points, dated tips), velocron_heights.cpp (heights, variances, bounds),
// velocron_anchor.cpp (anchoring), velocron_results.cpp (accessors, Newick),
// velocron_session.cpp (session block).

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "divtime/correlation_test.h"
#include "common/string_list.h"
#include "common/zova_consts.h"
#include "divtime/velocron_export_builder.h"
#include "divtime/velocron_tree_node.h"

namespace zova {

// Times and bounds at or below this are no time: the exports leave them blank.
inline constexpr long double VelocronNoTime = 1e-12L;

class TExcelWrite;

class TTreeData;
class TCalibrations;
class TCalibrationTime;


// Offsets above a node's lower bound of the upper and lower confidence bound
// for a height h above that bound and a half-width d.
long double LowerBoundOffset(long double h, long double d);
long double UpperBoundOffset(long double h, long double d);

// The clock signal of dated tips: the ingroup tips' distances from the
// ingroup root against their sampling times, as the dated-tips run fits
// them (empty, DatedTips 0, before one).
struct TTipDateSignal {
  int32_t DatedTips = 0;     // tips in the fit
  long double Rate = 0;      // slope of the line the times come from: distance per year
  long double RSquared = 0;  // of the least-squares line of distance on time
  long double PValue = 1;    // one-sided, of a rate above 0 (Student's t, DatedTips - 2 degrees of freedom)
  bool DatesDiffer = false;  // at least two different sampling times
};

// "" when the dates carry a clock signal; else what a careful user must
// hear: a rate not above 0 (the dates run against the distances, and
// ancestors come out younger than their descendants), or dates that
// explain too little of the distances (P above 0.05, or fewer than three
// dated tips). Said in the run's messages and in its caption.
std::string TipDateSignalWarning(const TTipDateSignal& Signal);

class TVelocronComputer {
 public:
  TVelocronComputer();
  ~TVelocronComputer();
  TVelocronComputer(const TVelocronComputer&) = delete;
  TVelocronComputer& operator=(const TVelocronComputer&) = delete;

  // ---- Entry points (velocron_computer.cpp); each returns a new time tree
  // (branch lengths are height differences, standard errors the heights'
  // standard errors) or null with the reason in GetMessages. ----
  std::unique_ptr<TTreeData> ComputeVelocronBLens(const TTreeData& Tree, long double MaxRateRatio);
  // Dated tips: SampleTimes holds one decimal year per leaf (0 where none).
  std::unique_ptr<TTreeData> ComputeVelocronBLens(const TTreeData& Tree, const TDivTimesArray& SampleTimes,
                                                  long double MaxRateRatio);
  // A relative-time run anchored with per-node bounds (0 = none); raises
  // on contradicting bounds.
  std::unique_ptr<TTreeData> ComputeDensityDistributionTree(const TTreeData& Tree, const TDivTimesArray& MinTimes,
                                                            const TDivTimesArray& MaxTimes, long double MaxRateRatio);

  // ---- Calibrated entry points (velocron_exports.cpp); these raise on
  // failure. The calibrations' taxa (NodeIDA, NodeIDB) must be resolved. ----
  // Relative times; the uncalibrated table goes to Table when given.
  std::unique_ptr<TTreeData> ComputeVelocronBLens(const TTreeData& Tree, TStringList* Table, const TStringList& Names,
                                                  long double MaxRateRatio);
  // Times anchored on the selected valid calibrations; their node labels
  // join the node labels, and the calibrated table goes to Table when given.
  std::unique_ptr<TTreeData> ComputeVelocronBLens(const TTreeData& Tree, TStringList* Table, const TStringList& Names,
                                                  TCalibrations& Calibrations, long double MaxRateRatio);
  // A replicate tree timed and anchored on calibrations whose taxa are
  // resolved on it (rate ratio 20); errors pass to the caller: "bad node
  // id(%d) for calibration" for a selected calibration without its node,
  // "Invalid divergence time constraints" for contradicting bounds.
  std::unique_ptr<TTreeData> ComputeLbsDivTimes(const TTreeData& Tree, TCalibrations& Calibrations);
  // Sets every selected calibration's node (the ingroup root, or the most
  // recent common ancestor of its two taxa) as its NodeID and IndexBLens;
  // false for an empty list.
  bool CheckCalibrationIds(TCalibrations& Calibrations) const;
  void PrepareIngroupCalibration(const TCalibrationTime& Calibration);

  // ---- Tables and NEXUS (velocron_exports.cpp) ----
  void GenerateClockTreeExport(TStringList& Table, const TStringList& Names, const std::vector<std::string>* Labels);
  void GenerateCalibratedClockTreeExport(TStringList& Table, const TStringList& Names,
                                         const std::vector<std::string>& Labels, const TDivTimesArray& MinTimes,
                                         const TDivTimesArray& MaxTimes);
  void GenerateSampledTimesClockTreeExport(TStringList& Table, const TStringList& Names,
                                           const std::vector<std::string>& Labels, const TDivTimesArray& SampleTimes);
  std::vector<std::string> GenerateNexusVelocronExport(const TStringList& Names, bool WithTimeFactor, bool WithRates,
                                                       bool WithDataCoverage);
  int64_t ElapsedDaysForVcdtTime(int32_t Index) const;

  // ---- Spreadsheets (velocron_exports.cpp) ----
  // The engine's own builder is set up by the three text tables above for
  // their layout, or from a session by InitSpreadsheetExportFromSessionFile.
  void GenerateSpreadsheetExport(const TStringList& Names, const std::vector<std::string>* Labels);
  void GenerateSpreadsheetExport(const TStringList& Names, const std::vector<std::string>* Labels,
                                 const TDivTimesArray& MinTimes, const TDivTimesArray& MaxTimes);
  void GenerateSpreadsheetExport(const TStringList& Names, const std::vector<std::string>* Labels,
                                 const TDivTimesArray& SampleTimes);
  void InitSpreadsheetExportFromSessionFile(const TStringList& Names, const std::vector<std::string>* Labels);
  // One-off workbooks (a builder of their own); Caption may be null.
  std::unique_ptr<TExcelWrite> GenerateStrictClockSpreadsheetExport(const TStringList& Names,
                                                                    const std::vector<std::string>* Labels,
                                                                    const TDivTimesArray& MinTimes,
                                                                    const TDivTimesArray& MaxTimes,
                                                                    const TStringList* Caption);
  std::unique_ptr<TExcelWrite> GenerateStrictClockSpreadsheetExport(const TStringList& Names,
                                                                    const std::vector<std::string>* Labels,
                                                                    const TStringList* Caption);
  std::unique_ptr<TExcelWrite> GenerateElapsedTimesSpreadsheetExport(const TStringList& Names,
                                                                     const std::vector<std::string>* Labels,
                                                                     const TStringList* Caption);
  // Hands the engine's builder over (the caller then keeps this engine alive
  // while it exports); raises "Spreadsheet export has not yet been
  // initialized" when the engine holds no initialised builder.
  std::unique_ptr<TVelocronExportBuilder> ReleaseControlOfSpreadsheetExport();
  void AcceptControlOfSpreadsheetExport(std::unique_ptr<TVelocronExportBuilder> Builder);
  static std::string VcdtFloatTimeToDateString(long double Time);

  // ---- Node array ----
  void SetNodeData(const TTreeData& Tree);
  // Builds the node array from Tree (its outgroup flags, lengths, standard
  // errors and coverage) and re-roots it when SetRootOnOutgroup is on.
  // Raises EZovaError for a tree whose links are broken.
  void InitNodeData(const TTreeData& Tree);
  // Copies Tree as the working tree and links the existing nodes after it.
  void InitParentChildRelationships(const TTreeData& Tree);
  void InitFromSessionFile(const TTreeData& Tree);
  void ClearNodes();
  bool Empty() const { return FNodes.empty(); }
  int32_t NumNodes() const { return static_cast<int32_t>(FNodes.size()); }
  int32_t NoOfOtus() const { return FNoOfOtus; }
  // Null outside 0..NumNodes()-1.
  TVelocronTreeNode* GetNode(int32_t Index) const;
  TVelocronTreeNode* Root() const { return FRoot; }
  const std::vector<std::unique_ptr<TVelocronTreeNode>>& Nodes() const { return FNodes; }
  TVelocronTreeNode* GetSibling(const TVelocronTreeNode* Node) const;
  // The branch lengths of the node's subtree, its own branch included.
  long double GetSBL(const TVelocronTreeNode* Node) const;
  int32_t MapNodeIndexToTreeDataIndex(int32_t NodeIndex) const;
  int32_t MapTreeDataIndexToNodeIndex(int32_t TreeDataIndex) const;
  void ChangeRootByOutgroup();
  // flag on every outgroup leaf and every ancestor of one.
  void FlagOutgroupNodes();
  // flag on the root and every node of its second subtree.
  void FlagOutgroupCluster();
  bool HasOutgroup() const;
  // Leaves reached from Node along first and along second children.
  bool FindTwoExtantTaxa(int32_t NodeIndex, const TStringList& Names, int32_t& IndexA, std::string& NameA,
                         int32_t& IndexB, std::string& NameB) const;
  // Writes the node array back into Tree (same taxon count): topology,
  // coverage, lengths; no standard errors.
  void ResetTreeData(TTreeData& Tree) const;

  // ---- Heights, variances and bounds (velocron_heights.cpp) ----
  std::unique_ptr<TTreeData> ComputeHeights();
  void ComputeHeightVar();
  void CorrectShallowHeightVar();

  // ---- Anchoring (velocron_anchor.cpp) ----
  // Anchors the current heights to the per-node bounds (2n-1 values, 0 =
  // none); MinTimes and MaxTimes are propagated in place. Raises "Invalid
  // divergence time constraints".
  std::unique_ptr<TTreeData> AnchorClockTree(TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes);
  // The divergence times of Nodes on the bounds when one time factor fits
  // them all, the heights left as they are (true); false when the heights
  // would have to be re-estimated (then anchor with AnchorClockTree on
  // freshly computed heights). Raises as AnchorClockTree does. For runs
  // that need only times, such as density replicates.
  bool AnchoredTimesByFactor(TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes, const std::vector<int32_t>& Nodes,
                             std::vector<long double>& Times);
  // Whether the bounds can hold on Tree (rebuilds the node array from it).
  bool ValidateConstraints(const TTreeData& Tree, const TDivTimesArray& MinTimes, const TDivTimesArray& MaxTimes);
  // Deepest node whose subtree holds every listed node; the first leaf for
  // an empty list.
  TVelocronTreeNode* MRCA(const std::vector<TVelocronTreeNode*>& Nodes) const;
  int32_t FindMRCA(int32_t TaxonA, int32_t TaxonB) const;

  // ---- Rate pairs of the Ratelink test (velocron_ratelink.cpp) ----
  // Pairs start at nodes that are neither the root nor its children; an
  // outgroup leaf or a zero branch (parent-child and deeper) takes no part,
  // and a node enters a list at most once as the younger member.
  TRatelinkDataList GetSiblingRates();
  TRatelinkDataList GetDirectDescendentRates();
  TRatelinkDataList GetSecondDescendentRates();
  TRatelinkDataList GetThirdDescendentRates();
  // The test on the four lists, after a plain run on Tree when
  // ComputeFirst (its failure is in GetMessages; the lists then come from
  // whatever nodes the engine holds).
  std::unique_ptr<TCorrelationTest> CorrelationTest(const TTreeData& Tree, bool ComputeFirst, long double MaxRateRatio);
  // The test on the tree kept by the last timing run, in an engine of its
  // own; raises "Application Error: Ratelink tree not initialized" before
  // any run.
  std::unique_ptr<TCorrelationTest> AutomaticCorrelationTest(long double MaxRateRatio) const;

  // A deep copy of another engine (nodes relinked among themselves).
  void Assign(const TVelocronComputer& Source);

  // ---- Results (velocron_results.cpp) ----
  long double DivTime(int32_t Index) const;
  long double MaxDivTime(int32_t Index) const;
  long double MinDivTime(int32_t Index) const;
  long double MaxDivTimeRaw(int32_t Index) const;
  long double MinDivTimeRaw(int32_t Index) const;
  long double NodeHeight(int32_t Index) const { return FNodes.at(static_cast<size_t>(Index))->height; }
  long double MaxNodeHeight(int32_t Index) const { return FNodes.at(static_cast<size_t>(Index))->maxh; }
  long double MinNodeHeight(int32_t Index) const { return FNodes.at(static_cast<size_t>(Index))->minh; }
  double DataCoverage(int32_t Index) const { return FNodes.at(static_cast<size_t>(Index))->DataCoverage; }
  TDivTimesArray GetVelocrons() const;
  // Relative times from before anchoring, as a stored session gives them.
  const TDivTimesArray& GetRawVelocronTimes() const { return FRawVelocronTimes; }
  // Newick text of the ingroup's time tree: relative times, divergence
  // times (DivTimes) or, after a dated-tips run, times from the dates.
  // Raises "A calculated value is NAN (Not a Number)" for a NaN length.
  std::string ChronoraToNewickString(const TStringList& Names, bool DivTimes) const;
  // Label column text of internal node LabelIndex (node index - n).
  std::string GetInternalNodeLabel(int32_t LabelIndex, const TVelocronTreeNode* Node) const;
  static std::string ResultsFootnote();

  // ---- Session block (velocron_session.cpp) ----
  void WriteToFile(std::ostream& F) const;
  // Reads a block of SessionVersion into a fresh state; nothing of this
  // engine changes unless the whole block was read and checked. Raises
  // EFileError ("Damaged session data: ...").
  void ReadFromFile(std::istream& F, int32_t SessionVersion, bool IsExtended);

  // ---- Settings ----
  void SetPropagateConstraints(bool Value) { FPropagateConstraints = Value; }
  void SetRootOnOutgroup(bool Value) { FRootOnOutgroup = Value; }
  bool GetRootOnOutgroup() const { return FRootOnOutgroup; }
  void SetStrictClockRate(double Rate) { FStrictClockRate = Rate; }
  double GetStrictClockRate() const { return FStrictClockRate; }
  void SetLatestTime(long double Time) { FLatestTime = Time; }
  // The factors of an anchored tree, as a stored session gives them back.
  void SetTimeFactors(long double Factor, long double Min, long double Max) {
    FTimeFactor = Factor;
    FMinTimeFactor = Min;
    FMaxTimeFactor = Max;
  }
  void SetVarianceEstimationMethod(TVelocronVarianceMethod Method) { FVarianceMethod = Method; }
  void SetMaxRateRatio(long double Value) { FMaxRateRatio = Value; }
  long double GetMaxRateRatio() const { return FMaxRateRatio; }
  void SetNodeLabels(const std::vector<std::string>& Labels) { FNodeLabels = Labels; }
  const std::vector<std::string>& GetNodeLabels() const { return FNodeLabels; }
  bool GetIsStrictClockTree() const;
  long double GetTimeFactor() const { return FTimeFactor; }
  long double GetMinTimeFactor() const { return FMinTimeFactor; }
  long double GetMaxTimeFactor() const { return FMaxTimeFactor; }
  long double GetLatestTime() const { return FLatestTime; }
  long double GetLatestSampleTime() const { return FLatestSampleTime; }
  bool IsSamplingTime() const { return FIsSamplingTime; }
  const TDivTimesArray& GetMinTimes() const { return FMinTimes; }
  const TDivTimesArray& GetMaxTimes() const { return FMaxTimes; }
  const TDivTimesArray& GetSampleTimes() const { return FSampleTimes; }
  const TStringList& GetMessages() const { return FMessages; }
  // Least-squares line of root-to-tip distance on sampling time of the
  // last dated-tips run (0, 0 before one).
  long double GetTipDateSlope() const { return FTipDateSlope; }
  long double GetTipDateIntercept() const { return FTipDateIntercept; }
  // How well the dates of the last dated-tips run explain the tips'
  // distances from the root; TipDateSignalWarning(GetTipDateSignal()) says
  // when they do not.
  const TTipDateSignal& GetTipDateSignal() const { return FTipDateSignal; }
  const TTreeData* GetRatelinkTree() const { return FRatelinkTree.get(); }
  const TTreeData* GetTreeData() const { return FTreeData.get(); }

  bool FIsBlensOnly = false;
  bool FIsLittleBootstraps = false;
  long double FZValue = 1.96L;
  // Called with a percentage while the node array is built.
  std::function<void(int32_t)> OnProgress;

 private:
  friend class TVelocronAnchor;
  void RunBasic(const TTreeData& Tree, long double MaxRateRatio);
  void EstimateTipHeights();
  void SetSizeDepth();
  void InitRatelinkTree();
  // Internal nodes of Node's subtree (Node included), children first.
  void PostOrderInternal(TVelocronTreeNode* Node, std::vector<TVelocronTreeNode*>& Out) const;
  // A copy of the working tree with the engine's topology, lengths from the
  // heights and standard errors from the height variances.
  std::unique_ptr<TTreeData> MakeResultTree() const;
  // Height step of one internal node and the stretch of its subtrees.
  void HeightOfNode(TVelocronTreeNode* v);
  void AdjustSubtree(TVelocronTreeNode* u, long double e);
  void ComputeRates(TVelocronTreeNode* u);
  void PlaceRoot();
  void VarianceBottomUp(TVelocronTreeNode* R1);
  void VarianceTopDown(TVelocronTreeNode* R1);
  void ConfidenceBounds();
  void EnforceNestedBounds(TVelocronTreeNode* Node);
  void ClearDone();
  TRatelinkDataList DescendentRates(int Generations);
  // Pieces of anchoring (velocron_anchor.cpp).
  void CheckAnchorBounds(const TDivTimesArray& MinTimes, const TDivTimesArray& MaxTimes) const;
  void MarkAnchoredAndPropagate(TDivTimesArray& m, TDivTimesArray& M);
  int32_t FirstAnchoredNode() const;
  void FactorRange(const TDivTimesArray& m, const TDivTimesArray& M, int32_t k, long double& LO,
                   long double& HI) const;

  bool FRootOnOutgroup = true;
  std::vector<std::string> FNodeLabels;
  long double FLatestSampleTime = 0;
  bool FPropagateConstraints = true;
  std::unique_ptr<TTreeData> FTreeData;
  int32_t FNoOfOtus = 0;
  std::vector<std::unique_ptr<TVelocronTreeNode>> FNodes;
  TVelocronTreeNode* FRoot = nullptr;
  std::string FCaptionString;
  double FStrictClockRate = 1.0;
  long double FTimeFactor = 0;
  long double FMinTimeFactor = 0;
  long double FMaxTimeFactor = 0;
  long double FLatestTime = 0;
  TDivTimesArray FMinTimeConstraints, FMaxTimeConstraints;
  TDivTimesArray FMinTimes, FMaxTimes;
  TDivTimesArray FSampleTimes;
  TVelocronVarianceMethod FVarianceMethod = vvmNone;
  bool FIsSamplingTime = false;
  long double FMaxRateRatio = 20.0L;
  TDivTimesArray FRawVelocronTimes;
  TStringList FMessages;
  std::unique_ptr<TTreeData> FRatelinkTree;
  bool FHasSE = false;
  long double FTipDateSlope = 0, FTipDateIntercept = 0;
  TTipDateSignal FTipDateSignal;
  long double FExtraRateVariance = 0;  // Vr of the last variance pass
  // Height estimation with all lower bounds 0: subtree stretches are
  // factors passed down once at the end.
  bool FLazyScale = false;
  std::vector<long double> FPendingScale;
  std::unique_ptr<TVelocronExportBuilder> FExportBuilder = std::make_unique<TVelocronExportBuilder>();
};

}  // namespace zova
