// TEditorForm: actions, menus and tool bar, enabling and status, the file
// commands, go-to-line, printing, fonts, drops and sequence formatting.
#include <Qsci/qsciprinter.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <filesystem>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_list.h"
#include "editor/format_sequence_text.h"
#include "editor/ui/editor_form.h"
#include "editor/ui/editor_memo.h"
#include "editor/ui/inner_form.h"
#include "editor/ui/text_search_dialog.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/command_dialog.h"
#include "platform_qt/guarded_dialogs.h"
#include "platform_qt/qt_text.h"
#include "results/ui/write_output_dlg.h"

namespace zova {

namespace {

// Builds the editor window's commands and carries them out: actions are created first, then placed
// in menus and the tool bar, so CreateActions must run before CreateMenus and CreateToolBar.
// Triggered actions reach the active page through GetActiveMemo or GetActiveInnerForm, which may
// yield null when no page is open. Two refresh paths keep the buttons honest: UpdateActionList
// gathers facts about the page under a throttle and hands the result to ApplyEnabling, while
// MemoStatusChange updates the caption, caret status and edit actions at once. File commands end
// in a forced refresh or a status change, and errors are shown as messages rather than leaving the
// handler.
QAction* MakeAction(QObject* Owner, const char* Name, const char* Caption, const QKeySequence& Shortcut = {},
                    const char* Hint = "", const char* Icon = "") {
  auto* a = new QAction(QString::fromUtf8(Caption), Owner);
  a->setObjectName(QString::fromLatin1(Name));
  // An empty sequence, the default argument, leaves the action without a shortcut.
  if (!Shortcut.isEmpty()) a->setShortcut(Shortcut);
  // Hint and Icon are tested by their first character, so callers pass an empty string to omit
  // them and must not pass null.
  if (*Hint) a->setToolTip(QString::fromUtf8(Hint));
  if (*Icon) a->setIcon(QIcon::fromTheme(QString::fromLatin1(Icon)));
  return a;
}

}  // namespace

// ---- Actions, menus, tool bar ----

void TEditorForm::CreateActions() {
  // Each action is parented to the form, which owns it and lets the loop further down find it. The
  // object name repeats the member name, so an action can be looked up by name.
  NewAction = MakeAction(this, "NewAction", "&New", QKeySequence(Qt::CTRL | Qt::Key_N), "", "document-new");
  OpenAction =
      MakeAction(this, "OpenAction", "Open", QKeySequence(Qt::CTRL | Qt::Key_O), "Open a File", "document-open");
  SaveAction =
      MakeAction(this, "SaveAction", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), "Save a file", "document-save");
  SaveAsAction = MakeAction(this, "SaveAsAction", "Save &As...", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  PrintAction =
      MakeAction(this, "PrintAction", "&Print", QKeySequence(Qt::CTRL | Qt::Key_P), "Print a file", "document-print");
  ExitAction = MakeAction(this, "ExitAction", "&Exit Editor");
  ConvertAction = MakeAction(this, "ConvertAction", "Convert to ZOVA Format", QKeySequence(Qt::CTRL | Qt::Key_M),
                             "Convert to ZOVA format", "view-refresh");
  CutAction = MakeAction(this, "CutAction", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X), "Cut", "edit-cut");
  CopyAction = MakeAction(this, "CopyAction", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), "Copy", "edit-copy");
  PasteAction = MakeAction(this, "PasteAction", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V), "Paste", "edit-paste");
  DeleteBlockAction = MakeAction(this, "DeleteBlockAction", "&Delete", QKeySequence(Qt::CTRL | Qt::Key_Delete));
  SelectAllAction = MakeAction(this, "SelectAllAction", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A));
  UndoAction = MakeAction(this, "UndoAction", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), "Undo", "edit-undo");
  RedoAction =
      MakeAction(this, "RedoAction", "&Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "Redo", "edit-redo");
  FindAction = MakeAction(this, "FindAction", "Find", QKeySequence(Qt::CTRL | Qt::Key_F), "Find", "edit-find");
  ReplaceAction =
      MakeAction(this, "ReplaceAction", "Replace", QKeySequence(Qt::CTRL | Qt::Key_R), "Replace", "edit-find-replace");
  GoToLineAction =
      MakeAction(this, "GoToLineAction", "Go to Line #", QKeySequence(Qt::CTRL | Qt::Key_L), "Go to a line", "go-jump");
  SetFontAction =
      MakeAction(this, "SetFontAction", "Set Font...", {}, "Select a Font for Display", "preferences-desktop-font");
  ShowLineNumAction = MakeAction(this, "ShowLineNumAction", "Show Line Numbers", {}, "Show line numbers");
  // Qt flips a checkable action before it emits triggered, so ShowLineNumActionExecute reads the
  // state the user has just asked for.
  ShowLineNumAction->setCheckable(true);
  ShowLineNumAction->setChecked(true);
  CloseFileAction = MakeAction(this, "CloseFileAction", "&Close File", QKeySequence(Qt::CTRL | Qt::Key_W));
  CloseAllTabsAction =
      MakeAction(this, "CloseAllTabsAction", "Close &All Files", {}, "Close all tabs but keep this window open");
  CloseOtherTabsAction = MakeAction(this, "CloseOtherTabsAction", "Close &Other Files", {},
                                    "Close all tabs except for the currently selected one");
  WordWrapAction = MakeAction(this, "WordWrapAction", "Word Wrap");
  MergeLinesAction = MakeAction(this, "MergeLinesAction", "&Merge Multiple Lines");
  RemoveSpacesAction = MakeAction(this, "RemoveSpacesAction", "&Remove Spaces/Digits");
  Spaces3Action = MakeAction(this, "Spaces3Action", "Insert Spaces Every &3");
  Spaces10Action = MakeAction(this, "Spaces10Action", "Insert Spaces Every &10");
  ReverseComplementAction = MakeAction(this, "ReverseComplementAction", "&Reverse Complement");
  HelpAction = MakeAction(this, "HelpAction", "&Help", QKeySequence(Qt::Key_F1));
  // A shortcut works only while its action belongs to a widget, so the actions are added to the
  // form itself, whether or not a menu or the tool bar shows them. Only direct children that exist
  // at this point are picked up; an action created below this loop would have to be added by hand.
  for (QAction* a : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) addAction(a);

  // Carries out a refresh that UpdateActionList had to put off. It is single-shot with the
  // throttle's own minimum interval, so one late refresh follows a burst of calls and the last
  // state is not lost.
  FPendingUpdate = new QTimer(this);
  FPendingUpdate->setSingleShot(true);
  FPendingUpdate->setInterval(static_cast<int>(TActionUpdateThrottle::MinInterval.count()));
  connect(FPendingUpdate, &QTimer::timeout, this, [this] { UpdateActionList(); });

  connect(NewAction, &QAction::triggered, this, [this] { CreateNewPage(); });
  connect(OpenAction, &QAction::triggered, this, [this] { OpenActionExecute(); });
  connect(SaveAction, &QAction::triggered, this, [this] { SaveActionExecute(); });
  connect(SaveAsAction, &QAction::triggered, this, [this] { SaveAsActionExecute(); });
  connect(PrintAction, &QAction::triggered, this, [this] { PrintActionExecute(); });
  connect(ExitAction, &QAction::triggered, this, [this] { ExitActionExecute(); });
  connect(ConvertAction, &QAction::triggered, this, [this] { ConvertActionExecute(); });
  // Wraps an edit operation into a handler. The memo is looked up when the action fires, not when
  // it is connected, so the handler acts on whichever page is active then. The status is refreshed
  // even if there was no memo to work on.
  auto onMemo = [this](auto Work) {
    return [this, Work] {
      if (TEditorMemo* memo = GetActiveMemo()) Work(memo);
      MemoStatusChange();
    };
  };
  connect(CutAction, &QAction::triggered, this, onMemo([](TEditorMemo* m) { m->cut(); }));
  connect(CopyAction, &QAction::triggered, this, onMemo([](TEditorMemo* m) { m->copy(); }));
  connect(PasteAction, &QAction::triggered, this, onMemo([](TEditorMemo* m) { m->paste(); }));
  connect(DeleteBlockAction, &QAction::triggered, this, onMemo([](TEditorMemo* m) { m->removeSelectedText(); }));
  connect(SelectAllAction, &QAction::triggered, this, onMemo([](TEditorMemo* m) { m->selectAll(true); }));
  // Availability is checked again because the enabled state may lag behind the text, and the
  // action is updated right after the step, so undoing the last change greys it out.
  connect(UndoAction, &QAction::triggered, this, onMemo([this](TEditorMemo* m) {
            if (m->isUndoAvailable()) m->undo();
            UndoAction->setEnabled(m->isUndoAvailable());
          }));
  connect(RedoAction, &QAction::triggered, this, onMemo([this](TEditorMemo* m) {
            if (m->isRedoAvailable()) m->redo();
            RedoAction->setEnabled(m->isRedoAvailable());
          }));
  connect(FindAction, &QAction::triggered, this, [this] { ShowSearchReplaceDialog(false); });
  connect(ReplaceAction, &QAction::triggered, this, [this] { ShowSearchReplaceDialog(true); });
  connect(GoToLineAction, &QAction::triggered, this, [this] { GoToLineActionExecute(); });
  connect(SetFontAction, &QAction::triggered, this, [this] { SetFontActionExecute(); });
  connect(ShowLineNumAction, &QAction::triggered, this, [this] { ShowLineNumActionExecute(); });
  // Closing a sheet can coincide with the window closing, so the refresh is left out once
  // FIsClosing is set.
  connect(CloseFileAction, &QAction::triggered, this, [this] {
    CloseActiveSheet();
    if (!FIsClosing) UpdateActionList(true);
  });
  connect(CloseAllTabsAction, &QAction::triggered, this, [this] { CloseAllTabsActionExecute(); });
  connect(CloseOtherTabsAction, &QAction::triggered, this, [this] { CloseOtherTabsActionExecute(); });
  // The sequence commands share FormatSelection and differ only in the mode they pass, so a new
  // one needs an action, a mode and an entry in both enabling lists.
  connect(MergeLinesAction, &QAction::triggered, this, [this] { FormatSelection(fsCmdMergeLines); });
  connect(RemoveSpacesAction, &QAction::triggered, this, [this] { FormatSelection(fsCmdRemoveSpacesDigits); });
  connect(Spaces3Action, &QAction::triggered, this, [this] { FormatSelection(fsCmdSpacesEvery3); });
  connect(Spaces10Action, &QAction::triggered, this, [this] { FormatSelection(fsCmdSpacesEvery10); });
  connect(ReverseComplementAction, &QAction::triggered, this, [this] { FormatSelection(fsCmdReverseComplement); });
  connect(HelpAction, &QAction::triggered, this, [] { Dialogs().ShowHelpContext(HelpContext); });
}

