/*
 * Puts the tree drawing into a scrolling Qt control and carries it to screen, pictures, PDF,
 * clipboard and printer. On the screen the scroll box calls OnVirtualPaint, which lends a QPainter
 * to the bitmap renderer while Paint runs. Raster files, JPEG data, clipboard and printing all
 * start from TreeImage, whereas SaveToPDF switches the drawing target to the PDF renderer and
 * back. Mouse presses and arrow keys are offered to the drawing before the scroll box. FEditing
 * marks an in-place edit not yet applied, and FinishEditing clears it and hands the text on.
 */
#include "treedraw/ui/tree_custom_control.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/private_files.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "platform_qt/qt_image_files.h"
#include "treedraw/draw_math.h"
#include "treedraw/ui/pdf_tree_renderer.h"

namespace zova {

namespace {

// Pictures of subtrees are read with Qt's image plugins.
void InstallQtPictureDecoder() {
  // The static makes the first control install the decoder and later ones skip it.
  static const bool installed = [] {
    SetTreeImageDecoder([](const std::vector<uint8_t>& Data, TTreeImage& Image, std::string& Error) {
      QImage image;
      if (!image.loadFromData(Data.data(), static_cast<int>(Data.size()))) {
        Error = "the file holds no picture in a known format (PNG, JPEG, BMP, TIFF, GIF)";
        return false;
      }
      // Whatever the file held, pixels leave here as 32-bit ARGB, the layout the PDF renderer
      // reads them in.
      image = image.convertToFormat(QImage::Format_ARGB32);
      Image.Width = image.width();
      Image.Height = image.height();
      Image.Pixels.resize(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
      // Rows are copied one at a time through constScanLine into Pixels, which holds them without
      // gaps: row y starts at y * width.
      for (int y = 0; y < image.height(); ++y)
        std::memcpy(Image.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width()),
                    image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
      return true;
    });
    return true;
  }();
  (void)installed;
}

// Keys outside this set become tkOther, which keyPressEvent leaves to the scroll box.
TTreeKey ToTreeKey(int Key) {
  switch (Key) {
    case Qt::Key_Home:
      return tkHome;
    case Qt::Key_Left:
      return tkLeft;
    case Qt::Key_Up:
      return tkUp;
    case Qt::Key_Right:
      return tkRight;
    case Qt::Key_Down:
      return tkDown;
    default:
      return tkOther;
  }
}

}  // namespace

// Lays the full-size picture over as many pages as it needs, shifting it by one step per page;
// pages run down a column before moving right. With PW 1000 and PageWidth 725 the step is 600, so
// two columns place the left edge at 125 and at -475: the second page goes on at picture column
// 600, where the first one ended.
std::vector<TRect> FullSizePrintPlacements(int32_t PW, int32_t PH, int32_t PageWidth, int32_t PageHeight) {
  std::vector<TRect> pages;
  // The minimum of 1 keeps the divisions below defined on a page no larger than the 125 margin.
  const int32_t stepX = std::max(1, PageWidth - 125);
  const int32_t stepY = std::max(1, PageHeight - 125);
  const int32_t nx = PW / stepX;
  const int32_t ny = PH / stepY;
  for (int32_t i = 0; i <= nx; ++i)
    for (int32_t j = 0; j <= ny; ++j) {
      const int32_t left = i == 0 ? 125 : 125 - stepX * i;
      const int32_t top = j == 0 ? 125 : 125 - stepY * j;
      pages.push_back(TRect{left, top, left + PW, top + PH});
    }
  return pages;
}

// Shrinks the picture to fit and centres it, but does not enlarge it. With PW 2000 and PH 600 on a
// page of 1300 x 1800, the width needs 1000 / 2000 = 0.5 and the height 1.0. The smaller factor is
// used for both sides to keep the proportions, giving 1000 x 300 at left 150, top 750.
TRect SmallPrintPlacement(int32_t PW, int32_t PH, int32_t PageWidth, int32_t PageHeight) {
  const double sx = PW > PageWidth - 300 ? static_cast<double>(PageWidth - 300) / PW : 1.0;
  const double sy = PH > PageHeight - 300 ? static_cast<double>(PageHeight - 300) / PH : 1.0;
  const double s = std::min(sx, sy);
  const int32_t w = RoundToInt(PW * s);
  const int32_t h = RoundToInt(PH * s);
  const int32_t left = (PageWidth - w) / 2;
  const int32_t top = (PageHeight - h) / 2;
  return TRect{left, top, left + w, top + h};
}

TTreeCustomControl::TTreeCustomControl(QWidget* Parent, TTreeboxType TreeboxType)
    : TEmfScrollbox(Parent), TTreeDrawing(TreeboxType) {
  InstallQtPictureDecoder();
  // The measurer is a member of this control, and the PDF renderer gets a plain pointer to it in
  // InitRenderers, so it must outlive the renderers.
  SetTextMeasurer(&FQtMeasurer);
  InitRenderers();
  // This callback is the way from the scroll box's paint event into the drawing.
  OnVirtualPaint = [this](QPainter& Painter, const QRect& Clip) { PaintOnto(Painter, Clip); };
  setFocusPolicy(Qt::StrongFocus);
  resize(105, 105);
}

TTreeCustomControl::~TTreeCustomControl() {
  // Cuts the ways back into this object before its parts go. The edit box is a child of the
  // viewport and is destroyed later, by the base class, so its event filter has to come off now.
  // Clearing FEditing drops an unfinished edit without applying it.
  OnVirtualPaint = nullptr;
  if (FEditBox) FEditBox->removeEventFilter(this);
  FEditing = false;
  FreeRenderers();
}

// All three renderers draw from the control's one canvas, so pen, brush and font set there hold
// for whichever target is active.
void TTreeCustomControl::InitRenderers() {
  InstallRenderer(tdtCanvas, std::make_unique<TBitmapTreeRenderer>(&Canvas()));
  InstallRenderer(tdtEmf, std::make_unique<TEmfTreeRenderer>(&Canvas()));
  InstallRenderer(tdtPdf, std::make_unique<TPdfTreeRenderer>(&Canvas(), &FQtMeasurer));
}

// Null while the PDF renderer is active. The EMF renderer derives from the bitmap renderer and is
// returned as well.
TBitmapTreeRenderer* TTreeCustomControl::BitmapRenderer() const {
  return dynamic_cast<TBitmapTreeRenderer*>(Renderer());
}

// Looked up by its slot, so it is found whether or not PDF is the current target.
TPdfTreeRenderer* TTreeCustomControl::PdfRenderer() const {
  return dynamic_cast<TPdfTreeRenderer*>(FRenderers[tdtPdf].get());
}

void TTreeCustomControl::PaintOnto(QPainter& Painter, const QRect& Clip) {
  TBitmapTreeRenderer* renderer = BitmapRenderer();
  if (!renderer) return;
  // QRect::right() is one less than left + width, while the canvas rectangle ends just past the
  // last column: left 10 and width 20 give Right 30, not 29.
  Canvas().ClipRect = TRect{Clip.left(), Clip.top(), Clip.left() + Clip.width(), Clip.top() + Clip.height()};
  renderer->SetPainter(&Painter);
  Painter.setClipRect(Clip);
  try {
    Paint();
  } catch (...) {
    // The painter belongs to the caller and may be gone after this call, so the renderer must let
    // go of it on the error path too.
    renderer->SetPainter(nullptr);
    throw;
  }
  renderer->SetPainter(nullptr);
}

void TTreeCustomControl::DrawWholeTreeInto(QImage& Image) {
  // Takes the bitmap renderer from its slot rather than the current one, so it does not depend on
  // the active target. Without a loaded tree the image keeps its background.
  TBitmapTreeRenderer* renderer = dynamic_cast<TBitmapTreeRenderer*>(FRenderers[tdtCanvas].get());
  if (!renderer || !TreeLoaded()) return;
  QPainter painter(&Image);
  // A canvas of its own, clipped to the whole image rather than to the part scrolled into view.
  TTreeCanvas canvas;
  canvas.ClipRect = TRect{0, 0, Image.width(), Image.height()};
  // The earlier setting is put back on both ways out; otherwise later screen painting would also
  // go over the whole tree.
  const bool whole = PaintWholeTree();
  SetPaintWholeTree(true);
  renderer->SetPainter(&painter);
  try {
    DrawTree(canvas);
  } catch (...) {
    renderer->SetPainter(nullptr);
    SetPaintWholeTree(whole);
    throw;
  }
  renderer->SetPainter(nullptr);
  SetPaintWholeTree(whole);
}

QImage TTreeCustomControl::RenderImage() {
  const TRect area = GetDrawingArea();
  // Sides of at least 1 are needed because a QImage without area is null and cannot be painted on.
  QImage image(std::max(1, area.Right), std::max(1, area.Bottom), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  DrawWholeTreeInto(image);
  return image;
}

QImage TTreeCustomControl::TreeImage() {
  const int32_t w = std::max(1, DrawingWidth());
  const int32_t h = std::max(1, DrawingHeight());
  // Within 2 GB the device format; beyond, a narrower one, or the 2 GB
  // message when even the narrowest is too large. Trying to allocate a
  // picture that large first could succeed on paper and exhaust the memory.
  const bool fits = static_cast<int64_t>(w) * h * 4 < 2147483648LL;
  // The size is computed in 64 bits, as 30000 x 20000 pixels at 4 bytes make 2,400,000,000, past
  // both the limit and a 32-bit integer.
  const TPixelFormat format = fits ? GetPixelFormat(QRect(0, 0, w, h)) : PixelFormatForLargeArea(w, h);
  // Formats not named below are drawn in 32 bits.
  QImage::Format qt = QImage::Format_RGB32;
  if (format == pf24bit) qt = QImage::Format_RGB888;
  if (format == pf16bit || format == pf15bit) qt = QImage::Format_RGB16;
  // Qt gets one byte per pixel here, even for the 4-bit and 1-bit formats.
  if (format == pf8bit || format == pf4bit || format == pf1bit) qt = QImage::Format_Grayscale8;
  QImage image(w, h, qt);
  // QImage reports a failed allocation by being null, not by throwing.
  if (image.isNull()) throw EZovaError("The memory required to draw the image exceeds the 2 GB limit");
  image.fill(Qt::white);
  DrawWholeTreeInto(image);
  return image;
}

// Failures come out as EFileError whether drawing threw or the file could not be written. The
// control is repainted before the error is raised, so that happens in both cases.
void TTreeCustomControl::SaveRaster(const std::string& FileName, const char* Format) {
  std::string error;
  bool saved = false;
  try {
    // A picture that failed half-way never takes the place of the file of that name.
    saved = SaveImageReplacing(TreeImage(), FileName, error, Format);
  } catch (const std::exception& e) {
    error = "Unable to save the image " + FileName + ": " + UserErrorText(e);
  }
  Invalidate();
  if (!saved) throw EFileError(error);
}

// Returns true or throws; a failure does not come back as false. The same goes for the other
// raster formats below.
bool TTreeCustomControl::SaveToPNG(const std::string& FileName) {
  SaveRaster(FileName, "png");
  return true;
}

bool TTreeCustomControl::SaveToJPEG(const std::string& FileName) {
  SaveRaster(FileName, "jpeg");
  return true;
}

bool TTreeCustomControl::SaveToTIFF(const std::string& FileName) {
  SaveRaster(FileName, "tiff");
  return true;
}

bool TTreeCustomControl::SaveToBitmap(const std::string& FileName) {
  SaveRaster(FileName, "bmp");
  return true;
}

// Encodes into memory, so Data holds the bytes of a complete JPEG file, not raw pixels.
TJPEGImage TTreeCustomControl::TreeToJPEG() {
  const QImage image = TreeImage();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "jpeg");
  Invalidate();
  TJPEGImage jpeg;
  jpeg.Data.assign(bytes.begin(), bytes.end());
  return jpeg;
}

// Unlike the raster exports, this reports a failure in a message and returns false. It also
// returns false when no PDF renderer is installed.
bool TTreeCustomControl::SaveToPDF(const std::string& FileName) {
  TPdfTreeRenderer* pdf = PdfRenderer();
  if (!pdf) return false;
  ScrollTo(0, 0);
  Invalidate();
  SetPaintWholeTree(true);
  SetTreeDrawingTarget(tdtPdf);
  while (FPass.InPaint) QCoreApplication::processEvents();
  bool result = false;
  try {
    // The page is 20 units larger than the drawing each way, so a drawing of 600 x 400 gets a page
    // of 620 x 420.
    pdf->Initialize(DrawingWidth() + 20, DrawingHeight() + 20, ZovaApplicationTitle(), "ZOVA");
    DrawTree();
    pdf->SaveToFile(FileName);
    std::error_code ec;
    result = std::filesystem::exists(FileName, ec);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when generating the PDF file: ") + UserErrorText(e));
    result = false;
  }
  // Placed after the catch so that a failed export also returns to the screen renderer; PaintOnto
  // draws nothing while the PDF one is current.
  SetTreeDrawingTarget(tdtCanvas);
  SetPaintWholeTree(false);
  // Drops the bytes kept after saving, or the half-built document after an error.
  pdf->Finalize();
  Invalidate();
  return result;
}

void TTreeCustomControl::CopyImageToClipboard() {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  // Creates the box if it does not exist yet, so the focus test has something to ask; passing
  // FEditingTime keeps the current mode.
  InitEditBox(FEditingTime);
  // While the user is typing in the box, copying means its text and not the tree.
  if (FEditBox->hasFocus()) {
    FEditBox->copy();
    return;
  }
  auto data = std::make_unique<QMimeData>();
  data->setImageData(TreeImage());
  // Programs that read vector pictures get the same drawing as SVG.
  QTemporaryDir dir;
  // The SVG goes through a temporary folder, removed when dir leaves scope; by then its bytes are
  // in data.
  if (dir.isValid()) {
    const QString path = dir.filePath(QStringLiteral("tree.svg"));
    try {
      SaveToSVG(path.toStdString());
      QFile svg(path);
      if (svg.open(QIODevice::ReadOnly)) data->setData(QStringLiteral("image/svg+xml"), svg.readAll());
    } catch (const std::exception&) {
      // The picture alone still goes to the clipboard.
    }
  }
  // The clipboard takes ownership of the object, hence release.
  clipboard->setMimeData(data.release());
}

void TTreeCustomControl::Print(QPrinter& Printer) {
  // The scroll position is noted before the picture is drawn and put back afterwards.
  const int32_t sx = ScrollX();
  const int32_t sy = ScrollY();
  const QImage image = TreeImage();
  ScrollTo(sx, sy);
  QPainter painter;
  if (!painter.begin(&Printer)) throw EZovaError("The printer could not be started");
  // Turns screen pixels into printer dots so the print keeps its size on screen: 960 pixels at 96
  // per inch become 6000 dots at 600 per inch. The product is taken in 64 bits to avoid overflow.
  const int32_t pw = static_cast<int32_t>(static_cast<int64_t>(image.width()) * Printer.logicalDpiX() /
                                          std::max(1, ScreenPixelsPerInch()));
  const int32_t ph = static_cast<int32_t>(static_cast<int64_t>(image.height()) * Printer.logicalDpiY() /
                                          std::max(1, ScreenPixelsPerInch()));
  const std::vector<TRect> pages = FullSizePrintPlacements(pw, ph, Printer.width(), Printer.height());
  for (size_t k = 0; k < pages.size(); ++k) {
    // The painter starts on a first page, so a new one is needed only between placements.
    if (k > 0) Printer.newPage();
    const TRect& r = pages[k];
    painter.drawImage(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), image);
  }
  painter.end();
  FLastPrintPages = static_cast<int32_t>(pages.size());
}

// Prints on a single page: the size is worked out as in Print, then reduced by SmallPrintPlacement
// if it does not fit.
void TTreeCustomControl::PrintSmall(QPrinter& Printer) {
  const QImage image = TreeImage();
  QPainter painter;
  if (!painter.begin(&Printer)) throw EZovaError("The printer could not be started");
  const int32_t pw = static_cast<int32_t>(static_cast<int64_t>(image.width()) * Printer.logicalDpiX() /
                                          std::max(1, ScreenPixelsPerInch()));
  const int32_t ph = static_cast<int32_t>(static_cast<int64_t>(image.height()) * Printer.logicalDpiY() /
                                          std::max(1, ScreenPixelsPerInch()));
  const TRect r = SmallPrintPlacement(pw, ph, Printer.width(), Printer.height());
  painter.drawImage(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), image);
  painter.end();
  FLastPrintPages = 1;
}

