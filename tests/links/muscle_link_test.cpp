// The MUSCLE link: character replacement and its restoration, progress lines
// of both MUSCLE generations, reading the output back (order, names, dropped
// rows), the arguments, the log check, stand-in programs for failures and
// stops, and a real MUSCLE run against a run by hand.
#include "links/muscle_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "data/sequence.h"
#include "data/sequence_list.h"
#include "platform/child_process.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// Builds a sequence list from name and text pairs. The order of the pairs matters: a row's index
// in the list is the number in its TX title, by which the output is matched to the input later.
std::unique_ptr<TSequenceList> Seqs(const std::vector<std::pair<std::string, std::string>>& Rows, bool IsDNA = true) {
  auto list = std::make_unique<TSequenceList>();
  list->IsDNA = IsDNA;
  for (const auto& [name, text] : Rows) {
    auto s = std::make_unique<TSequence>();
    s->SeqName = name;
    s->SetSeqData(text);
    list->Add(std::move(s));
  }
  return list;
}

// A file that cannot be opened gives an empty string, the same as an empty file, so tests that
// need to tell the two apart check for existence.
std::string ReadAll(const std::string& Path) {
  std::ifstream in(Path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MuscleCharacters, UnusualCharactersAreReplacedAndPutBackInOrder) {
  auto list = Seqs({{"a", "ACGT?N-a"}, {"b", "ac*gt"}});
  // One string collects the replaced characters of the whole list, row after row: '?' and 'N' from
  // the first row, '*' from the second. A genuine N is recorded too, because it looks like the
  // filler afterwards and would otherwise use up the entry of another position.
  EXPECT_EQ(ReplaceUnusualCharacters(*list, true), "?N*");
  EXPECT_EQ((*list)[0]->GetSeqData(), "ACGTNN-a");
  EXPECT_EQ((*list)[1]->GetSeqData(), "acNgt");
  std::vector<std::string> aligned = {"ACGTNN-a--", "ac-N-gt---"};
  // Restoring goes by count, not by column, since the aligner inserts gaps. The three N met row by
  // row take '?', 'N' and '*' in turn, so the rows must be in input order and the string must be
  // the one made from them.
  RestoreUnusualCharacters(aligned, "?N*", true);
  EXPECT_EQ(aligned, (std::vector<std::string>{"ACGT?N-a--", "ac-*-gt---"}));
  // Amino acids: X, B, Z and digits lie outside; the nucleotide letters B and U inside the DNA set.
  auto prot = Seqs({{"p", "MKBZX1W"}}, false);
  EXPECT_EQ(ReplaceUnusualCharacters(*prot, false), "BZX1");
  // For amino acids the filler is X, and a genuine X is recorded like the rest: B, Z, X and 1 all
  // become X.
  EXPECT_EQ((*prot)[0]->GetSeqData(), "MKXXXXW");
  EXPECT_TRUE(IsAlignerLetter('u', true));
  EXPECT_FALSE(IsAlignerLetter('N', true));
  // The titles are row numbers, not the sequence names, so no name can be cut or changed by the
  // program. The list was altered in place above, so the fillers are what gets written.
  EXPECT_EQ(MuscleInputFasta(*list), ">TX0\nACGTNN-a\n>TX1\nacNgt\n");
}

TEST(MuscleProgress, LinesOfBothGenerationsAreReadAndOthersIgnored) {
  struct TCase {
    std::string Line;
    bool Muscle5;
    bool Ok;
    double Percent;
    // -1 means that the line does not carry the value: MUSCLE 5 lines have neither a memory
    // percentage nor an iteration. Memory is in whole megabytes, so 1.5Gb is expected as 1.5 x
    // 1024 = 1536.
    int32_t MemoryPercent, MB, Iteration;
    std::string Stage;
  } cases[] = {
      {"00:00:01      6 MB(81%)  Iter   2   45.50%  Refine tree", false, true, 45.5, 81, 6, 2, "Refine tree"},
      {"00:00:00      2 MB(2%)  Iter   1  100.00%  K-mer dist pass 1", false, true, 100, 2, 2, 1,
       "K-mer dist pass 1"},
      {"MUSCLE v3.8.31 by Robert C. Edgar", false, false, 0, 0, 0, 0, ""},
      {"00:03 112Mb    45.0% Calc posteriors", true, true, 45, -1, 112, -1, "Calc posteriors"},
      {"01:02:03 1.5Gb   100.0% Consistency (1/2)", true, true, 100, -1, 1536, -1, "Consistency (1/2)"},
      {"00:00 8.9Mb  CPU has 8 cores, running 1 threads", true, false, 0, 0, 0, 0, ""},
      {"Input: 3 seqs, avg length 33, max 34", true, false, 0, 0, 0, 0, ""},
  };
  for (const TCase& c : cases) {
    TMuscleProgress p;
    const bool ok = c.Muscle5 ? ParseMuscle5Feedback(c.Line, p) : ParseMuscleFeedback(c.Line, p);
    ASSERT_EQ(ok, c.Ok) << c.Line;
    // For a line that is refused just the return value counts; the zeros in its table entry are
    // placeholders and are not compared.
    if (!ok) continue;
    EXPECT_DOUBLE_EQ(p.Percent, c.Percent) << c.Line;
    EXPECT_EQ(p.MemoryPercent, c.MemoryPercent) << c.Line;
    EXPECT_EQ(p.MemoryMB, c.MB) << c.Line;
    EXPECT_EQ(p.Iteration, c.Iteration) << c.Line;
    EXPECT_EQ(p.Stage, c.Stage) << c.Line;
  }
}

TEST(MuscleProgress, TheLastProgressLineOfAPieceReachesTheWindow) {
  test::TTempDir dir;
  struct TCase {
    TMuscleDialect Dialect;
    std::string Piece;
    std::vector<std::string> Status;  // name=value in order
    // A whole percentage with the fraction cut off: 45.50% arrives as 45. -1 is the starting value
    // below and stands for no call of the progress callback.
    int32_t Progress;
  } cases[] = {
      // MUSCLE 5 redraws with carriage returns; the last parseable line counts.
      {TMuscleDialect::Muscle5, "00:00 8.9Mb    33.3% Calc posteriors\r00:00 9.1Mb   100.0% Calc posteriors",
       {"Memory Used (MB)=9", "Status=Calc posteriors"}, 100},
      {TMuscleDialect::Muscle5, "muscle 5.1.linux64 [12f0e2]", {}, -1},
      // Memory above 80 % warns; 80 % does not.
      {TMuscleDialect::Muscle38, "00:00:01      6 MB(81%)  Iter   2   45.50%  Refine tree\nnoise",
       {"Warning=Memory low, only 19% left", "Memory Used (MB)=6", "Status=Refine tree", "Iteration:=2"}, 45},
      {TMuscleDialect::Muscle38, "00:00:01      6 MB(80%)  Iter   2   45.50%  Refine tree",
       {"Memory Used (MB)=6", "Status=Refine tree", "Iteration:=2"}, 45},
  };
  for (const TCase& c : cases) {
    // A fresh link for each piece, so nothing remembered from an earlier one can add to or hold
    // back a status line.
    TMuscleLink link(dir.Path().string());
    link.SetDialect(c.Dialect);
    std::vector<std::string> status;
    int32_t progress = -1;
    link.FOnUpdateStatus = [&](const std::string& N, const std::string& V) { status.push_back(N + "=" + V); };
    link.FOnUpdateProgress = [&](int32_t P) { progress = P; };
    // The piece may hold several lines. In the third case the progress line is followed by "noise"
    // and must still be found; its warning gives what is left, 100 - 81 = 19%.
    link.UpdateStatus(c.Piece);
    EXPECT_EQ(status, c.Status) << c.Piece;
    EXPECT_EQ(progress, c.Progress) << c.Piece;
  }
}

TEST(MuscleOutput, RecordsReturnToTheGivenNamesOrderAndCharacters) {
  auto given = Seqs({{"Homo", "ACGT"}, {"Pan", "----"}, {"Mus", "AC?T"}});
  // MUSCLE lists its records in its own order and dropped the gap-only row.
  TMuscleAlignment a = ReadMuscleAlignment(">TX2\nAC-NT\n>TX0\nAC\nGT-\n", *given, "?", true);
  EXPECT_EQ(a.Names, (std::vector<std::string>{"Homo", "Pan", "Mus"}));
  EXPECT_EQ(a.Texts, (std::vector<std::string>{"ACGT-", "----", "AC-?T"}));
  // One warning is for the differing count and one for the missing row. ASSERT, because both are
  // read by index next.
  ASSERT_EQ(a.Warnings.Count(), 2);
  EXPECT_NE(a.Warnings.Get(0).find("differs from the number of selected taxa"), std::string::npos);
  EXPECT_NE(a.Warnings.Get(1).find("named 'Pan' was removed"), std::string::npos);
  // Every row back: no warning. A title naming no row is dropped.
  a = ReadMuscleAlignment(">TX1\n--\n>TX0\nA-\n>TX9\nGG\n", *Seqs({{"x", "A"}, {"y", "--"}}), "", true);
  EXPECT_EQ(a.Texts, (std::vector<std::string>{"A-", "--"}));
  EXPECT_TRUE(a.Warnings.IsEmpty());
  // Empty output is an error. It is not treated as if every row had been dropped and could be
  // filled with gaps.
  EXPECT_THROW(ReadMuscleAlignment("", *given, "", true), std::exception);
}

TEST(MuscleArgs, MuscleFiveGetsItsOwnFlagsAndThreeEightTheGridsOptions) {
  test::TTempDir dir;
  TMuscleLink five(dir.Path().string());
  five.SetSequenceData(Seqs({{"a", "AC"}, {"b", "AG"}}));
  // Both options are set to show that they have no effect here: the expected MUSCLE 5 arguments
  // contain neither of them.
  five.Options().Add("-maxiters=16");
  five.Options().Add("=-cluster1 upgma");
  five.Threads = 4;
  std::vector<std::string> args;
  ASSERT_TRUE(five.BuildProgramArgs(args));
  EXPECT_EQ(args, (std::vector<std::string>{"-align", five.InputFile(), "-output", five.OutputFile(), "-log",
                                            five.LogFile(), "-threads", "4"}));
  // Large inputs take -super5.
  auto many = std::make_unique<TSequenceList>();
  // Empty sequences will do, since the number of rows alone makes the choice. The list holds
  // exactly the threshold, so the switch happens at that number and not one above it.
  for (int i = 0; i < MuscleSuper5Threshold; ++i) many->Add(std::make_unique<TSequence>());
  five.SetSequenceData(std::move(many));
  args.clear();
  five.BuildProgramArgs(args);
  EXPECT_EQ(args[0], "-super5");

  // No sequences are set on this link: its arguments come from the options, the dialect, IsDNA and
  // the paths in its folder.
  TMuscleLink old(dir.Path().string());
  old.SetDialect(TMuscleDialect::Muscle38);
  old.IsDNA = true;
  old.Options().Add("-gapopen=-1.00");
  // An entry with nothing before '=' carries the flag in its value, the form the options grid uses
  // for rows without a short flag. It is split at the blank into two arguments, while
  // "-gapopen=-1.00" is split at the '='; the program needs flag and value as separate arguments.
  old.Options().Add("=-cluster2 neighborjoining");
  old.Options().Add("-diaglength=24");
  args.clear();
  ASSERT_TRUE(old.BuildProgramArgs(args));
  EXPECT_EQ(args, (std::vector<std::string>{"-gapopen", "-1.00", "-cluster2", "neighborjoining", "-diaglength", "24",
                                            "-seqtype", "DNA", "-in", old.InputFile(), "-out", old.OutputFile(),
                                            "-log", old.LogFile()}));
  // The two paths differ in the trailing 3 of the file name, and that is enough to choose the
  // dialect.
  EXPECT_EQ(MuscleDialectOf("/usr/bin/muscle3"), TMuscleDialect::Muscle38);
  EXPECT_EQ(MuscleDialectOf("/usr/bin/muscle"), TMuscleDialect::Muscle5);
}

// The cases fix which finding wins. A fatal or out-of-memory message counts even if output exists
// or a "Finished" line follows. MUSCLE 5 may write more lines after "Finished", whereas for 3.8 a
// further line means that the run did not finish. A log of blank lines is treated like a missing
// one.
TEST(MuscleLog, TheLogDecidesTheResultCode) {
  test::TTempDir dir;
  struct TCase {
    TMuscleDialect Dialect;
    bool Output;
    const char* Log;  // nullptr: no log at all
    AppError Code;
  } cases[] = {
      {TMuscleDialect::Muscle5, true, "Started x\nFinished Fri Dec 18 2026\nElapsed time 00:00\nMax memory 8.9Mb\n",
       noError},
      {TMuscleDialect::Muscle5, false, "Finished Fri\n", noOutput},
      {TMuscleDialect::Muscle5, true, "Started x\n\n---Fatal error---\nCannot open in.fa\n", FatalException},
      {TMuscleDialect::Muscle38, true, "MUSCLE v3.8\nFinished at Fri\n", noError},
      {TMuscleDialect::Muscle38, true, "Finished at Fri\nmore\n", notFinished},
      {TMuscleDialect::Muscle38, true, "x\nAlignment not completed\n", notAbleToSave},
      {TMuscleDialect::Muscle38, true, "*** OUT OF MEMORY ***\nFinished\n", notEnoughMemory},
      {TMuscleDialect::Muscle38, true, "*** Max MEMORY SPECIFIED EXCEEDED***\nFinished\n", notEnoughMemorySpecified},
      {TMuscleDialect::Muscle5, true, "\n\n", noLogFile},
      {TMuscleDialect::Muscle5, true, nullptr, noLogFile},
  };
  for (const TCase& c : cases) {
    // Each link has a folder of its own below dir, so the output and log written for one case
    // cannot be found by the next.
    TMuscleLink link(dir.Path().string());
    link.SetDialect(c.Dialect);
    link.LogWaitMs = 50;
    if (c.Output) std::ofstream(link.OutputFile()) << ">TX0\nA\n";
    if (c.Log) std::ofstream(link.LogFile()) << c.Log;
    link.CheckUnhandledError();
    // The choice in the message is needed because a null character pointer must not be streamed.
    EXPECT_EQ(link.ErrorCode(), c.Code) << (c.Log ? c.Log : "no log");
  }
}

// Runs a link on its thread to the end, serving its synchronised calls.
struct TRun {
  bool Success = false;
  bool Aborted = false;
  std::string Messages;
  // The link is handed back because it owns the run's folder: input, output and result can be read
  // as long as it lives, and the folder goes when it is destroyed.
  std::unique_ptr<TMuscleLink> Link;
};

// WhileRunning is called on the test's own thread between Start and WaitFor, which is where a test
// can stop the run. The results are read after WaitFor, when the worker no longer changes them.
TRun RunOnThread(std::unique_ptr<TMuscleLink> Link, const std::function<void(TMuscleLinkThread&)>& WhileRunning = {}) {
  auto thread = std::make_unique<TMuscleLinkThread>(std::move(Link));
  // The thread object must outlive its run, since its flags, messages and link are read after the
  // end; here the unique_ptr deletes it.
  thread->FreeOnTerminate = false;
  thread->Start();
  if (WhileRunning) WhileRunning(*thread);
  thread->WaitFor();
  TRun r;
  r.Success = thread->IsSuccess;
  r.Aborted = thread->UserAborted();
  r.Messages = thread->Messages().Text();
  // The link is taken out before the thread object is destroyed at the end of this function.
  r.Link = thread->ReleaseLink();
  return r;
}

// Puts a shell script in the place of MUSCLE, so a test decides what the program writes and how it
// ends. The script finds its files by position, which rests on the argument order -align, input,
// -output, output, -log, log.
class MuscleStandIn : public ::testing::Test {
 protected:
  // MuscleProgram() is a setting shared by the whole process. Without the reset, later tests would
  // be left with a path into a folder that is deleted along with the fixture.
  void TearDown() override { MuscleProgram() = "muscle"; }
  // A stand-in MUSCLE 5: $2 input, $4 output, $6 log.
  void Program(const std::string& Body) {
    MuscleProgram() = Dir / "muscle";
    // The stream must be closed before the script is run, because Linux refuses to execute a file
    // that is still open for writing. The temporary takes care of that at the end of the
    // statement.
    std::ofstream(MuscleProgram()) << "#!/bin/sh\n" << Body;
    fs::permissions(MuscleProgram(), fs::perms::owner_all);
  }
  std::unique_ptr<TMuscleLink> Link(std::vector<std::pair<std::string, std::string>> Rows) {
    auto link = std::make_unique<TMuscleLink>(Runs.Path().string());
    link->IsDNA = true;
    link->SetSequenceData(Seqs(Rows));
    return link;
  }
  // The script and the run folders are kept in separate places, so the checks on run folders are
  // not disturbed by the script.
  test::TTempDir Dir, Runs;
};

TEST_F(MuscleStandIn, ARunReadsBackDroppedRowsAsGapsInPrivateFolders) {
  // Drops TX1 and reverses the others, as MUSCLE may.
  Program("printf '>TX2\\nAC-N\\n>TX0\\nACGT\\n' > \"$4\"\nprintf 'Finished now\\n' > \"$6\"\n"
          "echo '00:00 8.9Mb   100.0% Refining'\n");
  const std::string cwd = fs::current_path().string();
  auto first = Link({{"a", "ACGT"}, {"b", "--"}, {"c", "AC?"}});
  // The second link is never run. It exists beside the first to show that the two have different
  // folders and that removing one leaves the other alone.
  auto second = Link({{"x", "AC"}, {"y", "AG"}});
  EXPECT_NE(first->Folder(), second->Folder());
  // Copied now, because the link is moved into the thread on the next line and first is null from
  // then on.
  const std::string firstFolder = first->Folder();
  TRun r = RunOnThread(std::move(first));
  ASSERT_TRUE(r.Success) << r.Messages;
  // The gap-only row is still handed to MUSCLE; it is the program that may drop it. The '?' of the
  // third row is written as N.
  EXPECT_EQ(ReadAll(r.Link->InputFile()), ">TX0\nACGT\n>TX1\n--\n>TX2\nACN\n");
  TMuscleAlignment a = r.Link->ReadResult();
  // The reversed records are back in input order, TX1 is filled in from its own gaps, and the N of
  // TX2 is '?' again.
  EXPECT_EQ(a.Texts, (std::vector<std::string>{"ACGT", "--", "AC-?"}));
  EXPECT_EQ(a.Warnings.Count(), 2);
  // The current directory belongs to the whole process, so a run must not change it, or other runs
  // and relative paths would be affected.
  EXPECT_EQ(fs::current_path().string(), cwd);
  r.Link.reset();
  EXPECT_FALSE(fs::exists(firstFolder));
  EXPECT_TRUE(fs::exists(second->Folder()));
}

TEST_F(MuscleStandIn, FailuresNameTheirCauseAndAStopIsNoFailure) {
  // Each body fails in its own way: a fatal message in the log, which is named in preference to
  // exit code 1; a clean exit without output; output written but the script killed by its own
  // signal ($$ is the shell's process number); and a plain exit code with no files at all.
  struct TCase {
    std::string Body;
    std::string Message;
  } cases[] = {
      {"printf '\\n---Fatal error---\\nCannot open x\\n' > \"$6\"\nexit 1\n", "reported a \"Fatal Exception\""},
      {"printf 'Finished now\\n' > \"$6\"\nexit 0\n", "did not produce any output"},
      {"printf '>TX0\\nA\\n' > \"$4\"\nkill -SEGV $$\n", "crashed"},
      {"exit 3\n", "finished with exit code 3"},
  };
  for (const TCase& c : cases) {
    Program(c.Body);
    TRun r = RunOnThread(Link({{"a", "AC"}, {"b", "AG"}}));
    EXPECT_FALSE(r.Success) << c.Body;
    // A failure must not be taken for a stop by the user; the two flags are checked separately
    // here and after the stop below.
    EXPECT_FALSE(r.Aborted) << c.Body;
    EXPECT_NE(r.Messages.find(c.Message), std::string::npos) << c.Body << r.Messages;
  }
  // Fewer than two rows: MUSCLE never starts.
  Program("touch \"$4.started\"\n");
  TRun one = RunOnThread(Link({{"a", "AC"}}));
  EXPECT_FALSE(one.Success);
  EXPECT_NE(one.Messages.find("No sequences were found for muscle alignment"), std::string::npos);
  // The script would leave this marker beside its output path, so a missing marker shows that no
  // process was started.
  EXPECT_FALSE(fs::exists(one.Link->OutputFile() + ".started"));
  // Stop while it runs.
  Program("echo started\nsleep 30\n");
  TRun stopped = RunOnThread(Link({{"a", "AC"}, {"b", "AG"}}), [](TMuscleLinkThread& T) {
    // The pause gives the script time to start. Its sleep of 30 seconds is far longer, so the stop
    // meets a running process.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    T.TerminateAppLinkProcess();
  });
  EXPECT_FALSE(stopped.Success);
  EXPECT_TRUE(stopped.Aborted);
  EXPECT_EQ(stopped.Link->ExitCode(), AppLinkStoppedExitCode);
}

TEST(MuscleReal, ARunEqualsARunByHand) {
  std::string missing;
  const std::string program = FindMuscleProgram(missing);
  // The hand-made run below uses MUSCLE 5 flags, so another generation is skipped just like a
  // missing program.
  if (program.empty() || MuscleDialectOf(program) != TMuscleDialect::Muscle5) GTEST_SKIP() << "muscle (5) not installed";
  test::TTempDir dir;
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"Homo sapiens", "ATGGCGTACGATCGATCGTAGCTAGCTAGTCGA"},
      {"Pan", "ATGGCGTACGTCGATCG?AGCTAGCTAGTCGA"},
      {"Mus", "ATGGCTACGATCGATCGTAGCTAGCTAGTCGAAA"},
      {"Rattus", "ATGGCTACGANCGATCGTAGCTAGTAGTCGAAA"}};
  auto link = std::make_unique<TMuscleLink>(dir.Path().string());
  link->IsDNA = true;
  link->SetSequenceData(Seqs(rows));
  TRun r = RunOnThread(std::move(link));
  ASSERT_TRUE(r.Success) << r.Messages;
  TMuscleAlignment ours = r.Link->ReadResult();

  // By hand: the real names, '?' written as N, then put back.
  const std::string in = dir / "hand.fas", out = dir / "hand_out.fas";
  // The N in the Rattus row is genuine and stays as it is; Pan's is the one that stands for a '?'.
  std::ofstream(in) << ">Homo_sapiens\n" << rows[0].second << "\n>Pan\nATGGCGTACGTCGATCGNAGCTAGCTAGTCGA\n>Mus\n"
                    << rows[2].second << "\n>Rattus\n" << rows[3].second << "\n";
  TChildProcess hand;
  hand.Start(program, {"-align", in, "-output", out, "-threads", "1"}, dir.Path().string());
  ASSERT_EQ(hand.Run(), 0);
  std::map<std::string, std::string> byName;
  std::istringstream text(ReadAll(out));
  std::string line, name;
  // A record's sequence may run over several lines, so lines are appended under the last title
  // until the next one. Going by name also makes the order of MUSCLE's records irrelevant.
  while (std::getline(text, line)) {
    if (!line.empty() && line[0] == '>')
      name = line.substr(1);
    else
      byName[name] += line;
  }
  // Pan's 18th base was '?': the N at that residue goes back.
  std::string pan = byName["Pan"];
  int residues = 0;
  // Counts letters, not columns, because gaps may have been put in before the base. The test for
  // '-' comes first, so a gap does not raise the counter, and it equals 18 exactly once.
  for (char& c : pan)
    if (c != '-' && ++residues == 18) c = '?';
  EXPECT_EQ(ours.Texts, (std::vector<std::string>{byName["Homo_sapiens"], pan, byName["Mus"], byName["Rattus"]}));
  EXPECT_EQ(ours.Names[0], "Homo sapiens");
}

}  // namespace
}  // namespace zova
