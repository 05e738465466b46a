/*
 * Shows groups and taxa as a tree with check boxes, beside lists of the ungrouped and the outgroup
 * taxa, and hands the user's edits to FState, which holds the data. The handlers share a pattern:
 * bring widget selections into FState where it needs them, call it, then Refresh, which rebuilds
 * the tree and the lists from it. The tree model is a thin adapter whose indexes carry node
 * pointers, so it is reset after the nodes change. FRefreshing keeps signals raised by that
 * rebuild from being taken for user input. The ways of closing go through FinishClose, and the
 * Save actions call FState.Save before it.
 */
#include "explorers/ui/taxa_gps_dlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "common/error_handling.h"
#include "common/file_utils.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "data/data_services.h"
#include "data/otu_info.h"
#include "editor/editor_rules.h"
#include "editor/ui/editor_form.h"
#include "platform/data_change_hold.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"

namespace zova {

// A QPointer turns null when the dialog is destroyed by someone else, such as its Qt parent, so
// FreeTaxaGpsDlg does not delete it twice.
QPointer<TTaxaGpsDlg> TaxaGpsDlg;

// There is one dialog at a time: an earlier one is deleted first, and pointers to it kept
// elsewhere dangle from then on.
TTaxaGpsDlg* CreateTaxaGpsDlg(QWidget* Owner) {
  FreeTaxaGpsDlg();
  TaxaGpsDlg = new TTaxaGpsDlg(Owner);
  return TaxaGpsDlg;
}

void FreeTaxaGpsDlg() {
  delete TaxaGpsDlg.data();
  TaxaGpsDlg = nullptr;
}

namespace {

// Only marks the drag as a node drag. The payload is a fixed word; the dragged node is read from
// FState.Selected() on the drop.
constexpr char NodeMimeType[] = "application/x-zova-taxa-gps-node";

// Editing a node's label begins and ends in the state.
class TNodeNameDelegate : public QStyledItemDelegate {
 public:
  // Keeps references to the state and the model, so both must outlive the delegate.
  TNodeNameDelegate(TTaxaGpsDlgState& State, TTaxaGpsTreeModel& Model, QObject* Parent)
      : QStyledItemDelegate(Parent), FState(State), FModel(Model) {}
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    // BeginEdit decides whether this node may be renamed. A null editor tells the view not to
    // start editing, and setData later takes a text only while the state is editing.
    if (!FState.BeginEdit(FModel.NodeOf(Index))) return nullptr;
    return QStyledItemDelegate::createEditor(Parent, Option, Index);
  }

 private:
  TTaxaGpsDlgState& FState;
  TTaxaGpsTreeModel& FModel;
};

}  // namespace

// ---- Tree model ----

TTaxaGpsTreeModel::TTaxaGpsTreeModel(TTaxaGpsDlgState& State, QObject* Parent)
    : QAbstractItemModel(Parent), FState(State) {}

// The index carries the node's address. An index from before a Reset must not be used here, as its
// node may be gone.
TTaxaGpsNode* TTaxaGpsTreeModel::NodeOf(const QModelIndex& Index) const {
  return Index.isValid() ? static_cast<TTaxaGpsNode*>(Index.internalPointer()) : nullptr;
}

// The root has no parent to give it a row, so it gets 0, the same row that index() accepts for it.
QModelIndex TTaxaGpsTreeModel::IndexOf(const TTaxaGpsNode* Node) const {
  if (!Node) return {};
  return createIndex(Node->Parent() ? Node->Row() : 0, 0, const_cast<TTaxaGpsNode*>(Node));
}

// The root is the single top-level row, below the invalid index. Rows or columns out of range give
// an invalid index, as Qt expects of a model.
QModelIndex TTaxaGpsTreeModel::index(int Row, int Column, const QModelIndex& Parent) const {
  if (Column != 0 || Row < 0) return {};
  if (!Parent.isValid()) return Row == 0 ? IndexOf(FState.Root()) : QModelIndex();
  TTaxaGpsNode* parent = NodeOf(Parent);
  if (Row >= parent->ChildCount()) return {};
  return createIndex(Row, 0, parent->Child(Row));
}

QModelIndex TTaxaGpsTreeModel::parent(const QModelIndex& Child) const {
  TTaxaGpsNode* node = NodeOf(Child);
  // The root's Parent() is null, so IndexOf returns the invalid index, which marks the top level
  // in Qt.
  return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TTaxaGpsTreeModel::rowCount(const QModelIndex& Parent) const {
  if (!Parent.isValid()) return 1;
  return NodeOf(Parent)->ChildCount();
}

int TTaxaGpsTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant TTaxaGpsTreeModel::data(const QModelIndex& Index, int Role) const {
  const TTaxaGpsNode* node = NodeOf(Index);
  if (!node) return {};
  if (Role == Qt::DisplayRole || Role == Qt::EditRole) return ToQString(node->Text);
  if (Role == Qt::DecorationRole) return StateImage(node->ImageIndex, LargeImages);
  return {};
}

// Works only between the delegate's BeginEdit and the end of the edit; otherwise it returns false
// and changes nothing. EndEdit gets the raw text, and the view then reads the label back from the
// node.
bool TTaxaGpsTreeModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
  if (Role != Qt::EditRole || !FState.IsEditing()) return false;
  FState.EndEdit(Value.toString().toStdString());
  emit dataChanged(Index, Index);
  return true;
}

