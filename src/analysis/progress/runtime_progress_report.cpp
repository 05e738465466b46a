// TRuntimeProgress: the reports of the computation (percent, check-cancel
// callbacks, status rows) and the window update they lead to.
#include <algorithm>

#include "analysis/progress/progress_panel.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/view_flusher.h"
#include "common/error_handling.h"
#include "common/string_utils.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"
#include "platform/reports_progress.h"

namespace zova {

namespace {

// The data sizes have their place on the "Analysis Options" tab.
bool IsSizeRow(const std::string& Name) {
  // Asked by UpdateRunStatusInfo alone; AddRunStatusInfo takes these names as ordinary rows.
  return SameText(Name, "no. of seqs") || SameText(Name, "no. of sites") || SameText(Name, "no. of taxa");
}

// Passed as the value, this makes UpdateRunStatusInfo leave the row as it is.
constexpr char SkipStatusUpdate[] = "skip-status-update";

}  // namespace

// ---- Percent ----

void TRuntimeProgress::SetProgress(int32_t Value) {
  int32_t stored = FPercent.load();
  // A negative stored percent turns every report away here; UpdatePercentProgress, which does not
  // look at the old value, can replace it.
  if (Value == stored || stored < 0) return;
  const int64_t now = Now();
  if (!PercentChangePasses(stored, Value, now - FLastPercentMs.load())) return;
  int32_t percent = 0;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Checked again under the lock, since another thread may have stored a percent after the
    // unlocked look; that first look spares dropped reports the lock.
    stored = FPercent.load();
    if (Value == stored || stored < 0) return;
    if (!PercentChangePasses(stored, Value, now - FLastPercentMs.load())) return;
    // Capped above only: 130 is stored as 100, and a second 130 still differs from the stored 100,
    // so it goes through the checks again.
    percent = std::min(Value, 100);
    FPercent.store(percent);
    FLastUpdateMs.store(now);
    FLastPercentMs.store(now);
    FPending.Percent = FDelegate.load() == nullptr;
  }
  if (FDelegate.load()) {
    OnMainThread([&] {
      // The delegate is read again on the main thread, as it may have been cleared since the test
      // above.
      if (IReportsProgress* delegate = FDelegate.load()) delegate->SetProgress(percent);
    });
    return;
  }
  // Requested after FLock is released: FlushView takes that lock itself, and a std::mutex cannot
  // be locked twice by one thread.
  FFlusher->Request();
}

// Stores the value as given, with no throttle, no cap and no forwarding to a delegate.
void TRuntimeProgress::UpdatePercentProgress(int32_t Value) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    FPercent.store(Value);
    FPending.Percent = true;
  }
  FFlusher->Request();
}

// The lambda writes to a local by reference, so this relies on OnMainThread returning only after
// the lambda has run. Otherwise is the answer when the delegate is gone by then.
bool TRuntimeProgress::AskDelegate(const std::function<bool(IReportsProgress&)>& Ask, bool Otherwise) {
  bool answer = Otherwise;
  OnMainThread([&] {
    if (IReportsProgress* delegate = FDelegate.load()) answer = Ask(*delegate);
  });
  return answer;
}

// ---- Check-cancel callbacks ----

bool TRuntimeProgress::ProgressCheckCancel(int32_t Progress) {
  if (!FDelegate.load()) {
    SetProgress(Progress);
    return GetUserCancelled();
  }
  // The reporter lives on the main thread: a repeated percent within 50 ms
  // gets its last answer instead of a trip there.
  const int64_t now = Now();
  {
    std::lock_guard<std::mutex> guard(FLock);
    // With 42 asked at 1000 ms, a 42 at 1030 gets the stored answer, while one at 1050 or any
    // other percent asks again.
    if (Progress == FDelegatePercent && now - FDelegateAskedMs < PercentThrottleMs) return FDelegateAnswer;
  }
  // Asked without FLock: the main thread may need that lock, in FlushView for one, while this
  // worker waits for it.
  const bool answer = AskDelegate([Progress](IReportsProgress& D) { return D.ProgressCheckCancel(Progress); }, false);
  std::lock_guard<std::mutex> guard(FLock);
  FDelegatePercent = Progress;
  FDelegateAskedMs = now;
  FDelegateAnswer = answer;
  return answer;
}

