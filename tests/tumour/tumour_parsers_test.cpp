// The tumour input tables: format detection, every parser's main path and
// its error texts with line and column, and the copies the parsers hand out.

#include <gtest/gtest.h>

#include <fstream>

#include "scratch_dir.h"
#include "tumour/clone_data_parsers.h"

namespace zova {
namespace {

class TumourParsers : public ::testing::Test {
 protected:
  std::string Write(const std::string& Text) {
    const std::string path = FDir / ("t" + std::to_string(FCount++) + ".txt");
    std::ofstream(path, std::ios::binary) << Text;
    return path;
  }
  test::TTempDir FDir;
  int32_t FCount = 0;
};

template <class TParser>
std::string ParseError(const std::string& Path) {
  TParser parser;
  parser.SetInputDataFile(Path);
  std::string msg;
  EXPECT_FALSE(parser.Parse(msg));
  return msg;
}

TEST_F(TumourParsers, FactoryPicksTheReaderFromTheFirstLine) {
  struct {
    const char* Header;
    const char* Kind;  // dynamic type expected, or "" for none
  } cases[] = {
      {"SNVID\tWild\tMut\tT1:ref\tT1:alt", "TAnnotatedCloneDataParser2"},
      {"Chr\tPosition\tWild\tMutant\tT1:ref\tT1:alt", "TAnnotatedCloneDataParser"},
      {"T1:ref\tT1:alt", "TDefaultCloneDataParser"},
      {"T1\tT2", ""},
      // The six-substring test comes first.
      {"snvid wild mut chr posi T1:ref T1:alt", "TAnnotatedCloneDataParser"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Header);
    const std::string path = Write(std::string(c.Header) + "\n1 2\n");
    auto parser = TCloneDataParserFactory::GetParserForSelectedFormat(path);
    EXPECT_EQ(TCloneDataParserFactory::CanDetectFormat(path), *c.Kind != 0);
    const std::string kind = c.Kind;
    if (kind.empty()) {
      EXPECT_EQ(parser, nullptr);
    } else if (kind == "TAnnotatedCloneDataParser2") {
      EXPECT_NE(dynamic_cast<TAnnotatedCloneDataParser2*>(parser.get()), nullptr);
    } else if (kind == "TAnnotatedCloneDataParser") {
      EXPECT_NE(dynamic_cast<TAnnotatedCloneDataParser*>(parser.get()), nullptr);
    } else {
      ASSERT_NE(parser, nullptr);
      EXPECT_EQ(dynamic_cast<TAnnotatedCloneDataParser*>(parser.get()), nullptr);
      EXPECT_EQ(dynamic_cast<TAnnotatedCloneDataParser2*>(parser.get()), nullptr);
    }
  }
  try {
    TCloneDataParserFactory::CanDetectFormat(FDir / "none.txt");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "missing read counts file");
  }
  try {
    TCloneDataParserFactory::CanDetectFormat(Write(""));
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "empty read counts file");
  }
}

TEST_F(TumourParsers, DefaultFormatReadsPairsWhereverLinesBreak) {
  // Two rows on one line, then one row over two lines; a trailing TAB on line 1;
  // a negative count is read as it stands.
  const std::string path = Write("t1:REF\tT1:Alt T2:ref T2:alt\t \n120 14 98 0 7 -3\n 5 6\n 1\n2 3\n4\n");
  TDefaultCloneDataParser parser;
  parser.SetInputDataFile(path);
  std::string msg;
  ASSERT_TRUE(parser.Parse(msg)) << msg;
  const auto profiles = parser.GetTumorSampleProfiles();
  ASSERT_EQ(profiles->GetCount(), 2);
  EXPECT_EQ(profiles->GetTumorSampleProfile(0).Name, "t1");
  ASSERT_EQ(profiles->GetNumReadCounts(), 3);
  const TReadCount& a = profiles->GetTumorSampleProfile(1).GetReadCount(1);
  EXPECT_EQ(a.RefCount, 5);
  EXPECT_EQ(a.AltCount, 6);
  EXPECT_EQ(profiles->GetTumorSampleProfile(0).GetReadCount(1).AltCount, -3);
  EXPECT_EQ(profiles->GetTumorSampleProfile(1).GetReadCount(2).AltCount, 4);
  EXPECT_EQ(a.Id, "-1");
  EXPECT_FALSE(profiles->HasIds());
}

