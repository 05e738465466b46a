#pragma once
// TDiviZezoWizard: the time-tree wizard without its window. It holds one run
// of the wizard (the analysis kind, the descriptor being prepared, the
// chosen calibrations) and performs every step: load data, load the tree,
// set the outgroup, choose calibrations or tip dates, set the options,
// launch. After each step it names the next one through OnUpdateView; the
// window (ui/divizezo_wizard_form.h) shows that step and calls the next
// operation. The launch hands the descriptor to the divergence-time
// launchers (launch/velocron_launchers.h, launch/ep_launcher.h).
//
// Dialogs go through the platform (messages, the tree-file dialog, the rate
// ratio question, the options dialog) and through IDiviZezoWizardHost (the
// outgroup dialogs and the calibration editor), which the window module
// implements and tests script.
//
// Ownership: the wizard owns its descriptor from InitAnalysisInfo until a
// launcher takes it, Reset or Quit frees it (a failed launch frees it too);
// the calibration list stays with the wizard until a launch succeeds.
// User-interface thread only; every operation reports its own failures and
// moves to the step the table of the wizard gives.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/analysis_kinds.h"
#include "common/private_folder.h"
#include "common/string_list.h"
#include "common/zova_consts.h"
#include "trees/calibration_records.h"

namespace zova {

class TAnalysisInfo;
class TD_InputSeqData;
class TProcessPack;
class TTreeList;
class TDiviZezoWizard;
struct TOnScreenTree;

enum TDiviZezoStartFrom : uint8_t { ttsZovaMain, ttsTreeExplorer };

// What the wizard asks of windows.
class IDiviZezoWizardHost {
 public:
  virtual ~IDiviZezoWizardHost() = default;
  // Makes sure a data set is active; false when none is active yet (the
  // host may have started opening one and calls SeqDataInfoDone later).
  virtual bool AskUserToActivateDataFile() = 0;
  // The taxa-and-groups dialog on its outgroup page, over the active data;
  // true when confirmed.
  virtual bool EditOutgroupOfActiveData() = 0;
  // The outgroup picker: Outgroup holds the current outgroup taxa and, when
  // true is returned, the chosen ones.
  virtual bool PickOutgroupTaxa(const TStringList& Ingroup, TStringList& Outgroup) = 0;
  // The user picks the outgroup branch on a drawing of Trees' first tree;
  // true when confirmed, Outgroup then the taxa of that branch.
  virtual bool SelectOutgroupBranch(const TTreeList& Trees, TStringList& Outgroup) = 0;
  // Opens the calibration editor (not modal) over Trees with the wizard's
  // current calibrations and, for tip dates, the lines found in the taxa;
  // the editor answers with CalibrationsDone or CalibrationsCancelled.
  virtual void OpenCalibrationEditor(TDiviZezoWizard& Wizard, const TTreeList& Trees,
                                     const TStringList& TipDateLines) = 0;
  // Closes the editor if it is open (Reset, Quit, a freed wizard).
  virtual void CloseCalibrationEditor() = 0;
};

// The calibration target of Op's analysis; raises "invalid user operation
// for Velocron analysis" for a kind that is not a timing one.
bool InferCalibrationsType(TCalibrationTarget& Target, TDistTreeDlgOption Op);

// The tip-date line of one taxon, its name quoted so the calibration reader
// takes it back whatever it holds.
std::string TipDateLine(const std::string& Name, int32_t Year, int32_t Month, int32_t Day);

inline constexpr char MsgNeedsSequenceData[] = "Maximum Likelihood Analysis requires sequence data.";
inline constexpr char MsgTreeLoadError[] = "An error has occurred when loading the tree file: ";
inline constexpr char MsgNoBranchLengths[] =
    "The current analysis requires a tree with branch lengths but the loaded tree has none";
inline constexpr char MsgOutgroupRequired[] = "An outgroup must be defined for the divizezo analysis";
inline constexpr char MsgNoOutgroupMember[] = "Velocron requires at least 1 outgroup member but none is defined";
inline constexpr char MsgRateRatioCaption[] = "Maximum Relative Rate Ratio";
inline constexpr char MsgRateRatioPrompt[] = "Please provide a number between 5 and 100";
inline constexpr char MsgInvalidVelocronMethod[] = "Invalid velocron method called";

// The data a run with sequence data was started on (named by their file)
// are no longer the active data; the wizard ends.
std::string DataGoneMessage(const std::string& DataFileName);

class TDiviZezoWizard {
 public:
  explicit TDiviZezoWizard(IDiviZezoWizardHost& Host);
  ~TDiviZezoWizard();
  TDiviZezoWizard(const TDiviZezoWizard&) = delete;
  TDiviZezoWizard& operator=(const TDiviZezoWizard&) = delete;

