// The tree drawing control on Qt, offscreen: pixels where the layout puts
// branches, ink inside label boxes that do not overlap, one golden image per
// style (compared with ImageMagick's "compare -metric AE" and a fuzz), the
// scroll bars, partial painting of large trees, and a failing label reported
// after the paint.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../treedraw/treedraw_test_support.h"
#include "common/errors.h"
#include "platform/recording_dialogs.h"
#include "scratch_dir.h"
#include "treedraw/tree_drawing_load.h"
#include "treedraw/tree_walk.h"
#include "treedraw/ui/tree_custom_control.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

const std::string FixtureDir = std::string(ZOVA_TEST_DATA_DIR) + "/treedraw";

// A dark pixel within Radius of (X, Y).
bool InkNear(const QImage& Image, int32_t X, int32_t Y, int32_t Radius = 1) {
  for (int32_t dy = -Radius; dy <= Radius; ++dy)
    for (int32_t dx = -Radius; dx <= Radius; ++dx) {
      const QPoint p(X + dx, Y + dy);
      // The bounds are tested first because a pixel may only be read inside the image. A point off
      // the picture counts as having no ink.
      if (Image.rect().contains(p) && qGray(Image.pixel(p)) < 128) return true;
    }
  return false;
}

// One drawing style: Name also gives the golden image its file name, and Tree and Branch are what
// the control is set to.
struct TStyleCase {
  const char* Name;
  TTreeStyle Tree;
  TBranchStyle Branch;
};
// The first three entries are the traditional tree in its three branch styles. The support and
// length test picks them by position, so a new entry belongs at the end.
const TStyleCase Styles[] = {{"traditional", tsTraditional, bsRectangular},
                             {"curved", tsTraditional, bsCurved},
                             {"straight", tsTraditional, bsStraight},
                             {"radiation", tsRadiation, bsRectangular},
                             {"circle", tsCircle, bsRectangular}};

// Records where names were written, then draws them as the bitmap renderer does.
class TTextSpy : public TBitmapTreeRenderer {
 public:
  using TBitmapTreeRenderer::TBitmapTreeRenderer;
  // The box of a text starts at (X, Y), its top left corner, and is as wide and high as the font's
  // metrics say. It is not turned with the text; Orientation keeps the font's angle beside it.
  struct TText {
    QRect Box;
    std::string Text;
    int32_t Orientation;
  };
  // Nothing empties this list, so a second paint would add every text again. The exact counts in
  // the tests rely on a single paint.
  std::vector<TText> Texts;
  TQtTextMeasurer Measurer;
  void MTextOut(int32_t X, int32_t Y, const std::string& Text, int32_t Angle) override {
    const QFontMetrics& m = Measurer.Metrics(Canvas()->Font);
    Texts.push_back(
        {QRect(X, Y, m.horizontalAdvance(QString::fromStdString(Text)), m.height()), Text, Canvas()->Font.Orientation});
    // The drawing itself must still happen, since a test also looks for ink in the recorded boxes.
    TBitmapTreeRenderer::MTextOut(X, Y, Text, Angle);
  }
};

