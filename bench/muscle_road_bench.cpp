// What our MUSCLE road (private folder, input written with stand-in names,
// the link's thread reading progress lines, the log check and the output read
// back by name) adds to a bare run of muscle on the same FASTA file. DNA of
// 24 related sequences of ~300 sites with seeded substitutions and indels,
// one thread. Skipped without muscle.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench_xorshift.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "links/muscle_link.h"
#include "platform/child_process.h"
#include "platform/main_thread.h"
#include "platform/pumped_main_thread.h"

namespace zova {
namespace {

std::unique_ptr<TSequenceList> Related(int Count, int Sites) {
  bench::TXorShift rng{88172645463325252ull};
  const char bases[] = "ACGT";
  std::string root;
  for (int i = 0; i < Sites; ++i) root += bases[rng() % 4];
  auto list = std::make_unique<TSequenceList>();
  for (int s = 0; s < Count; ++s) {
    std::string text;
    for (char c : root) {
      const uint64_t r = rng() % 100;
      if (r < 2) continue;                    // deletion
      if (r < 4) text += bases[rng() % 4];    // insertion
      text += r < 12 ? bases[rng() % 4] : c;  // substitution
    }
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = "taxon " + std::to_string(s);
    seq->SetSeqData(text);
    list->Add(std::move(seq));
  }
  return list;
}

void BareMuscle(benchmark::State& State) {
  std::string missing;
  const std::string program = FindMuscleProgram(missing);
  if (program.empty()) return State.SkipWithError("muscle not installed");
  const auto seqs = Related(24, 300);
  const auto dir = std::filesystem::temp_directory_path() / "zova-bench-muscle";
  std::filesystem::create_directories(dir);
  const std::string in = (dir / "in.fas").string(), out = (dir / "out.fas").string();
  std::ofstream(in) << MuscleInputFasta(*seqs);
  for (auto _ : State) {
    TChildProcess p;
    p.Start(program, {"-align", in, "-output", out, "-threads", "1"}, dir.string());
    if (p.Run() != 0) State.SkipWithError("muscle failed");
  }
  std::filesystem::remove_all(dir);
}

void OurMuscleRoad(benchmark::State& State) {
  std::string missing;
  if (FindMuscleProgram(missing).empty()) return State.SkipWithError("muscle not installed");
  TPumpedMainThread pump;
  IMainThread* previous = SetMainThread(&pump);
  const auto seqs = Related(24, 300);
  for (auto _ : State) {
    auto link = std::make_unique<TMuscleLink>();
    link->IsDNA = true;
    link->Threads = 1;
    auto copy = std::make_unique<TSequenceList>();
    copy->Assign(*seqs);
    link->SetSequenceData(std::move(copy));
    TMuscleLinkThread thread(std::move(link));
    thread.FreeOnTerminate = false;
    thread.Start();
    thread.WaitFor();
    if (!thread.IsSuccess) State.SkipWithError("our road failed");
    benchmark::DoNotOptimize(thread.Link()->ReadResult());
  }
  SetMainThread(previous);
}

BENCHMARK(BareMuscle)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(OurMuscleRoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace zova
