// Every worker the program starts over sequence data, started on a set of
// its own; then, at a random moment while it runs, another file is opened,
// the data are closed, or the window the worker answers is closed (its
// progress window, or the window that owns it). The run ends (stopped,
// failed with a message, or shown), what it shows names the taxa of the set
// it was started on and never those of the set opened since, and nothing
// calls a window that has gone. Under AddressSanitizer a read of a freed set
// is reported; under ThreadSanitizer an unguarded read of a set the main
// thread changes; and a worker that reaches the active set instead of its
// share stops the program (data/seq_data_workers.h).
//
// The workers are listed once, in WorkerLaunches(). The analyses reach the
// launchers through the dispatcher as the main window's commands do; each
// row names the launcher it reaches, and every launcher the program
// installs has a row (or a reason in NotSequenceWorkers), so a launcher
// added without one fails here. Each row also names the kinds of thread it
// starts (the thread base class records every kind that starts), and every
// kind in the program's sources has a row or a reason in KindsWithoutARow,
// as has every source that starts a thread of its own outside that base
// (ThreadsOutsideTheBase): a worker added anywhere, an explorer's or a
// window's, fails here until the table covers it.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "alignment/align_command.h"
#include "alignment/clustal/clustalw.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/analysis_launchers.h"
#include "common/genetic_codes.h"
#include "common/zova_thread.h"
#include "data/data_services.h"
#include "data/seq_data_builders.h"
#include "data/seq_data_workers.h"
#include "data/site_attributes.h"
#include "explorers/minor_allele_grouping.h"
#include "explorers/seq_data_export_thread.h"
#include "explorers/sequence/motif_count.h"
#include "explorers/tip_date_search.h"
#include "genedups/gene_dup_thread.h"
#include "launch/caltest_threads.h"
#include "launch/composition_threads.h"
#include "launch/launch_data.h"
#include "launch/launch_test_support.h"
#include "launch/strell_launcher.h"
#include "launch/velocron_launchers.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/file_dialogs.h"
#include "thread_kind_scan.h"
#include "trees/calibration_records.h"
#include "trees/tree_list.h"
#include "tumour/clone_data_parsers.h"
#include "tumour/tumivar_alignment.h"
#include "tumour/tumivar_host.h"
#include "tumour/tumivar_options.h"
#include "zova_test_paths.h"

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

