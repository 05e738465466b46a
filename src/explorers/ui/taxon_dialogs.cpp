/*
 * Builds four dialogs for taxon and species names: a text search in the tree, an outgroup and
 * ingroup picker, a group name editor and a filter form for cleaning species names. The
 * constructors lay out the widgets and wire buttons and shortcuts to the methods below, while
 * searching, moving names, parsing a file and checking the filters are handed to FState or to free
 * functions. In the picker the two list boxes hold the working state, and its public vectors are
 * copied from them after a change. The cleaning form changes no names itself but calls OnApply,
 * OnRevert and OnDone, and it keeps its settings from one instance to the next through
 * TFormProperties.
 */
#include "explorers/ui/taxon_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "common/error_handling.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "editor/editor_rules.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"
#include "platform_qt/stay_in_front.h"

namespace zova {

namespace {

// The action is added to the dialog as well as owned by it, because a QAction's shortcut works
// only once the action belongs to a widget. Without addAction the key would be dead, since Button
// makes a plain push button that knows nothing of the shortcut. An ampersand in the caption
// becomes the button's Alt key.
QAction* DialogAction(QDialog* Owner, const char* Name, const char* Caption, const QKeySequence& Key) {
  auto* a = new QAction(QString::fromUtf8(Caption), Owner);
  a->setObjectName(QString::fromLatin1(Name));
  a->setShortcut(Key);
  Owner->addAction(a);
  return a;
}

// Click and shortcut both end in the action's triggered signal, so a handler is connected once, to
// the action. The caption is copied here a single time: a later change of the action's text or
// enabled state doesn't reach the button.
QPushButton* Button(QWidget* Parent, QAction* Action) {
  auto* b = new QPushButton(Action->text(), Parent);
  b->setMinimumSize(90, 30);
  QObject::connect(b, &QPushButton::clicked, Action, &QAction::trigger);
  return b;
}

// Reads the names in row order, so an index into the result is also a row of the box.
// MoveToOutgroup and MoveToIngroup rely on this when they pair the names with SelectedRows.
std::vector<std::string> BoxNames(const QListWidget* Box) {
  std::vector<std::string> names;
  for (int i = 0; i < Box->count(); ++i) names.push_back(Box->item(i)->text().toStdString());
  return names;
}

// Walks the rows instead of asking for selectedItems, whose order Qt doesn't promise, so the
// result is ascending and free of duplicates. With rows 2 and 0 of three picked in that order it
// gives {0, 2}; with no selection it is empty.
std::vector<int32_t> SelectedRows(const QListWidget* Box) {
  std::vector<int32_t> rows;
  for (int i = 0; i < Box->count(); ++i)
    if (Box->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

}  // namespace

// ---- Find ----

TFindDlg::TFindDlg(QWidget* Owner) : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // The window flags ask for a title bar without a close button, which leaves the Cancel action as
  // the offered way out, and that action also resets the search.
  setObjectName(QStringLiteral("FindDlg"));
  setWindowTitle(ToQString(TFindDlgState::CaptionFor(false)));
  SetHelpPage(this, 0, "TreeExplorer_HC_files%2FTree_Explorer.htm#find-taxon-name");
  // Not modal, so the tree can still be used while the dialog is open and F3 steps on from one
  // match to the next.
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Search For:"), this));
  TaxaNameEdit = new QLineEdit(this);
  TaxaNameEdit->setObjectName(QStringLiteral("TaxaNameEdit"));
  layout->addWidget(TaxaNameEdit);
  ContainsBtn = new QRadioButton(QStringLiteral("Contains ..."), this);
  StartsWithBtn = new QRadioButton(QStringLiteral("Starts with ..."), this);
  ContainsBtn->setChecked(true);
  layout->addWidget(ContainsBtn);
  layout->addWidget(StartsWithBtn);
  ResultsInfoLabel = new QLabel(this);
  ResultsInfoLabel->setObjectName(QStringLiteral("ResultsInfoLabel"));
  QFont bold = ResultsInfoLabel->font();
  bold.setBold(true);
  ResultsInfoLabel->setFont(bold);
  // The colour is taken from the palette by role, so it follows the user's theme instead of being
  // fixed.
  ResultsInfoLabel->setStyleSheet(QStringLiteral("color: palette(highlight)"));
  layout->addWidget(ResultsInfoLabel);
  CancelAction = DialogAction(this, "CancelAction", "Cancel", QKeySequence(Qt::Key_Escape));
  NextAction = DialogAction(this, "NextAction", "Next", QKeySequence(Qt::Key_F3));
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(Button(this, CancelAction));
  buttons->addWidget(Button(this, NextAction));
  layout->addLayout(buttons);
  connect(NextAction, &QAction::triggered, this, [this] { Search(TaxaNameEdit->text().toStdString()); });
  // The empty search runs before the window closes, so Cancel leaves the search state as an
  // emptied box would. Closing alone would keep the last query in FState.
  connect(CancelAction, &QAction::triggered, this, [this] {
    Search("");
    close();
  });
  // textChanged fires for text set by code as well as for typing. The old result is cleared first
  // because it belongs to the previous query, and it must come before Search, which writes the
  // label again. Typing alone starts no search; only emptying the box does, with the empty query.
  connect(TaxaNameEdit, &QLineEdit::textChanged, this, [this](const QString& Text) {
    ResultsInfoLabel->clear();
    FState.QueryEdited(Text.toStdString());
    if (Text.isEmpty()) Search("");
  });
}

// FState returns a caption only when the title has to change; without one the window keeps the
// title it has.
void TFindDlg::SetIsNodeSearch(bool Value) {
  if (auto caption = FState.SetIsNodeSearch(Value)) setWindowTitle(ToQString(*caption));
}

// The one path to the state's search, used by Next, Cancel and an emptied box. The mode is read
// from ContainsBtn at the time of the call, so switching the radio button takes effect at the next
// search. The two buttons exclude each other as siblings, so "not contains" means "starts with".
void TFindDlg::Search(const std::string& Query) {
  ResultsInfoLabel->setText(ToQString(FState.Search(TreeControl, Query, ContainsBtn->isChecked())));
}

// The dialog can be closed and shown again without being rebuilt, so the focus is put into the
// search box on each show and not in the constructor.
void TFindDlg::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  TaxaNameEdit->setFocus();
}

// ---- Outgroup picker ----

TSelectOutgroupTaxaDlg::TSelectOutgroupTaxaDlg(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("SelectOutgroupTaxaDlg"));
  setWindowTitle(QStringLiteral("Select Outgroup Taxa"));
  SetHelpPage(this, SelectOutgroupHelpContext);
  auto* layout = new QVBoxLayout(this);
  auto* body = new QHBoxLayout();
  auto* left = new QVBoxLayout();
  left->addWidget(new QLabel(QStringLiteral("Outgroup Taxa"), this));
  OutgroupListBox = new QListWidget(this);
  OutgroupListBox->setObjectName(QStringLiteral("OutgroupListBox"));
  OutgroupListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  left->addWidget(OutgroupListBox, 1);
  // Both list columns get stretch 1 and the button column gets none, so extra width is shared
  // equally by the two lists.
  body->addLayout(left, 1);
  auto* middle = new QVBoxLayout();
  middle->addStretch(1);
  // The arrows point at the box that receives the names: the outgroup is the left column, so
  // moving into it is the left arrow. Swapping the columns means swapping the arrows too.
  ToOutgroupBtn = new QPushButton(QStringLiteral("\u2190"), this);
  ToOutgroupBtn->setObjectName(QStringLiteral("ToOutgroupBtn"));
  ToIngroupBtn = new QPushButton(QStringLiteral("\u2192"), this);
  ToIngroupBtn->setObjectName(QStringLiteral("ToIngroupBtn"));
  middle->addWidget(ToOutgroupBtn);
  middle->addWidget(ToIngroupBtn);
  middle->addStretch(1);
  body->addLayout(middle);
  auto* right = new QVBoxLayout();
  right->addWidget(new QLabel(QStringLiteral("Ingroup Taxa"), this));
  IngroupListBox = new QListWidget(this);
  IngroupListBox->setObjectName(QStringLiteral("IngroupListBox"));
  IngroupListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
  right->addWidget(IngroupListBox, 1);
  body->addLayout(right, 1);
  layout->addLayout(body, 1);
  // The empty braces give a key sequence without a key, so importing has no shortcut of its own,
  // only the button and its Alt key.
  ImportAction = DialogAction(this, "ImportAction", "&Import OutGroup", {});
  CancelAction = DialogAction(this, "CancelAction", "Cancel", QKeySequence(Qt::Key_Escape));
  SaveAction = DialogAction(this, "SaveAction", "Save", QKeySequence(Qt::CTRL | Qt::Key_S));
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  for (QAction* a : {ImportAction, CancelAction, SaveAction}) buttons->addWidget(Button(this, a));
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(ToOutgroupBtn, &QPushButton::clicked, this, [this] { MoveToOutgroup(); });
  connect(ToIngroupBtn, &QPushButton::clicked, this, [this] { MoveToIngroup(); });
  connect(IngroupListBox, &QListWidget::itemDoubleClicked, this, [this] { MoveToOutgroup(); });
  connect(OutgroupListBox, &QListWidget::itemDoubleClicked, this, [this] { MoveToIngroup(); });
  connect(ImportAction, &QAction::triggered, this, [this] { ImportOutgroup(); });
  // Save and Cancel only end the dialog with a result. The vectors already follow the boxes after
  // each move, so the opener has to look at that result to tell a saved choice from a cancelled
  // one.
  connect(SaveAction, &QAction::triggered, this, &QDialog::accept);
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  TFormProperties props("TSelectOutgroupTaxaDlg");
  FImportDir = props.Value(QStringLiteral("OpenDialog.InitialDir")).toString().toStdString();
  resize(520, 400);
}

