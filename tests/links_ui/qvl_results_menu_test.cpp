// The results menu of a finished Ophrix run: its results in kind order, then
// saving and clearing; a click names the run by its Id, not by a position.

#include "links/ui/qvl_results_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <filesystem>
#include <fstream>

#include "links/qvl_linker.h"
#include "scratch_dir.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// A separator would appear as an empty caption, so comparing the whole list also shows that the
// menu has none.
QStringList Captions(QMenu* M) {
  QStringList C;
  for (QAction* A : M->actions()) C << A->text();
  return C;
}

TEST(QvlResultsMenu, ResultsThenSaveAndClearEachNamingItsRun) {
  test::TTempDir Dir;
  fs::create_directories(Dir / "root");
  fs::create_directories(Dir / "genes");
  std::ofstream(Dir / "genes/g1.fas") << ">a\nACGT\n>b\nACGA\n";
  TQvlLinker Done;
  Done.SetExecutablePath(std::string(ZOVA_TEST_DATA_DIR) + "/links/quorvel_standin.sh");
  Done.RootDir = Dir / "root";
  Done.TargetNodeName = "CladeA";
  Done.NewickText = "(a,b);";
  // Creates the run's folders. It has to come before the preparer, which is given InputDir() as
  // the target of its copies.
  ASSERT_TRUE(Done.InitializeQvlExecutionDir());
  Done.InputPreparer = std::make_unique<TCopyFastaFiles>(Dir / "genes", Done.InputDir());
  // Runs on this thread and returns when the run is over, so its results can be checked at once.
  Done.Execute();
  ASSERT_TRUE(Done.Succeeded()) << Done.Log().Text();

  QWidget Owner;
  uint64_t ClickedId = 0;
  std::string Clicked;
  QMenu* M = BuildQvlResultsPopupMenu(Done, &Owner, [&](uint64_t Id, const std::string& C) {
    ClickedId = Id;
    Clicked = C;
  });
  EXPECT_EQ(Captions(M),
            (QStringList{"Model Grid (Gene Contribution Weights - Graphical)",
                         "Model Grid (Gene Contribution Weights - Textual)", "PSS (Position Sparsity Score)",
                         "SPS-SPP (Species Prediction Score and Probability)", "GSS (Group Sparsity Score)",
                         "Ophrix Run Log", "Save Results to File System...", "Clear Results"}));
  // The tooltip names the result together with the clade, here CladeA.
  EXPECT_EQ(M->actions()[2]->toolTip(), "PSS_CladeA_summary");
  // trigger() fires the action without the menu being shown. The callback has to receive the Id of
  // the run the menu was built for.
  M->actions().last()->trigger();
  EXPECT_EQ(ClickedId, Done.Id());
  EXPECT_EQ(Clicked, "Clear Results");

  // This link was not run and has no results, which leaves only the two closing actions. It still
  // has an Id of its own.
  TQvlLinker Empty;
  EXPECT_NE(Empty.Id(), Done.Id());
  QMenu* E = BuildQvlResultsPopupMenu(Empty, &Owner, [](uint64_t, const std::string&) {});
  EXPECT_EQ(Captions(E), (QStringList{"Save Results to File System...", "Clear Results"}));
}

}  // namespace
}  // namespace zova
