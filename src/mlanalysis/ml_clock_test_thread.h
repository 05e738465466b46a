#pragma once
// TMLClockTestThread: the likelihood-ratio test of the molecular clock on
// a user tree. The model is fitted on the tree without a clock, then the
// clock tree (node heights fitted under a global clock) under the same
// model; twice the difference of the log likelihoods is compared with a
// chi-square of n - 2 degrees of freedom.
//
// Results (written only when the whole test succeeded): the descriptor's
// likelihood, gamma and invariant texts, model name, degrees of freedom
// and p-value, its tree list (the user tree fitted without the clock, then
// the clock tree) and clock-tree table, and the analyzer's two fit
// records, each with its own parameter count (the clock's is n - 2 below
// the free fit's). A failure ends the run as a failure with its message; a stop
// ends it cancelled.

#include <cstdint>
#include <string>

#include "mlanalysis/ml_tree_analyze_thread.h"

namespace zova {

class TAnalysisInfo;
class TStringList;

struct TClockTestResult {
  int32_t DegreesOfFreedom = 0;
  double Statistic = 0;  // lnL without the clock minus lnL with it
  double PValue = 1;
};

// The test from the two fitted log likelihoods and the taxa: df = n - 2;
// a clock fit better by at most 0.01 units is rounding (S = 0); a larger
// one is an error ("Calculation error: Test statistic cannot be negative
// (was %.3f)"): the free fit must first be redone from the clock lengths.
TClockTestResult ClockLikelihoodRatioTest(double LnLWithoutClock, double LnLWithClock, int32_t NoOfSeqs);

// The likelihood-ratio statistic the p-value belongs to, 2 (lnL without the
// clock - lnL with it), from the descriptor's two log-likelihood texts, with
// three decimals. Raises EConvertError for a text that is not a number.
std::string ClockTestStatisticText(const TAnalysisInfo& Info);

// The user tree's evaluation with a clock tree after it: the callbacks,
// their release and the options are the tree analysis's.
class TMLClockTestThread : public TMLTreeAnalyzeThread {
 public:
  explicit TMLClockTestThread(TMLTreeAnalyzer* Analyzer);
  ~TMLClockTestThread() override;

  std::string AnalysisDescription() const override { return "ML Clock Test"; }
  bool Initialize() override;

 protected:
  void Search() override;
};

}  // namespace zova
