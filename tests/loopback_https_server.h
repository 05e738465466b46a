/*
 * Builds a self-signed certificate in memory and serves scripted HTTP replies over TLS from one
 * background thread. The constructor sets up key, certificate and listening socket, then starts
 * Serve, which takes one connection at a time and passes it to Handle. Handle reads one request,
 * records it, picks a reply and sends it. The test's thread sets replies and reads requests
 * through the same maps and list, under FLock, so replies can be changed while the server runs.
 */
#pragma once
// A stand-in HTTPS service for tests: listens on 127.0.0.1 with a
// certificate of its own (for 127.0.0.1 and localhost; save it as the
// trusted authority of the client under test), answers each request by the
// longest scripted path prefix (in turn from a series, or stays silent), and records every request
// whole. One request at a time; every wait is bounded.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zova::test {

class TLoopbackHttpsServer {
 public:
  struct TReply {
    int Status = 200;
    std::string Body;
    // Sends nothing back: the connection is held until five seconds pass or the server stops, then
    // closed.
    bool Silent = false;
  };

  TLoopbackHttpsServer() {
    FKey = EVP_RSA_gen(2048);
    FCert = X509_new();
    X509_set_version(FCert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(FCert), 1);
    X509_gmtime_adj(X509_getm_notBefore(FCert), -60);
    X509_gmtime_adj(X509_getm_notAfter(FCert), 3600);
    X509_set_pubkey(FCert, FKey);
    X509_NAME* name = X509_get_subject_name(FCert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer equal to subject, signed below with its own key: the certificate is its own
    // authority, so a client needs only this one file to verify it.
    X509_set_issuer_name(FCert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, FCert, FCert, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
      X509_add_ext(FCert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(FCert, FKey, EVP_sha256());
    FCtx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(FCtx, FCert);
    SSL_CTX_use_PrivateKey(FCtx, FKey);
    FListen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(FListen, 8);
    // The port was left 0 in the bind, so the system picked a free one; it is read back here for
    // BaseUrl.
    socklen_t len = sizeof a;
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
    FPort = ntohs(a.sin_port);
    // A client that gives up mid-reply (a cancel) must not end the test
    // program by the write to its closed socket.
    std::signal(SIGPIPE, SIG_IGN);
    // Started last, since Serve uses FListen and FCtx at once.
    FThread = std::thread([this] { Serve(); });
  }
  ~TLoopbackHttpsServer() {
    FStop.store(true);
    // Joined before anything is freed, as the thread still uses the socket and FCtx. An idle
    // thread sees FStop within about 50 ms, the poll's timeout.
    FThread.join();
    ::close(FListen);
    SSL_CTX_free(FCtx);
    X509_free(FCert);
    EVP_PKEY_free(FKey);
  }
  // The thread holds this object's address and the destructor frees raw handles, so a copy would
  // release them twice.
  TLoopbackHttpsServer(const TLoopbackHttpsServer&) = delete;
  TLoopbackHttpsServer& operator=(const TLoopbackHttpsServer&) = delete;

  std::string BaseUrl(const std::string& Host = "127.0.0.1") const {
    return "https://" + Host + ":" + std::to_string(FPort);
  }
  void SaveCertificate(const std::string& File) const {
    FILE* f = std::fopen(File.c_str(), "w");
    PEM_write_X509(f, FCert);
    std::fclose(f);
  }
  void Script(const std::string& PathPrefix, TReply Reply) {
    std::lock_guard<std::mutex> g(FLock);
    FReplies[PathPrefix] = std::move(Reply);
    // Drops the Location of an earlier ScriptRedirect, which would otherwise be sent with the new
    // reply.
    FLocations.erase(PathPrefix);
  }
  // Requests under PathPrefix are answered with Status (a 3xx) and the header "Location: " Location.
  void ScriptRedirect(const std::string& PathPrefix, int Status, const std::string& Location) {
    std::lock_guard<std::mutex> g(FLock);
    FReplies[PathPrefix] = TReply{Status, "", false};
    FLocations[PathPrefix] = Location;
  }
  // Replies given in turn to the requests under PathPrefix; the last one stays.
  void ScriptSeries(const std::string& PathPrefix, std::vector<TReply> Replies) {
    std::lock_guard<std::mutex> g(FLock);
    // Replies must hold at least one entry. For A, B, C the series keeps A and B and FReplies gets
    // C, so requests are answered A, B, C, C and so on.
    FReplies[PathPrefix] = Replies.back();
    Replies.pop_back();
    FSeries[PathPrefix] = std::move(Replies);
  }
  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> g(FLock);
    return FRequests;
  }

 private:
  void Serve() {
    while (!FStop.load()) {
      pollfd p{FListen, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept(FListen, nullptr, nullptr);
      if (c < 0) continue;
      // Bounds each read, so a client that connects and sends nothing cannot hold up the loop.
      timeval tv{5, 0};
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      SSL* ssl = SSL_new(FCtx);
      SSL_set_fd(ssl, c);
      if (SSL_accept(ssl) == 1) Handle(ssl);
      ERR_clear_error();
      SSL_free(ssl);
      ::close(c);
    }
  }
  void Handle(SSL* Ssl) {
    std::string data;
    // Total request length, unknown until the blank line after the headers has arrived.
    size_t want = std::string::npos;
    char buf[8192];
    while (want == std::string::npos || data.size() < want) {
      const int k = SSL_read(Ssl, buf, sizeof buf);
      // Closed, failed or timed out: what has arrived so far is still recorded and answered.
      if (k <= 0) break;
      data.append(buf, static_cast<size_t>(k));
      const size_t end = data.find("\r\n\r\n");
      if (want == std::string::npos && end != std::string::npos) {
        // Lowercased in a copy, as header names ignore case while the recorded request keeps its
        // own.
        std::string head = data.substr(0, end);
        for (char& ch : head) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const size_t at = head.find("content-length:");
        // Headers ending at 100 with a content length of 20 give 100 + 4 + 20 = 124 bytes; without
        // that header the request ends at the blank line.
        want = end + 4 + (at == std::string::npos ? 0 : std::stoul(head.substr(at + 15)));
      }
    }
    const size_t sp1 = data.find(' '), sp2 = data.find(' ', sp1 + 1);
    // "GET /a?x HTTP/1.1" has spaces at 3 and 8, giving "/a?x": the query is part of what prefixes
    // match.
    const std::string path = sp1 == std::string::npos ? "" : data.substr(sp1 + 1, sp2 - sp1 - 1);
    TReply reply{404, "", false};
    std::string location;
    {
      std::lock_guard<std::mutex> g(FLock);
      // Recorded before the reply goes out, so a client holding its answer finds its request in
      // Requests().
      FRequests.push_back(data);
      size_t best = 0;
      std::string chosen;
      for (const auto& [prefix, r] : FReplies)
        if (path.rfind(prefix, 0) == 0 && prefix.size() >= best) {
          // Equal lengths are let through so that an empty prefix, a catch-all, can match while
          // best is still 0.
          best = prefix.size();
          reply = r;
          chosen = prefix;
        }
      if (auto at = FLocations.find(chosen); at != FLocations.end()) location = "Location: " + at->second + "\r\n";
      if (auto series = FSeries.find(chosen); series != FSeries.end() && !series->second.empty()) {
        // Overrides the lasting reply until the series is used up.
        reply = series->second.front();
        series->second.erase(series->second.begin());
      }
    }
    if (reply.Silent) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!FStop.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return;
    }
    const std::string text =
        "HTTP/1.1 " + std::to_string(reply.Status) + " Scripted\r\nContent-Type: application/xml\r\n" + location +
        "Content-Length: " + std::to_string(reply.Body.size()) + "\r\nConnection: close\r\n\r\n" + reply.Body;
    SSL_write(Ssl, text.data(), static_cast<int>(text.size()));
    SSL_shutdown(Ssl);
  }

  EVP_PKEY* FKey = nullptr;
  X509* FCert = nullptr;
  SSL_CTX* FCtx = nullptr;
  int FListen = -1;
  int FPort = 0;
  std::atomic<bool> FStop{false};
  std::thread FThread;
  // Guards the three maps and FRequests; mutable so that the const Requests can lock it.
  mutable std::mutex FLock;
  std::map<std::string, TReply> FReplies;
  std::map<std::string, std::vector<TReply>> FSeries;
  std::map<std::string, std::string> FLocations;
  std::vector<std::string> FRequests;
};

}  // namespace zova::test
