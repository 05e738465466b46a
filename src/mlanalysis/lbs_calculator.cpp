/*
 * Keeps the replicate trees of little bootstraps by subsample and turns them into support values
 * for the nodes of one tree. Each subsample record holds its own partition table and trees;
 * replicates go in through AddReplicate, Finalize counts how often each node's partition occurs,
 * and the calculator then takes the mean and median over the subsamples. Those values are computed
 * on first request and cached under FValuesComputed, which changes to the samples clear. Finalize
 * must come before the values are read, because a record without a finalised tree reports 0. The
 * precision methods resample the stored trees instead and leave the cache alone.
 */
#include "mlanalysis/lbs_calculator.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/errors.h"
#include "common/stat_functions.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Slack for comparing floating-point values with a threshold, so that one that should equal it is
// not lost to rounding.
constexpr double LbsCalcEps = 1e-12;

// Median of the values that reach Cutoff (0 when none); the mean of the two
// middle ones for an even count. Values is reordered.
long double LbsMedianAtLeast(std::vector<long double>& Values, long double Cutoff) {
  // Only the part before End holds valid values after remove_if, so the sort and the median stop
  // there. With a cutoff of 10, the values 3, 12, 20 and 9 leave 12 and 20, and the result is 16.
  auto End = std::remove_if(Values.begin(), Values.end(),
                            [Cutoff](long double v) { return v < Cutoff && std::fabs(v - Cutoff) > LbsCalcEps; });
  const size_t m = static_cast<size_t>(End - Values.begin());
  if (m == 0) return 0.0L;
  std::sort(Values.begin(), End);
  return m % 2 ? Values[m / 2] : (Values[m / 2 - 1] + Values[m / 2]) / 2.0L;
}

long double LbsMeanOf(const std::vector<long double>& Values) {
  if (Values.empty()) return 0.0L;
  long double s = 0;
  for (long double v : Values) s += v;
  return s / Values.size();
}

}  // namespace

// Rounds halves up for positive input: 2.5 gives 3 and 2.4 gives 2. A fraction within LbsCalcEps
// below one half also goes up. Negative input is cut toward zero.
int32_t LbsCustomRound(double x) {
  const double i = std::trunc(x);
  const double f = x - i;
  if (f < 0.5 && std::fabs(f - 0.5) > LbsCalcEps) return static_cast<int32_t>(i);
  return static_cast<int32_t>(i) + 1;
}

// ---- one subsample ----

TLittleBootstrapSubSampleData::TLittleBootstrapSubSampleData(std::unique_ptr<TPartitionList> PartitionList,
                                                             int32_t SampleIndex, std::mt19937& Random,
                                                             std::optional<std::seed_seq::result_type> Seed)
    : FRandom(Random), FPartitionList(std::move(PartitionList)), FSampleIndex(SampleIndex) {
  // With a seed, the record gets a generator whose start depends only on the seed and the sample
  // number, not on how much other subsamples have drawn. It has to exist before NewEngine runs,
  // which calls DrawRandom.
  if (Seed) {
    std::seed_seq Seq{*Seed, static_cast<std::seed_seq::result_type>(SampleIndex)};
    FOwnRandom = std::make_unique<std::mt19937>(Seq);
  }
  FEngine = NewEngine();
}

// OnLog is handed over when the engine is made, so a handler set on the record later reaches only
// engines created after that.
std::unique_ptr<TBootstrapSubsampleUpsample> TLittleBootstrapSubSampleData::NewEngine() {
  auto E = std::make_unique<TBootstrapSubsampleUpsample>(FSampleIndex, DrawRandom());
  if (OnLog) E->OnLog = OnLog;
  return E;
}