// Scaling starts above 125 dots per inch: 120 still gives 1.0, while 144 gives 1.5. Without a
// screen 96 is assumed, which also gives 1.0.
double TTreeCustomControl::GetDPIRatio() const {
  const QScreen* s = screen();
  const double dpi = s ? s->logicalDotsPerInch() : 96.0;
  return dpi <= 125 ? 1.0 : dpi / 96.0;
}

void TTreeCustomControl::ReloadOffscreen() { LoadFromCanvas(QRect(0, 0, viewport()->width(), viewport()->height())); }

int32_t TTreeCustomControl::ScreenWorkAreaWidth() const {
  const QScreen* s = screen();
  // Without a screen the width is taken as practically unlimited.
  return s ? s->availableGeometry().width() : 32767;
}

int32_t TTreeCustomControl::ScreenPixelsPerInch() const { return logicalDpiX(); }

void TTreeCustomControl::ReportDrawingError(const std::string& Msg) {
  // Never a modal box inside a paint event: it is shown once the paint is over.
  QPointer<TTreeCustomControl> self(this);
  // A zero timer runs once control is back in the event loop. The hold is taken now and lives in
  // the lambda, so it lasts until the message has been closed; self guards against a control
  // deleted meanwhile.
  QTimer::singleShot(0, this, [self, Msg, Hold = TDataChangeHold()] {
    if (self) Dialogs().ShowMessage(Msg);
  });
}

