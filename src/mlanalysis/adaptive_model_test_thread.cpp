#include "mlanalysis/adaptive_model_test_thread.h"

#include <fmt/format.h>

#include <cmath>

#include "analysis/analysis_info.h"
#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/gtr_model.h"
#include "likelihood/hky_model.h"
#include "likelihood/jc_model.h"
#include "likelihood/k2_model.h"
#include "likelihood/model_info.h"
#include "likelihood/t92_model.h"
#include "likelihood/tn93_model.h"
#include "mlanalysis/ml_model_test_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "mlanalysis/model_selection_caption.h"

namespace zova {

namespace {

// Absorbs rounding in the difference of two criteria, so a model lying on the threshold still
// passes.
constexpr double FilterTolerance = 1e-12;

// "%.0n" of a criterion; an undefined value reads "n/a".
std::string CriterionText(double Value, int32_t Decimals) {
  return std::isnan(Value) ? std::string("n/a") : FormatFloatN(Value, Decimals);
}

// Reduces a model name to its family. "GTR+G+I" first loses "+G", which gives "GTR+I", and then
// "+I", which leaves "GTR". Each mark is searched again until none is left, so order and
// repetition do not matter.
std::string WithoutPlusMarks(std::string s) {
  for (const char* What : {"+F", "+G", "+I"})
    for (size_t p = s.find(What); p != std::string::npos; p = s.find(What)) s.erase(p, 2);
  return s;
}

// Adds a base model and, unless BaseOnly is set, its three variants: the flag alone, G categories
// alone, and both. The plain pointers in the arrays stay valid while All grows, because growth
// moves the unique_ptrs and not the models.
template <class TModel>
void AddNucleotideFamily(std::vector<std::unique_ptr<TGammaRateVariationModel>>& All,
                         TGammaRateVariationModelArray& Base, TGammaRateVariationModelArray& Variants, bool BaseOnly,
                         int32_t G) {
  Base.push_back(All.emplace_back(std::make_unique<TModel>(0.0L, false, 1)).get());
  if (BaseOnly) return;
  Variants.push_back(All.emplace_back(std::make_unique<TModel>(0.0L, true, 1)).get());
  Variants.push_back(All.emplace_back(std::make_unique<TModel>(0.0L, false, G)).get());
  Variants.push_back(All.emplace_back(std::make_unique<TModel>(0.0L, true, G)).get());
}

// Adds one base model, its +F variant and six further variants. The loop makes the same three
// combinations of flag and categories twice, first without and then with frequencies.
template <class TModel>
void AddProteinFamily(std::vector<std::unique_ptr<TGammaRateVariationModel>>& All, TGammaRateVariationModelArray& Base,
                      TGammaRateVariationModelArray& Freq, TGammaRateVariationModelArray& Variants, bool BaseOnly,
                      int32_t G) {
  Base.push_back(All.emplace_back(std::make_unique<TModel>(0.0L, false, false, 1)).get());
  if (BaseOnly) return;
  Freq.push_back(All.emplace_back(std::make_unique<TModel>(0.0L, false, true, 1)).get());
  for (bool UseFreq : {false, true}) {
    Variants.push_back(All.emplace_back(std::make_unique<TModel>(0.0L, true, UseFreq, 1)).get());
    Variants.push_back(All.emplace_back(std::make_unique<TModel>(0.0L, false, UseFreq, G)).get());
    Variants.push_back(All.emplace_back(std::make_unique<TModel>(0.0L, true, UseFreq, G)).get());
  }
}

// Lets a candidate fill a record, so that it can be compared by name with fitted results.
TModelInfo CandidateInfo(const TGammaRateVariationModel& c) {
  TModelInfo Info;
  c.GetInfo(&Info);
  return Info;
}

}  // namespace

// One passed threshold is enough; a model fails only when both differences are too large. With
// both thresholds at 5, a BIC difference of 7 and an AICc difference of 3 still pass. An undefined
// BIC fails the first comparison and leaves the decision to AICc.
bool PassesModelThresholds(const TModelInfo& R, const TModelInfo& Best, double BicThreshold, double AiccThreshold) {
  const double dBIC = R.BIC - Best.BIC;
  if (dBIC <= BicThreshold + FilterTolerance) return true;
  const double dAICc = R.AICc - Best.AICc;
  return dAICc <= AiccThreshold + FilterTolerance;  // false for an undefined AICc
}

// Only line breaks at the end are removed. A text made of nothing else ends up empty and is
// replaced by Fallback.
std::string LogTextAsMessage(std::string Text, const std::string& Fallback) {
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) Text.pop_back();
  return Text.empty() ? Fallback : Text;
}

// Two undefined values count as equivalent, since the first test answers false in both directions.
// Plain comparisons with NaN would break the order that sorting relies on.
bool CompBICLess(const TModelInfo& A, const TModelInfo& B) {
  // Undefined values go last so that the order stays a strict weak one.
  if (std::isnan(A.BIC)) return false;
  if (std::isnan(B.BIC)) return true;
  return A.BIC < B.BIC;
}

