#include "analysis/analysis_info.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "analysis/analysis_settings.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/process_pack.h"
#include "analysis/tree_pack.h"
#include "analysis_test_support.h"
#include "common/errors.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "data/tree_taxa_groups.h"
#include "likelihood/model_info.h"
#include "platform/reports_progress.h"
#include "scratch_dir.h"
#include "trees/calibration_records.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using test_analysis::MakePack;
using test_analysis::TScopedActiveData;

class TRecordingProgress : public IRuntimeProgress {
 public:
  void SetProgress(int32_t) override {}
  void UpdateRunStatusInfo(const std::string& Name, const std::string& Value) override {
    Rows.push_back(Name + "=" + Value);
  }
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return Cancelled; }
  void Show() override {}
  void Hide() override {}
  bool GetUserCancelled() const override { return Cancelled; }
  void Refresh() override { ++Refreshes; }
  std::string GetDataTitle() const override { return "my data"; }
  void SetProgressDelegate(IReportsProgress* Delegate) override { this->Delegate = Delegate; }
  std::vector<std::string> Rows;
  int Refreshes = 0;
  bool Cancelled = false;
  IReportsProgress* Delegate = nullptr;
};

class TRecordingReporter : public IReportsProgress {
 public:
  bool ProgressCheckCancel(int32_t) override { return false; }
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  bool ProgressAndStatusInfoCheckCancel(int32_t, const std::string&) override { return false; }
  void UpdatePercentProgress(int32_t) override {}
  void SetProgress(int32_t) override {}
};

TEST(AnalysisInfoTest, NewDescriptorDefaults) {
  TAnalysisInfo a;
  EXPECT_EQ(a.NumberOfThreads, 1);
  EXPECT_EQ(a.NumStartingMpTrees, 1);
  EXPECT_EQ(a.SessionVersion, 1210);
  EXPECT_EQ(a.RecordVersion, 4);
  EXPECT_EQ(a.ClockType, ctUnknown);
  EXPECT_EQ(a.ClockLevel, clUnknown);
  EXPECT_EQ(a.GetMyProcessPack(), nullptr);
  EXPECT_TRUE(a.AnalysisSettings.empty());
  EXPECT_EQ(a.NoOfTaxa(), 0);
  EXPECT_EQ(a.SiteCoverage(), -1);
  EXPECT_EQ(a.GeneDupsRootIndex(), -1);
  EXPECT_FALSE(a.IsGeneDupsTree());
  EXPECT_EQ(a.NumCalibrations(), 0);
  EXPECT_EQ(a.MaxRateRatio, 20);
  EXPECT_EQ(a.GetTargetPrecisionStdDev(), 2.5);
  EXPECT_NE(a.AnalysisSummary, nullptr);
  EXPECT_EQ(a.OperatingSystem(), "Linux");
  EXPECT_EQ(a.MLRatesCaption(), "N/A");
}

TEST(AnalysisInfoTest, RequestLinkFollowsTheRequestsLife) {
  auto pack = MakePack({ppInfer, ppML});
  auto a = std::make_unique<TAnalysisInfo>(dtdoMLTree, pack.get());
  EXPECT_EQ(a->GetMyProcessPack(), pack.get());
  EXPECT_EQ(a->InitialUsrOperation, dtdoMLTree);
  pack.reset();  // the request goes first
  EXPECT_EQ(a->GetMyProcessPack(), nullptr);
  a.reset();

  auto pack2 = MakePack({ppInfer, ppML});
  auto b = std::make_unique<TAnalysisInfo>(dtdoMLTree, pack2.get());
  pack2->AnalysisInfo = b.get();
  b.reset();  // the descriptor goes first: the request no longer points at it
  EXPECT_FALSE(pack2->HasLinkedInfos());
  EXPECT_EQ(pack2->AnalysisInfo, nullptr);

  TAnalysisInfo c(dtdoMLTree, nullptr);
  TProcessPack other;
  c.SetMyProcessPack(pack2.get());
  try {
    c.ProcessPackFreedNotify(other);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Unexpected sender in ProcessPackFreedNotify");
  }
  c.SetMyProcessPack(nullptr);
  EXPECT_FALSE(pack2->HasLinkedInfos());
}

