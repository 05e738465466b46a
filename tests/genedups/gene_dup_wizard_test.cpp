// The gene duplication wizard's steps and rules, and its search thread:
// a walk from a Newick file to the result handed to the display, against
// the ete3 fixtures; a Stop that is a stop; failures that say why.

#include "genedups/gene_dup_wizard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "analysis/analysis_info.h"
#include "analysis/progress/runtime_progress.h"
#include "genedups/gene_dup_thread.h"
#include "genedups_test_support.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "platform/result_display.h"
#include "scratch_dir.h"
#include "trees/tree_list.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

using TLeafSets = std::vector<std::vector<std::string>>;

using test::SpeciesOf;

// The sorted leaf names below every node flagged as a duplication (or speciation).
TLeafSets Marked(const TTreeList& List, int32_t TreeNo, bool Duplications) {
  const TTreeData& T = *List.Items(TreeNo);
  const int32_t N = T.NoOfOTUs();
  std::vector<std::string> Names;
  for (int32_t I = 0; I < N; ++I) Names.push_back(List.GetOTUName(I));
  const TLeafSets L = test::Leaves(T, Names);
  TLeafSets Out;
  for (int32_t V = N; V < 2 * N - 1; ++V)
    if (Duplications ? T.IsGeneDupEvent(V) : T.IsSpeciationEvent(V)) Out.push_back(L[V]);
  std::sort(Out.begin(), Out.end());
  return Out;
}

// Scripted windows: the gene-to-species window answers from the gene names; the
// rooting window roots by a Newick text over the same names.
class TScriptedHost : public IGeneDupWizardHost {
 public:
  bool MapSpecies(const std::vector<std::string>& Taxa, std::vector<std::string>& MapLines) override {
    ++MapCalls;
    if (!MapAnswer) return false;
    for (const auto& T : Taxa) MapLines.push_back(T + "=" + SpeciesOf(T));
    return true;
  }
  bool RootTree(TTreeList& List) override {
    ++RootCalls;
    if (RootedNewick.empty()) return false;
    const TStringList Names = List.OTUNameList();
    TTreeList Rooted;
    EXPECT_TRUE(Rooted.ImportFromNewick(RootedNewick, &Names));
    List.DeleteAll();
    List.Add(Rooted.Remove(0));
    return true;
  }
  void HideWizard() override { Hidden = true; }
  bool MapAnswer = true;
  std::string RootedNewick;
  int MapCalls = 0, RootCalls = 0;
  bool Hidden = false;
};

class TExplorerLink : public IGeneDupsExplorer {
 public:
  void SetSpeciesNames(const std::vector<std::string>& Lines) override { Species = Lines; }
  void SetHidden(bool H) override { HideCalls += H ? 1 : 0; }
  void SetGeneDuplications(const TTreeList& Result, const TGDWizardFacts& How) override {
    Drawn = std::make_unique<TTreeList>();
    Drawn->Assign(Result);
    Searched = How;
  }
  void WizardEnded() override { ++Ended; }
  bool IsOpen() const override { return Open; }
  std::vector<std::string> Species;
  std::unique_ptr<TTreeList> Drawn;
  TGDWizardFacts Searched;
  int HideCalls = 0, Ended = 0;
  bool Open = true;
};

class TResultRecorder : public IResultDisplay {
 public:
  TResultRecorder() : FPrevious(SetResultDisplay(this)) {}
  ~TResultRecorder() override { SetResultDisplay(FPrevious); }
  void ShowTextPage(const std::vector<std::string>&, const std::string&) override {}
  void ShowCaptionPage(const std::string&, int32_t, int32_t) override {}
  void ShowGeneDupsTree(std::unique_ptr<TAnalysisInfo>& Info) override { Shown = std::move(Info); }
  std::unique_ptr<TAnalysisInfo> Shown;

 private:
  IResultDisplay* FPrevious;
};

