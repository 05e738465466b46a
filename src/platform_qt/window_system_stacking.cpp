#include "platform_qt/window_system_stacking.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#if __has_include(<xcb/xcb.h>) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QPointer>
#include <QRect>
#include <map>
#define ZOVA_HAS_X11_STACKING 1
#endif

namespace zova {

#ifdef ZOVA_HAS_X11_STACKING

namespace {

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

struct TFreeReply {
  void operator()(void* Reply) const { std::free(Reply); }
};
using TTreeReply = std::unique_ptr<xcb_query_tree_reply_t, TFreeReply>;

TTreeReply QueryTree(xcb_connection_t* C, xcb_window_t Window) {
  return TTreeReply(xcb_query_tree_reply(C, xcb_query_tree(C, Window), nullptr));
}

// The frame the window manager put Window in: its ancestor that is a child
// of the root window (the window itself while it is not framed); XCB_NONE
// when the server cannot be asked.
xcb_window_t FrameOf(xcb_connection_t* C, xcb_window_t Window, xcb_window_t* Root = nullptr) {
  xcb_window_t id = Window;
  for (int depth = 0; depth < 8 && id != XCB_NONE; ++depth) {
    const TTreeReply reply = QueryTree(C, id);
    if (!reply) return XCB_NONE;
    if (Root) *Root = reply->root;
    if (reply->parent == reply->root) return id;
    id = reply->parent;
  }
  return XCB_NONE;
}

// Sees the configure events of the watched frames: a changed sibling below
// a frame is a restack.
class TRestackWatch final : public QObject, public QAbstractNativeEventFilter {
 public:
  TRestackWatch() : QObject(qApp) {
    setObjectName(QStringLiteral("zovaRestackWatch"));
    qApp->installNativeEventFilter(this);
  }
  // The watch is a child of the application, so it usually goes while the
  // application is being destroyed, when there is no instance left to ask
  // (and its event dispatcher takes the filters with it).
  ~TRestackWatch() override {
    if (QCoreApplication* App = QCoreApplication::instance()) App->removeNativeEventFilter(this);
  }

  std::function<void(QWidget&)> OnRestacked;
  struct TFrame {
    QPointer<QWidget> Window;
    xcb_window_t Below = XCB_NONE;
    QRect Geometry;
  };
  std::map<xcb_window_t, TFrame> Frames;

  bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
    if (Type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(Message);
    switch (event->response_type & 0x7f) {
      case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        const auto it = Frames.find(configure->window);
        if (it == Frames.end() || configure->event != configure->window) break;
        // Restacked: a new sibling below it, or raised again over the same
        // one (it had been lowered meanwhile) with its place unchanged; a
        // frame moved or resized over the same sibling is not.
        const QRect geometry(configure->x, configure->y, configure->width, configure->height);
        const bool restacked = it->second.Below != configure->above_sibling || it->second.Geometry == geometry;
        it->second.Below = configure->above_sibling;
        it->second.Geometry = geometry;
        if (!restacked) break;
        // After the event: the program's reaction asks the server again.
        QMetaObject::invokeMethod(
            this,
            [this, window = it->second.Window] {
              if (window && OnRestacked) OnRestacked(*window);
            },
            Qt::QueuedConnection);
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (destroy->event == destroy->window) Frames.erase(destroy->window);
        break;
      }
      default:
        break;
    }
    return false;
  }
};

TRestackWatch& RestackWatch() {
  if (auto* watch = qApp->findChild<TRestackWatch*>(QStringLiteral("zovaRestackWatch"), Qt::FindDirectChildrenOnly))
    return *watch;
  return *new TRestackWatch;
}

}  // namespace

bool WindowSystemStackingKnown() { return Connection() != nullptr; }

