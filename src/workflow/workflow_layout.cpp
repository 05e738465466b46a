#include "workflow/workflow_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <queue>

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

// The shortest path of horizontal and vertical runs (each turn costing as
// much as a short run) over the grid of the ends' coordinates and those just
// off every obstacle's sides, with lines between them for the narrow gaps;
// empty when none keeps off every obstacle.
std::vector<TWfPoint> GridRoute(TWfPoint From, TWfPoint End, const std::vector<TWfRect>& Obstacles) {
  constexpr int32_t Off = Clearance + 2;
  constexpr int64_t TurnCost = 24;
  std::vector<int32_t> Xs{From.X, End.X}, Ys{From.Y, End.Y};
  for (const TWfRect& R : Obstacles) {
    Xs.insert(Xs.end(), {R.Left - Off, R.Right + Off});
    Ys.insert(Ys.end(), {R.Top - Off, R.Bottom + Off});
  }
  const auto WithMidLines = [](std::vector<int32_t>& V) {
    std::sort(V.begin(), V.end());
    V.erase(std::unique(V.begin(), V.end()), V.end());
    const size_t N = V.size();
    for (size_t i = 0; i + 1 < N; ++i)
      if (V[i + 1] - V[i] > 1) V.push_back((V[i] + V[i + 1]) / 2);
    std::sort(V.begin(), V.end());
    V.erase(std::unique(V.begin(), V.end()), V.end());
  };
  WithMidLines(Xs);
  WithMidLines(Ys);
  const size_t NX = Xs.size(), NY = Ys.size(), Nodes = NX * NY;
  const auto At = [&](size_t I, size_t J) { return TWfPoint{Xs[I], Ys[J]}; };
  // The grid's runs are horizontal or vertical: the test of a run against a
  // widened box is two overlaps of ranges.
  const auto Clear = [&](TWfPoint A, TWfPoint B) {
    const int32_t X0 = std::min(A.X, B.X), X1 = std::max(A.X, B.X), Y0 = std::min(A.Y, B.Y), Y1 = std::max(A.Y, B.Y);
    for (const TWfRect& R : Obstacles)
      if (X0 <= R.Right + Clearance && X1 >= R.Left - Clearance && Y0 <= R.Bottom + Clearance &&
          Y1 >= R.Top - Clearance)
        return false;
    return true;
  };
  // Whether the run to the next line right of, and below, each grid point is clear.
  std::vector<uint8_t> RightOpen(Nodes, 0), DownOpen(Nodes, 0);
  for (size_t J = 0; J < NY; ++J)
    for (size_t I = 0; I < NX; ++I) {
      if (I + 1 < NX) RightOpen[J * NX + I] = Clear(At(I, J), At(I + 1, J));
      if (J + 1 < NY) DownOpen[J * NX + I] = Clear(At(I, J), At(I, J + 1));
    }
  const size_t Start = static_cast<size_t>(std::find(Ys.begin(), Ys.end(), From.Y) - Ys.begin()) * NX +
                       static_cast<size_t>(std::find(Xs.begin(), Xs.end(), From.X) - Xs.begin());
  const size_t Goal = static_cast<size_t>(std::find(Ys.begin(), Ys.end(), End.Y) - Ys.begin()) * NX +
                      static_cast<size_t>(std::find(Xs.begin(), Xs.end(), End.X) - Xs.begin());
  // States: a grid point and the direction the wire arrived in (4: none yet).
  constexpr size_t Dirs = 5;
  constexpr int64_t Unreached = std::numeric_limits<int64_t>::max();
  std::vector<int64_t> Cost(Nodes * Dirs, Unreached);
  std::vector<size_t> Prev(Nodes * Dirs, SIZE_MAX);
  using TEntry = std::pair<int64_t, size_t>;
  std::priority_queue<TEntry, std::vector<TEntry>, std::greater<>> Queue;
  Cost[Start * Dirs + 4] = 0;
  Queue.push({0, Start * Dirs + 4});
  size_t Reached = SIZE_MAX;
  while (!Queue.empty()) {
    const auto [C, State] = Queue.top();
    Queue.pop();
    if (C != Cost[State]) continue;
    const size_t Node = State / Dirs, Dir = State % Dirs, I = Node % NX, J = Node / NX;
    if (Node == Goal) {
      Reached = State;
      break;
    }
    // Right, left, down, up.
    const bool Open[4] = {I + 1 < NX && RightOpen[Node], I > 0 && RightOpen[Node - 1],
                          J + 1 < NY && DownOpen[Node], J > 0 && DownOpen[Node - NX]};
    const size_t Next[4] = {Node + 1, Node - 1, Node + NX, Node - NX};
    for (size_t D = 0; D < 4; ++D) {
      if (!Open[D]) continue;
      const TWfPoint A = At(I, J), B = At(Next[D] % NX, Next[D] / NX);
      const int64_t Step = std::abs(B.X - A.X) + std::abs(B.Y - A.Y) + (Dir != 4 && Dir != D ? TurnCost : 0);
      const size_t To = Next[D] * Dirs + D;
      if (C + Step < Cost[To]) {
        Cost[To] = C + Step;
        Prev[To] = State;
        Queue.push({Cost[To], To});
      }
    }
  }
  std::vector<TWfPoint> Path;
  for (size_t State = Reached; State != SIZE_MAX; State = Prev[State]) {
    const size_t Node = State / Dirs;
    const TWfPoint P = At(Node % NX, Node / NX);
    // Only the corners: a point in line with the two beside it goes.
    if (Path.size() >= 2) {
      const TWfPoint A = Path[Path.size() - 2], B = Path.back();
      if ((A.X == B.X && B.X == P.X) || (A.Y == B.Y && B.Y == P.Y)) Path.pop_back();
    }
    Path.push_back(P);
  }
  std::reverse(Path.begin(), Path.end());
  return Path;
}

}  // namespace

std::vector<TWfPoint> WireRoute(TWfPoint From, TWfPoint To, const std::vector<TWfRect>& AllObstacles) {
  const TWfPoint End{To.X - 10, To.Y};
  // A box that holds an end of the wire (a neighbour's pins reach over a
  // plug or socket when nodes stand close) cannot be kept off: the wire
  // goes around all the others instead of straight through every node.
  const auto Holds = [](const TWfRect& R, TWfPoint P) {
    return P.X > R.Left && P.X < R.Right && P.Y > R.Top && P.Y < R.Bottom;
  };
  std::vector<TWfRect> Obstacles;
  Obstacles.reserve(AllObstacles.size());
  for (const TWfRect& R : AllObstacles)
    if (!Holds(R, From) && !Holds(R, End)) Obstacles.push_back(R);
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
  if (!Best.empty()) return Best;
  // Nodes close together leave only narrow ways around them.
  std::vector<TWfPoint> Found = GridRoute(From, End, Obstacles);
  return Found.size() >= 2 ? Found : Straight;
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

}  // namespace zova
