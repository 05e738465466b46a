// The time-tree spreadsheets: the layouts of relative times, calibrated
// times, dated tips and elapsed times, read back cell by cell. Values are
// hand computations on clock trees (a calibration of 10 to 20 on a node of
// height 0.5 fixes the time factor at 30).

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "common/errors.h"
#include "common/zova_switches.h"
#include "divtime/velocron_export_builder.h"
#include "divtime_test_support.h"
#include "platform/spreadsheet.h"
#include "table_writer/excel_write.h"

namespace zova {
namespace {

using divtime_test::CladeKey;
using divtime_test::LoadTree;
using divtime_test::TLoadedTree;

// A cell as text: numbers with 6 decimals, "" for an empty cell.
std::string Cell(const TExcelWrite& W, uint32_t Row, uint32_t Col, size_t Sheet = 0) {
  const TWorksheet& S = *W.Workbook().GetWorksheetByIndex(Sheet);
  const TWorksheetCell* c = S.FindCell(Row, Col);
  // A cell that was never written has no record at all, so a null pointer and an empty cell both
  // read as "".
  if (!c || c->Content == TCellContent::ccEmpty) return "";
  if (c->Content == TCellContent::ccNumber) return fmt::format("{:.6f}", c->Number);
  // Text cells are returned as they stand. The coverage arrives this way, as "0.00%", and not as a
  // number with 6 decimals.
  return S.GetCellText(Row, Col);
}

std::vector<std::string> RowCells(const TExcelWrite& W, uint32_t Row) {
  std::vector<std::string> Out;
  const TWorksheet& S = *W.Workbook().GetFirstWorksheet();
  // Blanks inside the row are kept, so a position in the result is still a column number. Only the
  // trailing ones are dropped below, which makes the size one more than the last filled column.
  for (uint32_t c = 0; c < S.ColCount(); ++c) Out.push_back(Cell(W, Row, c));
  while (!Out.empty() && Out.back().empty()) Out.pop_back();
  return Out;
}

// The sheet row of the engine node whose clade is Key (rows: header, leaves, internal nodes).
uint32_t RowOf(const TVelocronComputer& E, const TStringList& Names, const std::string& Key) {
  // The header takes row 0, so node i is on row i + 1. Callers subtract 1 to get the node index
  // back.
  for (int32_t i = 0; i < E.NumNodes(); ++i)
    if (CladeKey(E.GetNode(i), Names) == Key) return static_cast<uint32_t>(i + 1);
  // ADD_FAILURE marks the test as failed but does not end it, so a row is still returned, that of
  // the header.
  ADD_FAILURE() << Key;
  return 0;
}

// Every tip lies 1.5 from the root. That gives (A,B) the height 0.5 and (A,B,C) the height 1, the
// two numbers the expected times are built on.
TLoadedTree ClockTree() { return LoadTree("(((A:0.5,B:0.5):0.5,C:1):0.5,OUT:1.5);"); }

TEST(VelocronSpreadsheet, RelativeTimesOneRowPerNodeWithTheOutgroupLeftBlank) {
  TLoadedTree T = LoadTree("((A:0.5,B:0.5):0.5,OUT:1);");
  TVelocronComputer E;
  TStringList Table;
  // This overload, which also fills the text table, leaves a spreadsheet builder in the engine.
  // ReleaseControlOfSpreadsheetExport then passes it to the caller.
  ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, &Table, T.Names, 20));
  auto W = E.ReleaseControlOfSpreadsheetExport()->GenerateExport();
  const TWorksheet& S = *W->Workbook().GetFirstWorksheet();
  EXPECT_EQ(S.Name(), "Divizezo");
  EXPECT_EQ(W->GetWorksheetCount(), 1);
  // The header, three leaves and two internal nodes.
  ASSERT_EQ(S.RowCount(), 1u + 3 + 2);
  EXPECT_EQ(RowCells(*W, 0),
            (std::vector<std::string>{"NodeLabel", "NodeId", "Outgroup", "Des1", "Des2", "Velocron",
                                      "StdErr(Velocron)", "Rate", "CI_Lower", "CI_Upper", "Data Coverage"}));
  EXPECT_TRUE(W->Workbook().GetFont(S.GetCellFormat(0, 3).FontIndex).Style & sfsBold);
  EXPECT_EQ(S.GetCellFormat(0, 3).HorAlignment, THorAlignment::haCenter);
  const uint32_t Out = RowOf(E, T.Names, "OUT");
  EXPECT_EQ(Cell(*W, Out, 0), "OUT");
  EXPECT_EQ(Cell(*W, Out, 2), "yes");
  // Eight cells mean that column 7, Rate, is the last one filled; the interval and the coverage
  // stay blank for a leaf.
  EXPECT_EQ(RowCells(*W, Out).size(), 8u) << "a leaf row ends with its rate";
  EXPECT_EQ(Cell(*W, RowOf(E, T.Names, "A"), 2), "no");
  // The ingroup root: height 0.5, its two leaves as descendants.
  const uint32_t AB = RowOf(E, T.Names, "A,B");
  EXPECT_EQ(Cell(*W, AB, 0), "-");
  EXPECT_EQ(Cell(*W, AB, 2), "no");
  EXPECT_EQ(Cell(*W, AB, 5), "0.500000");
  EXPECT_EQ(Cell(*W, AB, 10), "0.00%");
  // The root (joining the outgroup) is the last row: links only, then
  // coverage; it is no node of the outgroup.
  const uint32_t Root = S.RowCount() - 1;
  EXPECT_EQ(RowOf(E, T.Names, "A,B,OUT"), Root);
  EXPECT_EQ(Cell(*W, Root, 0), "-");
  EXPECT_EQ(Cell(*W, Root, 2), "no");
  // Columns 5 to 9 run from Velocron to CI_Upper. No time is estimated where the outgroup joins,
  // so they are blank, not 0.
  for (uint32_t c = 5; c < 10; ++c) EXPECT_EQ(Cell(*W, Root, c), "") << c;
  EXPECT_EQ(Cell(*W, Root, 10), "0.00%");
  // The engine gave its builder away.
  EXPECT_THROW(E.ReleaseControlOfSpreadsheetExport(), EZovaError);
}

