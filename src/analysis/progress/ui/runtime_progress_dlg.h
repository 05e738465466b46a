#pragma once
// TRuntimeProgressDlg: the progress window of one running analysis, the Qt
// side of TRuntimeProgress. From the top: the gauge area ("Progress" and the
// percent gauge, sub-task bars below them, scrolling beyond 350 px) with the
// button row ("Details", "Stay in Front", "Stop"); the tabs "Run Status",
// "Analysis Options" and "Command Line Output"; a status bar for the Stop
// notice. It shows what its owner keeps (rows, options display, percent),
// counts the run time every second, sizes itself to its rows, and hands
// Stop, the user's close and its own end back to the owner.
//
// Created hidden by the view factory (InstallProgressWindows); owned by the
// progress object, which releases or closes it. Closing it from code frees
// it; the user's close (the title bar, Alt+F4) while the work runs is Stop:
// the same question, and the window stays. The question is the window's own
// box, in front of it; a run that ends meanwhile takes it down. The window
// is never freed while its question or another dialog it owns is open: it
// hides at once and goes when they have. Main thread only.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/progress/runtime_progress_view.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTimer;

namespace zova {

class TRuntimeProgress;
class TStatusRowsModel;
class TOptionsDisplayModel;
class TSubTaskBar;

class TRuntimeProgressDlg final : public QWidget, public IRuntimeProgressView {
  Q_OBJECT
 public:
  static constexpr int MaxGaugePanelHeight = 350;

  explicit TRuntimeProgressDlg(TRuntimeProgress& Owner, QWidget* Parent = nullptr);
  ~TRuntimeProgressDlg() override;

  // ---- IRuntimeProgressView ----
  void Release() override;
  void CloseWindow() override;
  void ShowWindow() override;
  void HideWindow() override;
  bool IsWindowVisible() const override;
  void RepaintWindow() override;
  void ProcessMessages() override;
  void SetCaption(const std::string& Caption) override;
  void SetWidth(int32_t Width) override;
  void SetHeight(int32_t Height) override;
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  void SetKeepOnTop(bool Value) override;
  void SetNeedsTrayIcon(bool Value) override;
  void ShowPercent(int32_t Percent) override;
  void SetMarqueeMode(bool Value) override;
  void SetUseTimer(bool Value) override;
  void SetTimerInterval(int32_t Milliseconds) override;
  void StatusRowChanged(int32_t Index) override;
  void StatusRowsRebuilt() override;
  void SetFixedColWidthForStr(const std::string& Text) override;
  void OptionsChanged() override;
  void ShowAnalysisOptions() override;
  void HideAnalysisOptions() override;
  void AddCommandLine(const std::string& Line) override;
  void SetHasCmdLineOutput(bool Value) override;
  void DisplayCommandLineTab() override;
  void SetStdOutLabelCaption(const std::string& Caption) override;
  void SetAppLinkerProgressPlaceholder(const std::string& Text) override;
  void AddSubTaskPanel(const std::string& Name, int32_t Progress, TProgressPanel& Panel) override;
  void SetStopNotice(bool Shown) override;
  void SetStoppingNotice(const std::string& Text) override;
  void SetStopEnabled(bool Enabled) override;
  void CloseQuestion() override;

  // Rows the status grid shows (at least 1).
  int StatusGridRows() const { return FGridRows; }
  // The tray button's hint.
  QString GetHint() const;

  // Controls, named as the form names them.
  QWidget* GaugePanel = nullptr;
  QScrollArea* ProgressScrollBox = nullptr;
  QWidget* Panel2 = nullptr;
  QLabel* GaugeRzLabel = nullptr;
  QProgressBar* PercentGauge = nullptr;
  QWidget* Panel1 = nullptr;
  QPushButton* ShowDetailsToggle = nullptr;
  QCheckBox* KeepOnTopChBox = nullptr;
  QPushButton* StopBitBtn = nullptr;
  QPushButton* PauseBitBtn = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* StatusOptionsPage = nullptr;
  QWidget* AnalysisOptionsPage = nullptr;
  QWidget* CommandLinePage = nullptr;
  QTableView* RunStatusStrGrid = nullptr;
  QTableView* AnalysisOptionsDisplay = nullptr;
  QLabel* StdOutLabel = nullptr;
  QPlainTextEdit* CmdLineOut = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QTimer* RuntimeTimer = nullptr;
  QTimer* StatusUpdateTimer = nullptr;
  // Brings the sub-task bars up to date (every 50 ms while the window shows).
  QTimer* SubTaskTimer = nullptr;

 public slots:
  void StopBtnClick();
  void ShowAnalysisOptsItemClick();
  void KeepOnTopChBoxChange();
  void PauseBitBtnClick();
  void RuntimeTimerTimer();
  void StatusUpdateTimerTimer();

 protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  void BuildGaugePanel();
  void BuildPages();
  // Client height from the gauge area, the status bar and the visible tab.
  void AjdustWindowSize();
  // The first show: centred over the window the user works in (else on the
  // screen), and wholly on the screen.
  void PlaceOnScreen();
  // Moves the window back onto its screen when it reaches past an edge.
  void KeepOnScreen();
  void UpdateRunStatusGridFixedColWidth(const std::string& Name);
  void SetNameColumnWidth(int Width);
  // A status value wider than the value column widens the window (at most
  // to the screen's width), so that no status text is cut.
  void FitStatusValues();
  void AddToTray();
  void RemoveFromTray();
  // Stops the timers and leaves the tray; the window is about to go.
  void Shutdown();
  // Runs Work, which may put Stop's question, with the boxes owned by this
  // window and the window kept until Work is over.
  void AskingStop(const std::function<void()>& Work);
  // The owner let go of the window: hide it, and free it once no question
  // or dialog of its own is open.
  void ReleaseWhenFree();

  TRuntimeProgress* FOwner;
  std::unique_ptr<TStatusRowsModel> FStatusModel;
  std::unique_ptr<TOptionsDisplayModel> FOptionsModel;
  std::vector<std::unique_ptr<TSubTaskBar>> FSubTasks;
  int FGridRows = 1;
  std::vector<std::string> FShownNames;  // the name shown in each grid row
  int FRowHeight = 22;
  int FNextSubTaskTop = 0;
  std::string FPlaceholder;
  bool FMarqueeMode = false;
  bool FUseTimer = false;
  bool FHasCmdLineOutput = false;
  bool FNeedsTrayIcon = true;
  bool FInTray = false;
  bool FClosingFromCode = false;
  // Stop's question is open (its event loop runs inside StopBtnClick or
  // closeEvent): the window, released meanwhile, goes only once that call
  // is over.
  bool FInStop = false;
  bool FReleasePending = false;
  bool FPlaced = false;
  bool FRestacking = false;  // "Stay in Front" changing the window's kind
};

}  // namespace zova
