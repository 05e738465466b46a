/*
 * Opens own-format files through ReadSequenceFile, ReadDistFile, DoOpenDataFile and
 * ProcessInputZovaFile, then checks what the user would be left with. Two kinds of shared state
 * are inspected: the active data sets behind D_InputSeqData and D_InputDistData, and the calls
 * recorded by TEditorHost, which the fixture installs as the opener host. A successful read must
 * install data, while a failing one must throw or report an error, show the faulty text and leave
 * the active data as the test expects. Because both the data and the host are global, the fixture
 * resets them around each test.
 */
#include "formats/own_format_file.h"

#include <gtest/gtest.h>

#include <random>

#include "common/errors.h"
#include "common/string_list.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "formats/formats_test_files.h"
#include "formats/open_data_file.h"
#include "platform/recording_dialogs.h"

namespace zova {
namespace {

// Stands in for the editor and the explorer windows. Window calls are appended to Windows, so a
// test can compare their exact order, while an editor call overwrites the last one. DataTitle and
// DataType, which the tests also read, are inherited.
struct TEditorHost : TDefaultDataFileOpenerHost {
  void OpenFileAndFocus(const std::string& FileName, int32_t Line, int32_t Column) override {
    Opened = FileName;
    OpenedLine = Line;
    OpenedColumn = Column;
  }
  void OpenStringList(const TStringList& Lines, const std::string& Caption) override {
    ShownLines = Lines.Count();
    ShownCaption = Caption;
  }
  void CreateDistTaxaGpsDlg() override { Windows.push_back("TaxaGpsDlg"); }
  void CreateDistDataExplorerViewState() override { Windows.push_back("ViewState"); }
  void CreateDistDataExplorer(const std::string& Caption) override { Windows.push_back("Explorer " + Caption); }
  void InitializeDistDataExplorer() override {
    // Records whether distance data is active at the moment of the call, which lets a test prove
    // that the data is installed before its explorer is initialised.
    Windows.push_back(D_InputDistData ? "Initialize over the data" : "Initialize without data");
    if (FailInitialize) throw EZovaError("the explorer could not be shown");
  }
  void ShowDistDataExplorer() override { Windows.push_back("Show"); }
  void FreeDistDataExplorers() override { Windows.push_back("Free"); }
  std::vector<std::string> Windows;
  bool FailInitialize = false;
  std::string Opened;
  // Starts at a value that is no line number, so an editor call that never came cannot pass for an
  // expected line.
  int32_t OpenedLine = -2;
  int32_t OpenedColumn = -2;
  int32_t ShownLines = 0;
  std::string ShownCaption;
};

class TOwnFormatFileTest : public ::testing::Test {
 protected:
  // The active data sets are globals that outlive a test, so leftovers are dropped before the host
  // is swapped.
  void SetUp() override {
    FreeActiveSeqData();
    FreeActiveDistData();
    FPrevious = SetDataFileOpenerHost(&Host);
  }
  void TearDown() override {
    // Host is a member of the fixture and dies with it, so the global pointer must go back to the
    // earlier host here.
    SetDataFileOpenerHost(FPrevious);
    FreeActiveSeqData();
    FreeActiveDistData();
  }
  // Reads with the caller's format: nucleotide data, missing X.
  bool ReadWithMissingX(const std::string& Path) {
    return ReadSequenceFile(Path, true, snNucleotide, snNoToken, 'X', '.', '-', false);
  }
  TEditorHost Host;
  TScopedRecordingDialogs Dialogs;

