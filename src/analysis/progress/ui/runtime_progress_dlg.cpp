/*
 * Draws the progress of one run: a gauge with sub-task bars, pages for status, options and command
 * line output, and a Stop button. The owner pushes changes in through methods such as
 * StatusRowChanged and OptionsChanged, and the grids read their texts from it through two table
 * models. Stop, Escape and the user's close go back to the owner by way of AskingStop. FOwner is
 * the shared link and becomes null when the two part. A stop question can run a nested event loop
 * in which the run ends, so deletion waits for FInStop and for open dialogs.
 */
#include "analysis/progress/ui/runtime_progress_dlg.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "analysis/progress/progress_panel.h"
#include "analysis/progress/progress_rules.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/ui/progress_windows.h"
#include "common/version.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_dialogs.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/question_input_guard.h"
#include "platform_qt/stay_in_front.h"
#include "platform_qt/window_placement.h"
#include "platform_qt/window_tray.h"

namespace zova {

namespace {

constexpr int GaugeLeft = 87;
constexpr int GaugeTop = 10;
constexpr int GaugeWidth = 299;
constexpr int GaugeHeight = 20;
// The button row takes 51 of these 114 px, which leaves 63 for the gauge. AddSubTaskPanel grows
// the panel from here, up to MaxGaugePanelHeight.
constexpr int GaugePanelDesignHeight = 114;
constexpr int ButtonRowHeight = 51;
constexpr int StatusBarHeight = 23;
constexpr int SubTaskBarHeight = 14;
constexpr int SubTaskGap = 12;
const QColor HeadingColor(31, 157, 156);
// How long a shown window waits for the window system to put it on the screen.
constexpr qint64 MaxShowWaitMs = 1000;

// Rows get a fixed height so that AjdustWindowSize can work out the window height from the number
// of rows alone.
void SetupGrid(QTableView* Grid, int RowHeight) {
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Grid->verticalHeader()->setDefaultSectionSize(RowHeight);
  Grid->horizontalHeader()->setStretchLastSection(true);
  Grid->setSelectionMode(QAbstractItemView::NoSelection);
  Grid->setFocusPolicy(Qt::NoFocus);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->setShowGrid(true);
  Grid->setMinimumHeight(0);
}

}  // namespace

// The "Run Status" grid: row i shows line i of the owner's status list, for
// as many rows as the window has given the grid.
class TStatusRowsModel final : public QAbstractTableModel {
 public:
  // Owner is a reference to the window's own FOwner pointer, not a copy of it: once the window
  // sets that to null, the model returns no more text without being told. The window must
  // therefore outlive the model.
  TStatusRowsModel(TRuntimeProgressDlg& Dlg, TRuntimeProgress*& Owner) : FDlg(Dlg), FOwner(Owner) {}
  // The count comes from the window and not from the owner, so the view learns of new rows when
  // the window resets the model. A valid parent means a child of a cell, and a flat table has
  // none.
  int rowCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : FDlg.StatusGridRows(); }
  int columnCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (Role == Qt::BackgroundRole) return Index.column() == 0 ? QApplication::palette().button() : QVariant();
    if (Role != Qt::DisplayRole || !FOwner) return {};
    const auto row = FOwner->StatusRow(Index.row());
    return ToQString(Index.column() == 0 ? row.first : row.second);
  }
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  // Row must already be inside rowCount; StatusRowChanged enlarges the grid before it calls this.
  void RowChanged(int Row) { emit dataChanged(index(Row, 0), index(Row, 1)); }

 private:
  TRuntimeProgressDlg& FDlg;
  TRuntimeProgress*& FOwner;
};

// The "Analysis Options" grid over the owner's options display: headings
// bold, centred and teal, names on the fixed colour, values on white.
class TOptionsDisplayModel final : public QAbstractTableModel {
 public:
  explicit TOptionsDisplayModel(TRuntimeProgress*& Owner) : FOwner(Owner) {}
  // Without an owner the table is empty, which also makes AjdustWindowSize count no option rows.
  int rowCount(const QModelIndex& Parent = {}) const override {
    return Parent.isValid() || !FOwner ? 0 : FOwner->OptionsDisplay().Count();
  }
  int columnCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (!FOwner) return {};
    const TAnalysisOptionsDisplay& display = FOwner->OptionsDisplay();
    const bool heading = display.IsHeading(Index.row());
    switch (Role) {
      case Qt::DisplayRole:
        return ToQString(display.CellText(Index.row(), Index.column()));
      case Qt::BackgroundRole:
        return Index.column() == 0 ? QApplication::palette().button() : QBrush(Qt::white);
      case Qt::ForegroundRole:
        return heading ? QBrush(HeadingColor) : QVariant();
      case Qt::FontRole: {
        if (!heading) return {};
        QFont font = QApplication::font();
        font.setBold(true);
        return font;
      }
      case Qt::TextAlignmentRole:
        return heading ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
      default:
        return {};
    }
  }
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  TRuntimeProgress*& FOwner;
};

