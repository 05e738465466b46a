// The main window's Find Gene Duplications command in the running program:
// the wizard opens from the menu command, a rooted gene tree read from a
// file goes through the species step, and the duplications open in a Tree
// Explorer made by the program's own result display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>

#include "analysis/analysis_info.h"
#include "app/zova_form.h"
#include "genedups/ui/gd_wizard_form.h"
#include "genedups/ui/taxon_species_dlg.h"
#include "main_window_fixture.h"
#include "platform/file_dialogs.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_list.h"

namespace zova {
namespace {

class GeneDupsCommand : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("genedups"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override { OpenMainWindow("zova_genedups_" + std::to_string(getpid())); }
  void TearDown() override { CloseMainWindow(); }
  static void Screenshot(QWidget* Window, const char* Name) {
    if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR")) {
      QTest::qWait(150);
      Window->grab().save(QString::fromStdString(std::string(dir) + "/" + Name + ".png"));
    }
  }
  template <class T>
  static T* Shown() {
    for (QWidget* W : QApplication::topLevelWidgets())
      if (auto* t = qobject_cast<T*>(W); t && t->isVisible()) return t;
    return nullptr;
  }
};

TEST_F(GeneDupsCommand, OpensTheWizardAndShowsTheDuplicationsInATreeExplorer) {
  test::TTempDir Dir;
  const std::string Gene = Dir / "gene.nwk";
  std::ofstream(Gene) << "((human1,mouse1),(human2,(mouse2,rat1)));\n";
  TScopedRecordingFileDialogs Files;
  Files.PushAnswer(Gene);

  FForm->Action("GeneDupsAction")->trigger();
  auto* Wizard = Shown<TGDWizardForm>();
  ASSERT_NE(Wizard, nullptr);
  EXPECT_EQ(Wizard->ProcessStep(), gdpsLoadGeneTree);
  Wizard->LoadGeneTreeActionExecute();
  ASSERT_EQ(Wizard->ProcessStep(), gdpsMapSpecies);
  // The species come from a map file in the dialog.
  const std::string MapFile = Dir / "map.txt";
  std::ofstream(MapFile) << "human1=human\nhuman2=human\nmouse1=mouse\nmouse2=mouse\nrat1=rat\n";
  QTimer::singleShot(0, [MapFile] {
    if (auto* Dlg = qobject_cast<TSpeciesMapDlg*>(QApplication::activeModalWidget())) {
      Dlg->ImportFromFile(QString::fromStdString(MapFile));
      Dlg->SaveAndClose();
    }
  });
  Wizard->MapSpeciesActionExecute();
  ASSERT_EQ(Wizard->ProcessStep(), gdpsLoadSpeciesTree);
  Screenshot(FForm.get(), "gd_main_window_wizard");
  Screenshot(Wizard, "gd_main_wizard_species_step");
  Wizard->SkipSpTreeBtnClick();
  ASSERT_EQ(Wizard->ProcessStep(), gdpsLaunchAnalysis);
  Wizard->InferGeneDupsActionExecute();
  TTreeViewForm* Result = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (Result = Shown<TTreeViewForm>()) != nullptr; }, 10000));
  for (const TRecordedDialog& D : FDialogs.Shown()) ADD_FAILURE() << D.Msg;
  // Species overlap: (mouse2,rat1) none; (human2,(mouse2,rat1)) none; the
  // root's sides share human and mouse; (human1,mouse1) none.
  EXPECT_EQ(Result->Model().AnalysisInfo()->NumGeneDups(), 1);
  EXPECT_TRUE(Result->Model().AnalysisInfo()->IsGeneDupsTree());
  Screenshot(Result, "gd_main_result_tree");
  Result->CloseConfirmed = true;
  Result->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace zova
