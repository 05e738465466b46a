/*
 * Lays out a grid of two tools, each with a tick box, a name and an installed mark, above a
 * description box and two buttons. A click on a cell changes the description, while the buttons
 * read the ticks and write the third column. That column is the only record of what is marked as
 * installed.
 */
#include "links/ui/third_party_form.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace zova {

TThirdPartyForm::TThirdPartyForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("ThirdPartyForm"));
  setWindowTitle(QStringLiteral("ZOVA Web Tools Manager"));
  // The widgets are placed by coordinates and not by a layout, so they do not follow when the
  // dialog is resized.
  resize(355, 354);
  StringGrid1 = new QTableWidget(2, 3, this);
  StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
  StringGrid1->setGeometry(5, 31, 345, 152);
  StringGrid1->setHorizontalHeaderLabels({QStringLiteral("Select"), QStringLiteral("Available Tools"), QStringLiteral("Installed")});
  StringGrid1->verticalHeader()->hide();
  // The columns take 32 + 230 + 80 = 342 of the grid's 345 pixels, which leaves no room for the
  // row header hidden above.
  StringGrid1->setColumnWidth(0, 32);
  StringGrid1->setColumnWidth(1, 230);
  StringGrid1->setColumnWidth(2, 80);
  const QString names[] = {QStringLiteral("Datamonkey (SLAC)"), QStringLiteral("Chronora (Divergence Times)")};
  for (int r = 0; r < 2; ++r) {
    auto* box = new QTableWidgetItem;
    // Without the editable flag the user can tick the box but not type into the cell.
    box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    box->setCheckState(Qt::Unchecked);
    StringGrid1->setItem(r, 0, box);
    auto* name = new QTableWidgetItem(names[r]);
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    StringGrid1->setItem(r, 1, name);
    // Created even though it is empty, because the button handlers call setText on this item
    // without a null test.
    auto* installed = new QTableWidgetItem;
    installed->setFlags(Qt::ItemIsEnabled);
    StringGrid1->setItem(r, 2, installed);
  }
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setGeometry(5, 192, 345, 128);
  UninstallButton = new QPushButton(QStringLiteral("Uninstall"), this);
  UninstallButton->setGeometry(115, 328, 103, 20);
  InstallButton = new QPushButton(QStringLiteral("Install"), this);
  InstallButton->setGeometry(230, 328, 103, 20);
  connect(StringGrid1, &QTableWidget::cellClicked, this, &TThirdPartyForm::CellSelected);
  connect(InstallButton, &QPushButton::clicked, this, &TThirdPartyForm::InstallButtonClick);
  connect(UninstallButton, &QPushButton::clicked, this, &TThirdPartyForm::UninstallButtonClick);
}

bool TThirdPartyForm::Ticked(int Row) const { return StringGrid1->item(Row, 0)->checkState() == Qt::Checked; }

void TThirdPartyForm::CellSelected(int Row, int Col) {
  Memo1->clear();
  Memo1->appendPlainText(QString::fromUtf8(Row == 0 && Col == 1 ? SlacDescription : ChronoraDescription));
}

// Writes every row, not just the ticked ones. With only the first row ticked, the marks become
// "True" and "False".
void TThirdPartyForm::InstallButtonClick() {
  for (int r = 0; r < StringGrid1->rowCount(); ++r)
    StringGrid1->item(r, 2)->setText(Ticked(r) ? QStringLiteral("True") : QStringLiteral("False"));
}

// Empties the mark of ticked rows and leaves the others: after the marks "True" and "False", with
// the first row still ticked, only "False" remains.
void TThirdPartyForm::UninstallButtonClick() {
  for (int r = 0; r < StringGrid1->rowCount(); ++r)
    if (Ticked(r)) StringGrid1->item(r, 2)->setText(QString());
}

}  // namespace zova