// One sub-task: a label above a bar on the gauge panel.
class TSubTaskBar final : public ISubTaskView {
 public:
  // Label and Bar are children of Panel2 and are deleted with it; this object just points at them.
  TSubTaskBar(QLabel* Label, QProgressBar* Bar) : FLabel(Label), FBar(Bar) {}
  void ShowSubTask(int32_t Position, const std::string& Status) override {
    FBar->setValue(std::clamp(Position, 0, 100));
    FLabel->setText(ToQString(Status));
    // Painted at once, since the work that reports the position may hold the thread.
    FLabel->repaint();
    FBar->repaint();
  }

 private:
  QLabel* FLabel;
  QProgressBar* FBar;
};

TRuntimeProgressDlg::TRuntimeProgressDlg(TRuntimeProgress& Owner, QWidget* Parent)
    // A close button too: the user's close is Stop (without it some window
    // managers refuse the close altogether).
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      FOwner(&Owner) {
  setObjectName(QStringLiteral("RuntimeProgressDlg"));
  // Leaves 6 px around the text but goes no lower than 22: a font height of 14 gives 22, one of 19
  // gives 25. BuildPages and AjdustWindowSize both depend on it, so it is set first.
  FRowHeight = std::max(22, fontMetrics().height() + 6);
  // Both models must exist before BuildPages hands them to the views.
  FStatusModel = std::make_unique<TStatusRowsModel>(*this, FOwner);
  FOptionsModel = std::make_unique<TOptionsDisplayModel>(FOwner);

  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  // The window sizes itself to its rows (AjdustWindowSize), below what the
  // tabs would ask for.
  top->setSizeConstraint(QLayout::SetNoConstraint);
  BuildGaugePanel();
  top->addWidget(GaugePanel);
  BuildPages();
  top->addWidget(PageControl1, 1);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setFixedHeight(StatusBarHeight);
  StatusBar1->setSizeGripEnabled(false);
  top->addWidget(StatusBar1);

  RuntimeTimer = new QTimer(this);
  RuntimeTimer->setInterval(1000);
  connect(RuntimeTimer, &QTimer::timeout, this, &TRuntimeProgressDlg::RuntimeTimerTimer);
  // Runs from construction until Shutdown, also while the window is hidden, so the owner's run
  // time keeps being updated. The other two timers wait for a reason to start.
  RuntimeTimer->start();
  StatusUpdateTimer = new QTimer(this);
  StatusUpdateTimer->setInterval(1000);
  connect(StatusUpdateTimer, &QTimer::timeout, this, &TRuntimeProgressDlg::StatusUpdateTimerTimer);
  // Started by the first AddSubTaskPanel; a window without sub-tasks does not need it.
  SubTaskTimer = new QTimer(this);
  SubTaskTimer->setInterval(static_cast<int>(PercentThrottleMs));
  connect(SubTaskTimer, &QTimer::timeout, this, [this] {
    if (FOwner && isVisible()) FOwner->RefreshSubTasks();
  });

  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Progress"));
  // The keys stay with this window while it is in front: F1 explains it.
  SetHelpPage(this, 0, "Progress_Window.htm");
  // The box is already checked, so SetKeepOnTop takes its second branch and applies the state
  // directly.
  SetKeepOnTop(true);
  resize(GaugeLeft + GaugeWidth + 20, 413);
  AjdustWindowSize();
}

// Covers a window deleted from outside, for example with its parent. FOwner is cleared before
// DetachView, so that a call back into this window finds no owner; after Release it is null
// already and the owner is not told.
TRuntimeProgressDlg::~TRuntimeProgressDlg() {
  Shutdown();
  if (TRuntimeProgress* owner = FOwner) {
    FOwner = nullptr;
    owner->DetachView();
  }
}

