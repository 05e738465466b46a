/*
 * Checks how the explorer picks a way to read a file and what it gets back. The extension and the
 * open or insert mode select the road; reading then yields an outcome that holds rows, a session,
 * or nothing but a reason shown in a dialog. FASTA is the exception, as its outcome is taken from
 * a finished loader thread. Replies are queued on the recording dialogs before the call that asks,
 * so their order must follow the order of the questions.
 */
#include "alignment/alignment_file_roads.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "alignment/align_header.h"
#include "alignment_files_test_support.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "data/sequence.h"
#include "data/sequence_list.h"
#include "formats/raw_fasta_loader.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

using ::testing::HasSubstr;

using test::AlignFixture;
using test::WriteScratchFile;

// A filter string alternates label and pattern with bars between them, so n entries have 2n - 1
// bars. For example A|*.a|B|*.b has 3 bars, and (3 + 1) / 2 gives 2; an empty string gives 0.
int32_t FilterEntries(const std::string& Filter) {
  int32_t bars = 0;
  for (char c : Filter) bars += c == '|';
  return (bars + 1) / 2;
}

TEST(AlignFileRoads, RoadsByExtension) {
  // Opening and inserting can treat one extension differently: .zova is foreign when opened but
  // own format when inserted, and .ab1 goes to the grid only on insertion. Mixed-case names check
  // that case is ignored, and a name without extension falls to the foreign road.
  struct TCase {
    const char* File;
    TAlignOpenRoad Open;
    TAlignInsertRoad Insert;
  } cases[] = {
      {"a.zas", TAlignOpenRoad::Session, TAlignInsertRoad::Session},
      {"a.ZASX", TAlignOpenRoad::Session, TAlignInsertRoad::Session},
      {"a.zov", TAlignOpenRoad::OwnFormat, TAlignInsertRoad::OwnFormat},
      {"a.zova", TAlignOpenRoad::Foreign, TAlignInsertRoad::OwnFormat},
      {"a.ZDSX", TAlignOpenRoad::DataSession, TAlignInsertRoad::OwnFormat},
      {"a.blast", TAlignOpenRoad::BlastPage, TAlignInsertRoad::Foreign},
      {"a.fas", TAlignOpenRoad::Fasta, TAlignInsertRoad::Foreign},
      {"a.fasta", TAlignOpenRoad::Fasta, TAlignInsertRoad::Foreign},
      {"a.ab1", TAlignOpenRoad::Foreign, TAlignInsertRoad::GridFile},
      {"a.SCF", TAlignOpenRoad::Foreign, TAlignInsertRoad::GridFile},
      {"a.seq", TAlignOpenRoad::Foreign, TAlignInsertRoad::GridFile},
      {"a.aln", TAlignOpenRoad::Foreign, TAlignInsertRoad::Foreign},
      {"noext", TAlignOpenRoad::Foreign, TAlignInsertRoad::Foreign},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(AlignOpenRoadOf(c.File), c.Open) << c.File;
    EXPECT_EQ(AlignInsertRoadOf(c.File), c.Insert) << c.File;
  }
  EXPECT_EQ(FilterEntries(AlignOpenFilter), 11);
  // Sessions add exactly one entry to the plain open filter.
  EXPECT_EQ(FilterEntries(AlignOpenFilterWithSessions()), 12);
  EXPECT_EQ(FilterEntries(AlignInsertFilter()), 15);
  EXPECT_THAT(AlignInsertFilter(), ::testing::EndsWith("All (*.*)|*.*"));
  // Only an extension of the file name itself is replaced. The dot in the folder x.y must not
  // count, or the second name would turn into /d/x.zas.
  EXPECT_EQ(AlignSessionNameFor("/d/x.y/a.fas"), "/d/x.y/a.zas");
  EXPECT_EQ(AlignSessionNameFor("/d/x.y/a"), "/d/x.y/a.zas");
}

