/*
 * Chooses a best-fit substitution model by fitting models on a random subsample of site patterns
 * and enlarging it until two successive iterations agree on the lowest BIC or no patterns remain.
 * Each round draws a subsample, points the descriptor's MySeqStrings at it, runs an inner
 * TAdaptiveModelTestThread and stores a sorted copy of the analyzer's records in
 * FIterationResults. An optional double-check round follows, then the remaining variants of the
 * models still within the thresholds are fitted. Finalize hands the last list and its captions to
 * the descriptor. A stop surfaces as EAbort and keeps what was already fitted. MySeqStrings must
 * point back at the full alignment on every way out.
 */
#include "mlanalysis/pruvex_thread.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "analysis/analysis_info.h"
#include "analysis/tree_pack.h"
#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/site_configs.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_selection_caption.h"
#include "mlanalysis/subsample_upsample.h"
#include "platform/analysis_summary_sink.h"

namespace zova {

namespace {

// Tells a percentage that has reached 100 from one below it, which the log marks with "~".
constexpr double PruvexTolerance = 1e-12;

// NaN is shown as "n/a", so a value that was not computed cannot pass for a number in the log or
// the captions.
std::string PruvexN0(double Value) { return std::isnan(Value) ? std::string("n/a") : FormatFloatN(Value, 0); }
std::string PruvexN2(double Value) { return std::isnan(Value) ? std::string("n/a") : FormatFloatN(Value, 2); }

// Deep copy: the new list owns its own records and stays valid when the analyzer's list is
// refilled by a later stage. Null entries are skipped, so the copy can be shorter than the source
// and indices need not match between the two.
std::unique_ptr<TModelInfoList> CopyOfRecords(const TModelInfoList& Source) {
  auto List = std::make_unique<TModelInfoList>();
  for (int32_t i = 0; i < Source.Count(); ++i)
    if (const TModelInfo* r = Source.GetItems(i)) List->Add(std::make_unique<TModelInfo>(*r));
  return List;
}

}  // namespace

// Info must not be null; the check stands before its first dereference. FFullSeqs remembers the
// full alignment, because MySeqStrings is redirected to the subsample during the run. A tree
// pack's seed replaces RandomSeed only when it is above zero; the generator itself is seeded in
// Execute.
TPruvexThread::TPruvexThread(TAnalysisInfo* Info) : TZOVAThread(true) {
  FreeOnTerminate = true;
  IsSuccess = true;
  FAnalysisInfo = Info;
  FSubsampleSeqs = std::make_unique<TStringList>();
  FRunLog = std::make_unique<TStringList>();
  WorkerFactory = DefaultModelSelectionWorkerFactory();
  if (!Info) throw EZovaError("The Pruvex analysis needs an analysis descriptor");
  SetAnalysisInfo(Info, Info->GetAnalysisSummary());
  FIsDna = !Info->isAminoAcid();
  FStateAlphabet = FIsDna ? "ATUGC" : "ACDEFGHIKLMNPQRSTVWY";
  FBicThreshold = Info->GetIntegerSetting("BIC Threshold");
  FAiccThreshold = Info->GetIntegerSetting("AICc Threshold");
  FFullSeqs = Info->MySeqStrings;
  Info->MyOriSeqStrings = FFullSeqs;
  FDoDoubleCheck = Info->DoLbsDoubleCheck;
  FAutoSetPercentageOfSitesToUse = Info->UseAdaptivePercentageOfSites;
  if (Info->MyTreePack && Info->MyTreePack->RandSeed > 0) RandomSeed = Info->MyTreePack->RandSeed;
}

TPruvexThread::~TPruvexThread() {
  // The run uses every member: it ends before they go.
  if (Started() && !FreeOnTerminate) WaitFor();
}

std::string TPruvexThread::AnalysisDescription() const {
  return FAnalysisInfo && FAnalysisInfo->UseSmartFiltersForModelTest ? "Adaptive Model Selection" : "Pruvex";
}

// Null when there is no descriptor, no analyzer, or an analyzer of another type, so callers test
// the result before using it.
TMLTreeAnalyzer* TPruvexThread::DescriptorAnalyzer() const {
  return FAnalysisInfo ? dynamic_cast<TMLTreeAnalyzer*>(FAnalysisInfo->MyMLAnalyzer.get()) : nullptr;
}

bool TPruvexThread::GetHasResultsToDisplay() const {
  // Once an iteration is stored, only the last list decides: an empty last list means nothing to
  // display, even if earlier ones hold models.
  if (!FIterationResults.empty()) return FIterationResults.back() && FIterationResults.back()->Count() > 0;
  // Records the worker never fitted (stopped before their turn) are no
  // results: they would rank first with a BIC of 0.
  const TMLTreeAnalyzer* A = DescriptorAnalyzer();
  return A && A->ModelInfoList && A->NumModelsEvaluated() > 0;
}

void TPruvexThread::UpdateRunStatusInfo(const std::string& Name, const std::string& Value) {
  SynchronizedRunStatus(FProgress, Name, Value);
}

void TPruvexThread::HideProgressDialog() { SynchronizedHideProgress(FProgress); }

std::string TPruvexThread::MemoryUsageString() {
  return fmt::format("{:>12} MB", FormatFloatN(GetCurrentProcessMemoryMB(), 2));
}

// Does nothing unless log files are switched on. The column heads are written with the first line.
// FCurrentBest is dereferenced here, so it must point at a record that is still owned by a living
// list.
void TPruvexThread::AppendDevLog(const std::string& m) {
  if (!ShowLogFiles.load() || !FRunLog) return;
  const std::string Name = FCurrentBest ? FCurrentBest->FullName : "-";
  const std::string Bic = FCurrentBest ? PruvexN2(FCurrentBest->BIC) : "NA";
  if (FRunLog->Count() == 0)
    FRunLog->Add(fmt::format("{:<20} {:>4} {:>12} {:>12} {:<50} {:>12} {:>12} {}", "Time", "iter", "nSites",
                             "nPatterns", "best-fit model", "BIC", "RAM", "Info"));
  FRunLog->Add(fmt::format("{:<20} {:>4} {:>12} {:>12} {:<50} {:>12} {:<12} {}",
                           FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()), FIteration, PruvexN0(FSampleSize),
                           PruvexN0(FNumPatternsSampled), Name, Bic, MemoryUsageString(), m));
}

