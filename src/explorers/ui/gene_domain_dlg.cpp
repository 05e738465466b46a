/*
 * Builds the two-page dialog for genes, domains and site labels and turns user input into calls on
 * its TGeneDomainDlgState. The models and the grid's delegate hold references to that state or to
 * the sequence data and read it afresh on each paint, so a change follows one path: alter the
 * state, then call Refresh, which resets the model and restores the selection. On the labels page
 * the slider and both site rows meet in EstablishNewCurrentSite, which keeps them on one site. The
 * state is loaded when the dialog is first shown, not in the constructor.
 */
#include "explorers/ui/gene_domain_dlg.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/version.h"
#include "data/domain_info.h"
#include "data/input_seq_data.h"
#include "explorers/ui/explorer_modal.h"
#include "explorers/ui/gene_domain_editor.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_dialog_buttons.h"

namespace zova {

// Points at the dialog made last by CreateGeneDomainDlg. It is null before the first one and again
// once that dialog is deleted, whether through FreeGeneDomainDlg or by its owner.
TGeneDomainDlg* GeneDomainDlg = nullptr;

// Deletes the previous dialog first, so there is one at a time and pointers to the older one end
// here. With an Owner, Qt also deletes the dialog together with that parent.
TGeneDomainDlg* CreateGeneDomainDlg(TD_InputSeqData& Data, QWidget* Owner) {
  FreeGeneDomainDlg();
  GeneDomainDlg = new TGeneDomainDlg(Data, Owner);
  return GeneDomainDlg;
}

void FreeGeneDomainDlg() {
  delete GeneDomainDlg;
  GeneDomainDlg = nullptr;
}

namespace {
// Side of a check box in pixels. The delegate's drawing, the row height and the hit test in
// GridClick all build on it, so they move together when it changes.
constexpr int ImageSize = 16;
}

// The grid over the dialog's rows.
class TGeneDomainModel : public QAbstractTableModel {
 public:
  // Keeps a reference and no copy, so the state must outlive every read through the model.
  TGeneDomainModel(const TGeneDomainDlgState& State, QObject* Parent) : QAbstractTableModel(Parent), FState(State) {}
  // A valid parent would ask for children of a cell; a flat table has none and must answer 0.
  int rowCount(const QModelIndex& P) const override { return P.isValid() ? 0 : FState.RowCount(); }
  int columnCount(const QModelIndex& P) const override { return P.isValid() ? 0 : FState.ColCount(); }
  // Supplies the text alone; boxes, colours and alignment come from the delegate, which asks
  // CellLook itself. The default size hint also uses this text when columns are fitted to their
  // contents.
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (Role != Qt::DisplayRole || !Index.isValid()) return {};
    return QString::fromStdString(FState.CellLook(Index.column(), Index.row()).Text);
  }
  // A full reset, because rows can appear and vanish. It makes the view drop its current index,
  // which is why Refresh reads the selected row beforehand.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const TGeneDomainDlgState& FState;
};

// One row of one cell per site: the labels, or the first sequence's characters.
class TSiteRowModel : public QAbstractTableModel {
 public:
  TSiteRowModel(TD_InputSeqData& Data, bool Labels, QObject* Parent)
      : QAbstractTableModel(Parent), FData(Data), FLabels(Labels) {}
  int rowCount(const QModelIndex& P) const override { return P.isValid() ? 0 : 1; }
  // There are no columns until the data has domain marks, so data() gets a valid index only when
  // the marks it dereferences exist.
  int columnCount(const QModelIndex& P) const override {
    return P.isValid() || !FData.GetDomainMarks() ? 0 : FData.GetDomainMarks()->GetNoOfSites();
  }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (!Index.isValid()) return {};
    if (Role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignCenter);
    if (Role != Qt::DisplayRole) return {};
    const int32_t site = Index.column();
    if (FLabels) {
      // The mark '_' is shown as a blank cell; another mark, such as 'c', is shown as it is.
      const char label = FData.GetDomainMarks()->GetSiteMark(site);
      return QString(QLatin1Char(label == '_' ? ' ' : label));
    }
    // The first entry of the display order decides which sequence is shown; without an order, or
    // with an empty one, it is taxon 0.
    const TLongintList* order = FData.GetDispTaxaList();
    const int32_t taxon = order && order->Count() > 0 ? order->Get(0) : 0;
    const char* seq = FData.GetNoOfTaxa() > 0 ? FData.GetOtuInfos()->GetOtuInfo(taxon)->GetSequence() : nullptr;
    return seq ? QString(QLatin1Char(seq[site])) : QString();
  }
  // Announces one cell instead of resetting, so the view keeps its current site and scroll
  // position while labels are typed.
  void Changed(int32_t Site) { emit dataChanged(index(0, Site), index(0, Site)); }
  void Reset() {
    beginResetModel();
    endResetModel();
  }
  // Public because TSeqRowDelegate reads the domain marks through the model.
  TD_InputSeqData& FData;

 private:
  bool FLabels;
};

