// The Tree Explorer's rooting-only mode: the window that a wizard borrows to
// let the user root a tree, and the state of a window whose tree a wizard
// works on.

#include <QEventLoop>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/analysis_info.h"
#include "analysis/tree_pack.h"
#include "common/error_handling.h"
#include "common/string_utils.h"
#include "data/otu_info.h"
#include "platform/dialogs.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/ui/jump_to_gene_dup_form.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "treeexplorer/ui/tree_view_options.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

TGeneDupsWizardOpener& GeneDupsWizardOpener() {
  static TGeneDupsWizardOpener Opener;
  return Opener;
}

void SetActionState(QAction* A, bool Visible, bool Enabled) {
  if (!A) return;
  A->setVisible(Visible);
  A->setEnabled(Enabled);
}

}  // namespace

bool TTreeViewForm::JustRootingATree() const { return FModel->JustRootingATree; }

void TTreeViewForm::SetJustRootingATree(bool Value) {
  if (Value == FModel->JustRootingATree) return;
  FModel->JustRootingATree = Value;
  const bool N = !Value;
  const bool reroot = N && FModel->CanReroot;
  // The display styles, the consensus and subtree formatting follow the
  // enabling rules, which read the mode; these are the window's own.
  SetActionState(Action("ActionSaveSession"), true, reroot);
  SetActionState(Action("ActionLoadImages"), N, N);
  SetActionState(Action("ActionFormattingTools"), N, N);
  SetActionState(Action("ActionInfo"), true, N);
  for (const char* name : {"ActionPoint", "ActionSwap", "ActionCompress"}) SetActionState(Action(name), N, N);
  for (const char* name : {"ActionBalancedTree", "ActionInputOrderTree", "ActionExportGpNames", "ActionImportGpNames"})
    SetActionState(Action(name), true, reroot);
  SetActionState(Action("ActionDisplaySeparately"), N, reroot);
  TreeActionListUpdate(true);
  // The side panel's labels and caption box follow the commands; the
  // caption, left as it was while the mode was on, describes the tree again.
  if (Options) Options->UpdateSidePanel();
  ResetStatusBar();
  if (N) RefreshCaption();
}

void TTreeViewForm::InitInstructionsLabel(TRootTreeMode /*Mode*/) {
  if (!FButtonsPanel) {
    FButtonsPanel = new QWidget(this);
    FButtonsPanel->setObjectName("ButtonsPanel");
    auto* band = new QVBoxLayout(FButtonsPanel);
    band->setContentsMargins(10, 5, 20, 5);
    FRootToolBar = new QToolBar(FButtonsPanel);
    FRootToolBar->setObjectName("RootToolBar");
    FRootToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    RootTreeCancelButton = new QToolButton(FRootToolBar);
    RootTreeCancelButton->setObjectName("RootTreeCancelButton");
    RootTreeCancelButton->setText("Cancel");
    RootTreeCancelButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    RootTreeCancelButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    RootTreeCancelButton->setMinimumWidth(115);
    connect(RootTreeCancelButton, &QToolButton::clicked, this, [this] { close(); });
    RootTreeDoneButton = new QToolButton(FRootToolBar);
    RootTreeDoneButton->setObjectName("RootTreeDoneButton");
    RootTreeDoneButton->setText("OK");
    RootTreeDoneButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    RootTreeDoneButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    RootTreeDoneButton->setMinimumWidth(115);
    connect(RootTreeDoneButton, &QToolButton::clicked, this, [this] { RootTreeFinished(); });
    FRootToolBar->addWidget(RootTreeCancelButton);
    FRootToolBar->addWidget(RootTreeDoneButton);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(FRootToolBar);
    band->addLayout(row);
    // The band sits above the tree.
    if (auto* layout = qobject_cast<QVBoxLayout*>(centralWidget()->layout())) layout->insertWidget(0, FButtonsPanel);
  }
  // A new label each time; the tool bar and its buttons stay.
  delete InstructionsLabel;
  InstructionsLabel =
      new QLabel("  Click on a branch or node in the tree to set the root at that position.  ", FButtonsPanel);
  InstructionsLabel->setObjectName("InstructionsLabel");
  InstructionsLabel->setAlignment(Qt::AlignCenter);
  InstructionsLabel->setWordWrap(true);
  InstructionsLabel->setStyleSheet("QLabel { color: red; font-weight: bold; }");
  static_cast<QVBoxLayout*>(FButtonsPanel->layout())->insertWidget(0, InstructionsLabel);
  FButtonsPanel->show();
  update();
}

