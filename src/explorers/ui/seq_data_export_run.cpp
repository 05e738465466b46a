/*
 * Runs exports of sequence data on worker threads and finishes each one on the user-interface
 * thread. Start fills a run with its data share, progress window and worker, puts the pointer on a
 * function-wide list and starts the worker. The worker's end queues DataExportThreadDone with the
 * run's number; that call takes the run off the list, joins the worker, closes the progress window
 * and shows the outcome. WaitForAll reaches the same completion directly, so a number can arrive a
 * second time and is then ignored.
 */
#include "explorers/ui/seq_data_export_run.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <vector>

#include "analysis/progress/runtime_progress.h"
#include "data/input_seq_data.h"
#include "editor/ui/editor_form.h"
#include "explorers/seq_data_export_thread.h"
#include "results/tables/output_choice.h"

namespace zova {

namespace {

// The runs whose completion has not run, in the order they started (not owned: each owns itself).
std::vector<TSeqDataExportRun*>& ExportRuns() {
  static std::vector<TSeqDataExportRun*> runs;
  return runs;
}

uint64_t& LastExportRunNumber() {
  static uint64_t number = 0;
  return number;
}

}  // namespace

TSeqDataExportRun::~TSeqDataExportRun() = default;

void TSeqDataExportRun::Start(TSeqDataReader Data, const TSeqExplorerView& View,
                              std::unique_ptr<TSeqExportOptions> Options, const std::string& FileName) {
  std::unique_ptr<TSeqDataExportRun> run(new TSeqDataExportRun());
  run->FNumber = ++LastExportRunNumber();
  // The share is taken here because Data is moved into the worker below.
  run->FData = Data.Share();
  auto progress = std::make_unique<TRuntimeProgress>();
  progress->UpdateRunStatusInfo("Status", "Exporting Sequence Data...");
  progress->Show();
  run->FProgress = std::move(progress);
  run->FThread =
      std::make_unique<TExportSeqDataThread>(std::move(Data), View, std::move(Options), FileName, &run->FResults);
  IRuntimeProgress* shown = run->FProgress.get();
  run->FThread->CheckCancel = [shown](int32_t Percent) { return shown->ProgressCheckCancel(Percent); };
  // The completion runs after the worker has ended, never inside its last call.
  run->FThread->OnTerminate = [number = run->FNumber](TZOVAThread*) {
    // The lambda carries the number and not the run's pointer: WaitForAll may have completed and
    // freed the run before this queued call is handled.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [number] { DataExportThreadDone(number); }, Qt::QueuedConnection);
  };
  TSeqDataExportRun* started = run.release();
  ExportRuns().push_back(started);
  started->FThread->Start();
}

int32_t TSeqDataExportRun::Running() { return static_cast<int32_t>(ExportRuns().size()); }

IRuntimeProgress* TSeqDataExportRun::ProgressOf(int32_t Index) {
  const std::vector<TSeqDataExportRun*>& runs = ExportRuns();
  if (Index < 0 || Index >= static_cast<int32_t>(runs.size())) return nullptr;
  return runs[static_cast<size_t>(Index)]->FProgress.get();
}

void TSeqDataExportRun::WaitForAll() {
  while (!ExportRuns().empty()) {
    TSeqDataExportRun* first = ExportRuns().front();
    first->FThread->WaitFor();
    // The completion erases the front entry, which is what lets the loop end.
    DataExportThreadDone(first->FNumber);
  }
}

void TSeqDataExportRun::DataExportThreadDone(uint64_t Number) {
  std::vector<TSeqDataExportRun*>& runs = ExportRuns();
  const auto at =
      std::find_if(runs.begin(), runs.end(), [Number](const TSeqDataExportRun* Run) { return Run->FNumber == Number; });
  if (at == runs.end()) return;
  std::unique_ptr<TSeqDataExportRun> run(*at);
  // Erased before the outcome is shown, so Running no longer counts this run and a second call
  // with its number finds nothing.
  runs.erase(at);
  run->FThread->WaitFor();
  if (run->FData) run->FData->HideProgressDlg();
  // The share goes before the outcome is shown, so a message left open does not hold the data set.
  run->FData.reset();
  run->FProgress->Close();
  FinishSeqDataExport(*run->FThread, [](const std::string& File, bool Workbook) {
    // A file no program here shows is still saved: RunAProgram says where.
    if (Workbook)
      RunAProgram(File);
    else
      OpenFileAndFocus(File, 1, 1);
  });
}

}  // namespace zova
