/*
 * Exercises the functions that treat an alignment as columns, one letter per sequence, and reduce
 * it to its distinct columns. Small alignments with hand-counted columns pin down the counts, the
 * per-sequence coverages and the order of the result, and random ones are compared with a
 * std::map. The hashed, few-sequence and slow forms are run on the same data to show where they
 * agree and where they differ. Later tests go the other way, expanding pattern counts into full
 * rows, and cover the sampling share and the pattern records.
 */
#include "common/site_configs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "common/errors.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

TStringList Aln(std::initializer_list<std::string> rows) { return TStringList(rows); }

std::vector<std::string> Rows(const TStringList& list) { return list.ToVector(); }

// The columns are AA, GG, AA: two distinct patterns, both with a valid letter in either row, so
// each coverage grows by 2 per call. Frequencies are given per site rather than per pattern, which
// is why the first and third sites both show 2.
TEST(SiteConfigs, TwoIdenticalSequences) {
  const TStringList aln = Aln({"AGA", "AGA"});
  TIntArray coverages{0, 0};
  EXPECT_EQ(NumSiteConfigurations(aln, "ACGT", coverages), 2);
  EXPECT_EQ(coverages, (TIntArray{2, 2}));
  EXPECT_EQ(NumSiteConfigurationsFewSeqs(aln, "ACGT", coverages), 2);
  EXPECT_EQ(coverages, (TIntArray{4, 4}));  // not reset between calls
  EXPECT_EQ(Rows(*GetAlignmentOfUniqueSiteConfigurations(aln)), (std::vector<std::string>{"AG", "AG"}));
  EXPECT_EQ(GetSitePatternFrequencies(aln), (TArrayOfInt64{2, 1, 2}));
}

TEST(SiteConfigs, CoverageCountsValidLettersOncePerDistinctPattern) {
  // Columns: "A-", "A?", "A-", "ca" (lower case counts after upper-casing), "N?".
  const TStringList aln = Aln({"AAAcN", "-?-a?"});
  TIntArray coverages;  // grows to the number of sequences
  // The distinct patterns are A-, A?, CA and N?. The first sequence has a valid letter in three of
  // them, as N is not in the alphabet, and the second only in CA. The repeated A- adds nothing.
  EXPECT_EQ(NumSiteConfigurations(aln, "ACGT", coverages), 4);
  EXPECT_EQ(coverages, (TIntArray{3, 1}));

  TIntArray cov{0, 0, 0};
  UpdateCoverages("a-T", "ACGT", cov);
  EXPECT_EQ(cov, (TIntArray{1, 0, 1}));
  EXPECT_TRUE(HasIndels("AC-T", '-'));
  EXPECT_FALSE(HasIndels("ACGT", '-'));
}

TEST(SiteConfigs, DistinctColumnsInOrderOfFirstOccurrence) {
  const TStringList aln = Aln({"ACAGTA", "ACCGTA", "TCAGTT"});
  // Columns: AAT CCC ACA GGG TTT AAT -> 5 distinct, the last repeats the first.
  const auto unique = GetAlignmentOfUniqueSiteConfigurationsFewSeqs(aln);
  EXPECT_EQ(Rows(*unique), (std::vector<std::string>{"ACAGT", "ACCGT", "TCAGT"}));
  // The hashed and slow forms must also keep first-occurrence order, not just find the same set of
  // columns.
  EXPECT_EQ(Rows(*GetAlignmentOfUniqueSiteConfigurationsUsingStrHashMap(aln)), Rows(*unique));
  EXPECT_EQ(Rows(*GetAlignmentOfUniqueSiteConfigurationsSlow(aln)), Rows(*unique));
  EXPECT_EQ(GetSitePatternFrequencies(aln), (TArrayOfInt64{2, 1, 1, 1, 1, 2}));
}

TEST(SiteConfigs, SlowFormIgnoresCaseHashedFormsDoNot) {
  // Ignoring case, the second column repeats the first, so the slow form keeps one site; the other
  // two compare letters exactly and keep both.
  const TStringList aln = Aln({"aA", "cC", "aA"});  // columns aca and ACA
  EXPECT_EQ(GetAlignmentOfUniqueSiteConfigurationsSlow(aln)->Get(0), "a");
  EXPECT_EQ(GetAlignmentOfUniqueSiteConfigurationsUsingStrHashMap(aln)->Get(0), "aA");
  EXPECT_EQ(GetAlignmentOfUniqueSiteConfigurationsFewSeqs(aln)->Get(0), "aA");
}

TEST(SiteConfigs, ManySequencesAreToldApartByTheirLastSequence) {
  // 300 sequences; columns 0 and 1 differ only at sequence 300.
  TStringList aln;
  // A hash or comparison that stopped before the last row would merge the first two columns and
  // give 2 patterns instead of 3.
  for (int i = 0; i < 299; ++i) aln.Add("AAC");
  aln.Add("AGC");
  const auto unique = GetAlignmentOfUniqueSiteConfigurations(aln);
  ASSERT_EQ(unique->Count(), 300);
  EXPECT_EQ(unique->Get(0), "AAC");
  EXPECT_EQ(unique->Get(299), "AGC");
  TIntArray coverages;
  EXPECT_EQ(NumSiteConfigurationsFewSeqs(aln, "ACGT", coverages), 3);
  EXPECT_EQ(coverages[299], 3);
}