// The descriptor only borrows this list, which belongs to the thread. Each use is paired with
// RestoreFullSeqs; otherwise the descriptor would keep a pointer into a thread that is gone.
void TPruvexThread::InstallSubsample() { FAnalysisInfo->MySeqStrings = FSubsampleSeqs.get(); }
void TPruvexThread::RestoreFullSeqs() {
  if (FAnalysisInfo) FAnalysisInfo->MySeqStrings = FFullSeqs;
}

// ---- Sizing and drawing ----

void TPruvexThread::SetSampleSize() {
  if (!FFullSeqs || FFullSeqs->Count() == 0) throw EZovaError("Pruvex needs aligned sequences");
  // One counter per sequence: at how many site patterns that sequence has usable data. The
  // sparse-sequence test below reads them.
  FSiteCoverages.assign(static_cast<size_t>(FFullSeqs->Count()), 0);
  FNumSitePatterns = FFullSeqs->Count() > 255
                         ? NumSiteConfigurations(*FFullSeqs, FStateAlphabet, FSiteCoverages)
                         : NumSiteConfigurationsFewSeqs(*FFullSeqs, FStateAlphabet, FSiteCoverages);
  AppendDevLog(fmt::format("found {} unique site patterns in the alignment data", PruvexN0(FNumSitePatterns)));
  UpdateRunStatusInfo("No. of Site Patterns", PruvexN0(FNumSitePatterns));
  if (FAutoSetPercentageOfSitesToUse) {
    std::string Name, Message;
    int32_t Index = -1, Coverage = 0;
    // If one sequence has data at few patterns, the percentage is computed from its coverage
    // instead of the total pattern count. With 5000 patterns and a sequence covering 400, the
    // factor is derived from 400.
    if (CheckForSparseSequence(FNumSitePatterns, FAnalysisInfo->MyOtuNames, FSiteCoverages, Name, Index, Coverage)) {
      FPercentOfSites = CalculateTargetSitePatternCountFactor(Coverage, !FIsDna, Message);
      AppendDevLog(fmt::format("Sequence (#{} = {}) has usable data at only {}/{} sites patterns", Index + 1, Name,
                               PruvexN0(Coverage), PruvexN0(FNumSitePatterns)));
      AppendDevLog(fmt::format("Pattern coverage ({}) of \"{}\" will be used to set the sub-sample size",
                               PruvexN0(Coverage), Name));
    } else {
      FPercentOfSites = CalculateTargetSitePatternCountFactor(FNumSitePatterns, !FIsDna, Message);
      AppendDevLog(fmt::format("{} site configurations found among {} sites", PruvexN0(FNumSitePatterns),
                               PruvexN0(FAnalysisInfo->NoOfSites)));
    }
  } else {
    FPercentOfSites = FAnalysisInfo->PercentSitesPerSubSample;
  }
  UpdateRunStatusInfo("Subsample size (%)", PruvexN0(FPercentOfSites) + "%");
  // Needs FNumSitePatterns and FPercentOfSites, so it comes after both are settled; it sets
  // FSampleSize and FNumPatternsSampled, which the status lines report next.
  DoUpsample();
  UpdateRunStatusInfo("No. of Sites per Sample", PruvexN0(FSampleSize));
  UpdateRunStatusInfo("No. of Site Patterns Sampled", PruvexN0(FNumPatternsSampled));
  FSampleSizes = {FSampleSize};
  // Checked before the subsample is installed, so the descriptor is never pointed at an empty
  // alignment by this step.
  if (FSampleSize < 1)
    throw EZovaError(fmt::format(
        "Pruvex cannot continue because the number of unique site patterns ({}) is too small given the proportion of "
        "site configurations being used ({:.2f}) so that the sample size becomes zero.",
        PruvexN0(FNumSitePatterns), FPercentOfSites));
  InstallSubsample();
}