// A launcher links a frame descriptor and the run's own to one request and
// then unlinks the frame: the run's descriptor must still learn that the
// request went, or it would write into the freed request when it goes.
TEST(AnalysisInfoTest, EveryDescriptorOfARequestLearnsThatItWent) {
  auto pack = MakePack({ppInfer, ppML});
  TAnalysisInfo run(dtdoMLTree, pack.get());
  {
    TAnalysisInfo frame(dtdoMLTree, pack.get());
    frame.SetMyProcessPack(nullptr);
  }
  EXPECT_TRUE(pack->HasLinkedInfos());
  pack.reset();
  EXPECT_EQ(run.GetMyProcessPack(), nullptr);
}

// A thread of the test that runs Work and says what it came to: Parked
// while it waits for Lock (a futex wait on the lock's word, as the system
// shows the thread's call), Done once Work has returned.
class TLockWatchedThread {
 public:
  enum class TState { Parked, Done };
  explicit TLockWatchedThread(std::function<void()> Work)
      : FThread([this, Work = std::move(Work)] {
          FTid.store(static_cast<int64_t>(syscall(SYS_gettid)));
          Work();
          FDone.store(true);
        }) {}
  ~TLockWatchedThread() { FThread.join(); }
  // Waits until the thread parks on Lock or has done its work.
  TState WaitParkedOn(std::recursive_mutex& Lock) const {
    while (FTid.load() == 0) std::this_thread::yield();
    const std::string file = "/proc/self/task/" + std::to_string(FTid.load()) + "/syscall";
    const auto word = reinterpret_cast<uintptr_t>(Lock.native_handle());
    while (!FDone.load()) {
      std::ifstream in(file);
      long call = -1;
      std::string address;
      if (in >> call >> address && call == SYS_futex && std::stoull(address, nullptr, 16) == word)
        return TState::Parked;
      std::this_thread::yield();
    }
    return TState::Done;
  }

 private:
  std::atomic<int64_t> FTid{0};
  std::atomic<bool> FDone{false};
  std::thread FThread;
};

// A run's descriptor may be released on its worker while the request it is
// linked to goes away on the main thread (a stopped run whose command has
// returned): both sides end without touching what the other freed, and a
// descriptor told of the request's runs may be released by what it is told.
// The two orders are driven one step at a time first: the side that comes
// second finds the first inside the links' lock (the test holds it for that
// side) and must wait there until it is done, then find what it left;
// either side going on without the lock parks nowhere and fails. The
// rounds after them are for ThreadSanitizer (scripts/sanitize.sh thread).
TEST(AnalysisInfoTest, ARunReleasedOnItsWorkerWhileItsRequestGoesIsSafe) {
  for (const bool requestFirst : {true, false}) {
    SCOPED_TRACE(requestFirst ? "the request is going when the run is released"
                              : "the run is being released when the request goes");
    auto pack = MakePack({ppInfer, ppNJ});
    auto run = std::make_unique<TAnalysisInfo>(dtdoNJTree, pack.get());
    auto other = std::make_unique<TAnalysisInfo>(dtdoNJTree, pack.get());
    const std::shared_ptr<TPackLinks> links = pack->Links();
    if (requestFirst) {
      // The test stands in the request's going (its lock held here); the
      // run's release must wait, then find the request gone.
      links->Lock.lock();
      TLockWatchedThread worker([&run] { run.reset(); });
      ASSERT_EQ(worker.WaitParkedOn(links->Lock), TLockWatchedThread::TState::Parked)
          << "the run was released while its request was going";
      pack.reset();  // the same thread: the lock is taken again
      links->Lock.unlock();
    } else {
      // A thread of the test stands in the run's release (the lock held
      // there, the run then released inside it); the request's going must
      // wait, then tell only the run that is left.
      std::atomic<int> step{0};
      TLockWatchedThread releaser([&] {
        std::lock_guard<std::recursive_mutex> hold(links->Lock);
        step.store(1);
        while (step.load() != 2) std::this_thread::yield();
        run.reset();
      });
      while (step.load() != 1) std::this_thread::yield();
      TLockWatchedThread goer([&pack] { pack.reset(); });
      const TLockWatchedThread::TState goerState = goer.WaitParkedOn(links->Lock);
      step.store(2);
      ASSERT_EQ(goerState, TLockWatchedThread::TState::Parked) << "the request went while its run was being released";
    }
    EXPECT_EQ(other->GetMyProcessPack(), nullptr);
    EXPECT_EQ(links->Pack, nullptr);
    EXPECT_TRUE(links->Infos.empty());
  }
  for (int Round = 0; Round < 200; ++Round) {
    auto pack = MakePack({ppInfer, ppNJ});
    auto run = std::make_unique<TAnalysisInfo>(dtdoNJTree, pack.get());
    auto other = std::make_unique<TAnalysisInfo>(dtdoNJTree, pack.get());
    std::thread worker([&run] { run.reset(); });
    pack.reset();
    worker.join();
    EXPECT_EQ(other->GetMyProcessPack(), nullptr);
  }
  auto pack = MakePack({ppInfer, ppNJ});
  auto first = std::make_unique<TAnalysisInfo>(dtdoNJTree, pack.get());
  auto second = std::make_unique<TAnalysisInfo>(dtdoNJTree, pack.get());
  int Told = 0;
  pack->ForEachLinkedInfo([&](TAnalysisInfo& Info) {
    ++Told;
    // Telling the first run ends both (as a stop may end a run at once).
    if (&Info == first.get()) second.reset();
  });
  EXPECT_EQ(Told, 1);
  first.reset();
  EXPECT_FALSE(pack->HasLinkedInfos());
}

