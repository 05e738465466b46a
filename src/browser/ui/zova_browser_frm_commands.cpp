// TZovaBrowserFrm: the commands of the menus and the tool bar.
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "browser/browser_rules.h"
#include "browser/help_context.h"
#include "browser/ui/browser_setup.h"
#include "browser/ui/local_page_server.h"
#include "browser/ui/zova_browser_frm.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/version.h"
#include "common/zova_thread.h"
#include "platform/dialogs.h"
#include "platform_qt/command_dialog.h"

namespace zova {

namespace {

QString QT(const std::string& S) { return QString::fromStdString(S); }

}  // namespace

// Builds the window's commands once; each later lambda reads members such as ToolBar1 or edAddress
// when the command runs, not when it is made. The order inside matters: the icon table copies the
// action pointers, so it has to come after the make calls that fill them.
void TZovaBrowserFrm::CreateActions() {
  // A is a reference to the member pointer, so the call itself fills the member. Name becomes the
  // object name, by which the action can be found with findChild. An empty Key leaves the action
  // without a shortcut, and an empty Hint leaves Qt's default tool tip, which is derived from the
  // caption.
  const auto make = [this](QAction*& A, const char* Name, const char* Caption, QKeySequence Key,
                           std::function<void()> Run, const char* Hint = "") {
    A = new QAction(QString::fromUtf8(Caption), this);
    A->setObjectName(QString::fromLatin1(Name));
    if (!Key.isEmpty()) A->setShortcut(Key);
    if (*Hint) A->setToolTip(QString::fromUtf8(Hint));
    // Listens to triggered, not toggled, so a command runs when the user activates it or code
    // calls trigger(), but not when code only changes its check mark. Run is copied into the
    // connection because the parameter is gone once make returns.
    connect(A, &QAction::triggered, this, [Run] { Run(); });
    // Adding the action to the window itself keeps its shortcut working in this window even when
    // no visible menu or tool bar contains the action.
    addAction(A);
  };
  // Wraps a page command so that the active tab is looked up at the moment of use. Without a page
  // the command does nothing, so F can rely on a non-null view. F is copied into the returned
  // function, since the reference would dangle by the time the action fires.
  const auto view = [this](const std::function<void(QWebEngineView*)>& F) {
    return [this, F] {
      if (QWebEngineView* v = ActiveTabChromium()) F(v);
    };
  };
  make(actNext, "actNext", "Forward", QKeySequence(Qt::ALT | Qt::Key_Right),
       view([](QWebEngineView* v) { v->forward(); }));
  make(actPrev, "actPrev", "Back", QKeySequence(Qt::ALT | Qt::Key_Left), [this] {
    if (QWebEngineView* v = ActiveTabChromium()) {
      actPrev->setEnabled(false);
      v->back();
      actPrev->setEnabled(v->history()->canGoBack());
    }
  });
  make(actReload, "actReload", "Reload", QKeySequence(Qt::Key_F5), view([](QWebEngineView* v) { v->reload(); }));
  make(actStop, "actStop", "Stop", {}, view([](QWebEngineView* v) { v->stop(); }));
  make(actExportExcel, "actExportExcel", "E&xport to Excel", {}, [this] { actExportExcelExecute(false); });
  make(actExportCSV, "actExportCSV", "Export to &CSV", {}, [this] { actExportExcelExecute(true); });
  make(actCopyToClipboard, "actCopyToClipboard", "Copy to Clipboard", {}, [this] { actCopyToClipboardExecute(); });
  make(
      actCloseTab, "actCloseTab", "Close Current Tab", QKeySequence(Qt::CTRL | Qt::Key_W),
      [this] { ZovaBrowserPanel1->CloseActiveTab(); }, "Close the currently active tab");
  make(actDisplayHelpContents, "actDisplayHelpContents", "Contents", QKeySequence(Qt::Key_F1),
       [this] { actDisplayHelpContentsExecute(); });
  // One command serves both the address edit and the page, and keyboard focus picks the target:
  // with the focus in the address edit the page is left alone. Select All, Paste and Copy follow
  // the same rule.
  make(actCut, "actCut", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X), [this] {
    if (edAddress->hasFocus())
      edAddress->cut();
    else if (QWebEngineView* v = ActiveTabChromium())
      v->triggerPageAction(QWebEnginePage::Cut);
  });
  make(
      actFindText, "actFindText", "&Find Text", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { actFindTextExecute(); },
      "Find text in the current content");
  make(actExit, "actExit", "&Exit", {}, [this] {
    // Cleared before close(), so that the close event already finds no viewed file.
    FViewedFile.clear();
    close();
  });
  make(actZoomReset, "actZoomReset", "Zoom Default", QKeySequence(Qt::CTRL | Qt::Key_0),
       view([](QWebEngineView* v) { v->setZoomFactor(1.0); }));
  // Moves in steps of 0.1 and stops at 0.25, the smallest factor Qt WebEngine accepts: 0.3 goes to
  // 0.25, not 0.2. Zooming in from there gives 0.35, so the round values return only after Zoom
  // Default.
  make(actZoomOut, "actZoomOut", "Zoom Out", QKeySequence(Qt::CTRL | Qt::Key_Down),
       view([](QWebEngineView* v) { v->setZoomFactor(std::max(0.25, v->zoomFactor() - 0.1)); }));
  // Stops at 5.0, Qt WebEngine's largest factor; from 4.95 a step gives 5.0 instead of 5.05.
  make(actZoomIn, "actZoomIn", "Zoom In", QKeySequence(Qt::CTRL | Qt::Key_Up),
       view([](QWebEngineView* v) { v->setZoomFactor(std::min(5.0, v->zoomFactor() + 0.1)); }));
  make(actSelectAll, "actSelectAll", "Select All", QKeySequence(Qt::CTRL | Qt::Key_A), [this] {
    if (edAddress->hasFocus())
      edAddress->selectAll();
    else if (QWebEngineView* v = ActiveTabChromium())
      v->triggerPageAction(QWebEnginePage::SelectAll);
  });
  make(actPaste, "actPaste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V), [this] {
    if (edAddress->hasFocus())
      edAddress->paste();
    else if (QWebEngineView* v = ActiveTabChromium())
      v->triggerPageAction(QWebEnginePage::Paste);
  });
  make(actZovaWebsite, "actZovaWebsite", "ZOVA &Website", {}, [this] { LoadInActiveTab(DefaultHomePage()); });
  make(actNewWindow, "actNewWindow", "Open New &Window", QKeySequence(Qt::CTRL | Qt::Key_N),
       [this] { actNewWindowExecute(); });
  make(actNewTab, "actNewTab", "New &Tab", QKeySequence(Qt::CTRL | Qt::Key_T), [this] { NewTab(QString()); });
  make(actPrint, "actPrint", "&Print", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { actPrintExecute(); });
  make(actSaveToTextFile, "actSaveToTextFile", "&Save to File", QKeySequence(Qt::CTRL | Qt::Key_S),
       [this] { actSaveToTextFileExecute(); });
  make(AddToAlignment, "AddToAlignment", "Add To Alignment", {}, [this] { AddToAlignmentExecute(); });
  make(actLoadHTML, "actLoadHTML", "Load HTML", {}, [this] {
    // An unset chooser hook counts as a cancelled dialog: the empty name ends the command without
    // touching the tabs.
    const std::string file = BrowserHooks().ChooseFile
                                 ? BrowserHooks().ChooseFile("Open HTML File", "HTML Files|*.htm;*.html", "", false)
                                 : std::string();
    if (file.empty()) return;
    // The chosen file is opened through the address the local page server gives it, not through
    // its plain path.
    const QUrl url = TLocalPageServer::Instance().UrlOfFile(file);
    edAddress->setText(url.toString());
    NewTab(url.toString());
  });
  make(actCopy, "actCopy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C), [this] {
    if (edAddress->hasFocus())
      edAddress->copy();
    else if (QWebEngineView* v = ActiveTabChromium())
      v->triggerPageAction(QWebEnginePage::Copy);
  });
  make(
      BrowserInfoAction, "BrowserInfoAction", "Browser Properties", {}, [this] { BrowserInfoActionExecute(); },
      "Display browser settings and other information");
  make(actTabLeft, "actTabLeft", "Previous Tab", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
       [this] { TabLeftRight(-1); });
  make(actTabRight, "actTabRight", "Next Tab", QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { TabLeftRight(1); });
  make(
      ActionAnalysisSummary, "ActionAnalysisSummary", "&Analysis Summary", {},
      [this] { ActionAnalysisSummaryExecute(); }, "Display analysis summary statistics");
  make(
      SaveImageToFileAction, "SaveImageToFileAction", "Export Image", {}, [this] { SaveImageToFileActionExecute(); },
      "Save the displayed image to the local file system");
  // Starts hidden, so the command is offered only once other code makes it visible.
  SaveImageToFileAction->setVisible(false);
  make(ToggleToolBar, "ToggleToolBar", "ToolBar", {}, [this] { ToolBar1->setVisible(ToggleToolBar->isChecked()); });
  make(ToggleStatusBar, "ToggleStatusBar", "Status Bar", {},
       [this] { StatusBar->setVisible(ToggleStatusBar->isChecked()); });
  // Pictures of the tool bar's commands from the desktop's icon theme.
  const std::pair<QAction*, const char*> icons[] = {{actPrev, "go-previous"},
                                                    {actNext, "go-next"},
                                                    {actReload, "view-refresh"},
                                                    {actStop, "process-stop"},
                                                    {actSaveToTextFile, "document-save"},
                                                    {actPrint, "document-print"},
                                                    {actExportExcel, "x-office-spreadsheet"},
                                                    {actCopyToClipboard, "edit-copy"},
                                                    {actFindText, "edit-find"},
                                                    {actZoomIn, "zoom-in"},
                                                    {actZoomOut, "zoom-out"},
                                                    {actZoomReset, "zoom-original"},
                                                    {actCopy, "edit-copy"},
                                                    {actCut, "edit-cut"},
                                                    {actPaste, "edit-paste"},
                                                    {actDisplayHelpContents, "help-contents"}};
  // fromTheme gives an empty icon when the desktop's theme lacks the name; the command keeps its
  // caption and works without a picture.
  for (const auto& [action, icon] : icons) action->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
  // The two toggles become checkable only here, before setChecked, because a check mark set on an
  // action that is not checkable is ignored. setChecked emits toggled but not triggered, so the
  // handlers do not run and the bars need not exist yet.
  ToggleToolBar->setCheckable(true);
  ToggleToolBar->setChecked(true);
  ToggleStatusBar->setCheckable(true);
  ToggleStatusBar->setChecked(true);
}

