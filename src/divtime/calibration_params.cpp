/*
 * Moves a calibration between its record and the text fields of a dialog, and builds the density
 * chart for those same fields. ParamsOf fills the texts, PageOfCategory and CategoryOfPage
 * translate between kinds and pages, and ApplyCalibrationParams checks the texts and writes them
 * back. DensityChartOf runs ApplyCalibrationParams on a scratch calibration, so chart and record
 * follow one set of rules. Input problems travel as returned text, where an empty string means
 * success.
 */
#include "divtime/calibration_params.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

namespace {

// Zero and negative values give an empty text, so an unset bound of -1 shows as a blank field,
// which Positive reads back as -1.
std::string Num(double v) { return v > 0 ? RemoveTrailingZeros(FormatFixed(v, 8)) : std::string(); }

// A positive number, or -1 for an empty field; NaN for anything else.
double Positive(const std::string& Text) {
  const std::string t = Trim(Text);
  if (t.empty()) return -1;
  double v = 0;
  // NaN keeps bad input apart from a blank field: "0", "-3" and "abc" all end here, while "" has
  // already returned -1.
  if (!TryStrToFloat(t, v) || !std::isfinite(v) || v <= 0) return std::nan("");
  return v;
}

// Any number (a mean may be negative on the log scale); NaN when empty or not one.
double Number(const std::string& Text) {
  const std::string t = Trim(Text);
  double v = 0;
  if (t.empty() || !TryStrToFloat(t, v) || !std::isfinite(v)) return std::nan("");
  return v;
}

}  // namespace

TCalibrationParams ParamsOf(const TCalibrationTime& C, TCalibrationCategory Category) {
  TCalibrationParams p;
  // An explicit kind wins over the record's own, and a record without any kind opens as
  // minimum-and-maximum.
  p.Category = Category == ccNone ? C.CalibrationCategory : Category;
  if (p.Category == ccNone) p.Category = ccMinMaxTime;
  p.Name = C.CalibrationName;
  p.TaxonA = C.NodeA;
  p.TaxonB = C.NodeB;
  p.MinTime = Num(C.GetMinTime());
  p.MaxTime = Num(C.GetMaxTime());
  // A fixed rate is kept in the record's minimum time, where ApplyCalibrationParams puts it, so it
  // is read back from there.
  if (C.CalibrationCategory == ccFixedRate) p.Rate = Num(C.GetMinTime());
  if (const TCalibrationDensity* d = C.GetCalibrationDensity()) {
    switch (d->Distribution) {
      case cddNormal:
        // Formatted directly rather than through Num, which would blank a mean of zero or below.
        p.Mean = FormatFixed(d->Mean, 2);
        p.StdDev = FormatFixed(d->StdDev, 2);
        break;
      case cddLognormal:
        p.Mean = FormatFixed(d->Mean, 2);
        p.StdDev = FormatFixed(d->StdDev, 2);
        p.Offset = FormatFixed(d->Offset, 2);
        break;
      case cddExponential:
        p.Lambda = Num(d->Lambda);
        p.Offset = Num(d->Offset);
        break;
      case cddUniform:
        // The density's own bounds replace the ones taken from the record above.
        p.MinTime = Num(d->MinTime());
        p.MaxTime = Num(d->MaxTime());
        break;
      default:
        break;
    }
  }
  return p;
}

// Several kinds share a page, so the mapping cannot be reversed from the page alone;
// CategoryOfPage therefore also needs the kind the dialog opened with.
TParamsPage PageOfCategory(TCalibrationCategory Category) {
  switch (Category) {
    case ccDensityNormal:
      return TParamsPage::Normal;
    case ccDensityExponential:
      return TParamsPage::Exponential;
    case ccDensityUniform:
    case ccMinMaxTime:
      return TParamsPage::Uniform;
    case ccMinTimeOnly:
    case ccMaxTimeOnly:
    case ccFixedTime:
      return TParamsPage::SingleTime;
    case ccFixedRate:
      return TParamsPage::Rate;
    case ccDensityLogNormal:
      return TParamsPage::LogNormal;
    default:
      throw EZovaError("invalid TCalibrationCategory");
  }
}

TCalibrationCategory CategoryOfPage(TParamsPage Page, TCalibrationCategory Opened) {
  switch (Page) {
    case TParamsPage::Normal:
      return ccDensityNormal;
    case TParamsPage::Exponential:
      return ccDensityExponential;
    case TParamsPage::LogNormal:
      return ccDensityLogNormal;
    case TParamsPage::Uniform:
      // The page serves both: a calibration opened with bounds keeps them.
      return Opened == ccMinMaxTime ? ccMinMaxTime : ccDensityUniform;
    case TParamsPage::SingleTime:
      // A maximum or fixed time keeps its kind. Anything else becomes a minimum time, for example
      // a normal density whose user moved to this page.
      return Opened == ccMaxTimeOnly || Opened == ccFixedTime ? Opened : ccMinTimeOnly;
    case TParamsPage::Rate:
      return ccFixedRate;
  }
  return ccDensityNormal;
}

