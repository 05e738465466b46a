/*
 * Paints and measures menu-bar and drop-down items as a proxy over another style. drawControl
 * sends both kinds of item to DrawMenuItem, fills empty areas itself and leaves other elements to
 * the base, while sizeFromContents answers Qt's request for an item's size. Both paths split the
 * caption at the tab and share the font and IconCellWidth, so a change to one path has to be
 * matched in the other or text no longer fits its rectangle.
 */
#include "app/menu_renderer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <array>

#include "app/shell/menu_rules.h"

namespace zova {

namespace {

// The two system colours follow the palette passed in, so they change with the desktop's theme;
// the others are fixed RGB values.
QColor ColourOf(TMenuColour C, const QPalette& Palette) {
  switch (C) {
    case TMenuColour::SystemButtonFace:
      return Palette.color(QPalette::Button);
    case TMenuColour::SystemGreyText:
      return Palette.color(QPalette::Disabled, QPalette::WindowText);
    default:
      return QColor::fromRgb(MenuColourRgb(C));
  }
}

// Drawing and measuring both take their font from here, which keeps widths in step. Without a
// widget the application's default font is the base.
QFont MenuFont(const QWidget* Widget) {
  QFont f = Widget ? Widget->font() : QFont();
  f.setPointSize(MenuFontSize);
  return f;
}

}  // namespace

// Fusion paints what this style leaves alone the same on every desktop.
TMenuRenderer::TMenuRenderer() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void TMenuRenderer::drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                                const QWidget* Widget) const {
  switch (Element) {
    case CE_MenuItem:
      // The return is taken even while Closing is set, so a skipped item is not handed to the base
      // style instead.
      if (!Closing) DrawMenuItem(Option, Painter, Widget, false);
      return;
    case CE_MenuBarItem:
      if (!Closing) DrawMenuItem(Option, Painter, Widget, true);
      return;
    case CE_MenuBarEmptyArea:
    case CE_MenuEmptyArea:
      Painter->fillRect(Option->rect, ColourOf(TMenuColour::ItemBackground, Option->palette));
      return;
    default:
      QProxyStyle::drawControl(Element, Option, Painter, Widget);
  }
}

