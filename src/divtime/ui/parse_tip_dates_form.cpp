#include "divtime/ui/parse_tip_dates_form.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "common/error_handling.h"
#include "common/version.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/form_properties.h"

namespace zova {

// The preview as a grid: rows formatted only when shown.
class TTipDatesModel : public QAbstractTableModel {
 public:
  explicit TTipDatesModel(const TTipDatePreview& Preview, QObject* Parent)
      : QAbstractTableModel(Parent), FPreview(Preview) {}
  int rowCount(const QModelIndex& P) const override { return P.isValid() ? 0 : FPreview.RowCount(); }
  int columnCount(const QModelIndex& P) const override { return P.isValid() ? 0 : 4; }
  QVariant data(const QModelIndex& I, int Role) const override {
    if (!I.isValid()) return {};
    const bool dated = FPreview.IsDated(I.row());
    if (Role == Qt::DisplayRole) return QString::fromStdString(FPreview.Cell(I.row(), I.column()));
    if (Role == Qt::TextAlignmentRole)
      return static_cast<int>((I.column() == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    if (Role == Qt::ForegroundRole && !dated && (I.column() == 1 || I.column() == 2)) return QBrush(Qt::red);
    return {};
  }
  QVariant headerData(int Section, Qt::Orientation O, int Role) const override {
    if (O != Qt::Horizontal || Role != Qt::DisplayRole) return {};
    static const char* names[] = {"Taxon Label", "Sample Date", "Height", ""};
    return Section >= 0 && Section < 4 ? QString::fromUtf8(names[Section]) : QVariant();
  }
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const TTipDatePreview& FPreview;
};

TParseTipDatesForm::TParseTipDatesForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("TParseTipDatesForm"));
  setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Parse Tip Dates"));
  resize(533, 472);
  auto* v = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;
  groups->addWidget(CreateFormatGroup());
  groups->addWidget(CreateLocateGroup());
  v->addLayout(groups);
  TipDatesDrawGrid = new QTableView(this);
  TipDatesDrawGrid->setObjectName(QStringLiteral("TipDatesDrawGrid"));
  FModel = new TTipDatesModel(FPreview, this);
  TipDatesDrawGrid->setModel(FModel);
  TipDatesDrawGrid->verticalHeader()->hide();
  TipDatesDrawGrid->horizontalHeader()->setStretchLastSection(true);
  TipDatesDrawGrid->horizontalHeader()->setSectionsMovable(true);
  v->addWidget(TipDatesDrawGrid, 1);
  StatusBar1 = new QLabel(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  v->addWidget(StatusBar1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setShortcut(Qt::Key_Escape);
  SaveBtn = new QPushButton(QStringLiteral("Save"), this);
  SaveBtn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  buttons->addWidget(CancelBtn);
  buttons->addWidget(SaveBtn);
  buttons->addStretch(1);
  v->addLayout(buttons);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(SaveBtn, &QPushButton::clicked, this, &QDialog::accept);

  {
    TFormProperties p("TParseTipDatesForm");
    DelimiterEdit->setText(p.Value(QStringLiteral("DelimiterEdit.Text")).toString());
    DigitsEdit->setValue(p.Value(QStringLiteral("DigitsEdit.Value"), 4).toInt());
    PositionComboBox->setCurrentIndex(
        std::clamp(p.Value(QStringLiteral("PositionComboBox.ItemIndex"), 0).toInt(), 0, PositionComboBox->count() - 1));
    resize(p.Value(QStringLiteral("Width"), 533).toInt(), p.Value(QStringLiteral("Height"), 472).toInt());
  }
  ConnectHandlers();
}

QWidget* TParseTipDatesForm::CreateFormatGroup() {
  auto* format = new QGroupBox(QStringLiteral("Dates are Formatted As"), this);
  auto* fg = new QGridLayout(format);
  IsNumberBtn = new QRadioButton(QStringLiteral("Number"), format);
  IsNumberBtn->setChecked(true);
  DigitsEdit = new QSpinBox(format);
  DigitsEdit->setRange(2, 4);
  DigitsEdit->setSingleStep(2);
  DigitsEdit->setValue(4);
  IsDateBtn = new QRadioButton(QStringLiteral("Calendar Date"), format);
  DateFormatEdit = new QLineEdit(QStringLiteral("yyyy-mm-dd"), format);
  DateFormatEdit->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
  DateFormatEdit->setMinimumWidth(110);
  ApplyDateBtn = new QPushButton(QStringLiteral("Apply"), format);
  ApplyDateBtn->setEnabled(false);
  fg->addWidget(IsNumberBtn, 0, 0);
  fg->addWidget(new QLabel(QStringLiteral("Digits"), format), 0, 1);
  fg->addWidget(DigitsEdit, 0, 2);
  fg->addWidget(IsDateBtn, 1, 0);
  fg->addWidget(DateFormatEdit, 1, 1, 1, 2);
  fg->addWidget(ApplyDateBtn, 1, 3);
  return format;
}

QWidget* TParseTipDatesForm::CreateLocateGroup() {
  auto* where = new QGroupBox(QStringLiteral("Position in Taxa Names"), this);
  auto* wg = new QGridLayout(where);
  PositionBtn = new QRadioButton(QStringLiteral("Locate Using Position"), where);
  PositionBtn->setChecked(true);
  PositionBtn->setAutoExclusive(false);
  PositionComboBox = new QComboBox(where);
  for (const std::string& item : TipDatePositionItems()) PositionComboBox->addItem(QString::fromStdString(item));
  DelimitedBtn = new QRadioButton(QStringLiteral("Locate Using Delimiter"), where);
  DelimitedBtn->setAutoExclusive(false);
  DelimiterEdit = new QLineEdit(where);
  ApplyDelimBtn = new QPushButton(QStringLiteral("Apply"), where);
  ApplyDelimBtn->setEnabled(false);
  wg->addWidget(PositionBtn, 0, 0);
  wg->addWidget(new QLabel(QStringLiteral("Position"), where), 0, 1);
  wg->addWidget(PositionComboBox, 0, 2);
  wg->addWidget(DelimitedBtn, 1, 0);
  wg->addWidget(DelimiterEdit, 1, 1, 1, 2);
  wg->addWidget(ApplyDelimBtn, 1, 3);
  return where;
}

void TParseTipDatesForm::ConnectHandlers() {
  // Each handler leaves the changes it makes to other controls unsearched.
  auto guarded = [this](std::function<void()> Body) {
    return [this, Body] {
      if (FIsUpdating) return;
      FIsUpdating = true;
      Body();
      FIsUpdating = false;
    };
  };
  connect(IsNumberBtn, &QRadioButton::toggled, this, guarded([this] {
            if (!IsNumberBtn->isChecked()) return;
            FIsUpdating = false;
            RefreshTipDatesSearch();
            ApplyDateBtn->setEnabled(false);
          }));
  connect(IsDateBtn, &QRadioButton::toggled, this, guarded([this] {
            ApplyDateBtn->setEnabled(IsDateBtn->isChecked() && !DateFormatEdit->text().isEmpty());
            FIsUpdating = false;
            if (IsDateBtn->isChecked() && !DateFormatEdit->text().trimmed().isEmpty()) RefreshTipDatesSearch();
          }));
  connect(DateFormatEdit, &QLineEdit::textChanged, this,
          [this] { ApplyDateBtn->setEnabled(IsDateBtn->isChecked() && !DateFormatEdit->text().isEmpty()); });
  connect(DigitsEdit, &QSpinBox::valueChanged, this, guarded([this] {
            FIsUpdating = false;
            if (IsNumberBtn->isChecked()) RefreshTipDatesSearch();
          }));
  connect(ApplyDateBtn, &QPushButton::clicked, this, guarded([this] {
            FIsUpdating = false;
            ApplyDate();
          }));
  auto locate = [this, guarded](QRadioButton* On, QRadioButton* Other) {
    connect(On, &QRadioButton::toggled, this, guarded([this, On, Other] {
              if (On->isChecked()) Other->setChecked(false);
              UpdateDelimiterApply();
              FIsUpdating = false;
              if (ApplyDelimBtn->isEnabled()) RefreshTipDatesSearch();
            }));
  };
  locate(PositionBtn, DelimitedBtn);
  locate(DelimitedBtn, PositionBtn);
  connect(DelimiterEdit, &QLineEdit::editingFinished, this, [this] {
    if (DelimitedBtn->isChecked()) UpdateDelimiterApply();
  });
  connect(PositionComboBox, &QComboBox::currentIndexChanged, this, guarded([this] {
            FIsUpdating = false;
            if (PositionBtn->isChecked()) RefreshTipDatesSearch();
          }));
  connect(ApplyDelimBtn, &QPushButton::clicked, this, guarded([this] {
            FIsUpdating = false;
            if (DelimitedBtn->isChecked()) RefreshTipDatesSearch();
          }));
}

TParseTipDatesForm::~TParseTipDatesForm() {
  TFormProperties p("TParseTipDatesForm");
  p.SetValue(QStringLiteral("DelimiterEdit.Text"), DelimiterEdit->text());
  p.SetValue(QStringLiteral("DigitsEdit.Value"), DigitsEdit->value());
  p.SetValue(QStringLiteral("PositionComboBox.ItemIndex"), PositionComboBox->currentIndex());
  p.SetValue(QStringLiteral("Width"), width());
  p.SetValue(QStringLiteral("Height"), height());
}

void TParseTipDatesForm::SetLabels(const std::vector<std::string>& Labels) {
  FLabels = Labels;
  QFontMetrics fm(TipDatesDrawGrid->font());
  int widest = 0;
  for (const std::string& l : Labels) widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(l)));
  TipDatesDrawGrid->setColumnWidth(0, widest + 20);
  TipDatesDrawGrid->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("Sample Date")) + 20);
  TipDatesDrawGrid->setColumnWidth(2, fm.horizontalAdvance(QStringLiteral("Height ")) + 20);
}

