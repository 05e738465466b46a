/*
 * Builds and runs a modal prompt that settles an export format, a destination and the sites to
 * use, and hands the answer back as an export kind plus a file name. PromptUserWriteOutput drives
 * it: wait until no other dialog is being answered, fill the shared dialog with PrepareToPrompt,
 * run it, then read it with ResultKind. While it is open, the radio buttons and FChoices mirror
 * each other: BuildChoiceButtons copies the list into buttons, ChoiceChanged copies the checked
 * button back. Whether FilenamePanel is enabled stands for "save to disk" in the field checks and
 * at OK. The plain save prompts at the end do not use this dialog.
 */
#include "results/ui/write_output_dlg.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>

#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_dialog_buttons.h"
#include "platform_qt/qt_text.h"
#include "results/ui/form_storage.h"
#include "results/ui/outlined_panel.h"

namespace zova {

namespace {

// The label stays enabled and just borrows the palette's disabled text colour, so it follows the
// active style instead of a fixed grey.
QLabel* BoldGreyLabel(const QString& Text, QWidget* Parent) {
  auto* l = new QLabel(Text, Parent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, p.color(QPalette::Disabled, QPalette::WindowText));
  l->setPalette(p);
  return l;
}

void SetTextColour(QLineEdit* Edit, bool Bad) {
  QPalette p = Edit->palette();
  p.setColor(QPalette::Text, Bad ? Qt::red : Qt::black);
  Edit->setPalette(p);
}

// Uses the overload that reports through an error code, so a working directory that has been
// deleted or cannot be read gives "/" instead of an exception.
std::string CurrentFolder() {
  std::error_code ec;
  const auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string("/") : WithSlash(cwd.string());
}

// A kind outside the choice table has a negative family, which must be ruled out before the cast
// to size_t turns it into a huge index. True only when Kind is the save variant of its family, not
// another kind of the same family.
bool IsSaveKind(TExportType Kind) {
  const int32_t family = OutputChoiceOfKind(Kind);
  return family >= 0 && OutputChoices()[static_cast<size_t>(family)].SaveKind == Kind;
}

}  // namespace

TWriteOutputDlg::TWriteOutputDlg(QWidget* Owner)
    : QDialog(Owner), FStorage(std::make_unique<TFormStorage>("TWriteOutputDlg")) {
  setObjectName(QStringLiteral("WriteOutputDlg"));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Select Output Format"));
  SetHelpPage(this, HelpContext);
  setMinimumSize(440, 280);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, TOutlinedPanel::FormColour());
  setPalette(pal);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);

  // Format and display choice.
  auto* formatPanel = new TOutlinedPanel(this);
  FormatAndFilePanel = formatPanel;
  auto* fl = new QVBoxLayout(formatPanel);
  fl->setContentsMargins(20, 10, 20, 10);
  OutputFormatLbl = BoldGreyLabel(QStringLiteral("Select Output Format"), formatPanel);
  fl->addWidget(OutputFormatLbl);
  SelectOutputCBx = new QGroupBox(formatPanel);
  SelectOutputCBx->setObjectName(QStringLiteral("SelectOutputCBx"));
  SelectOutputCBx->setMinimumWidth(405);
  // Left empty here; BuildChoiceButtons reaches this layout through SelectOutputCBx->layout() and
  // would dereference null without it.
  new QVBoxLayout(SelectOutputCBx);
  FChoiceGroup = new QButtonGroup(this);
  fl->addWidget(SelectOutputCBx);
  auto* radios = new QHBoxLayout();
  SaveToDiskRadioBtn = new QRadioButton(QStringLiteral("Save to Disk"), formatPanel);
  SaveToDiskRadioBtn->setObjectName(QStringLiteral("SaveToDiskRadioBtn"));
  DisplayOnlyBtn = new QRadioButton(QStringLiteral("Display Results"), formatPanel);
  DisplayOnlyBtn->setObjectName(QStringLiteral("DisplayOnlyBtn"));
  // The destination pair has its own group, apart from FChoiceGroup, so that picking a format
  // never unchecks the destination.
  auto* destination = new QButtonGroup(this);
  destination->addButton(SaveToDiskRadioBtn);
  destination->addButton(DisplayOnlyBtn);
  radios->addWidget(SaveToDiskRadioBtn);
  radios->addWidget(DisplayOnlyBtn);
  radios->addStretch();
  fl->addLayout(radios);
  layout->addWidget(formatPanel);

  // File name and folder.
  auto* filePanel = new TOutlinedPanel(this);
  FilenamePanel = filePanel;
  auto* grid = new QGridLayout(filePanel);
  grid->setContentsMargins(20, 10, 20, 10);
  outputFilenameLbl = BoldGreyLabel(QStringLiteral("Output Filename"), filePanel);
  selFilename = new QLineEdit(filePanel);
  selFilename->setObjectName(QStringLiteral("selFilename"));
  directoryLbl = BoldGreyLabel(QStringLiteral("Directory"), filePanel);
  selDirectory = new QLineEdit(filePanel);
  selDirectory->setObjectName(QStringLiteral("selDirectory"));
  FilePickBtn = new QPushButton(QStringLiteral(". . ."), filePanel);
  FilePickBtn->setObjectName(QStringLiteral("FilePickBtn"));
  grid->addWidget(outputFilenameLbl, 0, 0);
  grid->addWidget(selFilename, 0, 1, 1, 2);
  grid->addWidget(directoryLbl, 1, 0);
  grid->addWidget(selDirectory, 1, 1);
  grid->addWidget(FilePickBtn, 1, 2);
  layout->addWidget(filePanel);

  // Sites.
  auto* sitesPanel = new TOutlinedPanel(this);
  SitesPanel = sitesPanel;
  auto* sl = new QVBoxLayout(sitesPanel);
  sl->setContentsMargins(20, 10, 20, 10);
  ChooseSitesLabel = BoldGreyLabel(QStringLiteral("Sites to Choose for Analysis"), sitesPanel);
  sl->addWidget(ChooseSitesLabel);
  chosenSitesCBx = new QGroupBox(sitesPanel);
  chosenSitesCBx->setObjectName(QStringLiteral("chosenSitesCBx"));
  auto* cl = new QVBoxLayout(chosenSitesCBx);
  FSitesGroup = new QButtonGroup(this);
  // The ids follow the order of the texts: 0 all, 1 highlighted, 2 unhighlighted. The GetIsUse...
  // methods and SetSitesChoice rely on these numbers, so a reordered list needs them changed too.
  int id = 0;
  for (const char* t : {"Use all sites", "Use only highlighted sites", "Use only UNhighlighted sites"}) {
    auto* b = new QRadioButton(QString::fromLatin1(t), chosenSitesCBx);
    FSitesGroup->addButton(b, id++);
    cl->addWidget(b);
  }
  // One button of an exclusive group stays checked once any is, so from here on exactly one of the
  // three GetIsUse... methods returns true.
  FSitesGroup->button(0)->setChecked(true);
  sl->addWidget(chosenSitesCBx);
  layout->addWidget(sitesPanel);

  // Buttons.
  const TDialogButtons buttons = AddDialogFoot(this, layout, HelpContext, [this] { OkActionExecute(); });
  ToolBar = buttons.ToolBar;
  HelpAction = buttons.HelpAction;
  CancelAction = buttons.CancelAction;
  OkAction = buttons.OkAction;
  layout->addStretch();

  connect(FilePickBtn, &QPushButton::clicked, this, &TWriteOutputDlg::FilePickBtnClick);
  // A switch of format toggles two buttons, the old one off and the new one on. Reacting to the
  // second alone runs ChoiceChanged once per switch, when checkedId already names the new button.
  connect(FChoiceGroup, &QButtonGroup::idToggled, this, [this](int, bool On) {
    if (On) ChoiceChanged();
  });
  // Watching one button of the pair is enough: they exclude each other, so a change of destination
  // flips this one as well.
  connect(SaveToDiskRadioBtn, &QRadioButton::toggled, this, &TWriteOutputDlg::ChoiceChanged);
  // textEdited fires for typing but not for setText. That lets ChoiceChanged rewrite the name
  // without re-entering the check, and it means code that sets the fields must call
  // CheckFileFields itself if the marks are to follow at once.
  connect(selFilename, &QLineEdit::textEdited, this, &TWriteOutputDlg::CheckFileFields);
  connect(selDirectory, &QLineEdit::textEdited, this, &TWriteOutputDlg::CheckFileFields);

  // What the last run left.
  selDirectory->setText(ToQString(FStorage->ReadString("Directory", "")));
  selFilename->setText(ToQString(FStorage->ReadString("FileName", "")));
  (FStorage->ReadBool("SaveToDisk", false) ? SaveToDiskRadioBtn : DisplayOnlyBtn)->setChecked(true);
  BuildChoiceButtons();
  resize(447, 331);
}

