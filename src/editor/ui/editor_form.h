#pragma once
// TEditorForm: the program's one text window ("Text File Editor and Format
// Converter"), a tabbed editor in which every text result is shown and in
// which the user opens, edits, saves, prints, searches and converts text
// files. Each tab holds one page (TInnerForm). The window is reached through
// the module's entry points below (most often OpenStringList); every one of
// them makes and shows the window when it does not exist.
//
// Questions before unsaved text is lost: closing a page asks "Save changes to
// '<title>'?" (Yes, No, Cancel); Yes on a page without a file asks where to
// save it and writes it there, once. Closing the window with several
// modified pages asks first (with a "do not ask again" box), then closes the
// pages one by one; a page whose question is cancelled keeps the window open.
//
// Every entry point reports its own errors with a message naming the
// operation; only OpenStringList with no list raises. User-interface thread
// only.
//
// Definitions by topic:
//   editor_form.cpp           creation, pages, closing, entry points
//   editor_form_commands.cpp  actions, enabling, status, open/save/print/go-to, drops, formatting
//   editor_form_convert.cpp   conversion to the own format, recently used files
//   text_search_dialog.cpp    the Find and Replace dialogs

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "editor/editor_rules.h"
#include "editor/recently_used_files.h"
#include "platform_qt/zova_window_info.h"

class QAction;
class QLabel;
class QMenu;
class QsciPrinter;
class QTimer;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace zova {

class TEditorMemo;
class TFormatConvertOptDlg;
class TInnerForm;
class TStringList;
class TTextSearchDialog;

class TEditorForm : public QMainWindow, public ITrayWindow {
  Q_OBJECT
 public:
  static constexpr int32_t HelpContext = 5000;

  explicit TEditorForm(QWidget* Owner = nullptr);
  ~TEditorForm() override;

  // ---- Pages ----
  // A new "Untitled" page, modified, made active and focused; returns it.
  TInnerForm* CreateNewPage();
  TInnerForm* GetActiveInnerForm() const;
  TEditorMemo* GetActiveMemo() const;
  // The page of a tab (null for none); raises for a tab without a page.
  TInnerForm* SheetToForm(QWidget* Sheet) const;
  TInnerForm* Page(int32_t Index) const;
  int32_t PageCount() const;
  void ActivatePage(int32_t Index);
  // First page whose title (trimmed, one leading "*" removed) equals Title
  // trimmed; -1 when none.
  int32_t FindOpenTab(const std::string& Title) const;
  // First page whose file is FileName: the trimmed names are equal, or both
  // name the same file on disk (another spelling of its path); -1 when none.
  int32_t FindOpenFilePage(const std::string& FileName) const;
  // The page showing FileName, made active: the page that already holds the
  // file, else a new unmodified page with the file's text, bound to it and
  // listed as recently used. A file that cannot be read is reported once and
  // opens no page (null): a page is never bound to a file it could not read,
  // so no save can overwrite such a file with an empty text.
  TInnerForm* OpenFilePage(const std::string& FileName);
  // Closes a file's page without asking (saving it when modified and present).
  bool CloseFile(const std::string& FileName);
  bool CloseStringList(const std::string& Title);
  // Close a page with the save question; false when the page stayed open.
  bool CloseActiveSheet();
  bool CloseSheet(QWidget* Sheet);
  // The program is quitting and asks every question before it closes
  // anything. AskForQuit asks what closing the window asks (Yes saves a
  // page) and leaves the pages as they were; false when the user keeps
  // them. CloseAfterQuitAnswers then closes the window, letting go of the
  // pages the user chose not to save, and asks nothing.
  bool AskForQuit();
  void CloseAfterQuitAnswers();
  // The number of pages with unsaved changes.
  int32_t GetNumOpenFiles() const;
  // The active tab's caption.
  void SetActiveCaption(const std::string& Caption);
  std::string ActiveCaption() const;

  // ---- Commands (editor_form_commands.cpp) ----
  void UpdateActionList(bool Force = false);
  void MemoStatusChange();
  void ShowCaretStatus();
  void FileDropNotify(const QStringList& Files);
  void FormDropFiles(const QStringList& Files);
  void OpenActionExecute();
  void SaveActionExecute();
  void SaveAsActionExecute();
  void GoToLineActionExecute();
  void PrintActionExecute();
  // Prints the active page to Printer (the print dialog's choice, or a PDF file).
  bool PrintActivePage(QsciPrinter& Printer);
  void SetFontActionExecute();
  void ShowLineNumActionExecute();
  void ExitActionExecute();
  void CloseAllTabsActionExecute();
  void CloseOtherTabsActionExecute();
  // Reformats the active page's selection (FormatSequenceText mode).
  void FormatSelection(int32_t Mode);
  // Opens the Find (false) or Replace (true) dialog over the active page.
  TTextSearchDialog* ShowSearchReplaceDialog(bool Replace);

