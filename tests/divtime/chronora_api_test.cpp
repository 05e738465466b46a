// The divergence-time service client against a stand-in HTTPS service on
// 127.0.0.1 with a test certificate: request paths, each kind of reply
// (good, malformed, error objects, 404, empty, silent), plain http and a
// wrong certificate refused, and the request worker handing its records over
// on the main thread. Also the service records and their calibration line,
// read back by the calibration reader.
#include "divtime/chronora_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "loopback_https_server.h"
#include "platform/pumped_main_thread.h"
#include "scratch_dir.h"
#include "trees/calibration_records.h"

namespace zova {
namespace {

using test::TLoopbackHttpsServer;

// Index defaults to 0, so records made without it share OtuIndex 0. That is enough where a test
// looks only at ids, names and lineages; a test that removes a record by its index must pass
// distinct ones.
TChronoraTaxonData Taxon(int32_t Id, const std::string& Otu, bool First, int32_t Index = 0) {
  TChronoraTaxonData t;
  t.NcbiId = Id;
  t.OtuName = Otu;
  t.IsDescendantOne = First;
  t.OtuIndex = Index;
  return t;
}

// Each test gets its own scratch directory, server and settings, so scripted replies and the list
// of requests start out empty every time. Tests that vary the settings change a copy of them.
class ChronoraService : public ::testing::Test {
 protected:
  void SetUp() override {
    Server.SaveCertificate(Dir / "ca.pem");
    Settings.BaseUrl = Server.BaseUrl();
    // The server's own certificate is the one the client is told to accept; without it every https
    // call in these tests would fail before a request is sent.
    Settings.Http.CaFile = Dir / "ca.pem";
    // One second is the whole budget of a request, which keeps the case of a service that never
    // answers short.
    Settings.Http.TotalTimeoutSeconds = 1;
  }
  // Cuts the path out of the request line: the 4 skipped characters are "GET ", and the path ends
  // at the next blank, so "GET /taxon/9606 HTTP/1.1" gives "/taxon/9606". The index counts from
  // the start of the test, and at() throws when fewer requests have arrived.
  std::string Path(size_t i) const {
    const std::string r = Server.Requests().at(i);
    return r.substr(4, r.find(' ', 4) - 4);
  }
  test::TTempDir Dir;
  TLoopbackHttpsServer Server;
  TChronoraSettings Settings;
};

// Of the five studies only the first and the last are kept. A study needs a title and an age given
// as text, and "-1" counts as no estimate. The three precomputed values, by contrast, are JSON
// numbers.
constexpr char HumanChimp[] =
    R"({"precomputed_ci_low": 5.5, "precomputed_ci_high": 7.2, "precomputed_age": 6.4, "taxon_id": 207598,
        "study_data": [
          {"first_author": "Kumar S", "title": "Placing confidence limits", "pub_year": 2005, "tree_count": 3,
           "age_estimate": "6.6"},
          {"first_author": "Dropped", "title": "No estimate", "pub_year": 2001, "tree_count": 1,
           "age_estimate": "-1"},
          {"first_author": "Dropped", "title": "Number not text", "pub_year": 2001, "tree_count": 1,
           "age_estimate": 6.1},
          {"first_author": "Dropped", "pub_year": 2001, "tree_count": 1, "age_estimate": "6.0"},
          {"first_author": "Hedges SB", "title": "Tree of life", "pub_year": 2015, "tree_count": 12,
           "age_estimate": "6.7"}]})";

