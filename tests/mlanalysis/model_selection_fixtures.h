#pragma once
// A scripted model-selection worker for the staged and subsample-based model
// tests: instead of fitting, it gives each candidate the BIC and AICc of a
// score table (or of a score function), records which candidates each stage
// asked for and what data and weights it saw, and can end a chosen stage
// stopped or failed. Like the real worker it installs a new analyzer, with
// one record per candidate, as the descriptor's analyzer.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_settings.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "common/string_list.h"
#include "likelihood/jc_model.h"
#include "likelihood/model_info.h"
#include "mlanalysis/adaptive_model_test_thread.h"
#include "mlanalysis/ml_tree_analyzer.h"

namespace zova::mstest {

struct TScores {
  double BIC;
  double AICc;
};

class TFitScript {
 public:
  // Candidates named in Scores get those values, the rest the defaults.
  std::map<std::string, TScores> Scores;
  TScores Default{5000, 5000};
  // When set, decides the scores instead (stage index from 0).
  std::function<TScores(const std::string& Name, int32_t Stage)> ScoreFunc;
  int32_t CancelAtStage = -1;
  int32_t FittedBeforeCancel = 0;  // records of the stopped stage that still get scores
  int32_t FailAtStage = -1;
  // Candidates that cannot be fitted to the data, with the reason: left
  // without a record and named on the analyzer, as the worker pool does.
  std::map<std::string, std::string> NotApplicable;

  // What each stage saw.
  std::vector<std::vector<std::string>> Stages;
  std::vector<int32_t> SeqLengths;
  std::vector<int64_t> WeightSums;
  std::vector<int32_t> WeightedSites;
  std::vector<int32_t> DistinctColumns;  // of the alignment the stage fitted

  TModelSelectionWorkerFactory Factory();
  // Back to a fresh script.
  void Reset() {
    Scores.clear();
    Default = {5000, 5000};
    ScoreFunc = nullptr;
    CancelAtStage = FailAtStage = -1;
    FittedBeforeCancel = 0;
    NotApplicable.clear();
    Stages.clear();
    SeqLengths.clear();
    WeightSums.clear();
    WeightedSites.clear();
    DistinctColumns.clear();
  }
  std::mutex Lock;
};

inline int32_t CountDistinctColumns(const TStringList& Seqs) {
  std::set<std::string> Columns;
  const size_t L = Seqs.Count() > 0 ? Seqs[0].size() : 0;
  for (size_t c = 0; c < L; ++c) {
    std::string Column;
    for (int32_t i = 0; i < Seqs.Count(); ++i) Column += Seqs[i][c];
    Columns.insert(Column);
  }
  return static_cast<int32_t>(Columns.size());
}

class TScriptedWorker : public TZOVAThread, public IModelSelectionWorker {
 public:
  TScriptedWorker(TFitScript& Script, TAnalysisInfo& Info, TGammaRateVariationModelArray Models)
      : TZOVAThread(true), FScript(Script), FInfo(Info), FModels(std::move(Models)) {}
  ~TScriptedWorker() override { WaitFor(); }

  TZOVAThread& Thread() override { return *this; }
  void SetStatusText(const std::string&) override {}
  void SetBootTable(int32_t NumSites, const PArrayOfInt* Table) override {
    FNumSites = NumSites;
    FTable = Table;
  }
  void SetProgressDlg(IRuntimeProgress*) override {}
  void SetShowProgress(bool) override {}
  bool Cancelled() const override { return FCancelled; }
  TMLTreeAnalyzer* Analyzer() const override { return FAnalyzer; }

