/*
 * Exercises the table of distances behind the matrix display, using small tables with known
 * values. Tables are filled first, then Initialize works out the shown order, the counts and the
 * value range, and the later calls read cells, move rows, average groups or list missing pairs.
 * Moving rows changes the shown order, while the stored distances stay in taxon order.
 * InvalidDistValue marks a cell without a value, and a separate flag tells whether that cell
 * counts as missing. The last tests cover the published properties and the display's precision and
 * status text.
 */
#include "results/matrix/display_matrix.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/errors.h"
#include "results_matrix/matrix_test_support.h"

namespace zova {
namespace {

using test::ColumnMatrix;
using test::PairwiseMatrix;

// Pair (i, j) holds i + j / 10 (i > j), so every cell shows where it came from.
double PairCode(int i, int j) { return i + j / 10.0; }

TEST(DisplayMatrix, InitializeSetsCountsOrderAndRangeByKind) {
  auto m = PairwiseMatrix({"a", "b", "c", "d"}, PairCode);
  // Both cells change before Initialize, which takes the range from what is stored then. The
  // values left are 1.0, 2.0, 3.1 and 3.2, so the range runs from 1.0 to 3.2.
  m->FNxNDist[2][1] = InvalidDistValue;
  m->FNxNDist[3][0] = -5;  // negative: not counted unless negatives are values
  m->Initialize();
  EXPECT_EQ(m->NoOfRows(), 4);
  EXPECT_EQ(m->NoOfCols(), 4);
  EXPECT_EQ(m->CurSet(), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_TRUE(m->DistOnly());
  EXPECT_TRUE(m->isDataLowerLeft);
  EXPECT_DOUBLE_EQ(m->MaxD(), 3.2);
  EXPECT_DOUBLE_EQ(m->MinD(), 1.0);
  EXPECT_TRUE(m->HasInvalidData());

  auto net = PairwiseMatrix({}, PairCode);
  // The kind is set before the group count because the sizing calls depend on it.
  net->FDisplayKind = gdNetGroupMean;
  net->SetNoOfGps(3);
  net->FNxNDist = TDistanceMatrix(3, false);
  net->FNxNDist[1][0] = -0.5;
  net->FNxNDist[2][0] = 0.25;
  net->FNxNDist[2][1] = 0.75;
  // Assigning a standard error matrix, even one not filled in, is enough for the table to stop
  // being distances only.
  net->FNxNStdErr = TDistanceMatrix(3, false);
  net->Initialize();
  EXPECT_TRUE(net->FAllowNegative);
  EXPECT_FALSE(net->DistOnly());
  EXPECT_EQ(net->NoOfRows(), 3);
  EXPECT_DOUBLE_EQ(net->MaxD(), 0.75);
  // The -0.5 is not reported as the minimum, yet it does not make the table count as having
  // missing data either.
  EXPECT_DOUBLE_EQ(net->MinD(), 0.25);
  EXPECT_FALSE(net->HasInvalidData());

  // A group table with values only has one column; standard errors add a second one. The missing
  // second value leaves 0.5 as both ends of the range.
  auto within = ColumnMatrix(gdWithinGroupMean, {"x", "y"}, {0.5, InvalidDistValue});
  within->Initialize();
  EXPECT_EQ(within->NoOfCols(), 1);
  EXPECT_DOUBLE_EQ(within->MaxD(), 0.5);
  EXPECT_DOUBLE_EQ(within->MinD(), 0.5);
  EXPECT_TRUE(within->HasInvalidData());
  auto withSE = ColumnMatrix(gdOverallMean, {"Overall"}, {0.5}, {0.01});
  withSE->Initialize();
  EXPECT_EQ(withSE->NoOfCols(), 2);

  TD_DisplayMatrix other;
  // This kind names a distance model and not a table layout, so Initialize has no row and column
  // counts to choose.
  other.FDisplayKind = gdJukesCantor;
  try {
    other.Initialize();
    FAIL() << "no error";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Unable to determine the amount of rows and columns that should be shown");
  }
}

TEST(DisplayMatrix, CellsOfBothTrianglesFollowTheLowerLeftSwitch) {
  auto m = PairwiseMatrix({"a", "b", "c"}, PairCode, {}, [](int i, int j) { return (i + j / 10.0) / 100; });
  m->Initialize();
  // Both flags start as true so that the diagonal call has to clear them.
  bool invalid = true, se = true;
  // The diagonal is the sentinel and not missing.
  EXPECT_EQ(m->CellContent(2, 2, invalid, se), InvalidDistValue);
  EXPECT_FALSE(invalid);
  EXPECT_FALSE(se);
  // Cell positions start at 1 while taxa start at 0: row 3, column 2 is pair (2, 1), coded 2.1.
  // The mirrored cell (2, 3) gives the standard error of the same pair, 2.1 / 100 = 0.021.
  EXPECT_DOUBLE_EQ(m->CellContent(3, 2, invalid, se), 2.1);
  EXPECT_FALSE(se);
  EXPECT_DOUBLE_EQ(m->CellContent(2, 3, invalid, se), 0.021);
  EXPECT_TRUE(se);
  // The switch swaps the triangles at once, with no new Initialize: the lower cell (2, 1) now
  // gives the standard error of pair (1, 0), and the upper cell its distance.
  m->isDataLowerLeft = false;
  EXPECT_DOUBLE_EQ(m->CellContent(2, 1, invalid, se), 0.01);
  EXPECT_TRUE(se);
  EXPECT_DOUBLE_EQ(m->CellContent(1, 2, invalid, se), 1.0);
  EXPECT_FALSE(se);
  // Reordering moves the names and values together.
  m->MoveRow(3, 1);
  EXPECT_EQ(m->GetRowName(0), "c");
  // The shown order is now c, a, b, so row 1, column 2 is the pair of c and a, stored as (2, 0).
  EXPECT_DOUBLE_EQ(m->CellContent(1, 2, invalid, se), 2.0);
  // Column headings are position numbers, so they stay in place when rows move.
  EXPECT_EQ(m->GetColName(0), "1");
  bool missing = false;
  // These two take taxon numbers, not shown positions, and accept them in either order: (0, 2) is
  // the stored pair (2, 0) even after the move. By position it would be c and b, which hold 2.1.
  EXPECT_DOUBLE_EQ(m->GetNxNDistToDisplay(0, 2, missing), 2.0);
  EXPECT_DOUBLE_EQ(m->GetNxNStdErrToDisplay(2, 1, missing), 0.021);
  EXPECT_FALSE(missing);
}

TEST(DisplayMatrix, OneColumnCellsAndMissingStandardErrors) {
  auto m = ColumnMatrix(gdWithinGroupMean, {"g1", "g2"}, {0.25, InvalidDistValue});
  m->Initialize();
  bool invalid = false, se = false;
  EXPECT_DOUBLE_EQ(m->CellContent(1, 1, invalid, se), 0.25);
  EXPECT_FALSE(invalid);
  // In a group table column 3 gives the value again, and column 2 is the standard error.
  EXPECT_DOUBLE_EQ(m->CellContent(1, 3, invalid, se), 0.25);
  m->CellContent(2, 1, invalid, se);
  EXPECT_TRUE(invalid);
  // The column exists in the layout but has no data, so the cell is flagged as a missing standard
  // error. Column 5 below has no meaning at all and gives the sentinel with both flags cleared.
  EXPECT_EQ(m->CellContent(1, 2, invalid, se), InvalidDistValue);
  EXPECT_TRUE(invalid);
  EXPECT_TRUE(se);
  EXPECT_EQ(m->CellContent(1, 5, invalid, se), InvalidDistValue);
  EXPECT_FALSE(invalid);
  EXPECT_FALSE(se);
  // Name lookups count from 0, unlike the cells, and an index past the two headings gives an empty
  // string.
  EXPECT_EQ(m->GetColName(0), "Avg.");
  EXPECT_EQ(m->GetColName(1), "S.E.");
  EXPECT_EQ(m->GetColName(2), "");
  EXPECT_EQ(m->GetRowName(1), "g2");
  EXPECT_EQ(m->GetRowGpName(1), "");
}

TEST(DisplayMatrix, NamesAreSizedByKind) {
  TD_DisplayMatrix m;
  m.FDisplayKind = gdBetweenGroupMean;
  // The call has no effect for this kind, so setting a taxon name afterwards is an index error.
  m.SetNoOfTaxa(3);  // only pairwise tables have taxa
  EXPECT_EQ(m.NoOfTaxa(), 0);
  try {
    m.SetTaxonName(0, "a");
    FAIL() << "no error";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(
        e.what(),
        "Error, Attempting to access an index above the number of elements in FTaxonNames, set the size first.");
  }
  m.SetNoOfGps(2);
  m.SetGpName(1, "north");
  EXPECT_EQ(m.GetGpName(1), "north");
  EXPECT_THROW(m.SetGpName(2, "x"), EZovaError);
  // Pairwise group names are per taxon, sized with the taxa.
  TD_DisplayMatrix p;
  p.FDisplayKind = gdPairwise;
  p.SetNoOfTaxa(3);
  // The count of 5 does not resize the names: there stay three, one for each taxon.
  p.SetNoOfGps(5);
  EXPECT_EQ(p.GpNames().Count(), 3);
}

TEST(DisplayMatrix, MovingRowsShiftsTheOthers) {
  // From and To are shown positions starting at 1. The row lands exactly on To and the rows
  // between shift by one: moving 3 to 1 turns 0, 1, 2, 3 into 2, 0, 1, 3. A target past the last
  // row, as in 1 to 5, changes nothing.
  const struct {
    int From, To;
    std::vector<int32_t> Order;
  } cases[] = {
      {3, 1, {2, 0, 1, 3}}, {1, 3, {1, 2, 0, 3}}, {2, 2, {0, 1, 2, 3}}, {4, 1, {3, 0, 1, 2}}, {1, 5, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    auto m = PairwiseMatrix({"a", "b", "c", "d"}, PairCode);
    m->Initialize();
    m->MoveRow(c.From, c.To);
    EXPECT_EQ(m->CurSet(), c.Order) << c.From << "->" << c.To;
    // The lookup is the inverse of the order: it takes a taxon number and returns its shown
    // position from 0.
    EXPECT_EQ(m->FindInCurSet(c.Order[0]), 0);
    m->SortItem();
    EXPECT_EQ(m->CurSet(), (std::vector<int32_t>{0, 1, 2, 3}));
  }
  auto m = PairwiseMatrix({"a", "b"}, PairCode);
  m->Initialize();
  EXPECT_EQ(m->FindInCurSet(7), -1);
  // A taxon may stand in the order only once.
  EXPECT_THROW(m->SetCurSet({0, 0}), EZovaError);
}

TEST(DisplayMatrix, DistanceSortComparesNearEqualDistancesByName) {
  // A gap of 1e-13 counts as equal and the names decide, so beta sorts after Alpha. A gap of 1e-11
  // is a real difference, so a comes before c although aaa is the smaller name.
  const TPairwiseDist a(0, 0, 0.1, "beta"), b(1, 0, 0.1 + 1e-13, "Alpha"), c(2, 0, 0.1 + 1e-11, "aaa");
  EXPECT_GT(ComparePairwiseDists(a, b), 0);
  EXPECT_LT(ComparePairwiseDists(b, a), 0);
  EXPECT_LT(ComparePairwiseDists(a, c), 0);
  EXPECT_EQ(ComparePairwiseDists(a, a), 0);
  // Group names compare without regard to case: North sorts after east, which a plain byte
  // comparison would reverse, and it equals north.
  const TStringList lines{"t1=North", "t2=east", "t3=north"};
  EXPECT_GT(CompareGroups(lines, 0, 1), 0);
  EXPECT_EQ(CompareGroups(lines, 0, 2), 0);
}

TEST(DisplayMatrix, OverallAverageIsTheMeanOfTheValidValues) {
  auto m = PairwiseMatrix({"a", "b", "c"}, [](int i, int j) { return i == 2 && j == 1 ? InvalidDistValue : 0.0; });
  m->Initialize();
  EXPECT_EQ(m->GetAvgAll(), 0.0);  // only zeros
  // The fourth taxon has only missing pairs. The valid ones are 1, 2 and 3, so the mean is 2,
  // whichever triangle shows the distances.
  auto mixed = PairwiseMatrix({"a", "b", "c", "d"}, [](int i, int j) { return i == 3 ? InvalidDistValue : i + j; });
  mixed->Initialize();
  EXPECT_DOUBLE_EQ(mixed->GetAvgAll(), (1 + 2 + 3) / 3.0);
  mixed->isDataLowerLeft = false;
  EXPECT_DOUBLE_EQ(mixed->GetAvgAll(), (1 + 2 + 3) / 3.0);
  auto none = PairwiseMatrix({"a", "b"}, [](int, int) { return InvalidDistValue; });
  none->Initialize();
  // With nothing to average the result is the sentinel, which keeps it apart from a true mean of
  // 0.
  EXPECT_EQ(none->GetAvgAll(), InvalidDistValue);
}

// ---- Group averages ----

struct TWoodmouse {
  std::vector<std::string> Names, Groups;
  // Keyed by taxon numbers from 0 with the larger first, as the table builder asks for them.
  std::map<std::pair<int, int>, double> D;
  std::map<std::string, double> Expected;  // "within G1", "between G2 G1", "net G2 G1"
};

// The first file holds a count, that many lines of name, tab and group, then triples of i, j and
// distance up to its end. The second holds one mean per line, with one or two group names before
// the value.
TWoodmouse ReadWoodmouse() {
  TWoodmouse w;
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/results/woodmouse_raw_pairwise.txt");
  int n = 0;
  in >> n;
  std::string line;
  // Reading the count leaves its line end in the stream. Without this call the first name would be
  // empty and the last name line would be read as distances.
  std::getline(in, line);
  for (int i = 0; i < n; ++i) {
    std::getline(in, line);
    const size_t tab = line.find('\t');
    w.Names.push_back(line.substr(0, tab));
    w.Groups.push_back(line.substr(tab + 1));
  }
  int i = 0, j = 0;
  double d = 0;
  while (in >> i >> j >> d) w.D[{i, j}] = d;
  std::ifstream means(std::string(ZOVA_TEST_DATA_DIR) + "/results/woodmouse_group_means.txt");
  while (std::getline(means, line)) {
    std::istringstream s(line);
    std::string kind, a, b;
    s >> kind >> a;
    // A within mean belongs to one group, so its second name stays empty and is left out of the
    // key.
    if (kind != "within") s >> b;
    double v = 0;
    s >> v;
    w.Expected[kind + " " + a + (b.empty() ? "" : " " + b)] = v;
  }
  return w;
}

TEST(DisplayMatrixGroups, MeansEqualTheBlockMeansOfApeRawDistances) {
  const TWoodmouse w = ReadWoodmouse();
  ASSERT_EQ(w.Names.size(), 15u);
  // Three groups give three within, three between and three net means. The assertion also stops
  // the test here when the data files could not be read.
  ASSERT_EQ(w.Expected.size(), 9u);
  auto m = PairwiseMatrix(
      w.Names,
      [&](int i, int j) {
        return w.D.at({i, j});
      },
      w.Groups);
  m->Initialize();
  // Shown in another order: the means do not change.
  m->MoveRow(15, 1);
  m->MoveRow(7, 2);
  for (TDistType kind : {gdWithinGroupMean, gdBetweenGroupMean, gdNetGroupMean}) {
    TStringList names;
    TDistanceMatrix means, counts;
    std::vector<double> within;
    m->GetGpsAvg(kind, names, means, counts, within);
    ASSERT_EQ(names.Count(), 3);
    // Groups are looked up by name because the moved rows may change the order in which they are
    // listed.
    auto index = [&](const std::string& g) { return names.IndexOf(g); };
    if (kind != gdBetweenGroupMean) {
      for (const char* g : {"G1", "G2", "G3"})
        EXPECT_NEAR(within[static_cast<size_t>(index(g))], w.Expected.at(std::string("within ") + g), 1e-12) << g;
    }
    if (kind == gdWithinGroupMean) continue;
    const char* prefix = kind == gdNetGroupMean ? "net " : "between ";
    for (auto [a, b] : {std::pair{"G2", "G1"}, {"G3", "G1"}, {"G3", "G2"}}) {
      // Only the lower triangle is read, so the larger index has to come first.
      const int hi = std::max(index(a), index(b)), lo = std::min(index(a), index(b));
      EXPECT_NEAR(means[hi][lo], w.Expected.at(std::string(prefix) + a + " " + b), 1e-12) << prefix << a << b;
      if (kind == gdBetweenGroupMean) {
        // The counts are the pairs behind each mean: 5 * 5 = 25 for G2 and G1, and 4 * 5 = 20 for
        // G3 with either of the others.
        const int sizeA = std::string(a) == "G3" ? 4 : 5, sizeB = 5;
        EXPECT_EQ(counts[hi][lo], sizeA * sizeB);
      }
    }
  }
}

TEST(DisplayMatrixGroups, AZeroWithinMeanIsValidAndALoneTaxonHasNone) {
  // g1: identical pair (within 0); g2: a pair at 0.2; g3: one taxon.
  const std::vector<std::string> groups{"g1", "g1", "g2", "g2", "g3"};
  auto m = PairwiseMatrix(
      {"a", "b", "c", "d", "e"},
      [](int i, int j) {
        if (i == 1 && j == 0) return 0.0;
        if (i == 3 && j == 2) return 0.2;
        return 0.5;
      },
      groups);
  m->Initialize();
  TStringList names;
  TDistanceMatrix means, counts;
  std::vector<double> within;
  m->GetGpsAvg(gdNetGroupMean, names, means, counts, within);
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(within[0], 0.0);
  EXPECT_DOUBLE_EQ(within[1], 0.2);
  EXPECT_EQ(within[2], InvalidDistValue);
  // A net mean is the between mean less the average of the two within means: 0.5 - (0.0 + 0.2) / 2
  // = 0.4. The lone taxon of g3 has no within mean, so both net means with g3 are missing.
  EXPECT_DOUBLE_EQ(means[1][0], 0.5 - (0.0 + 0.2) / 2);
  EXPECT_EQ(means[2][0], InvalidDistValue);
  EXPECT_EQ(means[2][1], InvalidDistValue);
}

TEST(DisplayMatrixGroups, MoreGroupsThanTheTableHoldsIsAnError) {
  // The last argument sets the table's group count to 2 in place of the three groups the names
  // give.
  auto m = PairwiseMatrix({"a", "b", "c"}, PairCode, {"x", "y", "z"}, {}, 2);
  m->Initialize();
  TStringList names;
  TDistanceMatrix means, counts;
  std::vector<double> within;
  try {
    m->GetGpsAvg(gdBetweenGroupMean, names, means, counts, within);
    FAIL() << "no error";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "The taxa belong to more groups (3) than the table was made for (2)");
  }
  // The error comes before any means are handed back.
  EXPECT_FALSE(means.Assigned());
  // Taxa without a group take no part.
  auto some = PairwiseMatrix({"a", "b", "c", "d"}, PairCode, {"x", "", "y", "x"}, {}, 2);
  some->Initialize();
  // The list was also passed to the refused call, so it is emptied before the count of 2 is
  // checked.
  names.Clear();
  some->GetGpsAvg(gdBetweenGroupMean, names, means, counts, within);
  EXPECT_EQ(names.Count(), 2);
  // Group x holds taxa 0 and 3 and group y holds taxon 2, so the pairs are 2.0 and 3.2 and the
  // mean is 2.6.
  EXPECT_DOUBLE_EQ(means[1][0], (PairCode(2, 0) + PairCode(3, 2)) / 2);
}

// ---- Missing distances ----

TEST(DisplayMatrixInvalid, PagesListEveryMissingPairOnceAndTheSummaryNamesShownRows) {
  // 25 taxa: pairs (i, j) with (i + j) % 5 != 0 and j < 22 are missing (238 pairs).
  const int n = 25;
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("t" + std::to_string(i));
  int expected = 0;
  auto missing = [](int i, int j) { return (i + j) % 5 != 0 && j < 22; };
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) expected += missing(i, j);
  // These bounds make sure that the list takes two full pages of 100 and a shorter third.
  ASSERT_GT(expected, 200);
  ASSERT_LT(expected, 300);
  auto m = PairwiseMatrix(names, [&](int i, int j) { return missing(i, j) ? InvalidDistValue : 0.1; });
  m->Initialize();
  m->MoveRow(n, 1);  // the last taxon is shown first

  // The cursor keeps the place between calls, and the counts build up over the pages, so the same
  // objects must go to every call.
  TInvalidPairsCursor cursor;
  std::vector<int32_t> counts;
  TStringList lines;
  std::vector<int> pageSizes;
  bool more = true;
  while (more) {
    const int before = lines.Count();
    more = m->CreateListOfInvalidDistances(cursor, counts, lines);
    pageSizes.push_back(lines.Count() - before);
  }
  EXPECT_EQ(pageSizes, (std::vector<int>{100, 100, expected - 200}));
  std::set<std::string> seen;
  for (int k = 0; k < lines.Count(); ++k) EXPECT_TRUE(seen.insert(lines[k]).second) << lines[k];
  // Display positions: taxon t24 is row 1 now.
  int missingOfFirstRow = 0;
  // Of the 22 partners, 1, 6, 11, 16 and 21 give a sum divisible by 5, which leaves 17 missing
  // pairs for t24.
  for (int j = 0; j < 22; ++j) missingOfFirstRow += missing(24, j);
  EXPECT_EQ(counts[0], missingOfFirstRow);

  // The summary goes in front of the pair lines already in the list, one line for each shown row
  // with a count above zero.
  m->CreateInvalidDistanceSummary(counts, lines);
  EXPECT_EQ(lines[0], std::to_string(missingOfFirstRow) + " invalid distances for [1] t24");
  const int rowsWithMissing =
      static_cast<int>(std::count_if(counts.begin(), counts.end(), [](int c) { return c > 0; }));
  EXPECT_EQ(lines.Count(), expected + rowsWithMissing);
  EXPECT_EQ(lines[rowsWithMissing], "2,1");  // the pair lines follow the summary

  auto clean = PairwiseMatrix({"a", "b", "c"}, PairCode);
  clean->Initialize();
  TInvalidPairsCursor start;
  TStringList none;
  EXPECT_FALSE(clean->CreateListOfInvalidDistances(start, counts, none));
  EXPECT_TRUE(none.IsEmpty());
}

TEST(DisplayMatrix, PublishesTheTriangleAndMissingValuesToCaptions) {
  auto m = PairwiseMatrix({"a", "b", "c"}, [](int i, int j) { return i == 2 && j == 1 ? InvalidDistValue : 0.1; });
  m->Initialize();
  const IPublishedProperties& p = *m;
  EXPECT_EQ(p.PublishedClassName(), "TD_DisplayMatrix");
  EXPECT_EQ(p.PublishedPropertyNames(), (std::vector<std::string>{"isDataLowerLeft", "HasInvalidData"}));
  EXPECT_EQ(p.GetPublishedValue("isDataLowerLeft")->AsText(), "True");
  EXPECT_EQ(p.GetPublishedValue("HasInvalidData")->Kind(), TPropertyKind::pkBoolean);
  EXPECT_TRUE(p.GetPublishedValue("HasInvalidData")->AsBoolean());
  m->isDataLowerLeft = false;
  // The value is read again through the interface, so it follows the change made on the table.
  // Property names match by exact case.
  EXPECT_EQ(p.GetPublishedValue("isDataLowerLeft")->OrdinalOf("False"), 0);
  EXPECT_FALSE(p.GetPublishedValue("isDataLowerLeft")->AsBoolean());
  EXPECT_FALSE(p.GetPublishedValue("isdatalowerleft").has_value());
  EXPECT_FALSE(p.PublishesProperty("FTitle"));
}

TEST(VisualStatus, PrecisionStaysWithinZeroToTen) {
  TVS_DisplayMatrix vs;
  EXPECT_EQ(vs.FPrecision, 5);
  // Eight steps up from 5 would reach 13 and twelve steps down from 10 would reach -2; both stop
  // at the limit.
  for (int i = 0; i < 8; ++i) vs.IncPrecision();
  EXPECT_EQ(vs.FPrecision, 10);
  for (int i = 0; i < 12; ++i) vs.DecPrecision();
  EXPECT_EQ(vs.FPrecision, 0);
  std::vector<std::string> seen;
  vs.OnStatusBarTextChange = [&](int32_t i, const std::string& t) { seen.push_back(std::to_string(i) + t); };
  EXPECT_EQ(vs.StatusBarText(1), " ");
  vs.SetStatusBarText(1, "[1,2]");
  // One entry shows that reading the text did not call the handler and that setting it called it
  // once, with the panel index and the new text.
  EXPECT_EQ(seen, std::vector<std::string>{"1[1,2]"});
}

}  // namespace
}  // namespace zova
