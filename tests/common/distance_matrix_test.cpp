/*
 * Checks the distance matrix routines on small hand-made tables: allocation and release, the
 * missing-value sentinel, swapping and copying, variance conversion and text output. Matrices come
 * as a lower triangle, where row i holds i + 1 cells, or as a full square, and many tests run both
 * to show that a pair reads the same either way. Fixed cell formulas or a seeded random table
 * supply the input, so each expected value can be derived from its indices. Routines taking a
 * count or a layout flag are also given ones that do not fit the matrix, and must raise
 * EZovaError.
 */
#include "common/distance_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

#include "common/errors.h"
#include "common/string_list.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// A symmetric n x n table with distinct values, for checking renumbering.
std::vector<std::vector<double>> SymmetricTable(int32_t n, std::mt19937& rng) {
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  std::vector<std::vector<double>> t(n, std::vector<double>(n));
  // Off-diagonal values lie in [0, 1) and diagonal ones are -1, -2, -3 and so on, so a diagonal
  // cell moved by mistake can't pass for a pair's value.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) t[i][j] = t[j][i] = (i == j) ? -(i + 1.0) : dist(rng);
  return t;
}

TEST(DistanceMatrix, LayoutsAllocateInitialisedRowsOfTheirLength) {
  PDistanceMatrix lower = NewDistMatrix(5, false);
  PDistanceMatrix square = NewDistMatrix(5, true);
  ASSERT_TRUE(lower.Assigned());
  // Five triangular rows take 1 + 2 + 3 + 4 + 5 = 15 cells; the square takes 5 * 5 = 25.
  EXPECT_EQ(lower.Cells().size(), 15u);
  EXPECT_EQ(square.Cells().size(), 25u);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(lower.RowLength(i), i + 1);
    EXPECT_EQ(lower.Row(i).size(), static_cast<size_t>(i + 1));
    EXPECT_EQ(square.RowLength(i), 5);
  }
  for (double v : lower.Cells()) EXPECT_EQ(v, 0.0);
  for (double v : square.Cells()) EXPECT_EQ(v, 0.0);
  // Rows are consecutive pieces of one block: writing a row's last cell does
  // not touch the next row.
  lower[2][2] = 7;
  EXPECT_EQ(lower[3][0], 0.0);
  EXPECT_EQ(&lower[3][0], &lower[2][2] + 1);
  square[1][4] = 3;
  EXPECT_EQ(square.Value(1, 4), 3);
  // Row 1 of the triangle has only two cells, so Value(1, 4) has to turn the pair round and read
  // [4][1].
  lower[4][1] = 9;
  EXPECT_EQ(lower.Value(1, 4), 9);
  EXPECT_EQ(lower.Value(4, 1), 9);

  PDistanceMatrix created = CreateDistanceMatrix(3);
  EXPECT_TRUE(created.IsSquare());
  for (double v : created.Cells()) EXPECT_EQ(v, 0.0);
}

TEST(DistanceMatrix, FreeOfNoMatrixIsHarmlessAndBadSizesRaise) {
  PDistanceMatrix none;
  EXPECT_FALSE(none);
  FreeDistMatrix(none, 4);
  DestroyDistanceMatrix(none, 4);
  EXPECT_FALSE(none.Assigned());

  PDistanceMatrix m = NewDistMatrix(3, true);
  DestroyDistanceMatrix(m, 3);
  EXPECT_FALSE(m.Assigned());
  EXPECT_TRUE(m.Cells().empty());

  EXPECT_THROW(NewDistMatrix(-1, true), EZovaError);
  // Far beyond any memory: reported, not a crash.
  EXPECT_THROW(NewDistMatrix(2000000000, true), EZovaError);
  EXPECT_THROW(NewDistArray(-2), EZovaError);
  EXPECT_EQ(NewDistArray(4), (PArrayOfDouble{0, 0, 0, 0}));

  // Routines refuse more taxa than the matrix holds instead of reading past it.
  PDistanceMatrix small = NewDistMatrix(2, false);
  PDistanceMatrix big = NewDistMatrix(4, false);
  EXPECT_THROW(CopyDistMatrix(4, big, small, false), EZovaError);
  // The count of 2 fits here, but index 2 is one past the last taxon of a two-taxon matrix.
  EXPECT_THROW(SwapDistEntries(small, 2, 0, 2), EZovaError);
  EXPECT_THROW(SwapRectDistEntries(big, 4, 0, 1), EZovaError);  // not square
  // The flag true asks for the square layout, which this triangular matrix does not have.
  EXPECT_THROW(ConvertVarToStdErrMat(small, 2, true), EZovaError);
}