// Places the existing actions and creates the submenus that other methods use later: ApplyEnabling
// and MemoStatusChange touch FormatSequenceMenu, and RebuildReopenMenu fills ReopenMenu, so this
// must run before any of them.
void TEditorForm::CreateMenus() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  file->addAction(NewAction);
  file->addAction(OpenAction);
  // The submenu starts empty; RebuildReopenMenu adds one entry for each remembered file and
  // disables the submenu when there is none.
  ReopenMenu = file->addMenu(QStringLiteral("Reopen"));
  ReopenMenu->setObjectName(QStringLiteral("ReopenMenu"));
  ReopenMenu->setToolTip(QStringLiteral("Open recently used files"));
  file->addSeparator();
  file->addAction(CloseFileAction);
  file->addSeparator();
  file->addAction(SaveAction);
  file->addAction(SaveAsAction);
  file->addSeparator();
  file->addAction(PrintAction);
  file->addSeparator();
  file->addAction(ExitAction);
  QMenu* edit = bar->addMenu(QStringLiteral("&Edit "));
  for (QAction* a : {UndoAction, RedoAction}) edit->addAction(a);
  edit->addSeparator();
  for (QAction* a : {CutAction, CopyAction, PasteAction, DeleteBlockAction, SelectAllAction}) edit->addAction(a);
  QMenu* search = bar->addMenu(QStringLiteral("&Search"));
  search->addAction(FindAction);
  search->addAction(ReplaceAction);
  search->addSeparator();
  search->addAction(GoToLineAction);
  QMenu* display = bar->addMenu(QStringLiteral("&Display"));
  display->addAction(SetFontAction);
  display->addAction(ShowLineNumAction);
  display->addAction(WordWrapAction);
  QMenu* utilities = bar->addMenu(QStringLiteral("&Utilities"));
  utilities->addAction(ConvertAction);
  utilities->addSeparator();
  FormatSequenceMenu = utilities->addMenu(QStringLiteral("&Format Selected Sequence"));
  FormatSequenceMenu->setObjectName(QStringLiteral("FormatSequenceMenu"));
  FormatSequenceMenu->addAction(MergeLinesAction);
  FormatSequenceMenu->addAction(RemoveSpacesAction);
  FormatSequenceMenu->addSeparator();
  FormatSequenceMenu->addAction(Spaces3Action);
  FormatSequenceMenu->addAction(Spaces10Action);
  // Reverse complement sits beside the format submenu, not in it, so disabling FormatSequenceMenu
  // does not cover it and its own action has to be disabled as well.
  utilities->addAction(ReverseComplementAction);
  WindowsMenu = bar->addMenu(QStringLiteral("&Windows"));
  WindowsMenu->setObjectName(QStringLiteral("WindowsMenu"));
  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->addAction(HelpAction);
  // The tab popup reuses the File menu's close action, so both places share one enabled state and
  // one handler.
  TabPopupMenu = new QMenu(this);
  TabPopupMenu->setObjectName(QStringLiteral("TabPopupMenu"));
  TabPopupMenu->addAction(CloseFileAction);
  TabPopupMenu->addAction(CloseAllTabsAction);
  TabPopupMenu->addAction(CloseOtherTabsAction);
}

