// Every launcher whose work runs on a worker thread, started on one data
// set, then another file is opened or the data are closed at a random moment
// while it runs: the run ends (stopped, failed with a message, or shown) and
// what it shows names the taxa of the set it was started on, never those of
// the set opened since. Under AddressSanitizer a read of the freed set is
// reported; under ThreadSanitizer an unguarded read of the set being freed.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/seq_data_workers.h"
#include "launch/composition_threads.h"
#include "launch/launch_test_support.h"

namespace zova::test {
namespace {

// Sequences that differ from one another by about one site in ten, so that
// trees and models have something to fit; Amino gives protein letters.
std::vector<std::pair<std::string, std::string>> MakeSet(const std::string& Prefix, int32_t Taxa, int32_t Sites,
                                                         bool Amino, uint32_t Seed) {
  const std::string letters = Amino ? "ACDEFGHIKLMNPQRSTVWY" : "ACGT";
  std::mt19937 rng(Seed);
  std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
  std::uniform_int_distribution<int> change(0, 9);
  std::string root(static_cast<size_t>(Sites), 'A');
  for (char& c : root) c = letters[pick(rng)];
  std::vector<std::pair<std::string, std::string>> set;
  for (int32_t t = 0; t < Taxa; ++t) {
    std::string seq = root;
    for (char& c : seq)
      if (change(rng) == 0) c = letters[pick(rng)];
    set.emplace_back(Prefix + std::to_string(t), seq);
  }
  return set;
}

// A sanitizer build runs the fits many times slower, and a likelihood run
// takes Stop only between its steps (several seconds of a plain build).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int SanitizerSlowdown = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int SanitizerSlowdown = 10;
#else
constexpr int SanitizerSlowdown = 1;
#endif
#else
constexpr int SanitizerSlowdown = 1;
#endif

class DataChangeWhileRunning : public LaunchTest {
 public:
  // The analysis request of Types, the options answered with Choices.
  void Request(const std::vector<TProcessType>& Types, const TOptionChoices& Choices) {
    Dialog->SetScript([Choices](TAnalysisPrefs& P) { return ApplyChoices(P, Choices); });
    Perform(Types);
  }

