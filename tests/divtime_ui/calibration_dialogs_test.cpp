// The calibration parameters dialog with its density chart, the tip-date
// parse dialog and the clock calibration dialog, offscreen. With
// ZOVA_SCREENSHOT_DIR set they are photographed:
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24"
//   build/tests/divtime_ui/test_divtime_ui --gtest_filter='CalibrationDialogs*'

#include <gtest/gtest.h>

#include "calibration_window_fixture.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <chrono>

#include "divtime/ui/calibrate_clock_dlg.h"
#include "divtime/ui/calibration_params_dlg.h"
#include "divtime/ui/parse_tip_dates_form.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

const std::vector<std::string> Taxa{"No304", "No305", "No306", "No0906S"};

// A calibration of MRCA(No304, TaxonB) with Density, whose taxa the dialog asks.
std::unique_ptr<TCalibrationTime> WithDensity(const TCalibrationDensity& Density, const char* TaxonB) {
  auto c = std::make_unique<TCalibrationTime>();
  c->NeedsMRCA = true;
  c->NodeA = "No304";
  c->NodeB = TaxonB;
  c->SetCalibrationDensity(std::make_unique<TCalibrationDensity>(Density));
  return c;
}

std::unique_ptr<TCalibrationTime> Normal(double Mean, double Sd) {
  return WithDensity(TCalibrationDensity::CreateNormalDist(Mean, Sd), "No306");
}

std::unique_ptr<TCalibrationTime> Uniform(double Min, double Max) {
  return WithDensity(TCalibrationDensity::CreateUniformDist(Min, Max), "No305");
}

// Opens Dlg on C as the editor does; true once it is on screen.
bool ShownOn(TCalibrationParamsDlg& Dlg, TCalibrationTime& C) {
  Dlg.Initialize(C, ccNone, Taxa);
  Dlg.show();
  return QTest::qWaitForWindowExposed(&Dlg);
}

TEST(CalibrationDialogs, TheNormalPageChartsItsDensityWithThe95PercentInterval) {
  TScopedRecordingDialogs dialogs;
  auto pc = Normal(100, 10);
  TCalibrationTime& c = *pc;
  TCalibrationParamsDlg dlg;
  ASSERT_TRUE(ShownOn(dlg, c));
  EXPECT_EQ(dlg.ActivePage(), TParamsPage::Normal);
  EXPECT_EQ(dlg.IntervalLabels[TParamsPage::Normal]->text().toStdString(), "95% CI: 80.40 - 119.60");
  EXPECT_TRUE(dlg.DistributionChart->isVisible());
  EXPECT_EQ(dlg.DistributionChart->chart()->series().size(), 3);  // the area and two bounds
  test::Shot(dlg, "calibration_params_normal");
  // Typing changes the chart at once.
  dlg.NormalDistStdDevEdit->setText(QStringLiteral("5"));
  EXPECT_EQ(dlg.IntervalLabels[TParamsPage::Normal]->text().toStdString(), "95% CI: 90.20 - 109.80");
  // Cancel leaves the calibration as it was.
  dlg.reject();
  EXPECT_EQ(c.GetCalibrationDensity()->StdDev, 10);
}

TEST(CalibrationDialogs, MinAndMaxTimesOpenOnTheUniformPageAndStayBounds) {
  TScopedRecordingDialogs dialogs;
  TCalibrationTime c;
  c.NeedsMRCA = true;
  c.NodeA = "No304";
  c.NodeB = "No305";
  c.SetCalibrationCategory(ccMinMaxTime);
  c.SetMinTime(6);
  c.SetMaxTime(8);
  TCalibrationParamsDlg dlg;
  ASSERT_TRUE(ShownOn(dlg, c));
  EXPECT_EQ(dlg.ActivePage(), TParamsPage::Uniform);
  EXPECT_EQ(dlg.UniformDistLbl->text().toStdString(), "Min and Max Times");
  EXPECT_FALSE(dlg.DistributionChart->isVisible());
  // A minimum typed above the maximum leaves the maximum as it was, and OK
  // says why it refuses; the calibration keeps its bounds.
  dlg.UniformDistMinTimeEdit->setFocus();
  dlg.UniformDistMinTimeEdit->clear();
  QTest::keyClicks(dlg.UniformDistMinTimeEdit, "30");
  QTest::keyClick(dlg.UniformDistMinTimeEdit, Qt::Key_Tab);
  EXPECT_EQ(dlg.UniformDistMaxTimeEdit->text().toStdString(), "8");
  EXPECT_FALSE(dlg.ValidateForm());
  ASSERT_FALSE(dialogs.Shown().empty());
  EXPECT_EQ(dialogs.Shown().back().Msg, "The minimum time is above the maximum time");
  EXPECT_EQ(c.GetMinTime(), 6);
  EXPECT_EQ(c.GetMaxTime(), 8);
  dlg.UniformDistMaxTimeEdit->setText(QStringLiteral("35"));
  ASSERT_TRUE(dlg.ValidateForm()) << dialogs.Shown().size();
  EXPECT_EQ(c.CalibrationCategory, ccMinMaxTime);
  EXPECT_EQ(c.GetCalibrationDensity(), nullptr);
  EXPECT_EQ(c.GetMinTime(), 30);
  EXPECT_EQ(c.GetMaxTime(), 35);
}

