// Help in every window: F1 (and the window's Help command where it has one)
// opens a page of the manual that exists and whose heading names the window,
// and each menu and command with a context of its own opens a page naming it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "alignment/ui/align_edit_main_form.h"
#include "alignment/ui/clustal_setup_dlg.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/analysis_pref_dialog.h"
#include "analysis/analysis_prefs.h"
#include "analysis/progress/runtime_progress.h"
#include "analysis/progress/ui/runtime_progress_dlg.h"
#include "analysis/ui/analysis_pref_dlg.h"
#include "app/main_window_fixture.h"
#include "app/service_windows.h"
#include "browser/help_context.h"
#include "common/zova_switches.h"
#include "divtime/ui/calibrate_clock_dlg.h"
#include "divtime/ui/calibration_dlg.h"
#include "divtime/ui/calibration_params_dlg.h"
#include "editor/ui/editor_form.h"
#include "explorers/ui/dist_data_explorer.h"
#include "explorers/ui/gene_domain_dlg.h"
#include "explorers/ui/gene_domain_editor.h"
#include "explorers/ui/genetic_code_dlg.h"
#include "explorers/ui/seq_data_explorer.h"
#include "explorers/ui/seq_explorer_install_host.h"
#include "explorers/ui/seq_export_options_dlg.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "explorers/ui/taxon_dialogs.h"
#include "formats/ui/format_convert_opt_dlg.h"
#include "formats/ui/input_data_options_dlg.h"
#include "genedups/ui/gd_wizard_form.h"
#include "genedups/ui/taxon_species_dlg.h"
#include "launch/ui/analysis_wizard_form.h"
#include "links/ui/app_options_dlg.h"
#include "links/ui/applink_options_manager.h"
#include "links/ui/options_grid_frame.h"
#include "mutation/ui/mutation_detail_view.h"
#include "mutation/ui/mutation_dialogs.h"
#include "mutation/ui/mutation_explorer_form.h"
#include "platform/dialogs.h"
#include "platform_qt/help_key.h"
#include "results/ui/display_matrix_dlg.h"
#include "results/ui/output_matrix_dlg.h"
#include "results/ui/write_output_dlg.h"
#include "shown_controls.h"
#include "timewizard/ui/divizezo_wizard_form.h"
#include "traces/ui/trace_edit_form.h"
#include "treeexplorer/ui/tree_info_form.h"
#include "treeexplorer/ui/tree_input_form.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_list.h"
#include "tumour/ui/tumivar_main_form.h"
#include "tumour/ui/tumivar_options_dlg.h"
#include "workflow/ui/workflow_form.h"

