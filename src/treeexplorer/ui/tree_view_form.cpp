// TTreeViewForm: building the window, the tabs and boxes, showing and
// closing, and the loading operations of ITreeViewWindow.

#include "treeexplorer/ui/tree_view_form.h"

#include <fmt/format.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QProgressBar>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>
#include <filesystem>

#include "analysis/analysis_info.h"
#include "analysis/divizezo_wizard.h"
#include "analysis/on_screen_tree.h"
#include "analysis/progress/runtime_progress.h"
#include "browser/ui/zova_browser_frm.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/main_menu_preferences.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "divtime/ui/calibration_dlg.h"
#include "explorers/taxon_dialogs_rules.h"
#include "links/iqtree_wizard_rules.h"
#include "links/ui/iqtree_results_host.h"
#include "links/ui/iqtree_results_menu.h"
#include "parsimony/avg_mp_blens_thread.h"
#include "parsimony/compute_parsim_info.h"
#include "parsimony/parsim_info_services.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_dialogs.h"
#include "platform_qt/window_placement.h"
#include "results/ui/form_storage.h"
#include "results/ui/write_output_dlg.h"
#include "treedraw/custom_divizezo_box.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/calibration_tree.h"
#include "treeexplorer/rate_results_display.h"
#include "treeexplorer/tree_fit_rules.h"
#include "treeexplorer/tree_view_caption.h"
#include "treeexplorer/ui/side_panel_frames.h"
#include "treeexplorer/ui/tree_info_form.h"
#include "treeexplorer/ui/tree_view_help.h"
#include "treeexplorer/ui/tree_view_options.h"
#include "trees/tree_list.h"

namespace zova {

TTreeViewForm::TTreeViewForm(QWidget* Owner, bool AIgnorePreferences)
    : QMainWindow(Owner), IgnorePreferences(AIgnorePreferences) {
  setObjectName("TreeViewForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Tree Explorer"));
  resize(750, 686);
  setMinimumSize(750, 356);
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FSplitter = new QSplitter(Qt::Vertical, central);
  auto* treeArea = new QWidget(FSplitter);
  auto* treeLayout = new QVBoxLayout(treeArea);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  treeLayout->setSpacing(0);
  TreeTabControl = new QTabBar(treeArea);
  TreeTabControl->setObjectName("TreeTabControl");
  TreeTabControl->setDrawBase(true);
  FBoxes = new QStackedWidget(treeArea);
  // The tab row, with the choice among the trees of a multi-tree result at
  // its right end.
  auto* tabRow = new QHBoxLayout();
  tabRow->setContentsMargins(0, 0, 0, 0);
  tabRow->addWidget(TreeTabControl);
  tabRow->addStretch(1);
  MultiTreesFrame = new QWidget(treeArea);
  MultiTreesFrame->setObjectName("MultiTreesFrame");
  auto* multi = new QHBoxLayout(MultiTreesFrame);
  multi->setContentsMargins(6, 2, 6, 2);
  multi->addWidget(new QLabel("Tree #", MultiTreesFrame));
  TreeNumSEdit = new QSpinBox(MultiTreesFrame);
  TreeNumSEdit->setObjectName("TreeNumSEdit");
  TreeNumSEdit->setRange(1, 1);
  multi->addWidget(TreeNumSEdit);
  NumTreesLabel = new QLabel("of 1", MultiTreesFrame);
  NumTreesLabel->setObjectName("NumTreesLabel");
  multi->addWidget(NumTreesLabel);
  MultiTreesFrame->hide();
  tabRow->addWidget(MultiTreesFrame);
  treeLayout->addLayout(tabRow);
  treeLayout->addWidget(FBoxes, 1);
  OriTree = MakeTreeBox(tttOriTree);
  BootTree = MakeTreeBox(tttBootTree);
  VelocronTree = MakeTreeBox(tttVelocronTree);
  FModel = std::make_unique<TTreeViewModel>(*OriTree, *BootTree, *VelocronTree);
  // The session self-test saves the lengths at once: it computes them in place.
  if (!IsSessionTest)
    FModel->StartMPBLens = [this](const TTreeData& Tree, TTreeViewModel::TMPBLensDone Done) {
      StartMPBLens(Tree, std::move(Done));
    };
  FModel->SetHost(this);
  FCaption = std::make_unique<TTreeViewCaption>(*FModel);
  FSplitter->addWidget(treeArea);
  CreateCaptionPanel(FSplitter);
  FSplitter->setStretchFactor(0, 1);
  FSplitter->setSizes({500, 150});
  layout->addWidget(FSplitter);
  setCentralWidget(central);

  StatusPanel0 = new QLabel("Displaying Tree", this);
  StatusPanel0->setObjectName("StatusPanel0");
  StatusPanel1 = new QLabel("Ready", this);
  StatusPanel1->setObjectName("StatusPanel1");
  StatusPanel1->setAlignment(Qt::AlignRight);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setFixedWidth(225);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  statusBar()->addWidget(StatusPanel0, 1);
  statusBar()->addPermanentWidget(StatusPanel1);
  statusBar()->addPermanentWidget(ProgressBar1);

  TreeInfoForm = new TTreeInfoForm(this);
  TreeInfoForm->OnClosed = [this] {
    if (QAction* a = Action("ActionInfo")) a->setChecked(false);
  };
  CreateActions();
  CreateMenus();
  Options = new TTreeViewOptions(*this);
  AssignTreeExplorerHelp(*this);
  connect(TreeTabControl, &QTabBar::currentChanged, this, [this](int) { TreeTabControlChange(true); });
  FUpdateTimer = new QTimer(this);
  FUpdateTimer->setInterval(500);
  connect(FUpdateTimer, &QTimer::timeout, this, [this] { TreeActionListUpdate(false); });
  FUpdateTimer->start();
  FLastUpdate = std::chrono::steady_clock::now();
  if (!IgnorePreferences) RestorePreferences();
}

const std::string& TTreeViewForm::PreviewImageFile() const {
  if (FPreviewFolderTried) return FPreviewImageFile;
  FPreviewFolderTried = true;
  // The subtree preview picture is this window's own file, in a folder of
  // its own: a shared folder would let others place a link under its name.
  try {
    FPreviewFolder = TPrivateFolder({}, "zova-preview-");
    FPreviewImageFile = FPreviewFolder.File("preview.bmp");
  } catch (const std::exception&) {
    // Without the folder the preview is shown but not kept in a file.
    FPreviewImageFile.clear();
  }
  return FPreviewImageFile;
}