// Replaces the whole content, which also drops the selection, so nothing is selected in either box
// after a move or an import.
void TSelectOutgroupTaxaDlg::Fill(QListWidget* Box, const std::vector<std::string>& Names) {
  Box->clear();
  for (const std::string& n : Names) Box->addItem(ToQString(n));
}

// A null pointer stands for an empty list. The names are copied, so the caller's vectors need not
// outlive the call and are not changed by the dialog.
void TSelectOutgroupTaxaDlg::SetTaxaGroups(const std::vector<std::string>* Ingroup,
                                           const std::vector<std::string>* Outgroup) {
  IngroupTaxa = Ingroup ? *Ingroup : std::vector<std::string>{};
  OutgroupTaxa = Outgroup ? *Outgroup : std::vector<std::string>{};
  Fill(IngroupListBox, IngroupTaxa);
  Fill(OutgroupListBox, OutgroupTaxa);
}

// Brings the public vectors in line with the boxes. Code that changes a box has to call this
// afterwards, or readers of IngroupTaxa and OutgroupTaxa get the names from before the change.
void TSelectOutgroupTaxaDlg::CopyFromBoxes() {
  IngroupTaxa = BoxNames(IngroupListBox);
  OutgroupTaxa = BoxNames(OutgroupListBox);
}