namespace zova {
void InstallAnalysisDispatch();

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

// Whether the page of Topic has the element its section ("Page.htm#id")
// names; a topic without a section has its page.
bool PageHasSection(const std::string& Topic) {
  const std::string text = PageText(Topic);
  const size_t hash = Topic.find('#');
  if (hash == std::string::npos) return !text.empty();
  return text.find(" id=\"" + Topic.substr(hash + 1) + "\"") != std::string::npos;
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
    // A window of its own (the Tree Explorer's information window) is a case of its own.
    if (auto* w = qobject_cast<const QWidget*>(item); w && w->isWindow()) continue;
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

// A page in its parts: what comes before its first section, and each section
// (an h2 with an id, up to the next h2) by its id.
struct TPageParts {
  bool Found = false;
  std::vector<std::string> Intro;
  std::map<std::string, std::vector<std::string>> Sections;
};

TPageParts PartsOf(const std::string& Topic) {
  TPageParts parts;
  const std::string text = PageText(Topic);
  parts.Found = !text.empty();
  const std::regex h2(R"re(<h2(?:\s+id="([^"]*)")?[^>]*>)re");
  std::vector<std::pair<size_t, std::string>> starts;
  for (auto m = std::sregex_iterator(text.begin(), text.end(), h2); m != std::sregex_iterator(); ++m)
    starts.emplace_back(static_cast<size_t>(m->position()), (*m)[1].str());
  parts.Intro = test::PageControls(text, 0, starts.empty() ? std::string::npos : starts[0].first);
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t end = i + 1 < starts.size() ? starts[i + 1].first : std::string::npos;
    auto named = test::PageControls(text, starts[i].first, end);
    auto& into = starts[i].second.empty() ? parts.Intro : parts.Sections[starts[i].second];
    into.insert(into.end(), named.begin(), named.end());
  }
  return parts;
}

// A window as the test found it: its page (and the section of the page that
// speaks for it, when the page serves several), what it shows, and what it
// shows in other states than the one the test put it in.
struct TCheckedWindow {
  std::string Name;
  std::string Topic;
  std::string Section;
  std::vector<test::TShownControl> Controls;
  std::set<std::string> MayName;
};

std::string Listed(const std::set<std::string>& Texts) {
  std::string out;
  for (const std::string& t : Texts) out += "\n    " + t;
  return out;
}

// Each control a window shows is named on the page the help key opens at it
// (in the window's section and the part before it, when it has a section);
// each control a page names is one that a window opening that part shows.
// Pages that name controls and that no window checked here opens fail too.
void ExpectPagesNameWhatWindowsShow(const std::vector<TCheckedWindow>& Windows) {
  // What the windows show, by page and section ("" the whole page).
  std::map<std::string, std::map<std::string, std::set<std::string>>> shown;
  for (const TCheckedWindow& w : Windows) {
    SCOPED_TRACE(w.Name);
    EXPECT_FALSE(w.Topic.empty()) << "the help key opens no page in this window";
    std::map<std::string, std::set<std::string>> missing;
    std::set<std::string> noSection;
    for (const test::TShownControl& c : w.Controls) {
      if (!c.Shown) {
        if (!c.Topic.empty()) shown[HelpTopicToPath(c.Topic)][c.Topic == w.Topic ? w.Section : ""].insert(c.Text);
        continue;
      }
      if (c.Topic.empty()) {
        ADD_FAILURE() << "the help key opens no page at the " << c.Kind << " \"" << c.Text << "\"";
        continue;
      }
      const std::string section = c.Topic == w.Topic ? w.Section : std::string();
      shown[HelpTopicToPath(c.Topic)][section].insert(c.Text);
      const TPageParts parts = PartsOf(c.Topic);
      if (!parts.Found) {
        ADD_FAILURE() << "the " << c.Kind << " \"" << c.Text << "\" opens " << c.Topic << ", which is not a page";
        continue;
      }
      // An option row is named in its analysis's own section.
      std::vector<std::string> named = c.Kind == "row" && !section.empty() ? std::vector<std::string>() : parts.Intro;
      if (section.empty())
        for (const auto& [id, texts] : parts.Sections) named.insert(named.end(), texts.begin(), texts.end());
      else if (const auto it = parts.Sections.find(section); it != parts.Sections.end())
        named.insert(named.end(), it->second.begin(), it->second.end());
      else
        noSection.insert(c.Topic + " has no section \"" + section + "\"");
      if (std::find(named.begin(), named.end(), c.Text) == named.end())
        missing[c.Topic + (section.empty() ? "" : "#" + section)].insert(c.Kind + " " + c.Text);
    }
    for (const std::string& m : noSection) ADD_FAILURE() << m;
    for (const auto& [where, texts] : missing)
      ADD_FAILURE() << where << " does not name what the window shows:" << Listed(texts);
    for (const std::string& t : w.MayName) shown[HelpTopicToPath(w.Topic)][w.Section].insert(t);
  }
  for (const auto& e : fs::recursive_directory_iterator(ZOVA_MANUAL_DIR)) {
    if (e.path().extension() != ".htm") continue;
    const std::string topic = fs::relative(e.path(), ZOVA_MANUAL_DIR).generic_string();
    const TPageParts parts = PartsOf(topic);
    const auto opened = shown.find(topic);
    std::set<std::string> all;
    if (opened != shown.end())
      for (const auto& [section, texts] : opened->second) all.insert(texts.begin(), texts.end());
    std::set<std::string> strange;
    for (const std::string& t : parts.Intro)
      if (!all.count(t)) strange.insert(t);
    for (const auto& [id, texts] : parts.Sections) {
      std::set<std::string> here;
      if (opened != shown.end()) {
        for (const char* s : {"", id.c_str()})
          if (const auto it = opened->second.find(s); it != opened->second.end())
            here.insert(it->second.begin(), it->second.end());
        // A section no window is sent to speaks for every window of the page.
        if (!opened->second.count(id)) here = all;
      }
      for (const std::string& t : texts)
        if (!here.count(t)) strange.insert(t + " (section " + id + ")");
    }
    if (!strange.empty())
      ADD_FAILURE() << topic << " names controls that no window opening it shows:" << Listed(strange);
  }
}

struct TWindowCase {
  std::function<QWidget*()> Make;
  std::string Name;
  bool ItemPagesNameWindow;
  // The section (an h2 id) of a page several windows share that speaks for this one.
  std::string Section = {};
  // Texts the window shows that are data, not names of its controls (a whole match).
  std::string Data = {};
};

// Where the help of each analysis kind's Analysis Preferences takes the
// user: the section of its page, and whether it runs on protein data too.
struct TPrefsSection {
  TDistTreeDlgOption Kind;
  const char* Section;
  bool Protein;
};
constexpr TPrefsSection PrefsSections[] = {
    {dtdoMPTree, "parsimony-phylogeny-reconstruction", true},
    {dtdoMPInferAncSeq, "ancestral-sequence-inference", true},
    {dtdoMPComputeUserTreeBLens, "analyze-a-user-tree", true},
    {dtdoPairwiseDist, "distance-estimation", true},
    {dtdoOverallMean, "distance-estimation", true},
    {dtdoWithinGroupMean, "distance-estimation", true},
    {dtdoBetweenGroupMean, "distance-estimation", true},
    {dtdoNetGroupMean, "distance-estimation", true},
    {dtdoAvgDiversityWithinSubPops, "distance-estimation", true},
    {dtdoAvgDiversityForEntirePop, "distance-estimation", true},
    {dtdoInterPopDiversity, "distance-estimation", true},
    {dtdoPropOfInterPopDiversity, "distance-estimation", true},
    {dtdoMCLTsTvBias, "estimate-transition-transversion-bias-mcl", false},
    {dtdoMCLComputePattern, "estimate-substitution-matrix-mcl", false},
    {dtdoOLSComputeUserTreeBLens, "analyze-a-user-tree", true},
    {dtdoVelocronLS, "estimate-divergence-times-ls", true},
    {dtdoVcdtLS, "estimate-divergence-times-ls", true},
    {dtdoNJTree, "nj-and-upgma-phylogeny-reconstruction", true},
    {dtdoUPGMATree, "nj-and-upgma-phylogeny-reconstruction", true},
    {dtdoMETree, "me-phylogeny-reconstruction", true},
    {dtdoSelectionExactTest, "fishers-exact-test-of-selection", false},
    {dtdoSelectionZTest, "z-test-of-selection", false},
    {dtdoTajimaNeutralityTest, "analysis-preferences", true},
    {dtdoTajimaClockTest, "analysis-preferences", true},
    {dtdoCompositionDistance, "estimate-composition-distance", true},
    {dtdoDisparityIndex, "estimate-disparity-index", true},
    {dtdoDisparityIndexTest, "disparity-index-test", true},
    {dtdoMLCodonOmega, "analysis-preferences", false},
    {dtdoMLClockTest, "ml-clock-test", true},
    {dtdoMLModelTest, "model-selection", true},
    {dtdoMLPruvex, "model-selection-pruvex", true},
    {dtdoMLTree, "ml-phylogeny-reconstruction", true},
    {dtdoMLInferAncSeq, "ml-ancestral-sequence-inference", true},
    {dtdoMLInferAncSeqQuenby, "ml-ancestral-sequence-inference-quenby", true},
    {dtdoMLComputePattern, "ml-substitution-matrix", true},
    {dtdoMLTsTvBias, "ml-transition-transversion-bias", false},
    {dtdoMLGammRates, "ml-gamma-parameter", true},
    {dtdoMLInferSiteBySiteRates, "ml-rate-at-each-site", true},
    {dtdoMLComputeUserTreeBLens, "ml-analyze-a-user-tree", true},
    {dtdoVelocronML, "ml-divergence-times", true},
    {dtdoVcdtML, "ml-divergence-times-vcdt", true},
    {dtdoRatelinkML, "ratelink-ml", true},
    {dtdoEpML, "ml-evolutionary-probabilities", true},
    {dtdoVIMP, "ml-impute-missing-data", false},
    {dtdoMLIQTree, "iq-tree-data-options", true},
    {dtdoMLModelTestIQTree, "iq-tree-model-test-data-options", true},
    {dtdoMPInferAncSeqQuenby, "ancestral-sequence-inference-quenby", true},
    {dtdoSiteCoverage, "analysis-preferences", true},
};

class WindowHelp : public test::TMainWindowFixture {
 protected:
  static void SetUpTestSuite() {
    StartApplication("windowhelp");
    InstallAnalysisDispatch();
  }
  static void TearDownTestSuite() { StopApplication(); }
  void SetUp() override {
    FPrevMap = SetHelpContextMap([](int32_t Context) { return HelpContextTopic(Context); });
    // The options as the program offers them (it runs the subsampling analyses).
    FPrevSubsampling = EnableSubsamplingAnalyses;
    EnableSubsamplingAnalyses = true;
    OpenMainWindow("zova_windowhelp_" + std::to_string(getpid()));
    std::ofstream(FTreeFile) << "((A,B),(C,D));\n";
  }
  void TearDown() override {
    fs::remove(FPrefsFile);
    fs::remove(FTreeFile);
    CloseMainWindow();
    SetHelpContextMap(FPrevMap);
    EnableSubsamplingAnalyses = FPrevSubsampling;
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
    // A section asked for is one the page has: else the page opens at its top.
    for (const std::string& t : topics) EXPECT_TRUE(PageHasSection(t)) << t << " is not a section of its page";
    return topics;
  }

  void ExpectF1OpensPageNaming(QWidget* Window, const std::string& Name) {
    SCOPED_TRACE(Name);
    const auto topics = TopicsOpenedBy(Window, [Window] { QTest::keyClick(Window, Qt::Key_F1); });
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_TRUE(PageNames(topics[0], Name)) << topics[0] << ": " << PageHeadings(topics[0]);
  }

  // The windows with a page, each made as the program makes it, with the
  // name its page must give it.
  std::vector<TWindowCase> WindowCases() {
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
    const auto analysisWizard = [](TAnalysisWizardAnalysis Type) {
      return [=]() -> QWidget* {
        auto wizard = std::make_unique<TAnalysisWizard>();
        wizard->AnalysisType = Type;
        auto* w = new TAnalysisWizardForm(std::move(wizard));
        w->InitForm(false);
        return w;
      };
    };
    const std::string treeFile = FTreeFile;
    const auto prefs = [this](TDistTreeDlgOption Kind, bool Protein) {
      return [=, this]() -> QWidget* { return MakePrefs(Kind, Protein); };
    };
    const TWindowCase cases[] = {
        {[treeFile] {
           // With a tree, as the window opens: its side panel shows.
           auto* w = new TTreeViewForm(nullptr, true);
           auto trees = std::make_unique<TTreeList>();
           EXPECT_TRUE(trees->ImportFromNewickFile(treeFile));
           EXPECT_TRUE(w->ImportTreeList(std::move(trees), true, treeFile));
           return w;
         },
         "Tree Explorer", true},
        {[] { return new TTraceEditForm; }, "Trace Data File Viewer/Editor", false},
        {[] { return new TAlignEditMainForm; }, "Alignment Explorer", false},
        {[] { return new TMutationExplorerForm; }, "Mutation Explorer", true},
        {[] { return new TMutationDetailViewForm(nullptr); }, "Detail View", true},
        {[] { return new TMdWelcomeForm(nullptr); }, "Select Run Mode", true},
        {[] { return new TCalibrationDlg; }, "Calibration Editor", true},
        {[] { return new TGDWizardForm; }, "Gene Duplication Wizard", true},
        {[] { return new TTumivarMainForm; }, "Tumivar", true},
        {[] { return new TTumivarOptionsDlg; }, "Tumivar Options", true, "tumivar-options"},
        {[] { return new TWorkflowForm; }, "Workflows", true, "workflow-editor"},
        {[] { return new TDisplayMatrixDlg; }, "Distance Matrix Explorer", true},
        {wizard(ttaVelocron, ctInternalNode, ttwmSeqData), "Divizezo Wizard", true, "", "Ready to .*"},
        {wizard(ttaVelocron, ctLeafNode, ttwmSeqData), "Tip Dating Wizard", true, "tip-dating-wizard", "Ready to .*"},
        {wizard(ttaVelocron, ctInternalNode, ttwmVelocronCalibrations), "Calibration Constraints Wizard", true,
         "calibration-constraints-wizard", "Ready to .*"},
        {wizard(ttaVelocron, ctInternalNode, ttwmBlens), "Divizezo Wizard", true, "", "Ready to .*"},
        {wizard(ttaEP, ctInternalNode, ttwmSeqData), "EP Calculation Wizard", true, "", "Ready to .*"},
        {wizard(ttaRatelink, ctInternalNode, ttwmBlens), "Rate Correlation Test Wizard", true, "", "Ready to .*"},
        {wizard(ttaRatelink, ctInternalNode, ttwmSeqData), "Rate Correlation Test Wizard", true, "", "Ready to .*"},
        {[] { return new TTaxaGpsDlg; }, "Select Taxa and Groups", true, "", "\\d+ taxa in the group"},
        {[] {
           auto* d = new TTaxaGpsDlg;
           d->JumpToOutgroupPage();
           return d;
         },
         "Select Outgroup Taxa", true, "select-outgroup-taxa"},
        {[] {
           auto* d = new TTaxaGpsDlg;
           d->PageControl->setCurrentIndex(TTaxaGpsDlg::SourceTab);
           return d;
         },
         "Groups Source", true, "groups-source"},
        {[] { return new TDefineNewGeneticCodeDlg; }, "Code Table Editor", true, "", "[UCAG]{1,3}"},
        {[] { return new TSelectGeneticCodeDlg; }, "Select Genetic Code", true},
        {[] { return new TSeqDataExportOptionsDlg; }, "Export Data", true},
        {[] { return new TFormatConvertOptDlg; }, "Convert to ZOVA Format", true},
        {[] { return new TInputDataOptionsDlg; }, "Input Data Options", true},
        {[] { return new TWriteOutputDlg; }, "Select Output Format", true},
        {[] { return new TOutputMatrixDlg; }, "Distance Data Export Options", true},
        {[] { return new TClustalSetupDlg; }, "ClustalW Options", true},
        {[treeFile] {
           auto* f = new TTreeInputForm;
           f->SetShowAsTopologyEditor(true);
           f->TreeToOpenTreeOnShow(treeFile);
           return f;
         },
         "Tree Topology Editor", true, "", "Ready"},
        {[] { return new TEditorForm; }, "Text Editor", true},
        {[] { return new TDataCollectionSettingsForm(nullptr); }, "Data Collection Settings", true},
        {[] { return new TCalibrateClockDlg; }, "Calibrate Molecular Clock", true, "", "For node #\\d+"},
        {[] { return new TCalibrationParamsDlg; }, "Calibration Density Parameters", true},
        {[] { return new TTreeInfoForm(nullptr); }, "Tree Information Box", true},
        {analysisWizard(ttaHyPhy), "Codon-by-Codon Selection (Datamonkey)", true, "", "Ready to .*"},
        {analysisWizard(ttaIQTree), "IQ-TREE 2", true, "", "Ready to .*"},
        {[this] { return MakeProgressWindow(); }, "Progress Window", true},
        {[] { return new TFindDlg; }, "Find Taxon Name", true, "find-taxon-name"},
        {[] { return new TGroupNamesEditor; }, "Group Names Editor", true, "group-names-editor"},
        {[] { return new TSelectOutgroupTaxaDlg; }, "Select Outgroup Taxa", true},
        {[] { return new TSpeciesMapDlg; }, "Gene to Species Mapping", true, "gene-to-species-mapping"},
        {[] { return new TCleanSpNamesDlg; }, "Gene to Species Mapping", true, "gene-to-species-mapping"},
    };
    std::vector<TWindowCase> all(std::begin(cases), std::end(cases));
    for (const TPrefsSection& k : PrefsSections)
      for (const bool protein : {false, true})
        if (!protein || k.Protein)
          all.push_back({prefs(k.Kind, protein), OperationTypeString(k.Kind), false, k.Section});
    return all;
  }

  // The Analysis Preferences of Kind, set up for coding nucleotide data or for protein data.
  TAnalysisPrefDlg* MakePrefs(TDistTreeDlgOption Kind, bool Protein) const {
    auto* d = new TAnalysisPrefDlg(nullptr, FPrefsFile);
    TAnalysisPrefs& p = d->Prefs();
    p.SetOperation(Kind);
    if (Protein) {
      p.SetIsAmino(true);
    } else {
      p.SetIsNuc(true);
      p.SetIsCoding(true);
    }
    p.SetNumSites(1000);
    p.SetNumTaxa(10);
    p.InitSettings();
    return d;
  }

  // A run's progress window, over its progress object (kept here until the
  // next one), showing a status row.
  QWidget* MakeProgressWindow() {
    TRuntimeProgressDlg* made = nullptr;
    TRuntimeProgressViewFactory previous = SetRuntimeProgressViewFactory([&made](TRuntimeProgress& Owner) {
      made = new TRuntimeProgressDlg(Owner);
      return TRuntimeProgressViewPtr(made);
    });
    FProgress = std::make_unique<TRuntimeProgress>();
    SetRuntimeProgressViewFactory(std::move(previous));
    FProgress->AddRunStatusInfo("Status", "Preparing data");
    return made;
  }

  std::unique_ptr<TRuntimeProgress> FProgress;
  THelpContextMap FPrevMap = nullptr;
  bool FPrevSubsampling = false;
  const std::string FPrefsFile =
      (fs::temp_directory_path() / ("zova_windowhelp_prefs_" + std::to_string(getpid()) + ".json")).string();
  const std::string FTreeFile =
      (fs::temp_directory_path() / ("zova_windowhelp_tree_" + std::to_string(getpid()) + ".nwk")).string();
};

// Each window with a page: F1 opens a page about it, and every menu, command
// and control given a context opens a page that names it. Each place in the
// sources that gives a window a page must be reached here, so that a window
// given a page later is checked too.
TEST_F(WindowHelp, EveryWindowWithAPageOpensItsOwnAndItsItemsTheirs) {
  for (const TWindowCase& c : WindowCases()) {
    std::unique_ptr<QWidget> w(c.Make());
    ExpectF1OpensPageNaming(w.get(), c.Name);
    ExpectEveryContextOpensAPageNamingIt(w.get(), c.Name, c.ItemPagesNameWindow);
  }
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

// What a window shows and the page its help opens, as the test finds them in
// the window: the page the help key opens in it (its own Help command when
// it has one on F1), each control with the page the help key opens there,
// and, for the Analysis Preferences, the option rows it shows (and the rows
// other choices show).
TCheckedWindow CheckedWindow(QWidget* Window, const TWindowCase& Case, const std::string& F1Topic) {
  TCheckedWindow w{Case.Name, F1Topic, Case.Section, {}, {}};
  // A window a section of a shared page speaks for opens the page there.
  if (!Case.Section.empty()) {
    EXPECT_TRUE(F1Topic.ends_with("#" + Case.Section)) << Case.Name << " opens " << F1Topic;
  }
  bool ownF1 = false;
  for (const QAction* a : Window->findChildren<QAction*>())
    if (a->shortcut() == QKeySequence(Qt::Key_F1)) ownF1 = true;
  const QRegularExpression data(QString::fromStdString("^(" + Case.Data + ")$"));
  for (test::TShownControl c : test::ShownControls(Window)) {
    if (!Case.Data.empty() && data.match(QString::fromStdString(c.Text)).hasMatch()) continue;
    // The window's own Help command answers F1 wherever the focus is.
    if (ownF1 && c.Kind != "menu" && c.Kind != "item") c.Topic = F1Topic;
    w.Controls.push_back(std::move(c));
  }
  if (auto* d = qobject_cast<TAnalysisPrefDlg*>(Window)) {
    for (const auto& row : d->Prefs().CurrentOptions()) {
      const std::string caption = test::ControlText(QString::fromStdString(row->GetDisplayName()));
      w.Controls.push_back({caption, F1Topic, "row", row->GetIsVisible()});
    }
  }
  // An outside program's options grid: the rows it shows, and those its
  // "Show Advanced Settings" row shows too.
  if (auto* d = qobject_cast<TAppOptions*>(Window)) {
    TOptionsGridModel& grid = d->Frame().Model();
    const auto rows = [&](bool Shown) {
      for (int32_t r = 1; r < grid.RowCount(); ++r)
        if (const std::string caption = test::ControlText(QString::fromStdString(grid.Cell(r, 0).Text));
            test::Names(caption))
          w.Controls.push_back({caption, F1Topic, "row", Shown});
    };
    rows(true);
    if (grid.HasAdvancedSettings()) {
      grid.ToggleAdvancedOptions(!grid.ShowAdvanced());
      rows(false);
      grid.ToggleAdvancedOptions(!grid.ShowAdvanced());
    }
  }
  return w;
}

// Each page a window's help opens names what the window shows, menu by menu,
// button by button, label by label, as it shows them; and each control a page
// names is one such a window shows. A page that leaves out a control, or
// names one its window does not have, fails here.
TEST_F(WindowHelp, EachPageNamesWhatItsWindowShows) {
  std::vector<TCheckedWindow> checked;
  const auto check = [&](QWidget* Window, const TWindowCase& Case) {
    const auto look = [&] {
      const auto topics = TopicsOpenedBy(Window, [Window] { QTest::keyClick(Window, Qt::Key_F1); });
      checked.push_back(CheckedWindow(Window, Case, topics.size() == 1 ? topics[0] : std::string()));
    };
    // The options dialog is looked at as its modal run lays it out.
    if (auto* d = qobject_cast<TAnalysisPrefDlg*>(Window)) {
      QTimer::singleShot(0, d, [&look, d] {
        look();
        d->reject();
      });
      d->ShowModal();
    } else {
      look();
    }
  };
  for (const TWindowCase& c : WindowCases()) {
    // The workflow editor's page goes with the editor's own rework.
    if (c.Name == "Workflows") continue;
    std::unique_ptr<QWidget> w(c.Make());
    check(w.get(), c);
  }
  check(FForm.get(), {nullptr, "Main window", false});
  TSeqExplorerInstallHost host([this] { return static_cast<QWidget*>(FForm.get()); });
  SetSeqDataInstallHost(&host);
  ASSERT_TRUE(OpenWoodmouse());
  ASSERT_TRUE(V_SeqDataExplorer);
  check(V_SeqDataExplorer.data(), {nullptr, "Sequence Data Explorer", false});
  // The Analysis Preferences as the main window's likelihood commands open
  // them on these (nucleotide) data: their rows are the ones a user meets.
  {
    TQtAnalysisPrefDialogs dialogs(FForm.get());
    for (const char* action : {"TransitionBiasAction", "SubstitutionMatrixAction", "GammaParameterMLAction",
                               "PositionByPositionRatesMLAction", "FindBestDNAAction", "ConstructMLTreeAction"}) {
      SCOPED_TRACE(action);
      bool seen = false;
      QTimer poll;
      QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TAnalysisPrefDlg*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) return;
        poll.stop();
        seen = true;
        const TDistTreeDlgOption kind = d->Prefs().GetOperation();
        const auto section = std::ranges::find_if(PrefsSections, [&](const TPrefsSection& c) { return c.Kind == kind; });
        const auto topics = TopicsOpenedBy(d, [d] { QTest::keyClick(d, Qt::Key_F1); });
        checked.push_back(CheckedWindow(
            d, {nullptr, OperationTypeString(kind), false, section == std::end(PrefsSections) ? "" : section->Section},
            topics.size() == 1 ? topics[0] : std::string()));
        d->reject();
      });
      poll.start(5);
      FForm->Action(action)->trigger();
      poll.stop();
      EXPECT_TRUE(seen) << "the command opened no Analysis Preferences";
    }
  }
  ASSERT_TRUE(D_InputSeqData);
  {
    TGeneDomainDlg genes(*D_InputSeqData);
    check(&genes, {nullptr, "Genes and Domains", false, "", "\\d+ genes?/domains?"});
    TGenesDomainsPropertiesEditor editor(*D_InputSeqData);
    check(&editor, {nullptr, "Gene/Domain Properties", false});
  }
  // IQ-TREE's own options, the grid its wizard shows after the Analysis
  // Preferences (here answered OK without a window), for a tree and for models.
  {
    THeadlessAnalysisPrefDialog prefs(FPrefsFile);
    IAnalysisPrefDialog* previous = GetAnalysisPrefDlg();
    SetAnalysisPrefDlg(&prefs);
    for (const bool models : {false, true}) {
      TAnalysisWizard wizard;
      wizard.IsModelSelection = models;
      wizard.IsTreeSearch = !models;
      wizard.UsrOperation = models ? dtdoMLModelTestIQTree : dtdoMLIQTree;
      wizard.TreeSkipped = true;
      const size_t before = checked.size();
      wizard.ShowOptions = [&](TAppOptions& Dialog) {
        check(&Dialog, {nullptr, "IQ-TREE2 Settings", false, "iq-tree2-settings"});
        return static_cast<int>(mrCancel);
      };
      wizard.GetAnalysisPreferences();
      EXPECT_EQ(checked.size(), before + 1) << "no IQ-TREE options shown" << (models ? " for models" : "");
    }
    SetAnalysisPrefDlg(previous);
  }
  ASSERT_TRUE(FForm->ProcessFile(std::string(ZOVA_TEST_DATA_DIR) + "/formats/open_dist.zov"));
  ASSERT_TRUE(V_DistDataExplorer);
  check(V_DistDataExplorer.data(), {nullptr, "Distance Data Explorer", false});
  // The ClustalW options the main window's Align commands show (prototyper mode).
  {
    auto& show = TApplinkOptionsManager::ShowDialogHook();
    const auto previous = show;
    for (const TSnTokenCode type : {snNucleotide, snCoding, snProtein}) {
      show = [&](TAppOptions& Dialog) {
        check(&Dialog, {nullptr, "ClustalW Alignment Options", false, "clustalw-alignment-options"});
        return static_cast<int>(mrCancel);
      };
      const size_t before = checked.size();
      TApplinkOptionsManager().GetClustalZaoSettings(type);
      EXPECT_EQ(checked.size(), before + 1) << "no ClustalW options shown for " << type;
    }
    for (const TSnTokenCode type : {snNucleotide, snCoding, snProtein}) {
      show = [&](TAppOptions& Dialog) {
        check(&Dialog, {nullptr, "MUSCLE Alignment Options", false});
        return static_cast<int>(mrCancel);
      };
      const size_t before = checked.size();
      TApplinkOptionsManager().GetMuscleZaoSettings(type);
      EXPECT_EQ(checked.size(), before + 1) << "no MUSCLE options shown for " << type;
    }
    show = previous;
  }
  ExpectPagesNameWhatWindowsShow(checked);
}

