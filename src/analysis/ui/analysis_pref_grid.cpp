// The options grid of TAnalysisPrefDlg: the model over the shown rows, the
// in-place editors of the value column and the panels laid over value cells.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <cmath>

#include "analysis/ui/analysis_pref_dlg.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

// Colours are kept blue-green-red, as the rules store them.
QColor BgrColor(uint32_t Value) {
  // The low byte is red, the next green and the third blue, so SectionTextColor 0x9C9D1F comes out
  // as red 0x1F, green 0x9D, blue 0x9C. Bits above these three bytes are ignored.
  return QColor(static_cast<int>(Value & 0xFF), static_cast<int>((Value >> 8) & 0xFF),
                static_cast<int>((Value >> 16) & 0xFF));
}

constexpr uint32_t GridTextColor = 0x333333;
constexpr uint32_t SectionTextColor = 0x9C9D1F;

// Indented captions end in an arrow, drawn in this room at the cell's right.
constexpr int PrefGridArrowRoom = 20;

// Shared by paint, which narrows the caption for the arrow, and CutTextToolTip, which measures the
// room left. Both have to agree, or a cut caption would get no tip. A null row has no arrow.
bool PrefGridCellHasArrow(const TAnalysisSetting* Row, const QModelIndex& Index) {
  return Row && Index.column() == 0 && Row->GetIndentLevel() > 0;
}

// Compares the stored value with the whole text, so a caption that merely contains one of these is
// not dimmed. A dimmed value is drawn in the not-applicable colour and upright instead of italic.
bool IsDimmedValue(const std::string& Value) {
  return Value == NotApplicableStr || Value == "Multithreading restricted to single ML analysis";
}

// The tree-file editor: the path, and a button that browses for a Newick file.
class TTreeFileNameEdit : public QWidget {
 public:
  // The class has no Q_OBJECT macro, so qobject_cast cannot pick it out; the delegate finds this
  // editor by dynamic_cast.
  explicit TTreeFileNameEdit(QWidget* Parent) : QWidget(Parent) {
    setObjectName(QStringLiteral("TreeFileNameEdit"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Edit = new QLineEdit(this);
    auto* browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    browse->setObjectName(QStringLiteral("TreeFileBrowseButton"));
    row->addWidget(Edit, 1);
    row->addWidget(browse);
    // The view gives the focus to the editor widget it was handed. The proxy passes it on to the
    // line edit, so typing works as soon as the cell opens.
    setFocusProxy(Edit);
    connect(browse, &QToolButton::clicked, this, [this] {
      // Browsing starts in the folder of the present file. If the text names nothing that exists,
      // the start is empty and the dialog picks the folder.
      const QString start = QFileInfo(Edit->text()).exists() ? QFileInfo(Edit->text()).absolutePath() : QString();
      const QString chosen =
          GuardedOpenFileName(this, QStringLiteral("Select Tree File"), start, QtFileFilter(NewickFilesFilter));
      // A cancelled dialog returns an empty name; the text and an earlier pick then stay as they
      // were.
      if (!chosen.isEmpty()) {
        // Kept apart from the text so that setModelData can tell a picked path from a typed one:
        // once the user edits the text, the two differ.
        Chosen = chosen.toStdString();
        Edit->setText(chosen);
      }
    });
  }
  QLineEdit* Edit = nullptr;
  // A file picked in the browse dialog (checked when the editor commits).
  std::string Chosen;
};

}  // namespace

// ---- Model ----

TAnalysisPrefGridModel::TAnalysisPrefGridModel(TAnalysisPrefs& Prefs, TAnalysisPrefDlg& Dlg, QObject* Parent)
    : QAbstractTableModel(Parent), FPrefs(Prefs), FDlg(Dlg) {}

// Grid row 0 is counted by GridRowCount but has no model row: with 12 grid rows the model has 11,
// and model row 0 stands for grid row 1. A valid parent gives 0, as table cells have no children.
int TAnalysisPrefGridModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : FPrefs.GridRowCount() - 1;
}

int TAnalysisPrefGridModel::columnCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : 2; }