TEST(VelocronSpreadsheet, CalibratedTimesAndTheBoundsOfTheCalibratedNodeOnly) {
  TLoadedTree T = ClockTree();
  TVelocronComputer E;
  ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, 20));
  // Engine indexes are looked up by clade, so the test does not depend on the order in which the
  // engine numbers its internal nodes.
  const int32_t AB = static_cast<int32_t>(RowOf(E, T.Names, "A,B")) - 1;
  const int32_t ABC = static_cast<int32_t>(RowOf(E, T.Names, "A,B,C")) - 1;
  TDivTimesArray Min(static_cast<size_t>(E.NumNodes()), 0), Max = Min;
  Min[static_cast<size_t>(AB)] = 10;
  Max[static_cast<size_t>(AB)] = 20;
  // The bounds are copied before AnchorClockTree gets the arrays, so the export shows them as they
  // were entered, whatever the call does to its arguments.
  const TDivTimesArray Min0 = Min, Max0 = Max;
  ASSERT_TRUE(E.AnchorClockTree(Min, Max));
  TStringList Table;
  // One label for each internal node, and a rooted binary tree of n tips has n - 1 of them: 3
  // here.
  std::vector<std::string> Labels(static_cast<size_t>(E.NoOfOtus() - 1));
  // Labels follow the tree data's numbering of internal nodes, not the engine's, so each index is
  // mapped first. An unmapped index would put the label on another node or run past the end.
  Labels[static_cast<size_t>(E.MapNodeIndexToTreeDataIndex(E.Root()->index))] = "Top";
  Labels[static_cast<size_t>(E.MapNodeIndexToTreeDataIndex(AB))] = "Pair";
  E.GenerateCalibratedClockTreeExport(Table, T.Names, Labels, Min0, Max0);
  auto W = E.ReleaseControlOfSpreadsheetExport()->GenerateExport();
  EXPECT_EQ(RowCells(*W, 0),
            (std::vector<std::string>{"NodeLabel", "NodeId", "Outgroup", "Des1", "Des2", "Velocron",
                                      "StdErr(Velocron)", "Rate", "DivTime", "CI_Lower", "CI_Upper",
                                      "CI_Lower_No_Constraint", "CI_Upper_No_Constraint", "MinTime", "MaxTime",
                                      "Data Coverage"}));
  const uint32_t r = static_cast<uint32_t>(AB + 1);
  EXPECT_EQ(Cell(*W, r, 0), "Pair");
  EXPECT_EQ(Cell(*W, r, 8), "15.000000");  // 30 x 0.5
  // This column shows the lower limit before the calibration constrains it, hence the raw getter.
  EXPECT_EQ(Cell(*W, r, 11), fmt::format("{:.6f}", static_cast<double>(E.MinDivTimeRaw(AB))));
  EXPECT_EQ(Cell(*W, r, 13), "10.000000");
  EXPECT_EQ(Cell(*W, r, 14), "20.000000");
  const uint32_t q = static_cast<uint32_t>(ABC + 1);
  // The factor of 30 found at (A,B) applies to the whole ingroup: 30 x 1.
  EXPECT_EQ(Cell(*W, q, 8), "30.000000");
  // Columns 11 to 14 hold the unconstrained interval and the entered bounds. This node has a time
  // and an interval but no calibration, so the four are blank.
  for (uint32_t c = 11; c <= 14; ++c) EXPECT_EQ(Cell(*W, q, c), "") << c;
  EXPECT_FALSE(Cell(*W, q, 9).empty());
  EXPECT_EQ(Cell(*W, W->Workbook().GetFirstWorksheet()->RowCount() - 1, 0), "Top");

  // The elapsed-times layout of the same run: along each descendant branch,
  // the node's time less the descendant's (a leaf's time is 0).
  auto X = E.GenerateElapsedTimesSpreadsheetExport(T.Names, &Labels, nullptr);
  const std::vector<std::string> H = RowCells(*X, 0);
  ASSERT_EQ(H.size(), 21u);
  EXPECT_EQ(H[7], "Des1 BLen");
  EXPECT_EQ(H[18], "Des1 Elapsed Time");
  const TVelocronTreeNode& v = *E.GetNode(ABC);
  // The order of the two descendants is not taken for granted. If the first is no tip, it is
  // (A,B), and its elapsed time is in column 18; otherwise it is in column 19.
  const bool PairFirst = !v.des1->OTU();
  EXPECT_EQ(Cell(*X, q, PairFirst ? 18 : 19), "15.000000");  // 30 - 15
  EXPECT_EQ(Cell(*X, q, PairFirst ? 19 : 18), "30.000000");  // to leaf C
  // Both descendants of (A,B) are leaves at time 0, so each branch lasts 15 - 0.
  EXPECT_EQ(Cell(*X, r, 18), "15.000000");
  EXPECT_EQ(Cell(*X, r, 19), "15.000000");
}

