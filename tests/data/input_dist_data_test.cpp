/*
 * Checks the distance data set: cell access, the displayed taxa, overall and group means, and the
 * exports as matrices, pairs, a single column or a workbook. MakeDist turns a small table of named
 * pairs into full rows, adds the taxa and initialises the data, and most tests then compare
 * results worked out by hand. Unselected taxa keep their rows but are left out of means and
 * exports. Exported files are also read back by an independent reader where one is installed;
 * those steps come after the plain text checks, because the skip macro ends the test there.
 */
#include "data/input_dist_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/version.h"
#include "data/data_writers_test_support.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using test::FileLines;
using test::ReadExport;

// One taxon of a test set. The name is also used to look up pairs, and a taxon with Used false is
// added like the others and then unselected.
struct TTaxonDef {
  std::string Name;
  std::string Group = {};
  bool Used = true;
};

// Distances by pair of names ("a-b"); pairs not given are missing.
using TPairs = std::map<std::string, double>;

// Builds a full square of distances from pairs given once. Each pair is tried in both orders, so
// the rows agree with each other whichever way round it was written, and pairs not found become
// InvalidDistValue. NaN and negative values given by a test pass through unchanged.
std::unique_ptr<TD_InputDistdata> MakeDist(const std::vector<TTaxonDef>& Taxa, const TPairs& Pairs) {
  const int32_t n = static_cast<int32_t>(Taxa.size());
  auto data = std::make_unique<TD_InputDistdata>();
  for (int32_t i = 0; i < n; ++i) {
    // Rows have n cells from the start, including those for taxa not added yet, because cell k
    // refers to the taxon at final position k.
    PArrayOfDouble row = NewDistArray(n);
    for (int32_t k = 0; k < n; ++k) {
      if (k == i) continue;
      // For row b and column a the key b-a is tried first and then a-b. Names should therefore
      // contain no hyphen that could make two keys equal.
      auto it = Pairs.find(Taxa[static_cast<size_t>(i)].Name + "-" + Taxa[static_cast<size_t>(k)].Name);
      if (it == Pairs.end())
        it = Pairs.find(Taxa[static_cast<size_t>(k)].Name + "-" + Taxa[static_cast<size_t>(i)].Name);
      row[static_cast<size_t>(k)] = it == Pairs.end() ? InvalidDistValue : it->second;
    }
    TOtuInfo* info =
        data->AddTaxon(Taxa[static_cast<size_t>(i)].Name, std::move(row), Taxa[static_cast<size_t>(i)].Group);
    // AddTaxon keeps the record and returns a pointer to it, so the selection can still be set
    // before Initialize runs.
    info->IsUsed = Taxa[static_cast<size_t>(i)].Used;
  }
  data->Initialize();
  return data;
}

class InputDistDataTest : public ::testing::Test {
 protected:
  // Records messages instead of showing them, so a test can check which ones appeared, or that
  // none did.
  TScopedRecordingDialogs Dialogs;
  // Holds the exported files of one test.
  test::TTempDir Dir;
};

// The grid shows the lower triangle. Diagonal, upper and out-of-range cells give InvalidDistValue
// without being reported as missing; a pair inside the triangle with no distance is. A NaN
// distance is passed on as it is and does not count as missing.
TEST_F(InputDistDataTest, GridCellsReportDiagonalUpperAndMissingCells) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto data = MakeDist({{"a"}, {"b"}, {"c"}}, {{"a-b", 0.25}, {"a-c", InvalidDistValue}, {"b-c", nan}});
  struct TCase {
    int32_t Row, Col;
    double Value;  // NaN: expect NaN
    bool Missing;
  };
  const TCase cases[] = {
      {1, 0, 0.25, false},
      {0, 1, InvalidDistValue, false},
      {1, 1, InvalidDistValue, false},
      {2, 0, InvalidDistValue, true},
      {2, 1, nan, false},
      {3, 0, InvalidDistValue, false},
      {-1, 0, InvalidDistValue, false},
  };
  for (const TCase& c : cases) {
    // Starts as the opposite of the expected flag, so a call that leaves it unwritten fails the
    // check.
    bool missing = !c.Missing;
    const double v = data->CellContent(c.Row, c.Col, missing);
    // NaN is unequal to itself, so EXPECT_EQ could not confirm it.
    if (std::isnan(c.Value))
      EXPECT_TRUE(std::isnan(v));
    else
      EXPECT_EQ(v, c.Value) << c.Row << "," << c.Col;
    EXPECT_EQ(missing, c.Missing) << c.Row << "," << c.Col;
  }
  EXPECT_EQ(data->GetColName(0), "1");
  EXPECT_EQ(data->GetTaxaName(2), "c");
  EXPECT_FALSE(data->GetTaxaUsed(3));
  // Neither the missing pair nor the NaN one takes part in the maximum.
  EXPECT_EQ(data->GetMaxDistance(), 0.25);
}