namespace {

// Draws the whole image of a cell by its kind. The pen colour chosen for the frame, navy for
// genes, green for coding and black for the rest, is used again for the tick or the inner square.
void PaintBox(QPainter& P, const QRect& Box, TGeneDomainCell::TImage Image) {
  using I = TGeneDomainCell::TImage;
  if (Image == I::EditButton) {
    QStyleOptionButton button;
    button.rect = Box;
    button.text = QStringLiteral("...");
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, &P);
    return;
  }
  const bool gene = Image == I::GeneChecked || Image == I::GeneUnchecked || Image == I::GenePartly;
  const bool coding = Image == I::CodingChecked || Image == I::CodingUnchecked || Image == I::CodingPartly;
  P.fillRect(Box, Qt::white);
  P.setPen(gene ? QColor(0, 0, 128) : coding ? QColor(0, 128, 0) : Qt::black);
  // A one-pixel outline extends one pixel beyond the rectangle's width and height, so the box is
  // shrunk by one: a 16-pixel box is outlined on pixels 0 to 15.
  P.drawRect(Box.adjusted(0, 0, -1, -1));
  const bool checked = Image == I::GeneChecked || Image == I::DomainChecked || Image == I::CodingChecked;
  const bool partly = Image == I::GenePartly || Image == I::CodingPartly;
  if (checked) {
    P.setPen(QPen(P.pen().color(), 2));
    // In a 16-pixel box at the origin the tick runs from (3, 7) down to (6, 12) and up to (12, 3).
    P.drawLine(Box.left() + 3, Box.center().y(), Box.left() + 6, Box.bottom() - 3);
    P.drawLine(Box.left() + 6, Box.bottom() - 3, Box.right() - 3, Box.top() + 3);
  } else if (partly) {
    // Leaves four pixels on each side, so a 16-pixel box gets a filled square of 8 by 8 for the
    // mixed state.
    P.fillRect(Box.adjusted(4, 4, -4, -4), P.pen().color());
  }
}

class TGeneDomainDelegate : public QStyledItemDelegate {
 public:
  TGeneDomainDelegate(const TGeneDomainDlgState& State, QObject* Parent) : QStyledItemDelegate(Parent), FState(State) {}
  // Paints everything in the cell itself without calling the base class, so the usual focus frame
  // and style background do not appear. Save and restore keep the pen from leaking into the next
  // cell.
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    const TGeneDomainCell cell = FState.CellLook(Index.column(), Index.row());
    const QRect r = Option.rect;
    // Header cells keep their button colour even when the view counts their row as selected.
    const bool selected = !cell.Header && (Option.state & QStyle::State_Selected);
    Painter->save();
    Painter->fillRect(r, cell.Header ? Option.palette.color(QPalette::Button)
                         : selected  ? Option.palette.color(QPalette::Highlight)
                                     : QColor(Qt::white));
    if (selected) {
      Painter->setPen(QColor(192, 192, 192));
      Painter->drawLine(r.bottomLeft(), r.bottomRight());
    }
    int left = r.left() + 2;
    if (cell.Image != TGeneDomainCell::TImage::None) {
      const bool edit = cell.Image == TGeneDomainCell::TImage::EditButton;
      // The box starts 2 pixels into the cell and is centred in its height: a 22-pixel row leaves
      // 3 pixels above it. An edit button is 24 wide instead of 16. GridClick tests the pointer
      // against these same offsets, so change both together.
      const QRect box(left, r.top() + (r.height() - ImageSize) / 2, edit ? ImageSize + 8 : ImageSize, ImageSize);
      PaintBox(*Painter, box, cell.Image);
      left = box.right() + 4;
    }
    QColor text = selected ? Option.palette.color(QPalette::HighlightedText) : QColor(Qt::black);
    // Comes after the selection colour on purpose of order: magenta replaces the highlight text
    // colour in a selected row too.
    if (cell.Magenta) text = QColor(255, 0, 255);
    Painter->setPen(text);
    const QRect textRect(left, r.top(), r.right() - left - 2, r.height());
    // Right alignment wins over centring, so a header cell flagged RightAligned is not centred.
    const int align = cell.RightAligned             ? Qt::AlignRight
                      : cell.Centred || cell.Header ? Qt::AlignHCenter
                                                    : Qt::AlignLeft;
    Painter->drawText(textRect, align | Qt::AlignVCenter, QString::fromStdString(cell.Text));
    Painter->restore();
  }

 private:
  const TGeneDomainDlgState& FState;
};