// ---- mouse and keys ----

void TTreeCustomControl::mousePressEvent(QMouseEvent* Event) {
  if (FormIsClosing) return;
  if (OnMouseDown)
    OnMouseDown(Event->button(), Event->modifiers(), static_cast<int32_t>(Event->position().x()),
                static_cast<int32_t>(Event->position().y()));
  // A press outside the box ends the edit before the tree handles the press, so the new text is
  // applied before anything else is selected.
  if (FEditing && FEditBox && !FEditBox->geometry().contains(Event->position().toPoint())) FinishEditing();
  bool takeFocus = false;
  const bool base =
      MouseDownAt(static_cast<int32_t>(Event->position().x()), static_cast<int32_t>(Event->position().y()),
                  Event->button() == Qt::LeftButton, takeFocus);
  // MouseDownAt decides whether the scroll box sees the press too, and through takeFocus whether
  // the control takes the keyboard.
  if (base) TEmfScrollbox::mousePressEvent(Event);
  if (takeFocus) setFocus();
  viewport()->update();
}

void TTreeCustomControl::mouseReleaseEvent(QMouseEvent* Event) {
  if (FormIsClosing) return;
  if (OnMouseUp) {
    // The owner takes the release; a drag the press started ends with it.
    EndDrag();
    OnMouseUp(Event->button(), Event->modifiers(), static_cast<int32_t>(Event->position().x()),
              static_cast<int32_t>(Event->position().y()));
    return;
  }
  TEmfScrollbox::mouseReleaseEvent(Event);
}