void TZovaBrowserFrm::AddressReturnPressed() {
  const QString text = edAddress->text().trimmed();
  // fromUserInput completes what the user typed: a host name without a scheme gets http, while an
  // absolute file path becomes a file address. Blank text and a window without an active page are
  // ignored.
  if (!text.isEmpty() && ActiveFrame()) LoadInActiveTab(QUrl::fromUserInput(text).toString());
}

// ---- Save, copy, print ----

void TZovaBrowserFrm::actSaveToTextFileExecute() {
  // Checked before the file question, so the user is not asked for a name when there is no page to
  // supply the text.
  if (!ActiveFrame()) return;
  try {
    const std::string proposed = ProposedTextFileName(FMode, DocumentTitle);
    const std::string file =
        BrowserHooks().ChooseFile
            ? BrowserHooks().ChooseFile("Save to File", "Text Files|*.txt|All Files|*.*", proposed, true)
            : std::string();
    // A name of blanks only counts as cancelled, but the name is kept untrimmed when it is used.
    if (Trim(file).empty()) return;
    // Name and token are stored before the request goes out, because the command ends here and the
    // rest happens when the page's reply arrives. A second save started before that reply replaces
    // both values. The catch below covers only the steps up to sending, not the handling of the
    // reply.
    FSaveTextFileName = file;
    TProcessMessage m;
    m.Name = ReqSaveCaptionToText;
    // Incremented before use, so the first token is 1 and the initial 0 of FSaveToken and
    // FCopyToken matches no issued request. Save and copy draw from the same counter, which keeps
    // their tokens apart.
    m.Token = ++FNextToken;
    FSaveToken = m.Token;
    ActiveFrame()->SendProcessMessage(m);
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Oh no! An error has occurred: ") + UserErrorText(e), TMsgDlgType::mtError, {mbOK},
                         0);
  }
}

