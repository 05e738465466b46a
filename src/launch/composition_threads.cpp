#include "launch/composition_threads.h"

#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/export_kinds.h"
#include "data/composition_stats.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "launch/launch_results.h"
#include "launch/launch_support.h"
#include "platform/dialogs.h"
#include "table_writer/excel_write.h"

namespace zova {

TStatsCompositionThread::TStatsCompositionThread(TCompositionStat Stat, TSeqDataReader Data,
                                                 std::unique_ptr<IRuntimeProgress> Progress, std::string FileName,
                                                 TExportType ExportType, bool Directional)
    : TZOVAThread(true),
      FStat(Stat),
      FProgress(std::move(Progress)),
      FFileName(std::move(FileName)),
      FExportType(ExportType),
      FDirectional(Directional),
      FData(std::move(Data)),
      FView(CurrentCompositionStatsView()) {
  FreeOnTerminate = true;
  IsSuccess = false;
  SkipSummaryUpdate = true;
  FView.CheckCancel = [this](int32_t Percent, const std::string& Status) { return CheckCancel(Percent, Status); };
  if (FData) {
    // On the main thread, where the explorer draws the attributes the
    // reports read; nothing is left to do after the launcher's preparation.
    PrepareCompositionStats(*FData);
    FView.Prepared = true;
  }
}

TStatsCompositionThread::~TStatsCompositionThread() = default;

void TStatsCompositionThread::SetDataNames(const std::string& FileName, const std::string& Title) {
  FView.DataFileName = FileName;
  FView.DataTitle = Title;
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
  RunWorkerBody(*this, FCancelled, [&] {
    if (!FData || FData->GetNoOfTaxa() <= 0) throw EZovaError("composition statistics requires sequence data");
    DoExecute();
    IsSuccess = true;
  });
  // The set is let go as soon as the report is written.
  FData.Release();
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

namespace {

// Set while a launch brings the attributes up to date: the events handled
// meanwhile must not start another preparation of the same attributes.
bool CompositionPreparing = false;

// The attributes the reports read, brought up to date with Progress shown
// as the set's progress; false when the user stopped it.
bool PrepareWithProgress(TD_InputSeqData& Data, IRuntimeProgress& Progress) {
  CompositionPreparing = true;
  Data.SetProgress(&Progress);
  struct TEnd {
    TD_InputSeqData& Data;
    ~TEnd() {
      Data.SetProgress(nullptr);
      CompositionPreparing = false;
    }
  } end{Data};
  try {
    PrepareCompositionStats(Data);
  } catch (const EAbort&) {
    return false;
  }
  return !Progress.GetUserCancelled();
}

}  // namespace

void LaunchCompositionStatsThread(TCompositionStat Stat, const std::string& FileName, TExportType ExportType,
                                  bool Directional) {
  LaunchCompositionStatsThread(TSeqDataReader::OfActiveSet(), Stat, FileName, ExportType, Directional);
}

void LaunchCompositionStatsThread(TSeqDataReader Data, TCompositionStat Stat, const std::string& FileName,
                                  TExportType ExportType, bool Directional) {
  // Named now: the preparation below lets the windows handle events, and the
  // report names the set it reads whatever is opened meanwhile.
  const std::string DataFileName = DataHost().GetDataFileName();
  const std::string DataTitle = DataHost().GetDataTitle();
  try {
    if (CompositionPreparing) {
      Dialogs().ShowMessage(MsgCompositionBeingPrepared);
      return;
    }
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
    Shown->Show();
    // Held as a reader from the preparation on: the set's edits wait for the report.
    if (Data && !PrepareWithProgress(*Data, *Shown)) {
      Progress->Close();
      Dialogs().ShowMessage("Composition stats cancelled");
      return;
    }
    auto Thread = std::make_unique<TStatsCompositionThread>(Stat, std::move(Data), std::move(Progress), FileName,
                                                            ExportType, Directional);
    Thread->SetDataNames(DataFileName, DataTitle);
    Thread->OnTerminate = MainWindowHandlers().CompositionStatsThreadDone;
    Thread.release()->Start();
  } catch (const std::exception& E) {
    const char* Prefix = Stat == TCompositionStat::PairFrequencies
                             ? "Failed to launch nucleotide pair frequencies thread: "
                             : "Failed to launch composition stats thread: ";
    Dialogs().ShowMessage(std::string(Prefix) + UserErrorText(E));
  }
}

}  // namespace zova