TEST(DistanceMatrix, MovedAndClonedMatricesKeepTheirCells) {
  PDistanceMatrix a = NewDistMatrix(3, false);
  a[2][1] = 1.5;
  PDistanceMatrix b = std::move(a);
  EXPECT_FALSE(a.Assigned());
  EXPECT_EQ(b[2][1], 1.5);
  // A clone owns its own cells: writing 2.5 to c leaves b at 1.5, and the layout is carried over.
  PDistanceMatrix c = b.Clone();
  c[2][1] = 2.5;
  EXPECT_EQ(b[2][1], 1.5);
  EXPECT_FALSE(c.IsSquare());
}

TEST(DistanceMatrix, MissingValueSentinel) {
  EXPECT_EQ(InvalidDistValue, -214748364.0);
  uint64_t bits;
  // Copying the bytes compares the exact bit pattern without reading a double through a pointer to
  // another type.
  std::memcpy(&bits, &InvalidDistValue, sizeof bits);
  EXPECT_EQ(bits, 0xC1A9999998000000ull);
  // Anything at or below the sentinel counts as missing, so -1e12 does and -214748363.9 does not.
  // NaN compares false and is therefore not treated as missing.
  EXPECT_TRUE(IsInvalidDist(-214748364.0));
  EXPECT_TRUE(IsInvalidDist(-1e12));
  EXPECT_FALSE(IsInvalidDist(-214748363.9));
  EXPECT_FALSE(IsInvalidDist(std::nan("")));
  EXPECT_FALSE(IsInvalidDist(0.0));
}

TEST(DistanceMatrix, SwapInLowerTriangleOfFourTaxa) {
  PDistanceMatrix d = NewDistMatrix(4, false);
  // Each cell spells its own origin, e.g. 32 started in [3][2], so a misplaced value shows where
  // it came from.
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j <= i; ++j) d[i][j] = 10 * i + j;
  // After taxa 1 and 3 trade numbers, pair (2, 1) must hold what was pair (2, 3). The triangle
  // stores that as [3][2], hence 32 in [2][1].
  SwapDistEntries(d, 4, 1, 3);
  EXPECT_EQ(d[1][0], 30);  // was [3][0]
  EXPECT_EQ(d[3][0], 10);
  EXPECT_EQ(d[2][1], 32);  // was [3][2]
  EXPECT_EQ(d[3][2], 21);
  EXPECT_EQ(d[3][1], 31);  // the pair itself stays
  EXPECT_EQ(d[0][0], 0);   // row 0 untouched
  EXPECT_EQ(d[1][1], 11);  // diagonals stay
  EXPECT_EQ(d[3][3], 33);
  // Swapping a taxon with itself changes nothing.
  SwapDistEntries(d, 4, 2, 2);
  EXPECT_EQ(d[2][1], 32);
}

// Swapping is renumbering: every pair's value follows its taxa.
TEST(DistanceMatrix, SwapsRenumberTaxaInBothLayouts) {
  std::mt19937 rng(11);
  const int32_t n = 9;
  // Both orders of every pair, and a == b, are covered, so the swap can't depend on the smaller
  // index coming first.
  for (int32_t a = 0; a < n; ++a)
    for (int32_t b = 0; b < n; ++b) {
      const auto t = SymmetricTable(n, rng);
      PDistanceMatrix lower = NewDistMatrix(n, false);
      PDistanceMatrix square = NewDistMatrix(n, true);
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
          square[i][j] = t[i][j];
          if (j <= i) lower[i][j] = t[i][j];
        }
      SwapDistEntries(lower, n, a, b);
      SwapRectDistEntries(square, n, a, b);
      // The renumbering is its own inverse, so it serves for looking up old positions from new
      // ones as well as the reverse.
      auto renumbered = [&](int32_t x) { return x == a ? b : (x == b ? a : x); };
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
          if (i == j) {
            // Diagonal cells stay in place.
            EXPECT_EQ(square[i][i], t[i][i]);
            continue;
          }
          const double expected = t[renumbered(i)][renumbered(j)];
          ASSERT_EQ(square[i][j], expected) << a << " " << b << " " << i << " " << j;
          // The triangle has no cells above the diagonal, so only j < i can be compared there.
          if (j < i) {
            ASSERT_EQ(lower[i][j], expected) << a << " " << b << " " << i << " " << j;
          }
        }
    }
}