TEST_F(TumourParsers, ReadCountErrorsNameTheProblemAndItsPlace) {
  struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"T1:ref\tT1:alt\n10\tx\n", "Invalid alt count string at row 2, col 4 (x)\n"},
      {"T1:ref T1:alt\n10 2\n3.5 1\n", "Invalid ref count string at row 3, col 1 (3.5)\n"},
      {"T1:ref T1:alt\n10 2\n\n  7\n", "Alt count not found at line 4\n"},
      {"T1:ref T1:alt T2:ref T2:alt\n1 2 3 4\n5 6\n",
       "Expected more sample data. Please check the input file formatting.\n"},
      // A lone last title names the column it lacks, whether data follow or not.
      {"T1:ref T1:alt T2:ref\n",
       "Invalid header. Reference count column not found: line 1 has no column to pair with T2:ref (T2:alt "
       "expected)\n"},
      {"T1:ref T1:alt T2:ref\n120 14\n",
       "Invalid header. Reference count column not found: line 1 has no column to pair with T2:ref (T2:alt "
       "expected)\n"},
      {"T1:alt T1:ref T2:alt\n1 2\n",
       "Invalid header. Reference count column not found: line 1 has no column to pair with T2:alt (T2:ref "
       "expected)\n"},
      {"T1:ref T2:alt\n1 2\n", "Invalid header. Alternative and reference count columns must be grouped in pairs\n"},
      {"T1ref T1:alt\n1 2\n", "invalid column header: T1ref\n"},
      {"T1:ref:x T1:alt\n1 2\n", "invalid column header: T1:ref:x\n"},
      {"", "No data found in input file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ParseError<TDefaultCloneDataParser>(Write(c.Text)), c.Message);
  }
}

TEST_F(TumourParsers, AnnotatedFormatsKeepTheAnnotationInTheCopies) {
  TAnnotatedCloneDataParser annotated;
  annotated.SetInputDataFile(Write("Chr Position Wild Mutant T1:ref T1:alt\nchr7 812 C T 120 14\nchrX 5 G A 3 1\n"));
  std::string msg;
  ASSERT_TRUE(annotated.Parse(msg)) << msg;
  const auto a = annotated.GetTumorSampleProfiles();
  const TReadCount& rc = a->GetTumorSampleProfile(0).GetReadCount(0);
  EXPECT_EQ(rc.Chr, "chr7");
  EXPECT_EQ(rc.Position, 812);
  EXPECT_EQ(rc.Wild, 'C');
  EXPECT_EQ(rc.Mut, 'T');
  EXPECT_EQ(rc.RefCount, 120);
  EXPECT_EQ(a->GetTumorSampleProfile(0).GetReadCount(1).Chr, "chrX");

  TAnnotatedCloneDataParser2 ids;
  ids.SetInputDataFile(Write("SNVID Wild Mut T1:ref T1:alt\ns1 C T 120 14\n"));
  ASSERT_TRUE(ids.Parse(msg)) << msg;
  const auto b = ids.GetTumorSampleProfiles();
  EXPECT_EQ(b->GetTumorSampleProfile(0).GetReadCount(0).Id, "s1");
  EXPECT_EQ(b->GetTumorSampleProfile(0).GetReadCount(0).Mut, 'T');
  EXPECT_TRUE(b->HasIds());
}