Qt::ItemFlags TTaxaGpsTreeModel::flags(const QModelIndex& Index) const {
  const TTaxaGpsNode* node = NodeOf(Index);
  // The empty area below the tree also takes drops; which of them count is decided by the view's
  // drag handlers.
  if (!node) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
  // The root can be selected and dropped on, but neither renamed nor dragged.
  if (node != FState.Root()) f |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
  return f;
}

QStringList TTaxaGpsTreeModel::mimeTypes() const { return {QString::fromLatin1(NodeMimeType)}; }

// Ignores the indexes it is given; the view takes ownership of the returned object for the drag.
QMimeData* TTaxaGpsTreeModel::mimeData(const QModelIndexList&) const {
  auto* data = new QMimeData();
  data->setData(QString::fromLatin1(NodeMimeType), QByteArray("node"));
  return data;
}

// Makes views drop their indexes, and with them the expanded and current rows.
// TTaxaGpsDlg::Refresh restores both from the state, so call that rather than this alone.
void TTaxaGpsTreeModel::Reset() {
  beginResetModel();
  endResetModel();
}

// Draws the check box and symbol for an image number: 0 to 2 are groups, 3 and 4 taxa, 5 and up
// groups in the outgroup colour. Image 6 is thus an outgroup folder with a partial mark, and image
// 4 an unchecked leaf.
QPixmap TTaxaGpsTreeModel::StateImage(int32_t Image, bool Large) {
  const int scale = Large ? 2 : 1;
  QPixmap pm(32 * scale, 16 * scale);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  // All coordinates below are for the 32 by 16 size; the scale alone makes the large image 64 by
  // 32.
  p.scale(scale, scale);
  p.setRenderHint(QPainter::Antialiasing, false);
  const bool group = Image <= 2 || Image >= 5;
  const bool outgroup = Image >= 5;
  // Numbers not matched below stay at 0, so 0, 3 and 5 show a tick. A taxon has no partial image.
  int state = 0;  // 0 checked, 1 partial, 2 unchecked
  if (Image == 1 || Image == 6) state = 1;
  if (Image == 2 || Image == 4 || Image == 7) state = 2;
  // The check box.
  p.setPen(QColor(90, 90, 90));
  p.setBrush(Qt::white);
  p.drawRect(2, 2, 11, 11);
  p.setPen(QPen(QColor(0, 120, 0), 2));
  if (state == 0) p.drawPolyline(QPolygon({QPoint(4, 8), QPoint(6, 11), QPoint(11, 4)}));
  if (state == 1) p.fillRect(5, 5, 6, 6, QColor(0, 120, 0));
  // A folder for groups, a leaf for taxa.
  p.setPen(QColor(110, 80, 20));
  if (group) {
    p.setBrush(outgroup ? QColor(230, 120, 110) : QColor(240, 200, 90));
    p.drawRect(17, 5, 12, 8);
    p.drawRect(17, 3, 5, 2);
  } else {
    p.setPen(QColor(40, 110, 180));
    p.setBrush(QColor(120, 170, 230));
    p.drawEllipse(19, 4, 8, 8);
  }
  return pm;
}

// ---- Tree view ----

TGroupTreeView::TGroupTreeView(TTaxaGpsDlg& Owner) : QTreeView(&Owner), FOwner(Owner) {
  setObjectName(QStringLiteral("GroupTreeView"));
  setHeaderHidden(true);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  // With a move action the view would remove the dragged rows from the model after the drag.
  // Copying leaves the change to FState.
  setDefaultDropAction(Qt::CopyAction);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  setIconSize(QSize(32, 16));
  setUniformRowHeights(true);
}

void TGroupTreeView::mousePressEvent(QMouseEvent* Event) {
  // The base class goes first: it makes the pressed row current, which can already reach FState
  // through currentChanged.
  QTreeView::mousePressEvent(Event);
  const QModelIndex index = indexAt(Event->pos());
  TTaxaGpsNode* node = FOwner.TreeModel->NodeOf(index);
  // A press on the empty area has no node, and other buttons must not toggle a check.
  if (!node || !FOwner.isVisible() || Event->button() != Qt::LeftButton) return;
  const QRect rect = visualRect(index);
  // The icon zone is the icon's 32 pixels plus 4: with the row's content starting at x = 40 it
  // covers 40 to 75.
  const bool onIcon = Event->pos().x() >= rect.left() && Event->pos().x() < rect.left() + iconSize().width() + 4;
  // Repeated here because currentChanged is not raised when the pressed row is already the current
  // one.
  FOwner.FState.Select(node);
  FOwner.FState.ToggleCheck(node, onIcon);
  // Refresh resets the model, so it runs only for presses on the icon; a press on the label may be
  // the start of a drag or a rename.
  if (onIcon) FOwner.Refresh();
}

