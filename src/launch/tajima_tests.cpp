/*
 * Runs Tajima's relative-rate test and neutrality test on worker threads and turns the results
 * into caption values and summary entries. Each launcher gathers the options, lets
 * PrepareDistanceSubset fill the descriptor, refuses data with too few sites, then moves the
 * descriptor into a thread and starts it. On the worker, Execute wraps the RunTest of the derived
 * class and leaves its outcome in IsSuccess, FCancelled and FErrorMessage. The result getters read
 * members of the thread, so they belong after the run.
 */
#include "launch/tajima_tests.h"

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/progress/runtime_progress.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "launch/launch_data.h"
#include "launch/launch_support.h"
#include "platform/dialogs.h"

namespace zova {

// ---- Thread base ----

TTajimaTestThread::TTajimaTestThread(std::unique_ptr<TAnalysisInfo> Info)
    : TZOVAThread(true), FInfo(std::move(Info)) {
  // The launchers give up their pointer before Start, so the thread object has to free itself.
  FreeOnTerminate = true;
  // Info has already been moved from, so the base class gets its plain pointers from FInfo, which
  // keeps the ownership.
  if (FInfo) SetAnalysisInfo(FInfo.get(), FInfo->GetAnalysisSummary());
}

// Defined here because the header only forward-declares TAnalysisInfo, and destroying FInfo needs
// the complete type.
TTajimaTestThread::~TTajimaTestThread() = default;

// Clears the borrowed pointers of the base class before giving the descriptor away, so that the
// thread cannot reach an object it no longer owns. Afterwards Info() gives null, and a second call
// returns an empty pointer.
std::unique_ptr<TAnalysisInfo> TTajimaTestThread::TakeAnalysisInfo() {
  AnalysisInfo = nullptr;
  AnalysisSummary = nullptr;
  return std::move(FInfo);
}

// The answer latches: once a check has said stop, each later call returns true, even if the check
// itself answers false again. Without a check set, the run goes on.
bool TTajimaTestThread::AskCancel(int32_t Percent) {
  if (FCheckCancel && FCheckCancel(Percent)) FCancelled = true;
  return FCancelled;
}

void TTajimaTestThread::Execute() {
  StartExecute();
  try {
    if (FInfo) FIncludedPositions = FInfo->CodonPositions();
    // RunTest is evaluated first, so a stop requested while it ran counts here. A run that
    // finished its work but was told to stop is still no success.
    IsSuccess = RunTest() && !FCancelled;
  } catch (const std::exception& E) {
    IsSuccess = false;
    // Filled only on an exception. A stopped run therefore has IsSuccess false, FCancelled true
    // and an empty message, which tells it from a failure.
    FErrorMessage = UserErrorText(E);
  }
  // Placed after the handler so that these steps follow a success, a stop and a recorded failure
  // alike.
  UpdatePeakMemUsage();
  EndExecute();
  UpdateAnalysisSummary();
}

// ---- Relative-rate test ----

TTajimaClockTestThread::TTajimaClockTestThread(std::unique_ptr<TAnalysisInfo> Info, TOtuInfoList Three)
    : TTajimaTestThread(std::move(Info)), FThree(std::move(Three)) {
  IsSuccess = false;
}

bool TTajimaClockTestThread::RunTest() {
  if (AskCancel(0)) return false;
  const TAnalysisInfo& Info = *FInfo;
  // Rows 0 to 2 are read below, so fewer than three would reach past the data. Execute catches the
  // exception and keeps its text.
  if (Info.MyDistSeqData.Count() < 3) throw EZovaError("Tajima's relative rate test needs three sequences.");
  FComponent = Info.MyDistPack ? Info.MyDistPack->GetDistComponent() : gdAll;
  FAmino = Info.SubsetOptions.Contains(dsoUseAmino);
  FNoOfSites = Info.NoOfSites;
  // Rows 0, 1 and 2 are taken as A, B and C, so the order of the prepared sequences decides which
  // one is the outgroup. The lambda lets the count stop midway.
  const bool Done = CountTajimaClockSites(Info.MyDistSeqData.Row(0), Info.MyDistSeqData.Row(1),
                                          Info.MyDistSeqData.Row(2), Info.NoOfSites, FAmino, FResult.Counts,
                                          [this](int32_t Percent) { return AskCancel(Percent); });
  // Partial counts must not reach the statistic, so a stopped count leaves before it is computed.
  if (!Done) return false;
  TajimaClockStatistic(FResult, FComponent, FAmino);
  return true;
}

std::map<std::string, std::string> TTajimaClockTestThread::CaptionValues() const {
  const TTajimaClockCounts& c = FResult.Counts;
  std::map<std::string, std::string> V;
  V["Mode"] = FAmino ? "amino acid" : "nucleotide";
  if (!FIncludedPositions.empty()) V["IncludedPositions"] = FIncludedPositions;
  V["ChangesConsidered"] = ChangesConsideredText(FComponent);
  V["ChangeType"] = ChangeTypeText(FComponent);
  static constexpr const char* Keys[3] = {"SequenceA", "SequenceB", "SequenceC"};
  // The names are read through records that the descriptor owns, so whoever has taken the
  // descriptor must keep it alive until the caption is made.
  for (size_t i = 0; i < 3 && i < FThree.size(); ++i) V[Keys[i]] = FThree[i]->GetName();
  V["NoOfSites"] = std::to_string(FNoOfSites);
  V["m_iii"] = std::to_string(c.Identical);
  V["m_ijk"] = std::to_string(c.Divergent);
  // The letters give the pattern over A, B and C: a site reading A, G, G is ijj, a difference
  // unique to sequence A. The simple test binds the m_ keys, the other case binds separate ts_ and
  // tv_ keys, so a template finds one set or the other.
  if (FResult.SimpleTest) {
    V["m_ijj"] = std::to_string(c.UniqueA);
    V["m_iji"] = std::to_string(c.UniqueB);
    V["m_iij"] = std::to_string(c.UniqueC);
  } else {
    V["ts_ijj"] = std::to_string(c.TransitionsA);
    V["ts_iji"] = std::to_string(c.TransitionsB);
    V["ts_iij"] = std::to_string(c.TransitionsC);
    V["tv_ijj"] = std::to_string(c.TransversionsA);
    V["tv_iji"] = std::to_string(c.TransversionsB);
    V["tv_iij"] = std::to_string(c.TransversionsC);
  }
  // Padded to seven characters: 3.857 becomes "3.86" with three spaces before it.
  V["ChiSquare"] = fmt::format("{:7.2f}", static_cast<double>(FResult.ChiSquare));
  V["DegFreedom"] = std::to_string(FResult.DegreesOfFreedom);
  V["ChiSquareP"] = fmt::format("{:7.5f}", static_cast<double>(FResult.P));
  return V;
}

void TTajimaClockTestThread::UpdateSummary(IAnalysisSummarySink& Summary) const {
  const TTajimaClockCounts& c = FResult.Counts;
  static constexpr const char* Names[3] = {"Sequence A", "Sequence B", "Sequence C (outgroup)"};
  for (size_t i = 0; i < 3 && i < FThree.size(); ++i) Summary.AddCalculatedValue(Names[i], FThree[i]->GetName());
  Summary.AddCalculatedValue("Changes", ChangesConsideredText(FComponent));
  Summary.AddCalculatedValue("Chi Square", FormatDoubleSafe(static_cast<double>(FResult.ChiSquare), 2, 7));
  Summary.AddCalculatedValue("Deg Freedom", std::to_string(FResult.DegreesOfFreedom));
  Summary.AddCalculatedValue("Chi Square P", FormatDoubleSafe(static_cast<double>(FResult.P), 2, 7));
  Summary.AddCalculatedValue("Identical sites in all 3 sequences", std::to_string(c.Identical));
  Summary.AddCalculatedValue("Divergent sites in all 3 sequences", std::to_string(c.Divergent));
  // Adds one entry per sequence for a kind of change, such as "Unique transitions in Sequence A".
  auto Three = [&Summary](const char* Kind, int64_t A, int64_t B, int64_t C) {
    Summary.AddCalculatedValue(fmt::format("Unique {} in Sequence A", Kind), std::to_string(A));
    Summary.AddCalculatedValue(fmt::format("Unique {} in Sequence B", Kind), std::to_string(B));
    Summary.AddCalculatedValue(fmt::format("Unique {} in Sequence C", Kind), std::to_string(C));
  };
  if (FResult.SimpleTest) {
    Three("differences", c.UniqueA, c.UniqueB, c.UniqueC);
  } else {
    // gdNucSeparateTsTv meets both conditions and gives six entries, while gdNucTsOnly or
    // gdNucTvOnly gives three. The caption binds all six counts in each of these cases.
    if (FComponent == gdNucTsOnly || FComponent == gdNucSeparateTsTv)
      Three("transitions", c.TransitionsA, c.TransitionsB, c.TransitionsC);
    if (FComponent == gdNucTvOnly || FComponent == gdNucSeparateTsTv)
      Three("transversions", c.TransversionsA, c.TransversionsB, c.TransversionsC);
  }
}

// ---- Neutrality test ----

TTajimaNeutralityTestThread::TTajimaNeutralityTestThread(std::unique_ptr<TAnalysisInfo> Info)
    : TTajimaTestThread(std::move(Info)) {}

bool TTajimaNeutralityTestThread::RunTest() {
  if (AskCancel(0)) return false;
  const TAnalysisInfo& Info = *FInfo;
  FAmino = Info.isAminoAcid();
  // A stop makes the computation return false, which Execute turns into an unsuccessful run.
  return ComputeTajimaNeutrality(Info.MyDistSeqData, Info.NoOfSeqs, Info.NoOfSites, FAmino, FResult,
                                 [this](int32_t Percent) { return AskCancel(Percent); });
}

std::map<std::string, std::string> TTajimaNeutralityTestThread::CaptionValues() const {
  // The statistics come from the shared helper; the entries that depend on this run are put on
  // top.
  std::map<std::string, std::string> V = TajimaNeutralityCaptionValues(FResult);
  V["Mode"] = FAmino ? "amino acid" : "nucleotide";
  if (!FIncludedPositions.empty()) V["IncludedPositions"] = FIncludedPositions;
  return V;
}

void TTajimaNeutralityTestThread::UpdateSummary(IAnalysisSummarySink& Summary) const {
  const TTajimaNeutralityResult& R = FResult;
  auto Value = [](long double v) { return FormatDoubleSafe(static_cast<double>(v), 3, 8); };
  Summary.AddCalculatedValue("pS", Value(R.pS));
  Summary.AddCalculatedValue("pi", Value(R.pi));
  Summary.AddCalculatedValue("a1", Value(R.a1));
  Summary.AddCalculatedValue("a2", Value(R.a2));
  Summary.AddCalculatedValue("S", fmt::format("{:8d}", R.S));
  Summary.AddCalculatedValue("Theta", Value(R.Theta));
  Summary.AddCalculatedValue("Diff", Value(R.Diff));
  Summary.AddCalculatedValue("SE", Value(R.SE));
  // D may have no value for the data, so HasD is asked before the number is formatted.
  Summary.AddCalculatedValue("D", R.HasD() ? Value(R.D) : "n/c");
}

// ---- Launchers ----

void ProcessTajimaClockCommand(TProcessPack& Pack) {
  // Declared outside the try so that the handler below can still release the run.
  TLaunchGuard Run(NewLaunchDescriptor(dtdoTajimaClockTest, &Pack));
  try {
    TAnalysisInfo& Info = Run.Info();
    TRuntimeProgress* Progress = Run.Progress();
    Progress->SetCaption(WindowCaptionPrefix() + ": Tajima's relative rate test");
    if (!Run.GetAnalysisOptions(dtdoTajimaClockTest, Pack)) return;
    Progress->WriteAnalysisOptionsToStdOut();
    Progress->AddRunStatusInfo("Status", "Preparing data");
    Progress->Show();
    TOtuInfoList Three;
    // A failure to find the three sequences gets its own wording, and the command ends here
    // without reaching the outer handler.
    try {
      Info.FillThreeOutInfos(Three);
    } catch (const std::exception& E) {
      ReleaseRun(Run.Release());
      Dialogs().MessageDlg(
          std::string("ZOVA Encountered a problem in the Tajima Clock Test Details: ") + UserErrorText(E),
          TMsgDlgType::mtInformation, {mbOK}, 0);
      return;
    }
    PrepareDistanceSubset(Info, Three);
    // NoOfSites is meaningful only after the subset has been prepared. The error raised here is
    // shown by the handler below.
    if (Info.NoOfSites < 1) RaiseErrorMessage(HC_NoCommonSites, NoCommonSitesWereFoundText());
    auto Thread = std::make_unique<TTajimaClockTestThread>(Run.Release(), std::move(Three));
    // The check and the completion handler are set before Start, since the worker may run at once.
    // The captured pointer outlives this function because the progress object belongs to the
    // descriptor the thread now holds.
    Thread->SetCheckCancelFunc([Progress](int32_t Percent) { return Progress->ProgressCheckCancel(Percent); });
    Thread->OnTerminate = MainWindowHandlers().TajimaClockTestDone;
    Thread.release()->Start();
  } catch (const std::exception& E) {
    ReleaseRun(Run.Release());
    ShowErrorMessage(E, TMsgDlgType::mtError);
  }
}

void ProcessTajimaNeutralityTestCommand(TProcessPack& Pack) {
  TLaunchGuard Run(NewLaunchDescriptor(dtdoTajimaNeutralityTest, &Pack));
  try {
    TAnalysisInfo& Info = Run.Info();
    TRuntimeProgress* Progress = Run.Progress();
    Progress->SetCaption(WindowCaptionPrefix() + ": Tajima's Test of Neutrality");
    if (!Run.GetAnalysisOptions(dtdoTajimaNeutralityTest, Pack)) return;
    Progress->WriteAnalysisOptionsToStdOut();
    Progress->AddRunStatusInfo("Status", "Preparing data");
    Progress->Show();
    // Uses the whole set of chosen taxa, where the relative-rate test passes just its three.
    PrepareDistanceSubset(Info, Info.MyUsedOtuInfos);
    // Nine sites are refused, ten are accepted.
    if (Info.NoOfSites < 10) RaiseErrorMessage(HC_NoCommonSites, LessThan10SitesOneLineText());
    Progress->AddAnalysisOptions("No. of Sites", FormatCount(Info.NoOfSites), false);
    Progress->SetProgress(0);
    Progress->UpdateRunStatusInfo("Status", "Estimating the number of seqregating sites");
    Progress->Refresh();
    auto Thread = std::make_unique<TTajimaNeutralityTestThread>(Run.Release());
    Thread->SetCheckCancelFunc([Progress](int32_t Percent) { return Progress->ProgressCheckCancel(Percent); });
    Thread->OnTerminate = MainWindowHandlers().TajimaNeutralityTestDone;
    Thread.release()->Start();
  } catch (const std::exception& E) {
    ReleaseRun(Run.Release());
    ShowErrorMessage(E, TMsgDlgType::mtError);
  }
}

}  // namespace zova
