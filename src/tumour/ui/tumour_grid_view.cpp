/*
 * Shows one of two tables, read counts or copy numbers, as a Qt grid. Each setter clears the other
 * table's pointer, so at most one is set, and the queries test FCnv first and otherwise turn to
 * the read counts. Sizes, texts and bar percentages come from the shared window rules; the model
 * only passes cell positions on to them. The delegate paints from the index and the style option,
 * and goes back to the model just for the bar percentage.
 */
#include "tumour/ui/tumour_grid_view.h"

#include <QLinearGradient>
#include <QPainter>

#include "tumour/tumivar_window_rules.h"
#include "tumour/tumor_sample_profile.h"

namespace zova {

void TTumourGridModel::SetReadCounts(const TTumorSampleProfileList* Profiles, bool ShowCounts) {
  // The reset makes attached views drop their cached sizes and indexes, so setting the same table
  // again also shows changes made to it in place.
  beginResetModel();
  FProfiles = Profiles;
  FCnv = nullptr;
  FShowCounts = ShowCounts;
  endResetModel();
}

void TTumourGridModel::SetCnv(const TCnvProfileList* Profiles) {
  beginResetModel();
  FCnv = Profiles;
  FProfiles = nullptr;
  endResetModel();
}

int TTumourGridModel::rowCount(const QModelIndex&) const {
  return FCnv ? CnvGridSize(FCnv).Rows : ReadCountsGridSize(FProfiles, FShowCounts).Rows;
}

int TTumourGridModel::columnCount(const QModelIndex&) const {
  return FCnv ? CnvGridSize(FCnv).Cols : ReadCountsGridSize(FProfiles, FShowCounts).Cols;
}

int TTumourGridModel::BarPercent(int Col, int Row) const {
  // With copy numbers set FProfiles is null, so that grid gets no bars.
  if (!FProfiles) return -1;
  const auto p = ReadCountsBarPercent(*FProfiles, FShowCounts, Col, Row);
  return p ? *p : -1;
}

QVariant TTumourGridModel::data(const QModelIndex& Index, int Role) const {
  if (Role != Qt::DisplayRole || !Index.isValid()) return {};
  const std::string text = FCnv ? CnvCellText(*FCnv, Index.column(), Index.row())
                                : ReadCountsCellText(*FProfiles, FShowCounts, Index.column(), Index.row());
  return QString::fromStdString(text);
}

void TTumourGridDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                const QModelIndex& Index) const {
  const QRect r = Option.rect;
  const bool header = Index.row() == 0 || Index.column() == 0;
  const bool selected = Option.state & QStyle::State_Selected;
  Painter->save();
  if (header) {
    const QColor fixed = Option.palette.color(QPalette::Button);
    // Row 0 shades downwards and column 0 to the right; the corner cell counts as row 0.
    QLinearGradient g(r.topLeft(), Index.row() == 0 ? r.bottomLeft() : r.topRight());
    g.setColorAt(0, fixed);
    g.setColorAt(1, fixed.darker(110));
    Painter->fillRect(r, g);
  } else {
    Painter->fillRect(r, selected ? Option.palette.color(QPalette::Highlight) : Option.palette.color(QPalette::Base));
  }
  Painter->setPen(QColor(192, 192, 192));
  Painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
  Painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  const auto* model = qobject_cast<const TTumourGridModel*>(Index.model());
  if (ShowProgressBars && model && !header) {
    if (const int percent = model->BarPercent(Index.column(), Index.row()); percent >= 0) {
      // QRect's right and bottom are the last pixels inside, TCellRect's are one past them, hence
      // + 1 here and - 1 on the way back: a cell at left 0 and 100 wide has right() 99 and goes in
      // as 100.
      const TCellRect bar = GetProgressRect({r.left(), r.top(), r.right() + 1, r.bottom() + 1}, percent);
      const QRect b(QPoint(bar.Left, bar.Top), QPoint(bar.Right - 1, bar.Bottom - 1));
      QLinearGradient g(b.topLeft(), b.bottomLeft());
      g.setColorAt(0, QColor(170, 195, 247));
      g.setColorAt(1, QColor(223, 233, 254));
      Painter->fillRect(b, g);
      Painter->setPen(QColor(128, 160, 238));
      Painter->drawRect(b);
    }
  }
  Painter->setPen(Option.palette.color(selected && !header ? QPalette::HighlightedText : QPalette::Text));
  Painter->drawText(r.adjusted(2, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, Index.data().toString());
  Painter->restore();
}

}  // namespace zova