TTreeViewForm::~TTreeViewForm() {
  // A window freed without closing still leaves its observers' lists.
  FFormObservers.TellFormGoes(this);
  FormIsClosing = true;
  // A tree lent to the calibration editor comes back first: the window
  // frees its boxes.
  RetrieveTreeFromCalibrationDlg();
  // A running worker reads a copy of the data, but its end reaches this window.
  StopMPBLens();
  for (TTreeBox* box : {OriTree, BootTree, VelocronTree}) box->FormIsClosing = true;
  RemoveWindowFromTray(this);
  if (FIQTreeInfoKey) ForgetIQTreeResultInfo(FIQTreeInfoKey);
  if (TIQTreeLink* link = FIQTreeLinkId ? IQTreeAppLinksList().Find(FIQTreeLinkId) : nullptr) link->TreeViewerClosed();
  // The caption windows go without telling anyone; the caption views read
  // the model: they go first.
  for (QPointer<TZovaBrowserFrm>& w : FCaptionWindows)
    if (w) {
      w->OnWindowClosed = nullptr;
      delete w.data();
    }
  FCaption.reset();
  FModel.reset();
}

TTreeBox* TTreeViewForm::MakeTreeBox(TTreeboxType Kind) {
  auto* box = new TTreeBox(FBoxes, Kind);
  box->setObjectName(Kind == tttOriTree ? "OriTree" : Kind == tttBootTree ? "BootTree" : "VelocronTree");
  FBoxes->addWidget(box);
  WireBox(box);
  return box;
}

void TTreeViewForm::WireBox(TTreeBox* Box) {
  // Commands of a tree over 100 taxa wait while it rebuilds (the update
  // handler suspends them while IsRefreshing is set).
  Box->OnBeginRefresh = [this, Box] { IsRefreshing = RebuildSuspendsCommands(Box->NoOfOTUs()); };
  Box->OnEndRefresh = [this] {
    IsRefreshing = false;
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
  };
  // Very large trees show the phase and its progress while they are drawn
  // (not while the mouse resizes them).
  auto showsProgress = [this, Box] {
    return Box == Tree() && RebuildShowsProgress(Box->NoOfOTUs()) && !ResizeModeOn && Box->hasFocus();
  };
  Box->OnRefreshProgress = [this, showsProgress](int32_t Progress) {
    if (!showsProgress()) return;
    FRebuildProgress.SetPhaseProgress(std::min(Progress, 100));
    ProgressBar1->show();
    ProgressBar1->setValue(FRebuildProgress.OverallProgress);
  };
  Box->OnRefreshStatus = [this, showsProgress](TTreeRebuildPhase Phase) {
    if (!showsProgress()) return;
    FRebuildProgress.SetPhase(Phase);
    StatusPanel1->setText(QString::fromStdString(TRebuildTreeProgress::PhaseToString(Phase)));
    if (Phase == rpIdle) {
      FRebuildProgress.SetPhaseProgress(0);
      ProgressBar1->setValue(0);
    }
  };
  Box->viewport()->installEventFilter(this);
  Box->OnChange = [this] { OnTreeChange(); };
  // After the box's own search, the found taxon is brought into view.
  Box->OnSearch = [this, Box] {
    if (!FormIsClosing && Box == Tree() && Box->FocusedIndex() >= 1 && Box->FocusedIndex() <= Box->NoOfOTUs())
      TreeJumpToTreeName(Box->GetOTUName(Box->FocusedIndex()), false);
  };
  Box->OnMouseUp = [this, Box](Qt::MouseButton B, Qt::KeyboardModifiers, int32_t X, int32_t Y) {
    OnTreeMouseUp(Box, B, X, Y);
  };
  Box->OnDblClickNotify = [this, Box] {
    // On the tree lent to the calibration editor a double click calibrates.
    if (TreeLentToCalibrationDlg(Box)) {
      FCalibrationDlg->Editor().TreeDblClick();
      return;
    }
    if (Box->FocusedIndex() >= 1 && !Action("ActionInfo")->isChecked()) ActionInfoExecute();
  };
}

TTreeBox* TTreeViewForm::Tree() const { return static_cast<TTreeBox*>(FModel->Tree); }

void TTreeViewForm::ChangeTree(TTreeBox* Box) {
  FModel->SetTree(Box);
  FBoxes->setCurrentWidget(Box);
  Box->FormIsClosing = FormIsClosing;
}

// ---- tabs ----

void TTreeViewForm::ResetForm() {
  const QSignalBlocker block(TreeTabControl);
  while (TreeTabControl->count() > 0) TreeTabControl->removeTab(TreeTabControl->count() - 1);
  OriTreeTabIndex = BootTreeTabIndex = BootConsensusTabIndex = VelocronTreeTabIndex = ConsensusTreeTabIndex = -99;
}

