// The clone inference from the dispatcher to its results: the tumour window
// is a recording host, the options dialog answers OK, the run's thread works
// and its completion runs when the test pumps the main-thread queue.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <new>

#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/private_files.h"
#include "launch/launch_test_support.h"
#include "launch/tumivar_launcher.h"
#include "tumour/clone_data_parsers.h"
#include "tumour/tumivar_alignment.h"
#include "tumour/tumivar_host.h"
#include "tumour/tumivar_inference.h"
#include "tumour/tumivar_options.h"

namespace zova {
namespace {

// The run folders of clone inferences in the temporary folder.
std::set<std::string> RunFolders() {
  std::set<std::string> Folders;
  std::error_code Ec;
  for (const auto& Entry : std::filesystem::directory_iterator(GetTemp(), Ec))
    if (Entry.path().filename().string().rfind("zova-tumivar-", 0) == 0) Folders.insert(Entry.path().string());
  return Folders;
}

class TRecordingTumivarHost final : public ITumivarHost {
 public:
  const TTumorSampleProfileList* TumorSampleProfiles() const override { return Profiles.get(); }
  std::string DataFileName() const override { return "mixture.txt"; }
  TTumivarOptions ChosenOptions() const override { return Options; }
  uint64_t DataVersion() const override { return Version; }
  void TumivarResultsReady(std::unique_ptr<TTumivarResult> R) override {
    Result = std::move(R);
    if (OnResults) OnResults();
  }
  std::unique_ptr<TTumorSampleProfileList> Profiles;
  std::function<void()> OnResults;
  TTumivarOptions Options;
  uint64_t Version = 0;
  std::unique_ptr<TTumivarResult> Result;
};

class TumivarLaunch : public test::LaunchTest {
 protected:
  void SetUp() override {
    test::LaunchTest::SetUp();
    FPreviousHost = SetTumivarHost(&Host);
    FPreviousPrompt = SetTumivarOptionsPrompt([] { return mrOk; });
    TDefaultCloneDataParser parser;
    parser.SetInputDataFile(std::string(ZOVA_TEST_DATA_DIR) + "/tumour/clone_mixture_read_counts.txt");
    std::string msg;
    ASSERT_TRUE(parser.Parse(msg)) << msg;
    Host.Profiles = parser.GetTumorSampleProfiles();
  }
  void TearDown() override {
    SetTumivarOptionsPrompt(std::move(FPreviousPrompt));
    SetTumivarHost(FPreviousHost);
    test::LaunchTest::TearDown();
  }
  // As the tumour window does: the samples' SNV alignment becomes the active data, then the request.
  // WhileRunning acts after the thread started, before its completion runs.
  void RunClones(int TimeoutMs = 30000, const std::function<void()>& WhileRunning = {}) {
    TTumivarAlignment alignment;
    alignment.Initialize(*Host.Profiles);
    alignment.RemoveDuplicates();
    std::vector<std::pair<std::string, std::string>> seqs;
    for (size_t i = 0; i < alignment.Names().size(); ++i)
      seqs.push_back({alignment.Names()[i], alignment.Sequences()[i]});
    LoadSequences(seqs);
    Dialog->SetScript([](TAnalysisPrefs& P) { return test::ApplyChoices(P, {}); });
    const size_t shown = Recorder.Count() + Dialogs.Shown().size();
    Perform({ppInfer, ppMP, ppAncSeq, ppFindClones});
    if (WhileRunning) WhileRunning();
    WaitUntil([&] { return Recorder.Count() + Dialogs.Shown().size() > shown; }, TimeoutMs);
  }
  TRecordingTumivarHost Host;
  ITumivarHost* FPreviousHost = nullptr;
  TTumivarOptionsPrompt FPreviousPrompt;
};

TEST_F(TumivarLaunch, ARunOpensTheCloneTreeAndHandsTheClonesToTheWindow) {
  RunClones();
  for (const auto& m : Messages()) ADD_FAILURE() << m;
  ASSERT_EQ(Recorder.Trees.size(), 1u);
  EXPECT_EQ(Recorder.Trees[0].Call, "ShowTumivarResults");
  const TAnalysisInfo& info = *Recorder.Trees[0].Info;
  ASSERT_NE(info.MyOriTreeList, nullptr);
  EXPECT_TRUE(info.MyOriTreeList->isRooted());
  EXPECT_EQ(info.MyOriTreeList->GetOTUName(0), "Normal");
  // The display's states are the clones' genotypes over the tree's taxa.
  EXPECT_EQ(info.MyOtuNames[0], "Normal");
  EXPECT_EQ(info.NoOfSeqs, info.MyOriTreeList->NoOfOTUs());
  EXPECT_EQ(info.NoOfSites, 30);
  EXPECT_EQ(info.MySiteData.Count(), info.NoOfSeqs);
  ASSERT_NE(Host.Result, nullptr);
  EXPECT_EQ(Host.Result->Frequencies->Count(), 6);
  EXPECT_GE(Host.Result->Clones.Count(), 3);
  // The window keeps how the tree was shown, to show it so again.
  ASSERT_NE(Host.Result->CloneTreeDisplay, nullptr);
  const TAnalysisInfo& again = *Host.Result->CloneTreeDisplay;
  ASSERT_NE(again.MyOriTreeList, nullptr);
  EXPECT_EQ(again.MyOriTreeList->NoOfOTUs(), info.MyOriTreeList->NoOfOTUs());
  EXPECT_EQ(again.NoOfSites, info.NoOfSites);
  EXPECT_EQ(again.MySiteData.Count(), info.NoOfSeqs);
  // Each row holds the sites and then one zero cell, in the run's rows and
  // in the copy the window keeps.
  for (const TAnalysisInfo* d : {&info, &again})
    for (int32_t t = 0; t < d->MySiteData.Count(); ++t) {
      const uint8_t* row = d->MySiteData.Row(t);
      EXPECT_EQ(row[d->NoOfSites], 0) << "row " << t;
      EXPECT_TRUE(std::all_of(row, row + d->NoOfSites, [](uint8_t c) { return c != 0; })) << "row " << t;
    }
  ASSERT_NE(again.MyTreePack, nullptr);
  EXPECT_EQ(again.MyTreePack->RandomAddReps, info.MyTreePack->RandomAddReps);
}

// The tumour window makes the clone sequences the active data when the
// results arrive, which frees the samples' alignment the run began with:
// the display's taxon records must be the clone tree's own by then.
TEST_F(TumivarLaunch, TheDisplaysTaxaAreTheClonesOwnWhenTheWindowReplacesTheData) {
  Host.OnResults = [this] {
    std::vector<std::pair<std::string, std::string>> clones;
    for (int32_t c = 0; c < Host.Result->Clones.Count(); ++c)
      clones.push_back({Host.Result->Clones.GetItems(c)->Name, Host.Result->Clones.GetItems(c)->Genotype});
    LoadSequences(clones);
  };
  RunClones();
  for (const auto& m : Messages()) ADD_FAILURE() << m;
  ASSERT_EQ(Recorder.Trees.size(), 1u);
  const TAnalysisInfo& info = *Recorder.Trees[0].Info;
  ASSERT_EQ(static_cast<int32_t>(info.MyUsedOtuInfos.size()), info.MyOriTreeList->NoOfOTUs());
  for (int32_t i = 0; i < info.MyOriTreeList->NoOfOTUs(); ++i) {
    ASSERT_NE(info.MyUsedOtuInfos[i], nullptr);
    EXPECT_EQ(info.MyUsedOtuInfos[i]->GetName(), info.MyOtuNames[i]);
  }
}

// A failure while the results are handed over is said in plain words,
// never as the library's own text.
TEST_F(TumivarLaunch, AFailureShowingTheResultsSaysWhatFailed) {
  // A temporary folder of this test's own: other test programs running
  // side by side make and remove run folders of their own.
  const std::filesystem::path Own =
      std::filesystem::temp_directory_path() / ("zova-tumivar-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(Own);
  const char* OldTmp = std::getenv("TMPDIR");
  const std::string Saved = OldTmp ? OldTmp : "";
  ::setenv("TMPDIR", Own.c_str(), 1);
  struct TRestore {
    const char* Old;
    std::string Saved;
    std::filesystem::path Own;
    ~TRestore() {
      if (Old) ::setenv("TMPDIR", Saved.c_str(), 1);
      else ::unsetenv("TMPDIR");
      std::error_code Ec;
      std::filesystem::remove_all(Own, Ec);
    }
  } Restore{OldTmp, Saved, Own};
  const std::set<std::string> Before = RunFolders();
  ASSERT_TRUE(Before.empty());
  Host.OnResults = [] { throw std::bad_alloc(); };
  RunClones();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0],
            "The results of the Tumivar analysis could not be shown: " + UserErrorText(std::bad_alloc()));
  // The run succeeded: its exchange files go all the same.
  EXPECT_EQ(RunFolders(), Before);
}

// A run that ends after the window opened other read counts shows nothing
// of its clones there (neither the window's pages nor a clone tree), says
// why.
TEST_F(TumivarLaunch, ARunOfReadCountsReplacedMeanwhileShowsNothing) {
  RunClones(30000, [this] { Host.Version = 7; });
  EXPECT_EQ(Host.Result, nullptr);
  EXPECT_TRUE(Recorder.Trees.empty());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].rfind("The clone inference ended after another read counts file was opened.", 0), 0u)
      << Messages()[0];
}

