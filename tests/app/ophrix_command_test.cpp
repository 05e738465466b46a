// Ophrix in the running program: the main window's command opens the
// shipped example tree in a Tree Explorer, Launch Ophrix on a clade opens
// the settings, a run with the kept Quorvel stand-in on the example's gene
// alignments puts its results on the tray, and "Clear Results" keeps the
// run while the user keeps its results (Cancel) and lets it go on Discard.
// Under ZOVA_SCREENSHOT_DIR the windows are pictured on the way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "browser/ui/browser_setup.h"
#include "common/private_files.h"
#include "common/string_list.h"
#include "links/ophrix_example_files.h"
#include "links/qvl_linker.h"
#include "links/ui/qvl_options_dlg.h"
#include "links/ui/qvl_results_host.h"
#include "main_window_fixture.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/ui/tree_view_form.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

class OphrixCommand : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() {
    // The model grid shows in a browser window: the framework is set up
    // before the application, as the program does.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    PrepareBrowserFramework();
    StartApplication("ophrix", /*KeepForBrowser=*/true);
  }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override { OpenMainWindow("zova_ophrix_" + std::to_string(getpid())); }
  void TearDown() override {
    SetQvlExePathOverride("");
    CloseMainWindow();
  }
  static void Screenshot(QWidget* Window, const char* Name) {
    if (const char* dir = std::getenv("ZOVA_SCREENSHOT_DIR")) {
      QTest::qWait(300);
      Window->grab().save(QString::fromStdString(std::string(dir) + "/" + Name + ".png"));
    }
  }
};

TEST_F(OphrixCommand, AnExampleRunIsOfferedOnTheTrayAndClearedOnlyWhenLetGo) {
  // The shipped example unpacks with its tree and gene alignments.
  test::TTempDir Examples;
  auto Unpack = std::make_unique<TOphrixExampleFiles>(Examples.Path());
  Unpack->Start();
  Unpack->WaitFor();
  ASSERT_TRUE(Unpack->IsSuccess) << Unpack->Message;
  const std::string Tree = OphrixExampleMarker(Examples.Path());
  const std::string Genes = fs::path(Tree).parent_path() / "gene_alignments";
  ASSERT_TRUE(fs::is_directory(Genes));

  FForm->FileDialogHook = [Tree](const TFileDialogRequest&) { return Tree; };
  FForm->Action("OphrixAction")->trigger();
  auto* Explorer = WaitForWindow<TTreeViewForm>(10000);
  ASSERT_NE(Explorer, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FDialogs.Shown().empty(); }, 5000));
  EXPECT_NE(FDialogs.Shown().back().Msg.find("\"Launch Ophrix\""), std::string::npos);
  FDialogs.Clear();

  // The Saccharomyces clade of the example tree.
  TTreeBox& T = *Explorer->Tree();
  TStringList Clade;
  for (const char* Name : {"Scer", "Spar", "Smik", "Skud", "Sbay"}) Clade.Add(Name);
  const int32_t Node = T.FindMRCA(Clade);
  ASSERT_GT(Node, T.NoOfOTUs());
  T.FocusOnNode(Node);
  // The node's menu offers the command the message names, also once the
  // window's idle update has run.
  Explorer->TreeActionListUpdate(true);
  QAction* Launch = Explorer->Action("OphrixAction");
  EXPECT_TRUE(Launch->isEnabled());
  EXPECT_TRUE(Launch->isVisible());
  auto* Popup = Explorer->findChild<QMenu*>("TreePopupMenu");
  ASSERT_NE(Popup, nullptr);
  EXPECT_TRUE(Popup->actions().contains(Launch));
  Launch->trigger();
  TQvlOptionsDlg* Settings = QvlOptionsDlg();
  ASSERT_NE(Settings, nullptr) << (FDialogs.Shown().empty() ? "" : FDialogs.Shown().back().Msg);
  EXPECT_EQ(Settings->CladeSize, 5);
  SetQvlExePathOverride(std::string(ZOVA_TEST_DATA_DIR) + "/links/quorvel_standin.sh");
  Settings->OphFastaDirectoryEdit->setText(QString::fromStdString(Genes));
  Settings->OphDnaCheckBox->setChecked(true);
  Screenshot(Settings, "ophrix_settings");
  Settings->LaunchBtn->click();
  ASSERT_TRUE(QTest::qWaitFor([] { return QvlAppLinksList().Count() == 1; }, 30000))
      << (FDialogs.Shown().empty() ? "" : FDialogs.Shown().back().Msg);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FDialogs.Shown().empty(); }, 5000));
  // The grid shows without a complaint on the way.
  ASSERT_EQ(FDialogs.Shown().size(), 1u) << FDialogs.Shown()[0].Msg;
  EXPECT_EQ(FDialogs.Shown().back().Msg.rfind("Displayed is the Ophrix Model-grid.", 0), 0u)
      << FDialogs.Shown().back().Msg;
  TQvlLinker* Link = QvlAppLinksList().At(0);
  const uint64_t LinkId = Link->Id();
  EXPECT_EQ(Link->NumFiles(), 12);
  EXPECT_EQ(Link->ResultsFiles().size(), 6u);
  Screenshot(FForm.get(), "ophrix_main_window_tray");
  QWidget* Grid = QvlGridViewerOf(LinkId);
  ASSERT_NE(Grid, nullptr);
  EXPECT_TRUE(Grid->isVisible());
  Screenshot(Grid, "ophrix_model_grid");
  Screenshot(Explorer, "ophrix_tree_explorer");

  auto* Menu = FForm->findChild<QMenu*>("QvlResultsMenu");
  ASSERT_NE(Menu, nullptr);
  auto Item = [Menu](const char* Caption) -> QAction* {
    for (QAction* A : Menu->actions())
      if (A->text() == QString::fromLatin1(Caption)) return A;
    return nullptr;
  };
  ASSERT_NE(Item("Clear Results"), nullptr);
  // Cancel keeps the run and its results: the menu still works.
  FDialogs.Clear();
  FDialogs.PushReply(mrCancel);
  Item("Clear Results")->trigger();
  ASSERT_EQ(QvlAppLinksList().Count(), 1);
  EXPECT_TRUE(fs::exists(QvlAppLinksList().At(0)->GetGridImageFile()));
  FDialogs.Clear();
  Item("PSS (Position Sparsity Score)")->trigger();
  EXPECT_TRUE(FDialogs.Shown().empty()) << FDialogs.Shown()[0].Msg;
  // Discard lets it go with its tray button and its files.
  const std::string Out = QvlAppLinksList().At(0)->OutputDir();
  FDialogs.PushReply(mrNo);
  Item("Clear Results")->trigger();
  EXPECT_EQ(QvlAppLinksList().Count(), 0);
  EXPECT_FALSE(fs::exists(Out));
  EXPECT_EQ(QvlGridViewerOf(LinkId), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FForm->findChild<QMenu*>("QvlResultsMenu"), nullptr);
  Explorer->CloseConfirmed = true;
  Explorer->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace zova