void TRuntimeProgressDlg::BuildGaugePanel() {
  GaugePanel = new QWidget(this);
  GaugePanel->setObjectName(QStringLiteral("GaugePanel"));
  GaugePanel->setFixedHeight(GaugePanelDesignHeight);
  auto* layout = new QVBoxLayout(GaugePanel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  ProgressScrollBox = new QScrollArea(GaugePanel);
  ProgressScrollBox->setObjectName(QStringLiteral("ProgressScrollBox"));
  ProgressScrollBox->setFrameShape(QFrame::NoFrame);
  ProgressScrollBox->setWidgetResizable(true);
  ProgressScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Panel2 = new QWidget(ProgressScrollBox);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setMinimumHeight(50);
  GaugeRzLabel = new QLabel(QStringLiteral("Progress"), Panel2);
  GaugeRzLabel->setObjectName(QStringLiteral("GaugeRzLabel"));
  GaugeRzLabel->move(11, GaugeTop + (GaugeHeight - GaugeRzLabel->sizeHint().height()) / 2);
  PercentGauge = new QProgressBar(Panel2);
  PercentGauge->setObjectName(QStringLiteral("PercentGauge"));
  PercentGauge->setRange(0, 100);
  PercentGauge->setValue(0);
  PercentGauge->setGeometry(GaugeLeft, GaugeTop, GaugeWidth, GaugeHeight);
  ProgressScrollBox->setWidget(Panel2);
  layout->addWidget(ProgressScrollBox, 1);
  // 10 + 20 + 4 = 34, the top of the first sub-task label. AddSubTaskPanel moves it down after
  // each bar.
  FNextSubTaskTop = GaugeTop + GaugeHeight + 4;

  Panel1 = new QWidget(GaugePanel);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(ButtonRowHeight);
  auto* buttons = new QHBoxLayout(Panel1);
  buttons->setContentsMargins(8, 8, 8, 8);
  ShowDetailsToggle = new QPushButton(QStringLiteral("Details"), Panel1);
  ShowDetailsToggle->setObjectName(QStringLiteral("ShowDetailsToggle"));
  ShowDetailsToggle->setCheckable(true);
  ShowDetailsToggle->setChecked(true);
  KeepOnTopChBox = new QCheckBox(QStringLiteral("Stay in Front"), Panel1);
  KeepOnTopChBox->setObjectName(QStringLiteral("KeepOnTopChBox"));
  // Checked before the signal is connected below, so KeepOnTopChBoxChange does not run on a
  // half-built window.
  KeepOnTopChBox->setChecked(true);
  PauseBitBtn = new QPushButton(QStringLiteral("&Pause"), Panel1);
  PauseBitBtn->setObjectName(QStringLiteral("PauseBitBtn"));
  PauseBitBtn->hide();
  StopBitBtn = new QPushButton(QStringLiteral("&Stop"), Panel1);
  StopBitBtn->setObjectName(QStringLiteral("StopBitBtn"));
  buttons->addWidget(ShowDetailsToggle);
  buttons->addWidget(KeepOnTopChBox);
  buttons->addStretch(1);
  buttons->addWidget(PauseBitBtn);
  buttons->addWidget(StopBitBtn);
  layout->addWidget(Panel1);

  // This button reports clicked and the check box toggled, and the difference matters: setChecked
  // in ShowAnalysisOptions and HideAnalysisOptions does not run the click handler, while
  // setChecked in SetKeepOnTop does run its handler.
  connect(ShowDetailsToggle, &QPushButton::clicked, this, &TRuntimeProgressDlg::ShowAnalysisOptsItemClick);
  connect(KeepOnTopChBox, &QCheckBox::toggled, this, &TRuntimeProgressDlg::KeepOnTopChBoxChange);
  connect(StopBitBtn, &QPushButton::clicked, this, &TRuntimeProgressDlg::StopBtnClick);
  connect(PauseBitBtn, &QPushButton::clicked, this, &TRuntimeProgressDlg::PauseBitBtnClick);
}

void TRuntimeProgressDlg::BuildPages() {
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setMinimumHeight(0);

  StatusOptionsPage = new QWidget(PageControl1);
  StatusOptionsPage->setObjectName(QStringLiteral("StatusOptionsPage"));
  auto* statusLayout = new QVBoxLayout(StatusOptionsPage);
  statusLayout->setContentsMargins(0, 0, 0, 0);
  RunStatusStrGrid = new QTableView(StatusOptionsPage);
  RunStatusStrGrid->setObjectName(QStringLiteral("RunStatusStrGrid"));
  RunStatusStrGrid->setModel(FStatusModel.get());
  SetupGrid(RunStatusStrGrid, FRowHeight);
  statusLayout->addWidget(RunStatusStrGrid);
  PageControl1->addTab(StatusOptionsPage, QStringLiteral("Run Status"));

  AnalysisOptionsPage = new QWidget(PageControl1);
  AnalysisOptionsPage->setObjectName(QStringLiteral("AnalysisOptionsPage"));
  auto* optionsLayout = new QVBoxLayout(AnalysisOptionsPage);
  optionsLayout->setContentsMargins(0, 0, 0, 0);
  AnalysisOptionsDisplay = new QTableView(AnalysisOptionsPage);
  AnalysisOptionsDisplay->setObjectName(QStringLiteral("AnalysisOptionsDisplay"));
  AnalysisOptionsDisplay->setModel(FOptionsModel.get());
  SetupGrid(AnalysisOptionsDisplay, FRowHeight);
  optionsLayout->addWidget(AnalysisOptionsDisplay);
  PageControl1->addTab(AnalysisOptionsPage, QStringLiteral("Analysis Options"));

  CommandLinePage = new QWidget(PageControl1);
  CommandLinePage->setObjectName(QStringLiteral("CommandLinePage"));
  auto* cmdLayout = new QVBoxLayout(CommandLinePage);
  cmdLayout->setContentsMargins(0, 0, 0, 0);
  cmdLayout->setSpacing(0);
  StdOutLabel = new QLabel(CommandLinePage);
  StdOutLabel->setObjectName(QStringLiteral("StdOutLabel"));
  StdOutLabel->setAlignment(Qt::AlignCenter);
  StdOutLabel->setStyleSheet(QStringLiteral("font-weight: bold; background: white;"));
  CmdLineOut = new QPlainTextEdit(CommandLinePage);
  CmdLineOut->setObjectName(QStringLiteral("CmdLineOut"));
  CmdLineOut->setReadOnly(true);
  CmdLineOut->setLineWrapMode(QPlainTextEdit::NoWrap);
  CmdLineOut->setMinimumHeight(0);
  cmdLayout->addWidget(StdOutLabel);
  cmdLayout->addWidget(CmdLineOut, 1);
  PageControl1->addTab(CommandLinePage, QStringLiteral("Command Line Output"));
  // Stays out of sight until showEvent finds FHasCmdLineOutput set or DisplayCommandLineTab is
  // called.
  PageControl1->setTabVisible(PageControl1->indexOf(CommandLinePage), false);
  // Connected after the tabs are added: the first addTab changes the current page, and
  // AjdustWindowSize would then use StatusBar1, which the constructor creates after BuildPages.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { AjdustWindowSize(); });
}

// ---- Window ----

void TRuntimeProgressDlg::Release() {
  // The owner is letting go by itself, so the link is cut first and neither closeEvent nor the
  // destructor calls DetachView on it.
  FOwner = nullptr;
  ReleaseWhenFree();
}

void TRuntimeProgressDlg::CloseWindow() {
  FOwner = nullptr;
  // A window that is asking its stop question, or has a dialog open over it, cannot be closed at
  // once; it is hidden now and deleted later.
  if (FInStop || OwnsOpenDialog(*this)) {
    ReleaseWhenFree();
    return;
  }
  FClosingFromCode = true;
  // Runs closeEvent, which sets WA_DeleteOnClose, so Qt deletes the window after this close.
  close();
}

void TRuntimeProgressDlg::ReleaseWhenFree() {
  Shutdown();
  hide();
  // A deferred delete posted inside the question's event loop would be run
  // by that loop, under the click (or the close) that opened it.
  if (FInStop)
    FReleasePending = true;
  else
    DeleteAfterOwnedDialogs(this);
}

// May run more than once, for example from closeEvent and again from the destructor: stopping a
// stopped timer does nothing, and RemoveFromTray checks FInTray.
void TRuntimeProgressDlg::Shutdown() {
  RuntimeTimer->stop();
  StatusUpdateTimer->stop();
  SubTaskTimer->stop();
  RemoveFromTray();
}

void TRuntimeProgressDlg::ShowWindow() {
  const bool wasShown = isVisible();
  show();
  // To the front, but never over a dialog the user must answer (a run's
  // steps show the window again while another analysis asks its options).
  const QWidget* modal = QApplication::activeModalWidget();
  if (!modal || isAncestorOf(modal)) {
    raise();
    activateWindow();
  }
  if (wasShown) return;
  // Long work on this thread often follows at once (the data prepared for
  // the run): the window reaches the screen, drawn, before it, instead of
  // after it or never.
  if (QWindow* handle = windowHandle()) {
    // The events handled meanwhile may end the run and free this window.
    const QPointer<TRuntimeProgressDlg> self(this);
    // Watched apart from the widget, because the native window can be destroyed while the widget
    // lives on.
    const QPointer<QWindow> shown(handle);
    QElapsedTimer waited;
    waited.start();
    // Waits in steps of up to 20 ms until the window is exposed, and gives up after about 1000 ms
    // so that a window system that does not expose it cannot hold up the run. User input stays
    // queued, so Stop cannot be pressed in here.
    while (self && shown && isVisible() && !shown->isExposed() && waited.elapsed() < MaxShowWaitMs)
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    // No member may be touched past this point if the window was freed in the loop.
    if (!self) return;
    if (isVisible()) repaint();
    // One more pass lets the window system handle the fresh drawing before the caller's work takes
    // the thread.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
}

void TRuntimeProgressDlg::HideWindow() { hide(); }

bool TRuntimeProgressDlg::IsWindowVisible() const { return isVisible(); }

void TRuntimeProgressDlg::RepaintWindow() { repaint(); }

// Lets user input in, unlike the waiting in ShowWindow: a click on Stop can run from inside the
// caller's work, and the window may be released before this returns.
void TRuntimeProgressDlg::ProcessMessages() { QApplication::processEvents(); }

void TRuntimeProgressDlg::SetCaption(const std::string& Caption) { setWindowTitle(ToQString(Caption)); }

void TRuntimeProgressDlg::SetWidth(int32_t Width) { resize(Width, height()); }

void TRuntimeProgressDlg::SetHeight(int32_t Height) { resize(width(), Height); }

int32_t TRuntimeProgressDlg::GetWidth() const { return width(); }

int32_t TRuntimeProgressDlg::GetHeight() const { return height(); }

// setChecked emits toggled just on a change, so when the box already has the wanted state the
// handler is called by hand; otherwise the window itself would not be updated.
void TRuntimeProgressDlg::SetKeepOnTop(bool Value) {
  if (KeepOnTopChBox->isChecked() != Value)
    KeepOnTopChBox->setChecked(Value);  // runs KeepOnTopChBoxChange
  else
    KeepOnTopChBoxChange();
}

void TRuntimeProgressDlg::KeepOnTopChBoxChange() {
  // Above the program's other windows, never above a dialog the user must answer.
  const bool onTop = KeepOnTopChBox->isChecked();
  // A shown window changing kind is hidden and shown again: not a hide of the run's.
  FRestacking = true;
  SetStayInFront(*this, onTop);
  FRestacking = false;
  if (onTop && isVisible()) raise();
}

// AddToTray reads the flag when the window is shown, so a change made while it is showing waits
// for the next show.
void TRuntimeProgressDlg::SetNeedsTrayIcon(bool Value) { FNeedsTrayIcon = Value; }

QString TRuntimeProgressDlg::GetHint() const { return FOwner ? ToQString(FOwner->GetHint()) : QString(); }

void TRuntimeProgressDlg::AddToTray() {
  if (!FNeedsTrayIcon || FInTray) return;
  if (IWindowTray* tray = WindowTray()) {
    // The hint is fetched when the tray asks for it, through a lambda that holds this window.
    // RemoveFromTray must therefore run before the window goes, which Shutdown sees to.
    tray->AddWindowToTray(this, false, [this] { return GetHint(); });
    FInTray = true;
  }
}

void TRuntimeProgressDlg::RemoveFromTray() {
  if (!FInTray) return;
  FInTray = false;
  if (IWindowTray* tray = WindowTray()) tray->RemoveWindowFromTray(this);
}

void TRuntimeProgressDlg::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (Event->spontaneous()) return;  // restored from the minimised state
  // hideEvent stops this timer, so each show has to start it again when it is in use.
  if (FUseTimer) StatusUpdateTimer->start();
  PageControl1->setTabVisible(PageControl1->indexOf(CommandLinePage), FHasCmdLineOutput);
  PageControl1->setCurrentWidget(StatusOptionsPage);
  // The options may have changed while the window was hidden, and AjdustWindowSize needs the
  // current row count.
  FOptionsModel->Reset();
  // Goes back to the design width, 87 + 299 + 20 = 406 px, dropping what FitStatusValues added
  // during an earlier show.
  resize(GaugeLeft + GaugeWidth + 20, height());
  AjdustWindowSize();
  // Placed on the first show alone, so a window the user has moved comes back where it was left.
  if (!FPlaced) {
    FPlaced = true;
    PlaceOnScreen();
  }
  // After placing, because FitStatusValues keeps the right edge still just for a window that has a
  // place.
  FitStatusValues();
  AddToTray();
}

void TRuntimeProgressDlg::PlaceOnScreen() { PlaceNewWindow(*this); }

void TRuntimeProgressDlg::KeepOnScreen() {
  // Before the first placement there is no position worth correcting, and the constructor already
  // gets here through AjdustWindowSize.
  if (!FPlaced || !isVisible()) return;
  const QScreen* screen = this->screen();
  if (!screen) return;
  const QRect frame = frameGeometry();
  const QRect moved = MovedInto(frame, screen->availableGeometry());
  // The frame's corner is compared and moved, as move() on a top-level window also counts from the
  // frame.
  if (moved.topLeft() != frame.topLeft()) move(moved.topLeft());
}

void TRuntimeProgressDlg::hideEvent(QHideEvent* Event) {
  QWidget::hideEvent(Event);
  if (Event->spontaneous() || FRestacking) return;  // minimised, or shown again at once
  StatusUpdateTimer->stop();
  // The next show starts with an empty output page.
  CmdLineOut->clear();
  RemoveFromTray();
}

void TRuntimeProgressDlg::closeEvent(QCloseEvent* Event) {
  if (!FClosingFromCode && FOwner) {
    // The user's close is Stop while the run goes on; a second one while
    // the question is open changes nothing.
    bool closes = false;
    // With a question already open, closes stays false and the close is refused below.
    if (!FInStop) AskingStop([&] { closes = FOwner && FOwner->CloseRequestedByUser(); });
    // FOwner is tested again because the run may have released the window during the question.
    // Deletion is then already arranged, and accepting the close would start a second one.
    if (!closes || !FOwner) {
      Event->ignore();
      return;
    }
  }
  Shutdown();
  if (TRuntimeProgress* owner = FOwner) {
    FOwner = nullptr;
    owner->DetachView();
  }
  // Set here and not in the constructor, so that a refused close leaves the window alive.
  setAttribute(Qt::WA_DeleteOnClose);
  Event->accept();
}

void TRuntimeProgressDlg::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape) {
    // Escape acts as a click on Stop and is not passed on to the base class.
    StopBtnClick();
    return;
  }
  QWidget::keyPressEvent(Event);
}

