// Reading a large aligned FASTA file: the parse should keep up with the disk.
// The file (about 50 MB: 500 taxa of 100,000 sites, 60 characters a line) is
// generated once into the temporary folder; BM_ReadFileBytes reads the same
// file in blocks as the baseline.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "formats/fasta_reader.h"

namespace {

// Written once per process and shared by both benchmarks, so their byte rates refer to the same
// file and can be compared directly. The fixed seed gives the same content on every run.
const std::string& AlignmentFile() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "zova_bench_alignment.fas").string();
    std::ofstream out(p, std::ios::binary);
    std::mt19937 rng(42);
    const char bases[] = "ACGT-";
    constexpr int Taxa = 500;
    constexpr int Sites = 100000;
    std::string first(Sites, 'A');
    // Only the first four characters are drawn here, so the common ancestor has no gaps; gaps come
    // in with the changes below.
    for (char& c : first) c = bases[rng() % 4];
    std::string seq;
    for (int t = 0; t < Taxa; ++t) {
      out << ">taxon_" << t << " sample\n";
      // Each taxon starts again from the ancestor, so differences do not pile up from one taxon to
      // the next. The 2,000 draws may hit a site twice or pick the base already there, so at most
      // 2 % of the sites differ.
      seq = first;
      for (int k = 0; k < Sites / 50; ++k) seq[rng() % Sites] = bases[rng() % 5];
      for (int s = 0; s < Sites; s += 60) out << seq.substr(static_cast<size_t>(s), 60) << '\n';
    }
    return p;
  }();
  return path;
}

void BM_ReadFastaAlignment(benchmark::State& State) {
  const std::string& path = AlignmentFile();
  const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
  for (auto _ : State) {
    // The alignment is made and destroyed inside the loop, so the cost of its memory counts as
    // part of reading.
    zova::TFastaAlignment alignment;
    int32_t line = -1;
    zova::TFastaAlignmentReader reader(zova::snNucleotide, '-', '?', '.');
    reader.Read(path, alignment, line);
    benchmark::DoNotOptimize(alignment.SiteCount);
  }
  State.SetBytesProcessed(State.iterations() * bytes);
}
BENCHMARK(BM_ReadFastaAlignment)->Unit(benchmark::kMillisecond);

void BM_ReadFileBytes(benchmark::State& State) {
  const std::string& path = AlignmentFile();
  const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
  // Allocated once outside the loop, so the baseline times the reading and not the allocation.
  std::vector<char> buffer(2'000'000);
  for (auto _ : State) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    size_t total = 0;
    size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) total += got;
    std::fclose(f);
    benchmark::DoNotOptimize(total);
  }
  State.SetBytesProcessed(State.iterations() * bytes);
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

}  // namespace
