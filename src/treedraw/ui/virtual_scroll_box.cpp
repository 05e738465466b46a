/*
 * Connects the scroll state to a Qt viewport and its two scroll bars, and adds offscreen images,
 * mouse dragging and arrow keys on top. A bar action goes through BarAction to the state's
 * HandleScrollMessage, which moves the box and calls back into the overrides here to shift the
 * viewport and set the bar. Box positions are in pixels while bar values are scaled by
 * FScrollFactor. FSettingBars marks the box's own writes to a bar, so that they are not taken for
 * user actions.
 */
#include "treedraw/ui/virtual_scroll_box.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "common/error_handling.h"
#include "common/errors.h"
#include "platform/dialogs.h"

namespace zova {

TVirtualScrollBox::TVirtualScrollBox(QWidget* Parent) : QAbstractScrollArea(Parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Qt does not clear the viewport beforehand, so paintEvent has to cover it: OnVirtualPaint for
  // the box, PaintOutsideBox for the rest.
  viewport()->setAutoFillBackground(false);
  for (int32_t bar : {0, 1}) {
    QScrollBar* sb = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
    connect(sb, &QAbstractSlider::actionTriggered, this, [this, bar](int Action) { BarAction(bar, Action); });
    // Letting go of the thumb moves nothing; scEndScroll just asks for a repaint.
    connect(sb, &QAbstractSlider::sliderReleased, this, [this, bar] { HandleScrollMessage(bar, scEndScroll, 0); });
  }
}

int32_t TVirtualScrollBox::ClientWidth() const { return viewport()->width(); }

int32_t TVirtualScrollBox::ClientHeight() const { return viewport()->height(); }

void TVirtualScrollBox::SetScrollBarInfo(int32_t Bar, const TScrollBarInfo& Info) {
  TVirtualScrollState::SetScrollBarInfo(Bar, Info);
  QScrollBar* sb = Bar == 0 ? horizontalScrollBar() : verticalScrollBar();
  FSettingBars = true;
  // Qt's maximum is the last start position, not the full length: a box of 1000 with a page of 300
  // gives the range 0 to 700. The range is set before the value, because Qt clamps a value to the
  // range in force.
  sb->setRange(0, std::max(0, Info.Max - Info.Page));
  sb->setPageStep(std::max(1, Info.Page));
  // The line step is scaled like the range. For a very large box it would truncate to 0, so it is
  // kept at 1 or more.
  sb->setSingleStep(std::max(1, static_cast<int>(FLineStep * static_cast<double>(FScrollFactor))));
  sb->setValue(Info.Position);
  FSettingBars = false;
}

int32_t TVirtualScrollBox::GetScrollBarPosition(int32_t Bar) const {
  return (Bar == 0 ? horizontalScrollBar() : verticalScrollBar())->value();
}

void TVirtualScrollBox::SetScrollBarPosition(int32_t Bar, int32_t Pos) {
  TVirtualScrollState::SetScrollBarPosition(Bar, Pos);
  QScrollBar* sb = Bar == 0 ? horizontalScrollBar() : verticalScrollBar();
  FSettingBars = true;
  sb->setValue(Pos);
  FSettingBars = false;
}

void TVirtualScrollBox::ScrollWindowBy(int32_t DX, int32_t DY) { viewport()->scroll(DX, DY); }

void TVirtualScrollBox::Invalidate() { viewport()->update(); }

// Repaints are queued and merged by Qt; painting at once inside a scroll step
// would repaint the whole window for every step.
void TVirtualScrollBox::Repaint() { viewport()->update(); }

void TVirtualScrollBox::BarAction(int32_t Bar, int Action) {
  if (FSettingBars) return;
  QScrollBar* sb = Bar == 0 ? horizontalScrollBar() : verticalScrollBar();
  // While actionTriggered is being emitted, sliderPosition already holds where Qt is about to go
  // and value() still holds the old place. A thumb drag therefore has to read its target here.
  const int32_t before = sb->sliderPosition();
  switch (Action) {
    case QAbstractSlider::SliderSingleStepAdd:
      HandleScrollMessage(Bar, scLineDown, 0);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      HandleScrollMessage(Bar, scLineUp, 0);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      HandleScrollMessage(Bar, scPageDown, 0);
      break;
    case QAbstractSlider::SliderPageStepSub:
      HandleScrollMessage(Bar, scPageUp, 0);
      break;
    case QAbstractSlider::SliderToMinimum:
      HandleScrollMessage(Bar, scTop, 0);
      break;
    case QAbstractSlider::SliderToMaximum:
      HandleScrollMessage(Bar, scBottom, 0);
      break;
    case QAbstractSlider::SliderMove:
      HandleScrollMessage(Bar, scTrack, before);
      break;
    default:
      break;
  }
  // The bar ends where the box is, whatever step Qt was about to take.
  const int32_t pos = static_cast<int32_t>((Bar == 0 ? FScrollX : FScrollY) * static_cast<double>(FScrollFactor) + 0.5);
  FSettingBars = true;
  sb->setSliderPosition(pos);
  FSettingBars = false;
}

void TVirtualScrollBox::paintEvent(QPaintEvent* Event) {
  QPainter painter(viewport());
  if (OnVirtualPaint) OnVirtualPaint(painter, Event->rect());
  PaintOutsideBox(painter, Event->rect());
}

// Cuts the client area into four strips around the box: full-width ones above and below, and ones
// of the box's height at its left and right. With a 400 x 300 client and a 200 x 100 box scrolled
// to (-100, -100), the box sits at (100, 100) and the strips are 400 x 100 above, 100 x 100 on
// each side and 400 x 100 below.
void TVirtualScrollBox::PaintOutsideBox(QPainter& Painter, const QRect& Clip) {
  const QRect box(-FScrollX, -FScrollY, FBoxWidth, FBoxHeight);
  const QColor colour = palette().color(QPalette::Window);
  const int32_t w = ClientWidth();
  const QRect parts[4] = {QRect(0, 0, w, box.top()), QRect(0, box.top(), box.left(), box.height()),
                          QRect(box.left() + box.width(), box.top(), w - box.left() - box.width(), box.height()),
                          QRect(0, box.top() + box.height(), w, ClientHeight() - box.top() - box.height())};
  for (const QRect& part : parts) {
    const QRect r = part.intersected(Clip);
    if (!r.isEmpty()) Painter.fillRect(r, colour);
  }
}

void TVirtualScrollBox::resizeEvent(QResizeEvent* Event) {
  // A new client size changes both the bar ranges and the furthest allowed position, so the
  // position is clamped again here.
  UpdateScrollBars();
  QAbstractScrollArea::resizeEvent(Event);
}

TEmfScrollbox::TEmfScrollbox(QWidget* Parent) : TVirtualScrollBox(Parent) {
  BoxPlacement = bpLeftTop;
  setFrameShape(QFrame::NoFrame);
  QPalette p = palette();
  // PaintOutsideBox fills with this palette colour, so the surroundings of the box come out white.
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  setFocusPolicy(Qt::StrongFocus);
}

TPixelFormat TEmfScrollbox::GetOptimalPixelFormat(const QRect& R) const {
  if (R.width() > 0 && R.height() > 0) {
    // Whether the size fits is found out by really allocating an image, which is freed on return.
    // An empty R skips the trial and gets pf32bit, since its area is 0.
    QImage trial(R.width(), R.height(), QImage::Format_ARGB32_Premultiplied);
    if (!trial.isNull()) return pfDevice;
  }
  return PixelFormatForLargeArea(R.width(), R.height());
}

void TEmfScrollbox::LoadFromCanvas(const QRect& R) {
  try {
    // Inside the try block because it throws for areas beyond the 4-bit limit.
    const TPixelFormat format = GetOptimalPixelFormat(R);
    QImage::Format qt = QImage::Format_ARGB32_Premultiplied;
    if (format == pf24bit) qt = QImage::Format_RGB888;
    if (format == pf16bit) qt = QImage::Format_RGB16;
    // QImage has no 4-bit format, so both small formats become 8-bit grey. pfDevice and pf32bit
    // keep the premultiplied ARGB default.
    if (format == pf8bit || format == pf4bit) qt = QImage::Format_Grayscale8;
    // An empty R still yields a 1 x 1 image; QImage would return a null one for a zero side.
    QImage image(std::max(1, R.width()), std::max(1, R.height()), qt);
    if (image.isNull()) {
      Dialogs().ShowMessage("Application limits exceeded! The tree is too large to be drawn as formatted: " +
                            PixelFormatToString(format));
      return;
    }
    image.fill(Qt::white);
    // Replaced only once the new image exists, so the early return and the exceptions above leave
    // the old one in place.
    FOffscreen = std::move(image);
    Invalidate();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error! An error occurred when loading the drawing canvas: ") +
                          UserErrorText(e));
  }
}