// NodeLabel and Outgroup of every node of ((A,B),C) rooted on the outgroup
// (O1,O2): the outgroup's taxa and its own node are the outgroup, the root
// that joins it to the ingroup is not. A label of the outgroup's node is
// shown after "outgroup-"; the root shows its label as it stands.
TEST(VelocronSpreadsheet, OnlyTheOutgroupsNodesAreLabelledOutgroup) {
  // The second argument names the outgroup's taxa. Here there are two, so the outgroup has an
  // internal node of its own, unlike in the other trees.
  TLoadedTree T = LoadTree("(((A:0.5,B:0.5):0.5,C:1):0.5,(O1:1,O2:1):0.5);", {"O1", "O2"});
  struct TCase {
    std::string Clade, Label, Want, Outgroup;
  };
  // Clade is the key for RowOf, Label the text given to the node, Want the expected NodeLabel.
  // With no label an ingroup node and the root show "-", and the outgroup's node shows "outgroup".
  const std::vector<TCase> Unlabelled{{"A", "", "A", "no"},           {"O1", "", "O1", "yes"},
                                      {"A,B", "", "-", "no"},         {"A,B,C", "", "-", "no"},
                                      {"O1,O2", "", "outgroup", "yes"}, {"A,B,C,O1,O2", "", "-", "no"}};
  const std::vector<TCase> Labelled{{"A,B", "Pair", "Pair", "no"},
                                    {"O1,O2", "Out", "outgroup-Out", "yes"},
                                    {"A,B,C,O1,O2", "Top", "Top", "no"}};
  for (const auto* Cases : {&Unlabelled, &Labelled}) {
    TVelocronComputer E;
    TStringList Table;
    ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, &Table, T.Names, 20));
    // Five tips make four internal nodes. Entries left empty count as no label.
    std::vector<std::string> Labels(static_cast<size_t>(E.NoOfOtus() - 1));
    for (const TCase& c : *Cases)
      if (!c.Label.empty()) {
        const int32_t Row = static_cast<int32_t>(RowOf(E, T.Names, c.Clade));
        Labels[static_cast<size_t>(E.MapNodeIndexToTreeDataIndex(Row - 1))] = c.Label;
      }
    // The compute call has already made a builder without labels, so the export is generated again
    // with them before the builder is released.
    E.GenerateClockTreeExport(Table, T.Names, &Labels);
    auto W = E.ReleaseControlOfSpreadsheetExport()->GenerateExport();
    for (const TCase& c : *Cases) {
      const uint32_t Row = RowOf(E, T.Names, c.Clade);
      EXPECT_EQ(Cell(*W, Row, 0), c.Want) << c.Clade;
      EXPECT_EQ(Cell(*W, Row, 2), c.Outgroup) << c.Clade;
    }
    // The ingroup's nodes have times, the outgroup's node and the root none.
    EXPECT_FALSE(Cell(*W, RowOf(E, T.Names, "A,B,C"), 5).empty());
    // The outgroup's node joins two tips, yet it gets no relative time, because times are
    // estimated for the ingroup only.
    EXPECT_EQ(Cell(*W, RowOf(E, T.Names, "O1,O2"), 5), "");
    EXPECT_EQ(Cell(*W, RowOf(E, T.Names, "A,B,C,O1,O2"), 5), "");
  }
}