bool HaveSameBaseModel(const TModelInfo& A, const TModelInfo& B) {
  return WithoutPlusMarks(A.ModelName) == WithoutPlusMarks(B.ModelName);
}

namespace {

// Adapter through which RunWorker drives a TModelTestThread. It owns the thread, so the thread
// must not free itself and must have ended before the adapter is destroyed.
class TModelTestThreadWorker final : public IModelSelectionWorker {
 public:
  explicit TModelTestThreadWorker(std::unique_ptr<TModelTestThread> Thread) : FThread(std::move(Thread)) {}
  TZOVAThread& Thread() override { return *FThread; }
  void SetStatusText(const std::string& Text) override { FThread->StatusText = Text; }
  void SetBootTable(int32_t NumSites, const PArrayOfInt* Table) override {
    FThread->BootTableNoOfSites = NumSites;
    FThread->SetBootTable(Table);
  }
  void SetProgressDlg(IRuntimeProgress* Progress) override { FThread->SetProgressDlg(Progress); }
  void SetShowProgress(bool Value) override { FThread->ShowProgress = Value; }
  bool Cancelled() const override { return FThread->Canceled(); }
  TMLTreeAnalyzer* Analyzer() const override { return FThread->MLTreeAnalyzer; }

 private:
  std::unique_ptr<TModelTestThread> FThread;
};

}  // namespace

TModelSelectionWorkerFactory DefaultModelSelectionWorkerFactory() {
  return [](TAnalysisInfo&, const TGammaRateVariationModelArray& Models,
            int32_t NumThreads) -> std::unique_ptr<IModelSelectionWorker> {
    return std::make_unique<TModelTestThreadWorker>(TModelTestThread::CreateForAdaptiveModelTest(Models, NumThreads));
  };
}

// ---- Construction ----

TAdaptiveModelTestThread::TAdaptiveModelTestThread(TAnalysisInfo* Info) : TZOVAThread(true) {
  FreeOnTerminate = true;
  IsSuccess = true;
  FAnalysisInfo = Info;
  SetAnalysisInfo(Info, Info ? Info->GetAnalysisSummary() : nullptr);
  WorkerFactory = DefaultModelSelectionWorkerFactory();
  FLog = std::make_unique<TStringList>();
  FFilteredModels = std::make_unique<TModelInfoList>();
  FBestModels = std::make_unique<TModelInfoList>();
  // The code below dereferences Info without a test, so this check has to come before it.
  if (!Info) throw EZovaError("The filtered model test needs an analysis descriptor");
  FBicThreshold = Info->GetIntegerSetting("BIC Threshold");
  FAiccThreshold = Info->GetIntegerSetting("AICc Threshold");
  FIsDna = !Info->isAminoAcid();
  FNumGammaCategories = 5;
  FNumThreads = Info->NumberOfThreads;
  FProgress = Info->GetARP();
  // Empties the list in the descriptor's analyzer, so no records of an earlier selection are found
  // there while this one runs.
  if (TMLTreeAnalyzer* A = DescriptorAnalyzer(); A && A->ModelInfoList) A->ModelInfoList->DeleteAll();
}

// Starts from results already at hand. A list that is not empty makes Execute pass over the base
// stage, and the stored count suppresses the closing tally of TestGammaInvarModels.
TAdaptiveModelTestThread::TAdaptiveModelTestThread(TAnalysisInfo* Info, const TModelInfoList& List)
    : TAdaptiveModelTestThread(Info) {
  FBestModels->Assign(List);
  FNumPreviousModels = List.Count();
}

// With FreeOnTerminate the thread deletes itself, and waiting for its own end would never return;
// only a deletion by an owner waits.
TAdaptiveModelTestThread::~TAdaptiveModelTestThread() {
  // The run uses every member: it ends before they go.
  if (Started() && !FreeOnTerminate) WaitFor();
}

// Null without a descriptor, without an analyzer or with an analyzer of another type, so callers
// have to test the result.
TMLTreeAnalyzer* TAdaptiveModelTestThread::DescriptorAnalyzer() const {
  return FAnalysisInfo ? dynamic_cast<TMLTreeAnalyzer*>(FAnalysisInfo->MyMLAnalyzer.get()) : nullptr;
}

// ---- User-interface calls ----

void SynchronizedRunStatus(IRuntimeProgress* Progress, const std::string& Name, const std::string& Value) {
  if (!Progress) return;
  // Capturing by reference relies on Synchronize returning only after the lambda has run.
  TZOVAThread::Synchronize([&] {
    Progress->UpdateRunStatusInfo(Name, Value);
    Progress->Refresh();
  });
}

void SynchronizedHideProgress(IRuntimeProgress* Progress) {
  if (!Progress) return;
  // The visibility test sits inside the synchronized call, so that nothing can come between it and
  // the hiding.
  TZOVAThread::Synchronize([&] {
    if (Progress->GetIsVisible()) Progress->Hide();
  });
}

