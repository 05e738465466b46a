/*
 * Builds the wizard's window and joins it to the step machine in FWizard. Button clicks trigger
 * actions, RunCommand passes them to FWizard, and FWizard answers through OnUpdateView, after
 * which AdvanceToStep redraws the window from the step's view. FWizard also calls the window as
 * its host when it needs a dialog, and those dialogs are replaceable functions. The calibration
 * editor is a separate window whose tree this form owns and lends, so its closing follows a fixed
 * order. A factory at the end makes the forms and hands them their connections to the rest of the
 * program.
 */
#include "timewizard/ui/divizezo_wizard_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>

#include "analysis/analysis_info.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/version.h"
#include "data/input_seq_data.h"
#include "divtime/ui/calibration_dlg.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "explorers/ui/taxon_dialogs.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/help_key.h"
#include "platform_qt/window_order.h"
#include "platform_qt/window_placement.h"
#include "timewizard/ui/outgroup_branch_dlg.h"
#include "treedraw/ui/tree_box.h"
#include "treeexplorer/calibration_descriptor.h"
#include "treeexplorer/calibration_tree.h"
#include "treeexplorer/ui/calibration_tree_commands.h"
#include "trees/outgroup_rooting.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

QString Q(const std::string& S) { return QString::fromStdString(S); }

constexpr char ActiveColour[] = "color: rgb(31, 156, 157);";
constexpr char InactiveColour[] = "color: #c4c4c4;";

struct TCommandText {
  const char* Name;
  const char* Caption;
  const char* Hint;
};
// Indexed by TWizardCommand.
constexpr TCommandText CommandTexts[] = {
    {"LoadSeqDataAction", "B&rowse...", "Load the sequence data file to be used"},
    {"LoadTreeAction", "B&rowse...", "Load the newick tree file for the phylogeny to be timed"},
    {"SpecifyOutgroupTaxaAction", "Specify &Taxa...", "Specify the taxa which are in the outgroup"},
    {"SpecifyOutgroupTEAction", "Select &Branch...",
     "Specify an outgroup by selecting a branch using the Tree Explorer window"},
    {"SpecifyCalibrationsAction", "Add &Constraints...", "Specify divergence time calibration points"},
    {"SkipAction", "S&kip This Step", "Skip this step"},
    {"AnalysisPreferencesAction", "Set &Options...", "Set analysis settings for the analysis"},
    {"LaunchAnalysisAction", "&Execute", "Launch the analysis"},
};

std::vector<std::string> ToVector(const TStringList& L) {
  std::vector<std::string> v;
  for (int32_t i = 0; i < L.Count(); ++i) v.push_back(L[i]);
  return v;
}

}  // namespace

