// TTreeViewForm: the time-tree commands of the window. Compute Divizezo
// starts the time-tree wizard on the shown tree; the wizard collects the
// outgroup and the calibrations and hands them back, and the window times
// its own tree (its descriptor, its likelihood tree when it has one) and
// shows the result on its time-tree tab. Recalibration lends the original
// tree to the calibration editor; while it is lent, its clicks go to the
// editor (focus, the service items of its context menu).

#include <QApplication>
#include <QLayout>
#include <QTimer>

#include "analysis/analysis_info.h"
#include "analysis/divizezo_wizard.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "divtime/chronora_lookups.h"
#include "divtime/ui/calibration_dlg.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/calibration_descriptor.h"
#include "treeexplorer/calibration_tree.h"
#include "treeexplorer/ui/calibration_tree_commands.h"
#include "treeexplorer/ui/tree_info_form.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/calibration_records.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// The wizard's copy of the shown tree: its taxa, lengths and outgroup marks.
std::unique_ptr<TTreeList> DivizezoWizardTrees(TTreeBox& Box) {
  auto trees = std::make_unique<TTreeList>();
  auto tree = std::make_unique<TTreeData>(Box.NoOfOTUs(), true, false, false);
  Box.GetTreeData(*tree, false);
  tree->SetIsSE(false);
  tree->SetIsStats(false);
  trees->SetOTUNames(Box.GetTreeList()->OTUNameList());
  trees->Add(std::move(tree));
  return trees;
}

}  // namespace

void TTreeViewForm::ActionVelocronExecute() {
  const std::string refusal = FModel->VelocronActionRefusal();
  if (!refusal.empty()) {
    Dialogs().ShowMessage(refusal);
    return;
  }
  std::unique_ptr<IDiviZezoWizard> wizard = DiviZezoWizardFactory().CreateWizard(dtdoVelocronBLens);
  if (!wizard) {
    Dialogs().MessageDlg(MsgDiviZezoWizardNotInstalled, TMsgDlgType::mtError, {mbOK}, 0);
    return;
  }
  // An earlier wizard goes with what it started.
  ReleaseDiviZezoWizard();
  FHeightBeforeDivizezo = height();
  if (TreeInfoForm->isVisible()) TreeInfoForm->hide();
  FModel->VelocronUnavailable = true;
  FModel->VelocronUsesML = FModel->IsML();
  ShowOriTree();
  ActionRootByOutgroupExecute();
  const std::unique_ptr<TTreeList> trees = DivizezoWizardTrees(*OriTree);
  TTreeExplorerTimeTree start;
  start.Trees = trees.get();
  start.Launch = [this](const TCalibrations& Calibrations, const TStringList& Outgroup, long double Ratio) {
    LaunchDivizezoAnalysis(Calibrations, Outgroup, Ratio);
  };
  start.Cancelled = [this] { CancelDivizezoAnalysis(); };
  wizard->SetUsrOperation(dtdoVelocronBLens);
  FDiviZezoWizard = std::move(wizard);
  // A tree the wizard refuses is said so; the wizard then ends (Cancelled).
  if (!FDiviZezoWizard->StartFromTreeExplorer(start)) return;
  FDiviZezoWizard->Show();
  hide();
}

// The wizard may still be inside its own handler: it goes once that returns.
void TTreeViewForm::ReleaseDiviZezoWizard() {
  if (!FDiviZezoWizard) return;
  IDiviZezoWizard* wizard = FDiviZezoWizard.release();
  QTimer::singleShot(0, qApp, [wizard, Hold = TDataChangeHold()] { delete wizard; });
}

void TTreeViewForm::LaunchDivizezoAnalysis(const TCalibrations& Calibrations, const TStringList& Outgroup,
                                           long double MaxRateRatio) {
  ReleaseDiviZezoWizard();
  Show();
  try {
    FModel->UseOutgroupForTimeTree(Outgroup);
    FModel->ComputeDivizezo(&Calibrations, MaxRateRatio);
    ShowComputedDivizezo();
  } catch (const EAbort&) {
    ShowOriTree();
  } catch (const std::exception& E) {
    ShowOriTree();
    Dialogs().ShowMessage(std::string("Oh no! The divizezo analysis failed: ") + UserErrorText(E));
  }
  RestoreSizeBeforeDivizezo(0);
}

void TTreeViewForm::RestoreSizeBeforeDivizezo(int32_t Width) {
  if (FHeightBeforeDivizezo <= 0) return;
  resize(Width > 0 ? Width : width(), FHeightBeforeDivizezo);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (layout()) layout()->activate();
}

void TTreeViewForm::ShowComputedDivizezo() {
  InitForm();
  ShowVelocronTree();
  AdjustTreeForBestFitToWindow(true);
  RefreshCaption();
}

void TTreeViewForm::CancelDivizezoAnalysis() {
  ReleaseDiviZezoWizard();
  FModel->VelocronUnavailable = false;
  RetrieveTreeFromCalibrationDlg();
  if (FormIsClosing) return;
  Show();
  TreeActionListUpdate(true);
}

