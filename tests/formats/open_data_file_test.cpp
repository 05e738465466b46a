/*
 * Follows the opening of data files from the first look at the format statement, through the
 * derived file info and the dispatch by extension, to the installed active data. The fixture puts
 * a scripted prompt, a recording host and recording dialogs in the places the opening code calls,
 * so a test sets the answers first, opens a file and then reads back what was asked and shown.
 * Dialog replies have to be queued before the call, because the dialogs are answered while it
 * runs. Active data, the working directory and IsPrototyper are shared by the whole process and
 * are reset around the fixture's tests.
 */
#include "formats/open_data_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/errors.h"
#include "common/string_list.h"
#include "common/zova_switches.h"
#include "data/data_session.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "formats/data_file_info.h"
#include "formats/formats_test_files.h"
#include "formats/input_options_prompt.h"
#include "formats/recording_opener_host.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// Splits the text into lines and uses the overload for string lists; the overload that takes a
// path is checked at the end of the test below.
TZovaFormatVals PreRead(const std::string& Text) {
  TStringList lines;
  lines.SetText(Text);
  return ReadFormatValsFromZovaSeqFile(lines);
}

TEST(FormatPreRead, ReadsTheFormatStatement) {
  struct TCase {
    const char* Text;
    const char* DataType;
    const char* Gap;
    const char* Missing;
    const char* Identical;
    bool Found;
  };
  // What the text does not name keeps its default: "nil" for the data type, "-" for gaps, "?" for
  // missing and "." for identical. Found takes both a data type and the closing semicolon: the
  // fifth text names DNA but never closes, so it stays false. In the fourth, the gap "~" of the
  // first statement survives although the data type comes from the second.
  const TCase cases[] = {
      {"#zova\n!Format DataType=DNA indel=~ missing=N identical=:;\n", "DNA", "~", "N", ":", true},
      {"#zova\n!FORMAT\n  DataType=Protein\n  MatchChar=* ;\n#a\n", "Protein", "-", "?", "*", true},
      // A data type right before the closing semicolon.
      {"!format datatype=Protein;\n", "Protein", "-", "?", ".", true},
      // Without a data type the search goes on with the following lines.
      {"!Format indel=~;\n!Format DataType=RNA;\n", "RNA", "~", "?", ".", true},
      {"!Format DataType=DNA indel=-\n", "DNA", "-", "?", ".", false},
      // Blanks around "=" and keys without values name nothing.
      {"!Format DataType = DNA indel=;\n", "nil", "-", "?", ".", false},
      {"!Format DataType=DNA indel=;\n", "DNA", "-", "?", ".", true},
      {"#zova\n#a ACGT\n", "nil", "-", "?", ".", false},
      {"  !Format DataType=DNA;  \r\n", "DNA", "-", "?", ".", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    const TZovaFormatVals vals = PreRead(c.Text);
    EXPECT_EQ(vals.DataType, c.DataType);
    EXPECT_EQ(vals.Gap, c.Gap);
    EXPECT_EQ(vals.Missing, c.Missing);
    EXPECT_EQ(vals.Identical, c.Identical);
    EXPECT_EQ(vals.Found, c.Found);
  }
  // The file form reads the same, CR LF line ends included.
  const std::string path =
      test::WriteScratch("preread.zov", "#zova\r\n!Format\r\n DataType=DNA\r\n indel=~;\r\n#a ACGT\r\n");
  // Here the statement is spread over several lines, with the keyword alone on the first.
  const TZovaFormatVals vals = ReadFormatValsFromZovaSeqFile(path);
  EXPECT_TRUE(vals.Found);
  EXPECT_EQ(vals.Gap, "~");
  // A file that does not exist gives Found as false instead of an exception.
  EXPECT_FALSE(ReadFormatValsFromZovaSeqFile("no_such_file.zov").Found);
}

// Answers the input-data options dialog from a script and counts the calls.
struct TScriptedPrompt : IInputOptionsPrompt {
  // Stands in for the user. A refusal leaves Options as the caller filled it; an acceptance
  // replaces the whole struct, not single fields.
  bool PromptInputDataOptions(TInputDataOptions& Options, bool AllowDistance) override {
    ++Asked;
    LastAllowDistance = AllowDistance;
    if (!Answer) return false;
    Options = Answers;
    return true;
  }
  int Asked = 0;
  bool Answer = true;
  // Starts as true so that a test expecting false can tell a real call from the initial value.
  bool LastAllowDistance = true;
  TInputDataOptions Answers;
};

// Records what the opening code asks of the windows.
class TOpenDataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeActiveSeqData();
    FreeActiveDistData();
    FPreviousHost = SetDataFileOpenerHost(&Host);
    FPreviousPrompt = SetInputOptionsPrompt(&Prompt);
    FStartDir = std::filesystem::current_path();
    // Differs from the usual '?', so an 'X' in the derived info proves that it came from the
    // prompt.
    Prompt.Answers.MissingSym = 'X';
  }
  void TearDown() override {
    std::filesystem::current_path(FStartDir);
    // Host and Prompt are members of the fixture, so both global pointers must be put back before
    // it is destroyed.
    SetDataFileOpenerHost(FPreviousHost);
    SetInputOptionsPrompt(FPreviousPrompt);
    FreeActiveSeqData();
    FreeActiveDistData();
    // Reset here and not in the test that sets it, because a failed ASSERT leaves that test early.
    IsPrototyper = false;
  }
  // Returns the first error dialog and skips questions and notices. A test that provokes several
  // errors has to clear Dialogs in between, or it reads the earliest one again.
  std::string ShownError() const {
    for (const auto& d : Dialogs.Shown())
      if (d.DlgType == TMsgDlgType::mtError) return d.Msg;
    return {};
  }
  // A copy of a fixture under another name in a folder of its own.
  std::string Copy(const std::string& Fixture, const std::string& Name) {
    const auto dir = test::ScratchDir() / "open";
    std::filesystem::create_directories(dir);
    return test::WriteScratch("open/" + Name, test::ReadFileBytes(test::FixturePath(Fixture)));
  }

  TScopedRecordingDialogs Dialogs;
  test::TRecordingOpenerHost Host;
  TScriptedPrompt Prompt;

 private:
  IDataFileOpenerHost* FPreviousHost = nullptr;
  IInputOptionsPrompt* FPreviousPrompt = nullptr;
  std::filesystem::path FStartDir;
};

