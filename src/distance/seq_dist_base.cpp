// TSeqDistBase: options, input checks, progress and cancellation, errors.

#include "distance/seq_dist_base.h"

#include <chrono>

#include "analysis/dist_pack.h"
#include "common/error_handling.h"
#include "common/zova_thread.h"
#include "data/data_services.h"
#include "distance/dist_worker_pool.h"

namespace zova {

// Runs the part of a distance computation that does not depend on the formula: it takes the
// options from a pack, checks them against the data and the output arrays, and spreads the
// sequence pairs over a pool of workers. ComputeAllPairs calls DoPairwiseAnalysis for a pair and
// hands the result to a Store callback, while ForEachPair beneath it deals out rows through an
// atomic counter. Worker 0 computes on this object and the others on copies, which get the current
// site data before the pairs start. A user stop travels as EAbort and a failed check as
// EDistComputationError, with the status also kept in the error fields.
const char* const NoCommonSitesExplanation =
    " If you selected the complete deletion option then you might achieve better results using the pairwise "
    "deletion option, as complete deletion removes all sites containing a gap in any part of the alignment. If you "
    "selected the pairwise deletion option then ZOVA was unable to calculate the distance between one and several "
    "of the sequence pairs in the alignment. To identify such pairs compute a pairwise distance matrix using the "
    "p-distance method and look for the word \"n/c\" in place of the pairwise distance value.";

TSeqDistBase::TSeqDistBase() : FLastProgressTime(Now()) {}

TSeqDistBase::~TSeqDistBase() {
  ReleaseWorkers();
  FOnCheckCancel = nullptr;
  FOnRunStatusInfo = nullptr;
}

// Takes over data references, options and progress settings. Output arrays, callbacks, the error
// code and the worker pool are left as they are in this object.
void TSeqDistBase::Assign(const TSeqDistBase& Source) {
  FSequences = Source.FSequences;
  FNoOfSeqs = Source.FNoOfSeqs;
  FNoOfSites = Source.FNoOfSites;
  FDistPack = Source.FDistPack;
  FNoOfGps = Source.FNoOfGps;
  FGpId = Source.FGpId;
  FGpSize = Source.FGpSize;
  // Only the length of the frequency table is taken; its entries start at zero. Worker copies get
  // the real values through ShareSiteDataWith.
  FFreqTable.assign(Source.FFreqTable.size(), 0);
  FNoOfBootReps = Source.FNoOfBootReps;
  FCompType = Source.FCompType;
  FDistModel = Source.FDistModel;
  FDistCorrection = Source.FDistCorrection;
  FDistComponent = Source.FDistComponent;
  FVarType = Source.FVarType;
  FIsGamma = Source.FIsGamma;
  FIsHetero = Source.FIsHetero;
  FCompositionMeasure = Source.FCompositionMeasure;
  FSelectionTest = Source.FSelectionTest;
  FGammaPara = Source.FGammaPara;
  FInvGammaPara = Source.FInvGammaPara;
  FIterateLen = Source.FIterateLen;
  FK1 = Source.FK1;
  FK2 = Source.FK2;
  FGA = Source.FGA;
  FGT = Source.FGT;
  FGC = Source.FGC;
  FGG = Source.FGG;
  FSimParamMean = Source.FSimParamMean;
  FSimParamVar = Source.FSimParamVar;
  FRaiseOnInvalidDist = Source.FRaiseOnInvalidDist;
  FErrPairI = Source.FErrPairI;
  FErrPairJ = Source.FErrPairJ;
  FProgressIncrement = Source.FProgressIncrement;
  FProgressCounter = Source.FProgressCounter;
  FLastProgressTime = Source.FLastProgressTime;
  FShowProgress = Source.FShowProgress;
  FNoOfThreads = Source.FNoOfThreads;
}

void TSeqDistBase::SetDistPack(const TDistPack& Pack) {
  // Only the address is kept, so the pack must outlive its use here, while the options read below
  // are a snapshot that later changes to the pack do not reach.
  FDistPack = &Pack;
  FCompType = Pack.GetComputationType();
  FDistModel = Pack.GetDistModel();
  FDistCorrection = Pack.GetDistCorrection();
  FDistComponent = Pack.GetDistComponent();
  FVarType = Pack.GetVarType();
  if (FVarType == gdBootstrapVar) FNoOfBootReps = Pack.BootReps;
  FIsGamma = Pack.DoesContain(gdGamma);
  // Without gamma both shape fields keep their former values, so FIsGamma has to be tested before
  // they are used.
  if (FIsGamma) {
    // A shape of 0 means "no shape given"; a large shape is practically uniform rates.
    FGammaPara = Pack.GammaParameter == 0 ? 5000.0 : Pack.GammaParameter;
    FInvGammaPara = 1.0 / FGammaPara;
  }
  FIsHetero = Pack.DoesContain(gdHetero);
  FCompositionMeasure = gdNone;
  // The order of this list is a priority: a pack that contains both gdDisparityIndexTest and
  // gdDisparityIndex is treated as the test.
  for (TDistType m : {gdDisparityIndexTest, gdDisparityIndex, gdCompositionDistance, gdAlleleFreqDist})
    if (Pack.DoesContain(m)) {
      FCompositionMeasure = m;
      break;
    }
  FSelectionTest = Pack.GetSelectionTestType();
}

void TSeqDistBase::SetRunTimeProgress(IRuntimeProgress* Progress) {
  FProgressDlg = Progress;
  // Reporting 0 also polls for cancellation, so this setter can throw EAbort when progress is
  // shown.
  UpdateProgress(0);
}

// ---- Errors ----

void TSeqDistBase::SetErrorStatus(int32_t Code, const std::string& Msg, const std::string& Reason) {
  // The fields are filled before the throw so that the status can still be read after the
  // exception is caught. This method never returns, and the checks below rely on that to guard the
  // code after them.
  FErrorCode = Code;
  FErrorMessage = Msg;
  FErrorReason = Reason;
  throw EDistComputationError(Msg, Code, Reason);
}

void TSeqDistBase::RaiseUserStop() {
  FErrorCode = HC_User_Stopped;
  FErrorMessage = "User stopped the computation";
  FIsAborted = true;
  throw EAbort(FErrorMessage);
}

// Values holds pairs of a value and its frequency, followed by the divisor n. The result is (sum
// of v*v*f - (sum of v*f)^2) / n: for {2, 0.5, 4, 0.25, 100} the sums are 6 and 2, giving (6 - 4)
// / 100 = 0.02.
long double TSeqDistBase::DeltaVar(std::initializer_list<long double> Values) {
  const size_t count = Values.size();
  // Whole pairs plus the divisor always make an odd count, so an even or empty list is a mistake
  // in the call.
  if (count == 0 || count % 2 == 0) SetErrorStatus(HC_Unexpected_Error, "Delta function failed.");
  const long double* v = Values.begin();
  const long double n = v[count - 1];
  long double sumSq = 0, sum = 0;
  for (size_t k = 0; k + 1 < count; k += 2) {
    sumSq += v[k] * v[k] * v[k + 1];
    sum += v[k] * v[k + 1];
  }
  return (sumSq - sum * sum) / n;
}

// ---- Input checks ----

void TSeqDistBase::CheckBasicInfo() {
  // More sequences than FNoOfSeqs are accepted, and just the first FNoOfSeqs are used; fewer are
  // an error.
  if (FSequences.empty() || FNoOfSeqs < 2 || static_cast<int32_t>(FSequences.size()) < FNoOfSeqs || FNoOfSites <= 0)
    SetErrorStatus(HC_Unexpected_Error, "Invalid basic information in distance computation.");
}

void TSeqDistBase::CheckFreqInfo() {
  if (HasFreqTable() && NoOfFreqSites() > FNoOfSites)
    SetErrorStatus(HC_Unexpected_Error,
                   "Invalid bootstrap resample/site frequency information in distance computation.");
}

void TSeqDistBase::CheckGroupInfo() {
  if (FNoOfGps <= 0) return;
  if (static_cast<int32_t>(FGpId.size()) < FNoOfSeqs)
    SetErrorStatus(HC_Unexpected_Error, "Group/cluster designation missing for sequences");
  // Sizes are recounted from the ids, replacing whatever the caller or Assign left here.
  FGpSize.assign(static_cast<size_t>(FNoOfGps), 0);
  for (int32_t i = 0; i < FNoOfSeqs; ++i) {
    const int32_t g = FGpId[static_cast<size_t>(i)];
    // The caller guarantees the range; a bad id must not write out of bounds.
    if (g < 0 || g >= FNoOfGps) SetErrorStatus(HC_Unexpected_Error, "Group/cluster designation missing for sequences");
    ++FGpSize[static_cast<size_t>(g)];
  }
  // Counts the groups that have at least one pair inside them. Ids 0, 0, 1 with two groups give
  // sizes 2 and 1, so multi is 1: enough for gdWithinGroupMean, too few for gdNetGroupMean.
  int32_t multi = 0;
  for (int32_t size : FGpSize) {
    if (size == 0) SetErrorStatus(HC_Unexpected_Error, "At least one group/cluster contains 0 sequences.");
    if (size >= 2) ++multi;
  }
  if (FCompType == gdWithinGroupMean && multi == 0)
    SetErrorStatus(HC_NotEnoughGroups, "No multi-sequence groups found.");
  if (FCompType == gdNetGroupMean && multi < 2)
    SetErrorStatus(HC_NotEnoughGroups, "At least two groups with two or more sequences needed.");
  if ((FCompType == gdAvgDiversityWithinSubPops || FCompType == gdInterPopDiversity ||
       FCompType == gdPropOfInterPopDiversity) &&
      multi < 2)
    SetErrorStatus(HC_NotEnoughGroups, "At least two populations with two or more sequences needed.");
}

void TSeqDistBase::CheckMemory() {
  // Variance outputs are demanded only when a variance method was chosen.
  const bool withVar = FVarType != gdNone;
  bool ok = true;
  switch (FCompType) {
    case gdPairwise:
      ok = FDistMat && (!withVar || FVarMat);
      break;
    case gdOverallMean:
    case gdAvgDiversityForEntirePop:
    case gdInterPopDiversity:
    case gdPropOfInterPopDiversity:
      ok = FOverallMeanDist && (!withVar || FOverallMeanVar);
      break;
    case gdWithinGroupMean:
    case gdAvgDiversityWithinSubPops:
      ok = FWithinGpDist && (!withVar || FWithinGpVar);
      // Arrays the caller sized too small would be written past their end.
      if (ok && (static_cast<int32_t>(FWithinGpDist->size()) < FNoOfGps ||
                 (withVar && static_cast<int32_t>(FWithinGpVar->size()) < FNoOfGps)))
        ok = false;
      break;
    case gdBetweenGroupMean:
    case gdNetGroupMean:
      ok = FBetweenGpDistMat && (!withVar || FBetweenGpVarMat);
      // Testing ok first keeps a null matrix from being dereferenced; the size checks of the other
      // cases follow the same pattern.
      if (ok && (FBetweenGpDistMat->NoOfTaxa() < FNoOfGps || (withVar && FBetweenGpVarMat->NoOfTaxa() < FNoOfGps)))
        ok = false;
      break;
    // A computation type not listed above passes without any check of its outputs.
    default:
      break;
  }
  if (ok && FCompType == gdPairwise &&
      (FDistMat->NoOfTaxa() < FNoOfSeqs || (withVar && FVarMat->NoOfTaxa() < FNoOfSeqs)))
    ok = false;
  if (!ok) SetErrorStatus(HC_Unexpected_Error, "Distance computer doesn't have (was not provided with) enough memory.");
}

// An empty text means no objection; CheckOptions turns any other text into an error.
std::string TSeqDistBase::UnimplementedOptions(bool /*Simultaneous*/) const { return {}; }

namespace {
// How the options dialog names an option; the member's own name when no
// option text chooses it alone.
std::string DistOptionCaption(TDistType t) {
  std::string text = DistOptionText(t);
  if (text.empty()) text = DistModelName(t);
  if (text.empty()) text = DistTypeName(t);
  return text;
}
}  // namespace

std::string TSeqDistBase::NotImplementedMessage(const char* Data, TDistType Option, TDistType With) {
  const std::string start = std::string("Distances between ") + Data + " cannot be computed";
  // gdNone stands for an option that was not given, so the three message forms depend on which of
  // Option and With are present.
  if (Option == gdNone && With == gdNone) return start + ": no distance model or method was chosen.";
  if (Option == gdNone)
    return start + " with the option \"" + DistOptionCaption(With) + "\": nothing to compute was chosen.";
  std::string msg = start + " with the option \"" + DistOptionCaption(Option) + "\"";
  if (With != gdNone) msg += " together with \"" + DistOptionCaption(With) + "\"";
  return msg + ": no such computation is implemented.";
}

void TSeqDistBase::CheckOptions(bool Simultaneous) {
  const std::string reason = UnimplementedOptions(Simultaneous);
  if (!reason.empty()) SetErrorStatus(HC_Unexpected_Error, reason);
}

// The first failing check throws and the rest do not run. CheckBasicInfo leads because the later
// checks compare against its sequence and site counts.
void TSeqDistBase::RunChecks(bool Simultaneous) {
  CheckBasicInfo();
  CheckFreqInfo();
  CheckGroupInfo();
  CheckMemory();
  CheckOptions(Simultaneous);
}

// ---- Progress and cancellation ----

bool TSeqDistBase::CheckAbort() {
  // Reports a stop by its return value instead of throwing, so that ForEachPair can first ask the
  // pool to stop.
  const bool stop = FOnCheckAbort && FOnCheckAbort();
  if (stop) {
    FErrorCode = HC_User_Stopped;
    FErrorMessage = "User stopped the computation";
  }
  return stop;
}

void TSeqDistBase::UpdateProgress(int32_t Percent) { UpdateProgress(Percent, std::string(), std::string()); }

void TSeqDistBase::UpdateProgress(int32_t Percent, const std::string& Name, const std::string& Value) {
  if (!FShowProgress) return;
  FLastProgressTime = Now();
  // The callback takes precedence: when it is set, the dialog is neither updated nor asked. Either
  // route can end in EAbort, so callers must be ready for this call not to return.
  if (FOnCheckCancel) {
    FIsAborted = FOnCheckCancel(Percent, Value);
    if (FIsAborted) {
      FErrorCode = HC_User_Stopped;
      FErrorMessage = "User stopped the computation";
      throw EAbort("distance calculation aborted");
    }
  } else if (FProgressDlg) {
    FProgressDlg->SetProgress(Percent);
    if (!Name.empty()) FProgressDlg->UpdateRunStatusInfo(Name, Value);
    if (FProgressDlg->GetUserCancelled()) RaiseUserStop();
  }
}

void TSeqDistBase::UpdateRunStatus(const std::string& Name, const std::string& Value) {
  if (FOnRunStatusInfo) FOnRunStatusInfo(Name, Value);
}

void TSeqDistBase::AddProgressIncrement() {
  FProgressCounter += 1;
  if (FProgressCounter > FProgressIncrement && FProgressIncrement > 0) {
    // Whole units only: with an increment of 3, the fourth call finds 4 / 3, advances the progress
    // by 1 and carries a counter of 1 forward. The carried remainder keeps rounding from slowing
    // the display.
    const double units = static_cast<double>(static_cast<int64_t>(FProgressCounter / FProgressIncrement));
    if (FShowProgress) {
      FCurProgress = std::min<int32_t>(100, FCurProgress + static_cast<int32_t>(units));
      UpdateProgress(FCurProgress);
    }
    FProgressCounter -= units * FProgressIncrement;
  }
}

// ---- Generators and workers ----

TZovaRandom TSeqDistBase::DerivedGenerator(int32_t Seed, uint64_t Stream) {
  // splitmix64 of the seed and the stream: neighbouring streams get unrelated seeds.
  uint64_t z = (static_cast<uint64_t>(static_cast<uint32_t>(Seed)) << 32) ^ (Stream * 0x9E3779B97F4A7C15ULL);
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  // The own generator takes a positive 31-bit seed; 0 would restart nothing.
  int32_t s = static_cast<int32_t>(z & 0x7FFFFFFF);
  if (s == 0) s = 1;
  // Seed and Stream alone decide the generator, so its sequence does not depend on which thread
  // asks for it.
  return TZovaRandom(s);
}

int32_t TSeqDistBase::EffectiveNoOfThreads() const {
  // Zero or a negative setting means one worker per processor. The limit below then applies to
  // both cases: 4 sequences have 3 rows of pairs, so 16 processors still give 3 workers.
  int32_t n = FNoOfThreads > 0 ? FNoOfThreads : GetNoOfProcessors();
  // More workers than rows of pairs would only wait.
  n = std::min(n, std::max(1, FNoOfSeqs - 1));
  return std::max(1, n);
}

void TSeqDistBase::EnsureWorkers() {
  const int32_t n = EffectiveNoOfThreads();
  // A pool of the right size is reused between runs. There is one copy fewer than there are
  // workers because this object serves as worker 0.
  if (FPool && FPool->Size() == n && static_cast<int32_t>(FWorkerCopies.size()) == n - 1) return;
  ReleaseWorkers();
  FWorkerCopies.clear();
  for (int32_t w = 1; w < n; ++w) FWorkerCopies.push_back(CreateWorkerCopy());
  FPool = std::make_unique<TDistWorkerPool>(n);
}

void TSeqDistBase::ReleaseWorkers() {
  // The pool goes first, since its tasks refer to the copies.
  FPool.reset();
  FWorkerCopies.clear();
}

void TSeqDistBase::ShareSiteDataWith(TSeqDistBase& Worker) const {
  Worker.FFreqTable = FFreqTable;
  Worker.FIterateLen = FIterateLen;
  Worker.FDistPack = FDistPack;
  Worker.FSequences = FSequences;
  Worker.FNoOfSeqs = FNoOfSeqs;
  Worker.FNoOfSites = FNoOfSites;
  Worker.FRaiseOnInvalidDist = FRaiseOnInvalidDist;
}

namespace {
int64_t MillisecondsNow() {
  // The steady clock is unaffected by changes to the system time, which would otherwise upset the
  // interval between progress reports.
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

void TSeqDistBase::ForEachPair(
    const std::function<void(int32_t Worker, TSeqDistBase& Computer, int32_t i, int32_t j)>& Body,
    bool ReportProgress) {
  EnsureWorkers();
  // This has to come before the sharing below, so that the copies receive the data just prepared
  // and not that of an earlier run.
  PrepareSiteData();
  for (auto& w : FWorkerCopies) ShareSiteDataWith(*w);
  // One record per worker lets each note its failures without a lock; RecordWorkerFailures merges
  // them once the pool has finished.
  FWorkerFailures.assign(static_cast<size_t>(FPool->Size()), TPairFailure());
  FStopAsked.store(false);

  const int32_t n = FNoOfSeqs;
  // The product is formed in 64 bits: 100000 sequences have 4999950000 pairs, more than an int32_t
  // holds.
  const int64_t totalPairs = static_cast<int64_t>(n) * (n - 1) / 2;
  std::atomic<int32_t> nextRow{0};
  std::atomic<int64_t> pairsDone{0};
  FLastProgressTick = MillisecondsNow();
  bool stoppedByUser = false;

  const std::function<void(int32_t)> task = [&](int32_t w) {
    TSeqDistBase& computer = w == 0 ? *this : *FWorkerCopies[static_cast<size_t>(w - 1)];
    while (!FPool->StopRequested()) {
      // Each worker draws a distinct row from the counter. Relaxed order is enough because the
      // number drawn carries no other data with it.
      const int32_t k = nextRow.fetch_add(1, std::memory_order_relaxed);
      // Longest rows first, so the last rows handed out are the short ones.
      const int32_t i = n - 1 - k;
      // Row 0 has no partner with a smaller index. For n = 4 the counter values 0, 1, 2 give rows
      // 3, 2, 1, and 3 ends the loop.
      if (i < 1) break;
      // Polling and reporting are left to worker 0, so the callbacks are not entered by several
      // workers at once.
      if (w == 0) {
        if (CheckAbort()) {
          stoppedByUser = true;
          // The other workers see the request only between rows, so each finishes the row it is
          // on.
          FPool->RequestStop();
          break;
        }
        if (ReportProgress && FShowProgress) {
          const int64_t now = MillisecondsNow();
          // The interval limits the cost of reporting; as the test sits between rows, a long row
          // can delay a report further.
          if (now - FLastProgressTick > 300) {
            FLastProgressTick = now;
            UpdateProgress(static_cast<int32_t>(100.0 * pairsDone.load() / std::max<int64_t>(1, totalPairs) + 0.5));
          }
        }
      }
      for (int32_t j = 0; j < i; ++j) Body(w, computer, i, j);
      pairsDone.fetch_add(i, std::memory_order_relaxed);
    }
  };
  try {
    FPool->Run(task);
  } catch (...) {
    // The failure status is recorded before the exception goes on, so the caller finds the pair
    // and its message in the error fields.
    RecordWorkerFailures();
    throw;
  }
  RecordWorkerFailures();
  // A stop asked while the other workers took the last rows still counts.
  if (stoppedByUser || CheckAbort()) RaiseUserStop();
}

void TSeqDistBase::ParallelBlocks(int64_t Count, int64_t BlockSize,
                                  const std::function<void(int64_t Begin, int64_t End)>& Body) {
  if (Count <= 0) return;
  EnsureWorkers();
  // Rounds up so that a short last block is included: Count 10 with BlockSize 4 gives 3 blocks,
  // 0..4, 4..8 and 8..10, each end exclusive. BlockSize must be above 0.
  const int64_t blocks = (Count + BlockSize - 1) / BlockSize;
  std::atomic<int64_t> next{0};
  FPool->Run([&](int32_t) {
    while (!FPool->StopRequested()) {
      const int64_t b = next.fetch_add(1, std::memory_order_relaxed);
      if (b >= blocks) break;
      // Blocks run at the same time and in no fixed order, and Body is not told its worker, so it
      // must write only to data belonging to its own range.
      Body(b * BlockSize, std::min(Count, (b + 1) * BlockSize));
    }
  });
}

void TSeqDistBase::RecordWorkerFailures() {
  // The first failing pair in loop order decides the recorded status, whatever
  // the number of threads.
  const TPairFailure* first = nullptr;
  for (const TPairFailure& f : FWorkerFailures) {
    if (f.I < 0) continue;
    // Rows are dealt out from the highest down, so time of failure says nothing about loop order:
    // pair (3, 2) wins over (7, 0) even if it failed later.
    if (!first || f.I < first->I || (f.I == first->I && f.J < first->J)) first = &f;
  }
  // Without a recorded failure the existing status stays untouched, including one set by a user
  // stop.
  if (!first) return;
  FErrPairI = first->I;
  FErrPairJ = first->J;
  FErrorCode = first->Code;
  FErrorMessage = first->Message;
  FErrorReason = first->Reason;
}

void TSeqDistBase::ComputeAllPairs(const std::function<void(int32_t i, int32_t j, double D, double V)>& Store,
                                   bool ReportProgress) {
  ForEachPair(
      [&](int32_t w, TSeqDistBase& c, int32_t i, int32_t j) {
        c.FCurPairI = i;
        c.FCurPairJ = j;
        // DoPairwiseAnalysis leaves its results in these two fields. Presetting them means a pair
        // it does not fill in is stored as invalid and not with the values of the pair before.
        c.FCurD = InvalidDistValue;
        c.FCurV = InvalidDistValue;
        try {
          c.DoPairwiseAnalysis(i, j);
        } catch (const EAbort&) {
          // A stop by the user says nothing about this pair, so it passes through without being
          // recorded as a failure.
          throw;
        } catch (const std::exception& e) {
          TPairFailure& f = FWorkerFailures[static_cast<size_t>(w)];
          // A worker meets its rows in descending order, so a later failure often belongs to an
          // earlier pair and has to replace the record.
          if (f.I < 0 || i < f.I || (i == f.I && j < f.J)) {
            f.I = i;
            f.J = j;
            const auto* de = dynamic_cast<const EDistComputationError*>(&e);
            // The exception's own code comes first, then a positive code left in the computer,
            // then the general error.
            f.Code = de ? de->ErrorCode() : (c.FErrorCode > 0 ? c.FErrorCode : HC_Unexpected_Error);
            f.Message = UserErrorText(e);
            f.Reason = de ? de->Reason() : std::string();
          }
          c.FErrPairI = i;
          c.FErrPairJ = j;
          // Rethrowing skips Store for this pair. Otherwise the pair is stored with invalid
          // values, also overwriting a result left half done, and the loop goes on.
          if (c.FRaiseOnInvalidDist) throw;
          c.FCurD = InvalidDistValue;
          c.FCurV = InvalidDistValue;
        }
        // A formula such as -0.75 ln(1) gives -0, which would print as "-0.0";
        // adding +0 leaves every other value as it is.
        Store(i, j, c.FCurD + 0.0, c.FCurV + 0.0);
      },
      ReportProgress);
}

}  // namespace zova