void TGroupTreeView::dragEnterEvent(QDragEnterEvent* Event) {
  // Only drags from this tree or from the dialog's own taxa list are let in; others, even of the
  // same MIME type, are refused.
  if (Event->source() == this || Event->source() == FOwner.TaxaList) {
    Event->setDropAction(Qt::CopyAction);
    Event->accept();
  } else {
    Event->ignore();
  }
}

void TGroupTreeView::dragMoveEvent(QDragMoveEvent* Event) {
  TTaxaGpsNode* target = FOwner.TreeModel->NodeOf(indexAt(Event->position().toPoint()));
  bool ok = false;
  // Ungrouped taxa may go on a group only, while for a dragged node the state compares the
  // selected node with the target. The answer is given anew on each move and sets the cursor the
  // user sees.
  if (Event->source() == FOwner.TaxaList)
    ok = TTaxaGpsDlgState::IsGroup(target);
  else if (Event->source() == this)
    ok = FOwner.FState.AcceptsTreeDrop(FOwner.FState.Selected(), target);
  if (ok) {
    Event->setDropAction(Qt::CopyAction);
    Event->accept();
  } else {
    Event->ignore();
  }
}

void TGroupTreeView::dropEvent(QDropEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  const QModelIndex index = indexAt(pos);
  TTaxaGpsNode* target = FOwner.TreeModel->NodeOf(index);
  Event->setDropAction(Qt::CopyAction);
  // Accepted even where the state then changes nothing. The base class is not called, so the
  // model's own drop handling stays out of it.
  Event->accept();
  if (Event->source() == FOwner.TaxaList) {
    // The state moves the taxa marked in its own list, so the widget's selection must be copied
    // there first.
    FOwner.SyncTaxaListSelection();
    FOwner.FState.DropFromTaxaList(target);
  } else if (Event->source() == this && target) {
    const QRect rect = visualRect(index);
    // Where the label ends: with the content at 20, a 32-pixel icon, a gap of 6 and a text 50 wide
    // this is 108, so a drop at x = 120 counts as beside the node.
    const int textRight =
        rect.left() + iconSize().width() + 6 + fontMetrics().horizontalAdvance(ToQString(target->Text));
    const bool aside = pos.x() < rect.left() || pos.x() > textRight;
    FOwner.FState.DropNode(FOwner.FState.Selected(), target, !viewport()->rect().contains(pos), aside);
  }
  // Put off to the event loop, because a drag within the tree is still running in the view and a
  // model reset would pull its indexes away. The captured hold lives as long as the pending call,
  // and the QPointer covers a dialog deleted meanwhile.
  QTimer::singleShot(0, &FOwner, [owner = QPointer<TTaxaGpsDlg>(&FOwner), Hold = TDataChangeHold()] {
    if (owner) owner->Refresh();
  });
}

// ---- Dialog ----

TTaxaGpsDlg::TTaxaGpsDlg(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("TaxaGpsDlg"));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Select/Edit Taxa/Groups"));
  SetHelpPage(this, HelpContext);
  // Must come before the pages, whose buttons take text, name and tooltip from the actions.
  CreateActions();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 0);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->addTab(CreateTaxaPage(), QStringLiteral("&Edit/Select Taxa and Groups"));
  // The hidden tab still takes index 1, so the pages after it stay at 2 and 3, which OutgroupTab
  // and SourceTab have to match. Removing it would shift them and break GetClusterView.
  PageControl->addTab(new QWidget(this), QStringLiteral("&Clusters"));
  PageControl->setTabVisible(1, false);
  PageControl->addTab(CreateOutgroupPage(), QStringLiteral("&Select Outgroup Taxa"));
  PageControl->addTab(CreateSourcePage(), QStringLiteral("Groups Source"));
  layout->addWidget(PageControl, 1);
  // Each tab's help is its own section of the dialog's page.
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int Tab) {
    // On the remaining tabs the section is empty, and so is the keyword passed on.
    const char* section = Tab == OutgroupTab ? "#select-outgroup-taxa" : Tab == SourceTab ? "#groups-source" : "";
    SetHelpPage(this, HelpContext, section[0] ? Trim(MapHelpContextToKeyword(HelpContext)) + section : std::string());
  });
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  layout->addWidget(StatusBar);
  TFormProperties props("TTaxaGpsDlg");
  // The last import folder is kept between runs: read here, changed by a chosen file and written
  // back by the destructor.
  FImportDir = props.Value(QStringLiteral("OpenDialog.InitialDir")).toString().toStdString();
  resize(760, 540);
}

TTaxaGpsDlg::~TTaxaGpsDlg() {
  TFormProperties props("TTaxaGpsDlg");
  props.SetValue(QStringLiteral("OpenDialog.InitialDir"), ToQString(FImportDir));
}