 protected:
  void Execute() override {
    int32_t Stage;
    {
      std::lock_guard<std::mutex> Guard(FScript.Lock);
      Stage = static_cast<int32_t>(FScript.Stages.size());
      std::vector<std::string> Names;
      for (TGammaRateVariationModel* m : FModels) {
        TModelInfo r;
        m->GetInfo(&r);
        Names.push_back(r.ModelName);
      }
      FScript.Stages.push_back(Names);
      FScript.SeqLengths.push_back(FInfo.MySeqStrings ? static_cast<int32_t>((*FInfo.MySeqStrings)[0].size()) : -1);
      FScript.WeightSums.push_back(FTable ? std::accumulate(FTable->begin(), FTable->end(), int64_t{0}) : -1);
      FScript.WeightedSites.push_back(FTable ? static_cast<int32_t>(FTable->size()) - 1 : -1);
      FScript.DistinctColumns.push_back(FInfo.MySeqStrings ? CountDistinctColumns(*FInfo.MySeqStrings) : -1);
    }
    auto A = std::make_unique<TMLTreeAnalyzer>(std::make_unique<TStringList>(*FInfo.MySeqStrings), nullptr,
                                               std::make_unique<TJCModel>(0.0L, false, 1));
    for (size_t i = 0; i < FModels.size(); ++i) {
      auto r = std::make_unique<TModelInfo>();
      FModels[i]->GetInfo(r.get());
      if (auto na = FScript.NotApplicable.find(r->ModelName); na != FScript.NotApplicable.end()) {
        A->ModelsNotApplicable.push_back({r->ModelName, na->second});
        continue;
      }
      const bool Fitted = Stage != FScript.CancelAtStage || static_cast<int32_t>(i) < FScript.FittedBeforeCancel;
      if (Fitted) {
        TScores s = FScript.Default;
        if (FScript.ScoreFunc)
          s = FScript.ScoreFunc(r->ModelName, Stage);
        else if (auto it = FScript.Scores.find(r->ModelName); it != FScript.Scores.end())
          s = it->second;
        r->BIC = s.BIC;
        r->AICc = s.AICc;
        r->LnL = -s.BIC / 2;
      }
      A->ModelInfoList->Add(std::move(r));
    }
    FAnalyzer = A.get();
    FInfo.MyMLAnalyzer = std::move(A);
    if (Stage == FScript.CancelAtStage) {
      FCancelled = true;
      IsSuccess = false;
      return;
    }
    if (Stage == FScript.FailAtStage) {
      IsSuccess = false;
      Log().Add("scripted fit failed on purpose");
    }
  }

 private:
  TFitScript& FScript;
  TAnalysisInfo& FInfo;
  TGammaRateVariationModelArray FModels;
  const PArrayOfInt* FTable = nullptr;
  int32_t FNumSites = 0;
  bool FCancelled = false;
  TMLTreeAnalyzer* FAnalyzer = nullptr;
};

inline TModelSelectionWorkerFactory TFitScript::Factory() {
  return [this](TAnalysisInfo& Info, const TGammaRateVariationModelArray& Models, int32_t) {
    return std::unique_ptr<IModelSelectionWorker>(std::make_unique<TScriptedWorker>(*this, Info, Models));
  };
}

inline void AddIntegerSetting(TAnalysisInfo& Info, const std::string& Name, int32_t Value) {
  auto s = std::make_unique<TIntegerAnalysisSetting>(0);
  s->SetName(Name);
  s->SetMax(100000);
  s->SetIntValue(Value);
  Info.AnalysisSettings.push_back(std::move(s));
}

// A descriptor of nucleotide or amino-acid data with both thresholds.
inline void SetUpDescriptor(TAnalysisInfo& Info, TStringList& Seqs, bool Amino, int32_t BicThreshold = 5,
                            int32_t AiccThreshold = 5) {
  Info.MySeqStrings = &Seqs;
  Info.NoOfSeqs = Seqs.Count();
  Info.NoOfSites = Seqs.Count() > 0 ? static_cast<int32_t>(Seqs[0].size()) : 0;
  for (int32_t i = 0; i < Seqs.Count(); ++i) Info.MyOtuNames.Add("T" + std::to_string(i + 1));
  Info.MyDistPack = std::make_unique<TDistPack>();
  Info.MyDistPack->AddType(Amino ? gdAmino : gdOneNuc);
  Info.NumberOfThreads = 1;
  Info.UseSmartFiltersForModelTest = true;
  Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
  AddIntegerSetting(Info, "BIC Threshold", BicThreshold);
  AddIntegerSetting(Info, "AICc Threshold", AiccThreshold);
}

// n nucleotide sequences of L sites whose column at site c encodes c (or
// c modulo Repeat, which folds the sites onto Repeat patterns; up to 256
// distinct columns).
inline TStringList PatternAlignment(int32_t n, int32_t L, int32_t Repeat = 0) {
  const std::string Letters = "ACGT";
  TStringList Seqs;
  for (int32_t i = 0; i < n; ++i) {
    std::string s;
    for (int32_t c = 0; c < L; ++c) {
      const int32_t k = Repeat > 0 ? c % Repeat : c;
      s += Letters[static_cast<size_t>((k >> (2 * (i % 4))) % 4 + (i / 4)) % 4];
    }
    Seqs.Add(s);
  }
  return Seqs;
}

inline std::vector<std::string> ModelNamesOf(const TModelInfoList& List) {
  std::vector<std::string> Names;
  for (int32_t i = 0; i < List.Count(); ++i) Names.push_back(List.GetItems(i)->ModelName);
  return Names;
}

inline bool HasLine(const TStringList& Lines, const std::string& Part) {
  for (int32_t i = 0; i < Lines.Count(); ++i)
    if (Lines[i].find(Part) != std::string::npos) return true;
  return false;
}

}  // namespace zova::mstest