TWriteOutputDlg::~TWriteOutputDlg() = default;

// Throws away the format buttons and makes new ones from FChoices. Each button's id is its index
// in Items(), which is what lets ChoiceChanged pass checkedId straight to SetItemIndex. Pointers
// got earlier from ChoiceButton dangle after this.
void TWriteOutputDlg::BuildChoiceButtons() {
  // Without the block, checking a button below would run ChoiceChanged in the middle of the
  // rebuild.
  QSignalBlocker block(FChoiceGroup);
  // buttons() returns a list of its own, so removing from the group inside the loop does not
  // disturb the iteration.
  for (QAbstractButton* b : FChoiceGroup->buttons()) {
    FChoiceGroup->removeButton(b);
    delete b;
  }
  const auto& items = FChoices.Items();
  for (size_t i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(ToQString(items[i]), SelectOutputCBx);
    FChoiceGroup->addButton(b, static_cast<int>(i));
    SelectOutputCBx->layout()->addWidget(b);
  }
  // button() gives null for an id not in the group, so an empty list or an index of -1 leaves
  // nothing checked.
  if (QAbstractButton* b = FChoiceGroup->button(FChoices.ItemIndex())) b->setChecked(true);
}

// The cast holds because BuildChoiceButtons puts nothing but QRadioButtons in this group. Null for
// an index that is not offered; the pointer lasts until the next Allow, Disallow or
// PrepareToPrompt with a default type.
QRadioButton* TWriteOutputDlg::ChoiceButton(int32_t Index) const {
  return static_cast<QRadioButton*>(FChoiceGroup->button(Index));
}

