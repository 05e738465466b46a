// Golden images of the time-tree drawing: calibration marks (the focused
// node filled green, a selected calibration open blue, an unselected one
// grey), node-height error bars, the time axis and the sampling-date axis
// of a small clock tree, painted offscreen as the screen paints them.
// Text is drawn as a bar where it stands (its place, width and colour, not
// its glyphs), so that font rasterizing cannot move a pixel; what the text
// says is checked by the drawing's own tests. Two pictures agree when every pixel of each
// has a pixel of nearly the same colour at most one pixel away in the
// other, but for a dozen; each feature must also change the picture of the
// plain tree, so a golden image never passes by being blank.
//
// ZOVA_WRITE_FIXTURES=1 rewrites the pictures in
// tests/fixtures/treedraw/time_tree_*.png (look at them before keeping).

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "treedraw/ui/bitmap_tree_renderer.h"
#include "treedraw/ui/qt_tree_canvas.h"
#include "treedraw/ui/tree_box.h"
#include "trees/tree_list.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

// Writes a text as a bar of its colour along its baseline, as wide as the
// text: where a label goes, how wide it is and its colour stay in the
// picture, the glyphs do not.
class TTimeTreeImageRenderer : public TBitmapTreeRenderer {
 public:
  using TBitmapTreeRenderer::TBitmapTreeRenderer;
  void MTextOut(int32_t X, int32_t Y, const std::string& Text, int32_t) override {
    if (!Painter() || !Canvas() || Canvas()->Font.Orientation != 0) return;
    const QFontMetrics metrics(ToQFont(Canvas()->Font));
    const int width = metrics.horizontalAdvance(QString::fromStdString(Text));
    Painter()->fillRect(QRect(X, Y + metrics.ascent() - 2, width, 2), ToQColor(Canvas()->Font.Color));
  }
};

// A clock tree of six taxa, 0.3 substitutions deep, 1 substitution per
// 2000 time units, as the time-tree tab sets up its box.
struct TTimeTreeImageBox {
  TTreeBox Box{nullptr, tttVelocronTree};
  TTimeTreeImageBox() {
    Box.InstallRenderer(tdtCanvas, std::make_unique<TTimeTreeImageRenderer>(&Box.Canvas()));
    auto list = std::make_unique<TTreeList>();
    EXPECT_TRUE(
        list->ImportFromNewick("((((a:0.05,b:0.05):0.1,c:0.15):0.1,(d:0.1,e:0.1):0.15):0.05,f:0.3);"));
    EXPECT_TRUE(Box.SetTreeList(std::move(list), true));
    Box.SetPixelsPerOTU(30);
    Box.SetTreeWidth(300);
    Box.ShowRoot = false;
    Box.IsRooted = true;
    Box.ForceLinearized = true;
    Box.IsLinearized = true;
    Box.SetIsTimes(true);
    Box.ShowScale = false;
    Box.ShowTimeScale = false;
    Box.SetTimeFactor(2000);
  }
  int32_t Inner(int32_t k) const { return Box.NoOfOTUs() + k; }
  QImage Paint() {
    Box.Refresh();
    const TRect area = Box.GetDrawingArea();
    const int w = std::max(area.Right, Box.BoxWidth()) + 20, h = std::max(area.Bottom, Box.BoxHeight()) + 20;
    Box.resize(w + 40, h + 40);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Box.PaintOnto(painter, QRect(0, 0, image.width(), image.height()));
    return image;
  }
};

bool TimeTreeImageNear(QRgb A, QRgb B) {
  constexpr int Tolerance = 60;
  return std::abs(qRed(A) - qRed(B)) <= Tolerance && std::abs(qGreen(A) - qGreen(B)) <= Tolerance &&
         std::abs(qBlue(A) - qBlue(B)) <= Tolerance;
}

// Pixels of A with no near colour within one pixel in B.
int TimeTreeImageMisses(const QImage& A, const QImage& B) {
  int misses = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) {
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int u = x + dx;
          const int v = y + dy;
          found = u >= 0 && v >= 0 && u < B.width() && v < B.height() && TimeTreeImageNear(A.pixel(x, y), B.pixel(u, v));
        }
      if (!found) ++misses;
    }
  return misses;
}