std::string CommaDecimalProblem(const TCalibrationParams& P) {
  // All number fields are searched, including those the chosen kind does not use, and the first
  // one with a comma is reported.
  for (const std::string* field : {&P.MinTime, &P.MaxTime, &P.Mean, &P.StdDev, &P.Offset, &P.Lambda, &P.Rate}) {
    const std::string t = Trim(*field);
    if (t.find(',') == std::string::npos) continue;
    std::string point = t;
    std::replace(point.begin(), point.end(), ',', '.');
    return fmt::format("Please write decimals with a point, not a comma: \"{}\" as \"{}\"", t, point);
  }
  return {};
}

// Every check comes before the first write to C, which is how a refused input leaves it unchanged.
// A new check belongs above the block that sets NodeA and NodeB.
std::string ApplyCalibrationParams(const TCalibrationParams& P, TCalibrationTime& C) {
  // Numbers are read locale-free: a comma would be refused as no number.
  if (std::string comma = CommaDecimalProblem(P); !comma.empty()) return comma;
  for (char bad : {'"', '\'', '='})
    if (P.Name.find(bad) != std::string::npos) return "The calibration name cannot hold " + std::string(1, bad);
  const bool needsTaxa = C.NeedsMRCA || C.GetTreeViewFormIndex() <= 0;
  if (needsTaxa && (Trim(P.TaxonA).empty() || Trim(P.TaxonB).empty() || Trim(P.TaxonA) == Trim(P.TaxonB)))
    return "Please choose two different taxa whose most recent common ancestor is calibrated";
  std::unique_ptr<TCalibrationDensity> density;
  // -1 means "no bound", the same marker Positive returns for a blank field.
  double lo = -1, hi = -1;
  if (P.Category == ccDensityNormal || P.Category == ccDensityLogNormal) {
    const double mean = Number(P.Mean), sd = Number(P.StdDev);
    // A normal density has no offset; the 0 lets it pass the NaN test below.
    const double off = P.Category == ccDensityLogNormal ? Number(P.Offset) : 0;
    // Number returns NaN for blank and malformed text alike, so blanks are detected on the text
    // itself. DensityChartOf recognises unfinished input by the opening words "Please give", so
    // rewording this message changes what the chart reports.
    if (Trim(P.Mean).empty() || Trim(P.StdDev).empty()) return "Please give the mean and the standard deviation";
    if (std::isnan(off)) return "Please provide a valid numeric value for the distribution offset(time)";
    if (std::isnan(mean)) return "Please provide a valid numeric value for the distribution mean";
    // NaN compares false with everything, so it needs its own test beside the limit.
    if (std::isnan(sd) || sd <= 1e-6) return MsgStdDevPositive;
    density = std::make_unique<TCalibrationDensity>(P.Category == ccDensityNormal
                                                        ? TCalibrationDensity::CreateNormalDist(mean, sd)
                                                        : TCalibrationDensity::CreateLogNormalDist(off, mean, sd));
  } else if (P.Category == ccDensityExponential) {
    const double lambda = Number(P.Lambda), off = Number(P.Offset);
    if (std::isnan(lambda) || lambda <= 1e-6) return MsgLambdaPositive;
    // The offset must be positive here, whereas the log-normal branch accepts any finite offset.
    if (std::isnan(off) || off <= 1e-6) return MsgExpTimePositive;
    density = std::make_unique<TCalibrationDensity>(TCalibrationDensity::CreateExponentialDistUsingLambda(off, lambda));
  } else if (P.Category == ccFixedRate) {
    const double rate = Number(P.Rate);
    if (std::isnan(rate) || rate <= 1e-12) return MsgFixedRatePositive;
    lo = rate;
  } else {
    // Both bounds are parsed even when the kind uses one, so malformed text in the other field is
    // still refused. A valid but unused bound is reset to -1 below.
    lo = Positive(P.MinTime);
    hi = Positive(P.MaxTime);
    if (std::isnan(lo) || std::isnan(hi)) return "Times and parameters must be numbers greater than zero";
    switch (P.Category) {
      case ccMinTimeOnly:
        if (lo < 0) return "Please give the minimum time";
        hi = -1;
        break;
      case ccMaxTimeOnly:
        if (hi < 0) return "Please give the maximum time";
        lo = -1;
        break;
      case ccFixedTime:
        if (lo < 0) return "Please give the time";
        // A fixed time is stored as two equal bounds: 65 gives a minimum and maximum of 65.
        hi = lo;
        break;
      case ccMinMaxTime:
      case ccDensityUniform:
        if (lo < 0 || hi < 0) return "Please give the minimum and the maximum time";
        if (lo > hi) return "The minimum time is above the maximum time";
        // Both kinds share the bound checks, but minimum-and-maximum builds no density and is
        // stored through the plain setters at the end.
        if (P.Category == ccDensityUniform)
          density = std::make_unique<TCalibrationDensity>(TCalibrationDensity::CreateUniformDist(lo, hi));
        break;
      default:
        return "invalid calibration type";
    }
  }
  if (needsTaxa) {
    C.NodeA = Trim(P.TaxonA);
    C.NodeB = Trim(P.TaxonB);
  }
  C.SetCalibrationName(Trim(P.Name));
  // Ownership of the density passes to C, and the plain setters below are skipped.
  if (density) {
    C.SetCalibrationDensity(std::move(density));
    return {};
  }
  C.SetCalibrationCategory(P.Category);
  // For a fixed rate of 0.01, lo is 0.01 and hi is still -1.
  C.SetMinTime(lo);
  C.SetMaxTime(hi);
  return {};
}