// Where the uniform density's bar rises and falls on the chart's axis.
std::pair<double, double> DrawnUniformBar(const TCalibrationParamsDlg& Dlg) {
  for (QAbstractSeries* s : Dlg.DistributionChart->chart()->series())
    if (auto* area = qobject_cast<QAreaSeries*>(s)) {
      double rise = -1, fall = -1;
      const QList<QPointF> points = area->upperSeries()->points();
      for (qsizetype i = 1; i < points.size(); ++i) {
        if (points[i].y() > 0 && points[i - 1].y() <= 0) rise = points[i].x();
        if (points[i].y() <= 0 && points[i - 1].y() > 0) fall = points[i].x();
      }
      return {rise, fall};
    }
  return {-1, -1};
}

// The uniform bar after the maximum is edited from 8 to 9, and typed fresh
// as 6 and 9: drawn from 6 to 9 (it was drawn from about 6.3 to 9.3).
TEST(CalibrationDialogs, TheUniformBarIsDrawnAtTheEnteredMinimumAndMaximum) {
  TScopedRecordingDialogs dialogs;
  auto pc = Uniform(6, 8);
  TCalibrationTime& c = *pc;
  TCalibrationParamsDlg dlg;
  ASSERT_TRUE(ShownOn(dlg, c));
  ASSERT_EQ(dlg.ActivePage(), TParamsPage::Uniform);
  EXPECT_EQ(DrawnUniformBar(dlg), std::make_pair(6.0, 8.0));
  dlg.UniformDistMaxTimeEdit->setFocus();
  dlg.UniformDistMaxTimeEdit->selectAll();
  QTest::keyClicks(dlg.UniformDistMaxTimeEdit, "9");
  EXPECT_EQ(DrawnUniformBar(dlg), std::make_pair(6.0, 9.0));
  for (QLineEdit* e : {dlg.UniformDistMinTimeEdit, dlg.UniformDistMaxTimeEdit}) e->clear();
  QTest::keyClicks(dlg.UniformDistMinTimeEdit, "6");
  QTest::keyClicks(dlg.UniformDistMaxTimeEdit, "9");
  EXPECT_EQ(DrawnUniformBar(dlg), std::make_pair(6.0, 9.0));
  test::Shot(dlg, "calibration_params_uniform_6_9");
  // The axis shows the bar with room on both sides.
  const auto axes = dlg.DistributionChart->chart()->axes(Qt::Horizontal);
  ASSERT_EQ(axes.size(), 1);
  auto* x = qobject_cast<QValueAxis*>(axes.front());
  ASSERT_NE(x, nullptr);
  EXPECT_LT(x->min(), 6);
  EXPECT_GT(x->max(), 9);
}

// The uniform density page: a minimum above the maximum and a decimal
// comma are named in place of the interval while typing, and OK refuses
// both; the maximum is never changed for the user.
TEST(CalibrationDialogs, TheUniformPageNamesAReversedIntervalAndADecimalComma) {
  TScopedRecordingDialogs dialogs;
  auto pc = Uniform(0.2, 0.6);
  TCalibrationTime& c = *pc;
  TCalibrationParamsDlg dlg;
  ASSERT_TRUE(ShownOn(dlg, c));
  ASSERT_EQ(dlg.ActivePage(), TParamsPage::Uniform);
  QLabel* interval = dlg.IntervalLabels[TParamsPage::Uniform];
  EXPECT_EQ(interval->text().toStdString(), "95% CI: 0.20 - 0.60");
  dlg.UniformDistMinTimeEdit->setFocus();
  dlg.UniformDistMinTimeEdit->clear();
  QTest::keyClicks(dlg.UniformDistMinTimeEdit, "0.8");
  QTest::keyClick(dlg.UniformDistMinTimeEdit, Qt::Key_Tab);
  EXPECT_EQ(dlg.UniformDistMaxTimeEdit->text().toStdString(), "0.6");
  EXPECT_EQ(interval->text().toStdString(), "The minimum time is above the maximum time");
  EXPECT_FALSE(dlg.ValidateForm());
  dlg.UniformDistMinTimeEdit->setText(QStringLiteral("0,4"));
  const std::string comma = "Please write decimals with a point, not a comma: \"0,4\" as \"0.4\"";
  EXPECT_EQ(interval->text().toStdString(), comma);
  EXPECT_FALSE(dlg.ValidateForm());
  ASSERT_FALSE(dialogs.Shown().empty());
  EXPECT_EQ(dialogs.Shown().back().Msg, comma);
  ASSERT_NE(c.GetCalibrationDensity(), nullptr);
  EXPECT_DOUBLE_EQ(c.GetCalibrationDensity()->MaxTime(), 0.6);
}

