#pragma once
// The calibration records that the tree model resolves against its trees.
// Divergence-time estimation builds on these records (adding its densities
// and bounds); they live here, below both, so that the tree list can name a
// calibration's node without depending on the divergence-time code.
//
// Node ids: an internal node is referred to by its NodeArray index (node
// number minus the number of taxa), a tip date by its taxon index.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/zova_consts.h"
#include "trees/calibration_density.h"

namespace zova {

class TTreeData;
class TStringList;

enum TCalibrationTarget : uint8_t { ctInternalNode, ctLeafNode, ctNotSpecified };


using TDivTimesArray = std::vector<long double>;

// One calibration (a node age or a tip date).
//
// Node numbers (n = NumTaxa): a Tree Explorer number is 1..n for taxa and
// n+1..2n-1 for internal nodes; an engine index 0..n-1 and n..2n-2; NodeID
// lists internal nodes first (engine index k >= n is NodeID k-n, a taxon k
// is k+n-1), except that a tip date's NodeID is its taxon index.
class TCalibrationTime {
 public:
  // A tip date (IsSamplingTime) targets a leaf, anything else an internal node.
  explicit TCalibrationTime(bool IsSamplingTime = false);
  virtual ~TCalibrationTime() = default;
  TCalibrationTime(const TCalibrationTime&) = delete;
  TCalibrationTime& operator=(const TCalibrationTime&) = delete;

  // Copies the record; the names go through their getters, so derived names
  // become explicit ones.
  void Assign(const TCalibrationTime& Source);
  // A new record of the same class (group, ingroup root, tip date) and contents.
  virtual std::unique_ptr<TCalibrationTime> Clone() const;

  // Node id: NodeArray index of an internal node, taxon index of a tip date;
  // -1 when unset.
  int32_t NodeID = -1;
  void SetNodeId(int32_t Value) { NodeID = Value; }
  // Taxon indexes of the two taxa that define the node (-1 when unset).
  int32_t NodeIDA = -1;
  int32_t NodeIDB = -1;
  // Names of the two defining taxa.
  std::string NodeA;
  std::string NodeB;
  // The MRCA name given by the user (may be empty).
  std::string MrcaName;
  // The calibration name given by the user (may be empty).
  std::string CalibrationName;
  // 1-based position in the text the calibration was read from; -1 when none.
  int32_t Index = -1;
  // Node number in the Tree Explorer (1-based); -1 when unset.
  int32_t TreeViewFormNodeId = -1;
  // Node index when the analysis works on branch lengths only.
  int32_t IndexBLens = 0;
  // Taxa of the analysis tree, for the node-number conversions.
  int32_t NumTaxa = 0;
  // Minimum and maximum time; a value not above 0 means none.
  double MinTime = -1;
  double MaxTime = -1;
  // The density's bounds before sampling (set when sampling is finalized).
  double OrigMinTime = -1;
  double OrigMaxTime = -1;
  TCalibrationCategory CalibrationCategory = ccNone;
  // The density of the time, when the calibration has one.
  std::unique_ptr<TCalibrationDensity> CalibrationDensity;

  bool IsSamplingTime() const { return FIsSamplingTime; }
  TCalibrationTarget CalibrationTarget = ctInternalNode;
  bool NeedsMRCA = true;
  bool IsValid = true;
  bool IsSelected = true;
  // The time was taken from the divergence-time service (not kept in sessions).
  bool FromChronora = false;

  // ---- Times and kind ----
  // The record's bounds, or the density's while one is held; -1: none.
  double GetMinTime() const;
  double GetMaxTime() const;
  // Raise "cannot set min (max) time when using a density distribution"
  // while a density is held.
  void SetMinTime(double Value);
  void SetMaxTime(double Value);
  // A bounds category frees a held density.
  void SetCalibrationCategory(TCalibrationCategory Value);
  // Takes the density (or none) and its category.
  void SetCalibrationDensity(std::unique_ptr<TCalibrationDensity> Density);
  const TCalibrationDensity* GetCalibrationDensity() const { return CalibrationDensity.get(); }
  void RemoveCalibrationDensity() { CalibrationDensity.reset(); }
  bool IsStatisticalDensity() const { return CalibrationDensity != nullptr; }
  // A leaf target also makes the category a fixed time.
  void SetCalibrationTarget(TCalibrationTarget Value);
  // Marks the record as a tip date (leaf target, fixed time) or not.
  void SetIsSamplingTime(bool Value);