void TTreeViewForm::PrepareToRootTreeOnly(TRootTreeMode Mode) {
  InitInstructionsLabel(Mode);
  for (QAction* menu : menuBar()->actions()) {
    const QString t = menu->text();
    if (t == "&Compute" || t == "Ancestors" || t == "&Ancestors" || t == "Draw Options") menu->setEnabled(false);
  }
  SetJustRootingATree(true);
  TTreeBox* t = Tree();
  t->IsRooted = false;
  t->SetShowBLen(false);
  t->SetTopologyOnly(true);
  t->ShowScale = false;
  t->ShowTimeScale = false;
  t->SetPixelsPerOTU(RootingPixelsPerOTU(devicePixelRatioF()));
  t->Refresh();
  // Nothing is focused: the rooting tool is armed.
  RootOnBranchAction();
  t->update();
}

std::unique_ptr<TTreeList> TTreeViewForm::RootedTreeList() const {
  const TTreeBox* t = Tree();
  const TTreeList* shown = t->GetTreeList();
  if (!shown || shown->NoOfTrees() == 0) return nullptr;
  auto list = std::make_unique<TTreeList>();
  list->Assign(*shown);
  // The tree shown (TreeIndex 0 is the consensus, which has no values of its own).
  const int32_t index = t->GetTreeIndex() >= 1 && t->GetTreeIndex() <= shown->NoOfTrees() ? t->GetTreeIndex() - 1 : 0;
  const TTreeData& current = *shown->Items(index);
  auto rooted = std::make_unique<TTreeData>(current.NoOfOTUs(), current.isBLen(), current.isSE(), current.isStats());
  Tree()->GetTreeData(*rooted, false);
  // Rooting keeps the tree's own values (the log likelihood of a likelihood tree).
  rooted->Freq = current.Freq;
  rooted->Value = current.Value;
  rooted->Value2 = current.Value2;
  list->DeleteAll();
  list->Add(std::move(rooted));
  list->SetIsRooted(true);
  return list;
}

void TTreeViewForm::RootTreeFinished() {
  if (FRootingResult) *FRootingResult = RootedTreeList();
  if (FRootingLoop) FRootingLoop->quit();
}

std::unique_ptr<TTreeList> TTreeViewForm::RunRootingOnly() {
  std::unique_ptr<TTreeList> result;
  QEventLoop loop;
  FRootingLoop = &loop;
  FRootingResult = &result;
  QPointer<TTreeViewForm> self(this);
  // Cancel and the window's close button close (and free) the window.
  connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
  setWindowModality(Qt::ApplicationModal);
  Show();
  loop.exec();
  if (self) {
    FRootingLoop = nullptr;
    FRootingResult = nullptr;
    close();
  }
  return result;
}

void SetGeneDupsWizardOpener(TGeneDupsWizardOpener Opener) { GeneDupsWizardOpener() = std::move(Opener); }

namespace {

// The method that inferred the trees of Pack ("Neighbor-Joining"); empty
// for trees it did not infer (a user tree, a tree from a file).
std::string TreeMethodOf(const TTreePack& Pack) {
  const std::string method = Pack.GetTreeMethodName();
  if (method != "None") return method;
  for (const TTreeType t : {ttNJ, ttUPGMA, ttME, ttMP, ttML})
    if (Pack.DoesContain(t)) {
      TTreePack only;
      only.AddType(t);
      return only.GetTreeMethodName();
    }
  return {};
}

}  // namespace

