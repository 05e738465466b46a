/*
 * Shows a TOptionsGridModel in a QTableView and writes the user's edits back into its settings.
 * The item model translates cells to Qt roles, the delegate creates an editor of the kind the
 * options model asks for, and an event filter turns clicks on the mark column into toggles. All
 * three work on the same options model, which numbers its rows from 1 below the header, so table
 * rows are shifted by one on the way in. When the set of rows changes, Reload resets the table and
 * measures the columns again.
 */
#include "links/ui/options_grid_frame.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

#include "common/string_utils.h"
#include "platform/dialogs.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

QColor ToQColor(TGridColor c) { return QColor(c.R, c.G, c.B); }
std::string ToStd(const QString& s) { return s.toUtf8().toStdString(); }

// The 11 x 11 pictures of the check-mark column.
QPixmap MarkPixmap(TGridMark Mark) {
  QPixmap pm(11, 11);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The arrow stands alone and returns early; the other marks start from the white box.
  if (Mark == gmArrow) {
    p.setBrush(QColor(90, 90, 90));
    p.setPen(Qt::NoPen);
    const QPointF tri[] = {{3, 1}, {9, 5.5}, {3, 10}};
    p.drawPolygon(tri, 3);
    return pm;
  }
  p.setPen(QColor(110, 110, 110));
  p.setBrush(Qt::white);
  // A rectangle of 10 plus its one-pixel outline covers the 11 pixels of the picture.
  p.drawRect(0, 0, 10, 10);
  if (Mark == gmChecked) {
    p.setPen(QPen(QColor(31, 157, 156), 2));
    p.drawLine(QPointF(2, 5.5), QPointF(4.5, 8));
    p.drawLine(QPointF(4.5, 8), QPointF(8.5, 2.5));
  }
  return pm;
}

}  // namespace

// The grid's rows as a table model: table row r is model row r + 1 (model
// row 0, the header, is the table's own header).
class TOptionsGridItemModel : public QAbstractTableModel {
 public:
  TOptionsGridItemModel(TOptionsGridModel& Model, QObject* Parent) : QAbstractTableModel(Parent), FModel(Model) {
    // Drawn once and reused for painting. data() looks marks up with at(), which throws for a
    // missing key, so a new kind of mark must be added to this list.
    for (TGridMark m : {gmEmpty, gmChecked, gmArrow}) FMarks[m] = MarkPixmap(m);
  }
  int rowCount(const QModelIndex& Parent = {}) const override {
    // The header row is not counted. A valid parent has no children, as this is a flat table.
    return Parent.isValid() ? 0 : FModel.RowCount() - 1;
  }
  // Name, check mark, setting and a narrow closing column.
  int columnCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : 4; }
  QVariant headerData(int Section, Qt::Orientation O, int Role) const override {
    if (O != Qt::Horizontal) return {};
    const TGridCell c = FModel.Cell(0, Section);
    if (Role == Qt::DisplayRole) return ToQString(c.Text);
    if (Role == Qt::BackgroundRole) return ToQColor(c.Background);
    return {};
  }
  QVariant data(const QModelIndex& I, int Role) const override {
    // Table row 0 is row 1 of the options model.
    const int row = I.row() + 1;
    const TGridCell c = FModel.Cell(row, I.column());
    switch (Role) {
      case Qt::DisplayRole:
        return ToQString(c.Text);
      case Qt::BackgroundRole:
        return ToQColor(c.Background);
      case Qt::ForegroundRole:
        return ToQColor(c.TextColor);
      case Qt::FontRole: {
        QFont f;
        f.setBold(c.Bold);
        f.setItalic(c.Italic);
        return f;
      }
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter |
                                   (c.RightAligned ? Qt::AlignRight : c.Centred ? Qt::AlignHCenter : Qt::AlignLeft));
      case Qt::DecorationRole:
        if (c.Mark != gmNone) return FMarks.at(c.Mark);
        return {};
      case Qt::ToolTipRole: {
        // The hint belongs to the row, so its cells share one tooltip; an empty QVariant means no
        // tooltip.
        const std::string hint = FModel.CellHint(row);
        return hint.empty() ? QVariant() : QVariant(ToQString(hint));
      }
      default:
        return {};
    }
  }
  // The view opens an editor only on cells with the editable flag, so the options model decides
  // here which cells can be edited.
  Qt::ItemFlags flags(const QModelIndex& I) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (FModel.EditorFor(I.row() + 1, I.column()) != TGridEditor::None) f |= Qt::ItemIsEditable;
    return f;
  }
  // A full reset, because rows can appear or vanish. The view drops its open editors with it.
  void Refresh() {
    beginResetModel();
    endResetModel();
  }
  TOptionsGridModel& Model() const { return FModel; }

 private:
  TOptionsGridModel& FModel;
  std::map<TGridMark, QPixmap> FMarks;
};

