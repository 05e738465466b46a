// The rules of the calibration parameters dialog: what OK writes for each
// page, the checks of the fields, the kind a calibration keeps, and the
// density chart with its 95% interval.

#include "divtime/calibration_params.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zova {
namespace {

// A calibration already on a node: no taxa asked.
std::unique_ptr<TCalibrationTime> Placed() {
  auto c = std::make_unique<TCalibrationTime>();
  c->NodeA = "a";
  c->NodeB = "b";
  c->SetTreeViewFormNodeId(7);
  c->NeedsMRCA = false;
  return c;
}

TEST(CalibrationParamRules, ANormalDensityOfMean100AndSd10HasTheIntervalOfTheDensity) {
  TCalibrationParams p;
  p.Mean = "100";
  p.StdDev = "10";
  const TDensityChart c = DensityChartOf(TParamsPage::Normal, p);
  ASSERT_TRUE(c.Valid);
  // 100 -/+ 1.959964 x 10.
  EXPECT_EQ(c.IntervalLabel, "95% CI: 80.40 - 119.60");
  ASSERT_EQ(c.Bars.size(), 2u);
  const double height = std::exp(-1.959964 * 1.959964 / 2) / (10 * std::sqrt(2 * M_PI));
  EXPECT_NEAR(c.Bars[0].X, 80.40, 0.005);
  EXPECT_NEAR(c.Bars[1].X, 119.60, 0.005);
  EXPECT_NEAR(c.Bars[0].Y, height, 1e-6);
  EXPECT_NEAR(c.Bars[1].Y, height, 1e-6);
  EXPECT_FALSE(c.Area.empty());
  EXPECT_FALSE(c.Steps);
  // No density, no chart.
  p.StdDev = "0";
  EXPECT_FALSE(DensityChartOf(TParamsPage::Normal, p).Valid);
  EXPECT_FALSE(DensityChartOf(TParamsPage::SingleTime, p).Valid);
}

// OK used to turn a fixed rate into a normal density and minimum and maximum
// times into a uniform density.
TEST(CalibrationParamRules, MinMaxTimesAndAFixedRateKeepTheirKind) {
  EXPECT_EQ(PageOfCategory(ccMinMaxTime), TParamsPage::Uniform);
  EXPECT_EQ(CategoryOfPage(TParamsPage::Uniform, ccMinMaxTime), ccMinMaxTime);
  EXPECT_EQ(CategoryOfPage(TParamsPage::Uniform, ccDensityUniform), ccDensityUniform);
  EXPECT_EQ(CategoryOfPage(TParamsPage::Rate, ccFixedRate), ccFixedRate);
  auto pc = Placed();
  TCalibrationTime& c = *pc;
  TCalibrationParams p = ParamsOf(c, ccMinMaxTime);
  p.Category = CategoryOfPage(TParamsPage::Uniform, ccMinMaxTime);
  p.MinTime = "6";
  p.MaxTime = "8";
  ASSERT_EQ(ApplyCalibrationParams(p, c), "");
  EXPECT_EQ(c.CalibrationCategory, ccMinMaxTime);
  EXPECT_EQ(c.GetCalibrationDensity(), nullptr);
  EXPECT_EQ(c.GetMinTime(), 6);
  EXPECT_EQ(c.GetMaxTime(), 8);
  auto pr = Placed();
  TCalibrationTime& r = *pr;
  TCalibrationParams q = ParamsOf(r, ccFixedRate);
  q.Category = CategoryOfPage(TParamsPage::Rate, ccFixedRate);
  q.Rate = "0.25";
  ASSERT_EQ(ApplyCalibrationParams(q, r), "");
  EXPECT_EQ(r.CalibrationCategory, ccFixedRate);
  EXPECT_EQ(r.GetCalibrationDensity(), nullptr);
  EXPECT_EQ(r.GetMinTime(), 0.25);
  EXPECT_EQ(ParamsOf(r, ccNone).Rate, "0.25");
}

TEST(CalibrationParamRules, FieldsOutOfRangeAreRefusedAndLeaveTheCalibration) {
  struct TCase {
    TCalibrationCategory Category;
    const char *Min, *Max, *Mean, *Sd, *Offset, *Lambda, *Rate, *Problem;
  } cases[] = {
      {ccDensityNormal, "", "", "100", "0", "", "", "", MsgStdDevPositive},
      {ccDensityNormal, "", "", "100", "0.0000001", "", "", "", MsgStdDevPositive},
      {ccDensityNormal, "", "", "abc", "1", "", "", "",
       "Please provide a valid numeric value for the distribution mean"},
      {ccDensityExponential, "", "", "", "", "0", "2", "", MsgExpTimePositive},
      {ccDensityExponential, "", "", "", "", "5", "-1", "", MsgLambdaPositive},
      {ccDensityLogNormal, "", "", "1", "0.5", "x", "", "",
       "Please provide a valid numeric value for the distribution offset(time)"},
      {ccDensityUniform, "30", "20", "", "", "", "", "", "The minimum time is above the maximum time"},
      {ccMinMaxTime, "0.6", "0,8", "", "", "", "", "",
       "Please write decimals with a point, not a comma: \"0,8\" as \"0.8\""},
      {ccDensityNormal, "", "", "1,5", "0.2", "", "", "",
       "Please write decimals with a point, not a comma: \"1,5\" as \"1.5\""},
      {ccFixedRate, "", "", "", "", "", "", "0", MsgFixedRatePositive},
  };
  for (const TCase& k : cases) {
    auto pc = Placed();
    TCalibrationTime& c = *pc;
    c.SetMinTime(1);
    c.SetMaxTime(2);
    TCalibrationParams p = ParamsOf(c, k.Category);
    p.MinTime = k.Min;
    p.MaxTime = k.Max;
    p.Mean = k.Mean;
    p.StdDev = k.Sd;
    p.Offset = k.Offset;
    p.Lambda = k.Lambda;
    p.Rate = k.Rate;
    EXPECT_EQ(ApplyCalibrationParams(p, c), k.Problem) << k.Category;
    EXPECT_EQ(c.GetMinTime(), 1);
    EXPECT_EQ(c.GetMaxTime(), 2);
    EXPECT_EQ(c.GetCalibrationDensity(), nullptr);
  }
}

TEST(CalibrationParamRules, EachDensityPageMakesItsDensity) {
  auto pc = Placed();
  TCalibrationTime& c = *pc;
  TCalibrationParams p = ParamsOf(c, ccDensityExponential);
  p.Offset = "10";
  p.Lambda = "0.5";
  ASSERT_EQ(ApplyCalibrationParams(p, c), "");
  ASSERT_TRUE(c.GetCalibrationDensity());
  EXPECT_EQ(c.CalibrationCategory, ccDensityExponential);
  EXPECT_EQ(c.GetCalibrationDensity()->Lambda, 0.5);
  EXPECT_EQ(c.GetCalibrationDensity()->Offset, 10);
  // Opened again, the fields hold the density's parameters.
  const TCalibrationParams back = ParamsOf(c, ccNone);
  EXPECT_EQ(back.Category, ccDensityExponential);
  EXPECT_EQ(back.Lambda, "0.5");
  EXPECT_EQ(back.Offset, "10");
  // The exponential interval starts at the offset: -ln(0.975)/0.5 above it.
  const TDensityChart chart = DensityChartOf(TParamsPage::Exponential, back);
  ASSERT_TRUE(chart.Valid);
  EXPECT_EQ(chart.IntervalLabel.substr(0, 14), "95% CI: 10.05 ");
  ASSERT_EQ(chart.Bars.size(), 1u);
  EXPECT_TRUE(DensityChartOf(TParamsPage::Uniform,
                             [] {
                               TCalibrationParams u;
                               u.MinTime = "3";
                               u.MaxTime = "5";
                               return u;
                             }())
                  .Steps);
}

// The uniform density is drawn as steps (each point's height holds to the
// next point): it rises at the minimum and falls at the maximum. The
// samples, summed step by step, fall just short of 6 and 9 (and of 0.2 and
// 0.6, 36 and 44), and the bar was drawn a sample late, 6.3 to 9.3.
TEST(CalibrationParamRules, TheUniformStepsRiseAtTheMinimumAndFallAtTheMaximum) {
  const std::pair<const char*, const char*> bounds[] = {{"6", "9"}, {"6", "8"}, {"0.2", "0.6"}, {"36", "44"}};
  for (const auto& [lo, hi] : bounds) {
    SCOPED_TRACE(std::string(lo) + " - " + hi);
    TCalibrationParams p;
    p.MinTime = lo;
    p.MaxTime = hi;
    const TDensityChart c = DensityChartOf(TParamsPage::Uniform, p);
    ASSERT_TRUE(c.Valid);
    ASSERT_TRUE(c.Steps);
    ASSERT_GE(c.Area.size(), 3u);
    double rise = -1, fall = -1;
    for (size_t i = 0; i < c.Area.size(); ++i) {
      const bool up = c.Area[i].Y > 0, wasUp = i > 0 && c.Area[i - 1].Y > 0;
      if (up && !wasUp) rise = c.Area[i].X;
      if (!up && wasUp) fall = c.Area[i].X;
    }
    EXPECT_EQ(rise, std::stod(lo));
    EXPECT_EQ(fall, std::stod(hi));
    // The height is 1 / (max - min); the axis reaches beyond both bounds.
    double height = 0;
    for (const TFloatPoint& pt : c.Area) height = std::max(height, pt.Y);
    EXPECT_NEAR(height, 1 / (std::stod(hi) - std::stod(lo)), 1e-12);
    EXPECT_LT(c.Area.front().X, rise);
    EXPECT_GT(c.Area.back().X, fall);
  }
}

}  // namespace
}  // namespace zova
