/*
 * Parses NEXUS texts with TNexusFile and checks the blocks, names, sequences, trees and error
 * positions that come out. Each text is first written to a scratch file, since the parser works
 * from a file name. Faults surface in three ways: Parse returns false and the file holds the
 * message, an EZovaError is thrown, or the parse succeeds and only the block keeps a message. The
 * last tests pass a file to TNexusAlignmentConverter and turn the converted block into a
 * TSequenceList.
 */
#include "formats/nexus_file.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/errors.h"
#include "data/sequence_list.h"
#include "formats/formats_test_files.h"
#include "formats/nexus_alignment_converter.h"

namespace zova {
namespace {

using ::testing::HasSubstr;

// Tests take plain block pointers out of File, so a TParsed has to stay in scope, and must not be
// reassigned, while such a pointer is in use.
struct TParsed {
  std::unique_ptr<TNexusFile> File;
  bool Ok = false;
};

// The result of Parse is stored and not asserted, so the same helper serves texts that should
// fail. An EZovaError from the parser passes through to the test.
TParsed ParseText(const std::string& Text, const std::string& Name = "test.nex") {
  TParsed p;
  p.File = std::make_unique<TNexusFile>(false);
  p.File->SetFilename(test::WriteScratch(Name, Text));
  p.Ok = p.File->Parse();
  return p;
}

// A CHARACTERS block around the given FORMAT and MATRIX lines.
std::string Chars(const std::string& Dimensions, const std::string& Format, const std::string& Matrix) {
  return "#NEXUS\nBEGIN CHARACTERS;\n  DIMENSIONS " + Dimensions + ";\n" + Format + "  MATRIX\n" + Matrix +
         "\n;\nEND;\n";
}

// EXPECT is used because gtest's ASSERT macros need a function that returns void. The function
// therefore goes on after a failed parse, which is why most callers check the pointer for null.
TCharactersBlock* OnlyChars(const TParsed& P) {
  EXPECT_TRUE(P.Ok) << P.File->ErrorString();
  return P.File->GetCharacterBlock(0);
}

// ---- File structure ----

TEST(NexusFile, TaxaAndCharactersBlocks) {
  const auto p = ParseText(
      "#NEXUS\n[written by hand]\nBEGIN TAXA;\n  [a comment] DIMENSIONS NTAX=2;\n  TAXLABELS A 'Homo  sapiens';\nEND;\n"
      "BEGIN CHARACTERS;\n  DIMENSIONS NCHAR=8;\n  FORMAT DATATYPE=DNA GAP=- MISSING=?;\n  MATRIX\n  A ACGTACGT\n"
      "  'Homo  sapiens' ACG-ACGT\n;\nEND;\n");
  ASSERT_TRUE(p.Ok) << p.File->ErrorString();
  ASSERT_EQ(p.File->NumTaxaBlocks(), 1);
  const TTaxaBlock* taxa = p.File->GetTaxaBlock(0);
  EXPECT_EQ(taxa->FNumTaxa, 2);
  // Stored labels keep their enclosing quotes and the two blanks inside them.
  EXPECT_EQ(taxa->FTaxaLabels.ToVector(), (std::vector<std::string>{"A", "'Homo  sapiens'"}));
  // The block has no TITLE command, so it gets a title made from its kind and number.
  EXPECT_EQ(taxa->Title, "Taxa Block - 1");
  const TCharactersBlock* c = p.File->GetSelectedCharsBlock();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->FDataType, snNucleotide);
  EXPECT_EQ(c->FNumSites, 8);
  // DIMENSIONS gives only NCHAR in this block, yet the number of taxa is known after parsing.
  EXPECT_EQ(c->FNumTaxa, 2);
  EXPECT_EQ(c->FSeqNames.ToVector(), (std::vector<std::string>{"A", "'Homo  sapiens'"}));
  EXPECT_EQ(c->FSequences.ToVector(), (std::vector<std::string>{"ACGTACGT", "ACG-ACGT"}));
  EXPECT_EQ(p.File->NumSequences(0), 2);
  EXPECT_EQ(p.File->NumSites(0), 8);
  // There is no block 5; the query answers snNoToken instead of failing.
  EXPECT_EQ(p.File->SeqDataType(5), snNoToken);
}

TEST(NexusFile, HeaderFaults) {
  struct TCase {
    std::string Text;
    bool Ok;
    std::string Error;
  };
  const std::vector<TCase> cases = {
      {"", false, "Line 0, Column 0 - Nexus files must begin with the #NEXUS command"},
      {"BEGIN TAXA;", false, "Line 1, Column 1 - Nexus files must begin with the #NEXUS command"},
      {"[c] #NEXUS", false, "Line 1, Column 1 - Nexus files must begin with the #NEXUS command"},
      // A byte-order mark and a lower-case header are accepted.
      {"\xEF\xBB\xBF#NEXUS\nBEGIN NOTES; TEXT x; END;\n", true, ""},
      {"#nexus\nBEGIN NOTES; TEXT x; END;\n", true, ""},
  };
  for (const auto& c : cases) {
    const auto p = ParseText(c.Text);
    EXPECT_EQ(p.Ok, c.Ok) << c.Text;
    if (!c.Ok) {
      EXPECT_EQ(p.File->ErrorString(), c.Error);
    }
  }
}

TEST(NexusFile, CommentsOutsideAndInsideBlocks) {
  // Nested comments between blocks are set aside; a comment holding "end"
  // inside a block stays with the block.
  std::string text = Chars("NTAX=2 NCHAR=4", "", "[first row] A ACGT\n[end of row A] B ACGA");
  text.insert(7, "[written [by] hand]\n");
  const auto p = ParseText(text);
  auto* c = OnlyChars(p);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->FSequences.ToVector(), (std::vector<std::string>{"ACGT", "ACGA"}));
}

