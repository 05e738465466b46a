#include "mlanalysis/lbs_optimal_tree_test.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "common/errors.h"

namespace zova {

namespace {

constexpr long double LbsOptEps = 1e-12L;

void WriteLines(const TLbsCandidateTreeInfoList& List, std::ofstream& Out) {
  for (const TLbsCandidateTreeInfo* I : List) Out << I->GetInfoString() << '\n';
}

bool Exists(const std::string& FileName) { return std::filesystem::exists(FileName); }

std::ofstream OpenOrFail(const std::string& FileName, std::ios::openmode Mode) {
  std::ofstream Out(FileName, Mode);
  if (!Out) throw EFileError("Unable to write " + FileName);
  return Out;
}

}  // namespace

TLbsCandidateTreeInfo::TLbsCandidateTreeInfo(const TTreeData& ATree, int32_t ASourceRep, int32_t ASample,
                                             int32_t ATargetRep, long double ALogLikelihood, int32_t AUpsampleNumber)
    : LogLikelihood(ALogLikelihood),
      SourceRep(ASourceRep),
      Sample(ASample),
      TargetRep(ATargetRep),
      Tree(ATree.Clone()),
      UpsampleNumber(AUpsampleNumber) {}

std::string TLbsCandidateTreeInfo::InfoHeaderString() {
  return fmt::format("{:<15} {:>12} {:>8} {:>12} {:>8} {:>8}", "log(L)", "sourceRep", "sample", "targetRep",
                     "upsample", "isCopy");
}

std::string TLbsCandidateTreeInfo::GetInfoString() const {
  return fmt::format("{:<15.2f} {:>12} {:>8} {:>12} {:>8} {:>8}", static_cast<double>(LogLikelihood), SourceRep + 1,
                     Sample + 1, TargetRep + 1, UpsampleNumber, IsCopy ? "True" : "False");
}

TLbsOptimalTreeTest::TLbsOptimalTreeTest(int32_t NumSamples, int32_t NumReps)
    : FNumReps(NumReps), FNumSamples(NumSamples) {
  UpdateDimensions();
}

void TLbsOptimalTreeTest::UpdateDimensions() {
  FCells.resize(static_cast<size_t>(std::max(0, FNumReps)));
  for (auto& BySample : FCells) {
    BySample.resize(static_cast<size_t>(std::max(0, FNumSamples)));
    for (auto& ByTarget : BySample) ByTarget.resize(static_cast<size_t>(std::max(0, FNumReps)));
  }
}

void TLbsOptimalTreeTest::SetNumReps(int32_t Value) {
  if (Value == FNumReps) return;
  FNumReps = Value;
  UpdateDimensions();
}

void TLbsOptimalTreeTest::SetNumSamples(int32_t Value) {
  if (Value == FNumSamples) return;
  FNumSamples = Value;
  UpdateDimensions();
}

void TLbsOptimalTreeTest::Clear() {
  for (auto& BySample : FCells)
    for (auto& ByTarget : BySample)
      for (auto& C : ByTarget) C.reset();
}

void TLbsOptimalTreeTest::Reset(int32_t NumSamples, int32_t NumReps) {
  Clear();
  FNumSamples = NumSamples;
  FNumReps = NumReps;
  UpdateDimensions();
}

std::unique_ptr<TLbsCandidateTreeInfo>* TLbsOptimalTreeTest::Cell(int32_t Source, int32_t Sample, int32_t Target) {
  if (Source < 0 || Source >= FNumReps || Sample < 0 || Sample >= FNumSamples || Target < 0 || Target >= FNumReps)
    return nullptr;
  return &FCells[static_cast<size_t>(Source)][static_cast<size_t>(Sample)][static_cast<size_t>(Target)];
}

const std::unique_ptr<TLbsCandidateTreeInfo>* TLbsOptimalTreeTest::Cell(int32_t Source, int32_t Sample,
                                                                        int32_t Target) const {
  return const_cast<TLbsOptimalTreeTest*>(this)->Cell(Source, Sample, Target);
}

TLbsCandidateTreeInfo* TLbsOptimalTreeTest::Add(const TTreeData& Tree, int32_t SourceRep, int32_t Sample,
                                                int32_t TargetRep, bool IsCopy, long double LogLikelihood) {
  auto* C = Cell(SourceRep, Sample, TargetRep);
  if (!C) throw EZovaError("TLbsCandidateTreeInfo index out of range");
  if (*C) throw EZovaError("duplicate TLbsCandidateTreeInfo");
  *C = std::make_unique<TLbsCandidateTreeInfo>(Tree, SourceRep, Sample, TargetRep, LogLikelihood,
                                               TargetRep + Sample * FNumSamples);
  (*C)->IsCopy = IsCopy;
  return C->get();
}

TLbsCandidateTreeInfo* TLbsOptimalTreeTest::GetInfo(int32_t Source, int32_t Sample, int32_t Target) const {
  const auto* C = Cell(Source, Sample, Target);
  return C ? C->get() : nullptr;
}

long double TLbsOptimalTreeTest::LogLikelihood(int32_t Source, int32_t Sample, int32_t Target) const {
  const TLbsCandidateTreeInfo* I = GetInfo(Source, Sample, Target);
  return I ? I->LogLikelihood : 0.0L;
}

void TLbsOptimalTreeTest::UpdateInfo(int32_t Rep, int32_t Sample, const TTreeData& Tree, long double LogLikelihood) {
  TLbsCandidateTreeInfo* I = GetInfo(Rep, Sample, Rep);
  if (!I) throw EZovaError("TLbsCandidateTreeInfo index out of range");
  I->LogLikelihood = LogLikelihood;
  I->Tree->Assign(Tree);
}

TLbsCandidateTreeInfo* TLbsOptimalTreeTest::BestTreeForReplicate(int32_t Sample, int32_t Rep) const {
  TLbsCandidateTreeInfo* Best = GetInfo(Rep, Sample, Rep);
  for (int32_t i = 0; i < FNumReps; ++i) {
    TLbsCandidateTreeInfo* I = GetInfo(i, Sample, Rep);
    if (!I) continue;
    if (!Best || I->LogLikelihood > Best->LogLikelihood + LbsOptEps) Best = I;
  }
  return Best;
}

bool TLbsOptimalTreeTest::HasCandidateTreeInfo(const TLbsCandidateTreeInfo& Info,
                                               const TLbsCandidateTreeInfoList& List) {
  for (const TLbsCandidateTreeInfo* I : List)
    if (I->IsSameSourceReplicate(Info)) return true;
  return false;
}

bool TLbsOptimalTreeTest::InfoToFile(const std::string& FileName) const {
  if (FNumReps * FNumSamples == 0) return false;
  std::ofstream Out = OpenOrFail(FileName, std::ios::trunc);
  Out << TLbsCandidateTreeInfo::InfoHeaderString() << '\n';
  for (const auto& BySample : FCells)
    for (const auto& ByTarget : BySample)
      for (const auto& C : ByTarget)
        if (C) Out << C->GetInfoString() << '\n';
  Out.close();
  return Exists(FileName);
}

const TLbsCandidateTreeInfo* BestTreeInList(const TLbsCandidateTreeInfoList& List) {
  const TLbsCandidateTreeInfo* Best = nullptr;
  for (const TLbsCandidateTreeInfo* I : List)
    if (!Best || I->LogLikelihood > Best->LogLikelihood + LbsOptEps) Best = I;
  return Best;
}

bool BestTreesToFile(const TLbsCandidateTreeInfoList& List, const std::string& FileName) {
  std::ofstream Out = OpenOrFail(FileName, Exists(FileName) ? std::ios::app : std::ios::trunc);
  Out << TLbsCandidateTreeInfo::InfoHeaderString() << '\n';
  WriteLines(List, Out);
  Out.close();
  return Exists(FileName);
}

bool ArrayOfInfoListToFile(const std::vector<TLbsCandidateTreeInfoList>& Lists, const std::string& FileName) {
  std::ofstream Out = OpenOrFail(FileName, std::ios::trunc);
  Out << TLbsCandidateTreeInfo::InfoHeaderString() << '\n';
  for (const TLbsCandidateTreeInfoList& L : Lists) WriteLines(L, Out);
  Out.close();
  return Exists(FileName);
}

}  // namespace zova
