// The sweeps of the rearrangement search on whole trees: the true tree of a
// simulated alignment from wrong start trees, the same result with any number
// of workers, and stops.

#include "mlanalysis/ml_search_sweeps.h"

#include <gtest/gtest.h>

#include <atomic>

#include "common/errors.h"
#include "mlanalysis/search_fixtures.h"

namespace zova::test {
namespace {

// The likelihood of the true topology, fitted from the true tree.
double TrueTreeLnL() {
  static const double L = [] {
    TSearchCase t =
        BuildSearchCase("mlanalysis/search/simulated20.fasta", "HKY+G4", "mlanalysis/search/simulated20_true.nwk", 4);
    return static_cast<double>(t.T->LogLikelihood());
  }();
  return L;
}

// Four wrong interchanges (nearest-neighbour search) and three subtree moves
// (both searches): the sweeps reach the true tree, and the final fit its
// likelihood.
TEST(MLSearchSweeps, FindTheTrueTreeOfSimulatedData) {
  struct TCase {
    const char* Start;
    int32_t Level;
  };
  for (const TCase& k : {TCase{"nni4", 1}, TCase{"spr3", 1}, TCase{"spr3", 3}}) {
    TSearchCase c = BuildSearchCase("mlanalysis/search/simulated20.fasta", "HKY+G4",
                                    std::string("mlanalysis/search/simulated20_") + k.Start + ".nwk", 4);
    auto True = ReadSearchTree("mlanalysis/search/simulated20_true.nwk", c.Data.Names);
    const long double Start = c.T->LogLikelihood();
    TMLSearchSweeps Sweeps(*c.T, 4, SweepSettings(*c.T, k.Level));
    const int32_t s = Sweeps.Search();
    EXPECT_GE(s, 2) << k.Start;
    EXPECT_GT(c.T->LogLikelihood(), Start);
    EXPECT_EQ(RFDistance(*c.T, *True), 0.0) << k.Start << " level " << k.Level;
    // The stored value is the likelihood of the tree as it stands.
    c.T->ResetProb();
    EXPECT_NEAR(static_cast<double>(c.T->ResetL1()), static_cast<double>(c.T->LogLikelihood()), 1e-6);
    c.T->Optimize(nullptr, "", false);
    EXPECT_NEAR(static_cast<double>(c.T->LogLikelihood()), TrueTreeLnL(), 0.01) << k.Start;
  }
}

TEST(MLSearchSweeps, OneOrSeveralWorkersFindTheSameTree) {
  TSearchCase One =
      BuildSearchCase("mlanalysis/search/simulated20.fasta", "HKY+G4", "mlanalysis/search/simulated20_spr3.nwk", 1);
  TSearchCase Six =
      BuildSearchCase("mlanalysis/search/simulated20.fasta", "HKY+G4", "mlanalysis/search/simulated20_spr3.nwk", 1);
  TMLSearchSweeps A(*One.T, 1, SweepSettings(*One.T, 2));
  TMLSearchSweeps B(*Six.T, 6, SweepSettings(*Six.T, 2));
  EXPECT_EQ(A.Search(), B.Search());
  EXPECT_NEAR(static_cast<double>(One.T->LogLikelihood()), static_cast<double>(Six.T->LogLikelihood()), 1e-6);
  TTreeData D(Six.T->NoOfSeqs, true, true, false);
  Six.T->GetTreeData(D);
  EXPECT_EQ(RFDistance(*One.T, D), 0.0);
  // Every node ended its last search settled or not; the progress counts them.
  EXPECT_GE(A.GetProgress(), 0);
  EXPECT_LE(A.GetProgress(), 100);
}

// A stop asked after the first focal node drops the sweep's records and
// leaves the tree as it was; a cancelled tree makes the workers raise EAbort,
// which reaches the caller after every worker has stopped.
TEST(MLSearchSweeps, StopsLeaveTheTreeAsItWas) {
  TSearchCase c =
      BuildSearchCase("mlanalysis/search/simulated20.fasta", "HKY+G4", "mlanalysis/search/simulated20_nni4.nwk", 1);
  const long double L = c.T->LogLikelihood();
  TTreeData Before(c.T->NoOfSeqs, true, true, false);
  c.T->GetTreeData(Before);
  {
    TMLSearchSweeps Sweeps(*c.T, 3, SweepSettings(*c.T, 1));
    std::atomic<int32_t> Asked{0};
    Sweeps.CheckCancel = [&](int32_t Progress, const std::string& Status) {
      EXPECT_EQ(Progress, -1);
      EXPECT_EQ(Status, "Searching ML tree");
      return ++Asked >= 1;
    };
    EXPECT_EQ(Sweeps.Search(), 0);
    EXPECT_TRUE(Sweeps.Canceled());
    EXPECT_EQ(Asked.load(), 1);
    EXPECT_EQ(c.T->LogLikelihood(), L);
    EXPECT_EQ(RFDistance(*c.T, Before), 0.0);
  }
  {
    TMLSearchSweeps Sweeps(*c.T, 3, SweepSettings(*c.T, 1));
    int32_t Calls = 0;
    Sweeps.SubTaskCheckCancel = [&](int32_t, const std::string&) {
      if (++Calls == 2) c.T->SetCancelled(true);
      return false;
    };
    EXPECT_THROW(Sweeps.Search(), EAbort);
    EXPECT_EQ(c.T->LogLikelihood(), L);
    EXPECT_EQ(RFDistance(*c.T, Before), 0.0);
  }
}

}  // namespace
}  // namespace zova::test
