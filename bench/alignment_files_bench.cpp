// The alignment explorer's files at the size it must handle: 5,000 DNA
// sequences of 30,000 sites (150 MB of residues, 60 characters a line).
// BM_ParseFasta is the explorer's FASTA road (read and make the names
// usable); BM_SaveSession and BM_ReadSession write and read the same rows as
// a session file; BM_ExportFasta writes them as FASTA. The generated files
// live in a private scratch folder made for the run.
//
// Measured once on a shared, busy 8-core machine (RelWithDebInfo build):
// BM_ParseFasta 1.38 s for the 152 MB file (120 MB/s), BM_SaveSession 0.74 s,
// BM_ReadSession 0.90 s, BM_ExportFasta 0.40 s. Biopython 1.80 (Debian
// python3-biopython) on a file of the same shape, same machine and hour:
//   sum(1 for _ in SeqIO.parse(f, "fasta"))            0.54 s (records, no strings)
//   [str(r.seq) for r in SeqIO.parse(f, "fasta")]       1.6 s (every sequence as text)

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "alignment/alignment_format_export.h"
#include "alignment/alignment_session.h"
#include "common/private_folder.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "formats/raw_fasta_loader.h"

namespace {

constexpr int Taxa = 5000;
constexpr int Sites = 30000;

const zova::TPrivateFolder& Folder() {
  static const zova::TPrivateFolder folder("", "zova-bench-alignment-");
  return folder;
}

const std::string& FastaFile() {
  static const std::string path = [] {
    const std::string p = Folder().File("alignment.fas");
    std::ofstream out(p, std::ios::binary);
    std::mt19937 rng(7);
    const char bases[] = "ACGT-";
    std::string first(Sites, 'A');
    for (char& c : first) c = bases[rng() % 4];
    std::string seq;
    for (int t = 0; t < Taxa; ++t) {
      out << ">taxon_" << t << " sample " << t << "\n";
      seq = first;
      for (int k = 0; k < Sites / 30; ++k) seq[rng() % Sites] = bases[rng() % 5];
      for (int s = 0; s < Sites; s += 60) out.write(seq.data() + s, 60) << '\n';
    }
    return p;
  }();
  return path;
}

std::unique_ptr<zova::TSequenceList> LoadRows() {
  zova::TRawFastaLoader loader(FastaFile(), '-', '.', '?');
  if (!loader.Parse()) throw std::runtime_error(loader.GetLogText());
  loader.FilterSequenceNames();
  auto list = std::make_unique<zova::TSequenceList>();
  loader.GetSequences(*list);
  return list;
}

const zova::TSequenceList& Rows() {
  static const std::unique_ptr<zova::TSequenceList> rows = LoadRows();
  return *rows;
}

int64_t FileBytes() { return static_cast<int64_t>(std::filesystem::file_size(FastaFile())); }

void BM_ParseFasta(benchmark::State& State) {
  for (auto _ : State) {
    auto list = LoadRows();
    benchmark::DoNotOptimize(list->Count());
  }
  State.SetBytesProcessed(State.iterations() * FileBytes());
}
BENCHMARK(BM_ParseFasta)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveSession(benchmark::State& State) {
  const zova::TAlignExportRows view = zova::TAlignExportRows::FromList(Rows());
  const std::string file = Folder().File("alignment.zas");
  for (auto _ : State) zova::SaveAlignmentSession(file, {}, view.Rows, {});
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_SaveSession)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadSession(benchmark::State& State) {
  const std::string file = Folder().File("alignment-read.zas");
  zova::SaveAlignmentSession(file, {}, zova::TAlignExportRows::FromList(Rows()).Rows, {});
  for (auto _ : State) {
    zova::TAlignSessionContent content;
    zova::ReadAlignmentSession(file, content);
    benchmark::DoNotOptimize(content.Sequences->Count());
  }
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_ReadSession)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportFasta(benchmark::State& State) {
  const zova::TAlignExportRows view = zova::TAlignExportRows::FromList(Rows());
  const std::string file = Folder().File("export.fas");
  for (auto _ : State) zova::SaveToFastaFile(file, view);
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_ExportFasta)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