int TimeTreeImageDifferentPixels(const QImage& A, const QImage& B) {
  if (A.size() != B.size()) return A.width() * A.height();
  int n = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) n += A.pixel(x, y) != B.pixel(x, y);
  return n;
}

struct TTimeTreeImageCase {
  const char* Name;
  std::function<void(TTimeTreeImageBox&)> SetUp;
};

const TTimeTreeImageCase TimeTreeImageCases[] = {
    {"time_tree_marks",
     [](TTimeTreeImageBox& t) {
       const int32_t focused = t.Inner(1), selected = t.Inner(2), unselected = t.Inner(4);
       t.Box.CalibrationFunc = [=](int32_t Node, double& Min, double& Max, bool& Selected) {
         Min = Max = 1;
         Selected = Node != unselected;
         return Node == focused || Node == selected || Node == unselected;
       };
       t.Box.SetCalibratedNodeIndices(std::vector<int32_t>{focused, selected, unselected});
       // Their bounds beside them, blue or grey while they are edited.
       t.Box.SetShowCalibrationTimes(true);
       t.Box.SetIsDoingCalibrations(true);
       t.Box.ShowCalibratedNodeMarkers = true;
       t.Box.FocusOnNode(focused);
     }},
    {"time_tree_error_bars",
     [](TTimeTreeImageBox& t) {
       // Each bar reaches a fifth of the node's height up and a tenth down.
       t.Box.HeightErrBarProc = [&t](int32_t Node, double& Upper, double& Lower) {
         const double h = t.Box.GetNode(Node)->Height;
         Upper = h / 5;
         Lower = h / 10;
       };
       t.Box.ShowHeightErrBar = true;
       // The times go below the bars.
       t.Box.DivTimeFunc = [&t](int32_t Node) { return 2000 * t.Box.GetNode(Node)->Height; };
       t.Box.ShowDivergenceTimes = true;
     }},
    {"time_tree_time_scale", [](TTimeTreeImageBox& t) { t.Box.ShowTimeScale = true; }},
    {"time_tree_date_scale",
     [](TTimeTreeImageBox& t) {
       t.Box.IsSamplingTimes = true;
       t.Box.LatestSampleTime = 2020.5L;
       t.Box.SetLatestTime(2020.5);
       t.Box.ShowTimeScale = true;
       t.Box.ShowSamplingTimeScale = true;
     }},
};

TEST(TimeTreeImages, MarksBarsAndScalesMatchTheirGoldenImages) {
  const bool write = std::getenv("ZOVA_WRITE_FIXTURES") != nullptr;
  TTimeTreeImageBox plain;
  const QImage without = plain.Paint();
  for (const TTimeTreeImageCase& c : TimeTreeImageCases) {
    SCOPED_TRACE(c.Name);
    TTimeTreeImageBox t;
    c.SetUp(t);
    const QImage image = t.Paint();
    EXPECT_GT(TimeTreeImageDifferentPixels(image, without), 30) << "the feature drew nothing";
    const QString file = QString::fromStdString(std::string(ZOVA_TEST_DATA_DIR) + "/treedraw/" + c.Name + ".png");
    if (write) {
      image.save(file);
      continue;
    }
    const QImage golden(file);
    ASSERT_FALSE(golden.isNull()) << file.toStdString();
    ASSERT_LE(std::abs(golden.width() - image.width()), 2);
    ASSERT_LE(std::abs(golden.height() - image.height()), 2);
    const QImage g = golden.convertToFormat(QImage::Format_RGB32);
    // A mark filled in another colour is some 100 pixels.
    constexpr int allowed = 12;
    EXPECT_LE(TimeTreeImageMisses(image, g), allowed);
    EXPECT_LE(TimeTreeImageMisses(g, image), allowed);
  }
}

}  // namespace
}  // namespace zova