void TWriteOutputDlg::Allow(TExportType Kind) {
  FChoices.Allow(Kind);
  BuildChoiceButtons();
}

void TWriteOutputDlg::Disallow(TExportType Kind) {
  FChoices.Disallow(Kind);
  BuildChoiceButtons();
}

bool TWriteOutputDlg::GetIsUseAllSites() const { return FSitesGroup->checkedId() == 0; }
bool TWriteOutputDlg::GetIsUseHighlightedSites() const { return FSitesGroup->checkedId() == 1; }
bool TWriteOutputDlg::GetIsUseUnhighlightedSites() const { return FSitesGroup->checkedId() == 2; }

// An Item outside 0 to 2 finds no button and leaves the current choice as it is.
void TWriteOutputDlg::SetSitesChoice(int32_t Item) {
  if (QAbstractButton* b = FSitesGroup->button(Item)) b->setChecked(true);
}

// Takes the name as given, without splitting off a folder as PrepareToPrompt does. The red marking
// is not refreshed until the next CheckFileFields, at the latest when the dialog is shown.
void TWriteOutputDlg::SetFileName(const std::string& Name) { selFilename->setText(ToQString(Name)); }

std::string TWriteOutputDlg::OutputFile() const {
  return OutputFilePath(selDirectory->text().toStdString(), selFilename->text().toStdString());
}

