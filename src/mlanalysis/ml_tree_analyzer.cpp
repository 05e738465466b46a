// TMLTreeAnalyzer: construction, copying, settings and cancellation.

#include "mlanalysis/ml_tree_analyzer.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "common/string_list.h"
#include "divtime/velocron_computer.h"
#include "likelihood/model_factory.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

// A copied analysis descriptor gets its own copy of the analyzer. Registered
// with this file, which every program that makes analyzers links.
const bool CopyHookInstalled = [] {
  AddAnalysisInfoCopyHook([](const TAnalysisInfo& Source, TAnalysisInfo& Copy) {
    const auto* analyzer = dynamic_cast<const TMLTreeAnalyzer*>(Source.MyMLAnalyzer.get());
    if (!analyzer) return;
    auto copy = std::make_unique<TMLTreeAnalyzer>(nullptr, nullptr, nullptr);
    copy->Assign(*analyzer);
    Copy.MyMLAnalyzer = std::move(copy);
  });
  return true;
}();

}  // namespace

TMLTreeAnalyzer::TMLTreeAnalyzer(std::unique_ptr<TStringList> ASeqs, std::unique_ptr<TTreeData> Tree,
                                 std::unique_ptr<TGammaRateVariationModel> AModel)
    : InitTree(std::move(Tree)),
      Seqs(std::move(ASeqs)),
      ModelInfoList(std::make_unique<TModelInfoList>()),
      Model(std::move(AModel)) {
  StartTime = Now();
  EndTime = StartTime;
  if (InitTree) {
    InitTree->SetIsBLen(true);
    FIsUserSuppliedTree = true;
  }
  if (Seqs) SamplingTimes.assign(static_cast<size_t>(Seqs->Count()), 0.0L);
  FNoOfThreadsToUse = std::max(1, GetNoOfProcessors());
}

TMLTreeAnalyzer::~TMLTreeAnalyzer() {
  // The likelihood tree refers to the sequences, the tree and the model.
  MLTree.reset();
}

void TMLTreeAnalyzer::Assign(const TMLTreeAnalyzer& Source) {
  if (&Source == this) return;
  MLTree.reset();  // it refers to what is replaced below

  NeedsRootByOutgroup = Source.NeedsRootByOutgroup;
  InitialTreeDistType = Source.InitialTreeDistType;
  FOwnedSeqNames = Source.SeqNames ? std::make_unique<TStringList>(*Source.SeqNames) : std::make_unique<TStringList>();
  SeqNames = FOwnedSeqNames.get();
  OptimizeMessage = Source.OptimizeMessage;

  InitTree.reset();
  if (Source.InitTree) InitTree = Source.InitTree->Clone();
  Seqs = Source.Seqs ? std::make_unique<TStringList>(*Source.Seqs) : nullptr;
  // The copy keeps the model's own class and every parameter, so that a
  // copied analysis goes on fitting the same model.
  Model = CopyModel(Source.Model.get());
  if (Source.MLTree && Seqs && InitTree && Model) {
    // The copy's likelihood tree computes with the copy's own model (not a
    // second private copy that GetModelInfo would never see): it takes the
    // source tree's current topology and branch lengths and recomputes its
    // site patterns and likelihoods from them.
    MLTree = NewMLTree();
    TTreeData current(Source.GetNoOfSeqs(), true, true, false);
    Source.MLTree->GetTreeData(current);
    MLTree->InitNodeData(current);
    MLTree->NeedsRootedOnOutgroup = Source.MLTree->NeedsRootedOnOutgroup;
    MLTree->MaxIter = Source.MLTree->MaxIter;
    MLTree->deltaL = Source.MLTree->deltaL;
    MLTree->Initialize(false, true);
    MLTree->InitialLogLikelihood = Source.MLTree->InitialLogLikelihood;
  }

  ModelInfoList = std::make_unique<TModelInfoList>();
  if (Source.ModelInfoList) ModelInfoList->Assign(*Source.ModelInfoList);
  ModelsNotApplicable = Source.ModelsNotApplicable;

  NonClockTree.reset();
  if (Source.NonClockTree) NonClockTree = Source.NonClockTree->Clone();
  NonClockModel = CopyModel(Source.NonClockModel.get());

  SearchFilter = Source.SearchFilter;
  InitialTreeOption = Source.InitialTreeOption;
  if (!Source.SamplingTimes.empty()) SamplingTimes = Source.SamplingTimes;
  ClockSessionValues = Source.ClockSessionValues;

  FNoOfThreadsToUse = Source.FNoOfThreadsToUse;
  FNoOfRates = Source.FNoOfRates;
  FSearchLevel = Source.FSearchLevel;
  FIsGlobalClock = Source.FIsGlobalClock;
  FGlobalClockLevel = Source.FGlobalClockLevel;
  NoOfClockOTUs = Source.NoOfClockOTUs;
  FIsUserSuppliedTree = Source.FIsUserSuppliedTree;
  IsCancelled.store(Source.IsCancelled.load());
}

std::unique_ptr<TMLTree> TMLTreeAnalyzer::NewMLTree() const {
  // The analysis's threads also for the model's first estimate, which the
  // tree makes when the model has none yet.
  Model->SetSetupThreads(FNoOfThreadsToUse);
  std::unique_ptr<TMLTree> tree;
  if (UsesBootTable || IsLittleBootstrap)
    tree = TMLTree::CreateWithCompressedData(BootTableNoOfSites, *Seqs, *InitTree, *Model, NeedsRootByOutgroup);
  else
    tree = std::make_unique<TMLTree>(*Seqs, *InitTree, *Model, NeedsRootByOutgroup);
  tree->NoOfThreads = FNoOfThreadsToUse;
  tree->LinkCancelFlag(&IsCancelled);
  return tree;
}

