/*
 * Runs the two genetic-code windows over one TGeneticCodeChoice, which holds the tables, the
 * ticked row and the highlighted row. The select dialog passes its clicks to that object and then
 * rebuilds its list with Refill, so the list widget holds no state of its own. Adding and editing
 * go through EditLoop, which opens the code-table editor and hands its name and 64 letters to the
 * choice. The editor keeps the table it was given in FCodeTable and the user's changes only in its
 * combo boxes, so LoadLists drops unsaved codon choices. Errors from the commands end in a message
 * box.
 */
#include "explorers/ui/genetic_code_dlg.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/version.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_dialog_buttons.h"
#include "platform_qt/qt_text.h"
#include "results/ui/write_output_dlg.h"

namespace zova {

namespace {

// This order fixes rows, columns and list positions alike. With a = 0, b = 2, c = 3 the codon is
// UAG and its list has index 16 * 0 + 4 * 2 + 3 = 11.
constexpr char CodeBases[] = "UCAG";

// The exception is caught here because the caller is a Qt slot, and an exception must not pass
// through Qt's event loop.
void ShowCodeDialogHelp(int32_t Context) {
  try {
    Dialogs().ShowHelpContext(Context);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("Oh no! An error occurred when initializing the help browser: ") +
                          UserErrorText(e));
  }
}

}  // namespace

// ---- The code-table editor ----

TDefineNewGeneticCodeDlg::TDefineNewGeneticCodeDlg(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("DefineNewGeneticCodeDlg"));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Code Table Editor"));
  SetHelpPage(this, HelpContext);
  auto* layout = new QVBoxLayout(this);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel(QStringLiteral("Name"), this));
  NewTableNameEdit = new QLineEdit(QStringLiteral("New Code Table"), this);
  NewTableNameEdit->setObjectName(QStringLiteral("NewTableNameEdit"));
  nameRow->addWidget(NewTableNameEdit, 1);
  layout->addLayout(nameRow);

  // The codon chart: rows by first and third base, columns by second base.
  auto* chart = new QGridLayout;
  chart->setHorizontalSpacing(6);
  chart->setVerticalSpacing(1);
  chart->addWidget(new QLabel(QStringLiteral("1st Position"), this), 0, 0);
  auto* second = new QLabel(QStringLiteral("2nd Position"), this);
  second->setAlignment(Qt::AlignCenter);
  chart->addWidget(second, 0, 1, 1, 4);
  chart->addWidget(new QLabel(QStringLiteral("3rd Position"), this), 0, 5);
  for (int b = 0; b < 4; ++b) {
    auto* label = new QLabel(QString(QChar::fromLatin1(CodeBases[b])), this);
    label->setAlignment(Qt::AlignCenter);
    chart->addWidget(label, 1, 1 + b);
  }
  // The texts are built once and given to each of the 64 lists, so one index means the same entry
  // in any of them. CodeEditorSelection and CodeTableFromSelection work with these indexes.
  QStringList entries;
  for (const std::string& e : CodeEditorEntries()) entries << ToQString(e);
  for (int a = 0; a < 4; ++a)
    for (int c = 0; c < 4; ++c) {
      // Two heading rows come first, then four blocks of four rows. First base 2 with third base 1
      // lands on row 2 + 8 + 1 = 11.
      const int row = 2 + 4 * a + c;
      // The first-base label spans the four rows of its block, so it is added once, at the block's
      // top row.
      if (c == 0) {
        auto* first = new QLabel(QString(QChar::fromLatin1(CodeBases[a])), this);
        first->setAlignment(Qt::AlignCenter);
        chart->addWidget(first, row, 0, 4, 1);
      }
      chart->addWidget(new QLabel(QString(QChar::fromLatin1(CodeBases[c])), this), row, 5);
      for (int b = 0; b < 4; ++b) {
        auto* cell = new QWidget(this);
        auto* cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->setSpacing(3);
        const QString codon = QString::fromLatin1(std::string{CodeBases[a], CodeBases[b], CodeBases[c]}.c_str());
        cellLayout->addWidget(new QLabel(codon, cell));
        auto* list = new QComboBox(cell);
        list->setObjectName(QStringLiteral("ComboBox%1").arg(CodeEditorListNumber(a, b, c)));
        list->addItems(entries);
        // Nothing is selected until LoadLists runs; addItems alone would leave the first entry
        // showing.
        list->setCurrentIndex(-1);
        // eventFilter needs the focus and key events of each list for its Esc and Enter handling.
        list->installEventFilter(this);
        cellLayout->addWidget(list);
        chart->addWidget(cell, row, 1 + b);
        // The position follows the three bases, not the number in the object name, which comes
        // from CodeEditorListNumber. CodonList, LoadLists and GetCodeTable rely on this order.
        FLists[static_cast<size_t>(16 * a + 4 * b + c)] = list;
      }
    }
  layout->addLayout(chart);

  const TDialogButtons buttons = CreateDialogButtons(this);
  layout->addWidget(buttons.ToolBar, 0, Qt::AlignHCenter);
  connect(buttons.OkAction, &QAction::triggered, this, [this] { OkActionExecute(); });
  connect(buttons.CancelAction, &QAction::triggered, this, &QDialog::reject);
  connect(buttons.HelpAction, &QAction::triggered, this, [] { ShowCodeDialogHelp(HelpContext); });
}