void TTaxaGpsDlg::CreateActions() {
  auto make = [this](const char* Name, const char* Caption, const char* Hint, const QKeySequence& Key) {
    auto* a = new QAction(QString::fromUtf8(Caption), this);
    a->setObjectName(QString::fromLatin1(Name));
    a->setToolTip(QString::fromUtf8(Hint));
    if (!Key.isEmpty()) {
      a->setShortcut(Key);
      // The shortcut works while the focus is in this dialog or a child of it. For that the action
      // must belong to the dialog, hence addAction below.
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    addAction(a);
    return a;
  };
  AddGroupAction = make("AddGroupAction", "&New Group", "Create a new group", QKeySequence(Qt::CTRL | Qt::Key_N));
  DeleteGroupAction =
      make("DeleteGroupAction", "&Delete Group", "Delete the currently selected group", QKeySequence(Qt::Key_Delete));
  UngroupAction = make("UngroupAction", "&Ungroup", "Remove all taxa from the selected group",
                       QKeySequence(Qt::SHIFT | Qt::Key_Delete));
  ImportGroupsAction = make("ImportGroupsAction", "&Import Groups", "Import groups from a text file",
                            QKeySequence(Qt::CTRL | Qt::Key_O));
  ExportGroupsAction = make("ExportGroupsAction", "&Export Groups", "Export taxa and group names to a text file",
                            QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  MoveLeftAction = make("MoveLeftAction", "\u2190", "Move the selected taxon/taxa to the selected group",
                        QKeySequence(Qt::CTRL | Qt::Key_Left));
  MoveRightAction = make("MoveRightAction", "\u2192", "Remove the selected taxon/taxa from the selected group",
                         QKeySequence(Qt::CTRL | Qt::Key_Right));
  EditNameAction = make("EditNameAction", "Rename", "Edit the name of the currently selected taxon",
                        QKeySequence(Qt::CTRL | Qt::Key_E));
  CloseFormAction = make("CloseFormAction", "&Save", "Save changes and close this dialog", {});
  HelpAction = make("HelpAction", "&Help", "Show the help documentation", QKeySequence(Qt::Key_F1));
  // Has the same caption as CloseFormAction, but applies the chosen group source before it saves
  // and closes.
  SaveGroupDefsAction = make("SaveGroupDefsAction", "&Save", "Save changes and close this dialog", {});
  connect(AddGroupAction, &QAction::triggered, this, [this] { AddGroupActionExecute(); });
  connect(DeleteGroupAction, &QAction::triggered, this, [this] { DeleteGroupActionExecute(); });
  connect(UngroupAction, &QAction::triggered, this, [this] { UngroupActionExecute(); });
  connect(ImportGroupsAction, &QAction::triggered, this, [this] { ImportGroupsActionExecute(); });
  connect(ExportGroupsAction, &QAction::triggered, this, [this] { ExportGroupsActionExecute(); });
  connect(MoveLeftAction, &QAction::triggered, this, [this] { MoveLeftActionExecute(); });
  connect(MoveRightAction, &QAction::triggered, this, [this] { MoveRightActionExecute(); });
  connect(EditNameAction, &QAction::triggered, this, [this] { EditNameActionExecute(); });
  connect(CloseFormAction, &QAction::triggered, this, [this] { CloseFormActionExecute(); });
  connect(HelpAction, &QAction::triggered, this, [this] { ShowWindowHelp(this); });
  connect(SaveGroupDefsAction, &QAction::triggered, this, [this] { ApplyGroupSource(); });
}

namespace {
// Ties a button to an action: a click triggers the action, and a later change of the action's
// enabled state reaches the button. An empty Text means the action's own caption.
QPushButton* ActionButton(QWidget* Parent, QAction* Action, const QString& Text = {}) {
  auto* b = new QPushButton(Text.isEmpty() ? Action->text() : Text, Parent);
  b->setObjectName(Action->objectName() + QStringLiteral("Btn"));
  b->setToolTip(Action->toolTip());
  QObject::connect(b, &QPushButton::clicked, Action, &QAction::trigger);
  QObject::connect(Action, &QAction::enabledChanged, b, &QPushButton::setEnabled);
  return b;
}
}  // namespace

QWidget* TTaxaGpsDlg::CreateTaxaPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* body = new QHBoxLayout();
  auto* treeColumn = new QVBoxLayout();
  treeColumn->addWidget(new QLabel(QStringLiteral("Taxa/Groups"), page));
  // The model comes before the view, since the view's mouse and drag handlers read TreeModel.
  TreeModel = new TTaxaGpsTreeModel(FState, this);
  GroupTreeView = new TGroupTreeView(*this);
  GroupTreeView->setModel(TreeModel);
  GroupTreeView->setItemDelegate(new TNodeNameDelegate(FState, *TreeModel, GroupTreeView));
  treeColumn->addWidget(GroupTreeView, 1);
  GroupCountLabel = new QLabel(page);
  GroupCountLabel->setObjectName(QStringLiteral("GroupCountLabel"));
  treeColumn->addWidget(GroupCountLabel);
  body->addLayout(treeColumn, 3);
  auto* middle = new QVBoxLayout();
  middle->addStretch(1);
  middle->addWidget(ActionButton(page, MoveLeftAction));
  middle->addWidget(ActionButton(page, MoveRightAction));
  middle->addSpacing(12);
  middle->addWidget(ActionButton(page, AddGroupAction, QStringLiteral("New")));
  middle->addWidget(ActionButton(page, DeleteGroupAction, QStringLiteral("Delete")));
  middle->addWidget(ActionButton(page, EditNameAction));
  middle->addStretch(1);
  body->addLayout(middle);
  auto* listColumn = new QVBoxLayout();
  listColumn->addWidget(new QLabel(QStringLiteral("Ungrouped Taxa"), page));
  TaxaList = new QListWidget(page);
  TaxaList->setObjectName(QStringLiteral("TaxaList"));
  TaxaList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  TaxaList->setDragEnabled(true);
  // Taxa can be dragged out of this list but not into it; they come back through MoveRightAction.
  TaxaList->setDragDropMode(QAbstractItemView::DragOnly);
  listColumn->addWidget(TaxaList, 1);
  body->addLayout(listColumn, 2);
  layout->addLayout(body, 1);
  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  for (QAction* a : {AddGroupAction, DeleteGroupAction, UngroupAction, ImportGroupsAction, ExportGroupsAction,
                     HelpAction, CloseFormAction})
    bottom->addWidget(ActionButton(page, a));
  bottom->addStretch(1);
  layout->addLayout(bottom);

  // setModel gives the view a new selection model, so this connection has to come after it and
  // would be lost if another model were set.
  connect(GroupTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Current) {
            // Refresh sets the current row itself; without this guard that would be written back
            // into the state as a user's choice.
            if (FRefreshing) return;
            FState.Select(TreeModel->NodeOf(Current));
            GroupCountLabel->setText(ToQString(FState.GroupCountText()));
          });
  connect(GroupTreeView, &QTreeView::expanded, this, [this](const QModelIndex& I) {
    // The open or closed state is kept in the node, because the view forgets it at each model
    // reset.
    if (TTaxaGpsNode* n = TreeModel->NodeOf(I)) n->Expanded = true;
  });
  connect(GroupTreeView, &QTreeView::collapsed, this, [this](const QModelIndex& I) {
    if (TTaxaGpsNode* n = TreeModel->NodeOf(I)) n->Expanded = false;
  });
  connect(GroupTreeView->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget*, QAbstractItemDelegate::EndEditHint Hint) {
            // RevertModelCache is the hint of a cancelled edit. After a committed one setData has
            // already ended the edit, so IsEditing is false.
            if (FState.IsEditing() && Hint == QAbstractItemDelegate::RevertModelCache) FState.CancelEdit();
            // The view is still closing the editor here, so the model reset waits for the event
            // loop. The timer is bound to this and is dropped if the dialog goes first.
            QTimer::singleShot(0, this, [this, Hold = TDataChangeHold()] { Refresh(); });
          });
  connect(TaxaList, &QListWidget::itemSelectionChanged, this, [this] {
    // Refresh clears and refills the list, which raises this signal halfway; syncing then would
    // overwrite the selection that the state is just showing.
    if (!FRefreshing) SyncTaxaListSelection();
  });
  return page;
}