TEST(CalibrationDialogs, TheTaxaMustBeTwoDifferentOnes) {
  TScopedRecordingDialogs dialogs;
  auto pc = Normal(10, 1);
  TCalibrationTime& c = *pc;
  c.NodeB = "NotInTheList";
  TCalibrationParamsDlg dlg;
  dlg.Initialize(c, ccNone, Taxa);
  // The label keeps its wording once a taxon is chosen.
  const QString caption = dlg.MrcaLabel->text();
  EXPECT_EQ(caption.toStdString(), "Target Node is MRCA of :");
  dlg.TaxonAComboBox->setCurrentIndex(1);
  EXPECT_EQ(dlg.MrcaLabel->text().toStdString(), caption.toStdString());
  dlg.TaxonAComboBox->setCurrentIndex(0);
  EXPECT_EQ(dlg.TaxonBComboBox->currentIndex(), -1);
  EXPECT_FALSE(dlg.ValidateForm());
  EXPECT_EQ(dlg.MrcaLabel->text().toStdString(), "Please specify 2 taxa whose MRCA is the target node:");
  dlg.TaxonBComboBox->setCurrentIndex(0);
  EXPECT_FALSE(dlg.ValidateForm());
  EXPECT_EQ(dlg.MrcaLabel->text().toStdString(), "Taxon B cannot be the same as Taxon A");
  EXPECT_TRUE(dialogs.Shown().empty());
  dlg.TaxonBComboBox->setCurrentIndex(3);
  // A bad field says why and keeps the calibration.
  dlg.NormalDistStdDevEdit->setText(QStringLiteral("0"));
  EXPECT_FALSE(dlg.ValidateForm());
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, MsgStdDevPositive);
  EXPECT_EQ(c.NodeB, "NotInTheList");
  dlg.NormalDistStdDevEdit->setText(QStringLiteral("2"));
  EXPECT_TRUE(dlg.ValidateForm());
  EXPECT_EQ(c.NodeB, "No0906S");
  EXPECT_EQ(c.GetCalibrationDensity()->StdDev, 2);
}

TEST(CalibrationDialogs, TheTipDatePreviewFollowsTheRule) {
  TScopedRecordingDialogs dialogs;
  TTipDatesFinder finder(2025);
  TParseTipDatesForm form;
  // The defaults, whatever an earlier dialog kept.
  form.PositionComboBox->setCurrentIndex(0);
  form.DigitsEdit->setValue(4);
  form.SetFinder(&finder);
  form.SetLabels({"A_2001-02-03", "B_2001-12-31", "C"});
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // The defaults search at once, on the position that reads the names:
  // not their start (a letter), but the first number.
  EXPECT_EQ(form.PositionComboBox->currentText().toStdString(), "First Number");
  EXPECT_EQ(form.StatusBar1->text().toStdString(), "Failed to find all tip dates - 2 dates out of 3 labels were found");
  form.IsDateBtn->setChecked(true);
  EXPECT_EQ(form.StatusBar1->text().toStdString(), "Failed to find all tip dates - 2 dates out of 3 labels were found");
  const QAbstractItemModel* m = form.TipDatesDrawGrid->model();
  EXPECT_EQ(m->data(m->index(0, 1)).toString().toStdString(), "2001-02-03  ");
  EXPECT_EQ(m->data(m->index(0, 2)).toString().toStdString(), "0.9068  ");
  EXPECT_EQ(m->data(m->index(2, 1)).toString().toStdString(), "?  ");
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString().toStdString(), "Taxon Label");
  test::Shot(form, "parse_tip_dates");
  // A bad format is refused on Apply, nothing searched.
  form.DateFormatEdit->setText(QStringLiteral("yyyy-m-d"));
  QTest::mouseClick(form.ApplyDateBtn, Qt::LeftButton);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Error with day format in date.\nError with month format in date.\n");
  EXPECT_EQ(finder.NumberOfTipDates(), 2);
}