void TWriteOutputDlg::PrepareToPrompt(const std::string& FileName, bool HideSites, TExportType DefaultType) {
  FHideSites = HideSites;
  if (!Trim(FileName).empty()) {
    // The name goes into the name field; a folder in it into the folder field.
    selFilename->setText(ToQString(ExtractFileName(ChangeFileExt(FileName, ".txt"))));
    const std::string folder = ExtractFilePath(FileName);
    selDirectory->setText(ToQString(folder.empty() ? CurrentFolder() : folder));
  }
  // Without a default type, both the format and the destination stay as the previous prompt left
  // them.
  if (DefaultType == EXnone) return;
  const TOutputRadioChange radio = FChoices.SelectDefault(DefaultType);
  // Must come before the destination is set: toggling it runs ChoiceChanged, which reads the
  // checked button back into FChoices. With the old buttons still in place, that would overwrite
  // the default just selected.
  BuildChoiceButtons();
  if (radio == TOutputRadioChange::orcDisplay) DisplayOnlyBtn->setChecked(true);
  if (radio == TOutputRadioChange::orcSave) SaveToDiskRadioBtn->setChecked(true);
}

void TWriteOutputDlg::showEvent(QShowEvent* Event) {
  SitesPanel->setVisible(!FHideSites);
  // The request to hide the sites holds for one showing; a later show without a new
  // PrepareToPrompt brings the panel back.
  FHideSites = false;
  FChoices.PrepareToShow();
  if (QAbstractButton* b = FChoiceGroup->button(FChoices.ItemIndex())) {
    QSignalBlocker block(FChoiceGroup);
    b->setChecked(true);
  }
  // Called directly because the check above was made with signals blocked, and checking a button
  // that is already checked would signal nothing anyway. It brings the enabled state, the
  // extension and the error marks up to date before the dialog appears.
  ChoiceChanged();
  FitHeight();
  QDialog::showEvent(Event);
}

// Takes the height from the size hint, so the dialog shrinks when the sites panel is hidden, while
// the width never drops below 447.
void TWriteOutputDlg::FitHeight() {
  adjustSize();
  resize(std::max(width(), 447), sizeHint().height());
}

void TWriteOutputDlg::ChoiceChanged() {
  FChoices.SetItemIndex(FChoiceGroup->checkedId());
  const bool toDisk = SaveToDiskRadioBtn->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{FilenamePanel, selFilename, selDirectory, outputFilenameLbl,
                                                    directoryLbl, FilePickBtn})
    w->setEnabled(toDisk);
  // Has to precede CheckFileFields, which may paint the panel in the error colour. The cast is
  // valid because the constructor assigns a TOutlinedPanel to FilenamePanel.
  static_cast<TOutlinedPanel*>(FilenamePanel)->SetBackground(TOutlinedPanel::FormColour());
  // Also while the field is off: a name that shows another format's
  // extension than the one chosen reads as a contradiction.
  selFilename->setText(ToQString(FChoices.FileNameForChoice(selFilename->text().toStdString())));
  CheckFileFields();
}

// With the panel disabled neither field counts as bad, whatever it contains. CheckOutputFields
// returns a single verdict, so at most one of the two flags is set at a time.
void TWriteOutputDlg::CheckFileFields() {
  FDirectoryBad = FFileNameBad = false;
  if (FilenamePanel->isEnabled()) {
    const TOutputFieldsCheck check =
        CheckOutputFields(selDirectory->text().toStdString(), selFilename->text().toStdString());
    FDirectoryBad = check == TOutputFieldsCheck::ofcBadDirectory;
    FFileNameBad = check == TOutputFieldsCheck::ofcBadFileName;
  }
  SetTextColour(selDirectory, FDirectoryBad);
  SetTextColour(selFilename, FFileNameBad);
  if (FDirectoryBad || FFileNameBad)
    static_cast<TOutlinedPanel*>(FilenamePanel)->SetBackground(TOutlinedPanel::ErrorColour());
}

