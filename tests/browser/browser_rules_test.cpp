/*
 * Exercises functions that settle how a browser window is set up and titled, what follows a failed
 * page load, which web addresses are built and which local file a page path may open. Cases pass
 * literal input and compare the returned struct, string or number, without creating a window. Two
 * tests depend on call order: the load-error test carries one retry flag through successive calls,
 * and the web-link test changes the site addresses that the link functions read, then clears them.
 * The local-page test works on real files in a temporary folder.
 */
#include "browser/browser_rules.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "browser/local_pages.h"
#include "browser/web_links.h"
#include "common/version.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

TEST(BrowserRules, ModeSetUp) {
  const TBrowserModeLayout web = BrowserModeLayout(bmBrowser);
  // The flags are joined with &&, so one wrong flag fails the whole check without saying which.
  // The || form inside EXPECT_FALSE likewise demands that each flag listed is false.
  EXPECT_TRUE(web.TabStripVisible && web.Navigation && web.StatusBar && web.AddToAlignmentSpacer);
  EXPECT_FALSE(web.CaptionTools || web.HideBrowserSpecificTools);
  const TBrowserModeLayout results = BrowserModeLayout(bmResults);
  EXPECT_TRUE(results.CaptionTools && results.DataExportTools && results.ExportSpacers && results.SetWindowSize);
  EXPECT_FALSE(results.Navigation || results.TabStripVisible || results.StatusBar);
  // A citation is set up as a caption window.
  const TBrowserModeLayout citation = BrowserModeLayout(bmCitation);
  EXPECT_TRUE(citation.CaptionTools);
  EXPECT_FALSE(citation.DataExportTools);
  const TBrowserModeLayout help = BrowserModeLayout(bmHelpBrowser);
  EXPECT_EQ(help.WindowCaption, VER_ZOVA_MAJOR() + " Help");
  EXPECT_EQ(help.TabCaption, "ZOVA Help");
  EXPECT_TRUE(help.AddressEnabled);
  const TBrowserModeLayout viewer = BrowserModeLayout(bmFileViewer);
  EXPECT_FALSE(viewer.AddressEnabled);
  EXPECT_EQ(viewer.FindText, false);
  EXPECT_EQ(BrowserModeLayout(bmDefaultBrowser).AddToAlignment, false);
}

TEST(BrowserRules, TitleChangeByMode) {
  struct TCase {
    TBrowserMode Mode;
    const char* Caption;
    // std::nullopt means that no tab caption is returned, which differs from an empty caption. The
    // citation row relies on this.
    std::optional<std::string> Tab;
  };
  const TCase cases[] = {{bmBrowser, "ZOVA Web Browser: NCBI", "NCBI"},
                         {bmCaption, "ZOVA Caption Expert: NCBI", "Citation"},
                         {bmResults, "Results", "Results"},
                         {bmHelpBrowser, "ZOVA Help", "NCBI"},
                         {bmDefaultBrowser, "ZOVA Web Browser", "NCBI"},
                         {bmCitation, "ZOVA Citation", std::nullopt}};
  for (const TCase& c : cases) {
    // The same title goes to different places by mode: bmBrowser puts "NCBI" in both captions,
    // while bmHelpBrowser keeps "ZOVA Help" on the window and uses "NCBI" for the tab alone.
    const TTitleChange t = BrowserTitleChange(c.Mode, "NCBI");
    EXPECT_EQ(t.WindowCaption, c.Caption);
    EXPECT_EQ(t.TabCaption, c.Tab);
    EXPECT_EQ(t.KeepsCaptionTitle, c.Mode == bmCaption);
  }
  EXPECT_EQ(BrowserTitleChange(bmFileViewer, "x").WindowCaption, VER_ZOVA_WIN_CAPTION_PREFIX() + ": File Viewer");
  // A results window says which result it shows.
  const TTitleChange tajima = BrowserTitleChange(bmResults, "http://127.0.0.1/page", "Tajima Neutrality Test");
  // The third argument wins over the page title, which here is a bare address and must not reach
  // either caption.
  EXPECT_EQ(tajima.WindowCaption, VER_ZOVA_WIN_CAPTION_PREFIX() + ": Tajima Neutrality Test");
  EXPECT_EQ(tajima.TabCaption, "Tajima Neutrality Test");
}

