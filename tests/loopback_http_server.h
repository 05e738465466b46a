/*
 * One worker thread accepts connections and passes each to Handle, which reads the request,
 * records it and builds the reply under FLock, then sends it with the lock released. The test's
 * thread reaches the same data through Script and Requests, so a script counts for a request if it
 * was set before that request had been read. The thread runs from the end of the constructor until
 * the destructor has joined it. A separate function supplies a port for tests that need a refused
 * connection.
 */
#pragma once
// A stand-in web server for tests: listens on 127.0.0.1 at a port the system
// picks, serves one request at a time on a thread of its own and answers as
// the test scripts it (a reply, a closed connection, or silence until the
// client gives up). It records every request whole. Nothing leaves the
// machine, and every wait is bounded: silence ends after HoldSeconds or when
// the server is destroyed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zova::test {

class TLoopbackHttpServer {
 public:
  enum class TMode { Reply, CloseWithoutReply, NeverReply };

  TLoopbackHttpServer() {
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (FListen < 0) throw std::runtime_error("no socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname below then fills in the number chosen.
    a.sin_port = 0;
    if (::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(FListen, 8) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    socklen_t len = sizeof a;
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
    FPort = ntohs(a.sin_port);
    // Started last, when the socket listens and the members declared after FThread are built as
    // well, since Serve uses them at once.
    FThread = std::thread([this] { Serve(); });
  }
  ~TLoopbackHttpServer() {
    // The worker sees the flag within about 50 ms, the length of its polls. The socket is closed
    // only after the join, so the worker cannot touch a closed descriptor.
    FStop.store(true);
    FThread.join();
    ::close(FListen);
  }
  // The worker holds a pointer to this object and the destructor closes the socket, so there can
  // be only one owner.
  TLoopbackHttpServer(const TLoopbackHttpServer&) = delete;
  TLoopbackHttpServer& operator=(const TLoopbackHttpServer&) = delete;

  int Port() const { return FPort; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(FPort); }

  // The script is not used up: it answers every later request until the next call replaces it.
  void Script(TMode Mode, int Status = 200, std::string Body = {}, std::string ContentType = "application/json") {
    std::lock_guard<std::mutex> g(FLock);
    FMode = Mode;
    FStatus = Status;
    FBody = std::move(Body);
    FContentType = std::move(ContentType);
  }
  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> g(FLock);
    return FRequests;
  }

  // How long a NeverReply connection is held at most. It lies outside FLock, so it has to be set
  // before a client connects.
  int HoldSeconds = 10;

 private:
  void Serve() {
    while (!FStop.load()) {
      pollfd p{FListen, POLLIN, 0};
      // The short timeout brings the loop back to FStop even when no client comes.
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept(FListen, nullptr, nullptr);
      if (c < 0) continue;
      Handle(c);
      ::close(c);
    }
  }

  // Reads the head and, by its Content-Length, the body; bounded in time.
  std::string ReadRequest(int C) {
    std::string data;
    // Total bytes to expect; npos means that the head has not arrived completely.
    size_t want = std::string::npos;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!FStop.load() && std::chrono::steady_clock::now() < until) {
      if (want == std::string::npos) {
        const size_t end = data.find("\r\n\r\n");
        if (end != std::string::npos) {
          size_t length = 0;
          const size_t at = Lower(data.substr(0, end)).find("content-length:");
          // 15 is the length of "content-length:", and stoul skips the blank after it. Lowering
          // the case keeps the length, so the position found in the copy fits data too.
          if (at != std::string::npos) length = std::stoul(data.substr(at + 15));
          // With the blank line at 120 and a Content-Length of 30, want is 120 + 4 + 30 = 154.
          // Without that header the request ends with its head.
          want = end + 4 + length;
          // Such a client holds its body back until it is told to go on. This is reached once per
          // request, because want is now set.
          if (Lower(data.substr(0, end)).find("expect: 100-continue") != std::string::npos)
            SendAll(C, "HTTP/1.1 100 Continue\r\n\r\n");
        }
      }
      if (want != std::string::npos && data.size() >= want) break;
      pollfd p{C, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      const ssize_t k = ::recv(C, buf, sizeof buf, 0);
      // The client closed or the read failed; what has arrived so far is returned and recorded.
      if (k <= 0) break;
      data.append(buf, static_cast<size_t>(k));
    }
    return data;
  }

  void Handle(int C) {
    const std::string request = ReadRequest(C);
    TMode mode;
    std::string reply;
    {
      std::lock_guard<std::mutex> g(FLock);
      FRequests.push_back(request);
      mode = FMode;
      // Built under the lock, because Script may replace the body and status at any time.
      reply = "HTTP/1.1 " + std::to_string(FStatus) + " Scripted\r\nContent-Type: " + FContentType +
              "\r\nContent-Length: " + std::to_string(FBody.size()) + "\r\nConnection: close\r\n\r\n" + FBody;
    }
    // CloseWithoutReply matches neither branch, so Handle returns and Serve closes the connection.
    if (mode == TMode::Reply) SendAll(C, reply);
    if (mode == TMode::NeverReply) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(HoldSeconds);
      while (!FStop.load() && std::chrono::steady_clock::now() < until) {
        pollfd p{C, POLLIN, 0};
        // Further data is read and thrown away; only a closed or failed connection ends the wait
        // early.
        if (::poll(&p, 1, 50) > 0) {
          char buf[256];
          if (::recv(C, buf, sizeof buf, 0) <= 0) break;  // the client gave up
        }
      }
    }
  }

  static void SendAll(int C, const std::string& Text) {
    size_t sent = 0;
    while (sent < Text.size()) {
      // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a hung-up client
      // into an error return, where SIGPIPE would end the test program.
      const ssize_t k = ::send(C, Text.data() + sent, Text.size() - sent, MSG_NOSIGNAL);
      if (k <= 0) return;
      sent += static_cast<size_t>(k);
    }
  }
  static std::string Lower(std::string S) {
    // tolower is undefined for negative values, which a plain char can have, hence the cast.
    for (char& ch : S) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return S;
  }

  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::thread FThread;
  // Guards the fields declared after it; mutable so that the const Requests() can lock it.
  mutable std::mutex FLock;
  TMode FMode = TMode::Reply;
  int FStatus = 200;
  std::string FBody;
  std::string FContentType = "application/json";
  std::vector<std::string> FRequests;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed).
inline int UnusedLoopbackPort() {
  // The socket is bound but does not listen: bind makes the system choose a port, and getsockname
  // reads it before the close.
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

}  // namespace zova::test
