#include "genedups/ui/gd_explorer_link.h"

#include <QApplication>

#include "analysis/analysis_info.h"
#include "genedups/ui/gd_wizard_form.h"
#include "platform_qt/window_order.h"
#include "platform_qt/window_placement.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_list.h"

namespace zova {

TTreeExplorerGeneDupsLink::TTreeExplorerGeneDupsLink(TTreeViewForm& Window) : FWindow(&Window) {}

void TTreeExplorerGeneDupsLink::SetSpeciesNames(const std::vector<std::string>& MapLines) {
  if (!FWindow) return;
  TTreeList* shown = FWindow->Tree()->GetTreeList();
  if (!shown) return;
  for (const std::string& line : MapLines) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const int32_t i = shown->OTUNameList().IndexOf(line.substr(0, eq));
    if (i >= 0) shown->SetSpeciesName(i, line.substr(eq + 1));
  }
  FWindow->Model().HasSpeciesNames = true;
}

void TTreeExplorerGeneDupsLink::SetHidden(bool Hidden) {
  if (FWindow) FWindow->setVisible(!Hidden);
}

void TTreeExplorerGeneDupsLink::SetGeneDuplications(const TTreeList& Result, const TGDWizardFacts& Searched) {
  if (!FWindow || Result.NoOfTrees() == 0) return;
  // The window leaves the rooting-only mode first: its caption and side
  // panel, made again below, then describe the duplications found.
  FWindow->SetJustRootingATree(false);
  auto copy = std::make_unique<TTreeList>();
  copy->Assign(Result);
  const TTreeData& tree = *Result.Items(0);
  TTreeViewModel& model = FWindow->Model();
  if (TAnalysisInfo* info = model.AnalysisInfo()) {
    info->SetIsGeneDups(true);
    info->SetGeneTreeRooted(Searched.GeneTreeRooted);
    info->SetUsedSpeciesTree(Searched.UsingSpeciesTree);
    info->SetSpeciesTreeRooted(Searched.SpeciesTreeRooted);
    info->SetNumGeneDups(tree.NumGeneDups());
    info->SetNumSpeciations(tree.NumSpeciations());
  }
  model.HasSpeciesNames = true;
  // The box reads the flags while it takes the trees.
  FWindow->OriTree->IsGeneDups = true;
  model.SetOriTrees(std::move(copy));
  FWindow->ShowGeneDupMarkers(tree.NumGeneDups() > 0, tree.NumSpeciations() > 0);
  FWindow->InitForm();
  FWindow->RefreshCurrentTree();
  // The caption gives the number of duplications found.
  FWindow->RefreshCaption();
}

void TTreeExplorerGeneDupsLink::WizardEnded() {
  if (FWindow) FWindow->SetJustRootingATree(false);
}

bool TTreeExplorerGeneDupsLink::IsOpen() const { return FWindow && FWindow->IsStillOpen(); }

void InstallGeneDupsWizard() {
  SetGeneDupsWizardOpener([](TTreeViewForm& Window, std::unique_ptr<TAnalysisInfo> Info, bool AllTaxaHaveSpecies) {
    QWidget* owner = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("ZovaForm")) owner = w;
    auto* wizard = new TGDWizardForm(owner);
    wizard->SetProcessStep(FirstStepFromTreeExplorer(AllTaxaHaveSpecies));
    wizard->InitFromTreeExplorer(std::move(Info), std::make_shared<TTreeExplorerGeneDupsLink>(Window));
    // The wizard works on this window's tree: it goes with the window (a
    // search already launched goes on, and its result opens on its own).
    QObject::connect(&Window, &QObject::destroyed, wizard, &QWidget::close);
    // The main window owns it, but it serves this window: it stays in front
    // of it (a click on its tree, its close question answered Cancel), and
    // stands beside it so as to hide none of the tree the user roots.
    SetWindowRole(*wizard, TWindowRole::Wizard, &Window);
    if (Window.isVisible()) PlaceBeside(*wizard, Window);
    wizard->show();
  });
}

}  // namespace zova
