#include "workflow/workflow_layout.h"

#include <algorithm>
#include <cstdlib>

namespace zova {

uint32_t PinClassColor(TPinClass Class) {
  switch (Class) {
    case TPinClass::Tree:
      return 0x008000;
    case TPinClass::Alignment:
      return 0xFF0000;
    case TPinClass::Calibrations:
      return 0x0000FF;
    case TPinClass::Groups:
      return 0x800000;
    case TPinClass::DistMatrix:
      return 0xFF00FF;
    case TPinClass::Spreadsheet:
      return 0x00FF00;
  }
  return 0;
}

const std::vector<TLegendEntry>& WorkflowLegend() {
  static const std::vector<TLegendEntry> Entries = {
      {"Sequence", TPinClass::Alignment}, {"Distance", TPinClass::DistMatrix},
      {"Tree", TPinClass::Tree},          {"Calibrations", TPinClass::Calibrations},
      {"Groups", TPinClass::Groups},      {"Spreadsheet", TPinClass::Spreadsheet}};
  return Entries;
}

namespace {

// How far a wire keeps off a node's box.
constexpr int32_t Clearance = 6;
// How far a detour runs beside a plug, a socket or a box before it turns.
constexpr int32_t Offset = 14;

// Whether the segment from A to B enters R (widened by Clearance), by
// clipping the segment's parameter range against each slab.
bool SegmentCrosses(TWfPoint A, TWfPoint B, const TWfRect& R) {
  const double Left = R.Left - Clearance, Right = R.Right + Clearance;
  const double Top = R.Top - Clearance, Bottom = R.Bottom + Clearance;
  double T0 = 0.0, T1 = 1.0;
  const double Dx = B.X - A.X, Dy = B.Y - A.Y;
  const double P[4] = {-Dx, Dx, -Dy, Dy};
  const double Q[4] = {A.X - Left, Right - A.X, A.Y - Top, Bottom - A.Y};
  for (int i = 0; i < 4; ++i) {
    if (P[i] == 0.0) {
      if (Q[i] < 0.0) return false;
      continue;
    }
    const double T = Q[i] / P[i];
    if (P[i] < 0.0)
      T0 = std::max(T0, T);
    else
      T1 = std::min(T1, T);
    if (T0 > T1) return false;
  }
  return true;
}

bool PathIsClear(const std::vector<TWfPoint>& Path, const std::vector<TWfRect>& Obstacles) {
  for (size_t i = 0; i + 1 < Path.size(); ++i)
    for (const TWfRect& R : Obstacles)
      if (SegmentCrosses(Path[i], Path[i + 1], R)) return false;
  return true;
}

int64_t PathLength(const std::vector<TWfPoint>& Path) {
  int64_t Length = 0;
  for (size_t i = 0; i + 1 < Path.size(); ++i)
    Length += std::abs(Path[i + 1].X - Path[i].X) + std::abs(Path[i + 1].Y - Path[i].Y);
  return Length;
}

}  // namespace

std::vector<TWfPoint> WireRoute(TWfPoint From, TWfPoint To, const std::vector<TWfRect>& Obstacles) {
  const TWfPoint End{To.X - 10, To.Y};
  std::vector<TWfPoint> Straight{From, End};
  if (PathIsClear(Straight, Obstacles)) return Straight;
  // Detours: one vertical run at some x between the ends, or out beside the
  // plug, along a horizontal run at some y, and in beside the socket.
  std::vector<int32_t> Xs{(From.X + End.X) / 2, From.X + Offset, End.X - Offset};
  std::vector<int32_t> Ys{From.Y, End.Y};
  for (const TWfRect& R : Obstacles) {
    Xs.push_back(R.Left - Offset);
    Xs.push_back(R.Right + Offset);
    Ys.push_back(R.Top - Offset);
    Ys.push_back(R.Bottom + Offset);
  }
  std::vector<TWfPoint> Best;
  int64_t BestLength = 0;
  const auto Consider = [&](std::vector<TWfPoint> Path) {
    if (!PathIsClear(Path, Obstacles)) return;
    const int64_t Length = PathLength(Path);
    if (Best.empty() || Length < BestLength) {
      Best = std::move(Path);
      BestLength = Length;
    }
  };
  for (int32_t X : Xs) Consider({From, {X, From.Y}, {X, End.Y}, End});
  const int32_t OutX = From.X + Offset, InX = End.X - Offset;
  for (int32_t Y : Ys) Consider({From, {OutX, From.Y}, {OutX, Y}, {InX, Y}, {InX, End.Y}, End});
  return Best.empty() ? Straight : Best;
}

bool BoxesOverlap(const TWfRect& A, const TWfRect& B, int32_t Margin) {
  return A.Left - Margin < B.Right + Margin && B.Left - Margin < A.Right + Margin &&
         A.Top - Margin < B.Bottom + Margin && B.Top - Margin < A.Bottom + Margin;
}

void MoveClearOf(TGuiWorkflowNode& Node, const std::vector<const TGuiWorkflowNode*>& Placed) {
  // Room for the pins and plugs between boxes side by side.
  constexpr int32_t Margin = 12;
  constexpr int32_t Step = TGuiWorkflowNode::NodeHeight + 3 * Margin - 1;
  const auto Collides = [&] {
    return std::any_of(Placed.begin(), Placed.end(), [&](const TGuiWorkflowNode* Other) {
      return Other != &Node && BoxesOverlap(Node.Rect, Other->Rect, Margin);
    });
  };
  for (size_t Tries = 0; Tries <= Placed.size() && Collides(); ++Tries)
    Node.MoveTo(Node.Rect.Left + 100, Node.Rect.Top + Step + Node.TitleBarHeight / 3);
}

TWfPoint NodePanelExtent(const TGuiNodeList& List, int32_t MinWidth, int32_t MinHeight) {
  // Beyond the box: the output pins' plugs on the right, a margin below.
  TWfPoint Extent{MinWidth, MinHeight};
  for (const auto& Node : List.Items()) {
    Extent.X = std::max(Extent.X, Node->Rect.Right + 40);
    Extent.Y = std::max(Extent.Y, Node->Rect.Bottom + 20);
  }
  return Extent;
}

TWfPoint CascadedWindowPosition(const std::optional<TWfRect>& Last, const TWfRect& Own, const TWfRect& Screen,
                                int32_t Step) {
  const int32_t W = Own.Width(), H = Own.Height();
  const auto Within = [&](int32_t X, int32_t Y) {
    return TWfPoint{std::max(Screen.Left, std::min(X, Screen.Right - W)),
                    std::max(Screen.Top, std::min(Y, Screen.Bottom - H))};
  };
  if (!Last) return Within(Own.Left, Own.Top);
  const int32_t X = Last->Left + Step, Y = Last->Top + Step;
  if (X + W > Screen.Right || Y + H > Screen.Bottom) return Within(Screen.Left + Step, Screen.Top + Step);
  return Within(X, Y);
}

}  // namespace zova