void TTreeViewForm::InitForm() {
  ResetForm();
  {
    const QSignalBlocker block(TreeTabControl);
    TTreeViewModel& m = *FModel;
    if (TTreeViewModel::HoldsTrees(BootTree) || BootTree->isConsensus()) {
      if (TTreeViewModel::HoldsTrees(OriTree))
        OriTreeTabIndex = TreeTabControl->addTab("Original Tree");
      else
        ConsensusTreeTabIndex = TreeTabControl->addTab("Consensus Tree");
      if (BootTree->NoOfTrees() == 0 || (BootTree->GetTreeList() == nullptr))
        BootConsensusTabIndex = TreeTabControl->addTab("Bootstrap Consensus Tree");
      else if (BootTree->HasPartitions() && BootTree->NoOfTrees() > 0 && BootTree->GetTreeIndex() == 0)
        BootConsensusTabIndex = TreeTabControl->addTab("Bootstrap Consensus Tree");
      else
        BootTreeTabIndex = TreeTabControl->addTab("Bootstrap Tree");
    }
    if (TTreeViewModel::HoldsTrees(VelocronTree)) {
      if (OriTreeTabIndex < 0) OriTreeTabIndex = TreeTabControl->addTab("Original Tree");
      VelocronTreeTabIndex = TreeTabControl->addTab("Divizezo");
    }
    int index = -1;
    if (m.Tree == BootTree) index = BootTreeTabIndex >= 0 ? BootTreeTabIndex : BootConsensusTabIndex;
    if (m.Tree == VelocronTree) index = VelocronTreeTabIndex;
    if (m.Tree == OriTree) index = OriTreeTabIndex >= 0 ? OriTreeTabIndex : ConsensusTreeTabIndex;
    if (index >= 0) TreeTabControl->setCurrentIndex(index);
  }
  TreeTabControl->setVisible(TreeTabControl->count() > 0);
  TTreeBoxDrawing& t = *FModel->Tree;
  // Branch-length decimals from the mean branch length of the shown tree.
  if (t.GetIsBranchLength() && t.BLenDecimals == 0 && t.NoOfOTUs() > 0) {
    const double m = t.GetSBL(t.GetTreeIndex()) / t.NoOfOTUs();
    if (m > 1e-12) {
      const int32_t decimals = 4 - static_cast<int32_t>(std::trunc(std::log10(m)));
      for (TTreeBox* box : {OriTree, BootTree, VelocronTree}) box->BLenDecimals = decimals;
    }
  }
  if (t.GetIsStats()) {
    const TAnalysisInfo* info = FModel->AnalysisInfo();
    if (info &&
        (info->InitialUsrOperation == dtdoLbsInference ||
         (info->InitialUsrOperation == dtdoMLTree && info->GetMyBootReps() > 0 && info->UseAdaptiveRepsPerSample)))
      t.SetShowStatsRange(true);
    else
      t.SetShowStats(true);
  }
  // Several trees are shown one at a time, unrooted and in input order.
  if (FModel->OffersTreeChoice() && !(FModel->AnalysisInfo() && FModel->AnalysisInfo()->IsTimingAnalysis())) {
    FModel->RootOnMidpointChecked = false;
    FModel->InputOrderTreeChecked = true;
    FModel->BalancedTreeChecked = false;
  }
  UpdateMultiTreesFrame();
  if (FModel->RootOnMidpointChecked) t.MakeRootOnMidPoint();
  FModel->SortByCheckedOrder(t);
  ChangeTree(Tree());
  InitActionStates();
  Action("RatelinkAction")->setEnabled(FModel->IsVelocronTree() && !FModel->VelocronComputer->Empty());
  ResetStatusBar();
  Tree()->Refresh();
  if (Options) Options->UpdateSidePanel();
  update();
}

void TTreeViewForm::ShowOnTab(int TabIndex) {
  if (isMinimized()) showNormal();
  if (TabIndex >= 0) {
    // The change is this call's, not the user's on the tab strip.
    const QSignalBlocker block(TreeTabControl);
    TreeTabControl->setCurrentIndex(TabIndex);
  }
  TreeTabControlChange();
  Show();
}

void TTreeViewForm::ShowOriTree() { ShowOnTab(OriTreeTabIndex); }
void TTreeViewForm::ShowBootTree() { ShowOnTab(BootConsensusTabIndex >= 0 ? BootConsensusTabIndex : BootTreeTabIndex); }
void TTreeViewForm::ShowVelocronTree() { ShowOnTab(VelocronTreeTabIndex); }

bool TTreeViewForm::IsShowingBootTree() const {
  const TSelectedTab t = SelectedTab();
  return t == TSelectedTab::Boot || t == TSelectedTab::BootConsensus;
}

bool TTreeViewForm::IsShowingVelocronTree() const { return SelectedTab() == TSelectedTab::Velocron; }

TSelectedTab TTreeViewForm::SelectedTab() const {
  const int i = TreeTabControl->currentIndex();
  if (i < 0) return TSelectedTab::None;
  if (i == OriTreeTabIndex) return TSelectedTab::Ori;
  if (i == ConsensusTreeTabIndex) return TSelectedTab::Consensus;
  if (i == BootTreeTabIndex) return TSelectedTab::Boot;
  if (i == BootConsensusTabIndex) return TSelectedTab::BootConsensus;
  if (i == VelocronTreeTabIndex) return TSelectedTab::Velocron;
  return TSelectedTab::None;
}

std::string TTreeViewForm::ActiveTabName() const {
  const int i = TreeTabControl->currentIndex();
  return i < 0 ? std::string() : TreeTabControl->tabText(i).toStdString();
}

void TTreeViewForm::TreeTabControlChange(bool FromTabStrip) {
  if (FormIsClosing) return;
  // Back on the original tree while it is drawn condensed: the condensed
  // display is switched off, and that is all.
  if (FromTabStrip && Options && SelectedTab() == TSelectedTab::Ori && Action("ActionCondensed")->isChecked() &&
      OriTree->GetIsCondensed()) {
    ChangeTree(OriTree);
    Options->ActionCondensedExecute(TreeTabControl);
    return;
  }
  // Read before the new box is current: the check marks still follow the old one.
  const bool fromRadiation = Action("ActionRadial")->isChecked();
  switch (SelectedTab()) {
    case TSelectedTab::Ori:
    case TSelectedTab::Consensus:
      ChangeTree(OriTree);
      break;
    case TSelectedTab::Boot:
    case TSelectedTab::BootConsensus:
      ChangeTree(BootTree);
      BootTree->SetTopologyOnly(true);
      break;
    case TSelectedTab::Velocron:
      VelocronTree->LinearizeFunc = nullptr;
      ChangeTree(VelocronTree);
      break;
    default:
      break;
  }
  UpdateMultiTreesFrame();
  TTreeBoxDrawing& t = *FModel->Tree;
  if (fromRadiation && t.GetTreeStyle() != tsRadiation) {
    // Leaving a radiation drawing, the new box's own style is applied anew,
    // so the style controls and the bootstrap pair follow it.
    if (t.GetTreeStyle() == tsCircle)
      SetTreeStyle(tsCircle, -1);
    else
      SetTreeStyle(tsTraditional, t.GetBranchStyle());
  } else {
    if (FModel->RootOnMidpointChecked) t.MakeRootOnMidPoint();
    if (&t != VelocronTree) FModel->SortByCheckedOrder(t);
  }
  Tree()->Refresh();
  ResetStatusBar();
  RefreshCaption();
  if (Action("ActionInfo")->isChecked()) {
    RenewTreeInfo();
    RenewBranchInfo();
  }
  TreeActionListUpdate(true);
  if (Options) Options->UpdateSidePanel();
}

void TTreeViewForm::UpdateMultiTreesFrame() {
  if (!MultiTreesFrame) return;
  const bool offer = FModel->OffersTreeChoice();
  if (offer) {
    const QSignalBlocker block(TreeNumSEdit);
    TreeNumSEdit->setRange(1, Tree()->NoOfTrees());
    TreeNumSEdit->setValue(Tree()->GetTreeIndex());
    NumTreesLabel->setText(QString::fromStdString(fmt::format("of {:<6d}", Tree()->NoOfTrees())));
  }
  MultiTreesFrame->setVisible(offer);
}

