/*
 * Runs TFastaParser over short FASTA texts and one fixture, and checks the sequences it keeps and
 * the wording of its faults. Tests that start from text pass it with a TDataFileInfo to
 * ParseError, which writes a scratch file, parses it and turns a thrown EZovaError into a string.
 * The parsed sequences stay inside the parser, so a test that inspects them asks for the pointer
 * and first asserts that the message is empty. The remaining tests build a parser themselves, to
 * ask about single symbols or to read a given path.
 */
#include "formats/fasta_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "formats/data_file_info.h"
#include "formats/formats_test_files.h"

namespace zova {
namespace {

using ::testing::HasSubstr;

TDataFileInfo NucleotideInfo() {
  TDataFileInfo info;
  info.SetDataType(snNucleotide);
  info.SetGapSymbol('-');
  info.SetMissingBaseSymbol('?');
  info.SetIdenticalBaseSymbol('.');
  return info;
}

// Parses Text; returns the error message ("" on success).
std::string ParseError(const std::string& Text, const TDataFileInfo& Info, TFastaParser** Keep = nullptr) {
  // Static, so the parser outlives the call and the pointer handed out through Keep stays good
  // until the next ParseError call replaces the object.
  static std::unique_ptr<TFastaParser> parser;
  parser = std::make_unique<TFastaParser>(&Info, test::WriteScratch("parse.fas", Text));
  // Handed out before Parse runs, so the caller has the parser even when parsing ends in a fault.
  if (Keep) *Keep = parser.get();
  try {
    parser->Parse();
    return "";
  } catch (const EZovaError& E) {
    return E.what();
  }
}

TEST(FastaParser, ReadsNamesDescriptionsAndSequences) {
  const TDataFileInfo info = NucleotideInfo();
  TFastaParser* p = nullptr;
  // Line ends are mixed on purpose. The first record is 4 + 4 sites over two lines; the second has
  // nine characters, of which the blank is dropped, so both come to 8 sites.
  ASSERT_EQ(ParseError(">seq1 some description\nACGT\nacgt\r\n>seq2\r\nACGT ACGT\n", info, &p), "");
  ASSERT_EQ(p->NumSeqs(), 2);
  EXPECT_EQ(p->NumSites(), 8);
  EXPECT_EQ(p->GetSequence(0)->SeqName, "seq1");
  EXPECT_EQ(p->GetSequence(0)->SeqInfo, "some description");
  EXPECT_EQ(p->GetSequence(0)->GetSeqData(), "ACGTacgt");
  EXPECT_EQ(p->GetSequence(1)->GetSeqData(), "ACGTACGT");
  EXPECT_THROW(p->GetSequence(2), EZovaError);
  auto copy = p->GetSeqs();
  EXPECT_EQ(copy->Count(), 2);
}

TEST(FastaParser, Faults) {
  const TDataFileInfo info = NucleotideInfo();
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Message;
  };
  // The first record fixes the length. In "longer second" it has 10 sites, so the eleventh
  // character of the second, G, stands where a new '>' was due. A sequence that ends early is
  // worded differently in the middle, where the next '>' is met, and at the end of the file, where
  // the two lengths are given.
  const std::vector<TCase> cases = {
      {"no record after blank lines", "\n\t\r\nx\n", "Fasta parse error.  Expected '>', but found x. On line: 3"},
      {"invisible first character", "\x01>a\nACGT\n",
       "Fasta parse error.  Expected '>', but found character code 1. On line: 1"},
      {"only blank lines", "\n \n", "Fasta parse error.  Expected '>', but found the end of the file. On line: 2"},
      {"missing name", ">\nACGT\n", "Fasta parse error.  Expected a aName to follow '>', but none found On line: 1"},
      {"longer second", ">a\nACGTACGTAC\n>b\nACGTACGTACG\n",
       "Fasta parse error.  Expected '>', but found G.  Sequences are different lengths, check that they have been "
       "aligned BEFORE analysis. On line: 4"},
      {"shorter middle", ">a\nACGTACGTAC\n>b\nACGTACGTA\n>c\nACGTACGTAC\n",
       "Fasta parse error.  Expected sequence character, but found '>'.  Sequences are different lengths. On line: 4"},
      {"shorter last", ">a\nACGTACGTAC\n>b\nACGTACGTA\n",
       "Fasta parse error.  The last sequence has 9 sites but the first has 10.  Sequences are different lengths. On "
       "line: 4"},
      {"identical symbol first", ">a\nAC.T\n",
       "Fasta parse error.  An identical symbol was found in the first sequence. On line: 2"},
      {"tab in data", ">a\nAC\tT\n", "Invalid base found.  Expecting a nucleotide base, but found 'tab'  On line: 2"},
      {"empty sequence", ">a\n\n>b\nAC\n",
       "FastA data parsing error.  Expected a sequence, but none found. On line: 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseError(c.Text, info), c.Message) << c.Name;
}

TEST(FastaParser, BlankLinesBeforeTheFirstRecordAreSkipped) {
  const TDataFileInfo info = NucleotideInfo();
  TFastaParser* p = nullptr;
  ASSERT_EQ(ParseError("\r\n \n\n>a\nACGT\n>b\nACGA\n", info, &p), "");
  ASSERT_EQ(p->NumSeqs(), 2);
  EXPECT_EQ(p->GetSequence(1)->GetSeqData(), "ACGA");
}

TEST(FastaParser, AByteOrderMarkIsSkipped) {
  const TDataFileInfo info = NucleotideInfo();
  TFastaParser* p = nullptr;
  // The three bytes are the UTF-8 byte order mark. The '>' after them is no hex digit, so it ends
  // the last escape and stays a character of its own.
  ASSERT_EQ(ParseError("\xEF\xBB\xBF>a\nACGT\n>b\nACGA\n", info, &p), "");
  ASSERT_EQ(p->NumSeqs(), 2);
  EXPECT_EQ(p->GetSequence(0)->SeqName, "a");
}

TEST(FastaParser, IdenticalSymbolTakesTheFirstSequencesBase) {
  const TDataFileInfo info = NucleotideInfo();
  TFastaParser* p = nullptr;
  // The '.' at the first site of b is replaced by the A that a has there, so .CG is stored as ACG.
  ASSERT_EQ(ParseError(">a\nACG\n>b\n.CG\n", info, &p), "");
  EXPECT_EQ(p->GetSequence(1)->GetSeqData(), "ACG");
}

TEST(FastaParser, SymbolSets) {
  TDataFileInfo info = NucleotideInfo();
  // The path may be empty because Parse is not called here, just the symbol check.
  TFastaParser nuc(&info, "");
  for (char c : std::string("ABCDGHKMNRSTUVWYacgtu-?.")) EXPECT_TRUE(nuc.IsValidNucBase(c)) << c;
  for (char c : std::string("EFIJLOPQXZ*1")) EXPECT_FALSE(nuc.IsValidNucBase(c)) << c;
  // The sets differ both ways: '*', X and Z are valid for proteins but not for nucleotides, while
  // U is valid for nucleotides but not for proteins.
  info.SetDataType(snProtein);
  TFastaParser prot(&info, "");
  for (char c : std::string("ACDEFGHIKLMNPQRSTVWYXBZ*-?.")) EXPECT_TRUE(prot.IsValidAmino(c)) << c;
  for (char c : std::string("JOU1#")) EXPECT_FALSE(prot.IsValidAmino(c)) << c;
  EXPECT_THAT(ParseError(">a\nMKJ\n", info), HasSubstr("Invalid Amino found.  Expecting an amino acid, but found 'J'"));
}

TEST(FastaParser, MissingFile) {
  const TDataFileInfo info = NucleotideInfo();
  // Stands outside the try block, so building a parser for a missing file must not throw; the
  // fault has to come from Parse.
  TFastaParser p(&info, "/nonexistent/zova.fas");
  try {
    p.Parse();
    FAIL();
  } catch (const EZovaError& E) {
    EXPECT_EQ(std::string(E.what()), "Input data file not found: /nonexistent/zova.fas");
  }
}

TEST(FastaParser, ReadsTheBiopythonFixture) {
  TDataFileInfo info = NucleotideInfo();
  const std::string path = test::FixturePath("foreign/long_biopython.fasta");
  TFastaParser p(&info, path);
  ASSERT_TRUE(p.Parse());
  const auto expected = test::ReadExpected(path);
  // Asserted before the loop, which indexes expected without a bounds check.
  ASSERT_EQ(p.NumSeqs(), static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < p.NumSeqs(); ++i) {
    EXPECT_EQ(p.GetSequence(i)->SeqName, expected[static_cast<size_t>(i)].first);
    EXPECT_EQ(p.GetSequence(i)->GetSeqData(), expected[static_cast<size_t>(i)].second);
  }
}

}  // namespace
}  // namespace zova
