// Help in every window: F1 (and the window's Help command where it has one)
// opens a page of the manual that exists and whose heading names the window,
// and each menu and command with a context of its own opens a page naming it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "alignment/ui/align_edit_main_form.h"
#include "alignment/ui/clustal_setup_dlg.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/analysis_prefs.h"
#include "analysis/ui/analysis_pref_dlg.h"
#include "app/main_window_fixture.h"
#include "browser/help_context.h"
#include "divtime/ui/calibration_dlg.h"
#include "editor/ui/editor_form.h"
#include "explorers/ui/dist_data_explorer.h"
#include "explorers/ui/gene_domain_dlg.h"
#include "explorers/ui/gene_domain_editor.h"
#include "explorers/ui/genetic_code_dlg.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/seq_explorer_install_host.h"
#include "explorers/ui/seq_export_options_dlg.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "formats/ui/format_convert_opt_dlg.h"
#include "formats/ui/input_data_options_dlg.h"
#include "genedups/ui/gd_wizard_form.h"
#include "mutation/ui/mutation_detail_view.h"
#include "mutation/ui/mutation_explorer_form.h"
#include "platform/dialogs.h"
#include "platform_qt/help_key.h"
#include "results/ui/display_matrix_dlg.h"
#include "results/ui/output_matrix_dlg.h"
#include "results/ui/write_output_dlg.h"
#include "timewizard/ui/divizezo_wizard_form.h"
#include "traces/ui/trace_edit_form.h"
#include "treeexplorer/ui/tree_input_form.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "tumour/ui/tumivar_main_form.h"
#include "workflow/ui/workflow_form.h"

