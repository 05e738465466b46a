// A tree caption as the Tree Explorer refreshes it: the shipped "ML_tree.htm"
// template loaded (includes, tags, constants, style), the result bound by
// the caption helper (sentences of the ML tree, ancestral states, data
// subset) and the caption generated with its numbered references. The
// window asks for this on every display change; it must stay well under
// 50 ms.

#include <benchmark/benchmark.h>

#include <memory>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "likelihood/model_info.h"
#include "results/caption_engine/legend_generator.h"
#include "results/captions/caption_helper.h"
#include "results/captions/caption_sources.h"
#include "results/captions/shared_sentences.h"

namespace zova {
namespace {

// Times the build of one complete ML tree caption from made-up results. Two small classes answer
// the caption code's interfaces with constants, so no likelihood run and no tree window are
// needed. The benchmark fills an analysis record with matching facts once, before the timed loop.
// Each pass then loads the template into a new generator, lets a helper bind the record, the
// analyzer and the tree box to it, and generates the text.
class TBenchAnalyzer : public IMLAnalyzerInfo {
 public:
  int32_t NumFittedModels() const override { return 1; }
  // The index is ignored, in keeping with the count of one above. The pointer leads into this
  // object, so it is good only while the analyzer lives.
  const TModelInfo* FittedModel(int32_t) const override { return &Fit; }
  void GetModelInfo(TModelInfo& Info) const override { Info = Fit; }
  long double GetLogLikelihood() const override { return -123456.789L; }
  bool GetIsUserSuppliedTree() const override { return false; }
  int32_t GetAnalyzerVersion() const override { return 4; }
  TDistType GetInitialTreeDistType() const override { return gdNone; }
  // Filled by the benchmark before the analyzer is handed to the analysis record; the getters
  // above read it as it stands.
  TModelInfo Fit;
};

// A traditional tree with support values and branch lengths on screen,
// showing ancestral states.
class TBenchTreeBox : public ICaptionTreeBox {
 public:
  std::string PublishedClassName() const override { return "TTreeBox"; }
  // The three lookups by name must agree: the one name listed and confirmed below has a value
  // here, and another name gives an empty optional. The value also matches IsAncState().
  std::optional<TPublishedValue> GetPublishedValue(std::string_view Name) const override {
    if (Name == "isAncState") return TPublishedValue::Boolean(true);
    return std::nullopt;
  }
  bool PublishesProperty(std::string_view Name) const override { return Name == "isAncState"; }
  std::vector<std::string> PublishedPropertyNames() const override { return {"isAncState"}; }
  // The same tree type is passed to LoadTemplate in the benchmark; change both together.
  TTreeboxType TreeboxType() const override { return tttOriTree; }
  TTreeStyle TreeStyle() const override { return tsTraditional; }
  int32_t NoOfTrees() const override { return 1; }
  int32_t TreeIndex() const override { return 1; }
  double GetSBL(int32_t) const override { return 3.5; }
  // Both cut-offs hold 50 although the two flags below say that neither a consensus nor a
  // condensed tree is shown.
  int32_t ConsensusValue() const override { return 50; }
  int32_t CondenseValue() const override { return 50; }
  bool IsConsensus() const override { return false; }
  bool IsCondensed() const override { return false; }
  bool IsStats() const override { return true; }
  bool ShowStats() const override { return true; }
  bool ShowStatsRange() const override { return false; }
  TBranchInfoPosition StatsPosition() const override { return bipAboveBranch; }
  bool IsBranchLength() const override { return true; }
  bool ShowBLen() const override { return true; }
  TBranchInfoPosition BLenPosition() const override { return bipBelowBranch; }
  bool ShowTopologyOnly() const override { return false; }
  bool IsLinearized() const override { return false; }
  bool IsTimeScale() const override { return false; }
  double TimeFactor() const override { return 1; }
  bool ShowDataCoverage() const override { return false; }
  bool IsGeneDups() const override { return false; }
  std::string NumDupsBreakdown() const override { return {}; }
  bool ShowHeightErrBar() const override { return false; }
  bool ShowDivergenceTimes() const override { return false; }
  bool ShowCharState() const override { return true; }
  bool IsAncState() const override { return true; }
  std::string SiteIndexForCaption() const override { return "17"; }
  std::string TreeCI() const override { return {}; }
  std::string TreeRI() const override { return {}; }
  std::string TreeRCI() const override { return {}; }
  std::string TreeCIInfoSites() const override { return {}; }
  std::string TreeRIInfoSites() const override { return {}; }
  std::string TreeRCIInfoSites() const override { return {}; }
};

// The iteration count is left to the library, which may call this function more than once while it
// settles on one. The setup is then repeated, but stays outside the timed loop.
void BM_MLTreeCaption(benchmark::State& State) {
  InstallDataSubsetCaptionGenerator();
  TAnalysisInfo d;
  d.NoOfSeqs = 1000;
  d.NoOfSites = 25000;
  d.NumberOfThreads = 8;
  d.MyTreePack = std::make_unique<TTreePack>();
  for (TTreeType t : {ttML, ttInferTree, ttBootstrap}) d.MyTreePack->AddType(t);
  d.MyTreePack->SetMLInitialTreesMethod(4);
  d.SetMyBootReps(500);
  d.MyDistPack = std::make_unique<TDistPack>();
  // These flags describe the same model as the fit below: GTR with a gamma shape of 0.8 and an
  // invariant share of 0.25.
  for (TDistType t : {gdOneNuc, gdREV, gdGamma, gdInvar}) d.MyDistPack->AddType(t);
  auto analyzer = std::make_unique<TBenchAnalyzer>();
  analyzer->Fit.FullName = "General Time Reversible model (+G+I)";
  analyzer->Fit.ModelName = "GTR+G+I";
  analyzer->Fit.NoOfRates = 5;
  analyzer->Fit.Gamma = 0.8;
  analyzer->Fit.Invar = 0.25;
  // Taken before the move, which leaves the local pointer empty. The object keeps its address, so
  // this stays usable as long as d holds the analyzer.
  const IMLAnalyzerInfo* a = analyzer.get();
  d.MyMLAnalyzer = std::move(analyzer);
  TBenchTreeBox box;
  for (auto _ : State) {
    // Generator and helper are made anew in each pass, so nothing bound earlier is reused and the
    // template load counts in the time.
    TLegendGenerator generator;
    std::string msg;
    TTemplateHelper().LoadTemplate(&d, tttOriTree, false, generator, msg);
    TCaptionHelper helper;
    helper.AnalysisInfo = &d;
    helper.MLAnalyzer = a;
    helper.TreeBox = &box;
    helper.AncStateDisplayMode = "Show All";
    helper.UpdateFigureGenerator(generator);
    // Keeps the compiler from dropping a result that nothing else reads.
    benchmark::DoNotOptimize(generator.GenerateLegend());
  }
}
BENCHMARK(BM_MLTreeCaption)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zova