// Only sends the request; the clipboard is not yet changed when this returns. FCopyToken remembers
// the latest request, so a repeated copy replaces the token of the one before.
void TZovaBrowserFrm::actCopyToClipboardExecute() {
  TBrowserFrame* frame = ActiveFrame();
  if (!frame) return;
  TProcessMessage m;
  m.Name = ReqCopyAllToClipboard;
  m.Token = ++FNextToken;
  FCopyToken = m.Token;
  // The page's text is read apart from any selection, so the page stays as it is.
  frame->SendProcessMessage(m);
}

void TZovaBrowserFrm::actPrintExecute() {
  QWebEngineView* v = ActiveTabChromium();
  if (!v) return;
  // On the heap because QWebEngineView::print works asynchronously and needs the printer until
  // printFinished, long after this method has returned. A cancelled dialog starts no print and so
  // gives no such signal, which is why that path deletes the printer itself.
  auto* printer = new QPrinter(QPrinter::HighResolution);
  TCommandDialog<QPrintDialog> dialog(printer, this);
  if (!dialog.Answered()) {
    delete printer;
    return;
  }
  // Connected before print() so the signal cannot be missed. The single-shot connection ends after
  // one signal; a lasting one would delete the same printer again when the view finishes its next
  // print.
  connect(
      v, &QWebEngineView::printFinished, this, [printer](bool) { delete printer; }, Qt::SingleShotConnection);
  v->print(printer);
}