bool TWriteOutputDlg::CanCloseWithOk() {
  if (!FilenamePanel->isEnabled()) return true;
  const std::string path = OutputFile();
  if (!DirExists(ExtractFilePath(path))) {
    Dialogs().MessageDlg(
        "The directory you have specified is invalid.\nPlease check the spelling or specify another directory.",
        TMsgDlgType::mtWarning, {mbOK}, 0);
    return false;
  }
  // Refuses without a message; OkActionExecute has already reported a blank name before it gets
  // here.
  if (ExtractFileName(path).empty()) return false;
  if (FileOrDirExists(path))
    return Dialogs().MessageDlg("A file by this name already exists.\nWould you like to overwrite it?",
                                TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
  return true;
}

// Each failed check returns before accept(), so the dialog stays open with the user's input for
// correction. The checks on the file fields are skipped when the result is only displayed.
void TWriteOutputDlg::OkActionExecute() {
  if (FilenamePanel->isEnabled()) {
    if (Trim(selFilename->text().toStdString()).empty()) {
      Dialogs().ShowMessage("Please provide a valid filename for writing the results");
      return;
    }
    const std::string folder = Trim(selDirectory->text().toStdString());
    if (folder.empty() || !DirExists(folder)) {
      Dialogs().ShowMessage("Please provide a valid directory for writing the results");
      return;
    }
    // The fields are trimmed before CanCloseWithOk, because OutputFile reads them again there and
    // later in ResultKind: " out.csv " is checked and returned as "out.csv".
    selFilename->setText(selFilename->text().trimmed());
    selDirectory->setText(selDirectory->text().trimmed());
  }
  if (!CanCloseWithOk()) return;
  FChoices.BuildList();
  // Settings are written on this path alone, so a cancelled dialog leaves the stored ones
  // untouched.
  StoreSettings();
  accept();
}

void TWriteOutputDlg::closeEvent(QCloseEvent* Event) {
  FChoices.BuildList();
  QDialog::closeEvent(Event);
}

// The keys must match those the constructor reads. The format and the sites choice are not among
// them.
void TWriteOutputDlg::StoreSettings() {
  FStorage->WriteBool("SaveToDisk", SaveToDiskRadioBtn->isChecked());
  FStorage->WriteString("Directory", selDirectory->text().toStdString());
  FStorage->WriteString("FileName", selFilename->text().toStdString());
  FStorage->Save();
}

// FileName is assigned in just two cases, a displayed workbook kind or a save kind; otherwise the
// caller's string is left alone. Call it after the dialog has closed, as it depends on result().
TExportType TWriteOutputDlg::ResultKind(std::string& FileName) const {
  if (result() != QDialog::Accepted) return EXnone;
  const TExportType kind = FChoices.ChosenKind(SaveToDiskRadioBtn->isChecked());
  if (kind == EXnone)
    throw EZovaError("Prompt user for output format returned EXNone, rather than a valid result type.");
  if (IsDisplayedWorkbookKind(kind))
    FileName = GetSaveLocation(kind);
  else if (IsSaveKind(kind))
    FileName = OutputFile();
  return kind;
}

void TWriteOutputDlg::FilePickBtnClick() {
  const QString ext = ToQString(FChoices.DefaultExtension());
  TCommandDialog<QFileDialog> dlg(this, QStringLiteral("Please specify a file to save to"));
  dlg->setAcceptMode(QFileDialog::AcceptSave);
  // The overwrite question is left to CanCloseWithOk; otherwise the user would be asked once here
  // and again at OK.
  dlg->setOption(QFileDialog::DontConfirmOverwrite);
  dlg->setDefaultSuffix(ext);
  dlg->setDirectory(QDir::currentPath());
  const std::string name = Trim(selFilename->text().toStdString());
  const std::string folder = Trim(selDirectory->text().toStdString());
  if (!name.empty() || !folder.empty()) {
    // A folder that does not exist is ignored and the picker opens in the current directory set
    // above.
    if (DirExists(folder)) dlg->setDirectory(ToQString(folder));
    dlg->selectFile(ToQString(name));
    const std::string e = ExtractFileExt(name);
    // The extension carries its dot, so the name "out.csv" gives the filter ".csv files (*.csv)"
    // followed by all files. A name without an extension leaves the picker's filters alone.
    if (!e.empty()) dlg->setNameFilters({ToQString(e + " files (*" + e + ")"), QStringLiteral("All files (*.*)")});
  } else {
    dlg->selectFile(QStringLiteral("Result.") + ext);
  }
  if (!dlg.Answered() || dlg->selectedFiles().isEmpty()) return;
  const std::string chosen = dlg->selectedFiles().first().toStdString();
  selDirectory->setText(ToQString(ExtractFilePath(chosen)));
  selFilename->setText(ToQString(ExtractFileName(chosen)));
  // The two setText calls do not emit textEdited, so marks from the previous path would stay
  // without this call.
  CheckFileFields();
}

void TWriteOutputDlg::HelpActionExecute() { ShowHelpPage(HelpContext); }

// The QPointer turns null when the dialog is destroyed, so a later call makes a new one instead of
// returning a dead object. The dialog has no owner; aboutToQuit schedules its deletion. As the
// same object serves each prompt, allowed kinds and field texts carry over.
TWriteOutputDlg& WriteOutputDlg() {
  static QPointer<TWriteOutputDlg> dlg;
  if (!dlg) {
    dlg = new TWriteOutputDlg(nullptr);
    if (qApp) QObject::connect(qApp, &QCoreApplication::aboutToQuit, dlg, &QObject::deleteLater);
  }
  return *dlg;
}

namespace {

// A please-wait window is modal too, but takes no answer: its work may be
// the one asking.
bool AnsweringDialog() {
  const QWidget* modal = QApplication::activeModalWidget();
  // With no modal widget the cast of null is null, so the answer is false. A modal widget that is
  // not a QDialog does not count either.
  return qobject_cast<const QDialog*>(modal) && modal->objectName() != QLatin1String("PleaseWaitDlg");
}

// A run that ends while the user answers another dialog (another analysis's
// options, a refusal box, the question whether to close the program) asks
// once that dialog is answered: opened over it, this dialog hid it and took
// its input until answered itself.
void WaitForOpenDialogs() {
  if (!AnsweringDialog()) return;
  // Events keep being handled while this loop runs, so other program work can happen before the
  // caller continues. The timer looks every 50 ms whether the other dialog has gone; the
  // connection to aboutToQuit ends the wait when the program closes first.
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&loop] {
    if (!AnsweringDialog()) loop.quit();
  });
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
  poll.start(50);
  loop.exec();
}

}  // namespace