// A full reset makes the view drop its open editor and its index widgets, so the panels have to be
// installed again afterwards.
void TAnalysisPrefGridModel::Reload() {
  beginResetModel();
  endResetModel();
}

QVariant TAnalysisPrefGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole) return {};
  return Section == 0 ? QStringLiteral("Option") : QStringLiteral("Setting");
}

// A value cell opens an editor when the row has an editor kind, is editable now and carries no
// panel. A panel row is changed through the widgets lying over the cell, and an in-place editor
// would compete with them.
Qt::ItemFlags TAnalysisPrefGridModel::flags(const QModelIndex& Index) const {
  if (!Index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int32_t row = TAnalysisPrefDlg::GridRow(Index);
  if (Index.column() == 1 && FPrefs.SelectEditor(1, row) != TPrefEditor::None && FPrefs.SettingIsEditable(row) &&
      !FDlg.RowHasPanel(row))
    f |= Qt::ItemIsEditable;
  return f;
}

QVariant TAnalysisPrefGridModel::data(const QModelIndex& Index, int Role) const {
  const int32_t row = TAnalysisPrefDlg::GridRow(Index);
  const TAnalysisSetting* r = FPrefs.ShownRow(row);
  // A row number with no shown setting yields an empty variant for each role instead of a null
  // access.
  if (!r) return {};
  const bool section = TAnalysisPrefs::IsSectionRow(*r);
  std::string value = r->GetStringValue();
  // An existing tree file is shown by its bare name to save width. The editor is not affected:
  // setEditorData reads the full path from the setting itself.
  if (r->GetName() == "User Tree File" && RegularFileExists(value)) value = ExtractFileName(value);
  const int col = Index.column();
  switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      if (col == 0) {
        std::string caption = PutBackDisallowedChars(r->GetDisplayName());
        return ToQString(section ? UpperCase(caption) : caption);
      }
      // Header rows have no value to show, and under a panel the text could show beside the
      // widgets. The empty string also makes CutTextToolTip give up early.
      if (value == HeaderRowValue || FDlg.RowHasPanel(row)) return QString();
      // The display role gets the readable caption of the value, the edit role the value as
      // stored.
      return ToQString(Role == Qt::DisplayRole ? PickListItemCaption(value) : value);
    case Qt::ToolTipRole:
      return r->GetDescription().empty() ? QVariant() : QVariant(ToQString(r->GetDescription()));
    case Qt::BackgroundRole:
      if (col == 0) return BgrColor(section ? TAnalysisPrefs::SectionRowColor : TAnalysisPrefs::MyDefaultBgColor);
      return BgrColor(FPrefs.GetCellColor(row));
    case Qt::ForegroundRole:
      // Tested before the dimmed case, so a section caption keeps its own colour whatever its
      // value is.
      if (col == 0 && section) return BgrColor(SectionTextColor);
      if (IsDimmedValue(value)) return BgrColor(TAnalysisPrefs::MyNotApplicableColor);
      return BgrColor(GridTextColor);
    case Qt::FontRole: {
      QFont font;
      if (col == 0 && section) {
        font.setBold(true);
        // pointSize() is -1 for a font sized in pixels, and setPointSize needs a size above zero.
        // The test leaves such fonts alone; a 9 point font becomes 8.
        if (font.pointSize() > 1) font.setPointSize(font.pointSize() - 1);
      }
      if (col == 1 && !IsDimmedValue(value)) font.setItalic(true);
      return font;
    }
    case Qt::TextAlignmentRole:
      // Captions end at the right edge and values start at the left, so each pair meets at the
      // column border.
      return QVariant::fromValue(Qt::Alignment(Qt::AlignVCenter | (col == 0 ? Qt::AlignRight : Qt::AlignLeft)));
    default:
      return {};
  }
}

// ---- Editors ----

TAnalysisPrefDelegate::TAnalysisPrefDelegate(TAnalysisPrefs& Prefs, TAnalysisPrefDlg& Dlg, QObject* Parent)
    : QStyledItemDelegate(Parent), FPrefs(Prefs), FDlg(Dlg) {}