// Works on copies of both boxes and writes both back, since a name leaving one list has to turn up
// in the other. For ingroup A, B, C with A and C selected, MoveSelectedNames gets the rows {0, 2}.
// The button and a double click in the ingroup box both come here.
void TSelectOutgroupTaxaDlg::MoveToOutgroup() {
  std::vector<std::string> in = BoxNames(IngroupListBox), out = BoxNames(OutgroupListBox);
  MoveSelectedNames(in, out, SelectedRows(IngroupListBox));
  Fill(IngroupListBox, in);
  Fill(OutgroupListBox, out);
  CopyFromBoxes();
}

// The mirror of MoveToOutgroup: the source list and the selected rows must come from the same box,
// here the outgroup.
void TSelectOutgroupTaxaDlg::MoveToIngroup() {
  std::vector<std::string> in = BoxNames(IngroupListBox), out = BoxNames(OutgroupListBox);
  MoveSelectedNames(out, in, SelectedRows(OutgroupListBox));
  Fill(IngroupListBox, in);
  Fill(OutgroupListBox, out);
  CopyFromBoxes();
}

void TSelectOutgroupTaxaDlg::ImportOutgroup() {
  TFileDialogOptions options;
  options.Title = "Import OutGroup";
  options.Filter = "Text Files|*.txt|All Files|*.*";
  options.InitialDir = QDir::currentPath().toStdString();
  // The file dialog can run its own event loop, during which this dialog may be deleted. The
  // QPointer turns null in that case, so it is tested before any member is touched; an empty file
  // name ends the import too.
  const QPointer<TSelectOutgroupTaxaDlg> self(this);
  const std::string chosen = FileDialogs().OpenFileName(options);
  if (chosen.empty() || !self) return;
  FImportDir = ExtractFilePath(chosen);
  TFormProperties props("TSelectOutgroupTaxaDlg");
  props.SetValue(QStringLiteral("OpenDialog.InitialDir"), ToQString(FImportDir));
  ImportFile(chosen);
}

