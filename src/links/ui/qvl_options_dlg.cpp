/*
 * Builds and runs the settings window, with one page for Ophrix runs and one for the general mode.
 * The opener's setters adjust the controls to the tree, the clade and the active data, and small
 * rules between the controls keep the data source and grid size in step. Choices() reads the
 * controls into a plain struct, which LaunchActionExecute checks and LaunchOphrix turns into a
 * configured thread for Starter. A single slot remembers the open window; it is emptied on
 * closing, on launching and on destruction. Settings are restored in the constructor and saved on
 * launch and on close.
 */
#include "links/ui/qvl_options_dlg.h"

#include <fmt/format.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "browser/ui/zova_browser_frm.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "links/qvl_linker_thread.h"
#include "links/ui/qvl_ophrix_run.h"
#include "platform/dialogs.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"

namespace zova {

namespace {

namespace fs = std::filesystem;

// A QPointer turns null by itself when its window is destroyed, so the slot cannot be left
// pointing at a deleted window.
QPointer<TQvlOptionsDlg>& QvlOptionsDlgSlot() {
  static QPointer<TQvlOptionsDlg> dlg;
  return dlg;
}

constexpr char QvlOptionsSection[] = "TQvlOptionsDlg";

QSpinBox* QvlSpin(QWidget* Parent, const char* Name, int Min, int Max, int Value) {
  auto* s = new QSpinBox(Parent);
  s->setObjectName(QString::fromLatin1(Name));
  // The range comes before the value because QSpinBox clamps to its current range: with the
  // default 0 to 99, a start value of 500 would end up as 99.
  s->setRange(Min, Max);
  s->setValue(Value);
  return s;
}

}  // namespace

TQvlOptionsDlg* QvlOptionsDlg() { return QvlOptionsDlgSlot().data(); }

// The order matters: the controls must exist before they are wired, and wiring after BuildControls
// keeps the initial setChecked and setValue calls from firing the rules. RestoreKept runs with the
// rules active, and ShowPageForMode then sizes the window for the general page, the default mode.
TQvlOptionsDlg::TQvlOptionsDlg(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("QvlOptionsDlg"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Ophrix Settings"));
  BuildControls();
  WireControls();
  RestoreKept();
  ShowPageForMode();
  // A default that can be replaced. It passes no host, so LaunchOphrixThread makes its own.
  Starter = [](std::unique_ptr<TQvlLinkerThread> Thread, const std::vector<std::string>& Summary) {
    LaunchOphrixThread(std::move(Thread), Summary);
  };
  QvlOptionsDlgSlot() = this;
}

TQvlOptionsDlg::~TQvlOptionsDlg() {
  // A newer window may have taken the slot in the meantime; clearing it without the test would
  // make that one unreachable through QvlOptionsDlg().
  if (QvlOptionsDlgSlot() == this) QvlOptionsDlgSlot() = nullptr;
}

void TQvlOptionsDlg::BuildControls() {
  auto* top = new QVBoxLayout(this);
  Pages = new QStackedWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));
  OphrixTab = BuildOphrixPage();
  TreeBasedTab = BuildGeneralPage();
  Pages->addWidget(OphrixTab);
  Pages->addWidget(TreeBasedTab);
  top->addWidget(Pages);

  ProgressPanel = new QWidget(this);
  ProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
  auto* pv = new QVBoxLayout(ProgressPanel);
  pv->setContentsMargins(0, 0, 0, 0);
  ProgressBar1 = new QProgressBar(ProgressPanel);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressMemo = new QPlainTextEdit(ProgressPanel);
  ProgressMemo->setObjectName(QStringLiteral("ProgressMemo"));
  ProgressMemo->setReadOnly(true);
  ProgressMemo->setPlainText(QStringLiteral("Ready"));
  ProgressMemo->setMinimumHeight(90);
  pv->addWidget(ProgressBar1);
  pv->addWidget(ProgressMemo);
  ProgressPanel->hide();
  top->addWidget(ProgressPanel);
  Timer1 = new QTimer(this);
  Timer1->setInterval(200);