// Adds up the parts that show. With the details hidden and no sub-tasks that is 114 + 23 + 2 = 139
// px. With a tab bar hint of 30, three status rows and a row height of 22, it adds 34 and (3 + 1)
// * 23 = 92, which makes 265.
void TRuntimeProgressDlg::AjdustWindowSize() {
  int height = GaugePanel->height() + StatusBar1->height() + 2;
  // isHidden and not isVisible, since the constructor calls this before the window has been shown.
  if (!PageControl1->isHidden()) {
    // The tab bar and frames; 20 px in the compact design.
    height += std::max(20, PageControl1->tabBar()->sizeHint().height() + 4);
    QWidget* page = PageControl1->currentWidget();
    if (page == StatusOptionsPage)
      height += (FGridRows + 1) * (FRowHeight + 1);
    else if (page == AnalysisOptionsPage)
      height += (FOptionsModel->rowCount() + 1) * FRowHeight;
    else
      height += std::max(CmdLineOut->height(), 4 * FRowHeight);
  }
  resize(width(), height);
  KeepOnScreen();
}

// ---- Gauge ----

void TRuntimeProgressDlg::ShowPercent(int32_t Percent) {
  // The gauge has the range 0 to 0 in this mode. A percentage skipped here is not lost, as
  // SetMarqueeMode(false) asks the owner for the current one.
  if (FMarqueeMode) return;
  PercentGauge->setValue(std::clamp(Percent, 0, 100));
  PercentGauge->update();
}