TEST(NexusFile, NestedCommentInsideABlockIsRefused) {
  EXPECT_THROW(
      {
        try {
          ParseText("#NEXUS\nBEGIN TAXA; [a [b] c] DIMENSIONS NTAX=1; TAXLABELS A; END;");
        } catch (const EZovaError& E) {
          EXPECT_THAT(E.what(), HasSubstr("Nested comments are not allowed"));
          EXPECT_THAT(E.what(), HasSubstr("An error occurred while validating the Nexus file: "));
          // Rethrown so that the outer EXPECT_THROW still sees the exception type after the inner
          // checks have read the message.
          throw;
        }
      },
      EZovaError);
}

TEST(NexusFile, EndFollowedByBeginIsAMissingSemicolon) {
  const auto p = ParseText("#NEXUS\nBEGIN TAXA; DIMENSIONS NTAX=1; TAXLABELS A; END\nBEGIN NOTES; TEXT x; END;");
  EXPECT_FALSE(p.Ok);
  EXPECT_EQ(p.File->ErrorString(), "Line 3, Column 1 - missing semicolon after block END command. Line 3");
}

TEST(NexusFile, StrayWordBeforeABlock) {
  try {
    // A stray word between blocks throws, whereas the missing semicolon after END makes Parse
    // return false. FAIL is reached only if nothing was thrown.
    ParseText("#NEXUS\nBEGIN NOTES; TEXT x; END;\nstray BEGIN NOTES; TEXT y; END;");
    FAIL() << "no exception";
  } catch (const EZovaError& E) {
    EXPECT_EQ(std::string(E.what()),
              "Error parsing Nexus file. Expected BEGIN command but got 'stray' at line 3 column 1");
  }
}

TEST(NexusFile, LastBlockWithoutEndIsReported) {
  const auto p =
      ParseText("#NEXUS\nBEGIN NOTES; TEXT x; END;\nBEGIN CHARACTERS;\nDIMENSIONS NCHAR=4;\nMATRIX\nA ACGT\n;\n");
  EXPECT_FALSE(p.Ok);
  EXPECT_EQ(p.File->ErrorLine, 3);
  EXPECT_THAT(p.File->ErrorString(), HasSubstr("CHARACTERS block that begins at line 3 has no END;"));
}

TEST(NexusFile, PrivateBlocksAreKeptAndTitlesNumbered) {
  const std::string block = "BEGIN CHARACTERS; DIMENSIONS NCHAR=2; MATRIX\nA AC\n;\nEND;\n";
  const auto p = ParseText("#NEXUS\nBEGIN PAUP; set x; END;\n" + block + block +
                           "BEGIN DATA; DIMENSIONS NTAX=1 NCHAR=2; MATRIX\nA AC\n;\nEND;\nBEGIN MRBAYES; mcmc; END;\n");
  ASSERT_TRUE(p.Ok) << p.File->ErrorString();
  EXPECT_EQ(p.File->Count(), 5);
  EXPECT_EQ(p.File->GetItem(0)->BlockType(), nbtPrivate);
  // CHARACTERS and DATA blocks share one numbering, and the private PAUP block ahead of them takes
  // no number. The DATA block is therefore number 3, although it is the fourth block of the file.
  EXPECT_EQ(p.File->GetCharacterBlocksNames()->ToVector(),
            (std::vector<std::string>{"Characters Block - 1", "Characters Block - 2", "Data Block - 3"}));
}

