/*
 * Exports small in-memory data sets through WriteExportDataToFile and checks what comes out. Most
 * tests build data with MakeSeqData, set options through OptionsFor and write into the fixture's
 * temporary directory; they then compare exact file lines, or parse the file with an independent
 * reader through ReadExport, or do both. Choices that belong to the display, such as the identical
 * symbol and highlighting, travel in a TSeqExplorerView passed beside the options. Two pieces of
 * state outlive a test: the error handler, reset before its messages are counted, and
 * VS_SeqDataExplorer, which must be cleared by the test that sets it.
 */
#include "data/data_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "data/data_writers_test_support.h"
#include "platform/recording_dialogs.h"
#include "table_writer/excel_write.h"

namespace zova {
namespace {

using test::FileLines;
using test::MakeSeqData;
using test::ReadExport;
using test::TDomainDef;
using test::TSeqRow;

// GoogleTest constructs a new fixture for each test, so recorded dialogs and files from one test
// are not seen by the next. Both members live for the whole test body.
class DataExportTest : public ::testing::Test {
 protected:
  TScopedRecordingDialogs Dialogs;
  test::TTempDir Dir;
};

// Four taxa, 25 sites with a gap and a missing site; names with blanks and
// one longer than every fixed name width.
const std::vector<TSeqRow>& Apes() {
  // Built once on the first call and kept until the program ends, so references into it stay
  // valid. The 25 sites are no multiple of the row widths 7, 10 and 12 used below, so the last row
  // is a short one: 25 = 10 + 10 + 5.
  static const std::vector<TSeqRow> rows = {
      {"Homo sapiens", "ACGTACGTACGTACGTACGTACGTA"},
      {"Pan", "ACGTTCGTACGTACG-ACGTACGTA"},
      {"Gorilla gorilla gorilla long name for the cut test", "ACGAACGTACGTAC?TACGTACGTT"},
      {"Mus", "TCGTACGTAAGTACGTACGTACCTA"},
  };
  return rows;
}

// Fields not set here keep the defaults of TSeqExportOptions. The title is "Apes" whatever the
// data, so a test that compares the title line with another text must replace it.
TSeqExportOptions OptionsFor(TZovaExportFormat Format, bool Interleaved, int32_t SitesPerLine) {
  TSeqExportOptions o;
  o.SetExportFormat(Format);
  o.IsInterleaved = Interleaved;
  o.SitesPerLine = SitesPerLine;
  o.FileTitle = "Apes";
  return o;
}

TEST_F(DataExportTest, OwnFormatOfATinyDataSetIsExact) {
  auto data = MakeSeqData({{"a1", "ACGTACGTACGT"}, {"b", "ACGAACGTACGA"}});
  TSeqExportOptions o = OptionsFor(zefZova, true, 80);
  o.FileTitle = "T";
  TSeqExplorerView view;
  TStringList lines;
  // A line put in beforehand shows that the export empties the caller's list; with an empty list
  // the check below would prove nothing.
  lines.Add("left over");
  const std::string file = Dir / "tiny.zov";
  ASSERT_TRUE(WriteExportDataToFile(*data, o, file, &lines, nullptr, &view));
  EXPECT_TRUE(lines.IsEmpty());
  // The longest name has two characters, so "b" gets one blank of padding before the separating
  // blank. Sites stand in groups of ten, which splits 12 sites into 10 and 2.
  const std::vector<std::string> expected = {"#ZOVA",
                                             "!Title T;",
                                             "!Format",
                                             "   DataType=Nucleotide",
                                             "   NSeqs=2 NSites=12",
                                             "   Identical=. Missing=? Indel=-;",
                                             "",
                                             "",
                                             "#a1 ACGTACGTAC GT",
                                             "#b  ACGAACGTAC GA"};
  EXPECT_EQ(FileLines(file), expected);

  // The identical symbol, site numbers above the block and at the row ends.
  view.UseIdenticalSymbol = true;
  o.IsWriteSiteNumAtTop = true;
  o.IsWriteSiteNumAtEnd = true;
  o.FileDescription = "two taxa";
  ASSERT_TRUE(WriteExportDataToFile(*data, o, file, nullptr, nullptr, &view));
  // Site numbers read downwards: the upper line holds the tens, the lower the units, so site 10 is
  // "1" over "0". The opening bracket takes the column of "#", which keeps the digits above their
  // sites. Row b differs from a at sites 4 and 12 only, hence "...A...... .A", and [12] is the
  // number of the last site in the row.
  const std::vector<std::string> numbered = {"#ZOVA",
                                             "!Title T;",
                                             "!Description two taxa;",
                                             "!Format",
                                             "   DataType=Nucleotide",
                                             "   NSeqs=2 NSites=12",
                                             "   Identical=. Missing=? Indel=-;",
                                             "",
                                             "",
                                             "[            1 11]",
                                             "[   1234567890 12]",
                                             "#a1 ACGTACGTAC GT [12]",
                                             "#b  ...A...... .A [12]"};
  EXPECT_EQ(FileLines(file), numbered);
}

// Every text layout reads back in an independent reader with the names the
// layout gives and the sequences as they are in the data.
TEST_F(DataExportTest, TextLayoutsReadBackInIndependentReaders) {
  auto data = MakeSeqData(Apes());
  const std::vector<std::string> seqs = {Apes()[0].Seq, Apes()[1].Seq, Apes()[2].Seq, Apes()[3].Seq};
  const std::vector<std::string> fullNames = {"Homo_sapiens", "Pan",
                                              "Gorilla_gorilla_gorilla_long_name_for_the_cut_test", "Mus"};
  // Blanks turn into "_" and the name is cut afterwards to 32 characters here and to 10 for PHYLIP
  // below. The short names come back from the readers without their padding.
  const std::vector<std::string> nexusNames = {"Homo_sapiens", "Pan", "Gorilla_gorilla_gorilla_long_nam", "Mus"};
  const std::vector<std::string> phylipNames = {"Homo_sapie", "Pan", "Gorilla_go", "Mus"};
  // One export and the way to check it. Kind selects the reader for ReadExport; Names points at
  // one of the local lists above, which outlive the table.
  struct TCase {
    TZovaExportFormat Format;
    bool Interleaved;
    int32_t SitesPerLine;
    bool Identical;
    const char* Kind;
    const std::vector<std::string>* Names;
  };
  // The PHYLIP case that asks for interleaved rows of 80 is read as sequential, because all 25
  // sites fit in one row. Cases with the identical symbol on expect the same full sequences as the
  // others, so no "." may survive the round trip.
  const TCase cases[] = {
      {zefZova, true, 10, false, "zova", &fullNames},
      {zefZova, false, 10, false, "zova", &fullNames},
      {zefZova, true, 7, true, "zova", &fullNames},
      {zefZova, false, 80, true, "zova", &fullNames},
      {zefPaup3, true, 10, false, "nexus", &nexusNames},
      {zefPaup3, false, 10, false, "nexus", &nexusNames},
      {zefPaup4, true, 10, false, "nexus", &nexusNames},
      {zefPaup4, false, 80, false, "nexus", &nexusNames},
      {zefNexus, true, 12, true, "nexus", &nexusNames},
      {zefFasta, false, 10, false, "fasta", &fullNames},
      {zefFasta, true, 10, true, "fasta", &fullNames},
      {zefPhylip, true, 10, false, "phylip", &phylipNames},
      {zefPhylip, true, 80, true, "phylip-sequential", &phylipNames},
      {zefPhylip, false, 10, false, "phylip-sequential", &phylipNames},
  };
  ZOVA_SKIP_WITHOUT_READER("Bio");
  for (const TCase& c : cases) {
    // Adds the case to each failure message raised in this pass of the loop; without it a failure
    // would not tell which layout broke.
    SCOPED_TRACE(::testing::Message() << "format " << int(c.Format) << " interleaved " << c.Interleaved << " width "
                                      << c.SitesPerLine << " identical " << c.Identical);
    TSeqExplorerView view;
    view.UseIdenticalSymbol = c.Identical;
    // The same path serves all cases, so each export also has to replace the file of the case
    // before it.
    const std::string file = Dir / "apes.txt";
    ASSERT_TRUE(WriteExportDataToFile(*data, OptionsFor(c.Format, c.Interleaved, c.SitesPerLine), file, nullptr,
                                      nullptr, &view));
    const nlohmann::json got = ReadExport(c.Kind, file);
    // A fatal check, since the lookups below need an object and cannot work on a null result.
    ASSERT_FALSE(got.is_null());
    EXPECT_EQ(got["names"].get<std::vector<std::string>>(), *c.Names);
    EXPECT_EQ(got["seqs"].get<std::vector<std::string>>(), seqs);
    if (std::string(c.Kind) == "zova") {
      EXPECT_EQ(got["nseqs"], 4);
      EXPECT_EQ(got["nsites"], 25);
    }
  }
}

TEST_F(DataExportTest, NameFieldsAreCutOrPaddedToTheLayoutsWidth) {
  auto data = MakeSeqData({{"exactly_ten", "ACGT"}, {"abcdefghij", "ACGA"}, {"x(y)", "ACGC"}});
  const std::string file = Dir / "names.txt";
  // PHYLIP: 10 characters; a name of exactly 10 is followed directly by its data.
  ASSERT_TRUE(WriteExportDataToFile(*data, OptionsFor(zefPhylip, true, 80), file, nullptr, nullptr, nullptr));
  // "exactly_ten" is cut to ten characters and gets a blank, "abcdefghij" has exactly ten and gets
  // none, and "x(y)" is padded with six blanks. The header counts 3 taxa and 4 sites. Brackets in
  // names are kept here and in FASTA.
  EXPECT_EQ(FileLines(file),
            (std::vector<std::string>{"3 4", "exactly_te ", "ACGT", "abcdefghij", "ACGA", "x(y)      ", "ACGC"}));
  // FASTA: the longest name plus one, so every name line carries blanks.
  ASSERT_TRUE(WriteExportDataToFile(*data, OptionsFor(zefFasta, true, 80), file, nullptr, nullptr, nullptr));
  // The longest name has 11 characters, so the field is 12 wide: one trailing blank after
  // "exactly_ten", two after "abcdefghij", eight after "x(y)".
  EXPECT_EQ(FileLines(file),
            (std::vector<std::string>{">exactly_ten ", "ACGT", ">abcdefghij  ", "ACGA", ">x(y)        ", "ACGC"}));
  // PAUP 4: unsafe characters become "_"; the longest name fills the width
  // exactly and the separating blank still follows it.
  TSeqExportOptions o = OptionsFor(zefPaup4, true, 2);
  // Two sites per line split the four sites into two blocks, so the names are repeated and a line
  // of the second block can be checked too.
  ASSERT_TRUE(WriteExportDataToFile(*data, o, file, nullptr, nullptr, nullptr));
  const std::vector<std::string> lines = FileLines(file);
  // The indented line holds the name alone, padded to 11 characters: "x_y_" and seven blanks. In
  // front of data, as checked below, the separating blank makes it eight. "GC" are sites 3 and 4
  // of "ACGC".
  EXPECT_NE(std::find(lines.begin(), lines.end(), "      x_y_       "), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "exactly_ten AC"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "x_y_        GC"), lines.end());
  EXPECT_EQ(lines.back(), "end;");
}

TEST_F(DataExportTest, IdenticalSymbolFollowsTheReferenceRow) {
  // The reference row holds a gap, a missing site and a lower-case letter.
  auto data = MakeSeqData({{"ref", "A-?cG"}, {"t1", "A-?CG"}, {"t2", "AA?cT"}});
  TSeqExplorerView view;
  view.UseIdenticalSymbol = true;
  const std::string file = Dir / "iden.zov";
  ASSERT_TRUE(WriteExportDataToFile(*data, OptionsFor(zefZova, true, 80), file, nullptr, nullptr, &view));
  const std::vector<std::string> lines = FileLines(file);
  // Counting from the end keeps these checks independent of the number of header lines.
  EXPECT_EQ(lines[lines.size() - 3], "#ref A-?cG");
  EXPECT_EQ(lines[lines.size() - 2], "#t1  .-?C.");
  EXPECT_EQ(lines[lines.size() - 1], "#t2  .A?.T");
  // FASTA never uses it.
  ASSERT_TRUE(WriteExportDataToFile(*data, OptionsFor(zefFasta, false, 80), file, nullptr, nullptr, &view));
  // Each taxon takes a name line and a sequence line, so index 5 is the sequence of the third
  // taxon, t2.
  EXPECT_EQ(FileLines(file)[5], "AA?cT");
}

TEST_F(DataExportTest, OnlySelectedTaxaAreWrittenAndCounted) {
  auto data = MakeSeqData(Apes());
  // Index 1 is "Pan". The taxon stays in the data and is only deselected; the header count must
  // follow the selection, and the remaining names keep their order.
  data->GetOtuInfos()->GetOtuInfo(1)->IsUsed = false;
  const std::string file = Dir / "sel.zov";
  ASSERT_TRUE(WriteExportDataToFile(*data, OptionsFor(zefZova, true, 80), file, nullptr, nullptr, nullptr));
  ZOVA_SKIP_WITHOUT_READER("");
  const nlohmann::json got = ReadExport("zova", file);
  EXPECT_EQ(got["nseqs"], 3);
  EXPECT_EQ(got["names"].get<std::vector<std::string>>(),
            (std::vector<std::string>{"Homo_sapiens", "Gorilla_gorilla_gorilla_long_name_for_the_cut_test", "Mus"}));
}

TEST_F(DataExportTest, NoSelectedSiteIsAnErrorAndWritesNothing) {
  // Each of the three sites has a gap in one of the two taxa. One gap is enough to drop a site, so
  // removing gaps leaves nothing to write.
  auto data = MakeSeqData({{"a", "A-C"}, {"b", "-A-"}});
  TSeqExportOptions o = OptionsFor(zefZova, true, 80);
  o.IsRemoveGapData = true;
  const std::string file = Dir / "none.zov";
  // The handler is shared by the whole program; messages left by an earlier test would spoil the
  // count of exactly one below.
  ZovaErrorHandler().Reset();
  try {
    WriteExportDataToFile(*data, o, file, nullptr, nullptr, nullptr);
    FAIL() << "an export without sites must fail";
  } catch (const EZovaError& E) {
    EXPECT_EQ(std::string(E.what()), NoSelectedSitesMessage);
    // Pins the two blanks between the sentences of the message, which a tidy-up of the text could
    // easily lose.
    EXPECT_NE(std::string(E.what()).find("ambiguous data.  This may"), std::string::npos);
  }
  EXPECT_EQ(ZovaErrorHandler().GetNumMessages(), 1);
  // A failed export never stands in for a file: none is made.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(DataExportTest, SiteFiltersDropCodonPositionsGapsAndMissingData) {
  // One coding domain covers all 12 sites, with 0-based inclusive bounds, so the codons are ATG
  // AAA CCC -GG. The gap is in a at site 10 and the missing base in b at site 12.
  auto data = MakeSeqData({{"a", "ATGAAACCC-GG"}, {"b", "ATGAAACCCAG?"}}, true, {{"gene", 0, 11, true}}, true);
  struct TCase {
    bool Remove1st, Remove3rd, RemoveGap, RemoveMiss;
    const char* A;
  };
  // Only row a is compared, yet the missing base of b also removes the site from a: "ATGAAACCC-GG"
  // becomes "ATGAAACCC-G". With all four filters only second positions are left, T, A, C and G,
  // and neither the gap nor the missing base is among them.
  const TCase cases[] = {
      {true, false, false, false, "TGAACCGG"},    {false, true, false, false, "ATAACC-G"},
      {false, false, true, false, "ATGAAACCCGG"}, {false, false, false, true, "ATGAAACCC-G"},
      {true, true, true, true, "TACG"},
  };
  ZOVA_SKIP_WITHOUT_READER("Bio");
  for (const TCase& c : cases) {
    TSeqExportOptions o = OptionsFor(zefFasta, false, 80);
    // Stays on in all cases; with both base flags off it removes no codon position, as the
    // gap-only case shows.
    o.isChooseBases = true;
    o.IsRemove1stBase = c.Remove1st;
    o.IsRemove3rdBase = c.Remove3rd;
    o.IsRemoveGapData = c.RemoveGap;
    o.IsRemoveMissData = c.RemoveMiss;
    const std::string file = Dir / "filter.fas";
    ASSERT_TRUE(WriteExportDataToFile(*data, o, file, nullptr, nullptr, nullptr));
    EXPECT_EQ(ReadExport("fasta", file)["seqs"][0], c.A);
  }
}

TEST_F(DataExportTest, CodonByCodonRowsHoldWholeCodons) {
  std::string seq;
  for (int i = 0; i < 28; ++i) seq += "ATG";  // 84 sites
  // The domain runs from 0 to 83, the last of the 84 sites, and is coding, so the sites form 28
  // codons.
  auto data = MakeSeqData({{"a", seq}, {"b", seq}}, true, {{"cds", 0, 83, true}}, true);
  data->SetCodeName("Standard genetic code");
  TSeqExportOptions o = OptionsFor(zefZova, true, 80);
  o.IsCodonByCodonWriting = true;
  const std::string file = Dir / "codons.zov";
  ASSERT_TRUE(WriteExportDataToFile(*data, o, file, nullptr, nullptr, nullptr));
  const std::vector<std::string> lines = FileLines(file);
  EXPECT_EQ(lines[3], "   DataType=Nucleotide CodeTable=Standard_genetic_code");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "!Domain=cds property=Coding CodonStart=1;"), lines.end());
  // Rows of 78 sites (the row width rounded down to whole codons), a blank after each codon.
  std::string row;
  // 80 rounds down to 78 sites, which is 26 codons: 25 with a blank after them and a last one
  // without. The remaining 6 sites make the second row, "ATG ATG".
  for (int i = 0; i < 25; ++i) row += "ATG ";
  EXPECT_NE(std::find(lines.begin(), lines.end(), "#a " + row + "ATG"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "#b ATG ATG"), lines.end());
  // The exact line checks stand before the skip so that they still run where no reader is
  // installed.
  ZOVA_SKIP_WITHOUT_READER("");
  const nlohmann::json got = ReadExport("zova", file);
  EXPECT_EQ(got["seqs"][0], seq);
  EXPECT_EQ(got["codetable"], "Standard_genetic_code");
}