  // ==== configuration by the creator ====
  // Stores the kind; the Velocron kinds set ctInternalNode, the dated-tip
  // kinds ctLeafNode, others leave the target.
  void SetUsrOperation(TDistTreeDlgOption Kind);
  void SetWizardMode(TDiviZezoWizardMode Mode) { FWizardMode = Mode; }
  void SetAnalysisType(TDiviZezoAnalysis Type) { FAnalysisType = Type; }
  void SetCalibrationType(TCalibrationTarget Target) { FCalibrationTarget = Target; }
  void SetProcessPack(std::unique_ptr<TProcessPack> Pack);
  std::function<void(TTtProcessStep)> OnUpdateView;

  TDistTreeDlgOption UsrOperation() const { return FUsrOperation; }
  TDiviZezoWizardMode WizardMode() const { return FWizardMode; }
  TDiviZezoAnalysis AnalysisType() const { return FAnalysisType; }
  TCalibrationTarget CalibrationTarget() const { return FCalibrationTarget; }
  TDiviZezoStartFrom StartFrom() const { return FStartFrom; }
  TAnalysisInfo* AnalysisInfo() const { return FAnalysisInfo.get(); }
  const TCalibrations& CalibrationTimes() const { return *FCalibrationTimes; }
  // The last step the wizard named.
  TTtProcessStep Step() const { return FStep; }

  // ==== the steps ====
  // Every step of a run on sequence data first checks that the data it was
  // started on are still the active data; when they were closed or
  // replaced it says so (DataGoneMessage), names ttpsCancelAnalysis (the
  // window quits and frees the run) and answers false.
  // Creates the descriptor over the active data (a former one is freed)
  // and takes that set as the run's.
  void InitAnalysisInfo();
  bool LoadSeqData();
  bool LoadTree();
  bool SetOutgroupViaTaxaGpsDlg();
  bool SetOutgroupViaSelectOutgroupDlg();
  bool SetOutgroupViaTE();
  bool GetCalibrations();
  // The Skip command of the calibration step.
  void SkipCalibrations();
  bool GetAnalysisPreferences();
  bool LaunchAnalysis();
  // A Tree Explorer's start on a copy of its tree with branch lengths:
  // the tree step is done; the next step is the outgroup, or the
  // calibrations when the tree has one. False (said so) for a tree
  // without branch lengths.
  bool StartFromTree(const TTreeList& Trees);
  // A Tree Explorer's launch: its window computes the times from the
  // wizard's calibrations, the outgroup taxa of its tree and the rate
  // ratio. Set, LaunchAnalysis of a Tree Explorer's start calls it (after
  // freeing the run) instead of starting a run.
  std::function<void(const TCalibrations&, const TStringList& Outgroup, long double MaxRateRatio)> TreeExplorerLaunch;
  // Starts over at Step (ttpsLoadTree creates a new descriptor).
  void Reset(TTtProcessStep Step);
  // The window quit without a launch: the run and its descriptor go now.
  void Quit();
  bool OutgroupIsDefined() const;
  // True while the run reads no sequence data or its set is the active one.
  bool RunsOnActiveData() const;

  // ==== answers of other windows ====
  void SeqDataInfoDone();
  void SeqDataInfoCancelled();
  // The editor finished: the wizard keeps a copy of Calibrations.
  void CalibrationsDone(const TCalibrations& Calibrations);
  void CalibrationsCancelled();

