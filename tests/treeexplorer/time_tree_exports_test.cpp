// The time-tree exports of the Tree Explorer read back: the tabular text is
// parsed into a tree (its NodeId, Des1 and Des2 columns) and the time of
// every ingroup clade compared with ape::branching.times of the timed tree
// (tests/fixtures/divtime/make_fixtures.R); the workbook is read cell by
// cell. A fixed evolutionary rate of 2 halves every time and gives the
// strict-clock layouts.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "platform/spreadsheet.h"
#include "table_writer/excel_write.h"
#include "treeexplorer/time_tree_run.h"
#include "treeexplorer/tree_view_model.h"
#include "treeexplorer_test_support.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

// A time-tree table as a tree: column name -> cell per node id, the
// leaves' names, and the clade of every inner node.
struct TParsedTimeTable {
  std::vector<std::string> Header;
  std::map<int, std::map<std::string, std::string>> Rows;
  std::map<std::string, std::string> CladeCell(const std::string& Column) const {
    std::map<std::string, std::string> out;
    for (const auto& [id, row] : Rows)
      if (row.at("Des1") != "-") out[Clade(id)] = row.at(Column);
    return out;
  }
  std::string Clade(int Id) const {
    std::set<std::string> names;
    std::vector<int> todo{Id};
    while (!todo.empty()) {
      const auto& row = Rows.at(todo.back());
      todo.pop_back();
      if (row.at("Des1") == "-") {
        std::string name = row.at("NodeLabel");
        if (name.size() > 4 && name.substr(name.size() - 4) == " [*]") name.resize(name.size() - 4);
        names.insert(name);
      } else {
        todo.push_back(std::stoi(row.at("Des1")));
        todo.push_back(std::stoi(row.at("Des2")));
      }
    }
    std::string key;
    for (const auto& s : names) key += (key.empty() ? "" : ",") + s;
    return key;
  }
};

std::vector<std::string> TimeTableCells(const std::string& Line) {
  std::vector<std::string> cells;
  std::stringstream in(Line);
  std::string cell;
  while (std::getline(in, cell, '\t')) cells.push_back(Trim(cell));
  return cells;
}

TParsedTimeTable ParseTimeTable(const TStringList& Lines) {
  TParsedTimeTable t;
  t.Header = TimeTableCells(Lines.Get(0));
  for (int32_t i = 1; i < Lines.Count() && !Trim(Lines.Get(i)).empty(); ++i) {
    const std::vector<std::string> cells = TimeTableCells(Lines.Get(i));
    std::map<std::string, std::string> row;
    for (size_t k = 0; k < t.Header.size() && k < cells.size(); ++k) row[t.Header[k]] = cells[k];
    t.Rows[std::stoi(row.at("NodeId"))] = row;
  }
  return t;
}

// Checks the column's value at every ingroup clade of ape's times: Factor
// times ape's, to the table's 6 decimals. Returns the clades checked.
int CheckTimeColumn(const TParsedTimeTable& T, const std::string& Column, double Factor) {
  const std::map<std::string, std::string> cells = T.CladeCell(Column);
  int checked = 0;
  for (const auto& [clade, time] : test::ApeTimes()) {
    if (!cells.count(clade)) {
      ADD_FAILURE() << "no row for " << clade;
      continue;
    }
    EXPECT_NEAR(std::stod(cells.at(clade)), Factor * time, 6e-7) << Column << " " << clade;
    ++checked;
  }
  return checked;
}

// A cell as text; numbers with 6 decimals ("-" for an empty cell).
std::string TimeSheetCell(const TWorksheet& Sheet, uint32_t Row, uint32_t Col) {
  const TWorksheetCell* c = Sheet.FindCell(Row, Col);
  if (!c || c->Content == TCellContent::ccEmpty) return "-";
  if (c->Content == TCellContent::ccNumber) return fmt::format("{:.6f}", c->Number);
  return Sheet.GetCellText(Row, Col);
}