void TPruvexThread::DoUpsample() {
  // Frees the subsampler on each way out of the function, including the early return and an
  // exception; nothing outside this draw uses it.
  struct TFreeSubsampler {
    std::unique_ptr<TSubsampleUpSample>& S;
    ~TFreeSubsampler() { S.reset(); }
  } Free{FSubsampler};
  FSubsampler = std::make_unique<TSubsampleUpSample>(1, FRandom);
  // The fraction grows linearly with the iteration and is capped at 1. With FPercentOfSites at 30,
  // iteration 2 draws 0.6 of the patterns and iteration 4 would give 1.2, which becomes 1.0.
  const float q = static_cast<float>(std::min(1.0, FIteration * FPercentOfSites / 100.0));
  const int32_t L = static_cast<int32_t>((*FFullSeqs)[0].size());
  FSubsampler->BruteForceSubsample(*FFullSeqs, q, FNumSitePatterns);
  FSampleSize = FSubsampler->GetBruteForceSubsampleSize();
  FNumPatternsSampled = FSubsampler->NumSubsamplePatterns();
  // Sized from the subsample just drawn, with one extra entry, and zeroed so no weights of the
  // previous iteration remain.
  FBootTable.assign(static_cast<size_t>(FSampleSize + 1), 0);
  // An empty subsample cannot carry weights; the sizing reports it with the
  // pattern count instead of a weight-table error.
  if (FSampleSize < 1) {
    FSubsampleSeqs->Clear();
    return;
  }
  // Draws weights for L sites, the full alignment's length, over the shorter subsample. The
  // sequences go into the same FSubsampleSeqs object, so a pointer to it held by the descriptor
  // stays valid.
  FSubsampler->BruteForceUpsample(L, FBootTable, *FSubsampleSeqs, true);
  // For the log only: at 30 percent, iteration 2 reads "~60.00%" and iteration 4, computed as 120,
  // is shown as "100.00%" without the tilde.
  const float Percent = static_cast<float>(FIteration * FPercentOfSites);
  AppendDevLog(
      fmt::format("upsampled {} of {} sites ({}{:.2f}%) with {} unique site patterns included in the "
                  "subsample",
                  PruvexN0(FSampleSize), PruvexN0(FAnalysisInfo->NoOfSites), Percent < 100 - PruvexTolerance ? "~" : "",
                  std::min(100.0, FIteration * FPercentOfSites), PruvexN0(FNumPatternsSampled)));
}

// Returns false, with sizes and iteration unchanged, once every unique pattern has been sampled.
// Otherwise it advances the iteration, draws a new subsample and leaves it installed, ready for
// the next model test.
bool TPruvexThread::IncreaseSampleSize() {
  if (FNumPatternsSampled >= FNumSitePatterns) {
    AppendDevLog(
        fmt::format("max sample size ({}) reached. All unique site patterns have been used", PruvexN0(FSampleSize)));
    return false;
  }
  const int32_t OldSize = FSampleSize, OldPatterns = FNumPatternsSampled;
  ++FIteration;
  // Holds the old size only until the draw succeeds; the last entry is then overwritten with the
  // new size. The list thus keeps one size per iteration, the starting size in front.
  FSampleSizes.push_back(OldSize);
  DoUpsample();
  AppendDevLog(fmt::format("increased sub-sample size from {} sites ({} patterns) to {} sites ({} patterns)",
                           PruvexN0(OldSize), PruvexN0(OldPatterns), PruvexN0(FSampleSize),
                           PruvexN0(FNumPatternsSampled)));
  UpdateRunStatusInfo("No. of Sites per Sample", PruvexN0(FSampleSize));
  UpdateRunStatusInfo("No. of Site Patterns Sampled", PruvexN0(FNumPatternsSampled));
  UpdateRunStatusInfo("Subsample size (%)", PruvexN0(std::min(100.0, FIteration * FPercentOfSites)) + "%");
  InstallSubsample();
  FSampleSizes.back() = FSampleSize;
  return true;
}

