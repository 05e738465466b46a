#pragma once
// The worker threads of the composition statistics of the active sequence
// data: nucleotide and amino-acid composition, codon usage and nucleotide
// pair frequencies (directional: 16 ordered pairs; undirectional: 10).
//
// A thread calls one report of the data set (data/composition_stats.h),
// which writes text lines into the thread's result list and cells into its
// table writer; the main window's CompositionStatsThreadDone then shows or
// saves them in the output the user chose. The thread reads the share of the
// data set its launcher gave it (data/seq_data_workers.h) and lets it go
// when the report ends; opening another file or closing the data meanwhile
// frees nothing it reads. The explorer's choices are taken when it is made,
// too. The report calls the thread's own cancel check; a Stop of the
// progress window (the check's answer) ends the thread as cancelled, never
// as a failure, whatever the report did with it.
// The thread owns its progress object, result list, writer and log; the
// completion handler takes what it needs after the thread has ended.

#include <cstdint>
#include <memory>
#include <string>

#include "common/string_list.h"
#include "common/zova_consts.h"
#include "common/zova_thread.h"
#include "data/composition_stats.h"
#include "data/seq_data_workers.h"

namespace zova {

class IRuntimeProgress;
class TExcelWrite;

enum class TCompositionStat : uint8_t { NucComposition, AminoComposition, CodonUsage, PairFrequencies };

class TStatsCompositionThread : public TZOVAThread {
 public:
  // Data: prepared for the reports (PrepareCompositionStats) unless empty,
  // which ends the run with a failure.
  TStatsCompositionThread(TCompositionStat Stat, TSeqDataReader Data, std::unique_ptr<IRuntimeProgress> Progress,
                          std::string FileName, TExportType ExportType, bool Directional = false);
  ~TStatsCompositionThread() override;
  std::string AnalysisDescription() const override { return "Composition Statistics"; }

  // "Nucleotide Composition", "Amino Acid Composition", "Codon Usage",
  // "Directional Pair Frequencies" or "Undirectional Pair Frequencies".
  std::string GetResultsTitle() const;
  // Worksheet 0's name and whether the report adds a worksheet "Info".
  std::string FirstSheetName() const;
  TCompositionStat Stat() const { return FStat; }
  bool Directional() const { return FDirectional; }
  bool Cancelled() const { return FCancelled; }
  const std::string& FileName() const { return FFileName; }
  TExportType ExportType() const { return FExportType; }
  const TStringList& ResultList() const { return FResults; }
  TExcelWrite* Writer() const { return FWriter.get(); }
  IRuntimeProgress* Progress() const { return FProgress.get(); }
  std::unique_ptr<IRuntimeProgress> TakeProgress() { return std::move(FProgress); }

  // The reports' cancel check (worker thread): raises EAbort "user
  // cancelled" when the progress object asks to stop.
  bool CheckCancel(int32_t Percent, const std::string& Status);
  // The data file name and title the report's header names (main thread,
  // before Start; by default those open when the thread was made).
  void SetDataNames(const std::string& FileName, const std::string& Title);

 protected:
  void Execute() override;
  void DoExecute();

 private:
  TCompositionStat FStat;
  std::unique_ptr<IRuntimeProgress> FProgress;
  std::string FFileName;
  TExportType FExportType;
  bool FDirectional;
  TStringList FResults;
  std::unique_ptr<TExcelWrite> FWriter;
  bool FCancelled = false;
  int32_t FPercent = 0;
  std::string FStatus;
  TSeqDataReader FData;
  TCompositionStatsView FView;
};

// Starts the thread of Stat with a progress window of its own (status row
// by kind), recording the opt-in usage; a failure to launch is shown. The
// site attributes the reports read are brought up to date first, on the
// main thread where the explorer draws them, with the progress window shown
// and its Stop within reach (a Stop then ends the run before it starts).
inline constexpr char MsgCompositionBeingPrepared[] =
    "Another composition statistic is being prepared. Start this one when its progress window shows it running.";
void LaunchCompositionStatsThread(TCompositionStat Stat, const std::string& FileName, TExportType ExportType,
                                  bool Directional = false);
// The same over Data, the share of the set a command started on before its
// prompts (data/command_data.h); null: the run fails for want of data.
void LaunchCompositionStatsThread(TSeqDataReader Data, TCompositionStat Stat, const std::string& FileName,
                                  TExportType ExportType, bool Directional = false);

}  // namespace zova