// The buttons are the same action objects as the menu entries, so enabling, icons and tool tips
// set on an action show in both places.
void TEditorForm::CreateToolBar() {
  ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setIconSize(QSize(18, 18));
  ToolBar1->setStyleSheet(
      QStringLiteral("QToolBar { background: white; } QToolButton { min-width: 32px; min-height: 26px; }"));
  for (QAction* a : {OpenAction, SaveAction, PrintAction}) ToolBar1->addAction(a);
  ToolBar1->addSeparator();
  ToolBar1->addAction(ConvertAction);
  ToolBar1->addAction(GoToLineAction);
  ToolBar1->addSeparator();
  for (QAction* a : {CutAction, CopyAction, PasteAction}) ToolBar1->addAction(a);
  ToolBar1->addSeparator();
  ToolBar1->addAction(UndoAction);
  ToolBar1->addAction(RedoAction);
  ToolBar1->addSeparator();
  ToolBar1->addAction(FindAction);
  ToolBar1->addAction(ReplaceAction);
  ToolBar1->addSeparator();
  ToolBar1->addAction(SetFontAction);
}

// ---- Enabling and status ----

void TEditorForm::ApplyEnabling(const TEditorEnabling& E) {
  PageControl1->setVisible(E.PageControlVisible);
  const std::pair<QAction*, bool> states[] = {{CopyAction, E.Copy},
                                              {CutAction, E.Cut},
                                              {PasteAction, E.Paste},
                                              {UndoAction, E.Undo},
                                              {RedoAction, E.Redo},
                                              {DeleteBlockAction, E.Delete},
                                              {SelectAllAction, E.SelectAll},
                                              {SaveAction, E.Save},
                                              {SaveAsAction, E.SaveAs},
                                              {PrintAction, E.Print},
                                              {CloseFileAction, E.CloseFile},
                                              {FindAction, E.Find},
                                              {ReplaceAction, E.Replace},
                                              {GoToLineAction, E.GoToLine},
                                              {MergeLinesAction, E.FormatSequence},
                                              {RemoveSpacesAction, E.FormatSequence},
                                              {Spaces3Action, E.FormatSequence},
                                              {Spaces10Action, E.FormatSequence},
                                              {ReverseComplementAction, E.ReverseComplement},
                                              {ShowLineNumAction, E.ShowLineNumbers},
                                              {SetFontAction, E.SetFont}};
  for (const auto& [action, enabled] : states) action->setEnabled(enabled);
  // The submenu is a separate widget, so it is disabled along with its entries instead of opening
  // onto a list of grey ones.
  FormatSequenceMenu->setEnabled(E.FormatSequence);
  CloseButton->setEnabled(E.CloseButton);
  // With no page to describe, the tick keeps its last value. Setting it here emits toggled but not
  // triggered, so ShowLineNumActionExecute is not run by a refresh.
  if (E.PageControlVisible) ShowLineNumAction->setChecked(E.ShowLineNumbersChecked);
}

