// The service requests and workers against a stand-in HTTPS service on
// 127.0.0.1: search terms and addresses (as Python's urllib.parse.quote
// builds them), the gene search worker, and the upload of chunk files.

#include "mutation/service_workers.h"

#include <gtest/gtest.h>

#include "mutation_test_support.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/errors.h"
#include "common/main_menu_preferences.h"
#include "common/private_files.h"
#include "loopback_https_server.h"
#include "mutation/mutation_service.h"
#include "scratch_dir.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

using test::TLoopbackHttpsServer;
using test::TTempDir;

// Splits each line at its first tab; later tabs stay in the second half. The fixtures need a tab
// on each line: without one, find gives npos, npos + 1 wraps to 0, and both halves would hold the
// whole line.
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
// The body begins four characters after the start of the blank line that ends the headers. The
// request must contain that blank line.
std::string RequestBody(const std::string& Request) { return Request.substr(Request.find("\r\n\r\n") + 4); }

// Gives each test its own server, folder and settings, so scripted replies and recorded requests
// do not pass from one test to the next. The server is declared after the folder and is therefore
// destroyed before it.
class ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server's own certificate is saved as the CA file, and the settings point to it, so the
    // client can verify a server that no public authority vouches for.
    FServer.SaveCertificate((FDir.Path() / "ca.pem").string());
    FSettings = {FServer.BaseUrl(), (FDir.Path() / "ca.pem").string()};
  }
  // Writes one chunk file and returns its path. Binary mode keeps the line feeds as given, which
  // the byte counts checked below depend on, and the temporary stream is closed by the end of its
  // statement, so the file is complete before it is used.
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
  // Spaces are trimmed and letters raised to capitals before the kind is chosen. An rsID is sent
  // without its RS, so rs12345 becomes 12345. The four-character rule is for plain words: rs1
  // passes with three, ABC does not. A blank term has a message of its own.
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
  // Only the text of the addresses is built here; no server is contacted. The fixtures pair a
  // typed term or accession with the address expected for it.
  for (const auto& [typed, url] : TsvPairs(test::MutationFixture("search_urls.tsv")))
    EXPECT_EQ(GeneSearchUrl("https://127.0.0.1:8443", ClassifySearchTerm(typed)), url) << typed;
  for (const auto& [nmid, url] : TsvPairs(test::MutationFixture("alignment_urls.tsv")))
    EXPECT_EQ(AlignmentUrl("https://127.0.0.1:8443", nmid), url);
}

TEST(SearchTerms, AnAccessionFromTheServiceIsNeverAPath) {
  // The cases cover folder steps, missing digits, a letter after the digits, an empty version, a
  // second version, small letters, nothing at all, and query or percent characters. AlignmentUrl
  // has to throw for them instead of escaping them into an address.
  for (const char* bad : {"../../etc/passwd", "NM_1/../../x", "NM_", "NM_12a", "NM_1.", "NM_1.2.3", "nm_1", "",
                          "NM_1?x=1", "NM_1%2F"}) {
    EXPECT_FALSE(IsValidNmid(bad)) << bad;
    EXPECT_THROW(AlignmentUrl("https://h", bad), EZovaError) << bad;
  }
  // The accepted form is NM_, digits, and a version after one dot.
  EXPECT_TRUE(IsValidNmid("NM_000059.3"));
}

