/*
 * Runs the variant-diagnosis window, with gene search on one page and a growing table of
 * predictions on the other. StartCaching splits a query file into chunk files on one worker,
 * LaunchQueryThread sends them on a second, and QuenbyThreadDone turns the collected replies into
 * rows of FDiagnoses. A gene search has a third worker, whose result a timer polls from FState.
 * Workers report through FState or QueueOnMainThread, so rows and widgets change on the main
 * thread. FQueryActive keeps the actions off for the length of a query.
 */
#include "mutation/ui/mutation_explorer_form.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_list.h"
#include "common/version.h"
#include "common/zova_consts.h"
#include "mutation/prediction_reply.h"
#include "mutation/ui/mutation_detail_view.h"
#include "mutation/ui/mutation_dialogs.h"
#include "platform/dialogs.h"
#include "platform/document_opener.h"
#include "platform/file_dialogs.h"
#include "platform/main_thread.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/stay_in_front.h"
#include "platform_qt/window_placement.h"
#include "table_writer/excel_write.h"

namespace zova {

namespace {

// The pointer turns null by itself when the window is deleted, so the next request for the
// explorer builds a new one instead of using a dead one.
QPointer<TMutationExplorerForm>& TheExplorer() {
  static QPointer<TMutationExplorerForm> w;
  return w;
}

}  // namespace

// The predictions grid's model: one row per variant, texts as the table rules give them.
class TPredictionsModel : public QAbstractTableModel {
 public:
  // Keeps references to the form's rows and precision, not copies. Both must outlive the model,
  // and after a change to either the form has to call Reset for the view to follow.
  TPredictionsModel(const std::vector<TMutationDiagnosis>& Rows, const int32_t& Precision, QObject* Parent)
      : QAbstractTableModel(Parent), FRows(Rows), FPrecision(Precision) {}
  int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(FRows.size()); }
  // The table rules number their columns from 0, but the grid leaves column 0 out. Model column 0
  // therefore shows table column 1, which is why data and headerData add 1.
  int columnCount(const QModelIndex& = {}) const override { return PredictionsColumnCount - 1; }
  QVariant data(const QModelIndex& I, int Role) const override {
    if (!I.isValid() || I.row() >= rowCount()) return {};
    const int32_t column = I.column() + 1;
    if (Role == Qt::DisplayRole)
      return ToQString(PredictionsCellText(FRows[static_cast<size_t>(I.row())], column, FPrecision));
    if (Role == Qt::TextAlignmentRole) {
      const TCellAlign a = PredictionsAlignment(column);
      return int((a == TCellAlign::Left    ? Qt::AlignLeft
                  : a == TCellAlign::Right ? Qt::AlignRight
                                           : Qt::AlignHCenter) |
                 Qt::AlignVCenter);
    }
    // Row 0 gives 1 % 2 = 1 and gets the darker grey, row 1 the lighter one, and so on in turn.
    if (Role == Qt::BackgroundRole) return (I.row() + 1) % 2 ? QColor(233, 233, 233) : QColor(248, 248, 247);
    return {};
  }
  QVariant headerData(int Section, Qt::Orientation O, int Role) const override {
    if (Role != Qt::DisplayRole) return {};
    if (O == Qt::Horizontal) return ToQString(PredictionsHeader(Section + 1));
    return {};
  }
  // Tells the view that everything may have changed. A reset also drops the current cell and the
  // selection, so callers that want a row in focus set it afterwards.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const std::vector<TMutationDiagnosis>& FRows;
  const int32_t& FPrecision;
};

// Returns the one explorer window. With Create false the result is null when none exists, and
// Owner matters only in the call that creates it.
TMutationExplorerForm* MutationExplorerForm(QWidget* Owner, bool Create) {
  if (!TheExplorer() && Create) {
    // A window of its own, not a tool kept over the main window: a click on
    // the main window brings that window to the front, tool bar and all. It
    // opens below the main window's tool bar and goes with the main window.
    auto* explorer = new TMutationExplorerForm(nullptr);
    TheExplorer() = explorer;
    if (Owner) {
      // The explorer is also the context object of this connection, so if it is deleted first the
      // connection goes with it and nothing is deleted twice.
      QObject::connect(Owner, &QObject::destroyed, explorer, [explorer] { delete explorer; });
      KeepClearOfOwnerBars(*explorer, Owner);
    }
  }
  return TheExplorer();
}

void TMutationDiagnosisClient::ImportDataQueryFileDirect(const std::string& FileName) {
  MutationExplorerForm(FOwner, true)->ImportDataQueryFileDirect(FileName);
}

// ---- Creation and destruction ----

