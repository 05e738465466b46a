// The density sampler: one anchored time tree per replicate, draws
// repaired along the tree, the same numbers on any number of threads, a
// clear error for draws that cannot agree, and a Stop that stops.

#include "divtime/density_sampler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/errors.h"
#include "divtime_test_support.h"
#include "trees/calibration_records.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

using namespace divtime_test;

struct TRun {
  TTreeList Trees;
  TCalibrations List;
  explicit TRun(const std::vector<std::string>& Lines) {
    EXPECT_TRUE(Trees.ImportFromNewick(ReadFixture("rtree_30.nwk")));
    Trees.MarkTaxonAsOutgroupMember("OUT");
    List.NumTaxa = Trees.OTUNameList().Count();
    EXPECT_TRUE(List.LoadFromList(TStringList(Lines)));
    Trees.ResolveCalibrationTimeNames(List);
  }
  std::unique_ptr<TCalibrationDensitySampler> Sampler(int32_t Samples) {
    auto S = std::make_unique<TCalibrationDensitySampler>(List, *Trees.Items(0), Trees.OTUNameList(), true);
    S->NumSamples = Samples;
    return S;
  }
};

const std::vector<std::string> Densities{
    "!MRCA='young' TaxonA='t19' TaxonB='t3' Distribution=normal mean=30 stddev=2;",
    "!IngroupRoot MinTime=90 MaxTime=110;"};

TEST(DensitySampler, ReplicatesStayInTheirDrawsAndDoNotDependOnTheThreads) {
  std::vector<std::vector<long double>> Times;
  for (int32_t Threads : {1, 3}) {
    TRun R(Densities);
    auto S = R.Sampler(300);
    std::vector<int32_t> Percents;
    S->CheckCancel = [&](int32_t p, const std::string& Row, const std::string& Text) {
      EXPECT_EQ(Row, "Status");
      EXPECT_EQ(Text, "Computing Velocron Density Trees");
      Percents.push_back(p);
      return false;
    };
    ASSERT_TRUE(S->DoSampling());
    ASSERT_TRUE(S->DoVelocron(*R.Trees.Items(0), 20, Threads));
    const TCalibrationTime& Young = *R.List.GetCalibration(0);
    // The ingroup root's bounds hold in every replicate (its node is the
    // ingroup's root, not a tip).
    const TCalibrationTime& Root = *R.List.GetCalibration(1);
    for (int32_t r = 0; r < 300; r += 37) {
      EXPECT_GE(Root.GetSamplingDivTime(r), 90 - 1e-6) << r;
      EXPECT_LE(Root.GetSamplingDivTime(r), 110 + 1e-6) << r;
    }
    std::vector<long double> T;
    for (int32_t r = 0; r < 300; ++r) {
      T.push_back(Young.GetSamplingDivTime(r));
      EXPECT_GE(T.back(), Young.GetSamplingMinTime(r) - 1e-6) << r;
      EXPECT_LE(T.back(), Young.GetSamplingMaxTime(r) + 1e-6) << r;
    }
    Times.push_back(T);
    // Each replicate's times are those of a full anchoring on its draws.
    for (int32_t r = 0; r < 300; r += 29) {
      TDivTimesArray Min, Max;
      R.List.PrepareSamplingDivTimeArrays(Min, Max, R.Trees.OTUNameList().Count(), true, r);
      TVelocronComputer E;
      E.ComputeDensityDistributionTree(*R.Trees.Items(0), Min, Max, 20);
      for (int32_t i = 0; i < R.List.Count(); ++i) {
        const TCalibrationTime& c = *R.List.GetCalibration(i);
        EXPECT_NEAR(c.GetSamplingDivTime(r), E.DivTime(c.GetVelocronTreeIndex()), 1e-9) << r;
      }
    }
    // Progress is reported before the first replicate of the reporting
    // thread; other threads may have finished some by then, so beyond one
    // thread only the order and the range are fixed.
    ASSERT_FALSE(Percents.empty());
    if (Threads == 1) {
      EXPECT_EQ(Percents.front(), 0);
    }
    EXPECT_GE(Percents.front(), 0);
    EXPECT_LE(Percents.back(), 100);
    for (size_t i = 1; i < Percents.size(); ++i) EXPECT_GE(Percents[i], Percents[i - 1]);
    // The finalized interval lies inside the sampled times.
    const TCalibrationDensity* D = Young.GetCalibrationDensity();
    ASSERT_NE(D, nullptr);
    EXPECT_LT(D->MinTime(), D->MaxTime());
    EXPECT_GT(D->MinTime(), 20);
    EXPECT_LT(D->MaxTime(), 40);
  }
  EXPECT_EQ(Times[0], Times[1]);
}

TEST(DensitySampler, DrawsThatCannotAgreeAreRefusedWithTheirNodes) {
  TRun R({"!MRCA='old' TaxonA='t19' TaxonB='t1' MaxTime=10;", "!MRCA='young' TaxonA='t19' TaxonB='t3' MinTime=20;"});
  const int32_t Old = R.List.GetCalibration(0)->GetVelocronTreeIndex();
  const int32_t Young = R.List.GetCalibration(1)->GetVelocronTreeIndex();
  auto S = R.Sampler(5);
  try {
    S->DoSampling();
    ADD_FAILURE();
  } catch (const EZovaError& E) {
    EXPECT_EQ(std::string(E.what()),
              "calibration sampling failed because after 1000 attempts, the max time for ancestral node " +
                  std::to_string(Old) + " is less than the min time for descendant node " + std::to_string(Young));
  }
}

TEST(DensitySampler, AStopEndsTheReplicates) {
  // The answer of the progress callback, and a Stop from another thread.
  TRun R(Densities);
  auto S = R.Sampler(10000);
  ASSERT_TRUE(S->DoSampling());
  S->CheckCancel = [](int32_t, const std::string&, const std::string&) { return true; };
  const TCalibrationDensity& D = *R.List.GetCalibration(0)->GetCalibrationDensity();
  const double Min = D.MinTime(), Max = D.MaxTime();
  EXPECT_FALSE(S->DoVelocron(*R.Trees.Items(0), 20, 2));
  // A stopped run finalizes nothing.
  EXPECT_EQ(D.MinTime(), Min);
  EXPECT_EQ(D.MaxTime(), Max);

  // A Stop from another thread while the replicates run: the first
  // report after 100 replicates waits for it.
  TRun R2(Densities);
  auto S2 = R2.Sampler(10000);
  ASSERT_TRUE(S2->DoSampling());
  std::atomic<bool> Asked{false};
  S2->CheckCancel = [&](int32_t Percent, const std::string&, const std::string&) {
    if (Percent >= 1) {
      Asked = true;
      while (!S2->Cancelled()) std::this_thread::yield();
    }
    return false;
  };
  std::thread Stopper([&] {
    while (!Asked) std::this_thread::yield();
    S2->Cancel();
  });
  EXPECT_FALSE(S2->DoVelocron(*R2.Trees.Items(0), 20, 1));
  Stopper.join();
  // The last replicates never ran.
  EXPECT_EQ(R2.List.GetCalibration(0)->GetSamplingDivTime(9999), 0);
}

}  // namespace
}  // namespace zova