// Of five taxa, b and d are unselected and e is hidden, which leaves a and c. Row 1 of the grid is
// then c, so display rows are positions in the displayed list and not in the full list of taxa.
TEST_F(InputDistDataTest, SelectedTaxaOnlyHidesUnselectedAndHiddenTaxa) {
  auto data = MakeDist({{"a"}, {"b", "", false}, {"c"}, {"d", "", false}, {"e"}}, {{"a-b", 1}});
  data->GetOtuInfos()->GetOtuInfo(4)->IsHidden = true;
  data->ViewState().DispSelTaxaItem = true;
  data->UpdateDispTaxaList();
  ASSERT_EQ(data->GetDispTaxaList()->Count(), 2);
  EXPECT_EQ(data->ViewState().NoOfSelTaxa, 2);
  EXPECT_EQ(data->GetTaxaName(1), "c");
  data->ViewState().DispSelTaxaItem = false;
  data->UpdateDispTaxaList();
  EXPECT_EQ(data->GetDispTaxaList()->Count(), 5);
  // The installed explorer's view state is the one read and written.
  TDistExplorerView explorer;
  explorer.DispSelTaxaItem = true;
  VS_DistDataExplorer = &explorer;
  data->UpdateDispTaxaList();
  // The global pointer refers to a local object and must be cleared before that object goes out of
  // scope. The calls below read what the last update stored.
  VS_DistDataExplorer = nullptr;
  EXPECT_EQ(explorer.NoOfSelTaxa, 2);
  EXPECT_EQ(data->GetDispTaxaList()->Count(), 2);
}

// Moving c to the front must not separate taxa from their distances: position 0 against 1 is now
// c-a, which is 2, and position 2 against 0 is b-c, which is 3.
TEST_F(InputDistDataTest, RowsFollowTheirTaxaWhenTheListIsReordered) {
  auto data = MakeDist({{"a"}, {"b"}, {"c"}}, {{"a-b", 1}, {"a-c", 2}, {"b-c", 3}});
  data->GetOtuInfos()->Move(2, 0);  // c, a, b
  EXPECT_EQ(data->GetDistance(0, 1), 2);
  EXPECT_EQ(data->GetDistance(2, 0), 3);
  TOtuInfoList taxa{data->GetOtuInfos()->GetOtuInfo(2), data->GetOtuInfos()->GetOtuInfo(0),
                    data->GetOtuInfos()->GetOtuInfo(1)};  // b, c, a
  PDistanceMatrix m = NewDistMatrix(3, false);
  // The matrix is filled in the order of the list passed in, which may differ from that of the
  // data set. With b, c, a the cell [1][0] is c against b, and the lower triangle is what gets
  // written.
  data->PrepareDataForAnalysis(m, taxa);
  EXPECT_EQ(m[1][0], 3);  // c-b
  EXPECT_EQ(m[2][0], 1);  // a-b
  EXPECT_EQ(m[2][1], 2);  // a-c
  EXPECT_EQ(m[0][0], 0);  // the diagonal is the caller's

  // The caller supplies the matrix. An empty one, or one of 2 rows for 3 taxa, is refused instead
  // of being enlarged.
  PDistanceMatrix none;
  try {
    data->PrepareDataForAnalysis(none, taxa);
    FAIL();
  } catch (const EZovaError& E) {
    EXPECT_STREQ(E.what(), "Caller function did not send enough memory.");
  }
  PDistanceMatrix small = NewDistMatrix(2, false);
  EXPECT_THROW(data->PrepareDataForAnalysis(small, taxa), EZovaError);
}

