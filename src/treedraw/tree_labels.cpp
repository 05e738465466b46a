// Branch and node information labels: support values and their ranges,
// branch lengths, node numbers, internal-node labels, divergence times, data
// coverage and character states, and where each goes beside its branch or
// node. Branch lengths come last and keep off what was written before them.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/number_format.h"
#include "common/numeric_utils.h"
#include "treedraw/draw_math.h"
#include "treedraw/tree_drawing.h"

namespace zova {

namespace {

constexpr TGraphicsColor GrayTextColor = 0x808080;

}  // namespace

double TTreeDrawing::DistanceBetweenNodes(TpNode A, TpNode B) { return DistanceFormula(A->Position, B->Position); }

// Statistics, node numbers and data coverage share this test, which rules out the root.
// DrawNodeLabels tests for itself instead, because a shown root can carry a label there.
bool TTreeDrawing::SkipInnerLabel(TpNode Node) const { return Node == FRoot || Node->Hidden || !NeedsPainting(Node); }

void TTreeDrawing::DrawLabelText(const TPoint& ClientPoint, const std::string& Text) {
  MTextOut(ClientPoint.X, ClientPoint.Y, Text, 0);
}

TRect TTreeDrawing::LabelRect(const TPoint& BoxPoint, const std::string& Text) const {
  return TRect{BoxPoint.X, BoxPoint.Y, BoxPoint.X + TextWidth(Text), BoxPoint.Y + TextHeight(Text)};
}

// BoxPoint is in drawing coordinates with the margins already added. The box is stored before
// ToClient is applied, so it can be compared directly with the boxes DrawBranchLength builds
// later. Callers set the canvas font first, since the text is measured here.
void TTreeDrawing::WriteLabel(const TPoint& BoxPoint, const std::string& Text) {
  // Only the branch lengths, written last, look at what was written before.
  if (GetShowBLen()) FPass.WrittenLabels.Add(LabelRect(BoxPoint, Text));
  DrawLabelText(ToClient(BoxPoint.X, BoxPoint.Y), Text);
}

// Returns the top left corner of the text relative to the tree, without FLeftMargin and
// FTopMargin, which the callers add. The text normally ends left of the node by the line width
// plus StatsMargin.X.
void TTreeDrawing::GetCoordsForNodeInfo(TpNode Node, const std::string& Text, int32_t& X, int32_t& Y) const {
  const int32_t W = TextWidth(Text);
  TpNode side;
  if (StatsPosition == bipAboveBranch)
    side = Node->Des1;
  else if (StatsPosition == bipBelowBranch)
    side = Node->Des2;
  else
    side = (Node->Anc && Node->Anc->Des1 == Node) ? Node->Des1 : Node->Des2;
  const int32_t L = VertLineWidth(side);
  // The root has no branch to its left, so its span is 0 and the margin is limited by the line
  // width alone.
  const int32_t span = Node->Anc ? Node->Position.X - Node->Anc->Position.X : 0;
  // C is the gap from the text's right end to the node, limited at both ends. With the node at
  // 200, its parent at 150, W = 30 and L = 2, a margin of 3 gives C = 5 and X = 165. A margin of
  // 80 is cut to C = 52, so the text ends at 148, just left of the parent. A margin of -40 is cut
  // to C = -32, so the text starts at 202, just right of the node.
  int32_t C;
  if (-(W + L) > StatsMargin.X)
    C = -(W + L);
  else if (L + span < StatsMargin.X)
    C = L + span;
  else
    C = L + StatsMargin.X;
  X = Node->Position.X - W - C;
  // In the automatic position, branch lengths on display push the text above the branch. Without
  // them it goes to the outer side: above for a node level with or higher than its parent, below
  // otherwise.
  const bool above = StatsPosition == bipAboveBranch ||
                     (StatsPosition == bipAutomatic && GetShowBLen() && GetIsBranchLength()) ||
                     (StatsPosition != bipBelowBranch && Node->Anc && Node->Anc->Position.Y >= Node->Position.Y);
  if (above)
    Y = Node->Position.Y - StatsFont().AbsHeight() - GetLineWidth(Node) - StatsMargin.Y;
  else
    Y = Node->Position.Y + GetLineWidth(Node) + StatsMargin.Y;
}

// Unlike GetCoordsForNodeInfo, this adds the margins itself, so the result goes to WriteLabel as
// it is. For a tip or a node without a second child X and Y keep the caller's values.
void TTreeDrawing::GetCoordsForDivTime(TpNode Node, const std::string& /*Text*/, int32_t& X, int32_t& Y) const {
  if (Node->IsOTU || !Node->Des2) return;
  int32_t B = 2 * VertLineWidth(Node->Des2);
  if (ShowCalibratedNodeMarkers) B += RoundToInt(GetNodeAttrib(Node)->Font.AbsHeight() * 0.5);
  X = Node->Position.X + B + FLeftMargin;
  // By default the text is centred on the node's height. Where a height error bar can be drawn it
  // moves below the node instead: with a drawn line width of 2 and 20 pixels per tip, E = 2 *
  // min(6, 20) = 12.
  int32_t E = -RoundToInt(TimesFont().AbsHeight() * 0.5);
  if ((IsLinearized || IsSamplingTimes) && !FLayout.TopologyLayout && !Node->Outgroup && ShowHeightErrBar) {
    const int32_t C = FPass.CurAttrib ? DrawnWidth(*FPass.CurAttrib) : DrawnWidth(*AttribList[0]);
    E = 2 * std::min(3 * C, FDisplay.PixelsPerOTU);
  }
  Y = FTopMargin + Node->Position.Y + E;
}

void TTreeDrawing::DrawStat() {
  if (FTreeStyle != tsTraditional || FIsDoingCalibrations) return;
  FCanvas->Font = StatsFont();
  FCanvas->Brush.Style = bsClear;
  const bool rootBranchHidden = !IsRooted || !ShowRoot;
  // FNode is indexed from 1 with the tips first, so inner nodes start at FNoOfOTUs + 1.
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (SkipInnerLabel(n)) continue;
    if (n->Anc == FRoot && rootBranchHidden) {
      // The two root branches draw as one: its value is shown once.
      if (FRoot->Des1->IsOTU || FRoot->Des2->IsOTU) continue;
      // The child further right writes the value, and a tie goes to Des1. With Des1 at X = 40 and
      // Des2 at X = 60, firstShows is false and Des2 writes it. SetTreeSizeTraditional repeats
      // this choice when it measures the left margin, so the two must stay in step.
      const bool firstShows = FRoot->Des1->Position.X >= FRoot->Des2->Position.X;
      if ((n == FRoot->Des1) != firstShows) continue;
    }
    // AllowNegativeNodeStats switches off the whole cut-off, not just the part that concerns
    // negative values.
    if (!AllowNegativeNodeStats) {
      if (FDisplay.ShowNBSValues ? FDisplay.StatsCutoff > n->Branch.MeanBcl : n->Branch.Stats2 < FDisplay.StatsCutoff)
        continue;
    }
    std::string text;
    // A range is written when plain support values are off and there is a spread, and it takes
    // precedence over MeanBcl. The ends are held within 0 and 100: 97 with a deviation of 5 gives
    // "92-100". A deviation of 0.3 rounds both ends to 97, and the single number is written.
    if (!FDisplay.ShowStats && n->Branch.StatsStdDev > 1e-12) {
      const double S = n->Branch.Stats2;
      const double D = n->Branch.StatsStdDev;
      const int32_t lo = std::max(0, RoundToInt(S - D));
      const int32_t hi = std::min(100, RoundToInt(S + D));
      text = hi == lo ? std::to_string(lo) : std::to_string(lo) + "-" + std::to_string(hi);
    } else if (FDisplay.ShowNBSValues) {
      text = FormatFixed(n->Branch.MeanBcl, 0);
    } else {
      text = std::to_string(n->Branch.Stats2);
    }
    const bool negative = FDisplay.ShowNBSValues ? n->Branch.MeanBcl < 0 : n->Branch.Stats2 < 0;
    // The colour is set for each label, because the one before may have left the negative colour
    // in the canvas font.
    FCanvas->Font.Color = negative ? 0x0000FF : StatsFont().Color;
    int32_t x = 0;
    int32_t y = 0;
    GetCoordsForNodeInfo(n, text, x, y);
    WriteLabel(TPoint{FLeftMargin + x, FTopMargin + y}, text);
  }
}