TTipDateSearchSettings TParseTipDatesForm::Settings() const {
  TTipDateSearchSettings s;
  s.IsCalendarDate = IsDateBtn->isChecked();
  s.Digits = DigitsEdit->value();
  s.DateFormat = DateFormatEdit->text().toStdString();
  s.UsingDelimiter = DelimitedBtn->isChecked();
  s.Delimiter = DelimiterEdit->text().toStdString();
  s.PositionIndex = std::max(0, PositionComboBox->currentIndex());
  return s;
}

void TParseTipDatesForm::RefreshTipDatesSearch() {
  const TTipDateSearchSettings s = Settings();
  if (!FFinder || !CanSearchTipDates(s)) return;
  setEnabled(false);
  FIsUpdating = true;
  try {
    SearchTipDates(*FFinder, s, FLabels);
  } catch (const std::exception& e) {
    // The grid shows what the search found before it failed.
    FPreview.Assign(FFinder->AssignTipDatesToList(), FLabels);
    FModel->Reset();
    FIsUpdating = false;
    setEnabled(true);
    Dialogs().ShowMessage(UserErrorText(e, "Could not find the tip dates"));
    return;
  }
  std::vector<const TTipDate*> entries = FFinder->AssignTipDatesToList();
  entries.resize(FLabels.size(), nullptr);
  FPreview.Assign(entries, FLabels);
  StatusBar1->setText(QString::fromStdString(FPreview.StatusText()));
  FModel->Reset();
  FIsUpdating = false;
  setEnabled(true);
}

