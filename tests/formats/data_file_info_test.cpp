/*
 * Checks how a data file's format is found from its name, how its settings are copied, and which
 * special symbols are accepted. The format depends on the extension alone, except for ".phy",
 * where the start of the file is read as well. The symbol checks work on plain strings, and the
 * last test covers the prompt used when no other has been installed.
 */
#include "formats/data_file_info.h"

#include <gtest/gtest.h>

#include "formats/formats_test_files.h"
#include "formats/input_options_prompt.h"

namespace zova {
namespace {

TEST(DataFileInfo, FormatFollowsTheExtension) {
  struct TCase {
    const char* Name;
    TDataFileFormat Format;
  };
  // None of these files needs to exist. In "dir.x/data" the dot belongs to the folder, so the name
  // has no extension. Similar endings can differ: "a.zdsx" is known while "a.zds" is not. ".phy"
  // is missing here because it needs a real file, which the next test writes.
  const TCase cases[] = {
      {"data.fas", dfFasta},     {"data.FASTA", dfFasta}, {"data.fa", dfFasta},   {"data.faa", dfFasta},
      {"tree.ph", dfNewick},     {"tree.nwk", dfNewick},  {"tree.p", dfNewick},   {"data", dfUnknown},
      {"dir.x/data", dfUnknown}, {"x.b", dfHtml},         {"x.blast", dfBlast},   {"a.zov", dfZov},
      {"a.ZOVA", dfZov},         {"a.zas", dfZas},        {"a.zasx", dfZas},      {"a.ztsx", dfZts},
      {"a.zdsx", dfZdsx},        {"a.zds", dfUnknown},    {"a.phylip", dfPhylip}, {"a.nex", dfNexus},
      {"a.nexorg", dfNexus},     {"a.aln", dfClustal},    {"a.gcg", dfGcg},       {"a.pir", dfPir},
      {"a.nbr", dfNbrf},         {"a.zao", dfZao},        {"a.msf", dfMsf},       {"a.ig", dfIg},
      {"a.ab1", dfAbi},          {"a.scf", dfStaden},     {"a.xml", dfXml},       {"a.txt", dfText},
      {"a.seq", dfText},         {"a.csv", dfUnknown},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDataFileInfo info(c.Name);
    EXPECT_EQ(info.GetDataFileFormat(), c.Format);
  }
}

// ".phy" holds PHYLIP alignments as well as trees: the file's first line decides.
TEST(DataFileInfo, PhyFilesArePhylipWhenTheyStartWithTheHeader) {
  // A header is two numbers, taxa and sites. Leading blanks are allowed, and so is an empty line
  // with Windows line ends before it. A lone "2" is a count of trees, not a header, and a file
  // that can't be opened falls back to Newick.
  const std::string alignment = test::WriteScratch("dfi_alignment.phy", "  3 10\nA  ACGTACGTAC\n");
  const std::string alignmentCrLf = test::WriteScratch("dfi_alignment_crlf.phy", "\r\n3 10\r\nA  ACGTACGTAC\r\n");
  const std::string tree = test::WriteScratch("dfi_tree.phy", "((A:1,B:2):1,C:3);\n");
  const std::string treeCount = test::WriteScratch("dfi_trees.phy", "2\n(A,B);\n(A,B);\n");
  EXPECT_EQ(InferDataFileFormatFromName(alignment), dfPhylip);
  EXPECT_EQ(InferDataFileFormatFromName(alignmentCrLf), dfPhylip);
  EXPECT_EQ(InferDataFileFormatFromName(tree), dfNewick);
  EXPECT_EQ(InferDataFileFormatFromName(treeCount), dfNewick);
  EXPECT_EQ(InferDataFileFormatFromName("missing_file.phy"), dfNewick);
  // Only ".phy" looks inside: ".ph" stays a tree whatever it holds.
  const std::string ph = test::WriteScratch("dfi_alignment.ph", "3 10\n");
  EXPECT_EQ(InferDataFileFormatFromName(ph), dfNewick);
}

TEST(DataFileInfo, FormatIsDerivedAgainOnEveryRead) {
  TDataFileInfo info("a.fas");
  // The value set here doesn't last: the getter works the format out from the name again, so
  // "a.fas" reads as FASTA. Only a new file name changes the answer.
  info.SetDataFileFormat(dfNexus);
  EXPECT_EQ(info.GetDataFileFormat(), dfFasta);
  info.SetFileName("a.nex");
  EXPECT_EQ(info.GetDataFileFormat(), dfNexus);
}

TEST(DataFileInfo, AssignCopiesEverythingButTheNotification) {
  TDataFileInfo source("x.zov");
  // Each field gets a value unlike that of a new object, so a field forgotten in Assign shows up
  // below. A field added to the class needs a line here and a check after the copy.
  source.SetDataType(snDistance);
  source.SetContainsCodingNuc(true);
  source.SetDataFormat(snUpperMatrix);
  source.SetMissingBaseSymbol('N');
  source.SetIdenticalBaseSymbol(':');
  source.SetGapSymbol('~');
  source.SetOpenInSDE(true);
  source.SetUserSpecifiedSymbols(true);
  int called = 0;
  source.OnInputOptionsProcessed = [&called](TDataFileInfo&) { ++called; };

  TDataFileInfo copy;
  EXPECT_EQ(copy.GetDataType(), snNoToken);
  EXPECT_EQ(copy.GetGapSymbol(), '\0');
  copy.Assign(source);
  EXPECT_EQ(copy.GetFileName(), "x.zov");
  EXPECT_EQ(copy.GetDataType(), snDistance);
  EXPECT_TRUE(copy.GetContainsCodingNuc());
  EXPECT_EQ(copy.GetDataFormat(), snUpperMatrix);
  EXPECT_EQ(copy.GetMissingBaseSymbol(), 'N');
  EXPECT_EQ(copy.GetIdenticalBaseChar(), ':');
  EXPECT_EQ(copy.GetGapSymbol(), '~');
  EXPECT_TRUE(copy.GetOpenInSDE());
  EXPECT_TRUE(copy.IsUserSpecifiedSymbols());
  // The handler stays with the source, so work on the copy can't trigger it.
  EXPECT_FALSE(copy.OnInputOptionsProcessed);
}

TEST(InputDataSymbols, ValidSpecialSymbols) {
  for (char c : std::string("-.?NnXxEeFfZzJjOoQq")) EXPECT_TRUE(ValidSpecialIs(c)) << c;
  for (char c : std::string("AaBbCcDdGgHhKkMmRrSsTtUuVvWwYy*+_ 0#\t")) EXPECT_FALSE(ValidSpecialIs(c)) << c;
  // NUL is tested separately because it would end the string literals above. It is also the value
  // of a symbol that hasn't been set.
  EXPECT_FALSE(ValidSpecialIs('\0'));
}

TEST(InputDataSymbols, ChecksGiveTheDialogsMessages) {
  struct TCase {
    const char* Gap;
    const char* Missing;
    const char* Identical;
    const char* Message;
    TInputSymbolField Field;
  };
  const TCase cases[] = {
      {"-", "?", ".", "", TInputSymbolField::None},
      {"N", "?", ".", "", TInputSymbolField::None},
      {"a", "?", ".", "Invalid alignment gap symbol: a", TInputSymbolField::None},
      {"-", "?", "?", "Three symbols must be different: -,?,?", TInputSymbolField::None},
      // A later failure replaces an earlier one.
      {"A", "C", "A", "Three symbols must be different: A,C,A", TInputSymbolField::None},
      {"-", "C", "G", "Invalid identical symbol: G", TInputSymbolField::None},
      {" ", "?", ".", "Please provide a gap symbol", TInputSymbolField::Gap},
      {"-", "   ", ".", "Please provide a missing data symbol", TInputSymbolField::Missing},
      {"-", "?", "", "Please provide an identical data symbol", TInputSymbolField::Identical},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Gap) + "|" + c.Missing + "|" + c.Identical);
    const TInputSymbolsCheck check = CheckInputDataSymbols(c.Gap, c.Missing, c.Identical);
    EXPECT_EQ(check.Ok, std::string(c.Message).empty());
    EXPECT_EQ(check.Message, c.Message);
    EXPECT_EQ(check.Field, c.Field);
  }
}

TEST(InputOptionsPrompt, DefaultAnswersFromTheDefaults) {
  IInputOptionsPrompt& prompt = InputOptionsPrompt();
  TInputDataOptions options;
  // Starts from values that differ from the defaults, to show that the prompt overwrites them
  // instead of leaving them. This relies on no test prompt still being installed.
  options.DataType = snDistance;
  options.DataFormat = snLowerMatrix;
  ASSERT_TRUE(prompt.PromptInputDataOptions(options, false));
  EXPECT_EQ(options.DataType, snNucleotide);
  EXPECT_EQ(options.DataFormat, snNoToken);
  EXPECT_EQ(options.MissingSym, '?');
  EXPECT_EQ(options.GapSym, '-');
  EXPECT_EQ(options.IdenticalSym, '.');
}

}  // namespace
}  // namespace zova
