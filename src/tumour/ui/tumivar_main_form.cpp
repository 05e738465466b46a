/*
 * Drives the main window of the tumour clone tools: it loads read-count, cancer-cell-fraction and
 * copy-number files, starts the tumour-tree and clone analyses, and shows, reloads and saves their
 * results. A node chosen in the page tree leads to TreeViewChange, which opens a file, runs an
 * analysis or switches the page. Read counts are turned into a sequence alignment that replaces
 * the program-wide active data before an analysis runs on it; the finished result comes back
 * through TumivarResultsReady. New read counts drop the old results, so the user is asked about
 * saving before that. Node visibility is worked out again from the loaded tables and results after
 * such changes.
 */
#include "tumour/ui/tumivar_main_form.h"

#include <fmt/format.h>

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <filesystem>
#include <utility>

#include "analysis/analysis_info.h"
#include "analysis/process_pack.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "formats/open_data_file.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform/result_display.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/help_key.h"
#include "trees/tree_list.h"
#include "tumour/clone_data_parsers.h"
#include "tumour/tumivar_alignment.h"
#include "tumour/tumivar_result_files.h"
#include "tumour/tumivar_window_rules.h"
#include "tumour/ui/tumivar_options_dlg.h"
#include "tumour/ui/tumour_grid_view.h"

namespace zova {

namespace {

std::string FileNameOnly(const std::string& Path) { return std::filesystem::path(Path).filename().string(); }

// One node of the page tree. Text serves as lookup key and first caption; Parent is the key of a
// node listed earlier in the table, or null for a top-level node.
struct TPageNode {
  const char* Text;
  const char* Parent;
};
// The page tree as the window defines it.
constexpr TPageNode PageNodes[] = {{"Input Data", nullptr},
                                   {"Read Counts File", "Input Data"},
                                   {"empty", "Read Counts File"},
                                   {"read coverage", "Read Counts File"},
                                   {"N/A", "read coverage"},
                                   {"CNV File", "Input Data"},
                                   {"empty ", "CNV File"},
                                   {"Tumor Profiles", nullptr},
                                   {"Read Counts", "Tumor Profiles"},
                                   {"SNV Frequencies", "Tumor Profiles"},
                                   {"Tumor Tree", "Tumor Profiles"},
                                   {"Clones", nullptr},
                                   {"Infer Clones", "Clones"},
                                   {"Clone Alignment", "Clones"},
                                   {"Clonal Composition", "Clones"},
                                   {"Clone Tree", "Clones"}};

// The slot lives in a function-local static, so it is built on first use and shared by all windows
// of this class. Returning a reference lets the setter below assign to it. The two accessors after
// this one work the same way, and an empty slot means that no handler is installed.
TTumivarMainForm::TCloneCompositionViewer& CompositionViewer() {
  static TTumivarMainForm::TCloneCompositionViewer Viewer;
  return Viewer;
}

TTumivarMainForm::TTreeWindowOpener& TreeWindowOpener() {
  static TTumivarMainForm::TTreeWindowOpener Opener;
  return Opener;
}

TTumivarMainForm::TResultWindowHooks& ResultWindowHooks() {
  static TTumivarMainForm::TResultWindowHooks Hooks;
  return Hooks;
}

// Showing a window that is already visible does not lift it above the others, hence the separate
// raise and activation.
void BringToFront(QWidget* Window) {
  Window->show();
  Window->raise();
  Window->activateWindow();
}

}  // namespace

void TTumivarMainForm::SetCloneCompositionViewer(TCloneCompositionViewer Viewer) {
  CompositionViewer() = std::move(Viewer);
}

void TTumivarMainForm::SetTreeWindowOpener(TTreeWindowOpener Opener) { TreeWindowOpener() = std::move(Opener); }

void TTumivarMainForm::SetResultWindowHooks(TResultWindowHooks Hooks) { ResultWindowHooks() = std::move(Hooks); }

// Records the window that shows the clone tree. While it is open, the Clone Tree node counts as
// available even without a tree in FResult, which is how a tree loaded from a file stays
// reachable. Null is accepted and just forgets the window.
void TTumivarMainForm::SetCloneTreeViewer(QWidget* Viewer) {
  FCloneTreeViewer = Viewer;
  // A closed tree window frees itself; the guarded pointer then reads null
  // and the page tree follows.
  if (Viewer)
    connect(Viewer, &QObject::destroyed, this, [this] {
      // Closing this window can take the tree window with it, and then the page nodes are no
      // longer worth updating.
      if (!FIsClosing) EnableDisableTreeNodes();
    });
  EnableDisableTreeNodes();
}

void TTumivarMainForm::SetTumorTreeViewer(QWidget* Viewer) { FTumorTreeViewer = Viewer; }

// Takes over the tree list and shows it. With an installed opener the new window is returned so
// that the caller can keep track of it; the general result display gives no window back, so the
// answer is null and callers must test it before registering a viewer.
QWidget* TTumivarMainForm::OpenTreeWindow(std::unique_ptr<TTreeList> List, const std::string& Title) {
  if (TreeWindowOpener()) return TreeWindowOpener()(std::move(List), Title);
  auto info = std::make_unique<TAnalysisInfo>(dtdoFindClones, nullptr);
  info->SetMyOriTreeList(std::move(List));
  ResultDisplay().ShowTreeList(info, Title);
  return nullptr;
}

// The table page is selected first, so it shows even when no composition viewer is installed. A
// viewer that throws only causes a message; the page stays selected.
void TTumivarMainForm::ShowClonalComposition() {
  if (!FResult || !FResult->Frequencies) {
    Dialogs().ShowMessage("To view clone frequencies, please run the 'Infer Clones' analysis first");
    return;
  }
  DataPageControl->setCurrentWidget(CloneFrequenciesView);
  if (!CompositionViewer()) return;
  try {
    CompositionViewer()(FResult->Frequencies->GetAlleleFreqData(), FDataFileName);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when loading clone frequency data: ") +
                          UserErrorText(e));
  }
}