TExportType PromptUserWriteOutput(std::string& FileName, bool HideSites, TExportType DefaultType) {
  // The wait comes before the dialog is fetched and filled, because events handled meanwhile could
  // change or delete it.
  WaitForOpenDialogs();
  TWriteOutputDlg* dlg = &WriteOutputDlg();
  dlg->PrepareToPrompt(FileName, HideSites, DefaultType);
  // Gone while it waited (the program ends): nothing chosen.
  if (!RunCommandDialog(dlg)) return EXnone;
  return dlg->ResultKind(FileName);
}

namespace {

// Shared by both save prompts. WithDefault decides whether DefaultName is used at all and which
// overwrite question is asked.
std::string AskSaveLocation(const std::string& DefaultName, const TStringList* Filters, bool WithDefault) {
  // Through the program's file dialogs, so that tests can answer them.
  TFileDialogOptions options;
  options.Title = "Please specify a file to save to";
  options.InitialDir = QDir::currentPath().toStdString();
  if (WithDefault) {
    // The prompt starts in the default file's folder only if that file exists; otherwise it starts
    // in the current directory, still with DefaultName proposed.
    if (FileExistsNotDir(DefaultName)) options.InitialDir = ExtractFilePath(DefaultName);
    options.FileName = DefaultName;
  }
  if (Filters)
    for (int32_t i = 0; i < Filters->Count(); ++i) {
      // Joins the entries with bars: the lines "CSV files=*.csv" and "All files=*.*" become "CSV
      // files|*.csv|All files|*.*". With null Filters the string stays empty.
      if (!options.Filter.empty()) options.Filter += '|';
      options.Filter += Trim(Filters->Names(i)) + '|' + Trim(Filters->ValueFromIndex(i));
    }
  const std::string question = WithDefault ? "The specified file already exists. Shall we overwrite it?"
                                           : "That file exists. Shall we overwrite it?";
  return ConfirmSaveLocation([&] { return FileDialogs().SaveFileName(options); }, question);
}

}  // namespace

// The empty default name is never read, because WithDefault is false.
std::string AskUserForFileSaveLocation(const TStringList* Filters) { return AskSaveLocation({}, Filters, false); }

std::string AskUserForFileSaveLocation(const std::string& DefaultName, const TStringList* Filters) {
  return AskSaveLocation(DefaultName, Filters, true);
}

}  // namespace zova
