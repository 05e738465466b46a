// The editor panel's geometry without the window: the legend says what the
// pins show, wires go around the nodes they do not join, and the panel grows
// to hold every node.

#include "workflow/workflow_layout.h"

#include <gtest/gtest.h>

#include <set>

#include "workflow/workflow_nodes.h"

namespace zova {
namespace {

TEST(WorkflowLayout, TheLegendShowsEveryPinClassInItsOwnColour) {
  std::set<int> Classes;
  for (const TLegendEntry& Entry : WorkflowLegend()) Classes.insert(static_cast<int>(Entry.Class));
  EXPECT_EQ(Classes.size(), 6u);  // every class, once
  EXPECT_EQ(WorkflowLegend().size(), 6u);
  // What the panel draws for a pin is the legend's colour of its class.
  TGuiNodeList List;
  TGuiWorkflowNode Node(List, "x", "", {});
  for (const TLegendEntry& Entry : WorkflowLegend()) {
    SCOPED_TRACE(Entry.Label);
    const TNodePin Pin(Node, pkOutput, Entry.Class);
    EXPECT_EQ(Pin.GetPenColor(), PinClassColor(Entry.Class));
  }
  EXPECT_STREQ(WorkflowLegend()[0].Label, "Sequence");
  EXPECT_EQ(WorkflowLegend()[0].Class, TPinClass::Alignment);
  EXPECT_EQ(PinClassColor(TPinClass::Alignment), 0xFF0000u);
  EXPECT_EQ(PinClassColor(TPinClass::Tree), 0x008000u);
}

// Every run of a route is horizontal or vertical (but a straight wire), and
// none enters a box widened by a few pixels.
void ExpectClearRoute(const std::vector<TWfPoint>& Route, TWfPoint From, TWfPoint To,
                      const std::vector<TWfRect>& Boxes) {
  ASSERT_GE(Route.size(), 2u);
  EXPECT_EQ(Route.front(), From);
  EXPECT_EQ(Route.back(), (TWfPoint{To.X - 10, To.Y}));
  for (size_t i = 0; i + 1 < Route.size(); ++i) {
    const TWfPoint A = Route[i], B = Route[i + 1];
    if (Route.size() > 2) {
      EXPECT_TRUE(A.X == B.X || A.Y == B.Y) << i;
    }
    for (const TWfRect& R : Boxes)
      for (int s = 0; s <= 100; ++s) {
        const double X = A.X + (B.X - A.X) * s / 100.0, Y = A.Y + (B.Y - A.Y) * s / 100.0;
        EXPECT_FALSE(X > R.Left - 3 && X < R.Right + 3 && Y > R.Top - 3 && Y < R.Bottom + 3)
            << "run " << i << " enters the box at " << R.Left << "," << R.Top;
      }
  }
}

TEST(WorkflowLayout, WiresGoAroundTheNodesTheyDoNotJoin) {
  // A staircase: the source, a node in the way, the target further right.
  const TWfRect Source{170, 80, 370, 205}, Between{420, 140, 620, 265}, Target{670, 210, 870, 335};
  const TWfPoint Plug{Source.Right + 10, 142}, Socket{Target.Left - 10, 272};
  const std::vector<TWfRect> Boxes{Source, Between, Target};
  const std::vector<TWfPoint> Route = WireRoute(Plug, Socket, Boxes);
  EXPECT_GT(Route.size(), 2u);  // the straight line would cross the middle node
  ExpectClearRoute(Route, Plug, Socket, Boxes);

  // Nothing in the way: the wire stays straight.
  const std::vector<TWfRect> Ends{Source, Target};
  EXPECT_EQ(WireRoute(Plug, Socket, Ends), (std::vector<TWfPoint>{Plug, {Socket.X - 10, Socket.Y}}));

  // A target left of its source: the wire leaves right, comes back around.
  const TWfRect Back{0, 300, 200, 425};
  const TWfPoint BackSocket{Back.Left - 10, 362};
  const std::vector<TWfRect> WithBack{Source, Back};
  const std::vector<TWfPoint> Around = WireRoute(Plug, BackSocket, WithBack);
  ExpectClearRoute(Around, Plug, BackSocket, WithBack);

  // The editor's own staircase of three new nodes (a folder, a step, the
  // next step), as the window lays them out: the node in the way, widened
  // by its pins, leaves only a narrow gap beside the plug and below itself.
  const TWfRect Folder{810, 161, 1010, 286}, Step{1060, 221, 1260, 346}, Next{1310, 291, 1510, 416};
  const TWfPoint FolderPlug{Folder.Right + 10, Folder.Top + 61}, NextSocket{Next.Left - 10, Next.Top + 40};
  const std::vector<TWfRect> Staircase{Folder, {Step.Left - 22, Step.Top, Step.Right + 22, Step.Bottom}, Next};
  const std::vector<TWfPoint> Through = WireRoute(FolderPlug, NextSocket, Staircase);
  EXPECT_GT(Through.size(), 2u);
  ExpectClearRoute(Through, FolderPlug, NextSocket, Staircase);
}

TEST(WorkflowLayout, AWireWhoseSocketANeighboursPinsReachStillGoesAroundTheOthers) {
  // Nodes close together: the box kept off a neighbour (widened by its pins)
  // holds the target's socket. Before, no route was clear, and the wire was
  // drawn straight through the node between, over its sockets, as if linked.
  const TWfRect Source{170, 80, 370, 205}, Between{420, 140, 620, 265}, Target{670, 210, 870, 335};
  const TWfRect Neighbour{440, 280, 668, 405};  // its plugs reach to the target's socket
  const TWfPoint Plug{Source.Right + 10, 142}, Socket{Target.Left - 10, 300};
  const std::vector<TWfPoint> Route = WireRoute(Plug, Socket, {Source, Between, Target, Neighbour});
  EXPECT_GT(Route.size(), 2u);
  ExpectClearRoute(Route, Plug, Socket, {Source, Between, Target});
}

TEST(WorkflowLayout, ThePanelHoldsEveryNodeWithItsPlugs) {
  TGuiNodeList List;
  EXPECT_EQ(NodePanelExtent(List, 900, 600), (TWfPoint{900, 600}));
  auto Node = std::make_unique<TGuiWorkflowNode>(List, "x", "", std::vector<std::string>{});
  TGuiWorkflowNode* N = Node.get();
  List.Add(std::move(Node));
  N->MoveTo(1120, 400);  // box 1020..1220 wide
  const TWfPoint Extent = NodePanelExtent(List, 900, 600);
  EXPECT_GE(Extent.X, N->Rect.Right + 10 + 8);  // the output plug beyond the box
  EXPECT_GE(Extent.Y, N->Rect.Bottom);
}

}  // namespace
}  // namespace zova
