/*
 * Runs a distance tree from sequence data on two nested worker threads. The outer thread lends its
 * descriptor and matrix to a matrix thread, blocks until that one ends, and then passes the
 * descriptor to a tree routine. The lent objects must stay in place until the wait is over. The
 * matrix thread reports failure through a flag, an error id and its log, which the outer thread
 * turns into exceptions of its own. After the tree routine returns, an empty descriptor pointer is
 * the sign that the run was taken over.
 */
#include "launch/dist_tree_threads.h"

#include <fmt/format.h>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "data/data_services.h"
#include "distance/nuc_dist.h"
#include "distance/seq_dist_base.h"
#include "launch/dist_command_thread.h"
#include "launch/dist_tree_launchers.h"
#include "launch/launch_support.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// A failed pair as the user reads it: the computer's message, the two taxa
// and, when the computer knows it, why ("Tamura-Nei distance could not be
// computed for No305 and No304: the two sequences differ too much for the
// model's correction").
std::string FailedPairText(const TSeqDistBase& Computer, const TAnalysisInfo& Info) {
  // Closing periods are dropped so that the pair and the reason continue the same sentence:
  // "Failed." becomes "Failed for B and E: " and the reason.
  std::string text = Trim(Computer.FErrorMessage);
  while (!text.empty() && text.back() == '.') text.pop_back();
  // Indices count from zero, the fallback from one: index 4 with only three names reads "taxon 5".
  const auto name = [&](int32_t i) {
    return i >= 0 && i < Info.MyOtuNames.Count() ? Info.MyOtuNames.Get(i) : fmt::format("taxon {}", i + 1);
  };
  if (Computer.FErrPairI >= 0 && Computer.FErrPairJ >= 0)
    text += fmt::format(" for {} and {}", name(Computer.FErrPairJ), name(Computer.FErrPairI));
  if (!Computer.FErrorReason.empty()) text += ": " + Computer.FErrorReason;
  return text;
}

}  // namespace

// ---- TDistMatrixThread ----

TDistMatrixThread::TDistMatrixThread(TAnalysisInfo* Info, TDistanceMatrix* Matrix, TDistTreeDlgOption Kind)
    : TZOVAThread(true), FInfo(Info), FMatrix(Matrix), FKind(Kind) {
  // The object is a local variable of DoExecute, which reads its flags and log after the wait, so
  // it must not delete itself.
  FreeOnTerminate = false;
  SkipSummaryUpdate = true;
}

void TDistMatrixThread::Execute() {
  try {
    IsSuccess = DoGenerateDistMatrix();
  } catch (const EAbort&) {
    FProgress = nullptr;
    IsSuccess = false;
    FCancelled = true;
    Log().Add("distance matrix construction was aborted");
  } catch (const EDistComputationError& E) {
    // Only this branch sets the id. Every other failure leaves it at -1, which DoExecute reads as
    // having no code to report.
    FErrorId = E.ErrorCode();
    Log().Add(E.what());
    IsSuccess = false;
  } catch (const std::exception& E) {
    IsSuccess = false;
    Log().Add(UserErrorText(E));
  }
}