void TRuntimeProgressDlg::SetMarqueeMode(bool Value) {
  if (FMarqueeMode == Value) return;
  FMarqueeMode = Value;
  if (Value) {
    PercentGauge->setRange(0, 0);
    StatusUpdateTimer->start();
    return;
  }
  // The grid shrinks to one row; the next StatusRowChanged brings it back to the owner's row
  // count.
  FGridRows = 1;
  FShownNames.resize(1);
  FStatusModel->Reset();
  StatusUpdateTimer->stop();
  PercentGauge->setRange(0, 100);
  if (FOwner) PercentGauge->setValue(std::clamp(FOwner->GetPercent(), 0, 100));
  RunStatusStrGrid->viewport()->update();
}

void TRuntimeProgressDlg::SetUseTimer(bool Value) {
  // Setting the same value again must not restart the running interval.
  if (FUseTimer == Value) return;
  FUseTimer = Value;
  if (Value)
    StatusUpdateTimer->start();
  else
    StatusUpdateTimer->stop();
}

void TRuntimeProgressDlg::SetTimerInterval(int32_t Milliseconds) { StatusUpdateTimer->setInterval(Milliseconds); }

void TRuntimeProgressDlg::StatusUpdateTimerTimer() {
  if (FMarqueeMode) return;  // the indeterminate gauge moves by itself
  PercentGauge->setValue(NextTimerGaugePosition(PercentGauge->value()));
}