// Matches are parts of names in any case, and the search includes its starting position. From 1
// forwards, alpha finds Alphabet at 2; backwards it finds Alpha at 0. A start past the last taxon
// finds nothing.
TEST_F(InputDistDataTest, FindTaxonSearchesNamesBothWays) {
  auto data = MakeDist({{"Alpha"}, {"beta"}, {"Alphabet"}}, {});
  EXPECT_EQ(data->FindTaxon("ALPHA", 0, true), 0);
  EXPECT_EQ(data->FindTaxon("alpha", 1, true), 2);
  EXPECT_EQ(data->FindTaxon("alpha", 1, false), 0);
  EXPECT_EQ(data->FindTaxon("gamma", 0, true), -1);
  EXPECT_EQ(data->FindTaxon("alpha", 3, true), -1);
  EXPECT_EQ(TD_InputDistdata::GetMaxRowNameLen(TStringList{}), -1);
  EXPECT_EQ(TD_InputDistdata::GetMaxRowNameLen(TStringList{"ab", "abcd"}), 4);
}

TEST_F(InputDistDataTest, OverallMeanSkipsMissingValuesAndUnselectedTaxa) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto data = MakeDist({{"a"}, {"b"}, {"c"}, {"d", "", false}, {"e"}},
                       {{"a-b", 0.1}, {"a-c", 0.2}, {"b-c", 0.3}, {"a-d", 9}, {"a-e", -1}, {"b-e", nan}});
  // The mean is (0.1 + 0.2 + 0.3) / 3 = 0.2. The large a-d value drops out with the unselected d,
  // a-e because it is negative, b-e because it is NaN, and c-e and d's other pairs were never
  // given.
  EXPECT_NEAR(data->GetAvgAll(), 0.2, 1e-15);
  // No usable pair: missing, not a division by zero.
  auto lonely = MakeDist({{"a"}, {"b"}}, {});
  EXPECT_EQ(lonely->GetAvgAll(), InvalidDistValue);
  // Every usable distance 0: the mean is 0, though the largest distance is 0.
  auto zeros = MakeDist({{"a"}, {"b"}, {"c"}}, {{"a-b", 0}, {"a-c", 0}, {"b-c", 0}});
  EXPECT_EQ(zeros->GetMaxDistance(), 0);
  EXPECT_EQ(zeros->GetAvgAll(), 0);
}

// Two groups of two, a taxon without group and an unselected member of g1.
std::unique_ptr<TD_InputDistdata> GroupedData() {
  // The distances of 5 to f and of 0.9 to e act as markers: if the unselected f or the ungrouped e
  // were let in, the group means would move visibly. With f, the mean within g1 would be (0.1 + 5)
  // / 2 = 2.55 instead of 0.1.
  return MakeDist({{"a", "g1"}, {"b", "g1"}, {"c", "g2"}, {"d", "g2"}, {"e"}, {"f", "g1", false}}, {{"a-b", 0.1},
                                                                                                    {"c-d", 0.3},
                                                                                                    {"a-c", 0.5},
                                                                                                    {"a-d", 0.7},
                                                                                                    {"b-c", 0.6},
                                                                                                    {"b-d", 0.8},
                                                                                                    {"a-e", 0.9},
                                                                                                    {"b-e", 0.9},
                                                                                                    {"a-f", 5},
                                                                                                    {"c-f", 5}});
}

TEST_F(InputDistDataTest, GroupMeansWithinBetweenAndNet) {
  auto data = GroupedData();
  // Each kind of request fills its own result: within means leave the between matrix unassigned,
  // and between means leave the within list empty. Callers have to read the part that fits the
  // kind they asked for.
  auto within = data->GetAvgGps(gdWithinGroupMean);
  ASSERT_EQ(within->NoOfGps, 2);
  EXPECT_EQ(within->GpNames->ToVector(), (std::vector<std::string>{"g1", "g2"}));
  EXPECT_NEAR(within->WithinGpMeans[0], 0.1, 1e-15);
  EXPECT_NEAR(within->WithinGpMeans[1], 0.3, 1e-15);
  EXPECT_FALSE(within->BetweenGpMeans.Assigned());
  EXPECT_EQ(within->Caption, VER_ZOVA_WIN_CAPTION_PREFIX() + ": Avg. distance within groups");

  auto between = data->GetAvgGps(gdBetweenGroupMean);
  // The four pairs across the groups give (0.5 + 0.7 + 0.6 + 0.8) / 4 = 0.65. The value is read
  // from the lower triangle, with the later group as the row.
  EXPECT_NEAR(between->BetweenGpMeans[1][0], 0.65, 1e-15);
  EXPECT_TRUE(between->WithinGpMeans.empty());
  EXPECT_EQ(between->Caption, "Z12: Avg. distance between groups");

  auto net = data->GetAvgGps(gdNetGroupMean);
  // The net distance is the between mean less the average of the two within means: 0.65 - (0.1 +
  // 0.3) / 2 = 0.45.
  EXPECT_NEAR(net->BetweenGpMeans[1][0], 0.65 - 0.2, 1e-15);
  EXPECT_EQ(net->Caption, "Z12: Avg. net distance between groups");
}

