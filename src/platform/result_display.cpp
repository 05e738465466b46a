/*
 * Routes display calls through one process-wide pointer, with a display that shows nothing
 * standing in while it is null.
 */
#include "platform/result_display.h"

#include <atomic>

namespace zova {
namespace {

class THeadlessResultDisplay final : public IResultDisplay {
 public:
  void ShowTextPage(const std::vector<std::string>&, const std::string&) override {}
  void ShowCaptionPage(const std::string&, int32_t, int32_t) override {}
};

THeadlessResultDisplay& HeadlessDisplay() {
  static THeadlessResultDisplay instance;
  return instance;
}

std::atomic<IResultDisplay*> gResultDisplay{nullptr};

}  // namespace

void IResultDisplay::ShowResultPage(TResultPage Page) {
  // Page is held by value, so a results page dropped here frees its exporter on return.
  if (Page.Kind == TResultPageKind::rpCaption) ShowCaptionPage(Page.Html, Page.Width, Page.Height);
}

IResultDisplay& ResultDisplay() {
  // Loaded once, so the null test and the dereference use the same pointer.
  IResultDisplay* d = gResultDisplay.load();
  return d ? *d : HeadlessDisplay();
}

// The returned pointer is null if none was installed; passing it back later restores that state.
IResultDisplay* SetResultDisplay(IResultDisplay* Impl) { return gResultDisplay.exchange(Impl); }

}  // namespace zova
