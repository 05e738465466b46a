// TDisplayMatrixDlg: building the window, linking its data, first activation
// and layout.

#include "results/ui/display_matrix_dlg.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/version.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/window_placement.h"
#include "results/ui/display_matrix_model.h"
#include "results/ui/form_storage.h"

namespace zova {

// One flag for the whole process, handed out by reference: closeEvent writes it and
// FirstActivation reads it, so a new window with groups starts with the setting of the last such
// window closed. It starts as false and is not written to storage here.
bool& LastShowGroupNames() {
  static bool value = false;
  return value;
}

// Builds the empty shell: actions, menus, search panel, grid and status bar. The grid has no model
// until LinkDataClass brings the data and BuildGrid runs; the first show event with data then does
// the sizing and the menu states in FirstActivation.
TDisplayMatrixDlg::TDisplayMatrixDlg(QWidget* Owner)
    : QMainWindow(Owner), FStorage(std::make_unique<TFormStorage>("TDisplayMatrixDlg")) {
  setObjectName(QStringLiteral("DisplayMatrixDlg"));
  // An accepted close also deletes the window, so a pointer kept elsewhere dangles afterwards
  // unless its holder listens to FFormObservers.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Distance Explorer"));
  setMinimumSize(375, 203);
  resize(656, 376);
  // The actions come first because the menus and the search panel add the same QAction objects;
  // with the order turned round they would be handed unset pointers.
  CreateActions();
  CreateMenus();

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  CreateSearchPanel();
  layout->addWidget(SearchPanel);
  FGrid = new TDisplayMatrixView(central);
  FGrid->setObjectName(QStringLiteral("DisplayGrid"));
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
  FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FGrid->setWordWrap(false);
  // The grid font is fixed-pitch so the decimals line up; a stored choice wins.
  std::string fontName = FStorage->ReadString("GridFontName", "default");
  // "default" is the marker for no stored choice, not a font name, so it has to be replaced before
  // the QFont is made.
  if (fontName == "default") fontName = "Courier New";
  QFont font(ToQString(fontName), FStorage->ReadInteger("GridFontSize", 10));
  // If the named family is not installed, this hint steers Qt's substitute towards a typewriter
  // face, so the columns still line up.
  font.setStyleHint(QFont::TypeWriter);
  FGrid->setFont(font);
  layout->addWidget(FGrid);
  setCentralWidget(central);

  // The index in FStatusLabels is the panel number used by StatusText and by the callback set in
  // FirstActivation: 0 is the narrow panel, 1 the wide one that takes the spare width.
  FStatusLabels[0] = new QLabel(QStringLiteral(" "), this);
  FStatusLabels[0]->setMinimumWidth(50);
  FStatusLabels[1] = new QLabel(QStringLiteral(" "), this);
  FStatusLabels[1]->setMinimumWidth(500);
  statusBar()->addWidget(FStatusLabels[0]);
  statusBar()->addWidget(FStatusLabels[1], 1);
}

// The members are destroyed before the QWidget base deletes the child widgets. Without the
// detaching below, the grid would outlive FState, to which its model, headers and delegate hold
// references.
TDisplayMatrixDlg::~TDisplayMatrixDlg() {
  RemoveWindowFromTray(this);
  FFormObservers.TellFormGoes(this);
  // The grid reads the state while it goes; take it down first.
  if (FGrid) FGrid->setModel(nullptr);
}

// Creates each action once and shares it between toolbar, menus, context menu and search panel, so
// that hiding, disabling or checking it in one place shows everywhere.
void TDisplayMatrixDlg::CreateActions() {
  // Takes the member pointer by reference and fills it in. The hint serves both as tooltip and as
  // status tip; the window owns the action.
  auto make = [this](QAction*& A, const char* Name, const char* Caption, const char* Hint, const char* IconText) {
    A = new QAction(QString::fromUtf8(Caption), this);
    A->setObjectName(QString::fromLatin1(Name));
    A->setToolTip(QString::fromUtf8(Hint));
    A->setStatusTip(QString::fromUtf8(Hint));
    // The toolbar shows text without icons and prefers this short form, "Lower" for "Lower Left".
    // With a null IconText Qt falls back to the caption.
    if (IconText) A->setIconText(QString::fromUtf8(IconText));
  };
  make(LowerLeftAction, "LowerLeftAction", "Lower Left", "Distances in lower left", "Lower");
  make(UpperRightAction, "UpperRightAction", "Upper Right", "Distances in upper right", "Upper");
  make(ShowPairNamesAction, "ShowPairNamesAction", "Pair Names", "Show pair of taxa names", "Pairs");
  make(IncPrecisionAction, "IncPrecisionAction", "&Increment Precision", "Increment the precision of distances",
       "+Dec");
  make(DecPrecisionAction, "DecPrecisionAction", "&Decrement Precision", "Decrease the precision of distances", "-Dec");
  make(ExportDataAction, "ExportDataAction", "Export", "Export distances to a file", "Export");
  make(ExportExcelAction, "ExportExcelAction", "&Excel", "Export distances to an Excel file", "Excel");
  make(ExportToCsvAction, "ExportToCsvAction", "&CSV (comma separated values)", "Export distances to a CSV file",
       "CSV");
  make(ExportToZovaAction, "ExportToZovaAction", "&ZOVA", "Export distances to a ZOVA file", "ZOVA");
  make(ExportTextAction, "ExportTextAction", "Text", "Export distances to a text file", "Text");
  make(ShowCaptionAction, "ShowCaptionAction", "&Show Caption", "Display the Caption Expert window", "Caption");
  make(ShowAnalysisSummaryAction, "ShowAnalysisSummaryAction", "Show Analysis Summary", "Display analysis summary data",
       nullptr);
  make(FindFirstAction, "FindFirstAction", "Find &First", "Search taxa names from the first row", nullptr);
  make(FindNextAction, "FindNextAction", "Find &Next", "Search taxa names forward from the selected row", nullptr);
  make(FIndPreviousAction, "FIndPreviousAction", "Find &Previous", "Search taxa names backwards from the selected row",
       nullptr);
  make(ActionToggleSearchTools, "ActionToggleSearchTools", "&Display Search Toolbar",
       "Toggle the display of the search toolbar", nullptr);
  make(HideSearchToolsAction, "HideSearchToolsAction", "&Hide", "Hide the search toolbar", nullptr);
  make(ActionSortByGroup, "ActionSortByGroup", "By &Group", "Sort taxa by group names", nullptr);
  make(ActionSortAlphabetical, "ActionSortAlphabetical", "By &Name", "Sort taxa alphabetically by name", nullptr);
  make(ActionMoveToBottom, "ActionMoveToBottom", "Move to &Bottom", "Move the selected taxon to bottom", nullptr);
  make(ActionMoveToTop, "ActionMoveToTop", "Move to &Top", "Move the selected taxon to the top", nullptr);
  make(ActionSortByDistToFocalOtu, "ActionSortByDistToFocalOtu", "By &Distance to First Taxon",
       "Sort taxa by distance to the first taxon in the display", nullptr);
  make(ActionRestoreInputOrder, "ActionRestoreInputOrder", "By &Input Data Order",
       "Sort taxa by the original input data order", nullptr);
  FindFirstAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  FindNextAction->setShortcut(QKeySequence(Qt::Key_F3));
  FIndPreviousAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  ActionToggleSearchTools->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F3));
  for (QAction* a : {LowerLeftAction, UpperRightAction, ShowPairNamesAction, ActionToggleSearchTools})
    a->setCheckable(true);

  ToolBar = addToolBar(QStringLiteral("Tools"));
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setMovable(false);
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ToolBar->addActions({LowerLeftAction, UpperRightAction, ShowPairNamesAction, DecPrecisionAction, IncPrecisionAction});
  ExportButtonsSeparator = ToolBar->addSeparator();
  ToolBar->addActions({ExportDataAction, ExportExcelAction, ExportToCsvAction, ExportToZovaAction, ExportTextAction,
                       ShowCaptionAction});

  // The handlers hang on triggered, which setChecked does not emit. FirstActivation can therefore
  // set check marks from code without running them.
  connect(LowerLeftAction, &QAction::triggered, this, [this] { LowerLeftOrUpperRight(LowerLeftAction); });
  connect(UpperRightAction, &QAction::triggered, this, [this] { LowerLeftOrUpperRight(UpperRightAction); });
  connect(ShowPairNamesAction, &QAction::triggered, this, &TDisplayMatrixDlg::TogglePairName);
  connect(IncPrecisionAction, &QAction::triggered, this, &TDisplayMatrixDlg::IncPrecision);
  connect(DecPrecisionAction, &QAction::triggered, this, &TDisplayMatrixDlg::DecPrecision);
  // Each connection captures its own action by value, so ExportWith can tell the buttons apart by
  // pointer. The File menu's general export entry passes null instead.
  for (QAction* a : {ExportDataAction, ExportExcelAction, ExportToCsvAction, ExportToZovaAction, ExportTextAction})
    connect(a, &QAction::triggered, this, [this, a] { ExportWith(a); });
  connect(ShowCaptionAction, &QAction::triggered, this, &TDisplayMatrixDlg::ShowCaption);
  connect(ShowAnalysisSummaryAction, &QAction::triggered, this, &TDisplayMatrixDlg::ShowAnalysisSummary);
  connect(FindFirstAction, &QAction::triggered, this, &TDisplayMatrixDlg::FindFirst);
  connect(FindNextAction, &QAction::triggered, this, &TDisplayMatrixDlg::FindNext);
  connect(FIndPreviousAction, &QAction::triggered, this, &TDisplayMatrixDlg::FindPrevious);
  // Passes on the action's new checked state, while the Hide action on the next line has no such
  // state and sends a fixed false.
  connect(ActionToggleSearchTools, &QAction::triggered, this, &TDisplayMatrixDlg::ToggleSearchTools);
  connect(HideSearchToolsAction, &QAction::triggered, this, [this] { ToggleSearchTools(false); });
  connect(ActionSortByGroup, &QAction::triggered, this, [this] { SortBy(TMatrixSort::msByGroup); });
  connect(ActionSortAlphabetical, &QAction::triggered, this, [this] { SortBy(TMatrixSort::msByName); });
  connect(ActionSortByDistToFocalOtu, &QAction::triggered, this, [this] { SortBy(TMatrixSort::msByDistance); });
  connect(ActionRestoreInputOrder, &QAction::triggered, this, [this] { SortBy(TMatrixSort::msRestore); });
  // The connection carries no row number. The right-click handler in BuildGrid stores the row in
  // FContextRow before it opens the menu that holds these two actions.
  connect(ActionMoveToTop, &QAction::triggered, this, [this] { MoveContextRow(true); });
  connect(ActionMoveToBottom, &QAction::triggered, this, [this] { MoveContextRow(false); });
}