// The order of the steps matters: the page tree needs the TreeView made by BuildLayout, the
// options prompt uses FOptionsDlg, and EnableDisableTreeNodes looks up nodes that BuildPageTree
// creates.
TTumivarMainForm::TTumivarMainForm(QWidget* Parent) : QMainWindow(Parent) {
  setObjectName("TumivarMainForm");
  setWindowTitle("Tumivar");
  SetHelpPage(this, 0, "Tumivar.htm");
  // Closing only hides the window; whoever created it still has to free it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(702, 561);
  BuildLayout();
  BuildPageTree();
  FOptionsDlg = std::make_unique<TTumivarOptionsDlg>(this);
  // The host before this one is remembered so that closing or destroying the window can put it
  // back.
  FPreviousHost = SetTumivarHost(this);
  // The dialog learns which data are loaded each time it is about to open, since the tables may
  // have changed since the last run.
  SetTumivarOptionsPrompt([this] {
    FOptionsDlg->SetDataState(HasCnvData(), HasCcfData(), FReadCoverage);
    return CommandDialogAnswered(FOptionsDlg.get()) ? mrOk : mrCancel;
  });
  EnableDisableTreeNodes();
}

TTumivarMainForm::~TTumivarMainForm() {
  // Covers a window destroyed without having been closed. After closeEvent the host is no longer
  // this window, so the test keeps the restoring from happening twice, and it leaves a host set
  // later by someone else alone.
  if (TumivarHost() == this) {
    SetTumivarHost(FPreviousHost);
    SetTumivarOptionsPrompt({});
  }
  // Pages never put on the page control have no parent to free them.
  for (QWidget* page : {static_cast<QWidget*>(CcfTextEditor), static_cast<QWidget*>(CloneSequencesView),
                        static_cast<QWidget*>(CloneFrequenciesView)})
    if (page && !page->parent()) delete page;
}

