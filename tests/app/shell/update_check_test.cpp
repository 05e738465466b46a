/*
 * Runs the update check against a loopback HTTP server and checks both the outcome and what the
 * user would be told. A test scripts the server's reply, calls RunUpdateCheck, mostly through
 * Check, and hands the result to UpdateCheckNotice, whose flag says whether the user asked. Build
 * codes are offsets from BUILD_CODE(), so a reply stays newer than or equal to the running program
 * whatever its build. The fixture is made anew for each test, so no ignore list or scripted reply
 * carries over.
 */
#include "app/shell/update_check.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "common/version.h"
#include "loopback_http_server.h"
#include "scratch_dir.h"

namespace zova {
namespace {

// Gives one element of the service's list; callers add the brackets and commas. The doubled braces
// are fmt's escape for literal ones. Minor is a string put in without quotes, so it must be valid
// JSON by itself. The build code also goes into the message: Release(5, "linux", "beta") ends in
// "notes 5", which lets a test tell whose notes were shown.
std::string Release(int32_t Build, const char* Os, const char* Type, const char* Minor = "2") {
  return fmt::format(R"({{"major":12,"minor":{},"release":0,"build_code":{},"operating_system":"{}","cpu_arch":"64",)"
                     R"("app_name":"ZOVA","release_type":"{}","message":"notes {}"}})",
                     Minor, Build, Os, Type, Build);
}

class UpdateCheck : public ::testing::Test {
 protected:
  std::string IgnoreFile() const { return Dir / "ignore_updates.ini"; }
  TUpdateCheckResult Check() { return RunUpdateCheck(Server.BaseUrl(), IgnoreFile()); }
  test::TTempDir Dir;
  test::TLoopbackHttpServer Server;
};

TEST_F(UpdateCheck, OffersTheNewestReleaseForThisSystemAndType) {
  const int32_t now = BUILD_CODE();
  // A newer beta, a "mac" and a "windows" build must not hide the stable Linux one.
  Server.Script(test::TLoopbackHttpServer::TMode::Reply, 200,
                "[" + Release(now + 30, "linux", "beta") + "," + Release(now + 20, "mac", "stable") + "," +
                    Release(now + 10, "linux", "stable") + "," + Release(now + 40, "windows", "stable") + "]");
  const TUpdateCheckResult r = Check();
  ASSERT_EQ(r.Outcome, TUpdateOutcome::Offer) << r.Detail;
  // Of the offsets 30, 20, 10 and 40 the expected one is the lowest and stands third, so picking
  // the largest code or the first element would fail.
  EXPECT_EQ(r.BuildCode, now + 10);
  EXPECT_EQ(Server.Requests().size(), 1u);
  // The blank after the path ends the request target, so this also shows that no query is sent.
  EXPECT_NE(Server.Requests()[0].find("GET /current_release/ "), std::string::npos);
  const TUpdateNotice n = UpdateCheckNotice(r, false);
  EXPECT_EQ(n.Kind, TUpdateNotice::Offer);
  EXPECT_EQ(n.Header, "Update 12.2.0 (stable) is now available");
  // Fatal on a mismatch, because the subscripts below need all six lines.
  ASSERT_EQ(n.Lines.size(), 6u);
  EXPECT_EQ(n.Lines[1], "   \t" + Server.BaseUrl());
  EXPECT_EQ(n.Lines[5], fmt::format("   \tnotes {}", now + 10));
}

TEST_F(UpdateCheck, EachOutcomeHasItsOwnMessageAndOnlyAnOfferSpeaksUnasked) {
  const int32_t now = BUILD_CODE();
  struct TCase {
    const char* Name;
    test::TLoopbackHttpServer::TMode Mode;
    int Status;
    std::string Body;
    TUpdateOutcome Outcome;
    const char* Says;
  };
  using M = test::TLoopbackHttpServer::TMode;
  // In "bad element" a valid newer release comes first, yet one incomplete element makes the whole
  // reply Malformed instead of an offer. The "same build" text spells out version and build, so it
  // has to change along with them.
  const TCase cases[] = {
      {"same build", M::Reply, 200, "[" + Release(now, "linux", "stable") + "]", TUpdateOutcome::Latest,
       "You are using the latest available version of ZOVA: 12.1.3 build - 12261022"},
      {"only beta", M::Reply, 200, "[" + Release(now + 5, "linux", "beta") + "]", TUpdateOutcome::Latest, "latest"},
      {"only mac", M::Reply, 200, "[" + Release(now + 5, "mac", "stable") + "]", TUpdateOutcome::Latest, "latest"},
      {"not a list", M::Reply, 200, "{\"major\":12}", TUpdateOutcome::Malformed, "could not be read"},
      {"bad element", M::Reply, 200, "[" + Release(now + 5, "linux", "stable") + ",{\"major\":12}]",
       TUpdateOutcome::Malformed, "could not be read"},
      {"empty", M::Reply, 200, "  ", TUpdateOutcome::Malformed, "could not be read"},
      {"server error", M::Reply, 500, "oops", TUpdateOutcome::RequestFailed, "could not be reached"},
      {"closed", M::CloseWithoutReply, 200, "", TUpdateOutcome::RequestFailed, "could not be reached"},
  };
  for (const TCase& c : cases) {
    Server.Script(c.Mode, c.Status, c.Body);
    const TUpdateCheckResult r = Check();
    EXPECT_EQ(r.Outcome, c.Outcome) << c.Name;
    const TUpdateNotice asked = UpdateCheckNotice(r, true);
    EXPECT_EQ(asked.Kind, TUpdateNotice::Message) << c.Name;
    EXPECT_NE(asked.Text.find(c.Says), std::string::npos) << c.Name << ": " << asked.Text;
    EXPECT_EQ(asked.Text.find("No updates are available"), std::string::npos) << c.Name;
    // The same result is silent when nobody asked, even after a failure.
    EXPECT_EQ(UpdateCheckNotice(r, false).Kind, TUpdateNotice::None) << c.Name;
  }
}

TEST_F(UpdateCheck, AnUnreachableOrSilentServiceEndsWithinTheTimeLimit) {
  // Taken before the first call, so the limit at the end covers the refused connection, the empty
  // address and the silent server together.
  const auto start = std::chrono::steady_clock::now();
  // Nothing listens on a port taken from a server that has gone.
  std::string gone;
  {
    test::TLoopbackHttpServer s;
    gone = s.BaseUrl();
  }
  EXPECT_EQ(RunUpdateCheck(gone, IgnoreFile()).Outcome, TUpdateOutcome::RequestFailed);
  EXPECT_EQ(RunUpdateCheck("", IgnoreFile()).Outcome, TUpdateOutcome::NotConfigured);
  TUpdateCheckResult unset;
  unset.Outcome = TUpdateOutcome::NotConfigured;
  EXPECT_NE(UpdateCheckNotice(unset, true).Text.find("not set"), std::string::npos);
  // A silent server: the getter is given short limits, which HttpGet keeps.
  Server.HoldSeconds = 5;
  Server.Script(test::TLoopbackHttpServer::TMode::NeverReply);
  const TUpdateCheckResult r =
      RunUpdateCheck(Server.BaseUrl(), IgnoreFile(), [](const std::string& Url, const THttpOptions& O) {
        // Checks the limit RunUpdateCheck itself asks for, before the copy shortens it to 1 second
        // to keep the test quick.
        EXPECT_LE(O.TotalTimeoutSeconds, 30);
        THttpOptions quick = O;
        quick.TotalTimeoutSeconds = 1;
        return HttpGet(Url, quick);
      });
  EXPECT_EQ(r.Outcome, TUpdateOutcome::RequestFailed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST_F(UpdateCheck, IgnoreListAndSwitchOff) {
  const int32_t next = BUILD_CODE() + 1;
  Server.Script(test::TLoopbackHttpServer::TMode::Reply, 200, "[" + Release(next, "linux", "stable") + "]");
  ASSERT_TRUE(SetIgnoreThisUpdate(IgnoreFile(), next));
  const TUpdateCheckResult r = Check();
  // Ignoring is a flag beside the outcome, so the release data is still there for the notice when
  // the user asks.
  EXPECT_TRUE(r.Ignored);
  // Silent when automatic, still offered when the user asks.
  EXPECT_EQ(UpdateCheckNotice(r, false).Kind, TUpdateNotice::None);
  EXPECT_EQ(UpdateCheckNotice(r, true).Kind, TUpdateNotice::Offer);

  // Appending keeps the entry SetIgnoreThisUpdate wrote. The leading line break keeps the section
  // header on a line of its own even if the file does not end with one.
  std::ofstream(IgnoreFile(), std::ios::app) << "\n[settings]\nignore_all_updates=1\n";
  // The earlier Check has already made a request, so the count is compared with this value and not
  // with zero.
  const size_t before = Server.Requests().size();
  EXPECT_EQ(Check().Outcome, TUpdateOutcome::Disabled);
  EXPECT_EQ(Server.Requests().size(), before);  // no request at all
}

}  // namespace
}  // namespace zova
