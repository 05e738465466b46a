/*
 * Builds the two export dialogs and carries their settings between widgets and plain records. In
 * the Newick dialog the offered options become a form record that ShowForm puts on the widgets;
 * ReadForm collects it again, and GetExportOptions turns it back into options. The widgets are the
 * only store in between. The image dialog keeps the file name's extension in step with the chosen
 * format, and closes with mrOk only after the name has been checked and any overwriting confirmed.
 */
#include "treeexplorer/ui/export_options_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/errors.h"
#include "common/version.h"
#include "platform/dialogs.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/window_title_fit.h"

namespace zova {

namespace {

// Starts in the active colour, with the same style sheet that Silver sets when it is off; a change
// to one belongs in the other too.
QLabel* GroupHeader(const QString& Title, QWidget* Parent) {
  auto* l = new QLabel(Title, Parent);
  l->setAutoFillBackground(true);
  l->setStyleSheet("QLabel { background-color: rgb(22,162,177); color: white; font-weight: bold; padding: 3px; }");
  return l;
}

// setStyleSheet replaces the whole previous sheet, so weight and padding are repeated in both
// variants.
void Silver(QLabel* Header, bool On) {
  Header->setStyleSheet(On ? "QLabel { background-color: rgb(192,192,192); color: white; font-weight: bold; padding: "
                             "3px; }"
                           : "QLabel { background-color: rgb(22,162,177); color: white; font-weight: bold; padding: "
                             "3px; }");
}

// The two states are independent: a box can be ticked and disabled at once. setChecked emits
// toggled when the state changes, so filling the form also runs connected handlers.
void PutBox(QCheckBox* Box, const TNewickExportForm::TBox& State) {
  Box->setChecked(State.Checked);
  Box->setEnabled(State.Enabled);
}

}  // namespace

// The widgets are children of the dialog, which deletes them. They must all exist before ShowForm
// runs at the end, because it touches each of them.
TNewickExportOptionsForm::TNewickExportOptionsForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName("NewickExportOptionsForm");
  setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Newick Export Options"));
  setStyleSheet("QDialog { background-color: white; }");
  auto* layout = new QVBoxLayout(this);
  GeneralHeader = GroupHeader("General", this);
  layout->addWidget(GeneralHeader);
  auto* general = new QGridLayout();
  NodeLabelsCheckbox = new QCheckBox("&Node Labels", this);
  BootstrapValuesCheckbox = new QCheckBox("Bootstrap &Values", this);
  BranchLengthsCheckbox = new QCheckBox("Branch &Lengths", this);
  QuotedNodeLabelsCheckbox = new QCheckBox("Quote Node Labels", this);
  QuotedNodeLabelsCheckbox->setToolTip("Surround internal node labels with single quotes (default)");
  BootstrapStdDevCheckbox = new QCheckBox("Bootstrap Std Dev", this);
  general->addWidget(NodeLabelsCheckbox, 0, 0);
  general->addWidget(QuotedNodeLabelsCheckbox, 0, 1);
  general->addWidget(BootstrapValuesCheckbox, 1, 0);
  general->addWidget(BootstrapStdDevCheckbox, 1, 1);
  general->addWidget(BranchLengthsCheckbox, 2, 0);
  layout->addLayout(general);
  ChronoraHeader = GroupHeader("Chronora", this);
  layout->addWidget(ChronoraHeader);
  auto* times = new QHBoxLayout();
  RelativeTimesBtn = new QRadioButton("Relative Times", this);
  AbsoluteTimesBtn = new QRadioButton("Divergence Times", this);
  times->addWidget(RelativeTimesBtn);
  times->addWidget(AbsoluteTimesBtn);
  layout->addLayout(times);
  GeneTreeHeader = GroupHeader("Gene Tree", this);
  layout->addWidget(GeneTreeHeader);
  auto* gene = new QHBoxLayout();
  SpeciationsCheckbox = new QCheckBox("S&peciations", this);
  GeneDuplicationsCheckbox = new QCheckBox("&Gene Duplications", this);
  gene->addWidget(SpeciationsCheckbox);
  gene->addWidget(GeneDuplicationsCheckbox);
  layout->addLayout(gene);
  auto* buttons = new QHBoxLayout();
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setToolTip("Close this window without exporting the newick file");
  auto* exportButton = new QPushButton("&Export", this);
  exportButton->setObjectName("ExportButton");
  exportButton->setToolTip("Execute the save operation");
  // Makes Enter in the dialog press Export.
  exportButton->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(exportButton);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(exportButton, &QPushButton::clicked, this, [this] { done(ExportResult); });
  // Runs for changes made by ShowForm as well as by the user. The rule is applied to a copy of the
  // form, and only the enabled state of the quote box is taken back from it, so no tick is altered
  // here.
  connect(NodeLabelsCheckbox, &QCheckBox::toggled, this, [this](bool On) {
    TNewickExportForm f = ReadForm();
    SetNodeLabelsChecked(f, On);
    QuotedNodeLabelsCheckbox->setEnabled(f.QuotedNodeLabels.Enabled);
  });
  // The defaults are shown until a caller passes the options its tree offers. The zova:: prefix is
  // needed because the member of the same name hides the free function.
  ShowForm(zova::SelectEnabledCheckboxes(InitDefaultNewickExportOptions()));
  FitTitle(*this);
}

