// The service requests and workers against a stand-in HTTPS service on
// 127.0.0.1: search terms and addresses (as Python's urllib.parse.quote
// builds them), the gene search worker, and the upload of chunk files.

#include "mutation/service_workers.h"

#include <gtest/gtest.h>

#include "mutation_test_support.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "loopback_https_server.h"
#include "mutation/mutation_service.h"
#include "scratch_dir.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

using test::TLoopbackHttpsServer;
using test::TTempDir;

std::vector<std::pair<std::string, std::string>> TsvPairs(const std::string& File) {
  std::vector<std::pair<std::string, std::string>> r;
  std::istringstream in(test::ReadAll(File));
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    r.emplace_back(line.substr(0, tab), line.substr(tab + 1));
  }
  return r;
}

// The request line and body of a recorded request.
std::string RequestLine(const std::string& Request) { return Request.substr(0, Request.find("\r\n")); }
std::string RequestBody(const std::string& Request) { return Request.substr(Request.find("\r\n\r\n") + 4); }

class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FServer.SaveCertificate((FDir.Path() / "ca.pem").string());
    FSettings = {FServer.BaseUrl(), (FDir.Path() / "ca.pem").string()};
  }
  std::string Chunk(const std::string& Name, const std::string& Text) {
    const std::string f = (FDir.Path() / Name).string();
    std::ofstream(f, std::ios::binary) << Text;
    return f;
  }
  TTempDir FDir;
  TLoopbackHttpsServer FServer;
  TMutationServiceSettings FSettings;
};

TEST(SearchTerms, KindKeyAndValue) {
  const struct {
    const char* Typed;
    TSearchKind Kind;
    const char* Key;
    const char* Value;
    const char* Error;
  } cases[] = {
      {"rs12345", TSearchKind::RsID, "rsid=", "12345", ""},
      {"brca1", TSearchKind::GeneOrFunction, "geneorfunc=", "BRCA1", ""},
      {"nm_000059", TSearchKind::MRNA, "nmid=", "NM_000059", ""},
      {"np_000050", TSearchKind::Peptide, "npid=", "NP_000050", ""},
      {"  np_000050.2 ", TSearchKind::Peptide, "npid=", "NP_000050.2", ""},
      // An "RS" and a digit inside a word is no rsID: the word is sent whole.
      {"XRS1", TSearchKind::GeneOrFunction, "geneorfunc=", "XRS1", ""},
      {"rs1", TSearchKind::RsID, "rsid=", "1", ""},
      {"RSA1", TSearchKind::GeneOrFunction, "geneorfunc=", "RSA1", ""},
      // Words shorter than four characters are not sent, as the message says.
      {"AB", TSearchKind::None, "", "AB", "Search term must have at least 4 characters"},
      {"ABC", TSearchKind::None, "", "ABC", "Search term must have at least 4 characters"},
      {"A", TSearchKind::None, "", "A", "Search term must have at least 4 characters"},
      {"   ", TSearchKind::None, "", "", "Please enter a valid search term"},
  };
  for (const auto& c : cases) {
    const TSearchRequest r = ClassifySearchTerm(c.Typed);
    EXPECT_EQ(r.Kind, c.Kind) << c.Typed;
    EXPECT_EQ(r.Key, c.Key) << c.Typed;
    EXPECT_EQ(r.Value, c.Value) << c.Typed;
    EXPECT_EQ(r.Error, c.Error) << c.Typed;
  }
}

TEST(SearchTerms, AddressesEqualPythonQuote) {
  for (const auto& [typed, url] : TsvPairs(test::MutationFixture("search_urls.tsv")))
    EXPECT_EQ(GeneSearchUrl("https://127.0.0.1:8443", ClassifySearchTerm(typed)), url) << typed;
  for (const auto& [nmid, url] : TsvPairs(test::MutationFixture("alignment_urls.tsv")))
    EXPECT_EQ(AlignmentUrl("https://127.0.0.1:8443", nmid), url);
}

TEST(SearchTerms, AnAccessionFromTheServiceIsNeverAPath) {
  for (const char* bad : {"../../etc/passwd", "NM_1/../../x", "NM_", "NM_12a", "NM_1.", "NM_1.2.3", "nm_1", "",
                          "NM_1?x=1", "NM_1%2F"}) {
    EXPECT_FALSE(IsValidNmid(bad)) << bad;
    EXPECT_THROW(AlignmentUrl("https://h", bad), EZovaError) << bad;
  }
  EXPECT_TRUE(IsValidNmid("NM_000059.3"));
}