// Creates the menus, the page tree and the pages. Profile Data and CNV are put on the page control
// here; the CCF, clone alignment and clone frequency pages are made without a parent and join it
// only once there is something to show.
void TTumivarMainForm::BuildLayout() {
  auto* fileMenu = menuBar()->addMenu("&File");
  ReadCountsFileItem = fileMenu->addAction("Open Read Counts File...", this, [this] { OpenReadCountsFile(); });
  CnvFileItem = fileMenu->addAction("Open CNV File...", this, [this] { OpenCnvFile(); });
  fileMenu->addSeparator();
  // Wraps a loading method in a menu handler that asks for a file first and does nothing when the
  // answer is empty. The inner lambda copies Load, because it runs long after this function has
  // returned.
  const auto loader = [this](void (TTumivarMainForm::*Load)(const std::string&)) {
    return [this, Load] {
      if (const std::string name = AskResultFileName(); !name.empty()) (this->*Load)(name);
    };
  };
  CloneTreeFileItem = fileMenu->addAction("Load Clone Tree...", this, loader(&TTumivarMainForm::ShowCloneTrees));
  CloneFrequenciesFileItem =
      fileMenu->addAction("Load Clone Frequencies...", this, loader(&TTumivarMainForm::ShowCloneFrequencies));
  CloneSequencesFileItem =
      fileMenu->addAction("Load Clone Sequences...", this, loader(&TTumivarMainForm::ShowCloneSequences));
  PValuesFileItem =
      fileMenu->addAction("Load Clone Frequency P-Values...", this, loader(&TTumivarMainForm::ShowPValues));
  ToggleMagnitudeBarsAction = new QAction("Display &Bars", this);
  ToggleMagnitudeBarsAction->setCheckable(true);
  ToggleMagnitudeBarsAction->setToolTip("Toggle the display of magnitude bars");
  connect(ToggleMagnitudeBarsAction, &QAction::triggered, this, [this] { ToggleMagnitudeBars(); });

  TreeView = new QTreeWidget;
  TreeView->setObjectName("TreeView");
  TreeView->setHeaderHidden(true);
  TreeView->setMinimumWidth(208);
  DataPageControl = new QTabWidget;
  DataPageControl->setObjectName("DataPageControl");

  auto* profilePage = new QWidget;
  auto* profileBar = new QToolBar;
  profileBar->addAction(ToggleMagnitudeBarsAction);
  FReadCountsModel = new TTumourGridModel(this);
  FReadCountsRenderer = new TTumourGridDelegate(this);
  ReadCountsGrid = new QTableView;
  ReadCountsGrid->setObjectName("ReadCountsGrid");
  ReadCountsGrid->setModel(FReadCountsModel);
  ReadCountsGrid->setItemDelegate(FReadCountsRenderer);
  ReadCountsGrid->horizontalHeader()->hide();
  ReadCountsGrid->verticalHeader()->hide();
  ReadCountsGrid->setShowGrid(false);
  auto* profileLayout = new QVBoxLayout(profilePage);
  profileLayout->setContentsMargins(0, 0, 0, 0);
  profileLayout->addWidget(profileBar);
  profileLayout->addWidget(ReadCountsGrid);
  // This has to stay the first tab: TreeViewChange and InstallReadCounts select the profile page
  // by index 0.
  DataPageControl->addTab(profilePage, "Profile Data");

  FCnvModel = new TTumourGridModel(this);
  CnvDrawGrid = new QTableView;
  CnvDrawGrid->setObjectName("CnvDrawGrid");
  CnvDrawGrid->setModel(FCnvModel);
  CnvDrawGrid->setItemDelegate(new TTumourGridDelegate(this));
  CnvDrawGrid->horizontalHeader()->hide();
  CnvDrawGrid->verticalHeader()->hide();
  CnvDrawGrid->setShowGrid(false);
  DataPageControl->addTab(CnvDrawGrid, "CNV");

  CcfTextEditor = new QPlainTextEdit;
  CcfTextEditor->setObjectName("CcfTextEditor");
  CcfTextEditor->setReadOnly(true);
  CcfTextEditor->setFont(QFont("Monospace", 10));
  CloneSequencesView = new QPlainTextEdit;
  CloneSequencesView->setObjectName("CloneSequencesView");
  CloneSequencesView->setReadOnly(true);
  CloneSequencesView->setFont(QFont("Monospace", 10));
  CloneFrequenciesView = new QTableWidget;
  CloneFrequenciesView->setObjectName("CloneFrequenciesView");

  auto* splitter = new QSplitter;
  splitter->addWidget(TreeView);
  splitter->addWidget(DataPageControl);
  // Extra width goes to the page control, not to the tree.
  splitter->setStretchFactor(1, 1);
  setCentralWidget(splitter);
  statusBar();
  // Selecting another node acts at once, by mouse or keyboard. The flag tells the itemClicked
  // handler, which fires later for the same mouse press, that the work is done.
  connect(TreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* Node) {
    FSelectionChangedByPress = true;
    TreeViewChange(Node);
  });
  // A click on the node already selected (Infer Clones again, or after
  // another file was opened) does what that node does too.
  TreeView->viewport()->installEventFilter(this);
  connect(TreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* Node) {
    if (!std::exchange(FSelectionChangedByPress, false) && Node == TreeView->currentItem()) TreeViewChange(Node);
  });
}

// Clears the flag before the tree handles the press. Pressing on a new node then sets it again
// through currentItemChanged and the click is ignored; pressing on the current node leaves it
// false and the click acts. The event is passed on, so the tree still sees the press.
bool TTumivarMainForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (TreeView && Watched == TreeView->viewport() && Event->type() == QEvent::MouseButtonPress)
    FSelectionChangedByPress = false;
  return QMainWindow::eventFilter(Watched, Event);
}

void TTumivarMainForm::BuildPageTree() {
  // Parents must come before their children in the table, because Node raises an error for a key
  // not yet entered.
  for (const TPageNode& n : PageNodes) {
    QTreeWidgetItem* item = n.Parent ? new QTreeWidgetItem(Node(n.Parent)) : new QTreeWidgetItem(TreeView);
    // The caption is trimmed but the key is not. That is how the two file nodes can both read
    // "empty" while their keys, "empty" and "empty " with a trailing space, stay distinct.
    item->setText(0, QString::fromUtf8(n.Text).trimmed());
    item->setData(0, Qt::UserRole, QString::fromUtf8(n.Text));
    FNodes.emplace(n.Text, item);
  }
  TreeView->expandAll();
}

// Nodes are found by the key they were made with: the texts of the file
// and coverage nodes change with what is loaded.
QTreeWidgetItem* TTumivarMainForm::Node(const char* Text) const {
  const auto found = FNodes.find(Text);
  if (found == FNodes.end()) throw EZovaError(std::string("Found no page node ") + Text);
  return found->second;
}

// Gathers what is loaded into a plain record and lets the free function of the same name decide
// what is visible; missing tables count as 0. It must be called after a table, a result or the
// clone tree window changes, or the tree shows nodes that no longer fit.
void TTumivarMainForm::EnableDisableTreeNodes() {
  TTumivarDataState data;
  data.Samples = FProfiles ? FProfiles->GetCount() : 0;
  data.CcfRows = FCcf ? FCcf->Count() : 0;
  data.CloneSequenceLines = FResult ? static_cast<int32_t>(FResult->CloneSequences.size()) : 0;
  data.FrequencyTumours = FResult && FResult->Frequencies ? FResult->Frequencies->Count() : 0;
  data.HasCloneTree = (FResult && FResult->CloneTree.Tree) || FCloneTreeViewer;
  data.HasCcf = HasCcfData();
  // The namespace qualifier is needed: without it the name would find this member function, which
  // takes no arguments.
  const TTumivarTreeState s = zova::EnableDisableTreeNodes(data);
  Node("Tumor Profiles")->setHidden(!s.TumorProfiles);
  Node("Clones")->setHidden(!s.Clones);
  Node("Clone Alignment")->setHidden(!s.CloneAlignment);
  Node("Clonal Composition")->setHidden(!s.ClonalComposition);
  Node("Clone Tree")->setHidden(!s.CloneTree);
  Node("read coverage")->setHidden(!s.ReadCoverage);
}