TEST(ServiceSettings, UnsetOrPlainHttpIsRefusedWithAMessage) {
  try {
    // Empty settings name no settings file, so the message falls back on the preferences path
    // below.
    CheckedBaseUrl({});
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_EQ(std::string(e.what()),
              "The variant-diagnosis service address is not set for this installation. Add "
              "VariantDiagnosis=https://... to the [Web Addresses] section of " +
                  GetPrivateFile(PreferencesFileRelativePath, false) + ".");
  }
  // Read from the installation's settings file, the message names it in full.
  TMutationServiceSettings fromFile;
  fromFile.SettingsFile = "/home/user/.local/share/ZOVA12/Private/Ini/Settings.ini";
  try {
    CheckedBaseUrl(fromFile);
    FAIL();
  } catch (const EZovaError& e) {
    EXPECT_NE(std::string(e.what()).find("section of /home/user/.local/share/ZOVA12/Private/Ini/Settings.ini."),
              std::string::npos)
        << e.what();
  }
  // Only https is accepted; an address with another scheme throws in the same way as a missing
  // one.
  EXPECT_THROW(CheckedBaseUrl({"http://example.org", ""}), EZovaError);
  EXPECT_THROW(CheckedBaseUrl({"ftp://example.org", ""}), EZovaError);
  // Outer spaces and the final slash go, so that paths beginning with /ZOVA-MD can be appended
  // without a double slash.
  EXPECT_EQ(CheckedBaseUrl({" https://example.org/ ", ""}), "https://example.org");
}

TEST_F(ServiceTest, GeneSearchListsTheParsedReply) {
  FServer.Script("/ZOVA-MD/searchForSeq.php", {200, test::ReadAll(test::MutationFixture("gene_search_reply.xml"))});
  TMutationServiceState state;
  // Begin comes before the run, here and in the later searches, and it is also what clears an
  // earlier cancel.
  state.BeginGeneSearch();
  std::string error;
  const std::string url = GeneSearchUrl(FSettings.BaseUrl, ClassifySearchTerm("brca"));
  // The worker function is called directly on the test's thread, so the error text can be read as
  // soon as it returns.
  RunGeneSearch(state, FSettings, url, [&](const std::string& m) { error = m; });
  EXPECT_EQ(error, "");
  // Taking the result moves ownership to the caller and empties the state, which is why the second
  // take below gives null.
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
  // Three failures that need different words: a bad status, a good status with a page that is not
  // XML, and a good status with nothing in it.
  const struct {
    TLoopbackHttpsServer::TReply Reply;
    const char* Says;
  } cases[] = {
      {{500, "boom"}, "HTTP status 500"},
      {{200, "<html><p>down for maintenance"}, "not XML"},
      {{200, ""}, "The server did not return a result"},
  };
  for (const auto& c : cases) {
    // The shorter path answers for the addresses beneath it, so the search script gets this reply.
    FServer.Script("/ZOVA-MD/", c.Reply);
    state.BeginGeneSearch();
    std::string error;
    RunGeneSearch(state, FSettings, url, [&](const std::string& m) { error = m; });
    EXPECT_NE(error.find(c.Says), std::string::npos) << error;
    EXPECT_FALSE(state.TakeGeneResult());
  }
  // A cancelled search drops its reply and says nothing.
  FServer.Script("/ZOVA-MD/", {200, test::ReadAll(test::MutationFixture("gene_search_reply.xml"))});
  // The cancel falls between Begin and the run. The run must respect it and not reset it at its
  // start, or a user's early click would be lost.
  state.BeginGeneSearch();
  state.CancelGeneSearch();
  std::string error;
  RunGeneSearch(state, FSettings, url, [&](const std::string& m) { error = m; });
  EXPECT_EQ(error, "");
  EXPECT_FALSE(state.TakeGeneResult());
}

TEST_F(ServiceTest, ASilentServiceIsLeftAsSoonAsTheSearchIsCancelled) {
  // The third value makes the server keep the request open without an answer, so nothing but the
  // cancel can end it within the time allowed.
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
  // Gives the worker time to send its request and start waiting, so that the cancel meets a wait
  // in progress.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  state.CancelGeneSearch();
  // The worker writes the error text without a lock, so it is read only after the join.
  worker.Join();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
  EXPECT_EQ(error, "");
}