// The editor kind chosen here decides which cast succeeds in setEditorData and setModelData, so a
// new kind needs a branch in all three. The widgets are children of Parent. Returning null means
// that no editor opens.
QWidget* TAnalysisPrefDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem& /*Option*/,
                                             const QModelIndex& Index) const {
  const int32_t row = TAnalysisPrefDlg::GridRow(Index);
  const TAnalysisSetting* r = FPrefs.ShownRow(row);
  if (!r) return nullptr;
  switch (FPrefs.SelectEditor(Index.column(), row)) {
    case TPrefEditor::PickList: {
      auto* box = new QComboBox(Parent);
      box->setObjectName(QStringLiteral("FPickListComboBx"));
      const TStringList items = static_cast<const TPickListAnalysisSetting*>(r)->PickListStrings();
      // Items go in unsorted and unfiltered, so the box index equals the index in PickListStrings.
      // GetItemIndex and ApplyPickListChoice both rely on that.
      for (int32_t i = 0; i < items.Count(); ++i) box->addItem(ToQString(PickListItemCaption(items[i])));
      // A choice takes effect at once, as the list closes.
      connect(box, &QComboBox::activated, this, [this, box](int) {
        // createEditor is const but the signals are not, hence the cast. The commit has to come
        // first: it reads the box through setModelData, while closing lets the view dispose of it.
        auto* self = const_cast<TAnalysisPrefDelegate*>(this);
        emit self->commitData(box);
        emit self->closeEditor(box);
      });
      return box;
    }
    case TPrefEditor::IntegerSpin: {
      auto* spin = new QSpinBox(Parent);
      spin->setObjectName(QStringLiteral("seIntegerSpinEdit"));
      return spin;
    }
    case TPrefEditor::FloatSpin: {
      auto* spin = new QDoubleSpinBox(Parent);
      spin->setObjectName(QStringLiteral("seFloatSpinEdit"));
      // The spin box rounds to its decimals, the limits set later included: 0.0004 would become
      // 0.000.
      spin->setDecimals(3);
      return spin;
    }
    case TPrefEditor::TreeFile:
      return new TTreeFileNameEdit(Parent);
    case TPrefEditor::None:
      break;
  }
  return nullptr;
}

void TAnalysisPrefDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const {
  const TAnalysisSetting* r = FPrefs.ShownRow(TAnalysisPrefDlg::GridRow(Index));
  // The row may no longer be shown by the time the view fills the editor; the editor then keeps
  // its defaults.
  if (!r) return;
  if (auto* box = qobject_cast<QComboBox*>(Editor)) {
    box->setCurrentIndex(static_cast<const TPickListAnalysisSetting*>(r)->GetItemIndex());
  } else if (auto* spin = qobject_cast<QSpinBox*>(Editor)) {
    const auto* s = static_cast<const TIntegerAnalysisSetting*>(r);
    // The range goes in before the value, because setValue clips to the current range and a new
    // spin box ends at 99: a value of 500 would become 99. If the maximum lies below the minimum,
    // as with 1 and 0, the range shrinks to the minimum alone.
    spin->setRange(s->GetMin(), std::max(s->GetMin(), s->GetMax()));
    // A step of zero would leave the arrow buttons without effect.
    spin->setSingleStep(std::max(1, s->GetIncrement()));
    spin->setValue(s->GetValue());
  } else if (auto* real = qobject_cast<QDoubleSpinBox*>(Editor)) {
    const auto* s = static_cast<const TFloatAnalysisSetting*>(r);
    real->setRange(s->GetMin(), std::max(s->GetMin(), s->GetMax()));
    // The step comes from the limits table by row name, unlike the range, which the setting itself
    // carries.
    real->setSingleStep(FPrefs.SpinLimits(r->GetName()).Increment);
    real->setValue(s->GetValue());
  } else if (auto* file = dynamic_cast<TTreeFileNameEdit*>(Editor)) {
    const std::string value = r->GetStringValue();
    // Text that is not an existing file, such as a placeholder, opens as an empty field so the
    // user need not delete it first.
    file->Edit->setText(RegularFileExists(value) ? ToQString(value) : QString());
  }
}