TEST(ServiceSettings, UnsetOrPlainHttpIsRefusedWithAMessage) {
  try {
    CheckedBaseUrl({});
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_NE(std::string(e.what()).find("The variant-diagnosis service is not set"), std::string::npos);
  }
  EXPECT_THROW(CheckedBaseUrl({"http://example.org", ""}), EZovaError);
  EXPECT_THROW(CheckedBaseUrl({"ftp://example.org", ""}), EZovaError);
  EXPECT_EQ(CheckedBaseUrl({" https://example.org/ ", ""}), "https://example.org");
}

TEST_F(ServiceTest, GeneSearchListsTheParsedReply) {
  FServer.Script("/ZOVA-MD/searchForSeq.php", {200, test::ReadAll(test::MutationFixture("gene_search_reply.xml"))});
  TMutationServiceState state;
  state.BeginGeneSearch();
  std::string error;
  const std::string url = GeneSearchUrl(FSettings.BaseUrl, ClassifySearchTerm("brca"));
  RunGeneSearch(state, FSettings, url, [&](const std::string& m) { error = m; });
  EXPECT_EQ(error, "");
  std::unique_ptr<TTarselSearchResult> r = state.TakeGeneResult();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetNumResults(), 2);
  EXPECT_FALSE(state.TakeGeneResult());
  ASSERT_EQ(FServer.Requests().size(), 1u);
  EXPECT_EQ(RequestLine(FServer.Requests()[0]), "GET /ZOVA-MD/searchForSeq.php?geneorfunc=BRCA HTTP/1.1");
}

TEST_F(ServiceTest, GeneSearchFailuresAreReportedUnlessCancelled) {
  TMutationServiceState state;
  const std::string url = GeneSearchUrl(FSettings.BaseUrl, ClassifySearchTerm("brca"));
  const struct {
    TLoopbackHttpsServer::TReply Reply;
    const char* Says;
  } cases[] = {
      {{500, "boom"}, "HTTP status 500"},
      {{200, "<html><p>down for maintenance"}, "not XML"},
      {{200, ""}, "The server did not return a result"},
  };
  for (const auto& c : cases) {
    FServer.Script("/ZOVA-MD/", c.Reply);
    state.BeginGeneSearch();
    std::string error;
    RunGeneSearch(state, FSettings, url, [&](const std::string& m) { error = m; });
    EXPECT_NE(error.find(c.Says), std::string::npos) << error;
    EXPECT_FALSE(state.TakeGeneResult());
  }
  // A cancelled search drops its reply and says nothing.
  FServer.Script("/ZOVA-MD/", {200, test::ReadAll(test::MutationFixture("gene_search_reply.xml"))});
  state.BeginGeneSearch();
  state.CancelGeneSearch();
  std::string error;
  RunGeneSearch(state, FSettings, url, [&](const std::string& m) { error = m; });
  EXPECT_EQ(error, "");
  EXPECT_FALSE(state.TakeGeneResult());
}

