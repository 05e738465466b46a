// The cost of launching: an NJ tree of Tamura-Nei distances (pairwise
// deletion) over 1,000 sequences x 10,000 sites, once through the whole
// launch (request, options, data preparation, distance and tree threads,
// completion handler) and once through the engine alone (the distance
// computer, then the NJ computer); the same for a parsimony search (SPR from
// ten stepwise-addition trees) over 200 x 5,000 sites; and Tajima's D of
// 2,000 x 10,000 sites.
//
// Peak resident memory is reported as a counter. The peer is R's
// ape::nj(dist.dna(x, "TN93")) on the same alignment: run with
// ZOVA_BENCH_FASTA=/tmp/nj1000.fas to write it, then
//   Rscript bench/launch_peer.R /tmp/nj1000.fas
// and of the parsimony search phangorn's NNI and SPR searches from ten
// random-addition trees (ZOVA_BENCH_MP_FASTA=/tmp/mp200.fas, then
//   Rscript bench/launch_peer.R --mp /tmp/mp200.fas).
// The engine's search runs at the dialog's search level 1 (the two
// interchanges across each branch, phangorn's NNI) and at a level that
// reaches every branch of the tree (phangorn's SPR moves a subtree anywhere).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "analysis/analysis_info.h"
#include "analysis/analysis_pref_dialog.h"
#include "analysis/analysis_prefs.h"
#include "analysis/analysis_settings.h"
#include "analysis/dist_pack.h"
#include "analysis/process_pack.h"
#include "app/shell/completion_handlers.h"
#include "bench_xorshift.h"
#include "common/zova_thread.h"
#include "data/data_subsets.h"
#include "data/input_seq_data.h"
#include "distance/nuc_dist.h"
#include "distance/trees/tree_computer.h"
#include "launch/launch_support.h"
#include "launch/tajima_stats.h"
#include "parsimony/mp_tree.h"
#include "parsimony/parsim_data.h"
#include "platform/pumped_main_thread.h"
#include "platform/recording_dialogs.h"
#include "platform/result_display.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace {

using namespace zova;

// Sequences evolved down a random caterpillar-and-cherry tree: every taxon
// differs from its parent at a few per cent of the sites, and one site in
// fifty is missing, so the pair counts see realistic data.
std::vector<std::string> SimulatedAlignment(int32_t n, int32_t m, uint64_t Seed) {
  bench::TXorShift rng{Seed};
  static constexpr char Bases[] = "ACGT";
  std::vector<std::string> Seqs(static_cast<size_t>(n));
  Seqs[0].resize(static_cast<size_t>(m));
  for (char& c : Seqs[0]) c = Bases[rng() % 4];
  for (int32_t i = 1; i < n; ++i) {
    Seqs[static_cast<size_t>(i)] = Seqs[static_cast<size_t>(rng() % static_cast<uint64_t>(i))];
    for (char& c : Seqs[static_cast<size_t>(i)])
      if (rng() % 100 < 3) c = Bases[rng() % 4];
  }
  for (std::string& s : Seqs)
    for (char& c : s)
      if (rng() % 50 == 0) c = 'N';
  return Seqs;
}

const std::vector<std::string>& NJAlignment() {
  static const std::vector<std::string> Seqs = [] {
    auto s = SimulatedAlignment(1000, 10000, 7);
    if (const char* File = std::getenv("ZOVA_BENCH_FASTA")) {
      std::ofstream Out(File);
      for (size_t i = 0; i < s.size(); ++i) Out << ">t" << i << "\n" << s[i] << "\n";
    }
    return s;
  }();
  return Seqs;
}

void LoadActive(const std::vector<std::string>& Seqs) {
  auto D = TD_InputSeqData::CreateWithoutGUI();
  D->SetIsNuc(true);
  for (size_t i = 0; i < Seqs.size(); ++i) D->AddTaxon("t" + std::to_string(i), Seqs[i]);
  TD_InputSeqData* Data = D.get();
  SetActiveSeqData(std::move(D));
  Data->Initialize();
}

class TTreeCatcher final : public IResultDisplay {
 public:
  void ShowTextPage(const std::vector<std::string>&, const std::string&) override {}
  void ShowCaptionPage(const std::string&, int32_t, int32_t) override {}
  void ShowDistTree(std::unique_ptr<TAnalysisInfo>& Info) override { Tree = std::move(Info); }
  void ShowParsimTree(std::unique_ptr<TAnalysisInfo>& Info) override { Tree = std::move(Info); }
  std::unique_ptr<TAnalysisInfo> Tree;
};