TEST(AlignFileRoads, ForeignFormatsBecomeRows) {
  TScopedRecordingDialogs dialogs;
  test::TTempDir dir;
  const std::string aln = WriteScratchFile(dir, "a.aln",
                                           "CLUSTAL W (1.83) multiple sequence alignment\n\n"
                                           "seq1      ACGT-ACGTA\nseq2      ACGTTACGTA\n\n"
                                           "seq1      GG\nseq2      GC\n");
  // The rows arrive in two blocks and are joined by name: ACGT-ACGTA followed by GG becomes
  // ACGT-ACGTAGG. Nothing in the file states a data type, yet the rows come back as DNA without a
  // question.
  TAlignFileOutcome o = ReadAlignmentFileForExplorer(aln, false);
  ASSERT_TRUE(o.Loaded);
  EXPECT_TRUE(RecordsOpenedFile(o));
  ASSERT_EQ(o.Sequences->Count(), 2);
  EXPECT_EQ(o.Sequences->GetItems(0)->SeqName, "seq1");
  EXPECT_EQ(o.Sequences->GetItems(0)->RawData, "ACGT-ACGTAGG");
  EXPECT_TRUE(o.Sequences->IsDNA);
  EXPECT_TRUE(dialogs.Shown().empty());
}

// Failed loads read nothing into the explorer and are not recorded as
// opened; each says why once.
TEST(AlignFileRoads, FailuresAreReportedAndNotRecorded) {
  test::TTempDir dir;
  struct TCase {
    std::string File;
    bool Insert;
    const char* Message;
  } cases[] = {
      {WriteScratchFile(dir, "bin.aln", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), false, "is not a text file"},
      {WriteScratchFile(dir, "empty.aln", "CLUSTAL W\n\n"), false, MsgFailedToLoadSequenceFile},
      {WriteScratchFile(dir, "a.zdsx", "x"), false, MsgZdsxInExplorer},
      {WriteScratchFile(dir, "b.zdsx", "x"), true, "Invalid data file format specified"},
      {WriteScratchFile(dir, "c.zasx", "x"), true, MsgInsertSessionNotImplemented},
      {WriteScratchFile(dir, "bad.zov", "#zova\n!Format DataType=DNA;\n#a\nAC%T\n"), false, "line 4"},
  };
  for (const TCase& c : cases) {
    // A new recorder for each case keeps a message of the previous file from satisfying the check.
    TScopedRecordingDialogs dialogs;
    const TAlignFileOutcome o = ReadAlignmentFileForExplorer(c.File, c.Insert);
    EXPECT_FALSE(o.Loaded) << c.File;
    EXPECT_FALSE(RecordsOpenedFile(o));
    EXPECT_EQ(o.Sequences, nullptr);
    ASSERT_FALSE(dialogs.Shown().empty()) << c.File;
    EXPECT_THAT(dialogs.Shown().back().Msg, HasSubstr(c.Message)) << c.File;
  }
  // A session whose trailer fails and that the user declines: not opened, not recorded.
  std::string bytes;
  {
    std::ifstream in(AlignFixture("session_v1200.zas"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // One flipped bit is enough to make the stored check disagree with the content, which leads to
  // the question answered by the No queued below.
  bytes[40] ^= 1;
  TScopedRecordingDialogs dialogs;
  dialogs.PushReply(mrNo);
  const TAlignFileOutcome declined = ReadAlignmentFileForExplorer(WriteScratchFile(dir, "bad.zas", bytes), false);
  EXPECT_FALSE(declined.Loaded);
  EXPECT_EQ(declined.Session, nullptr);
  // The untouched fixture shows that the damage caused the refusal. A session delivers its rows
  // through Session, not through the outcome's own Sequences.
  const TAlignFileOutcome session = ReadAlignmentFileForExplorer(AlignFixture("session_v1200.zas"), false);
  ASSERT_TRUE(session.Loaded);
  EXPECT_EQ(session.Session->Sequences->Count(), 3);
}

TEST(AlignFileRoads, OwnFormatAsksAboutCodingAndShowsGroups) {
  test::TTempDir dir;
  const std::string file =
      WriteScratchFile(dir, "a.zov", "#zova\n!Format DataType=DNA indel=-;\n#a{G1}\nACGT\n#b{G2}\nACGA\n");
  TScopedRecordingDialogs dialogs;
  // This No answers the coding question, which is why IsProteinCoding is false below; the group
  // names in braces turn on ShowGroupNames.
  dialogs.PushReply(mrNo);
  const TAlignFileOutcome o = ReadAlignmentFileForExplorer(file, false);
  ASSERT_TRUE(o.Loaded);
  EXPECT_FALSE(o.Sequences->IsProteinCoding);
  EXPECT_TRUE(o.ShowGroupNames);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].Msg, "Protein-coding nucleotide sequence data?");
  // FASTA goes to the loading thread: nothing read here.
  const TAlignFileOutcome fasta = ReadAlignmentFileForExplorer(WriteScratchFile(dir, "a.fas", ">a\nAC\n"), true);
  EXPECT_EQ(fasta.Road, TAlignOpenRoad::Fasta);
  // Loaded is false here without any failure. A caller has to look at Road first and start the
  // thread for FASTA.
  EXPECT_FALSE(fasta.Loaded);
}

TEST(AlignFileRoads, InsertingTheOtherDataTypeAsksFirst) {
  TScopedRecordingDialogs dialogs;
  // The two flags are the grid's type and then the file's. When they agree, nothing is asked and
  // the insertion goes on.
  EXPECT_TRUE(ConfirmInsertOfOtherDataType(TAlignInsertKind::Fasta, true, true));
  EXPECT_TRUE(dialogs.Shown().empty());
  dialogs.PushReply(mrCancel);
  EXPECT_FALSE(ConfirmInsertOfOtherDataType(TAlignInsertKind::Foreign, true, false));
  // Ignore lets the insertion go on despite the mismatch, where Cancel above stopped it.
  dialogs.PushReply(mrIgnore);
  EXPECT_TRUE(ConfirmInsertOfOtherDataType(TAlignInsertKind::OwnFormat, false, true));
  const auto shown = dialogs.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Msg, "You may insert protein sequences in DNA data. Continue?");
  EXPECT_EQ(shown[1].Msg, "Incompatible data type. Grid expects protein data but file has dna data");
}