// The Model argument is not used: each value goes to the dialog's Apply method for its kind, with
// the grid row and not the model row.
void TAnalysisPrefDelegate::setModelData(QWidget* Editor, QAbstractItemModel* /*Model*/,
                                         const QModelIndex& Index) const {
  const int32_t row = TAnalysisPrefDlg::GridRow(Index);
  if (auto* box = qobject_cast<QComboBox*>(Editor)) {
    FDlg.ApplyPickListChoice(row, box->currentIndex());
  } else if (auto* spin = qobject_cast<QSpinBox*>(Editor)) {
    // Text still being typed is turned into a legal value first; otherwise value() could return
    // the number from before the typing.
    spin->interpretText();
    FDlg.ApplyInteger(row, spin->value());
  } else if (auto* real = qobject_cast<QDoubleSpinBox*>(Editor)) {
    real->interpretText();
    FDlg.ApplyFloat(row, real->value());
  } else if (auto* file = dynamic_cast<TTreeFileNameEdit*>(Editor)) {
    // A path counts as picked only while the text still equals it; changing one character makes it
    // typed text. A picked path is accepted first and then takes the same route as a typed one.
    if (!file->Chosen.empty() && file->Chosen == file->Edit->text().toStdString())
      FPrefs.AcceptTreeFile(row, file->Chosen);
    FDlg.ApplyTreeFileText(row, file->Edit->text().toStdString());
  }
}

void TAnalysisPrefDelegate::updateEditorGeometry(QWidget* Editor, const QStyleOptionViewItem& Option,
                                                 const QModelIndex& /*Index*/) const {
  // The editor fills the whole cell, where the base class would fit it to the text area.
  Editor->setGeometry(Option.rect);
}

void TAnalysisPrefDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                  const QModelIndex& Index) const {
  const int32_t row = TAnalysisPrefDlg::GridRow(Index);
  const TAnalysisSetting* r = FPrefs.ShownRow(row);
  // A copy, since Option is const and its full rectangle is still needed below for the background,
  // the arrow and the box.
  QStyleOptionViewItem opt(Option);
  // Cells keep their own colours; the open editor shows where the user is.
  opt.state &= ~QStyle::State_Selected;
  opt.state &= ~QStyle::State_HasFocus;
  const bool arrow = PrefGridCellHasArrow(r, Index);
  // Only the text area shrinks: a caption cell 200 pixels wide leaves 180 for the text.
  if (arrow) opt.rect.adjust(0, 0, -PrefGridArrowRoom, 0);
  // Filled over the full cell, because the base class paints inside the narrowed rectangle and
  // would leave the strip under the arrow bare.
  Painter->fillRect(Option.rect, Index.data(Qt::BackgroundRole).value<QColor>());
  QStyledItemDelegate::paint(Painter, opt, Index);
  // The view uses one painter for many cells, so the pen and the render hint set below must be
  // undone before the next cell.
  Painter->save();
  if (arrow) {
    const int size = 8;
    // The triangle starts 16 pixels before the right edge and its tip ends 8 before it, inside the
    // 20 pixels taken from the text. It reaches 4 pixels above and below the middle.
    const int x = Option.rect.right() - 4 - size - 4;
    const int y = Option.rect.center().y();
    QPainterPath path;
    path.moveTo(x, y - size / 2);
    path.lineTo(x + size, y);
    path.lineTo(x, y + size / 2);
    path.closeSubpath();
    Painter->setRenderHint(QPainter::Antialiasing);
    Painter->fillPath(path, BgrColor(TAnalysisPrefs::MyNotApplicableColor));
  }
  // Editable value cells get a box; two editable rows share one line.
  if (Index.column() == 1 && FPrefs.SettingIsEditable(row)) {
    Painter->setPen(BgrColor(0xC5C5C5));
    const QRect c = Option.rect;
    Painter->drawLine(c.topLeft(), c.bottomLeft());
    Painter->drawLine(c.topRight(), c.bottomRight());
    Painter->drawLine(c.bottomLeft(), c.bottomRight());
    // With rows 3 and 4 both editable, row 4 draws no top line, as the bottom line of row 3
    // serves. The first row asks about grid row 0, so SettingIsEditable has to accept that number.
    if (!FPrefs.SettingIsEditable(row - 1)) Painter->drawLine(c.topLeft(), c.topRight());
  }
  Painter->restore();
}

