/*
 * Leads the user step by step from sequence data through an optional tree and the settings to the
 * launch of an IQ-TREE run or a codon selection job. The wizard class does the work of a step and
 * reports which step comes next; the window listens through OnStep and opens just the controls of
 * that step. The settings step creates the descriptor and the link that the IQ-TREE launch then
 * gives away, so it has to succeed before each such launch. The codon selection path skips the
 * tree and asks its options at launch.
 */
#include "launch/ui/analysis_wizard_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "analysis/analysis_info.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "data/input_seq_data.h"
#include "launch/codon_selection.h"
#include "launch/iqtree_wizard_run.h"
#include "launch/launch_support.h"
#include "links/ui/app_options_dlg.h"
#include "links/ui/login_form.h"
#include "links/ui/remote_job_runner.h"
#include <QApplication>
#include "links/ui/applink_options_manager.h"
#include "links/ui/options_grid_frame.h"
#include "links/app_link.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/help_key.h"

namespace zova {

// ---- The wizard ----

TAnalysisWizard::TAnalysisWizard() {
  // Both hooks are plain members with defaults, so a caller can replace the options dialog or the
  // source of the remote settings.
  ShowOptions = [](TAppOptions& D) { return CommandDialogResult(D); };
  RemoteSettings = RemoteJobSettingsFromIni;
}

TAnalysisWizard::~TAnalysisWizard() = default;

bool TAnalysisWizard::LoadSeqData() {
  // The data pointer is tested last because ActivateData may be what fills it. On failure the same
  // step is reported again, which reopens the button that the window disabled for the call.
  if (!ActivateData || !ActivateData() || !D_InputSeqData) {
    Report(ttpsLoadSeqData);
    return false;
  }
  // Codon selection has no tree step and goes straight to the settings.
  Report(AnalysisType == ttaHyPhy ? ttpsDoSettings : ttpsLoadTree);
  return true;
}

bool TAnalysisWizard::LoadTree() {
  try {
    TFileDialogOptions o;
    o.Title = "Select Newick Standard File";
    o.Filter = NewickFilesFilter;
    const std::string file = FileDialogs().OpenFileName(o);
    // An empty name means the file dialog was cancelled; a tree read earlier is kept.
    if (file.empty()) {
      Report(ttpsLoadTree);
      return false;
    }
    // If reading throws, the assignment does not happen and the earlier tree stays.
    FTreeNewick = ReadIQTreeUserTree(file);
    // Undoes an earlier Skip, which would otherwise make GetIQTreeSettings pass an empty tree.
    TreeSkipped = false;
    Report(ttpsDoSettings);
    return true;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(MsgErrorPrefix) + UserErrorText(e));
    Report(ttpsLoadTree);
    return false;
  }
}

// Returns false only after an exception. A cancelled dialog also returns true, so the reported
// step, not the return value, tells whether the settings are complete.
bool TAnalysisWizard::GetAnalysisPreferences() {
  if (AnalysisType == ttaHyPhy) {
    // The selection job asks its own options and runs on the service.
    Report(ttpsLaunchAnalysis);
    return true;
  }
  try {
    FInfo = GetIQTreeAnalysisOptions(UsrOperation, Pack);
    // The descriptor comes first because GetIQTreeSettings reads it. When either part is refused
    // both pointers are dropped, so no half-made pair remains for the launch.
    if (!FInfo || !GetIQTreeSettings()) {
      FInfo.reset();
      FLink.reset();
      Report(ttpsDoSettings);
      return true;
    }
    if (IsPrototyper) {
      // The options file is written; nothing runs.
      FInfo.reset();
      Report(ttpsDone);
      return true;
    }
    Report(ttpsLaunchAnalysis);
    return true;
  } catch (const std::exception& e) {
    FInfo.reset();
    FLink.reset();
    Dialogs().ShowMessage(std::string("Application Error: ") + UserErrorText(e));
    Report(ttpsDoSettings);
    return false;
  }
}

