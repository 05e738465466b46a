// The likelihood exports over whole alignments: the changes list of every
// site and the most probable sequences of every node as FASTA, on the
// likelihood benchmarks' generated alignment (200 taxa x 10,000 sites,
// HKY+G4 with its generating parameters), one thread; and evolutionary
// probabilities of woodmouse with gaps on its timed tree (15 x 965, JC, three
// pruned trees) from the thread's start to its end.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "likelihood/hky_model.h"
#include "likelihood_bench_data.h"
#include "mlanalysis/changes_list.h"
#include "mlanalysis/ep_thread.h"
#include "mlanalysis/ml_analyzer_fixtures.h"
#include "mlanalysis/ml_ancestral_states_exporter.h"
#include "mlanalysis/ml_fixtures.h"
#include "table_writer/excel_write.h"
#include "trees/tree_list.h"

namespace {

using namespace zova;

struct TLargeRun {
  bench::TBenchInput In = bench::SimulatedAlignment();
  std::unique_ptr<TMLTreeAnalyzer> Analyzer;
  TLargeRun() {
    auto M = std::make_unique<THKYModel>(0.5, false, 4);
    M->SetParamsFromSeqs(In.Seqs);
    M->SetFreqs(0.3, 0.3, 0.2, 0.2);  // A T C G, as generated
    M->SetParams(4.0);
    M->SetGamma(0.5);
    Analyzer = test::FixedAnalyzer(In.Seqs, *In.Tree, std::move(M));
    Analyzer->SeqNames = &In.Names;
    // For the peer: bench/mlanalysis_exports_peer.sh runs IQ-TREE 2 on the same input.
    if (const char* Dir = std::getenv("ZOVA_BENCH_INPUT_DIR")) bench::WriteInput(In, Dir, "exports");
  }
};

TLargeRun& Large() {
  static TLargeRun r;
  return r;
}

// The likelihood tree as the Tree Explorer would show it.
class TMLTreeView final : public IAncStatesTreeView {
 public:
  TMLTreeView(const TMLTree& Tree, const TStringList& Names, int32_t Sites)
      : FTree(Tree), FNames(Names), FSites(Sites) {}
  int32_t GetNoOfNodes() const override { return 2 * FTree.NoOfSeqs - 1; }
  int32_t GetAncestorNodeNumber(int32_t Node) const override {
    const TMLTreeNode* a = FTree.Node[static_cast<size_t>(Node)]->anc;
    return a ? a->index : -1;
  }
  std::string GetOTUName(int32_t Node) const override { return Node < FTree.NoOfSeqs ? FNames[Node] : ""; }
  int32_t GetMaxSiteIndex() const override { return FSites - 1; }

 private:
  const TMLTree& FTree;
  const TStringList& FNames;
  int32_t FSites;
};

void BM_ChangesListEverySite(benchmark::State& State) {
  TLargeRun& r = Large();
  const int32_t sites = r.Analyzer->GetNoOfSites();
  TMLTreeView view(*r.Analyzer->MLTree, r.In.Names, sites);
  TMLAncestralStatesExporter exporter(*r.Analyzer, &view, "Show Most Probable");
  std::vector<int32_t> positions(static_cast<size_t>(sites));
  for (int32_t s = 0; s < sites; ++s) positions[static_cast<size_t>(s)] = s + 1;
  for (auto _ : State) benchmark::DoNotOptimize(exporter.BuildChangesList(positions));
  State.SetItemsProcessed(State.iterations() * sites);
}
BENCHMARK(BM_ChangesListEverySite)->Unit(benchmark::kSecond)->Iterations(1);

void BM_MostProbableFasta(benchmark::State& State) {
  TLargeRun& r = Large();
  TMLAncestralStatesExporter exporter(*r.Analyzer, nullptr, "");
  for (auto _ : State) benchmark::DoNotOptimize(exporter.ExportMostProbableToFasta());
  State.SetItemsProcessed(State.iterations() * r.Analyzer->GetNoOfSites());
}
BENCHMARK(BM_MostProbableFasta)->Unit(benchmark::kSecond)->Iterations(1);

std::string EpFixture(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/mlanalysis/ep/" + Name; }

void BM_EpWoodmouse(benchmark::State& State) {
  TStringList names, seqs;
  std::ifstream f(EpFixture("ep_woodmouse.fasta"));
  for (std::string line; std::getline(f, line);) {
    if (line.empty()) continue;
    if (line[0] == '>') {
      names.Add(line.substr(1));
      seqs.Add("");
    } else {
      seqs.Put(seqs.Count() - 1, seqs.Get(seqs.Count() - 1) + line);
    }
  }
  std::string tree;
  std::getline(std::ifstream(EpFixture("ep_woodmouse_timed.nwk")), tree);
  for (auto _ : State) {
    // The run moves the focal sequence first in the list it is given.
    TStringList runSeqs = seqs;
    auto info = std::make_unique<TAnalysisInfo>();
    info->InitialUsrOperation = dtdoEpML;
    info->MySeqStrings = &runSeqs;
    info->MyOtuNames.Assign(names);
    info->NoOfSeqs = seqs.Count();
    info->NoOfSites = static_cast<int32_t>(seqs.Get(0).size());
    for (int32_t s = 1; s <= info->NoOfSites; ++s) info->SiteNumbers.push_back(s);
    info->MyDistPack = std::make_unique<TDistPack>();
    info->MyDistPack->AddType(gdOneNuc);
    info->MyDistPack->AddType(gdJukesCantor);
    info->MyTreePack = std::make_unique<TTreePack>();
    info->MyTreePack->AddType(ttUserTree);
    info->MyUserNewickTree = tree;
    info->KeepUserTreeTimes = true;
    info->EpFocalSequenceName = "No1103S";
    info->NumberOfThreads = 1;
    info->MLSearchFilter = -1;
    info->AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
    auto list = std::make_unique<TTreeList>();
    list->ImportFromNewick(tree, &names);
    info->SetMyOriTreeList(std::move(list));
    mltest::TRecordingProgress progress;
    info->SetARP(&progress);
    progress.SetAnalysisInfo(info.get());
    TEpThread thread(std::move(info));
    thread.FreeOnTerminate = false;
    thread.Start();
    thread.WaitFor();
    if (!thread.IsSuccess) State.SkipWithError(("the EP run failed: " + thread.Messages().Text()).c_str());
  }
}
BENCHMARK(BM_EpWoodmouse)->Unit(benchmark::kMillisecond);

}  // namespace