// Takes the file name directly, so an import can run without the file dialog. Problems arrive in
// two ways, as a returned message for the content of the lines and as an exception, and both are
// shown with the same lead text.
void TSelectOutgroupTaxaDlg::ImportFile(const std::string& FileName) {
  std::vector<std::string> in = BoxNames(IngroupListBox), out = BoxNames(OutgroupListBox);
  try {
    TStringList lines;
    SplitEditorLines(ReadEditorTextFile(FileName), lines);
    if (const auto error = ImportOutgroupLines(lines, in, out))
      Dialogs().ShowMessage("Oh no! An error has occurred: " + *error);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error has occurred: ") + UserErrorText(e));
  }
  // The boxes are refilled after an error as well, with what the two lists hold by then. If
  // reading the file throws, those are still the names taken from the boxes at the start.
  Fill(IngroupListBox, in);
  Fill(OutgroupListBox, out);
  CopyFromBoxes();
}

// ---- Group names editor ----

TGroupNamesEditor::TGroupNamesEditor(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("GroupNamesEditor"));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Group Names Editor"));
  SetHelpPage(this, 0, "TreeExplorer_HC_files%2FTree_Explorer.htm#group-names-editor");
  auto* layout = new QVBoxLayout(this);
  GroupLabel = new QLabel(QStringLiteral("Group Name"), this);
  layout->addWidget(GroupLabel);
  GroupEdit = new QLineEdit(this);
  GroupEdit->setObjectName(QStringLiteral("GroupEdit"));
  layout->addWidget(GroupEdit);
  NamesListBox = new QListWidget(this);
  NamesListBox->setObjectName(QStringLiteral("NamesListBox"));
  layout->addWidget(NamesListBox, 1);
  CancelAction = DialogAction(this, "CancelAction", "&Cancel", QKeySequence(Qt::Key_Escape));
  SaveAction = DialogAction(this, "SaveAction", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S));
  SaveAction->setToolTip(QStringLiteral("Save changes and close this window"));
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(Button(this, CancelAction));
  buttons->addWidget(Button(this, SaveAction));
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(SaveAction, &QAction::triggered, this, &QDialog::accept);
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  // A double click only copies the name into the edit box, where it can still be changed; it
  // doesn't save or close.
  connect(NamesListBox, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* Item) { GroupEdit->setText(Item->text()); });
}

void TGroupNamesEditor::SetGroupNames(const std::vector<std::string>& Names) {
  NamesListBox->clear();
  for (const std::string& n : Names) NamesListBox->addItem(ToQString(n));
}

// Selecting the whole text lets the user type a new name straight over the present one. The list
// of known names is filled separately by SetGroupNames.
void TGroupNamesEditor::SetTaxonGroupName(const std::string& Taxon, const std::string& Group) {
  GroupLabel->setText(ToQString("Group Name for " + Taxon));
  GroupEdit->setText(ToQString(Group));
  GroupEdit->selectAll();
}

// The text is returned as typed, so blanks at its ends and an empty name reach the caller.
std::string TGroupNamesEditor::GetGroupName() const { return GroupEdit->text().toStdString(); }

// ---- Species-name cleaning ----

