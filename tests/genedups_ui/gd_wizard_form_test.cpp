// The gene duplication wizard window offscreen: a walk from a Newick file
// through the gene-to-species window, a skipped species tree and the rooting
// window to the Tree Explorer that shows the duplications; inactive steps
// that do nothing; Cancel that lets the window go. Under
// ZOVA_SCREENSHOT_DIR the windows are pictured on the way.

#include "genedups/ui/gd_wizard_form.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <tuple>

#include "analysis/analysis_info.h"
#include "common/errors.h"
#include "genedups/genedups_test_support.h"
#include "genedups/ui/gd_explorer_link.h"
#include "genedups/ui/taxon_species_dlg.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "platform/result_display.h"
#include "scratch_dir.h"
#include "tree_view_windows_cleanup.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "treeexplorer/ui/jump_to_gene_dup_form.h"
#include "treeexplorer/ui/side_panel_frames.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "treeexplorer/ui/tree_view_options.h"
#include "trees/tree_list.h"
#include "window_stacking.h"

namespace zova {
namespace {

void Picture(QWidget* W, const char* Name) {
  const char* Out = std::getenv("ZOVA_SCREENSHOT_DIR");
  if (!Out) return;
  QTest::qWait(150);
  W->grab().save(QString(Out) + "/" + Name + ".png");
}

// Results open in real Tree Explorer windows.
class TTreeResults : public IResultDisplay {
 public:
  TTreeResults() : FPrevious(SetResultDisplay(this)) { InstallTreeViewForms(); }
  ~TTreeResults() override { SetResultDisplay(FPrevious); }
  void ShowTextPage(const std::vector<std::string>&, const std::string&) override {}
  void ShowCaptionPage(const std::string&, int32_t, int32_t) override {}
  void ShowGeneDupsTree(std::unique_ptr<TAnalysisInfo>& Info) override {
    ++Shown;
    ::zova::ShowGeneDupsTree(std::move(Info));
  }
  int Shown = 0;