void TAdaptiveModelTestThread::UpdateRunStatusInfo(const std::string& Name, const std::string& Value) {
  SynchronizedRunStatus(FProgress, Name, Value);
}

// Removes the status rows "Thread-1" to "Thread-n" at the start of a stage, so rows of the
// previous stage's threads do not linger.
void TAdaptiveModelTestThread::ClearRunStatusInfo() {
  if (!FProgress || !FAnalysisInfo || FAnalysisInfo->NumberOfThreads <= 0) return;
  Synchronize([&] {
    TStringList Names;
    for (int32_t i = 1; i <= FAnalysisInfo->NumberOfThreads; ++i) Names.Add(fmt::format("Thread-{}", i));
    FProgress->RemoveRunStatusInfo(Names);
  });
}

void TAdaptiveModelTestThread::HideProgressDialog() { SynchronizedHideProgress(FProgress); }

// With a callback the text goes there alone and FLog stays empty. Otherwise a header precedes the
// first entry; the 19 characters of the time are padded to 20, so both columns line up with it.
void TAdaptiveModelTestThread::UpdateLog(const std::string& m) {
  if (FLogCallback) {
    FLogCallback("--- " + m);
    return;
  }
  if (FLog->Count() == 0) FLog->Add(fmt::format("{:<20} {}", "Time", "Info"));
  FLog->Add(fmt::format("{:<20} {}", FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()), m));
}

bool TAdaptiveModelTestThread::KeepModel(const TModelInfo& R) const {
  // As long as no best model is known there is nothing to measure against, and every model is
  // kept.
  return !FCurrentBest || PassesModelThresholds(R, *FCurrentBest, FBicThreshold, FAiccThreshold);
}

// ---- Candidates ----

void TAdaptiveModelTestThread::InitDNAModels() {
  // Six families of four models give 24 candidates, or 6 when only base models are wanted.
  const int32_t G = FNumGammaCategories;
  AddNucleotideFamily<TGTRModel>(FAllModels, FBaseModels, FGammaInvarModels, FBaseModelsOnly, G);
  AddNucleotideFamily<TTN93Model>(FAllModels, FBaseModels, FGammaInvarModels, FBaseModelsOnly, G);
  AddNucleotideFamily<THKYModel>(FAllModels, FBaseModels, FGammaInvarModels, FBaseModelsOnly, G);
  AddNucleotideFamily<TT3Model>(FAllModels, FBaseModels, FGammaInvarModels, FBaseModelsOnly, G);
  AddNucleotideFamily<TK2Model>(FAllModels, FBaseModels, FGammaInvarModels, FBaseModelsOnly, G);
  AddNucleotideFamily<TJCModel>(FAllModels, FBaseModels, FGammaInvarModels, FBaseModelsOnly, G);
}

// Eight families of eight models give 64 candidates, or 8 when only base models are wanted.
void TAdaptiveModelTestThread::InitProteinModels() {
  const int32_t G = FNumGammaCategories;
  auto& A = FAllModels;
  AddProteinFamily<TDayhoffModel>(A, FBaseModels, FFreqModels, FGammaInvarModels, FBaseModelsOnly, G);
  AddProteinFamily<TJTTModel>(A, FBaseModels, FFreqModels, FGammaInvarModels, FBaseModelsOnly, G);
  AddProteinFamily<TWAGModel>(A, FBaseModels, FFreqModels, FGammaInvarModels, FBaseModelsOnly, G);
  AddProteinFamily<TLGModel>(A, FBaseModels, FFreqModels, FGammaInvarModels, FBaseModelsOnly, G);
  AddProteinFamily<TmtREV24Model>(A, FBaseModels, FFreqModels, FGammaInvarModels, FBaseModelsOnly, G);
  AddProteinFamily<TcpREVModel>(A, FBaseModels, FFreqModels, FGammaInvarModels, FBaseModelsOnly, G);
  AddProteinFamily<TrtREVModel>(A, FBaseModels, FFreqModels, FGammaInvarModels, FBaseModelsOnly, G);
  AddProteinFamily<TPoissonModel>(A, FBaseModels, FFreqModels, FGammaInvarModels, FBaseModelsOnly, G);
}

// Tells whether a candidate's family is still in the running. With F set, a +F candidate needs a
// +F record of its base model, whereas a candidate without +F is content with any record of the
// family.
bool TAdaptiveModelTestThread::IsInBestModelInfoList(const TGammaRateVariationModel& c, bool F) const {
  const TModelInfo Info = CandidateInfo(c);
  const bool NeedsF = F && Info.IsPlusFModel();
  for (int32_t i = 0; i < FBestModels->Count(); ++i) {
    const TModelInfo* r = FBestModels->GetItems(i);
    if (!r || (NeedsF && !r->IsPlusFModel())) continue;
    if (r->IsSameBaseModel(Info)) return true;
  }
  return false;
}