TEST_F(DataExportTest, GenesAndDomainsMakeBlocksWithStatements) {
  const std::string a = "AAAAACCCCCGGGGGTTTTTACGTA";
  const std::string b = "AAAATCCCCAGGGGCTTTTGACGTT";
  // d1 covers sites 0 to 9 and d2 sites 10 to 19; the last five sites belong to no domain and must
  // still be exported.
  auto data = MakeSeqData({{"a", a}, {"b", b}}, true, {{"d1", 0, 9}, {"d2", 10, 19, false, 0, "G"}});
  const std::string file = Dir / "domains.zov";
  // Sequential asked: several domains make the own format interleaved.
  ASSERT_TRUE(WriteExportDataToFile(*data, OptionsFor(zefZova, false, 80), file, nullptr, nullptr, nullptr));
  const std::vector<std::string> lines = FileLines(file);
  // The header takes six lines and two blank ones follow; starting at index 7 keeps the second
  // blank, which opens the first block as a blank opens the others.
  const std::vector<std::string> blocks(lines.begin() + 7, lines.end());
  // d1 needs no end statement because d2 starts right after it. d2 is followed by sites outside
  // any domain, so a domainend statement has to close it; otherwise those five sites would read as
  // part of d2.
  EXPECT_EQ(blocks, (std::vector<std::string>{"", "!Domain=d1;", "#a AAAAACCCCC", "#b AAAATCCCCA", "",
                                              "!Domain=d2 Gene=G;", "#a GGGGGTTTTT", "#b GGGGCTTTTG",
                                              "!domain=d2 property=domainend;", "", "#a ACGTA", "#b ACGTT"}));
  ZOVA_SKIP_WITHOUT_READER("Bio");
  const nlohmann::json got = ReadExport("zova", file);
  EXPECT_EQ(got["seqs"][1], b);
  ASSERT_EQ(got["domains"].size(), 2u);
  EXPECT_EQ(got["domains"][1]["name"], "d2");
  EXPECT_EQ(got["domains"][1]["gene"], "G");
  // The reader counts sites from 0: d2 starts at 10, and its end is reported at 20, the first site
  // after it.
  EXPECT_EQ(got["domains"][1]["site"], 10);
  EXPECT_EQ(got["domain_ends"][0]["site"], 20);

  // NEXUS puts the statements in comments; a row wider than the data would
  // make it sequential, but several domains keep it interleaved.
  ASSERT_TRUE(WriteExportDataToFile(*data, OptionsFor(zefPaup3, false, 80), file, nullptr, nullptr, nullptr));
  const std::vector<std::string> nexus = FileLines(file);
  EXPECT_NE(std::find(nexus.begin(), nexus.end(), "[!domain=d2 property=domainend;]"), nexus.end());
  EXPECT_NE(std::find(nexus.begin(), nexus.end(),
                      "   format missing=? gap=- matchchar=. datatype=nucleotide "
                      "interleave=yes;"),
            nexus.end());
  EXPECT_EQ(ReadExport("nexus", file)["seqs"][1], b);
  // PHYLIP as well.
  ASSERT_TRUE(WriteExportDataToFile(*data, OptionsFor(zefPhylip, false, 80), file, nullptr, nullptr, nullptr));
  // Read with the interleaved kind although sequential was asked for: the domains force blocks in
  // this layout too.
  EXPECT_EQ(ReadExport("phylip", file)["seqs"][0], a);
}