// Recomputes the enabling from the active page. Unforced calls may come often and are throttled;
// commands that have just changed the set of pages or saved one pass Force to have the result at
// once. Nothing happens while the form is hidden or closing.
void TEditorForm::UpdateActionList(bool Force) {
  if (FIsClosing || !isVisible()) return;
  if (!Force && !FActionThrottle.ShouldRun()) {
    // Starting a running timer would restart its wait, so a steady stream of calls could postpone
    // the refresh endlessly. Leaving an active timer alone keeps the delay bounded.
    if (!FPendingUpdate->isActive()) FPendingUpdate->start();
    return;
  }
  // A forced run counts as a run for the throttle too, so unforced calls that follow it are
  // measured from now.
  if (Force) FActionThrottle.Reset(TActionUpdateThrottle::TClock::now());
  try {
    // Without a memo only HasPage is set and the other facts keep their defaults, so
    // EditorEnabling also receives a valid description of an empty window.
    TEditorPageFacts facts;
    TEditorMemo* memo = GetActiveMemo();
    facts.HasPage = memo != nullptr;
    if (memo) {
      facts.Modified = memo->Modified();
      facts.HasSelection = memo->hasSelectedText();
      // Paste depends on the clipboard holding text; an image alone leaves it disabled.
      facts.CanPaste = !QApplication::clipboard()->text().isEmpty();
      facts.CanUndo = memo->isUndoAvailable();
      facts.CanRedo = memo->isRedoAvailable();
      facts.GutterVisible = memo->GutterVisible();
    }
    ApplyEnabling(EditorEnabling(facts));
  } catch (const std::exception& e) {
    Dialogs().ShowMessage(std::string("An error occurred while updating the Text Editor action list: ") +
                          UserErrorText(e));
  }
}

