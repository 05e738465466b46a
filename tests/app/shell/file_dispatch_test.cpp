/*
 * Checks how a file name or a command line is turned into the window or reader that handles it.
 * Two dispatchers are compared with tables: one takes extensions already in lower case, the other
 * accepts any case and also says whether the current data must be closed first. The filters of the
 * open dialogs are then parsed and held against the second dispatcher, so that what a dialog
 * offers is what the program opens. Files ending in ".phy" need a look at their first line, so
 * those cases write real files.
 */
#include "app/shell/file_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/file_utils.h"
#include "scratch_dir.h"

namespace zova {
namespace {

TEST(FileDispatch, ProcessFileRoutesByLowerCasedExtension) {
  using enum TProcessFileRoute;
  // Extensions include the dot and are matched as given: ".fas" is Fasta while ".FAS" falls
  // through to Other.
  const struct {
    const char* Ext;
    TProcessFileRoute Route;
  } cases[] = {
      {".nwk", Newick},
      {".phy", Newick},  // by its extension alone, a tree (the file's first line may say otherwise)
      {".treefile", Newick},
      {".fas", Fasta},
      {".faa", Fasta},
      {".zov", OwnData},
      {".zds", OwnData},  // older data sessions
                          // match through "*.zdsx"
      {".zdsx", OwnData},
      {".ztsx", TreeSession},
      {".zts", TreeSession},
      {".zasx", AlignmentSession},
      {".nex", Nexus},
      {".nexus", Nexus},
      {".txt", Other},
      {"", Other},
      {".FAS", Other},  // callers lower-case first
  };
  for (const auto& c : cases) EXPECT_EQ(ProcessFileRoute(c.Ext), c.Route) << c.Ext;
}

TEST(FileDispatch, OpenFileRoutesAndCaseRules) {
  using enum TOpenFileRoute;
  // The question about closing does not follow from the route alone: ".zov" and ".nex" both go to
  // Data, but only ".zov" asks first.
  const struct {
    const char* Ext;
    TOpenFileRoute Route;
    bool AsksFirst;
  } cases[] = {
      {".zov", Data, true},           {".ZOV", Data, true},          {".nex", Data, false},
      {".NEXUS", Data, false},        {".tre", Newick, false},       {".phy", Newick, false},
      {".treefile", Newick, false},   {".ztsx", TreeSession, false}, {".zasx", AlignmentSession, false},
      {".FASTA", Fasta, true},        {".fst", Fasta, true},         {".aln", TextEditor, false},
      {".phylip", TextEditor, false}, {".msf", TextEditor, false},   {".TXT", TextEditor, false},
      {".ab1", Trace, false},         {".ABI", Trace, false},        {".xyz", AskTextEditor, false},
      {"", AskTextEditor, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenFileRoute(c.Ext), c.Route) << c.Ext;
    EXPECT_EQ(OpenFileAsksToCloseFirst(c.Ext), c.AsksFirst) << c.Ext;
  }
}

TEST(FileDispatch, CommandLineForms) {
  using enum TCommandLineKind;
  // The word session_test counts only as the first or second argument. With "data.fas", "extra",
  // "session_test" it stands third, so the line just opens data.fas.
  const struct {
    std::vector<std::string> Args;
    TCommandLineKind Kind;
    const char* File;
    bool SessionTest;
  } cases[] = {
      {{}, None, "", false},
      {{"get_version_info", "v.txt"}, VersionInfo, "v.txt", false},
      {{"get_version_info"}, VersionInfo, "", false},
      {{"session_test"}, SessionTests, "", true},
      {{"session_test", "x"}, SessionTests, "", true},
      {{"old.zdsx", "session_test"}, LegacySessionTest, "old.zdsx", true},
      {{"data.fas"}, OpenFile, "data.fas", false},
      {{"data.fas", "extra", "session_test"}, OpenFile, "data.fas", false},
  };
  for (const auto& c : cases) {
    const TCommandLine parsed = ParseCommandLine(c.Args);
    EXPECT_EQ(parsed.Kind, c.Kind) << c.Args.size();
    // File is empty when the form carries no name, as with get_version_info alone, so the kind has
    // to be checked along with it.
    EXPECT_EQ(parsed.File, c.File);
    EXPECT_EQ(IsSessionTestCommandLine(c.Args), c.SessionTest);
  }
}

TEST(FileDispatch, SessionLogLines) {
  // A TDateTime holds days with the time as a fraction of a day, so date and time are simply
  // added; single digits come out padded, 5:06:07 as "05:06:07".
  const TDateTime when = EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 0);
  EXPECT_EQ(LegacySessionTestLogLine(when, "a.zdsx", true),
            "2026/03/04 - 05:06:07 : Successful test for old session file: a.zdsx");
  EXPECT_EQ(LegacySessionTestLogLine(when, "a.zdsx", false),
            "2026/03/04 - 05:06:07 : FAILED test for old session file: a.zdsx");
  EXPECT_EQ(SessionTestFailureLogLine(when, "b", "bad"), "2026/03/04 - 05:06:07 : FAILED session test for file b: bad");
}

// "Name|*.a;*.b|Name|..." as name -> patterns.
std::map<std::string, std::vector<std::string>> FilterPatterns(const std::string& Filter) {
  // Splits at the bars, then splits every second part at the semicolons. "X|*.a;*.b|Y|*.c" gives X
  // two patterns and Y one.
  std::map<std::string, std::vector<std::string>> out;
  std::vector<std::string> parts;
  std::stringstream in(Filter);
  for (std::string p; std::getline(in, p, '|');) parts.push_back(p);
  // Steps over name and pattern pairs; a last name without patterns has no partner and is left
  // out.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::stringstream patterns(parts[i + 1]);
    for (std::string p; std::getline(patterns, p, ';');) out[parts[i]].push_back(p);
  }
  return out;
}