// The steps share one prompt and its count is not reset, so Asked runs 0, 1, 2, 2: the format
// statement answers the first file, the own-format file without one and the FASTA file ask, and
// the NEXUS name does not.
TEST_F(TOpenDataFileTest, DerivationTakesTheStatementOrAsksTheUser) {
  auto info = DeriveDataFileInfo(test::FixturePath("open_dna.zov"));
  EXPECT_EQ(Prompt.Asked, 0);
  EXPECT_EQ(info->GetDataType(), snNucleotide);
  EXPECT_EQ(info->GetMissingBaseSymbol(), '?');
  EXPECT_FALSE(info->IsUserSpecifiedSymbols());

  info = DeriveDataFileInfo(test::FixturePath("open_noformat.zov"));
  EXPECT_EQ(Prompt.Asked, 1);
  EXPECT_FALSE(Prompt.LastAllowDistance);
  EXPECT_EQ(info->GetMissingBaseSymbol(), 'X');
  EXPECT_TRUE(info->IsUserSpecifiedSymbols());

  info = DeriveDataFileInfo(test::FixturePath("fasta_primates.fas"));
  EXPECT_EQ(Prompt.Asked, 2);
  // No such file exists: for a NEXUS name the derivation neither asks nor needs to read anything.
  info = DeriveDataFileInfo("whatever.nex");
  EXPECT_EQ(Prompt.Asked, 2);

  // From here on the user refuses. The path form and the lines form both end in EAbort, but with
  // different texts.
  Prompt.Answer = false;
  try {
    DeriveDataFileInfo(test::FixturePath("fasta_primates.fas"));
    FAIL() << "no abort";
  } catch (const EAbort& e) {
    EXPECT_STREQ(e.what(), "user aborted");
  }
  TStringList lines;
  // A lone "#zova" holds no format statement, which is what leads to the prompt.
  lines.Add("#zova");
  try {
    DeriveDataFileInfo(lines, "x.zov");
    FAIL() << "no abort";
  } catch (const EAbort& e) {
    EXPECT_STREQ(e.what(), "User aborted processing of input data");
  }
  // A name without extension is an error to be shown, not a cancel by the user, so an EAbort
  // counts as a failure here.
  try {
    DeriveDataFileInfo("data");
    FAIL() << "no error";
  } catch (const EAbort&) {
    FAIL() << "abort";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(), "Invalid data file format specified");
  }
}