// Runs the launched thread to its end (the wizard made it but did not start it).
void RunLaunched(TGeneDuplicationsWizard& W, bool StopFirst = false) {
  TGeneDuplicationThread* T = W.LaunchedThread();
  ASSERT_NE(T, nullptr);
  T->FreeOnTerminate = false;
  if (StopFirst) T->Terminate();
  T->Start();
  T->WaitFor();
  delete T;
}

struct TWalk {
  test::TTempDir Dir;
  TScopedRecordingFileDialogs Files;
  TScopedRecordingDialogs Dialogs;
  TResultRecorder Results;
  TScriptedHost Host;
  TGeneDuplicationsWizard Wizard{Host};
  TWalk() { Wizard.DeferStart = true; }
  std::string Write(const std::string& Name, const std::string& Text) {
    const std::string F = Dir / Name;
    std::ofstream(F) << Text;
    return F;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> M;
    for (const auto& D : Dialogs.Shown()) M.push_back(D.Msg);
    return M;
  }
};

TEST(GeneDupWizardSteps, MoveForwardAsTheTreesAllow) {
  struct TCase {
    TGDProcessStep From;
    bool Skip, GeneRooted, UsingSpecies, SpeciesRooted;
    TGDProcessStep To;
  };
  const TCase Cases[] = {
      {gdpsLoadGeneTree, false, false, false, false, gdpsMapSpecies},
      {gdpsMapSpecies, false, true, false, false, gdpsLoadSpeciesTree},
      // A rooted gene tree skips its rooting; an unrooted species tree is rooted next.
      {gdpsLoadSpeciesTree, false, true, true, true, gdpsLaunchAnalysis},
      {gdpsLoadSpeciesTree, false, true, true, false, gdpsRootSpeciesTree},
      {gdpsLoadSpeciesTree, false, false, true, false, gdpsRootGeneTree},
      {gdpsRootGeneTree, false, true, true, false, gdpsRootSpeciesTree},
      {gdpsRootGeneTree, false, true, false, false, gdpsLaunchAnalysis},
      {gdpsRootSpeciesTree, false, true, true, true, gdpsLaunchAnalysis},
      // Skips: no species tree, every rooting, an unrooted species tree.
      {gdpsLoadSpeciesTree, true, false, false, false, gdpsRootGeneTree},
      {gdpsLoadSpeciesTree, true, true, false, false, gdpsLaunchAnalysis},
      {gdpsRootGeneTree, true, false, true, false, gdpsRootSpeciesTree},
      {gdpsRootGeneTree, true, false, false, false, gdpsLaunchAnalysis},
      {gdpsRootSpeciesTree, true, true, true, false, gdpsLaunchAnalysis},
  };
  for (const TCase& C : Cases) {
    const TGDWizardFacts F{C.GeneRooted, C.UsingSpecies, C.SpeciesRooted};
    EXPECT_EQ(C.Skip ? StepAfterSkip(C.From, F) : NextStepAfter(C.From, F), C.To)
        << "from " << int(C.From) << (C.Skip ? " skipped" : "");
  }
  EXPECT_EQ(FirstStepFromTreeExplorer(true), gdpsLoadSpeciesTree);
  EXPECT_EQ(FirstStepFromTreeExplorer(false), gdpsMapSpecies);
}

