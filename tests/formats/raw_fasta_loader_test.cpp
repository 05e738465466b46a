/*
 * Writes small FASTA texts to scratch files and loads them, first with the loader itself and then
 * with the thread that wraps it. Parse reports failure by returning false and leaving the reason
 * in the log, so the tests check the result before they look at FSeqs. Parse keeps repeated names
 * until FilterSequenceNames is called, whereas the thread also makes the names unique and computes
 * the header string before it ends.
 */
#include "formats/raw_fasta_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "common/errors.h"
#include "formats/formats_test_files.h"

namespace zova {
namespace {

using ::testing::HasSubstr;

// The loader is returned even when Parse fails, so that the caller can read its log. The dot
// passed here is the identical symbol used in the tests below.
std::unique_ptr<TRawFastaLoader> Load(const std::string& Text, bool& Ok) {
  auto loader = std::make_unique<TRawFastaLoader>(test::WriteScratch("raw.fas", Text), '-', '.', '?');
  Ok = loader->Parse();
  return loader;
}

TEST(RawFastaLoader, LoadsRecordsOfAnyLength) {
  bool ok = false;
  auto l = Load(">a first one\r\nACGT\r\nAC\r\n>b\nAC\n>c\rGG GG\n", ok);
  ASSERT_TRUE(ok) << l->GetLogText();
  ASSERT_EQ(l->FSeqs->Count(), 3);
  // The whole title line is the name.
  EXPECT_EQ(l->FSeqs->GetItems(0)->SeqName, "a first one");
  EXPECT_EQ(l->FSeqs->GetItems(0)->SeqInfo, "");
  EXPECT_EQ(l->FSeqs->GetItems(0)->GetSeqData(), "ACGTAC");
  EXPECT_EQ(l->FSeqs->GetItems(1)->GetSeqData(), "AC");
  // A lone CR ends the header line without eating the first residue.
  EXPECT_EQ(l->FSeqs->GetItems(2)->GetSeqData(), "GGGG");
  // This is the length of the first record; the others are shorter, and the loader accepts unequal
  // lengths.
  EXPECT_EQ(l->FFirstSeqLength, 6);
  EXPECT_TRUE(l->FIsDNA);
}

TEST(RawFastaLoader, AByteOrderMarkIsSkipped) {
  bool ok = false;
  auto l = Load("\xEF\xBB\xBF>a\nACGT\n", ok);
  ASSERT_TRUE(ok) << l->GetLogText();
  EXPECT_EQ(l->FSeqs->GetItems(0)->SeqName, "a");
}

TEST(RawFastaLoader, IdenticalSymbols) {
  bool ok = false;
  auto l = Load(">a\nACGT\n>b\nA.GT\n", ok);
  ASSERT_TRUE(ok);
  // The dot at site 2 is replaced by the C of the first sequence. In the next text the dot is at
  // site 5 while the first sequence has four sites, so there is nothing to copy.
  EXPECT_EQ(l->FSeqs->GetItems(1)->GetSeqData(), "ACGT");
  l = Load(">a\nACGT\n>b\nACGT.\n", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(l->GetLogText(),
            "Identical base symbol found at site 5  for sequence 2 but that sequence is longer than the first sequence "
            "On line: 4");
  l = Load(">a\nA.GT\n", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(l->GetLogText(), "Fasta parse error.  An identical symbol was found in the first sequence. On line: 2");
}

TEST(RawFastaLoader, Faults) {
  bool ok = true;
  auto l = Load("\x01>a\nAC\n", ok);
  EXPECT_FALSE(ok);
  EXPECT_THAT(l->GetLogText(), HasSubstr("Fasta parse error.  Expected '>', but found character code 1."));
  // Blank lines before the first record are skipped.
  l = Load("\n  \r\n>a\nAC\n>b\nAG\n", ok);
  ASSERT_TRUE(ok) << l->GetLogText();
  EXPECT_EQ(l->FSeqs->GetItems(1)->GetSeqData(), "AG");
  l = Load(">a\r\nAC\r\n>b\r\n\r\n>c\r\nAC\r\n", ok);
  EXPECT_FALSE(ok);
  // The line named is that of the header without data, not the line where the next record begins.
  EXPECT_EQ(l->GetLogText(), "Fasta data parsing error.  Expected a sequence, but none found. On line: 3");
  l = Load(">  \nAC\n", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(l->GetLogText(), "Fasta parse error.  Expected a aName to follow '>', but none found On line: 1");
  TRawFastaLoader missing("/nonexistent/zova.fas", '-', '.', '?');
  EXPECT_FALSE(missing.Parse());
  EXPECT_EQ(missing.GetLogText(), "input fasta file not found");
}

TEST(RawFastaLoader, NamesAreMadeUnique) {
  bool ok = false;
  // "dup_(2)" becomes "dup (2)" when the name is cleaned; a name with a
  // blank is kept whole.
  auto l = Load(">dup\nA\n>x\nA\n>dup\nA\n>dup_(2)\nA\n>dup\nA\n>ce macaque\nA\n>ce\nA\n>ce macaque\nA\n", ok);
  ASSERT_TRUE(ok);
  // The last record of a repeated name keeps it, and the earlier ones are numbered from 2: the
  // three "dup" become dup(2), dup(3) and dup. The cleaned "dup (2)" has a blank and so does not
  // clash with "dup(2)".
  l->FilterSequenceNames();
  std::vector<std::string> names;
  for (int32_t i = 0; i < l->FSeqs->Count(); ++i) names.push_back(l->FSeqs->GetItems(i)->SeqName);
  EXPECT_EQ(names, (std::vector<std::string>{"dup(2)", "x", "dup(3)", "dup (2)", "dup", "ce macaque(2)", "ce",
                                             "ce macaque"}));
}

TEST(RawFastaLoader, ManyRecordsReportGroupedCounts) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += ">s" + std::to_string(i) + "\nACGTACGTAC\n";
  TRawFastaLoader loader(test::WriteScratch("many.fas", text), '-', '.', '?');
  std::vector<std::string> statuses;
  loader.FUpdateStatus = [&](const std::string&, const std::string& V) { statuses.push_back(V); };
  ASSERT_TRUE(loader.Parse());
  EXPECT_EQ(loader.FSeqs->Count(), 10000);
  EXPECT_EQ(loader.FSeqs->GetItems(9999)->SeqName, "s9999");
  // The loop checks the wording of whatever reports arrived and passes with none, so the test does
  // not depend on how fast the load runs.
  for (const auto& s : statuses) EXPECT_THAT(s, ::testing::MatchesRegex("Found [0-9,]+ sequences"));
}

TEST(RawFastaLoader, CancelStopsTheLoad) {
  TRawFastaLoader loader(test::WriteScratch("cancel.fas", ">a\nAC\n>b\nAC\n>c\nAC\n"), '-', '.', '?');
  // An interval of zero lets the cancel check be polled even in a load this short. The count of
  // exactly two then shows that nothing polls again after the answer was true.
  loader.FReportIntervalMs = 0;
  int polls = 0;
  loader.FCheckCancel = [&] { return ++polls == 2; };
  EXPECT_FALSE(loader.Parse());
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(loader.GetLogText(), "user cancelled");
}

TEST(RawFastaLoaderThread, LoadsAndComputesTheHeader) {
  const std::string path = test::WriteScratch("thread.fas", ">a\nACGTA\n>b\nACCTA\n>a\nAC\n");
  std::vector<std::string> statuses;
  auto* thread = new TRawFastaLoaderThread(
      path, [] { return false; }, [&](const std::string&, const std::string& V) { statuses.push_back(V); }, true, '-',
      '.', '?');
  // Set before Start, so that the thread object still exists after WaitFor, when its results are
  // read and the test deletes it.
  thread->FreeOnTerminate = false;
  thread->Start();
  thread->WaitFor();
  EXPECT_TRUE(thread->FIsSuccess) << thread->GetLogText();
  EXPECT_FALSE(thread->FIsCancelled);
  EXPECT_TRUE(thread->FIsLikelyDNA);
  EXPECT_TRUE(thread->FReplaceExisting);
  ASSERT_EQ(thread->FSequences->Count(), 3);
  EXPECT_EQ(thread->FSequences->GetItems(0)->SeqName, "a(2)");
  // Sites 1, 2, 4 and 5 agree and get a star, while site 3 has G and C and gets a NUL. The third
  // sequence ends after site 2 and does not spoil the later stars. The length 5 is given because
  // the text would otherwise be cut at the NUL.
  EXPECT_EQ(thread->FHeaderString, std::string("**\0**", 5));
  EXPECT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), "Initializing Alignment Explorer...");
  delete thread;
}

TEST(RawFastaLoaderThread, FailureAndCancellation) {
  auto* thread = new TRawFastaLoaderThread(test::WriteScratch("bad.fas", "ACGT\n"), {}, {}, false, '-', '.', '?');
  thread->FreeOnTerminate = false;
  thread->Start();
  thread->WaitFor();
  EXPECT_FALSE(thread->FIsSuccess);
  EXPECT_THAT(thread->GetLogText(), HasSubstr("Fasta parse error.  Expected '>', but found A"));
  delete thread;

  // A header computation that is told to stop.
  SetSiteHeaderFunc([](const TSequenceList&, std::string&, const TRunStatusProc&, const TCheckAbortFunc& Abort) {
    // EAbort ends the header computation, and its message is expected in the thread's log below.
    if (Abort && Abort()) throw EAbort("thread aborted");
  });
  thread = new TRawFastaLoaderThread(
      test::WriteScratch("ok.fas", ">a\nAC\n"), [] { return true; }, {}, false, '-', '.', '?');
  thread->FreeOnTerminate = false;
  thread->Start();
  thread->WaitFor();
  // The function is set for the whole process, so it is reset for later tests, and only after
  // WaitFor because the thread uses it.
  SetSiteHeaderFunc(nullptr);
  EXPECT_FALSE(thread->FIsSuccess);
  EXPECT_TRUE(thread->FIsCancelled);
  // This text shows that the stop came from the header function; a cancelled Parse logs "user
  // cancelled" instead.
  EXPECT_THAT(thread->GetLogText(), HasSubstr("thread aborted"));
  delete thread;
}

}  // namespace
}  // namespace zova
