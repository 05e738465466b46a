// One Quorvel run through the link, with a kept stand-in program that checks
// its words and inputs: folders numbered per run, every result kind
// collected, a failure and a Stop told apart, a missing program named.

#include "links/qvl_linker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/errors.h"
#include "links/qvl_linker_thread.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// Path of the shell script that plays the program in these tests. It needs its execute permission,
// since TheSettingNamesWhatIsMissing expects QvlExecutableProblem to find nothing wrong with it.
const std::string StandIn = std::string(ZOVA_TEST_DATA_DIR) + "/links/quorvel_standin.sh";

// Scratch folders for one test: a root for the run folders and a source folder of two FASTA files.
// The links hold paths below Dir, so a TRunDir is declared before them and goes after them.
struct TRunDir {
  test::TTempDir Dir;
  TRunDir() {
    fs::create_directories(Dir / "root");
    fs::create_directories(Dir / "genes");
    // The two files share the name a, so the distinct names are a, b and c: NumFiles is 2,
    // NumSequences is 3, and the first file done is 50% of the progress.
    std::ofstream(Dir / "genes/g1.fas") << ">a\nACGT\n>b\nACGA\n";
    std::ofstream(Dir / "genes/g2.fas") << ">a\nTTGT\n>c\nACGA\n";
  }
  // Sets a link up without running it. The clade name also steers the script: FAIL makes a run
  // fail, and WAIT keeps one busy for the stop tests.
  std::unique_ptr<TQvlLinker> Link(const std::string& Clade, const std::string& Exe = StandIn) {
    auto L = std::make_unique<TQvlLinker>();
    L->SetExecutablePath(Exe);
    L->RootDir = Dir / "root";
    L->TargetNodeName = Clade;
    L->NewickText = "((a,b),c);";
    L->CommandOptions = {{"--Ophrix", " "}, {"--data_type", "nucleotide"}, {"--m_grid", "10,20"}};
    // The run's folder names are settled here, so RootDir and the program path are set before it
    // and InputDir() is read after it. On refusal the link comes back without a preparer, which
    // the missing-program check looks for.
    if (!L->InitializeQvlExecutionDir()) return L;
    L->InputPreparer = std::make_unique<TCopyFastaFiles>(Dir / "genes", L->InputDir());
    return L;
  }
};

