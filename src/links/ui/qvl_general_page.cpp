// The settings window's general page: the settings of a sparse-learning
// job for the QVL web service, their defaults and storage, the developer
// action's parameter lines, and the submission (checks, the user's
// confirmation, the archive, the post and its reply).

#include <fmt/format.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "editor/ui/editor_form.h"
#include "links/ui/qvl_options_dlg.h"
#include "links/ui/qvl_submit_confirm_dlg.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

namespace fs = std::filesystem;

// Section under which TFormProperties keeps this page's values. RestoreGeneralKept and
// SaveGeneralKept both open it, so a new name here would leave the values already stored unread.
constexpr char QvlGeneralSection[] = "TQvlOptionsDlg";
// Shared by the folder checks of both validators, so a tree-based and a response-based job report
// a bad folder in the same words.
constexpr char QvlGeneralNoFolderMsg[] = "Please specify a valid directory that contains the FASTA alignment files to process";

// Makes a named spin box with its limits and starting value. The order of the calls matters:
// setRange rounds its bounds to the decimals in force, and setValue clamps to the range in force.
// With the default of two decimals the smallest step a caller can use is 0.01.
QDoubleSpinBox* QvlGeneralFloatSpin(QWidget* Parent, const char* Name, double Min, double Max, double Step,
                                    double Value, int Decimals = 2) {
  auto* s = new QDoubleSpinBox(Parent);
  s->setObjectName(QString::fromLatin1(Name));
  s->setDecimals(Decimals);
  s->setRange(Min, Max);
  s->setSingleStep(Step);
  s->setValue(Value);
  return s;
}

QLineEdit* QvlGeneralEdit(QWidget* Parent, const char* Name, const char* Hint = nullptr) {
  auto* e = new QLineEdit(Parent);
  e->setObjectName(QString::fromLatin1(Name));
  if (Hint) e->setToolTip(QString::fromLatin1(Hint));
  return e;
}