 private:
  IDataFileOpenerHost* FPrevious = nullptr;
};

TEST_F(TOwnFormatFileTest, TheCallersSymbolsStandInForAMissingFormatStatement) {
  // The reply has to be queued before the read, because the question comes up while the file is
  // being opened.
  Dialogs.PushReply(mrNo);  // not protein-coding
  ASSERT_TRUE(ReadWithMissingX(test::FixturePath("open_noformat.zov")));
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_EQ(D_InputSeqData->GetMissSym(), 'X');
  // The X in ninth place is accepted as a missing site and kept as written in the row.
  EXPECT_STREQ(D_InputSeqData->GetOtuInfos()->GetOtuInfo(0)->GetSequence(), "ACGTACGTXC");
  EXPECT_EQ(Host.DataTitle, "No format");
}

TEST_F(TOwnFormatFileTest, TheFilesFormatStatementWinsOverTheCallers) {
  // The same rows under a statement that keeps "?" as the missing symbol: X is no base then.
  std::string text = test::ReadFileBytes(test::FixturePath("open_noformat.zov"));
  // Goes in ahead of the first blank line: the leading line end closes the line before, and the
  // line end already there closes the statement. Without a blank line in the fixture, find gives
  // npos and insert throws.
  text.insert(text.find("\n\n"), "\n!Format DataType=DNA missing=?;");
  const std::string path = test::WriteScratch("with_format.zov", text);
  EXPECT_THROW(ReadWithMissingX(path), EZovaError);
  EXPECT_EQ(D_InputSeqData, nullptr);
  EXPECT_EQ(Host.Opened, path);
}

// A row that ends short is found only once the reader has moved past its
// line end: the message and the editor's caret both name the row's own line
// (the caret went one line lower), in the middle, last, without a final line
// end and before blank lines.
TEST_F(TOwnFormatFileTest, AShortRowOpensTheFileAtItsOwnLine) {
  const std::string Head = "#zova\n!Title Short;\n!Format DataType=DNA indel=- missing=? identical=.;\n\n";
  struct TCase {
    const char* Rows;
    int32_t Line;
  };
  for (const TCase& c : {TCase{"#Human   ACGTACGTAC\n#Chimp   ACGTACGT\n#Gorilla ACGAACGTAC\n", 6},
                         TCase{"#Human   ACGTACGTAC\n#Chimp   ACGTACGTAC\n#Gorilla ACGAACGT\n", 7},
                         TCase{"#Human   ACGTACGTAC\n#Chimp   ACGTACGTAC\n#Gorilla ACGAACGT", 7},
                         TCase{"#Human   ACGTACGTAC\n#Chimp   ACGTACGTAC\n#Gorilla ACGAACGT\n\n\n", 7}}) {
    const std::string path = test::WriteScratch("short_row.zov", Head + c.Rows);
    // The host lives through the whole loop and three cases in a row expect 7, so a line left from
    // the case before would hide a missing call.
    Host.OpenedLine = -2;
    // Stays empty if nothing is thrown, so the search below fails for that case and the loop still
    // goes on to the next.
    std::string Message;
    try {
      ReadSequenceFile(path, true, snNucleotide, snNoToken, '?', '.', '-', false);
    } catch (const EZovaError& e) {
      Message = e.what();
    }
    const std::string Want = "(in line " + std::to_string(c.Line) + ")";
    EXPECT_NE(Message.find(Want), std::string::npos) << c.Rows << ": " << Message;
    EXPECT_EQ(Host.Opened, path);
    EXPECT_EQ(Host.OpenedLine, c.Line) << c.Rows;
    EXPECT_EQ(D_InputSeqData, nullptr);
  }
}

// Both readers put the caret on the line their message names.
TEST_F(TOwnFormatFileTest, FaultsOpenTheFileAtTheirPosition) {
  const std::string seq = test::WriteScratch("bad_seq.zov", "#zova\n!Format DataType=DNA;\n#a ACGT\n#b AC!T\n");
  try {
    ReadSequenceFile(seq, true, snNucleotide, snNoToken, '?', '.', '-', false);
    // FAIL records the failure and returns from the test; it does not throw, so the handler below
    // is not entered.
    FAIL() << "no error";
  } catch (const EZovaError& e) {
    EXPECT_NE(std::string(e.what()).find("(in line 4)"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Host.Opened, seq);
  EXPECT_EQ(Host.OpenedLine, 4);

  const std::string dist =
      test::WriteScratch("bad_dist.zov", "#zova\n!Format DataType=distance;\n#A #B #C 0.1\n0.2 abc\n");
  try {
    ReadDistFile(dist, true, snDistance, snLowerMatrix);
    FAIL() << "no error";
  } catch (const EZovaError& e) {
    EXPECT_NE(std::string(e.what()).find("(in line 4)"), std::string::npos) << e.what();
  }
  // The line was already 4 after the sequence file, so it is the changed path that shows the
  // second call.
  EXPECT_EQ(Host.Opened, dist);
  EXPECT_EQ(Host.OpenedLine, 4);
  EXPECT_EQ(D_InputDistData, nullptr);
}

TEST_F(TOwnFormatFileTest, ALowerTriangleBecomesTheFullSquare) {
  ASSERT_TRUE(ReadDistFile(test::FixturePath("open_dist.zov"), true, snDistance, snLowerMatrix));
  ASSERT_NE(D_InputDistData, nullptr);
  const TD_InputDistdata& data = *D_InputDistData;
  ASSERT_EQ(data.GetNoOfTaxa(), 3);
  // The file gives 0.1, 0.2 and 0.3 for the pairs (1,0), (2,0) and (2,1); the reader must mirror
  // them and fill the diagonal with zero.
  const double expected[3][3] = {{0, 0.1, 0.2}, {0.1, 0, 0.3}, {0.2, 0.3, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(data.Distance(i, j), expected[i][j]) << i << "," << j;
  EXPECT_EQ(data.GetTaxaName(2), "C");
  EXPECT_EQ(Host.DataTitle, "Distances");
  EXPECT_EQ(Host.DataType, snDistance);
  // The explorer, its view state and the taxa-and-groups dialog, initialised
  // once the data set is active, then the explorer shown.
  EXPECT_EQ(Host.Windows,
            (std::vector<std::string>{"TaxaGpsDlg", "ViewState", "Explorer Z12: Distance Data Explorer (open_dist.zov)",
                                      "Initialize over the data", "Show"}));
  // Data read without explorers (a workflow step's distances for its next
  // step) get their explorer made and initialised, but not shown.
  Host.Windows.clear();
  // The distances of the first read are still active here, so this open runs over an existing data
  // set.
  ASSERT_TRUE(DoOpenDataFile(test::FixturePath("open_dist.zov"), false));
  EXPECT_EQ(Host.Windows,
            (std::vector<std::string>{"TaxaGpsDlg", "ViewState", "Explorer Z12: Distance Data Explorer (open_dist.zov)",
                                      "Initialize over the data"}));
}

// The host throws during initialisation, when the data is already active. The reader therefore has
// to undo the installation: the data is gone, freeing the explorers is the last window call and
// the title ends up empty.
TEST_F(TOwnFormatFileTest, AnExplorerThatFailsTakesTheDistanceDataWithIt) {
  Host.FailInitialize = true;
  EXPECT_THROW(ReadDistFile(test::FixturePath("open_dist.zov"), true, snDistance, snLowerMatrix), EZovaError);
  EXPECT_EQ(D_InputDistData, nullptr);
  EXPECT_EQ(Host.Windows.back(), "Free");
  EXPECT_EQ(Host.DataTitle, "");
}

TEST_F(TOwnFormatFileTest, TextInLinesIsReadAndFaultyTextIsShownAsSequenceData) {
  TStringList lines;
  for (const char* line : {"#zova", "!Format DataType=Protein;", "#a MKV", "#b MRV"}) lines.Add(line);
  // The caller says nucleotide, but the Format statement in the text says protein and decides.
  ASSERT_TRUE(ReadSequenceFile(lines, true, snNucleotide, snNoToken, '?', '.', '-', false));
  ASSERT_NE(D_InputSeqData, nullptr);
  EXPECT_TRUE(D_InputSeqData->GetIsAmino());

  TStringList bad;
  for (const char* line : {"#zova", "!Format DataType=Protein;", "#a MKV", "#b M"}) bad.Add(line);
  // Kept as an address, to show that the refused text leaves the very same object active rather
  // than an equal copy.
  TD_InputSeqData* before = D_InputSeqData;
  EXPECT_THROW(ReadSequenceFile(bad, true, snNucleotide, snNoToken, '?', '.', '-', false), EZovaError);
  EXPECT_EQ(D_InputSeqData, before);
  // Lines in memory have no path to open in the editor, so the text itself is shown, with its four
  // lines complete.
  EXPECT_EQ(Host.ShownCaption, "Sequence Data");
  EXPECT_EQ(Host.ShownLines, 4);
}

// Randomised corruption of the own-format fixtures, opened the whole way: each
// mutation ends in an installed data set or an error shown to the user, and
// a refused file leaves the active data in place.
TEST_F(TOwnFormatFileTest, CorruptedFilesEndInAResultOrAClearError) {
  // Rounds alternate between the two: even rounds corrupt the sequence file, odd ones the distance
  // file.
  const std::vector<std::string> seeds = {test::ReadFileBytes(test::FixturePath("open_dna.zov")),
                                          test::ReadFileBytes(test::FixturePath("open_dist.zov"))};
  const std::string alphabet = "#!;=[]{}\"ACGT?-.0123456789 \n\r\tX";
  // The fixed seed gives the same mutations on each run, so a failing round can be repeated.
  std::mt19937 rng(77);
  int accepted = 0;
  int refused = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string text = seeds[static_cast<size_t>(round) % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 3);
    // An erase can empty the text, and the remainder by a size of zero below would then be
    // undefined, so the edits stop there.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0:
          text[at] = alphabet[rng() % alphabet.size()];
          break;
        case 1:
          // The count may reach past the end; erase then removes just what is left.
          text.erase(at, 1 + rng() % 5);
          break;
        default:
          text.insert(at, 1, alphabet[rng() % alphabet.size()]);
          break;
      }
    }
    FreeActiveDistData();
    // Each round starts from a known sequence data set and no distance data, so a change can only
    // come from this round's file.
    auto kept = std::make_unique<TD_InputSeqData>();
    kept->AddTaxon("kept", "AC");
    kept->Initialize();
    SetActiveSeqData(std::move(kept));
    // Read from the global, since the unique pointer is empty after the move.
    TD_InputSeqData* before = D_InputSeqData;
    // Without this, an error dialog of an earlier round would satisfy the check for this one.
    Dialogs.Clear();
    const std::string path = test::WriteScratch("fuzz.zov", text);
    if (ProcessInputZovaFile(path, false)) {
      ++accepted;
      // A sequence file replaces the kept object, whereas a distance file leaves it alone and
      // fills the distance data freed above.
      ASSERT_TRUE(D_InputSeqData != before || D_InputDistData != nullptr);
    } else {
      ++refused;
      ASSERT_EQ(D_InputSeqData, before);
      bool error = false;
      for (const auto& d : Dialogs.Shown()) error = error || d.DlgType == TMsgDlgType::mtError;
      ASSERT_TRUE(error) << text;
    }
  }
  // If either count stayed at zero, the checks of that branch would never have run.
  EXPECT_GT(accepted, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace zova
