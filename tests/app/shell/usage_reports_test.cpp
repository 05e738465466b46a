/*
 * Checks what is sent about the user and when: the questionnaire as JSON, queued usage records,
 * and the report of the consent choice. The questionnaire tests work on data alone, while the
 * Reports tests read the raw requests a loopback server recorded. The choice report keeps its
 * state in files in the Global folder, so the calls within one test build on each other and their
 * order matters. Usage records go through a TReportQueue, which is drained before requests are
 * counted.
 */
#include "app/shell/usage_reports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "loopback_http_server.h"
#include "scratch_dir.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

// A missing file reads as an empty string, so the test fails on the comparison and not with an
// exception.
std::string ReadReport(const std::string& File) {
  std::ifstream in(File, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The numbers index Ticked directly and unchecked, so they must lie within it.
TDemographics Answers(std::initializer_list<int> Ticked) {
  TDemographics d;
  for (int i : Ticked) d.Ticked[static_cast<size_t>(i)] = true;
  return d;
}

TEST(Questionnaire, JsonMembersOrderAndTypesMatchPythonFixture) {
  // Postdoc (3) and "located in the US" (10) ticked.
  const std::string ours = GetFeedbackJSON("{00000000-0000-0000-0000-000000000000}", Answers({3, 10}));
  const std::string expected = ReadReport(std::string(ZOVA_TEST_DATA_DIR) + "/app/usage/questionnaire.json");
  // Compared as text, not as parsed JSON, so member order and spacing count too. The fixture ends
  // with a line break that GetFeedbackJSON does not write.
  EXPECT_EQ(ours + "\n", expected);
  TDemographics back;
  std::string error;
  ASSERT_TRUE(LoadFeedbackFromJSON(ours, back, error)) << error;
  EXPECT_EQ(back.Ticked, Answers({3, 10}).Ticked);
}

TEST(Questionnaire, ABadMemberStopsTheLoadWithTheBoxesBeforeItSet) {
  TDemographics d = Answers({15});
  std::string error;
  // The first member is a string "true": nothing is set, "declined" keeps its state.
  EXPECT_FALSE(LoadFeedbackFromJSON(R"({"researcher_academia":"true","researcher_industry":true})", d, error));
  EXPECT_FALSE(d.Ticked[0]);
  // The second member is a valid true, but reading has already stopped at the first.
  EXPECT_FALSE(d.Ticked[1]);
  EXPECT_TRUE(d.Ticked[15]);
  EXPECT_NE(error.find("researcher_academia"), std::string::npos);
  EXPECT_FALSE(LoadFeedbackFromJSON("not json", d, error));
  EXPECT_EQ(error, "corrupt demographics json");
}

TEST(Questionnaire, UserTypeFollowsTheTickedBoxes) {
  // With the first argument false, even a ticked box gives no user type.
  EXPECT_EQ(UserTypeString(false, Answers({0})), "OTHER_UNDEFINED");
  EXPECT_EQ(UserTypeString(true, Answers({3, 6})), "Researcher");
  EXPECT_EQ(UserTypeString(true, Answers({9, 4})), "Student");
  EXPECT_EQ(UserTypeString(true, Answers({5})), "Instructor");
  EXPECT_EQ(UserTypeString(true, Answers({15})), "OTHER_UNDEFINED");
  EXPECT_FALSE(Answers({}).SelectionIsMade());
}

class Reports : public ::testing::Test {
 protected:
  size_t Count(const std::string& Needle) const {
    size_t n = 0;
    for (const std::string& r : Server.Requests())
      if (r.find(Needle) != std::string::npos) ++n;
    return n;
  }
  test::TTempDir Global;
  test::TLoopbackHttpServer Server;
};

TEST_F(Reports, NothingIsSentWithoutConsent) {
  TReportQueue queue;
  EXPECT_FALSE(QueueUsageRecord("{\"a\":1}", false, Server.BaseUrl(), queue));
  EXPECT_FALSE(QueueUsageRecord("{\"a\":1}", true, "", queue));
  ASSERT_TRUE(QueueUsageRecord("{\"a\":1}", true, Server.BaseUrl(), queue));
  ASSERT_TRUE(QueueUsageRecord("{\"b\":2}", true, Server.BaseUrl(), queue));
  // Both records must have reached the server before the count. Exactly two requests then prove
  // that the two refused calls above queued nothing.
  queue.Drain();
  ASSERT_EQ(Server.Requests().size(), 2u);
  const std::string first = Server.Requests()[0];
  // Searching backwards from position 0 can match only at the start, so this is a "starts with"
  // test.
  EXPECT_EQ(first.rfind("POST /current_release/upload_usage_statistics.php HTTP/1.1", 0), 0u);
  EXPECT_NE(first.find("Content-Type: application/json"), std::string::npos);
  // The body is the last 7 characters, the length of {"a":1}. It also shows that the first record
  // queued is the first sent.
  EXPECT_EQ(first.substr(first.size() - 7), "{\"a\":1}");
}

TEST_F(Reports, TheChoiceIsReportedOncePerChangeWithEncodedValues) {
  // Put in unencoded, this value would add a second pref parameter to the query. Encoded, its "&"
  // becomes %26 and its "=" becomes %3D, and the whole stays one guid.
  const std::string guid = "{1A2B&pref=optin}";
  // First save with "No".
  EXPECT_TRUE(UpdateServerWithPrefs(Global.Path().string(), false));
  ASSERT_TRUE(SendChoiceReport(Server.BaseUrl(), Global.Path().string(), false, guid, {}));
  ASSERT_EQ(Server.Requests().size(), 1u);
  const std::string request = Server.Requests()[0];
  EXPECT_EQ(request.rfind("GET /current_release/updateDataCollectPrefs.php?pref=optout&version=12261022-x86_64"
                          "&major=12&minor=.1.3&guid=%7B1A2B%26pref%3Doptin%7D&rt=Stable&os=linux HTTP/1.1",
                          0),
            0u)
      << request;
  EXPECT_TRUE(std::filesystem::exists(Global / OptedOutFileName));
  EXPECT_EQ(ReadReport(Global / PrefsSavedFileName),
            "not ok to collect anonymous usage data\nuser preference uploaded to server\n");
  // The same choice again: nothing more.
  EXPECT_FALSE(UpdateServerWithPrefs(Global.Path().string(), false));
  // False here means that nothing was due, while in the retry test it means that sending failed;
  // ChoiceReportDue tells the two apart.
  EXPECT_FALSE(SendChoiceReport(Server.BaseUrl(), Global.Path().string(), false, guid, {}));
  // "No" to "Yes": the stale marker goes and one optin report follows.
  EXPECT_TRUE(UpdateServerWithPrefs(Global.Path().string(), true));
  // The old marker is gone before the new choice is sent: UpdateServerWithPrefs removes it, not
  // SendChoiceReport.
  EXPECT_FALSE(std::filesystem::exists(Global / OptedOutFileName));
  ASSERT_TRUE(SendChoiceReport(Server.BaseUrl(), Global.Path().string(), true, guid, {}));
  // The guid holds "pref%3Doptin" in its encoded form, so it does not match and only the real
  // parameter is counted.
  EXPECT_EQ(Count("pref=optin&"), 1u);
  EXPECT_TRUE(std::filesystem::exists(Global / OptedInFileName));
}

TEST_F(Reports, AFailedChoiceReportIsRetriedLater) {
  Server.Script(test::TLoopbackHttpServer::TMode::Reply, 503, "busy");
  EXPECT_FALSE(SendChoiceReport(Server.BaseUrl(), Global.Path().string(), true, "{g}", {}));
  // A 503 reply must leave the report due, or the choice would never reach the server.
  EXPECT_TRUE(ChoiceReportDue(Global.Path().string()));
  Server.Script(test::TLoopbackHttpServer::TMode::Reply, 200, "ok");
  EXPECT_TRUE(SendChoiceReport(Server.BaseUrl(), Global.Path().string(), true, "{g}", {}));
  EXPECT_FALSE(ChoiceReportDue(Global.Path().string()));
}

TEST_F(Reports, TheQueueEndsPromptlyWithAReportStillWaitingOnTheServer) {
  Server.HoldSeconds = 10;
  Server.Script(test::TLoopbackHttpServer::TMode::NeverReply);
  const auto start = std::chrono::steady_clock::now();
  {
    TReportQueue queue;
    QueueUsageRecord("{}", true, Server.BaseUrl(), queue);
    QueueUsageRecord("{}", true, Server.BaseUrl(), queue);
    // Gives the queue time to start on the first record, so that the block ends with a request in
    // progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // The second record is dropped with the queue. None at all is accepted too, since the first may
  // not have been recorded yet.
  EXPECT_LE(Server.Requests().size(), 1u);
}

}  // namespace
}  // namespace zova
