/*
 * Reads FASTA texts through TFastaAlignmentReader and checks the alignment, the fault message and
 * the line number it gives back. ReadText does this for the reader tests: it writes a scratch
 * file, reads it and packs the outcome into a TReadOutcome, so a fault becomes data to compare.
 * One test damages fixtures at random and accepts a result or a fault with a line. The
 * TFastaOpenTest cases go one level up to ProcessInputFastaFile, which asks for options, reads the
 * file and installs the data in the global D_InputSeqData; they therefore start and end with no
 * active data.
 */
#include "formats/fasta_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "common/errors.h"
#include "data/input_seq_data.h"
#include "formats/data_file_info.h"
#include "formats/formats_test_files.h"
#include "formats/input_options_prompt.h"
#include "formats/open_data_file.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// What one read left behind. Alignment is meant to be used when Ok is true; Error stays empty
// unless an EZovaError was caught.
struct TReadOutcome {
  bool Ok = false;
  TFastaAlignment Alignment;
  std::string Error;
  // Starts at -1, so a reader that never sets the line can be told from one that does.
  int32_t LineNo = -1;
};

TReadOutcome ReadText(const std::string& Text, TSnTokenCode Type = snNucleotide, const std::string& Name = "t.fas") {
  const std::string path = test::WriteScratch(Name, Text);
  TReadOutcome outcome;
  TFastaAlignmentReader reader(Type, '-', '?', '.');
  try {
    // The line is passed as an argument of its own and not returned, so it is still available
    // after Read has thrown.
    reader.Read(path, outcome.Alignment, outcome.LineNo);
    outcome.Ok = true;
  } catch (const EZovaError& e) {
    outcome.Error = e.what();
  }
  return outcome;
}

std::string Seq(const TFastaAlignment& A, int32_t I) { return A.Sequences.at(static_cast<size_t>(I)).get(); }

TEST(FastaReader, ReadsNamesAndSequencesBrokenOverLinesWithBlanks) {
  // Blanks inside sequence lines do not count as sites: "AC.T" and "A CG?" give 4 + 4 = 8. The '.'
  // is site 3, where the first sequence has G.
  const TReadOutcome r = ReadText(">Homo sapiens  [x]\nACG T\nacgt\n>Pan_troglodytes\nAC.T\nA CG?\n");
  ASSERT_TRUE(r.Ok) << r.Error;
  ASSERT_EQ(r.Alignment.Count(), 2);
  EXPECT_EQ(r.Alignment.SiteCount, 8);
  // Names are normalised: brackets and underscores become blanks, runs shrink.
  EXPECT_EQ(r.Alignment.Names[0], "Homo sapiens x");
  EXPECT_EQ(r.Alignment.Names[1], "Pan troglodytes");
  EXPECT_EQ(Seq(r.Alignment, 0), "ACGTacgt");
  // The identical symbol takes the first sequence's character at its site.
  EXPECT_EQ(Seq(r.Alignment, 1), "ACGTACG?");
}