// Returns at once; Done is called later from the page's signal, except when there is no page,
// where it gets false before this returns. Done may be empty. Callers must not expect the file to
// exist on return.
void TZovaBrowserFrm::PrintToPdf(const QString& FileName, std::function<void(bool)> Done) {
  QWebEngineView* v = ActiveTabChromium();
  if (!v) {
    if (Done) Done(false);
    return;
  }
  // Single-shot, so that a later PDF from the same page does not call this Done a second time.
  connect(
      v->page(), &QWebEnginePage::pdfPrintingFinished, this,
      [Done](const QString&, bool Ok) {
        if (Done) Done(Ok);
      },
      Qt::SingleShotConnection);
  // The margins are in points, QPageLayout's default unit: 15 points are about 5.3 mm.
  v->page()->printToPdf(FileName,
                        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15)));
}

// ---- Export ----

void TZovaBrowserFrm::actExportExcelExecute(bool Csv) {
  // Windows that were given no exporter through SetMatrixExport have nothing to export, so the
  // command ends silently.
  if (!FMatrixExport) return;
  try {
    const std::string dataName = BrowserHooks().DataFileNameOnly ? BrowserHooks().DataFileNameOnly() : std::string();
    // Proposes the data file's name, an underscore and the exporter's procedure name; without the
    // data name hook the proposal starts with the underscore.
    std::string file = dataName + "_" + FMatrixExport->ExportProcedureString();
    // Csv only chooses the type proposed first. The answer decides what is written, and file is
    // passed by reference, so both may differ from the proposal afterwards. An unset hook counts
    // as cancelled.
    const TExportType type = BrowserHooks().PromptUserWriteOutput
                                 ? BrowserHooks().PromptUserWriteOutput(file, Csv ? EXcsvDisp : EXexcelDisp)
                                 : EXnone;
    if (type == EXnone) return;
    // Tested after the question, because only then is the final name known. Any answer other than
    // Yes, including closing the box, leaves the existing file alone.
    if (FileExistsNotDir(file) &&
        Dialogs().MessageDlg("The specified file already exists. Do you want to overwrite it?",
                             TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0, "Overwrite File?") != mrYes)
      return;
    FMatrixExport->DoResultsExport(static_cast<uint8_t>(type), file);
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Oh no! An error occurred: ") + UserErrorText(e), TMsgDlgType::mtError, {mbOK}, 0);
  }
}

// ---- Find ----

void TZovaBrowserFrm::actFindTextExecute() {
  // Built at first use and then reused, so the search text and the case choice survive closing the
  // dialog. As a child of the window it is freed with it, and the captured edit and check box live
  // as long as the dialog whose signals use them.
  if (!FFindDialog) {
    FFindDialog = new QDialog(this);
    FFindDialog->setObjectName(QStringLiteral("FindDialog1"));
    FFindDialog->setWindowTitle(QStringLiteral("Find"));
    auto* layout = new QHBoxLayout(FFindDialog);
    auto* edit = new QLineEdit(FFindDialog);
    edit->setObjectName(QStringLiteral("FindEdit"));
    auto* matchCase = new QCheckBox(QStringLiteral("Match case"), FFindDialog);
    matchCase->setObjectName(QStringLiteral("MatchCase"));
    auto* next = new QPushButton(QStringLiteral("Find Next"), FFindDialog);
    // As the default button it also answers Enter in the edit, so pressing Enter repeatedly steps
    // through the matches.
    next->setDefault(true);
    layout->addWidget(new QLabel(QStringLiteral("Find what:"), FFindDialog));
    layout->addWidget(edit, 1);
    layout->addWidget(matchCase);
    layout->addWidget(next);
    connect(next, &QPushButton::clicked, this,
            [this, edit, matchCase] { FindText(edit->text(), matchCase->isChecked()); });
    // Editing the text marks the next search as a new one, even if the user types the old text
    // again before searching.
    connect(edit, &QLineEdit::textChanged, this, [this] { FFindNext = false; });
  }
  // show() rather than exec() leaves the page usable while the dialog is open; raise() brings
  // forward one that is already open behind other windows.
  FFindDialog->show();
  FFindDialog->raise();
}