// Builds the menu bar and the context menu of the row names. Entries that are shown, hidden or
// checked later are kept in members; the rest are left to their menus.
void TDisplayMatrixDlg::CreateMenus() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  ShowTitleItem = file->addAction(QStringLiteral("Show Input Data &Title"), this, &TDisplayMatrixDlg::ShowTitle);
  ShowDescriptionItem =
      file->addAction(QStringLiteral("Show Analysis &Description"), this, &TDisplayMatrixDlg::ShowDescription);
  file->addAction(ShowAnalysisSummaryAction);
  file->addSeparator();
  ExportPrintItem =
      file->addAction(QStringLiteral("&Export/Print Distances. . ."), this, [this] { ExportWith(nullptr); });
  ExportPrintSeparator = file->addSeparator();
  ShowInvalidItem = file->addAction(QStringLiteral("Show Invalid Distance Pairs List"), this,
                                    &TDisplayMatrixDlg::ShowInvalidDistances);
  file->addSeparator();
  // Goes through QWidget::close, so quitting from the menu passes closeEvent and stores the
  // settings just as the window's close button does.
  QuitItem = file->addAction(QStringLiteral("&Quit Viewer"), this, &QWidget::close);

  QMenu* display = bar->addMenu(QStringLiteral("&Display"));
  // A separate action from the toolbar's ShowPairNamesAction, though both call TogglePairName.
  // Their check marks are not linked by Qt, so code that changes one has to change the other, as
  // FirstActivation does.
  ShowPairNameItem = display->addAction(QStringLiteral("Show &Pair Name"));
  ShowPairNameItem->setCheckable(true);
  connect(ShowPairNameItem, &QAction::triggered, this, &TDisplayMatrixDlg::TogglePairName);
  display->addSeparator();
  QMenu* sort = display->addMenu(QStringLiteral("&Sort Taxa"));
  sort->addAction(QStringLiteral("&Restore Input Order"), this, [this] { SortBy(TMatrixSort::msRestore); });
  sort->addAction(QStringLiteral("By &Name"), this, [this] { SortBy(TMatrixSort::msByName); });
  SortByGroupNameItem =
      sort->addAction(QStringLiteral("By &Group Name"), this, [this] { SortBy(TMatrixSort::msByGroup); });
  sort->addAction(ActionSortByDistToFocalOtu);
  display->addSeparator();
  ShowNamesItem = display->addAction(QStringLiteral("Show Names"));
  ShowGroupNamesItem = display->addAction(QStringLiteral("Show &Group Names"));
  for (QAction* a : {ShowNamesItem, ShowGroupNamesItem}) {
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, &TDisplayMatrixDlg::ToggleNames);
  }
  display->addSeparator();
  ChangeFontItem = display->addAction(QStringLiteral("Change &Font"), this, &TDisplayMatrixDlg::ChangeFont);

  QMenu* search = bar->addMenu(QStringLiteral("&Search"));
  search->addActions({FindFirstAction, FindNextAction, FIndPreviousAction, ActionToggleSearchTools});

  // Kept as a member because the menu is hidden as a whole, through its menuAction, for derived
  // windows or when the offers leave it out.
  AverageMenu = bar->addMenu(QStringLiteral("&Average"));
  OverallItem = AverageMenu->addAction(QStringLiteral("&Overall"), this, &TDisplayMatrixDlg::ShowOverallAverage);
  GroupAveragesSeparator = AverageMenu->addSeparator();
  WithinGroupsItem = AverageMenu->addAction(QStringLiteral("&Within Groups"));
  BetweenGroupsItem = AverageMenu->addAction(QStringLiteral("Between Groups"));
  NetBetweenGroupsItem = AverageMenu->addAction(QStringLiteral("&Net Between Groups"));
  VertebratesItem = AverageMenu->addAction(QStringLiteral("Avg. For Vertebrates"));
  VertebratesItem->setVisible(false);
  for (QAction* a : {WithinGroupsItem, BetweenGroupsItem, NetBetweenGroupsItem, VertebratesItem})
    connect(a, &QAction::triggered, this, [this, a] { ShowGroupAverages(a); });

  // An action placed straight on the menu bar: a click opens the caption at once, with no submenu.
  CaptionMenuItem = bar->addAction(QStringLiteral("Caption"));
  connect(CaptionMenuItem, &QAction::triggered, this, &TDisplayMatrixDlg::ShowCaption);
  // Starts empty; changeEvent hands it to UpdateMenuForPinupItems each time the window becomes the
  // active one.
  WindowsMenu = bar->addMenu(QStringLiteral("&Windows"));
  QMenu* help = bar->addMenu(QStringLiteral("&Help "));
  SetMenuHelpContexts(this, HelpContext, {}, {{"&File", 3545}, {"&Display", 3544}, {"&Average", 3543}});
  ContentsItem = help->addAction(QStringLiteral("&Contents"), this, &TDisplayMatrixDlg::ShowHelpContents);
  ContentsItem->setShortcut(QKeySequence(Qt::Key_F1));
  // There is no assistant service to ask.
  AskAssistantItem = help->addAction(QStringLiteral("Ask &ZOVA Assistant"));
  AskAssistantItem->setVisible(false);

  // Not attached to a widget. The row header asks for it through customContextMenuRequested, and
  // BuildGrid connects that signal anew for each header it creates.
  NamesContextMenu = new QMenu(this);
  NamesContextMenu->addActions({ActionMoveToTop, ActionMoveToBottom});
  NamesContextMenu->addAction(QStringLiteral("Restore &Input Data Order"), this,
                              [this] { SortBy(TMatrixSort::msRestore); });
  QMenu* sortSub = NamesContextMenu->addMenu(QStringLiteral("&Sort"));
  sortSub->addActions({ActionSortAlphabetical, ActionSortByGroup, ActionSortByDistToFocalOtu, ActionRestoreInputOrder});
}