// ---- Run Status ----

void TRuntimeProgressDlg::StatusRowChanged(int32_t Index) {
  if (!FOwner) return;
  const int rows = FOwner->StatusRowCount();
  // An index outside the owner's list is ignored, so the accesses below stay in range.
  if (Index < 0 || Index >= rows) return;
  // Here the grid can grow but not shrink; StatusRowsRebuilt does the shrinking. Going from 1 to 4
  // rows at a row height of 22 makes the window 3 * 23 = 69 px taller.
  if (FGridRows < rows) {
    FGridRows = rows;
    FShownNames.resize(static_cast<size_t>(rows));
    FStatusModel->Reset();
    if (PageControl1->currentWidget() == StatusOptionsPage) AjdustWindowSize();
  }
  const std::string name = FOwner->StatusRow(Index).first;
  if (FShownNames.size() <= static_cast<size_t>(Index)) FShownNames.resize(static_cast<size_t>(Index) + 1);
  // Text is measured when a name changes, not when its value does, which keeps frequent value
  // updates cheap.
  if (FShownNames[static_cast<size_t>(Index)] != name) {
    FShownNames[static_cast<size_t>(Index)] = name;
    UpdateRunStatusGridFixedColWidth(name);
  }
  // Comes after the reset above, because the model has no index for a row it does not yet count.
  FStatusModel->RowChanged(Index);
  FitStatusValues();
}

void TRuntimeProgressDlg::StatusRowsRebuilt() {
  if (!FOwner) return;
  const int rows = FOwner->StatusRowCount();
  // At least one row stays, so the grid does not vanish when the list is empty.
  FGridRows = std::max(1, rows);
  FShownNames.assign(static_cast<size_t>(FGridRows), {});
  // Recording the names here means that StatusRowChanged measures just the ones that change later.
  for (int i = 0; i < rows; ++i) FShownNames[static_cast<size_t>(i)] = FOwner->StatusRow(i).first;
  FStatusModel->Reset();
  if (PageControl1->currentWidget() == StatusOptionsPage) AjdustWindowSize();
}

void TRuntimeProgressDlg::UpdateRunStatusGridFixedColWidth(const std::string& Name) {
  // Compares string lengths, not pixel widths. Name is already in the list, which the strict
  // comparison allows for; of two names with equal length the one changed last sets the width.
  const bool longest = std::none_of(FShownNames.begin(), FShownNames.end(),
                                    [&](const std::string& Shown) { return Shown.size() > Name.size(); });
  if (longest) SetNameColumnWidth(RunStatusStrGrid->fontMetrics().horizontalAdvance(ToQString(Name)) + 10);
  RunStatusStrGrid->viewport()->update();
}

void TRuntimeProgressDlg::SetFixedColWidthForStr(const std::string& Text) {
  SetNameColumnWidth(RunStatusStrGrid->fontMetrics().horizontalAdvance(ToQString(Text)) + 10);
}

void TRuntimeProgressDlg::SetNameColumnWidth(int Width) { RunStatusStrGrid->setColumnWidth(0, Width); }