TEST_F(InputDistDataTest, GroupMeansWithoutUsablePairsAreMissing) {
  // {a, b} and {c}: group 1 has no pair.
  auto data = MakeDist({{"a", "x"}, {"b", "x"}, {"c", "y"}}, {{"a-b", 0.4}, {"a-c", 1}, {"b-c", 1}});
  auto within = data->GetAvgGps(gdWithinGroupMean);
  EXPECT_NEAR(within->WithinGpMeans[0], 0.4, 1e-15);
  EXPECT_EQ(within->WithinGpMeans[1], InvalidDistValue);

  // A group whose within mean is 0 gives no net distance.
  auto same = MakeDist({{"a", "x"}, {"b", "x"}, {"c", "y"}, {"d", "y"}},
                       {{"a-b", 0}, {"c-d", 0.2}, {"a-c", 1}, {"a-d", 1}, {"b-c", 1}, {"b-d", 1}});
  EXPECT_EQ(same->GetAvgGps(gdNetGroupMean)->BetweenGpMeans[1][0], InvalidDistValue);

  // Two groups with no usable pair between them: the between mean and the
  // net distance are both missing.
  auto apart = MakeDist({{"a", "x"}, {"b", "x"}, {"c", "y"}, {"d", "y"}}, {{"a-b", 0.2}, {"c-d", 0.4}});
  EXPECT_EQ(apart->GetAvgGps(gdBetweenGroupMean)->BetweenGpMeans[1][0], InvalidDistValue);
  EXPECT_EQ(apart->GetAvgGps(gdNetGroupMean)->BetweenGpMeans[1][0], InvalidDistValue);
}

// Ape and ape have to merge, so that a-b is a distance within a group. Kept apart, they would give
// three groups, two of them with a single taxon and no within mean.
TEST_F(InputDistDataTest, GroupNamesThatDifferInCaseAreOneGroup) {
  auto data = MakeDist({{"a", "Ape"}, {"b", "ape"}, {"c", "Bat"}, {"d", "Bat"}},
                       {{"a-b", 0.2}, {"c-d", 0.4}, {"a-c", 1}, {"a-d", 1}, {"b-c", 1}, {"b-d", 1}});
  auto within = data->GetAvgGps(gdWithinGroupMean);
  ASSERT_EQ(within->NoOfGps, 2);
  EXPECT_EQ(within->GpNames->Count(), 2);
  EXPECT_NEAR(within->WithinGpMeans[0], 0.2, 1e-15);
  EXPECT_NEAR(within->WithinGpMeans[1], 0.4, 1e-15);
}

// Within means need one group and at least two grouped taxa; between and net means need two
// groups. In the last case b has no group, so the data hold two taxa but just one that counts.
TEST_F(InputDistDataTest, GroupMeansRefuseTooFewGroupsOrTaxa) {
  struct TCase {
    std::vector<TTaxonDef> Taxa;
    TDistType Kind;
    int32_t Code;
    const char* Message;
  };
  const TCase cases[] = {
      {{{"a"}, {"b"}}, gdWithinGroupMean, 4512, "At least one group must be defined and selected."},
      {{{"a", "x"}, {"b", "x"}}, gdBetweenGroupMean, 4512, "At least two groups must be defined and selected."},
      {{{"a", "x"}, {"b", "x"}}, gdNetGroupMean, 4512, "At least two groups must be defined and selected."},
      {{{"a", "x"}, {"b"}}, gdWithinGroupMean, 4513, "At least two taxa need to be selected."},
  };
  for (const TCase& c : cases) {
    auto data = MakeDist(c.Taxa, {{"a-b", 1}});
    try {
      data->GetAvgGps(c.Kind);
      // ADD_FAILURE notes the missing error and lets the remaining cases run.
      ADD_FAILURE() << c.Message;
    } catch (const EZovaError& E) {
      EXPECT_STREQ(E.what(), c.Message);
      EXPECT_EQ(E.HelpContext(), c.Code);
    }
  }
}