// Builds the link, fills the options grid, shows the dialog until its settings validate or the
// user gives up, and then stores the arguments. A false result leaves FInfo and perhaps FLink set;
// the caller clears them.
bool TAnalysisWizard::GetIQTreeSettings() {
  const std::string word = IQTreeDataWordOf(*FInfo);
  // A prototype has no data for a run.
  if (!IsPrototyper) FLink = CreateIQTreeWizardLink(*FInfo, TreeSkipped ? std::string() : FTreeNewick, IsTreeSearch);
  TApplinkOptionsManager manager;
  // These fields describe the run and are set before the call that looks up the option files,
  // whose names are read further down.
  manager.IsModelSelection = IsModelSelection;
  manager.IsTreeInference = IsTreeSearch;
  manager.DataTypeString = word;
  manager.GetIQTreeOptionsFiles();
  TAppOptions dlg;
  dlg.setWindowTitle(QStringLiteral("IQ-TREE2 Settings"));
  SetHelpPage(&dlg, 0, "IQ-TREE_2.htm#iq-tree2-settings");
  TOptionsGridModel& grid = dlg.Frame().Model();
  // A prototype has no link, so its rows are adjusted with an empty context.
  const TIQTreeRowsContext context = FLink ? IQTreeRowsContextOf(*FLink, *FInfo) : TIQTreeRowsContext{};
  // Installed before LoadAppOptions, so that the first load can pass through it as well. The
  // context is captured by value.
  grid.OnSettingsLoaded = [context](TSettingsList& Rows) { AdjustIQTreeRows(Rows, context); };
  grid.SetUseNotSelectedString(true);
  // The lambda below shares ownership, so the validator lives as long as the grid keeps the hook.
  // At most one data type flag is true: "AA" sets IsProtein and leaves the codon and DNA flags
  // false.
  std::shared_ptr<TIQTreeLink> validator = TIQTreeLink::CreateArgsValidator();
  validator->FIsTreeSearch = IsTreeSearch;
  validator->IscDNA = word == "CODON";
  validator->IsProtein = word == "AA";
  validator->SetDNA(word == "DNA");
  grid.OnValidateSettings = [validator](const TStringList& Args, std::string& Msg) {
    return validator->ValidateCmdArgs(Args, Msg);
  };
  std::string msg;
  const bool loaded =
      LoadAppOptions(grid, manager.OptionsFile(), manager.SavedOptionsFile(), manager.DataType(), msg);
  dlg.Frame().Reload();
  // The message is shown even when loading succeeded; only a failed load ends the step.
  if (!msg.empty()) Dialogs().ShowMessage(msg);
  if (!loaded) return false;
  // Capturing by reference works because the dialog that calls this hook is a local of the same
  // method, as are the objects it uses.
  dlg.OnRestoreDefaults = [&](TSnTokenCode T) {
    std::string m;
    const bool ok = grid.LoadJSON(manager.OptionsFile(), T, m);
    dlg.Frame().Reload();
    return ok;
  };
  // The same dialog object is shown again after a retry or a failed validation, so the entries
  // made so far are kept. Any other answer than OK abandons the settings.
  for (;;) {
    const int result = ShowOptions(dlg);
    if (result == DialogResultRetry) continue;
    if (result != mrOk) return false;
    std::string why;
    if (grid.ValidateSettings(why)) break;
    Dialogs().ShowMessage(why);
  }
  // Two forms of the same settings are kept: the short arguments for a run on this computer, the
  // others for the remote job. Both lists are emptied first, since this step can be repeated after
  // Reset.
  FArgs.Clear();
  grid.GetShortCmdArgs(FArgs);
  FRemoteArgs.Clear();
  grid.GetCmdArgs(FRemoteArgs);
  if (IsPrototyper) SaveIQTreeZaoFile(*FInfo, FArgs);
  return true;
}

bool TAnalysisWizard::LaunchAnalysis() {
  try {
    // Needs neither descriptor nor link, so it comes before the check for them.
    if (AnalysisType == ttaHyPhy) {
      ProcessCodonOmegaCommand(dtdoMLCodonOmega, "", Pack);
      return true;
    }
    // The exception is caught below and shown as a failed launch.
    if (!FInfo || !FLink) throw EZovaError("the settings have not been chosen");
    if (RunRemote) return LaunchRemote();
    // Ownership of link and descriptor passes to the run, so another launch needs the settings
    // step again.
    LaunchIQTreeWizardRun(std::move(FLink), std::move(FInfo), FArgs);
    return true;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application Error. Failed to launch IQ-TREE2 analysis: ") + UserErrorText(e));
    return false;
  }
}

// Link and descriptor are kept when the login is cancelled or the job does not start, and dropped
// once it has started.
bool TAnalysisWizard::LaunchRemote() {
  TCommandDialog<TLoginForm> login;
  if (!login.Answered()) return false;
  auto job = std::make_unique<TRemoteIQTreeJob>(RemoteSettings(), login->UserName(), login->Password());
  // The runner lives until its job has ended (it polls on its own timer).
  auto* runner = new TRemoteJobRunner(std::move(job), qApp);
  // The input file name comes from the link, so FLink may be released only after Start.
  if (!runner->Start(FLink->InputNexusFile(), FRemoteArgs)) {
    runner->deleteLater();
    return false;
  }
  FLink.reset();
  FInfo.reset();
  return true;
}

// The server choice in RunRemote survives a reset. FRemoteArgs is not touched here, because
// GetIQTreeSettings empties it before filling it.
void TAnalysisWizard::Reset() {
  FInfo.reset();
  FLink.reset();
  FTreeNewick.clear();
  FArgs.Clear();
  TreeSkipped = false;
}

