#include "platform_qt/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/data_change_hold.h"
#include "platform_qt/window_order.h"
#include "platform_qt/window_system_stacking.h"
#include "platform_qt/window_title_fit.h"

namespace zova {

QRect MovedInto(QRect Rect, const QRect& Area) {
  Rect.moveLeft(std::max(Area.left(), std::min(Rect.left(), Area.right() + 1 - Rect.width())));
  Rect.moveTop(std::max(Area.top(), std::min(Rect.top(), Area.bottom() + 1 - Rect.height())));
  return Rect;
}

QRect FittedInto(QRect Rect, const QRect& Area) {
  Rect.setSize(Rect.size().boundedTo(Area.size()));
  return MovedInto(Rect, Area);
}

QRect PlaceWindowFrame(const TWindowPlacementInput& In) {
  const QRect& area = In.Area;
  QRect frame(In.Frame.topLeft(), In.Frame.size().boundedTo(area.size()));
  const bool cascade = !In.Previous.isNull();
  if (cascade) {
    QPoint at = In.Previous.topLeft() + QPoint(In.Step, In.Step);
    // Past the right or bottom edge the cascade starts again at the top left.
    if (at.x() + frame.width() - 1 > area.right() || at.y() + frame.height() - 1 > area.bottom()) at = area.topLeft();
    frame.moveTopLeft(at);
  }
  frame = MovedInto(frame, area);
  if (!In.KeepClear.isNull() && frame.intersects(In.KeepClear) &&
      In.KeepClear.bottom() + frame.height() <= area.bottom())
    frame.moveTop(In.KeepClear.bottom() + 1);
  if (cascade && frame.topLeft() == In.Previous.topLeft()) {
    // Only the previous window's place was left (a window as large as the
    // screen): one step further on, the size giving way.
    const QPoint on = In.Previous.topLeft() + QPoint(In.Step, In.Step);
    if (on.x() + In.Step <= area.right() && on.y() + In.Step <= area.bottom()) {
      frame.moveTopLeft(on);
      frame.setRight(std::min(frame.right(), area.right()));
      frame.setBottom(std::min(frame.bottom(), area.bottom()));
    } else {
      frame.moveTopLeft(In.Previous.topLeft() - QPoint(In.Step, In.Step));
      frame = MovedInto(frame, area);
    }
  }
  return frame;
}

namespace {

// The order in which windows were placed: the last of a kind is the one
// with the highest number. Kept on the windows themselves.
constexpr char PlacementOrderProperty[] = "zovaPlacementOrder";
constexpr char PlacementFilterName[] = "zovaWindowPlacement";

// The main window placement keeps clear of; the window order keeper places
// each window it sees shown while this lives.
class TWindowPlacement final : public QObject {
 public:
  TWindowPlacement(QApplication& App, QWidget* Main) : QObject(&App), MainWindow(Main) {
    setObjectName(QLatin1String(PlacementFilterName));
  }
  QPointer<QWidget> MainWindow;
};

// Places one window at its first show, after the window's own show handling.
constexpr char PlaceOnShowName[] = "zovaPlaceOnShow";

class TPlaceOnShow : public QObject {
 public:
  explicit TPlaceOnShow(QWidget& Window) : QObject(&Window) { setObjectName(QLatin1String(PlaceOnShowName)); }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::Show || Watched != parent()) return false;
    auto* window = static_cast<QWidget*>(Watched);
    window->removeEventFilter(this);
    deleteLater();
    QPointer<QWidget> guard(window);
    QCoreApplication::sendEvent(window, Event);
    if (guard) PlaceNewWindow(*window);
    return true;
  }
};

QWidget* PlacementMainWindow() {
  if (!qApp) return nullptr;
  auto* filter = qApp->findChild<QObject*>(QLatin1String(PlacementFilterName), Qt::FindDirectChildrenOnly);
  return filter ? static_cast<TWindowPlacement*>(filter)->MainWindow.data() : nullptr;
}

int NextPlacementOrder() {
  int last = 0;
  for (const QWidget* w : QApplication::topLevelWidgets())
    last = std::max(last, w->property(PlacementOrderProperty).toInt());
  return last + 1;
}

// The frame of the last window of Window's class that is still shown.
QRect PreviousOfKind(const QWidget& Window) {
  const char* kind = Window.metaObject()->className();
  const QWidget* last = nullptr;
  int lastOrder = 0;
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    if (w == &Window || !w->isVisible() || qstrcmp(w->metaObject()->className(), kind) != 0) continue;
    const int order = w->property(PlacementOrderProperty).toInt();
    if (order > lastOrder) {
      lastOrder = order;
      last = w;
    }
  }
  return last ? last->frameGeometry() : QRect();
}

