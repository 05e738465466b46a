/*
 * Pins down the wording of the captions for rate estimates and for the Ophrix figure, including
 * rounding, digit grouping and which sentences appear. The rate tests start from TRateResult,
 * which pairs an analysis with a separate fit, and then change one setting at a time and generate
 * the caption again. Because those changes stay in place, the later checks in a test depend on the
 * earlier steps. The distance types in the pack, the fit, the analyzer's tree flag and the
 * subsampling summary each influence the sentences.
 */
#include "results/captions/rate_captions.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "analysis/analysis_info.h"
#include "analysis/analysis_test_support.h"
#include "analysis/dist_pack.h"
#include "analysis/little_bootstraps_summary.h"
#include "likelihood/model_info.h"
#include "results/caption_test_support.h"
#include "results/captions/caption_sources.h"
#include "results/captions/ophrix_caption.h"

namespace zova {
namespace {

using test::Contains;
using test::M;
using test::TFakeAnalyzer;
using test_analysis::TScopedActiveData;

// A nucleotide fit under HKY with four gamma categories.
struct TRateResult {
  // The pack decides which optional sentences a caption may contain, so each test names its
  // distance types here and can add more later.
  explicit TRateResult(std::initializer_list<TDistType> Pack) {
    D.MyDistPack = std::make_unique<TDistPack>();
    for (TDistType t : Pack) D.MyDistPack->AddType(t);
    D.NoOfSeqs = 5;
    D.NoOfSites = 100;
    D.SessionVersion = 0;
    auto analyzer = std::make_unique<TFakeAnalyzer>();
    // The plain pointer is taken before ownership moves into D. It lets a test change the fake
    // afterwards and stays valid while D keeps the analyzer.
    Analyzer = analyzer.get();
    D.MyMLAnalyzer = std::move(analyzer);
    // This fit is passed to the caption functions directly. The fake analyzer has a Fit of its
    // own, which stays at its defaults.
    Fit.DataType = "DNA";
    Fit.ModelName = "HKY+G";
    Fit.FullName = "Hasegawa-Kishino-Yano (1985) model (+G)";
    Fit.NoOfRates = 4;
    Fit.Gamma = 0.255;
    Fit.R = 2.345;
    Fit.LnL = -12345.6789;
    // The four category rates average 1: 0.1 + 0.4 + 1.0 + 2.5 = 4.0, divided by 4.
    Fit.Rate = {0.1, 0.4, 1.0, 2.5};
    // In the order A, T/U, C, G, as the captions print them, not alphabetically. They add up to 1.
    Fit.Freq = {0.25, 0.2, 0.3, 0.25};
  }
  // Declared first, so the active-data guard is set up before the analysis and released after it.
  TScopedActiveData Data{TScopedActiveData::None};
  TAnalysisInfo D;
  TFakeAnalyzer* Analyzer;
  TModelInfo Fit;
};

TEST(FrequenciesSentence, NucleotidesAndAminoAcids) {
  TModelInfo fit;
  // The values add up to more than 1 and are printed as they are, so the sentence does not
  // normalise them. It multiplies by 100 and keeps two decimals: 0.12345 gives 12.35%.
  fit.Freq = {0.0, 1.0, 0.12345, 0.5};
  EXPECT_EQ(FrequenciesCaption(false, fit),
            " The nucleotide frequencies are 0.00% (A), 100.00% (T/U), 12.35% (C), and 50.00% (G).");
  // With equal values throughout, the checks rest on the names and their order: A, R, N at the
  // start and W, Y, V at the end.
  for (double& f : fit.Freq) f = 0.05;
  const std::string amino = FrequenciesCaption(true, fit);
  EXPECT_EQ(amino.rfind(" The amino acid frequencies are 5.00% (A), 5.00% (R), 5.00% (N),", 0), 0u) << amino;
  EXPECT_TRUE(Contains(amino, " 5.00% (W), 5.00% (Y), and 5.00% (V).")) << amino;
}

TEST(GammaParameterCaption, SentencesAndClosingLikelihood) {
  TRateResult r({gdOneNuc, gdHKY, gdGamma});
  // The model name appears without the "(+G)" that FullName carries, because the gamma sentence
  // covers it. The category rates text is taken from the fit itself, so its wording is not tested
  // here.
  const std::string head =
      "The estimated value of the shape parameter for the Gamma Distribution is 0.26. Substitution rates were "
      "estimated under the Hasegawa-Kishino-Yano (1985) model " +
      M("HKYCitation") +
      ". A discrete Gamma distribution was used to model evolutionary rate differences among sites (4 categories, "
      "[+<i>G</i>]) " +
      r.Fit.CatRatesCaption() +
      " The nucleotide frequencies are 25.00% (A), 20.00% (T/U), 30.00% (C), and 25.00% (G). For estimating ML "
      "values, a tree topology was automatically computed " +
      M("ZovaTopologyCitation") + ".";
  // Three decimals with grouping: -12345.6789 becomes -12,345.679. The shape 0.255 in the head
  // reads 0.26.
  EXPECT_EQ(GenerateGammaParameterCaption(r.D, r.Fit),
            head + " The maximum Log likelihood for this computation was -12,345.679.");
  // Invariant sites add their sentence; a user tree its own.
  r.D.MyDistPack->AddType(gdInvar);
  // Printed as 12.34%, in a sentence of its own between the shape parameter and the substitution
  // rates.
  r.Fit.Invar = 0.1234;
  r.Analyzer->UserTree = true;
  const std::string withInvar = GenerateGammaParameterCaption(r.D, r.Fit);
  EXPECT_TRUE(Contains(withInvar,
                       "is 0.26. The proportion of sites estimated to be invariant is 12.34%. "
                       "Substitution rates"))
      << withInvar;
  EXPECT_TRUE(Contains(withInvar, " For estimating ML values, a user-specified topology was used.")) << withInvar;
  // Little-bootstrap gamma without subsampling: no likelihood sentence;
  // with subsampling the subsampling sentence takes its place.
  r.D.InitialUsrOperation = dtdoLbsGamma;
  r.D.LittleBootstrapsSummary = std::make_unique<TLittleBootstrapsSummary>();
  r.D.LittleBootstrapsSummary->FinalNumSamples = 1;
  r.D.LittleBootstrapsSummary->FinalNumReps = 1;
  // 100 percent of the site patterns means that nothing was left out, so the summary counts as no
  // subsampling even though it exists.
  r.D.LittleBootstrapsSummary->FinalTargetPercentSitePatterns = 100;
  std::string caption = GenerateGammaParameterCaption(r.D, r.Fit);
  // The last 18 characters are exactly "topology was used.", which proves that no further sentence
  // follows.
  EXPECT_EQ(caption.substr(caption.size() - 18), "topology was used.") << caption;
  r.D.LittleBootstrapsSummary->FinalTargetPercentSitePatterns = 50;
  // The sentence quotes this number as it stands. It is not worked out from the percentage, as 50
  // percent of the 100 sites would give 50, not 60.
  r.D.LittleBootstrapsSummary->FinalSubsampleSize = 60;
  caption = GenerateGammaParameterCaption(r.D, r.Fit);
  EXPECT_TRUE(Contains(caption, " was used. The analysis used a subsample that comprised 60 sites selected randomly"))
      << caption;
  EXPECT_FALSE(Contains(caption, "maximum Log likelihood")) << caption;
}

TEST(TsTvCaption, AssumedOrEstimatedBiasAndLikelihood) {
  TRateResult r({gdOneNuc, gdHKY});
  // Exactly 0.5 is worded as "assumed"; other values are worded as "estimated".
  r.Fit.R = 0.5;
  EXPECT_EQ(GenerateMLTsTvCaption(r.D, r.Fit),
            "The assumed Transition/Transversion bias (<i>R</i>) is 0.50. Substitution rates were estimated under the "
            "Hasegawa-Kishino-Yano (1985) model " +
                M("HKYCitation") +
                ". The nucleotide frequencies are 25.00% (A), 20.00% (T/U), 30.00% (C), and 25.00% (G). For estimating "
                "ML values, a tree topology was automatically computed " +
                M("ZovaTopologyCitation") + ". The maximum Log likelihood for this computation was -12,345.679.");
  // Still prints as 0.50, yet the wording changes to "estimated", so the choice must be made on
  // the unrounded value.
  r.Fit.R = 0.5000001;
  EXPECT_EQ(
      GenerateMLTsTvCaption(r.D, r.Fit).rfind("The estimated Transition/Transversion bias (<i>R</i>) is 0.50.", 0), 0u);
  r.D.MyDistPack->AddType(gdGamma);
  EXPECT_TRUE(Contains(GenerateMLTsTvCaption(r.D, r.Fit),
                       " The estimated value for the Gamma Distribution shape parameter is 0.26."));
  // A little-bootstrap Ts/Tv result without subsampling ends without a likelihood.
  r.D.InitialUsrOperation = dtdoLbsTsTvBias;
  r.D.LittleBootstrapsSummary = std::make_unique<TLittleBootstrapsSummary>();
  r.D.LittleBootstrapsSummary->FinalNumSamples = 1;
  r.D.LittleBootstrapsSummary->FinalNumReps = 1;
  r.D.LittleBootstrapsSummary->FinalTargetPercentSitePatterns = 100;
  // The search is case-sensitive, and the closing sentence writes "Log likelihood" in lower case,
  // so this finds it if it appears.
  EXPECT_FALSE(Contains(GenerateMLTsTvCaption(r.D, r.Fit), "likelihood"));
}

// Frequencies without pyrimidines (or purines) leave the ratio without a
// value: the caption says n/a and why, never "inf" or "nan".
TEST(TsTvCaption, ARatioWithoutAValueIsNotApplicable) {
  TRateResult r({gdOneNuc, gdHKY});
  // Only A and G occur, both purines, so the only possible changes between them are transitions
  // and the ratio has nothing to divide by.
  r.Fit.Freq = {0.65, 0.0, 0.0, 0.35};
  // The reserved value and a plain infinity must read the same, so a fit that carries the raw
  // result of the division is covered too.
  for (const double R : {TsTvNotApplicable, std::numeric_limits<double>::infinity()}) {
    r.Fit.R = R;
    const std::string c = GenerateMLTsTvCaption(r.D, r.Fit);
    EXPECT_EQ(c.rfind("The estimated Transition/Transversion bias (<i>R</i>) is n/a, as no transversion can occur "
                      "under these nucleotide frequencies. Substitution rates were estimated under the",
                      0),
              0u)
        << c;
    // The frequencies are still listed in full, zeros included, so the reader can see why the
    // ratio has no value.
    EXPECT_TRUE(Contains(c, "65.00% (A), 0.00% (T/U), 0.00% (C), and 35.00% (G).")) << c;
  }
}

TEST(SubstitutionPatternCaption, RoundingAndOptionalSentences) {
  TRateResult r({gdOneNuc, gdHKY, gdGamma, gdInvar});
  r.Fit.UseInvar = true;
  // Halves of the invariant percentage go to the even neighbour.
  const struct {
    double Invar;
    const char* Percent;
  } halves[] = {{0.125, "12"}, {0.375, "38"}, {0.126, "13"}};
  // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true ties and go to 12 and 38. 0.126
  // gives 12.6, which is no tie and rounds up to 13.
  for (const auto& h : halves) {
    r.Fit.Invar = h.Invar;
    EXPECT_TRUE(Contains(GenerateMLSubstitutionPatternCaption(r.D, r.Fit),
                         std::string("evolutionarily invariable ([+I], ") + h.Percent + "% sites)."))
        << h.Invar;
  }
  // The opening space belongs to the expected text. The gamma shape has four decimals here,
  // 0.2550, against the two of the gamma caption, and its [+G] is not in italics.
  const std::string caption = GenerateMLSubstitutionPatternCaption(r.D, r.Fit);
  EXPECT_EQ(caption.rfind(" Substitution pattern and rates were estimated under the Hasegawa-Kishino-Yano (1985) "
                          "model " +
                              M("HKYCitation") +
                              ". A discrete Gamma distribution was used to model evolutionary rate differences among "
                              "sites (4 categories, [+G], parameter = 0.2550).",
                          0),
            0u)
      << caption;
  EXPECT_TRUE(Contains(caption, " Rates of different transitional substitutions are shown in <b>bold</b>")) << caption;
  // This caption keeps its own form at the end: no citation after the topology, no thousands
  // separator in the likelihood and no closing full stop.
  EXPECT_EQ(caption.substr(caption.find(" For estimating")),
            " For estimating ML values, a tree topology was automatically computed. The maximum Log likelihood for "
            "this computation was -12345.679");
  // One rate category: no gamma sentence.
  r.Fit.NoOfRates = 1;
  // gdGamma is still in the pack, so the number of categories decides: a single one means that the
  // rates do not vary among sites.
  EXPECT_FALSE(Contains(GenerateMLSubstitutionPatternCaption(r.D, r.Fit), "Gamma"));
}

TEST(OphrixCaption, CladeAndDataSource) {
  TOphrixCaptionFacts f;
  f.NumRows = 12000;
  f.NumColumns = 3456;
  f.CladeSize = 1500;
  // Fewer than the clade's 1,500 species, so the sentence has to give both numbers.
  f.NumSpeciesDisplayed = 200;
  f.MaxGenesDisplayed = 50;
  f.DataSource = "ALIGNMENT_SEGMENTS";
  const std::string caption = TOphrixCaption(f).GenerateCaption();
  EXPECT_TRUE(Contains(caption,
                       " The input matrix contained 12,000 rows (e.g., species) and 3,456 columns (e.g., "
                       "genes). Of these, the selected clade contained 1,500 species of which 200 are "
                       "displayed in the image. Next to each row name is the species classification "
                       "probability (SCP, in parentheses) of each species' clustering in the clade analyzed "
                       "based on the QVL model " +
                           M("OphrixCitation") + "."))
      << caption;
  EXPECT_TRUE(Contains(caption,
                       "Shown are GSCs for as many as 50 segments (columns) and 200 species, based on user "
                       "preferences. QVL analyses were conducted in ZOVA12 " +
                           M("ZOVA_current") + " which used the --Ophrix flag in the Quorvel software " +
                           M("QuorvelCitation")))
      << caption;
  // The text stops at the bracket of the last citation marker, with no full stop after it.
  EXPECT_EQ(caption.back(), ']');
  // Only the word for the columns depends on the source: both of these give "domains", while
  // ALIGNMENT_SEGMENTS gave "segments".
  for (const char* source : {"FASTA_FILES", "ALIGNMENT_DOMAINS"}) {
    f.DataSource = source;
    EXPECT_TRUE(Contains(TOphrixCaption(f).GenerateCaption(), "as many as 50 domains (columns)")) << source;
  }
  // Now equal to the number of species displayed, which replaces "of which 200 are displayed" with
  // "all of which are displayed".
  f.CladeSize = 200;
  EXPECT_TRUE(
      Contains(TOphrixCaption(f).GenerateCaption(),
               " Of these, the selected clade contained 200 species, all of which are displayed in the image."));
}

}  // namespace
}  // namespace zova