TEST_F(TOpenDataFileTest, FolderDerivationUsesTheFirstAlignmentFile) {
  const auto empty = test::ScratchDir() / "empty_folder";
  std::filesystem::create_directories(empty);
  try {
    DeriveDataDirectoryInfo(empty.string());
    FAIL() << "no error";
  } catch (const EZovaError& e) {
    EXPECT_STREQ(e.what(),
                 "no sequence alignment files found. Valid file extensions are .zov, .fas, .fasta, .fst, or .fsta");
  }
  const auto folder = test::ScratchDir() / "alignments";
  std::filesystem::remove_all(folder);  // a repeat in one process starts without the a.fas written below
  std::filesystem::create_directories(folder);
  test::WriteScratch("alignments/b.zov", test::ReadFileBytes(test::FixturePath("open_dna.zov")));
  // The text file is no alignment and must not be picked. That leaves b.zov, whose format
  // statement makes the prompt unnecessary.
  test::WriteScratch("alignments/c.txt", "text");
  auto info = DeriveDataDirectoryInfo(folder.string());
  EXPECT_EQ(info->GetDataType(), snNucleotide);
  EXPECT_EQ(Prompt.Asked, 0);
  // Comes before b.zov by name although it is written later. FASTA needs the prompt, so the abort
  // shows that the choice has moved to this file.
  test::WriteScratch("alignments/a.fas", ">a\nACGT\n");
  Prompt.Answer = false;
  try {
    DeriveDataDirectoryInfo(folder.string());
    FAIL() << "no abort";
  } catch (const EAbort& e) {
    EXPECT_STREQ(e.what(), "user cancelled operation");
  }
}

TEST_F(TOpenDataFileTest, DispatchFollowsTheExtension) {
  // Nothing exists under /x: tree and alignment sessions are passed to the host by extension
  // alone, in either case of letters, and the host notes them.
  EXPECT_TRUE(DoOpenDataFile("/x/tree.ZTSX"));
  EXPECT_TRUE(DoOpenDataFile("/x/tree.zts"));
  EXPECT_EQ(Host.Trees.size(), 2u);
  EXPECT_TRUE(DoOpenDataFile("/x/align.zasx"));
  EXPECT_TRUE(DoOpenDataFile("/x/align.ZAS"));
  EXPECT_EQ(Host.Alignments.size(), 2u);
  EXPECT_EQ(Host.ActiveDataFileName, "/x/align.ZAS");

  // ".fa" is a leading part of a FASTA extension; ".FASTA" is not (case matters).
  Dialogs.PushReply(mrNo);
  EXPECT_TRUE(DoOpenDataFile(Copy("fasta_primates.fas", "data.fa"), false));
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 5);
  FreeActiveSeqData();

  const std::string upper = Copy("fasta_primates.fas", "data.FASTA");
  EXPECT_FALSE(DoOpenDataFile(upper, false));
  EXPECT_EQ(D_InputSeqData, nullptr);
  // The line number in the message shows that the text was read and rejected there, not refused
  // for its extension.
  EXPECT_NE(ShownError().find("(in line"), std::string::npos) << ShownError();
  EXPECT_EQ(Host.Opened, upper);

  // ShownError takes the first error, so the one from ".FASTA" has to go before the next open.
  Dialogs.Clear();
  EXPECT_FALSE(DoOpenDataFile(Copy("open_dna.zov", "data"), false));
  EXPECT_EQ(ShownError(), "Invalid data file format specified");

  // ".NEX" is no NEXUS extension here: the own-format road finds no data type.
  Dialogs.Clear();
  EXPECT_FALSE(DoOpenDataFile(Copy("open_dna.zov", "data.NEX"), false));
  EXPECT_EQ(ShownError(),
            "ZOVA failed to parse the input data file because it did not determine the data type correctly");
}