TEST(TreeControl, BranchesAreInkedWhereTheLayoutPutsThem) {
  for (const TStyleCase& s : Styles) {
    SCOPED_TRACE(s.Name);
    TTreeCustomControl c;
    c.SetPixelsPerOTU(24);
    test::LoadNewick(c, test::WoodmouseNewick(), false);
    c.SetTreeStyle(s.Tree);
    c.SetBranchStyle(s.Branch);
    c.Refresh();
    const QImage image = c.RenderImage();
    // Node positions leave out the margins, so these are added to get from the layout to a pixel
    // of the image.
    const int32_t lm = c.GetLeftMargin(), tm = c.GetTopMargin();
    int32_t checked = 0;
    for (int32_t i = 1; i <= c.GetNoOfNodes(); ++i) {
      TpNode n = c.GetNode(i);
      // The root has no parent to draw a branch from, and a hidden node is not expected to show
      // one.
      if (n == c.Root() || n->Hidden) continue;
      const TPoint a = n->Anc->Position;
      const TPoint p = n->Position;
      int32_t x;
      int32_t y;
      if (s.Tree == tsTraditional && s.Branch == bsRectangular) {
        // A rectangular branch runs level at its node's height, so its middle is a good place to
        // look. With the parent at X 10 and the node at X 50 the test looks at X 30, on the node's
        // Y.
        if (p.X - a.X < 4) continue;  // no horizontal part to see
        x = (a.X + p.X) / 2;
        y = p.Y;
      } else if (s.Tree == tsCircle) {
        // In the circle the branch runs outwards at the node's own angle, from the parent's radius
        // to the node's. Radii of 40 and 60 put the point at radius 50.
        const double r = (n->Radius + n->Anc->Radius) / 2;
        if (n->Radius - n->Anc->Radius < 6) continue;
        x = c.CenterX() + static_cast<int32_t>(std::lround(r * std::cos(n->Angle)));
        // Subtracted because Y grows downwards in the image, while the angle turns upwards.
        y = c.CenterY() - static_cast<int32_t>(std::lround(r * std::sin(n->Angle)));
      } else if (s.Branch == bsCurved) {
        x = p.X;  // a curve ends at its node
        y = p.Y;
      } else {
        // Straight branches, the radiation tree's among them, are looked at halfway between parent
        // and node. Those shorter than 6 pixels are left out.
        if (std::hypot(p.X - a.X, p.Y - a.Y) < 6) continue;
        x = (a.X + p.X) / 2;
        y = (a.Y + p.Y) / 2;
      }
      EXPECT_TRUE(InkNear(image, lm + x, tm + y)) << "node " << i;
      ++checked;
    }
    // The loop skips short branches; this keeps it from passing because it skipped nearly all of
    // them.
    EXPECT_GT(checked, 10);
  }
}

TEST(TreeControl, NameBoxesHoldInkAndDoNotOverlap) {
  TTreeCustomControl c;
  c.SetPixelsPerOTU(24);
  test::LoadNewick(c, test::WoodmouseNewick(), false);
  auto spy = std::make_unique<TTextSpy>(&c.Canvas());
  // The control takes ownership of the spy, so a plain pointer is kept to read the texts. It holds
  // as long as the control keeps this renderer.
  TTextSpy* texts = spy.get();
  c.InstallRenderer(tdtCanvas, std::move(spy));
  c.ShowScale = false;
  c.Refresh();
  const QImage image = c.RenderImage();
  std::vector<QRect> names;
  // The fifteen woodmouse names are told from any other text by the "No" they contain.
  for (const auto& t : texts->Texts)
    if (t.Text.find("No") != std::string::npos) names.push_back(t.Box);
  ASSERT_EQ(names.size(), 15u);
  for (size_t i = 0; i < names.size(); ++i) {
    int32_t ink = 0;
    for (int32_t y = names[i].top(); y <= names[i].bottom(); ++y)
      for (int32_t x = names[i].left(); x <= names[i].right(); ++x)
        ink += image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    // Every box must hold more than 20 dark pixels, so a name that was recorded but painted
    // elsewhere, or not at all, fails.
    EXPECT_GT(ink, 20) << i;
    // Starting at i + 1 compares each pair once and never a box with itself.
    for (size_t j = i + 1; j < names.size(); ++j) EXPECT_FALSE(names[i].intersects(names[j])) << i << " " << j;
  }
}