namespace {

// The in-place editors, by the model's choice, and their write-back.
class TOptionsGridDelegate : public QStyledItemDelegate {
 public:
  TOptionsGridDelegate(TOptionsGridItemModel& Items, QObject* Parent) : QStyledItemDelegate(Parent), FItems(Items) {}

  // The casts below are unchecked: they rely on EditorFor naming an editor that fits the class of
  // the setting in that row. A row without a setting gets no editor.
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex& I) const override {
    TOptionsGridModel& m = FItems.Model();
    const int row = I.row() + 1;
    TAnalysisSetting* s = m.SettingAtRow(row);
    if (!s) return nullptr;
    switch (m.EditorFor(row, I.column())) {
      case TGridEditor::Integer: {
        auto* e = new QSpinBox(Parent);
        e->setObjectName(QStringLiteral("IntegerSpinEdit"));
        auto* is = static_cast<TIntegerAnalysisSetting*>(s);
        e->setRange(is->GetMin(), is->GetMax());
        e->setSingleStep(is->GetIncrement());
        return e;
      }
      case TGridEditor::Float: {
        auto* e = new QDoubleSpinBox(Parent);
        e->setObjectName(QStringLiteral("FloatSpinEdit"));
        auto* fs = static_cast<TFloatAnalysisSetting*>(s);
        // Decimals come before the range, because the spin box rounds its limits to the current
        // decimals. With the default of two, a minimum of 0.001 would become 0.00.
        e->setDecimals(fs->GetPrecision());
        e->setRange(fs->GetMin(), fs->GetMax());
        e->setSingleStep(0.01);
        return e;
      }
      case TGridEditor::Text: {
        auto* e = new QLineEdit(Parent);
        e->setObjectName(QStringLiteral("StringEdit"));
        return e;
      }
      case TGridEditor::FileName:
        return CreateFileEditor(Parent, row);
      case TGridEditor::PickList: {
        auto* e = new QComboBox(Parent);
        e->setObjectName(QStringLiteral("FPickListComboBx"));
        e->addItems(ToQStringList(static_cast<TPickListAnalysisSetting*>(s)->PickListStrings()));
        // activated fires for a choice by the user and not for setCurrentIndex, so filling the
        // editor writes nothing back. A choice is stored and the list closed at once. The casts
        // are needed because this method is const and the two signals are not.
        connect(e, &QComboBox::activated, this, [this, e] {
          const_cast<TOptionsGridDelegate*>(this)->commitData(e);
          const_cast<TOptionsGridDelegate*>(this)->closeEditor(e);
        });
        return e;
      }
      case TGridEditor::MultiPickList: {
        auto* e = new QListWidget(Parent);
        e->setObjectName(QStringLiteral("CheckListBox"));
        auto* ms = static_cast<TMultiPickListSetting*>(s);
        const TStringList items = ms->PickListStrings();
        for (int32_t k = 0; k < items.Count(); ++k) {
          auto* item = new QListWidgetItem(ToQString(items.Get(k)), e);
          item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
          item->setCheckState(ms->GetChecked(k) ? Qt::Checked : Qt::Unchecked);
        }
        // Connected after the items got their check states, as those changes would otherwise be
        // committed too. Each later tick is written at once and the list stays open.
        connect(e, &QListWidget::itemChanged, this,
                [this, e] { const_cast<TOptionsGridDelegate*>(this)->commitData(e); });
        return e;
      }
      case TGridEditor::None:
        break;
    }
    return nullptr;
  }

  // The widget's class picks the setter. The check list was already filled in createEditor, and
  // the file editor has no value to show.
  void setEditorData(QWidget* Editor, const QModelIndex& I) const override {
    TAnalysisSetting* s = FItems.Model().SettingAtRow(I.row() + 1);
    if (!s) return;
    if (auto* e = qobject_cast<QSpinBox*>(Editor)) e->setValue(static_cast<TIntegerAnalysisSetting*>(s)->GetValue());
    if (auto* e = qobject_cast<QDoubleSpinBox*>(Editor))
      e->setValue(static_cast<TFloatAnalysisSetting*>(s)->GetValue());
    if (auto* e = qobject_cast<QLineEdit*>(Editor)) e->setText(ToQString(s->GetStringValue()));
    if (auto* e = qobject_cast<QComboBox*>(Editor))
      e->setCurrentIndex(static_cast<TPickListAnalysisSetting*>(s)->GetItemIndex());
  }

