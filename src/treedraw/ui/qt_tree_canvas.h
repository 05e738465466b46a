#pragma once
// The tree drawing's pens, brushes, fonts and colours as Qt objects, and the
// text measurer over Qt's font metrics.
//
// Fonts: the drawing's fonts name "Arial" (and the class library's "default")
// and the screen shows them as Liberation Sans, which has Arial's metrics
// and is installed with the program's packages; other names are passed on.
// A font's pixel size is the absolute value of its height, so what the
// layout measured is what the painter draws. Colours are 0x00BBGGRR.
// User-interface thread only.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPen>
#include <array>
#include <map>
#include <memory>
#include <tuple>

#include "treedraw/canvas_state.h"
#include "treedraw/text_measurer.h"

namespace zova {

QColor ToQColor(TGraphicsColor Color);
QPen ToQPen(const TTreePen& Pen);
QBrush ToQBrush(const TTreeBrush& Brush);
QFont ToQFont(const TTreeFont& Font);
// The family a font name is shown in ("Liberation Sans" for "Arial").
QString ScreenFontFamily(const std::string& Name);

// Plain ASCII text without ligature pairs is measured as the sum of its
// characters' advances (kerning is off in the fonts drawn), which is what
// shaping gives, without shaping every taxon name of a large tree; other
// text is shaped.
class TQtTextMeasurer : public ITextMeasurer {
 public:
  int32_t TextWidth(const TTreeFont& Font, std::string_view Text) override;
  int32_t TextHeight(const TTreeFont& Font, std::string_view Text) override;
  const QFontMetrics& Metrics(const TTreeFont& Font);

 private:
  struct TFontEntry {
    explicit TFontEntry(const QFont& F) : Metrics(F), Exact(F) { Advances.fill(-1); }
    QFontMetrics Metrics;
    QFontMetricsF Exact;
    std::array<qreal, 128> Advances;
  };
  TFontEntry& Entry(const TTreeFont& Font);
  using TKey = std::tuple<std::string, int32_t, uint8_t>;
  std::map<TKey, std::unique_ptr<TFontEntry>> FCache;
};

}  // namespace zova