TModalResult ChooseTamuraNei(TAnalysisPrefs& P) {
  for (int32_t r = 1; r < P.GridRowCount(); ++r) {
    TAnalysisSetting* Row = P.ShownRow(r);
    if (!Row || Row->GetName() != "Model/Method") continue;
    const TStringList Items = static_cast<TPickListAnalysisSetting*>(Row)->PickListStrings();
    P.ChoosePickListItem(r, Items.IndexOf("Tamura-Nei model"));
  }
  return P.OkBtnClick();
}

// Runs the analysis of Kinds on the active data from the dispatcher to the
// tree display, the options dialog answered by Script, once per iteration:
// what a user's click costs, with the main thread pumped as an event loop
// would. The tree's length is kept as a counter.
void RunLaunch(benchmark::State& State, std::initializer_list<TProcessType> Kinds,
               THeadlessAnalysisPrefDialog::TScript Script) {
  TPumpedMainThread Main;
  IMainThread* PreviousMain = SetMainThread(&Main);
  TTreeCatcher Catcher;
  IResultDisplay* PreviousDisplay = SetResultDisplay(&Catcher);
  TScopedRecordingDialogs Dialogs;
  THeadlessAnalysisPrefDialog Dialog("/tmp/zova_bench_launch_settings.json", std::move(Script));
  SetAnalysisPrefDlg(&Dialog);
  InstallCompletionHandlers();
  InstallLaunchers();
  for (auto _ : State) {
    Catcher.Tree.reset();
    {
      TProcessPack Pack;
      for (TProcessType Kind : Kinds) Pack.AddProcessType(Kind);
      Pack.PerformAnalysis();
    }
    while (!Catcher.Tree && Dialogs.Shown().empty()) {
      Main.WaitForWork(std::chrono::milliseconds(5));
      Main.Pump();
    }
    if (!Catcher.Tree) {
      State.SkipWithError("the launch showed a message instead of a tree");
      break;
    }
    // A parsimony tree's length (distance trees keep no value there).
    if (Catcher.Tree->MyOriTreeList && Catcher.Tree->MyOriTreeList->NoOfTrees() > 0 &&
        Catcher.Tree->MyOriTreeList->Items(0)->Value > 0)
      State.counters["length"] = Catcher.Tree->MyOriTreeList->Items(0)->Value;
  }
  Catcher.Tree.reset();
  State.counters["PeakRSS_MB"] = GetPeakWorkingSetSizeMB();
  SetAnalysisPrefDlg(nullptr);
  SetResultDisplay(PreviousDisplay);
  SetMainThread(PreviousMain);
  FreeActiveSeqData();
}

void BM_LaunchNJ(benchmark::State& State) {
  LoadActive(NJAlignment());
  RunLaunch(State, {ppInfer, ppNJ}, ChooseTamuraNei);
}
BENCHMARK(BM_LaunchNJ)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

void BM_EngineNJ(benchmark::State& State) {
  LoadActive(NJAlignment());
  TDistPack Pack;
  for (TDistType t : {gdOneNuc, gdPairwise, gdTamuraNei, gdAll}) Pack.AddType(t);
  TOtuInfoList Taxa;
  TAllOtuInfo& All = *D_InputSeqData->GetOtuInfos();
  for (int32_t i = 0; i < All.GetNoOfOtus(); ++i) Taxa.push_back(All.GetOtuInfo(i));
  TDataSubsetOptions Options;
  for (dsoDataSubsetOption o : {dsoDistMap, dsoUseNuc, dsoUseNonCod, dsoPairwiseDeletion}) Options.Include(o);
  for (auto _ : State) {
    TSeqRowList Rows;
    int32_t n = 0, m = 0;
    PrepareDataForDistAnalysis(*D_InputSeqData, Options, Rows, Taxa, n, m, nullptr, "", -1);
    TNucDist Computer;
    Computer.SetDistPack(Pack);
    for (int32_t i = 0; i < n; ++i) Computer.FSequences.push_back(Rows.Row(i));
    Computer.FNoOfSeqs = n;
    Computer.FNoOfSites = m;
    TDistanceMatrix D(n, true);
    Computer.FDistMat = &D;
    Computer.ComputeDistances();
    for (int32_t i = 0; i < n; ++i) {
      D[i][i] = 0;
      for (int32_t j = 0; j < i; ++j) D[j][i] = D[i][j];
    }
    TTreeData Tree(n, true, false, false);
    TNJTreeComputer NJ(&Tree, &D);
    NJ.MakeTree();
    benchmark::DoNotOptimize(Tree.GetBLen(0));
  }
  State.counters["PeakRSS_MB"] = GetPeakWorkingSetSizeMB();
  FreeActiveSeqData();
}
BENCHMARK(BM_EngineNJ)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

