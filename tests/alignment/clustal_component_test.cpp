// The ClustalW component: what it refuses, how it cleans and restores the
// rows, cancelling, the thread count, and its settings file.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>

#include "alignment/clustal/clustal_engine.h"
#include "alignment/clustal/clustalw.h"
#include "alignment/clustal_test_support.h"
#include "platform/recording_dialogs.h"
#include "platform/reports_progress.h"
#include "scratch_dir.h"

namespace zova {
namespace {

using test::ClustalFixture;
using test::ReadFastaSet;

// The parameter is a by-value copy, so the caller's row keeps its gaps. "AC--G" gives "ACG", which
// lets tests compare residues without fixing where the aligner puts its gaps.
std::string WithoutGaps(std::string S) {
  std::erase(S, '-');
  return S;
}

// A component that never writes the user's settings file.
struct TTestClustal : TClustalW {
  // Progress display is off by default here; a test that needs the window turns it on after
  // construction.
  TTestClustal() {
    SaveOnDestroy = false;
    SetShowProgress(false);
  }
  int32_t Terminations = 0;
  // False means Align() refused to start, and then no termination is counted. True means only that
  // the run ended, be it aligned, cancelled or aborted, so callers must still check Succeeded().
  // The handler is set before Align() so that even a very short run is counted, and WaitFor()
  // comes before any result is read.
  bool RunToEnd() {
    OnTerminate = [this](TCustomClustalW*) { ++Terminations; };
    if (!Align()) return false;
    WaitFor();
    return true;
  }
};

TEST(ClustalComponent, RefusesBadInputAndChangesNothing) {
  struct TCase {
    const char* What;
    std::vector<std::string> Rows;
    // Null leaves the settings at their defaults. The lambdas below capture nothing, which is what
    // lets them convert to this plain function pointer.
    void (*Tweak)(TClustalSettings&);
    const char* Message;
  };
  // The gap-only case has three rows, so it is not refused for their number; its first and third
  // rows have no letter left once gaps are taken out.
  const TCase cases[] = {
      {"one row", {"ACGTACGT"}, nullptr, "at least two sequences"},
      {"no rows", {}, nullptr, "at least two sequences"},
      {"only gaps", {"----", "ACGT", "--"}, nullptr, "hold only gaps"},
      {"negative penalty",
       {"ACGT", "ACGA"},
       [](TClustalSettings& S) { S.DNAGapOpenPenalty = -1; },
       "Gap Opening Penalty (multiple, DNA)"},
      {"cutoff above 100",
       {"ACGT", "ACGA"},
       [](TClustalSettings& S) { S.DivergentCutoff = 101; },
       "Delay Divergent Cutoff (%)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TScopedRecordingDialogs dialogs;
    TTestClustal clustal;
    clustal.SetIsDNA(true);
    clustal.Sequences() = c.Rows;
    // The settings are edited in place with no check at this point; the bad value has to be caught
    // when Align() is called.
    if (c.Tweak) c.Tweak(clustal.Settings());
    EXPECT_FALSE(clustal.RunToEnd());
    EXPECT_NE(clustal.ErrorMessage().find(c.Message), std::string::npos) << clustal.ErrorMessage();
    EXPECT_EQ(clustal.Sequences(), c.Rows);
    // A refused run never started, so the termination handler must stay silent; the single dialog
    // is the user's only notice.
    EXPECT_EQ(clustal.Terminations, 0);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Msg, "Oh no! An error occurred: " + clustal.ErrorMessage());
  }
}

// Letters outside the aligner's set go in as "N" or "X" and come back as
// they were, lower case included; the aligned letters come back upper case.
TEST(ClustalComponent, RestoresReplacedCharacters) {
  struct TCase {
    bool Dna;
    std::vector<std::string> Rows;
    // In the first DNA row "acgtn" comes back as "ACGTn": the four bases are known letters and
    // return upper case, while the small "n" counts as replaced and returns unchanged. The "?" and
    // "*" return in the same way, as do the protein "x", "X" and "J".
    std::vector<std::string> Residues;  // the output rows without gaps
  };
  const TCase cases[] = {
      {true,
       {"ACGTNacgtnACGT?ACGTACGTAC", "ACGTACGTTACGTACGT", "acgtACGT-ACGTAC*GTACGTAC"},
       {"ACGTNACGTnACGT?ACGTACGTAC", "ACGTACGTTACGTACGT", "ACGTACGTACGTAC*GTACGTAC"}},
      {false,
       {"MKTAYIAKQRQISFVKSHFSRQ", "MKTAYxAKQRQISFVKSHFSRQ", "MKXAYIAKQRQJSFVKSHF?RQ"},
       {"MKTAYIAKQRQISFVKSHFSRQ", "MKTAYxAKQRQISFVKSHFSRQ", "MKXAYIAKQRQJSFVKSHF?RQ"}},
  };
  for (const auto& c : cases) {
    TScopedRecordingDialogs dialogs;
    TTestClustal clustal;
    clustal.SetIsDNA(c.Dna);
    clustal.Sequences() = c.Rows;
    ASSERT_TRUE(clustal.RunToEnd());
    ASSERT_TRUE(clustal.Succeeded());
    EXPECT_EQ(clustal.Terminations, 1);
    const auto& out = clustal.Sequences();
    ASSERT_EQ(out.size(), c.Rows.size());
    for (size_t i = 0; i < out.size(); ++i) {
      // Equal lengths show that the rows form an alignment; the residue check below ignores gaps
      // and could not tell.
      EXPECT_EQ(out[i].size(), out[0].size());
      EXPECT_EQ(WithoutGaps(out[i]), c.Residues[i]);
    }
  }
}

// Kept gaps are aligned as "N" and come back as gaps in residue order.
TEST(ClustalComponent, KeepsPredefinedGapsWhenAsked) {
  TScopedRecordingDialogs dialogs;
  TTestClustal clustal;
  clustal.SetIsDNA(true);
  clustal.Settings().ResetGaps = false;
  // The rows are 17 characters long and no column is a gap in all three: row 1 has gaps at indexes
  // 4 and 5, row 3 at index 9. The filter below therefore cannot mistake a given gap for an added
  // column.
  const std::vector<std::string> rows{"ACGT--ACGTTTGACCA", "ACGTAAACGTTTGACCA", "ACGTAAACG-TTGACCA"};
  clustal.Sequences() = rows;
  ASSERT_TRUE(clustal.RunToEnd());
  ASSERT_TRUE(clustal.Succeeded());
  // Each row, read without the aligner's new columns, is the input row.
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string kept;
    for (size_t c = 0; c < clustal.Sequences()[i].size(); ++c) {
      // A column is dropped only if every row has a gap there. A new gap in just some of the rows
      // would stay in the kept text and fail the comparison with the input.
      bool allGap = true;
      for (const auto& r : clustal.Sequences()) allGap = allGap && r[c] == '-';
      if (!allGap) kept.push_back(clustal.Sequences()[i][c]);
    }
    EXPECT_EQ(kept, rows[i]);
  }
}

// A fake progress window whose user presses Cancel as soon as the run starts.
struct TCancellingProgress : IClustalWProgress {
  // Filled through SetCancelHandler, and empty until then. StartRun tests it first because calling
  // an empty std::function throws.
  std::function<void()> Cancel;
  int32_t Started = 0, Ended = 0;
  void StartRun(int32_t, int32_t) override {
    ++Started;
    if (Cancel) Cancel();
  }
  void StepPairwiseProgress(int32_t) override {}
  void StepMultipleProgress(int32_t) override {}
  void EndRun() override { ++Ended; }
  bool HasProgressDelegate() const override { return false; }
  void SetProgressDelegate(IReportsProgress*) override {}
  void SetCancelHandler(std::function<void()> Handler) override { Cancel = std::move(Handler); }
};

TEST(ClustalComponent, CancelledRunLeavesRowsAsGiven) {
  TScopedRecordingDialogs dialogs;
  // A borrowed pointer: the factory hands ownership over with the unique_ptr, so it is read only
  // inside the inner block, while the component is alive.
  TCancellingProgress* window = nullptr;
  // The swap returns the factory that was in place, which is put back at the end so that later
  // tests get their usual window.
  auto previous = SetClustalWProgressFactory([&window] {
    auto w = std::make_unique<TCancellingProgress>();
    window = w.get();
    return w;
  });
  {
    TTestClustal clustal;
    // This call creates the window through the factory at once, as the next check requires.
    clustal.SetShowProgress(true);
    ASSERT_NE(window, nullptr);
    clustal.SetIsDNA(true);
    // The gaps, the "?" and the lower case letters are all things a run changes or replaces, so
    // equality afterwards proves that the given rows came back and not cleaned ones.
    const std::vector<std::string> rows{"ACG-TNACGT?ACGTAC", "ACGTACGT-TACGT", "acgtACGTAC-GTAC"};
    clustal.Sequences() = rows;
    // A cancelled run did start, so this is true and the handler fires once. Cancelling is no
    // error either: the message stays empty and no dialog appears.
    ASSERT_TRUE(clustal.RunToEnd());
    EXPECT_FALSE(clustal.Succeeded());
    EXPECT_EQ(clustal.Terminations, 1);
    EXPECT_EQ(clustal.Sequences(), rows);
    EXPECT_EQ(clustal.ErrorMessage(), "");
    EXPECT_EQ(window->Started, 1);
    // EndRun must follow StartRun even when the user cancels, or the window would be left in its
    // running state.
    EXPECT_EQ(window->Ended, 1);
    EXPECT_TRUE(dialogs.Shown().empty());
  }
  SetClustalWProgressFactory(std::move(previous));
}

// Records the values given to SetProgress and answers false to each cancel question, so it never
// stops a run itself.
struct TDelegate : IReportsProgress {
  std::vector<int32_t> Values;
  bool ProgressCheckCancel(int32_t) override { return false; }
  bool ProgressAndStatusCheckCancel(int32_t, const std::string&, const std::string&) override { return false; }
  bool ProgressAndStatusInfoCheckCancel(int32_t, const std::string&) override { return false; }
  void UpdatePercentProgress(int32_t) override {}
  void SetProgress(int32_t Progress) override { Values.push_back(Progress); }
};

// Without a progress window a workflow's delegate still hears the run, rising to 100.
TEST(ClustalComponent, DelegateHearsARunWithoutWindow) {
  TScopedRecordingDialogs dialogs;
  // Declared before the component, so it is destroyed after it and the pointer handed over below
  // stays valid for the component's whole life.
  TDelegate delegate;
  TTestClustal clustal;
  clustal.SetProgressDelegate(&delegate);
  clustal.SetIsDNA(true);
  clustal.Sequences() = {"ACGTACGTTTGACCAGT", "ACGTACGTTGACCAGT", "ACGAACGTTTGACCAG", "CGTACGTTTGACCAGT"};
  ASSERT_TRUE(clustal.RunToEnd());
  ASSERT_FALSE(delegate.Values.empty());
  // Repeated values are allowed; only a step backwards fails.
  EXPECT_TRUE(std::is_sorted(delegate.Values.begin(), delegate.Values.end()));
  EXPECT_EQ(delegate.Values.back(), 100);
}

// simdna's guide tree puts some pairs beyond the divergence limit: Abort ends
// the run with the rows as given, Ignore aligns them.
TEST(ClustalComponent, DivergenceWarningAbortKeepsRowsIgnoreAligns) {
  auto rows = ReadFastaSet(ClustalFixture("simdna.fas")).Rows;
  // The added gaps and the "?" make the given rows differ from what the aligner works on, so Abort
  // has something to restore.
  rows[0].insert(5, "--");
  rows[1][7] = '?';
  for (TModalResult answer : {mrAbort, mrIgnore}) {
    TScopedRecordingDialogs dialogs;
    // The reply is queued before the run because the question is asked while the run is under way.
    dialogs.PushReply(answer);
    TTestClustal clustal;
    clustal.SetIsDNA(true);
    clustal.Sequences() = rows;
    // Both answers end a run that had started, so only Succeeded() tells them apart.
    ASSERT_TRUE(clustal.RunToEnd());
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Msg, "Some sequences are too divergent to be aligned.");
    EXPECT_TRUE(dialogs.Shown()[0].Buttons.Contains(mbIgnore));
    EXPECT_EQ(clustal.Terminations, 1);
    if (answer == mrAbort) {
      EXPECT_FALSE(clustal.Succeeded());
      EXPECT_EQ(clustal.Sequences(), rows);
    } else {
      EXPECT_TRUE(clustal.Succeeded());
      EXPECT_EQ(WithoutGaps(clustal.Sequences()[1]), WithoutGaps(rows[1]));
    }
  }
}

