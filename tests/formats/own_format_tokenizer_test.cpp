/*
 * Drives the tokenizer directly over small texts, and through the sequence reader where refills,
 * line numbers or progress matter. A tokenizer gets its keywords and text first and is then
 * unwound; after that the token mode decides how NextToken cuts the text, and GetStringToken takes
 * over whenever a comment, quoted string or title has to be read up to its terminator. Assignments
 * in the Format statement are checked against the keyword list, whose type rules are tested with
 * lines supplied in place of the shipped file.
 */
#include "formats/own_format_tokenizer.h"

#include <gtest/gtest.h>

#include "data/data_services.h"
#include "formats/own_format_test_support.h"

namespace zova {
namespace {

using own_format_test::ErrorOf;
using own_format_test::KeywordFile;
using own_format_test::ReadSeq;

std::unique_ptr<TTokenizer> Tokenizer(const std::string& Text, size_t Window = TTokenizer::DefaultWindowSize) {
  auto t = std::make_unique<TTokenizer>();
  t->SetKeywords(KeywordFile());
  t->SetDataFromText(Text);
  // The window size is changed before Unwind, so that reading starts with the new size.
  if (Window != TTokenizer::DefaultWindowSize) t->SetWindowSize(Window);
  t->Unwind();
  return t;
}

// Every token as "kind:text" (kind 1 shown as "s"), up to the end.
std::vector<std::string> Tokens(TTokenizer& T, char Mode) {
  std::vector<std::string> out;
  T.SetTokenMode(Mode);
  // The loop ends at the first toEOF. In tmNumber a letter gives toEOF as well, so a list made in
  // that mode could stop before the end of the text; the number test below calls NextToken step by
  // step instead.
  for (char k = T.NextToken(); k != toEOF; k = T.NextToken())
    out.push_back((k == toSymbol ? std::string("s") : std::string(1, k)) + ":" + T.TokenString());
  return out;
}

TEST(OwnFormatTokenizer, ModesDecideWhatASymbolIs) {
  auto t = Tokenizer("A-12.5x+y a_b #n{g}");
  // In general mode a minus sign and a dot stay inside a symbol, while a plus sign and an
  // underscore stand alone: A-12.5x+y gives three symbols.
  EXPECT_EQ(Tokens(*t, tmGeneral), (std::vector<std::string>{"s:A-12.5x", "s:+", "s:y", "s:a", "s:_", "s:b", "#:#",
                                                             "s:n", "{:{", "s:g", "}:}"}));
  t = Tokenizer("Human{Primates|Homo}ACGT Chimp x");
  // Name mode ends a symbol at a blank and not at a brace or bar, so a group designation stays
  // attached to its name.
  EXPECT_EQ(Tokens(*t, tmName), (std::vector<std::string>{"s:Human{Primates|Homo}ACGT", "s:Chimp", "s:x"}));
  t = Tokenizer("-12.5e ? x");
  t->SetTokenMode(tmNumber);
  EXPECT_EQ(t->NextToken(), toSymbol);
  EXPECT_EQ(t->TokenString(), "-12.5");
  // The letter is consumed although the kind is toEOF: its text is in TokenString, and the next
  // call goes on to the question mark.
  EXPECT_EQ(t->NextToken(), toEOF);  // a letter is no number
  EXPECT_EQ(t->TokenString(), "e");
  EXPECT_EQ(t->NextToken(), toSymbol);
  EXPECT_EQ(t->TokenString(), "?");
  t = Tokenizer("ab;");
  EXPECT_EQ(Tokens(*t, tmChar), (std::vector<std::string>{"s:a", "s:b", ";:;"}));
}

TEST(OwnFormatTokenizer, CommentsNestAndStringsEndAtTheirTerminator) {
  auto t = Tokenizer("[outer [inner] still outer] \" a string \" !Title  My data ;");
  ASSERT_EQ(t->NextToken(), '[');
  // The opening bracket is already consumed as a token. Inner brackets are counted, so the ] after
  // "inner" does not end the comment, and the outer pair is left out of FStringData.
  t->GetStringToken(']');
  EXPECT_EQ(t->FStringData, "outer [inner] still outer");
  ASSERT_EQ(t->NextToken(), '"');
  t->GetStringToken('"');
  EXPECT_EQ(t->FStringData, "a string");
  ASSERT_EQ(t->NextToken(), '!');
  // This call consumes the word Title, so that GetStringToken collects what follows it, trimmed of
  // the blanks at both ends.
  t->NextToken();
  t->GetStringToken(';');
  EXPECT_EQ(t->FStringData, "My data");
  EXPECT_EQ(t->NextToken(), toEOF);

  t = Tokenizer("\n\n!Title a # b;");
  t->NextToken();
  t->NextToken();
  EXPECT_EQ(ErrorOf([&] { t->GetStringToken(';'); }),
            "Do not use # or ! in the Description because they are reserved characters. (in line 3)");
  t = Tokenizer("[never closed\n");
  t->NextToken();
  EXPECT_EQ(ErrorOf([&] { t->GetStringToken(']'); }), "Unable to find the command terminator ']' (in line 1)");
}

TEST(OwnFormatTokenizer, TextCrossingRefillsAndLinesLongerThanTheWindowRead) {
  // A comment across the refill point of a small window, and a name and a
  // row far longer than the window.
  const std::string longName(500, 'n');
  const std::string longRow(5000, 'A');
  const std::string text = "#zova !Title t; !Format DataType=DNA; [" + std::string(300, 'c') + "]\n#" + longName + " " +
                           longRow + "\n#b " + longRow + "\n";
  auto r = std::make_unique<TLexSeq>();
  r->SetKeywords(KeywordFile());
  r->SetDataFromText(text);
  // With 64 characters in the window, the 300 character comment, the 500 character name and the
  // 5000 character rows all have to be put together over several refills. The size is set before
  // ReadHeader starts to read.
  r->SetWindowSize(64);
  r->ReadHeader();
  r->ReadData();
  EXPECT_EQ(r->FNoOfTaxa, 2);
  EXPECT_EQ(r->FNoOfSites, 5000);
  EXPECT_EQ(r->GetTaxon(0), longName);
  EXPECT_EQ(std::string(r->GetSequence(1).get()), longRow);
}

TEST(OwnFormatTokenizer, LineNumbersCountEveryKindOfLineBreak) {
  for (const std::string eol : {"\n", "\r\n", "\r"}) {
    const std::string text =
        "#zova" + eol + "!Title t;" + eol + "!Format DataType=DNA;" + eol + "#a ACGT" + eol + "#b AC9T" + eol;
    // The expected line is 5 for all three line ends, so a CR followed by LF counts as one break
    // and a lone CR counts as a full one.
    EXPECT_EQ(ErrorOf([&] { ReadSeq(text); }), "Invalid base found: 9 (in line 5)") << "line end " << eol.size();
  }
  auto t = Tokenizer("abc");
  t->NextToken();
  // The row is counted from 0, unlike the line numbers in error messages, which start at 1. The
  // column stands after the three characters read.
  EXPECT_EQ(t->GetRowPosition(), 0);
  EXPECT_EQ(t->GetColPosition(), 3);
}

TEST(OwnFormatTokenizer, AssignmentsAreCheckedAgainstTheKeywordFile) {
  struct TCase {
    std::string Format;
    std::string Error;  // "" when valid
  } cases[] = {
      {"DataType=dna", ""},
      {"datatype=PROTEIN", ""},
      {"Datatype=Morphology", "Morphology is not a valid option for Datatype. (in line 3)"},
      {"Frobnicate=3", "Frobnicate is not a valid variable.  (in line 3)"},
      {"NTaxa=?", "? is not a valid option for NTaxa. (in line 3)"},
      {"NTaxa 3", "Equal sign expected (in line 3)"},
      {"Missing=", "Symbol Expected (in line 3)"},
      {"Missing=# x", "Symbol Expected (in line 3)"},
      {"Indel=- # ", "Unexpected end of Format statement or invalid # sign. (in line 3)"},
  };
  // Variables and options match in any case, but a message repeats them as they were typed, as
  // with Datatype.
  for (const TCase& c : cases) {
    const std::string text = "#zova\n!Title t;\n!Format " + c.Format + ";\n#a ACGT\n";
    EXPECT_EQ(ErrorOf([&] { own_format_test::SeqReader(text)->ReadHeader(); }), c.Error) << c.Format;
  }
}

TEST(OwnFormatTokenizer, ListTypesNeedTheirOuterCommas) {
  // An option of a list type is valid when it stands between two commas. In "bare" that holds for
  // beta alone, since alpha has no comma before it and gamma none after it. A new list in the
  // keyword file therefore needs a comma at both ends.
  TTokenizer t;
  t.SetKeywordLines({"; comment", "kind=,Alpha,beta,", "bare=alpha,beta,gamma", "flag=bool", "letter=char", "count=int",
                     "label=name"});
  EXPECT_TRUE(t.IsValidVariable("KIND"));
  EXPECT_TRUE(t.IsValidOption("kind", "ALPHA"));
  EXPECT_TRUE(t.IsValidOption("kind", "beta"));
  EXPECT_FALSE(t.IsValidOption("kind", "alp"));
  EXPECT_FALSE(t.IsValidOption("bare", "alpha"));
  EXPECT_TRUE(t.IsValidOption("bare", "beta"));
  EXPECT_FALSE(t.IsValidOption("bare", "gamma"));
  EXPECT_TRUE(t.IsValidOption("flag", "no"));
  EXPECT_FALSE(t.IsValidOption("flag", "maybe"));
  EXPECT_TRUE(t.IsValidOption("letter", "x"));
  EXPECT_FALSE(t.IsValidOption("letter", "xy"));
  EXPECT_TRUE(t.IsValidOption("count", "-12"));
  EXPECT_FALSE(t.IsValidOption("count", "1x"));
  // The value has digits alone but is beyond the range of a 32-bit integer.
  EXPECT_FALSE(t.IsValidOption("count", "99999999999"));
  EXPECT_FALSE(t.IsValidOption("label", ""));
  EXPECT_FALSE(t.IsValidOption("comment", "x"));
}

TEST(OwnFormatTokenizer, CheckDataTypeReadsOnlyTheHeader) {
  for (const std::string header : {"#zova", "#ZOVA", "# Zova", "#zOvA"}) {
    auto t = Tokenizer(header + "\n!Title A;\n!Description B;\n!Format DataType=Protein NSeqs=2;\n#a XYZ");
    t->CheckDataType();
    EXPECT_EQ(t->FDataType, snProtein) << header;
    EXPECT_EQ(t->FTitle, "A");
    EXPECT_EQ(t->FDescription, "B");
  }
  // Title and Format may come in either order. Distance is accepted here, while ReadHeader of the
  // sequence reader refuses it.
  auto t = Tokenizer("#zova !Format DataType=distance; !Title x;");
  t->CheckDataType();
  EXPECT_EQ(t->FDataType, snDistance);
  t = Tokenizer("#zova\n!Title A;\n!Title B;");
  EXPECT_EQ(ErrorOf([&] { t->CheckDataType(); }), "Duplicate Title found (in line 3)");
  t = Tokenizer("#nexus\n");
  EXPECT_EQ(ErrorOf([&] { t->CheckDataType(); }), "Symbol Expected (in line 1)");
}

TEST(OwnFormatTokenizer, NumbersConvertOrNameTheTextAndLine) {
  auto t = Tokenizer("12 -3.5 1.2.3\n. inf");
  t->NextToken();
  EXPECT_EQ(t->TokenAsInt(), 12);
  t->NextToken();
  EXPECT_DOUBLE_EQ(static_cast<double>(t->TokenAsFloat()), -3.5);
  t->NextToken();
  EXPECT_EQ(ErrorOf([&] { t->TokenFloat(); }), "'1.2.3' is not a valid floating point value (in line 1)");
  t->NextToken();
  EXPECT_EQ(ErrorOf([&] { t->TokenInt(); }), "'.' is not a valid integer value (in line 2)");
  t->NextToken();
  // The C library would convert "inf" to a number, so the tokenizer has to refuse it by its own
  // check.
  EXPECT_EQ(ErrorOf([&] { t->TokenAsFloat(); }), "'inf' is not a valid floating point value (in line 2)");
  EXPECT_TRUE(TTokenizer::TokenSymbolIsFloat("-0.5"));
  // An empty text passes and an exponent does not, so a true result alone does not mean that there
  // is a number to convert.
  EXPECT_TRUE(TTokenizer::TokenSymbolIsFloat(""));
  EXPECT_FALSE(TTokenizer::TokenSymbolIsFloat("1e5"));
  t->NextToken();
  EXPECT_EQ(ErrorOf([&] { t->CheckToken(toSymbol); }), "Identifier Expected (in line 2)");
}

TEST(OwnFormatTokenizer, ComponentIdentifiersJoinDottedParts) {
  auto t = Tokenizer("Form1.Button_2.Caption rest");
  t->SetTokenMode(tmWord);
  t->NextToken();
  // The dots and the parts after them are further tokens, which the call reads ahead and joins
  // until the blank. In the second text the part after the dot starts with a digit and is no
  // identifier.
  EXPECT_EQ(t->TokenComponentIdent(), "Form1.Button_2.Caption");
  t = Tokenizer("Form1.2x");
  t->SetTokenMode(tmWord);
  t->NextToken();
  EXPECT_EQ(ErrorOf([&] { t->TokenComponentIdent(); }), "Identifier Expected (in line 1)");
}

class TRecordingProgress : public IRuntimeProgress {
 public:
  void SetProgress(int32_t Percent) override { Percents.push_back(Percent); }
  void UpdateRunStatusInfo(const std::string&, const std::string&) override {}
  // Never asks to cancel, so the stop in the test below can come from the stop button function
  // alone.
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override {}
  void Hide() override {}
  std::vector<int32_t> Percents;
};

TEST(OwnFormatTokenizer, TheGaugeMovesAndTheStopButtonEndsReading) {
  std::string text = "#zova !Title t; !Format DataType=DNA;\n";
  for (int i = 0; i < 50; ++i) text += "#t" + std::to_string(i) + " " + std::string(200, 'A') + "\n";
  TRecordingProgress progress;
  auto r = own_format_test::SeqReader(text);
  r->SetRuntimeProgress(&progress);
  std::vector<std::string> captions;
  r->SetProgressCaption([&](const std::string& s) { captions.push_back(s); });
  r->ReadHeader();
  r->ReadData();
  ASSERT_GT(progress.Percents.size(), 50u);
  // Equal neighbours are allowed; the gauge must just never go back.
  EXPECT_TRUE(std::is_sorted(progress.Percents.begin(), progress.Percents.end()));
  EXPECT_EQ(progress.Percents.back(), 100);
  EXPECT_EQ(captions.back(), "Done Reading");

  int calls = 0;
  r = own_format_test::SeqReader(text);
  r->SetRuntimeProgress(&progress);
  // The function is polled while reading and answers true from the eleventh call on. ReadHeader
  // stands outside ErrorOf, so it has to finish within the first ten polls, and the abort is
  // expected from ReadData.
  r->SetStopButton([&] { return ++calls > 10; });
  r->ReadHeader();
  EXPECT_EQ(ErrorOf([&] { r->ReadData(); }), "User aborted process...");
}

}  // namespace
}  // namespace zova
