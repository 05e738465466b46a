// TRuntimeProgress: life cycle, the window, analysis options, outside
// programs' output, the descriptor.
#include "analysis/progress/runtime_progress.h"

#include "analysis/progress/progress_panel.h"
#include "analysis/progress/view_flusher.h"
#include "common/date_time.h"
#include "platform/main_thread.h"
#include "platform/reports_progress.h"

namespace zova {

namespace {

// A function-local static is built at its first use, so a factory can be installed even while
// other static objects are still being constructed.
std::mutex& FactoryLock() {
  static std::mutex lock;
  return lock;
}

TRuntimeProgressViewFactory& Factory() {
  static TRuntimeProgressViewFactory factory;
  return factory;
}

}  // namespace

TRuntimeProgressViewFactory SetRuntimeProgressViewFactory(TRuntimeProgressViewFactory NewFactory) {
  std::lock_guard<std::mutex> guard(FactoryLock());
  TRuntimeProgressViewFactory previous = std::move(Factory());
  Factory() = std::move(NewFactory);
  return previous;
}

TRuntimeProgressViewPtr CreateRuntimeProgressView(TRuntimeProgress& Owner) {
  TRuntimeProgressViewFactory factory;
  {
    std::lock_guard<std::mutex> guard(FactoryLock());
    // The factory is copied under the lock and called after it is released, so one that installs
    // another factory while it builds the window does not block on this non-recursive mutex.
    factory = Factory();
  }
  return factory ? factory(Owner) : TRuntimeProgressViewPtr();
}

// Work runs in place on the main thread, so these methods can call each other freely. From a
// worker the call waits until Work is done, which is why lambdas may capture locals by reference.
// Don't call it with FLock held: the main thread may be waiting for that lock, for example in
// Refresh, and neither would go on.
void TRuntimeProgress::OnMainThread(const std::function<void()>& Work) {
  if (MainThread().IsMainThread())
    Work();
  else
    Synchronize(Work);
}

TRuntimeProgress::TRuntimeProgress(TProgressClock Clock)
    : FClock(std::move(Clock)), FFlusher(std::make_unique<TViewFlusher>([this] { FlushView(); })) {
  FOptions.Add("Using the following analysis options:");
  OnMainThread([this] {
    FView = CreateRuntimeProgressView(*this);
    // FView belongs to the main thread, so workers read this flag instead; it has to be updated
    // wherever FView is set or given up.
    FHasView.store(FView != nullptr);
  });
  AddRunStatusInfo("Start time", FormatDateTime("yyyy-mm-dd hh:nn:ss", zova::Now()));
  Register(this, true);
}

TRuntimeProgress::~TRuntimeProgress() {
  Register(this, false);
  // Whoever watches FAlive weakly sees from here on that the object is going, before any of its
  // parts are torn down.
  FAlive.reset();
  // No window update may run from here on, posted or not.
  FFlusher.reset();
  OnMainThread([this] {
    // Freed by its run's end while its Stop question waits: the question
    // has nothing left to decide.
    if (FAsking) {
      *FQuestionTakenDown = true;
      // The shared flag is raised before the question closes, so Stop finds it set when its event
      // loop returns, even though this object may be freed by then.
      if (FView) FView->CloseQuestion();
    }
    // The panels let go of their widgets before the window that owns them is destroyed.
    for (auto& panel : FPanels) panel->AttachView(nullptr);
    FHasView.store(false);
    FView.reset();
  });
}

// Ownership is given up with release, not reset, so nothing is destroyed here. A caller that still
// needs the window must take its pointer first, as Close does. A second call finds FView null and
// changes nothing more.
void TRuntimeProgress::DetachView() {
  for (auto& panel : FPanels) panel->AttachView(nullptr);
  FHasView.store(false);
  FView.release();  // the window frees itself
}

void TRuntimeProgress::Show() {
  // A stamp 1000 days before the present reading opens the throttle whatever the clock counts
  // from, also for a test clock that starts at 0.
  FLastUpdateMs.store(Now() + FarPastMs);
  FLastPercentMs.store(Now() + FarPastMs);
  OnMainThread([this] {
    UpdateDataInfo();
    FOptionsDisplay.Rebuild(FOptions);
    // Data sizes and options are brought up to date before this return, so they are current also
    // in a workflow step or without a window. FShownAtMs then stays unset.
    if (FDelegate.load() || !FView) return;
    // Only the first showing sets the start; after Hide, another Show keeps the run time counting
    // from the first.
    if (!FShownAtMs) {
      FShownAtMs = Now();
      // The run starts now: the object was made before its options were asked.
      AddRunStatusInfo("Start time", FormatDateTime("yyyy-mm-dd hh:nn:ss", zova::Now()));
    }
    FView->ShowWindow();
  });
}

void TRuntimeProgress::Hide() {
  OnMainThread([this] {
    if (FView) FView->HideWindow();
  });
}

void TRuntimeProgress::Close() {
  OnMainThread([this] {
    if (!FView) return;
    IRuntimeProgressView* view = FView.get();
    // Detaching comes first, so anything that CloseWindow sets off already finds this object
    // without a window and cannot use or free it a second time.
    DetachView();
    view->CloseWindow();
  });
}

bool TRuntimeProgress::GetIsVisible() const {
  bool visible = false;
  OnMainThread([&] { visible = FView && FView->IsWindowVisible(); });
  return visible;
}

void TRuntimeProgress::Refresh() {
  const int64_t now = Now();
  {
    // Test and stamp happen under one lock, so of two workers arriving together only one queues a
    // repaint. With an open throttle, calls at 0, 30 and 60 ms queue the first and the third. The
    // flusher is asked after the lock is released.
    std::lock_guard<std::mutex> guard(FLock);
    if (now - FLastUpdateMs.load() < RepaintThrottleMs) return;
    FLastUpdateMs.store(now);
    FPending.Repaint = true;
  }
  FFlusher->Request();
}

void TRuntimeProgress::Repaint() {
  OnMainThread([this] {
    if (FView) FView->RepaintWindow();
  });
}

void TRuntimeProgress::ProcessMessages() {
  OnMainThread([this] {
    // Without a window, pending events are still handled, so a long computation on the main thread
    // keeps the program responding.
    if (FView)
      FView->ProcessMessages();
    else
      ProcessPendingEvents();
  });
}

void TRuntimeProgress::SetCaption(const std::string& Caption) {
  OnMainThread([&] {
    if (FView) FView->SetCaption(Caption);
  });
}

void TRuntimeProgress::SetDataFilename(const std::string& Name) {
  // The name has no lock of its own; it is written and read on the main thread only, so a worker's
  // call waits for that thread.
  OnMainThread([&] { FDataFilename = Name; });
}

void TRuntimeProgress::SetDataTitle(const std::string& Title) {
  OnMainThread([&] { FDataTitle = Title; });
}

std::string TRuntimeProgress::GetDataFilename() const {
  std::string name;
  OnMainThread([&] { name = FDataFilename; });
  return name;
}

std::string TRuntimeProgress::GetDataTitle() const {
  std::string title;
  OnMainThread([&] { title = FDataTitle; });
  return title;
}

void TRuntimeProgress::SetWidth(int32_t Width) {
  OnMainThread([&] {
    if (FView) FView->SetWidth(Width);
  });
}

void TRuntimeProgress::SetHeight(int32_t Height) {
  OnMainThread([&] {
    if (FView) FView->SetHeight(Height);
  });
}

int32_t TRuntimeProgress::GetWidth() const {
  int32_t width = 0;
  OnMainThread([&] { width = FView ? FView->GetWidth() : 0; });
  return width;
}

int32_t TRuntimeProgress::GetHeight() const {
  int32_t height = 0;
  OnMainThread([&] { height = FView ? FView->GetHeight() : 0; });
  return height;
}

void TRuntimeProgress::SetKeepOnTop(bool Value) {
  OnMainThread([&] {
    if (FView) FView->SetKeepOnTop(Value);
  });
}

void TRuntimeProgress::SetNeedsTrayIcon(bool Value) {
  OnMainThread([&] {
    if (FNeedsTrayIcon == Value) return;
    FNeedsTrayIcon = Value;
    if (FView) FView->SetNeedsTrayIcon(Value);
  });
}

void TRuntimeProgress::SetMarqueeMode(bool Value) {
  OnMainThread([&] {
    // The mode is remembered even without a window, so GetMarqueeMode answers the same in headless
    // runs.
    FMarqueeMode = Value;
    if (FView) FView->SetMarqueeMode(Value);
  });
}

void TRuntimeProgress::SetTimerStatus(bool Value) {
  OnMainThread([&] {
    if (FView) FView->SetUseTimer(Value);
  });
}

void TRuntimeProgress::SetTimerInterval(int32_t Milliseconds) {
  OnMainThread([&] {
    if (FView) FView->SetTimerInterval(Milliseconds);
  });
}

// ---- Analysis options ----

void TRuntimeProgress::AddAnalysisOptions(const TStringList& AOptions, bool AShow) {
  OnMainThread([&] {
    // An empty list returns before AShow is looked at, so it does not open the options tab either.
    if (AOptions.IsEmpty()) return;
    MergeAnalysisOptions(FOptions, AOptions);
    if (AShow) {
      // ShowAnalysisOptions rebuilds the display itself, so returning after it avoids a second
      // rebuild.
      ShowAnalysisOptions();
      return;
    }
    FOptionsDisplay.Rebuild(FOptions);
    if (FView) FView->OptionsChanged();
  });
}

void TRuntimeProgress::ShowAnalysisOptions() {
  OnMainThread([this] {
    FOptionsDisplay.Rebuild(FOptions);
    if (FView) FView->ShowAnalysisOptions();
  });
}

void TRuntimeProgress::HideAnalysisOptions() {
  OnMainThread([this] {
    if (FView) FView->HideAnalysisOptions();
  });
}

void TRuntimeProgress::UpdateDataInfo() {
  OnMainThread([this] {
    // Sizes are asked for only while an analysis is set and a size function was given; otherwise
    // the display keeps its previous figures.
    if (!FAnalysisInfo.load() || !FDataSizes) return;
    const TProgressDataSizes sizes = FDataSizes();
    FOptionsDisplay.SetDataInfo(sizes.Taxa, sizes.Sites, sizes.Groups, sizes.Threads);
    if (FView) FView->OptionsChanged();
  });
}

// FOptions is read directly here, without a switch of threads, so this has to be called on the
// main thread.
std::string TRuntimeProgress::GetHint() const { return RuntimeProgressHint(FPercent.load(), FOptions); }

// ---- Outside programs' output ----

void TRuntimeProgress::AddCommandLine(const std::string& ALine) {
  // Without a window the lines have nowhere to go.
  if (!FHasView.load()) return;
  {
    // Lines keep their order of arrival in the queue, and many of them can share one window
    // update.
    std::lock_guard<std::mutex> guard(FLock);
    FPending.CommandLines.push_back(ALine);
  }
  FFlusher->Request();
}

void TRuntimeProgress::SetHasCmdLineOutput(bool Value) {
  OnMainThread([&] {
    if (FView) FView->SetHasCmdLineOutput(Value);
  });
}

void TRuntimeProgress::DisplayCommandLineTab() {
  OnMainThread([this] {
    if (FView) FView->DisplayCommandLineTab();
  });
}

void TRuntimeProgress::SetStdOutLabelCaption(const std::string& Caption) {
  OnMainThread([&] {
    if (FView) FView->SetStdOutLabelCaption(Caption);
  });
}

void TRuntimeProgress::SetAppLinkerProgressPlaceholder(const std::string& Text) {
  OnMainThread([&] {
    if (FView) FView->SetAppLinkerProgressPlaceholder(Text);
  });
}

// ---- The analysis ----

void TRuntimeProgress::SetAnalysisInfo(TAnalysisInfo* Info, TProgressDataSizesFunc DataSizes) {
  // Both are replaced in one main-thread step, so UpdateDataInfo, which runs there too, never
  // pairs a new analysis with the size function of the previous one.
  OnMainThread([&] {
    FAnalysisInfo.store(Info);
    FDataSizes = std::move(DataSizes);
  });
}

}  // namespace zova