void TDefineNewGeneticCodeDlg::SetTableName(const std::string& Name) { NewTableNameEdit->setText(ToQString(Name)); }

std::string TDefineNewGeneticCodeDlg::GetTableName() const { return NewTableNameEdit->text().toStdString(); }

void TDefineNewGeneticCodeDlg::SetReadOnlyTableName(bool Value) { NewTableNameEdit->setReadOnly(Value); }

// Text beyond 64 letters is cut off, and a shorter table leaves both FCodeTable and the lists as
// they were.
void TDefineNewGeneticCodeDlg::SetCodeTable(const std::string& Table) {
  if (Table.size() < 64) return;
  FCodeTable = Table.substr(0, 64);
  LoadLists();
}

void TDefineNewGeneticCodeDlg::LoadLists() {
  const std::vector<int32_t> selection = CodeEditorSelection(FCodeTable);
  for (size_t i = 0; i < FLists.size(); ++i) FLists[i]->setCurrentIndex(selection[i]);
}

// Reads the lists rather than FCodeTable, so it returns the user's current choices. A list with
// nothing selected contributes -1.
std::string TDefineNewGeneticCodeDlg::GetCodeTable() const {
  std::vector<int32_t> entries;
  for (const QComboBox* list : FLists) entries.push_back(list->currentIndex());
  return CodeTableFromSelection(entries);
}

// Loading here makes the dialog open on the table given, even if the lists were changed during an
// earlier showing.
void TDefineNewGeneticCodeDlg::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  LoadLists();
}

