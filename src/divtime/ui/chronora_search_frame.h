#pragma once
// TChronoraSearchFrame: the panel that fetches an internal node's published
// divergence time from the service and turns it into a calibration; and
// TChronoraCalibrationDlg, the small tool window that holds it. Both show
// the state of a TChronoraTimeSearch (divtime/chronora_time_search.h) and
// forward their commands to it. User-interface thread only.

#include <QDialog>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;

namespace zova {

class TChronoraTimeSearch;

class TChronoraSearchFrame : public QWidget {
  Q_OBJECT
 public:
  TChronoraSearchFrame(TChronoraTimeSearch& Model, QWidget* Parent = nullptr);
  // The host's bar, moved while a search runs (may be null).
  void SetProgressBar(QProgressBar* Bar);
  void UpdateView();

  QLabel* Label3 = nullptr;
  QTableWidget* MrcaSearchDrawGrid = nullptr;
  QPushButton* SearchButton = nullptr;
  QPushButton* StudiesBtn = nullptr;
  QLabel* TimeSearchFeedbackLabel = nullptr;
  QRadioButton* UniformDistRadioBtn = nullptr;
  QRadioButton* MinTimeRadioBtn = nullptr;
  QRadioButton* MaxTimeRadioBtn = nullptr;
  QRadioButton* FixedTimeRadioBtn = nullptr;
  QLineEdit* ConfidenceIntervalEdit = nullptr;
  QLineEdit* MedianTimeEdit = nullptr;
  QPushButton* CalibrateNodeBtn = nullptr;
  QPushButton* CloseBtn = nullptr;
  QCheckBox* StayOnTopCheckbox = nullptr;
  QTimer* ProgressTimer = nullptr;

 private:
  TChronoraTimeSearch& FModel;
  QProgressBar* FBar = nullptr;
  QButtonGroup* FKinds = nullptr;
  bool FUpdating = false;
};

class TChronoraCalibrationDlg : public QDialog {
  Q_OBJECT
 public:
  TChronoraCalibrationDlg(TChronoraTimeSearch& Model, QWidget* Parent = nullptr);
  void ShowAtPosition(int Top, int Left);
  TChronoraSearchFrame* Frame = nullptr;
  QProgressBar* ProgressBar = nullptr;
};

}  // namespace zova