TEST_F(ChronoraService, AnMrcaSearchAsksForEveryIdInOrderAndReadsTheEstimateAndTheReadableStudies) {
  Server.Script("/mrca/id/", {200, HumanChimp});
  TChronoraMap Map(40);
  // Id 9606 is added twice on purpose: the path lists one id per record in the order added,
  // without merging duplicates.
  for (auto [id, first] : {std::pair{9606, true}, {9598, false}, {9606, true}}) Map.Add(Taxon(id, "x", first));
  TChronoraApi Api(Settings);
  std::string Msg;
  ASSERT_TRUE(Api.ChronoraTimeSearch(Map, Msg)) << Msg;
  EXPECT_EQ(Path(0), "/mrca/id/9606+9598+9606/json");
  EXPECT_EQ(Api.Url(), Server.BaseUrl() + "/mrca/id/9606+9598+9606/json");
  EXPECT_DOUBLE_EQ(Map.MinTime, 5.5);
  EXPECT_DOUBLE_EQ(Map.MaxTime, 7.2);
  EXPECT_DOUBLE_EQ(Map.MedianTime, 6.4);
  EXPECT_EQ(Map.ChronoraId, 207598);
  // An ASSERT, since the lines below dereference the studies by index. Dropped studies leave no
  // gap: the fifth study of the reply is number 1 here.
  ASSERT_EQ(Map.GetNumStudies(), 2);
  EXPECT_EQ(Map.GetChronoraStudyData(0)->FirstAuthor, "Kumar S");
  EXPECT_DOUBLE_EQ(Map.GetChronoraStudyData(0)->AgeEstimate, 6.6);
  EXPECT_EQ(Map.GetChronoraStudyData(1)->PubYear, 2015);
  EXPECT_EQ(Map.GetChronoraStudyData(1)->TreeCount, 12);

  // A single id gives a path without any "+". MrcaPath is static and builds the path without
  // sending anything.
  TChronoraMap One(41);
  One.Add(Taxon(9606, "x", true));
  EXPECT_EQ(TChronoraApi::MrcaPath(One), "/mrca/id/9606/json");
}

TEST_F(ChronoraService, EachFaultyReplyFailsWithItsMessage) {
  struct TCase {
    int Status;
    std::string Body;
    std::string Msg;
  };
  // The rows from the low CI on follow the order in which the fields are read: each adds the field
  // the row before lacked, so the failure moves on to the next one. A low CI given as text counts
  // as unreadable. The last two rows show that the HTTP status is reported ahead of whatever the
  // body holds.
  const TCase Cases[] = {
      {200, R"({"error": {"message": "no such taxa"}})", "Error parsing age response: no such taxa"},
      {200, R"({"error": "Chronora offline"})", "Error parsing age response: Chronora offline"},
      {200, R"({"error": {"code": 3}})", "Error parsing age response: the service reported an error without a message"},
      {200, R"([1, 2])", "Error parsing age response: the reply is not a JSON object"},
      {200, R"({"precomputed_ci_low": "5.5"})", "Error parsing low CI"},
      {200, R"({"precomputed_ci_low": 5.5})", "Error parsing high CI"},
      {200, R"({"precomputed_ci_low": 5.5, "precomputed_ci_high": 7})", "Error parsing precomputed_age"},
      {200, R"({"precomputed_ci_low": 5.5, "precomputed_ci_high": 7, "precomputed_age": 6})", "missing mrca_id"},
      {404, "", "The divergence-time service answered with HTTP status 404"},
      {500, "oops", "The divergence-time service answered with HTTP status 500"},
  };
  for (const TCase& c : Cases) {
    // A new script for the same path replaces the earlier one, so one server can serve all the
    // cases in turn.
    Server.Script("/mrca/id/", {c.Status, c.Body});
    TChronoraMap Map(9);
    Map.Add(Taxon(9606, "a", true));
    std::string Msg;
    EXPECT_FALSE(TChronoraApi(Settings).ChronoraTimeSearch(Map, Msg)) << c.Body;
    EXPECT_EQ(Msg, c.Msg) << c.Body;
  }
  // Malformed and empty bodies fail with the JSON reader's account.
  for (const char* Body : {"{\"precomputed_ci_low\": ", ""}) {
    Server.Script("/mrca/id/", {200, Body});
    TChronoraMap Map(9);
    Map.Add(Taxon(9606, "a", true));
    std::string Msg;
    EXPECT_FALSE(TChronoraApi(Settings).ChronoraTimeSearch(Map, Msg));
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The rest of the message is the JSON reader's own wording and is left open.
    EXPECT_EQ(Msg.rfind("The divergence-time service's reply could not be read: ", 0), 0u) << Msg;
  }
}

