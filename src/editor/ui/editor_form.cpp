// TEditorForm: creation, pages, closing and the module's entry points.
#include "editor/ui/editor_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <filesystem>

#include "common/error_handling.h"
#include "common/errors.h"
#include "common/main_menu_preferences.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "editor/ui/editor_memo.h"
#include "editor/ui/inner_form.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "platform_qt/form_properties.h"
#include "platform_qt/help_key.h"
#include "platform_qt/qt_text.h"
#include "results/ui/write_output_dlg.h"

namespace zova {

// Keeps one tabbed text window whose pages are the widgets of PageControl1, so a tab index is also
// a page index and no second list has to be kept in step. Callers outside the class reach the
// window through FindTextEditorWindow, which makes it on first use and remembers it in EditorForm.
// CreateNewPage adds the pages, and CloseSheet puts the save question before it deletes one. An
// accepted closeEvent clears EditorForm before the window is freed, so the next call builds a
// fresh one. A program quit has its own order: AskForQuit first, and CloseAfterQuitAnswers only
// once that returned true.
QPointer<TEditorForm> EditorForm;

namespace {

// The function-local static is built on first use, so it does not depend on the start-up order of
// other globals. The QPointer turns null when the owner is destroyed, and the editor is then made
// without a parent.
QPointer<QWidget>& OwnerSlot() {
  static QPointer<QWidget> owner;
  return owner;
}

void ShowEntryError(const std::string& Prefix, const std::exception& E) {
  Dialogs().MessageDlg(Prefix + UserErrorText(E), TMsgDlgType::mtError, {mbOK}, 0);
}

}  // namespace

// Takes effect when the window is next created; a window that already exists keeps the parent it
// was given.
void SetEditorOwner(QWidget* Owner) { OwnerSlot() = Owner; }

// ---- Creation ----

TEditorForm::TEditorForm(QWidget* Owner) : QMainWindow(Owner, Qt::Window) {
  setObjectName(QStringLiteral("EditorForm"));
  SetHelpPage(this, HelpContext);
  // closeEvent schedules the deletion itself once a close is accepted, so Qt must not do it as
  // well.
  setAttribute(Qt::WA_DeleteOnClose, false);
  FormCreate();
}

void TEditorForm::FormCreate() {
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setDocumentMode(true);
  PageControl1->setMovable(false);
  setCentralWidget(PageControl1);
  CloseButton = new QToolButton(PageControl1);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setText(QStringLiteral("\u2715"));
  CloseButton->setToolTip(QStringLiteral("Close File"));
  CloseButton->setFixedSize(30, 30);
  CloseButton->setAutoRaise(true);
  PageControl1->setCornerWidget(CloseButton, Qt::TopRightCorner);

  // The actions have to exist before the connection to CloseFileAction and the disabling loop
  // further down, because these fields start as null.
  CreateActions();
  CreateMenus();
  CreateToolBar();
  StatusPanel1 = new QLabel(this);
  StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
  StatusPanel1->setFixedWidth(125);
  StatusPanel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  StatusPanel2 = new QLabel(this);
  StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
  StatusPanel2->setFixedWidth(125);
  StatusPanel3 = new QLabel(this);
  StatusPanel3->setObjectName(QStringLiteral("StatusPanel3"));
  StatusPanel3->setFixedWidth(62);
  statusBar()->addWidget(StatusPanel1);
  statusBar()->addWidget(StatusPanel2);
  statusBar()->addWidget(StatusPanel3);

  connect(CloseButton, &QToolButton::clicked, CloseFileAction, &QAction::trigger);
  // Runs on a tab switch and also when adding or removing a tab changes the current one, so status
  // and enabling follow the page in front.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
    MemoStatusChange();
    UpdateActionList(true);
  });
  // Without this policy the tab bar does not emit customContextMenuRequested. Both close commands
  // are enabled just before the menu opens because the page count may have changed since last
  // time, and the click position is mapped because popup expects screen coordinates.
  PageControl1->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(PageControl1->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
    CloseOtherTabsAction->setEnabled(TabMenuCloseManyEnabled(PageCount()));
    CloseAllTabsAction->setEnabled(TabMenuCloseManyEnabled(PageCount()));
    TabPopupMenu->popup(PageControl1->tabBar()->mapToGlobal(At));
  });

  WordWrapAction->setVisible(false);
  FIsClosing = false;
  FNewPageIfEmpty = false;
  setWindowTitle(ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + MsgEditorCaption));
  // Page commands start disabled until the first update.
  for (QAction* a : {SetFontAction,    ShowLineNumAction,  CopyAction,        CutAction,       PasteAction,
                     UndoAction,       RedoAction,         DeleteBlockAction, SelectAllAction, SaveAction,
                     SaveAsAction,     CloseFileAction,    FindAction,        ReplaceAction,   GoToLineAction,
                     MergeLinesAction, RemoveSpacesAction, Spaces3Action,     Spaces10Action,  ReverseComplementAction})
    a->setEnabled(false);
  FormatSequenceMenu->setEnabled(false);
  PageControl1->setVisible(false);

  TFormProperties props("TEditorForm");
  // The folder that the destructor of an earlier window stored under the same key.
  FOpenDialogDir = props.Value(QStringLiteral("OpenDialog1.InitialDir")).toString().toStdString();
  InitRecentlyUsedFiles();
  setAcceptDrops(true);
  resize(900, 640);
  // Must follow resize, since the offset is half of the new size. With an available area of 1920 x
  // 1040 at the origin the centres are (959, 519) and (449, 319), so the window goes to (510,
  // 200). Without a screen the position is left to the system.
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  AddWindowToTray(this);
}