// A row of a file or folder input with its browse button.
QWidget* QvlGeneralPathRow(QWidget* Parent, QLineEdit* Edit, bool Folder) {
  // The row takes over Edit as its child and the button's handler uses row as its context. Edit,
  // button and connection therefore end together, and the raw pointers captured below cannot
  // outlive the widgets they point to.
  auto* row = new QWidget(Parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  Edit->setParent(row);
  auto* browse = new QToolButton(row);
  browse->setText(QStringLiteral("..."));
  h->addWidget(Edit, 1);
  h->addWidget(browse);
  QObject::connect(browse, &QToolButton::clicked, row, [row, Edit, Folder] {
    const QString chosen = Folder ? GuardedExistingDirectory(row, QString(), Edit->text())
                                  : GuardedOpenFileName(row, QString(), Edit->text());
    // A cancelled dialog gives an empty string, and the path already in the edit then stays.
    if (!chosen.isEmpty()) Edit->setText(chosen);
  });
  return row;
}

// The error_code overload makes an unreadable or malformed path count as "not a file" instead of
// throwing. An empty path is refused before the file system is asked.
bool QvlGeneralIsFile(const std::string& Path) {
  std::error_code ec;
  return !Path.empty() && fs::is_regular_file(Path, ec);
}

bool QvlGeneralIsFolder(const std::string& Path) {
  std::error_code ec;
  return !Path.empty() && fs::is_directory(Path, ec);
}

// Paths and the email address are read through this, so blanks around a pasted value do not make a
// check fail. The edit itself keeps the text as typed.
std::string QvlGeneralText(const QLineEdit* Edit) { return Trim(Edit->text().toStdString()); }

// A private folder for one submission's temporary files, removed with them.
struct TQvlGeneralScratch {
  std::string Dir;
  TQvlGeneralScratch() {
    // mkdtemp overwrites the six X characters in place and creates the folder for the current user
    // alone, so it needs a writable buffer. A pattern ending in _XXXXXX becomes, for example, one
    // ending in _a1B2c3, and that final name is what Dir keeps.
    std::string pattern = (fs::temp_directory_path() / "zova_qvl_job_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw EZovaError("unable to create temp file");
    Dir = pattern;
  }
};

}  // namespace

// Creates the page's inputs and stores them in the dialog's members. It has to run before
// WireGeneralPage, RestoreGeneralKept, SaveGeneralKept or GeneralSettings, which use those
// pointers without checking them. No signals of the settings inputs are connected here apart from
// the browse buttons, so setting the initial values starts no handlers of the dialog.
QWidget* TQvlOptionsDlg::BuildGeneralPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("TreeBasedTab"));
  auto* top = new QVBoxLayout(page);
  top->setContentsMargins(0, 0, 0, 0);

  auto* sparsity = new QGroupBox(QStringLiteral("Sparsity Parameters"), page);
  auto* sg = new QGridLayout(sparsity);
  // The two radio buttons share the group box as parent, and Qt makes such siblings exclusive.
  // Checking one unchecks the other, which is why the state of this one is enough to know the
  // mode.
  FixedSparsityParamsCheckbox = new QRadioButton(QStringLiteral("Fixed Sparsity Parameters"), sparsity);
  FixedSparsityParamsCheckbox->setObjectName(QStringLiteral("FixedSparsityParamsCheckbox"));
  FixedSparsityParamsCheckbox->setChecked(true);
  IntervalSparsityParamsCheckbox = new QRadioButton(QStringLiteral("Interval Sparsity Parameters"), sparsity);
  IntervalSparsityParamsCheckbox->setObjectName(QStringLiteral("IntervalSparsityParamsCheckbox"));
  LambdaSpinEdit = QvlGeneralFloatSpin(sparsity, "LambdaSpinEdit", 0.1, 1, 0.1, 0.1);
  LambdaSpinEdit->setToolTip(QStringLiteral("Feature sparsity parameter"));
  Lambda2SpinEdit = QvlGeneralFloatSpin(sparsity, "Lambda2SpinEdit", 0.1, 1, 0.1, 0.1);
  Lambda2SpinEdit->setToolTip(QStringLiteral("Group sparsity parameter"));
  LambdaMinSpinEdit = QvlGeneralFloatSpin(sparsity, "LambdaMinSpinEdit", 0, 1, 0.05, 0.1);
  LambdaMaxSpinEdit = QvlGeneralFloatSpin(sparsity, "LambdaMaxSpinEdit", 0, 1, 0.05, 1);
  // The lower limit of 0.01 keeps the step above zero; with a step of zero an interval would never
  // get from its minimum to its maximum.
  LambdaStepSpinEdit = QvlGeneralFloatSpin(sparsity, "LambdaStepSpinEdit", 0.01, 1, 0.01, 0.05);
  Lambda2MinSpinEdit = QvlGeneralFloatSpin(sparsity, "Lambda2MinSpinEdit", 0, 1, 0.05, 0.1);
  Lambda2MaxSpinEdit = QvlGeneralFloatSpin(sparsity, "Lambda2MaxSpinEdit", 0, 1, 0.05, 1);
  Lambda2StepSpinEdit = QvlGeneralFloatSpin(sparsity, "Lambda2StepSpinEdit", 0.01, 1, 0.01, 0.05);
  sg->addWidget(FixedSparsityParamsCheckbox, 0, 0, 1, 2);
  sg->addWidget(new QLabel(QStringLiteral("Lambda1"), sparsity), 1, 0);
  sg->addWidget(LambdaSpinEdit, 1, 1);
  sg->addWidget(new QLabel(QStringLiteral("Lambda2"), sparsity), 2, 0);
  sg->addWidget(Lambda2SpinEdit, 2, 1);
  sg->addWidget(IntervalSparsityParamsCheckbox, 0, 2, 1, 4);
  // Columns 0 and 1 hold the fixed values and column 2 the row labels of the interval part, so
  // Min, Max and Step go to columns 3, 4 and 5. The counter is set back to 3 before each row of
  // boxes so that they line up under these heads.
  int col = 3;
  for (const char* head : {"Min", "Max", "Step"})
    sg->addWidget(new QLabel(QString::fromLatin1(head), sparsity), 3, col++, Qt::AlignHCenter);
  sg->addWidget(new QLabel(QStringLiteral("Lambda1"), sparsity), 4, 2);
  sg->addWidget(new QLabel(QStringLiteral("Lambda2"), sparsity), 5, 2);
  col = 3;
  for (QDoubleSpinBox* s : {LambdaMinSpinEdit, LambdaMaxSpinEdit, LambdaStepSpinEdit}) sg->addWidget(s, 4, col++);
  col = 3;
  for (QDoubleSpinBox* s : {Lambda2MinSpinEdit, Lambda2MaxSpinEdit, Lambda2StepSpinEdit}) sg->addWidget(s, 5, col++);
  sg->setColumnMinimumWidth(2, 70);
  top->addWidget(sparsity);

  auto* inputs = new QGroupBox(QStringLiteral("Input Files"), page);
  auto* form = new QFormLayout(inputs);
  FastaDirectoryEdit =
      QvlGeneralEdit(inputs, "FastaDirectoryEdit", "Directory containing FASTA formatted gene alignment files");
  form->addRow(QStringLiteral("FASTA Files Directory"), QvlGeneralPathRow(inputs, FastaDirectoryEdit, true));
  TreeFileEdit = QvlGeneralEdit(inputs, "TreeFileEdit");
  TreeFileRow = QvlGeneralPathRow(inputs, TreeFileEdit, false);
  form->addRow(QStringLiteral("Newick Tree File"), TreeFileRow);
  ResponseFileEdit = QvlGeneralEdit(inputs, "ResponseFileEdit");
  ResponseFileRow = QvlGeneralPathRow(inputs, ResponseFileEdit, false);
  form->addRow(QStringLiteral("Response File"), ResponseFileRow);
  NodeListFileEdit = QvlGeneralEdit(inputs, "NodeListFileEdit");
  form->addRow(QStringLiteral("Node List File"), QvlGeneralPathRow(inputs, NodeListFileEdit, false));
  GenePenaltiesFilenameEdit = QvlGeneralEdit(
      inputs, "GenePenaltiesFilenameEdit",
      "File of penalty values (same order as aln_list) to specify penalty score for each gene");
  form->addRow(QStringLiteral("Gene Penalties File"), QvlGeneralPathRow(inputs, GenePenaltiesFilenameEdit, false));
  SlepOptionsFilenameEdit = QvlGeneralEdit(
      inputs, "SlepOptionsFilenameEdit",
      "File of tab-separated name-value pairs (one per line) to specify SLEP options");
  form->addRow(QStringLiteral("SLEP Options File"), QvlGeneralPathRow(inputs, SlepOptionsFilenameEdit, false));
  top->addWidget(inputs);

  auto* method = new QGroupBox(QStringLiteral("Method and Display"), page);
  auto* mg = new QGridLayout(method);
  MethodCBox = new QComboBox(method);
  MethodCBox->setObjectName(QStringLiteral("MethodCBox"));
  // The item texts are also data: they are stored under "Method" and copied into
  // TQvlSettings::Method. The reset and the restore select an item by its exact text, so a changed
  // spelling has to be changed there too.
  MethodCBox->addItems({QStringLiteral("logistic"), QStringLiteral("leastr")});
  SmartSamplingCheckbox = new QCheckBox(QStringLiteral("Smart Sampling"), method);
  SmartSamplingCheckbox->setObjectName(QStringLiteral("SmartSamplingCheckbox"));
  SmartSamplingCheckbox->setChecked(true);
  SmartSamplingSpinEdit = new QSpinBox(method);
  SmartSamplingSpinEdit->setObjectName(QStringLiteral("SmartSamplingSpinEdit"));
  SmartSamplingSpinEdit->setRange(0, 100);
  SmartSamplingSpinEdit->setValue(1);
  GeneDisplayLimitSpinEdit = new QSpinBox(method);
  GeneDisplayLimitSpinEdit->setObjectName(QStringLiteral("GeneDisplayLimitSpinEdit"));
  GeneDisplayLimitSpinEdit->setRange(1, 1000000);
  GeneDisplayLimitSpinEdit->setValue(100);
  GeneDisplayLimitSpinEdit->setToolTip(
      QStringLiteral("Limits the number of genes displayed in the generated graph images"));
  // Eight decimals instead of the usual two, because the box rounds what it holds: a cutoff of
  // 0.00012345 stays as entered, while two decimals would turn it into 0.00.
  GeneDisplayCutoffFloatSpinEdit = QvlGeneralFloatSpin(method, "GeneDisplayCutoffFloatSpinEdit", 0, 1e9, 0.01, 0, 8);
  GeneDisplayCutoffFloatSpinEdit->setToolTip(QStringLiteral(
      "Limits genes displayed in the generated graph images to those with sum-of-squares greater than "
      "gene_display_cutoff"));
  BilevelSparsityCheckbox = new QCheckBox(QStringLiteral("Bi-level Sparsity"), method);
  BilevelSparsityCheckbox->setObjectName(QStringLiteral("BilevelSparsityCheckbox"));
  BilevelSparsityCheckbox->setChecked(true);
  BilevelSparsityCheckbox->setToolTip(
      QStringLiteral("Input alignment files will be concatenated when Bi-level Sparsity is checked"));
  UnbalancedCheckbox = new QCheckBox(QStringLiteral("Unbalanced"), method);
  UnbalancedCheckbox->setObjectName(QStringLiteral("UnbalancedCheckbox"));
  CrossValidationCheckbox = new QCheckBox(QStringLiteral("Cross-validation"), method);
  CrossValidationCheckbox->setObjectName(QStringLiteral("CrossValidationCheckbox"));
  CrossValidationSpinEdit = new QSpinBox(method);
  CrossValidationSpinEdit->setObjectName(QStringLiteral("CrossValidationSpinEdit"));
  // No setValue is needed: a new spin box holds 0 and setRange lifts it to the minimum, 1, which
  // is also the fallback RestoreGeneralKept uses.
  CrossValidationSpinEdit->setRange(1, 5);
  mg->addWidget(new QLabel(QStringLiteral("Method (SGLasso type)"), method), 0, 0);
  mg->addWidget(MethodCBox, 0, 1);
  mg->addWidget(SmartSamplingCheckbox, 1, 0);
  mg->addWidget(SmartSamplingSpinEdit, 1, 1);
  mg->addWidget(new QLabel(QStringLiteral("Gene Display Limit"), method), 2, 0);
  mg->addWidget(GeneDisplayLimitSpinEdit, 2, 1);
  mg->addWidget(new QLabel(QStringLiteral("Gene Display Cutoff"), method), 3, 0);
  mg->addWidget(GeneDisplayCutoffFloatSpinEdit, 3, 1);
  mg->addWidget(BilevelSparsityCheckbox, 0, 2);
  mg->addWidget(UnbalancedCheckbox, 1, 2);
  mg->addWidget(CrossValidationCheckbox, 2, 2);
  mg->addWidget(CrossValidationSpinEdit, 2, 3);
  mg->setColumnStretch(4, 1);
  top->addWidget(method);

  auto* job = new QGroupBox(QStringLiteral("Quorvel Server Job"), page);
  auto* jg = new QGridLayout(job);
  EmailEdit = QvlGeneralEdit(job, "EmailEdit",
                             "A link for downloading results from the Quorvel server will sent to this email address");
  SubmitTreeBasedBtn = new QPushButton(QStringLiteral("Submit Tree-based Job..."), job);
  SubmitTreeBasedBtn->setObjectName(QStringLiteral("SubmitTreeBasedBtn"));
  SubmitResponseBasedBtn = new QPushButton(QStringLiteral("Submit Response-based Job..."), job);
  SubmitResponseBasedBtn->setObjectName(QStringLiteral("SubmitResponseBasedBtn"));
  jg->addWidget(new QLabel(QStringLiteral("Email Address"), job), 0, 0);
  jg->addWidget(EmailEdit, 0, 1, 1, 2);
  jg->addWidget(SubmitTreeBasedBtn, 1, 1);
  jg->addWidget(SubmitResponseBasedBtn, 1, 2);
  top->addWidget(job);
  top->addStretch();
  // The radio button was checked before any signal was connected, so the interval boxes are still
  // enabled at this point. This call brings them in line with the initial fixed mode.
  FixedSparsityParamsCheckboxChange();
  return page;
}