TEST_F(ServiceTest, ThreeChunksQueueThreeRepliesInOrderAndLeaveNoFile) {
  FServer.Script("/ZOVA-MD/uploader.php", {200, "chr1,1\nchr1,2\n"});
  // The middle chunk holds two lines, so a mix-up in order would show in the bodies checked below.
  std::vector<std::string> files{Chunk("q_0.txt", "NP_1,1,A\n"), Chunk("q_1.txt", "NP_2,2,C\nNP_3,3,D\n"),
                                 Chunk("q_2.txt", "NP_4,4,E\n")};
  TMutationServiceState state;
  // The state takes the list of files here; RunUpload gets no list of its own and works through
  // the one in the state.
  state.BeginUpload(files);
  std::vector<std::string> errors;
  RunUpload(state, FSettings, [&](const std::string& m) { errors.push_back(m); });
  EXPECT_TRUE(errors.empty());
  const auto replies = state.TakeReplies();
  ASSERT_EQ(replies.size(), 3u);
  // The final line feed of the reply does not make an empty third line.
  EXPECT_EQ(replies[0], (std::vector<std::string>{"chr1,1", "chr1,2"}));
  // A chunk file is deleted once it has been sent.
  for (const auto& f : files) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  const auto requests = FServer.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(RequestLine(requests[1]), "POST /ZOVA-MD/uploader.php HTTP/1.1");
  EXPECT_NE(requests[1].find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  // Two lines of nine bytes each, line feeds included: NP_2,2,C and NP_3,3,D give 18.
  EXPECT_NE(requests[1].find("Content-Length: 18\r\n"), std::string::npos);
  // The body is the file byte for byte. Despite the form content type, commas and line feeds are
  // not percent-encoded.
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
  // False from PushToQueue therefore does not mean that no reply was queued. Taking the replies
  // also empties the queue, so the counts below start from nothing.
  EXPECT_EQ(state.TakeReplies().size(), 1u);
  // A missing chunk is named and the next one still goes.
  const std::string missing = (FDir.Path() / "gone_0.txt").string();
  state.BeginUpload({missing, Chunk("ok_1.txt", "NP_1,1,A\n")});
  RunUpload(state, FSettings, onError);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Cache file missing: " + missing);
  // The one reply belongs to the second chunk: a missing file queues nothing, whereas the failed
  // request below queues an empty entry.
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
  // The flag is set on the worker's thread by the function given to run at its end, hence the
  // atomic.
  std::atomic<bool> ended{false};
  const auto start = std::chrono::steady_clock::now();
  worker.Start([&] { RunUpload(state, FSettings, [&](const std::string& m) { errors.push_back(m); }); },
               [&] { ended.store(true); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  state.CancelUpload();
  worker.Join();
  // Join returns only after that end function has run, even when the upload was cancelled.
  EXPECT_TRUE(ended.load());
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
  EXPECT_TRUE(errors.empty());  // a stop, not a failure
  // A cancelled request queues no reply at all, unlike a failed one, which queues an empty one.
  EXPECT_TRUE(state.TakeReplies().empty());
  // The cancel also ends the loop over the files: chunks two and three are never posted.
  EXPECT_EQ(FServer.Requests().size(), 1u);
  // The chunks not reached are left for the explorer to delete.
  EXPECT_TRUE(std::filesystem::exists(files[1]));
}

TEST_F(ServiceTest, AnUnreachableServiceIsNamedQuickly) {
  // Port 1 on the local machine normally has no listener, so the connection is refused at once.
  // The CA file stays valid, which leaves the connection as the only thing to fail.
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

// The detail view's fetch: the search names the transcript, its alignment
// arrives alone in a private folder; no gene, a failed download and a
// cancel each say so and leave nothing behind.
TEST_F(ServiceTest, ASpeciesAlignmentIsFetchedOrTheReasonGiven) {
  using TOutcome = TAlignmentFetch::TOutcome;
  // The fetch gets a folder of its own beside the certificate, so that an empty folder proves that
  // the fetch left nothing.
  const std::string temp = (FDir.Path() / "temp").string();
  std::filesystem::create_directory(temp);
  const auto Empty = [&] { return std::filesystem::is_empty(temp); };
  // The reply gives the transcript without a version. The download must use that name, NM_000059,
  // and not the NM_000059.3 that was searched for.
  FServer.Script("/ZOVA-MD/searchForSeq.php", {200, test::ReadAll(test::MutationFixture("gene_search_unversioned.xml"))});
  FServer.Script("/ZOVA-MD/46SpeciesAlignments/NM_000059.zov",
                 {200, test::ReadAll(test::MutationFixture("NM_000059.zov"))});
  std::vector<std::string> steps;
  // The true asks for the search first, and the empty function means that no cancel is polled.
  TAlignmentFetch f = FetchSpeciesAlignment(FSettings, "NM_000059.3", true, temp, {},
                                            [&](const std::string& s) { steps.push_back(s); });
  ASSERT_EQ(f.Outcome, TOutcome::Fetched) << f.Message;
  EXPECT_EQ(f.Nmid, "NM_000059");
  EXPECT_EQ(test::ReadAll(f.File), test::ReadAll(test::MutationFixture("NM_000059.zov")));
  // The file lies one folder down, so its parent's parent is the folder that was passed in.
  EXPECT_EQ(std::filesystem::path(f.File).parent_path().parent_path(), std::filesystem::path(temp));
  EXPECT_EQ(steps, (std::vector<std::string>{"Searching for the transcript NM_000059.3",
                                             "Downloading the species alignment of NM_000059"}));
  // After a successful fetch the folder belongs to the caller, who deletes it. Left here, it would
  // fail the emptiness checks further down.
  std::filesystem::remove_all(std::filesystem::path(f.File).parent_path());

  // The accession given directly: no search.
  const size_t requests = FServer.Requests().size();
  // With false the accession is used as it stands, so exactly one request is added, the download.
  f = FetchSpeciesAlignment(FSettings, "NM_000059", false, temp, {});
  EXPECT_EQ(f.Outcome, TOutcome::Fetched);
  EXPECT_EQ(FServer.Requests().size(), requests + 1);
  std::filesystem::remove_all(std::filesystem::path(f.File).parent_path());

  FServer.Script("/ZOVA-MD/46SpeciesAlignments/NM_000059.zov", {404, "gone"});
  f = FetchSpeciesAlignment(FSettings, "NM_000059.3", true, temp, {});
  EXPECT_EQ(f.Outcome, TOutcome::Failed);
  EXPECT_EQ(f.Message, "Alignment download failed. nmid=NM_000059 (The variant-diagnosis service answered with HTTP "
                       "status 404)");
  EXPECT_TRUE(Empty());
  // The accession is checked before a download address is made, so this one fails with its own
  // message and not with an HTTP status.
  f = FetchSpeciesAlignment(FSettings, "NM_1/../x", false, temp, {});
  EXPECT_EQ(f.Outcome, TOutcome::Failed);
  EXPECT_NE(f.Message.find("invalid mRNA accession"), std::string::npos) << f.Message;

  // A search that finds no gene and one that gets no answer are told apart,
  // and both name the address that was asked.
  FServer.Script("/ZOVA-MD/searchForSeq.php", {200, test::ReadAll(test::MutationFixture("gene_search_error.xml"))});
  f = FetchSpeciesAlignment(FSettings, "NM_000059.3", true, temp, {});
  // NoGene means that the service answered but knows no such transcript; Failed, below, means that
  // it gave no usable answer.
  EXPECT_EQ(f.Outcome, TOutcome::NoGene);
  EXPECT_NE(f.Message.find(FSettings.BaseUrl), std::string::npos) << f.Message;
  EXPECT_NE(f.Message.find("found no gene for the transcript NM_000059.3"), std::string::npos) << f.Message;
  FServer.Script("/ZOVA-MD/searchForSeq.php", {503, "busy"});
  f = FetchSpeciesAlignment(FSettings, "NM_000059.3", true, temp, {});
  EXPECT_EQ(f.Outcome, TOutcome::Failed);
  EXPECT_NE(f.Message.find("The variant-diagnosis service at " + FSettings.BaseUrl + " gave no answer"),
            std::string::npos)
      << f.Message;
  EXPECT_NE(f.Message.find("503"), std::string::npos) << f.Message;
  EXPECT_TRUE(Empty());

  // A silent service and the user's Cancel: the fetch ends at once as cancelled.
  for (const char* path : {"/ZOVA-MD/searchForSeq.php", "/ZOVA-MD/46SpeciesAlignments/"}) {
    SCOPED_TRACE(path);
    FServer.Script(path, {200, "", true});
    std::atomic<bool> cancel{false};
    // The cancel is polled through a function, so a second thread has to set the flag while this
    // one is inside the fetch.
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      cancel.store(true);
    });
    const auto start = std::chrono::steady_clock::now();
    f = FetchSpeciesAlignment(FSettings, std::string(path).find("search") != std::string::npos ? "NM_000059.3"
                                                                                               : "NM_000059",
                              std::string(path).find("search") != std::string::npos, temp,
                              [&] { return cancel.load(); });
    // The thread uses the local flag by reference and must be joined before the round ends;
    // destroying a joinable std::thread would also end the program.
    stopper.join();
    EXPECT_EQ(f.Outcome, TOutcome::Cancelled);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    // A cancel is the user's own act, so it carries no message to show.
    EXPECT_TRUE(f.Message.empty()) << f.Message;
    EXPECT_TRUE(Empty());
  }
}

// Cancel at any moment of a fetch, over and over (ZOVA_MUTATION_REPEAT
// times, for the sanitizer runs): the fetch ends fetched or cancelled, and
// a cancelled one leaves nothing behind.
TEST_F(ServiceTest, ACancelAtAnyMomentOfAFetchLeavesNothingBehind) {
  using TOutcome = TAlignmentFetch::TOutcome;
  const std::string temp = (FDir.Path() / "temp").string();
  std::filesystem::create_directory(temp);
  FServer.Script("/ZOVA-MD/searchForSeq.php", {200, test::ReadAll(test::MutationFixture("gene_search_unversioned.xml"))});
  FServer.Script("/ZOVA-MD/46SpeciesAlignments/NM_000059.zov",
                 {200, test::ReadAll(test::MutationFixture("NM_000059.zov"))});
  const char* repeat = std::getenv("ZOVA_MUTATION_REPEAT");
  // An unset variable, zero, a negative number or text that is no number gives 20 rounds.
  const int rounds = repeat && std::atoi(repeat) > 0 ? std::atoi(repeat) : 20;
  int cancelled = 0;
  for (int i = 0; i < rounds; ++i) {
    SCOPED_TRACE(i);
    std::atomic<bool> cancel{false};
    std::thread stopper([&cancel, i] {
      // The delay grows by 997 microseconds a round and starts over after 40: round 0 cancels
      // without a delay, round 19 after 18,943 and round 39 after 38,883. The cancels are thereby
      // spread over the stages of the fetch.
      std::this_thread::sleep_for(std::chrono::microseconds(997 * (i % 40)));
      cancel.store(true);
    });
    const TAlignmentFetch f =
        FetchSpeciesAlignment(FSettings, "NM_000059.3", true, temp, [&] { return cancel.load(); });
    stopper.join();
    // The stopper is already joined, so leaving the test here is possible without a running
    // thread. A Failed outcome would mean that a cancel was mistaken for an error.
    ASSERT_TRUE(f.Outcome == TOutcome::Fetched || f.Outcome == TOutcome::Cancelled) << f.Message;
    // A cancel that comes too late leaves a finished fetch, whose folder the test removes, so that
    // the emptiness check below holds for both outcomes.
    if (f.Outcome == TOutcome::Fetched) {
      EXPECT_TRUE(std::filesystem::exists(f.File));
      std::filesystem::remove_all(std::filesystem::path(f.File).parent_path());
    } else {
      ++cancelled;
    }
    EXPECT_TRUE(std::filesystem::is_empty(temp));
  }
  // Guards against a run in which all fetches finished first and the cancel was never tried.
  EXPECT_GT(cancelled, 0);
}

}  // namespace
}  // namespace zova