TEST_F(ChronoraService, NameSearchesEncodeTheNameAsOnePathSegment) {
  // The two records cover both places a rank may stand in: the plain "taxonomic_rank" text, or the
  // name nested under "rank" and "this". A null synonym reads as an empty one.
  Server.Script("/names/", {200, R"([{"ncbi_id": 9593, "scientific_name": "Gorilla gorilla", "c_syn_name": "gorilla",
                                     "taxonomic_rank": "species"},
                                    {"ncbi_id": 9592, "scientific_name": "Gorilla", "c_syn_name": null,
                                     "rank": {"this": {"name": "genus"}}}])"});
  std::string Msg;
  // The cleaning turns underscores into blanks and trims the ends, so "Homo_sapiens  " is sent as
  // "Homo sapiens", whose blank is then encoded as %20.
  TChronoraTaxonDataList List = TChronoraApi(Settings).ChronoraNameSearch(CleanChronoraQuery("Homo_sapiens  "), Msg);
  ASSERT_EQ(List.size(), 2u) << Msg;
  EXPECT_EQ(Path(0), "/names/Homo%20sapiens");
  EXPECT_EQ(List[0]->ChronoraName, "Gorilla gorilla");
  EXPECT_EQ(List[0]->Synonym, "gorilla");
  EXPECT_EQ(List[0]->Rank, "species");
  EXPECT_EQ(List[1]->NcbiId, 9592);
  EXPECT_EQ(List[1]->Synonym, "");
  EXPECT_EQ(List[1]->Rank, "genus");
  // Characters that would change the request stay inside the segment.
  TChronoraApi(Settings).ChronoraNameSearch("a/../b?x=1#y%20", Msg);
  // The percent sign is encoded too: the "%20" typed in the name becomes "%2520", so the service
  // decodes it back to the typed text and not to a blank. With "/" sent as %2F, the ".." cannot
  // climb to another path.
  EXPECT_EQ(Path(1), "/names/a%2F..%2Fb%3Fx%3D1%23y%2520");
  // A run of underscores collapses to one blank.
  EXPECT_EQ(CleanChronoraQuery("  Pan__troglodytes "), "Pan troglodytes");
}