// Carries out what a node stands for, going by the key in its user data because captions change
// with the loaded files. Nodes without a branch here, such as the headings, do nothing but refresh
// the tree.
void TTumivarMainForm::TreeViewChange(QTreeWidgetItem* NodeItem) {
  if (FIsClosing || !NodeItem) return;
  const std::string text = NodeItem->data(0, Qt::UserRole).toString().toStdString();
  if (text == "Read Counts File") {
    OpenReadCountsFile();
  } else if (text == "CNV File") {
    OpenCnvFile();
  } else if (text == "Read Counts" || text == "SNV Frequencies") {
    // One grid serves both nodes: "Read Counts" passes true, "SNV Frequencies" passes false and
    // gets the same table in the other form.
    SetShowCounts(text == "Read Counts");
    DataPageControl->setCurrentIndex(0);
  } else if (text == "Tumor Tree") {
    if (!FProfiles) return Dialogs().ShowMessage("To build a tumor tree, please load tumor profile data first");
    // A tumour tree window still open is reused; the analysis runs again only when there is none.
    // Infer Clones below differs in that it starts a new run each time.
    if (FTumorTreeViewer)
      BringToFront(FTumorTreeViewer);
    else
      BuildTumorTree();
  } else if (text == "Infer Clones") {
    if (!FProfiles) return Dialogs().ShowMessage("To infer clones, please load tumor profile data first");
    InferClones();
  } else if (text == "Clone Tree") {
    ShowCloneTree();
  } else if (text == "Clone Alignment") {
    if (!FResult) return Dialogs().ShowMessage("To view clone sequences, please run the 'Infer Clones' analysis first");
    DataPageControl->setCurrentWidget(CloneSequencesView);
  } else if (text == "Clonal Composition") {
    ShowClonalComposition();
  }
  EnableDisableTreeNodes();
}

// ---- Loading ----

// The data file the user picks after the open data may go; empty when not.
std::string TTumivarMainForm::AskDataFileName() {
  if (!CheckCloseActiveData()) return {};
  TFileDialogOptions options;
  options.Filter = "Text Files *.txt|*.txt|All Files *.*|*.*";
  return FileDialogs().OpenFileName(options);
}

// Picks the parser by looking at the file: a recognised read-count format goes to
// ParseTumorProfileFile, and everything else is tried as a cancer-cell-fraction file. Failures
// arrive either as false with a text in msg or as an exception, and both end in the same kind of
// message.
void TTumivarMainForm::OpenReadCountsFile() {
  const std::string name = AskDataFileName();
  if (name.empty()) return;
  std::string msg;
  try {
    // Each parser installs its table only once the whole file has been read:
    // a file that fails leaves the table and results loaded before.
    const bool ok =
        TCloneDataParserFactory::CanDetectFormat(name) ? ParseTumorProfileFile(name, msg) : ParseCcfFile(name, msg);
    if (!ok) Dialogs().ShowMessage("Failed to parse data file: " + msg);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Failed to parse data file: ") + UserErrorText(e));
  }
  EnableDisableTreeNodes();
}

void TTumivarMainForm::OpenCnvFile() {
  const std::string name = AskDataFileName();
  if (name.empty()) return;
  std::string msg;
  try {
    if (!ParseCnvFile(name, msg)) Dialogs().ShowMessage("Failed to parse data file: " + msg);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Failed to parse data file: ") + UserErrorText(e));
  }
  EnableDisableTreeNodes();
}

// Parses into a local table first, so false leaves the window as it was and Msg says why.
// Installing happens outside the try block, so an exception from there reaches the caller's
// handler and is not reported as a parsing error.
bool TTumivarMainForm::ParseTumorProfileFile(const std::string& FileName, std::string& Msg) {
  std::unique_ptr<TTumorSampleProfileList> profiles;
  try {
    auto parser = TCloneDataParserFactory::GetParserForSelectedFormat(FileName);
    if (!parser) {
      Msg = "unrecognised read counts file format";
      return false;
    }
    parser->SetInputDataFile(FileName);
    if (!parser->Parse(Msg)) return false;
    profiles = parser->GetTumorSampleProfiles();
  } catch (const std::exception& e) {
    Msg = std::string("Error parsing input data: ") + UserErrorText(e);
    return false;
  }
  TStagedReadCounts staged;
  staged.Profiles = std::move(profiles);
  InstallReadCounts(FileName, std::move(staged));
  return true;
}

