/*
 * Shows the gene duplication search as a column of steps, one of which is open to the user at a
 * time. FStep names that step, and AdvanceToStep turns it into colours, enabled actions and skip
 * buttons. A click triggers an action; for the loading, mapping and rooting steps RunStep has
 * FWizard do the work, then moves to the step chosen from FWizard's facts. A skip changes a fact
 * and moves on without the work. FWizard is built on this window, whose MapSpecies and RootTree
 * put up the mapping dialog and the rooting window.
 */
#include "genedups/ui/gd_wizard_form.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/analysis_info.h"
#include "common/version.h"
#include "genedups/ui/taxon_species_dlg.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_dialog_buttons.h"
#include "platform_qt/window_order.h"
#include "treeexplorer/ui/tree_view_form.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

constexpr char InactiveColor[] = "#C4C4C4";
constexpr char HighlightColor[] = "#1F9C9D";
constexpr int32_t GeneDupsHelpContext = 3094;
constexpr char GeneDupsPage[] = "Gene_Duplication_Wizard.htm";

// Setting a style sheet replaces the label's previous one, so size and weight are given again with
// each change of colour.
void SetLabelColor(QLabel* L, const char* Color) {
  L->setStyleSheet(QString("QLabel { color: %1; font-size: 13pt; font-weight: bold; }").arg(Color));
}

}  // namespace

TGDWizardForm::TGDWizardForm(QWidget* Owner) : QWidget(Owner, Qt::Window) {
  setObjectName("GDWizardForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Gene Duplications"));
  SetHelpPage(this, GeneDupsHelpContext);
  setAutoFillBackground(true);
  QPalette P = palette();
  P.setColor(QPalette::Window, Qt::white);
  setPalette(P);
  FWizard = std::make_unique<TGeneDuplicationsWizard>(*this);
  // The order matters: BuildBlocks puts the actions on its buttons, so they must exist by then,
  // and AdvanceToStep touches the step labels, actions and skip buttons, so it comes after both.
  BuildActions();
  BuildBlocks();
  setFixedSize(381, 525);
  // The wizard leads, over the Tree Explorer it roots the trees in and a
  // Sequence Data Explorer it opens meanwhile (its data file read).
  SetWindowRole(*this, TWindowRole::Wizard, Owner);
  FStep = gdpsLoadGeneTree;
  AdvanceToStep();
}

TGDWizardForm::~TGDWizardForm() {
  // A window closed before its launch gives its Tree Explorer back.
  FWizard->Cancelled();
}

void TGDWizardForm::BuildActions() {
  // The window owns each action and also gets it through addAction: Qt fires a shortcut only for
  // an action attached to a widget, and a button's default action should not be the only thing
  // that provides this. A disabled action ignores its shortcut, so Ctrl+S works only while the
  // species tree step is open. An empty Key leaves the action without a shortcut.
  const auto make = [this](const char* Name, const char* Caption, const char* Hint, const QKeySequence& Key,
                           std::function<void()> Handler) {
    auto* A = new QAction(QString::fromUtf8(Caption).trimmed(), this);
    A->setObjectName(Name);
    A->setToolTip(Hint);
    A->setShortcut(Key);
    A->setShortcutContext(Qt::WindowShortcut);
    connect(A, &QAction::triggered, this, std::move(Handler));
    addAction(A);
    return A;
  };
  LoadGeneTreeAction = make("LoadGeneTreeAction", "Load &Gene Tree...", "Load a gene tree file", QKeySequence("Ctrl+G"),
                            [this] { LoadGeneTreeActionExecute(); });
  LoadSpeciesTreeAction = make("LoadSpeciesTreeAction", "Load &Species Tree...", "Load a species tree file",
                               QKeySequence("Ctrl+S"), [this] { LoadSpeciesTreeActionExecute(); });
  MapSpeciesAction = make("MapSpeciesAction", "&Map species names...", "Display the gene-to-species window",
                          QKeySequence("Ctrl+M"), [this] { MapSpeciesActionExecute(); });
  InferGeneDupsAction =
      make("InferGeneDupsAction", "&Launch Analysis", "Launch the gene duplication inferrence calculation", {},
           [this] { InferGeneDupsActionExecute(); });
  RootGeneTreeAction = make("RootGeneTreeAction", "Set Ge&ne Tree Root...", "Root the gene tree using the Tree Viewer",
                            {}, [this] { RootGeneTreeActionExecute(); });
  RootSpeciesTreeAction = make("RootSpeciesTreeAction", "Set S&pecies Tree Root...",
                               "Set the root for the species tree", {}, [this] { RootSpeciesTreeActionExecute(); });
  CancelAction = make("CancelAction", "&Cancel", "Quit the gene duplication wizard", QKeySequence("Alt+F4"),
                      [this] { CancelActionExecute(); });
  HelpAction = make("HelpAction", "&Help", "", QKeySequence("Ctrl+H"), [] { ShowHelpPage(GeneDupsHelpContext); });
}

