/*
 * Fills the widget with its background and draws the outline on top, repainting only when
 * SetBackground receives a different colour.
 */
#include "results/ui/outlined_panel.h"

#include <QPainter>

namespace zova {

TOutlinedPanel::TOutlinedPanel(QWidget* Parent) : QWidget(Parent) {}

void TOutlinedPanel::SetBackground(const QColor& Colour) {
  if (FBackground == Colour) return;
  FBackground = Colour;
  update();
}

void TOutlinedPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), FBackground);
  p.setPen(OutlineColour());
  p.drawRect(rect().adjusted(4, 4, -5, -5));
}

}  // namespace zova