// ---- Iterations ----

const std::vector<TModelLeftOut>& TPruvexThread::ModelsNotApplicable() const {
  // A static empty list, so the returned reference stays valid when there is no analyzer.
  static const std::vector<TModelLeftOut> None;
  const TMLTreeAnalyzer* A = DescriptorAnalyzer();
  return A ? A->ModelsNotApplicable : None;
}

// The only place that extends either vector, so FIterationSubsamples[i] describes the data behind
// FIterationResults[i]. Call it while the iteration and sample members still belong to the list
// being stored.
void TPruvexThread::AddIterationResult(std::unique_ptr<TModelInfoList> List) {
  FIterationResults.push_back(std::move(List));
  FIterationSubsamples.push_back({FIteration, FSampleSize, FNumPatternsSampled});
}

// The current members may be ahead of the stored results. If the run is stopped in iteration 3
// before its list is stored, FSampleSize is already that of iteration 3 while the listed models
// come from iteration 2; the stored entry gives the latter.
TPruvexThread::TListedSubsample TPruvexThread::ListedSubsample() const {
  if (FIterationSubsamples.empty()) return {FIteration, FSampleSize, FNumPatternsSampled};
  return FIterationSubsamples.back();
}

// Sorted by BIC, so item 0 is the best model. Without an analyzer or a list the result is empty,
// not null.
std::unique_ptr<TModelInfoList> TPruvexThread::SortedCopyOfAnalyzerResults() const {
  const TMLTreeAnalyzer* A = DescriptorAnalyzer();
  auto List = A && A->ModelInfoList ? CopyOfRecords(*A->ModelInfoList) : std::make_unique<TModelInfoList>();
  List->Sort(CompBICLess);
  return List;
}

// Runs one inner test to its end and blocks meanwhile. The caller owns T and must set the progress
// back to this thread before T is destroyed, on success and on failure alike.
void TPruvexThread::RunAdaptiveThread(TAdaptiveModelTestThread& T) {
  T.SkipSummaryUpdate = true;
  T.FLogCallback = [this](const std::string& Line) { AppendDevLog(Line); };
  // The site count is the full alignment's, although the installed sequences are the subsample;
  // FBootTable carries the weights drawn for that full length.
  T.FNumSites = static_cast<int32_t>((*FFullSeqs)[0].size());
  T.FUseBootTable = true;
  T.FBootTable = &FBootTable;
  // The caller's unique_ptr owns T, and its flags and log are read after it ends, so it must not
  // delete itself.
  T.FreeOnTerminate = false;
  T.WorkerFactory = WorkerFactory;
  if (FProgress) FProgress->SetThread(&T);
  T.Start();
  T.WaitFor();
  // Cancellation is tested first, so a stop is never reported as a failed model test: EAbort leads
  // to partial results, EZovaError to an error.
  if (T.FCancelled) throw EAbort("pruvex analysis cancelled");
  if (!T.IsSuccess) throw EZovaError(LogTextAsMessage(T.GetLogText(), "the model test failed"));
  FNumModelsEvaluated += T.FNumModelsEvaluated;
}

// Applies only when no iteration has been stored; otherwise the earlier complete list is kept and
// the interrupted one is dropped. Models that were not evaluated are cleared before the copy,
// since their unset BIC would spoil the ranking.
void TPruvexThread::KeepPartialResults() {
  TMLTreeAnalyzer* A = DescriptorAnalyzer();
  if (!FIterationResults.empty() || !A || !A->ModelInfoList || A->NumModelsEvaluated() < 1) return;
  A->ClearUnevaluatedModels(true);
  auto List = CopyOfRecords(*A->ModelInfoList);
  List->Sort(CompBICLess);
  FCurrentBest = List->Count() > 0 ? List->GetItems(0) : nullptr;
  AddIterationResult(std::move(List));
}

