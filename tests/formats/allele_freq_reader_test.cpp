// The keyword lexer and the allele-frequency file reader.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/private_files.h"
#include "common/string_list.h"
#include "formats/allele_freq_reader.h"
#include "formats/keyword_lexer.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"

namespace zova {
namespace {

// Runs the function and returns the exception's text, or an empty string if nothing was thrown. A
// missing error therefore fails the comparison with the expected message.
std::string AlleleErrorOf(const std::function<void()>& Fn) {
  try {
    Fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// Adds the wrapping that parse faults carry, so the tests spell out just the message and the line.
std::string LexerParseError(const std::string& Message, int32_t Line) {
  return "Error while parsing data or file: " + Message + " - Line " + std::to_string(Line);
}

// The shipped keyword files, read from the source tree.
void LoadShippedKeywords(TLexBase& Lexer) {
  TStringList keywords, tokens;
  keywords.LoadFromFile(std::string(ZOVA_SOURCE_DIR) + "/Private/Ini/AlleleFreqKeywords.ini");
  tokens.LoadFromFile(std::string(ZOVA_SOURCE_DIR) + "/Private/Ini/StringToToken.ini");
  // Both lists have to be loaded before the last call, which processes the string-to-token list.
  Lexer.LoadKeywords(keywords);
  Lexer.LoadStringToToken(tokens);
  Lexer.ProcessStringToTokenList();
}

// ---- The lexer ----

std::vector<std::pair<TSnTokenCode, std::string>> LexTokens(const std::string& Text) {
  TLexBase lexer;
  lexer.SetText(Text);
  std::vector<std::pair<TSnTokenCode, std::string>> out;
  for (;;) {
    lexer.NextToken();
    // The end is tested after NextToken and before storing, so the end marker never becomes a
    // token. Empty text gives an empty list.
    if (lexer.AtEndOfFile()) break;
    out.emplace_back(lexer.TokenKind(), lexer.TokenString());
  }
  return out;
}

TEST(KeywordLexer, TokensOfTheCommandStyle) {
  using T = std::vector<std::pair<TSnTokenCode, std::string>>;
  EXPECT_EQ(LexTokens("NAlleles=3"), (T{{snSymbol, "NAlleles"}, {snSymbol, "="}, {snInteger, "3"}}));
  // A minus sign belongs to a number when a digit follows and stands alone otherwise. A word may
  // start with digits and may hold dots, underscores and parentheses, so 12abc and x.y_z(1) are
  // single symbols.
  EXPECT_EQ(LexTokens("-2.5 12abc - ; x.y_z(1)"),
            (T{{snFloat, "-2.5"}, {snSymbol, "12abc"}, {snJustChar, "-"}, {snJustChar, ";"}, {snSymbol, "x.y_z(1)"}}));
  // Square brackets enclose comments and may nest: the inner ] closes [b] and the comment runs on
  // to the next one. "[!" is the exception and opens a command, so the text after it is read.
  EXPECT_EQ(LexTokens("[a [b] c] #x [!y"), (T{{snSymbol, "#"}, {snSymbol, "x"}, {snCommand, "[!"}, {snSymbol, "y"}}));
  EXPECT_EQ(LexTokens("a []b c"), (T{{snSymbol, "a"}, {snSymbol, "c"}}));
}

TEST(KeywordLexer, FaultsNameTheLine) {
  EXPECT_EQ(AlleleErrorOf([] { LexTokens("a\nb\n[open [nested]\nnever closed"); }), LexerParseError("Comment never ended.", 4));
  TLexBase lexer;
  lexer.SetText("  no terminator here");
  EXPECT_EQ(AlleleErrorOf([&] { lexer.ReadSpecialStringToken(';'); }), LexerParseError("Invalid String", 1));
  lexer.SetText("x");
  lexer.NextToken();
  EXPECT_EQ(AlleleErrorOf([&] { lexer.CheckTokenSymbol("y"); }), LexerParseError("Symbol Expected: y", 1));
}

TEST(KeywordLexer, LinesLongerThanAnyWindowRead) {
  const std::string longTitle(5000, 't');
  TLexBase lexer;
  lexer.SetText("#Title " + longTitle + "\r\nnext " + std::string(10000, 'w') + " end");
  lexer.NextToken();
  lexer.NextToken();
  lexer.ReadSpecialStringToken('\r');
  EXPECT_EQ(lexer.TokenString(), longTitle);
  lexer.NextToken();
  EXPECT_EQ(lexer.TokenString(), "next");
  lexer.NextToken();
  EXPECT_EQ(lexer.TokenString().size(), 10000u);
  lexer.NextToken();
  EXPECT_EQ(lexer.TokenString(), "end");
  EXPECT_EQ(lexer.LineNo(), 2);
}

TEST(KeywordLexer, AssignmentsCheckedAgainstTheKeywordLists) {
  TLexBase lexer;
  LoadShippedKeywords(lexer);
  TSnTokenCode variable, option;
  int32_t number = 0;
  // One text serves five reads in turn. A keyword option comes back in option, whereas a plain
  // value stays in the current token: NLoci=4 leaves number at 0 and TokenInt() at 4. NLoci is a
  // keyword but no option of DataType, and Foo is no keyword at all, so the last two reads fail
  // with different messages.
  lexer.SetText("DataType = GenotypeFreq NLoci=4 Missing=? DataType=NLoci Foo=1");
  lexer.ReadAssignmentStatement(variable, option, number);
  EXPECT_EQ(variable, snDataType);
  EXPECT_EQ(option, snGenotypeFreq);
  lexer.ReadAssignmentStatement(variable, option, number);
  EXPECT_EQ(variable, snNLoci);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(lexer.TokenInt(), 4);
  lexer.ReadAssignmentStatement(variable, option, number);
  EXPECT_EQ(variable, snMissing);
  EXPECT_EQ(lexer.TokenString(), "?");
  EXPECT_EQ(AlleleErrorOf([&] { lexer.ReadAssignmentStatement(variable, option, number); }),
            LexerParseError("[NLoci] is not a valid option for datatype.", 1));
  EXPECT_EQ(AlleleErrorOf([&] { lexer.ReadAssignmentStatement(variable, option, number); }),
            LexerParseError("An assignment statement needed.", 1));
  // NAlleles belongs to #Command, so asking for it as a #Format variable throws, while Missing is
  // allowed there.
  EXPECT_EQ(AlleleErrorOf([&] { lexer.TokenFormatVariableIs(snNAlleles); }),
            LexerParseError("Invalid type specifier in the #Format statement.", 1));
  EXPECT_TRUE(lexer.TokenFormatVariableIs(snMissing));

  TLexBase bad;
  // A negative token number is refused when the list is processed. No text is being read at that
  // point, so the message comes without the parse prefix and line.
  bad.LoadStringToToken(TStringList{"x=-1"});
  EXPECT_EQ(AlleleErrorOf([&] { bad.ProcessStringToTokenList(); }), "String to token list is invalid");
}

TEST(KeywordLexer, OptionNumbersMustPair) {
  TLexBase lexer;
  // Both words are known keywords, but red's number -7 does not go with colour's 5, so being in
  // the list is not enough to be a valid option.
  lexer.LoadKeywords(TStringList{"colour=5", "red=-7"});
  lexer.LoadStringToToken(TStringList{});
  lexer.ProcessStringToTokenList();
  lexer.SetText("colour=red");
  TSnTokenCode variable, option;
  int32_t number = 0;
  EXPECT_EQ(AlleleErrorOf([&] { lexer.ReadAssignmentStatement(variable, option, number); }),
            LexerParseError("[red] is not a valid option for colour.", 1));
}

TEST(KeywordLexer, BasesByDataType) {
  TLexBase lexer;
  // The valid letters follow from the data type alone. Nucleotide data take the ambiguity code r,
  // in lower case too, and the missing sign, but not E. Protein data take E and not O. Allele
  // frequencies have no bases, so even A is refused.
  lexer.FDataType = snNucleotide;
  EXPECT_TRUE(lexer.IsValidBase('r'));
  EXPECT_FALSE(lexer.IsValidBase('E'));
  EXPECT_TRUE(lexer.IsValidBase('?'));
  lexer.FDataType = snProtein;
  EXPECT_TRUE(lexer.IsValidBase('E'));
  EXPECT_FALSE(lexer.IsValidBase('O'));
  lexer.FDataType = snAlleleFreq;
  EXPECT_FALSE(lexer.IsValidBase('A'));
}

// ---- The reader ----

// Runs with the user folder in a scratch place, so the keyword files are
// found as the program finds them.
class AlleleFreqReader : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = FScratch.Path() / "user";
    // The old value is copied into a string, because the pointer from getenv may become invalid
    // once setenv changes the variable.
    if (const char* old = std::getenv(UserDataDirEnvVar)) FOld = old;
    ::setenv(UserDataDirEnvVar, FDir.c_str(), 1);
  }
  void TearDown() override {
    // An absent variable is removed again and not set to an empty string, which would be a
    // different state for later tests.
    if (FOld)
      ::setenv(UserDataDirEnvVar, FOld->c_str(), 1);
    else
      ::unsetenv(UserDataDirEnvVar);
  }
  // The header must be read before the data. A fault in either step leaves as an exception, and
  // the unique_ptr then frees the reader.
  static std::unique_ptr<TLexAlleleFreq> Read(const std::string& Text) {
    auto r = std::make_unique<TLexAlleleFreq>();
    r->SetText(Text);
    r->ReadHeader();
    r->ReadData();
    return r;
  }
  TScopedRecordingDialogs Dialogs;

 private:
  test::TTempDir FScratch;
  std::filesystem::path FDir;
  std::optional<std::string> FOld;
};

// Two loci with the same three populations in the same order. Within a locus a # closes every
// population but the last, which is ended by the next #Command or by the end of the text. PopA of
// L1 gives counts, PopB gives frequencies, PopC has no chromosomes and PopB of L2 has a missing
// value.
const std::string AlleleFile =
    "#ZOVA\r\n#Title Two loci\r\n#Format DataType=AlleleFreq NLoci=2 Missing=? ;\r\n#Description three\r\n"
    "populations; \r\n#Command LocusName=L1 NAlleles=3 ;\r\na1 a2 a3 #\r\nPopA NChr = 20  4 10 6 #\r\n"
    "PopB NChr = 10 0.2 0.5 0.3 #\r\nPopC NChr = 0 1 2 3\r\n#Command LocusName=L2 NAlleles=2;\r\n101 102 #\r\n"
    "PopA NChr=2 1 1 #\r\nPopB NChr=5 ? 1 #\r\nPopC NChr=4 0.5 0.5\r\n";

TEST_F(AlleleFreqReader, AlleleFrequenciesOfTwoLoci) {
  // The same checks run on the text with \r\n line ends and on a copy with the \r removed, so both
  // forms must give equal results.
  for (const std::string& text : {AlleleFile, [] {
         std::string lf = AlleleFile;
         std::erase(lf, '\r');
         return lf;
       }()}) {
    auto r = Read(text);
    EXPECT_EQ(r->FTitle, "Two loci");
    // The line break inside the description is stored as a plain \n in both runs, and the space
    // before the closing semicolon is dropped.
    EXPECT_EQ(r->FDescription, "three\npopulations");
    EXPECT_EQ(r->FDataType, snAlleleFreq);
    EXPECT_EQ(r->FNoOfLoci, 2);
    EXPECT_EQ(r->FNoOfTaxa, 3);
    EXPECT_EQ(r->GetTaxon(2), "PopC");
    const auto loci = r->GetLocusInfo();
    ASSERT_EQ(loci.size(), 2u);
    EXPECT_EQ(loci[0]->Name, "L1");
    EXPECT_EQ(loci[1]->GetAlleleName(1), "102");
    const auto freqs = r->GetFreqInfo();
    ASSERT_EQ(freqs.size(), 2u);
    ASSERT_EQ(freqs[0].size(), 3u);
    // Counts that add up to NChr become frequencies.
    EXPECT_EQ(freqs[0][0]->Freqs, (std::vector<double>{0.2, 0.5, 0.3}));
    EXPECT_EQ(freqs[0][1]->Freqs, (std::vector<double>{0.2, 0.5, 0.3}));
    EXPECT_DOUBLE_EQ(freqs[0][0]->NChr, 20);
    // No chromosomes sampled: every value missing.
    EXPECT_EQ(freqs[0][2]->Freqs, (std::vector<double>{-1, -1, -1}));
    EXPECT_EQ(freqs[1][0]->Freqs, (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(freqs[1][1]->Freqs, (std::vector<double>{-1, 1}));
  }
  // PopB of L2 sums to 1 after its missing value; no question was asked.
  EXPECT_TRUE(Dialogs.Shown().empty());
}

TEST_F(AlleleFreqReader, FrequenciesNotSummingToOneAreConfirmed) {
  const std::string text =
      "#zova\n#Title t\n#Command LocusName=L NAlleles=3;\nx y z #\nP NChr=20 0.2 0.5 0.2\n";
  // The reply is queued before reading, since the question comes up inside ReadData. 0.2 + 0.5 +
  // 0.2 = 0.9 matches neither 1 nor the NChr of 20. Yes goes on with the values, and No ends the
  // read with an error naming the population's line.
  Dialogs.PushReply(mrYes);
  auto r = Read(text);
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg,
            "Allele frequencies for Locus L for population P do not sum to 1. The sum is 0.9. Is it OK to proceed "
            "further?");
  // The text has no #Format statement, so the number of loci is taken from the #Command blocks
  // found.
  EXPECT_FALSE(r->FFormatRead);
  EXPECT_EQ(r->FNoOfLoci, 1);
  Dialogs.PushReply(mrNo);
  EXPECT_EQ(AlleleErrorOf([&] { Read(text); }), LexerParseError("User aborted operation", 5));
}

TEST_F(AlleleFreqReader, GenotypeFrequenciesByLowerTriangle) {
  const std::string text =
      "#ZOVA\n#Title g\n#Format DataType=GenotypeFreq;\n#Command LocusName=G NAlleles=2;\nA B #\n"
      "P1 x 2 1 1 #\nP2 x 0.25 0.5 0.25\n";
  // Values fill the lower triangle row by row: [0][0], [1][0], [1][1]. P1 has counts 2 1 1 with
  // the sum 4, giving 0.5, 0.25 and 0.25. P2 already sums to 1 and is kept.
  auto r = Read(text);
  const auto freqs = r->GetFreqInfo();
  ASSERT_EQ(freqs[0].size(), 2u);
  const TDistanceMatrix& m = freqs[0][0]->FreqMatrix;
  EXPECT_DOUBLE_EQ(m[0][0], 0.5);
  EXPECT_DOUBLE_EQ(m[1][0], 0.25);
  EXPECT_DOUBLE_EQ(m[1][1], 0.25);
  EXPECT_DOUBLE_EQ(freqs[0][1]->FreqMatrix[1][0], 0.5);
  // Counts give the number of individuals as the sample size; frequencies give none.
  EXPECT_DOUBLE_EQ(freqs[0][0]->NChr, 4);
  EXPECT_DOUBLE_EQ(freqs[0][1]->NChr, -1);
}

TEST_F(AlleleFreqReader, FaultsAreNamed) {
  struct TCase {
    std::string Text;
    std::string Message;
    int32_t Line;
  };
  const std::string head = "#ZOVA\n#Title t\n";
  const std::vector<TCase> cases = {
      {head + "#Command LocusName=L NAlleles=3;\na b #\n", "Not enough allele names found.", 4},
      {head + "#Command LocusName=L NAlleles=2;\na b #\nP n=2 1 1 #\nQ n=2 1 1\n#Command LocusName=M NAlleles=1;\nc "
              "#\nQ n=1 1 #\nP n=1 1\n",
       "Populations are not written in the same order.", 9},
      {"#ZOVA\n#Title t\n#Format NLoci=2;\n#Command LocusName=A NAlleles=1;\nx #\nP n=1 1\n#Command LocusName=B "
       "NAlleles=1;\nx #\nP n=1 1\n#Command LocusName=C NAlleles=1;\n",
       "No. of loci found exceed the number expected.  Change the format statment.", 10},
      {head + "#Command LocusName=L NAlleles=1;\na a #\n", "Symbol Expected: #", 4},
      {head + "#Command LocusName=L NAlleles=2;\na a #\n", "Duplicate allele names are not allowed for a given locus",
       4},
      {head + "#Command NAlleles=2;\n", "Locus name missing from the Command statment.", 3},
      {head + "#Command LocusName=L;\n", "Number of alleles is not specified or locus contains less than one allele.",
       3},
      {head + "#Command LocusName=L NAlleles=1 Missing=?;\n", "Invalid Domain information command: ?", 3},
      {head + "#Locus x\n", "Need a #Command statement in file with LocusName and NAlleles information. See manual.",
       3},
      {head + "#Command LocusName=L NAlleles=1;\na #\nP n=-2 1\n", "NChr has to be >= 0", 5},
      {head + "#Command LocusName=L NAlleles=2;\na b #\nP n=2 1", "Premature end of file.", 5},
      {head + "#Command LocusName=L NAlleles=1;\na #\nP n=1 x\n", "Number Expected", 5},
      {head + "#Command LocusName=L NAlleles=1;\na #\nP n=1 1 ;\n", "Error reading data file.", 5},
      {head + "#Command LocusName=L NAlleles=1;\na #\nP n=1 1 #\nP n=1 1\n", "Duplicate population names are not allowed",
       6},
      {"#ZOVA\n#Title t\n#Format Missing=12;\n", "The missing-data symbol must be a single character, not \"12\"", 3},
      {"#ZOVA\n#Title t\n#Format DataType=Microsatellites NAlleles=2;\n",
       "Invalid type specifier in the #Format statement.", 3},
      {"#ZOVA\n#Titel t\n", "Symbol Expected: Title", 2},
  };
  // A passing text would give an empty string and fail here. The text is printed on failure, as
  // the cases have no names.
  for (const TCase& c : cases) EXPECT_EQ(AlleleErrorOf([&] { Read(c.Text); }), LexerParseError(c.Message, c.Line)) << c.Text;
}

TEST_F(AlleleFreqReader, PopulationCountsMustAgreeAcrossLoci) {
  const std::string text =
      "#ZOVA\n#Title t\n#Command LocusName=A NAlleles=1;\nx #\nP n=1 1 #\nQ n=1 1\n"
      "#Command LocusName=B NAlleles=1;\ny #\nP n=1 1\n";
  EXPECT_EQ(AlleleErrorOf([&] { Read(text); }),
            LexerParseError("Expecting 2 populations, but found 1 populations.  Please check data file.", 9));
}

}  // namespace
}  // namespace zova
