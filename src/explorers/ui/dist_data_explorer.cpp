/*
 * Shows pairwise distances in a grid whose row 0 and column 0 hold the taxon names, with the
 * values in the lower-left triangle. The data come from the global D_InputDistData, while the
 * display choices live in a view state that ViewSlot owns and the window holds by reference, so
 * the state must outlive the window. Menu, toolbar and grid callbacks lead to methods that update
 * the view state, recompute the sizes and repaint through DrawCell. The free functions at the end
 * keep the order of creation and release.
 */
#include "explorers/ui/dist_data_explorer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/zova_consts.h"
#include "common/zova_switches.h"
#include "data/input_dist_data.h"
#include "data/otu_info.h"
#include "explorers/ui/dist_grid.h"
#include "explorers/ui/grid_check_image.h"
#include "explorers/ui/taxa_gps_dlg.h"
#include "platform/dialogs.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"

namespace zova {

// A QPointer turns null by itself when the window is deleted, also when its Qt parent deletes it,
// so testing it is enough before use.
QPointer<TV_DistDataExplorer> V_DistDataExplorer;

namespace {

// The one owner of the view state. VS_DistDataExplorer is a plain pointer to the same object and
// has to be set and cleared together with this slot.
std::unique_ptr<TVS_DistDataExplorer>& ViewSlot() {
  static std::unique_ptr<TVS_DistDataExplorer> view;
  return view;
}

const QColor Aqua(0, 255, 255);
const QColor Navy(0, 0, 128);
const QColor Grey(128, 128, 128);

// An empty font name or a size that is not positive, as in a view state not yet filled, falls back
// to Courier New at 10 points.
QFont GridFont(const TDistExplorerView& View) {
  QFont font(ToQString(View.FontName.empty() ? std::string("Courier New") : View.FontName));
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(View.FontSize > 0 ? View.FontSize : 10);
  return font;
}

}  // namespace

// ---- Creation ----

TV_DistDataExplorer::TV_DistDataExplorer(QWidget* Owner, TVS_DistDataExplorer& View, const std::string& Caption)
    : QMainWindow(Owner, Qt::Window), FView(View) {
  setObjectName(QStringLiteral("V_DistDataExplorer"));
  setWindowTitle(ToQString(Caption));
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  DataGrid = new TDistGrid(central);
  layout->addWidget(DataGrid, 1);
  SearchPanel = new QWidget(central);
  SearchPanel->setObjectName(QStringLiteral("SearchPanel"));
  auto* search = new QHBoxLayout(SearchPanel);
  search->setContentsMargins(6, 3, 6, 3);
  search->addWidget(new QLabel(QStringLiteral("Search"), SearchPanel));
  SearchEdit = new QLineEdit(SearchPanel);
  SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
  search->addWidget(SearchEdit, 1);
  layout->addWidget(SearchPanel);
  SearchPanel->hide();
  setCentralWidget(central);
  StatusLabel = new QLabel(this);
  StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
  statusBar()->addWidget(StatusLabel, 1);
  // The actions must exist before the menus, the help contexts and the search buttons below, which
  // all take the action pointers.
  CreateActions();
  CreateMenus();
  SetMenuHelpContexts(this, HelpContext, {}, {{"&File", 3539}, {"&Display", 3540}, {"&Average", 3541}});
  SetHelpContext(EditTaxaGroupsAction, 3012);
  for (QAction* a : {FindPrevAction, FindNextAction, FindFirstAction, HideSearchAction}) {
    auto* b = new QToolButton(SearchPanel);
    b->setDefaultAction(a);
    search->addWidget(b);
  }
  DataGrid->OnDrawCell = [this](QPainter& P, int C, int R, const QRect& Rect, bool F) { DrawCell(P, C, R, Rect, F); };
  DataGrid->OnLabelClick = [this](int Row, const QPoint& Pos, const QSize& Size) {
    // Only a click on the check box toggles the taxon; a click elsewhere on the label leaves the
    // selection as it is.
    if (HitsCheckBox(Pos.x(), Pos.y(), Size.height(), FCheckedImage.width(), FCheckedImage.height()))
      ToggleTaxonSelection(Row);
  };
  DataGrid->OnRowMoved = [this](int From, int To) { MoveRow(From, To); };
  DataGrid->OnNamesContextMenu = [this](int Row, const QPoint& Global) {
    // The popup's move actions run later and carry no row, so the row under the pointer is kept
    // here for them.
    FPopupRow = Row;
    NamesColumnPopupMenu->popup(Global);
  };
  DataGrid->OnNamesColumnResized = [this] { FView.ViewChanged = true; };
  connect(SearchEdit, &QLineEdit::returnPressed, this, [this] {
    if (!SearchEdit->text().isEmpty()) FindFirst();
  });
  // A highlighted hit belongs to the text that found it, so any edit of that text removes it.
  connect(SearchEdit, &QLineEdit::textChanged, this, [this] { ClearHighlight(); });

  // The images are made in the constructor because the width of the names column and the hit test
  // of the check box both depend on their size.
  FCheckedImage = GridCheckImage(this, true);
  FUncheckedImage = GridCheckImage(this, false);
  TFormProperties props("TV_DistDataExplorer");
  QFont font = props.FontValue(QStringLiteral("DataGrid.Font"), GridFont(FView));
  DataGrid->setFont(font);
  // The font in use may come from the form properties and not from the view, so its family and
  // size are written back to keep the two in step.
  FView.FontName = font.family().toStdString();
  FView.FontSize = font.pointSize();
  resize(800, 560);
  if (!IsPrototyper) AddWindowToTray(this);
}

TV_DistDataExplorer::~TV_DistDataExplorer() { RemoveWindowFromTray(this); }

TTrayWindowFacts TV_DistDataExplorer::TrayFacts() const {
  TTrayWindowFacts f;
  f.ClassName = "TV_DistDataExplorer";
  f.Count1 = NumTaxa();
  return f;
}

void TV_DistDataExplorer::CreateActions() {
  auto make = [this](const char* Name, const char* Caption, const char* Hint = "", const QKeySequence& Key = {}) {
    auto* a = new QAction(QString::fromUtf8(Caption), this);
    a->setObjectName(QString::fromLatin1(Name));
    if (*Hint) a->setToolTip(QString::fromUtf8(Hint));
    if (!Key.isEmpty()) a->setShortcut(Key);
    // Adding the action to the window itself keeps its shortcut working when no visible menu or
    // button carries it. Escape needs this: HideSearchAction sits only on the search panel.
    addAction(a);
    return a;
  };
  EditTaxaGroupsAction = make("EditTaxaGroupsAction", "Select && Edit Taxa/Gps");
  SaveSessionAction = make("SaveSessionAction", "Save Session");
  ExportAction = make("ExportAction", "&Export/Print Distances");
  QuitAction = make("QuitAction", "&Quit Viewer");
  ShowSelTaxaAction = make("ShowSelTaxaAction", "&Show only Selected Taxa");
  ShowSelTaxaAction->setCheckable(true);
  SortInputAction = make("SortInputAction", "&Input Data Order", "Order taxa according to the original input order");
  SortNameAction = make("SortNameAction", "&By Name", "Sort alphabetically by taxa names");
  SortGroupAction = make("SortGroupAction", "By &Group Name", "Sort alphabetcally by group names");
  ShowGpNamesAction = make("ShowGpNamesAction", "Show &Group Names");
  ShowGpNamesAction->setCheckable(true);
  ChangeFontAction = make("ChangeFontAction", "Change &Font");
  FindFirstAction = make("FindFirstAction", "Find &First", "Search taxa names forward from the first row",
                         QKeySequence(Qt::CTRL | Qt::Key_F));
  FindPrevAction = make("FindPrevAction", "Find &Previous", "Search taxa names backwards from the selected row",
                        QKeySequence(Qt::SHIFT | Qt::Key_F3));
  FindNextAction = make("FindNextAction", "Find &Next",
                        "Search taxa names in the forward direction from the selected row", QKeySequence(Qt::Key_F3));
  SearchToolbarAction = make("SearchToolbarAction", "&Display Search Toolbar", "Toggle the search toolbar",
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  SearchToolbarAction->setCheckable(true);
  HideSearchAction = make("HideSearchAction", "&Close", "Hide the search toolbar", QKeySequence(Qt::Key_Escape));
  HideSearchAction->setIconText(QStringLiteral("Hide"));
  OverallAction = make("OverallAction", "&Overall");
  WithinAction = make("WithinAction", "&Within Groups");
  BetweenAction = make("BetweenAction", "Between Groups");
  NetAction = make("NetAction", "&Net Between Groups");
  MoveToTopAction = make("MoveToTopAction", "Move to &Top", "Move the selected taxon to the top of the display");
  MoveToBottomAction =
      make("MoveToBottomAction", "Move to &Bottom", "Move the selected taxon to the bottom of the display");
  PopupSortGroupAction = make("PopupSortGroupAction", "By &Group", "Sort alphabetcally by group names");
  SortDistanceAction =
      make("SortDistanceAction", "By &Distance to First Taxon", "Sort taxa by distance to first taxon in the display");
  ExportExcelAction = make("ExportExcelAction", "Excel", "Export data in Excel format");
  ExportCsvAction = make("ExportCsvAction", "CSV", "Export data as Comma Seperated Values");
  ExportZovaAction = make("ExportZovaAction", "ZOVA", "Export data in ZOVA format");
  ExportTextAction = make("ExportTextAction", "Text", "Export data as plain text");
  DecPrecisionAction = make("DecPrecisionAction", "Decrease Precision", "Show one decimal less");
  IncPrecisionAction = make("IncPrecisionAction", "Increase Precision", "Show one decimal more");
  HelpContentsAction = make("HelpContentsAction", "&Contents");
  AskAssistantAction = make("AskAssistantAction", "Ask &ZOVA Assistant");

  connect(EditTaxaGroupsAction, &QAction::triggered, this, [this] { EditTaxaGroups(); });
  connect(SaveSessionAction, &QAction::triggered, this, [this] { SaveSessionItemClick(); });
  connect(ExportAction, &QAction::triggered, this, [this] { ExportDistances(ExportNone); });
  connect(QuitAction, &QAction::triggered, this, &QWidget::close);
  connect(ShowSelTaxaAction, &QAction::triggered, this, [this] { ToggleShowOnlySelected(); });
  connect(SortInputAction, &QAction::triggered, this, [this] { SortByInputOrder(); });
  connect(SortNameAction, &QAction::triggered, this, [this] { SortByName(); });
  connect(SortGroupAction, &QAction::triggered, this, [this] { SortByGroupName(); });
  connect(PopupSortGroupAction, &QAction::triggered, this, [this] { SortByGroupName(); });
  connect(SortDistanceAction, &QAction::triggered, this, [this] { SortByDistanceToFirst(); });
  connect(ShowGpNamesAction, &QAction::triggered, this, [this] { ToggleShowGroupNames(); });
  connect(ChangeFontAction, &QAction::triggered, this, [this] { ChangeFont(); });
  connect(FindFirstAction, &QAction::triggered, this, [this] { FindFirst(); });
  connect(FindPrevAction, &QAction::triggered, this, [this] { FindPrevious(); });
  connect(FindNextAction, &QAction::triggered, this, [this] { FindNext(); });
  connect(SearchToolbarAction, &QAction::triggered, this,
          [this] { SearchPanel->setVisible(SearchToolbarAction->isChecked()); });
  connect(HideSearchAction, &QAction::triggered, this, [this] {
    // isHidden asks for the panel's own flag, not for whether it can be seen on screen. Unchecking
    // the toolbar action by code does not emit triggered, so the panel has to be hidden here
    // explicitly.
    if (!SearchPanel->isHidden()) {
      SearchPanel->hide();
      SearchToolbarAction->setChecked(false);
    }
  });
  connect(OverallAction, &QAction::triggered, this, [this] { OverallAverage(); });
  connect(WithinAction, &QAction::triggered, this, [] { AvgGpsCalculation(gdWithinGroupMean); });
  connect(BetweenAction, &QAction::triggered, this, [] { AvgGpsCalculation(gdBetweenGroupMean); });
  connect(NetAction, &QAction::triggered, this, [] { AvgGpsCalculation(gdNetGroupMean); });
  connect(MoveToTopAction, &QAction::triggered, this, [this] {
    // Row 0 is the header, so the first taxon is at row 1 and has nowhere higher to go.
    if (FPopupRow > 1) MoveRow(FPopupRow, 1);
  });
  connect(MoveToBottomAction, &QAction::triggered, this, [this] {
    // The last taxon is at RowCount() - 1: with 5 taxa there are 6 rows, and row 5 is already at
    // the bottom. A popup row of 0 is the header and is not moved.
    if (FPopupRow > 0 && FPopupRow < DataGrid->RowCount() - 1) MoveRow(FPopupRow, DataGrid->RowCount() - 1);
  });
  connect(ExportExcelAction, &QAction::triggered, this, [this] { ExportDistances(ExportExelXML); });
  connect(ExportCsvAction, &QAction::triggered, this, [this] { ExportDistances(ExportCSV); });
  connect(ExportZovaAction, &QAction::triggered, this, [this] { ExportDistances(ExportZova); });
  connect(ExportTextAction, &QAction::triggered, this, [this] { ExportDistances(ExportText); });
  connect(DecPrecisionAction, &QAction::triggered, this, [this] { ChangePrecision(-1); });
  connect(IncPrecisionAction, &QAction::triggered, this, [this] { ChangePrecision(+1); });
  connect(HelpContentsAction, &QAction::triggered, this, [] { Dialogs().ShowHelpContext(HelpContext); });
  connect(AskAssistantAction, &QAction::triggered, this,
          [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(ZovaAssistantUrl))); });
}

