#include "mlanalysis/adaptive_model_test_thread.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "analysis/analysis_info.h"
#include "common/date_time.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "data/data_services.h"
#include "mlanalysis/ml_model_test_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "platform/main_thread.h"

namespace zova {

namespace {

constexpr double Tolerance = 1e-12;

std::string N0(double v) { return FormatFloatN(v, 0); }

// The short name without every "+F", "+G" and "+I".
std::string StrippedName(const TModelInfo& r) {
  std::string s = r.ModelName;
  for (const char* What : {"+F", "+G", "+I"})
    for (size_t p; (p = s.find(What)) != std::string::npos;) s.erase(p, 2);
  return s;
}

bool HaveSameBaseModel(const TModelInfo& a, const TModelInfo& b) { return StrippedName(a) == StrippedName(b); }

std::string ShortName(const TGammaRateVariationModel& M) {
  TModelInfo Info;
  M.GetInfo(&Info);
  return Info.ModelName;
}

int32_t IndexOf(const TModelInfoList& List, const TModelInfo* r) {
  for (int32_t i = 0; i < List.Count(); ++i)
    if (List[i] == r) return i;
  return -1;
}

}  // namespace

TAdaptiveModelTestThread::TAdaptiveModelTestThread(TAnalysisInfo& Info)
    : TZOVAThread(true), FAnalysisInfo(&Info), FProgress(Info.GetARP()), FLog(std::make_unique<TStringList>()) {
  FreeOnTerminate = true;
  SetAnalysisInfo(&Info, Info.GetAnalysisSummary());
  FBicThreshold = Info.GetIntegerSetting("BIC Threshold");
  FAiccThreshold = Info.GetIntegerSetting("AICc Threshold");
  FIsDna = !Info.isAminoAcid();
  FNumThreads = Info.NumberOfThreads;
  if (auto* A = dynamic_cast<TMLTreeAnalyzer*>(Info.MyMLAnalyzer.get()); A && A->ModelInfoList)
    A->ModelInfoList->DeleteAll();
}

TAdaptiveModelTestThread::TAdaptiveModelTestThread(TAnalysisInfo& Info, const TModelInfoList& Results)
    : TAdaptiveModelTestThread(Info) {
  FBestModels.Assign(Results);
  FNumPreviousModels = Results.Count();
}

TAdaptiveModelTestThread::~TAdaptiveModelTestThread() {
  // The thread body uses every member: end it first.
  if (Started() && !FreeOnTerminate) WaitFor();
  FCurrentBest = nullptr;
}

bool TAdaptiveModelTestThread::KeepModel(const TModelInfo& r) const {
  if (!FCurrentBest) return true;
  const double dBIC = r.BIC - FCurrentBest->BIC;
  if (dBIC <= FBicThreshold + Tolerance) return true;
  const double dAICc = r.AICc - FCurrentBest->AICc;
  return dAICc <= FAiccThreshold + Tolerance;
}

// ---- Log and progress ----

void TAdaptiveModelTestThread::UpdateLog(const std::string& Msg) {
  if (FLogCallback) {
    FLogCallback(fmt::format("--- {}", Msg));
    return;
  }
  if (FLog->Count() == 0) FLog->Add(fmt::format("{:<20} {}", "Time", "Info"));
  FLog->Add(fmt::format("{:<20} {}", FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()), Msg));
}

void TAdaptiveModelTestThread::UpdateRunStatusInfo(const std::string& Name, const std::string& Value) {
  if (!FProgress) return;
  Synchronize([&] {
    FProgress->UpdateRunStatusInfo(Name, Value);
    FProgress->Refresh();
  });
}

void TAdaptiveModelTestThread::ClearRunStatusInfo() {
  if (!FProgress || FNumThreads <= 0) return;
  Synchronize([this] {
    for (int32_t i = 1; i <= FNumThreads; ++i) FProgress->RemoveRunStatusInfo(fmt::format("Thread-{}", i));
  });
}

void TAdaptiveModelTestThread::HideProgressDialog() {
  if (!FProgress) return;
  Synchronize([this] {
    if (FProgress->GetIsVisible()) FProgress->Hide();
  });
}

