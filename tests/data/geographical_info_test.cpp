/*
 * Checks month parsing and the place and date attributes of a taxon, together with the label
 * command that stores them as text. Attributes go out through ZovFileCommandString as a
 * bar-separated list in braces after an underscore, and come back through
 * InitFromZovaFileCommandString or the lower-level ParseOtuLabelCommandLong. InitFromLabels takes
 * the same attributes as separate texts. Bad values are reported by a false result, whereas broken
 * braces raise an error carrying the line number. Special characters in values are escaped so that
 * writing and reading give the same attributes.
 */
#include "data/geographical_info.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace zova {
namespace {

// NoMonth stands for no match in both directions: numbers outside 1..12 give it, and it is not
// itself represented by any number text such as 1.
TEST(MonthsTest, NamesNumbersAndAbbreviations) {
  EXPECT_EQ(MonthToStr(NoMonth), "");
  EXPECT_EQ(MonthToStr(March), "March");
  EXPECT_EQ(IntToMonth(12), December);
  EXPECT_EQ(IntToMonth(0), NoMonth);
  EXPECT_EQ(IntToMonth(13), NoMonth);
  EXPECT_FALSE(StrRepresentsMonth("1", NoMonth));

  struct TCase {
    const char* Text;
    TCalendarMonth Month;
  };
  // Full names and three-letter forms are accepted in any case, as are numbers with or without a
  // leading zero. Sept is neither form and fails.
  const TCase cases[] = {{"may", May},      {"MAY", May},    {"5", May},    {"05", May},      {"sep", September},
                         {"Sept", NoMonth}, {"13", NoMonth}, {"", NoMonth}, {"jan", January}, {"December", December}};
  for (const TCase& c : cases) {
    // Starting from true means a failed parse passes only if StrToMonth really clears the flag.
    bool ok = true;
    EXPECT_EQ(StrToMonth(c.Text, ok), c.Month) << c.Text;
    EXPECT_EQ(ok, c.Month != NoMonth) << c.Text;
  }
}

// Absent attributes are left out, and with none present the result is an empty string rather than
// empty braces. Year 0 counts as present but day 0 does not. ReferenceTime is a fraction of a day,
// so 0.5 is written as 12:00:00.
TEST(GeographicalInfoTest, CommandStringWritesPresentAttributesInOrder) {
  TGeographicalInfo g;
  EXPECT_EQ(g.ZovFileCommandString(), "");
  EXPECT_FALSE(g.LabelNeedsCommandString());
  EXPECT_FALSE(g.HasAnyInfo());

  g.SpName = "Homo sapiens";
  EXPECT_EQ(g.ZovFileCommandString(), "_{species=Homo sapiens}");

  TGeographicalInfo o;
  o.GpName = "Outgroup";
  o.Year = 1998;
  o.Month = March;
  EXPECT_EQ(o.ZovFileCommandString(), "_{group=Outgroup|year=1998|month=March}");

  TGeographicalInfo t;
  t.Year = 0;
  t.Day = 0;
  t.ReferenceTime = 0.5;
  EXPECT_EQ(t.ZovFileCommandString(), "_{year=0|time=12:00:00}");

  TGeographicalInfo all;
  all.GpName = "G";
  all.SpName = "S";
  all.PopName = "P";
  all.Continent = "Asia";
  all.Country = "Japan";
  all.City = "Kyoto";
  all.Year = 2001;
  all.Month = July;
  all.Day = 4;
  all.ReferenceTime = 13.0 / 24 + 59.0 / 1440 + 59.0 / 86400;
  EXPECT_EQ(all.ZovFileCommandString(),
            "_{group=G|species=S|population=P|continent=Asia|country=Japan|city=Kyoto|year=2001|month=July|day=4|"
            "time=13:59:59}");
}

// HasAnyInfo looks at whether a value was set, while the command needs values it can write. Year
// -2 and time -0.25 therefore count as information but produce no command. A caller must not take
// one test for the other.
TEST(GeographicalInfoTest, PresenceTestsDifferForNegativeValues) {
  TGeographicalInfo g;
  g.Year = -2;
  EXPECT_TRUE(g.HasAnyInfo());
  EXPECT_FALSE(g.LabelNeedsCommandString());
  EXPECT_EQ(g.ZovFileCommandString(), "");

  TGeographicalInfo t;
  t.ReferenceTime = -0.25;
  EXPECT_TRUE(t.HasAnyInfo());
  EXPECT_FALSE(t.LabelNeedsCommandString());

  TGeographicalInfo d;
  d.Year = 2000;
  d.Month = May;
  // Year and month alone are no date; the day is needed too.
  EXPECT_FALSE(d.HasDateInfo());
  d.Day = 1;
  EXPECT_TRUE(d.HasDateInfo());
}

// The last four texts are year, month, day and time. Parsing goes on after a bad item: month 13
// and day x both fail and leave April and 7 untouched, while A and 1999 are stored. The message
// names just the last failure, the day.
TEST(GeographicalInfoTest, InitFromLabelsKeepsBadItemsAndReportsTheLast) {
  TGeographicalInfo g;
  g.Month = April;
  g.Day = 7;
  std::string msg;
  EXPECT_FALSE(g.InitFromLabels("A", "", "", "", "", "", "1999", "13", "x", "", msg));
  EXPECT_EQ(g.GpName, "A");
  EXPECT_EQ(g.Year, 1999);
  EXPECT_EQ(g.Month, April);
  EXPECT_EQ(g.Day, 7);
  EXPECT_EQ(msg, "failed to parse day: x");

  msg.clear();
  EXPECT_FALSE(g.InitFromLabels("", "", "", "", "", "", "y2k", "", "", "", msg));
  EXPECT_EQ(msg, "failed to parse year: y2k");
  msg.clear();
  EXPECT_FALSE(g.InitFromLabels("", "", "", "", "", "", "", "Sept", "", "", msg));
  EXPECT_EQ(msg, "failed to parse month (Sept). It should be something like January, jan, 1, or 01");
  msg.clear();
  EXPECT_FALSE(g.InitFromLabels("", "", "", "", "", "", "", "", "", "25:00", msg));
  EXPECT_EQ(msg,
            "invalid time given(25:00) - should be formatted like 13:59:59 for example to represent 59 minutes and 59 "
            "seconds past 1 pm");

  msg.clear();
  // Seconds may be left out of the time: 6:30 is 6.5 hours, stored as 6.5 / 24 of a day.
  EXPECT_TRUE(g.InitFromLabels("", "", "", "", "", "", "2001", "01", "45", "6:30", msg));
  EXPECT_EQ(g.Year, 2001);
  EXPECT_EQ(g.Month, January);
  EXPECT_EQ(g.Day, 45);  // no calendar check
  EXPECT_NEAR(g.ReferenceTime, 6.5 / 24, 1e-12);
  EXPECT_TRUE(msg.empty());

  // Values that do not fit the stored field are refused, not wrapped to other dates.
  msg.clear();
  EXPECT_FALSE(g.InitFromLabels("", "", "", "", "", "", "70000", "", "", "", msg));
  EXPECT_EQ(msg, "failed to parse year: 70000");
  EXPECT_EQ(g.Year, 2001);
  msg.clear();
  EXPECT_FALSE(g.InitFromLabels("", "", "", "", "", "", "", "", "300", "", msg));
  EXPECT_EQ(msg, "failed to parse day: 300");
  EXPECT_EQ(g.Day, 45);
}

// Keys are matched in any case. A text without braces is not an error: it returns true and clears
// the name and place texts, but an earlier year survives, so a reused object can carry old numbers
// over.
TEST(GeographicalInfoTest, ReadsCommandsBack) {
  TGeographicalInfo g;
  EXPECT_TRUE(g.InitFromZovaFileCommandString("_{GROUP=A|Year=2001}"));
  EXPECT_EQ(g.GpName, "A");
  EXPECT_EQ(g.Year, 2001);

  g.SpName = "old";
  g.City = "old";
  EXPECT_TRUE(g.InitFromZovaFileCommandString("no braces at all"));
  EXPECT_EQ(g.GpName, "");
  EXPECT_EQ(g.SpName, "");
  EXPECT_EQ(g.City, "");
  EXPECT_EQ(g.Year, 2001);  // numbers are only set from non-empty texts

  EXPECT_FALSE(g.InitFromZovaFileCommandString("_{month=Smarch}"));
}

// An opening brace that is never closed is incomplete, while a closing brace ahead of the opening
// one is invalid. The line number in the message is the caller's argument, as with 17, and is 1
// when none is given.
TEST(GeographicalInfoTest, MalformedCommandsRaiseParseErrorsWithTheLine) {
  TGeographicalInfo g;
  try {
    g.InitFromZovaFileCommandString("_{");
    FAIL() << "no error";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Incomplete OTU command statement (in line 1)");
    EXPECT_EQ(e.HelpContext(), HC_ParseError);
  }
  try {
    ParseOtuLabelCommandLong("name}_{group=A", 17);
    FAIL() << "no error";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Invalid OTU command statement (in line 17)");
  }
}

TEST(GeographicalInfoTest, LongLabelParserSplitsNameAndValues) {
  // The underscore joining name and command is dropped, but the one inside the name stays. Blanks
  // before a key are skipped. The group OutGroup also sets IsOutgroup, and keys not given leave
  // empty texts.
  const TOtuLabelCommand c = ParseOtuLabelCommandLong("Homo_sapiens_{ year=2001 |group=OutGroup|city=New York}");
  EXPECT_EQ(c.OtuName, "Homo_sapiens");
  EXPECT_EQ(c.GroupName, "OutGroup");
  EXPECT_TRUE(c.IsOutgroup);
  EXPECT_EQ(c.Year, "2001 ");  // the value runs up to the bar, blanks kept
  EXPECT_EQ(c.City, "New York");
  EXPECT_EQ(c.SpeciesName, "");

  const TOtuLabelCommand plain = ParseOtuLabelCommandLong("  just_a_name ");
  EXPECT_EQ(plain.OtuName, "just_a_name");
  EXPECT_EQ(plain.GroupName, "");

  // Without the joining "_" the name keeps its last letter.
  EXPECT_EQ(ParseOtuLabelCommandLong("Gorilla{group=apes}").OtuName, "Gorilla");
}

// Values holding the command's own punctuation used to be cut or taken for
// other keys; they now survive a write and a read.
TEST(GeographicalInfoTest, SpecialCharactersInValuesRoundTrip) {
  const char* values[] = {
      "a|b",   "x}y",      "k=v",       "species=Mus musculus", "back\\slash", "ends with\\", "\\|", "\\\\}",
      "a\\=b", "{braces}", "month=May", "||==}}\\\\",           "trailing\\\\"};
  for (const char* v : values) {
    TGeographicalInfo g;
    g.GpName = v;
    // The suffix puts the special characters inside a value, whereas GpName has them right before
    // the separating bar. A value ending in a backslash is the hard case there, since the
    // backslash could be read as escaping the bar.
    g.City = std::string(v) + "-city";
    g.Country = "Peru";
    g.Year = 1990;
    // For a|b the group is written as a\|b and the city as a\|b-city, so the bars that remain bare
    // are the separators.
    const std::string command = g.ZovFileCommandString();
    TGeographicalInfo back;
    ASSERT_TRUE(back.InitFromZovaFileCommandString(command)) << command;
    EXPECT_EQ(back.GpName, v) << command;
    EXPECT_EQ(back.City, std::string(v) + "-city") << command;
    EXPECT_EQ(back.Country, "Peru") << command;
    // Values such as species=Mus musculus and month=May must stay text of the group and not fill
    // the attributes they name.
    EXPECT_EQ(back.SpName, "") << command;
    EXPECT_EQ(back.Month, NoMonth) << command;
    EXPECT_EQ(back.Year, 1990) << command;
  }
}

TEST(GeographicalInfoTest, CommandsWithoutEscapesReadAsBefore) {
  // An "=" inside a value was always kept; a backslash before an ordinary
  // character is no escape.
  TGeographicalInfo g;
  ASSERT_TRUE(g.InitFromZovaFileCommandString("t_{group=a=b|city=C:\\data|country=x\\y}"));
  EXPECT_EQ(g.GpName, "a=b");
  EXPECT_EQ(g.City, "C:\\data");
  EXPECT_EQ(g.Country, "x\\y");
  // Keys are found anywhere, as they always were.
  ASSERT_TRUE(g.InitFromZovaFileCommandString("t_{population=p|group=g}"));
  // Here population comes before group, the reverse of the order in which the command is written.
  EXPECT_EQ(g.PopName, "p");
  EXPECT_EQ(g.GpName, "g");
}

// A backslash is doubled at the end of a value, where it would otherwise join the separator that
// follows, but left alone before an ordinary letter as in C:\data. Unescaping mirrors this: \|
// becomes a bar and \q stays as it is.
TEST(GeographicalInfoTest, EscapingLeavesOrdinaryTextAlone) {
  EXPECT_EQ(EscapeLabelValue("Homo sapiens"), "Homo sapiens");
  EXPECT_EQ(EscapeLabelValue("C:\\data"), "C:\\data");
  EXPECT_EQ(EscapeLabelValue("a|b}c=d"), "a\\|b\\}c\\=d");
  EXPECT_EQ(EscapeLabelValue("end\\"), "end\\\\");
  EXPECT_EQ(UnescapeLabelValue("a\\|b\\q"), "a|b\\q");
}

}  // namespace
}  // namespace zova
