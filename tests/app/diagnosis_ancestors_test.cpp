// The main window's step between the variant detail view and the ancestral
// analyses: the view's hook runs the main window's ancestral command, and
// the variant's site travels with the request through the dispatcher into
// the analysis's pack (the launchers here only record what reaches them).
#include <QAction>
#include <QTest>

#include "analysis/analysis_launchers.h"
#include "analysis/process_pack.h"
#include "main_window_fixture.h"
#include "mutation/ui/mutation_detail_view.h"

namespace zova {
void InstallAnalysisDispatch();

namespace {

struct TDiagnosisLaunch {
  TDistTreeDlgOption Kind;
  int32_t Site;
  bool Quenby;
};

class DiagnosisAncestors : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("diagnosis-ancestors"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    OpenMainWindow("diagnosis_ancestors");
    InstallAnalysisDispatch();
    for (const TAnalysisLauncher Launcher : {alSeqMLPhylogeny, alSeqParsimPhylogeny})
      RegisterLauncher(Launcher, [this](TDistTreeDlgOption Kind, TProcessPack& Pack) {
        Launches.push_back({Kind, Pack.QuenbySite, Pack.HasProcessType(ppQuenbyAncestInfer)});
      });
  }
  void TearDown() override {
    // The program's own launchers again.
    InstallAnalysisDispatch();
    CloseMainWindow();
  }
  std::vector<TDiagnosisLaunch> Launches;
};

TEST_F(DiagnosisAncestors, TheVariantsSiteReachesTheAncestralRunFromTheViewOnly) {
  ASSERT_TRUE(OpenWoodmouse());
  const TMutationAlignmentHooks& Hooks = MutationAlignmentHooks();
  ASSERT_TRUE(Hooks.InferAncestors);
  struct TCase {
    bool Ml;
    int32_t Site;
    TDistTreeDlgOption Kind;
  };
  for (const TCase& C : {TCase{true, 57, dtdoMLInferAncSeqQuenby}, TCase{false, 312, dtdoMPInferAncSeqQuenby}}) {
    SCOPED_TRACE(C.Ml ? "likelihood" : "parsimony");
    Launches.clear();
    FDialogs.PushReply(mrYes);  // the parsimony command asks to use the active data
    Hooks.InferAncestors(C.Ml, C.Site);
    ASSERT_EQ(Launches.size(), 1u) << (FDialogs.Shown().empty() ? "" : FDialogs.Shown().back().Msg);
    EXPECT_EQ(Launches[0].Kind, C.Kind);
    EXPECT_EQ(Launches[0].Site, C.Site);
    EXPECT_TRUE(Launches[0].Quenby);
    FDialogs.Clear();
  }
  // The menu's own command carries no site.
  Launches.clear();
  FDialogs.PushReply(mrYes);
  FForm->Action("AncestralSeqsMLAction")->trigger();
  ASSERT_EQ(Launches.size(), 1u) << (FDialogs.Shown().empty() ? "" : FDialogs.Shown().back().Msg);
  EXPECT_EQ(Launches[0].Site, -1);
  EXPECT_FALSE(Launches[0].Quenby);
}

}  // namespace
}  // namespace zova