TEST(NexusFile, TwoInvalidBlocksReportTheFirstPosition) {
  const auto p = ParseText(
      "#NEXUS\nBEGIN CHARACTERS; DIMENSIONS NCHAR=2; FORMAT DATATYPE=morphology; MATRIX\nA AC\n;\nEND;\n"
      "BEGIN CHARACTERS; DIMENSIONS NCHAR=2; FORMAT GAP=;; MATRIX\nA AC\n;\nEND;\n");
  EXPECT_FALSE(p.Ok);
  EXPECT_EQ(p.File->ErrorLine, 2);
  const std::string err = p.File->ErrorString();
  const size_t gap = err.find("unsupported GAP symbol - found \";\"");
  const size_t type = err.find(
      "unsupported DATATYPE (must be one of (DNA, RNA, NUCLEOTIDE, PROTEIN, STANDARD) but "
      "found \"morphology\"");
  ASSERT_NE(gap, std::string::npos) << err;
  ASSERT_NE(type, std::string::npos) << err;
  EXPECT_LT(gap, type);
}

TEST(NexusFile, LineNumbersStayRightWithCrLf) {
  std::string text = Chars("NTAX=2 NCHAR=4", "", "A ACGT\nB ACG");
  std::string crlf;
  for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  const auto p = ParseText(crlf);
  EXPECT_FALSE(p.Ok);
  EXPECT_EQ(p.File->ErrorLine, 6) << p.File->ErrorString();
  EXPECT_THAT(p.File->ErrorString(), HasSubstr("the sequence of taxon B has 3 characters but NCHAR is 4"));
}

// ---- CHARACTERS and DATA ----

TEST(NexusCharacters, RowLayouts) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::vector<std::string> Names;
    std::vector<std::string> Seqs;
  };
  // In sequential rows a taxon takes further lines until it has NCHAR residues, so with NCHAR=12
  // the lines "ACGT" are not mistaken for labels. A repeated label starts a new taxon there, but
  // continues the earlier one in interleaved rows, where the first spelling of the name is kept.
  // Matching characters copy from the first row: for C, ".?..A" against "ACGT?" gives "A?GTA",
  // with G at the third site although B has C there.
  const std::vector<TCase> cases = {
      {"semicolon after the last row",
       "#NEXUS\nBEGIN CHARACTERS; DIMENSIONS NCHAR=8; MATRIX\nA ACGTACGT\nB ACG-ACGT;\nEND;",
       {"A", "B"},
       {"ACGTACGT", "ACG-ACGT"}},
      {"blocks of one row on one line",
       Chars("NCHAR=8", "", "A ACGT ACGT\nB ACGT ACGA"),
       {"A", "B"},
       {"ACGTACGT", "ACGTACGA"}},
      {"sequential rows over several lines",
       Chars("NTAX=2 NCHAR=12", "", "A ACGT\nACGT\nACGT\nB\nTTTT TTTT\nTTTT"),
       {"A", "B"},
       {"ACGTACGTACGT", "TTTTTTTTTTTT"}},
      {"interleaved, labels matched ignoring case",
       Chars("NCHAR=8", "  FORMAT INTERLEAVE;\n", "A ACGT\nB ACGA\n\na ACGT\nb ACGA"),
       {"A", "B"},
       {"ACGTACGT", "ACGAACGA"}},
      {"INTERLEAVE=YES",
       Chars("NCHAR=8", "  FORMAT INTERLEAVE=YES;\n", "A ACGT\nB ACGA\nA ACGT\nB ACGA"),
       {"A", "B"},
       {"ACGTACGT", "ACGAACGA"}},
      {"INTERLEAVE=NO is sequential",
       Chars("NCHAR=8", "  FORMAT interleave=no;\n", "A ACGT\nACGT\nB ACGA\nACGA"),
       {"A", "B"},
       {"ACGTACGT", "ACGAACGA"}},
      {"the same label twice in sequential rows", Chars("NCHAR=4", "", "A ACGT\nA ACGA"), {"A", "A"}, {"ACGT", "ACGA"}},
      {"matching characters",
       Chars("NCHAR=5", "  FORMAT MATCHCHAR=. MISSING=?;\n", "A ACGT?\nB ..C.-\nC .?..A"),
       {"A", "B", "C"},
       {"ACGT?", "ACCT-", "A?GTA"}},
  };
  for (const auto& c : cases) {
    const auto p = ParseText(c.Text);
    ASSERT_TRUE(p.Ok) << c.Name << ": " << p.File->ErrorString();
    const TCharactersBlock* b = p.File->GetCharacterBlock(0);
    EXPECT_EQ(b->FSeqNames.ToVector(), c.Names) << c.Name;
    EXPECT_EQ(b->FSequences.ToVector(), c.Seqs) << c.Name;
  }
}