TEST_F(TumivarLaunch, TooFewSamplesStopBeforeAnyThread) {
  // Two tumours and the normal sample: three sequences.
  auto two = std::make_unique<TTumorSampleProfileList>();
  for (int32_t i = 0; i < 2; ++i) {
    auto p = std::make_unique<TTumorSampleProfile>();
    p->Assign(Host.Profiles->GetTumorSampleProfile(i + 1));
    two->Add(std::move(p));
  }
  Host.Profiles = std::move(two);
  RunClones(5000);
  EXPECT_TRUE(Recorder.Trees.empty());
  ASSERT_FALSE(Messages().empty());
  // The parsimony options refuse three sequences before the clone checks do.
  EXPECT_NE(Messages().back().find("At least 4 taxa"), std::string::npos) << Messages().back();
  EXPECT_EQ(Host.Result, nullptr);
}

TEST(TumivarDone, FailureTextIsTheLastLinesLastFirst) {
  TStringList log;
  for (const char* l : {"a", "b", "c", "d", "e", "f", "g"}) log.Add(l);
  EXPECT_EQ(TTumivarDone::GetLastLinesOfMessages(log, 5), "g\nf\ne\nd\nc\n");
  EXPECT_EQ(TTumivarDone::GetLastLinesOfMessages(TStringList(), 5), "");
}

}  // namespace
}  // namespace zova