void TLittleBootstrapSubSampleData::InitSubsampleData(const TStringList& Seqs, int32_t NumSitePatterns,
                                                      double PercentSites) {
  // Starting from a new engine discards the sites and tables of the previous subsample.
  // PercentSites is a percentage, so 5 is passed on as 0.05.
  FEngine = NewEngine();
  FEngine->BruteForceSubsample(Seqs, PercentSites / 100.0, NumSitePatterns);
}

std::unique_ptr<TStringList> TLittleBootstrapSubSampleData::GenerateFullDataSample(const TStringList& Seqs,
                                                                                   PArrayOfInt& BootTable) {
  FEngine = NewEngine();
  return FEngine->CompressDataAndUpdateBootTable(Seqs, BootTable);
}

// The result refers to the table of the current engine. InitSubsampleData and
// GenerateFullDataSample replace that engine, so a caller who needs the table longer must copy it
// first.
const PArrayOfInt& TLittleBootstrapSubSampleData::DoBruteForceUpsample(int32_t TotalFreq) {
  FEngine->BootstrapUpsample(TotalFreq);
  return FEngine->BootTable();
}

std::unique_ptr<TStringList> TLittleBootstrapSubSampleData::GetSeqDataSample() const {
  return FEngine->GetSubsampleData();
}

std::unique_ptr<TStringList> TLittleBootstrapSubSampleData::GetWeightedPatterns(const PArrayOfInt& Table,
                                                                                PArrayOfInt& Weights) const {
  return FEngine->WeightedPatterns(Table, Weights);
}

const std::vector<int32_t>& TLittleBootstrapSubSampleData::SubsampleSites() const { return FEngine->SubsampleSites(); }

// The partition table, the node records and the trees must stay in step: entry i of the last two
// describes the same replicate. The node records hold the n - 1 internal nodes, the form in which
// GetRandomSampleOfTrees feeds them to another table.
void TLittleBootstrapSubSampleData::AddReplicate(const TTreeData& Tree) {
  auto Copy = Tree.Clone();
  FPartitionList->Add(*Copy, 0.0);
  FReplicateNodeData.emplace_back(Tree.NodeArray(), Tree.NodeArray() + (Tree.NoOfOTUs() - 1));
  FReplicateTrees.push_back(std::move(Copy));
}

void TLittleBootstrapSubSampleData::KeepFirstReplicates(int32_t Count) {
  if (Count >= GetNumTrees()) return;
  FReplicateTrees.resize(static_cast<size_t>(std::max(0, Count)));
  FReplicateNodeData.resize(FReplicateTrees.size());
  // The table is emptied and refilled from the trees that remain, so its counts match them. The
  // finalised tree still carries the old counts and is dropped; GetItem gives 0 until Finalize is
  // called again.
  FPartitionList->Reset();
  for (const auto& T : FReplicateTrees) FPartitionList->Add(*T, 0.0);
  FTree.reset();
}

void TLittleBootstrapSubSampleData::Finalize(const TTreeData& Tree) {
  FTree = Tree.Clone();
  FTree->SetIsStats(true);
  const int32_t n = FTree->NoOfOTUs();
  for (int32_t i = 0; i < FTree->NumBranches(); ++i) FTree->SetStats(i, 0.0);
  // Results are written from offset n on, past the entries of the n taxa, which keep the 0 set
  // above.
  FPartitionList->Compare(FTree->NodeArray(), FTree->StatsArray() + n);
  FPartitionStrings = FPartitionList->GetPartitionStringsForTreeData(*FTree);
}

double TLittleBootstrapSubSampleData::GetItem(int32_t Index) const {
  if (!FTree || Index < 0 || Index >= FTree->NumBranches()) return 0.0;
  return FTree->GetStats(Index);
}

const TTreeData* TLittleBootstrapSubSampleData::GetReplicateTree(int32_t Index) const {
  return Index >= 0 && Index < static_cast<int32_t>(FReplicateTrees.size())
             ? FReplicateTrees[static_cast<size_t>(Index)].get()
             : nullptr;
}