TEST_F(TumourParsers, AnnotatedFormatErrors) {
  EXPECT_EQ(ParseError<TAnnotatedCloneDataParser>(Write("Chr Position Wild T1:ref T1:alt\n")),
            "Invalid header token found: T1:ref\n");
  EXPECT_EQ(ParseError<TAnnotatedCloneDataParser>(Write("Chr Position Wild Mut T1:ref T1:alt\nchr1 x C T 1 2\n")),
            "invalid token (x) for chromosome position at line 2\n");
  EXPECT_EQ(ParseError<TAnnotatedCloneDataParser>(Write("Chr Position Wild Mut T1:ref T1:alt\nchr1 5\n")),
            "invalid data on row 2. Expected more tokens but only found 2\n");
  EXPECT_EQ(ParseError<TAnnotatedCloneDataParser2>(Write("SNVID Wild Mut T1:ref T1:alt\ns1 C\n")),
            "invalid data on row 2. Expected more tokens but only found 2\n");
}

// A message quotes at most 40 characters of a header token, each one that is
// not printable ASCII as "?", and "..." after a cut: a token of 5,000
// characters, control bytes and bytes that are no UTF-8 reach no message
// whole, in each message that quotes a header token.
TEST_F(TumourParsers, HeaderTokensAreQuotedShortAndPrintable) {
  const struct {
    std::string Token;
    std::string Shown;
  } tokens[] = {
      {std::string(5000, 'L'), std::string(40, 'L') + "..."},
      {"Ab\x01\x1b\x7f"
       "c",
       "Ab???c"},
      {"\xff\xfe\xc3(z", "???(z"},
  };
  for (const auto& t : tokens) {
    const std::string& x = t.Token;
    const std::string& q = t.Shown;
    // The sample's own name with ":ref" is cut as one token.
    const std::string qRef = x.size() > 40 ? q : q + ":ref";
    const std::string pairWith = "Invalid header. Reference count column not found: line 1 has no column to pair with ";
    const struct {
      std::string Message;
      std::string Got;
    } cases[] = {
        {"invalid column header: " + q, ParseError<TDefaultCloneDataParser>(Write(x + " T1:alt\n1 2\n"))},
        {"invalid column header: " + q, ParseError<TDefaultCloneDataParser>(Write("T1:ref " + x + "\n1 2\n"))},
        {pairWith + qRef + " (" + q + ":alt expected)",
         ParseError<TDefaultCloneDataParser>(Write("T1:ref T1:alt " + x + ":ref\n1 2\n"))},
        {"Invalid header token found: " + q,
         ParseError<TAnnotatedCloneDataParser>(Write("Chr Position " + x + " Mut T1:ref T1:alt\nc 1 A C 1 2\n"))},
        {"Invalid header token found: " + q,
         ParseError<TAnnotatedCloneDataParser2>(Write("SNVID " + x + " Mut T1:ref T1:alt\ns A C 1 2\n"))},
        {"Invalid header. Expected 'gene_id' but found " + q,
         ParseError<TAncestreeCloneDataParser>(Write(x + " T1 T1\ng 1 2\n"))},
        {pairWith + q + " (a second " + q + " expected)",
         ParseError<TAncestreeCloneDataParser>(Write("gene_id " + x + "\ng 1 2\n"))},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Message);
      EXPECT_EQ(c.Got, c.Message + "\n");
      for (const char ch : c.Got) EXPECT_TRUE(ch == '\n' || (ch >= 0x20 && ch < 0x7f)) << static_cast<int>(ch);
    }
  }
}

TEST_F(TumourParsers, CancerCellFractionsBecomeReadCountsAtTheCoverage) {
  TCancerCellFractionsParser parser;
  parser.SetInputDataFile(Write("T1 T2\n0.84 0.125\n"));
  std::string msg;
  EXPECT_THROW(parser.Parse(msg), std::exception);
  parser.SetReadCoverage(100);
  ASSERT_TRUE(parser.Parse(msg)) << msg;
  const auto p = parser.GetTumorSampleProfiles();
  // 0.84 -> 84 -> round(42) = 42 mutant, 58 reference; 0.125 -> round(12.5) = 12 -> 6 and 94.
  EXPECT_EQ(p->GetTumorSampleProfile(0).GetReadCount(0).AltCount, 42);
  EXPECT_EQ(p->GetTumorSampleProfile(0).GetReadCount(0).RefCount, 58);
  EXPECT_EQ(p->GetTumorSampleProfile(1).GetReadCount(0).AltCount, 6);
  EXPECT_EQ(p->GetTumorSampleProfile(1).GetReadCount(0).RefCount, 94);

  TCancerCellFractionsParser bad;
  bad.SetReadCoverage(50);
  bad.SetInputDataFile(Write("T1 T2\n0.5 abc\n"));
  EXPECT_FALSE(bad.Parse(msg));
  EXPECT_EQ(msg, "Invalid count string at row 2, col 5 (abc)\n");
  // A fraction too large for any read count is refused, not wrapped around.
  TCancerCellFractionsParser huge;
  huge.SetReadCoverage(50);
  huge.SetInputDataFile(Write("T1\n1e300\n"));
  EXPECT_FALSE(huge.Parse(msg));
  EXPECT_EQ(msg, "Invalid count string at row 2, col 1 (1e300)\n");
  TCancerCellFractionsParser deep;
  deep.SetReadCoverage(2147483647.0);
  deep.SetInputDataFile(Write("T1\n5\n"));
  EXPECT_FALSE(deep.Parse(msg));
}

