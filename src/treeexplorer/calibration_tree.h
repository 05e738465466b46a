#pragma once
// The tree box a Tree Explorer lends to its calibration editor, as the
// editor sees it: the focus, the outgroup, the most recent common ancestor
// of a calibration's taxa, and the calibrated-node marks.

#include <functional>

#include "divtime/calibration_editor.h"

namespace zova {

class TTreeBoxDrawing;

class TCalibrationTreeBox : public ICalibrationTree {
 public:
  explicit TCalibrationTreeBox(TTreeBoxDrawing& Box) : FBox(Box) {}
  int32_t NoOfOTUs() const override;
  int32_t FocusedNode() const override;
  bool FocusedOnBranch() const override;
  bool IsRoot(int32_t Node) const override;
  bool HoldsOutgroup(int32_t Node) const override;
  std::string TaxonName(int32_t Node) const override;
  int32_t FindMrca(const TCalibrationTime& Calibration) const override;
  void FocusOnNode(int32_t Node) override;
  std::vector<int32_t> CalibratedNodeIndices() const override;
  void SetCalibratedNodeIndices(const std::vector<int32_t>& Indices) override;
  void SetShowCalibratedNodeMarkers(bool Value) override;
  void UpdateCalibratedNodes(const TCalibrations& Calibrations, bool IncludeUnselected) override;
  void ClearCalibratedNodeMarkers() override;
  void Repaint(bool Full) override;
  void SetMappedName(int32_t Leaf, const std::string& Name) override;
  TTreeBoxDrawing& Box() const { return FBox; }
  // Lays the tree out again in the editor's panel once mapped names have
  // changed its labels; run by the next full repaint, so that a run of
  // changes (clearing every mapped name) lays it out once.
  std::function<void()> OnLabelsChanged;

 private:
  TTreeBoxDrawing& FBox;
  bool FLabelsChanged = false;
};

// Lends Box to Editor: the editor's calibrations are drawn on it (bounds
// beside the nodes, marks on the calibrated ones) and its finalizing
// resolves calibrations on Box's tree. Lend(nullptr) takes the box back.
void LendTreeToCalibrationEditor(TCalibrationEditor& Editor, TCalibrationTreeBox* Tree);

}  // namespace zova