// Connects the inputs made by BuildGeneralPage, and also needs Timer1 and ProgressBar1 to exist.
// Calling it twice would double the connections, and one click would then call LaunchQvlAnalysis
// twice.
void TQvlOptionsDlg::WireGeneralPage() {
  // One connection covers both radio buttons, since toggled is emitted when this button is checked
  // and also when choosing the other one unchecks it.
  connect(FixedSparsityParamsCheckbox, &QRadioButton::toggled, this, [this] { FixedSparsityParamsCheckboxChange(); });
  connect(SmartSamplingCheckbox, &QCheckBox::toggled, SmartSamplingSpinEdit, &QSpinBox::setEnabled);
  connect(SubmitTreeBasedBtn, &QPushButton::clicked, this, [this] { LaunchQvlAnalysis(true); });
  connect(SubmitResponseBasedBtn, &QPushButton::clicked, this, [this] { LaunchQvlAnalysis(false); });
  // The bar shows that a post is running, not how far it has come: each tick adds 1, and after 100
  // it starts again at 0. The timer runs from LaunchPostRequest until OnPostRequestDone.
  connect(Timer1, &QTimer::timeout, this,
          [this] { ProgressBar1->setValue(ProgressBar1->value() >= 100 ? 0 : ProgressBar1->value() + 1); });
}

