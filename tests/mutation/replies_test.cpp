// The service's replies: gene search XML, prediction lines read as Python's
// csv module reads them, the record of each line, and the reply checks.

#include <gtest/gtest.h>

#include "mutation_test_support.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/errors.h"
#include "mutation/mutation_records.h"
#include "mutation/prediction_reply.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

// Gives a string field as it is and an integer as decimal text. A double gives a marker instead of
// digits, since several texts can stand for one double; the csv comparison below therefore handles
// doubles by value before it comes here.
std::string TextOf(const TFieldValue& V) {
  if (const auto* s = std::get_if<std::string>(&V)) return *s;
  if (const auto* n = std::get_if<int64_t>(&V)) return std::to_string(*n);
  return "<double>";
}

TEST(GeneSearchReply, ResultsInDocumentOrderOthersSkipped) {
  TTarselSearchResult r;
  r.ParseXML(test::MutationFixture("gene_search_reply.xml"));
  ASSERT_EQ(r.GetNumResults(), 2);
  // The whole entry is compared here. The count and the null results at 2 and -1 show that
  // positions start at 0 and that a position out of range gives null instead of throwing.
  EXPECT_EQ(*r.GetResult(0), (TGeneEntry{"BRCA2", "NM_000059.3", "NP_000050.2",
                                          "breast cancer type 2 susceptibility protein"}));
  EXPECT_EQ(r.GetResult(1)->GeneName, "BRCA1");
  EXPECT_EQ(r.GetResult(1)->NMID, "NM_007294.3");
  EXPECT_EQ(r.GetResult(2), nullptr);
  EXPECT_EQ(r.GetResult(-1), nullptr);

  // An error reply is still well-formed XML: it parses without throwing and leaves the result
  // empty, unlike the text in the next test.
  TTarselSearchResult none;
  none.ParseXML(test::MutationFixture("gene_search_error.xml"));
  EXPECT_EQ(none.GetNumResults(), 0);
}

TEST(GeneSearchReply, AReplyThatIsNotXmlIsNamed) {
  TTarselSearchResult r;
  try {
    // The tags are never closed, so this is the kind of page a gateway sends in place of the
    // service's answer. The parse has to throw with a message that names the gene search reply.
    r.ParseXmlText("<html><body>502 Bad Gateway");
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("The gene search reply is not XML"), std::string::npos) << e.what();
  }
  // Empty text throws as well, and after both failures the object still counts no results.
  EXPECT_THROW(r.ParseXmlText(""), std::exception);
  EXPECT_EQ(r.GetNumResults(), 0);
}

TEST(PredictionReply, LinesReadAsPythonCsvReadsThem) {
  const nlohmann::json expected = nlohmann::json::parse(test::ReadAll(test::MutationFixture("reply_expected.json")));
  const std::vector<std::string> lines = SplitReplyLines(test::ReadAll(test::MutationFixture("reply.csv")));
  // This stops the test on a mismatch, because the loop uses the position of a reply line to index
  // the expected array.
  ASSERT_EQ(lines.size(), expected["fields"].size());
  for (size_t i = 0; i < lines.size(); ++i) {
    const TFieldArray fields = ParseReplyLine(lines[i]);
    const auto& py = expected["fields"][i];
    ASSERT_EQ(fields.size(), py.size()) << "line " << i;
    for (size_t k = 0; k < fields.size(); ++k) {
      // The expected file keeps all fields as strings, as Python's csv module gives them. A double
      // is compared by value, since 1.5e-3 and 0.0015 are the same number; an integer must print
      // back exactly as the text it was read from.
      const std::string want = py[k].get<std::string>();
      if (const auto* d = std::get_if<double>(&fields[k]))
        EXPECT_EQ(*d, std::stod(want)) << "line " << i << " field " << k;
      else
        EXPECT_EQ(TextOf(fields[k]), want) << "line " << i << " field " << k;
    }
  }
}

