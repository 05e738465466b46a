/*
 * Lets the user state a data type and either three symbols or a matrix layout, then hands the
 * answer back as token codes and characters. The current row of the list decides the data type,
 * and DataTypeLBxClick enables the symbol edits or the layout buttons to match it. OK goes through
 * OkBtnClick, which closes the dialog for distances at once and for sequences only after the
 * symbols pass their check. The prompt at the end makes a new dialog for each question, prepares
 * it, and carries the last accepted answer over to the next one.
 */
#include "formats/ui/input_data_options_dlg.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/version.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_dialog_buttons.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

// Returns the first byte of the UTF-8 text, which for an ASCII symbol is the character itself; an
// empty edit gives '\0'.
char FirstChar(const QLineEdit* Edit) {
  const QByteArray text = Edit->text().toUtf8();
  return text.isEmpty() ? '\0' : text.at(0);
}

QLineEdit* SymbolEdit(QWidget* Parent, const char* Name, const char* Text) {
  auto* edit = new QLineEdit(QString::fromLatin1(Text), Parent);
  edit->setObjectName(QString::fromLatin1(Name));
  edit->setMaxLength(1);
  edit->setAlignment(Qt::AlignCenter);
  edit->setFixedWidth(40);
  return edit;
}

}  // namespace

TInputDataOptionsDlg::TInputDataOptionsDlg(QWidget* Owner) : QDialog(Owner) {
  setModal(true);
  auto* top = new QVBoxLayout(this);

  FLayoutBox = new QWidget(this);
  auto* grid = new QGridLayout(FLayoutBox);
  DataTypeLBx = new QListWidget(FLayoutBox);
  DataTypeLBx->setObjectName(QStringLiteral("DataTypeLBx"));
  DataTypeLBx->addItems({QStringLiteral("Nucleotide Sequences"), QStringLiteral("Protein Sequences"),
                         QStringLiteral("Pairwise Distance")});
  grid->addWidget(new QLabel(QStringLiteral("Data Type"), FLayoutBox), 0, 0);
  grid->addWidget(DataTypeLBx, 1, 0, 3, 1);

  MissingSymEdit = SymbolEdit(FLayoutBox, "MissingSymEdit", "?");
  GapSymEdit = SymbolEdit(FLayoutBox, "GapSymEdit", "-");
  IdenticalSymEdit = SymbolEdit(FLayoutBox, "IdenticalSymEdit", ".");
  grid->addWidget(new QLabel(QStringLiteral("Missing Data"), FLayoutBox), 1, 1);
  grid->addWidget(MissingSymEdit, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Alignment Gap"), FLayoutBox), 2, 1);
  grid->addWidget(GapSymEdit, 2, 2);
  grid->addWidget(new QLabel(QStringLiteral("Identical Symbol"), FLayoutBox), 3, 1);
  grid->addWidget(IdenticalSymEdit, 3, 2);

  LowerLeftBtn = new QRadioButton(QStringLiteral("Lower Left Matrix"), FLayoutBox);
  LowerLeftBtn->setObjectName(QStringLiteral("LowerLeftBtn"));
  UpperRightBtn = new QRadioButton(QStringLiteral("Upper Right Matrix"), FLayoutBox);
  UpperRightBtn->setObjectName(QStringLiteral("UpperRightBtn"));
  // Both buttons share the parent FLayoutBox, so Qt keeps them exclusive: checking one unchecks
  // the other, and GetDataFormat needs to look at only one of them.
  LowerLeftBtn->setChecked(true);
  grid->addWidget(LowerLeftBtn, 4, 0);
  grid->addWidget(UpperRightBtn, 5, 0);
  top->addWidget(FLayoutBox);

  BottomPanel = new QWidget(this);
  auto* bottom = new QHBoxLayout(BottomPanel);
  bottom->setContentsMargins(0, 0, 0, 0);
  const TDialogButtons buttons = CreateDialogButtons(BottomPanel);
  ToolBar = buttons.ToolBar;
  HelpAction = buttons.HelpAction;
  CancelAction = buttons.CancelAction;
  OkAction = buttons.OkAction;
  bottom->addWidget(ToolBar, 0, Qt::AlignHCenter);
  top->addWidget(BottomPanel);

  // Connected before FormCreate runs, so selecting the first row there already sets the enabled
  // states.
  connect(DataTypeLBx, &QListWidget::currentRowChanged, this, [this](int) { DataTypeLBxClick(); });
  connect(OkAction, &QAction::triggered, this, &TInputDataOptionsDlg::OkBtnClick);
  connect(CancelAction, &QAction::triggered, this, &TInputDataOptionsDlg::Image2Click);
  connect(HelpAction, &QAction::triggered, this, &TInputDataOptionsDlg::Image1Click);
  FormCreate();
}

void TInputDataOptionsDlg::FormCreate() {
  DataTypeLBx->setCurrentRow(0);
  LowerLeftBtn->setEnabled(false);
  UpperRightBtn->setEnabled(false);
  MissingSymEdit->setText(QStringLiteral("?"));
  GapSymEdit->setText(QStringLiteral("-"));
  IdenticalSymEdit->setText(QStringLiteral("."));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Input Data"));
  SetHelpPage(this, HelpContext);
  DataTypeLBxClick();
}

void TInputDataOptionsDlg::SetValues(const TInputDataOptions& Options) {
  int row = 0;
  if (Options.DataType == snProtein) row = 1;
  // When HideDistDataOption has removed the third row, a distance request falls back to row 0,
  // nucleotide sequences.
  if (Options.DataType == snDistance && DataTypeLBx->count() > 2) row = 2;
  DataTypeLBx->setCurrentRow(row);
  // '\0' becomes an empty edit, the reverse of FirstChar, so a missing symbol survives the round
  // trip.
  auto text = [](char Ch) { return Ch ? QString(QChar::fromLatin1(Ch)) : QString(); };
  MissingSymEdit->setText(text(Options.MissingSym));
  GapSymEdit->setText(text(Options.GapSym));
  IdenticalSymEdit->setText(text(Options.IdenticalSym));
  // Any other format selects the lower left layout. That includes snNoToken, which GetDataFormat
  // reports for sequences, so a remembered sequence answer reopens with the lower left button
  // checked.
  if (Options.DataFormat == snUpperMatrix)
    UpperRightBtn->setChecked(true);
  else
    LowerLeftBtn->setChecked(true);
  // setCurrentRow emits no signal when the row stays the same, so the enabled states are brought
  // in line explicitly.
  DataTypeLBxClick();
}

TSnTokenCode TInputDataOptionsDlg::GetDataType() const {
  switch (DataTypeLBx->currentRow()) {
    case 0:
      return snNucleotide;
    case 1:
      return snProtein;
    case 2:
      return snDistance;
    default:
      return snNoToken;
  }
}

TSnTokenCode TInputDataOptionsDlg::GetDataFormat() const {
  if (GetDataType() != snDistance) return snNoToken;
  return LowerLeftBtn->isChecked() ? snLowerMatrix : snUpperMatrix;
}

char TInputDataOptionsDlg::GetGapSym() const { return FirstChar(GapSymEdit); }
char TInputDataOptionsDlg::GetIdenSym() const { return FirstChar(IdenticalSymEdit); }
char TInputDataOptionsDlg::GetMissSym() const { return FirstChar(MissingSymEdit); }

void TInputDataOptionsDlg::HideDistDataOption() {
  // takeItem hands the item over to the caller, hence the delete. The count test makes a repeated
  // call harmless, and rows 0 and 1 keep the numbers GetDataType relies on.
  if (DataTypeLBx->count() > 2) delete DataTypeLBx->takeItem(2);
  LowerLeftBtn->setVisible(false);
  UpperRightBtn->setVisible(false);
  // The list ends where the identical-symbol edit ends.
  const int rows = DataTypeLBx->count();
  // Rows plus the frame on both sides plus 4 spare pixels: two rows of 18 pixels with a 1-pixel
  // frame give 36 + 2 + 4 = 42.
  DataTypeLBx->setMaximumHeight(rows * DataTypeLBx->sizeHintForRow(0) + 2 * DataTypeLBx->frameWidth() + 4);
  adjustSize();
}

void TInputDataOptionsDlg::DataTypeLBxClick() {
  const bool distance = GetDataType() == snDistance;
  LowerLeftBtn->setEnabled(distance);
  UpperRightBtn->setEnabled(distance);
  MissingSymEdit->setEnabled(!distance);
  GapSymEdit->setEnabled(!distance);
  IdenticalSymEdit->setEnabled(!distance);
}

void TInputDataOptionsDlg::OkBtnClick() {
  const TSnTokenCode type = GetDataType();
  // The symbol edits are disabled for distances, so their contents must not keep the dialog open.
  if (type == snDistance) {
    accept();
    return;
  }
  // With no row selected the dialog stays open without a message.
  if (type == snNoToken) return;
  const TInputSymbolsCheck check = CheckInputDataSymbols(
      GapSymEdit->text().toStdString(), MissingSymEdit->text().toStdString(), IdenticalSymEdit->text().toStdString());
  if (check.Ok) {
    accept();
    return;
  }
  // The message comes first and the focus moves afterwards, so the user returns to the edit that
  // has to be corrected.
  Dialogs().ShowMessage(check.Message);
  switch (check.Field) {
    case TInputSymbolField::Gap:
      GapSymEdit->setFocus();
      break;
    case TInputSymbolField::Missing:
      MissingSymEdit->setFocus();
      break;
    case TInputSymbolField::Identical:
      IdenticalSymEdit->setFocus();
      break;
    case TInputSymbolField::None:
      break;
  }
}

void TInputDataOptionsDlg::Image1Click() { Dialogs().ShowContextSensitiveHelp(MapHelpContextToKeyword(HelpContext)); }

void TInputDataOptionsDlg::Image2Click() { reject(); }

void TInputDataOptionsDlg::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  CenterToolBar();
}