TMutationExplorerForm::TMutationExplorerForm(QWidget* Owner) : QMainWindow(Owner) {
  setObjectName("MutationExplorerForm");
  setWindowTitle("Mutation Explorer");
  SetHelpPage(this, 3096, "Mutation_Explorer.htm");
  resize(1019, 664);
  // The actions come first because the menus and the tool bar look them up by name, and Action
  // throws for a name that is not there yet.
  CreateActions();
  FPages = new QTabWidget;
  FPages->setObjectName("PageControl");
  FGeneSearchPage = CreateGeneSearchPage();
  FPredictionDataPage = CreatePredictionsPage();
  FPages->addTab(FGeneSearchPage, "Gene Search");
  FPages->addTab(FPredictionDataPage, "Predictions");
  setCentralWidget(FPages);
  CreateMenusAndToolBar();
  FStatus0 = new QLabel;
  FStatus0->setMinimumWidth(400);
  FStatus1 = new QLabel("Displaying 0 Predictions");
  statusBar()->addWidget(FStatus0);
  statusBar()->addWidget(FStatus1);
  UpdateStatusBar("Idle");
  FProgress = new QProgressDialog(this);
  FProgress->setObjectName("ProgressForm");
  FProgress->setWindowTitle("Mutation Explorer");
  // Without these two settings the dialog would reset and close itself on reaching its maximum.
  // Here StopProgress decides when it goes.
  FProgress->setAutoClose(false);
  FProgress->setAutoReset(false);
  FProgress->setMinimumDuration(0);
  FProgress->reset();
  FProgress->hide();
  connect(FProgress, &QProgressDialog::canceled, this, &TMutationExplorerForm::ProgressCancelled);
  FSearchDialog = new TQuenbySearchDlg(this);
  FGeneSearchTimer = new QTimer(this);
  FGeneSearchTimer->setInterval(250);
  connect(FGeneSearchTimer, &QTimer::timeout, this, &TMutationExplorerForm::GeneSearchTimerTimer);
  FGeneSearchTimeoutTimer = new QTimer(this);
  // The constant is in seconds and the timer takes milliseconds. The timer is single-shot, so one
  // search times out at most once.
  FGeneSearchTimeoutTimer->setInterval(static_cast<int>(GeneSearchTimeoutSeconds * 1000));
  FGeneSearchTimeoutTimer->setSingleShot(true);
  connect(FGeneSearchTimeoutTimer, &QTimer::timeout, this, &TMutationExplorerForm::GeneSearchTimeOutTimerTimer);
  FDetailView = new TMutationDetailViewForm(this);
  FDetailView->OnAlignmentOpened = [this] { UpdateActionList(); };
  FDetailView->SetPrecision(FPrecision);
  FDetailView->move(geometry().left() + width() + 10, 20);
  FDetailView->hide();
  // Connected only now, because adding the first tab already emits currentChanged, and the handler
  // uses the status labels and actions that are built after the tabs.
  connect(FPages, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
  FPages->setCurrentIndex(0);
  UpdateActionList();
  RestoreWindowGeometry(*this, "TMutationExplorerForm");
  AddWindowToTray(this);
}

TTrayWindowFacts TMutationExplorerForm::TrayFacts() const {
  TTrayWindowFacts f;
  f.ClassName = "TMutationExplorerForm";
  f.Count1 = NumMutations();
  return f;
}

// The workers reach FState and FCachingCancelled through a plain this pointer, so all three must
// be joined while these members exist. The flags are raised first to keep the joins short. Files
// are deleted last, when no worker can still be reading or writing them.
TMutationExplorerForm::~TMutationExplorerForm() {
  // Stop every worker before the state they share goes.
  FCachingCancelled.store(true);
  FState.CancelUpload();
  FState.CancelGeneSearch();
  FCacheThread.Join();
  FQuenbyThread.Join();
  FGeneSearchThread.Join();
  DeleteFiles(FTempFiles);
  if (!FRunFolder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(FRunFolder, ec);
  }
}

// Closing only hides the window, whether it comes from the title bar or the Quit action. Rows,
// settings and a running query stay, and the next request for the explorer gets the same window.
void TMutationExplorerForm::closeEvent(QCloseEvent* Event) {
  Event->ignore();
  hide();
}

// The geometry is saved here rather than on destruction, since closing ends in hiding. The detail
// view is a window of its own and has to be hidden explicitly.
void TMutationExplorerForm::hideEvent(QHideEvent* Event) {
  QMainWindow::hideEvent(Event);
  SaveWindowGeometry(*this, "TMutationExplorerForm");
  if (FDetailView) FDetailView->hide();
}

void TMutationExplorerForm::CreateActions() {
  // A table of names, captions, hints, shortcuts and handlers. The name is the key in FActions, so
  // the menus, the tool bar and the enabling code depend on its exact spelling. Actions with an
  // empty handler do their work through connections made further down or are checkable toggles.
  const struct {
    const char* Name;
    const char* Caption;
    const char* Hint;
    QKeySequence Key;
    std::function<void()> Run;
  } actions[] = {
      {"ImportQueryDataFileAction",
       "&Import Query Data From File",
       "Import query mutation data from a text file",
       {},
       [this] { ImportQueryDataFileActionExecute(); }},
      {"GeneSearchAction",
       "&Search for a Gene",
       "Display the gene search form",
       {},
       [this] { GeneSearchActionExecute(); }},
      {"ExportExcelAction",
       "Export Table to &Excel File",
       "Export all records to an Excel file",
       {},
       [this] {
         if (FDiagnoses.empty()) {
           Dialogs().ShowMessage("Oops! There is no data yet to export");
           return;
         }
         TFileDialogOptions o;
         o.Filter = "Excel files (*.xls *.xlsx);;All files (*.*)";
         o.DefaultExt = "xlsx";
         o.OverwritePrompt = true;
         const std::string f = FileDialogs().SaveFileName(o);
         if (!f.empty()) ExportExcel(f);
       }},
      {"ExportCsvAction",
       "Export Table to a CSV File",
       "Export all records to a CSV file",
       {},
       [this] {
         TFileDialogOptions o;
         o.Filter = "CSV files (*.csv);;All files (*.*)";
         o.DefaultExt = "csv";
         o.OverwritePrompt = true;
         const std::string f = FileDialogs().SaveFileName(o);
         if (!f.empty()) ExportCsv(f);
       }},
      {"QuitAction", "&Quit", "Quit the mutation diagnosis", {}, [this] { close(); }},
      {"CopyAction", "&Copy to Clipboard", "Copy selected data to the clipboard", QKeySequence::Copy,
       [this] { CopyActionExecute(); }},
      {"SelectAllAction", "Select &All", "Select all data in the grid", QKeySequence::SelectAll,
       [this] { SelectAll(); }},
      {"ClearTableAction", "&Clear Table", "Clear all data from the table", {}, [this] { ClearTableActionExecute(); }},
      {"ShowDetailViewAction",
       "Show &Details View",
       "Display the detail view window",
       {},
       [this] { ShowDetailView(); }},
      {"ShowSDEAction",
       "Sequence Data &Explorer",
       "Display the Sequence Data Explorer if a sequence alignment has been activated",
       {},
       [] {}},
      {"IncreasePrecisionAction",
       "&Increase Precision",
       "Increase the number of decimals displayed",
       {},
       [this] { IncreasePrecision(); }},
      {"DecreasePrecisionAction",
       "&Decrease Precision",
       "Decrease the number of decimals displayed",
       {},
       [this] { DecreasePrecision(); }},
      {"BestFitColsAction",
       "&Resize Columns to Best-fit",
       "Resize all columns for best fit",
       {},
       [this] { FPredictionsGrid->resizeColumnsToContents(); }},
      {"FindAction", "&Find...", "Search by keyword", QKeySequence::Find, [this] { FindActionExecute(); }},
      {"FindNextAction", "Find &Next", "Find the next item matching the current search query keyword",
       QKeySequence(Qt::Key_F3), [this] { FindNextActionExecute(); }},
      {"ToggleDetailsOnTopAction",
       "&Keep Detail View On Top",
       "Toggle between keeping the detail view always on top or not",
       {},
       [] {}},
      {"ShowToolbarAction", "&Show Toolbar", "Toggle the display of the toolbar", {}, [] {}},
      {"HelpAction",
       "&Contents",
       "Display user documentation",
       {},
       [] { Dialogs().ShowContextSensitiveHelp("Mutation_Explorer.htm"); }},
      {"AboutAction",
       "&About",
       "Display the about window",
       {},
       [] {
         Dialogs().ShowMessage("ZOVA-MD, the variant-diagnosis client of " + VER_ZOVA_CAPTION(),
                               "About ZOVA-MD (Build#: " + VER_ZOVA_BUILD() + ")");
       }},
      {"AskAssistantAction",
       "Ask &ZOVA Assistant",
       "Ask the ZOVA assistant",
       {},
       [] { DocumentOpener().OpenUrl(ZovaAssistantUrl); }},
  };
  for (const auto& a : actions) {
    auto* act = new QAction(a.Caption, this);
    act->setObjectName(a.Name);
    act->setToolTip(a.Hint);
    act->setStatusTip(a.Hint);
    if (!a.Key.isEmpty()) act->setShortcut(a.Key);
    connect(act, &QAction::triggered, this, a.Run);
    FActions[a.Name] = act;
    // Adding the action to the window itself keeps its shortcut working while the tool bar is
    // hidden.
    addAction(act);
  }
  QAction* onTop = Action("ToggleDetailsOnTopAction");
  onTop->setCheckable(true);
  connect(onTop, &QAction::toggled, this, [this](bool On) {
    if (!FDetailView) return;
    SetStayInFront(*FDetailView, On);
    if (!On) raise();
  });
  QAction* toolbar = Action("ShowToolbarAction");
  toolbar->setCheckable(true);
  // Checked before the handler is connected. The tool bar does not exist at this point, and a
  // toggled signal would reach for it.
  toolbar->setChecked(true);
  connect(toolbar, &QAction::toggled, this, [this](bool On) { FToolBar->setVisible(On); });
  connect(Action("ShowSDEAction"), &QAction::triggered, this, [] {
    // The hooks are looked up at each trigger, so hooks installed after this window was built are
    // used too. Nothing happens unless a data set is active.
    if (MutationAlignmentHooks().HasActiveData && MutationAlignmentHooks().HasActiveData() &&
        MutationAlignmentHooks().OpenAlignment)
      MutationAlignmentHooks().OpenAlignment("", "", "", -1);
  });
}

// Throws on an unknown name, so a misspelt entry in one of the name lists stops with that name in
// the message instead of going on with a null pointer.
QAction* TMutationExplorerForm::Action(const std::string& Name) const {
  const auto it = FActions.find(Name);
  if (it == FActions.end()) throw EZovaError("No action " + Name);
  return it->second;
}

void TMutationExplorerForm::CreateMenusAndToolBar() {
  // Names are looked up in FActions, and "-" stands for a separator. The same QAction appears in
  // several menus and on the tool bar, so enabling it once changes it everywhere.
  auto menu = [this](const char* Title, std::initializer_list<const char*> Names) {
    QMenu* m = menuBar()->addMenu(Title);
    for (const char* n : Names) {
      if (std::string(n) == "-")
        m->addSeparator();
      else
        m->addAction(Action(n));
    }
    return m;
  };
  menu("&File",
       {"ImportQueryDataFileAction", "GeneSearchAction", "ExportExcelAction", "ExportCsvAction", "-", "QuitAction"});
  menu("&Edit ", {"CopyAction", "SelectAllAction", "ClearTableAction"});
  menu("&View", {"GeneSearchAction", "ShowDetailViewAction", "ShowSDEAction"});
  menu("&Format", {"IncreasePrecisionAction", "DecreasePrecisionAction", "BestFitColsAction"});
  menu("&Search", {"FindAction", "FindNextAction"});
  menu("&Options", {"ToggleDetailsOnTopAction", "ShowToolbarAction"});
  menuBar()->addMenu("&Windows")->setObjectName("WindowsMenuItem");
  menu("&Help ", {"HelpAction", "AboutAction", "AskAssistantAction"});
  FToolBar = addToolBar("ToolBar1");
  FToolBar->setObjectName("ToolBar1");
  FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const char* n : {"ImportQueryDataFileAction",
                        "ExportExcelAction",
                        "ExportCsvAction",
                        "-",
                        "CopyAction",
                        "SelectAllAction",
                        "-",
                        "IncreasePrecisionAction",
                        "DecreasePrecisionAction",
                        "ClearTableAction",
                        "BestFitColsAction",
                        "-",
                        "FindAction",
                        "FindNextAction",
                        "-",
                        "GeneSearchAction",
                        "HelpAction",
                        "-",
                        "ToggleDetailsOnTopAction",
                        "ShowDetailViewAction"}) {
    if (std::string(n) == "-")
      FToolBar->addSeparator();
    else
      FToolBar->addAction(Action(n));
  }
}