// A nucleotide set whose first row holds IUB ambiguity codes is aligned as
// nucleotides: its distances are those of the same rows in another order.
TEST(ClustalComponent, AmbiguityCodesInFirstRowStayNucleotides) {
  auto rows = ReadFastaSet(ClustalFixture("woodmouse.fas")).Rows;
  rows.resize(5);
  rows[0][10] = 'R';
  rows[0][20] = 'Y';
  rows[0][30] = 'r';
  // order[i] is the row of the first engine that stands at place i in the second. For i = 0 and j
  // = 2, the second table's [0][2] is compared with the first table's [1][2]. The row with the
  // codes is first in one engine and second in the other, so a residue type guessed from the first
  // row would show up as different distances.
  const std::vector<int32_t> order{1, 0, 2, 3, 4};
  std::vector<std::string> swapped;
  for (int32_t k : order) swapped.push_back(rows[k]);
  TClustalWEngine first(ClustalEngineSettingsFrom(TClustalSettings{}, true, 1));
  first.SetSeqArray(rows);
  TClustalWEngine second(ClustalEngineSettingsFrom(TClustalSettings{}, true, 1));
  second.SetSeqArray(swapped);
  ASSERT_EQ(first.PairAlign(), 1);
  ASSERT_EQ(second.PairAlign(), 1);
  for (int32_t i = 0; i < 5; ++i)
    for (int32_t j = 0; j < 5; ++j)
      EXPECT_EQ(first.DistanceTable()[order[i]][order[j]], second.DistanceTable()[i][j]) << i << "," << j;
}