// Returns the full text when the cell cuts it off, else an empty string, which helpEvent takes as
// a sign to use the ordinary tip.
QString TAnalysisPrefDelegate::CutTextToolTip(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  const QString text = Index.data(Qt::DisplayRole).toString();
  if (text.isEmpty()) return {};
  const QVariant font = Index.data(Qt::FontRole);
  // Measured with the model's own font, since bold captions and italic values differ in width from
  // the view's font.
  const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : Option.font);
  const TAnalysisSetting* r = FPrefs.ShownRow(TAnalysisPrefDlg::GridRow(Index));
  const bool arrow = PrefGridCellHasArrow(r, Index);
  // The item view's text margins on both sides, and the arrow's room.
  const QWidget* widget = Option.widget;
  const QStyle* style = widget ? widget->style() : nullptr;
  // Mirrors the margin the item view leaves beside text, the style's focus margin plus one.
  // Without a style, 4 pixels are assumed.
  const int margin = style ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, &Option, widget) + 1 : 4;
  // A cell of 200 pixels with a margin of 3 and an arrow leaves 200 - 6 - 20 = 174 for the text.
  const int room = Option.rect.width() - 2 * margin - (arrow ? PrefGridArrowRoom : 0);
  if (metrics.horizontalAdvance(text) <= room) return {};
  const QString description = Index.data(Qt::ToolTipRole).toString();
  // This tip replaces the ordinary one, so the description is added below the text or it would be
  // lost for cut cells.
  return description.isEmpty() ? text : text + QLatin1Char('\n') + description;
}

bool TAnalysisPrefDelegate::helpEvent(QHelpEvent* Event, QAbstractItemView* View, const QStyleOptionViewItem& Option,
                                      const QModelIndex& Index) {
  if (Event && Event->type() == QEvent::ToolTip && Index.isValid()) {
    const QString tip = CutTextToolTip(Option, Index);
    if (!tip.isEmpty()) {
      QToolTip::showText(Event->globalPos(), tip, View);
      return true;
    }
  }
  // Text that fits falls through to the base class, which shows the description from the tool tip
  // role.
  return QStyledItemDelegate::helpEvent(Event, View, Option, Index);
}

// ---- Panels over value cells ----

bool TAnalysisPrefDlg::RowHasPanel(int32_t Row) const {
  // A panel may keep a position while hidden, so both its visibility and its row are tested. flags
  // and data ask this to leave panel cells without editor and text.
  for (int32_t p = 0; p < EllipsisPanelCount; ++p) {
    const auto panel = static_cast<TEllipsisPanel>(p);
    if (FPrefs->PanelVisible(panel) && FPrefs->GetCustomPanelPosition(panel) == Row) return true;
  }
  return false;
}

void TAnalysisPrefDlg::InstallPanels() {
  for (int32_t p = 0; p < EllipsisPanelCount; ++p) {
    const auto panel = static_cast<TEllipsisPanel>(p);
    const int32_t row = FPrefs->GetCustomPanelPosition(panel);
    // Rows below 1 have no model row: 0 is the header row, and row - 1 would give no valid index.
    if (!FPrefs->PanelVisible(panel) || row < 1) continue;
    // Grid row 5 is model row 4. The view takes ownership of the widget and removes one set
    // earlier on the same cell.
    if (QWidget* w = MakePanel(panel)) OptionsChosenGrid->setIndexWidget(FModel->index(row - 1, 1), w);
  }
}

QWidget* TAnalysisPrefDlg::MakePanel(TEllipsisPanel Panel) {
  switch (Panel) {
    case TEllipsisPanel::SelectCodonPos:
      return MakeCodonPositionsPanel();
    case TEllipsisPanel::SelectLabels:
      return MakeSiteLabelsPanel();
    case TEllipsisPanel::MaxExecutionTime:
      return MakeExecutionTimePanel();
    case TEllipsisPanel::TransposeData:
      return MakeTransposePanel();
    default:
      // The remaining panels are taken for the subsampling ones, which index three-element tables
      // by panel. A new kind of panel needs its own case above.
      return MakeSubsamplingPanel(Panel);
  }
}

