#pragma once
// TMultiStageProgressForm ("Progress"): a two-level progress window for work
// done in stages on the main thread: an "Overall" bar with a run-time clock
// and a status line, and a "Current Operation" bar with its own status line.
// In indeterminate mode (SetToMarqueeMode) only a moving overall bar and the
// clock show. Its update operations double as cancellation polls: they
// answer true while the work may go on and false once the user has pressed
// Cancel, after which they change nothing until StartProgress or
// StopProgress. Main thread only.

#include <QDialog>
#include <functional>
#include <string>

#include "analysis/progress/progress_rules.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace zova {

class TMultiStageProgressForm final : public QDialog {
  Q_OBJECT
 public:
  // Clock drives the run time (tests); empty means the steady clock.
  explicit TMultiStageProgressForm(QWidget* Parent = nullptr, TProgressClock Clock = {});
  ~TMultiStageProgressForm() override;

  void StartProgress(const std::string& AOverallStatus, const std::string& ACurrentStatus);
  void StopProgress();
  void SetToProgressMode();
  void SetToMarqueeMode();
  void HideCurrentOpProgress();
  bool UpdateOverallProgress(int32_t AProgress);
  bool UpdateCurrentOpProgress(int32_t AProgress);
  bool UpdateCurrentOpStatus(const std::string& AStatus);

  bool IsCancelled() const { return FCancelled; }
  // Called with the Cancel button when the user cancels.
  std::function<void(QObject* Sender)> OnCancel;

  QGroupBox* GroupBox1 = nullptr;
  QLabel* OverallProgressLabel = nullptr;
  QProgressBar* OverallProgressBar = nullptr;
  QTableWidget* OverallProgressGrid = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QLabel* CurrentOpProgressLabel = nullptr;
  QProgressBar* CurrentOpProgressBar = nullptr;
  QTableWidget* CurrentOpProgressGrid = nullptr;
  QPushButton* CancelButton = nullptr;
  QTimer* OverallProgressTimer = nullptr;
  QTimer* MarqueeTimer = nullptr;

 public slots:
  void CancelButtonClick();
  void OverallProgressTimerTimer();
  void MarqueeTimerTimer();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  // Not cancelled, the clock at 0, both bars at 0 with the given statuses.
  void ResetProgress(const std::string& AOverallStatus, const std::string& ACurrentStatus);
  // A bar at min(AProgress, 100) and its label with that number and "%".
  static void ShowPercent(QProgressBar* Bar, QLabel* Label, int32_t AProgress);
  void RestartClock();
  void UpdateClock();
  void SetStatus(QTableWidget* Grid, int Row, const std::string& Text);
  void PlaceCancelButton();

  TProgressClock FClock;
  bool FMarqueeMode = false;
  int32_t FMarqueePosition = 0;
  int64_t FStartMs = 0;
  bool FCancelled = false;
};

}  // namespace zova
