#include "divtime/ui/chronora_search_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/error_handling.h"
#include "common/version.h"
#include "divtime/chronora_name_search.h"
#include "divtime/ui/chronora_widgets.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/stay_in_front.h"
#include "platform/dialogs.h"

namespace zova {

namespace {
}  // namespace

TChronoraSearchDlg::TChronoraSearchDlg(TChronoraNameSearch& Model, QWidget* Parent)
    : QDialog(Parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FModel(Model) {
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": NCBI ID Search"));
  resize(526, 326);
  auto* Outer = new QVBoxLayout(this);
  Outer->setContentsMargins(0, 0, 0, 0);
  Outer->setSpacing(0);
  auto* Body = new QWidget(this);
  auto* Layout = new QVBoxLayout(Body);
  auto* Top = new QHBoxLayout;
  Top->addWidget(new QLabel(QStringLiteral("Target Sequence"), Body));
  Top->addStretch();
  KeepOnTopCheckbox = new QCheckBox(QStringLiteral("Keep on top"), Body);
  Top->addWidget(KeepOnTopCheckbox);
  Layout->addLayout(Top);
  TaxaNamesComboBox = new QComboBox(Body);
  Layout->addWidget(TaxaNamesComboBox);
  Layout->addWidget(new QLabel(QStringLiteral("Search by Name or NCBI ID"), Body));
  auto* Search = new QHBoxLayout;
  NameSearchEdit = new QLineEdit(Body);
  SearchButton = ChronoraFlatButton(QStringLiteral("Search"), false, Body);
  Search->addWidget(NameSearchEdit, 1);
  Search->addWidget(SearchButton);
  Layout->addLayout(Search);
  NameSearchFeedbackLabel = new QLabel(Body);
  NameSearchFeedbackLabel->setWordWrap(true);
  NameSearchFeedbackLabel->setStyleSheet(QStringLiteral("font-weight: bold; color: rgb(194,58,0);"));
  Layout->addWidget(NameSearchFeedbackLabel);
  NameSearchDrawGrid = ChronoraTaxaGrid(Body);
  NameSearchDrawGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  Layout->addWidget(NameSearchDrawGrid, 1);
  auto* Bottom = new QHBoxLayout;
  ApplyResultButton = ChronoraFlatButton(QString(), false, Body);
  CloseButton = ChronoraFlatButton(QStringLiteral("Close"), true, Body);
  Bottom->addWidget(ApplyResultButton, 1);
  Bottom->addWidget(CloseButton);
  Layout->addLayout(Bottom);
  Outer->addWidget(Body, 1);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setFixedHeight(10);
  ProgressBar->setTextVisible(false);
  Outer->addWidget(ProgressBar);
  ProgressTimer = new QTimer(this);
  ProgressTimer->setInterval(500);
  MoveWhileBusy(ProgressTimer, ProgressBar);

  auto Run = [this] {
    FModel.SetSearchText(NameSearchEdit->text().toStdString());
    FModel.NameSearchActionExecute();
  };
  connect(SearchButton, &QPushButton::clicked, this, Run);
  connect(NameSearchEdit, &QLineEdit::returnPressed, this, Run);
  connect(NameSearchEdit, &QLineEdit::textEdited, this,
          [this](const QString& t) { FModel.SetSearchText(t.toStdString()); });
  connect(TaxaNamesComboBox, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!FUpdating) FModel.TargetChanged(i);
  });
  connect(NameSearchDrawGrid, &QTableWidget::currentCellChanged, this, [this](int Row, int, int, int) {
    if (!FUpdating && Row >= 0) FModel.SelectRow(Row);
  });
  connect(NameSearchDrawGrid, &QTableWidget::cellDoubleClicked, this, [this](int Row, int) {
    FModel.SelectRow(Row);
    Apply(false);
  });
  connect(NameSearchDrawGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
    const int Row = NameSearchDrawGrid->rowAt(At.y());
    if (Row < 0) return;
    FModel.SelectRow(Row);
    QMenu Menu(this);
    QAction* ApplyItem = Menu.addAction(QStringLiteral("Apply Selected Name"));
    if (Menu.exec(NameSearchDrawGrid->viewport()->mapToGlobal(At)) == ApplyItem) Apply(false);
  });
  connect(ApplyResultButton, &QPushButton::clicked, this, [this] { Apply(false); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::hide);
  connect(KeepOnTopCheckbox, &QCheckBox::toggled, this, [this](bool On) {
    FModel.KeepOnTop = On;
    SetStayInFront(*this, On);
  });
  FModel.OnChange = [this] { UpdateView(); };
  UpdateView();
}

void TChronoraSearchDlg::Apply(bool FromSave) {
  try {
    if (FModel.ApplyNameActionExecute(FromSave)) hide();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not use the divergence-time search"));
  }
}

void TChronoraSearchDlg::ShowAtPosition(int Top, int Left) {
  move(Left, Top);
  show();
}

void TChronoraSearchDlg::UpdateView() {
  FUpdating = true;
  QStringList Names;
  for (const auto& n : FModel.Targets()) Names << ToQString(n);
  QStringList Shown;
  for (int i = 0; i < TaxaNamesComboBox->count(); ++i) Shown << TaxaNamesComboBox->itemText(i);
  if (Shown != Names) {
    TaxaNamesComboBox->clear();
    TaxaNamesComboBox->addItems(Names);
  }
  TaxaNamesComboBox->setCurrentIndex(FModel.TargetIndex());
  if (NameSearchEdit->text().toStdString() != FModel.SearchText) NameSearchEdit->setText(ToQString(FModel.SearchText));
  NameSearchFeedbackLabel->setText(ToQString(FModel.Feedback));
  const TChronoraTaxonDataList* Results = FModel.CurrentResults();
  SetTaxaGridRows(NameSearchDrawGrid, Results ? static_cast<int>(Results->size()) : 0,
                  [Results](int r) { return (*Results)[static_cast<size_t>(r)].get(); });
  if (FModel.SelectedRow >= 0)
    NameSearchDrawGrid->selectRow(FModel.SelectedRow);
  else
    NameSearchDrawGrid->clearSelection();
  ApplyResultButton->setText(ToQString(FModel.ApplyEnabled ? FModel.ApplyCaption : std::string("No Results to Apply")));
  ApplyResultButton->setEnabled(FModel.ApplyEnabled);
  SearchButton->setEnabled(true);
  if (FModel.Searching && !ProgressTimer->isActive()) {
    ProgressBar->setValue(0);
    ProgressTimer->start();
  } else if (!FModel.Searching && ProgressTimer->isActive()) {
    ProgressTimer->stop();
    ProgressBar->setValue(0);
  }
  FUpdating = false;
}

}  // namespace zova