// Support values and branch lengths of a crowded 36-taxon consensus, in real
// fonts: no length box meets a support box or another length box (lengths
// that do not fit are left out).
TEST(TreeControl, BranchLengthsKeepOffSupportValuesInEveryBranchStyle) {
  std::ifstream in(FixtureDir + "/bootstrap36.nwk");
  std::string newick;
  // Only the first line is read, so the fixture must hold its whole tree on one line.
  ASSERT_TRUE(std::getline(in, newick));
  for (const TStyleCase& s : {Styles[0], Styles[1], Styles[2]}) {
    SCOPED_TRACE(s.Name);
    TTreeCustomControl c;
    c.SetPixelsPerOTU(24);
    test::LoadNewick(c, newick, false);
    auto spy = std::make_unique<TTextSpy>(&c.Canvas());
    TTextSpy* texts = spy.get();
    c.InstallRenderer(tdtCanvas, std::move(spy));
    c.SetBranchStyle(s.Branch);
    c.SetShowStats(true);
    c.SetShowBLen(true);
    c.BLenDecimals = 3;
    // A number with a decimal point on the scale would be taken for a branch length below.
    c.ShowScale = false;
    c.Refresh();
    const QImage image = c.RenderImage();
    if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR"))
      image.save(QString(dir) + "/support_and_lengths_" + s.Name + ".png");
    std::vector<QRect> support, lengths;
    for (const auto& t : texts->Texts) {
      // The texts are sorted by their look: with three decimals a length has a point, as in 0.012,
      // while a support value such as 87 starts with a digit and has none. Taxon names must
      // therefore contain no point and start with no digit. The cast keeps isdigit defined for
      // bytes above 127.
      if (t.Text.find('.') != std::string::npos)
        lengths.push_back(t.Box);
      else if (!t.Text.empty() && std::isdigit(static_cast<unsigned char>(t.Text[0])))
        support.push_back(t.Box);
    }
    // An unrooted, fully resolved tree of n taxa has n - 3 inner branches: 36 - 3 = 33, one
    // support value each.
    EXPECT_EQ(support.size(), 33u);
    // A lower bound only, because lengths without room are not drawn.
    EXPECT_GT(lengths.size(), 35u);
    for (size_t i = 0; i < lengths.size(); ++i) {
      for (const QRect& b : support) EXPECT_FALSE(lengths[i].intersects(b)) << i;
      for (size_t j = i + 1; j < lengths.size(); ++j) EXPECT_FALSE(lengths[i].intersects(lengths[j])) << i << " " << j;
    }
  }
}

// What ImageMagick's compare finds: the number of pixels that differ by more
// than the fuzz. A run that fails (exit status 2 and up, a crash, a time-out)
// or prints no number is a failure, never "no difference".
struct TPixelComparison {
  // Tells a missing tool, which the caller passes over, from a run that went wrong, where
  // Installed is true and Ok stays false.
  bool Installed = false;
  bool Ok = false;
  int64_t Differing = 0;
  std::string Detail;  // what went wrong
};

// Runs compare on two image files and turns its output into a result with three outcomes: not
// installed, failed with Detail filled in, or a count in Differing.
TPixelComparison DifferingPixels(const std::string& A, const std::string& B) {
  TPixelComparison r;
  const QString compare = QStandardPaths::findExecutable("compare");
  if (compare.isEmpty()) return r;
  r.Installed = true;
  QProcess p;
  // The "null:" output throws the difference picture away; only the count is wanted. The fuzz lets
  // a pixel differ by a tenth of the range before it counts.
  p.start(compare, {"-metric", "AE", "-fuzz", "10%", QString::fromStdString(A), QString::fromStdString(B), "null:"});
  const bool finished = p.waitForFinished(30000);
  // Compare writes the metric to standard error, not to standard output.
  const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
  // 0: alike, 1: different; both print the count (a large one in the form 1.2e+06).
  bool number = false;
  // Some versions add a second figure in brackets, so only the first word is read: "12 (0.001)"
  // gives 12. Splitting an empty text still yields one empty entry, so front() is valid and the
  // conversion then clears number.
  const double count = err.split(' ').front().toDouble(&number);
  if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1 || !number) {
    r.Detail = "compare " + std::string(finished ? "exited with " + std::to_string(p.exitCode()) : "did not finish") +
               ": " + err.toStdString();
    return r;
  }
  r.Ok = true;
  r.Differing = static_cast<int64_t>(count);
  return r;
}