// The light refresh after edits and caret moves. It is not throttled and sets only what those can
// change, leaving Save, Print and the like to UpdateActionList. It must therefore agree with
// ApplyEnabling on the actions that both set.
void TEditorForm::MemoStatusChange() {
  try {
    TInnerForm* page = GetActiveInnerForm();
    if (!isVisible() || !page) return;
    TEditorMemo* memo = page->SynMemo1;
    // The caption is rebuilt from the title and the modified flag each time, so the tab follows an
    // edit, or an undo that brings back the saved text.
    SetActiveCaption(TabCaption(page->Title(), memo->Modified()));
    ShowCaretStatus();
    UndoAction->setEnabled(memo->isUndoAvailable());
    RedoAction->setEnabled(memo->isRedoAvailable());
    CutAction->setEnabled(memo->hasSelectedText());
    CopyAction->setEnabled(memo->hasSelectedText());
    PasteAction->setEnabled(!QApplication::clipboard()->text().isEmpty());
    // These need a selection to work on, so they follow it directly; the submenu that holds most
    // of them is switched just below.
    for (QAction* a : {MergeLinesAction, RemoveSpacesAction, Spaces3Action, Spaces10Action, ReverseComplementAction})
      a->setEnabled(memo->hasSelectedText());
    FormatSequenceMenu->setEnabled(memo->hasSelectedText());
  } catch (...) {
    // The status line never interrupts editing.
  }
}