  auto* buttons = new QHBoxLayout;
  ResetDefaultsBtn = new QPushButton(QStringLiteral("Reset Defaults"), this);
  HelpBtn = new QPushButton(QStringLiteral("Help"), this);
  CloseBtn = new QPushButton(QStringLiteral("Close"), this);
  LaunchBtn = new QPushButton(QStringLiteral("Launch"), this);
  LaunchBtn->setObjectName(QStringLiteral("LaunchBtn"));
  LaunchBtn->setDefault(true);
  buttons->addStretch();
  // The size of the program's other dialog buttons.
  for (QPushButton* b : {ResetDefaultsBtn, HelpBtn, CloseBtn, LaunchBtn}) {
    b->setMinimumSize(115, 30);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  top->addLayout(buttons);
  DevAction = new QAction(QStringLiteral("Devleloper Action"), this);
  DevAction->setObjectName(QStringLiteral("DevAction"));
  DevAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")));
  // The action has no button or menu entry; adding it to the window is what makes its shortcut
  // work.
  addAction(DevAction);
}

QWidget* TQvlOptionsDlg::BuildOphrixPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("OphrixTab"));
  auto* top = new QVBoxLayout(page);
  top->setContentsMargins(0, 0, 0, 0);
  auto* source = new QGroupBox(QStringLiteral("Data Source"), page);
  auto* sg = new QGridLayout(source);
  // The three source buttons share one parent, so Qt keeps them exclusive: checking one unchecks
  // the others, and the rules below never uncheck a button themselves.
  UseGenesDomainsBtn = new QRadioButton(QStringLiteral("Use Defined Genes/Domains of Active Data"), source);
  UseGenesDomainsBtn->setObjectName(QStringLiteral("UseGenesDomainsBtn"));
  // Stays disabled until a setter enables it, since without active data there are no genes or
  // domains to use.
  UseGenesDomainsBtn->setEnabled(false);
  PartitionActiveDataBtn = new QRadioButton(QStringLiteral("Partition Active Data"), source);
  PartitionActiveDataBtn->setObjectName(QStringLiteral("PartitionActiveDataBtn"));
  NumSitesPerPartitionSpinEdit = QvlSpin(source, "NumSitesPerPartitionSpinEdit", 1, 1000000000, 500);
  UseFilesInDirectoryBtn = new QRadioButton(QStringLiteral("Use FASTA Files From Directory"), source);
  UseFilesInDirectoryBtn->setObjectName(QStringLiteral("UseFilesInDirectoryBtn"));
  UseFilesInDirectoryBtn->setChecked(true);
  OphFastaDirectoryEdit = new QLineEdit(source);
  OphFastaDirectoryEdit->setObjectName(QStringLiteral("OphFastaDirectoryEdit"));
  OphFastaDirectoryEdit->setToolTip(QStringLiteral("Directory containing FASTA formatted gene alignment files"));
  OphFastaDirectoryEdit->setMinimumWidth(320);
  OphFastaDirectoryBtn = new QToolButton(source);
  OphFastaDirectoryBtn->setObjectName(QStringLiteral("OphFastaDirectoryBtn"));
  OphFastaDirectoryBtn->setText(QStringLiteral("..."));
  sg->addWidget(UseGenesDomainsBtn, 0, 0, 1, 3);
  sg->addWidget(PartitionActiveDataBtn, 1, 0, 1, 3);
  sg->addWidget(new QLabel(QStringLiteral("No. of Sites Per Partition"), source), 2, 1);
  sg->addWidget(NumSitesPerPartitionSpinEdit, 2, 2);
  sg->addWidget(UseFilesInDirectoryBtn, 3, 0, 1, 3);
  auto* dirRow = new QHBoxLayout;
  dirRow->addWidget(new QLabel(QStringLiteral("Directory:"), source));
  dirRow->addWidget(OphFastaDirectoryEdit, 1);
  dirRow->addWidget(OphFastaDirectoryBtn);
  sg->addLayout(dirRow, 4, 1, 1, 2);
  sg->setColumnMinimumWidth(0, 16);
  top->addWidget(source);

  auto* types = new QGroupBox(QStringLiteral("Character Types to Encode"), page);
  auto* th = new QHBoxLayout(types);
  OphDnaCheckBox = new QCheckBox(QStringLiteral("Nucleotide"), types);
  OphDnaCheckBox->setObjectName(QStringLiteral("OphDnaCheckBox"));
  OphProteinCheckBox = new QCheckBox(QStringLiteral("Protein"), types);
  OphProteinCheckBox->setObjectName(QStringLiteral("OphProteinCheckBox"));
  th->addWidget(OphDnaCheckBox);
  th->addWidget(OphProteinCheckBox);
  th->addStretch();
  top->addWidget(types);

  auto* grid = new QGroupBox(QStringLiteral("Grid Output Format"), page);
  auto* gg = new QGridLayout(grid);
  // The range of 1 to 1 is a placeholder; SetNumTaxaInTargetClade raises the maximum to the size
  // of the clade.
  OphNumTaxaSpinEdit = QvlSpin(grid, "OphNumTaxaSpinEdit", 1, 1, 1);
  OphNumGroupsSpinEdit = QvlSpin(grid, "OphNumGroupsSpinEdit", 1, 1000000, 10);
  gg->addWidget(new QLabel(QString::fromLatin1(QvlRowsLabel), grid), 0, 0);
  gg->addWidget(OphNumTaxaSpinEdit, 0, 1);
  gg->addWidget(new QLabel(QString::fromLatin1(QvlColumnsLabel), grid), 1, 0);
  gg->addWidget(OphNumGroupsSpinEdit, 1, 1);
  gg->setColumnStretch(2, 1);
  top->addWidget(grid);
  top->addStretch();
  return page;
}

