#include "platform_qt/qt_document_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <stdexcept>

namespace zova {

void TQtDocumentOpener::OpenDocument(const std::string& FileName) {
  const QString path = QString::fromStdString(FileName);
  if (!QFileInfo::exists(path)) throw std::runtime_error("the file " + FileName + " does not exist");
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
    throw std::runtime_error("the system has no application to open " + FileName);
}

void TQtDocumentOpener::OpenUrl(const std::string& Url) {
  const QUrl url(QString::fromStdString(Url), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != "https" && url.scheme() != "http"))
    throw std::runtime_error("not a web address: " + Url);
  if (!QDesktopServices::openUrl(url)) throw std::runtime_error("the system has no browser to open " + Url);
}

}  // namespace zova
