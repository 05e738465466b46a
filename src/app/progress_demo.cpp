// The progress window over a real computation: "zova --demo-progress FILE"
// reads the FASTA alignment FILE and computes the p-distance (the share of
// differing sites among sites where both sequences have a nucleotide or
// residue) of every pair of sequences on a worker thread. The window shows
// the status rows, a sub-task bar for the current taxon and the run time;
// Stop asks and ends the run; the window closes when the work ends and a
// message gives the mean distance.
#include <fmt/format.h>

#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "analysis/progress/progress_panel.h"
#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/version.h"
#include "common/zova_thread.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "formats/raw_fasta_loader.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"

namespace zova {

namespace {

constexpr char DemoSwitch[] = "--demo-progress";

bool IsGap(char C) { return C == '-' || C == '?' || C == '.' || C == 'N' || C == 'n' || C == 'X' || C == 'x'; }

class TPDistanceDemoThread final : public TZOVAThread {
 public:
  TPDistanceDemoThread(std::string FileName, TRuntimeProgress& Progress, TProgressPanel* Row)
      : TZOVAThread(true), FFileName(std::move(FileName)), FProgress(Progress), FRow(Row) {}

  std::string AnalysisDescription() const override { return "p-distance demonstration"; }

  int32_t Taxa = 0;
  int64_t Pairs = 0;
  double MeanDistance = 0;
  bool Cancelled = false;
  std::string Error;

 protected:
  void Execute() override {
    StartExecute();
    try {
      std::vector<std::string> seqs;
      if (Read(seqs)) Compute(seqs);
    } catch (const std::exception& e) {
      Error = UserErrorText(e);
      IsSuccess = false;
    }
    EndExecute();
  }

 private:
  bool Stopped() {
    Cancelled = Cancelled || Terminated() || FProgress.GetUserCancelled();
    return Cancelled;
  }

  bool Read(std::vector<std::string>& Seqs) {
    FProgress.UpdateRunStatusInfo("Status", "Reading " + FFileName);
    TRawFastaLoader loader(FFileName, '-', '.', '?');
    loader.FCheckCancel = [this] { return Stopped(); };
    loader.FUpdateStatus = [this](const std::string& Name, const std::string& Value) {
      FProgress.UpdateRunStatusInfo(Name, Value);
    };
    if (!loader.Parse()) {
      if (!Stopped()) Error = "Could not read " + FFileName + ": " + loader.GetLogText();
      return false;
    }
    TSequenceList list;
    loader.GetSequences(list);
    for (int32_t i = 0; i < list.Count(); ++i) Seqs.push_back(list[i]->GetSeqData());
    Taxa = static_cast<int32_t>(Seqs.size());
    if (Taxa < 2) {
      Error = "The file holds fewer than two sequences.";
      return false;
    }
    FProgress.UpdateRunStatusInfo("No. of Sequences", FormatFloatN(Taxa, 0));
    return true;
  }

  void Compute(const std::vector<std::string>& Seqs) {
    const int64_t total = int64_t{Taxa} * (Taxa - 1) / 2;
    double sum = 0;
    for (int32_t i = 1; i < Taxa && !Stopped(); ++i) {
      const std::string& a = Seqs[static_cast<size_t>(i)];
      for (int32_t j = 0; j < i; ++j) {
        const std::string& b = Seqs[static_cast<size_t>(j)];
        const size_t sites = std::min(a.size(), b.size());
        int64_t compared = 0;
        int64_t differing = 0;
        for (size_t s = 0; s < sites; ++s) {
          if (IsGap(a[s]) || IsGap(b[s])) continue;
          ++compared;
          differing += (a[s] & 0xDF) != (b[s] & 0xDF);
        }
        if (compared > 0) sum += static_cast<double>(differing) / static_cast<double>(compared);
        ++Pairs;
        // Every pair reports; the progress object lets through what the window can show.
        const int32_t percent = static_cast<int32_t>(Pairs * 100 / total);
        if (FProgress.ProgressAndStatusCheckCancel(percent, "Status", "Computing p-distances") ||
            (FRow && FRow->CheckCancel(static_cast<int32_t>(int64_t{j + 1} * 100 / i), fmt::format("Taxon {}", i + 1))))
          Cancelled = true;
        if (Stopped()) break;
      }
      FProgress.UpdateRunStatusInfo("Pairs done", FormatFloatN(static_cast<long double>(Pairs), 0));
    }
    if (Pairs > 0) MeanDistance = sum / static_cast<double>(Pairs);
  }

  std::string FFileName;
  TRuntimeProgress& FProgress;
  TProgressPanel* FRow;
};

}  // namespace

// Runs the demonstration on FileName (a menu action can call this).
void RunProgressDemo(const std::string& FileName) {
  auto* progress = new TRuntimeProgress();
  progress->SetCaption(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Pairwise Distances (p-distance)");
  progress->SetDataFilename(FileName);
  TStringList options;
  options.Add("Analysis[fsBold]");
  options.Add("Scope=Pairs of taxa");
  options.Add("Statistical Method=p-distance");
  options.Add("Data File=" + FileName);
  progress->AddAnalysisOptions(options, false);
  TProgressPanel* row = progress->AddSubTask("Current taxon", 0);
  auto* thread = new TPDistanceDemoThread(FileName, *progress, row);
  thread->FreeOnTerminate = true;
  thread->OnTerminate = [progress](TZOVAThread* Sender) {
    auto* done = static_cast<TPDistanceDemoThread*>(Sender);
    progress->SetThread(nullptr);
    progress->Close();
    delete progress;
    if (done->Cancelled)
      Dialogs().ShowMessage("Distance calculation was aborted");
    else if (!done->Error.empty())
      Dialogs().ShowMessage("Distance calculation failed - " + done->Error);
    else
      Dialogs().ShowMessage(fmt::format("p-distances of {} sequences: {} pairs, mean distance {:.5f}",
                                        FormatFloatN(done->Taxa, 0),
                                        FormatFloatN(static_cast<long double>(done->Pairs), 0), done->MeanDistance));
  };
  progress->SetThread(thread);
  progress->Show();
  thread->Start();
}

// Starts the demonstration once the event loop runs when the command line
// holds "--demo-progress FILE"; false otherwise.
bool StartProgressDemo(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) != DemoSwitch) continue;
    const std::string fileName = argv[i + 1];
    QTimer::singleShot(0, [fileName, Hold = TDataChangeHold()] { RunProgressDemo(fileName); });
    return true;
  }
  return false;
}

}  // namespace zova
