// The workflow graph: pins by process type, the rules of links, the sort
// order, numbering and layout of the node list, node geometry and the mouse
// editing of nodes and wires.
#include <gtest/gtest.h>

#include "workflow/workflow_nodes.h"
#include "workflow/workflow_test_support.h"

namespace zova::test {
namespace {

// Reduces pins to their classes in pin order, so comparing the result with a list checks number,
// order and kind at once.
std::vector<TPinClass> Classes(const std::vector<std::unique_ptr<TNodePin>>& Pins) {
  std::vector<TPinClass> Out;
  for (const auto& P : Pins) Out.push_back(P->PinClass);
  return Out;
}

TEST(WorkflowNodes, PinsFollowTheProcessTypesInTheirFixedOrder) {
  using C = TPinClass;
  // In and Out are compared whole, so an empty list means the node must have no pins on that side.
  struct TCase {
    std::vector<std::string> Types;
    std::vector<C> In, Out;
  };
  const TCase Cases[] = {
      {{"ppInfer", "ppML"}, {C::Alignment}, {C::Tree}},
      {{"ppDistEst", "ppPairTaxa"}, {C::Alignment}, {C::DistMatrix, C::Spreadsheet}},
      {{"ppFastaAlignment"}, {}, {C::Alignment}},
      {{"ppTreeExplorer"}, {C::Tree}, {}},
      {{"ppDistanceMatrixExplorer"}, {C::DistMatrix}, {C::DistMatrix, C::Spreadsheet}},
      // Names compare without regard to case.
      {{"PPINFER", "ppnj"}, {C::Alignment, C::DistMatrix}, {C::Tree}},
      {{"ppExcelSpreadsheet"}, {}, {}},
      {{"ppCaptionExpert"}, {}, {}},
      {{"ppDistanceNewickOut"}, {}, {}},
      {{"ppDistanceOutputName"}, {}, {}},
  };
  TGuiNodeList List;
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Types.front());
    auto& N = MakeNode<TGuiWorkflowNode>(List, "n", c.Types);
    EXPECT_EQ(Classes(N.InputPins), c.In);
    EXPECT_EQ(Classes(N.OutputPins), c.Out);
  }
  // The name is accepted but leaves no process type behind: the loop asks for the values up to
  // ppNone and a few past it, and gets false throughout.
  auto& Odd = MakeNode<TGuiWorkflowNode>(List, "odd", {"ppDistanceNewickOut"});
  for (int t = 0; t <= static_cast<int>(ppNone) + 5 && t < 256; ++t)
    EXPECT_FALSE(Odd.HasProcessType(static_cast<TProcessType>(t)));
}

// List is declared first because members are built in declaration order and the four nodes
// register in it. That order also numbers them 1 to 4, which later tests rely on (NJ is number 2).
class WorkflowLinks : public ::testing::Test {
 protected:
  TGuiNodeList List;
  TGuiInputNode& Fasta = MakeNode<TGuiInputNode>(List, "FASTA Alignment", {"ppFastaAlignment"});
  TGuiWorkflowNode& NJ = MakeNode<TGuiWorkflowNode>(List, "NJ", {"ppInfer", "ppNJ"});
  TGuiWorkflowNode& ML = MakeNode<TGuiWorkflowNode>(List, "ML", {"ppInfer", "ppML"});
  TGuiWorkflowNode& Out = MakeNode<TGuiWorkflowNode>(List, "Tree Explorer", {"ppTreeExplorer"});
  // In and Outp dereference the pin without a check, so the index must exist: Fasta, for one, has
  // no input pin to ask for.
  TNodePin& In(TGuiWorkflowNode& N, int i = 0) { return *N.GetInputPin(i); }
  TNodePin& Outp(TGuiWorkflowNode& N, int i = 0) { return *N.GetOutputPin(i); }
};