void TMenuRenderer::DrawMenuItem(const QStyleOption* Option, QPainter* Painter, const QWidget* Widget,
                                 bool InMenuBar) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
  if (!item) return;
  const QRect r = item->rect;
  TMenuItemState state;
  state.Selected = item->state & State_Selected;
  // Qt marks a pressed or opened bar item as sunken; a drop-down item never counts as focused
  // here.
  state.Focused = InMenuBar && (item->state & State_Sunken);
  state.Greyed = !(item->state & State_Enabled);
  const TMenuItemColours colours = MenuItemColours(InMenuBar, state);
  const QColor back = ColourOf(colours.Background, item->palette);
  const QColor text = ColourOf(colours.Text, item->palette);

  Painter->save();
  if (colours.Gradient()) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, ColourOf(TMenuColour::HighlightGreen, item->palette));
    g.setColorAt(1, ColourOf(TMenuColour::GradientEndGreen, item->palette));
    Painter->fillRect(r, g);
    Painter->setPen(ColourOf(TMenuColour::SystemGreyText, item->palette));
    // A one-pixel outline reaches one pixel beyond the given width and height, so the frame is
    // shrunk to stay inside the item.
    Painter->drawRect(r.adjusted(0, 0, -1, -1));
  } else {
    Painter->fillRect(r, back);
  }

  if (item->menuItemType == QStyleOptionMenuItem::Separator) {
    Painter->setPen(ColourOf(TMenuColour::SeparatorLine, item->palette));
    const int y = MenuSeparatorY(r.top(), r.height());
    Painter->drawLine(r.left(), y, r.right(), y);
    // This early exit needs its own restore to balance the save above.
    Painter->restore();
    return;
  }

  const QFont font = MenuFont(Widget);
  Painter->setFont(font);
  const QFontMetrics fm(font);
  QString caption = item->text;
  QString shortcut;
  // Qt passes the shortcut behind a tab: "Save\tCtrl+S" gives the caption "Save" and the shortcut
  // "Ctrl+S".
  if (const int tab = caption.indexOf(QLatin1Char('\t')); tab >= 0) {
    shortcut = caption.mid(tab + 1);
    caption = caption.left(tab);
  }
  caption = caption.trimmed();
  const std::string utf8 = caption.toStdString();
  const bool underline = styleHint(SH_UnderlineShortcut, Option, Widget);
  TCaptionTokens tokens = FindCaptionTokens(utf8);
  // With underlining off the whole caption becomes one token, and -1 matches no index in the
  // drawing loop, so nothing is underlined.
  if (!underline) {
    tokens.Tokens = {CaptionWithoutAccelerator(utf8)};
    tokens.Accelerator = -1;
  }
  const int textWidth = fm.horizontalAdvance(QString::fromStdString(CaptionWithoutAccelerator(utf8)));
  int x = MenuTextLeft(InMenuBar, r.left(), r.width(), textWidth, IconCellWidth);
  // Fixed before the loop moves x, because the shortcut is later right-aligned in this same
  // rectangle.
  const QRect textRect(x, r.top(), r.right() - x, r.height());
  Painter->setPen(text);
  for (size_t i = 0; i < tokens.Tokens.size(); ++i) {
    QFont f = font;
    f.setUnderline(static_cast<int32_t>(i) == tokens.Accelerator);
    Painter->setFont(f);
    const QString piece = QString::fromStdString(tokens.Tokens[i]);
    Painter->drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, piece);
    // Each piece starts where the previous one ended.
    x += fm.horizontalAdvance(piece);
  }
  Painter->setFont(font);
  if (!shortcut.isEmpty())
    Painter->drawText(textRect.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, shortcut);

  if (!InMenuBar) {
    const int cell = IconCellWidth;
    const QRect iconRect(r.left() + 4, r.top() + (r.height() - cell) / 2, cell, cell);
    // The tick and the icon share one cell, so a checked item shows its tick and not its picture.
    if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked) {
      // The check mark: a short tick in the text colour.
      QPen pen(text, 2);
      Painter->setPen(pen);
      Painter->setRenderHint(QPainter::Antialiasing);
      // The points are fractions of the cell, so the tick scales with it: at 18 it runs from (3.6,
      // 9.9) to (7.56, 14.04) and up to (14.76, 4.5).
      const QPointF a(iconRect.left() + cell * 0.2, iconRect.top() + cell * 0.55);
      const QPointF b(iconRect.left() + cell * 0.42, iconRect.top() + cell * 0.78);
      const QPointF c(iconRect.left() + cell * 0.82, iconRect.top() + cell * 0.25);
      Painter->drawPolyline(std::array<QPointF, 3>{a, b, c}.data(), 3);
    } else if (!item->icon.isNull()) {
      item->icon.paint(Painter, iconRect, Qt::AlignCenter, state.Greyed ? QIcon::Disabled : QIcon::Normal);
    }
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
      // The incoming option is const, so a copy carries the arrow's own rectangle and the item's
      // text colour to the base style.
      QStyleOption arrow = *item;
      arrow.rect = QRect(r.right() - cell, r.top(), cell, r.height());
      arrow.palette.setColor(QPalette::ButtonText, text);
      QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, Painter, Widget);
    }
  }
  Painter->restore();
}

QSize TMenuRenderer::sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& ContentsSize,
                                      const QWidget* Widget) const {
  const QSize base = QProxyStyle::sizeFromContents(Type, Option, ContentsSize, Widget);
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(Option);
  if (!item || (Type != CT_MenuItem && Type != CT_MenuBarItem)) return base;
  const bool inBar = Type == CT_MenuBarItem;
  const bool separator = item->menuItemType == QStyleOptionMenuItem::Separator;
  QString caption = item->text;
  QString shortcut;
  if (const int tab = caption.indexOf(QLatin1Char('\t')); tab >= 0) {
    shortcut = caption.mid(tab + 1);
    caption = caption.left(tab);
  }
  const QFontMetrics fm(MenuFont(Widget));
  const QString measured = QString::fromStdString(MeasuredMenuText(CaptionWithoutAccelerator(caption.toStdString())));
  const TMenuItemSize s = MeasureMenuItem(fm.horizontalAdvance(measured), fm.height(), separator, inBar,
                                          item->menuItemType == QStyleOptionMenuItem::SubMenu, IconCellWidth);
  int width = s.Width;
  // The 24 pixels keep caption and shortcut apart: a width of 120 with a 40-pixel shortcut becomes
  // 184.
  if (!shortcut.isEmpty()) width += fm.horizontalAdvance(shortcut) + 24;
  if (inBar) width += 8;  // room around the centred caption
  // A drop-down item is at least as wide as the base style wants, so 184 against a base of 200
  // gives 200. A bar item ignores the base width, and the height comes from the menu rules in both
  // cases.
  return {std::max(width, inBar ? 0 : base.width()), s.Height};
}

}  // namespace zova
