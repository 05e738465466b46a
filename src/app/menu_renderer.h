#pragma once
// TMenuRenderer, the one painter of the program's menus: light grey items
// with dark text, a green gradient under the highlighted menu-bar item, a
// red caption on the highlighted drop-down item, the accelerator letter
// underlined, the item's picture or check mark at the left and a thin grey
// separator line. It is a Qt style put on the menu bar and the menus of the
// main window and of every window that borrows its look
// (TZovaForm::AddSettingsToPopupMenu); the rules come from menu_rules.h.
//
// User-interface thread only. While Closing is set nothing is painted.

#include <QProxyStyle>

namespace zova {

class TMenuRenderer : public QProxyStyle {
 public:
  TMenuRenderer();

  void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                   const QWidget* Widget) const override;
  QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& ContentsSize,
                         const QWidget* Widget) const override;

  // The width of the picture cell left of a drop-down item's text.
  int IconCellWidth = 18;
  // Set when the main window starts to close.
  bool Closing = false;

 private:
  void DrawMenuItem(const QStyleOption* Option, QPainter* Painter, const QWidget* Widget, bool InMenuBar) const;
};

}  // namespace zova