TEST_F(WorkflowLinks, RefusedLinksChangeNothing) {
  // Tree output to an alignment input, output to output, a node to itself.
  EXPECT_FALSE(Outp(NJ).CanConnect(&In(ML)));
  EXPECT_FALSE(Outp(NJ).CanConnect(&Outp(ML)));
  // Both pins are of class Tree here, so it is the direction that is refused: a link is asked for
  // from the output side.
  EXPECT_FALSE(In(Out).CanConnect(&Outp(NJ)));
  // This process type has a distance matrix pin on both sides. The classes therefore match, and
  // what refuses the link is that both pins belong to one node.
  auto& Both = MakeNode<TGuiWorkflowNode>(List, "both", {"ppDistanceMatrixExplorer"});
  EXPECT_FALSE(Outp(Both).CanConnect(&In(Both)));
  // SetConnect applies the same rules as CanConnect, so a refused call leaves the pin unlinked.
  Outp(NJ).SetConnect(&In(ML));
  EXPECT_EQ(Outp(NJ).ConnectedPin, nullptr);
  // A cycle: A feeds B, so B may not feed A.
  auto& A = MakeNode<TGuiWorkflowNode>(List, "A", {"ppDistanceMatrixExplorer"});
  auto& B = MakeNode<TGuiWorkflowNode>(List, "B", {"ppDistanceMatrixExplorer"});
  Outp(A).SetConnect(&In(B));
  ASSERT_EQ(Outp(A).ConnectedPin, &In(B));
  EXPECT_FALSE(Outp(B).CanConnect(&In(A)));
  Outp(B).SetConnect(&In(A));
  EXPECT_EQ(In(A).ConnectedPin, nullptr);
  // A longer cycle through a third node is refused too.
  auto& C = MakeNode<TGuiWorkflowNode>(List, "C", {"ppDistanceMatrixExplorer"});
  // The chain is now A to B to C. Looking at direct neighbours would miss the loop, since C and A
  // share no link; the check has to follow the chain.
  Outp(B).SetConnect(&In(C));
  EXPECT_FALSE(Outp(C).CanConnect(&In(A)));
}

TEST_F(WorkflowLinks, ASecondSourceTakesTheInputAndLinksStaySymmetric) {
  Outp(Fasta).SetConnect(&In(NJ));
  auto& Other = MakeNode<TGuiInputNode>(List, "ZOVA Alignment", {"ppZovaAlignment"});
  // The input holds one link, so the newcomer replaces Fasta. Fasta's own end must be cleared as
  // well, or it would still point at a pin that now belongs to Other.
  Outp(Other).SetConnect(&In(NJ));
  EXPECT_EQ(In(NJ).ConnectedPin, &Outp(Other));
  EXPECT_EQ(Outp(Other).ConnectedPin, &In(NJ));
  EXPECT_EQ(Outp(Fasta).ConnectedPin, nullptr);
  // Unlinking from the output end clears the input end too.
  Outp(Other).SetConnect(nullptr);
  EXPECT_EQ(In(NJ).ConnectedPin, nullptr);
  EXPECT_EQ(NJ.NumOpenInputConnections(), 2);  // its alignment and distance inputs
}

TEST_F(WorkflowLinks, AutoConnectGivesEachOutputItsOwnPartner) {
  auto& Source = MakeNode<TGuiWorkflowNode>(List, "source", {"ppNJ", "ppDistEst"});  // tree and matrix outputs
  auto& Sink = MakeNode<TGuiWorkflowNode>(List, "sink", {"ppTreeExplorer", "ppDistanceMatrixExplorer"});
  ASSERT_EQ(Classes(Source.OutputPins), (std::vector<TPinClass>{TPinClass::Tree, TPinClass::DistMatrix, TPinClass::Spreadsheet}));
  // True does not mean that every output found a partner: the spreadsheet output stays open.
  EXPECT_TRUE(Source.AutoConnectTo(Sink));
  EXPECT_EQ(Source.GetOutputPin(0)->ConnectedPin, Sink.GetInputPin(0));
  EXPECT_EQ(Source.GetOutputPin(1)->ConnectedPin, Sink.GetInputPin(1));
  // No node has a spreadsheet input.
  EXPECT_EQ(Source.GetOutputPin(2)->ConnectedPin, nullptr);
  // Source already feeds Sink, so a link back would close a cycle whatever the pin classes are.
  EXPECT_FALSE(Sink.AutoConnectTo(Source));
  // There is one id per linked input, without merging duplicates, so Source is listed twice.
  EXPECT_EQ(Sink.GetInputNodeIds(), (std::vector<int32_t>{Source.NodeIndex, Source.NodeIndex}));
}

// Kind comes before name, so "A output" ends last. Within a kind case is ignored: "y analysis"
// precedes "Z analysis", although a plain byte comparison would put the capital first.
TEST(WorkflowNodeList, SortsIteratorsInputsOperationsOutputsByName) {
  TGuiNodeList List;
  MakeNode<TGuiInputNode>(List, "b input", {"ppFastaAlignment"});
  MakeNode<TGuiOutputNode>(List, "A output", {"ppTreeExplorer"});
  MakeNode<TGuiInputIteratorNode>(List, "c iterator", {"ppSequenceFileIterator"});
  MakeNode<TGuiComputeNode>(List, "Z analysis", {"ppInfer", "ppNJ"});
  MakeNode<TGuiComputeNode>(List, "y analysis", {"ppInfer", "ppME"});
  List.Sort();
  EXPECT_EQ(List.ToDevString(), "Node List = 1. c iterator {} -> 2. b input {} -> 3. y analysis {} -> "
                                "4. Z analysis {} -> 5. A output {}");
}