TEST_F(DataExportTest, LabelStatementsStandUnderTheSites) {
  auto data = MakeSeqData({{"longname", "ACGTACGTACGT"}, {"b", "ACGAACGTACGA"}});
  TAllSiteDomainMark* marks = data->GetDomainMarks();
  // Marks are set by 0-based site, here the first and the last of the 12.
  marks->SetSiteMark(0, 'a');
  marks->SetSiteMark(11, '+');
  const std::string file = Dir / "labels.zov";
  ASSERT_TRUE(WriteExportDataToFile(*data, OptionsFor(zefZova, true, 80), file, nullptr, nullptr, nullptr));
  const std::vector<std::string> lines = FileLines(file);
  EXPECT_EQ(lines[lines.size() - 3], "#longname ACGTACGTAC GT");
  // "!Label" is padded to the ten characters that "#longname " takes, and the marks are grouped in
  // tens like the sites, so each mark stands below its own site. Sites without a mark get "_".
  EXPECT_EQ(lines[lines.size() - 1], "!Label    a_________ _+;");
  ZOVA_SKIP_WITHOUT_READER("");
  EXPECT_EQ(ReadExport("zova", file)["labels"], "a__________+");
  // Without labelled sites there is no label statement.
  marks->SetSiteMark(0, ' ');
  marks->SetSiteMark(11, ' ');
  ASSERT_TRUE(WriteExportDataToFile(*data, OptionsFor(zefZova, true, 80), file, nullptr, nullptr, nullptr));
  for (const std::string& line : FileLines(file)) EXPECT_EQ(line.find("!Label"), std::string::npos);
}

