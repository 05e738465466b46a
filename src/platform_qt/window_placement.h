#pragma once
// Keeping windows on the screen: a window placed, or grown, partly beyond the
// screen's free area (task bars excluded) moves back into it, and one larger
// than that area shrinks to it. The rectangle rules are pure; KeepOnScreen
// applies them to a window's frame. User-interface thread only.

#include <QRect>

class QWidget;

namespace zova {

// Rect moved (not resized) so that it lies inside Area as far as its size
// allows; a rectangle wider or taller than Area keeps Area's left or top.
QRect MovedInto(QRect Rect, const QRect& Area);
// Rect bounded to Area's size, then moved into it.
QRect FittedInto(QRect Rect, const QRect& Area);
// Shrinks and moves Window so that its frame (decoration included) lies
// inside the free area of its screen.
void KeepOnScreen(QWidget& Window);

}  // namespace zova