TEST_F(TumourParsers, GeneReadCountsSplitAtColons) {
  TAncestreeCloneDataParser parser;
  parser.SetInputDataFile(Write("gene_id T1 T1 T2 T2\ng1 120 14 98 0\n"));
  std::string msg;
  ASSERT_TRUE(parser.Parse(msg)) << msg;
  const auto p = parser.GetTumorSampleProfiles();
  EXPECT_EQ(p->GetTumorSampleProfile(1).Name, "T2");
  EXPECT_EQ(p->GetTumorSampleProfile(0).GetReadCount(0).Id, "g1");
  EXPECT_EQ(p->GetTumorSampleProfile(0).GetReadCount(0).AltCount, 14);
  EXPECT_EQ(ParseError<TAncestreeCloneDataParser>(Write("gene T1 T1\n")),
            "Invalid header. Expected 'gene_id' but found gene\n");
  // A colon is a token of its own, so "T1:ref" is three header tokens.
  EXPECT_EQ(ParseError<TAncestreeCloneDataParser>(Write("gene_id T1:ref\n")),
            "Invalid header. Alternative and reference count columns must be grouped in pairs\n");
  // A lone last sample name is named, not the gene id of the next line.
  EXPECT_EQ(ParseError<TAncestreeCloneDataParser>(Write("gene_id T1 T1 T2\ng1 120 14 98\n")),
            "Invalid header. Reference count column not found: line 1 has no column to pair with T2 (a second T2 "
            "expected)\n");
}

TEST_F(TumourParsers, CopyNumbersAndTheEcmTable) {
  TCnvFileParser cnv;
  cnv.SetInputDataFile(Write("T1 T2\n2 3\n1.5 2\n"));
  std::string msg;
  ASSERT_TRUE(cnv.Parse(msg)) << msg;
  const auto c = cnv.GetCnvProfiles();
  EXPECT_EQ(c->NumCnvData(), 2);
  EXPECT_EQ(c->GetCnvProfile(0)->GetCnvData(1)->Value, "1.5");
  EXPECT_EQ(c->GetCnvProfile(1)->GetCnvData(1)->Id, "T2");
  EXPECT_EQ(ParseError<TCnvFileParser>(Write("T1 T2\n2\n")),
            "Expected more sample data. Please check the input CNV file formatting.\n");
  // An empty first line gives no sample column.
  EXPECT_FALSE(ParseError<TCnvFileParser>(Write("\n2 3\n")).empty());

  TCcfFileParser ccf;
  ccf.SetInputDataFile(Write("ECM1 ecm2\nECPT\n0.9100 0.4500 0.0000\n"));
  ASSERT_TRUE(ccf.Parse(msg)) << msg;
  const auto f = ccf.GetCancerCellFractions();
  ASSERT_EQ(f->Count(), 1);
  EXPECT_DOUBLE_EQ(f->GetCancerCellFraction(0).ECM2, 0.45);
  struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"", "missing header token\n"},
      {"ECM1", "the header ends before \"ECM2\" (a CCF file begins with the columns ECM1 ECM2 ECpt)\n"},
      {"ECM1 ECM2", "missing header token\n"},
      {"ECM1 ECM3 ECpt",
       "the header has \"ECM3\" where \"ECM2\" should be (a CCF file begins with the columns ECM1 "
       "ECM2 ECpt)\n"},
      {"this is not",
       "the header has \"this\" where \"ECM1\" should be (a CCF file begins with the columns ECM1 ECM2 "
       "ECpt)\n"},
      {"ECM1 ECM2 ECpt\n0.1 y 0.2\n", "Invalid cancer cell fraction value at row 2, col 5 (y)\n"},
      {"ECM1 ECM2 ECpt\n0.1 0.2\n", "cancer cell fraction value not found at line 2\n"},
  };
  for (const auto& c2 : cases) {
    SCOPED_TRACE(c2.Text);
    EXPECT_EQ(ParseError<TCcfFileParser>(Write(c2.Text)), c2.Message);
  }
}

