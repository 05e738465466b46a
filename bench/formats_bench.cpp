// Reading large alignment files: the raw FASTA loader of the alignment
// explorer on 300,000 short records (and the name clean-up after it), the
// checking FASTA parser, the NEXUS reader on a 200-taxon, 20,000-site
// interleaved matrix, and the conversion of a FASTA and a PHYLIP file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "formats/data_file_info.h"
#include "formats/fasta_parser.h"
#include "formats/format_convert_to_zova.h"
#include "formats/nexus_file.h"
#include "formats/raw_fasta_loader.h"
#include "platform/recording_dialogs.h"

namespace {

using namespace zova;

// Input files live in a private folder removed when the program ends.
std::string ScratchFile(const std::string& Name) {
  struct TDir {
    std::filesystem::path Path;
    // The process id in the folder name keeps two runs going at once out of each other's files.
    TDir() : Path(std::filesystem::temp_directory_path() / ("zova_formats_bench_" + std::to_string(::getpid()))) {
      std::filesystem::create_directories(Path);
    }
    ~TDir() {
      // The error_code overload reports a failed removal through ec instead of throwing; an
      // exception leaving this destructor would end the program.
      std::error_code ec;
      std::filesystem::remove_all(Path, ec);
    }
  };
  // Built on the first call, so the folder exists before a path inside it is handed out, and
  // destroyed at normal program exit.
  static TDir Dir;
  return (Dir.Path / Name).string();
}

// Draws from Rng once per character, so a caller that starts from a fixed seed gets the same text
// on every run. The remainder by 5 picks the four bases and the gap about equally often.
std::string RandomBases(std::mt19937& Rng, size_t N) {
  static const char Bases[] = "ACGT-";
  std::string s(N, 'A');
  for (auto& c : s) c = Bases[Rng() % 5];
  return s;
}

// Records of Sites residues in lines of 60, names "Taxon_<i>" with a description.
const std::string& FastaFile(int32_t Records, int32_t Sites) {
  // Only the last size made is remembered. The benchmark library may call a benchmark function
  // several times while it settles the iteration count, and this check spares writing the file
  // again; BM_FastaParser and BM_ConvertFasta ask for the same 20,000 by 1,000 file and can share
  // it. The returned reference is to path itself, so a call with other sizes changes the text
  // behind it.
  static std::string path;
  static int32_t madeRecords = -1, madeSites = -1;
  if (madeRecords == Records && madeSites == Sites) return path;
  path = ScratchFile("bench_" + std::to_string(Records) + "_" + std::to_string(Sites) + ".fas");
  std::mt19937 rng(11);
  std::ofstream out(path);
  for (int32_t i = 0; i < Records; ++i) {
    out << ">Taxon_" << i << " sample " << i % 97 << "\n";
    const std::string seq = RandomBases(rng, static_cast<size_t>(Sites));
    // substr stops at the end of the sequence, so 1,000 sites give 16 full lines and a last one of
    // 40.
    for (size_t k = 0; k < seq.size(); k += 60) out << seq.substr(k, 60) << "\n";
  }
  madeRecords = Records;
  madeSites = Sites;
  return path;
}

void BM_RawFastaLoader(benchmark::State& State) {
  const int32_t records = static_cast<int32_t>(State.range(0));
  const std::string& path = FastaFile(records, 120);
  for (auto _ : State) {
    // A new loader for each iteration, so its construction, the parse and the name clean-up are
    // timed together.
    TRawFastaLoader loader(path, '-', '.', '?');
    if (!loader.Parse()) State.SkipWithError(loader.GetLogText().c_str());
    loader.FilterSequenceNames();
    benchmark::DoNotOptimize(loader.FSeqs->Count());
  }
  State.SetItemsProcessed(State.iterations() * records);
}
BENCHMARK(BM_RawFastaLoader)->Arg(300000)->Unit(benchmark::kMillisecond);

void BM_FastaParser(benchmark::State& State) {
  const std::string& path = FastaFile(static_cast<int32_t>(State.range(0)), 1000);
  // Filled in once, outside the timed loop. The parsers get a pointer to it, so it has to outlive
  // them.
  TDataFileInfo info;
  info.SetDataType(snNucleotide);
  info.SetGapSymbol('-');
  info.SetMissingBaseSymbol('?');
  info.SetIdenticalBaseSymbol('.');
  for (auto _ : State) {
    TFastaParser parser(&info, path);
    benchmark::DoNotOptimize(parser.Parse());
  }
  // The rate counts the whole file, with name lines and line ends, not just the residues.
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_FastaParser)->Arg(20000)->Unit(benchmark::kMillisecond);

const std::string& NexusFile() {
  // The lambda runs once per process. Its stream is closed when it returns, so the text is fully
  // written before a reader opens the path.
  static const std::string path = [] {
    const std::string p = ScratchFile("bench.nex");
    std::mt19937 rng(5);
    const int32_t taxa = 200, sites = 20000, block = 100;
    std::vector<std::string> seqs;
    for (int32_t i = 0; i < taxa; ++i) seqs.push_back(RandomBases(rng, sites));
    std::ofstream out(p);
    out << "#NEXUS\nBEGIN DATA;\n  DIMENSIONS NTAX=" << taxa << " NCHAR=" << sites
        << ";\n  FORMAT DATATYPE=DNA GAP=- MISSING=? INTERLEAVE;\n  MATRIX\n";
    // 20,000 sites in blocks of 100 make 200 blocks, each with a row for all 200 taxa that repeats
    // the name, and a blank line after it.
    for (int32_t k = 0; k < sites; k += block) {
      for (int32_t i = 0; i < taxa; ++i) out << "Taxon_" << i << "  " << seqs[i].substr(k, block) << "\n";
      out << "\n";
    }
    out << ";\nEND;\n";
    return p;
  }();
  return path;
}

void BM_NexusFile(benchmark::State& State) {
  const std::string& path = NexusFile();
  for (auto _ : State) {
    TNexusFile file(false);
    file.SetFilename(path);
    if (!file.Parse()) State.SkipWithError(file.ErrorString().c_str());
    benchmark::DoNotOptimize(file.NumSites(0));
  }
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_NexusFile)->Unit(benchmark::kMillisecond);

void BM_ConvertFasta(benchmark::State& State) {
  const std::string& path = FastaFile(20000, 1000);
  // Made before the loop so that it stays in place for every conversion.
  TScopedRecordingDialogs dialogs;
  for (auto _ : State) {
    TFormatConvertToZova conv(path);
    // The file type is worked out inside the timed loop, and Convert is then given the type found
    // in FFileType.
    conv.UpdateFileType(true);
    benchmark::DoNotOptimize(conv.Convert(conv.FFileType));
  }
}
BENCHMARK(BM_ConvertFasta)->Unit(benchmark::kMillisecond);

void BM_ConvertInterleavedPhylip(benchmark::State& State) {
  static const std::string path = [] {
    const std::string p = ScratchFile("bench.phy");
    std::mt19937 rng(3);
    const int32_t taxa = 200, sites = 20000, block = 60;
    std::vector<std::string> seqs;
    for (int32_t i = 0; i < taxa; ++i) seqs.push_back(RandomBases(rng, sites));
    std::ofstream out(p);
    out << " " << taxa << " " << sites << "\n";
    // 20,000 sites do not divide by 60: there are 333 full blocks and a last one of 20 sites,
    // which substr cuts short by itself.
    for (int32_t k = 0; k < sites; k += block) {
      for (int32_t i = 0; i < taxa; ++i) {
        // Names stand in the first block only; later rows belong to a taxon by their order, so the
        // taxa must be written in the same order in every block.
        if (k == 0) out << "Taxon_" << i << "   ";
        out << seqs[i].substr(k, block) << "\n";
      }
      out << "\n";
    }
    return p;
  }();
  TScopedRecordingDialogs dialogs;
  for (auto _ : State) {
    TFormatConvertToZova conv(path);
    conv.DoLoadInputData();
    // The type is set by hand here, so unlike in BM_ConvertFasta no UpdateFileType call is part of
    // the time.
    conv.FFileType = gm_PHYLIP;
    benchmark::DoNotOptimize(conv.Convert(gm_PHYLIP));
  }
}
BENCHMARK(BM_ConvertInterleavedPhylip)->Unit(benchmark::kMillisecond);

}  // namespace