// Appends one step to the window's layout, which BuildBlocks must have set before, so the order of
// calls is the order on screen. The label is returned because AdvanceToStep recolours it later.
// SkipName and Skip go together: with a null name Skip is not touched and may be null too.
QLabel* TGDWizardForm::AddStep(const char* LabelName, const char* Caption, const char* ButtonName, QAction* Action,
                               const TStepHelp& Help, const char* SkipName, QPushButton** Skip) {
  auto* panel = new QWidget(this);
  auto* box = new QVBoxLayout(panel);
  box->setContentsMargins(12, 4, 12, 4);
  box->setSpacing(2);
  auto* top = new QHBoxLayout();
  auto* label = new QLabel(Caption, panel);
  label->setObjectName(LabelName);
  top->addWidget(label);
  top->addStretch(1);
  // The step's hint as its tool tip; a click opens the step's part of the wizard's page.
  auto* help = new QToolButton(panel);
  help->setText("?");
  help->setObjectName(Help.Name);
  help->setToolTip(Help.Hint);
  help->setFixedSize(18, 18);
  help->setStyleSheet("QToolButton { border: 1px solid #9D9C9C; border-radius: 9px; color: #6D6D6D; }");
  // The topic is built now and kept by value in the handler, since Help is a temporary that ends
  // with the call. For the first step it is "Gene_Duplication_Wizard.htm#load-gene-tree-file".
  connect(help, &QToolButton::clicked, this,
          [this, Topic = std::string(GeneDupsPage) + "#" + Help.Section] { ShowHelpTopic(this, Topic); });
  top->addWidget(help);
  box->addLayout(top);
  auto* row = new QHBoxLayout();
  auto* button = new QToolButton(panel);
  button->setObjectName(ButtonName);
  // The button takes its text, tool tip and enabled state from the action, so AdvanceToStep and
  // RunStep need to switch the action only.
  button->setDefaultAction(Action);
  button->setMinimumSize(162, 32);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  row->addWidget(button);
  if (SkipName) {
    *Skip = new QPushButton("Skip", panel);
    (*Skip)->setObjectName(SkipName);
    (*Skip)->setFixedSize(46, 24);
    (*Skip)->setFlat(true);
    row->addWidget(*Skip);
  }
  row->addStretch(1);
  box->addLayout(row);
  static_cast<QVBoxLayout*>(layout())->addWidget(panel);
  return label;
}

