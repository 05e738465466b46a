/*
 * Gives files and HTML texts addresses under the local scheme and answers the web engine's
 * requests for them. UrlOfFile and PageUrl record what an address stands for; requestStarted looks
 * the entry up again and replies with its content, or fails the job when nothing matches.
 */
#include "browser/ui/local_page_server.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <filesystem>

#include "browser/local_pages.h"

namespace zova {

TLocalPageServer& TLocalPageServer::Instance() {
  // Made on first use and never deleted, so it stays valid while other static objects are torn
  // down at exit.
  static TLocalPageServer* server = new TLocalPageServer();
  return *server;
}

void TLocalPageServer::RegisterFolder(const QString& Host, const std::string& Folder) {
  // QUrl keeps hosts in lower case, so the key must be too. Registering a host again replaces its
  // folder.
  FFolders[Host.toLower()] = Folder;
}

QUrl TLocalPageServer::UrlOfFile(const std::string& Path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string file = fs::weakly_canonical(Path, ec).string();
  for (auto it = FFolders.constBegin(); it != FFolders.constEnd(); ++it) {
    // The closing slash keeps a folder /a/help from claiming /a/help2/x.htm.
    const std::string root = fs::weakly_canonical(it.value(), ec).string() + "/";
    if (file.compare(0, root.size(), root) == 0)
      return QUrl(QStringLiteral("%1://%2/").arg(LocalPageScheme, it.key()) +
                  QString::fromStdString(file.substr(root.size())));
  }
  // A file that already has a host keeps it, so opening it again gives the same address.
  for (auto it = FFiles.constBegin(); it != FFiles.constEnd(); ++it)
    if (it.value() == file)
      return QUrl(QStringLiteral("%1://%2/").arg(LocalPageScheme, it.key()) +
                  QString::fromStdString(fs::path(file).filename().string()));
  const QString host = QStringLiteral("file%1").arg(++FNextId);
  FFiles[host] = file;
  return QUrl(QStringLiteral("%1://%2/").arg(LocalPageScheme, host) +
              QString::fromStdString(fs::path(file).filename().string()));
}

QUrl TLocalPageServer::PageUrl(QObject* Owner, const std::string& Html) {
  // One text per owner: a new one replaces the old.
  for (auto it = FPages.begin(); it != FPages.end();) {
    // Entries whose owner has been destroyed go in the same sweep.
    if (!it->Owner || it->Owner == Owner)
      it = FPages.erase(it);
    else
      ++it;
  }
  // The counter is shared with the file hosts and only rises: after 4 comes p5, served as p5.htm.
  const QString id = QStringLiteral("p%1").arg(++FNextId);
  FPages[id] = TPage{Owner, QByteArray::fromStdString(Html)};
  return QUrl(QStringLiteral("%1://pages/%2.htm").arg(LocalPageScheme, id));
}

std::string TLocalPageServer::FileOfUrl(const QUrl& Url) const {
  if (Url.scheme() != LocalPageScheme) return {};
  const QString host = Url.host().toLower();
  const std::string path = Url.path(QUrl::FullyDecoded).toStdString();
  if (const auto f = FFolders.constFind(host); f != FFolders.constEnd()) return ResolveLocalPagePath(f.value(), path);
  if (const auto f = FFiles.constFind(host); f != FFiles.constEnd()) {
    namespace fs = std::filesystem;
    // A single-file host serves that file and nothing beside it.
    if (path == "/" + fs::path(f.value()).filename().string()) return f.value();
  }
  return {};
}

void TLocalPageServer::requestStarted(QWebEngineUrlRequestJob* Job) {
  const QUrl url = Job->requestUrl();
  if (url.host().toLower() == QLatin1String("pages")) {
    const QString name = url.path().mid(1);
    // For /p5.htm the name is p5.htm and the id p5, the key PageUrl stored.
    const QString id = name.section(QLatin1Char('.'), 0, 0);
    const auto page = FPages.constFind(id);
    if (page == FPages.constEnd() || !page->Owner) {
      Job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    // The engine reads the device after this function has returned; as a child of the job it lives
    // exactly as long as needed.
    auto* buffer = new QBuffer(Job);
    buffer->setData(page->Html);
    buffer->open(QIODevice::ReadOnly);
    Job->reply("text/html;charset=utf-8", buffer);
    return;
  }
  const std::string file = FileOfUrl(url);
  if (file.empty()) {
    Job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* device = new QFile(QString::fromStdString(file), Job);
  if (!device->open(QIODevice::ReadOnly)) {
    Job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  Job->reply(QByteArray::fromStdString(LocalPageMimeType(file)), device);
}

}  // namespace zova