QMargins DecorationOf(const QWidget& Shown) {
  const QRect inner = Shown.geometry(), frame = Shown.frameGeometry();
  return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
          frame.bottom() - inner.bottom()};
}

// A window's decoration where it is known (null where not): the window
// system's own word first, for Qt takes in a new frame only some time after
// it is made.
QMargins KnownDecoration(const QWidget& Window) {
  if (const QMargins m = WindowSystemFrameMargins(Window); !m.isNull()) return m;
  if (const QWindow* handle = Window.windowHandle(); handle && !handle->frameMargins().isNull())
    return handle->frameMargins();
  return Window.isVisible() ? DecorationOf(Window) : QMargins();
}

// The window system's decoration of a window: its own where it is known,
// else as the main window has it, else as another window that is shown has
// it, one of its own kind first (a window manager may frame a dialog
// without a title bar).
QMargins ExpectedDecoration(const QWidget& Window, const QWidget* Main) {
  if (const QMargins own = KnownDecoration(Window); !own.isNull()) return own;
  if (Main && Main != &Window && Main->isVisible())
    if (const QMargins main = KnownDecoration(*Main); !main.isNull()) return main;
  for (const bool sameKind : {true, false})
    for (const QWidget* w : QApplication::topLevelWidgets())
      if (w != &Window && w->isVisible() && IsPlacedKind(*w) && (!sameKind || w->windowType() == Window.windowType()))
        if (const QMargins other = KnownDecoration(*w); !other.isNull()) return other;
  // Nothing to go by (the first window): a title bar and borders larger than
  // most, so that the frame cannot reach past the screen's edges.
  return {4, 32, 4, 4};
}

// The decoration Window has, or will have once the window manager frames it:
// before that (not shown yet, or shown again and not framed yet) Qt takes
// the frame for the window's own rectangle, and a frame placed by that
// rectangle's corner puts the title bar above the screen.
QMargins FrameMarginsOf(const QWidget& Window) {
  if (Window.windowFlags() & Qt::FramelessWindowHint) return {};
  return ExpectedDecoration(Window, PlacementMainWindow());
}

// Puts Window's frame at Frame (decoration Margins), by the inside: window
// managers agree on where that goes, and it holds before the frame is known.
void SetFrame(QWidget& Window, const QRect& Frame, const QMargins& Margins) {
  const QRect inside = Frame.marginsRemoved(Margins);
  if (inside == Window.geometry()) return;
  Window.setGeometry(inside);
}

// The main window's title and menu bar, in screen coordinates.
QRect MenuStripOf(const QWidget* Main) {
  if (!Main || !Main->isVisible()) return {};
  const auto* bar = Main->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
  if (!bar || !bar->isVisible()) return {};
  const QRect frame = Main->frameGeometry();
  const int bottom = bar->mapToGlobal(QPoint(0, bar->height() - 1)).y();
  return QRect(QPoint(frame.left(), frame.top()), QPoint(frame.right(), bottom));
}

// A dialog narrower than its title shows the title cut ("Z12: Alig..."):
// it is widened to fit, as far as the screen and its own maximum allow. The
// title measured is the one the window manager draws, the application's
// name after it, in a bold face (openbox's).
void WidenToTitle(QWidget& Window, const QRect& Area) {
  if (Window.windowType() != Qt::Dialog || Window.windowTitle().isEmpty()) return;
  const int wanted = TitleFitWidth(Window.windowTitle());
  const int width = std::min({wanted, Area.width(), Window.maximumWidth()});
  if (Window.width() < width) Window.resize(width, Window.height());
}

}  // namespace

