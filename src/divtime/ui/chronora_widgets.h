#pragma once
// Small pieces the two divergence-time service windows share: their flat
// buttons, the bar that moves while a request runs, and the grid of
// service taxa (scientific name, synonym, rank, NCBI id).

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>

class QTableWidget;

namespace zova {

class TChronoraTaxonData;

// A flat button in the service windows' colours: teal with white bold text
// (darker under the mouse), or the grey Close button.
QPushButton* ChronoraFlatButton(const QString& Caption, bool Grey, QWidget* Parent);

// Moves Bar by a step (wrapping at its maximum) on every tick of Timer.
void MoveWhileBusy(QTimer* Timer, QProgressBar* Bar);

QTableWidget* ChronoraTaxaGrid(QWidget* Parent);
// Rows rows, row r from Row(r).
void SetTaxaGridRows(QTableWidget* Grid, int Rows, const std::function<const TChronoraTaxonData*(int)>& Row);

}  // namespace zova
