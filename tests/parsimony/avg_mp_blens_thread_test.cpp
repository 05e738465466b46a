// The averaged parsimony branch lengths on a worker: the lengths equal those
// computed on the user-interface thread, the paths dialog and the questions
// are asked on the user-interface thread, its two buttons do what they say
// ("Go To Next Site" ends the site with the paths found so far and the next
// site is enumerated afresh; "Continue At This Site" goes on to the whole
// enumeration), and a stop keeps exactly the sites finished before it.
#include "parsimony/avg_mp_blens_thread.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/char_codes.h"
#include "parsim_test_data.h"
#include "parsimony/parsim_info_services.h"
#include "platform/main_thread.h"
#include "platform/pumped_main_thread.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using namespace test;

struct TBLensRows {
  explicit TBLensRows(const std::vector<std::string>& BLensSeqs) {
    std::vector<const uint8_t*> Ptrs;
    for (const auto& S : BLensSeqs) {
      auto& R = Bytes.emplace_back();
      for (char c : S) R.push_back(NucToParsimMap(c));
    }
    for (const auto& R : Bytes) Ptrs.push_back(R.data());
    Maps = TParsimMapRows::FromBytes(Ptrs, static_cast<int32_t>(BLensSeqs.front().size()));
  }
  std::vector<std::vector<uint8_t>> Bytes;
  TParsimMapRows Maps;
};

// Answers the paths dialog with one button and records where it was asked.
struct TScriptedPaths {
  TModalResult Answer = mrOk;
  std::vector<std::thread::id> AskedOn;
  TEvoPathsDialogFactory Previous;
  explicit TScriptedPaths(TModalResult A) : Answer(A) {
    Previous = SetEvoPathsDialogFactory([this] {
      struct TDialog : IEvoPathsDialog {
        TScriptedPaths* Owner;
        explicit TDialog(TScriptedPaths* O) : Owner(O) {}
        TEvoPathsAnswer ShowModal(int32_t N) override {
          Owner->AskedOn.push_back(std::this_thread::get_id());
          return {Owner->Answer, N, true};
        }
      };
      return std::make_unique<TDialog>(this);
    });
  }
  ~TScriptedPaths() { SetEvoPathsDialogFactory(Previous); }
};

// A progress window that only keeps the Stop flag; OnSite runs when a
// site's row is written (on the worker).
struct TBLensProgressStub : IRuntimeProgress {
  std::function<void(const std::string&)> OnSite;
  void SetProgress(int32_t) override {}
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    if (Name == "Current Site " && OnSite) OnSite(Value);
  }
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override {}
  void Hide() override {}
};

// Three sites on ((0,1),(2,3)): one of each base (several reconstructions
// of three changes), then two sites with one reconstruction of one change.
const std::vector<std::string> BLensSeqs = {"AAC", "CAC", "GTA", "TTA"};

std::vector<double> BLensOnThisThread(const TBLensRows& R, const TTreeData& T, int32_t NoOfSites, int32_t Limit) {
  TComputeParsimInfo C;
  C.SetNucData(true);
  C.NoOfSites = NoOfSites;
  C.SetSeqs(R.Maps);
  C.SetTreeData(T);
  C.InitialMaxPathsToExplore = Limit;
  std::vector<double> L;
  C.ComputeAvgMPBLens(L);
  return L;
}

std::unique_ptr<TTreeData> BLensFourTaxa() {
  auto T = std::make_unique<TTreeData>(4, false, false, false);
  T->SetNode(0, 0, 1);
  T->SetNode(1, 2, 3);
  T->SetNode(2, 4, 5);
  return T;
}

class AvgMPBLensThread : public ::testing::Test {
 protected:
  void SetUp() override { FPrevious = SetMainThread(&Main); }
  void TearDown() override { SetMainThread(FPrevious); }
  TPumpedMainThread Main;
  TScopedRecordingDialogs Dialogs;

 private:
  IMainThread* FPrevious = nullptr;
};