TEST_F(DataExportTest, HighlightSelectionByWholeCodons) {
  // Only site 2 (a third position) varies.
  auto data = MakeSeqData({{"a", "ATGAAACCC"}, {"b", "ATCAAACCC"}}, true, {{"cds", 0, 8, true}}, true);
  data->ViewState().CurAttrDisp = zovVar;
  TSeqExplorerView view;
  view.CurAttrDisp = zovVar;
  view.HighlightVariable = true;
  struct TCase {
    bool Highlighted, Unhighlighted, FullCodons;
    const char* B;
  };
  // Row b is ATC AAA CCC and only its third site is highlighted. Whole codons turn "C" into "ATC"
  // and keep the first codon in the unhighlighted export too, because its other two sites are
  // unhighlighted. The two exports then overlap, so joining them would repeat that codon.
  const TCase cases[] = {
      {true, false, false, "C"},        {false, true, false, "ATAAACCC"}, {true, false, true, "ATC"},
      {false, true, true, "ATCAAACCC"},  // the codon with one highlighted site is written by both
      {true, true, false, "ATCAAACCC"},
  };
  ZOVA_SKIP_WITHOUT_READER("Bio");
  for (const TCase& c : cases) {
    TSeqExportOptions o = OptionsFor(zefFasta, false, 80);
    o.IsExportHighlightedSites = c.Highlighted;
    o.IsExportUnHighlightedSites = c.Unhighlighted;
    o.KeepFullCodons = c.FullCodons;
    const std::string file = Dir / "hl.fas";
    ASSERT_TRUE(WriteExportDataToFile(*data, o, file, nullptr, nullptr, &view));
    EXPECT_EQ(ReadExport("fasta", file)["seqs"][1], c.B);
  }
}