bool TRuntimeProgress::ProgressAndStatusCheckCancel(int32_t Progress, const std::string& AType,
                                                    const std::string& AInfo) {
  // Read once at the start: a cancel that arrives during the call is seen by the next one, unless
  // a delegate answers.
  const bool answer = GetUserCancelled();
  int32_t stored = FPercent.load();
  // The row depends on the percent: when the percent is unchanged or held back, AInfo is not
  // written either. An unchanged percent stops the "Thread" rows too.
  if (Progress == stored || stored < 0) return answer;
  // One row per worker thread: those are never throttled.
  const bool throttled = AType.find("Thread") == std::string::npos;
  const int64_t now = throttled ? Now() : 0;
  if (throttled && !PercentChangePasses(stored, Progress, now - FLastPercentMs.load())) return answer;
  int32_t percent = 0;
  bool forward = false;
  {
    std::lock_guard<std::mutex> guard(FLock);
    stored = FPercent.load();
    if (Progress == stored || stored < 0) return answer;
    if (throttled && !PercentChangePasses(stored, Progress, now - FLastPercentMs.load())) return answer;
    percent = std::min(Progress, 100);
    FPercent.store(percent);
    // Thread rows leave the time alone, so they do not hold back the next throttled report.
    if (throttled) FLastPercentMs.store(now);
    forward = FDelegate.load() != nullptr;
    if (!forward) {
      FPending.Percent = true;
      SetRowLocked(AType, AInfo);
      NoteFixWidthLocked(AType);
    }
  }
  if (forward)
    return AskDelegate([&](IReportsProgress& D) { return D.ProgressAndStatusCheckCancel(percent, AType, AInfo); },
                       answer);
  Refresh();
  FFlusher->Request();
  return answer;
}

bool TRuntimeProgress::ProgressAndStatusInfoCheckCancel(int32_t Progress, const std::string& AInfo) {
  // The delegate gets the percent unthrottled and uncapped; without one, the text becomes the
  // "Status" row and follows that method's throttling.
  if (FDelegate.load())
    return AskDelegate([&](IReportsProgress& D) { return D.ProgressAndStatusInfoCheckCancel(Progress, AInfo); }, false);
  return ProgressAndStatusCheckCancel(Progress, "Status", AInfo);
}

bool TRuntimeProgress::AddCommandLineCheckCancel(const std::string& ALine) {
  AddCommandLine(ALine);
  return GetUserCancelled();
}

// ---- Status rows ----

void TRuntimeProgress::NoteRowLocked(const std::string& AName) {
  // Names are kept rather than indexes, because a removal before the flush shifts the rows. A row
  // changed ten times between flushes is listed once.
  if (std::find(FPending.Rows.begin(), FPending.Rows.end(), AName) == FPending.Rows.end())
    FPending.Rows.push_back(AName);
}

void TRuntimeProgress::SetRowLocked(const std::string& AName, const std::string& AValue) {
  const int32_t index = FStatus.IndexOfName(AName);
  if (index < 0)
    FStatus.Add(AName + "=" + AValue);
  else
    FStatus.Put(index, FStatus.Names(index) + "=" + AValue);
  NoteRowLocked(AName);
}

void TRuntimeProgress::NoteFixWidthLocked(const std::string& AStr) {
  // Only a text longer than every row name is noted: with names of 6 and 12 characters, one of 12
  // is dropped and one of 13 kept.
  for (int32_t i = 0; i < FStatus.Count(); ++i)
    if (FStatus.Names(i).size() >= AStr.size()) return;
  FPending.FixWidths.push_back(AStr);
}

void TRuntimeProgress::AddRowLocked(const std::string& AName, const std::string& AValue) {
  SetRowLocked(AName, AValue);
  NoteFixWidthLocked(AName);
  FPending.DataInfo = true;
}

void TRuntimeProgress::AddRunStatusInfo(const std::string& AName, const std::string& AValue) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    AddRowLocked(AName, AValue);
    // FPanels is walked under FLock because AddSubTask appends to it under the same lock.
    if (SameText(AName, "Status"))
      for (auto& panel : FPanels) panel->FollowStatus(AValue);
  }
  FFlusher->Request();
}

void TRuntimeProgress::UpdateRunStatusInfo(const std::string& AName, const std::string& AValue) {
  if (IsSizeRow(AName) || AValue == SkipStatusUpdate) return;
  {
    std::lock_guard<std::mutex> guard(FLock);
    const int32_t index = FStatus.IndexOfName(AName);
    if (index >= 0) {
      const std::string& line = FStatus[index];
      // Compares what follows the first '=', so "Status=a=b" has the value "a=b". An equal value
      // ends the call with no flush and no word to the panels.
      if (std::string_view(line).substr(line.find('=') + 1) == AValue) return;
      FStatus.Put(index, FStatus.Names(index) + "=" + AValue);
      NoteRowLocked(AName);
      const int64_t now = Now();
      if (now - FLastUpdateMs.load() > RepaintThrottleMs) FLastUpdateMs.store(now);
    } else {
      AddRowLocked(AName, AValue);
    }
    // The sub-task bars follow the run's status: no step of an earlier one stays on them.
    if (SameText(AName, "Status"))
      for (auto& panel : FPanels) panel->FollowStatus(AValue);
  }
  FFlusher->Request();
}