void TV_DistDataExplorer::CreateMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  for (QAction* a : {EditTaxaGroupsAction, SaveSessionAction, ExportAction}) file->addAction(a);
  file->addSeparator();
  file->addAction(QuitAction);
  QMenu* display = menuBar()->addMenu(QStringLiteral("&Display"));
  display->addAction(ShowSelTaxaAction);
  QMenu* sort = display->addMenu(QStringLiteral("&Sort Taxa"));
  for (QAction* a : {SortInputAction, SortNameAction, SortGroupAction}) sort->addAction(a);
  display->addAction(ShowGpNamesAction);
  display->addAction(ChangeFontAction);
  QMenu* search = menuBar()->addMenu(QStringLiteral("&Search"));
  for (QAction* a : {FindFirstAction, FindPrevAction, FindNextAction, SearchToolbarAction}) search->addAction(a);
  AverageMenu = menuBar()->addMenu(QStringLiteral("&Average"));
  AverageMenu->setObjectName(QStringLiteral("AverageMenu"));
  for (QAction* a : {OverallAction, WithinAction, BetweenAction, NetAction}) AverageMenu->addAction(a);
  // The menu starts hidden and is shown at the end of Initialize.
  AverageMenu->menuAction()->setVisible(false);
  WindowsMenu = menuBar()->addMenu(QStringLiteral("&Windows"));
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->addAction(HelpContentsAction);
  help->addAction(AskAssistantAction);

  NamesColumnPopupMenu = new QMenu(this);
  NamesColumnPopupMenu->setObjectName(QStringLiteral("NamesColumnPopupMenu"));
  NamesColumnPopupMenu->addAction(MoveToTopAction);
  NamesColumnPopupMenu->addAction(MoveToBottomAction);
  QAction* restore = NamesColumnPopupMenu->addAction(QStringLiteral("Restore &Input Data Order"));
  connect(restore, &QAction::triggered, this, [this] { SortByInputOrder(); });
  QMenu* popupSort = NamesColumnPopupMenu->addMenu(QStringLiteral("&Sort"));
  QAction* byInput = popupSort->addAction(QStringLiteral("By &Input Data Order"));
  connect(byInput, &QAction::triggered, this, [this] { SortByInputOrder(); });
  QAction* byName = popupSort->addAction(QStringLiteral("By &Name"));
  connect(byName, &QAction::triggered, this, [this] { SortByName(); });
  popupSort->addAction(PopupSortGroupAction);
  popupSort->addAction(SortDistanceAction);

  QToolBar* bar = addToolBar(QStringLiteral("ToolBar"));
  bar->setObjectName(QStringLiteral("ToolBar"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->addAction(EditTaxaGroupsAction);
  // The toolbar makes the button for the action, so it can be fetched only after addAction.
  EditTaxaGroupsSBtn = qobject_cast<QToolButton*>(bar->widgetForAction(EditTaxaGroupsAction));
  if (EditTaxaGroupsSBtn) EditTaxaGroupsSBtn->setObjectName(QStringLiteral("EditTaxaGroupsSBtn"));
  bar->addAction(ExportAction);
  ExportDataSBtn = qobject_cast<QToolButton*>(bar->widgetForAction(ExportAction));
  if (ExportDataSBtn) ExportDataSBtn->setObjectName(QStringLiteral("ExportDataSBtn"));
  bar->addSeparator();
  for (QAction* a : {ExportExcelAction, ExportCsvAction, ExportZovaAction, ExportTextAction}) bar->addAction(a);
  bar->addSeparator();
  // The icon text is what the text-only tool buttons show; the action's full caption stays as it
  // was.
  DecPrecisionAction->setIconText(QStringLiteral(".0\u2190"));
  IncPrecisionAction->setIconText(QStringLiteral(".00\u2192"));
  bar->addAction(DecPrecisionAction);
  bar->addAction(IncPrecisionAction);
}

// ---- Initialisation and updates ----

void TV_DistDataExplorer::SetGridCounts() {
  // One extra row and column hold the names: 3 taxa give a 4 by 4 grid, and no data gives a single
  // corner cell.
  const int32_t n = NumTaxa();
  DataGrid->SetRowCount(n + 1);
  DataGrid->SetColCount(n + 1);
}

// Sets the window to its defaults for newly loaded data: 4 decimals, all taxa, group names shown.
// The check marks are set before the sizes because the names column is measured with or without
// group names, and the grid counts come first because the measuring goes over the grid's rows.
void TV_DistDataExplorer::Initialize() {
  try {
    FView.DecimalPlaces = 4;
    FPrecision = 4;
    ShowSelTaxaAction->setChecked(false);
    FView.DispSelTaxaItem = false;
    ShowGpNamesAction->setChecked(true);
    FView.DispGpNamesItem = true;
    if (D_InputDistData) FView.NoOfSelTaxa = D_InputDistData->GetOtuInfos()->GetNoOfSelOtus();
    SetGridCounts();
    ComputeColumnWidths();
    ShowGpNamesAction->setVisible(true);
    SortGroupAction->setVisible(true);
    ComputeLeftOfDecimalWidth();
    OverallAction->setEnabled(true);
    DataGrid->SetTopRow(0);
    DataGrid->SetLeftCol(1);
    UpdateGroupActions();
    // Cleared last, so that a mark made while setting up does not count as a change by the user.
    FView.ViewChanged = FView.SubsetChanged = false;
  } catch (const std::exception& e) {
    RaiseErrorMessage(HC_Unexpected_Error,
                      std::string(UserErrorText(e)) + " in TV_DistDataExplorer initialization function.");
  }
  AverageMenu->menuAction()->setVisible(true);
}

// Takes over changes of the taxa or groups made elsewhere. It does nothing unless the taxon
// information is marked dirty. The list of displayed taxa is rebuilt before the grid is counted,
// because SetGridCounts takes its size from that list; the widths follow, since they depend on the
// rows now present.
void TV_DistDataExplorer::ApplyUpdate() {
  TAllOtuInfo* infos = D_InputDistData ? D_InputDistData->GetOtuInfos() : nullptr;
  if (!infos || !infos->IsDirty) return;
  FView.SubsetChanged = FView.ViewChanged = true;
  D_InputDistData->UpdateDispTaxaList();
  SetGridCounts();
  FView.NoOfSelTaxa = infos->GetNoOfSelOtus();
  ComputeColumnWidths();
  DataGrid->viewport()->update();
}

// Brings the menu checks, the font and the precision in line with a restored view state.
// setChecked does not emit triggered, so the matching toggle method is called directly, and only
// where the check mark and the state differ.
void TV_DistDataExplorer::ApplyToVisual() {
  if (ShowSelTaxaAction->isChecked() != FView.DispSelTaxaItem) {
    ShowSelTaxaAction->setChecked(FView.DispSelTaxaItem);
    ToggleShowOnlySelected();
  }
  if (ShowGpNamesAction->isChecked() != FView.DispGpNamesItem) {
    ShowGpNamesAction->setChecked(FView.DispGpNamesItem);
    ToggleShowGroupNames(false);
  }
  // The font and the precision must both be in place before ComputeColumnWidths, which measures
  // text with them.
  DataGrid->setFont(GridFont(FView));
  FPrecision = FView.DecimalPlaces;
  if (D_InputDistData) FView.NoOfSelTaxa = D_InputDistData->GetOtuInfos()->GetNoOfSelOtus();
  ComputeColumnWidths();
  // Restoring is not a change the user made.
  FView.ViewChanged = FView.SubsetChanged = false;
}

int32_t TV_DistDataExplorer::NumTaxa() const {
  // Counts the displayed taxa, which can be fewer than all taxa in the data. Missing data or a
  // missing list counts as 0, so callers need no check of their own.
  if (!D_InputDistData || !D_InputDistData->GetDispTaxaList()) return 0;
  return D_InputDistData->GetDispTaxaList()->Count();
}

// ---- Sizes ----

std::string TV_DistDataExplorer::RowLabel(int32_t GridRow) const {
  if (!D_InputDistData) return {};
  // Grid rows start at 1 for taxa and the data at 0, so grid row 1 asks for taxon 0.
  return DistRowLabel(GridRow, D_InputDistData->GetTaxaName(GridRow - 1), D_InputDistData->GetGpName(GridRow - 1),
                      ShowGpNamesAction->isChecked());
}

void TV_DistDataExplorer::ComputeLeftOfDecimalWidth() {
  if (!D_InputDistData) return;
  const QFontMetrics fm(DataGrid->font());
  // The room left of the decimal point is a digit count times the width of "0" in the grid font: 2
  // digits at 7 pixels give 14. It depends on the largest distance and on the font.
  FView.IntegerPartWidth = LeftOfDecimalDigits(D_InputDistData->GetMaxDistance()) * fm.horizontalAdvance('0');
}

// Fits the columns and the row height to the current font, precision and labels. KeepNamesWidth
// leaves the names column alone, so that a width set by dragging survives.
void TV_DistDataExplorer::ComputeColumnWidths(bool KeepNamesWidth) {
  if (!D_InputDistData) return;
  const QFontMetrics fm(DataGrid->font());
  auto width = [&fm](const std::string& S) { return fm.horizontalAdvance(ToQString(S)); };
  DataGrid->SetDefaultColWidth(DistDataColumnWidth(*D_InputDistData, FPrecision, width));
  // The 4 extra pixels leave space around the text: a font height of 15 gives rows of 19.
  DataGrid->SetDefaultRowHeight(fm.height() + 4);
  if (!KeepNamesWidth)
    DataGrid->SetNamesColWidth(DistNamesColumnWidth(*D_InputDistData, DataGrid->RowCount(), FCheckedImage.width(),
                                                    ShowGpNamesAction->isChecked(), width));
}

// Moves the number of decimals by Delta and refits the grid.
void TV_DistDataExplorer::ChangePrecision(int32_t Delta) {
  const TPrecisionButtons b = StepPrecision(FPrecision, Delta);
  // The buttons are set before the early return, so they show the limits even when the step
  // changes nothing.
  DecPrecisionAction->setEnabled(b.DecreaseEnabled);
  IncPrecisionAction->setEnabled(b.IncreaseEnabled);
  if (!b.Changed) return;
  FPrecision = b.Precision;
  FView.DecimalPlaces = FPrecision;
  FView.ViewChanged = true;
  // Fewer decimals keep the width of the names column; more decimals measure it again.
  ComputeColumnWidths(Delta < 0);
  DataGrid->viewport()->update();
}

// ---- Drawing ----

void TV_DistDataExplorer::DrawCell(QPainter& P, int Col, int Row, const QRect& Rect, bool Focused) {
  if (!isVisible() || !D_InputDistData) return;
  const QColor fixed = palette().color(QPalette::Button);
  P.setPen(Qt::black);
  P.setFont(DataGrid->font());
  // The search result is a taxon index from 0, and a negative one means no hit. Index 2 marks grid
  // row 3 and grid column 3.
  const bool hitRow = FSearchResultIndex >= 0 && Row == FSearchResultIndex + 1;
  const bool hitCol = FSearchResultIndex >= 0 && Col == FSearchResultIndex + 1;
  if (Col == 0 && Row == 0) {
    P.fillRect(Rect, fixed);
    return;
  }
  if (Col == 0) {
    P.fillRect(Rect, hitRow ? Aqua : fixed);
    const QPixmap& image = D_InputDistData->GetTaxaUsed(Row - 1) ? FCheckedImage : FUncheckedImage;
    // Centres the image in the row: a height of 19 and an image of 13 leave 3 pixels above it.
    P.drawPixmap(Rect.left() + 1, Rect.top() + (Rect.height() - image.height()) / 2, image);
    P.drawText(Rect.adjusted(image.width() + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, ToQString(RowLabel(Row)));
    return;
  }
  if (Row == 0) {
    P.fillRect(Rect, hitCol ? Aqua : fixed);
    P.drawText(Rect, Qt::AlignCenter, ToQString(D_InputDistData->GetColName(Col - 1)));
    return;
  }
  // A distance is drawn in black only if both of its taxa are selected; one unselected taxon is
  // enough to grey it.
  const bool bothUsed = D_InputDistData->GetTaxaUsed(Row - 1) && D_InputDistData->GetTaxaUsed(Col - 1);
  QColor text = bothUsed ? QColor(Qt::black) : Grey;
  if (Focused) {
    P.fillRect(Rect, Navy);
    text = Qt::white;
    const std::string status = D_InputDistData->GetTaxaName(Row - 1) + "-" + D_InputDistData->GetTaxaName(Col - 1);
    // The status bar follows the focus through painting: drawing the focused cell puts its pair of
    // names there, the row's taxon first.
    StatusLabel->setText(ToQString(status));
  } else {
    // The highlight stays within the triangle that holds values. For a hit at grid index 3 it
    // covers columns 1 and 2 of row 3, and column 3 from row 4 down.
    P.fillRect(Rect, (hitRow || hitCol) && Col < Row ? Aqua : QColor(Qt::white));
  }
  // The diagonal and the upper-right cells have their background by now and stay without text.
  if (Col >= Row) return;
  bool missing = false;
  const double value = D_InputDistData->CellContent(Row - 1, Col - 1, missing);
  if (missing) {
    // A missing distance is red and centred whether or not the cell has the focus or its taxa are
    // selected.
    P.setPen(Qt::red);
    P.drawText(Rect, Qt::AlignCenter, QString::fromLatin1(MissingDistText));
    return;
  }
  P.setPen(text);
  P.drawText(Rect, Qt::AlignRight | Qt::AlignVCenter, ToQString(DistCellText(value, false, FPrecision)));
}

// ---- Window events ----

void TV_DistDataExplorer::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  // A view state without a precision has not been filled yet, so it takes its values from the
  // window. One that already has a precision, such as a restored one, keeps its choices.
  if (FView.PrecisionUnset()) {
    FView.Initialize(FPrecision);
    FView.DispSelTaxaItem = ShowSelTaxaAction->isChecked();
    FView.DispGpNamesItem = ShowGpNamesAction->isChecked();
  }
  // The precision runs from 0 to MaxDistPrecision, and the button that would step past an end is
  // disabled.
  DecPrecisionAction->setEnabled(FPrecision > 0);
  IncPrecisionAction->setEnabled(FPrecision < MaxDistPrecision);
  FView.FontName = DataGrid->font().family().toStdString();
  FView.FontSize = DataGrid->font().pointSize();
}

void TV_DistDataExplorer::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  // Qt sends this event when the window loses activation too; only gaining it matters here.
  if (Event->type() != QEvent::ActivationChange || !isActiveWindow()) return;
  // The widths are fitted once per view state on activation, so that later activations do not undo
  // a column width the user has set.
  if (!FView.ColWidthsDone) {
    ComputeColumnWidths();
    FView.ColWidthsDone = true;
  }
  DataGrid->viewport()->update();
  // The Windows menu and the group actions depend on things that can change while another window
  // is active, so both are refreshed on return.
  UpdateMenuForPinupItems(WindowsMenu, this);
  UpdateGroupActions();
}

