#pragma once
// The calibration records that the tree model resolves against its trees.
// Divergence-time estimation builds on these records (adding its densities
// and bounds); they live here, below both, so that the tree list can name a
// calibration's node without depending on the divergence-time code.
//
// Node ids: an internal node is referred to by its NodeArray index (node
// number minus the number of taxa), a tip date by its taxon index.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

class TTreeData;
class TStringList;

enum TCalibrationTarget : uint8_t { ctInternalNode, ctLeafNode, ctNotSpecified };

// The probability density of a calibrated time, as session files store it;
// the divergence-time engine adds its bounds and sampling.
struct TCalibrationDensity {
  double Mean = 0;
  double Lambda = 0;
  double StdDev = 0;
  double Offset = 0;
  TCalibrationDensityDistribution Distribution = cddNone;
};

// One calibration (a node age or a tip date).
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

  // A label of an internal node, or the taxon of a tip date.
  virtual std::string GetNodeName() const { return FNodeName; }
  virtual void SetNodeName(const std::string& Value) { FNodeName = Value; }
  // The given MRCA name; without one and with both defining taxa set,
  // NodeA-NodeB (each part cut to 40 characters when the whole exceeds 90).
  std::string GetMrcaName() const;
  // The given calibration name; else "<taxon>-sample_time" for a tip date and
  // "<taxon A>-<taxon B>-split" for a calibration between two taxa.
  std::string GetCalibrationName() const;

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
};

// A calibration defined by a list of taxon names.
class TGroupCalibrationTime : public TCalibrationTime {
 public:
  TGroupCalibrationTime() = default;
  explicit TGroupCalibrationTime(std::vector<std::string> TaxaNames) : FTaxaNames(std::move(TaxaNames)) {}

  int32_t GetTaxaCount() const { return static_cast<int32_t>(FTaxaNames.size()); }
  const std::string& GetTaxonName(int32_t i) const { return FTaxaNames.at(static_cast<size_t>(i)); }
  void AddTaxonName(const std::string& Name) { FTaxaNames.push_back(Name); }
  const std::vector<std::string>& TaxaNames() const { return FTaxaNames; }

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
  TIngroupRootCalibration() = default;
};

// The list of calibrations; owns its records.
class TCalibrations {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  TCalibrationTime* GetCalibration(int32_t i) const { return FItems.at(static_cast<size_t>(i)).get(); }
  int32_t Add(std::unique_ptr<TCalibrationTime> Calibration);
  void Clear() {
    FItems.clear();
    IsValidated = false;
  }
  // A copy of Source with plain records (never a descendant class).
  void Assign(const TCalibrations& Source);

  // ctInternalNode for divergence calibrations, ctLeafNode for tip dates.
  TCalibrationTarget CalibrationsType = ctInternalNode;
  bool IsValidated = false;
  // Calibrated nodes are addressed by IndexBLens.
  bool IsBLensOnly = false;
  bool IsSampleTimes() const { return CalibrationsType == ctLeafNode; }
  bool GetUsesCalibrationDensities() const;
  // Calibrations marked selected, and those taken from the divergence-time service.
  int32_t NumSelectedCalibrations() const;
  int32_t NumChronoraCalibrations() const;

  // ---- Session block (after the count, which the caller writes) ----
  void WriteToSessionFile(std::ostream& F) const;
  // Reads the block of Count records into this list (replacing its content
  // only when all of it was read). Raises EFileError for damaged or short
  // data; a stored type other than 0 or 1 raises "Application Error: invalid
  // calibrations type".
  void ReadFromSessionFile(std::istream& F, int32_t SessionVersion, int32_t Count);

 private:
  std::vector<std::unique_ptr<TCalibrationTime>> FItems;
};

// NodeArray index of the root of the ingroup: the node on the ingroup side
// of the edge that separates the outgroup (the taxa flagged in the tree) from
// the rest, as it stands when the tree is rooted on its outgroup. Without an
// outgroup, or when no edge separates it, the NodeArray index of the most
// recent common ancestor of the ingroup taxa; -1 for a tree without ingroup.
int32_t GetIngroupRootIndex(const TTreeData& Tree);

}  // namespace zova
