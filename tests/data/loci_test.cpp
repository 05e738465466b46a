/*
 * Checks the allele list of a locus, how it is copied, and the starting values of the population
 * frequencies.
 */
#include "data/loci.h"

#include <gtest/gtest.h>

#include "common/string_list.h"

namespace zova {
namespace {

TEST(LociTest, NewLocusHasNoAlleles) {
  TLocusInfo locus;
  EXPECT_EQ(locus.GetNoOfAlleles(), 0);
  // An index outside the list gives an empty name, even when there are no alleles at all.
  EXPECT_EQ(locus.GetAlleleName(0), "");
  EXPECT_FALSE(locus.GetHasName("A1"));
  EXPECT_TRUE(locus.IsUsed);
}

TEST(LociTest, AllelesAreFoundIgnoringCaseAndDescribed) {
  TLocusInfo locus;
  locus.Name = "HLA-A";
  locus.AddAlleleName("A1");
  EXPECT_EQ(locus.GetInfoString(), "Locus: HLA-A with 1 alleles");
  locus.AddAlleleName("A2");
  locus.AddAlleleName("A2");  // duplicates are kept
  EXPECT_EQ(locus.GetInfoString(), "Locus: HLA-A with 3 alleles");
  // The stored name is "A1", so this match depends on ignoring case.
  EXPECT_TRUE(locus.GetHasName("a1"));
  EXPECT_EQ(locus.GetAlleleName(1), "A2");
  // Three alleles have indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_EQ(locus.GetAlleleName(3), "");
  EXPECT_EQ(locus.GetAlleleName(-1), "");
}

TEST(LociTest, CopyFromReplacesTheAlleles) {
  TLocusInfo source, target;
  source.Name = "L2";
  source.IsUsed = false;
  source.AddAlleleName("x");
  source.AddAlleleName("y");
  // The target starts with more alleles than the source, so any left over from a merge would show
  // in the count of two.
  target.AddAlleleName("old1");
  target.AddAlleleName("old2");
  target.AddAlleleName("old3");
  target.CopyFrom(source);
  EXPECT_EQ(target.Name, "L2");
  EXPECT_FALSE(target.IsUsed);
  ASSERT_EQ(target.GetNoOfAlleles(), 2);
  EXPECT_EQ(target.AlleleNames->ToVector(), (std::vector<std::string>{"x", "y"}));

  TLocusInfo fresh;
  // Copying from an empty locus must still leave an allele list in place, not a null pointer.
  fresh.CopyFrom(TLocusInfo());
  EXPECT_NE(fresh.AlleleNames, nullptr);
  EXPECT_EQ(fresh.GetNoOfAlleles(), 0);
}

TEST(LociTest, PopulationFrequenciesStartEmpty) {
  TLocusPopFreqInfo freq;
  EXPECT_EQ(freq.NoOfAlleles, 0);
  EXPECT_EQ(freq.NChr, 0.0);
  EXPECT_TRUE(freq.Freqs.empty());
  EXPECT_FALSE(freq.FreqMatrix.Assigned());
  EXPECT_FALSE(freq.HasMissingData);
}

}  // namespace
}  // namespace zova