void TTreeCustomControl::mouseMoveEvent(QMouseEvent* Event) {
  if (FormIsClosing) return;
  TEmfScrollbox::mouseMoveEvent(Event);
}

void TTreeCustomControl::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (FormIsClosing) return;
  DblClick();
  TEmfScrollbox::mouseDoubleClickEvent(Event);
}

void TTreeCustomControl::keyPressEvent(QKeyEvent* Event) {
  if (FormIsClosing) return;
  const bool modifier =
      (Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) !=
      Qt::NoModifier;
  const TTreeKey key = ToTreeKey(Event->key());
  // A key the drawing has used stops here; passed on, it could scroll the view as well.
  if (key != tkOther && KeyDown(key, modifier)) {
    viewport()->update();
    return;
  }
  TEmfScrollbox::keyPressEvent(Event);
}

// ---- the in-place edit box ----

void TTreeCustomControl::InitEditBox(bool ForTime) {
  // The box is created on first use and then reused for names and times alike; ForTime alone
  // decides which of the two the text is for.
  if (!FEditBox) {
    FEditBox = new QLineEdit(viewport());
    FEditBox->setObjectName(QStringLiteral("FEditBox"));
    FEditBox->setMaxLength(200);
    FEditBox->setFrame(true);
    QPalette pal = FEditBox->palette();
    // Fixed colours keep the box black on white whatever the desktop theme.
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    FEditBox->setPalette(pal);
    FEditBox->hide();
    FEditBox->installEventFilter(this);
    // textEdited is sent for the user's typing but not for setText, so filling or resetting the
    // box does not resize it.
    connect(FEditBox, &QLineEdit::textEdited, this, [this](const QString& Text) { EditBoxTextEdited(Text); });
    EditBoxStartText.clear();
  }
  FEditingTime = ForTime;
}