TEST_F(ChronoraService, RedirectsAreFollowedOverHttpsOnlyAtMostFiveAndKeysStayWithTheService) {
  constexpr char Gorilla[] = R"([{"ncbi_id": 9593, "scientific_name": "Gorilla gorilla"}])";
  // A chain of N redirects from the name search to the reply, each step on
  // a path of its own; Host names the host the steps point to.
  auto Chain = [&](int N, const std::string& Host) {
    // With N = 2 the steps are "/names/" to "/step1/" and "/step1/" to "/moved/", so N redirects
    // take N + 1 requests. Even steps answer 301 and odd ones 302, which covers both codes as soon
    // as N is 2 or more.
    for (int k = 0; k < N; ++k) {
      const std::string From = k == 0 ? "/names/" : "/step" + std::to_string(k) + "/";
      const std::string To = k + 1 == N ? "/moved/" : "/step" + std::to_string(k + 1) + "/";
      Server.ScriptRedirect(From, k % 2 ? 302 : 301, Server.BaseUrl(Host) + To);
    }
    Server.Script("/moved/", {200, Gorilla});
  };
  const size_t Before = Server.Requests().size();
  for (int N : {1, 5}) {
    SCOPED_TRACE(N);
    Chain(N, "127.0.0.1");
    std::string Msg;
    // Requests pile up over the whole test, so each case counts from where the list stood before
    // its search.
    const size_t From = Server.Requests().size();
    TChronoraTaxonDataList List = TChronoraApi(Settings).ChronoraNameSearch("Gorilla", Msg);
    ASSERT_EQ(List.size(), 1u) << Msg;
    EXPECT_EQ(List[0]->NcbiId, 9593);
    EXPECT_EQ(Server.Requests().size() - From, static_cast<size_t>(N + 1));
    EXPECT_EQ(Path(Server.Requests().size() - 1), "/moved/");
  }
  {
    // A sixth redirect is one too many: refused with nothing read.
    Chain(6, "127.0.0.1");
    std::string Msg;
    const size_t From = Server.Requests().size();
    EXPECT_TRUE(TChronoraApi(Settings).ChronoraNameSearch("Gorilla", Msg).empty());
    EXPECT_NE(Msg.find("was redirected more than 5 times"), std::string::npos) << Msg;
    // The six are the first request and the five redirects followed. The sixth redirect arrives as
    // the reply to the last of them, and "/moved/" is not asked for.
    EXPECT_EQ(Server.Requests().size() - From, 6u);
  }
  {
    // Down to plain http: not followed.
    Server.ScriptRedirect("/names/", 302, "http://127.0.0.1:1/moved/");
    std::string Msg;
    EXPECT_TRUE(TChronoraApi(Settings).ChronoraNameSearch("Gorilla", Msg).empty());
    // The message names the refused address. A failed connection would have given the unreachable
    // message instead, so this shows the scheme itself was the reason.
    EXPECT_NE(Msg.find("redirected to an address that is not https: http://127.0.0.1:1/moved/"), std::string::npos)
        << Msg;
  }
  {
    // To another host: followed with the same certificate checks, but a key
    // header and a password set for the service stay with the service.
    TChronoraSettings s = Settings;
    s.Http.Headers = {{"X-Service-Key", "key-for-the-service"}};
    s.Http.BasicUser = "user";
    s.Http.BasicPassword = "password-for-the-service";
    // Ties the key header and the password to the service's own address; requests to another host
    // go out without them.
    s.Http.AuthAddress = Server.BaseUrl();
    // "localhost" reaches the same server under another name. The client therefore has to compare
    // the host as written in the address, not the machine behind it, and the test certificate has
    // to hold for both names.
    Chain(2, "localhost");
    const size_t From = Server.Requests().size();
    std::string Msg;
    ASSERT_EQ(TChronoraApi(s).ChronoraNameSearch("Gorilla", Msg).size(), 1u) << Msg;
    const std::vector<std::string> Sent = Server.Requests();
    // The three requests are "/names/", "/step1/" and "/moved/". Only the first goes to the
    // address the key belongs to.
    ASSERT_EQ(Sent.size() - From, 3u);
    EXPECT_NE(Sent[From].find("X-Service-Key: key-for-the-service"), std::string::npos) << Sent[From];
    EXPECT_NE(Sent[From].find("Authorization: Basic"), std::string::npos) << Sent[From];
    for (size_t i = From + 1; i < Sent.size(); ++i) {
      EXPECT_NE(Sent[i].find("Host: localhost"), std::string::npos) << Sent[i];
      EXPECT_EQ(Sent[i].find("key-for-the-service"), std::string::npos) << Sent[i];
      // A Basic password travels encoded, so looking for its plain text would prove nothing; the
      // header's name is searched for instead.
      EXPECT_EQ(Sent[i].find("Authorization"), std::string::npos) << Sent[i];
    }
    // A certificate the client does not trust on the host redirected to: refused.
    TLoopbackHttpsServer Untrusted;
    Untrusted.Script("/moved/", {200, Gorilla});
    Server.ScriptRedirect("/names/", 302, Untrusted.BaseUrl() + "/moved/");
    EXPECT_TRUE(TChronoraApi(Settings).ChronoraNameSearch("Gorilla", Msg).empty());
    EXPECT_EQ(Msg, MsgChronoraUnreachable);
    // The connection is dropped while the certificate is being checked, before the request goes
    // out, so this server has nothing on record.
    EXPECT_TRUE(Untrusted.Requests().empty());
  }
  EXPECT_GT(Server.Requests().size(), Before);
}

