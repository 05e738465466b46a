// The read in memory: masks, reverse complement, FASTA, probabilities and scores.

#include <gtest/gtest.h>

#include "traces/trace_data.h"

namespace zova {
namespace {

// Three bases A, C, T over seven samples, peaks at 1, 3 and 5.
TTraceData SmallRead() {
  TTraceData D;
  D.SampleName = "r1";
  D.SetWidth(7);
  D.SetNoOfBases(3);
  D.Traces[0] = {0, 10, 2, 2, 0, 0, 0};
  D.Traces[1] = {0, 0, 0, 8, 1, 0, 0};
  D.Traces[3] = {0, 0, 0, 0, 0, 6, 3};
  D.Bases = {'A', 'C', 'T'};
  D.PeakPositions = {1, 3, 5};
  D.RightMask = 4;
  D.SetMaxPeak();
  return D;
}

TEST(TraceData, UnmaskedBasesAndFasta) {
  TTraceData D = SmallRead();
  struct TCase {
    int32_t Left, Right;
    const char* Want;
  } Cases[] = {{0, 4, "ACT"}, {1, 4, "CT"}, {0, 3, "AC"}, {1, 2, ""}, {2, 2, ""}, {0, 99, "ACT"}, {-3, 4, "ACT"}};
  for (const auto& C : Cases) {
    D.LeftMask = C.Left;
    D.RightMask = C.Right;
    EXPECT_EQ(D.GetUnmaskedBases(), C.Want) << C.Left << " " << C.Right;
  }
  D.LeftMask = 1;
  D.RightMask = 4;
  EXPECT_EQ(TraceFastaFileText(D), ">r1\nCT\n");
  EXPECT_EQ(TraceFastaClipboardText(D), ">r1\r\nCT");
}

TEST(TraceData, ReverseComplementExchangesChannelsAndKeepsTheMaskedBases) {
  TTraceData D;
  D.SetWidth(10);
  D.SetNoOfBases(4);
  for (int Ch = 0; Ch < 4; ++Ch)
    for (int I = 0; I < 10; ++I) D.Traces[Ch][I] = static_cast<int16_t>(100 * Ch + I);
  D.Bases = {'A', 'c', '-', 'R'};
  D.PeakPositions = {0, 1, 3, 9};
  D.Scores = {1, 2, 3, 4};
  D.Probabilities[0] = {0.1, 0.2, 0.3, 0.4};
  D.LeftMask = 0;
  D.RightMask = 4;
  const TTraceData Original = D;

  D.ReverseComplement();
  EXPECT_EQ(std::string(D.Bases.begin(), D.Bases.end()), "Y?gT");
  EXPECT_EQ(D.PeakPositions, (std::vector<int32_t>{0, 6, 8, 9}));
  EXPECT_EQ(D.Scores, (std::vector<int32_t>{4, 3, 2, 1}));
  EXPECT_EQ(D.Traces[0][0], 309);  // new A is old T reversed
  EXPECT_EQ(D.Traces[2][9], 100);  // new G is old C reversed
  EXPECT_EQ(D.Probabilities[3], (std::vector<double>{0.4, 0.3, 0.2, 0.1}));
  EXPECT_EQ(D.LeftMask, 1);  // old last base was masked, now the first
  EXPECT_EQ(D.RightMask, 5);
  EXPECT_EQ(D.GetUnmaskedBases(), "?gT");

  D.Bases[1] = 'c';  // "-" does not come back; the rest does
  D.ReverseComplement();
  EXPECT_EQ(D.Traces, Original.Traces);
  EXPECT_EQ(D.PeakPositions, Original.PeakPositions);
  EXPECT_EQ(D.Probabilities, Original.Probabilities);
  EXPECT_EQ(D.Scores, Original.Scores);
  EXPECT_EQ(D.LeftMask, Original.LeftMask);
  EXPECT_EQ(D.RightMask, Original.RightMask);
  EXPECT_EQ(std::string(D.Bases.begin(), D.Bases.end()), "AcgR");
}

TEST(TraceData, ProbabilitiesAndScoresByHand) {
  TTraceData D = SmallRead();
  D.SetProb();
  EXPECT_DOUBLE_EQ(D.Probabilities[0][0], 1.0);
  EXPECT_DOUBLE_EQ(D.Probabilities[1][1], 0.8);  // C 8 of 8 + 2
  EXPECT_DOUBLE_EQ(D.Probabilities[0][1], 0.2);
  EXPECT_DOUBLE_EQ(D.Probabilities[3][2], 1.0);
  D.SetScore();
  // First: window 0..2, drops 10 and 8 of 10: 10 * 0.9 * 1.
  // Middle: window 2..4, drops 8 and 7 of 8: 10 * 0.9375 * 0.8 = 7.5.
  // Last: window 4..6, drops 6 and 3 of 6: 10 * 0.75 * 1.
  EXPECT_EQ(D.Scores, (std::vector<int32_t>{9, 7, 7}));

  D.Bases[1] = 'N';  // no channel: no score
  D.SetScoreAt(1);
  EXPECT_EQ(D.Scores[1], 0);

  TTraceData Flat;
  Flat.SetWidth(3);
  Flat.SetNoOfBases(1);
  Flat.Bases = {'G'};
  Flat.PeakPositions = {1};
  Flat.SetProb();
  EXPECT_EQ(Flat.Probabilities[2][0], 0.0);  // nothing at the peak
  Flat.SetScore();
  EXPECT_EQ(Flat.Scores[0], 0);
}

TEST(TraceData, ResizingKeepsAndZeroFills) {
  TTraceData D = SmallRead();
  D.SetNoOfBases(5);
  EXPECT_EQ(D.Bases, (std::vector<char>{'A', 'C', 'T', 0, 0}));
  D.SetWidth(2);
  EXPECT_EQ(D.Traces[0], (TTraceSeries{0, 10}));
  D.SetMaxPeak();
  EXPECT_EQ(D.MaxPeak, 10);
  EXPECT_EQ(TraceSampleNameFromPath("/a.b/c.d/read.v2.ab1"), "read.v2");
  EXPECT_EQ(TraceSampleNameFromPath("noext"), "noext");
}

}  // namespace
}  // namespace zova
