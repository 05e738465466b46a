#pragma once
// TMutationExplorerForm: the window of the variant-diagnosis client. A gene
// search page (look a gene up, open its species alignment) and a predictions
// page (one row per diagnosed variant, with find, copy and export). Query
// files are checked, chunked and uploaded by workers; their results reach
// the window through the main-thread queue. Closing the window hides it;
// destroying it stops and joins every worker first.

#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "explorers/diagnose_query.h"
#include "mutation/mutation_records.h"
#include "mutation/predictions_table.h"
#include "mutation/query_file.h"
#include "mutation/service_workers.h"
#include "mutation/ui/mutation_detail_view.h"

class QAction;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;
class QToolBar;

namespace zova {

class TMutationDetailViewForm;
class TPredictionsModel;
class TQuenbySearchDlg;

class TMutationExplorerForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TMutationExplorerForm(QWidget* Owner = nullptr);
  ~TMutationExplorerForm() override;

  // ---- Queries ----
  // The dialog route: asks for a file, checks it whole, then queries it.
  void ImportQueryDataFileActionExecute();
  // Checks (line by line, while chunking) and queries FileName; the file is
  // deleted when the window is destroyed.
  void ImportDataQueryFileDirect(const std::string& FileName);
  // Dialog route without the dialog (the file chosen already).
  void ImportQueryFile(const std::string& FileName);
  int64_t NumMutations() const { return static_cast<int64_t>(FDiagnoses.size()); }
  const std::vector<TMutationDiagnosis>& Diagnoses() const { return FDiagnoses; }
  bool QueryRunning() const;

  // ---- Gene search ----
  void SearchBtnClick();
  void GeneSearchActionExecute();
  const std::vector<TGeneEntry>& GeneEntries() const { return FGeneEntries; }
  // The gene row's "Diagnose Variant" link.
  void DiagnoseGene(int32_t Row);

  // ---- Predictions ----
  void IncreasePrecision();
  void DecreasePrecision();
  int32_t Precision() const { return FPrecision; }
  void FindActionExecute();
  void FindNextActionExecute();
  // Find with Term as if typed in the find dialog.
  void FindTerm(const std::string& Term);
  void SelectAll();
  void CopyActionExecute();
  void ClearTableActionExecute();
  void ExportCsv(const std::string& FileName);
  void ExportExcel(const std::string& FileName);
  const TMutationDiagnosis* SelectedMutation() const;
  void FocusPredictionsCell(int32_t Row, int32_t Column);

  // ---- Window ----
  void UpdateActionList();
  void DisableActionsDuringQuery();
  void ReenableActionsAfterQuery();
  void UpdateStatusBar(const std::string& Text);
  std::string StatusText(int Panel) const;
  void ShowDetailView();
  QAction* Action(const std::string& Name) const;
  QTabWidget* PageControl() const { return FPages; }
  QLineEdit* SearchEdit() const { return FEdit1; }
  QTableView* PredictionsGrid() const { return FPredictionsGrid; }
  QTableWidget* GeneGrid() const { return FGeneGrid; }
  QProgressDialog* Progress() const { return FProgress; }
  TMutationDetailViewForm* DetailView() const { return FDetailView; }
  // Tests: the gene search gives up after Ms (20 s in use).
  void SetGeneSearchTimeout(int Ms);

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

 private:
  void CreateActions();
  void CreateMenusAndToolBar();
  QWidget* CreateGeneSearchPage();
  QWidget* CreatePredictionsPage();
  void PageControlChange();
  // Querying.
  bool CheckService(TMutationServiceSettings& Settings);
  void StartCaching(const std::string& FileName);
  void CachingCompleted(TChunkResult Result);
  void LaunchQueryThread();
  void QuenbyThreadDone();
  void DownloadErrorNotify(const std::string& Message);
  void AppendReply(std::vector<std::string> Lines);
  void ProgressCancelled();
  void StopProgress();
  void QueryFinished(const std::string& Status);
  std::string RunFolder();
  // Gene search.
  void StartGeneSearchTimers();
  void StopGeneSearchTimers();
  void GeneSearchTimerTimer();
  void GeneSearchTimeOutTimerTimer();
  void UpdateGeneSearchView(const TTarselSearchResult& Result);
  void ErrorMsgCallback(const std::string& Message);
  void ClearGeneGrid();
  void SetDisplayingCount(int64_t Count, const char* Word);
  void RowsChanged();

  std::map<std::string, QAction*> FActions;
  QTabWidget* FPages = nullptr;
  QWidget* FGeneSearchPage = nullptr;
  QWidget* FPredictionDataPage = nullptr;
  QLineEdit* FEdit1 = nullptr;
  QPushButton* FSearchBtn = nullptr;
  QTableWidget* FGeneGrid = nullptr;
  QTableView* FPredictionsGrid = nullptr;
  TPredictionsModel* FModel = nullptr;
  QToolBar* FToolBar = nullptr;
  QLabel* FStatus0 = nullptr;
  QLabel* FStatus1 = nullptr;
  QProgressDialog* FProgress = nullptr;
  QTimer* FGeneSearchTimer = nullptr;
  QTimer* FGeneSearchTimeoutTimer = nullptr;
  TQuenbySearchDlg* FSearchDialog = nullptr;
  QPointer<TMutationDetailViewForm> FDetailView;

  std::vector<TMutationDiagnosis> FDiagnoses;
  std::vector<TGeneEntry> FGeneEntries;
  std::vector<std::string> FQueryChunks;
  std::vector<std::string> FTempFiles;
  std::string FQueryFileName;
  std::string FRunFolder;
  int32_t FNumQueryParts = 0;
  int32_t FNumPartsReceived = 0;
  int32_t FNumRepliesShown = 0;
  bool FReportNextError = true;
  bool FFollowSelection = true;
  bool FQueryActive = false;
  int32_t FPrecision = 2;
  TFindState FFind;

  TMutationServiceSettings FSettings;
  TMutationServiceState FState;
  std::atomic<bool> FCachingCancelled{false};
  TWorkerThread FCacheThread;
  TWorkerThread FQuenbyThread;
  TWorkerThread FGeneSearchThread;
};

// The main window's single explorer: created on demand (owner: Owner).
TMutationExplorerForm* MutationExplorerForm(QWidget* Owner, bool Create);

// Hands query files of the Sequence Data Explorer to the explorer; install
// with SetMutationDiagnosisClient.
class TMutationDiagnosisClient : public IMutationDiagnosisClient {
 public:
  explicit TMutationDiagnosisClient(QWidget* Owner) : FOwner(Owner) {}
  void ImportDataQueryFileDirect(const std::string& FileName) override;

 private:
  QPointer<QWidget> FOwner;
};

}  // namespace zova