// ---- recalibration ----

void TTreeViewForm::ActionRecalibrateDivizezoExecute() {
  if (OriTree->NamesAreChanged) {
    Dialogs().ShowMessage(MsgNoRecalibrationAfterRenaming);
    return;
  }
  try {
    TCalibrationEditor& editor = EnsureCalibrationDlg();
    const int32_t n = OriTree->NoOfOTUs();
    const TStringList names = OriTree->GetTreeList()->OTUNameList();
    TTreeData tree(n, true, false, false);
    OriTree->GetTreeData(tree, false);
    for (int32_t i = 0; i < n; ++i) tree.SetIsOutgroupMember(i, OriTree->GetOutgroup(i + 1));
    const TCalibrations* shown = ShownCalibrations();
    const bool tipDates = shown && shown->IsSampleTimes();
    editor.DrivenByWizard = false;
    editor.SetDisplayMode(cdmAfterConstructTree);
    editor.SetCalibrationType(tipDates ? ctLeafNode : ctInternalNode);
    FCalibrationDlg->SetCalibrationType(tipDates ? ctLeafNode : ctInternalNode);
    editor.SetAnalysisTaxa(names, false);
    ConnectCalibrationEditorToAnalysis(editor, FModel->AnalysisInfo());
    // The tree last: it sizes the node numbering of the list just taken.
    if (shown) editor.SetCalibrations(*shown);
    editor.SetTreeData(tree, names);
    editor.SaveChangesCallBack = [this](TCalibrations& Calibrations) { RecalibrateFromEditor(Calibrations); };
    editor.CancelCallBack = [this] { CancelRecalibration(); };
    if (TreeInfoForm->isVisible()) TreeInfoForm->hide();
    FHeightBeforeDivizezo = height();
    FWidthBeforeRecalibration = width();
    FModel->VelocronUsesML = FModel->IsML();
    ShowOriTree();
    MoveTreeToCalibrationDlg();
    FCalibrationDlg->UpdateView();
    FCalibrationDlg->show();
    if (!tipDates) FCalibrationDlg->ShowWelcomeMsg();
    FitCalibrationTreeToPanel(*OriTree, *FCalibrationDlg->TreePanel);
    hide();
  } catch (const std::exception& E) {
    RetrieveTreeFromCalibrationDlg();
    Show();
    Dialogs().ShowMessage(std::string("Application error occurred when recalibrating the divizezo: ") +
                          UserErrorText(E));
  }
}

void TTreeViewForm::RecalibrateFromEditor(const TCalibrations& Calibrations) {
  RetrieveTreeFromCalibrationDlg();
  if (FCalibrationDlg) FCalibrationDlg->hide();
  OriTree->ShowCalibratedNodeMarkers = false;
  Show();
  // Shown, the window sized itself for the tree the editor drew: the time
  // tree is fitted to the size the window had before.
  RestoreSizeBeforeDivizezo(FWidthBeforeRecalibration);
  RunGuarded("Oh no! The divizezo analysis failed: ", [this, &Calibrations] {
    FModel->RecalibrateDivizezo(Calibrations);
    ShowComputedDivizezo();
  });
  RestoreSizeBeforeDivizezo(FWidthBeforeRecalibration);
}

void TTreeViewForm::CancelRecalibration() {
  RetrieveTreeFromCalibrationDlg();
  OriTree->ShowCalibratedNodeMarkers = false;
  if (FCalibrationDlg) {
    TCalibrationEditor& editor = FCalibrationDlg->Editor();
    editor.CancelCallBack = nullptr;
    // The editor opens again on the calibrations of the time tree shown.
    if (const TCalibrations* shown = ShownCalibrations()) editor.SetCalibrations(*shown);
    FCalibrationDlg->hide();
  }
  Show();
  ShowVelocronTree();
  RestoreSizeBeforeDivizezo(FWidthBeforeRecalibration);
  TreeActionListUpdate(true);
}

TCalibrationEditor& TTreeViewForm::EnsureCalibrationDlg() {
  if (!FCalibrationDlg) {
    FCalibrationDlg = new TCalibrationDlg(this);
    FCalibrationDlg->setWindowFlag(Qt::Window);
    FCalibrationDlg->Editor().OpenTextPage = [this](const std::vector<std::string>& Lines, const std::string& Title) {
      ShowText(Title, Lines);
    };
    // The editor's view commands on the lent tree; the two toggles are the
    // window's own, so its check marks follow when the tree comes back.
    FCalibrationDlg->OnTreeCommand = [this](const std::string& Command) {
      if (!TreeLentToCalibrationDlg(OriTree)) return;
      if (Command == "Topology")
        ActionTopologyExecute();
      else if (Command == "NodeIds")
        ToggleNodeLabel(2);
      else
        RunCalibrationTreeCommand(*OriTree, *FCalibrationDlg->TreePanel, Command);
    };
  }
  return FCalibrationDlg->Editor();
}