// Coding sequences of sense codons only (the codon tests drop every codon
// with a stop): about one codon in ten differs from the root.
std::vector<std::pair<std::string, std::string>> MakeCodingSet(const std::string& Prefix, int32_t Taxa, int32_t Codons,
                                                               uint32_t Seed) {
  std::vector<std::string> sense;
  for (const char a : std::string("ACGT"))
    for (const char b : std::string("ACGT"))
      for (const char c : std::string("ACGT")) {
        const std::string codon{a, b, c};
        if (codon != "TAA" && codon != "TAG" && codon != "TGA") sense.push_back(codon);
      }
  std::mt19937 rng(Seed);
  std::uniform_int_distribution<size_t> pick(0, sense.size() - 1);
  std::uniform_int_distribution<int> change(0, 9);
  std::vector<std::string> root(static_cast<size_t>(Codons));
  for (std::string& c : root) c = sense[pick(rng)];
  std::vector<std::pair<std::string, std::string>> set;
  for (int32_t t = 0; t < Taxa; ++t) {
    std::string seq;
    for (const std::string& c : root) seq += change(rng) == 0 ? sense[pick(rng)] : c;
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

// The sets a row starts on: coding DNA or protein, 60 taxa of 1,500 sites,
// 1,500 of 3,000 for the reports that are quick on small sets, or 16 of 600
// for likelihood runs that take a Stop only between their steps.
enum class TShape : uint8_t { Coding, Protein, LargeCoding, LargeProtein, SmallCoding };

// What happens while the worker runs.
enum class TChange : uint8_t { OtherFile, Closed, WindowClosed };

const char* ChangeName(TChange Change) {
  switch (Change) {
    case TChange::OtherFile:
      return "another file opened";
    case TChange::Closed:
      return "data closed";
    case TChange::WindowClosed:
      return "its window closed";
  }
  return "";
}

class DataChangeWhileRunning;

// A window that owns a worker (the explorer for its exports, grouping, count
// and date search; the Alignment Explorer for ClustalW; the tumour window;
// the calibration test's for its comparison): Close frees what it owns as
// that window does. Done records a completion that reached it, after Close a
// fault; Faults what the window found wrong in what its worker handed it.
struct TOwnerWindow {
  std::function<void()> Close;
  bool Closed = false;
  int CallsAfterClose = 0;
  bool Ended = false;
  std::vector<std::string> Faults;
  void Done() {
    Ended = true;
    if (Closed) ++CallsAfterClose;
  }
};

struct TWorkerLaunch {
  const char* Name;
  TShape Shape;
  // The launcher the row's request reaches; none for workers started elsewhere.
  std::optional<TAnalysisLauncher> Launcher;
  std::function<void(DataChangeWhileRunning&)> Start;
  // The kinds of thread (TZOVAThread::KindsStarted) the row may start; a run
  // stopped early may not reach them all.
  std::set<std::string> Kinds;
};

const std::vector<TWorkerLaunch>& WorkerLaunches();

// Launchers that start no worker over sequence data.
const std::map<TAnalysisLauncher, const char*>& NotSequenceWorkers() {
  static const std::map<TAnalysisLauncher, const char*> reasons = {
      {alDistDistPhylogeny, "reads distance data, not a sequence data set"},
      {alAlignSequences, "the command-mode alignment of files, installed by the program, not over open data"},
      {alDistGroupAverages, "reads distance data, on the main thread"},
      {alCodonOmega, "writes its request file on the main thread; the worker that posts it reads no data set"},
  };
  return reasons;
}

class DataChangeWhileRunning : public LaunchTest, public ::testing::WithParamInterface<size_t> {
 public:
  // The analysis request of Types, the options answered with Choices (a
  // user tree of the set's taxa first when WithTree).
  void Request(const std::vector<TProcessType>& Types, const TOptionChoices& Choices, bool WithTree) {
    const std::string tree = WithTree ? TreeFile() : std::string();
    Dialog->SetScript([Choices, tree](TAnalysisPrefs& P) {
      return tree.empty() ? ApplyChoices(P, Choices) : WithTreeFile(P, tree, Choices);
    });
    Perform(Types);
  }
  // A Newick tree of the own set's taxa, with branch lengths.
  std::string TreeFile() {
    const int32_t n = D_InputSeqData ? D_InputSeqData->GetNoOfTaxa() : 0;
    std::string newick = "(own0:0.1,own1:0.1)";
    for (int32_t t = 2; t < n; ++t) newick = "(" + newick + ":0.05,own" + std::to_string(t) + ":0.1)";
    const std::string file = (Scratch.Path() / ("own" + std::to_string(n) + ".nwk")).string();
    std::ofstream(file) << newick << ";\n";
    return file;
  }
  // A clock tree of the own set's taxa: own1 and own2 join at height 1,
  // own<t> at height t - 1, own0 (the outgroup) at the root.
  std::string ClockTreeFile() {
    const int32_t n = D_InputSeqData ? D_InputSeqData->GetNoOfTaxa() : 0;
    std::string newick = "(own1:1,own2:1)";
    for (int32_t t = 3; t < n; ++t)
      newick = "(" + newick + ":1,own" + std::to_string(t) + ":" + std::to_string(t - 1) + ")";
    newick = "(" + newick + ":1,own0:" + std::to_string(n - 1) + ")";
    const std::string file = (Scratch.Path() / ("own_clock" + std::to_string(n) + ".nwk")).string();
    std::ofstream(file) << newick << ";\n";
    return file;
  }
  // Times (or, Kind ppRatelinkBlens, the rate correlation test) from the
  // branch lengths of the set's tree file, own0 the outgroup, as the
  // time-tree wizard hands them over.
  void RequestFromBranchLengths(TProcessType Kind) {
    const std::string groups = ScratchFile("groups.txt");
    std::ofstream(groups) << "own0=outgroup\n";
    Files.PushAnswer("20");  // the largest rate ratio
    TProcessPack pack;
    pack.AddProcessType(Kind);
    pack.TreeFileName = TreeFile();
    pack.GroupsFileName = groups;
    pack.PerformAnalysis();
  }
  // A likelihood time tree of the set's tree file anchored on a
  // calibration file that fixes the ingroup's root.
  void RequestCalibratedTimes() {
    const std::string tree = TreeFile();
    const std::string calibrations = ScratchFile("calibrations.txt");
    std::ofstream(calibrations) << "!IngroupRoot Time=100;\n";
    Dialog->SetScript([tree](TAnalysisPrefs& P) { return WithTreeFile(P, tree, JukesCantorOneThread()); });
    TProcessPack pack;
    pack.AddProcessType(ppVelocronML);
    pack.CalibrationFileName = calibrations;
    pack.PerformAnalysis();
  }
  // The calibration test of the set's clock tree. No command starts it
  // yet: its run is prepared as the likelihood time tree's and handed to
  // its starter. The finished test shows the taxa it ran on; Then gets the
  // run before it is released.
  void StartCalibrationTest(std::function<void(TAnalysisInfo&)> Then = {});
  // The comparison of two anchorings of the finished test's fitted tree,
  // which the test's window owns: started once the test has ended, so the
  // change comes while the comparison runs.
  void StartConstraintComparison();
  // The imputation's cells (calls of T, A or missing), as the tumour
  // window hands them over.
  void RequestImputedBases() {
    std::vector<std::pair<std::string, std::string>> cells;
    std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/tumour/vimp/vimp_cells.fasta");
    for (std::string name, seq; std::getline(in, name) && std::getline(in, seq);)
      if (name != ">normal") cells.push_back({"own" + name.substr(1), seq});
    LoadSequences(cells);
    Request({ppVIMP, ppAncSeq, ppML, ppPredictLivingSeq}, JukesCantorOneThread(), false);
  }
  // A Strell placement of the query file on the references' tree, aligned by our ClustalW.
  void RequestStrellPlacement() {
    const std::string dir = std::string(ZOVA_TEST_DATA_DIR) + "/launch/";
    InstallStrellAligner();
    LoadFasta(dir + "strell_refs.fas");
    FStrellHost.DataFileName = dir + "strell_query.fas";
    if (!FStrellHostInstalled) FPreviousDataHost = SetDataHost(&FStrellHost);
    FStrellHostInstalled = true;
    Dialog->SetScript([dir](TAnalysisPrefs& P) {
      return WithTreeFile(P, dir + "strell_user.nwk",
                          {{"Model/Method", "p-distance"}, {"Gaps/Missing Data", "Pairwise deletion"}});
    });
    Perform({ppAnalyzeUserTree, ppClustalW, ppStrell, ppLeastSquares});
  }
  static TOptionChoices JukesCantorOneThread() {
    return {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}};
  }
  TOwnerWindow& Window() { return FWindow; }
  std::string ScratchFile(const std::string& Name) { return (Scratch.Path() / Name).string(); }
  // The tumour window: its samples and chosen options.
  void InstallTumourWindow();

 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    // Every installed launcher is wrapped to tell which one a request reached.
    for (size_t i = 0; i < EnumMemberCount<TAnalysisLauncher>; ++i) {
      const auto launcher = static_cast<TAnalysisLauncher>(i);
      TAnalysisLaunchFunc installed = InstalledLauncher(launcher);
      if (!installed) continue;
      RegisterLauncher(launcher, [this, launcher, installed](TDistTreeDlgOption Kind, TProcessPack& Pack) {
        Reached.insert(launcher);
        installed(Kind, Pack);
      });
    }
    EnableSubsamplingAnalyses = true;
  }
  void TearDown() override {
    if (FStrellHostInstalled) {
      SetDataHost(FPreviousDataHost);
      SetStrellAligner({});
    }
    EnableSubsamplingAnalyses = false;
    SetTumivarHost(nullptr);
    SetTumivarOptionsPrompt(std::move(FPreviousTumourPrompt));
    LaunchTest::TearDown();
  }

  // A set of the run's own, installed as the launchers find it: coding DNA
  // or protein, own0 the outgroup.
  void OpenOwn(TShape Shape) {
    const bool amino = Shape == TShape::Protein || Shape == TShape::LargeProtein;
    const bool large = Shape == TShape::LargeCoding || Shape == TShape::LargeProtein;
    const bool small = Shape == TShape::SmallCoding;
    const int32_t taxa = large ? 1500 : small ? 16 : 60;
    const int32_t sites = large ? 3000 : small ? 600 : 1500;
    if (amino) {
      LoadSequences(MakeSet("own", taxa, sites, true, 7), true, {{"own0", "outgroup"}});
      return;
    }
    // One coding gene over every site, codons from the first.
    FreeActiveSeqData();
    auto data = TD_InputSeqData::CreateWithoutGUI();
    data->SetIsNuc(true);
    for (const auto& [name, seq] : MakeCodingSet("own", taxa, sites / 3, 7))
      data->AddTaxon(name, seq, name == "own0" ? "outgroup" : "");
    testing_data::AddDomains(*data, {{0, data->GetNoOfSites() - 1, true, "gene"}});
    data->SetCodeTable(GetStandardGeneticCode());
    TD_InputSeqData* active = data.get();
    SetActiveSeqData(std::move(data));
    active->Initialize();
  }
  // The change the main window makes (another file, or none), or the
  // closing of the worker's window.
  void Change(TChange What) {
    switch (What) {
      case TChange::Closed:
        FreeActiveSeqData();
        break;
      case TChange::OtherFile:
        LoadSequences(MakeSet("other", 60, 900, false, 11));
        break;
      case TChange::WindowClosed:
        if (FWindow.Close) {
          FWindow.Closed = true;
          FWindow.Close();
          break;
        }
        // Closed from its title bar, the progress window offers Stop instead.
        for (const auto& v : Views)
          if (!v->Gone && v->Visible && v->Owner) v->Owner->CloseRequestedByUser();
        break;
    }
  }
  // Stop on every progress window still shown, until the run has ended: a
  // result is shown, or something is said and no progress window shows, or
  // the Stop ended the run before it had a result and its window is gone
  // (a tree search stopped half way has nothing to show), or the window
  // that owned the worker has gone.
  bool StopAndWaitForTheEnd() {
    return WaitUntil(
        [this] {
          bool showing = false, allGone = true;
          for (const auto& v : Views) {
            allGone = allGone && v->Gone;
            if (!v->Gone && v->Visible) {
              showing = true;
              // As the Stop button, without its question.
              if (v->Owner) v->Owner->StopUnasked();
            }
          }
          // A shown result holds its progress object until its window takes
          // it; a run's threads are gone once it has ended (those a window
          // owns go when it closes).
          const bool threadsGone = FWindow.Close || TZOVAThread::LiveCount() <= FThreadsBefore;
          return RunningSeqDataWorkers() == 0 && MainThread.PendingJobs() == 0 && threadsGone &&
                 (Recorder.Count() > 0 || (!showing && !Dialogs.Shown().empty()) || (!Views.empty() && allGone) ||
                  FWindow.Ended || FWindow.Closed);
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
  void ClearShown() {
    Dialogs.Clear();
    Recorder.TextPages.clear();
    Recorder.Captions.clear();
    Recorder.Pages.clear();
    Recorder.Matrices.clear();
    Recorder.Trees.clear();
    Recorder.LbsTimeTrees.clear();
    Recorder.Ratelinks.clear();
    Views.clear();
  }

  std::set<TAnalysisLauncher> Reached;
  int32_t FThreadsBefore = 0;
  TScopedRecordingFileDialogs Files;
  TOwnerWindow FWindow;
  // The window's owned worker, freed by its Close.
  std::shared_ptr<void> FOwned;
  TTumivarOptionsPrompt FPreviousTumourPrompt;
  TDefaultDataHost FStrellHost;
  IDataHost* FPreviousDataHost = nullptr;
  bool FStrellHostInstalled = false;

 private:
  class TTumourWindow final : public ITumivarHost {
   public:
    const TTumorSampleProfileList* TumorSampleProfiles() const override { return Profiles.get(); }
    std::string DataFileName() const override { return "mixture.txt"; }
    TTumivarOptions ChosenOptions() const override { return {}; }
    uint64_t DataVersion() const override { return 0; }
    void TumivarResultsReady(std::unique_ptr<TTumivarResult>) override {
      if (Window) Window->Done();
    }
    std::unique_ptr<TTumorSampleProfileList> Profiles;
    TOwnerWindow* Window = nullptr;
  };
  TTumourWindow FTumourWindow;

  friend const std::vector<TWorkerLaunch>& WorkerLaunches();
};

void DataChangeWhileRunning::InstallTumourWindow() {
  if (!FTumourWindow.Profiles) {
    TDefaultCloneDataParser parser;
    parser.SetInputDataFile(std::string(ZOVA_TEST_DATA_DIR) + "/tumour/clone_mixture_read_counts.txt");
    std::string msg;
    ASSERT_TRUE(parser.Parse(msg)) << msg;
    FTumourWindow.Profiles = parser.GetTumorSampleProfiles();
  }
  // As the tumour window does: its samples' variants become the active data.
  TTumivarAlignment alignment;
  alignment.Initialize(*FTumourWindow.Profiles);
  alignment.RemoveDuplicates();
  std::vector<std::pair<std::string, std::string>> seqs;
  for (size_t i = 0; i < alignment.Names().size(); ++i)
    seqs.push_back({"own" + alignment.Names()[i], alignment.Sequences()[i]});
  LoadSequences(seqs);
  FTumourWindow.Window = &FWindow;
  SetTumivarHost(&FTumourWindow);
  FPreviousTumourPrompt = SetTumivarOptionsPrompt([] { return mrOk; });
  FWindow.Close = [] { SetTumivarHost(nullptr); };
}

void Composition(TCompositionStat Stat, bool Directional = false) {
  LaunchCompositionStatsThread(Stat, "", EXtext, Directional);
}

// The analysis request of Types, answered with Choices.
std::function<void(DataChangeWhileRunning&)> Request(std::vector<TProcessType> Types, TOptionChoices Choices = {},
                                                     bool WithTree = false) {
  return [Types = std::move(Types), Choices = std::move(Choices), WithTree](DataChangeWhileRunning& Test) {
    Test.Request(Types, Choices, WithTree);
  };
}
std::function<void(DataChangeWhileRunning&)> RequestWithTree(std::vector<TProcessType> Types,
                                                             TOptionChoices Choices = {}) {
  return Request(std::move(Types), std::move(Choices), true);
}

// A worker the test's window owns: started as its window starts it, its
// completion queued to the main thread behind the window's guard, freed
// (stopped first) when the window closes. Stop: how the window stops it.
// Check: what the window does with the worker's results as it ends (on the
// main thread, while the thread still exists).
template <class TThread>
void OwnThread(DataChangeWhileRunning& Test, std::unique_ptr<TThread> Thread, std::function<void(TThread&)> Stop,
               std::function<void(TThread&, TOwnerWindow&)> Check = {}) {
  TOwnerWindow& window = Test.Window();
  auto alive = std::make_shared<int>(0);
  std::shared_ptr<TThread> owned(Thread.release());
  owned->FreeOnTerminate = false;
  owned->OnTerminate = [&window, weak = std::weak_ptr<int>(alive), Check](TZOVAThread* Sender) {
    if (Check && !weak.expired()) Check(*static_cast<TThread*>(Sender), window);
    QueueOnMainThread([&window, weak] {
      if (!weak.expired()) window.Done();
    });
  };
  window.Close = [owned, alive, Stop]() mutable {
    alive.reset();
    Stop(*owned);
    owned->WaitFor();
    owned.reset();
  };
  owned->Start();
}

// A FASTA export of the active set, as the explorer starts it.
void ExportFasta(DataChangeWhileRunning& Test, bool ByDomain) {
  if (ByDomain) {
    // The files by gene and domain are written while the call waits: the
    // data change comes after it.
    ExportActiveDomainsToFastaFiles(D_InputSeqData.Share(), Test.ScratchFile(""), {});
    Test.Window().Done();
    return;
  }
  auto options = std::make_unique<TSeqExportOptions>();
  options->SetExportFormat(zefFasta);
  auto thread = std::make_unique<TExportSeqDataThread>(TSeqDataReader::OfActiveSet(), std::move(options),
                                                       Test.ScratchFile("export.fas"), nullptr);
  OwnThread<TExportSeqDataThread>(Test, std::move(thread), [](TExportSeqDataThread& T) { T.Cancel(); });
}

// FASTA files of 100 sites each, as the explorer writes them; the files
// are written while the call waits.
void ExportFastaSegments(DataChangeWhileRunning& Test) {
  ExportDataInSegmentsToFastaFiles(D_InputSeqData.Share(), Test.ScratchFile(""), 100, {});
  Test.Window().Done();
}

void GroupByIdentity(DataChangeWhileRunning& Test) {
  auto thread = std::make_unique<TAlleleFreqsThread>(TSeqDataReader::OfActiveSet(), nullptr, false, false, 0.01, 0.5);
  OwnThread<TAlleleFreqsThread>(Test, std::move(thread), [](TAlleleFreqsThread& T) { T.Cancel(); });
}

void CountMotifs(DataChangeWhileRunning& Test) {
  auto thread = std::make_unique<TCountMotifsThread>(TSeqDataReader::OfActiveSet(), "ACG");
  OwnThread<TCountMotifsThread>(Test, std::move(thread), [](TCountMotifsThread& T) { T.Terminate(); });
}

void SearchTipDates(DataChangeWhileRunning& Test) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < D_InputSeqData->GetNoOfTaxa(); ++i) names.push_back(D_InputSeqData->GetTaxaName(i) + "_2012");
  TOwnerWindow& window = Test.Window();
  auto search = std::shared_ptr<ITipDateSearch>(
      StartTipDateSearch(std::move(names), "yyyy", [&window](bool, bool, const std::string&) { window.Done(); }));
  window.Close = [search]() mutable { search.reset(); };
}

void AlignWithClustalW(DataChangeWhileRunning& Test) {
  // The Alignment Explorer aligns its own copy of the rows.
  auto clustal = std::make_shared<TCustomClustalW>();
  std::vector<std::string> rows, names;
  for (int32_t i = 0; i < D_InputSeqData->GetNoOfTaxa() && i < 30; ++i) {
    std::string row = D_InputSeqData->GetSequence(i);
    row.resize(static_cast<size_t>(D_InputSeqData->GetNoOfSites()));
    rows.push_back(row.substr(0, 400));
    names.push_back(D_InputSeqData->GetTaxaName(i));
  }
  clustal->SetIsDNA(true);
  clustal->SetSequences(rows);
  clustal->SetSeqNames(names);
  TOwnerWindow& window = Test.Window();
  clustal->OnTerminate = [&window](TCustomClustalW*) { window.Done(); };
  ASSERT_TRUE(clustal->Align()) << clustal->ErrorMessage();
  window.Close = [clustal]() mutable { clustal.reset(); };
}

void FindGeneDuplications(DataChangeWhileRunning& Test) {
  auto trees = std::make_unique<TTreeList>();
  std::ifstream in(Test.TreeFile());
  std::string newick;
  std::getline(in, newick);
  ASSERT_TRUE(trees->ImportFromNewick(newick));
  for (int32_t i = 0; i < trees->NoOfOTUs(); ++i) trees->SetSpeciesName(i, "sp" + std::to_string(i % 7));
  auto thread = std::make_unique<TGeneDuplicationThread>(true);
  thread->GeneTreeRooted = true;
  thread->Initialize(std::move(trees), nullptr);
  OwnThread<TGeneDuplicationThread>(Test, std::move(thread), [](TGeneDuplicationThread& T) { T.Terminate(); });
}

void DataChangeWhileRunning::StartCalibrationTest(std::function<void(TAnalysisInfo&)> Then) {
  const std::string tree = ClockTreeFile();
  Dialog->SetScript([tree](TAnalysisPrefs& P) { return WithTreeFile(P, tree, JukesCantorOneThread()); });
  TProcessPack pack;
  pack.AddProcessType(ppVelocronML);
  TLaunchGuard run(NewLaunchDescriptor(dtdoVelocronML, &pack));
  ASSERT_TRUE(run.GetAnalysisOptions(dtdoVelocronML, pack));
  TAnalysisInfo& info = run.Info();
  ASSERT_TRUE(PrepareLikelihoodSubset(info, *run.Progress(), dtdoVelocronML, true));
  auto trees = std::make_unique<TTreeList>();
  ASSERT_TRUE(trees->ImportFromNewick(info.MyUserNewickTree, &info.MyOtuNames)) << trees->ErrorMsg;
  info.SetMyOriTreeList(std::move(trees));
  info.UpdateTreeListOutgroupMembersFromOtuInfos();
  info.InitialUsrOperation = dtdoCalTest;
  std::unique_ptr<TAnalysisInfo> taken = run.Release();
  RunCalibrationTest(taken, [this, Then](TAnalysisInfo& Done, const TCalTestThread&) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < Done.MyOtuNames.Count(); ++i) names.push_back(Done.MyOtuNames[i]);
    Recorder.TextPages.push_back({names, "calibration test"});
    if (Then) Then(Done);
  });
  EXPECT_EQ(taken, nullptr) << "the calibration test did not start";
}