// The parsimony alignment: fewer taxa, since the search, not the data,
// dominates; ZOVA_BENCH_MP_FASTA writes it for the peer script.
const std::vector<std::string>& MPAlignment() {
  static const std::vector<std::string> Seqs = [] {
    auto s = SimulatedAlignment(200, 5000, 13);
    if (const char* File = std::getenv("ZOVA_BENCH_MP_FASTA")) {
      std::ofstream Out(File);
      for (size_t i = 0; i < s.size(); ++i) Out << ">t" << i << "\n" << s[i] << "\n";
    }
    return s;
  }();
  return Seqs;
}

// The options dialog's defaults: SPR, search level 1, ten random-addition
// starts, up to 100 trees kept.
void BM_LaunchMP(benchmark::State& State) {
  LoadActive(MPAlignment());
  RunLaunch(State, {ppInfer, ppMP}, [](TAnalysisPrefs& P) { return P.OkBtnClick(); });
}
BENCHMARK(BM_LaunchMP)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(3);

// The same search on the engine alone, on the sequences as text (missing
// bases ambiguous, as the launch maps them); the argument is the search level.
void BM_EngineMP(benchmark::State& State) {
  const auto& Seqs = MPAlignment();
  for (auto _ : State) {
    TParsimTextMaps Maps(Seqs, false);
    TMPTree T(Maps.Rows(), Maps.Rows().NoOfSites(), Maps.Rows().NoOfBits());
    T.SearchMethod = TSearchMethod::SPR;
    T.SearchLevel = static_cast<int32_t>(State.range(0));
    T.SetNoOfInitTrees(10);
    T.SetMaxNoOfTrees(100);
    int64_t Calls = 0, Changes = 0;
    std::string Last;
    T.CheckCancelFunc = [&](int32_t, const std::string& S) {
      ++Calls;
      if (S != Last) {
        ++Changes;
        Last = S;
      }
      return false;
    };
    T.SearchMPTree();
    // ZOVA_BENCH_MP_TREE writes the shortest tree of each level, for the peer
    // script to try phangorn's SPR on it.
    if (const char* File = std::getenv("ZOVA_BENCH_MP_TREE")) {
      TTreeList Kept;
      T.GetTreeList(Kept, false);
      for (int32_t i = 0; i < static_cast<int32_t>(Seqs.size()); ++i) Kept.SetOTUName(i, "t" + std::to_string(i));
      Kept.ExportToNewickFile(std::string(File) + "." + std::to_string(State.range(0)) + ".nwk", false, false, 0, 1);
    }
    State.counters["progress_calls"] = static_cast<double>(Calls);
    State.counters["status_changes"] = static_cast<double>(Changes);
    State.counters["length"] = T.GetTreeLength();
  }
  State.counters["PeakRSS_MB"] = GetPeakWorkingSetSizeMB();
}
// Level 400 is twice the taxa: no branch is farther than that.
BENCHMARK(BM_EngineMP)
    ->Arg(1)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(3);

void BM_TajimaD(benchmark::State& State) {
  const int32_t n = 2000, m = 10000;
  bench::TXorShift rng{11};
  TSeqRowList Rows;
  for (int32_t i = 0; i < n; ++i) {
    auto Row = std::make_unique<uint8_t[]>(static_cast<size_t>(m) + 1);
    for (int32_t s = 0; s < m; ++s) Row[static_cast<size_t>(s)] = rng() % 100 < 2 ? rng() % 5 : s % 4;
    Rows.Add(std::move(Row));
  }
  for (auto _ : State) {
    TTajimaNeutralityResult R;
    ComputeTajimaNeutrality(Rows, n, m, false, R);
    benchmark::DoNotOptimize(R.D);
  }
}
BENCHMARK(BM_TajimaD)->Unit(benchmark::kMillisecond);

}  // namespace
