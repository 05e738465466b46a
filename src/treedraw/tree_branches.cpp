// The branch pass: every node's branch in the current tree and branch style,
// drawn in the pen of the attribute that governs it, with root stubs,
// height error bars, and the names and labels that travel with a branch.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "treedraw/draw_math.h"
#include "treedraw/tree_drawing.h"
#include "treedraw/tree_walk.h"

namespace zova {

void TTreeDrawing::UpdatePen(TTreePen& Pen, TFPPenStyle Style, int32_t Width, TGraphicsColor Color, TFPPenEndCap EndCap,
                             TFPPenJoinStyle JoinStyle) {
  Pen.Style = Style;
  Pen.Width = Width;
  Pen.Color = Color;
  Pen.EndCap = EndCap;
  Pen.JoinStyle = JoinStyle;
}

void TTreeDrawing::UpdateBrush(TTreeBrush& Brush, TFPBrushStyle Style, TGraphicsColor Color) {
  Brush.Style = Style;
  Brush.Color = Color;
}

void TTreeDrawing::ChangeAttrib(int32_t Index) {
  FPass.CurAttrib = AttribOfIndex(Index);
  const TNodeAttrib& a = *FPass.CurAttrib;
  const int32_t w = DrawnWidth(a);
  TFPPenEndCap cap = pecSquare;
  if ((FTreeStyle == tsTraditional && FDisplay.BranchStyle == bsStraight) || FTreeStyle == tsRadiation) cap = pecRound;
  UpdatePen(BranchPen, a.GetLineStyle(), w, a.GetLineColor(), cap, pjsMiter);
  UpdatePen(FEdgePen, a.GetLineStyle(), w, a.GetLineColor(), pecSquare, pjsMiter);
}

void TTreeDrawing::DrawBranches() {
  if (!FRoot) return;
  // Only the radial styles decide the side of names by the visible leaves.
  FPass.CurNoOfOTUs = FTreeStyle == tsTraditional ? 0 : GetCurNoOfOTUs();
  FPass.FlipNames = false;
  if (FTreeStyle == tsTraditional && FDisplay.BranchStyle == bsCurved && FLayout.TopologyLayout) {
    // Where each curve's shape starts and ends, found once per pass.
    const size_t count = static_cast<size_t>(GetNoOfNodes()) + 1;
    FPass.CurveStart1.assign(count, nullptr);
    FPass.CurveStart2.assign(count, nullptr);
    FPass.TopLeaf.assign(count, nullptr);
    FPass.BottomLeaf.assign(count, nullptr);
    WalkPostOrder(
        FRoot,
        [&](TNode* n) {
          const size_t i = static_cast<size_t>(n->Index);
          FPass.TopLeaf[i] = n->IsLeafLike() ? n : FPass.TopLeaf[static_cast<size_t>(n->Des1->Index)];
          FPass.BottomLeaf[i] = n->IsLeafLike() ? n : FPass.BottomLeaf[static_cast<size_t>(n->Des2->Index)];
        },
        [](TNode* n) { return !n->IsLeafLike(); });
    WalkPreOrder(FRoot, [&](TNode* s) {
      const size_t i = static_cast<size_t>(s->Index);
      const TpNode a = s->Anc;
      if (!a || a->Position.Y < s->Position.Y)
        FPass.CurveStart1[i] = s;
      else
        FPass.CurveStart1[i] = a->Des2 == s ? a : FPass.CurveStart1[static_cast<size_t>(a->Index)];
      if (!a || a->Position.Y > s->Position.Y)
        FPass.CurveStart2[i] = s;
      else
        FPass.CurveStart2[i] = a->Des1 == s ? a : FPass.CurveStart2[static_cast<size_t>(a->Index)];
    });
  }
  FCanvas->Pen = GetBranchPen();
  ChangeAttrib(0);
  DrawBranch(FRoot);
}

void TTreeDrawing::DrawBranch(TpNode Node) {
  if (!Node) return;
  // Children before their parent, as a recursive walk would, with the
  // names-side and attribute decisions taken on the way down.
  std::vector<std::pair<TpNode, bool>> stack;
  stack.emplace_back(Node, false);
  const double quarter = FPass.CurNoOfOTUs / 4;
  while (!stack.empty()) {
    auto [n, after] = stack.back();
    stack.pop_back();
    if (after) {
      DrawBranchNode(n);
      continue;
    }
    if (n != FRoot && n->Anc) {
      if (FTreeStyle == tsCircle) {
        if (n->Anc->LeafSlots > quarter && (n->LeafSlots <= quarter || n->IsLeafLike()))
          FPass.FlipNames = std::cos(n->Angle) < 0;
      } else if (FTreeStyle == tsRadiation) {
        if (n->Anc->ArcAngle > Pi / 2 && (n->ArcAngle <= Pi / 2 || n->IsLeafLike()))
          FPass.FlipNames = std::cos(n->Angle) < 0;
      }
      if (n->AttrIndex != n->Anc->AttrIndex) ChangeAttrib(n->AttrIndex);
    }
    stack.emplace_back(n, true);
    if (!n->IsLeafLike() && SubtreeMayNeedPainting(n)) {
      stack.emplace_back(n->Des2, false);
      stack.emplace_back(n->Des1, false);
    }
  }
}

void TTreeDrawing::DrawBranchNode(TpNode Node) {
  if (Node == FRoot || !Node->Anc) {
    FPass.EnclosingAttrIndex = 0;
  } else {
    const TBranchOption option = GetNodeAttrib(Node)->BranchOption;
    if (option == boNoBranch || option == boBranchOnly) {
      TpNode p = Node->Anc;
      while (p != FRoot && p->Anc && (GetNodeAttrib(p)->BranchOption == boBranchOnly || p->Hidden)) p = p->Anc;
      FPass.EnclosingAttrIndex = p->AttrIndex;
    } else {
      FPass.EnclosingAttrIndex = Node->AttrIndex;
    }
  }
  ChangeAttrib(Node->AttrIndex);
  FCanvas->Pen = GetBranchPen();
  // A tree of one taxon is just its name (the circle style draws it itself).
  if (Node == FRoot && Node->IsOTU && FTreeStyle != tsCircle && NeedsPainting(Node)) {
    if (FTreeStyle == tsRadiation && !HorzTaxonName)
      DrawOTUNameRadiation(Node);
    else
      DrawOTUName(Node);
  }
  if (FTreeStyle == tsCircle)
    DrawBranchCircle(Node);
  else if (FTreeStyle == tsRadiation)
    DrawBranchRadiation(Node);
  else if (FDisplay.BranchStyle == bsCurved)
    DrawBranchCurve(Node);
  else if (FDisplay.BranchStyle == bsStraight)
    DrawBranchStraight(Node);
  else
    DrawBranchRectangle(Node);
  if (Node != FRoot && Node->Anc && Node->AttrIndex != Node->Anc->AttrIndex) ChangeAttrib(Node->Anc->AttrIndex);
}

void TTreeDrawing::SwitchToEnclosingPen(TpNode Node, bool Curved) {
  const TBranchOption option = GetNodeAttrib(Node)->BranchOption;
  const bool differs = Curved ? Node->AttrIndex != Node->Anc->AttrIndex : Node->AttrIndex != FPass.EnclosingAttrIndex;
  if ((option == boNoBranch && differs) || (option == boBranchOnly && Node->AttrIndex == Node->Anc->AttrIndex)) {
    ChangeAttrib(FPass.EnclosingAttrIndex);
    FCanvas->Pen = GetBranchPen();
  }
}

void TTreeDrawing::RestoreNodeAttrib(TpNode Node) {
  if (GetNodeAttrib(Node) != FPass.CurAttrib) {
    ChangeAttrib(Node->AttrIndex);
    FCanvas->Pen = GetBranchPen();
  }
}

void TTreeDrawing::DrawRootStub(TpNode Node) {
  if (!IsRooted || !ShowRoot) return;
  const int32_t lm = FLeftMargin;
  const int32_t tm = FTopMargin;
  const TPoint root{lm + Node->Position.X, tm + Node->Position.Y};
  if (FTreeStyle == tsCircle) {
    const TPoint start{root.X - RoundToInt(100 * std::cos(Node->Angle)),
                       root.Y + RoundToInt(100 * std::sin(Node->Angle))};
    DrawLine(ToClient(start.X, start.Y), ToClient(root.X, root.Y));
    return;
  }
  if (FTreeStyle == tsTraditional && FDisplay.BranchStyle == bsRectangular) {
    DrawLine(ToClient(lm - 25, root.Y), ToClient(lm, root.Y));
    return;
  }
  int32_t y = root.Y;
  if (FTreeStyle == tsTraditional && FDisplay.BranchStyle == bsStraight && GetTopologyOnly() && Node->Des1) {
    const bool first = Node->Des1->LeafSlots > Node->Des2->LeafSlots;
    TpNode tip = Node;
    while (tip->Des1 && !tip->IsLeafLike()) tip = first ? tip->Des1 : tip->Des2;
    const int32_t dx = tip->Position.X - Node->Position.X;
    if (dx != 0) y = root.Y - RoundToInt(100.0 * (tip->Position.Y - Node->Position.Y) / dx);
  }
  DrawLine(ToClient(lm - 25, y), ToClient(root.X, root.Y));
}

bool TTreeDrawing::DrawBranchHead(TpNode Node) {
  // Captions, brackets and names set pens of their own; the branch lines
  // drawn after them keep the branch's.
  const TTreePen branchPen = FCanvas->Pen;
  if (Node->AttrIndex != Node->Anc->AttrIndex) {
    if (FPass.CurAttrib->IsImage() && FPass.CurAttrib->ShowImage) DrawBitmap(Node, *FPass.CurAttrib);
    if (!Node->Compressed && (FPass.CurAttrib->ShowLabel() || FPass.CurAttrib->ShowBracket))
      DrawCaption(Node, *FPass.CurAttrib);
  }
  if (Node->Hidden) {
    FCanvas->Pen = branchPen;
    return false;
  }
  if (Node->IsLeafLike()) {
    DrawOTUName(Node);
    if (Node->Compressed && !Node->IsOTU && !FLayout.TopologyLayout) DrawCompressedArea(Node, *FPass.CurAttrib);
  }
  FCanvas->Pen = branchPen;
  return true;
}

void TTreeDrawing::DrawBranchRectangle(TpNode Node) {
  if (!NeedsPainting(Node)) return;
  FCanvas->Pen = GetBranchPen();
  const int32_t lm = FLeftMargin;
  const int32_t tm = FTopMargin;
  const bool isRoot = Node == FRoot || !Node->Anc;
  if (!isRoot) {
    if (!DrawBranchHead(Node)) return;
  } else {
    DrawRootStub(Node);
  }
  const int32_t C = DrawnWidth(*FPass.CurAttrib);
  // Vertical line of an inner node: the parts its children do not draw.
  if (!Node->IsLeafLike() && Node->Des1) {
    const int32_t x = lm + Node->Position.X;
    for (int side = 0; side < 2; ++side) {
      TpNode child = side == 0 ? Node->Des1 : Node->Des2;
      TpNode c = child;
      while (c->Hidden && c->Des1 && !c->IsLeafLike()) c = side == 0 ? c->Des1 : c->Des2;
      const TBranchOption option = GetNodeAttrib(c)->BranchOption;
      if (!(child->Hidden || (c->AttrIndex != Node->AttrIndex && (option == boHalfBranch || option == boBranchOnly))))
        continue;
      const bool switched = Node->AttrIndex != FPass.EnclosingAttrIndex;
      if (switched) {
        ChangeAttrib(FPass.EnclosingAttrIndex);
        FCanvas->Pen = GetBranchPen();
      }
      const int32_t w = GetLineWidth(c);
      if (side == 0)
        DrawLine(ToClient(x, tm + c->Position.Y - RoundToInt(w / 2.0) + C), ToClient(x, tm + Node->Position.Y + w + C));
      else
        DrawLine(ToClient(x, tm + Node->Position.Y - w + C), ToClient(x, tm + c->Position.Y + w - C));
      if (switched) {
        ChangeAttrib(Node->AttrIndex);
        FCanvas->Pen = GetBranchPen();
      }
    }
  }
  if (isRoot) return;
  const TpNode A = Node->Anc;
  const TNodeAttrib& own = *GetNodeAttrib(Node);
  const bool fullCase =
      Node->AttrIndex == A->AttrIndex || (own.BranchOption != boHalfBranch && own.BranchOption != boBranchOnly);
  const int32_t reference = fullCase ? C : DrawnWidth(own);
  int32_t W = 0;
  if (!Node->Compressed) {
    auto sideAttrib = [&](TpNode child) -> const TNodeAttrib* {
      if (!Node->IsLeafLike() && child && GetNodeAttrib(child)->BranchOption == boFullBranch)
        return GetNodeAttrib(child);
      if (own.BranchOption == boBranchOnly) return AttribOfIndex(FPass.EnclosingAttrIndex);
      return &own;
    };
    const int32_t w1 = DrawnWidth(*sideAttrib(Node->Des1));
    const int32_t w2 = DrawnWidth(*sideAttrib(Node->Des2));
    W = w1 == reference ? w1 : (w2 == reference ? w2 : std::max(w1, w2));
  }
  const int32_t y = tm + Node->Position.Y;
  if (fullCase) {
    SwitchToEnclosingPen(Node, false);
    FCanvas->Pen = GetBranchPen();
    const int32_t cw = DrawnWidth(*FPass.CurAttrib);
    int32_t y1 = tm + A->Position.Y;
    const bool rootDrawnWithoutStub = A == FRoot && IsRooted && !ShowRoot && A->Des1 == Node;
    if (A->Des2 == Node || rootDrawnWithoutStub) y1 += cw;
    const int32_t x3 = Node->Position.X == A->Position.X ? lm + A->Position.X : lm + Node->Position.X + W - cw;
    const TPoint pts[3] = {ToClient(lm + A->Position.X, y1), ToClient(lm + A->Position.X, y), ToClient(x3, y)};
    MPolyline(pts);
    RestoreNodeAttrib(Node);
  } else {
    const int32_t N = DrawnWidth(own);
    const int32_t x0 = lm + A->Position.X + RoundToInt(N / 2.0);
    const int32_t x2 = Node->Position.X == A->Position.X ? x0 : lm + Node->Position.X + W - N;
    DrawLine(ToClient(x0, y), ToClient(x2, y));
  }
  if ((IsLinearized || IsSamplingTimes) && !FLayout.TopologyLayout && ShowHeightErrBar &&
      (!fullCase || !Node->Outgroup))
    DrawHeightErrBar(Node);
}

void TTreeDrawing::DrawHeightErrBar(TpNode Node) {
  if (Node->IsOTU || (Node->Outgroup && HasCalibrations())) return;
  double e0 = 0;
  double e1 = 0;
  if (HeightErrBarProc) HeightErrBarProc(Node->Index, e0, e1);
  const int32_t C = DrawnWidth(*FPass.CurAttrib);
  UpdatePen(BranchPen, FPass.CurAttrib->GetLineStyle(), C, FPass.CurAttrib->GetLineColor(), pecSquare, pjsMiter);
  UpdateBrush(FCanvas->Brush, bsSolid, 0xE8E8E8);
  FCanvas->Pen = GetBranchPen();
  const int32_t H = std::min(3 * C, FDisplay.PixelsPerOTU);
  const int32_t xmax = RoundToInt(FLeftMargin + FLayout.MaxPathLength * FLayout.XUnit);
  const int32_t x = FLeftMargin + Node->Position.X;
  const int32_t left = std::min(x - RoundToInt(e0 * FLayout.XUnit), xmax);
  const int32_t right = std::min(x + RoundToInt(e1 * FLayout.XUnit), xmax);
  const int32_t y = FTopMargin + Node->Position.Y;
  const TPoint pts[4] = {ToClient(left, y + H), ToClient(left, y - H), ToClient(right, y - H), ToClient(right, y + H)};
  MRectangle(pts);
  MPolygon(pts);
}

void TTreeDrawing::CurveEnds(TpNode Node, TpNode& S, TpNode& E) const {
  const TpNode A = Node->Anc;
  S = A;
  E = Node;
  const size_t i = static_cast<size_t>(Node->Index);
  // Topology-only curves span whole clusters (found once per branch pass).
  if (!FLayout.TopologyLayout || i >= FPass.TopLeaf.size() || !FPass.TopLeaf[i]) return;
  if (A->Des1 == Node) {
    E = FPass.TopLeaf[i];
    S = Node->Position.Y < A->Position.Y ? FPass.CurveStart1[i] : A;
  } else {
    E = FPass.BottomLeaf[i];
    S = Node->Position.Y > A->Position.Y ? FPass.CurveStart2[i] : A;
  }
}

void TTreeDrawing::DrawBranchCurve(TpNode Node) {
  if (!NeedsPainting(Node)) return;
  FCanvas->Pen = GetBranchPen();
  const bool isRoot = Node == FRoot || !Node->Anc;
  if (isRoot) {
    DrawRootStub(Node);
    return;
  }
  if (!DrawBranchHead(Node)) return;
  const TpNode A = Node->Anc;
  TpNode S = A;
  TpNode E = Node;
  CurveEnds(Node, S, E);
  SwitchToEnclosingPen(Node, true);
  const int32_t lm = FLeftMargin;
  const int32_t tm = FTopMargin;
  const int32_t dx = Node->Position.X - A->Position.X;
  const int32_t dy = std::abs(Node->Position.Y - A->Position.Y);
  if (dx < 8 || dy < 8) {
    DrawLine(ToClient(lm + A->Position.X, tm + A->Position.Y), ToClient(lm + Node->Position.X, tm + Node->Position.Y));
    RestoreNodeAttrib(Node);
    return;
  }
  const int32_t n = std::clamp(static_cast<int32_t>(std::ceil(dx / 9.0)), 3, 200);
  std::vector<TPoint> pts(static_cast<size_t>(3 * n + 1));
  pts[0] = {A->Position.X, A->Position.Y};
  pts[static_cast<size_t>(3 * n)] = {Node->Position.X, Node->Position.Y};
  for (int32_t i = 1; i < 3 * n; ++i) {
    const int32_t x = A->Position.X + RoundToInt(static_cast<double>(i) * dx / n / 3);
    pts[static_cast<size_t>(i)] = {x, RoundToInt(CurvedBranchY(S->Position, E->Position, x))};
  }
  for (TPoint& p : pts) p = ToClient(lm + p.X, tm + p.Y);
  MPolyBezier(pts, 3 * n + 1, false, true);
  RestoreNodeAttrib(Node);
}

void TTreeDrawing::DrawBranchStraight(TpNode Node) {
  if (!NeedsPainting(Node)) return;
  FCanvas->Pen = GetBranchPen();
  if (Node == FRoot || !Node->Anc) {
    DrawRootStub(Node);
    return;
  }
  if (!DrawBranchHead(Node)) return;
  SwitchToEnclosingPen(Node, true);
  const TpNode A = Node->Anc;
  DrawLine(ToClient(FLeftMargin + A->Position.X, FTopMargin + A->Position.Y),
           ToClient(FLeftMargin + Node->Position.X, FTopMargin + Node->Position.Y));
  RestoreNodeAttrib(Node);
}

void TTreeDrawing::DrawBranchRadiation(TpNode Node) {
  if (!NeedsPainting(Node)) return;
  FCanvas->Pen = GetBranchPen();
  if (Node == FRoot || !Node->Anc) {
    DrawRootStub(Node);
    return;
  }
  if (Node->Hidden) return;
  if (Node->IsLeafLike()) {
    if (HorzTaxonName)
      DrawOTUName(Node);
    else
      DrawOTUNameRadiation(Node);
  } else if (GetIsStats() && FDisplay.ShowStats) {
    DrawStatsRadiation(Node);
  }
  if (Node->Compressed && !Node->IsOTU && !FLayout.TopologyLayout) DrawCompressedAreaRadiation(Node, *FPass.CurAttrib);
  FCanvas->Pen = GetBranchPen();
  SwitchToEnclosingPen(Node, false);
  const TpNode A = Node->Anc;
  DrawLine(ToClient(FLeftMargin + A->Position.X, FTopMargin + A->Position.Y),
           ToClient(FLeftMargin + Node->Position.X, FTopMargin + Node->Position.Y));
  RestoreNodeAttrib(Node);
}

void TTreeDrawing::DrawBranchCircle(TpNode Node) {
  if (!NeedsPainting(Node)) return;
  FCanvas->Pen = GetBranchPen();
  const bool isRoot = Node == FRoot || !Node->Anc;
  if (isRoot) DrawRootStub(Node);
  if (Node->Hidden) return;
  const int32_t lm = FLeftMargin;
  const int32_t tm = FTopMargin;
  if (!Node->IsLeafLike() && Node->Des1) {
    const int32_t r = RoundToInt(Node->Radius);
    const int32_t start = RoundToInt(Node->Angle * 16 * 180 / Pi);
    for (int side = 0; side < 2; ++side) {
      TpNode c = side == 0 ? Node->Des1 : Node->Des2;
      while (!c->IsLeafLike() && c->Hidden && c->Des1) c = side == 0 ? c->Des1 : c->Des2;
      bool switched = false;
      if (c->AttrIndex != Node->AttrIndex && GetNodeAttrib(c)->BranchOption == boFullBranch) {
        ChangeAttrib(c->AttrIndex);
        switched = true;
      } else if (Node->AttrIndex != FPass.EnclosingAttrIndex) {
        ChangeAttrib(FPass.EnclosingAttrIndex);
        switched = true;
      }
      FCanvas->Pen = GetBranchPen();
      const int32_t sweep = RoundToInt(c->Angle * 16 * 180 / Pi - start);
      const TPoint tl = ToClient(FLayout.CenterX - r + lm, FLayout.CenterY - r + tm);
      const TPoint br = ToClient(FLayout.CenterX + r + lm, FLayout.CenterY + r + tm);
      MDrawArc(tl.X, tl.Y, br.X, br.Y, start, sweep);
      if (switched) RestoreNodeAttrib(Node);
    }
    if (!isRoot && GetIsStats() && FDisplay.ShowStats) DrawStatsRadiation(Node);
  } else if (Node->IsLeafLike()) {
    if (HorzTaxonName)
      DrawOTUName(Node);
    else
      DrawOTUNameRadiation(Node);
    if (Node->Compressed && !Node->IsOTU && !FLayout.TopologyLayout)
      DrawCompressedAreaRadiation(Node, *FPass.CurAttrib);
  }
  if (isRoot) return;
  FCanvas->Pen = GetBranchPen();
  SwitchToEnclosingPen(Node, false);
  const int32_t L = DrawnWidth(*FPass.CurAttrib);
  const double D = Node->Radius - Node->Anc->Radius - L;
  const double t = Node->Angle;
  const double c = std::cos(t);
  const double s = std::sin(t);
  const int32_t x = lm + Node->Position.X;
  const int32_t y = tm + Node->Position.Y;
  DrawLine(ToClient(x - RoundToInt(c * D) - RoundToInt(c), y + RoundToInt(s * D) + RoundToInt(s)),
           ToClient(x - RoundToInt(c * L) + RoundToInt(c), y + RoundToInt(s * L) - RoundToInt(s)));
  RestoreNodeAttrib(Node);
}

}  // namespace zova
