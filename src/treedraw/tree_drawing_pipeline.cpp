// The drawing pipeline: Refresh and BuildTree, the drawing pass through the
// current renderer, what is painted where, and the primitive wrappers.

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/numeric_utils.h"
#include "treedraw/tree_drawing.h"

namespace zova {

namespace {

// Runs a callable when the scope ends, also when it is left by an exception.
template <class F>
class TScopeExit {
 public:
  // The callable runs inside a destructor, so it must not throw: an exception leaving it would end
  // the program.
  explicit TScopeExit(F f) : FFunc(std::move(f)) {}
  ~TScopeExit() { FFunc(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F FFunc;
};

// Inverted rectangles count as empty too, which is what intersecting two disjoint rectangles
// yields in UpdatePaintingAreaCoords.
bool RectEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

}  // namespace

// Lays the tree out again, reloads the offscreen copy and asks for a repaint. With no tree loaded
// or drawing suspended it returns before any event fires. During a resize the layout still runs
// but the host gets no events from here.
void TTreeDrawing::Refresh() {
  if (!FTreeLoaded || DrawingSuspended) return;
  // Set up before OnBeginRefresh is called, so the end event and the repaint request follow even
  // when the layout throws.
  TScopeExit atEnd([this] {
    if (!FLayout.IsResizing && OnEndRefresh) OnEndRefresh();
    Invalidate();
  });
  if (!FLayout.IsResizing && OnBeginRefresh) OnBeginRefresh();
  // One step per hundredth of the nodes, but at least 1: 1999 nodes give 20, while 50 nodes round
  // to 0 and are raised to 1.
  FLayout.ProgressStep = std::max<int32_t>(1, static_cast<int32_t>(RoundEven(GetNoOfNodes() / 100.0)));
  BuildTree();
  ReloadOffscreen();
  if (!FLayout.IsResizing && OnRefreshStatus) OnRefreshStatus(rpIdle);
}

void TTreeDrawing::BuildTree() {
  if (!FTreeLoaded || DrawingSuspended) return;
  SetPosition();
  SetTreeSize();
  // A scale value already chosen is kept across rebuilds; only one that is practically zero or
  // negative is replaced.
  if (GetIsScale() && ShowScale && ScaleValue < 1e-13) InitScale();
}

// OnPaint fires with or without a tree, and still inside the InPaint state, which the guard clears
// even after an exception.
void TTreeDrawing::Paint() {
  if (DrawingSuspended) return;
  FPass.InPaint = true;
  TScopeExit atEnd([this] { FPass.InPaint = false; });
  if (FTreeLoaded)
    Draw();
  else
    DrawBackground();
  if (OnPaint) OnPaint();
}

// Focus and calibration markers are drawn after the tree so that they lie on top of it.
// OnEndRefresh fires here as well as in Refresh, so its handler may be called without a preceding
// OnBeginRefresh.
void TTreeDrawing::Draw() {
  if (!FTreeLoaded || DrawingSuspended || !ControlVisible()) return;
  DrawTree();
  if (FNodeFocused || FBranchFocused) DrawFocus();
  if (!CalibratedNodeIndices.empty() && (ShowDivergenceTimes || ShowCalibratedNodeMarkers)) DrawCalibratedNodeMarkers();
  if (OnEndRefresh) OnEndRefresh();
}

void TTreeDrawing::DrawTree() {
  // IsDrawing stops re-entry: an event handler that leads back here during a pass returns at once
  // instead of resetting the state of the running pass.
  if (DrawingSuspended || FPass.IsDrawing) return;
  FPass.IsDrawing = true;
  TScopeExit atEnd([this] { FPass.IsDrawing = false; });
  // A whole-tree pass leaves PaintArea alone, since NeedsPainting and SubtreeMayNeedPainting do
  // not consult it then.
  if (!FPass.PaintWholeTree) UpdatePaintingAreaCoords();
  FPass.LastNameBottom = 0;
  FPass.LastNameRect = TRect{};
  FPass.NameRect = TRect{};
  FPass.LabelError.clear();
  FPass.WrittenLabels.Clear();
  // One flag per node plus an unused slot 0, because nodes are numbered from 1.
  FPass.BLenLabelLeftOut.assign(static_cast<size_t>(std::max(GetNoOfNodes(), 0)) + 1, false);
  if (OnRefreshStatus) OnRefreshStatus(rpDrawBranches);
  DrawBackground();
  DrawBranches();
  if (FTreeStyle == tsRadiation || FTreeStyle == tsCircle) {
    DrawMarkerAngle();
  } else {
    DrawMarker();
    DrawGeneDupMarker();
  }
  if (ShowDivergenceTimes)
    DrawDivergenceTimes();
  else if (FShowCalibrationTimes)
    DrawCalibrations();
  // One kind of node information is drawn at most, in the order of this chain: with node labels
  // and support values both on, a traditional tree shows the labels. Data coverage is the one
  // choice not tied to the traditional style, so other styles fall through to it.
  const bool traditional = FTreeStyle == tsTraditional;
  if (ShowNodeLabels && traditional)
    DrawNodeLabels();
  else if (FDisplay.ShowNodeIds && traditional)
    DrawNodeIds();
  else if (FDisplay.ShowDataCoverage)
    DrawDataCoverage();
  else if (GetIsStats() && (FDisplay.ShowStats || FDisplay.ShowStatsRange) && traditional)
    DrawStat();
  if (!FDisplay.IsCondensed && GetIsBranchLength() && GetShowBLen() && traditional) DrawBranchLength();
  if (GetShowCharState()) DrawCharState();
  if (FTreeStyle == tsCircle)
    DrawScaleCircle();
  else if (FTreeStyle == tsRadiation)
    DrawScaleRadiation();
  else
    DrawScale();
  if (FAlignTaxaNames) DrawExtendedLinesToOTUNames();
  if (OnRefreshStatus) OnRefreshStatus(rpIdle);
  // A failing label is reported once, after the pass and never from inside
  // it, and only for the first pass that meets it on this tree.
  if (!FPass.LabelError.empty() && !FPass.LabelErrorReported) {
    FPass.LabelErrorReported = true;
    ReportDrawingError(FPass.LabelError);
  }
}

// Draws on another canvas and then puts the previous one back, also after an exception. The
// renderer keeps its own canvas setting, so both must be switched together. The scroll position is
// moved to the origin and is not restored.
void TTreeDrawing::DrawTree(TTreeCanvas& ACanvas) {
  if (DrawingSuspended) return;
  TTreeCanvas* saved = FCanvas;
  TScopeExit restore([this, saved] {
    FCanvas = saved;
    if (FRenderer) FRenderer->SetCanvas(saved);
  });
  FCanvas = &ACanvas;
  if (FRenderer) FRenderer->SetCanvas(&ACanvas);
  ScrollTo(0, 0);
  Invalidate();
  DrawTree();
}

// The clear pen keeps the rectangle from getting an outline. The larger of window and tree box is
// filled, so neither a small tree nor a scrolled one leaves a strip unpainted. The pen is
// restored, but the canvas keeps FOpenBrush.
void TTreeDrawing::DrawBackground() {
  FCanvas->Brush = FOpenBrush;
  const TTreePen saved = FCanvas->Pen;
  FCanvas->Pen.Style = psClear;
  const int32_t w = std::max(ClientWidth(), FBoxWidth);
  const int32_t h = std::max(ClientHeight(), FBoxHeight);
  const TPoint corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  if (FRenderer) FRenderer->MRectangle(corners, FCanvas->Brush.Style == bsSolid);
  FCanvas->Pen = saved;
}

void TTreeDrawing::UpdateScrollPosition() {
  TVirtualScrollState::UpdateScrollPosition();
  HideEditBox();
  Repaint();
}

TRect TTreeDrawing::GetDrawingArea() const {
  TRect r{0, 0, FLayout.QuarterWidth * 4, FLayout.QuarterHeight * 4};
  if (ShowScale) r.Bottom += 4 * ScaleFont().AbsHeight();
  return r;
}

// Turns the clip rectangle from window into tree coordinates and cuts it to the tree box. With a
// scroll of 300, a clip from 0 to 800 and a box 1000 wide, the area runs from 300 to 1000. When
// nothing is left it returns false and PaintArea keeps its earlier value.
bool TTreeDrawing::UpdatePaintingAreaCoords() {
  TRect r = FCanvas->ClipRect;
  if (RectEmpty(r)) return false;
  r.Left += FScrollX;
  r.Right += FScrollX;
  r.Top += FScrollY;
  r.Bottom += FScrollY;
  const TRect box{0, 0, FBoxWidth, FBoxHeight};
  const TRect cut{std::max(r.Left, box.Left), std::max(r.Top, box.Top), std::min(r.Right, box.Right),
                  std::min(r.Bottom, box.Bottom)};
  if (RectEmpty(cut)) return false;
  FPass.PaintArea = cut;
  return true;
}

// Trees under 500 taxa are painted whole. In larger ones a node counts when it, its parent, a
// child or a grandchild lies within 200 pixels of the paint area, because its lines or text may
// reach in from outside. HasBranchInClipRect then covers long branches whose ends are all farther
// away.
bool TTreeDrawing::NeedsPainting(TpNode Node) const {
  if (FPass.PaintWholeTree || FNoOfOTUs < 500) return true;
  if (!Node) return false;
  const TRect near{std::max(0, FPass.PaintArea.Left - 200), std::max(0, FPass.PaintArea.Top - 200),
                   FPass.PaintArea.Right + 200, FPass.PaintArea.Bottom + 200};
  auto isNear = [&near](const TNode* n) {
    return n && n->Position.X >= near.Left && n->Position.X < near.Right && n->Position.Y >= near.Top &&
           n->Position.Y < near.Bottom;
  };
  if (isNear(Node) || isNear(Node->Anc)) return true;
  for (const TNode* c : {Node->Des1, Node->Des2}) {
    if (!c) continue;
    if (isNear(c) || isNear(c->Des1) || isNear(c->Des2)) return true;
  }
  if (Node->IsOTU) return false;
  return HasBranchInClipRect(Node);
}

// Lets a whole subtree be skipped by its vertical span alone. With a paint area from 1000 to 1800,
// a subtree ending at 790 is skipped and one ending at 800 is not. A node without a recorded span
// is painted, as is the case for styles other than traditional.
bool TTreeDrawing::SubtreeMayNeedPainting(TpNode Node) const {
  if (FPass.PaintWholeTree || FNoOfOTUs < 500 || FTreeStyle != tsTraditional) return true;
  const size_t i = static_cast<size_t>(Node->Index);
  if (i >= FPass.SpanTop.size()) return true;
  return FPass.SpanBottom[i] >= FPass.PaintArea.Top - 200 && FPass.SpanTop[i] < FPass.PaintArea.Bottom + 200;
}

// Finds a branch that passes right through the area with both ends outside: for an area from 1000
// to 1800, a node at 900 with a child at 2000. Only Y is compared, so the answer may be true for a
// branch to the left or right of the area.
bool TTreeDrawing::HasBranchInClipRect(TpNode Node) const {
  if (!Node || Node->IsOTU) return false;
  const int32_t top = FPass.PaintArea.Top;
  const int32_t bottom = FPass.PaintArea.Bottom;
  const int32_t y = Node->Position.Y;
  for (const TNode* c : {Node->Des1, Node->Des2}) {
    if (!c) continue;
    if (y >= bottom && c->Position.Y <= top) return true;
    if (y <= top && c->Position.Y >= bottom) return true;
  }
  if (Node->Anc) {
    const int32_t py = Node->Anc->Position.Y;
    if (py >= bottom && y <= top) return true;
    if (py <= top && y >= bottom) return true;
  }
  return false;
}

// Tests the node's own point against the area without the 200 pixel margin of NeedsPainting.
bool TTreeDrawing::NodeIsInViewableArea(int32_t Index) const {
  TpNode n = GetNode(Index);
  if (!n) return false;
  const TPoint p = n->Position;
  return p.X >= FPass.PaintArea.Left && p.X < FPass.PaintArea.Right && p.Y >= FPass.PaintArea.Top &&
         p.Y < FPass.PaintArea.Bottom;
}

int32_t TTreeDrawing::NumNodesDrawn() const {
  int32_t count = 0;
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) count += NeedsPainting(FNode[static_cast<size_t>(i)]) ? 1 : 0;
  return count;
}

void TTreeDrawing::SetTreeDrawingTarget(TTreeDrawingTarget Value) {
  if (Value == FDrawingTarget) return;
  // The range test must precede the array access, and both tests precede the first change, so a
  // failed call keeps the current target.
  if (Value > tdtEmf || !FRenderers[Value]) throw EZovaError("invalid tree drawing target");
  FDrawingTarget = Value;
  FRenderer = FRenderers[Value].get();
  FRenderer->SetCanvas(FCanvas);
}

// Takes ownership and destroys the renderer previously held for that target. FRenderer is a plain
// pointer into this array, so it is reset when the active target is replaced. A null Renderer is
// accepted; for the active target the primitive wrappers then draw nothing.
void TTreeDrawing::InstallRenderer(TTreeDrawingTarget Target, std::unique_ptr<TAbstractTreeRenderer> Renderer) {
  if (Target > tdtEmf) throw EZovaError("invalid tree drawing target");
  if (Renderer) Renderer->SetCanvas(FCanvas);
  FRenderers[Target] = std::move(Renderer);
  if (Target == FDrawingTarget) FRenderer = FRenderers[Target].get();
}

void TTreeDrawing::FreeRenderers() {
  // Cleared first so that the plain pointer never refers to a destroyed renderer.
  FRenderer = nullptr;
  for (auto& r : FRenderers) r.reset();
}

void TTreeDrawing::MTextOut(int32_t X, int32_t Y, const std::string& Text, int32_t Angle) {
  if (FRenderer) FRenderer->MTextOut(X, Y, Text, Angle);
}

void TTreeDrawing::MPolyline(std::span<const TPoint> Points) {
  if (FRenderer) FRenderer->MPolyline(Points);
}

void TTreeDrawing::MPolygon(std::span<const TPoint> Points) {
  if (FRenderer) FRenderer->MPolygon(Points);
}

void TTreeDrawing::MRectangle(std::span<const TPoint> Points) {
  // The shape is filled only when the current brush is solid, so callers choose the fill by
  // setting the brush beforehand.
  if (FRenderer) FRenderer->MRectangle(Points, FCanvas->Brush.Style == bsSolid);
}

void TTreeDrawing::MRoundRectangle(const TRect& R, int32_t RX, int32_t RY) {
  if (FRenderer) FRenderer->MRoundRectangle(R, FCanvas->Brush.Style == bsSolid, RX, RY);
}

void TTreeDrawing::MPolyBezier(std::span<const TPoint> Points, int32_t NumPts, bool Filled, bool Continuous) {
  if (FRenderer) FRenderer->MPolyBezier(Points, NumPts, Filled, Continuous);
}

void TTreeDrawing::MDrawImage(int32_t X, int32_t Y, const TTreeImage& Bitmap) {
  if (FRenderer) FRenderer->MDrawImage(X, Y, Bitmap);
}

void TTreeDrawing::MDrawArc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t StartAngle16,
                            int32_t SweepAngle16) {
  if (FRenderer) FRenderer->MDrawArc(X1, Y1, X2, Y2, StartAngle16, SweepAngle16);
}

// The result is a circle only if R is square; otherwise it is an ellipse.
void TTreeDrawing::MDrawCircle(const TRect& R) {
  if (FRenderer) FRenderer->MDrawEllipse(R);
}

void TTreeDrawing::MDrawSquare(int32_t X, int32_t Y, int32_t Size, double Angle) {
  if (FRenderer) FRenderer->MDrawSquare(X, Y, Size, Angle, FCanvas->Brush.Style == bsSolid);
}

void TTreeDrawing::DrawLine(TPoint A, TPoint B) {
  const TPoint pts[2] = {A, B};
  MPolyline(pts);
}

// Measuring needs FMeasurer to be set; unlike the drawing wrappers there is no null test.
int32_t TTreeDrawing::StrLength(const std::string& Text, const TTreeFont& Font) const {
  return FMeasurer->TextWidth(Font, Text);
}

int32_t TTreeDrawing::StrHeight(const std::string& Text, const TTreeFont& Font) const {
  return FMeasurer->TextHeight(Font, Text);
}

// Angles are in tenths of a degree, so 900 is a quarter turn. Angle is used for rtCustom only, and
// R gives just the top left anchor. The same value goes to the font and to the renderer, and the
// font's orientation is put back for later text.
void TTreeDrawing::RotateText(const TRect& R, const std::string& Text, TRotateType RotateType, int32_t Angle) {
  const int32_t saved = FCanvas->Font.Orientation;
  int32_t angle = 0;
  switch (RotateType) {
    case rtNone:
      angle = 0;
      break;
    case rtCounterClockWise:
      angle = 900;
      break;
    case rtClockWise:
      angle = -900;
      break;
    case rtFlip:
      angle = 1800;
      break;
    case rtCustom:
      angle = Angle;
      break;
  }
  FCanvas->Font.Orientation = angle;
  MTextOut(R.Left, R.Top, Text, angle);
  FCanvas->Font.Orientation = saved;
}

}  // namespace zova