void TRuntimeProgress::AddAnalysisOptions(const std::string& AName, const std::string& AValue, bool /*AFlag*/) {
  // Takes the same path as a status row, so size rows and the skip value are dropped here too.
  UpdateRunStatusInfo(AName, AValue);
}

void TRuntimeProgress::RemoveRunStatusInfo(const std::string& AName) {
  TStringList names;
  names.Add(AName);
  RemoveRunStatusInfo(names);
}

void TRuntimeProgress::RemoveRunStatusInfo(const TStringList& ANames) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    int32_t deleted = 0;
    for (int32_t i = 0; i < ANames.Count(); ++i) {
      // Looked up afresh for each name, since every deletion shifts the rows after it.
      const int32_t index = FStatus.IndexOfName(ANames[i]);
      if (index < 0) continue;
      FStatus.Delete(index);
      ++deleted;
    }
    if (deleted == 0) return;
    // The remaining rows may have new indexes, so the window rewrites all of them.
    FPending.RowsRebuilt = true;
  }
  FFlusher->Request();
}

void TRuntimeProgress::SetFixedColWidthForStr(const std::string& AStr) {
  {
    std::lock_guard<std::mutex> guard(FLock);
    NoteFixWidthLocked(AStr);
  }
  FFlusher->Request();
}

int32_t TRuntimeProgress::StatusRowCount() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FStatus.Count();
}

std::pair<std::string, std::string> TRuntimeProgress::StatusRow(int32_t Index) const {
  std::lock_guard<std::mutex> guard(FLock);
  // The count may have shrunk since the caller read it, as each call locks separately; such an
  // index gives two empty strings.
  if (Index < 0 || Index >= FStatus.Count()) return {};
  return {FStatus.Names(Index), FStatus.ValueFromIndex(Index)};
}

std::string TRuntimeProgress::StatusValue(const std::string& Name) const {
  std::lock_guard<std::mutex> guard(FLock);
  const int32_t index = FStatus.IndexOfName(Name);
  // An absent row and a row with an empty value give the same result.
  return index < 0 ? std::string() : FStatus.ValueFromIndex(index);
}

TStringList TRuntimeProgress::StatusList() const {
  std::lock_guard<std::mutex> guard(FLock);
  return FStatus;
}

void TRuntimeProgress::UpdateOperationRunTime() {
  // Counts from the moment in FShownAtMs, or gives the text for 0 while that is unset.
  const std::string text = FormatRunTime(FShownAtMs ? Now() - *FShownAtMs : 0);
  {
    std::lock_guard<std::mutex> guard(FLock);
    SetRowLocked("Operation Run Time", text);
  }
  FFlusher->Request();
  RefreshStoppingNotice();
}

// ---- The window update ----

void TRuntimeProgress::FlushView() {
  // The headless stand-in runs posted work on the worker; the window state
  // is the main thread's, so that waits for the next flush there.
  if (!MainThread().IsMainThread()) return;
  TPending pending;
  {
    std::lock_guard<std::mutex> guard(FLock);
    // Takes all marks at once, so reports arriving from here on collect for the next flush, and
    // the window is called without FLock and can read the rows back.
    std::swap(pending, FPending);
  }
  if (pending.DataInfo) UpdateDataInfo();
  // Without a window the marks just taken are dropped; the data info above is still updated.
  if (!FView) return;
  if (pending.RowsRebuilt) {
    try {
      FView->StatusRowsRebuilt();
    } catch (...) {
    }
  }
  for (const std::string& name : pending.Rows) {
    int32_t index = -1;
    {
      std::lock_guard<std::mutex> guard(FLock);
      index = FStatus.IndexOfName(name);
    }
    // Removed since it was noted.
    if (index < 0) continue;
    try {
      FView->StatusRowChanged(index);
    } catch (...) {
    }
  }
  for (const std::string& text : pending.FixWidths) {
    try {
      FView->SetFixedColWidthForStr(text);
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(std::string("Oh no! An error occurred when setting a fixed column width: ") +
                            UserErrorText(e));
    }
  }
  if (pending.Percent) {
    try {
      // Shows the percent as it is now, so several reports between flushes end in one call with
      // the latest value.
      FView->ShowPercent(FPercent.load());
    } catch (...) {
    }
  }
  for (const std::string& line : pending.CommandLines) FView->AddCommandLine(line);
  if (pending.Repaint) FView->RepaintWindow();
}

}  // namespace zova