// The new table replaces the old one, its results and its cancer-cell
// fractions, all at once.
void TTumivarMainForm::InstallReadCounts(const std::string& FileName, TStagedReadCounts Staged) {
  // Must come first: it also empties FDataFileName, the coverage and the node captions, so values
  // set before it would be lost.
  ClearProfileData();
  FProfiles = std::move(Staged.Profiles);
  FCcf = std::move(Staged.Ccf);
  FDataFileName = FileName;
  if (FCcf) {
    FReadCoverage = Staged.ReadCoverage;
    // The caption shows the coverage without decimals, while FReadCoverage keeps the exact value:
    // 250.4 is shown as 250.
    if (Staged.ReadCoverage > 0.0)
      Node("N/A")->setText(0, QString::fromStdString(fmt::format("{:.0f}", Staged.ReadCoverage)));
    CcfTextEditor->setPlainText(QString::fromStdString(FCcf->AsText()));
    if (DataPageControl->indexOf(CcfTextEditor) < 0) DataPageControl->addTab(CcfTextEditor, "CCF");
  } else {
    // Set for a plain read-count file only; after a cancer-cell-fraction file it stays empty.
    FTSPFileName = FileName;
  }
  // The profiles are null when a fraction file was loaded without a coverage value. The file node
  // then keeps its "empty" caption and the profile page is not brought up.
  if (FProfiles) Node("empty")->setText(0, QString::fromStdString(FileNameOnly(FileName)));
  // Clearing left the grid model without a table, so this hands it the new one and starts with
  // counts, whatever was shown before.
  SetShowCounts(true);
  if (FProfiles) DataPageControl->setCurrentIndex(0);
  EnableDisableTreeNodes();
}

// Gives the user two tries. The first unusable answer brings up the range message and an empty
// second prompt; a second unusable answer, or cancelling either prompt, returns false. Coverage is
// written only when the result is true.
bool TTumivarMainForm::PromptUserForReadCoverage(double& Coverage) {
  std::string answer;
  if (!FileDialogs().InputQuery("CCF Read Coverage", "Please provide the read coverage value for this CCF file",
                                answer))
    return false;
  std::optional<double> value = ParseReadCoverage(answer);
  if (!value) {
    Dialogs().ShowMessage(ReadCoverageRangeMessage());
    answer.clear();
    if (!FileDialogs().InputQuery("CCF Read Coverage", "Please provide the read coverage value for this CCF file",
                                  answer))
      return false;
    value = ParseReadCoverage(answer);
    if (!value) return false;
  }
  Coverage = *value;
  return true;
}

// Reads the same file twice with different parsers: once with the coverage to obtain read counts,
// and once for the fractions themselves. The fractions are required, the read counts are not: a
// user who cancels the coverage prompt still gets the CCF page, but no profiles.
bool TTumivarMainForm::ParseCcfFile(const std::string& FileName, std::string& Msg) {
  TStagedReadCounts staged;
  double coverage = 0.0;
  if (PromptUserForReadCoverage(coverage)) {
    TCancerCellFractionsParser parser;
    parser.SetInputDataFile(FileName);
    parser.SetReadCoverage(coverage);
    std::string parseMsg;
    if (parser.Parse(parseMsg)) {
      staged.ReadCoverage = coverage;
      staged.Profiles = parser.GetTumorSampleProfiles();
    } else {
      Msg = "Error when parsing ccf file: " + parseMsg;
    }
  }
  TCcfFileParser ccf;
  ccf.SetInputDataFile(FileName);
  std::string ccfMsg;
  if (!ccf.Parse(ccfMsg)) {
    Msg = "Error when parsing ccf file: " + ccfMsg;
    return false;
  }
  staged.Ccf = ccf.GetCancerCellFractions();
  InstallReadCounts(FileName, std::move(staged));
  return true;
}

bool TTumivarMainForm::ParseCnvFile(const std::string& FileName, std::string& Msg) {
  try {
    TCnvFileParser parser;
    parser.SetInputDataFile(FileName);
    if (!parser.Parse(Msg)) return false;
    // This frees the previous table, to which the grid model was given a bare pointer, so
    // RefreshCnvGrid has to follow before the grid is used again.
    FCnv = parser.GetCnvProfiles();
    FCnvFileName = FileName;
    RefreshCnvGrid();
    DataPageControl->setCurrentWidget(CnvDrawGrid);
    Node("empty ")->setText(0, QString::fromStdString(FileNameOnly(FileName)));
    return true;
  } catch (const std::exception& e) {
    Msg = std::string("Error parsing input data: ") + UserErrorText(e);
    return false;
  }
}

// ---- Grids ----

void TTumivarMainForm::SetShowCounts(bool Value) {
  FReadCountsModel->SetReadCounts(FProfiles.get(), Value);
  RefreshReadCountsGrid();
}

void TTumivarMainForm::RefreshReadCountsGrid() {
  const TGridSize size = ReadCountsGridSize(FProfiles.get(), FReadCountsModel->ShowCounts());
  if (FReadCountsModel->rowCount() != size.Rows)
    FReadCountsModel->SetReadCounts(FProfiles.get(), FReadCountsModel->ShowCounts());
  // The first column is made just wide enough for the largest row number plus 8 pixels of room.
  // With 101 rows the text measured is "100".
  if (size.Rows > 0)
    ReadCountsGrid->setColumnWidth(0, fontMetrics().horizontalAdvance(QString::number(size.Rows - 1)) + 8);
  ReadCountsGrid->viewport()->update();
  statusBar()->showMessage(
      QString::fromStdString(ReadCountsStatusText(FProfiles.get(), FReadCountsModel->ShowCounts())));
}

