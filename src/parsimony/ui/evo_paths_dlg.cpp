/*
 * Builds and runs the question shown when a site has very many evolutionary paths, and turns the
 * user's choice or the end of the countdown into an answer for the engine. Both buttons go through
 * Accept, which checks the typed number before closing; the timer closes the dialog by itself
 * without that check. ShowModal loads the offered number, waits, and reads the result from the
 * dialog's fields.
 */
#include "parsimony/ui/evo_paths_dlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform_qt/command_dialog.h"

namespace zova {

TEvoPathsDlg::TEvoPathsDlg(QWidget* Owner) : QDialog(Owner) {
  setWindowTitle("Current site has many possible evolutionary paths");
  auto* Main = new QVBoxLayout(this);
  auto* Row = new QHBoxLayout;
  Row->addWidget(new QLabel("Num Paths Before Prompt"));
  NumPathsEdit = new QLineEdit("1000");
  NumPathsEdit->setObjectName("NumPathsEdit");
  NumPathsEdit->setAlignment(Qt::AlignRight);
  // The validator limits typing but still lets an empty field stand, so Accept parses the text
  // again.
  NumPathsEdit->setValidator(new QIntValidator(1, INT32_MAX, NumPathsEdit));
  NumPathsEdit->setToolTip("The maximum number of evolutionay paths to explore before displaying this dialog again.");
  Row->addWidget(NumPathsEdit);
  Main->addLayout(Row);
  auto* Text = new QLabel(
      "The number of possible evolutionary paths for the site configuration is very large so the current calculation "
      "may take a long time. You can continue analyzing evolutionary paths for this site or use the already explored "
      "paths and advance to the next site.");
  Text->setWordWrap(true);
  Main->addWidget(Text);
  auto* Count = new QHBoxLayout;
  Count->addWidget(new QLabel("Continuing in"));
  CountLabel = new QLabel("30");
  CountLabel->setObjectName("CountLabel");
  Count->addWidget(CountLabel);
  Count->addWidget(new QLabel("seconds"));
  Count->addStretch();
  Main->addLayout(Count);
  AskAgainCheckBox = new QCheckBox("Ask again");
  AskAgainCheckBox->setChecked(true);
  Main->addWidget(AskAgainCheckBox);
  InvalidPathsLabel = new QLabel("Invalid Number of Paths!");
  InvalidPathsLabel->setStyleSheet("color: red; font-weight: bold;");
  InvalidPathsLabel->setVisible(false);
  Main->addWidget(InvalidPathsLabel);
  auto* Buttons = new QHBoxLayout;
  SkipBtn = new QPushButton("Go To Next Site");
  SkipBtn->setObjectName("SkipBtn");
  ContinueBtn = new QPushButton("Continue At This Site");
  ContinueBtn->setObjectName("ContinueBtn");
  Buttons->addWidget(SkipBtn);
  Buttons->addWidget(ContinueBtn);
  Main->addLayout(Buttons);
  connect(SkipBtn, &QPushButton::clicked, this, &TEvoPathsDlg::SkipBtnClick);
  connect(ContinueBtn, &QPushButton::clicked, this, &TEvoPathsDlg::ContinueBtnClick);
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TEvoPathsDlg::Timer1Timer);
  Timer1->start();
}

void TEvoPathsDlg::SetNumPathsToTry(int32_t N) {
  NumPathsEdit->setText(QString::number(N));
  // Stored as well as shown, so a close that does not go through Accept still returns the offered
  // number.
  FNumPaths = N;
}

bool TEvoPathsDlg::Accept(int Result) {
  int32_t N = FNumPaths;
  // On a bad number the dialog stays open with the warning visible, and neither FNumPaths nor
  // FAskAgain changes.
  if (!ParseNumPaths(NumPathsEdit->text().toStdString(), N)) {
    InvalidPathsLabel->setVisible(true);
    return false;
  }
  FNumPaths = N;
  InvalidPathsLabel->setVisible(false);
  FAskAgain = AskAgainCheckBox->isChecked();
  done(Result);
  return true;
}

void TEvoPathsDlg::ContinueBtnClick() { Accept(mrOk); }

void TEvoPathsDlg::SkipBtnClick() { Accept(mrAbort); }

void TEvoPathsDlg::Timer1Timer() {
  // Starting from 30, thirty ticks bring the label down to 0 and the next tick closes the dialog.
  if (FCountdown >= 1) {
    --FCountdown;
    CountLabel->setText(QString::number(FCountdown));
    return;
  }
  Timer1->stop();
  // The check box is read here but the number field is not, so half-typed text cannot hold up the
  // automatic continue; the last stored number is returned.
  FAskAgain = AskAgainCheckBox->isChecked();
  done(mrOk);
}

TEvoPathsAnswer TQtEvoPathsDialog::ShowModal(int32_t NumPathsToTry) {
  if (!FDlg) FDlg = std::make_unique<TEvoPathsDlg>();
  FDlg->SetNumPathsToTry(NumPathsToTry);
  int R = QDialog::Rejected;
  // A false result means the dialog object no longer exists, so its fields must not be read; the
  // answer keeps its defaults apart from Result.
  if (!RunCommandDialog(FDlg.get(), &R)) {
    // Freed while it waited: not ours to free again, and closed.
    static_cast<void>(FDlg.release());
    TEvoPathsAnswer closed;
    closed.Result = R;
    return closed;
  }
  return {R, FDlg->NumPaths(), FDlg->AskAgainAnswer()};
}

void InstallQtParsimDialogs() {
  // The factory makes a new wrapper per request, and each wrapper creates its dialog on the first
  // ShowModal.
  SetEvoPathsDialogFactory([] { return std::make_unique<TQtEvoPathsDialog>(); });
}

}  // namespace zova