  // Looks the setting up again and compares its type before casting, so an editor whose row now
  // holds another kind of setting writes nothing. A combo box without a selection (index -1) is
  // skipped as well. File names do not pass through here but through AcceptFileName.
  void setModelData(QWidget* Editor, QAbstractItemModel*, const QModelIndex& I) const override {
    TAnalysisSetting* s = FItems.Model().SettingAtRow(I.row() + 1);
    if (!s) return;
    if (auto* e = qobject_cast<QSpinBox*>(Editor); e && s->GetSettingType() == stInteger)
      static_cast<TIntegerAnalysisSetting*>(s)->SetIntValue(e->value());
    if (auto* e = qobject_cast<QDoubleSpinBox*>(Editor); e && s->GetSettingType() == stFloat)
      static_cast<TFloatAnalysisSetting*>(s)->SetFloatValue(e->value());
    if (auto* e = qobject_cast<QLineEdit*>(Editor); e && s->GetSettingType() == stString)
      s->SetValueFromStr(ToStd(e->text()));
    if (auto* e = qobject_cast<QComboBox*>(Editor); e && s->GetSettingType() == stPicklist && e->currentIndex() >= 0)
      static_cast<TPickListAnalysisSetting*>(s)->SetItemIndex(e->currentIndex());
    if (auto* e = qobject_cast<QListWidget*>(Editor); e && s->GetSettingType() == stMultiPickList) {
      auto* ms = static_cast<TMultiPickListSetting*>(s);
      for (int k = 0; k < e->count(); ++k) ms->SetChecked(k, e->item(k)->checkState() == Qt::Checked);
    }
  }

  // Five items with a 20 pixel hint need 5 * 20 + 4 = 104 pixels. An empty list comes to 4, so the
  // height of the row is kept.
  void updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option, const QModelIndex&) const override {
    QRect r = Option.rect;
    // The check list drops over the rows below, one line per item.
    if (auto* e = qobject_cast<QListWidget*>(Editor)) r.setHeight(std::max(r.height(), e->sizeHintForRow(0) * e->count() + 4));
    Editor->setGeometry(r);
  }

 private:
  static QStringList ToQStringList(const TStringList& L) {
    QStringList out;
    for (int32_t k = 0; k < L.Count(); ++k) out << ToQString(L.Get(k));
    return out;
  }

  // A file name with a browse button; a chosen file must exist.
  QWidget* CreateFileEditor(QWidget* Parent, int Row) const {
    auto* box = new QWidget(Parent);
    box->setObjectName(QStringLiteral("FileNameEdit"));
    // Painted opaque so that the cell's own text does not show beneath the editor.
    box->setAutoFillBackground(true);
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto* browse = new QToolButton(box);
    browse->setText(QStringLiteral("..."));
    lay->addStretch(1);
    lay->addWidget(browse);
    // The box is the context object, so the connection ends with the editor. Row is the row of the
    // options model at the time the editor was made.
    connect(browse, &QToolButton::clicked, box, [this, box, Row] {
      const QString file = GuardedOpenFileName(box, QStringLiteral("Select a file"));
      if (file.isEmpty()) return;
      std::string msg;
      if (!FItems.Model().AcceptFileName(Row, ToStd(file), msg)) Dialogs().ShowMessage(msg);
      // Done after a refusal too: the reset closes this editor and the cell shows what the model
      // holds.
      FItems.Refresh();
    });
    return box;
  }

  TOptionsGridItemModel& FItems;
};

// Clicks in the check-mark column toggle optional rows and the advanced rows.
class TClickFilter : public QObject {
 public:
  TClickFilter(QTableView* Grid, std::function<void(int, int, bool)> OnClick)
      : QObject(Grid), FGrid(Grid), FOnClick(std::move(OnClick)) {}
  // Returns false in every case, so the view still handles the click itself. Releases outside the
  // cells have no valid index and are ignored.
  bool eventFilter(QObject*, QEvent* E) override {
    if (E->type() != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(E);
    const QModelIndex i = FGrid->indexAt(me->position().toPoint());
    if (i.isValid()) FOnClick(i.row() + 1, i.column(), me->button() == Qt::LeftButton);
    return false;
  }

 private:
  QTableView* FGrid;
  std::function<void(int, int, bool)> FOnClick;
};

}  // namespace

// A frame made without a model gets one of its own.
TOptionsGridFrame::TOptionsGridFrame(QWidget* Parent)
    : TOptionsGridFrame(std::make_shared<TOptionsGridModel>(), Parent) {}

