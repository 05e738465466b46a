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
// window frees nothing of it), though clone sequences a run or a file hands
// over become the active data. Tree windows that show the clone tree or the
// tumour tree are watched, not owned: the window raises them again and
// forgets them when they close. Page-tree visibility comes from
// EnableDisableTreeNodes, the grid texts from the window rules.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform_qt/quit_asked_window.h"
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
class TTreeList;

class TTumivarMainForm : public QMainWindow, public ITumivarHost, public IQuitAskedWindow {
  Q_OBJECT
 public:
  explicit TTumivarMainForm(QWidget* Parent = nullptr);
  ~TTumivarMainForm() override;

  // ---- ITumivarHost ----
  const TTumorSampleProfileList* TumorSampleProfiles() const override { return FProfiles.get(); }
  std::string DataFileName() const override { return FDataFileName; }
  uint64_t DataVersion() const override { return FDataVersion; }
  TTumivarOptions ChosenOptions() const override;
  void TumivarResultsReady(std::unique_ptr<TTumivarResult> Result) override;

  // ---- IQuitAskedWindow: the results nobody saved ----
  bool AskForQuit() override { return CheckCloseActiveData(); }
  void CloseAfterQuitAnswers() override;

  // Loading; false with Msg on failure, and then the tables and results
  // held before stay as they were. A read-count or cancer-cell-fraction
  // table read whole replaces the previous one and its results.
  bool ParseTumorProfileFile(const std::string& FileName, std::string& Msg);
  bool ParseCcfFile(const std::string& FileName, std::string& Msg);
  bool ParseCnvFile(const std::string& FileName, std::string& Msg);
  // The menu commands: ask for a file (after offering to save results).
  void OpenReadCountsFile();
  void OpenCnvFile();
  std::string AskDataFileName();
  // Asks "Save Active Results?" when results exist; false on Cancel. Closing
  // the window asks it too, and Cancel keeps the window open.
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

  // Tree windows are made above this module: the application installs the
  // opener (a tree list in a new tree window; null when none was shown).
  // Without one the result display opens the tree and nothing is watched.
  using TTreeWindowOpener = std::function<QWidget*(std::unique_ptr<TTreeList> List, const std::string& Title)>;
  static void SetTreeWindowOpener(TTreeWindowOpener Opener);
  // Results the user chose to discard (or saved) go with their windows,
  // which are made above this module: the application installs how. A tree
  // window closes without its own question about saving (the user has just
  // answered this window's); ActiveExplorer names the Sequence Data
  // Explorer of the active data, null when there is none, which goes with
  // the clone sequences it was made for. Without hooks a tree window is
  // closed as the user would close it and no explorer is known.
  // MayReplaceActiveData is the main window's question before other data
  // replace the active set (true when they may); without it the window asks
  // the same through the dialogs.
  struct TResultWindowHooks {
    std::function<void(QWidget* Window)> DiscardTreeWindow;
    std::function<QWidget*()> ActiveExplorer;
    std::function<bool()> MayReplaceActiveData;
  };
  static void SetResultWindowHooks(TResultWindowHooks Hooks);
  // The Sequence Data Explorer made for the clone sequences, while it lives.
  QWidget* CloneSequencesExplorer() const { return FCloneSequencesExplorer.data(); }

  // The tree windows of the clone tree and of the tumour tree; a window
  // handed over replaces the one held before (which stays open).
  void SetCloneTreeViewer(QWidget* Viewer);
  void SetTumorTreeViewer(QWidget* Viewer);
  QWidget* CloneTreeViewer() const { return FCloneTreeViewer.data(); }
  QWidget* TumorTreeViewer() const { return FTumorTreeViewer.data(); }
  // The "Clone Tree" page: the watched window raised, else the run's tree
  // opened, else a message.
  void ShowCloneTree();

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
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void BuildLayout();
  void BuildPageTree();
  void TreeViewChange(QTreeWidgetItem* Node);
  void EnableDisableTreeNodes();
  void RefreshReadCountsGrid();
  void RefreshCnvGrid();
  bool LoadAlignmentAsActiveData(const std::string& Name);
  // True when this window's data may become the active set: none is
  // active, the active set is the one this window made, or the user agreed.
  bool MayReplaceActiveData() const;
  void NoteOwnActiveData(const std::string& Name);
  // The name the table's alignment takes as active data (the table's, as .zov).
  std::string AlignmentDataName() const;
  void ShowResultPages();
  TTumivarResult& EnsureResult();
  std::string AskResultFileName();
  // Opens List through the installed opener (else the result display) and
  // returns the window it made, if known.
  QWidget* OpenTreeWindow(std::unique_ptr<TTreeList> List, const std::string& Title);
  void LoadCloneSequencesAsActiveData();
  bool PromptUserForReadCoverage(double& Coverage);
  // A read-count table read whole, not yet shown.
  struct TStagedReadCounts {
    std::unique_ptr<TTumorSampleProfileList> Profiles;
    std::unique_ptr<TCancerCellFractionList> Ccf;
    double ReadCoverage = 0.0;
  };
  void InstallReadCounts(const std::string& FileName, TStagedReadCounts Staged);
  QTreeWidgetItem* Node(const char* Text) const;

  bool FIsClosing = false;
  // A quit has asked about the results already: closing asks nothing more.
  bool FQuitAnswered = false;
  uint64_t FDataVersion = 0;
  // The selected node changed since the mouse went down on the page tree.
  bool FSelectionChangedByPress = false;
  // The page tree's nodes by the key they were made with (the node texts
  // as first shown; "empty " for the copy-number file's node).
  std::map<std::string, QTreeWidgetItem*> FNodes;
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
  QPointer<QWidget> FCloneTreeViewer;
  QPointer<QWidget> FTumorTreeViewer;
  QPointer<QWidget> FCloneSequencesExplorer;
  // The active data set this window made last (compared, never read) and its name.
  const void* FOwnActiveData = nullptr;
  std::string FOwnActiveDataName;
};

}  // namespace zova