TEST(GeneDupWizard, WalksFromAFileToTheFlaggedTreeWithASpeciesTree) {
  // ete3's reconciliation of this rooted gene tree with ((a,b),c).
  const auto Cases = test::GeneDupFixtures();
  const auto& C = Cases[4];
  ASSERT_EQ(C["gene"], "((A1,a2),(B1,C1));");
  TWalk W;
  W.Files.PushAnswer(W.Write("gene.nwk", C["gene"].get<std::string>()));
  ASSERT_TRUE(W.Wizard.LoadGeneTree());
  EXPECT_TRUE(W.Wizard.Facts().GeneTreeRooted);
  ASSERT_TRUE(W.Wizard.MapSpeciesNames());
  W.Files.PushAnswer(W.Write("species.nwk", "((A,B),C);"));
  ASSERT_TRUE(W.Wizard.LoadSpeciesTree());
  EXPECT_EQ(NextStepAfter(gdpsLoadSpeciesTree, W.Wizard.Facts()), gdpsLaunchAnalysis);
  ASSERT_TRUE(W.Wizard.LaunchGeneDuplicationThread());
  EXPECT_TRUE(W.Host.Hidden);
  RunLaunched(W.Wizard);
  EXPECT_TRUE(W.Messages().empty()) << W.Messages().front();
  ASSERT_TRUE(W.Results.Shown);
  const TTreeList& R = *W.Results.Shown->MyOriTreeList;
  ASSERT_EQ(R.NoOfTrees(), 1);
  EXPECT_EQ(Marked(R, 0, true), C["dups"].get<TLeafSets>());
  EXPECT_EQ(Marked(R, 0, false), C["specs"].get<TLeafSets>());
  EXPECT_TRUE(W.Results.Shown->UsedSpeciesTree());
  EXPECT_EQ(W.Results.Shown->InitialUsrOperation, dtdoGeneDupInference);
  // Named by the tree searched, whatever data are open beside it.
  EXPECT_EQ(std::filesystem::path(W.Results.Shown->DataFilename).filename(), "gene.nwk");
}

TEST(GeneDupWizard, AnUnrootedTreeWithoutSpeciesTreeGivesEveryBestRooting) {
  const auto Cases = test::GeneDupFixtures();
  const auto& C = Cases[6];  // 12 genes, no species tree
  ASSERT_TRUE(C["species"].is_null());
  TWalk W;
  // The same tree unrooted: the root's two branches joined in a trifurcation
  // leave the rootings as they were.
  W.Files.PushAnswer(W.Write("gene.nwk", C["gene"].get<std::string>()));
  ASSERT_TRUE(W.Wizard.LoadGeneTree());
  ASSERT_TRUE(W.Wizard.MapSpeciesNames());
  W.Wizard.SetUsingSpeciesTree(false);
  W.Wizard.SetGeneTreeRooted(false);  // the skipped rooting step
  ASSERT_TRUE(W.Wizard.LaunchGeneDuplicationThread());
  RunLaunched(W.Wizard);
  ASSERT_TRUE(W.Results.Shown);
  const TTreeList& R = *W.Results.Shown->MyOriTreeList;
  EXPECT_EQ(R.NoOfTrees(), static_cast<int32_t>(C["roots"].size()));
  for (int32_t T = 0; T < R.NoOfTrees(); ++T) EXPECT_EQ(R.Items(T)->NumGeneDups(), C["min"].get<int32_t>());
  EXPECT_TRUE(R.isRooted());
  EXPECT_FALSE(R.Items(0)->isBLen());
}

TEST(GeneDupWizard, TheRootingWindowsTreeIsSearchedAndACancelledRootingChangesNothing) {
  TWalk W;
  W.Files.PushAnswer(W.Write("gene.nwk", "(a1,a2,(b1,c1));"));
  ASSERT_TRUE(W.Wizard.LoadGeneTree());
  ASSERT_TRUE(W.Wizard.MapSpeciesNames());
  EXPECT_FALSE(W.Wizard.Facts().GeneTreeRooted);
  EXPECT_FALSE(W.Wizard.RootATree(true));  // cancelled
  EXPECT_FALSE(W.Wizard.Facts().GeneTreeRooted);
  W.Host.RootedNewick = "((a1,a2),(b1,c1));";
  ASSERT_TRUE(W.Wizard.RootATree(true));
  EXPECT_TRUE(W.Wizard.Facts().GeneTreeRooted);
  ASSERT_TRUE(W.Wizard.LaunchGeneDuplicationThread());
  RunLaunched(W.Wizard);
  ASSERT_TRUE(W.Results.Shown);
  // Species overlap on the user's rooting: only (a1,a2) shares a species.
  EXPECT_EQ(Marked(*W.Results.Shown->MyOriTreeList, 0, true), (TLeafSets{{"a1", "a2"}}));
  EXPECT_TRUE(Marked(*W.Results.Shown->MyOriTreeList, 0, false).empty());
}