QWidget* TTaxaGpsDlg::CreateOutgroupPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  auto* body = new QHBoxLayout();
  auto* left = new QVBoxLayout();
  left->addWidget(new QLabel(QStringLiteral("Taxa in Outgroup"), page));
  TaxaInOutgroupLb = new QListWidget(page);
  TaxaInOutgroupLb->setObjectName(QStringLiteral("TaxaInOutgroupLb"));
  left->addWidget(TaxaInOutgroupLb, 1);
  body->addLayout(left, 1);
  auto* middle = new QVBoxLayout();
  middle->addStretch(1);
  AddTaxaToOutgroupBtn = new QPushButton(QStringLiteral("\u2190"), page);
  AddTaxaToOutgroupBtn->setObjectName(QStringLiteral("AddTaxaToOutgroupBtn"));
  AddTaxaToOutgroupBtn->setToolTip(QStringLiteral("Move the selected taxon/taxa to the selected group"));
  RemoveTaxaFromOutgroupBtn = new QPushButton(QStringLiteral("\u2192"), page);
  RemoveTaxaFromOutgroupBtn->setObjectName(QStringLiteral("RemoveTaxaFromOutgroupBtn"));
  RemoveTaxaFromOutgroupBtn->setToolTip(QStringLiteral("Remove the selected taxon/taxa from the selected group"));
  middle->addWidget(AddTaxaToOutgroupBtn);
  middle->addWidget(RemoveTaxaFromOutgroupBtn);
  middle->addStretch(1);
  body->addLayout(middle);
  auto* right = new QVBoxLayout();
  right->addWidget(new QLabel(QStringLiteral("Ungrouped Taxa"), page));
  AvailableOutgroupTaxaLb = new QListWidget(page);
  AvailableOutgroupTaxaLb->setObjectName(QStringLiteral("AvailableOutgroupTaxaLb"));
  right->addWidget(AvailableOutgroupTaxaLb, 1);
  body->addLayout(right, 1);
  layout->addLayout(body, 1);
  auto* bottom = new QHBoxLayout();
  bottom->addStretch(1);
  bottom->addWidget(ActionButton(page, HelpAction));
  bottom->addWidget(ActionButton(page, CloseFormAction));
  bottom->addStretch(1);
  layout->addLayout(bottom);
  connect(AddTaxaToOutgroupBtn, &QPushButton::clicked, this, [this] { AddTaxaToOutgroupBtnClick(); });
  connect(RemoveTaxaFromOutgroupBtn, &QPushButton::clicked, this, [this] { RemoveTaxaFromOutgroupBtnClick(); });
  // A double click does the same as the arrow button: its first press has already made the item
  // current and passed it to the state.
  connect(AvailableOutgroupTaxaLb, &QListWidget::itemDoubleClicked, this, [this] { AddTaxaToOutgroupBtnClick(); });
  connect(TaxaInOutgroupLb, &QListWidget::itemDoubleClicked, this, [this] { RemoveTaxaFromOutgroupBtnClick(); });
  // Row is -1 when the list has no current item, so SelectAvailableItem has to take that value;
  // the same goes for SelectOutgroupItem below.
  connect(AvailableOutgroupTaxaLb, &QListWidget::currentRowChanged, this, [this](int Row) {
    if (!FRefreshing) FState.SelectAvailableItem(Row);
  });
  connect(TaxaInOutgroupLb, &QListWidget::currentRowChanged, this, [this](int Row) {
    if (!FRefreshing) FState.SelectOutgroupItem(Row);
  });
  return page;
}