// Changes the format alone. The tests rely on the other defaults, among them the lower-left
// triangle and 4 decimals.
TDistExportOptions ExportOptions(TOutputFileType Format) {
  TDistExportOptions o;
  o.OutputFormat = Format;
  return o;
}

TEST_F(InputDistDataTest, OwnFormatExportReadsBack) {
  auto data = MakeDist({{"a", "g"}, {"b b"}, {"c"}, {"skipped", "", false}},
                       {{"a-b b", 0.1}, {"a-c", 0.25}, {"b b-c", 0.3}, {"a-skipped", 7}});
  TDistExportOptions o = ExportOptions(ExportZova);
  o.Title = "T";
  o.IsPairsInColumns = true;  // never pairs in the own format
  auto lines = data->WriteExportToFile(o);
  // The head is cut out with begin() + 10, which is valid only if there are that many lines, so
  // the test stops here otherwise.
  ASSERT_GE(lines->Count(), 10);
  const std::vector<std::string> all = lines->ToVector();
  const std::vector<std::string> head(all.begin(), all.begin() + 10);
  // The unselected taxon is gone from both the names and the count, the blank in b b is written as
  // an underscore, and the group becomes a label command. Row 1 has no numbers, since nothing lies
  // left of its diagonal.
  EXPECT_EQ(head, (std::vector<std::string>{
                      "#ZOVA", "!Title T;", "!Format DataType=Distance DataFormat=LowerLeft NTaxa=3;", "",
                      "[1] #a_{group=g}", "[2] #b_b", "[3] #c", "", "[         1       2       3 ]", "[1]          "}));
  EXPECT_EQ(lines->Get(10), "[2]   0.1000         ");
  EXPECT_EQ(lines->Get(11), "[3]   0.2500  0.3000         ");
  const std::string file = Dir / "dist.zov";
  lines->SaveToFile(file);
  ZOVA_SKIP_WITHOUT_READER("");
  const nlohmann::json got = ReadExport("zova-dist", file);
  EXPECT_EQ(got["names"].get<std::vector<std::string>>(), (std::vector<std::string>{"a_{group=g}", "b_b", "c"}));
  EXPECT_EQ(got["matrix"][2][0], 0.25);
  // The file holds this pair in row 3, column 2; the reader fills in both triangles, so it can be
  // looked up from the other side too.
  EXPECT_EQ(got["matrix"][1][2], 0.3);
}