void TTumivarMainForm::RefreshCnvGrid() {
  FCnvModel->SetCnv(FCnv.get());
  const TGridSize size = CnvGridSize(FCnv.get());
  if (size.Rows > 0)
    CnvDrawGrid->setColumnWidth(0, fontMetrics().horizontalAdvance(QString::number(size.Rows - 1)) + 8);
}

void TTumivarMainForm::ToggleMagnitudeBars() {
  FReadCountsRenderer->ShowProgressBars = ToggleMagnitudeBarsAction->isChecked();
  ReadCountsGrid->viewport()->update();
}

// ---- Analyses ----

bool TTumivarMainForm::LoadAlignmentAsActiveData(const std::string& Name) {
  TTumivarAlignment alignment;
  if (!FProfiles || !alignment.Initialize(*FProfiles)) {
    Dialogs().ShowMessage("Failed to initialize tumor profile to alignment converter");
    return false;
  }
  TStringList lines;
  for (const auto& line : alignment.GetAlignmentStrings(true)) lines.Add(line);
  // Said before the analysis refuses too few taxa, which would not say why they are few.
  if (const size_t left = alignment.Lines().size() / 2; left < 4 && !alignment.Merged().empty())
    Dialogs().ShowMessage(MergedSamplesMessage(alignment.Merged(), left));
  if (!ProcessInputZovaFile(lines, false, Name)) {
    Dialogs().ShowMessage("Failed to parse ZOVA sequence alignment");
    return false;
  }
  NoteOwnActiveData(Name);
  return true;
}

// Keeps the folder and swaps the extension: "/data/run1.txt" becomes "/data/run1.zov".
std::string TTumivarMainForm::AlignmentDataName() const {
  if (FDataFileName.empty()) return "tumivar.zov";
  return std::filesystem::path(FDataFileName).replace_extension(".zov").string();
}

// Remembers the data this window made active, so that it can replace them later without asking. It
// is to be called right after a successful load, while D_InputSeqData still points at them.
void TTumivarMainForm::NoteOwnActiveData(const std::string& Name) {
  FOwnActiveData = D_InputSeqData;
  FOwnActiveDataName = Name;
}

// Answers without a question when nothing is active or when the active data came from this window.
// Otherwise an installed hook decides, and without one the user is asked.
bool TTumivarMainForm::MayReplaceActiveData() const {
  if (!D_InputSeqData && !D_InputDistData) return true;
  // The name is compared as well as the pointer, since a later data object may be allocated at the
  // address of one already freed.
  if (D_InputSeqData && D_InputSeqData == FOwnActiveData && D_InputSeqData->GetDataFileName() == FOwnActiveDataName)
    return true;
  if (ResultWindowHooks().MayReplaceActiveData) return ResultWindowHooks().MayReplaceActiveData();
  return Dialogs().MessageDlg("A file is already activated for analysis. Would you like to use another?",
                              TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
}

void TTumivarMainForm::BuildTumorTree() {
  try {
    if (!MayReplaceActiveData()) return;
    if (!LoadAlignmentAsActiveData(AlignmentDataName())) return;
    TProcessPack pack;
    for (TProcessType t : {ppInfer, ppNJ, ppBuildTumorTree}) pack.AddProcessType(t);
    pack.CommonName = "Tumivar";
    pack.PerformAnalysis();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error has occurred so that the analysis could not be completed: ") +
                          UserErrorText(e));
  }
}

// Nothing is read back after PerformAnalysis: FResult stays empty until TumivarResultsReady is
// called with the outcome.
void TTumivarMainForm::InferClones() {
  try {
    // Asked before anything goes: a No keeps the other data and these results.
    if (!MayReplaceActiveData()) return;
    if (!CheckCloseActiveData()) return;
    // The old results go before the alignment replaces the active data: the
    // clone sequences' explorer must not outlive the data it shows.
    ClearPreviousResults();
    if (!LoadAlignmentAsActiveData(AlignmentDataName())) return;
    TProcessPack pack;
    for (TProcessType t : {ppInfer, ppMP, ppAncSeq, ppFindClones}) pack.AddProcessType(t);
    pack.CommonName = "Tumivar";
    pack.PerformAnalysis();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error has occurred so that the analysis could not be completed: ") +
                          UserErrorText(e));
  }
}

TTumivarOptions TTumivarMainForm::ChosenOptions() const { return FOptionsDlg->GetChosenOptions(); }

// Takes over the finished result, which must not be null because ShowResultPages reads it
// unchecked. The nodes are updated last, when FResult is in place.
void TTumivarMainForm::TumivarResultsReady(std::unique_ptr<TTumivarResult> Result) {
  FResult = std::move(Result);
  ShowResultPages();
  LoadCloneSequencesAsActiveData();
  EnableDisableTreeNodes();
}

// The clone alignment becomes the data the next analysis (and the sequence
// data explorer) works on, named after the tumour data file.
void TTumivarMainForm::LoadCloneSequencesAsActiveData() {
  if (!FResult || FResult->CloneSequences.empty()) return;
  TStringList lines;
  for (const auto& line : FResult->CloneSequences) lines.Add(line);
  const std::string name = FDataFileName.empty()
                               ? std::string("clones.zov")
                               : std::filesystem::path(FDataFileName).replace_extension(".zov").string();
  if (!ProcessInputZovaFile(lines, true, name)) {
    Dialogs().ShowMessage("Failed to parse ZOVA sequence alignment");
    return;
  }
  NoteOwnActiveData(name);
  // Any later data with an explorer of its own replaces this window (the
  // guarded pointer then reads null); data loaded without one leave it.
  if (ResultWindowHooks().ActiveExplorer) FCloneSequencesExplorer = ResultWindowHooks().ActiveExplorer();
}

