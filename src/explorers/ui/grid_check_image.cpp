/*
 * Draws the widget style's own check box, ticked or not, into a square transparent pixmap.
 */
#include "explorers/ui/grid_check_image.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace zova {

QPixmap GridCheckImage(const QWidget* Widget, bool Checked) {
  QStyleOptionButton option;
  const int size = Widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, Widget);
  option.rect = QRect(0, 0, size, size);
  option.state = QStyle::State_Enabled | (Checked ? QStyle::State_On : QStyle::State_Off);
  QPixmap pm(size, size);
  // A new QPixmap has undefined contents, so it is cleared before the style paints over it.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  Widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p, Widget);
  return pm;
}

}  // namespace zova
