/*
 * Runs a distance computation on a worker thread and keeps its results until the finaliser
 * collects them. DoExecute allocates the result storage, creates a computer that writes straight
 * into it through pointers, runs the computer and, for selection tests, turns differences and
 * variances into probabilities and statistics. Progress and cancel requests pass through callbacks
 * that share FProgress and FCancelled. FProgress is borrowed from the descriptor, so it is cleared
 * whenever the descriptor or its progress object leaves the thread. The MCL thread adds a legend
 * made from the computer's rates and base frequencies.
 */
#include "launch/dist_command_thread.h"

#include <fmt/format.h>

#include <cmath>

#include "analysis/analysis_info.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/stat_functions.h"
#include "common/string_utils.h"
#include "distance/amino_dist.h"
#include "distance/nuc_dist.h"
#include "distance/syn_nonsyn_dist.h"
#include "launch/launch_results.h"
#include "likelihood/model_info.h"
#include "platform/main_thread.h"

namespace zova {

// ---- Computers ----

std::unique_ptr<TSeqDistBase> NewDistComputer(const TDistPack& Pack) {
  // The first matching data type wins, and null means that the pack names none of them;
  // AllocateDistComputer turns that into an error.
  if (Pack.DoesContain(gdOneNuc)) return std::make_unique<TNucDist>();
  if (Pack.DoesContain(gdSynNonSyn)) return std::make_unique<TSynNonsynDist>();
  if (Pack.DoesContain(gdAmino)) return std::make_unique<TAminoDist>();
  return nullptr;
}

void WireDistComputer(TSeqDistBase& Computer, const TAnalysisInfo& Info) {
  Computer.SetDistPack(*Info.MyDistPack);
  Computer.FNoOfSeqs = Info.NoOfSeqs;
  // Cleared first so that wiring a computer again does not append the rows twice; FSequences has
  // to match FNoOfSeqs and keep the row order that the matrix indices use.
  Computer.FSequences.clear();
  for (int32_t i = 0; i < Info.MyDistSeqData.Count(); ++i) Computer.FSequences.push_back(Info.MyDistSeqData.Row(i));
  Computer.FNoOfSites = Info.NoOfSites;
  // Only the codon computer takes a code table, and an empty table leaves its own setting
  // untouched.
  if (auto* Codon = dynamic_cast<TSynNonsynDist*>(&Computer); Codon && !Info.DistCodeTable.empty())
    Codon->SetCodeTable(Info.DistCodeTable);
}

void ZTestCell(double& D, double& V, bool TwoSided) {
  if (IsInvalidDist(D)) return;
  // No difference means probability 1 and statistic 0; handling it here also avoids 0/0 when the
  // variance is zero too.
  if (D == 0) {
    D = 1;
    V = 0;
    return;
  }
  // A nonzero difference without variance would divide by zero, so it gets probability 0 and a
  // fixed statistic of 1000.
  if (TwoSided && V == 0) {
    D = 0;
    V = 1000;
    return;
  }
  const double z = D / std::sqrt(V);
  V = z;
  if (TwoSided)
    D = TTest(std::fabs(z));
  else
    D = z > 0 ? TTest(z) * 0.5 : 1.0;
}

// ---- TDistCommandThread ----

TDistCommandThread::TDistCommandThread(std::unique_ptr<TAnalysisInfo> Info, TDistTreeDlgOption Kind)
    : TZOVAThread(true), FInfo(std::move(Info)), FKind(Kind) {
  // The object deletes itself after it ends, so the OnTerminate handler is the place to take the
  // results.
  FreeOnTerminate = true;
  IsSuccess = false;
  FProgress = FInfo ? FInfo->GetARP() : nullptr;
  if (FInfo) SetAnalysisInfo(FInfo.get(), FInfo->GetAnalysisSummary());
}

TDistCommandThread::~TDistCommandThread() = default;

// DoExecute is virtual, so for an MCL run IsSuccess also covers the making of the legend.
void TDistCommandThread::Execute() { IsSuccess = DoExecute(); }

bool TDistCommandThread::DoExecute() {
  try {
    // The order matters: the computer is given pointers to the storage, and whether it gets a
    // variance target depends on what has been allocated.
    AllocateMatrices();
    AllocateDistComputer();
    ComputeDistances();
    UpdateMatricesForExactTest();
    if (IAnalysisSummarySink* Summary = FInfo->GetAnalysisSummary()) {
      Summary->AddCalculatedValue("Dist Compute Start Time", DateTimeToStr(FComputer->FStartTime));
      Summary->AddCalculatedValue("Dist Compute End Time", DateTimeToStr(FComputer->FEndTime));
      // The times are in days, so the difference is multiplied by 86400 to give seconds: 0.001
      // becomes 86.400.
      Summary->AddCalculatedValue("Dist Compute Run Time",
                                  fmt::format("{:.3f}", (FComputer->FEndTime - FComputer->FStartTime) * 86400.0));
    }
    return true;
  } catch (const EDistComputationError& E) {
    HideProgressWindow();
    FErrorId = E.ErrorCode();
    Log().Add(E.what());
  } catch (const EAbort& E) {
    // A cancelled run is marked as such and gets no error code; the blank-text test keeps an empty
    // line out of the log.
    FCancelled = true;
    Log().Add("Distance calculation aborted");
    if (!Trim(E.what()).empty()) Log().Add(E.what());
  } catch (const std::exception& E) {
    HideProgressWindow();
    Log().Add(std::string("Error in TDistCommandThread.DoExecute: ") + UserErrorText(E));
  }
  return false;
}

void TDistCommandThread::HideProgressWindow() {
  if (!FProgress) return;
  IRuntimeProgress* Progress = FProgress;
  // This runs on the worker, so the window is touched through Synchronize. The lambda uses a local
  // copy of the pointer and does not depend on the member.
  Synchronize([Progress] {
    if (Progress->GetIsVisible()) Progress->Hide();
  });
}

// Sizes the storage by the shape of the result: a matrix over sequences, one slot, one slot per
// group, or a matrix over groups. The variance counterpart is created just when the pack has a
// variance type, and its presence later serves as the sign that variances are wanted.
void TDistCommandThread::AllocateMatrices() {
  const bool WithVar = FInfo->MyDistPack->GetVarType() != gdNone;
  const int32_t n = FInfo->NoOfSeqs;
  const int32_t Groups = FInfo->NoOfGps;
  switch (FKind) {
    case dtdoPairwiseDist:
    case dtdoCompositionDistance:
    case dtdoDisparityIndex:
    case dtdoDisparityIndexTest:
    case dtdoMCLComputePattern:
    case dtdoMCLTsTvBias:
      FDistMat = TDistanceMatrix(n, false);
      if (WithVar) FVarMat = TDistanceMatrix(n, false);
      break;
    case dtdoOverallMean:
    case dtdoAvgDiversityForEntirePop:
    case dtdoInterPopDiversity:
    case dtdoPropOfInterPopDiversity:
      // The value itself goes to FSingleMean; the variance array's single slot matters as the flag
      // that AllocateDistComputer and UpdateMatricesForExactTest test.
      FMeanArray.assign(1, 0.0);
      if (WithVar) FMeanVarArray.assign(1, 0.0);
      break;
    case dtdoWithinGroupMean:
    case dtdoAvgDiversityWithinSubPops:
      // A negative group count cast to size_t would ask for a huge array, so it is raised to 0
      // first.
      FMeanArray.assign(static_cast<size_t>(std::max(Groups, 0)), 0.0);
      if (WithVar) FMeanVarArray.assign(static_cast<size_t>(std::max(Groups, 0)), 0.0);
      break;
    case dtdoBetweenGroupMean:
    case dtdoNetGroupMean:
      FDistMat = TDistanceMatrix(Groups, false);
      if (WithVar) FVarMat = TDistanceMatrix(Groups, false);
      break;
    default:
      break;
  }
}

void TDistCommandThread::AllocateDistComputer() {
  FComputer = NewDistComputer(*FInfo->MyDistPack);
  if (!FComputer) throw EZovaError("DistComputer not initialized");
  TSeqDistBase& C = *FComputer;
  // The callbacks capture this, so they must not be called once the thread object is gone, even
  // though TakeDistComputer lets the computer outlive it.
  C.FOnCheckCancel = [this](int32_t Percent, const std::string& Status) {
    return DistComputerCheckCancel(Percent, Status);
  };
  C.FOnCheckAbort = [this] { return DistComputerCheckAbort(); };
  C.FOnRunStatusInfo = [this](const std::string& Name, const std::string& Value) {
    DistComputerUpdateRunStatusInfo(Name, Value);
  };
  WireDistComputer(C, *FInfo);
  // A pair that cannot be computed is shown as missing; the run goes on.
  C.FRaiseOnInvalidDist = false;
  switch (FKind) {
    case dtdoWithinGroupMean:
    case dtdoBetweenGroupMean:
    case dtdoNetGroupMean:
    case dtdoAvgDiversityWithinSubPops:
    case dtdoInterPopDiversity:
    case dtdoPropOfInterPopDiversity:
      // Only kinds that compare or average groups get the group ids; the overall kinds work on the
      // sequences as one set.
      C.FNoOfGps = FInfo->NoOfGps;
      C.FGpId = FInfo->MyGpIds;
      break;
    default:
      break;
  }
  const TDistType VarType = FInfo->MyDistPack->GetVarType();
  switch (FKind) {
    case dtdoPairwiseDist:
    case dtdoCompositionDistance:
    case dtdoDisparityIndex:
    case dtdoDisparityIndexTest:
    case dtdoMCLComputePattern:
    case dtdoMCLTsTvBias: {
      // The computer writes into the member itself, so FDistMat must not be moved away before the
      // computation has ended.
      C.FDistMat = &FDistMat;
      bool TakesVar = FKind == dtdoPairwiseDist;
      // These kinds get a variance target for a Monte Carlo test alone, and the MCL kinds below
      // for a bootstrap alone. With another variance type FVarMat has been allocated but is not
      // handed to the computer.
      if (FKind == dtdoCompositionDistance || FKind == dtdoDisparityIndex || FKind == dtdoDisparityIndexTest)
        TakesVar = VarType == gdMonteCarloTest;
      if (FKind == dtdoMCLComputePattern || FKind == dtdoMCLTsTvBias) TakesVar = VarType == gdBootstrapVar;
      if (TakesVar && FVarMat) C.FVarMat = &FVarMat;
      break;
    }
    case dtdoOverallMean:
    case dtdoAvgDiversityForEntirePop:
    case dtdoInterPopDiversity:
    case dtdoPropOfInterPopDiversity:
      C.FOverallMeanDist = &FSingleMean;
      // The array is just the flag here; the variance is written to the scalar FSingleMeanVar.
      if (!FMeanVarArray.empty()) C.FOverallMeanVar = &FSingleMeanVar;
      break;
    case dtdoWithinGroupMean:
    case dtdoAvgDiversityWithinSubPops:
      C.FWithinGpDist = &FMeanArray;
      if (!FMeanVarArray.empty()) C.FWithinGpVar = &FMeanVarArray;
      break;
    case dtdoBetweenGroupMean:
    case dtdoNetGroupMean:
      C.FBetweenGpDistMat = &FDistMat;
      if (FVarMat) C.FBetweenGpVarMat = &FVarMat;
      break;
    default:
      break;
  }
}

void TDistCommandThread::ComputeDistances() {
  FPercent = 0;
  FStatusValue = "Computing distances";
  if (FProgress) FProgress->UpdateRunStatusInfo(FStatusName, FStatusValue);
  TSeqDistBase& C = *FComputer;
  // Set again just before the run, so the computer uses the descriptor's current site count.
  C.FNoOfSites = FInfo->NoOfSites;
  const TDistPack& Pack = *FInfo->MyDistPack;
  // A nucleotide computer with an MCL pack goes through ComputeDistancesSE; other runs use
  // ComputeDistances with progress display switched on.
  if (dynamic_cast<TNucDist*>(&C) &&
      (Pack.DoesContain(gdMCL) || Pack.DoesContain(gdMCLComputePattern) || Pack.DoesContain(gdMCLTsTvBias)))
    C.ComputeDistancesSE();
  else {
    C.FShowProgress = true;
    C.ComputeDistances();
  }
}

void TDistCommandThread::UpdateMatricesForExactTest() {
  const TDistPack& Pack = *FInfo->MyDistPack;
  // Despite the method's name, an exact test is left alone here; the conversion is for the
  // Z-tests. It must run once, after the computation, because a second pass would treat
  // probabilities as differences.
  if (!IsSelectionTest || Pack.DoesContain(gdExactTest)) return;
  const bool TwoSided = Pack.DoesContain(gdNeutralEvolTest);
  // Without variances there is no statistic; the differences stay as they are.
  switch (FKind) {
    case dtdoPairwiseDist:
      if (!FVarMat) return;
      // Only cells with row above column are converted: three sequences give (1,0), (2,0) and
      // (2,1). Starting at 1 also makes the loop do nothing for zero or one sequence.
      for (int32_t i = 1; i < FInfo->NoOfSeqs; ++i)
        for (int32_t j = 0; j < i; ++j) ZTestCell(FDistMat[i][j], FVarMat[i][j], TwoSided);
      break;
    case dtdoOverallMean:
      if (FMeanVarArray.empty()) return;
      ZTestCell(FSingleMean, FSingleMeanVar, TwoSided);
      break;
    case dtdoWithinGroupMean:
      if (FMeanVarArray.empty()) return;
      // One index serves both arrays because AllocateMatrices gave them the same length, one slot
      // per group.
      for (size_t g = 0; g < FMeanArray.size(); ++g) ZTestCell(FMeanArray[g], FMeanVarArray[g], TwoSided);
      break;
    case dtdoBetweenGroupMean:
    case dtdoNetGroupMean:
      if (!FVarMat) return;
      for (int32_t i = 1; i < FInfo->NoOfGps; ++i)
        for (int32_t j = 0; j < i; ++j) ZTestCell(FDistMat[i][j], FVarMat[i][j], TwoSided);
      break;
    default:
      break;
  }
}

bool TDistCommandThread::DistComputerCheckCancel(int32_t Percent, const std::string& Status) {
  FPercent = Percent;
  // A blank status keeps the previous text, so the display does not go empty between reports.
  if (!Trim(Status).empty()) FStatusValue = Status;
  // The progress object takes reports from any thread and throttles them on
  // the caller's side, so no round trip to the user-interface thread is needed.
  if (FProgress) FCancelled = FProgress->ProgressAndStatusCheckCancel(FPercent, FStatusName, FStatusValue);
  // True asks the computer to stop. Without a progress object the flag keeps its last value.
  return FCancelled;
}

bool TDistCommandThread::DistComputerCheckAbort() {
  // Asks for the cancel state without reporting progress, so the status text and percentage stay
  // as they were.
  if (FProgress) FCancelled = FProgress->GetUserCancelled();
  return FCancelled;
}

void TDistCommandThread::DistComputerUpdateRunStatusInfo(const std::string& Name, const std::string& Value) {
  FStatusName = Name;
  // The name is replaced even when blank, the value just when it has text; later progress reports
  // reuse both.
  if (!Trim(Value).empty()) FStatusValue = Value;
  if (FProgress) FProgress->UpdateRunStatusInfo(FStatusName, FStatusValue);
}

std::unique_ptr<TDistCommandResultsData> TDistCommandThread::GetResultsData() {
  auto Results = std::make_unique<TDistCommandResultsData>();
  // Hands the results over once: the matrices and arrays are moved, so a second call returns the
  // scalars but no longer the matrices. Call it after the run has ended, as the computer holds
  // pointers to these members.
  Results->DistMat = std::move(FDistMat);
  Results->VarMat = std::move(FVarMat);
  Results->MeanArray = std::move(FMeanArray);
  Results->MeanVarArray = std::move(FMeanVarArray);
  Results->SingleMean = FSingleMean;
  Results->SingleMeanVar = FSingleMeanVar;
  // A moved-from vector is valid but its content is unspecified; clearing makes both surely empty.
  FMeanArray.clear();
  FMeanVarArray.clear();
  FProgress = nullptr;
  return Results;
}

std::unique_ptr<TAnalysisInfo> TDistCommandThread::TakeAnalysisInfo() {
  // The borrowed pointers are cleared before ownership leaves, so the thread cannot reach a
  // descriptor that its new owner may destroy. FInfo is null afterwards, and the computing methods
  // must not run again.
  FProgress = nullptr;
  AnalysisInfo = nullptr;
  AnalysisSummary = nullptr;
  return std::move(FInfo);
}

std::unique_ptr<TSeqDistBase> TDistCommandThread::TakeDistComputer() { return std::move(FComputer); }

// ---- MCL ----

namespace {

// Rounded to Places decimals (ties to even) and written without trailing zeros.
std::string RoundedText(double Value, int32_t Places) {
  // With 3 places the unit is 0.001: 2.3456 becomes 2345.6 units, is rounded to 2346 and comes out
  // as 2.346.
  const double Unit = std::pow(10.0, -Places);
  return FloatToStr(std::nearbyint(Value / Unit) * Unit);
}

// Rounds the frequency to four decimals before scaling, so 0.25678 becomes 0.2568 and is written
// as 25.68%.
std::string PercentText(double Freq) { return FormatFixed(std::nearbyint(Freq / 0.0001) * 0.0001 * 100.0, 2) + "%"; }

}  // namespace

std::map<std::string, std::string> MclCaptionValues(TDistTreeDlgOption Kind, double K1, double K2, double FreqA,
                                                    double FreqT, double FreqC, double FreqG) {
  // States in the order A, T, C, G; the relative rate of each change.
  const double F[4] = {FreqA, FreqT, FreqC, FreqG};
  // The indices follow the order A, T, C, G, so 0 with 3 is the purine transition with rate K1 and
  // 1 with 2 the pyrimidine transition with K2; the remaining changes are transversions with rate
  // 1.
  auto Rate = [K1, K2](int x, int y) -> double {
    if ((x == 0 && y == 3) || (x == 3 && y == 0)) return K1;
    if ((x == 1 && y == 2) || (x == 2 && y == 1)) return K2;
    return 1.0;
  };
  // Sums rate times target frequency over the off-diagonal cells, to scale the matrix to 100 in
  // total. With equal frequencies and K1 = K2 = 2, four transitions of 0.5 and eight transversions
  // of 0.25 give 4, so a transition is written as 12.5 and a transversion as 6.25.
  long double QSum = 0;
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y)
      if (x != y) QSum += Rate(x, y) * F[y];
  // Frequencies that are all zero end here, before QSum is used as a divisor; the MCL thread logs
  // the error and reports failure.
  if (std::fabs(QSum) <= 1e-12L)
    throw EZovaError("Calculation error! Qsum == 0.  ProcessTestCmds in ProcessMCLCommands");
  std::map<std::string, std::string> V;
  const bool Pattern = Kind == dtdoMCLComputePattern;
  V["Title"] = Pattern ? "MCL Substitution Matrix" : "MCL Transition/Transversion Bias";
  V["MCLType"] = Pattern ? "Pattern" : "TsTvBias";
  // A class of bases the data lack has no transitions to estimate its ratio
  // from: the estimator's 1 is no value.
  V["k1"] = FreqA + FreqG > 0 ? RoundedText(K1, 3) : "n/a";
  V["k2"] = FreqT + FreqC > 0 ? RoundedText(K2, 3) : "n/a";
  V["FreqA"] = PercentText(FreqA);
  V["FreqT"] = PercentText(FreqT);
  V["FreqC"] = PercentText(FreqC);
  V["FreqG"] = PercentText(FreqG);
  static constexpr char Letter[4] = {'a', 't', 'c', 'g'};
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) {
      // The key names the row base, then the column base: x = 0 and y = 3 give Qag. The cell is
      // weighted by the frequency of y, so Qag and Qga differ when the frequencies of A and G do.
      const std::string Key = std::string("Q") + Letter[x] + Letter[y];
      V[Key] = x == y ? "-" : RoundedText(static_cast<double>(Rate(x, y) * F[y] / QSum * 100.0L), 2);
    }
  // Without purines or without pyrimidines no transversion can occur: R has no value.
  const double R =
      TsTvRatio(static_cast<long double>(K1) * FreqA * FreqG + static_cast<long double>(K2) * FreqT * FreqC,
                static_cast<long double>(FreqA + FreqG) * (FreqT + FreqC));
  V["R"] = HasTsTvRatio(R) ? RoundedText(R, 3) : "n/a";
  return V;
}