TCleanSpNamesDlg::TCleanSpNamesDlg(QWidget* Owner) : QDialog(Owner, Qt::Dialog) {
  setObjectName(QStringLiteral("CleanSpNamesDlg"));
  // Its owner is the gene-to-species mapping, whose page explains it.
  SetHelpPage(this, 0, "Gene_Duplication_Wizard.htm#gene-to-species-mapping");
  // Kept in front yet not modal, so the user can see and use the window behind it while trying
  // filters.
  SetStayInFront(*this, true);
  setModal(false);
  setWindowTitle(QStringLiteral("Clean Species Names"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Remove Tokens in Species Names That:"), this));
  auto* grid = new QGridLayout();
  StripNumericTokensCheckbox = new QCheckBox(QStringLiteral("Contain &Numbers"), this);
  StripNonAlphaNumericCheckBox = new QCheckBox(QStringLiteral("Contain Non-&Alphanumeric Characters"), this);
  StripNonAlphaNumericCheckBox->setToolTip(
      QStringLiteral("Remove tokens with any characters that are not alpha-numeric"));
  StripTextCheckBox = new QCheckBox(QStringLiteral("Contain the &Text"), this);
  StripByTextEdit = new QLineEdit(this);
  StripByRegexCheckBox = new QCheckBox(QStringLiteral("Match the Rege&x"), this);
  StripByRegexEdit = new QLineEdit(this);
  MaxTokensCheckbox = new QCheckBox(QStringLiteral("Are Past the First"), this);
  MaxTokensEdit = new QLineEdit(QStringLiteral("2"), this);
  // The validator limits typing to 0 to 9999, but Qt treats an empty box as unfinished input and
  // allows it. The text therefore still needs the check in ValidateForm.
  MaxTokensEdit->setValidator(new QIntValidator(0, 9999, MaxTokensEdit));
  MaxTokensEdit->setAlignment(Qt::AlignCenter);
  MaxTokensEdit->setMaximumWidth(60);
  grid->addWidget(StripNumericTokensCheckbox, 0, 0, 1, 3);
  grid->addWidget(StripNonAlphaNumericCheckBox, 1, 0, 1, 3);
  grid->addWidget(StripTextCheckBox, 2, 0);
  grid->addWidget(StripByTextEdit, 2, 1, 1, 2);
  grid->addWidget(StripByRegexCheckBox, 3, 0);
  grid->addWidget(StripByRegexEdit, 3, 1, 1, 2);
  // This row reads as one sentence across the three grid columns: the check box, the number and
  // the closing label, as in "Are Past the First 2 Tokens".
  grid->addWidget(MaxTokensCheckbox, 4, 0);
  grid->addWidget(MaxTokensEdit, 4, 1);
  grid->addWidget(new QLabel(QStringLiteral("Tokens"), this), 4, 2);
  layout->addLayout(grid);
  layout->addWidget(new QLabel(QStringLiteral("Notes:\n* tokens are delimited by whitespace\n* regex filter uses PCRE "
                                              "(Perl Compatible Regular Expressions)\n* text filter is case-sensitive"),
                               this));
  auto* buttons = new QHBoxLayout();
  ApplyBtn = new QPushButton(QStringLiteral("&Apply"), this);
  ApplyBtn->setToolTip(QStringLiteral("Apply the selected filters"));
  RevertBtn = new QPushButton(QStringLiteral("&Revert"), this);
  RevertBtn->setToolTip(QStringLiteral("Revert all changes"));
  // While one of the edit boxes has the focus, it takes Ctrl+Z for its own text undo, so the
  // shortcut reaches this button only when the focus is elsewhere.
  RevertBtn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  DoneBtn = new QPushButton(QStringLiteral("&Done"), this);
  DoneBtn->setToolTip(QStringLiteral("Close this dialog and do nothing"));
  for (QPushButton* b : {ApplyBtn, RevertBtn, DoneBtn}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyClick(); });
  connect(RevertBtn, &QPushButton::clicked, this, [this] { RevertClick(); });
  connect(DoneBtn, &QPushButton::clicked, this, [this] { DoneClick(); });
  // Restores what the destructor stored, under the same keys; a key renamed in one place alone
  // loses that setting. The defaults apply when nothing is stored: no filter checked, 2 tokens and
  // a window of 420 x 300.
  TFormProperties props("TCleanSpNamesDlg");
  StripNumericTokensCheckbox->setChecked(props.Value(QStringLiteral("Numbers"), false).toBool());
  StripNonAlphaNumericCheckBox->setChecked(props.Value(QStringLiteral("NonAlphaNumeric"), false).toBool());
  StripTextCheckBox->setChecked(props.Value(QStringLiteral("Text"), false).toBool());
  StripByRegexCheckBox->setChecked(props.Value(QStringLiteral("Regex"), false).toBool());
  MaxTokensCheckbox->setChecked(props.Value(QStringLiteral("MaxTokens"), false).toBool());
  StripByTextEdit->setText(props.Value(QStringLiteral("TextValue")).toString());
  StripByRegexEdit->setText(props.Value(QStringLiteral("RegexValue")).toString());
  MaxTokensEdit->setText(props.Value(QStringLiteral("MaxTokensValue"), QStringLiteral("2")).toString());
  resize(props.Value(QStringLiteral("Width"), 420).toInt(), props.Value(QStringLiteral("Height"), 300).toInt());
}

// Saves when the dialog is destroyed, not on Apply or Done, so even settings that were never
// applied come back in the next instance. The child widgets can still be read here because Qt
// deletes them later, in the base class destructor.
TCleanSpNamesDlg::~TCleanSpNamesDlg() {
  TFormProperties props("TCleanSpNamesDlg");
  props.SetValue(QStringLiteral("Numbers"), StripNumericTokensCheckbox->isChecked());
  props.SetValue(QStringLiteral("NonAlphaNumeric"), StripNonAlphaNumericCheckBox->isChecked());
  props.SetValue(QStringLiteral("Text"), StripTextCheckBox->isChecked());
  props.SetValue(QStringLiteral("Regex"), StripByRegexCheckBox->isChecked());
  props.SetValue(QStringLiteral("MaxTokens"), MaxTokensCheckbox->isChecked());
  props.SetValue(QStringLiteral("TextValue"), StripByTextEdit->text());
  props.SetValue(QStringLiteral("RegexValue"), StripByRegexEdit->text());
  props.SetValue(QStringLiteral("MaxTokensValue"), MaxTokensEdit->text());
  props.SetValue(QStringLiteral("Width"), width());
  props.SetValue(QStringLiteral("Height"), height());
}

bool TCleanSpNamesDlg::GetIsNumberFilter() const { return StripNumericTokensCheckbox->isChecked(); }
bool TCleanSpNamesDlg::GetIsNonAlphaNumericFilter() const { return StripNonAlphaNumericCheckBox->isChecked(); }
bool TCleanSpNamesDlg::GetIsTextFilter() const { return StripTextCheckBox->isChecked(); }
bool TCleanSpNamesDlg::GetIsRegexFilter() const { return StripByRegexCheckBox->isChecked(); }
bool TCleanSpNamesDlg::GetIsMaxTokensFilter() const { return MaxTokensCheckbox->isChecked(); }
// Blanks around the text are dropped, so "  sp. " gives "sp.".
std::string TCleanSpNamesDlg::GetTextString() const { return Trim(StripByTextEdit->text().toStdString()); }
std::string TCleanSpNamesDlg::GetRegexString() const { return Trim(StripByRegexEdit->text().toStdString()); }
int32_t TCleanSpNamesDlg::GetMaxTokens() const { return StrToInt(Trim(MaxTokensEdit->text().toStdString())); }

// Gathers the form into a plain record so the check needs no widgets. The token limit goes along
// as text and not as a number, which lets the check report an entry that isn't a number.
TCleanSpNamesChoices TCleanSpNamesDlg::Choices() const {
  TCleanSpNamesChoices c;
  c.NumberFilter = GetIsNumberFilter();
  c.NonAlphaNumericFilter = GetIsNonAlphaNumericFilter();
  c.TextFilter = GetIsTextFilter();
  c.Text = StripByTextEdit->text().toStdString();
  c.RegexFilter = GetIsRegexFilter();
  c.Regex = StripByRegexEdit->text().toStdString();
  c.MaxTokensFilter = GetIsMaxTokensFilter();
  c.MaxTokens = MaxTokensEdit->text().toStdString();
  return c;
}

// Reports the one problem that the check returns, then selects and focuses the box it names so
// that typing replaces the bad entry. A Box value other than Text or Regex falls to the token
// limit. The focus is set after the message, whose window would otherwise take it away.
bool TCleanSpNamesDlg::ValidateForm() {
  const auto problem = ValidateCleanSpNames(Choices());
  if (!problem) return true;
  Dialogs().ShowMessage(problem->Message);
  QLineEdit* box = problem->Box == TCleanSpNamesProblem::TBox::Text    ? StripByTextEdit
                   : problem->Box == TCleanSpNamesProblem::TBox::Regex ? StripByRegexEdit
                                                                       : MaxTokensEdit;
  box->selectAll();
  box->setFocus();
  return false;
}

// The form is checked first, so OnApply sees only choices that passed. Each of the three callbacks
// is tested before the call and may stay unset.
void TCleanSpNamesDlg::ApplyClick() {
  if (ValidateForm() && OnApply) OnApply(this);
}

void TCleanSpNamesDlg::RevertClick() {
  if (OnRevert) OnRevert(this);
}

// Only tells the owner; hiding or closing the window is left to the OnDone handler.
void TCleanSpNamesDlg::DoneClick() {
  if (OnDone) OnDone(this);
}

// Closing the window by its frame runs the same handler as the Done button, so the owner learns of
// both. The handler runs before the base class deals with the event.
void TCleanSpNamesDlg::closeEvent(QCloseEvent* Event) {
  DoneClick();
  QDialog::closeEvent(Event);
}

}  // namespace zova