QWidget* TMutationExplorerForm::CreateGeneSearchPage() {
  auto* page = new QWidget;
  page->setObjectName("GeneSearchPage");
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel("Search By  Gene Name, Gene  Product, or RefSeq ID ( mRNA ID or  Peptide ID) "));
  auto* row = new QHBoxLayout;
  FEdit1 = new QLineEdit;
  FEdit1->setObjectName("Edit1");
  FEdit1->setFixedWidth(520);
  row->addWidget(FEdit1);
  FSearchBtn = new QPushButton("&Search");
  FSearchBtn->setObjectName("SearchBtn");
  FSearchBtn->setDefault(true);
  row->addWidget(FSearchBtn);
  row->addStretch();
  layout->addLayout(row);
  connect(FSearchBtn, &QPushButton::clicked, this, &TMutationExplorerForm::SearchBtnClick);
  connect(FEdit1, &QLineEdit::returnPressed, this, &TMutationExplorerForm::SearchBtnClick);
  FGeneGrid = new QTableWidget(0, 5);
  FGeneGrid->setObjectName("GeneSearchDrawGrid");
  FGeneGrid->setHorizontalHeaderLabels({"Gene Name", "Peptide ID", "Gene Product", "", ""});
  FGeneGrid->verticalHeader()->hide();
  FGeneGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGeneGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FGeneGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGeneGrid->horizontalHeader()->setStretchLastSection(true);
  // Column 3 holds the "Diagnose Variant" text that is drawn like a link; clicks in other columns
  // only select the row.
  connect(FGeneGrid, &QTableWidget::cellClicked, this, [this](int Row, int Column) {
    if (Column == 3) DiagnoseGene(Row);
  });
  layout->addWidget(FGeneGrid);
  return page;
}