// ---- Data and settings ----

int32_t TMLTreeAnalyzer::GetNoOfSeqs() const { return Seqs ? Seqs->Count() : 0; }

int32_t TMLTreeAnalyzer::GetNoOfSites() const {
  if (IsLittleBootstrap) return static_cast<int32_t>(LbsNoOfSites);
  if (!Seqs || Seqs->Count() == 0) return 0;
  return static_cast<int32_t>((*Seqs)[0].size());
}

void TMLTreeAnalyzer::SetNoOfThreadsToUse(int32_t Value) {
  FNoOfThreadsToUse = Value > 0 ? std::min(Value, std::max(1, GetNoOfProcessors())) : Value;
  if (MLTree) MLTree->NoOfThreads = FNoOfThreadsToUse;
}

int32_t TMLTreeAnalyzer::GetMaxIter() const { return MLTree ? MLTree->MaxIter : 0; }

void TMLTreeAnalyzer::SetMaxIter(int32_t Value) {
  if (MLTree) MLTree->MaxIter = Value;
}

long double TMLTreeAnalyzer::GetDeltaL() const { return MLTree ? MLTree->deltaL : 0.0L; }

const PArrayOfInt* TMLTreeAnalyzer::GetFreqTable() const { return Model ? Model->BootTable() : nullptr; }

void TMLTreeAnalyzer::SetFreqTable(const PArrayOfInt* Value) {
  if (Model) Model->SetBootTable(Value);
}

int32_t TMLTreeAnalyzer::GetNoOfConfs() const { return MLTree ? MLTree->GetNoOfConfs() : GetNoOfSites(); }

long double TMLTreeAnalyzer::GetDevInitialLogLikelihood() const {
  if (!MLTree) throw EZovaError("The likelihood tree has not been built");
  return MLTree->InitialLogLikelihood;
}

void TMLTreeAnalyzer::SetIsDoingTreeSearch(bool Value) {
  IsDoingTreeSearch = Value;
  // The likelihood tree keeps no search flag of its own here: every step
  // that depends on it reads the analyzer's.
}

bool TMLTreeAnalyzer::SetTreeData(std::unique_ptr<TTreeData>& Tree) {
  if (!Tree || Tree->NoOfOTUs() != GetNoOfSeqs()) return false;
  InitTree = std::move(Tree);
  InitTree->SetIsBLen(true);
  ComputeInitialBLens(2);  // also reloads an existing likelihood tree
  return true;
}

void TMLTreeAnalyzer::GetTreeData(TTreeData& Tree) const {
  if (MLTree) MLTree->GetTreeData(Tree);
}

std::string TMLTreeAnalyzer::ChronoraToNewickString(const TStringList& Names, bool Option) const {
  if (!MLTree || !MLTree->VelocronComputer || MLTree->VelocronComputer->Empty())
    throw EZovaError("No time tree is available: a clock tree has not been made");
  return MLTree->VelocronComputer->ChronoraToNewickString(Names, Option);
}

void TMLTreeAnalyzer::GetModelForInitialTree() const {
  throw EZovaError("Application error - call to deprecated method TMLTreeAnalyzer.GetModelForInitialTree");
}

// ---- Cancellation ----

void TMLTreeAnalyzer::SetCancelled(bool Value) {
  // The likelihood tree polls this flag (NewMLTree links it): the progress
  // window calls this from the main thread while the analyzer's own thread
  // may be replacing its tree, which must therefore not be touched here.
  IsCancelled.store(Value);
}

void TMLTreeAnalyzer::CheckAbort() {
  if (!IsCancelled.load() && SubTaskCheckCancel) IsCancelled.store(SubTaskCheckCancel(-999, ""));
  if (IsCancelled.load()) throw EAbort();
}

// ---- Results of model tests ----

namespace {
// A BIC within 1e-12 of 0 marks a record that was never fitted.
bool WasEvaluated(double BIC) { return BIC > 1e-12; }
}  // namespace

int32_t TMLTreeAnalyzer::NumModelsEvaluated() const {
  if (!ModelInfoList) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < ModelInfoList->Count(); ++i) {
    const TModelInfo* info = ModelInfoList->GetItems(i);
    if (info && WasEvaluated(info->BIC)) ++n;
  }
  return n;
}

std::vector<std::unique_ptr<TModelInfo>> TMLTreeAnalyzer::ClearUnevaluatedModels(bool FreeThem) {
  std::vector<std::unique_ptr<TModelInfo>> removed;
  if (!ModelInfoList) return removed;
  for (int32_t i = ModelInfoList->Count() - 1; i >= 0; --i) {
    const TModelInfo* info = ModelInfoList->GetItems(i);
    if (info && WasEvaluated(static_cast<float>(info->BIC))) continue;
    std::unique_ptr<TModelInfo> taken = ModelInfoList->Extract(i);
    if (!FreeThem && taken) removed.push_back(std::move(taken));
  }
  ModelInfoList->Pack();
  std::reverse(removed.begin(), removed.end());
  return removed;
}

int32_t TMLTreeAnalyzer::NumFittedModels() const { return ModelInfoList ? ModelInfoList->Count() : 0; }

const TModelInfo* TMLTreeAnalyzer::FittedModel(int32_t Index) const {
  if (!ModelInfoList || Index < 0 || Index >= ModelInfoList->Count()) return nullptr;
  return ModelInfoList->GetItems(Index);
}

}  // namespace zova
