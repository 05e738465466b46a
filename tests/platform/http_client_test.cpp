#include "platform/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "../loopback_http_server.h"
#include "../loopback_https_server.h"
#include "../scratch_dir.h"

namespace zova {
namespace {

using test::TLoopbackHttpServer;

THttpOptions Quick() {
  THttpOptions o;
  o.ConnectTimeoutSeconds = 5;
  o.TotalTimeoutSeconds = 5;
  return o;
}

TEST(HttpClient, PostsTheFormPartsInOrderWithTheFileAndReadsTheReply) {
  test::TTempDir dir;
  const std::string file = dir / "request.nex";
  std::ofstream(file) << "#NEXUS\nBEGIN TAXA;\n";
  TLoopbackHttpServer server;
  server.Script(TLoopbackHttpServer::TMode::Reply, 200, R"({"upload_redirect_path":"/slac/abc"})");
  const THttpReply r =
      HttpPostForm(server.BaseUrl() + "/slac", {{"gencodeid", "2", "", ""}, {"files", "", file, ""}}, Quick());
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Body, R"({"upload_redirect_path":"/slac/abc"})");
  EXPECT_EQ(r.ContentType, "application/json");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& q = requests[0];
  EXPECT_EQ(q.rfind("POST /slac HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(q.find("multipart/form-data; boundary="), std::string::npos);
  const size_t code = q.find("name=\"gencodeid\"\r\n\r\n2\r\n");
  const size_t files = q.find("name=\"files\"; filename=\"request.nex\"");
  ASSERT_NE(code, std::string::npos);
  ASSERT_NE(files, std::string::npos);
  EXPECT_LT(code, files);
  EXPECT_NE(q.find("#NEXUS\nBEGIN TAXA;\n", files), std::string::npos);
}

TEST(HttpClient, ErrorStatusesAreRepliesAndMissingRepliesAreErrorsOfTheirKind) {
  TLoopbackHttpServer server;
  server.Script(TLoopbackHttpServer::TMode::Reply, 500, "oops", "text/plain");
  EXPECT_EQ(HttpGet(server.BaseUrl() + "/x", Quick()).Status, 500);

  struct TCase {
    const char* Name;
    TLoopbackHttpServer::TMode Mode;
    THttpError::TKind Kind;
  };
  for (const TCase& c : {TCase{"closed", TLoopbackHttpServer::TMode::CloseWithoutReply, THttpError::hkOther},
                         TCase{"silent", TLoopbackHttpServer::TMode::NeverReply, THttpError::hkTimeout}}) {
    server.Script(c.Mode);
    THttpOptions o = Quick();
    o.TotalTimeoutSeconds = 1;
    try {
      HttpGet(server.BaseUrl() + "/x", o);
      ADD_FAILURE() << c.Name << ": no error";
    } catch (const THttpError& e) {
      EXPECT_EQ(e.Kind, c.Kind) << c.Name << ": " << e.what();
    }
  }
  try {
    HttpGet("http://127.0.0.1:" + std::to_string(test::UnusedLoopbackPort()) + "/x", Quick());
    ADD_FAILURE() << "nothing listens, yet a reply";
  } catch (const THttpError& e) {
    EXPECT_EQ(e.Kind, THttpError::hkCannotConnect) << e.what();
  }
}

TEST(HttpClient, CancelTooLargeOtherSchemesAndUnreadableFilesAreRefused) {
  TLoopbackHttpServer server;
  server.Script(TLoopbackHttpServer::TMode::NeverReply);
  THttpOptions cancel = Quick();
  std::atomic<int> asked{0};
  cancel.Cancel = [&] { return ++asked > 3; };
  const auto start = std::chrono::steady_clock::now();
  try {
    HttpGet(server.BaseUrl(), cancel);
    ADD_FAILURE() << "not cancelled";
  } catch (const THttpError& e) {
    EXPECT_EQ(e.Kind, THttpError::hkCancelled);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));

  server.Script(TLoopbackHttpServer::TMode::Reply, 200, std::string(5000, 'x'));
  THttpOptions small = Quick();
  small.MaxReplyBytes = 1000;
  try {
    HttpGet(server.BaseUrl(), small);
    ADD_FAILURE() << "a large reply was taken";
  } catch (const THttpError& e) {
    EXPECT_EQ(e.Kind, THttpError::hkTooLarge);
  }
  EXPECT_THROW(HttpGet("file:///etc/passwd", Quick()), THttpError);
  EXPECT_THROW(HttpPostForm(server.BaseUrl(), {{"files", "", "/no/such/file.nex", ""}}, Quick()), THttpError);
}

// ---- a secure stand-in whose certificate no system trusts ----

struct TSelfSignedServer {
  EVP_PKEY* Key = nullptr;
  X509* Cert = nullptr;
  SSL_CTX* Ctx = nullptr;
  int Listen = -1;
  int Port = 0;
  std::atomic<bool> Stop{false};
  std::thread Thread;