std::unique_ptr<TTreeList> TLittleBootstrapSubSampleData::GetReplicatesTreeList(const TStringList& OtuNames) const {
  auto List = std::make_unique<TTreeList>();
  List->SetOTUNames(OtuNames);
  for (const auto& T : FReplicateTrees) List->Add(T->Clone());
  return List;
}

// Draws Count replicates with replacement, so one tree can be taken several times. Target is
// emptied first and stays empty when there is no valid replicate. Valid is limited by the number
// of stored trees too, which keeps each pick inside FReplicateNodeData.
void TLittleBootstrapSubSampleData::GetRandomSampleOfTrees(TPartitionList& Target, int32_t Count) {
  Target.Reset();
  const int32_t Valid = std::min(static_cast<int32_t>(GetNumValidReps()), GetNumTrees());
  if (Valid <= 0) return;
  std::uniform_int_distribution<int32_t> Pick(0, Valid - 1);
  for (int32_t k = 0; k < Count; ++k)
    Target.AddWithFreq(FReplicateNodeData[static_cast<size_t>(Pick(FRandom))].data(), 0.0, 1.0);
}

std::unique_ptr<TTreeData> TLittleBootstrapSubSampleData::GetConsensusTree() const {
  auto Tree = std::make_unique<TTreeData>(FPartitionList->NoOfOTUs(), true, false, true);
  FPartitionList->GetConsensus(*Tree);
  return Tree;
}

// ---- the calculator ----

TLittleBootstrapCalculator::TLittleBootstrapCalculator(int32_t NoOfOtus, int32_t NumSamples, int32_t RepsPerSample,
                                                       std::mt19937& Random, std::optional<uint32_t> Seed)
    : FRandom(Random),
      FSeed(Seed),
      FMedianCutoff(LbsCustomRound(RepsPerSample / 10.0)),
      FNoOfOtus(NoOfOtus),
      FMedianBootstrapValues(static_cast<size_t>(std::max(0, 2 * NoOfOtus - 2)), 0.0L),
      FAvgBootstrapValues(static_cast<size_t>(std::max(0, 2 * NoOfOtus - 2)), 0.0L),
      FNumSamples(NumSamples),
      FRepsPerSample(RepsPerSample) {
  for (int32_t i = 0; i < NumSamples; ++i) {
    // Record numbers start at 1, while the indexes taken by AddReplicate and GetItem start at 0.
    auto Rec = NewRecord(RepsPerSample, i + 1);
    // The callback holds this, so the calculator must stay at the same address while its records
    // can log.
    Rec->OnLog = [this](const std::string& Line) { UpdateLog(Line); };
    FSamples.push_back(std::move(Rec));
  }
}

std::unique_ptr<TLittleBootstrapSubSampleData> TLittleBootstrapCalculator::NewRecord(int32_t MaxTrees, int32_t Number) {
  return std::make_unique<TLittleBootstrapSubSampleData>(
      std::make_unique<TPartitionList>(FNoOfOtus, MaxTrees, false, true), Number, FRandom, FSeed);
}

void TLittleBootstrapCalculator::AddReplicate(const TTreeData& Tree, int32_t SampleIndex) {
  if (SampleIndex < 0 || SampleIndex >= Count())
    throw EZovaError(
        fmt::format("Application error - index out of bounds. Accessing index {} when there are only {} elements",
                    SampleIndex, Count()));
  FSamples[static_cast<size_t>(SampleIndex)]->AddReplicate(Tree);
  FValuesComputed = false;
}

// The returned pointer is not owning. It survives further additions, because the vector moves only
// the unique_ptr, but not the removal of the record by PrepareToComputePartialResult, KeepPlan or
// Clear.
TLittleBootstrapSubSampleData* TLittleBootstrapCalculator::AddSubsample(int32_t MaxTrees) {
  FSamples.push_back(NewRecord(MaxTrees, Count() + 1));
  FNumSamples = Count();
  FValuesComputed = false;
  return FSamples.back().get();
}

