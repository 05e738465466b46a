/*
 * Builds a picture viewer and a developer text console with Qt, and gives a table view the
 * measuring and sizing calls that the column resizer works through. The viewer's menu actions ask
 * for a file name and pass it to the load and save methods, which report failure by exception; the
 * actions turn that into a message. The console is made on the first permitted write and reached
 * through one global pointer. These are widgets, so the code belongs on the user-interface thread.
 */
#include "editor/ui/common_windows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "editor/editor_rules.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/qt_image_files.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/stay_in_front.h"

namespace zova {

// ---- Image viewer ----

TZovaImageViewer::TZovaImageViewer(QWidget* Owner) : QMainWindow(Owner, Qt::Window) {
  setObjectName(QStringLiteral("ZovaImageViewer"));
  // Closing the window deletes it together with its child widgets, so a pointer held elsewhere is
  // invalid afterwards unless it is a QPointer or is cleared through OnClose.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(ToQString(VER_ZOVA_CAPTION() + ": Image Viewer"));
  ScrollBox = new QScrollArea(this);
  Image1 = new QLabel(ScrollBox);
  Image1->setObjectName(QStringLiteral("Image1"));
  // The scroll area leaves the label at its own size by default, so the label must be resized
  // whenever the picture changes.
  ScrollBox->setWidget(Image1);
  setCentralWidget(ScrollBox);
  StatusLabel = new QLabel(this);
  statusBar()->addWidget(StatusLabel, 1);
  SaveToFileAction = new QAction(QStringLiteral("&Save to File..."), this);
  LoadFromFileAction = new QAction(QStringLiteral("&Load From File..."), this);
  QuitAction = new QAction(QStringLiteral("&Close"), this);
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  for (QAction* a : {SaveToFileAction, LoadFromFileAction, QuitAction}) file->addAction(a);
  connect(QuitAction, &QAction::triggered, this, &QWidget::close);
  connect(SaveToFileAction, &QAction::triggered, this, [this] {
    // Errors are caught here because an exception must not travel out of a slot into Qt's event
    // loop.
    try {
      TFileDialogOptions options;
      options.Title = "Save Image";
      options.Filter = "PNG Image|*.png";
      options.DefaultExt = "png";
      options.OverwritePrompt = true;
      const std::string chosen = FileDialogs().SaveFileName(options);
      // An empty name means that no file was chosen, and nothing is written.
      if (!chosen.empty()) SaveImageToFile(chosen);
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(std::string("Application error: ") + UserErrorText(e));
    }
  });
  connect(LoadFromFileAction, &QAction::triggered, this, [this] {
    try {
      TFileDialogOptions options;
      options.Title = "Load Image";
      options.Filter = "Images|*.png;*.jpg;*jpeg;*.bmp|All files|*.*";
      const std::string chosen = FileDialogs().OpenFileName(options);
      if (!chosen.empty()) LoadImageFromFile(chosen);
    } catch (const std::exception& e) {
      Dialogs().ShowMessage(std::string("Application error: ") + UserErrorText(e));
    }
  });
}

void TZovaImageViewer::LoadImageFromFile(const std::string& FileName) {
  QImageReader reader(ToQString(FileName));
  const QImage image = reader.read();
  // Thrown before any widget is touched, so a file that can't be read leaves the earlier picture
  // and status text in place.
  if (image.isNull()) throw EFileError(FileName + ": " + reader.errorString().toStdString());
  Image1->setPixmap(QPixmap::fromImage(image));
  // Gives the label the full size of the picture; the scroll area shows scroll bars when its
  // window is smaller.
  Image1->resize(image.size());
  StatusLabel->setText(ToQString(FileName));
  // Room for the picture, the status bar and the frame.
  resize(image.width() + 20, image.height() + statusBar()->sizeHint().height() + menuBar()->sizeHint().height() + 40);
}

// Replaces the whole title set by the constructor, not just the part after the colon.
void TZovaImageViewer::SetCaption(const std::string& Text) {
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": " + Text));
}

void TZovaImageViewer::SaveImageToFile(const std::string& FileName) {
  const QPixmap pm = Image1->pixmap();
  std::string error;
  if (pm.isNull()) throw EFileError("Cannot save the picture to " + FileName + ": there is no picture");
  // The status text changes only after a successful save, so after a failure it still names the
  // earlier file.
  if (!SaveImageReplacing(pm.toImage(), FileName, error)) throw EFileError(error);
  StatusLabel->setText(ToQString(FileName));
}

