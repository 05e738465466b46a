#pragma once
// TTumivarMainForm: the window of the tumour clone tool. It loads read
// counts (or cancer-cell fractions turned into read counts) and copy
// numbers, shows them in owner-drawn grids, starts the tumour-tree and the
// clone analyses from its page tree, and keeps the results the clone
// analysis hands back (clones, sequences, frequencies, the clone tree).
//
// The window is the clone analysis's host (ITumivarHost) and installs the
// options dialog's prompt while it is open. It owns its tables and results
// only; the program's active data set stays the main window's (closing this
// window frees nothing of it). Page-tree visibility comes from
// EnableDisableTreeNodes, the grid texts from the window rules.

#include <QMainWindow>
#include <functional>
#include <memory>

#include "tumour/clone_frequencies.h"
#include "tumour/tumivar_host.h"
#include "tumour/tumivar_inference.h"
#include "tumour/tumivar_options.h"
#include "tumour/tumor_sample_profile.h"

class QAction;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zova {

class TTumivarOptionsDlg;
class TTumourGridDelegate;
class TTumourGridModel;

class TTumivarMainForm : public QMainWindow, public ITumivarHost {
  Q_OBJECT
 public:
  explicit TTumivarMainForm(QWidget* Parent = nullptr);
  ~TTumivarMainForm() override;

  // ---- ITumivarHost ----
  const TTumorSampleProfileList* TumorSampleProfiles() const override { return FProfiles.get(); }
  std::string DataFileName() const override { return FDataFileName; }
  TTumivarOptions ChosenOptions() const override;
  void TumivarResultsReady(std::unique_ptr<TTumivarResult> Result) override;

  // Loading; false with Msg on failure (the data held before stay, but a
  // read-count file clears the previous data first).
  bool ParseTumorProfileFile(const std::string& FileName, std::string& Msg);
  bool ParseCcfFile(const std::string& FileName, std::string& Msg);
  bool ParseCnvFile(const std::string& FileName, std::string& Msg);
  // The menu commands: ask for a file (after offering to save results).
  void OpenReadCountsFile();
  void OpenCnvFile();
  std::string AskDataFileName();
  // Asks "Save Active Results?" when results exist; false on Cancel.
  bool CheckCloseActiveData();
  void ClearPreviousResults();
  void ClearProfileData();
  void SetShowCounts(bool Value);
  void ToggleMagnitudeBars();
  void InferClones();
  void BuildTumorTree();
  bool HasCnvData() const { return FCnv && FCnv->GetCount() > 0; }
  bool HasCcfData() const { return FCcf && FCcf->Count() > 0; }
  double ReadCoverage() const { return FReadCoverage; }
  const TTumivarResult* Results() const { return FResult.get(); }

  // Opens the allele-frequency view of clone frequencies (tumours as
  // populations, clones as alleles); installed by the application, whose
  // explorer lives above this module. Without it the window's own table shows.
  using TCloneCompositionViewer = std::function<void(TCloneAlleleFreqData Data, const std::string& SourceFile)>;
  static void SetCloneCompositionViewer(TCloneCompositionViewer Viewer);
  void ShowClonalComposition();

  // Result files of an earlier clone analysis read back into the window
  // (File menu). Each shows its own failure in a message box and keeps
  // what the window held.
  void ShowCloneTrees(const std::string& FileName);
  void ShowCloneFrequencies(const std::string& FileName);
  void ShowCloneSequences(const std::string& FileName);
  void ShowPValues(const std::string& FileName);

  QTreeWidget* TreeView = nullptr;
  QTabWidget* DataPageControl = nullptr;
  QTableView* ReadCountsGrid = nullptr;
  QTableView* CnvDrawGrid = nullptr;
  QPlainTextEdit* CcfTextEditor = nullptr;
  QPlainTextEdit* CloneSequencesView = nullptr;
  QTableWidget* CloneFrequenciesView = nullptr;
  QAction* ToggleMagnitudeBarsAction = nullptr;
  QAction* ReadCountsFileItem = nullptr;
  QAction* CnvFileItem = nullptr;
  QAction* CloneTreeFileItem = nullptr;
  QAction* CloneFrequenciesFileItem = nullptr;
  QAction* CloneSequencesFileItem = nullptr;
  QAction* PValuesFileItem = nullptr;

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  void BuildLayout();
  void BuildPageTree();
  void TreeViewChange(QTreeWidgetItem* Node);
  void EnableDisableTreeNodes();
  void RefreshReadCountsGrid();
  void RefreshCnvGrid();
  bool LoadAlignmentAsActiveData(const std::string& Name);
  void ShowResultPages();
  TTumivarResult& EnsureResult();
  std::string AskResultFileName();
  void ShowCloneTree();
  bool PromptUserForReadCoverage(double& Coverage);
  QTreeWidgetItem* Node(const char* Text) const;

  bool FIsClosing = false;
  std::unique_ptr<TTumorSampleProfileList> FProfiles;
  std::unique_ptr<TCnvProfileList> FCnv;
  std::unique_ptr<TCancerCellFractionList> FCcf;
  std::unique_ptr<TTumivarResult> FResult;
  std::string FDataFileName, FCnvFileName, FTSPFileName;
  double FReadCoverage = 0.0;
  TTumourGridModel* FReadCountsModel = nullptr;
  TTumourGridModel* FCnvModel = nullptr;
  TTumourGridDelegate* FReadCountsRenderer = nullptr;
  std::unique_ptr<TTumivarOptionsDlg> FOptionsDlg;
  ITumivarHost* FPreviousHost = nullptr;
};

}  // namespace zova