TLittleBootstrapSubSampleData* TLittleBootstrapCalculator::GetItem(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FSamples[static_cast<size_t>(Index)].get() : nullptr;
}

void TLittleBootstrapCalculator::SetRepsPerSample(int32_t Value) {
  if (Value == FRepsPerSample) return;
  FRepsPerSample = Value;
  // The cutoff is a tenth of the replicates and has to follow their number: 25 replicates give
  // 2.5, rounded to 3.
  FMedianCutoff = LbsCustomRound(Value / 10.0);
}

void TLittleBootstrapCalculator::Finalize(const TTreeData& Tree) {
  for (auto& S : FSamples) S->Finalize(Tree);
}

void TLittleBootstrapCalculator::ComputeLittleBootstrapValues() {
  if (FSamples.empty()) return;
  // Only the leading subsamples that hold trees contribute.
  int32_t m = 0;
  for (const auto& S : FSamples)
    if (S->GetNumTrees() > 0) ++m;
  const int32_t n = FNoOfOtus;
  std::vector<long double> Values;
  // Covers the internal nodes below the root, n to 2n - 3. The entries of the taxa keep their
  // initial 0.
  for (int32_t v = n; v <= 2 * n - 3; ++v) {
    Values.clear();
    for (int32_t s = 0; s < m; ++s) Values.push_back(FSamples[static_cast<size_t>(s)]->GetItem(v));
    // The mean must be taken first, since LbsMedianAtLeast reorders Values and leaves no usable
    // values in the part it rejects.
    FAvgBootstrapValues[static_cast<size_t>(v)] = LbsMeanOf(Values);
    FMedianBootstrapValues[static_cast<size_t>(v)] = LbsMedianAtLeast(Values, FMedianCutoff);
  }
  FValuesComputed = true;
}

void TLittleBootstrapCalculator::EnsureValues() {
  if (!FValuesComputed) ComputeLittleBootstrapValues();
}

TArrayOfExt TLittleBootstrapCalculator::GetMedianBootstrapValues() {
  EnsureValues();
  return FMedianBootstrapValues;
}

// Element k belongs to node n + k; the slice holds n - 2 values and leaves out the taxa and the
// root.
TArrayOfExt TLittleBootstrapCalculator::GetInternalNodeMedianBootstrapValues() {
  EnsureValues();
  return TArrayOfExt(FMedianBootstrapValues.begin() + FNoOfOtus, FMedianBootstrapValues.begin() + 2 * FNoOfOtus - 2);
}

TArrayOfExt TLittleBootstrapCalculator::GetInternalNodeAvgBootstrapValues() {
  EnsureValues();
  return TArrayOfExt(FAvgBootstrapValues.begin() + FNoOfOtus, FAvgBootstrapValues.begin() + 2 * FNoOfOtus - 2);
}

