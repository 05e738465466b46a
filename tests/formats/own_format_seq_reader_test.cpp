/*
 * Feeds short own-format texts to the sequence reader and compares the fields it fills, or the
 * exact error message it raises. ReadSeq makes a fresh reader and calls ReadHeader before
 * ReadData, because the header settles the data type and special symbols by which the rows are
 * read. ErrorOf turns a raised error into its text, so faulty input is listed in tables of input
 * and message. Marks for single sites need a further call, ConstructAllSiteDomainMark, once the
 * data are read.
 */
#include <gtest/gtest.h>

#include "common/error_handling.h"
#include "data/domain_info.h"
#include "formats/own_format_reader.h"
#include "formats/own_format_test_support.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using own_format_test::ErrorOf;
using own_format_test::FixturePath;
using own_format_test::ReadSeq;
using own_format_test::Sequence;

const std::string DnaHeader = "#zova\n!Title Test;\n!Format DataType=DNA;\n";

TEST(OwnFormatSeqReader, ANonInterleavedFileIsOneBlock) {
  // Blanks, tabs, line breaks, the bracketed comment and the quoted string add no sites, so each
  // row comes to ten. In #c the dots at sites 1 and 7 to 10 become A and GTAC from #a.
  auto r = ReadSeq(DnaHeader +
                   "#a ACGT ACGT\n"
                   "   AC\n"
                   "#b ACGT\tACGT [a comment] AC\n"
                   "#c .CG- N?\"string\"..\n   ..\n");
  EXPECT_EQ(r->FTitle, "Test");
  EXPECT_EQ(r->FDataType, snNucleotide);
  EXPECT_EQ(r->FDataFormat, snBlockwise);
  EXPECT_EQ(r->FNoOfTaxa, 3);
  EXPECT_EQ(r->FNoOfSites, 10);
  EXPECT_EQ(Sequence(*r, 0), "ACGTACGTAC");
  EXPECT_EQ(Sequence(*r, 1), "ACGTACGTAC");
  // Identical symbols take the first sequence's characters.
  EXPECT_EQ(Sequence(*r, 2), "ACG-N?GTAC");
  EXPECT_EQ(ErrorOf([&] { r->GetSequence(3); }), "Index overrun in TLexSeq.");
}

TEST(OwnFormatSeqReader, InterleavedBlocksJoinInTheOrderOfTheFirstBlock) {
  // Names match without regard to case, so #Human, #human and #HUMAN extend one sequence. A dot
  // refers to the same site of the first sequence: M.L takes the K of MKV and reads MKL.
  auto r = ReadSeq(
      "#ZOVA\n!Title Inter;\n!Format DataType=Protein DataFormat=Interleaved NSeqs=2 NSites=9 Identical=.;\n\n"
      "#Human MKV\n#Mouse M.L\n\n#human ACD\n#mouse A.E\n\n#HUMAN *WY\n#Mouse ...\n");
  EXPECT_EQ(r->FDataType, snProtein);
  EXPECT_EQ(r->FNoOfTaxa, 2);
  EXPECT_EQ(r->FNoOfSites, 9);
  EXPECT_EQ(Sequence(*r, 0), "MKVACD*WY");
  EXPECT_EQ(Sequence(*r, 1), "MKLACE*WY");
  int32_t taxa = 0, blocks = 0;
  r->DetectNoOfTaxa(taxa, blocks);
  EXPECT_EQ(taxa, 2);
  EXPECT_EQ(blocks, 3);
}