void TEmfScrollbox::CopyToClipboard(const QImage& Image, const QRect& R) {
  // QImage::copy takes the whole image when R is a null rectangle.
  QApplication::clipboard()->setImage(Image.copy(R));
}

void TEmfScrollbox::keyPressEvent(QKeyEvent* Event) {
  if (AllowArrowKeys) {
    int32_t dx = 0;
    int32_t dy = 0;
    switch (Event->key()) {
      case Qt::Key_Left:
        dx = -FLineStep;
        break;
      case Qt::Key_Right:
        dx = FLineStep;
        break;
      case Qt::Key_Up:
        dy = -FLineStep;
        break;
      case Qt::Key_Down:
        dy = FLineStep;
        break;
      default:
        break;
    }
    if (dx || dy) ScrollBy(dx, dy);
  }
  QAbstractScrollArea::keyPressEvent(Event);
}

void TEmfScrollbox::mousePressEvent(QMouseEvent* Event) {
  QAbstractScrollArea::mousePressEvent(Event);
  setFocus();
  if (AllowMouseDrag && Event->button() == Qt::LeftButton) {
    FDragging = true;
    FLastMouseX = static_cast<int32_t>(Event->position().x());
    FLastMouseY = static_cast<int32_t>(Event->position().y());
  }
}

