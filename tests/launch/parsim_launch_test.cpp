// Parsimony from the dispatcher to the tree display: the most parsimonious
// length of woodmouse against phangorn, the data checks, a request naming
// no search method, and the variant service's run on its reference tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "analysis/progress/stoppable_thread.h"
#include "analysis/tree_pack.h"
#include "common/random.h"
#include "launch/launch_test_support.h"
#include "launch/parsim_launcher.h"
#include "trees/splits.h"

namespace zova::test {
namespace {

int32_t PhangornLength() {
  std::ifstream In(std::string(ZOVA_TEST_DATA_DIR) + "/launch/woodmouse_mp.txt");
  std::string Word;
  int32_t Length = -1;
  In >> Word >> Length;
  return Length;
}

class ParsimLaunch : public LaunchTest {};

TEST_F(ParsimLaunch, MostParsimoniousLengthOfWoodmouseEqualsPhangorn) {
  LoadWoodmouse();
  const int32_t Expected = PhangornLength();
  ASSERT_GT(Expected, 0);
  for (const char* Method : {"Subtree-Pruning-Regrafting (SPR)", "Max-mini Branch-&-bound"}) {
    SCOPED_TRACE(Method);
    Recorder.Trees.clear();
    Run({ppInfer, ppMP}, {{"MP Search Method", Method}});
    ASSERT_EQ(Recorder.Trees.size(), 1u) << (Messages().empty() ? "" : Messages().back());
    EXPECT_EQ(Recorder.Trees[0].Call, "ShowParsimTree");
    TAnalysisInfo& Info = *Recorder.Trees[0].Info;
    ASSERT_TRUE(Info.MyOriTreeList && Info.MyOriTreeList->NoOfTrees() > 0);
    for (int32_t t = 0; t < Info.MyOriTreeList->NoOfTrees(); ++t)
      EXPECT_EQ(static_cast<int32_t>(Info.MyOriTreeList->Items(t)->Value), Expected) << "tree " << t;
    // The search leaves the site coverage of its tree computed.
    EXPECT_TRUE(Info.MyOriTreeList->Items(0)->DataCoverageComputed);
  }
}

// The default search from the options dialog on Laurasiatherian (47 taxa,
// 3179 sites) reaches the shortest length phangorn's pratchet finds, 9713
// (tests/fixtures/parsimony/make_parsimony_fixtures.R); with the search
// level 1 and stride-order starting trees it stopped at 9717. The options
// draw the analysis's seed at random, and a few seeds in a hundred stop at
// 9717 even so, so the draw is pinned here to keep the check repeatable.
TEST_F(ParsimLaunch, TheDefaultSearchOfTheOptionsDialogReachesPhangornsBestOnLaurasiatherian) {
  LoadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/parsimony/laurasiatherian.fasta");
  GeneralRandom().seed(20261219);
  Run({ppInfer, ppMP}, {}, 120000);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << (Messages().empty() ? "" : Messages().back());
  TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  // SPR from ten random-addition trees at the engine's search level.
  EXPECT_TRUE(Info.MyTreePack->DoesContain(ttSPR));
  EXPECT_EQ(Info.NoOfReps, 10);
  EXPECT_EQ(Info.SearchLevel, 3);
  EXPECT_EQ(Info.MaxNoOfTrees, 100);
  ASSERT_TRUE(Info.MyOriTreeList && Info.MyOriTreeList->NoOfTrees() > 0);
  EXPECT_EQ(static_cast<int32_t>(Info.MyOriTreeList->Items(0)->Value), 9713);
}

TEST_F(ParsimLaunch, AStoppedBootstrapKeepsTheFinishedReplicatesWhenAsked) {
  LoadWoodmouse();
  Dialog->SetScript([](TAnalysisPrefs& P) {
    return ApplyChoices(P, {{"Test of Phylogeny", "Bootstrap method"}, {"Bootstrap Replicates", "10000"}});
  });
  Perform({ppInfer, ppMP});
  ASSERT_FALSE(Views.empty());
  TRuntimeProgress* Progress = Views.back()->Owner;
  auto Finished = [&] {
    auto* Stoppable = dynamic_cast<IStoppableThread*>(Progress->GetThread());
    return Stoppable ? Stoppable->CompletedRepsOnStop() : -1;
  };
  // Stop as soon as 60 are done: the replicates of woodmouse take well under
  // a millisecond each on many cores, so a later Stop may find the run over.
  // "k reps completed. Use only completed reps for bootstrap tree construction?"
  int32_t AtStop = -1;
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (Finished() < 60) return false;
        AtStop = Finished();
        Dialogs.PushReply(mrYes);
        Progress->Stop();
        return true;
      },
      120000));
  ASSERT_TRUE(WaitUntil([&] { return !Recorder.Trees.empty(); }, 120000));
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowParsimBootTree");
  const TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  ASSERT_TRUE(Info.MyBootPartitionList);
  EXPECT_EQ(Info.ValidReps, static_cast<int32_t>(std::lround(Info.MyBootPartitionList->GetTotalFrequency())));
  // Every worker ends at the Stop, not only the one that polls the progress.
  EXPECT_GE(Info.ValidReps, AtStop);
  EXPECT_LT(Info.ValidReps, 10000);
  // The run records the replicates it kept, and that the user stopped it
  // short of those asked for (the window and its caption say so).
  EXPECT_EQ(Info.MyTreePack->BootReps, Info.ValidReps);
  EXPECT_EQ(Info.BootRepsAskedBeforeStop, 10000);
}

