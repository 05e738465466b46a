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

}  // namespace

bool WindowSystemStackingKnown() { return Connection() != nullptr; }

std::vector<QWidget*> WindowSystemStacking(const std::vector<QWidget*>& Windows) {
  xcb_connection_t* c = Connection();
  if (!c || Windows.empty()) return {};
  // Each window by the frame the window manager put it in: the ancestor
  // that is a child of the root window.
  std::vector<std::pair<xcb_window_t, QWidget*>> frames;
  xcb_window_t root = XCB_NONE;
  for (QWidget* w : Windows) {
    auto id = static_cast<xcb_window_t>(w->winId());
    bool framed = false;
    for (int depth = 0; depth < 8 && id != XCB_NONE; ++depth) {
      const TTreeReply reply = QueryTree(c, id);
      if (!reply) return {};
      root = reply->root;
      if (reply->parent == root) break;
      framed = true;
      id = reply->parent;
    }
    // Not framed yet (its show has not reached the window manager): the
    // order on the screen is not settled.
    if (!framed) return {};
    frames.emplace_back(id, w);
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

#endif

}  // namespace zova
