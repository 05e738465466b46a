// Query files of the variant-diagnosis client: 100,000 lines checked whole
// and split into 100 chunk files (target: both together under 1 s), and the
// reading of a 1,000-line prediction reply into rows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "mutation/prediction_reply.h"
#include "mutation/query_file.h"

namespace zova {
namespace {

// Times the checking and splitting of a generated query file, then the parsing of generated
// prediction reply lines. BenchFolder and QueryFile each build their result on the first call and
// keep it in a static, so the 100,000 lines are written once per process and later calls only
// return the path. The process id in the folder name keeps runs going on at the same time apart.
std::filesystem::path BenchFolder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("zova-mutation-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

std::string QueryFile() {
  static const std::string file = [] {
    const std::string f = (BenchFolder() / "query.txt").string();
    // The stream is destroyed when the lambda returns, which flushes and closes the file before a
    // caller can read it.
    std::ofstream out(f, std::ios::binary);
    for (int i = 0; i < 100000; ++i) out << "NP_" << 100000 + i << ' ' << i % 900 << " W\n";
    return f;
  }();
  return file;
}

void BM_CheckAndChunkQueryFile(benchmark::State& State) {
  const std::string file = QueryFile();
  const std::string folder = BenchFolder().string() + "/";
  for (auto _ : State) {
    benchmark::DoNotOptimize(FirstInvalidQueryLine(file));
    const TChunkResult r = ChunkQueryFile(file, folder, [](int32_t) { return true; });
    if (r.CacheFiles.size() != 100) State.SkipWithError("wrong chunk count");
    // Deleting the chunk files stays out of the measured time.
    State.PauseTiming();
    DeleteFiles(r.CacheFiles);
    State.ResumeTiming();
  }
}
BENCHMARK(BM_CheckAndChunkQueryFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadPredictionReply(benchmark::State& State) {
  std::string line = "chr13,32900000,2,3,rs1000,+,NM_000059.3,300,A,G,NP_000050.2,76,K,E";
  // Adds 27 numbers, 0.14 to 0.40, to the 14 fields above. With the three texts below a line has
  // 44 fields, one of them quoted with a comma and doubled quotes inside.
  for (int k = 14; k < 41; ++k) line += ",0." + std::to_string(k);
  line += ",\"Likely \"\"Deleterious\"\", consensus\",possibly damaging,tolerated";
  const std::vector<std::string> lines(1000, line);
  for (auto _ : State) {
    std::vector<TMutationDiagnosis> rows;
    std::vector<std::string> warnings;
    AppendPredictionRows(lines, rows, warnings);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_ReadPredictionReply)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zova

BENCHMARK_MAIN();