 private:
  IResultDisplay* FPrevious;
};

template <class T>
T* TopLevel(const char* Name = nullptr) {
  for (QWidget* W : QApplication::topLevelWidgets())
    if (auto* t = qobject_cast<T*>(W); t && t->isVisible() && (!Name || t->objectName() == Name)) return t;
  return nullptr;
}

QString LabelColor(TGDWizardForm& F, const char* Label) {
  return F.findChild<QLabel*>(Label)->styleSheet().section("color: ", 1).section(';', 0, 0);
}

// The leaf names below each duplication node of the shown tree.
std::vector<std::vector<std::string>> DuplicationClades(const TTreeList& L) {
  const TTreeData& T = *L.Items(0);
  const int32_t N = T.NoOfOTUs();
  std::vector<std::vector<std::string>> Below(2 * N - 1), Out;
  for (int32_t I = 0; I < N; ++I) Below[I] = {L.GetOTUName(I)};
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (int32_t I = 0; I < N - 1; ++I) {
      const TNodeData& D = T.NodeArray()[I];
      if (!Below[N + I].empty() || Below[D.des1].empty() || Below[D.des2].empty()) continue;
      Below[N + I] = Below[D.des1];
      Below[N + I].insert(Below[N + I].end(), Below[D.des2].begin(), Below[D.des2].end());
      std::sort(Below[N + I].begin(), Below[N + I].end());
      Changed = true;
    }
  }
  for (int32_t V = N; V < 2 * N - 1; ++V)
    if (T.IsGeneDupEvent(V)) Out.push_back(Below[V]);
  std::sort(Out.begin(), Out.end());
  return Out;
}

TEST(GDWizardForm, WalksFromAGeneTreeFileToATreeExplorerShowingTheDuplications) {
  test::TTempDir Dir;
  const std::string Gene = Dir / "gene.nwk", Map = Dir / "map.txt";
  std::ofstream(Gene) << "(a1,a2,(b1,(a3,b2)));\n";
  std::ofstream(Map) << "a1=Mouse\na2=Mouse\na3=mouse\nb1=Rat\nb2=Rat\n";
  TScopedRecordingFileDialogs Files;
  TScopedRecordingDialogs Messages;
  TTreeResults Results;
  Files.PushAnswer(Gene);

  auto* Form = new TGDWizardForm;
  Form->show();
  EXPECT_EQ(LabelColor(*Form, "LoadGeneTreeLabel"), "#1F9C9D");
  Picture(Form, "gd_wizard_start");
  // An inactive step's button does nothing.
  QTest::mouseClick(Form->findChild<QToolButton*>("RootGeneTreeBtn"), Qt::LeftButton);
  EXPECT_EQ(Form->ProcessStep(), gdpsLoadGeneTree);
  QTest::mouseClick(Form->findChild<QToolButton*>("LoadGeneTreeBtn"), Qt::LeftButton);
  ASSERT_EQ(Form->ProcessStep(), gdpsMapSpecies);
  EXPECT_EQ(LabelColor(*Form, "LoadGeneTreeLabel"), "#C4C4C4");
  EXPECT_EQ(LabelColor(*Form, "MapSpeciesNamesLabel"), "#1F9C9D");

  // The gene-to-species window: the map imported from a file, then saved.
  QTimer::singleShot(0, [&] {
    auto* Dlg = qobject_cast<TSpeciesMapDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(Dlg, nullptr);
    Dlg->ShowMessage = [](const QString& M) { ADD_FAILURE() << M.toStdString(); };
    Dlg->ImportFromFile(QString::fromStdString(Map));
    Picture(Dlg, "gd_species_map");
    Dlg->SaveAndClose();
  });
  QTest::mouseClick(Form->findChild<QToolButton*>("MapSpeciesNamesBtn"), Qt::LeftButton);
  ASSERT_EQ(Form->ProcessStep(), gdpsLoadSpeciesTree);
  EXPECT_TRUE(Form->findChild<QPushButton*>("SkipSpTreeBtn")->isVisible());

  // No species tree; the gene tree is unrooted, so it is rooted next.
  QTest::mouseClick(Form->findChild<QPushButton*>("SkipSpTreeBtn"), Qt::LeftButton);
  ASSERT_EQ(Form->ProcessStep(), gdpsRootGeneTree);
  Picture(Form, "gd_wizard_root_step");

  // The rooting window: the root goes on b1's branch, then OK.
  bool Rooted = false;
  QTimer::singleShot(0, [&] {
    auto* W = TopLevel<TTreeViewForm>("GeneDupsRootingWindow");
    ASSERT_NE(W, nullptr);
    EXPECT_TRUE(W->JustRootingATree());
    EXPECT_FALSE(W->Action("ActionTopology")->isVisible());
    ASSERT_NE(W->InstructionsLabel, nullptr);
    EXPECT_EQ(W->InstructionsLabel->text().trimmed(),
              "Click on a branch or node in the tree to set the root at that position.");
    TTreeBox* Box = W->Tree();
    int32_t B1 = 0;
    for (int32_t I = 1; I <= Box->NoOfOTUs(); ++I)
      if (Box->GetOTUName(I) == "b1") B1 = I;
    ASSERT_GT(B1, 0);
    Box->FocusOnBranch(B1);
    W->Action("ActionRootOnBranch")->trigger();
    Picture(W, "gd_rooting_window");
    QTest::mouseClick(W->RootTreeDoneButton, Qt::LeftButton);
    Rooted = true;
  });
  QTest::mouseClick(Form->findChild<QToolButton*>("RootGeneTreeBtn"), Qt::LeftButton);
  ASSERT_TRUE(Rooted);
  ASSERT_EQ(Form->ProcessStep(), gdpsLaunchAnalysis);
  EXPECT_TRUE(Form->Wizard().Facts().GeneTreeRooted);

  QTest::mouseClick(Form->findChild<QToolButton*>("LaunchAnalysisBtn"), Qt::LeftButton);
  EXPECT_FALSE(Form->isVisible());
  const bool Opened = QTest::qWaitFor([&] { return Results.Shown == 1; }, 10000);
  for (const auto& M : Messages.Shown()) ADD_FAILURE() << M.Msg;
  ASSERT_TRUE(Opened);
  TTreeViewForm* Result = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (Result = TopLevel<TTreeViewForm>("TreeViewForm")) != nullptr; }, 5000));
  // Species overlap on (b1,((a1,a2),(a3,b2))): (a1,a2), the a-and-ab node and the root.
  const TTreeList& Shown = *Result->Model().AnalysisInfo()->MyOriTreeList;
  EXPECT_EQ(DuplicationClades(Shown), (std::vector<std::vector<std::string>>{
                                          {"a1", "a2"}, {"a1", "a2", "a3", "b1", "b2"}, {"a1", "a2", "a3", "b2"}}));
  EXPECT_EQ(Result->Model().AnalysisInfo()->NumGeneDups(), 3);
  Picture(Result, "gd_result_tree");
  Result->CloseConfirmed = true;
  Result->close();
  delete Form;
}