// Enables the boxes of the chosen sparsity mode and greys out the others. Their values are left
// alone, so switching back and forth loses nothing. FUpdating stops the method from entering
// itself, and a call made while it is set elsewhere does nothing.
void TQvlOptionsDlg::FixedSparsityParamsCheckboxChange() {
  if (FUpdating) return;
  FUpdating = true;
  const bool fixed = FixedSparsityParamsCheckbox->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{LambdaSpinEdit, Lambda2SpinEdit}) w->setEnabled(fixed);
  for (QWidget* w : std::initializer_list<QWidget*>{LambdaMinSpinEdit, LambdaMaxSpinEdit, LambdaStepSpinEdit,
                                                    Lambda2MinSpinEdit, Lambda2MaxSpinEdit, Lambda2StepSpinEdit})
    w->setEnabled(!fixed);
  FUpdating = false;
}

// ---- Defaults and storage ----

void TQvlOptionsDlg::ResetDefaultsActionExecute() {
  // The new values go to the widgets alone; the stored ones change when SaveGeneralKept next runs.
  LambdaSpinEdit->setValue(0.1);
  Lambda2SpinEdit->setValue(0.1);
  MethodCBox->setCurrentText(QStringLiteral("logistic"));
  SmartSamplingCheckbox->setChecked(false);
  GeneDisplayLimitSpinEdit->setValue(100);
  GeneDisplayCutoffFloatSpinEdit->setValue(0);
}