// The calibrations of the shown time tree: the window's own, else the run's.
const TCalibrations* TTreeViewForm::ShownCalibrations() const {
  if (FModel->Calibrations && FModel->Calibrations->Count() > 0) return FModel->Calibrations.get();
  const TAnalysisInfo* info = FModel->AnalysisInfo();
  return info && info->HasCalibrations() ? info->Calibrations : nullptr;
}

void TTreeViewForm::MoveTreeToCalibrationDlg() {
  if (FCalibrationTree || !FCalibrationDlg) return;
  FCalibrationTree = std::make_unique<TCalibrationTreeBox>(*OriTree);
  FCalibrationTree->OnLabelsChanged = [this] {
    if (TreeLentToCalibrationDlg(OriTree)) FitCalibrationTreeLabels(*OriTree, *FCalibrationDlg->TreePanel);
  };
  LendTreeToCalibrationEditor(FCalibrationDlg->Editor(), FCalibrationTree.get());
  FBoxes->removeWidget(OriTree);
  FCalibrationDlg->PlaceTree(OriTree);
}

void TTreeViewForm::RetrieveTreeFromCalibrationDlg() {
  if (!FCalibrationTree || !FCalibrationDlg) return;
  LendTreeToCalibrationEditor(FCalibrationDlg->Editor(), nullptr);
  FCalibrationDlg->TakeTree();
  FBoxes->insertWidget(0, OriTree);
  FCalibrationTree.reset();
  OriTree->Refresh();
}

bool TTreeViewForm::TreeLentToCalibrationDlg(const TTreeBox* Box) const {
  return Box == OriTree && FCalibrationTree && FCalibrationDlg;
}

// A click on the lent tree: the editor follows the focus; a right click
// opens the editor's tree menu.
void TTreeViewForm::CalibrationTreeMouseUp(Qt::MouseButton Button, int32_t X, int32_t Y) {
  zova::CalibrationTreeMouseUp(*OriTree, *FCalibrationDlg, Button, X, Y);
}

// ---- calibrations from the tree ----

void TTreeViewForm::ActionAddCalibrationExecute() {
  if (!TreeLentToCalibrationDlg(OriTree)) {
    Dialogs().ShowMessage("Calibrations are added while the tree is in the calibration editor");
    return;
  }
  TCalibrationEditor& editor = FCalibrationDlg->Editor();
  TTreeBox* t = OriTree;
  const int32_t node = t->FocusedIndex();
  if (!editor.IsTipDates()) {
    if (!t->NodeFocused() || node <= t->NoOfOTUs()) {
      Dialogs().ShowMessage("Please select an internal node in the tree for adding calibration time constraints");
      return;
    }
    FCalibrationDlg->show();
    editor.NewCalibrationExternal(TCalibrationMenuKind::Default, node);
  } else {
    if (node < 1 || node > t->NoOfOTUs() || !(t->NodeFocused() || t->BranchFocused())) {
      Dialogs().ShowMessage("Please select a leaf node in the tree for adding sample times");
      return;
    }
    if (t->BranchFocused()) t->FocusOnNode(node);
    if (t->GetOutgroup(node)) {
      Dialogs().ShowMessage("Calibrations cannot be applied to outroup nodes");
      return;
    }
    FCalibrationDlg->show();
    editor.NewCalibrationExternal(node, t->GetOTUName(node));
  }
  t->ShowCalibratedNodeMarkers = true;
  t->update();
}

void TTreeViewForm::ActionExportCurrentTreeCalibrationsExecute() {
  TCalibrationEditor& editor = EnsureCalibrationDlg();
  // Outside an edit the editor holds the calibrations of the shown time tree.
  if (!TreeLentToCalibrationDlg(OriTree)) {
    const TCalibrations* shown = ShownCalibrations();
    if (!shown) {
      Dialogs().ShowMessage("The divizezo has no calibrations to export");
      return;
    }
    editor.SetCalibrationType(shown->IsSampleTimes() ? ctLeafNode : ctInternalNode);
    editor.SetCalibrations(*shown);
  }
  editor.ExportSelectedCalibrationsToEditor(false);
}

// ---- linearized drawing ----

// The current tree drawn as a clock-like tree (its node heights from the
// box's linearize callback: the likelihood clock tree for a likelihood
// result), or as inferred again.
void TTreeViewForm::ActionLinearizedExecute() {
  TTreeBox* t = Tree();
  if (!t || t == VelocronTree) return;
  t->IsLinearized = !t->IsLinearized;
  // The heights follow the new state: the box's linearize callback (made
  // once per tree) or its branch lengths.
  t->SetClusterHeight();
  if (t->IsLinearized && t->LinearizeFunc && !FModel->MLClockTreeError().empty()) {
    Dialogs().ShowMessage(FModel->MLClockTreeError());
    t->IsLinearized = false;
    t->SetClusterHeight();
  }
  Action("ActionLinearized")->setChecked(t->IsLinearized);
  t->Refresh();
  AdjustTreeForBestFitToWindow(true);
  ResetStatusBar();
  RefreshCaption();
}

}  // namespace zova