// Names like V01_1998: the dialog opens on the position that reads every
// year, with the default four digits; names whose start holds the year keep
// the first item.
TEST(CalibrationDialogs, TheTipDateDialogOpensOnThePositionThatReadsTheNames) {
  TScopedRecordingDialogs dialogs;
  struct TCase {
    std::vector<std::string> Labels;
    const char* Position;
    const char* Status;
  } cases[] = {
      {{"V01_1998", "V02_1999", "V20_2017"}, "End of Name", "Found 3 tip dates"},
      {{"1998_V01", "1999_V02"}, "Beginning of Name", "Found 2 tip dates"},
      {{"s_2001_x", "t_2003_y", "nodate"}, "First Number",
       "Failed to find all tip dates - 2 dates out of 3 labels were found"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Position);
    TTipDatesFinder finder(2025);
    TParseTipDatesForm form;
    form.PositionComboBox->setCurrentIndex(0);
    form.DigitsEdit->setValue(4);
    form.SetFinder(&finder);
    form.SetLabels(c.Labels);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.PositionComboBox->currentText().toStdString(), c.Position);
    EXPECT_EQ(form.StatusBar1->text().toStdString(), c.Status);
  }
}

TEST(CalibrationDialogs, TheTipDateDialogKeepsItsDelimiterAndPosition) {
  {
    TParseTipDatesForm first;
    first.DelimiterEdit->setText(QStringLiteral("_"));
    first.PositionComboBox->setCurrentIndex(7);
  }
  TParseTipDatesForm form;
  EXPECT_EQ(form.DelimiterEdit->text().toStdString(), "_");
  EXPECT_EQ(form.PositionComboBox->currentIndex(), 7);
}

// Each search over 10,000 labels, as a year and as a calendar date (the
// date pattern used to be compiled again for every label: two seconds).
TEST(CalibrationDialogs, TenThousandLabelsArePreviewedWithinASecond) {
  TScopedRecordingDialogs dialogs;
  std::vector<std::string> labels;
  for (int i = 0; i < 10000; ++i)
    labels.push_back("isolate_" + std::to_string(i) + "_" + std::to_string(1950 + i % 70) + "-03-1" +
                     std::to_string(i % 10));
  TTipDatesFinder finder(2025);
  TParseTipDatesForm form;
  form.PositionComboBox->setCurrentIndex(7);  // the last number
  form.DigitsEdit->setValue(4);
  form.SetFinder(&finder);
  form.SetLabels(labels);
  auto start = std::chrono::steady_clock::now();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QCoreApplication::processEvents();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(form.StatusBar1->text().toStdString(), "Found 10000 tip dates");
  EXPECT_LT(seconds, 1.0);
  start = std::chrono::steady_clock::now();
  form.IsDateBtn->setChecked(true);
  QCoreApplication::processEvents();
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(form.StatusBar1->text().toStdString(), "Found 10000 tip dates");
  EXPECT_LT(seconds, 1.0);
}

TEST(CalibrationDialogs, TheClockDialogChecksTheBoxOfItsMode) {
  TScopedRecordingDialogs dialogs;
  TCalibrateClockDlg dlg;
  EXPECT_EQ(dlg.FocusedNodeLabel->text().toStdString(), "For node #1");
  dlg.SetFocusedNode(0);  // the stored number: nothing changes
  EXPECT_EQ(dlg.FocusedNodeLabel->text().toStdString(), "For node #1");
  dlg.SetFocusedNode(-1);
  EXPECT_EQ(dlg.FocusedNodeLabel->text().toStdString(), "");
  dlg.EvoRateEdit->setText(QStringLiteral("0"));
  dlg.DivTimeEdit->setText(QStringLiteral("not looked at"));
  EXPECT_FALSE(dlg.ValidateForm());
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Evolutionary rate must be greater than zero");
  EXPECT_EQ(dlg.EvoRate, -1.0);
  dlg.SetCalibrateClockMode(ccmDivTime);
  dlg.SetFocusedNode(12);
  EXPECT_FALSE(dlg.EvoRateEdit->isEnabled());
  dlg.DivTimeEdit->setText(QStringLiteral("  12.5 "));
  EXPECT_TRUE(dlg.ValidateForm());
  EXPECT_EQ(dlg.DivTime, 12.5);
  EXPECT_EQ(dlg.FocusedNodeLabel->text().toStdString(), "For node #12");
  dlg.show();
  test::Shot(dlg, "calibrate_clock");
  dlg.TimeUnitEdit->setText(QStringLiteral("Mya"));
  dlg.accept();
  // The next dialog opens with what was typed.
  TCalibrateClockDlg again;
  EXPECT_EQ(again.DivTimeEdit->text().toStdString(), "  12.5 ");
  EXPECT_EQ(again.TimeUnitEdit->text().toStdString(), "Mya");
}

}  // namespace
}  // namespace zova
