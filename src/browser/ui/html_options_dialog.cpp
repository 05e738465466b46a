/*
 * Asks for settings on an HTML form shown in a frame and passes the page's answer to the caller.
 * LoadOptionsFile writes a page, gives it a token and loads it. OK makes the page submit its form
 * and asks for the outcome; HandleMessage sends the caller's own request only when that outcome is
 * true, and then hands the second reply to the handler and the observers. The token ties a reply
 * to the page it was asked of, so loading another page or hiding the dialog cuts off what is still
 * under way.
 */
#include "browser/ui/html_options_dialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>

#include "browser/browser_rules.h"
#include "browser/placeholder_page.h"
#include "browser/ui/browser_tabs.h"
#include "browser/ui/local_page_server.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_files.h"
#include "common/string_utils.h"
#include "platform/dialogs.h"
#include "platform/display_info.h"
#include "platform_qt/stay_in_front.h"
#include "platform_qt/window_placement.h"

namespace zova {

namespace {

// Pascal's StrToBool: "true"/"false" in any case, or a number (non-zero is true).
bool TextToBool(const std::string& Text) {
  const std::string t = LowerCase(Trim(Text));
  if (t == "true") return true;
  if (t == "false") return false;
  size_t used = 0;
  try {
    const double v = std::stod(t, &used);
    // stod stops at the first character it cannot use, so the count decides: "1" uses 1 of 1 and
    // is true, "1x" uses 1 of 2 and falls through to the error. Text that does not start with a
    // number, the empty text included, makes stod throw and ends in the same error.
    if (used == t.size()) return v != 0.0;
  } catch (const std::exception&) {
  }
  throw EZovaError("\"" + Text + "\" is not a valid boolean value");
}

}  // namespace

THtmlOptionsDialog::THtmlOptionsDialog(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("HtmlOptionsDialog"));
  SetStayInFront(*this, true);
  setWindowTitle(QStringLiteral("ZOVA Export Options"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FBrowser = new TBrowserFrame(this);
  FBrowser->setObjectName(QStringLiteral("CEFWindowParent1"));
  layout->addWidget(FBrowser, 1);
  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("BottomPanel"));
  bottom->setFixedHeight(45);
  bottom->setStyleSheet(QStringLiteral("#BottomPanel { background: rgb(247, 248, 248); }"));
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(6, 4, 6, 4);
  FToolBar = new QToolBar(bottom);
  FToolBar->setObjectName(QStringLiteral("ToolBar1"));
  FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bottomLayout->addStretch(1);
  bottomLayout->addWidget(FToolBar);
  bottomLayout->addStretch(1);
  layout->addWidget(bottom);
  OptionsDlgStatusBar = new QLabel(QStringLiteral("Ready"), this);
  OptionsDlgStatusBar->setObjectName(QStringLiteral("OptionsDlgStatusBar"));
  OptionsDlgStatusBar->setContentsMargins(6, 2, 6, 2);
  layout->addWidget(OptionsDlgStatusBar);

  const auto make = [this](QAction*& A, const char* Name, const char* Caption, QKeySequence Key, const char* Hint,
                           void (THtmlOptionsDialog::*Run)()) {
    A = new QAction(QString::fromUtf8(Caption), this);
    A->setObjectName(QString::fromLatin1(Name));
    A->setShortcut(Key);
    A->setToolTip(QString::fromUtf8(Hint));
    // Qt does not support exceptions that leave a slot, so they end here in a message box.
    // OkActionExecute relies on this when it throws for a missing DomProcName.
    connect(A, &QAction::triggered, this, [this, Run] {
      try {
        (this->*Run)();
      } catch (const std::exception& e) {
        Dialogs().MessageDlg(UserErrorText(e, "Could not carry out the command"), TMsgDlgType::mtError, {mbOK}, 0);
      }
    });
    addAction(A);
  };
  make(HelpAction, "HelpAction", "&Help", QKeySequence(Qt::Key_F1), "Display help documentation",
       &THtmlOptionsDialog::HelpActionExecute);
  // As a shortcut, Esc is taken before QDialog's own handling of the key, which would hide the
  // dialog without telling the observers.
  make(CancelAction, "CancelAction", "&Cancel", QKeySequence(Qt::Key_Escape),
       "Abort the current operation and close this window", &THtmlOptionsDialog::CancelActionExecute);
  make(OkAction, "OkAction", "&Ok", QKeySequence(Qt::CTRL | Qt::Key_S), "Save the current settings and continue",
       &THtmlOptionsDialog::OkActionExecute);
  for (QAction* a : {HelpAction, CancelAction, OkAction}) {
    FToolBar->addAction(a);
    if (QWidget* w = FToolBar->widgetForAction(a)) w->setMinimumSize(115, 30);
  }
  FBrowser->OnBrowserMessage = [this](QObject*, const TProcessMessage& M) { HandleMessage(M); };
  FBrowser->OnBrowserPreKey = [this](QObject*, int32_t Key, Qt::KeyboardModifiers Modifiers) {
    // Esc, F1 and Ctrl+S inside the form act as the buttons.
    const QKeySequence pressed(
        QKeyCombination(Modifiers & (Qt::ShiftModifier | Qt::ControlModifier), static_cast<Qt::Key>(Key)));
    // A hidden action is passed over, so F1 does nothing on a form whose help has been hidden.
    for (QAction* a : {HelpAction, CancelAction, OkAction})
      if (a->isVisible() && a->shortcut() == pressed) a->trigger();
  };
  connect(FBrowser->Chromium1->page(), &QWebEnginePage::loadFinished, this, [this](bool Ok) {
    if (OnPageLoaded) OnPageLoaded(Ok);
  });
  // Three buttons of 115 pixels and 40 to spare make 385, so a form that asks for less width still
  // shows the whole button row.
  setMinimumWidth(3 * 115 + 40);
  resize(400, 300);
  SetHtmlOptionsDialog(this);
}

THtmlOptionsDialog::~THtmlOptionsDialog() {
  // Another dialog may have installed itself since; only this one's own entry is taken back.
  if (HtmlOptionsDialog() == this) SetHtmlOptionsDialog(nullptr);
  CleanupTempFiles();
}

namespace {
// Turns null by itself when the dialog is destroyed, so the next TheHtmlOptionsDialog call makes a
// new one instead of returning a dangling reference.
QPointer<THtmlOptionsDialog> gTheHtmlOptionsDialog;
}  // namespace

THtmlOptionsDialog& TheHtmlOptionsDialog() {
  if (!gTheHtmlOptionsDialog) gTheHtmlOptionsDialog = new THtmlOptionsDialog(nullptr);
  return *gTheHtmlOptionsDialog;
}

THtmlOptionsDialog* ExistingHtmlOptionsDialog() { return gTheHtmlOptionsDialog; }

// Lasts only until the next LoadOptionsFile, which shows Help again; call it after loading the
// form.
void THtmlOptionsDialog::HideHelpAction() { HelpAction->setVisible(false); }

void THtmlOptionsDialog::LoadOptionsFile(const std::string& Template, const std::string& Script,
                                         const std::string& Caption, int32_t Width, int32_t Height,
                                         int32_t AHelpContext) {
  OkAction->setVisible(true);
  HelpAction->setVisible(true);
  if (!isVisible()) show();
  HelpContext = AHelpContext;
  OptionsName = ExtractFileBaseName(ExtractFileName(Template));
  const int32_t screen = DisplayInfo().ScreenPixelsPerInch();
  const int32_t design = DisplayInfo().DesignedPixelsPerInch();
  // The height of the button panel and status line, added so that Width and Height measure the
  // page itself: a scaled height of 300 with 70 pixels below the page gives a window 370 high. It
  // is taken after show(), once the layout has given the frame its size.
  const int bottom = height() - FBrowser->height();
  resize(ScaledToScreen(Width, screen, design), ScaledToScreen(Height, screen, design) + bottom);
  KeepOnScreen();
  setWindowTitle(QString::fromStdString(Caption));
  const std::string resolved = GetPrivateFile(Template, false);
  // A missing template is thrown to the caller, while a failure to write or load the page is
  // reported in the message box below.
  if (!FileExistsNotDir(resolved)) throw EZovaError(MissingOptionsFileMessage(Template));
  try {
    const std::string page = WriteOptionsPage(resolved, Script);
    // Noted before the page is loaded, so the file is deleted with the others even if a later step
    // throws.
    FTempFiles.push_back(page);
    // The templates' folder is served as one host: a page may load what lies beside it and nothing else.
    TLocalPageServer::Instance().RegisterFolder(QStringLiteral("dialogs"), ExtractFilePath(resolved));
    const QUrl url = TLocalPageServer::Instance().UrlOfFile(page);
    FUrl = page;
    FPageToken = ++FNextToken;
    FAnswered = false;
    FormValidated = false;
    FBrowser->Chromium1->load(url);
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Oh no! Failed to load html options dialog: ") + UserErrorText(e),
                         TMsgDlgType::mtError, {mbOK}, 0);
  }
}

