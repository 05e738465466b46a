/*
 * Shows the pages of a TTreeInfoPages as tabbed two-column grids in a window that hides instead of
 * closing. The models read straight from the shared pages, so the owner changes the pages and then
 * calls ApplyUpdates to make the views read again. From closing until the next show the pages are
 * marked Suspended and ApplyUpdates does nothing. Page row 0 serves as the header, so a grid row
 * is one less than its page row; the model and SelectedText must agree on that shift.
 */
#include "treeexplorer/ui/tree_info_form.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "common/version.h"
#include "platform_qt/help_key.h"
#include "platform_qt/stay_in_front.h"

namespace zova {

// One page as a two-column table: row 0 of the page (the column header)
// becomes the view's header; headings fill their row.
class TTreeInfoPageModel : public QAbstractTableModel {
 public:
  TTreeInfoPageModel(TTreeInfoPages& Pages, TTreeInfoPage Page, QObject* Parent)
      : QAbstractTableModel(Parent), FPages(Pages), FPage(Page) {}
  // Page row 0 is the header, so a page of 5 rows shows 4. A valid parent is a cell, and cells of
  // a table have no rows below them.
  int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : FPages.RowCount(FPage) - 1; }
  int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& Index, int Role) const override {
    const int32_t row = Index.row() + 1;
    const bool heading = FPages.IsHeadingRow(FPage, row);
    if (Role == Qt::DisplayRole) {
      const std::string s = FPages.CellText(FPage, Index.column(), row);
      if (s == "TIP_NAME" || s == "\n") return QString();
      return QString::fromStdString(s);
    }
    if (Role == Qt::BackgroundRole && Index.column() == 0) return QColor(248, 248, 247);
    if (Role == Qt::ForegroundRole && heading) return QColor(31, 157, 156);
    if (Role == Qt::FontRole && Index.column() == 0) {
      QFont f;
      f.setBold(true);
      return f;
    }
    if (Role == Qt::TextAlignmentRole)
      return static_cast<int>((heading ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
  }
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override {
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole)
      return QString::fromStdString(FPages.CellText(FPage, Section, 0));
    return QAbstractTableModel::headerData(Section, Orientation, Role);
  }
  // The empty reset makes the view drop its selection and ask again for row count and texts.
  // Nothing happens between the two calls because the model keeps no data of its own.
  void Reload() {
    beginResetModel();
    endResetModel();
  }

 private:
  TTreeInfoPages& FPages;
  TTreeInfoPage FPage;
};

TTreeInfoForm::TTreeInfoForm(QWidget* Owner) : QWidget(Owner, Qt::Window) {
  setObjectName("TreeInfoForm");
  setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Information"));
  SetHelpPage(this, 5512);
  resize(524, 316);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout();
  FStayOnTop = new QCheckBox("STAY IN FRONT", this);
  FStayOnTop->setObjectName("StayOnTopChkBx");
  FStayOnTop->setChecked(true);
  auto* viewer = new QPushButton("Tree Viewer", this);
  viewer->setObjectName("TreeViewerBtn");
  top->addWidget(FStayOnTop);
  top->addStretch();
  top->addWidget(viewer);
  layout->addLayout(top);
  FMessage = new QLabel(this);
  FMessage->setObjectName("MessageLabel");
  FMessage->setStyleSheet("color: red;");
  FMessage->hide();
  layout->addWidget(FMessage);
  FTabs = new QTabWidget(this);
  FTabs->setObjectName("PageControl");
  // The page number is also the index into FModels and FGrids, which Grid() relies on.
  for (int p = 0; p < TreeInfoPageCount; ++p) {
    const auto page = static_cast<TTreeInfoPage>(p);
    auto* grid = new QTableView(FTabs);
    grid->setObjectName(QString::fromStdString(std::string(TreeInfoPageCaption(page)) + "Grid"));
    FModels[static_cast<size_t>(p)] = new TTreeInfoPageModel(FPages, page, grid);
    grid->setModel(FModels[static_cast<size_t>(p)]);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // Keeps the selection one rectangle, so the two corners that SelectedText works out describe
    // it fully.
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    FGrids[static_cast<size_t>(p)] = grid;
    FTabs->addTab(grid, TreeInfoPageCaption(page));
  }
  layout->addWidget(FTabs);
  // Connected after the tabs are in place: adding the first tab already signals a page change, and
  // ApplyUpdates would then meet null entries in FModels.
  connect(FTabs, &QTabWidget::currentChanged, this, [this](int) {
    FPages.ActivePage = ActivePage();
    ApplyUpdates();
  });
  connect(FStayOnTop, &QCheckBox::toggled, this, [this](bool On) { SetStayInFront(*this, On); });
  connect(viewer, &QPushButton::clicked, this, [this] {
    if (QWidget* w = parentWidget()) {
      w->raise();
      w->activateWindow();
    }
  });
  auto* copy = new QShortcut(QKeySequence::Copy, this);
  connect(copy, &QShortcut::activated, this, &TTreeInfoForm::Copy);
  auto* all = new QShortcut(QKeySequence::SelectAll, this);
  connect(all, &QShortcut::activated, this, &TTreeInfoForm::SelectAll);
  // The box was checked before its signal was connected, so the starting state has to be applied
  // here.
  SetStayInFront(*this, true);
}

