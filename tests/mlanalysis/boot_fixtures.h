#pragma once
// A whole ML bootstrap run on a fixture alignment (tree searches included)
// and its comparison with IQ-TREE 2's supports of the same data and model
// (tests/fixtures/mlanalysis, made by make_iqtree_bootstrap.sh, 100
// replicates), for the tests and the bootstrap benchmark.
//
// Both supports are binomial estimates, so a branch is compared in standard
// errors of their difference. A branch of IQ-TREE's tree with length 0 (its
// minimum, 1e-6) is one no site supports: both programs' supports of it tell
// how each resolves a multifurcation, not what the data say, so it is marked.

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/string_list.h"
#include "data/data_services.h"
#include "mlanalysis/ml_bootstrap_thread.h"
#include "mlanalysis/search_fixtures.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova::test {

// A fixture file below tests/fixtures: "mlanalysis/x.nwk".
inline std::string BootFixture(const std::string& Name) { return std::string(ZOVA_TEST_DATA_DIR) + "/" + Name; }

class TQuietBootProgress : public IRuntimeProgress {
 public:
  explicit TQuietBootProgress(TAnalysisInfo* Info) : FInfo(Info) {}
  void SetProgress(int32_t) override {}
  void UpdateRunStatusInfo(const std::string&, const std::string&) override {}
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override {}
  void Hide() override {}
  TAnalysisInfo* GetAnalysisInfo() const override { return FInfo; }

 private:
  TAnalysisInfo* FInfo;
};

inline void ReadBootFasta(const std::string& File, TStringList& Names, TStringList& Seqs) {
  std::ifstream In(BootFixture(File));
  std::string Line;
  std::vector<std::string> Rows;
  while (std::getline(In, Line)) {
    if (Line.empty()) continue;
    if (Line[0] == '>') {
      Names.Add(Line.substr(1));
      Rows.emplace_back();
    } else if (!Rows.empty()) {
      Rows.back() += Line;
    }
  }
  for (const std::string& r : Rows) Seqs.Add(r);
}

// One bootstrap run: Model "HKY+G4" or "GTR+G4"; StartTree the initial-tree
// method of the replicates' searches (0 neighbor-joining, 4 the default);
// Rearrangement 1 nearest-neighbour interchanges, 3 or 5 the fast or
// extensive rearrangements. KeepTopologies: the partition list keeps the
// replicates' topologies (ExtractTreeData).
struct TBootRun {
  TBootRun(const std::string& Fasta, const std::string& Model, int32_t Reps, int32_t Threads, uint64_t Seed,
           int32_t StartTree, int32_t Rearrangement = 1, bool KeepTopologies = false)
      : Reps(Reps) {
    ReadBootFasta(Fasta, Names, Seqs);
    Run(Model, Threads, Seed, StartTree, Rearrangement, KeepTopologies);
  }
  // The same on data made by the test.
  TBootRun(const TStringList& DataNames, const TStringList& DataSeqs, const std::string& Model, int32_t Reps,
           int32_t Threads, uint64_t Seed, int32_t StartTree)
      : Reps(Reps), Names(DataNames), Seqs(DataSeqs) {
    Run(Model, Threads, Seed, StartTree, 1, false);
  }
  void Run(const std::string& Model, int32_t Threads, uint64_t Seed, int32_t StartTree, int32_t Rearrangement,
           bool KeepTopologies) {
    const int32_t n = Seqs.Count();
    Info.MyDistPack = GammaModelPack(Model);
    Info.MyTreePack = std::make_unique<TTreePack>();
    if (Rearrangement == 3) Info.MyTreePack->AddType(ttSPRFast);
    if (Rearrangement == 5) Info.MyTreePack->AddType(ttSPRExtensive);
    Info.MyInitialTreeMethod = StartTree;
    Info.MySeqStrings = &Seqs;
    Info.MyOtuNames.Assign(Names);
    Info.NoOfSeqs = n;
    Info.NoOfSites = static_cast<int32_t>(Seqs[0].size());
    Info.NumberOfThreads = Threads;
    Info.AnalysisSummary = std::make_unique<TBasicAnalysisSummary>();
    Info.MyBootPartitionList = std::make_unique<TPartitionList>(n, KeepTopologies ? Reps : 0, false, false);
    TQuietBootProgress Progress(&Info);
    TBootstrapMLThread Thread(nullptr);
    Thread.FreeOnTerminate = false;
    Thread.SetProgressDlg(&Progress);
    Thread.Replicates.PartitionList = Info.MyBootPartitionList.get();
    Thread.Replicates.NoOfBootReps = Reps;
    Thread.Seed = Seed;
    Thread.Start();
    Thread.WaitFor();
    Info.MySeqStrings = nullptr;
    Success = Thread.IsSuccess;
    Log = Thread.GetLogText();
  }
  // How many replicates hold each split of Tree (one entry per internal node).
  std::vector<double> Counts(const TTreeData& Tree) const {
    std::vector<double> c(static_cast<size_t>(Tree.NoOfOTUs()), 0.0);
    Info.MyBootPartitionList->Compare(Tree.NodeArray(), c.data());
    return c;
  }
  int32_t Reps;
  TStringList Names, Seqs;
  TAnalysisInfo Info;
  bool Success = false;
  std::string Log;
};

inline std::unique_ptr<TTreeList> ReadBootTrees(const std::string& File, const TStringList& Names) {
  std::ifstream In(BootFixture(File));
  std::stringstream Text;
  Text << In.rdbuf();
  auto Trees = std::make_unique<TTreeList>();
  if (!In || !Trees->ImportFromNewick(Text.str(), &Names)) return nullptr;
  return Trees;
}

// One branch of IQ-TREE's tree: both supports in percent, the standard error
// of their difference (IQ-TREE's support as the proportion, p(1-p) at least
// 0.01) and the difference in those errors.
struct TBootBranch {
  int32_t Node = 0;
  double Ours = 0, IqTree = 0, SE = 0, Z = 0;
  bool ZeroLength = false;
};

// The branches of IQ-TREE's tree in IqFile that carry a support; empty when
// the file cannot be read.
inline std::vector<TBootBranch> CompareWithIqTree(const TBootRun& Run, const std::string& IqFile) {
  std::vector<TBootBranch> Branches;
  auto Iq = ReadBootTrees(IqFile, Run.Names);
  if (!Iq) return Branches;
  const TTreeData& T = *(*Iq)[0];
  const int32_t n = T.NoOfOTUs();
  const std::vector<double> Ours = Run.Counts(T);
  for (int32_t k = 0; k < n - 2; ++k) {
    TBootBranch b;
    b.Node = n + k;
    b.IqTree = T.GetStats(n + k);
    if (b.IqTree <= 0) continue;  // the root's own side of a resolved trifurcation
    b.Ours = 100 * Ours[static_cast<size_t>(k)] / Run.Reps;
    const double p = b.IqTree / 100;
    b.SE = 100 * std::sqrt(std::max(p * (1 - p), 0.01) * (1.0 / Run.Reps + 1.0 / 100));
    b.Z = (b.Ours - b.IqTree) / b.SE;
    b.ZeroLength = T.isBLen() && T.GetBLen(n + k) <= 1e-5;
    Branches.push_back(b);
  }
  return Branches;
}

}  // namespace zova::test
