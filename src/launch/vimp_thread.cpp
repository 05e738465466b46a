#include "launch/vimp_thread.h"

#include "analysis/analysis_info.h"
#include "analysis/analysis_model_factory.h"
#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "data/data_subsets.h"
#include "data/input_seq_data.h"
#include "launch/iqtree_launcher.h"
#include "launch/launch_support.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"
#include "platform/result_display.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

TVimpThread::TVimpThread(TAnalysisInfo& Info) : TZOVAThread(true), FInfo(Info) {
  IsSuccess = false;
  const TStringList& seqs = Info.GetSeqStrings();
  for (int32_t i = 0; i < seqs.Count(); ++i) FSeqs.push_back(seqs[i]);
  for (int32_t i = 0; i < Info.MyOtuNames.Count(); ++i) FNames.push_back(Info.MyOtuNames[i]);
  FPercentSnvDiff = Info.MaxPercentSnvDiffForIdentSeqs();
}

TVimpThread::~TVimpThread() = default;

void TVimpThread::Execute() {
  try {
    // The model is made on the worker from the descriptor's options, as the likelihood threads do.
    TVimpRun run(FSeqs, FNames, FPercentSnvDiff,
                 [this](const TStringList&) { return CreateSubstitutionModel(FInfo, CheckCancelFunc); });
    run.CheckCancel = [this](int32_t Percent, const std::string& Status) {
      return Terminated() || (CheckCancelFunc && CheckCancelFunc(Percent, Status));
    };
    Result = std::make_unique<TVimpRunResult>(run.Run());
    IsSuccess = true;
  } catch (const EAbort&) {
    Cancelled = true;
  } catch (const std::exception& e) {
    Log().Add(e.what());
  }
}

namespace {

void VimpDone(TVimpThread& Thread, std::unique_ptr<TAnalysisInfo> Info) {
  try {
    if (IRuntimeProgress* p = Info->GetARP()) {
      p->SetThread(nullptr);
      p->Hide();
    }
    if (Thread.Cancelled) return ReleaseRun(std::move(Info));
    if (!Thread.IsSuccess || !Thread.Result)
      throw EZovaError("VIMP analysis failed with message - \"" + Thread.GetLogText() + "\"");
    const TVimpRunResult& r = *Thread.Result;
    if (r.FinalTree) {
      auto list = std::make_unique<TTreeList>();
      list->Add(r.FinalTree->Clone());
      TStringList names;
      for (const auto& n : r.Names) names.Add(n);
      list->SetOTUNames(names);
      Info->SetMyOriTreeList(std::move(list));
      ResultDisplay().ShowTreeList(Info, "VIMP imputed cells");
    }
    std::vector<std::string> lines;
    for (const auto& row : r.Table) {
      std::string line;
      for (size_t c = 0; c < row.size(); ++c) line += (c ? "\t" : "") + row[c];
      lines.push_back(line);
    }
    ResultDisplay().ShowTextPage(lines, "VIMP Results");
    if (Info) ReleaseRun(std::move(Info));
  } catch (const std::exception& e) {
    if (Info) ReleaseRun(std::move(Info));
    Dialogs().ShowMessage(std::string("Error in VIMP analysis: ") + e.what());
  }
}

}  // namespace

void RunVimpCommand(TDistTreeDlgOption Kind, TProcessPack& Pack) {
  TLaunchGuard Run(NewLaunchDescriptor(Kind, &Pack));
  try {
    TAnalysisInfo& Info = Run.Info();
    if (!Run.GetAnalysisOptions(Kind, Pack)) return;
    if (!D_InputSeqData) throw EZovaError("This analysis requires sequence data.");
    TRuntimeProgress* Progress = Run.Progress();
    Progress->AddRunStatusInfo("Status", "Preparing data");
    Progress->Show();
    Info.GetSeqStrings().Clear();
    Info.SiteNumbers = PrepareDataForMLAnalysis(*D_InputSeqData, &Info, false);
    std::string message;
    if (!ValidateVIMPData(Info.GetSeqStrings(), message)) throw EZovaError(message);
    if (Info.GetSeqStrings().Count() < 3)
      RaiseErrorMessage(HC_NotEnoughTaxa, "At least three sequences are needed for likelihood analysis");
    auto thread = std::make_unique<TVimpThread>(Info);
    IRuntimeProgress* progress = Info.GetARP();
    thread->CheckCancelFunc = [progress](int32_t Percent, const std::string&) {
      bool stop = false;
      if (progress) TZOVAThread::Synchronize([&] { stop = progress->ProgressCheckCancel(Percent); });
      return stop;
    };
    Progress->UpdateRunStatusInfo("Status", "Computing Posterior Probabilities");
    auto done = std::make_shared<std::unique_ptr<TAnalysisInfo>>(Run.Release());
    thread->OnTerminate = [done](TZOVAThread* Sender) {
      auto* run = static_cast<TVimpThread*>(Sender);
      VimpDone(*run, std::move(*done));
      QueueOnMainThread([run] { delete run; });
    };
    if (progress) progress->SetThread(thread.get());
    thread.release()->Start();
  } catch (const std::exception& e) {
    if (Run.Holds() && Run.Progress()) Run.Progress()->Hide();
    ShowErrorMessage(e, TMsgDlgType::mtError);
  }
}

}  // namespace zova