// Codon brackets and navy selection over the first sequence's row.
class TSeqRowDelegate : public QStyledItemDelegate {
 public:
  TSeqRowDelegate(TSiteRowModel& Model, QObject* Parent) : QStyledItemDelegate(Parent), FModel(Model) {}
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    Painter->save();
    const bool selected = Option.state & QStyle::State_Selected;
    Painter->fillRect(Option.rect, selected ? QColor(0, 0, 128) : QColor(Qt::white));
    const int32_t site = Index.column();
    // Brackets are drawn for sites in a coding domain only. Each site gets a line above and below;
    // the side strokes at the first and third base close the frame, so three neighbouring sites
    // read as one codon.
    if (const TAllSiteDomainMark* marks = FModel.FData.GetDomainMarks())
      if (const TDomainInfo* r = marks->GetDomainMark(site); r && r->IsCoding) {
        const TSiteAttr attr = r->GetCodonSiteAttr(site);
        const QRect b = Option.rect.adjusted(2, 2, -3, -3);
        Painter->setPen(QColor(128, 128, 128));
        Painter->drawLine(b.topLeft(), b.topRight());
        Painter->drawLine(b.bottomLeft(), b.bottomRight());
        if (attr.Contains(zov1stBase)) Painter->drawLine(b.topLeft(), b.bottomLeft());
        if (attr.Contains(zov3rdBase)) Painter->drawLine(b.topRight(), b.bottomRight());
      }
    Painter->setPen(selected ? Qt::white : Qt::black);
    Painter->drawText(Option.rect, Qt::AlignCenter, Index.data().toString());
    Painter->restore();
  }

 private:
  TSiteRowModel& FModel;
};

// Makes a one-row view for the labels or the sequence. Both views get their column width from the
// same font measure, so a site has the same width in each. The model stays with its own parent,
// since setModel takes no ownership.
QTableView* MakeSiteRow(QWidget* Parent, const char* Name, QAbstractTableModel* Model) {
  auto* view = new QTableView(Parent);
  view->setObjectName(QString::fromLatin1(Name));
  view->setModel(Model);
  view->horizontalHeader()->hide();
  view->verticalHeader()->hide();
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setShowGrid(false);
  const QFontMetrics fm(view->font());
  // Sections cannot be resized below the header's minimum, which may exceed one letter, so the
  // minimum is lowered before the narrow default is set. The header is hidden but still rules the
  // column widths.
  view->horizontalHeader()->setMinimumSectionSize(4);
  view->horizontalHeader()->setDefaultSectionSize(fm.horizontalAdvance(QLatin1Char('W')) + 4);
  view->verticalHeader()->setDefaultSectionSize(fm.height() + 2);
  view->setFixedHeight(fm.height() + 6);
  // The selected site is navy with white text.
  QPalette palette = view->palette();
  palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0, 0, 128));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
  view->setPalette(palette);
  return view;
}

}  // namespace