void TTreeViewForm::TreeNumSEditChange(int N) {
  if (FormIsClosing || !Tree()) return;
  TreeNumSEdit->setEnabled(false);
  try {
    const bool changed = FModel->ShowTreeNumber(N);
    TreeNumSEdit->setEnabled(true);
    if (!changed) return;
  } catch (...) {
    TreeNumSEdit->setEnabled(true);
    throw;
  }
  if (N >= 1 && N <= static_cast<int32_t>(FModel->VelocronTreeStates.size())) {
    const TVelocronTreeState& s = FModel->VelocronTreeStates[static_cast<size_t>(N - 1)];
    if (s.Saved) {
      Action("ActionBranchLengthDisplay")->setChecked(s.BranchLengthDisplayChecked);
      Action("ActionDisplayDivergenceTimes")->setChecked(s.DivergenceTimesChecked);
      Action("ToggleTimescaleAction")->setChecked(s.TimescaleChecked);
      Action("ActionNodeIdsDisplay")->setChecked(s.NodeIdsDisplayChecked);
    }
  }
  Tree()->Refresh();
  ResetStatusBar();
  if (TreeInfoForm->isVisible()) {
    RenewTreeInfo();
    RenewBranchInfo();
  }
  RefreshCaption();
}

// ---- loading ----

void TTreeViewForm::FinishLoading() {
  setWindowTitle(QString::fromStdString(FModel->Title));
  FTreesChangedOnShow = FModel->TreesChanged;
  if (isVisible()) {
    InitForm();
    UpdateClientSize();
  }
}

void TTreeViewForm::SetData(std::unique_ptr<TAnalysisInfo> AnalysisInfo) {
  FIQTreeInfoKey = AnalysisInfo.get();
  FIQTreeLinkId = IQTreeLinkIdOf(FIQTreeInfoKey);
  if (FIQTreeLinkId != 0) SetIQTreeTreeTabHandler(ShowIQTreeTreeTab);
  if (QAction* a = Action("IQTreeResultsAction")) a->setEnabled(FIQTreeLinkId != 0);
  FModel->SetData(std::move(AnalysisInfo));
  if (const uint64_t id = FIQTreeLinkId; id != 0)
    FCaption->IQTreeRun = [id]() -> const IPublishedProperties* { return IQTreeAppLinksList().Find(id); };
  std::string msg;
  if (!FCaption->LoadTemplate(msg)) Dialogs().ShowMessage("Failed to generate caption: " + msg);
  FinishLoading();
  RefreshCaption();
  // An IQ-TREE run is handed over to the results list just after its window
  // opens; its caption is made again once the run is there.
  if (FIQTreeLinkId != 0) QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] { RefreshCaption(); });
  AddWindowToTray(this);
}

void TTreeViewForm::SetLbsTimeTree(std::unique_ptr<TLittleBootstrapsDivizezo> TimeTree) {
  FModel->ShowLbsTimeTree(std::move(TimeTree));
  FinishLoading();
  RefreshCaption();
}

bool TTreeViewForm::ShowIQTreeTreeTab(uint64_t LinkId, bool Consensus) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* form = qobject_cast<TTreeViewForm*>(top);
    if (!form || form->FIQTreeLinkId != LinkId) continue;
    const int consensus = form->BootConsensusTabIndex >= 0 ? form->BootConsensusTabIndex : form->ConsensusTreeTabIndex;
    form->ShowOnTab(Consensus ? consensus : form->OriTreeTabIndex);
    form->raise();
    form->activateWindow();
    return true;
  }
  return false;
}

void TTreeViewForm::ShowIQTreeResultsMenu() {
  TIQTreeLink* link = IQTreeAppLinksList().Find(FIQTreeLinkId);
  if (!link) {
    Dialogs().ShowMessage("Application Error: IQ-TREE2 result not found");
    return;
  }
  QMenu menu(this);
  const uint64_t id = FIQTreeLinkId;
  for (QAction* a : BuildMenuItemsList(*link, &menu, [id](uint64_t, const std::string& Command) {
         TIQTreeLink* l = IQTreeAppLinksList().Find(id);
         TIQTreeResultsHost host;
         bool cleared = false;
         if (!l || !l->DoResultsCommand(Command, host, cleared))
           Dialogs().ShowMessage("Application Error: unknown IQ-TREE2 command - " + Command);
       }))
    // The window shows the inferred tree itself when it is the only one.
    if (!(a->text().toStdString() == TIQTreeLink::InferredTreeCommand && link->NumTreeFiles() < 2)) menu.addAction(a);
  menu.exec(QCursor::pos());
}

void TTreeViewForm::SetComputeParsimInfo(std::unique_ptr<TComputeParsimInfo> Info) {
  FModel->SetAncStateData(std::move(Info));
}

bool TTreeViewForm::ImportNewickStandard(const std::string& FileName, bool IgnoreRoot) {
  IsRefreshing = true;
  std::string error;
  bool ok = false;
  try {
    ok = FModel->ImportNewickStandard(FileName, IgnoreRoot, error);
    // The box says why it refused a file.
    if (!ok) Dialogs().ShowMessage("The Newick file could not be read: " + error);
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Oh no! Failed to import the newick tree: ") + UserErrorText(E));
    ok = false;
  }
  IsRefreshing = false;
  if (ok) {
    DisableCaption();
    FinishLoading();
  }
  return ok;
}

bool TTreeViewForm::ImportTreeList(std::unique_ptr<TTreeList> List, bool AutoFit, const std::string& FileName) {
  IsRefreshing = true;
  std::string error;
  const bool ok = FModel->ImportTreeList(std::move(List), FileName, error);
  IsRefreshing = false;
  if (!ok) {
    Dialogs().ShowMessage("Oh no! Failed to import the newick tree: " + error);
    return false;
  }
  FinishLoading();
  if (AutoFit) {
    DisableCaption();
    OriTree->SetShowDataCoverage(false);
    OriTree->SetPixelsPerOTU(24);
    OriTree->SortClusterForShape();
    AdjustTreeForBestFitToWindow(true);
  }
  return true;
}