TEST(NexusCharacters, SizesAreCheckedAgainstTheMatrix) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Message;
    int32_t Line;
  };
  const std::vector<TCase> cases = {
      {"short last row", Chars("NCHAR=4", "", "A ACGT\nB ACG"),
       "the sequence of taxon B has 3 characters but NCHAR is 4", 6},
      {"long row", Chars("NCHAR=4", "", "A ACGTA\nB ACGT"), "the sequence of taxon A has more than 4 characters", 5},
      {"short interleaved row", Chars("NCHAR=8", "  FORMAT INTERLEAVE;\n", "A ACGT\nB ACGA\nA ACGT\nB ACG"),
       "the sequence of taxon B has 7 characters but NCHAR is 8", 7},
      {"fewer taxa than NTAX", Chars("NTAX=3 NCHAR=4", "", "A ACGT\nB ACGA"), "NTAX is 3 but the matrix holds 2 taxa",
       4},
      {"matching character in the first row", Chars("NCHAR=4", "", "A AC.T\nB ACGT"),
       "the matching character \".\" was found in the first sequence (A)", 5},
  };
  for (const auto& c : cases) {
    const auto p = ParseText(c.Text);
    EXPECT_FALSE(p.Ok) << c.Name;
    EXPECT_THAT(p.File->ErrorMessage, HasSubstr("error when parsing the MATRIX command: " + c.Message)) << c.Name;
    EXPECT_EQ(p.File->ErrorLine, c.Line) << c.Name;
  }
}

// A taxon needs a name, and quotes belong to names, never to residues; the
// error names the row and column of the fault.
TEST(NexusCharacters, EmptyNamesAndQuotesInSequencesAreRefused) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Message;
    int32_t Line;
    int32_t Column;
  };
  const std::string interleaved = "  FORMAT INTERLEAVE;\n";
  const std::vector<TCase> cases = {
      {"an empty quoted name", Chars("NCHAR=4", "", "'' ACGT\nB ACGA"), "the taxon name '' is empty", 5, 1},
      {"two empty names", Chars("NCHAR=4", "", "A ACGT\n'' ACGA\n'' ACGA"), "the taxon name '' is empty", 6, 1},
      {"an empty name in a later block", Chars("NCHAR=8", interleaved, "A ACGT\nB ACGA\n\nA ACGT\n  '' ACGA"),
       "the taxon name '' is empty", 10, 3},
      {"a name of no letter or digit", Chars("NCHAR=4", "", "A ACGT\n'#_' ACGA"),
       "the taxon name '#_' holds no letter or digit", 6, 1},
      {"a quoted sequence", Chars("NCHAR=4", "", "A 'ACGT'\nB ACGA"),
       "the sequence of taxon A holds a quote character ('), which is no residue", 5, 3},
      {"a double quote among the residues", Chars("NCHAR=4", "", "A ACGT\nB AC\"GA"),
       "the sequence of taxon B holds a quote character (\"), which is no residue", 6, 5},
      {"a quote in an interleaved row", Chars("NCHAR=8", interleaved, "A ACGT\nB ACGA\nA AC'GT\nB ACGA"),
       "the sequence of taxon A holds a quote character ('), which is no residue", 8, 5},
      // A doubled quote does not close the name, so this one never ends.
      {"a name left open", Chars("NCHAR=4", "", "'A B'' ACGT\nC ACGA"), "malformed quoted label", 5, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto p = ParseText(c.Text);
    EXPECT_FALSE(p.Ok);
    // ErrorMessage carries the position as a suffix directly after the text, without a blank
    // between them.
    EXPECT_THAT(p.File->ErrorMessage, HasSubstr("error when parsing the MATRIX command: " + c.Message +
                                                fmt::format("(row: {}, column: {})", c.Line, c.Column)));
    EXPECT_EQ(p.File->ErrorLine, c.Line);
    EXPECT_EQ(p.File->ErrorColumn, c.Column);
    // What the user reads states the position once, before the problem.
    const std::string shown = p.File->ErrorString();
    EXPECT_THAT(shown, ::testing::StartsWith(fmt::format("Line {}, Column {} - ", c.Line, c.Column)));
    // This would fail if the row and column suffix of ErrorMessage were still attached to the
    // displayed text.
    EXPECT_THAT(shown, ::testing::EndsWith(c.Message));
  }

  // Two quotes side by side inside a quoted name are one quote character of the name.
  const auto p = ParseText(Chars("NCHAR=4", "", "'O''Brien' ACGT\n'it''s' ACGA\nB ACG-"));
  const TCharactersBlock* b = OnlyChars(p);
  ASSERT_NE(b, nullptr);
  // Only the doubled quote inside shrinks to one; the enclosing quotes remain part of the stored
  // name.
  EXPECT_EQ(b->FSeqNames.ToVector(), (std::vector<std::string>{"'O'Brien'", "'it's'", "B"}));
  EXPECT_EQ(b->FSequences.ToVector(), (std::vector<std::string>{"ACGT", "ACGA", "ACG-"}));
}

