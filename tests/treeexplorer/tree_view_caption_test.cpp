// The caption of a Tree Explorer: the template of the result, the phrases
// the window publishes, and the caption following the display.

#include "treeexplorer/tree_view_caption.h"

#include <gtest/gtest.h>

#include "platform/recording_dialogs.h"
#include "treeexplorer/treeexplorer_test_support.h"

namespace zova {
namespace {

TEST(TreeViewCaption, ANeighborJoiningTreeIsDescribedAndFollowsTheDisplay) {
  TScopedRecordingDialogs dialogs;
  test::TTestExplorer x;
  x.Model.SetData(test::NJResult());
  TTreeViewCaption caption(x.Model);
  std::string msg;
  ASSERT_TRUE(caption.LoadTemplate(msg)) << msg;
  std::string html = caption.Refresh("", 0);
  // ape's nj() on these distances: sum of branch lengths 0.0678845763.
  EXPECT_NE(html.find("sum of branch length = 0.068 is shown"), std::string::npos) << html;
  EXPECT_NE(html.find("ZOVA 12: Evolutionary relationships of taxa"), std::string::npos);
  EXPECT_TRUE(dialogs.Shown().empty());

  // Branch lengths drawn on the tree are mentioned with their place.
  x.Ori.SetShowBLen(true);
  x.Ori.BLenPosition = bipAboveBranch;
  EXPECT_EQ(BLenCaptionOf(x.Ori), "above the branches");
  html = caption.Refresh("", 0);
  EXPECT_NE(html.find("above the branches"), std::string::npos);
  x.Ori.SetTreeStyle(tsCircle);
  EXPECT_EQ(BLenCaptionOf(x.Ori), "") << "no phrase for the radial styles";

  // Without a descriptor or while a wizard roots the tree there is no caption.
  x.Model.JustRootingATree = true;
  EXPECT_EQ(caption.Refresh("", 0), "");
}

}  // namespace
}  // namespace zova