void TDisplayMatrixDlg::CreateSearchPanel() {
  SearchPanel = new QWidget(this);
  SearchPanel->setObjectName(QStringLiteral("SearchPanel"));
  auto* l = new QHBoxLayout(SearchPanel);
  l->setContentsMargins(4, 2, 4, 2);
  l->addWidget(new QLabel(QStringLiteral("Search"), SearchPanel));
  SearchEdit = new QLineEdit(SearchPanel);
  SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
  l->addWidget(SearchEdit, 1);
  auto* tools = new QToolBar(SearchPanel);
  tools->addActions({FindFirstAction, FIndPreviousAction, FindNextAction});
  l->addWidget(tools);
  auto* hide = new QToolButton(SearchPanel);
  hide->setDefaultAction(HideSearchToolsAction);
  l->addWidget(hide);
  // Hidden explicitly, since a child widget would otherwise appear along with the window.
  SearchPanel->hide();
  // Typing clears the highlighted hit; Enter searches from the top.
  connect(SearchEdit, &QLineEdit::textEdited, this, [this] {
    // -1 stands for no hit. The textEdited signal comes from the user's typing and not from
    // setText, so filling the box from code leaves the hit alone.
    if (FState) FState->SearchResultIndex = -1;
    Repaint();
  });
  connect(SearchEdit, &QLineEdit::returnPressed, this, [this] {
    if (!SearchEdit->text().isEmpty()) FindFirst();
  });
}