void PlaceNewWindow(QWidget& Window) {
  if (!Window.isWindow() || !IsPlacedKind(Window)) return;
  if (Window.property(PlacementOrderProperty).isValid()) {
    KeepOnScreen(Window);
    return;
  }
  // Not shown yet: placed when it is, once it has sized itself.
  if (!Window.isVisible()) {
    if (!Window.findChild<QObject*>(QLatin1String(PlaceOnShowName), Qt::FindDirectChildrenOnly))
      Window.installEventFilter(new TPlaceOnShow(Window));
    return;
  }
  Window.setProperty(PlacementOrderProperty, NextPlacementOrder());
  if (Window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  // Layouts still pending (widgets moved between layouts while it was
  // hidden) would grow the window once it is on the screen: they settle now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (QLayout* layout = Window.layout()) layout->activate();
  QWidget* main = PlacementMainWindow();
  const bool isMain = main == &Window;
  const QScreen* screen = main && main->screen() ? main->screen() : Window.screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;

  const QMargins decoration = ExpectedDecoration(Window, main);
  TWindowPlacementInput in;
  in.Area = screen->availableGeometry();
  WidenToTitle(Window, in.Area.marginsRemoved(decoration));
  // The frame around the window's own rectangle. Before its first show a
  // window's pos() is that rectangle's corner, not the frame's: taking it for
  // the frame's corner moved a window with a restored place down and right by
  // the decoration at every start.
  in.Frame = Window.geometry().marginsAdded(decoration);
  // A window that nobody placed opens over the window it belongs to (a
  // dialog's parent), else over the window the user works in, else over the
  // main window, else amid the screen.
  if (!Window.testAttribute(Qt::WA_Moved) && !isMain) {
    const QWidget* owner = Window.parentWidget() ? Window.parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible()) owner = QApplication::activeWindow();
    if (!owner || owner == &Window || !owner->isVisible()) owner = main;
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : in.Area;
    in.Frame.moveCenter(over.center());
  }
  in.Previous = PreviousOfKind(Window);
  if (!isMain) in.KeepClear = MenuStripOf(main);
  const QRect placed = PlaceWindowFrame(in);
  // Placed by the inside: window managers agree on where that goes (they
  // differ on where a frame's corner goes), and the frame follows.
  const QRect inside = placed.marginsRemoved(decoration);
  Window.setGeometry(inside);
  // Also where it already stood: the window system is told, rather than
  // left to put the window where it likes.
  if (QWindow* handle = Window.windowHandle()) handle->setGeometry(inside);
}

bool IsPlacedKind(const QWidget& Window) {
  switch (Window.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Tool:
      return true;
    default:
      return false;
  }
}

bool WindowPlacementInstalled() {
  return qApp && qApp->findChild<QObject*>(QLatin1String(PlacementFilterName), Qt::FindDirectChildrenOnly);
}

QWidget* PlacedMainWindow() { return PlacementMainWindow(); }

QObject* InstallWindowPlacement(QApplication& App, QWidget* MainWindow) {
  delete App.findChild<QObject*>(QLatin1String(PlacementFilterName), Qt::FindDirectChildrenOnly);
  InstallWindowOrder();
  return new TWindowPlacement(App, MainWindow);
}

void KeepOnScreen(QWidget& Window) {
  // Not placed yet (its first show is on its way): the placement that
  // follows the show puts it on the screen; a move now would count as the
  // place it was given.
  if (WindowPlacementInstalled() && !Window.property(PlacementOrderProperty).isValid()) return;
  const QScreen* screen = Window.screen() ? Window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QMargins margins = FrameMarginsOf(Window);
  const QRect frame = Window.geometry().marginsAdded(margins);
  const QRect fitted = FittedInto(frame, area);
  if (fitted != frame) SetFrame(Window, fitted, margins);
}

TBesidePlacement PlaceBesideFrame(const QRect& Area, const QRect& Owner, const QSize& Size, int MinWidth,
                                  bool OwnerStays) {
  TBesidePlacement p{Owner, QRect(QPoint(Owner.right() + 1, Owner.top()), Size.boundedTo(Area.size()))};
  QRect& frame = p.Window;
  const int roomRight = Area.right() - Owner.right();
  const int roomLeft = Owner.left() - Area.left();
  const bool narrows = MinWidth > 0;
  if (frame.width() <= roomRight) {
    // Right of the owner.
  } else if (frame.width() <= roomLeft) {
    frame.moveLeft(Owner.left() - frame.width());
  } else if (!OwnerStays && Owner.width() + frame.width() <= Area.width()) {
    p.Owner.moveLeft(Area.left());
    frame.moveLeft(Area.left() + Owner.width());
  } else if (narrows && std::max(roomRight, roomLeft) >= MinWidth) {
    frame.setWidth(std::max(roomRight, roomLeft));
    if (roomRight >= roomLeft)
      frame.moveLeft(Owner.right() + 1);
    else
      frame.moveLeft(Area.left());
  } else if (!OwnerStays && narrows && Owner.width() + MinWidth <= Area.width()) {
    p.Owner.moveLeft(Area.left());
    frame.setWidth(Area.width() - Owner.width());
    frame.moveLeft(Area.left() + Owner.width());
  } else if (roomRight >= roomLeft) {
    frame.moveLeft(Area.right() + 1 - frame.width());
  } else {
    frame.moveLeft(Area.left());
  }
  frame = MovedInto(frame, Area);
  return p;
}

