/*
 * Tests the text pages that describe a tree, and the block in which a TVelocronComputer is stored
 * in a session. Each page holds lines of the form Name=Value, filled by the Display methods and
 * read back as a grid of two columns whose row 0 is the column header, so line n stands in row n +
 * 1. The session tests write an engine with default values and use its bytes as the pattern from
 * which older, damaged and shortened blocks are made. Those blocks are then read with the file
 * version and the width of extended values given by the caller.
 */
#include "treeexplorer/tree_info_pages.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/errors.h"
#include "common/session_io.h"
#include "divtime/velocron_computer.h"

namespace zova {
namespace {

// Lines are trimmed and stripped of trailing equal signs before they are compared without regard
// to case. "  Data===  " therefore becomes "Data", the later "DATA" counts as its repeat, and the
// spelling that came first stays.
TEST(TreeInfoPages, GeneralLinesLoseUnderlinesAndRepeats) {
  TTreeInfoPages p;
  p.ActivePage = TTreeInfoPage::Tree;
  p.DisplayGeneralInfo(TStringList({"  Data===  ", "No. of Taxa=15", "no. of taxa=15", "Method=NJ", "DATA"}));
  EXPECT_EQ(p.ActivePage, TTreeInfoPage::General);
  ASSERT_EQ(p.Lines(TTreeInfoPage::General).ToVector(),
            (std::vector<std::string>{"Data", "No. of Taxa=15", "Method=NJ"}));
  EXPECT_TRUE(p.IsHeadingRow(TTreeInfoPage::General, 1));
  EXPECT_EQ(p.CellText(TTreeInfoPage::General, 0, 1), "Data");
  // The value cell of a heading row holds a line break, which tells it apart from the empty string
  // returned for a row past the end.
  EXPECT_EQ(p.CellText(TTreeInfoPage::General, 1, 1), "\n");
  EXPECT_EQ(p.CellText(TTreeInfoPage::General, 0, 0), "Name");
  EXPECT_EQ(p.CellText(TTreeInfoPage::General, 1, 0), "Value");
  EXPECT_EQ(p.CellText(TTreeInfoPage::General, 1, 2), "15");
  EXPECT_EQ(p.CellText(TTreeInfoPage::General, 1, 9), "");
}

TEST(TreeInfoPages, CellsRestoreEqualSignsAndTheTamuraNeiName) {
  TTreeInfoPages p;
  // The marker stands for an equal sign inside a name or value, which would otherwise be confused
  // with the one that separates them. The Tamura-Nei name is the exception and gets a hyphen.
  p.DisplayTreeInfo({{"Model", "Tamura:::EQUALS:::Nei model"}, {"a:::EQUALS:::b", "x"}});
  EXPECT_EQ(p.CellText(TTreeInfoPage::Tree, 1, 1), "Tamura-Nei model");
  EXPECT_EQ(p.CellText(TTreeInfoPage::Tree, 0, 2), "a=b");
  EXPECT_EQ(p.RowCount(TTreeInfoPage::Tree), 3);
  p.DisplayTreeInfo({});
  EXPECT_EQ(p.RowCount(TTreeInfoPage::Tree), 1) << "only the column header";
}

TEST(TreeInfoPages, PagesKeepEveryRowAndListTheCladeTaxa) {
  // A sampled-tip time tree node can qualify for more than eleven rows.
  std::vector<TInfoRow> rows;
  for (int i = 0; i < 15; ++i) rows.push_back({"Row " + std::to_string(i), std::to_string(i)});
  TTreeInfoPages p;
  TStringList taxa;
  for (int i = 0; i < 1234; ++i) taxa.Add("t" + std::to_string(i));
  p.DisplayBranchInfo(rows, taxa);
  const TStringList& l = p.Lines(TTreeInfoPage::Branch);
  ASSERT_EQ(l.Count(), 15 + 1 + 1234);
  EXPECT_EQ(l[14], "Row 14=14");
  EXPECT_EQ(l[15], "1,234 taxa in clade:");
  EXPECT_EQ(l[16], "TIP_NAME=t0");
  EXPECT_TRUE(p.IsHeadingRow(TTreeInfoPage::Branch, 16));
  EXPECT_EQ(p.CellText(TTreeInfoPage::Branch, 1, 17), "t0");
  // Heading lines do not count: "1,234 taxa in clade:" is longer, yet "TIP_NAME" with 8 characters
  // wins over "Row 14" with 6.
  EXPECT_EQ(p.LongestName(TTreeInfoPage::Branch), "TIP_NAME");

  // Trailing "=" lines of the character states go, inner ones stay.
  p.DisplayAncState({{"A", "0.5"}, {"", ""}, {"C", "0.5"}, {"", ""}, {"", ""}});
  EXPECT_EQ(p.Lines(TTreeInfoPage::AncState).ToVector(), (std::vector<std::string>{"A=0.5", "=", "C=0.5"}));
}

TEST(TreeInfoPages, SelectionTextAndSuspension) {
  TTreeInfoPages p;
  p.DisplayTreeInfo({{"Type", "Rooted"}, {"# of Taxa", "15"}});
  // The numbers are left column, top row, right column and bottom row. Cells are joined by tabs,
  // and the second row starts with a tab after its line break. A negative column means no
  // selection and gives empty text.
  EXPECT_EQ(p.SelectedText(TTreeInfoPage::Tree, 0, 1, 1, 2), "Type\tRooted\n\t# of Taxa\t15");
  EXPECT_EQ(p.SelectedText(TTreeInfoPage::Tree, -1, 1, 1, 2), "");
  // While suspended, a Display call is dropped, not queued, so the page still shows "Rooted".
  p.Suspended = true;
  p.DisplayTreeInfo({{"Type", "Unrooted"}});
  EXPECT_EQ(p.CellText(TTreeInfoPage::Tree, 1, 1), "Rooted");
  p.Suspended = false;
  p.ActivePage = TTreeInfoPage::Branch;
  EXPECT_TRUE(p.ShowsBranchHint());
}

std::string EmptyEngineBlock() {
  std::ostringstream out;
  TVelocronComputer().WriteToFile(out);
  return out.str();
}

TEST(VelocronSessionBlock, AnEmptyEngineHasTheLayoutOfItsDefaults) {
  // The sum is 141 bytes, with each extended value taking 10.
  const std::string block = EmptyEngineBlock();
  // root, latest sample time, two flags, reserved, rate, two counts, SE flag,
  // z, blens flag, taxa, four times, sampling flag, rate ratio, four counts,
  // variance method, caption, nodes, rate again, two tree flags.
  EXPECT_EQ(block.size(), 4u + 10 + 2 + 4 + 8 + 8 + 1 + 10 + 1 + 4 + 40 + 1 + 10 + 16 + 4 + 4 + 4 + 8 + 2);
  std::istringstream in(block);
  TVelocronComputer e;
  e.ReadFromFile(in, 1210, true);
  // Reaching the end shows that the reader consumed exactly what the writer produced; a field
  // missing on one side would leave bytes over or run short.
  EXPECT_EQ(in.peek(), EOF);
  EXPECT_DOUBLE_EQ(static_cast<double>(e.FZValue), 1.96);
  EXPECT_DOUBLE_EQ(static_cast<double>(e.GetMaxRateRatio()), 20.0);
  EXPECT_DOUBLE_EQ(e.GetStrictClockRate(), 1.0);
  std::ostringstream again;
  e.WriteToFile(again);
  EXPECT_EQ(again.str(), block);
}

TEST(VelocronSessionBlock, OlderLayoutsAndDamageAreTold) {
  // A file of version 1004-1202 starts at the standard-error flag.
  std::string block = EmptyEngineBlock();
  // These 36 bytes are the fields from the root to the rate. The older layout also lacks the two
  // closing tree flags, so 141 - 36 - 2 = 103 bytes remain.
  const size_t head = 4 + 10 + 2 + 4 + 8 + 8;
  std::istringstream mid(block.substr(head, block.size() - head - 2));
  TVelocronComputer e;
  EXPECT_NO_THROW(e.ReadFromFile(mid, 1100, true));
  EXPECT_EQ(mid.peek(), EOF);

  // A file with 8-byte extended values (platform of Windows 64-bit).
  std::ostringstream narrow;
  // The writes must follow the order of the fields from the standard-error flag on. This layout
  // ends with the node count, without the repeated rate and the tree flags.
  session_io::WriteBool(narrow, false);
  session_io::WriteDouble(narrow, 1.5);
  session_io::WriteBool(narrow, false);
  session_io::WriteInt32(narrow, 0);
  for (int i = 0; i < 4; ++i) session_io::WriteDouble(narrow, 0);
  session_io::WriteBool(narrow, false);
  session_io::WriteDouble(narrow, 20);
  for (int i = 0; i < 6; ++i) session_io::WriteInt32(narrow, 0);
  session_io::WriteInt32(narrow, 0);
  std::istringstream old(narrow.str());
  e.ReadFromFile(old, 1000, false);
  // 1.5 differs from the default 1.96 that the previous read left in this engine, so the value
  // must come from this block.
  EXPECT_DOUBLE_EQ(static_cast<double>(e.FZValue), 1.5);

  // A root index on a block without nodes is damage.
  std::string rooted = block;
  // The root index is the first field, stored with its low byte first, so these four bytes make it
  // 3.
  rooted[0] = 3;
  rooted[1] = rooted[2] = rooted[3] = 0;
  std::istringstream withRoot(rooted);
  EXPECT_THROW(e.ReadFromFile(withRoot, 1210, true), EFileError);
  // Cut short anywhere: the damaged-session message, never a crash.
  for (size_t cut = 0; cut < block.size(); ++cut) {
    // Cuts run from 0 to 140 bytes; the full 141 are left out because they read successfully.
    std::istringstream shortIn(block.substr(0, cut));
    EXPECT_THROW(e.ReadFromFile(shortIn, 1210, true), EZovaError) << cut;
  }
}

}  // namespace
}  // namespace zova
