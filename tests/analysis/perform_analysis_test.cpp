/*
 * Checks how a process pack, an ordered list of request types, is turned into an analysis.
 * PPtoDTDO only translates the list into a kind, while PerformAnalysis also looks at the active
 * data and then calls a launcher, shows a result itself, raises an error or quietly does nothing.
 * The dispatch tests install small data sets and a recorder in place of the real launchers, so no
 * analysis runs and only the chosen route and kind are compared. Active data, launchers and the
 * Strell switch are global, so tests clear them behind themselves.
 */
#include <gtest/gtest.h>

#include <optional>

#include "analysis/analysis_launchers.h"
#include "analysis/process_pack.h"
#include "analysis_test_support.h"
#include "common/distance_matrix.h"
#include "common/errors.h"
#include "common/zova_switches.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using test_analysis::MakePack;
using test_analysis::TLauncherRecorder;
using test_analysis::TScopedActiveData;
using TData = TScopedActiveData::TKind;

// The first type selects the family of requests, the second usually the method, and a third may
// refine it: ppAnalyzeUserTree with ppLeastSquares gives dtdoOLSComputeUserTreeBLens, and
// dtdoStrell once ppStrell follows. Some answers differ from the kind PerformAnalysis launches.
// The find-clones request maps to dtdoMPTree here, but is dispatched as dtdoFindClones.
TEST(PPtoDTDOTest, MapsRequestsToKinds) {
  struct TCase {
    std::initializer_list<TProcessType> Types;
    TDistTreeDlgOption Kind;
  };
  const TCase Cases[] = {
      {{ppInfer, ppNJ}, dtdoNJTree},
      {{ppInfer, ppMLIQTree}, dtdoMLIQTree},
      {{ppInfer, ppMP, ppFindClones}, dtdoMPTree},
      {{ppAncSeq, ppMP, ppPredictLivingSeq}, dtdoMPPredictLivingSeq},
      {{ppAncSeq, ppML, ppEpML}, dtdoEpML},
      {{ppAncSeq, ppML, ppQuenbyAncestInfer}, dtdoMLInferAncSeq},
      {{ppDistEst, ppPorportionInterDiversity}, dtdoPropOfInterPopDiversity},
      {{ppAnalyzeUserTree, ppMLIQTree}, dtdoMLComputeUserTreeBLens},
      {{ppAnalyzeUserTree, ppLeastSquares, ppStrell}, dtdoStrell},
      {{ppAnalyzeUserTree, ppLeastSquares}, dtdoOLSComputeUserTreeBLens},
      {{ppMuscle}, dtdoAlign},
      {{ppLbsInference}, dtdoLbsInference},
      {{ppLbsTiming}, dtdoLbsTiming},
      {{ppVcdtBlens}, dtdoVcdtBlens},
      {{ppPruvexML}, dtdoMLPruvex},
      {{ppSiteCoverage}, dtdoSiteCoverage},
  };
  for (const TCase& c : Cases) EXPECT_EQ(MakePack(c.Types)->PPtoDTDO(), c.Kind) << static_cast<int>(c.Kind);
}