TEST(GeneDupWizard, BadInputSaysWhyAndKeepsWhatWasLoaded) {
  TWalk W;
  W.Files.PushAnswer(W.Write("gene.nwk", "((a1,a2),z1);"));
  ASSERT_TRUE(W.Wizard.LoadGeneTree());
  ASSERT_TRUE(W.Wizard.MapSpeciesNames());
  // A broken gene tree file keeps the tree loaded before.
  W.Files.PushAnswer(W.Write("broken.nwk", "((a1,a2),(b1;"));
  EXPECT_FALSE(W.Wizard.LoadGeneTree());
  W.Files.PushAnswer(W.Dir / "missing.nwk");
  EXPECT_FALSE(W.Wizard.LoadGeneTree());
  EXPECT_EQ(W.Wizard.GeneTreeList()->NoOfOTUs(), 3);
  // A species tree without the gene tree's species z names it (any case).
  W.Files.PushAnswer(W.Write("species.nwk", "(A,B);"));
  EXPECT_FALSE(W.Wizard.LoadSpeciesTree());
  EXPECT_FALSE(W.Wizard.Facts().UsingSpeciesTree);
  const auto M = W.Messages();
  ASSERT_EQ(M.size(), 3u);
  EXPECT_EQ(M[0].rfind(MsgStepFailed + std::string("failed to parse gene tree"), 0), 0u) << M[0];
  EXPECT_EQ(M[1], MsgStepFailed + std::string(MsgGeneTreeMissing));
  EXPECT_EQ(M[2],
            MsgSpeciesTreeInvalid + std::string("A species from the gene tree is not found in the species tree: z"));
}

TEST(GeneDupWizard, AFailedSearchSaysWhyAndAnUnrootedSpeciesTreeIsRefused) {
  TWalk W;
  W.Files.PushAnswer(W.Write("gene.nwk", "((a1,a2),b1);"));
  ASSERT_TRUE(W.Wizard.LoadGeneTree());
  ASSERT_TRUE(W.Wizard.MapSpeciesNames());
  W.Files.PushAnswer(W.Write("species.nwk", "(a,b,c);"));
  ASSERT_TRUE(W.Wizard.LoadSpeciesTree());
  EXPECT_FALSE(W.Wizard.Facts().SpeciesTreeRooted);
  EXPECT_EQ(StepAfterSkip(gdpsRootSpeciesTree, W.Wizard.Facts()), gdpsLaunchAnalysis);
  ASSERT_TRUE(W.Wizard.LaunchGeneDuplicationThread());
  RunLaunched(W.Wizard);
  EXPECT_FALSE(W.Results.Shown);
  ASSERT_EQ(W.Messages().size(), 1u);
  EXPECT_EQ(W.Messages()[0], MsgGeneDupSearchFailed + std::string(MsgSpeciesTreeNotRooted));
}

// A descriptor that says when it is freed.
struct TWatchedInfo : TAnalysisInfo {
  explicit TWatchedInfo(bool& Freed) : FFreed(Freed) {}
  ~TWatchedInfo() override { FFreed = true; }
  bool& FFreed;
};

// A thread whose user presses Stop while every rooting is being searched.
class TStoppedThread : public TGeneDuplicationThread {
 public:
  TStoppedThread() : TGeneDuplicationThread(true) {}
  void OnProgress(int32_t Percent) override {
    if (Percent > 10) Terminate();
    TGeneDuplicationThread::OnProgress(Percent);
  }
};

