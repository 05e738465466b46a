/*
 * Checks the fixed-width, tab-separated node table made from a tree, as a list of lines and as a
 * file. Numbers are 1-based, tips come first and the root last, and a dash fills a field without a
 * value.
 */
#include "trees/node_table.h"

#include <gtest/gtest.h>

#include <fstream>

#include "scratch_dir.h"

namespace zova {
namespace {

TEST(NodeTable, ThreeTaxa) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("((a:0.1,b:0.2)'ab':0.3,c:0.4);"));
  TTabularTreeExport table(list);
  const TStringList lines = table.GenerateTabularTreeExport(0, true);
  // A header plus 2 * 3 - 1 = 5 nodes.
  ASSERT_EQ(lines.Count(), 6);
  EXPECT_EQ(lines[0], "NodeLabel      \tNodeId\t  Des1\t  Des2\t            BLen\t");
  EXPECT_EQ(lines[1], "a              \t     1\t     -\t     -\t        0.100000\t");
  EXPECT_EQ(lines[3], "c              \t     3\t     -\t     -\t        0.400000\t");
  EXPECT_EQ(lines[4], "ab             \t     4\t     1\t     2\t        0.300000\t");
  EXPECT_EQ(lines[5], "-              \t     5\t     4\t     3\t        0.000000\t");
  EXPECT_EQ(table.GenerateTabularTreeExport(0, false)[0], "NodeLabel      \tNodeId\t  Des1\t  Des2\t");
}

TEST(NodeTable, SupportColumnsAndWideNames) {
  TTreeList list;
  ASSERT_TRUE(list.ImportFromNewick("((a,b)0.95,(c," + std::string(120, 'x') + ")0.5);"));
  ASSERT_DOUBLE_EQ(list.MaxStats(), 1.0);
  TTabularTreeExport table(list);
  const TStringList lines = table.GenerateTabularTreeExport(0, false);
  // A 120-character name widens the label column only to 100; the name is cut in the middle, 48 +
  // 5 + 47 = 100.
  EXPECT_EQ(lines[0].substr(0, 101), "NodeLabel" + std::string(91, ' ') + "\t");
  EXPECT_EQ(lines[0].substr(101), "NodeId\t  Des1\t  Des2\t         Med BCL\t");
  EXPECT_EQ(lines[4].substr(0, 100), std::string(48, 'x') + "[...]" + std::string(47, 'x'));
  // Supports are shown as percentages: 0.95 of a maximum of 1 prints as 95.
  EXPECT_EQ(lines[5].substr(101), "     5\t     1\t     2\t       95.000000\t");
  EXPECT_EQ(lines[1].substr(101), "     1\t     -\t     -\t               -\t");

  const std::string path = test::ScratchDir().string() + "/ta_node_table.txt";
  ASSERT_TRUE(table.ExportTreeTabular(0, path, true));
  std::ifstream f(path);
  int count = 0;
  for (std::string s; std::getline(f, s);) ++count;
  // A header and the 2 * 4 - 1 = 7 nodes of four taxa.
  EXPECT_EQ(count, 8);
}

}  // namespace
}  // namespace zova