void TAdaptiveModelTestThread::LogEvaluated(const TModelInfo& r, const char* Format) {
  UpdateLog(fmt::format(fmt::runtime(Format), r.ModelName, N0(r.BIC), N0(r.AICc)));
}

void TAdaptiveModelTestThread::LogExcluded(const TModelInfo& r) {
  UpdateLog(fmt::format("excluding {:<10} \u0394BIC = {:<8.2f}  \u0394AIC = {:.2f}", r.ModelName,
                        r.BIC - FCurrentBest->BIC, r.AICc - FCurrentBest->AICc));
}

void TAdaptiveModelTestThread::ExcludeFailingModels() {
  for (int32_t i = FBestModels.Count() - 1; i >= 1; --i) {
    if (KeepModel(*FBestModels[i])) continue;
    LogExcluded(*FBestModels[i]);
    FFilteredModels.Add(FBestModels.Extract(i));
    ++FNumModelsExcluded;
  }
}

void TAdaptiveModelTestThread::LogModelsUnderConsideration() {
  UpdateLog(fmt::format("models under consideration = {}", FBestModels.ModelNames()));
}

// ---- Candidates ----

void TAdaptiveModelTestThread::InitModels() {
  // The standard lists hold each family's variants together, plain first.
  FAllModels = FIsDna ? MakeDNACandidateModels(FNumGammaCategories) : MakeProteinCandidateModels(FNumGammaCategories);
  const size_t PerFamily = FIsDna ? 4 : 8;
  UpdateLog(FIsDna ? "Initializing base DNA models" : "Initializing base protein models");
  std::vector<std::unique_ptr<TGammaRateVariationModel>> Kept;
  for (size_t i = 0; i < FAllModels.size(); ++i) {
    const size_t Variant = i % PerFamily;
    TGammaRateVariationModel* M = FAllModels[i].get();
    if (Variant == 0)
      FBaseModels.push_back(M);
    else if (FBaseModelsOnly)
      continue;
    else if (!FIsDna && Variant == 4)
      FFreqModels.push_back(M);
    else
      FGammaInvarModels.push_back(M);
    Kept.push_back(std::move(FAllModels[i]));
  }
  FAllModels = std::move(Kept);
  if (FBaseModelsOnly)
    UpdateLog(FIsDna ? "Skipping +G and +I models for now" : "skipping +F, +G, and +I models for now");
}

bool TAdaptiveModelTestThread::IsInBestModelInfoList(const TGammaRateVariationModel& Candidate,
                                                     bool PlusFNeedsPlusF) const {
  TModelInfo c;
  Candidate.GetInfo(&c);
  const bool CandidateIsF = c.IsPlusFModel();
  for (int32_t i = 0; i < FBestModels.Count(); ++i) {
    const TModelInfo* r = FBestModels[i];
    if (!r || (PlusFNeedsPlusF && CandidateIsF && !r->IsPlusFModel())) continue;
    if (r->IsSameBaseModel(c)) return true;
  }
  return false;
}

void TAdaptiveModelTestThread::RemoveFromGammaInvarModels(const std::string& BaseName) {
  for (size_t i = FGammaInvarModels.size(); i-- > 0;) {
    const TGammaRateVariationModel* M = FGammaInvarModels[i];
    if (M->GetName() != BaseName) continue;
    UpdateLog(fmt::format("excluding {:<10} from the candidate list because {} +F has high BIC and AICc values",
                          M->GetDescription(), M->GetName()));
    FGammaInvarModels.erase(FGammaInvarModels.begin() + static_cast<std::ptrdiff_t>(i));
    ++FNumModelsExcluded;
  }
}

// ---- Stages ----