struct TElement : IWorkflowElement {
  TWorkflowElementFinishedCallBack ElementFinishedCallback() const override {
    return [this](void*) { ++Calls; };
  }
  mutable int Calls = 0;
};

TEST(AnalysisInfoTest, WorkflowRequestsHandOverCallbackAndProgressReceiver) {
  TElement element;
  TRecordingReporter workflowProgress;
  TRecordingProgress window;
  auto pack = MakePack({ppInfer, ppML});
  pack->WorkflowElement = &element;
  pack->IsWorkflowPack = true;
  pack->ProgressDelegate = &workflowProgress;
  TAnalysisInfo a(dtdoMLTree, pack.get());
  ASSERT_TRUE(a.WorkflowElementFinishedCallback);
  a.WorkflowElementFinishedCallback(nullptr);
  EXPECT_EQ(element.Calls, 1);
  a.SetARP(&window);
  EXPECT_EQ(window.Delegate, &workflowProgress);
  EXPECT_EQ(a.DataTitle(), "my data");
}

// A stop asked for is reported by every progress update, also between refreshes.
TEST(AnalysisInfoTest, ProgressUpdatesReportAStop) {
  TAnalysisInfo a;
  EXPECT_FALSE(a.UpdateProgress(10, "Status"));  // no window
  TRecordingProgress p;
  a.SetARP(&p);
  EXPECT_FALSE(a.UpdateProgress(10, "Status"));
  EXPECT_FALSE(a.UpdateProgress(20, "Status"));  // within 50 ms: not shown
  EXPECT_EQ(p.Rows, std::vector<std::string>{"Status=10%"});
  EXPECT_EQ(p.Refreshes, 1);
  p.Cancelled = true;
  EXPECT_TRUE(a.UpdateProgress(30, "Status"));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_TRUE(a.UpdateProgress(40, "Status"));
  EXPECT_EQ(p.Rows.back(), "Status=40%");
}