// Can be called without the dialog, which is why it compares the text itself and does not rely on
// FFindNext alone. Searching "ATG" twice clears nothing the second time and moves to the next
// match; then "ATGC" differs from FLastFindText, so the old search is dropped first. An empty Text
// just clears the highlighting.
void TZovaBrowserFrm::FindText(const QString& Text, bool MatchCase) {
  QWebEngineView* v = ActiveTabChromium();
  if (!v) return;
  // The first search starts afresh; later ones go on from the last match.
  if (!FFindNext || Text != FLastFindText) v->findText(QString());
  FLastFindText = Text;
  FFindNext = true;
  v->findText(Text, MatchCase ? QWebEnginePage::FindCaseSensitively : QWebEnginePage::FindFlags());
  v->update();
}

// ---- Summary, properties, image, help ----

void TZovaBrowserFrm::ActionAnalysisSummaryExecute() {
  // The flag alone is not enough: a summary announced without lines also leads to the message
  // instead of an empty page.
  if (FHasAnalysisSummary && !FAnalysisSummary.empty())
    ResultDisplay().ShowTextPage(FAnalysisSummary, "Analysis Summary");
  else
    Dialogs().ShowMessage("Cannot display the analysis summary because it does not exist in the browser");
}

// Collects the values at the time of the call. The settings are those of the shared profile, so an
// attribute overridden for a single page does not show up here. Labels are padded by hand to line
// up the values in plain text.
std::vector<std::string> TZovaBrowserFrm::BrowserInfo() const {
  const QWebEngineProfile* profile = ZovaWebProfile();
  const QWebEngineSettings* s = profile->settings();
  const auto yes = [](bool B) { return std::string(B ? "True" : "False"); };
  // Bytes to whole megabytes of 1024 * 1024: 157286400 bytes give 150.
  const auto mb = [](double Bytes) { return FormatFloatN(Bytes / 1048576.0, 0); };
  int64_t available = 0;
  GetAvailablePhysicalMemory(available);
  std::vector<std::string> lines;
  lines.push_back("Chrome version:          " + std::string(qWebEngineChromiumVersion()));
  lines.push_back("Qt WebEngine version:    " + std::string(qWebEngineVersion()));
  lines.push_back("Used memory(MB):         " + mb(static_cast<double>(GetCurrentProcessMemoryBytes())));
  lines.push_back("Available memory(MB):    " + mb(static_cast<double>(available)));
  lines.push_back("JavaScript enabled:      " + yes(s->testAttribute(QWebEngineSettings::JavascriptEnabled)));
  // Derived from the flags in the environment, not from the graphics actually in use. An unset
  // variable reads as empty text, indexOf gives -1, and the line says True.
  lines.push_back("Enable GPU:              " +
                  yes(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").indexOf("--disable-gpu") < 0));
  // An empty note means the sandbox is on; otherwise the note itself is shown as the value.
  lines.push_back("Sandbox:                 " +
                  (BrowserSandboxNote().empty() ? std::string("on") : BrowserSandboxNote()));
  lines.push_back("Scale factor:            " + fmt::format("{:.2f}", devicePixelRatioF()));
  lines.push_back("Default encoding         " + s->defaultTextEncoding().toStdString());
  lines.push_back("User agent               " + profile->httpUserAgent().toStdString());
  lines.push_back("Cache folder             " + profile->cachePath().toStdString());
  lines.push_back("Allow access from files  " +
                  yes(s->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls)));
  lines.push_back("Allow insecure content   " + yes(s->testAttribute(QWebEngineSettings::AllowRunningInsecureContent)));
  lines.push_back("Disable JS close windows " +
                  yes(!s->testAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript)));
  // The label says Disable while the attribute says allowed, so the value is negated: a page
  // setting that permits clipboard access is listed as False. The image loading line works the
  // same way.
  lines.push_back("Disable JS access ClpBrd " +
                  yes(!s->testAttribute(QWebEngineSettings::JavascriptCanAccessClipboard)));
  lines.push_back("Disable image loading    " + yes(!s->testAttribute(QWebEngineSettings::AutoLoadImages)));
  lines.push_back("Hyperlink auditing       " + yes(s->testAttribute(QWebEngineSettings::HyperlinkAuditingEnabled)));
  lines.push_back("Smooth scrolling          " +
                  std::string(s->testAttribute(QWebEngineSettings::ScrollAnimatorEnabled) ? "enabled" : "disabled"));
  return lines;
}