void TTreeDrawing::DrawStatsRadiation(TpNode Node) {
  if (Node == FRoot || !Node->Anc) return;
  const TpNode anc = Node->Anc;
  // The two branches at the root form one line, so a value is written on one side of it. The child
  // with the larger ArcAngle leaves it to its sibling, and if either child is a tip nothing is
  // written.
  if (anc == FRoot) {
    if (FRoot->Des1->IsOTU || FRoot->Des2->IsOTU) return;
    const TpNode sib = anc->Des1 == Node ? anc->Des2 : anc->Des1;
    if (Node->ArcAngle > sib->ArcAngle) return;
  }
  if (Node->Branch.Stats2 < FDisplay.StatsCutoff) return;
  const double angle = Node->Angle;
  // Text along a branch that points left would stand upside down, so it is turned by half a
  // circle. Both ranges are needed because the angle may be negative: 5 * Pi / 4 and -3 * Pi / 4
  // are the same direction.
  const bool flipped = (angle > Pi / 2 && angle < 3 * Pi / 2) || (angle > -3 * Pi / 2 && angle < -Pi / 2);
  const double theta = flipped ? angle + Pi : angle;
  // The rotation is in tenths of a degree: theta = Pi / 2 gives 900.
  const int32_t T = RoundToInt((theta * 0.5) / Pi * 3600);
  FCanvas->Font = StatsFont();
  FCanvas->Brush.Style = bsClear;
  const std::string text = std::to_string(Node->Branch.Stats2);
  const double W = TextWidth(text);
  const double HT = TextHeight(text);
  const double Hf = StatsFont().AbsHeight();
  const double L = GetLineWidth(Node);
  const double DX = -(StatsMargin.X + W + 2 * L);
  double DY = FTreeStyle == tsCircle ? -(StatsMargin.Y + HT + 2 * L) : -(StatsMargin.Y + 2 * L);
  if (FTreeStyle == tsRadiation) {
    // S means that the branch to the parent is too short for the text with room to spare. The
    // crowded test asks the same of the branch to each inner child, whose own value has to fit
    // there.
    const bool S = std::trunc(DistanceBetweenNodes(Node, anc)) < 2 * W + StatsMargin.X + L;
    auto crowded = [&](TpNode child) {
      if (child->IsOTU) return false;
      const double w = TextWidth(std::to_string(child->Branch.Stats2));
      return std::trunc(DistanceBetweenNodes(Node, child)) < w + Hf + StatsMargin.X + L;
    };
    const bool C1 = crowded(Node->Des1);
    const bool C2 = crowded(Node->Des2);
    const bool wide = (anc == FRoot || anc->ArcAngle > 2 * Pi / 3) && Node->ArcAngle < Pi / 3;
    const bool isDes1 = anc->Des1 == Node;
    const bool isDes2 = anc->Des2 == Node;
    bool mirror;
    // Turning the text swaps its two sides, so the two halves of this choice mirror each other,
    // with Des1 and Des2 as well as C1 and C2 exchanged. A change in one half needs its
    // counterpart in the other.
    if (flipped) {
      const bool sRow = (wide && isDes2) || (!wide && isDes1);
      if (S)
        mirror = sRow;
      else if (C2 && !C1)
        mirror = !wide;
      else if (C1 && !C2)
        mirror = false;
      else
        mirror = sRow;
    } else {
      const bool sRow = (wide && isDes1) || (!wide && isDes2);
      if (S)
        mirror = sRow;
      else if (C1 && !C2)
        mirror = !wide;
      else if (C2 && !C1)
        mirror = false;
      else
        mirror = sRow;
    }
    if (mirror) DY = -Hf - DY;
    // With room on all three branches this replaces whatever mirror has chosen.
    if (!S && !C1 && !C2) DY = 1;
  } else {
    if (flipped && anc->Des1 == Node) DY = Hf - DY;
    if (!flipped && anc->Des2 == Node) DY = Hf - L;
  }
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  int32_t X;
  int32_t Y;
  // DX runs back along the branch towards the parent. With a margin of 3, W = 20 and L = 1, DX is
  // -25. At angle 0 the text starts 25 left of the node and ends 5 left of it. At angle Pi the
  // extra shift by W makes it start 5 right of the node, so the gap stays the same.
  if (flipped) {
    X = Node->Position.X - RoundToInt(c * DX - s * DY) - RoundToInt(c * W);
    Y = Node->Position.Y + RoundToInt(s * DX + c * DY) + RoundToInt(s * HT);
  } else {
    X = Node->Position.X + RoundToInt(c * DX + s * DY);
    Y = Node->Position.Y - RoundToInt(s * DX - c * DY);
  }
  const TPoint at = ToClient(FLeftMargin + X, FTopMargin + Y);
  const int32_t K = StrLength(text, FCanvas->Font);
  RotateText(TRect{at.X, at.Y, at.X + K, at.Y + K}, text, rtCustom, T);
}