TEST_F(DataExportTest, CancellingStopsQuietlyAndLeavesTheFileAsItWas) {
  auto data = MakeSeqData(Apes());
  int calls = 0;
  std::vector<std::pair<int32_t, std::string>> reports;
  const TCheckCancelFunc check = [&](int32_t Percent, const std::string& Status) {
    reports.emplace_back(Percent, Status);
    // The first call returns false and the second true, so the export is stopped midway, after it
    // has already made progress.
    return ++calls >= 2;
  };
  // A stopped export is no export: the earlier file of that name stays as
  // it was, and none is made where there was none.
  const std::string file = Dir / "cancel.zov";
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // the export starts.
  std::ofstream(file, std::ios::binary) << "the export of last week\n";
  ZovaErrorHandler().Reset();
  EXPECT_FALSE(WriteExportDataToFile(*data, OptionsFor(zefZova, false, 10), file, nullptr, nullptr, nullptr, check));
  EXPECT_EQ(calls, 2);
  // Progress goes by taxon in this sequential export: one of four is 25 percent, two are 50.
  EXPECT_EQ(reports[0], std::make_pair(25, std::string("Exporting...")));
  EXPECT_EQ(reports[1].first, 50);
  // Cancelling is reported by the return value alone, with no message and no dialog, unlike an
  // export without sites, which throws and records an error.
  EXPECT_FALSE(ZovaErrorHandler().GetHasMessages());
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_EQ(FileLines(file), std::vector<std::string>{"the export of last week"});
  // Without this reset the counter would already be past 2 and the second export would stop at its
  // first call.
  calls = 0;
  EXPECT_FALSE(
      WriteExportDataToFile(*data, OptionsFor(zefZova, false, 10), Dir / "new.zov", nullptr, nullptr, nullptr, check));
  EXPECT_FALSE(std::filesystem::exists(Dir / "new.zov"));
  // Listing the whole directory also catches temporary files left behind by a stopped export.
  EXPECT_EQ(Dir.Entries(), std::vector<std::string>{"cancel.zov"});
}