TEST(BrowserRules, ProposedTextFileNames) {
  // In results mode the name is kept but its extension is swapped, so "distances.xlsx" gives
  // "distances.txt". Caption mode ignores the name, and a name of blanks falls back to
  // "Results.txt".
  EXPECT_EQ(ProposedTextFileName(bmResults, "Models Test"), "Models Test.txt");
  EXPECT_EQ(ProposedTextFileName(bmResults, "distances.xlsx"), "distances.txt");
  EXPECT_EQ(ProposedTextFileName(bmCaption, "Models Test"), "Caption.txt");
  EXPECT_EQ(ProposedTextFileName(bmResults, "  "), "Results.txt");
}

TEST(BrowserRules, LoadErrorPages) {
  // Passed by reference and shared by the calls below. The calls before the redirect loop must
  // leave it false, or the first -310 would be reported instead of retried.
  bool retried = false;
  EXPECT_EQ(LoadErrorOutcome(-3, "aborted", "http://x/", retried).Action, TLoadErrorAction::leIgnore);
  // Offline: a plain page that names the address asked for (as text), not the browser's code.
  for (int32_t code : {-105, -106, -109, -137}) {
    const std::string page = LoadErrorOutcome(code, "net::ERR_NAME_NOT_RESOLVED", "http://x/?a<b", retried).Html;
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test.
    EXPECT_EQ(page.rfind("<h1>No network</h1>", 0), 0u) << code;
    EXPECT_NE(page.find("<b>http://x/?a&lt;b</b>"), std::string::npos) << page;
    EXPECT_EQ(page.find("Name Not Resolved"), std::string::npos) << page;
    EXPECT_EQ(page.find("ERR_"), std::string::npos) << page;
  }
  // With no error text given, the page still names the failure by its number and a readable name.
  EXPECT_NE(LoadErrorOutcome(-400, "", "", retried).Html.find("-400 Cache Miss"), std::string::npos);
  // A redirect loop is retried once without the cache, then reported.
  EXPECT_EQ(LoadErrorOutcome(-310, "", "http://loop/", retried).Action, TLoadErrorAction::leReloadIgnoringCache);
  EXPECT_TRUE(retried);
  const TLoadErrorOutcome second = LoadErrorOutcome(-310, "", "http://loop/", retried);
  EXPECT_EQ(second.Action, TLoadErrorAction::leShowPage);
  EXPECT_NE(second.Html.find("<p>Failed URL: http://loop/</p>"), std::string::npos);
  // Reporting the loop clears the flag, so a later redirect loop gets a retry of its own.
  EXPECT_FALSE(retried);
  // Offline: the page says the site cannot be reached, and outside text stays text.
  const std::string refused = LoadErrorOutcome(-102, "net::ERR_CONNECTION_REFUSED<b>", "", retried).Html;
  EXPECT_NE(refused.find("<p>net::ERR_CONNECTION_REFUSED&lt;b&gt;</p>"), std::string::npos);
  EXPECT_NE(refused.find("cannot be reached"), std::string::npos);
}

TEST(BrowserRules, ShortcutsStripAndScaling) {
  // The modifiers are added to the key code: the third argument adds 16384 and the second 8192.
  // 'W' is 87, so this gives 16471, and the next line gives 24585.
  EXPECT_EQ(ShortcutValue('W', false, true, false), 'W' + 16384);
  EXPECT_EQ(ShortcutValue(9, true, true, false), 9 + 8192 + 16384);
  // Without a key there is no shortcut, whatever modifiers are set.
  EXPECT_EQ(ShortcutValue(0, true, true, true), 0);
  EXPECT_EQ(ImageStripHeight(100), 120);
  EXPECT_EQ(ImageStripHeight(600), 500);
  EXPECT_EQ(ScaledToScreen(750, 192, 96), 1500);
  EXPECT_EQ(ScaledToScreen(430, 192, 96), 860);
  // Scaling enlarges but does not shrink here: 750 * 96 / 120 would be 600, yet 750 comes back.
  EXPECT_EQ(ScaledToScreen(750, 96, 120), 750);
}

