// The circle and radiation layouts, and the drawing extent of every style:
// margins, the room for labels, captions, error bars and scales, the scroll
// bounds. Radial layouts place the centre at (0, 0) with y growing downward;
// SetTreeSize then shifts every node so that all coordinates are positive.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/number_format.h"
#include "treedraw/draw_math.h"
#include "treedraw/tree_drawing.h"
#include "treedraw/tree_walk.h"

namespace zova {

namespace {

// Angles run counterclockwise while y grows downward, hence the minus: Pi / 2 with R = 100 gives
// (0, -100).
TPoint PolarPoint(double Angle, double R) {
  return TPoint{RoundToInt(std::cos(Angle) * R), -RoundToInt(std::sin(Angle) * R)};
}

// The number of characters after the first '.' of a number text.
int32_t DecimalsOfText(const std::string& Text) {
  // "0.050" gives 3, while "12" and "5." give 0.
  const size_t dot = Text.find('.');
  return dot == std::string::npos ? 0 : static_cast<int32_t>(Text.size() - dot - 1);
}

}  // namespace

// Leaf slots of the radial layouts: a compressed cluster takes the room of
// its members (at least one slot).
void TTreeDrawing::SetLeafSlots() {
  // Both radial layouts call this before they share out angles. Children are visited before their
  // parent, so an inner node can add up finished values.
  const bool linearized = IsLinearized || ForceLinearized;
  const double ppo = std::max(FDisplay.PixelsPerOTU, 1);
  WalkPostOrder(
      FRoot,
      [&](TNode* n) {
        if (n->IsOTU) {
          n->LeafSlots = 1;
        } else if (n->Compressed) {
          double s = 1;
          if (!FLayout.TopologyLayout) {
            // A linearized cluster of 10 members at 4 pixels each, with 20 pixels per tip, takes
            // 10 * 4 / 20 + 1 = 3 slots. The height test in the next case avoids a division by
            // zero.
            if (linearized)
              s = n->Size * FDisplay.PixelsPerGroupMember / ppo + 1;
            else if (n->Height < 1e-11)
              s = 1;
            else
              s = n->Width / ppo * FRoot->Height / n->Height;
          }
          n->LeafSlots = s < 1 ? 1 : s;
        } else {
          n->LeafSlots = n->Des1->LeafSlots + n->Des2->LeafSlots;
        }
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

void TTreeDrawing::SetCircleLayout() {
  const double w = FLayout.TopologyLayout ? FLayout.TopologyTreeWidth : FLayout.LengthTreeWidth;
  // XUnit comes in as a zoom factor and leaves as pixels per unit of length or depth, so it has to
  // be set afresh before each run or the scale compounds. With Radius 300, a centre margin of 10
  // percent, a width of 0.9 and a factor of 1, it becomes 300: the root lies at radius 30 and the
  // furthest tip at 30 + 270 = 300.
  FLayout.XUnit = (1 - FDisplay.CenterMargin / 100.0) * Radius * FLayout.XUnit / (w > 0 ? w : 1);
  const bool linearized = IsLinearized || ForceLinearized;
  FRoot->Radius = Radius * FDisplay.CenterMargin / 100.0;
  WalkPreOrder(
      FRoot,
      [&](TNode* n) {
        // Parents come first, because a node's radius is compared with its parent's or built on
        // it. An inner node that lands on its parent's radius is hidden, so a run of zero-length
        // branches appears as one node with many children.
        if (n != FRoot) {
          const TpNode p = n->Anc;
          if (FLayout.TopologyLayout) {
            n->Radius = n->IsLeafLike() ? Radius : Radius - n->Depth * FLayout.XUnit;
            if (n->Depth == p->Depth) n->Hidden = true;
          } else if (linearized) {
            n->Radius = n->IsOTU ? Radius : Radius - n->Height * FLayout.XUnit;
            if (n->Radius <= p->Radius) {
              n->Radius = p->Radius;
              if (!n->IsLeafLike()) n->Hidden = true;
            }
          } else if (n->Branch.Length <= 1e-13) {
            n->Radius = p->Radius;
            if (!n->IsLeafLike()) n->Hidden = true;
          } else {
            n->Radius = p->Radius + n->Branch.Length * FLayout.XUnit;
          }
        }
        if (n->Compressed && !n->IsOTU) {
          // The outer corners of a compressed cluster reach the full circle where tips are
          // aligned, and otherwise lie the cluster's height beyond its own radius.
          const double corner = (FLayout.TopologyLayout || linearized) ? Radius : n->Radius + n->Height * FLayout.XUnit;
          n->Des1->Radius = corner;
          n->Des2->Radius = corner;
        }
      },
      [](TNode* n) { return !n->IsLeafLike(); });
  SetLeafSlots();
  const double slots = FRoot->LeafSlots;
  double step;
  // Above 18 tips the leaves spread over 340 degrees, which leaves a gap between the last and the
  // first: 35 slots give steps of 10 degrees. Smaller trees use the full circle, so 12 slots are
  // 30 degrees apart. The lower bounds of 1 prevent a division by zero.
  if (GetCurNoOfOTUs() > 18)
    step = (17 * Pi / 9) / std::max(slots - 1, 1.0);
  else
    step = 2 * Pi / std::max(slots, 1.0);
  // StartAngle counts like the hours of a clock: 0 starts at the top (Pi / 2) and 3 at the right
  // (0).
  const double theta0 = (0.5 - StartAngle / 6.0) * Pi;
  std::vector<TpNode> runFirst(static_cast<size_t>(GetNoOfNodes()) + 1);
  std::vector<TpNode> runSecond(static_cast<size_t>(GetNoOfNodes()) + 1);
  double alpha = theta0;
  WalkPostOrder(
      FRoot,
      [&](TNode* n) {
        const size_t i = static_cast<size_t>(n->Index);
        if (n->IsLeafLike()) {
          runFirst[i] = runSecond[i] = n;
          // The first leaf sits exactly on the start angle and uses up half its room; later leaves
          // sit in the middle of theirs. With a start of 90 degrees and a step of 30, single
          // leaves come at 90, 60 and 30. Falling angles make the order clockwise.
          if (std::fabs(theta0 - alpha) < 1e-11) {
            n->Angle = alpha;
            alpha -= step * n->LeafSlots * 0.5;
          } else {
            n->Angle = alpha - step * n->LeafSlots * 0.5;
            alpha -= step * n->LeafSlots;
          }
          return;
        }
        // Runs of zero-length branches end where a child lies further out.
        auto from = [&](TpNode c, bool First) {
          if (c->IsLeafLike() || c->Radius > n->Radius) return c;
          return First ? runFirst[static_cast<size_t>(c->Index)] : runSecond[static_cast<size_t>(c->Index)];
        };
        const TpNode a = from(n->Des1, true);
        const TpNode b = from(n->Des2, false);
        runFirst[i] = a;
        runSecond[i] = b;
        // The node is centred between the outermost ends of its run, not between its direct
        // children. With a leaf at 90 degrees and a collapsed child whose leaves are at 60 and 30,
        // the node gets (90 + 30) / 2 = 60 rather than (90 + 45) / 2.
        n->Angle = (a->Angle + b->Angle) / 2;
      },
      [](TNode* n) { return !n->IsLeafLike(); });
  WalkPreOrder(
      FRoot,
      [&](TNode* n) {
        // A hidden node gets an angle and a radius, but its Position is left as it was.
        if (!n->Hidden) n->Position = PolarPoint(n->Angle, n->Radius);
        if (n->Compressed && !n->IsOTU) {
          const double a = n->Angle;
          // p is half the width of the cluster's outer edge. The corners lie p to either side of
          // the cluster's direction, Des1 on the counterclockwise side.
          const double p = FDisplay.PixelsPerGroupMember * n->Size * 0.5;
          const double r1 = n->Des1->Radius;
          const double r2 = n->Des2->Radius;
          n->Des1->Position = {RoundToInt(std::cos(a + Pi / 2) * p) + RoundToInt(std::cos(a) * r1),
                               -RoundToInt(std::sin(a) * r1) - RoundToInt(std::sin(a + Pi / 2) * p)};
          n->Des2->Position = {RoundToInt(std::cos(a) * r2) - RoundToInt(std::cos(a + Pi / 2) * p),
                               RoundToInt(std::sin(a + Pi / 2) * p) - RoundToInt(std::sin(a) * r2)};
          n->Des1->Angle = a;
          n->Des2->Angle = a;
        }
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

void TTreeDrawing::SetRadiationLayout() {
  // Name widths are in pixels and are divided by this to be added to branch lengths, so it must
  // not be 0.
  const double xunit = FLayout.XUnit > 0 ? FLayout.XUnit : 1;
  WalkPostOrder(
      FRoot,
      [&](TNode* n) {
        // Radius is not a distance from the centre here but an estimate of how far the subtree
        // reaches, its own branch included. Inner nodes take the mean of their children, and
        // negative lengths count as 0.
        const double own = n->Branch.Length > 0 ? n->Branch.Length : 0.0;
        if (n->IsOTU) {
          n->Radius = n->NameSize.X / xunit + own;
        } else if (n->Compressed) {
          n->Radius = n->Height + own + (n->Width < FDisplay.PixelsPerOTU ? n->NameSize.X / xunit : 0.0);
        } else {
          n->Radius = (n->Des1->Radius + n->Des2->Radius) / 2 + own;
        }
      },
      [](TNode* n) { return !n->IsLeafLike(); });
  SetLeafSlots();
  FRoot->Position = {0, 0};
  if (!FRoot->Des1 || !FRoot->Des2) return;
  TpNode d1 = FRoot->Des1;
  TpNode d2 = FRoot->Des2;
  const double b = d1->LeafSlots;
  const double c = d2->LeafSlots;
  const double r1 = d1->Radius;
  const double r2 = d2->Radius;
  // ArcAngle is half the width of a subtree's wedge, so the two values add up to Pi. More slots
  // widen a wedge and a longer reach narrows it: 6 slots with reach 3 and 2 slots with reach 1
  // both get Pi / 2. Slots alone decide for a topology or where a reach is not positive.
  if (FLayout.TopologyLayout || r1 <= 0 || r2 <= 0) {
    d1->ArcAngle = b * Pi / (b + c);
    d2->ArcAngle = c * Pi / (b + c);
  } else {
    const double m = c / r2 + b / r1;
    d1->ArcAngle = (b * Pi / r1) / m;
    d2->ArcAngle = (c * Pi / r2) / m;
  }
  // A rooted tree opens to the right within 120 degrees. The two wedges meet at angle 0, with Des1
  // above it and Des2 below. Without a drawn root the two sides point in opposite directions.
  if (IsRooted && ShowRoot) {
    d1->ArcAngle /= 3;
    d2->ArcAngle /= 3;
    d1->Angle = d1->ArcAngle;
    d2->Angle = -d2->ArcAngle;
  } else {
    d1->Angle = (0.5 - StartAngle / 6.0) * Pi;
    d2->Angle = (1.5 - StartAngle / 6.0) * Pi;
  }
  // The root's children are placed here, because the walk below skips the root and places the
  // children of other inner nodes.
  for (TpNode child : {d1, d2}) {
    double len = child->Branch.Length + (child->Compressed ? child->Height : 0.0);
    if (len < 0) len = 0;
    child->Position = PolarPoint(child->Angle, len * FLayout.XUnit);
  }
  WalkPreOrder(
      FRoot,
      [&](TNode* n) {
        if (n == FRoot || !!n->IsLeafLike()) return;
        const double a = n->Branch.Length;
        const double cr = n->Radius;
        const double phi = n->ArcAngle;
        // phi is the half wedge seen from the start of the branch, and beta is the same wedge seen
        // from the node at its end, found by the laws of cosines and sines. With a = 1, cr = 2 and
        // phi = 60 degrees, denom is the square root of 3 and beta is 90 degrees. The view widens
        // on the way outward, so a beta below phi means that asin has returned the wrong one of
        // two angles, and Pi - beta is taken.
        double beta = phi;
        if (a > 0) {
          const double denom = std::sqrt(a * a + cr * cr - 2 * a * cr * std::cos(phi));
          // The sine can leave [-1, 1] by rounding, and the distance can be 0
          // when the wedge is closed; both would give no angle at all.
          if (denom > 1e-12) {
            beta = std::asin(std::clamp(std::sin(phi) * cr / denom, -1.0, 1.0));
            if (phi > beta) beta = Pi - beta;
          }
        }
        const double s1 = n->Des1->LeafSlots;
        const double s2 = n->Des2->LeafSlots;
        const double q1 = n->Des1->Radius;
        const double q2 = n->Des2->Radius;
        double g;
        double f;
        if (s1 + s2 < 1e-11) {
          if (q1 > 0 && q2 > 0) {
            const double m = 1 / q1 + 1 / q2;
            g = beta / q1 / m;
            f = beta / q2 / m;
          } else {
            g = f = beta / 2;
          }
        } else if (q1 > 0 && q2 > 0) {
          const double m = s1 / q1 + s2 / q2;
          g = beta * s1 / q1 / m;
          f = beta * s2 / q2 / m;
        } else {
          g = beta * s1 / (s1 + s2);
          f = beta * s2 / (s1 + s2);
        }
        n->Des1->ArcAngle = g;
        n->Des2->ArcAngle = f;
        // Des1 takes the counterclockwise end of the wedge and Des2 the other. With Angle 0, beta
        // = 60, g = 45 and f = 15 degrees, they point to 15 and -45, covering -30 to 60 and -60 to
        // -30.
        n->Des1->Angle = n->Angle + beta - g;
        n->Des2->Angle = n->Angle - beta + f;
        for (TpNode child : {n->Des1, n->Des2}) {
          const double len = child->Branch.Length > 0 ? child->Branch.Length * FLayout.XUnit : 0.0;
          child->Position = {n->Position.X + RoundToInt(len * std::cos(child->Angle)),
                             n->Position.Y - RoundToInt(len * std::sin(child->Angle))};
        }
      },
      [](TNode* n) { return !n->IsLeafLike(); });
  // The corners need each cluster's final Angle and Position, so they wait for the walk above. The
  // far edge lies h out from the cluster, with a corner p to either side.
  WalkPreOrder(
      FRoot,
      [&](TNode* n) {
        if (!n->Compressed || n->IsOTU) return;
        const double a = n->Angle;
        const double h = n->Height * FLayout.XUnit;
        const double p = FDisplay.PixelsPerGroupMember * n->Size * 0.5;
        const int32_t fx = n->Position.X + RoundToInt(h * std::cos(a));
        const int32_t fy = n->Position.Y - RoundToInt(h * std::sin(a));
        n->Des1->Position = {fx + RoundToInt(p * std::cos(a + Pi / 2)), fy - RoundToInt(p * std::sin(a + Pi / 2))};
        n->Des2->Position = {fx + RoundToInt(p * std::cos(a - Pi / 2)), fy - RoundToInt(p * std::sin(a - Pi / 2))};
        n->Des1->Angle = a;
        n->Des2->Angle = a;
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

void TTreeDrawing::SetTreeSize() {
  if (!FTreeLoaded || !FRoot) return;
  // The scroll position is read before SetScrollBounds changes the range, and is fitted to the new
  // size afterwards.
  const int32_t oldX = FScrollX;
  const int32_t oldY = FScrollY;
  int32_t W = 0;
  int32_t Hh = 0;
  if (FTreeStyle == tsTraditional) {
    SetTreeSizeTraditional(W, Hh);
  } else {
    SetTreeSizeRadial();
    // The size makes a detour through quarters in whole numbers, so up to 3 pixels are lost: 403
    // comes back as 400.
    W = FLayout.QuarterWidth * 4;  // set by the radial extent
    Hh = FLayout.QuarterHeight * 4;
  }
  FLayout.QuarterWidth = W / 4;
  FLayout.QuarterHeight = Hh / 4;
  if (AutoSize) {
    // The extra room for node numbers widens the control but not the scroll range.
    int32_t width = W;
    if (FDisplay.ShowNodeIds) width += StrLength("(100000)", StatsFont());
    SetControlWidth(std::min(ScreenWorkAreaWidth(), width));
    SetScrollBounds(0, 0, W, Hh);
    // The old position, within the new box: a tree made smaller (fitted to
    // the window) would otherwise show the empty area below its end.
    if (oldX != 0 || oldY != 0)
      ScrollTo(CalculateThumbPosition(oldX, W, ClientWidth()), CalculateThumbPosition(oldY, Hh, ClientHeight()));
  }
}

// Expects a fresh layout with the centre at (0, 0). On nodes already shifted, the centre stored at
// the end would no longer be the tree's own.
void TTreeDrawing::SetTreeSizeRadial() {
  FLeftMargin = OTU_Font().AbsHeight();
  FTopMargin = FLeftMargin;
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  // The minima start at 0 and can only fall, the maxima can only rise. A value below the minimum
  // is therefore never above the maximum, and the centre always stays within the extent.
  auto widen = [&](int32_t x, int32_t y) {
    if (x < minX)
      minX = x;
    else if (x > maxX)
      maxX = x;
    if (y < minY)
      minY = y;
    else if (y > maxY)
      maxY = y;
  };
  const int32_t nodes = GetNoOfNodes();
  for (int32_t i = 1; i <= nodes; ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (!(n->IsLeafLike()) || n->Hidden) continue;
    const TNodeAttrib* A = GetNodeAttrib(n);
    const int32_t fh = A->Font.AbsHeight();
    // e is the reach beyond the tip: line, name and marker. Rotated names extend it along the
    // tip's angle. Horizontal names extend it sideways and get six font heights of vertical room.
    double e = fh + 2 * GetLineWidth(n);
    if (A->ShowTaxonName)
      e += n->NameSize.X;
    else if (A->ShowSpeciesName)
      e += n->SpeciesNameSize.X;
    if (GetTaxonMarker(n).Shape != msNone) e += 5 * (n->Compressed ? A->CaptionFont.AbsHeight() : fh);
    const int32_t H = 6 * fh;
    const bool corners = n->Compressed && !n->IsOTU;
    const int32_t mx = corners ? (n->Des1->Position.X + n->Des2->Position.X) / 2 : n->Position.X;
    const int32_t my = corners ? (n->Des1->Position.Y + n->Des2->Position.Y) / 2 : n->Position.Y;
    const double c = std::cos(n->Angle);
    const double s = std::sin(n->Angle);
    if (HorzTaxonName) {
      const int32_t x = mx + RoundToInt(c < 0 ? -e : e);
      const int32_t y = my + (s < 0 ? H : -H);
      widen(x, y);
    } else {
      widen(mx + RoundToInt(e * c), my - RoundToInt(e * s));
    }
    if (!FLayout.IsResizing && OnRefreshProgress && i % FLayout.ProgressStep == 0)
      OnRefreshProgress(RoundToInt(static_cast<double>(i) / nodes * 100));
  }
  // Hidden nodes are shifted too, so that positions stay consistent between parents and children.
  for (int32_t i = 1; i <= nodes; ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    n->Position.X -= minX;
    n->Position.Y -= minY;
  }
  FLayout.CenterX = -minX;
  FLayout.CenterY = -minY;
  FLayout.QuarterWidth = (maxX + 2 * FLeftMargin - minX) / 4;
  FLayout.QuarterHeight = (maxY + 2 * FTopMargin - minY) / 4;
}

void TTreeDrawing::SetTreeSizeTraditional(int32_t& W, int32_t& Hh) {
  if (!FLayout.IsResizing && OnRefreshProgress) OnRefreshProgress(10);
  while (true) {
    // The sums are kept in 64 bits, so that a height beyond the 32-bit range can be noticed at the
    // end instead of wrapping round. Until the margins are added there, w and h are measured from
    // the tree's own origin.
    int64_t w = 0;
    int64_t h = 0;
    const int32_t nodes = GetNoOfNodes();
    for (int32_t i = 1; i <= FNoOfOTUs; ++i) {
      TpNode n = FNode[static_cast<size_t>(i)];
      if (n->Hidden) continue;
      // Names are measured in the name font, whatever the canvas held last.
      w = std::max<int64_t>(w, n->Position.X + StrLength(n->Name, OTU_Font()));
      h = std::max<int64_t>(h, n->Position.Y);
    }
    const bool showChar = GetShowCharState();
    for (int32_t i = 1; i <= nodes; ++i) {
      TpNode n = FNode[static_cast<size_t>(i)];
      if (n->Hidden) continue;
      // A compressed cluster reaches as far as its corners: Des1 gives the right edge and Des2 the
      // bottom.
      const bool corners = n->Compressed && !n->IsOTU && !FLayout.TopologyLayout;
      int64_t x = (corners ? n->Des1->Position.X : n->Position.X) + 2 * GetLineWidth(n);
      if (n->IsLeafLike()) {
        const TNodeAttrib* A = GetNodeAttrib(n);
        if (A->ShowTaxonName)
          x += n->NameSize.X;
        else if (A->ShowSpeciesName)
          x += n->SpeciesNameSize.X;
        if (GetTaxonMarker(n).Shape != msNone)
          x += 5 * (n->Compressed ? A->CaptionFont.AbsHeight() : A->Font.AbsHeight());
        if (n->IsOTU && showChar) x += StrLength(n->CharState, CharStateFont()) + 2 * CharStateFont().AbsHeight();
      }
      w = std::max(w, x);
      int64_t bottom = n->Position.Y;
      if (corners) bottom = std::max<int64_t>(bottom, n->Des2->Position.Y);
      h = std::max(h, bottom);
    }
    for (int32_t i = 1; i <= nodes; ++i) {
      TpNode n = FNode[static_cast<size_t>(i)];
      if (n == FRoot || n->Compressed || !n->Anc) continue;
      // A caption is counted once per group, at the node where the attributes first differ from
      // the parent's.
      if (n->AttrIndex == n->Anc->AttrIndex && n->GroupAttrIndex == n->Anc->GroupAttrIndex) continue;
      w = std::max<int64_t>(w, n->CaptionRect.Left + GetNodeAttrib(n)->CaptionSize);
    }
    if (IsLinearized || ShowSamplingTimeScale) {
      // A short tree may be narrower than its scale, so the scale's length, its number labels and
      // its unit text set a lower bound on the width.
      const int32_t span = RoundToInt(FLayout.MaxPathLength * FLayout.XUnit);
      if (GetIsScale() && ShowScale) {
        const int32_t d = DecimalsOfText(ScaleText);
        w = std::max<int64_t>(
            w, 2 * StrLength(FormatFixed(0, d), ScaleFont()) + span + 4 * StrLength(ScaleUnit + "XXX", ScaleFont()));
      }
      if (GetIsTimeScale() && (ShowTimeScale || ShowSamplingTimeScale)) {
        const int32_t d = TimeLabelDecimals();
        w = std::max<int64_t>(
            w, 2 * StrLength(FormatFixed(0, d), ScaleFont()) + span + 4 * StrLength(TimeUnit + "XXX", ScaleFont()));
      }
    }
    FLeftMargin = (IsRooted && ShowRoot) ? 65 : 40;
    {
      int32_t smallest = 0;
      // Matches DrawStat for the root's children: with a tip as sibling there is no value, and
      // otherwise the child further right carries it.
      auto qualifies = [this](TpNode n) {
        if (n->Anc != FRoot) return true;
        TpNode sib = n == FRoot->Des1 ? FRoot->Des2 : FRoot->Des1;
        return !sib->IsOTU && n->Position.X >= sib->Position.X;
      };
      auto measure = [&](const TTreeFont& Font, bool Full, bool SkipRoot, auto TextOf) {
        for (int32_t i = FNoOfOTUs + 1; i <= nodes; ++i) {
          TpNode n = FNode[static_cast<size_t>(i)];
          if (n->Hidden || (SkipRoot && n == FRoot) || !qualifies(n)) continue;
          const int32_t tw = StrLength(TextOf(n), Font);
          // m is where the text would begin left of the tree's origin. Node numbers and divergence
          // times reserve four text widths, support values one.
          const int32_t m = Full ? n->Position.X - 4 * tw - 2 * BranchPen.Width - 10
                                 : n->Position.X - (tw + 2 * BranchPen.Width + 10);
          smallest = std::min(smallest, m);
        }
      };
      if (FDisplay.ShowNodeIds)
        measure(StatsFont(), true, false, [](TpNode n) { return std::to_string(n->Branch.Stats2); });
      else if (FDisplay.ShowStats)
        measure(StatsFont(), false, false, [](TpNode n) { return std::to_string(n->Branch.Stats2); });
      else if (ShowDivergenceTimes)
        measure(TimesFont(), true, true,
                [this](TpNode n) { return FormatFixed(n->Height * TimeFactor + LatestTime, DivTimeDecimals); });
      // The margin must leave 40 pixels free after the longest overhang. With a margin of 65, an
      // overhang of 20 leaves 45 and nothing changes, while one of 30 leaves 35 and the margin
      // becomes 70.
      if (smallest < 0 && FLeftMargin + smallest < 40) FLeftMargin = 40 - smallest;
    }
    if (IsLinearized && !FLayout.TopologyLayout && ShowHeightErrBar && HeightErrBarProc) {
      for (int32_t i = FNoOfOTUs + 1; i <= nodes; ++i) {
        TpNode n = FNode[static_cast<size_t>(i)];
        if (n == FRoot || n->Position.X == n->Anc->Position.X) continue;
        double e0 = 0;
        double e1 = 0;
        HeightErrBarProc(n->Index, e0, e1);
        // e0 reaches left and e1 right of the node. A bar that starts before the origin widens the
        // margin to its own length.
        if (n->Position.X - RoundToInt(e0 * FLayout.XUnit) < 0)
          FLeftMargin = std::max(FLeftMargin, RoundToInt(e0 * FLayout.XUnit));
        w = std::max<int64_t>(w, RoundToInt(e1 * FLayout.XUnit) + n->Position.X + 10);
      }
    }
    FTopMargin = OTU_Font().AbsHeight();
    // Text above a node near the top needs a larger top margin, and text below a node near the
    // bottom needs more height.
    auto roomForNodeLabels = [&](const TTreeFont& Font, int32_t MarginY) {
      const int32_t fh = Font.AbsHeight();
      for (int32_t i = FNoOfOTUs + 1; i <= nodes; ++i) {
        TpNode n = FNode[static_cast<size_t>(i)];
        if (n == FRoot || n->Hidden) continue;
        h = std::max<int64_t>(h, n->Position.Y + MarginY + fh + 2);
        const int32_t top = n->Position.Y - fh - MarginY - 2;
        if (top < 0) FTopMargin = std::max(FTopMargin, -top);
      }
    };
    if (GetIsStats())
      roomForNodeLabels(StatsFont(), StatsMargin.Y);
    else if (GetIsTimes())
      roomForNodeLabels(TimesFont(), TimesMargin.Y);
    if (GetShowBLen()) FTopMargin = std::max(FTopMargin, BLensFont().AbsHeight() + 5);
    FTopMargin += 5;
    // From here on w and h include the margins, so both margins have to be final by now.
    w = FLeftMargin + w + 40;
    const int32_t sh = ScaleFont().AbsHeight();
    if (IsLinearized) {
      if (ShowScale || (GetIsTimeScale() && ShowTimeScale))
        h += FTopMargin + FDisplay.PixelsPerOTU + 10 * sh + 16;
      else
        h += FTopMargin;
    } else if (ShowSamplingTimeScale && !FLayout.TopologyLayout) {
      h += FTopMargin + FDisplay.PixelsPerOTU + 10 * sh + 16;
    } else if (GetIsScale() && ShowScale) {
      h += FTopMargin + FDisplay.PixelsPerOTU + 6 * sh + 16;
    } else {
      h += FTopMargin + 16;
    }
    constexpr int64_t limit = 2147483647;
    W = static_cast<int32_t>(std::min<int64_t>(w, limit));
    Hh = static_cast<int32_t>(std::min<int64_t>(h, limit));
    // A tree too tall for the coordinate range gets less room per tip.
    if (h < limit || FDisplay.PixelsPerOTU <= 1) break;
    // The excess is spread over the tips and the rest is cut to a quarter, so that few rounds are
    // needed. With 1,000,000 tips at 4000 pixels, the excess is about 1852 per tip, and (4000 -
    // 1852) / 4 gives about 537. At 1 pixel per tip the loop stops and the clamped size stands.
    const double shrink = (FDisplay.PixelsPerOTU - static_cast<double>(h - limit) / std::max(FNoOfOTUs, 1)) * 0.25;
    SetPixelsPerOTU(std::max(1, static_cast<int32_t>(shrink)));
    // The next round measures node positions again, so they must be recomputed with the new
    // spacing first.
    SetPosition();
  }
}

}  // namespace zova
