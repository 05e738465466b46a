/*
 * Draws the strip from a cached list of columns and turns mouse positions into moves of the grid.
 * Rebuild asks the core for columns that fit the current width; painting, cell texts and hints all
 * walk that list from the left, adding up widths. The frame is not cached but asked for at each
 * paint and press, so update alone is enough after a scroll. Clicks and drags end in FocusOn,
 * which moves the core first and then tells the window through OnFocused.
 */
#include "explorers/ui/seq_bird_view.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "data/domain_info.h"
#include "platform_qt/qt_text.h"

namespace zova {

TSeqBirdView::TSeqBirdView(TSeqExplorerCore& Core, QWidget* Parent) : QWidget(Parent), FCore(Core) {
  setObjectName(QStringLiteral("bird"));
  setFixedHeight(2 * RowHeight);
  setMouseTracking(true);
}

void TSeqBirdView::Rebuild() {
  FColumns = FCore.BirdColumns(width());
  update();
}

void TSeqBirdView::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  Rebuild();
}

QString TSeqBirdView::CellText(int Column, int Row) const {
  if (Column < 0 || Column >= static_cast<int>(FColumns.size())) return {};
  const TBirdColumn& c = FColumns[static_cast<size_t>(Column)];
  const QString text = ToQString(Row == 0 ? c.GeneText : c.DomainText);
  // A text wider than its column becomes a star; the hint still gives the full name.
  return fontMetrics().horizontalAdvance(text) > c.Width ? QStringLiteral("*") : text;
}

void TSeqBirdView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (!FCore.Data()) return;
  const QColor gray(128, 128, 128), silver(192, 192, 192);
  int x = 0;
  for (size_t i = 0; i < FColumns.size(); ++i) {
    const TBirdColumn& c = FColumns[i];
    for (int row = 0; row < 2; ++row) {
      const QRect cell(x, row * RowHeight, c.Width, RowHeight);
      QColor bg = Qt::white, fg = Qt::black;
      if (c.Domain) {
        // The domain row is always gray with white text; the gene row is so only when it has a
        // gene name, else silver with black. An unused domain then gets a white background.
        const bool named = row == 1 || !c.GeneText.empty();
        bg = named ? gray : silver;
        fg = named ? QColor(Qt::white) : QColor(Qt::black);
        if (!c.Domain->IsUsed) bg = Qt::white;
      }
      p.fillRect(cell, bg);
      p.setPen(fg);
      p.drawText(cell, Qt::AlignHCenter | Qt::AlignTop, CellText(static_cast<int>(i), row));
      p.setPen(QPen(Qt::white, 2));
      p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    }
    x += c.Width;
  }
  // The part of the alignment the grid shows, and the current column.
  const TBirdFrame frame = FCore.BirdFrame(width());
  p.setPen(QPen(Qt::blue, 1));
  // drawRect paints one pixel more than the width given, hence the minus one; the lower bound of 1
  // keeps a very narrow frame visible.
  p.drawRect(frame.Left, 0, std::max(frame.Width - 1, 1), height() - 3);
  p.drawLine(frame.Tick, 0, frame.Tick, 4);
  p.drawLine(frame.Tick, height() - 3, frame.Tick, height() - 8);
}

void TSeqBirdView::FocusOn(int X) {
  FCore.FocusBirdWindowOn(X, width());
  update();
  if (OnFocused) OnFocused();
}

void TSeqBirdView::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return;
  const int x = Event->position().toPoint().x();
  const TBirdFrame frame = FCore.BirdFrame(width());
  // A press inside the frame drags it; anywhere else the grid jumps there.
  FDragging = x >= frame.Left && x <= frame.Left + frame.Width;
  FDragMoved = false;
  if (FDragging) {
    // The distance from press to tick is kept through the drag. Pressing at 130 with the tick at
    // 120 gives 10, so moving to 150 focuses on 140 and the frame does not jump.
    FDragOffset = x - frame.Tick;
    return;
  }
  FocusOn(x);
}

void TSeqBirdView::mouseMoveEvent(QMouseEvent* Event) {
  if (FDragging && (Event->buttons() & Qt::LeftButton)) {
    FDragMoved = true;
    FocusOn(Event->position().toPoint().x() - FDragOffset);
  }
}

void TSeqBirdView::mouseReleaseEvent(QMouseEvent* Event) {
  if (FDragging && Event->button() == Qt::LeftButton) {
    FDragging = false;
    // A click in the frame without a drag puts the grid there too.
    if (!FDragMoved) FocusOn(Event->position().toPoint().x());
  }
}

bool TSeqBirdView::event(QEvent* Event) {
  if (Event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(Event);
    const int row = help->pos().y() < RowHeight ? 0 : 1;
    int x = 0;
    std::string hint;
    for (const TBirdColumn& c : FColumns) {
      // The first column whose right edge lies beyond the mouse is the one under it. Past the last
      // column the hint stays empty and any open tip is hidden.
      if (help->pos().x() < x + c.Width) {
        hint = TSeqExplorerCore::BirdHint(row, row == 0 ? c.GeneText : c.DomainText);
        break;
      }
      x += c.Width;
    }
    if (hint.empty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), ToQString(hint), this);
    return true;
  }
  return QWidget::event(Event);
}

}  // namespace zova
