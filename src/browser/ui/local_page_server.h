#pragma once
// Serves the program's own pages under the "zova" scheme (local_pages.h):
// folders registered by host name ("help" for the manual, "dialogs" for the
// option-page templates), single files shown by the file viewer, and HTML
// texts held in memory for the window that showed them. Installed on the
// shared profile; main thread only.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <string>

namespace zova {

class TLocalPageServer : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  static TLocalPageServer& Instance();

  // Serves Folder's files under zova://Host/.
  void RegisterFolder(const QString& Host, const std::string& Folder);
  // The address of Path: under a registered folder that holds it, else a
  // host of its own that serves this one file only.
  QUrl UrlOfFile(const std::string& Path);
  // Serves Html at an address of Owner's own until Owner goes or shows another text.
  QUrl PageUrl(QObject* Owner, const std::string& Html);
  // The file behind a zova address of a folder or file host; "" when none.
  std::string FileOfUrl(const QUrl& Url) const;

  void requestStarted(QWebEngineUrlRequestJob* Job) override;

 private:
  TLocalPageServer() = default;
  struct TPage {
    QPointer<QObject> Owner;
    QByteArray Html;
  };
  QHash<QString, std::string> FFolders;
  QHash<QString, std::string> FFiles;
  QHash<QString, TPage> FPages;  // by "pN"
  uint64_t FNextId = 0;
};

}  // namespace zova