// Fills the pages for which the result has data and puts each on the page control once; the
// indexOf tests prevent a second tab when results are shown again. FResult must be set.
void TTumivarMainForm::ShowResultPages() {
  if (!FResult->CloneSequences.empty()) {
    QString text;
    for (const auto& line : FResult->CloneSequences) text += QString::fromStdString(line) + "\n";
    CloneSequencesView->setPlainText(text);
    if (DataPageControl->indexOf(CloneSequencesView) < 0)
      DataPageControl->addTab(CloneSequencesView, "Clone Alignment");
  }
  if (!FResult->Frequencies) return;
  const TTumorCloneFrequenciesList& f = *FResult->Frequencies;
  CloneFrequenciesView->clear();
  // Clearing the table widget keeps its dimensions, so both counts are set anew: one row per
  // tumour, one column per clone.
  CloneFrequenciesView->setRowCount(f.Count());
  CloneFrequenciesView->setColumnCount(f.GetNumClones());
  for (int32_t c = 0; c < f.GetNumClones(); ++c)
    CloneFrequenciesView->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromStdString(f.GetCloneName(c))));
  for (int32_t t = 0; t < f.Count(); ++t) {
    CloneFrequenciesView->setVerticalHeaderItem(t, new QTableWidgetItem(QString::fromStdString(f.GetTumorName(t))));
    for (int32_t c = 0; c < f.GetNumClones(); ++c)
      CloneFrequenciesView->setItem(
          t, c, new QTableWidgetItem(QString::fromStdString(CloneFrequencyCellText(*f.GetItem(t), c))));
  }
  if (DataPageControl->indexOf(CloneFrequenciesView) < 0)
    DataPageControl->addTab(CloneFrequenciesView, "Clonal Composition");
}

// ---- Result files ----

std::string TTumivarMainForm::AskResultFileName() {
  TFileDialogOptions options;
  options.Filter = "Text Files *.txt|*.txt|All Files *.*|*.*";
  return FileDialogs().OpenFileName(options);
}

// Lets result files be loaded without a run before them: the first one creates the result, and
// later ones fill in or replace their own part of it.
TTumivarResult& TTumivarMainForm::EnsureResult() {
  if (!FResult) FResult = std::make_unique<TTumivarResult>();
  return *FResult;
}

namespace {

// A loader's failure goes to the user with what was being loaded.
template <typename F>
void Loading(const char* Failure, F&& Body) {
  try {
    Body();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string(Failure) + UserErrorText(e));
  }
}

}  // namespace

void TTumivarMainForm::ShowCloneTrees(const std::string& FileName) {
  Loading("Oh no! An error occurred while loading the clone tree: ", [&] {
    TCloneTreeFile file = ReadCloneTrees(FileName);
    if (!file.Trees) return Dialogs().ShowMessage(file.Failure);
    if (QWidget* viewer = OpenTreeWindow(std::move(file.Trees), FileName)) SetCloneTreeViewer(viewer);
  });
}

void TTumivarMainForm::ShowCloneFrequencies(const std::string& FileName) {
  Loading("Oh no! An error occurred while loading clone frequencies: ", [&] {
    // The right side of an assignment is evaluated first, so a file that cannot be read throws
    // before EnsureResult runs and leaves the existing result untouched.
    EnsureResult().Frequencies = ReadCloneFrequencies(FileName);
    ShowResultPages();
    EnableDisableTreeNodes();
  });
}

void TTumivarMainForm::ShowCloneSequences(const std::string& FileName) {
  // Asked before reading, because the loaded sequences also become the program's active data.
  if (!MayReplaceActiveData()) return;
  Loading("Oh no! An error occurred when loading clone sequences: ", [&] {
    EnsureResult().CloneSequences = ReadCloneSequences(FileName);
    ShowResultPages();
    LoadCloneSequencesAsActiveData();
    EnableDisableTreeNodes();
    DataPageControl->setCurrentWidget(CloneSequencesView);
  });
}

// P-values are added to frequencies already present, so those must come first, from a run or from
// a file. The error raised without them is caught by Loading and shown to the user.
void TTumivarMainForm::ShowPValues(const std::string& FileName) {
  Loading("Oh no! An error occurred while loading clone frequency pvalues: ", [&] {
    if (!FResult || !FResult->Frequencies)
      throw EZovaError("invalid TTumorCloneFrequenciesList (not initialized) in TCloneFrequencyPvalueParser.Create");
    ReadClonePValues(FileName, *FResult->Frequencies);
    ShowResultPages();
    ShowClonalComposition();
  });
}

