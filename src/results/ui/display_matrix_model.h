#pragma once
// The grid of the distance-matrix window: a table model over the window
// state (TMatrixWindowState), a delegate that paints each visible cell as the
// state describes it, a row header that marks the search hit and can be
// dragged to move rows, and a view whose Shift/Ctrl arrow keys page. Only
// the cells in view are ever asked for, so a table of thousands of taxa
// opens and scrolls at once.

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include "results/matrix/matrix_window_rules.h"

namespace zova {

class TDisplayMatrixModel : public QAbstractTableModel {
 public:
  explicit TDisplayMatrixModel(TMatrixWindowState& State, QObject* Parent = nullptr);

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  // Everything shown changed (order, precision, triangle, names).
  void Refresh();
  TMatrixWindowState& State() const { return FState; }

 private:
  TMatrixWindowState& FState;
};

// Paints a cell from TMatrixWindowState::CellLook.
class TDisplayMatrixDelegate : public QStyledItemDelegate {
 public:
  TDisplayMatrixDelegate(TMatrixWindowState& State, QObject* Parent);
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

 private:
  TMatrixWindowState& FState;
};

// Row or column header: the search hit's section on aqua.
class TDisplayMatrixHeader : public QHeaderView {
 public:
  TDisplayMatrixHeader(Qt::Orientation Orientation, TMatrixWindowState& State, QWidget* Parent);

 protected:
  void paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const override;

 private:
  TMatrixWindowState& FState;
};

class TDisplayMatrixView : public QTableView {
 public:
  explicit TDisplayMatrixView(QWidget* Parent);

 protected:
  // Shift or Ctrl with an arrow key moves a page.
  QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
};

// 0x00BBGGRR as a Qt colour.
QColor MatrixColour(uint32_t BGR);

}  // namespace zova
