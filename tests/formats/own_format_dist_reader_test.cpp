/*
 * Checks that own-format distance text becomes the right matrix, in both triangle layouts, and
 * that faulty text ends in an exact message with its line. ReadDist parses a text and ErrorOf
 * returns the message of the exception it ends in. The last test takes the steps itself, keywords,
 * text, header and then data, to read back what the distance data set exports.
 */
#include "formats/own_format_dist_reader.h"

#include <gtest/gtest.h>

#include "common/distance_matrix.h"
#include "common/string_list.h"
#include "common/zova_switches.h"
#include "data/input_dist_data.h"
#include "formats/own_format_test_support.h"

namespace zova {
namespace {

using own_format_test::ErrorOf;
using own_format_test::ReadDist;

const std::string Header = "#zova\n!Title d;\n!Format DataType=Distance DataFormat=";

TEST(OwnFormatDistReader, LowerLeftAndUpperRightGiveTheSameMatrix) {
  // Values are the pair numbers, so each cell shows which pair it came from.
  auto lower = ReadDist(Header + "LowerLeft NTaxa=4;\n#A #B #C #D\n2.1\n3.1 3.2\n4.1 4.2 4.3\n");
  // Each row of this layout starts at the next taxon: the first holds A with B, C and D, the last
  // only C with D. NTaxa is left out, so the count comes from the labels.
  auto upper = ReadDist(Header + "UpperRight;\n#A #B #C #D\n2.1 3.1 4.1\n3.2 4.2\n4.3\n");
  for (auto* r : {lower.get(), upper.get()}) {
    ASSERT_EQ(r->FNoOfTaxa, 4);
    EXPECT_EQ(r->GetTaxon(3), "D");
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(r->GetDist(i, i), 0.0);
      for (int j = 0; j < i; ++j) {
        // For i = 3 and j = 1 this gives 4 + 0.2 = 4.2, the value written for D and B in both
        // texts.
        const double expected = (i + 1) + (j + 1) / 10.0;
        EXPECT_DOUBLE_EQ(r->GetDist(i, j), expected) << i << "," << j;
        EXPECT_DOUBLE_EQ(r->GetDist(j, i), expected);
      }
    }
  }
  EXPECT_EQ(lower->FDataFormat, snLowerMatrix);
  EXPECT_EQ(upper->FDataFormat, snUpperMatrix);
  // Four taxa have the indices 0 to 3, so 4 is the first one out of range.
  EXPECT_EQ(ErrorOf([&] { lower->GetDist(0, 4); }), "Index overrun in TLexDist.");
}

TEST(OwnFormatDistReader, MissingAndNegativeValuesAreMissing) {
  // The bracketed comments and the quoted text are skipped and take no pair: 0.25 is still the
  // third value and belongs to c and b.
  auto r = ReadDist(Header + "LowerLeft;\n#a #b #c [comment]\n?\n-0.5 [between] \"text\" 0.25\n");
  EXPECT_EQ(r->GetDist(1, 0), InvalidDistValue);
  EXPECT_EQ(r->GetDist(2, 0), InvalidDistValue);
  EXPECT_DOUBLE_EQ(r->GetDist(2, 1), 0.25);
  // Without a format statement the layout defaults to lower-left.
  r = ReadDist("#zova !Title x;\n#a #b #c 1 2 3");
  EXPECT_EQ(r->FDataFormat, snLowerMatrix);
  // Values fill the pairs in the order 2-1, 3-1, 3-2, so the third one lands here.
  EXPECT_DOUBLE_EQ(r->GetDist(2, 1), 3.0);
}

TEST(OwnFormatDistReader, FaultyFilesNameTheProblem) {
  // Messages are compared whole, line number included. In the text with the rows "1", "2 3" and
  // "4", the values fill the pairs 2,1, 3,1, 3,2 and 4,1, so 4,2 is the first pair reported as
  // missing.
  const struct {
    std::string Text;
    std::string Error;
  } cases[] = {
      {Header + "LowerLeft;\n#a #b\n1\n", "Pairwise distance for at least 3 taxa should be included in the file."},
      {Header + "LowerLeft;\n#a #b #c\n1\n1e-3 2\n", "Expecting a distance value, but found :1e-3 (in line 6)"},
      {Header + "LowerLeft;\n#a #b #c #d\n1\n2 3\n4\n",
       "End of file seen prematurely while reading the distance pair 4,2 (in line 7)"},
      {Header + "LowerLeft;\n#a #b #c #d\n1\n2 3\n",
       "End of file seen prematurely at the distance pair 4,3 (in line 6)"},
      {Header + "LowerLeft NTaxa=5;\n#a #b #c #d\n1 2 3 4 5 6\n",
       "Number of declared taxa (5 in !Format section) doens't match the number ZOVA read (4).  Check for invalid "
       "characters in taxa names; Taxa which are missing or added but not declared in the !Format section. (in "
       "line 5)"},
      {Header + "LowerLeft;\n#a #b !x #c\n",
       "Command statements are not allowed in the distance data files. (in line 4)"},
      {Header + "LowerLeft;\n#a #b #A\n1 2 3\n", "ZOVA has detected duplicate taxa labels. (in line 4)"},
      {Header + "LowerLeft;\n#a #b #c\n", "Unexpected end of file while reading taxa names. (in line 4)"},
      {"#zova\n!Title d;\n!Format DataType=Protein;\n", "Invalid Property (in line 3)"},
      {"#zova\n!Title d;\n!Format DataType=Distance NSeqs=3;\n", "Invalid statement in format (in line 3)"},
      {Header + "Sideways;\n", "Sideways is not a valid option for DataFormat. (in line 3)"},
      {Header + "LowerLeft;\n#a #b #c\n1 2.5.1 3\n", "'2.5.1' is not a valid floating point value (in line 5)"},
      // A stray delimiter among the values would shift every later value into the wrong pair.
      {Header + "LowerLeft;\n#a #b #c\n1, 2 3\n", "Expecting a distance value, but found :, (in line 5)"},
      {Header + "LowerLeft;\n#a #b #c\n1 ! 2 3\n", "Expecting a distance value, but found :! (in line 5)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { ReadDist(c.Text); }), c.Error) << c.Text;
}

TEST(OwnFormatDistReader, ManyLabelsInAShortFileClaimNoMemory) {
  std::string text = Header + "LowerLeft;\n";
  for (int i = 0; i < 5000; ++i) text += "#t" + std::to_string(i) + "\n";
  text += "1 2 3\n";
  EXPECT_EQ(ErrorOf([&] { ReadDist(text); }),
            "The file is too short to hold the 12497500 distances of 5000 taxa (in line 5004)");
}

TEST(OwnFormatDistReader, AQueryPlacementRunPutsTheLastTaxonFirst) {
  // A switch for the whole process, so it is on for this one read and cleared before the checks.
  IsStrellAnalysis = true;
  auto r = ReadDist(Header + "LowerLeft;\n#a{G1} #b #c{G3}\n1\n2 3\n");
  IsStrellAnalysis = false;
  // Taxa a and c trade places and b stays at index 1. Group names and distances move along with
  // their taxa.
  EXPECT_EQ(r->GetTaxon(0), "c");
  EXPECT_EQ(r->GetTaxon(2), "a");
  EXPECT_EQ(r->GetGpName(0), "G3");
  EXPECT_DOUBLE_EQ(r->GetDist(0, 2), 2.0);  // a-c
  EXPECT_DOUBLE_EQ(r->GetDist(0, 1), 3.0);  // c-b
  EXPECT_DOUBLE_EQ(r->GetDist(1, 2), 1.0);  // b-a
}

TEST(OwnFormatDistReader, ReadsWhatTheDistanceDataSetWrites) {
  // The active distance data set's own-format export, both layouts.
  auto data = std::make_unique<TD_InputDistdata>();
  const std::vector<std::string> names = {"Homo sapiens", "Pan", "Gorilla", "Pongo"};
  const double d[4][4] = {{0, 0.0123, 0.0234, 0.0456},
                          {0.0123, 0, 0.0211, 0.0445},
                          {0.0234, 0.0211, 0, 0.0432},
                          {0.0456, 0.0445, 0.0432, 0}};
  for (int i = 0; i < 4; ++i) {
    // A new full-width row for each taxon, because AddTaxon takes it over by move.
    PArrayOfDouble row = NewDistArray(4);
    for (int j = 0; j < 4; ++j) row[static_cast<size_t>(j)] = d[i][j];
    data->AddTaxon(names[static_cast<size_t>(i)], std::move(row), i == 3 ? "Ponginae" : "");
  }
  data->Initialize();
  for (const bool lowerLeft : {true, false}) {
    TDistExportOptions options;
    options.OutputFormat = ExportZova;
    options.IsLowerLeft = lowerLeft;
    options.Precision = 4;
    options.Title = "Apes";
    std::unique_ptr<TStringList> lines = data->WriteExportToFile(options);
    ASSERT_TRUE(lines);
    TLexDist r;
    // The reader gets its keywords before it goes through the header.
    r.SetKeywords(own_format_test::KeywordFile());
    r.SetDataFromStringList(*lines);
    r.ReadHeader();
    r.ReadData();
    ASSERT_EQ(r.FNoOfTaxa, 4) << lines->Text();
    EXPECT_EQ(r.FTitle, "Apes");
    EXPECT_EQ(r.FDataFormat, lowerLeft ? snLowerMatrix : snUpperMatrix);
    for (int i = 0; i < 4; ++i) {
      // "Homo sapiens" contains a blank, which has to survive the writing and the reading.
      EXPECT_EQ(r.GetTaxon(i), names[static_cast<size_t>(i)]);
      // Four decimals are written, so rounding can shift a value by at most half a unit in the
      // fourth place, which is 5e-5.
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(r.GetDist(i, j), d[i][j], 5e-5) << lines->Text();
    }
    EXPECT_EQ(r.GetGpName(3), "Ponginae");
  }
}

}  // namespace
}  // namespace zova
