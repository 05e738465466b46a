#pragma once
// The outside-tool wizard: IQ-TREE 2 tree inference and model selection,
// and codon-by-codon selection on the Datamonkey service. The window shows
// the steps (data, tree, settings, launch), enables only the current one
// and forwards clicks to the wizard, which names the next step.

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "analysis/process_pack.h"
#include "common/analysis_kinds.h"
#include "common/string_list.h"
#include "common/zova_consts.h"
#include "links/remote_iqtree_job.h"

class QLabel;
class QPushButton;
class QStatusBar;

namespace zova {

class TAnalysisInfo;
class TAppOptions;
class TIQTreeLink;


class TAnalysisWizard {
 public:
  TAnalysisWizard();
  ~TAnalysisWizard();

  TDistTreeDlgOption UsrOperation = dtdoMLIQTree;
  TAnalysisWizardAnalysis AnalysisType = ttaIQTree;
  bool IsModelSelection = false;
  bool IsTreeSearch = true;
  bool TreeSkipped = false;
  // Run on the remote job service (the window's SERVER choice).
  bool RunRemote = false;
  TProcessPack Pack;
  std::function<void(TTtProcessStep)> OnStep;
  // The main window's data prompt; true when sequence data are active.
  std::function<bool()> ActivateData;
  // How the IQ-TREE options dialog is shown (tests answer instead).
  std::function<int(TAppOptions&)> ShowOptions;
  // Where a remote run goes: the settings file's service (tests give a
  // stand-in service and its certificate authority).
  std::function<TRemoteJobSettings()> RemoteSettings;

  bool LoadSeqData();
  bool LoadTree();
  bool GetAnalysisPreferences();
  bool LaunchAnalysis();
  void Reset();
  const TStringList& IQTreeArgs() const { return FArgs; }
  const std::string& UserTreeNewick() const { return FTreeNewick; }

 private:
  void Report(TTtProcessStep Step) {
    if (OnStep) OnStep(Step);
  }
  bool GetIQTreeSettings();
  bool LaunchRemote();

  std::unique_ptr<TAnalysisInfo> FInfo;
  std::unique_ptr<TIQTreeLink> FLink;
  TStringList FArgs;
  TStringList FRemoteArgs;
  std::string FTreeNewick;
};

class TAnalysisWizardForm : public QDialog {
  Q_OBJECT

 public:
  TAnalysisWizardForm(std::unique_ptr<TAnalysisWizard> Wizard, QWidget* Parent = nullptr);
  ~TAnalysisWizardForm() override;
  TAnalysisWizard& Wizard() { return *FWizard; }
  void UpdateView(TTtProcessStep Step);
  TTtProcessStep CurrentStep() const { return FStep; }
  // The first step for the active data and the analysis.
  void InitForm(bool HaveSequenceData);

  QPushButton* LoadSeqDataBtn = nullptr;
  QPushButton* LoadTreeBtn = nullptr;
  QPushButton* SkipTreeBtn = nullptr;
  QPushButton* AnalysisOptionsBtn = nullptr;
  QPushButton* LaunchBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* ResetBtn = nullptr;
  QPushButton* ServerBtn = nullptr;
  QWidget* LoadTreePanel = nullptr;
  QLabel* StatusText = nullptr;

 private:
  void Step(QPushButton* Button, const std::function<void()>& Work);
  void AdvanceToStep();

  std::unique_ptr<TAnalysisWizard> FWizard;
  TTtProcessStep FStep = ttpsLoadSeqData;
  QLabel* FLabels[3] = {};
  QLabel* FChecks[3] = {};
};

}  // namespace zova