bool TTreeViewForm::RetrieveSession(const std::string& FileName) {
  try {
    FModel->RetrieveSession(FileName);
  } catch (const std::exception& E) {
    if (IsSessionTest) throw;
    const std::string what = UserErrorText(E);
    // The messages that name their problem are shown as they are.
    if (what.rfind("The specified tree session file", 0) == 0 || what.rfind("This session file", 0) == 0 ||
        what.rfind("This tree session", 0) == 0 || what.rfind(MsgNotATreeSession, 0) == 0)
      Dialogs().ShowMessage(what);
    else
      Dialogs().ShowMessage("An application error occurred when reading the tree session file: " + what);
    return false;
  }
  std::string msg;
  const bool hasCaption = FModel->AnalysisInfo() != nullptr;
  if (hasCaption) {
    if (!FCaption->LoadTemplate(msg)) throw EZovaError("failed to load caption template");
    CaptionHide();
  } else {
    DisableCaption();
  }
  FinishLoading();
  setWindowTitle(QString::fromStdString(FileName));
  // The caption comes back docked as the side panel's "Display Caption"
  // says (checked until the user unchecks it).
  const bool displayCaption =
      !Options || !Options->CaptionFrame || Options->CaptionFrame->DisplayCaptionCheckBox->isChecked();
  if (hasCaption && displayCaption && !FCaptionPanel->isVisibleTo(this)) CaptionDock();
  // Closing a window that shows what its file holds discards nothing.
  FModel->MarkSessionSaved();
  return true;
}

void TTreeViewForm::ActionAncStateShowAllExecute() {
  if (Options) Options->ActionAncStateShowAllExecute();
}

void TTreeViewForm::Show() {
  PlaceNewWindow(*this);
  show();
  raise();
}

void TTreeViewForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  if (FTreesChangedOnShow) {
    FTreesChangedOnShow = false;
    FModel->OriTreeIndex = OriTree->GetTreeIndex();
    FModel->BootTreeIndex = 1;
    InitForm();
  }
  AddWindowToTray(this);
  OriTree->HideOverlappingTaxa = BootTree->HideOverlappingTaxa = VelocronTree->HideOverlappingTaxa =
      Action("ActionHideOverlappingTaxa")->isChecked();
  // A window restored from the task bar keeps its title and the size the
  // user gave it; shown anew, it keeps a title it was given (a subtree's, a
  // tree file's) or names the data its trees were computed from (a gene
  // tree read from a file has nothing to do with the active data; a result
  // keeps the name of the data it came from after that data is closed),
  // else the active data, and fits its tree.
  if (Event->spontaneous()) return;
  if (FTitleGiven) {
    setWindowTitle(QString::fromStdString(FModel->Title));
  } else {
    std::string source = FModel->OwnDataFileName();
    if (source.empty() && !FModel->AnalysisInfo()) source = DataHost().GetDataFileName();
    setWindowTitle(QString::fromStdString(TreeExplorerWindowTitle(source)));
  }
  UpdateClientSize();
}

void TTreeViewForm::hideEvent(QHideEvent* Event) {
  QMainWindow::hideEvent(Event);
  // Minimising keeps the information window; hiding the window closes it.
  if (Event->spontaneous() || isMinimized()) return;
  if (QAction* a = Action("ActionInfo"); a && a->isChecked()) {
    a->setChecked(false);
    TreeInfoForm->hide();
  }
}

void TTreeViewForm::RefreshCurrentTree() {
  if (Tree()) Tree()->Refresh();
}

void TTreeViewForm::SetTitle(const std::string& Title) {
  FModel->Title = Title;
  FTitleGiven = true;
  setWindowTitle(QString::fromStdString(Title));
}

void TTreeViewForm::DisableExportAllTrees() {
  if (QAction* a = Action("ActionExportAllTrees")) a->setEnabled(false);
}

std::string TTreeViewForm::AskForTreeFile() {
  const std::string filter =
      "Newick Trees and Tree Sessions (*.nwk *.tre *.newick *.treefile *.ztsx *.zts);;All Files (*)";
  if (AskOpenFile) return AskOpenFile("Open a Tree File", filter);
  return GuardedOpenFileName(this, "Open a Tree File", {}, QString::fromStdString(filter)).toStdString();
}

void TTreeViewForm::Release() {
  FFormObservers.TellFormGoes(this);
  FormIsClosing = true;
  CloseConfirmed = true;
  hide();
  deleteLater();
}

void TTreeViewForm::SetFormIsClosing(bool Value) {
  FormIsClosing = Value;
  if (Tree()) Tree()->FormIsClosing = Value;
}

void TTreeViewForm::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void TTreeViewForm::ShowBusy(const std::string& Text) { StatusPanel1->setText(QString::fromStdString(Text)); }

void TTreeViewForm::HideBusy() { StatusPanel1->setText("Ready"); }

bool TTreeViewForm::HasSequenceData() const { return D_InputSeqData != nullptr; }

TTrayWindowFacts TTreeViewForm::TrayFacts() const {
  TTrayWindowFacts f;
  f.ClassName = "TTreeViewForm";
  f.Count1 = FModel ? FModel->NumTaxa() : 0;
  f.Text = FModel ? FModel->MethodStr() : std::string();
  return f;
}

void TTreeViewForm::CheckComputeMPBLens() {
  const TAnalysisInfo* info = FModel->AnalysisInfo();
  if (!info || !FModel->AncStateData()) return;
  const TDistTreeDlgOption k = info->InitialUsrOperation;
  if (!IsSessionTest && k != dtdoMPTree && k != dtdoMPInferAncSeq && k != dtdoMPPredictLivingSeq &&
      k != dtdoMPComputeUserTreeBLens)
    return;
  bool compute = IsSessionTest;
  // A remembered answer is used without asking.
  bool dontAsk = false;
  std::string stored;
  if (!compute && TryToGetPreferencesMainMenu(PrefNoMPBranchLengthPrompt, dontAsk, stored) && dontAsk) {
    compute = PrefStrToBool(stored, false);
  } else if (!compute) {
    TCheckDialogRequest r;
    r.Caption = "Compute branch lengths?";
    r.Msg =
        "MP branch lengths are not automatically computed because it can be time consuming. Compute branch lengths "
        "now? This can also be done at a later time by unselecting the \"Topology Only\" setting.";
    r.CheckText = "Do not ask again";
    r.UseYesNoButtons = true;
    dontAsk = false;
    compute = Dialogs().MessageDlgCheck(r, dontAsk) == mrYes;
    UpdatePreferencesMainMenu(PrefNoMPBranchLengthPrompt, dontAsk, PrefBoolToStr(compute));
  }
  if (compute) ActionTopologyExecute();
}

// ---- fitting ----

namespace {
int32_t ScrollBarWidth(const QWidget* W) { return W->style()->pixelMetric(QStyle::PM_ScrollBarExtent); }
}  // namespace