// Estimates how much the support values vary by resampling on two levels. Each iteration picks
// FNumSamples subsamples with replacement, redraws the replicates inside each pick, and reduces
// the resulting fractions to one value per node. The spread of those values over the iterations,
// times 100, is the result. Tree must already carry its support values, as they are read at the
// end; the counting is done on the copy W.
TArrayOfExt TLittleBootstrapCalculator::ComputeBootstrapPrecisionFromSubsamples(const TTreeData& Tree,
                                                                                int32_t NumIterations, bool UseMean) {
  const int32_t n = FNoOfOtus;
  const size_t Internal = static_cast<size_t>(std::max(0, n - 2));
  auto W = Tree.Clone();
  W->SetIsStats(true);
  std::vector<TArrayOfExt> PerNode(Internal);  // iteration values of node n + k
  std::vector<std::vector<long double>> Lists(Internal);
  TPartitionList Table(n, 0, false, false);
  std::uniform_int_distribution<int32_t> PickSample(0, std::max(0, Count() - 1));
  for (int32_t j = 0; j < NumIterations; ++j) {
    for (int32_t t = 0; t < FNumSamples && Count() > 0; ++t) {
      TLittleBootstrapSubSampleData& S = *FSamples[static_cast<size_t>(PickSample(FRandom))];
      const double Valid = S.GetNumValidReps();
      S.GetRandomSampleOfTrees(Table, static_cast<int32_t>(Valid));
      for (int32_t v = n; v < 2 * n - 2; ++v) W->SetStats(v, 0.0);
      Table.Compare(W->NodeArray(), W->StatsArray() + n);
      // Counts become fractions of the valid replicates: a partition found in 45 of 50 gives 0.9.
      // A subsample without valid replicates contributes 0 and avoids a division by zero.
      for (size_t k = 0; k < Internal; ++k)
        Lists[k].push_back(Valid > 0 ? W->GetStats(n + static_cast<int32_t>(k)) / Valid : 0.0);
    }
    for (size_t k = 0; k < Internal; ++k) {
      // The lists hold fractions here, so the cutoff is 0.1, where ComputeLittleBootstrapValues
      // compares counts with a tenth of the replicates.
      PerNode[k].push_back(UseMean ? LbsMeanOf(Lists[k]) : LbsMedianAtLeast(Lists[k], 0.1L));
      Lists[k].clear();
    }
  }
  TArrayOfExt Precision(Internal, 0.0L);
  for (size_t k = 0; k < Internal; ++k)
    Precision[k] = 100.0 * ComputeBootstrapStdDev(Tree.GetStats(n + static_cast<int32_t>(k)), PerNode[k]);
  return Precision;
}

// Unlike the subsample version, each pick adds just the first replicate of a subsample, and the
// picks of one iteration are pooled in a single table. An iteration therefore gives one fraction
// per node directly, with no mean or median over subsamples.
TArrayOfExt TLittleBootstrapCalculator::ComputeBootstrapPrecisionFromAllReps(const TTreeData& Tree,
                                                                             int32_t NumIterations, bool UseMean) {
  const int32_t n = FNoOfOtus;
  const size_t Internal = static_cast<size_t>(std::max(0, n - 2));
  // The counts of each resample go into a copy: the caller's tree is the
  // result the user sees.
  auto W = Tree.Clone();
  W->SetIsStats(true);
  std::vector<TArrayOfExt> PerNode(Internal);
  TPartitionList P(n, 0, false, false);
  std::uniform_int_distribution<int32_t> PickSample(0, std::max(0, Count() - 1));
  for (int32_t j = 0; j < NumIterations; ++j) {
    for (int32_t t = 0; t < FNumSamples && Count() > 0; ++t) {
      const TTreeData* First = FSamples[static_cast<size_t>(PickSample(FRandom))]->GetReplicateTree(0);
      if (First) P.AddWithFreq(First->NodeArray(), 0.0, 1.0);
    }
    for (int32_t v = n; v < 2 * n - 2; ++v) W->SetStats(v, 0.0);
    P.Compare(W->NodeArray(), W->StatsArray() + n);
    for (size_t k = 0; k < Internal; ++k) {
      long double v = FNumSamples > 0 ? W->GetStats(n + static_cast<int32_t>(k)) / FNumSamples : 0.0L;
      // With a single value per node, the median with a cutoff comes down to this: below 0.1 it
      // counts as 0, otherwise it stays as it is.
      if (!UseMean && v < 0.1L && std::fabs(v - 0.1L) > LbsCalcEps) v = 0.0L;
      PerNode[k].push_back(v);
    }
    // P collects over all picks of an iteration, so it must be emptied here or the next iteration
    // would count these trees again.
    P.Reset();
  }
  TArrayOfExt Precision(Internal, 0.0L);
  for (size_t k = 0; k < Internal; ++k) Precision[k] = 100.0L * CustomStdDev(PerNode[k]);
  return Precision;
}

