// The traditional layout: which scale the tree is drawn at, node heights,
// the vertical room of clusters, x and y of every node for the three branch
// styles, tree width and pixels per unit, line widths from the attributes,
// and the resize mode.

#include <algorithm>
#include <cmath>

#include "common/number_format.h"
#include "common/numeric_utils.h"
#include "treedraw/draw_math.h"
#include "treedraw/tree_drawing.h"
#include "treedraw/tree_proc.h"
#include "treedraw/tree_walk.h"
#include "trees/tree_data.h"

namespace zova {

// Computes where a loaded tree is drawn: SetPosition picks a topology or branch-length scale, then
// places the nodes for the current tree and branch style. In the traditional style x comes before
// y, because the y passes compare x values to find runs of zero-length branches. Collapsing, curve
// fitting, captions, the y maximum and the cluster spans follow, as they work on placed nodes. The
// passes share FLayout, FDisplay and the fields of each node, and their walks stop at leaf-like
// nodes, so a parent places the two corners of a compressed cluster. Heights, cluster widths and
// the size setters supply the input of the next layout.
void TTreeDrawing::ClearHiddenFromRoot() {
  WalkPreOrder(
      FRoot, [](TNode* n) { n->Hidden = false; }, [](TNode* n) { return !n->IsLeafLike(); });
}

// The topology scale is chosen when the root lacks two children, or when there are no branch
// lengths and no linearized height to use instead. The flag is only raised here, so a value of
// true on entry also stands.
void TTreeDrawing::SetPosition() {
  if (!FTreeLoaded || !FRoot) return;
  ClearHiddenFromRoot();
  ReportProgress(5);
  const bool linearized = IsLinearized || ForceLinearized;
  const bool hasChildren = FRoot->Des1 && FRoot->Des2;
  if (!hasChildren) {
    FLayout.TopologyLayout = true;
  } else if (!GetIsBranchLength() && !(linearized && FRoot->Height > 1e-12)) {
    FLayout.TopologyLayout = true;
  } else {
    if (linearized && FRoot->Height > 1e-12)
      FLayout.MaxPathLength = FRoot->Height;
    else
      FLayout.MaxPathLength = std::max(FRoot->Des1->Branch.MaxLen2, FRoot->Des2->Branch.MaxLen2);
    // Near-zero paths fall back to topology, which also keeps the fit to the width below from
    // dividing by almost nothing.
    if (FLayout.MaxPathLength < 1e-12) FLayout.TopologyLayout = true;
  }
  ReportProgress(10);
  if (FLayout.TopologyLayout) {
    const int32_t cutoff = FDisplay.IsCondensed ? CondenseValue : (AllowNegativeNodeStats ? -100 : 0);
    SetDepth(FRoot, cutoff);
    if (!hasChildren) FRoot->Depth = 0;
    // A depth of at least 1 keeps the next division valid, also for a root without two children,
    // whose depth was just set to 0.
    FLayout.MaxDepth = std::max(FRoot->Depth, 1);
    // Integer division: a width of 500 over depth 7 gives 71, so the tips stand at 497. A depth
    // greater than the width gives 0, which becomes 1, and the tree grows wider than asked.
    const int32_t unit = FLayout.TopologyTreeWidth / FLayout.MaxDepth;
    FLayout.XUnit = unit == 0 ? 1 : unit;
  } else if (std::fabs(FDisplay.PixelsPerUnit) < 1e-14) {
    // The first layout with lengths fits the scale to the width: 500 pixels for a path of 0.25
    // give 2000 pixels per unit. Storing it makes later layouts take the other branch, where the
    // scale is fixed and the width follows: a path of 0.5 then needs 1000 pixels.
    FLayout.XUnit = FLayout.LengthTreeWidth / FLayout.MaxPathLength;
    FDisplay.PixelsPerUnit = FLayout.XUnit;
  } else {
    FLayout.XUnit = FDisplay.PixelsPerUnit;
    FLayout.LengthTreeWidth = static_cast<int32_t>(std::ceil(FLayout.MaxPathLength * FDisplay.PixelsPerUnit));
  }
  ReportProgress(20);
  if (FTreeStyle == tsCircle) {
    SetCircleLayout();
  } else if (FTreeStyle == tsRadiation) {
    SetRadiationLayout();
  } else {
    if (FDisplay.BranchStyle == bsStraight && FLayout.TopologyLayout)
      PlaceLeafSlotX();
    else
      PlaceTraditionalX();
    if (FDisplay.BranchStyle == bsStraight || (FDisplay.BranchStyle == bsCurved && !FLayout.TopologyLayout))
      PlaceSlantedY();
    else
      PlaceRectangularY();
  }
  ReportProgress(40);
  // The rectangular style is left out, so there a node on its parent's x keeps its own y.
  if (FTreeStyle == tsCircle || (FTreeStyle == tsTraditional && FDisplay.BranchStyle != bsRectangular))
    CollapseZeroLengthBranches();
  ReportProgress(60);
  if (FTreeStyle == tsTraditional && FDisplay.BranchStyle == bsCurved && FLayout.TopologyLayout) AdjustCurves();
  ReportProgress(80);
  if (FTreeStyle == tsTraditional) SetCaptionPosition();
  ReportProgress(100);
  // Both this and the cluster spans read y values, so they come after the last step that moves
  // nodes.
  SetYMax();
  if (FTreeStyle == tsTraditional) SetClusterSpans();
}

// Stores for each visited node the smallest and largest y of itself and what is drawn below it,
// indexed by Index. Node indices start at 1, hence the extra slot. Post-order ensures that the
// children's spans are ready when the parent merges them.
void TTreeDrawing::SetClusterSpans() {
  const size_t count = static_cast<size_t>(GetNoOfNodes()) + 1;
  FPass.SpanTop.assign(count, 0);
  FPass.SpanBottom.assign(count, 0);
  WalkPostOrder(
      FRoot,
      [&](TNode* n) {
        const size_t i = static_cast<size_t>(n->Index);
        int32_t top = n->Position.Y;
        int32_t bottom = n->Position.Y;
        if (n->Des1 && n->Des2) {
          const bool walked = !n->IsLeafLike();  // else the children are a cluster's corners
          for (TpNode c : {n->Des1, n->Des2}) {
            const size_t j = static_cast<size_t>(c->Index);
            // The corners of a cluster are not visited, so their slots still hold the 0 from
            // assign, which would pull top up to 0. Their own y is read instead.
            top = std::min(top, walked ? FPass.SpanTop[j] : c->Position.Y);
            bottom = std::max(bottom, walked ? FPass.SpanBottom[j] : c->Position.Y);
          }
        }
        FPass.SpanTop[i] = top;
        FPass.SpanBottom[i] = bottom;
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

// Gives each branch the same length, a third of an inch: 32 pixels at 96 pixels per inch. The walk
// goes from parent to child because each x builds on the parent's, and the largest x is kept as
// the width of the drawing.
void TTreeDrawing::PlaceEqualLengthX() {
  const int32_t step = RoundToInt(ScreenPixelsPerInch() / 3.0);
  FLayout.EqualLengthMaxX = 0;
  FRoot->Position.X = 0;
  WalkPreOrder(
      FRoot,
      [&](TNode* n) {
        if (n != FRoot) {
          const int32_t px = n->Anc->Position.X;
          if (!n->Anc->Compressed) n->Position.X = std::max(px + step, px);
          if (n->Position.X == px && !n->IsOTU) n->Hidden = true;
        }
        // Both corners take the node's own x, so a cluster has no horizontal extent in this mode.
        if (n->Compressed && !n->IsOTU) {
          n->Des1->Position.X = n->Position.X;
          n->Des2->Position.X = n->Position.X;
        }
        FLayout.EqualLengthMaxX = std::max(FLayout.EqualLengthMaxX, n->Position.X);
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

void TTreeDrawing::PlaceTraditionalX() {
  if (FDisplay.MakeBranchesEqualLength) {
    PlaceEqualLengthX();
    return;
  }
  const bool linearized = IsLinearized || ForceLinearized;
  FRoot->Position.X = 0;
  WalkPreOrder(
      FRoot,
      [&](TNode* n) {
        if (n != FRoot) {
          const int32_t px = n->Anc->Position.X;
          int32_t x;
          // Topology puts leaves and clusters in one column at the right and inner nodes by depth:
          // with MaxDepth 4 and a unit of 100, leaves stand at 400 and a node of depth 3 at 100.
          // The linearized case measures from the root by height, so a height of 0.2 under a path
          // of 0.5 at 1000 pixels per unit gives 300. Otherwise the rounded branch length is added
          // to the parent's x.
          if (FLayout.TopologyLayout)
            x = n->IsLeafLike() ? RoundToInt(FLayout.MaxDepth * FLayout.XUnit)
                                : RoundToInt((FLayout.MaxDepth - n->Depth) * FLayout.XUnit);
          else if (linearized)
            x = RoundToInt((FLayout.MaxPathLength - n->Height) * FLayout.XUnit);
          else
            x = px + RoundToInt(n->Branch.Length * FLayout.XUnit);
          // A negative branch, or a child higher than its parent, would land left of the parent;
          // it is held at the parent's x instead.
          n->Position.X = std::max(x, px);
          // The root of a time tree has no time of its own and stands level
          // with the ingroup root; hiding that node would hide the age (and
          // the calibration) the researcher asked for. A tree being
          // calibrated is the tree to be timed: its root often sits on the
          // ingroup root too (no length between them), and that node is
          // calibrated and marked as any other.
          const bool ingroupRoot = (GetIsTimes() || FIsDoingCalibrations) && n->Anc == FRoot;
          if (!n->IsLeafLike() && n->Position.X == px && !ingroupRoot) n->Hidden = true;
        }
        // A linearized cluster reaches to the line of height 0 at the full path length. Otherwise
        // both corners stand at the farther of the two children, measured by the drop in height,
        // so the heights inside clusters must be set before the layout.
        if (n->Compressed && !n->IsOTU && !FLayout.TopologyLayout) {
          int32_t corner;
          if (linearized)
            corner = RoundToInt(FLayout.MaxPathLength * FLayout.XUnit);
          else
            corner = n->Position.X +
                     RoundToInt(std::max(n->Height - n->Des1->Height, n->Height - n->Des2->Height) * FLayout.XUnit);
          n->Des1->Position.X = corner;
          n->Des2->Position.X = corner;
        }
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

// Counts the leaf rows below each node. A cluster counts as one row in a topology layout; with
// lengths it counts by its width, so 90 pixels at 30 per OTU make 3 slots. The lower limit of 1
// guards the division, since SetPixelsPerOTU accepts 0.
void TTreeDrawing::SetTraditionalLeafSlots() {
  WalkPostOrder(
      FRoot,
      [&](TNode* n) {
        if (n->IsOTU)
          n->LeafSlots = 1;
        else if (n->Compressed)
          n->LeafSlots =
              FLayout.TopologyLayout ? 1.0 : static_cast<double>(n->Width) / std::max(FDisplay.PixelsPerOTU, 1);
        else
          n->LeafSlots = n->Des1->LeafSlots + n->Des2->LeafSlots;
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

// Places inner nodes by their share of the leaf rows instead of by depth. With 5 slots in all, a
// node over 3 of them has a share of 2/4 and stands halfway between the root and the tips; the
// root's share is 1 and gives x 0.
void TTreeDrawing::PlaceLeafSlotX() {
  SetTraditionalLeafSlots();
  const double slots = static_cast<double>(RoundToInt(FRoot->LeafSlots));
  const int32_t tipX = RoundToInt(FLayout.MaxDepth * FLayout.XUnit);
  // The highest ancestor of each node that still has the node's depth.
  std::vector<TpNode> levelTop(static_cast<size_t>(GetNoOfNodes()) + 1, nullptr);
  FRoot->Position.X = 0;
  WalkPreOrder(
      FRoot,
      [&](TNode* n) {
        const size_t i = static_cast<size_t>(n->Index);
        // A node with its parent's depth takes over the parent's entry, so a whole run of equal
        // depth uses the slot count of its highest member. The run thus gets one x, and its lower
        // nodes are hidden below.
        levelTop[i] = (n->Anc && n->Anc->Depth == n->Depth) ? levelTop[static_cast<size_t>(n->Anc->Index)] : n;
        if (n == FRoot) return;
        if (n->IsLeafLike()) {
          n->Position.X = tipX;
          if (n->Compressed && !n->IsOTU) {
            n->Des1->Position.X = tipX;
            n->Des2->Position.X = tipX;
          }
          return;
        }
        const TpNode a = levelTop[i];
        // With a single slot the divisor would be 0, so the share is set to 0.
        const double share = slots > 1 ? (a->LeafSlots - 1) / (slots - 1) : 0.0;
        n->Position.X = RoundToInt(FLayout.MaxDepth * (1 - share) * FLayout.XUnit);
        if (n->Position.X == n->Anc->Position.X) n->Hidden = true;
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

namespace {

// Per node (by Index): the leaves reached following first children and
// second children.
struct TLeafEnds {
  std::vector<TpNode> Top, Bottom;
  explicit TLeafEnds(size_t n) : Top(n), Bottom(n) {}
};

// The ends of runs of zero-length branches: from a node, the node reached
// following first (second) children while they lie on the node's x, the
// walk stopping at leaves. Filled in post-order, a node after its children.
struct TRunEnds {
  std::vector<TpNode> First, Second;
  explicit TRunEnds(size_t n) : First(n), Second(n) {}
  // From n's child c on n's x, the run's end.
  TpNode From(TpNode c, bool FirstSide) const {
    // A leaf-like child, or one that has left its parent's x, ends the run at once. The x values
    // must therefore be final before a y pass uses this.
    if (c->IsLeafLike() || c->Position.X != c->Anc->Position.X) return c;
    const size_t i = static_cast<size_t>(c->Index);
    return FirstSide ? First[i] : Second[i];
  }
  // Called at the end of every visit, after the children have been closed, so each lookup needs
  // just one step however long the run is.
  void Close(TpNode n) {
    if (n->IsLeafLike()) return;  // From never looks a leaf up
    const size_t i = static_cast<size_t>(n->Index);
    First[i] = From(n->Des1, true);
    Second[i] = From(n->Des2, false);
  }
};

}  // namespace

// Hands out rows from top to bottom, with y0 as the top of the next free row. At 20 pixels per
// OTU, three leaves stand at 10, 30 and 50, and an inner node over the first two at 20.
void TTreeDrawing::PlaceRectangularY() {
  int32_t y0 = 0;
  TRunEnds runs(static_cast<size_t>(GetNoOfNodes()) + 1);
  const int32_t ppo = FDisplay.PixelsPerOTU;
  const int32_t ppgm = FDisplay.PixelsPerGroupMember;
  WalkPostOrder(
      FRoot,
      [&](TNode* n) {
        if (n->IsOTU) {
          n->Position.Y = y0 + ppo / 2;
          y0 += ppo;
        } else if (n->Compressed) {
          if (FLayout.TopologyLayout) {
            n->Position.Y = y0 + ppo / 2;
            y0 += ppo;
            n->Des1->Position.Y = n->Position.Y - ppo / 2;
            n->Des2->Position.Y = n->Position.Y + ppo / 2;
          } else {
            // One member height is added as a margin. With a width of 60, 4 pixels per member and
            // 15 members, the node stands at y0 + 32, its corners at y0 + 2 and y0 + 62, and the
            // next row starts at y0 + 64.
            n->Position.Y = (n->Width + ppgm) / 2 + y0;
            y0 += n->Width + ppgm;
            n->Des1->Position.Y = n->Position.Y - (ppgm * n->Size) / 2;
            n->Des2->Position.Y = n->Position.Y + (ppgm * n->Size) / 2;
          }
        } else {
          // The node is centred between the outer ends of its zero-length runs, so several splits
          // on one x look like one split with many branches. With leaves at 10, 30 and 50 and the
          // first two joined by a child on the node's x, the result is (10 + 50) / 2 = 30, not 35.
          const TpNode a = runs.From(n->Des1, true);
          const TpNode b = runs.From(n->Des2, false);
          n->Position.Y = (a->Position.Y + b->Position.Y) / 2;
        }
        runs.Close(n);
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

// Hands out rows like PlaceRectangularY, but centres inner nodes between leaves rather than
// between child nodes, and gives a length-scaled cluster its bare width without the extra member
// margin.
void TTreeDrawing::PlaceSlantedY() {
  int32_t y0 = 0;
  const int32_t ppo = FDisplay.PixelsPerOTU;
  const int32_t ppgm = FDisplay.PixelsPerGroupMember;
  TLeafEnds ends(static_cast<size_t>(GetNoOfNodes()) + 1);
  TRunEnds runs(static_cast<size_t>(GetNoOfNodes()) + 1);
  auto top = [&](TpNode n) { return ends.Top[static_cast<size_t>(n->Index)]; };
  auto bottom = [&](TpNode n) { return ends.Bottom[static_cast<size_t>(n->Index)]; };
  WalkPostOrder(
      FRoot,
      [&](TNode* n) {
        const size_t i = static_cast<size_t>(n->Index);
        if (n->IsOTU) {
          n->Position.Y = y0 + ppo / 2;
          y0 += ppo;
          ends.Top[i] = ends.Bottom[i] = n;
        } else if (n->Compressed) {
          if (FLayout.TopologyLayout) {
            n->Position.Y = y0 + ppo / 2;
            y0 += ppo;
            n->Des1->Position.Y = n->Position.Y - ppo / 2;
            n->Des2->Position.Y = n->Position.Y + ppo / 2;
          } else {
            n->Position.Y = y0 + n->Width / 2;
            y0 += n->Width;
            n->Des1->Position.Y = n->Position.Y - (ppgm * n->Size) / 2;
            n->Des2->Position.Y = n->Position.Y + (ppgm * n->Size) / 2;
          }
          ends.Top[i] = ends.Bottom[i] = n;
        } else {
          ends.Top[i] = top(n->Des1);
          ends.Bottom[i] = bottom(n->Des2);
          TpNode a;
          TpNode b;
          if (FLayout.TopologyLayout) {
            // Reads the two entries filled just above, so the node is centred between the
            // outermost leaves of its whole clade.
            a = top(n);
            b = bottom(n);
          } else {
            // The two leaves nearest the split.
            a = bottom(runs.From(n->Des1, true));
            b = top(runs.From(n->Des2, false));
          }
          n->Position.Y = (a->Position.Y + b->Position.Y) / 2;
        }
        runs.Close(n);
      },
      [](TNode* n) { return !n->IsLeafLike(); });
  if (FDisplay.BranchStyle == bsStraight && !FLayout.TopologyLayout) StraightenCompressedNodes();
}

// Moves a cluster's node onto the straight line from its parent to the point at the corners' x and
// the node's old y, so that branch and cluster axis form one line. With the parent at (100, 40),
// the node at (150, 80) and corners at x 300, the new y is 40 + 40 * 50 / 200 = 50. The corners
// stay where they are.
void TTreeDrawing::StraightenCompressedNodes() {
  WalkPreOrder(
      FRoot,
      [](TNode* n) {
        if (!n->Compressed || n->IsOTU || !n->Anc) return;
        const TpNode p = n->Anc;
        // The 64-bit type keeps the product of two pixel distances from overflowing before it is
        // divided.
        const int64_t span = static_cast<int64_t>(n->Des1->Position.X) - p->Position.X;
        if (span == 0) return;  // node and corner on the parent's x: keep y
        const int64_t dy = static_cast<int64_t>(p->Position.Y) - n->Position.Y;
        const int64_t dx = static_cast<int64_t>(n->Position.X) - p->Position.X;
        n->Position.Y = static_cast<int32_t>(p->Position.Y - dy * dx / span);
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

// Shifts inner nodes sideways onto the curve that runs from an ancestor S to the outermost leaf E
// on the node's side. The first walk finds the outermost leaves from below, the second the climbs
// from above, and the third sets x. Parents come first there, so the x read from S is already
// final. The y values are not changed.
void TTreeDrawing::AdjustCurves() {
  const size_t count = static_cast<size_t>(GetNoOfNodes()) + 1;
  // Where a climb from a node stops: up1 climbs while the node lies above its
  // parent (or level and first child), up2 while below (or level and second).
  std::vector<TpNode> up1(count), up2(count), topLeaf(count), bottomLeaf(count);
  WalkPostOrder(
      FRoot,
      [&](TNode* n) {
        const size_t i = static_cast<size_t>(n->Index);
        if (n->IsLeafLike() || !n->Des1) {
          topLeaf[i] = bottomLeaf[i] = n;
        } else {
          topLeaf[i] = topLeaf[static_cast<size_t>(n->Des1->Index)];
          bottomLeaf[i] = bottomLeaf[static_cast<size_t>(n->Des2->Index)];
        }
      },
      [](TNode* n) { return !n->IsLeafLike(); });
  WalkPreOrder(
      FRoot,
      [&](TNode* s) {
        const size_t i = static_cast<size_t>(s->Index);
        const TpNode a = s->Anc;
        const bool climb1 = a && (s->Position.Y < a->Position.Y || (s->Position.Y == a->Position.Y && a->Des1 == s));
        const bool climb2 = a && (s->Position.Y > a->Position.Y || (s->Position.Y == a->Position.Y && a->Des2 == s));
        up1[i] = climb1 ? up1[static_cast<size_t>(a->Index)] : s;
        up2[i] = climb2 ? up2[static_cast<size_t>(a->Index)] : s;
      },
      [](TNode* n) { return !n->IsLeafLike(); });
  constexpr double sqrt3 = 1.7320508075688772936;
  WalkPreOrder(
      FRoot,
      [&](TNode* n) {
        if (n == FRoot || !!n->IsLeafLike()) return;
        const TpNode p = n->Anc;
        const size_t i = static_cast<size_t>(n->Index);
        // A first child above its parent shares the curve that began where the climb ended, and
        // likewise a second child below its parent. A child on the other side of its parent starts
        // a new curve at the parent.
        TpNode S;
        if (p->Des1 == n)
          S = n->Position.Y < p->Position.Y ? up1[i] : p;
        else
          S = n->Position.Y > p->Position.Y ? up2[i] : p;
        const double a = S->Position.X;
        const double b = S->Position.Y;
        const TpNode E = n->Position.Y < b ? topLeaf[i] : bottomLeaf[i];
        const double c = E->Position.X;
        const double d = E->Position.Y;
        const double e = n->Position.Y;
        // Nodes of equal depth count as one split, so the child keeps the parent's x and is hidden
        // below.
        if (n->Depth == p->Depth) {
          n->Position.X = p->Position.X;
        } else if (std::fabs(e - b) <= std::fabs(d - b) && std::fabs(d - b) > 0) {
          // The curve is made of two elliptical arcs that meet a third of the way in y. From (0,
          // 0) to (300, 90), a node at y 30 gets x 100 from either formula. The condition above
          // rules out a height of 0, which would divide by zero here; such nodes keep the x they
          // had.
          const double k = (c - a) / (std::fabs(d - b) * sqrt3);
          // Rounding can make the radicands slightly negative; the curve then
          // meets its end, which a radicand of 0 gives.
          if (2 * std::fabs(e - b) < std::fabs(e - d)) {
            const double r = 4.0 / 9.0 * (d - b) * (d - b) - std::pow((2 * d + b) / 3 - e, 2);
            n->Position.X = RoundToInt(a + k * std::sqrt(std::max(r, 0.0)));
          } else {
            const double r = 16.0 / 9.0 * (d - b) * (d - b) - std::pow((4 * b - d) / 3 - e, 2);
            n->Position.X = RoundToInt(c - k * std::sqrt(std::max(r, 0.0)));
          }
        }
        if (n->Position.X == p->Position.X) n->Hidden = true;
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

// Pulls a node without visible branch length onto its parent. Since parents are handled first, a
// whole run ends up at the position of its topmost node.
void TTreeDrawing::CollapseZeroLengthBranches() {
  WalkPreOrder(
      FRoot,
      [&](TNode* n) {
        if (n == FRoot || n->IsOTU) return;
        const TpNode p = n->Anc;
        if (FTreeStyle == tsCircle) {
          // In a length-scaled circle a compressed cluster keeps its own angle even when its
          // radius equals the parent's.
          if (n->Radius == p->Radius && (FLayout.TopologyLayout || !n->Compressed)) {
            n->Angle = p->Angle;
            n->Position = p->Position;
          }
        } else if (n->Position.X == p->Position.X) {
          n->Position.Y = p->Position.Y;
        }
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

void TTreeDrawing::SetYMax() {
  FLayout.YMax = 0;
  TpNode deepest = nullptr;
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (n->Position.Y > FLayout.YMax) {
      FLayout.YMax = n->Position.Y;
      deepest = n;
    }
  }
  // For a leaf inside a compressed clade the lower edge of the cluster counts, not the leaf's y: a
  // cluster of 15 members at y 100 with 4 pixels each gives 130.
  if (deepest && InCompressedClade(deepest)) {
    TpNode c = GetCompressedAncestor(deepest);
    FLayout.YMax = c->Position.Y + (FDisplay.PixelsPerGroupMember * c->Size) / 2;
  }
}

// Sums the vertical room from the leaves up. A cluster never gets less than one leaf row: at 20
// pixels per OTU and 4 per member, 3 members take 20 and 15 members take 60. The layout and
// SetTraditionalLeafSlots read these widths, so they must be refreshed when either pixel setting
// or the compression changes.
void TTreeDrawing::SetClusterWidth(TpNode Node) {
  if (!FTreeLoaded || !Node) return;
  WalkPostOrder(
      Node,
      [&](TNode* n) {
        if (n->IsOTU)
          n->Width = FDisplay.PixelsPerOTU;
        else if (n->Compressed)
          n->Width = std::max(FDisplay.PixelsPerOTU, FDisplay.PixelsPerGroupMember * n->Size);
        else
          n->Width = n->Des1->Width + n->Des2->Width;
      },
      [](TNode* n) { return !n->IsLeafLike(); });
}

void TTreeDrawing::SetClusterHeight() {
  if (!FTreeLoaded) return;
  if (IsUPGMA)
    SetClusterHeightUPGMA();
  else if (LinearizeFunc)
    SetClusterHeightByLinearizeFunc();
  else
    SetClusterHeightByBranchLengths();
}

void TTreeDrawing::SetClusterHeightByBranchLengths() {
  if (!FRoot) return;
  WalkPostOrder(FRoot, [](TNode* n) {
    if (n->IsOTU || !n->Des1 || !n->Des2) {
      n->Height = 0.0;
      return;
    }
    n->Height = std::max(n->Des1->Height + n->Des1->Branch.Length, n->Des2->Height + n->Des2->Branch.Length);
  });
  WalkPreOrder(FRoot, [this](TNode* n) {
    if (n != FRoot) n->Height = n->Anc->Height - n->Branch.Length;
  });
}

// MeanTipDistance is weighted by the number of leaves, while Height gives both sides equal weight.
// For sides of 1 and 3 leaves at distances 0.2 and 0.4, the mean is 1.4 / 4 = 0.35 and the height
// 0.3.
void TTreeDrawing::SetClusterHeightUPGMA() {
  WalkPostOrder(FRoot, [](TNode* n) {
    if (n->IsOTU || !n->Des1 || !n->Des2) {
      n->Height = 0.0;
      n->MeanTipDistance = 0.0;
      return;
    }
    const TNode& a = *n->Des1;
    const TNode& b = *n->Des2;
    n->MeanTipDistance =
        (b.Size * (b.MeanTipDistance + b.Branch.Length) + a.Size * (a.MeanTipDistance + a.Branch.Length)) / n->Size;
    n->Height = (a.MeanTipDistance + a.Branch.Length + b.MeanTipDistance + b.Branch.Length) / 2;
  });
}

void TTreeDrawing::SetClusterHeightByLinearizeFunc() {
  if ((!IsLinearized && !GetIsTimes()) || FNoOfOTUs < 2) {
    SetClusterHeightByBranchLengths();
    return;
  }
  const int32_t n = FNoOfOTUs;
  TTreeData tree(n, true, GetIsSE(), false);
  // FNode counts from 1 with the inner nodes after the leaves, while the tree data counts from 0.
  // With 4 leaves, k = 0 is FNode[5], and its children 1 and 2 are stored as 0 and 1.
  for (int32_t k = 0; k <= n - 2; ++k) {
    TpNode node = FNode[static_cast<size_t>(n + 1 + k)];
    tree.SetNode(k, node->Des1->Index - 1, node->Des2->Index - 1);
    tree.SetDataCoverage(k, node->DataCoverage);
  }
  for (int32_t j = 1; j < GetNoOfNodes(); ++j) {
    tree.SetBLen(j - 1, FNode[static_cast<size_t>(j)]->Branch.Length);
    if (GetIsSE()) tree.SetSE(j - 1, FNode[static_cast<size_t>(j)]->Branch.SE);
  }
  for (int32_t j = 1; j <= n; ++j) tree.SetIsOutgroupMember(j - 1, FNode[static_cast<size_t>(j)]->Outgroup);
  // The result is read back from the branch lengths in tree. The drawn tree's own Branch.Length is
  // left as it was; just the heights change.
  LinearizeFunc(tree);
  // The root's height is the longest root-to-tip path of the returned
  // lengths; it starts from 0, not from what an earlier layout left.
  std::vector<double> depth(static_cast<size_t>(GetNoOfNodes()) + 1, 0.0);
  double longest = 0.0;
  WalkPreOrder(FRoot, [&](TNode* node) {
    if (node == FRoot) return;
    const double d = depth[static_cast<size_t>(node->Anc->Index)] + tree.GetBLen(node->Index - 1);
    depth[static_cast<size_t>(node->Index)] = d;
    if (node->IsOTU) longest = std::max(longest, d);
  });
  FRoot->Height = longest;
  WalkPreOrder(FRoot, [&](TNode* node) {
    if (node != FRoot) node->Height = node->Anc->Height - tree.GetBLen(node->Index - 1);
  });
}

// Sets each inner node to half the mean distance between the leaves of its two sides. Two leaves
// against one, at distances 0.4 and 0.6, give 1.0 / 2 / 1 * 0.5 = 0.25. The matrix counts leaves
// from 0, hence the shifted indices.
void TTreeDrawing::SetClusterHeightFromDistances() {
  if (!FTreeLoaded || !FDistanceMatrix) return;
  std::vector<int32_t> below1;
  std::vector<int32_t> below2;
  auto collect = [](TpNode from, std::vector<int32_t>& out) {
    out.clear();
    WalkPreOrder(from, [&](TNode* n) {
      if (n->IsOTU) out.push_back(n->Index);
    });
  };
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    collect(n->Des1, below1);
    collect(n->Des2, below2);
    double sum = 0.0;
    for (int32_t a : below1)
      for (int32_t b : below2) sum += FDistanceMatrix->Value(a - 1, b - 1);
    n->Height = sum / static_cast<double>(below1.size()) / static_cast<double>(below2.size()) * 0.5;
  }
}

// Takes ownership of the matrix. Passing null drops the current one and leaves the heights as they
// are.
void TTreeDrawing::SetDistanceMatrix(std::unique_ptr<TDistanceMatrix> Matrix) {
  if (Matrix && Matrix.get() == FDistanceMatrix.get()) return;
  FDistanceMatrix = std::move(Matrix);
  if (FDistanceMatrix && FTreeLoaded) SetClusterHeight();
}

// A node's own attribute counts if it covers the branch; a boBranchOnly attribute counts just
// where it differs from the parent's index. Otherwise the nearest visible ancestor with another
// option decides, and if none is found below the root, the last one looked at.
int32_t TTreeDrawing::GetLineWidth(TpNode Node) const {
  if (!Node || Node == FRoot || !Node->Anc) return DrawnWidth(*AttribList[0]);
  const TNodeAttrib* a = GetNodeAttrib(Node);
  if (a->BranchOption == boFullBranch || a->BranchOption == boHalfBranch ||
      (a->BranchOption == boBranchOnly && Node->AttrIndex != Node->Anc->AttrIndex))
    return DrawnWidth(*a);
  const TNodeAttrib* last = a;
  for (TpNode p = Node->Anc; p && p != FRoot; p = p->Anc) {
    last = GetNodeAttrib(p);
    if (last->BranchOption != boBranchOnly && !p->Hidden) return DrawnWidth(*last);
  }
  return DrawnWidth(*last);
}

// Unlike GetLineWidth, this gives 0 for the root, and a climb that finds no match ends with the
// root's own attribute.
int32_t TTreeDrawing::VertLineWidth(TpNode Node) const {
  if (!Node || Node == FRoot || !Node->Anc) return 0;
  const TNodeAttrib* a = GetNodeAttrib(Node);
  if (a->BranchOption == boFullBranch) return DrawnWidth(*a);
  TpNode p = Node->Anc;
  while (p != FRoot && p->Anc && (GetNodeAttrib(p)->BranchOption == boBranchOnly || p->Hidden)) p = p->Anc;
  return DrawnWidth(*GetNodeAttrib(p));
}

void TTreeDrawing::SetTreeWidth(int32_t Value) {
  if (!FTreeLoaded || Value == GetTreeWidth()) return;
  const int32_t w = std::clamp(Value, 80, 32767);
  // Must run before the widths change, as it needs the old one: going from 500 to 1000 pixels
  // turns 2000 pixels per unit into 4000.
  if (GetIsBranchLength() && FLayout.LengthTreeWidth > 0)
    FDisplay.PixelsPerUnit = w * FDisplay.PixelsPerUnit / FLayout.LengthTreeWidth;
  if (GetTreeWidth() == FLayout.TopologyTreeWidth) {
    FLayout.TopologyTreeWidth = w;
    FLayout.LengthTreeWidth = w;
  } else {
    // Keeps the proportion of the two widths: with 400 for topology and 500 for lengths, a new
    // width of 1000 makes the topology width 800.
    FLayout.TopologyTreeWidth =
        RoundToInt(static_cast<double>(FLayout.TopologyTreeWidth) * w / FLayout.LengthTreeWidth);
    FLayout.LengthTreeWidth = w;
  }
  if (OnTreeResize) OnTreeResize();
}

void TTreeDrawing::SetPixelsPerUnit(double Value) {
  if (!FTreeLoaded || !GetIsBranchLength() || Value == FDisplay.PixelsPerUnit || Value < 0) return;
  if (!(FDisplay.PixelsPerUnit > 0)) {
    // Not fitted yet: the layout derives the width from the new value.
    if (FLayout.MaxPathLength * Value > 8000) return;
    FDisplay.PixelsPerUnit = Value;
    return;
  }
  // The width grows with the scale: 500 pixels at 2000 per unit become 750 at 3000. Values that
  // would pass 8000 pixels are ignored, and the stored scale is replaced last because both widths
  // are derived from the old one.
  const double width = FLayout.LengthTreeWidth * Value / FDisplay.PixelsPerUnit;
  if (width > 8000) return;
  FLayout.LengthTreeWidth = RoundToInt(width);
  FLayout.TopologyTreeWidth = RoundToInt(Value / FDisplay.PixelsPerUnit * FLayout.TopologyTreeWidth);
  FDisplay.PixelsPerUnit = Value;
}

void TTreeDrawing::SetPixelsPerOTU(int32_t Value) {
  if (Value < 0 || Value >= 2048 || Value == FDisplay.PixelsPerOTU) return;
  FDisplay.PixelsPerOTU = Value;
  SetClusterWidth(FRoot);
  if (OnTreeResize) OnTreeResize();
}

int32_t TTreeDrawing::PixelsPerUnitDisplayValue(int32_t& MaxValue, std::string& Caption) const {
  const double f = GetHorzFactor();
  const double ratio = GetHorzRatio();
  MaxValue = ratio > 0 ? static_cast<int32_t>(std::floor(f * 8190 / ratio)) : 8190;
  if (f >= 1)
    Caption = "Pixels / " + FormatFixed(f, 0);
  else if (f > 0)
    Caption = "Pixels / " + FormatFixed(f, static_cast<int32_t>(-std::floor(std::log10(f))));
  return RoundToInt(f * FDisplay.PixelsPerUnit);
}

// The reverse of the conversion in PixelsPerUnitDisplayValue, apart from rounding. Without a
// positive factor the value is passed through.
double TTreeDrawing::PixelsPerUnitInternalValue(int32_t Value) const {
  const double f = GetHorzFactor();
  return f > 0 ? Value / f : Value;
}

void TTreeDrawing::GetScalingFactors(double& XUnit, double& MaxPathLength, int32_t& PixelsPerOTU, int32_t& YMax,
                                     int32_t& PixelsPerGroupMember) const {
  XUnit = FLayout.XUnit;
  MaxPathLength = FLayout.MaxPathLength;
  PixelsPerOTU = FDisplay.PixelsPerOTU;
  YMax = FLayout.YMax;
  PixelsPerGroupMember = FDisplay.PixelsPerGroupMember;
}

// Trees of more than 200 OTUs also have their labels, markers and scales switched off while
// resizing. Calls must alternate with EndResize: a second call in between would save the
// switched-off flags over the real ones.
void TTreeDrawing::BeginResize() {
  AutoSize = false;
  FLayout.IsResizing = true;
  Cursor = -8;
  SetShowSelection(false);
  if (FNoOfOTUs <= 200) return;
  TTreeDisplaySettingsCache& c = FSettingsCache;
  c.ShowBLen = FDisplay.ShowBLen;
  c.ShowCharState = FDisplay.ShowCharState;
  c.ShowStats = FDisplay.ShowStats;
  c.ShowStatsRange = FDisplay.ShowStatsRange;
  c.ShowDataCoverage = FDisplay.ShowDataCoverage;
  c.ShowNodeIds = FDisplay.ShowNodeIds;
  c.ShowNodeLabels = ShowNodeLabels;
  c.ShowDivergenceTimes = ShowDivergenceTimes;
  c.ShowGeneDupMarkers = ShowGeneDupMarkers;
  c.ShowSpeciationMarkers = ShowSpeciationMarkers;
  c.ShowScale = ShowScale;
  c.ShowTimeScale = ShowTimeScale;
  c.ShowSamplingTimeScale = ShowSamplingTimeScale;
  c.ShowCompressedClusterSize = ShowCompressedClusterSize;
  c.ShowHeightErrBar = ShowHeightErrBar;
  FDisplay.ShowBLen = FDisplay.ShowCharState = FDisplay.ShowStats = FDisplay.ShowStatsRange =
      FDisplay.ShowDataCoverage = FDisplay.ShowNodeIds = false;
  ShowNodeLabels = ShowDivergenceTimes = ShowGeneDupMarkers = ShowSpeciationMarkers = false;
  ShowScale = ShowTimeScale = ShowSamplingTimeScale = ShowCompressedClusterSize = ShowHeightErrBar = false;
}

void TTreeDrawing::EndResize() {
  AutoSize = true;
  FLayout.IsResizing = false;
  Cursor = 0;
  SetShowSelection(true);
  // The test must match the one in BeginResize, so the number of OTUs has to stay on the same side
  // of 200 between the calls; otherwise flags are restored that were not saved, or stay switched
  // off.
  if (FNoOfOTUs <= 200) return;
  const TTreeDisplaySettingsCache& c = FSettingsCache;
  FDisplay.ShowBLen = c.ShowBLen;
  FDisplay.ShowCharState = c.ShowCharState;
  FDisplay.ShowStats = c.ShowStats;
  FDisplay.ShowStatsRange = c.ShowStatsRange;
  FDisplay.ShowDataCoverage = c.ShowDataCoverage;
  FDisplay.ShowNodeIds = c.ShowNodeIds;
  ShowNodeLabels = c.ShowNodeLabels;
  ShowDivergenceTimes = c.ShowDivergenceTimes;
  ShowGeneDupMarkers = c.ShowGeneDupMarkers;
  ShowSpeciationMarkers = c.ShowSpeciationMarkers;
  ShowScale = c.ShowScale;
  ShowTimeScale = c.ShowTimeScale;
  ShowSamplingTimeScale = c.ShowSamplingTimeScale;
  ShowCompressedClusterSize = c.ShowCompressedClusterSize;
  ShowHeightErrBar = c.ShowHeightErrBar;
}

}  // namespace zova
