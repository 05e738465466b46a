/*
 * Sends text pages to the main window and gives each caption a window of its own.
 */
#include "app/result_display_host.h"

#include <QTextBrowser>

#include "app/zova_form.h"
#include "common/string_list.h"
#include "common/version.h"
#include "platform/qt/qt_text.h"

namespace zova {

void TQtResultDisplay::ShowTextPage(const std::vector<std::string>& Lines, const std::string& Title) {
  // Without a main window the page is dropped silently.
  if (ZovaForm) ZovaForm->OpenStringList(TStringList(Lines), Title);
}

void TQtResultDisplay::ShowCaptionPage(const std::string& Html, int32_t Width, int32_t Height) {
  auto* view = new QTextBrowser();
  // The view has no parent and no pointer to it is kept, so closing it is what frees it.
  view->setAttribute(Qt::WA_DeleteOnClose);
  view->setObjectName(QStringLiteral("CaptionView"));
  view->setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Caption"));
  // Links open outside; the caption itself never runs anything.
  view->setOpenExternalLinks(false);
  view->setHtml(ToQString(Html));
  view->resize(Width, Height);
  view->show();
}

}  // namespace zova