// Takes ownership of the data and needs a non-null pointer, as BuildGrid dereferences it. A view
// state linked earlier is kept; otherwise a fresh one is made, so either link call may come first.
void TDisplayMatrixDlg::LinkDataClass(std::unique_ptr<TD_DisplayMatrix> Data) {
  FData = std::move(Data);
  if (!FViewState) FViewState = std::make_unique<TVS_DisplayMatrix>();
  BuildGrid();
}

// Before the data is there the view state is just stored, and LinkDataClass builds the grid later;
// with data present the grid is rebuilt at once, which needs VS to be non-null. FIsActivated lives
// in this object, so a new view state brings its own answer to whether FirstActivation has run.
void TDisplayMatrixDlg::LinkVisualStatusClass(std::unique_ptr<TVS_DisplayMatrix> VS) {
  FViewState = std::move(VS);
  if (FData) BuildGrid();
}

// Replaces everything that refers to the window state in one go: model, both headers and delegate
// are made for the new state, and the old state is freed after them. Needs FData and FViewState.
// It can run repeatedly, and the user's three display flags are carried over from the old state.
void TDisplayMatrixDlg::BuildGrid() {
  FData->LinkVisualStatusClass(FViewState.get());
  // Detaches the old model first, so the view does not ask it for cells while its parts are
  // exchanged.
  FGrid->setModel(nullptr);
  auto state = std::make_unique<TMatrixWindowState>(*FData, *FViewState);
  if (FState) {
    state->ShowNames = FState->ShowNames;
    state->ShowGroupNames = FState->ShowGroupNames;
    state->ShowPairName = FState->ShowPairName;
  }
  state->IsDerivedWindow = FIsDerived;
  // Model, headers and delegate keep referring to this state object. Moving the unique_ptr into
  // FState later leaves the object at its address, so those references stay valid.
  auto* model = new TDisplayMatrixModel(*state, this);
  auto* rows = new TDisplayMatrixHeader(Qt::Vertical, *state, FGrid);
  auto* cols = new TDisplayMatrixHeader(Qt::Horizontal, *state, FGrid);
  // The table view deletes the header it replaces, and the connections made to that header go with
  // it. Hence the signals are connected again below without doubling.
  FGrid->setVerticalHeader(rows);
  FGrid->setHorizontalHeader(cols);
  FGrid->setModel(model);
  // Unlike the headers, a replaced delegate is not deleted by the view. It is remembered here and
  // deleted once the new one is installed.
  QAbstractItemDelegate* oldDelegate = FGrid->itemDelegate();
  FGrid->setItemDelegate(new TDisplayMatrixDelegate(*state, FGrid));
  delete oldDelegate;
  delete FModel;
  FModel = model;
  // This assignment frees the previous state, so it has to follow the removal of the old model,
  // headers and delegate.
  FState = std::move(state);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  cols->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  rows->setSectionsMovable(true);
  rows->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(rows, &QHeaderView::sectionMoved, this, &TDisplayMatrixDlg::RowMoved);
  connect(rows, &QHeaderView::customContextMenuRequested, this, [this, rows](const QPoint& At) {
    // Header indexes count from 0 and the display rows from 1: a click on the third row gives 2 +
    // 1 = 3. Below the last row logicalIndexAt returns -1, which becomes 0, no row.
    FContextRow = rows->logicalIndexAt(At) + 1;
    NamesContextMenu->popup(rows->mapToGlobal(At));
  });
  // setModel gives the view a new selection model, so this connection must come after it and be
  // made again at each build.
  connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, &TDisplayMatrixDlg::CurrentCellChanged);
}