// The hashed counting agrees with a plain map on random alignments of few
// letters (so patterns repeat).
TEST(SiteConfigs, HashedCountsAgreeWithAnOrderedMap) {
  // The fixed seed makes a failing trial repeatable. The trials run from 1 to 7 sequences and from
  // 50 to 753 sites; with one sequence only three patterns are possible, so repeats are certain
  // there.
  std::mt19937 rng(3);
  for (int trial = 0; trial < 20; ++trial) {
    const int seqs = 1 + trial % 7;
    const int sites = 50 + 37 * trial;
    TStringList aln;
    for (int j = 0; j < seqs; ++j) {
      std::string s;
      for (int k = 0; k < sites; ++k) s += "AC-"[rng() % 3];
      aln.Add(s);
    }
    std::map<std::string, int> counts;
    std::vector<std::string> columns;
    for (int k = 0; k < sites; ++k) {
      std::string col;
      for (int j = 0; j < seqs; ++j) col += aln[j][k];
      columns.push_back(col);
      ++counts[col];
    }
    // Declared inside the loop because coverages add up over calls; one array shared by the trials
    // would carry over earlier counts.
    TIntArray coverages;
    ASSERT_EQ(NumSiteConfigurations(aln, "AC", coverages), static_cast<int32_t>(counts.size()));
    const TArrayOfInt64 freq = GetSitePatternFrequencies(aln);
    for (int k = 0; k < sites; ++k) ASSERT_EQ(freq[k], counts[columns[k]]);
    const auto unique = GetAlignmentOfUniqueSiteConfigurations(aln);
    ASSERT_EQ(unique->Get(0).size(), counts.size());
    for (int j = 0; j < seqs; ++j) {
      int expected = 0;
      // Adds one per distinct pattern with a letter in this row, however often the pattern occurs;
      // n is deliberately left out.
      for (const auto& [col, n] : counts) expected += col[j] != '-';
      ASSERT_EQ(coverages[j], expected);
    }
  }
}

TEST(SiteConfigs, UnequalLengthsAreRefused) {
  const TStringList aln = Aln({"ACGT", "AC"});
  TIntArray coverages;
  EXPECT_THROW(NumSiteConfigurations(aln, "ACGT", coverages), EZovaError);
  EXPECT_THROW(GetSitePatternFrequencies(aln), EZovaError);
  EXPECT_THROW(GetAlignmentOfUniqueSiteConfigurations(aln), EZovaError);
  try {
    GetAlignmentOfUniqueSiteConfigurationsSlow(aln);
  } catch (const EZovaError& e) {
    // The message counts sequences from 1, so the short second row is named as 2.
    EXPECT_NE(std::string(e.what()).find("Sequence 2 has 2 sites"), std::string::npos);
  }
  EXPECT_EQ(NumSiteConfigurations(TStringList(), "ACGT", coverages), 0);
  EXPECT_EQ(GetAlignmentOfUniqueSiteConfigurations(TStringList())->Count(), 0);
}

TEST(SiteConfigs, DebugListsAreSortedIgnoringCase) {
  const TStringList aln = Aln({"TaAC", "GcCA"});  // columns TG ac AC CA
  const auto strings = DebugUniqueStringsInverted(aln);
  // The columns ac and AC are equal when case is ignored, so one entry remains, with the spelling
  // met first.
  EXPECT_EQ(Rows(*strings), (std::vector<std::string>{"ac", "CA", "TG"}));
  // The same sorted columns turned back into rows: ac, CA, TG read across give aCT and cAG.
  EXPECT_EQ(Rows(*DebugUniqueConfigsSorted(aln)), (std::vector<std::string>{"aCT", "cAG"}));
}