void TEmfScrollbox::mouseMoveEvent(QMouseEvent* Event) {
  QAbstractScrollArea::mouseMoveEvent(Event);
  // Only a drag this box started scrolls: a press the tree took (a focus
  // hit) leaves no start point to measure from.
  if (!FDragging || !(Event->buttons() & Qt::LeftButton)) return;
  const int32_t x = static_cast<int32_t>(Event->position().x());
  const int32_t y = static_cast<int32_t>(Event->position().y());
  // Last point minus new point makes the contents follow the pointer: from x = 100 to 110, dx is
  // -10, the view goes 10 left and the contents 10 right. ScrollBy writes the clamped step back,
  // hence the non-const variables.
  int32_t dx = FLastMouseX - x;
  int32_t dy = FLastMouseY - y;
  ScrollBy(dx, dy);
  // Advances even if ScrollBy was stopped at an edge, so turning the pointer round scrolls back at
  // once.
  FLastMouseX = x;
  FLastMouseY = y;
}

void TEmfScrollbox::mouseReleaseEvent(QMouseEvent* Event) {
  QAbstractScrollArea::mouseReleaseEvent(Event);
  if (!FDragging || Event->button() != Qt::LeftButton) return;
  FDragging = false;
  // Applies whatever distance the pointer covered since the last move event.
  int32_t dx = FLastMouseX - static_cast<int32_t>(Event->position().x());
  int32_t dy = FLastMouseY - static_cast<int32_t>(Event->position().y());
  ScrollBy(dx, dy);
}

}  // namespace zova