TEST_F(DataExportTest, SpreadsheetLayoutsFillTheTableWriter) {
  auto data = MakeSeqData({{"a", "ACGTACGTACGT"}, {"b", "ACGAACGTACGA"}});
  data->GetOtuInfos()->GetOtuInfo(0)->SetGpName("grp");
  TSeqExportOptions o = OptionsFor(zefCsv, true, 5);
  // The result is meant to be read from the caller's writer here, so the test looks at its text
  // and never at the path it passes.
  o.SaveSpreadsheetFile = false;
  TExcelWrite writer(nullptr, "Sequence Data");
  ASSERT_TRUE(WriteExportDataToFile(*data, o, Dir / "unused.csv", nullptr, &writer, nullptr));
  TStringList csv;
  csv.SetText(writer.GetCSVText());
  // Fatal, so that the rows are not indexed when too few lines were made.
  ASSERT_GE(csv.Count(), 3);
  // Name cells carry the label command; one cell per site.
  EXPECT_EQ(csv[0], "a_{group=grp},A,C,G,T,A");
  EXPECT_EQ(csv[1], "b,A,C,G,A,A");
  EXPECT_EQ(writer.GetWorksheetCount(), 2);

  // A saved workbook, read with an independent reader.
  TSeqExportOptions xl = OptionsFor(zefExcelXml, true, 80);
  const std::string book = Dir / "seqs.xlsx";
  ASSERT_TRUE(WriteExportDataToFile(*data, xl, book, nullptr, nullptr, nullptr));
  ZOVA_SKIP_WITHOUT_READER("openpyxl");
  const nlohmann::json wb = test::ReadWithIndependentReader("xlsx", book);
  ASSERT_EQ(wb["sheets"].size(), 2u);
  EXPECT_EQ(wb["sheets"][1]["name"], "Info");
  const nlohmann::json* title = test::FindCell(wb["sheets"][1], 0, 1);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ((*title)["v"], "Apes");
  // Rows and columns count from 0 and column 0 holds the names, so this is the fourth site of b.
  // It is "A" where a has "T", which tells the two rows apart.
  const nlohmann::json* site = test::FindCell(wb["sheets"][0], 1, 4);
  ASSERT_NE(site, nullptr);
  EXPECT_EQ((*site)["v"], "A");
}

