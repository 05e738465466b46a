/*
 * Checks what TDataFileInfo does with the answer of the input-data form. FormAnswer builds the
 * list of texts, ProcessInputOptionsMessage reads the file with it, and the tests look at the
 * active data set, the user-symbols flag, the notification and the recorded dialogs. The active
 * sets are global, so the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "formats/data_file_info.h"
#include "formats/formats_test_files.h"
#include "formats/open_data_file.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// The texts of an input-data form's reply: the three symbols of each kind,
// the matrix layout, and which kind is chosen.
std::vector<std::string> FormAnswer(const std::string& Kind, const std::string& DnaMissing = "?",
                                    bool UpperRight = false) {
  // The order is the contract: entry 0 is the nucleotide missing symbol, 7 and 8 the layout, 9 to
  // 11 the kind. A Kind such as "none" leaves all three kinds false. The capital "TRUE" for
  // distances shows that letter case must not matter.
  return {DnaMissing,
          "-",
          ".",
          "?",
          "-",
          ".",
          "?",
          UpperRight ? "false" : "true",
          UpperRight ? "true" : "false",
          Kind == "dna" ? "true" : "false",
          Kind == "protein" ? "true" : "false",
          Kind == "distance" ? "TRUE" : "false"};
}

class InputOptionsAnswer : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeActiveSeqData();
    FreeActiveDistData();
  }
  void TearDown() override {
    FreeActiveSeqData();
    FreeActiveDistData();
  }
  // Replies must be queued before the call that asks.
  TScopedRecordingDialogs Dialogs;
};

// A nucleotide file in the own format (not FASTA) is read with the answer's symbols.
TEST_F(InputOptionsAnswer, ReadsANucleotideFileThatIsNotFasta) {
  TDataFileInfo info(test::FixturePath("open_noformat.zov"));
  int notified = 0;
  info.OnInputOptionsProcessed = [&](TDataFileInfo&) { ++notified; };
  Dialogs.PushReply(mrNo);  // not protein-coding
  ASSERT_TRUE(info.ProcessInputOptionsMessage(FormAnswer("dna", "X")));
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetMissSym(), 'X');
  EXPECT_STREQ(D_InputSeqData->GetOtuInfos()->GetOtuInfo(0)->GetSequence(), "ACGTACGTXC");
  EXPECT_EQ(info.GetDataType(), snNucleotide);
  EXPECT_TRUE(info.IsUserSpecifiedSymbols());
  EXPECT_EQ(notified, 1);
}

TEST_F(InputOptionsAnswer, TheChosenMatrixLayoutIsUsed) {
  // Four taxa need 4 * 3 / 2 = 6 distances, here in rows of 3, 2 and 1, the shape of an
  // upper-right matrix.
  TDataFileInfo info(test::WriteScratch("upper.zov", "#zova\n!Title Upper;\n#a #b #c #d\n1.5 2.5 3.5\n4.5 5.5\n6.5\n"));
  ASSERT_TRUE(info.ProcessInputOptionsMessage(FormAnswer("distance", "?", true)));
  EXPECT_EQ(info.GetDataFormat(), snUpperMatrix);
  ASSERT_NE(D_InputDistData, nullptr);
}

// A file that cannot be read is never reported read: the notice, the flag and
// the data stay as they were.
TEST_F(InputOptionsAnswer, FailuresAreShownAndNothingIsReportedRead) {
  struct TCase {
    std::string File;
    std::vector<std::string> Answer;
    const char* Reason;
  };
  const std::string bad = test::WriteScratch("bad.zov", "#zova\n!Title Bad;\n#a ACGT\n#b AC!T\n");
  std::vector<std::string> error = FormAnswer("dna");
  // A form error arrives in place of the first symbol, with the other entries still looking valid.
  error[0] = "RENDER_PROCESS_ERROR: missing element dna_missing_data";
  const TCase cases[] = {
      {bad, FormAnswer("dna"), "(in line 4)"},
      {test::FixturePath("open_noformat.zov"), FormAnswer("none"), "did not determine the data type"},
      {test::FixturePath("open_noformat.zov"), error, "missing element dna_missing_data"}};
  for (const TCase& c : cases) {
    // Drops the previous case's messages, so the last one shown belongs to this file.
    Dialogs.Clear();
    TDataFileInfo info(c.File);
    int notified = 0;
    info.OnInputOptionsProcessed = [&](TDataFileInfo&) { ++notified; };
    EXPECT_FALSE(info.ProcessInputOptionsMessage(c.Answer)) << c.Reason;
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(info.IsUserSpecifiedSymbols());
    EXPECT_EQ(D_InputSeqData, nullptr);
    const auto shown = Dialogs.Shown();
    ASSERT_FALSE(shown.empty());
    // rfind with position 0 matches only at the start, so the message must begin with this text;
    // the reason may stand anywhere in it.
    EXPECT_EQ(shown.back().Msg.rfind("Oh no! ZOVA failed to parse the input file: ", 0), 0u) << shown.back().Msg;
    EXPECT_NE(shown.back().Msg.find(c.Reason), std::string::npos) << shown.back().Msg;
  }
}

}  // namespace
}  // namespace zova