TEST(ClustalComponent, OneThreadAndAllThreadsAgree) {
  const auto rows = ReadFastaSet(ClustalFixture("chloroplast.fas")).Rows;
  std::vector<std::string> outputs[2];
  std::vector<double> distances[2];
  const int32_t threads[2] = {1, 4};
  // The steps build on each other: the distances feed the guide tree, and the tree sets the order
  // of the multiple alignment. Results are copied out because the engine is destroyed at the end
  // of each pass.
  for (int32_t k = 0; k < 2; ++k) {
    TClustalWEngine e(ClustalEngineSettingsFrom(TClustalSettings{}, false, threads[k]));
    e.SetSeqArray(rows);
    ASSERT_EQ(e.PairAlign(), 1);
    const auto cells = e.DistanceTable().Cells();
    distances[k].assign(cells.begin(), cells.end());
    e.MakeGuideTree();
    ASSERT_GT(e.MAlign(), 0);
    outputs[k] = e.AlignedSequences();
  }
  // The doubles are compared exactly, without a tolerance, so the thread count must not alter even
  // the rounding of a distance.
  EXPECT_EQ(distances[0], distances[1]);
  EXPECT_EQ(outputs[0], outputs[1]);
}

// A file that cannot be opened gives an empty string, not an error.
std::string FileText(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WriteFile(const test::TTempDir& Dir, const std::string& Name, const std::string& Text) {
  const std::string path = Dir / Name;
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // path is returned. An existing file of that name is overwritten.
  std::ofstream(path, std::ios::binary) << Text;
  return path;
}

TEST(ClustalComponent, SettingsFileRoundTripsAndKeepsMissingKeys) {
  test::TTempDir dir;
  TTestClustal a;
  TClustalSettings& s = a.Settings();
  s.DNAMatrix = TDNAMatrix::clustalw;
  s.ProteinMatrix = TProteinMatrix::pam;
  s.DNAPWGapOpenPenalty = 11.5;
  s.ProteinGapExtendPenalty = 0.35;
  s.DivergentCutoff = 45;
  s.TransitionWeight = 0.25;
  s.UseNegativeMatrix = true;
  s.HydrophilicPenalty = false;
  s.GapSeparationDistance = 7;
  s.ResetGaps = false;
  const std::string file = dir / "ClustalSession.ini";
  a.SaveSessionProperties(file);
  TTestClustal b;
  std::string msg;
  ASSERT_TRUE(b.LoadSessionProperties(file, msg)) << msg;
  EXPECT_EQ(b.Settings(), a.Settings());

  // A key that is missing or of the wrong type keeps the current value.
  TTestClustal c;
  c.Settings().DivergentCutoff = 12;
  ASSERT_TRUE(c.LoadSessionProperties(
      WriteFile(dir, "partial.ini", R"({"GapSeparationDistance": 9, "DivergentCutoff": "50", "DNAMatrix": 7})"), msg));
  // Only the 9 is taken. "50" is a string and is not converted, so the cutoff stays 12, and the
  // number 7 is no matrix name. Loading still counts as a success.
  EXPECT_EQ(c.Settings().GapSeparationDistance, 9);
  EXPECT_EQ(c.Settings().DivergentCutoff, 12);
  EXPECT_EQ(c.Settings().DNAMatrix, TDNAMatrix::iub);
}

// Saving the settings replaces the file whole or not at all: a save that
// fails part way (here a child may write only 16 bytes per file, as on a
// full disk) leaves the older file as it was and no temporary file beside it.
TEST(ClustalComponent, FailedSettingsSaveKeepsTheOlderFile) {
  test::TTempDir dir;
  const std::string file = WriteFile(dir, "ClustalSession.ini", "{\"DivergentCutoff\": 44}");
  ASSERT_EQ(chmod(file.c_str(), 0640), 0);
  // The size limit is set in a child process because a lowered hard limit cannot normally be
  // raised again and would hamper the later tests.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default this signal kills the process that exceeds the limit; ignored, it lets the write
    // fail with an error that the save has to handle.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16, 16};
    // Status 2 tells the parent that the limit could not be set. _exit skips the exit handlers and
    // buffered output inherited from the parent.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    TTestClustal clustal;
    clustal.SaveSessionProperties(file);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Status 0 also requires that the failing save returns normally: an exception leaving it would
  // end the child in another way.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not run the save";
  EXPECT_EQ(FileText(file), "{\"DivergentCutoff\": 44}");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ClustalSession.ini"});
  // A save that succeeds replaces the file and keeps its mode.
  TTestClustal clustal;
  clustal.Settings().DivergentCutoff = 45;
  clustal.SaveSessionProperties(file);
  TTestClustal back;
  std::string msg;
  ASSERT_TRUE(back.LoadSessionProperties(file, msg)) << msg;
  EXPECT_EQ(back.Settings().DivergentCutoff, 45);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask removes the file type bits and leaves the permission bits, to be compared with the
  // 0640 set at the start.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"ClustalSession.ini"});
}

TEST(ClustalComponent, DamagedSettingsFileIsReportedAndChangesNothing) {
  test::TTempDir dir;
  struct TCase {
    const char* Text;
    // Loading returns false in all these cases. True here means the message must name the file;
    // false means a blank file, which counts as having no settings and leaves the message empty.
    bool Reported;
  };
  const TCase cases[] = {
      {"{\"DNAGapOpenPenalty\": 3,", true},
      {"[1, 2, 3]", true},
      {"{\"DivergentCutoff\": -5}", true},
      {"   \n ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TTestClustal clustal;
    // The first case holds a readable penalty of 3 before the text breaks off. Starting from 21
    // shows that nothing is applied from a file that fails later on.
    clustal.Settings().DNAGapOpenPenalty = 21;
    const TClustalSettings before = clustal.Settings();
    const std::string file = WriteFile(dir, "ClustalSession.ini", c.Text);
    std::string msg;
    EXPECT_FALSE(clustal.LoadSessionProperties(file, msg));
    EXPECT_EQ(clustal.Settings(), before);
    if (c.Reported)
      EXPECT_NE(msg.find(file), std::string::npos) << msg;
    else
      EXPECT_EQ(msg, "");
  }
  TTestClustal clustal;
  // The old text shows that a missing file clears the message and does not merely leave it alone.
  std::string msg = "stale";
  EXPECT_FALSE(clustal.LoadSessionProperties(dir / "missing.ini", msg));
  EXPECT_EQ(msg, "");
}

TEST(ClustalComponent, DialogTextsAreCheckedFieldByField) {
  struct TCase {
    void (*Edit)(TClustalSettingTexts&);
    const char* Message;
  };
  const TCase cases[] = {
      {[](TClustalSettingTexts& T) { T.DNAPWGapOpenPenalty = "abc"; },
       "Gap Opening Penalty (pairwise, DNA) must be a number, not \"abc\"."},
      {[](TClustalSettingTexts& T) { T.ProteinGapExtendPenalty = ""; },
       "Gap Extension Penalty (multiple, protein) must be a number"},
      {[](TClustalSettingTexts& T) { T.DivergentCutoff = "30.5"; },
       "Delay Divergent Cutoff (%) must be a whole number"},
      {[](TClustalSettingTexts& T) { T.TransitionWeight = "1.5"; }, "Transition Weight must lie between 0 and 1"},
      {[](TClustalSettingTexts& T) { T.GapSeparationDistance = "-2"; }, "Gap Separation Distance must lie between"},
  };
  for (const auto& c : cases) {
    TClustalSettings s;
    s.DNAGapOpenPenalty = 17;
    const TClustalSettings before = s;
    // The texts start from valid settings, so the single edited field is the only possible cause
    // of a refusal.
    TClustalSettingTexts texts = ClustalSettingsToTexts(s);
    c.Edit(texts);
    std::string msg;
    EXPECT_FALSE(ClustalSettingsFromTexts(texts, s, msg));
    // Searching backwards from position 0 can match only at the start, so this tests a prefix: the
    // message must begin with the field's label, and what follows the expected text is left open.
    EXPECT_EQ(msg.rfind(c.Message, 0), 0u) << msg;
    // The settings are changed only if every field passes; one bad text leaves even the good ones
    // unapplied.
    EXPECT_EQ(s, before);
  }
  TClustalSettings s;
  TClustalSettingTexts texts = ClustalSettingsToTexts(s);
  // Blanks around a number are accepted: " 3.25 " is read as 3.25.
  texts.DNAGapExtendPenalty = " 3.25 ";
  texts.GapSeparationDistance = "8";
  std::string msg;
  ASSERT_TRUE(ClustalSettingsFromTexts(texts, s, msg)) << msg;
  EXPECT_EQ(s.DNAGapExtendPenalty, 3.25);
  EXPECT_EQ(s.GapSeparationDistance, 8);
}

}  // namespace
}  // namespace zova