TEST_F(ParsimLaunch, DataWithoutInformativeSitesOrWithTooFewTaxaAreRefused) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Seqs;
    std::string Message;
  };
  const std::vector<TCase> Cases = {
      {"no informative site",
       {{"a", "AAAAAAAAAA"}, {"b", "AAAAAAAAAC"}, {"c", "AAAAAAAAAA"}, {"d", "AAAAAAAAGA"}},
       "There are no parsimony informative sites"},
      // The options stage already counts the taxa a search needs.
      {"three taxa",
       {{"a", "AACCAACCGT"}, {"b", "AACCAACCGT"}, {"c", "GGTTGGTTGT"}},
       "At least 4 taxa are required for parsimony phylogeny reconstruction."},
  };
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    LoadSequences(c.Seqs);
    Dialogs.Clear();
    Run({ppInfer, ppMP}, {}, 10000);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), c.Message);
    EXPECT_TRUE(Recorder.Trees.empty());
    EXPECT_TRUE(AllProgressWindowsGone());
  }
  // Four taxa are enough.
  LoadSequences({{"a", "AACCAACCGT"}, {"b", "AACCAACCGT"}, {"c", "GGTTGGTTGT"}, {"d", "GGTTGGTTGA"}});
  Dialogs.Clear();
  Run({ppInfer, ppMP}, {}, 20000);
  EXPECT_EQ(Recorder.Trees.size(), 1u) << (Messages().empty() ? "" : Messages().back());
}

TEST_F(ParsimLaunch, ARequestNamingNoSearchMethodSaysSoAndReleasesTheRun) {
  LoadSequences({{"a", "AACCAACCGT"}, {"b", "AACCAACCGT"}, {"c", "GGTTGGTTGT"}, {"d", "GGTTGGTTGA"}});
  // The options of a kind whose search method the tree pack loses.
  Dialog->SetScript([](TAnalysisPrefs& P) { return P.OkBtnClick(); });
  auto Info = NewLaunchDescriptor(dtdoMPTree, nullptr);
  ASSERT_TRUE(Info->GetAnalysisOptions(dtdoMPTree));
  Info->MyTreePack = std::make_unique<TTreePack>();
  Info->MyOriTreeList = std::make_unique<TTreeList>();
  try {
    StartParsimonyRun(Info, false);
    ADD_FAILURE() << "a run without a search method started";
  } catch (const std::exception& E) {
    EXPECT_EQ(std::string(E.what()).rfind("No parsimony search method was chosen.", 0), 0u) << E.what();
  }
  // The run is still the caller's, who frees it with its progress window.
  ASSERT_TRUE(Info);
  ReleaseRun(std::move(Info));
  EXPECT_TRUE(AllProgressWindowsGone());
}

// The variant service's ancestral run: its 46-species alignment shown on the
// built-in reference tree, rooted, with every species used.
TEST_F(ParsimLaunch, TheVariantServiceRunUsesTheReferenceTreeOfItsFortySixSpecies) {
  // The species names as the service's own-format alignment gives them: blanks for underscores.
  auto seqs = ReadFasta(std::string(ZOVA_TEST_DATA_DIR) + "/launch/quenby/quenby46.fasta");
  ASSERT_EQ(seqs.size(), 46u);
  for (auto& [name, seq] : seqs) std::replace(name.begin(), name.end(), '_', ' ');
  LoadSequences(seqs, true);
  // The variant's site goes with the run to its Tree Explorer.
  Dialog->SetScript([](TAnalysisPrefs& P) { return ApplyChoices(P, {}); });
  TProcessPack Pack;
  for (TProcessType t : {ppAncSeq, ppMP, ppQuenbyAncestInfer}) Pack.AddProcessType(t);
  Pack.QuenbySite = 23;
  Pack.PerformAnalysis();
  WaitUntil([&] { return !Recorder.Trees.empty() || !Dialogs.Shown().empty(); }, 60000);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << (Messages().empty() ? "" : Messages().back());
  TAnalysisInfo& Info = *Recorder.Trees[0].Info;
  EXPECT_TRUE(Info.IsQuenbyAnalysis);
  EXPECT_EQ(Info.QuenbySite, 23);
  EXPECT_EQ(Info.NoOfSeqs, 46);
  ASSERT_TRUE(Info.MyOriTreeList && Info.MyOriTreeList->NoOfTrees() == 1);
  EXPECT_TRUE(Info.MyOriTreeList->isRooted());
  EXPECT_EQ(Info.MyUserNewickTree, UCSC46SpeciesTree);
}

TEST_F(ParsimLaunch, AVariantServiceRunNeedsTheReferenceSpecies) {
  LoadWoodmouse();
  Run({ppAncSeq, ppMP, ppQuenbyAncestInfer}, {}, 10000);
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("The user tree could not be read"), std::string::npos) << Messages().back();
  EXPECT_TRUE(Recorder.Trees.empty());
}

}  // namespace
}  // namespace zova::test
