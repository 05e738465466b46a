#pragma once
// TSeqBirdView: the summary strip under the Sequence Data Explorer's grid,
// two rows (gene names, domain names) across the whole alignment with a blue
// frame around the part the grid shows and a tick at the current column.
// Clicking or dragging in it moves the grid there. The columns and the
// frame come from the explorer's core; this widget only draws them.

#include <QWidget>
#include <functional>
#include <vector>

#include "explorers/sequence/seq_explorer_core.h"

namespace zova {

class TSeqBirdView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int RowHeight = 18;

  TSeqBirdView(TSeqExplorerCore& Core, QWidget* Parent = nullptr);
  // The genes and domains changed, or the width: rebuilds the columns.
  void Rebuild();
  const std::vector<TBirdColumn>& Columns() const { return FColumns; }
  // The text drawn in a column of a row ("*" when it does not fit).
  QString CellText(int Column, int Row) const;
  // The grid moved there (the window follows).
  std::function<void()> OnFocused;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  bool event(QEvent* Event) override;

 private:
  void FocusOn(int X);
  TSeqExplorerCore& FCore;
  std::vector<TBirdColumn> FColumns;
  bool FDragging = false;
  bool FDragMoved = false;
  int FDragOffset = 0;
};

}  // namespace zova