void TV_DistDataExplorer::closeEvent(QCloseEvent* Event) {
  // Closing only hides the explorer; it lives as long as its data.
  Event->accept();
  hide();
}

// ---- The globals ----

TVS_DistDataExplorer* DistExplorerViewState() { return ViewSlot().get(); }

void CreateDistDataExplorerViewState() {
  // The window reads its view state: it goes first.
  delete V_DistDataExplorer.data();
  V_DistDataExplorer = nullptr;
  ViewSlot() = std::make_unique<TVS_DistDataExplorer>();
  // The global pointer still holds the address of the state just destroyed, so it has to be set
  // again at once.
  VS_DistDataExplorer = ViewSlot().get();
}

void CreateDistDataExplorerWindow(QWidget* Owner, const std::string& Caption) {
  delete V_DistDataExplorer.data();
  // An existing view state is reused, so a new window takes over the display choices of the one it
  // replaces. A state is made only if there is none, because the window needs one to refer to.
  if (!ViewSlot()) CreateDistDataExplorerViewState();
  V_DistDataExplorer = new TV_DistDataExplorer(Owner, *ViewSlot(), Caption);
}

// Resets whichever of the view state, the groups dialog and the window exist. The view state goes
// first because the window's own Initialize writes its defaults into it.
void InitializeDistDataExplorer() {
  if (TVS_DistDataExplorer* view = ViewSlot().get()) view->Initialize(4);
  if (TaxaGpsDlg) TaxaGpsDlg->Initialize();
  if (V_DistDataExplorer) V_DistDataExplorer->Initialize();
}