TEST_F(ChronoraService, FaultyNameAndIdRepliesFailWithTheirMessages) {
  struct TCase {
    std::string Body;
    std::string Msg;
  };
  // A name search takes an array of taxa or a single object, which is why the last two rows get as
  // far as the message for a field. An empty array counts as a failure, and one unreadable element
  // fails the whole list even after a good one. The service's own error text is passed on without
  // a prefix.
  const TCase NameCases[] = {
      {"[]", "Failed to parse the name search response"},
      {R"("Homo")", "Failed to parse the name search response"},
      {R"({"error": {"message": "name not found"}})", "name not found"},
      {R"([{"ncbi_id": 1, "scientific_name": "A"}, 7])",
       "Error parsing the name response: a taxon is not a JSON object"},
      {R"({"scientific_name": "A"})", "Error parsing ncbi_id from name response"},
      {R"({"ncbi_id": 1})", "Error parsing scientific_name from name response"},
  };
  for (const TCase& c : NameCases) {
    Server.Script("/names/", {200, c.Body});
    std::string Msg;
    EXPECT_TRUE(TChronoraApi(Settings).ChronoraNameSearch("x", Msg).empty()) << c.Body;
    EXPECT_EQ(Msg, c.Msg) << c.Body;
  }
  // An id search takes one object only: an array is refused even when its single record is
  // complete.
  const TCase IdCases[] = {
      {R"([{"ncbi_id": 1, "scientific_name": "A"}])", "unexpected JSONType"},
      {R"({"ncbi_id": 1})", "Error parsing scientific_name from response"},
  };
  for (const TCase& c : IdCases) {
    Server.Script("/taxon/", {200, c.Body});
    std::string Msg;
    EXPECT_EQ(TChronoraApi(Settings).ChronoraNcbIdSearch(9606, Msg), nullptr);
    EXPECT_EQ(Msg, c.Msg);
  }
  Server.Script("/taxon/", {200, R"({"ncbi_id": 9606, "scientific_name": "Homo sapiens"})"});
  std::string Msg;
  auto Record = TChronoraApi(Settings).ChronoraNcbIdSearch(9606, Msg);
  ASSERT_NE(Record, nullptr) << Msg;
  EXPECT_EQ(Path(Server.Requests().size() - 1), "/taxon/9606");
  // The reply gave no rank in either form, so the record keeps its default.
  EXPECT_EQ(Record->Rank, "unknown");
}

TEST_F(ChronoraService, UnsafeOrUnreachableServicesSendNothingAndSaySo) {
  std::string Msg;
  TChronoraSettings s = Settings;
  s.BaseUrl = "";
  EXPECT_TRUE(TChronoraApi(s).ChronoraNameSearch("Homo", Msg).empty());
  EXPECT_EQ(Msg, ChronoraNotSetMessage());
  s.BaseUrl = "http://127.0.0.1:1";
  EXPECT_TRUE(TChronoraApi(s).ChronoraNameSearch("Homo", Msg).empty());
  EXPECT_EQ(Msg, MsgChronoraNotHttps);
  // Both addresses above are turned down before any connection is made, each with its own message.
  // The cases below do try to connect and share the one unreachable message.
  EXPECT_TRUE(Server.Requests().empty());
  // A certificate the client does not trust.
  s = Settings;
  s.Http.CaFile = "";
  s.Http.CaFile = (Dir / "other.pem");
  // This server is here only to supply a valid certificate that does not belong to the service
  // being called.
  TLoopbackHttpsServer Other;
  Other.SaveCertificate(s.Http.CaFile);
  EXPECT_TRUE(TChronoraApi(s).ChronoraNameSearch("Homo", Msg).empty());
  EXPECT_EQ(Msg, MsgChronoraUnreachable);
  // Nobody listening, and a service that never answers.
  s = Settings;
  s.BaseUrl = "https://127.0.0.1:1";
  EXPECT_TRUE(TChronoraApi(s).ChronoraNameSearch("Homo", Msg).empty());
  EXPECT_EQ(Msg, MsgChronoraUnreachable);
  // The third value makes the service keep silent, so the client gives up when the one-second
  // limit from SetUp runs out.
  Server.Script("/names/", {200, "", true});
  TChronoraMap Map(3);
  EXPECT_TRUE(TChronoraApi(Settings).ChronoraNameSearch("Homo", Msg).empty());
  EXPECT_EQ(Msg, MsgChronoraUnreachable);
}