void TTreeDrawing::DrawNodeIds() {
  if (FTreeStyle != tsTraditional) return;
  FCanvas->Font = StatsFont();
  FCanvas->Brush.Style = bsClear;
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (SkipInnerLabel(n)) continue;
    const std::string text = "(" + std::to_string(n->Index) + ")";
    int32_t x = 0;
    int32_t y = 0;
    GetCoordsForNodeInfo(n, text, x, y);
    WriteLabel(TPoint{FLeftMargin + x, FTopMargin + y}, text);
  }
}

void TTreeDrawing::DrawDataCoverage() {
  if (FTreeStyle != tsTraditional || FIsDoingCalibrations) return;
  FCanvas->Font = StatsFont();
  FCanvas->Brush.Style = bsClear;
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (SkipInnerLabel(n)) continue;
    // DataCoverage is a fraction: 0.875 with one decimal is written as "87.5%".
    const std::string text = FormatFixed(n->DataCoverage * 100, FDataCoverageDecimals) + "%";
    int32_t x = 0;
    int32_t y = 0;
    GetCoordsForNodeInfo(n, text, x, y);
    WriteLabel(TPoint{FLeftMargin + x, FTopMargin + y}, text);
  }
}

// Without a focused node or a callback the answer is 0, which a caller cannot tell from a real
// time of 0.
double TTreeDrawing::GetMinDivergenceTime() const {
  return FFocusedIndex > 0 && MinTimeFunc ? MinTimeFunc(FFocusedIndex) : 0.0;
}

