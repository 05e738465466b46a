#pragma once
// TCalibrationParamsDlg: the parameters of one node calibration. A page per
// kind (normal, exponential, uniform or minimum-and-maximum, log-normal, a
// single minimum, maximum or fixed time, a fixed rate), the calibration's
// name, the two taxa whose most recent common ancestor it calibrates, and
// for the densities a chart of the curve with its 95% interval. OK checks
// the fields (divtime/calibration_params.h) and only then writes them to
// the caller's calibration; Cancel leaves it untouched.
// User-interface thread only.

#include <QDialog>
#include <map>
#include <string>
#include <vector>

#include "divtime/calibration_params.h"

class QChart;
class QChartView;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace zova {

class TCalibrationParamsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCalibrationParamsDlg(QWidget* Parent = nullptr);
  // The dialog edits Calibration (kept by the caller) as Category
  // (ccNone: its own kind); Taxa fill both taxon boxes.
  void Initialize(TCalibrationTime& Calibration, TCalibrationCategory Category, const std::vector<std::string>& Taxa);
  // The fields as they stand, and the kind the active page gives them.
  TCalibrationParams Params() const;
  TParamsPage ActivePage() const;
  // OK: true when the calibration took the fields (the dialog then closes).
  bool ValidateForm();

  QTabWidget* Pages = nullptr;
  QLineEdit* NameEdit = nullptr;
  QComboBox* TaxonAComboBox = nullptr;
  QComboBox* TaxonBComboBox = nullptr;
  QLabel* MrcaLabel = nullptr;
  QLineEdit* NormalDistMeanEdit = nullptr;
  QLineEdit* NormalDistStdDevEdit = nullptr;
  QLineEdit* ExpDistRateEdit = nullptr;
  QLineEdit* ExpDistTimeEdit = nullptr;
  QLineEdit* UniformDistMinTimeEdit = nullptr;
  QLineEdit* UniformDistMaxTimeEdit = nullptr;
  QLineEdit* LogNormalOffsetSpinEdit = nullptr;
  QLineEdit* LogNormalMeanSpinEdit = nullptr;
  QLineEdit* LogNormalStdDevSpinEdit = nullptr;
  QLineEdit* SingleTimeEdit = nullptr;
  QLineEdit* FixedRateEdit = nullptr;
  QRadioButton* MinTimeRadioBtn = nullptr;
  QRadioButton* MaxTimeRadioBtn = nullptr;
  QRadioButton* FixedTimeRadioBtn = nullptr;
  QLabel* UniformDistLbl = nullptr;
  QLabel* SingleTimeLabel = nullptr;
  // The interval label of each density page.
  std::map<TParamsPage, QLabel*> IntervalLabels;
  QChartView* DistributionChart = nullptr;

 private:
  void CreatePages();
  QFormLayout* CreateTaxaRows();
  QWidget* AddPage(TParamsPage Page, const char* Tab, const char* Title, QLabel** TitleLabel = nullptr);
  QLineEdit* AddEdit(QWidget* Page, const char* Label, const char* Name);
  void UpdateAreaSeries();
  void SingleTimeKindChanged();
  std::map<TParamsPage, QWidget*> FPages;
  TCalibrationTime* FTarget = nullptr;
  TCalibrationCategory FCategory = ccMinMaxTime;
  bool FUpdatingUniform = false;
};

// The modal dialog over C; false when cancelled.
bool AskCalibrationParams(QWidget* Parent, TCalibrationTime& C, TCalibrationCategory Category,
                          const std::vector<std::string>& Taxa);

}  // namespace zova