TEST(NexusCharacters, FormatCommand) {
  auto p = ParseText(Chars("NCHAR=2", "  FORMAT DATATYPE=standard MISSING=N? GAP=~ SYMBOLS=\"0 1\";\n", "A 01\nB N~"));
  auto* b = OnlyChars(p);
  ASSERT_NE(b, nullptr);
  // The standard data type has no token of its own and is stored as snNoToken, the same value that
  // a query for a nonexistent block gives.
  EXPECT_EQ(b->FDataType, snNoToken);
  // MISSING was given two characters, N and ?, and the first one is kept.
  EXPECT_EQ(b->FMissingSymbol, 'N');
  EXPECT_EQ(b->FGapSymbol, '~');

  // The assignment destroys the previous TNexusFile, so b must not be used from here on.
  p = ParseText(Chars("NCHAR=2", "  FORMAT DATATYPE=protein;\n", "A MK\nB MR"));
  EXPECT_EQ(OnlyChars(p)->FDataType, snProtein);

  p = ParseText(Chars("NCHAR=2", "  FORMAT TRANSPOSE;\n", "A AC\nB AC"));
  EXPECT_FALSE(p.Ok);
  // Two blanks, FORMAT and one more blank take 9 columns, so TRANSPOSE starts at column 10. Row 4
  // is the FORMAT line that Chars puts after DIMENSIONS.
  EXPECT_THAT(p.File->ErrorMessage, HasSubstr("the TRANSPOSE command is not supported(row: 4, column: 10)"));
}

TEST(NexusCharacters, MissingCommandsAreListedTogether) {
  const auto p = ParseText("#NEXUS\nBEGIN CHARACTERS; DIMENSIONS NTAX=2; MATRIX\nA AC\n;\nEND;");
  EXPECT_FALSE(p.Ok);
  // One missing command leaves two texts in the same message, so both are looked for as parts and
  // not by an exact comparison.
  EXPECT_THAT(p.File->ErrorMessage, HasSubstr("missing NCHAR command"));
  EXPECT_THAT(p.File->ErrorMessage, HasSubstr("failed to parse the required NCHAR command."));
}

TEST(NexusCharacters, NcharThatIsNotANumber) {
  const auto p = ParseText("#NEXUS\nBEGIN CHARACTERS; DIMENSIONS NCHAR=x; MATRIX\nA AC\n;\nEND;");
  EXPECT_FALSE(p.Ok);
  EXPECT_THAT(p.File->ErrorMessage, HasSubstr("Expected an intEger value but found \"x\"(row: 2, column: 36)"));
  EXPECT_EQ(p.File->ErrorLine, 2);
  // The position is that of the value and not of the keyword: NCHAR takes columns 30 to 34, the
  // equals sign 35 and x column 36.
  EXPECT_EQ(p.File->ErrorColumn, 36);
}