// Makes room for the widest value, first from the name column and then by widening the window.
// Take a grid 400 px wide inside, a name column of 180 and names that need 120. A value needing
// 248 shrinks the column to 152 and fits. A value needing 308 shrinks it to 120, leaves 280, and
// the window grows by 28.
void TRuntimeProgressDlg::FitStatusValues() {
  // Nothing is measured while hidden; showEvent calls this again once the window shows.
  if (!FOwner || !isVisible() || PageControl1->isHidden()) return;
  int widest = 0;
  int names = 0;
  const QFontMetrics metrics = RunStatusStrGrid->fontMetrics();
  for (int i = 0; i < FOwner->StatusRowCount(); ++i) {
    const auto row = FOwner->StatusRow(i);
    widest = std::max(widest, metrics.horizontalAdvance(ToQString(row.second)));
    names = std::max(names, metrics.horizontalAdvance(ToQString(row.first)) + 10);
  }
  // The grid's own width, not its viewport's: a scroll bar that shows for a
  // moment while rows are added takes no room from the values.
  const int inner = RunStatusStrGrid->width() - 2 * RunStatusStrGrid->frameWidth();
  const int needed = widest + 8;  // the cell's margins
  const int nameColumn = RunStatusStrGrid->columnWidth(0);
  if (inner - nameColumn >= needed) return;
  // The name column is as wide as the options' names; the status names need
  // less, and their values take that room first, so that the window keeps
  // its width.
  if (nameColumn > names) {
    SetNameColumnWidth(std::max(names, inner - needed));
    if (inner - RunStatusStrGrid->columnWidth(0) >= needed) return;
  }
  // Still too wide: the window grows (at most to the screen's width) to the
  // left, so that its title bar's buttons and Stop stay under the pointer.
  const int frame = frameGeometry().width() - width();
  int target = width() + needed - (inner - RunStatusStrGrid->columnWidth(0));
  if (const QScreen* s = screen()) target = std::min(target, s->availableGeometry().width() - frame);
  // The window is not made narrower here, so it does not jump as values get shorter.
  if (target <= width()) return;
  // Taken before the resize. It is a sum because QRect::right() would give one pixel less.
  const int right = frameGeometry().x() + frameGeometry().width();
  resize(target, height());
  if (FPlaced) move(right - (target + frame), pos().y());
  KeepOnScreen();
}

void TRuntimeProgressDlg::RuntimeTimerTimer() {
  if (!FOwner) return;
  FOwner->UpdateOperationRunTime();
  // An empty placeholder means there is nothing to animate, and the line is rewritten just while
  // its page is in front.
  if (FPlaceholder.empty() || PageControl1->currentWidget() != CommandLinePage) return;
  FPlaceholder = AnimatePlaceholder(FPlaceholder);
  if (CmdLineOut->document()->isEmpty()) return;
  QTextCursor cursor(CmdLineOut->document()->lastBlock());
  // Selects the last line as a whole, so that insertText replaces it; appending would add a line
  // with each tick.
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(ToQString(FOwner->StatusValue("Operation Run Time") + " - " + FPlaceholder));
  update();
}

// ---- Analysis options ----

void TRuntimeProgressDlg::OptionsChanged() {
  FOptionsModel->Reset();
  // Spans belong to row numbers and would otherwise stay from the previous options, merging rows
  // that are no longer headings.
  AnalysisOptionsDisplay->clearSpans();
  if (!FOwner || FOwner->OptionsDisplay().Count() == 0) return;
  // A heading is centred across the whole row, so a long one is not cut.
  const TAnalysisOptionsDisplay& display = FOwner->OptionsDisplay();
  for (int row = 0; row < display.Count(); ++row)
    if (display.IsHeading(row)) AnalysisOptionsDisplay->setSpan(row, 0, 1, 2);
  // An estimate from the width of an "n", with one character to spare: a name width of 20 at 7 px
  // gives 7 * 21 = 147.
  const int nameWidth = fontMetrics().horizontalAdvance(QLatin1Char('n')) * (display.NameWidth() + 1);
  AnalysisOptionsDisplay->setColumnWidth(0, nameWidth);
  // The status grid gets the same name column, so both pages line up; FitStatusValues may take
  // some of it back for long values.
  SetNameColumnWidth(nameWidth);
  if (PageControl1->currentWidget() == AnalysisOptionsPage) AjdustWindowSize();
}

void TRuntimeProgressDlg::ShowAnalysisOptions() {
  // Shown first, as AjdustWindowSize leaves the pages out while they are hidden.
  PageControl1->show();
  OptionsChanged();
  // With no options to show, the current page stays in front.
  if (FOptionsModel->rowCount() > 0) PageControl1->setCurrentWidget(AnalysisOptionsPage);
  ShowDetailsToggle->setChecked(true);
  AjdustWindowSize();
  repaint();
}

void TRuntimeProgressDlg::HideAnalysisOptions() {
  PageControl1->hide();
  ShowDetailsToggle->setChecked(false);
  AjdustWindowSize();
  repaint();
}

void TRuntimeProgressDlg::ShowAnalysisOptsItemClick() {
  // The button has already changed its state when clicked arrives, so isChecked is the new one.
  PageControl1->setVisible(ShowDetailsToggle->isChecked());
  AjdustWindowSize();
  repaint();
}

// ---- Command line output ----

void TRuntimeProgressDlg::AddCommandLine(const std::string& Line) { CmdLineOut->appendPlainText(ToQString(Line)); }

// Takes effect at the next show, where showEvent sets the tab. DisplayCommandLineTab brings the
// tab up at once but leaves this flag alone.
void TRuntimeProgressDlg::SetHasCmdLineOutput(bool Value) { FHasCmdLineOutput = Value; }

void TRuntimeProgressDlg::DisplayCommandLineTab() {
  PageControl1->setTabVisible(PageControl1->indexOf(CommandLinePage), true);
  PageControl1->setCurrentWidget(CommandLinePage);
  repaint();
}

void TRuntimeProgressDlg::SetStdOutLabelCaption(const std::string& Caption) {
  StdOutLabel->setText(ToQString(Caption));
}

void TRuntimeProgressDlg::SetAppLinkerProgressPlaceholder(const std::string& Text) {
  // An empty text ends the animation in RuntimeTimerTimer.
  if (FPlaceholder != Text) FPlaceholder = Text;
}

