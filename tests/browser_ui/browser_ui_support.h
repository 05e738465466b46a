#pragma once
// What the browser window tests share: a wait for a page, a stand-in web
// server on 127.0.0.1, and the option-page templates and manual unpacked
// into the test's own user folder.

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineView>
#include <functional>
#include <map>
#include <string>

#include "browser/ui/browser_tabs.h"

namespace zova::test {

// Waits (serving events) until Done holds; false after TimeoutMs.
inline bool WaitUntil(const std::function<bool()>& Done, int TimeoutMs = 15000) {
  QElapsedTimer t;
  t.start();
  while (!Done()) {
    if (t.elapsed() > TimeoutMs) return false;
    QTest::qWait(20);
  }
  return true;
}

// Waits until the frame has finished loading an address that satisfies Address.
inline bool WaitForPage(TBrowserFrame* Frame, const std::function<bool(const QUrl&)>& Address, int TimeoutMs = 15000) {
  return WaitUntil(
      [&] { return Frame && Frame->LoadCount > 0 && !Frame->BrowserIsLoading() && Address(Frame->Chromium1->url()); },
      TimeoutMs);
}

// Runs Script in the frame's page and waits for its result.
inline QVariant RunAndWait(TBrowserFrame* Frame, const QString& Script) {
  QVariant result;
  bool done = false;
  Frame->Chromium1->page()->runJavaScript(Script, [&](const QVariant& R) {
    result = R;
    done = true;
  });
  WaitUntil([&] { return done; });
  return result;
}

// A small HTTP server: answers each path with the body (and headers) given.
class TStandInServer : public QTcpServer {
 public:
  struct TAnswer {
    QByteArray ContentType = "text/html; charset=utf-8";
    QByteArray Body;
    QByteArray ExtraHeaders;
  };
  TStandInServer() {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
          FBuffers[s] += s->readAll();
          if (!FBuffers[s].contains("\r\n\r\n")) return;
          const QByteArray request = FBuffers[s];
          FBuffers.erase(s);
          const QByteArray path = request.split(' ').value(1);
          Requests.push_back(path.toStdString());
          const QByteArray bare = path.split('?').value(0);
          const auto it = Answers.find(bare.toStdString());
          QByteArray reply;
          if (it == Answers.end()) {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
          } else {
            reply = "HTTP/1.1 200 OK\r\nContent-Type: " + it->second.ContentType + "\r\n" + it->second.ExtraHeaders +
                    "Content-Length: " + QByteArray::number(it->second.Body.size()) + "\r\nConnection: close\r\n\r\n" +
                    it->second.Body;
          }
          s->write(reply);
          s->disconnectFromHost();
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
  std::map<std::string, TAnswer> Answers;
  std::vector<std::string> Requests;

 private:
  std::map<QTcpSocket*, QByteArray> FBuffers;
};

}  // namespace zova::test
