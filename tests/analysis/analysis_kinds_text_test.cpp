/*
 * Checks the lookup tables that turn process types and analysis kinds into names, words and fixed
 * sets. Ordinals and names are pinned at sample points of both enumerations, and the process-type
 * names are then walked in full, from value to name and back. The remaining tests compare display
 * texts, set sizes and yes-or-no predicates with literal expectations. Each test calls free
 * functions and keeps its values local, so the tests need no fixture and can run in any order.
 */
#include "analysis/analysis_kinds_text.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

// Stored ordinals: options files store process-type names, tree sessions the
// kind's ordinal; both orders must stay as the format tables give them.
TEST(AnalysisKindsTest, OrdinalsMatchTheStoredTables) {
  // One row ties an enumerator to its stored number and its spelling. The name also labels the
  // failure message, so a shifted ordinal shows which member moved.
  struct TPp {
    TProcessType t;
    int ordinal;
    const char* name;
  };
  // The samples are spread from 0 to 83. A member inserted or removed in the middle shifts the
  // later ones, so the next sample after it fails: an extra type between ordinals 18 and 29 would
  // make ppDistEst 30.
  for (const TPp& c :
       {TPp{ppNone, 0, "ppNone"}, TPp{ppZtest, 7, "ppZtest"}, TPp{ppAncSeq, 18, "ppAncSeq"},
        TPp{ppDistEst, 29, "ppDistEst"}, TPp{ppPorportionInterDiversity, 39, "ppPorportionInterDiversity"},
        TPp{ppQuenbyAncestInfer, 48, "ppQuenbyAncestInfer"}, TPp{ppVIMP, 61, "ppVIMP"},
        TPp{ppSiteCoverage, 74, "ppSiteCoverage"}, TPp{ppOphrix, 83, "ppOphrix"}}) {
    EXPECT_EQ(static_cast<int>(c.t), c.ordinal) << c.name;
    EXPECT_EQ(ProcessTypeName(c.t), c.name);
  }
  struct TK {
    TDistTreeDlgOption k;
    int ordinal;
    const char* name;
  };
  for (const TK& c :
       {TK{dtdoPairwiseDist, 0, "dtdoPairwiseDist"}, TK{dtdoSelectionExactTest, 10, "dtdoSelectionExactTest"},
        TK{dtdoNJTree, 23, "dtdoNJTree"}, TK{dtdoMLCodonOmega, 37, "dtdoMLCodonOmega"},
        TK{dtdoGeneDupInference, 50, "dtdoGeneDupInference"}, TK{dtdoLbsInference, 65, "dtdoLbsInference"},
        TK{dtdoVelocronCalibrations, 70, "dtdoVelocronCalibrations"}}) {
    EXPECT_EQ(static_cast<int>(c.k), c.ordinal) << c.name;
    EXPECT_EQ(DistTreeDlgOptionName(c.k), c.name);
  }
  EXPECT_EQ(static_cast<int>(dtDistance), 3);
}

TEST(AnalysisKindsTest, NamesRoundTripAndLookupIsExactUnlessAskedOtherwise) {
  // Casting the index relies on the enumerators running from 0 without gaps up to the member
  // count.
  for (size_t i = 0; i < EnumMemberCount<TProcessType>; ++i) {
    const auto t = static_cast<TProcessType>(i);
    TProcessType back = ppNone;
    // The assertion on the result is needed besides the comparison: back starts as ppNone, so at
    // index 0 the comparison would hold even if nothing had been found.
    ASSERT_TRUE(TryProcessTypeFromName(ProcessTypeName(t), back)) << i;
    EXPECT_EQ(back, t);
  }
  TProcessType t = ppNone;
  EXPECT_FALSE(TryProcessTypeFromName("ppdistest", t));
  // The third argument turns on matching without regard to case; the same lower-case text was
  // refused just before without it.
  EXPECT_TRUE(TryProcessTypeFromName("ppdistest", t, true));
  EXPECT_EQ(t, ppDistEst);
  EXPECT_FALSE(TryProcessTypeFromName("ppNoSuchType", t, true));
  EXPECT_FALSE(TryProcessTypeFromName("", t));
}