TEST(GDWizardForm, CancelCallsTheOpenerAndClosesAtAnyStep) {
  QPointer<TGDWizardForm> Form = new TGDWizardForm;
  int Called = 0;
  Form->OnCancel = [&](TGDWizardForm*) { ++Called; };
  Form->show();
  Form->findChild<QPushButton*>("CancelLink")->click();
  EXPECT_EQ(Called, 1);
  QTest::qWaitFor([&] { return Form.isNull(); }, 2000);
  EXPECT_TRUE(Form.isNull());
}

TEST(GDWizardForm, FromATreeExplorerItStartsAtTheSpeciesStepAndNeverLoadsAGeneTree) {
  TGDWizardForm Form;
  auto Info = std::make_unique<TAnalysisInfo>();
  Info->MyOriTreeList = std::make_unique<TTreeList>();
  ASSERT_TRUE(Info->MyOriTreeList->ImportFromNewick("((a1,a2),b1);"));
  for (int32_t I = 0; I < 3; ++I) Info->MyOriTreeList->SetSpeciesName(I, I < 2 ? "a" : "b");
  Form.SetProcessStep(FirstStepFromTreeExplorer(true));
  Form.InitFromTreeExplorer(std::move(Info), nullptr);
  EXPECT_EQ(Form.ProcessStep(), gdpsLoadSpeciesTree);
  EXPECT_FALSE(Form.LoadGeneTreeAction->isEnabled());
  EXPECT_EQ(Form.Wizard().SpeciesMap(), (std::vector<std::string>{"a1=a", "a2=a", "b1=b"}));
  // Skipping the species tree with a rooted gene tree goes to the launch.
  Form.SkipSpTreeBtnClick();
  EXPECT_EQ(Form.ProcessStep(), gdpsLaunchAnalysis);
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

TTreeViewForm* ExplorerWithSpecies(const std::string& Newick) {
  auto List = std::make_unique<TTreeList>();
  EXPECT_TRUE(List->ImportFromNewick(Newick));
  for (int32_t I = 0; I < List->NoOfOTUs(); ++I) List->SetSpeciesName(I, List->GetOTUName(I).substr(0, 1));
  auto* W = new TTreeViewForm(nullptr, true);
  EXPECT_TRUE(W->ImportTreeList(std::move(List), true, ""));
  W->Show();
  return W;
}

// The command a user picks from a menu of the window's menu bar, or null.
QAction* MenuCommand(QMainWindow& W, const QString& Menu, const QString& Command) {
  for (QAction* M : W.menuBar()->actions())
    if (M->text() == Menu && M->menu())
      for (QAction* A : M->menu()->actions())
        if (A->text() == Command) return A;
  return nullptr;
}

TEST(GDWizardFromTreeExplorer, ARootedTreesDuplicationsAreDrawnInTheSameWindow) {
  TScopedRecordingDialogs Messages;
  InstallGeneDupsWizard();
  QPointer<TTreeViewForm> W = ExplorerWithSpecies("((a1,a2),(b1,(a3,b2)));");
  // The search is a command of the window's Compute menu.
  QAction* Find = MenuCommand(*W, "&Compute", "Find &Gene Duplications");
  ASSERT_NE(Find, nullptr);
  ASSERT_TRUE(Find->isEnabled());
  Find->trigger();
  EXPECT_TRUE(W->JustRootingATree());
  auto* Wizard = TopLevel<TGDWizardForm>();
  ASSERT_NE(Wizard, nullptr);
  // Every taxon has a species: the wizard starts at the species tree.
  EXPECT_EQ(Wizard->ProcessStep(), gdpsLoadSpeciesTree);
  Picture(Wizard, "gd_wizard_from_explorer");
  Wizard->SkipSpTreeBtnClick();
  ASSERT_EQ(Wizard->ProcessStep(), gdpsLaunchAnalysis);
  Wizard->InferGeneDupsActionExecute();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !W->JustRootingATree(); }, 10000));
  for (const auto& M : Messages.Shown()) ADD_FAILURE() << M.Msg;
  // Species overlap: (a1,a2), (b1,(a3,b2)) and the root.
  const TTreeList& Shown = *W->Model().OriTree->GetTreeList();
  EXPECT_EQ(DuplicationClades(Shown),
            (std::vector<std::vector<std::string>>{{"a1", "a2"}, {"a1", "a2", "a3", "b1", "b2"}, {"a3", "b1", "b2"}}));
  EXPECT_TRUE(W->Model().OriTree->ShowGeneDupMarkers);
  Picture(W, "gd_explorer_result");
  // The events window steps through the duplications, wrapping at the end,
  // and focuses each in the tree.
  W->ActionSearchGeneDupsExecute();
  auto* Jump = W->findChild<TJumpToGeneDupForm*>("JumpToGeneDupForm");
  ASSERT_NE(Jump, nullptr);
  EXPECT_EQ(Jump->GeneDupCountLbl->text(), "3");
  // Without a species tree no node is marked a speciation.
  EXPECT_EQ(Jump->SpeciationsCountLbl->text(), "-");
  EXPECT_FALSE(Jump->NextSpeciationBtn->isEnabled());
  QStringList Seen;
  for (int I = 0; I < 4; ++I) {
    Jump->NextGeneDupActionExecute();
    Seen << Jump->GeneDupCurrentLbl->text();
    EXPECT_TRUE(W->Tree()->FocusedOnGeneDup());
  }
  EXPECT_EQ(Seen, (QStringList{"1", "2", "3", "1"}));
  EXPECT_EQ(Jump->StatusText->text(), "Focused on gene duplication event");
  EXPECT_EQ(Jump->SpeciationsCurrentLbl->text(), "-");
  Jump->PrevGeneDupActionExecute();
  EXPECT_EQ(Jump->GeneDupCurrentLbl->text(), "3");
  Picture(Jump, "gd_jump_to_events");
  delete Wizard;
  W->CloseConfirmed = true;
  W->close();
}