TEST_F(DataExportTest, TheInstalledExplorersChoicesApply) {
  auto data = MakeSeqData({{"a", "ACGT"}, {"b", "ACGA"}});
  TSeqExplorerView explorer;
  explorer.UseIdenticalSymbol = true;
  // The export below leaves out the view argument, so it takes its choices from this global. It
  // points to a local object and must not outlive it.
  VS_SeqDataExplorer = &explorer;
  const std::string file = Dir / "installed.zov";
  const bool ok = WriteExportDataToFile(*data, OptionsFor(zefZova, true, 80), file, nullptr, nullptr);
  // Cleared before the result is checked: a failing ASSERT_TRUE returns from the test at once and
  // would leave the global pointing to a destroyed object.
  VS_SeqDataExplorer = nullptr;
  ASSERT_TRUE(ok);
  EXPECT_EQ(FileLines(file).back(), "#b ...A");
  // Without an explorer the defaults apply: no identical symbol.
  ASSERT_TRUE(WriteExportDataToFile(*data, OptionsFor(zefZova, true, 80), file, nullptr, nullptr));
  EXPECT_EQ(FileLines(file).back(), "#b ACGA");
}

TEST_F(DataExportTest, OptionsDefaultsAndFormatFlags) {
  TSeqExportOptions o;
  EXPECT_TRUE(o.IsZOVAFormat);
  EXPECT_TRUE(o.IsInterleaved);
  EXPECT_EQ(o.SitesPerLine, 80);
  EXPECT_TRUE(o.SaveSpreadsheetFile);
  // The format flags exclude each other, so choosing a format has to clear the flag of the one
  // before. NEXUS has no flag of its own here and sets that of PAUP 4.
  o.SetExportFormat(zefNexus);
  EXPECT_TRUE(o.IsPAUP4Format);
  EXPECT_FALSE(o.IsZOVAFormat);
  EXPECT_FALSE(o.IsSpreadsheetFormat());
  o.SetExportFormat(zefOds);
  EXPECT_TRUE(o.IsOdsFormat && o.IsSpreadsheetFormat());
  o.SetExportFormat(zefTxt);
  EXPECT_FALSE(o.IsPAUP4Format || o.IsOdsFormat || o.IsZOVAFormat);
  // A change between two spreadsheet formats is checked as well, since both belong to the same
  // group and the old flag could linger.
  o.SetExportFormat(zefOds);
  o.SetExportFormat(zefCsv);
  EXPECT_TRUE(o.IsCSVFormat);
  EXPECT_FALSE(o.IsOdsFormat);
}

