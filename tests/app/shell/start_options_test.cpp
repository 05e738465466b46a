/*
 * Passes argument lists through ParseStartOptions and checks either what AnswerStartOptions prints
 * and returns or which arguments are left as files. Status 0 goes with text on standard output, 2
 * with a message on standard error, and -1 with silence, when the start is to go on.
 */
#include "app/shell/start_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zova {
namespace {

// An unknown option wins over a help request in the same list, and an option without a value is
// unknown when written with one.
TEST(StartOptions, HelpVersionAndUnknownOptionsAreAnsweredWithTheirStatus) {
  const struct {
    std::vector<std::string> Args;
    int Status;
    const char* Out;  // the start of standard output
    const char* Err;  // the start of standard error
  } cases[] = {
      {{"--help"}, 0, "Usage: zova [options] [file]\n", ""},
      {{"-h"}, 0, "Usage: zova", ""},
      {{"data.zov", "--help"}, 0, "Usage: zova", ""},
      {{"--version"}, 0, "ZOVA 12.1.3 (build ", ""},
      {{"-v"}, 0, "ZOVA 12.", ""},
      {{"--qwerty"}, 2, "", "zova: Unknown option '--qwerty'.\n"},
      {{"-x", "--help"}, 2, "", "zova: Unknown option '-x'."},
      {{}, -1, "", ""},
      {{"data.zov"}, -1, "", ""},
      {{"-platform", "offscreen", "--style=Fusion", "-reverse", "data.zov"}, -1, "", ""},
      {{"--demo-progress", "seqs.fas"}, -1, "", ""},
      {{"--demo-browser"}, -1, "", ""},
      {{"--demo-browser=x"}, 2, "", "zova: Unknown option '--demo-browser=x'."},
      {{"--", "-data.zov"}, -1, "", ""},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.Args) line += a + " ";
    SCOPED_TRACE(line);
    std::ostringstream out, err;
    EXPECT_EQ(AnswerStartOptions(ParseStartOptions(c.Args), out, err), c.Status);
    EXPECT_EQ(out.str().rfind(c.Out, 0), 0u) << out.str();
    EXPECT_EQ(err.str().rfind(c.Err, 0), 0u) << err.str();
    // An empty expected start would match whatever was printed, so silence has to be checked
    // separately.
    if (c.Out[0] == '\0') {
      EXPECT_TRUE(out.str().empty());
    }
    if (c.Err[0] == '\0') {
      EXPECT_TRUE(err.str().empty());
    }
  }
}

// Some options also take the argument after them: --demo-progress swallows seqs.fas, while
// --demo-browser leaves data.zov as a file. After a bare double dash even --help is a file, and
// the double dash itself is dropped. A single dash counts as a file too.
TEST(StartOptions, FilesAreWhatRemainsOnceTheOptionsAreTakenOut) {
  const struct {
    std::vector<std::string> Args;
    std::vector<std::string> Files;
  } cases[] = {
      {{"data.zov"}, {"data.zov"}},
      {{"--demo-progress", "seqs.fas"}, {}},
      {{"--demo-matrix", "seqs.fas", "--demo-groups", "groups.txt"}, {}},
      {{"--demo-browser", "data.zov"}, {"data.zov"}},
      {{"-platform", "offscreen", "tree.nwk", "session_test"}, {"tree.nwk", "session_test"}},
      {{"get_version_info", "out.txt"}, {"get_version_info", "out.txt"}},
      {{"--", "--help", "-"}, {"--help", "-"}},
      {{"-"}, {"-"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseStartOptions(c.Args).Arguments, c.Files);
}

}  // namespace
}  // namespace zova