QWidget* TMutationExplorerForm::CreatePredictionsPage() {
  auto* page = new QWidget;
  page->setObjectName("PredictionDataPage");
  auto* layout = new QVBoxLayout(page);
  // The model is bound to the members themselves, so rows added to FDiagnoses need no second copy
  // for display.
  FModel = new TPredictionsModel(FDiagnoses, FPrecision, this);
  FPredictionsGrid = new QTableView;
  FPredictionsGrid->setObjectName("PredictionsDrawGrid");
  FPredictionsGrid->setModel(FModel);
  FPredictionsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  FPredictionsGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  FPredictionsGrid->verticalHeader()->setDefaultSectionSize(22);
  FPredictionsGrid->setStyleSheet(
      "QTableView { selection-background-color: rgb(23, 133, 166); selection-color: white; }");
  // The selection model exists only once setModel has run, and another setModel would replace it
  // and lose this connection. FFollowSelection is lowered while the table is being cleared, so the
  // detail view is not updated from rows that are going away.
  connect(FPredictionsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    if (FFollowSelection && FDetailView) FDetailView->UpdateDetailView(SelectedMutation());
    UpdateActionList();
  });
  connect(FPredictionsGrid, &QTableView::doubleClicked, this, [this] { ShowDetailView(); });
  layout->addWidget(FPredictionsGrid);
  return page;
}

// ---- Status and actions ----

void TMutationExplorerForm::UpdateStatusBar(const std::string& Text) { FStatus0->setText(ToQString("  " + Text)); }

std::string TMutationExplorerForm::StatusText(int Panel) const {
  return (Panel == 0 ? FStatus0 : FStatus1)->text().toStdString();
}

// Word brings its own leading space: 12 with " prediction(s)" reads "Displaying 12 prediction(s)"
// followed by padding.
void TMutationExplorerForm::SetDisplayingCount(int64_t Count, const char* Word) {
  FStatus1->setText(ToQString("Displaying " + std::to_string(Count) + Word + "   "));
}

void TMutationExplorerForm::PageControlChange() {
  if (FPages->currentIndex() == 1) {
    SetDisplayingCount(NumMutations(), " prediction(s)");
  } else {
    if (isVisible()) FEdit1->setFocus();
    SetDisplayingCount(static_cast<int64_t>(FGeneEntries.size()), " query result(s)");
  }
  UpdateActionList();
}

void TMutationExplorerForm::UpdateActionList() {
  // During a query the actions stay as DisableActionsDuringQuery left them, even when the user
  // changes the page or the selection. The refresh comes with ReenableActionsAfterQuery.
  if (FQueryActive) return;
  const bool predictions = FPages->currentIndex() == 1;
  for (const char* n : {"DecreasePrecisionAction", "IncreasePrecisionAction", "ImportQueryDataFileAction",
                        "ToggleDetailsOnTopAction", "ShowToolbarAction", "ShowDetailViewAction"})
    Action(n)->setEnabled(true);
  // Overrides the blanket enabling above at the ends of the range: at precision 0 only increasing
  // is offered, at MaxPrecision only decreasing.
  Action("IncreasePrecisionAction")->setEnabled(FPrecision < MaxPrecision);
  Action("DecreasePrecisionAction")->setEnabled(FPrecision > 0);
  for (const char* n : {"ExportExcelAction", "ExportCsvAction", "FindAction", "FindNextAction", "ClearTableAction",
                        "BestFitColsAction", "SelectAllAction"})
    Action(n)->setEnabled(predictions);
  Action("CopyAction")->setEnabled(predictions && FPredictionsGrid->selectionModel()->hasSelection());
  const auto& hooks = MutationAlignmentHooks();
  Action("ShowSDEAction")
      ->setEnabled(FDetailView && ((hooks.HasActiveData && hooks.HasActiveData()) || FDetailView->HasAlignment()));
}

void TMutationExplorerForm::DisableActionsDuringQuery() {
  FQueryActive = true;
  for (const char* n :
       {"DecreasePrecisionAction", "IncreasePrecisionAction", "ExportExcelAction", "ExportCsvAction",
        "ClearTableAction", "ImportQueryDataFileAction", "GeneSearchAction", "BestFitColsAction", "SelectAllAction"})
    Action(n)->setEnabled(false);
}

void TMutationExplorerForm::ReenableActionsAfterQuery() {
  // The flag has to be cleared first, or UpdateActionList would return at once. The gene search
  // action is enabled by hand because UpdateActionList does not handle it.
  FQueryActive = false;
  Action("GeneSearchAction")->setEnabled(true);
  UpdateActionList();
}

// The two threads alone would not do. Between the end of caching and the start of the upload
// neither runs, and FQueryActive covers that gap until the query has been wound up.
bool TMutationExplorerForm::QueryRunning() const {
  return FCacheThread.Running() || FQuenbyThread.Running() || FQueryActive;
}

void TMutationExplorerForm::ShowDetailView() {
  if (!FDetailView) {
    FDetailView = new TMutationDetailViewForm(this);
    FDetailView->OnAlignmentOpened = [this] { UpdateActionList(); };
  }
  // Passes null when no row is current, which makes the detail view show its labels without
  // values.
  FDetailView->UpdateDetailView(SelectedMutation());
  FDetailView->setWindowState(FDetailView->windowState() & ~Qt::WindowMinimized);
  FDetailView->show();
}

void TMutationExplorerForm::SetGeneSearchTimeout(int Ms) { FGeneSearchTimeoutTimer->setInterval(Ms); }