namespace {
// Pairs a storage key with the dialog member that holds the spin box. A pointer to member needs no
// dialog object, so the table can be a compile-time constant and is applied to an instance with
// this->*.
struct TQvlGeneralFloatKey {
  const char* Key;
  QDoubleSpinBox* TQvlOptionsDlg::*Spin;
};
// Loading and saving both walk this table, so a row added here is restored and stored without
// further code. The keys say Lambda1 where the members say Lambda, as with "Lambda1Min" and
// LambdaMinSpinEdit; changing a key drops the value stored under the old one.
constexpr TQvlGeneralFloatKey QvlGeneralFloatKeys[] = {
    {"Lambda1", &TQvlOptionsDlg::LambdaSpinEdit},
    {"Lambda2", &TQvlOptionsDlg::Lambda2SpinEdit},
    {"Lambda1Min", &TQvlOptionsDlg::LambdaMinSpinEdit},
    {"Lambda1Max", &TQvlOptionsDlg::LambdaMaxSpinEdit},
    {"Lambda1Step", &TQvlOptionsDlg::LambdaStepSpinEdit},
    {"Lambda2Min", &TQvlOptionsDlg::Lambda2MinSpinEdit},
    {"Lambda2Max", &TQvlOptionsDlg::Lambda2MaxSpinEdit},
    {"Lambda2Step", &TQvlOptionsDlg::Lambda2StepSpinEdit},
    {"GeneDisplayCutoff", &TQvlOptionsDlg::GeneDisplayCutoffFloatSpinEdit},
};
}  // namespace

// Fills the page from storage. For a value that was never stored, the fallback of a float box is
// what the box holds at that moment, so on a freshly built page Lambda1Step stays at 0.05. Stored
// numbers outside a box's range are clamped by setValue, and a method name that is not in the list
// leaves the selection as it was.
void TQvlOptionsDlg::RestoreGeneralKept() {
  TFormProperties kept(QvlGeneralSection);
  for (const TQvlGeneralFloatKey& k : QvlGeneralFloatKeys) {
    QDoubleSpinBox* spin = this->*k.Spin;
    spin->setValue(kept.Value(QString::fromLatin1(k.Key), spin->value()).toDouble());
  }
  FastaDirectoryEdit->setText(kept.Value(QStringLiteral("GeneralFastaDirectory")).toString());
  MethodCBox->setCurrentText(kept.Value(QStringLiteral("Method"), QStringLiteral("logistic")).toString());
  SmartSamplingCheckbox->setChecked(kept.Value(QStringLiteral("SmartSampling"), true).toBool());
  SmartSamplingSpinEdit->setValue(kept.Value(QStringLiteral("SmartSamplingValue"), 1).toInt());
  // Set directly because toggled is emitted only when the check state changes, and it reaches the
  // spin box only once WireGeneralPage has run. The two therefore agree whatever the stored value
  // and the order of the calls.
  SmartSamplingSpinEdit->setEnabled(SmartSamplingCheckbox->isChecked());
  GeneDisplayLimitSpinEdit->setValue(kept.Value(QStringLiteral("GeneDisplayLimit"), 100).toInt());
  BilevelSparsityCheckbox->setChecked(kept.Value(QStringLiteral("BilevelSparsity"), true).toBool());
  CrossValidationCheckbox->setChecked(kept.Value(QStringLiteral("CrossValidation"), false).toBool());
  CrossValidationSpinEdit->setValue(kept.Value(QStringLiteral("CrossValidationFolds"), 1).toInt());
}

// Writes the keys that RestoreGeneralKept reads, and the two lists have to be kept alike by hand
// outside the float table. The folder is stored as typed, since its readers trim it.
void TQvlOptionsDlg::SaveGeneralKept() const {
  TFormProperties kept(QvlGeneralSection);
  for (const TQvlGeneralFloatKey& k : QvlGeneralFloatKeys) kept.SetValue(QString::fromLatin1(k.Key), (this->*k.Spin)->value());
  kept.SetValue(QStringLiteral("GeneralFastaDirectory"), FastaDirectoryEdit->text());
  kept.SetValue(QStringLiteral("Method"), MethodCBox->currentText());
  kept.SetValue(QStringLiteral("SmartSampling"), SmartSamplingCheckbox->isChecked());
  kept.SetValue(QStringLiteral("SmartSamplingValue"), SmartSamplingSpinEdit->value());
  kept.SetValue(QStringLiteral("GeneDisplayLimit"), GeneDisplayLimitSpinEdit->value());
  kept.SetValue(QStringLiteral("BilevelSparsity"), BilevelSparsityCheckbox->isChecked());
  kept.SetValue(QStringLiteral("CrossValidation"), CrossValidationCheckbox->isChecked());
  kept.SetValue(QStringLiteral("CrossValidationFolds"), CrossValidationSpinEdit->value());
  kept.Sync();
}

