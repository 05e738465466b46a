/*
 * Hands a local file or a web address to the program the desktop has registered, and reports
 * refusals as exceptions. OpenDocument checks that the file exists, then asks
 * DesktopHasProgramFor, and only then calls QDesktopServices; OpenUrl checks the scheme instead.
 */
#include "common/errors.h"
#include "platform_qt/qt_document_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <stdexcept>

namespace zova {

std::optional<bool> DesktopHasProgramFor(const std::string& FileName) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (tool.isEmpty()) return std::nullopt;
  const QMimeType type =
      QMimeDatabase().mimeTypeForFile(QString::fromStdString(FileName), QMimeDatabase::MatchExtension);
  // The default type is what Qt gives for an ending it does not know; asking about it would say
  // nothing of this file, so the answer stays open.
  if (!type.isValid() || type.isDefault()) return std::nullopt;
  const QString mime = type.name();
  QProcess query;
  query.start(tool, {QStringLiteral("query"), QStringLiteral("default"), mime});
  // Blocks the caller for up to three seconds, and up to one more after the kill.
  if (!query.waitForFinished(3000)) {
    query.kill();
    query.waitForFinished(1000);
    return std::nullopt;
  }
  if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return std::nullopt;
  return !query.readAllStandardOutput().trimmed().isEmpty();
#else
  (void)FileName;
  return std::nullopt;
#endif
}

void TQtDocumentOpener::OpenDocument(const std::string& FileName) {
  const QString path = QString::fromStdString(FileName);
  if (!QFileInfo::exists(path)) throw EZovaError("the file " + FileName + " does not exist");
  // Only a definite no stops here: nullopt == false is false, so an unknown answer goes on to
  // openUrl.
  if (DesktopHasProgramFor(FileName) == false)
    throw ENoApplicationError("no program on this computer opens " + QFileInfo(path).fileName().toStdString());
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
    throw ENoApplicationError("the system has no application to open " + FileName);
}

void TQtDocumentOpener::OpenUrl(const std::string& Url) {
  const QUrl url(QString::fromStdString(Url), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http"))
    throw EZovaError("not a web address: " + Url);
  if (!QDesktopServices::openUrl(url)) throw EZovaError("the system has no browser to open " + Url);
}

}  // namespace zova
