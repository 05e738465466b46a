/*
 * Lets the user choose how a distance matrix is exported, with Choices as the model behind the
 * controls. The constructor loads the stored settings into Choices, the caller may then adjust
 * them, and showing the dialog activates them. After that each change of format, type or standard
 * error goes round one loop: ReadControls copies the controls into Choices, Refresh applies its
 * rules, and ShowChoices writes the result back. OK checks the worksheet's row limit first, and
 * only an accepted dialog stores its settings.
 */
#include "results/ui/output_matrix_dlg.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "common/number_format.h"
#include "common/version.h"
#include "data/input_dist_data.h"
#include "platform/dialogs.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_dialog_buttons.h"
#include "platform_qt/qt_text.h"
#include "results/ui/form_storage.h"

namespace zova {

namespace {

// Clearing and refilling changes the current index and so emits signals; the caller must have
// FShowing set, as ShowChoices does.
void SetItems(QComboBox* Box, const std::vector<std::string>& Items) {
  Box->clear();
  for (const std::string& s : Items) Box->addItem(ToQString(s));
}

}  // namespace

TOutputMatrixDlg::TOutputMatrixDlg(QWidget* Owner)
    : QDialog(Owner), FStorage(std::make_unique<TFormStorage>("TOutputMatrixDlg")) {
  setObjectName(QStringLiteral("OutputMatrixDlg"));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Distance Data Export Options"));
  SetHelpPage(this, HelpContext);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  // Label and Box are references, so each call fills the dialog's own pointers. The format label
  // alone stays local, because ShowChoices never disables it.
  auto addRow = [&](int Row, QLabel*& Label, const char* Text, QComboBox*& Box, const char* Name) {
    Label = new QLabel(QString::fromLatin1(Text), this);
    Box = new QComboBox(this);
    Box->setObjectName(QString::fromLatin1(Name));
    Label->setBuddy(Box);
    grid->addWidget(Label, Row, 0);
    grid->addWidget(Box, Row, 1);
  };
  QLabel* formatLabel = nullptr;
  addRow(0, formatLabel, "Output File Format", OutputFormatComboBox, "OutputFormatComboBox");
  addRow(1, ExportTypeLabel, "Export Type", TypeCombo, "TypeCombo");
  addRow(2, MatrixSideLabel, "Matrix", MatrixSideComboBx, "MatrixSideComboBx");
  addRow(3, MatrixFormatLabel, "Matrix Format", MatrixFormatComboBx, "MatrixFormatComboBx");
  TypeCombo->addItems({QStringLiteral("Matrix"), QStringLiteral("Column")});
  MatrixSideComboBx->addItems({QStringLiteral("Lower-left"), QStringLiteral("Upper-right")});
  MatrixFormatComboBx->addItems({QStringLiteral("Opposite sides"), QStringLiteral("Distance [Std. Err.]")});
  layout->addLayout(grid);

  auto* info = new QGroupBox(QStringLiteral("Information to Write"), this);
  auto* il = new QVBoxLayout(info);
  DistancesBtn = new QRadioButton(QStringLiteral("Distances"), info);
  DistancesBtn->setObjectName(QStringLiteral("DistancesBtn"));
  StdErrBtn = new QRadioButton(QStringLiteral("Distances and Std Err"), info);
  StdErrBtn->setObjectName(QStringLiteral("StdErrBtn"));
  il->addWidget(DistancesBtn);
  il->addWidget(StdErrBtn);
  DistancesBtn->setChecked(true);
  layout->addWidget(info);

  auto* precision = new QHBoxLayout();
  PrecisionLabel = new QLabel(QStringLiteral("Decimal Places"), this);
  PrecisionSE = new QSpinBox(this);
  PrecisionSE->setObjectName(QStringLiteral("PrecisionSE"));
  PrecisionSE->setRange(0, TMatrixExportChoices::MaxPrecision);
  precision->addWidget(PrecisionLabel);
  precision->addWidget(PrecisionSE);
  precision->addStretch();
  layout->addLayout(precision);

  const TDialogButtons buttons = AddDialogFoot(this, layout, HelpContext, [this] { OkActionExecute(); });
  ToolBar = buttons.ToolBar;
  HelpAction = buttons.HelpAction;
  CancelAction = buttons.CancelAction;
  OkAction = buttons.OkAction;

  // Only these two boxes and the standard error button affect what else is offered. The remaining
  // controls have no handler and are picked up by the next ReadControls, at the latest on OK.
  for (QComboBox* box : {OutputFormatComboBox, TypeCombo})
    connect(box, &QComboBox::currentIndexChanged, this, &TOutputMatrixDlg::ControlChanged);
  // The two radio buttons exclude each other, so choosing either one toggles StdErrBtn and one
  // connection serves both.
  connect(StdErrBtn, &QRadioButton::toggled, this, &TOutputMatrixDlg::ControlChanged);

  // The choices of the last run, then what a new dialog starts with.
  Choices.FormatIndex = FStorage->ReadInteger("OutputFormatComboBox", Choices.FormatIndex);
  Choices.TypeIndex = FStorage->ReadInteger("TypeCombo", Choices.TypeIndex);
  Choices.MatrixSideIndex = FStorage->ReadInteger("MatrixSideComboBx", Choices.MatrixSideIndex);
  // A stored index outside the box's two entries is pulled to the nearest: 5 becomes 1, -1 becomes
  // 0.
  Choices.MatrixFormatIndex = std::clamp(FStorage->ReadInteger("MatrixFormatComboBx", 0), 0, 1);
  Choices.DecimalPlaces = FStorage->ReadInteger("PrecisionSE", Choices.DecimalPlaces);
  Choices.PrevMatrixFormat = Choices.MatrixFormatIndex;
  Choices.SetExportToCSV();
  ShowChoices();
}

TOutputMatrixDlg::~TOutputMatrixDlg() = default;

// Setting the controls emits the same signals as a user's change. Without FShowing, the first of
// them would make ControlChanged read half-updated controls back into Choices and lose the values
// not yet shown.
void TOutputMatrixDlg::ShowChoices() {
  FShowing = true;
  SetItems(OutputFormatComboBox, Choices.FormatItems);
  OutputFormatComboBox->setCurrentIndex(Choices.FormatIndex);
  TypeCombo->setCurrentIndex(Choices.TypeIndex);
  MatrixSideComboBx->setCurrentIndex(Choices.MatrixSideIndex);
  MatrixFormatComboBx->setCurrentIndex(Choices.MatrixFormatIndex);
  (Choices.UseStdErr ? StdErrBtn : DistancesBtn)->setChecked(true);
  StdErrBtn->setEnabled(Choices.StdErrEnabled);
  PrecisionSE->setValue(Choices.DecimalPlaces);
  TypeCombo->setEnabled(Choices.TypeEnabled);
  ExportTypeLabel->setEnabled(Choices.TypeEnabled);
  MatrixSideComboBx->setEnabled(Choices.MatrixSideEnabled);
  MatrixSideLabel->setEnabled(Choices.MatrixSideEnabled);
  MatrixFormatComboBx->setEnabled(Choices.MatrixFormatEnabled);
  MatrixFormatLabel->setEnabled(Choices.MatrixFormatEnabled);
  FShowing = false;
}

void TOutputMatrixDlg::ReadControls() {
  Choices.FormatIndex = OutputFormatComboBox->currentIndex();
  Choices.TypeIndex = TypeCombo->currentIndex();
  Choices.MatrixSideIndex = MatrixSideComboBx->currentIndex();
  Choices.MatrixFormatIndex = MatrixFormatComboBx->currentIndex();
  Choices.UseStdErr = StdErrBtn->isChecked();
  Choices.DecimalPlaces = PrecisionSE->value();
}

// Signals raised by ShowChoices end here; only changes from outside it go through the loop.
void TOutputMatrixDlg::ControlChanged() {
  if (FShowing) return;
  ReadControls();
  Choices.Refresh();
  ShowChoices();
}

void TOutputMatrixDlg::Activate() {
  // The choices already hold the stored and preselected values.
  Choices.Activate();
  ShowChoices();
}

// Activation waits until the dialog is shown, so values the caller put into Choices after
// construction still count.
void TOutputMatrixDlg::showEvent(QShowEvent* Event) {
  Activate();
  QDialog::showEvent(Event);
}

// The controls are read first, since side, matrix format and decimal places may have changed
// without a signal. If the rows do not fit the chosen worksheet, the user can switch to CSV and
// the export goes on; any answer but Yes leaves the dialog open with its choices.
void TOutputMatrixDlg::OkActionExecute() {
  ReadControls();
  if (!Choices.ChosenWorkbookHoldsRows()) {
    const auto options = Choices.ChosenOptions();
    const std::string msg = "ZOVA has a limit of " + FormatFloatN(WorksheetRowLimit(options->OutputFormat), 0) +
                            " rows for worksheets of this format and your data exceed this limit.\n" +
                            "Would you like to export the data in CSV format instead, so that nothing is lost?";
    const bool csvOffered =
        std::find(Choices.FormatItems.begin(), Choices.FormatItems.end(), CsvFormatText) != Choices.FormatItems.end();
    if (!csvOffered) {
      // Without CSV on offer there is no question to ask, so the text is cut at the line break
      // after the limit and only OK is shown.
      Dialogs().MessageDlg(msg.substr(0, msg.find('\n')), TMsgDlgType::mtWarning, {mbOK}, 0);
      return;
    }
    if (Dialogs().MessageDlg(msg, TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) != mrYes) return;
    Choices.SetExportToCSV();
    Choices.Refresh();
    // The controls must follow the switch to CSV, because done stores the settings from them and
    // not from Choices.
    ShowChoices();
  }
  accept();
}

// Qt brings accept, reject and closing the dialog through here. A cancelled dialog stores nothing,
// so the next one starts from the last accepted settings.
void TOutputMatrixDlg::done(int Result) {
  if (Result == QDialog::Accepted) {
    FStorage->WriteInteger("OutputFormatComboBox", OutputFormatComboBox->currentIndex());
    FStorage->WriteInteger("TypeCombo", TypeCombo->currentIndex());
    FStorage->WriteInteger("MatrixSideComboBx", MatrixSideComboBx->currentIndex());
    FStorage->WriteInteger("MatrixFormatComboBx", MatrixFormatComboBx->currentIndex());
    FStorage->WriteInteger("PrecisionSE", PrecisionSE->value());
    FStorage->Save();
  }
  QDialog::done(Result);
}

void TOutputMatrixDlg::HelpActionExecute() { ShowHelpPage(HelpContext); }

}  // namespace zova