TEST(FileDispatch, OpenFiltersOfferWhatTheCommandOpensByItsKind) {
  // Each named pattern is "*.ext", and OpenFile sends the extension to the window of the filter's kind.
  const std::map<std::string, std::vector<TOpenFileRoute>> kinds = {
      {"ZOVA Files", {TOpenFileRoute::Data, TOpenFileRoute::TreeSession, TOpenFileRoute::AlignmentSession}},
      {"FASTA Files", {TOpenFileRoute::Fasta}},
      {"NEXUS Files", {TOpenFileRoute::Data}},
      {"Newick Files", {TOpenFileRoute::Newick}},
      {"Newick files", {TOpenFileRoute::Newick}},
  };
  for (const char* filter : {OpenFileFilter, DataOpenFileFilter, NewickFilesFilter}) {
    const auto named = FilterPatterns(filter);
    for (const auto& [name, patterns] : named) {
      if (name == "All Files") continue;
      if (name == "PHYLIP Files") continue;  // routed by the file's first line, below
      // Names are matched exactly, which is why both spellings of the Newick entry are in the map.
      // A filter name unknown to the map stops the test here, before the lookup below could throw.
      ASSERT_TRUE(kinds.count(name)) << name;
      for (const std::string& p : patterns) {
        SCOPED_TRACE(name + ": " + p);
        ASSERT_EQ(p.rfind("*.", 0), 0u);
        // Drops only the star, so "*.fas" becomes ".fas", the form with the dot that OpenFileRoute
        // takes.
        const std::string ext = p.substr(1);
        if (ext == ".pub") continue;  // an old tree extension the dispatcher does not know
        const auto& routes = kinds.at(name);
        // One filter may cover several windows, as the ZOVA entry does, so the route has to be one
        // of those listed for its name.
        EXPECT_NE(std::find(routes.begin(), routes.end(), OpenFileRoute(ext)), routes.end());
      }
    }
  }
  // File > Open offers all five kinds; ".phy" is offered as PHYLIP, never as Newick.
  const auto all = FilterPatterns(OpenFileFilter);
  for (const char* name : {"ZOVA Files", "FASTA Files", "NEXUS Files", "PHYLIP Files", "Newick Files"})
    EXPECT_TRUE(all.count(name)) << name;
  for (const char* filter : {OpenFileFilter, DataOpenFileFilter})
    EXPECT_EQ(FilterPatterns(filter)["PHYLIP Files"], (std::vector<std::string>{"*.phy", "*.phylip", "*.phylip2"}));
  // A ".phy" pattern under a Newick name would offer the same extension as two kinds, so PHYLIP is
  // the only entry allowed to hold it.
  for (const char* filter : {OpenFileFilter, NewickFilesFilter, NewickAndTreeSessionFilesFilter})
    for (const auto& [name, patterns] : FilterPatterns(filter))
      if (name != "PHYLIP Files")
        EXPECT_EQ(std::find(patterns.begin(), patterns.end(), "*.phy"), patterns.end()) << name;
}