TEST(VelocronSpreadsheet, WithoutDataCoverageAndWithAMinimumOfExactlyTheTolerance) {
  TLoadedTree T = ClockTree();
  TVelocronComputer E;
  // This must be set before the computation; the sheet then has no Data Coverage column, which
  // leaves 15 of the 16 headings.
  E.FIsBlensOnly = true;
  ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, 20));
  const int32_t AB = static_cast<int32_t>(RowOf(E, T.Names, "A,B")) - 1;
  TDivTimesArray Min(static_cast<size_t>(E.NumNodes()), 0), Max = Min;
  // A minimum has to exceed 1e-12 to count, so this one is treated as absent while the maximum of
  // 20 still makes the node calibrated.
  Min[static_cast<size_t>(AB)] = 1e-12L;
  Max[static_cast<size_t>(AB)] = 20;
  const TDivTimesArray Min0 = Min, Max0 = Max;
  ASSERT_TRUE(E.AnchorClockTree(Min, Max));
  auto W = E.GenerateStrictClockSpreadsheetExport(T.Names, nullptr, Min0, Max0, nullptr);
  EXPECT_EQ(RowCells(*W, 0).size(), 15u);
  const uint32_t r = static_cast<uint32_t>(AB + 1);
  // Without a minimum neither the unconstrained lower limit nor MinTime is shown. The ordinary
  // CI_Lower and the MaxTime remain.
  EXPECT_EQ(Cell(*W, r, 11), "");
  EXPECT_EQ(Cell(*W, r, 13), "");
  EXPECT_FALSE(Cell(*W, r, 9).empty());
  EXPECT_EQ(Cell(*W, r, 14), "20.000000");
  // The strict-clock layout: DivTime and the interval, no calibration columns.
  auto S = E.GenerateStrictClockSpreadsheetExport(T.Names, nullptr, nullptr);
  EXPECT_EQ(RowCells(*S, 0),
            (std::vector<std::string>{"NodeLabel", "NodeId", "Outgroup", "Des1", "Des2", "Velocron",
                                      "StdErr(Velocron)", "Rate", "DivTime", "CI_Lower", "CI_Upper"}));
}

