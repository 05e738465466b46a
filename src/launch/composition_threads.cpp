#include "launch/composition_threads.h"

#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "data/composition_stats.h"
#include "data/input_seq_data.h"
#include "data/seq_data_workers.h"
#include "launch/launch_results.h"
#include "launch/launch_support.h"
#include "platform/dialogs.h"
#include "table_writer/excel_write.h"

namespace zova {

TStatsCompositionThread::TStatsCompositionThread(TCompositionStat Stat, std::unique_ptr<IRuntimeProgress> Progress,
                                                 std::string FileName, TExportType ExportType, bool Directional)
    : TZOVAThread(true),
      FStat(Stat),
      FProgress(std::move(Progress)),
      FFileName(std::move(FileName)),
      FExportType(ExportType),
      FDirectional(Directional),
      FData(D_InputSeqData),
      FView(CurrentCompositionStatsView()) {
  FreeOnTerminate = true;
  IsSuccess = false;
  SkipSummaryUpdate = true;
  // Registered from the launch: the data cannot go between now and the start.
  if (FData) {
    // The attributes the reports read are brought up to date here, on the
    // main thread, where the explorer draws them.
    PrepareCompositionStats(*FData);
    FView.Prepared = true;
    RegisterSeqDataWorker();
    FRegistered = true;
  }
}

TStatsCompositionThread::~TStatsCompositionThread() { EndReading(); }

void TStatsCompositionThread::EndReading() {
  if (FRegistered.exchange(false)) UnregisterSeqDataWorker();
}

std::string TStatsCompositionThread::GetResultsTitle() const {
  switch (FStat) {
    case TCompositionStat::NucComposition:
      return "Nucleotide Composition";
    case TCompositionStat::AminoComposition:
      return "Amino Acid Composition";
    case TCompositionStat::CodonUsage:
      return "Codon Usage";
    case TCompositionStat::PairFrequencies:
      return FDirectional ? "Directional Pair Frequencies" : "Undirectional Pair Frequencies";
  }
  return "Composition Statistics";
}

std::string TStatsCompositionThread::FirstSheetName() const {
  return FStat == TCompositionStat::PairFrequencies ? "Nuc Pair Frequencies" : GetResultsTitle();
}

bool TStatsCompositionThread::CheckCancel(int32_t Percent, const std::string& Status) {
  FPercent = Percent;
  FStatus = Status;
  // The progress object takes reports from any thread.
  if (FProgress && FProgress->ProgressAndStatusInfoCheckCancel(FPercent, FStatus)) FCancelled = true;
  if (FCancelled) throw EAbort("user cancelled");
  return false;
}

void TStatsCompositionThread::Execute() {
  TD_InputSeqData* Data = FData;
  RunWorkerBody(*this, FCancelled, [&] {
    if (!Data || Data->GetNoOfTaxa() <= 0) {
      Data = nullptr;
      throw EZovaError("composition statistics requires sequence data");
    }
    Data->SetInWorkerThread(true);
    Data->SetCheckCancel([this](int32_t Percent, const std::string& Status) { return CheckCancel(Percent, Status); });
    DoExecute();
    IsSuccess = true;
  });
  if (Data) {
    Data->SetCheckCancel({});
    Data->SetInWorkerThread(false);
  }
  // From here on the data set may be closed or replaced.
  EndReading();
  // A report may swallow the stop and return what it had; a stop is still a stop.
  if (FCancelled) IsSuccess = false;
}

void TStatsCompositionThread::DoExecute() {
  TD_InputSeqData& Data = *FData;
  const bool Workbook = ExportIsWorkbookDisplay(FExportType) || ExportIsWorkbookSave(FExportType);
  switch (FStat) {
    case TCompositionStat::NucComposition:
    case TCompositionStat::AminoComposition:
    case TCompositionStat::PairFrequencies: {
      FWriter = std::make_unique<TExcelWrite>(FirstSheetName());
      FWriter->SetIsExcelOutput(FStat == TCompositionStat::PairFrequencies || Workbook);
      FWriter->AddWorksheet("Info");
      if (FStat == TCompositionStat::NucComposition)
        StatNucComposition(Data, FResults, *FWriter, FFileName, &FView);
      else if (FStat == TCompositionStat::AminoComposition)
        StatAminoAcidComposition(Data, FResults, *FWriter, FFileName, &FView);
      else
        StatPairFreq(Data, FResults, *FWriter, FFileName, FDirectional, &FView);
      break;
    }
    case TCompositionStat::CodonUsage:
      StatCodonUsage(Data, FResults, FWriter, FFileName, &FView);
      break;
  }
}

void LaunchCompositionStatsThread(TCompositionStat Stat, const std::string& FileName, TExportType ExportType,
                                  bool Directional) {
  try {
    auto Progress = std::make_unique<TRuntimeProgress>();
    const char* Status = Stat == TCompositionStat::NucComposition     ? "Computing nucleotide composition"
                         : Stat == TCompositionStat::AminoComposition ? "Computing amino acid composition"
                         : Stat == TCompositionStat::CodonUsage       ? "Computing codon usage"
                                                                      : "Computing nucleotide pair frequencies";
    Progress->AddRunStatusInfo("Status", Status);
    Progress->HideAnalysisOptions();
    switch (Stat) {
      case TCompositionStat::NucComposition:
        UploadUsageDataForSimpleCommand("nucleotide composition", snNucleotide);
        break;
      case TCompositionStat::AminoComposition:
        UploadUsageDataForSimpleCommand("amino acid composition", snProtein);
        break;
      case TCompositionStat::CodonUsage:
        UploadUsageDataForSimpleCommand("codon usage", snCoding);
        break;
      case TCompositionStat::PairFrequencies:
        UploadUsageDataForSimpleCommand("nucleotide pair freqs", snNucleotide,
                                        {std::string("isDirectional=") + (Directional ? "True" : "False")});
        break;
    }
    TRuntimeProgress* Shown = Progress.get();
    auto Thread =
        std::make_unique<TStatsCompositionThread>(Stat, std::move(Progress), FileName, ExportType, Directional);
    Thread->OnTerminate = MainWindowHandlers().CompositionStatsThreadDone;
    Shown->Show();
    Thread.release()->Start();
  } catch (const std::exception& E) {
    const char* Prefix = Stat == TCompositionStat::PairFrequencies
                             ? "Failed to launch nucleotide pair frequencies thread: "
                             : "Failed to launch composition stats thread: ";
    Dialogs().ShowMessage(std::string(Prefix) + UserErrorText(E));
  }
}

}  // namespace zova
