#include "divtime/ui/calibration_params_dlg.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <cmath>

#include "common/number_format.h"
#include "common/string_utils.h"

namespace zova {

namespace {

std::string Num(double v) { return v > 0 ? RemoveTrailingZeros(FormatFixed(v, 8)) : std::string(); }

// A positive number, or -1 for an empty field; NaN for anything else.
double Positive(const std::string& Text) {
  const std::string t = Trim(Text);
  if (t.empty()) return -1;
  double v = 0;
  if (!TryStrToFloat(t, v) || !std::isfinite(v) || v <= 0) return std::nan("");
  return v;
}

bool UsesBounds(TCalibrationCategory c) {
  return c == ccMinTimeOnly || c == ccMaxTimeOnly || c == ccMinMaxTime || c == ccFixedTime || c == ccDensityUniform;
}

}  // namespace

TCalibrationParams ParamsOf(const TCalibrationTime& C, TCalibrationCategory Category) {
  TCalibrationParams p;
  p.Category = Category == ccNone ? ccMinMaxTime : Category;
  p.Name = C.CalibrationName;
  p.TaxonA = C.NodeA;
  p.TaxonB = C.NodeB;
  p.MinTime = Num(C.GetMinTime());
  p.MaxTime = Num(C.GetMaxTime());
  return p;
}

std::string ApplyCalibrationParams(const TCalibrationParams& P, TCalibrationTime& C) {
  for (char bad : {'"', '\'', '='})
    if (P.Name.find(bad) != std::string::npos) return "The calibration name cannot hold " + std::string(1, bad);
  const bool needsTaxa = C.NeedsMRCA || C.GetTreeViewFormIndex() <= 0;
  if (needsTaxa && (Trim(P.TaxonA).empty() || Trim(P.TaxonB).empty() || Trim(P.TaxonA) == Trim(P.TaxonB)))
    return "Please choose two different taxa whose most recent common ancestor is calibrated";
  const double lo = Positive(P.MinTime), hi = Positive(P.MaxTime);
  const double mean = Positive(P.Mean), sd = Positive(P.StdDev), off = Positive(P.Offset);
  for (double v : {lo, hi, mean, sd, off})
    if (std::isnan(v)) return "Times and parameters must be numbers greater than zero";
  std::unique_ptr<TCalibrationDensity> density;
  switch (P.Category) {
    case ccMinTimeOnly:
      if (lo < 0) return "Please give the minimum time";
      break;
    case ccMaxTimeOnly:
      if (hi < 0) return "Please give the maximum time";
      break;
    case ccFixedTime:
      if (lo < 0) return "Please give the time";
      break;
    case ccMinMaxTime:
    case ccDensityUniform:
      if (lo < 0 || hi < 0) return "Please give the minimum and the maximum time";
      if (lo > hi) return "The minimum time is above the maximum time";
      if (P.Category == ccDensityUniform)
        density = std::make_unique<TCalibrationDensity>(TCalibrationDensity::CreateUniformDist(lo, hi));
      break;
    case ccDensityNormal:
      if (mean < 0 || sd < 0) return "Please give the mean and the standard deviation";
      density = std::make_unique<TCalibrationDensity>(TCalibrationDensity::CreateNormalDist(mean, sd));
      break;
    case ccDensityLogNormal:
      if (off < 0 || mean < 0 || sd < 0) return "Please give the offset, the mean and the standard deviation";
      density = std::make_unique<TCalibrationDensity>(TCalibrationDensity::CreateLogNormalDist(off, mean, sd));
      break;
    case ccDensityExponential:
      if (off < 0 || mean < 0) return "Please give the offset and the mean";
      density = std::make_unique<TCalibrationDensity>(TCalibrationDensity::CreateExponentialDistUsingMean(off, mean));
      break;
    default:
      return "fixed rates are not supported";
  }
  if (needsTaxa) {
    C.NodeA = Trim(P.TaxonA);
    C.NodeB = Trim(P.TaxonB);
  }
  C.SetCalibrationName(Trim(P.Name));
  if (density) {
    C.SetCalibrationDensity(std::move(density));
    return {};
  }
  C.SetCalibrationCategory(P.Category);
  C.SetMinTime(P.Category == ccMaxTimeOnly ? -1 : lo);
  C.SetMaxTime(P.Category == ccFixedTime ? lo : (P.Category == ccMinTimeOnly ? -1 : hi));
  return {};
}

bool AskCalibrationParams(QWidget* Parent, TCalibrationTime& C, TCalibrationCategory Category,
                          const std::vector<std::string>& Taxa) {
  TCalibrationParams p = ParamsOf(C, Category);
  QDialog dlg(Parent);
  dlg.setObjectName(QStringLiteral("TCalibrationParamsDlg"));
  dlg.setWindowTitle(QStringLiteral("Calibration Parameters"));
  auto* form = new QFormLayout(&dlg);
  auto line = [&](const char* Label, const std::string& Text) {
    auto* e = new QLineEdit(QString::fromStdString(Text), &dlg);
    form->addRow(QString::fromUtf8(Label), e);
    return e;
  };
  QLineEdit* name = line("Calibration Name", p.Name);
  QComboBox *a = nullptr, *b = nullptr;
  if (C.NeedsMRCA || C.GetTreeViewFormIndex() <= 0) {
    a = new QComboBox(&dlg);
    b = new QComboBox(&dlg);
    for (const auto& t : Taxa) {
      a->addItem(QString::fromStdString(t));
      b->addItem(QString::fromStdString(t));
    }
    a->setCurrentText(QString::fromStdString(p.TaxonA));
    b->setCurrentText(QString::fromStdString(p.TaxonB));
    if (p.TaxonB.empty() && b->count() > 1) b->setCurrentIndex(1);
    form->addRow(QStringLiteral("Taxon A"), a);
    form->addRow(QStringLiteral("Taxon B"), b);
  }
  QLineEdit *lo = nullptr, *hi = nullptr, *mean = nullptr, *sd = nullptr, *off = nullptr;
  if (UsesBounds(p.Category)) {
    if (p.Category != ccMaxTimeOnly) lo = line(p.Category == ccFixedTime ? "Time" : "Min Time", p.MinTime);
    if (p.Category != ccMinTimeOnly && p.Category != ccFixedTime) hi = line("Max Time", p.MaxTime);
  } else {
    if (p.Category == ccDensityLogNormal || p.Category == ccDensityExponential) off = line("Offset", p.Offset);
    mean = line("Mean", p.Mean);
    if (p.Category != ccDensityExponential) sd = line("Std Dev", p.StdDev);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  form->addRow(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
    auto text = [](QLineEdit* e) { return e ? e->text().toStdString() : std::string(); };
    p.Name = text(name);
    if (a) p.TaxonA = a->currentText().toStdString();
    if (b) p.TaxonB = b->currentText().toStdString();
    p.MinTime = text(lo);
    p.MaxTime = text(hi);
    p.Mean = text(mean);
    p.StdDev = text(sd);
    p.Offset = text(off);
    const std::string problem = ApplyCalibrationParams(p, C);
    if (problem.empty())
      dlg.accept();
    else
      QMessageBox::warning(&dlg, dlg.windowTitle(), QString::fromStdString(problem));
  });
  return dlg.exec() == QDialog::Accepted;
}

}  // namespace zova