TEST(PredictionReply, RecordsTakeTheirFieldsAndMarkMissingNumbers) {
  const nlohmann::json expected = nlohmann::json::parse(test::ReadAll(test::MutationFixture("reply_expected.json")));
  std::vector<TMutationDiagnosis> rows;
  std::vector<std::string> warnings;
  AppendPredictionRows(SplitReplyLines(test::ReadAll(test::MutationFixture("reply.csv"))), rows, warnings);
  EXPECT_TRUE(warnings.empty());
  ASSERT_EQ(rows.size(), expected["records"].size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& e = expected["records"][i];
    const TMutationDiagnosis& d = rows[i];
    EXPECT_EQ(d.RsID, e["RsID"]);
    EXPECT_EQ(d.PeptideID, e["PeptideID"]);
    EXPECT_EQ(d.MRNAID, e["MRNAID"]);
    EXPECT_EQ(d.ConsPred, e["ConsPred"]);
    EXPECT_EQ(d.TarselPred, e["TarselPred"]);
    EXPECT_EQ(d.Chromosome, e["Chromosome"]);
    // Scores are compared with the few-ulp tolerance of EXPECT_DOUBLE_EQ, whole numbers below
    // exactly.
    EXPECT_DOUBLE_EQ(d.TarselPVal, e["TarselPVal"].get<double>()) << i;
    EXPECT_DOUBLE_EQ(d.TarselScore, e["TarselScore"].get<double>()) << i;
    EXPECT_DOUBLE_EQ(d.GranthamDist, e["GranthamDist"].get<double>()) << i;
    EXPECT_DOUBLE_EQ(d.Blosum62, e["Blosum62"].get<double>()) << i;
    EXPECT_EQ(d.AAPos, e["AAPos"].get<int64_t>()) << i;
    EXPECT_EQ(d.ChromosomePos, e["ChromosomePos"].get<int64_t>()) << i;
  }
  // Line 2's p-value is text, line 3's position is text: both missing.
  EXPECT_TRUE(IsMissingNumber(rows[1].TarselPVal));
  // Text where a number belongs marks that one value as missing. The row stays, and no warning is
  // given, as the empty list above requires.
  EXPECT_EQ(rows[2].AAPos, MissingValue);
  EXPECT_EQ(rows[0].AAPos, 76);
}

TEST(PredictionReply, AShortLineIsKeptWithMissingValuesAndNamed) {
  std::vector<TMutationDiagnosis> rows;
  std::vector<std::string> warnings;
  AppendPredictionRows({"chr1,100,a,b,rs7", "", "NA"}, rows, warnings);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].RsID, "rs7");
  // A text field past the end of the line stays empty, while a number past the end takes the
  // missing value.
  EXPECT_EQ(rows[0].PeptideID, "");
  EXPECT_EQ(rows[0].AAPos, MissingValue);
  EXPECT_TRUE(IsMissingNumber(rows[0].SiftScore));
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "Reply line 1 holds 5 fields where 44 are expected; its missing values show as NA");
  EXPECT_EQ(warnings[1].substr(0, 13), "Reply line 3 ");
}

// A position of twenty digits (kept as a fixture) no eight-byte integer
// holds: that line is left out with its field named, the next line is read,
// and a score that large is still a number.
TEST(PredictionReply, APositionBeyondEightBytesIsNamedAndItsLineLeftOut) {
  std::vector<TMutationDiagnosis> rows;
  std::vector<std::string> warnings;
  AppendPredictionRows(SplitReplyLines(test::ReadAll(test::MutationFixture("reply_overflow.csv"))), rows, warnings);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].RsID, "rs1001");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "Reply line 1: field 2 (position on the chromosome) holds 12345678901234567890, which is not a whole "
            "number from -9223372036854775808 to 9223372036854775807; the line was left out");

  // All fields start as text, so the one number set below is the only value that can make the
  // constructor throw.
  TFieldArray fields(PredictionFieldCount, TFieldValue(std::string("x")));
  fields[11] = 1e25;  // written as a floating-point number
  EXPECT_THROW(TMutationDiagnosis{fields}, EZovaError);
  fields[11] = std::string("x");
  // The score is read from field 21. Twenty nines lie closer to 1e20 than to the next double, so
  // the result is 1e20; the size that rules out a position is accepted for a score.
  fields[21] = FieldFromText("99999999999999999999");
  EXPECT_DOUBLE_EQ(TMutationDiagnosis(fields).TarselScore, 1e20);
}