  // ---- Conversion and recently used files (editor_form_convert.cpp) ----
  // Queues the conversion after the current event.
  void ConvertActionExecute();
  void DoConvertAction();
  void InitRecentlyUsedFiles();
  void AppendToRecentlyUsedFiles(const std::string& Path);
  void RecentlyUsedFilesItemClick(QObject* Sender);
  const TRecentlyUsedFilesList& RecentFiles() const { return *FRecentFiles; }

  TTrayWindowFacts TrayFacts() const override;

  // Replaces the font dialog (tests): gets the memo's font, true when a font was chosen.
  std::function<bool(QFont& Font)> ChooseFontHook;
  // Replaces the modal run of the conversion's file-and-format dialog
  // (tests): true for OK.
  std::function<bool(TFormatConvertOptDlg& Dialog)> ConvertDialogHook;
  // Replaces the print dialog (tests): true when printing may go on.
  std::function<bool(QsciPrinter& Printer)> PrintDialogHook;

  // ---- Controls ----
  QTabWidget* PageControl1 = nullptr;
  QToolButton* CloseButton = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QMenu* ReopenMenu = nullptr;
  QMenu* WindowsMenu = nullptr;
  QMenu* TabPopupMenu = nullptr;
  QLabel* StatusPanel1 = nullptr;
  QLabel* StatusPanel2 = nullptr;
  QLabel* StatusPanel3 = nullptr;
  QAction *NewAction = nullptr, *OpenAction = nullptr, *SaveAction = nullptr, *SaveAsAction = nullptr;
  QAction *PrintAction = nullptr, *ExitAction = nullptr, *ConvertAction = nullptr;
  QAction *CutAction = nullptr, *CopyAction = nullptr, *PasteAction = nullptr, *DeleteBlockAction = nullptr;
  QAction *SelectAllAction = nullptr, *UndoAction = nullptr, *RedoAction = nullptr;
  QAction *FindAction = nullptr, *ReplaceAction = nullptr, *GoToLineAction = nullptr;
  QAction *SetFontAction = nullptr, *ShowLineNumAction = nullptr, *CloseFileAction = nullptr;
  QAction *CloseAllTabsAction = nullptr, *CloseOtherTabsAction = nullptr, *WordWrapAction = nullptr;
  QAction *MergeLinesAction = nullptr, *RemoveSpacesAction = nullptr, *Spaces3Action = nullptr;
  QAction *Spaces10Action = nullptr, *ReverseComplementAction = nullptr, *HelpAction = nullptr;
  QMenu* FormatSequenceMenu = nullptr;

 protected:
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  void FormCreate();
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void FormActivate();
  void HookPage(TInnerForm* Page);
  // The question of a page with unsaved changes; Yes writes it. Keep when
  // the user cancelled or the page was not written.
  enum class TPageAnswer { Keep, Saved, Discard };
  TPageAnswer AskToSavePage(TInnerForm& Page);
  // "Closing Editor" before several unsaved pages close (unless the user
  // chose never to be asked); false when the user cancelled.
  bool ConfirmClosingPages();
  void RebuildReopenMenu();
  // Saves the active page where Where says ("" stops), reporting errors.
  void SaveActivePage(const std::function<std::string(TInnerForm& Page)>& Where);
  void ApplyEnabling(const TEditorEnabling& E);
  // The open-failure messages of the Open command.
  static void ShowOpenError(const std::exception& E);
  bool FIsClosing = false;
  bool FNewPageIfEmpty = false;
  // Runs a throttled enabling update once its half second has passed.
  QTimer* FPendingUpdate = nullptr;
  TActionUpdateThrottle FActionThrottle;
  std::unique_ptr<TRecentlyUsedFilesList> FRecentFiles;
  std::string FOpenDialogDir;
  friend TEditorForm* FindTextEditorWindow(bool);
};

// ---- Entry points ----

// The one editor window while it exists.
extern QPointer<TEditorForm> EditorForm;
// The window the editor belongs to (the main window); none by default.
void SetEditorOwner(QWidget* Owner);

// Makes (when needed) and shows the window; NewPageIfEmpty gives an empty
// window a blank page when it is activated. Null on an error (reported).
TEditorForm* FindTextEditorWindow(bool NewPageIfEmpty);
// Shows a copy of Lines in a new page titled Title (a leading "*" dropped);
// Focus brings the window to the front. Raises for a null list.
TEditorForm* OpenStringList(const TStringList* Lines, const std::string& Title, bool Focus);
// Opens FileName (or activates its page) and puts the caret on the 1-based
// Line (clamped to the text; 0 and 1 mean the first line) and Column.
TEditorForm* OpenFileAndFocus(const std::string& FileName, int32_t Line, int32_t Column);
bool StringListIsOpen(const std::string& Title);
bool CloseStringListTab(const std::string& Title);
bool CloseTextEditorFile(const std::string& FileName);
void ConvertFileToZovaFormat();
int32_t FindOpenFilePage(const std::string& FileName);
bool IsFileOpen(const std::string& FileName);

}  // namespace zova
