#pragma once
// Checks of divergence-time calibrations or tip dates against one rooted
// tree before a timing run: bounds present and in order, targets of the
// right kind, bounds that agree along the tree, nothing on the root or the
// outgroup, tip dates for every ingroup taxon and none in the future.
// Failures come back as a verdict, message lines, the kinds of problem met
// and the Index of each rejected calibration (node positions for the
// outgroup check); nothing is raised except where a check says so.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "common/zova_consts.h"
#include "trees/simple_tree_data_adapter.h"

namespace zova {

class TCalibrationTime;
class TTreeData;

class TCalibrationsValidator {
 public:
  // The records stay the caller's.
  using TCalibrationArray = std::vector<TCalibrationTime*>;

  // Loads Tree rooted (negative lengths as 0, with Names as leaf names when
  // given) and spreads the outgroup marks over the outgroup's clade.
  void SetData(const TTreeData& Tree, TCalibrationArray Calibrations, const TStringList* Names = nullptr);
  int32_t NumTaxa() const { return FNumTaxa; }
  // The first leaf named exactly Name; -1 when none.
  int32_t GetOtuIndex(const std::string& Name) const;

  // At least one minimum and one maximum among the records, every record's
  // minimum not above its maximum, at most one ingroup-root record.
  bool ValidateCalibrations(std::string& Msg);
  // Every record names an internal node (two different taxa).
  bool ValidateAllAreInternalNodes(std::string& Msg);
  // Every record names one taxon.
  bool ValidateAllAreSampleTimes(std::string& Msg);
  // Every ingroup taxon has a date above 0; true for no records.
  bool ValidateAllSampleTimesProvided(std::string& Msg);
  // MinTimes/MaxTimes (per node index): maxima are passed down and minima
  // up in place; false when a node's maximum is below its minimum.
  bool ValidateMinMaxTimes(std::string& Msg);
  // No bound on the root or on a node whose clade holds an outgroup taxon;
  // the offending node indices go to InvalidIndices.
  bool ValidateOutgroupConstraint(std::string& Msg);
  // MinTimes[leaf] are tip dates (decimal years) and the records are per
  // leaf (null where none): none beyond next year.
  bool ValidateSampledTimes(std::string& Msg);

  bool Has(TValidationMessage Kind) const { return Messages.Contains(Kind); }

  // The calibrations spread over every internal node of Tree, as
  // calibration-file lines in internal-node order: each internal node gets
  // a record (a given calibration where its NodeID names the node) named by
  // the leaves reached along first and along second descendants; a node
  // without a maximum takes its ancestor's, and a node takes the largest
  // minimum of its internal descendants. Names must hold one name per
  // taxon ("Invalid otu names list"); a calibration whose NodeID names no
  // internal node raises "bad node id(<id>) for calibration". The records
  // made stay with the validator.
  std::unique_ptr<TStringList> PropogateCalibrationsOverAllNodes(const TTreeData& Tree, const TStringList& Names,
                                                                 const TCalibrationArray& Calibrations);

  TDivTimesArray MinTimes, MaxTimes;
  std::vector<int32_t> InvalidIndices;
  TValidationMessages Messages;
  // The calendar year the future check compares with; 0 takes today's.
  int32_t CurrentYear = 0;

 private:
  void Reject(TCalibrationTime& c, const std::string& Line, std::string& Msg);
  bool ClusterHasOutgroupTaxon(const TSimpleTreeNode* Node) const;
  void PropagateBounds();
  int32_t FNumTaxa = 0;
  TCalibrationArray FCalibrations;
  TSimpleTreeDataAdapter FAdapter;
  TSimpleTreeNodeArray FNodes;
  TSimpleTreeNode* FRoot = nullptr;
  std::vector<std::unique_ptr<TCalibrationTime>> FSpread;  // of PropogateCalibrationsOverAllNodes
};

}  // namespace zova