void TGDWizardForm::BuildBlocks() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  auto* header = new QLabel("Gene Duplication Wizard", this);
  header->setObjectName("HeaderLabel");
  header->setStyleSheet(QString("QLabel { color: %1; font-size: 16pt; font-weight: bold; }").arg(HighlightColor));
  outer->addWidget(header);
  // The indices 0 to 4 are the ones AdvanceToStep uses for its cases; a step moved or added here
  // has to be changed there as well.
  FStepLabels[0] =
      AddStep("LoadGeneTreeLabel", "Load Gene Tree File", "LoadGeneTreeBtn", LoadGeneTreeAction,
              {"Step1Img", "load-gene-tree-file",
               "The gene tree is the phylogeny for which duplication/ speciation events will be analyzed. "
               "The tree file should be in the newick format."},
              nullptr, nullptr);
  FStepLabels[1] =
      AddStep("MapSpeciesNamesLabel", "Map Genes to Species", "MapSpeciesNamesBtn", MapSpeciesAction,
              {"Step2Img", "map-genes-to-species",
               "For this analysis, the species name of each taxon in the gene tree must be known. You can "
               "enter the names manually or load a text file that gives each mapping in the form "
               "'taxon=species'."},
              nullptr, nullptr);
  FStepLabels[2] = AddStep("LoadSpeciesTreeLabel", "Load Species Tree (optional)", "LoadSpeciesTreeBtn",
                           LoadSpeciesTreeAction,
                           {"Step3Img", "load-species-tree",
                            "If a species tree is provided, the species tree reconciliation algorithm of Zmasek and "
                            "Eddy (2001) will be used to identify all duplication and speciation events. Otherwise, "
                            "only duplications where the same species exists in both descendent lineages of a node "
                            "will be inferred."},
                           "SkipSpTreeBtn", &SkipSpTreeBtn);
  FStepLabels[3] =
      AddStep("RootGeneTreeLabel", "Root the Gene Tree (optional)", "RootGeneTreeBtn", RootGeneTreeAction,
              {"Step4Img", "root-the-gene-tree",
               "The analysis requires a rooted gene tree. If the root is unknown, all possible rootings "
               "will be analyzed and the one(s) producing the fewest number of duplication events will be "
               "retained."},
              "SkipRootGeneTreeBtn", &SkipRootGeneTreeBtn);
  FStepLabels[4] =
      AddStep("RootSpeciesTreeLabel", "Root the Species Tree", "RootSpeciesTreeBtn", RootSpeciesTreeAction,
              {"Step5Img", "root-the-species-tree",
               "If a trusted species tree is used, then the analysis requires that the root of the tree is "
               "known. "},
              "SkipRootSpTreeBtn", &SkipRootSpTreeBtn);
  // The three pointers were filled in by the AddStep calls above, so the connections can be made
  // only from here on.
  connect(SkipSpTreeBtn, &QPushButton::clicked, this, [this] { SkipSpTreeBtnClick(); });
  connect(SkipRootGeneTreeBtn, &QPushButton::clicked, this, [this] { SkipRootGeneTreeBtnClick(); });
  connect(SkipRootSpTreeBtn, &QPushButton::clicked, this, [this] { SkipRootSpTreeBtnClick(); });
  auto* launch = new QHBoxLayout();
  auto* launchBtn = new QToolButton(this);
  launchBtn->setObjectName("LaunchAnalysisBtn");
  launchBtn->setDefaultAction(InferGeneDupsAction);
  launchBtn->setMinimumSize(162, 32);
  launch->addWidget(launchBtn);
  launch->addStretch(1);
  for (QAction* A : {CancelAction, HelpAction}) {
    auto* link = new QPushButton(A->text().remove('&'), this);
    link->setObjectName(A == CancelAction ? "CancelLink" : "HelpLink");
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    // The link triggers the action instead of calling the handler, so click and shortcut take the
    // same path.
    connect(link, &QPushButton::clicked, A, &QAction::trigger);
    launch->addWidget(link);
  }
  outer->addStretch(1);
  outer->addLayout(launch);
}

// Puts all steps into the closed state, from which AdvanceToStep opens one. Cancel and Help are
// left out on purpose of the list, so they stay usable at any step.
void TGDWizardForm::UnhighlightAllPanels() {
  for (QLabel* L : FStepLabels) SetLabelColor(L, InactiveColor);
  for (QAction* A : {LoadGeneTreeAction, MapSpeciesAction, LoadSpeciesTreeAction, RootGeneTreeAction,
                     RootSpeciesTreeAction, InferGeneDupsAction})
    A->setEnabled(false);
  for (QPushButton* B : {SkipSpTreeBtn, SkipRootGeneTreeBtn, SkipRootSpTreeBtn}) B->hide();
}

