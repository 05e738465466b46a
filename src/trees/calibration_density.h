#pragma once
// The probability density of a calibrated node's time: normal, log-normal
// (of the time minus an offset), exponential (from an offset) or uniform.
// Its 95% interval (the 2.5% and 97.5% quantiles, held in single precision
// and never below 0) stands for the calibration's minimum and maximum time
// wherever bounds are needed; after density sampling the finalized bounds
// replace it. It draws replicate bounds, gives the points of its curve, its
// part of a calibration-file line, caption lines and its session record.
//
// Parameters a distribution does not use are -1. A plain value type;
// drawing needs a generator from the caller (or this thread's). A zero or
// negative exponential rate cannot be drawn from and raises.

#include <cstdint>
#include <iosfwd>
#include <random>
#include <string>
#include <vector>

#include "common/zova_consts.h"

namespace zova {

struct TFloatPoint {
  double X = 0;  // time
  double Y = 0;  // density
};
using TFloatPointArray = std::vector<TFloatPoint>;

class TCalibrationDensity {
 public:
  TCalibrationDensity() = default;
  static TCalibrationDensity CreateNormalDist(double Mean, double StdDev);
  static TCalibrationDensity CreateLogNormalDist(double Offset, double Mean, double StdDev);
  static TCalibrationDensity CreateExponentialDistUsingLambda(double Offset, double Lambda);
  static TCalibrationDensity CreateExponentialDistUsingMean(double Offset, double Mean);
  static TCalibrationDensity CreateUniformDist(double MinTime, double MaxTime);

  double Mean = -1;
  double Lambda = -1;
  double StdDev = -1;
  double Offset = -1;
  double LowerBound = -1;
  double UpperBound = -1;
  double FinalizedMinTime = -1;
  double FinalizedMaxTime = -1;
  TCalibrationDensityDistribution Distribution = cddNone;

  void SetCalibrationDensityDistribution(TCalibrationDensityDistribution d) { Distribution = d; }
  void Assign(const TCalibrationDensity& Source) { *this = Source; }

  // Densities; the log-normal and exponential ones take the time minus Offset.
  double NormalPdf(double x) const;
  double LogNormalPdf(double x) const;
  double ExponentialPdf(double x) const;
  double UniformPdf(double x) const;

  double NormalMin() const;
  double NormalMax() const;
  double LogNormalMin() const;
  double LogNormalMax() const;
  double ExponentialMin() const;
  double ExponentialMax() const;
  double UniformMin() const { return LowerBound; }
  double UniformMax() const { return UpperBound; }
  // The finalized bound when set (not -1), else the interval's; -1 for none.
  double MinTime() const;
  double MaxTime() const;
  void SetFinalizedMinTime(double t) { FinalizedMinTime = t; }
  void SetFinalizedMaxTime(double t) { FinalizedMaxTime = t; }

  // Two independent draws, each at least 1e-4, ordered. Raises
  // "invalid calibration density distribution" for none and "The rate of
  // an exponential density must be above 0" for such a rate.
  void GetSampleTimesFromDistribution(long double& MinT, long double& MaxT, std::mt19937_64& Rng) const;
  void GetSampleTimesFromDistribution(long double& MinT, long double& MaxT) const;

  // The curve from 10 steps below the interval to 9 beyond it.
  TFloatPointArray XYValsForAreaChart() const;

  // "Distribution=normal mean=... stddev=..." and so on (eight decimals,
  // thousands separated by ","); empty for none.
  std::string AsCalibrationString() const;
  // Parameter lines for captions (raises for a NaN parameter).
  std::string ParamsCaptionString() const;
  std::string DistributionNameString() const;

  // The 33-byte session record: mean, lambda, std dev, offset, kind. A
  // uniform density keeps its bounds in the mean and std dev places, which
  // it does not use.
  void WriteToFile(std::ostream& F) const;
  // Raises EFileError for a short record or an unknown kind; a uniform
  // record of older files reads with bounds -1.
  void LoadFromFile(std::istream& F);

 private:
  double Draw(std::mt19937_64& Rng) const;
};

}  // namespace zova