void TZovaImageViewer::closeEvent(QCloseEvent* Event) {
  // The callback runs while the window and its widgets still exist; the deletion set up by the
  // constructor comes after the close event.
  if (OnClose) OnClose();
  QMainWindow::closeEvent(Event);
}

// ---- Developer console ----

QPointer<TDeveloperConsole> DeveloperConsole;

TDeveloperConsole::TDeveloperConsole(QWidget* Owner) : QDialog(Owner, Qt::Window) {
  setObjectName(QStringLiteral("DeveloperConsole"));
  SetStayInFront(*this, true);
  setWindowTitle(QStringLiteral("DeveloperConsole"));
  auto* layout = new QVBoxLayout(this);
  Memo = new QPlainTextEdit(this);
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font(QStringLiteral("Lucida Console"));
  font.setStyleHint(QFont::Monospace);
  Memo->setFont(font);
  layout->addWidget(Memo, 1);
  auto* bottom = new QHBoxLayout();
  ClearButton = new QPushButton(QStringLiteral("Clear"), this);
  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  KeepOnTopCheckBox = new QCheckBox(QStringLiteral("Keep On Top"), this);
  // Matches the stay-in-front state set above. The handler is connected further down, so this
  // first check doesn't run it and show the window during construction.
  KeepOnTopCheckBox->setChecked(true);
  bottom->addWidget(ClearButton);
  bottom->addWidget(CloseButton);
  bottom->addStretch(1);
  bottom->addWidget(KeepOnTopCheckBox);
  layout->addLayout(bottom);
  connect(ClearButton, &QPushButton::clicked, Memo, &QPlainTextEdit::clear);
  // Hides the console instead of destroying it: its lines are kept, and the next write shows it
  // again.
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::hide);
  connect(KeepOnTopCheckBox, &QCheckBox::toggled, this, [this](bool On) {
    SetStayInFront(*this, On);
    // Qt hides a window when its window flags are changed, so it is shown again after the switch.
    show();
  });
  resize(640, 400);
}

// An empty document still has one block, so blockCount alone would report 1 for a console without
// text.
int32_t TDeveloperConsole::LineCount() const { return Memo->document()->isEmpty() ? 0 : Memo->blockCount(); }

void TDeveloperConsole::AppendLine(const std::string& Text) { Memo->appendPlainText(ToQString(Text)); }

void WriteToDevConsole(const std::string& Text, bool Numbered) {
  if (!IsDeveloper) return;
  // The QPointer turns null when the console is deleted, for example along with its owner window,
  // and the next write then makes a new one. The window active at that moment becomes the owner.
  if (!DeveloperConsole) DeveloperConsole = new TDeveloperConsole(QApplication::activeWindow());
  // The count is taken before the line is appended, so the first line of an empty console is
  // formatted with 0.
  DeveloperConsole->AppendLine(DevConsoleLine(DeveloperConsole->LineCount(), Text, Numbered));
  if (!DeveloperConsole->isVisible()) DeveloperConsole->show();
}

// ---- Table view columns ----

int32_t TTableViewColumns::ColCount() const { return FView.model() ? FView.model()->columnCount() : 0; }
int32_t TTableViewColumns::ColWidth(int32_t Col) const { return FView.columnWidth(Col); }
// A header section can't be narrower than the header's minimum, so that minimum is lowered first:
// with a minimum of 30, a width of 24 would otherwise not be reached. The lower minimum holds for
// the whole header and isn't raised again.
void TTableViewColumns::SetColWidth(int32_t Col, int32_t Width) {
  // The resizer's minimum rules, not the style's.
  if (FView.horizontalHeader()->minimumSectionSize() > Width) FView.horizontalHeader()->setMinimumSectionSize(Width);
  FView.setColumnWidth(Col, Width);
}
// The viewport leaves out the frame, the row header and a visible scroll bar, so this is the room
// the columns really have.
int32_t TTableViewColumns::ClientWidth() const { return FView.viewport()->width(); }
// Measured in the view's own font; text that is drawn in another font, such as bold, may need a
// different width.
int32_t TTableViewColumns::TextWidth(const std::string& Text) const {
  return FView.fontMetrics().horizontalAdvance(ToQString(Text));
}
// The cells are painted on the viewport, so the repaint is requested there and not on the view
// itself.
void TTableViewColumns::Invalidate() { FView.viewport()->update(); }

}  // namespace zova