// Each case must set action, which is used below without a null test, while label and skip may
// stay null. The launch step has neither, so all five headings are grey there and just the launch
// button is enabled.
void TGDWizardForm::AdvanceToStep() {
  UnhighlightAllPanels();
  QLabel* label = nullptr;
  QAction* action = nullptr;
  QPushButton* skip = nullptr;
  switch (FStep) {
    case gdpsLoadGeneTree:
      label = FStepLabels[0], action = LoadGeneTreeAction;
      break;
    case gdpsMapSpecies:
      label = FStepLabels[1], action = MapSpeciesAction;
      break;
    case gdpsLoadSpeciesTree:
      label = FStepLabels[2], action = LoadSpeciesTreeAction, skip = SkipSpTreeBtn;
      break;
    case gdpsRootGeneTree:
      label = FStepLabels[3], action = RootGeneTreeAction, skip = SkipRootGeneTreeBtn;
      break;
    case gdpsRootSpeciesTree:
      label = FStepLabels[4], action = RootSpeciesTreeAction, skip = SkipRootSpTreeBtn;
      break;
    case gdpsLaunchAnalysis:
      action = InferGeneDupsAction;
      break;
  }
  if (label) SetLabelColor(label, HighlightColor);
  action->setEnabled(true);
  if (skip) skip->show();
  update();
}

// Changes what the window offers, not the facts FWizard holds. InstallGeneDupsWizard uses it to
// start at a later step when the tree comes from a Tree Explorer.
void TGDWizardForm::SetProcessStep(TGDProcessStep Step) {
  FStep = Step;
  AdvanceToStep();
}

// Ownership of Info passes to FWizard, and Explorer is shared with it. The step shown does not
// change here; the caller sets it with SetProcessStep.
void TGDWizardForm::InitFromTreeExplorer(std::unique_ptr<TAnalysisInfo> Info,
                                         std::shared_ptr<IGeneDupsExplorer> Explorer) {
  FWizard->InitFromTreeExplorer(std::move(Info), std::move(Explorer));
}

// Runs one step: Work does it and tells whether it succeeded, and Next is asked only after
// success, so it sees the facts as Work left them. The action is disabled meanwhile, which keeps a
// second click or shortcut from starting the same step again while a dialog is open.
void TGDWizardForm::RunStep(QAction* Action, const std::function<bool()>& Work,
                            const std::function<TGDProcessStep()>& Next) {
  if (!Action->isEnabled()) return;
  const TGDProcessStep before = FStep;
  Action->setEnabled(false);
  // A step that asks may find this window gone after the answer (the
  // wizard's dialogs are its children and go with it: the step then fails).
  const QPointer<TGDWizardForm> self(this);
  const bool done = Work();
  // Nothing of the window may be touched before this test, FStep and the actions included; self
  // turns null when the window is deleted.
  if (!self) return;
  if (done) SetProcessStep(Next());
  // Reached with the step unchanged when Work failed or was cancelled: the user may then try
  // again. If the step has moved on, AdvanceToStep has already set the actions, and enabling the
  // old one would leave two steps open.
  if (FStep == before) Action->setEnabled(true);
}

void TGDWizardForm::LoadGeneTreeActionExecute() {
  RunStep(
      LoadGeneTreeAction, [this] { return FWizard->LoadGeneTree(); },
      [this] { return NextStepAfter(gdpsLoadGeneTree, FWizard->Facts()); });
}

void TGDWizardForm::MapSpeciesActionExecute() {
  RunStep(
      MapSpeciesAction, [this] { return FWizard->MapSpeciesNames(); },
      [this] { return NextStepAfter(gdpsMapSpecies, FWizard->Facts()); });
}

void TGDWizardForm::LoadSpeciesTreeActionExecute() {
  RunStep(
      LoadSpeciesTreeAction, [this] { return FWizard->LoadSpeciesTree(); },
      [this] { return NextStepAfter(gdpsLoadSpeciesTree, FWizard->Facts()); });
}