TEditorForm::~TEditorForm() {
  // An exception that left a destructor would end the program, so everything that writes settings
  // stays inside the try. The tray entry is removed after it and therefore goes even when saving
  // failed.
  try {
    if (FRecentFiles) FRecentFiles->Save();
    TFormProperties props("TEditorForm");
    props.SetValue(QStringLiteral("OpenDialog1.InitialDir"), ToQString(FOpenDialogDir));
  } catch (...) {
    // A list or settings file that cannot be written costs only the list.
  }
  RemoveWindowFromTray(this);
}

TTrayWindowFacts TEditorForm::TrayFacts() const {
  TTrayWindowFacts f;
  f.ClassName = "TEditorForm";
  // Counts the pages with unsaved changes, not all the tabs.
  f.Count1 = GetNumOpenFiles();
  return f;
}

void TEditorForm::changeEvent(QEvent* Event) {
  QMainWindow::changeEvent(Event);
  // Qt sends ActivationChange both when the window gains and when it loses activation;
  // isActiveWindow lets only the gain through.
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TEditorForm::FormActivate() {
  AddWindowToTray(this);
  UpdateMenuForPinupItems(WindowsMenu, this);
  // A window left without pages gets its blank page on the next activation, but only if the latest
  // FindTextEditorWindow call asked for that.
  if (PageCount() == 0 && FNewPageIfEmpty) CreateNewPage();
}

// ---- Pages ----

void TEditorForm::HookPage(TInnerForm* Page) {
  TEditorMemo* memo = Page->SynMemo1;
  connect(memo, &QsciScintilla::cursorPositionChanged, this, [this] { MemoStatusChange(); });
  connect(memo, &QsciScintilla::selectionChanged, this, [this] { MemoStatusChange(); });
  connect(memo, &QsciScintilla::modificationChanged, this, [this] { MemoStatusChange(); });
  // Text changes arrive with every keystroke, so this update is not forced and may be throttled,
  // unlike the one made on a tab switch.
  connect(memo, &QsciScintilla::textChanged, this, [this] {
    MemoStatusChange();
    UpdateActionList();
  });
  Page->OnFileDrop = [this](const QStringList& Files) { FileDropNotify(Files); };
}

TInnerForm* TEditorForm::CreateNewPage() {
  auto* page = new TInnerForm(PageControl1);
  HookPage(page);
  page->SynMemo1->LoadTextBytes({});
  page->SetTitle("Untitled");
  const int index = PageControl1->addTab(page, QStringLiteral("Untitled"));
  page->SetModified(true);
  PageControl1->setCurrentIndex(index);
  // The tab control is hidden while there are no pages, by FormCreate at the start and by
  // CloseSheet after the last page, so it has to be shown again here.
  PageControl1->setVisible(true);
  page->SynMemo1->setFocus();
  MemoStatusChange();
  return page;
}

// Null means that there is no tab and is passed on as null; a widget that is not a TInnerForm
// raises. GetActiveInnerForm turns that exception into null, while the closing functions report
// it.
TInnerForm* TEditorForm::SheetToForm(QWidget* Sheet) const {
  if (!Sheet) return nullptr;
  auto* page = qobject_cast<TInnerForm*>(Sheet);
  if (!page) throw EZovaError("Internal error with the ZOVA Text Editor. Please report this to the software authors.");
  return page;
}

TInnerForm* TEditorForm::GetActiveInnerForm() const {
  try {
    return SheetToForm(PageControl1->currentWidget());
  } catch (...) {
    return nullptr;
  }
}

TEditorMemo* TEditorForm::GetActiveMemo() const {
  TInnerForm* page = GetActiveInnerForm();
  return page ? page->SynMemo1 : nullptr;
}

// QTabWidget::widget gives null for an index out of range, so such an index yields a null page and
// does not raise.
TInnerForm* TEditorForm::Page(int32_t Index) const { return SheetToForm(PageControl1->widget(Index)); }
int32_t TEditorForm::PageCount() const { return PageControl1->count(); }
void TEditorForm::ActivatePage(int32_t Index) { PageControl1->setCurrentIndex(Index); }

void TEditorForm::SetActiveCaption(const std::string& Caption) {
  // The current index is -1 when there are no tabs; the call then does nothing, and ActiveCaption
  // gives an empty string.
  const int i = PageControl1->currentIndex();
  if (i >= 0) PageControl1->setTabText(i, ToQString(Caption));
}

std::string TEditorForm::ActiveCaption() const {
  const int i = PageControl1->currentIndex();
  return i >= 0 ? PageControl1->tabText(i).toStdString() : std::string();
}

int32_t TEditorForm::FindOpenTab(const std::string& Title) const {
  const std::string wanted = Trim(Title);
  for (int32_t i = 0; i < PageCount(); ++i) {
    std::string title = Trim(Page(i)->Title());
    // The star is removed after trimming and only once: " *Report" is compared as "Report", but
    // "**Report" as "*Report". The title searched for keeps its star.
    if (!title.empty() && title[0] == '*') title.erase(0, 1);
    if (title == wanted) return i;
  }
  return -1;
}

int32_t TEditorForm::FindOpenFilePage(const std::string& FileName) const {
  const std::string wanted = Trim(FileName);
  // Names are compared over all pages before the disk is asked, so an exact match wins even when
  // an earlier tab holds the same file under another spelling.
  for (int32_t i = 0; i < PageCount(); ++i)
    if (Trim(Page(i)->FileName()) == wanted) return i;
  if (wanted.empty()) return -1;
  for (int32_t i = 0; i < PageCount(); ++i) {
    const std::string& name = Page(i)->FileName();
    std::error_code ec;
    // The overload with an error code gives false when a path cannot be examined, for example
    // because the file is gone, so one such page does not end the search with an exception.
    if (!name.empty() && std::filesystem::equivalent(name, wanted, ec)) return i;
  }
  return -1;
}

TInnerForm* TEditorForm::OpenFilePage(const std::string& FileName) {
  if (const int32_t open = FindOpenFilePage(FileName); open >= 0) {
    ActivatePage(open);
    return Page(open);
  }
  std::string bytes;
  try {
    // Read before any page is made, so that a failure leaves no blank tab behind.
    bytes = ReadEditorTextFile(FileName);
  } catch (const std::exception& e) {
    ShowOpenError(e);
    return nullptr;
  }
  TInnerForm* page = CreateNewPage();
  page->LoadFileText(bytes);
  page->SetFileName(FileName);
  AppendToRecentlyUsedFiles(FileName);
  // CreateNewPage captioned the tab "Untitled"; the new page is still the active one, so this
  // replaces the caption of the right tab.
  SetActiveCaption(TabCaption(page->Title(), page->GetNeedsSaved()));
  UpdateActionList(true);
  return page;
}

// The number of pages that need saving, whatever the name suggests. It casts directly instead of
// calling Page, so a foreign widget is skipped and does not raise.
int32_t TEditorForm::GetNumOpenFiles() const {
  int32_t n = 0;
  for (int32_t i = 0; i < PageCount(); ++i)
    if (TInnerForm* page = qobject_cast<TInnerForm*>(PageControl1->widget(i)); page && page->GetNeedsSaved()) ++n;
  return n;
}

bool TEditorForm::CloseFile(const std::string& FileName) {
  try {
    const int32_t i = FindOpenFilePage(FileName);
    if (i < 0) return false;
    TInnerForm* page = Page(i);
    // The page's own closing steps come before removeTab, so an exception from them leaves the tab
    // in place and the result is false. removeTab only detaches the widget, hence the delete after
    // it.
    page->CloseFile();
    page->FormCloseQuery();
    PageControl1->removeTab(i);
    delete page;
    return true;
  } catch (const std::exception& e) {
    ShowEntryError("Application error when closing a text editor file: ", e);
    return false;
  }
}

bool TEditorForm::CloseStringList(const std::string& Title) {
  try {
    const int32_t i = FindOpenTab(Title);
    if (i < 0) return false;
    CloseSheet(PageControl1->widget(i));
    return true;
  } catch (const std::exception& e) {
    ShowEntryError("Application error when closing a text editor string list: ", e);
    return false;
  }
}

bool TEditorForm::CloseActiveSheet() {
  try {
    return CloseSheet(PageControl1->currentWidget());
  } catch (const std::exception& e) {
    ShowEntryError("Application error when closing the active tab: ", e);
    return false;
  }
}

TEditorForm::TPageAnswer TEditorForm::AskToSavePage(TInnerForm& Page) {
  const TModalResult answer =
      Dialogs().MessageDlg(SaveChangesQuestion(Page.Title()), TMsgDlgType::mtConfirmation, {mbYes, mbNo, mbCancel}, 0);
  if (answer == mrNo) return TPageAnswer::Discard;
  // Cancel and any other way of leaving the dialog count as Keep, so text is given up only on an
  // explicit No.
  if (answer != mrYes) return TPageAnswer::Keep;
  std::error_code ec;
  // A page whose file has since been deleted or moved is treated like one that never had a file,
  // and the user is asked for a place.
  if (Page.FileName().empty() || !std::filesystem::is_regular_file(Page.FileName(), ec)) {
    // A page without a file: ask where, write it there, and ask nothing more.
    const std::string location = AskUserForFileSaveLocation(SuggestedSaveName(Page.Title()), nullptr);
    if (location.empty() || !Page.SaveFile(location)) return TPageAnswer::Keep;
    // The page is bound to the new place only after the write succeeded; a failed write leaves its
    // old name and the answer Keep.
    Page.SetFileName(location);
  } else if (!Page.SaveFile(Page.FileName())) {
    return TPageAnswer::Keep;
  }
  return TPageAnswer::Saved;
}

bool TEditorForm::CloseSheet(QWidget* Sheet) {
  TInnerForm* page = SheetToForm(Sheet);
  if (!page) return false;
  if (page->GetNeedsSaved()) {
    const TPageAnswer answer = AskToSavePage(*page);
    if (answer == TPageAnswer::Keep) return false;
    // Clearing the mark first keeps the closing steps below from saving text that the user has
    // just chosen to drop.
    if (answer == TPageAnswer::Discard) page->SetModified(false);
  }
  try {
    page->CloseFile();
    page->FormCloseQuery();
    const int i = PageControl1->indexOf(page);
    if (i >= 0) PageControl1->removeTab(i);
    delete page;
    PageControl1->setVisible(PageCount() > 0);
  } catch (const std::exception& e) {
    ShowEntryError("Application error when closing a text editor tab: ", e);
  }
  return true;
}

// ---- Closing the window ----

bool TEditorForm::ConfirmClosingPages() {
  bool checked = false;
  std::string value;
  // The question is skipped only when the preference could be read and is switched on; a
  // preference that cannot be read still asks.
  if (TryToGetPreferencesMainMenu(PrefCloseEditorWithoutWarning, checked, value) && checked) return true;
  TCheckDialogRequest request;
  request.Caption = "Closing Editor";
  request.Msg = windowTitle().toStdString();
  request.CheckText = PrefCloseEditorWithoutWarning;
  bool check = false;
  const TModalResult answer = Dialogs().MessageDlgCheck(request, check);
  UpdatePreferencesMainMenu(PrefCloseEditorWithoutWarning, check, PrefBoolToStr(check));
  return answer == mrOk || answer == mrYes;
}

bool TEditorForm::AskForQuit() {
  const int32_t modified = GetNumOpenFiles();
  if (modified == 0) return true;
  // A single modified page needs no general warning, as its own save question is enough.
  if (modified > 1 && !ConfirmClosingPages()) return false;
  // The last page first, as the window's own close asks them, each in view
  // while asked; the page the user had in front comes back.
  const int current = PageControl1->currentIndex();
  bool mayGo = true;
  for (int32_t i = PageCount() - 1; i >= 0 && mayGo; --i) {
    TInnerForm* page = Page(i);
    if (!page || !page->GetNeedsSaved()) continue;
    PageControl1->setCurrentIndex(i);
    // Stops at the first Keep. With three modified pages and Cancel on the second one asked, the
    // first may already be saved, the third is not asked, and the quit is off. No tab is removed
    // here, so the remembered index stays valid. A discarded page keeps its modified mark, because
    // the quit can still be called off.
    mayGo = AskToSavePage(*page) != TPageAnswer::Keep;
  }
  PageControl1->setCurrentIndex(current);
  return mayGo;
}

// Call only after AskForQuit returned true: clearing the marks makes closeEvent find nothing
// unsaved, so it closes without a question and any unsaved text is lost.
void TEditorForm::CloseAfterQuitAnswers() {
  // Each unsaved page was answered: what is still unsaved, the user let go.
  for (int32_t i = 0; i < PageCount(); ++i)
    if (TInnerForm* page = Page(i)) page->SetModified(false);
  close();
}

void TEditorForm::closeEvent(QCloseEvent* Event) {
  FIsClosing = true;
  const int32_t modified = GetNumOpenFiles();
  if (modified > 1) {
    if (!ConfirmClosingPages()) {
      FIsClosing = false;
      Event->ignore();
      return;
    }
    // Runs from the last page down because removing a tab shifts only those after it. Unlike
    // AskForQuit it does not stop at a cancelled question: the remaining pages are still handled,
    // and the count after the loop decides whether the window may go.
    for (int32_t i = PageCount() - 1; i >= 0; --i) {
      if (i >= PageCount()) continue;
      PageControl1->setCurrentIndex(i);
      CloseActiveSheet();
    }
  } else if (modified == 1) {
    CloseActiveSheet();
  }
  // Some pages may already have closed although the window stays, so the actions are enabled
  // afresh for what is left.
  if (GetNumOpenFiles() > 0) {
    FIsClosing = false;
    Event->ignore();
    UpdateActionList(true);
    return;
  }
  Event->accept();
  hide();
  // The object lives on until the event loop runs the deferred deletion. Clearing the pointer now
  // makes an entry point called in between create a new window instead of returning this hidden
  // one. A direct delete would destroy the window inside its own event handler.
  if (EditorForm == this) EditorForm = nullptr;
  deleteLater();
}

// ---- Entry points ----

TEditorForm* FindTextEditorWindow(bool NewPageIfEmpty) {
  try {
    if (!EditorForm) EditorForm = new TEditorForm(OwnerSlot());
    // Every call overwrites the flag, so a later call with false also stops blank pages on
    // activation. It is set before show, which may activate the window.
    EditorForm->FNewPageIfEmpty = NewPageIfEmpty;
    EditorForm->show();
    // Activation during show may already have added the blank page through FormActivate; the count
    // prevents a second one.
    if (NewPageIfEmpty && EditorForm->PageCount() == 0) EditorForm->CreateNewPage();
    return EditorForm;
  } catch (const std::exception& e) {
    ShowEntryError("Exception in FindTextEditorWindow: ", e);
    return nullptr;
  }
}

TEditorForm* OpenStringList(const TStringList* Lines, const std::string& Title, bool Focus) {
  // Checked before the window is requested and outside the try, so a null list raises to the
  // caller and no window is made for it.
  if (!Lines) throw EZovaError("Application error: trying to open nil TStrings");
  TEditorForm* form = FindTextEditorWindow(false);
  if (!form) return nullptr;
  try {
    TInnerForm* page = form->CreateNewPage();
    page->SetLines(*Lines);
    const std::string title = StringListTitle(Title);
    page->SetTitle(title);
    page->SetModified(true);
    // Relies on the page from CreateNewPage still being the active tab, since the caption is set
    // by current index.
    form->SetActiveCaption(TabCaption(title, true));
    form->UpdateActionList(true);
    page->SynMemo1->setCursorPosition(0, 0);
    // A minimized window is restored even without Focus; Focus only decides whether it is raised
    // and activated.
    if (form->isMinimized()) form->showNormal();
    if (Focus) {
      form->raise();
      form->activateWindow();
    }
  } catch (const std::exception& e) {
    ShowEntryError("Application error when opening a string list in the text editor: ", e);
  }
  return form;
}

TEditorForm* OpenFileAndFocus(const std::string& FileName, int32_t Line, int32_t Column) {
  TEditorForm* form = FindTextEditorWindow(false);
  if (!form) return nullptr;
  std::error_code ec;
  // A blank name or one that is not an existing regular file just shows the window, without a
  // message or a new page.
  if (Trim(FileName).empty() || !std::filesystem::is_regular_file(FileName, ec)) return form;
  // Has to be read before OpenFilePage, after which a file that opened is always found. A page
  // that was already open keeps the caret where the user left it.
  const bool wasOpen = form->FindOpenFilePage(FileName) >= 0;
  TInnerForm* page = form->OpenFilePage(FileName);
  if (page && !wasOpen) {
    const int32_t line = ClampCaretLine(Line, page->SynMemo1->lines());
    page->SynMemo1->setCursorPosition(line - 1, std::max(Column, 1) - 1);
    page->SynMemo1->ensureLineVisible(line - 1);
  }
  form->raise();
  return form;
}

bool StringListIsOpen(const std::string& Title) {
  try {
    TEditorForm* form = FindTextEditorWindow(false);
    return form && form->FindOpenTab(Title) >= 0;
  } catch (const std::exception& e) {
    ShowEntryError("Exception in StringListIsOpen: ", e);
    return false;
  }
}

bool CloseStringListTab(const std::string& Title) {
  try {
    TEditorForm* form = FindTextEditorWindow(false);
    if (!form) return false;
    const bool closed = form->CloseStringList(Title);
    // Also closes a window that was made only for this call and found no such title, because it
    // has no pages.
    if (form->PageCount() == 0) form->close();
    return closed;
  } catch (const std::exception& e) {
    ShowEntryError("Exception in CloseStringListTab: ", e);
    return false;
  }
}

bool CloseTextEditorFile(const std::string& FileName) {
  TEditorForm* form = FindTextEditorWindow(false);
  if (!form) return false;
  std::error_code ec;
  if (Trim(FileName).empty() || !std::filesystem::is_regular_file(FileName, ec)) return false;
  // Goes through CloseFile and so asks no save question, whereas CloseStringListTab reaches
  // CloseSheet, which does.
  const bool closed = form->CloseFile(FileName);
  if (form->PageCount() == 0) form->close();
  return closed;
}

void ConvertFileToZovaFormat() {
  // The conversion is only queued behind the current event, so this returns before it has run.
  if (TEditorForm* form = FindTextEditorWindow(false)) form->ConvertActionExecute();
}

// The result -1 stands both for a file that is not open and for an error already reported, so
// IsFileOpen answers false in either case.
int32_t FindOpenFilePage(const std::string& FileName) {
  try {
    TEditorForm* form = FindTextEditorWindow(false);
    return form ? form->FindOpenFilePage(FileName) : -1;
  } catch (const std::exception& e) {
    ShowEntryError("Exception in FindOpenFilePage: ", e);
    return -1;
  }
}

bool IsFileOpen(const std::string& FileName) {
  try {
    return FindOpenFilePage(FileName) >= 0;
  } catch (const std::exception& e) {
    ShowEntryError("Exception in IsFileOpen: ", e);
    return false;
  }
}

}  // namespace zova