// The shared pointer lets several frames or another owner use one model and keeps it alive while
// this frame exists. FModel is set in the initializer list because the item model takes a
// reference to it.
TOptionsGridFrame::TOptionsGridFrame(std::shared_ptr<TOptionsGridModel> Shown, QWidget* Parent)
    : QWidget(Parent), FModel(std::move(Shown)) {
  setObjectName(QStringLiteral("OptionsGridFrame"));
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  FGrid = new QTableView(this);
  FGrid->setObjectName(QStringLiteral("OptionsGrid"));
  FItems = new TOptionsGridItemModel(*FModel, this);
  FGrid->setModel(FItems);
  FGrid->setItemDelegate(new TOptionsGridDelegate(*FItems, FGrid));
  FGrid->verticalHeader()->hide();
  FGrid->verticalHeader()->setDefaultSectionSize(22);
  FGrid->horizontalHeader()->setFixedHeight(GetHeaderHeight());
  FGrid->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background: rgb(170,170,170); }"));
  FGrid->setShowGrid(true);
  FGrid->setStyleSheet(QStringLiteral("QTableView { gridline-color: rgb(197,197,197); }"));
  FGrid->setFrameShape(QFrame::NoFrame);
  FGrid->setSelectionMode(QAbstractItemView::NoSelection);
  // With every trigger active, a single click or moving to a cell opens its editor.
  FGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
  FGrid->setIconSize(QSize(11, 11));
  // Installed on the viewport, which receives the mouse events of the cells; their positions are
  // then already in the coordinates indexAt expects.
  FGrid->viewport()->installEventFilter(
      new TClickFilter(FGrid, [this](int Row, int Col, bool Left) { CellClicked(Row, Col, Left); }));
  lay->addWidget(FGrid);
}

TOptionsGridFrame::~TOptionsGridFrame() = default;

// Reloads after a failed load too, so that the table matches whatever the model now holds. The
// failure message is shown here, so callers need not show it again.
bool TOptionsGridFrame::LoadJSON(const std::string& FileName, TSnTokenCode DataType) {
  std::string msg;
  const bool ok = FModel->LoadJSON(FileName, DataType, msg);
  Reload();
  if (!ok) Dialogs().ShowMessage(msg);
  return ok;
}

// The order matters: the widths are measured on the new rows, and AdjustColWidths comes last
// because it replaces the measured width of the setting column.
void TOptionsGridFrame::Reload() {
  FItems->Refresh();
  ResizeColumns();
  AdjustColWidths();
}

void TOptionsGridFrame::CellClicked(int Row, int Col, bool LeftButton) {
  if (Col != 1) return;
  // The check-mark column is narrower than twice its picture: every click
  // in it is on the mark.
  if (FModel->ClickMarkColumn(Row, LeftButton, true)) Reload();
}

// Measures names in bold capitals, the widest form, so that they fit however a row is drawn. Both
// text columns have a floor: a name width of 80 gives 100, and 120 gives 130.
void TOptionsGridFrame::ResizeColumns() {
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics fm(font()), bm(bold);
  int w0 = fm.horizontalAdvance(QStringLiteral("Option"));
  int w2 = fm.horizontalAdvance(QStringLiteral("Setting"));
  // Starts below the header, whose texts are measured above. SettingAtRow must return a setting
  // for the rows up to VisibleCount, as the result is used unchecked.
  for (int32_t r = 1; r <= FModel->VisibleCount(); ++r) {
    const TAnalysisSetting* s = FModel->SettingAtRow(r);
    w0 = std::max(w0, bm.horizontalAdvance(ToQString(UpperCase(s->GetDisplayName()) + " ")));
    w2 = std::max(w2, fm.horizontalAdvance(ToQString(FModel->Cell(r, 2).Text)));
  }
  FGrid->setColumnWidth(0, w0 >= 90 ? w0 + 10 : 100);
  FGrid->setColumnWidth(1, 16);
  FGrid->setColumnWidth(2, w2 >= 190 ? w2 + 10 : 200);
  FGrid->setColumnWidth(3, 2);
}

// Gives the setting column what the others leave: a viewport of 559 with columns of 130, 16 and 2
// leaves 411. It keeps at least 50 pixels, and the table scrolls sideways when that does not fit.
void TOptionsGridFrame::AdjustColWidths() {
  const int rest = FGrid->viewport()->width() - (FGrid->columnWidth(0) + FGrid->columnWidth(1) + FGrid->columnWidth(3));
  FGrid->setColumnWidth(2, std::max(rest, 50));
}

int TOptionsGridFrame::SumColumnWidths() const {
  int sum = 0;
  for (int c = 0; c < 4; ++c) sum += FGrid->columnWidth(c);
  return sum;
}

int TOptionsGridFrame::DefaultRowHeight() const { return FGrid->verticalHeader()->defaultSectionSize(); }

// Keeps the columns filling the grid while the window is resized; the name column keeps its width.
void TOptionsGridFrame::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  AdjustColWidths();
}

}  // namespace zova