// Either function may be empty. Both lists are emptied by the first answer or cancel, so observers
// have to be added anew for each form.
void THtmlOptionsDialog::AddObserver(std::function<void(QObject*)> Cancel, std::function<void(QObject*)> Done) {
  FCancelObservers.push_back(std::move(Cancel));
  FDoneObservers.push_back(std::move(Done));
}

void THtmlOptionsDialog::ClearObservers() {
  FCancelObservers.clear();
  FDoneObservers.clear();
}

void THtmlOptionsDialog::OkActionExecute() {
  // The page checks its form on submit and records the outcome for the reading that follows.
  FBrowser->RunScript(QStringLiteral("$(\"form\").submit()"));
  // Checked before anything is asked of the page, because HandleMessage needs this name for its
  // second request once the form proves valid.
  if (Trim(DomProcName).empty()) throw EZovaError("DOM procedure not set. This is a bug in the ZOVA software");
  TProcessMessage m;
  m.Name = ReqCheckFormValidated;
  m.Token = FPageToken;
  if (!FBrowser->SendProcessMessage(m))
    Dialogs().MessageDlg("Browser error - failed to send message to renderer process: no page is shown",
                         TMsgDlgType::mtError, {mbOK}, 0);
}

// Normally runs twice for an answered form: first with the validation outcome, then with the reply
// to the caller's request. Whatever is not the validation reply counts as the answer.
void THtmlOptionsDialog::HandleMessage(const TProcessMessage& Message) {
  // A reply of a page that has been replaced is no answer to the form shown now.
  if (Message.Token != FPageToken) return;
  if (Message.Name == ReplyNameOf(ReqCheckFormValidated)) {
    const std::string text = Message.ArgText(0);
    try {
      // A failed script also replies with text. It has to be recognised before TextToBool, which
      // would complain about a bad boolean and hide the real cause.
      if (text.find(RenderProcessErrorMarker) != std::string::npos) throw EZovaError(text);
      if (!TextToBool(text)) return;  // the page shows its own messages
    } catch (const std::exception& e) {
      ReportLater(std::string("Application Error: An error has occurred: ") + UserErrorText(e));
      hide();
      return;
    }
    FormValidated = true;
    TProcessMessage request;
    request.Name = DomProcName;
    request.Token = FPageToken;
    if (!FBrowser->SendProcessMessage(request)) ReportLater("failed to send message to renderer");
    return;
  }
  // OK pressed twice before the page replies sends the requests twice; only the first answer
  // reaches the handler.
  if (FAnswered) return;
  FAnswered = true;
  bool handled = false;
  // The handler may show the next page and register its own handler.
  const TProcessMessageReceivedProc proc = ProcessMessageProc;
  // Copied and cleared before any call, so observers that the handler adds for a following form
  // are neither called for this one nor wiped.
  const auto done = FDoneObservers;
  ClearObservers();
  if (proc) proc(Message, handled);
  for (const auto& observer : done)
    if (observer) observer(FBrowser);
}

