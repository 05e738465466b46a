// Display properties of the tree drawing: setters with their ranges and side
// effects, the style texts, and copying one drawing's settings to another.

#include <cmath>

#include "common/errors.h"
#include "treedraw/tree_drawing.h"

namespace zova {

// The texts match those StringToTreeStyle accepts, so a style survives a round trip. A value
// outside the enumeration gives an empty text, which StringToTreeStyle rejects.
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

// The match is exact and case-sensitive; other text raises an error instead of falling back to a
// default style.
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

// The radiation style needs branch lengths; without them the request is ignored and the current
// style stays.
void TTreeDrawing::SetTreeStyle(TTreeStyle Value) {
  if (Value == tsRadiation && !GetIsBranchLength()) return;
  FTreeStyle = Value;
}

// Switching topology-only off also ends the condensed view, because that view needs the topology
// layout cleared here.
void TTreeDrawing::SetTopologyOnly(bool Value) {
  if (Value == GetShowTopologyOnly()) return;
  FDisplay.TopologyOnly = Value;
  if (Value) {
    FLayout.TopologyLayout = true;
  } else {
    FLayout.TopologyLayout = false;
    FDisplay.IsCondensed = false;
  }
}

// Ignored without a loaded tree that has support values. Leaving the condensed view keeps the
// topology layout if topology-only display is on.
void TTreeDrawing::SetIsCondensed(bool Value) {
  if (!FTreeLoaded || !GetIsStats()) return;
  FDisplay.IsCondensed = Value;
  FLayout.TopologyLayout = Value || FDisplay.TopologyOnly;
}

void TTreeDrawing::SetPixelsPerGroupMember(int32_t Value) {
  if (Value < 0 || Value > 8191) return;
  // Zero is accepted and stored as 1, while values outside 0 to 8191 are ignored. Cluster widths
  // depend on this setting and are computed again at once.
  FDisplay.PixelsPerGroupMember = Value == 0 ? 1 : Value;
  SetClusterWidth(FRoot);
}

void TTreeDrawing::SetCenterMargin(int32_t Value) {
  // Out-of-range values are ignored, not clamped: 85 leaves the margin as it was.
  if (Value < 20 || Value > 80) return;
  FDisplay.CenterMargin = Value;
}

void TTreeDrawing::SetMakeBranchesEqualLength(bool Value) {
  FDisplay.MakeBranchesEqualLength = Value;
  Invalidate();
}

void TTreeDrawing::SetUseSubtreeAttrib(bool Value) {
  if (Value == FDisplay.UseSubtreeAttrib) return;
  FDisplay.UseSubtreeAttrib = Value;
  // Switching the attributes off expands the clusters before the indices are assigned again, so
  // none stays collapsed while its attributes are out of use. SetUseGroupAttrib works the same
  // way.
  if (!Value) ExpandAllCluster(0);
  SetAttrIndex();
}

void TTreeDrawing::SetUseGroupAttrib(bool Value) {
  if (Value == FDisplay.UseGroupAttrib) return;
  FDisplay.UseGroupAttrib = Value;
  if (!Value) ExpandAllCluster(0);
  SetAttrIndex();
}

namespace {

// Field is a pointer to a bool member of TNodeAttrib, so one loop pair serves the name, species
// and marker setters. Subtree and group attributes are both written, which keeps the two lists in
// step.
template <class Field>
void SetOnEveryAttribute(TNodeAttribList& A, TNodeAttribList& G, Field field, bool Value) {
  for (int32_t i = 0; i < A.Count(); ++i) A[i]->*field = Value;
  for (int32_t i = 0; i < G.Count(); ++i) G[i]->*field = Value;
}

}  // namespace

// Entry 0 of AttribList speaks for the whole drawing, so the list must not be empty. The matching
// setter does nothing when entry 0 already has the wanted value, even if other entries differ.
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

// Captions and brackets are switched together. Without groups there is nothing to change and no
// repaint is requested.
void TTreeDrawing::SetShowGroupNames(bool Value) {
  if (GroupAttrib.Empty()) return;
  for (int32_t i = 0; i < GroupAttrib.Count(); ++i) {
    GroupAttrib[i]->ShowCaption = Value;
    GroupAttrib[i]->ShowBracket = Value;
  }
  Invalidate();
}

// Attributes without an image are skipped, so their ShowImage flag keeps its value.
void TTreeDrawing::SetShowImages(bool Value) {
  for (int32_t i = 0; i < AttribList.Count(); ++i)
    if (AttribList[i]->IsImage()) AttribList[i]->ShowImage = Value;
  for (int32_t i = 0; i < GroupAttrib.Count(); ++i)
    if (GroupAttrib[i]->IsImage()) GroupAttrib[i]->ShowImage = Value;
}

// Support values, their range, data coverage and node ids exclude one another: switching one on
// clears the other three. Switching one off turns none of the others on.
void TTreeDrawing::SetShowStats(bool Value) {
  FDisplay.ShowStats = Value;
  if (Value) FDisplay.ShowStatsRange = FDisplay.ShowDataCoverage = FDisplay.ShowNodeIds = false;
}

void TTreeDrawing::SetShowStatsRange(bool Value) {
  FDisplay.ShowStatsRange = Value;
  if (Value) FDisplay.ShowStats = FDisplay.ShowDataCoverage = FDisplay.ShowNodeIds = FDisplay.ShowNBSValues = false;
}

void TTreeDrawing::SetShowDataCoverage(bool Value) {
  FDisplay.ShowDataCoverage = Value;
  if (Value) FDisplay.ShowStats = FDisplay.ShowStatsRange = FDisplay.ShowNodeIds = false;
}

void TTreeDrawing::SetShowNodeIds(bool Value) {
  FDisplay.ShowNodeIds = Value;
  if (Value) FDisplay.ShowDataCoverage = FDisplay.ShowStats = FDisplay.ShowStatsRange = false;
}

// ShowStats is left alone, so these values and the support values can be on together;
// SetShowStatsRange is the setter that clears this flag in return.
void TTreeDrawing::SetShowNBSValues(bool Value) {
  FDisplay.ShowNBSValues = Value;
  if (Value) FDisplay.ShowDataCoverage = FDisplay.ShowNodeIds = FDisplay.ShowStatsRange = false;
}

// Other styles report false, but the stored flag is kept and takes effect again when the drawing
// returns to the traditional style.
bool TTreeDrawing::GetShowBLen() const { return FTreeStyle == tsTraditional ? FDisplay.ShowBLen : false; }

void TTreeDrawing::SetShowBLen(bool Value) {
  if (Value != GetShowBLen()) FDisplay.ShowBLen = Value;
}

// The stored flag counts only in the traditional style with rectangular branches.
bool TTreeDrawing::GetShowCharState() const {
  return FTreeStyle == tsTraditional && FDisplay.BranchStyle == bsRectangular && FDisplay.ShowCharState;
}

void TTreeDrawing::SetDrawBoxForHighlightedNames(bool Value) {
  FDisplay.DrawBoxForHighlightedNames = Value;
  Invalidate();
}

void TTreeDrawing::SetStatsCutoff(int32_t Value) {
  if (Value < 0 || Value > 100) return;
  FDisplay.StatsCutoff = Value;
}

// Negative values are ignored, and large ones are cut to the longest path: with a longest path of
// 0.8, a cutoff of 1.5 becomes 0.8. The limit is that of the current layout.
void TTreeDrawing::SetBLenCutoff(double Value) {
  if (Value < 0) return;
  FDisplay.BLenCutoff = Value > FLayout.MaxPathLength ? FLayout.MaxPathLength : Value;
}

// Null selects the drawing's own font. A given font is kept by pointer, not copied, so it must
// outlive its use here.
void TTreeDrawing::SetOTU_Font(TTreeFont* Font) {
  FFonts.OTU = Font ? Font : &FFonts.Own[0];
  SetAttrIndex();
}

// Gives the power of ten that brings PixelsPerUnit into the range from 100 up to 1000: 25 gives
// 10, 250 gives 1 and 2500 gives 0.1. The test is written as a negation so that NaN is caught
// along with zero and negative values, for which the logarithm has no use.
double TTreeDrawing::GetHorzFactor() const {
  if (!(FDisplay.PixelsPerUnit > 0)) return 0.0;  // no scale chosen yet
  return std::pow(10.0, 2 - std::floor(std::log10(FDisplay.PixelsPerUnit)));
}

// Tree width expressed in branch length units: 600 pixels at 300 per unit give 2. With a scale of
// practically zero the width itself is returned, which avoids the division.
double TTreeDrawing::GetHorzRatio() const {
  if (std::fabs(static_cast<float>(FDisplay.PixelsPerUnit)) > 1e-12f)
    return FLayout.LengthTreeWidth / FDisplay.PixelsPerUnit;
  return FLayout.LengthTreeWidth;
}

// Copies display settings, not the tree or its attribute lists. The length scale is taken over
// only if both trees have branch lengths; otherwise the width in pixels is matched instead.
void TTreeDrawing::AssignTreeAttrib(TTreeDrawing& Source) {
  if (GetIsBranchLength() && Source.GetIsBranchLength())
    SetPixelsPerUnit(Source.FDisplay.PixelsPerUnit);
  else
    SetTreeWidth(Source.GetTreeWidth());
  SetPixelsPerOTU(Source.FDisplay.PixelsPerOTU);
  Radius = Source.Radius;
  StartAngle = Source.StartAngle;
  FDisplay.CenterMargin = Source.FDisplay.CenterMargin;
  FDisplay.BLenCutoff = Source.FDisplay.BLenCutoff;
  BLenPosition = Source.BLenPosition;
  FDisplay.StatsCutoff = Source.FDisplay.StatsCutoff;
  CondenseValue = Source.CondenseValue;
  StatsPosition = Source.StatsPosition;
  TimesPosition = Source.TimesPosition;
  StatsMargin = Source.StatsMargin;
  TimesMargin = Source.TimesMargin;
  SetShowOTUName(Source.GetShowOTUName());
  SetShowSelection(Source.ShowSelection);
  SetShowOTUMarker(Source.GetShowOTUMarker());
  // The stored flags are copied rather than the getters' results, since GetShowBLen would report
  // false for a source in another style and lose the setting.
  FDisplay.ShowBLen = Source.FDisplay.ShowBLen;
  FDisplay.ShowStats = Source.FDisplay.ShowStats;
  ShowDivergenceTimes = Source.ShowDivergenceTimes;
  FDisplay.ShowNodeIds = Source.FDisplay.ShowNodeIds;
  ShowScale = Source.ShowScale;
  ShowTimeScale = Source.ShowTimeScale;
  ShowSamplingTimeScale = Source.ShowSamplingTimeScale;
  FDisplay.ShowCharState = Source.FDisplay.ShowCharState;
  // The font contents are copied and each drawing keeps its own pointer. Equal pointers mean a
  // shared font with nothing to copy. If the target font was supplied by a host, that host's font
  // object changes.
  if (FFonts.OTU != Source.FFonts.OTU) *FFonts.OTU = *Source.FFonts.OTU;
  if (FFonts.Stats != Source.FFonts.Stats) *FFonts.Stats = *Source.FFonts.Stats;
  if (FFonts.BLens != Source.FFonts.BLens) *FFonts.BLens = *Source.FFonts.BLens;
  if (FFonts.Times != Source.FFonts.Times) *FFonts.Times = *Source.FFonts.Times;
  if (FFonts.CharState != Source.FFonts.CharState) *FFonts.CharState = *Source.FFonts.CharState;
  if (FFonts.Scale != Source.FFonts.Scale) *FFonts.Scale = *Source.FFonts.Scale;
  BranchPen = Source.BranchPen;
  ScalePen = Source.ScalePen;
  ForceLinearized = Source.ForceLinearized;
  // Linearization is taken over only when both trees come from a distance matrix.
  if (GetIsDistanceMatrix() && Source.GetIsDistanceMatrix()) IsLinearized = Source.IsLinearized;
  LinearizeFunc = Source.LinearizeFunc;
  // This order matters: SetTopologyOnly may clear IsCondensed, so the condensed state is set
  // afterwards. SetIsCondensed then derives the layout kind from both flags, or leaves things
  // alone if this tree has no support values.
  SetTopologyOnly(Source.FDisplay.TopologyOnly);
  SetIsCondensed(Source.FDisplay.IsCondensed);
  FTreeStyle = Source.FTreeStyle;
  FDisplay.BranchStyle = Source.FDisplay.BranchStyle;
  HorzTaxonName = Source.HorzTaxonName;
  AlignCaption = Source.AlignCaption;
  FillSubtreeDelta = Source.FillSubtreeDelta;
  FDisplay.UseSubtreeAttrib = Source.FDisplay.UseSubtreeAttrib;
  FDisplay.UseGroupAttrib = Source.FDisplay.UseGroupAttrib;
  // Runs after both attribute switches are copied, so the indices are assigned from the final
  // settings; Refresh comes last to lay the tree out with everything in place.
  SetAttrIndex();
  Refresh();
}

}  // namespace zova