// The order matters: the actions must exist before the panels, whose buttons take their texts from
// them, and FStack before anything is added to it. The default dialogs are installed here so that
// a caller can replace them once the form is built.
TDiviZezoWizardForm::TDiviZezoWizardForm(QWidget* Parent) : QWidget(Parent, Qt::Window), FWizard(*this) {
  setObjectName(QStringLiteral("TDiviZezoWizardForm"));
  resize(418, 567);
  FWizard.OnUpdateView = [this](TTtProcessStep Step) { UpdateView(Step); };
  CreateActions();
  FStack = new QVBoxLayout(this);
  FStack->setContentsMargins(0, 0, 0, 0);
  FStack->setSpacing(0);
  CreateHeader();
  using C = TWizardCommand;
  StepPanel(LoadSeqDataPanel, LoadSeqDataLabel, "Load Sequence Data", {C::LoadSeqData}, Checks[0]);
  StepPanel(LoadTreePanel, LoadTreeLabel, "Load Tree File", {C::LoadTree}, Checks[1]);
  StepPanel(OutgroupPanel, SpecifyOutgroupLabel, "Specify Outgroup", {C::SpecifyOutgroupTE, C::SpecifyOutgroupTaxa},
            Checks[2]);
  StepPanel(CalibrationsPanel, SpecifyCalibrationsLabel, "Calibrate Nodes", {C::SpecifyCalibrations, C::Skip},
            Checks[3]);
  StepPanel(AnalysisSettingsPanel, ChooseSettingsLabel, "Choose Analysis Settings", {C::AnalysisPreferences},
            Checks[4]);
  CreateLaunchPanel();
  StatusBar1 = new QLabel(QStringLiteral("Ready to load a sequence data file"), this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setFrameShape(QFrame::StyledPanel);
  FStack->addWidget(StatusBar1);
  setWindowTitle(Q(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Divizezo Wizard"));

  InstallDefaultDialogs();
}

void TDiviZezoWizardForm::CreateHeader() {
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("HeaderPanel"));
  header->setStyleSheet(QStringLiteral("background: white;"));
  auto* hl = new QVBoxLayout(header);
  HeaderLabel = new QLabel(QStringLiteral("Divizezo Wizard"), header);
  HeaderLabel->setObjectName(QStringLiteral("HeaderLabel"));
  HeaderLabel->setAlignment(Qt::AlignCenter);
  QFont hf(QStringLiteral("Tahoma"));
  hf.setPixelSize(18);
  hf.setBold(true);
  HeaderLabel->setFont(hf);
  hl->addWidget(HeaderLabel);
  FStack->addWidget(header);
}

void TDiviZezoWizardForm::CreateLaunchPanel() {
  LaunchPanel = new QWidget(this);
  LaunchPanel->setObjectName(QStringLiteral("LaunchPanel"));
  auto* ll = new QVBoxLayout(LaunchPanel);
  LaunchBtn = new QPushButton(LaunchPanel);
  LaunchBtn->setObjectName(QStringLiteral("LaunchBtn"));
  LaunchBtn->setMinimumSize(162, 36);
  LaunchBtn->setText(Action(TWizardCommand::LaunchAnalysis)->text());
  LaunchBtn->setEnabled(false);
  connect(LaunchBtn, &QPushButton::clicked, Action(TWizardCommand::LaunchAnalysis), &QAction::trigger);
  // A QPushButton does not follow a QAction by itself, so the enabled state is copied each time
  // the action changes.
  connect(Action(TWizardCommand::LaunchAnalysis), &QAction::changed, LaunchBtn,
          [this] { LaunchBtn->setEnabled(Action(TWizardCommand::LaunchAnalysis)->isEnabled()); });
  ll->addWidget(LaunchBtn, 0, Qt::AlignHCenter);
  auto* links = new QHBoxLayout;
  auto link = [&](const char* Name, const char* Text, auto Slot) {
    auto* b = new QPushButton(QString::fromUtf8(Text), LaunchPanel);
    b->setObjectName(QString::fromUtf8(Name));
    b->setFlat(true);
    connect(b, &QPushButton::clicked, this, Slot);
    links->addWidget(b);
    return b;
  };
  link("CancelLabel", "Cancel", [this] { Quit(); });
  link("HelpLabel", "Help", [this] { ShowWindowHelp(this); });
  ResetBtn = link("ResetLabel", "Reset", [this] { Reset(); });
  ll->addLayout(links);
  ll->addStretch(1);
  FStack->addWidget(LaunchPanel, 1);
}

// The real dialogs; tests replace them.
void TDiviZezoWizardForm::InstallDefaultDialogs() {
  // This default ignores the callback and only tells whether data are active; the factory may
  // replace it with a function that can load some.
  ActivateDataFile = [](const std::function<void()>&) { return D_InputSeqData != nullptr; };
  EditOutgroup = [this] {
    // The dialog is created on first use and kept, so its groups are filled from the taxa again at
    // each call.
    if (!TaxaGpsDlg) CreateTaxaGpsDlg(this);
    TaxaGpsDlg->FillGroupTreeViewFromOtuInfo(true);
    TaxaGpsDlg->JumpToOutgroupPage();
    const bool ok = CommandDialogAnswered(TaxaGpsDlg, QDialog::Accepted, this);
    if (ok) TaxaGpsDlg->JumpToTaxaPage();
    return ok;
  };
  PickOutgroup = [this](const TStringList& In, TStringList& Out) {
    TCommandDialog<TSelectOutgroupTaxaDlg> dlg(this);
    // Out serves both ways: it brings in the current outgroup to show and is replaced only after
    // the user accepts. A cancelled dialog leaves it as it was.
    const std::vector<std::string> in = ToVector(In), out = ToVector(Out);
    dlg->SetTaxaGroups(&in, &out);
    if (!dlg.Answered()) return false;
    Out.Clear();
    for (const std::string& t : dlg->OutgroupTaxa) Out.Add(t);
    return true;
  };
  SelectBranch = [this](const TTreeList& Trees, TStringList& Out) { return AskOutgroupBranch(this, Trees, Out); };
}

// The editor is closed while this form's members still exist. Left to Qt's deletion of child
// windows, it would go only after they had been destroyed.
TDiviZezoWizardForm::~TDiviZezoWizardForm() { CloseCalibrationEditor(); }

void TDiviZezoWizardForm::CreateActions() {
  for (size_t i = 0; i < WizardCommandCount; ++i) {
    auto* a = new QAction(QString::fromUtf8(CommandTexts[i].Caption), this);
    a->setObjectName(QString::fromUtf8(CommandTexts[i].Name));
    a->setToolTip(QString::fromUtf8(CommandTexts[i].Hint));
    // Commands start disabled; AdvanceToStep enables those of the current step.
    a->setEnabled(false);
    FActions[i] = a;
  }
  using C = TWizardCommand;
  // Sends every command through RunCommand, which gives them one guard against repeated clicks and
  // one place for error messages. The prefix is kept as a pointer, so it must be a string literal
  // or live as long.
  auto on = [this](C Command, const char* Prefix, std::function<void()> Body) {
    connect(Action(Command), &QAction::triggered, this,
            [this, Command, Prefix, Body] { RunCommand(Command, Prefix, Body); });
  };
  constexpr const char* OhNo = "Oh no! An error has occurred: ";
  constexpr const char* AppError = "An application error has occurred: ";
  on(C::LoadSeqData, OhNo, [this] { FWizard.LoadSeqData(); });
  on(C::LoadTree, OhNo, [this] { FWizard.LoadTree(); });
  on(C::SpecifyOutgroupTaxa, AppError, [this] {
    // The two outgroup commands are alternatives, so starting one disables the other until the
    // next step view sets both anew.
    Action(TWizardCommand::SpecifyOutgroupTE)->setEnabled(false);
    // With sequence data the outgroup is edited in the taxa and groups dialog; the other modes
    // pick it from a list of taxa.
    if (FWizard.WizardMode() == ttwmSeqData)
      FWizard.SetOutgroupViaTaxaGpsDlg();
    else
      FWizard.SetOutgroupViaSelectOutgroupDlg();
  });
  on(C::SpecifyOutgroupTE, AppError, [this] {
    Action(TWizardCommand::SpecifyOutgroupTaxa)->setEnabled(false);
    FWizard.SetOutgroupViaTE();
  });
  on(C::SpecifyCalibrations, AppError, [this] {
    // The outgroup must not change while calibrations are being set, because the editor's tree is
    // rooted on it.
    Action(TWizardCommand::SpecifyOutgroupTaxa)->setEnabled(false);
    Action(TWizardCommand::SpecifyOutgroupTE)->setEnabled(false);
    FWizard.GetCalibrations();
  });
  on(C::Skip, "", [this] {
    FCalibrationsSkipped = true;
    FWizard.SkipCalibrations();
  });
  on(C::AnalysisPreferences, OhNo, [this] { FWizard.GetAnalysisPreferences(); });
  on(C::LaunchAnalysis, OhNo, [this] { Launch(); });
}

// Builds one panel and returns its widgets through the reference arguments. The buttons mirror the
// actions' text and enabled state, so other code changes the actions and leaves the buttons alone.
QWidget* TDiviZezoWizardForm::StepPanel(QWidget*& Panel, QLabel*& Label, const char* Caption,
                                        std::initializer_list<TWizardCommand> Commands, QLabel*& Check) {
  Panel = new QWidget(this);
  auto* v = new QVBoxLayout(Panel);
  auto* top = new QHBoxLayout;
  Label = new QLabel(QString::fromUtf8(Caption), Panel);
  QFont f = Label->font();
  f.setPixelSize(13);
  f.setBold(true);
  Label->setFont(f);
  Check = new QLabel(QStringLiteral("\u2610"), Panel);
  top->addWidget(Label, 1);
  top->addWidget(Check);
  v->addLayout(top);
  auto* buttons = new QHBoxLayout;
  for (TWizardCommand c : Commands) {
    QAction* a = Action(c);
    auto* b = new QPushButton(a->text(), Panel);
    // Derives the button's name from its action's: LoadSeqDataAction gives LoadSeqDataBtn.
    b->setObjectName(a->objectName().replace(QStringLiteral("Action"), QStringLiteral("Btn")));
    b->setToolTip(a->toolTip());
    b->setMinimumSize(c == TWizardCommand::Skip ? 90 : 162, 32);
    b->setEnabled(false);
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
    connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
    // Kept so that InitForm can hide it in the mode that allows no skipping.
    if (c == TWizardCommand::Skip) SkipBtn = b;
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  v->addLayout(buttons);
  FStack->addWidget(Panel);
  return Panel;
}

QWidget* TDiviZezoWizardForm::PanelOf(TWizardPanel Panel) const {
  switch (Panel) {
    case TWizardPanel::LoadSeqData:
      return LoadSeqDataPanel;
    case TWizardPanel::LoadTree:
      return LoadTreePanel;
    case TWizardPanel::Outgroup:
      return OutgroupPanel;
    case TWizardPanel::Calibrations:
      return CalibrationsPanel;
    case TWizardPanel::Settings:
      return AnalysisSettingsPanel;
    default:
      return LaunchPanel;
  }
}

QLabel* TDiviZezoWizardForm::LabelOf(TWizardPanel Panel) const {
  switch (Panel) {
    case TWizardPanel::LoadSeqData:
      return LoadSeqDataLabel;
    case TWizardPanel::LoadTree:
      return LoadTreeLabel;
    case TWizardPanel::Outgroup:
      return SpecifyOutgroupLabel;
    case TWizardPanel::Calibrations:
      return SpecifyCalibrationsLabel;
    case TWizardPanel::Settings:
      return ChooseSettingsLabel;
    // The launch panel has no step label, so callers must not ask for it and then use the result.
    default:
      return nullptr;
  }
}

// InitForm runs at each showing, so the mode, type and target have to be set on the wizard
// beforehand.
void TDiviZezoWizardForm::Show() {
  InitForm();
  // In front of the main window, so that closing a dialog of a step does not
  // leave the wizard behind it.
  if (OwnerWindow) KeepInFrontOf(*this, OwnerWindow());
  show();
  raise();
}

// Fits the window to the wizard's present mode and type, then enters the first step. It can run
// again on the same form, since it takes all the panels out of the stack before it puts the
// layout's back.
void TDiviZezoWizardForm::InitForm() {
  FCalibrationsSkipped = false;
  const TDiviZezoWizardLayout l =
      WizardLayoutOf(FWizard.WizardMode(), FWizard.AnalysisType(), FWizard.CalibrationTarget());
  setWindowTitle(Q(VER_ZOVA_WIN_CAPTION_PREFIX() + ": " + l.Caption));
  SetHelpPage(this, l.HelpContext, l.HelpKeyword);
  HeaderLabel->setText(Q(l.Header));
  SpecifyCalibrationsLabel->setText(Q(l.CalibrationsLabel));
  ChooseSettingsLabel->setText(Q(l.SettingsLabel));
  ChooseSettingsLabel->setToolTip(Q(l.SettingsHint));
  LoadSeqDataLabel->setToolTip(Q(l.LoadDataHint));
  LoadTreeLabel->setToolTip(Q(l.LoadTreeHint));
  // The panels in the layout's order, after the header.
  for (TWizardPanel p : {TWizardPanel::LoadSeqData, TWizardPanel::LoadTree, TWizardPanel::Outgroup,
                         TWizardPanel::Calibrations, TWizardPanel::Settings, TWizardPanel::Launch}) {
    QWidget* w = PanelOf(p);
    FStack->removeWidget(w);
    w->setVisible(false);
  }
  // Position 0 is the header. The status bar, last in the stack, moves down as panels go in before
  // it, and the launch panel's stretch of 1 takes the spare height.
  int pos = 1;
  for (TWizardPanel p : l.Panels) {
    QWidget* w = PanelOf(p);
    FStack->insertWidget(pos++, w, p == TWizardPanel::Launch ? 1 : 0);
    w->setVisible(true);
  }
  SkipBtn->setVisible(l.ShowSkip);
  LaunchBtn->setVisible(l.ShowExecute);
  // A Tree Explorer start brings its own tree, so there is no first step to return to; Reset
  // refuses that case as well.
  ResetBtn->setVisible(FWizard.StartFrom() != ttsTreeExplorer);
  for (QLabel* c : Checks) c->setText(QStringLiteral("\u2610"));
  // A Tree Explorer's start has its tree: the wizard named its step.
  FProcessStep = FWizard.StartFrom() == ttsTreeExplorer
                     ? FWizard.Step()
                     : WizardFirstStep(FWizard.WizardMode(), D_InputSeqData != nullptr);
  AdvanceToStep();
}

// Receives each step from the wizard. The closing steps and ttpsDisableOutgroup are handled apart
// and leave FProcessStep alone, so the window still knows which step it shows.
void TDiviZezoWizardForm::UpdateView(TTtProcessStep Step) {
  if (Step == ttpsDone || Step == ttpsCancelAnalysis) {
    // The step machine may still be on the stack: quit once it has returned.
    QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] { Quit(); });
    return;
  }
  if (Step == ttpsDisableOutgroup) {
    OutgroupPanel->setEnabled(false);
    return;
  }
  FProcessStep = Step;
  AdvanceToStep();
}

// Applies the step's view to the window. The actions are set first from the view and then narrowed
// by mode, so the mode's restrictions must stay after the loop.
void TDiviZezoWizardForm::AdvanceToStep() {
  const TDiviZezoWizardStepView v = WizardStepViewOf(
      FProcessStep, FWizard.AnalysisType(), !(FWizard.StartFrom() == ttsTreeExplorer && FWizard.OutgroupIsDefined()),
      FWizard.CalibrationTarget(), FWizard.OutgroupIsDefined());
  for (size_t i = 0; i < WizardCommandCount; ++i) FActions[i]->setEnabled(v.Live[i]);
  // A mode without data has no data command at all.
  if (FWizard.WizardMode() != ttwmSeqData) Action(TWizardCommand::LoadSeqData)->setEnabled(false);
  // This mode only collects calibrations, so it has no options to set, nothing to launch and
  // nothing to skip.
  if (FWizard.WizardMode() == ttwmVelocronCalibrations) {
    Action(TWizardCommand::AnalysisPreferences)->setEnabled(false);
    Action(TWizardCommand::LaunchAnalysis)->setEnabled(false);
    Action(TWizardCommand::Skip)->setEnabled(false);
  }
  for (TWizardPanel p : {TWizardPanel::LoadSeqData, TWizardPanel::LoadTree, TWizardPanel::Outgroup,
                         TWizardPanel::Calibrations, TWizardPanel::Settings})
    LabelOf(p)->setStyleSheet(
        QString::fromUtf8(v.HasActivePanel && v.ActivePanel == p ? ActiveColour : InactiveColour));
  // A value of -1 leaves the box as it was, so marks set by earlier steps stay while later steps
  // set their own.
  for (size_t i = 0; i < 5; ++i)
    if (v.Done[i] >= 0) Checks[i]->setText(v.Done[i] ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
  if (!v.Status.empty()) StatusBar1->setText(Q(v.Status));
  if (isVisible() && FProcessStep == ttpsLaunchAnalysis) raise();
}

// Runs one command and turns an exception into a message, so that none escapes into Qt's event
// loop, which does not support it.
void TDiviZezoWizardForm::RunCommand(TWizardCommand Command, const char* Prefix, const std::function<void()>& Body) {
  if (!Action(Command)->isEnabled()) return;
  // Disabled before the body runs, because a dialog inside it processes events and a second click
  // could start the command again. The next step view decides whether it is enabled once more.
  Action(Command)->setEnabled(false);
  try {
    Body();
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string(Prefix) + UserErrorText(e), TMsgDlgType::mtError, {mbOK}, 0);
  }
}

// Takes over a tree from a Tree Explorer. It returns false without a tree, before any callback is
// stored, and otherwise gives the wizard's own answer. The caller may receive either the launch or
// the cancelled call, and the two are kept apart by FLaunched.
bool TDiviZezoWizardForm::StartFromTreeExplorer(const TTreeExplorerTimeTree& Start) {
  if (!Start.Trees) return false;
  FTreeExplorerCancelled = Start.Cancelled;
  FWizard.TreeExplorerLaunch = [this, launch = Start.Launch](const TCalibrations& Calibrations,
                                                             const TStringList& Outgroup, long double Ratio) {
    // Both fields are set before the call, because launch may free this window. The cancelled
    // function is dropped so that a later Quit cannot report a cancel after a launch.
    FLaunched = true;
    FTreeExplorerCancelled = nullptr;
    if (launch) launch(Calibrations, Outgroup, Ratio);
  };
  return FWizard.StartFromTree(*Start.Trees);
}

// Hides the window first, so it does not stand in front of what the launch opens.
void TDiviZezoWizardForm::Launch() {
  if (RemoveFromTray) RemoveFromTray();
  hide();
  // A Tree Explorer waits hidden for its times: a launch refused here ends
  // the wizard, which gives the window back.
  if (!FWizard.LaunchAnalysis() && FTreeExplorerCancelled) Quit();
}

void TDiviZezoWizardForm::Quit() {
  // Stops a second call that arrives while the first is still at work, such as a close event
  // during the wizard's own quitting.
  if (FQuitting) return;
  FQuitting = true;
  if (RemoveFromTray) RemoveFromTray();
  // A run quit without a launch is not kept until some later result.
  FWizard.Quit();
  hide();
  FQuitting = false;
  // Last: the Tree Explorer may let this window go once it has returned.
  if (std::function<void()> cancelled = std::move(FTreeExplorerCancelled); cancelled && !FLaunched) {
    FTreeExplorerCancelled = nullptr;
    cancelled();
  }
}

void TDiviZezoWizardForm::Reset() {
  if (FWizard.StartFrom() == ttsTreeExplorer) return;
  // Makes the same choice as WizardFirstStep: only the sequence data mode without active data goes
  // back to loading data, and the other modes start at the tree.
  const bool data = D_InputSeqData != nullptr || FWizard.WizardMode() != ttwmSeqData;
  const TTtProcessStep step = data ? ttpsLoadTree : ttpsLoadSeqData;
  FWizard.Reset(step);
  UpdateView(step);
  for (QLabel* c : Checks) c->setText(QStringLiteral("\u2610"));
  // Undoes ttpsDisableOutgroup, which had disabled the whole panel.
  OutgroupPanel->setEnabled(true);
}

void TDiviZezoWizardForm::closeEvent(QCloseEvent* Event) {
  Quit();
  QWidget::closeEvent(Event);
}

// ---- the host ----

bool TDiviZezoWizardForm::AskUserToActivateDataFile() {
  if (!ActivateDataFile) return false;
  // The callback may come after this window has gone. QPointer becomes null when that happens, so
  // the late call does nothing.
  QPointer<TDiviZezoWizardForm> self(this);
  return ActivateDataFile([self] {
    if (self) self->FWizard.SeqDataInfoDone();
  });
}
// An empty function counts as a cancelled dialog, here and in the two methods below.
bool TDiviZezoWizardForm::EditOutgroupOfActiveData() { return EditOutgroup && EditOutgroup(); }
bool TDiviZezoWizardForm::PickOutgroupTaxa(const TStringList& Ingroup, TStringList& Outgroup) {
  return PickOutgroup && PickOutgroup(Ingroup, Outgroup);
}
bool TDiviZezoWizardForm::SelectOutgroupBranch(const TTreeList& Trees, TStringList& Outgroup) {
  return SelectBranch && SelectBranch(Trees, Outgroup);
}

// Opens the editor on a copy of the tree, so the rooting and drawing here leave the wizard's own
// list unchanged. The editor gets its taxa, analysis and tree first, then its reset, and last the
// calibrations to show; a later reset would wipe them.
void TDiviZezoWizardForm::OpenCalibrationEditor(TDiviZezoWizard& Wizard, const TTreeList& Trees,
                                                const TStringList& TipDateLines) {
  // Only one editor exists at a time, since its dialog, tree and tree view are held in single
  // fields.
  CloseCalibrationEditor();
  auto* dlg = new TCalibrationDlg(this);
  dlg->setWindowFlag(Qt::Window);
  FCalibrationDlg = dlg;
  const bool tipDates = Wizard.CalibrationTarget() == ctLeafNode;
  dlg->SetCalibrationType(tipDates ? ctLeafNode : ctInternalNode);
  TCalibrationEditor& e = dlg->Editor();
  auto list = std::make_unique<TTreeList>();
  list->Assign(Trees);
  list->SetIsStats(false);
  // The tree as it will be timed: rooted on its outgroup, drawn below the
  // ingroup in silver. A node the user picks is then a clade of that tree
  // (an unrooted drawing offers nodes that rooting takes apart).
  if (list->NoOfTrees() > 0 && list->NumOutgroupMembers(0) > 0) {
    // Rooting needs an outgroup in the first tree; without one the tree is shown as it was loaded.
    RootTreeDataOnOutgroup(*list->Items(0));
    list->SetIsRooted(true);
  }
  const TStringList names = list->OTUNameList();
  // The editor checks its calibrations on the tree it draws: on the tree as
  // loaded, a clade of the rooted tree could hold the outgroup.
  const std::unique_ptr<TTreeData> checked = list->Items(0)->Clone();
  // Made without a parent, so this form has to free it. The dialog shows the box but returns it
  // through TakeTree.
  FCalibrationTree = new TTreeBox(nullptr, tttOriTree);
  FCalibrationTree->SetTreeList(std::move(list), false);
  // Colours whichever child of the root holds the outgroup; which side that is depends on the
  // rooting.
  if (FCalibrationTree->GetIsOutgroup() && FCalibrationTree->Root() && FCalibrationTree->Root()->Des2)
    FCalibrationTree->SetOutgroupCluster(0xC0C0C0, FCalibrationTree->OutgroupIsDes1()
                                                       ? FCalibrationTree->Root()->Des1->Index
                                                       : FCalibrationTree->Root()->Des2->Index);
  // Room for the taxon names beside the tree in the editor's panel.
  FCalibrationTree->SetTreeWidth(320);
  // Clicks on the tree go to the editor: its focus, its tree menu, and a
  // double click that calibrates.
  FCalibrationTree->OnMouseUp = [this](Qt::MouseButton Button, Qt::KeyboardModifiers, int32_t X, int32_t Y) {
    // Both pointers are checked because a closing editor clears them while the box itself lives on
    // until a queued call.
    if (FCalibrationTree && FCalibrationDlg) CalibrationTreeMouseUp(*FCalibrationTree, *FCalibrationDlg, Button, X, Y);
  };
  FCalibrationTree->DblClickNotifyOnly = true;
  FCalibrationTree->OnDblClickNotify = [this] {
    if (FCalibrationDlg) FCalibrationDlg->Editor().TreeDblClick();
  };
  // The view refers to the tree box, so the two have to be retired together.
  FCalibrationTreeView = std::make_unique<TCalibrationTreeBox>(*FCalibrationTree);
  FCalibrationTreeView->OnLabelsChanged = [this] {
    if (FCalibrationTree && FCalibrationDlg) FitCalibrationTreeLabels(*FCalibrationTree, *FCalibrationDlg->TreePanel);
  };
  e.SetAnalysisTaxa(names, false);
  // Service look-ups are kept in the run's descriptor, with its species names.
  ConnectCalibrationEditorToAnalysis(e, Wizard.AnalysisInfo());
  e.SetTreeData(*checked, names);
  dlg->PlaceTree(FCalibrationTree);
  LendTreeToCalibrationEditor(e, FCalibrationTreeView.get());
  e.DrivenByWizard = true;
  e.ResetForm();
  e.ClearCalibrations();
  // Calibrations entered earlier come back for editing, so opening the editor a second time does
  // not lose them.
  if (Wizard.CalibrationTimes().Count() > 0) e.SetCalibrations(Wizard.CalibrationTimes());
  if (!TipDateLines.IsEmpty()) e.TryLoadData(TipDateLines, false);
  if (Wizard.UsrOperation() == dtdoVelocronCalibrations) e.SetDisplayMode(cdmJustGeneratingCalibrations);
  dlg->OnTreeCommand = [this](const std::string& Command) { RunCalibrationTreeCommand(Command); };
  TDiviZezoWizard* w = &Wizard;
  // The calibrations are read while the dialog still exists, and only then is it retired. On a
  // cancel the editor is retired first and the wizard told afterwards.
  e.DoneCallBack = [this, w, dlg] {
    w->CalibrationsDone(dlg->Editor().GetCalibrations());
    CalibrationEditorClosed();
  };
  e.CancelledCallBack = [this, w] {
    CalibrationEditorClosed();
    w->CalibrationsCancelled();
  };
  const std::string file = Wizard.AnalysisInfo() ? Wizard.AnalysisInfo()->UserTreeFile : std::string();
  dlg->SetFileName(file.empty() ? "Tree Explorer" : file);
  // Beside the wizard, which stays in view (and in front of the main window);
  // the editor is where the user works now: it stands in front of the wizard.
  SetWindowRole(*dlg, TWindowRole::Tool, this);
  // A hidden wizard has no useful position to place the editor beside.
  if (isVisible()) PlaceBeside(*dlg, *this);
  dlg->show();
  FCalibrationTree->Refresh();
  if (!tipDates) dlg->ShowWelcomeMsg();
  // Fitted after the dialog is shown and the tree refreshed, as the fit depends on the sizes those
  // steps settle.
  FitCalibrationTree();
  // Dates the wizard found in the taxa are shown for checking.
  if (tipDates && !TipDateLines.IsEmpty()) e.WarnToCheckInferredTipDates();
  if (OnCalibrationEditorOpened) OnCalibrationEditorOpened(*dlg);
}

// The editor may be inside its own handler: it goes once that returns.
void TDiviZezoWizardForm::CalibrationEditorClosed() {
  TCalibrationDlg* dlg = FCalibrationDlg;
  if (!dlg) return;
  // Cleared at once, so that mouse handlers ignore the closing editor and CloseCalibrationEditor
  // does not delete it a second time.
  FCalibrationDlg = nullptr;
  dlg->hide();
  // The editor lets go of the run's descriptor and of the lent tree now, not in the queued call,
  // because either may be gone by then.
  ConnectCalibrationEditorToAnalysis(dlg->Editor(), nullptr);
  LendTreeToCalibrationEditor(dlg->Editor(), nullptr);
  // The tree and its view go with the call below, or with the call's
  // closure when the editor is destroyed first (the wizard closed at once):
  // the editor hands a lent tree back rather than freeing it.
  struct TRetiredTree {
    // Members are destroyed in reverse order of declaration, so Tree must stay declared after
    // View.
    std::unique_ptr<TCalibrationTreeBox> View;
    std::unique_ptr<TTreeBox> Tree;  // freed before its view, as it always was
  };
  auto retired = std::make_shared<TRetiredTree>();
  retired->View = std::move(FCalibrationTreeView);
  retired->Tree.reset(FCalibrationTree);
  FCalibrationTree = nullptr;
  // With dlg as its context the call is dropped if the dialog goes first, and the closure then
  // frees the tree and view. Otherwise the tree is taken out of the dialog before it is freed, and
  // the dialog follows through deleteLater.
  QTimer::singleShot(0, dlg, [dlg, retired, Hold = TDataChangeHold()] {
    dlg->TakeTree();
    retired->Tree.reset();
    dlg->deleteLater();
  });
}

// Closes the editor at once, for the destructor and for opening a new one. It deletes the dialog
// directly, so it must not be called from the editor's own handlers; CalibrationEditorClosed is
// for those.
void TDiviZezoWizardForm::CloseCalibrationEditor() {
  if (!FCalibrationDlg) return;
  TCalibrationDlg* dlg = FCalibrationDlg;
  FCalibrationDlg = nullptr;
  ConnectCalibrationEditorToAnalysis(dlg->Editor(), nullptr);
  LendTreeToCalibrationEditor(dlg->Editor(), nullptr);
  // The tree leaves the dialog before it is deleted, and its view goes after it, the same order
  // the deferred closing keeps.
  dlg->TakeTree();
  delete FCalibrationTree;
  FCalibrationTree = nullptr;
  FCalibrationTreeView.reset();
  delete dlg;
}

// ---- the factory ----

namespace {

class TFormFactory final : public IDiviZezoWizardFactory {
 public:
  std::function<bool(std::function<void()>)> ActivateData;
  std::function<void(QWidget*)> RemoveFromTray;
  std::function<QWidget*()> Owner;
  // The owner and data functions are copied into the form, so a later installation changes them
  // for new forms only. The factory's other function is looked up at each call.
  std::unique_ptr<IDiviZezoWizard> CreateWizard(TDistTreeDlgOption Kind) override {
    auto form = std::make_unique<TDiviZezoWizardForm>();
    form->SetUsrOperation(Kind);
    form->OwnerWindow = Owner;
    if (ActivateData) form->ActivateDataFile = ActivateData;
    TDiviZezoWizardForm* f = form.get();
    // Captures the factory and the form as plain pointers. The factory is static and the form owns
    // the closure, so neither pointer outlives its object while the form is in use.
    if (RemoveFromTray) form->RemoveFromTray = [this, f] { RemoveFromTray(f); };
    return form;
  }
};

}  // namespace

void InstallDiviZezoWizardFactory(std::function<bool(std::function<void()>)> ActivateData,
                                  std::function<void(QWidget*)> RemoveFromTray, std::function<QWidget*()> Owner) {
  // Static because the registered pointer must stay valid after this function returns. Calling it
  // again replaces the three functions in the same factory.
  static TFormFactory factory;
  factory.ActivateData = std::move(ActivateData);
  factory.RemoveFromTray = std::move(RemoveFromTray);
  factory.Owner = std::move(Owner);
  SetDiviZezoWizardFactory(&factory);
}

}  // namespace zova