TEST_F(InputDistDataTest, MatrixBlocksInBothTriangles) {
  std::vector<TTaxonDef> taxa;
  TPairs pairs;
  for (char a = 'a'; a <= 'e'; ++a) {
    taxa.push_back({std::string(1, a)});
    // A distance encodes its own place: row index plus a tenth of the column index, so d against c
    // is 3 + 2 / 10 = 3.2. A value printed in the wrong cell shows up at once.
    for (char b = 'a'; b < a; ++b) pairs[std::string(1, a) + "-" + std::string(1, b)] = (a - 'a') + (b - 'a') / 10.0;
  }
  auto data = MakeDist(taxa, pairs);
  // The row numbers of each block.
  auto blocks = [&](bool LowerLeft, int32_t PerBlock) {
    TDistExportOptions o = ExportOptions(ExportText);
    o.IsLowerLeft = LowerLeft;
    o.ColsPerBlock = PerBlock;
    std::vector<std::string> rows;
    std::string current;
    for (const std::string& line : data->WriteExportToFile(o)->ToVector()) {
      // A line opening with a bracket and a blank is a block's column header and starts a new
      // group. Matrix rows have a one-digit number in brackets and no name mark; that test is
      // enough for the five taxa here.
      if (line.rfind("[ ", 0) == 0) {
        if (!current.empty()) rows.push_back(current);
        current = "|";
      } else if (line.size() > 2 && line[0] == '[' && line[2] == ']' && line.find('#') == std::string::npos) {
        current += line.substr(1, 1);
      }
    }
    rows.push_back(current);
    return rows;
  };
  // With two columns per block and the lower triangle, a block starts at the row of its first
  // column: columns 1-2 need rows 1 to 5, columns 3-4 rows 3 to 5, column 5 row 5. The upper
  // triangle instead ends each block at the row of its last column.
  EXPECT_EQ(blocks(true, 2), (std::vector<std::string>{"|12345", "|345", "|5"}));
  EXPECT_EQ(blocks(false, 2), (std::vector<std::string>{"|12", "|1234", "|12345"}));
  // Widths of 0 and 1 both give one undivided block.
  EXPECT_EQ(blocks(true, 0), (std::vector<std::string>{"|12345"}));
  EXPECT_EQ(blocks(true, 1), (std::vector<std::string>{"|12345"}));

  // Upper-right rows leave the cells left of the diagonal blank and read back.
  TDistExportOptions o = ExportOptions(ExportZova);
  o.IsLowerLeft = false;
  o.ColsPerBlock = 2;
  const std::string file = Dir / "upper.zov";
  data->WriteExportToFile(o)->SaveToFile(file);
  ZOVA_SKIP_WITHOUT_READER("");
  const nlohmann::json got = ReadExport("zova-dist", file);
  EXPECT_EQ(got["dataformat"], "UpperRight");
  EXPECT_DOUBLE_EQ(got["matrix"][0][4].get<double>(), 4.0);
  // The file holds the upper triangle, so finding d against c below the diagonal shows that the
  // reader mirrored it.
  EXPECT_DOUBLE_EQ(got["matrix"][3][2].get<double>(), 3.2);
}

TEST_F(InputDistDataTest, CellWidthsFollowTheLargestValueAndPrecision) {
  auto data = MakeDist({{"a"}, {"b"}, {"c"}}, {{"a-b", 123.4}, {"a-c", -0.5}, {"b-c", 2}});
  TDistExportOptions o = ExportOptions(ExportText);
  auto lines = data->WriteExportToFile(o)->ToVector();
  // 3 digits, a sign position, the point and 4 decimals.
  EXPECT_EQ(lines[7], "[2]   123.4000" + std::string(11, ' '));
  // The minus sign uses the reserved position, so the columns stay aligned. The trailing blanks
  // are the separator, the empty 9-wide diagonal cell and its own separator: 1 + 9 + 1 = 11.
  EXPECT_EQ(lines[8], "[3]    -0.5000    2.0000" + std::string(11, ' '));
  o.Precision = 0;
  lines = data->WriteExportToFile(o)->ToVector();
  // Without decimals the point goes as well, which leaves 3 digits and the sign position: 4
  // characters a cell.
  EXPECT_EQ(lines[7], "[2]   123" + std::string(6, ' '));
  // Negative values not allowed: "?" in the matrix, a number in text pairs,
  // "n/c" in spreadsheet pairs.
  o.Precision = 4;
  o.AllowNegative = false;
  lines = data->WriteExportToFile(o)->ToVector();
  // Without negative values the sign position is dropped too, so cells are 8 wide and the trailing
  // blanks come to 10. The mark stands at the left of its cell, and 2.0000 is still padded from
  // the left.
  EXPECT_EQ(lines[8], "[3]  ?          2.0000" + std::string(10, ' '));
  o.IsPairsInColumns = true;
  o.Title = "pairs";
  lines = data->WriteExportToFile(o)->ToVector();
  EXPECT_EQ(lines, (std::vector<std::string>{"Title: pairs", "", "Species 1Species 2Distance", "a b 123.4000",
                                             "a c -0.5000", "b c 2.0000"}));
  // The spreadsheet form starts at its header row; the title set above is not written.
  o.OutputFormat = ExportCSV;
  lines = data->WriteExportToFile(o)->ToVector();
  EXPECT_EQ(lines, (std::vector<std::string>{"Species 1,Species 2,Dist", "a,b,123.4000", "a,c,n/c", "b,c,2.0000"}));
}