void TQvlOptionsDlg::WireControls() {
  // toggled also fires when the button is unchecked; the handler returns early in that case.
  connect(UseGenesDomainsBtn, &QRadioButton::toggled, this, [this] { UseGenesDomainsBtnChange(); });
  // valueChanged fires for changes made by code as well as by the user, so code that must not
  // switch the source to partitioning has to block this signal, as SetAlignmentLength does.
  connect(NumSitesPerPartitionSpinEdit, qOverload<int>(&QSpinBox::valueChanged), this,
          [this] { PartitionActiveDataBtn->setChecked(true); });
  // The limit on the columns waits for the end of editing. Applied at each keystroke, a half-typed
  // number could cut the column count for good.
  connect(NumSitesPerPartitionSpinEdit, &QSpinBox::editingFinished, this,
          [this] { NumSitesPerPartitionEditingDone(); });
  // textEdited fires for typing only, not for setText. The folder restored in RestoreKept
  // therefore leaves the source alone, and the browse handler below has to check the button
  // itself.
  connect(OphFastaDirectoryEdit, &QLineEdit::textEdited, this, [this] { UseFilesInDirectoryBtn->setChecked(true); });
  connect(OphFastaDirectoryBtn, &QToolButton::clicked, this, [this] {
    const QString dir = GuardedExistingDirectory(this, QStringLiteral("Directory of FASTA gene alignments"),
                                                 OphFastaDirectoryEdit->text());
    // An empty result means the user cancelled; the folder and the source stay as they were.
    if (dir.isEmpty()) return;
    OphFastaDirectoryEdit->setText(dir);
    UseFilesInDirectoryBtn->setChecked(true);
  });
  connect(ResetDefaultsBtn, &QPushButton::clicked, this, [this] { ResetDefaultsActionExecute(); });
  connect(DevAction, &QAction::triggered, this, [this] { DevActionExecute(); });
  WireGeneralPage();
  connect(HelpBtn, &QPushButton::clicked, this, [this] { HelpActionExecute(); });
  connect(CloseBtn, &QPushButton::clicked, this, [this] { close(); });
  connect(LaunchBtn, &QPushButton::clicked, this, [this] { LaunchActionExecute(); });
}

void TQvlOptionsDlg::HelpActionExecute() {
  std::string Problem;
  const std::string Page = GetQvlDocumentationAddress(Problem);
  // An empty page means that no address was found; Problem then holds the text to show.
  if (Page.empty()) {
    Dialogs().ShowMessage(Problem);
    return;
  }
  if (TZovaBrowserFrm* B = CreateNewChromiumBrowserWindow(bmBrowser, nullptr, false)) B->GoToUrl(Page, "QVL");
}

void TQvlOptionsDlg::RestoreKept() {
  TFormProperties kept(QvlOptionsSection);
  OphFastaDirectoryEdit->setText(kept.Value(QStringLiteral("FastaDirectory")).toString());
  // The second argument is used when nothing was kept yet. A kept number outside the spin box's
  // range is clamped by setValue.
  OphNumGroupsSpinEdit->setValue(kept.Value(QStringLiteral("NumGroups"), 10).toInt());
  OphDnaCheckBox->setChecked(kept.Value(QStringLiteral("Nucleotide"), false).toBool());
  OphProteinCheckBox->setChecked(kept.Value(QStringLiteral("Protein"), false).toBool());
  RestoreGeneralKept();
}