void TEditorForm::ShowCaretStatus() {
  TEditorMemo* memo = GetActiveMemo();
  if (!memo) return;
  int line = 0, index = 0;
  memo->getCursorPosition(&line, &index);
  StatusPanel1->setText(QStringLiteral("%1 : %2").arg(line + 1).arg(index + 1));
  StatusPanel2->setText(memo->Modified() ? QStringLiteral("modified") : QString());
  StatusPanel3->setText(memo->Overtype() ? QStringLiteral("Overwrite") : QStringLiteral("Insert"));
}

// ---- Files ----

void TEditorForm::ShowOpenError(const std::exception& E) {
  // The exception is taken by reference and keeps its dynamic type, so running out of memory can
  // be told apart and reported as a file that is too large; anything else shows its own text.
  if (dynamic_cast<const EOutOfMemory*>(&E))
    Dialogs().MessageDlg(MsgFileTooLarge, TMsgDlgType::mtError, {mbOK}, 0);
  else
    Dialogs().MessageDlg(std::string(MsgProblemOpening) + UserErrorText(E), TMsgDlgType::mtError, {mbOK}, 0);
}

void TEditorForm::OpenActionExecute() {
  std::error_code ec;
  // The last used folder may have been removed or unmounted since, so it is checked before each
  // use and the home directory takes its place. The error_code overload reports a failure as false
  // instead of throwing.
  if (FOpenDialogDir.empty() || !std::filesystem::is_directory(FOpenDialogDir, ec)) FOpenDialogDir = GetHomeDirectory();
  TFileDialogOptions options;
  options.Title = "Open";
  options.InitialDir = FOpenDialogDir;
  const std::string chosen = FileDialogs().OpenFileName(options);
  if (chosen.empty()) return;
  // The folder is remembered before the file is opened, so the next dialog starts there even if
  // this file cannot be read.
  FOpenDialogDir = ExtractFilePath(chosen);
  OpenFilePage(chosen);
}

// Shared body of Save and Save As. Where returns the target path, possibly after asking the user,
// and an empty string means cancelled: the method then returns with the page, its caption and the
// actions untouched. Exceptions from asking or writing end in one message.
void TEditorForm::SaveActivePage(const std::function<std::string(TInnerForm& Page)>& Where) {
  TInnerForm* page = GetActiveInnerForm();
  if (!page) return;
  try {
    const std::string location = Where(*page);
    if (location.empty()) return;
    // A failed write keeps the page's old name: the text stays bound to the file it came from.
    if (page->SaveFile(location)) page->SetFileName(location);
    // Runs after a failed write too; the caption is taken from GetNeedsSaved, so it shows the
    // page's real state instead of assuming success.
    SetActiveCaption(TabCaption(page->Title(), page->GetNeedsSaved()));
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string(MsgProblemSaving) + UserErrorText(e), TMsgDlgType::mtError, {mbOK}, 0);
  }
  // Forced, because Save and the modified state must be right at once, also after an error
  // message.
  UpdateActionList(true);
}

void TEditorForm::SaveActionExecute() {
  SaveActivePage([this](TInnerForm& Page) {
    // A page that already has a path is written there without asking; only an unnamed one gets the
    // dialog, with a name suggested from its tab caption.
    if (!Page.FileName().empty()) return Page.FileName();
    return AskUserForFileSaveLocation(SuggestedSaveName(ActiveCaption()), nullptr);
  });
}

