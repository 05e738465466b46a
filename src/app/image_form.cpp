/*
 * Supplies windows with theme icons, tool bar sizes and a logo painted in code. Icon lookups go
 * through UseIconTheme, which sets Qt's theme up once, whichever caller comes first. The primary
 * screen's scale picks the logo and help picture sizes, while tool bars follow UseLargeIconSize
 * alone.
 */
#include "app/image_form.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolBar>
#include <QWidget>

#include "app/shell/menu_rules.h"

namespace zova {

TImageForm* ImageForm = nullptr;

namespace {
// The dpi that counts as scale 1: a 120 dpi screen gives 120 / 96 = 1.25, where the large pictures
// begin.
constexpr double DesignDpi = 96.0;
}  // namespace

TImageForm::TImageForm(QObject* Parent) : QObject(Parent) {
  setObjectName(QStringLiteral("ImageForm"));
  UseIconTheme();
  // The first instance becomes the shared one; a later one does not replace it, and its destructor
  // leaves the pointer alone.
  if (!ImageForm) ImageForm = this;
}

TImageForm::~TImageForm() {
  if (ImageForm == this) ImageForm = nullptr;
}

void TImageForm::UseIconTheme() {
  static bool done = false;
  if (done) return;
  done = true;
  QStringList paths = QIcon::themeSearchPaths();
  if (!paths.contains(QStringLiteral("/usr/share/icons"))) paths << QStringLiteral("/usr/share/icons");
  QIcon::setThemeSearchPaths(paths);
  const QString current = QIcon::themeName();
  // Only an unset theme or the bare hicolor is replaced. A desktop theme stays current, and
  // Adwaita fills in the names it lacks.
  if (current.isEmpty() || current == QStringLiteral("hicolor")) QIcon::setThemeName(QStringLiteral("Adwaita"));
  QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

QIcon TImageForm::ThemeIcon(const char* Name) {
  if (!Name || !*Name) return {};
  // Being static, this can run before an instance exists, so it sets the theme up itself.
  UseIconTheme();
  return QIcon::fromTheme(QString::fromLatin1(Name));
}

double TImageForm::DisplayScaleNow() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? DisplayScale(screen->logicalDotsPerInch(), DesignDpi) : 1.0;
}

int TImageForm::ScaleButtonImage(int Pixels) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Needs zova:: because this member hides the free function with three parameters.
  return screen ? zova::ScaleButtonImage(Pixels, screen->logicalDotsPerInch(), DesignDpi) : Pixels;
}

void TImageForm::UpdateToolbar(QToolBar* ToolBar) const {
  if (!ToolBar) return;
  const int size = UseLargeIconSize ? 32 : 18;
  ToolBar->setIconSize(QSize(size, size));
}

void TImageForm::UpdateImgList(QWidget* Form) const {
  if (!Form) return;
  const bool isMainWindow = Form->objectName() == QStringLiteral("ZovaForm");
  // findChildren searches the whole widget tree, so nested tool bars are resized too.
  for (QToolBar* bar : Form->findChildren<QToolBar*>()) {
    if (isMainWindow) continue;
    if (bar->objectName() == QStringLiteral("TrayToolbar2") || bar->objectName() == QStringLiteral("PinupsToolbar"))
      continue;
    UpdateToolbar(bar);
  }
}

QPixmap TImageForm::DrawLogo(int Size) {
  QPixmap pm(Size, Size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Coordinates below lie on an 80-unit grid; at Size 160, s is 2 and the disc spans 4 to 156.
  const double s = Size / 80.0;
  // A green disc with a small white tree: a root and two nested splits.
  p.setBrush(QColor(61, 154, 60));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(2 * s, 2 * s, 76 * s, 76 * s));
  QPen pen(Qt::white, 4.5 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  QPainterPath tree;
  // Each moveTo starts a separate stroke. y grows downwards, so the root starts at 66 and the
  // three tips, at x 22, 48 and 66, end at 20.
  tree.moveTo(40 * s, 66 * s);
  tree.lineTo(40 * s, 48 * s);
  tree.moveTo(22 * s, 48 * s);
  tree.lineTo(58 * s, 48 * s);
  tree.moveTo(22 * s, 48 * s);
  tree.lineTo(22 * s, 20 * s);
  tree.moveTo(58 * s, 48 * s);
  tree.lineTo(58 * s, 34 * s);
  tree.moveTo(48 * s, 34 * s);
  tree.lineTo(66 * s, 34 * s);
  tree.moveTo(48 * s, 34 * s);
  tree.lineTo(48 * s, 20 * s);
  tree.moveTo(66 * s, 34 * s);
  tree.lineTo(66 * s, 20 * s);
  p.drawPath(tree);
  return pm;
}

QList<QPixmap> TImageForm::GetLogoImageList() const {
  return {DrawLogo(ScaleChoosesLargeList(DisplayScaleNow(), false) ? 160 : 80)};
}

QList<QPixmap> TImageForm::GetHelpIconImageList() const {
  const int size = ScaleChoosesLargeList(DisplayScaleNow(), false) ? 50 : 18;
  const QIcon icon = ThemeIcon("help-browser");
  return {icon.pixmap(size, size, QIcon::Normal), icon.pixmap(size, size, QIcon::Active)};
}

}  // namespace zova