double TTreeDrawing::GetMaxDivergenceTime() const {
  return FFocusedIndex > 0 && MaxTimeFunc ? MaxTimeFunc(FFocusedIndex) : 0.0;
}

void TTreeDrawing::DrawNodeLabels() {
  if (FTreeStyle != tsTraditional) return;
  FCanvas->Brush.Style = bsClear;
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if ((n == FRoot && !ShowRoot) || n->Hidden || !NeedsPainting(n)) continue;
    std::string label = GetInternalNodeLabel(n->Index);
    if (label.empty()) label = n->Name;
    if (label.empty()) continue;
    // The font is assigned again for each node, so that a highlight colour does not carry over to
    // the next label. A HilightColor of 0xFFFFFF stands for the default highlight colour.
    FCanvas->Font = NodeLabelFont();
    if (n->Hilighted) FCanvas->Font.Color = n->HilightColor == 0xFFFFFF ? FDefaultHilightColor : n->HilightColor;
    int32_t x = 0;
    int32_t y = 0;
    GetCoordsForDivTime(n, label, x, y);
    WriteLabel(TPoint{x, y}, label);
  }
}

void TTreeDrawing::DrawBranchLength() {
  if (FTreeStyle != tsTraditional) return;
  FCanvas->Brush.Style = bsClear;
  const bool linearized = IsLinearized || ForceLinearized;
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (n == FRoot || !n->Anc || n->Hidden || !NeedsPainting(n)) continue;
    // A cut-off of 0 hides nothing: negative lengths (neighbor-joining gives
    // them) are labelled, in their own colour.
    if (!FLayout.TopologyLayout && FDisplay.BLenCutoff > 0) {
      if (linearized && n->Anc->Height - n->Height < FDisplay.BLenCutoff) continue;
      // The tolerance keeps a length equal to the cut-off visible in spite of rounding. A
      // linearized tree has to pass this test as well as the one on heights.
      if (n->Branch.Length < FDisplay.BLenCutoff - 1e-8) continue;
    }
    double value = n->Branch.Length;
    if (FTreeboxType == tttVelocronTree) {
      // With a time factor other than 1 the label is a span of time. A node at 3 under a parent at
      // 5 gives 2. Sampling times are subtracted the other way round, so a node at 12 under a
      // parent at 5 gives 7. The cut-off and the colours still go by Branch.Length.
      if (std::fabs(TimeFactor - 1) > 1e-8)
        value = IsSamplingTimes ? GetDivergenceTime(n->Index) - GetDivergenceTime(n->Anc->Index)
                                : GetDivergenceTime(n->Anc->Index) - GetDivergenceTime(n->Index);
      else
        value = n->Anc->Height - n->Height;
    }
    const std::string text = FormatFixed(value, BLenDecimals);
    FCanvas->Font = BLensFont();
    if (n->Branch.Length < 0)
      FCanvas->Font.Color = 0xFF0000;
    else if (std::fabs(n->Branch.Length) < 1e-7)
      FCanvas->Font.Color = GrayTextColor;
    const TPoint at = GetBestBLenPosition(n, text);
    // Support values and node texts were written first; a length that would
    // cover one of them, or a length written before it, is left out rather
    // than drawn over it (short branches of crowded trees).
    if (!FPass.WrittenLabels.Claim(LabelRect(at, text))) {
      if (static_cast<size_t>(i) < FPass.BLenLabelLeftOut.size()) FPass.BLenLabelLeftOut[static_cast<size_t>(i)] = true;
      continue;
    }
    DrawLabelText(ToClient(at.X, at.Y), text);
  }
}