// The first block fixes the number and order of the names, and later blocks have to repeat them.
// With a, b, c in the first block, a row c straight after the second a is reported because b was
// due there.
TEST(OwnFormatSeqReader, FaultyDataNamesTheProblemAndTheLine) {
  const struct {
    std::string Data;
    std::string Error;
  } cases[] = {
      {"#a ACGT\n#b ACGT\n#b ACGT\n#a ACGT\n",
       "ZOVA has detected two sequences with the same name, but the data does not appear to be in proper "
       "interleaved format.  Check for duplicate names. (in line 6)"},
      {"#a AC\n#b AC\n#c AC\n#a GT\n#c GT\n#b GT\n", "Expecting Sequence b, but found c. (in line 8)"},
      {"#a AC\n#b AC\n#c AC\n#a GT\n#b GT\n#a GT\n", "Expecting Sequence c, but found a. (in line 9)"},
      {"#a AC\n#b AC\n!Label xx;\n#c AC\n#a AC\n",
       "Different blocks appear to have different number of sequences (in line 8)"},
      {"#a AC\n#b AC\n#c AC\n#a GT\n#b GT\n",
       "Expecting : 3, but found only : 2 sequences in the last block. (in line 8)"},
      {"#a ACGT\n#b AC7T\n", "Invalid base found: 7 (in line 5)"},
      {"#a ACGT\n#b ACJT\n", "Invalid base found: J (in line 5)"},
      {"#a AC.T\n#b ACGT\n", "Cannot use identical symbol in the first sequence (in line 4)"},
      {"#a AC\n#b GT\n#a .C\n#b GT\n", "Cannot use identical symbol in the first sequence (in line 6)"},
      {"#a ACGT\n#b ACG\n", "Aligned sequences must be equal lengths. (in line 5)"},
      {"#a{G1} AC\n#b AC\n#a{G2} GT\n#b GT\n", "Conflicting Group designations [a,G2 for Sequence a{G2}. (in line 6)"},
      {"ACGT\n", "Unexpected symbol : ACGT (in line 4)"},
      {"", "No sequences found (in line 3)"},
      {"#a\n#b\n", "All Sequences are of length zero (in line 5)"},
      {"#a AC\n#b AC\n!Label x\n", "All mark statements must end with a semicolon (in line 6)"},
      {"#a AC\n#b AC\n!Weight 1;\n",
       "All command statements in sequence data files must begin with gene, domain or mark keywords. (in line 6)"},
  };
  // ErrorOf gives an empty string when nothing is raised, so a case that reads without an error
  // fails here too.
  for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { ReadSeq(DnaHeader + c.Data); }), c.Error) << c.Data;
}