TEST_F(InputDistDataTest, MatrixCellsAreTheFixedWidthNumbers) {
  // Values of many magnitudes, halves included, as C's printf writes them.
  auto printf = [](double Value, int32_t Width, int32_t Decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%*.*f", Width, Decimals, Value);
    return std::string(buffer);
  };
  std::vector<TTaxonDef> taxa;
  TPairs pairs;
  // Ten values for the ten pairs of five taxa, handed out row by row through k.
  const double values[] = {0.00005, 0.00015, 0.12345, 2.5, 1.0 / 3.0, 12.34565, 99.99995, 1234.5, -0.00005, -7.25};
  for (int i = 0; i < 5; ++i) taxa.push_back({std::string(1, static_cast<char>('a' + i))});
  int k = 0;
  for (int i = 1; i < 5; ++i)
    for (int j = 0; j < i; ++j) pairs[taxa[i].Name + "-" + taxa[j].Name] = values[k++];
  auto data = MakeDist(taxa, pairs);
  for (int32_t precision : {0, 3, 4, 7}) {
    TDistExportOptions o = ExportOptions(ExportText);
    o.Precision = precision;
    const auto lines = data->WriteExportToFile(o)->ToVector();
    // The widest value, 1234.5, has 4 digits, and a sign position makes 5. Decimals add their own
    // number and the point, so a precision of 4 gives 10.
    const int32_t W = precision == 0 ? 5 : 5 + precision + 1;
    for (int i = 1; i < 5; ++i) {
      std::string expected = "[" + std::to_string(i + 1) + "]  ";
      for (int j = 0; j < i; ++j) expected += printf(pairs[taxa[i].Name + "-" + taxa[j].Name], W, precision) + " ";
      // Matrix row i + 1 is at index 8 + i, after a leading line, five names, a blank line and the
      // column header. The comparison stops at the last number, so the blank diagonal cell plays
      // no part.
      EXPECT_EQ(lines[static_cast<size_t>(8 + i)].substr(0, expected.size()), expected) << precision;
    }
  }
}

TEST_F(InputDistDataTest, SmallExportsAndWorkbooks) {
  // One selected taxon: the header lines, the name and no block.
  auto one = MakeDist({{"a"}, {"b", "", false}}, {{"a-b", 1}});
  EXPECT_EQ(one->WriteExportToFile(ExportOptions(ExportText))->ToVector(),
            (std::vector<std::string>{"", "[1] #a", ""}));
  // A workbook is saved where asked and gives no lines.
  auto data = MakeDist({{"a"}, {"b"}, {"c"}}, {{"a-b", 0.5}, {"a-c", 0.25}, {"b-c", 0.125}});
  TDistExportOptions o = ExportOptions(ExportExelXML);
  o.SaveLocation = Dir / "dist.xlsx";
  EXPECT_TRUE(data->WriteExportToFile(o)->IsEmpty());
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const nlohmann::json wb = test::ReadWithIndependentReader("xlsx", o.SaveLocation);
  // Row and column count from 0, with names in column 0 and no header row. Cell (2, 2) is
  // therefore c against b, stored as the number 0.125 with a four-decimal display format.
  const nlohmann::json* cell = test::FindCell(wb["sheets"][0], 2, 2);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ((*cell)["v"], 0.125);
  EXPECT_EQ((*cell)["numfmt"], "0.0000");
  const nlohmann::json* name = test::FindCell(wb["sheets"][0], 1, 0);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ((*name)["v"], "b");
  // Spreadsheet pairs: one row per pair after the header row.
  o.OutputFormat = ExportCSV;
  o.IsPairsInColumns = true;
  // Three taxa make 3 * 2 / 2 = 3 pairs, plus the header row.
  EXPECT_EQ(data->WriteExportToFile(o)->Count(), 1 + 3);
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(InputDistDataTest, ColumnarExportNeverReadsTheUnwrittenDiagonal) {
  auto data = MakeDist({{"a"}, {"bb"}, {"c"}}, {{"a-bb", 0.5}, {"a-c", 0.25}, {"bb-c", 9}});
  TDistExportOptions o = ExportOptions(ExportText);
  o.IsColumnar = true;
  o.Title = "T";
  o.ColumnCaption = "Dist";
  // The column holds the distances to the first taxon, so a itself gets n/c and the 9 between bb
  // and c does not appear. Names are padded to the longest one.
  EXPECT_EQ(data->WriteExportToFile(o)->ToVector(),
            (std::vector<std::string>{"Title: T", "", "    Dist   ", "a   n/c     ", "bb   0.5000", "c    0.2500"}));
  // The first cell of row 0 of a lower-triangular matrix is its diagonal:
  // whatever it holds is not shown.
  PDistanceMatrix d = NewDistMatrix(2, false);
  d[0][0] = 99;
  d[1][0] = 1;
  TStringList names{"x", "y"};
  const auto lines = data->WriteColumnarData(o, &d, &names)->ToVector();
  for (const std::string& line : lines) EXPECT_EQ(line.find("99"), std::string::npos);
  // A square matrix is a column of values.
  PDistanceMatrix column = NewDistMatrix(2, true);
  // Here cell [0][0] is real data, so it must be printed. Index 3 is the first taxon, after the
  // title, a blank line and the caption.
  column[0][0] = 0.75;
  EXPECT_NE(data->WriteColumnarData(o, &column, &names)->Get(3).find("0.7500"), std::string::npos);
}

TEST_F(InputDistDataTest, WritersRefuseMissingInputs) {
  auto data = MakeDist({{"a"}, {"b"}}, {{"a-b", 1}});
  TStringList names{"a", "b"};
  PDistanceMatrix d = NewDistMatrix(2, false);
  const TDistExportOptions o = ExportOptions(ExportText);
  EXPECT_THROW(data->WritePairwiseData(o, nullptr, &names), EZovaError);
  EXPECT_THROW(data->WritePairwiseData(o, &d, nullptr), EZovaError);
  TStringList three{"a", "b", "c"};
  // Three names for a matrix of two rows would run past its end, so the counts have to agree.
  EXPECT_THROW(data->WritePairwiseData(o, &d, &three), EZovaError);
  // The one-column writer shows its errors instead.
  EXPECT_TRUE(data->WriteColumnarData(o, nullptr, &names)->IsEmpty());
  // The count is asserted first because the next check indexes the list.
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "No Distance Data Given, unable to export");
}

