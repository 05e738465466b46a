// The run log of little bootstraps: its two layouts row by row, with the
// clock and the memory reading fixed. Expected rows were written with
// Python's printf-style formatting of the same column formats.
#include "mlanalysis/lbs_run_log.h"

#include <gtest/gtest.h>

namespace zova {
namespace {

// Pins the two hooks the log reads for its time stamp and memory column, so whole rows can be
// compared as exact text. Neither lambda captures anything, so the log can be returned by value
// without dangling references.
TLbsRunLog FixedLog(TLbsLogLayout Layout) {
  TLbsRunLog L(Layout);
  L.Clock = [] { return std::string("2026-12-18 07:00:00"); };
  L.MemoryMB = [] { return 1234.5; };
  return L;
}

TEST(LbsRunLog, InferenceRowsStartWithTheHeaderAndShowNAWithoutStatistics) {
  TLbsRunLog L = FixedLog(TLbsLogLayout::Inference);
  // A null statistics pointer turns the five statistics columns into NA, while the site count of
  // -1 is printed as it stands.
  L.AddInferenceRow("-", "Random seed: 11", 5, 10, -1, nullptr);
  TLbsLogStats S;
  S.AvgBcl = 87.5;
  S.Delta = -1.25;
  S.PercentBcl95 = 40;
  S.AvgPrecision = 3.5;
  S.AvgPrecisionBcl95 = 2.25;
  S.HasPrecision = true;
  L.AddInferenceRow("12", "Computed support values", 5, 10, 12345, &S);
  // Only the flag changes; HasPrecision stays true. A temporary row still hides delta and both
  // precision columns behind NA, but keeps the average and the share of BCL>=95.
  S.Temporary = true;
  L.AddInferenceRow("12", "computing support values", 5, 10, 12345, &S);
  // Three rows plus one header, which is written ahead of the first row only.
  ASSERT_EQ(L.Lines().Count(), 4);
  EXPECT_EQ(L.Lines()[0],
            "Time                   Rep Info                                                    nSamples    nReps     "
            "nSites [Avg(BCL)%]        delta     %BCL>=95    Avg(Prec) Avg(Prec BCL>=95)       Memory");
  EXPECT_EQ(L.Lines()[1],
            "2026-12-18 07:00:00      - Random seed: 11                                                5       10       "
            "  -1 [      NA ]           NA           NA           NA               NA     1,234.50 MB");
  EXPECT_EQ(L.Lines()[2],
            "2026-12-18 07:00:00     12 Computed support values                                        5       10     "
            "12,345 [   87.50%]       -1.25%       40.00%         3.50             2.25     1,234.50 MB");
  EXPECT_EQ(L.Lines()[3],
            "2026-12-18 07:00:00     12 computing support values                                       5       10     "
            "12,345 [   87.50%]           NA       40.00%           NA               NA     1,234.50 MB");
}

TEST(LbsRunLog, FixedTreeRowsCarryNoUnitAndSkipEmptyMessages) {
  TLbsRunLog L = FixedLog(TLbsLogLayout::Gamma);
  // Blanks alone count as an empty message, even with a valid sample size and replicate number.
  L.AddUserTreeRow("   ", 100, 1, nullptr);
  EXPECT_EQ(L.Lines().Count(), 0) << "an empty message writes nothing, not even the header";
  // Unlike in the inference layout, a sample size of -1 and a replicate number of 0 each appear as
  // a dash, as do the three missing columns.
  L.AddUserTreeRow("Using the user tree", -1, 0, nullptr);
  // These values arrive as finished text, percent sign included; the row only right-aligns them,
  // so "  0.6123" fills a 12-character column.
  const TLbsUserTreeColumns C{"  0.6123", "  0.6000", "    3.3333%"};
  L.AddUserTreeRow("Calculated parameters", 4820, 2, &C);
  ASSERT_EQ(L.Lines().Count(), 3);
  EXPECT_EQ(L.Lines()[0],
            "Time                  Reps    Info                                                                SampleSize "
            "  mean-Gamma        Gamma  delta-Gamma          RAM");
  EXPECT_EQ(L.Lines()[1],
            "2026-12-18 07:00:00      -    Using the user tree                                                          "
            "-            -            -            -     1,234.50");
  EXPECT_EQ(L.Lines()[2],
            "2026-12-18 07:00:00      2    Calculated parameters                                                    4,820 "
            "      0.6123       0.6000      3.3333%     1,234.50");
  // The header can be had before any row is added. SBL takes 8 characters here, where mean-Gamma
  // takes 12.
  EXPECT_EQ(FixedLog(TLbsLogLayout::BLens).Header(),
            "Time                  Reps    Info                                                                SampleSize "
            "     SBL   MMAD-Blens   MMAD-Delta          RAM");
  // A true first argument decides alone: the gamma kind would otherwise select its own layout.
  EXPECT_EQ(LbsLogLayoutFor(true, dtdoLbsGamma), TLbsLogLayout::Inference);
  EXPECT_EQ(LbsLogLayoutFor(false, dtdoLbsTsTvBias), TLbsLogLayout::TsTv);
  // A kind outside little bootstraps gets the None layout, whose header is empty.
  EXPECT_EQ(LbsLogLayoutFor(false, dtdoMLTree), TLbsLogLayout::None);
  EXPECT_EQ(FixedLog(TLbsLogLayout::None).Header(), "");
}

}  // namespace
}  // namespace zova