TEST(TreeControl, EachStyleMatchesItsGoldenImage) {
  test::TTempDir dir;
  bool compared = false;
  for (const TStyleCase& s : Styles) {
    SCOPED_TRACE(s.Name);
    TTreeCustomControl c;
    c.SetPixelsPerOTU(24);
    test::LoadNewick(c, test::WoodmouseNewick(), false);
    c.SetTreeStyle(s.Tree);
    c.SetBranchStyle(s.Branch);
    c.Refresh();
    const QImage image = c.RenderImage();
    const std::string golden = FixtureDir + "/golden/" + s.Name + ".png";
    // In this mode the goldens are written anew and nothing is compared.
    if (qEnvironmentVariableIsSet("ZOVA_UPDATE_GOLDENS")) {
      ASSERT_TRUE(image.save(QString::fromStdString(golden)));
      continue;
    }
    const std::string actual = dir / (std::string(s.Name) + ".png");
    ASSERT_TRUE(image.save(QString::fromStdString(actual)));
    const QImage expected(QString::fromStdString(golden));
    ASSERT_FALSE(expected.isNull()) << golden;
    // The sizes must agree before the pixels can be counted. This check and the loading above run
    // even without ImageMagick.
    ASSERT_EQ(expected.size(), image.size());
    // Without ImageMagick only the pixel comparison is left out.
    const TPixelComparison pixels = DifferingPixels(golden, actual);
    // Goes on to the next style rather than leaving the test, so the remaining goldens are still
    // loaded and measured.
    if (!pixels.Installed) continue;
    compared = true;
    // A failed run must not pass as zero differing pixels. The allowance below is one pixel in
    // 500: a picture of 600 x 400 may differ in 480.
    ASSERT_TRUE(pixels.Ok) << pixels.Detail;
    // Antialiased text may differ by a few pixels between font renderers.
    EXPECT_LE(pixels.Differing, image.width() * image.height() / 500) << actual;
  }
  // Skipped only if no style at all was compared; a run that updates the goldens compares nothing
  // on purpose.
  if (!compared && !qEnvironmentVariableIsSet("ZOVA_UPDATE_GOLDENS"))
    GTEST_SKIP() << "ImageMagick's compare is not installed (Debian package imagemagick): the pixels were not compared";
}

TEST(TreeControl, ScrollBarsCoverTheDrawingAndScrollByLineSteps) {
  TTreeCustomControl c;
  c.resize(300, 200);
  c.show();
  // Lets the show take effect, so that the viewport has its real size when the scroll ranges are
  // worked out.
  QCoreApplication::processEvents();
  c.SetPixelsPerOTU(24);
  test::LoadNewick(c, test::WoodmouseNewick(), false);
  c.Refresh();
  QScrollBar* v = c.verticalScrollBar();
  // At its maximum the bar shows the lower edge of the drawing at the bottom of the viewport: a
  // box 500 high in a viewport of 200 scrolls to 300.
  EXPECT_EQ(v->maximum(), c.BoxHeight() - c.viewport()->height());
  EXPECT_EQ(v->pageStep(), c.viewport()->height());
  // One line step is 9 pixels, and the bar and the control must agree on it.
  v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(c.ScrollY(), 9);
  EXPECT_EQ(v->value(), 9);
  v->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(c.ScrollY(), c.BoxHeight() - c.viewport()->height());
  int32_t dx = 0, dy = -40;
  c.ScrollBy(dx, dy);
  // The other direction: scrolling through the control has to move the bar as well.
  EXPECT_EQ(v->value(), c.ScrollY());
}