TEST_F(TOpenDataFileTest, ASuccessfulOpenRecordsTheFileAndItsFolder) {
  const std::string path = Copy("open_dna.zov", "dna.zov");
  Dialogs.PushReply(mrNo);
  ASSERT_TRUE(DoOpenDataFile(path, false));
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 3);
  EXPECT_EQ(Host.ActiveDataFileName, path);
  EXPECT_EQ(Host.DataTitle, "Three primates");
  // An open that succeeds makes the folder of the file the working directory.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(path).parent_path());
  ASSERT_NE(CurrentDataFileInfo, nullptr);
  EXPECT_EQ(CurrentDataFileInfo->GetFileName(), path);

  FreeActiveSeqData();
  // The first open has already moved into the folder of the file. Starting again from another
  // folder is what lets the last check see whether the process moved.
  std::filesystem::current_path(test::ScratchDir());
  // With this switch on, the same open leaves the working directory alone.
  IsPrototyper = true;
  Dialogs.PushReply(mrNo);
  ASSERT_TRUE(DoOpenDataFile(path, false));
  EXPECT_EQ(std::filesystem::current_path(), test::ScratchDir());
}

TEST_F(TOpenDataFileTest, DistanceFilesAndDistanceTextInLines) {
  // Opened as a file, distance data goes to D_InputDistData and not to the sequence set.
  ASSERT_TRUE(DoOpenDataFile(Copy("open_dist.zov", "dist.zov"), false));
  ASSERT_NE(D_InputDistData, nullptr);
  EXPECT_EQ(D_InputDistData->GetNoOfTaxa(), 3);

  TStringList lines;
  lines.LoadFromFile(test::FixturePath("open_dist.zov"));
  // The same text handed over as lines is turned down with a message, even though the name given
  // is that of a distance file.
  EXPECT_FALSE(ProcessInputZovaFile(lines, false, "dist.zov"));
  EXPECT_EQ(ShownError(), "Selected option is not yet activated.");
}

// Text held in lines (the tumour window's clone sequences) becomes the
// active data under the given name, as a file of that name would: the data
// set and its explorer's caption carry it.
TEST_F(TOpenDataFileTest, SequenceTextInLinesTakesTheGivenName) {
  TStringList lines;
  lines.LoadFromFile(test::FixturePath("open_dna.zov"));
  Dialogs.PushReply(mrNo);
  // No file of this name is read; the path only labels the data that comes from the lines.
  ASSERT_TRUE(ProcessInputZovaFile(lines, false, "/data/mixture.zov")) << ShownError();
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetDataFileName(), "/data/mixture.zov");
  ASSERT_NE(CurrentDataFileInfo, nullptr);
  EXPECT_EQ(CurrentDataFileInfo->GetFileName(), "/data/mixture.zov");
}

TEST_F(TOpenDataFileTest, PhylipAlignmentsAreConvertedAndRead) {
  Dialogs.PushReply(mrNo);
  const std::string path = Copy("open_alignment.phy", "alignment.phy");
  ASSERT_TRUE(DoOpenDataFile(path, false)) << ShownError();
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), 3);
  EXPECT_EQ(D_InputSeqData->GetNoOfSites(), 10);
  EXPECT_EQ(D_InputSeqData->GetTaxaName(2), "Gorilla");
  EXPECT_EQ(Prompt.Asked, 1);  // the converted text states no data type
  // The recorded name is that of the PHYLIP file, not of the text it was converted to.
  EXPECT_EQ(Host.ActiveDataFileName, path);
}