TEST(PredictionReply, FieldKinds) {
  EXPECT_EQ(std::get<int64_t>(FieldFromText("123")), 123);
  EXPECT_EQ(std::get<int64_t>(FieldFromText("-2147483648")), -2147483648LL);
  // One more than the largest signed 32-bit integer. It becomes a double although an int64_t could
  // hold it, so the integer kind covers only the 32-bit range, whose lower end the line above
  // checks.
  EXPECT_DOUBLE_EQ(std::get<double>(FieldFromText("2147483648")), 2147483648.0);
  EXPECT_DOUBLE_EQ(std::get<double>(FieldFromText("1.5e-3")), 0.0015);
  // The words and part-numbers that C's strtod would accept, such as nan or the 12 in 12abc, stay
  // text: a field is a number only when the whole of it reads as one.
  EXPECT_EQ(std::get<std::string>(FieldFromText("nan")), "nan");
  EXPECT_EQ(std::get<std::string>(FieldFromText("12abc")), "12abc");
  EXPECT_EQ(std::get<std::string>(FieldFromText("")), "");
  // Twenty digits stay text, so that no digit is lost to rounding and the overflow warning can
  // quote the value as it came.
  EXPECT_EQ(std::get<std::string>(FieldFromText("12345678901234567890")), "12345678901234567890");
}

TEST(PredictionReply, ValidityAndTheUsersMessage) {
  // The first line decides. It must begin with chr in lower case or with NA, so Chr1 is refused. A
  // refused reply with an error prefix shows its text in capitals, a single other line is shown
  // alone, and several lines follow the general sentence.
  const struct {
    std::vector<std::string> Lines;
    bool Valid;
    std::string Message;
  } cases[] = {
      {{}, false, "Oops! The ZOVA-MD server did not return a valid response."},
      {{"chr1,2,3"}, true, ""},
      {{"NA,NA"}, true, ""},
      {{"Chr1,2"}, false, "Chr1,2"},
      {{"  ", "line two"}, false, "Oops! The ZOVA-MD server did not return a valid response.   \nline two"},
      {{"Error: \"Invalid peptide id NP_1\""},
       false,
       "Oops! The ZOVA-MD server returned an error message instead of results: INVALID PEPTIDE ID NP_1\""},
      {{"error: quota exceeded"},
       false,
       "Oops! The ZOVA-MD server returned an error message instead of results: QUOTA EXCEEDED"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = c.Lines;
    // The empty case has no first line to print, hence the test before Lines[0].
    EXPECT_EQ(ValidateResponse(lines), c.Valid) << (c.Lines.empty() ? "" : c.Lines[0]);
    if (!c.Valid) EXPECT_EQ(InvalidReplyMessage(lines), c.Message);
  }
}

TEST(MutationRecord, TextSearchOverTheSeventeenValues) {
  TMutationDiagnosis d;
  d.RsID = "rs1000";
  d.PeptideID = "NP_000050.2";
  d.MRNAID = "NM_000059.3";
  d.ConsPred = "Deleterious";
  d.TarselPred = "Neutral";
  d.TarselScore = 0.5;
  d.Blosum62 = -3;
  // The second argument is the value to start from and the answer is the position of the first
  // value that contains the term, counted from 1, or -1. A start of 0 works like 1, and case is
  // ignored.
  EXPECT_EQ(d.TextSearch("RS1000", 0), 1);
  EXPECT_EQ(d.TextSearch("rs1000", 1), 1);
  // Starting at 2 passes over rs1000, which also contains a 0, and finds NP_000050.2.
  EXPECT_EQ(d.TextSearch("0", 2), 2);
  EXPECT_EQ(d.TextSearch("neutral", 1), 7);
  EXPECT_EQ(d.TextSearch("-3", 1), 17);
  // The search sees the raw number of a missing value, not the NA shown to the user. Value 8 is
  // the first one left unset here.
  EXPECT_EQ(d.TextSearch("-99999999", 1), 8);
  EXPECT_EQ(d.TextSearch("nothing", 1), -1);
  // A start past the seventeenth value finds nothing, though value 1 contains the term.
  EXPECT_EQ(d.TextSearch("rs", 18), -1);
}

TEST(MutationRecord, MissingNumbersShowNA) {
  EXPECT_EQ(FormatScore(-99999999.0, 2), "NA");
  // A value below the missing marker also shows NA, so the check is not for equality alone.
  EXPECT_EQ(FormatScore(-1E8, 2), "NA");
  EXPECT_EQ(FormatScore(0.98765, 2), "0.99");
  EXPECT_EQ(FormatScore(0.98765, 6), "0.987650");
  EXPECT_EQ(FormatScore(5, 3), "5.000");
  EXPECT_EQ(FormatPValue(1.2345e-5), "1.234e-05");
  EXPECT_EQ(FormatPValue(0.5), "5.000e-01");
  EXPECT_EQ(FormatPValue(-99999999), "NA");
  EXPECT_EQ(FormatWhole(MissingValue), "NA");
  EXPECT_EQ(FormatWhole(12), "12");
}

}  // namespace
}  // namespace zova