TEST(AnalysisInfoTest, QueriesAndSetters) {
  TAnalysisInfo a;
  a.SetTargetPrecisionStdDev(1.0000000000001);
  EXPECT_EQ(a.GetTargetPrecisionStdDev(), 1.0000000000001);
  a.SetTargetPrecisionStdDev(2.5);
  try {
    a.SetTargetPrecisionStdDev(2);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "invalid target precision std dev. Must be 1 or 2.5 but got 2.00");
  }
  EXPECT_EQ(a.GetTargetPrecisionStdDev(), 2.5);

  try {
    (void)a.isAminoAcid();
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "AnalysisInfo is missing packs");
  }
  a.InitialUsrOperation = dtdoVelocronBLens;
  EXPECT_FALSE(a.isAminoAcid());

  a.MyDistPack = std::make_unique<TDistPack>();
  a.MyDistPack->AddType(gdAmino);
  a.NoOfSeqs = 100;
  a.NoOfSites = 100;
  EXPECT_FALSE(a.IsLargeDataForML());
  a.NoOfSites = 101;  // 10100 cells
  EXPECT_TRUE(a.IsLargeDataForML());
  a.MyDistPack->Clear();
  a.MyDistPack->AddType(gdOneNuc);
  a.NoOfSites = 500;  // 50000 cells
  EXPECT_FALSE(a.IsLargeDataForML());
  a.NoOfSeqs = 1;
  a.NoOfSites = 50001;
  EXPECT_TRUE(a.IsLargeDataForML());

  a.SubsetOptions.Include(dsoPartialDeletion);
  a.MySiteCoverage = 95;
  EXPECT_EQ(a.SiteCoverage(), 95);
  EXPECT_EQ(a.SiteCoverageReverse(), 5);
  a.PercentSitesPerSubSample = 12.6;
  EXPECT_EQ(a.PercentSitesPerSubSampleStr(), "13%");

  a.SetNumGeneDups(3);
  EXPECT_TRUE(a.IsGeneDupsTree());
  EXPECT_TRUE(a.GeneDupsFound());
  EXPECT_EQ(a.GeneDupsRootIndex(), -1);

  a.InitialUsrOperation = dtdoEpML;
  EXPECT_TRUE(a.TreeNeedsRootedOnOutgroup(dtdoEpML));
  a.KeepUserTreeTimes = true;
  EXPECT_FALSE(a.TreeNeedsRootedOnOutgroup(dtdoEpML));
  a.UserTreeFile = "/data/trees/t.nwk";
  EXPECT_EQ(a.UserTreeFileNameOnly(), "t.nwk");
}

TEST(AnalysisInfoTest, FocalSequenceOfEvolutionaryProbabilities) {
  TAnalysisInfo a;
  a.MyOtuNames.Add("a");
  a.MyOtuNames.Add("b");
  a.EpFocalSequenceName = "c";
  EXPECT_THROW((void)a.GetEPFocalSequence(), EZovaError);
  a.EpFocalSequenceName = "b";
  EXPECT_THROW((void)a.GetEPFocalSequence(), EZovaError);
  a.GetSeqStrings().Add("AAA");
  a.GetSeqStrings().Add("CCC");
  EXPECT_EQ(a.GetEPFocalSequence(), "CCC");
  EXPECT_EQ(a.NoOfTaxa(), 2);
  EXPECT_EQ(a.OrigNumSites(), 3);
}

struct TServiceData : TChronoraTaxonDataBase {
  explicit TServiceData(int v) : Value(v) {}
  std::unique_ptr<TChronoraTaxonDataBase> Clone() const override { return std::make_unique<TServiceData>(Value); }
  int Value;
};

TEST(AnalysisInfoTest, PerTaxonServiceData) {
  TAnalysisInfo a;
  for (const char* n : {"a", "b", "c", "d", "e"}) a.MyOtuNames.Add(n);
  a.SetMyChronoraTaxonData(2, nullptr);
  EXPECT_FALSE(a.HasChronoraData());
  TServiceData d(7);
  a.SetMyChronoraTaxonData(4, &d);
  EXPECT_EQ(a.ChronoraTaxonDataCount(), 1);
  d.Value = 8;
  EXPECT_EQ(dynamic_cast<const TServiceData*>(a.GetChronoraTaxonData(4))->Value, 7);
  EXPECT_THROW(a.SetMyChronoraTaxonData(5, &d), EZovaError);
  a.SetMyChronoraTaxonData(4, nullptr);
  EXPECT_FALSE(a.HasChronoraData());
}