// The summary is kept by the data object. Without linked data the lines are dropped, so
// LinkDataClass has to come first.
void TDisplayMatrixDlg::SetAnalysisSummary(std::unique_ptr<TStringList> Lines) {
  if (FData) FData->SetAnalysisSummary(std::move(Lines));
}

// Swaps the general export entries for one button per format in Options. Best called before the
// window is first shown: FirstActivation narrows the ZOVA button further, and a later call with
// meZova would make it visible again.
void TDisplayMatrixDlg::SetExportOptions(TMatrixExportOptionsSet Options) {
  ExportPrintItem->setVisible(false);
  ExportPrintSeparator->setVisible(false);
  ExportDataAction->setVisible(false);
  ExportButtonsSeparator->setVisible(false);
  ExportToZovaAction->setVisible(Options.Contains(meZova));
  ExportToCsvAction->setVisible(Options.Contains(meCsv));
  ExportExcelAction->setVisible(Options.Contains(meExcel));
  ExportTextAction->setVisible(Options.Contains(meText));
}

// Works before or after the data is linked: FIsDerived is remembered for states that BuildGrid
// makes later, and a state that exists already is marked directly.
void TDisplayMatrixDlg::SetIsDerivedWindow() {
  FIsDerived = true;
  if (FState) FState->IsDerivedWindow = true;
  ShowCaptionAction->setVisible(false);
  ShowCaptionAction->setEnabled(false);
  CaptionMenuItem->setVisible(false);
  AverageMenu->menuAction()->setVisible(false);
}