// Goes backwards because erase shifts the later elements down. Only the pointer leaves the stage
// array; the model itself lives on in FAllModels, so the pointer noted by LeaveOut stays valid.
void TAdaptiveModelTestThread::RemoveFromGammaInvarModels(const std::string& BaseName) {
  for (int32_t i = static_cast<int32_t>(FGammaInvarModels.size()) - 1; i >= 0; --i) {
    TGammaRateVariationModel* m = FGammaInvarModels[static_cast<size_t>(i)];
    if (m->GetName() != BaseName) continue;
    UpdateLog(fmt::format("excluding {:<10} from the candidate list because {} +F has high BIC and AICc values",
                          m->GetDescription(), m->GetName()));
    LeaveOut(m);
    FGammaInvarModels.erase(FGammaInvarModels.begin() + i);
    ++FNumModelsExcluded;
  }
}

// Inserting the same candidate again changes nothing. That matters because a variant marked
// together with its family is marked once more when its own stage passes over it.
void TAdaptiveModelTestThread::LeaveOut(const TGammaRateVariationModel* Candidate) {
  FLeftOutByFilter.insert(Candidate);
}

// Names are compared without their marks, so one excluded base model takes along seven variants of
// a protein family or three of a nucleotide one.
void TAdaptiveModelTestThread::LeaveOutFamilyOf(const TModelInfo& Excluded) {
  for (const TGammaRateVariationModelArray* Stage : {&FFreqModels, &FGammaInvarModels})
    for (const TGammaRateVariationModel* m : *Stage)
      if (HaveSameBaseModel(CandidateInfo(*m), Excluded)) LeaveOut(m);
}

// Takes the place of the base filter when the run starts from given results: variants of a family
// without a record in that list count as ruled out.
void TAdaptiveModelTestThread::LeaveOutFamiliesNotGiven() {
  for (const TGammaRateVariationModelArray* Stage : {&FFreqModels, &FGammaInvarModels})
    for (const TGammaRateVariationModel* m : *Stage) {
      const TModelInfo Info = CandidateInfo(*m);
      bool Given = false;
      for (int32_t i = 0; i < FBestModels->Count() && !Given; ++i)
        Given = FBestModels->GetItems(i) && HaveSameBaseModel(*FBestModels->GetItems(i), Info);
      if (!Given) LeaveOut(m);
    }
}

// ---- One worker ----

void TAdaptiveModelTestThread::EndIfStopped() const {
  // The exception leaves the current stage and ends in the EAbort handler of Execute.
  if (Terminated()) throw EAbort("model selection analysis cancelled");
}

// Saves what a stopped worker has finished. The records are copied, because the worker goes away
// when RunWorker is left, and they are neither filtered nor sorted here; the handler in Execute
// sorts them.
void TAdaptiveModelTestThread::KeepFitsOfStoppedWorker(TMLTreeAnalyzer* Analyzer) {
  if (!Analyzer || !Analyzer->ModelInfoList) return;
  // Records of candidates the Stop left waiting would rank first with a BIC of 0.
  Analyzer->ClearUnevaluatedModels(true);
  TakeModelsNotApplicable(*Analyzer);
  for (int32_t i = 0; i < Analyzer->ModelInfoList->Count(); ++i)
    if (const TModelInfo* r = Analyzer->ModelInfoList->GetItems(i)) {
      FBestModels->Add(std::make_unique<TModelInfo>(*r));
      ++FNumModelsEvaluated;
    }
}

// Fits one stage's candidates on a worker thread, waits for it and returns copies of its records.
// Every other end is an exception: EAbort for a stop, EZovaError for a failed worker or absent
// results. Callers can therefore use the returned list without asking for a status.
std::vector<std::unique_ptr<TModelInfo>> TAdaptiveModelTestThread::RunWorker(const TGammaRateVariationModelArray& A,
                                                                             const std::string& Status) {
  std::unique_ptr<IModelSelectionWorker> W = WorkerFactory(*FAnalysisInfo, A, FNumThreads);
  if (!W) throw EZovaError("No model-selection worker was made");
  // Whatever happens, Stop must reach this thread again, never a freed worker.
  struct TReRegister {
    IRuntimeProgress* Progress;
    TZOVAThread* Self;
    // Locals are destroyed in reverse order. As ReRegister is declared after W, the progress
    // window gets this thread back before the worker is freed, also when an exception leaves the
    // method.
    ~TReRegister() {
      if (Progress) Progress->SetThread(Self);
    }
  } ReRegister{FProgress, this};

  // A worker covers a single stage; Execute updates the summary itself after the last one.
  W->Thread().SkipSummaryUpdate = true;
  W->SetStatusText(Status);
  if (FUseBootTable) W->SetBootTable(FNumSites, FBootTable);
  // W owns the thread and is still asked for its state, log and analyzer after the wait, so the
  // thread must not free itself at its end.
  W->Thread().FreeOnTerminate = false;
  W->SetProgressDlg(FProgress);
  W->SetShowProgress(true);
  if (FProgress) FProgress->SetThread(&W->Thread());
  // Between two workers only this thread is registered: a Stop then (up to
  // the worker's registration) told this thread alone.
  EndIfStopped();
  W->Thread().Start();
  W->Thread().WaitFor();
  if (W->Cancelled()) {
    // The fits the worker finished before the Stop are results too.
    KeepFitsOfStoppedWorker(W->Analyzer());
    throw EAbort("model selection analysis cancelled");
  }
  if (!W->Thread().IsSuccess)
    throw EZovaError(LogTextAsMessage(W->Thread().GetLogText(), "the model-selection worker failed"));
  const TMLTreeAnalyzer* Analyzer = W->Analyzer();
  if (!Analyzer || !Analyzer->ModelInfoList) throw EZovaError("The model-selection worker left no results");
  TakeModelsNotApplicable(*Analyzer);
  // Candidates that could not be fitted do not count as evaluated: 8 candidates with 1 of them not
  // applicable add 7.
  FNumModelsEvaluated += static_cast<int32_t>(A.size() - Analyzer->ModelsNotApplicable.size());
  std::vector<std::unique_ptr<TModelInfo>> Results;
  for (int32_t i = 0; i < Analyzer->ModelInfoList->Count(); ++i)
    if (const TModelInfo* r = Analyzer->ModelInfoList->GetItems(i)) Results.push_back(std::make_unique<TModelInfo>(*r));
  return Results;
}