void TTreeViewForm::ActionLaunchGeneDupsSearchExecute() {
  if (!GeneDupsWizardOpener()) return;
  const bool wasRooting = JustRootingATree();
  // The window stops offering its editing while the wizard has its tree.
  SetJustRootingATree(true);
  try {
    const TAnalysisInfo* shown = FModel->AnalysisInfo();
    auto info = std::make_unique<TAnalysisInfo>();
    if (shown) {
      info->DataFilename = shown->DataFilename;
      info->MyOtuNames = shown->MyOtuNames;
      // The result's caption says which analysis made the gene tree.
      if (shown->MyTreePack) info->GeneDupsInfo().GeneTreeMethod = TreeMethodOf(*shown->MyTreePack);
    }
    info->MyOriTreeList = RootedTreeList();
    if (!info->MyOriTreeList) throw EZovaError("The window shows no tree");
    TTreeList& list = *info->MyOriTreeList;
    list.SetIsRooted(Tree()->GetTreeList()->isRooted());
    // Species names come with the tree, else with the data's taxa.
    if (shown && !list.HasSpeciesNames())
      for (const TOtuInfo* otu : shown->MyUsedOtuInfos)
        if (otu && !Trim(otu->GetSpName()).empty() && list.OTUNameList().IndexOf(otu->GetName()) >= 0)
          list.SetSpeciesNameForOTU(otu->GetSpName(), otu->GetName());
    bool all = list.NoOfOTUs() > 0;
    for (int32_t i = 0; i < list.NoOfOTUs(); ++i) all = all && !Trim(list.SpeciesName(i)).empty();
    GeneDupsWizardOpener()(*this, std::move(info), all);
  } catch (const std::exception& E) {
    // A wizard that did not open gives the window back.
    SetJustRootingATree(wasRooting);
    Dialogs().ShowMessage(std::string("Oh no! An error has occured: ") + UserErrorText(E));
  }
}

void TTreeViewForm::ActionSearchGeneDupsExecute() {
  auto* form = findChild<TJumpToGeneDupForm*>(QStringLiteral("JumpToGeneDupForm"), Qt::FindDirectChildrenOnly);
  if (!form) {
    form = new TJumpToGeneDupForm(this);
    form->setWindowFlag(Qt::Tool);
  }
  form->Tree = Tree();
  form->OnJumpToNode = [this](int32_t Index) { TreeJumpToTreeNode(Index, false); };
  form->show();
  form->FormShow();
  form->raise();
}

void TTreeViewForm::ToggleGeneDupMarkers(bool Speciation) {
  TTreeBox* t = Tree();
  const bool show = Speciation ? !t->ShowSpeciationMarkers : !t->ShowGeneDupMarkers;
  for (TTreeBox* box : {OriTree, BootTree, VelocronTree})
    (Speciation ? box->ShowSpeciationMarkers : box->ShowGeneDupMarkers) = show;
  Action(Speciation ? "ActionDisplaySpeciationMarkers" : "ActionDisplayGeneDupMarkers")->setChecked(show);
  t->Refresh();
}

void TTreeViewForm::ActionDisplaySpeciesNamesExecute() {
  const bool species = !OriTree->GetShowSpeciesName();
  OriTree->SetShowSpeciesName(species);
  for (TTreeBox* box : {OriTree, BootTree, VelocronTree}) box->SetShowOTUName(!species);
  if (FModel->HasBootTree) BootTree->SetShowSpeciesName(species);
  if (FModel->IsVelocronTree()) VelocronTree->SetShowSpeciesName(species);
  Action("ActionDisplaySpeciesNames")->setChecked(species);
  Tree()->Refresh();
}

}  // namespace zova