TTrayWindowFacts TDisplayMatrixDlg::TrayFacts() const {
  TTrayWindowFacts f;
  f.ClassName = "TDisplayMatrixDlg";
  f.Count1 = NumTaxa();
  f.Count2 = NumGroups();
  return f;
}

namespace {

const TPublishedPropertyTable<TDisplayMatrixDlg>& WindowProperties() {
  // Built at the first call and shared by all windows of the class; each entry gets the window as
  // an argument. Value lookup, name test and name list all use this one table, so a new property
  // needs one new row.
  static const TPublishedPropertyTable<TDisplayMatrixDlg> Table = {
      {"NumTaxa", [](const TDisplayMatrixDlg& w) { return TPublishedValue::Integer(w.NumTaxa()); }},
      {"NumGroups", [](const TDisplayMatrixDlg& w) { return TPublishedValue::Integer(w.NumGroups()); }},
  };
  return Table;
}

}  // namespace

std::optional<TPublishedValue> TDisplayMatrixDlg::GetPublishedValue(std::string_view Name) const {
  return WindowProperties().Get(*this, Name);
}

bool TDisplayMatrixDlg::PublishesProperty(std::string_view Name) const { return WindowProperties().Has(Name); }

std::vector<std::string> TDisplayMatrixDlg::PublishedPropertyNames() const { return WindowProperties().Names(); }

// Panel must be 0 or 1, as it indexes FStatusLabels directly.
QString TDisplayMatrixDlg::StatusText(int32_t Panel) const { return FStatusLabels[Panel]->text(); }

// ---- Activation ----

void TDisplayMatrixDlg::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // Show events also arrive when a window is restored or shown again, so the flag keeps the set-up
  // to one run per view state. A window shown before its data is linked waits for a later show
  // event.
  if (FData && FViewState && !FViewState->FIsActivated) FirstActivation();
}

void TDisplayMatrixDlg::changeEvent(QEvent* Event) {
  // ActivationChange is sent on gaining and on losing activation; the second test lets just the
  // gain through.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) UpdateMenuForPinupItems(WindowsMenu, this);
  QMainWindow::changeEvent(Event);
}