bool TDistMatrixThread::DoGenerateDistMatrix() {
  FProgress = FInfo->GetARP();
  std::unique_ptr<TSeqDistBase> Computer = NewDistComputer(*FInfo->MyDistPack);
  if (!Computer) throw EZovaError("DistComputer not initialized");
  Computer->FOnCheckCancel = [this](int32_t Percent, const std::string& Status) { return CheckCancel(Percent, Status); };
  Computer->FOnRunStatusInfo = [this](const std::string& Name, const std::string& Value) {
    UpdateRunStatusInfo(Name, Value);
  };
  WireDistComputer(*Computer, *FInfo);
  // A tree cannot be made from a matrix with holes: a pair that cannot be
  // computed ends the run. Every pair is tried first, so that the pair named
  // is the first in the matrix's order whatever the threads did first.
  Computer->FRaiseOnInvalidDist = false;
  Computer->FDistMat = FMatrix;
  UpdateRunStatusInfo("Status", "Computing distances");
  try {
    // Both conditions are needed: gdMCL with a computer that is not a TNucDist takes the ordinary
    // path.
    if (dynamic_cast<TNucDist*>(Computer.get()) && FInfo->MyDistPack->DoesContain(gdMCL))
      Computer->ComputeDistancesSE();
    else
      Computer->ComputeDistances();
  } catch (const EDistComputationError& E) {
    throw EDistComputationError(FailedPairText(*Computer, *FInfo), E.ErrorCode());
  }
  // With raising turned off, a failed pair may show only in the recorded indices, so a normal
  // return is not yet a success.
  if (Computer->FErrPairI >= 0) throw EDistComputationError(FailedPairText(*Computer, *FInfo), Computer->FErrorCode);
  TDistanceMatrix& D = *FMatrix;
  const int32_t n = FInfo->NoOfSeqs;
  // The lower triangle is the source and is mirrored upwards: D[3][1] is copied to D[1][3].
  for (int32_t i = 0; i < n; ++i) {
    D[i][i] = 0;
    for (int32_t j = 0; j < i; ++j) D[j][i] = D[i][j];
  }
  // Copied after the mirroring, so that the copy is complete, and before the outer thread moves
  // the matrix into MyOriD.
  if (FKind != dtdoStrell) FInfo->MyShowD = D.Clone();
  if (!FInfo->MyTreePack || !FInfo->MyTreePack->DoesContain(ttBootstrap))
    UpdateRunStatusInfo("Status", "Computing tree");
  return true;
}

// The computer calls this through FOnCheckCancel. A blank status keeps the last text, so a call
// with only a percentage still shows "Computing distances". Without a progress object the answer
// is false and the run cannot be stopped here.
bool TDistMatrixThread::CheckCancel(int32_t Percent, const std::string& Status) {
  FPercent = Percent;
  if (!Trim(Status).empty()) FStatusValue = Status;
  if (!FProgress) return false;
  FCancelled = FProgress->ProgressAndStatusCheckCancel(FPercent, "Status", FStatusValue);
  return FCancelled;
}

void TDistMatrixThread::UpdateRunStatusInfo(const std::string& Name, const std::string& Value) {
  FStatusName = Name;
  if (!Trim(Value).empty()) FStatusValue = Value;
  if (FProgress) FProgress->UpdateRunStatusInfo(FStatusName, FStatusValue);
}

// ---- TDistTreeSearchThread ----

TDistTreeSearchThread::TDistTreeSearchThread(std::unique_ptr<TSeqDistBase> Computer,
                                             std::unique_ptr<TAnalysisInfo> Info, TDistanceMatrix Matrix,
                                             TDistTreeDlgOption Kind)
    : TZOVAThread(true),
      FComputer(std::move(Computer)),
      FInfo(std::move(Info)),
      FMatrix(std::move(Matrix)),
      FKind(Kind) {
  FreeOnTerminate = true;
  IsSuccess = false;
  SkipSummaryUpdate = true;
  // Borrowed from the descriptor, so it must be set to null whenever the descriptor is handed over
  // or released.
  FProgress = FInfo ? FInfo->GetARP() : nullptr;
}

TDistTreeSearchThread::~TDistTreeSearchThread() { Clear(); }

void TDistTreeSearchThread::Execute() {
  try {
    IsSuccess = DoExecute();
  } catch (const EAbort& E) {
    IsSuccess = false;
    Log().Add(E.what());
  } catch (const std::exception& E) {
    IsSuccess = false;
    Log().Add(UserErrorText(E));
    Clear();
  }
  // Nothing the run did not hand on outlives it.
  Clear();
}

