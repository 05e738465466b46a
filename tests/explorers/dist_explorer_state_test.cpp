/*
 * Checks the distance explorer's display and search rules as plain function calls, then its stored
 * view state, then group averages against reference values. Tests that need distances build a
 * small data set in memory through MakeDistData; the last one reads its matrix and expected means
 * from two tab-separated files. Missing distances are written as InvalidDistValue throughout.
 */
#include "explorers/dist_explorer_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "common/errors.h"
#include "data/otu_info.h"
#include "explorer_test_data.h"

namespace zova {
namespace {

// A data set of the given names and full matrix (row i, entry by Id).
std::unique_ptr<TD_InputDistdata> MakeDistData(const std::vector<test::TTaxonSpec>& Taxa,
                                               const std::vector<std::vector<double>>& Matrix) {
  // Row i of the matrix belongs to taxon i, because MakeOtuInfos gives each taxon its list
  // position as Id.
  auto data = std::make_unique<TD_InputDistdata>();
  std::vector<PArrayOfDouble> rows;
  for (const auto& r : Matrix) rows.emplace_back(r.begin(), r.end());
  data->SetOtuInfos(test::MakeOtuInfos(Taxa), std::move(rows));
  data->Initialize();
  return data;
}

TEST(DistExplorerRules, LabelsAndCellTexts) {
  EXPECT_EQ(DistRowLabel(3, "Mus", "rodents", true), "3. Mus {rodents}");
  EXPECT_EQ(DistRowLabel(3, "Mus", "rodents", false), "3. Mus");
  EXPECT_EQ(DistRowLabel(12, "Mus", "", true), "12. Mus");
  struct TCase {
    double Value;
    bool Missing;
    int32_t Precision;
    const char* Cell;
    const char* Measure;
  };
  // With decimals shown, the measuring text carries one decimal more than the cell plus a space on
  // both sides: 0.123456 at precision 4 shows "0.1235 " but measures " 0.12346 ". At precision 0
  // it has neither. The 12.5 case pins halves rounding up to 13, where round-half-to-even would
  // give 12.
  const TCase cases[] = {
      {0.123456, false, 4, "0.1235 ", " 0.12346 "},
      {12.5, false, 0, "13 ", "13"},
      {0.4, false, 0, "0 ", "0"},
      {1.0, false, 10, "1.0000000000 ", " 1.00000000000 "},
      {InvalidDistValue, true, 4, "n/c", "n/c"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(DistCellText(c.Value, c.Missing, c.Precision), c.Cell) << c.Value;
    EXPECT_EQ(DistMeasureText(c.Value, c.Missing, c.Precision), c.Measure) << c.Value;
  }
  EXPECT_EQ(LeftOfDecimalDigits(0.5), 1);
  EXPECT_EQ(LeftOfDecimalDigits(9.99), 1);
  EXPECT_EQ(LeftOfDecimalDigits(10), 2);
  EXPECT_EQ(LeftOfDecimalDigits(12345.6), 5);
}

TEST(DistExplorerRules, PrecisionStaysWithinZeroToTen) {
  TPrecisionButtons b = StepPrecision(1, -1);
  EXPECT_EQ(b.Precision, 0);
  EXPECT_FALSE(b.DecreaseEnabled);
  EXPECT_TRUE(b.IncreaseEnabled);
  // A step beyond a limit reports no change, so 0 and 10 are both reachable but never passed.
  EXPECT_FALSE(StepPrecision(0, -1).Changed);
  b = StepPrecision(9, +1);
  EXPECT_EQ(b.Precision, 10);
  EXPECT_FALSE(b.IncreaseEnabled);
  EXPECT_FALSE(StepPrecision(10, +1).Changed);
}

TEST(DistExplorerRules, ColumnWidthsMeasureTheWidestCell) {
  const double m = InvalidDistValue;
  auto data =
      MakeDistData({{"a", "g1"}, {"bb", ""}, {"cccc", "long group"}}, {{0, 0.5, 123.25}, {0.5, 0, m}, {123.25, m, 0}});
  auto width = [](const std::string& s) { return static_cast<int32_t>(s.size()) * 7; };
  // " 123.250 " (precision 2 measures three decimals) is 9 characters.
  EXPECT_EQ(DistDataColumnWidth(*data, 2, width), 9 * 7 + 6);
  EXPECT_EQ(DistDataColumnWidth(*data, 0, width), 3 * 7 + 6);  // "123" and "n/c"
  // Names: "cccc" + "4. " + check image 16 + 4; groups add "long group" and "{ }".
  EXPECT_EQ(DistNamesColumnWidth(*data, 4, 16, false, width), 4 * 7 + 3 * 7 + 16 + 4);
  EXPECT_EQ(DistNamesColumnWidth(*data, 4, 16, true, width), 4 * 7 + 3 * 7 + 16 + 4 + 10 * 7 + 3 * 7);
}

TEST(DistExplorerRules, SearchPlansAndQuestions) {
  const std::vector<std::string> labels = {"1. Mus", "2. Rattus {rodents}", "3. Homo", "4. mus2"};
  EXPECT_EQ(FindDistLabel(labels, "MUS", 0, true), 0);
  EXPECT_EQ(FindDistLabel(labels, "MUS", 1, true), 3);
  // Backward search tests the start label first and then lower ones: from index 2 it passes "3.
  // Homo" and "2. Rattus" and stops at 0.
  EXPECT_EQ(FindDistLabel(labels, "mus", 2, false), 0);
  EXPECT_EQ(FindDistLabel(labels, "3.", 0, true), 2);  // the row number is part of the label
  EXPECT_EQ(FindDistLabel(labels, "rodents", 0, true), 1);
  EXPECT_EQ(FindDistLabel(labels, "x", 0, true), -1);
  // A start past the last label finds nothing; the search itself does not wrap.
  EXPECT_EQ(FindDistLabel(labels, "mus", 4, true), -1);
  // Grid of 4 taxa: 5 rows.
  EXPECT_EQ(PlanFindNext(0, 5).Start, 0);
  // Grid row 0 is the header, so grid row r shows label r - 1. Searching down from row 2 therefore
  // starts at label 2, and searching up from row 3 starts at label 1.
  EXPECT_EQ(PlanFindNext(2, 5).Start, 2);  // the taxon below row 2
  EXPECT_EQ(PlanFindNext(4, 5).Kind, TDistSearchPlan::TKind::AskWrap);
  EXPECT_EQ(PlanFindPrevious(1, 5).Kind, TDistSearchPlan::TKind::AskWrap);
  EXPECT_EQ(PlanFindPrevious(1, 5).WrapStart, 3);
  EXPECT_EQ(PlanFindPrevious(3, 5).Start, 1);
  EXPECT_EQ(PlanFindPrevious(0, 5).Start, 3);
  EXPECT_EQ(*NotFoundWrapQuestion("q", true, 2, 3),
            "Query \"q\" not found. Do you want to go to the top and search again?");
  // A downward search from label 0, or an upward one from the last label, has already covered the
  // whole list, so no wrap is offered.
  EXPECT_FALSE(NotFoundWrapQuestion("q", true, 0, 3));
  EXPECT_FALSE(NotFoundWrapQuestion("q", false, 3, 3));
  EXPECT_EQ(QueryNotFoundMessage("q"), "Query \"q\" not found.");
}

TEST(DistExplorerRules, ScrollBarsAndCheckBoxes) {
  // The one fixed row is taken off both figures: 5001 - 1 = 5000 for the maximum and 30 - 1 = 29
  // for the page.
  const TScrollBarSetup s = DistScrollBar(5001, 1, 30);
  EXPECT_TRUE(s.Visible);
  EXPECT_EQ(s.Max, 5000);
  EXPECT_EQ(s.LargeChange, 30);
  EXPECT_EQ(s.PageSize, 29);
  EXPECT_FALSE(DistScrollBar(10, 1, 30).Visible);
  EXPECT_EQ(DistScrollBar(10, 1, 30).PageSize, 1);
  // The 16-pixel box is centred vertically in the 20-pixel row, so its top is (20 - 16) / 2 = 2,
  // and y = 19 falls below it. Horizontally it covers x from 1 to 16.
  EXPECT_TRUE(HitsCheckBox(1, 10, 20, 16, 16));
  EXPECT_TRUE(HitsCheckBox(16, 2, 20, 16, 16));
  EXPECT_FALSE(HitsCheckBox(0, 10, 20, 16, 16));
  EXPECT_FALSE(HitsCheckBox(17, 10, 20, 16, 16));
  EXPECT_FALSE(HitsCheckBox(5, 19, 20, 16, 16));
}

TEST(DistExplorerRules, OverallAverageSaysWhenNoPairIsValid) {
  EXPECT_EQ(OverallAverageMessage(0.0139228651, 4), "The overall average is 0.0139");
  EXPECT_EQ(OverallAverageMessage(2.6, 0), "The overall average is 3");
  const std::string none = OverallAverageMessage(InvalidDistValue, 4);
  EXPECT_EQ(none, "The overall average cannot be computed: no pair of selected taxa has a valid distance.");
  // NaN must give the same message as the sentinel, never a printed number.
  EXPECT_EQ(OverallAverageMessage(std::nan(""), 4), none);
  // The data set answers with the sentinel when every pair is missing.
  const double m = InvalidDistValue;
  auto data = MakeDistData({{"a", ""}, {"b", ""}}, {{0, m}, {m, 0}});
  EXPECT_EQ(OverallAverageMessage(data->GetAvgAll(), 4), none);
}

TEST(DistExplorerViewState, TaxaGpsOrderAndStoredFields) {
  TVS_DistDataExplorer view;
  EXPECT_TRUE(view.PrecisionUnset());
  EXPECT_EQ(view.GetTaxaGpsDlgOrder(3), 3);
  // Writing index 5 of an empty list grows it to six entries and fills the gap with zeros. Index 2
  // then reads 0, while an index beyond the end, such as 9, still answers with itself.
  view.SetTaxaGpsDlgOrder(5, 42);
  EXPECT_EQ(view.TaxaGpsDlgOrder(), (std::vector<int32_t>{0, 0, 0, 0, 0, 42}));
  EXPECT_EQ(view.GetTaxaGpsDlgOrder(5), 42);
  EXPECT_EQ(view.GetTaxaGpsDlgOrder(2), 0);
  EXPECT_EQ(view.GetTaxaGpsDlgOrder(9), 9);
  view.Initialize(4);
  EXPECT_EQ(view.DecimalPlaces, 4);
  TDistExplorerView stored;
  stored.DecimalPlaces = 99;  // a damaged session
  stored.DispGpNamesItem = true;
  stored.FontName = "Liberation Mono";
  view.AssignStored(stored);
  EXPECT_EQ(view.DecimalPlaces, 10);
  EXPECT_TRUE(view.DispGpNamesItem);
  EXPECT_EQ(view.FontName, "Liberation Mono");
}

// Independent reference: R's block means of ape's woodmouse K80 distances
// (tests/fixtures/explorers/make_woodmouse_group_means.R).
TEST(DistExplorerAverages, GroupMeansAgreeWithR) {
  const std::string dir = std::string(ZOVA_TEST_DATA_DIR) + "/explorers/";
  std::ifstream in(dir + "woodmouse_k80.tsv");
  ASSERT_TRUE(in);
  std::string line;
  std::getline(in, line);
  std::vector<test::TTaxonSpec> taxa;
  {
    std::istringstream names(line);
    for (std::string n; std::getline(names, n, '\t');) taxa.push_back({n, ""});
  }
  // Stops here on a wrong count, since the grouping loop below indexes exactly 15 taxa.
  ASSERT_EQ(taxa.size(), 15u);
  std::vector<std::vector<double>> matrix;
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    std::vector<double> row;
    for (std::string c; std::getline(cells, c, '\t');) row.push_back(std::stod(c));
    matrix.push_back(row);
  }
  for (size_t i = 0; i < 15; ++i) taxa[i].Group = i < 4 ? "A" : i < 9 ? "B" : i < 14 ? "C" : "";
  // Leaves group A with three used taxa. Groups and flags must be set before MakeDistData, which
  // copies them into the data set.
  taxa[2].Used = false;
  auto data = MakeDistData(taxa, matrix);

  std::ifstream expectedIn(dir + "woodmouse_group_means.tsv");
  ASSERT_TRUE(expectedIn);
  std::map<std::string, std::map<std::pair<std::string, std::string>, double>> expected;
  while (std::getline(expectedIn, line)) {
    std::istringstream f(line);
    std::string kind, g1, g2, v;
    std::getline(f, kind, '\t');
    std::getline(f, g1, '\t');
    std::getline(f, g2, '\t');
    std::getline(f, v, '\t');
    // Keyed by kind of mean, then by the pair of group names; the overall mean uses "-" for both
    // names.
    expected[kind][{g1, g2}] = std::stod(v);
  }
  const double overall = expected["overall"][{"-", "-"}];
  EXPECT_NEAR(data->GetAvgAll(), overall, 1e-12);

  auto within = data->GetAvgGps(gdWithinGroupMean);
  // The fifteenth taxon has no group and must not be counted as a fourth one.
  ASSERT_EQ(within->NoOfGps, 3);
  std::map<std::string, int32_t> index;
  // Looks groups up by name, so the test does not depend on the order in which the data set lists
  // them.
  for (int32_t g = 0; g < within->NoOfGps; ++g) index[(*within->GpNames)[g]] = g;
  for (const auto& [key, value] : expected["within"])
    EXPECT_NEAR(within->WithinGpMeans[static_cast<size_t>(index[key.first])], value, 1e-12) << key.first;
  for (TDistType kind : {gdBetweenGroupMean, gdNetGroupMean}) {
    auto result = data->GetAvgGps(kind);
    const auto& table = expected[kind == gdBetweenGroupMean ? "between" : "net"];
    // Three groups make 3 * 2 / 2 = 3 pairs. Without this check an empty table would skip the loop
    // and pass.
    ASSERT_EQ(table.size(), 3u);
    for (const auto& [key, value] : table) {
      const int32_t a = index[key.first], b = index[key.second];
      // Means are read from the lower triangle, larger index first, whichever way round the file
      // names the pair.
      const double got = a > b ? result->BetweenGpMeans[a][b] : result->BetweenGpMeans[b][a];
      EXPECT_NEAR(got, value, 1e-12) << key.first << "/" << key.second;
    }
  }
}

}  // namespace
}  // namespace zova
