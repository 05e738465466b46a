// The Tree Explorer's Ophrix command: a focus that cannot be a target says
// why; a clade of a rooted tree opens the Ophrix settings window with the
// tree (the target named in it), the clade's size and the node's own name
// kept; an unrooted tree first offers the rooting tool.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSpinBox>
#include <QTest>

#include "links/ui/qvl_options_dlg.h"
#include "platform/recording_dialogs.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "treeexplorer/ui/tree_view_form.h"

namespace zova {
namespace {

class TreeViewOphrixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FPrevious = SetTreeViewWindowFactory([this]() -> ITreeViewWindow* {
      auto* w = new TTreeViewForm(nullptr, true);
      Windows.push_back(w);
      return w;
    });
  }
  void TearDown() override {
    delete QvlOptionsDlg();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<TTreeViewForm*>(w)) t->Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetTreeViewWindowFactory(std::move(FPrevious));
  }
  TTreeViewForm& ShowNJ() {
    ShowDistTree(test::NJResult());
    EXPECT_FALSE(Windows.empty());
    TTreeViewForm& w = *Windows.back();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    return w;
  }
  // The internal nodes of the shown tree with exactly Tips tips, root excluded.
  static int32_t OphrixNodeWithTips(TTreeBox& T, int32_t Tips, bool AtLeast) {
    for (int32_t i = T.NoOfOTUs() + 1; i <= T.GetNoOfNodes(); ++i) {
      const TpNode n = T.GetNode(i);
      if (n != T.Root() && (AtLeast ? n->Size >= Tips : n->Size == Tips)) return i;
    }
    return -1;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> m;
    for (const TRecordedDialog& d : Dialogs_.Shown()) m.push_back(d.Kind == TRecordedDialog::TKind::Question ? "?" + d.Caption : d.Msg);
    return m;
  }

  TScopedRecordingDialogs Dialogs_;
  std::vector<TTreeViewForm*> Windows;

 private:
  TTreeViewWindowFactory FPrevious;
};

TEST_F(TreeViewOphrixTest, AFocusThatCannotBeATargetSaysWhy) {
  TTreeViewForm& w = ShowNJ();
  TTreeBox& t = *w.Tree();
  t.ClearFocus();
  w.OphrixActionExecute();
  t.FocusOnNode(1);
  w.OphrixActionExecute();
  t.FocusOnNode(t.Root()->Index);
  w.OphrixActionExecute();
  const int32_t pair = OphrixNodeWithTips(t, 2, false);
  ASSERT_GT(pair, 0);
  t.FocusOnNode(pair);
  w.OphrixActionExecute();
  const std::vector<std::string> M = Messages();
  ASSERT_EQ(M.size(), 4u);
  EXPECT_EQ(M[0].rfind("No node in the tree is selected.", 0), 0u) << M[0];
  EXPECT_EQ(M[1].rfind("The Ophrix analysis is only available for internal nodes.", 0), 0u) << M[1];
  EXPECT_EQ(M[2].rfind("Ophrix cannot be applied to the root node", 0), 0u) << M[2];
  EXPECT_EQ(M[3].rfind("The Ophrix analysis requires a clade with at least 3 tips.", 0), 0u) << M[3];
  EXPECT_EQ(QvlOptionsDlg(), nullptr);
}

TEST_F(TreeViewOphrixTest, ACladeOpensTheSettingsWithTheNamedTreeAndItsSize) {
  TTreeViewForm& w = ShowNJ();
  TTreeBox& t = *w.Tree();
  const int32_t node = OphrixNodeWithTips(t, 3, true);
  ASSERT_GT(node, 0);
  const int32_t tips = t.GetNode(node)->Size;
  // An unrooted tree offers the rooting tool first.
  t.IsRooted = false;
  t.FocusOnNode(node);
  Dialogs_.PushReply(mrCancel);
  w.OphrixActionExecute();
  EXPECT_EQ(QvlOptionsDlg(), nullptr);
  ASSERT_GE(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0], "?Verify Tree Rooting");
  EXPECT_EQ(Messages()[1].rfind("The rooting tool has been activated.", 0), 0u);

  t.IsRooted = true;
  t.FocusOnNode(node);
  const std::string label = t.GetNodeLabelForFocusedNode(true);
  w.OphrixActionExecute();
  TQvlOptionsDlg* dlg = QvlOptionsDlg();
  ASSERT_NE(dlg, nullptr) << Messages().back();
  EXPECT_EQ(dlg->TargetNodeName, label);
  EXPECT_EQ(dlg->CladeSize, tips);
  EXPECT_EQ(dlg->NumTaxaInTree, t.NoOfOTUs());
  EXPECT_EQ(dlg->OphNumTaxaSpinEdit->value(), tips);
  EXPECT_EQ(dlg->OphNumTaxaSpinEdit->maximum(), tips);
  // The tree names the target; the node itself keeps its own (empty) name.
  EXPECT_NE(dlg->NewickText().find(")'" + label + "'"), std::string::npos) << dlg->NewickText();
  EXPECT_EQ(dlg->NewickText().find(' '), std::string::npos);
  EXPECT_EQ(t.GetInternalNodeLabel(node), "");
}

}  // namespace
}  // namespace zova
