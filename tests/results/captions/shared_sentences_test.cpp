/*
 * Compares the sentences that several captions share (data set, subsampling, rates among sites)
 * with their full expected text. A test fills a TAnalysisInfo by hand, calls one generator,
 * changes a few fields and calls it again. The object is kept between calls, so an expected string
 * also depends on fields set further up in the same test, and moving or removing a step can change
 * later results. The data kind comes partly from a scoped object that has to be alive during the
 * call.
 */
#include "results/captions/shared_sentences.h"

#include <gtest/gtest.h>

#include "analysis/analysis_info.h"
#include "analysis/analysis_test_support.h"
#include "analysis/dist_pack.h"
#include "analysis/little_bootstraps_summary.h"
#include "results/caption_test_support.h"

namespace zova {
namespace {

using test::TFakeAnalyzer;
using test_analysis::TScopedActiveData;

// The generators return citation markers as plain text. They turn into reference numbers only when
// the legend generator renders a page, so the strings compared here must still hold the markers.
const std::string Release12 = "[{POST_PROCESS_CITATION:ZOVA_current}]";
const std::string Platform = "[{POST_PROCESS_CITATION:ZovaPlatformCitation}]";

// Makes a new pack on each call, so no type from an earlier case stays behind. The table of the
// rates test relies on this to reuse one analysis.
void WithDistPack(TAnalysisInfo& D, std::initializer_list<TDistType> Types) {
  D.MyDistPack = std::make_unique<TDistPack>();
  for (TDistType t : Types) D.MyDistPack->AddType(t);
}

TEST(DataSubsetSentence, DataKindDeletionOptionsAndRelease) {
  {
    // The inner block ends the coding data before the amino acid data are set up below, so the two
    // settings never overlap.
    TScopedActiveData coding(TScopedActiveData::Coding);
    TAnalysisInfo d;
    // The run's own taxa say the data were coding.
    d.SetupUsedOtuInfos(dtdoPairwiseDist);
    WithDistPack(d, {gdOneNuc, gdKimura2para});
    // Both counts need two separators, and 1000950 also has a group of zeros: it must read
    // 1,000,950, so a group that lost its leading zeros would show.
    d.NoOfSeqs = 1234567;
    d.NoOfSites = 1000950;
    EXPECT_EQ(GenerateDataSubsetCaption(d),
              "The analytical procedure encompassed 1,234,567 coding nucleotide sequences with 1,000,950 positions in "
              "the final dataset. Evolutionary analyses were conducted in ZOVA12 " +
                  Release12 + Platform + ".");
    // A deletion option moves the site count: without one it ends the first sentence ("with
    // 1,000,950 positions"), with one it closes the deletion sentence ("comprising 1,000,950
    // positions"). The two codon position options add "using 1st and 2nd positions".
    d.SubsetOptions = TDataSubsetOptions{dsoUse1stPos, dsoUse2ndPos, dsoPartialDeletion};
    d.MySiteCoverage = 95;
    d.SiteLabelsText = "+";
    d.CodonsTreatedAsMissingData = true;
    EXPECT_EQ(GenerateDataSubsetCaption(d),
              "The analytical procedure encompassed 1,234,567 coding nucleotide sequences using 1st and 2nd positions. "
              "The partial deletion option was applied to eliminate all positions with less than 95% site coverage "
              "resulting in a final data set comprising 1,000,950 positions. Only sites with user-specified labels (+) "
              "were included. Stop codons found in the input alignment were converted to missing data. Evolutionary "
              "analyses were conducted in ZOVA12 " +
                  Release12 + Platform + ".");
  }
  TScopedActiveData amino(TScopedActiveData::Amino);
  TAnalysisInfo d;
  WithDistPack(d, {gdAmino, gdPoisson});
  d.NoOfSeqs = 12;
  d.NoOfSites = 1000;
  // Eight threads add the closing phrase about parallel threads. The same analysis is set to 1
  // further down, and there the phrase must be gone.
  d.NumberOfThreads = 8;
  d.SubsetOptions = TDataSubsetOptions{dsoCompleteDeletion};
  EXPECT_EQ(GenerateDataSubsetCaption(d),
            "The analytical procedure encompassed 12 amino acid sequences. The complete deletion option was applied "
            "to eliminate positions containing gaps and missing data resulting in a final data set comprising 1,000 "
            "positions. Evolutionary analyses were conducted in ZOVA12 " +
                Release12 + Platform + " utilizing up to 8 parallel computing threads.");
  // The fast model selection reports the positions of its subsample and its own sentence.
  d.InitialUsrOperation = dtdoMLPruvex;
  d.SubsetOptions = TDataSubsetOptions{dsoPairwiseDeletion};
  // NoOfSites is still 1000 here, so the expected 5,000 can come only from this field.
  d.NumSitesPerSubSample = 5000;
  d.PruvexCaption = "Models were ranked on subsamples.";
  d.NumberOfThreads = 1;
  EXPECT_EQ(GenerateDataSubsetCaption(d),
            "The analytical procedure encompassed 12 amino acid sequences. The pairwise deletion option was applied to "
            "all ambiguous positions for each sequence pair. There were a total of 5,000 positions in the final "
            "dataset, Models were ranked on subsamples. Evolutionary analyses were conducted in ZOVA12 " +
                Release12 + Platform + ".");
}

TEST(DataSubsetSentence, ReleaseOfTheSessionThatHoldsTheResult) {
  TScopedActiveData none(TScopedActiveData::None);
  TAnalysisInfo d;
  WithDistPack(d, {gdOneNuc, gdJukesCantor});
  d.NoOfSeqs = 5;
  d.NoOfSites = 100;
  const std::string head =
      "The analytical procedure encompassed 5 nucleotide sequences with 100 positions in the final dataset.";
  // The hundreds of the session version give the major release: 1210 is release 12, 1001 is
  // release 10 and 700 is release 7. The label is part of the check, as release 10 is written with
  // a blank ("ZOVA 10") and 12 and 7 without one. The platform marker follows in all five cases.
  const struct {
    int32_t Version;
    std::string Release;
  } cases[] = {
      {1210, " Evolutionary analyses were conducted in ZOVA12 " + Release12},
      {1001, " Evolutionary analyses were conducted in ZOVA 10 [{POST_PROCESS_CITATION:ZovaRelease10Citation}]"},
      {700, " Evolutionary analyses were conducted in ZOVA7 [{POST_PROCESS_CITATION:ZovaRelease7Citation}]"},
      // No release wrote version 800: no sentence naming "ZOVA-1".
      {800, ""},
      {0, ""},
  };
  for (const auto& c : cases) {
    d.SessionVersion = c.Version;
    EXPECT_EQ(GenerateDataSubsetCaption(d), head + c.Release + Platform + ".") << c.Version;
  }
}

TEST(SubsamplingSentence, ByAnalysisKind) {
  TAnalysisInfo d;
  d.NoOfSites = 20000;
  EXPECT_EQ(GenerateSubsamplingCaption(d), "");  // no summary
  d.LittleBootstrapsSummary = std::make_unique<TLittleBootstrapsSummary>();
  // Refers to the summary owned by the analysis, so a change through s is seen by the next call.
  // It would dangle if LittleBootstrapsSummary were replaced.
  TLittleBootstrapsSummary& s = *d.LittleBootstrapsSummary;
  s.FinalNumSamples = 1;
  s.FinalNumReps = 1;
  s.FinalTargetPercentSitePatterns = 100;
  d.InitialUsrOperation = dtdoLbsInference;
  EXPECT_EQ(GenerateSubsamplingCaption(d), "");  // one full sample: no subsampling used
  // The drop from 100 to 40 percent is what makes the sentence appear, since the counts stay at 1
  // and 1. Those counts also check the singular forms "1 subsample" and "1 replicate".
  s.FinalTargetPercentSitePatterns = 40;
  s.FinalSubsampleSize = 12345;
  const std::string refs = "[{POST_PROCESS_CITATION:LittleBootstrapsCitation}][{POST_PROCESS_CITATION:ZovaCitation}]";
  EXPECT_EQ(GenerateSubsamplingCaption(d),
            "The analysis used a subsampling procedure that included 1 subsample with 1 replicate per sample and "
            "12,345 sites per sample" +
                refs + ".");
  s.FinalNumSamples = 12;
  s.FinalNumReps = 1500;
  d.InitialUsrOperation = dtdoLbsTiming;
  EXPECT_EQ(GenerateSubsamplingCaption(d),
            "The analysis used a subsampling procedure that included 12 subsamples with 1,500 replicates per sample "
            "and 12,345 sites per sample" +
                refs + ".");
  // A stopped run counts the subsamples and replicates its result used.
  s.IsPartialResult = true;
  s.FinalNumSamples = 6;
  s.FinalNumReps = 20;
  EXPECT_EQ(GenerateSubsamplingCaption(d),
            "The analysis was stopped before it ended; its result used the 6 subsamples with 20 replicates each that "
            "it had completed, with 12,345 sites per sample" +
                refs + ".");
  // Cleared so that the gamma wording is tested as a finished run. The counts 6 and 20 are still
  // set, but that sentence gives only the number of sites.
  s.IsPartialResult = false;
  d.InitialUsrOperation = dtdoLbsGamma;
  EXPECT_EQ(GenerateSubsamplingCaption(d),
            "The analysis used a subsample that comprised 12,345 sites selected "
            "randomly from the input alignment " +
                refs + ".");
  // Now equal to the NoOfSites set at the top. The target percentage is still 40, so it is not
  // what tells the caption that all sites were used.
  s.FinalSubsampleSize = 20000;
  d.InitialUsrOperation = dtdoLbsAnalyzeTree;
  EXPECT_EQ(GenerateSubsamplingCaption(d),
            "The subsampling option was used but the sample size was iteratively "
            "increased until all sites were used " +
                refs + ".");
  s.FullAlignmentWasForciblyUsed = true;
  EXPECT_EQ(GenerateSubsamplingCaption(d), "");
  d.InitialUsrOperation = dtdoMLTree;
  // Reset so that the empty result below is due to the operation, which is not a little bootstraps
  // one, and not to the flag that emptied the sentence before.
  s.FullAlignmentWasForciblyUsed = false;
  EXPECT_EQ(GenerateSubsamplingCaption(d), "");
}

TEST(RatesAndPatternsSentence, GammaAndInvariantSites) {
  TAnalysisInfo d;
  TFakeAnalyzer a;
  // The fit holds gamma and invariant values for all cases, so the pack alone decides which parts
  // are described. The digits test the rounding: 0.123456 becomes 0.1235, and 0.23456 becomes
  // 23.46%.
  a.Fit.NoOfRates = 4;
  a.Fit.Gamma = 0.123456;
  a.Fit.Invar = 0.23456;
  EXPECT_EQ(GenerateMLRatesAndPatternsCaption(d, nullptr), "N/A");
  const std::string gamma =
      "The evolutionary rate differences among sites were modeled using a discrete Gamma distribution across 4 "
      "categories (<i>+G</i>, parameter = 0.1235)";
  // An initializer_list does not own its elements. The type lists live as long as this array, so a
  // case must not be copied out and used after it.
  const struct {
    std::initializer_list<TDistType> Pack;
    std::string Expected;
  } cases[] = {
      {{gdOneNuc, gdTamuraNei, gdGamma, gdInvar},
       gamma + ", with 23.46% of sites deemed evolutionarily invariant (<i>+I</i>)."},
      {{gdOneNuc, gdTamuraNei, gdGamma}, gamma + "."},
      {{gdOneNuc, gdTamuraNei, gdInvar},
       "The rate model allowed for 23.46% of sites to be evolutionarily invariable (<i>I</i>)."},
      {{gdOneNuc, gdTamuraNei}, "N/A"},
  };
  for (const auto& c : cases) {
    WithDistPack(d, c.Pack);
    EXPECT_EQ(GenerateMLRatesAndPatternsCaption(d, &a), c.Expected);
  }
}

}  // namespace
}  // namespace zova