TEST(WebLinks, QueriesAreEncodedAndHostsAreSettings) {
  // One address ends in a slash and the other does not, yet the links built from both have a
  // single slash before the path.
  SetNcbiSiteUrl("http://127.0.0.1:8080/");
  SetBlastSiteUrl("http://127.0.0.1:8081");
  EXPECT_EQ(QueryGeneAddress(true), "http://127.0.0.1:8080/nucleotide");
  EXPECT_EQ(ShowGeneAddress("AB000001", true),
            "http://127.0.0.1:8080/entrez/query.fcgi?cmd=Retrieve&db=nucleotide&list_uids=AB000001&dopt=GenBank");
  // The comma is encoded as %2C, so the list of ids stays one parameter value.
  EXPECT_EQ(ShowGeneAddress("1,2", false),
            "http://127.0.0.1:8080/entrez/query.fcgi?cmd=Retrieve&db=protein&list_uids=1%2C2&dopt=GenPept");
  // A query cannot add parameters of its own.
  EXPECT_EQ(BlastAddress(">s1 x&PROGRAM=tblastx\nACGT", true),
            "http://127.0.0.1:8081/Blast.cgi?PROGRAM=blastn&PAGE_TYPE=BlastSearch&LINK_LOC=blasthome"
            "&QUERY=%3Es1%20x%26PROGRAM%3Dtblastx%0AACGT");
  // Clearing the settings brings the defaults back, and keeps the local addresses from leaking
  // into later tests of the same process.
  SetNcbiSiteUrl("");
  SetBlastSiteUrl("");
  EXPECT_EQ(NcbiSiteUrl(), DefaultNcbiSiteUrl);
  EXPECT_EQ(BlastSiteUrl(), DefaultBlastSiteUrl);
}

TEST(LocalPages, PathsStayInsideTheirFolder) {
  test::TTempDir dir;
  fs::create_directories(dir.Path() / "manual/Part_I");
  std::ofstream(dir / "manual/index.htm") << "x";
  std::ofstream(dir / "manual/Part_I/Basics.htm") << "x";
  std::ofstream(dir / "secret.txt") << "secret";
  // The link's own path lies inside the folder, so only looking at where it leads can refuse it.
  fs::create_symlink(dir.Path() / "secret.txt", dir.Path() / "manual/link.htm");
  const std::string root = dir / "manual";
  // The expected path is canonical too, since the temporary folder may itself be reached through a
  // link.
  EXPECT_EQ(ResolveLocalPagePath(root, "/index.htm"), fs::canonical(dir.Path() / "manual/index.htm").string());
  EXPECT_FALSE(ResolveLocalPagePath(root, "/Part_I/Basics.htm").empty());
  // Besides paths that leave the folder, this refuses a missing page, a directory, a path without
  // its leading slash and one with backslashes. "/./index.htm" and "//index.htm" are refused
  // although the file they would name exists.
  for (const char* bad : {"/../secret.txt", "/Part_I/../../secret.txt", "/./index.htm", "//index.htm", "/link.htm",
                          "/missing.htm", "/Part_I", "index.htm", "/a\\..\\secret.txt"})
    EXPECT_EQ(ResolveLocalPagePath(root, bad), "") << bad;
  // The extension is matched in any case and taken after the last dot; a name without one gets the
  // general binary type.
  EXPECT_EQ(LocalPageMimeType("a/b.HTM"), "text/html");
  EXPECT_EQ(LocalPageMimeType("jquery.min.js"), "text/javascript");
  EXPECT_EQ(LocalPageMimeType("x"), "application/octet-stream");
}

}  // namespace
}  // namespace zova