TEST(DistanceMatrix, CopiesFullOrBelowDiagonal) {
  PDistanceMatrix src = NewDistMatrix(3, false);
  PDistanceMatrix dest = NewDistMatrix(3, false);
  // Every source cell is positive and every target cell is -1, which makes a cell that was not
  // copied stand out.
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j <= i; ++j) {
      src[i][j] = 1 + 10 * i + j;
      dest[i][j] = -1;
    }
  CopyDistMatrix(3, dest, src, false);
  EXPECT_EQ(dest[2][1], 22);
  EXPECT_EQ(dest[1][0], 11);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(dest[i][i], -1);
  CopyDistMatrix(3, dest, src, true);
  // The source formula gives 1 + 10 * i + i on the diagonal, so cell [2][2] becomes 23.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(dest[i][i], 1 + 11 * i);

  // Below-diagonal copy between layouts.
  PDistanceMatrix square = NewDistMatrix(3, true);
  // Both layouts have the cells below the diagonal, so this copy works across them and leaves
  // [0][2] at 0. A full copy needs equal layouts and raises.
  CopyDistMatrix(3, square, src, false);
  EXPECT_EQ(square[2][0], 21);
  EXPECT_EQ(square[0][2], 0);
  EXPECT_THROW(CopyDistMatrix(3, square, src, true), EZovaError);

  PDistanceMatrix s2 = CreateDistanceMatrix(3);
  // With 5 above the diagonal and 21 below, the copy is shown to take both halves as they are
  // instead of mirroring one.
  square[0][2] = 5;
  CopyDistanceMatrix(square, s2, 3);
  EXPECT_EQ(s2[0][2], 5);
  EXPECT_EQ(s2[2][0], 21);
}

TEST(DistanceMatrix, VariancesBecomeStandardErrors) {
  PDistanceMatrix d = NewDistMatrix(3, false);
  d[1][0] = 0;
  d[2][0] = InvalidDistValue;
  d[2][1] = 4.0;
  d[1][1] = 9.0;
  // Only positive variances are rooted: 4 becomes 2, while zero and the sentinel stay. The
  // diagonal is set to -1 whatever it held, even the 9 in [1][1].
  ConvertVarToStdErrMat(d, 3, false);
  EXPECT_EQ(d[2][1], 2.0);
  EXPECT_EQ(d[2][0], InvalidDistValue);
  EXPECT_EQ(d[1][0], 0);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(d[i][i], -1.0);

  PDistanceMatrix s = NewDistMatrix(2, true);
  // The two halves differ on purpose, so each must be converted by itself.
  s[0][1] = 16;
  s[1][0] = 25;
  ConvertVarToStdErrMat(s, 2, true);
  EXPECT_EQ(s[0][1], 4);
  EXPECT_EQ(s[1][0], 5);
  EXPECT_EQ(s[0][0], -1.0);

  std::vector<double> values{4, -1, 0, 2.25, 9};
  // The count limits the work to the first four values, so the trailing 9 survives until the next
  // call.
  ConvertVarToStdErrArray(values, 4);
  EXPECT_EQ(values, (std::vector<double>{2, -1, 0, 1.5, 9}));
  ConvertVarToStdErrArray(values, 99);  // no further than the array
  EXPECT_EQ(values[4], 3);
}

TEST(DistanceMatrix, UserVarMatrixToFileWritesStdErrsRowByRow) {
  const fs::path file = test::ScratchDir() / "zova_uservar_test.txt";
  PDistanceMatrix d = NewDistMatrix(3, false);
  d[1][0] = 0.25;
  d[2][0] = -3;
  d[2][1] = 2;
  ASSERT_TRUE(UserVarMatrixToFile(d, file.string(), 3));
  TStringList lines;
  lines.LoadFromFile(file.string());
  ASSERT_EQ(lines.Count(), 3);
  // There is one line per pair, in the order (1,0), (2,0), (2,1). The negative variance -3 is
  // written as zero.
  EXPECT_EQ(lines[0], "0.500000");
  EXPECT_EQ(lines[1], "0.000000");
  EXPECT_EQ(lines[2], "1.414214");
  fs::remove(file);
  EXPECT_THROW(UserVarMatrixToFile(d, "/nonexistent-dir/x/y.txt", 3), EFileError);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

TEST(DistanceMatrixTextTest, AugmentAndTextLines) {
  TDistanceMatrix none(0, true);
  TDistanceMatrix grown = AugmentDistanceMatrix(none, {});
  ASSERT_EQ(grown.NoOfTaxa(), 1);
  EXPECT_EQ(grown[0][0], 0);

  TDistanceMatrix m(2, true);
  m[0][1] = m[1][0] = 0.5;
  EXPECT_EQ(DistanceMatrixToStrings(m, 2), (std::vector<std::string>{"[0.000][0.500]=", "[0.500][0.000]="}));
  // The new taxon becomes number 0 and the old ones move up by one, so the old pair (1, 0) with
  // 0.5 is found at [2][1].
  TDistanceMatrix big = AugmentDistanceMatrix(m, {0.1, 0.2});
  EXPECT_EQ(big[1][0], 0.1);
  EXPECT_EQ(big[0][2], 0.2);
  EXPECT_EQ(big[2][1], 0.5);
  // Three significant digits, then three decimals.
  TDistanceMatrix r(1, true);
  r[0][0] = 12.3456;
  EXPECT_EQ(DistanceMatrixToStrings(r, 1), std::vector<std::string>{"[12.300]="});
}

}  // namespace
}  // namespace zova