// Runs the matrix thread to its end, then starts the tree search. The result becomes IsSuccess in
// Execute, which also catches what is thrown here.
bool TDistTreeSearchThread::DoExecute() {
  TDistMatrixThread Child(FInfo.get(), &FMatrix, FKind);
  Child.Start();
  Child.WaitFor();
  // Tested before IsSuccess, because a cancelled child has that flag false too and would otherwise
  // be reported as a failed computation.
  if (Child.Cancelled()) {
    FCancelled = true;
    Clear();
    throw EAbort("computation cancelled by user");
  }
  if (!Child.IsSuccess) {
    // The log's lines end in a line break; the message goes on after it.
    const std::string LogText = Trim(Child.GetLogText());
    if (Child.ErrorId() < 0) throw EZovaError("dist matrix computation failed: " + LogText);
    throw EZovaError(fmt::format("distance matrix could not be computed. Error Id is {} ({})", Child.ErrorId(), LogText));
  }
  return LaunchTreeSearchThread();
}

void TDistTreeSearchThread::UpdateRunStatusInfo(const std::string& Name, const std::string& Value) {
  if (FProgress) FProgress->UpdateRunStatusInfo(Name, Value);
}

// Picks the tree routine and gives it the run. Exceptions end here as a log line and false; a
// descriptor not taken by then stays in FInfo for Execute to clear.
bool TDistTreeSearchThread::LaunchTreeSearchThread() {
  try {
    auto List = std::make_unique<TTreeList>();
    TTreePack& Trees = *FInfo->MyTreePack;
    if (!Trees.DoesContain(ttBootstrap)) UpdateRunStatusInfo("Status", "Computing tree");
    // The kind is tested before the test options, so an OLS user-tree run goes this way even if
    // its pack contains ttBootstrap.
    if (FKind == dtdoOLSComputeUserTreeBLens || FKind == dtdoStrell) {
      FInfo->MyOriD = std::move(FMatrix);
      ComputeTree(FInfo, true);
    } else if (FKind == dtdoVelocronLS || FKind == dtdoVcdtLS) {
      FInfo->MyOriD = std::move(FMatrix);
      ComputeVelocronLSTree(FInfo, true);
    } else if (Trees.DoesContain(ttBootstrap) || Trees.DoesContain(ttCPTest)) {
      const bool Bootstrap = Trees.DoesContain(ttBootstrap);
      // The clone has to come first, since the move on the next line takes the matrix out of
      // FMatrix.
      FInfo->MyBootD = FMatrix.Clone();
      FInfo->MyOriD = std::move(FMatrix);
      UpdateRunStatusInfo("Status", Bootstrap ? "Conducting Bootstrap Test" : "Conducting Interior-Branch Test");
      FInfo->MySiteFreqs.assign(static_cast<size_t>(FInfo->NoOfSites), 0);
      // A tree list already in the descriptor is kept here, while the plain tree branch below
      // replaces it.
      if (!FInfo->MyOriTreeList) FInfo->MyOriTreeList = std::move(List);
      if (Bootstrap) FInfo->MyBootPartitionList = std::make_unique<TPartitionList>(FInfo->NoOfSeqs, 0);
      // Must precede the call that starts the test, because that call takes the descriptor and
      // FInfo can no longer be used.
      KeepBootstrapSource(*FInfo, std::move(FComputer));
      FInfo->NoOfReps = Trees.BootReps;
      if (Bootstrap)
        ComputeBootstrapTree(FInfo);
      else
        ConductCPTest(FInfo);
    } else {
      FInfo->MyOriD = std::move(FMatrix);
      FInfo->MyOriTreeList = std::move(List);
      ComputeTree(FInfo, true);
    }
    if (FInfo) {
      // No tree routine took the run: a request naming no method would
      // otherwise end silently.
      Log().Add("No tree-building method was chosen for this analysis.");
      return false;
    }
    // The progress object went with the descriptor and may be freed on another thread at any
    // moment.
    FProgress = nullptr;
    return true;
  } catch (const std::exception& E) {
    Log().Add(UserErrorText(E));
    return false;
  }
}

// Runs on several paths, the destructor included, so it must bear being repeated on members that
// are already empty. FProgress is dropped before the run that owns its target.
void TDistTreeSearchThread::Clear() {
  FMatrix.Free();
  FComputer.reset();
  FProgress = nullptr;
  ReleaseRun(std::move(FInfo));
}

}  // namespace zova