// The end of the FASTA loading thread: its rows and header on success; the
// reason shown otherwise, and nothing for the grid.
TEST(AlignFileRoads, FastaThreadOutcomes) {
  test::TTempDir dir;
  auto run = [](const std::string& File, bool Stop) {
    auto thread = std::make_unique<TRawFastaLoaderThread>(
        File, [Stop] { return Stop; }, TRunStatusProc{}, true, '-', '.', '?');
    // Must be set before Start: the returned unique_ptr owns the thread object, and a thread that
    // freed itself would leave it dangling. WaitFor then guarantees that callers see a finished
    // result.
    thread->FreeOnTerminate = false;
    thread->Start();
    thread->WaitFor();
    return thread;
  };
  TScopedRecordingDialogs dialogs;
  std::string header;
  auto good = run(WriteScratchFile(dir, "a.fas", ">a\nACGT\n>b\nACGA\n"), false);
  const TAlignFileOutcome o = FastaLoadOutcome(*good, header);
  ASSERT_TRUE(o.Loaded);
  EXPECT_EQ(o.Sequences->Count(), 2);
  EXPECT_TRUE(o.Sequences->IsDNA);
  // One character per site: A, C and G agree in both rows and get a star, while the last site has
  // T and A and gets a NUL. That NUL is data, so the expected string needs its length of 4 spelled
  // out.
  EXPECT_EQ(header, std::string("***\0", 4));
  EXPECT_TRUE(dialogs.Shown().empty());
  auto bad = run(WriteScratchFile(dir, "b.fas", "ACGT\n"), false);
  EXPECT_FALSE(FastaLoadOutcome(*bad, header).Loaded);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_THAT(dialogs.Shown()[0].Msg, HasSubstr("Application Error: failed to load fasta file: Fasta parse error."));
  // A stop during the header computation (reading a small file is over before the first poll).
  SetSiteHeaderFunc([](const TSequenceList&, std::string&, const TRunStatusProc&, const TCheckAbortFunc& Abort) {
    // Polling here makes the stop certain to be noticed, however quickly the file was read. The
    // abort function may be empty, hence the first test.
    if (Abort && Abort()) throw EAbort("thread aborted");
  });
  auto stopped = run(WriteScratchFile(dir, "c.fas", ">a\nACGT\n"), true);
  InstallAlignmentSiteHeaderFunc();  // what any grid of this program installs
  EXPECT_FALSE(FastaLoadOutcome(*stopped, header).Loaded);
  // A stop is reported as a cancellation, not with the application error wording used for a parse
  // failure.
  EXPECT_EQ(dialogs.Shown().back().Msg, MsgFastaLoadCancelled);
}

}  // namespace
}  // namespace zova