// Brings actions, state and sizes in line with the linked data. The steps build on each other:
// precision before column widths, display flags before the row names are measured, and all sizes
// before the window is fitted and placed.
void TDisplayMatrixDlg::FirstActivation() {
  // Set at the start, so that a show event arriving during the set-up does not begin it a second
  // time.
  FViewState->FIsActivated = true;
  if (FIsDerived) FState->IsDerivedWindow = true;
  const TMatrixWindowOffers offers = FState->Offers();
  // Can take the button away but not bring it back: one hidden by SetExportOptions stays hidden
  // whatever the offers say.
  ExportToZovaAction->setVisible(ExportToZovaAction->isVisible() && offers.OwnFormatExport);
  // Everything starts checked; for data with groups, the group names item is then overruled
  // further down by the setting of the last window closed.
  for (QAction* a : {ShowGroupNamesItem, ShowNamesItem, ShowPairNameItem, ShowPairNamesAction}) a->setChecked(true);
  for (QAction* a : {ShowPairNameItem, ShowPairNamesAction, LowerLeftAction, UpperRightAction})
    a->setEnabled(offers.PairNameEnabled);
  AverageMenu->menuAction()->setVisible(offers.AverageMenu);
  // For test results the tooltips name the value shown instead of "Distances".
  if (FData->FIsTestResult) {
    LowerLeftAction->setToolTip(ToQString(FData->FValueLabel + " in lower left"));
    UpperRightAction->setToolTip(ToQString(FData->FValueLabel + " in upper right"));
  }
  ShowGroupNamesItem->setVisible(offers.GroupNameItems);
  SortByGroupNameItem->setVisible(offers.GroupNameItems);
  (FData->isDataLowerLeft ? LowerLeftAction : UpperRightAction)->setChecked(true);
  // Has to precede the two checks below, which depend on the precision in force, and
  // ComputeColumnWidths, which formats with FPrecision.
  FState->ApplyBestPrecision();
  IncPrecisionAction->setEnabled(FState->CanIncPrecision());
  DecPrecisionAction->setEnabled(FState->CanDecPrecision());
  OverallItem->setEnabled(offers.OverallEnabled);
  for (QAction* a : {WithinGroupsItem, BetweenGroupsItem, NetBetweenGroupsItem, GroupAveragesSeparator})
    a->setVisible(offers.GroupAverageItems);
  if (FData->HasGroups()) ShowGroupNamesItem->setChecked(LastShowGroupNames());
  // The check marks are the source here: they replace the flags in the state, including those
  // BuildGrid carried over.
  FState->ShowNames = ShowNamesItem->isChecked();
  FState->ShowGroupNames = ShowGroupNamesItem->isChecked();
  FState->ShowPairName = ShowPairNameItem->isChecked();
  // Installed before the method name is sent, so that text reaches the wide panel. Indexes other
  // than 0 and 1 are ignored. The lambda holds this window, which owns the view state that holds
  // the lambda.
  FViewState->OnStatusBarTextChange = [this](int32_t Index, const std::string& Text) {
    if (Index >= 0 && Index < 2) FStatusLabels[Index]->setText(ToQString(Text));
  };
  FViewState->SetStatusBarText(1, FData->FMethodName);
  ComputeColumnWidths();
  ComputeNameColumnWidth();
  // Four pixels on top of the font height: a 16 pixel font gives rows of 20. FitWindowToGrid
  // multiplies this size by the number of rows.
  FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 4);
  FitWindowToGrid();
  PlaceNewWindow(*this);
  Repaint();
  AddWindowToTray(this);
}

// Gives all columns one width, measured on the largest value. With MaxD 0.125 and precision 3 the
// sample is "0.1250", or "-0.1250" if negative values are allowed, plus 6 pixels. Depends on font
// and precision, so a change of either calls for a new run.
void TDisplayMatrixDlg::ComputeColumnWidths() {
  const QFontMetrics fm(FGrid->font());
  // One decimal more than shown stands for the trailing blank; negative
  // values need room for their sign, or it would be cut off.
  std::string widest = fmt::format("{:.{}f}", FData->MaxD(), FViewState->FPrecision + 1);
  if (FData->FAllowNegative) widest.insert(0, "-");
  const int width = fm.horizontalAdvance(ToQString(widest)) + 6;
  // The floor matters for short samples: in a proportional font "0.0" can be narrower than "000".
  FGrid->horizontalHeader()->setDefaultSectionSize(std::max(width, fm.horizontalAdvance(QStringLiteral("000")) + 6));
  // Replaces the minimum the header would otherwise take from style and font, so that it does not
  // stand in the way of narrow columns.
  FGrid->horizontalHeader()->setMinimumSectionSize(1);
}

