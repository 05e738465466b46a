// Help in every window: F1 (and the window's Help command where it has one)
// opens a page of the manual that exists and whose heading names the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>

#include "alignment/ui/align_edit_main_form.h"
#include "app/main_window_fixture.h"
#include "browser/help_context.h"
#include "divtime/ui/calibration_dlg.h"
#include "editor/ui/editor_form.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/seq_explorer_install_host.h"
#include "genedups/ui/gd_wizard_form.h"
#include "mutation/ui/mutation_detail_view.h"
#include "mutation/ui/mutation_explorer_form.h"
#include "platform/dialogs.h"
#include "results/ui/display_matrix_dlg.h"
#include "timewizard/ui/divizezo_wizard_form.h"
#include "traces/ui/trace_edit_form.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "tumour/ui/tumivar_main_form.h"
#include "workflow/ui/workflow_form.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// The headings (h1, h2) of the manual page of Topic; empty when the page is missing.
std::string PageHeadings(const std::string& Topic) {
  std::ifstream in(fs::path(ZOVA_MANUAL_DIR) / HelpTopicToPath(Topic), std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  std::string headings;
  const std::regex heading(R"(<h[12][^>]*>([^<]*)</h[12]>)", std::regex::icase);
  for (auto m = std::sregex_iterator(text.begin(), text.end(), heading); m != std::sregex_iterator(); ++m)
    headings += (*m)[1].str() + "|";
  return headings;
}

class WindowHelp : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() { StartApplication("windowhelp"); }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    FPrevMap = SetHelpContextMap([](int32_t Context) { return HelpContextTopic(Context); });
    OpenMainWindow("zova_windowhelp_" + std::to_string(getpid()));
  }
  void TearDown() override {
    CloseMainWindow();
    SetHelpContextMap(FPrevMap);
  }

  // The topics opened by Press in Window, shown and active.
  std::vector<std::string> TopicsOpenedBy(QWidget* Window, const std::function<void()>& Press) {
    Window->show();
    Window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Window));
    FDialogs.Clear();
    Press();
    std::vector<std::string> topics;
    for (const auto& d : FDialogs.Shown()) {
      if (d.Kind == TRecordedDialog::TKind::HelpKeyword) topics.push_back(d.Msg);
      if (d.Kind == TRecordedDialog::TKind::HelpContext) topics.push_back(HelpContextTopic(d.HelpCtx));
    }
    return topics;
  }

  void ExpectF1OpensPageNaming(QWidget* Window, const std::string& Name) {
    SCOPED_TRACE(Name);
    const auto topics = TopicsOpenedBy(Window, [Window] { QTest::keyClick(Window, Qt::Key_F1); });
    ASSERT_EQ(topics.size(), 1u);
    const std::string headings = PageHeadings(topics[0]);
    EXPECT_NE(headings.find(Name), std::string::npos) << topics[0] << ": " << headings;
  }

  THelpContextMap FPrevMap = nullptr;
};

TEST_F(WindowHelp, F1InEachWindowOpensAPageAboutThatWindow) {
  struct TCase {
    std::function<QWidget*()> Make;
    const char* Name;
  };
  const TCase cases[] = {
      {[] { return new TTreeViewForm(nullptr, true); }, "Tree Explorer"},
      {[] { return new TTraceEditForm; }, "Trace Data File Viewer/Editor"},
      {[] { return new TAlignEditMainForm; }, "Alignment Explorer"},
      {[] { return new TMutationExplorerForm; }, "Mutation Explorer"},
      {[] { return new TMutationDetailViewForm(nullptr); }, "Detail View"},
      {[] { return new TCalibrationDlg; }, "Calibration Editor"},
      {[] { return new TGDWizardForm; }, "Gene Duplication Wizard"},
      {[] { return new TTumivarMainForm; }, "Tumivar"},
      {[] { return new TWorkflowForm; }, "Workflows"},
      {[] { return new TDisplayMatrixDlg; }, "Distance Matrix Explorer"},
  };
  for (const TCase& c : cases) {
    std::unique_ptr<QWidget> w(c.Make());
    ExpectF1OpensPageNaming(w.get(), c.Name);
  }
  ExpectF1OpensPageNaming(FForm.get(), "First Time User");
}

TEST_F(WindowHelp, SequenceDataExplorerOpensItsPageAndItsCommandsTheirs) {
  TSeqExplorerInstallHost host([this] { return static_cast<QWidget*>(FForm.get()); });
  SetSeqDataInstallHost(&host);
  ASSERT_TRUE(OpenWoodmouse());
  ASSERT_TRUE(V_SeqDataExplorer);
  TV_SeqDataExplorer* explorer = V_SeqDataExplorer.data();
  ExpectF1OpensPageNaming(explorer, "Sequence Data Explorer");
  // A highlighted menu item opens its own page.
  auto* highlight = explorer->findChild<QMenu*>(QStringLiteral("HighlightMenu"));
  ASSERT_NE(highlight, nullptr);
  const auto topics = TopicsOpenedBy(explorer, [&] {
    highlight->popup(explorer->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(highlight));
    highlight->setActiveAction(explorer->findChild<QAction*>(QStringLiteral("ActionHighlightConserved")));
    QTest::keyClick(highlight, Qt::Key_F1);
  });
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_NE(PageHeadings(topics[0]).find("Conserved"), std::string::npos) << topics[0];
}

// The Tree Explorer's Help command and its shortcut open the window's page.
TEST_F(WindowHelp, TreeExplorerHelpMenuOpensItsPage) {
  TTreeViewForm w(nullptr, true);
  auto* item = w.findChild<QAction*>(QStringLiteral("HelpMenuItem"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
  const auto topics = TopicsOpenedBy(&w, [&] { QTest::keyClick(&w, Qt::Key_H, Qt::ControlModifier); });
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_NE(PageHeadings(topics[0]).find("Tree Explorer"), std::string::npos) << topics[0];
}

}  // namespace
}  // namespace zova