// Missing=A is refused for DNA and Missing=N for protein because those letters are data there: A
// is a base and N an amino acid.
TEST(OwnFormatSeqReader, HeaderFaults) {
  const struct {
    std::string Text;
    std::string Error;
  } cases[] = {
      {"#zova\n#a ACGT\n", "The data file must contain a Title command following the #zova (in line 2)"},
      {"#xyz\n!Title t;", "Symbol Expected (in line 1)"},
      {"#zova\n!Title t;\n!Format DataType=DNA Missing=A;\n", "Invalid Property (in line 3)"},
      {"#zova\n!Title t;\n!Format DataType=Protein Missing=N;\n", "Invalid Property (in line 3)"},
      {"#zova\n!Title t;\n!Format DataType=Distance;\n", "Invalid Property (in line 3)"},
      {"#zova\n!Title t;\n!Format DataType=DNA;\n!Format DataType=DNA;\n",
       "Duplicate Format command found (in line 4)"},
      {"#zova\n!Title t;\n!Description a;\n!Description b;\n", "Duplicate Descripton found (in line 4)"},
      {"#zova\n!Title t;\n!Format DataType=DNA CodonStart=4;\n", "CodonStart must be 1, 2 or 3 (in line 3)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { own_format_test::SeqReader(c.Text)->ReadHeader(); }), c.Error) << c.Text;
  // The symbols are compared when the data are read.
  EXPECT_EQ(ErrorOf([] { ReadSeq("#zova\n!Title t;\n!Format DataType=DNA Missing=- Indel=-;\n#a AC\n"); }),
            "Gap, missing, and Identical site symbols must be different. (in line 4)");
}

TEST(OwnFormatSeqReader, SymbolsFollowTheDataType) {
  // N is a special symbol of nucleotide data and is stored lower-case.
  auto r = ReadSeq("#zova !Title t; !Format DataType=DNA Missing=N Indel=- MatchChar=i;\n#a ACnT\n#b AiiN\n");
  EXPECT_EQ(r->FMissingSym, 'n');
  EXPECT_EQ(r->FIdenticalSym, 'i');
  // Row b is AiiN: the first i copies C, the second copies the lower-case n of row a, and the
  // final N stays as written.
  EXPECT_EQ(Sequence(*r, 1), "ACnN");
  // A symbol given before the data type is not checked.
  r = ReadSeq("#zova !Title t; !Format Missing=A DataType=DNA;\n#a ACGT\n");
  // The order inside the Format statement matters: after DataType=DNA the same Missing=A raises
  // Invalid Property.
  EXPECT_EQ(r->FMissingSym, 'a');
  EXPECT_TRUE(TLexSeq::ValidAminoSpecialIs('x'));
  EXPECT_FALSE(TLexSeq::ValidAminoSpecialIs('B'));
  EXPECT_TRUE(TLexSeq::ValidNucSpecialIs('X'));
  EXPECT_FALSE(TLexSeq::ValidNucSpecialIs('R'));
}

TEST(OwnFormatSeqReader, OldHeadersHaveATitleLine) {
  // The old form has no exclamation mark before Title, and free text between the title line and
  // the first row is skipped.
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    auto r = own_format_test::SeqReader("#zova" + eol + "Title Old data ;" + eol + "junk before the rows" + eol +
                                        "#a ACGT" + eol + "#b ACGA" + eol);
    r->ReadHeader();
    EXPECT_FALSE(r->FFormatSeen);
    // Without a format statement the caller gives the data type.
    r->FDataType = snNucleotide;
    r->ReadData();
    EXPECT_EQ(r->FTitle, "Old data");
    EXPECT_EQ(r->FNoOfTaxa, 2);
  }
}

TEST(OwnFormatSeqReader, DeclaredCountsThatDifferAskTheUser) {
  const std::string text = "#zova !Title t; !Format DataType=DNA NSites=6 NTaxa=2;\n#a ACGT\n#b ACGA\n";
  {
    TScopedRecordingDialogs dialogs;
    dialogs.PushReply(mrYes);
    auto r = ReadSeq(text);
    // After Yes the count found in the rows wins over the declared 6. NTaxa=2 agrees with the
    // rows, so there is just one question.
    EXPECT_EQ(r->FNoOfSites, 4);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Msg,
              "The specified number of sites in the format statement (6) does not match the number of sites found "
              "by ZOVA (4).  Ignore the difference and proceed with what ZOVA read?");
  }
  {
    TScopedRecordingDialogs dialogs;
    dialogs.PushReply(mrNo);
    EXPECT_EQ(ErrorOf([&] { ReadSeq(text); }),
              "The specified number of sites in the format statement (6) does not match the number of sites found "
              "by ZOVA (4).   (in line 1)");
  }
  {
    TScopedRecordingDialogs dialogs;
    // Both counts differ here, and sites are asked about before sequences. Yes passes the first
    // question, and No to the second makes the sequence count the subject of the error.
    dialogs.PushReply(mrYes);
    dialogs.PushReply(mrNo);
    EXPECT_EQ(ErrorOf([&] { ReadSeq("#zova !Title t; !Format DataType=DNA NSites=6 NSeqs=3;\n#a ACGT\n#b ACGA\n"); }),
              "The specified number of sequences in the format statement (3) does not match the number of "
              "sequences found by ZOVA (2).   (in line 1)");
  }
}