// Returns true or throws. On each exit the full alignment is back in the descriptor and the
// progress refers to this thread again, so the next round must install its subsample anew.
bool TPruvexThread::TestModelsAdaptive(bool BaseOnly) {
  if (!FAnalysisInfo->UseSmartFiltersForModelTest)
    throw EZovaError("developer error. The Pruvex analysis should always use smart filters");
  if (FIsDna)
    AppendDevLog(BaseOnly ? "testing 6 base nucleotide models for best-fit based on Bayesian Information Criterion"
                          : "testing up to 24 nucleotide models for best-fit based on Bayesian Information Criterion");
  else
    AppendDevLog(BaseOnly ? "testing 8 base protein models for best-fit based on Bayesian Information Criterion"
                          : "testing up to 64 protein models for best-fit based on Bayesian Information Criterion");
  UpdateRunStatusInfo("Status", "Testing models");
  auto T = std::make_unique<TAdaptiveModelTestThread>(FAnalysisInfo);
  T->FBaseModelsOnly = BaseOnly;
  try {
    RunAdaptiveThread(*T);
    auto List = SortedCopyOfAnalyzerResults();
    // Borrowed from the list. Moving the list's unique_ptr into FIterationResults leaves the
    // record where it is, so the pointer remains good afterwards.
    FCurrentBest = List->Count() > 0 ? List->GetItems(0) : nullptr;
    if (FCurrentBest) {
      UpdateRunStatusInfo("Current best model", FCurrentBest->FullName);
      const TModelInfo* Second = List->Count() > 1 ? List->GetItems(1) : nullptr;
      AppendDevLog(
          fmt::format("iteration completed - current best model is {} [BIC = {}]. Second best model is {} [BIC = {}]",
                      FCurrentBest->ModelName, PruvexN2(FCurrentBest->BIC), Second ? Second->ModelName : "-",
                      Second ? PruvexN2(Second->BIC) : "NA"));
    }
    AddIterationResult(std::move(List));
  } catch (const EAbort&) {
    RestoreFullSeqs();
    if (FProgress) FProgress->SetThread(this);
    KeepPartialResults();
    throw EAbort("Pruvex cancelled by user");
  } catch (...) {
    RestoreFullSeqs();
    if (FProgress) FProgress->SetThread(this);
    throw;
  }
  RestoreFullSeqs();
  if (!FModelTestLog) FModelTestLog = std::make_unique<TStringList>();
  FModelTestLog->AddStrings(T->Log());
  if (FProgress) FProgress->SetThread(this);
  return true;
}

// Compares the best models of the last two stored iterations by full name only; their BIC values
// may differ. With three results h is 2, so entries 1 and 2 are compared and logged as iterations
// 2 and 3. A single result, or an empty list on either side, counts as not coalesced.
bool TPruvexThread::CheckCoalesced() {
  const int32_t n = static_cast<int32_t>(FIterationResults.size());
  if (n < 2) {
    FCoalesced = false;
    return false;
  }
  const int32_t h = n - 1;
  AppendDevLog(fmt::format("comparing models between iterations {} and {}", h, h + 1));
  TModelInfoList& Last = *FIterationResults[static_cast<size_t>(h)];
  TModelInfoList& Previous = *FIterationResults[static_cast<size_t>(h - 1)];
  Last.Sort(CompBICLess);
  Previous.Sort(CompBICLess);
  const TModelInfo* a = Previous.Count() > 0 ? Previous.GetItems(0) : nullptr;
  const TModelInfo* b = Last.Count() > 0 ? Last.GetItems(0) : nullptr;
  FCoalesced = a && b && a->FullName == b->FullName;
  if (FCoalesced)
    AppendDevLog(fmt::format("same model ({}) found between iterations {} and {}", b->FullName, h, h + 1));
  else
    AppendDevLog(fmt::format("best model differs ({} vs {}) between iterations {} and {}", a ? a->FullName : "-",
                             b ? b->FullName : "-", h, h + 1));
  return FCoalesced;
}

// Merges three groups into one ranking: what the analyzer fitted in this stage, the given base
// models it does not already list, and the base models that failed the thresholds. The last are
// added without a duplicate test, as they were not handed to this stage.
std::unique_ptr<TModelInfoList> TPruvexThread::RemainingStageResults(const TModelInfoList& Keep,
                                                                     const TModelInfoList& Filtered) const {
  auto List = SortedCopyOfAnalyzerResults();
  for (int32_t i = 0; i < Keep.Count(); ++i)
    if (!List->ContainsSameModelInfo(*Keep.GetItems(i))) List->Add(std::make_unique<TModelInfo>(*Keep.GetItems(i)));
  for (int32_t i = 0; i < Filtered.Count(); ++i) List->Add(std::make_unique<TModelInfo>(*Filtered.GetItems(i)));
  List->Sort(CompBICLess);
  return List;
}