TEST(TimeTreeExports, TheTableOfARunHoldsApesTimesAtEveryClade) {
  test::TTestExplorer x;
  x.Model.SetData(test::BLensRun());
  EXPECT_FALSE(x.Model.ShowingStrictClockTree());
  const TParsedTimeTable t = ParseTimeTable(x.Model.DivizezoTableLines());
  EXPECT_EQ(t.Header[4], "Velocron");
  EXPECT_EQ(CheckTimeColumn(t, "Velocron", 1), 7);
  // Calibrated: the clade t3,t5 fixed at 100 times its age.
  test::TTestExplorer y;
  y.Model.SetData(test::BLensRun(14.400517869034396));
  const TParsedTimeTable c = ParseTimeTable(y.Model.DivizezoTableLines());
  EXPECT_EQ(CheckTimeColumn(c, "DivTime", 100), 7);
  EXPECT_EQ(CheckTimeColumn(c, "Velocron", 1), 7);
  EXPECT_EQ(c.CladeCell("MinTime").at("t3,t4,t5,t7"), "14.400518");
}

// The clade heights of a Newick time tree (ultrametric: a node's height is
// the path from it down its first lineage).
std::map<std::string, double> NewickCladeHeights(const std::string& Newick) {
  TTreeList list;
  EXPECT_TRUE(list.ImportFromNewick(Newick)) << Newick;
  std::map<std::string, double> heights;
  if (list.NoOfTrees() == 0) return heights;
  const TTreeData& t = *list.Items(0);
  const int32_t n = t.NoOfOTUs();
  for (int32_t k = 0; k < n - 1; ++k) {
    std::set<std::string> tips;
    std::vector<int32_t> todo{n + k};
    while (!todo.empty()) {
      const int32_t v = todo.back();
      todo.pop_back();
      if (v < n) {
        tips.insert(list.GetOTUName(v));
      } else {
        todo.push_back(t.GetNode(v - n).des1);
        todo.push_back(t.GetNode(v - n).des2);
      }
    }
    double h = 0;
    for (int32_t v = n + k; v >= n; v = t.GetNode(v - n).des1) h += t.GetBLen(t.GetNode(v - n).des1);
    heights[test::CladeKey(tips)] = h;
  }
  return heights;
}

// "Export Current Tree (Newick)" on a time tree writes the time tree of the
// run's engine: its ingroup with ape's times as relative times, and, when
// calibrated (t3,t5 fixed at 100 times its age), 100 times them as
// divergence times.
TEST(TimeTreeExports, TheNewickOfATimeTreeHoldsItsTimes) {
  struct TCase {
    double FixedAt;
    bool DivergenceTimes;
    double Factor;
  } cases[] = {{0, false, 1}, {14.400517869034396, true, 100}, {14.400517869034396, false, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Factor);
    test::TTestExplorer x;
    x.Model.SetData(test::BLensRun(c.FixedAt));
    x.Model.SetTree(&x.Velocron);
    ASSERT_TRUE(x.Model.IsVelocronTree());
    TNewickExportOptions o = x.Model.GetNewickExportOptions();
    EXPECT_TRUE(o.RelativeTimes);
    EXPECT_EQ(o.DivergenceTimes, c.FixedAt > 0);
    o.DivergenceTimes = c.DivergenceTimes;
    const std::string newick = x.Model.CurrentTreeNewick(o);
    EXPECT_EQ(newick.find("OUT"), std::string::npos) << newick;
    const auto heights = NewickCladeHeights(newick);
    int checked = 0;
    for (const auto& [clade, time] : test::ApeTimes()) {
      if (!heights.count(clade)) continue;
      EXPECT_NEAR(heights.at(clade), c.Factor * time, 1e-5) << clade;
      ++checked;
    }
    EXPECT_EQ(checked, 7) << newick;  // every ingroup clade, the ingroup (the text's root) among them
  }
}