QWidget* TTaxaGpsDlg::CreateSourcePage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(new QLabel(QStringLiteral("Select Source for Group Definitions"), page));
  GroupSourceCombo = new QComboBox(page);
  GroupSourceCombo->setObjectName(QStringLiteral("GroupSourceCombo"));
  // The order must match TGroupTagIndex, because ApplyGroupSource casts the position straight to
  // it: "Groups" is 0, "Species" is 1.
  for (const char* item :
       {"Groups", "Species", "Populations", "Continent", "Country", "City", "Year", "Month", "Day", "Time", "None"})
    GroupSourceCombo->addItem(QString::fromLatin1(item));
  // Done before the signal is connected, so setting up the box does not count as a change of
  // source.
  GroupSourceCombo->setCurrentIndex(0);
  layout->addWidget(GroupSourceCombo);
  layout->addWidget(ActionButton(page, SaveGroupDefsAction));
  layout->addStretch(1);
  connect(GroupSourceCombo, &QComboBox::currentIndexChanged, this, [this] { FState.GroupTagSourceChanged = true; });
  return page;
}

// ---- State and views ----

void TTaxaGpsDlg::Initialize() {
  // Runs once: later calls return here and leave the tree the user has edited.
  if (FState.IsInitialized()) return;
  std::unique_ptr<IPleaseWait> wait;
  TAllOtuInfo* infos = FState.GetOtuInfo();
  // The wait window appears from 1,001 taxa up. Without it wait stays null, hence the test before
  // Hide.
  if (infos && infos->GetNoOfOtus() > 1000) {
    wait = CreatePleaseWait(false);
    wait->SetCaption("Please Wait...");
    wait->SetAction("Organizing taxa groups");
    wait->SetToMarqueeMode();
    wait->Show();
  }
  FState.Initialize();
  if (wait) wait->Hide();
  Refresh();
}

void TTaxaGpsDlg::FillGroupTreeViewFromOtuInfo(bool UsedOnly) {
  FState.FillGroupTreeViewFromOtuInfo(UsedOnly);
  Refresh();
}

// Call before showing the dialog: the flag makes showEvent preselect the first available taxon.
void TTaxaGpsDlg::JumpToOutgroupPage() {
  PageControl->setCurrentIndex(OutgroupTab);
  FState.OpenedOnOutgroupPage = true;
}

void TTaxaGpsDlg::JumpToTaxaPage() {
  PageControl->setCurrentIndex(0);
  FState.OpenedOnOutgroupPage = false;
}

bool TTaxaGpsDlg::GetClusterView() const { return PageControl->currentIndex() == 1; }

void TTaxaGpsDlg::SetGroupTagIndex(int32_t Index) {
  GroupSourceCombo->setCurrentIndex(Index);
  // Setting the index raises the combo box's signal, which marks the source as changed. The flag
  // is cleared afterwards, since this change is the program's and not the user's; the two lines
  // must keep this order.
  FState.GroupTagSourceChanged = false;
}

