// Display properties of the tree drawing: setters with their ranges and side
// effects, the style texts, and copying one drawing's settings to another.

#include <cmath>

#include "common/errors.h"
#include "treedraw/tree_drawing.h"

namespace zova {

std::string TreeStyleString(TTreeStyle Style) {
  switch (Style) {
    case tsTraditional:
      return "traditional";
    case tsRadiation:
      return "radiation";
    case tsCircle:
      return "circle";
  }
  return {};
}

TTreeStyle StringToTreeStyle(const std::string& Text) {
  if (Text == "traditional") return tsTraditional;
  if (Text == "radiation") return tsRadiation;
  if (Text == "circle") return tsCircle;
  throw EZovaError("invalid tree style: " + Text);
}

std::string BranchStyleString(TBranchStyle Style) {
  switch (Style) {
    case bsRectangular:
      return "rectangular";
    case bsCurved:
      return "curved";
    case bsStraight:
      return "straight";
  }
  return {};
}

TBranchStyle StringToBranchStyle(const std::string& Text) {
  if (Text == "rectangular") return bsRectangular;
  if (Text == "curved") return bsCurved;
  if (Text == "straight") return bsStraight;
  throw EZovaError("invalid branch style: " + Text);
}

std::string BranchInfoPositionString(TBranchInfoPosition Position) {
  switch (Position) {
    case bipAutomatic:
      return "automatic";
    case bipAboveBranch:
      return "aboveBranch";
    case bipBelowBranch:
      return "belowBranch";
  }
  return {};
}

TBranchInfoPosition StringToBranchInfoPosition(const std::string& Text) {
  if (Text == "automatic") return bipAutomatic;
  if (Text == "aboveBranch") return bipAboveBranch;
  if (Text == "belowBranch") return bipBelowBranch;
  throw EZovaError("invalid branch info position: " + Text);
}

void TTreeDrawing::SetTreeStyle(TTreeStyle Value) {
  if (Value == tsRadiation && !GetIsBranchLength()) return;
  FTreeStyle = Value;
}

void TTreeDrawing::SetTopologyOnly(bool Value) {
  if (Value == GetShowTopologyOnly()) return;
  FTopologyOnly = Value;
  if (Value) {
    FTopologyLayout = true;
  } else {
    FTopologyLayout = false;
    FIsCondensed = false;
  }
}

void TTreeDrawing::SetIsCondensed(bool Value) {
  if (!FTreeLoaded || !GetIsStats()) return;
  FIsCondensed = Value;
  FTopologyLayout = Value || FTopologyOnly;
}

void TTreeDrawing::SetPixelsPerGroupMember(int32_t Value) {
  if (Value < 0 || Value > 8191) return;
  FPixelsPerGroupMember = Value == 0 ? 1 : Value;
  SetClusterWidth(FRoot);
}

void TTreeDrawing::SetCenterMargin(int32_t Value) {
  if (Value < 20 || Value > 80) return;
  FCenterMargin = Value;
}

void TTreeDrawing::SetMakeBranchesEqualLength(bool Value) {
  FMakeBranchesEqualLength = Value;
  Invalidate();
}

void TTreeDrawing::SetUseSubtreeAttrib(bool Value) {
  if (Value == FUseSubtreeAttrib) return;
  FUseSubtreeAttrib = Value;
  if (!Value) ExpandAllCluster(0);
  SetAttrIndex();
}

void TTreeDrawing::SetUseGroupAttrib(bool Value) {
  if (Value == FUseGroupAttrib) return;
  FUseGroupAttrib = Value;
  if (!Value) ExpandAllCluster(0);
  SetAttrIndex();
}

namespace {

template <class Field>
void SetOnEveryAttribute(TNodeAttribList& A, TNodeAttribList& G, Field field, bool Value) {
  for (int32_t i = 0; i < A.Count(); ++i) A[i]->*field = Value;
  for (int32_t i = 0; i < G.Count(); ++i) G[i]->*field = Value;
}

}  // namespace

bool TTreeDrawing::GetShowOTUName() const { return AttribList[0]->ShowTaxonName; }

void TTreeDrawing::SetShowOTUName(bool Value) {
  if (Value != GetShowOTUName()) SetOnEveryAttribute(AttribList, GroupAttrib, &TNodeAttrib::ShowTaxonName, Value);
}

bool TTreeDrawing::GetShowSpeciesName() const { return AttribList[0]->ShowSpeciesName; }

void TTreeDrawing::SetShowSpeciesName(bool Value) {
  if (Value != GetShowSpeciesName()) SetOnEveryAttribute(AttribList, GroupAttrib, &TNodeAttrib::ShowSpeciesName, Value);
}

bool TTreeDrawing::GetShowOTUMarker() const { return AttribList[0]->ShowTaxonMarker; }

void TTreeDrawing::SetShowOTUMarker(bool Value) {
  if (Value != GetShowOTUMarker()) SetOnEveryAttribute(AttribList, GroupAttrib, &TNodeAttrib::ShowTaxonMarker, Value);
}

void TTreeDrawing::SetShowGroupNames(bool Value) {
  if (GroupAttrib.Empty()) return;
  for (int32_t i = 0; i < GroupAttrib.Count(); ++i) {
    GroupAttrib[i]->ShowCaption = Value;
    GroupAttrib[i]->ShowBracket = Value;
  }
  Invalidate();
}

void TTreeDrawing::SetShowImages(bool Value) {
  for (int32_t i = 0; i < AttribList.Count(); ++i)
    if (AttribList[i]->IsImage()) AttribList[i]->ShowImage = Value;
  for (int32_t i = 0; i < GroupAttrib.Count(); ++i)
    if (GroupAttrib[i]->IsImage()) GroupAttrib[i]->ShowImage = Value;
}

void TTreeDrawing::SetShowStats(bool Value) {
  FShowStats = Value;
  if (Value) FShowStatsRange = FShowDataCoverage = FShowNodeIds = false;
}

void TTreeDrawing::SetShowStatsRange(bool Value) {
  FShowStatsRange = Value;
  if (Value) FShowStats = FShowDataCoverage = FShowNodeIds = FShowNBSValues = false;
}

void TTreeDrawing::SetShowDataCoverage(bool Value) {
  FShowDataCoverage = Value;
  if (Value) FShowStats = FShowStatsRange = FShowNodeIds = false;
}

void TTreeDrawing::SetShowNodeIds(bool Value) {
  FShowNodeIds = Value;
  if (Value) FShowDataCoverage = FShowStats = FShowStatsRange = false;
}

void TTreeDrawing::SetShowNBSValues(bool Value) {
  FShowNBSValues = Value;
  if (Value) FShowDataCoverage = FShowNodeIds = FShowStatsRange = false;
}

bool TTreeDrawing::GetShowBLen() const { return FTreeStyle == tsTraditional ? FShowBLen : false; }

void TTreeDrawing::SetShowBLen(bool Value) {
  if (Value != GetShowBLen()) FShowBLen = Value;
}

bool TTreeDrawing::GetShowCharState() const {
  return FTreeStyle == tsTraditional && FBranchStyle == bsRectangular && FShowCharState;
}

void TTreeDrawing::SetDrawBoxForHighlightedNames(bool Value) {
  FDrawBoxForHighlightedNames = Value;
  Invalidate();
}

void TTreeDrawing::SetStatsCutoff(int32_t Value) {
  if (Value < 0 || Value > 100) return;
  FStatsCutoff = Value;
}

void TTreeDrawing::SetBLenCutoff(double Value) {
  if (Value < 0) return;
  FBLenCutoff = Value > FMaxPathLength ? FMaxPathLength : Value;
}

void TTreeDrawing::SetOTU_Font(TTreeFont* Font) {
  FOTUFont = Font ? Font : &FOwnFonts[0];
  SetAttrIndex();
}

double TTreeDrawing::GetHorzFactor() const {
  if (!(FPixelsPerUnit > 0)) return 0.0;  // no scale chosen yet
  return std::pow(10.0, 2 - std::floor(std::log10(FPixelsPerUnit)));
}

double TTreeDrawing::GetHorzRatio() const {
  if (std::fabs(static_cast<float>(FPixelsPerUnit)) > 1e-12f) return FLengthTreeWidth / FPixelsPerUnit;
  return FLengthTreeWidth;
}

void TTreeDrawing::AssignTreeAttrib(TTreeDrawing& Source) {
  if (GetIsBranchLength() && Source.GetIsBranchLength())
    SetPixelsPerUnit(Source.FPixelsPerUnit);
  else
    SetTreeWidth(Source.GetTreeWidth());
  SetPixelsPerOTU(Source.FPixelsPerOTU);
  Radius = Source.Radius;
  StartAngle = Source.StartAngle;
  FCenterMargin = Source.FCenterMargin;
  FBLenCutoff = Source.FBLenCutoff;
  BLenPosition = Source.BLenPosition;
  FStatsCutoff = Source.FStatsCutoff;
  CondenseValue = Source.CondenseValue;
  StatsPosition = Source.StatsPosition;
  TimesPosition = Source.TimesPosition;
  StatsMargin = Source.StatsMargin;
  TimesMargin = Source.TimesMargin;
  SetShowOTUName(Source.GetShowOTUName());
  SetShowSelection(Source.ShowSelection);
  SetShowOTUMarker(Source.GetShowOTUMarker());
  FShowBLen = Source.FShowBLen;
  FShowStats = Source.FShowStats;
  ShowDivergenceTimes = Source.ShowDivergenceTimes;
  FShowNodeIds = Source.FShowNodeIds;
  ShowScale = Source.ShowScale;
  ShowTimeScale = Source.ShowTimeScale;
  ShowSamplingTimeScale = Source.ShowSamplingTimeScale;
  FShowCharState = Source.FShowCharState;
  if (FOTUFont != Source.FOTUFont) *FOTUFont = *Source.FOTUFont;
  if (FStatsFont != Source.FStatsFont) *FStatsFont = *Source.FStatsFont;
  if (FBLensFont != Source.FBLensFont) *FBLensFont = *Source.FBLensFont;
  if (FTimesFont != Source.FTimesFont) *FTimesFont = *Source.FTimesFont;
  if (FCharStateFont != Source.FCharStateFont) *FCharStateFont = *Source.FCharStateFont;
  if (FScaleFont != Source.FScaleFont) *FScaleFont = *Source.FScaleFont;
  BranchPen = Source.BranchPen;
  ScalePen = Source.ScalePen;
  ForceLinearized = Source.ForceLinearized;
  if (GetIsDistanceMatrix() && Source.GetIsDistanceMatrix()) IsLinearized = Source.IsLinearized;
  LinearizeFunc = Source.LinearizeFunc;
  SetTopologyOnly(Source.FTopologyOnly);
  SetIsCondensed(Source.FIsCondensed);
  FTreeStyle = Source.FTreeStyle;
  FBranchStyle = Source.FBranchStyle;
  HorzTaxonName = Source.HorzTaxonName;
  AlignCaption = Source.AlignCaption;
  FillSubtreeDelta = Source.FillSubtreeDelta;
  FUseSubtreeAttrib = Source.FUseSubtreeAttrib;
  FUseGroupAttrib = Source.FUseGroupAttrib;
  SetAttrIndex();
  Refresh();
}

}  // namespace zova
