#pragma once
// TClustalWProgressDlg ("ClustalW Progress"): the elapsed time, a bar for the
// pairwise and one for the multiple stage, and Cancel. A ClustalW component
// owns one (made through the factory installed by
// InstallClustalWProgressWindows); the run steps its bars through
// synchronised calls. With a progress delegate (workflows) the window stays
// hidden and forwards the combined value to the delegate. Cancel only asks
// the run to stop; the component hides the window when the run ends. The
// user's close (title bar, Escape) while the run goes on is Stop: it asks
// "Do you want to abort the process?" as the other progress windows do, and
// the window stays until the run has ended.

#include <QDateTime>
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "alignment/clustal/clustalw.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace zova {

// "Alignment by ClustalW (hh:mm:ss)" for a run of Seconds; hours go past 24.
std::string ClustalRunTimeString(int64_t Seconds);
// The value a delegate receives: half of each bar's position, each rounded.
int32_t ClustalCombinedProgress(int32_t PairwisePosition, int32_t MultiplePosition);
// What the user is told when a run they asked to stop has ended: stopped
// (nothing changed), or finished before the stop reached it.
std::string ClustalStopOutcomeText(bool Finished);

class TClustalWProgressDlg : public QDialog, public IClustalWProgress {
  Q_OBJECT
 public:
  explicit TClustalWProgressDlg(QWidget* Owner = nullptr);
  ~TClustalWProgressDlg() override;

  void StartRun(int32_t PairwiseMax, int32_t MultipleMax) override;
  void StepPairwiseProgress(int32_t Steps) override;
  void StepMultipleProgress(int32_t Steps) override;
  void EndRun() override;
  bool HasProgressDelegate() const override { return FDelegate != nullptr; }
  void SetProgressDelegate(IReportsProgress* Delegate) override { FDelegate = Delegate; }
  void SetCancelHandler(std::function<void()> Handler) override { FCancel = std::move(Handler); }

  QLabel* TimeLabel = nullptr;
  QProgressBar* PairwiseProgressBar = nullptr;
  QProgressBar* MultipleProgressBar = nullptr;
  QPushButton* CancelBtn = nullptr;
  QTimer* Timer1 = nullptr;

  void CancelBtnClick();
  void Timer1Timer();
  // The user asked this run to stop (Cancel, or Yes to the close's question).
  bool StopAsked() const { return FStopAsked; }
  // Between StartRun and EndRun.
  bool RunGoesOn() const { return FRunning; }

 protected:
  void closeEvent(QCloseEvent* Event) override;
  // Escape and the title bar's close come here.
  void reject() override;

 private:
  void Step(QProgressBar* Bar, int32_t Steps);

  QDateTime FStartTime;
  bool FClosed = false;
  bool FRunning = false;
  bool FStopAsked = false;
  bool FAsking = false;
  bool FQuestionTakenDown = false;  // the run's end closed the open question
  IReportsProgress* FDelegate = nullptr;
  std::function<void()> FCancel;
};

// Installs the factory that gives every ClustalW component its progress window.
void InstallClustalWProgressWindows();

}  // namespace zova