TDensityChart DensityChartOf(TParamsPage Page, const TCalibrationParams& P) {
  TDensityChart chart;
  TCalibrationParams p = P;
  switch (Page) {
    case TParamsPage::Normal:
      p.Category = ccDensityNormal;
      break;
    case TParamsPage::LogNormal:
      p.Category = ccDensityLogNormal;
      break;
    case TParamsPage::Exponential:
      p.Category = ccDensityExponential;
      break;
    case TParamsPage::Uniform:
      p.Category = ccDensityUniform;
      break;
    default:
      // Pages without a density return an invalid chart with no problem text.
      return chart;
  }
  // The rules of OK decide whether the fields make a density.
  TCalibrationTime probe;
  p.Name.clear();
  p.TaxonA = "a";
  p.TaxonB = "b";
  const std::string problem = ApplyCalibrationParams(p, probe);
  if (!problem.empty() || !probe.GetCalibrationDensity()) {
    // A field still empty is being typed ("Please give ..."): nothing to say yet.
    if (problem.rfind("Please give", 0) != 0) chart.Problem = problem;
    return chart;
  }
  const TCalibrationDensity& d = *probe.GetCalibrationDensity();
  chart.Valid = true;
  chart.IntervalLabel = fmt::format("95% CI: {:.2f} - {:.2f}", d.MinTime(), d.MaxTime());
  chart.Steps = Page == TParamsPage::Uniform;
  // Normal and log-normal samples at negative times are left out of the curve.
  for (const TFloatPoint& pt : d.XYValsForAreaChart())
    if (pt.X >= 0 || Page == TParamsPage::Exponential || Page == TParamsPage::Uniform) chart.Area.push_back(pt);
  if (chart.Area.empty()) return chart;
  if (Page == TParamsPage::Uniform) {
    // The samples are summed step by step and may fall just short of a bound:
    // the step then rose a sample late (6 to 9 drawn from 6.3 to 9.3). The
    // steps rise and fall at the bounds themselves, over the samples' range.
    const double first = chart.Area.front().X, last = chart.Area.back().X;
    const double height = d.UniformPdf(d.UniformMin());
    // With bounds 6.3 and 9.3 the curve rises at 6.3 and drops to 0 at 9.3. The sample range had
    // to be read first, because this assignment replaces the samples.
    chart.Area = {{first, 0}, {d.UniformMin(), height}, {d.UniformMax(), 0}, {last, 0}};
  }
  auto bar = [&chart](double X, double Y) { chart.Bars.push_back({X, Y}); };
  switch (Page) {
    case TParamsPage::Normal:
      // Interval ends at or below zero get no marker: an interval of -0.5 to 3 has one bar, at 3.
      for (double t : {d.MinTime(), d.MaxTime()})
        if (t > 0) bar(t, d.NormalPdf(t));
      break;
    case TParamsPage::LogNormal:
      // The bar stands at the full time, but its height is taken at the time less the offset.
      for (double t : {d.MinTime(), d.MaxTime()})
        if (t > 0) bar(t, d.LogNormalPdf(t - d.Offset));
      break;
    case TParamsPage::Exponential:
      // Only the lower end of the interval is marked on this page.
      bar(d.MinTime(), d.ExponentialPdf(d.MinTime() - d.Offset));
      break;
    default:
      break;
  }
  return chart;
}

}  // namespace zova
