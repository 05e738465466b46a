/*
 * Compares header, domain and label statements and fixed-width name fields with literal texts, so
 * that one changed blank or semicolon fails a test. The domain record is filled step by step
 * between the checks, so those expectations depend on their order.
 */
#include "data/own_format_writer.h"

#include <gtest/gtest.h>

#include "data/domain_info.h"

namespace zova {
namespace {

TEST(OwnFormatWriter, StatementsOfTheFormat) {
  EXPECT_EQ(ZovaTitleStatement(""), "!Title ;");
  EXPECT_EQ(ZovaDescriptionStatement("two genes"), "!Description two genes;");
  EXPECT_EQ(ZovaSequenceFormatStatement(false, "", 3, 120, '.', '?', '-'),
            (std::vector<std::string>{"!Format", "   DataType=Protein", "   NSeqs=3 NSites=120",
                                      "   Identical=. Missing=? Indel=-;"}));
  // Outer blanks of the table name are dropped, while the inner one becomes an underscore.
  EXPECT_EQ(ZovaSequenceFormatStatement(true, " Vertebrate Mitochondrial ", 1, 3, '.', 'N', '~')[1],
            "   DataType=Nucleotide CodeTable=Vertebrate_Mitochondrial");
  EXPECT_EQ(ZovaDistanceFormatStatement(false, 12), "!Format DataType=Distance DataFormat=UpperRight NTaxa=12;");

  TDomainInfo d;
  d.Name = "exon one";
  d.CodonStart = 2;
  EXPECT_EQ(ZovaDomainStatement(d, false), "!Domain=exon_one;");
  d.GeneName = "my gene";
  // CodonStart counts from 0 in the record and from 1 in the text, so 2 is written as 3.
  EXPECT_EQ(ZovaDomainStatement(d, true), "!Domain=exon_one Gene=my_gene property=Coding CodonStart=3;");
  EXPECT_EQ(ZovaDomainEndStatement(d), "!domain=exon_one property=domainend;");
  // The labels start where the characters of "#" + 6 + " " rows start.
  EXPECT_EQ(ZovaLabelStatementPrefix(6).size(), std::string("#abcdef ").size());
}

TEST(OwnFormatWriter, NameFields) {
  struct TCase {
    const char* Name;
    int32_t Width;
    const char* Field;
  };
  // A name longer than Width is cut to Width characters and followed by one blank, so "abcdefg" at
  // 5 fills 6 characters and "ab" at 0 leaves the blank alone. A name that just fits gets no
  // blank.
  const TCase cases[] = {
      {"abc", 5, "abc  "}, {"abcde", 5, "abcde"}, {"abcdefg", 5, "abcde "}, {"", 2, "  "}, {"ab", 0, " "},
  };
  for (const TCase& c : cases) EXPECT_EQ(FitNameField(c.Name, c.Width), c.Field) << c.Name << " " << c.Width;
  EXPECT_EQ(Paup4SafeName("a(b)[c]{d}/\\,;:=*\"'`<>^z"), "a_b__c__d______________z");
  EXPECT_EQ(Paup4SafeName("plain.name-1"), "plain.name-1");
}

}  // namespace
}  // namespace zova
