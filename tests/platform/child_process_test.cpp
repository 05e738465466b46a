#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../scratch_dir.h"

namespace zova {
namespace {

std::vector<std::string> RunAndCollect(TChildProcess& P, int& Code) {
  std::vector<std::string> lines;
  Code = P.Run([&](const std::string& L) { lines.push_back(L); });
  return lines;
}

TEST(ChildProcess, ArgumentsReachTheProgramVerbatimWithoutAShell) {
  test::TTempDir dir;
  TChildProcess p;
  const std::vector<std::string> args = {"%s\\n", "a b", "$(touch pwned)", "x;touch pwned2", "'quoted' \"too\"", "*"};
  p.Start("printf", args, dir.Path().string());
  int code = -1;
  const auto lines = RunAndCollect(p, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(lines, std::vector<std::string>(args.begin() + 1, args.end()));
  EXPECT_TRUE(dir.Entries().empty()) << "a shell ran something";
}

TEST(ChildProcess, RunsInItsFolderMergesErrorOutputAndGivesTheExitCode) {
  test::TTempDir dir;
  struct TCase {
    std::vector<std::string> Args;
    std::vector<std::string> Lines;
    int Code;
  };
  const std::vector<TCase> cases = {
      {{"-c", "pwd"}, {std::filesystem::canonical(dir.Path()).string()}, 0},
      {{"-c", "echo out; echo err 1>&2; exit 3"}, {"out", "err"}, 3},
      // The last line may lack its line break; a carriage return is dropped.
      {{"-c", "printf 'one\\r\\ntwo'"}, {"one", "two"}, 0},
      {{"-c", "kill -9 $$"}, {}, -SIGKILL},
  };
  for (const TCase& c : cases) {
    TChildProcess p;
    p.Start("/bin/sh", c.Args, dir.Path().string());
    int code = 0;
    EXPECT_EQ(RunAndCollect(p, code), c.Lines) << c.Args.back();
    EXPECT_EQ(code, c.Code) << c.Args.back();
    EXPECT_FALSE(p.Running());
    EXPECT_FALSE(p.WasTerminated());
  }
}

TEST(ChildProcess, AStopEndsTheProgramAndOneThatIgnoresItIsKilled) {
  {
    TChildProcess p;
    p.Start("sleep", {"30"});
    const auto start = std::chrono::steady_clock::now();
    int asked = 0;
    const int code = p.Run({}, [&] { return ++asked >= 2; });
    EXPECT_EQ(code, -SIGTERM);
    EXPECT_TRUE(p.WasTerminated());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
  {
    TChildProcess p;
    p.GraceTime = std::chrono::milliseconds(200);
    p.Start("/bin/sh", {"-c", "trap '' TERM; echo ready; sleep 30"});
    std::thread stopper;
    const int code = p.Run([&](const std::string& L) {
      if (L == "ready") stopper = std::thread([&] { p.Terminate(); });
    });
    stopper.join();
    EXPECT_EQ(code, -SIGKILL);
    EXPECT_TRUE(p.WasTerminated());
  }
}

TEST(ChildProcess, AMissingProgramOrFolderIsRefusedByName) {
  TChildProcess p;
  try {
    p.Start("no-such-program-zova", {});
    FAIL() << "started";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no-such-program-zova was not found"), std::string::npos);
  }
  EXPECT_THROW(p.Start("sh", {}, "/no/such/folder/zova"), std::runtime_error);
  EXPECT_FALSE(p.Running());
  EXPECT_EQ(FindExecutable("no-such-program-zova"), "");
  EXPECT_EQ(FindExecutable("sh").back(), 'h');
  EXPECT_EQ(FindExecutable("/bin/sh"), "/bin/sh");
}

}  // namespace
}  // namespace zova