// The names kept here let LeftOutAsNotApplicable pass over related variants in later stages; the
// reasons go into the caption and, when nothing could be fitted, into the error message.
void TAdaptiveModelTestThread::TakeModelsNotApplicable(const TMLTreeAnalyzer& Analyzer) {
  for (const TModelLeftOut& m : Analyzer.ModelsNotApplicable) {
    UpdateLog(fmt::format("leaving out {:<10} - it cannot be fitted to these data", m.Model));
    FNotApplicable.push_back(m);
  }
}

bool TAdaptiveModelTestThread::LeftOutAsNotApplicable(const TGammaRateVariationModel& Candidate) {
  // The variants of a family share its frequencies and its data: what rules
  // the family's base model out rules them out.
  const TModelInfo Info = CandidateInfo(Candidate);
  for (const TModelLeftOut& m : FNotApplicable)
    if (WithoutPlusMarks(m.Model) == WithoutPlusMarks(Info.ModelName)) {
      UpdateLog(fmt::format("skipping test for {:<14} - it cannot be fitted to these data", Info.ModelName));
      // Copied first, because push_back may move the elements and leave m dangling. The loop is
      // left right after it for the same reason.
      const std::string Reason = m.Reason;
      FNotApplicable.push_back({Info.ModelName, Reason});
      // Counted here, so callers do nothing more when they get true. LeaveOut is not called, since
      // the data and not the filter ruled the candidate out.
      ++FNumModelsSkipped;
      return true;
    }
  return false;
}

// ---- Stages ----

void TAdaptiveModelTestThread::SortBestAndShow() {
  FBestModels->Sort(CompBICLess);
  // Taken anew after each sort, as another record may now be first; an empty list gives null.
  FCurrentBest = FBestModels->Count() > 0 ? FBestModels->GetItems(0) : nullptr;
  if (FCurrentBest) UpdateRunStatusInfo("Current best model", FCurrentBest->FullName);
}

// Reads the first two places as best and second best, so the list has to be sorted beforehand.
void TAdaptiveModelTestThread::LogBestModels(const std::string& Prefix) {
  if (!FCurrentBest) return;
  if (FBestModels->Count() < 2) {
    UpdateLog(
        fmt::format("{} is {} [BIC = {}].", Prefix, FCurrentBest->ModelName, CriterionText(FCurrentBest->BIC, 0)));
    return;
  }
  const TModelInfo& s = *FBestModels->GetItems(1);
  // The base-stage line has no closing bracket, the later ones do.
  const bool Base = Prefix == "current best base model";
  UpdateLog(fmt::format("{} is {} [BIC = {}]. Second best model is {} [BIC = {}{}", Prefix, FCurrentBest->ModelName,
                        CriterionText(FCurrentBest->BIC, 0), s.ModelName, CriterionText(s.BIC, 0), Base ? "" : "]"));
}

void TAdaptiveModelTestThread::LogExcluded(const TModelInfo& R) {
  const double dBIC = FCurrentBest ? R.BIC - FCurrentBest->BIC : 0;
  const double dAICc = FCurrentBest ? R.AICc - FCurrentBest->AICc : 0;
  // The escapes are the UTF-8 bytes of a Greek capital delta. The literal is split after them
  // because the following "B" or "A" would otherwise be read as another hex digit.
  UpdateLog(
      fmt::format("excluding {:<10} \xCE\x94"
                  "BIC = {:<8.2f}  \xCE\x94"
                  "AIC = {:.2f}",
                  R.ModelName, dBIC, dAICc));
}