TAdaptiveModelTestThread::TResults TAdaptiveModelTestThread::RunWorker(const TGammaRateVariationModelArray& Candidates,
                                                                       const std::string& Status) {
  TResults Results;
  if (Candidates.empty()) return Results;
  std::unique_ptr<TModelTestThread> Worker = TModelTestThread::CreateForAdaptiveModelTest(Candidates, FNumThreads);
  Worker->SkipSummaryUpdate = true;
  FNumModelsEvaluated += static_cast<int32_t>(Candidates.size());
  Worker->StatusText = Status;
  if (FUseBootTable) {
    Worker->BootTableNoOfSites = FNumSites;
    Worker->SetBootTable(FBootTable);
  }
  Worker->SetProgressDlg(FProgress);
  Worker->ShowProgress = true;
  // Stop reaches the worker while it runs and this thread again afterwards,
  // never a freed worker.
  struct TRegistration {
    IRuntimeProgress* Progress;
    TZOVAThread* Self;
    ~TRegistration() {
      if (Progress) Progress->SetThread(Self);
    }
  } Registration{FProgress, this};
  if (FProgress) FProgress->SetThread(Worker.get());
  Worker->Start();
  Worker->WaitFor();
  if (Worker->Canceled()) throw EAbort("model selection analysis cancelled");
  if (!Worker->IsSuccess) throw EZovaError(Worker->GetLogText());
  const TMLTreeAnalyzer* A = Worker->MLTreeAnalyzer;
  if (A && A->ModelInfoList)
    for (int32_t i = 0; i < A->ModelInfoList->Count(); ++i)
      if (const TModelInfo* r = (*A->ModelInfoList)[i]) Results.push_back(std::make_unique<TModelInfo>(*r));
  return Results;
}

void TAdaptiveModelTestThread::SortBestModels(const std::string& Stage, const char* LeadText) {
  FBestModels.Sort([](const TModelInfo& a, const TModelInfo& b) { return a.BIC < b.BIC; });
  FCurrentBest = FBestModels.Count() > 0 ? FBestModels[0] : nullptr;
  if (FCurrentBest) UpdateRunStatusInfo("Current best model", FCurrentBest->FullName);
  UpdateLog(fmt::format("iteration completed ({})", Stage));
  if (!FCurrentBest) return;
  if (FBestModels.Count() < 2) {
    UpdateLog(fmt::format("{} is {} [BIC = {}].", LeadText, FCurrentBest->ModelName, N0(FCurrentBest->BIC)));
  } else {
    const TModelInfo& Second = *FBestModels[1];
    const bool Base = Stage == "base";  // the base line has no closing bracket
    UpdateLog(fmt::format("{} is {} [BIC = {}]. Second best model is {} [BIC = {}{}", LeadText, FCurrentBest->ModelName,
                          N0(FCurrentBest->BIC), Second.ModelName, N0(Second.BIC), Base ? "" : "]"));
  }
}

void TAdaptiveModelTestThread::TestBaseModels() {
  const int32_t n = static_cast<int32_t>(FBaseModels.size());
  UpdateLog(fmt::format("testing {} base {} models for best-fit based on BIC and AICc", n,
                        FIsDna ? "nucleotide" : "amino acid"));
  TResults Results = RunWorker(FBaseModels, FIsDna ? "Testing base DNA models" : "Testing base protein models");
  for (auto& r : Results) {
    LogEvaluated(*r, "evaluated {:<10} BIC = {:<10}  AICc = {}");
    FBestModels.Add(std::move(r));
  }
  FBestModels.Sort([](const TModelInfo& a, const TModelInfo& b) { return a.BIC < b.BIC; });
  FCurrentBest = FBestModels.Count() > 0 ? FBestModels[0] : nullptr;
  if (FCurrentBest) UpdateRunStatusInfo("Current best model", FCurrentBest->FullName);
  UpdateLog("filtering base models not meeting BIC and AICc thresholds");
  if (!FBaseModelsOnly) ExcludeFailingModels();
  // The sort above already chose the best; this logs the stage's end.
  SortBestModels("base", "current best base model");
  if (!FBaseModelsOnly) {
    UpdateLog(
        fmt::format("continuing with {} base models out of {} initial candidate base models", FBestModels.Count(), n));
    LogModelsUnderConsideration();
  }
}

