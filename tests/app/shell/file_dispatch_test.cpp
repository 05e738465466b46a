#include "app/shell/file_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "common/file_utils.h"

namespace zova {
namespace {

TEST(FileDispatch, ProcessFileRoutesByLowerCasedExtension) {
  using enum TProcessFileRoute;
  const struct {
    const char* Ext;
    TProcessFileRoute Route;
  } cases[] = {
      {".nwk", Newick},
      {".phy", Newick},  // PHYLIP's extension reads as a tree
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
  const struct {
    const char* Ext;
    TOpenFileRoute Route;
    bool AsksFirst;
  } cases[] = {
      {".zov", Data, true},           {".ZOV", Data, true},
      {".nex", Data, false},          {".NEXUS", Data, false},
      {".tre", Newick, false},        {".phy", Newick, false},
      {".treefile", Newick, false},
      {".ztsx", TreeSession, false},  {".zasx", AlignmentSession, false},
      {".FASTA", Fasta, true},        {".fst", Fasta, true},
      {".aln", TextEditor, false},    {".phylip", TextEditor, false},
      {".msf", TextEditor, false},    {".TXT", TextEditor, false},
      {".ab1", Trace, false},         {".ABI", Trace, false},
      {".xyz", AskTextEditor, false}, {"", AskTextEditor, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenFileRoute(c.Ext), c.Route) << c.Ext;
    EXPECT_EQ(OpenFileAsksToCloseFirst(c.Ext), c.AsksFirst) << c.Ext;
  }
}

TEST(FileDispatch, CommandLineForms) {
  using enum TCommandLineKind;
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
    EXPECT_EQ(parsed.File, c.File);
    EXPECT_EQ(IsSessionTestCommandLine(c.Args), c.SessionTest);
  }
}

TEST(FileDispatch, SessionLogLines) {
  const TDateTime when = EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 0);
  EXPECT_EQ(LegacySessionTestLogLine(when, "a.zdsx", true),
            "2026/03/04 - 05:06:07 : Successful test for old session file: a.zdsx");
  EXPECT_EQ(LegacySessionTestLogLine(when, "a.zdsx", false),
            "2026/03/04 - 05:06:07 : FAILED test for old session file: a.zdsx");
  EXPECT_EQ(SessionTestFailureLogLine(when, "b", "bad"), "2026/03/04 - 05:06:07 : FAILED session test for file b: bad");
}

// "Name|*.a;*.b|Name|..." as name -> patterns.
std::map<std::string, std::vector<std::string>> FilterPatterns(const std::string& Filter) {
  std::map<std::string, std::vector<std::string>> out;
  std::vector<std::string> parts;
  std::stringstream in(Filter);
  for (std::string p; std::getline(in, p, '|');) parts.push_back(p);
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
      ASSERT_TRUE(kinds.count(name)) << name;
      for (const std::string& p : patterns) {
        SCOPED_TRACE(name + ": " + p);
        ASSERT_EQ(p.rfind("*.", 0), 0u);
        const std::string ext = p.substr(1);
        if (ext == ".pub") continue;  // an old tree extension the dispatcher does not know
        const auto& routes = kinds.at(name);
        EXPECT_NE(std::find(routes.begin(), routes.end(), OpenFileRoute(ext)), routes.end());
      }
    }
  }
  // File > Open offers all four kinds; PHYLIP's ".phy" is no Newick file to offer.
  const auto all = FilterPatterns(OpenFileFilter);
  for (const char* name : {"ZOVA Files", "FASTA Files", "NEXUS Files", "Newick Files"}) EXPECT_TRUE(all.count(name));
  for (const char* filter : {OpenFileFilter, NewickFilesFilter, NewickAndTreeSessionFilesFilter})
    for (const auto& [name, patterns] : FilterPatterns(filter))
      EXPECT_EQ(std::find(patterns.begin(), patterns.end(), "*.phy"), patterns.end()) << name;
}

}  // namespace
}  // namespace zova
