// Opening a 50 MB text file in an editor page: the target is under 3 s and
// under four times the file's size in added memory (resident set growth is
// reported as "bytes_per_file_byte"). Runs offscreen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "editor/ui/inner_form.h"

namespace zova {
namespace {

// QApplication keeps references to argc and argv, so they are static like the object itself. The
// platform variable has to be set before the constructor runs, because that is where Qt loads its
// platform plugin.
QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_editor_open";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

// The second field of statm is the resident set in pages: 25,600 pages of 4,096 bytes are 100 MB.
// A file that cannot be opened or parsed gives 0.
long ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

// A FASTA-like file of 60-character lines.
std::string MakeFile(size_t Bytes) {
  const std::string path = (std::filesystem::temp_directory_path() / "zova-bench-editor-50mb.fas").string();
  std::ofstream out(path, std::ios::binary);
  std::mt19937 rng(7);
  const char bases[] = "ACGT";
  std::string line(60, 'A');
  size_t written = 0;
  for (int seq = 0; written < Bytes; ++seq) {
    const std::string name = ">seq" + std::to_string(seq) + "\n";
    out << name;
    written += name.size();
    for (int k = 0; k < 20 && written < Bytes; ++k) {
      for (char& c : line) c = bases[rng() & 3];
      out << line << '\n';
      // Sixty bases and the newline. The last line may carry the file up to 60 bytes past Bytes.
      written += 61;
    }
  }
  return path;
}

void BM_OpenFiftyMegabytes(benchmark::State& State) {
  App();
  const size_t bytes = 50u * 1024 * 1024;
  const std::string path = MakeFile(bytes);
  double growth = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto* page = new TInnerForm();
    // The baseline is taken with the empty page already built, so only the growth from opening the
    // file counts.
    const long before = ResidentBytes();
    State.ResumeTiming();
    page->OpenFile(path);
    State.PauseTiming();
    // Measured while the page still holds the text; 100 MB of growth for the 50 MB file gives 2.0.
    // The counter reports the last iteration.
    growth = static_cast<double>(ResidentBytes() - before) / static_cast<double>(bytes);
    delete page;
    State.ResumeTiming();
  }
  State.counters["bytes_per_file_byte"] = growth;
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * bytes));
  std::filesystem::remove(path);
}
BENCHMARK(BM_OpenFiftyMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace zova