namespace {

QWidget* PanelFrame(const char* Name, QHBoxLayout*& Row) {
  // Made without a parent; it gets one when InstallPanels hands it to the view. The layout comes
  // back through Row, which the caller fills.
  auto* w = new QWidget;
  w->setObjectName(QString::fromLatin1(Name));
  // An index widget is transparent by default; filling it keeps the painted cell from showing
  // through.
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, Qt::white);
  w->setPalette(pal);
  Row = new QHBoxLayout(w);
  Row->setContentsMargins(4, 0, 4, 0);
  Row->setSpacing(8);
  return w;
}

}  // namespace

QWidget* TAnalysisPrefDlg::MakeCodonPositionsPanel() {
  QHBoxLayout* row = nullptr;
  QWidget* w = PanelFrame("SelectCodonPosPanel", row);
  static const char* Captions[] = {"1st", "2nd", "3rd", "Noncoding Sites"};
  static const char* Names[] = {"Pos1ChkBx", "Pos2ChkBx", "Pos3ChkBx", "NoncodingChkBx"};
  const TCodonPositionsPanel& state = FPrefs->CodonPositions();
  // The index i links caption, object name, stored tick and the position sent to CodPosChkBxClick,
  // so the order of the tables cannot change alone.
  for (int i = 0; i < 4; ++i) {
    auto* box = new QCheckBox(QString::fromLatin1(Captions[i]), w);
    box->setObjectName(QString::fromLatin1(Names[i]));
    box->setChecked(state.Checked[static_cast<size_t>(i)]);
    box->setEnabled(state.Enabled);
    // clicked is used instead of toggled because setChecked does not emit it: ticking the box
    // again after a refusal does not call this handler a second time.
    connect(box, &QCheckBox::clicked, this, [this, box, i](bool Checked) {
      // Refused (the last position): the box is ticked again.
      if (!FPrefs->CodPosChkBxClick(i, Checked)) box->setChecked(true);
    });
    row->addWidget(box);
  }
  row->addStretch();
  return w;
}

QWidget* TAnalysisPrefDlg::MakeSiteLabelsPanel() {
  QHBoxLayout* row = nullptr;
  QWidget* w = PanelFrame("SelectLabelsPanel", row);
  const auto& boxes = FPrefs->SiteLabelBoxes();
  for (size_t i = 0; i < boxes.size(); ++i) {
    auto* box = new QCheckBox(QString(QChar::fromLatin1(boxes[i].Label)), w);
    box->setObjectName(QStringLiteral("SiteLabelCheckBox%1").arg(i));
    box->setChecked(boxes[i].Checked);
    // The box remembers its place in SiteLabelBoxes, not its label, so the panel must be made anew
    // when that list changes.
    connect(box, &QCheckBox::clicked, this, [this, box, i](bool Checked) {
      if (!FPrefs->SiteLabelsCheckboxClick(static_cast<int32_t>(i), Checked)) box->setChecked(true);
    });
    row->addWidget(box);
  }
  row->addStretch();
  // Disabling the frame greys all its boxes at once and leaves their ticks as they are.
  w->setEnabled(FPrefs->LabelPanelEnabled());
  return w;
}

QWidget* TAnalysisPrefDlg::MakeExecutionTimePanel() {
  QHBoxLayout* row = nullptr;
  QWidget* w = PanelFrame("MaxExecutionTimePanel", row);
  auto* box = new QCheckBox(QStringLiteral("Give up after"), w);
  box->setObjectName(QStringLiteral("MaxRuntimeCheckbox"));
  box->setChecked(FPrefs->GetMaxRuntimeChecked());
  auto* hours = new QSpinBox(w);
  hours->setObjectName(QStringLiteral("MaxExecutionTimeEdit"));
  // Set before the value, as a new spin box stops at 99 and would cut a longer limit.
  hours->setRange(0, 10000);
  hours->setToolTip(QStringLiteral("Stop execution after this many hours"));
  bool ok = false;
  const int value = ToQString(FPrefs->GetMaxExecutionTimeText()).toInt(&ok);
  // Text that is not a whole number, an empty one included, gives 1 hour. A number out of range is
  // clipped, so -1 shows as 0.
  hours->setValue(ok ? value : 1);
  hours->setEnabled(box->isChecked());
  // The signals are connected after the boxes are filled, so building the panel writes nothing
  // back to the preferences. Unticking disables the hours but keeps their number for the next
  // tick.
  connect(box, &QCheckBox::toggled, this, [this, hours](bool Checked) {
    FPrefs->MaxRuntimeCheckboxClick(Checked);
    hours->setEnabled(Checked);
  });
  connect(hours, &QSpinBox::valueChanged, this,
          [this](int Value) { FPrefs->SetMaxExecutionTimeText(std::to_string(Value)); });
  row->addWidget(box);
  row->addWidget(hours);
  row->addWidget(new QLabel(QStringLiteral("hours"), w));
  row->addStretch();
  return w;
}