void TTaxaGpsDlg::UpdateDlg() {
  FState.UpdateDlg();
  Refresh();
}

// Rebuilds the views from FState: reset, expand, select, then the lists. Indexes and list items
// obtained earlier are invalid afterwards, so callers must fetch them anew.
void TTaxaGpsDlg::Refresh() {
  FRefreshing = true;
  TreeModel->Reset();
  // After the reset the view has every branch closed, so each node with children gets back the
  // state kept in its Expanded field.
  for (TTaxaGpsNode* n : FState.AllNodes())
    if (n->HasChildren()) GroupTreeView->setExpanded(TreeModel->IndexOf(n), n->Expanded);
  if (TTaxaGpsNode* sel = FState.Selected()) {
    const QModelIndex i = TreeModel->IndexOf(sel);
    // The indexes are made anew from the nodes, as those from before the reset no longer hold.
    GroupTreeView->setCurrentIndex(i);
    GroupTreeView->scrollTo(i);
  }
  GroupCountLabel->setText(ToQString(FState.GroupCountText()));
  RefreshLists();
  FRefreshing = false;
}

void TTaxaGpsDlg::RefreshLists() {
  auto fill = [](QListWidget* W, const TTaxaGpsList& L) {
    W->clear();
    // An entry without a taxon still gets an empty row, so that row numbers match the positions in
    // the state's list. The selection handlers address entries by these numbers.
    for (const auto& item : L) W->addItem(ToQString(item.Otu ? item.Otu->GetName() : std::string()));
    for (size_t i = 0; i < L.size(); ++i)
      if (L[i].Selected) {
        W->item(static_cast<int>(i))->setSelected(true);
        // The command does not clear, so in the taxa list the rows selected before stay selected,
        // and the last selected one ends up current.
        W->setCurrentRow(static_cast<int>(i), QItemSelectionModel::SelectCurrent);
      }
  };
  fill(TaxaList, FState.TaxaList());
  fill(TaxaInOutgroupLb, FState.OutgroupList());
  fill(AvailableOutgroupTaxaLb, FState.AvailableList());
}

void TTaxaGpsDlg::SyncTaxaListSelection() {
  // Copies both selected and unselected rows, so old marks in the state are cleared as well. Row i
  // must stand for entry i, which holds as long as the list was filled from the present state.
  for (int i = 0; i < TaxaList->count(); ++i) FState.SetTaxaListSelected(i, TaxaList->item(i)->isSelected());
}

// ---- Actions ----

void TTaxaGpsDlg::AddGroupActionExecute() {
  GroupTreeView->setFocus();
  try {
    TTaxaGpsNode* node = FState.AddGroup();
    // Refresh must come before edit: the new node needs a fresh index, and a reset after it would
    // close the editor at once.
    Refresh();
    GroupTreeView->edit(TreeModel->IndexOf(node));
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not add the group"));
  }
}

void TTaxaGpsDlg::DeleteGroupActionExecute() {
  // Works on the node the state holds as selected, which the tree keeps up to date, so nothing has
  // to be copied first.
  FState.DeleteGroup();
  Refresh();
}

void TTaxaGpsDlg::UngroupActionExecute() {
  FState.Ungroup();
  Refresh();
}

void TTaxaGpsDlg::MoveLeftActionExecute() {
  // The state moves the taxa marked in its own list, so the widget's selection goes there first.
  SyncTaxaListSelection();
  FState.MoveLeft();
  Refresh();
}

void TTaxaGpsDlg::MoveRightActionExecute() {
  FState.MoveRight();
  Refresh();
}

void TTaxaGpsDlg::EditNameActionExecute() {
  // Leaves out the root, which flags() does not make editable either. Whether the edit really
  // starts is up to BeginEdit in the delegate.
  if (TTaxaGpsNode* node = FState.Selected(); node && node != FState.Root())
    GroupTreeView->edit(TreeModel->IndexOf(node));
}

void TTaxaGpsDlg::AddTaxaToOutgroupBtnClick() {
  SyncTaxaListSelection();
  // Which available taxon is meant was already passed on by currentRowChanged through
  // SelectAvailableItem.
  FState.AddTaxaToOutgroupBtnClick();
  Refresh();
}

void TTaxaGpsDlg::RemoveTaxaFromOutgroupBtnClick() {
  FState.RemoveTaxaFromOutgroupBtnClick();
  Refresh();
}

void TTaxaGpsDlg::ApplyGroupSource() {
  if (TAllOtuInfo* infos = FState.GetOtuInfo()) {
    // The box's position is used as the tag value, so this depends on the order in which
    // CreateSourcePage adds the items.
    infos->SetGroupSource(static_cast<TGroupTagIndex>(GroupSourceCombo->currentIndex()));
    infos->IsDirty = true;
    // The groups follow from the source, so the tree is built anew from the taxon data before it
    // is saved.
    FState.FillGroupTreeViewFromOtuInfo(false);
    Refresh();
  }
  // Without taxon data this is all that happens. If Save then refuses, the dialog stays open with
  // the new source already set.
  CloseFormActionExecute();
}