void DataChangeWhileRunning::StartConstraintComparison() {
  StartCalibrationTest([this](TAnalysisInfo& Done) {
    // The ingroup's root (own1 with the last taxon) at 100 on the x axis
    // and at 50 on the y axis: every time of the one anchoring is twice
    // that of the other.
    const int32_t a = Done.MyOtuNames.IndexOf("own1"), b = Done.MyOtuNames.Count() - 1;
    TCalibrations calibrations;
    for (const bool x : {true, false}) {
      auto c = std::make_unique<TCaltesterCalibrationTime>();
      c->NodeA = Done.MyOtuNames[a];
      c->NodeB = Done.MyOtuNames[b];
      c->NodeIDA = a;
      c->NodeIDB = b;
      c->MinTime = c->MaxTime = x ? 100 : 50;
      c->SelectedForXAxis = x;
      c->SelectedForYAxis = !x;
      calibrations.Add(std::move(c));
    }
    auto* analyzer = dynamic_cast<TMLTreeAnalyzer*>(Done.MyMLAnalyzer.get());
    ASSERT_NE(analyzer, nullptr);
    auto thread =
        std::make_unique<TCompareConstraintsThread>(*Done.MyOriTreeList->Items(1), calibrations, Done, *analyzer);
    const size_t nodes = static_cast<size_t>(2 * Done.MyOtuNames.Count() - 1);
    OwnThread<TCompareConstraintsThread>(
        *this, std::move(thread), [](TCompareConstraintsThread& T) { T.Terminate(); },
        [nodes](TCompareConstraintsThread& T, TOwnerWindow& W) {
          if (!T.IsSuccess) {
            if (T.ResultMessage != "Stopped by the user")
              W.Faults.push_back("the comparison failed: " + T.ResultMessage);
            return;
          }
          if (T.XAxisTimes.size() != nodes || T.YAxisTimes.size() != nodes) {
            W.Faults.push_back("the comparison gave " + std::to_string(T.XAxisTimes.size()) + " and " +
                               std::to_string(T.YAxisTimes.size()) + " times for " + std::to_string(nodes) + " nodes");
            return;
          }
          const int32_t taxa = static_cast<int32_t>(nodes + 1) / 2;
          for (size_t i = static_cast<size_t>(taxa); i < nodes; ++i) {
            const double x = static_cast<double>(T.XAxisTimes[i]), y = static_cast<double>(T.YAxisTimes[i]);
            if (!(y > 0) || std::fabs(x - 2 * y) > 1e-6 * x)
              W.Faults.push_back("node " + std::to_string(i) + ": " + std::to_string(x) + " on the x axis, " +
                                 std::to_string(y) + " on the y axis");
          }
        });
  });
  ASSERT_TRUE(WaitUntil([this] { return FWindow.Close || !Dialogs.Shown().empty(); }, 60000 * SanitizerSlowdown))
      << "the calibration test did not end";
  ASSERT_TRUE(FWindow.Close) << ::testing::PrintToString(Messages());
}

