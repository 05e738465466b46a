// Joining the alignments of a folder: 40 gene alignments (FASTA and NEXUS in
// turn, the NEXUS ones with a gap symbol of their own) of up to 300 taxa and
// 2,000 sites each, some taxa missing from some files. The folder is
// generated once into the temporary folder.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "data/sequence_list.h"
#include "formats/concatenate_alignments.h"
#include "formats/data_file_info.h"

namespace {

constexpr int Files = 40;
constexpr int Taxa = 300;
constexpr int Sites = 2000;

const std::string& AlignmentFolder() {
  static const std::string folder = [] {
    const auto dir = std::filesystem::temp_directory_path() / "zova_bench_concat";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::mt19937 rng(7);
    const char bases[] = "ACGT-";
    for (int f = 0; f < Files; ++f) {
      const bool nexus = f % 2 == 1;
      char name[32];
      std::snprintf(name, sizeof name, "gene%02d.%s", f, nexus ? "nex" : "fas");
      std::ofstream out(dir / name, std::ios::binary);
      // Every tenth taxon skips every third file.
      int present = 0;
      for (int t = 0; t < Taxa; ++t) present += (t % 10 == 0 && f % 3 == 0) ? 0 : 1;
      if (nexus)
        out << "#NEXUS\nBEGIN DATA;\nDIMENSIONS NTAX=" << present << " NCHAR=" << Sites
            << ";\nFORMAT DATATYPE=DNA GAP=~ MISSING=?;\nMATRIX\n";
      for (int t = 0; t < Taxa; ++t) {
        if (t % 10 == 0 && f % 3 == 0) continue;
        std::string seq(Sites, 'A');
        for (char& c : seq) c = bases[rng() % 5];
        if (nexus) {
          for (char& c : seq)
            if (c == '-') c = '~';
          out << "taxon_" << t << ' ' << seq << '\n';
        } else {
          out << ">taxon_" << t << '\n';
          for (int s = 0; s < Sites; s += 60) out << seq.substr(static_cast<size_t>(s), 60) << '\n';
        }
      }
      if (nexus) out << ";\nEND;\n";
    }
    return dir.string();
  }();
  return folder;
}

void BM_ConcatenateFolder(benchmark::State& State) {
  const std::string& folder = AlignmentFolder();
  for (auto _ : State) {
    auto info = std::make_unique<zova::TDataFileInfo>(folder + "/gene00.fas");
    info->SetDataType(zova::snNucleotide);
    info->SetGapSymbol('-');
    info->SetMissingBaseSymbol('?');
    info->SetIdenticalBaseSymbol('.');
    zova::TAlignConcatThread work(folder, std::move(info));
    work.ConcatenateFiles();
    benchmark::DoNotOptimize(work.GetSequences()->Count());
  }
  State.SetBytesProcessed(State.iterations() * int64_t{Files} * Taxa * Sites);
}
BENCHMARK(BM_ConcatenateFolder)->Unit(benchmark::kMillisecond);

}  // namespace
