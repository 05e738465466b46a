// Tip dates read out of taxon labels under each rule, their calibration
// lines and decimal years (by hand: 14 March 2019 is day 73 of 365).

#include "divtime/tip_dates_finder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>

#include "common/date_time.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "divtime/parse_tip_dates_thread.h"
#include "platform/pumped_main_thread.h"
#include "scratch_dir.h"
#include "trees/calibration_records.h"

namespace zova {
namespace {

// The year (or date) one label gives under a configured finder; nullopt for none.
struct TLabelCase {
  // Streamed into every expectation of the row, so a failure names the rule that broke and not
  // just a label.
  const char* Why;
  // Runs on a finder built for this row alone, so settings made for one case cannot reach the
  // next.
  std::function<void(TTipDatesFinder&)> Set;
  std::string Label;
  // An empty value asks for two things: the search returns false, and the last log entry names the
  // label.
  std::optional<std::string> Date;  // yyyy-mm-dd
};

TEST(TipDatesFinder, LabelsUnderEachRule) {
  // Sets nothing, so these rows pin down the parse rule a new finder starts with.
  auto Auto = [](TTipDatesFinder&) {};
  // The returned function runs long after this call has ended, so it must capture Digits and P by
  // value; references to them would dangle.
  auto Custom = [](int32_t Digits, TTipDatePosition P) {
    return [=](TTipDatesFinder& F) {
      F.SetParseRule(tdprCustom);
      F.SetDigits(Digits);
      F.SetTipDatePosition(P);
    };
  };
  // Format is a reference, but the [=] capture copies the string itself. That keeps the format
  // alive in the table after the literal's temporary is gone.
  auto Calendar = [](const std::string& Format, TTipDatePosition P) {
    return [=](TTipDatesFinder& F) {
      F.SetParseRule(tdprCustom);
      F.SetIsCalendarDate(true);
      F.SetDateFormat(Format);
      F.SetTipDatePosition(P);
    };
  };
  // A year without month and day becomes 1 January. In "B_98_03" the numbers read as 1998 and 2003
  // and the larger wins. In "x_20190" the last four characters are "0190", so the date falls in
  // year 190 and not in 2019.
  const std::vector<TLabelCase> Cases{
      {"largest four-digit year", Auto, "A_1999_2003", "2003-01-01"},
      {"two-digit years, the larger", Auto, "B_98_03", "2003-01-01"},
      {"a year in the future", Auto, "C_2099", std::nullopt},
      {"six digits are no year", Auto, "D_123456", std::nullopt},
      {"this year's two digits", Auto, "E_25", "2025-01-01"},
      {"next year's two digits are last century", Auto, "F_26", "1926-01-01"},
      {"a four-digit year hides two-digit ones", Auto, "G_99_2001", "2001-01-01"},
      {"short numbers passed over", Custom(4, tdpFirst), "s1_x22_2019", "2019-01-01"},
      {"the last number stands when none is long enough", Custom(4, tdpFirst), "s1_x22", "2022-01-01"},
      {"the last four characters of the last number", Custom(4, tdpLast), "x_20190", "0190-01-01"},
      {"the second number", Custom(4, tdpSecond), "a1999_b2004_c2010", "2004-01-01"},
      {"no third number", Custom(4, tdpThird), "a1999_b2004", std::nullopt},
      {"second to last", Custom(4, tdpSecondToLast), "a1999_b2004_c2010", "2004-01-01"},
      {"the label's end", Custom(4, tdpEnd), "strain_1987", "1987-01-01"},
      {"the label's start, two digits", Custom(2, tdpBegin), "97_strain", "1997-01-01"},
      {"no digits wanted", Custom(0, tdpFirst), "x_2019", std::nullopt},
      {"after a delimiter",
       [](TTipDatesFinder& F) {
         // No position is set here, so the row depends on the finder's initial one. Of the text
         // around the two underscores, the four digits after the first are taken.
         F.SetParseRule(tdprCustom);
         F.SetDigits(4);
         F.SetUsingDelimiter(true);
         F.SetDelimiter("_");
       },
       "strain_2019_b", "2019-01-01"},
      {"second to last calendar date", Calendar("yyyy-mm-dd", tdpSecondToLast), "a_2001-02-03_2004-05-06",
       "2001-02-03"},
      {"last calendar date", Calendar("yyyy-mm-dd", tdpLast), "a_2001-02-03_2004-05-06", "2004-05-06"},
      {"a date without separators", Calendar("yyyymmdd", tdpBegin), "x_20190314", "2019-03-14"},
      {"a one-digit month", Calendar("yyyy-mm-dd", tdpBegin), "x_2019-3-14", std::nullopt},
      {"day first with slashes", Calendar("dd/mm/yyyy", tdpFirst), "k_14/03/2019", "2019-03-14"},
      {"an impossible day", Calendar("yyyymmdd", tdpFirst), "x_20190231", std::nullopt},
      {"a point in the format is a point", Calendar("yyyy.mm", tdpFirst), "x_2019-03", std::nullopt},
  };
  for (const TLabelCase& c : Cases) {
    // The year is passed in so that the two-digit rows do not change with the clock: against 2025,
    // "25" is 2025 and "26" is 1926.
    TTipDatesFinder F(2025);
    c.Set(F);
    const bool Found = F.FindTipDates({c.Label});
    EXPECT_EQ(Found, c.Date.has_value()) << c.Why;
    // EXPECT_EQ lets the test go on after a mismatch, so both sides are tested again before the
    // optional and the first date are dereferenced.
    if (Found && c.Date) {
      EXPECT_EQ(TipDateString(*F.TipDates()[0]), *c.Date) << c.Why;
    }
    if (!Found) {
      EXPECT_EQ(F.Log.Get(F.Log.Count() - 1), "failed to extract data from taxon label: " + c.Label) << c.Why;
    }
  }
}

TEST(TipDatesFinder, DatesLinesAndDecimalYears) {
  TTipDatesFinder F(2025);
  F.SetParseRule(tdprCustom);
  F.SetIsCalendarDate(true);
  F.SetDateFormat("yyyymmdd");
  ASSERT_TRUE(F.FindTipDates({"x_20190314"}));
  const TTipDate& d = *F.TipDates()[0];
  // The first of January counts as day 1, so 14 March is 31 + 28 + 14 = 73 and the expected value
  // is 2019.2.
  EXPECT_DOUBLE_EQ(static_cast<double>(TipDateDecimalYear(d)), 2019 + 73.0 / 365);

  // Calibration lines in label order, quoted labels cleaned and quoted again.
  TTipDatesFinder A(2025);
  // Starts as the opposite of what the first call must report, and is still true when the second
  // must report false, so each call has to write it.
  bool Success = false;
  // The unquoted label keeps its underscore, while the quoted one has its underscores turned into
  // blanks. The single digits in "H1N1" do not disturb the year.
  const auto Lines = A.FindTipDates({"H1N1_2009", "'B_strain_1998'"}, Success);
  EXPECT_TRUE(Success);
  EXPECT_EQ(Lines, (std::vector<std::string>{"!Taxon='H1N1_2009' sampleTime=2009-01-01;",
                                             "!Taxon=''B strain 1998'' sampleTime=1998-01-01;"}));
  // A label without a date: no lines, the dates found kept in place.
  const auto None = A.FindTipDates({"a_2001", "nodate", "c_2003"}, Success);
  EXPECT_FALSE(Success);
  EXPECT_TRUE(None.empty());
  // The two dates found are still counted although the call returned no lines, so an empty result
  // does not mean that nothing is held.
  EXPECT_EQ(A.NumberOfTipDates(), 2);
  // The list has one slot per label, in label order, with null at index 1 for "nodate". Callers
  // can pair it with the labels by index but must test each entry.
  const auto List = A.AssignTipDatesToList();
  ASSERT_EQ(List.size(), 3u);
  EXPECT_EQ(List[1], nullptr);
  EXPECT_EQ(A.Log.Get(A.Log.Count() - 1), "failed to extract data from all taxon labels");
  // An empty label list is a failed search, and it also drops the two dates held from the call
  // before.
  EXPECT_FALSE(A.FindTipDates(std::vector<std::string>{}));
  EXPECT_EQ(A.NumberOfTipDates(), 0);
}

// One conversion of a date text, the finder's and the calibration file's:
// year + day of the year / days in the year, by hand.
TEST(TipDatesFinder, DateTextsAreDecimalYearsOneWayForTheFinderAndTheCalibrationFile) {
  struct TCase {
    const char* Text;
    double Year;  // 0: refused
  } cases[] = {
      {"2021-12-31", 2022.0},             // 365 / 365
      {"2020-01-01", 2020 + 1.0 / 366},   // a leap year
      {"2020-02-29", 2020 + 60.0 / 366},  // 31 + 29
      {"2019-03-14", 2019 + 73.0 / 365},  // 31 + 28 + 14
      {"2021-1-5", 2021 + 5.0 / 365},     // one-digit month and day: 2021.01369863
      {" 2000-12-31 ", 2001.0},           // blanks around, 366 / 366
      {"1900-03-01", 1900 + 60.0 / 365},  // 1900 is no leap year
      {"2019-02-29", 0},
      {"2021-13-01", 0},
      {"2021-04-31", 0},
      {"2021/01/05", 0},
      {"2021-01", 0},
      {"", 0},
      {"v1_2021", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TCalibrations file;
    TStringList line;
    // A line's values are separated by blanks: the file gives the date alone.
    line.Add("!Taxon='a' sampleTime=" + Trim(c.Text) + ";");
    // Both readers must refuse the text. The finder's exception type is fixed; for the calibration
    // file any exception will do.
    if (c.Year == 0) {
      EXPECT_THROW(TTipDatesFinder::SampleTimeStrToSampleTime(c.Text), EConvertError);
      EXPECT_ANY_THROW(file.LoadFromList(line));
      continue;
    }
    // Doubles near 2021 lie about 2.3e-13 apart, so 1e-12 allows a few rounding steps, while a
    // date off by one day would miss by about 0.0027.
    EXPECT_NEAR(static_cast<double>(TTipDatesFinder::SampleTimeStrToSampleTime(c.Text)), c.Year, 1e-12);
    file.LoadFromList(line);
    // Stops the test before GetCalibration(0) could be asked of an empty set.
    ASSERT_EQ(file.Count(), 1);
    // A sample time read from a calibration line is found again as the minimum time of its
    // calibration.
    EXPECT_NEAR(file.GetCalibration(0)->GetMinTime(), c.Year, 1e-9);
  }
}

TEST(TipDatesFinder, LabelsOfFastaAndNexusFiles) {
  test::TTempDir Dir;
  // The stream is a temporary that is closed at the end of its statement, so the text is on disk
  // before the path is returned and opened by the finder.
  auto Write = [&](const std::string& Name, const std::string& Text) {
    std::ofstream(Dir / Name) << Text;
    return Dir / Name;
  };
  TTipDatesFinder F(2025);
  bool Success = false;
  // The blank that ends the second header must not become part of the taxon name in the line.
  EXPECT_EQ(
      F.FindTipDatesInFile(Write("a.fas", ">a_2001\nACGT\n>b_2003 \nACGA\n"), Success),
      (std::vector<std::string>{"!Taxon='a_2001' sampleTime=2001-01-01;", "!Taxon='b_2003' sampleTime=2003-01-01;"}));
  EXPECT_TRUE(Success);
  const std::string Nexus =
      Write("t.nex", "#NEXUS\nbegin taxa;\ndimensions ntax=2;\ntaxlabels x_1999 y_undated;\nend;\n");
  // A file with an undated taxon still returns the lines of its dated ones, whereas the label list
  // above returned none. Success is what tells the caller that the result is incomplete.
  EXPECT_EQ(F.FindTipDatesInFile(Nexus, Success), (std::vector<std::string>{"!Taxon='x_1999' sampleTime=1999-01-01;"}));
  EXPECT_FALSE(Success);
  EXPECT_EQ(F.Log.Get(F.Log.Count() - 1), "failed to extract data from taxon label: y_undated");
  // Two dates come from a.fas and one from t.nex; y_undated adds nothing to the count.
  EXPECT_EQ(F.NumberOfTipDates(), 3) << "the file search adds to the dates held";
  // A Nexus file without any taxa is reported through Success and the log, not by an exception.
  F.FindTipDatesInFile(Write("e.nex", "#NEXUS\n"), Success);
  EXPECT_FALSE(Success);
  EXPECT_EQ(F.Log.Get(F.Log.Count() - 1),
            "Expected either 1 taxa block or 1 characters block but found 0 and 0 blocks respectively");
  // These two cases fail before any label can be read, and they throw instead of clearing Success.
  struct TBad {
    std::string File, Message;
  } Bad[] = {{Write("d.txt", "x"), "unrecognized file format: .txt"},
             {Dir / "none.fas", "Input data file not found: " + (Dir / "none.fas")}};
  for (const TBad& b : Bad) {
    // The exception is caught by hand because its text is compared too; reaching ADD_FAILURE means
    // that nothing was thrown.
    try {
      F.FindTipDatesInFile(b.File, Success);
      ADD_FAILURE() << b.File;
    } catch (const EZovaError& e) {
      EXPECT_EQ(e.what(), b.Message);
    }
  }
}

TEST(TipDatesFinder, RulesWithoutExtractionAndYearsNoDateHolds) {
  TTipDatesFinder F(2025);
  // This rule makes a label search throw. It is not reported as a label without a date, so callers
  // need a handler as well as the result.
  F.SetParseRule(tdprFirst4);
  try {
    F.FindTipDates({"x_2001"});
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "not implemented");
  }
  long double Year = 0;
  // Called directly, the extraction gives a bare number and no date: the last four characters of
  // "x_2001" are 2001. Under tdprAny4 the same label gives false.
  F.SetParseRule(tdprLast4);
  EXPECT_TRUE(F.ExtractYearFromLabel("x_2001", Year));
  EXPECT_EQ(Year, 2001);
  F.SetParseRule(tdprAny4);
  EXPECT_FALSE(F.ExtractYearFromLabel("x_2001", Year));
  // The year 0 cannot be a date.
  F.SetParseRule(tdprCustom);
  F.SetDigits(4);
  F.SetTipDatePosition(tdpLast);
  // Four digits are found, so this is no failed search; turning year 0 into a date is what throws.
  // The year 190 of the first test passes.
  EXPECT_THROW(F.FindTipDates({"x_0000"}), EConvertError);
  // Index 7 is the last one accepted. Values on either side of the range throw and are not clamped
  // to the nearest position.
  EXPECT_EQ(IntToDatePosition(7), tdpLast);
  EXPECT_THROW(IntToDatePosition(8), EZovaError);
  EXPECT_THROW(IntToDatePosition(-1), EZovaError);
}

// The thread reads only the names it was given. Its dates go, by name, to
// whatever taxa its owner hands it afterwards (another order, other taxa
// among them), and a stopped search gives none.
TEST(ParseTipDatesThread, DatesGoByNameAndAStoppedSearchGivesNone) {
  const std::vector<std::string> names{"a_20100228", "c_20120101"};
  auto setOf = [](const std::vector<std::string>& Names) {
    auto d = TD_InputSeqData::CreateWithoutGUI();
    d->SetIsNuc(true);
    for (const std::string& n : Names) d->AddTaxon(n, "ACGT", "");
    return d;
  };
  // The same search runs once to its end and once stopped, so the stopped pass differs in nothing
  // but the call to Terminate.
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "run to its end");
    TParseTipDatesThread thread(names, "yyyymmdd");
    // Its owner stops it as the explorer closes at once.
    if (stopped) thread.Terminate();
    // In the stopped pass Terminate has already been called, so the outcome does not depend on how
    // far the worker gets.
    thread.Start();
    // The results are read after the worker has ended, so the test and the thread do not touch
    // them at the same time.
    thread.WaitFor();
    EXPECT_EQ(thread.IsCancelled, stopped);
    // Searched names sit at other indices here: "a_20100228" was first and is now last. Dates
    // handed out by index would give 2010 to "b_20110101".
    auto data = setOf({"b_20110101", "c_20120101", "a_20100228"});
    thread.AssignTipDates(*data->GetOtuInfos());
    EXPECT_EQ(data->GetOtuInfos()->GetOtuInfo(0)->GetYear(), -1);  // not searched
    EXPECT_EQ(data->GetOtuInfos()->GetOtuInfo(1)->GetYear(), stopped ? -1 : 2012);
    EXPECT_EQ(data->GetOtuInfos()->GetOtuInfo(2)->GetYear(), stopped ? -1 : 2010);
  }
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// The list is given its size first and then takes ownership of one record per slot. Id equals the
// slot index, and no record has a date yet, which GetYear shows as -1.
std::unique_ptr<TAllOtuInfo> Taxa(const std::vector<std::string>& Names) {
  auto List = std::make_unique<TAllOtuInfo>();
  List->SetNoOfOtus(static_cast<int32_t>(Names.size()));
  for (size_t i = 0; i < Names.size(); ++i) {
    auto Info = std::make_unique<TOtuInfo>();
    Info->Id = static_cast<int32_t>(i);
    Info->SetName(Names[i]);
    Info->IsUsed = true;
    List->SetOtuInfo(static_cast<int32_t>(i), std::move(Info));
  }
  return List;
}

TEST(ParseTipDatesThread, DatesFoundAreWrittenAfterTheSearchAndTheUndatedNamed) {
  const std::vector<std::string> Names{"a_20100228", "b_undated", "c_20120101"};
  auto List = Taxa(Names);
  TParseTipDatesThread T(Names, "yyyymmdd");
  T.Start();
  T.WaitFor();
  // One undated name is enough to clear IsSuccess, although two dates were found. IsCancelled
  // tells this apart from a search that was stopped.
  EXPECT_FALSE(T.IsSuccess);
  EXPECT_FALSE(T.IsCancelled);
  EXPECT_NE(T.GetLogText().find("failed to extract data from taxon label: b_undated"), std::string::npos);
  EXPECT_EQ(List->GetOtuInfo(0)->GetYear(), -1) << "nothing is written by the worker";
  T.AssignTipDates(*List);
  EXPECT_EQ(List->GetOtuInfo(0)->GetYear(), 2010);
  EXPECT_EQ(List->GetOtuInfo(0)->GetDay(), 28);
  EXPECT_EQ(List->GetOtuInfo(1)->GetYear(), -1);
  EXPECT_EQ(List->GetOtuInfo(2)->GetYear(), 2012);
  // A data set of the same size opened while the search ran: each taxon
  // gets the date of its own name; a name that was not searched gets none.
  auto Other = Taxa({"c_20120101", "d_20150505", "a_20100228"});
  // The finished thread keeps its dates, so they can be handed out a second time to another list.
  T.AssignTipDates(*Other);
  EXPECT_EQ(Other->GetOtuInfo(0)->GetYear(), 2012);
  EXPECT_EQ(Other->GetOtuInfo(1)->GetYear(), -1);
  EXPECT_EQ(Other->GetOtuInfo(2)->GetYear(), 2010);
  EXPECT_EQ(Other->GetOtuInfo(2)->GetMonth(), 2);
  // No taxa: false at once, nothing to write.
  TParseTipDatesThread Empty({}, "yyyymmdd");
  // An empty name list still goes through the normal start and wait; the thread must end by itself
  // and report no success.
  Empty.Start();
  Empty.WaitFor();
  EXPECT_FALSE(Empty.IsSuccess);
}

}  // namespace
}  // namespace zova