// Fits all base models and makes the first ranking. The families that pass the filter here decide
// which variants the later stages fit.
void TAdaptiveModelTestThread::TestBaseModels() {
  const int32_t n = static_cast<int32_t>(FBaseModels.size());
  UpdateLog(fmt::format("testing {} base {} models for best-fit based on BIC and AICc", n,
                        FIsDna ? "nucleotide" : "amino acid"));
  auto Results = RunWorker(FBaseModels, FIsDna ? "Testing base DNA models" : "Testing base protein models");
  for (auto& r : Results) {
    UpdateLog(fmt::format("evaluated {:<10} BIC = {:<10}  AICc = {}", r->ModelName, CriterionText(r->BIC, 0),
                          CriterionText(r->AICc, 0)));
    FBestModels->Add(std::move(r));
  }
  SortBestAndShow();
  UpdateLog("filtering base models not meeting BIC and AICc thresholds");
  // With base models only, no later stage follows that a filter could shorten, so all results
  // stay. The loop goes backwards so that Extract does not shift places still to be visited, and
  // it ends at 1 because place 0 is the best model itself.
  if (!FBaseModelsOnly && FBestModels->Count() > 1)
    for (int32_t i = FBestModels->Count() - 1; i >= 1; --i) {
      if (KeepModel(*FBestModels->GetItems(i))) continue;
      LogExcluded(*FBestModels->GetItems(i));
      // Its variants are out from here on, though they are passed over
      // only at their own stage.
      LeaveOutFamilyOf(*FBestModels->GetItems(i));
      // Set aside and not deleted: ReplaceFilteredModels puts these records back among the results
      // at the end.
      FFilteredModels->Add(FBestModels->Extract(i));
      ++FNumModelsExcluded;
    }
  UpdateLog("iteration completed (base)");
  LogBestModels("current best base model");
  if (!FBaseModelsOnly) {
    UpdateLog(
        fmt::format("continuing with {} base models out of {} initial candidate base models", FBestModels->Count(), n));
    UpdateLog(fmt::format("models under consideration = {}", FBestModels->ModelNames()));
  }
}

// Fits the +F variants of families still in the running and then does one of three things with
// each result: sets it aside when it misses both thresholds, puts it in the place of its base
// model when it is clearly better, or adds it beside that model. A last pass measures the whole
// list against the new best.
void TAdaptiveModelTestThread::TestFrequencyModels() {
  ClearRunStatusInfo();
  UpdateLog("testing amino acid models with +F for best-fit based on BIC and AICc");
  UpdateLog("models included in test are: " + FBestModels->ModelNames());
  UpdateRunStatusInfo("Candidate Models", FBestModels->ModelNames());
  TGammaRateVariationModelArray Candidates;
  for (TGammaRateVariationModel* m : FFreqModels) {
    // False, because a base record without +F is enough to admit the +F variant of its family.
    if (IsInBestModelInfoList(*m, false)) {
      Candidates.push_back(m);
    } else if (!LeftOutAsNotApplicable(*m)) {
      UpdateLog(fmt::format("skipping test for {:<14} - already excluded", m->GetName() + "+F"));
      LeaveOut(m);
      ++FNumModelsSkipped;
    }
  }
  std::vector<std::unique_ptr<TModelInfo>> Results;
  // No worker is started for an empty set of candidates; the steps below then work on the records
  // already in the list.
  if (!Candidates.empty()) Results = RunWorker(Candidates, "Testing protein models with +F");
  UpdateLog("filtering +F models not meeting BIC and AICc thresholds");
  // When the run starts from given results, the base stage that sets the best model was passed
  // over. The first record serves as the reference until the sort below.
  if (!FCurrentBest && FBestModels->Count() > 0) FCurrentBest = FBestModels->GetItems(0);
  for (auto& r : Results) {
    UpdateLog(fmt::format("evaluated {:<10} BIC = {:<10}  AICc = {}", r->ModelName, CriterionText(r->BIC, 0),
                          CriterionText(r->AICc, 0)));
    TModelInfo* b = FBestModels->GetBaseModel(r->BaseModelName());
    // Judged against the best model of the stage before, unless a replacement below has already
    // changed it. That is why a second pass follows once the list is sorted.
    if (!KeepModel(*r)) {
      LogExcluded(*r);
      ++FNumModelsExcluded;
      FFilteredModels->AddByDataType(std::move(r), true);
      continue;
    }
    // A fixed margin of 5, in single precision as the criteria are shown.
    const float dB = b ? static_cast<float>(b->BIC - r->BIC) : 0.0f;
    const float dA = b ? static_cast<float>(b->AICc - r->AICc) : 0.0f;
    // Both criteria have to improve by more than 5. A BIC going from 1000 to 990 gives 10, but an
    // AICc going from 900 to 897 gives only 3, so both records stay. Without a base record, or
    // with an undefined criterion, the new record is likewise just added.
    if (b && dB > 5 + FilterTolerance && dA > 5 + FilterTolerance) {
      UpdateLog(fmt::format("replaced {} model (BIC = {}, AICc = {}) with {} (BIC = {}, AICc = {})", b->ModelName,
                            CriterionText(b->BIC, 0), CriterionText(b->AICc, 0), r->ModelName, CriterionText(r->BIC, 0),
                            CriterionText(r->AICc, 0)));
      // The old best is about to leave the list, so the pointer moves to its replacement. Handing
      // over the unique_ptr further down does not relocate the record.
      if (b == FCurrentBest) FCurrentBest = r.get();
      for (int32_t i = 0; i < FBestModels->Count(); ++i)
        if (FBestModels->GetItems(i) == b) {
          FFilteredModels->AddByDataType(FBestModels->Extract(i), true);
          break;
        }
    }
    FBestModels->AddByDataType(std::move(r), true);
  }
  SortBestAndShow();
  UpdateLog("iteration completed (+F)");
  LogBestModels("current best model");
  // Sorting may have brought a better model to the top, and records kept so far can fail against
  // it. Going down to place 1 spares the best itself and means that FCurrentBest is set whenever
  // the body runs.
  for (int32_t i = FBestModels->Count() - 1; i >= 1; --i) {
    const TModelInfo& r = *FBestModels->GetItems(i);
    if (KeepModel(r) || HaveSameBaseModel(r, *FCurrentBest)) continue;
    LogExcluded(r);
    // Read before the record changes lists, so that r is not needed afterwards.
    const std::string Base = r.BaseModelName();
    FFilteredModels->Add(FBestModels->Extract(i));
    RemoveFromGammaInvarModels(Base);
    ++FNumModelsExcluded;
  }
  UpdateLog(fmt::format("continuing with {} models out of {} candidate models", FBestModels->Count(),
                        FBaseModels.size() + FFreqModels.size()));
  UpdateLog(fmt::format("models under consideration = {}", FBestModels->ModelNames()));
}