// Uses no fixture, so no recording host is installed and the default one answers. Each open fails
// with one message of its own.
TEST(OpenDataFileDefaults, TreesAndAlignmentSessionsAreNotAvailableWithoutTheirWindows) {
  TScopedRecordingDialogs dialogs;
  EXPECT_FALSE(DoOpenDataFile("/x/tree.ztsx"));
  EXPECT_FALSE(DoOpenDataFile("/x/align.zasx"));
  const auto shown = dialogs.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Msg, "Opening tree files is not available in this program.");
  EXPECT_EQ(shown[1].Msg, "failed to initialize the Alignment Editor form");
}

TEST_F(TOpenDataFileTest, DataSessionsGoToTheSessionReader) {
  // Builds a small protein set, writes it as session bytes and opens those from disk, so the
  // session writer and reader are checked against each other.
  auto data = std::make_unique<TD_InputSeqData>();
  data->SetIsAmino(true);
  data->AddTaxon("a", "MKV");
  data->AddTaxon("b", "MRV");
  data->Initialize();
  std::string bytes;
  TSeqExplorerView view;
  WriteSeqDataSession(*data, view, bytes);
  // The upper-case extension is deliberate to the check: session files are recognised in either
  // case of letters.
  const std::string path = test::WriteScratch("open/session.ZDSX", bytes);
  ASSERT_TRUE(DoOpenDataFile(path));
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_TRUE(D_InputSeqData->GetIsAmino());
  EXPECT_EQ(Host.DataType, snProtein);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// Every text format opens the same with a UTF-8 byte-order mark in front, as
// some editors save UTF-8 text.
TEST_F(TOpenDataFileTest, EveryTextFormatReadsTheSameAfterAByteOrderMark) {
  struct TCase {
    const char* Fixture;
    const char* Name;
    // Zero means that no count is fixed for this fixture; the plain and the marked copy are still
    // compared with each other.
    int32_t Taxa;
  };
  const TCase cases[] = {
      {"fasta_primates.fas", "bom.fas", 5},
      {"open_dna.zov", "bom.zov", 3},
      {"open_alignment.phy", "bom.phy", 3},
      {"foreign/dna_biopython.nexus", "bom.nexus", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fixture);
    FreeActiveSeqData();
    Dialogs.Clear();
    const std::string bytes = test::ReadFileBytes(test::FixturePath(c.Fixture));
    // The prefix goes in front of the name, so the extension stays and both copies reach the same
    // reader.
    const std::string plain = test::WriteScratch(std::string("plain_") + c.Name, bytes);
    Dialogs.PushReply(mrNo);
    ASSERT_TRUE(DoOpenDataFile(plain, false)) << ShownError();
    // The unmarked copy sets the measure: its counts and its first and last names are kept before
    // the set is freed.
    const int32_t taxa = D_InputSeqData->GetNoOfTaxa();
    const int32_t sites = D_InputSeqData->GetNoOfSites();
    const std::string firstName = D_InputSeqData->GetTaxaName(0);
    const std::string lastName = D_InputSeqData->GetTaxaName(taxa - 1);
    if (c.Taxa > 0) EXPECT_EQ(taxa, c.Taxa);
    FreeActiveSeqData();
    Dialogs.Clear();
    // The three bytes of the mark come before the first character. If they stayed in the text, the
    // first line would no longer begin with its ">" or "#".
    const std::string marked = test::WriteScratch(c.Name, "\xEF\xBB\xBF" + bytes);
    Dialogs.PushReply(mrNo);
    ASSERT_TRUE(DoOpenDataFile(marked, false)) << ShownError();
    EXPECT_EQ(D_InputSeqData->GetNoOfTaxa(), taxa);
    EXPECT_EQ(D_InputSeqData->GetNoOfSites(), sites);
    EXPECT_EQ(D_InputSeqData->GetTaxaName(0), firstName);
    EXPECT_EQ(D_InputSeqData->GetTaxaName(taxa - 1), lastName);
    EXPECT_EQ(ShownError(), "");
  }
}

// A binary file given to a text reader is refused with one message, before
// the input-data question and without a text editor page on it.
TEST_F(TOpenDataFileTest, BinaryFilesAreRefusedOnceBeforeAnyQuestion) {
  // The length is given because the data holds zero bytes: built from the bare literal, the string
  // would end after 7 bytes. The literal is split after \x7f because the "E" that follows is a hex
  // digit and would be read as part of the escape.
  const std::string binary(
      "\x7f"
      "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00>\x00",
      20);
  for (const char* name : {"binary.fas", "binary.zov", "binary.nex", "binary.phy"}) {
    SCOPED_TRACE(name);
    Dialogs.Clear();
    Host.Opened.clear();
    const std::string path = test::WriteScratch(name, binary);
    EXPECT_FALSE(DoOpenDataFile(path, false));
    ASSERT_EQ(Dialogs.Shown().size(), 1u);
    EXPECT_EQ(Dialogs.Shown()[0].Msg, path + " holds binary data (a zero byte at offset 7), not text");
    // Asked is not reset in the loop, so this covers the rounds before as well.
    EXPECT_EQ(Prompt.Asked, 0);
    EXPECT_EQ(Host.Opened, "");
    EXPECT_EQ(D_InputSeqData, nullptr);
  }
}

// Two sequences of one name are numbered as the Alignment Explorer numbers
// them, whatever the format, and the user is told which names changed. (In
// the own format a repeated name starts the next interleaved block.)
TEST_F(TOpenDataFileTest, RepeatedSequenceNamesAreNumberedAndReported) {
  struct TCase {
    const char* Name;
    const char* Text;
  };
  // The same three sequences in three formats, with the repeated name first and last, so one set
  // of checks fits them all.
  const TCase cases[] = {
      {"dups.fas", ">dup\nACGTACGT\n>x\nACGTACGA\n>dup\nACGTACCA\n"},
      {"dups.phy", "3 8\ndup       ACGTACGT\nx         ACGTACGA\ndup       ACGTACCA\n"},
      {"dups.nex",
       "#NEXUS\nbegin data;\ndimensions ntax=3 nchar=8;\nformat datatype=dna;\nmatrix\ndup ACGTACGT\nx "
       "ACGTACGA\ndup ACGTACCA\n;\nend;\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FreeActiveSeqData();
    Dialogs.Clear();
    Dialogs.PushReply(mrNo);
    ASSERT_TRUE(DoOpenDataFile(test::WriteScratch(c.Name, c.Text), false)) << ShownError();
    ASSERT_EQ(D_InputSeqData->GetNoOfTaxa(), 3);
    // The later "dup" keeps its name and the earlier one takes the number, so the change is seen
    // at index 0 and not at index 2.
    EXPECT_EQ(D_InputSeqData->GetTaxaName(0), "dup(2)");
    EXPECT_EQ(D_InputSeqData->GetTaxaName(1), "x");
    EXPECT_EQ(D_InputSeqData->GetTaxaName(2), "dup");
    std::string notice;
    // Other dialogs may be shown during the open, so the notice is found by its wording and not by
    // its position.
    for (const auto& d : Dialogs.Shown())
      if (d.Msg.find("same name") != std::string::npos) notice = d.Msg;
    // The notice counts sequences from 1, so taxon 0 is "sequence 1".
    EXPECT_NE(notice.find("\"dup\" (sequence 1) is now \"dup(2)\""), std::string::npos) << notice;
  }
  // Names that differ already are left alone, without a word.
  FreeActiveSeqData();
  Dialogs.Clear();
  Dialogs.PushReply(mrNo);
  // Names that differ only in case count as different here, whereas the distance reader rejects
  // "#a" and "#A" as duplicates.
  ASSERT_TRUE(DoOpenDataFile(test::WriteScratch("apart.fas", ">a\nACGT\n>A\nACGA\n"), false)) << ShownError();
  EXPECT_EQ(D_InputSeqData->GetTaxaName(0), "a");
  EXPECT_EQ(D_InputSeqData->GetTaxaName(1), "A");
  for (const auto& d : Dialogs.Shown()) EXPECT_EQ(d.Msg.find("same name"), std::string::npos) << d.Msg;
}

}  // namespace
}  // namespace zova
