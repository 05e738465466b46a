// The matrix window in the running application over a real matrix: the
// p-distances of the woodmouse alignment, checked against ape's raw
// distances with pairwise deletion (tests/fixtures/results, made in R).

#include "app/matrix_demo.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QPointer>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/zova_application.h"
#include "common/private_files.h"
#include "common/string_list.h"
#include "main_window_fixture.h"
#include "platform/recording_dialogs.h"
#include "results/captions/shared_sentences.h"
#include "results/matrix/display_matrix.h"
#include "results/result_recorders.h"
#include "results/ui/display_matrix_dlg.h"
#include "scratch_dir.h"

namespace zova {
namespace {

// Opens the matrix window on the woodmouse alignment in a started application and checks its
// distances, standard errors, groups, summary and caption. The expected distances are read from a
// fixture into a map keyed by taxon names, so the comparison does not depend on the order in which
// the window holds the taxa. The dialog and result recorders are created before the window is
// opened, because the later checks read messages and pages from them.
class MatrixDemo : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() {
    // Set before the application starts, so that startup already sees the scratch folder; the 1
    // replaces a value inherited from the environment.
    setenv(UserDataDirEnvVar, (test::ScratchDir() / "zova_matrix_demo").c_str(), 1);
    StartApplication("test-matrix-demo");
  }
  static void TearDownTestSuite() { StopApplication(); }
};

// Ape's raw distances of the woodmouse pairs, by taxon names.
std::map<std::pair<std::string, std::string>, double> ApeRawDistances() {
  std::ifstream in(std::string(ZOVA_TEST_DATA_DIR) + "/results/woodmouse_raw_pairwise.txt");
  int n = 0;
  in >> n;
  std::vector<std::string> names(static_cast<size_t>(n));
  std::string group;
  for (auto& name : names) {
    in >> name;
    // Takes the rest of the line, so that the next read begins at the following name; the group
    // text is not used.
    std::getline(in, group);
  }
  std::map<std::pair<std::string, std::string>, double> d;
  int i = 0, j = 0;
  double v = 0;
  // The indices count from 0, as they go straight into names.
  while (in >> i >> j >> v) {
    d[{names[static_cast<size_t>(i)], names[static_cast<size_t>(j)]}] = v;
    // Stored in both orders, so a lookup succeeds whichever taxon comes first.
    d[{names[static_cast<size_t>(j)], names[static_cast<size_t>(i)]}] = v;
  }
  return d;
}

TEST_F(MatrixDemo, OpensTheWindowOverTheDistancesOfAnAlignment) {
  TScopedRecordingDialogs dialogs;
  test::TRecordingResultDisplay display;
  const std::string fasta = std::string(ZOVA_TEST_DATA_DIR) + "/app/woodmouse.fas";
  const std::string groups = test::ScratchDir() / "woodmouse_groups.txt";
  // The temporary stream is closed at the end of this statement, so the groups are on disk before
  // they are read.
  std::ofstream(groups) << "No305=north\nNo304=north\nNo306=south\n";
  InstallDataSubsetCaptionGenerator();  // as the application does at start
  QPointer<TDisplayMatrixDlg> w = RunMatrixDemo(fasta, groups);
  ASSERT_TRUE(w) << (dialogs.Shown().empty() ? "" : dialogs.Shown()[0].Msg);
  EXPECT_EQ(w->windowTitle().toStdString(), "Z12: Distance Explorer (woodmouse.fas)");
  TD_DisplayMatrix& m = *w->Data();
  ASSERT_EQ(m.NoOfTaxa(), 15);
  EXPECT_EQ(m.NoOfGps(), 2);
  EXPECT_FALSE(m.DistOnly());
  const auto ape = ApeRawDistances();
  // 105 pairs in two orders give 210 entries; an unreadable or short fixture stops here, before
  // at() could throw.
  ASSERT_EQ(ape.size(), 15u * 14u);
  for (int i = 1; i < 15; ++i)
    for (int j = 0; j < i; ++j) {
      // Starts as true, so the check passes only if the call clears it.
      bool invalid = true;
      const double d = m.GetNxNDistToDisplay(i, j, invalid);
      ASSERT_FALSE(invalid);
      EXPECT_NEAR(d, ape.at({m.GetTaxonName(i), m.GetTaxonName(j)}), 1e-12)
          << m.GetTaxonName(i) << "-" << m.GetTaxonName(j);
      // The analytical standard error of a proportion from the sites compared.
      const double se = m.GetNxNStdErrToDisplay(i, j, invalid);
      // For example, p = 0.02 over 965 sites gives sqrt(0.02 * 0.98 / 965), about 0.0045.
      EXPECT_GT(se, 0.0);
      EXPECT_LT(se, 0.01);
    }
  EXPECT_EQ(m.GetGpName(2), "south");
  // The summary travels with the data.
  w->ShowAnalysisSummaryAction->trigger();
  ASSERT_EQ(display.TextPages.size(), 1u);
  EXPECT_EQ(display.TextPages[0].Lines.back(), "No. of taxa = 15");
  // The caption describes the distances and the data.
  w->ShowCaptionAction->trigger();
  ASSERT_EQ(display.CaptionPages.size(), 1u) << (dialogs.Shown().empty() ? "" : dialogs.Shown()[0].Msg);
  const std::string& caption = display.CaptionPages[0].Html;
  for (const char* part :
       {"ZOVA 12: Estimates of Evolutionary Divergence between Sequences</p>",
        "The distances (between sequences) are shown. The estimates are in the units of the number of base "
        "differences per site.",
        "Estimates are shown below the diagonal",
        "The analytical procedure encompassed 15 nucleotide sequences with "
        "965 positions in the final dataset."})
    EXPECT_NE(caption.find(part), std::string::npos) << part << "\n" << caption;
  w->close();

  EXPECT_EQ(RunMatrixDemo(test::ScratchDir() / "none.fas", ""), nullptr);
  // A prefix test: the reason after the dash is left open.
  EXPECT_EQ(dialogs.Shown().back().Msg.rfind("Distance calculation failed - ", 0), 0u);
}

}  // namespace
}  // namespace zova