TEST(NexusCharacters, DataBlockWithoutTheCharactersKeyword) {
  auto p = ParseText("#NEXUS\nBEGIN DATA; DIMENSIONS NTAX=1 NCHAR=2; MATRIX\nA AC\n;\nEND;");
  EXPECT_TRUE(p.Ok) << p.File->ErrorString();
  p = ParseText("#NEXUS\nBEGIN DATA; DIMENSIONS NTAX=1; MATRIX\nA AC\n;\nEND;");
  EXPECT_FALSE(p.Ok);
  // The message names the real fault, not the keyword a DATA block never has.
  EXPECT_THAT(p.File->ErrorMessage, HasSubstr("missing NCHAR command"));
  EXPECT_THAT(p.File->ErrorMessage, Not(HasSubstr("CHARACTERS")));
}

TEST(NexusCharacters, SetterRefusals) {
  TCharactersBlock b;
  // These characters have a meaning in the NEXUS syntax, so none of them can stand for a gap. The
  // full stop is accepted, although it often serves as the matching character.
  for (char c : std::string("()[]{}/\\,;:=*<>^\"'")) EXPECT_FALSE(b.SetGapSymbol(c)) << c;
  EXPECT_TRUE(b.SetGapSymbol('.'));
  EXPECT_TRUE(b.SetDataType("rna"));
  EXPECT_EQ(b.FDataType, snNucleotide);
  EXPECT_FALSE(b.SetDataType("morphology"));
  // A refused type leaves the earlier one in place, so the value set by "rna" is still there.
  EXPECT_EQ(b.FDataType, snNucleotide);
}

TEST(NexusCharacters, SequenceLinesOfEightyCharacters) {
  TStringList lines;
  // Of the 85 residues, 80 go to the first line in eight groups of ten. Each group is followed by
  // a blank, the last one too, so that line is 88 characters long. The remaining 5 form a short
  // group without a blank.
  TCharactersBlock::FormatSequenceBlock(std::string(85, 'A'), lines);
  ASSERT_EQ(lines.Count(), 2);
  std::string group(10, 'A');
  std::string full;
  for (int i = 0; i < 8; ++i) full += group + " ";
  EXPECT_EQ(lines[0], full);
  EXPECT_EQ(lines[1], "AAAAA");
  // The list still holds two lines from the first call. An empty sequence leaves it empty, so the
  // output replaces the content of the list and is not appended to it.
  TCharactersBlock::FormatSequenceBlock("", lines);
  EXPECT_EQ(lines.Count(), 0);
}

// ---- TAXA ----

TEST(NexusTaxa, CountMismatchStaysInTheMessage) {
  const auto p = ParseText("#NEXUS\nBEGIN TAXA; DIMENSIONS NTAX=3; TAXLABELS A B; END;");
  // Three taxa are announced and two are listed, yet the parse succeeds. Code that wants to know
  // of the mismatch has to read the ErrorMessage of the block, since the result of Parse does not
  // show it.
  EXPECT_TRUE(p.Ok);
  EXPECT_EQ(p.File->GetTaxaBlock(0)->ErrorMessage, "failed to parse the NTAX command");
  const auto q = ParseText("#NEXUS\nBEGIN TAXA; DIMENSIONS NTAX=x; TAXLABELS A B; END;");
  EXPECT_EQ(q.File->GetTaxaBlock(0)->ErrorMessage, "Expected an integer value but found \"x\"(row: 2, column: 29)");
}

TEST(NexusTaxa, TitlesAndTooShortBlocks) {
  auto p = ParseText(
      "#NEXUS\nBEGIN TAXA; TITLE 'My taxa'; DIMENSIONS NTAX=1; TAXLABELS A; END;\n"
      "BEGIN TAXA; TITLE first; DIMENSIONS NTAX=1; TAXLABELS A; END;");
  ASSERT_TRUE(p.Ok);
  EXPECT_EQ(p.File->GetTaxaBlock(0)->Title, "'My taxa'");
  EXPECT_EQ(p.File->GetTaxaBlock(1)->Title, "first");
  // Even with its semicolons counted, this block has only 5 tokens: BEGIN, TAXA, a semicolon, END
  // and a semicolon. The comparison below is exact, so the line break at the end of the message
  // matters.
  p = ParseText("#NEXUS\nBEGIN TAXA; END;");
  EXPECT_FALSE(p.Ok);
  EXPECT_EQ(p.File->ErrorMessage, "Nexus blocks require at least 8 tokens\n");
}

// ---- TREES ----