TEST(GDWizardFromTreeExplorer, AWizardThatCannotOpenOrIsClosedGivesTheWindowBack) {
  TScopedRecordingDialogs Messages;
  SetGeneDupsWizardOpener([](TTreeViewForm&, std::unique_ptr<TAnalysisInfo>, bool) { throw EZovaError("no wizard"); });
  QPointer<TTreeViewForm> W = ExplorerWithSpecies("((a1,a2),b1);");
  W->ActionLaunchGeneDupsSearchExecute();
  EXPECT_FALSE(W->JustRootingATree());
  ASSERT_EQ(Messages.Shown().size(), 1u);
  EXPECT_EQ(Messages.Shown()[0].Msg, "Oh no! An error has occured: no wizard");

  InstallGeneDupsWizard();
  W->ActionLaunchGeneDupsSearchExecute();
  ASSERT_TRUE(W->JustRootingATree());
  delete TopLevel<TGDWizardForm>();
  EXPECT_FALSE(W->JustRootingATree());
  W->CloseConfirmed = true;
  W->close();
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

TEST(GDWizardFromTreeExplorer, TheEventsWindowOfATreeWithoutEventsSaysSo) {
  TScopedRecordingDialogs Messages;
  QPointer<TTreeViewForm> W = ExplorerWithSpecies("((a1,a2),b1);");
  W->Tree()->FocusOnNode(1);
  W->ActionSearchGeneDupsExecute();
  auto* Jump = W->findChild<TJumpToGeneDupForm*>("JumpToGeneDupForm");
  ASSERT_NE(Jump, nullptr);
  EXPECT_EQ(Jump->GeneDupCountLbl->text(), "0");
  EXPECT_EQ(Jump->SpeciationsCountLbl->text(), "-");
  EXPECT_FALSE(Jump->NextSpeciationBtn->isEnabled());
  // A tip has the focus: no current event.
  EXPECT_EQ(Jump->GeneDupCurrentLbl->text(), "-");
  EXPECT_EQ(Jump->StatusText->text(), "");
  Jump->NextGeneDupActionExecute();
  Jump->PrevGeneDupActionExecute();
  ASSERT_EQ(Messages.Shown().size(), 2u);
  EXPECT_EQ(Messages.Shown()[0].Msg, "Oops! No gene duplications found in the tree");
  EXPECT_EQ(Messages.Shown()[1].Msg, "Oops! No gene duplication events found in the tree");
  EXPECT_EQ(Jump->GeneDupCountLbl->text(), "0");
  W->CloseConfirmed = true;
  W->close();
}

TEST(GDWizardFromTreeExplorer, MarkersAndSpeciesNamesToggleInEveryBox) {
  QPointer<TTreeViewForm> W = ExplorerWithSpecies("((a1,a2),b1);");
  W->OriTree->ShowGeneDupMarkers = true;
  W->ToggleGeneDupMarkers(false);
  for (TTreeBox* Box : {W->OriTree, W->BootTree, W->VelocronTree}) EXPECT_FALSE(Box->ShowGeneDupMarkers);
  W->ToggleGeneDupMarkers(true);
  for (TTreeBox* Box : {W->OriTree, W->BootTree, W->VelocronTree}) EXPECT_TRUE(Box->ShowSpeciationMarkers);
  W->ActionDisplaySpeciesNamesExecute();
  EXPECT_TRUE(W->OriTree->GetShowSpeciesName());
  for (TTreeBox* Box : {W->OriTree, W->BootTree, W->VelocronTree}) EXPECT_FALSE(Box->GetShowOTUName());
  W->ActionDisplaySpeciesNamesExecute();
  for (TTreeBox* Box : {W->OriTree, W->BootTree, W->VelocronTree}) EXPECT_TRUE(Box->GetShowOTUName());
  W->CloseConfirmed = true;
  W->close();
}

// What changed between two views, one line per command.
std::vector<std::string> Changes(const std::map<std::string, std::string>& Before,
                                 const std::map<std::string, std::string>& After) {
  std::vector<std::string> changes;
  for (const auto& [what, was] : Before)
    if (const auto now = After.find(what); now == After.end() || now->second != was)
      changes.push_back(what + ": " + was + " -> " + (now == After.end() ? "gone" : now->second));
  for (const auto& [what, now] : After)
    if (!Before.count(what)) changes.push_back(what + ": new, " + now);
  return changes;
}

// The window of an analysis, with a species for each taxon, as the user
// finds it: the enabling rules have run.
QPointer<TTreeViewForm> AnalysisWindowWithSpecies(const std::function<void()>& Show, bool Rooted) {
  Show();
  QPointer<TTreeViewForm> W = TopLevel<TTreeViewForm>();
  if (!W) return W;
  TTreeList& Source = *W->Tree()->GetTreeList();
  Source.SetIsRooted(Rooted);
  for (int32_t I = 0; I < Source.NoOfOTUs(); ++I) Source.SetSpeciesName(I, I % 3 ? "mouse" : "human");
  W->TreeActionListUpdate(true);
  W->Options->UpdateSidePanel();
  return W;
}

// The support shown on each inner branch of tree T, by the taxa on the side
// of the branch without the first taxon. The root's two branches are one
// branch of the unrooted tree: it shows the support either side carries.
std::map<std::set<std::string>, double> SupportsBySplit(const TTreeList& L, int32_t T) {
  const TTreeData& Tree = *L.Items(T);
  const int32_t N = Tree.NoOfOTUs();
  std::vector<std::string> Names;
  for (int32_t I = 0; I < N; ++I) Names.push_back(L.GetOTUName(I));
  std::vector<std::set<std::string>> Below;
  for (const auto& Leaves : test::Leaves(Tree, Names)) Below.emplace_back(Leaves.begin(), Leaves.end());
  std::set<std::string> All = Below[Tree.RootIndex()];
  std::map<std::set<std::string>, double> Supports;
  for (int32_t V = N; V < 2 * N - 1; ++V) {
    if (V == Tree.RootIndex()) continue;
    std::set<std::string> Side = Below[V];
    if (Side.count(L.GetOTUName(0))) {
      std::set<std::string> Other;
      std::set_difference(All.begin(), All.end(), Side.begin(), Side.end(), std::inserter(Other, Other.end()));
      Side = Other;
    }
    if (Side.size() < 2 || Side.size() > All.size() - 2) continue;
    double& Shown = Supports[Side];
    Shown = std::max(Shown, Tree.GetStats(V));
  }
  return Supports;
}

// Find Gene Duplications on the unrooted tree of a neighbor-joining result
// (with and without bootstrap supports) and of a likelihood result: the
// rooting is skipped, so the result opens in a window of its own; the window
// it came from stays open and offers its editing again, and the new window
// shows the source tree's own values: on each branch the support the source
// showed on it, the source's sum of branch lengths and log likelihood.
TEST(GDWizardFromTreeExplorer, AnUnrootedTreesResultOpensBesideTheWindowWithItsValues) {
  TScopedRecordingDialogs Messages;
  TTreeResults Results;
  InstallGeneDupsWizard();
  TStringList Seqs;
  const std::tuple<const char*, std::function<void()>, const char*> Runs[] = {
      {"neighbor-joining", [] { ShowDistTree(test::NJResult()); }, "Neighbor-Joining"},
      {"neighbor-joining with bootstrap supports", [] { ShowDistBootTree(test::NJBootResult(10)); },
       "Neighbor-Joining"},
      {"likelihood", [&Seqs] { ShowMLTree(test::MLResult(Seqs)); }, "Maximum Likelihood"},
  };
  for (const auto& [Name, Show, Method] : Runs) {
    SCOPED_TRACE(Name);
    // As an unrooted run leaves it (the kept likelihood fixture is rooted).
    QPointer<TTreeViewForm> W = AnalysisWindowWithSpecies(Show, false);
    ASSERT_NE(W, nullptr);
    const TTreeList& Source = *W->Tree()->GetTreeList();
    const auto SourceSupports = SupportsBySplit(Source, 0);
    const double SourceSBL = Source.Items(0)->GetSBL();
    std::string SourceStatus = W->Model().StatusBarText(false);
    // A likelihood window names its log likelihood alone; without the
    // likelihood run behind it, the new window adds the sum of branch lengths.
    if (SourceStatus.find("SBL") == std::string::npos) SourceStatus += fmt::format("; SBL = {:.8f}", SourceSBL);

    W->Action("ActionLaunchGeneDupsSearch")->trigger();
    ASSERT_TRUE(W->JustRootingATree());
    auto* Wizard = TopLevel<TGDWizardForm>();
    ASSERT_NE(Wizard, nullptr);
    Wizard->SkipSpTreeBtnClick();
    ASSERT_EQ(Wizard->ProcessStep(), gdpsRootGeneTree);
    Wizard->SkipRootGeneTreeBtnClick();
    ASSERT_EQ(Wizard->ProcessStep(), gdpsLaunchAnalysis);
    const int Before = Results.Shown;
    Wizard->InferGeneDupsActionExecute();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Results.Shown > Before && W && !W->JustRootingATree(); }, 10000));
    for (const auto& M : Messages.Shown()) ADD_FAILURE() << M.Msg;
    Messages.Clear();
    ASSERT_NE(W, nullptr) << "the window the search came from was closed";
    EXPECT_TRUE(W->isVisible());
    TTreeViewForm* New = nullptr;
    for (QWidget* Top : QApplication::topLevelWidgets())
      if (auto* T = qobject_cast<TTreeViewForm*>(Top); T && T != W && T->isVisible()) New = T;
    ASSERT_NE(New, nullptr);
    Picture(W, (std::string("gd_source_") + Name).c_str());
    Picture(New, (std::string("gd_new_") + Name).c_str());
    const TTreeList& Result = *New->Tree()->GetTreeList();
    EXPECT_EQ(Result.isStats(), Source.isStats());
    EXPECT_EQ(New->Tree()->GetShowStats(), Source.isStats()) << "supports shown where the source had them";
    for (int32_t T = 0; T < Result.NoOfTrees(); ++T) {
      SCOPED_TRACE(T);
      EXPECT_EQ(SupportsBySplit(Result, T), SourceSupports);
      EXPECT_NEAR(Result.Items(T)->GetSBL(), SourceSBL, 1e-9);
    }
    EXPECT_EQ(New->Model().StatusBarText(false), SourceStatus);
    // Its caption says which analysis made the tree, not that the user gave it.
    const std::string Caption = New->CaptionViewer->toPlainText().toStdString();
    EXPECT_NE(Caption.find(std::string("The evolutionary history shown is from the tree inferred by the ") + Method +
                           " method."),
              std::string::npos)
        << Caption;
    EXPECT_EQ(Caption.find("user-provided"), std::string::npos) << Caption;
    delete Wizard;
    test::ReleaseOpenTreeViewWindows();
  }
}

}  // namespace
}  // namespace zova

