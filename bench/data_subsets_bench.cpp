// Data subsets at the size of a large analysis: 1,000 taxa x 100,000 sites
// (10^8 characters) of coding DNA, prepared for a distance analysis
// (nucleotides, distance codes, complete or partial deletion), for a
// parsimony analysis (state sets, informative sites counted) and, as codons,
// translated for an amino-acid distance analysis.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "data/data_subsets.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"

namespace {

using namespace zova;

constexpr int32_t NoOfTaxa = 1000;
constexpr int32_t NoOfSites = 100000;

// Taxa that descend from one random sequence with about 5% of sites changed,
// and rare gaps and missing data; one coding gene over the first 90% of the sites.
TD_InputSeqData& Data() {
  static std::unique_ptr<TD_InputSeqData> data = [] {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      return state;
    };
    const char bases[4] = {'A', 'C', 'G', 'T'};
    std::string reference(NoOfSites, 'A');
    for (char& c : reference) c = bases[next() & 3];
    auto d = TD_InputSeqData::CreateWithoutGUI();
    d->SetIsNuc(true);
    d->SetIsCoding(true);
    std::string row;
    for (int32_t t = 0; t < NoOfTaxa; ++t) {
      row = reference;
      for (char& c : row) {
        const uint64_t r = next() % 10000;
        if (r < 500)
          c = bases[next() & 3];
        else if (r < 503)
          c = '-';
        else if (r < 505)
          c = '?';
      }
      d->AddTaxon("taxon_" + std::to_string(t), row);
    }
    auto domains = std::make_unique<TAllDomainInfo>();
    auto gene = std::make_unique<TDomainInfo>();
    gene->Name = "gene";
    gene->IsCoding = true;
    gene->FromSite = 0;
    gene->ToSite = NoOfSites / 10 * 9 - 1;
    const int32_t from = gene->FromSite, to = gene->ToSite;
    auto marks = std::make_unique<TAllSiteDomainMark>();
    marks->SetNoOfSites(NoOfSites);
    marks->SetDomainMarks(from, to, domains->Add(std::move(gene)));
    d->SetAllDomainInfo(std::move(domains));
    d->SetDomainMarks(std::move(marks));
    d->Initialize();
    d->UpdateAACodonStarts();
    return d;
  }();
  return *data;
}

TOtuInfoList Taxa() {
  TOtuInfoList taxa;
  for (const auto& info : Data().GetOtuInfos()->Items()) taxa.push_back(info.get());
  return taxa;
}

const TDataSubsetOptions AllPositions{dsoUseNuc, dsoUseNonCod, dsoUse1stPos, dsoUse2ndPos, dsoUse3rdPos};

void BM_DistanceSubset(benchmark::State& State, TDataSubsetOptions Options) {
  TD_InputSeqData& data = Data();
  const TOtuInfoList taxa = Taxa();
  TSeqRowList rows;
  for (auto _ : State) {
    int32_t nTaxa = 0, nSites = 0;
    TIntArray sites = PrepareDataForDistAnalysis(data, Options, rows, taxa, nTaxa, nSites, nullptr, {}, 95);
    benchmark::DoNotOptimize(sites.data());
  }
  State.SetItemsProcessed(State.iterations() * int64_t{NoOfTaxa} * NoOfSites);
}
BENCHMARK_CAPTURE(BM_DistanceSubset, CompleteDeletion,
                  AllPositions + TDataSubsetOptions{dsoCompleteDeletion, dsoDistMap})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DistanceSubset, PartialDeletion, AllPositions + TDataSubsetOptions{dsoPartialDeletion, dsoDistMap})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DistanceSubset, TranslatedCodons,
                  TDataSubsetOptions{dsoUseAmino, dsoUseCodon, dsoPairwiseDeletion, dsoDistMap})
    ->Unit(benchmark::kMillisecond);

void BM_ParsimonySubset(benchmark::State& State) {
  TD_InputSeqData& data = Data();
  const TOtuInfoList taxa = Taxa();
  TSeqRowList rows;
  for (auto _ : State) {
    int32_t nTaxa = 0, nSites = 0, info = 0, constant = 0;
    TIntArray sites =
        PrepareDataForParsimAnalysis(data, AllPositions + TDataSubsetOptions{dsoPairwiseDeletion, dsoParsimMap}, rows,
                                     taxa, nTaxa, nSites, info, constant, nullptr, {}, 0);
    benchmark::DoNotOptimize(sites.data());
  }
  State.SetItemsProcessed(State.iterations() * int64_t{NoOfTaxa} * NoOfSites);
}
BENCHMARK(BM_ParsimonySubset)->Unit(benchmark::kMillisecond);

}  // namespace