TEST(AnalysisInfoTest, AssignCopiesTheRunAndOwnsItsCopies) {
  // Hooks stay for the process: registered once, so that a repeated run
  // neither counts twice nor calls a hook holding a finished run's counter.
  static int hookCalls = 0;
  static const bool hooked = [] {
    AddAnalysisInfoCopyHook([](const TAnalysisInfo&, TAnalysisInfo&) { ++hookCalls; });
    return true;
  }();
  ASSERT_TRUE(hooked);
  const int callsBefore = hookCalls;
  TAnalysisInfo src;
  TOtuInfo t1, t2;
  t1.SetName("t1");
  t2.SetName("t2");
  src.SetMyOtuInfos({&t1, &t2});
  src.MyOtuNames.Add("t1");
  src.MyOtuNames.Add("t2");
  src.NoOfSeqs = 2;
  src.MyDistPack = std::make_unique<TDistPack>();
  src.MyDistPack->AddType(gdOneNuc);
  src.MyTreePack = std::make_unique<TTreePack>();
  src.MyTreePack->AddType(ttNJ);
  src.MyOriD = TDistanceMatrix(2, true);
  src.MyOriD[1][0] = src.MyOriD[0][1] = 0.25;
  src.SetCalibrations(std::make_unique<TCalibrations>());
  src.SubsetOptions.Include(dsoUseNuc);
  src.SetMyBootReps(100);
  TStringList seqs{"AC", "AG"};
  src.MySeqStrings = &seqs;

  TAnalysisInfo copy;
  copy.Assign(src);
  ASSERT_EQ(copy.MyUsedOtuInfos.size(), 2u);
  EXPECT_NE(copy.MyUsedOtuInfos[0], &t1);
  EXPECT_EQ(copy.MyUsedOtuInfos[1]->GetName(), "t2");
  EXPECT_NE(copy.MyDistPack.get(), src.MyDistPack.get());
  EXPECT_TRUE(copy.MyDistPack->DoesContain(gdOneNuc));
  EXPECT_TRUE(copy.MyTreePack->DoesContain(ttNJ));
  EXPECT_EQ(copy.MyOriD[1][0], 0.25);
  EXPECT_EQ(copy.Calibrations, nullptr);  // an empty source list gives none
  EXPECT_TRUE(copy.SubsetOptions.Contains(dsoUseNuc));
  EXPECT_EQ(copy.GetMyBootReps(), 100);
  ASSERT_NE(copy.MySeqStrings, nullptr);
  EXPECT_NE(copy.MySeqStrings, &seqs);
  EXPECT_EQ(copy.MySeqStrings->ToVector(), seqs.ToVector());
  EXPECT_EQ(copy.GetARP(), nullptr);
  EXPECT_EQ(hookCalls - callsBefore, 1);

  auto cals = std::make_unique<TCalibrations>();
  cals->Add(std::make_unique<TCalibrationTime>());
  src.SetCalibrations(std::move(cals));
  TAnalysisInfo copy2;
  copy2.Assign(src);
  ASSERT_NE(copy2.Calibrations, nullptr);
  EXPECT_NE(copy2.Calibrations, src.Calibrations);
  EXPECT_EQ(copy2.NumCalibrations(), 1);
  copy2.DeleteUsedOtuInfo(0);
  EXPECT_EQ(copy2.MyUsedOtuInfos.size(), 1u);
}

TEST(AnalysisInfoTest, TreeListBindsGroupsAndSpecies) {
  TAnalysisInfo a;
  auto list = std::make_unique<TTreeList>();
  for (const char* n : {"A", "B", "C"}) list->SetOTUName(list->OTUNameList().Count(), n);
  auto t = std::make_unique<TTreeData>(3, false, false, false);
  t->SetNode(0, 0, 1);
  t->SetNode(1, 3, 2);
  list->Add(std::move(t));
  a.SetMyOriTreeList(std::move(list));
  a.GroupInfo().SetIsOutgroupMember(2, true);
  EXPECT_EQ(a.GetOutgroupMembers(), (TBoolArray{0, 0, 1}));
  EXPECT_TRUE(a.OutgroupDefined());
  EXPECT_TRUE(a.IngroupDefined());
  EXPECT_EQ(a.NoOfTaxa(), 3);
}