// ---- Sub-tasks ----

void TRuntimeProgressDlg::AddSubTaskPanel(const std::string& Name, int32_t Progress, TProgressPanel& Panel) {
  auto* label = new QLabel(ToQString(Name), Panel2);
  label->setObjectName(QStringLiteral("SubTaskLabel%1").arg(FSubTasks.size()));
  auto* bar = new QProgressBar(Panel2);
  bar->setObjectName(QStringLiteral("SubTaskBar%1").arg(FSubTasks.size()));
  bar->setRange(0, 100);
  bar->setTextVisible(true);
  bar->setValue(std::clamp(Progress, 0, 100));
  const int labelHeight = label->sizeHint().height();
  const int left = PercentGauge->x() + 30;
  // The first bar sits 4 px below the gauge, each further one 12 px below
  // the bar before it, so bars never overlap.
  label->setGeometry(left, FNextSubTaskTop, PercentGauge->width() - 30, labelHeight);
  // The bar goes below its label even when the font is taller than the gap. With a label of 16 px
  // the first label is at 34 and its bar runs from 50 to 63.
  bar->setGeometry(left, FNextSubTaskTop + std::max(SubTaskGap, labelHeight), PercentGauge->width() - 30,
                   SubTaskBarHeight);
  // Continuing the example, 63 + 1 + 12 = 76 is the top of the next label, 42 px further down, the
  // same as growth below.
  FNextSubTaskTop = bar->geometry().bottom() + 1 + SubTaskGap;
  const int growth = SubTaskBarHeight + labelHeight + SubTaskGap;
  Panel2->setMinimumHeight(std::max(Panel2->minimumHeight() + growth, FNextSubTaskTop));
  label->show();
  bar->show();
  // Past the limit the panel stops growing while Panel2 does not, and the scroll box lets the user
  // reach the remaining bars.
  int gaugeHeight = std::min(GaugePanel->height() + growth, MaxGaugePanelHeight);
  // Tests for the first sub-task, so it has to come before push_back; the extra 4 px is the space
  // left under the gauge.
  if (FSubTasks.empty()) gaugeHeight = std::min(gaugeHeight + 4, MaxGaugePanelHeight);
  GaugePanel->setFixedHeight(gaugeHeight);
  FSubTasks.push_back(std::make_unique<TSubTaskBar>(label, bar));
  // The panel gets a plain pointer, and FSubTasks keeps the object. Holding it by unique_ptr keeps
  // its address the same when the vector grows.
  Panel.AttachView(FSubTasks.back().get());
  SubTaskTimer->start();
  AjdustWindowSize();
  repaint();
  // Must stay last: a Stop click handled here may release the window.
  QApplication::processEvents();
}

// ---- Stop ----

void TRuntimeProgressDlg::StopBtnClick() {
  // While a question is open a second Stop does nothing, so questions do not stack up.
  if (!FOwner || FInStop) return;
  AskingStop([this] { FOwner->Stop(); });
}

// Work may open a question, so it runs with FInStop set: ReleaseWhenFree then just hides the
// window and notes the release, and this object still exists when Work returns.
void TRuntimeProgressDlg::AskingStop(const std::function<void()>& Work) {
  // The run may end while the question is open, and its progress object
  // release this window; the question is this window's, in front of it.
  FInStop = true;
  {
    // Closed before FInStop is cleared, so the ownership of dialogs ends before the window can be
    // given up for deletion.
    TDialogOwnerScope owner(this);
    Work();
  }
  FInStop = false;
  if (FReleasePending) DeleteAfterOwnedDialogs(this);
}

void TRuntimeProgressDlg::CloseQuestion() {
  // The run is over: its question has nothing left to decide, and the click
  // or key the user was aiming at it is not taken by the window beneath.
  for (QMessageBox* box : findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
    if (box->isVisible()) {
      // Read before reject(), which hides the box; the place is needed afterwards to tell which
      // input was meant for it.
      const QRect where = box->frameGeometry();
      // Ends the question's event loop with the answer "rejected". The box itself is not deleted
      // here.
      box->reject();
      DropInputAimedAtAGoneQuestion(where);
    }
}

void TRuntimeProgressDlg::SetStopNotice(bool Shown) {
  StatusBar1->setStyleSheet(Shown ? QStringLiteral("color: red;") : QString());
  if (Shown)
    StatusBar1->showMessage(QStringLiteral("Please wait while calculation threads terminate..."));
  else
    StatusBar1->clearMessage();
}

void TRuntimeProgressDlg::SetStoppingNotice(const std::string& Text) {
  // The red stays until SetStopNotice(false) resets the style along with the message.
  StatusBar1->setStyleSheet(QStringLiteral("color: red;"));
  StatusBar1->showMessage(ToQString(Text));
}

void TRuntimeProgressDlg::SetStopEnabled(bool Enabled) { StopBitBtn->setEnabled(Enabled); }

void TRuntimeProgressDlg::PauseBitBtnClick() {
  PauseBitBtn->setText(PauseBitBtn->text() == QStringLiteral("&Pause") ? QStringLiteral("&Resume")
                                                                       : QStringLiteral("&Pause"));
}

}  // namespace zova