// ---- Querying ----

bool TMutationExplorerForm::CheckService(TMutationServiceSettings& Settings) {
  // Settings is filled in even when the result is false. CheckedBaseUrl serves as the test: it
  // throws for an address that cannot be used, and the user is told here, so callers simply
  // return.
  Settings = MutationServiceSettings();
  try {
    CheckedBaseUrl(Settings);
    return true;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not use the variant-diagnosis service"));
    UpdateStatusBar("Idle");
    return false;
  }
}

// Makes the folder on first need and returns the same one for later queries; the destructor
// removes it with its contents. The path ends in a slash so that file names can be appended
// directly.
std::string TMutationExplorerForm::RunFolder() {
  if (FRunFolder.empty()) {
    std::string folder = GetTemp() + "zova-md-XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs the writable buffer of the
    // string, which holds the real name afterwards.
    if (!mkdtemp(folder.data())) throw EFileError("Cannot make a temporary folder in " + GetTemp());
    FRunFolder = folder + "/";
  }
  return FRunFolder;
}

void TMutationExplorerForm::ImportQueryDataFileActionExecute() {
  TFileDialogOptions o;
  o.Title = "Please select a text file with coordinate info";
  o.Filter = "Text files (*.txt);;All files (*)";
  const std::string file = FileDialogs().OpenFileName(o);
  if (!file.empty()) ImportQueryFile(file);
}

void TMutationExplorerForm::ImportQueryFile(const std::string& FileName) {
  FNumPartsReceived = 0;
  try {
    // Stops at the first malformed line, before any worker starts or any action is switched off.
    // CachingCompleted deals with the bad lines that the chunking itself reports.
    if (const auto bad = FirstInvalidQueryLine(FileName)) {
      ShowQuenbyMessages(this, InvalidQueryLineMessage(*bad));
      return;
    }
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when processing the input data file: ") +
                          UserErrorText(e));
    return;
  }
  StartCaching(FileName);
}

void TMutationExplorerForm::ImportDataQueryFileDirect(const std::string& FileName) {
  // The file passes into this form's hands and is deleted in the destructor, even if the query is
  // refused, so callers must pass a copy they can spare. The early line check of ImportQueryFile
  // is skipped on this path.
  FTempFiles.push_back(FileName);
  StartCaching(FileName);
}

// Starts the first half of a query: the worker cuts the file into chunk files and hands the
// outcome to CachingCompleted. A second query is refused while one runs, because the chunk list,
// the counters and the upload state exist only once.
void TMutationExplorerForm::StartCaching(const std::string& FileName) {
  if (QueryRunning()) {
    Dialogs().ShowMessage("A query is still running; wait for it to finish or cancel it first.");
    return;
  }
  if (!CheckService(FSettings)) return;
  try {
    DisableActionsDuringQuery();
    FQueryFileName = FileName;
    FNumPartsReceived = 0;
    if (FDetailView) FDetailView->SetActionsEnabled(false);
    // A cancel from an earlier query leaves this flag set, so it is cleared before the worker
    // starts; otherwise the new chunking would stop at its first check.
    FCachingCancelled.store(false);
    FProgress->setLabelText("Processing mutation data file\nCaching data");
    FProgress->setRange(0, 100);
    FProgress->setValue(0);
    FProgress->show();
    const std::string folder = RunFolder();
    QPointer<TMutationExplorerForm> self(this);
    // The worker reads FCachingCancelled through this, which works because the destructor joins
    // it. Code queued for the main thread is not covered by that join and goes through self
    // instead.
    FCacheThread.Start([this, self, FileName, folder] {
      TChunkResult result = ChunkQueryFile(FileName, folder, [this, self](int32_t Percent) {
        QueueOnMainThread([self, Percent] {
          // Caching fills the first quarter of the bar: 100 percent of the file is shown as 25.
          // Progress that arrives after Cancel has hidden the dialog is dropped.
          if (self && self->FProgress->isVisible()) self->FProgress->setValue(Percent / 4);
        });
        // Returning false is how the chunking learns that it should stop.
        return !FCachingCancelled.load();
      });
      QueueOnMainThread([self, result = std::move(result)]() mutable {
        if (self) self->CachingCompleted(std::move(result));
      });
    });
  } catch (const std::exception& e) {
    StopProgress();
    ReenableActionsAfterQuery();
    Dialogs().ShowMessage(std::string("Error encountered during POST: ") + UserErrorText(e));
  }
}

// Sorts out the three ways caching can end. A cancel deletes the chunks, bad lines are listed for
// the user, and both end the query here. Otherwise the chunks go on to the upload with the actions
// still disabled.
void TMutationExplorerForm::CachingCompleted(TChunkResult Result) {
  FCacheThread.Join();
  if (Result.Cancelled) {
    FProgress->setLabelText("Cleaning up cached data");
    DeleteFiles(Result.CacheFiles);
    StopProgress();
    ReenableActionsAfterQuery();
    if (FDetailView) FDetailView->SetActionsEnabled(true);
    UpdateStatusBar("Cleaned up cached data");
    return;
  }
  if (Result.HasBadLines()) {
    // The progress dialog is put away before the messages are shown, so the two do not compete for
    // the screen.
    StopProgress();
    ShowQuenbyMessages(this, BadQueryLinesMessage(Result));
    ReenableActionsAfterQuery();
    if (FDetailView) FDetailView->SetActionsEnabled(true);
    return;
  }
  FQueryChunks = Result.CacheFiles;
  // QuenbyThreadDone normally deletes the chunks. They are listed here as well for a form that is
  // destroyed before that call arrives.
  FTempFiles.insert(FTempFiles.end(), Result.CacheFiles.begin(), Result.CacheFiles.end());
  // One reply is expected per chunk; AppendReply compares its count with this number to recognise
  // the last one.
  FNumQueryParts = static_cast<int32_t>(Result.CacheFiles.size());
  LaunchQueryThread();
}