// Takes a snapshot of the widgets. Disabled boxes are read too: both the fixed and the interval
// values are filled in, and FixedSparsity tells which set applies. The three file names are
// trimmed but not checked, so they may be empty or name no file.
TQvlSettings TQvlOptionsDlg::GeneralSettings() const {
  TQvlSettings s;
  s.FixedSparsity = FixedSparsityParamsCheckbox->isChecked();
  s.Lambda1 = LambdaSpinEdit->value();
  s.Lambda2 = Lambda2SpinEdit->value();
  s.Lambda1Min = LambdaMinSpinEdit->value();
  s.Lambda1Max = LambdaMaxSpinEdit->value();
  s.Lambda1Step = LambdaStepSpinEdit->value();
  s.Lambda2Min = Lambda2MinSpinEdit->value();
  s.Lambda2Max = Lambda2MaxSpinEdit->value();
  s.Lambda2Step = Lambda2StepSpinEdit->value();
  s.Method = MethodCBox->currentText().toStdString();
  s.SmartSampling = SmartSamplingCheckbox->isChecked();
  s.SmartSamplingValue = SmartSamplingSpinEdit->value();
  s.GeneDisplayLimit = GeneDisplayLimitSpinEdit->value();
  s.GeneDisplayCutoff = GeneDisplayCutoffFloatSpinEdit->value();
  s.NodeListFile = QvlGeneralText(NodeListFileEdit);
  s.GenePenaltiesFile = QvlGeneralText(GenePenaltiesFilenameEdit);
  s.SlepOptionsFile = QvlGeneralText(SlepOptionsFilenameEdit);
  return s;
}

// ---- Developer action ----

std::vector<std::pair<std::string, std::vector<std::string>>> TQvlOptionsDlg::DevActionPages() const {
  // Read once, so that both pages describe the same state of the widgets.
  const TQvlSettings s = GeneralSettings();
  std::vector<std::string> tree = QvlTreeBasedParamStrings(s, "");
  std::vector<std::string> response = QvlResponseBasedParamStrings(QvlGeneralText(ResponseFileEdit));
  // The global lines go to the end of both pages. QvlGlobalParamStrings is called anew for each
  // page, so moving the strings out of its result for the first leaves the second complete.
  for (std::vector<std::string>* lines : {&tree, &response})
    for (std::string& l : QvlGlobalParamStrings(s)) lines->push_back(std::move(l));
  return {{"Tree-based params", std::move(tree)}, {"Response-based params", std::move(response)}};
}

void TQvlOptionsDlg::DevActionExecute() {
  // Shows the parameter lines page by page under their titles; this path does not start a
  // submission.
  for (const auto& [title, lines] : DevActionPages()) {
    TStringList list;
    list.AddStrings(lines);
    OpenStringList(&list, title, true);
  }
}

// ---- Submission ----

bool TQvlOptionsDlg::ValidateTreeBasedOptions() {
  // The checks run in order and stop at the first failure, which shows one message and puts the
  // focus on the input concerned. This one applies only to an Ophrix dialog set to use the files
  // of a directory.
  if (FIsOphrix && UseFilesInDirectoryBtn->isChecked() && !QvlGeneralIsFolder(QvlGeneralText(OphFastaDirectoryEdit))) {
    Dialogs().ShowMessage(QvlGeneralNoFolderMsg);
    OphFastaDirectoryEdit->setFocus();
    return false;
  }
  if (!QvlGeneralIsFolder(QvlGeneralText(FastaDirectoryEdit))) {
    Dialogs().ShowMessage(QvlGeneralNoFolderMsg);
    FastaDirectoryEdit->setFocus();
    return false;
  }
  // A tree held as text in FNewickText takes the place of the tree file, so the path is checked
  // only when there is no such text. LaunchQvlAnalysis makes the same choice when it picks the
  // tree.
  if (FNewickText.empty() && !QvlGeneralIsFile(QvlGeneralText(TreeFileEdit))) {
    Dialogs().ShowMessage("Please specify a Newick tree file");
    TreeFileEdit->setFocus();
    return false;
  }
  return true;
}