  // ---- Node numbers ----
  virtual int32_t GetVelocronTreeIndex() const;
  int32_t GetTreeViewFormIndex() const;
  void SetTreeViewFormNodeId(int32_t Value) { TreeViewFormNodeId = Value; }
  void SetNodeIdFromTreeViewFormId(int32_t a);
  void SetTaxonAFromTreeViewFormId(int32_t a);
  void SetTaxonBFromTreeViewFormId(int32_t a);

  // ---- Names ----
  // A label of an internal node, or the taxon of a tip date.
  virtual std::string GetNodeName() const { return FNodeName; }
  virtual void SetNodeName(const std::string& Value) { FNodeName = Value; }
  virtual void SetMrcaName(const std::string& Value) { MrcaName = Value; }
  virtual void SetCalibrationName(const std::string& Value) { CalibrationName = Value; }
  // The given MRCA name; without one and with both defining taxa set,
  // NodeA-NodeB (each part cut to 40 characters when the whole exceeds 90).
  std::string GetMrcaName() const;
  // The given calibration name; else "<taxon>-sample_time" for a tip date and
  // "<taxon A>-<taxon B>-split" for a calibration between two taxa.
  std::string GetCalibrationName() const;
  // Node name, else MRCA name, else calibration name, else the derived MRCA name.
  virtual std::string GetNodeLabel() const;
  // Known only by a node name (no taxa).
  bool NeedsDescendentsResolved() const;
  int32_t MaxSessionString() const;

  // ---- Texts ----
  virtual std::string TaxaListString() const;
  // " MinTime=.. MaxTime=..", " Time=..", one of them, or nothing.
  std::string TimeString() const;
  // " calibrationName='..';" or ";".
  std::string NameString() const;
  std::string AsShortString() const;
  // The calibration-file line: a tip date or a node calibration. Every
  // kind (taxa, node name, Tree Explorer number, ingroup root, group)
  // reads back through TCalibrationReader.
  std::string AsString() const;
  std::string AsSampleTimeString() const;
  virtual std::string AsCalibrationString() const;
  // Raise "fixed rates are not supported" for a rate calibration.
  std::string DisplayString(int32_t NameWidth) const;
  std::string IntervalString() const;

  // ---- Density sampling (replicates 0..9999) ----
  static constexpr int32_t NumSamples = 10000;
  void DoCalibrationDensitySample(int32_t i);
  // The draw of replicate i from Rng (a replicate's own generator gives the
  // same draws on any number of threads).
  void DoCalibrationDensitySample(int32_t i, std::mt19937_64& Rng);
  void SetSamplingDivTime(int32_t i, long double t);
  // 0 outside the arrays.
  long double GetSamplingMinTime(int32_t i) const;
  long double GetSamplingMaxTime(int32_t i) const;
  long double GetSamplingDivTime(int32_t i) const;
  // The density's finalized bounds: the 2.5% and 97.5% sampled times (of
  // the first Count replicates; all with -1).
  void FinalizeCalibrationDensity(int32_t Count = -1);
  // Back to the density as it was given: the finalized bounds and the
  // samples of a run are dropped.
  void ForgetDensitySampling();
  std::vector<std::string> SamplingDataToList() const;
  // The sampled minimum and maximum times as a CSV histogram of unit bins;
  // true when the file exists afterwards.
  bool SamplingHistogramDataToFile(const std::string& FileName) const;

  // ---- Session record ----
  // Raises EFileError when a write fails.
  void WriteToFile(std::ostream& F) const;
  // Reads the record of a session of the given version. Raises EFileError
  // for damaged or short data, among them a text longer than 4096 bytes
  // ("Application Error: invalid number of characters(N) when loading
  // calibration times").
  void LoadFromFile(int32_t SessionVersion, std::istream& F);

