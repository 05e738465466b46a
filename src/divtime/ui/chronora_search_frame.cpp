#include "divtime/ui/chronora_search_frame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/error_handling.h"
#include "common/version.h"
#include "divtime/chronora_time_search.h"
#include "divtime/ui/chronora_widgets.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/stay_in_front.h"
#include "platform/dialogs.h"

namespace zova {

namespace {


QLineEdit* ReadOnlyEdit(QWidget* Parent) {
  auto* e = new QLineEdit(Parent);
  e->setReadOnly(true);
  e->setAlignment(Qt::AlignCenter);
  e->setMaximumWidth(110);
  return e;
}

// Runs a command of the model; its errors reach the user.
template <class F>
void Guarded(F&& Do) {
  try {
    Do();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not use the divergence-time search"));
  }
}

}  // namespace

TChronoraSearchFrame::TChronoraSearchFrame(TChronoraTimeSearch& Model, QWidget* Parent)
    : QWidget(Parent), FModel(Model) {
  auto* Layout = new QVBoxLayout(this);
  auto* Top = new QHBoxLayout;
  Label3 = new QLabel(QStringLiteral("Target node is MRCA of:"), this);
  StayOnTopCheckbox = new QCheckBox(QStringLiteral("Stay on top"), this);
  Top->addWidget(Label3);
  Top->addStretch();
  Top->addWidget(StayOnTopCheckbox);
  Layout->addLayout(Top);
  MrcaSearchDrawGrid = ChronoraTaxaGrid(this);
  Layout->addWidget(MrcaSearchDrawGrid, 1);
  auto* Buttons = new QHBoxLayout;
  SearchButton = ChronoraFlatButton(QStringLiteral("Get Time Estimate"), false, this);
  SearchButton->setToolTip(
      QStringLiteral("Search the Chronora database for the estimated divergence time for the MRCA of the listed tip "
                     "nodes"));
  StudiesBtn = ChronoraFlatButton(QStringLiteral("no studies found"), false, this);
  Buttons->addWidget(SearchButton);
  Buttons->addSpacing(10);
  Buttons->addWidget(StudiesBtn);
  Buttons->addStretch();
  Layout->addLayout(Buttons);
  TimeSearchFeedbackLabel = new QLabel(this);
  TimeSearchFeedbackLabel->setWordWrap(true);
  TimeSearchFeedbackLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(194,58,0);"));
  Layout->addWidget(TimeSearchFeedbackLabel);

  auto* Groups = new QHBoxLayout;
  auto* Ci = new QGroupBox(QStringLiteral("Calibrate Using CI Bounds"), this);
  auto* CiLayout = new QGridLayout(Ci);
  UniformDistRadioBtn = new QRadioButton(QStringLiteral("Uniform Distribution"), Ci);
  ConfidenceIntervalEdit = ReadOnlyEdit(Ci);
  CiLayout->addWidget(UniformDistRadioBtn, 0, 0, 1, 3);
  CiLayout->addWidget(new QLabel(QStringLiteral("CI:"), Ci), 1, 0);
  CiLayout->addWidget(ConfidenceIntervalEdit, 1, 1);
  CiLayout->addWidget(new QLabel(QStringLiteral("MYA"), Ci), 1, 2);
  auto* Or = new QLabel(QStringLiteral("or"), this);
  Or->setStyleSheet(QStringLiteral("font-weight: bold;"));
  auto* Median = new QGroupBox(QStringLiteral("Calibrate Using Median Time"), this);
  auto* MedianLayout = new QGridLayout(Median);
  MinTimeRadioBtn = new QRadioButton(QStringLiteral("Min Time"), Median);
  MaxTimeRadioBtn = new QRadioButton(QStringLiteral("Max Time"), Median);
  FixedTimeRadioBtn = new QRadioButton(QStringLiteral("Fixed Time"), Median);
  MedianTimeEdit = ReadOnlyEdit(Median);
  MedianLayout->addWidget(MinTimeRadioBtn, 0, 0);
  MedianLayout->addWidget(MaxTimeRadioBtn, 0, 1);
  MedianLayout->addWidget(FixedTimeRadioBtn, 0, 2);
  MedianLayout->addWidget(new QLabel(QStringLiteral("Median Time:"), Median), 1, 0);
  MedianLayout->addWidget(MedianTimeEdit, 1, 1);
  MedianLayout->addWidget(new QLabel(QStringLiteral("MYA"), Median), 1, 2);
  Groups->addWidget(Ci);
  Groups->addWidget(Or);
  Groups->addWidget(Median);
  Layout->addLayout(Groups);

  auto* Bottom = new QHBoxLayout;
  CalibrateNodeBtn = ChronoraFlatButton(ToQString(FModel.ApplyCaption), false, this);
  CalibrateNodeBtn->setToolTip(QStringLiteral("Generate a calibration constraint for the selected node"));
  CloseBtn = ChronoraFlatButton(QStringLiteral("Close"), true, this);
  Bottom->addWidget(CalibrateNodeBtn, 1);
  Bottom->addWidget(CloseBtn);
  Layout->addLayout(Bottom);
  ProgressTimer = new QTimer(this);
  ProgressTimer->setInterval(200);

  connect(SearchButton, &QPushButton::clicked, this, [this] { Guarded([this] { FModel.TimeSearchActionExecute(); }); });
  connect(StudiesBtn, &QPushButton::clicked, this, [this] { Guarded([this] { FModel.StudiesBtnClick(); }); });
  connect(CalibrateNodeBtn, &QPushButton::clicked, this,
          [this] { Guarded([this] { FModel.ApplyCalibrationActionExecute(); }); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] {
    if (FModel.OnCloseClicked) FModel.OnCloseClicked();
  });
  const std::pair<QRadioButton*, TCalibrationCategory> Kinds[] = {{UniformDistRadioBtn, ccDensityUniform},
                                                                  {MinTimeRadioBtn, ccMinTimeOnly},
                                                                  {MaxTimeRadioBtn, ccMaxTimeOnly},
                                                                  {FixedTimeRadioBtn, ccFixedTime}};
  FKinds = new QButtonGroup(this);
  for (auto [Button, Kind] : Kinds) FKinds->addButton(Button);
  for (auto [Button, Kind] : Kinds)
    connect(Button, &QRadioButton::toggled, this, [this, Kind = Kind](bool On) {
      if (On && !FUpdating) FModel.CalibrationTypeChanged(Kind);
    });
  connect(StayOnTopCheckbox, &QCheckBox::toggled, this, [this](bool On) {
    FModel.KeepOnTop = On;
    QWidget* w = window();
    if (w == this) return;
    SetStayInFront(*w, On);
  });
  FModel.OnChange = [this] { UpdateView(); };
  UpdateView();
}

void TChronoraSearchFrame::SetProgressBar(QProgressBar* Bar) {
  FBar = Bar;
  if (FBar) MoveWhileBusy(ProgressTimer, FBar);
}

void TChronoraSearchFrame::UpdateView() {
  FUpdating = true;
  const TChronoraMap* Map = FModel.CurrentMap();
  SetTaxaGridRows(MrcaSearchDrawGrid, Map ? Map->GetCount() : 0, [Map](int r) { return Map->GetItems(r); });
  TimeSearchFeedbackLabel->setText(ToQString(FModel.Feedback));
  MedianTimeEdit->setText(ToQString(FModel.MedianText));
  ConfidenceIntervalEdit->setText(ToQString(FModel.IntervalText));
  const bool Tools = FModel.TimeToolsEnabled;
  for (QWidget* w :
       std::initializer_list<QWidget*>{MedianTimeEdit, ConfidenceIntervalEdit, CalibrateNodeBtn, UniformDistRadioBtn,
                                       MinTimeRadioBtn, MaxTimeRadioBtn, FixedTimeRadioBtn})
    w->setEnabled(Tools);
  // The two groups act as one choice, which may be none.
  FKinds->setExclusive(false);
  UniformDistRadioBtn->setChecked(FModel.SelectedCategory == ccDensityUniform);
  MinTimeRadioBtn->setChecked(FModel.SelectedCategory == ccMinTimeOnly);
  MaxTimeRadioBtn->setChecked(FModel.SelectedCategory == ccMaxTimeOnly);
  FixedTimeRadioBtn->setChecked(FModel.SelectedCategory == ccFixedTime);
  FKinds->setExclusive(true);
  CalibrateNodeBtn->setText(ToQString(FModel.ApplyCaption));
  SearchButton->setEnabled(FModel.SearchEnabled);
  StudiesBtn->setText(ToQString(FModel.StudiesCaption));
  StudiesBtn->setEnabled(FModel.StudiesEnabled);
  if (FModel.Searching && !ProgressTimer->isActive()) {
    if (FBar) FBar->setValue(0);
    ProgressTimer->start();
  } else if (!FModel.Searching && ProgressTimer->isActive()) {
    ProgressTimer->stop();
    if (FBar) FBar->setValue(0);
  }
  FUpdating = false;
}

TChronoraCalibrationDlg::TChronoraCalibrationDlg(TChronoraTimeSearch& Model, QWidget* Parent)
    : QDialog(Parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Chronora Divergence Time Search"));
  resize(590, 396);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Frame = new TChronoraSearchFrame(Model, this);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setFixedHeight(10);
  ProgressBar->setTextVisible(false);
  Layout->addWidget(Frame, 1);
  Layout->addWidget(ProgressBar);
  Frame->SetProgressBar(ProgressBar);
}

void TChronoraCalibrationDlg::ShowAtPosition(int Top, int Left) {
  move(Left, Top);
  show();
}

}  // namespace zova