TEST(AnalysisInfoTest, StrellQueryAndAugmentedMatrix) {
  const auto file = test::ScratchDir() / "zova_strell_query.fas";
  std::ofstream(file) << ">q1\nACGT\nTTGA\n";  // a query over two lines keeps both
  TStrellAnalysisInfo s;
  s.ReadTargetData(file.string());
  std::filesystem::remove(file);
  EXPECT_EQ(s.StrellTargetName, "q1");
  EXPECT_EQ(s.StrellTargetSequence, "ACGTTTGA");

  s.NoOfSeqs = 2;
  s.MyOtuNames.Add("a");
  s.MyOtuNames.Add("b");
  s.MyOriD = TDistanceMatrix(2, true);
  s.MyOriD[0][1] = s.MyOriD[1][0] = 0.5;
  s.TargetDistances = {0.1, 0.2};
  s.UpdateAugmentedMatrix();
  // The query is the last taxon: distances a-q 0.1, b-q 0.2, a-b 0.5.
  ASSERT_EQ(s.MyOriD.NoOfTaxa(), 3);
  EXPECT_EQ(s.MyOtuNames.ToVector(), (std::vector<std::string>{"b", "a", "q1"}));
  EXPECT_DOUBLE_EQ(s.MyOriD[2][0], 0.2);
  EXPECT_DOUBLE_EQ(s.MyOriD[2][1], 0.1);
  EXPECT_DOUBLE_EQ(s.MyOriD[0][1], 0.5);
  EXPECT_THROW(s.ComputePwDistances(), EZovaError);
}

TEST(AnalysisInfoTest, PublishedProperties) {
  TAnalysisInfo a;
  a.NoOfSeqs = 7;
  a.InitialUsrOperation = dtdoNJTree;
  a.ClockType = ctLocal;
  EXPECT_EQ(a.PublishedClassName(), "TAnalysisInfo");
  EXPECT_EQ(a.GetPublishedValue("NoOfSeqs")->Kind(), TPropertyKind::pkInteger);
  EXPECT_EQ(a.GetPublishedValue("NoOfSeqs")->AsInteger(), 7);
  EXPECT_EQ(a.GetPublishedValue("NumSitePatterns")->Kind(), TPropertyKind::pkInt64);
  // Enumerations give their member name, their ordinal and the ordinals of
  // the other members of their type (for "<" and ">" in templates).
  const TPublishedValue op = *a.GetPublishedValue("InitialUsrOperation");
  EXPECT_EQ(op.Kind(), TPropertyKind::pkEnumeration);
  EXPECT_EQ(op.AsText(), "dtdoNJTree");
  EXPECT_EQ(op.AsInteger(), dtdoNJTree);
  EXPECT_EQ(op.OrdinalOf("dtdoMLTree"), dtdoMLTree);
  EXPECT_EQ(op.OrdinalOf("DTDOMLTREE"), dtdoMLTree);
  EXPECT_EQ(op.OrdinalOf("noSuchKind"), -1);
  EXPECT_EQ(a.GetPublishedValue("ClockType")->AsText(), "ctLocal");
  EXPECT_EQ(a.GetPublishedValue("ClockType")->OrdinalOf("ctUnknown"), 2);
  EXPECT_EQ(a.GetPublishedValue("TargetPrecisionStdDev")->AsFloat(), 2.5);
  const TPublishedValue amino = *a.GetPublishedValue("isAminoAcid");  // no packs: no error
  EXPECT_EQ(amino.Kind(), TPropertyKind::pkBoolean);
  EXPECT_FALSE(amino.AsBoolean());
  EXPECT_EQ(amino.AsText(), "False");
  EXPECT_EQ(amino.OrdinalOf("true"), 1);
  EXPECT_EQ(a.GetPublishedValue("VelocronVarianceMethod")->AsText(), "vvmNone");
  EXPECT_FALSE(a.GetPublishedValue("NoSuchProperty").has_value());
  EXPECT_FALSE(a.GetPublishedValue("noofseqs").has_value());
  EXPECT_FALSE(a.PublishesProperty("noofseqs"));
  EXPECT_TRUE(a.PublishesProperty("NoOfSeqs"));
  const auto names = a.PublishedPropertyNames();
  EXPECT_GE(names.size(), 110u);
  for (const std::string& n : names) EXPECT_TRUE(a.GetPublishedValue(n).has_value()) << n;
}

}  // namespace
}  // namespace zova
