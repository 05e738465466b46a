#pragma once
// The bookkeeping of little bootstraps: one record per subsample (its
// subsample engine, its replicate trees and their split table, and the
// reference tree annotated with the subsample's split counts), and the
// calculator over all records (median and mean support across subsamples,
// the precision of the support by resampling, partial results).
//
// Support inside a subsample is a count of replicate trees (0..R); across
// subsamples it is the median of the counts that reach a cutoff of R/10
// (halves up) and the plain mean. Counts of tree node v sit at index v
// (internal nodes n..2n-3 carry support, tips and root 0).
//
// Random draws come from the run's own generator passed in at creation,
// never a process-wide one. Given a seed, every subsample draws its sites,
// its replicates' weights and their search seeds from a generator of its
// own, seeded from that seed and its number: replicate r of subsample s is
// then the same whatever else the run drew before it (resampling for the
// precision, other subsamples), so a run stopped with S subsamples of R
// replicates holds the very replicates of a run planned with S x R.
//
// One thread uses a calculator; nothing is locked.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/string_list.h"
#include "common/zova_consts.h"
#include "mlanalysis/subsample_upsample.h"
#include "trees/splits.h"
#include "trees/tree_data.h"

namespace zova {

class TTreeList;

// x rounded with halves up (0.5 -> 1, 2.5 -> 3); within 1e-12 of a half counts.
int32_t LbsCustomRound(double x);

class TLittleBootstrapSubSampleData {
 public:
  // Draws come from Random, or with a Seed from the record's own generator
  // (resampling of its trees always from Random).
  TLittleBootstrapSubSampleData(std::unique_ptr<TPartitionList> PartitionList, int32_t SampleIndex,
                                std::mt19937& Random, std::optional<std::seed_seq::result_type> Seed = {});

  // A new engine draws the subsample: PercentSites / 100 of the sites and
  // of NumSitePatterns patterns.
  void InitSubsampleData(const TStringList& Seqs, int32_t NumSitePatterns, double PercentSites);
  // The whole alignment compressed (weights into BootTable).
  std::unique_ptr<TStringList> GenerateFullDataSample(const TStringList& Seqs, PArrayOfInt& BootTable);
  // New weights of the drawn columns adding up to TotalFreq (owned by the engine).
  const PArrayOfInt& DoBruteForceUpsample(int32_t TotalFreq);
  std::unique_ptr<TStringList> GetSeqDataSample() const;
  // The replicate of the weights Table as distinct weighted columns (see
  // TBootstrapSubsampleUpsample::WeightedPatterns).
  std::unique_ptr<TStringList> GetWeightedPatterns(const PArrayOfInt& Table, PArrayOfInt& Weights) const;
  int32_t SubsampleLength() const { return FEngine ? FEngine->GetSubsampleLength() : 0; }
  int32_t GetNumPatternsInSubsample() const { return FEngine ? FEngine->NumSubsamplePatterns() : 0; }

  void AddReplicate(const TTreeData& Tree);
  // FTree := a copy of Tree whose internal supports are this subsample's
  // split counts; FPartitionStrings := its split strings.
  void Finalize(const TTreeData& Tree);
  // Support of node Index in the finalized tree; 0 out of range.
  double GetItem(int32_t Index) const;
  int32_t GetNumTrees() const { return static_cast<int32_t>(FReplicateNodeData.size()); }
  // The replicates counted: the split table's total frequency, a sum of
  // fractions that falls a hair short of the count (25 replicates of a
  // 20-taxon tree sum to 24.99999...), so it is rounded.
  double GetNumValidReps() const { return FPartitionList ? std::round(FPartitionList->GetTotalFrequency()) : 0.0; }
  const TTreeData* GetReplicateTree(int32_t Index) const;
  std::unique_ptr<TTreeList> GetReplicatesTreeList(const TStringList& OtuNames) const;
  // Target := Count topologies drawn with replacement, frequency 1 each.
  void GetRandomSampleOfTrees(TPartitionList& Target, int32_t Count);
  std::unique_ptr<TTreeData> GetConsensusTree() const;
  TPartitionList* PartitionList() const { return FPartitionList.get(); }
  const TStringList& PartitionStrings() const { return FPartitionStrings; }
  const TTreeData* FinalizedTree() const { return FTree.get(); }
  int32_t SampleIndex() const { return FSampleIndex; }
  const std::vector<int32_t>& SubsampleSites() const;
  // The generator of the subsample's own draws (the run's without a seed).
  std::mt19937& DrawRandom() { return FOwnRandom ? *FOwnRandom : FRandom; }
  // Keeps the first Count replicates (a stopped run's common count).
  void KeepFirstReplicates(int32_t Count);

