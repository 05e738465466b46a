#pragma once
// The rules of the calibration parameters dialog (ui/calibration_params_dlg.h)
// without its window: the fields it holds for one calibration, the kind its
// pages stand for, the checks of OK and what OK writes to the calibration,
// and the density curve with its 95% interval that the dialog charts.
//
// A calibration keeps its kind through the dialog: a minimum-and-maximum
// calibration opens on the uniform page but stays minimum-and-maximum, a
// fixed-rate one stays a fixed rate (neither becomes a density).
// Fields are the texts as typed; numbers are read locale-free.

#include <string>
#include <vector>

#include "trees/calibration_density.h"
#include "trees/calibration_records.h"

namespace zova {

enum class TParamsPage : uint8_t { Normal, Exponential, Uniform, LogNormal, SingleTime, Rate };

// What the dialog's fields hold.
struct TCalibrationParams {
  TCalibrationCategory Category = ccMinMaxTime;
  std::string Name, TaxonA, TaxonB;
  // The uniform and min-and-max bounds; the single time is MinTime for a
  // minimum or fixed time, MaxTime for a maximum.
  std::string MinTime, MaxTime;
  // Normal and log-normal mean and standard deviation; log-normal and
  // exponential offset (time).
  std::string Mean, StdDev, Offset;
  std::string Lambda;  // exponential rate
  std::string Rate;    // fixed evolutionary rate
};

// The fields of C as the dialog opens them for Category (ccNone: C's own).
TCalibrationParams ParamsOf(const TCalibrationTime& C, TCalibrationCategory Category);
// The page a kind opens on; raises "invalid TCalibrationCategory" for ccNone.
TParamsPage PageOfCategory(TCalibrationCategory Category);
// The kind OK gives the fields of Page; Opened is the kind the dialog
// opened with (the single-time page takes it as the chosen radio button).
TCalibrationCategory CategoryOfPage(TParamsPage Page, TCalibrationCategory Opened);

// Empty when the fields are usable (then C takes them), else the problem;
// C is untouched on a problem.
std::string ApplyCalibrationParams(const TCalibrationParams& P, TCalibrationTime& C);
// The problem of a number typed with a decimal comma ("0,8"), naming it; empty when none is.
std::string CommaDecimalProblem(const TCalibrationParams& P);

// The chart of a density page: the curve, the interval's bound markers
// (time and height) and the interval label; Valid false when the fields do
// not make a density (nothing is drawn).
struct TDensityChart {
  bool Valid = false;
  bool Steps = false;  // the uniform curve is drawn as steps
  std::string IntervalLabel;
  std::string Problem;  // why the fields make no density (shown in place of the interval)
  TFloatPointArray Area;
  TFloatPointArray Bars;
};
TDensityChart DensityChartOf(TParamsPage Page, const TCalibrationParams& P);

inline constexpr char MsgStdDevPositive[] =
    "Please provide a valid numeric value ( > 0) for the distribution standard deviation";
inline constexpr char MsgLambdaPositive[] = "Please provide a valid numeric value ( > 0) for the rate parameter";
inline constexpr char MsgExpTimePositive[] = "Please provide a valid numeric value ( > 0) for the time parameter";
inline constexpr char MsgFixedRatePositive[] = "Fixed evolutionary rate must be greater than zero";

}  // namespace zova
