/*
 * Adapts a tree drawing box to the interface the calibration editor works through, and wires the
 * two together while the box is lent. Most members forward to the box. The adapter itself adds an
 * outgroup search, a fallback for an ancestor that cannot be resolved, and a flag that holds back
 * relayout after label changes until the next full repaint.
 */
#include "treeexplorer/calibration_tree.h"

#include "treedraw/tree_box.h"

namespace zova {

int32_t TCalibrationTreeBox::NoOfOTUs() const { return FBox.NoOfOTUs(); }

int32_t TCalibrationTreeBox::FocusedNode() const {
  return FBox.NodeFocused() || FBox.BranchFocused() ? FBox.FocusedIndex() : 0;
}

bool TCalibrationTreeBox::FocusedOnBranch() const { return FBox.BranchFocused(); }

bool TCalibrationTreeBox::IsRoot(int32_t Node) const { return Node > 0 && Node == FBox.GetNoOfNodes(); }

// A leaf answers from its own flag. An internal node holds the outgroup when at least one outgroup
// leaf reaches it by climbing the Anc links.
bool TCalibrationTreeBox::HoldsOutgroup(int32_t Node) const {
  const TpNode n = FBox.GetNode(Node);
  if (!n) return false;
  if (n->IsOTU) return n->Outgroup;
  for (int32_t i = 1; i <= FBox.NoOfOTUs(); ++i) {
    const TpNode t = FBox.GetNode(i);
    if (!t || !t->Outgroup) continue;
    for (TpNode a = t; a; a = a->Anc)
      if (a == n) return true;
  }
  return false;
}

std::string TCalibrationTreeBox::TaxonName(int32_t Node) const { return FBox.GetOTUName(Node); }

int32_t TCalibrationTreeBox::FindMrca(const TCalibrationTime& Calibration) const {
  try {
    return FBox.FindMRCA(Calibration);
  } catch (const std::exception&) {
    // A failed search falls back to the index the calibration already carries, so the caller gets
    // a node number instead of an exception.
    return Calibration.GetTreeViewFormIndex();
  }
}

void TCalibrationTreeBox::FocusOnNode(int32_t Node) { FBox.FocusOnNode(Node); }

std::vector<int32_t> TCalibrationTreeBox::CalibratedNodeIndices() const { return FBox.CalibratedNodeIndices; }

void TCalibrationTreeBox::SetCalibratedNodeIndices(const std::vector<int32_t>& Indices) {
  FBox.SetCalibratedNodeIndices(Indices);
}

void TCalibrationTreeBox::SetShowCalibratedNodeMarkers(bool Value) { FBox.ShowCalibratedNodeMarkers = Value; }

void TCalibrationTreeBox::UpdateCalibratedNodes(const TCalibrations& Calibrations, bool IncludeUnselected) {
  FBox.UpdateCalibratedNodes(&Calibrations, IncludeUnselected);
}

void TCalibrationTreeBox::ClearCalibratedNodeMarkers() { FBox.ClearCalibratedNodeMarkers(); }

void TCalibrationTreeBox::Repaint(bool Full) {
  if (Full && FLabelsChanged && OnLabelsChanged) {
    // Cleared before the callback runs, so that a full repaint made during the relayout
    // invalidates the box instead of entering the callback again.
    FLabelsChanged = false;
    OnLabelsChanged();
    return;
  }
  FBox.Invalidate();
}

void TCalibrationTreeBox::SetMappedName(int32_t Leaf, const std::string& Name) {
  if (Leaf < 1 || Leaf > FBox.NoOfOTUs()) return;
  // Compared before the name is stored; afterwards the two would match and the relayout would
  // never be requested.
  if (FBox.GetNode(Leaf)->PrivateName != Name) FLabelsChanged = true;
  FBox.SetPrivateName(Name, Leaf);
  // The service's names are shown beside the taxa once any leaf has one.
  if (!Name.empty()) FBox.ShowMappedTreeNames = true;
}

void LendTreeToCalibrationEditor(TCalibrationEditor& Editor, TCalibrationTreeBox* Tree) {
  if (!Tree) {
    if (ICalibrationTree* lent = Editor.Tree()) {
      // The old box is reached through the editor, so it must be reset before SetTree(nullptr)
      // drops it.
      if (auto* box = dynamic_cast<TCalibrationTreeBox*>(lent)) {
        TTreeBoxDrawing& b = box->Box();
        b.SetIsDoingCalibrations(false);
        b.SetShowCalibrationTimes(false);
        b.CalibrationFunc = nullptr;
      }
    }
    Editor.SetTree(nullptr);
    return;
  }
  TTreeBoxDrawing& b = Tree->Box();
  b.SetIsDoingCalibrations(true);
  b.SetShowCalibrationTimes(true);
  b.CalibrationFunc = [&Editor](int32_t Node, double& Min, double& Max, bool& Selected) {
    return Editor.CalibrationDisplayData(Node, Min, Max, Selected);
  };
  Editor.FinalizeCalibrationFunc = [&b](TCalibrationTime& c) { return b.FinalizeCalibration(c); };
  Editor.SetTree(Tree);
}

}  // namespace zova