TEST_F(ChronoraService, TheWorkerSearchesItsOwnCopyAndHandsItOverOnTheMainThread) {
  Server.Script("/mrca/id/", {200, HumanChimp});
  TPumpedMainThread Main;
  IMainThread* Previous = SetMainThread(&Main);
  TChronoraMap Caller(12);
  Caller.Add(Taxon(9606, "Homo sapiens", true));
  Caller.Add(Taxon(9598, "Pan troglodytes", false));
  // Taken before the worker is created, so that the later checks compare with this count and not
  // with zero.
  const int32_t Live = TZOVAThread::LiveCount();
  std::unique_ptr<TChronoraMap> Got;
  bool OnMain = false, Success = false;
  // The test never deletes the worker; the live count falling back to its starting value shows
  // that it is gone.
  auto* t = new TChronoraApiThread;
  t->Settings = Settings;
  t->InitializeForTimeSearch(Caller);
  // The handler must be set before Start. It writes to locals of this test by reference and moves
  // the map out of the worker, because the worker does not outlast the handover for long.
  t->OnTerminate = [&](TZOVAThread* Sender) {
    auto* Self = static_cast<TChronoraApiThread*>(Sender);
    OnMain = Main.IsMainThread();
    Success = Self->IsSuccess;
    Got = std::move(Self->Map);
  };
  t->Start();
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The handler runs inside Pump, on this thread, so merely sleeping here would never let it in,
  // and Got needs no lock. The five-second limit turns a lost handover into a failed test instead
  // of a hang.
  while (!Got && std::chrono::steady_clock::now() < Until) {
    Main.WaitForWork(std::chrono::milliseconds(20));
    Main.Pump();
  }
  // The handler runs while the worker still exists, so having the result does not yet mean the
  // thread has ended.
  while (TZOVAThread::LiveCount() > Live && std::chrono::steady_clock::now() < Until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Restored before the first ASSERT, which returns from the test on failure and would leave the
  // global pointing at the destroyed Main.
  SetMainThread(Previous);
  ASSERT_TRUE(Got);
  EXPECT_TRUE(OnMain);
  EXPECT_TRUE(Success);
  EXPECT_DOUBLE_EQ(Got->MedianTime, 6.4);
  EXPECT_EQ(Got->TBoxId, 12);
  // The caller's map was never written by the worker.
  EXPECT_DOUBLE_EQ(Caller.MedianTime, 0);
  EXPECT_EQ(Caller.GetNumStudies(), 0);
  EXPECT_EQ(TZOVAThread::LiveCount(), Live);
}

TEST(ChronoraRecords, DefaultsCopiesAndCounts) {
  TChronoraMap Map(5);
  // An unset interval is -1 at both ends, while an unset median is 0.
  EXPECT_EQ(Map.MinTime, -1);
  EXPECT_EQ(Map.MaxTime, -1);
  EXPECT_EQ(Map.MedianTime, 0);
  EXPECT_EQ(Map.ChronoraId, -1);
  EXPECT_EQ(Map.Category, ccNone);
  EXPECT_EQ(TChronoraTaxonData().Rank, "unknown");
  EXPECT_EQ(TChronoraStudyData().PubYear, -1);
  EXPECT_FALSE(Map.GetHasDataForBothDescendantLineages());
  EXPECT_EQ(Map.GetCalibrationString(), "");
  try {
    Map.Assign(Map);
    ADD_FAILURE();
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "assigning chronora map to itself");
  }
  Map.Add(Taxon(9606, "a", true, 0));
  Map.Add(Taxon(9606, "b", true, 1));
  Map.Add(Taxon(9598, "c", true, 2));
  // Three records but two different ids: records are counted by id here, not by name.
  EXPECT_EQ(Map.NumDistinctTaxa(), 2);
  EXPECT_FALSE(Map.GetHasDataForBothDescendantLineages());
  // GetItems hands out the map's own record, so the change shows in the next check. An index past
  // the end gives null.
  Map.GetItems(2)->IsDescendantOne = false;
  EXPECT_TRUE(Map.GetHasDataForBothDescendantLineages());
  EXPECT_EQ(Map.GetItems(3), nullptr);
  Map.AddStudyData({6.6, "Kumar S", 3, "T", 2005});
  auto Copy = Map.Clone();
  // Only the index matches a record here: id 0 and the empty name belong to none, and "b" with
  // index 1 is removed. The copy was taken beforehand and must keep all three.
  Map.Remove(Taxon(0, "", true, 1));
  EXPECT_EQ(Map.GetCount(), 2);
  EXPECT_EQ(Copy->GetCount(), 3);
  EXPECT_EQ(Copy->GetItems(1)->OtuName, "b");
  EXPECT_EQ(Copy->GetChronoraStudyData(0)->Title, "T");
  EXPECT_EQ(Copy->TBoxId, 5);
  TChronoraTaxonData t;
  t.OtuName = "Pan_troglodytes";
  // The synonym goes ahead of the tree's own name as the search text; without one, the name is
  // used as it stands, underscores included.
  EXPECT_EQ(t.GetSearchString(), "Pan_troglodytes");
  t.Synonym = "chimpanzee";
  EXPECT_EQ(t.GetSearchString(), "chimpanzee");
  t.ChronoraName = "Pan troglodytes";
  EXPECT_EQ(t.GetChronoraDisplayName(), "<Pan troglodytes>");
}