// Builds the widgets and connects them but loads no genes or domains; showEvent does that through
// Initialize. The state is created first because the models and delegates made below take
// references to it.
TGeneDomainDlg::TGeneDomainDlg(TD_InputSeqData& Data, QWidget* Owner)
    : QDialog(Owner), FState(std::make_unique<TGeneDomainDlgState>(Data)) {
  setObjectName(QStringLiteral("GeneDomainDlg"));
  setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Genes/Domain Organization"));
  SetHelpPage(this, 3055);
  // Takes the close button off the title bar; the Cancel action is hidden further down. OkClick is
  // the path that asks the state whether closing is allowed.
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  setModal(true);
  auto* top = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  top->addWidget(PageControl, 1);

  // ---- Define/Edit/Select ----
  auto* page1 = new QWidget(PageControl);
  auto* p1 = new QVBoxLayout(page1);
  // Must run before the tool bar and search row are built, as they are handed the action pointers
  // it sets.
  CreateActions();
  auto* bar = new QToolBar(page1);
  // InstantPopup opens the menu on a plain click, so the button itself has no action of its own.
  auto dropDown = [&](const char* Caption, const char* Name, std::initializer_list<QAction*> Items) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(Name));
    button->setText(QString::fromUtf8(Caption));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    for (QAction* a : Items) menu->addAction(a);
    button->setMenu(menu);
    bar->addWidget(button);
  };
  dropDown("Add &Gene", "AddGeneBtn", {ActionAddGene, InsertGeneAction});
  dropDown("Add& Domain", "AddDomainBtn", {InsertDomainAction, ActionAddDomain, AddDomainToGeneAction});
  bar->addAction(DeleteAction);
  p1->addWidget(bar);
  auto* searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(QStringLiteral("Search"), page1));
  SearchEdit = new QLineEdit(page1);
  SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
  searchRow->addWidget(SearchEdit);
  auto* prev = new QToolButton(page1);
  prev->setDefaultAction(FindPreviousAction);
  auto* next = new QToolButton(page1);
  next->setDefaultAction(FindNextAction);
  searchRow->addWidget(prev);
  searchRow->addWidget(next);
  SearchResultLabel = new QLabel(page1);
  SearchResultLabel->setObjectName(QStringLiteral("SearchResultLabel"));
  searchRow->addWidget(SearchResultLabel, 1);
  p1->addLayout(searchRow);
  Grid = new QTableView(page1);
  Grid->setObjectName(QStringLiteral("GeneDomainGrid"));
  FModel = new TGeneDomainModel(*FState, this);
  Grid->setModel(FModel);
  Grid->setItemDelegate(new TGeneDomainDelegate(*FState, this));
  Grid->horizontalHeader()->hide();
  Grid->verticalHeader()->hide();
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->horizontalHeader()->setStretchLastSection(true);
  // Gives 22-pixel rows, 3 pixels above and below a box.
  Grid->verticalHeader()->setDefaultSectionSize(ImageSize + 6);
  // Two filters are needed: a scroll area gets its mouse events on the viewport, while key presses
  // arrive at the view itself.
  Grid->viewport()->installEventFilter(this);
  Grid->installEventFilter(this);
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& Pos) {
    QMenu menu(this);
    menu.addAction(ActionAddGene);
    menu.addAction(InsertGeneAction);
    menu.addSeparator();
    menu.addAction(AddDomainToGeneAction);
    menu.addAction(ActionAddDomain);
    menu.addAction(InsertDomainAction);
    menu.addSeparator();
    menu.addAction(DeleteAction);
    // The actions are shared with the tool bar, so their enabled state is worked out for the
    // selected row just before the menu opens.
    UpdateActions();
    menu.exec(Grid->viewport()->mapToGlobal(Pos));
  });
  p1->addWidget(Grid, 1);
  PageControl->addTab(page1, QStringLiteral("Define/Edit/Select"));

  // ---- Site Labels ----
  auto* page2 = new QWidget(PageControl);
  auto* p2 = new QVBoxLayout(page2);
  TrackBar = new QSlider(Qt::Horizontal, page2);
  TrackBar->setObjectName(QStringLiteral("TrackBar"));
  TrackBar->setCursor(Qt::PointingHandCursor);
  TrackBar->setPageStep(10);
  p2->addWidget(TrackBar);
  FLabelModel = new TSiteRowModel(Data, true, this);
  FSeqModel = new TSiteRowModel(Data, false, this);
  LabelGrid = MakeSiteRow(page2, "LabelGrid", FLabelModel);
  SeqGrid = MakeSiteRow(page2, "SeqGrid", FSeqModel);
  SeqGrid->setItemDelegate(new TSeqRowDelegate(*FSeqModel, this));
  // Lets eventFilter turn a key typed on the label row into a label for the current site. The
  // sequence row has no such filter.
  LabelGrid->installEventFilter(this);
  p2->addWidget(LabelGrid);
  p2->addWidget(SeqGrid);
  HintLabel = new QLabel(
      QStringLiteral("You can auto-label sites by selecting an attribute type from the drop down list below and "
                     "clicking the \"Apply\" button."),
      page2);
  HintLabel->setObjectName(QStringLiteral("HintLabel"));
  HintLabel->setWordWrap(true);
  HintLabel->hide();
  p2->addWidget(HintLabel);
  p2->addStretch();
  auto* bottom = new QHBoxLayout;
  SiteNameLabel = new QLabel(page2);
  SiteNameLabel->setObjectName(QStringLiteral("SiteNameLabel"));
  SiteNumberLabel = new QLabel(page2);
  SiteNumberLabel->setObjectName(QStringLiteral("SiteNumberLabel"));
  bottom->addWidget(SiteNameLabel);
  bottom->addWidget(SiteNumberLabel);
  bottom->addStretch();
  bottom->addWidget(new QLabel(QStringLiteral("Label Site Attributes"), page2));
  AutoLabelCBx = new QComboBox(page2);
  AutoLabelCBx->setObjectName(QStringLiteral("AutoLabelCBx"));
  // AutoLabelIndex hands out the position in this list, so reordering the entries changes what its
  // caller is told.
  AutoLabelCBx->addItems({QStringLiteral("Conserved Sites (c)"), QStringLiteral("Variable Sites (v)"),
                          QStringLiteral("Parsimony Informative Sites (p)"), QStringLiteral("Singleton Sites (s)"),
                          QStringLiteral("0-Fold Sites (0)"), QStringLiteral("2-Fold Sites (2)"),
                          QStringLiteral("4-Fold Sites (4)")});
  AutoLabelCBx->setCurrentIndex(2);
  bottom->addWidget(AutoLabelCBx);
  AutoLabelApplyBtn = new QPushButton(QStringLiteral("Apply"), page2);
  AutoLabelApplyBtn->setObjectName(QStringLiteral("AutoLabelApplyBtn"));
  AutoLabelApplyBtn->setToolTip(
      QStringLiteral("Automatically label all sites based on coverage (conserved, variable, etc...)"));
  bottom->addWidget(AutoLabelApplyBtn);
  p2->addLayout(bottom);
  PageControl->addTab(page2, QStringLiteral("Site Labels"));

  // ---- Foot ----
  TDialogButtons buttons = CreateDialogButtons(this);
  buttons.CancelAction->setVisible(false);
  OkAction = buttons.OkAction;
  HelpAction = buttons.HelpAction;
  auto* foot = new QHBoxLayout;
  foot->addStretch();
  foot->addWidget(buttons.ToolBar);
  foot->addStretch();
  SummaryLabel = new QLabel(QStringLiteral("1 Domain"), this);
  SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
  foot->addWidget(SummaryLabel);
  top->addLayout(foot);
  resize(760, 460);

  connect(OkAction, &QAction::triggered, this, [this] { OkClick(); });
  connect(HelpAction, &QAction::triggered, this, [] { Dialogs().ShowHelpContext(3055); });
  // Labels may have changed at many sites, so the whole row is reset afterwards. Without a handler
  // the click just reads the labels again.
  connect(AutoLabelApplyBtn, &QPushButton::clicked, this, [this] {
    if (OnAutoLabel) OnAutoLabel();
    FLabelModel->Reset();
  });
  // A result belongs to the text it was found with, so an edit ends the search and empties its
  // message.
  connect(SearchEdit, &QLineEdit::textChanged, this, [this] {
    FState->ClearSearch();
    SearchResultLabel->clear();
    Grid->viewport()->update();
  });
  connect(SearchEdit, &QLineEdit::returnPressed, FindNextAction, &QAction::trigger);
  connect(PageControl, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
  // The slider and both rows report to the same method, which sets the other two; its FSettingSite
  // flag stops the signals that this causes.
  connect(TrackBar, &QSlider::valueChanged, this, [this](int Value) { EstablishNewCurrentSite(Value); });
  // The connection is to the selection model that setModel created. Giving the view another model
  // later would replace it and lose this link.
  connect(LabelGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Index) { EstablishNewCurrentSite(Index.column()); });
  connect(SeqGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Index) { EstablishNewCurrentSite(Index.column()); });
}