// The path from the root to every tip of a Newick tree.
std::map<std::string, double> RootToTipLengths(const std::string& Newick) {
  TTreeList list;
  EXPECT_TRUE(list.ImportFromNewick(Newick)) << Newick;
  std::map<std::string, double> lengths;
  if (list.NoOfTrees() == 0) return lengths;
  const TTreeData& t = *list.Items(0);
  const int32_t n = t.NoOfOTUs();
  std::vector<std::pair<int32_t, double>> todo{{t.RootIndex(), 0.0}};
  while (!todo.empty()) {
    const auto [v, depth] = todo.back();
    todo.pop_back();
    if (v < n) {
      lengths[list.GetOTUName(v)] = depth;
      continue;
    }
    for (const int32_t d : {t.GetNode(v - n).des1, t.GetNode(v - n).des2}) todo.push_back({d, depth + t.GetBLen(d)});
  }
  return lengths;
}

// A tree timed on its tips' sampling dates offers its divergence times for
// the Newick export (it offered relative times only): the tips then lie as
// far apart from the root as their dates.
TEST(TimeTreeExports, ATipDatedTreeWritesItsTimesInYears) {
  test::TTestExplorer x;
  auto list = std::make_unique<TTreeList>();
  ASSERT_TRUE(list->ImportFromNewick(test::DivtimeFixture("dated_tips.nwk")));
  std::string err;
  ASSERT_TRUE(x.Model.ImportTreeList(std::move(list), "dated_tips.nwk", err)) << err;
  x.Ori.SetOutgroup(x.Ori.FindNodeId("OUT"), true);
  std::istringstream dates(test::DivtimeFixture("dated_tips.dates"));
  TStringList lines;
  std::string name;
  long double year = 0;
  while (dates >> name >> year)
    lines.Add("!Taxon='" + name + "' sampleTime=" + FloatTimeToDateString(year, "yyyy-mm-dd") + ";");
  TCalibrations calibrations;
  ASSERT_TRUE(calibrations.LoadFromList(lines));
  ASSERT_TRUE(calibrations.IsSampleTimes());
  std::map<std::string, double> sampled;
  for (int32_t i = 0; i < calibrations.Count(); ++i)
    sampled[calibrations.GetCalibration(i)->NodeA] = calibrations.GetCalibration(i)->GetMinTime();
  x.Model.RecalibrateDivizezo(calibrations);
  x.Model.SetTree(&x.Velocron);
  ASSERT_TRUE(x.Velocron.IsSamplingTimes);
  TNewickExportOptions o = x.Model.GetNewickExportOptions();
  ASSERT_TRUE(o.DivergenceTimes);
  const std::map<std::string, double> depth = RootToTipLengths(x.Model.CurrentTreeNewick(o));
  ASSERT_EQ(depth.size(), sampled.size());
  const auto& [first, firstDepth] = *depth.begin();
  for (const auto& [tip, d] : depth) EXPECT_NEAR(d - firstDepth, sampled.at(tip) - sampled.at(first), 1e-4) << tip;
}

