// Model selection without fitting every candidate: drawing and weighting a
// site subsample (100 taxa x 20,000 sites, 5 to 40 percent), and the staged
// and subsample-based selections with real fits on the simulated HKY+G
// alignment (24 taxa x 2,000 sites, 3 threads).
#include <benchmark/benchmark.h>

#include <random>

#include "analysis/analysis_info.h"
#include "analysis/tree_pack.h"
#include "common/string_list.h"
#include "mlanalysis/adaptive_model_test_thread.h"
#include "mlanalysis/ml_test_data.h"
#include "mlanalysis/pruvex_thread.h"
#include "mlanalysis/subsample_upsample.h"
#include "model_selection_fixtures.h"

namespace {

using namespace zova;

// The fixed seed gives the same letters on every run, so timings compare like with like. Each of
// the n sequences has exactly L sites, with no gaps or ambiguity codes.
TStringList RandomAlignment(int32_t n, int32_t L) {
  std::mt19937 Rng(5);
  const char Letters[] = "ACGT";
  TStringList Seqs;
  for (int32_t i = 0; i < n; ++i) {
    std::string s(static_cast<size_t>(L), 'A');
    for (char& c : s) c = Letters[Rng() % 4];
    Seqs.Add(s);
  }
  return Seqs;
}

void BM_SubsampleAndUpsample(benchmark::State& State) {
  // Static, so the alignment is built once, outside the timed loop, and shared by both arguments.
  static const TStringList Seqs = RandomAlignment(100, 20000);
  // The argument is a percentage: 5 becomes 0.05 and 40 becomes 0.4.
  const double Fraction = static_cast<double>(State.range(0)) / 100.0;
  std::mt19937 Random(7777);
  for (auto _ : State) {
    TSubsampleUpSample S(1, Random);
    // The 20000 here and in the upsampling call repeats the alignment length above; change all
    // three together.
    S.BruteForceSubsample(Seqs, Fraction, 20000);
    PArrayOfInt Table;
    TStringList Sub;
    S.BruteForceUpsample(20000, Table, Sub, true);
    benchmark::DoNotOptimize(Table.data());
  }
}
BENCHMARK(BM_SubsampleAndUpsample)->Arg(5)->Arg(40)->Unit(benchmark::kMillisecond);

// Keeps only a plain pointer to the descriptor and ignores the sizes function, so the descriptor
// must outlive every use of it.
class TQuietProgress : public mltest::TStoppableProgress {
 public:
  void SetAnalysisInfo(TAnalysisInfo* Info, TProgressDataSizesFunc = {}) override { FInfo = Info; }
  TAnalysisInfo* GetAnalysisInfo() const override { return FInfo; }

 private:
  TAnalysisInfo* FInfo = nullptr;
};

// 0: the staged test on all sites; 1: the subsample-based selection (20 %).
void BM_ModelSelectionSimHky(benchmark::State& State) {
  const mltest::TData Data = mltest::LoadData("sim_hky_g");
  for (auto _ : State) {
    // A fresh copy for each iteration keeps the loaded data out of the run's reach.
    TStringList Seqs = Data.Aln.Seqs;
    TAnalysisInfo Info;
    mstest::SetUpDescriptor(Info, Seqs, false);
    Info.MyDistPack->AddType(gdJukesCantor);
    Info.MyTreePack = std::make_unique<TTreePack>();
    Info.MLSearchFilter = -1;
    Info.NumberOfThreads = 3;
    Info.PercentSitesPerSubSample = 20;
    TQuietProgress Progress;
    Info.SetARP(&Progress);
    Progress.SetAnalysisInfo(&Info);
    // Declared after Info and Progress, so the thread object is destroyed before the two objects
    // it works with.
    std::unique_ptr<TZOVAThread> T;
    if (State.range(0) == 0)
      T = std::make_unique<TAdaptiveModelTestThread>(&Info);
    else
      T = std::make_unique<TPruvexThread>(&Info);
    // The unique_ptr owns the thread, and its result is read after WaitFor; a thread that freed
    // itself would leave a dangling pointer and be deleted twice.
    T->FreeOnTerminate = false;
    T->Start();
    T->WaitFor();
    if (!T->IsSuccess) State.SkipWithError(T->GetLogText().c_str());
  }
}
// Real time is reported because the work runs on other threads while this one mostly waits, which
// its CPU time would miss.
BENCHMARK(BM_ModelSelectionSimHky)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