TEST(TreeControl, LargeTreesPaintOnlyTheVisiblePart) {
  std::string newick = "t1:1";
  // Wraps the tree once per tip, giving a ladder: i = 2 makes (t1:1,t2:1):0.01, and i = 3 puts
  // that beside t3. The result has 2000 tips, far more than fit in the window.
  for (int32_t i = 2; i <= 2000; ++i) newick = "(" + newick + ",t" + std::to_string(i) + ":1):0.01";
  TTreeCustomControl c;
  c.resize(400, 300);
  c.show();
  QCoreApplication::processEvents();
  test::LoadNewick(c, newick + ";", true);
  c.Refresh();
  QImage image(c.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  c.PaintOnto(painter, QRect(QPoint(0, 0), c.viewport()->size()));
  // The tree has 2000 tips, so a paint that did not clip to the visible part would go far beyond
  // this.
  EXPECT_LT(c.NumNodesDrawn(), 200);
  // Looks on the branch of node 1, five pixels before its end, to show that the visible part
  // really was painted.
  EXPECT_TRUE(
      InkNear(image, c.GetLeftMargin() + c.GetNode(1)->Position.X - 5, c.GetTopMargin() + c.GetNode(1)->Position.Y));
}

// Measures like the real one until Fail is set; then asking for the height of a text that starts
// with "bad" throws.
class TFailingQtMeasurer : public TQtTextMeasurer {
 public:
  bool Fail = false;
  int32_t TextHeight(const TTreeFont& Font, std::string_view Text) override {
    if (Fail && Text.starts_with("bad")) throw EZovaError("cannot shape " + std::string(Text));
    return TQtTextMeasurer::TextHeight(Font, Text);
  }
};

TEST(TreeControl, AFailingLabelIsReportedOnceAfterThePaint) {
  TScopedRecordingDialogs dialogs;
  // Declared before the control, and so destroyed after it, because the control is given only a
  // pointer to it.
  TFailingQtMeasurer measurer;
  TTreeCustomControl c;
  c.SetTextMeasurer(&measurer);
  test::LoadNewick(c, "((bad1:1,ok:1):1,(bad2:1,fine:1):1);", true);
  c.Refresh();
  // Set after the layout, so that the first failure comes from the paint and not from Refresh.
  measurer.Fail = true;
  (void)c.grab();
  EXPECT_TRUE(dialogs.Shown().empty());  // nothing inside the paint
  // The report waits in the event queue until here. The tree is then painted again to see whether
  // the same failure is reported twice.
  QCoreApplication::processEvents();
  (void)c.grab();
  QCoreApplication::processEvents();
  // Two failing labels and two paints give one message, the one for the first label, bad1.
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg,
            "cannot shape bad1; DrawOTUName has encountered an error, please report this to ZOVA's authors");
}

TEST(TreeControl, NameWidthsEqualTheShapedWidths) {
  TQtTextMeasurer measurer;
  for (const TTreeFont& font : {TTreeFont("Arial", 12), TTreeFont("Arial", 9), TTreeFont("DejaVu Sans", 11)}) {
    const QFontMetrics shaped(ToQFont(font));
    // The texts include cases where adding up single characters can go wrong: a letter of two
    // bytes, a ligature in "office", kerning in "W.A.V.E.", and a trailing space that has to
    // count.
    for (const char* text :
         {"No0906S", "Taxon_12345 ", "Homo sapiens", "(17) a_b", "office", "M\xc3\xbcller", "W.A.V.E. 0.05"}) {
      EXPECT_EQ(measurer.TextWidth(font, text), shaped.horizontalAdvance(QString::fromUtf8(text)))
          << text << " " << font.Name;
    }
  }
}

TEST(TreeControl, RenderersAndTargets) {
  TTreeCustomControl c;
  c.SetTreeDrawingTarget(tdtEmf);
  EXPECT_EQ(c.GetTreeDrawingTarget(), tdtEmf);
  EXPECT_NE(dynamic_cast<TEmfTreeRenderer*>(c.Renderer()), nullptr);
  // Choosing the target already in use is allowed.
  c.SetTreeDrawingTarget(tdtEmf);
  // The value 9 is no known target. The refusal must leave the earlier target in place, as the
  // next line checks.
  EXPECT_THROW(c.SetTreeDrawingTarget(static_cast<TTreeDrawingTarget>(9)), EZovaError);
  EXPECT_EQ(c.GetTreeDrawingTarget(), tdtEmf);
  c.SetTreeDrawingTarget(tdtCanvas);
  EXPECT_GE(c.GetDPIRatio(), 1.0);
  EXPECT_EQ(c.GetPixelFormat(QRect(0, 0, 100, 100)), pfDevice);
}

}  // namespace
}  // namespace zova
