// The tree box and the editor box as widgets, offscreen: a bound tree list
// draws, switching trees redraws the other tree, the editor box moves a
// subtree dragged by the mouse, and the time-tree box draws its time tree.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <cstdlib>

#include "treedraw/ui/custom_divizezo_box.h"
#include "treedraw/ui/tree_box.h"
#include "treedraw/ui/tree_edit_box.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// Builds the list a test binds to its box. Items counts from 0, so the loop stops before
// NoOfTrees, and each tree gets the frequency 1. A failed import is recorded as a test failure,
// but the list is returned all the same.
std::unique_ptr<TTreeList> ListOfTrees(const std::string& Newick) {
  auto L = std::make_unique<TTreeList>();
  EXPECT_TRUE(L->ImportFromNewick(Newick));
  for (int32_t i = 0; i < L->NoOfTrees(); ++i) L->Items(i)->Freq = 1;
  return L;
}

// Looks a tip up by name among nodes 1 to NoOfOTUs, where the drawing keeps its tips, and returns
// the first match. The result is null when no tip has the name; the callers use it unchecked, so
// they must pass a name that is in their tree.
TpNode Named(TTreeDrawing& Box, const std::string& Name) {
  for (int32_t i = 1; i <= Box.NoOfOTUs(); ++i)
    if (Box.GetNode(i)->Name == Name) return Box.GetNode(i);
  return nullptr;
}

// Counts the pixels with a grey value under 128. White background and pale antialiased edges are
// left out, so a blank picture gives 0.
int DarkPixels(const QImage& Image) {
  int n = 0;
  for (int y = 0; y < Image.height(); ++y)
    for (int x = 0; x < Image.width(); ++x)
      if (qGray(Image.pixel(x, y)) < 128) ++n;
  return n;
}

// Both trees have the same four taxa and differ in the grouping: the first pairs A with B, the
// second A with C. SetTreeIndex counts from 1, unlike Items.
TEST(TreeBoxWidget, ABoundListDrawsAndEachTreeDrawsItself) {
  TTreeBox Box(nullptr, tttOriTree);
  Box.resize(400, 300);
  ASSERT_TRUE(Box.SetTreeList(ListOfTrees("((A:1,B:2):1,(C:1,D:1):2);((A:1,C:2):1,(B:1,D:1):2);"), false));
  Box.Refresh();
  const QImage First = Box.RenderImage();
  EXPECT_GT(DarkPixels(First), 100);
  Box.SetTreeIndex(2);
  Box.Refresh();
  EXPECT_NE(Box.RenderImage(), First);
  Box.SetTreeIndex(1);
  Box.Refresh();
  EXPECT_EQ(Box.RenderImage(), First) << "coming back draws tree 1 as before";
}