// Hiding comes first: hideEvent changes the token, so a reply still on its way can no longer count
// as an answer after the cancel.
void THtmlOptionsDialog::CancelActionExecute() {
  hide();
  if (OnCancelled) {
    // Moved out before the call, so that it runs once and may set a new OnCancelled for the next
    // form. The explicit null is needed because a moved-from std::function has an unspecified
    // value.
    auto cancelled = std::move(OnCancelled);
    OnCancelled = nullptr;
    cancelled(this);
  }
  const auto observers = FCancelObservers;
  ClearObservers();
  for (const auto& observer : observers)
    if (observer) observer(this);
}

void THtmlOptionsDialog::HelpActionExecute() {
  try {
    Dialogs().ShowContextSensitiveHelp(MapHelpContextToKeyword(HelpContext));
  } catch (const std::exception& e) {
    Dialogs().MessageDlg(std::string("Oh no! Failed to initialize the help browser: ") + UserErrorText(e),
                         TMsgDlgType::mtError, {mbOK}, 0);
  }
}

// Queued so that the message box, which runs its own event loop, opens after the caller has
// finished. With the dialog as context, the call is dropped if the dialog is destroyed first.
void THtmlOptionsDialog::ReportLater(const std::string& Text) {
  QMetaObject::invokeMethod(
      this, [Text] { Dialogs().MessageDlg(Text, TMsgDlgType::mtError, {mbOK}, 0); }, Qt::QueuedConnection);
}

void THtmlOptionsDialog::KeepOnScreen() {
  // A dialog taller or wider than the screen's free area would open partly
  // off it: it keeps to that area and its page scrolls instead.
  zova::KeepOnScreen(*this);
}

void THtmlOptionsDialog::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FormValidated = false;
  OptionsDlgStatusBar->setText(QStringLiteral("Ready"));
  // Cleared at each showing, so SetShowWaitAfterImport takes effect only when called after the
  // dialog is shown.
  ShowWaitAfterImport = false;
}

// A form loaded with token 1 leaves 2 here, so its late reply, still marked 1, fails the
// comparison in HandleMessage.
void THtmlOptionsDialog::hideEvent(QHideEvent* Event) {
  QDialog::hideEvent(Event);
  // Between uses the dialog holds no form; a late reply of the old one is dropped.
  ++FPageToken;
  FBrowser->Chromium1->setHtml(QString::fromStdString(HtmlPlaceholderString()),
                               QUrl(QStringLiteral("http://localhost/")));
}

void THtmlOptionsDialog::closeEvent(QCloseEvent* Event) {
  // Closed without a valid form: the caller learns that nothing was chosen.
  if (!FormValidated && OnCancelled) OnCancelled(this);
  QDialog::closeEvent(Event);
}

void THtmlOptionsDialog::CleanupTempFiles() {
  // QFile::remove merely returns false for a file that is already gone, so a path listed twice
  // does no harm.
  for (const std::string& f : FTempFiles) QFile::remove(QString::fromStdString(f));
  FTempFiles.clear();
}

}  // namespace zova