 protected:
  // A set of the run's own, coding DNA or protein, installed as the launchers find it.
  void OpenOwn(bool Amino, bool Large) {
    LoadSequences(Large ? MakeSet("own", 1500, 3000, Amino, 7) : MakeSet("own", 60, 1500, Amino, 7));
    if (!Amino) {
      D_InputSeqData->SetIsCoding(true);
      D_InputSeqData->Initialize();
    }
  }
  // The change the main window makes: another file (other names) or none.
  void ChangeData(bool Close) {
    if (Close)
      FreeActiveSeqData();
    else
      LoadSequences(MakeSet("other", 60, 900, false, 11));
  }
  // Stop on every progress window still shown, until the run has ended: a
  // result is shown, or something is said and no progress window shows, or
  // the Stop ended the run before it had a result and its window is gone
  // (a tree search stopped half way has nothing to show).
  bool StopAndWaitForTheEnd() {
    return WaitUntil(
        [this] {
          bool showing = false, allGone = true;
          for (const auto& v : Views) {
            allGone = allGone && v->Gone;
            if (!v->Gone && v->Visible) {
              showing = true;
              if (v->Owner) v->Owner->SetStopButtonDown(true);
            }
          }
          // A shown result holds its progress object until its window takes it.
          return RunningSeqDataWorkers() == 0 &&
                 (Recorder.Count() > 0 || (!showing && !Dialogs.Shown().empty()) || (!Views.empty() && allGone));
        },
        60000 * SanitizerSlowdown);
  }
  // Each progress window: shown, hidden or gone.
  std::string ViewStates() const {
    std::string states;
    for (const auto& v : Views) states += v->Gone ? "gone " : v->Visible ? "shown " : "hidden ";
    return states;
  }
  // Whatever was shown that names the other set's taxa.
  std::vector<std::string> OtherTaxaShown() const {
    std::vector<std::string> found;
    for (const auto& [lines, title] : Recorder.TextPages)
      for (const std::string& line : lines)
        if (line.find("other") != std::string::npos) found.push_back(title + ": " + line);
    for (const auto& tree : Recorder.Trees)
      if (tree.Info)
        for (int32_t i = 0; i < tree.Info->MyOtuNames.Count(); ++i)
          if (tree.Info->MyOtuNames[i].rfind("other", 0) == 0)
            found.push_back(tree.Call + ": " + tree.Info->MyOtuNames[i]);
    return found;
  }
};

struct TWorkerLaunch {
  const char* Name;
  bool Amino;
  bool Large;  // 1,500 taxa of 3,000 sites, else 60 of 1,500
  std::function<void(DataChangeWhileRunning&)> Start;
};

void Composition(TCompositionStat Stat, bool Directional = false) {
  LaunchCompositionStatsThread(Stat, "", EXtext, Directional);
}

// The analysis request of Types, answered with Choices.
std::function<void(DataChangeWhileRunning&)> Request(std::vector<TProcessType> Types, TOptionChoices Choices = {}) {
  return [Types = std::move(Types), Choices = std::move(Choices)](DataChangeWhileRunning& Test) {
    Test.Request(Types, Choices);
  };
}

const std::vector<TWorkerLaunch>& WorkerLaunches() {
  static const std::vector<TWorkerLaunch> rows = {
      {"nucleotide composition", false, true, [](auto&) { Composition(TCompositionStat::NucComposition); }},
      {"amino acid composition", true, true, [](auto&) { Composition(TCompositionStat::AminoComposition); }},
      {"codon usage", false, true, [](auto&) { Composition(TCompositionStat::CodonUsage); }},
      {"directional pair frequencies", false, true,
       [](auto&) { Composition(TCompositionStat::PairFrequencies, true); }},
      {"undirectional pair frequencies", false, true,
       [](auto&) { Composition(TCompositionStat::PairFrequencies, false); }},
      {"pairwise distances", false, false, Request({ppDistEst, ppPairTaxa}, {{"Model/Method", "p-distance"}})},
      {"overall mean distance", false, false, Request({ppDistEst, ppOverallMean}, {{"Model/Method", "p-distance"}})},
      {"neighbor-joining tree", false, false, Request({ppInfer, ppNJ})},
      {"parsimony tree", false, false, Request({ppInfer, ppMP})},
      {"likelihood tree", false, false,
       Request({ppInfer, ppML}, {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}})},
      {"model selection", false, false, Request({ppModelSelML}, {{"Number of Threads", "1"}})},
      {"rates among sites", false, false, Request({ppEstRateBySite})},
      {"substitution pattern", false, false, Request({ppSubPatternEstMCL})},
      {"Tajima's neutrality test", false, false, Request({ppTajimaNeutrality})},
  };
  return rows;
}

TEST_F(DataChangeWhileRunning, EachWorkerReadsTheSetItStartedOnWhateverTheDataBecome) {
  std::mt19937 rng(20240104);
  std::uniform_int_distribution<int> moment(0, 40);
  for (const TWorkerLaunch& row : WorkerLaunches()) {
    for (int rep = 0; rep < 6; ++rep) {
      const bool close = rep % 2 == 1;
      const int ms = moment(rng);
      SCOPED_TRACE(std::string(row.Name) + (close ? ": data closed" : ": another file opened") + " after " +
                   std::to_string(ms) + " ms");
      OpenOwn(row.Amino, row.Large);
      row.Start(*this);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      ChangeData(close);
      ASSERT_TRUE(StopAndWaitForTheEnd())
          << Recorder.Count() << " shown, messages " << ::testing::PrintToString(Messages()) << ", " << Views.size()
          << " progress windows (" << ViewStates() << "), readers " << RunningSeqDataWorkers();
      EXPECT_EQ(OtherTaxaShown(), std::vector<std::string>{});
      // A stop, a refusal or a result; never a fault of the program.
      for (const std::string& m : Messages()) EXPECT_EQ(m.find("Application Error"), std::string::npos) << m;
      Dialogs.Clear();
      Recorder.TextPages.clear();
      Recorder.Captions.clear();
      Recorder.Pages.clear();
      Recorder.Matrices.clear();
      Recorder.Trees.clear();
      Views.clear();
      FreeActiveSeqData();
    }
  }
}

// While a composition report runs, the explorer keeps drawing the site
// attributes of the same set on the main thread: the report brought them up
// to date at its launch and only reads them, so ThreadSanitizer reports no
// write of the worker against these reads.
TEST_F(DataChangeWhileRunning, CompositionReportsLeaveTheAttributesTheExplorerDrawsAlone) {
  for (const TCompositionStat stat :
       {TCompositionStat::NucComposition, TCompositionStat::CodonUsage, TCompositionStat::PairFrequencies}) {
    OpenOwn(false, true);
    Composition(stat);
    int64_t marked = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
          for (int32_t site = 0; site < D_InputSeqData->GetNoOfSites(); site += 7)
            marked += D_InputSeqData->HasAttribute(site, zov1stBase) ? 1 : 0;
          return RunningSeqDataWorkers() == 0 && Recorder.Count() > 0;
        },
        60000 * SanitizerSlowdown));
    EXPECT_GE(marked, 0);  // read as the explorer reads them
    Recorder.TextPages.clear();
    Recorder.Matrices.clear();
    Recorder.Pages.clear();
    Views.clear();
    FreeActiveSeqData();
  }
}

}  // namespace
}  // namespace zova::test