void TMutationExplorerForm::LaunchQueryThread() {
  FState.BeginUpload(FQueryChunks);
  // Allows one error message per query. The first failure lowers it, and what follows from that
  // failure stays quiet.
  FReportNextError = true;
  FProgress->setLabelText("Processing mutation data file\nRetrieving predictions");
  FProgress->setValue(25);
  UpdateStatusBar("Retrieving predictions");
  QPointer<TMutationExplorerForm> self(this);
  // The worker gets a copy, so it does not read FSettings while the main thread may be writing it.
  const TMutationServiceSettings settings = FSettings;
  FQuenbyThread.Start(
      [this, self, settings] {
        RunUpload(FState, settings, [self](const std::string& Message) {
          QueueOnMainThread([self, Message] {
            if (self) self->DownloadErrorNotify(Message);
          });
        });
      },
      [self] {
        QueueOnMainThread([self] {
          if (self) self->QuenbyThreadDone();
        });
      });
}

// Takes the query down without finishing it. Replies already collected are thrown away so that no
// partial result reaches the table, while QuenbyThreadDone still enables the actions and deletes
// the chunks.
void TMutationExplorerForm::DownloadErrorNotify(const std::string& Message) {
  StopProgress();
  FState.CancelUpload();
  FState.TakeReplies();
  if (FReportNextError)
    Dialogs().ShowMessage("An error has occurred when retrieving prediction results from the server: " + Message);
  FReportNextError = false;
}

// Adds the replies after the upload thread has been joined. When the last expected reply or an
// invalid one has already ended the query, FQueryActive is false and only the cleanup remains.
void TMutationExplorerForm::QuenbyThreadDone() {
  FQuenbyThread.Join();
  for (std::vector<std::string>& reply : FState.TakeReplies()) AppendReply(std::move(reply));
  if (FQueryActive) {
    // Cancelled, failed or short of replies: the query ends here.
    const bool cancelled = FState.UploadCancelled();
    // FReportNextError is still true only if no error was shown, which tells the user's cancel
    // from a failure. With 3 parts and a cancel, AppendReply adds nothing, so 0 < 3 and the status
    // says "Cancelled".
    QueryFinished(cancelled && FNumPartsReceived < FNumQueryParts && FReportNextError
                      ? "Cancelled - cleaned up thread pool"
                      : "Idle");
  }
  DeleteFiles(FQueryChunks);
  FQueryChunks.clear();
}

// One dialog serves queries and gene searches, so each kind of work that may be running is told to
// stop. A query is only flagged here; its actions come back when CachingCompleted or
// QuenbyThreadDone runs. A search has no such last step, so its timers are stopped at once.
void TMutationExplorerForm::ProgressCancelled() {
  // The user's Stop: the running request is abandoned and nothing more is sent.
  FCachingCancelled.store(true);
  FState.CancelUpload();
  if (FGeneSearchTimer->isActive()) {
    FState.CancelGeneSearch();
    StopGeneSearchTimers();
  }
  FProgress->hide();
}

void TMutationExplorerForm::StopProgress() {
  FProgress->reset();
  // Hidden explicitly, because with automatic closing switched off a reset leaves the dialog on
  // the screen.
  FProgress->hide();
}

void TMutationExplorerForm::QueryFinished(const std::string& Status) {
  StopProgress();
  ReenableActionsAfterQuery();
  if (FDetailView) FDetailView->SetActionsEnabled(true);
  UpdateStatusBar(Status);
  SetDisplayingCount(NumMutations(), " prediction(s)");
}

// Checks one reply, adds its rows behind those already in the table and, with the last expected
// part, ends the query and shows the results. Rows of earlier queries stay until the table is
// cleared.
void TMutationExplorerForm::AppendReply(std::vector<std::string> Lines) {
  // A cancelled or failed query adds no further rows.
  if (FState.UploadCancelled()) return;
  if (!ValidateResponse(Lines)) {
    // Marking the upload as cancelled makes the remaining replies of the same batch return at the
    // check above, so one invalid reply ends the whole query.
    FState.CancelUpload();
    if (FReportNextError) Dialogs().ShowMessage(InvalidReplyMessage(Lines));
    FReportNextError = false;
    QueryFinished("Idle");
    return;
  }
  ++FNumPartsReceived;
  // Replies fill the last three quarters of the bar. With 4 parts the first gives 25 + 75 / 4 = 43
  // in whole numbers and the fourth gives 100. The lower bound of 1 avoids a division by zero.
  FProgress->setValue(25 + FNumPartsReceived * 75 / std::max(1, FNumQueryParts));
  // Index of the first new row: with 10 rows in the table it is 10. If the reply adds nothing it
  // equals the new size, and no cell is focused.
  const int first = static_cast<int>(FDiagnoses.size());
  std::vector<std::string> warnings;
  AppendPredictionRows(Lines, FDiagnoses, warnings);
  if (!warnings.empty() && FReportNextError) {
    std::string text;
    // The list is cut off at MaxBadLines so that a reply full of warnings does not produce an
    // endless message.
    for (size_t i = 0; i < warnings.size() && i < static_cast<size_t>(MaxBadLines); ++i) text += warnings[i] + "\n";
    ShowQuenbyMessages(this, text);
  }
  // Must come after the rows are added and before the focus is set, since the reset drops the
  // current cell.
  FModel->Reset();
  FPages->setTabVisible(1, true);
  FPages->setCurrentIndex(1);
  SetDisplayingCount(NumMutations(), " prediction(s)");
  if (first < static_cast<int>(FDiagnoses.size())) {
    FocusPredictionsCell(first, 1);
    // Columns are fitted for the first reply only, so widths the user has set survive later ones.
    // ClearTableActionExecute sets the counter back to zero.
    if (FNumRepliesShown == 0) {
      FPredictionsGrid->resizeColumnsToContents();
      if (FDetailView) FDetailView->UpdateDetailView(SelectedMutation());
    }
  }
  ++FNumRepliesShown;
  if (FNumPartsReceived == FNumQueryParts) {
    QueryFinished("Request completed");
    show();
    ShowDetailView();
  }
}

// ---- Gene search ----

