/*
 * Checks how the attribute command in braces after a taxon name is parsed, first on single labels
 * and then through the sequence and distance readers. The parser splits a label into text fields;
 * the readers go on to normalise names, convert dates and keep lists per taxon. ErrorOf turns a
 * thrown error into its text, so the tests compare whole messages including the line number.
 */
#include <gtest/gtest.h>

#include "data/geographical_info.h"
#include "formats/own_format_test_support.h"
#include "formats/taxon_labels.h"

namespace zova {
namespace {

using own_format_test::ErrorOf;
using own_format_test::ReadDist;
using own_format_test::ReadSeq;

TOtuLabelFields Parse(const std::string& Label) {
  TOtuLabelFields f;
  f.FRawLabel = Label;
  ParseOtuLabelCommand(f.FRawLabel, f, 7);
  return f;
}

TEST(OwnFormatLabels, ShortAndLongCommandsGiveTheAttributes) {
  // Without an equals sign the values go by position: group, species, population. A fourth value
  // is dropped.
  TOtuLabelFields f = Parse("Human{Primates|Homo_sapiens|Europe|ignored}");
  EXPECT_EQ(f.FOtuName, "Human");
  EXPECT_EQ(f.FGroupName, "Primates");
  EXPECT_EQ(f.FSpeciesName, "Homo_sapiens");
  EXPECT_EQ(f.FPopulationName, "Europe");
  EXPECT_FALSE(f.FIsOutgroup);

  // The flag is set despite the capitals, while the group name keeps the spelling of the file.
  f = Parse("Mouse{OutGroup}");
  EXPECT_TRUE(f.FIsOutgroup);
  EXPECT_EQ(f.FGroupName, "OutGroup");
  EXPECT_EQ(f.FSpeciesName, "");

  // With key=value pairs the order is free. Values stay text here, and underscores survive, even
  // the one that ends the name.
  f = Parse("Flu_{year=1918|city=Brevig_Mission|group=outgroup|month=nov|day=3|time=13:05}");
  EXPECT_EQ(f.FOtuName, "Flu_");
  EXPECT_TRUE(f.FIsOutgroup);
  EXPECT_EQ(f.FCity, "Brevig_Mission");
  EXPECT_EQ(f.FYear, "1918");
  EXPECT_EQ(f.FMonth, "nov");
  EXPECT_EQ(f.FDay, "3");
  EXPECT_EQ(f.FTime, "13:05");
  EXPECT_EQ(f.FCountry, "");

  f = Parse("Plain");
  EXPECT_EQ(f.FOtuName, "Plain");
  f = Parse("Empty{}");
  EXPECT_EQ(f.FOtuName, "Empty");
  EXPECT_EQ(f.FGroupName, "");
  f = Parse("Odd}name{x");  // a closing brace only before the opening one: no command
  EXPECT_EQ(f.FOtuName, "Odd}name");
}

TEST(OwnFormatLabels, MalformedCommandsNameTheLine) {
  // The first two labels lack a closing brace and the last two have one too early as well as one
  // at the end. Within each pair, the equals sign selects the wording for the long form.
  const struct {
    const char* Label;
    const char* Error;
  } cases[] = {
      {"Human{Primates", "Incomplete group Definition (in line 7)"},
      {"Human{group=Primates", "Incomplete OTU command statement (in line 7)"},
      {"a}b{c}", "Invalid group definition (in line 7)"},
      {"a}b{group=c}", "Invalid OTU command statement (in line 7)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { Parse(c.Label); }), c.Error) << c.Label;
}

TEST(OwnFormatLabels, EscapedValuesOfTheRecordWriterReadBack) {
  // Whatever the taxon attribute record writes after a name reads back.
  TGeographicalInfo geo;
  // Holds the separators of the command and ends in a backslash, which would swallow the character
  // after it if it were not escaped itself.
  geo.GpName = "a|b=c}d\\";
  geo.Country = "Ireland";
  geo.Year = 2001;
  geo.Month = March;
  geo.Day = 17;
  const TOtuLabelFields f = Parse("Name" + geo.ZovFileCommandString());
  EXPECT_EQ(f.FGroupName, "a|b=c}d\\");
  EXPECT_EQ(f.FCountry, "Ireland");
  EXPECT_EQ(f.FYear, "2001");
  EXPECT_EQ(f.FMonth, "March");
  EXPECT_EQ(f.FDay, "17");
}

TEST(OwnFormatLabels, ReadersNormaliseNamesAndKeepPerTaxonLists) {
  auto r = ReadSeq(
      "#zova !Title t; !Format DataType=DNA;\n"
      "#Homo_sapiens{Primates|Homo|Africa} ACGT\n"
      "# [a comment after the hash] Mus{outgroup} ACGA\n"
      "#Gallus_{group=Birds|country=New_Zealand|year=1999|month=feb|day=2} AAGA\n"
      "#Pan{Primates} AAGC\n");
  ASSERT_EQ(r->FNoOfTaxa, 4);
  EXPECT_EQ(r->GetTaxon(0), "Homo sapiens");
  EXPECT_EQ(r->GetGpName(0), "Primates");
  EXPECT_EQ(r->GetSpName(0), "Homo");
  EXPECT_EQ(r->GetPopName(0), "Africa");
  // Blanks and a bracketed comment between the hash and the name are skipped.
  EXPECT_EQ(r->GetTaxon(1), "Mus");
  EXPECT_EQ(r->GetGpName(1), "outgroup");
  EXPECT_TRUE(r->GetIsOutgroupMember(1));
  EXPECT_FALSE(r->GetIsOutgroupMember(0));
  // An index out of range is answered with false here and with null by GetGeographicalInfo, but
  // GetTaxon throws.
  EXPECT_FALSE(r->GetIsOutgroupMember(99));
  EXPECT_EQ(r->GetTaxon(2), "Gallus");
  const TGeographicalInfo* geo = r->GetGeographicalInfo(2);
  ASSERT_NE(geo, nullptr);
  EXPECT_EQ(geo->Country, "New Zealand");
  EXPECT_EQ(geo->Year, 1999);
  EXPECT_EQ(geo->Month, February);
  EXPECT_EQ(geo->Day, 2);
  EXPECT_EQ(r->GetGeographicalInfo(4), nullptr);
  // Taxa 0 and 3 share Primates, so four taxa make three groups.
  EXPECT_EQ(r->GetNoOfGps(), 3);  // Primates, outgroup, Birds
  EXPECT_EQ(r->GetNoOfSps(), 2);  // Homo and the empty name
  EXPECT_EQ(ErrorOf([&] { r->GetTaxon(4); }), "List Index Error (in line 5)");
}

TEST(OwnFormatLabels, ABlankEndsTheLabel) {
  // The command is cut at the blank and fails as incomplete.
  EXPECT_EQ(ErrorOf([] { ReadSeq("#zova !Title t; !Format DataType=DNA;\n#Homo{Great Apes} ACGT\n"); }),
            "Incomplete group Definition (in line 2)");
  EXPECT_EQ(ErrorOf([] { ReadSeq("#zova !Title t; !Format DataType=DNA;\n#a ACGT\n#!gene=x;"); }),
            "Two consecutive Command statements are not allowed (in line 3)");
  // FYear is text, but the taxon's Year is a number, so a word in its place is refused when the
  // reader converts it.
  EXPECT_EQ(ErrorOf([] { ReadSeq("#zova !Title t; !Format DataType=DNA;\n#a_{year=abc} ACGT\n"); }),
            "Failed to parse otu name command statement(a_{year=abc}) - failed to parse year: abc (in line 2)");
  // Underscores count as blanks at the ends of a name, so nothing remains of this one.
  EXPECT_EQ(ErrorOf([] { ReadSeq("#zova !Title t; !Format DataType=DNA;\n#a ACGT\n#___ ACGT\n"); }),
            "Missing taxon name after # (in line 3)");
}

TEST(OwnFormatLabels, DistanceFilesKeepGroupsButNoSpecies) {
  // The species SpA is accepted in the label but not kept: GetSpName returns an empty string for
  // that taxon below.
  auto r = ReadDist("#zova !Title d; !Format DataType=distance;\n#a{G1|SpA} #b{G2} #c\n1\n2 3\n");
  EXPECT_EQ(r->GetGpName(0), "G1");
  EXPECT_EQ(r->GetGpName(1), "G2");
  EXPECT_EQ(r->GetGpName(2), "");
  EXPECT_EQ(r->GetSpName(0), "");
  EXPECT_FALSE(r->GetIsOutgroupMember(0));
}

TEST(OwnFormatLabels, TheDottedFormAndNameCheck) {
  TOtuLabelFields f;
  // Each part is written as .key.value, and bars separate the parts.
  ParseNewOtuLabelCommand("x{.group.Apes|.species.Pan|.isoutgroup.true}", f, 2);
  EXPECT_EQ(f.FOtuName, "x");
  EXPECT_EQ(f.FGroupName, "Apes");
  EXPECT_EQ(f.FSpeciesName, "Pan");
  EXPECT_TRUE(f.FIsOutgroup);
  EXPECT_EQ(ErrorOf([&] { ParseNewOtuLabelCommand("x{.isoutgroup.perhaps}", f, 2); }),
            "Invalid outgroup specification in the otu label command (in line 2)");
  // The command breaks off after the key, with neither a value nor a closing brace.
  EXPECT_EQ(ErrorOf([&] { ParseNewOtuLabelCommand("x{.group", f, 2); }), "Incomplete otu label command (in line 2)");
  std::string name = " __ ";
  EXPECT_EQ(ErrorOf([&] { ValidateName(name, 4); }), "Name is zero character long (in line 4)");
  // ValidateName works in place: it trims the ends and turns inner underscores into blanks.
  name = "  Homo_sapiens ";
  EXPECT_TRUE(ValidateName(name, 4));
  EXPECT_EQ(name, "Homo sapiens");
}

}  // namespace
}  // namespace zova