bool TDefineNewGeneticCodeDlg::eventFilter(QObject* Watched, QEvent* Event) {
  auto* list = qobject_cast<QComboBox*>(Watched);
  // Remembered at focus time, because by the time Esc is pressed the arrow keys or the wheel may
  // have changed the index several times.
  if (list && Event->type() == QEvent::FocusIn) FEnterItemIndex = list->currentIndex();
  if (list && Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(Event)->key();
    if (key == Qt::Key_Escape) {
      // Esc takes the list back to what it showed when it got the focus.
      list->setCurrentIndex(FEnterItemIndex);
      return true;
    }
    // Enter is swallowed so that it goes no further than the list.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

// The cleaned name is written back before the check, so the user sees what was tested and
// GetTableName later returns the same text to EditLoop.
void TDefineNewGeneticCodeDlg::OkActionExecute() {
  const std::string name = CleanCodeTableName(GetTableName());
  NewTableNameEdit->setText(ToQString(name));
  if (name.empty()) {
    Dialogs().MessageDlg(MsgInvalidCodeTableName, TMsgDlgType::mtError, {mbOK}, 0);
    return;
  }
  accept();
}

// ---- The select dialog ----

TSelectGeneticCodeDlg::TSelectGeneticCodeDlg(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("SelectGeneticCodeDlg"));
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Select Genetic Code"));
  SetHelpPage(this, HelpContext);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QToolBar(this);
  top->setObjectName(QStringLiteral("TopToolBar"));
  top->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The slot is a template parameter, so each lambda connects with its own type. The tool bar is
  // the parent of the buttons and deletes them.
  auto button = [this, top](const char* Name, const char* Caption, auto Slot) {
    auto* b = new QToolButton(top);
    b->setObjectName(QString::fromLatin1(Name));
    b->setText(QString::fromUtf8(Caption));
    connect(b, &QToolButton::clicked, this, Slot);
    top->addWidget(b);
    return b;
  };
  AddBtn = button("AddBtn", "&Add", [this] { AddTable(); });
  DeleteBtn = button("DeleteBtn", "&Delete", [this] { DeleteTable(); });
  EditBtn = button("EditBtn", "&Edit", [this] { EditTable(); });
  ViewSBtn = button("ViewSBtn", "&View", [this] { ViewTable(); });
  ComputeSBtn = button("ComputeSBtn", "&Statistics", [this] { ComputeStatistics(); });
  layout->addWidget(top);

  NamesLBx = new QListWidget(this);
  NamesLBx->setObjectName(QStringLiteral("NamesLBx"));
  layout->addWidget(NamesLBx, 1);
  connect(NamesLBx, &QListWidget::currentRowChanged, this, [this](int Row) {
    // Clearing and refilling the list also changes the current row. Without the flag those changes
    // would overwrite the highlight that Refill is about to restore.
    if (!FRefilling) FChoice.Highlight(Row);
  });
  connect(NamesLBx, &QListWidget::itemChanged, this, [this](QListWidgetItem* Item) {
    if (FRefilling) return;
    // Ticking a box makes its row the only checked one; a tick cannot be taken away.
    SetCheckedBox(NamesLBx->row(Item));
  });

  const TDialogButtons buttons = CreateDialogButtons(this);
  OkAction = buttons.OkAction;
  CancelAction = buttons.CancelAction;
  HelpAction = buttons.HelpAction;
  layout->addWidget(buttons.ToolBar, 0, Qt::AlignHCenter);
  connect(OkAction, &QAction::triggered, this, &QDialog::accept);
  connect(CancelAction, &QAction::triggered, this, &QDialog::reject);
  connect(HelpAction, &QAction::triggered, this, [] { ShowCodeDialogHelp(HelpContext); });

  // The list must be filled from the choice before its height is worked out from the number of
  // tables.
  Refill();
  // Tall enough for every table.
  NamesLBx->setMinimumHeight(std::min(fontMetrics().height() * FChoice.Count() + 30, 600));
  setMinimumWidth(top->sizeHint().width() + 20);
}

// Rebuilds the rows from FChoice, ticking one row by CheckedIndex and selecting one by
// Highlighted. FRefilling is set throughout because clear, setCheckState and setCurrentRow emit
// the signals the constructor has connected.
void TSelectGeneticCodeDlg::Refill() {
  FRefilling = true;
  NamesLBx->clear();
  for (int32_t i = 0; i < FChoice.Count(); ++i) {
    auto* item = new QListWidgetItem(ToQString(FChoice.Name(i)), NamesLBx);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(i == FChoice.CheckedIndex() ? Qt::Checked : Qt::Unchecked);
  }
  NamesLBx->setCurrentRow(FChoice.Highlighted());
  FRefilling = false;
}

void TSelectGeneticCodeDlg::SetCodeTableName(const std::string& Name) {
  // An unknown name raises here, before Refill, so the list stays as it was and the caller handles
  // the error.
  FChoice.SetCodeTableName(Name);
  Refill();
}

void TSelectGeneticCodeDlg::SetCheckedBox(int32_t Row) {
  // QListWidget::row gives -1 for an item it does not hold, so the range is checked before the
  // choice is changed.
  if (Row < 0 || Row >= FChoice.Count()) return;
  FChoice.SetCheckedBox(Row);
  // Refilling removes the tick from the row that had it before, and puts back a tick the user
  // tried to take away.
  Refill();
}

bool TSelectGeneticCodeDlg::RunEditor(TDefineNewGeneticCodeDlg& Editor) {
  if (RunEditorHook) return RunEditorHook(Editor);
  return CommandDialogResult(Editor) == QDialog::Accepted;
}

TExportType TSelectGeneticCodeDlg::PromptOutput(std::string& FileName) {
  if (OutputPromptHook) return OutputPromptHook(FileName);
  return PromptUserWriteOutput(FileName, true, EXtext);
}

// Row supplies the starting codons in both modes; when adding, its table serves as a template and
// the row itself is not edited. The loop ends when the editor is cancelled, when the choice
// accepts the table, or on an error other than EZovaError, which the outer handler shows.
void TSelectGeneticCodeDlg::EditLoop(int32_t Row, const std::string& StartName, bool Adding) {
  try {
    // Held by a guard: this dialog may go with its window while the editor waits.
    TCommandDialog<TDefineNewGeneticCodeDlg> editor(this);
    editor->SetTableName(StartName);
    editor->SetReadOnlyTableName(false);
    editor->SetCodeTable(FChoice.Table(Row));
    for (;;) {
      // The codon lists start from the table again each time the editor opens.
      editor->LoadLists();
      // Gone is asked before the editor or this dialog is used again, since both may have been
      // destroyed while the editor waited.
      if (!RunEditor(*editor) || editor.Gone()) return;
      // This inner handler sits inside the loop, so a refused name leads to another round. The
      // typed name survives, but LoadLists sets the codons back to the table of Row.
      try {
        if (Adding)
          FChoice.AddTable(editor->GetTableName(), editor->GetCodeTable());
        else
          FChoice.EditTable(Row, editor->GetTableName(), editor->GetCodeTable());
        Refill();
        return;
      } catch (const EZovaError& e) {
        // A duplicate name: the editor opens again with the typed name.
        Dialogs().MessageDlg(e.what(), TMsgDlgType::mtError, {mbOK}, 0);
      }
    }
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not keep the genetic code"));
  }
}

void TSelectGeneticCodeDlg::AddTable() { EditLoop(FChoice.CommandRow(), "Enter Genetic Code Name", true); }

void TSelectGeneticCodeDlg::EditTable() {
  const int32_t row = FChoice.CommandRow();
  // The editor starts with the row's present name, so pressing OK at once submits that same name
  // for the same row.
  EditLoop(row, FChoice.Name(row), false);
}

void TSelectGeneticCodeDlg::DeleteTable() {
  try {
    FChoice.DeleteTable(FChoice.CommandRow());
    Refill();
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not delete the genetic code"));
  }
}

void TSelectGeneticCodeDlg::ViewTable() {
  try {
    const int32_t row = FChoice.CommandRow();
    std::string file;
    const TExportType kind = PromptOutput(file);
    // Both kinds mean there is no output to make, so the command ends quietly.
    if (kind == EXnone || kind == EXInvalid) return;
    FChoice.ViewSelectedCode(row, kind, file);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not show the genetic code"));
  }
}

void TSelectGeneticCodeDlg::ComputeStatistics() {
  try {
    // The row is taken before the prompt opens, so the statistics belong to the table that was
    // current when the button was pressed.
    const int32_t row = FChoice.CommandRow();
    std::string file;
    const TExportType kind = PromptOutput(file);
    if (kind == EXnone || kind == EXInvalid) return;
    FChoice.StatsSelectedCode(row, kind, file);
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(UserErrorText(e, "Could not compute the statistics of the genetic code"));
  }
}

}  // namespace zova