TEST(QvlLinker, ARunCollectsEveryResultKindInItsOwnFolders) {
  TRunDir R;
  auto L = R.Link("CladeA");
  L->Execute();
  ASSERT_TRUE(L->Succeeded()) << L->Log().Text();
  EXPECT_EQ(L->ErrorCode(), noError);
  EXPECT_EQ(L->NumFiles(), 2);
  EXPECT_EQ(L->NumSequences(), 3);
  std::vector<int32_t> Kinds;
  for (const auto& F : L->ResultsFiles()) Kinds.push_back(F.Kind);
  EXPECT_EQ(Kinds, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(fs::path(L->InputDir()).filename(), "qvl_input");
  // A second run keeps the first one's folders.
  auto Second = R.Link("CladeB");
  // Second is not executed: the numbers are already taken in Link. The first run holds the plain
  // names, so the next pair gets -0, the same for input and output.
  EXPECT_EQ(fs::path(Second->InputDir()).filename(), "qvl_input-0");
  EXPECT_EQ(fs::path(Second->OutputDir()).filename(), "qvl_output-0");
  EXPECT_TRUE(L->RemoveTempExecutionDir());
  EXPECT_FALSE(fs::exists(L->InputDir()));
}

TEST(QvlLinker, AFailureAStopAndAMissingProgramAreToldApart) {
  TRunDir R;
  auto Failed = R.Link("FAIL");
  Failed->Execute();
  EXPECT_FALSE(Failed->Succeeded());
  // The program's exit code 3 shows up here as UnknownErr; the number itself is looked for in the
  // log text.
  EXPECT_EQ(Failed->ErrorCode(), UnknownErr);
  EXPECT_NE(Failed->Log().Text().find("QVL process finished with abnormal exit code 3"), std::string::npos);
  // The failed run's text results go; its log stays, without the failure lines.
  EXPECT_FALSE(fs::exists(Failed->OutputDir() + "/M-Grid_FAIL.txt"));
  std::ifstream Log(Failed->OutputDir() + "/Ophrix.log");
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  const std::string Saved((std::istreambuf_iterator<char>(Log)), std::istreambuf_iterator<char>());
  EXPECT_NE(Saved.find("failing on request"), std::string::npos);
  EXPECT_EQ(Saved.find("abnormal exit code"), std::string::npos);

  auto Waiting = R.Link("WAIT");
  // Execute blocks its caller, so the stop comes from a second thread, and the 300 ms let the run
  // get going first. The thread uses Waiting by reference and is joined before Waiting goes.
  std::thread Stop([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Waiting->StopAppLink();
  });
  const auto Start = std::chrono::steady_clock::now();
  Waiting->Execute();
  Stop.join();
  // Ten seconds leave ample room over the 300 ms delay, yet fail a run whose Execute does not
  // return soon after the stop.
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(10));
  EXPECT_EQ(Waiting->ExitCode(), AppLinkStoppedExitCode);
  EXPECT_FALSE(Waiting->Succeeded());

  auto Missing = R.Link("CladeA", R.Dir / "no-quorvel");
  EXPECT_FALSE(Missing->InputPreparer);
  EXPECT_EQ(Missing->Log()[Missing->Log().Count() - 1],
            "Unexpected error: QVL binaries missing from application bundle");
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

TEST(QvlLinkerThread, RunsTheLinkOnItsWorkerAndStopsItOnRequest) {
  TRunDir R;
  auto T = TQvlLinkerThread::CreateForFastaFiles(QvlFastaFilesSource, R.Dir / "genes");
  T->RootDir = R.Dir / "fresh/Ophrix";
  T->Link()->SetExecutablePath(StandIn);
  T->Link()->TargetNodeName = "CladeA";
  T->Link()->NewickText = "((a,b),c);";
  std::vector<std::string> Lines;
  T->NewLineProc = [&](const std::string& L) { Lines.push_back(L); };
  T->Start();
  T->WaitFor();
  ASSERT_TRUE(T->IsSuccess) << T->GetLogText();
  std::unique_ptr<TQvlLinker> Link = T->TakeLink();
  EXPECT_EQ(Link->ResultsFiles().size(), 6u);
  EXPECT_EQ(Lines.front(), "50% preparing file g1.fas");

  auto Waiting = TQvlLinkerThread::CreateForFastaFiles(QvlFastaFilesSource, R.Dir / "genes");
  Waiting->RootDir = R.Dir / "fresh/Ophrix";
  Waiting->Link()->SetExecutablePath(StandIn);
  Waiting->Link()->TargetNodeName = "WAIT";
  Waiting->Link()->NewickText = "((a,b),c);";
  Waiting->Start();
  // The process may not have started yet, so the request is repeated until it returns true, at
  // most 100 times 50 ms apart, about 5 seconds. A single early call could miss the process and
  // leave WaitFor waiting for the script.
  for (int I = 0; I < 100 && !Waiting->TerminateAppLinkProcess(); ++I)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Waiting->WaitFor();
  EXPECT_FALSE(Waiting->IsSuccess);
  EXPECT_TRUE(Waiting->Cancelled());

  EXPECT_THROW(TQvlLinkerThread::CreateForFastaFiles(QvlSegmentsSource, R.Dir / "genes"), EZovaError);
  auto Refused = TQvlLinkerThread::CreateForExportedData(QvlDomainsSource,
                                                         [](const std::string&, const TNewLineProc&) { return false; });
  Refused->RootDir = R.Dir / "fresh/Ophrix";
  Refused->Link()->SetExecutablePath(StandIn);
  Refused->Link()->NewickText = "(a,b);";
  Refused->Start();
  Refused->WaitFor();
  EXPECT_FALSE(Refused->IsSuccess);
  // The exporter returned false, so the run failed while preparing its input. The thread's log has
  // the general failure; the specific reason, MsgQvlDomainsFailed, is in the link's own log.
  EXPECT_NE(Refused->GetLogText().find("QVL failed with error: QVL has encountered a Fatal Exception."),
            std::string::npos);
  EXPECT_NE(Refused->Link()->Log().Text().find(MsgQvlDomainsFailed), std::string::npos);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

TEST(QvlLinker, ResultsSaveUnderPlainThenNumberedNamesAndCloseWithTheirFolder) {
  TRunDir R;
  // With this clade name the result files are called like M-Grid_qvl_output.png, so saving has an
  // ending to strip and gives M-Grid.png.
  auto L = R.Link("qvl_output");
  L->Execute();
  ASSERT_TRUE(L->Succeeded()) << L->Log().Text();
  EXPECT_TRUE(L->ResultsUnsaved());
  int Asked = 0;
  const std::string Saved = R.Dir / "saved";
  // An empty folder asks nothing; the "_qvl_output" part of a name goes.
  ASSERT_TRUE(L->SaveResultsFiles(Saved, [&] {
    ++Asked;
    return TQvlLinker::TOverwrite::No;
  }));
  EXPECT_EQ(Asked, 0);
  EXPECT_FALSE(L->ResultsUnsaved());
  EXPECT_TRUE(fs::exists(Saved + "/M-Grid.png"));
  // Answering No keeps what is there and adds numbered copies. In the first pass M-Grid.png
  // exists, so M-Grid-0.png is written; in the second -0 exists as well, so -1 is next.
  for (const char* Expected : {"/M-Grid-0.png", "/M-Grid-1.png"}) {
    ASSERT_TRUE(L->SaveResultsFiles(Saved, [&] {
      ++Asked;
      return TQvlLinker::TOverwrite::No;
    }));
    EXPECT_TRUE(fs::exists(Saved + Expected)) << Expected;
  }
  // One question for each of the two saves into a filled folder, however many files they copy.
  EXPECT_EQ(Asked, 2);
  // Cancel makes the save return false and add no copy, so the next number, -2, stays absent.
  EXPECT_FALSE(L->SaveResultsFiles(Saved, [] { return TQvlLinker::TOverwrite::Cancel; }));
  EXPECT_FALSE(fs::exists(Saved + "/M-Grid-2.png"));
  const std::string Out = L->OutputDir();
  L->CloseResultsFiles();
  EXPECT_FALSE(fs::exists(Out));
  EXPECT_TRUE(fs::exists(Saved + "/M-Grid.png"));
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// Records what the results commands ask of the windows and answers as told.
struct TQvlRecordingHost : IQvlResultsHost {
  std::vector<std::string> Shown, Closed, Errors;
  int GridShown = 0, GridClosed = 0;
  std::string Folder;
  TAnswer SaveFirst = TAnswer::Cancel, Overwrite = TAnswer::Yes;
  void ShowTextPage(const std::vector<std::string>&, const std::string& Title) override { Shown.push_back(Title); }
  void CloseTextPage(const std::string& Title) override { Closed.push_back(Title); }
  void ShowGridImage(TQvlLinker&, const std::string& Title) override {
    ++GridShown;
    Shown.push_back(Title);
  }
  void CloseGridImage(TQvlLinker&) override { ++GridClosed; }
  std::string ChooseFolder() override { return Folder; }
  TAnswer AskSaveBeforeClear() override { return SaveFirst; }
  TAnswer AskOverwrite() override { return Overwrite; }
  void ShowError(const std::string& Message) override { Errors.push_back(Message); }
};

TEST(QvlLinkerResults, CommandsShowTheirResultAndUnknownOnesAreRefused) {
  TRunDir R;
  auto L = R.Link("CladeA");
  L->Execute();
  ASSERT_TRUE(L->Succeeded()) << L->Log().Text();
  TQvlRecordingHost Host;
  // Starts true so that the false below proves DoResultsCommand wrote it.
  bool Cleared = true;
  EXPECT_TRUE(L->DoResultsCommand("PSS (Position Sparsity Score)", Host, Cleared));
  EXPECT_FALSE(Cleared);
  EXPECT_TRUE(L->DoResultsCommand("Model Grid (Gene Contribution Weights - Graphical)", Host, Cleared));
  EXPECT_EQ(Host.Shown, (std::vector<std::string>{"PSS (Position Sparsity Score)-CladeA",
                                                  "Gene Contribution Weights for CladeA"}));
  EXPECT_EQ(fs::path(L->GetGridImageFile()).filename(), "M-Grid_CladeA.png");
  EXPECT_FALSE(L->DoResultsCommand("No Such Result", Host, Cleared));
  // A result whose file went is refused too.
  fs::remove(L->GetFilePath("GSS (Group Sparsity Score)"));
  EXPECT_FALSE(L->DoResultsCommand("GSS (Group Sparsity Score)", Host, Cleared));
}

TEST(QvlLinkerResults, ClearingKeepsTheRunUnlessItsResultsReallyGo) {
  TRunDir R;
  auto L = R.Link("CladeA");
  L->Execute();
  ASSERT_TRUE(L->Succeeded()) << L->Log().Text();
  const std::string Out = L->OutputDir();
  TQvlRecordingHost Host;
  bool Cleared = true;
  // Cancel keeps everything.
  Host.SaveFirst = IQvlResultsHost::TAnswer::Cancel;
  // The return value and Cleared answer different questions: true means the command was
  // recognised, even when the user backs out, while Cleared tells whether the results are gone.
  EXPECT_TRUE(L->DoResultsCommand(QvlClearResultsCommand, Host, Cleared));
  EXPECT_FALSE(Cleared);
  // Save first, but the folder dialog is cancelled.
  Host.SaveFirst = IQvlResultsHost::TAnswer::Yes;
  Host.Folder = "";
  EXPECT_TRUE(L->DoResultsCommand(QvlClearResultsCommand, Host, Cleared));
  EXPECT_FALSE(Cleared);
  // Save first into a folder that cannot be made: the error is shown, nothing goes.
  std::ofstream(R.Dir / "plain-file") << "x";
  // plain-file is a regular file, so no folder can be created below it and the save has to fail.
  Host.Folder = R.Dir / "plain-file/results";
  EXPECT_TRUE(L->DoResultsCommand(QvlClearResultsCommand, Host, Cleared));
  EXPECT_FALSE(Cleared);
  ASSERT_EQ(Host.Errors.size(), 1u);
  // rfind with position 0 can match at the start alone, so this is a prefix test and the rest of
  // the message stays open.
  EXPECT_EQ(Host.Errors[0].rfind("Error when saving Ophrix results files: ", 0), 0u) << Host.Errors[0];
  EXPECT_TRUE(fs::exists(L->GetFilePath("Ophrix Run Log")));
  EXPECT_TRUE(L->ResultsUnsaved());
  EXPECT_EQ(Host.GridClosed, 0);
  // Saved, then cleared: the pages close and the output folder goes.
  Host.Folder = R.Dir / "kept";
  EXPECT_TRUE(L->DoResultsCommand(QvlClearResultsCommand, Host, Cleared));
  EXPECT_TRUE(Cleared);
  EXPECT_TRUE(fs::exists(R.Dir / "kept/M-Grid_CladeA.png"));
  EXPECT_FALSE(fs::exists(Out));
  EXPECT_EQ(Host.GridClosed, 1);
  // Pages are closed by title, so closing has to build the same display name-clade form that
  // showing a text page uses.
  EXPECT_NE(std::find(Host.Closed.begin(), Host.Closed.end(), "Ophrix Run Log-CladeA"), Host.Closed.end());
  // Discarding asks nothing more and lets the results go.
  auto D = R.Link("CladeB");
  D->Execute();
  ASSERT_TRUE(D->Succeeded());
  Host.SaveFirst = IQvlResultsHost::TAnswer::No;
  EXPECT_TRUE(D->DoResultsCommand(QvlClearResultsCommand, Host, Cleared));
  EXPECT_TRUE(Cleared);
  EXPECT_FALSE(fs::exists(D->OutputDir()));
}

TEST(QvlProgram, TheSettingNamesWhatIsMissing) {
  test::TTempDir Dir;
  const std::string Plain = Dir / "Quorvel";
  std::ofstream(Plain) << "#!/bin/sh\n";
  // Replaces the mode by read and write for the owner: the file exists but cannot be run, which is
  // the case answered with the chmod hint.
  fs::permissions(Plain, fs::perms::owner_read | fs::perms::owner_write);
  const std::string Unset = QvlExecutableProblem("");
  EXPECT_NE(Unset.find("Quorvel=/path/to/Quorvel"), std::string::npos) << Unset;
  EXPECT_NE(Unset.find("[Outside Programs]"), std::string::npos) << Unset;
  EXPECT_NE(QvlExecutableProblem(Dir / "none").find("not found at"), std::string::npos);
  EXPECT_NE(QvlExecutableProblem(Plain).find("chmod +x"), std::string::npos);
  EXPECT_EQ(QvlExecutableProblem(StandIn), "");
  // The override is set through a free function and does not end with this test's objects, so it
  // is reset below to keep later tests from picking up the script.
  SetQvlExePathOverride(StandIn);
  EXPECT_EQ(GetQvlExePath(), StandIn);
  SetQvlExePathOverride("");
}

}  // namespace
}  // namespace zova