TEST(WorkflowNodeList, NewNodesStepDownAndWrapAndRemovalRenumbers) {
  TGuiNodeList List;
  std::vector<TGuiWorkflowNode*> Made;
  // Node i starts at X = 20 + 20 * (i mod 25) and Y = 20 + 20 * (i mod 10), so node 24 is at X 500
  // and node 9 at Y 200. The two wrap independently.
  for (int i = 0; i < 26; ++i) Made.push_back(&MakeNode<TGuiWorkflowNode>(List, "n", {"ppTreeExplorer"}));
  EXPECT_EQ(Made[0]->Rect, (TWfRect{20, 20, 220, 145}));
  EXPECT_EQ(Made[9]->Rect.Top, 200);
  EXPECT_EQ(Made[10]->Rect.Top, 20);   // Y wraps at the 11th node
  EXPECT_EQ(Made[24]->Rect.Left, 500);
  EXPECT_EQ(Made[25]->Rect.Left, 20);  // X wraps at the 26th
  List.Clear();
  auto& First = MakeNode<TGuiWorkflowNode>(List, "first", {"ppTreeExplorer"});
  // Clear restarts the staircase, neither continuing the old one nor returning to the 20, 20 of a
  // new list.
  EXPECT_EQ(First.Rect.Left, 30);
  EXPECT_EQ(First.Rect.Top, 30);
  auto& Second = MakeNode<TGuiWorkflowNode>(List, "second", {"ppTreeExplorer"});
  MakeNode<TGuiWorkflowNode>(List, "third", {"ppTreeExplorer"});
  List.Remove(&Second);
  EXPECT_EQ(List.ToDevString(), "Node List = 1. first {} -> 2. third {}");
}

TEST(WorkflowGeometry, BoxesSnapToTheGridAndPinsSpreadDownTheSide) {
  TGuiNodeList List;
  auto& N = MakeNode<TGuiWorkflowNode>(List, "n", {"ppTreeExplorer"});
  N.Rect = {37, -12, 237, 113};
  // The left edge goes down to a multiple of 10 (37 to 30) and the negative top is held at 0. The
  // size stays 200 by 125.
  N.Align();
  EXPECT_EQ(N.Rect, (TWfRect{30, 0, 230, 125}));
  struct TCase {
    std::vector<std::string> Types;
    std::vector<int32_t> Below;
  };
  // The spacing is the height divided by pins + 1, truncated before it is multiplied: with two
  // pins 125 / 3 = 41, so the second sits at 82 and not at 250 / 3 = 83.
  for (const TCase& c : {TCase{{"ppTreeExplorer"}, {62}}, TCase{{"ppTreeExplorer", "ppNJ"}, {41, 82}},
                         TCase{{"ppMLClock"}, {31, 62, 93}}}) {
    auto& P = MakeNode<TGuiWorkflowNode>(List, "p", c.Types);
    // Must stop the test on a mismatch, because the loop below indexes Below by the node's own pin
    // count.
    ASSERT_EQ(P.GetInputCount(), static_cast<int32_t>(c.Below.size()));
    for (int i = 0; i < P.GetInputCount(); ++i) {
      EXPECT_EQ(P.GetInputPin(i)->Location.Y - P.Rect.Top, c.Below[static_cast<size_t>(i)]);
      EXPECT_EQ(P.GetInputPin(i)->Location.X, P.Rect.Left - 10);
    }
  }
  const TWfRect R{10, 10, 20, 20};
  // Points on any of the four edges count as outside.
  for (auto [X, Y] : {std::pair{10, 15}, {20, 15}, {15, 10}, {15, 20}}) EXPECT_FALSE(PointInRect(R, X, Y));
  EXPECT_TRUE(PointInRect(R, 11, 19));
  // The editor's staircase: the node hangs from the mouse below its title.
  const std::pair<int, int> Moves[] = {{270, 91}, {520, 153}, {770, 216}, {1020, 278}};
  const std::pair<int, int> Boxes[] = {{170, 80}, {420, 140}, {670, 210}, {920, 270}};
  for (size_t i = 0; i < 4; ++i) {
    N.MoveTo(Moves[i].first, Moves[i].second);
    EXPECT_EQ(std::pair(N.Rect.Left, N.Rect.Top), Boxes[i]);
  }
  N.MoveTo(-500, -500);
  EXPECT_EQ(std::pair(N.Rect.Left, N.Rect.Top), std::pair(0, 0));
}