  // ==== parts of the steps, for the launch and for tests ====
  // Checks the outgroup marks of the first tree (expanded to their clade);
  // false with the reason in Msg.
  bool ValidateOutgroup(std::string& Msg);
  // Tip-date lines from the dates of the used taxa; false (Lines empty)
  // when one has none.
  bool TryGetVcdtCalibrationsFromOtuInfos(TStringList& Lines) const;
  // Tip-date lines read from the taxon names by the finder's automatic rule
  // (the largest plausible year in each name); false (Lines empty) unless
  // every name holds a year of four digits.
  bool TryGetVcdtCalibrationsFromNames(TStringList& Lines) const;

 private:
  void UpdateView(TTtProcessStep Step);
  void OnLoadTreeFinished();
  void InferOutgroup();
  void UpdateOutgroupInfo(const TStringList& Taxa);
  // The step after a valid outgroup, by analysis type.
  TTtProcessStep StepAfterOutgroup() const;
  bool AcceptOutgroup();
  bool LoadTreeWithData();
  bool LoadTreeWithoutData();
  // The tree file to time: the tree of the Tree Explorer the user worked in
  // last when there is one and the user takes it (written to a file of the
  // wizard's own), else a file chosen; empty when the user cancelled.
  std::string ChooseTree(const std::string& Title, const std::string& DefaultExt, const std::string& Filter,
                         const std::string& InitialDir);
  // The first of Shown whose taxa include every taxon the run uses (any,
  // without data); null when none does, WhyNot then naming the first
  // window's problem (empty when Shown holds no tree).
  const TOnScreenTree* TreeToOffer(const std::vector<TOnScreenTree>& Shown, std::string& WhyNot) const;
  bool AskMaxRateRatio();
  // Node calibrations or tip dates; false when the user cancelled.
  bool AskUserForCalibrationsType();
  void FreeAnalysisInfo();
  // The launches; each hands the run on or frees it.
  bool LaunchBLensAnalysis();
  bool LaunchLSAnalysis();
  bool LaunchMLAnalysis();
  bool LaunchEPAnalysis();
  bool LaunchInTreeExplorer();
  void ShowLaunchError(const char* Prefix, const std::exception& E);
  // RunsOnActiveData, else the message and the end of the wizard.
  bool DataAreStillActive();
  // After a prompt of the host: false when the wizard went with its window
  // while the prompt waited (Alive, taken before it, has expired: nothing of
  // the wizard may be touched), or when the data it runs on went (said).
  bool GoesOnAfterPrompt(const std::weak_ptr<const bool>& Alive);

  IDiviZezoWizardHost& FHost;
  TDistTreeDlgOption FUsrOperation = dtdoVelocronML;
  TCalibrationTarget FCalibrationTarget = ctInternalNode;
  TDiviZezoWizardMode FWizardMode = ttwmSeqData;
  TDiviZezoAnalysis FAnalysisType = ttaVelocron;
  TDiviZezoStartFrom FStartFrom = ttsZovaMain;
  std::unique_ptr<TAnalysisInfo> FAnalysisInfo;
  std::unique_ptr<TProcessPack> FProcessPack;
  std::unique_ptr<TCalibrations> FCalibrationTimes;
  bool FCalibrationStepOpen = false;
  // EP's options were chosen: its outgroup, live already at the options
  // step, then leads to the launch rather than past the options.
  bool FOptionsChosen = false;
  TTtProcessStep FStep = ttpsLoadTree;
  // Holds the file of a Tree Explorer's tree while the run may read it.
  TPrivateFolder FShownTreeFolder;
  // The set a run on sequence data was started on, to tell whether it is
  // still the active one. Not a reader's share: the set's edits go on while
  // the user works through the steps, and the wizard keeps no closed set.
  std::weak_ptr<TD_InputSeqData> FData;
  bool FReadsData = false;
  // Lives as long as the wizard: a prompt's caller asks it afterwards.
  std::shared_ptr<const bool> FAlive = std::make_shared<const bool>(true);
};

}  // namespace zova