// Covers deletion by the owner widget, which does not pass through FreeGeneDomainDlg and would
// otherwise leave the global pointer dangling.
TGeneDomainDlg::~TGeneDomainDlg() {
  if (GeneDomainDlg == this) GeneDomainDlg = nullptr;
}

void TGeneDomainDlg::CreateActions() {
  auto make = [this](const char* Caption, const char* Name, const char* Hint) {
    auto* a = new QAction(QString::fromUtf8(Caption), this);
    a->setObjectName(QString::fromLatin1(Name));
    if (Hint) a->setToolTip(QString::fromUtf8(Hint));
    // Adding the action to the dialog makes its shortcut work without a button or menu entry; Find
    // First depends on this for Ctrl+F.
    addAction(a);
    return a;
  };
  ActionAddGene = make("Add New Gene At The &End", "ActionAddGene", "Adds a new gene at the end of the list");
  InsertGeneAction = make("Insert &Gene", "InsertGeneAction", "Inserts a new gene at the current position");
  ActionAddDomain = make("Add &Domain", "ActionAddDomain", "Add a new domain at the selected position");
  InsertDomainAction = make("Insert &Domain", "InsertDomainAction", "Inserts a new domain at the current position");
  AddDomainToGeneAction =
      make("Add Domain &To Gene", "AddDomainToGeneAction", "Add a domain to the currently selected gene");
  DeleteAction = make("&Delete Gene/Domain", "DeleteAction", nullptr);
  FindFirstAction = make("Find &First", "FindFirstAction", "Search for genes/domains by name");
  FindFirstAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  FindNextAction = make("Find &Next", "FindNextAction", "Find the next occurrence of the search query");
  FindNextAction->setShortcut(QKeySequence(Qt::Key_F3));
  FindPreviousAction = make("Find &Previous", "FindPreviousAction", "Find the previous occurrence of the search query");
  FindPreviousAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  // Shared by the four add and insert actions. NewRecord returns a message for the user, empty
  // when there is nothing to say, and the grid is refreshed either way. The lambda is copied into
  // each connection because this local one ends with the method.
  auto newRecord = [this](bool Gene, bool Insert) {
    ShowMessage(FState->NewRecord(Gene, Insert, SelectedRow()));
    Refresh();
  };
  connect(ActionAddGene, &QAction::triggered, this, [newRecord] { newRecord(true, false); });
  connect(InsertGeneAction, &QAction::triggered, this, [newRecord] { newRecord(true, true); });
  connect(ActionAddDomain, &QAction::triggered, this, [newRecord] { newRecord(false, false); });
  connect(InsertDomainAction, &QAction::triggered, this, [newRecord] { newRecord(false, true); });
  connect(AddDomainToGeneAction, &QAction::triggered, this, [this] {
    ShowMessage(FState->AddDomainToGene(SelectedRow(), Editor()));
    Refresh();
  });
  connect(DeleteAction, &QAction::triggered, this, [this] { DeleteSelected(); });
  // Takes the search step as a pointer to a state method, so the three actions differ only in
  // that. The selection moves only while the state reports an active search; otherwise just the
  // message changes.
  auto find = [this](std::string (TGeneDomainDlgState::*Step)(const std::string&)) {
    SearchResultLabel->setText(QString::fromStdString((FState.get()->*Step)(SearchEdit->text().toStdString())));
    if (FState->SearchActive()) SelectRow(FState->SelectedGridRow());
    Grid->viewport()->update();
  };
  connect(FindFirstAction, &QAction::triggered, this, [find] { find(&TGeneDomainDlgState::FindFirst); });
  connect(FindNextAction, &QAction::triggered, this, [find] { find(&TGeneDomainDlgState::FindNext); });
  connect(FindPreviousAction, &QAction::triggered, this, [find] { find(&TGeneDomainDlgState::FindPrevious); });
}