TEST(FastaReader, FaultsNameTheirLine) {
  struct TCase {
    const char* Text;
    TSnTokenCode Type;
    const char* Message;
  };
  const TCase cases[] = {
      {"\n \r\n\x0c>a\nACGT\n", snNucleotide,
       "Fasta parse error.  Expected '>', but found character code 12.  A FASTA file begins with '>' and the "
       "name of its first sequence. On line: 3"},
      {">a\nACGX\n", snNucleotide, "Invalid base found.  Expecting a nucleotide base, but found 'X'  On line: 2"},
      {">a\nACGT\n>b\nACJT\n", snProtein, "Invalid Amino found.  Expecting an amino acid, but found 'J'  On line: 4"},
      {">a\nAC\tGT\n", snNucleotide, "Invalid base found.  Expecting a nucleotide base, but found 'tab'  On line: 2"},
      {">a\nAC.T\n", snNucleotide,
       "Fasta parse error.  An identical symbol was found in the first sequence. On line: 2"},
      {">a\nACGT\n>b\nACG\n>c\nACGT\n", snNucleotide,
       "Fasta parse error.  Expected sequence character, but found '>'.  Sequences are different lengths. On "
       "line: 4"},
      {">a\nACGT\n>b\nACGTA\n", snNucleotide,
       "Fasta parse error.  Expected '>', but found A.  Sequences are different lengths, check that they have "
       "been aligned BEFORE analysis. On line: 4"},
      {">a\nACGT\n>b\nACG\n", snNucleotide,
       "Fasta parse error.  Expected sequence character, but reached the end of the file.  Sequences are "
       "different lengths. On line: 4"},
      {">  \nACGT\n", snNucleotide, "Fasta parse error.  Expected a name to follow '>', but none found On line: 1"},
      {">a\nACGT\n>b\n\n>c\nACGT\n", snNucleotide,
       "FastA data parsing error.  Expected a sequence, but none found. On line: 3"},
      {">a\nACGT\n>", snNucleotide, "Fasta parse error.  Expected a name to follow '>', but none found On line: 3"},
      {"", snNucleotide,
       "Fasta parse error.  Expected '>', but found the end of the file.  A FASTA file begins with '>' and the "
       "name of its first sequence. On line: 1"},
  };
  for (const TCase& c : cases) {
    // Puts the text of the row into a failure message, since the rows have no names.
    SCOPED_TRACE(c.Text);
    const TReadOutcome r = ReadText(c.Text, c.Type);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, c.Message);
  }
}

TEST(FastaReader, BlankLinesBeforeTheFirstRecordAreSkipped) {
  const TReadOutcome r = ReadText("\n\r\n  \t\n>a\nACGT\n>b\nACGA\n");
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Alignment.Names[0], "a");
  EXPECT_EQ(Seq(r.Alignment, 1), "ACGA");
  // Lines still count from the top of the file.
  EXPECT_NE(ReadText("\n\n>a\nACGX\n").Error.find("On line: 4"), std::string::npos);
}

TEST(FastaReader, SymbolSetsOfTheDataTypes) {
  // The identical symbol '.' is left out of these single-record texts because it is a fault in the
  // first sequence, whatever the data type.
  EXPECT_TRUE(ReadText(">a\nACGTUBDHKMNRSVWYacgtubdhkmnrsvwy-?\n").Ok);
  EXPECT_FALSE(ReadText(">a\nACGTX\n").Ok);
  EXPECT_FALSE(ReadText(">a\nACGT*\n").Ok);
  EXPECT_TRUE(ReadText(">a\nACDEFGHIKLMNPQRSTVWXYZB*x-?\n", snProtein).Ok);
  for (const char* bad : {">a\nACJ\n", ">a\nACO\n", ">a\nACU\n", ">a\nAC1\n"})
    EXPECT_FALSE(ReadText(bad, snProtein).Ok) << bad;
  // Other symbols chosen by the user count as valid.
  const std::string path = test::WriteScratch("symbols.fas", ">a\nAC~T\n>b\nAC:!\n");
  // With these symbols the ':' at site 3 of b takes the '~' of a, and '!' is kept as it is, so
  // AC:! is read as AC~!.
  TFastaAlignmentReader reader(snNucleotide, '~', '!', ':');
  TFastaAlignment alignment;
  int32_t line = -1;
  reader.Read(path, alignment, line);
  EXPECT_EQ(Seq(alignment, 1), "AC~!");
}

