// The gene duplication wizard window offscreen: a walk from a Newick file
// through the gene-to-species window, a skipped species tree and the rooting
// window to the Tree Explorer that shows the duplications; inactive steps
// that do nothing; Cancel that lets the window go. Under
// ZOVA_SCREENSHOT_DIR the windows are pictured on the way.

#include "genedups/ui/gd_wizard_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <functional>

#include "analysis/analysis_info.h"
#include "common/errors.h"
#include "genedups/ui/gd_explorer_link.h"
#include "genedups/ui/taxon_species_dlg.h"
#include "platform/file_dialogs.h"
#include "platform/recording_dialogs.h"
#include "platform/result_display.h"
#include "scratch_dir.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/tree_display_setup.h"
#include "treeexplorer/treeexplorer_test_support.h"
#include "treeexplorer/ui/jump_to_gene_dup_form.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_list.h"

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

// Find Gene Duplications on the unrooted tree of a neighbor-joining and of a
// likelihood result: the rooting is skipped, so the result opens in a window
// of its own; the window it came from stays open and offers its editing
// again, and the new window shows the source tree's own values: no support
// values where the source had none, and the source's log likelihood.
TEST(GDWizardFromTreeExplorer, AnUnrootedTreesResultOpensBesideTheWindowWithItsValues) {
  TScopedRecordingDialogs Messages;
  TTreeResults Results;
  InstallGeneDupsWizard();
  TStringList Seqs;
  const std::pair<const char*, std::function<void()>> Runs[] = {
      {"neighbor-joining", [] { ShowDistTree(test::NJResult()); }},
      {"likelihood", [&Seqs] { ShowMLTree(test::MLResult(Seqs)); }},
  };
  for (const auto& [Name, Show] : Runs) {
    SCOPED_TRACE(Name);
    Show();
    QPointer<TTreeViewForm> W = TopLevel<TTreeViewForm>();
    ASSERT_NE(W, nullptr);
    TTreeList& Source = *W->Tree()->GetTreeList();
    // As an unrooted run leaves it (the kept likelihood fixture is rooted).
    Source.SetIsRooted(false);
    for (int32_t I = 0; I < Source.NoOfOTUs(); ++I) Source.SetSpeciesName(I, I % 3 ? "mouse" : "human");
    const bool SourceStats = W->Tree()->GetIsStats();
    const std::string SourceStatus = W->Model().StatusBarText(false);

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
    EXPECT_EQ(New->Tree()->GetIsStats(), SourceStats);
    const std::string Status = New->Model().StatusBarText(false);
    // The source's log likelihood (or nothing where it had none), never 0.
    EXPECT_EQ(Status, SourceStatus.find("LogL") == std::string::npos ? std::string() : SourceStatus);
    delete Wizard;
    for (TTreeViewForm* T : {New, W.data()}) {
      T->CloseConfirmed = true;
      T->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace zova