const TOptionChoices OneThread = {{"Number of Threads", "1"}};
const TOptionChoices JukesCantor = {{"Model/Method", "Jukes-Cantor model"}, {"Number of Threads", "1"}};

TOptionChoices With(TOptionChoices Choices, const TOptionChoices& More) {
  Choices.insert(Choices.end(), More.begin(), More.end());
  return Choices;
}

const std::vector<TWorkerLaunch>& WorkerLaunches() {
  using T = DataChangeWhileRunning;
  const TOptionChoices bootstrap = {
      {"Test of Phylogeny", "Bootstrap method"}, {"Bootstrap Replicates", "50"}, {"Number of Threads", "2"}};
  static const std::vector<TWorkerLaunch> rows = {
      // The composition reports.
      {"nucleotide composition",
       TShape::LargeCoding,
       {},
       [](T&) { Composition(TCompositionStat::NucComposition); },
       {"TStatsCompositionThread"}},
      {"amino acid composition",
       TShape::LargeProtein,
       {},
       [](T&) { Composition(TCompositionStat::AminoComposition); },
       {"TStatsCompositionThread"}},
      {"codon usage",
       TShape::LargeCoding,
       {},
       [](T&) { Composition(TCompositionStat::CodonUsage); },
       {"TStatsCompositionThread"}},
      {"directional pair frequencies",
       TShape::LargeCoding,
       {},
       [](T&) { Composition(TCompositionStat::PairFrequencies, true); },
       {"TStatsCompositionThread"}},
      {"undirectional pair frequencies",
       TShape::LargeCoding,
       {},
       [](T&) { Composition(TCompositionStat::PairFrequencies, false); },
       {"TStatsCompositionThread"}},
      // The Sequence Data Explorer's workers.
      {"export", TShape::LargeCoding, {}, [](T& t) { ExportFasta(t, false); }, {"TExportSeqDataThread"}},
      {"FASTA files by gene and domain",
       TShape::Coding,
       {},
       [](T& t) { ExportFasta(t, true); },
       {"TExportActiveDomainsToFastaThread", "TExportSeqDataThread"}},
      {"FASTA files by segment",
       TShape::Coding,
       {},
       [](T& t) { ExportFastaSegments(t); },
       {"TExportDataSeqmentsToFastaThread", "TExportSeqDataThread"}},
      {"grouping by identity", TShape::Coding, {}, GroupByIdentity, {"TAlleleFreqsThread"}},
      {"motif count", TShape::LargeCoding, {}, CountMotifs, {"TCountMotifsThread"}},
      {"dates in the names", TShape::LargeCoding, {}, SearchTipDates, {"TParseTipDatesThread"}},
      // Workers of other windows, over rows or trees of their own.
      {"ClustalW", TShape::Coding, {}, AlignWithClustalW, {"TClustalWThread"}},
      {"gene duplications", TShape::Coding, {}, FindGeneDuplications, {"TGeneDuplicationThread"}},
      // The analyses, through the dispatcher.
      {"pairwise distances",
       TShape::Coding,
       alDistance,
       Request({ppDistEst, ppPairTaxa}, {{"Model/Method", "p-distance"}}),
       {"TDistCommandThread"}},
      {"overall mean distance",
       TShape::Coding,
       alDistance,
       Request({ppDistEst, ppOverallMean}, {{"Model/Method", "p-distance"}}),
       {"TDistCommandThread"}},
      {"codon-based Z-test", TShape::Coding, alDistance, Request({ppZtest}), {"TDistCommandThread"}},
      {"Fisher's exact test", TShape::Coding, alDistance, Request({ppFisherExact}), {"TDistCommandThread"}},
      {"disparity index test",
       TShape::SmallCoding,
       alDisparityIndexTest,
       Request({ppDistTestPatternHomo}),
       {"TDistCommandThread"}},
      {"composition distance", TShape::Coding, alDisparityIndexTest, Request({ppEstCompDist}), {"TDistCommandThread"}},
      {"neighbor-joining tree",
       TShape::Coding,
       alSeqDistPhylogeny,
       Request({ppInfer, ppNJ}),
       {"TDistMatrixThread", "TDistTreeSearchThread", "TNJTreeSearchThread"}},
      {"neighbor-joining bootstrap",
       TShape::Coding,
       alSeqDistPhylogeny,
       Request({ppInfer, ppNJ}, bootstrap),
       {"TDistMatrixThread", "TDistTreeSearchThread", "TBootstrapCustomTreeChildThread", "TBootstrapNJThread"}},
      {"minimum evolution tree",
       TShape::Coding,
       alSeqDistPhylogeny,
       Request({ppInfer, ppME}),
       {"TDistMatrixThread", "TDistTreeSearchThread", "TMETreeSearchThread"}},
      {"UPGMA tree",
       TShape::Coding,
       alSeqDistPhylogeny,
       Request({ppInfer, ppUPGMA}),
       {"TDistMatrixThread", "TDistTreeSearchThread", "TUPGMATreeSearchThread"}},
      {"minimum evolution bootstrap",
       TShape::Coding,
       alSeqDistPhylogeny,
       Request({ppInfer, ppME}, bootstrap),
       {"TDistMatrixThread", "TDistTreeSearchThread", "TBootstrapCustomTreeChildThread", "TBootstrapMEThread"}},
      {"UPGMA bootstrap",
       TShape::Coding,
       alSeqDistPhylogeny,
       Request({ppInfer, ppUPGMA}, bootstrap),
       {"TDistMatrixThread", "TDistTreeSearchThread", "TBootstrapCustomTreeChildThread", "TBootstrapUPGMAThread"}},
      {"interior-branch test",
       TShape::Coding,
       alSeqDistPhylogeny,
       RequestWithTree({ppOLSInteriorBranchTest}),
       {"TDistMatrixThread", "TDistTreeSearchThread", "TBootstrapUserTreeDistThread"}},
      {"least-squares branch lengths",
       TShape::Coding,
       alSeqDistPhylogeny,
       RequestWithTree({ppAnalyzeUserTree, ppLeastSquares}, {{"Model/Method", "p-distance"}}),
       {"TDistMatrixThread", "TDistTreeSearchThread", "TOLSBLenThread"}},
      {"parsimony tree", TShape::Coding, alSeqParsimPhylogeny, Request({ppInfer, ppMP}), {"TMPTreeSearchThread"}},
      {"parsimony bootstrap",
       TShape::Coding,
       alSeqParsimPhylogeny,
       Request({ppInfer, ppMP}, bootstrap),
       {"TBootstrapMPTreeSearchThread"}},
      {"min-mini parsimony tree",
       TShape::Coding,
       alSeqParsimPhylogeny,
       Request({ppInfer, ppMP}, {{"MP Search Method", "Min-Mini Heuristic"}}),
       {"TMiniMini_CNISearchThread"}},
      {"min-mini parsimony bootstrap",
       TShape::Coding,
       alSeqParsimPhylogeny,
       Request({ppInfer, ppMP}, With(bootstrap, {{"MP Search Method", "Min-Mini Heuristic"}})),
       {"TBootstrapMiniMini_CNISearchThread"}},
      {"branch-and-bound parsimony tree",
       TShape::SmallCoding,
       alSeqParsimPhylogeny,
       Request({ppInfer, ppMP}, {{"MP Search Method", "Max-mini Branch-&-bound"}}),
       {"TBranchBoundSearchThread"}},
      {"branch-and-bound parsimony bootstrap",
       TShape::SmallCoding,
       alSeqParsimPhylogeny,
       Request({ppInfer, ppMP}, With(bootstrap, {{"MP Search Method", "Max-mini Branch-&-bound"}})),
       {"TBootstrapBranchBoundSearchThread"}},
      {"likelihood tree",
       TShape::SmallCoding,
       alSeqMLPhylogeny,
       Request({ppInfer, ppML}, JukesCantor),
       {"TMLTreeSearchThread"}},
      {"likelihood bootstrap",
       TShape::SmallCoding,
       alSeqMLPhylogeny,
       Request({ppInfer, ppML},
               With(JukesCantor, {{"Test of Phylogeny", "Standard Bootstrap (slow)"}, {"Bootstrap Replicates", "20"}})),
       {"TMLTreeSearchThread", "TBootstrapMLThread"}},
      {"little bootstraps",
       TShape::SmallCoding,
       alSeqMLPhylogeny,
       Request({ppInfer, ppML},
               {{"Model/Method", "Jukes-Cantor model"}, {"Test of Phylogeny", "Little Bootstraps (fast)"}}),
       {"TMLTreeSearchThread", "TLittleBootstrapMLThread"}},
      {"model selection",
       TShape::Coding,
       alSeqMLPhylogeny,
       Request({ppModelSelML}, OneThread),
       {"TAdaptiveModelTestThread", "TModelTestThread", "TPruvexThread", "TTestModelsThread",
        "TTestModelsChildThread"}},
      {"Pruvex model selection",
       TShape::Coding,
       alSeqMLPhylogeny,
       Request({ppModelSelML}, {{"Approach", "Pruvex (fast)"}}),
       {"TAdaptiveModelTestThread", "TModelTestThread", "TPruvexThread", "TTestModelsThread",
        "TTestModelsChildThread"}},
      {"rates among sites", TShape::SmallCoding, alSeqMLPhylogeny, Request({ppEstRateBySite}), {"TMLTreeSearchThread"}},
      {"ancestral states",
       TShape::Coding,
       alSeqMLPhylogeny,
       RequestWithTree({ppAncSeq, ppML}, JukesCantor),
       {"TMLTreeAnalyzeThread"}},
      {"evolutionary probabilities",
       TShape::Coding,
       alSeqMLPhylogeny,
       RequestWithTree({ppAncSeq, ppML, ppEpML}, JukesCantor),
       {"TMLTreeAnalyzeThread", "TEpThread", "TCalcPosteriorProbsThread"}},
      {"likelihood clock test",
       TShape::SmallCoding,
       alSeqMLPhylogeny,
       RequestWithTree({ppMLClock}, JukesCantor),
       {"TMLClockTestThread"}},
      {"likelihood branch lengths",
       TShape::Coding,
       alSeqMLPhylogeny,
       RequestWithTree({ppAnalyzeUserTree, ppML}, JukesCantor),
       {"TMLTreeAnalyzeThread"}},
      {"substitution pattern", TShape::Coding, alMCL, Request({ppSubPatternEstMCL}), {"TMclCommandThread"}},
      {"Tajima's neutrality test",
       TShape::Coding,
       alTajimaNeutralityTest,
       Request({ppTajimaNeutrality}),
       {"TTajimaNeutralityTestThread"}},
      {"Tajima's relative rate test",
       TShape::Coding,
       alTajimaClock,
       Request({ppTajimaRelativeRate}),
       {"TTajimaClockTestThread"}},
      {"least-squares time tree",
       TShape::Coding,
       alSeqVelocronCC,
       RequestWithTree({ppVelocronLS}, {{"Model/Method", "p-distance"}}),
       {"TVelocronLSThread"}},
      {"likelihood time tree",
       TShape::Coding,
       alSeqMLVelocronCC,
       RequestWithTree({ppVelocronML}, JukesCantor),
       {"TVelocronMLThread"}},
      {"calibrated likelihood time tree",
       TShape::SmallCoding,
       alSeqMLVelocronCC,
       [](T& t) { t.RequestCalibratedTimes(); },
       {"TAnchoredVelocronMLThread"}},
      {"rate correlation after a likelihood fit",
       TShape::SmallCoding,
       alSeqMLVelocronCC,
       RequestWithTree({ppRatelinkML}, JukesCantor),
       {"TRatelinkMLThread"}},
      {"time tree from branch lengths",
       TShape::Coding,
       alPhylogenyBLens,
       [](T& t) { t.RequestFromBranchLengths(ppVelocronBLens); },
       {"TVelocronBLenThread"}},
      {"rate correlation from branch lengths",
       TShape::Coding,
       alPhylogenyBLens,
       [](T& t) { t.RequestFromBranchLengths(ppRatelinkBlens); },
       {"TRatelinkBlenThread"}},
      {"calibration test", TShape::SmallCoding, {}, [](T& t) { t.StartCalibrationTest(); }, {"TCalTestThread"}},
      {"comparison of calibrations",
       TShape::SmallCoding,
       {},
       [](T& t) { t.StartConstraintComparison(); },
       {"TCalTestThread", "TCompareConstraintsThread", "TAnchorMLVelocronTreeThread"}},
      {"imputed bases", TShape::Coding, alSeqMLVIMP, [](T& t) { t.RequestImputedBases(); }, {"TVimpThread"}},
      {"site coverage", TShape::Coding, alSiteCoverage, RequestWithTree({ppSiteCoverage}), {"TSiteCoverageThread"}},
      {"IQ-TREE", TShape::Coding, alSeqIQTree, RequestWithTree({ppAnalyzeUserTree, ppMLIQTree}), {"TIQTreeRunThread"}},
      {"tumour clones",
       TShape::Coding,
       alTumivar,
       [](T& t) {
         t.InstallTumourWindow();
         t.Request({ppInfer, ppMP, ppAncSeq, ppFindClones}, {}, false);
       },
       {"TTumivarThread"}},
      {"Strell placement",
       TShape::Coding,
       alStrellSeq,
       [](T& t) { t.RequestStrellPlacement(); },
       {"TClustalWThread", "TOLSSearchLastOTUPositionThread"}},
  };
  return rows;
}

