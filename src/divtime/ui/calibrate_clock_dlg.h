#pragma once
// TCalibrateClockDlg: a strict-clock tree made a time tree by one number,
// either a global evolutionary rate or the divergence time of one chosen
// node, with a free-text time unit. The opener sets the mode and the node
// and reads EvoRate or DivTime and the unit after OK; the dialog only
// collects and checks the number (divtime/clock_calibration.h).
// User-interface thread only.

#include <QDialog>

#include "divtime/clock_calibration.h"

class QGroupBox;
class QLabel;
class QLineEdit;

namespace zova {

class TCalibrateClockDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCalibrateClockDlg(QWidget* Parent = nullptr);
  void SetCalibrateClockMode(TCalibrateClockMode Mode);
  void SetFocusedNode(int32_t Node);
  void SetDivTime(double X) { DivTime = X; }
  void SetEvoRate(double X) { EvoRate = X; }
  // OK: checks the box of the mode; true (and the value stored) when it passes.
  bool ValidateForm();
  // Closing keeps the boxes' texts and the size for the next time.
  void done(int Result) override;

  TCalibrateClockMode CalibrateClockMode = ccmEvoRate;
  double DivTime = -1.0;
  double EvoRate = -1.0;
  int32_t FocusedNode = 0;

  QGroupBox* RateGroup = nullptr;
  QGroupBox* TimeGroup = nullptr;
  QLineEdit* EvoRateEdit = nullptr;
  QLabel* FocusedNodeLabel = nullptr;
  QLineEdit* DivTimeEdit = nullptr;
  QLineEdit* TimeUnitEdit = nullptr;
};

}  // namespace zova