TEST(VelocronSpreadsheet, DatedTipsShowDatesAndLeaveAnUndatedTipBlank) {
  TLoadedTree T = ClockTree();
  // Tip dates are decimal years placed by the tip's position in Names. OUT keeps 0, which means
  // that it has no date.
  TDivTimesArray Times(static_cast<size_t>(T.Names.Count()), 0);
  Times[static_cast<size_t>(T.Names.IndexOf("A"))] = 2000.5L;
  Times[static_cast<size_t>(T.Names.IndexOf("B"))] = 2010.5L;
  Times[static_cast<size_t>(T.Names.IndexOf("C"))] = 2005.5L;
  TVelocronComputer E;
  ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, Times, 20)) << E.GetMessages().Text();
  TStringList Table;
  E.GenerateSampledTimesClockTreeExport(Table, T.Names, {}, Times);
  auto W = E.ReleaseControlOfSpreadsheetExport()->GenerateExport();
  const std::vector<std::string> H = RowCells(*W, 0);
  ASSERT_EQ(H.size(), 14u);
  EXPECT_EQ(H[9], "Elapsed (days)");
  EXPECT_EQ(H[12], "SampleTime");
  const uint32_t a = RowOf(E, T.Names, "A");
  // The sheet shows a date text and not the decimal year. The expected text comes from the
  // engine's own converter, so this checks the column and the value but not the date format.
  EXPECT_EQ(Cell(*W, a, 12), TVelocronComputer::VcdtFloatTimeToDateString(2000.5L));
  // DivTime is for internal nodes; a dated tip has its date in SampleTime instead.
  EXPECT_EQ(Cell(*W, a, 8), "");
  EXPECT_EQ(Cell(*W, RowOf(E, T.Names, "OUT"), 12), "");
  const int32_t AB = static_cast<int32_t>(RowOf(E, T.Names, "A,B")) - 1;
  EXPECT_EQ(Cell(*W, static_cast<uint32_t>(AB + 1), 8), TVelocronComputer::VcdtFloatTimeToDateString(E.DivTime(AB)));
  // The elapsed time is a number of days, while DivTime beside it is a date.
  EXPECT_EQ(Cell(*W, static_cast<uint32_t>(AB + 1), 9), fmt::format("{:.6f}", static_cast<double>(E.ElapsedDaysForVcdtTime(AB))));
}