void TAdaptiveModelTestThread::TestFrequencyModels() {
  ClearRunStatusInfo();
  UpdateLog("testing amino acid models with +F for best-fit based on BIC and AICc");
  const std::string Names = FBestModels.ModelNames();
  UpdateLog("models included in test are: " + Names);
  UpdateRunStatusInfo("Candidate Models", Names);
  TGammaRateVariationModelArray Candidates;
  for (TGammaRateVariationModel* M : FFreqModels) {
    if (IsInBestModelInfoList(*M, false)) {
      Candidates.push_back(M);
    } else {
      UpdateLog(fmt::format("skipping test for {:<14} - already excluded", M->GetName() + "+F"));
      ++FNumModelsSkipped;
    }
  }
  TResults Results = RunWorker(Candidates, "Testing protein models with +F");
  UpdateLog("filtering +F models not meeting BIC and AICc thresholds");
  if (!FCurrentBest && FBestModels.Count() > 0) FCurrentBest = FBestModels[0];
  for (auto& Owned : Results) {
    TModelInfo* r = Owned.get();
    LogEvaluated(*r, "evaluated {:<10} BIC = {:<10}  AICc = {}");
    TModelInfo* b = FBestModels.GetBaseModel(r->BaseModelName());
    if (!KeepModel(*r)) {
      LogExcluded(*r);
      FFilteredModels.AddByDataType(std::move(Owned), true);
      ++FNumModelsExcluded;
    } else if (b && static_cast<float>(b->BIC - r->BIC) > 5.0f + Tolerance &&
               static_cast<float>(b->AICc - r->AICc) > 5.0f + Tolerance) {
      UpdateLog(fmt::format("replaced {} model (BIC = {}, AICc = {}) with {} (BIC = {}, AICc = {})", b->ModelName,
                            N0(b->BIC), N0(b->AICc), r->ModelName, N0(r->BIC), N0(r->AICc)));
      if (b == FCurrentBest) FCurrentBest = r;
      FFilteredModels.AddByDataType(FBestModels.Extract(IndexOf(FBestModels, b)), true);
      FBestModels.AddByDataType(std::move(Owned), true);
    } else {
      FBestModels.AddByDataType(std::move(Owned), true);
    }
  }
  SortBestModels("+F", "current best model");
  for (int32_t i = FBestModels.Count() - 1; i >= 1; --i) {
    const TModelInfo& r = *FBestModels[i];
    if (KeepModel(r) || HaveSameBaseModel(r, *FCurrentBest)) continue;
    LogExcluded(r);
    const std::string Family = r.BaseModelName();
    FFilteredModels.Add(FBestModels.Extract(i));
    RemoveFromGammaInvarModels(Family);
    ++FNumModelsExcluded;
  }
  UpdateLog(fmt::format("continuing with {} models out of {} candidate models", FBestModels.Count(),
                        FBaseModels.size() + FFreqModels.size()));
  LogModelsUnderConsideration();
}

void TAdaptiveModelTestThread::TestGammaInvarModels() {
  ClearRunStatusInfo();
  UpdateLog(FIsDna ? "testing base nucleotide models with +G +I for best-fit based on BIC and AICc"
                   : "testing amino acid models with +G +I for best-fit based on BIC and AICc");
  const std::string Names = FBestModels.ModelNames();
  UpdateLog("models included in test are: " + Names);
  UpdateRunStatusInfo("Candidate Models", Names);
  TGammaRateVariationModelArray Candidates;
  for (TGammaRateVariationModel* M : FGammaInvarModels) {
    if (IsInBestModelInfoList(*M, true)) {
      Candidates.push_back(M);
    } else {
      UpdateLog(fmt::format("skipping test for {:<14} - already excluded", ShortName(*M)));
      ++FNumModelsSkipped;
    }
  }
  TResults Results =
      RunWorker(Candidates, FIsDna ? "Testing DNA models with +G +I" : "Testing protein models with +G +I");
  for (auto& r : Results) {
    LogEvaluated(*r, "evaluated {:<10} BIC = {:<10} AICc={}");
    FBestModels.AddByDataType(std::move(r), !FIsDna);
  }
  SortBestModels("+G +I", "current best model");
  UpdateLog("filtering +G and +I models not meeting BIC and AICc thresholds");
  ExcludeFailingModels();
  UpdateLog(fmt::format("{} models were evaluated and {} models were skipped", FNumModelsEvaluated, FNumModelsSkipped));
  UpdateLog(fmt::format(
      "{} of the models tested were excluded due to a high BIC value (delta > {:.2f}) and high AICc value (delta > "
      "{:.2f})",
      FNumModelsExcluded, FBicThreshold, FAiccThreshold));
  const int32_t n = static_cast<int32_t>(FAllModels.size());
  if (FNumPreviousModels == 0)
    UpdateLog(fmt::format("finalizing with {} models out of {} candidate models",
                          n - FNumModelsSkipped - FNumPreviousModels, n));
  LogModelsUnderConsideration();
}