namespace zova {
namespace {

namespace fs = std::filesystem;

// The text of the manual page of Topic; empty when the page is missing.
std::string PageText(const std::string& Topic) {
  std::ifstream in(fs::path(ZOVA_MANUAL_DIR) / HelpTopicToPath(Topic), std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Letters and digits only, in lower case: "&Export Data..." is "exportdata".
std::string Normalised(const std::string& Text) {
  std::string n;
  for (const unsigned char c : Text)
    if (std::isalnum(c)) n += static_cast<char>(std::tolower(c));
  return n;
}

// The headings (h1 to h3) of the manual page of Topic, "|" after each; empty
// when the page is missing.
std::string PageHeadings(const std::string& Topic) {
  const std::string text = PageText(Topic);
  std::string headings;
  const std::regex heading(R"(<h[123][^>]*>([^<]*)</h[123]>)", std::regex::icase);
  for (auto m = std::sregex_iterator(text.begin(), text.end(), heading); m != std::sregex_iterator(); ++m)
    headings += (*m)[1].str() + "|";
  return headings;
}

// Whether a heading or a section id of the page names Name: holds it, or is
// the gist of it ("Pairwise Distances" names "Compute Pairwise Distances...").
bool PageNames(const std::string& Topic, const std::string& Name) {
  const std::string text = PageText(Topic);
  const std::string name = Normalised(Name);
  const std::regex named(R"re(<h[123][^>]*>([^<]*)</h[123]>|\sid="([^"]*)")re", std::regex::icase);
  for (auto m = std::sregex_iterator(text.begin(), text.end(), named); m != std::sregex_iterator(); ++m) {
    const std::string heading = Normalised(std::regex_replace((*m)[1].str() + (*m)[2].str(), std::regex("&amp;"), "&"));
    if (heading.find(name) != std::string::npos || (heading.size() >= 8 && name.find(heading) != std::string::npos))
      return true;
  }
  return false;
}

// What the user sees of an item with a help context; an untitled menu (a
// tool button's) is named after its object ("DataPopupMenu": "Data").
std::string ItemName(const QObject* Item) {
  QString text;
  if (auto* m = qobject_cast<const QMenu*>(Item)) text = m->menuAction()->text();
  if (auto* a = qobject_cast<const QAction*>(Item)) text = a->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(Item)) text = b->text();
  if (!text.isEmpty()) return text.toStdString();
  return Item->objectName().remove(QRegularExpression(QStringLiteral("(Popup)?(Menu|Action|Button)$"))).toStdString();
}

// An item that takes its context from the menu it is in: that menu's page speaks for it.
bool SharesItsMenusContext(const QObject* Item) {
  auto* a = qobject_cast<const QAction*>(Item);
  if (!a) return false;
  for (const QObject* o : a->associatedObjects())
    if (qobject_cast<const QMenu*>(o) && HelpContextOf(o) == HelpContextOf(a)) return true;
  return false;
}

// Every item of Window with a help context opens a page that names it and,
// when ItemPagesNameWindow, the window (Name) as well; the window opens a page
// naming Name.
void ExpectEveryContextOpensAPageNamingIt(const QWidget* Window, const std::string& Name, bool ItemPagesNameWindow) {
  SCOPED_TRACE(Name);
  const std::string keyword = HelpKeywordOf(Window);
  const std::string windowTopic = WindowHelpTopic(Window);
  EXPECT_TRUE(PageNames(windowTopic, Name)) << windowTopic << ": " << PageHeadings(windowTopic);
  for (const QObject* item : Window->findChildren<QObject*>()) {
    const int32_t context = HelpContextOf(item);
    if (context <= 0 || SharesItsMenusContext(item)) continue;
    const std::string topic = HelpTopicForContext(context, keyword);
    const std::string name = ItemName(item);
    EXPECT_TRUE(PageNames(topic, name)) << context << " of \"" << name << "\" opens " << topic << ": "
                                        << PageHeadings(topic);
    if (ItemPagesNameWindow)
      EXPECT_TRUE(PageNames(topic, Name)) << context << " of \"" << name << "\" opens " << topic
                                          << ", which does not name the window: " << PageHeadings(topic);
  }
}

// The source files (relative to src/) that give a window a help page.
std::set<std::string> FilesGivingWindowsAPage() {
  std::set<std::string> files;
  const std::regex call(R"(\b(SetHelpPage|SetMenuHelpContexts|InstallHelpKey)\s*\()");
  const fs::path root = ZOVA_WINDOW_SOURCES_DIR;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.path().extension() != ".cpp") continue;
    const std::string rel = fs::relative(e.path(), root).generic_string();
    if (rel == "platform_qt/help_key.cpp") continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    if (std::regex_search(text, call)) files.insert(rel);
  }
  return files;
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
    EXPECT_TRUE(PageNames(topics[0], Name)) << topics[0] << ": " << PageHeadings(topics[0]);
  }

  THelpContextMap FPrevMap = nullptr;
};

// Each window with a page: F1 opens a page about it, and every menu, command
// and control given a context opens a page that names it. Each place in the
// sources that gives a window a page must be reached here, so that a window
// given a page later is checked too.
TEST_F(WindowHelp, EveryWindowWithAPageOpensItsOwnAndItsItemsTheirs) {
  struct TCase {
    std::function<QWidget*()> Make;
    std::string Name;
    bool ItemPagesNameWindow;
  };
  const auto wizard = [](TDiviZezoAnalysis Type, TCalibrationTarget Target, TDiviZezoWizardMode Mode) {
    return [=]() -> QWidget* {
      auto* w = new TDiviZezoWizardForm;
      w->SetAnalysisType(Type);
      w->SetCalibrationType(Target);
      w->SetWizardMode(Mode);
      w->Show();
      return w;
    };
  };
  // The Analysis Preferences of each kind whose page speaks for several
  // kinds: the page has a section named after the kind.
  const std::string prefsFile =
      (fs::temp_directory_path() / ("zova_windowhelp_prefs_" + std::to_string(getpid()) + ".json")).string();
  const std::string treeFile =
      (fs::temp_directory_path() / ("zova_windowhelp_tree_" + std::to_string(getpid()) + ".nwk")).string();
  std::ofstream(treeFile) << "((A,B),(C,D));\n";
  const auto prefs = [&prefsFile](TDistTreeDlgOption Kind, bool Coding) {
    return [=]() -> QWidget* {
      auto* d = new TAnalysisPrefDlg(nullptr, prefsFile);
      TAnalysisPrefs& p = d->Prefs();
      p.SetOperation(Kind);
      p.SetIsNuc(true);
      p.SetIsCoding(Coding);
      p.SetNumSites(1000);
      p.InitSettings();
      return d;
    };
  };
  const TCase cases[] = {
      {[] { return new TTreeViewForm(nullptr, true); }, "Tree Explorer", true},
      {[] { return new TTraceEditForm; }, "Trace Data File Viewer/Editor", false},
      {[] { return new TAlignEditMainForm; }, "Alignment Explorer", false},
      {[] { return new TMutationExplorerForm; }, "Mutation Explorer", true},
      {[] { return new TMutationDetailViewForm(nullptr); }, "Detail View", true},
      {[] { return new TCalibrationDlg; }, "Calibration Editor", true},
      {[] { return new TGDWizardForm; }, "Gene Duplication Wizard", true},
      {[] { return new TTumivarMainForm; }, "Tumivar", true},
      {[] { return new TWorkflowForm; }, "Workflows", true},
      {[] { return new TDisplayMatrixDlg; }, "Distance Matrix Explorer", true},
      {wizard(ttaVelocron, ctInternalNode, ttwmSeqData), "Divizezo Wizard", true},
      {wizard(ttaVelocron, ctLeafNode, ttwmSeqData), "Tip Dating Wizard", true},
      {wizard(ttaVelocron, ctInternalNode, ttwmVelocronCalibrations), "Calibration Constraints Wizard", true},
      {wizard(ttaEP, ctInternalNode, ttwmSeqData), "EP Calculation Wizard", true},
      {wizard(ttaRatelink, ctInternalNode, ttwmSeqData), "Rate Correlation Test Wizard", true},
      {[] { return new TTaxaGpsDlg; }, "Select Taxa and Groups", true},
      {[] { return new TDefineNewGeneticCodeDlg; }, "Code Table Editor", true},
      {[] { return new TSelectGeneticCodeDlg; }, "Select Genetic Code", true},
      {[] { return new TSeqDataExportOptionsDlg; }, "Export Data", true},
      {[] { return new TFormatConvertOptDlg; }, "Convert to ZOVA Format", true},
      {[] { return new TInputDataOptionsDlg; }, "Input Data Options", true},
      {[] { return new TWriteOutputDlg; }, "Select Output Format", true},
      {[] { return new TOutputMatrixDlg; }, "Distance Data Export Options", true},
      {[] { return new TClustalSetupDlg; }, "ClustalW Options", true},
      {[&treeFile] {
         auto* f = new TTreeInputForm;
         f->SetShowAsTopologyEditor(true);
         f->TreeToOpenTreeOnShow(treeFile);
         return f;
       },
       "Tree Topology Editor", true},
      {[] { return new TEditorForm; }, "Text Editor", true},
  };
  std::vector<TCase> all(std::begin(cases), std::end(cases));
  for (const TDistTreeDlgOption k :
       {dtdoMPTree, dtdoMPInferAncSeq, dtdoMPComputeUserTreeBLens, dtdoPairwiseDist, dtdoWithinGroupMean,
        dtdoAvgDiversityForEntirePop, dtdoMCLTsTvBias, dtdoOLSComputeUserTreeBLens, dtdoVelocronLS, dtdoVcdtLS,
        dtdoMETree, dtdoSelectionExactTest, dtdoSelectionZTest, dtdoCompositionDistance, dtdoDisparityIndex,
        dtdoDisparityIndexTest})
    all.push_back({prefs(k, IsDistSelectionCompute(k)), OperationTypeString(k), false});
  for (const TCase& c : all) {
    std::unique_ptr<QWidget> w(c.Make());
    ExpectF1OpensPageNaming(w.get(), c.Name);
    ExpectEveryContextOpensAPageNamingIt(w.get(), c.Name, c.ItemPagesNameWindow);
  }
  fs::remove(prefsFile);
  fs::remove(treeFile);
  // The main window's commands have pages of their own, named after them.
  ExpectF1OpensPageNaming(FForm.get(), "First Time User");
  ExpectEveryContextOpensAPageNamingIt(FForm.get(), "First Time User", false);

  TSeqExplorerInstallHost host([this] { return static_cast<QWidget*>(FForm.get()); });
  SetSeqDataInstallHost(&host);
  ASSERT_TRUE(OpenWoodmouse());
  ASSERT_TRUE(V_SeqDataExplorer);
  ExpectF1OpensPageNaming(V_SeqDataExplorer.data(), "Sequence Data Explorer");
  ExpectEveryContextOpensAPageNamingIt(V_SeqDataExplorer.data(), "Sequence Data Explorer", true);
  ASSERT_TRUE(D_InputSeqData);
  for (auto* w : std::initializer_list<QWidget*>{new TGeneDomainDlg(*D_InputSeqData),
                                                 new TGenesDomainsPropertiesEditor(*D_InputSeqData)}) {
    std::unique_ptr<QWidget> owned(w);
    ExpectF1OpensPageNaming(w, "Genes and Domains");
    ExpectEveryContextOpensAPageNamingIt(w, "Genes and Domains", true);
  }
  ASSERT_TRUE(FForm->ProcessFile(std::string(ZOVA_TEST_DATA_DIR) + "/formats/open_dist.zov"));
  ASSERT_TRUE(V_DistDataExplorer);
  ExpectF1OpensPageNaming(V_DistDataExplorer.data(), "Distance Data Explorer");
  ExpectEveryContextOpensAPageNamingIt(V_DistDataExplorer.data(), "Distance Data Explorer", true);

  std::set<std::string> reached;
  for (const THelpWindowRecord& r : HelpWindowsRegistered()) {
    const std::string file = fs::path(r.SourceFile).generic_string();
    const size_t at = file.rfind("/src/");
    reached.insert(at == std::string::npos ? file : file.substr(at + 5));
  }
  for (const std::string& file : FilesGivingWindowsAPage())
    EXPECT_TRUE(reached.count(file)) << file << " gives a window a help page that no case here opens";
}

// A highlighted menu item opens its own page.
TEST_F(WindowHelp, AHighlightedMenuItemOpensItsPage) {
  TSeqExplorerInstallHost host([this] { return static_cast<QWidget*>(FForm.get()); });
  SetSeqDataInstallHost(&host);
  ASSERT_TRUE(OpenWoodmouse());
  ASSERT_TRUE(V_SeqDataExplorer);
  TV_SeqDataExplorer* explorer = V_SeqDataExplorer.data();
  auto* highlight = explorer->findChild<QMenu*>(QStringLiteral("HighlightMenu"));
  ASSERT_NE(highlight, nullptr);
  const auto topics = TopicsOpenedBy(explorer, [&] {
    highlight->popup(explorer->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(highlight));
    highlight->setActiveAction(explorer->findChild<QAction*>(QStringLiteral("ActionHighlightVariableSites")));
    QTest::keyClick(highlight, Qt::Key_F1);
  });
  ASSERT_EQ(topics.size(), 1u);
  EXPECT_TRUE(PageNames(topics[0], "Variable Sites")) << topics[0] << ": " << PageHeadings(topics[0]);
}

// The "?" of each step of the gene-duplication wizard opens the wizard's page.
TEST_F(WindowHelp, GeneDuplicationWizardStepMarksOpenItsPage) {
  TGDWizardForm w;
  for (const char* mark : {"Step1Img", "Step2Img", "Step3Img", "Step4Img", "Step5Img"}) {
    SCOPED_TRACE(mark);
    auto* button = w.findChild<QAbstractButton*>(QString::fromUtf8(mark));
    ASSERT_NE(button, nullptr);
    const auto topics = TopicsOpenedBy(&w, [&] { QTest::mouseClick(button, Qt::LeftButton); });
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_TRUE(PageNames(topics[0], "Gene Duplication Wizard")) << topics[0] << ": " << PageHeadings(topics[0]);
  }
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