 protected:
  bool FIsSamplingTime = false;
  std::string FNodeName;
  // Sampled bounds and times, made on the first sample.
  TDivTimesArray SampledMinTimes, SampledMaxTimes, SampledDivTimes;
};

// A calibration defined by a list of taxon names.
class TGroupCalibrationTime : public TCalibrationTime {
 public:
  TGroupCalibrationTime() = default;
  explicit TGroupCalibrationTime(std::vector<std::string> TaxaNames) : FTaxaNames(std::move(TaxaNames)) {}
  std::unique_ptr<TCalibrationTime> Clone() const override;

  int32_t GetTaxaCount() const { return static_cast<int32_t>(FTaxaNames.size()); }
  const std::string& GetTaxonName(int32_t i) const { return FTaxaNames.at(static_cast<size_t>(i)); }
  void AddTaxonName(const std::string& Name) { FTaxaNames.push_back(Name); }
  const std::vector<std::string>& TaxaNames() const { return FTaxaNames; }
  // The taxa of a line's Taxa="'a','b'" list. Raises "failed to split
  // calibration string by comma separator: <line>" for a list without names.
  void AddTaxaFromCalibrationString(const std::string& Line);
  std::string TaxaListString() const override;

  // Sets NodeID to the NodeArray index of the most recent common ancestor in
  // Tree of every group taxon found in Names (case-insensitive; names not
  // found are skipped). NodeID stays as it is when no taxon is found.
  void FindMrcaId(const TTreeData& Tree, const TStringList& Names);

 private:
  std::vector<std::string> FTaxaNames;
};

// A calibration of the ingroup root (recognised by its class).
class TIngroupRootCalibration : public TCalibrationTime {
 public:
  TIngroupRootCalibration();
  std::unique_ptr<TCalibrationTime> Clone() const override;
  std::string GetNodeLabel() const override { return "ingroup-root"; }
  void SetNodeName(const std::string&) override { FNodeName = "ingroup-root"; }
  void SetMrcaName(const std::string& Value) override;
  void SetCalibrationName(const std::string& Value) override;
  int32_t GetVelocronTreeIndex() const override { return NodeID; }
};

// How a rejected calibration is named: by its Index (checks of tip dates
// and internal nodes) or by its node's position in the time arrays (the
// outgroup check).
enum TRejectedIdKind : uint8_t { rikCalibrationIndex, rikNodePosition };

// The list of calibrations; owns its records.
class TCalibrations {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TCalibrationTime* GetCalibration(int32_t i) const { return FItems.at(static_cast<size_t>(i)).get(); }
  // Appends; returns the new position. With Replace, an item already held
  // for the same NodeID takes over the new one's contents and -1 is
  // returned (Calibration then stays with the caller, unchanged). Replace
  // needs the lookup list (raises otherwise).
  int32_t Add(std::unique_ptr<TCalibrationTime> Calibration);
  int32_t Add(std::unique_ptr<TCalibrationTime>& Calibration, bool Replace);
  void Insert(std::unique_ptr<TCalibrationTime> Calibration, int32_t i);
  void Delete(int32_t i);
  void Clear() {
    FItems.clear();
    IsValidated = false;
  }
  // A copy of Source, every record of its own kind.
  void Assign(const TCalibrations& Source);
  void RemoveInvalids();
  void RemoveUnselected();
  void UnselectInvalidCalibrations();

  // ctInternalNode for divergence calibrations, ctLeafNode for tip dates.
  TCalibrationTarget CalibrationsType = ctInternalNode;
  bool IsValidated = false;
  // Calibrated nodes are addressed by IndexBLens.
  bool IsBLensOnly = false;
  // Taxa of the analysis tree (for node numbers); 0 when unknown.
  int32_t NumTaxa = 0;
  int32_t NumNodes() const { return 2 * NumTaxa - 1; }
  bool IsSampleTimes() const { return CalibrationsType == ctLeafNode; }
  void SetCalibrationsType(TCalibrationTarget Value) { CalibrationsType = Value; }
  // True for an empty list; else the type becomes the first item's target
  // and a later item of another target gives "Invalid calibrations - cannot
  // mix tip dates with divergence times".
  bool CheckCalibrationsType(std::string& Msg);
  void GetCalibrationTypes(bool& HasDivTimes, bool& HasTipDates) const;
  bool GetUsesCalibrationDensities() const;
  // Every record back to what was entered (TCalibrationTime::ForgetDensitySampling).
  void ForgetDensitySampling();
  int32_t NumValidCalibrations() const;
  int32_t NumSelectedCalibrations() const;
  int32_t NumInvalidCalibrations() const;
  int32_t NumInvalidCalibrationsThatAreSelected() const;
  void GetCounts(int32_t& Selected, int32_t& Valid, int32_t& Invalid) const;
  int32_t NumChronoraCalibrations() const;
  int32_t LongestNameLength() const;

