/*
 * Builds the options form, adapts it to the loaded data each time it is shown, and turns its
 * controls into a TTumivarOptions record. The constructor assembles four groups and the foot.
 * SetDataState stores what the caller holds, and showEvent later applies it, so it has to be
 * called before showing. UpdateEnabling then keeps number fields in step with their check boxes
 * and the input choice. GetChosenOptions reads the controls on demand, for a caller or for
 * SaveSettingsTo, so the controls are the only store of the user's choices.
 */
#include "tumour/ui/tumivar_options_dlg.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "common/error_handling.h"
#include "common/zova_switches.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_dialog_buttons.h"
#include "tumour/tumivar_window_rules.h"

namespace zova {

namespace {

// Wide enough for the values users type; an open range would size the box
// for its ten-digit limits and push the columns out of the dialog.
void FitSpinWidth(QAbstractSpinBox* Box) { Box->setFixedWidth(Box->fontMetrics().horizontalAdvance("00000000") + 32); }

// The range is set before the value because a new QSpinBox stops at 99: the coverage default of
// 100 would otherwise be clamped to 99.
QSpinBox* IntSpin(int Value, int Min = INT_MIN, int Max = INT_MAX) {
  auto* s = new QSpinBox;
  s->setRange(Min, Max);
  s->setValue(Value);
  FitSpinWidth(s);
  return s;
}

QDoubleSpinBox* FloatSpin(double Value, double Min, double Max, double Step) {
  auto* s = new QDoubleSpinBox;
  // Values are rounded to two decimals, so 0.01 is the finest difference a cut-off can express.
  s->setDecimals(2);
  s->setRange(Min, Max);
  s->setSingleStep(Step);
  s->setValue(Value);
  FitSpinWidth(s);
  return s;
}

// The box starts checked, so an option made here is on until the user clears it.
QCheckBox* Check(const char* Caption) {
  auto* c = new QCheckBox(QString::fromUtf8(Caption));
  c->setChecked(true);
  return c;
}

}  // namespace

TTumivarOptionsDlg::TTumivarOptionsDlg(QWidget* Parent) : QDialog(Parent) {
  setObjectName("TumivarOptionsDlg");
  setWindowTitle("Tumivar Options");
  auto* content = new QWidget;
  auto* grid = new QHBoxLayout(content);
  auto* left = new QVBoxLayout;
  left->addWidget(BuildInputGroup());
  left->addWidget(BuildOptionGroups());
  auto* right = new QVBoxLayout;
  right->addWidget(BuildNumbersGroup());
  right->addWidget(BuildSwitchesGroup());
  grid->addLayout(left);
  grid->addLayout(right);
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  // Lets the content grow with the dialog; without it the groups would stay at their own size when
  // the window is enlarged.
  scroll->setWidgetResizable(true);
  auto* main = new QVBoxLayout(this);
  main->addWidget(scroll);
  const TDialogButtons foot = AddCancelOkRow(this, main);
  // Help (F1) opens the options' section of the Tumivar page.
  foot.HelpAction->setVisible(true);
  SetHelpPage(this, 0, "Tumivar.htm#tumivar-options");
  connect(foot.HelpAction, &QAction::triggered, this, [this] { ShowWindowHelp(this); });
  OkAction = foot.OkAction;
  CancelAction = foot.CancelAction;
  // Both OK and Save are created here; showEvent decides which of the two is visible.
  SaveSettingsAction = foot.ToolBar->addAction("Save");
  SaveSettingsAction->setObjectName("SaveSettingsAction");
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  // Accepting only closes the dialog. The options are not captured here but read from the controls
  // by GetChosenOptions.
  connect(OkAction, &QAction::triggered, this, &QDialog::accept);
  connect(SaveSettingsAction, &QAction::triggered, this, [this] { SaveBtnClick(); });
  // At least the designed size, and large enough that the scroll box is
  // needed only on a screen too small for the options.
  const QMargins m = main->contentsMargins();
  // The scroll area's frame is drawn on both sides, so it counts twice in each direction.
  const int frame = 2 * scroll->frameWidth();
  const QSize inner = content->sizeHint();
  // For example, content 700 wide with a frame of 2 and margins of 9 and 9 gives 720, while
  // content 500 wide gives 520 and the minimum of 637 wins.
  resize(std::max(637, inner.width() + frame + m.left() + m.right()),
         std::max(429, inner.height() + frame + main->spacing() + foot.ToolBar->sizeHint().height() + m.top() +
                           m.bottom()));
}

QWidget* TTumivarOptionsDlg::BuildInputGroup() {
  auto* box = new QGroupBox("Input Data Format");
  box->setObjectName("CommandRadioGroup");
  auto* layout = new QFormLayout(box);
  auto* row = new QHBoxLayout;
  FCommandRadioGroup = new QButtonGroup(this);
  const char* captions[3] = {"CNV", "SNV", "CCF"};
  // The index becomes the button id: 0 CNV, 1 SNV, 2 CCF. UpdateEnabling tests for id 2 and
  // GetChosenOptions indexes its command names by it, so the order must change in all these places
  // together.
  for (int i = 0; i < 3; ++i) {
    FItems[i] = new QRadioButton(captions[i]);
    FCommandRadioGroup->addButton(FItems[i], i);
    row->addWidget(FItems[i]);
  }
  // One item is checked from the start, and the exclusive group then keeps exactly one checked.
  FItems[0]->setChecked(true);
  layout->addRow(row);
  // The minimum of 1 keeps zero and negative coverage out of the field.
  ReadCoverageSpinEdit = IntSpin(100, 1);
  ReadCoverageSpinEdit->setObjectName("ReadCoverageSpinEdit");
  layout->addRow("Read Coverage", ReadCoverageSpinEdit);
  // idClicked fires on user clicks only, not on setChecked. UpdateEnabling is therefore not run
  // here before the other groups' controls exist, but code that selects an item has to call it
  // itself, as showEvent does.
  connect(FCommandRadioGroup, &QButtonGroup::idClicked, this, [this] { UpdateEnabling(); });
  return box;
}

QWidget* TTumivarOptionsDlg::BuildOptionGroups() {
  auto* box = new QGroupBox("Clone decomposition");
  auto* layout = new QFormLayout(box);
  OptionACheckBox = Check("Cut Extra Mutations From Clones");
  OptionBCheckBox = Check("Decomposed Clone is Not an Ancestral Clone");
  OptionBMaxClustersSpinEdit = IntSpin(5);
  OptionBMinSnvsSpinEdit = IntSpin(3);
  OptionCCheckBox = Check("Decompose Clones Based on Clone Phylogeny");
  OptionCNumSnvsSpinEdit = IntSpin(5);
  OptionDCheckbox = Check("Make Ancestral Clone at the Middle of a Branch");
  OptionDNumSnvsSpinEdit = IntSpin(3);
  layout->addRow(OptionACheckBox);
  layout->addRow(OptionBCheckBox);
  layout->addRow("Max No. of Clusters", OptionBMaxClustersSpinEdit);
  layout->addRow("Min No. of SNVs per Cluster", OptionBMinSnvsSpinEdit);
  layout->addRow(OptionCCheckBox);
  layout->addRow("No. of SNVs per Cluster", OptionCNumSnvsSpinEdit);
  layout->addRow(OptionDCheckbox);
  layout->addRow("No. of SNVs per Cluster ", OptionDNumSnvsSpinEdit);
  // Option A has no number field and needs no connection. The boxes were already checked by Check,
  // so connecting now does not trigger UpdateEnabling during construction.
  for (QCheckBox* c : {OptionBCheckBox, OptionCCheckBox, OptionDCheckbox})
    connect(c, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
  return box;
}

QWidget* TTumivarOptionsDlg::BuildNumbersGroup() {
  auto* box = new QGroupBox("Cut-offs");
  auto* layout = new QFormLayout(box);
  NumRepsSpinEdit = IntSpin(50, 0, 1000);
  BinomialCutoffSpinEdit = FloatSpin(0.95, 0.01, 1.0, 0.01);
  ErrorRateSpinEdit = FloatSpin(0.01, 0.0, 1.0, 0.01);
  FrequencyCutoffSpinEdit = FloatSpin(0.01, 0.01, 1.0, 0.05);
  TotalReadCountCutoffSpinEdit = FloatSpin(50, -1e9, 1e9, 1.0);
  MutantReadCountCutoffSpinEdit = FloatSpin(2, -1e9, 1e9, 1.0);
  layout->addRow("No. of Binomial Replicates", NumRepsSpinEdit);
  layout->addRow("Binomial Cutoff", BinomialCutoffSpinEdit);
  layout->addRow("Error Rate", ErrorRateSpinEdit);
  layout->addRow("Frequency Cutoff", FrequencyCutoffSpinEdit);
  layout->addRow("Total Read Count Cutoff", TotalReadCountCutoffSpinEdit);
  layout->addRow("Mutant Read Count Cutoff", MutantReadCountCutoffSpinEdit);
  return box;
}

QWidget* TTumivarOptionsDlg::BuildSwitchesGroup() {
  auto* box = new QGroupBox("Switches");
  auto* layout = new QVBoxLayout(box);
  OptionECheckBox = Check("Filter Backward/Parallel Mutations");
  OptionFCheckBox = Check("Add Unassigned SNVs to Clones");
  OptionGCheckBox = Check("Flag Bad Data");
  OptionHCheckBox = Check("Combine Similar Clones");
  for (QCheckBox* c : {OptionECheckBox, OptionFCheckBox, OptionGCheckBox, OptionHCheckBox}) layout->addWidget(c);
  return box;
}

// Only stores the values; a dialog already on screen does not change until it is shown again.
void TTumivarOptionsDlg::SetDataState(bool HasCnv, bool HasCcf, double ReadCoverage) {
  FHasCnv = HasCnv;
  FHasCcf = HasCcf;
  FReadCoverage = ReadCoverage;
}

void TTumivarOptionsDlg::showEvent(QShowEvent* Event) {
  // checkedId is -1 when nothing is checked; that is treated as item 0.
  const int32_t current = std::max(0, FCommandRadioGroup->checkedId());
  const TTumivarDialogState s = TumivarDialogStateOnShow(IsPrototyper, FHasCnv, FHasCcf, current);
  FItems[0]->setEnabled(s.CnvEnabled);
  FItems[1]->setEnabled(s.SnvEnabled);
  FItems[2]->setEnabled(s.CcfEnabled);
  // Selected indexes FItems directly, so it must be 0 to 2.
  FItems[s.Selected]->setChecked(true);
  // Replaces whatever the user typed earlier whenever fraction data is held. The cast drops the
  // fraction, so 87.9 shows as 87, and 0.4 becomes 0, which the field raises to its minimum of 1.
  if (!IsPrototyper && FHasCcf) ReadCoverageSpinEdit->setValue(static_cast<int>(FReadCoverage));
  OkAction->setVisible(!IsPrototyper);
  OkAction->setEnabled(!IsPrototyper);
  SaveSettingsAction->setVisible(IsPrototyper);
  SaveSettingsAction->setEnabled(IsPrototyper);
  UpdateEnabling();
  QDialog::showEvent(Event);
}

// Depends only on the current checks, so it can be called repeatedly. A disabled field keeps its
// number and shows it again when re-enabled.
void TTumivarOptionsDlg::UpdateEnabling() {
  ReadCoverageSpinEdit->setEnabled(FCommandRadioGroup->checkedId() == 2);
  OptionBMaxClustersSpinEdit->setEnabled(OptionBCheckBox->isChecked());
  OptionBMinSnvsSpinEdit->setEnabled(OptionBCheckBox->isChecked());
  OptionCNumSnvsSpinEdit->setEnabled(OptionCCheckBox->isChecked());
  OptionDNumSnvsSpinEdit->setEnabled(OptionDCheckbox->isChecked());
}

// Number fields are read even while disabled, so the coverage is passed on for CNV and SNV input
// too. An exception from a setter leaves through here to the caller.
TTumivarOptions TTumivarOptionsDlg::GetChosenOptions() const {
  TTumivarOptions o;
  o.SetNumBinomialReps(NumRepsSpinEdit->value());
  o.SetBinomialCutoff(BinomialCutoffSpinEdit->value());
  o.SetErrorRate(ErrorRateSpinEdit->value());
  o.SetFrequencyCutoff(FrequencyCutoffSpinEdit->value());
  o.SetCcfReadCoverage(ReadCoverageSpinEdit->value());
  o.SetTotalReadCountCutoff(TotalReadCountCutoffSpinEdit->value());
  o.SetMutantReadCountCutoff(MutantReadCountCutoffSpinEdit->value());
  const auto onOff = [](const QCheckBox* c) { return std::string(c->isChecked() ? "On" : "Off"); };
  o.SetOptionA(onOff(OptionACheckBox));
  // OptionBText takes the check state last, OptionCDText takes it first. Swapped arguments would
  // still compile, since bool and int convert silently.
  o.SetOptionB(OptionBText(OptionBMaxClustersSpinEdit->value(), OptionBMinSnvsSpinEdit->value(),
                           OptionBCheckBox->isChecked()));
  o.SetOptionC(OptionCDText(OptionCCheckBox->isChecked(), OptionCNumSnvsSpinEdit->value()));
  o.SetOptionD(OptionCDText(OptionDCheckbox->isChecked(), OptionDNumSnvsSpinEdit->value()));
  o.SetOptionE(onOff(OptionECheckBox));
  o.SetOptionF(onOff(OptionFCheckBox));
  o.SetOptionG(onOff(OptionGCheckBox));
  o.SetOptionH(onOff(OptionHCheckBox));
  const char* commands[3] = {"cnv", "snv", "ccf"};
  // With no item checked the id is -1; the test avoids indexing with it and leaves the record's
  // initial command.
  if (const int id = FCommandRadioGroup->checkedId(); id >= 0) o.SetCommand(commands[id]);
  return o;
}

// The dialog closes only after the write succeeds. If a setter or the write throws a standard
// exception, the message is shown and the dialog stays open with its values, so the user can
// correct them or choose another file.
void TTumivarOptionsDlg::SaveSettingsTo(const std::string& FileName) {
  try {
    GetChosenOptions().SaveToFile(FileName);
    accept();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Application error: ") + UserErrorText(e));
  }
}

void TTumivarOptionsDlg::SaveBtnClick() {
  TFileDialogOptions options;
  options.InitialDir = QDir::currentPath().toStdString();
  options.FileName = "tumivar_options.ini";
  options.Filter = "All Files|*.*|Ini Files|*.ini";
  options.FilterIndex = 2;
  // SaveSettingsTo does not ask before writing, so the question about replacing an existing file
  // is requested from the file dialog.
  options.OverwritePrompt = true;
  const std::string name = FileDialogs().SaveFileName(options);
  // An empty name means no file was chosen: nothing is written and the options stay open.
  if (!name.empty()) SaveSettingsTo(name);
}

}  // namespace zova
