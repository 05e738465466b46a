// The outside-tool wizard walked by clicks: woodmouse, no tree, IQ-TREE 2
// tree inference with the grid's HKY, seed 1, one thread. Its result equals
// a run by hand with those arguments (tests/fixtures/links/iqtree). Skips
// without iqtree2. A picture for a look under Xvfb (not run by default):
//   ZOVA_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/launch_ui/test_launch_ui
//     --gtest_also_run_disabled_tests --gtest_filter='*WizardScreenshot*'
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <sstream>

#include "launch/launch_test_support.h"
#include "launch/ui/analysis_wizard_form.h"
#include "links/iqtree_wizard_rules.h"
#include "links/ui/app_options_dlg.h"
#include "links/ui/options_grid_frame.h"
#include "platform/child_process.h"
#include "trees/tree_compare.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

class AnalysisWizardWalk : public test::LaunchTest {
 protected:
  std::unique_ptr<TAnalysisWizardForm> MakeForm(bool ModelSelection) {
    auto wizard = std::make_unique<TAnalysisWizard>();
    wizard->IsModelSelection = ModelSelection;
    wizard->IsTreeSearch = !ModelSelection;
    wizard->UsrOperation = ModelSelection ? dtdoMLModelTestIQTree : dtdoMLIQTree;
    wizard->Pack.AddProcessType(ppInfer);
    wizard->Pack.AddProcessType(ppMLIQTree);
    wizard->ActivateData = [] { return D_InputSeqData != nullptr; };
    return std::make_unique<TAnalysisWizardForm>(std::move(wizard));
  }
};

TEST_F(AnalysisWizardWalk, TreeInferenceOnWoodmouseEqualsARunByHand) {
  if (FindExecutable("iqtree2").empty()) GTEST_SKIP() << "iqtree2 is not installed";
  LoadWoodmouse();
  auto form = MakeForm(false);
  form->InitForm(true);
  EXPECT_EQ(form->CurrentStep(), ttpsLoadTree);
  EXPECT_FALSE(form->AnalysisOptionsBtn->isEnabled());
  QTest::mouseClick(form->SkipTreeBtn, Qt::LeftButton);
  EXPECT_EQ(form->CurrentStep(), ttpsDoSettings);
  Dialog->SetScript([](TAnalysisPrefs& P) { return test::ApplyChoices(P, {}); });
  int shown = 0;
  form->Wizard().ShowOptions = [&](TAppOptions& D) {
    ++shown;
    TOptionsGridModel& g = D.Frame().Model();
    for (const char* row : {"DNA model", "Specify a seed for the run (-seed)", "Number of Threads"})
      g.GetSetting(row)->SetIsChecked(true);
    static_cast<TIntegerAnalysisSetting*>(g.GetSetting("Specify a seed for the run (-seed)"))->SetIntValue(1);
    static_cast<TIntegerAnalysisSetting*>(g.GetSetting("Number of Threads"))->SetIntValue(1);
    return mrOk;
  };
  QTest::mouseClick(form->AnalysisOptionsBtn, Qt::LeftButton);
  ASSERT_EQ(form->CurrentStep(), ttpsLaunchAnalysis) << ::testing::PrintToString(Messages());
  EXPECT_EQ(shown, 1);
  QTest::mouseClick(form->LaunchBtn, Qt::LeftButton);
  WaitUntil([&] { return !Recorder.Trees.empty() || !Dialogs.Shown().empty(); }, 60000);
  ASSERT_EQ(Recorder.Trees.size(), 1u) << ::testing::PrintToString(Messages());
  ASSERT_GE(IQTreeAppLinksList().Count(), 1);
  // The run is offered in the tray; its tree and likelihood are the hand run's.
  const std::string fixtures = std::string(ZOVA_TEST_DATA_DIR) + "/links/iqtree/";
  double hand = 0;
  std::ifstream(fixtures + "woodmouse_hky_lnl.txt") >> hand;
  std::string handNewick;
  std::getline(std::ifstream(fixtures + "woodmouse_hky.treefile"), handNewick);
  const TTreeList& ours = *Recorder.Trees[0].Info->MyOriTreeList;
  TStringList names;
  for (int32_t i = 0; i < ours.NoOfOTUs(); ++i) names.Add(ours.GetOTUName(i));
  TTreeList theirs;
  ASSERT_TRUE(theirs.ImportFromNewick(handNewick, &names));
  TRobinsonFouldsMetric rf;
  EXPECT_EQ(rf.Compute_RF_Distance(*ours[0], *theirs[0]), 0.0);
  // The newest run is the last one added.
  const TIQTreeLink& link = *IQTreeAppLinksList().At(IQTreeAppLinksList().Count() - 1);
  double lnl = 0;
  std::istringstream(link.LogLikelihoodStr()) >> lnl;
  EXPECT_NEAR(lnl, hand, 1e-3);
  EXPECT_TRUE(link.FIsTreeSearch);
  // The tree window finds its run for its IQ-TREE menu.
  EXPECT_EQ(IQTreeLinkIdOf(Recorder.Trees[0].Info.get()), link.Id());
  EXPECT_EQ(fs::path(link.TreeFile()).extension(), ".nwk");
  // The progress window is hidden once the run has ended (its descriptor went on to the tree window).
  ASSERT_FALSE(Views.empty());
  EXPECT_FALSE(Views.back()->Visible);
  IQTreeAppLinksList().Clear();
}

TEST_F(AnalysisWizardWalk, ResetAndRefusedSettingsStayAtTheirSteps) {
  LoadWoodmouse();
  auto form = MakeForm(true);
  form->InitForm(true);
  QTest::mouseClick(form->SkipTreeBtn, Qt::LeftButton);
  // The user cancels the preferences: the wizard stays at the settings step.
  Dialog->SetScript([](TAnalysisPrefs&) { return mrCancel; });
  QTest::mouseClick(form->AnalysisOptionsBtn, Qt::LeftButton);
  EXPECT_EQ(form->CurrentStep(), ttpsDoSettings);
  EXPECT_TRUE(form->AnalysisOptionsBtn->isEnabled());
  QTest::mouseClick(form->ResetBtn, Qt::LeftButton);
  EXPECT_EQ(form->CurrentStep(), ttpsLoadTree);
}

TEST_F(AnalysisWizardWalk, DISABLED_WizardScreenshot) {
  const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR");
  if (!dir) GTEST_SKIP() << "ZOVA_SCREENSHOT_DIR not set";
  LoadWoodmouse();
  auto form = MakeForm(false);
  form->InitForm(true);
  QTest::mouseClick(form->SkipTreeBtn, Qt::LeftButton);
  form->show();
  QTest::qWait(300);
  form->grab().save(QString::fromUtf8(dir) + QStringLiteral("/iqtree_wizard.png"));
}

}  // namespace
}  // namespace zova