// Without an editor window the state gets a default-constructed TEditRecord.
TEditRecord TGeneDomainDlg::Editor() { return FEditor ? FEditor->Editor() : TEditRecord(); }

void TGeneDomainDlg::ShowMessage(const std::string& Message) {
  if (!Message.empty()) Dialogs().ShowMessage(Message);
}

void TGeneDomainDlg::UpdateActions() {
  const int32_t row = SelectedRow();
  AddDomainToGeneAction->setEnabled(FState->AddDomainToGeneEnabled(row));
  DeleteAction->setEnabled(FState->DeleteEnabled(row));
}

// Runs at each show. Loading and the slider range are skipped once the state reports itself
// initialized, while the grid and both site rows are always brought up to date.
void TGeneDomainDlg::Initialize() {
  if (!FState->Initialized()) {
    std::unique_ptr<IPleaseWait> wait = CreatePleaseWait(false);
    // The wait window is optional, so each use of it tests for null.
    if (wait) {
      wait->SetCaption("Please Wait...");
      wait->SetAction("Initializing genes and domains");
      wait->SetToMarqueeMode();
      wait->Show();
    }
    FState->Initialize();
    const int32_t sites = FState->Data().GetDomainMarks() ? FState->Data().GetDomainMarks()->GetNoOfSites() : 0;
    // Sites count from 0: 300 sites give a range of 0 to 299, and no sites give 0 to 0.
    TrackBar->setRange(0, std::max(sites - 1, 0));
    if (wait) wait->Hide();
  }
  Refresh();
  FLabelModel->Reset();
  FSeqModel->Reset();
  Grid->resizeColumnsToContents();
  // The first two columns are at least 120 pixels wide: a fitted width of 80 becomes 120, and 150
  // stays.
  for (int c = 0; c < 2; ++c) Grid->setColumnWidth(c, std::max(Grid->columnWidth(c), 120));
}