// The kinds whose options the program never asks in a dialog of their own.
constexpr TDistTreeDlgOption KindsWithoutADialog[] = {
    // No command runs them.
    dtdoMLClockTestLocal, dtdoOLSInteriorBranchTest, dtdoStrell, dtdoMPPredictLivingSeq,
    // Offered in developer builds only.
    dtdoMLPredictLivingSeq,
    // The time-tree wizard reads their tree; they have no options.
    dtdoVelocronBLens, dtdoRatelinkBlens, dtdoVcdtBlens,
    // A likelihood analysis becomes one of these after its own options.
    dtdoLbsInference, dtdoLbsAnalyzeTree, dtdoLbsTiming};

// What names the section Id of the page of Topic: its heading's text and
// the ids in the heading (a section that serves several kinds names each by
// an id); the page's title as well when the page is about one analysis (a
// section "analysis-preferences"). Empty when the page has no such section.
std::vector<std::string> SectionNames(const std::string& Topic, const std::string& Id) {
  const std::string text = PageText(Topic);
  const std::regex h2("<h2 id=\"" + Id + "\"[^>]*>(.*?)</h2>");
  std::smatch m;
  if (!std::regex_search(text, m, h2)) return {};
  const std::string inner = m[1].str();
  std::vector<std::string> names{
      std::regex_replace(std::regex_replace(inner, std::regex("<[^>]*>"), ""), std::regex("&amp;"), "&"), Id};
  const std::regex id(R"re(\sid="([^"]*)")re");
  for (auto i = std::sregex_iterator(inner.begin(), inner.end(), id); i != std::sregex_iterator(); ++i)
    names.push_back((*i)[1].str());
  if (Id == "analysis-preferences")
    if (std::smatch t; std::regex_search(text, t, std::regex("<h1[^>]*>([^<]*)</h1>"))) names.push_back(t[1].str());
  return names;
}

// The Analysis Preferences of every analysis kind with options of its own
// open, by F1 and by Help, a section of their own, headed with the kind's
// name, on a page that has it; and the page test above checks that
// section's rows against the dialog's (the kind is one of its cases).
TEST_F(WindowHelp, EveryAnalysisKindsPreferencesOpenASectionOfTheirOwn) {
  for (size_t k = 0; k < EnumMemberCount<TDistTreeDlgOption>; ++k) {
    const auto kind = static_cast<TDistTreeDlgOption>(k);
    if (std::ranges::find(KindsWithoutADialog, kind) != std::end(KindsWithoutADialog)) continue;
    const std::string name = OperationTypeString(kind);
    SCOPED_TRACE(name + " (kind " + std::to_string(k) + ")");
    std::unique_ptr<TAnalysisPrefDlg> d(MakePrefs(kind, false));
    const auto& rows = d->Prefs().CurrentOptions();
    // Only the bare headings: no analysis the dialog is asked for.
    if (std::ranges::all_of(rows, [](const auto& r) { return r->GetStringValue() == HeaderRowValue; })) continue;
    const auto byF1 = TopicsOpenedBy(d.get(), [&] { QTest::keyClick(d.get(), Qt::Key_F1); });
    const auto byHelp = TopicsOpenedBy(d.get(), [&] { d->HelpAction->trigger(); });
    ASSERT_EQ(byF1.size(), 1u);
    EXPECT_EQ(byHelp, byF1);
    const std::string& topic = byF1[0];
    const size_t hash = topic.find('#');
    ASSERT_NE(hash, std::string::npos) << topic << " is not a section";
    const std::string section = topic.substr(hash + 1);
    const std::vector<std::string> names = SectionNames(topic, section);
    EXPECT_TRUE(std::ranges::any_of(
        names, [&](const std::string& n) { return Normalised(n).find(Normalised(name)) != std::string::npos; }))
        << topic << " is not a section about the kind: " << (names.empty() ? std::string("no such section") : names[0]);
    const bool checked = std::ranges::any_of(
        PrefsSections, [&](const TPrefsSection& c) { return c.Kind == kind && c.Section == section; });
    EXPECT_TRUE(checked) << "the page test checks no rows of " << topic;
  }
}

// Every window with a page: its Help (a button, or a command of its tool
// bar or menus) opens the page F1 opens there, which is a page of the manual
// and not the one every context without a page falls back on; a window's
// own help context has a page of its own (or the window names its page).
TEST_F(WindowHelp, EveryHelpButtonOpensThePageF1Opens) {
  for (const TWindowCase& c : WindowCases()) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<QWidget> w(c.Make());
    const auto byF1 = TopicsOpenedBy(w.get(), [&] { QTest::keyClick(w.get(), Qt::Key_F1); });
    ASSERT_EQ(byF1.size(), 1u);
    EXPECT_FALSE(PageText(byF1[0]).empty()) << byF1[0] << " is not a page";
    EXPECT_NE(HelpTopicToPath(byF1[0]), std::string(DefaultHelpTopic)) << "F1 opens the page of no window";
    // A window a section of a shared page speaks for opens the page there, not at its top.
    if (!c.Section.empty()) {
      EXPECT_TRUE(byF1[0].ends_with("#" + c.Section)) << "F1 opens " << byF1[0];
    }
    const int32_t context = HelpContextOf(w.get());
    EXPECT_TRUE(context == 0 || HelpContextHasPage(context) || !HelpKeywordOf(w.get()).empty())
        << "the window's context " << context << " has no page";
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
      // A window of its own inside this one (a dialog it keeps) is a case of its own.
      if (b->window() != w.get()) continue;
      if (test::ControlText(b->text()) != "Help" || !b->isVisibleTo(w.get()) || !b->isEnabled()) continue;
      const auto byButton = TopicsOpenedBy(w.get(), [&] { b->click(); });
      EXPECT_EQ(byButton, byF1) << "the Help button " << b->objectName().toStdString();
    }
    for (QAction* a : w->findChildren<QAction*>()) {
      if (test::ControlText(a->text()) != "Help" || !a->isVisible() || !a->isEnabled() || a->menu()) continue;
      // An action shown as a button was pressed above; one of a window kept
      // inside this one is that window's.
      const QList<QObject*> shownIn = a->associatedObjects();
      if (shownIn.isEmpty() || std::ranges::any_of(shownIn, [&](QObject* o) {
            auto* widget = qobject_cast<QWidget*>(o);
            return widget && widget->window() != w.get() && !qobject_cast<QMenu*>(widget);
          }))
        continue;
      const auto byAction = TopicsOpenedBy(w.get(), [&] { a->trigger(); });
      EXPECT_EQ(byAction, byF1) << "the Help command " << a->objectName().toStdString();
    }
  }
}