// For a known family, the message names the type in second place, the one that could not be used.
// An empty list and a method without a family, such as ppNJ alone, share the general message.
TEST(PPtoDTDOTest, UnrecognisedRequestsRaise) {
  struct TCase {
    std::initializer_list<TProcessType> Types;
    const char* Message;
  };
  const TCase Cases[] = {
      {{ppInfer, ppStrell}, "Unable to determine what Statistical Method to use to perform a ppStrell"},
      {{ppAncSeq, ppNJ}, "Unable to determine what Statistical Method to use to perform an ppNJ"},
      {{ppDistEst, ppStrell}, "Unable to determine what Scope to use to perform a ppStrell"},
      {{ppAnalyzeUserTree, ppNone}, "Unable to determine which Statistical Method to use to ppNone"},
      {{}, "Unable to recognize type of Analysis.  Please check that your Analysis Preferences has not been corrupted"},
      {{ppNJ},
       "Unable to recognize type of Analysis.  Please check that your Analysis Preferences has not been corrupted"},
  };
  for (const TCase& c : Cases) {
    try {
      MakePack(c.Types)->PPtoDTDO();
      ADD_FAILURE() << c.Message;
    } catch (const EZovaError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

// One row of the dispatch table. With neither Launcher nor Error, the request must return quietly
// without launching anything; with Error, the exact message is compared and again nothing may be
// launched.
struct TDispatchCase {
  std::initializer_list<TProcessType> Types;
  TData Data;
  std::optional<TAnalysisLauncher> Launcher;  // none: nothing runs
  TDistTreeDlgOption Kind = dtdoUnknown;
  const char* Error = nullptr;  // the message when the request fails
};

// The same request can take different routes by data: ppNJ and its like go to the sequence or the
// distance launcher, and with no data ppNJ ends silently. Not each route asks for data first:
// ppInfer with ppML reaches its launcher with none active. Position matters too, as ppNone fills
// the third place so that ppQuenbyAncestInfer stands fourth, where it selects the Quenby kind.
// ppLbsInference and ppMuscle have a kind in PPtoDTDO but are refused here.
TEST(PerformAnalysisTest, DispatchTable) {
  const TDispatchCase Cases[] = {
      {{ppInfer, ppNJ}, TData::Nucleotide, alSeqDistPhylogeny, dtdoNJTree},
      {{ppInfer, ppUPGMA}, TData::Distance, alDistDistPhylogeny, dtdoUPGMATree},
      {{ppInfer, ppNJ}, TData::None, std::nullopt},
      {{ppInfer, ppMP, ppFindClones}, TData::None, alTumivar, dtdoFindClones},
      {{ppInfer, ppMP}, TData::Distance, std::nullopt},
      {{ppInfer, ppML}, TData::None, alSeqMLPhylogeny, dtdoMLTree},
      {{ppZtest}, TData::Nucleotide, std::nullopt, dtdoUnknown, "ZOVA needs Coding data to perform this analysis"},
      {{ppZtest}, TData::Coding, alDistance, dtdoSelectionZTest},
      // The selection wizard sends the codon-omega type alone: coding data
      // reach the route all the same, other data are asked for.
      {{ppEstimateSelectionCodons}, TData::Coding, alCodonOmega, dtdoMLCodonOmega},
      {{ppEstimateSelectionCodons},
       TData::Nucleotide,
       std::nullopt,
       dtdoUnknown,
       "ZOVA needs Coding data to perform this analysis"},
      {{ppEstimateSelectionCodons, ppML}, TData::Coding, alCodonOmega, dtdoMLCodonOmega},
      {{ppTajimaNeutrality}, TData::Amino, alTajimaNeutralityTest, dtdoTajimaNeutralityTest},
      {{ppVelocronBLens}, TData::None, alPhylogenyBLens, dtdoVelocronBLens},
      {{ppVelocronLS}, TData::Distance, alDistDistPhylogeny, dtdoVelocronLS},
      {{ppVelocronLS}, TData::None, std::nullopt, dtdoUnknown, "ZOVA needs Sequence data to perform this analysis"},
      {{ppAncSeq, ppMP, ppNone, ppQuenbyAncestInfer}, TData::Nucleotide, alSeqParsimPhylogeny, dtdoMPInferAncSeqQuenby},
      {{ppAncSeq, ppML, ppPredictLivingSeq}, TData::Nucleotide, alSeqMLPhylogeny, dtdoMLPredictLivingSeq},
      {{ppAncSeq, ppML, ppNone, ppQuenbyAncestInfer}, TData::Nucleotide, alSeqMLPhylogeny, dtdoMLInferAncSeqQuenby},
      {{ppTsTvML}, TData::Amino, std::nullopt, dtdoUnknown, "ZOVA needs Nucleotide data to perform this analysis"},
      {{ppEstRateVarAmongSitesML}, TData::Coding, alSeqMLPhylogeny, dtdoMLGammRates},
      {{ppEstRateVarAmongSitesML}, TData::Distance, std::nullopt},
      {{ppTsTvMCL}, TData::Nucleotide, alMCL, dtdoMCLTsTvBias},
      {{ppEstDispIndex}, TData::Amino, alDisparityIndexTest, dtdoDisparityIndex},
      {{ppDistEst, ppPairTaxa},
       TData::Distance,
       std::nullopt,
       dtdoUnknown,
       "ZOVA needs Sequence data to perform this analysis"},
      {{ppDistEst, ppBetweenGpAvg}, TData::Distance, alDistGroupAverages, dtdoBetweenGroupMean},
      {{ppDistEst, ppNetBetweenGpAvg}, TData::Nucleotide, alDistance, dtdoNetGroupMean},
      {{ppDistEst, ppOverallMean}, TData::Nucleotide, alDistance, dtdoOverallMean},
      {{ppDistEst, ppStrell},
       TData::Nucleotide,
       std::nullopt,
       dtdoUnknown,
       "Unable to determine what Scope to use to perform a ppStrell"},
      {{ppAnalyzeUserTree, ppML},
       TData::Distance,
       std::nullopt,
       dtdoUnknown,
       "ZOVA needs Sequence data to perform this analysis"},
      {{ppAnalyzeUserTree, ppMLIQTree}, TData::Nucleotide, alSeqIQTree, dtdoMLIQTree},
      {{ppAnalyzeUserTree, ppLeastSquares}, TData::Distance, alDistDistPhylogeny, dtdoOLSComputeUserTreeBLens},
      {{ppAnalyzeUserTree, ppLeastSquares}, TData::None, std::nullopt},
      {{ppAnalyzeUserTree, ppNone, ppStrell}, TData::Nucleotide, alStrellSeq, dtdoStrell},
      {{ppAnalyzeUserTree, ppNone, ppStrell},
       TData::None,
       std::nullopt,
       dtdoUnknown,
       "Strell analysis requires sequence data."},
      {{ppAnalyzeUserTree, ppNone},
       TData::Nucleotide,
       std::nullopt,
       dtdoUnknown,
       "Unable to determine which Statistical Method to use to ppNone"},
      {{ppAlign}, TData::None, alAlignSequences, dtdoAlign},
      {{ppVcdtLs}, TData::Nucleotide, alSeqVelocronCC, dtdoVcdtLS},
      {{ppVIMP}, TData::None, alSeqMLVIMP, dtdoVIMP},
      {{ppSiteCoverage}, TData::Nucleotide, alSiteCoverage, dtdoSiteCoverage},
      {{ppModelSelIQTree},
       TData::Nucleotide,
       std::nullopt,
       dtdoUnknown,
       "ZOVA needs Sequence data to perform this analysis"},
      {{ppModelSelIQTree, ppML}, TData::Nucleotide, alSeqMLPhylogeny, dtdoMLModelTestIQTree},
      {{ppLbsInference},
       TData::Nucleotide,
       std::nullopt,
       dtdoUnknown,
       "Unable to recognize type of Analysis. Please report this bug at https://www.zova.org/bugs"},
      {{ppMuscle},
       TData::Nucleotide,
       std::nullopt,
       dtdoUnknown,
       "Unable to recognize type of Analysis. Please report this bug at https://www.zova.org/bugs"},
  };
  for (const TDispatchCase& c : Cases) {
    // Both objects live for one case, so the data and the registered launchers are gone before the
    // next row installs its own. Distance cases use a set without taxa, which is enough because
    // only the routing is under test.
    TScopedActiveData data(c.Data);
    TLauncherRecorder rec;
    auto pack = MakePack(c.Types);
    const std::string label = "case of kind " + std::to_string(static_cast<int>(c.Kind)) +
                              (c.Error ? std::string(" / ") + c.Error : std::string());
    if (c.Error) {
      try {
        pack->PerformAnalysis();
        ADD_FAILURE() << label;
      } catch (const EZovaError& e) {
        EXPECT_STREQ(e.what(), c.Error);
      }
    } else {
      // An unexpected exception is reported with the row's label and the loop goes on, so one bad
      // row does not hide the others.
      try {
        pack->PerformAnalysis();
      } catch (const std::exception& e) {
        ADD_FAILURE() << label << ": " << e.what();
      }
    }
    // Exactly one launch is required, not at least one: a request that fell through to a second
    // route would show up as a second call. The size is asserted before the first element is read.
    if (c.Launcher) {
      ASSERT_EQ(rec.Calls.size(), 1u) << label;
      EXPECT_EQ(rec.Calls[0].Launcher, *c.Launcher) << label;
      EXPECT_EQ(rec.Calls[0].Kind, c.Kind) << label;
    } else {
      EXPECT_TRUE(rec.Calls.empty()) << label;
    }
  }
  // The Strell rows turn this global switch on, and it would otherwise stay on for the tests that
  // follow.
  IsStrellAnalysis = false;
}

// PerformAnalysis changes the pack it is called on: ppCalcBlens is appended behind the two types
// given, so the count goes from 2 to 3 and the marker sits at index 2.
TEST(PerformAnalysisTest, ParsimonyUserTreeGetsTheBranchLengthMarker) {
  TScopedActiveData data(TData::Nucleotide);
  TLauncherRecorder rec;
  auto pack = MakePack({ppAnalyzeUserTree, ppMP});
  pack->PerformAnalysis();
  EXPECT_EQ(pack->NumProcessTypes, 3);
  EXPECT_EQ(pack->ProcessType[2], ppCalcBlens);
}

// The switch is cleared first so that the later check can only pass if this call set it. It is set
// before the data are looked at, and therefore stays on although the request then fails for want
// of sequences.
TEST(PerformAnalysisTest, StrellRequestSetsTheSwitchEvenWithoutData) {
  TScopedActiveData data(TData::None);
  IsStrellAnalysis = false;
  EXPECT_THROW(MakePack({ppAnalyzeUserTree, ppNone, ppStrell})->PerformAnalysis(), EZovaError);
  EXPECT_TRUE(IsStrellAnalysis);
  IsStrellAnalysis = false;
}

// No recorder is made here, and the assertion makes sure that none registered earlier is still in
// place; otherwise the request would succeed and prove nothing. The message gives both the
// readable name of the analysis and the command that lacks a launcher.
TEST(PerformAnalysisTest, MissingLauncherGivesAClearError) {
  TScopedActiveData data(TData::Nucleotide);
  ASSERT_FALSE(HasLauncher(alSeqMLPhylogeny));
  try {
    MakePack({ppInfer, ppML})->PerformAnalysis();
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(),
                 "The analysis \"Likelihood Phylogeny Reconstruction\" is not available: no launcher for "
                 "ProcessSeqMLPhylogenyCommand is installed");
  }
}

// With distance data the overall mean is worked out and shown directly, so the recorder must stay
// empty; the same request on nucleotide data goes to alDistance. The matrix is filled
// symmetrically, and each pair counts once: 0.7 / 3. Sequence data are cleared first so that only
// the distances are active.
TEST(PerformAnalysisTest, OverallMeanOfDistanceDataIsShown) {
  FreeActiveSeqData();
  auto d = std::make_unique<TD_InputDistdata>();
  PArrayOfDouble r0 = NewDistArray(3), r1 = NewDistArray(3), r2 = NewDistArray(3);
  r0[1] = r1[0] = 0.1;
  r0[2] = r2[0] = 0.2;
  r1[2] = r2[1] = 0.4;
  d->AddTaxon("a", std::move(r0));
  d->AddTaxon("b", std::move(r1));
  d->AddTaxon("c", std::move(r2));
  d->Initialize();
  SetActiveDistData(std::move(d));
  TScopedRecordingDialogs dialogs;
  TLauncherRecorder rec;
  MakePack({ppDistEst, ppOverallMean})->PerformAnalysis();
  EXPECT_TRUE(rec.Calls.empty());
  const auto shown = dialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  // (0.1 + 0.2 + 0.4) / 3, to 14 significant digits and 10 decimals.
  EXPECT_EQ(shown[0].Msg, "The overall average is 0.2333333333");
  EXPECT_EQ(shown[0].DlgType, TMsgDlgType::mtInformation);
  SetActiveDistData(nullptr);
}

// The statement runs in a child process, so the session-test switch set there never reaches the
// other tests. The expected code is masked because an exit status keeps only its low eight bits on
// POSIX systems. The threadsafe style starts the test program afresh for the child instead of
// going on from a bare fork, which matters if threads are running.
TEST(PerformAnalysisDeathTest, SessionTestFailureEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        IsSessionTest = true;
        MakePack({ppNone})->PerformAnalysis();
      },
      ::testing::ExitedWithCode(SessionTestFailureExitCode & 0xFF), "");
}

}  // namespace
}  // namespace zova