void TMutationExplorerForm::SearchBtnClick() {
  const TSearchRequest request = ClassifySearchTerm(FEdit1->text().toStdString());
  if (!request.Error.empty()) {
    // A rejected term that has some content clears the old hits, while an empty one leaves them on
    // the page.
    if (request.Value.size() > 0) ClearGeneGrid();
    Dialogs().ShowMessage(request.Error);
    UpdateStatusBar("Idle");
    return;
  }
  // A search given up on (timed out or cancelled) ends at its next check: wait for it.
  FState.CancelGeneSearch();
  FGeneSearchThread.Join();
  TMutationServiceSettings settings;
  if (!CheckService(settings)) return;
  try {
    ClearGeneGrid();
    UpdateStatusBar("Sending request to server...");
    const std::string url = GeneSearchUrl(CheckedBaseUrl(settings), request);
    // A range of 0 to 0 shows a busy bar, since a search reports no progress.
    FProgress->setRange(0, 0);
    FProgress->setLabelText("Sending request to the server");
    FProgress->show();
    // The search state and both timers are set up before the worker starts, so even a very quick
    // answer or error meets a search that counts as active.
    FState.BeginGeneSearch();
    StartGeneSearchTimers();
    QPointer<TMutationExplorerForm> self(this);
    UpdateStatusBar("Sending request to the server");
    FGeneSearchThread.Start([this, self, settings, url] {
      RunGeneSearch(FState, settings, url, [self](const std::string& Message) {
        QueueOnMainThread([self, Message] {
          if (self) self->ErrorMsgCallback(Message);
        });
      });
    });
  } catch (const std::exception& e) {
    ClearGeneGrid();
    StopProgress();
    StopGeneSearchTimers();
    Dialogs().ShowMessage(std::string("An error occurred when querying the server: ") + UserErrorText(e));
    UpdateStatusBar("Idle");
  }
}

void TMutationExplorerForm::StartGeneSearchTimers() {
  // The short timer polls for the result and the long one limits the wait. The poll timer also
  // marks a search as active for ErrorMsgCallback and ProgressCancelled.
  FGeneSearchTimer->start();
  FGeneSearchTimeoutTimer->start();
  FSearchBtn->setEnabled(false);
  Action("ImportQueryDataFileAction")->setEnabled(false);
}

void TMutationExplorerForm::StopGeneSearchTimers() {
  FGeneSearchTimer->stop();
  FGeneSearchTimeoutTimer->stop();
  FSearchBtn->setEnabled(true);
  FSearchBtn->setDefault(true);
  if (FDiagnoses.empty()) UpdateStatusBar("Idle");
  // Import comes back only when no query is running, so the end of a search does not undo the lock
  // set by DisableActionsDuringQuery.
  Action("ImportQueryDataFileAction")->setEnabled(!FQueryActive);
}

void TMutationExplorerForm::GeneSearchTimerTimer() {
  // The worker leaves its result in FState, and null means that it is not there yet.
  // UpdateGeneSearchView stops the timers once a result has been taken.
  std::unique_ptr<TTarselSearchResult> result = FState.TakeGeneResult();
  if (!result) return;
  StopProgress();
  UpdateGeneSearchView(*result);
}

void TMutationExplorerForm::GeneSearchTimeOutTimerTimer() {
  // The worker is told to stop but not waited for, which would freeze the window on a silent
  // server. The next search or the destructor joins it.
  FState.CancelGeneSearch();
  StopGeneSearchTimers();
  StopProgress();
  Dialogs().ShowMessage("Gene search timed Out: the server has not responded");
}

void TMutationExplorerForm::ErrorMsgCallback(const std::string& Message) {
  // An error that arrives after a timeout or a cancel belongs to a search the user has already
  // seen end, so it is ignored.
  if (!FGeneSearchTimer->isActive()) return;  // timed out already
  StopGeneSearchTimers();
  StopProgress();
  Dialogs().ShowMessage("Oops! An error occurred when querying the server: " + Message);
  UpdateStatusBar("Idle");
}

void TMutationExplorerForm::ClearGeneGrid() {
  FGeneEntries.clear();
  FGeneGrid->setRowCount(0);
}

void TMutationExplorerForm::UpdateGeneSearchView(const TTarselSearchResult& Result) {
  StopGeneSearchTimers();
  // The grid is already empty here, because SearchBtnClick cleared it before sending the request.
  if (Result.GetNumResults() == 0) {
    UpdateStatusBar("Idle");
    Dialogs().ShowMessage("No results were found for the given query");
    return;
  }
  // Grid row i shows entry i, and DiagnoseGene relies on that to get from the clicked row to its
  // gene. Sorting the grid alone would break the link.
  FGeneEntries = Result.Entries();
  FGeneGrid->setRowCount(static_cast<int>(FGeneEntries.size()));
  for (size_t i = 0; i < FGeneEntries.size(); ++i) {
    const TGeneEntry& e = FGeneEntries[i];
    const QColor bg = (i + 1) % 2 ? QColor(248, 248, 247) : QColor(233, 233, 233);
    const std::string texts[4] = {e.GeneName, e.NPID, e.Product, "Diagnose Variant"};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(ToQString(texts[c]));
      item->setBackground(bg);
      if (c == 3) {
        QFont f = item->font();
        f.setUnderline(true);
        item->setFont(f);
        item->setForeground(QColor(0, 0, 255));
      }
      FGeneGrid->setItem(static_cast<int>(i), c, item);
    }
  }
  FGeneGrid->resizeColumnsToContents();
  FStatus1->setText(ToQString("Displaying " + std::to_string(Result.GetNumResults()) + " result(s)  "));
  UpdateStatusBar("Idle");
  UpdateActionList();
}

void TMutationExplorerForm::DiagnoseGene(int32_t Row) {
  // Guards the index into FGeneEntries, which a new search may have emptied since the row was
  // shown.
  if (Row < 0 || Row >= static_cast<int32_t>(FGeneEntries.size())) return;
  try {
    if (!FDetailView) {
      FDetailView = new TMutationDetailViewForm(this);
      FDetailView->OnAlignmentOpened = [this] { UpdateActionList(); };
    }
    const TGeneEntry& e = FGeneEntries[static_cast<size_t>(Row)];
    // The result is not looked at: while another fetch is running the call returns false and the
    // click has no effect.
    FDetailView->ActivateAlignment(e.NMID, e.NPID);
    UpdateActionList();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("An error occurred when activating the specified alignment: ") +
                          UserErrorText(e));
  }
}