  // ---- Node lookups ----
  void InitFastNodeIdLookupList(int32_t N);
  void ClearFastNodeIdLookupList() { FLookup.reset(); }
  // Raises when the lookup list is missing or too short.
  bool HasCalibrationForNode(int32_t Id) const;
  TCalibrationTime* GetCalibrationByNodeId(int32_t Id) const;
  TCalibrationTime* GetCalibrationByTreeViewFormIndex(int32_t i) const;
  void UnselectCalibrationsForNode(int32_t Id);
  void RemoveCalibrationForNode(int32_t Id);

  // ---- Duplicates (items with the same NodeID; ids must be resolved) ----
  bool NewCalibrationsHaveDuplicates(std::string& Msg, TCalibrations& Other);
  int32_t RemoveDuplicateCalibrationsFromOtherList(TCalibrations& Other);
  void UnselectNewDuplicates(TCalibrations& Other);
  int32_t CountAndUnselectDuplicates();
  int32_t NumDuplicates() const;
  int32_t NumSelectedDuplicates(std::string& Names) const;
  void RemoveDuplicates();

  // Marks the calibrations that a check rejected (invalid and unselected)
  // and lists them in Msg. Ids of calibrations are matched by Index, node
  // positions by IndexBLens (branch-lengths-only lists) or engine index.
  void MarkInvalidConstraints(const std::vector<int32_t>& Ids, TRejectedIdKind Kind, std::string& Msg);
  void MarkInvalidSampleTimes(const std::vector<int32_t>& Ids, std::string& Msg);

  // ---- Checks against a tree (calibration_checks.cpp) ----
  // Each check runs on copies of the selected valid items; the items a
  // check rejects are unselected and marked invalid here, and the kinds of
  // problem met gather in ValidationMessages.
  // The whole chain in its order; Flag counts only selected invalid items
  // at the end. An exception becomes a false result with its message.
  bool DoAllValidations(std::string& Msg, bool Flag, const TStringList& OtuNames, const TTreeData& Tree);
  bool ValidateCalibrations(std::string& Msg, const TStringList& OtuNames, const TTreeData& Tree);
  bool ValidateAllAreInternalNodes(std::string& Msg, const TTreeData& Tree);
  bool ValidateAllAreSampleTimes(std::string& Msg, const TTreeData& Tree);
  bool ValidateAllSampleTimesProvided(std::string& Msg, const TStringList& OtuNames, const TTreeData& Tree);
  bool ValidateMinMaxTimes(std::string& Msg, const TTreeData& Tree);
  bool ValidateAndFilterOutgroupConstraint(std::string& Msg, bool IsSampleTimes, const TStringList& OtuNames,
                                           const TTreeData& Tree);
  // The bound and outgroup checks alone (the min/max check's text first);
  // true when both pass.
  bool PreValidate(std::string& Msg, const TStringList& OtuNames, const TTreeData& Tree);
  TValidationMessages ValidationMessages;
  // Where the calibration file format is described (a setting; the long
  // "Aborting analysis" message names it when set).
  std::string FormatHelpAddress;
  // Progress of the chain (percent, status).
  std::function<void(int32_t, const std::string&)> OnProgress;
  // The calendar year for the tip-date check; 0 takes today's.
  int32_t CurrentYear = 0;