void TQvlOptionsDlg::SaveKept() const {
  TFormProperties kept(QvlOptionsSection);
  kept.SetValue(QStringLiteral("FastaDirectory"), OphFastaDirectoryEdit->text());
  kept.SetValue(QStringLiteral("NumGroups"), OphNumGroupsSpinEdit->value());
  kept.SetValue(QStringLiteral("NumTaxa"), OphNumTaxaSpinEdit->value());
  kept.SetValue(QStringLiteral("Nucleotide"), OphDnaCheckBox->isChecked());
  kept.SetValue(QStringLiteral("Protein"), OphProteinCheckBox->isChecked());
  kept.Sync();
  SaveGeneralKept();
}

void TQvlOptionsDlg::closeEvent(QCloseEvent* Event) {
  // A job being posted reports to this window: it stays until the reply.
  if (FSubmitting) {
    Dialogs().ShowMessage("The job is being sent to the Quorvel server. Please wait for the reply.");
    Event->ignore();
    return;
  }
  SaveKept();
  // WA_DeleteOnClose deletes the window later, from the event loop. Emptying the slot now keeps
  // QvlOptionsDlg() from returning a window that is already closing.
  if (QvlOptionsDlgSlot() == this) QvlOptionsDlgSlot() = nullptr;
  QDialog::closeEvent(Event);
}

// ---- Setters ----

void TQvlOptionsDlg::SetIsOphrix(bool Value) {
  if (Value == FIsOphrix) return;
  FIsOphrix = Value;
  ShowPageForMode();
}