TEST(NexusTrees, TranslationNamesAndNewick) {
  const auto p = ParseText(
      "#NEXUS\nBEGIN TREES;\n TRANSLATE 1 Homo, 2 'Pan paniscus', 3 Gorilla;\n TREE t1 = [&R] ((1,2),3);\n"
      " TREE 'best tree' = (('Homo sapiens',B),C);\nEND;\n");
  ASSERT_TRUE(p.Ok) << p.File->ErrorString();
  TTreeBlock* t = p.File->GetTreeBlock(0);
  EXPECT_EQ(t->GetNumTrees(), 2);
  EXPECT_EQ(t->GetTreeNames()->ToVector(), (std::vector<std::string>{"t1", "'best tree'"}));
  // GetTranslation returns names without quotes and with blanks turned into underscores, while
  // FTranslation keeps the quoted text of the file. Code that needs the original spelling has to
  // use the field.
  EXPECT_EQ(t->GetTranslation()->ToVector(), (std::vector<std::string>{"1=Homo", "2=Pan_paniscus", "3=Gorilla"}));
  EXPECT_EQ(t->FTranslation->Get(1), "2='Pan paniscus'");
  // The rooting comment [&R] is dropped, the closing semicolon is kept, and the numbers are not
  // replaced by the names of the translation table.
  EXPECT_EQ(p.File->GetNewickString(0, 0), "((1,2),3);");
  EXPECT_EQ(p.File->GetNewickString(0, 1), "(('Homo sapiens',B),C);");
}

TEST(NexusTrees, TranslationFaults) {
  // After the pair "1 Homo" a comma is due, so the error points at the 2 in column 31.
  auto p = ParseText("#NEXUS\nBEGIN TREES; TRANSLATE 1 Homo 2 Pan; TREE t = (1,2); END;");
  EXPECT_FALSE(p.Ok);
  EXPECT_THAT(p.File->ErrorMessage,
              HasSubstr("Expected a comma but found \"2\" when parsing the TRANSLATE statement- row: 2 column: 31"));
  // The key 2 has no name, which leaves the three tokens 1, Homo and 2 where pairs are needed.
  p = ParseText("#NEXUS\nBEGIN TREES; TRANSLATE 1 Homo, 2; TREE t = (1,2); END;");
  EXPECT_FALSE(p.Ok);
  EXPECT_THAT(p.File->ErrorMessage, HasSubstr("an odd number of tokens were found"));
}

TEST(NexusTrees, SelectionAcrossBlocks) {
  const auto p = ParseText(
      "#NEXUS\nBEGIN TREES; TITLE one; TREE a = (A,B); END;\nBEGIN TREES; TREE b = (A,C); TREE c = (B,C); END;\n");
  ASSERT_TRUE(p.Ok) << p.File->ErrorString();
  EXPECT_EQ(p.File->NumTrees(), 3);
  EXPECT_EQ(p.File->GetTreeNames()->ToVector(),
            (std::vector<std::string>{"one: a", "Trees Block - 2: b", "Trees Block - 2: c"}));
  // The index counts from 0 through the trees of all blocks: a is 0, b is 1 and c is 2. Index 2
  // therefore selects the second block as well as the second tree in it.
  p.File->SetSelectedTreeIndex(2);
  EXPECT_EQ(p.File->GetSelectedTreeBlock(), p.File->GetTreeBlock(1));
  EXPECT_EQ(p.File->GetSelectedTree(), "(B,C);");
}

TEST(NexusFile, WordsInLabelsKeepTheirCase) {
  // Keywords are upper-cased for matching only: labels, titles, tree names
  // and Newick texts keep the text of the file, and a quoted "tree" is no
  // TREE statement.
  auto p = ParseText(test::ReadFileBytes(test::FixturePath("fuzz/quoted_keywords_interleaved.nexus")));
  ASSERT_TRUE(p.Ok) << p.File->ErrorString();
  const TCharactersBlock* c = p.File->GetCharacterBlock(0);
  EXPECT_EQ(c->Title, "'my data block'");
  EXPECT_EQ(c->FSeqNames.ToVector(), (std::vector<std::string>{"Homo", "'Pan paniscus'", "Gorilla"}));
  EXPECT_EQ(c->FSequences.ToVector(), (std::vector<std::string>{"ACGTACGGTTAA", "ACGTAAGGATAA", "ACGT-??GTTAA"}));
  TTreeBlock* t = p.File->GetTreeBlock(0);
  EXPECT_EQ(t->GetNumTrees(), 2);
  EXPECT_EQ(t->GetTreeNames()->ToVector(), (std::vector<std::string>{"'best tree'", "other"}));
  EXPECT_EQ(p.File->GetNewickString(0, 0), "((1:0.1,2:0.2):0.05,3:0.3);");

  p = ParseText(test::ReadFileBytes(test::FixturePath("fuzz/bom_sequential_keyword_labels.nexus")));
  ASSERT_TRUE(p.Ok) << p.File->ErrorString();
  // Both labels spell NEXUS keywords, yet inside the matrix they are read as plain taxon names.
  EXPECT_EQ(p.File->GetCharacterBlock(0)->FSeqNames.ToVector(), (std::vector<std::string>{"data", "tree"}));
  EXPECT_EQ(p.File->GetCharacterBlock(0)->FSequences.ToVector(), (std::vector<std::string>{"ACGT", "ACGT"}));
}