  // ---- Arrays for the engine (0 = no value) ----
  // Copies of the valid, selected items, each of its own kind.
  std::vector<std::unique_ptr<TCalibrationTime>> GetSelectedCalibrationsArray() const;
  // 2 NumTaxa - 1 minimum and maximum times per node; the position is NodeID
  // unless UseTreeIndex (then IndexBLens when IsBLensOnly, the taxon of a
  // tip date, else the engine index). Labels (internal nodes, may be null)
  // receive the calibrations' node labels.
  void PrepareDivTimeArrays(TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes, int32_t NumTaxa, bool IsBLensOnly,
                            std::vector<std::string>* NodeLabels, bool UseTreeIndex) const;
  // The same with the ingroup root calibration at IngroupRootIndex.
  void PrepareDivTimeArrays(TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes, int32_t NumTaxa, bool IsBLensOnly,
                            int32_t IngroupRootIndex, bool UseTreeIndex) const;
  void PrepareSamplingDivTimeArrays(TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes, int32_t NumTaxa,
                                    bool IsBLensOnly, int32_t SampleIndex) const;
  // One sampling time per name (0 where none).
  void PrepareSamplingTimeArray(TDivTimesArray& Times, const TStringList& Names) const;
  // Raises "Application Error: trying to get sampling time for non-VCDT
  // analysis" for divergence calibrations.
  long double GetLatestSamplingTime() const;
  std::vector<int32_t> CalibrationIndicesForTE(bool AllCalibrations) const;
  bool GetDisplayData(int32_t TreeViewIndex, double& MinTime, double& MaxTime, bool& IsSelected) const;

  // ---- Text lines ----
  // Appends the calibrations of Lines (false when Lines is empty). A bad
  // line raises with its message and adds nothing; afterwards a list that
  // mixes tip dates and divergence calibrations raises.
  bool LoadFromList(const TStringList& Lines);
  // False when the file does not exist.
  bool LoadFromFile(const std::string& FileName);
  void SaveToList(TStringList& Lines) const;
  void SaveSelectedToList(TStringList& Lines) const;
  bool SaveToFile(const std::string& FileName) const;

  // ---- Session block (after the count, which the caller writes) ----
  void WriteToSessionFile(std::ostream& F) const;
  // Reads the block of Count records into this list (replacing its content
  // only when all of it was read). Raises EFileError for damaged or short
  // data; a stored type other than 0 or 1 raises "Application Error: invalid
  // calibrations type".
  void ReadFromSessionFile(std::istream& F, int32_t SessionVersion, int32_t Count);

 private:
  int32_t PositionOf(const TCalibrationTime& c, bool IsBLensOnly, bool UseTreeIndex) const;
  std::vector<std::unique_ptr<TCalibrationTime>> FItems;
  std::unique_ptr<std::vector<TCalibrationTime*>> FLookup;
};

// A taxon name of a calibration line (TaxonA, TaxonB, Taxon) as the reader
// keeps it, the way the tree reader keeps names: a bare word gets the
// taxon-name cleaning (TrimmedTaxaName); a quoted one keeps its characters
// (apostrophes, double quotes, "#" and the rest), only underscores and
// control characters becoming blanks, blank runs shortened and the ends
// trimmed (tip-date and service lines write blanks as underscores).
std::string CalibrationTaxonName(const std::string& Value, bool Quoted);

// Reads calibration-file lines into records.
class TCalibrationReader {
 public:
  explicit TCalibrationReader(int32_t NumTaxa = 0) : FNumTaxa(NumTaxa) {}
  // Every line a record; the first bad line raises EZovaError with its
  // message (and nothing is delivered).
  std::vector<std::unique_ptr<TCalibrationTime>> ReadCalibrationStrings(const TStringList& Lines) const;

 private:
  int32_t FNumTaxa;
};

// A "yyyy-mm-dd" date as a decimal year: year + day of the year (1 on
// January 1) / days in the year. Raises EConvertError for another text.
long double SampleTimeStrToSampleTime(const std::string& Text);

// Node index (tips 0..n-1, internal nodes n..2n-2) of the root of the
// ingroup: the node on the ingroup side of the edge that separates the
// outgroup (the taxa flagged in the tree) from the rest, as it stands when
// the tree is rooted on its outgroup; an ingroup-root calibration carries it
// as its node. Without an outgroup, or when no edge separates it, the most
// recent common ancestor of the ingroup taxa; -1 for a tree without ingroup.
int32_t GetIngroupRootIndex(const TTreeData& Tree);

// A name between the quotes a calibration line gives it so that the reader
// takes it back whole: single quotes, or double quotes for a name holding
// an apostrophe.
std::string QuotedCalibrationName(const std::string& Name);

}  // namespace zova