// ---- End of the run ----

void TAdaptiveModelTestThread::ReplaceFilteredModels() {
  for (auto& r : FFilteredModels.TakeAll()) FBestModels.Add(std::move(r));
  FBestModels.Sort([](const TModelInfo& a, const TModelInfo& b) { return a.BIC < b.BIC; });
  FCurrentBest = FBestModels.Count() > 0 ? FBestModels[0] : nullptr;
}

void TAdaptiveModelTestThread::HandResultsToAnalyzer(bool Copy) {
  auto* A = dynamic_cast<TMLTreeAnalyzer*>(FAnalysisInfo->MyMLAnalyzer.get());
  if (!A || !A->ModelInfoList) return;
  A->ModelInfoList->DeleteAll();
  if (Copy) {
    for (int32_t i = 0; i < FBestModels.Count(); ++i)
      A->ModelInfoList->Add(std::make_unique<TModelInfo>(*FBestModels[i]));
  } else {
    FCurrentBest = nullptr;
    for (auto& r : FBestModels.TakeAll()) A->ModelInfoList->Add(std::move(r));
  }
}

void TAdaptiveModelTestThread::SetCaption() {
  const auto* A = dynamic_cast<const TMLTreeAnalyzer*>(FAnalysisInfo->MyMLAnalyzer.get());
  const int32_t Results = A && A->ModelInfoList ? A->ModelInfoList->Count() : FBestModels.Count();
  FAnalysisInfo->ModelSelectionCaption = fmt::format(
      "To enhance computational efficiency, ML calculations were omitted for {} substitution models deemed likely "
      "suboptimal based on BIC and AICc values of base models",
      static_cast<int32_t>(FAllModels.size()) - Results);
}

void TAdaptiveModelTestThread::Execute() {
  try {
    StartExecute();
    if (!FBaseModelsOnly)
      UpdateLog(fmt::format(
          "starting adaptive model selection analysis with BIC threshold = {:.2f} and AICc threshold = {:.2f}",
          FBicThreshold, FAiccThreshold));
    UpdateRunStatusInfo("Current best model", "TBD");
    InitModels();
    if (FBestModels.Count() == 0) TestBaseModels();
    if (!FBaseModelsOnly) {
      if (!FIsDna) TestFrequencyModels();
      TestGammaInvarModels();
    }
    ReplaceFilteredModels();
    HandResultsToAnalyzer(false);
    EndExecute();
    SetCaption();
    UpdateAnalysisSummary();
  } catch (const EAbort& E) {
    if (FBestModels.Count() > 0) {
      ReplaceFilteredModels();
      // The thread keeps its records so that its count still reports them.
      HandResultsToAnalyzer(true);
      SetCaption();
    }
    FCancelled = true;
    IsSuccess = false;
    UpdateLog(E.what());
    Log().Add(E.what());
    if (FBestModels.Count() > 0)
      UpdateLog(
          fmt::format("model selection was cancelled but results for {} models are available", FBestModels.Count()));
    HideProgressDialog();
  } catch (const std::exception& E) {
    HideProgressDialog();
    IsSuccess = false;
    UpdateLog(E.what());
    Log().Add(E.what());
  }
}

}  // namespace zova