TEST(VelocronSpreadsheet, ASessionPicksTheLayoutOfItsRun) {
  // Dated tips first, then calibrations, else relative times.
  TLoadedTree T = ClockTree();
  TVelocronComputer Plain;
  ASSERT_TRUE(Plain.ComputeVelocronBLens(*T.Tree, 20));
  // No table was asked for in the computation, so there is no builder yet. This call makes one and
  // picks its layout from what the engine holds.
  Plain.InitSpreadsheetExportFromSessionFile(T.Names, nullptr);
  EXPECT_EQ(Plain.ReleaseControlOfSpreadsheetExport()->GetVelocronExportType(), vetVelocrons);
  TVelocronComputer Anchored;
  ASSERT_TRUE(Anchored.ComputeVelocronBLens(*T.Tree, 20));
  TDivTimesArray Min(static_cast<size_t>(Anchored.NumNodes()), 0), Max = Min;
  Min[static_cast<size_t>(Anchored.Root()->des1->index)] = 10;
  Max[static_cast<size_t>(Anchored.Root()->des1->index)] = 20;
  ASSERT_TRUE(Anchored.AnchorClockTree(Min, Max));
  Anchored.InitSpreadsheetExportFromSessionFile(T.Names, nullptr);
  EXPECT_EQ(Anchored.ReleaseControlOfSpreadsheetExport()->GetVelocronExportType(), vetMinMaxTimes);
  TVelocronComputer Dated;
  // One date for each of the four tips, the last left undated with 0.
  ASSERT_TRUE(Dated.ComputeVelocronBLens(*T.Tree, TDivTimesArray{2000, 2010, 2005, 0}, 20));
  Dated.InitSpreadsheetExportFromSessionFile(T.Names, nullptr);
  EXPECT_EQ(Dated.ReleaseControlOfSpreadsheetExport()->GetVelocronExportType(), vetSampleTimes);
}

TEST(VelocronSpreadsheet, BuilderStatesCaptionsAndRepeatedExports) {
  TVelocronExportBuilder Fresh;
  try {
    Fresh.GenerateExport();
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "TVelocronExport.Intialize must be called before generating a spreadsheet");
  }
  TVelocronComputer E;
  // An engine that has computed nothing has no builder to give, and asking for one throws.
  EXPECT_THROW(E.ReleaseControlOfSpreadsheetExport(), EZovaError);
  TLoadedTree T = ClockTree();
  TStringList Table;
  ASSERT_TRUE(E.ComputeVelocronBLens(*T.Tree, &Table, T.Names, 20));
  auto B = E.ReleaseControlOfSpreadsheetExport();
  TStringList Blank;
  // A caption of blanks only adds no sheet, so the workbook below keeps its single one.
  Blank.Add("  ");
  B->AddCaptionAsWorksheet(Blank);
  auto W1 = B->GenerateExport();
  EXPECT_EQ(W1->GetWorksheetCount(), 1);
  TStringList Caption;
  Caption.Add("Divergence times were estimated.");
  B->AddCaptionAsWorksheet(Caption);
  // A second export from the same builder makes a new workbook and leaves W1 as it was.
  auto W2 = B->GenerateExport();
  ASSERT_EQ(W2->GetWorksheetCount(), 2);
  EXPECT_EQ(W2->Workbook().GetWorksheetByIndex(1)->Name(), "Caption");
  // The tab-delimited text leaves out the caption, since the two workbooks differ by that sheet
  // and still give the same text.
  EXPECT_EQ(W1->GetAsTabDelimitedText(), W2->GetAsTabDelimitedText());
  // The builder refuses this type when it generates, not when the type is set. The elapsed-times
  // layout comes from the engine's GenerateElapsedTimesSpreadsheetExport.
  B->SetVelocronExportType(vetElapsedTimes);
  try {
    B->GenerateExport();
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "invalid Velocron export type");
  }
  // The engine takes a builder back and hands it out again.
  B->SetVelocronExportType(vetVelocrons);
  // Ownership moves into the engine, and B is null from here on.
  E.AcceptControlOfSpreadsheetExport(std::move(B));
  EXPECT_EQ(E.ReleaseControlOfSpreadsheetExport()->GenerateExport()->GetAsTabDelimitedText(),
            W1->GetAsTabDelimitedText());
  // Developer mode adds the branch-length column.
  IsDeveloper = true;
  auto D = E.GenerateStrictClockSpreadsheetExport(T.Names, nullptr, nullptr);
  // The switch is global, so it is turned off right after the one export that needs it; left on,
  // it would add the column to later sheets too.
  IsDeveloper = false;
  // BLen takes column 7, where Rate stands otherwise.
  EXPECT_EQ(RowCells(*D, 0)[7], "BLen");
}

}  // namespace
}  // namespace zova