void TInputDataOptionsDlg::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  CenterToolBar();
}

void TInputDataOptionsDlg::CenterToolBar() {
  const int free = BottomPanel->width() - ToolBar->width();
  // Adding 0.5 before the cast rounds halves up: 101 free pixels give x = 51, and 100 give 50.
  // When the bar is as wide as the panel or wider, it stays where the layout put it.
  if (free > 0) ToolBar->move(static_cast<int>(free * 0.5 + 0.5), ToolBar->y());
}

// ---- The prompt ----

bool TQtInputOptionsPrompt::PromptInputDataOptions(TInputDataOptions& Options, bool AllowDistance) {
  TCommandDialog<TInputDataOptionsDlg> dlg;
  // Has to come before SetValues, which checks the number of rows to see whether a remembered
  // distance answer can still be selected.
  if (!AllowDistance) dlg->HideDistDataOption();
  // After the first accepted answer, the remembered values take precedence over the ones the
  // caller passes in.
  dlg->SetValues(FHaveLast ? FLast : Options);
  // Leaving here on a cancelled dialog keeps both Options and the remembered answer unchanged.
  if (!dlg.Answered()) return false;
  Options.DataType = dlg->GetDataType();
  Options.DataFormat = dlg->GetDataFormat();
  // The symbols are read for distances too; the disabled edits still hold their text, so it is
  // there again for the next file.
  Options.MissingSym = dlg->GetMissSym();
  Options.IdenticalSym = dlg->GetIdenSym();
  Options.GapSym = dlg->GetGapSym();
  FLast = Options;
  FHaveLast = true;
  return true;
}

}  // namespace zova
