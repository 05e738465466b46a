// The matrix writers on a 2,000-taxon lower triangle (1,999,000 values, 4
// decimals): the xlsx workbook the window exports, beside the CSV and the
// own text format. The peer figure is openpyxl's write-only mode writing the
// same triangle (results_matrix_openpyxl.py beside this file).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "data/input_dist_data.h"
#include "results/matrix/display_matrix.h"

namespace {

using namespace zova;

std::unique_ptr<TD_DisplayMatrix> Triangle(int32_t n) {
  auto m = std::make_unique<TD_DisplayMatrix>();
  m->FDisplayKind = gdPairwise;
  m->SetNoOfTaxa(n);
  for (int32_t i = 0; i < n; ++i) m->SetTaxonName(i, "taxon_" + std::to_string(i));
  m->FNxNDist = TDistanceMatrix(n, false);
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = 0; j < i; ++j) m->FNxNDist[i][j] = 0.01 + std::fmod((i * 7919.0 + j * 104729.0) / 1e4, 0.5);
  m->Initialize();
  return m;
}

void BM_Export(benchmark::State& state, TOutputFileType Format) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const auto m = Triangle(n);
  std::string folder = (std::filesystem::temp_directory_path() / "zova-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  for (auto _ : state) {
    TDistExportOptions o;
    o.OutputFormat = Format;
    o.Precision = 4;
    o.NoOfRows = n;
    o.ColsPerBlock = n;
    o.AllowNegative = false;
    o.SaveLocation = folder + "/triangle";
    bool saved = false;
    benchmark::DoNotOptimize(m->WriteExportToFile(o, &saved));
    if (!saved) state.SkipWithError("export failed");
  }
  state.SetItemsProcessed(state.iterations() * int64_t{n} * (n - 1) / 2);
  std::filesystem::remove_all(folder);
}
BENCHMARK_CAPTURE(BM_Export, xlsx, ExportExelXML)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Export, csv, ExportCSV)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Export, own_format, ExportZova)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