TEST_F(ServiceTest, ASilentServiceIsLeftAsSoonAsTheSearchIsCancelled) {
  FServer.Script("/ZOVA-MD/", {200, "", true});
  TMutationServiceState state;
  state.BeginGeneSearch();
  TWorkerThread worker;
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  worker.Start([&] {
    RunGeneSearch(state, FSettings, GeneSearchUrl(FSettings.BaseUrl, ClassifySearchTerm("slow")),
                  [&](const std::string& m) { error = m; });
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  state.CancelGeneSearch();
  worker.Join();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
  EXPECT_EQ(error, "");
}

TEST_F(ServiceTest, ThreeChunksQueueThreeRepliesInOrderAndLeaveNoFile) {
  FServer.Script("/ZOVA-MD/uploader.php", {200, "chr1,1\nchr1,2\n"});
  std::vector<std::string> files{Chunk("q_0.txt", "NP_1,1,A\n"), Chunk("q_1.txt", "NP_2,2,C\nNP_3,3,D\n"),
                                 Chunk("q_2.txt", "NP_4,4,E\n")};
  TMutationServiceState state;
  state.BeginUpload(files);
  std::vector<std::string> errors;
  RunUpload(state, FSettings, [&](const std::string& m) { errors.push_back(m); });
  EXPECT_TRUE(errors.empty());
  const auto replies = state.TakeReplies();
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0], (std::vector<std::string>{"chr1,1", "chr1,2"}));
  for (const auto& f : files) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  const auto requests = FServer.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(RequestLine(requests[1]), "POST /ZOVA-MD/uploader.php HTTP/1.1");
  EXPECT_NE(requests[1].find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  EXPECT_NE(requests[1].find("Content-Length: 18\r\n"), std::string::npos);
  EXPECT_EQ(RequestBody(requests[1]), "NP_2,2,C\nNP_3,3,D\n");
  EXPECT_EQ(RequestBody(requests[2]), "NP_4,4,E\n");
}

TEST_F(ServiceTest, UploadEdgeCases) {
  FServer.Script("/ZOVA-MD/uploader.php", {200, "chr1,1\n"});
  TMutationServiceState state;
  std::vector<std::string> errors;
  auto onError = [&](const std::string& m) { errors.push_back(m); };
  // No files: no request.
  state.BeginUpload({});
  RunUpload(state, FSettings, onError);
  EXPECT_TRUE(FServer.Requests().empty());
  // An empty chunk is still posted; PushToQueue answers false.
  const std::string empty = Chunk("e_0.txt", "");
  EXPECT_FALSE(PushToQueue(state, FSettings, empty, onError));
  EXPECT_EQ(FServer.Requests().size(), 1u);
  EXPECT_EQ(state.TakeReplies().size(), 1u);
  // A missing chunk is named and the next one still goes.
  const std::string missing = (FDir.Path() / "gone_0.txt").string();
  state.BeginUpload({missing, Chunk("ok_1.txt", "NP_1,1,A\n")});
  RunUpload(state, FSettings, onError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Cache file missing: " + missing);
  EXPECT_EQ(state.TakeReplies().size(), 1u);
  // A failed request queues an empty reply and names the failure.
  errors.clear();
  FServer.Script("/ZOVA-MD/uploader.php", {503, "busy"});
  state.BeginUpload({Chunk("f_0.txt", "NP_1,1,A\n")});
  RunUpload(state, FSettings, onError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("503"), std::string::npos);
  const auto replies = state.TakeReplies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_TRUE(replies[0].empty());
}

TEST_F(ServiceTest, CancelStopsTheUploadAtOnce) {
  // The service never answers: only the cancel ends the request.
  FServer.Script("/ZOVA-MD/uploader.php", {200, "", true});
  TMutationServiceState state;
  std::vector<std::string> files{Chunk("c_0.txt", "NP_1,1,A\n"), Chunk("c_1.txt", "NP_1,1,A\n"),
                                 Chunk("c_2.txt", "NP_1,1,A\n")};
  state.BeginUpload(files);
  std::vector<std::string> errors;
  TWorkerThread worker;
  std::atomic<bool> ended{false};
  const auto start = std::chrono::steady_clock::now();
  worker.Start([&] { RunUpload(state, FSettings, [&](const std::string& m) { errors.push_back(m); }); },
               [&] { ended.store(true); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  state.CancelUpload();
  worker.Join();
  EXPECT_TRUE(ended.load());
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
  EXPECT_TRUE(errors.empty());  // a stop, not a failure
  EXPECT_TRUE(state.TakeReplies().empty());
  EXPECT_EQ(FServer.Requests().size(), 1u);
  // The chunks not reached are left for the explorer to delete.
  EXPECT_TRUE(std::filesystem::exists(files[1]));
}

TEST_F(ServiceTest, AnUnreachableServiceIsNamedQuickly) {
  TMutationServiceSettings closed{"https://127.0.0.1:1", FSettings.CaFile};
  TMutationServiceState state;
  state.BeginGeneSearch();
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  RunGeneSearch(state, closed, GeneSearchUrl(closed.BaseUrl, ClassifySearchTerm("brca")),
                [&](const std::string& m) { error = m; });
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  EXPECT_NE(error.find("could not be reached"), std::string::npos) << error;
}

}  // namespace
}  // namespace zova
