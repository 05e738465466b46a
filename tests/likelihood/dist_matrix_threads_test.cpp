// Distance matrices over worker threads: the pair ranges, the same matrix
// with any number of threads as in one pass, surplus threads, pairs with too
// few sites, errors and cancellation handed back to the caller.

#include "likelihood/dist_matrix_threads.h"

#include <gtest/gtest.h>

#include <thread>

#include "common/errors.h"
#include "common/string_list.h"
#include "likelihood/aa_empirical_model.h"
#include "likelihood/distance_fixtures.h"
#include "likelihood/hky_model.h"

namespace zova {
namespace {

// Splits the sequence pairs of a distance matrix over worker threads and checks that the caller
// sees the same outcome as without the split. The first test fixes the split itself, and the
// second compares threaded runs with one direct pass over the pairs. The last two follow pairs
// without a distance, exceptions and a cancel request back to the caller.
TEST(DistMatrixThreads, RangesCoverThePairsInOrder) {
  struct {
    int32_t P, T;
    // Both ends are inclusive, and the first P % T threads take one extra pair: 10 pairs over 3
    // threads give 4, 3 and 3. A thread without work gets To = From - 1, such as {2, 1}, so a
    // From..To loop does not run.
    std::vector<std::pair<int32_t, int32_t>> Want;
  } const Cases[] = {{10, 3, {{0, 3}, {4, 6}, {7, 9}}},
                     {10, 1, {{0, 9}}},
                     {6, 4, {{0, 1}, {2, 3}, {4, 4}, {5, 5}}},
                     {2, 4, {{0, 0}, {1, 1}, {2, 1}, {2, 1}}},
                     {0, 2, {{0, -1}, {0, -1}}}};
  for (const auto& c : Cases)
    for (int32_t t = 0; t < c.T; ++t) {
      int32_t From, To;
      DistMatrixPairRange(c.P, c.T, t, From, To);
      EXPECT_EQ(std::make_pair(From, To), c.Want[static_cast<size_t>(t)]) << c.P << " pairs, thread " << t;
    }
}

TEST(DistMatrixThreads, AnyNumberOfThreadsGivesTheSameMatrix) {
  const test::TMCLFixture f = test::ReadMCLFixture();
  THKYModel m(0.0L, false, 4);
  m.SetParamsFromSeqs(f.Seqs);
  const int32_t n = f.Seqs.Count();
  PDistanceMatrix One = CreateDistanceMatrix(n);
  m.SetSiteCover(f.Seqs);
  // The last index is inclusive too: 4 sequences have 6 pairs, numbered 0 to 5.
  ASSERT_TRUE(m.ComputeDistMatrixCustom(f.Seqs, One, true, 0, n * (n - 1) / 2 - 1));
  for (int32_t T : {1, 2, 4, 20}) {
    PDistanceMatrix D = CreateDistanceMatrix(n);
    TComputeDistMatrixThread c(f.Seqs, m, D, true);
    c.NoOfThreads = T;
    EXPECT_EQ(c.Execute(), 0);
    EXPECT_EQ(c.ThreadStatus(), std::vector<int32_t>(static_cast<size_t>(T), 1));
    // Exact equality, without a tolerance, over both triangles and the diagonal: a cell may not
    // depend on which thread filled it.
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) EXPECT_EQ(D[i][j], One[i][j]) << T << " threads " << i << "," << j;
  }
  PDistanceMatrix D = CreateDistanceMatrix(n);
  EXPECT_TRUE(ComputeDistanceMatrix(m, f.Seqs, D, true));
  EXPECT_GT(D[1][0], 0.0);
}

TEST(DistMatrixThreads, PairsWithTooFewSites) {
  const TStringList Seqs{"ARNDCQEGHILKMFPSTVYA", "ARNDCQEGHILKMFPSTWYA", "ARNDC---------------",
                         "ARNDCQEGHILKMFPSTVYW"};
  TWAGModel m(0.0L, false, false, 1);
  PDistanceMatrix D = CreateDistanceMatrix(4);
  TComputeDistMatrixThread c(Seqs, m, D, false);
  m.SetSiteCover(Seqs);
  c.NoOfThreads = 3;  // pairs 0-1, 2-3, 4-5: the short sequence is in pairs 1, 2 and 5
  EXPECT_EQ(c.Execute(), -1);
  // Pairs run row by row below the diagonal: (1,0), (2,0), (2,1), (3,0), (3,1), (3,2). Sequence 2
  // therefore puts one failing pair in each thread's range.
  EXPECT_EQ(c.ThreadStatus(), (std::vector<int32_t>{-1, -1, -1}));
  EXPECT_EQ(D[2][0], -1.0);
  EXPECT_EQ(D[0][2], -1.0);
  // Pair 0 shares its thread with failing pair 1 and still gets its distance, from the single V/W
  // difference.
  EXPECT_GT(D[1][0], 0.0);
}

TEST(DistMatrixThreads, ErrorsAndCancelReachTheCaller) {
  const test::TMCLFixture f = test::ReadMCLFixture();
  THKYModel m(0.0L, false, 1);
  m.SetParamsFromSeqs(f.Seqs);
  m.SetNoOfThreads(3);
  const int32_t n = f.Seqs.Count();
  PDistanceMatrix D = CreateDistanceMatrix(n);
  // A site-weight table shorter than the sequences fails in every thread.
  PArrayOfInt Short(5, 1);
  m.SetBootTable(&Short);
  EXPECT_THROW(ComputeDistanceMatrix(m, f.Seqs, D, false), EZovaError);
  // The model was given a pointer to the local table, so it is detached before the remaining
  // calls.
  m.SetBootTable(nullptr);

  m.SetCancelled(true);
  // A try block rather than EXPECT_THROW, because the message is checked as well as the type.
  try {
    ComputeDistanceMatrix(m, f.Seqs, D, false);
    FAIL();
  } catch (const EAbort& e) {
    EXPECT_EQ(std::string(e.what()), "user cancelled");
  }
  m.SetCancelled(false);
  // The same model and matrix work again after both failures.
  EXPECT_TRUE(ComputeDistanceMatrix(m, f.Seqs, D, false));
}

}  // namespace
}  // namespace zova
