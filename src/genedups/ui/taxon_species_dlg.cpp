/*
 * Keeps two parallel lists, the taxa and their species, and shows them in a two-column grid.
 * Typing in the species column writes straight into the species list, while import, paste, copy
 * and cleaning change the list first and then refill the grid from it. Cleaning runs in a child
 * window that reports back through three callbacks, against a snapshot taken before it opens, so
 * its changes can be undone. LoadTaxaNames has to come first, since it gives both lists the same
 * length, which the row numbers used everywhere else rely on.
 */
#include "genedups/ui/taxon_species_dlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <fstream>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/string_list.h"
#include "explorers/ui/taxon_dialogs.h"
#include "genedups/taxon_species.h"
#include "platform/replace_file.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/help_key.h"

namespace zova {

namespace {
// QString reads a std::string as UTF-8 and toStdString writes UTF-8 back, so names with accents
// survive the way to the grid and back.
QString Q(const std::string& S) { return QString::fromStdString(S); }
}  // namespace

TSpeciesMapDlg::TSpeciesMapDlg(QWidget* Owner) : QDialog(Owner) {
  setWindowTitle("Gene to Species Mapping");
  SetHelpPage(this, 0, "Gene_Duplication_Wizard.htm#gene-to-species-mapping");
  setModal(true);
  // Plain text: the messages hold taxon names and search terms.
  ShowMessage = [this](const QString& Msg) {
    TCommandDialog<QMessageBox> box(QMessageBox::Information, windowTitle(), Msg, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    // A message has no answer; a caller that goes on after it looks whether
    // this dialog is still there.
    static_cast<void>(box.Run());
  };
  Confirm = [this](const QString& Msg) {
    TCommandDialog<QMessageBox> box(QMessageBox::Question, windowTitle(), Msg, QMessageBox::Yes | QMessageBox::No,
                                    this);
    box->setTextFormat(Qt::PlainText);
    return box.Answered(QMessageBox::Yes);
  };
  auto* Layout = new QVBoxLayout(this);
  FNotice = new QLabel(this);
  FNotice->setWordWrap(true);
  FNotice->setVisible(false);
  FGrid = new QTableWidget(0, 2, this);
  FGrid->setHorizontalHeaderLabels({"Gene Name", "Species Name"});
  FGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Filling the grid raises this signal as well as typing does, so FFilling mutes it during a
  // refill. Column 0 holds the gene and is never written back; the row check keeps the index
  // inside the species list.
  connect(FGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* Item) {
    if (FFilling || Item->column() != 1 || Item->row() >= int(FSpecies.size())) return;
    FSpecies[Item->row()] = Item->text().toStdString();
  });
  // The main layout must exist by now, because BuildActions adds the two tool bars to it. Calling
  // it before the notice and the grid are added is what puts the bars on top.
  BuildActions();
  FCleanDlg = new TCleanSpNamesDlg(this);
  // The window does not block the grid, and every Apply reads the selection anew, so the user can
  // clean one group of rows, select another and apply again.
  FCleanDlg->setModal(false);
  FCleanDlg->OnApply = [this](TCleanSpNamesDlg* Sender) { ApplySpeciesNamesFilters(Sender); };
  FCleanDlg->OnRevert = [this](TCleanSpNamesDlg*) { RevertSpeciesNamesFilters(); };
  FCleanDlg->OnDone = [this](TCleanSpNamesDlg*) { FinishedWithSpeciesNamesFilters(); };
  Layout->addWidget(FNotice);
  Layout->addWidget(FGrid, 1);
  auto* Bottom = new QHBoxLayout;
  auto* SaveButton = new QPushButton("Save", this);
  auto* CancelButton = new QPushButton("Cancel", this);
  connect(SaveButton, &QPushButton::clicked, this, &TSpeciesMapDlg::SaveAndClose);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  Bottom->addStretch();
  Bottom->addWidget(SaveButton);
  Bottom->addWidget(CancelButton);
  Bottom->addStretch();
  Layout->addLayout(Bottom);
  resize(760, 520);
}

void TSpeciesMapDlg::BuildActions() {
  auto* Bar = new QToolBar(this);
  // The action is added to the dialog itself as well as being returned for a tool bar, so its
  // shortcut works even when no bar shows it. An empty key sequence leaves the action without a
  // shortcut.
  const auto Add = [&](const char* Caption, const char* Hint, QKeySequence Key, auto Slot) {
    auto* A = new QAction(Caption, this);
    A->setToolTip(Hint);
    A->setStatusTip(Hint);
    if (!Key.isEmpty()) A->setShortcut(Key);
    connect(A, &QAction::triggered, this, Slot);
    addAction(A);
    return A;
  };
  Bar->addAction(Add("Import", "Import the taxa to species mapping from a text file", QKeySequence("Ctrl+O"), [this] {
    const QString F = GuardedOpenFileName(this, "Please select a taxa to species mapping file", QDir::currentPath());
    if (!F.isEmpty()) ImportFromFile(F);
  }));
  Bar->addAction(Add("Export", "Export the taxa to species mapping to a text file", QKeySequence("Ctrl+E"), [this] {
    // The file dialog's own overwrite question is switched off because Confirm asks it below;
    // otherwise the user would be asked twice, and the replaceable hook would not be the one
    // deciding.
    const QString F = GuardedSaveFileName(this, "Please specify a file to save to", QDir::currentPath(), {}, nullptr,
                                          QFileDialog::DontConfirmOverwrite);
    if (F.isEmpty()) return;
    if (QFileInfo::exists(F) && !Confirm("That file already exists. Are you sure you want to over write it?")) return;
    ExportToFile(F);
  }));
  Bar->addSeparator();
  Bar->addAction(
      Add("Copy", "Copy selected items to the clip board", QKeySequence("Ctrl+C"), [this] { CopySelection(); }));
  Bar->addAction(Add("Paste", "Paste selected to the grid", QKeySequence("Ctrl+V"), [this] { PasteIntoSelection(); }));
  Bar->addAction(Add("Select All", "Select all text", QKeySequence("Ctrl+A"), [this] { FGrid->selectAll(); }));
  Bar->addAction(Add("Selected Taxa", "Copy selected taxa to the right", QKeySequence("Ctrl+Alt+S"),
                     [this] { CopyTaxaToSpecies(false); }));
  Bar->addAction(Add("All Taxa", "Copy all taxa names to the right", QKeySequence("Ctrl+Alt+A"),
                     [this] { CopyTaxaToSpecies(true); }));
  Bar->addAction(Add("C&lean Species Names...", "Remove unwanted tokens/characters from species names", {},
                     [this] { CleanSpeciesNames(); }));
  // The returned action is dropped on purpose of no bar: it serves Ctrl+S only, and the Save
  // button at the bottom runs the same method.
  Add("&Save...", "Save the taxa to species mapping", QKeySequence("Ctrl+S"), [this] { SaveAndClose(); });
  // The search gets its own row so the tool bar never folds it away.
  auto* SearchBar = new QToolBar(this);
  FSearchEdit = new QLineEdit(this);
  FSearchEdit->setPlaceholderText("Find");
  FSearchEdit->setMinimumWidth(200);
  SearchBar->addWidget(FSearchEdit);
  SearchBar->addAction(Add("Search Up", "Search keyword up", QKeySequence("Ctrl+Alt+F"), [this] { Search(false); }));
  SearchBar->addAction(Add("Search Down", "Search keyword down", QKeySequence("Ctrl+F"), [this] { Search(true); }));
  connect(FSearchEdit, &QLineEdit::returnPressed, this, [this] { Search(true); });
  static_cast<QVBoxLayout*>(layout())->addWidget(Bar);
  static_cast<QVBoxLayout*>(layout())->addWidget(SearchBar);
}

void TSpeciesMapDlg::LoadTaxaNames(const std::vector<std::string>& Names) {
  FTaxa = Names;
  // One blank per taxon, set before the saved map is applied, so genes that the map does not name
  // stay blank and SaveAndClose can find them.
  FSpecies.assign(Names.size(), std::string());
  FResults.clear();
  FCurrentResult = -1;
  FNotice->setVisible(false);
  // The saved map only helps: a missing or unreadable one leaves the species empty.
  try {
    const TSavedSpeciesMap Saved = LoadSavedSpeciesMap();
    ApplySavedSpeciesMap(Saved, FTaxa, FSpecies);
    const std::string Note = RepeatedGenesMessage(Saved);
    FNotice->setText(Q(Note));
    FNotice->setVisible(!Note.empty());
  } catch (const std::exception&) {
  }
  RefreshGrid();
  // Needs the rows that RefreshGrid has just made; with no taxa there is no cell to go to.
  if (!FTaxa.empty()) FGrid->setCurrentCell(0, 1);  // ready to type the first species
}

QString TSpeciesMapDlg::Notice() const { return FNotice->text(); }

const std::vector<std::string>& TSpeciesMapDlg::BuildMapList() {
  // The result is a reference to the kept list, and export and save rebuild that same list, so a
  // caller who needs the lines for longer should copy them.
  FMapList = BuildSpeciesMapLines(FTaxa, FSpecies);
  return FMapList;
}

void TSpeciesMapDlg::RefreshGrid() {
  // New items replace the old ones, which the grid deletes, so no item pointer may be kept across
  // a refresh. The gene items lack the editable flag and are drawn in the disabled text colour;
  // the species items keep the default flags and can be edited.
  FFilling = true;
  FGrid->setRowCount(int(FTaxa.size()));
  for (int R = 0; R < int(FTaxa.size()); ++R) {
    auto* Gene = new QTableWidgetItem(Q(FTaxa[R]));
    Gene->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    Gene->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    FGrid->setItem(R, 0, Gene);
    FGrid->setItem(R, 1, new QTableWidgetItem(Q(FSpecies[R])));
  }
  FFilling = false;
}

// Gives one span around everything selected: rows 2 to 3 and 6 to 7 give First 2 and Last 7, with
// the gap included. Without a selection the current row serves as both ends, and without a current
// row both stay -1.
void TSpeciesMapDlg::SelectedRows(int32_t& First, int32_t& Last) const {
  First = -1;
  Last = -1;
  for (const auto& Range : FGrid->selectedRanges()) {
    if (First < 0 || Range.topRow() < First) First = Range.topRow();
    Last = std::max(Last, Range.bottomRow());
  }
  if (First < 0 && FGrid->currentRow() >= 0) First = Last = FGrid->currentRow();
}

// Unlike SelectedRows this leaves gaps out and does not fall back on the current row, so an empty
// answer means that nothing is selected. The rows come range by range and are not sorted.
std::vector<int32_t> TSpeciesMapDlg::SelectedRowList() const {
  std::vector<int32_t> Rows;
  for (const auto& Range : FGrid->selectedRanges())
    for (int R = Range.topRow(); R <= Range.bottomRow(); ++R) Rows.push_back(R);
  return Rows;
}

void TSpeciesMapDlg::ImportFromFile(const QString& Path) {
  // The message may outlast this dialog (its window closed meanwhile).
  const QPointer<TSpeciesMapDlg> self(this);
  try {
    const TSpeciesMapImportResult R = ImportSpeciesMap(LoadFileContents(Path.toStdString()), FTaxa, FSpecies);
    // Reached only when the file was read and imported without an exception, so a failed import
    // does not change the directory.
    SwitchDirectory(ExtractFilePath(Path.toStdString()));
    const std::string Msg = ImportAnomaliesMessage(R);
    if (!Msg.empty()) ShowMessage(Q(Msg));
  } catch (const std::exception& E) {
    ShowMessage(Q("Oh no! An error occurred: " + UserErrorText(E)));
  }
  if (!self) return;
  // Runs after a failed import too, so the grid shows whatever the species list now holds.
  RefreshGrid();
}

void TSpeciesMapDlg::ExportToFile(const QString& Path) {
  // Blank species are not checked here as they are in SaveAndClose, so a half-finished mapping can
  // be exported and completed later.
  std::string Error;
  if (!ReplaceFileText(Path.toStdString(), SpeciesMapLinesToText(BuildMapList()), Error))
    ShowMessage(QString::fromStdString(Error));
}

void TSpeciesMapDlg::SaveAndClose() {
  const int32_t Blank = FirstTaxonWithoutSpecies(FSpecies, int32_t(FTaxa.size()));
  if (Blank >= 0) {
    // The cursor goes to the first blank before the message appears, so the user can type there at
    // once and nothing of the dialog is used after the message.
    FGrid->setCurrentCell(Blank, 1);
    FGrid->setFocus();
    ShowMessage("All taxa require a species name");
    return;
  }
  // The saved map helps the next run only: a failed save must not stop this one.
  try {
    SaveSpeciesMap(BuildMapList());
  } catch (const std::exception&) {
  }
  accept();
}

void TSpeciesMapDlg::CopySelection() {
  const auto Ranges = FGrid->selectedRanges();
  if (Ranges.isEmpty()) return;
  // One rectangular block is copied, the first selected. Its column bounds decide whether genes,
  // species or both are taken.
  const auto& R = Ranges.front();
  QApplication::clipboard()->setText(
      Q(CopySpeciesMapText(FTaxa, FSpecies, R.topRow(), R.bottomRow(), R.leftColumn(), R.rightColumn())));
}

void TSpeciesMapDlg::PasteIntoSelection() {
  int32_t First, Last;
  SelectedRows(First, Last);
  if (First < 0) return;
  // The column of the current cell decides, not the selection: with the cursor on a gene name
  // nothing is pasted, even if species cells are selected too.
  if (FGrid->currentColumn() == 0) {
    ShowMessage("Taxa names cannot be edited here");
    return;
  }
  PasteSpeciesText(QApplication::clipboard()->text().toStdString(), First, Last, FSpecies);
  RefreshGrid();
}

void TSpeciesMapDlg::CopyTaxaToSpecies(bool All) {
  std::vector<int32_t> Rows;
  if (All) {
    for (int32_t I = 0; I < int32_t(FTaxa.size()); ++I) Rows.push_back(I);
  } else {
    Rows = SelectedRowList();
  }
  // Counted before anything is written, so a refusal leaves the list untouched. A count of zero
  // goes ahead without a question.
  const int32_t Over = SpeciesOverwrittenCount(FSpecies, Rows);
  if (Over > 0 && !Confirm(QString::number(Over) + " species name(s) will be overwritten. Is this ok?")) return;
  for (int32_t R : Rows)
    if (R < int32_t(FTaxa.size())) FSpecies[R] = FTaxa[R];
  RefreshGrid();
}

void TSpeciesMapDlg::Search(bool Down) {
  const std::string Text = FSearchEdit->text().trimmed().toStdString();
  if (Text.empty()) return;
  // QString lowers letters beyond ASCII too. Text keeps the user's own spelling for the message.
  const std::string Term = QString::fromStdString(Text).toLower().toStdString();
  // The hits are collected once for a term, and repeated searches only step through them. The
  // position -1 stands for no hit visited yet.
  if (Term != FSearchTerm) {
    FSearchTerm = Term;
    FCurrentResult = -1;
    FResults = BuildSpeciesMapSearchResults(FTaxa, FSpecies, Term);
  }
  if (FResults.empty()) {
    const QPointer<TSpeciesMapDlg> self(this);
    ShowMessage(Q("The search term '" + Text + "' was not found"));
    if (!self) return;
    FSearchTerm.clear();  // species may change before the next search
    return;
  }
  // The empty list has been dealt with above, so there is at least one hit to index.
  FCurrentResult = NextSearchResult(FCurrentResult, int32_t(FResults.size()), Down);
  const auto& Hit = FResults[FCurrentResult];
  FGrid->setCurrentCell(Hit.Row, Hit.Col);
}

std::vector<int32_t> TSpeciesMapDlg::AllRows() const {
  std::vector<int32_t> Rows(FTaxa.size());
  for (size_t I = 0; I < Rows.size(); ++I) Rows[I] = int32_t(I);
  return Rows;
}

void TSpeciesMapDlg::CleanSpeciesNames() {
  // The two questions treat No differently. With nothing selected, No gives up; with 4 of 10 rows
  // selected, No widens the selection to all 10. The answer is not stored but lives on as the
  // grid's selection, which ApplySpeciesNamesFilters reads.
  const std::vector<int32_t> Rows = SelectedRowList();
  if (Rows.empty()) {
    if (!Confirm("Nothing is selected. Edit all species names?")) return;
    FGrid->selectAll();
  } else if (Rows.size() < FTaxa.size() && !Confirm("Edit species names only for selected rows?")) {
    FGrid->selectAll();  // No: all rows
  }
  // The snapshot has to be taken before the window can apply a filter, or Revert would bring back
  // names that are already cleaned.
  FSavedSpecies = FSpecies;
  FNamesModified = false;
  FCleanDlg->move(pos() + QPoint(20, 20));
  FCleanDlg->show();
}

void TSpeciesMapDlg::ApplySpeciesNamesFilters(TCleanSpNamesDlg* Sender) {
  std::vector<int32_t> Rows = SelectedRowList();
  if (Rows.empty()) {
    if (!Confirm("Nothing selected. Apply filter(s) to all rows?")) return;
    Rows = AllRows();
  }
  TStringList Names;
  Names.AddStrings(FSpecies);
  // The flag is only raised here: an Apply that changes nothing must not hide the changes of an
  // earlier one from the closing question.
  if (ApplyCleanSpNames(Sender->Choices(), Names, Rows)) FNamesModified = true;
  for (int32_t I = 0; I < Names.Count() && I < int32_t(FSpecies.size()); ++I) FSpecies[I] = Names[I];
  RefreshGrid();
}

void TSpeciesMapDlg::RevertSpeciesNamesFilters() {
  // A snapshot of another length belongs to another list of taxa, and restoring it would break the
  // pairing of rows.
  if (FSavedSpecies.size() == FSpecies.size()) FSpecies = FSavedSpecies;
  FNamesModified = false;
  RefreshGrid();
}

void TSpeciesMapDlg::FinishedWithSpeciesNamesFilters() {
  // Saving here means keeping the names in this dialog; no file is written. Yes moves the snapshot
  // up to the cleaned names, No puts the old ones back, and without changes nothing is asked.
  if (FNamesModified) {
    if (Confirm("One or more species names have been modified. Save these changes?"))
      FSavedSpecies = FSpecies;
    else
      RevertSpeciesNamesFilters();
  }
  FNamesModified = false;
  FCleanDlg->hide();
}

}  // namespace zova