// A partial result needs at least five subsamples with ten valid replicates each.
// PrepareToComputePartialResult applies the same limit of ten and removes the others.
bool TLittleBootstrapCalculator::CanComputePartialResult() const {
  if (Count() < 5) return false;
  int32_t Complete = 0;
  for (const auto& S : FSamples)
    if (S->GetNumValidReps() >= 10.0 - LbsCalcEps) ++Complete;
  return Complete >= 5;
}

void TLittleBootstrapCalculator::PrepareToComputePartialResult() {
  // Walks backwards so that an erase shifts only records already examined.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (FSamples[static_cast<size_t>(i)]->GetNumValidReps() < 10.0 - LbsCalcEps) FSamples.erase(FSamples.begin() + i);
  FNumSamples = Count();
  FValuesComputed = false;
}

// Looks for the plan with the most replicates in total that the leading subsamples can fill
// evenly. Valid counts of 10, 10, 8 and 3 with minimums of 2 and 2 give totals of 20, 24 and 12
// for two, three and four subsamples, so the answer is {3, 8}. {0, 0} means that no plan meets the
// minimums.
std::pair<int32_t, int32_t> TLittleBootstrapCalculator::LargestCompletePlan(int32_t MinSamples, int32_t MinReps) const {
  std::pair<int32_t, int32_t> Best{0, 0};
  // The first S subsamples can hold R each for R up to the least of them.
  int32_t Least = INT32_MAX;
  for (int32_t S = 1; S <= Count(); ++S) {
    Least = std::min(Least, static_cast<int32_t>(FSamples[static_cast<size_t>(S - 1)]->GetNumValidReps()));
    if (S < MinSamples || Least < MinReps) continue;
    // The product is formed in 64 bits so it cannot overflow. On a tie >= prefers the later plan,
    // the one with more subsamples.
    if (int64_t{S} * Least >= int64_t{Best.first} * Best.second) Best = {S, Least};
  }
  return Best;
}

// Cuts the samples down to a plan such as LargestCompletePlan returns. Records that lose
// replicates also lose their finalised tree, so Finalize has to run again before support values
// are read.
void TLittleBootstrapCalculator::KeepPlan(int32_t Samples, int32_t Reps) {
  if (Count() > Samples) FSamples.resize(static_cast<size_t>(std::max(0, Samples)));
  for (auto& S : FSamples) S->KeepFirstReplicates(Reps);
  FNumSamples = Count();
  SetRepsPerSample(Reps);
  FValuesComputed = false;
}

int32_t TLittleBootstrapCalculator::GetNumCompletedReplicates() const {
  int32_t Sum = 0;
  for (const auto& S : FSamples) Sum += static_cast<int32_t>(std::nearbyint(S->GetNumValidReps()));
  return Sum;
}

int32_t TLittleBootstrapCalculator::GetMeanSitePatternsPerSample() const {
  if (FSamples.empty()) return 0;
  double Sum = 0;
  for (const auto& S : FSamples) Sum += S->GetNumPatternsInSubsample();
  // In the default rounding mode nearbyint takes halves to the even number, so a mean of 2.5 gives
  // 2, where LbsCustomRound would give 3.
  return static_cast<int32_t>(std::nearbyint(Sum / Count()));
}

std::unique_ptr<TTreeData> TLittleBootstrapCalculator::GetConsensusTreeForSubsample(int32_t Index) const {
  const TLittleBootstrapSubSampleData* S = GetItem(Index);
  return S ? S->GetConsensusTree() : nullptr;
}

void TLittleBootstrapCalculator::Clear() {
  // Destroys the records and their trees, so pointers obtained from GetItem or AddSubsample end
  // here. FNumSamples keeps its value; the precision loops test Count() as well and pick nothing.
  FSamples.clear();
  FValuesComputed = false;
}

}  // namespace zova