void TQvlOptionsDlg::ShowPageForMode() {
  Pages->setCurrentWidget(FIsOphrix ? OphrixTab : TreeBasedTab);
  // The other page's size does not count.
  for (QWidget* w : {OphrixTab, TreeBasedTab})
    w->setSizePolicy(QSizePolicy::Preferred, w == Pages->currentWidget() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  // The general page has its own submit buttons, so Launch shows for Ophrix runs only.
  LaunchBtn->setVisible(FIsOphrix);
  FitToPage();
}

void TQvlOptionsDlg::FitToPage() {
  // The layouts keep the hints of the page shown before; without a fresh
  // count an Ophrix window would open at the taller general page's height.
  Pages->updateGeometry();
  for (QLayout* l : {Pages->layout(), layout()})
    if (l) {
      // Done for the inner layout first, because the window's layout takes its size from the page
      // stack. invalidate() drops the cached hints and activate() computes them again before
      // adjustSize() reads them.
      l->invalidate();
      l->activate();
    }
  adjustSize();
}

void TQvlOptionsDlg::showEvent(QShowEvent* Event) {
  // Repeated at showing because setters may have changed the content since the last fit;
  // SetNewickString, for one, hides two rows.
  FitToPage();
  QDialog::showEvent(Event);
}

void TQvlOptionsDlg::SetNewickString(const std::string& Newick, int32_t NumTaxa) {
  // Text of blanks only counts as no tree: the two file rows come back and nothing is added to the
  // memo.
  FNewickText = Trim(Newick);
  // A tree given as text needs no tree or response file.
  for (QWidget* w : {TreeFileRow, ResponseFileRow}) {
    w->setEnabled(FNewickText.empty());
    w->setVisible(FNewickText.empty());
  }
  if (FNewickText.empty()) return;
  ProgressMemo->appendPlainText(ToQString(fmt::format("added newick string with {} taxa:", NumTaxa)));
  ProgressMemo->appendPlainText(ToQString("\t" + FNewickText));
}

void TQvlOptionsDlg::SetNumTaxaInTargetClade(int32_t N) {
  if (N == FNumTaxaInTargetClade) return;
  FNumTaxaInTargetClade = N;
  // The maximum goes up before the value is set, or the value would be clamped to the old maximum.
  // With N = 12 the box allows 1 to 12 and shows 12; with N = 0 it stays at 1.
  OphNumTaxaSpinEdit->setMaximum(std::max(1, N));
  OphNumTaxaSpinEdit->setValue(N);
}

void TQvlOptionsDlg::SetActiveDataHasDomains(bool Value) {
  if (Value == FActiveDataHasDomains) return;
  FActiveDataHasDomains = Value;
  if (Value) {
    // Enabled before it is checked, because checking runs UseGenesDomainsBtnChange, which ignores
    // a disabled button.
    UseGenesDomainsBtn->setEnabled(true);
    UseGenesDomainsBtn->setChecked(true);
  } else {
    // Moves the choice to partitioning first, so that a disabled button does not remain the chosen
    // source.
    if (UseGenesDomainsBtn->isChecked()) PartitionActiveDataBtn->setChecked(true);
    UseGenesDomainsBtn->setEnabled(false);
  }
}

void TQvlOptionsDlg::SetAlignmentLength(int32_t Sites) {
  FAlignmentLength = Sites;
  // Computed from the value the user sees now, before setMaximum below can clamp it.
  const TQvlSpinBounds b = QvlSitesPerPartitionFor(Sites, NumSitesPerPartitionSpinEdit->value());
  // Without the blocker, a changed value here would check the partition button and override the
  // source chosen so far.
  const QSignalBlocker quiet(NumSitesPerPartitionSpinEdit);
  NumSitesPerPartitionSpinEdit->setMaximum(std::max(1, b.Maximum));
  NumSitesPerPartitionSpinEdit->setValue(b.Value);
}

void TQvlOptionsDlg::SetDataType(const std::string& Name) {
  // Any other name, such as "unknown", clears both boxes and leaves the choice to the user.
  OphDnaCheckBox->setChecked(Name == "DNA");
  OphProteinCheckBox->setChecked(Name == "Protein");
}

void TQvlOptionsDlg::SetActiveAlignmentEnabled(bool Value) {
  // The folder is the one source that needs no active data, so it is chosen before the other two
  // are disabled.
  if (!Value) UseFilesInDirectoryBtn->setChecked(true);
  for (QWidget* w : std::initializer_list<QWidget*>{UseGenesDomainsBtn, PartitionActiveDataBtn,
                                                    NumSitesPerPartitionSpinEdit})
    w->setEnabled(Value);
}

void TQvlOptionsDlg::SetActiveData(TQvlActiveData Data) {
  // Stored first because the setters below can check the genes/domains button, whose rule reads
  // FData.Domains.
  FData = std::move(Data);
  if (!FData.Present) {
    SetActiveAlignmentEnabled(false);
    SetDataType("unknown");
    return;
  }
  if (FData.Domains > 1) SetActiveDataHasDomains(true);
  SetAlignmentLength(FData.Sites);
  SetDataType(FData.Protein ? "Protein" : "DNA");
}

// ---- Control rules ----

void TQvlOptionsDlg::UseGenesDomainsBtnChange() {
  if (!UseGenesDomainsBtn->isEnabled() || !UseGenesDomainsBtn->isChecked() || FData.Domains <= 0) return;
  const int32_t n = FData.Domains;
  // Lowering the maximum also lowers a larger value: with 6 domains, 10 columns become 6, so the
  // grid never asks for more columns than there are domains.
  OphNumGroupsSpinEdit->setMaximum(n);
  if (n >= 2 && OphNumGroupsSpinEdit->value() > n) OphNumGroupsSpinEdit->setValue(n);
}

void TQvlOptionsDlg::NumSitesPerPartitionEditingDone() {
  if (!NumSitesPerPartitionSpinEdit->isEnabled()) return;
  const int32_t n = QvlPartitionCount(FAlignmentLength, NumSitesPerPartitionSpinEdit->value());
  // A count of zero or less gives no usable limit, so the columns stay as they are.
  if (n <= 0) return;
  if (OphNumGroupsSpinEdit->value() > n) OphNumGroupsSpinEdit->setValue(n);
  // The maximum follows the count both ways, the value only downwards. With 8 partitions, 10
  // columns become 8; if a later edit gives 20 partitions, up to 20 are allowed but the value
  // stays at 8.
  OphNumGroupsSpinEdit->setMaximum(n);
}

void TQvlOptionsDlg::UpdateFastaDirectoryName(const std::string& Folder) {
  // Drops trailing slashes, so "/data/genes//" becomes "/data/genes". The size test keeps the root
  // folder "/" from becoming empty.
  std::string f = Folder;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  FFastaDir = f;
}

TQvlOphrixChoices TQvlOptionsDlg::Choices() const {
  TQvlOphrixChoices c;
  if (UseGenesDomainsBtn->isChecked())
    c.Source = TQvlDataSource::GenesDomains;
  else if (PartitionActiveDataBtn->isChecked())
    c.Source = TQvlDataSource::Partition;
  else if (UseFilesInDirectoryBtn->isChecked())
    c.Source = TQvlDataSource::FastaFolder;
  else
    c.Source = TQvlDataSource::None;
  // Trimmed, so a folder made of blanks counts as empty and LaunchActionExecute does not look it
  // up on disk.
  c.FastaFolder = Trim(OphFastaDirectoryEdit->text().toStdString());
  c.Nucleotide = OphDnaCheckBox->isChecked();
  c.Protein = OphProteinCheckBox->isChecked();
  c.Rows = OphNumTaxaSpinEdit->value();
  c.Columns = OphNumGroupsSpinEdit->value();
  c.SitesPerPartition = NumSitesPerPartitionSpinEdit->value();
  return c;
}

// ---- Launch ----

bool TQvlOptionsDlg::LaunchActionExecute() {
  // LaunchOphrix reports its refusals by throwing. They are shown here, and since close() is its
  // last step, the window is still open with the user's choices.
  try {
    if (!FIsOphrix) throw EZovaError("missing process handler for QVL analysis");
    const TQvlOphrixChoices c = Choices();
    std::error_code ec;
    // The error_code overload gives false for a folder that cannot be read instead of throwing, so
    // the user gets the rule's message and not a file system error.
    const std::string problem = QvlOphrixLaunchProblem(c, !c.FastaFolder.empty() && fs::is_directory(c.FastaFolder, ec));
    if (!problem.empty()) {
      Dialogs().ShowMessage(problem);
      return false;
    }
    LaunchOphrix();
    return true;
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not start Ophrix"));
    return false;
  }
}

void TQvlOptionsDlg::LaunchOphrix() {
  const TQvlOphrixChoices c = Choices();
  // The program comes first: nothing is made for a run that cannot start.
  const std::string program = GetQvlExePath();
  if (const std::string problem = QvlExecutableProblem(program); !problem.empty()) throw EZovaError(problem);
  std::unique_ptr<TQvlLinkerThread> thread;
  switch (c.Source) {
    case TQvlDataSource::FastaFolder: {
      bool any = false;
      std::error_code ec;
      // Looks for at least one regular file at any depth, whatever its name. A folder holding only
      // empty subfolders is refused, and so is one that cannot be opened, since the loop then
      // never runs.
      for (auto it = fs::recursive_directory_iterator(c.FastaFolder, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        any = any || it->is_regular_file(ec);
      if (!any) throw EZovaError("no alignment files were found");
      UpdateFastaDirectoryName(c.FastaFolder);
      thread = TQvlLinkerThread::CreateForFastaFiles(QvlFastaFilesSource, FFastaDir);
      break;
    }
    case TQvlDataSource::GenesDomains:
      // Calling an empty std::function would throw bad_function_call; the test gives the user a
      // reason instead. The partition case does the same.
      if (!FData.DomainsExport) throw EZovaError("The active data has no genes or domains to export");
      thread = TQvlLinkerThread::CreateForExportedData(QvlDomainsSource, FData.DomainsExport());
      break;
    case TQvlDataSource::Partition:
      if (!FData.Segments) throw EZovaError("There is no active alignment to partition");
      thread = TQvlLinkerThread::CreateForExportedData(QvlSegmentsSource, FData.Segments(c.SitesPerPartition));
      break;
    case TQvlDataSource::None:
      throw EZovaError("missing Ophrix data source option handler");
  }
  // A reference into the thread's own link, so it must not be used once Starter has taken the
  // thread.
  TQvlLinker& link = *thread->Link();
  link.SetExecutablePath(program);
  link.CladeSize = CladeSize;
  link.NumGridRows = c.Rows;
  link.NumGridColumns = c.Columns;
  link.CommandOptions = QvlOphrixCommandOptions(c);
  link.NewickText = FNewickText;
  link.TargetNodeName = TargetNodeName;
  // The same rows go to the link and to the progress window, so both show the settings of this
  // run.
  std::vector<std::string> summary = QvlOphrixSummaryRows(c, FNumTaxaInTargetClade, NumTaxaInTree);
  link.AttachAnalysisInfo(summary);
  SaveKept();
  Starter(std::move(thread), summary);
  // Emptied before close() so that the next request opens a new window. The deletion waits for the
  // event loop, so this object still exists when LaunchActionExecute returns true.
  QvlOptionsDlgSlot() = nullptr;
  close();
}

}  // namespace zova