TEST(SiteConfigs, ExpandsResampledAlignments) {
  const TStringList patterns = Aln({"ACG", "TTA"});
  // Entry i says how often pattern i, counted from 1, is written. The patterns are AT, CT and GA,
  // so two of the first and one of the third give the rows AAG and TTA. Asking for 5 sites fills
  // the remaining two with gaps.
  const PArrayOfInt counts{0, 2, 0, 1};  // entry 0 unused
  EXPECT_EQ(Rows(*ExpandBootAlignmentToFullSeqData(counts, 3, 3, patterns)), (std::vector<std::string>{"AAG", "TTA"}));
  EXPECT_EQ(Rows(*ExpandBootAlignmentToFullSeqData(counts, 3, 5, patterns)),
            (std::vector<std::string>{"AAG--", "TTA--"}));
  // A negative count writes nothing, so only the three copies of pattern 2 appear.
  EXPECT_EQ(Rows(*ExpandBootAlignmentToFullSeqData(PArrayOfInt{0, -4, 3, 0}, 3, 3, patterns)),
            (std::vector<std::string>{"CCC", "TTT"}));

  // Bad shapes are refused before anything is read out of bounds.
  EXPECT_THROW(ExpandBootAlignmentToFullSeqData(PArrayOfInt{0, 1, 1}, 3, 3, patterns), EZovaError);
  // Four sites are requested by the counts but only three fit.
  EXPECT_THROW(ExpandBootAlignmentToFullSeqData(PArrayOfInt{0, 2, 2, 0}, 3, 3, patterns), EZovaError);
  // The counts are consistent with four patterns, but the rows have only three letters.
  EXPECT_THROW(ExpandBootAlignmentToFullSeqData(PArrayOfInt{0, 1, 1, 1, 1}, 4, 4, patterns), EZovaError);

  const fs::path file = test::ScratchDir() / "zova_boot_expand_test.fas";
  ASSERT_TRUE(ExpandBootAlignmentToFasta(counts, 3, 4, patterns, Aln({"first", "second"}), file.string()));
  TStringList lines;
  lines.LoadFromFile(file.string());
  EXPECT_EQ(Rows(lines), (std::vector<std::string>{">first", "AAG-", ">second", "TTA-"}));
  fs::remove(file);
  EXPECT_THROW(ExpandBootAlignmentToFasta(counts, 3, 4, patterns, Aln({"a", "b", "c"}), file.string()), EZovaError);
  EXPECT_THROW(ExpandBootAlignmentToFasta(counts, 3, 4, patterns, Aln({"a"}), "/nonexistent-dir/x.fas"), EFileError);
}

TEST(SiteConfigs, TargetSitePatternShare) {
  std::string msg = "stale";
  // 10000^-1.043 x 4594.2 x 100 = 30.9 (at least 30): the full alignment.
  EXPECT_EQ(CalculateTargetSitePatternCountFactor(10000, false, msg), 100);
  EXPECT_EQ(msg,
            "adaptive sampling found only 10,000 site patterns which is insufficient for the sub-sampling approach. "
            "The full alignment data will be used.");
  // With the flag set the constant is halved, 229710 instead of 459420, so 30.9 becomes 15.46 and
  // is returned as it is. The message left by the previous call must be cleared.
  EXPECT_NEAR(CalculateTargetSitePatternCountFactor(10000, true, msg), 229710 * std::pow(10000.0, -1.043), 1e-9);
  EXPECT_NEAR(CalculateTargetSitePatternCountFactor(10000, true, msg), 15.46, 0.01);
  EXPECT_EQ(msg, "");
  // About 5.8, well below 30, so the formula's value is used.
  EXPECT_NEAR(CalculateTargetSitePatternCountFactor(50000, false, msg), 459420 * std::pow(50000.0, -1.043), 1e-9);
  // Zero to a negative power has no finite value, so no patterns means the full alignment.
  EXPECT_EQ(CalculateTargetSitePatternCountFactor(0, false, msg), 100);
}

TEST(SiteConfigs, PatternRecordsCompareAndSort) {
  std::vector<std::unique_ptr<TSitePatternFrequency>> list;
  const int counts[] = {3, 9, 1, 9};
  for (int i = 0; i < 4; ++i) {
    list.push_back(std::make_unique<TSitePatternFrequency>(std::string(1, char('a' + i)), i + 1, 77));
    for (int k = 0; k < counts[i]; ++k) list.back()->Increment();
  }
  // The comparison puts larger counts first. The two records with 9 compare equal, so the stable
  // sort keeps them in their original order, and the one with 1 ends last.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return CompareSitePatternFrequency(*a, *b) < 0; });
  EXPECT_EQ(list[0]->Count(), 9);
  EXPECT_EQ(list[1]->Count(), 9);
  EXPECT_EQ(list[3]->Count(), 1);
  EXPECT_EQ(CompareSitePatternFrequency(*list[0], *list[1]), 0);
  EXPECT_EQ(CompareSitePatternFrequency(*list[3], *list[0]), 1);
  // Case matters here: B sorts before b.
  EXPECT_LT(CompareSitePatternString(TSitePatternFrequency("AB", 1), TSitePatternFrequency("Ab", 1)), 0);

  const auto clone = list[0]->Clone();
  EXPECT_EQ(clone->Pattern(), list[0]->Pattern());
  EXPECT_EQ(clone->Count(), 9);
  EXPECT_EQ(clone->FirstSite(), list[0]->FirstSite());
  EXPECT_EQ(clone->GetPatternLength(), 1);
  TStringCount copy("x", 5);
  // Assigning from the derived record copies its text and count, replacing what the target held.
  copy.Assign(*list[3]);
  EXPECT_EQ(copy.Text(), list[3]->Text());
  EXPECT_EQ(copy.Count(), 1);
}

}  // namespace
}  // namespace zova
