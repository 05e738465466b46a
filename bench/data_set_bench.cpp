// The active sequence data set at a realistic size: 10,000 taxa x 10,000
// sites (10^8 characters) loaded into the data set and summarised (all site
// attributes and their counts), then the single passes and the look-ups the
// explorers repeat.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/input_seq_data.h"

namespace {

using namespace zova;

// Rows() generates the text of the alignment once, and Load() copies it into a new data set, with
// or without a coding gene. BM_LoadAndSummarise times that loading together with the summary; the
// other benchmarks load once before their loops and time repeated work on the same object. Those
// loops therefore have to leave the data set in a state from which the next iteration can start.
constexpr int32_t NoOfTaxa = 10000;
constexpr int32_t NoOfSites = 10000;

// Rows that descend from one random sequence with about 5% of sites changed
// per taxon, some gaps and missing data, in 50 groups.
const std::vector<std::string>& Rows() {
  static const std::vector<std::string> rows = [] {
    // The generator uses only shifts and exclusive ors, so a zero state would stay zero for ever;
    // the start value must not be zero.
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
    std::vector<std::string> out(NoOfTaxa, reference);
    for (std::string& row : out) {
      for (int32_t s = 0; s < NoOfSites; ++s) {
        // One draw out of 1,000 decides the site: below 50 redraws the base, 50 and 51 give a gap,
        // 52 gives missing data. A row of 10,000 sites thus gets about 500 redraws, 20 gaps and 10
        // missing sites.
        const uint64_t r = next() % 1000;
        if (r < 50)
          row[static_cast<size_t>(s)] = bases[next() & 3];
        else if (r < 52)
          row[static_cast<size_t>(s)] = '-';
        else if (r < 53)
          row[static_cast<size_t>(s)] = '?';
      }
    }
    return out;
  }();
  return rows;
}

std::unique_ptr<TD_InputSeqData> Load(bool Coding) {
  const auto& rows = Rows();
  auto data = TD_InputSeqData::CreateWithoutGUI();
  data->SetIsNuc(true);
  auto taxa = std::make_unique<TAllOtuInfo>();
  taxa->SetNoOfOtus(NoOfTaxa);
  for (int32_t t = 0; t < NoOfTaxa; ++t) {
    // Each load copies the characters into buffers obtained from the data set, so the shared rows
    // stay unchanged for the next load.
    char* buffer = data->AddSequenceBuffer(NoOfSites + 1);
    std::memcpy(buffer, rows[static_cast<size_t>(t)].data(), NoOfSites);
    auto info = std::make_unique<TOtuInfo>();
    info->Id = t;
    info->SetName("taxon_" + std::to_string(t));
    // Taxa are dealt out in turn, which gives 50 groups of 200 taxa.
    info->SetGpName("group_" + std::to_string(t % 50));
    info->IsUsed = true;
    info->SetSequence(buffer);
    taxa->SetOtuInfo(t, std::move(info));
  }
  data->SetOtuInfos(std::move(taxa));
  data->SetNoOfTaxa(NoOfTaxa);
  data->SetNoOfSites(NoOfSites);
  if (Coding) {
    data->SetIsCoding(true);
    auto domains = std::make_unique<TAllDomainInfo>();
    auto gene = std::make_unique<TDomainInfo>();
    gene->Name = "gene";
    gene->IsCoding = true;
    gene->FromSite = 0;
    gene->ToSite = NoOfSites - 1;
    auto marks = std::make_unique<TAllSiteDomainMark>();
    marks->SetNoOfSites(NoOfSites);
    // Add takes over the gene and its result goes into the marks, so this has to happen before
    // domains itself is moved into the data set. ToSite is inclusive, hence NoOfSites - 1.
    marks->SetDomainMarks(0, NoOfSites - 1, domains->Add(std::move(gene)));
    data->SetAllDomainInfo(std::move(domains));
    data->SetDomainMarks(std::move(marks));
  }
  // Runs last, when sequences, sizes and, for coding data, domains and marks are all in place.
  data->Initialize();
  return data;
}

void BM_LoadAndSummarise(benchmark::State& State) {
  // Generates the rows ahead of the loop; otherwise the first iteration would include it.
  Rows();
  for (auto _ : State) {
    // The data set is local to the iteration, so releasing it is measured as well.
    auto data = Load(State.range(0) != 0);
    data->UpdateSiteAttrArray(true);
    auto groups = data->GetGroupCounts();
    benchmark::DoNotOptimize(data->GetAttrCount(zovParsimInfo));
    benchmark::DoNotOptimize(groups->Count());
  }
  State.SetItemsProcessed(State.iterations() * int64_t{NoOfTaxa} * NoOfSites);
}
BENCHMARK(BM_LoadAndSummarise)->Arg(0)->Arg(1)->ArgNames({"coding"})->Unit(benchmark::kMillisecond)->Iterations(2);

// One nucleotide class pass after a change of selection.
void BM_NucleotideClassPass(benchmark::State& State) {
  auto data = Load(false);
  // A first update before the loop, so that the loop measures repeated passes and not the initial
  // one.
  data->UpdateSiteAttrArray(true);
  for (auto _ : State) {
    data->TaxaSelectionChanged();
    data->UpdateSiteAttrArray(true);
  }
  State.SetItemsProcessed(State.iterations() * int64_t{NoOfTaxa} * NoOfSites);
}
BENCHMARK(BM_NucleotideClassPass)->Unit(benchmark::kMillisecond);

void BM_TranslateAndAminoClasses(benchmark::State& State) {
  auto data = Load(true);
  for (auto _ : State) {
    // One full cycle: the sites are classified as nucleotides, translated, classified as amino
    // acids and turned back. Without the final DoUntranslation the next iteration would start from
    // translated data.
    data->DomainsChanged();
    data->UpdateSiteAttrArray(false);
    data->DoTranslation();
    data->UpdateSiteAttrArray(true);
    data->DoUntranslation();
  }
  State.SetItemsProcessed(State.iterations() * int64_t{NoOfTaxa} * NoOfSites);
}
BENCHMARK(BM_TranslateAndAminoClasses)->Unit(benchmark::kMillisecond);

void BM_LookupTaxonByName(benchmark::State& State) {
  auto data = Load(false);
  TAllOtuInfo* taxa = data->GetOtuInfos();
  std::vector<std::string> queries;
  // Every seventh taxon, 1,429 names in all. They are in upper case while the data set holds
  // taxon_ in lower case, so the look-up has to match without regard to case to find them.
  for (int32_t t = 0; t < NoOfTaxa; t += 7) queries.push_back("TAXON_" + std::to_string(t));
  for (auto _ : State)
    for (const std::string& q : queries) benchmark::DoNotOptimize(taxa->GetOtuInfoByName(q));
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(queries.size()));
}
BENCHMARK(BM_LookupTaxonByName);

}  // namespace
