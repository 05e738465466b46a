#pragma once
// IRuntimeProgressView: the progress window as its progress object
// (TRuntimeProgress) drives it. The Qt window implements it; the user
// interface installs a factory at start-up, and without one a progress
// object has no window and shows nothing. Every call comes on the main
// thread. The window reads what it shows (status rows, options display,
// percent) from its owner, and reports the user's Stop, close and its own
// destruction back to it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zova {

class TProgressPanel;
class TRuntimeProgress;

class IRuntimeProgressView {
 public:
  // Frees the window; it no longer calls its owner.
  virtual void Release() = 0;
  // Closes the window, which frees itself; it no longer calls its owner.
  virtual void CloseWindow() = 0;

  virtual void ShowWindow() = 0;  // and bring it to the front
  virtual void HideWindow() = 0;
  virtual bool IsWindowVisible() const = 0;
  virtual void RepaintWindow() = 0;
  virtual void ProcessMessages() = 0;
  virtual void SetCaption(const std::string& Caption) = 0;
  virtual void SetWidth(int32_t Width) = 0;
  virtual void SetHeight(int32_t Height) = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual void SetKeepOnTop(bool Value) = 0;
  virtual void SetNeedsTrayIcon(bool Value) = 0;

  // The gauge.
  virtual void ShowPercent(int32_t Percent) = 0;
  virtual void SetMarqueeMode(bool Value) = 0;
  virtual void SetUseTimer(bool Value) = 0;
  virtual void SetTimerInterval(int32_t Milliseconds) = 0;

  // The "Run Status" grid: row Index of the owner's status list changed or
  // was added; after removals every row is written again.
  virtual void StatusRowChanged(int32_t Index) = 0;
  virtual void StatusRowsRebuilt() = 0;
  // Name column as wide as Text plus 10 pixels.
  virtual void SetFixedColWidthForStr(const std::string& Text) = 0;

  // The "Analysis Options" tab: the owner's options display changed.
  virtual void OptionsChanged() = 0;
  virtual void ShowAnalysisOptions() = 0;
  virtual void HideAnalysisOptions() = 0;

  // The "Command Line Output" tab.
  virtual void AddCommandLine(const std::string& Line) = 0;
  virtual void SetHasCmdLineOutput(bool Value) = 0;
  virtual void DisplayCommandLineTab() = 0;
  virtual void SetStdOutLabelCaption(const std::string& Caption) = 0;
  virtual void SetAppLinkerProgressPlaceholder(const std::string& Text) = 0;

  // Adds a labelled bar below the gauge and attaches it to Panel.
  virtual void AddSubTaskPanel(const std::string& Name, int32_t Progress, TProgressPanel& Panel) = 0;

  // Stop in progress: the red notice in the status bar, and whether Stop
  // can be pressed again.
  virtual void SetStopNotice(bool Shown) = 0;
  virtual void SetStopEnabled(bool Enabled) = 0;
  // A stopped run still ending: the notice of what the stop waits for, in
  // place of the stop notice.
  virtual void SetStoppingNotice(const std::string& /*Text*/) {}
  // The run ended while Stop's question is open: the question goes, before
  // the run's results show.
  virtual void CloseQuestion() {}

 protected:
  ~IRuntimeProgressView() = default;
};

struct TRuntimeProgressViewRelease {
  void operator()(IRuntimeProgressView* View) const {
    if (View) View->Release();
  }
};
using TRuntimeProgressViewPtr = std::unique_ptr<IRuntimeProgressView, TRuntimeProgressViewRelease>;

// Creates the window of a new progress object (hidden).
using TRuntimeProgressViewFactory = std::function<TRuntimeProgressViewPtr(TRuntimeProgress& Owner)>;
// Installs Factory (empty: no windows); returns the previous one.
TRuntimeProgressViewFactory SetRuntimeProgressViewFactory(TRuntimeProgressViewFactory Factory);
TRuntimeProgressViewPtr CreateRuntimeProgressView(TRuntimeProgress& Owner);

}  // namespace zova