// The flag given to RootATree picks the tree: true for the gene tree here, false for the species
// tree in the next method.
void TGDWizardForm::RootGeneTreeActionExecute() {
  RunStep(
      RootGeneTreeAction, [this] { return FWizard->RootATree(true); },
      [this] { return NextStepAfter(gdpsRootGeneTree, FWizard->Facts()); });
}

void TGDWizardForm::RootSpeciesTreeActionExecute() {
  RunStep(
      RootSpeciesTreeAction, [this] { return FWizard->RootATree(false); },
      [this] { return NextStepAfter(gdpsRootSpeciesTree, FWizard->Facts()); });
}

// The test on the action also covers the time RunStep has it disabled, so a skip cannot change the
// step while the species tree is being loaded. The fact is set before StepAfterSkip is asked,
// because the answer is worked out from the facts.
void TGDWizardForm::SkipSpTreeBtnClick() {
  if (!LoadSpeciesTreeAction->isEnabled()) return;
  FWizard->SetUsingSpeciesTree(false);
  SetProcessStep(StepAfterSkip(gdpsLoadSpeciesTree, FWizard->Facts()));
}

void TGDWizardForm::SkipRootGeneTreeBtnClick() {
  if (!RootGeneTreeAction->isEnabled()) return;
  // Every rooting is searched.
  FWizard->SetGeneTreeRooted(false);
  SetProcessStep(StepAfterSkip(gdpsRootGeneTree, FWizard->Facts()));
}

// Follows the same pattern as the other two skips: test the action, record the fact, then ask for
// the next step.
void TGDWizardForm::SkipRootSpTreeBtnClick() {
  if (!RootSpeciesTreeAction->isEnabled()) return;
  FWizard->SetSpeciesTreeRooted(false);
  SetProcessStep(StepAfterSkip(gdpsRootSpeciesTree, FWizard->Facts()));
}

// Does not go through RunStep: the step stays at launch and the action stays enabled, so a launch
// that did not start can be tried again from the window shown.
void TGDWizardForm::InferGeneDupsActionExecute() {
  if (!InferGeneDupsAction->isEnabled()) return;
  // The wizard hides the window; a launch that did not start shows it again
  // so that the user can go on or cancel.
  if (!FWizard->LaunchGeneDuplicationThread()) show();
}

// OnCancel runs before close, while the window is still whole. Closing deletes the window through
// WA_DeleteOnClose, and the destructor calls Cancelled once more, so that method has to bear a
// second call.
void TGDWizardForm::CancelActionExecute() {
  FWizard->Cancelled();
  if (OnCancel) OnCancel(this);
  close();
}

// Asks the user for the species of Taxa in a modal dialog. MapLines is replaced only when the
// dialog was answered; after a cancel it keeps its old content and the step counts as not done.
bool TGDWizardForm::MapSpecies(const std::vector<std::string>& Taxa, std::vector<std::string>& MapLines) {
  TCommandDialog<TSpeciesMapDlg> dlg(this);
  dlg->LoadTaxaNames(Taxa);
  if (!dlg.Answered()) return false;
  MapLines = dlg->BuildMapList();
  return true;
}

// Lets the user root a copy of List in a Tree Explorer window of its own. List is written only at
// the end, from the rooted result, so a failed import or a rooting given up leaves it as it was.
bool TGDWizardForm::RootTree(TTreeList& List) {
  auto* window = new TTreeViewForm(this, true);
  window->setObjectName("GeneDupsRootingWindow");
  window->setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Root the Tree"));
  auto copy = std::make_unique<TTreeList>();
  copy->Assign(List);
  if (!window->ImportTreeList(std::move(copy), true, "")) {
    window->close();
    return false;
  }
  window->HideCaption();
  window->PrepareToRootTreeOnly(rtGeneDups);
  std::unique_ptr<TTreeList> rooted = window->RunRootingOnly();
  // No result means that no rooting was made; the false goes back as a step not done.
  if (!rooted) return false;
  List.Assign(*rooted);
  return true;
}

}  // namespace zova
