/*
 * Checks the wording that TAnalysisInfo puts under its results: titles, units, model names, rate
 * sentences and codon positions. The tests fill a descriptor by hand and compare the sentences
 * literally, so a change of wording in the captions has to be made here too. WithPack gives the
 * descriptor a distance pack made of TDistType flags, TFittedModels plays the likelihood engine,
 * and TScopedActiveData supplies the active data. The last test installs a program-wide caption
 * generator and clears it again.
 */
#include <gtest/gtest.h>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "likelihood/model_info.h"
#include "analysis_test_support.h"

namespace zova {
namespace {

using test_analysis::TScopedActiveData;

TAnalysisInfo& WithPack(TAnalysisInfo& a, std::initializer_list<TDistType> Types) {
  a.MyDistPack = std::make_unique<TDistPack>();
  for (TDistType t : Types) a.MyDistPack->AddType(t);
  return a;
}

TEST(AnalysisCaptionsTest, DistanceTitlesAndUnits) {
  struct TCase {
    // An initializer_list only refers to its elements. The braces in Cases keep them alive as long
    // as Cases itself, so the loop can still read them.
    std::initializer_list<TDistType> Types;
    const char* Title;
    const char* Unit;
  };
  const TCase Cases[] = {
      {{gdPairwise, gdOneNuc, gdKimura2para},
       "Estimates of Evolutionary Divergence between Sequences",
       "number of base substitutions per site"},
      {{gdPairwise, gdOneNuc, gdPropDist, gdNucTsOnly},
       "Estimates of Evolutionary Divergence between Sequences",
       "number of transitional differences per site"},
      {{gdWithinGroupMean, gdThreeNuc, gdSynNonSyn, gdNeiGojobori, gdPropDist, gdSynOnly},
       "Estimates of Average Codon-based Evolutionary Divergence over Sequence Pairs within Groups",
       "number of synonymous differences per synonymous site"},
      {{gdPairwise, gdThreeNuc, gdSynNonSyn, gdNeiGojobori, gdNoOfDiff, gdDiffSynNonsyn},
       "Estimates of Codon-based Evolutionary Divergence between Sequences",
       ""},
      {{gdOverallMean, gdThreeNuc, gdAmino, gdPoisson},
       "Estimate of Average Evolutionary Divergence over all Sequence Pairs",
       "number of amino acid substitutions per site"},
      {{gdPairwise, gdOneNuc, gdMCL, gdNucRatioTsTv},
       "Estimates of Evolutionary Divergence between Sequences",
       "ratio of transitional to transversional distances per site (R)"},
      {{gdPairwise, gdAmino, gdCommonSites},
       "Numbers of Common Sites used",
       "number of comparable sites between sequences"},
      {{gdNetGroupMean, gdSynNonSyn, gdThreeNuc, gdLWL, gdSyn4Fold},
       "Estimates of Codon-based Net Evolutionary Divergence between Groups of Sequences",
       "number of substitutions per site at the fourfold-degenerate codon positons"},
  };
  // Of the rows above, those with gdSynNonSyn are called codon-based; gdThreeNuc with gdAmino is
  // not. Adding gdPropDist turns substitutions into differences, and the row with gdDiffSynNonsyn
  // has an empty unit.
  for (const TCase& c : Cases) {
    TAnalysisInfo a;
    WithPack(a, c.Types);
    EXPECT_EQ(a.DistComputationTypeTitleCaption(), c.Title);
    EXPECT_EQ(a.DistUnitCaption(), c.Unit) << c.Title;
  }
  // Without a pack the captions are empty strings; a null MyDistPack must not be dereferenced.
  TAnalysisInfo none;
  EXPECT_EQ(none.DistUnitCaption(), "");
  EXPECT_EQ(none.DistModelName(), "");
  TAnalysisInfo g;
  WithPack(g, {gdWithinGroupMean});
  EXPECT_EQ(g.DistComputationTypeShortCaption(), "averaging over all sequence pairs within each group");
}

TEST(AnalysisCaptionsTest, ModelNamesAndRateSentences) {
  TAnalysisInfo a;
  WithPack(a, {gdPairwise, gdThreeNuc, gdSynNonSyn, gdIna, gdJukesCantor});
  a.MyDistPack->InaRValue = 2;
  EXPECT_EQ(a.DistModelName(), "Modified Nei-Gojobori (assumed transition/transversion bias = 2)");
  TAnalysisInfo p;
  // A proportion of differences rests on no substitution model, so the name stays empty.
  WithPack(p, {gdOneNuc, gdPropDist});
  EXPECT_EQ(p.DistModelName(), "");
  TAnalysisInfo h;
  WithPack(h, {gdOneNuc, gdTamuraNei, gdHetero});
  // The list holds gdHetero but no gdGamma; the gamma sentence below appears with the shape
  // parameter set here.
  h.MyDistPack->GammaParameter = 0.5;
  EXPECT_EQ(h.DistModelName(), "Tamura-Nei");
  EXPECT_EQ(h.DistGammaParaCaption(), "The rate variation among sites was modeled with a gamma distribution");
  EXPECT_EQ(h.DistHeteroPatternCaption(),
            "The differences in the composition bias among sequences were considered in evolutionary comparisons");
  TAnalysisInfo d;
  WithPack(d, {gdDisparityIndex, gdDisparityIndexTest});
  EXPECT_EQ(d.DisparityInfoCaption(), "Disparity Index Test");
}

// One fitted model, handed out for any index. FittedModel returns a pointer into this object, so
// it is valid only while the engine lives.
struct TFittedModels : IMLAnalyzerInfo {
  int32_t NumFittedModels() const override { return 1; }
  const TModelInfo* FittedModel(int32_t) const override { return &Model; }
  void GetModelInfo(TModelInfo& Info) const override { Info = Model; }
  long double GetLogLikelihood() const override { return Model.LnL; }
  bool GetIsUserSuppliedTree() const override { return false; }
  int32_t GetAnalyzerVersion() const override { return 4; }
  TDistType GetInitialTreeDistType() const override { return gdNone; }
  TModelInfo Model;
};

TEST(AnalysisCaptionsTest, LikelihoodRateSentence) {
  TAnalysisInfo a;
  WithPack(a, {gdOneNuc, gdTamuraNei, gdGamma, gdInvar});
  // Kept in a local of the concrete type so that Model can be filled in; after the move into
  // MyMLAnalyzer this pointer is null.
  auto engine = std::make_unique<TFittedModels>();
  engine->Model.Gamma = 0.5;
  engine->Model.Invar = 0.1;
  a.MyMLAnalyzer = std::move(engine);
  a.NoOfGammaCat = 5;
  EXPECT_EQ(a.MLRatesCaption(),
            "The evolutionary rate differences among sites were modeled using a discrete Gamma distribution across 5 "
            "categories (<i>+G</i>, parameter = 0.5000), with 10.00% of sites deemed evolutionarily invariant "
            "(<i>+I</i>).");
  EXPECT_EQ(a.NumBestFitModels(), 1);
  // The engine still reports Gamma 0.5, but the sentence follows the pack: with gdGamma gone only
  // the invariant sites remain, 0.1 shown as 10.00%.
  a.MyDistPack->Replace(gdGamma, gdNone);
  EXPECT_EQ(a.MLRatesCaption(),
            "The rate model allowed for 10.00% of sites to be evolutionarily invariable (<i>I</i>).");
  a.MyDistPack->Replace(gdInvar, gdNone);
  EXPECT_EQ(a.MLRatesCaption(), "N/A");
}

TEST(AnalysisCaptionsTest, CodonPositionsAndSubsetOptions) {
  TAnalysisInfo a;
  a.SubsetOptions = TDataSubsetOptions{dsoUse1stPos, dsoUse3rdPos};
  // The descriptor speaks of the data it took its taxa from.
  {
    TScopedActiveData d(TScopedActiveData::Nucleotide);
    a.SetupUsedOtuInfos(dtdoPairwiseDist);
    EXPECT_EQ(a.CodonPositions(), "");
  }
  TScopedActiveData d(TScopedActiveData::Coding);
  // Coding data are active now, yet the descriptor still answers from its set-up on the non-coding
  // data until SetupUsedOtuInfos runs again.
  EXPECT_EQ(a.CodonPositions(), "");
  a.SetupUsedOtuInfos(dtdoPairwiseDist);
  EXPECT_EQ(a.CodonPositions(), "1st and 3rd");
  // Changing the options needs no new set-up; the next call already follows them.
  a.SubsetOptions = TDataSubsetOptions{dsoUse1stPos, dsoUse2ndPos, dsoUse3rdPos, dsoUseNonCod};
  EXPECT_EQ(a.CodonPositions(), "1st, 2nd, 3rd, and non-coding");
  a.SubsetOptions = TDataSubsetOptions{dsoUse2ndPos};
  EXPECT_EQ(a.CodonPositions(), "2nd");
  const TStringList lines = a.SubsetOptionsToStringList();
  ASSERT_EQ(lines.Count(), 21);
  EXPECT_EQ(lines[1], "MyType=SubsetOptions");
  EXPECT_EQ(lines[2], "TAnalysisInfo.dsoUseNuc=False");
  EXPECT_EQ(lines[12], "TAnalysisInfo.dsoUse2ndPos=True");
  EXPECT_EQ(lines[20], "TAnalysisInfo.dsoRecodeBases=False");
}

TEST(AnalysisCaptionsTest, DataSubsetSentenceComesFromTheCaptionModule) {
  TAnalysisInfo a;
  EXPECT_EQ(a.DataSubsetSummary(), "");
  SetDataSubsetCaptionGenerator([](const TAnalysisInfo& Info) { return "sites " + std::to_string(Info.NoOfSites); });
  a.NoOfSites = 12;
  EXPECT_EQ(a.DataSubsetSummary(), "sites 12");
  // The generator is shared by the whole program, so it is cleared lest later tests get this one's
  // sentence.
  SetDataSubsetCaptionGenerator(nullptr);
}

}  // namespace
}  // namespace zova