QMargins WindowSystemFrameMargins(const QWidget& Window) {
  xcb_connection_t* c = Connection();
  const auto id = static_cast<xcb_window_t>(Window.internalWinId());
  if (!c || id == XCB_NONE) return {};
  xcb_window_t root = XCB_NONE;
  const xcb_window_t frame = FrameOf(c, id, &root);
  if (frame == XCB_NONE || frame == id) return {};
  using TGeometry = std::unique_ptr<xcb_get_geometry_reply_t, TFreeReply>;
  const TGeometry outer(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr));
  const TGeometry inner(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
  const std::unique_ptr<xcb_translate_coordinates_reply_t, TFreeReply> at(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr));
  if (!outer || !inner || !at) return {};
  // The frame's outer edge, its border included, around the window's inside.
  const int left = at->dst_x - outer->x, top = at->dst_y - outer->y;
  const int right = outer->x + outer->width + 2 * outer->border_width - (at->dst_x + inner->width);
  const int bottom = outer->y + outer->height + 2 * outer->border_width - (at->dst_y + inner->height);
  if (left < 0 || top < 0 || right < 0 || bottom < 0) return {};
  return {left, top, right, bottom};
}

void SetWindowSystemRestackHandler(std::function<void(QWidget&)> OnRestacked) {
  if (!Connection()) return;
  RestackWatch().OnRestacked = std::move(OnRestacked);
}

void HoldInFrontOnWindowSystem(QWidget& Window, const QWidget* Over) {
  xcb_connection_t* c = Connection();
  const auto id = static_cast<xcb_window_t>(Window.internalWinId());
  if (!c || id == XCB_NONE || Window.windowType() != Qt::Window) return;
  const auto over = static_cast<xcb_window_t>(Over ? Over->window()->internalWinId() : 0);
  if (over != XCB_NONE && over != id)
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &over);
  else
    xcb_delete_property(c, id, XCB_ATOM_WM_TRANSIENT_FOR);
  xcb_flush(c);
}

void WatchWindowSystemRestacks(QWidget& Window) {
  xcb_connection_t* c = Connection();
  if (!c) return;
  const auto id = static_cast<xcb_window_t>(Window.winId());
  const xcb_window_t frame = FrameOf(c, id);
  if (frame == XCB_NONE) return;
  TRestackWatch& watch = RestackWatch();
  std::erase_if(watch.Frames, [&](const auto& F) { return !F.second.Window || F.second.Window == &Window; });
  watch.Frames[frame] = {&Window, XCB_NONE};
  // The frame is the window manager's: the program's own interest in its
  // changes is its only one. (An unframed window's own events come already:
  // its mask is Qt's, and stays so.)
  if (frame != id) {
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, frame, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
  }
}

std::vector<QWidget*> WindowSystemStacking(const std::vector<QWidget*>& Windows) {
  xcb_connection_t* c = Connection();
  if (!c || Windows.empty()) return {};
  // Each window by the frame the window manager put it in: the ancestor
  // that is a child of the root window.
  std::vector<std::pair<xcb_window_t, QWidget*>> frames;
  xcb_window_t root = XCB_NONE;
  for (QWidget* w : Windows) {
    const auto id = static_cast<xcb_window_t>(w->winId());
    const xcb_window_t frame = FrameOf(c, id, &root);
    // Not framed yet (its show has not reached the window manager): the
    // order on the screen is not settled.
    if (frame == XCB_NONE || frame == id) return {};
    frames.emplace_back(frame, w);
  }
  const TTreeReply top = QueryTree(c, root);
  if (!top) return {};
  const xcb_window_t* children = xcb_query_tree_children(top.get());
  const int count = xcb_query_tree_children_length(top.get());
  std::vector<QWidget*> order;
  for (int i = 0; i < count; ++i)
    for (const auto& [frame, w] : frames)
      if (frame == children[i] && std::find(order.begin(), order.end(), w) == order.end()) order.push_back(w);
  if (order.size() != Windows.size()) return {};
  return order;
}

#else

bool WindowSystemStackingKnown() { return false; }
std::vector<QWidget*> WindowSystemStacking(const std::vector<QWidget*>&) { return {}; }
QMargins WindowSystemFrameMargins(const QWidget&) { return {}; }
void SetWindowSystemRestackHandler(std::function<void(QWidget&)>) {}
void WatchWindowSystemRestacks(QWidget&) {}
void HoldInFrontOnWindowSystem(QWidget&, const QWidget*) {}

#endif

}  // namespace zova
