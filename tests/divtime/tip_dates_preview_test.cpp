// The rules of the tip-date parse dialog: its settings drive the finder,
// the preview rows of the finder's label table, the date-format check and
// the clock calibration check.

#include "divtime/tip_dates_preview.h"

#include <gtest/gtest.h>

#include "divtime/clock_calibration.h"

namespace zova {
namespace {

// One search and the table it must produce: Rows runs parallel to Labels, and the label column is
// checked against Labels itself.
struct TPreviewCase {
  TTipDateSearchSettings Settings;
  std::vector<std::string> Labels;
  // Per label: the date column ("?  " when none) and the height column.
  std::vector<std::pair<std::string, std::string>> Rows;
};

// Settings for a year of so many digits. Position is the plain index of the dialog's choice:
// below, 2 stands for the first number and 6 for the second from last.
TTipDateSearchSettings Number(int32_t Digits, int32_t Position) {
  TTipDateSearchSettings s;
  s.Digits = Digits;
  s.PositionIndex = Position;
  return s;
}
// Digits is left as it is, since the length of a calendar date follows from its format.
TTipDateSearchSettings Calendar(const std::string& Format, int32_t Position) {
  TTipDateSearchSettings s;
  s.IsCalendarDate = true;
  s.DateFormat = Format;
  s.PositionIndex = Position;
  return s;
}

// The finder's label table; heights by hand, a date being its year + its
// day of the year (from 1) / the days of the year: 14 March 2019 is
// 2019 + 73/365 and 1 January 2019 + 1/365 (72/365 = 0.1973 apart);
// 3 February 2001 is 2001 + 34/365 and 31 December 2001 is 2002.0.
TEST(TipDatePreview, RowsOfTheFindersLabelTable) {
  TTipDateSearchSettings delimiter = Number(4, 0);
  delimiter.UsingDelimiter = true;
  delimiter.Delimiter = "_";
  // A height is the latest date found minus the row's own. In the second case 2001-12-31 is 2002.0
  // and 2001-02-03 is 2001.0932, which gives 0.9068. The third label holds a single date, so it
  // has no second from last and shows "?" in both columns. Cells end in two blanks.
  const TPreviewCase cases[] = {
      // First number, four digits: short numbers are skipped.
      {Number(4, 2), {"s1_x22_2019", "s1_2018"}, {{"2019-01-01  ", "0.0000  "}, {"2018-01-01  ", "1.0000  "}}},
      // Second number from last, calendar dates.
      {Calendar("yyyy-mm-dd", 6),
       {"a_2001-02-03_2004-05-06", "b_2001-12-31_2002-01-01", "c_2002-01-01"},
       {{"2001-02-03  ", "0.9068  "}, {"2001-12-31  ", "0.0000  "}, {"?  ", "?  "}}},
      {Calendar("yyyymmdd", 0),
       {"x_20190314", "y_20190101", "x_2019-3-14"},
       {{"2019-03-14  ", "0.0000  "}, {"2019-01-01  ", "0.1973  "}, {"?  ", "?  "}}},
      {delimiter, {"strain_2019_b", "nodelim"}, {{"2019-01-01  ", "0.0000  "}, {"?  ", "?  "}}},
  };
  for (const TPreviewCase& c : cases) {
    SCOPED_TRACE(c.Labels[0]);
    TTipDatesFinder finder(2025);
    ASSERT_TRUE(CanSearchTipDates(c.Settings));
    SearchTipDates(finder, c.Settings, c.Labels);
    TTipDatePreview p;
    // The finder's list has a null entry for each undated label, so list and labels must be passed
    // in the same order for the rows to match.
    p.Assign(finder.AssignTipDatesToList(), c.Labels);
    // Has to stop the test on a mismatch, because the loop indexes Rows and Labels by the
    // preview's row count.
    ASSERT_EQ(p.RowCount(), static_cast<int32_t>(c.Rows.size()));
    for (int32_t r = 0; r < p.RowCount(); ++r) {
      EXPECT_EQ(p.Cell(r, 1), c.Rows[r].first) << r;
      EXPECT_EQ(p.Cell(r, 2), c.Rows[r].second) << r;
      EXPECT_EQ(p.Cell(r, 0), c.Labels[r]);
    }
  }
}

TEST(TipDatePreview, TheStatusCountsTheDatedLabels) {
  TTipDatesFinder finder(2025);
  const std::vector<std::string> labels{"a_2001", "b_2002", "c"};
  SearchTipDates(finder, Number(4, 2), labels);
  TTipDatePreview p;
  p.Assign(finder.AssignTipDatesToList(), labels);
  EXPECT_EQ(p.StatusText(), "Failed to find all tip dates - 2 dates out of 3 labels were found");
  // The same finder and preview are used again: the new result replaces the old one, so the status
  // speaks of 2 dates and no longer of 3 labels.
  SearchTipDates(finder, Number(4, 2), {"a_2001", "b_2002"});
  p.Assign(finder.AssignTipDatesToList(), {"a_2001", "b_2002"});
  EXPECT_EQ(p.StatusText(), "Found 2 tip dates");
  EXPECT_EQ(p.Cell(1, 2), "0.0000  ");
}

// The two settings are judged differently. A format of blanks counts as missing, while a single
// blank is a usable delimiter and just the empty one is refused.
TEST(TipDatePreview, SearchesNeedAFormatOrADelimiter) {
  TTipDateSearchSettings s = Calendar("  ", 0);
  EXPECT_FALSE(CanSearchTipDates(s));
  s = Number(4, 0);
  s.UsingDelimiter = true;
  EXPECT_FALSE(CanSearchTipDates(s));
  s.Delimiter = " ";
  EXPECT_TRUE(CanSearchTipDates(s));
}

TEST(TipDatePreview, DateFormatsAreChecked) {
  const std::string letters =
      "The specified data format will probably not work - the set of valid characters that can be used are: \"y\", "
      "\"m\", \"d\", \"/\", \"-\", and the space character";
  // A wrong character gives the letters message alone, before any part is checked. After that each
  // part may be absent, but if present it must be one unbroken run: two d, two m, and two or four
  // y. "yy-mm-yy" has four y in two runs and fails. Errors add up, day before month.
  const std::pair<const char*, std::string> cases[] = {
      {"yyyy-mm-dd", ""},
      {"dd/mm/yy", ""},
      {"yyyy", ""},
      {"--", ""},
      {"YYYY-MM-DD", letters},
      {"yyyy.mm.dd", letters},
      {"yyyy-m-d", "Error with day format in date.\nError with month format in date.\n"},
      {"yyy-mm-dd", "Error with year format in date.\n"},
      {"dd-mm-yyyy-dd", "Error with day format in date.\n"},
      {"yy-mm-yy", "Error with year format in date.\n"},
  };
  for (const auto& [format, want] : cases) EXPECT_EQ(ValidateTipDateFormat(format), want) << format;
}

TEST(ClockCalibration, ChecksOfTheRateAndTheTime) {
  struct TCase {
    TCalibrateClockMode Mode;
    const char* Text;
    bool Ok;
    double Value;
    const char* Message;
  } cases[] = {
      {ccmDivTime, "  12.5 ", true, 12.5, ""},
      {ccmEvoRate, "0", false, -1, "Evolutionary rate must be greater than zero"},
      {ccmEvoRate, "", false, -1, "Please provide a value for the evolutionary rate"},
      {ccmEvoRate, "fast", false, -1, "Please provide a valid evolutionary rate"},
      {ccmDivTime, "-3", false, -1, "Divergence time must be greater than zero"},
      {ccmDivTime, " ", false, -1, "Please provide a value for the divergence time"},
      {ccmDivTime, "12 years", false, -1, "Please provide a valid divergence time"},
      {ccmNone, "anything", true, -1, ""},
  };
  // Blanks around the number are ignored, but the whole remaining text must be a number, so "12
  // years" fails. Value is -1 on each failure and also for ccmNone, where Ok is true: a caller
  // must look at the mode before using it.
  for (const TCase& c : cases) {
    const TClockCheck r = CheckClockCalibration(c.Mode, c.Text);
    EXPECT_EQ(r.Ok, c.Ok) << c.Text;
    EXPECT_EQ(r.Value, c.Value) << c.Text;
    EXPECT_EQ(r.Message, c.Message) << c.Text;
  }
  // A negative index means that no node has the focus.
  EXPECT_EQ(FocusedNodeText(-1), "");
  EXPECT_EQ(FocusedNodeText(12), "For node #12");
}

}  // namespace
}  // namespace zova