void TNewickExportOptionsForm::ShowForm(const TNewickExportForm& Form) {
  PutBox(BranchLengthsCheckbox, Form.BranchLengths);
  PutBox(BootstrapValuesCheckbox, Form.BootstrapValues);
  PutBox(BootstrapStdDevCheckbox, Form.BootstrapStdDev);
  PutBox(NodeLabelsCheckbox, Form.NodeLabels);
  PutBox(GeneDuplicationsCheckbox, Form.GeneDuplications);
  PutBox(SpeciationsCheckbox, Form.Speciations);
  // Comes after NodeLabels on purpose: ticking that box can run the toggled handler, which sets
  // this box's enabled state. Written later, the form's own value wins.
  PutBox(QuotedNodeLabelsCheckbox, Form.QuotedNodeLabels);
  RelativeTimesBtn->setEnabled(Form.RelativeTimes.Enabled);
  AbsoluteTimesBtn->setEnabled(Form.DivergenceTimes.Enabled);
  // Qt refuses to uncheck the checked button of an auto-exclusive group. With exclusivity off, a
  // form that has neither time kind checked can be shown even if one button was checked before.
  RelativeTimesBtn->setAutoExclusive(false);
  AbsoluteTimesBtn->setAutoExclusive(false);
  RelativeTimesBtn->setChecked(Form.RelativeTimes.Checked);
  AbsoluteTimesBtn->setChecked(Form.DivergenceTimes.Checked);
  // Turned on again so that a user's click on one button releases the other.
  RelativeTimesBtn->setAutoExclusive(true);
  AbsoluteTimesBtn->setAutoExclusive(true);
  Silver(GeneralHeader, Form.GeneralHeaderSilver);
  Silver(ChronoraHeader, Form.ChronoraHeaderSilver);
  Silver(GeneTreeHeader, Form.GeneTreeHeaderSilver);
}

// Reads enabled states along with ticks, so the engine's rules can tell an option that is off from
// one that is not offered.
TNewickExportForm TNewickExportOptionsForm::ReadForm() const {
  TNewickExportForm f;
  auto get = [](const QCheckBox* Box) { return TNewickExportForm::TBox{Box->isChecked(), Box->isEnabled()}; };
  f.BranchLengths = get(BranchLengthsCheckbox);
  f.BootstrapValues = get(BootstrapValuesCheckbox);
  f.BootstrapStdDev = get(BootstrapStdDevCheckbox);
  f.NodeLabels = get(NodeLabelsCheckbox);
  f.GeneDuplications = get(GeneDuplicationsCheckbox);
  f.Speciations = get(SpeciationsCheckbox);
  f.QuotedNodeLabels = get(QuotedNodeLabelsCheckbox);
  f.RelativeTimes = {RelativeTimesBtn->isChecked(), RelativeTimesBtn->isEnabled()};
  f.DivergenceTimes = {AbsoluteTimesBtn->isChecked(), AbsoluteTimesBtn->isEnabled()};
  return f;
}

// Overwrites every box, so ticks the user made earlier are lost; call it before the dialog is
// shown.
void TNewickExportOptionsForm::SelectEnabledCheckboxes(const TNewickExportOptions& Offered) {
  ShowForm(zova::SelectEnabledCheckboxes(Offered));
}

// Reads the live widgets, so it still works after the dialog has closed, as long as the object
// exists.
TNewickExportOptions TNewickExportOptionsForm::GetExportOptions() const { return zova::GetExportOptions(ReadForm()); }

// ---- image export ----