TEST_F(TumourParsers, CloneFrequenciesAndTheirPValues) {
  TCloneFrequencyParser parser;
  parser.SetInputDataFile(Write("tumor C1 C2 C3\nT1 0.50 0.30 0.20\nT2 0 1 0\n"));
  std::string msg;
  ASSERT_TRUE(parser.Parse(msg)) << msg;
  auto list = parser.GetCloneFrequenciesList();
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetCloneName(2), "C3");
  EXPECT_DOUBLE_EQ(list->GetCloneFrequency(0, 1), 0.30);

  TCloneFrequencyPvalueParser pvalues(list.get());
  pvalues.SetInputDataFile(Write("Tumor C1 C2 C3\nt2 0.04567 NA 1\n"));
  ASSERT_TRUE(pvalues.Parse(msg)) << msg;
  EXPECT_EQ(list->GetItem(1)->GetCloneFrequency(0).PValue, "0.046");
  EXPECT_EQ(list->GetItem(1)->GetCloneFrequency(1).PValue, "NA");
  EXPECT_EQ(list->GetItem(1)->GetCloneFrequency(1).CloneName, "C2");
  EXPECT_DOUBLE_EQ(list->GetItem(1)->GetCloneFrequency(1).Frequency, 1.0);

  struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"Sample C1\n", "Invalid header. Expected 'Tumor' but found Sample\n"},
      {"Tumor C1 C2\nT1 0.5 x\n", "Invalid clone frequency string at row 2, col 8 (x)\n"},
      {"Tumor C1 C2\nT1 0.5\n", "Expected more clone frequency data. Please check the input file formatting.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ParseError<TCloneFrequencyParser>(Write(c.Text)), c.Message);
  }
  // Line 1 with only "Tumor" names no clone.
  EXPECT_FALSE(ParseError<TCloneFrequencyParser>(Write("Tumor\nT1\n")).empty());

  TCloneFrequencyPvalueParser unknown(list.get());
  unknown.SetInputDataFile(Write("Tumor C1\nT9 0.1\n"));
  EXPECT_FALSE(unknown.Parse(msg));
  EXPECT_EQ(msg, "invalid tumor name (T9) found at line 2\n");
  // More p-value columns than the tumour has clones are refused, nothing written past the entries.
  TCloneFrequencyPvalueParser wide(list.get());
  wide.SetInputDataFile(Write("Tumor C1 C2 C3 C4\nT1 0.1 0.2 0.3 0.4\n"));
  EXPECT_FALSE(wide.Parse(msg));
  EXPECT_EQ(list->GetItem(0)->GetNumClones(), 3);
  TTumorCloneFrequenciesList empty;
  TCloneFrequencyPvalueParser none(&empty);
  EXPECT_THROW(none.Parse(msg), std::exception);
}

TEST_F(TumourParsers, AFileThatCannotBeOpenedFailsWithoutThrowing) {
  TDefaultCloneDataParser parser;
  parser.SetInputDataFile(FDir / "missing.txt");
  std::string msg;
  EXPECT_FALSE(parser.Parse(msg));
  EXPECT_FALSE(msg.empty());
}

}  // namespace
}  // namespace zova
