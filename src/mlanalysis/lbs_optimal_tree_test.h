#pragma once
// A table of candidate trees for the replicates of a little-bootstraps run:
// the tree inferred for one replicate (the source) of a subsample, scored by
// its log likelihood on the data of a replicate of the same subsample (the
// target). Cells are indexed [source][sample][target]; for every target the
// table tells which candidate scores best (the target's own tree wins ties)
// and it writes its entries as fixed-width text tables.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "trees/tree_data.h"

namespace zova {

class TLbsCandidateTreeInfo {
 public:
  TLbsCandidateTreeInfo(const TTreeData& Tree, int32_t SourceRep, int32_t Sample, int32_t TargetRep,
                        long double LogLikelihood, int32_t UpsampleNumber);
  bool IsSameSourceReplicate(const TLbsCandidateTreeInfo& Other) const {
    return SourceRep == Other.SourceRep && Sample == Other.Sample;
  }
  static std::string InfoHeaderString();
  std::string GetInfoString() const;

  bool IsCopy = false;
  long double LogLikelihood;
  int32_t SourceRep;
  int32_t Sample;
  int32_t TargetRep;
  std::unique_ptr<TTreeData> Tree;
  int32_t UpsampleNumber;
};

using TLbsCandidateTreeInfoList = std::vector<const TLbsCandidateTreeInfo*>;

class TLbsOptimalTreeTest {
 public:
  TLbsOptimalTreeTest(int32_t NumSamples, int32_t NumReps);

  void SetNumReps(int32_t Value);
  void SetNumSamples(int32_t Value);
  void Clear();
  void Reset(int32_t NumSamples, int32_t NumReps);
  // Raises "duplicate TLbsCandidateTreeInfo" for an occupied cell (the entry
  // there stays).
  TLbsCandidateTreeInfo* Add(const TTreeData& Tree, int32_t SourceRep, int32_t Sample, int32_t TargetRep, bool IsCopy,
                             long double LogLikelihood);
  bool HasTreeInfo(int32_t Source, int32_t Sample, int32_t Target) const { return GetInfo(Source, Sample, Target); }
  TLbsCandidateTreeInfo* GetInfo(int32_t Source, int32_t Sample, int32_t Target) const;
  long double LogLikelihood(int32_t Source, int32_t Sample, int32_t Target) const;
  // Cell [Rep][Sample][Rep] takes the likelihood and a copy of Tree.
  void UpdateInfo(int32_t Rep, int32_t Sample, const TTreeData& Tree, long double LogLikelihood);
  TLbsCandidateTreeInfo* BestTreeForReplicate(int32_t Sample, int32_t Rep) const;
  static bool HasCandidateTreeInfo(const TLbsCandidateTreeInfo& Info, const TLbsCandidateTreeInfoList& List);
  // Every occupied cell, source, then sample, then target; nothing (false)
  // for an empty table. True when the file exists afterwards; a write that
  // fails raises EFileError naming the file and the reason, and a file
  // written over keeps its old contents then.
  bool InfoToFile(const std::string& FileName) const;

  int32_t NumReps() const { return FNumReps; }
  int32_t NumSamples() const { return FNumSamples; }

 private:
  void UpdateDimensions();
  std::unique_ptr<TLbsCandidateTreeInfo>* Cell(int32_t Source, int32_t Sample, int32_t Target);
  const std::unique_ptr<TLbsCandidateTreeInfo>* Cell(int32_t Source, int32_t Sample, int32_t Target) const;

  int32_t FNumReps;
  int32_t FNumSamples;
  std::vector<std::vector<std::vector<std::unique_ptr<TLbsCandidateTreeInfo>>>> FCells;
};

// The entry of highest log likelihood (the earliest wins ties); nullptr for
// an empty list.
const TLbsCandidateTreeInfo* BestTreeInList(const TLbsCandidateTreeInfoList& List);
// Appends (or creates) a header line and one line per entry. These two
// fail as InfoToFile does.
bool BestTreesToFile(const TLbsCandidateTreeInfoList& List, const std::string& FileName);
// Creates the file: a header line and the lines of every list in order.
bool ArrayOfInfoListToFile(const std::vector<TLbsCandidateTreeInfoList>& Lists, const std::string& FileName);

}  // namespace zova