void TTreeViewForm::AdjustTreeForBestFitToWindow(bool Refresh) {
  TTreeBox* t = Tree();
  if (!t || t->NoOfOTUs() == 0) return;
  TBestFitInput in;
  in.NoOfOTUs = t->NoOfOTUs();
  in.ImageWidth = t->DrawingWidth();
  in.ImageHeight = t->DrawingHeight();
  in.ClientWidth = FBoxes->width();
  in.ClientHeight = FBoxes->height();
  in.FullWidth = FBoxes->width();
  in.ScrollBarWidth = ScrollBarWidth(this);
  in.TopMargin = t->GetTopMargin();
  in.LeftMargin = t->GetLeftMargin();
  in.ScaleSpace = (t->ShowScale || t->ShowTimeScale) ? t->ScaleBarHeight() : 0;
  in.TreeHeight = t->TreeHeight();
  in.PixelsPerOTU = t->GetPixelsPerOTU();
  in.TreeWidth = t->GetTreeWidth();
  in.LargestNameWidth = t->LargestWidthOfOTUNames();
  const TBestFit fit = BestFitToWindow(in);
  if (fit.PixelsPerOTU != in.PixelsPerOTU) t->SetPixelsPerOTU(fit.PixelsPerOTU);
  if (fit.OnlySpacing) return;
  if (fit.TreeWidth != in.TreeWidth) t->SetTreeWidth(fit.TreeWidth);
  t->SetAttrIndex();
  if (Refresh) {
    t->Refresh();
    KeepDrawingInView(*t);
    KeepNamesInView(*t);
  }
}

bool TTreeViewForm::DrawingFitsView(TTreeBox& Box) {
  return Box.DrawingWidth() <= FBoxes->width() - ScrollBarWidth(this);
}

void TTreeViewForm::KeepDrawingInView(TTreeBox& Box) {
  if (Box.GetTreeStyle() != tsTraditional || Box.NoOfOTUs() == 0) return;
  // The drawing's width follows the tree's width less than one to one where
  // captions line up; a second step takes what the first left.
  for (int step = 0; step < 3; ++step) {
    const int32_t width =
        TreeWidthKeepingDrawingInView(Box.GetTreeWidth(), Box.DrawingWidth(), FBoxes->width() - ScrollBarWidth(this));
    if (width == Box.GetTreeWidth()) return;
    Box.SetTreeWidth(width);
    Box.Refresh();
  }
}

void TTreeViewForm::KeepNamesInView(TTreeBox& Box) {
  if (Box.GetTreeStyle() != tsTraditional || Box.NoOfOTUs() == 0) return;
  // The names' right ends as drawn (after the gap before each name, and a
  // few pixels of the view's frame): a time tree's error bars and captions
  // move the tree, which the fit of its width to the names alone misses.
  constexpr int32_t NameGapAndFrame = 12;
  auto namesRight = [&Box] {
    int32_t right = 0;
    for (int32_t i = 1; i <= Box.NoOfOTUs(); ++i)
      if (const TpNode n = Box.GetNode(i); n && !n->Hidden)
        right = std::max(
            right, Box.GetLeftMargin() + n->Position.X + 2 * Box.GetLineWidth(n) + n->NameSize.X + NameGapAndFrame);
    return right;
  };
  for (int step = 0; step < 3; ++step) {
    const int32_t width =
        TreeWidthKeepingDrawingInView(Box.GetTreeWidth(), namesRight(), FBoxes->width() - ScrollBarWidth(this));
    if (width == Box.GetTreeWidth()) return;
    Box.SetTreeWidth(width);
    Box.Refresh();
  }
}

bool TTreeViewForm::RefuseAutoFit(TTreeBox& Box, bool Refresh) {
  if (Box.GetTreeStyle() == tsTraditional) return false;
  if (!Refresh)
    Dialogs().ShowMessage(Box.GetTreeStyle() == tsRadiation ? "Auto fit is not available for radiation trees."
                                                            : "Auto fit is not available for circle trees.");
  return true;
}

void TTreeViewForm::ResizeTreeToFitWindowHoriz(TTreeBox& Box, bool Refresh) {
  if (Box.NoOfOTUs() == 0 || RefuseAutoFit(Box, Refresh)) return;
  Box.SetTreeWidth(HorizontalFitTreeWidth(FBoxes->width(), ScrollBarWidth(this), Box.LargestWidthOfOTUNames()));
  Box.SetAttrIndex();
  if (Refresh) Box.Refresh();
  Box.Invalidate();
}

void TTreeViewForm::ResizeTreeToFitWindowVert(TTreeBox& Box, bool Refresh) {
  if (Box.NoOfOTUs() == 0 || RefuseAutoFit(Box, Refresh)) return;
  const int32_t s =
      VerticalFitScaleSpace(Box.ShowScale || Box.ShowTimeScale, Box.GetShowTopologyOnly(), Box.ScaleBarHeight());
  Box.SetPixelsPerOTU(VerticalFitPixelsPerOTU(FBoxes->height(), s, Box.NoOfOTUs()));
  Box.SetAttrIndex();
  if (Refresh) Box.Refresh();
}

void TTreeViewForm::ResizeTreeToFitWindow(bool Refresh) {
  TTreeBox* t = Tree();
  if (!t || t->NoOfOTUs() == 0) return;
  ResizeTreeToFitWindowHoriz(*t, false);
  ResizeTreeToFitWindowVert(*t, false);
  if (Refresh) {
    t->Refresh();
    KeepNamesInView(*t);
  }
  // Every tab shows its tree at the same size; the others are drawn again
  // when their tab is chosen.
  for (TTreeBox* box : {OriTree, BootTree, VelocronTree})
    if (box != t && box->NoOfOTUs() > 0) {
      box->SetPixelsPerOTU(t->GetPixelsPerOTU());
      box->SetTreeWidth(t->GetTreeWidth());
      box->SetAttrIndex();
    }
}

void TTreeViewForm::UpdateClientSize() {
  const QScreen* screen = this->screen();
  if (!screen || !Tree()) return;
  const QRect work = screen->availableGeometry();
  TWindowSizeInput in;
  in.WorkWidth = work.width();
  in.WorkHeight = work.height();
  in.WorkTop = work.top();
  in.Left = x();
  in.Top = frameGeometry().top();
  in.TreeHeight = Tree()->DrawingHeight();
  in.TreeWidth = Tree()->GetTreeWidth();
  in.LargestNameWidth = Tree()->LargestWidthOfOTUNames();
  in.LeftMargin = Tree()->GetLeftMargin();
  in.CaptionHeight = FCaptionPanel && FCaptionPanel->isVisibleTo(this) ? FCaptionPanel->height() : 0;
  in.ChromeHeight = std::max(0, frameGeometry().height() - FBoxes->height() - in.CaptionHeight);
  // The side panel and its collapse strip have fixed widths (their layout
  // may not have run yet when the window is first shown).
  if (Options)
    for (const QWidget* part : {Options->SidePanelHost, Options->CollapsePanel})
      if (part && part->isVisibleTo(this)) in.SidePanelWidth += part->minimumWidth();
  const TWindowSize size = WindowSizeForTree(in);
  if (size.Left != x() || size.Top != in.Top) move(size.Left, size.Top);
  // The rule sizes the whole window; resize takes the inside.
  resize(size.Width - (frameGeometry().width() - width()), size.Height - (frameGeometry().height() - height()));
}

