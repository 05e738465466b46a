#include "platform_qt/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zova {

QRect MovedInto(QRect Rect, const QRect& Area) {
  Rect.moveLeft(std::max(Area.left(), std::min(Rect.left(), Area.right() + 1 - Rect.width())));
  Rect.moveTop(std::max(Area.top(), std::min(Rect.top(), Area.bottom() + 1 - Rect.height())));
  return Rect;
}

QRect FittedInto(QRect Rect, const QRect& Area) {
  Rect.setSize(Rect.size().boundedTo(Area.size()));
  return MovedInto(Rect, Area);
}

void KeepOnScreen(QWidget& Window) {
  const QScreen* screen = Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = Window.frameGeometry();
  const QSize decoration = frame.size() - Window.size();
  const QRect fitted = FittedInto(frame, area);
  if (fitted.size() != frame.size()) Window.resize(fitted.size() - decoration);
  if (fitted.topLeft() != frame.topLeft()) Window.move(fitted.topLeft());
}

}  // namespace zova
