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
// One window at a time (QvlOptionsDlg()); it frees itself when closed. The
// folder, the grid size and the character types are kept between runs.

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>

#include "links/qvl_input_preparers.h"
#include "links/qvl_options_rules.h"

class QCheckBox;
class QLineEdit;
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

 private:
  void BuildControls();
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
