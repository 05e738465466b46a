// The workflow engine's own cost: a chain of 50 steps that finish at once
// (the engine's hand-overs only; the target is well under 5 ms per step),
// and an NJ workflow iterated over a folder of 100 small alignments with the
// program's launchers, reporting the time per file and the growth of the
// resident memory between the 10th and the 100th file (flat: the finished
// iterations' chains, descriptors and data are freed as the next starts);
// and the route of one wire through a staircase of eight nodes, which the
// editor finds for every wire at every repaint (target: well under 1 ms).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "analysis/analysis_pref_dialog.h"
#include "app/shell/completion_handlers.h"
#include "common/zova_switches.h"
#include "data/input_seq_data.h"
#include "formats/input_options_prompt.h"
#include "formats/open_data_file.h"
#include "launch/launch_support.h"
#include "platform/main_thread.h"
#include "platform/pumped_main_thread.h"
#include "platform/recording_dialogs.h"
#include "workflow/workflow.h"
#include "workflow/workflow_display.h"
#include "workflow/workflow_generator.h"
#include "workflow/workflow_layout.h"
#include "workflow/workflow_node_factory.h"
#include "workflow/workflow_nodes.h"

namespace {

using namespace zova;

class TInstantCalc : public TNativeCalculation {
 public:
  TInstantCalc() : TNativeCalculation("calc", {}, nullptr) {}
  bool PerformOperation() override {
    SignalDone();
    return true;
  }
};

class TInstantInput : public TWorkflowInputDataElement {
 public:
  TInstantInput() : TWorkflowInputDataElement("in") {}
  bool PerformOperation() override {
    SignalDone();
    return true;
  }
};

class TInstantOutput : public TWorkflowOutputDataElement {
 public:
  TInstantOutput() : TWorkflowOutputDataElement("out") {}
  bool PerformOperation() override { return true; }
};

void BM_EngineCostPerStep(benchmark::State& State) {
  constexpr int Steps = 50;
  for (auto _ : State) {
    State.PauseTiming();
    TWorkflow W;
    W.AddElement(std::make_unique<TInstantInput>());
    for (int i = 0; i < Steps; ++i) W.AddElement(std::make_unique<TInstantCalc>());
    W.AddElement(std::make_unique<TInstantOutput>());
    bool Done = false;
    W.WorkflowDoneNotify = [&](TBaseWorkflow&) { Done = true; };
    State.ResumeTiming();
    W.LaunchWorkflow(0);
    benchmark::DoNotOptimize(Done);
  }
  State.SetItemsProcessed(State.iterations() * (Steps + 2));
}
BENCHMARK(BM_EngineCostPerStep)->Unit(benchmark::kMicrosecond);

long ResidentKb() {
  std::ifstream In("/proc/self/statm");
  long Pages = 0, Resident = 0;
  In >> Pages >> Resident;
  return Resident * 4;
}

struct TSampler : IWorkflowDisplay {
  void ShowWorkflowTree(TWorkflowElement&, TAnalysisInfo&, const std::string&) override {
    ++Shown;
    if (Shown == 10) At10 = ResidentKb();
    At100 = ResidentKb();
  }
  void OpenWithDefaultProgram(const std::string&) override {}
  int Shown = 0;
  long At10 = 0, At100 = 0;
};

// 100 alignments of 12 taxa x 300 sites, each a random walk from one sequence.
std::string MakeFolder(const std::filesystem::path& Dir) {
  std::filesystem::create_directories(Dir);
  uint64_t S = 88172645463325252ull;
  auto Next = [&S] {
    S ^= S << 13;
    S ^= S >> 7;
    S ^= S << 17;
    return S;
  };
  for (int f = 0; f < 100; ++f) {
    std::string Root(300, 'A');
    for (char& c : Root) c = "ACGT"[Next() & 3];
    std::ofstream Out(Dir / ("aln_" + std::to_string(1000 + f) + ".fas"));
    for (int t = 0; t < 12; ++t) {
      std::string Row = Root;
      for (char& c : Row)
        if (Next() % 100 < 8) c = "ACGT"[Next() & 3];
      Out << ">t" << t << "\n" << Row << "\n";
    }
  }
  return Dir.string();
}

void BM_IteratedNJOverAFolder(benchmark::State& State) {
  TPumpedMainThread MainThread;
  IMainThread* PreviousThread = SetMainThread(&MainThread);
  TScopedRecordingDialogs Dialogs;
  const auto Scratch = std::filesystem::temp_directory_path() / "zova-workflow-bench";
  THeadlessAnalysisPrefDialog Prefs((Scratch / "prefs.json").string());
  SetAnalysisPrefDlg(&Prefs);
  TDefaultInputOptionsPrompt Prompt;
  SetInputOptionsPrompt(&Prompt);
  InstallCompletionHandlers();
  InstallLaunchers();
  TSampler Sampler;
  SetWorkflowDisplay(&Sampler);
  const std::string Folder = MakeFolder(Scratch / "alignments");
  for (auto _ : State) {
    State.PauseTiming();
    DoOpenDataFile(Folder + "/aln_1000.fas", false);
    IsPrototyper = true;
    TGuiNodeList List;
    List.SetSequenceDataType(snNucleotide);
    auto* Files = dynamic_cast<TGuiInputIteratorNode*>(TWorkflowNodeFactory::CreateWorkflowNode(
        List, "process_types=ppSequenceFileIterator,icon_file=x.png,app_name=File Iterator"));
    TGuiWorkflowNode* NJ = TWorkflowNodeFactory::CreateWorkflowNode(List, "p=ppInfer|ppNJ,i=x.png,a=NJ");
    TGuiWorkflowNode* Out = TWorkflowNodeFactory::CreateWorkflowNode(List, "p=ppTreeExplorer,i=x.png,a=Tree Explorer");
    Files->SetTargetDirectory(Folder);
    Files->AutoConnectTo(*NJ);
    NJ->AutoConnectTo(*Out);
    List.Sort();
    IsPrototyper = false;
    List.FinalizeSettings();
    TGuiWorkflowGenerator G;
    bool Ok = false;
    auto W = G.GenerateWorkflow(Ok, List);
    bool Done = false;
    W->WorkflowDoneNotify = [&](TBaseWorkflow&) { Done = true; };
    Sampler = TSampler();
    State.ResumeTiming();
    W->LaunchWorkflow(0);
    while (!Done) {
      MainThread.Pump();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    State.PauseTiming();
    if (!W->IsSuccess || Sampler.Shown != 100) State.SkipWithError(W->Log.Text().c_str());
    State.counters["files"] = Sampler.Shown;
    State.counters["rss_growth_10_to_100_kb"] = static_cast<double>(Sampler.At100 - Sampler.At10);
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * 100);
  SetWorkflowDisplay(nullptr);
  SetInputOptionsPrompt(nullptr);
  SetAnalysisPrefDlg(nullptr);
  FreeActiveSeqData();
  SetMainThread(PreviousThread);
  std::error_code Ignored;
  std::filesystem::remove_all(Scratch, Ignored);
}
BENCHMARK(BM_IteratedNJOverAFolder)->Unit(benchmark::kMillisecond)->Iterations(2);

// The editor's staircase: each node 250 right and 60 below the last, every
// one in the way of a wire from the first to the last.
void BM_WireRouteThroughAStaircase(benchmark::State& State) {
  std::vector<zova::TWfRect> Boxes;
  for (int32_t i = 0; i < 8; ++i) {
    const zova::TWfRect R{100 + 250 * i, 100 + 60 * i, 300 + 250 * i, 225 + 60 * i};
    const bool End = i == 0 || i == 7;
    Boxes.push_back(End ? R : zova::TWfRect{R.Left - 22, R.Top, R.Right + 22, R.Bottom});
  }
  const zova::TWfPoint Plug{Boxes[0].Right + 10, Boxes[0].Top + 61}, Socket{Boxes[7].Left - 10, Boxes[7].Top + 40};
  size_t Corners = 0;
  for (auto _ : State) {
    const std::vector<zova::TWfPoint> Route = zova::WireRoute(Plug, Socket, Boxes);
    Corners = Route.size();
    benchmark::DoNotOptimize(Route.data());
  }
  State.counters["corners"] = static_cast<double>(Corners);
}
BENCHMARK(BM_WireRouteThroughAStaircase)->Unit(benchmark::kMicrosecond);

}  // namespace