void TGeneDomainDlg::Refresh() {
  // Read before the reset, which clears the view's current index.
  const int32_t row = SelectedRow();
  FModel->Reset();
  // After a deletion the old row may lie past the end: row 9 of ten rows becomes row 8 when nine
  // are left. If only row 0 remains, SelectRow ignores the request.
  SelectRow(std::min(row, FState->RowCount() - 1));
  SummaryLabel->setText(QString::fromStdString(FState->SummaryText()));
  UpdateActions();
}

void TGeneDomainDlg::AddInfo(TDomainInfo* Info) {
  FState->AddInfo(Info);
  Refresh();
}

void TGeneDomainDlg::RemoveInfo(const TDomainInfo* Info) {
  FState->RemoveInfo(Info);
  Refresh();
}

void TGeneDomainDlg::ShowHintLabel() { HintLabel->show(); }
void TGeneDomainDlg::HideHintLabel() { HintLabel->hide(); }

// Falls back to 1, the first row that SelectRow accepts, when nothing is current. The row need not
// exist in an empty list.
int32_t TGeneDomainDlg::SelectedRow() const {
  const QModelIndex index = Grid->currentIndex();
  return index.isValid() ? index.row() : 1;
}

void TGeneDomainDlg::SelectRow(int32_t GridRow) {
  if (GridRow < 1 || GridRow >= FState->RowCount()) return;
  Grid->setCurrentIndex(FModel->index(GridRow, 0));
  Grid->selectRow(GridRow);
}

// Serves both the Delete action and the Delete key. An empty question from the state means that
// nothing is asked and nothing is deleted.
void TGeneDomainDlg::DeleteSelected() {
  const int32_t row = SelectedRow();
  if (!FState->DeleteEnabled(row)) return;
  // Ends the search before rows change, since its result refers to the present list.
  FState->ClearSearch();
  SearchResultLabel->clear();
  const std::string question = FState->DeleteQuestion(row);
  // This dialog goes with its explorer, which may go while the box waits.
  const QPointer<TGeneDomainDlg> self(this);
  const bool yes = !question.empty() && Dialogs().MessageDlg(question, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0,
                                                             "Confirm Deletion") == mrYes;
  if (!self) return;
  if (yes) FState->DeleteDomain(FState->GridRowInfo(row));
  Refresh();
}

