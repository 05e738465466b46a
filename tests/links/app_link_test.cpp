// The link base runs a real program (/bin/sh) with argument lists built
// from "name=value" lines and turns its ending into codes and messages.
#include "links/app_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace zova {
namespace {

// Runs "sh -c Script": the script is the value of the "-c" line.
class TShLink : public TAppLink {
 public:
  // The working directory is set as well as the program, so a script doesn't depend on where the
  // tests were started.
  explicit TShLink(std::string Script) : FScript(std::move(Script)) {
    SetExecutablePath("/bin/sh");
    SetWorkingDir("/tmp");
  }
  // Adds one "name=value" line, which the base splits at the first "=" into "-c" and the script.
  // The script may therefore hold blanks, semicolons or further "=" signs and still reach the
  // shell as one word.
  bool ComputeCmdArgs(const TStringList&, TStringList& Args) override {
    if (FFailArgs) return false;
    Args.Add("-c=" + FScript);
    return true;
  }
  // Keeps the lines in order of arrival so that a test can check both what was delivered and what
  // was held back.
  void UpdateStatus(const std::string& Status) override { Seen.push_back(Status); }
  std::vector<std::string> Seen;
  // Set to true to make the argument step fail, so that the program is not started.
  bool FFailArgs = false;

 private:
  std::string FScript;
};

// Splitting happens at the first "=" alone: "-o=a=b" gives "-o" and "a=b". A value that is empty
// or all blanks adds no second word, while a leading blank before real text is kept, as in " HKY".
TEST(AppLinkArgs, NameValueLinesBecomeSeparateWords) {
  struct TCase {
    std::string Line;
    std::vector<std::string> Args;
  } cases[] = {
      {"-in=/a b/c.fas", {"-in", "/a b/c.fas"}},
      {"-mtree=", {"-mtree"}},
      {"-x=   ", {"-x"}},
      {"-m= HKY", {"-m", " HKY"}},
      {"-flag", {"-flag"}},
      {"-o=a=b", {"-o", "a=b"}},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> args;
    AppendOptionLineArgs(c.Line, args);
    EXPECT_EQ(args, c.Args) << c.Line;
  }
}

TEST(AppLink, ExitCodesGiveErrorCodesAndMessages) {
  struct TCase {
    std::string Script;
    int32_t Exit;
    AppError Error;
    // Whether a failure message is expected; a clean exit leaves the message list empty.
    bool Message;
  } cases[] = {
      {"exit 0", 0, noError, false},
      {"exit 2", 2, notEnoughMemory, true},
      {"echo 'OUT OF MEMORY'; exit 3", 3, notEnoughMemory, true},
      {"echo other; exit 3", 3, UnknownErr, true},
  };
  // Exit code 2 means out of memory by itself. Code 3 does so when the output mentions it, here in
  // capitals, and is otherwise an unknown error.
  for (const TCase& c : cases) {
    TShLink link(c.Script);
    int finished = 0;
    link.FOnFinished = [&](TAppLink&) { ++finished; };
    link.RunAppLink();
    EXPECT_EQ(link.ExitCode(), c.Exit) << c.Script;
    EXPECT_EQ(link.ErrorCode(), c.Error) << c.Script;
    // The finish callback fires exactly once, whether the program succeeded or failed.
    EXPECT_EQ(finished, 1) << c.Script;
    if (c.Message) {
      ASSERT_EQ(link.Messages().Count(), 1);
      // The message names the program by its file name, "sh", without the directory.
      EXPECT_EQ(link.Messages().Get(0), "sh finished with exit code " + std::to_string(c.Exit));
    } else {
      EXPECT_EQ(link.Messages().Count(), 0);
      EXPECT_EQ(link.LastOutput(), "");
    }
  }
}

TEST(AppLink, OutputReachesTheSubclassInOrderAndTheCommandLineIsKept) {
  TShLink link("echo one; echo two; printf three");
  link.RunAppLink();
  // The last piece has no newline, yet it arrives as a line of its own when the output ends.
  EXPECT_EQ(link.Seen, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(link.LastOutput(), "three");
  // The words are joined by blanks, with one left at the end and no quotes around the script, so
  // this text can't be split back into the original words.
  EXPECT_EQ(link.CommandLine(), "/bin/sh -c echo one; echo two; printf three ");
}

TEST(AppLink, CheckCancelStopsTheProgramWithoutFailure) {
  TShLink link("echo first; sleep 20; echo never");
  int finished = 0;
  link.FOnFinished = [&](TAppLink&) { ++finished; };
  // Asks for a stop at the first line of output, while the script would still sleep for twenty
  // seconds.
  link.FOnNewLineCheckCancel = [](const std::string&) { return true; };
  const auto start = std::chrono::steady_clock::now();
  link.RunAppLink();
  // Five seconds is far below the sleep, so a run that merely waited for the script would fail.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(link.Aborted());
  EXPECT_EQ(link.ExitCode(), AppLinkStoppedExitCode);
  // A stop has its own exit code but is no error, so there is neither an error code nor a message.
  EXPECT_EQ(link.ErrorCode(), noError);
  EXPECT_EQ(link.Messages().Count(), 0);
  // The line that led to the stop is not passed on to UpdateStatus.
  EXPECT_TRUE(link.Seen.empty());
  EXPECT_EQ(finished, 1);
}

TEST(AppLink, StartAndArgumentFailuresAreMessagesNotExceptions) {
  TShLink missing("exit 0");
  missing.SetExecutablePath("/nonexistent/iqtree2");
  int finished = 0;
  missing.FOnFinished = [&](TAppLink&) { ++finished; };
  EXPECT_NO_THROW(missing.RunAppLink());
  // The program never ran, so the code is -1; the finish callback still comes, and a waiting
  // caller is released.
  EXPECT_EQ(missing.ExitCode(), -1);
  EXPECT_EQ(missing.Messages().Count(), 1);
  EXPECT_EQ(finished, 1);

  TShLink badArgs("exit 0");
  badArgs.FFailArgs = true;
  badArgs.RunAppLink();
  ASSERT_EQ(badArgs.Messages().Count(), 1);
  EXPECT_EQ(badArgs.Messages().Get(0), "unable to generate command-line arguments");

  // One link runs its program once.
  TShLink twice("exit 0");
  twice.RunAppLink();
  twice.RunAppLink();
  // The first run exits with 0 and leaves no message, so the single one here comes from the
  // refused second call.
  EXPECT_EQ(twice.Messages().Count(), 1);
}

TEST(AppLinkThread, StopFromAnotherThreadEndsTheProgram) {
  // A link run on a worker while the main thread presses Stop.
  class TThread : public TAppLinkThread {
   public:
    explicit TThread(TShLink& L) : FLink(L) {
      // The unique_ptr below owns the thread and the test reads it after it has ended; a thread
      // that freed itself would be deleted twice.
      FreeOnTerminate = false;
      // Set before Start, so the target is in place when the main thread asks for the stop.
      SetStopTarget(&L);
    }
    // Written by the worker and polled by the main thread, hence atomic.
    std::atomic<bool> Started{false};

   protected:
    void Execute() override {
      AttachCallbacks(FLink);
      Started = true;
      FLink.RunAppLink();
    }

   private:
    // Not owned. The link is declared before the thread in the test, so it is destroyed after it.
    TShLink& FLink;
  };
  TShLink link("sleep 20");
  auto thread = std::make_unique<TThread>(link);
  thread->Start();
  while (!thread->Started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Started is set just before RunAppLink, so it doesn't prove that the shell is running; the
  // pause gives it time to start.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(thread->TerminateAppLinkProcess());
  // The worker sets the exit code, so the link is read only after the thread has ended.
  thread->WaitFor();
  EXPECT_EQ(link.ExitCode(), AppLinkStoppedExitCode);
  EXPECT_TRUE(thread->Cancelled());
  EXPECT_EQ(link.Messages().Count(), 0);
}

}  // namespace
}  // namespace zova