TEST_F(DataExportTest, FormatNamesReadBackAndTheDumpNamesEveryChoice) {
  // zefNexus is left out of the list because it shares its name with zefPaup4 and would read back
  // as that value.
  for (TZovaExportFormat f :
       {zefPaup4, zefPaup3, zefZova, zefFasta, zefPhylip, zefExcel, zefExcelXml, zefOds, zefCsv, zefTxt}) {
    EXPECT_EQ(StringToZovaExportFormat(ZovaExportFormatToString(f)), f) << ZovaExportFormatToString(f);
  }
  // The NEXUS alias has no name of its own; names are read ignoring case.
  EXPECT_EQ(ZovaExportFormatToString(zefNexus), "Nexus (PAUP 4.0)");
  EXPECT_EQ(StringToZovaExportFormat("nexus (paup 4.0)"), zefPaup4);
  // The two directions treat the unknown differently: a value without a name gives an empty text,
  // while an unknown name throws and quotes the name in its message.
  EXPECT_EQ(ZovaExportFormatToString(static_cast<TZovaExportFormat>(zefNexus + 1)), "");
  try {
    StringToZovaExportFormat("Word");
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Invalid export format: Word");
  }
  TSeqExportOptions o;
  o.SetExportFormat(zefFasta);
  o.SitesPerLine = 60;
  o.FileTitle = "mito";
  const auto dump = o.DebugDump();
  EXPECT_EQ(dump->Get(0), "isNucData                 : True");
  // These positions count from the end of the dump, so adding a line after the title changes them,
  // while one added further up does not.
  EXPECT_EQ(dump->Get(dump->Count() - 4), "SitesPerLine              : 60");
  EXPECT_EQ(dump->Get(dump->Count() - 3), "FileTitle                 : mito");
  EXPECT_EQ(dump->Get(dump->Count() - 1), "ExportFormat              : Fasta");
  EXPECT_NE(dump->Text().find("IsFastaFormat             : True"), std::string::npos);
}

}  // namespace
}  // namespace zova