// ---- The window ----

namespace {
const QString CurrentColour = QStringLiteral("color: rgb(31,156,157); font-weight: bold;");
const QString IdleColour = QStringLiteral("color: rgb(196,196,196); font-weight: bold;");
}  // namespace

TAnalysisWizardForm::TAnalysisWizardForm(std::unique_ptr<TAnalysisWizard> Wizard, QWidget* Parent)
    : QDialog(Parent), FWizard(std::move(Wizard)) {
  setObjectName(QStringLiteral("AnalysisWizardForm"));
  setModal(true);
  resize(418, 410);
  setStyleSheet(QStringLiteral("QDialog { background: white; }"));
  // Connects each reported step to the view. Capturing this is sound because the window owns the
  // wizard.
  FWizard->OnStep = [this](TTtProcessStep S) { UpdateView(S); };
  auto* top = new QVBoxLayout(this);
  const bool iq = FWizard->AnalysisType == ttaIQTree;
  auto* header = new QLabel(iq ? QStringLiteral("ZOVA -> IQ-TREE2") : QStringLiteral("Codon-by-Codon Selection (Datamonkey)"));
  header->setObjectName(QStringLiteral("HeaderLabel"));
  header->setAlignment(Qt::AlignCenter);
  header->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; padding: 12px;"));
  top->addWidget(header);
  setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX()) +
                 (iq ? QStringLiteral(": IQ-TREE2") : QStringLiteral(": Codon-by-Codon Selection (Datamonkey)")));
  // F1 opens the page of the analysis the wizard prepares.
  if (iq)
    SetHelpPage(this, 0, "IQ-TREE_2.htm");
  else
    SetHelpPage(this, 3077);
  // Builds one step row. Index is its place in FChecks and FLabels, 0 for data, 1 for the tree and
  // 2 for the settings, and AdvanceToStep relies on the same numbers. The button comes back
  // through the reference parameter.
  auto panel = [&](const char* Name, const char* Caption, QPushButton*& Button, const char* ButtonText, int Index) {
    auto* w = new QWidget(this);
    w->setObjectName(QString::fromUtf8(Name));
    auto* row = new QHBoxLayout(w);
    FChecks[Index] = new QLabel(QStringLiteral("\u2610"), w);
    FLabels[Index] = new QLabel(QString::fromUtf8(Caption), w);
    Button = new QPushButton(QString::fromUtf8(ButtonText), w);
    Button->setMinimumWidth(150);
    row->addWidget(FChecks[Index]);
    row->addWidget(FLabels[Index], 1);
    row->addWidget(Button);
    top->addWidget(w);
    return w;
  };
  panel("LoadSeqDataPanel", "LOAD SEQUENCE DATA", LoadSeqDataBtn, "Browse...", 0);
  LoadTreePanel = panel("LoadTreePanel", "LOAD TREE FILE", LoadTreeBtn, "Browse...", 1);
  SkipTreeBtn = new QPushButton(QStringLiteral("Skip"), LoadTreePanel);
  LoadTreePanel->layout()->addWidget(SkipTreeBtn);
  panel("AnalysisSettingsPanel", "CHOOSE DATA SETTINGS", AnalysisOptionsBtn, "Set Options...", 2);
  ServerBtn = new QPushButton(QStringLiteral("SERVER"), this);
  ServerBtn->setObjectName(QStringLiteral("ServerIQTreeLabel"));
  ServerBtn->setCheckable(true);
  ServerBtn->setFlat(true);
  ServerBtn->setToolTip(QStringLiteral("Run IQ-TREE2 on the remote job service instead of this computer"));
  ServerBtn->setVisible(iq);
  connect(ServerBtn, &QPushButton::toggled, this, [this](bool On) { FWizard->RunRemote = On; });
  auto* launch = new QHBoxLayout;
  launch->addWidget(ServerBtn);
  LaunchBtn = new QPushButton(QStringLiteral("Launch Analysis"), this);
  CancelBtn = new QPushButton(QStringLiteral("CANCEL"), this);
  ResetBtn = new QPushButton(QStringLiteral("RESET"), this);
  for (QPushButton* b : {CancelBtn, ResetBtn}) b->setFlat(true);
  launch->addWidget(CancelBtn);
  launch->addWidget(ResetBtn);
  launch->addStretch(1);
  launch->addWidget(LaunchBtn);
  top->addLayout(launch);
  StatusText = new QLabel(this);
  top->addWidget(StatusText);
  // The tree row is built even when it is not wanted, because AdvanceToStep and InitForm go
  // through all labels and buttons and need them to exist.
  if (!iq) LoadTreePanel->hide();

  connect(LoadSeqDataBtn, &QPushButton::clicked, this, [this] { Step(LoadSeqDataBtn, [this] { FWizard->LoadSeqData(); }); });
  connect(LoadTreeBtn, &QPushButton::clicked, this, [this] { Step(LoadTreeBtn, [this] { FWizard->LoadTree(); }); });
  connect(SkipTreeBtn, &QPushButton::clicked, this, [this] {
    // A tree loaded before stays in the wizard, but the flag makes GetIQTreeSettings pass an empty
    // string in its place.
    FWizard->TreeSkipped = true;
    UpdateView(ttpsDoSettings);
  });
  connect(AnalysisOptionsBtn, &QPushButton::clicked, this,
          [this] { Step(AnalysisOptionsBtn, [this] { FWizard->GetAnalysisPreferences(); }); });
  connect(LaunchBtn, &QPushButton::clicked, this, [this] {
    // The window is closed before the launch, so that a login form or an error message does not
    // have to compete with it. LaunchAnalysis shows its own errors, so its result is not needed
    // here.
    LaunchBtn->setEnabled(false);
    hide();
    accept();
    FWizard->LaunchAnalysis();
  });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  connect(ResetBtn, &QPushButton::clicked, this, [this] {
    FWizard->Reset();
    // Loaded sequence data outlives a reset: with data present an IQ-TREE wizard restarts at the
    // tree step, not at the first one.
    InitForm(D_InputSeqData != nullptr);
  });
}

