// Replace All in the text editor: 624 matches in a 5 MB and in a 50 MB page,
// through the Replace dialog as the user runs it. The target is under a
// second for 50 MB (one pass over the text, whatever the number of matches).
// Runs offscreen.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QComboBox>
#include <random>
#include <string>

#include "editor/text_search.h"
#include "editor/ui/editor_memo.h"
#include "editor/ui/inner_form.h"
#include "editor/ui/text_search_dialog.h"
#include "offscreen_ui_app.h"

namespace zova {
namespace {

constexpr int HitCount = 624;

// A FASTA-like text of 60-character lines in which HitCount names, spread
// evenly, start with "Homo_sapiens".
std::string MakeText(size_t Bytes) {
  std::mt19937 rng(11);
  const char bases[] = "ACGT";
  std::string text;
  text.reserve(Bytes + 128);
  std::string line(60, 'A');
  const size_t every = Bytes / HitCount;
  size_t nextHit = 0;
  int hits = 0;
  for (int seq = 0; text.size() < Bytes; ++seq) {
    if (hits < HitCount && text.size() >= nextHit) {
      ++hits;
      text += ">Homo_sapiens_" + std::to_string(seq) + "\n";
      nextHit += every;
    } else {
      text += ">seq" + std::to_string(seq) + "\n";
    }
    for (int k = 0; k < 20 && text.size() < Bytes; ++k) {
      for (char& c : line) c = bases[rng() & 3];
      text += line;
      text += '\n';
    }
  }
  return text;
}

void BM_ReplaceAll(benchmark::State& State) {
  bench::OffscreenUiApp("bench_editor_replace");
  const std::string text = MakeText(static_cast<size_t>(State.range(0)) * 1024 * 1024);
  TInnerForm page;
  TTextReplaceDialog dialog(nullptr);
  dialog.SetMemo(page.SynMemo1);
  dialog.cbSearchText->setEditText(QStringLiteral("Homo_sapiens"));
  dialog.cbReplaceText->setEditText(QStringLiteral("Homo sapiens"));
  dialog.cbReplaceAll->setChecked(true);
  int32_t replaced = 0;
  for (auto _ : State) {
    State.PauseTiming();
    page.LoadFileText(text);
    State.ResumeTiming();
    replaced = dialog.ReplaceOnce();
  }
  if (replaced != HitCount) State.SkipWithError("wrong number of replacements");
  State.counters["hits"] = replaced;
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * text.size()));
}
BENCHMARK(BM_ReplaceAll)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace zova