// ---- resizing with the mouse ----

void TTreeViewForm::EnterResizeMode() {
  FInResizeMode = true;
  Tree()->BeginResize();
  Action("ActionPoint")->setChecked(false);
  Action("ActionResize")->setChecked(true);
  Tree()->setCursor(Qt::SizeFDiagCursor);
}

void TTreeViewForm::QuitResizeMode() {
  ResizeModeOn = false;
  FInResizeMode = false;
  FDragging = false;
  Action("ActionResize")->setChecked(false);
  try {
    ToolAction(0);
    TTreeBox* t = Tree();
    t->EndResize();
    t->SetAttrIndex();
    t->Refresh();
    t->AutoSize = true;
    t->ResetScrollBounds();
    t->Invalidate();
  } catch (const std::exception& E) {
    Dialogs().ShowMessage(std::string("Application error occurred after resizing: ") + UserErrorText(E));
  }
}

void TTreeViewForm::ActionResizeExecute() {
  if (FInResizeMode)
    QuitResizeMode();
  else
    EnterResizeMode();
}

bool TTreeViewForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (!FInResizeMode || FormIsClosing || !Tree() || Watched != Tree()->viewport())
    return QMainWindow::eventFilter(Watched, Event);
  TTreeBox* t = Tree();
  switch (Event->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(Event);
      if (m->button() != Qt::LeftButton) return true;
      const QPoint p = m->position().toPoint();
      FDrag = TResizeDrag{p.x(), p.y(), p.x(), p.y(), t->GetPixelsPerOTU(), t->GetTreeWidth(), t->Radius};
      FDragging = true;
      return true;
    }
    case QEvent::MouseMove: {
      if (!FDragging) return true;
      auto* m = static_cast<QMouseEvent*>(Event);
      ResizeModeOn = true;
      const QPoint p = m->position().toPoint();
      try {
        const TResizeStep step = ResizeDragStep(FDrag, t->GetTreeStyle(), m->buttons() & Qt::LeftButton, p.x(), p.y(),
                                                t->GetPixelsPerOTU(), t->GetTreeWidth(), t->Radius);
        if (!step.Redraw) return true;
        if (step.PixelsPerOTU != t->GetPixelsPerOTU()) t->SetPixelsPerOTU(step.PixelsPerOTU);
        if (step.TreeWidth != t->GetTreeWidth()) t->SetTreeWidth(step.TreeWidth);
        t->Radius = step.Radius;
        // Large radial trees are drawn again only when the drag ends.
        if (t->GetTreeStyle() == tsTraditional || t->NoOfOTUs() < 10000) t->Refresh();
      } catch (const std::exception& E) {
        Dialogs().ShowMessage(std::string("Application error during the drag operation") + UserErrorText(E));
      }
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!FDragging) return true;
      FDragging = false;
      ResizeModeOn = false;
      try {
        if (t->NoOfOTUs() >= 10000) t->Refresh();
      } catch (const std::exception& E) {
        Dialogs().ShowMessage(std::string("Oh no! An error occurred when dragging over the tree: ") + UserErrorText(E));
      }
      // One drag makes one resize.
      QuitResizeMode();
      return true;
    }
    case QEvent::MouseButtonDblClick:
      return true;
    default:
      return QMainWindow::eventFilter(Watched, Event);
  }
}

// ---- closing ----

TTreeViewCloseFacts TTreeViewForm::CloseFacts() const {
  TTreeViewCloseFacts f;
  f.SessionTest = IsSessionTest;
  f.CloseConfirmed = CloseConfirmed;
  f.ComputingMPBLens = FModel->ComputingMPBLens;
  // Only a window made to root a tree for a wizard has its instruction band;
  // a window whose tree a wizard works on keeps its results to ask about.
  f.RootingWindow = FModel->JustRootingATree && FButtonsPanel != nullptr;
  f.SessionPromptShown = SessionPromptShown;
  f.HoldsTrees = TTreeViewModel::HoldsTrees(OriTree);
  f.SessionSaved = FModel->SessionIsSaved();
  return f;
}

void TTreeViewForm::closeEvent(QCloseEvent* Event) {
  switch (TreeViewCloseOutcome(CloseFacts())) {
    case TTreeViewCloseOutcome::RefuseWhileComputing:
      Dialogs().ShowMessage(
          "Please terminate the current running calculation (Parsimony branch lengths) before closing Tree Explorer");
      Event->ignore();
      return;
    case TTreeViewCloseOutcome::AskToSave:
      // The question is asked after this close request has returned.
      Event->ignore();
      SessionPromptShown = true;
      QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] { PromptToSaveSession(); });
      return;
    case TTreeViewCloseOutcome::Close:
      break;
  }
  SetFormIsClosing(true);
  for (TTreeBox* box : {OriTree, BootTree, VelocronTree}) box->FormIsClosing = true;
  // A dialog of this window that is still open gives its answer to nobody.
  if (Options) Options->WindowClosing();
  if (!IgnorePreferences && !FModel->JustRootingATree) SavePreferences();
  FUpdateTimer->stop();
  TreeInfoForm->hide();
  // The preview's folder goes now: a window still open when the program
  // ends is never destroyed.
  FPreviewFolder.Remove();
  FPreviewImageFile.clear();
  FPreviewFolderTried = false;
  RemoveWindowFromTray(this);
  FFormObservers.TellFormGoes(this);
  if (OnFormClosed) OnFormClosed(this);
  Event->accept();
}

