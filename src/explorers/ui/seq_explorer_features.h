#pragma once
// TSeqExplorerFeatures: the Sequence Data Explorer's exports, statistics,
// genes and domains, site labels, grouping by identity and variant
// diagnosis, as the window runs them. The window owns one and hands it every
// action its core does not carry out (Run); the work itself is engine code
// (export and statistics workers, TGeneDomainCommands, the allele-frequency
// tools of the data set), which this class connects to dialogs, progress
// windows and the text editor.
//
// Workers (export, statistics, grouping) read their share of the data set;
// the explorer's editing commands wait for them. Their progress windows
// close and their results arrive on the user-interface thread, after the
// worker has ended; a worker is freed only once it has ended. The grouping
// goes with the window; an export stands on its own once the user has named
// its file (seq_data_export_run.h).
// User-interface thread only.

#include <QObject>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/string_list.h"
#include "common/zova_consts.h"

class QAction;
class QMenu;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace zova {

class IRuntimeProgress;
class TAlleleFreqsThread;
class TEditSiteLabelsFrame;
class TGeneDomainCommands;
class TGenesDomainsPropertiesEditor;
class TSeqExportOptions;
class TV_SeqDataExplorer;
enum class TSeqStatistic : uint8_t;

class TSeqExplorerFeatures : public QObject {
  Q_OBJECT
 public:
  // Layout: the window's central layout; the site-label panel goes on top.
  TSeqExplorerFeatures(TV_SeqDataExplorer& Window, QVBoxLayout* Layout);
  ~TSeqExplorerFeatures() override;

  // Runs an action of this part; false for any other.
  bool Run(const std::string& Name);
  // The enabling of this part's actions that follows the data (before the window copies the core's states).
  void UpdateActionStates();

  // ---- Exports ----
  // The export with the format box forced (0: as restored, 1: own format, 2: workbook, 3: CSV).
  void ExportData(int Force);
  // The save dialog of an export's destination; false when cancelled.
  static bool GetFileExportDestination(TZovaExportFormat Format, std::string& FileName);
  // An export of Data, the share of the set the command started on, as shown now
  // (TSeqDataExportRun: it needs no window once started).
  void LaunchDataExportThread(TSeqDataReader Data, std::unique_ptr<TSeqExportOptions> Options,
                              const std::string& FileName);
  // Waits for the running exports and the grouping, and runs their completions (tests).
  void WaitForWorkers();
  // Whether an export of sequence data runs (from any explorer).
  bool ExportRunning() const;
  void ExportSearchResults();
  void ExportNames();
  // Developer Action: the active genes and domains as FASTA files in the
  // developer folder (a setting; "zova-domains" in the temporary folder by default).
  void DeveloperAction();

  // ---- Statistics ----
  // Composition statistics and pair frequencies: checks the data, asks for
  // the output and starts the program's composition worker, whose end the
  // main window handles.
  void RunComposition(TSeqStatistic Statistic);

  // ---- Genes and domains ----
  // The site menu is about to open over grid column Col.
  void GeneDomainPopup(int Col);
  int32_t GeneDomainSite() const { return FGeneDomainSite; }
  TGenesDomainsPropertiesEditor& GeneDomainEditor();
  void EditGenesDomains(bool LabelsPage);
  // The data set's genes and domains dialog, made over the active data when missing.
  void EnsureGeneDomainDlg();

  // ---- Site labels ----
  TEditSiteLabelsFrame* LabelsFrame() const { return FLabelsFrame; }
  QWidget* EditLabelsPanel() const { return FLabelsPanel; }
  void ShowLabelsPanel();
  void ApplySiteLabelsEdit();
  void ClearSiteLabels();
  void AutoHighlightSites();
  void ToggleUnlabeledSites();
  void LabelSitesUsedForGrouping();

  // ---- Grouping by identity ----
  void GroupSeqsByIdentity();
  bool GroupingRunning() const { return FAlleleThread != nullptr; }

  // ---- Variant diagnosis ----
  QToolButton* DiagnoseButton = nullptr;
  // The button's place in the window's tool bar (hidden without an accession).
  QAction* DiagnoseToolAction = nullptr;
  void SetDiagnoseSite(int32_t Site);
  void UpdateDiagnoseBtnCaption(int32_t Site);
  void DiagnoseButtonClick(const std::string& Caption);
  // Shows the Diagnose button for the alignment of Accession (a transcript
  // whose protein is ProteinId), with Site marked.
  void ShowDiagnoseButton(const std::string& Accession, const std::string& ProteinId, int32_t Site);
  // Moves the diagnosed site to the current column while the button is shown.
  void FollowDiagnoseSite();
  std::string FDiagnoseAccession;
  std::string FDiagnoseProteinId;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  bool AskUntranslate();
  void AlleleFreqSearchDone();
  // The grouping's result installed and reported (once no other worker reads the data).
  void ShowGrouping(std::shared_ptr<TAlleleFreqsThread> Thread);
  void LiftLabelKeys(bool Lift);
  void AfterGenesDomainsChanged();

  TV_SeqDataExplorer& FWindow;
  QWidget* FLabelsPanel = nullptr;
  TEditSiteLabelsFrame* FLabelsFrame = nullptr;
  bool FSyncingLabelsPanel = false;
  std::vector<std::pair<std::string, std::string>> FLiftedKeys;
  int32_t FGeneDomainSite = 0;
  TGenesDomainsPropertiesEditor* FGeneDomainEditor = nullptr;
  std::unique_ptr<TAlleleFreqsThread> FAlleleThread;
  std::unique_ptr<IRuntimeProgress> FAlleleProgress;
};

}  // namespace zova