void TEditorForm::SaveAsActionExecute() {
  SaveActivePage([](TInnerForm& Page) {
    std::error_code ec;
    // The current path is offered as the start only while the file still exists. For a new page,
    // or one whose file has vanished, the dialog opens without it.
    if (!Page.FileName().empty() && std::filesystem::is_regular_file(Page.FileName(), ec))
      return AskUserForFileSaveLocation(Page.FileName(), nullptr);
    return AskUserForFileSaveLocation(nullptr);
  });
}

void TEditorForm::GoToLineActionExecute() {
  TEditorMemo* memo = GetActiveMemo();
  if (!memo) return;
  // The text is both the value first shown in the query and the variable that receives the reply.
  std::string answer = "1";
  if (!FileDialogs().InputQuery("Go To Line", "Please enter a new line number", answer)) return;
  // The memo's line count is passed in so that the reply is judged against the text as it is now.
  // An Invalid reply is explained to the user, Line moves the caret, and any other kind does
  // nothing.
  const TGoToLineAnswer a = ParseGoToLine(answer, memo->lines());
  if (a.Kind == TGoToLineAnswer::TKind::Invalid) {
    Dialogs().ShowMessage(a.Message);
    return;
  }
  if (a.Kind == TGoToLineAnswer::TKind::Line) memo->GoToLine(a.Line);
}

// Prints without asking, so it can be called with a prepared printer. It returns false when there
// is no page.
bool TEditorForm::PrintActivePage(QsciPrinter& Printer) {
  TEditorMemo* memo = GetActiveMemo();
  if (!memo) return false;
  Printer.setDocName(ToQString(GetActiveInnerForm()->Title()));
  // Long lines wrap at words on paper, whatever the wrapping on screen.
  Printer.setWrapMode(QsciScintilla::WrapWord);
  return Printer.printRange(memo) >= 0;
}

void TEditorForm::PrintActionExecute() {
  if (!GetActiveMemo()) return;
  try {
    QsciPrinter printer(QPrinter::HighResolution);
    bool go = false;
    // A hook that is set answers in place of the dialog and may adjust the printer, so printing
    // can be driven without a user at the screen.
    if (PrintDialogHook) {
      go = PrintDialogHook(printer);
    } else {
      TCommandDialog<QPrintDialog> dialog(&printer, this);
      go = dialog.Answered();
    }
    // Cancelling sets go to false and skips both the printing and the message.
    if (go && !PrintActivePage(printer)) Dialogs().ShowMessage("The page could not be printed.");
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Oh no! An error occurred when printing: ") + UserErrorText(e),
                         TMsgDlgType::mtError, {mbOK}, 0);
  }
}

void TEditorForm::SetFontActionExecute() {
  TEditorMemo* memo = GetActiveMemo();
  if (!memo) return;
  // A copy is edited, so a cancelled choice leaves the memo's font as it was.
  QFont font = memo->font();
  bool chosen = false;
  if (ChooseFontHook) {
    chosen = ChooseFontHook(font);
  } else {
    font = GuardedFont(&chosen, font, this, QStringLiteral("Font"),
                       QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog);
  }
  if (!chosen) return;
  memo->setFont(font);
  // The margin has a font of its own; without this the line numbers would stay in the old one.
  // Only the active page changes.
  memo->setMarginsFont(font);
}

void TEditorForm::ShowLineNumActionExecute() {
  TEditorMemo* memo = GetActiveMemo();
  if (!memo) return;
  memo->SetGutterVisible(ShowLineNumAction->isChecked());
}

void TEditorForm::ExitActionExecute() {
  // Each page is asked once; a cancelled one stays and the window's own close asks again.
  std::vector<QPointer<TInnerForm>> pages;
  // Pages are asked starting with the one in view, wrapping round: with three pages and index 1
  // active the order is 1, 2, 0. With no pages the loop body never runs, so the modulo never sees
  // zero.
  const int32_t active = PageControl1->currentIndex();
  for (int32_t k = 0; k < PageCount(); ++k) pages.emplace_back(Page((active + k) % PageCount()));
  for (const auto& page : pages) {
    // The list holds QPointers because closing a page can destroy it; one that has gone meanwhile
    // reads as null and is skipped.
    if (!page) continue;
    // CloseActiveSheet works on the current page, so each page is brought to the front first,
    // which also shows the user the text being asked about.
    PageControl1->setCurrentWidget(page);
    CloseActiveSheet();
  }
  close();
}

