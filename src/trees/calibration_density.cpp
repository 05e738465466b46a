/*
 * Turns the parameters of a time density into curve values, a 95% interval, random draws, chart
 * points, captions and a session record. The factories set the kind together with the parameters
 * it needs, and most methods then switch on that kind, so the two must be changed together.
 * MinTime and MaxTime answer with the finalized bounds once these are set. Draws and chart points
 * keep using the original parameters.
 */
#include "trees/calibration_density.h"

#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <istream>
#include <ostream>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/random.h"
#include "common/session_io.h"

namespace zova {

namespace {

// Differences smaller than this count as zero in the guards against dividing by nothing and in the
// test for an unset finalized bound.
constexpr double DensityEps = 1e-12;
constexpr double Pi = 3.14159265358979323846;

// The 2.5% quantile of the standard normal distribution.
long double LowerZ() {
  // About -1.96, computed once on first use. The normal distribution is symmetric, so the Max
  // methods get the 97.5% quantile by subtracting this same value.
  static const long double z = boost::math::quantile(boost::math::normal_distribution<long double>(0, 1), 0.025L);
  return z;
}

// A bound as the interval keeps it: single precision, never below 0.
double Bound(long double Value) {
  // With mean 1 and standard deviation 1 the lower quantile is about -0.96, which is returned as
  // 0.
  float f = static_cast<float>(Value);
  if (f < 0) f = 0;
  return static_cast<double>(f);
}

}  // namespace

TCalibrationDensity TCalibrationDensity::CreateNormalDist(double Mean, double StdDev) {
  TCalibrationDensity d;
  d.Distribution = cddNormal;
  d.Mean = Mean;
  d.StdDev = StdDev;
  return d;
}

// Mean and StdDev belong to the logarithm of the time past Offset, not to the time. Offset 10 and
// Mean 1 put the median at 10 + e, about 12.72.
TCalibrationDensity TCalibrationDensity::CreateLogNormalDist(double Offset, double Mean, double StdDev) {
  TCalibrationDensity d;
  d.Distribution = cddLognormal;
  d.Offset = Offset;
  d.Mean = Mean;
  d.StdDev = StdDev;
  d.Lambda = 1 / Mean;
  return d;
}

// Mean is the average distance from Offset, not the average time: Lambda 0.1 gives Mean 10, so
// with Offset 5 the expected time is 15. A zero rate is not refused here but when drawing.
TCalibrationDensity TCalibrationDensity::CreateExponentialDistUsingLambda(double Offset, double Lambda) {
  TCalibrationDensity d;
  d.Distribution = cddExponential;
  d.Offset = Offset;
  d.Lambda = Lambda;
  d.Mean = 1 / Lambda;
  return d;
}

TCalibrationDensity TCalibrationDensity::CreateExponentialDistUsingMean(double Offset, double Mean) {
  TCalibrationDensity d;
  d.Distribution = cddExponential;
  d.Offset = Offset;
  d.Mean = Mean;
  d.Lambda = 1 / Mean;
  return d;
}

TCalibrationDensity TCalibrationDensity::CreateUniformDist(double MinTime, double MaxTime) {
  TCalibrationDensity d;
  d.Distribution = cddUniform;
  d.LowerBound = MinTime;
  d.UpperBound = MaxTime;
  return d;
}

// Needs a nonzero StdDev. The peak lies at x = Mean and is about 0.399 for a StdDev of 1.
double TCalibrationDensity::NormalPdf(double x) const {
  const double s2 = StdDev * StdDev;
  return 1 / std::sqrt(2 * Pi * s2) * std::exp(-(x - Mean) * (x - Mean) / (2 * s2));
}

double TCalibrationDensity::LogNormalPdf(double x) const {
  // Zero and negative values have no logarithm and lie outside the distribution, so their density
  // is 0.
  if (x <= 0) return 0;
  const double l = std::log(x) - Mean;
  return 1 / (x * std::sqrt(2 * Pi) * StdDev) * std::exp(-l * l / (2 * StdDev * StdDev));
}

double TCalibrationDensity::ExponentialPdf(double x) const {
  if (x < 0) return 0;
  const double e = std::exp(Lambda * x);
  // With x at 0 or above, e gets this small only for a negative rate. For a positive rate and a
  // large x, e grows to infinity and the division gives 0.
  if (std::fabs(e) < DensityEps) return 0;
  return Lambda / e;
}

double TCalibrationDensity::UniformPdf(double x) const {
  if (x < LowerBound || x > UpperBound) return 0;
  // An upper bound of 0 is treated as no density at all, ahead of the width test.
  if (std::fabs(UpperBound) < DensityEps) return 0;
  const double Width = UpperBound - LowerBound;
  // Equal bounds would divide by zero, so a single point gets height 1. Bounds 10 and 30 give 0.05
  // throughout.
  if (std::fabs(Width) < DensityEps) return 1;
  return 1 / Width;
}

// Mean 10 and StdDev 2 give an interval of about 6.08 to 13.92.
double TCalibrationDensity::NormalMin() const { return Bound(Mean + LowerZ() * StdDev); }
double TCalibrationDensity::NormalMax() const { return Bound(Mean - LowerZ() * StdDev); }
// The quantile is taken on the log scale, turned back with exp and only then shifted. Mean 1,
// StdDev 0.5 and Offset 10 give about 11.02 and 17.24, so the interval is not centred on the
// median.
double TCalibrationDensity::LogNormalMin() const { return Bound(std::exp(Mean + LowerZ() * StdDev) + Offset); }
double TCalibrationDensity::LogNormalMax() const { return Bound(std::exp(Mean - LowerZ() * StdDev) + Offset); }
double TCalibrationDensity::ExponentialMin() const { return Bound(Offset - std::log(0.975L) / Lambda); }
double TCalibrationDensity::ExponentialMax() const { return Bound(Offset - std::log(0.025L) / Lambda); }

double TCalibrationDensity::MinTime() const {
  // Compared in single precision, so a -1 with a rounding error in its last digits still counts as
  // unset. Other values win over the interval, 0 included.
  if (std::fabs(static_cast<float>(FinalizedMinTime) - static_cast<float>(-1)) > DensityEps) return FinalizedMinTime;
  switch (Distribution) {
    case cddNormal:
      return NormalMin();
    case cddExponential:
      return ExponentialMin();
    case cddUniform:
      return UniformMin();
    case cddLognormal:
      return LogNormalMin();
    default:
      return -1;
  }
}

double TCalibrationDensity::MaxTime() const {
  // Tested apart from the minimum: finalizing one bound leaves the other to the density.
  if (std::fabs(static_cast<float>(FinalizedMaxTime) - static_cast<float>(-1)) > DensityEps) return FinalizedMaxTime;
  switch (Distribution) {
    case cddNormal:
      return NormalMax();
    case cddExponential:
      return ExponentialMax();
    case cddUniform:
      return UniformMax();
    case cddLognormal:
      return LogNormalMax();
    default:
      return -1;
  }
}

double TCalibrationDensity::Draw(std::mt19937_64& Rng) const {
  switch (Distribution) {
    case cddNormal:
      return std::normal_distribution<double>(Mean, StdDev)(Rng);
    case cddLognormal:
      return Offset + std::exp(Mean + StdDev * std::normal_distribution<double>(0, 1)(Rng));
    case cddExponential:
      // Written as a negation so that a NaN rate raises too.
      if (!(Lambda > 0)) throw EZovaError("The rate of an exponential density must be above 0");
      return Offset + std::exponential_distribution<double>(Lambda)(Rng);
    case cddUniform:
      return LowerBound + std::fabs(UpperBound - LowerBound) * std::uniform_real_distribution<double>(0, 1)(Rng);
    default:
      throw EZovaError("invalid calibration density distribution");
  }
}

void TCalibrationDensity::GetSampleTimesFromDistribution(long double& MinT, long double& MaxT,
                                                         std::mt19937_64& Rng) const {
  double d1 = Draw(Rng), d2 = Draw(Rng);
  // A normal draw can be negative. The floor keeps both times above 0, the value that stands for
  // "no bound" in the arrays TCalibrations fills; if both draws are raised to it, the two bounds
  // are equal.
  if (d1 < 1e-4) d1 = 1e-4;
  if (d2 < 1e-4) d2 = 1e-4;
  MinT = std::min(d1, d2);
  MaxT = std::max(d1, d2);
}

void TCalibrationDensity::GetSampleTimesFromDistribution(long double& MinT, long double& MaxT) const {
  GetSampleTimesFromDistribution(MinT, MaxT, GeneralRandom());
}

// Bounds 10 and 30 of a uniform density give width 20, step 2, a start at -10 and 30 points, the
// last at 48. No kind, or an upper bound below the lower, gives no points.
TFloatPointArray TCalibrationDensity::XYValsForAreaChart() const {
  double lo = 0, hi = 0;
  switch (Distribution) {
    case cddNormal:
      lo = NormalMin(), hi = NormalMax();
      break;
    case cddLognormal:
      lo = LogNormalMin(), hi = LogNormalMax();
      break;
    case cddExponential:
      lo = ExponentialMin(), hi = ExponentialMax();
      break;
    case cddUniform:
      lo = UniformMin(), hi = UniformMax();
      break;
    default:
      return {};
  }
  if (hi < lo) return {};
  float w = static_cast<float>(hi - lo);
  // Keeps the step above 0 when the bounds coincide: 5 and 5 give step 0.1 and a start at 4.
  if (w < 1) w = 1;
  // A uniform density is flat between its edges, so ten steps across it are enough; the curved
  // ones get a hundred.
  const double Step = Distribution == cddUniform ? w / 10.0 : w / 100.0;
  double Start = lo - 10 * Step;
  // Count is worked out from the shifted start, so cutting the curve at 0 does not move its far
  // end.
  if ((Distribution == cddNormal || Distribution == cddLognormal) && Start < 0) Start = 0;
  const int64_t Count = static_cast<int64_t>(std::ceil((10 * Step + hi - Start) / Step));
  TFloatPointArray Points;
  Points.reserve(static_cast<size_t>(std::max<int64_t>(Count, 0)));
  double x = Start;
  for (int64_t k = 0; k < Count; ++k) {
    double y = 0;
    switch (Distribution) {
      case cddNormal:
        y = NormalPdf(x);
        break;
      case cddLognormal:
        // The interval bounds already include Offset while the density functions expect the time
        // past it, so it has to come off here.
        y = LogNormalPdf(x - Offset);
        break;
      case cddExponential:
        y = ExponentialPdf(x - Offset);
        break;
      default:
        y = UniformPdf(x);
        break;
    }
    Points.push_back({x, y});
    x += Step;
  }
  return Points;
}

// The exponential form gives lambda whichever factory built the density, since both of them fill
// it.
std::string TCalibrationDensity::AsCalibrationString() const {
  auto N = [](double v) { return FormatFloatN(v, 8); };
  switch (Distribution) {
    case cddNormal:
      return "Distribution=normal mean=" + N(Mean) + " stddev=" + N(StdDev);
    case cddLognormal:
      return "Distribution=lognormal offset=" + N(Offset) + " mean=" + N(Mean) + " stddev=" + N(StdDev);
    case cddExponential:
      return "Distribution=exponential offset=" + N(Offset) + " lambda=" + N(Lambda);
    case cddUniform:
      return "Distribution=uniform mintime=" + N(LowerBound) + " maxtime=" + N(UpperBound);
    default:
      return {};
  }
}

std::string TCalibrationDensity::ParamsCaptionString() const {
  // Rates and offsets are asked for with four decimals, the rest with two: a rate of 0.0025 would
  // otherwise show as 0.00.
  auto F = [](double v, int32_t Decimals) { return FormatDoubleSafe(v, Decimals, 8, false); };
  const std::string mu = "   \u00B5: ", sigma = "   \u03C3: ";
  switch (Distribution) {
    case cddNormal:
      return mu + F(Mean, 2) + "\n" + sigma + F(StdDev, 2);
    case cddLognormal:
      return mu + F(Mean, 2) + "\n" + sigma + F(StdDev, 2) + "\n   offset: " + F(Offset, 4);
    case cddExponential:
      return "   \u03BB:    " + F(Lambda, 4) + "\n   offset: " + F(Offset, 4);
    case cddUniform:
      return "   min: " + F(LowerBound, 2) + "\n   max: " + F(UpperBound, 2);
    default:
      return {};
  }
}

std::string TCalibrationDensity::DistributionNameString() const {
  switch (Distribution) {
    case cddNormal:
      return "Normal Distribution";
    case cddExponential:
      return "Exponential Distribution";
    case cddUniform:
      return "Uniform Distribution";
    case cddLognormal:
      return "Log-normal Distribution";
    default:
      return {};
  }
}

// The order has to match LoadFromFile, since the record carries no field names. A uniform density
// from 10 to 30 is stored as 10, -1, 30, -1 and its kind. Finalized bounds are not part of the
// record.
void TCalibrationDensity::WriteToFile(std::ostream& F) const {
  using namespace session_io;
  const bool Uniform = Distribution == cddUniform;
  WriteDouble(F, Uniform ? LowerBound : Mean);
  WriteDouble(F, Lambda);
  WriteDouble(F, Uniform ? UpperBound : StdDev);
  WriteDouble(F, Offset);
  WriteByte(F, Distribution);
}

void TCalibrationDensity::LoadFromFile(std::istream& F) {
  using namespace session_io;
  // Everything is read into locals and checked before a member changes, so a damaged record leaves
  // the object as it was.
  const double m = ReadDouble(F);
  const double l = ReadDouble(F);
  const double s = ReadDouble(F);
  const double o = ReadDouble(F);
  const uint8_t d = ReadByte(F);
  if (d >= EnumMemberCount<TCalibrationDensityDistribution>)
    RaiseDamaged("calibration density distribution " + std::to_string(d));
  // The densities are sampled and drawn from these (unset ones are -1).
  for (const double v : {m, l, s, o})
    if (!std::isfinite(v)) RaiseDamaged("a calibration density parameter that is no number");
  Distribution = static_cast<TCalibrationDensityDistribution>(d);
  Lambda = l;
  Offset = o;
  if (Distribution == cddUniform) {
    // The two shared places go back to the bounds, and Mean and StdDev return to -1, the mark of
    // an unused parameter.
    LowerBound = m;
    UpperBound = s;
    Mean = StdDev = -1;
  } else {
    Mean = m;
    StdDev = s;
  }
}

}  // namespace zova
