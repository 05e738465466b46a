#include "divtime/ui/chronora_widgets.h"

#include <QHeaderView>
#include <QTableWidget>

#include "divtime/chronora_records.h"

namespace zova {

QPushButton* ChronoraFlatButton(const QString& Caption, bool Grey, QWidget* Parent) {
  auto* b = new QPushButton(Caption, Parent);
  b->setFlat(true);
  b->setCursor(Qt::PointingHandCursor);
  b->setMinimumHeight(28);
  b->setStyleSheet(Grey ? QStringLiteral("QPushButton { background: rgb(221,221,221); color: rgb(109,109,109); "
                                         "font-weight: bold; border: none; padding: 4px 12px; }"
                                         "QPushButton:hover { color: rgb(37,130,140); }")
                        : QStringLiteral("QPushButton { background: rgb(71,162,177); color: white; "
                                         "font-weight: bold; border: none; padding: 4px 12px; }"
                                         "QPushButton:hover { background: rgb(37,130,140); }"
                                         "QPushButton:disabled { color: rgb(200,220,224); }"));
  return b;
}

void MoveWhileBusy(QTimer* Timer, QProgressBar* Bar) {
  QObject::connect(Timer, &QTimer::timeout, Bar, [Bar] {
    const int Max = std::max(Bar->maximum(), 1);
    Bar->setValue((Bar->value() + 10) % Max);
  });
}

QTableWidget* ChronoraTaxaGrid(QWidget* Parent) {
  auto* g = new QTableWidget(0, 4, Parent);
  g->setHorizontalHeaderLabels({QStringLiteral("Scientific Name"), QStringLiteral("Synonym"),
                                QStringLiteral("Taxonomic Rank"), QStringLiteral("NCBI ID")});
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  g->verticalHeader()->hide();
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setStyleSheet(
      QStringLiteral("QTableWidget { background: white; }"
                     "QTableWidget::item:selected { background: rgb(228,244,246); "
                     "color: rgb(37,130,140); }"));
  return g;
}

void SetTaxaGridRows(QTableWidget* Grid, int Rows, const std::function<const TChronoraTaxonData*(int)>& Row) {
  Grid->setRowCount(Rows);
  for (int r = 0; r < Rows; ++r) {
    const TChronoraTaxonData* t = Row(r);
    if (!t) continue;
    const QString Cells[] = {QString::fromStdString(t->ChronoraName), QString::fromStdString(t->Synonym),
                             QString::fromStdString(t->Rank), QString::number(t->NcbiId)};
    for (int c = 0; c < 4; ++c) Grid->setItem(r, c, new QTableWidgetItem(Cells[c]));
  }
}

}  // namespace zova