void TEditorForm::CloseAllTabsActionExecute() {
  // Runs from the last index down, so removing a tab does not shift those still to be visited. The
  // index is checked again each time because the count may have dropped by more than one in
  // between.
  for (int32_t i = PageCount() - 1; i >= 0; --i)
    if (i < PageCount()) CloseSheet(PageControl1->widget(i));
  UpdateActionList(true);
}

void TEditorForm::CloseOtherTabsActionExecute() {
  // With fewer than two pages there is no other page to close.
  if (PageCount() < 2) return;
  // The page to keep is recognised by its widget, not its index, since closing tabs in front of it
  // moves its index.
  for (int32_t i = PageCount() - 1; i >= 0; --i)
    if (i < PageCount() && PageControl1->widget(i) != PageControl1->currentWidget())
      CloseSheet(PageControl1->widget(i));
  UpdateActionList(true);
}

// Replaces the selection with its reformatted text; Mode chooses the operation. Text is read and
// written back as bytes, so no conversion to QString comes between. The status is refreshed
// afterwards because the replacement changes the selection and the modified state.
void TEditorForm::FormatSelection(int32_t Mode) {
  TEditorMemo* memo = GetActiveMemo();
  if (!memo) return;
  const std::string selected = memo->SelectedBytes();
  memo->ReplaceSelectionBytes(FormatSequenceText(selected, Mode));
  MemoStatusChange();
}

// ---- Drops ----

void TEditorForm::dragEnterEvent(QDragEnterEvent* Event) {
  // Qt delivers the drop only if the enter event was accepted. Any URL will do here; dropEvent
  // picks out the local files.
  if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

// Collects local paths only, so a dropped web link leads to an empty list and opens nothing.
void TEditorForm::dropEvent(QDropEvent* Event) {
  QStringList files;
  for (const QUrl& url : Event->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  Event->acceptProposedAction();
  FormDropFiles(files);
}

// Opens each dropped file in a page of its own, reading the text here instead of going through
// OpenFilePage. One try block spans the loop, so a file that throws ends the drop with a single
// message, and pages opened before it stay.
void TEditorForm::FormDropFiles(const QStringList& Files) {
  try {
    for (const QString& file : Files) {
      // Folders and paths that no longer exist are passed over silently.
      if (!QFileInfo(file).isFile()) continue;
      const std::string name = file.toStdString();
      // A file already open is shown, not opened a second time.
      if (const int32_t open = FindOpenFilePage(name); open >= 0) {
        ActivatePage(open);
        continue;
      }
      TStringList lines;
      SplitEditorLines(ReadEditorTextFile(name), lines);
      OpenStringList(&lines, ExtractFileName(name), true);
      AppendToRecentlyUsedFiles(name);
      // Ties the page to its path after it has been created from plain lines; with a name set,
      // Save writes back to that file without asking.
      if (TInnerForm* page = GetActiveInnerForm()) page->SetFileName(name);
    }
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("An application error has occurred: ") + UserErrorText(e), TMsgDlgType::mtError,
                         {mbOK}, 0);
  }
}

// Takes a list of paths like FormDropFiles but leaves the work to OpenFilePage.
void TEditorForm::FileDropNotify(const QStringList& Files) {
  try {
    for (const QString& file : Files)
      if (QFileInfo(file).isFile()) OpenFilePage(file.toStdString());
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("An application error has occurred: ") + UserErrorText(e), TMsgDlgType::mtError,
                         {mbOK}, 0);
  }
  // Placed after the catch, so files opened before a failure are reflected in the actions too.
  UpdateActionList(true);
}

}  // namespace zova