bool TPruvexThread::TestRemainingModelsAdaptive() {
  // The preceding test put the full alignment back, so the last subsample is installed again; the
  // base models' scores and the new fits then rest on the same data.
  InstallSubsample();
  const TModelInfoList* Last = FIterationResults.empty() ? nullptr : FIterationResults.back().get();
  auto Keep = std::make_unique<TModelInfoList>();
  auto Filtered = std::make_unique<TModelInfoList>();
  if (Last && Last->Count() > 0 && Last->GetItems(0)) {
    const TModelInfo& Best = *Last->GetItems(0);
    Keep->Add(std::make_unique<TModelInfo>(Best));
    // Stops at 1 because item 0, the best model, is already kept and is the reference the others
    // are measured against.
    for (int32_t i = Last->Count() - 1; i >= 1; --i) {
      const TModelInfo* r = Last->GetItems(i);
      if (!r) continue;
      if (PassesModelThresholds(*r, Best, FBicThreshold, FAiccThreshold))
        Keep->Add(std::make_unique<TModelInfo>(*r));
      else
        Filtered->Add(std::make_unique<TModelInfo>(*r));
    }
  }
  if (Keep->Count() == 0) {
    RestoreFullSeqs();
    throw EZovaError("failed to retrieve best base models");
  }
  AppendDevLog(fmt::format("testing remaining {} for {} base models based on Bayesian Information Criterion",
                           FIsDna ? "nucleotide models (+G and +I)" : "amino acid models (+F, +G, and +I)",
                           Keep->Count()));
  UpdateRunStatusInfo("Status", "Testing models");
  auto T = TAdaptiveModelTestThread::CreateFromModelInfoList(FAnalysisInfo, *Keep);
  try {
    RunAdaptiveThread(*T);
    auto List = RemainingStageResults(*Keep, *Filtered);
    // Cannot be null: Keep holds at least the best model, and the merged list contains everything
    // in Keep.
    FCurrentBest = List->GetItems(0);
    UpdateRunStatusInfo("Current best model", FCurrentBest->FullName);
    const TModelInfo* Second = List->Count() > 1 ? List->GetItems(1) : nullptr;
    AppendDevLog(fmt::format(
        "remaining models completed - current best model is {} [BIC = {}]. Second best model is {} [BIC = {}]",
        FCurrentBest->ModelName, PruvexN2(FCurrentBest->BIC), Second ? Second->FullName : "-",
        Second ? PruvexN2(Second->BIC) : "NA"));
    // Read before the move below, which leaves List null.
    const int32_t Count = List->Count();
    AddIterationResult(std::move(List));
    RestoreFullSeqs();
    if (!FModelTestLog) FModelTestLog = std::make_unique<TStringList>();
    FModelTestLog->AddStrings(T->Log());
    // Models neither listed nor inapplicable are those the filter omitted: with a maximum of 24,
    // 14 listed and 2 not applicable, the caption reports 8.
    FAnalysisInfo->ModelSelectionCaption = WithModelsLeftOut(
        ModelsOmittedByFilterText(MaxModels() - Count - NumModelsNotApplicable()), ModelsNotApplicable());
  } catch (const EAbort&) {
    RestoreFullSeqs();
    if (FProgress) FProgress->SetThread(this);
    // Saved for SetStoppedCaption, since T is gone by the time the caption is written.
    FLeftOutByFilterAtStop = T->NumModelsLeftOutByFilter();
    // The variants fitted before the Stop share the last iteration's
    // subsample: they are listed with its models (the stopped thread handed
    // over the given models and its fits).
    AddIterationResult(RemainingStageResults(*Keep, *Filtered));
    throw EAbort("Pruvex cancelled by user");
  } catch (...) {
    RestoreFullSeqs();
    if (FProgress) FProgress->SetThread(this);
    throw;
  }
  if (FProgress) FProgress->SetThread(this);
  return true;
}

// ---- Results ----