void TMutationExplorerForm::GeneSearchActionExecute() {
  // The page may have been hidden by the welcome form's file choice, so it is made visible before
  // it is selected.
  FPages->setTabVisible(0, true);
  FPages->setCurrentIndex(0);
  UpdateActionList();
}

// ---- Predictions ----

const TMutationDiagnosis* TMutationExplorerForm::SelectedMutation() const {
  const QModelIndex i = FPredictionsGrid->currentIndex();
  // Returns null without a current row. The pointer leads into FDiagnoses and becomes invalid as
  // soon as rows are added or cleared, so it is for immediate use; the detail view takes a copy.
  if (!i.isValid() || i.row() >= static_cast<int>(FDiagnoses.size())) return nullptr;
  return &FDiagnoses[static_cast<size_t>(i.row())];
}

void TMutationExplorerForm::FocusPredictionsCell(int32_t Row, int32_t Column) {
  // Row counts from 0 but Column from 1, as in the table rules, so column 1 becomes model column
  // 0.
  const QModelIndex i = FModel->index(Row, Column - 1);
  FPredictionsGrid->setCurrentIndex(i);
  FPredictionsGrid->scrollTo(i);
}

// Stops at MaxPrecision. The model sees the new value through its reference and only needs a reset
// to redraw. That reset drops the selection, so the actions are updated last.
void TMutationExplorerForm::IncreasePrecision() {
  if (FPrecision < MaxPrecision) ++FPrecision;
  if (FDetailView) FDetailView->SetPrecision(FPrecision);
  FModel->Reset();
  UpdateActionList();
}

void TMutationExplorerForm::DecreasePrecision() {
  if (FPrecision > 0) --FPrecision;
  if (FDetailView) FDetailView->SetPrecision(FPrecision);
  FModel->Reset();
  UpdateActionList();
}

void TMutationExplorerForm::FindActionExecute() {
  if (FDiagnoses.empty()) return;
  // The dialog object is kept between searches, so it comes up with the former term.
  if (!CommandDialogAnswered(FSearchDialog)) return;
  FindTerm(FSearchDialog->Edit1->text().toStdString());
}

void TMutationExplorerForm::FindTerm(const std::string& Term) {
  // FindFirst is given FFind, the same search state that FindNext works from, so a new term
  // replaces what F3 looks for.
  const TFindHit hit = FindFirst(FDiagnoses, Term, FFind);
  if (hit.Row >= 0) {
    FocusPredictionsCell(hit.Row, hit.GridColumn);
    Action("FindNextAction")->setEnabled(true);
  } else {
    Action("FindNextAction")->setEnabled(false);
    Dialogs().ShowMessage(NotFoundMessage(Term));
  }
}

void TMutationExplorerForm::FindNextActionExecute() {
  if (FDiagnoses.empty()) return;
  // Without an earlier search there is nothing to continue, so F3 asks for a term instead.
  if (FFind.Term.empty()) {
    FindActionExecute();
    return;
  }
  const TFindHit hit = FindNext(FDiagnoses, FFind);
  if (hit.Row >= 0)
    FocusPredictionsCell(hit.Row, hit.GridColumn);
  else
    Dialogs().ShowMessage(NotFoundMessage(FFind.Term));
}

void TMutationExplorerForm::SelectAll() { FPredictionsGrid->selectAll(); }

void TMutationExplorerForm::CopyActionExecute() {
  const QModelIndexList rows = FPredictionsGrid->selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  // Qt does not promise an order for the selected rows, so the ends are searched for. The grid
  // allows one contiguous block only, and the range from first to last therefore holds exactly the
  // selected rows.
  int first = rows.front().row(), last = first;
  for (const QModelIndex& i : rows) {
    first = std::min(first, i.row());
    last = std::max(last, i.row());
  }
  // The text builder counts rows from 1: a selection of model rows 2 to 4 is passed as 3 to 5.
  QApplication::clipboard()->setText(ToQString(PredictionsClipboardText(FDiagnoses, first + 1, last + 1, FPrecision)));
}

void TMutationExplorerForm::ClearTableActionExecute() {
  FNumRepliesShown = 0;
  // Selection changes while the rows are being removed must not reach the detail view, so
  // following is switched off until the table is empty.
  FFollowSelection = false;
  if (FDetailView) FDetailView->hide();
  FDiagnoses.clear();
  FModel->Reset();
  FQueryFileName.clear();
  UpdateStatusBar("Table Cleared");
  FPrecision = 2;
  FFollowSelection = true;
  SetDisplayingCount(0, " prediction(s)");
  UpdateActionList();
}

void TMutationExplorerForm::ExportCsv(const std::string& FileName) {
  try {
    const std::string name = ExportFileName(FileName, true);
    // The sheet is built from all rows at the precision currently shown, so the file has the same
    // decimals as the grid.
    std::unique_ptr<TExcelWrite> sheet = BuildPredictionsSheet(FDiagnoses, FPrecision);
    SaveFileReplacing(name, sheet->GetCSVText());
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when writing the csv file: ") + UserErrorText(e));
  }
}

void TMutationExplorerForm::ExportExcel(const std::string& FileName) {
  // Tested here as well as in the menu action, since this method can be called directly with a
  // file name.
  if (FDiagnoses.empty()) {
    Dialogs().ShowMessage("Oops! There is no data yet to export");
    return;
  }
  try {
    const std::string name = ExportFileName(FileName, false);
    // The extension picks the format: "a.xls" is saved as ExportExcel and "a.xlsx" as
    // ExportExelXML.
    const bool xls = std::filesystem::path(name).extension() == ".xls";
    // Triggering the checked action unchecks it, and its handler takes the detail view off the top
    // and raises this window. The option stays off after the export.
    if (Action("ToggleDetailsOnTopAction")->isChecked()) Action("ToggleDetailsOnTopAction")->trigger();
    std::unique_ptr<TExcelWrite> sheet = BuildPredictionsSheet(FDiagnoses, FPrecision);
    // SaveFile reports failure by its result. Throwing here brings that case to the same message
    // as the exceptions of the other steps.
    if (!sheet->SaveFile(name, xls ? TOutputFileType::ExportExcel : TOutputFileType::ExportExelXML))
      throw EFileError(sheet->LastSaveError());
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when writing the Excel file: ") + UserErrorText(e));
  }
}

}  // namespace zova