void TTreeViewForm::BringUp() {
  if (FormIsClosing) return;
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void TTreeViewForm::SetAncestralSiteNum(int64_t ASite) {
  if (Options) Options->SetAncestralSiteNum(ASite);
}

bool TTreeViewForm::AskToSaveSession() {
  SessionPromptShown = true;
  // The question belongs to this window: closed from its title bar, the
  // window is not the active one, and a box without an owner opens behind
  // the main window.
  TDialogOwnerScope owner(this);
  const TModalResult r = Dialogs().MessageDlg(
      "Exiting Tree Explorer will discard the results. Save this session to store information for "
      "the future?",
      TMsgDlgType::mtConfirmation, {mbYes, mbNo, mbCancel}, 0);
  // Yes with no session written (the file dialog cancelled, or the write
  // failed) keeps the window: closing would discard the results the user
  // asked to keep.
  if (r == mrCancel || r == mrNone || (r == mrYes && !ActionSaveSessionExecute())) {
    SessionPromptShown = false;
    CloseConfirmed = false;
    return false;
  }
  CloseConfirmed = true;
  return true;
}

void TTreeViewForm::PromptToSaveSession() {
  if (AskToSaveSession()) close();
}

bool TTreeViewForm::CloseForQuit() { return AskForQuit() && CloseAfterQuitAnswers(); }

bool TTreeViewForm::AskForQuit() {
  const bool promptShown = SessionPromptShown;
  const bool closeConfirmed = CloseConfirmed;
  bool mayGo = true;
  switch (TreeViewCloseOutcome(CloseFacts())) {
    case TTreeViewCloseOutcome::RefuseWhileComputing:
      // The program's close has asked about running calculations already.
      mayGo = !TTreeViewModel::HoldsTrees(OriTree) || SessionPromptShown || AskToSaveSession();
      break;
    case TTreeViewCloseOutcome::AskToSave:
      // Asked now, not queued: the program's close waits for the answer.
      mayGo = AskToSaveSession();
      break;
    case TTreeViewCloseOutcome::Close:
      return true;
  }
  // Only the close acts on the answer: until then the user's own close asks again.
  SessionPromptShown = promptShown;
  CloseConfirmed = closeConfirmed;
  return mayGo;
}

bool TTreeViewForm::CloseAfterQuitAnswers() {
  StopMPBLens();
  CloseConfirmed = true;
  return close();
}

namespace {

// The Tree Explorer the user worked in last: its tree is the tree on screen
// of the analyses that take a user tree.
QPointer<TTreeViewForm>& LastActiveTreeExplorer() {
  static QPointer<TTreeViewForm> Form;
  return Form;
}

}  // namespace

void TTreeViewForm::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  // A screen of another resolution repaints the tree at its own scale.
  if (Event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
  if (!IgnorePreferences) LastActiveTreeExplorer() = this;
  if (Tree()) Tree()->update();
  // A window reaching below the screen is brought back onto it.
  if (const QScreen* screen = this->screen()) {
    const int32_t monitor = screen->geometry().height();
    const QRect frame = frameGeometry();
    if (frame.top() + frame.height() >= monitor) {
      const int32_t decorations = frame.height() - height();
      move(x(), 20);
      resize(width(), std::max(minimumHeight(), monitor - 40 - decorations));
    }
  }
}

// ---- mouse ----

void TTreeViewForm::OnTreeMouseUp(TTreeBox* Box, Qt::MouseButton Button, int32_t X, int32_t Y) {
  if (FormIsClosing) return;
  RunGuarded("Oh no! An error occurred in the mouse up procedure: ", [&] {
    if (TreeLentToCalibrationDlg(Box)) {
      CalibrationTreeMouseUp(Button, X, Y);
      return;
    }
    if (Button == Qt::RightButton) {
      Box->FocusOnPoint(TPoint{X, Y});
      Action("ActionEditTaxonName")->setEnabled(Box->NameFocused());
      Action("ActionTimesFont")->setEnabled(Box == VelocronTree);
      FTreePopupMenu->popup(Box->mapToGlobal(QPoint(X, Y)));
      return;
    }
    if (Box->FocusedIndex() < 1) return;
    if (FCurrentTool != 0) {
      switch (FCurrentTool) {
        case 1:
          Action("ActionCompress")->trigger();
          break;
        case 2:
          Action("ActionSwap")->trigger();
          break;
        case 3:
          Action("ActionFlip")->trigger();
          break;
        case 4:
          Action("ActionRootOnBranch")->trigger();
          break;
        case 5:
          Action("ActionDisplaySeparately")->trigger();
          break;
      }
    } else if (TreeInfoForm->isVisible() && (TreeInfoForm->ActivePage() == TTreeInfoPage::General ||
                                             TreeInfoForm->ActivePage() == TTreeInfoPage::Tree)) {
      TreeInfoForm->SetActivePage(Box->GetShowCharState() ? TTreeInfoPage::AncState : TTreeInfoPage::Branch);
    }
    RenewBranchInfo();
  });
}

void TTreeViewForm::OnTreeChange() {
  if (FormIsClosing) return;
  if (Options) {
    Options->UpdateToolbarFramesForSubtree();
    Options->RenewAncState();
  }
  if (Action("ActionInfo")->isChecked()) RenewBranchInfo();
}

void InstallTreeViewForms() {
  SetTreeViewWindowFactory([]() -> ITreeViewWindow* { return new TTreeViewForm(nullptr, false); });
  SetOnScreenTreeSource([] {
    // The window used last first; the others from the last one shown.
    std::vector<TTreeViewForm*> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TTreeViewForm*>(w); f && f->isVisible() && f->IsStillOpen() && !f->IgnorePreferences)
        forms.insert(forms.begin(), f);
    if (TTreeViewForm* last = LastActiveTreeExplorer(); last && std::erase(forms, last) > 0)
      forms.insert(forms.begin(), last);
    std::vector<TOnScreenTree> trees;
    for (TTreeViewForm* form : forms) {
      TOnScreenTree& t = trees.emplace_back();
      t.Newick = form->Model().OnScreenTreeNewick();
      t.Title = form->windowTitle().toStdString();
      const TAnalysisInfo* info = form->Model().AnalysisInfo();
      t.Analysis = TreeAnalysisLabel(info != nullptr, info ? info->InitialUsrOperation : dtdoUnknown,
                                     form->Model().IsVelocronTree() || form->Model().ShowsLbsTimeTree());
    }
    return trees;
  });
  // The old workbook format holds too few rows for the longest rate tables.
  SetResultOutputPrompt([](std::string& FileName, bool NoXls) {
    if (NoXls) WriteOutputDlg().Disallow(EXexcelDisp);
    const TExportType chosen = PromptUserWriteOutput(FileName, true, EXnone);
    if (NoXls) WriteOutputDlg().Allow(EXexcelDisp);
    return chosen;
  });
}

}  // namespace zova