bool TTreeDrawing::BLenDisplayedInsideBranch(TpNode Node) const {
  if (!Node->Anc || Node->Anc->Des2 != Node) return false;
  return !(BLenPosition == bipAutomatic &&
           ((GetIsStats() && FDisplay.ShowStats) || FDisplay.ShowNodeIds || ShowDivergenceTimes));
}

TPoint TTreeDrawing::GetBestBLenPosition(TpNode Node, const std::string& Text) const {
  const int32_t W = TextWidth(Text);
  const int32_t Hf = BLensFont().AbsHeight();
  const int32_t C = 2 * GetLineWidth(Node) + (3 * Hf) / 2;
  const TpNode anc = Node->Anc;
  const int32_t nx = Node->Position.X;
  const int32_t ax = anc->Position.X;
  // The text is centred on the branch: from 100 to 160 with W = 20 it starts at 120. With W = 80
  // it would start at 90 and stick out at both ends. It is then moved to 104 if it is displayed
  // inside, or to 76 for another inner node, so that it ends 4 before the node.
  int32_t X = nx - W - (nx - ax - W) / 2;
  if (BLenDisplayedInsideBranch(Node))
    X = std::max(X, ax + 4);
  else if (!Node->IsOTU)
    X = std::min(X, nx - W - 4);
  const bool labelsAbove = (GetIsStats() && FDisplay.ShowStats) || FDisplay.ShowNodeIds || ShowDivergenceTimes;
  const bool below = BLenPosition == bipBelowBranch || (BLenPosition == bipAutomatic && labelsAbove);
  const bool isDes1 = anc->Des1 == Node;
  const int32_t N = Node->Position.Y;
  const int32_t A = anc->Position.Y;
  int32_t Y;
  if (FDisplay.BranchStyle == bsStraight && X > ax) {
    // R is how far the text's left edge lies back from the node, as a share of the branch. N +
    // shift is the branch's height at that edge, and for centred text A - shift is its height at
    // the right edge. With N = 100, A = 140 and R = 0.25, these are 110 and 130.
    const double R = nx == ax ? 0.0 : static_cast<double>(nx - X) / (nx - ax);
    const double Dy = A - N;
    const int32_t shift = RoundToInt(Dy * R);
    // Below: the top edge clears the branch where the branch runs lowest
    // under the text, by the gap the rectangular style leaves.
    if (below)
      Y = isDes1 ? N + shift + C / 4 : A - shift + C / 4;
    else if (BLenPosition == bipAboveBranch)
      Y = isDes1 ? A - shift - C : N + shift - C;
    else if (isDes1)
      Y = A - shift - C;
    else if (Node->IsOTU && anc->Anc)
      Y = N + shift - C;
    else if (A == N)
      Y = A + C / 4;
    else
      Y = A - shift + C;
  } else if (below || (BLenPosition == bipAutomatic && FDisplay.ShowDataCoverage)) {
    Y = N + C / 4;
  } else if (BLenPosition == bipAboveBranch) {
    Y = N - C;
  } else if (isDes1) {
    Y = N - C;
  } else if (Node->IsOTU && anc->Anc) {
    Y = N - C;
  } else {
    Y = N + Hf + C / 4;
  }
  return TPoint{FLeftMargin + X, FTopMargin + Y};
}

void TTreeDrawing::DrawCharState() {
  if (FTreeStyle != tsTraditional || FDisplay.BranchStyle != bsRectangular || FIsDoingCalibrations) return;
  FCanvas->Font = CharStateFont();
  FCanvas->Brush.Style = bsClear;
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (!NeedsPainting(n) || n->Hidden || (n == FRoot && !IsRooted) || (!n->IsLeafLike() && CharStateTipsOnly))
      continue;
    // The state stands right of the node, clear of the line by 4, and is centred on the node's
    // height.
    const int32_t G = 4 + (n->IsLeafLike() ? GetLineWidth(n) : VertLineWidth(n));
    const TPoint at = ToClient(n->Position.X + G + FLeftMargin,
                               n->Position.Y - RoundToInt(TextHeight(n->CharState) * 0.5) + FTopMargin);
    DrawLabelText(at, n->CharState);
  }
}

}  // namespace zova