TTreeInfoForm::~TTreeInfoForm() { FPages.Suspended = true; }

// Reloads the models of all pages but sizes the name column of the active grid alone; a tab change
// comes back here for the newly shown one.
void TTreeInfoForm::ApplyUpdates() {
  if (FPages.Suspended) return;
  for (auto* m : FModels) m->Reload();
  QTableView* grid = Grid(ActivePage());
  const std::string longest = FPages.LongestName(ActivePage());
  if (!longest.empty())
    grid->setColumnWidth(0, grid->fontMetrics().horizontalAdvance(QString::fromStdString(longest + "      ")));
  if (FPages.ShowsBranchHint()) {
    FMessage->setText(MsgSelectABranch);
    FMessage->show();
  } else {
    FMessage->hide();
  }
}

void TTreeInfoForm::SetActivePage(TTreeInfoPage Page) {
  // Set before the tab is switched, because setCurrentWidget signals nothing when the page is
  // already current. On a real change the handler above runs ApplyUpdates.
  FPages.ActivePage = Page;
  FTabs->setCurrentWidget(Grid(Page));
}

TTreeInfoPage TTreeInfoForm::ActivePage() const {
  for (int p = 0; p < TreeInfoPageCount; ++p)
    if (FTabs->currentWidget() == FGrids[static_cast<size_t>(p)]) return static_cast<TTreeInfoPage>(p);
  return TTreeInfoPage::General;
}

void TTreeInfoForm::SetPageVisible(TTreeInfoPage Page, bool Visible) {
  FTabs->setTabVisible(FTabs->indexOf(Grid(Page)), Visible);
}

QString TTreeInfoForm::SelectedText() const {
  QTableView* grid = Grid(ActivePage());
  const QModelIndexList cells = grid->selectionModel() ? grid->selectionModel()->selectedIndexes() : QModelIndexList();
  if (cells.isEmpty()) return {};
  // Finds the bounding rectangle. Cells (row 2, column 0) and (row 4, column 1) give columns 0 to
  // 1 and, after the shift by one, page rows 3 to 5.
  int top = cells[0].row(), bottom = top, left = cells[0].column(), right = left;
  for (const QModelIndex& c : cells) {
    top = std::min(top, c.row());
    bottom = std::max(bottom, c.row());
    left = std::min(left, c.column());
    right = std::max(right, c.column());
  }
  // Grid rows are the pages' rows 1 and on.
  return QString::fromStdString(FPages.SelectedText(ActivePage(), left, top + 1, right, bottom + 1));
}

void TTreeInfoForm::SelectAll() { Grid(ActivePage())->selectAll(); }

void TTreeInfoForm::Copy() {
  const QString text = SelectedText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TTreeInfoForm::closeEvent(QCloseEvent* Event) {
  // Suspends updates before hiding. Ignoring the event keeps Qt from carrying out the close, so
  // the window and its pages stay usable for the next show.
  FPages.Suspended = true;
  hide();
  Event->ignore();
  if (OnClosed) OnClosed();
}

void TTreeInfoForm::showEvent(QShowEvent* Event) {
  FPages.Suspended = false;
  QWidget::showEvent(Event);
}

}  // namespace zova