// Reads one calibration line back as the editor's import does.
std::unique_ptr<TCalibrationTime> ReadBack(const std::string& Line) {
  TCalibrations c;
  c.SetCalibrationsType(ctInternalNode);
  TStringList Lines;
  Lines.Add(Line);
  EXPECT_TRUE(c.LoadFromList(Lines)) << Line;
  // The calibration belongs to the local list and goes with it, so a copy is returned. Anything
  // but exactly one calibration gives null.
  return c.Count() == 1 ? c.GetCalibration(0)->Clone() : nullptr;
}

TEST(ChronoraRecords, TheCalibrationLineReadsBackWithItsNamesAndTimes) {
  TChronoraMap Map(14);
  Map.Add(Taxon(9606, "Homo sapiens", true));
  Map.Add(Taxon(9598, "Pan troglodytes", false));
  Map.MinTime = 5.5;
  Map.MaxTime = 7.2;
  Map.MedianTime = 6.4;
  Map.Category = ccDensityUniform;
  const std::string Uniform = Map.GetCalibrationString();
  EXPECT_EQ(Uniform,
            "!MRCA='Homo_sapiens-Pan_troglodytes-split' TaxonA=Homo_sapiens TaxonB=Pan_troglodytes "
            "Distribution=uniform minTime=5.50000000 maxTime=7.20000000");
  auto c = ReadBack(Uniform);
  ASSERT_TRUE(c);
  // The reader cleans taxon names (underscores become blanks).
  EXPECT_EQ(c->NodeA, "Homo sapiens");
  EXPECT_EQ(c->NodeB, "Pan troglodytes");
  EXPECT_EQ(c->GetMrcaName(), "Homo_sapiens-Pan_troglodytes-split");
  ASSERT_TRUE(c->IsStatisticalDensity());
  EXPECT_DOUBLE_EQ(c->GetMinTime(), 5.5);
  EXPECT_DOUBLE_EQ(c->GetMaxTime(), 7.2);
  Map.Category = ccFixedTime;
  EXPECT_EQ(Map.GetCalibrationString(),
            "!MRCA='Homo_sapiens-Pan_troglodytes-split' TaxonA=Homo_sapiens TaxonB=Pan_troglodytes Time=6.40000000");
  Map.Category = ccMinTimeOnly;
  // The one-sided kinds write the median as their bound, not the interval's ends: the minimum
  // reads back as 6.4, not 5.5, and the maximum below as 6.4, not 7.2.
  EXPECT_DOUBLE_EQ(ReadBack(Map.GetCalibrationString())->GetMinTime(), 6.4);
  Map.Category = ccMaxTimeOnly;
  EXPECT_DOUBLE_EQ(ReadBack(Map.GetCalibrationString())->GetMaxTime(), 6.4);
  Map.Category = ccNone;
  EXPECT_EQ(Map.GetCalibrationString(), "");

  // Apostrophes in names survive the reader.
  for (const char* Name : {"Nesomys o'brieni", "Mus_o'y'z"}) {
    TChronoraMap m(3);
    m.Add(Taxon(1, Name, true));
    m.Add(Taxon(2, "Rattus rattus", false));
    m.Category = ccFixedTime;
    m.MedianTime = 12;
    auto r = ReadBack(m.GetCalibrationString());
    ASSERT_TRUE(r) << m.GetCalibrationString();
    const std::string Under = ReplaceAll(Name, " ", "_");
    // Blanks and underscores cannot be told apart after the round trip: "Mus_o'y'z" comes back as
    // "Mus o'y'z". The MRCA name goes the other way and keeps underscores throughout.
    EXPECT_EQ(r->NodeA, ReplaceAll(Name, "_", " "));
    EXPECT_EQ(r->NodeB, "Rattus rattus");
    EXPECT_EQ(r->GetMrcaName(), Under + "-Rattus_rattus-split");
  }
  // Awkward names read back as they were, whichever quotes they hold.
  for (const char* Name : {"O'Brien's frog", "Say \"hi\" moth", "O' Brien", "a 'b' \"c\"", "it's \"both\"", "Sample#1",
                           "x, y", "'quoted'", "\"dq\"", "Homo sapiens", "plain"}) {
    TChronoraMap m(3);
    m.Add(Taxon(1, Name, true));
    m.Add(Taxon(2, "Rattus rattus", false));
    m.Category = ccFixedTime;
    m.MedianTime = 12;
    auto r = ReadBack(m.GetCalibrationString());
    ASSERT_TRUE(r) << m.GetCalibrationString();
    // None of these names holds an underscore, so the taxon has to come back exactly as it went
    // in, its quotes, "#" and comma included.
    EXPECT_EQ(r->NodeA, Name) << m.GetCalibrationString();
    EXPECT_EQ(r->NodeB, "Rattus rattus");
    EXPECT_EQ(r->GetMrcaName(), ReplaceAll(Name, " ", "_") + "-Rattus_rattus-split") << m.GetCalibrationString();
  }
  // One record: both taxa are the same name.
  TChronoraMap One(3);
  // With a single record the line still needs two taxa, so that record's name fills both places.
  One.Add(Taxon(1, "Homo sapiens", true));
  One.Category = ccFixedTime;
  One.MedianTime = 1;
  EXPECT_NE(One.GetCalibrationString().find("TaxonA=Homo_sapiens TaxonB=Homo_sapiens"), std::string::npos);
}

}  // namespace
}  // namespace zova