namespace zova {
namespace {

// What the user can reach in a window, each command as "shown" or "hidden",
// "enabled" or "greyed", and its check mark: the commands of the menu bar's
// menus and their submenus, of the tool bar, and the side panel's labels and
// caption box.
std::map<std::string, std::string> WhatTheUserSees(TTreeViewForm& W) {
  std::map<std::string, std::string> seen;
  const auto state = [](bool Shown, bool Enabled, bool Checked = false) {
    return std::string(Shown ? "shown, " : "hidden, ") + (Enabled ? "enabled" : "greyed") +
           (Checked ? ", checked" : "");
  };
  std::function<void(QMenu*, const std::string&)> walk = [&](QMenu* Menu, const std::string& Path) {
    for (QAction* a : Menu->actions()) {
      if (a->isSeparator()) continue;
      const std::string path = Path + " > " + a->text().remove('&').toStdString();
      if (a->menu())
        walk(a->menu(), path);
      else
        seen[path] = state(a->isVisible(), a->isEnabled(), a->isChecked());
    }
  };
  for (QAction* m : W.menuBar()->actions())
    if (m->menu()) walk(m->menu(), m->text().remove('&').toStdString());
  for (auto* bar : W.findChildren<QToolBar*>(QStringLiteral("ToolBar1")))
    for (QAction* a : bar->actions())
      if (!a->isSeparator())
        seen["tool bar > " + a->text().remove('&').toStdString()] =
            state(a->isVisible(), a->isEnabled(), a->isChecked());
  for (QLabel* l : W.Options->findChildren<QLabel*>())
    if (!l->text().isEmpty())
      seen["side panel > " + l->text().toStdString()] = state(l->isVisibleTo(&W), l->isEnabled());
  QCheckBox* caption = W.Options->CommonlyUsedToolsFrame->CaptionChbox;
  seen["side panel > caption box"] = state(caption->isVisibleTo(&W), caption->isEnabled());
  return seen;
}

// Find Gene Duplications takes the window's editing commands while the
// wizard has its tree; when the wizard ends (cancelled, or its search done
// with the result in a window of its own) the window offers again exactly
// what it offered before, in its menus, its tool bar and its side panel.
TEST(GDWizardFromTreeExplorer, WhenTheWizardEndsTheWindowOffersAgainWhatItOffered) {
  TScopedRecordingDialogs Messages;
  TTreeResults Results;
  InstallGeneDupsWizard();
  for (const bool Searched : {false, true}) {
    SCOPED_TRACE(Searched ? "the search done" : "cancelled");
    QPointer<TTreeViewForm> W = AnalysisWindowWithSpecies([] { ShowDistBootTree(test::NJBootResult(10)); }, false);
    ASSERT_NE(W, nullptr);
    const auto Before = WhatTheUserSees(*W);
    ASSERT_EQ(Before.at("View > Toggle Scaling of Tree"), "shown, enabled");
    ASSERT_EQ(Before.at("View > Toggle Display of Taxa Names"), "shown, enabled, checked");
    ASSERT_EQ(Before.at("Compute > Compute Consensus Tree").substr(0, 6), "shown,");

    W->Action("ActionLaunchGeneDupsSearch")->trigger();
    ASSERT_TRUE(W->JustRootingATree());
    EXPECT_EQ(WhatTheUserSees(*W).at("View > Toggle Scaling of Tree"), "hidden, greyed");
    // Meanwhile the user hides the supports and shows them again: the side
    // panel is written anew while the wizard has the tree.
    for (int I = 0; I < 2; ++I) W->Action("ActionBranchInfoDisplay")->trigger();
    EXPECT_EQ(WhatTheUserSees(*W).at("side panel > caption box"), "shown, greyed");
    QPointer<TGDWizardForm> Wizard = TopLevel<TGDWizardForm>();
    ASSERT_NE(Wizard, nullptr);
    if (Searched) {
      Wizard->SkipSpTreeBtnClick();
      Wizard->SkipRootGeneTreeBtnClick();
      ASSERT_EQ(Wizard->ProcessStep(), gdpsLaunchAnalysis);
      const int Shown = Results.Shown;
      Wizard->InferGeneDupsActionExecute();
      ASSERT_TRUE(QTest::qWaitFor([&] { return Results.Shown > Shown && !W->JustRootingATree(); }, 10000));
    } else {
      Wizard->findChild<QPushButton*>("CancelLink")->click();
      EXPECT_FALSE(W->JustRootingATree());
    }
    for (const auto& M : Messages.Shown()) ADD_FAILURE() << M.Msg;
    Messages.Clear();
    Picture(W, Searched ? "gd_source_after_search" : "gd_source_after_cancel");
    EXPECT_EQ(Changes(Before, WhatTheUserSees(*W)), std::vector<std::string>{});
    delete Wizard;
    test::ReleaseOpenTreeViewWindows();
  }
}

// The wizard serves the Tree Explorer it was opened from, though the main
// window owns it: a click on the explorer (to root its tree, or on its
// title) and the explorer's close question answered Cancel leave the wizard
// in front of it, where a window manager that stacks by the last click
// (twm) put the explorer over it.
TEST(GDWizardFromTreeExplorer, TheWizardStaysInFrontOfTheExplorerItServes) {
  TScopedRecordingDialogs Messages;
  test::TClickStacking Stacking;
  QMainWindow Main;
  Main.setObjectName(QStringLiteral("ZovaForm"));
  Main.setWindowTitle(QStringLiteral("main"));
  Main.resize(400, 300);
  ASSERT_TRUE(test::ShowActive(Main));
  InstallGeneDupsWizard();
  QPointer<TTreeViewForm> W = ExplorerWithSpecies("((a1,a2),(b1,(a3,b2)));");
  ASSERT_TRUE(test::Activate(*W));
  MenuCommand(*W, "&Compute", "Find &Gene Duplications")->trigger();
  QPointer<TGDWizardForm> Wizard = TopLevel<TGDWizardForm>();
  ASSERT_NE(Wizard, nullptr);
  const auto Order = [&Stacking] { return ::testing::PrintToString(Stacking.FromTheTop()); };
  test::Settle();
  EXPECT_TRUE(Stacking.Over(*Wizard, *W)) << "shown: " << Order();
  ASSERT_TRUE(test::Activate(*W));
  test::Settle();
  EXPECT_TRUE(Stacking.Over(*Wizard, *W)) << "after a click on the explorer: " << Order();
  Messages.PushReply(mrCancel);
  W->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Messages.Shown().empty(); }, 5000));
  ASSERT_TRUE(test::Activate(*W));
  test::Settle();
  ASSERT_NE(Wizard, nullptr);
  EXPECT_TRUE(Stacking.Over(*Wizard, *W)) << "after Cancel on the close question: " << Order();
  delete Wizard;
  W->CloseConfirmed = true;
  W->close();
}