// The commands of each menu of Window's menu bar, by the menu's title, as
// ControlText gives them (sub-menus' items count as their menu's).
std::map<std::string, std::set<std::string>> MenuCommands(const QWidget* Window) {
  std::map<std::string, std::set<std::string>> commands;
  const std::function<void(const QMenu*, std::set<std::string>&)> add = [&](const QMenu* M,
                                                                            std::set<std::string>& Into) {
    for (const QAction* a : M->actions()) {
      Into.insert(test::ControlText(a->text()));
      if (a->menu()) add(a->menu(), Into);
    }
  };
  if (const auto* bar = Window->findChild<QMenuBar*>())
    for (const QAction* a : bar->actions())
      if (a->menu()) add(a->menu(), commands[test::ControlText(a->text())]);
  return commands;
}

// Where a page sends the user to a command of the main window ("File &gt;
// Printer Setup... in the main window"), the command is in that menu; and
// where it names a button of the progress window ("Stop in the progress
// window"), the window has it.
TEST_F(WindowHelp, PagesNameCommandsWhereTheWindowsHaveThem) {
  const auto menus = MenuCommands(FForm.get());
  const std::unique_ptr<QWidget> progress(MakeProgressWindow());
  std::set<std::string> progressButtons;
  for (const QAbstractButton* b : progress->findChildren<QAbstractButton*>())
    progressButtons.insert(test::ControlText(b->text()));
  const std::regex mainWindowCommand(
      R"re(\b([A-Z][A-Za-z]*) &gt; (?:<span class="ui">)?"?([^<"&]+?)"?(?:</span>)?(?: \((?:Ctrl|Alt|Shift)[^)]*\))? in the main window)re");
  const std::regex progressButton(
      R"re(\b([A-Z][A-Za-z]*) in the (?:<a href="Progress_Window.htm">)?progress window)re");
  size_t paths = 0;
  for (const auto& e : fs::recursive_directory_iterator(ZOVA_MANUAL_DIR)) {
    if (e.path().extension() != ".htm") continue;
    const std::string topic = fs::relative(e.path(), ZOVA_MANUAL_DIR).generic_string();
    const std::string text = PageText(topic);
    for (auto m = std::sregex_iterator(text.begin(), text.end(), mainWindowCommand); m != std::sregex_iterator(); ++m) {
      ++paths;
      const std::string menu = (*m)[1].str();
      const std::string item = test::ControlText(QString::fromStdString((*m)[2].str()));
      const auto found = menus.find(menu);
      const auto has = [&](const std::string& Item) { return found != menus.end() && found->second.count(Item) > 0; };
      // A list of commands of one menu ("Query Databanks, Do BLAST Search and Show Web Browser").
      const auto hasAll = [&] {
        std::vector<std::string> parts;
        const std::regex separator(", | and ");
        for (auto p = std::sregex_token_iterator(item.begin(), item.end(), separator, -1);
             p != std::sregex_token_iterator(); ++p)
          parts.push_back(p->str());
        return parts.size() > 1 && std::ranges::all_of(parts, has);
      };
      EXPECT_TRUE(has(item) || hasAll()) << topic << " sends the user to " << menu << " > " << item
                                         << ", which the main window does not have there";
    }
    for (auto m = std::sregex_iterator(text.begin(), text.end(), progressButton); m != std::sregex_iterator(); ++m)
      EXPECT_TRUE(progressButtons.count((*m)[1].str()))
          << topic << " names " << (*m)[1].str() << " in the progress window, which has no such button";
  }
  EXPECT_GT(paths, 0u) << "no page sends the user to a main window's command: the pattern is out of date";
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

// The "?" of each step of the gene-duplication wizard opens the wizard's page
// at that step, whose part of the page begins with the step's caption.
TEST_F(WindowHelp, GeneDuplicationWizardStepMarksOpenItsPage) {
  TGDWizardForm w;
  const struct {
    const char* Mark;
    const char* Section;
  } marks[] = {{"Step1Img", "load-gene-tree-file"},
               {"Step2Img", "map-genes-to-species"},
               {"Step3Img", "load-species-tree"},
               {"Step4Img", "root-the-gene-tree"},
               {"Step5Img", "root-the-species-tree"}};
  for (const auto& m : marks) {
    SCOPED_TRACE(m.Mark);
    auto* button = w.findChild<QAbstractButton*>(QString::fromUtf8(m.Mark));
    ASSERT_NE(button, nullptr);
    const auto topics = TopicsOpenedBy(&w, [&] { QTest::mouseClick(button, Qt::LeftButton); });
    ASSERT_EQ(topics.size(), 1u);
    EXPECT_TRUE(PageNames(topics[0], "Gene Duplication Wizard")) << topics[0] << ": " << PageHeadings(topics[0]);
    ASSERT_EQ(topics[0], std::string("Gene_Duplication_Wizard.htm#") + m.Section);
    // The step's caption, as the step's label shows it, opens its part of the page.
    const QWidget* step = button->parentWidget();
    const QLabel* label = step ? step->findChild<QLabel*>() : nullptr;
    ASSERT_NE(label, nullptr);
    const std::string text = PageText(topics[0]);
    const std::string opening = std::string(" id=\"") + m.Section + "\"><span class=\"ui\">" +
                                label->text().toStdString() + "</span>";
    EXPECT_NE(text.find(opening), std::string::npos) << "no part of the page opens with " << opening;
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