TAnalysisWizardForm::~TAnalysisWizardForm() = default;

// Disables the button against a second click while Work runs. It is not enabled again here: Work
// has to report a step, and AdvanceToStep then opens the right buttons. Exceptions end here
// because they must not pass through Qt's signal handling.
void TAnalysisWizardForm::Step(QPushButton* Button, const std::function<void()>& Work) {
  try {
    Button->setEnabled(false);
    Work();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(MsgErrorPrefix) + UserErrorText(e));
  }
}

// Sets the starting state; the constructor does not choose a step, so this has to be called before
// the window is used. The ticks are cleared here because AdvanceToStep only adds them.
void TAnalysisWizardForm::InitForm(bool HaveSequenceData) {
  for (QLabel* c : FChecks) c->setText(QStringLiteral("\u2610"));
  if (!HaveSequenceData)
    UpdateView(ttpsLoadSeqData);
  else
    UpdateView(FWizard->AnalysisType == ttaIQTree ? ttpsLoadTree : ttpsDoSettings);
}

void TAnalysisWizardForm::UpdateView(TTtProcessStep Step) {
  // Closes the window without recording the step.
  if (Step == ttpsCancelAnalysis) {
    reject();
    return;
  }
  FStep = Step;
  AdvanceToStep();
}

void TAnalysisWizardForm::AdvanceToStep() {
  // Everything is closed first and the current step is then opened, so the result does not depend
  // on the step shown before. Cancel and Reset are not in the list and stay usable.
  for (QPushButton* b : {LoadSeqDataBtn, LoadTreeBtn, SkipTreeBtn, AnalysisOptionsBtn, LaunchBtn}) b->setEnabled(false);
  for (QLabel* l : FLabels) l->setStyleSheet(IdleColour);
  const QString done = QStringLiteral("\u2611");
  switch (FStep) {
    case ttpsLoadSeqData:
      FLabels[0]->setStyleSheet(CurrentColour);
      LoadSeqDataBtn->setEnabled(true);
      StatusText->setText(QStringLiteral("Ready to load a sequence data file"));
      break;
    case ttpsLoadTree:
      FChecks[0]->setText(done);
      FLabels[1]->setStyleSheet(CurrentColour);
      LoadTreeBtn->setEnabled(true);
      SkipTreeBtn->setEnabled(FWizard->AnalysisType == ttaIQTree);
      StatusText->setText(QStringLiteral("Ready to load a tree file"));
      break;
    case ttpsDoSettings:
      FChecks[0]->setText(done);
      // A skipped tree is ticked too, since the step is over either way.
      if (FWizard->AnalysisType == ttaIQTree) FChecks[1]->setText(done);
      FLabels[2]->setStyleSheet(CurrentColour);
      AnalysisOptionsBtn->setEnabled(true);
      StatusText->setText(QStringLiteral("Ready to select analysis settings"));
      break;
    case ttpsLaunchAnalysis:
      // The ticks of the earlier rows were set when the settings step was shown.
      FChecks[2]->setText(done);
      LaunchBtn->setEnabled(true);
      StatusText->setText(QStringLiteral("Ready to launch the analysis"));
      raise();
      break;
    // ttpsDone arrives here after a prototype has been saved: the step buttons stay disabled and
    // the status text is left as it was.
    default:
      break;
  }
}

}  // namespace zova