  TSelfSignedServer() {
    Key = EVP_RSA_gen(2048);
    Cert = X509_new();
    X509_set_version(Cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(Cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(Cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(Cert), 3600);
    X509_set_pubkey(Cert, Key);
    X509_NAME* name = X509_get_subject_name(Cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(Cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, Cert, Cert, nullptr, nullptr, 0);
    for (auto [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
      X509_add_ext(Cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(Cert, Key, EVP_sha256());
    Ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(Ctx, Cert);
    SSL_CTX_use_PrivateKey(Ctx, Key);

    Listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(Listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(Listen, 4);
    socklen_t len = sizeof a;
    ::getsockname(Listen, reinterpret_cast<sockaddr*>(&a), &len);
    Port = ntohs(a.sin_port);
    Thread = std::thread([this] { Serve(); });
  }
  ~TSelfSignedServer() {
    Stop.store(true);
    Thread.join();
    ::close(Listen);
    SSL_CTX_free(Ctx);
    X509_free(Cert);
    EVP_PKEY_free(Key);
  }
  void SaveCertificate(const std::string& File) const {
    FILE* f = std::fopen(File.c_str(), "w");
    PEM_write_X509(f, Cert);
    std::fclose(f);
  }
  void Serve() {
    while (!Stop.load()) {
      pollfd p{Listen, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept(Listen, nullptr, nullptr);
      if (c < 0) continue;
      timeval tv{5, 0};
      ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      SSL* ssl = SSL_new(Ctx);
      SSL_set_fd(ssl, c);
      if (SSL_accept(ssl) == 1) {
        char buf[4096];
        SSL_read(ssl, buf, sizeof buf);
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret";
        SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
        SSL_shutdown(ssl);
      }
      ERR_clear_error();
      SSL_free(ssl);
      ::close(c);
    }
  }
};

TEST(HttpClient, AServerWhoseCertificateIsNotTrustedIsRefused) {
  TSelfSignedServer server;
  const std::string url = "https://127.0.0.1:" + std::to_string(server.Port) + "/";
  try {
    HttpGet(url, Quick());
    ADD_FAILURE() << "an untrusted certificate was accepted";
  } catch (const THttpError& e) {
    EXPECT_EQ(e.Kind, THttpError::hkTls) << e.what();
  }
  // The same server, its certificate trusted: the refusal above was the check.
  test::TTempDir dir;
  THttpOptions trusting = Quick();
  trusting.CaFile = dir / "ca.pem";
  server.SaveCertificate(trusting.CaFile);
  EXPECT_EQ(HttpGet(url, trusting).Body, "secret");
}

// Another port of the same host may be another service: a redirect there
// gets neither the key nor the password, while a step on the service's own
// origin keeps both.
TEST(HttpClient, ARedirectToAnotherPortOfTheSameHostCarriesNoKeyOrPassword) {
  test::TLoopbackHttpsServer service;
  test::TLoopbackHttpsServer other;
  test::TTempDir dir;
  THttpOptions o = Quick();
  o.CaFile = dir / "ca.pem";
  service.SaveCertificate(dir / "service.pem");
  other.SaveCertificate(dir / "other.pem");
  {
    std::ofstream ca(o.CaFile);
    ca << std::ifstream(dir / "service.pem").rdbuf() << std::ifstream(dir / "other.pem").rdbuf();
  }
  o.Headers = {{"X-Service-Key", "key-for-the-service"}};
  o.BasicUser = "user";
  o.BasicPassword = "password-for-the-service";
  o.AuthAddress = service.BaseUrl() + "/api/";
  o.MaxRedirects = 3;
  service.ScriptRedirect("/start", 302, service.BaseUrl() + "/again");
  service.ScriptRedirect("/again", 302, other.BaseUrl() + "/elsewhere");
  other.Script("/elsewhere", {200, "done"});
  EXPECT_EQ(HttpGet(service.BaseUrl() + "/start", o).Body, "done");
  const std::vector<std::string> own = service.Requests();
  ASSERT_EQ(own.size(), 2u);
  for (const std::string& r : own) {
    EXPECT_NE(r.find("X-Service-Key: key-for-the-service"), std::string::npos) << r;
    EXPECT_NE(r.find("Authorization: Basic"), std::string::npos) << r;
  }
  const std::vector<std::string> elsewhere = other.Requests();
  ASSERT_EQ(elsewhere.size(), 1u);
  EXPECT_EQ(elsewhere[0].find("key-for-the-service"), std::string::npos) << elsewhere[0];
  EXPECT_EQ(elsewhere[0].find("Authorization"), std::string::npos) << elsewhere[0];
}

// A relative redirect stays on the service: libcurl builds the next address
// with the Basic user and password in it, which must neither travel in the
// address nor show in a message. The next step still goes to the service's
// own origin, with its credentials.
TEST(HttpClient, ARelativeRedirectNeverShowsTheUserOrThePassword) {
  test::TLoopbackHttpsServer service;
  test::TTempDir dir;
  THttpOptions o = Quick();
  o.TotalTimeoutSeconds = 1;
  o.CaFile = dir / "ca.pem";
  service.SaveCertificate(o.CaFile);
  o.BasicUser = "alice";
  o.BasicPassword = "s3cret";
  o.AuthAddress = service.BaseUrl() + "/";
  o.MaxRedirects = 3;
  service.ScriptRedirect("/start", 302, "/next");
  service.Script("/next", {200, "done"});
  service.ScriptRedirect("/lost", 302, "/silent");
  service.Script("/silent", {200, "", true});
  EXPECT_EQ(HttpGet(service.BaseUrl() + "/start", o).Body, "done");
  const std::vector<std::string> steps = service.Requests();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1].rfind("GET /next ", 0), 0u) << steps[1];
  EXPECT_NE(steps[1].find("Authorization: Basic"), std::string::npos) << steps[1];

  // The step after the redirect gets no reply: its message names the address without the user part.
  const struct {
    const char* Name;
    std::string Url;
  } cases[] = {
      {"relative redirect", service.BaseUrl() + "/lost"},
      {"user part in the address asked for",
       "https://alice:s3cret@127.0.0.1:" + service.BaseUrl().substr(service.BaseUrl().rfind(':') + 1) + "/silent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    try {
      HttpGet(c.Url, o);
      ADD_FAILURE() << "a silent service gave a reply";
    } catch (const THttpError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
      EXPECT_EQ(message.find("alice"), std::string::npos) << message;
      EXPECT_NE(message.find(service.BaseUrl() + "/silent"), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace zova