// The PHYLIP files of the filter are read as data by both dispatchers:
// ".phy" when its first line is the PHYLIP header (IQ-TREE's example, a
// sequential and an interleaved file), else it stays a tree.
TEST(FileDispatch, PhylipAlignmentsAreReadAsDataAndPhyTreesStayTrees) {
  const test::TTempDir dir;
  // For ".phy" the first line decides. Two positive numbers make it data, even after leading
  // blanks, a byte order mark or with Windows line ends. A lone "2", a zero count as in "0 10", or
  // a bracket leaves it a tree. Other extensions ignore the content: tree.nwk holds "2 4" and is
  // still Newick, and bad.phylip2 is still data.
  const struct {
    const char* Name;
    const char* Text;
    TOpenFileRoute Open;
    TProcessFileRoute Process;
  } cases[] = {
      {"example.phy", "17 1998\nLngfishAu  CTCCCACACC\n", TOpenFileRoute::Data, TProcessFileRoute::Phylip},
      {"inter.phy", "  2 20 I\nA  ACGTACGTAC\nB  ACGTACGTAA\n\nACGTACGTAC\nACGTACGTAC\n", TOpenFileRoute::Data,
       TProcessFileRoute::Phylip},
      {"seq.PHY",
       "\xEF\xBB\xBF"
       "2 4\r\nA ACGT\r\nB ACGA\r\n",
       TOpenFileRoute::Data, TProcessFileRoute::Phylip},
      {"seq.phylip", "2 4\nA ACGT\nB ACGA\n", TOpenFileRoute::Data, TProcessFileRoute::Phylip},
      // Whatever a ".phylip" file holds, the PHYLIP reader says what is wrong with it.
      {"bad.phylip2", "not a header\n", TOpenFileRoute::Data, TProcessFileRoute::Phylip},
      {"tree.phy", "((A,B),C);\n", TOpenFileRoute::Newick, TProcessFileRoute::Newick},
      {"trees.phy", "2\n((A,B),C);\n((A,C),B);\n", TOpenFileRoute::Newick, TProcessFileRoute::Newick},
      {"zero.phy", "0 10\n", TOpenFileRoute::Newick, TProcessFileRoute::Newick},
      {"tree.nwk", "2 4\n", TOpenFileRoute::Newick, TProcessFileRoute::Newick},
      {"data.nex", "#NEXUS\n", TOpenFileRoute::Data, TProcessFileRoute::Nexus},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir / c.Name;
    // Binary mode writes the carriage returns and the byte order mark exactly as listed, and the
    // stream closes here, before the routes read the file.
    std::ofstream(path, std::ios::binary) << c.Text;
    // The last dot in the path is the one in the file name, even if the folder's name has dots
    // too.
    const std::string ext = path.substr(path.rfind('.'));
    // The two dispatchers get different forms: for seq.PHY the first receives ".PHY" and the
    // second ".phy", since only the first handles case itself.
    std::string lower = ext;
    // The parameter is unsigned because tolower is undefined for negative character values.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
    EXPECT_EQ(OpenFileRouteOf(path, ext), c.Open);
    EXPECT_EQ(ProcessFileRouteOf(path, lower), c.Process);
  }
  // A file that is gone keeps the route of its extension.
  EXPECT_EQ(OpenFileRouteOf(dir / "gone.phy", ".phy"), TOpenFileRoute::Newick);
}

}  // namespace
}  // namespace zova