std::string TPruvexThread::GenerateCaption(const TListedSubsample& Listed) const {
  std::string Text;
  // Both variants start with a space and a lower-case word because they continue a sentence of the
  // model selection caption.
  if (Listed.PatternsSampled == FNumSitePatterns) {
    Text =
        " all of which were used by Pruvex following its adaptive determination of the number of sites to "
        "subsample.";
  } else {
    // The doubled braces come out as single ones, giving the placeholder
    // {POST_PROCESS_CITATION:PruvexCitation} inside the square brackets.
    const std::string Citation = fmt::format(
        " The optimal numbers of site patterns and subsamples were determined adaptively as described by the "
        "method's authors [{{{}:PruvexCitation}}].",
        "POST_PROCESS_CITATION");
    Text = fmt::format(
        " from which {}/{} distinct site patterns ({:.2f}%) were selected randomly for the subsample used by "
        "Pruvex. {}",
        PruvexN0(Listed.PatternsSampled), PruvexN0(FNumSitePatterns),
        FNumSitePatterns > 0 ? 100.0 * Listed.PatternsSampled / FNumSitePatterns : 0.0, Citation);
  }
  if (FDoDoubleCheck && FDoubleCheckSettled && Listed.Iteration > 1) {
    const size_t n = FIterationResults.size();
    bool Same = false;
    // The remaining-models stage has appended its own list by now, so after a double-check round n
    // - 2 is that round and n - 3 the iteration it verifies.
    if (n >= 3) {
      const TModelInfoList& a = *FIterationResults[n - 3];
      const TModelInfoList& b = *FIterationResults[n - 2];
      Same = a.Count() > 0 && b.Count() > 0 && a.GetItems(0)->FullName == b.GetItems(0)->FullName;
    }
    Text += Same ? " The double-check test succesfully verified the best-fit model."
                 : " The double-check test was used to verify the best-fit model but this test was inconclusive.";
  }
  return Text;
}

// Also runs after a stop, so it relies on the stored lists rather than on the members of the
// iteration in progress.
void TPruvexThread::Finalize() {
  // What the result says of its data is the listed models' subsample.
  const TListedSubsample Listed = ListedSubsample();
  FAnalysisInfo->PruvexCaption = GenerateCaption(Listed);
  FAnalysisInfo->NumSitesPerSubSample = Listed.SampleSize;
  FAnalysisInfo->NumSitePatternsUsed = Listed.PatternsSampled;
  if (IAnalysisSummarySink* Summary = FAnalysisInfo->GetAnalysisSummary()) {
    Summary->AddCalculatedValue("No. of Site Patterns", PruvexN0(FNumSitePatterns));
    Summary->AddCalculatedValue("Starting Sample Size", PruvexN0(FSampleSizes.empty() ? 0 : FSampleSizes.front()));
    Summary->AddCalculatedValue("Final Sample Size", PruvexN0(Listed.SampleSize));
    Summary->AddCalculatedValue("No. of Iterations", std::to_string(Listed.Iteration));
    Summary->AddCalculatedValue("No. of Models Evaluated", std::to_string(FNumModelsEvaluated));
  }
  // Replaces the analyzer's records, which may cover only the last stage, with the complete merged
  // list.
  if (TMLTreeAnalyzer* A = DescriptorAnalyzer(); A && !FIterationResults.empty()) {
    if (!A->ModelInfoList) A->ModelInfoList = std::make_unique<TModelInfoList>();
    A->ModelInfoList->Assign(*FIterationResults.back());
  }
  const int32_t First = FSampleSizes.empty() ? Listed.SampleSize : FSampleSizes.front();
  if (Listed.Iteration < 2) {
    AppendDevLog(fmt::format("a total of {} model evaluations were performed", FNumModelsEvaluated));
    AppendDevLog(
        fmt::format("Finished with a single iteration having a sample size of {} sites and {} unique site "
                    "patterns",
                    PruvexN0(Listed.SampleSize), PruvexN0(Listed.PatternsSampled)));
  } else {
    AppendDevLog(
        fmt::format("A total of {} model evaluations were performed (some models were tested multiple times "
                    "but with increasingly larger data)",
                    FNumModelsEvaluated));
    AppendDevLog(
        fmt::format("Finished with {} iterations increasing sample sizes from {} to {} sites and using {} "
                    "unique site patterns",
                    Listed.Iteration, PruvexN0(First), PruvexN0(Listed.SampleSize), PruvexN0(Listed.PatternsSampled)));
  }
}

// Must follow Finalize: a filled PruvexCaption shows that there are results to describe, and the
// stop's sentence is then appended to it.
void TPruvexThread::SetStoppedCaption() {
  const int32_t Fitted = FIterationResults.empty() ? 0 : FIterationResults.back()->Count();
  if (FAnalysisInfo->PruvexCaption.empty()) {
    FAnalysisInfo->ModelSelectionCaption = WithModelsLeftOut(
        ModelSelectionCaptionText(true, FLeftOutByFilterAtStop, true, Fitted, MaxModels()), ModelsNotApplicable());
    return;
  }
  // The caption puts the subsample's sentence right after the filter's,
  // which it continues: the filter's stays even when it left nothing out
  // yet, and the stop's comes after both.
  FAnalysisInfo->ModelSelectionCaption =
      WithModelsLeftOut(ModelsOmittedByFilterText(FLeftOutByFilterAtStop), ModelsNotApplicable());
  FAnalysisInfo->PruvexCaption += " " + StoppedModelSelectionText(Fitted, MaxModels());
}

// ---- The run ----