TEST(FastaReader, CrLfLineEndsGiveTheSameLinesAsLineFeeds) {
  // Faulty on purpose: a has 6 sites and b has 4 + 1 = 5, so both forms of the file must fail, and
  // in the same way.
  const std::string lf = ">a\nACGT\nAC\n>b\nACGT\nA\n>c\nACGTAC\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const TReadOutcome a = ReadText(lf, snNucleotide, "lf.fas");
  const TReadOutcome b = ReadText(crlf, snNucleotide, "crlf.fas");
  // The two scratch files have different names, so equal messages also mean that the message does
  // not carry the file name.
  EXPECT_EQ(a.Error, b.Error);
  EXPECT_EQ(a.LineNo, b.LineNo);
  // b ends short on line 6, where its last site stands.
  EXPECT_NE(a.Error.find("On line: 6"), std::string::npos) << a.Error;
  EXPECT_EQ(a.LineNo, 6);
  // A good file reads the same either way; a lone CR also ends a name.
  const TReadOutcome good = ReadText(">a\r\nAC\r\nGT\r\n>b\rACGT", snNucleotide, "cr.fas");
  ASSERT_TRUE(good.Ok) << good.Error;
  EXPECT_EQ(good.Alignment.Names[1], "b");
  EXPECT_EQ(Seq(good.Alignment, 1), "ACGT");
}

TEST(FastaReader, ManyRecordsEndWithExactlyTheirCount) {
  std::string text;
  // Enough records to make the lists grow many times. Spare entries left over from growing would
  // show in the size of Sequences or in the last name.
  for (int i = 0; i < 5000; ++i) text += ">s" + std::to_string(i) + "\nACGTACGT\n";
  const TReadOutcome r = ReadText(text, snNucleotide, "many.fas");
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Alignment.Count(), 5000);
  EXPECT_EQ(r.Alignment.Sequences.size(), 5000u);
  EXPECT_EQ(r.Alignment.Names.back(), "s4999");
}

TEST(FastaReader, FixturesReadAsExpected) {
  // The fixture's bytes go through ReadText and are read from a scratch copy, like the texts
  // written out in the tests.
  const TReadOutcome r =
      ReadText(test::ReadFileBytes(test::FixturePath("fasta_primates.fas")), snNucleotide, "fixture.fas");
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ(r.Alignment.Count(), 5);
  EXPECT_EQ(r.Alignment.SiteCount, 60);
  EXPECT_EQ(r.Alignment.Names[4], "Gibbon");
}

// Randomised corruption of the fixtures: every mutation ends in a result or a
// fault that names its line, never in a crash.
TEST(FastaReader, CorruptedFilesEndInAResultOrAClearError) {
  const std::vector<std::string> seeds = {
      test::ReadFileBytes(test::FixturePath("fasta_primates.fas")),
      test::ReadFileBytes(test::FixturePath("fasta_protein_crlf.fas")),
  };
  // The seed is fixed and the numbers are taken straight from the generator, whose output the C++
  // standard defines, so a failing round comes back on the next run.
  std::mt19937 rng(20240611);
  const std::string alphabet = ">ACGT-?.\n\r X*\t\0\xff";
  int results = 0;
  int errors = 0;
  for (int round = 0; round < 3000; ++round) {
    // Two seeds and the parity test on the data type below go together: even rounds damage the
    // primates file and read it as nucleotides, odd rounds the protein file and read it as
    // protein. A third seed would break this pairing.
    std::string text = seeds[static_cast<size_t>(round) % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    // Cutting or erasing can leave nothing. The loop then stops, because the position is taken
    // modulo the size, which must not be zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = rng() % text.size();
      switch (rng() % 4) {
        case 0:
          text[at] = alphabet[rng() % alphabet.size()];
          break;
        case 1:
          // Removes 1 to 8 characters. A count that runs past the end is cut off by erase, and the
          // position itself is below the size.
          text.erase(at, 1 + rng() % 8);
          break;
        case 2:
          text.insert(at, 1, alphabet[rng() % alphabet.size()]);
          break;
        default:
          text.resize(at);
          break;
      }
    }
    const TReadOutcome r = ReadText(text, round % 2 ? snProtein : snNucleotide, "fuzz.fas");
    if (r.Ok) {
      ++results;
      // A sequence is a zero-terminated buffer, so strlen finds both one that is too short and one
      // with a zero byte inside.
      for (const auto& seq : r.Alignment.Sequences) ASSERT_EQ(std::strlen(seq.get()), size_t(r.Alignment.SiteCount));
    } else {
      ++errors;
      ASSERT_NE(r.Error.find(" On line: "), std::string::npos) << r.Error;
      ASSERT_GE(r.LineNo, 0);
    }
  }
  // Both outcomes must occur; otherwise one branch of the loop would have checked nothing.
  EXPECT_GT(results, 0);
  EXPECT_GT(errors, 0);
}