// Does not return null, since the box is made on demand, and keeps the current mode.
QLineEdit* TTreeCustomControl::GetEditBox() {
  InitEditBox(FEditingTime);
  return FEditBox;
}

void TTreeCustomControl::ShowEditBox(const TEditBoxPlacement& Placement) {
  InitEditBox(Placement.ForTime);
  FEditBox->setFont(ToQFont(Placement.Font));
  QPalette pal = FEditBox->palette();
  pal.setColor(QPalette::Text, Placement.ForTime ? QColor(Qt::black) : ToQColor(Placement.Font.Color));
  FEditBox->setPalette(pal);
  FEditBox->setText(QString::fromStdString(Placement.Text));
  // Read after the font is set, because the box's natural height depends on it.
  const int32_t height = FEditBox->sizeHint().height();
  FEditBox->setGeometry(Placement.Left, Placement.Top, std::max(Placement.Width, 20), height);
  // Without this mark FinishEditing would return at once and the typed text would be lost.
  FEditing = true;
  FEditBox->show();
  FEditBox->raise();
  FEditBox->setFocus();
  FEditBox->selectAll();
}

void TTreeCustomControl::HideEditBox() {
  if (FEditBox && FEditBox->isVisible()) {
    // Hiding ends the edit in progress (the text is applied first).
    if (FEditing) FinishEditing();
    FEditBox->hide();
  }
}

