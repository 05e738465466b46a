// TTreeViewFormatter: the layout helpers that carry one setting to every
// view of the window.

#include <fstream>

#include "common/errors.h"
#include "common/file_utils.h"
#include "platform/dialogs.h"
#include "treedraw/session_blocks.h"
#include "treedraw/tree_box.h"
#include "treeexplorer/tree_view_formatter.h"
#include "treeexplorer/tree_view_model.h"
#include "treeexplorer/tree_view_names_files.h"

namespace zova {

// Carries one setting of the current view to the window's other views and passes a value to the
// host's Tree section where it has a control for it. Most helpers walk Views(), which leaves out
// null boxes; some also pass over boxes without taxa. Only the current view is then redrawn. The
// host's defaults for messages, pictures and group options are here as well.
void ITreeFormatHost::ShowMessage(const std::string& Text) { Dialogs().ShowMessage(Text); }

void ITreeFormatHost::SaveImageFile(const TTreeImage& Image, const std::string& FileName) {
  // The extension of FileName is not looked at: this default writes BMP bytes under whatever name
  // it is given.
  const std::vector<uint8_t> bytes = session_blocks::EncodeBmp(Image);
  SaveFileReplacing(FileName, std::string(bytes.begin(), bytes.end()));
}

void ITreeFormatHost::SaveGroupOption(const TNodeAttrib& Attrib) { zova::SaveGroupOption(Attrib); }

// Raises when no tree is shown. Helpers that call this first then change nothing, while those that
// call it last, such as UpdateRadius, have already written to the views.
TTreeBoxDrawing& TTreeViewFormatter::Current() const {
  if (!FModel.Tree) throw EZovaError("Application Error: no tree is shown");
  return *FModel.Tree;
}

std::vector<TTreeBoxDrawing*> TTreeViewFormatter::Views() const {
  std::vector<TTreeBoxDrawing*> v;
  for (TTreeBoxDrawing* b : {FModel.OriTree, FModel.BootTree, FModel.VelocronTree, FModel.CustomDivizezoBox})
    if (b) v.push_back(b);
  return v;
}

namespace {
bool HoldsATree(const TTreeBoxDrawing* Box) { return Box->NoOfOTUs() > 0; }
}  // namespace

void TTreeViewFormatter::UpdateTreePPU(int32_t AValue) {
  TTreeBoxDrawing& cur = Current();
  cur.SetPixelsPerOTU(AValue);
  // The box's own value is read back, so the panel and the other views get what the current view
  // really took, not the number asked for.
  FHost.TreeSectionSetTaxonSeparation(cur.GetPixelsPerOTU());
  cur.Refresh();
  for (TTreeBoxDrawing* b : Views())
    if (b != &cur && HoldsATree(b)) b->SetPixelsPerOTU(cur.GetPixelsPerOTU());
}

void TTreeViewFormatter::UpdatePixelsPerUnit(double AValue) {
  for (TTreeBoxDrawing* b : Views())
    if (HoldsATree(b)) b->SetPixelsPerUnit(AValue);
  TTreeBoxDrawing& cur = Current();
  int32_t maxValue = 0;
  std::string caption;
  // Has to follow the loop, because the figure, its maximum and its caption are worked out by the
  // current view from the scale just set.
  const int32_t value = cur.PixelsPerUnitDisplayValue(maxValue, caption);
  FHost.TreeSectionSetBranchLength(value, maxValue, caption);
  cur.Invalidate();
}

void TTreeViewFormatter::UpdateTreeWidth(int32_t AValue) {
  TTreeBoxDrawing& cur = Current();
  FHost.TreeSectionSetTreeWidth(cur.GetTreeWidth());
  for (TTreeBoxDrawing* b : Views())
    if (HoldsATree(b)) b->SetTreeWidth(AValue);
  cur.Invalidate();
}

void TTreeViewFormatter::UpdateRadius(int32_t AValue) {
  // A box without taxa keeps its radius here, whereas the start angle and the centre margin go to
  // every box that exists.
  for (TTreeBoxDrawing* b : Views())
    if (HoldsATree(b)) b->Radius = AValue;
  FHost.TreeSectionSetRadius(AValue);
  Current().Refresh();
}

void TTreeViewFormatter::UpdateStartAngle(int32_t AValue) {
  for (TTreeBoxDrawing* b : Views()) b->StartAngle = AValue;
  FHost.TreeSectionSetStartAngle(AValue);
  Current().Refresh();
}

void TTreeViewFormatter::UpdateCenterMargin(int32_t AValue) {
  for (TTreeBoxDrawing* b : Views()) b->SetCenterMargin(AValue);
  FHost.TreeSectionSetCenterMargin(AValue);
  Current().Refresh();
}

void TTreeViewFormatter::UpdateHorizTaxaNames(bool AValue) {
  for (TTreeBoxDrawing* b : Views()) b->HorzTaxonName = AValue;
  FHost.TreeSectionSetHorizTaxaNames(AValue);
  Current().Invalidate();
}

void TTreeViewFormatter::UpdateTaxonSeparation(int32_t AValue) {
  // Unlike UpdateTreePPU, this also writes to boxes without taxa and reports AValue itself,
  // without reading it back.
  for (TTreeBoxDrawing* b : Views()) b->SetPixelsPerOTU(AValue);
  FHost.TreeSectionSetTaxonSeparation(AValue);
  Current().Invalidate();
}

void TTreeViewFormatter::SetTreeLineWidth(int32_t AWidth) {
  TTreeBoxDrawing& cur = Current();
  // Read before anything changes, as it decides who follows: going from 1 to 3, an attribute of
  // width 1 becomes 3 and one of width 2 stays.
  const int32_t old = cur.BranchPen.Width;
  // Groups and subtrees that follow the tree's width follow it to the new
  // one; an attribute given a width of its own keeps it.
  for (int32_t i = 0; i < cur.GroupAttrib.Count(); ++i) {
    TNodeAttrib scratch;
    scratch.Assign(*cur.GroupAttrib[i]);
    scratch.Name = cur.GroupAttrib[i]->Name;
    if (scratch.GetLineWidth() != old) continue;
    scratch.SetLineWidth(AWidth);
    cur.SetGroupAttrib(scratch, scratch.Name);
  }
  if (cur.AttribList.Count() > 1)
    for (int32_t i = 1; i < cur.AttribList.Count(); ++i) {
      if (cur.AttribList[i]->GetLineWidth() != old) continue;
      TNodeAttrib scratch;
      scratch.Assign(*cur.AttribList[i]);
      scratch.SetLineWidth(AWidth);
      cur.SetSubtreeAttrib(scratch, scratch.NodeIndex);
    }
  cur.BranchPen.Width = AWidth;
  cur.AttribList[0]->SetLineWidth(cur.BranchPen.Width);
  cur.Invalidate();
}

void TTreeViewFormatter::PropagateTreeStyleChange() {
  TTreeBoxDrawing& cur = Current();
  const TTreeStyle s = cur.GetTreeStyle();
  auto give = [&](TTreeBoxDrawing* b) {
    b->SetTreeStyle(s);
    if (s == tsTraditional) b->SetBranchStyle(cur.GetBranchStyle());
  };
  if (TTreeViewModel::HoldsTrees(FModel.OriTree)) give(FModel.OriTree);
  // With radiation the bootstrap view is passed over and keeps the style it already has.
  if (FModel.HasBootTree && s != tsRadiation) give(FModel.BootTree);
  if (FModel.IsVelocronTree()) give(FModel.VelocronTree);
  if (FModel.CustomDivizezoBox) give(FModel.CustomDivizezoBox);
}

void TTreeViewFormatter::ToggleTaxaNames() {
  TTreeBoxDrawing& cur = Current();
  const bool show = cur.GetShowOTUName();
  for (TTreeBoxDrawing* b : {FModel.OriTree, FModel.BootTree, FModel.VelocronTree}) {
    // Species names are switched off only when taxon names come on; hiding taxon names leaves that
    // switch alone. All three boxes must exist, as none is tested for null.
    if (show) b->SetShowSpeciesName(false);
    b->SetShowOTUName(show);
  }
  cur.Invalidate();
}

void TTreeViewFormatter::UpdateMarkerDisplay() {
  if (FModel.HasBootTree) FModel.BootTree->SetShowOTUMarker(FModel.OriTree->GetShowOTUMarker());
  if (FModel.IsVelocronTree()) FModel.VelocronTree->SetShowOTUMarker(FModel.OriTree->GetShowOTUMarker());
  Current().Invalidate();
}

}  // namespace zova