// Unlike the tree-based check this always requires a file, because a response has no in-memory
// form.
bool TQvlOptionsDlg::ValidateResponseBasedOptions() {
  if (!QvlGeneralIsFolder(QvlGeneralText(FastaDirectoryEdit))) {
    Dialogs().ShowMessage(QvlGeneralNoFolderMsg);
    FastaDirectoryEdit->setFocus();
    return false;
  }
  if (!QvlGeneralIsFile(QvlGeneralText(ResponseFileEdit))) {
    Dialogs().ShowMessage("Please specify a response file");
    ResponseFileEdit->setFocus();
    return false;
  }
  return true;
}

// Runs one submission from the checks to the start of the post. True means that the post was
// started, not that the server accepted the job; that is reported later by OnPostRequestDone.
// False covers a post still running, a failed check, a cancelled confirmation and an error.
bool TQvlOptionsDlg::LaunchQvlAnalysis(bool TreeBased) {
  if (FSubmitting) return false;
  if (!(TreeBased ? ValidateTreeBasedOptions() : ValidateResponseBasedOptions())) return false;
  try {
    std::string problem;
    const std::string endpoint = GetQvlUploadEndpoint(problem);
    // A missing endpoint is turned into an exception so that it reaches the user through the same
    // message as the other failures below.
    if (!problem.empty()) throw EZovaError(problem);
    const std::string folder = QvlGeneralText(FastaDirectoryEdit);
    TQvlArchiveInput in;
    in.TreeBased = TreeBased;
    in.Settings = GeneralSettings();
    std::error_code ec;
    // The walk includes subfolders and takes regular files whatever their extension. With the
    // error_code forms a folder that cannot be opened gives an empty list, which is reported
    // below.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_regular_file(ec)) in.AlignmentFiles.push_back(it->path().string());
    // Directory iteration has no defined order; sorting gives the confirmation and the archive
    // input the same order on each run.
    std::sort(in.AlignmentFiles.begin(), in.AlignmentFiles.end());
    if (in.AlignmentFiles.empty()) throw EZovaError("no alignment files were found");
    UpdateFastaDirectoryName(folder);
    // Starts the list shown to the user with a copy of the alignment files. The entries added
    // below go into this copy only, so in.AlignmentFiles still holds nothing but alignments when
    // the archive is made.
    TQvlSubmission job{QvlGeneralText(EmailEdit), endpoint, in.AlignmentFiles};
    // The node list belongs to a tree-based job only.
    for (const std::string* f : {&in.Settings.NodeListFile, &in.Settings.GenePenaltiesFile, &in.Settings.SlepOptionsFile})
      if ((TreeBased || f != &in.Settings.NodeListFile) && QvlGeneralIsFile(*f)) job.Files.push_back(*f);
    // The tree or response entry has to be pushed last, because job.Files.back() is read as its
    // path further down. For a tree held as text the entry is a description and not a path, so
    // that case is kept apart by this flag.
    const bool newickText = TreeBased && !FNewickText.empty();
    if (newickText)
      job.Files.push_back(std::string("the tree of this window (as ") + QvlNewickName + ")");
    else
      job.Files.push_back(QvlGeneralText(TreeBased ? TreeFileEdit : ResponseFileEdit));
    // Nothing leaves before the user has seen the address and every file.
    const bool confirmed =
        ConfirmSubmission ? ConfirmSubmission(job) : TQvlSubmitConfirmDlg::Confirm(this, job.Email, job.Endpoint, job.Files);
    if (!confirmed) {
      // The temporary folder is not created until after the confirmation, so cancelling leaves
      // nothing to remove.
      UpdateProgress("submission cancelled; nothing was sent");
      return false;
    }
    // The address is checked after the confirmation, on what job.Email holds by then. The same
    // trimmed value is written back to the page and posted.
    job.Email = Trim(job.Email);
    if (!QvlEmailLooksValid(job.Email))
      throw EZovaError("Please enter the email address to which the Quorvel server sends the link to the results");
    EmailEdit->setText(ToQString(job.Email));
    auto scratch = std::make_shared<TQvlGeneralScratch>();
    in.TreeOrResponseFile = newickText ? scratch->Dir + "/" + QvlNewickName : job.Files.back();
    in.TreeIsNewickText = newickText;
    // The stream is a temporary that closes at the end of this statement, so the tree is on disk
    // before GenerateQvlArchive reads it. Binary mode keeps the line end a single "\n" on all
    // platforms.
    if (newickText) std::ofstream(in.TreeOrResponseFile, std::ios::binary) << FNewickText << "\n";
    // The archive has to lie directly in the scratch folder, because LaunchPostRequest takes the
    // archive's parent as the folder to delete.
    const std::string archive = scratch->Dir + "/qvl_input_data.zip";
    std::vector<std::string> log;
    ProgressPanel->show();
    GenerateQvlArchive(in, archive, log);
    for (const std::string& l : log) UpdateProgress(l);
    LaunchPostRequest(endpoint, archive, job.Email);
    return true;
  } catch (const std::exception& e) {
    // Standard exceptions from the steps above, such as an invalid address or a failure while the
    // archive is made, end here as one message.
    Dialogs().ShowMessage(std::string("An error occurred when launching a request to the QVL server: ") +
                          UserErrorText(e));
    return false;
  }
}

