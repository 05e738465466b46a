#pragma once
// The parameters of one node calibration: its name, the two taxa whose most
// recent common ancestor it calibrates (asked only while the calibration
// has no node), and the times of its category: a minimum and/or a maximum,
// one fixed time, or the parameters of a density. OK applies them to the
// calibration; Cancel leaves it untouched. User-interface thread only.

#include <string>
#include <vector>

#include "trees/calibration_records.h"

class QWidget;

namespace zova {

// What the dialog's fields hold; Apply checks them and writes them to C.
struct TCalibrationParams {
  TCalibrationCategory Category = ccMinMaxTime;
  std::string Name, TaxonA, TaxonB;
  std::string MinTime, MaxTime;       // bounds, fixed time (MinTime), uniform bounds
  std::string Mean, StdDev, Offset;   // normal, log-normal, exponential (Mean)
};
TCalibrationParams ParamsOf(const TCalibrationTime& C, TCalibrationCategory Category);
// Empty when the fields are usable (then C takes them), else the problem.
std::string ApplyCalibrationParams(const TCalibrationParams& P, TCalibrationTime& C);

// The modal dialog; false when cancelled.
bool AskCalibrationParams(QWidget* Parent, TCalibrationTime& C, TCalibrationCategory Category,
                          const std::vector<std::string>& Taxa);

}  // namespace zova
