#include "alignment/ui/clustal_progress_dlg.h"

#include <fmt/format.h>

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "platform/dialogs.h"
#include "platform/reports_progress.h"
#include "platform_qt/qt_dialogs.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/question_input_guard.h"
#include "platform_qt/stay_in_front.h"
#include "platform_qt/window_placement.h"

namespace zova {

std::string ClustalRunTimeString(int64_t Seconds) {
  return fmt::format("Alignment by ClustalW ({:02}:{:02}:{:02})", Seconds / 3600, (Seconds / 60) % 60, Seconds % 60);
}

int32_t ClustalCombinedProgress(int32_t PairwisePosition, int32_t MultiplePosition) {
  return static_cast<int32_t>(std::lround(PairwisePosition / 2.0) + std::lround(MultiplePosition / 2.0));
}

std::string ClustalStopOutcomeText(bool Finished) {
  return Finished ? "The alignment by ClustalW had finished before it could be stopped: the aligned sequences are "
                    "in place."
                  : "The alignment by ClustalW was stopped: the sequences are as they were.";
}

TClustalWProgressDlg::TClustalWProgressDlg(QWidget* Owner) : QDialog(Owner) {
  setWindowTitle(QStringLiteral("ClustalW Progress"));
  // No window buttons: only Cancel ends a run early. Over the program's
  // windows, yet not over a question or a dialog opened while it runs.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  SetStayInFront(*this, true);
  auto* top = new QVBoxLayout(this);
  TimeLabel = new QLabel(ToQString(ClustalRunTimeString(0)), this);
  TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
  TimeLabel->setAlignment(Qt::AlignCenter);
  top->addWidget(TimeLabel);
  auto bar = [&](const char* Caption, const char* Name) {
    top->addWidget(new QLabel(QString::fromLatin1(Caption), this));
    auto* b = new QProgressBar(this);
    b->setObjectName(QString::fromLatin1(Name));
    b->setTextVisible(true);
    b->setRange(0, 100);
    b->setValue(0);
    b->setMinimumWidth(320);
    top->addWidget(b);
    return b;
  };
  PairwiseProgressBar = bar("Pairwise Alignment", "PairwiseProgressBar");
  MultipleProgressBar = bar("Multiple Alignment", "MultipleProgressBar");
  auto* row = new QHBoxLayout();
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  row->addStretch();
  row->addWidget(CancelBtn);
  row->addStretch();
  top->addLayout(row);
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TClustalWProgressDlg::Timer1Timer);
  connect(CancelBtn, &QPushButton::clicked, this, &TClustalWProgressDlg::CancelBtnClick);
}

TClustalWProgressDlg::~TClustalWProgressDlg() = default;

void TClustalWProgressDlg::StartRun(int32_t PairwiseMax, int32_t MultipleMax) {
  PairwiseProgressBar->setRange(0, std::max(1, PairwiseMax));
  MultipleProgressBar->setRange(0, std::max(1, MultipleMax));
  PairwiseProgressBar->setValue(0);
  MultipleProgressBar->setValue(0);
  FClosed = false;
  FRunning = true;
  FStopAsked = false;
  FStartTime = QDateTime::currentDateTimeUtc();
  TimeLabel->setText(ToQString(ClustalRunTimeString(0)));
  CancelBtn->setEnabled(true);
  if (FDelegate) return;
  Timer1->start();
  PlaceNewWindow(*this);
  show();
  raise();
}

void TClustalWProgressDlg::Step(QProgressBar* Bar, int32_t Steps) {
  Bar->setValue(std::min(Bar->maximum(), Bar->value() + std::max(0, Steps)));
  if (FDelegate) {
    const auto percent = [](const QProgressBar* B) { return B->value() * 100 / std::max(1, B->maximum()); };
    FDelegate->SetProgress(ClustalCombinedProgress(percent(PairwiseProgressBar), percent(MultipleProgressBar)));
  }
}

void TClustalWProgressDlg::StepPairwiseProgress(int32_t Steps) { Step(PairwiseProgressBar, Steps); }
void TClustalWProgressDlg::StepMultipleProgress(int32_t Steps) { Step(MultipleProgressBar, Steps); }

void TClustalWProgressDlg::EndRun() {
  FRunning = false;
  // The run is over: its question has nothing left to decide, and the click
  // or key the user was aiming at it is not taken by the window beneath.
  for (QMessageBox* box : findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
    if (box->isVisible()) {
      FQuestionTakenDown = true;
      const QRect where = box->frameGeometry();
      box->reject();
      DropInputAimedAtAGoneQuestion(where);
    }
  Timer1->stop();
  hide();
}

void TClustalWProgressDlg::Timer1Timer() {
  if (FClosed) return;
  TimeLabel->setText(ToQString(ClustalRunTimeString(FStartTime.secsTo(QDateTime::currentDateTimeUtc()))));
}

void TClustalWProgressDlg::CancelBtnClick() {
  FStopAsked = true;
  Timer1->stop();
  CancelBtn->setEnabled(false);
  if (FCancel) FCancel();
}

void TClustalWProgressDlg::reject() {
  if (!FRunning) {
    QDialog::reject();
    return;
  }
  // Asked once; a second close while the question is open, or after Stop, changes nothing.
  if (FAsking || FStopAsked) return;
  FAsking = true;
  FQuestionTakenDown = false;
  TModalResult reply = mrNone;
  {
    // The box is this window's: in front of it, which stays above the others.
    TDialogOwnerScope owner(this);
    reply = Dialogs().MessageDlg("Do you want to abort the process?", TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0);
  }
  FAsking = false;
  if (reply != mrYes) return;
  if (FRunning) {
    CancelBtnClick();
    return;
  }
  // The run ended while the question waited, and the question outlived it:
  // the Yes stops nothing, and says so.
  if (!FQuestionTakenDown) Dialogs().ShowMessage(ClustalStopOutcomeText(true));
}

void TClustalWProgressDlg::closeEvent(QCloseEvent* Event) {
  if (FRunning) {
    Event->ignore();
    reject();
    return;
  }
  FClosed = true;
  Timer1->stop();
  QDialog::closeEvent(Event);
}

void InstallClustalWProgressWindows() {
  SetClustalWProgressFactory([]() -> std::unique_ptr<IClustalWProgress> {
    // The component owns the window, so it gets no Qt parent.
    return std::make_unique<TClustalWProgressDlg>(nullptr);
  });
}

}  // namespace zova
