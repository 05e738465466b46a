// Reading a large own-format alignment: the parse should keep up with the
// disk. The files (about 50 MB: 500 taxa of 100,000 sites, in the sequential
// layout with 80 sites a line in groups of ten, and interleaved in blocks of
// 1,000 sites with identical symbols) are generated once into the temporary
// folder; BM_ReadFileBytes reads the same file in blocks as the baseline.
// A 1,000-taxon distance matrix measures the distance reader.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <random>
#include <string>
#include <vector>

#include "common/private_files.h"
#include "formats/own_format_dist_reader.h"
#include "formats/own_format_reader.h"

namespace {

// Shared by the generators, the header and ReadSequences, so the declared and written sizes agree.
// Sites must stay a multiple of 1,000, because InterleavedFile writes whole blocks without
// checking for the end of a sequence.
constexpr int Taxa = 500;
constexpr int Sites = 100000;

std::string KeywordFile() { return zova::GetPrivateFile("Private/Ini/ZKeywords.ini", true); }

// Taxon 0 is random and free of gaps; every other taxon is a copy of it with up to 2 % of the
// sites changed. The seed is fixed, so the sequential and the interleaved file hold the same
// alignment in two layouts.
std::vector<std::string> Alignment() {
  std::mt19937 rng(42);
  const char bases[] = "ACGT-";
  std::vector<std::string> seqs(Taxa, std::string(Sites, 'A'));
  for (char& c : seqs[0]) c = bases[rng() % 4];
  for (int t = 1; t < Taxa; ++t) {
    seqs[static_cast<size_t>(t)] = seqs[0];
    for (int k = 0; k < Sites / 50; ++k) seqs[static_cast<size_t>(t)][rng() % Sites] = bases[rng() % 5];
  }
  return seqs;
}

// The symbols declared here must match what the writers put out: '-' comes from Alignment, and '.'
// is used by InterleavedFile.
void WriteHeader(std::ofstream& Out) {
  Out << "#ZOVA\n!Title Benchmark;\n!Format\n   DataType=Nucleotide\n   NSeqs=" << Taxa << " NSites=" << Sites
      << "\n   Identical=. Missing=? Indel=-;\n\n";
}

const std::string& SequentialFile() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "zova_bench_sequential.zov").string();
    std::ofstream out(p, std::ios::binary);
    WriteHeader(out);
    const std::vector<std::string> seqs = Alignment();
    for (int t = 0; t < Taxa; ++t) {
      const std::string& seq = seqs[static_cast<size_t>(t)];
      // The group cycles through seven values: taxon 9 is written as #taxon_9_{group=G2}.
      out << "#taxon_" << t << "_{group=G" << t % 7 << "}\n";
      for (int s = 0; s < Sites; s += 80) {
        // A full line is eight groups of ten, each followed by a space, so 80 sites take 89 bytes
        // with the line end. The reader has to skip these spaces inside the sequence.
        for (int g = s; g < std::min(s + 80, Sites); g += 10) out << seq.substr(static_cast<size_t>(g), 10) << ' ';
        out << '\n';
      }
    }
    return p;
  }();
  return path;
}

const std::string& InterleavedFile() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "zova_bench_interleaved.zov").string();
    std::ofstream out(p, std::ios::binary);
    WriteHeader(out);
    const std::vector<std::string> seqs = Alignment();
    for (int start = 0; start < Sites; start += 1000) {
      out << '\n';
      for (int t = 0; t < Taxa; ++t) {
        out << "#taxon_" << t << ' ';
        for (int s = start; s < start + 1000; ++s) {
          const char c = seqs[static_cast<size_t>(t)][static_cast<size_t>(s)];
          // A site equal to taxon 0 becomes '.': where taxon 0 has A, another taxon's A is written
          // as '.' and its G as G. Taxon 0 itself must be spelled out, since the dots refer to it.
          out << (t > 0 && c == seqs[0][static_cast<size_t>(s)] ? '.' : c);
        }
        out << '\n';
      }
    }
    return p;
  }();
  return path;
}

const std::string& DistanceFile() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "zova_bench_distances.zov").string();
    std::ofstream out(p, std::ios::binary);
    constexpr int n = 1000;
    out << "#zova\n!Title Distances;\n!Format DataType=Distance DataFormat=LowerLeft NTaxa=" << n << ";\n";
    for (int i = 0; i < n; ++i) out << "#t" << i << '\n';
    std::mt19937 rng(7);
    // The lower-left triangle has no diagonal, so rows start at taxon 1 and row i holds i values,
    // 499,500 in all. A draw of 12345 is written as 0.12345; five decimals hold every possible
    // value exactly.
    for (int i = 1; i < n; ++i) {
      for (int j = 0; j < i; ++j) out << std::fixed << std::setprecision(5) << (rng() % 100000) / 100000.0 << ' ';
      out << '\n';
    }
    return p;
  }();
  return path;
}

void ReadSequences(benchmark::State& State, const std::string& Path) {
  const auto bytes = static_cast<int64_t>(std::filesystem::file_size(Path));
  for (auto _ : State) {
    // A new reader each time, taken through its whole sequence: keywords, data file, header, then
    // data. Looking up the keyword file is timed too. Asking for the last taxon makes the result
    // depend on the end of the alignment.
    zova::TLexSeq reader;
    reader.SetKeywords(KeywordFile());
    reader.SetDataFile(Path);
    reader.ReadHeader();
    reader.ReadData();
    auto seq = reader.GetSequence(Taxa - 1);
    benchmark::DoNotOptimize(seq.get());
  }
  State.SetBytesProcessed(State.iterations() * bytes);
}

// The file is made while the argument is evaluated, before ReadSequences enters its timed loop.
void BM_ReadOwnFormatSequential(benchmark::State& State) { ReadSequences(State, SequentialFile()); }
void BM_ReadOwnFormatInterleaved(benchmark::State& State) { ReadSequences(State, InterleavedFile()); }

void BM_ReadFileBytes(benchmark::State& State) {
  const std::string& path = SequentialFile();
  const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
  std::vector<char> buffer(100000);
  for (auto _ : State) {
    std::ifstream in(path, std::ios::binary);
    int64_t sum = 0;
    // The last block is usually shorter than the buffer: read then fails but gcount is still
    // positive, so the block is counted. The next read on the failed stream gets nothing and ends
    // the loop.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
      sum += buffer[0] + in.gcount();
    benchmark::DoNotOptimize(sum);
  }
  State.SetBytesProcessed(State.iterations() * bytes);
}

void BM_ReadOwnFormatDistances(benchmark::State& State) {
  const std::string& path = DistanceFile();
  const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
  for (auto _ : State) {
    // The same order of calls as in ReadSequences, with the distance reader.
    zova::TLexDist reader;
    reader.SetKeywords(KeywordFile());
    reader.SetDataFile(path);
    reader.ReadHeader();
    reader.ReadData();
    benchmark::DoNotOptimize(reader.GetDist(1, 0));
  }
  State.SetBytesProcessed(State.iterations() * bytes);
}

BENCHMARK(BM_ReadOwnFormatSequential)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOwnFormatInterleaved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOwnFormatDistances)->Unit(benchmark::kMillisecond);

}  // namespace
