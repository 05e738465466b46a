#include "browser/ui/browser_setup.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>
#include <cstdlib>

#include "browser/local_pages.h"
#include "browser/ui/local_page_server.h"
#include "common/private_files.h"

namespace zova {

namespace {

bool SandboxIsOff() {
  const QByteArray v = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
  return !v.isEmpty() && v != "0";
}

}  // namespace

void PrepareBrowserFramework() {
  static bool done = false;
  if (done) return;
  done = true;
  QWebEngineUrlScheme scheme(LocalPageScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // No local access: a page of the scheme reaches files only through the server.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
  // Every view shares one GL context with the widgets.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (geteuid() == 0 && !SandboxIsOff()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

std::string BrowserSandboxNote() {
  if (!SandboxIsOff()) return {};
  return geteuid() == 0 ? "ZOVA runs as root: the sandbox of its web browser is off."
                        : "The sandbox of ZOVA's web browser is off (QTWEBENGINE_DISABLE_SANDBOX).";
}

QWebEngineProfile* ZovaWebProfile() {
  static QWebEngineProfile* profile = [] {
    // Never freed: pages of windows still open at exit must not outlive it.
    auto* p = new QWebEngineProfile(QStringLiteral("ZOVA"));
    try {
      const QString cache = QString::fromStdString(GetPrivateOutputFile("Private/browser/cef4_browser_cache/x"));
      p->setCachePath(cache.left(cache.size() - 1));
      const QString storage = QString::fromStdString(GetPrivateOutputFile("Private/browser/storage/x"));
      p->setPersistentStoragePath(storage.left(storage.size() - 1));
    } catch (const std::exception&) {
      // Without a per-user folder the profile keeps Qt's own folders.
    }
    QWebEngineSettings* s = p->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    p->installUrlSchemeHandler(LocalPageScheme, &TLocalPageServer::Instance());
    return p;
  }();
  return profile;
}

}  // namespace zova
