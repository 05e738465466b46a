#pragma once
// The worker threads of the distance commands.
//
// TDistCommandThread computes one distance command away from the
// user-interface thread: a pairwise matrix, a matrix or array of group
// means, or a single mean, each with its variances when the options ask for
// them, and for the codon-based Z-test the probabilities and statistics. It
// chooses the distance computer by the data (TNucDist, TSynNonsynDist,
// TAminoDist), wires the outputs by the analysis kind, runs it and
// post-processes the Z-test. It owns the descriptor (and through it the
// progress object) until the completion handler takes the results with
// GetResultsData and the descriptor with TakeAnalysisInfo.
//
// TMclCommandThread is the same computation for the two maximum composite
// likelihood commands; it then turns the estimated rate ratios and base
// frequencies into the values of the caption (MclCaptionValues) and closes
// the progress window itself.
//
// Failures never leave the thread: Execute records success, cancelled (the
// user's Stop, which is never a failure), an error id (the distance
// computer's code, -1 for other errors) and log lines for the completion
// handler. Progress reaches the progress object from the worker directly
// (it takes reports from any thread); windows are touched only on the
// user-interface thread. Created suspended, freeing itself when it ends;
// it runs at the normal priority of the other analyses.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/analysis_kinds.h"
#include "common/distance_matrix.h"
#include "common/zova_thread.h"

namespace zova {

class IRuntimeProgress;
class TAnalysisInfo;
class TDistPack;
class TSeqDistBase;

// What a distance command hands to the result finaliser.
struct TDistCommandResultsData {
  TDistanceMatrix DistMat;
  TDistanceMatrix VarMat;
  std::vector<double> MeanArray;
  std::vector<double> MeanVarArray;
  double SingleMean = -1.0;
  double SingleMeanVar = -1.0;
};

// The distance computer of the data named by Pack (gdOneNuc, gdSynNonSyn,
// gdAmino); null when it names none.
std::unique_ptr<TSeqDistBase> NewDistComputer(const TDistPack& Pack);
// Gives Computer the pack and the descriptor's prepared site data (MyDistSeqData,
// NoOfSeqs rows); a codon computer also the genetic code of the active data.
void WireDistComputer(TSeqDistBase& Computer, const TAnalysisInfo& Info);

// The codon-based Z-test on one cell: D, the difference, becomes the
// probability and V, its variance, the test statistic. Missing values stay;
// a difference of 0 gives probability 1 and statistic 0. Two-sided (the
// test of neutrality): a variance of 0 gives probability 0 and statistic
// 1000, else z = D / sqrt(V) and P = TTest(|z|). One-sided: P = TTest(z) / 2
// for z > 0, else 1.
void ZTestCell(double& D, double& V, bool TwoSided);

class TDistCommandThread : public TZOVAThread {
 public:
  // Takes Info over; Kind as the launcher rewrote it.
  TDistCommandThread(std::unique_ptr<TAnalysisInfo> Info, TDistTreeDlgOption Kind);
  ~TDistCommandThread() override;

  std::string AnalysisDescription() const override { return "Distance Command"; }

  // Set by the launcher before Start.
  bool IsDisparityTest = false;
  bool IsSelectionTest = false;

  // ---- Read by the completion handler once the thread has ended ----
  bool Cancelled() const { return FCancelled; }
  int32_t ErrorId() const { return FErrorId; }
  TDistTreeDlgOption Kind() const { return FKind; }
  TAnalysisInfo* Info() const { return FInfo.get(); }
  TSeqDistBase* DistComputer() const { return FComputer.get(); }
  // The results, once: the thread keeps nothing of them afterwards.
  std::unique_ptr<TDistCommandResultsData> GetResultsData();
  std::unique_ptr<TAnalysisInfo> TakeAnalysisInfo();
  std::unique_ptr<TSeqDistBase> TakeDistComputer();

  // The computer's callbacks (worker thread).
  bool DistComputerCheckCancel(int32_t Percent, const std::string& Status);
  bool DistComputerCheckAbort();
  void DistComputerUpdateRunStatusInfo(const std::string& Name, const std::string& Value);

 protected:
  void Execute() override;
  virtual bool DoExecute();
  virtual void AllocateMatrices();
  virtual void AllocateDistComputer();
  virtual void ComputeDistances();
  virtual void UpdateMatricesForExactTest();
  // Hides the progress window on the user-interface thread when it shows.
  void HideProgressWindow();

  std::unique_ptr<TAnalysisInfo> FInfo;
  IRuntimeProgress* FProgress = nullptr;
  TDistTreeDlgOption FKind;
  std::unique_ptr<TSeqDistBase> FComputer;
  TDistanceMatrix FDistMat;
  TDistanceMatrix FVarMat;
  std::vector<double> FMeanArray;
  std::vector<double> FMeanVarArray;
  double FSingleMean = 0;
  double FSingleMeanVar = 0;
  bool FCancelled = false;
  int32_t FErrorId = -1;
  int32_t FPercent = 0;
  std::string FStatusName = "Status";
  std::string FStatusValue = "Initializing...";
};

// The caption values of an MCL estimate (keys "k1" .. "MCLType"), from the
// rate ratios K1 (purines) and K2 (pyrimidines) and the base frequencies of
// A, T, C and G. Raises "Calculation error! Qsum == 0.  ProcessTestCmds in
// ProcessMCLCommands" when the sum of the rates is within 1e-12 of zero.
std::map<std::string, std::string> MclCaptionValues(TDistTreeDlgOption Kind, double K1, double K2, double FreqA,
                                                    double FreqT, double FreqC, double FreqG);

class TMclCommandThread : public TDistCommandThread {
 public:
  using TDistCommandThread::TDistCommandThread;
  ~TMclCommandThread() override;
  std::string AnalysisDescription() const override { return "MCL Command"; }

  // The caption as HTML lines (a copy); empty when none was built.
  std::vector<std::string> GetFigureLegend() const { return FLegend; }
  // The values the caption was built from; empty when none.
  const std::map<std::string, std::string>& CaptionValues() const { return FCaptionValues; }

 protected:
  bool DoExecute() override;
  void AllocateDistComputer() override;
  void UpdateMatricesForExactTest() override {}

 private:
  void GenerateFigureLegend();
  std::map<std::string, std::string> FCaptionValues;
  std::vector<std::string> FLegend;
};

}  // namespace zova