TEST(OwnFormatSeqReader, GenesAndDomainsCoverTheBlocksAfterThem) {
  // The four blocks have 6, 2, 3 and 2 sites, which gives the zero-based ranges checked below:
  // cox1 covers 0 to 5, loop 6 to 7 and tail 11 to 12. Sites 8 to 10 follow the domainend
  // statement and belong to no domain.
  auto r = ReadSeq(
      "#zova !Title t; !Format DataType=DNA DataFormat=Interleaved;\n"
      "!Gene=cox1 Property=Coding CodonStart=2;\n"
      "#a ACGTAC\n#b ACGTAC\n"
      "!Domain=loop property=noncoding;\n"
      "#a GG\n#b GG\n"
      "!domain=loop property=domainend;\n"
      "#a TTT\n#b TTT\n"
      "!Domain=tail Gene=cox2 Property=Exon;\n"
      "#a CC\n#b CC\n");
  ASSERT_EQ(r->FNoOfSites, 13);
  ASSERT_EQ(r->GetNoOfDomains(), 3);
  const TDomainInfo* cox1 = r->FAllDomainInfo->GetDomainInfo(0);
  EXPECT_EQ(cox1->Name, "cox1 data");
  EXPECT_EQ(cox1->GeneName, "cox1");
  EXPECT_EQ(cox1->FromSite, 0);
  EXPECT_EQ(cox1->ToSite, 5);
  EXPECT_TRUE(cox1->IsCoding);
  // CodonStart is written from 1 but stored from 0, so 2 becomes 1.
  EXPECT_EQ(cox1->CodonStart, 1);
  const TDomainInfo* loop = r->FAllDomainInfo->GetDomainInfo(1);
  EXPECT_EQ(loop->Name, "loop");
  EXPECT_EQ(loop->FromSite, 6);
  EXPECT_EQ(loop->ToSite, 7);
  EXPECT_FALSE(loop->IsCoding);
  const TDomainInfo* tail = r->FAllDomainInfo->GetDomainInfo(2);
  EXPECT_EQ(tail->Name, "tail");
  EXPECT_EQ(tail->GeneName, "cox2");
  EXPECT_EQ(tail->FromSite, 11);
  EXPECT_EQ(tail->ToSite, 12);
  EXPECT_TRUE(tail->IsCoding);
  EXPECT_EQ(Sequence(*r, 1), "ACGTACGGTTTCC");

  // FSiteDomainMark has to be constructed before it is used. Its marks point at the entries of
  // FAllDomainInfo themselves, so the checks compare pointers.
  r->ConstructAllSiteDomainMark();
  const TAllSiteDomainMark& marks = *r->FSiteDomainMark;
  EXPECT_EQ(marks.GetDomainMark(0), cox1);
  EXPECT_EQ(marks.GetDomainMark(7), loop);
  EXPECT_EQ(marks.GetDomainMark(9), nullptr);  // after the domain end, before "tail"
  EXPECT_EQ(marks.GetDomainMark(12), tail);
}

// Property=Exon makes a domain of DNA data coding, as "tail" shows in the test above; for protein
// data the flag stays false.
TEST(OwnFormatSeqReader, ExonsOfProteinDataAreNotCoding) {
  auto r = ReadSeq("#zova !Title t; !Format DataType=Protein;\n!Domain=d1 Property=Exon;\n#a MKV\n#b MKL\n");
  ASSERT_EQ(r->GetNoOfDomains(), 1);
  EXPECT_FALSE(r->FAllDomainInfo->GetDomainInfo(0)->IsCoding);
}

