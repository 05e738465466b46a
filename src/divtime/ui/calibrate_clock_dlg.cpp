/*
 * Builds a small dialog with a rate box and a time box, of which the mode enables one. OK goes
 * through ValidateForm, which checks the enabled box's text and stores the number in EvoRate or
 * DivTime before the dialog is accepted. The typed texts and the window size are loaded at the end
 * of the constructor and saved in done.
 */
#include "divtime/ui/calibrate_clock_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/help_key.h"

namespace zova {

TCalibrateClockDlg::TCalibrateClockDlg(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("TCalibrateClockDlg"));
  setWindowTitle(QStringLiteral("Calibrate Molecular Clock"));
  SetHelpPage(this, 5517);
  resize(365, 232);
  auto* v = new QVBoxLayout(this);
  RateGroup = new QGroupBox(QStringLiteral("Calibrate by Rate"), this);
  auto* rf = new QFormLayout(RateGroup);
  EvoRateEdit = new QLineEdit(RateGroup);
  EvoRateEdit->setObjectName(QStringLiteral("EvoRateEdit"));
  rf->addRow(QStringLiteral("Global Rate"), EvoRateEdit);
  v->addWidget(RateGroup);
  TimeGroup = new QGroupBox(QStringLiteral("Calibrate by Time"), this);
  auto* tf = new QFormLayout(TimeGroup);
  FocusedNodeLabel = new QLabel(QStringLiteral("For node #1"), TimeGroup);
  FocusedNodeLabel->setAlignment(Qt::AlignCenter);
  tf->addRow(FocusedNodeLabel);
  DivTimeEdit = new QLineEdit(TimeGroup);
  DivTimeEdit->setObjectName(QStringLiteral("DivTimeEdit"));
  TimeUnitEdit = new QLineEdit(TimeGroup);
  TimeUnitEdit->setObjectName(QStringLiteral("TimeUnitEdit"));
  tf->addRow(QStringLiteral("Divergence Time"), DivTimeEdit);
  tf->addRow(QStringLiteral("Time Unit"), TimeUnitEdit);
  v->addWidget(TimeGroup);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Help | QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkButton"));
  v->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowWindowHelp(this); });
  // OK is not wired straight to accept: a number that fails the check leaves the dialog open for
  // correction.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (ValidateForm()) accept();
  });
  // Both groups and their boxes must exist by now, since setting the mode enables or disables
  // them.
  SetCalibrateClockMode(ccmEvoRate);
  // The last rate, time and unit typed come back.
  TFormProperties p("TCalibrateClockDlg");
  EvoRateEdit->setText(p.Value(QStringLiteral("EvoRateEdit.Text")).toString());
  DivTimeEdit->setText(p.Value(QStringLiteral("DivTimeEdit.Text")).toString());
  TimeUnitEdit->setText(p.Value(QStringLiteral("TimeUnitEdit.Text")).toString());
  // This replaces the size set at the top; 365 by 232 is used again when none was saved.
  resize(p.Value(QStringLiteral("Width"), 365).toInt(), p.Value(QStringLiteral("Height"), 232).toInt());
}

// QDialog sends both accept and reject through done, so texts are kept after Cancel as well,
// including a number that was not checked.
void TCalibrateClockDlg::done(int Result) {
  TFormProperties p("TCalibrateClockDlg");
  p.SetValue(QStringLiteral("EvoRateEdit.Text"), EvoRateEdit->text());
  p.SetValue(QStringLiteral("DivTimeEdit.Text"), DivTimeEdit->text());
  p.SetValue(QStringLiteral("TimeUnitEdit.Text"), TimeUnitEdit->text());
  p.SetValue(QStringLiteral("Width"), width());
  p.SetValue(QStringLiteral("Height"), height());
  QDialog::done(Result);
}

void TCalibrateClockDlg::SetCalibrateClockMode(TCalibrateClockMode Mode) {
  CalibrateClockMode = Mode;
  // ccmNone is recorded but leaves the groups enabled or disabled as the previous mode set them.
  if (Mode == ccmNone) return;
  const bool rate = Mode == ccmEvoRate;
  RateGroup->setEnabled(rate);
  EvoRateEdit->setEnabled(rate);
  TimeGroup->setEnabled(!rate);
  DivTimeEdit->setEnabled(!rate);
  TimeUnitEdit->setEnabled(!rate);
}

void TCalibrateClockDlg::SetFocusedNode(int32_t Node) {
  // FocusedNode starts at 0, so the label keeps its initial "For node #1" until another node is
  // passed.
  if (Node == FocusedNode) return;
  FocusedNode = Node;
  FocusedNodeLabel->setText(QString::fromStdString(FocusedNodeText(Node)));
}

bool TCalibrateClockDlg::ValidateForm() {
  // Any mode other than ccmDivTime reads the rate box, yet only ccmEvoRate and ccmDivTime store a
  // value below. On failure EvoRate and DivTime stay as they were.
  QLineEdit* box = CalibrateClockMode == ccmDivTime ? DivTimeEdit : EvoRateEdit;
  const TClockCheck c = CheckClockCalibration(CalibrateClockMode, box->text().toStdString());
  if (!c.Ok) {
    Dialogs().ShowMessage(c.Message);
    if (c.SelectText) box->selectAll();
    // A disabled box cannot take the keyboard focus, so it is asked first.
    if (box->isEnabled()) box->setFocus();
    return false;
  }
  if (CalibrateClockMode == ccmEvoRate) EvoRate = c.Value;
  if (CalibrateClockMode == ccmDivTime) DivTime = c.Value;
  return true;
}

}  // namespace zova