TImageExportForm::TImageExportForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName("ImageExportForm");
  setWindowTitle(QString::fromStdString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Image Export Options"));
  FitTitle(*this);
  setStyleSheet("QDialog { background-color: rgb(247,248,248); }");
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel("Filename", this);
  label->setStyleSheet("font-weight: bold; color: gray;");
  layout->addWidget(label);
  auto* row = new QHBoxLayout();
  FilenameEdit = new QLineEdit(this);
  auto* browse = new QPushButton("&Save As...", this);
  browse->setToolTip("Specify a file location and name");
  row->addWidget(FilenameEdit);
  row->addWidget(browse);
  layout->addLayout(row);
  auto* formatLabel = new QLabel("     Tree Image Format", this);
  formatLabel->setStyleSheet("font-weight: bold; color: gray;");
  layout->addWidget(formatLabel);
  FormatListBox = new QComboBox(this);
  // Rows are added in entry order, so a row number is also the entry's position. The lookups by
  // currentIndex depend on this; sorting the list or adding a row of another kind would break
  // them.
  for (int32_t i = 0; i < ImageExportEntryCount(); ++i) FormatListBox->addItem(ImageExportEntry(i)->Caption);
  // Set before the index handler is connected, so the starting choice does not touch the file
  // name.
  FormatListBox->setCurrentIndex(ImageExportPosition(iffPdf));
  layout->addWidget(FormatListBox);
  auto* buttons = new QHBoxLayout();
  auto* cancel = new QPushButton("&Cancel", this);
  auto* exportButton = new QPushButton("&Export", this);
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(exportButton);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(exportButton, &QPushButton::clicked, this, &TImageExportForm::Export);
  // Also runs when SetExportFormat moves the selection. With no matching entry, as for index -1,
  // the name stays as typed.
  connect(FormatListBox, &QComboBox::currentIndexChanged, this, [this](int Index) {
    if (const TImageFormatEntry* e = ImageExportEntry(Index))
      FilenameEdit->setText(
          QString::fromStdString(ChangeImageExtension(FilenameEdit->text().toStdString(), e->Extension)));
  });
  connect(browse, &QPushButton::clicked, this, [this] {
    const TImageFormatEntry* e = ImageExportEntry(FormatListBox->currentIndex());
    // Qt separates file filters with ";;", so the bars in the entry's filter text are replaced.
    QString filter = e ? QString::fromStdString(e->Filter).replace('|', ";;") : QString();
    const QString name = GuardedSaveFileName(this, "Save As", FilenameEdit->text(), filter);
    // A cancelled file dialog returns an empty name, and the field then keeps its text.
    if (!name.isEmpty()) FilenameEdit->setText(name);
  });
}

std::string TImageExportForm::GetFilename() const { return FilenameEdit->text().toStdString(); }

TImageFileFormat TImageExportForm::GetExportFormat() const {
  const TImageFormatEntry* e = ImageExportEntry(FormatListBox->currentIndex());
  if (!e) throw EZovaError("Invalid image file format");
  return e->Format;
}

// Choosing another row fires the index handler, so a file name already in the field gets the
// extension of the new format. Choosing the current row again fires nothing.
void TImageExportForm::SetExportFormat(TImageFileFormat Format) {
  FormatListBox->setCurrentIndex(ImageExportPosition(Format));
}

// Works on a copy of the name and writes it back to the field before an accepted close, so
// GetFilename later returns the very name that was checked.
void TImageExportForm::Export() {
  const TImageFormatEntry* e = ImageExportEntry(FormatListBox->currentIndex());
  if (!e) throw EZovaError("Invalid image file format");
  std::string name = GetFilename();
  switch (CheckImageExportFileName(name, *e)) {
    case TImageExportCheck::MissingFolder:
      Dialogs().ShowMessage("The specified save location does not exist");
      // A missing folder ends the dialog as cancelled; the user does not return to the field.
      done(mrCancel);
      return;
    case TImageExportCheck::AskOverwrite:
      FilenameEdit->setText(QString::fromStdString(name));
      // Only Yes goes on. No, Cancel and closing the question all end the export dialog with
      // mrCancel.
      if (Dialogs().MessageDlg("The specified file already exists. Overwrite it?", TMsgDlgType::mtConfirmation,
                               {mbYes, mbNo, mbCancel}, 0, "Overwrite File?") != mrYes) {
        done(mrCancel);
        return;
      }
      done(mrOk);
      return;
    case TImageExportCheck::Ok:
      FilenameEdit->setText(QString::fromStdString(name));
      done(mrOk);
      return;
  }
}

}  // namespace zova