// A Gene or Domain statement starts a new block. A Label directly after a Domain therefore has no
// sites to mark, and !Gene=h after a lone row a is refused because the first block held two
// sequences. The last case expects no error: domainend may follow the last row.
TEST(OwnFormatSeqReader, FaultyStatements) {
  const struct {
    std::string Data;
    std::string Error;
  } cases[] = {
      {"!Gene Property=Coding;\n#a AC\n", "Equal sign expected (in line 4)"},
      {"!Domain=d Property=Coding\n#a AC\n", " all command statements should end with a semicolon. (in line 5)"},
      {"#a AC\n#b AC\n!Domain Property=Coding;\n", "Equal sign expected (in line 6)"},
      {"#a AC\n#b AC\n!Domain=x Property=coding;\n!Label AC;\n",
       "No sequence data in the current block, so Mark statement is invalid. (in line 7)"},
      {"#a AC\n#b AC\n!Label ABC;\n", "Mark statements contains too many labels (in line 6)"},
      {"#a AC\n#b AC\n!Label A.;\n", "Invalid site mark found. (in line 6)"},
      {"#a AC\n#b AC\n!Gene=g Property=Domainend Codonstart=1;\n#a AC\n!Gene=h;\n",
       "Previous block did not contain enough sequences. (in line 8)"},
      {"#a AC\n#b AC\n!Gene=g codonstart=1 property=domainend;\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { ReadSeq(DnaHeader + c.Data); }), c.Error) << c.Data;
  // A statement that ends the header is not bound to gene or domain, and may name nothing.
  EXPECT_EQ(ErrorOf([] { ReadSeq("#zova\n!Title t;\n!Format DataType=DNA;\n!Property=Coding;\n#a AC\n"); }),
            "No Gene/Domain name given. (in line 4)");
}

TEST(OwnFormatSeqReader, SiteLabelsBelongToTheBlockBeforeThem) {
  // Labels line up with the sites of their block from its first site, and an underscore leaves a
  // site unlabelled. The blocks begin at sites 0, 4 and 8, so a_b marks sites 0 and 2, ____ marks
  // none, and +* marks 8 and 9. A label row may be shorter than its block, as the first one is.
  auto r = ReadSeq(DnaHeader +
                   "#a ACGT\n#b ACGT\n!Label a_b;\n"
                   "#a GGGG\n#b GGGG\n!Label ____;\n"
                   "#a TT\n#b TT\n!Label +*;\n");
  ASSERT_EQ(r->GetNoOfLabelledSites(), 4);
  // GetLabelledSiteNo and GetSiteLabel take a position in the list of labelled sites, while
  // GetOwnSiteMark below takes a site number. Label 1 and site 2 are therefore the same b.
  EXPECT_EQ(r->GetLabelledSiteNo(0), 0);
  EXPECT_EQ(r->GetSiteLabel(0), 'a');
  EXPECT_EQ(r->GetLabelledSiteNo(1), 2);
  EXPECT_EQ(r->GetSiteLabel(1), 'b');
  EXPECT_EQ(r->GetLabelledSiteNo(2), 8);
  EXPECT_EQ(r->GetSiteLabel(3), '*');
  r->ConstructAllSiteDomainMark();
  EXPECT_EQ(r->FSiteDomainMark->GetOwnSiteMark(2), 'b');
  EXPECT_EQ(r->FSiteDomainMark->GetOwnSiteMark(3), ' ');
  // Without statements every site belongs to the domain "Data".
  ASSERT_EQ(r->GetNoOfDomains(), 1);
  EXPECT_EQ(r->FAllDomainInfo->GetDomainInfo(0)->Name, "Data");
  EXPECT_EQ(r->FSiteDomainMark->GetDomainMark(9), r->FAllDomainInfo->GetDomainInfo(0));
}

TEST(OwnFormatSeqReader, FixtureFilesRead) {
  auto r = std::make_unique<TLexSeq>();
  r->SetKeywords(own_format_test::KeywordFile());
  r->SetDataFile(FixturePath("own_interleaved_coding.zov"));
  r->ReadHeader();
  r->ReadData();
  EXPECT_EQ(r->FTitle, "Cytochrome b of five mammals");
  EXPECT_EQ(r->FDescription, "Two genes, the second one starting at its second site");
  EXPECT_EQ(r->FCodeTableName, "Vertebrate_Mitochondrial");
  EXPECT_EQ(r->FNoOfTaxa, 5);
  EXPECT_EQ(r->FNoOfSites, 48);
  EXPECT_EQ(r->GetNoOfDomains(), 2);
  EXPECT_EQ(Sequence(*r, 4), "ATGACCAACATCCGAAAATCCCACCCCCTAATAAAAATTATCAACAAC");
  EXPECT_EQ(r->GetTaxon(4), "Mus musculus");
  EXPECT_EQ(r->GetGpName(4), "outgroup");
  // SetDataFile itself raises the error for a file that is not there, before any read call.
  // Comparing the first 13 characters leaves the rest of the message open.
  EXPECT_EQ(ErrorOf([] {
              TLexSeq bad;
              bad.SetDataFile(FixturePath("no_such_file.zov"));
            }).substr(0, 13),
            "Cannot open f");
}

}  // namespace
}  // namespace zova