TEST_P(DataChangeWhileRunning, TheWorkerReadsTheSetItStartedOnWhateverTheDataOrItsWindowBecome) {
  const TWorkerLaunch& row = WorkerLaunches()[GetParam()];
  std::mt19937 rng(20240104 + static_cast<uint32_t>(GetParam()));
  std::uniform_int_distribution<int> moment(0, 40);
  for (const TChange change : {TChange::OtherFile, TChange::Closed, TChange::WindowClosed, TChange::OtherFile,
                               TChange::Closed, TChange::WindowClosed}) {
    const int ms = moment(rng);
    SCOPED_TRACE(std::string(row.Name) + ": " + ChangeName(change) + " after " + std::to_string(ms) + " ms");
    FWindow = {};
    Reached.clear();
    FThreadsBefore = TZOVAThread::LiveCount();
    const std::map<std::string, int64_t> kindsBefore = TZOVAThread::KindsStarted();
    OpenOwn(row.Shape);
    row.Start(*this);
    if (row.Launcher) {
      EXPECT_EQ(Reached, std::set<TAnalysisLauncher>{*row.Launcher})
          << "the request reached " << Reached.size() << " launchers";
    }
    // The row starts its worker, not a refusal.
    EXPECT_TRUE(!Views.empty() || FWindow.Close || FWindow.Ended) << "nothing started";
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) MainThread.Pump();
    Change(change);
    ASSERT_TRUE(StopAndWaitForTheEnd()) << Recorder.Count() << " shown, messages "
                                        << ::testing::PrintToString(Messages()) << ", " << Views.size()
                                        << " progress windows (" << ViewStates() << "), readers "
                                        << RunningSeqDataWorkers();
    if (FWindow.Close && !FWindow.Closed) {
      FWindow.Closed = true;
      FWindow.Close();
    }
    EXPECT_EQ(FWindow.CallsAfterClose, 0) << "a completion reached the window after it had gone";
    EXPECT_EQ(FWindow.Faults, std::vector<std::string>{});
    // The row started a thread, and every kind it started is the row's.
    bool startedOne = false;
    for (const auto& [kind, starts] : TZOVAThread::KindsStarted()) {
      const auto before = kindsBefore.find(kind);
      if (before != kindsBefore.end() && before->second == starts) continue;
      startedOne = true;
      EXPECT_TRUE(row.Kinds.count(kind)) << kind << " started, and the row does not name it";
    }
    EXPECT_TRUE(startedOne) << "no thread started";
    EXPECT_EQ(OtherTaxaShown(), std::vector<std::string>{});
    // A stop, a refusal or a result; never a fault of the program.
    for (const std::string& m : Messages()) EXPECT_EQ(m.find("Application Error"), std::string::npos) << m;
    ClearShown();
    SetTumivarHost(nullptr);
    FreeActiveSeqData();
    ASSERT_TRUE(WaitUntil([] { return RunningSeqDataWorkers() == 0; }, 60000 * SanitizerSlowdown));
  }
}