// Sends the archive from a worker thread and returns at once. The folder that holds Archive is
// deleted with all its contents when the thread ends, so the caller must give the archive a folder
// of its own.
void TQvlOptionsDlg::LaunchPostRequest(const std::string& Endpoint, const std::string& Archive,
                                       const std::string& Email) {
  ProgressPanel->show();
  ProgressBar1->setValue(0);
  Timer1->start();
  UpdateProgress(fmt::format("contacting server at {}", Endpoint));
  // From here until OnPostRequestDone a second launch is refused. The flag also stops calls that
  // do not come from the two buttons, which are disabled next.
  FSubmitting = true;
  for (QWidget* w : std::initializer_list<QWidget*>{SubmitTreeBasedBtn, SubmitResponseBasedBtn}) w->setEnabled(false);
  auto* thread = new TQvlThread(Endpoint, Archive, Email);
  const std::string scratch = fs::path(Archive).parent_path().string();
  // The dialog may be closed while the post is running. QPointer becomes null when the dialog is
  // destroyed, so the handler captures it, and copies of the strings, instead of this and the
  // parameters.
  QPointer<TQvlOptionsDlg> self(this);
  thread->OnTerminate = [self, scratch](TZOVAThread* Sender) {
    // The thread frees itself after it ends, so its reply is copied into shared storage that lives
    // until the queued function has run.
    auto reply = std::make_shared<TQvlReply>(static_cast<TQvlThread*>(Sender)->Reply);
    std::error_code ec;
    fs::remove_all(scratch, ec);
    // The reply is shown after this handler, so that no message box holds the worker.
    QueueOnMainThread([self, reply] {
      // Tested in the queued function because the dialog can also go away between the end of the
      // thread and this call. The reply is then dropped, while the scratch folder has already been
      // removed.
      if (self) self->OnPostRequestDone(*reply);
    });
  };
  // Has to be set before Start: a short post could end before a later assignment. After Start the
  // pointer must not be used here, since the thread may already have deleted itself.
  thread->FreeOnTerminate = true;
  thread->Start();
}

// Undoes the state set by LaunchPostRequest, then reports the result. The timer, flag and buttons
// come first because the message box below waits for the user, and the bar would otherwise keep
// moving behind it.
void TQvlOptionsDlg::OnPostRequestDone(const TQvlReply& Reply) {
  Timer1->stop();
  ProgressBar1->setValue(0);
  FSubmitting = false;
  for (QWidget* w : std::initializer_list<QWidget*>{SubmitTreeBasedBtn, SubmitResponseBasedBtn}) w->setEnabled(true);
  // The worker's log lines are added together here, so their times in the memo are those of the
  // reply's arrival and not of the steps themselves.
  for (const std::string& l : Reply.Log) UpdateProgress(l);
  if (Reply.Success) {
    UpdateProgress("Submission to the Quorvel server was successful");
    UpdateProgress(fmt::format("Quorvel job ID: {}", Reply.JobId));
    Dialogs().ShowMessage(fmt::format(
        "Submission to the Quorvel server was successful. Job ID returned by the server is {}", Reply.JobId));
  } else {
    // The same text goes to the memo and the message box, so the reason stays readable after the
    // box is closed.
    const std::string msg = fmt::format("ERROR - submission to the Quorvel server failed: {}", Reply.ServerMessage);
    UpdateProgress(msg);
    Dialogs().ShowMessage(msg);
  }
}

void TQvlOptionsDlg::UpdateProgress(const std::string& Text) {
  // The first entry replaces an empty memo or the idle text "Ready" with the column heads. Once
  // these are there the test fails, and later entries are appended below them.
  if (ProgressMemo->toPlainText().trimmed().isEmpty() || ProgressMemo->toPlainText() == QStringLiteral("Ready"))
    ProgressMemo->setPlainText(ToQString(fmt::format("{:<20} {}", "Time", "Info")));
  // The time takes 19 characters and is padded to 20, followed by one space, so the text starts at
  // the same column as "Info" in the head. In the pattern mm is the month and nn the minutes.
  ProgressMemo->appendPlainText(ToQString(fmt::format("{:<20} {}", FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()), Text)));
}

}  // namespace zova