TEST_F(InputDistDataTest, ReadersGiveConsistentRows) {
  auto infos = std::make_unique<TAllOtuInfo>();
  infos->SetNoOfOtus(2);
  for (int32_t i = 0; i < 2; ++i) {
    auto info = std::make_unique<TOtuInfo>();
    // The Ids run against the positions: position 0 has Id 1 and position 1 has Id 0. Indexing a
    // row by position instead of Id would then read the wrong cell.
    info->Id = 1 - i;
    infos->SetOtuInfo(i, std::move(info));
  }
  // Row k of a taxon is indexed by the other taxon's Id.
  std::vector<PArrayOfDouble> rows{{0.5, 0}, {0, 0.5}};
  TD_InputDistdata data;
  std::vector<PArrayOfDouble> shortRows{{0, 0.5}, {0.5}};
  auto copy = std::make_unique<TAllOtuInfo>();
  copy->SetNoOfOtus(2);
  copy->SetOtuInfo(0, std::make_unique<TOtuInfo>());
  copy->SetOtuInfo(1, std::make_unique<TOtuInfo>());
  copy->GetOtuInfo(0)->Id = 0;
  copy->GetOtuInfo(1)->Id = 0;  // repeated
  // Two taxa with the same Id would share a cell, so the set is refused. The rows are passed
  // without a move here, which keeps them intact for the valid call that follows.
  EXPECT_THROW(data.SetOtuInfos(std::move(copy), rows), EZovaError);
  data.SetOtuInfos(std::move(infos), std::move(rows));
  data.Initialize();
  // The row at position 1 is read at the Id of position 0, which is 1, and holds 0.5 there.
  // Indexed by position it would give 0.
  EXPECT_EQ(data.GetDistance(1, 0), 0.5);

  // The active data set's taxa are the current taxa while no sequence data are open.
  SetActiveDistData(MakeDist({{"p"}, {"q"}}, {{"p-q", 2}}));
  EXPECT_EQ(CurrentAllOtuInfos(), D_InputDistData->GetOtuInfos());
  // The active data set is global state. Freeing it must also clear the pointer and the list of
  // taxa derived from it, or later code would reach deleted records.
  FreeActiveDistData();
  EXPECT_EQ(D_InputDistData, nullptr);
  EXPECT_EQ(ActiveDistTaxa(), nullptr);
}

}  // namespace
}  // namespace zova