// Closing the window while the wizard is open asks, as any result window
// does, whether to save the session; kept, the wizard stays; closed, the
// wizard goes with it and never searches the closed window's tree.
TEST(GDWizardFromTreeExplorer, ClosingTheWindowAsksAboutItsResultsAndTakesTheWizardAlong) {
  TScopedRecordingDialogs Messages;
  TTreeResults Results;
  InstallGeneDupsWizard();
  QPointer<TTreeViewForm> W = AnalysisWindowWithSpecies([] { ShowDistTree(test::NJResult()); }, false);
  ASSERT_NE(W, nullptr);
  W->Action("ActionLaunchGeneDupsSearch")->trigger();
  QPointer<TGDWizardForm> Wizard = TopLevel<TGDWizardForm>();
  ASSERT_NE(Wizard, nullptr);
  const std::string Question =
      "Exiting Tree Explorer will discard the results. Save this session to store information for the future?";

  Messages.PushReply(mrCancel);
  W->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Messages.Shown().empty(); }, 5000));
  EXPECT_EQ(Messages.Shown()[0].Msg, Question);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NE(W, nullptr);
  EXPECT_TRUE(W->isVisible());
  ASSERT_NE(Wizard, nullptr);
  EXPECT_TRUE(Wizard->isVisible());
  Messages.Clear();

  Messages.PushReply(mrNo);
  W->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return W.isNull() && Wizard.isNull(); }, 5000))
      << "the window " << (W ? "stayed" : "went") << ", the wizard " << (Wizard ? "stayed" : "went");
  ASSERT_EQ(Messages.Shown().size(), 1u);
  EXPECT_EQ(Messages.Shown()[0].Msg, Question);
  EXPECT_EQ(Results.Shown, 0);
}