INSTANTIATE_TEST_SUITE_P(Workers, DataChangeWhileRunning, ::testing::Range<size_t>(0, WorkerLaunches().size()),
                         [](const ::testing::TestParamInfo<size_t>& Info) {
                           std::string name;
                           for (const char c : std::string(WorkerLaunches()[Info.param].Name))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// The table covers every launcher the program installs: one a row's request
// does not reach, and that is not listed as starting no worker over
// sequence data, has been added without a row.
TEST(DataChangeWorkerTable, EveryInstalledLauncherHasARow) {
  InstallLaunchers();
  std::set<TAnalysisLauncher> inRows;
  for (const TWorkerLaunch& row : WorkerLaunches())
    if (row.Launcher) inRows.insert(*row.Launcher);
  for (size_t i = 0; i < EnumMemberCount<TAnalysisLauncher>; ++i) {
    const auto launcher = static_cast<TAnalysisLauncher>(i);
    if (!HasLauncher(launcher) || NotSequenceWorkers().count(launcher)) continue;
    EXPECT_TRUE(inRows.count(launcher)) << LauncherName(launcher) << " has no row in WorkerLaunches()";
  }
}

// Kinds of thread that no row starts, and why none needs to: they read no
// sequence data set, or a copy of their own made before they start.
const std::map<std::string, const char*>& KindsWithoutARow() {
  static const std::map<std::string, const char*> reasons = {
      // Bases: started only as the kinds that derive from them.
      {"TTreeSearchThread", "the base of the tree searches"},
      {"TCustomTreeSearchThread", "the base of the distance tree searches"},
      {"TBootstrapCustomTreeThread", "the base of the distance bootstraps"},
      {"TMLTreeThread", "the base of the likelihood runs"},
      {"TParsimSearchThread", "the base of the parsimony searches"},
      {"TBootstrapParsimSearchThread", "the base of the parsimony bootstraps"},
      {"TVelocronTreeThread", "the base of the time trees without a likelihood fit"},
      {"TTajimaTestThread", "the base of Tajima's tests"},
      {"TAppLinkThread", "the base of the outside programs' runs"},
      {"TLoadTreeThread", "the base of the tree readers"},
      // No sequence data set: files, trees, services and the program's own.
      {"TLoadNewickTreeThread", "reads a Newick file"},
      {"TNewickJob", "the main window's opening of a Newick file"},
      {"TNewickExportThread", "writes a tree list's Newick text"},
      {"TRawFastaLoaderThread", "reads a FASTA file into the Alignment Explorer's own rows"},
      {"TAlignConcatThread", "reads the files it joins; the set it makes is installed when it has ended"},
      {"TMuscleLinkThread", "MUSCLE on the Alignment Explorer's own copy of its rows (as the ClustalW row)"},
      {"TIQTreeLinkThread", "IQ-TREE 2 on the files the wizard wrote before it starts"},
      {"TQvlThread", "the upload of files written before it starts"},
      {"TQvlLinkerThread", "the upload's link to files written before it starts"},
      {"TChronoraApiThread", "asks the divergence-time service about names and times"},
      {"TCheckHelpFilesThread", "checks the help files"},
      {"TWebDialogFilesThread", "checks the web dialogs' files"},
      {"TUpdateThread", "the update check"},
      {"TOphrixExampleFiles", "copies the example files"},
      {"TPDistanceDemoThread", "the progress window's demonstration over made-up rows"},
      {"TBinomialReplicatesThread", "the tumour window's replicates of its own read counts, by an outside script"},
      {"TAvgMPBLensThread", "the Tree Explorer's parsimony branch lengths over its descriptor's own rows"},
      {"TMotifSearchThread", "the set's own motif search: the set waits for it before it goes"},
      // Over a share of the set, but never started.
      {"TRBA_CNISearchThread", "no MP search method the options dialog offers reaches it"},
      {"TBootstrapRBA_CNISearchThread", "no MP search method the options dialog offers reaches it"},
  };
  return reasons;
}

// The sources that start a thread of their own outside TZOVAThread, and why
// that thread needs no row.
const std::map<std::string, const char*>& ThreadsOutsideTheBase() {
  static const std::map<std::string, const char*> reasons = {
      {"src/common/zova_thread.cpp", "the base itself"},
      // Helpers of a worker's own run, joined before its step returns.
      {"src/alignment/clustal/clustal_pairwise.cpp", "helpers of the ClustalW run's pairwise stage"},
      {"src/alignment/clustal/clustal_profile.cpp", "helpers of the ClustalW run's profile stage"},
      {"src/distance/dist_worker_pool.h", "helpers of a distance run"},
      {"src/likelihood/dist_matrix_threads.cpp", "helpers of a likelihood distance matrix"},
      {"src/likelihood/ml_worker_pool.cpp", "helpers of a likelihood run"},
      {"src/mlanalysis/ml_bootstrap_thread.cpp", "helpers of the likelihood bootstrap's replicates"},
      {"src/mlanalysis/ml_initial_trees.cpp", "helpers of a likelihood search's starting trees"},
      {"src/mlanalysis/ml_initial_trees.h", "helpers of a likelihood search's starting trees"},
      {"src/mlanalysis/ml_search_sweeps.h", "helpers of a likelihood search's sweeps"},
      {"src/parsimony/bootstrap_runner.cpp", "helpers of a parsimony bootstrap's replicates"},
      {"src/divtime/density_sampler.cpp", "helpers of a time tree's density sampling"},
      // Workers over no sequence data set.
      {"src/alignment/align_grid.cpp", "the Alignment Explorer's grid over its own rows"},
      {"src/app/shell/usage_reports.h", "sends the usage reports"},
      {"src/links/ui/remote_job_runner.cpp", "a remote job's requests"},
      {"src/mutation/service_workers.cpp", "the variant-diagnosis service's requests"},
      {"src/mutation/service_workers.h", "the variant-diagnosis service's requests"},
      {"src/launch/codon_selection.cpp", "posts the request file written on the main thread (alCodonOmega)"},
  };
  return reasons;
}

// The table covers every kind of thread the program's sources define: a
// class that derives from TZOVAThread (at any depth, thread_kind_scan.h says
// through what) is started by a row or has a reason, and so does every source
// that starts a thread outside the base. A worker added without either fails
// here.
TEST(DataChangeWorkerTable, EveryThreadKindHasARowOrAReason) {
  const TThreadScan scan = ScanThreads(ScannedSources(ZOVA_SOURCE_DIR));
  const std::set<std::string>& kinds = scan.Kinds;
  ASSERT_GT(kinds.size(), 1u) << "the sources under " << ZOVA_SOURCE_DIR << "/src were not read";
  std::set<std::string> inRows;
  for (const TWorkerLaunch& row : WorkerLaunches()) inRows.insert(row.Kinds.begin(), row.Kinds.end());
  for (const std::string& kind : kinds)
    EXPECT_TRUE(inRows.count(kind) || KindsWithoutARow().count(kind))
        << kind << " has no row in WorkerLaunches() and no reason in KindsWithoutARow()";
  // Names the tables keep are kinds of the sources (none left from a rename).
  for (const std::string& kind : inRows) EXPECT_TRUE(kinds.count(kind)) << kind << " is not a kind of thread";
  for (const auto& [kind, reason] : KindsWithoutARow())
    EXPECT_TRUE(kinds.count(kind)) << kind << " is not a kind of thread";
  for (const std::string& path : scan.OwnThreads)
    EXPECT_TRUE(ThreadsOutsideTheBase().count(path)) << path << " starts a thread outside TZOVAThread";
  for (const auto& [path, reason] : ThreadsOutsideTheBase())
    EXPECT_TRUE(scan.OwnThreads.count(path)) << path << " starts no thread of its own";
}

// The scan finds a kind however it derives from the base (an alias, a
// typedef, a template's parameter, a template base) and a thread started
// outside it in any shape (through an alias of std::thread too, declared in
// another source), and nothing a comment, a literal or a mention of
// std::thread::id holds (tests/fixtures/thread_kinds).
TEST(DataChangeWorkerTable, TheScanFindsKindsBehindAliasesAndTemplatesAndThreadsOfTheirOwn) {
  const TThreadScan scan = ScanThreads(ScannedSources(std::string(ZOVA_TEST_DATA_DIR) + "/thread_kinds"));
  EXPECT_EQ(scan.Kinds, (std::set<std::string>{"TPlain", "TBehindAlias", "TBehindTypedef", "TBehindTemplate",
                                               "TBehindAliasOfATemplate", "TTypedWorker", "TOfTypedWorker"}));
  EXPECT_EQ(scan.OwnThreads,
            (std::set<std::string>{"src/threads/braces.cpp", "src/threads/concurrent.cpp", "src/threads/pointer.cpp",
                                   "src/threads/qt_thread.h", "src/threads/declared.cpp", "src/threads/alias_user.cpp",
                                   "src/threads/alias_local.cpp", "src/threads/alias_of_alias.cpp"}));
}

// The kinds of thread only the tests define (their stand-in workers): the
// kinds of the program's sources and the tests' together, less the program's.
std::set<std::string> KindsOfTheTestsOnly() {
  auto sources = ScannedSources(ZOVA_SOURCE_DIR);
  const std::set<std::string> program = ScanThreads(sources).Kinds;
  for (auto& test : ScannedSources(ZOVA_SOURCE_DIR, "tests")) sources.push_back(std::move(test));
  std::set<std::string> tests;
  for (const std::string& kind : ScanThreads(sources).Kinds)
    if (!program.count(kind)) tests.insert(kind);
  return tests;
}

// Every kind of thread of the program that the runs of this test program
// started has a row or a reason: a kind the scan above cannot see (a shape
// it does not know) still fails here once a test starts it.
class TStartedKindsHaveRows : public ::testing::Environment {
 public:
  void TearDown() override {
    std::set<std::string> inRows;
    for (const TWorkerLaunch& row : WorkerLaunches()) inRows.insert(row.Kinds.begin(), row.Kinds.end());
    const std::set<std::string> testsOnly = KindsOfTheTestsOnly();
    for (const auto& [kind, starts] : TZOVAThread::KindsStarted())
      EXPECT_TRUE(inRows.count(kind) || KindsWithoutARow().count(kind) || testsOnly.count(kind))
          << kind << " started " << starts << " times and has no row in WorkerLaunches() and no reason in "
          << "KindsWithoutARow()";
  }
};
[[maybe_unused]] ::testing::Environment* const StartedKindsCheck =
    ::testing::AddGlobalTestEnvironment(new TStartedKindsHaveRows);

// While a composition report runs, the explorer keeps drawing the site
// attributes of the same set on the main thread. The report's launch
// brought them up to date, here, on the main thread, and the report only
// reads them: none is due when the launch returns, and none changes while
// the report runs (under ThreadSanitizer no write of the worker races with
// these reads either).
TEST_F(DataChangeWhileRunning, CompositionReportsLeaveTheAttributesTheExplorerDrawsAlone) {
  for (const TCompositionStat stat :
       {TCompositionStat::NucComposition, TCompositionStat::CodonUsage, TCompositionStat::PairFrequencies}) {
    OpenOwn(TShape::LargeCoding);
    ASSERT_TRUE(D_InputSeqData->GetJobsPending().Contains(svUpdateNucVar));  // due after the open
    Composition(stat);
    EXPECT_FALSE(D_InputSeqData->GetJobsPending().Contains(svUpdateNucVar));
    EXPECT_FALSE(D_InputSeqData->GetJobsPending().Contains(svUpdateBasicCounts));
    std::vector<TSiteAttr> atLaunch;
    for (int32_t site = 0; site < D_InputSeqData->GetNoOfSites(); site += 7)
      atLaunch.push_back(D_InputSeqData->GetSiteAttr(site));
    int64_t changed = 0, reads = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
          for (int32_t site = 0, i = 0; site < D_InputSeqData->GetNoOfSites(); site += 7, ++i, ++reads)
            if (!(D_InputSeqData->GetSiteAttr(site) == atLaunch[static_cast<size_t>(i)])) ++changed;
          return RunningSeqDataWorkers() == 0 && Recorder.Count() > 0;
        },
        60000 * SanitizerSlowdown));
    EXPECT_GT(reads, 0);
    EXPECT_EQ(changed, 0) << "site attributes changed while the report ran";
    ClearShown();
    FreeActiveSeqData();
  }
}

}  // namespace
}  // namespace zova::test