TEST_F(AvgMPBLensThread, TheDialogsButtonsDoWhatTheySayAndAreAskedOnTheUserInterfaceThread) {
  const TBLensRows R(BLensSeqs);
  const auto T = BLensFourTaxa();
  struct TCase {
    const char* Name;
    TModalResult Answer;
    int32_t Limit;
  };
  for (const TCase& c : {TCase{"go to next site", mrAbort, 2}, TCase{"continue at this site", mrOk, 2}}) {
    SCOPED_TRACE(c.Name);
    std::vector<double> Reference;
    size_t Asked = 0;
    {
      TScriptedPaths Paths(c.Answer);
      Reference = BLensOnThisThread(R, *T, 3, c.Limit);
      Asked = Paths.AskedOn.size();
    }
    TScriptedPaths Paths(c.Answer);
    TBLensProgressStub Progress;
    TAvgMPBLensThread Thread(R.Maps, true, 3, *T, true);
    Thread.Progress = &Progress;
    Thread.MaxPathsBeforePrompt = c.Limit;
    Thread.Start();
    Thread.WaitFor();
    ASSERT_TRUE(Thread.IsSuccess) << Thread.GetLogText();
    EXPECT_FALSE(Thread.Stopped);
    EXPECT_EQ(Thread.SitesUsed, 3);
    EXPECT_EQ(Thread.BLens, Reference);
    ASSERT_FALSE(Paths.AskedOn.empty());
    for (const auto& Id : Paths.AskedOn) EXPECT_EQ(Id, std::this_thread::get_id());
    EXPECT_EQ(Paths.AskedOn.size(), Asked);
    // Only the first site has more reconstructions than the limit: "Go To
    // Next Site" asks once there, and the next sites run without a question;
    // "Continue" asks again every Limit reconstructions of that site.
    if (c.Answer == mrAbort) EXPECT_EQ(Asked, 1u);
    if (c.Answer == mrOk) EXPECT_GE(Asked, 2u);
  }
  // Continuing is the whole enumeration: the lengths without any limit, and
  // every site's average sums to its Fitch steps (3 + 1 + 1).
  {
    TScriptedPaths Paths(mrOk);
    const std::vector<double> Whole = BLensOnThisThread(R, *T, 3, 1000);
    EXPECT_TRUE(Paths.AskedOn.empty());
    TScriptedPaths Continue(mrOk);
    EXPECT_EQ(BLensOnThisThread(R, *T, 3, 2), Whole);
    double Sum = 0;
    for (double b : Whole) Sum += b;
    EXPECT_NEAR(Sum, 5.0, 1e-12);
  }
}

TEST_F(AvgMPBLensThread, AStopKeepsTheSitesFinishedBeforeIt) {
  const TAlignment A = ReadFasta(ParsimFixture("mpr_small.fasta"));
  std::ifstream F(ParsimFixture("mpr_sets.txt"));
  std::string Newick;
  std::getline(F, Newick);
  const auto Tree = ReadNewick(Newick, A.Names);
  const TBLensRows R(A.Seqs);
  const int32_t Sites = static_cast<int32_t>(A.Seqs.front().size());
  ASSERT_GT(Sites, 4);
  TBLensProgressStub Progress;
  TAvgMPBLensThread Thread(R.Maps, true, Sites, *Tree, true);
  // Stop confirmed while the fourth site is computed: it still counts.
  Progress.OnSite = [&](const std::string& Site) {
    if (Site == "4") Thread.Terminate();
  };
  Thread.Progress = &Progress;
  Thread.Start();
  Thread.WaitFor();
  ASSERT_TRUE(Thread.IsSuccess) << Thread.GetLogText();
  EXPECT_TRUE(Thread.Stopped);
  EXPECT_EQ(Thread.SitesUsed, 4);
  EXPECT_EQ(Thread.BLens, BLensOnThisThread(R, *Tree, 4, 50000000));
  ASSERT_EQ(Dialogs.Shown().size(), 1u);
  EXPECT_EQ(Dialogs.Shown()[0].Msg, "Only estimates from the first 4 sites will be used");
}

}  // namespace
}  // namespace zova
