/*
 * Turns the drawing's pens, brushes, fonts and colours into Qt objects and measures text with Qt's
 * font metrics. The measurer builds its fonts with ToQFont, so a change there alters measured and
 * painted text together. Entry keeps one set of metrics per font, and TextWidth fills in character
 * advances as they are first needed.
 */
#include "treedraw/ui/qt_tree_canvas.h"

#include <cstring>

namespace zova {

// Red is the lowest byte: 0x00FF0000 gives QColor(0, 0, 255), blue.
QColor ToQColor(TGraphicsColor Color) {
  const TGraphicsColor rgb = ColorToRGB(Color);
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>((rgb >> 16) & 0xFF));
}

QPen ToQPen(const TTreePen& Pen) {
  QPen pen(ToQColor(Pen.Color));
  // Width 0 is Qt's thinnest line, one pixel at any scale.
  pen.setWidth(Pen.Width < 0 ? 0 : Pen.Width);
  switch (Pen.Style) {
    case psDash:
      pen.setStyle(Qt::DashLine);
      break;
    case psDot:
      pen.setStyle(Qt::DotLine);
      break;
    case psDashDot:
      pen.setStyle(Qt::DashDotLine);
      break;
    case psDashDotDot:
      pen.setStyle(Qt::DashDotDotLine);
      break;
    case psClear:
      pen.setStyle(Qt::NoPen);
      break;
    default:
      pen.setStyle(Qt::SolidLine);
      break;
  }
  switch (Pen.EndCap) {
    case pecRound:
      pen.setCapStyle(Qt::RoundCap);
      break;
    case pecSquare:
      pen.setCapStyle(Qt::SquareCap);
      break;
    case pecFlat:
      pen.setCapStyle(Qt::FlatCap);
      break;
  }
  switch (Pen.JoinStyle) {
    case pjsRound:
      pen.setJoinStyle(Qt::RoundJoin);
      break;
    case pjsBevel:
      pen.setJoinStyle(Qt::BevelJoin);
      break;
    case pjsMiter:
      pen.setJoinStyle(Qt::MiterJoin);
      break;
  }
  return pen;
}

QBrush ToQBrush(const TTreeBrush& Brush) {
  const QColor c = ToQColor(Brush.Color);
  switch (Brush.Style) {
    case bsSolid:
      return QBrush(c, Qt::SolidPattern);
    case bsHorizontal:
      return QBrush(c, Qt::HorPattern);
    case bsVertical:
      return QBrush(c, Qt::VerPattern);
    case bsFDiagonal:
      return QBrush(c, Qt::FDiagPattern);
    case bsBDiagonal:
      return QBrush(c, Qt::BDiagPattern);
    case bsCross:
      return QBrush(c, Qt::CrossPattern);
    case bsDiagCross:
      return QBrush(c, Qt::DiagCrossPattern);
    // A clear brush ends up here and fills nothing.
    default:
      return QBrush(Qt::NoBrush);
  }
}

QString ScreenFontFamily(const std::string& Name) {
  if (Name.empty() || Name == "Arial" || Name == "default") return QStringLiteral("Liberation Sans");
  return QString::fromStdString(Name);
}

QFont ToQFont(const TTreeFont& Font) {
  QFont f(ScreenFontFamily(Font.Name));
  f.setPixelSize(std::max(1, Font.AbsHeight()));
  f.setBold(Font.Style.Contains(fsBold));
  f.setItalic(Font.Style.Contains(fsItalic));
  f.setUnderline(Font.Style.Contains(fsUnderline));
  f.setStrikeOut(Font.Style.Contains(fsStrikeOut));
  f.setKerning(false);
  return f;
}

// The key leaves out the colour, which does not affect sizes, so fonts differing in colour alone
// share an entry. Entries are not dropped while the measurer lives, so references handed out by
// Metrics stay valid.
TQtTextMeasurer::TFontEntry& TQtTextMeasurer::Entry(const TTreeFont& Font) {
  uint8_t styles = 0;
  // Packs the styles into one byte, with each style's enumerator as its bit position.
  for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    if (Font.Style.Contains(s)) styles = static_cast<uint8_t>(styles | (1u << s));
  const TKey key{Font.Name, Font.AbsHeight(), styles};
  auto it = FCache.find(key);
  if (it == FCache.end()) it = FCache.emplace(key, std::make_unique<TFontEntry>(ToQFont(Font))).first;
  return *it->second;
}

const QFontMetrics& TQtTextMeasurer::Metrics(const TTreeFont& Font) { return Entry(Font).Metrics; }

int32_t TQtTextMeasurer::TextWidth(const TTreeFont& Font, std::string_view Text) {
  TFontEntry& e = Entry(Font);
  bool simple = true;
  for (size_t i = 0; i < Text.size() && simple; ++i) {
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    // Anything outside printable ASCII, or an f followed by f, i or l, needs shaping: "office" is
    // shaped, "tree" is summed.
    simple = c >= 32 && c < 127 && !(c == 'f' && i + 1 < Text.size() && std::strchr("fil", Text[i + 1]));
  }
  if (!simple) return e.Metrics.horizontalAdvance(QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())));
  qreal width = 0;
  for (unsigned char c : Text) {
    qreal& a = e.Advances[c];
    // -1 marks an advance not measured yet. The test above keeps c below 127, within the 128
    // slots.
    if (a < 0) a = e.Exact.horizontalAdvance(QChar(c));
    width += a;
  }
  // Rounding the sum once keeps errors from adding up: three advances of 6.4 give 19, not 18.
  return qRound(width);
}

// The height depends on the font alone, so empty text has it too.
int32_t TQtTextMeasurer::TextHeight(const TTreeFont& Font, std::string_view /*Text*/) {
  return Entry(Font).Metrics.height();
}

}  // namespace zova
