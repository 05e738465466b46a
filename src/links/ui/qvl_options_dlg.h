#pragma once
// TQvlOptionsDlg: the settings window of an Ophrix run on one clade. The
// Tree Explorer opens it for the selected node and hands it the tree, the
// clade and what the active data holds; the user picks where the gene
// alignments come from (the active data's genes/domains, the active data
// cut into partitions, or a folder of FASTA files), the character types to
// encode and the size of the model grid. Launch checks the choices and the
// Quorvel setting, starts the run with a progress window and closes the
// window; a refused launch says why and keeps it open.
//
// The same window serves the general sparse-learning mode (the main
// window's Quorvel command): its page holds the settings of a job for the
// QVL web service. There Launch is refused; a job is submitted by the
// page's submit buttons, and nothing is posted before the user has
// confirmed the e-mail address and the files in the confirmation window.
// The developer action (Ctrl+Shift+D) lists the job's parameter lines.
//
// One window at a time (QvlOptionsDlg()); it frees itself when closed. The
// folder, the grid size and the character types are kept between runs, as
// are the general page's settings (not the e-mail address or the files).

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>

#include "links/qvl_input_preparers.h"
#include "links/qvl_options_rules.h"
#include "links/qvl_upload.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QTimer;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace zova {

class TQvlLinkerThread;

// What the active sequence data offers an Ophrix run.
struct TQvlActiveData {
  bool Present = false;
  int32_t Sites = 0;
  bool Protein = false;
  int32_t Domains = 0;  // genes/domains defined
  // Writers of the active alignment's FASTA files (the data explorers'),
  // made at the launch; they may refuse data closed since (EZovaError).
  std::function<TQvlFastaExporter(int32_t SitesPerSegment)> Segments;
  std::function<TQvlFastaExporter()> DomainsExport;
};

class TQvlOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TQvlOptionsDlg(QWidget* Owner = nullptr);
  ~TQvlOptionsDlg() override;

  // ---- Setters of the Tree Explorer ----
  void SetIsOphrix(bool Value);
  void SetNewickString(const std::string& Newick, int32_t NumTaxa);
  void SetNumTaxaInTargetClade(int32_t N);
  void SetActiveDataHasDomains(bool Value);
  void SetAlignmentLength(int32_t Sites);
  void SetDataType(const std::string& Name);  // "DNA", "Protein" or "unknown"
  void SetActiveAlignmentEnabled(bool Value);
  // The active data's facts through the setters above (none: only a folder).
  void SetActiveData(TQvlActiveData Data);
  const TQvlActiveData& ActiveData() const { return FData; }
  int32_t CladeSize = 0;
  int32_t NumTaxaInTree = 0;
  std::string TargetNodeName;
  const std::string& NewickText() const { return FNewickText; }

  TQvlOphrixChoices Choices() const;
  // Checks, then launches; a refusal is shown. True when the run started.
  bool LaunchActionExecute();
  // Starts the run; raises EZovaError with the reason (the window stays).
  void LaunchOphrix();
  // Starts a made thread; tests replace it to run the thread themselves.
  std::function<void(std::unique_ptr<TQvlLinkerThread> Thread, const std::vector<std::string>& Summary)> Starter;

  // ---- The general page and the web submission ----
  bool IsOphrix() const { return FIsOphrix; }
  TQvlSettings GeneralSettings() const;
  void ResetDefaultsActionExecute();
  // Opens the online documentation of Ophrix (a setting) in a browser tab
  // "QVL"; without the setting, says which one to fill.
  void HelpActionExecute();
  // The developer action's two pages: "Tree-based params" and "Response-based params".
  std::vector<std::pair<std::string, std::vector<std::string>>> DevActionPages() const;
  void DevActionExecute();
  // The checks before a submission; a failure is shown and focuses its input.
  bool ValidateTreeBasedOptions();
  bool ValidateResponseBasedOptions();
  // Checks, asks for the confirmation, builds the archive and posts it.
  // False when nothing was posted (refused, declined or failed before the post).
  bool LaunchQvlAnalysis(bool TreeBased);
  // What the user confirms before a job leaves; the e-mail may be corrected.
  struct TQvlSubmission {
    std::string Email;
    std::string Endpoint;
    std::vector<std::string> Files;  // every file that goes into the archive
  };
  // Asks the user (the confirmation window); true to post. Tests replace it.
  std::function<bool(TQvlSubmission& Submission)> ConfirmSubmission;
  // True while a job is being posted.
  bool Submitting() const { return FSubmitting; }
  void UpdateProgress(const std::string& Text);

  QStackedWidget* Pages = nullptr;
  QWidget* OphrixTab = nullptr;
  QWidget* TreeBasedTab = nullptr;
  QRadioButton* FixedSparsityParamsCheckbox = nullptr;
  QRadioButton* IntervalSparsityParamsCheckbox = nullptr;
  QDoubleSpinBox* LambdaSpinEdit = nullptr;
  QDoubleSpinBox* Lambda2SpinEdit = nullptr;
  QDoubleSpinBox* LambdaMinSpinEdit = nullptr;
  QDoubleSpinBox* LambdaMaxSpinEdit = nullptr;
  QDoubleSpinBox* LambdaStepSpinEdit = nullptr;
  QDoubleSpinBox* Lambda2MinSpinEdit = nullptr;
  QDoubleSpinBox* Lambda2MaxSpinEdit = nullptr;
  QDoubleSpinBox* Lambda2StepSpinEdit = nullptr;
  QLineEdit* FastaDirectoryEdit = nullptr;
  QComboBox* MethodCBox = nullptr;
  QCheckBox* SmartSamplingCheckbox = nullptr;
  QSpinBox* SmartSamplingSpinEdit = nullptr;
  QSpinBox* GeneDisplayLimitSpinEdit = nullptr;
  QDoubleSpinBox* GeneDisplayCutoffFloatSpinEdit = nullptr;
  QLineEdit* EmailEdit = nullptr;
  QLineEdit* NodeListFileEdit = nullptr;
  QLineEdit* GenePenaltiesFilenameEdit = nullptr;
  QLineEdit* SlepOptionsFilenameEdit = nullptr;
  QLineEdit* TreeFileEdit = nullptr;
  QLineEdit* ResponseFileEdit = nullptr;
  QWidget* TreeFileRow = nullptr;
  QWidget* ResponseFileRow = nullptr;
  QCheckBox* BilevelSparsityCheckbox = nullptr;
  QCheckBox* UnbalancedCheckbox = nullptr;
  QCheckBox* CrossValidationCheckbox = nullptr;
  QSpinBox* CrossValidationSpinEdit = nullptr;
  QPushButton* SubmitTreeBasedBtn = nullptr;
  QPushButton* SubmitResponseBasedBtn = nullptr;
  QWidget* ProgressPanel = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QTimer* Timer1 = nullptr;
  QAction* DevAction = nullptr;

  // ---- Controls ----
  QLineEdit* OphFastaDirectoryEdit = nullptr;
  QToolButton* OphFastaDirectoryBtn = nullptr;
  QRadioButton* UseGenesDomainsBtn = nullptr;
  QRadioButton* PartitionActiveDataBtn = nullptr;
  QSpinBox* NumSitesPerPartitionSpinEdit = nullptr;
  QRadioButton* UseFilesInDirectoryBtn = nullptr;
  QCheckBox* OphDnaCheckBox = nullptr;
  QCheckBox* OphProteinCheckBox = nullptr;
  QSpinBox* OphNumTaxaSpinEdit = nullptr;
  QSpinBox* OphNumGroupsSpinEdit = nullptr;
  QPushButton* ResetDefaultsBtn = nullptr;
  QPushButton* HelpBtn = nullptr;
  QPushButton* CloseBtn = nullptr;
  QPushButton* LaunchBtn = nullptr;
  QPlainTextEdit* ProgressMemo = nullptr;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;

 private:
  void BuildControls();
  QWidget* BuildOphrixPage();
  QWidget* BuildGeneralPage();
  void WireGeneralPage();
  void RestoreGeneralKept();
  void SaveGeneralKept() const;
  void FixedSparsityParamsCheckboxChange();
  void ShowPageForMode();
  // Sizes the window to the page shown, the other page not counting.
  void FitToPage();
  // Posts Archive (removed afterwards) to Endpoint on a worker; the reply is shown.
  void LaunchPostRequest(const std::string& Endpoint, const std::string& Archive, const std::string& Email);
  void OnPostRequestDone(const TQvlReply& Reply);
  bool FUpdating = false;
  bool FSubmitting = false;
  void WireControls();
  void RestoreKept();
  void SaveKept() const;
  void UseGenesDomainsBtnChange();
  void NumSitesPerPartitionEditingDone();
  void UpdateFastaDirectoryName(const std::string& Folder);
  bool FIsOphrix = false;
  bool FActiveDataHasDomains = false;
  int32_t FAlignmentLength = 0;
  int32_t FNumTaxaInTargetClade = 0;
  std::string FNewickText;
  std::string FFastaDir;
  TQvlActiveData FData;
};

// The open settings window; null when none.
TQvlOptionsDlg* QvlOptionsDlg();

}  // namespace zova
