/*
 * Builds a fixed-size window of two stacked group boxes with a Cancel button below them, and moves
 * its bars, labels and status cells as callers report progress. Reports come in through
 * StartProgress, the Update methods and StopProgress and are painted at once with repaint, because
 * the work holds the thread. FCancelled ties the parts together: CancelButtonClick sets it, the
 * Update methods then refuse, and ResetProgress clears it. The one-second timer keeps the run time
 * going in progress mode, the marquee timer in marquee mode. Showing or hiding GroupBox2 changes
 * the window height and the button's place together.
 */
#include "analysis/progress/ui/multi_stage_progress_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>

#include "platform_qt/qt_text.h"

namespace zova {

namespace {

constexpr int FormWidth = 619;
// The sum of the stacked parts: 116 for the overall box, 95 for the current operation, a 2 px gap
// and the 38 px Cancel button. A change to one of them has to be carried through here and in
// PlaceCancelButton.
constexpr int FormHeight = 251;
constexpr int OverallHeight = 116;
constexpr int CurrentOpHeight = 95;
constexpr int GridRowHeight = 26;
constexpr int LabelColWidth = 90;

QProgressBar* NewBar(QWidget* Parent, const char* Name) {
  auto* bar = new QProgressBar(Parent);
  bar->setObjectName(QString::fromLatin1(Name));
  bar->setRange(0, 100);
  bar->setTextVisible(false);
  bar->setGeometry(56, 24, 540, 20);
  return bar;
}

QLabel* NewPercentLabel(QWidget* Parent, const char* Name) {
  auto* label = new QLabel(QStringLiteral("0%"), Parent);
  label->setObjectName(QString::fromLatin1(Name));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setGeometry(4, 24, 46, 20);
  return label;
}

// A grid of label and value cells that is never selected or focused.
QTableWidget* NewGrid(QWidget* Parent, const char* Name, const QStringList& Labels) {
  const int rows = static_cast<int>(Labels.size());
  auto* grid = new QTableWidget(rows, 2, Parent);
  grid->setObjectName(QString::fromLatin1(Name));
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setDefaultSectionSize(GridRowHeight);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setSelectionMode(QAbstractItemView::NoSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setFocusPolicy(Qt::NoFocus);
  // With both scroll bars off, a grid shorter than its rows would cut the last one with no way to
  // reach it, so the frame is added on top: two rows and a 1 px frame give 2 * 26 + 2 = 54 px.
  const int frame = 2 * grid->frameWidth();
  grid->setGeometry(8, 52, FormWidth - 16, rows * GridRowHeight + frame);
  grid->setColumnWidth(0, LabelColWidth);
  grid->setColumnWidth(1, grid->viewport()->width() - LabelColWidth - 2);
  grid->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < rows; ++row) {
    auto* label = new QTableWidgetItem(Labels[row]);
    label->setFlags(Qt::ItemIsEnabled);
    label->setBackground(QApplication::palette().button());
    grid->setItem(row, 0, label);
    // SetStatus writes through item(Row, 1) and relies on this empty item being there.
    auto* value = new QTableWidgetItem();
    value->setFlags(Qt::ItemIsEnabled);
    value->setBackground(QApplication::palette().base());
    grid->setItem(row, 1, value);
  }
  return grid;
}

}  // namespace

TMultiStageProgressForm::TMultiStageProgressForm(QWidget* Parent, TProgressClock Clock)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FClock(std::move(Clock)) {
  setObjectName(QStringLiteral("MultiStageProgressForm"));
  setWindowTitle(QStringLiteral("Progress"));
  setModal(false);
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(13);
  setFont(font);
  setFixedSize(FormWidth, FormHeight);

  GroupBox1 = new QGroupBox(QStringLiteral("Overall"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  GroupBox1->setGeometry(0, 0, FormWidth, OverallHeight);
  OverallProgressLabel = NewPercentLabel(GroupBox1, "OverallProgressLabel");
  OverallProgressBar = NewBar(GroupBox1, "OverallProgressBar");
  OverallProgressGrid =
      NewGrid(GroupBox1, "OverallProgressGrid", {QStringLiteral("Run Time"), QStringLiteral("Status")});

  GroupBox2 = new QGroupBox(QStringLiteral("Current Operation"), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  GroupBox2->setGeometry(0, OverallHeight, FormWidth, CurrentOpHeight);
  CurrentOpProgressLabel = NewPercentLabel(GroupBox2, "CurrentOpProgressLabel");
  CurrentOpProgressBar = NewBar(GroupBox2, "CurrentOpProgressBar");
  CurrentOpProgressGrid = NewGrid(GroupBox2, "CurrentOpProgressGrid", {QStringLiteral("Status")});

  CancelButton = new QPushButton(QStringLiteral("CANCEL"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  CancelButton->setAutoDefault(false);
  // GroupBox2 has to exist by now, since the button goes under the lower of the boxes that are not
  // hidden.
  PlaceCancelButton();
  connect(CancelButton, &QPushButton::clicked, this, &TMultiStageProgressForm::CancelButtonClick);

  OverallProgressTimer = new QTimer(this);
  OverallProgressTimer->setInterval(1000);
  connect(OverallProgressTimer, &QTimer::timeout, this, &TMultiStageProgressForm::OverallProgressTimerTimer);
  MarqueeTimer = new QTimer(this);
  MarqueeTimer->setInterval(100);
  connect(MarqueeTimer, &QTimer::timeout, this, &TMultiStageProgressForm::MarqueeTimerTimer);

  RestartClock();
  SetStatus(OverallProgressGrid, 0, "00:00:00");
  SetStatus(OverallProgressGrid, 1, "Idle");
  SetStatus(CurrentOpProgressGrid, 0, "Idle");
  OverallProgressTimer->start();
}

TMultiStageProgressForm::~TMultiStageProgressForm() {
  OverallProgressTimer->stop();
  MarqueeTimer->stop();
}

void TMultiStageProgressForm::PlaceCancelButton() {
  // Tests isHidden and not isVisible, because the children of a window that is not yet shown are
  // not visible either. QRect::bottom() is one less than top plus height, hence the + 1 below: 210
  // + 1 + 2 = 213 under GroupBox2, 115 + 1 + 2 = 118 under GroupBox1 alone.
  const QWidget* above = GroupBox2->isHidden() ? GroupBox1 : GroupBox2;
  CancelButton->setGeometry(FormWidth - 94 - 8, above->geometry().bottom() + 1 + 2, 94, 38);
}

void TMultiStageProgressForm::SetStatus(QTableWidget* Grid, int Row, const std::string& Text) {
  Grid->item(Row, 1)->setText(ToQString(Text));
}

void TMultiStageProgressForm::RestartClock() { FStartMs = ClockNow(FClock); }

void TMultiStageProgressForm::UpdateClock() {
  // A monotonic clock: a run across midnight keeps counting up.
  SetStatus(OverallProgressGrid, 0, FormatRunTime(ClockNow(FClock) - FStartMs));
}

void TMultiStageProgressForm::ResetProgress(const std::string& AOverallStatus, const std::string& ACurrentStatus) {
  // Forgets the user's cancel, so a caller that wants to know about it must ask IsCancelled before
  // it calls StartProgress or StopProgress.
  FCancelled = false;
  CancelButton->setEnabled(true);
  RestartClock();
  UpdateClock();
  ShowPercent(OverallProgressBar, OverallProgressLabel, 0);
  ShowPercent(CurrentOpProgressBar, CurrentOpProgressLabel, 0);
  SetStatus(OverallProgressGrid, 1, AOverallStatus);
  SetStatus(CurrentOpProgressGrid, 0, ACurrentStatus);
}

void TMultiStageProgressForm::ShowPercent(QProgressBar* Bar, QLabel* Label, int32_t AProgress) {
  // QProgressBar ignores a value outside its range and would stay where it was; 140 becomes 100 on
  // the bar and "100%" on the label.
  const int32_t value = std::min(AProgress, 100);
  Bar->setValue(std::max(value, 0));
  Label->setText(QStringLiteral("%1%").arg(value));
}

void TMultiStageProgressForm::StartProgress(const std::string& AOverallStatus, const std::string& ACurrentStatus) {
  OverallProgressTimer->start();
  ResetProgress(AOverallStatus, ACurrentStatus);
  // Painted now, as the caller's work may not return to the event loop for some time.
  OverallProgressGrid->viewport()->repaint();
  if (!GroupBox2->isHidden()) CurrentOpProgressGrid->viewport()->repaint();
}

void TMultiStageProgressForm::StopProgress() {
  OverallProgressTimer->stop();
  MarqueeTimer->stop();
  ResetProgress("Idle", "Idle");
  repaint();
}

void TMultiStageProgressForm::SetToProgressMode() {
  FMarqueeMode = false;
  GroupBox1->setTitle(QStringLiteral("Overall"));
  // The test keeps a repeated call from adding the 95 px twice; from the reduced window, 156 + 95
  // gives back 251.
  if (GroupBox2->isHidden()) {
    GroupBox2->setTitle(QStringLiteral("Current Operation"));
    // Shown before PlaceCancelButton, which looks at the hidden state of this box.
    GroupBox2->show();
    PlaceCancelButton();
    setFixedSize(width(), height() + CurrentOpHeight);
  }
  OverallProgressBar->setRange(0, 100);
  // Marquee mode leaves this label empty, so the number has to be put back.
  OverallProgressLabel->setText(QStringLiteral("0%"));
  OverallProgressTimer->start();
  MarqueeTimer->stop();
}

void TMultiStageProgressForm::SetToMarqueeMode() {
  FMarqueeMode = true;
  FMarqueePosition = 0;
  OverallProgressLabel->clear();
  HideCurrentOpProgress();
  OverallProgressBar->setRange(0, 100);
  OverallProgressBar->setValue(0);
  OverallProgressBar->setEnabled(true);
  // From here on this timer also refreshes the run time, as OverallProgressTimerTimer returns
  // early in marquee mode.
  MarqueeTimer->start();
  OverallProgressTimer->stop();
}

void TMultiStageProgressForm::HideCurrentOpProgress() {
  // Without this return a second call would shrink the window again, from 156 to 61 px.
  if (GroupBox2->isHidden()) return;
  setFixedSize(width(), height() - CurrentOpHeight);
  GroupBox2->hide();
  GroupBox1->setTitle(QString());
  PlaceCancelButton();
  OverallProgressGrid->viewport()->repaint();
}

bool TMultiStageProgressForm::UpdateOverallProgress(int32_t AProgress) {
  // The Update methods do not process events themselves: a click on Cancel gets through when the
  // caller lets the event loop run, and the next call then answers false.
  if (FCancelled) return false;
  ShowPercent(OverallProgressBar, OverallProgressLabel, AProgress);
  OverallProgressBar->repaint();
  OverallProgressLabel->repaint();
  return true;
}

bool TMultiStageProgressForm::UpdateCurrentOpProgress(int32_t AProgress) {
  if (FCancelled) return false;
  ShowPercent(CurrentOpProgressBar, CurrentOpProgressLabel, AProgress);
  CurrentOpProgressBar->repaint();
  CurrentOpProgressLabel->repaint();
  return true;
}

bool TMultiStageProgressForm::UpdateCurrentOpStatus(const std::string& AStatus) {
  if (FCancelled) return false;
  SetStatus(CurrentOpProgressGrid, 0, AStatus);
  CurrentOpProgressBar->setValue(0);
  CurrentOpProgressGrid->viewport()->repaint();
  return true;
}

void TMultiStageProgressForm::CancelButtonClick() {
  // Set before OnCancel runs, so a handler that asks IsCancelled already sees the cancelled state.
  FCancelled = true;
  // The disabled button is also the guard against a second cancel: reject and closeEvent test it,
  // so Escape after a click does not run OnCancel again. ResetProgress enables it for the next
  // run.
  CancelButton->setEnabled(false);
  SetStatus(OverallProgressGrid, 1, "Cancelling, please wait...");
  // OnCancel is optional, and calling an empty std::function would throw.
  if (OnCancel) OnCancel(CancelButton);
}

void TMultiStageProgressForm::OverallProgressTimerTimer() {
  if (FMarqueeMode) return;
  UpdateClock();
  OverallProgressGrid->viewport()->update();
}

void TMultiStageProgressForm::MarqueeTimerTimer() {
  FMarqueePosition = NextMarqueePosition(FMarqueePosition);
  OverallProgressBar->setValue(FMarqueePosition);
  UpdateClock();
  OverallProgressGrid->viewport()->update();
  OverallProgressBar->update();
}

void TMultiStageProgressForm::reject() {
  // Escape presses Cancel; the window stays for its caller to close.
  if (CancelButton->isEnabled()) CancelButtonClick();
}

void TMultiStageProgressForm::closeEvent(QCloseEvent* Event) {
  // A close() made by the program is not spontaneous: it goes through and does not count as a
  // cancel.
  if (!Event->spontaneous()) {
    Event->accept();
    return;
  }
  // The title bar has no buttons; a close from the window manager counts as
  // Cancel and leaves the window to its caller.
  Event->ignore();
  if (CancelButton->isEnabled()) CancelButtonClick();
}

}  // namespace zova
