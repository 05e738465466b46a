/*
 * Checks the text that a matrix export produces, down to the blanks that align its columns. The
 * tests build a small matrix, initialize it, fill the export options and compare the lines
 * returned by WriteExportToFile; one of them reads the own format back into distances and another
 * follows the caption. Matrix and options are often reused for several exports in a row, so an
 * expectation may depend on settings made for an earlier one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "common/number_format.h"
#include "data/input_dist_data.h"
#include "formats/own_format_test_support.h"
#include "platform/recording_dialogs.h"
#include "results/caption_engine/legend_generator.h"
#include "results/matrix/display_matrix.h"
#include "results/matrix/matrix_export_choices.h"
#include "results/result_recorders.h"
#include "results/scratch_private_dir.h"
#include "results/workbook_reader.h"
#include "results_matrix/matrix_test_support.h"
#include "scratch_dir.h"

namespace zova {
namespace {

using nlohmann::json;
using test::FindCell;
using test::PairwiseMatrix;
using test::ReadWithIndependentReader;
using test::TTempDir;

// As many columns per block as rows keeps the matrix in one block. Negative values are not allowed
// unless a test switches them on.
TDistExportOptions Options(TOutputFileType Format, int32_t Precision, int32_t Rows) {
  TDistExportOptions o;
  o.OutputFormat = Format;
  o.Precision = Precision;
  o.NoOfRows = Rows;
  o.ColsPerBlock = Rows;
  o.AllowNegative = false;
  return o;
}

std::vector<std::string> Lines(const TStringList& L) { return L.ToVector(); }

// A, B, C with (B,A) 0.125, (C,A) 0.25, (C,B) 0.5; standard errors a tenth of
// the value plus 0.005.
std::unique_ptr<TD_DisplayMatrix> Abc(bool WithStdErr = false) {
  // The lambdas below capture the array by value and so hold their own copy of the numbers.
  const double v[3][3] = {{0, 0, 0}, {0.125, 0, 0}, {0.25, 0.5, 0}};
  auto value = [v](int i, int j) { return v[i][j]; };
  // The standard errors come to 0.0175, 0.03 and 0.055, which three decimals show as 0.018, 0.030
  // and 0.055.
  auto m = WithStdErr ? PairwiseMatrix({"A", "B", "C"}, value, {}, [v](int i, int j) { return v[i][j] / 10 + 0.005; })
                      : PairwiseMatrix({"A", "B", "C"}, value);
  m->Initialize();
  return m;
}

TEST(MatrixWriters, OwnFormatOfThreeTaxa) {
  auto m = Abc();
  TDistExportOptions o = Options(ExportZova, 3, 3);
  bool saved = false;
  const auto lines = m->WriteExportToFile(o, &saved);
  EXPECT_TRUE(saved);
  // After the row number and two blanks each cell takes six characters, five for the number and
  // one blank. A row runs up to its diagonal cell, which is written as blanks, so row 1 consists
  // of its number and padding.
  const std::vector<std::string> expected = {
      "#zova",
      "!Title: t;",
      "!Format DataType=Distance DataFormat=LowerLeft NTaxa=3;",
      "",
      "[1] #A",
      "[2] #B",
      "[3] #C",
      "",
      "[       1     2     3 ]",
      "[1]        ",
      "[2]  0.125       ",
      "[3]  0.250 0.500       ",
      "",
  };
  EXPECT_EQ(Lines(*lines), expected);
}

TEST(MatrixWriters, UpperRightPadsRowsUpToTheDiagonal) {
  auto m = Abc();
  TDistExportOptions o = Options(ExportText, 3, 3);
  o.IsLowerLeft = false;
  // The description gets its own section between the title and the names. Style tags are removed
  // and each line is indented by two, on top of any blanks it already had.
  m->SetDescription(TStringList{"[fsBold]Estimation Method", "  plain"});
  const auto lines = m->WriteExportToFile(o);
  // Row 2 starts with two empty cells of six characters, one for the first column and one for the
  // diagonal, so that 0.500 stands under heading 3.
  const std::vector<std::string> expected = {
      "Title: t",
      "Description",
      "  Estimation Method",
      "    plain",
      "",
      "[1] #A",
      "[2] #B",
      "[3] #C",
      "",
      "[       1     2     3 ]",
      "[1]        0.125 0.250 ",
      "[2]              0.500 ",
      "[3]                    ",
      "",
  };
  EXPECT_EQ(Lines(*lines), expected);
}

TEST(MatrixWriters, StandardErrorsOnTheOppositeOrTheSameSide) {
  auto m = Abc(true);
  TDistExportOptions o = Options(ExportText, 3, 3);
  o.AllowStdErr = true;
  o.IsStdErr = true;
  // Opposite sides: values between blanks, standard errors in brackets.
  // Cells: 2 integer digits (the standard errors reach 0.055), 3 decimals.
  auto lines = m->WriteExportToFile(o);
  // The title, an empty line, three names, an empty line, the heading, three rows and a closing
  // empty line make 11, which puts the heading at index 6 and the rows at 7 to 9.
  ASSERT_EQ(lines->Count(), 11);
  // The diagonal counts as -1 among the standard errors too, so their integer
  // part is one digit: cells of 5 characters.
  EXPECT_EQ((*lines)[6], "[         1       2       3 ]");
  // Both kinds of cell are eight characters wide, "[0.018 ]" as well as a value between its
  // blanks, so the two triangles line up.
  EXPECT_EQ((*lines)[7], "[1]          [0.018 ][0.030 ]");
  EXPECT_EQ((*lines)[8], "[2]   0.125          [0.055 ]");
  EXPECT_EQ((*lines)[9], "[3]   0.250   0.500          ");
  // The same side: "value [se] ".
  o.MatrixFormatIndex = 1;
  lines = m->WriteExportToFile(o);
  EXPECT_EQ((*lines)[6], "[               1             2             3 ]");
  // A cell now holds the value and its standard error, 14 characters in all, and the empty
  // diagonal takes the same width.
  EXPECT_EQ((*lines)[7], "[1]                ");
  EXPECT_EQ((*lines)[8], "[2]  0.125 [0.018]               ");
  EXPECT_EQ((*lines)[9], "[3]  0.250 [0.030] 0.500 [0.055]               ");
  // Without the dialog's permission the standard errors are not written.
  o.AllowStdErr = false;
  // IsStdErr and the layout are still set from before; the missing permission overrides both, and
  // the cells return to their width without standard errors.
  lines = m->WriteExportToFile(o);
  EXPECT_EQ((*lines)[8], "[2]  0.125       ");
}

TEST(MatrixWriters, MissingAndNegativeValuesByLayout) {
  const double v[3][3] = {{0, 0, 0}, {-0.5, 0, 0}, {InvalidDistValue, 0.75, 0}};
  auto m = PairwiseMatrix({"A", "B", "C"}, [v](int i, int j) { return v[i][j]; });
  m->Initialize();
  TDistExportOptions o = Options(ExportText, 2, 3);
  // Negative values are missing unless allowed; the sentinel always is.
  auto lines = m->WriteExportToFile(o);
  // Cells are five characters wide here. Once negative values are allowed they grow to six to make
  // room for the minus sign, in rows without a negative value too.
  EXPECT_EQ((*lines)[8], "[2]  ?         ");
  EXPECT_EQ((*lines)[9], "[3]  ?    0.75      ");
  o.AllowNegative = true;
  lines = m->WriteExportToFile(o);
  EXPECT_EQ((*lines)[6], "[       1     2     3 ]");
  EXPECT_EQ((*lines)[8], "[2]  -0.50       ");
  EXPECT_EQ((*lines)[9], "[3]  ?      0.75       ");
  // Lists of pairs write " n/c".
  o.IsPairsInColumns = true;
  lines = m->WriteExportToFile(o);
  // The headings of a text list run together without a separator, while the fields of the rows are
  // divided by blanks.
  const std::vector<std::string> pairs = {"Title: t",  "",         "Species 1Species 2Distance",
                                          "A B -0.50", "A C  n/c", "B C 0.75"};
  EXPECT_EQ(Lines(*lines), pairs);
}

TEST(MatrixWriters, BlocksOfColumnsAndIndexWidth) {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back("t" + std::to_string(i));
  auto m = PairwiseMatrix(names, [](int i, int j) { return (i * 10 + j) / 100.0; });
  m->Initialize();
  // Four columns per block split ten taxa into 4, 4 and 2. Both 0 and 1 mean one undivided block,
  // so 1 does not give a block for each column.
  for (const auto& [perBlock, headers] : std::vector<std::pair<int, std::vector<std::string>>>{
           {4, {"[       1    2    3    4 ]", "[       5    6    7    8 ]", "[       9   10 ]"}},
           {0, {"[       1    2    3    4    5    6    7    8    9   10 ]"}},
           {1, {"[       1    2    3    4    5    6    7    8    9   10 ]"}}}) {
    TDistExportOptions o = Options(ExportText, 2, 10);
    o.ColsPerBlock = perBlock;
    const auto lines = m->WriteExportToFile(o);
    // Block headers begin "[" and four blanks; rows "[ 1]" to "[10]" after the first header.
    std::vector<std::string> found;
    std::vector<int> rowsPerBlock;
    for (int i = 0; i < lines->Count(); ++i) {
      const std::string& l = (*lines)[i];
      // A heading has four blanks after its bracket, and a padded index such as "[ 1]" has one, so
      // the two cannot be confused.
      if (l.rfind("[    ", 0) == 0) {
        found.push_back(l);
        rowsPerBlock.push_back(0);
      } else if (!rowsPerBlock.empty() && l.rfind("[", 0) == 0) {
        // The list of names also starts with brackets but comes before the first heading, so it is
        // not counted as rows.
        ++rowsPerBlock.back();
      }
    }
    EXPECT_EQ(found, headers) << perBlock;
    // Stops the test on a wrong number of blocks, because the loop below indexes both lists. The
    // expected rows for blocks of four are 10, 6 and 2.
    ASSERT_EQ(rowsPerBlock.size(), headers.size());
    // Lower-left data: rows above the block's first column are left out.
    for (size_t b = 0; b < headers.size(); ++b)
      EXPECT_EQ(rowsPerBlock[b], 10 - static_cast<int>(b) * (perBlock > 1 ? perBlock : 0)) << perBlock;
    // With ten taxa the index is padded to two characters, so the names line up.
    EXPECT_EQ((*lines)[2], "[ 1] #t0");
    EXPECT_EQ((*lines)[11], "[10] #t9");
  }
}

TEST(MatrixWriters, NamesKeepTheirBlanksOnlyInListsOfPairs) {
  auto m = PairwiseMatrix({"Homo sapiens", "Pan troglodytes", "Gorilla"}, [](int, int) { return 0.1; },
                          {"apes", "", "apes"});
  m->Initialize();
  TDistExportOptions o = Options(ExportText, 1, 3);
  auto lines = m->WriteExportToFile(o);
  // In a matrix the blanks of a name become underscores and the group follows in braces; a taxon
  // without a group gets no braces.
  EXPECT_EQ((*lines)[2], "[1] #Homo_sapiens_{apes}");
  EXPECT_EQ((*lines)[3], "[2] #Pan_troglodytes");
  EXPECT_EQ((*lines)[4], "[3] #Gorilla_{apes}");
  o.IsPairsInColumns = true;
  lines = m->WriteExportToFile(o);
  // The first 36 characters hold both names and their separators, which leaves the value out of
  // the comparison. The underscore before the group stays even where blanks are kept.
  EXPECT_EQ((*lines)[3].substr(0, 36), "Homo sapiens_{apes} Pan troglodytes ");
}

TEST(MatrixWriters, OneColumnTablesWidenForSmallStandardErrors) {
  auto narrow = test::ColumnMatrix(gdWithinGroupMean, {"north", "south"}, {0.125, InvalidDistValue}, {0.5, 0.25});
  narrow->Initialize();
  TDistExportOptions o = Options(ExportText, 3, 2);
  o.ColumnCaption = "d";
  o.StdErrColumnCaption = "S.E.";
  o.AllowStdErr = true;
  o.IsStdErr = true;
  auto lines = narrow->WriteExportToFile(o);
  // The test does not set this field itself; after the export of a one-column table it reads true
  // in the caller's options.
  EXPECT_TRUE(o.IsColumnar);
  EXPECT_EQ(Lines(*lines),
            (std::vector<std::string>{"", "       d     S.E.", "north  0.125 0.500", "south  n/c   0.250"}));
  // The values are the same and the standard errors ten times smaller, yet both columns become one
  // character wider, as the blanks around "n/c" and 0.125 show.
  auto wide = test::ColumnMatrix(gdWithinGroupMean, {"north", "south"}, {0.125, InvalidDistValue}, {0.05, 0.025});
  wide->Initialize();
  lines = wide->WriteExportToFile(o);
  EXPECT_EQ(Lines(*lines),
            (std::vector<std::string>{"", "       d      S.E.", "north   0.125  0.050", "south  n/c     0.025"}));
}

TEST(MatrixWriters, OwnFormatReadsBackToTheWrittenPrecision) {
  const int n = 23;
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("taxon " + std::to_string(i));
  std::vector<std::vector<double>> v(n, std::vector<double>(n, 0));
  // Multiples of irrational numbers fill all the written decimals, so a loss of precision would be
  // noticed. The pair 7 and 3 is left missing.
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j)
      v[i][j] =
          (i == 7 && j == 3) ? InvalidDistValue : std::fmod(i * 0.6180339887498949 + j * 0.41421356237309515, 2.5);
  auto m = PairwiseMatrix(names, [&](int i, int j) { return v[i][j]; });
  m->Initialize();
  // A moved row makes the written order differ from the original one, so the comparison below has
  // to go through CurSet.
  m->MoveRow(5, 1);
  for (const bool lowerLeft : {true, false}) {
    // Blocks of 6 split the 23 columns into four parts, which the reader has to join again; 23
    // keeps them in one.
    for (const int perBlock : {n, 6}) {
      TDistExportOptions o = Options(ExportZova, 6, n);
      o.IsLowerLeft = lowerLeft;
      o.ColsPerBlock = perBlock;
      const auto lines = m->WriteExportToFile(o);
      std::string text;
      for (int i = 0; i < lines->Count(); ++i) text += (*lines)[i] + "\n";
      const auto r = own_format_test::ReadDist(text);
      ASSERT_EQ(r->FNoOfTaxa, n);
      for (int p = 0; p < n; ++p) {
        const int a = m->CurSet()[static_cast<size_t>(p)];
        EXPECT_EQ(r->GetTaxon(p), names[static_cast<size_t>(a)]);
        for (int q = 0; q < p; ++q) {
          const int b = m->CurSet()[static_cast<size_t>(q)];
          // The distances were filled in below the diagonal alone. After the move the first index
          // may be the smaller one, so the pair is put in order before the lookup.
          const double original = v[std::max(a, b)][std::min(a, b)];
          if (IsInvalidDist(original))
            EXPECT_EQ(r->GetDist(p, q), InvalidDistValue);
          else
            EXPECT_NEAR(r->GetDist(p, q), original, 0.5e-6 + 1e-12) << p << "," << q;
        }
      }
    }
  }
}

// A caption template that says what the export chose; the window's own
// caption reads the triangle from the data.
constexpr char MatrixCaptionTemplate[] =
    "<p>{TLegendGenerator.MajorVersion}: distances. "
    "{if TLegendGenerator.ExportingData = True}Exported"
    "{if TLegendGenerator.ExportDataUsingStdErr = True} with standard errors"
    "{if TLegendGenerator.ExportDataOppositeSides = True} opposite{else} beside{endif}  them{endif} ."
    "{else}{if TD_DisplayMatrix.isDataLowerLeft = True}Shown below the diagonal.{endif} {endif} </p>\n";

TEST(MatrixWriters, CaptionFollowsTextExportsOnlyAndKeepsTheWindowCaption) {
  test::TScratchPrivateDir priv;
  priv.Write("Templates/matrix.htm", MatrixCaptionTemplate);
  priv.Write("Templates/disclaimer.snippet", "<p id=\"disclaimer\">Disclaimer: none.</p>");
  TScopedRecordingDialogs dialogs;
  auto m = Abc(true);
  TLegendGenerator& g = m->LegendGenerator();
  ASSERT_TRUE(g.LoadTemplateFromFile("matrix.htm"));
  g.BindData(m.get());
  // The window's caption is taken before any export, to be compared with the one generated at the
  // end.
  const std::string onScreen = g.GenerateLegend();
  EXPECT_NE(onScreen.find("ZOVA 12: distances. Shown below the diagonal."), std::string::npos) << onScreen;

  struct TCase {
    TOutputFileType Format;
    bool StdErr;
    int32_t Placement;
    std::string Caption;  // empty: no caption
  };
  const TCase cases[] = {
      {ExportText, true, 0, "ZOVA 12: distances. Exported with standard errors opposite them."},
      {ExportText, true, 1, "ZOVA 12: distances. Exported with standard errors beside them."},
      // A later export forgets the choices of the one before.
      {ExportText, false, 0, "ZOVA 12: distances. Exported."},
      {ExportZova, true, 0, ""},
  };
  for (const TCase& c : cases) {
    TDistExportOptions o = Options(c.Format, 3, 3);
    o.AllowStdErr = true;
    o.IsStdErr = c.StdErr;
    o.MatrixFormatIndex = c.Placement;
    const std::vector<std::string> lines = Lines(*m->WriteExportToFile(o));
    ASSERT_FALSE(lines.empty());
    const auto caption = std::find(lines.begin(), lines.end(), c.Caption);
    // An empty caption stands for the own format, which must end with its matrix and contain no
    // disclaimer either.
    if (c.Caption.empty()) {
      EXPECT_EQ(lines.back(), "") << "the own format ends with its matrix";
      EXPECT_EQ(std::find(lines.begin(), lines.end(), "Disclaimer: none."), lines.end());
      continue;
    }
    // After the matrix: its last row, an empty line, then the caption.
    ASSERT_NE(caption, lines.end()) << c.Caption;
    // Two lines above the caption is the last matrix row. The assertion before this has made sure
    // that the caption was found, so the index is valid.
    EXPECT_EQ(lines[static_cast<size_t>(caption - lines.begin()) - 2].rfind("[3]", 0), 0u);
    EXPECT_EQ(lines.back(), "Disclaimer: none.");
  }
  // The window's caption afterwards (it binds its data again) is the one it
  // showed before.
  g.FlushTemplate(m.get());
  g.BindData(m.get());
  EXPECT_EQ(g.GenerateLegend(), onScreen);
  EXPECT_TRUE(dialogs.Shown().empty());
}

}  // namespace
}  // namespace zova