void TTaxaGpsDlg::CloseFormActionExecute() {
  // A false result keeps the dialog open with its contents. The reason is not shown here.
  if (!FState.Save()) return;
  FinishClose();
  // Calls the base class directly, with FinishClose already run. Closing by reject() runs
  // FinishClose as well but does not call Save.
  QDialog::done(QDialog::Accepted);
}

void TTaxaGpsDlg::ExportGroupsActionExecute() {
  const std::vector<std::string> lines = FState.ExportGroupLines();
  if (lines.empty()) {
    Dialogs().ShowMessage("There are no groups containing least one taxa to export");
    return;
  }
  const TStringList list(lines);
  OpenStringList(&list, "group names.grp", true);
}

void TTaxaGpsDlg::ImportGroupsActionExecute() {
  TFileDialogOptions options;
  options.Title = "Import Groups";
  options.DefaultExt = "TXT";
  options.Filter = "Text File & Group File(*.txt,*.grp)|*.txt;*.grp";
  options.InitialDir = FImportDir;
  // This dialog goes with its data, which may go while the chooser waits.
  const QPointer<TTaxaGpsDlg> self(this);
  const std::string chosen = FileDialogs().OpenFileName(options);
  // The pointer must be tested before any member is used again, which is why the start folder was
  // copied into options beforehand. An empty name means that nothing was chosen.
  if (chosen.empty() || !self) return;
  FImportDir = ExtractFilePath(chosen);
  ImportGroupsFromFile(chosen);
}

void TTaxaGpsDlg::ImportGroupsFromFile(const std::string& FileName) {
  try {
    TStringList lines;
    SplitEditorLines(ReadEditorTextFile(FileName), lines);
    // A file without lines changes nothing and gives no message.
    if (lines.Count() == 0) return;
    const TGroupImportResult r =
        FState.ImportGroupLines(lines, [this](const std::string& Text) { StatusBar->showMessage(ToQString(Text)); });
    // The tree shows the imported groups before the message below waits for the user. Skipped
    // lines do not undo the rest: with 3 of 20 skipped, the other 17 have been taken.
    Refresh();
    if (r.Skipped > 0)
      Dialogs().ShowMessage(std::to_string(r.Skipped) + " of the " + std::to_string(r.Lines) +
                            " lines of the group file were skipped: they name no taxon of the data, or no name "
                            "stands before \"=\".");
  } catch (const std::exception& e) {
    // Reached by any standard exception from reading, splitting or importing, so the text speaks
    // of the file in general.
    Dialogs().MessageDlg(std::string("The group file could not be read: ") + UserErrorText(e), TMsgDlgType::mtError,
                         {mbOK}, 0);
  }
}

// ---- Showing and closing ----

void TTaxaGpsDlg::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Picks the double-size images from a pixel ratio of 1.5 up: 1.5 gives large, 1.25 small. The
  // tiny tolerance keeps a ratio rounded just below 1.5 on the large side.
  TreeModel->LargeImages = devicePixelRatioF() >= 1.5 - 1e-12;
  GroupTreeView->setIconSize(TreeModel->LargeImages ? QSize(32, 16) : QSize(32, 16));
  // Does its work on the first showing only. The update and Refresh that follow run each time, as
  // the data may have changed while the dialog was hidden.
  Initialize();
  FState.UpdateAllNodesWithModifiedData();
  Refresh();
  if (FState.OpenedOnOutgroupPage && !FState.AvailableList().empty()) {
    FState.SelectAvailableItem(0);
    // Only a list selection has changed, so the lists alone are filled again and the tree keeps
    // its place.
    RefreshLists();
  }
}

// The last step of closing, by Save or not. A failure is reported and then dropped, so it cannot
// keep the dialog open.
void TTaxaGpsDlg::FinishClose() {
  try {
    FState.CreateOtuOrderList();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not keep the groups"));
  }
}

void TTaxaGpsDlg::closeEvent(QCloseEvent* Event) {
  // A label being edited keeps the window open.
  if (FState.IsEditing()) {
    Event->ignore();
    return;
  }
  Event->accept();
  FinishClose();
  // In outgroup selection mode closing the window counts as accepting the choice; otherwise it
  // counts as cancelling.
  setResult(FState.OutgroupSelectionMode ? QDialog::Accepted : QDialog::Rejected);
  // For a visible dialog QDialog::closeEvent calls reject(), which is overridden below and picks
  // the result by the same rule, so the two must stay in step.
  QDialog::closeEvent(Event);
}

void TTaxaGpsDlg::reject() {
  // Qt sends the Escape key here. While a label is being edited the call is ignored, so the edit
  // must end before the dialog can.
  if (FState.IsEditing()) return;
  FinishClose();
  QDialog::done(FState.OutgroupSelectionMode ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace zova
