// The tip-date parse dialog's preview: a search under the dialog's rule and
// the grid's rows over 10,000 labels (the dialog searches on every change).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "divtime/tip_dates_preview.h"

namespace {

std::vector<std::string> Labels(int N) {
  std::vector<std::string> labels;
  for (int i = 0; i < N; ++i)
    labels.push_back("isolate_" + std::to_string(i) + "_" + std::to_string(1950 + i % 70) + "-0" +
                     std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10));
  return labels;
}

void BM_TipDatePreview(benchmark::State& State) {
  const std::vector<std::string> labels = Labels(static_cast<int>(State.range(0)));
  zova::TTipDateSearchSettings s;
  s.IsCalendarDate = State.range(1) != 0;
  s.PositionIndex = 7;  // the last number
  zova::TTipDatesFinder finder(2025);
  zova::TTipDatePreview preview;
  for (auto _ : State) {
    zova::SearchTipDates(finder, s, labels);
    preview.Assign(finder.AssignTipDatesToList(), labels);
    // A screenful of rows, as the grid formats them.
    for (int r = 0; r < 40; ++r) benchmark::DoNotOptimize(preview.Cell(r, 2));
  }
}
BENCHMARK(BM_TipDatePreview)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