// A rooted (UPGMA) tree's duplications are drawn into its own window, whose
// caption then says how many were found, with its caption box usable again.
TEST(GDWizardFromTreeExplorer, ARootedTreesWindowCaptionCountsTheDuplications) {
  TScopedRecordingDialogs Messages;
  TTreeResults Results;
  InstallGeneDupsWizard();
  QPointer<TTreeViewForm> W = AnalysisWindowWithSpecies([] { ShowDistTree(test::NJResult(true)); }, true);
  ASSERT_NE(W, nullptr);
  W->Action("CaptionDockInTEAction")->trigger();
  W->Action("ActionLaunchGeneDupsSearch")->trigger();
  auto* Wizard = TopLevel<TGDWizardForm>();
  ASSERT_NE(Wizard, nullptr);
  Wizard->SkipSpTreeBtnClick();
  ASSERT_EQ(Wizard->ProcessStep(), gdpsLaunchAnalysis);
  Wizard->InferGeneDupsActionExecute();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !W->JustRootingATree(); }, 10000));
  for (const auto& M : Messages.Shown()) ADD_FAILURE() << M.Msg;
  EXPECT_EQ(Results.Shown, 0);
  const auto Dups = DuplicationClades(*W->Model().OriTree->GetTreeList());
  ASSERT_FALSE(Dups.empty());
  const std::string Caption = W->CaptionViewer->toPlainText().toStdString();
  EXPECT_NE(Caption.find(std::to_string(Dups.size()) + " gene duplications were found in the tree."), std::string::npos)
      << Caption;
  // The tree was searched as rooted, without a species tree.
  EXPECT_EQ(Caption.find("An unrooted gene tree was used"), std::string::npos) << Caption;
  EXPECT_NE(Caption.find("at least one species that is present in both subtrees"), std::string::npos) << Caption;
  EXPECT_TRUE(W->Options->CommonlyUsedToolsFrame->CaptionChbox->isEnabled());
  Picture(W, "gd_upgma_result");
  delete Wizard;
  test::ReleaseOpenTreeViewWindows();
}

}  // namespace
}  // namespace zova
