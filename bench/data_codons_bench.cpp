// Hot paths of the sequence and codon code: translating long coding sequences,
// coding codons, building the codon tables, and concatenating alignments.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "common/genetic_codes.h"
#include "data/codons.h"
#include "data/sequence.h"
#include "data/sequence_list.h"

namespace {

// The sequence benchmarks run on random DNA from a fixed seed, so every run sees the same input,
// while the table benchmark needs only the standard genetic code. Codes are drawn from 18 letters,
// 16 of them bases, so N and the gap each take about one site in 18 and many codons are ambiguous
// or gapped. The letter count leaves out the string's terminator. Inputs are made before the timed
// loops, but restoring a sequence that the measured call changes happens inside them.
std::string RandomDna(size_t Length, uint32_t Seed) {
  std::mt19937 rng(Seed);
  static constexpr char Letters[] = "ACGTACGTACGTACGTN-";
  std::string s(Length, 'A');
  for (char& c : s) c = Letters[rng() % (sizeof(Letters) - 1)];
  return s;
}

void BM_TranslateSequence(benchmark::State& state) {
  zova::TSequence seq;
  seq.CodeTable = zova::GetStandardGeneticCode();
  const std::string dna = RandomDna(static_cast<size_t>(state.range(0)), 1);
  for (auto _ : state) {
    // Translation works on the object itself, so the flag and the DNA are put back first. The copy
    // of 3,000,000 characters is therefore part of the time.
    seq.IsTranslated = false;
    seq.RawData = dna;
    seq.Translate();
    benchmark::DoNotOptimize(seq.TranslatedData.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TranslateSequence)->Arg(3'000'000);

void BM_MakeCodonBitMap(benchmark::State& state) {
  const std::string dna = RandomDna(static_cast<size_t>(state.range(0)), 2);
  std::string codes(dna.size() / 3, '\0');
  for (auto _ : state) {
    // Stops before an incomplete last codon, which keeps i inside codes: 3,000,000 sites give
    // exactly 1,000,000 codons, the last starting at 2,999,997.
    for (size_t i = 0, j = 0; j + 2 < dna.size(); ++i, j += 3)
      codes[i] = static_cast<char>(zova::TCodons::MakeCodonBitMap(dna[j], dna[j + 1], dna[j + 2]));
    benchmark::DoNotOptimize(codes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MakeCodonBitMap)->Arg(3'000'000);

void BM_UntranslateSequence(benchmark::State& state) {
  zova::TSequence seq;
  seq.CodeTable = zova::GetStandardGeneticCode();
  const std::string dna = RandomDna(static_cast<size_t>(state.range(0)), 3);
  // Kept outside the loop so that every Untranslate call is handed the same string and its storage
  // can be used again.
  std::string builder;
  for (auto _ : state) {
    seq.RawData = dna;
    seq.Translate();
    seq.Untranslate(builder);
    benchmark::DoNotOptimize(seq.RawData.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_UntranslateSequence)->Arg(3'000'000);

void BM_CodonTables(benchmark::State& state) {
  for (auto _ : state) {
    // A new object per iteration makes the tables be generated from nothing each time. The genetic
    // code is set before either generator runs.
    zova::TCodonInfo info;
    info.SetCodeTable(zova::GetStandardGeneticCode());
    info.GenerateSynSiteTable();
    info.GenerateDsDnMatrices();
    benchmark::DoNotOptimize(info.GetSynDiff(21, 63));
  }
}
BENCHMARK(BM_CodonTables);

// Concatenates state.range(0) alignments of 200 rows of 500 sites, by name.
void BM_ConcatenateAlignments(benchmark::State& state) {
  const int alignments = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<zova::TSequenceList>> parts;
  for (int a = 0; a < alignments; ++a) {
    auto part = std::make_unique<zova::TSequenceList>();
    for (int r = 0; r < 200; ++r) {
      auto s = std::make_unique<zova::TSequence>();
      // As 7 and 220 share no factor, the 200 names within one alignment are distinct, and 20 of
      // the 220 are absent. The offset a shifts which ones, so rows have to be matched by name and
      // not by position: row 32 is taxon_4 in the first alignment and taxon_5 in the second.
      s->SeqName = "taxon_" + std::to_string((r * 7 + a) % 220);
      // With r below 200, a * 1000 + r gives every row of every alignment its own seed.
      s->RawData = RandomDna(500, static_cast<uint32_t>(a * 1000 + r));
      part->Add(std::move(s));
    }
    parts.push_back(std::move(part));
  }
  for (auto _ : state) {
    zova::TFastSequenceList fast;
    for (auto& p : parts) fast.AppendSequences(*p, '?', false);
    fast.Finalize();
    benchmark::DoNotOptimize(fast.GetItems(0)->RawData.data());
  }
}
BENCHMARK(BM_ConcatenateAlignments)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