void PlaceBeside(QWidget& Window, QWidget& Owner, bool MayNarrow, bool OwnerStays) {
  const QScreen* screen = Owner.screen() ? Owner.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // Frames as they are or will be: either window may not be framed yet (a
  // question placed as it shows, a window shown again).
  const QMargins ownerMargins = FrameMarginsOf(Owner), margins = FrameMarginsOf(Window);
  const QRect owner = Owner.geometry().marginsAdded(ownerMargins);
  const QSize size = Window.geometry().marginsAdded(margins).size();
  const int minWidth = MayNarrow ? std::min(480, area.width() / 2) : 0;
  const TBesidePlacement placed = PlaceBesideFrame(area, owner, size, minWidth, OwnerStays);
  if (placed.Owner.topLeft() != owner.topLeft()) SetFrame(Owner, placed.Owner, ownerMargins);
  SetFrame(Window, placed.Window, margins);
  // Placed before its first show, it is not cascaded then from the last
  // window of its kind (help opened beside a dialog while a result page was
  // shown went over that page, and over the dialog's buttons).
  if (!Window.property(PlacementOrderProperty).isValid())
    Window.setProperty(PlacementOrderProperty, NextPlacementOrder());
}

namespace {

// The owner's title, menu bar and tool bars at its top, in screen
// coordinates: the bars that follow one another down from the top (a tool
// bar at the bottom of the owner is not among them).
QRect BarsOf(const QWidget& Owner) {
  const QRect frame = Owner.frameGeometry();
  std::vector<QRect> bars;
  for (const QWidget* bar : Owner.findChildren<QWidget*>()) {
    if (!bar->isVisible() || (!qobject_cast<const QMenuBar*>(bar) && !bar->inherits("QToolBar"))) continue;
    if (bar->window() != &Owner) continue;
    const QRect at(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    if (at.width() >= at.height()) bars.push_back(at);
  }
  std::sort(bars.begin(), bars.end(), [](const QRect& A, const QRect& B) { return A.top() < B.top(); });
  int bottom = Owner.mapToGlobal(QPoint(0, 0)).y() - 1;
  for (const QRect& at : bars) {
    if (at.top() > bottom + 8) break;
    bottom = std::max(bottom, at.bottom());
  }
  return QRect(QPoint(frame.left(), frame.top()), QPoint(frame.right(), bottom));
}

class TClearOfBars final : public QObject {
 public:
  TClearOfBars(QWidget& Window, QWidget& Owner) : QObject(&Window), FWindow(&Window), FOwner(&Owner) {
    setObjectName(QStringLiteral("ClearOfOwnerBars"));
    Window.installEventFilter(this);
  }
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // After the placement, which happens once the show is handled.
    if (Watched == FWindow && Event->type() == QEvent::Show)
      QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] { Apply(); });
    return false;
  }

 private:
  void Apply() {
    if (!FWindow || !FOwner || !FWindow->isVisible() || !FOwner->isVisible()) return;
    if (FWindow->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    const QScreen* screen = FOwner->screen() ? FOwner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry(), bars = BarsOf(*FOwner);
    // Placed by the inside, as new windows are: before the window manager
    // has framed the window its frame is not known yet, and a frame corner
    // taken for the inside put the title bar over the tool bar.
    const QMargins decoration = ExpectedDecoration(*FWindow, FOwner);
    QRect frame = FWindow->geometry().marginsAdded(decoration);
    if (!frame.intersects(bars) || bars.bottom() + 100 > area.bottom()) return;
    frame.moveTop(bars.bottom() + 1);
    frame.setBottom(std::min(frame.bottom(), area.bottom()));
    const QRect inside = frame.marginsRemoved(decoration);
    FWindow->setGeometry(inside);
    if (QWindow* handle = FWindow->windowHandle()) handle->setGeometry(inside);
  }
  QPointer<QWidget> FWindow, FOwner;
};

}  // namespace

void KeepClearOfOwnerBars(QWidget& Window, QWidget* Owner) {
  if (!Owner || Window.findChild<TClearOfBars*>(QStringLiteral("ClearOfOwnerBars"), Qt::FindDirectChildrenOnly)) return;
  new TClearOfBars(Window, *Owner->window());
}

void KeepInFrontOf(QWidget& Window, QWidget* Owner) {
  if (!Owner || !Window.isWindow()) return;
  QWidget* ownerWindow = Owner->window();
  if (ownerWindow == &Window) return;
  // X11 window managers keep only dialogs and tool windows in front of the
  // window they belong to: a plain window's owner is not passed on to them.
  if (Window.windowType() == Qt::Window)
    Window.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint);
  Window.winId();
  HoldOver(Window, ownerWindow);
  SetWindowRole(Window, TWindowRole::Wizard, ownerWindow);
}

void KeepInFrontOfOwner(QWidget& Window, QWidget* Owner) {
  const bool shown = Window.isVisible();
  Window.setParent(Owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                              Qt::WindowCloseButtonHint);
  SetWindowRole(Window, Owner ? TWindowRole::Tool : TWindowRole::Plain, Owner);
  if (shown) Window.show();
}

}  // namespace zova
