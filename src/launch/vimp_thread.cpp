/*
 * Carries a VIMP imputation from the command to its display. RunVimpCommand collects options and
 * validated calls, builds a TVimpThread and moves the descriptor into the thread's OnTerminate
 * handler, which keeps it alive while the worker refers to it. Execute leaves a result, the
 * Cancelled flag or a logged message; VimpDone reads these, writes the imputed data into the
 * descriptor and shows it. The descriptor ends with the display or in ReleaseRun.
 */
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
#include "launch/launch_data.h"
#include "launch/launch_support.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"
#include "platform/result_display.h"
#include "table_writer/excel_write.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

TVimpThread::TVimpThread(TAnalysisInfo& Info) : TZOVAThread(true), FInfo(Info) {
  // Becomes true only after the run has returned its result, so the error paths need not reset it.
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
    run.InitialTreeOption = FInfo.MyInitialTreeMethod;
    run.Threads = FInfo.NumThreadsToUseCC();
    run.CheckCancel = [this](int32_t Percent, const std::string& Status) {
      // Terminated() is asked first: a stopped worker then skips CheckCancelFunc, which has to
      // wait for the main thread.
      return Terminated() || (CheckCancelFunc && CheckCancelFunc(Percent, Status));
    };
    Result = std::make_unique<TVimpRunResult>(run.Run());
    IsSuccess = true;
  } catch (const EAbort&) {
    Cancelled = true;
  } catch (const std::exception& e) {
    // VimpDone puts this text into the error message it shows.
    Log().Add(UserErrorText(e));
  }
}

namespace {

// The "VIMP Results" sheet of the calls' table, row by row.
std::unique_ptr<TExcelWrite> VimpResultsSheet(const std::vector<std::vector<std::string>>& Table) {
  auto sheet = std::make_unique<TExcelWrite>("VIMP Results");
  sheet->SetIsExcelOutput(true);
  for (const auto& row : Table) {
    // An empty row becomes an empty line in the sheet.
    if (row.empty()) {
      sheet->NewLine();
      continue;
    }
    // Empty cells are written as blanks to keep the columns aligned: in a row "a", "", "b" the "b"
    // stays in the third column.
    for (const auto& cell : row)
      if (cell.empty())
        sheet->AddBlankCell();
      else
        sheet->Add(TCellValue(cell));
    sheet->WriteLine();
  }
  return sheet;
}

void VimpDone(TVimpThread& Thread, std::unique_ptr<TAnalysisInfo> Info) {
  try {
    if (IRuntimeProgress* p = Info->GetARP()) {
      // The progress window must let go of the thread, which is deleted soon after this handler.
      p->SetThread(nullptr);
      p->Hide();
    }
    // Tested before IsSuccess, which is false for a stopped run too and would raise an error
    // message.
    if (Thread.Cancelled) return ReleaseRun(std::move(Info));
    if (!Thread.IsSuccess || !Thread.Result)
      throw EZovaError("VIMP analysis failed with message - \"" + Thread.GetLogText() + "\"");
    TVimpRunResult& r = *Thread.Result;
    // The descriptor now describes the imputed cells: their calls, the final tree and its analyzer.
    TStringList& seqs = Info->GetSeqStrings();
    seqs.Clear();
    for (const auto& s : r.ImputedSeqs) seqs.Add(s);
    Info->NoOfSeqs = seqs.Count();
    auto list = std::make_unique<TTreeList>();
    list->Add(r.FinalTree->Clone());
    TStringList names;
    for (const auto& n : r.Names) names.Add(n);
    list->SetOTUNames(names);
    list->SetIsRooted(true);
    Info->SetMyOriTreeList(std::move(list));
    if (r.FinalAnalyzer) {
      // The analyzer keeps a pointer into the descriptor. It stays valid when Info changes hands,
      // because the descriptor object itself does not move.
      r.FinalAnalyzer->SeqNames = &Info->MyOtuNames;
      Info->MyMLAnalyzer = std::move(r.FinalAnalyzer);
    }
    std::unique_ptr<TExcelWrite> table = VimpResultsSheet(r.Table);
    ResultDisplay().ShowVimpResults(Info, table);
    // The display may have taken Info; what it left is released here.
    if (Info) ReleaseRun(std::move(Info));
  } catch (const std::exception& e) {
    if (Info) ReleaseRun(std::move(Info));
    Dialogs().ShowMessage(std::string("Error in VIMP analysis: ") + UserErrorText(e));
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
    {
      TDataPreparation preparation(Info, Progress);
      Info.SiteNumbers = PrepareDataForMLAnalysis(preparation.Data(), &Info, false);
    }
    std::string message;
    if (!ValidateVIMPData(Info.GetSeqStrings(), message)) throw EZovaError(message);
    if (Info.GetSeqStrings().Count() < 3)
      RaiseErrorMessage(HC_NotEnoughTaxa, "At least three sequences are needed for likelihood analysis");
    auto thread = std::make_unique<TVimpThread>(Info);
    IRuntimeProgress* progress = Info.GetARP();
    // Called on the worker, so the progress window is reached through Synchronize; stop is read
    // after that call has filled it.
    thread->CheckCancelFunc = [progress](int32_t Percent, const std::string&) {
      bool stop = false;
      if (progress) TZOVAThread::Synchronize([&] { stop = progress->ProgressCheckCancel(Percent); });
      return stop;
    };
    Progress->UpdateRunStatusInfo("Status", "Computing Posterior Probabilities");
    // std::function needs a copyable target, hence the shared pointer around the unique one. The
    // references to the descriptor held by thread and progress stay good.
    auto done = std::make_shared<std::unique_ptr<TAnalysisInfo>>(Run.Release());
    thread->OnTerminate = [done](TZOVAThread* Sender) {
      auto* run = static_cast<TVimpThread*>(Sender);
      VimpDone(*run, std::move(*done));
      // The thread is still running its own handler here, so its deletion is queued for later.
      QueueOnMainThread([run] { delete run; });
    };
    if (progress) progress->SetThread(thread.get());
    thread.release()->Start();
  } catch (const std::exception& e) {
    // Once the descriptor has been released the guard no longer holds it, and the progress is not
    // touched.
    if (Run.Holds() && Run.Progress()) Run.Progress()->Hide();
    ShowErrorMessage(e, TMsgDlgType::mtError);
  }
}

}  // namespace zova