TEST(GeneDupThread, AStopIsAStopAndLeavesTheGeneTreeAsGiven) {
  auto Genes = std::make_unique<TTreeList>();
  ASSERT_TRUE(Genes->ImportFromNewick("(((a1,b1),(a2,c1)),(b2,c2));"));
  for (int32_t I = 0; I < Genes->NoOfOTUs(); ++I) Genes->SetSpeciesName(I, SpeciesOf(Genes->GetOTUName(I)));
  auto* T = new TStoppedThread;
  T->FreeOnTerminate = false;
  T->Initialize(std::move(Genes), nullptr);
  T->Start();
  T->WaitFor();
  EXPECT_TRUE(T->IsSuccess);
  EXPECT_TRUE(T->Canceled());
  EXPECT_TRUE(T->ErrorMessage.empty());
  ASSERT_EQ(T->GeneTreeList()->NoOfTrees(), 1);
  EXPECT_EQ(T->GeneTreeList()->Items(0)->NumGeneDups(), 0);

  // The completion handler shows nothing, lets the Tree Explorer go and
  // frees the descriptor with its progress object.
  TScopedRecordingDialogs Dialogs;
  TResultRecorder Results;
  auto Explorer = std::make_shared<TExplorerLink>();
  bool Freed = false;
  auto Info = std::make_unique<TWatchedInfo>(Freed);
  auto Progress = std::make_unique<TRuntimeProgress>();
  TRuntimeProgress* Shown = Progress.get();
  Info->SetOwnedARP(std::move(Progress));
  Shown->SetThread(T);
  Shown->Show();
  OnGeneDupThreadDone(*T, std::move(Info), Explorer);
  EXPECT_TRUE(Freed) << "the descriptor and its progress window outlive a stopped search";
  EXPECT_TRUE(Dialogs.Shown().empty());
  EXPECT_FALSE(Results.Shown);
  EXPECT_EQ(Explorer->Ended, 1);
  delete T;
}

// A rooted tree's result is drawn into the window it came from, unless that
// window was closed while the search ran: then, as an unrooted tree's
// result, it opens in a window of its own.
TEST(GeneDupWizard, FromATreeExplorerARootedResultIsDrawnThereAnUnrootedOneOpensAnewBesideIt) {
  const struct {
    const char* Name;
    bool Rooted, ClosedWhileSearching, DrawnThere;
  } Cases[] = {
      {"rooted", true, false, true},
      {"unrooted", false, false, false},
      {"rooted, its window closed meanwhile", true, true, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TWalk W;
    auto Info = std::make_unique<TAnalysisInfo>();
    Info->MyOriTreeList = std::make_unique<TTreeList>();
    ASSERT_TRUE(Info->MyOriTreeList->ImportFromNewick(C.Rooted ? "((a1,a2),b1);" : "(a1,a2,b1);"));
    auto Explorer = std::make_shared<TExplorerLink>();
    W.Wizard.InitFromTreeExplorer(std::move(Info), Explorer);
    EXPECT_EQ(W.Wizard.Facts().GeneTreeRooted, C.Rooted);
    ASSERT_TRUE(W.Wizard.MapSpeciesNames());
    EXPECT_EQ(Explorer->Species, (std::vector<std::string>{"a1=a", "a2=a", "b1=b"}));
    ASSERT_TRUE(W.Wizard.LaunchGeneDuplicationThread());
    Explorer->Open = !C.ClosedWhileSearching;
    RunLaunched(W.Wizard);
    EXPECT_EQ(Explorer->Ended, 1);
    if (C.DrawnThere) {
      ASSERT_TRUE(Explorer->Drawn);
      EXPECT_EQ(Marked(*Explorer->Drawn, 0, true), (TLeafSets{{"a1", "a2"}}));
      // The window's caption says the rooted tree was searched as given.
      EXPECT_TRUE(Explorer->Searched.GeneTreeRooted);
      EXPECT_FALSE(Explorer->Searched.UsingSpeciesTree);
      EXPECT_FALSE(W.Results.Shown);
    } else {
      // The window it came from stays (or is gone), and nothing is drawn there.
      EXPECT_FALSE(Explorer->Drawn);
      ASSERT_TRUE(W.Results.Shown);
      ASSERT_NE(W.Results.Shown->MyOriTreeList, nullptr);
      if (C.Rooted) EXPECT_EQ(Marked(*W.Results.Shown->MyOriTreeList, 0, true), (TLeafSets{{"a1", "a2"}}));
    }
  }
}

}  // namespace
}  // namespace zova