void TPruvexThread::Execute() {
  try {
    FProgress = FAnalysisInfo->GetARP();
    UpdateRunStatusInfo("Operation Run Time", "00:00:00");
    UpdateRunStatusInfo("Current best model", "TBD");
    StartExecute();
    // Seeded once per run, so all iterations draw from one random sequence and the same seed
    // repeats the same draws.
    FRandom.seed(static_cast<std::mt19937::result_type>(RandomSeed));
    SetSampleSize();
    if (!TestModels()) throw EZovaError("ModelTest failed");
    // The first pass has one result and cannot coalesce, so a second iteration follows unless the
    // first subsample already held all patterns.
    for (;;) {
      if (CheckCoalesced()) break;
      if (Terminated()) throw EAbort("user cancelled");
      if (!IncreaseSampleSize()) {
        if (FIteration > 1)
          AppendDevLog("Max sample size reached without a consistent results. Using last best-fit model found.");
        break;
      }
      AppendDevLog("launching next iteration");
      if (!TestModels()) throw EZovaError("ModelTest failed");
    }
    if (FDoDoubleCheck) {
      if (FSampleSize < FAnalysisInfo->NoOfSites) {
        AppendDevLog(fmt::format("Performing double-check of results from {} iterations", FIteration));
        // Can still refuse although the sample is smaller than the alignment: all unique patterns
        // may be in use with fewer sites than the total.
        if (IncreaseSampleSize()) {
          if (!TestModelsAdaptive(true)) throw EZovaError("Pruvex double-check option failed");
          // Disagreement is logged but does not fail the run. The remaining-models stage builds on
          // the last list either way, here the double-check's own.
          if (!CheckCoalesced()) {
            const size_t n = FIterationResults.size();
            const TModelInfo* Last = FIterationResults[n - 1]->GetItems(0);
            const TModelInfo* Prev = FIterationResults[n - 2]->GetItems(0);
            AppendDevLog(fmt::format(
                "The double-check option failed to produce a consistent results. The result is the best model [{} "
                "BIC = {}] from the final iteration which differs from the previous iteration [{} BIC = {}]",
                Last ? Last->FullName : "-", Last ? PruvexN2(Last->BIC) : "NA", Prev ? Prev->FullName : "-",
                Prev ? PruvexN0(Prev->BIC) : "NA"));
          }
        } else {
          AppendDevLog(
              "Max sample size reached without a consistent results. Skipping the double-check test and using last "
              "best-fit model found.");
        }
      } else {
        AppendDevLog(
            fmt::format("skipping the double check option because the max sample size ({}) has already "
                        "been reached",
                        PruvexN0(FAnalysisInfo->NoOfSites)));
      }
    }
    // Set before the last stage, so a stop during that stage still lets the caption report the
    // double-check, while a stop during the double-check itself does not.
    FDoubleCheckSettled = true;
    if (!TestRemainingModelsAdaptive()) throw EZovaError("failed to test remaining models");
    RestoreFullSeqs();
    Finalize();
    IsSuccess = true;
    EndExecute();
    UpdateAnalysisSummary();
  } catch (const EAbort& E) {
    RestoreFullSeqs();
    try {
      if (GetHasResultsToDisplay()) {
        TMLTreeAnalyzer* A = DescriptorAnalyzer();
        if (!FIterationResults.empty() && FIterationResults.back()->Count() > 0) {
          AppendDevLog("Pruvex analysis aborted. Preparing partial results using models from previous iteration");
        } else if (A && A->ModelInfoList) {
          // Reached when no non-empty list was stored but the analyzer has fitted models; they are
          // wrapped as an iteration so Finalize can treat them like any other.
          AppendDevLog("Pruvex analysis aborted. Preparing partial results using current iteration");
          A->ClearUnevaluatedModels(true);
          auto List = CopyOfRecords(*A->ModelInfoList);
          List->Sort(CompBICLess);
          AddIterationResult(std::move(List));
        }
        Finalize();  // puts the last list into the analyzer
      }
      // An earlier step's caption would read as the whole run's.
      SetStoppedCaption();
    } catch (const std::exception& Inner) {
      Log().Add(UserErrorText(Inner));
    }
    IsSuccess = false;
    FAborted = true;
    Log().Add(E.what());
    HideProgressDialog();
    FAnalysisInfo->SetARP(nullptr);
  } catch (const std::exception& E) {
    // Unlike a stop, an error prepares no partial results and leaves FAborted untouched; the
    // message goes to the log.
    HideProgressDialog();
    IsSuccess = false;
    RestoreFullSeqs();
    Log().Add(UserErrorText(E));
  }
}

}  // namespace zova