TMclCommandThread::~TMclCommandThread() = default;

void TMclCommandThread::AllocateDistComputer() {
  // Checked before the base method creates a computer. The exception is thrown inside the base
  // DoExecute, which logs it and returns false.
  if (FInfo->MyDistPack->DoesContain(gdAmino)) throw EZovaError("MCL computation not available for amino acid data");
  TDistCommandThread::AllocateDistComputer();
}

bool TMclCommandThread::DoExecute() {
  bool Result = TDistCommandThread::DoExecute();
  if (Result) {
    // The base method's handlers no longer apply here, so legend errors are caught separately. A
    // failure clears the partly built legend and makes the whole run count as failed.
    try {
      GenerateFigureLegend();
    } catch (const std::exception& E) {
      Log().Add(UserErrorText(E));
      FLegend.clear();
      Result = false;
    }
  }
  if (FProgress && FInfo) {
    // The caption is the result; the progress window goes now.
    std::unique_ptr<IRuntimeProgress> Owned = FInfo->ReleaseARP();
    IRuntimeProgress* Progress = FProgress;
    // Both pointers are cleared before the object goes, so nothing can report to it later. This
    // happens after failed runs too.
    FInfo->SetARP(nullptr);
    FProgress = nullptr;
    // Closing and destroying take place on the user-interface thread. Owned is captured by
    // reference, so the call has to finish before this scope ends.
    Synchronize([Progress, &Owned] {
      Progress->Close();
      Owned.reset();
    });
  }
  return Result;
}

// Needs a completed computation, because the rates and frequencies are read from the computer.
void TMclCommandThread::GenerateFigureLegend() {
  const TSeqDistBase& C = *FComputer;
  FCaptionValues = MclCaptionValues(FKind, C.FK1, C.FK2, C.FGA, C.FGT, C.FGC, C.FGG);
  const TStringList Lines =
      SplitOnSingleChar(RenderResultCaption("MCL_substitution_pattern.htm", FCaptionValues, FInfo.get()), '\n', false);
  // Emptied first so that another call replaces the legend and does not append to it.
  FLegend.clear();
  for (int32_t i = 0; i < Lines.Count(); ++i) FLegend.push_back(Lines[i]);
}

}  // namespace zova