// Rebuilds the explorer from a stored view. The old window and state are freed first, and the
// stored choices are in the new state before the window is built, since its constructor already
// reads them. ApplyToVisual then carries them over to the menus and the grid.
void RestoreDistDataExplorer(QWidget* Owner, const TDistExplorerView& Stored, const std::string& Caption) {
  FreeDistDataExplorers();
  CreateTaxaGpsDlg(Owner);
  CreateDistDataExplorerViewState();
  ViewSlot()->AssignStored(Stored);
  if (D_InputDistData) D_InputDistData->ComputeMaximumDistance();
  TaxaGpsDlg->Initialize();
  CreateDistDataExplorerWindow(Owner, Caption);
  V_DistDataExplorer->show();
  V_DistDataExplorer->ApplyToVisual();
  if (D_InputDistData) {
    D_InputDistData->UpdateDispTaxaList();
    // With only the selected taxa shown, the grid is sized by their number, which ApplyToVisual
    // has just refreshed. With 10 taxa of which 4 are selected, the grid gets 5 rows and columns,
    // one of each for the names.
    const int32_t n = ViewSlot()->DispSelTaxaItem ? ViewSlot()->NoOfSelTaxa : V_DistDataExplorer->NumTaxa();
    V_DistDataExplorer->DataGrid->SetRowCount(n + 1);
    V_DistDataExplorer->DataGrid->SetColCount(n + 1);
  }
}

void FreeDistDataExplorers(bool WithTaxaGpsDlg) {
  // The window goes before the view state because it holds a reference to it.
  delete V_DistDataExplorer.data();
  V_DistDataExplorer = nullptr;
  if (WithTaxaGpsDlg) FreeTaxaGpsDlg();
  // The global pointer is cleared only if it points to this state, and before reset, while the
  // addresses can still be compared.
  if (VS_DistDataExplorer == ViewSlot().get()) VS_DistDataExplorer = nullptr;
  ViewSlot().reset();
}

}  // namespace zova