class WorkflowMouse : public WorkflowLinks {
 protected:
  // Spreads the nodes out so that a point hits one of them at most, and leaves 550, 600 and 900,
  // 900 on empty panel. Fasta keeps its default place at the top left.
  void SetUp() override {
    NJ.Rect = {300, 100, 500, 225};
    NJ.Align();
    Out.Rect = {600, 100, 800, 225};
    Out.Align();
    ML.Rect = {600, 300, 800, 425};
    ML.Align();
    // Set last, so that Changes starts from the tests' own actions and not from the layout above.
    List.OnChange = [this](TGuiNodeList&) { ++Changes; };
  }
  // A whole gesture: hover, press at the first point, drag to the second, release there. Equal
  // points make a plain click.
  void Click(int X1, int Y1, int X2, int Y2) {
    List.MouseOver(X1, Y1);
    List.MouseDown(X1, Y1);
    List.MouseOver(X2, Y2);
    List.MouseUp(X2, Y2);
    List.MouseOver(X2, Y2);
  }
  int Changes = 0;
};

TEST_F(WorkflowMouse, WiresAreDraggedFromPlugsToSocketsOfTheirKind) {
  const TWfPoint Plug = NJ.GetOutputPin(0)->Location;
  const TWfPoint TreeSocket = Out.GetInputPin(0)->Location;
  const TWfPoint AlignSocket = ML.GetInputPin(0)->Location;
  // Dropped on empty panel: nothing linked.
  Click(Plug.X, Plug.Y, 550, 600);
  EXPECT_EQ(NJ.GetOutputPin(0)->ConnectedPin, nullptr);
  // On a socket of another kind: nothing linked.
  Click(Plug.X, Plug.Y, AlignSocket.X, AlignSocket.Y);
  EXPECT_EQ(NJ.GetOutputPin(0)->ConnectedPin, nullptr);
  // On a tree socket: linked.
  Click(Plug.X, Plug.Y, TreeSocket.X + 2, TreeSocket.Y - 2);
  EXPECT_EQ(NJ.GetOutputPin(0)->ConnectedPin, Out.GetInputPin(0));
  EXPECT_FALSE(NJ.GetOutputPin(0)->IsDragPin);
  // The wire is picked up where it sits and dropped on empty panel: unlinked.
  Click(TreeSocket.X, TreeSocket.Y, 550, 600);
  EXPECT_EQ(NJ.GetOutputPin(0)->ConnectedPin, nullptr);
  EXPECT_EQ(Out.GetInputPin(0)->ConnectedPin, nullptr);
}

TEST_F(WorkflowMouse, TheCloseBoxRemovesOnlyWhenReleasedInside) {
  const TWfRect Close = NJ.CloseRect();
  const int X = (Close.Left + Close.Right) / 2, Y = (Close.Top + Close.Bottom) / 2;
  const int Before = Changes;
  // Pressed inside but released far away: the node survives, though listeners are still told of a
  // change. It must not move either, since the next click reuses X and Y.
  Click(X, Y, 900, 900);
  EXPECT_TRUE(List.Contains(&NJ));
  EXPECT_GT(Changes, Before);
  Click(X, Y, X, Y);
  // NJ may no longer exist here, so just its address is used.
  EXPECT_FALSE(List.Contains(&NJ));
  EXPECT_EQ(List.GetCount(), 3);
  // The removed node must not stay selected, or the pointer would refer to a node that has left
  // the list.
  EXPECT_EQ(List.LastClickedNode, nullptr);
}

TEST_F(WorkflowMouse, PressingSelectsDraggingMovesAndEmptyPanelClears) {
  List.MouseOver(400, 150);
  List.MouseDown(400, 150);
  EXPECT_EQ(List.LastClickedNode, &NJ);
  // Pressing moves the node to the end of the list, so from here its position there and its
  // NodeIndex differ.
  EXPECT_EQ(List.GetNode(List.GetCount() - 1), &NJ);  // painted on top
  EXPECT_EQ(NJ.NodeIndex, 2);                          // number unchanged
  List.MouseOver(455, 306);
  List.MouseUp(455, 306);
  // The box follows the mouse as in MoveTo and is not shifted by the distance dragged: 306 gives a
  // top of 300, while adding the 156 pixels dragged to the old top of 100 would give 250.
  EXPECT_EQ(std::pair(NJ.Rect.Left, NJ.Rect.Top), std::pair(350, 300));
  List.MouseDown(5, 900);
  EXPECT_EQ(List.LastClickedNode, nullptr);
}

}  // namespace
}  // namespace zova::test