bool TTreeCustomControl::EditBoxVisible() const { return FEditBox && FEditBox->isVisible(); }

void TTreeCustomControl::FinishEditing() {
  if (!FEditing || !FEditBox) return;
  // Cleared first, because hiding the box takes its focus away and that queues another
  // FinishEditing. The second call then returns at the top, so the text is applied once.
  FEditing = false;
  const std::string text = FEditBox->text().toStdString();
  FEditBox->hide();
  if (FEditingTime)
    EndUserEditsTime(text);
  else
    EndUserEditsOTUName(text);
  setFocus();
  viewport()->update();
}

void TTreeCustomControl::EditBoxTextEdited(const QString& Text) {
  if (!FEditBox) return;
  const std::string text = Text.toStdString();
  int32_t left = FEditBox->x();
  int32_t width = FEditBox->width();
  // A time edit may move the left edge as well as change the width; a name keeps its left edge.
  if (FEditingTime)
    TimeEditBoundsFor(text, left, width);
  else
    width = NameEditWidthFor(text, left, width);
  FEditBox->setGeometry(left, FEditBox->y(), width, FEditBox->height());
}

// Handles the edit box's keys before the box does; returning true keeps them from it. On loss of
// focus the edit is finished through a zero timer, after the focus change is over, and does
// nothing if Enter or Escape already ended it.
bool TTreeCustomControl::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched != FEditBox) return TEmfScrollbox::eventFilter(Watched, Event);
  if (Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    // The keypad flag is masked out so that it does not spoil the exact comparison for the undo
    // key.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      FinishEditing();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      // Cancelling puts the starting text back and finishes as usual, so the old value goes
      // through the same path as a new one.
      FEditBox->setText(QString::fromStdString(EditBoxStartText));
      FinishEditing();
      return true;
    }
    if (key->key() == Qt::Key_Z && (mods == Qt::ControlModifier || mods == Qt::MetaModifier)) {
      // Undo returns to the starting text in one step and, unlike Escape, leaves the box open for
      // more typing.
      FEditBox->setText(QString::fromStdString(EditBoxStartText));
      FEditBox->selectAll();
      return true;
    }
  } else if (Event->type() == QEvent::FocusOut) {
    // Leaving the box ends the edit, as Enter does.
    QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] { FinishEditing(); });
  }
  return TEmfScrollbox::eventFilter(Watched, Event);
}

}  // namespace zova