// ---- Conversion to the own format ----

TEST(NexusAlignmentConverter, ConvertsTheOnlyCharactersBlock) {
  const std::string path = test::WriteScratch(
      "primates.nex",
      "#NEXUS\nBEGIN TAXA; DIMENSIONS NTAX=2; TAXLABELS A 'Homo sapiens'; END;\n"
      "BEGIN CHARACTERS; DIMENSIONS NCHAR=12; FORMAT DATATYPE=DNA; MATRIX\nA ACGTACGTAC GT\n'Homo sapiens' "
      "ACGTACGTACGA\n;\nEND;\n");
  TNexusAlignmentConverter conv;
  TStringList lines;
  lines.Add("kept on failure only");
  ASSERT_TRUE(conv.ConvertNexusToZovaAlignment(path, lines)) << conv.FMessages.Text();
  // The file states no gap, matching or missing symbol, so the FORMAT line shows the ones the
  // block has by default. DNA is written as nucleotide, the blank in the quoted name becomes an
  // underscore and the quotes go. The description takes the file name without its extension.
  // Residues are regrouped by ten, whatever blanks the matrix had.
  EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{
                                  "#zova",
                                  "!TITLE Characters Block - 1;",
                                  "",
                                  "!FORMAT DataType=nucleotide Indel=- Identical=. Missing=?;",
                                  "!DESCRIPTION - Converted from primates NEXUS file;",
                                  "",
                                  "#A",
                                  "ACGTACGTAC GT",
                                  "",
                                  "#Homo_sapiens",
                                  "ACGTACGTAC GA",
                              }));
  TSequenceList seqs;
  // The block is dereferenced without a null check, which relies on the ASSERT_TRUE above having
  // confirmed the conversion. The sequences come from the block and not from the written lines, so
  // they carry no blanks between groups.
  NexusBlockToSequences(*conv.ConvertedBlock(), seqs);
  ASSERT_EQ(seqs.Count(), 2);
  EXPECT_EQ(seqs[1]->SeqName, "Homo_sapiens");
  EXPECT_EQ(seqs[1]->GetSeqData(), "ACGTACGTACGA");
  EXPECT_TRUE(seqs.IsDNA);
}

TEST(NexusAlignmentConverter, Failures) {
  const std::string chars = "BEGIN CHARACTERS; DIMENSIONS NCHAR=2; MATRIX\nA AC\n;\nEND;\n";
  struct TCase {
    std::string Text;
    std::string Message;
  };
  // One DATA and one CHARACTERS block count together as 2 and are refused, as is a file with trees
  // only. In the last case the header is absent, and the message of the parser is passed on
  // unchanged.
  const std::vector<TCase> cases = {
      {"#NEXUS\nBEGIN TREES; TREE a = (A,B); END;\n", "alignment data not found in NEXUS file"},
      {"#NEXUS\nBEGIN DATA; DIMENSIONS NTAX=1 NCHAR=2; MATRIX\nA AC\n;\nEND;\n" + chars,
       "multiple sequence data blocks are not supported but 2 CHARACTER/DATA blocks were found"},
      {chars, "Line 1, Column 1 - Nexus files must begin with the #NEXUS command"},
  };
  for (const auto& c : cases) {
    TNexusAlignmentConverter conv;
    TStringList lines;
    lines.Add("untouched");
    EXPECT_FALSE(conv.ConvertNexusToZovaAlignment(test::WriteScratch("fail.nex", c.Text), lines));
    // A failure leaves exactly one message, and the caller's list keeps the line it had before the
    // call.
    EXPECT_EQ(conv.FMessages.ToVector(), std::vector<std::string>{c.Message});
    EXPECT_EQ(lines.ToVector(), std::vector<std::string>{"untouched"});
  }
}

}  // namespace
}  // namespace zova
