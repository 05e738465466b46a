// The writers of the data sets at realistic sizes: the sequence export
// (own format and FASTA) and the sequence data session over 2,000 taxa x
// 10,000 sites, and the distance data set's grid, means, export and session
// over 2,000 taxa.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/data_export.h"
#include "data/data_session.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"

namespace {

using namespace zova;

// SeqData() and DistData() each build one data set from a fixed generator state, and the Shared
// functions keep it for all benchmarks of that kind. It is made by the first benchmark that asks,
// before its timed loop. The writers then run over unchanged input, either into memory or into a
// file in the temporary directory that is deleted after the loop. The read benchmark saves its
// session file first, whereas the distance session times saving and reading together.
constexpr int32_t NoOfTaxa = 2000;
constexpr int32_t NoOfSites = 10000;
constexpr int32_t NoOfDistTaxa = 2000;

// Advances the caller's state and returns it, so one variable carries the whole sequence of draws.
// The state must start non-zero, as zero maps to itself.
uint64_t Next(uint64_t& State) {
  State ^= State << 13;
  State ^= State >> 7;
  State ^= State << 17;
  return State;
}

// Rows that descend from one random sequence with about 5% of sites changed
// per taxon, in 40 groups, with one coding gene over the first half.
std::unique_ptr<TD_InputSeqData> SeqData() {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  const char bases[4] = {'A', 'C', 'G', 'T'};
  std::string reference(NoOfSites, 'A');
  for (char& c : reference) c = bases[Next(state) & 3];
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(true);
  data->SetIsCoding(true);
  for (int32_t t = 0; t < NoOfTaxa; ++t) {
    std::string row = reference;
    for (char& c : row)
      if (Next(state) % 100 < 5) c = bases[Next(state) & 3];
    data->AddTaxon("taxon_" + std::to_string(t), row, "group_" + std::to_string(t % 40));
  }
  auto domains = std::make_unique<TAllDomainInfo>();
  auto gene = std::make_unique<TDomainInfo>();
  gene->Name = "gene";
  gene->IsCoding = true;
  gene->FromSite = 0;
  // Inclusive end: 10,000 / 2 - 1 = 4,999, so the gene covers sites 0 to 4,999 and the other half
  // lies outside any domain.
  gene->ToSite = NoOfSites / 2 - 1;
  auto marks = std::make_unique<TAllSiteDomainMark>();
  marks->SetNoOfSites(NoOfSites);
  // The gene is handed to domains and the result used for the marks while domains is still owned
  // here; the next statement moves it away.
  marks->SetDomainMarks(0, NoOfSites / 2 - 1, domains->Add(std::move(gene)));
  data->SetAllDomainInfo(std::move(domains));
  data->SetDomainMarks(std::move(marks));
  data->Initialize();
  // Site attributes are worked out once here, so the export and session benchmarks start from a
  // summarised data set.
  data->UpdateSiteAttrArray(true);
  return data;
}

TD_InputSeqData& SharedSeqData() {
  static std::unique_ptr<TD_InputSeqData> data = SeqData();
  return *data;
}

std::string TempFile(const char* Name) { return (std::filesystem::temp_directory_path() / Name).string(); }

void BM_SequenceExport(benchmark::State& State) {
  TD_InputSeqData& data = SharedSeqData();
  TSeqExportOptions options;
  // Argument 0 selects the program's own format with interleaved blocks, argument 1 FASTA with
  // each sequence in one piece.
  options.SetExportFormat(State.range(0) == 0 ? zefZova : zefFasta);
  options.IsInterleaved = State.range(0) == 0;
  TSeqExplorerView view;
  view.UseIdenticalSymbol = true;
  const std::string file = TempFile("zova_bench_export.txt");
  for (auto _ : State) benchmark::DoNotOptimize(WriteExportDataToFile(data, options, file, nullptr, nullptr, &view));
  std::filesystem::remove(file);
  State.SetItemsProcessed(State.iterations() * int64_t{NoOfTaxa} * NoOfSites);
}
BENCHMARK(BM_SequenceExport)->Arg(0)->Arg(1)->ArgNames({"fasta"})->Unit(benchmark::kMillisecond);

void BM_SequenceSessionWrite(benchmark::State& State) {
  TD_InputSeqData& data = SharedSeqData();
  const TSeqExplorerView view;
  for (auto _ : State) {
    std::string buffer;
    // Reserves 24,000,000 bytes for 20,000,000 characters of sequence. The spare fifth is for
    // names and other session text, so that the buffer need not grow and be copied while it is
    // written.
    buffer.reserve(static_cast<size_t>(NoOfTaxa) * NoOfSites * 6 / 5);
    WriteSeqDataSession(data, view, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  State.SetBytesProcessed(State.iterations() * int64_t{NoOfTaxa} * NoOfSites);
}
BENCHMARK(BM_SequenceSessionWrite)->Unit(benchmark::kMillisecond);

void BM_SequenceSessionRead(benchmark::State& State) {
  TD_InputSeqData& data = SharedSeqData();
  const std::string file = TempFile("zova_bench_session.zdsx");
  // Saved once before the loop, so only reading is timed. The file must stay until the loop ends.
  SaveSession(data, file, nullptr);
  // The session read is a temporary that ends with the statement, so freeing the loaded data
  // counts towards the time.
  for (auto _ : State) benchmark::DoNotOptimize(ReadDataSessionFile(file).Sequences.get());
  std::filesystem::remove(file);
  State.SetBytesProcessed(State.iterations() * int64_t{NoOfTaxa} * NoOfSites);
}
BENCHMARK(BM_SequenceSessionRead)->Unit(benchmark::kMillisecond);

std::unique_ptr<TD_InputDistdata> DistData() {
  uint64_t state = 0x2545F4914F6CDD1Dull;
  // A full square of 2,000 x 2,000 doubles, about 32 MB, with a zero diagonal.
  std::vector<std::vector<double>> d(NoOfDistTaxa, std::vector<double>(NoOfDistTaxa, 0.0));
  for (int32_t i = 1; i < NoOfDistTaxa; ++i)
    for (int32_t j = 0; j < i; ++j) {
      const uint64_t r = Next(state) % 1000;
      // Both halves get the same value, which keeps the matrix symmetric. Draws 0 to 4, about 0.5%
      // of the pairs, become InvalidDistValue; the others give distances from 0.005 to 0.999.
      d[i][j] = d[j][i] = r < 5 ? InvalidDistValue : static_cast<double>(r) / 1000.0;
    }
  auto data = std::make_unique<TD_InputDistdata>();
  // Each taxon is added with its full row of distances, and i % 25 makes 25 groups of 80 taxa.
  for (int32_t i = 0; i < NoOfDistTaxa; ++i)
    data->AddTaxon("taxon_" + std::to_string(i), d[static_cast<size_t>(i)], "group_" + std::to_string(i % 25));
  data->Initialize();
  return data;
}

TD_InputDistdata& SharedDistData() {
  static std::unique_ptr<TD_InputDistdata> data = DistData();
  return *data;
}

// The explorer's grid asks for every visible cell on every repaint.
void BM_DistanceGridCells(benchmark::State& State) {
  TD_InputDistdata& data = SharedDistData();
  for (auto _ : State) {
    double sum = 0;
    bool missing = false;
    // Visits the cells below the diagonal, 2,000 x 1,999 / 2 = 1,999,000 per iteration. Adding
    // them up makes every returned value count.
    for (int32_t r = 0; r < NoOfDistTaxa; ++r)
      for (int32_t c = 0; c < r; ++c) sum += data.CellContent(r, c, missing);
    benchmark::DoNotOptimize(sum);
  }
  State.SetItemsProcessed(State.iterations() * int64_t{NoOfDistTaxa} * (NoOfDistTaxa - 1) / 2);
}
BENCHMARK(BM_DistanceGridCells)->Unit(benchmark::kMillisecond);

void BM_DistanceMeans(benchmark::State& State) {
  TD_InputDistdata& data = SharedDistData();
  for (auto _ : State) {
    benchmark::DoNotOptimize(data.GetAvgAll());
    benchmark::DoNotOptimize(data.GetAvgGps(gdNetGroupMean).get());
  }
  // Not halved as for the grid: each iteration is credited with all pairs twice, once for the
  // overall mean and once for the group means.
  State.SetItemsProcessed(State.iterations() * int64_t{NoOfDistTaxa} * (NoOfDistTaxa - 1));
}
BENCHMARK(BM_DistanceMeans)->Unit(benchmark::kMillisecond);

void BM_DistanceExport(benchmark::State& State) {
  TD_InputDistdata& data = SharedDistData();
  TDistExportOptions options;
  options.OutputFormat = ExportZova;
  options.ColsPerBlock = 10;
  for (auto _ : State) benchmark::DoNotOptimize(data.WriteExportToFile(options).get());
  State.SetItemsProcessed(State.iterations() * int64_t{NoOfDistTaxa} * (NoOfDistTaxa - 1) / 2);
}
// The iteration count is fixed at two, so the library does not repeat this long export to find one
// itself.
BENCHMARK(BM_DistanceExport)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DistanceSession(benchmark::State& State) {
  TD_InputDistdata& data = SharedDistData();
  const std::string file = TempFile("zova_bench_dist.zdsx");
  for (auto _ : State) {
    // Every iteration overwrites the same file and reads it back, so the time is that of a full
    // round trip, including file access.
    data.SaveSession(file);
    benchmark::DoNotOptimize(ReadDataSessionFile(file).Distances.get());
  }
  std::filesystem::remove(file);
  // Counts the distances as a full matrix of 8-byte doubles, 32,000,000 bytes, whatever the size
  // of the file.
  State.SetBytesProcessed(State.iterations() * int64_t{NoOfDistTaxa} * NoOfDistTaxa * 8);
}
BENCHMARK(BM_DistanceSession)->Unit(benchmark::kMillisecond);

}  // namespace