void TParseTipDatesForm::ApplyDate() {
  if (!IsDateBtn->isChecked()) return;
  const std::string problem = ValidateTipDateFormat(DateFormatEdit->text().toStdString());
  if (!problem.empty()) {
    Dialogs().ShowMessage(problem);
    return;
  }
  RefreshTipDatesSearch();
}

void TParseTipDatesForm::UpdateDelimiterApply() {
  ApplyDelimBtn->setEnabled(DelimitedBtn->isChecked() && !DelimiterEdit->text().isEmpty());
}

void TParseTipDatesForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // The dialog opens on the position that reads the labels: "Beginning of
  // Name" reads nothing in names like V01_1998.
  if (FFinder && !FLabels.empty()) {
    const int32_t best = BestTipDatePosition(*FFinder, Settings(), FLabels);
    if (best != PositionComboBox->currentIndex()) {
      const QSignalBlocker block(PositionComboBox);
      PositionComboBox->setCurrentIndex(best);
    }
  }
  RefreshTipDatesSearch();
}

std::optional<std::vector<std::string>> AskTipDatesFromLabels(QWidget* Parent, const std::vector<std::string>& Labels) {
  TTipDatesFinder finder;
  TCommandDialog<TParseTipDatesForm> form(Parent);
  form->SetFinder(&finder);
  form->SetLabels(Labels);
  if (!form.Answered()) return std::nullopt;
  return finder.GetCalibrationStrings();
}

}  // namespace zova