// X counts from the left edge of the cell. The first test admits the widest image, pixels 2 to 26;
// a check box is then held to 2 to 18, so a click at 20 beside one toggles nothing and ends in a
// mere Refresh.
void TGeneDomainDlg::GridClick(int32_t Col, int32_t Row, int32_t X) {
  const TGeneDomainCell cell = FState->CellLook(Col, Row);
  if (cell.Image == TGeneDomainCell::TImage::None || X < 2 || X > 2 + ImageSize + 8) return;
  if (cell.Image == TGeneDomainCell::TImage::EditButton) {
    const TDomainInfo* r = FState->GridRowInfo(Row);
    if (!r) return;
    // Both editing paths can wait for the user, and the dialog may be deleted meanwhile, so the
    // pointer is tested before a member is touched again.
    const QPointer<TGeneDomainDlg> self(this);
    if (r->GetIsDomain()) {
      const bool edited = FState->EditDomainRow(Row, Editor());
      if (!self) return;
      if (edited) SearchResultLabel->clear();
    } else {
      // The query edits a copy, so a cancelled dialog leaves the gene's name as it was; RenameGene
      // receives the new name and the row.
      std::string name = r->GeneName;
      const bool named = FileDialogs().InputQuery("Edit Gene Name", "Gene Name", name);
      if (!self) return;
      if (named) FState->RenameGene(Row, name);
    }
  } else if (X <= 2 + ImageSize && (Col == 0 || Col == 1)) {
    FState->ToggleCheck(Col, Row);
  }
  Refresh();
}

bool TGeneDomainDlg::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Grid->viewport() && Event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(Event);
    const QModelIndex index = Grid->indexAt(mouse->position().toPoint());
    if (mouse->button() == Qt::LeftButton && index.isValid())
      GridClick(index.column(), index.row(), mouse->position().toPoint().x() - Grid->visualRect(index).left());
  } else if (Watched == Grid && Event->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete) {
    // The enabled state may date from another row, so it is worked out again before it is read.
    // The key is consumed even when deletion is disabled.
    UpdateActions();
    if (DeleteAction->isEnabled()) DeleteSelected();
    return true;
  } else if (Watched == LabelGrid && Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    const QString text = key->text();
    // Delete types a blank. Keys without a single character of text, such as the arrows, give '\0'
    // and go on to the view, as does a character that TypeLabel refuses.
    const char ch = key->key() == Qt::Key_Delete ? ' ' : (text.size() == 1 ? text.at(0).toLatin1() : '\0');
    if (ch && FState->TypeLabel(FCurrentSite, ch)) {
      FLabelModel->Changed(FCurrentSite);
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

// Makes Site current in the slider, both rows and the two text labels. Negative values, such as
// the column of an invalid index, and sites past the end are ignored.
void TGeneDomainDlg::EstablishNewCurrentSite(int32_t Site) {
  if (FSettingSite || Site < 0 || Site >= FLabelModel->columnCount({})) return;
  // Setting the slider and the rows emits their change signals, which lead back here. Dragging the
  // slider to 41 moves both rows to column 41, and the nested calls return at once.
  FSettingSite = true;
  FCurrentSite = Site;
  TrackBar->setValue(Site);
  for (QTableView* row : {LabelGrid, SeqGrid}) {
    const QModelIndex index = row->model()->index(0, Site);
    if (row->currentIndex() != index) row->setCurrentIndex(index);
    // Runs even when the index was already current, so a row that had been scrolled away shows the
    // site again.
    row->scrollTo(index, QAbstractItemView::PositionAtTop);
  }
  SiteNumberLabel->setText(QString::fromStdString(FState->SiteText(Site)));
  SiteNameLabel->setText(QString::fromStdString(FState->SiteRecordText(Site)));
  FSettingSite = false;
}

int32_t TGeneDomainDlg::AutoLabelIndex() const { return AutoLabelCBx->currentIndex(); }

void TGeneDomainDlg::PageChanged() {
  // Page changes made while the dialog is hidden are ignored.
  if (!isVisible()) return;
  HideHintLabel();
  if (PageControl->currentIndex() == 1) {
    // Opening the labels page jumps to the first site of the selected row. If that row has no
    // start site, the current site is kept, or site 0 is taken when there is none.
    if (const TDomainInfo* r = FState->GridRowInfo(SelectedRow()); r && r->FromSite >= 0)
      EstablishNewCurrentSite(r->FromSite);
    else if (!SeqGrid->currentIndex().isValid())
      EstablishNewCurrentSite(0);
  } else {
    Grid->viewport()->update();
  }
}

// A non-empty refusal from the state is shown and the dialog stays open. Otherwise the search is
// cleared, so the next showing starts without an old result, and the dialog is accepted.
void TGeneDomainDlg::OkClick() {
  const std::string refusal = FState->CloseRefusal();
  if (!refusal.empty()) {
    Dialogs().ShowMessage(refusal);
    return;
  }
  FState->ClearSearch();
  SearchResultLabel->clear();
  accept();
}

void TGeneDomainDlg::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  Initialize();
}

}  // namespace zova