  std::function<void(const std::string&)> OnLog;

 private:
  std::unique_ptr<TBootstrapSubsampleUpsample> NewEngine();

  std::mt19937& FRandom;
  std::unique_ptr<std::mt19937> FOwnRandom;
  std::unique_ptr<TBootstrapSubsampleUpsample> FEngine;
  std::vector<std::unique_ptr<TTreeData>> FReplicateTrees;
  std::vector<std::vector<TNodeData>> FReplicateNodeData;
  std::unique_ptr<TPartitionList> FPartitionList;
  int32_t FSampleIndex;
  std::unique_ptr<TTreeData> FTree;
  TStringList FPartitionStrings;
};

class TLittleBootstrapCalculator {
 public:
  // With a Seed, subsample i (from 1) draws from its own generator seeded
  // with {Seed, i}; without one every draw comes from Random.
  TLittleBootstrapCalculator(int32_t NoOfOtus, int32_t NumSamples, int32_t RepsPerSample, std::mt19937& Random,
                             std::optional<uint32_t> Seed = {});
  virtual ~TLittleBootstrapCalculator() = default;

  // Raises "Application error - index out of bounds. ..." for a SampleIndex
  // past the records.
  void AddReplicate(const TTreeData& Tree, int32_t SampleIndex);
  TLittleBootstrapSubSampleData* AddSubsample(int32_t MaxTrees);
  TLittleBootstrapSubSampleData* GetItem(int32_t Index) const;
  int32_t Count() const { return static_cast<int32_t>(FSamples.size()); }
  void SetRepsPerSample(int32_t Value);
  int32_t RepsPerSample() const { return FRepsPerSample; }
  int32_t NumSamples() const { return FNumSamples; }
  int32_t MedianCutoff() const { return FMedianCutoff; }
  void Finalize(const TTreeData& Tree);
  void ComputeLittleBootstrapValues();
  // All 2n-2 median counts.
  TArrayOfExt GetMedianBootstrapValues();
  // Entry k is node n + k (n - 2 entries).
  TArrayOfExt GetInternalNodeMedianBootstrapValues();
  TArrayOfExt GetInternalNodeAvgBootstrapValues();
  // Tree carries reference supports as proportions; entry k of the result
  // is the standard error (percent) of node n + k over NumIterations
  // resamplings of the subsamples' trees.
  TArrayOfExt ComputeBootstrapPrecisionFromSubsamples(const TTreeData& Tree, int32_t NumIterations, bool UseMean);
  // The same from the first replicate of randomly chosen subsamples (runs of
  // one replicate per subsample). Works on its own copy of Tree.
  TArrayOfExt ComputeBootstrapPrecisionFromAllReps(const TTreeData& Tree, int32_t NumIterations, bool UseMean);
  // At least 5 subsamples with at least 10 replicates.
  bool CanComputePartialResult() const;
  // Drops the subsamples with fewer than 10 replicates.
  void PrepareToComputePartialResult();
  // The largest run planned as S subsamples of R replicates (R >= MinReps,
  // S >= MinSamples) that the replicates held make: the first S subsamples
  // holding at least R each, S x R as large as can be (more subsamples
  // first on a tie). {0, 0} when none.
  std::pair<int32_t, int32_t> LargestCompletePlan(int32_t MinSamples, int32_t MinReps) const;
  // Reduces the records to that plan: the subsamples past S go and every
  // other keeps its first R replicates.
  void KeepPlan(int32_t Samples, int32_t Reps);
  int32_t GetNumCompletedReplicates() const;
  int32_t GetMeanSitePatternsPerSample() const;
  std::unique_ptr<TTreeData> GetConsensusTreeForSubsample(int32_t Index) const;
  void MarkValuesStale() { FValuesComputed = false; }
  virtual void Clear();
  void UpdateLog(const std::string& Line) const {
    if (OnLog) OnLog(Line);
  }

  std::function<void(const std::string&)> OnLog;

 private:
  void EnsureValues();
  std::unique_ptr<TLittleBootstrapSubSampleData> NewRecord(int32_t MaxTrees, int32_t Number);

  std::mt19937& FRandom;
  std::optional<uint32_t> FSeed;
  int32_t FMedianCutoff;
  std::vector<std::unique_ptr<TLittleBootstrapSubSampleData>> FSamples;
  bool FValuesComputed = false;
  int32_t FNoOfOtus;
  TArrayOfExt FMedianBootstrapValues;
  TArrayOfExt FAvgBootstrapValues;
  int32_t FNumSamples;
  int32_t FRepsPerSample;
};

}  // namespace zova
