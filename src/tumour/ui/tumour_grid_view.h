#pragma once
// The two owner-drawn grids of the tumour window: a table model over the
// read counts or the copy numbers (row 0 and column 0 are the table's own
// header cells) and a delegate that paints each cell as the grid renderers
// do: header cells with a gradient, data cells plain or selected, right and
// bottom grid lines, optional magnitude bars, text at (left + 2, top + 4).
// The cell texts and bars come from tumour/tumivar_window_rules.h; the
// model reads the window's tables in place and never frees them.

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

namespace zova {

class TCnvProfileList;
class TTumorSampleProfileList;

class TTumourGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  // Either table (or none); the model only reads it.
  void SetReadCounts(const TTumorSampleProfileList* Profiles, bool ShowCounts);
  void SetCnv(const TCnvProfileList* Profiles);
  bool ShowCounts() const { return FShowCounts; }
  // The bar percentage of a cell, or -1 for none.
  int BarPercent(int Col, int Row) const;
  int rowCount(const QModelIndex& = {}) const override;
  int columnCount(const QModelIndex& = {}) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;

 private:
  const TTumorSampleProfileList* FProfiles = nullptr;
  const TCnvProfileList* FCnv = nullptr;
  bool FShowCounts = true;
};

class TTumourGridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  bool ShowProgressBars = false;
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
};

}  // namespace zova
