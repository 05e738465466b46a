// Bootstrap replicates computed by the program's distance computers: a
// replicate's site weights must give the distances of the alignment with the
// drawn columns repeated, and a bootstrap of NJ trees must run on them.

#include "distance/trees/seq_dist_replicates.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/dist_pack.h"
#include "common/char_codes.h"
#include "common/distance_matrix.h"
#include "data/data_services.h"
#include "distance/nuc_dist.h"
#include "trees/splits.h"
#include "trees/tree_data.h"

namespace zova {
namespace {

struct TReplicateAlignment {
  std::vector<std::vector<uint8_t>> Rows;
  std::vector<const uint8_t*> Pointers() const {
    std::vector<const uint8_t*> p;
    for (const auto& r : Rows) p.push_back(r.data());
    return p;
  }
};

// Taxa of Sites bases; taxa 0..3 share changes at the first quarter of sites.
TReplicateAlignment MakeReplicateAlignment(int32_t Taxa, int32_t Sites, uint32_t Seed) {
  std::mt19937 rng(Seed);
  std::uniform_int_distribution<int32_t> base(0, 3);
  std::uniform_real_distribution<double> u(0, 1);
  const char* bases = "ACGT";
  TReplicateAlignment a;
  a.Rows.assign(static_cast<size_t>(Taxa), std::vector<uint8_t>(static_cast<size_t>(Sites)));
  for (int32_t s = 0; s < Sites; ++s) {
    const int32_t ancestral = base(rng);
    for (int32_t t = 0; t < Taxa; ++t) {
      int32_t b = ancestral;
      if (s < Sites / 4 && t < 4) b = (ancestral + 1) % 4;
      if (u(rng) < 0.2) b = base(rng);
      a.Rows[static_cast<size_t>(t)][static_cast<size_t>(s)] = NucToDistMap(bases[b]);
    }
  }
  return a;
}

std::unique_ptr<TNucDist> MakeReplicateComputer(const TReplicateAlignment& A, const TDistPack& Pack) {
  auto c = std::make_unique<TNucDist>();
  c->SetDistPack(Pack);
  c->FSequences = A.Pointers();
  c->FNoOfSeqs = static_cast<int32_t>(A.Rows.size());
  c->FNoOfSites = static_cast<int32_t>(A.Rows[0].size());
  c->FNoOfThreads = 1;
  return c;
}

TDistPack ReplicatePack(std::initializer_list<TDistType> Flags, double Gamma) {
  TDistPack pack;
  for (TDistType t : Flags) pack.AddType(t);
  pack.GammaParameter = Gamma;
  return pack;
}

TEST(SeqDistReplicates, WeightsGiveTheDistancesOfTheRepeatedColumns) {
  const TReplicateAlignment a = MakeReplicateAlignment(7, 120, 11);
  // Asked with bootstrap variances, as a user may; a replicate skips them.
  const TDistPack withVar = ReplicatePack({gdOneNuc, gdPairwise, gdTamuraNei, gdGamma, gdBootstrapVar}, 0.7);
  const TDistPack plain = ReplicatePack({gdOneNuc, gdPairwise, gdTamuraNei, gdGamma}, 0.7);
  TSeqDistReplicates source(MakeReplicateComputer(a, withVar));
  ASSERT_EQ(120, source.NoOfSites());
  std::unique_ptr<IReplicateDistances> clone = source.Clone();

  std::mt19937 rng(5);
  std::uniform_int_distribution<int32_t> draw(0, 119);
  for (int32_t rep = 0; rep < 3; ++rep) {
    std::vector<int32_t> weights(120, 0);
    for (int32_t k = 0; k < 120; ++k) ++weights[static_cast<size_t>(draw(rng))];
    // The same replicate written out column by column.
    TReplicateAlignment expanded;
    expanded.Rows.resize(a.Rows.size());
    for (size_t t = 0; t < a.Rows.size(); ++t)
      for (int32_t s = 0; s < 120; ++s)
        for (int32_t w = 0; w < weights[static_cast<size_t>(s)]; ++w) expanded.Rows[t].push_back(a.Rows[t][s]);
    std::unique_ptr<TNucDist> reference = MakeReplicateComputer(expanded, plain);
    PDistanceMatrix want(7, true);
    reference->FDistMat = &want;
    reference->ComputeDistances();

    for (IReplicateDistances* s : {static_cast<IReplicateDistances*>(&source), clone.get()}) {
      PDistanceMatrix got(7, true);
      ASSERT_TRUE(s->Compute(weights, got, {}));
      for (int32_t i = 1; i < 7; ++i)
        for (int32_t j = 0; j < i; ++j) EXPECT_NEAR(want[i][j], got[i][j], 1e-12) << rep << ": " << i << "," << j;
    }
  }
}

TEST(SeqDistReplicates, AReplicateWithoutADistanceFails) {
  TReplicateAlignment a = MakeReplicateAlignment(4, 20, 3);
  TSeqDistReplicates source(MakeReplicateComputer(a, ReplicatePack({gdOneNuc, gdPairwise, gdPropDist}, 0)));
  // Taxa 0 and 1 are compared only at sites 0 and 1; weighing those out
  // leaves the pair without a comparable site.
  for (int32_t s = 2; s < 20; ++s) a.Rows[1][static_cast<size_t>(s)] = NucToDistMap('-');
  std::vector<int32_t> weights(20, 1);
  PDistanceMatrix D(4, true);
  EXPECT_TRUE(source.Compute(weights, D, {}));
  weights[0] = weights[1] = 0;
  weights[2] = 3;
  EXPECT_FALSE(source.Compute(weights, D, {}));
  EXPECT_FALSE(source.Compute(std::vector<int32_t>(19, 1), D, {})) << "weights of another length";
}

// The bootstrap's stop reaches a replicate's distances: the computer asks
// at every row of pairs, ends at the first true answer and gives no matrix.
TEST(SeqDistReplicates, AStopEndsTheReplicateAtItsNextRow) {
  TReplicateAlignment a = MakeReplicateAlignment(12, 60, 5);
  TSeqDistReplicates source(MakeReplicateComputer(a, ReplicatePack({gdOneNuc, gdPairwise, gdPropDist}, 0)));
  const std::vector<int32_t> weights(60, 1);
  PDistanceMatrix D(12, true);
  int32_t Polls = 0;
  EXPECT_TRUE(source.Compute(weights, D, [&] { return ++Polls < 0; }));
  const int32_t AllPolls = Polls;
  ASSERT_GE(AllPolls, 11) << "the rows of pairs are not polled";
  for (const int32_t StopAt : {1, 4}) {
    Polls = 0;
    EXPECT_FALSE(source.Compute(weights, D, [&] { return ++Polls >= StopAt; })) << StopAt;
    EXPECT_EQ(Polls, StopAt) << "went on after the stop";
  }
  // Stopped once, the next replicate computes in full again.
  EXPECT_TRUE(source.Compute(weights, D, {}));
}

class TReplicateQuietProgress : public IRuntimeProgress {
 public:
  void SetProgress(int32_t) override {}
  void UpdateRunStatusInfo(const std::string&, const std::string&) override {}
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  void Show() override {}
  void Hide() override {}
};

TEST(SeqDistReplicates, NJBootstrapOnTheComputersIsReproducibleOnAnyThreadCount) {
  const TReplicateAlignment a = MakeReplicateAlignment(9, 300, 21);
  const TDistPack pack = ReplicatePack({gdOneNuc, gdPairwise, gdKimura2para}, 0);
  auto run = [&](int32_t Threads) {
    TSeqDistReplicates source(MakeReplicateComputer(a, pack));
    PDistanceMatrix D(9, true);
    EXPECT_TRUE(source.Compute(std::vector<int32_t>(300, 1), D, {}));
    for (int32_t i = 0; i < 9; ++i)
      for (int32_t j = 0; j < i; ++j) D[j][i] = D[i][j];
    TTreeData tree(9, true, false, false);
    TPartitionList partitions(9, 0);
    TBootstrapNJThread thread(&tree, &D);
    thread.SetNoOfThreads(Threads);
    thread.NoOfReps = 30;
    thread.PartitionList = &partitions;
    thread.Seed = 99;
    thread.SetReplicateDistances(&source);
    TReplicateQuietProgress progress;
    thread.SetProgressDlg(&progress);
    thread.Start();
    EXPECT_EQ(0, thread.WaitFor());
    EXPECT_EQ(30, thread.Completed());
    std::vector<double> stats;
    for (int32_t i = 9; i <= 2 * 9 - 3; ++i) stats.push_back(tree.GetStats(i));
    return stats;
  };
  const std::vector<double> one = run(1);
  EXPECT_EQ(one, run(3));
  // The clade of taxa 0..3 is drawn in every replicate.
  bool full = false;
  for (double s : one) full = full || s == 30;
  EXPECT_TRUE(full);
}

}  // namespace
}  // namespace zova