TEST(AnalysisKindsTest, WordsAndDisplayNames) {
  EXPECT_EQ(ProcessTypeString(ppVelocronLS), "velocron");
  // Two types may share one word, so the word alone does not lead back to a single process type.
  EXPECT_EQ(ProcessTypeString(ppQuenbyAncestInfer), ProcessTypeString(ppAncSeq));
  // Types without a word give an empty string here, unlike the operation texts below, which give a
  // visible marker for a kind that has none.
  EXPECT_EQ(ProcessTypeString(ppCalcBlens), "");
  EXPECT_EQ(ProcessTypeString(ppOphrix), "");
  EXPECT_EQ(ProcessTypeString(ppTsTvMCL), "R_ratio_MCL");
  EXPECT_EQ(ProcessTypeString(ppLbsAnalyzeTree), "lbs_analyze_tree");
  EXPECT_EQ(DataTypeEnumString(dtCodingNucleotide), "coding");
  EXPECT_EQ(DataTypeEnumString(dtDistance), "distances");

  EXPECT_EQ(OperationTypeString(dtdoNetGroupMean), "Distance Estimation");
  EXPECT_EQ(OperationTypeString(dtdoMetagenomicDist), "MISSING OPERATION TYPE STRING");
  EXPECT_EQ(OperationTypeString(dtdoPropOfInterPopDiversity), "Diversity Estimation");
  EXPECT_EQ(OperationTypeString(dtdoStrell), "MISSING OPERATION TYPE STRING");
  // Comparing the two calls fixes only that both kinds share a text, whatever its wording.
  EXPECT_EQ(OperationTypeString(dtdoMLPruvex), OperationTypeString(dtdoMLModelTest));
  EXPECT_EQ(OperationTypeString(dtdoLbsAnalyzeTree), "Analyze a User Tree");
  EXPECT_EQ(OperationTypeString(dtdoVcdtBlens), "Estimate Divergence Times (Branch Lengths-VCDT)");
  EXPECT_EQ(OperationTypeString(dtdoVelocronCalibrations), "MISSING OPERATION TYPE STRING");
}

TEST(AnalysisKindsTest, FixedSetsHoldTheListedMembers) {
  const TProcessTypesSet seq = ProcessTypesThatRequireSequenceAlignment();
  EXPECT_EQ(seq.Count(), 54);
  // These types must stay outside the set. The count above fixes its size, and this list fixes who
  // is left out, ppNone included.
  for (TProcessType t :
       {ppPairTaxa, ppNJ, ppME, ppUPGMA, ppVelocronBLens, ppRatelinkBlens, ppVcdtBlens, ppModelSelIQTree, ppNone})
    EXPECT_FALSE(seq.Contains(t)) << ProcessTypeName(t);
  EXPECT_TRUE(seq.Contains(ppLbsAnalyzeTree));
  EXPECT_EQ(ProcessTypesThatRequireATree().Count(), 19);
  EXPECT_EQ(ProcessTypesThatRequireGroups().Count(), 18);
  EXPECT_EQ(ProcessTypesThatUseDistanceMatrix().Count(), 4);
  EXPECT_EQ(ProcessTypesThatUseCalibrations().Count(), 7);
  EXPECT_EQ(ProcessTypesThatProduceSequenceAlignment().Count(), 7);
  EXPECT_EQ(ProcessTypesThatProduceATree().Count(), 19);
  EXPECT_EQ(ProcessTypesThatProduceADistanceMatrix().Count(), 9);
  // With a single member the whole list is compared, which settles which type it is and not just
  // how many there are.
  EXPECT_EQ(ProcessTypesThatProduceCalibrations().Members(), std::vector<TProcessType>{ppCalibrationConstraints});
  EXPECT_EQ(ProcessTypesThatProduceGroups().Members(), std::vector<TProcessType>{ppTaxaGroups});
  EXPECT_EQ(ProcessTypesThatProduceASpreadsheet().Count(), 28);
}

TEST(AnalysisKindsTest, KindPredicates) {
  EXPECT_EQ(MinNoOfTaxaNeededForAnalysis(dtdoMLTree), 4);
  EXPECT_EQ(MinNoOfTaxaNeededForAnalysis(dtdoNJTree), 3);
  EXPECT_EQ(MinNoOfTaxaNeededForAnalysis(dtdoPairwiseDist), 2);
  EXPECT_EQ(MinNoOfTaxaNeededForAnalysis(dtdoMLPruvex), 3);
  EXPECT_EQ(MinNoOfTaxaNeededForAnalysis(dtdoLbsInference), 2);
  // The spelling of a kind does not decide the answer: this one has ML in its name and is still
  // not counted as an ML computation, while dtdoLbsTiming is.
  EXPECT_FALSE(IsMLCompute(dtdoMLCodonOmega));
  EXPECT_FALSE(IsMLCompute(dtdoMPInferAncSeqQuenby));
  EXPECT_TRUE(IsMLCompute(dtdoLbsTiming));
  EXPECT_FALSE(IsJustDistCompute(dtdoMetagenomicDist));
  EXPECT_TRUE(IsJustDistCompute(dtdoPropOfInterPopDiversity));
  EXPECT_FALSE(IsJustDistCompute(dtdoSelectionExactTest));
  EXPECT_TRUE(IsDistWithTreeCompute(dtdoVcdtLS));
  EXPECT_TRUE(IsDistSelectionCompute(dtdoSelectionZTest));
  EXPECT_FALSE(IsDistSelectionCompute(dtdoSelectionZGpTest));
  EXPECT_TRUE(IsDisparityCompute(dtdoDisparityIndexTest));
  EXPECT_TRUE(IsMPCompute(dtdoMPInferAncSeqQuenby));
  EXPECT_FALSE(IsMPCompute(dtdoMPPredictLivingSeq));
  EXPECT_TRUE(DoesOperationRequireGroups(dtdoSelectionZGpTest));
  EXPECT_FALSE(DoesOperationRequireGroups(dtdoOverallMean));
}

}  // namespace
}  // namespace zova
