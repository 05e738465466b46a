// The tumour window's rules without a window: grid texts and bars, the
// page tree, the read coverage answer, the options dialog's state, the
// option texts and the saved result files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/errors.h"
#include "scratch_dir.h"
#include "tumour/clone_data_parsers.h"
#include "tumour/tumivar_inference.h"
#include "tumour/tumivar_window_rules.h"
#include "zova_test_paths.h"

namespace zova {
namespace {

// The writer's words for a full disk: the system's, or its own advice.
bool SaveSaysDiskFull(const std::string& Text) {
  return Text.find("No space left on device") != std::string::npos || Text.find("disk is full") != std::string::npos;
}

TTumorSampleProfileList TwoSamples() {
  TTumorSampleProfileList list;
  // Indexed by sample, read count, then reference and alternative. The alternative shares are 3/10
  // = 0.3 and 0 for T1, and 11/1000 = 0.011 and 1/100 = 0.01 for T2, which puts values on both
  // sides of the bar limit and exactly on it.
  const int32_t counts[2][2][2] = {{{7, 3}, {12345, 0}}, {{989, 11}, {99, 1}}};
  for (int32_t t = 0; t < 2; ++t) {
    auto p = std::make_unique<TTumorSampleProfile>();
    p->SetName("T" + std::to_string(t + 1));
    for (int32_t s = 0; s < 2; ++s) {
      auto rc = std::make_unique<TReadCount>();
      rc->RefCount = counts[t][s][0];
      rc->AltCount = counts[t][s][1];
      p->Add(std::move(rc));
    }
    list.Add(std::move(p));
  }
  return list;
}

TEST(TumivarWindowRules, GridTextsAndBars) {
  const TTumorSampleProfileList p = TwoSamples();
  // One column of row numbers plus two per sample gives 1 + 2 * 2 = 5; with percentages it is 1 +
  // 2 = 3. The rows are a header and two read counts.
  EXPECT_EQ(ReadCountsGridSize(&p, true).Cols, 5);
  EXPECT_EQ(ReadCountsGridSize(&p, false).Cols, 3);
  EXPECT_EQ(ReadCountsGridSize(&p, true).Rows, 3);
  EXPECT_EQ(ReadCountsGridSize(nullptr, true).Rows, 0);
  // Two samples, two read counts: the status line counts the data cells.
  EXPECT_EQ(ReadCountsStatusText(&p, true), "Columns: 4, Rows: 2, ShowCounts: True");
  EXPECT_EQ(ReadCountsStatusText(&p, false), "Columns: 2, Rows: 2, ShowCounts: False");
  EXPECT_EQ(ReadCountsStatusText(nullptr, true), "Columns: 0, Rows: 0, ShowCounts: True");
  // Column 0 holds row numbers and row 0 the titles, so their shared corner is blank. Counts are
  // padded on the left to four characters but not cut, as 12345 shows. A percentage is the
  // alternative count over the sum of both: 11 / (989 + 11) gives 1.10%.
  struct {
    bool Counts;
    int32_t Col, Row;
    const char* Text;
  } cases[] = {
      {true, 0, 0, ""},      {true, 0, 2, "2"},        {true, 3, 0, "T2:ref"}, {true, 4, 0, "T2:alt"},
      {true, 1, 1, "   7"},  {true, 1, 2, "12345"},    {false, 2, 0, "T2"},    {false, 1, 1, "30.00%"},
      {false, 2, 1, "1.10%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Col << "," << c.Row);
    EXPECT_EQ(ReadCountsCellText(p, c.Counts, c.Col, c.Row), c.Text);
  }
  // Bars: only in the alternative column, and only above 0.01 (0.011 draws one, 0.01 does not).
  EXPECT_EQ(ReadCountsBarPercent(p, true, 1, 1), std::nullopt);
  EXPECT_EQ(ReadCountsBarPercent(p, true, 2, 1), 30);
  EXPECT_EQ(ReadCountsBarPercent(p, true, 4, 1), 1);
  EXPECT_EQ(ReadCountsBarPercent(p, false, 2, 2), std::nullopt);
  // Row 0 holds titles, so it has no bar even in a column that can draw them.
  EXPECT_EQ(ReadCountsBarPercent(p, false, 2, 0), std::nullopt);

  // For the same cell only the third number grows with the percentage, from 5 to 47; the other
  // three stay put.
  EXPECT_EQ(GetProgressRect({0, 0, 100, 20}, 5), (TCellRect{3, 4, 5, 16}));
  EXPECT_EQ(GetProgressRect({0, 0, 100, 20}, 50), (TCellRect{3, 4, 47, 16}));
}

TEST(TumivarWindowRules, PageTreeReadCoverageAndDialogState) {
  EXPECT_FALSE(EnableDisableTreeNodes({}).Clones);
  // Loaded data alone opens the clone and profile pages; the tree page stays shut until there are
  // results.
  const TTumivarTreeState loaded = EnableDisableTreeNodes({2, 0, 0, 0, false, false});
  EXPECT_TRUE(loaded.Clones);
  EXPECT_TRUE(loaded.TumorProfiles);
  EXPECT_FALSE(loaded.CloneTree);
  const TTumivarTreeState results = EnableDisableTreeNodes({2, 0, 8, 2, true, true});
  EXPECT_TRUE(results.CloneAlignment && results.ClonalComposition && results.CloneTree && results.ReadCoverage);

  // "3e10" is a valid number but lies above 2147483647, and "0" lies below 1, so both fail on
  // range rather than on syntax.
  for (const char* bad : {"0", "abc", "3e10", ""}) EXPECT_EQ(ParseReadCoverage(bad), std::nullopt) << bad;
  EXPECT_EQ(ParseReadCoverage("20"), 20.0);
  EXPECT_EQ(ReadCoverageRangeMessage(), "Read coverage must be a numeric value between 1 and 2147483647");

  // The page selected on showing need not be the current one passed in: Ccf moves 0 to 2 and Cnv
  // moves 1 to 0, while Prototyper stays on 0.
  struct {
    bool Prototyper, Cnv, Ccf;
    int32_t Current;
    TTumivarDialogState Expected;
  } cases[] = {
      {false, false, false, 0, {false, false, false, 1, false}},
      {false, true, false, 1, {true, true, false, 0, false}},
      {false, false, true, 0, {false, false, true, 2, true}},
      {true, false, false, 0, {true, true, true, 0, false}},
  };
  for (const auto& c : cases) {
    const TTumivarDialogState s = TumivarDialogStateOnShow(c.Prototyper, c.Cnv, c.Ccf, c.Current);
    EXPECT_EQ(s.CnvEnabled, c.Expected.CnvEnabled);
    EXPECT_EQ(s.SnvEnabled, c.Expected.SnvEnabled);
    EXPECT_EQ(s.CcfEnabled, c.Expected.CcfEnabled);
    EXPECT_EQ(s.Selected, c.Expected.Selected);
    EXPECT_EQ(s.ReadCoverageEnabled, c.Expected.ReadCoverageEnabled);
  }
  EXPECT_EQ(OptionBText(5, 3, false), "5,3,Off");
  EXPECT_EQ(OptionCDText(false, 5), "Off,5");
}

TEST(TumivarWindowRules, SavingWritesTheResultFilesBesideTheChosenName) {
  TDefaultCloneDataParser parser;
  parser.SetInputDataFile(std::string(ZOVA_TEST_DATA_DIR) + "/tumour/clone_mixture_read_counts.txt");
  std::string msg;
  ASSERT_TRUE(parser.Parse(msg)) << msg;
  // Held in a local variable so that the profiles outlive Run(), whether or not the inference
  // copies them.
  const auto profiles = parser.GetTumorSampleProfiles();
  test::TTempDir dir;
  TTumivarInference run(*profiles, TTumivarOptions(), {}, dir.Path().string());
  const TTumivarResult result = run.Run();
  // The chosen name serves only as a stem: ".txt" is dropped and each result adds its own ending,
  // so no file of the chosen name itself appears.
  const auto written = SaveTumivarResults(dir / "data-results.txt", result);
  EXPECT_EQ(written, (std::vector<std::string>{dir / "data-results-frequencies.txt", dir / "data-results-clones.fas",
                                               dir / "data-results-clone-tree.nwk"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "data-results.txt"));
  // The frequency file reads back as a clone frequency table of the same values.
  std::string text;
  {
    std::ifstream in(dir / "data-results-frequencies.txt");
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  // The frequency parser insists on a header that begins with "Tumor", so the first 9 characters
  // of the saved text are replaced by that word. If the saved header's opening changes length,
  // this offset must change with it.
  std::ofstream(dir / "f.txt") << "Tumor" << text.substr(9);
  TCloneFrequencyParser back;
  back.SetInputDataFile(dir / "f.txt");
  ASSERT_TRUE(back.Parse(msg)) << msg;
  // Equality is judged on the text form, so it reaches only as far as the digits AsText prints.
  EXPECT_EQ(back.GetCloneFrequenciesList()->AsText(), result.Frequencies->AsText());
}

// A disk that refuses the data stops the save with the file and the reason,
// before any later result file is touched; the files of an earlier save are
// named as existing so that the window can ask before they go.
TEST(TumivarWindowRules, ASaveTheDiskRefusesIsReportedAndTouchesNoLaterFile) {
  TDefaultCloneDataParser parser;
  parser.SetInputDataFile(std::string(ZOVA_TEST_DATA_DIR) + "/tumour/clone_mixture_read_counts.txt");
  std::string msg;
  ASSERT_TRUE(parser.Parse(msg)) << msg;
  const auto profiles = parser.GetTumorSampleProfiles();
  // The run gets a directory of its own, so its working files can't be mistaken for saved results
  // in dir.
  test::TTempDir dir, runDir;
  TTumivarInference run(*profiles, TTumivarOptions(), {}, runDir.Path().string());
  const TTumivarResult result = run.Run();
  const std::string base = dir / "data-results.txt";
  EXPECT_TRUE(ExistingTumivarResultFiles(base, result).empty());
  // On Linux /dev/full can be opened for writing, but the data written to it fails with "No space
  // left on device". Such an error may surface only when buffered data is flushed, so a save has
  // to check the stream after that too. The link also counts as an existing file below.
  std::filesystem::create_symlink("/dev/full", dir / "data-results-frequencies.txt");
  const std::string earlier(5000, 'A');
  std::ofstream(dir / "data-results-clones.fas", std::ios::binary) << earlier;
  // The clone tree is left out because nothing by that name exists yet.
  EXPECT_EQ(ExistingTumivarResultFiles(base, result),
            (std::vector<std::string>{dir / "data-results-frequencies.txt", dir / "data-results-clones.fas"}));
  try {
    SaveTumivarResults(base, result);
    // ADD_FAILURE records the failure without leaving the test, so the checks on the later files
    // still run.
    ADD_FAILURE() << "a refused write passed for a save";
  } catch (const EFileError& e) {
    EXPECT_NE(std::string(e.what()).find("data-results-frequencies.txt"), std::string::npos) << e.what();
    EXPECT_TRUE(SaveSaysDiskFull(e.what())) << e.what();
  }
  std::ifstream in(dir / "data-results-clones.fas", std::ios::binary);
  std::stringstream kept;
  kept << in.rdbuf();
  // Merely opening this file for writing would have emptied it, so the 5000 characters survive
  // only if the save stops before reaching it.
  EXPECT_EQ(kept.str(), earlier);
  EXPECT_FALSE(std::filesystem::exists(dir / "data-results-clone-tree.nwk"));
}

}  // namespace
}  // namespace zova