// Measures each row label in the header's own font and adds 12 pixels: a widest label of 90 gives
// 102. With no rows the width is 12. The result is also kept in the view state, where
// FitWindowToGrid reads it.
void TDisplayMatrixDlg::ComputeNameColumnWidth() {
  const QFontMetrics fm(FGrid->verticalHeader()->font());
  int widest = 0;
  for (int32_t r = 1; r <= FData->NoOfRows(); ++r)
    widest = std::max(widest, fm.horizontalAdvance(ToQString(FState->RowLabel(r))));
  FViewState->FMaxColWidth = widest + 12;
  FGrid->verticalHeader()->setFixedWidth(FViewState->FMaxColWidth);
}

void TDisplayMatrixDlg::FitWindowToGrid() {
  // The chrome is measured with the layout in force.
  if (layout()) layout()->activate();
  const int frame = 2 * FGrid->frameWidth();
  TMatrixFitInput in;
  // Full height without scrolling: a header of 24, ten rows of 20 and a frame of 2 make 226.
  in.TableHeight = FGrid->horizontalHeader()->sizeHint().height() +
                   FData->NoOfRows() * FGrid->verticalHeader()->defaultSectionSize() + frame;
  in.TableWidth = FViewState->FMaxColWidth + FData->NoOfCols() * FGrid->horizontalHeader()->defaultSectionSize() + frame;
  // Whatever the window needs around the grid (menu, toolbar, status bar) is found as the
  // difference between window and grid size, so new panels are counted without a change here.
  in.ChromeHeight = height() - FGrid->height();
  in.ChromeWidth = width() - FGrid->width();
  in.DefaultWidth = width();
  in.DefaultHeight = height();
  in.MinWidth = ToolBar->sizeHint().width() + 8;
  in.ScrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FGrid);
  const TMatrixFitSize size = MatrixWindowFit(in);
  // The window's minimum of 375 by 203 wins over the computed size: 300 by 400 becomes 375 by 400.
  resize(QSize(size.Width, size.Height).expandedTo(minimumSize()));
}

void TDisplayMatrixDlg::Repaint() {
  // Nothing to draw before BuildGrid has run, for instance when the search box is edited early.
  if (!FModel) return;
  FModel->Refresh();
  // Cells and the two headers are separate widgets, each with a viewport of its own, so each is
  // told to redraw. update() merely schedules the painting, and repeated calls are merged.
  FGrid->viewport()->update();
  FGrid->verticalHeader()->viewport()->update();
  FGrid->horizontalHeader()->viewport()->update();
}

void TDisplayMatrixDlg::CurrentCellChanged() {
  const QModelIndex i = FGrid->currentIndex();
  // The index is invalid when no cell is current; the status bar then keeps its last text.
  if (!i.isValid() || !FState) return;
  FState->UpdateStatus(i.row() + 1, i.column() + 1);
}

// Example: dragging the fifth row to second place arrives as OldVisual 4 and NewVisual 1. The
// section is moved back from 1 to 4, then MoveRow(5, 2) reorders the data. Header positions and
// row numbers thus stay equal, which the right-click handler relies on.
void TDisplayMatrixDlg::RowMoved(int /*LogicalIndex*/, int OldVisual, int NewVisual) {
  // The header only shows the move; the data's display order makes it.
  QHeaderView* rows = FGrid->verticalHeader();
  {
    // Moving the section back would emit sectionMoved again and re-enter this method; the blocker
    // ends with the inner scope.
    QSignalBlocker block(rows);
    rows->moveSection(NewVisual, OldVisual);
  }
  FState->MoveRow(OldVisual + 1, NewVisual + 1);
  Repaint();
}

void TDisplayMatrixDlg::closeEvent(QCloseEvent* Event) {
  // Windows without groups leave the shared flag alone, as their group names item does not reflect
  // a choice by the user.
  if (FData && FData->HasGroups()) LastShowGroupNames() = ShowGroupNamesItem->isChecked();
  FStorage->Save();
  QMainWindow::closeEvent(Event);
  if (!Event->isAccepted()) return;
  FClosed = true;
  // WA_DeleteOnClose deletes the window some time after this event, so observers are told already
  // now. The destructor tells them as well, which covers windows destroyed without being closed.
  FFormObservers.TellFormGoes(this);
}

// The first show triggers FirstActivation if data is linked. For a window already open, show
// changes nothing, and the other two calls bring it to the front and ask for the focus.
void TDisplayMatrixDlg::BringUp() {
  show();
  raise();
  activateWindow();
}

}  // namespace zova