// The last fitting stage, used for both data types. It takes the families that survived so far,
// fits their remaining variants and filters the complete list once more.
void TAdaptiveModelTestThread::TestGammaInvarModels() {
  ClearRunStatusInfo();
  UpdateLog(FIsDna ? "testing base nucleotide models with +G +I for best-fit based on BIC and AICc"
                   : "testing amino acid models with +G +I for best-fit based on BIC and AICc");
  UpdateLog("models included in test are: " + FBestModels->ModelNames());
  UpdateRunStatusInfo("Candidate Models", FBestModels->ModelNames());
  TGammaRateVariationModelArray Candidates;
  for (TGammaRateVariationModel* m : FGammaInvarModels) {
    if (IsInBestModelInfoList(*m, true)) {
      Candidates.push_back(m);
    } else if (!LeftOutAsNotApplicable(*m)) {
      UpdateLog(fmt::format("skipping test for {:<14} - already excluded", CandidateInfo(*m).ModelName));
      LeaveOut(m);
      ++FNumModelsSkipped;
    }
  }
  std::vector<std::unique_ptr<TModelInfo>> Results;
  if (!Candidates.empty())
    Results = RunWorker(Candidates, FIsDna ? "Testing DNA models with +G +I" : "Testing protein models with +G +I");
  for (auto& r : Results) {
    UpdateLog(fmt::format("evaluated {:<10} BIC = {:<10} AICc={}", r->ModelName, CriterionText(r->BIC, 0),
                          CriterionText(r->AICc, 0)));
    // All results join the list before anything is filtered, so that the filter below compares
    // with the best model of the whole run.
    FBestModels->AddByDataType(std::move(r), !FIsDna);
  }
  SortBestAndShow();
  UpdateLog("iteration completed (+G +I)");
  LogBestModels("current best model");
  UpdateLog("filtering +G and +I models not meeting BIC and AICc thresholds");
  // No stage follows, so unlike after the +F fits no family is spared and no variants have to be
  // marked.
  for (int32_t i = FBestModels->Count() - 1; i >= 1; --i) {
    if (KeepModel(*FBestModels->GetItems(i))) continue;
    LogExcluded(*FBestModels->GetItems(i));
    FFilteredModels->Add(FBestModels->Extract(i));
    ++FNumModelsExcluded;
  }
  UpdateLog(fmt::format("{} models were evaluated and {} models were skipped", FNumModelsEvaluated, FNumModelsSkipped));
  UpdateLog(
      fmt::format("{} of the models tested were excluded due to a high BIC value (delta > {:.2f}) and high "
                  "AICc value (delta > {:.2f})",
                  FNumModelsExcluded, FBicThreshold, FAiccThreshold));
  // The tally takes all of FAllModels as candidates of this run, which does not fit a run that
  // began with given results. With 64 candidates and 20 skipped it reports 44 out of 64.
  if (FNumPreviousModels == 0)
    UpdateLog(fmt::format("finalizing with {} models out of {} candidate models",
                          static_cast<int32_t>(FAllModels.size()) - FNumModelsSkipped - FNumPreviousModels,
                          FAllModels.size()));
  UpdateLog(fmt::format("models under consideration = {}", FBestModels->ModelNames()));
}

