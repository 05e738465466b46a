#include "analysis/progress/ui/please_wait.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "analysis/progress/progress_rules.h"
#include "analysis/progress/ui/progress_windows.h"
#include "common/zova_switches.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

constexpr int DlgWidth = 517;
constexpr int DlgHeight = 120;
constexpr int TimerStep = 10;

Qt::WindowFlags DlgFlags(bool ShowCancel) {
  // Modal: the window order keeps it over every window it blocks.
  Qt::WindowFlags flags = Qt::Dialog;
  // Without Cancel the title bar offers no way to close the window.
  if (!ShowCancel) flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  return flags;
}

}  // namespace

TPleaseWaitDlg::TPleaseWaitDlg(QWidget* Owner) : QDialog(Owner, DlgFlags(true)) {
  setObjectName(QStringLiteral("PleaseWaitDlg"));
  setWindowTitle(QStringLiteral("PROGRESS"));
  // Its owner's work runs on this thread and lets events through while it
  // shows: the user's input reaches only this window (and its Cancel) until
  // the work is done.
  setWindowModality(Qt::ApplicationModal);
  setFixedSize(DlgWidth, DlgHeight);

  StringDispPanel = new QLabel(QStringLiteral("PLEASE WAIT..."), this);
  StringDispPanel->setObjectName(QStringLiteral("StringDispPanel"));
  StringDispPanel->setAlignment(Qt::AlignCenter);
  StringDispPanel->setGeometry(0, 0, DlgWidth, 50);
  QFont font = StringDispPanel->font();
  font.setPointSize(10);
  font.setItalic(true);
  StringDispPanel->setFont(font);
  StringDispPanel->setStyleSheet(QStringLiteral("color: navy;"));

  CancelBtn = new QPushButton(QStringLiteral("CANCEL"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setGeometry((DlgWidth - 75) / 2, 60, 75, 30);
  CancelBtn->setAutoDefault(false);
  connect(CancelBtn, &QPushButton::clicked, this, &TPleaseWaitDlg::CancelBtnClick);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(0, DlgHeight - 20, DlgWidth, 20);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 0);  // indeterminate, as designed
  ProgressBar1->setValue(0);

  Timer1 = new QTimer(this);
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, &TPleaseWaitDlg::Timer1Timer);
  Timer1->start();
}

void TPleaseWaitDlg::SetShowCancel(bool Value) {
  FShowCancel = Value;
  CancelBtn->setVisible(Value);
  const bool shown = isVisible();
  setWindowFlags(DlgFlags(Value));
  if (shown) show();
}

void TPleaseWaitDlg::CancelBtnClick() {
  FCancelled = true;
  setResult(QDialog::Rejected);
}

void TPleaseWaitDlg::Timer1Timer() {
  if (ProgressBar1->maximum() == 0) return;  // the indeterminate bar moves by itself
  ProgressBar1->setValue(NextPleaseWaitPosition(ProgressBar1->value(), TimerStep));
}

void TPleaseWaitDlg::closeEvent(QCloseEvent* Event) {
  // Hidden, not freed: its TPleaseWait still refers to it.
  CancelBtnClick();
  Event->accept();
}

void TPleaseWaitDlg::reject() {
  if (FShowCancel) CancelBtnClick();
}

TPleaseWait::TPleaseWait(QWidget* AOwner) : FWindow(new TPleaseWaitDlg(AOwner)) {}

std::unique_ptr<TPleaseWait> TPleaseWait::CreateWithoutGUI() {
  return std::unique_ptr<TPleaseWait>(new TPleaseWait(TNoGUI{}));
}

TPleaseWait::~TPleaseWait() {
  if (!FWindow) return;
  // A box asked over the window may still run its event loop (the work
  // ended from within it): the window goes once the box has.
  if (OwnsOpenDialog(*FWindow))
    DeleteAfterOwnedDialogs(FWindow.data());
  else
    delete FWindow.data();
}

void TPleaseWait::Show() {
  if (!FWindow || IsPrototyper.load()) return;
  FWindow->show();
  FWindow->raise();
}

void TPleaseWait::Hide() {
  if (FWindow) FWindow->hide();
}

void TPleaseWait::SetVisible(bool AValue) {
  if (AValue)
    Show();
  else
    Hide();
}

bool TPleaseWait::GetVisible() const { return FWindow && FWindow->isVisible(); }

void TPleaseWait::SetPosition(TFormPosition AValue) {
  if (!FWindow || AValue == TFormPosition::poDesigned) return;
  QRect area;
  if (AValue == TFormPosition::poOwnerFormCenter && FWindow->parentWidget())
    area = FWindow->parentWidget()->window()->frameGeometry();
  else if (QScreen* screen = FWindow->screen())
    area = screen->availableGeometry();
  if (area.isValid()) FWindow->move(area.center() - QPoint(FWindow->width() / 2, FWindow->height() / 2));
}

void TPleaseWait::SetCaption(const std::string& AValue) {
  if (FWindow) FWindow->setWindowTitle(ToQString(AValue));
}

void TPleaseWait::SetAction(const std::string& AValue) {
  if (!FWindow) return;
  FWindow->StringDispPanel->setText(ToQString(AValue));
  FWindow->StringDispPanel->repaint();
  QApplication::processEvents();
}

void TPleaseWait::SetPercentDone(int32_t AValue) {
  if (!FWindow) return;
  FWindow->Timer1->stop();
  FWindow->ProgressBar1->setRange(0, 100);
  FWindow->ProgressBar1->setValue(std::clamp(AValue, 0, 100));
}

void TPleaseWait::SetShowCancel(bool AValue) {
  if (FWindow) FWindow->SetShowCancel(AValue);
}

bool TPleaseWait::GetIsCancel() const { return FWindow ? FWindow->IsCancelled() : FCancel; }

void TPleaseWait::SetToMarqueeMode() {
  if (FWindow) FWindow->ProgressBar1->setRange(0, 0);
}

void TPleaseWait::UseProgressTimer(bool AValue) {
  if (!FWindow) return;
  if (AValue)
    FWindow->Timer1->start();
  else
    FWindow->Timer1->stop();
}

}  // namespace zova