TEST(TreeEditBoxWidget, DraggingABranchOntoAnotherMovesTheSubtree) {
  TTreeEditBox Box(nullptr);
  Box.resize(500, 400);
  Box.show();
  auto L = ListOfTrees("(((A:1,B:1):1,C:1):1,(D:1,E:1):1);");
  TStringList Private;
  // One empty entry for each of the five tips.
  for (int i = 0; i < 5; ++i) Private.Add("");
  ASSERT_TRUE(Box.SetTreeData(true, *L->Items(0), L->OTUNameList(), Private, false));
  Box.EditEnabled = true;
  Box.SetTopologyOnly(false);
  Box.Refresh();
  // Finds a pixel of a branch by asking the box's own hit test, row by row from the top and in
  // each row from the right edge leftwards. It gives (-1, -1) when no visible pixel belongs to the
  // branch, which the checks on x below catch.
  auto PointOn = [&](int32_t Index) {
    for (int y = 0; y < Box.viewport()->height(); ++y)
      for (int x = Box.viewport()->width() - 1; x >= 0; --x)
        if (Box.GetBranchIndexAtCoords(x, y) == Index) return QPoint(x, y);
    return QPoint(-1, -1);
  };
  const QPoint From = PointOn(Named(Box, "A")->Index);
  const QPoint To = PointOn(Named(Box, "D")->Index);
  ASSERT_GE(From.x(), 0);
  ASSERT_GE(To.x(), 0);
  QTest::mousePress(Box.viewport(), Qt::LeftButton, Qt::NoModifier, From);
  EXPECT_TRUE(Box.BranchDragging);
  // A move has no button of its own, hence NoButton, but it must report the left button as held
  // for the drag to go on.
  QMouseEvent Move(QEvent::MouseMove, QPointF(To), QPointF(Box.viewport()->mapToGlobal(To)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Box.viewport(), &Move);
  EXPECT_EQ(Box.DropTargetIndex, Named(Box, "D")->Index);
  // Over the dragged branch's sibling there is no target.
  const QPoint Sibling = PointOn(Named(Box, "B")->Index);
  QMouseEvent Over(QEvent::MouseMove, QPointF(Sibling), QPointF(Box.viewport()->mapToGlobal(Sibling)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Box.viewport(), &Over);
  EXPECT_EQ(Box.DropTargetIndex, 0);
  // The move over B cleared the target, so the mouse goes back onto D before the release.
  QApplication::sendEvent(Box.viewport(), &Move);
  int Edited = 0;
  // Set only now, so the count covers the drop alone and not the moves before it.
  Box.OnTreeEdited = [&] { ++Edited; };
  QTest::mouseRelease(Box.viewport(), Qt::LeftButton, Qt::NoModifier, To);
  // Dropping A on D's branch makes the two sisters, so they share one parent.
  EXPECT_EQ(Named(Box, "A")->Anc, Named(Box, "D")->Anc);
  EXPECT_EQ(Edited, 1);
  EXPECT_FALSE(Box.BranchDragging);
  EXPECT_TRUE(Box.CanUndo());
}

// Node times of a four-taxon time tree (node k: 0-based), with a range of
// a tenth of the time on either side.
class TFourTaxaTimeTree : public TLittleBootstrapsDivizezo {
 public:
  // Nodes 0 to 3 are the tips, at time 0; nodes 4 to 6 read Times[0] to Times[2]. Node 5, for
  // example, has the time 30 and the range 27 to 33.
  double DivTime(int32_t NodeId) const override { return NodeId < 4 ? 0.0 : Times[NodeId - 4]; }
  double MinTime(int32_t NodeId) const override { return 0.9 * DivTime(NodeId); }
  double MaxTime(int32_t NodeId) const override { return 1.1 * DivTime(NodeId); }
  // These are distances from the node's time, not bounds: node 6, at 40, gives 4 on either side.
  void ErrorBarHeight(int32_t NodeId, double& err0, double& err1) const override {
    err0 = err1 = 0.1 * DivTime(NodeId);
  }
  double GetIngroupRootDivTime() const override { return 30; }
  bool HasCalibrations() const override { return false; }
  void SetCalibrations(TCalibrations*) override {}
  std::string GetNewickNoOutgroup(bool) const override { return {}; }
  bool SaveToSessionFile(std::ostream&) const override { return true; }
  int32_t GetNumOtus() const override { return 4; }
  void GetTreeData(TTreeData&) const override {}
  double TimeFactor() const override { return 0; }
  double Times[3] = {10, 30, 40};
};

TEST(TimeTreeBoxWidget, DrawsTheTimeTreeOnItsTimeAxis) {
  TCustomDivizezoBox Box(std::make_unique<TFourTaxaTimeTree>());
  Box.resize(520, 320);
  auto L = ListOfTrees("(((A:10,B:10):20,C:30):5,Out:35);");
  // The outgroup is marked in the tree itself, by position in the list's names, before the list is
  // moved into the box.
  for (int32_t i = 0; i < L->NoOfOTUs(); ++i) L->Items(0)->SetIsOutgroupMember(i, L->GetOTUName(i) == "Out");
  ASSERT_TRUE(Box.SetTreeList(std::move(L), false));
  Box.IsLinearized = true;
  Box.ShowHeightErrBar = true;
  Box.Refresh();
  EXPECT_DOUBLE_EQ(Box.TimeValue, 5);  // a fifth of 30 is 6, rounded on the 1-2-5 series
  const QImage Image = Box.RenderImage();
  EXPECT_GT(DarkPixels(Image), 200);
  if (const char* Out = std::getenv("ZOVA_SCREENSHOT_DIR"))
    Image.save(QString::fromStdString(std::string(Out) + "/time_tree_box.png"));
}

}  // namespace
}  // namespace zova