TEST(TimeTreeExports, AFixedRateGivesTheStrictClockTableAndWorkbook) {
  test::TTestExplorer x;
  auto run = test::BLensRun();
  run->UseFixedEvolutionaryRate = true;
  run->FixedEvolutionaryRate = 2;
  x.Model.SetData(std::move(run));
  ASSERT_TRUE(x.Model.ShowingStrictClockTree());
  EXPECT_EQ(x.Model.ChronoraTypeStr(), "tttStrictClocksMain");

  // The text: heights as they are, the times halved; no node is calibrated.
  const TParsedTimeTable t = ParseTimeTable(x.Model.DivizezoTableLines());
  EXPECT_EQ(CheckTimeColumn(t, "Velocron", 1), 7);
  EXPECT_EQ(CheckTimeColumn(t, "DivTime", 0.5), 7);
  for (const auto& [clade, cell] : t.CladeCell("MinTime")) EXPECT_EQ(cell, "-") << clade;

  // The workbook: the strict-clock layout, the same times, the caption.
  TStringList caption;
  caption.Add("Times were estimated on a strict clock.");
  std::unique_ptr<TExcelWrite> book = x.Model.DivizezoWorkbook(caption);
  ASSERT_TRUE(book);
  ASSERT_EQ(book->GetWorksheetCount(), 2);
  const TWorksheet& sheet = *book->Workbook().GetFirstWorksheet();
  std::vector<std::string> header;
  for (uint32_t col = 0; col < sheet.ColCount(); ++col) header.push_back(sheet.GetCellText(0, col));
  // Branch lengths carry no data coverage: no column for it.
  EXPECT_EQ(header, (std::vector<std::string>{"NodeLabel", "NodeId", "Outgroup", "Des1", "Des2", "Velocron",
                                              "StdErr(Velocron)", "Rate", "DivTime", "CI_Lower", "CI_Upper"}));
  // The sheet in the text table's shape: its numbers to 6 decimals.
  TStringList lines;
  lines.Add("NodeLabel\tNodeId\tDes1\tDes2\tDivTime");
  for (uint32_t row = 1; row < sheet.RowCount(); ++row) {
    const std::string des1 = TimeSheetCell(sheet, row, 3);
    const bool leaf = des1.empty() || des1 == "-";
    lines.Add(TimeSheetCell(sheet, row, 0) + "\t" + TimeSheetCell(sheet, row, 1) + "\t" + (leaf ? "-" : des1) + "\t" +
              (leaf ? "-" : TimeSheetCell(sheet, row, 4)) + "\t" + TimeSheetCell(sheet, row, 8));
  }
  const TParsedTimeTable s = ParseTimeTable(lines);
  EXPECT_EQ(CheckTimeColumn(s, "DivTime", 0.5), 7);
  EXPECT_EQ(book->Workbook().GetWorksheetByIndex(1)->Name(), "Caption");
}

// The workbook names each node as the table does: a calibrated node by its
// calibration's taxa ("t3-t5"), the ingroup root too, whose drawn name is
// the root branch's caption (it is the root's first child in this tree).
TEST(TimeTreeExports, TheWorkbookNamesTheCalibratedNodeAsTheTableDoes) {
  const struct {
    const char* A;
    const char* B;
    double At;
    const char* Clade;
  } cases[] = {
      {"t3", "t5", 14.400517869034396, "t3,t4,t5,t7"},
      {"t1", "t6", 42.281342487219892, "t1,t2,t3,t4,t5,t6,t7,t8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Clade);
    test::TTestExplorer x;
    x.Model.SetData(test::BLensRun(c.At, c.A, c.B));
    const TParsedTimeTable table = ParseTimeTable(x.Model.DivizezoTableLines());
    const std::string label = std::string(c.A) + "-" + c.B;
    EXPECT_EQ(table.CladeCell("NodeLabel").at(c.Clade), label);
    int calibrated = -1;
    for (const auto& [id, row] : table.Rows)
      if (row.at("Des1") != "-" && table.Clade(id) == c.Clade) calibrated = id;
    ASSERT_GT(calibrated, 0);
    std::unique_ptr<TExcelWrite> book = x.Model.DivizezoWorkbook(TStringList());
    const TWorksheet& sheet = *book->Workbook().GetFirstWorksheet();
    ASSERT_EQ(sheet.GetCellText(0, 0), "NodeLabel");
    ASSERT_EQ(sheet.GetCellText(0, 1), "NodeId");
    std::map<int, std::string> labels;
    for (uint32_t row = 1; row < sheet.RowCount(); ++row)
      labels[std::stoi(TimeSheetCell(sheet, row, 1))] = sheet.GetCellText(row, 0);
    EXPECT_EQ(labels[calibrated], label);
    // The other inner nodes carry none.
    for (const auto& [id, row] : table.Rows)
      if (row.at("Des1") != "-" && id != calibrated && row.at("NodeLabel") == "-") EXPECT_EQ(labels[id], "-") << id;
  }
}

}  // namespace
}  // namespace zova