// Tries the cheapest source first: a window still open is raised, then the display kept from a run
// is opened again, and last a window is built from the bare tree.
void TTumivarMainForm::ShowCloneTree() {
  if (FCloneTreeViewer) return BringToFront(FCloneTreeViewer);
  if (!FResult || !FResult->CloneTree.Tree) {
    Dialogs().ShowMessage("To view a clone tree, please run the 'Infer Clones' analysis first");
    return;
  }
  // A run's tree opens again as the run showed it: with the clones' states
  // and its caption (the display hands its window back to this one).
  if (FResult->CloneTreeDisplay) {
    auto info = std::make_unique<TAnalysisInfo>();
    // The display gets a copy, so the one in FResult remains for the next time the window is
    // closed and reopened.
    info->Assign(*FResult->CloneTreeDisplay);
    ResultDisplay().ShowTumivarResults(info);
    return;
  }
  if (QWidget* viewer = OpenTreeWindow(CloneTreeList(FResult->CloneTree), "Tumivar clone tree"))
    SetCloneTreeViewer(viewer);
}

// ---- Results ----

bool TTumivarMainForm::CheckCloseActiveData() {
  if (!FResult && !FCloneTreeViewer && !FTumorTreeViewer) return true;
  const TModalResult answer = Dialogs().MessageDlg(
      "Do you want to save current results before continuing? Otherwise the active results will be lost",
      TMsgDlgType::mtConfirmation, {mbYes, mbNo, mbCancel}, 0, "Save Active Results?");
  if (answer == mrNo) return true;
  if (answer != mrYes) return false;
  TFileDialogOptions options;
  options.InitialDir = std::filesystem::current_path().string();
  // For the data file "/data/run1.txt" the suggested name is "run1-results.txt".
  options.FileName = std::filesystem::path(FDataFileName).stem().string() + "-results.txt";
  const std::string name = FileDialogs().SaveFileName(options);
  if (name.empty()) return false;
  if (!FResult) return true;
  // The chosen name itself is not written: the save dialog's own question
  // about it says nothing of the files written beside it.
  if (const std::vector<std::string> existing = ExistingTumivarResultFiles(name, *FResult); !existing.empty()) {
    std::string list;
    for (const std::string& file : existing) list += "\n" + FileNameOnly(file);
    if (Dialogs().MessageDlg("These result files exist already:" + list + "\n\nDo you want to replace them?",
                             TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0, "Replace Files?") != mrYes)
      return false;
  }
  try {
    SaveTumivarResults(name, *FResult);
    return true;
  } catch (const std::exception& e) {
    // The results stay: the user may free some space and save again.
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when saving data: ") + UserErrorText(e));
    return false;
  }
}

// Callers have asked whether to save the results first.
void TTumivarMainForm::ClearPreviousResults() {
  FResult.reset();
  // The result windows go with the results they show; a tree window frees
  // itself when closed, and the guarded pointers then read null.
  for (QPointer<QWidget>* viewer : {&FCloneTreeViewer, &FTumorTreeViewer}) {
    if (QWidget* window = viewer->data()) {
      if (ResultWindowHooks().DiscardTreeWindow)
        ResultWindowHooks().DiscardTreeWindow(window);
      else
        window->close();
    }
    *viewer = nullptr;
  }
  // The clone sequences may stay the active data, now without a window.
  delete FCloneSequencesExplorer.data();
  FCloneSequencesExplorer = nullptr;
  CloneSequencesView->clear();
  CloneFrequenciesView->clear();
  // Removing a tab does not delete its page; ShowResultPages fills the same widgets and adds them
  // again.
  for (QWidget* page : {static_cast<QWidget*>(CloneSequencesView), static_cast<QWidget*>(CloneFrequenciesView)})
    if (const int i = DataPageControl->indexOf(page); i >= 0) DataPageControl->removeTab(i);
}

// Empties everything that came from the read-count or fraction file, results included. The
// copy-number table is left alone, so it stays loaded when another read-count file is opened.
void TTumivarMainForm::ClearProfileData() {
  // Unique among all tumour windows of the run of the program.
  static uint64_t LastDataVersion = 0;
  FDataVersion = ++LastDataVersion;
  FProfiles.reset();
  FCcf.reset();
  ClearPreviousResults();
  Node("empty")->setText(0, "empty");
  Node("N/A")->setText(0, "N/A");
  FDataFileName.clear();
  FTSPFileName.clear();
  FReadCoverage = 0.0;
  if (const int i = DataPageControl->indexOf(CcfTextEditor); i >= 0) DataPageControl->removeTab(i);
  // FProfiles is null by now, so this takes the freed table away from the grid model while keeping
  // the choice between counts and frequencies.
  SetShowCounts(FReadCountsModel->ShowCounts());
}

// For a caller that has already put the save question to the user: the flag makes closeEvent skip
// it.
void TTumivarMainForm::CloseAfterQuitAnswers() {
  FQuitAnswered = true;
  close();
}

void TTumivarMainForm::closeEvent(QCloseEvent* Event) {
  // Results nobody saved go only when the user says so, as before other
  // data replace them.
  if (!FQuitAnswered && !CheckCloseActiveData()) {
    Event->ignore();
    return;
  }
  // Set only once closing is certain. From here on, tree selections and the end of a clone tree
  // window no longer trigger work in this window.
  FIsClosing = true;
  if (TumivarHost() == this) {
    SetTumivarHost(FPreviousHost);
    SetTumivarOptionsPrompt({});
  }
  QMainWindow::closeEvent(Event);
}

}  // namespace zova