void TZovaBrowserFrm::BrowserInfoActionExecute() { ResultDisplay().ShowTextPage(BrowserInfo(), "Browser Properties"); }

void TZovaBrowserFrm::SaveImageToFileActionExecute() {
  try {
    const std::string file = BrowserHooks().ChooseFile
                                 ? BrowserHooks().ChooseFile("Export Image", "PNG Image|*.png", "", true)
                                 : std::string();
    if (file.empty()) return;
    // No format is given, so the writer chooses it from the suffix of the file name.
    QImageWriter writer(QT(file));
    // write() reports failure by its result only; throwing brings it to the same message as other
    // errors. With no picture loaded the image is null, which also fails here and is reported.
    if (!writer.write(CaptionImage->pixmap().toImage())) throw EZovaError(writer.errorString().toStdString());
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Application error: ") + UserErrorText(e), TMsgDlgType::mtError, {mbOK}, 0);
  }
}

// The first match wins: a topic set with SetHelpTopic outranks the mode, the two browser modes
// have their own help page, and other windows use the program's help contents. The last branch
// keeps help working when that hook is not set.
void TZovaBrowserFrm::actDisplayHelpContentsExecute() {
  try {
    if (!FHelpTopic.empty())
      Dialogs().ShowContextSensitiveHelp(FHelpTopic);
    else if (FMode == bmBrowser || FMode == bmDefaultBrowser)
      Dialogs().ShowContextSensitiveHelp(MapHelpContextToKeyword(2023));
    else if (BrowserHooks().DisplayHelpContents)
      BrowserHooks().DisplayHelpContents();
    else
      Dialogs().ShowContextSensitiveHelp(MapHelpContextToKeyword(6013));
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Oh no! Failed to initialize the help browser: ") + UserErrorText(e),
                         TMsgDlgType::mtError, {mbOK}, 0);
  }
}

// ---- Tabs and windows ----

void TZovaBrowserFrm::actNewWindowExecute() {
  TZovaBrowserFrm* w = CreateNewChromiumBrowserWindow(bmDefaultBrowser, nullptr, false);
  // Shifted 20 pixels right and down, so the new window does not exactly cover this one.
  w->move(pos() + QPoint(20, 20));
  w->InitialTab(QT(NcbiSiteUrl()));
}

void TZovaBrowserFrm::OpenLinkInNewWindow(const std::string& Url) {
  try {
    // Created as bmDefaultBrowser even if this window has another mode, since asking for bmBrowser
    // would reuse the shared window with a new tab. RunInModeOf then gives the new window the
    // set-up that belongs to this window's mode.
    TZovaBrowserFrm* w = CreateNewChromiumBrowserWindow(bmDefaultBrowser, nullptr, false);
    w->RunInModeOf(FMode);
    w->GoToUrl(Trim(Url), "");
    w->show();
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Oh no! An error occurred during navigation: ") + UserErrorText(e),
                         TMsgDlgType::mtError, {mbOK}, 0);
  }
}

// Step is -1 for the previous tab and 1 for the next, wrapping at both ends.
void TZovaBrowserFrm::TabLeftRight(int Step) {
  QTabBar* tabs = ZovaBrowserPanel1->Tabs;
  const int n = tabs->count();
  // Without tabs the remainder below would divide by zero.
  if (n == 0) return;
  // In C++ the remainder of a negative number is negative, hence the added n. With 3 tabs, going
  // left from tab 0 gives -1 % 3 = -1, plus 3 is 2, the last tab; going right from tab 2 gives 3 %
  // 3 = 0, and the second remainder turns 0 + 3 back into 0.
  tabs->setCurrentIndex(((tabs->currentIndex() + Step) % n + n) % n);
}

}  // namespace zova