// The filter only spares later fits; a record set aside is still a valid result. So the two lists
// are joined, sorted again, and the best model is taken anew from the first place.
void TAdaptiveModelTestThread::ReplaceFilteredModels() {
  for (auto& r : FFilteredModels->TakeAll()) FBestModels->Add(std::move(r));
  FBestModels->Sort(CompBICLess);
  FCurrentBest = FBestModels->Count() > 0 ? FBestModels->GetItems(0) : nullptr;
}

void TAdaptiveModelTestThread::SetSelectionCaption(bool Stopped) {
  // Counted by what the filter ruled out, not by what was not fitted: a
  // stopped run has not fitted the candidates it had no time for either.
  FAnalysisInfo->ModelSelectionCaption = WithModelsLeftOut(
      ModelSelectionCaptionText(true, NumModelsLeftOutByFilter(), Stopped, FBestModels->Count(), NumCandidateModels()),
      FNotApplicable);
}

// After a stop the records are copied, because Execute still counts FBestModels for the caption
// and its last message. After a full run they are moved. In both cases the models that could not
// be fitted go along.
void TAdaptiveModelTestThread::HandOverResults(bool KeepOwnRecords) {
  TMLTreeAnalyzer* A = DescriptorAnalyzer();
  if (!A) throw EZovaError("There is no likelihood analyzer to receive the model-selection results");
  if (!A->ModelInfoList) A->ModelInfoList = std::make_unique<TModelInfoList>();
  A->ModelsNotApplicable = FNotApplicable;
  if (KeepOwnRecords) {
    A->ModelInfoList->Assign(*FBestModels);
    return;
  }
  A->ModelInfoList->DeleteAll();
  // The caption counts the results, so it is set before they move.
  SetSelectionCaption(false);
  for (auto& r : FBestModels->TakeAll()) A->ModelInfoList->Add(std::move(r));
  // The records now belong to the analyzer, so this thread must not keep a pointer to one.
  FCurrentBest = nullptr;
}

// ---- The run ----

void TAdaptiveModelTestThread::Execute() {
  try {
    StartExecute();
    if (!FBaseModelsOnly)
      UpdateLog(
          fmt::format("starting adaptive model selection analysis with BIC threshold = {:.2f} and AICc "
                      "threshold = {:.2f}",
                      FBicThreshold, FAiccThreshold));
    UpdateRunStatusInfo("Current best model", "TBD");
    UpdateLog(FIsDna ? "Initializing base DNA models" : "Initializing base protein models");
    if (FIsDna)
      InitDNAModels();
    else
      InitProteinModels();
    if (FBaseModelsOnly)
      UpdateLog(FIsDna ? "Skipping +G and +I models for now" : "skipping +F, +G, and +I models for now");
    // An empty list means that no results were given and the base stage has to supply them.
    // Otherwise that stage is passed over and the families absent from the list are marked
    // instead.
    if (FBestModels->Count() == 0)
      TestBaseModels();
    else
      LeaveOutFamiliesNotGiven();
    if (!FBaseModelsOnly) {
      if (!FIsDna) TestFrequencyModels();
      TestGammaInvarModels();
    }
    ReplaceFilteredModels();
    // Without this test a run in which every family was ruled out would hand over an empty list as
    // a success. The first reason stands for all of them.
    if (FBestModels->Count() == 0 && !FNotApplicable.empty())
      throw EZovaError("No candidate model can be fitted to these data: " + FNotApplicable.front().Reason);
    EndExecute();
    HandOverResults(false);
    UpdateAnalysisSummary();
  } catch (const EAbort& E) {
    // A stop still delivers: the fits made so far are joined, copied to the analyzer and given the
    // caption of a stopped run. The inner handler only logs a failure of that, for instance a
    // missing analyzer, so the steps that mark the run as cancelled are carried out in any case.
    if (FBestModels->Count() > 0) {
      try {
        ReplaceFilteredModels();
        HandOverResults(true);
        SetSelectionCaption(true);
      } catch (const std::exception& Inner) {
        Log().Add(UserErrorText(Inner));
      }
    }
    FCancelled = true;
    IsSuccess = false;
    UpdateLog(E.what());
    Log().Add(E.what());
    if (FBestModels->Count() > 0)
      UpdateLog(
          fmt::format("model selection was cancelled but results for {} models are available", FBestModels->Count()));
    HideProgressDialog();
  } catch (const std::exception& E) {
    // Unlike after a stop, this handler passes no partial results on. The message goes both to the
    // run's own log and to the log of the thread.
    HideProgressDialog();
    IsSuccess = false;
    UpdateLog(UserErrorText(E));
    Log().Add(UserErrorText(E));
  }
}

}  // namespace zova
