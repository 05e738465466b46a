// The table writer on a 1,000 x 1,000 numeric sheet: filling it row by row,
// and saving it in each format. The xls format holds 256 columns, so its
// sheet has the same million cells as 3,907 rows of 256.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/spreadsheet.h"
#include "table_writer/excel_write.h"

namespace {

using namespace zova;

// The double 1000.0 keeps the product out of integer arithmetic. With c below 1000 each cell gets
// its own radicand: r = 2, c = 5 gives sqrt(2005) / 7, about 6.397.
double Value(int r, int c) { return std::sqrt(r * 1000.0 + c) / 7.0; }

void FillWriter(TExcelWrite& w, int rows, int cols) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) w.Add(Value(r, c));
    w.WriteLine(0, 'A', "0.0000");
  }
}

void BM_FillRowByRow(benchmark::State& state) {
  for (auto _ : state) {
    // A new writer per iteration starts from an empty sheet; making and destroying it is part of
    // the measured time.
    TExcelWrite w("Numbers");
    w.SetIsExcelOutput(true);
    FillWriter(w, 1000, 1000);
    benchmark::DoNotOptimize(w.Workbook().GetWorksheetByIndex(0)->RowCount());
  }
  state.SetItemsProcessed(state.iterations() * 1000 * 1000);
}
BENCHMARK(BM_FillRowByRow)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state, TOutputFileType type, int rows, int cols) {
  TExcelWrite w("Numbers");
  w.SetIsExcelOutput(true);
  // Filled once before the loop, so the timing covers SaveFile alone.
  FillWriter(w, rows, cols);
  std::string folder = (std::filesystem::temp_directory_path() / "zova-bench-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, which is why folder is a mutable string. On failure
  // nothing has been created, so returning here leaves nothing to remove.
  if (!mkdtemp(folder.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string file = folder + "/numbers.out";
  for (auto _ : state) {
    if (!w.SaveFile(file, type)) {
      state.SkipWithError(w.LastSaveError().c_str());
      // Leaves the loop but not the function, so the folder is still removed below.
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * rows * cols);
  std::filesystem::remove_all(folder);
}
BENCHMARK_CAPTURE(BM_Save, xlsx, ExportExelXML, 1000, 1000)->Unit(benchmark::kMillisecond);
// 3,906 rows of 256 would stop at 999,936 cells; 3,907 give 1,000,192, just over the million of
// the other formats.
BENCHMARK_CAPTURE(BM_Save, xls, ExportExcel, 3907, 256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, ods, ExportODS, 1000, 1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Save, csv, ExportCSV, 1000, 1000)->Unit(benchmark::kMillisecond);

void BM_CsvText(benchmark::State& state) {
  TExcelWrite w("Numbers");
  w.SetIsExcelOutput(true);
  FillWriter(w, 1000, 1000);
  for (auto _ : state) benchmark::DoNotOptimize(w.GetCSVText());
  state.SetItemsProcessed(state.iterations() * 1000 * 1000);
}
BENCHMARK(BM_CsvText)->Unit(benchmark::kMillisecond);

}  // namespace