QWidget* TAnalysisPrefDlg::MakeTransposePanel() {
  QHBoxLayout* row = nullptr;
  QWidget* w = PanelFrame("TransposeDataPanel", row);
  auto* box = new QCheckBox(QStringLiteral("Transpose Data"), w);
  box->setObjectName(QStringLiteral("TransposeDataCheckbx"));
  box->setChecked(FPrefs->GetTransposeDataChecked());
  // Connected after setChecked, so showing the stored state does not count as a change.
  connect(box, &QCheckBox::toggled, this, [this](bool Checked) { FPrefs->SetTransposeDataChecked(Checked); });
  row->addWidget(box);
  row->addStretch();
  return w;
}

QWidget* TAnalysisPrefDlg::MakeSubsamplingPanel(TEllipsisPanel Panel) {
  static const char* PanelNames[] = {"NumSamplesPanel", "NumReplicatesPanel", "PercentSitesPanel"};
  static const char* BoxNames[] = {"NumSamplesCBox", "NumReplicatesCBox", "PercentSitesCBox"};
  static const char* SpinNames[] = {"NumSamplesSE", "NumReplicatesSE", "PercentSitesSE"};
  // Maps NumSamples to 0 and the two panels after it to 1 and 2. This needs the three to stand
  // together in TEllipsisPanel in the order of the name tables.
  const size_t i = static_cast<size_t>(Panel) - static_cast<size_t>(TEllipsisPanel::NumSamples);
  QHBoxLayout* row = nullptr;
  QWidget* w = PanelFrame(PanelNames[i], row);
  auto* box = new QComboBox(w);
  box->setObjectName(QString::fromLatin1(BoxNames[i]));
  box->addItems({QStringLiteral("Adaptive"), QStringLiteral("User-defined")});
  const TSubsamplingPanel& state = FPrefs->SubsamplingPanel(Panel);
  box->setCurrentIndex(state.Adaptive ? 0 : 1);
  const TSpinLimits limits = FPrefs->SpinLimits(GetCustomPanelRowName(Panel));
  auto* spin = new QDoubleSpinBox(w);
  spin->setObjectName(QString::fromLatin1(SpinNames[i]));
  // Decimals come before range and value, which are rounded to them: 0.75 percent stays 0.75,
  // while with no decimals it would turn into 1.
  spin->setDecimals(Panel == TEllipsisPanel::PercentSites ? 2 : 0);
  spin->setRange(limits.Min, limits.Max);
  spin->setSingleStep(Panel == TEllipsisPanel::PercentSites ? 1.0 : limits.Increment);
  spin->setValue(state.Value);
  spin->setEnabled(state.SpinEnabled());
  // Item 0 is "Adaptive", matching the index set above. The spin box gets its enabled state only
  // when the panel is made, so the choice is followed by a refresh of the grid.
  connect(box, &QComboBox::activated, this, [this, Panel](int Item) {
    FPrefs->SubsamplingChoiceChange(Panel, Item == 0);
    RefreshGrid();
  });
  connect(spin, &QDoubleSpinBox::valueChanged, this,
          [this, Panel](double Value) { FPrefs->SetSubsamplingSpinValue(Panel, Value); });
  row->addWidget(box);
  row->addWidget(spin, 1);
  return w;
}

}  // namespace zova