// The whole road: the options dialog's answers, the read and the installation.
class TFastaOpenTest : public ::testing::Test {
 protected:
  // D_InputSeqData is global and would otherwise carry data from one test into the next.
  void SetUp() override { FreeActiveSeqData(); }
  void TearDown() override { FreeActiveSeqData(); }
  TScopedRecordingDialogs Dialogs;
};

TEST_F(TFastaOpenTest, ProcessInputFastaFileInstallsTheData) {
  const std::string path = test::FixturePath("fasta_primates.fas");
  // Queued before the call, because the question is asked while ProcessInputFastaFile is running.
  Dialogs.PushReply(mrNo);  // not protein-coding
  ASSERT_TRUE(ProcessInputFastaFile(path, false));
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 5);
  EXPECT_EQ(D_InputSeqData->GetNoOfSites(), 60);
  EXPECT_TRUE(D_InputSeqData->GetIsNuc());
  EXPECT_EQ(D_InputSeqData->GetTaxaName(0), "Human");
  ASSERT_NE(CurrentDataFileInfo, nullptr);
  EXPECT_EQ(CurrentDataFileInfo->GetFileName(), path);
}

TEST_F(TFastaOpenTest, AFaultyFileIsShownAtItsLineAndLeavesTheActiveDataAlone) {
  // Notes where the opener wants the editor to go and opens nothing. The -2 start values differ
  // from a real line and from -1, so a call that never came is noticed.
  struct THost : TDefaultDataFileOpenerHost {
    void OpenFileAndFocus(const std::string& FileName, int32_t Line, int32_t Column) override {
      Opened = FileName;
      OpenedLine = Line;
      OpenedColumn = Column;
    }
    std::string Opened;
    int32_t OpenedLine = -2;
    int32_t OpenedColumn = -2;
  } host;
  IDataFileOpenerHost* previous = SetDataFileOpenerHost(&host);
  auto active = std::make_unique<TD_InputSeqData>();
  // Some data must be active beforehand, or the test could not tell data left alone from data
  // never there.
  active->AddTaxon("kept", "ACGT");
  active->Initialize();
  SetActiveSeqData(std::move(active));
  TD_InputSeqData* before = D_InputSeqData;

  const std::string path = test::WriteScratch("faulty.fas", ">a\nACGT\n>b\nACGT\nA\n");
  EXPECT_FALSE(ProcessInputFastaFile(path, false));
  // The host is a local object, so the old one is put back before the first ASSERT, which may
  // leave the function early.
  SetDataFileOpenerHost(previous);
  EXPECT_EQ(D_InputSeqData, before);
  EXPECT_EQ(host.Opened, path);
  EXPECT_EQ(host.OpenedLine, 5);  // the line the message names
  EXPECT_EQ(host.OpenedColumn, 0);
  const auto shown = Dialogs.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].Msg.find("Sequences are different lengths, check that they have been aligned BEFORE analysis. "
                              "On line: 5"),
            std::string::npos)
      << shown[0].Msg;
}

TEST_F(TFastaOpenTest, ACancelledOptionsDialogEndsQuietly) {
  struct TCancel : TDefaultInputOptionsPrompt {
    bool PromptInputDataOptions(TInputDataOptions&, bool) override { return false; }
  } prompt;
  // Declared after prompt and so destroyed before it; the installed prompt is never one that is
  // already gone.
  TScopedInputOptionsPrompt installed(prompt);
  EXPECT_FALSE(ProcessInputFastaFile(test::FixturePath("fasta_primates.fas"), false));
  EXPECT_EQ(D_InputSeqData, nullptr);
  EXPECT_TRUE(Dialogs.Shown().empty());
}

}  // namespace
}  // namespace zova
