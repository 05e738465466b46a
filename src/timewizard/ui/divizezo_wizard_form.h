#pragma once
// TDiviZezoWizardForm: the window of the time-tree wizard. A narrow stack of
// step panels (data, tree, outgroup, calibrations, settings, launch) of
// which only the current step's commands are live. The window owns the
// wizard's step machine (TDiviZezoWizard) and is what the main window's
// Clocks commands hold (IDiviZezoWizard): every command forwards to the
// step machine, which names the next step through UpdateView; what the
// window shows for a step is WizardLayoutOf / WizardStepViewOf.
//
// The window is also the step machine's host: the outgroup dialogs and the
// calibration editor open from here. Each of them is a replaceable
// function, so tests drive the window with scripted answers.
//
// Quit (or closing the window) frees the run the wizard holds; freeing the
// window frees the wizard. User-interface thread only.

#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "analysis/divizezo_wizard.h"
#include "timewizard/divizezo_wizard.h"
#include "timewizard/divizezo_wizard_view.h"

class QAction;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zova {

class TCalibrationDlg;
class TCalibrationTreeBox;
class TTreeBox;

class TDiviZezoWizardForm : public QWidget, public IDiviZezoWizard, public IDiviZezoWizardHost {
  Q_OBJECT
 public:
  explicit TDiviZezoWizardForm(QWidget* Parent = nullptr);
  ~TDiviZezoWizardForm() override;

  // ==== IDiviZezoWizard ====
  void SetUsrOperation(TDistTreeDlgOption Kind) override { FWizard.SetUsrOperation(Kind); }
  void SetCalibrationType(TCalibrationTarget Target) override { FWizard.SetCalibrationType(Target); }
  void SetWizardMode(TDiviZezoWizardMode Mode) override { FWizard.SetWizardMode(Mode); }
  void SetAnalysisType(TDiviZezoAnalysis Type) override { FWizard.SetAnalysisType(Type); }
  void SetProcessPack(std::unique_ptr<TProcessPack> Pack) override { FWizard.SetProcessPack(std::move(Pack)); }
  void InitAnalysisInfo() override { FWizard.InitAnalysisInfo(); }
  void UpdateView(TTtProcessStep Step) override;
  void Show() override;
  bool StartFromTreeExplorer(const TTreeExplorerTimeTree& Start) override;

  TDiviZezoWizard& Wizard() { return FWizard; }
  TTtProcessStep ProcessStep() const { return FProcessStep; }
  QAction* Action(TWizardCommand Command) const { return FActions[static_cast<size_t>(Command)]; }
  // The calibration editor while the calibration step is open.
  TCalibrationDlg* CalibrationEditor() const { return FCalibrationDlg; }

  // ==== IDiviZezoWizardHost ====
  bool AskUserToActivateDataFile() override;
  bool EditOutgroupOfActiveData() override;
  bool PickOutgroupTaxa(const TStringList& Ingroup, TStringList& Outgroup) override;
  bool SelectOutgroupBranch(const TTreeList& Trees, TStringList& Outgroup) override;
  void OpenCalibrationEditor(TDiviZezoWizard& Wizard, const TTreeList& Trees, const TStringList& TipDateLines) override;
  void CloseCalibrationEditor() override;

  // The dialogs behind the host; each has a working default. ActivateDataFile
  // calls WhenActive once data it had to open are active.
  std::function<bool(std::function<void()> WhenActive)> ActivateDataFile;
  std::function<bool()> EditOutgroup;
  std::function<bool(const TStringList& Ingroup, TStringList& Outgroup)> PickOutgroup;
  std::function<bool(const TTreeList& Trees, TStringList& Outgroup)> SelectBranch;
  // Called when the calibration editor has opened (tests drive it).
  std::function<void(TCalibrationDlg& Editor)> OnCalibrationEditorOpened;
  // The window leaves the main window's tray (Execute, Quit).
  std::function<void()> RemoveFromTray;
  // The window it is kept in front of while shown (the main window).
  std::function<QWidget*()> OwnerWindow;

  // ==== the window ====
  QLabel* HeaderLabel = nullptr;
  QLabel* StatusBar1 = nullptr;
  QWidget* LoadSeqDataPanel = nullptr;
  QWidget* LoadTreePanel = nullptr;
  QWidget* OutgroupPanel = nullptr;
  QWidget* CalibrationsPanel = nullptr;
  QWidget* AnalysisSettingsPanel = nullptr;
  QWidget* LaunchPanel = nullptr;
  QLabel* LoadSeqDataLabel = nullptr;
  QLabel* LoadTreeLabel = nullptr;
  QLabel* SpecifyOutgroupLabel = nullptr;
  QLabel* SpecifyCalibrationsLabel = nullptr;
  QLabel* ChooseSettingsLabel = nullptr;
  QPushButton* SkipBtn = nullptr;
  QPushButton* LaunchBtn = nullptr;
  QPushButton* ResetBtn = nullptr;
  std::array<QLabel*, 5> Checks{};

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  void CreateActions();
  void CreateHeader();
  void CreateLaunchPanel();
  void InstallDefaultDialogs();
  QWidget* StepPanel(QWidget*& Panel, QLabel*& Label, const char* Caption,
                     std::initializer_list<TWizardCommand> Commands, QLabel*& Check);
  void InitForm();
  void AdvanceToStep();
  QWidget* PanelOf(TWizardPanel Panel) const;
  QLabel* LabelOf(TWizardPanel Panel) const;
  // Runs a command's step, showing an escaped error with Prefix.
  void RunCommand(TWizardCommand Command, const char* Prefix, const std::function<void()>& Body);
  void Quit();
  void Reset();
  void Launch();
  void CalibrationEditorClosed();
  // The calibration editor's tree view commands, on the tree lent to it.
  void RunCalibrationTreeCommand(const std::string& Command);
  void FitCalibrationTree();

  TDiviZezoWizard FWizard;
  TTtProcessStep FProcessStep = ttpsLoadTree;
  std::array<QAction*, WizardCommandCount> FActions{};
  QVBoxLayout* FStack = nullptr;
  bool FCalibrationsSkipped = false;
  bool FQuitting = false;
  // A Tree Explorer's start: told once when the wizard ends without a launch.
  std::function<void()> FTreeExplorerCancelled;
  bool FLaunched = false;
  // The calibration step's editor and the tree lent to it.
  TCalibrationDlg* FCalibrationDlg = nullptr;
  TTreeBox* FCalibrationTree = nullptr;
  std::unique_ptr<TCalibrationTreeBox> FCalibrationTreeView;
};

// Installs the factory that makes these windows for the main window's and
// the Tree Explorer's time-tree commands. ActivateData asks the main
// window for data (false: none active yet; WhenActive runs once the file it
// opens is read); RemoveFromTray takes a window out of its tray.
// Owner names the window the wizards stay in front of.
void InstallDiviZezoWizardFactory(std::function<bool(std::function<void()> WhenActive)> ActivateData,
                                  std::function<void(QWidget*)> RemoveFromTray,
                                  std::function<QWidget*()> Owner = {});

}  // namespace zova
