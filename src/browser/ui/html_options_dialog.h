#pragma once
// THtmlOptionsDialog: the one window in which settings are asked on HTML
// forms (the web import's prompts and messages, the input-data options, the
// Tree Explorer's options). A caller gives it a template, a script that
// fills the form, a caption, a size and a help context; the dialog writes a
// page from them beside the template, shows it, and on OK has the page
// validate itself; only a valid form is then read (with the caller's
// request) and its reply handed to the caller's handler and the observers.
//
// Nothing here waits for the page: every step goes on when the page's reply
// arrives. Replies of an earlier page (by token) are dropped, so an answer
// always belongs to the form on screen. The pages written are deleted when
// the dialog goes. Main thread only.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/html_options.h"

class QAction;
class QLabel;
class QToolBar;
class QToolButton;

namespace zova {

class TBrowserFrame;

class THtmlOptionsDialog : public QDialog, public IHtmlOptionsDialog {
  Q_OBJECT
 public:
  explicit THtmlOptionsDialog(QWidget* Parent = nullptr);
  ~THtmlOptionsDialog() override;

  // ---- IHtmlOptionsDialog ----
  void SetProcessMessageProc(TProcessMessageReceivedProc Proc) override { ProcessMessageProc = std::move(Proc); }
  void SetDomProcName(const std::string& Name) override { DomProcName = Name; }
  void HideHelpAction() override;
  void SetShowWaitAfterImport(bool Value) override { ShowWaitAfterImport = Value; }
  bool IsVisible() const override { return isVisible(); }
  void Show() override { show(); }
  void Hide() override { hide(); }
  void LoadOptionsFile(const std::string& Template, const std::string& Script, const std::string& Caption,
                       int32_t Width, int32_t Height, int32_t HelpContext) override;

  // Observers called once when the form is answered or cancelled.
  void AddObserver(std::function<void(QObject*)> Cancel, std::function<void(QObject*)> Done);
  void ClearObservers();

  void OkActionExecute();
  void CancelActionExecute();
  void HelpActionExecute();

  // The page shown now (its file) and whether its form was found valid.
  const std::string& Url() const { return FUrl; }
  bool FormValidated = false;
  std::string OptionsName;
  std::string DomProcName;
  TProcessMessageReceivedProc ProcessMessageProc;
  std::function<void(QObject*)> OnCancelled;
  bool ShowWaitAfterImport = false;
  int32_t HelpContext = 6013;
  const std::vector<std::string>& TempFiles() const { return FTempFiles; }
  TBrowserFrame* Browser() const { return FBrowser; }
  // Called after every page loaded (tests wait for it).
  std::function<void(bool Ok)> OnPageLoaded;

  QAction* HelpAction = nullptr;
  QAction* CancelAction = nullptr;
  QAction* OkAction = nullptr;
  QLabel* OptionsDlgStatusBar = nullptr;

 protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  void HandleMessage(const TProcessMessage& Message);
  void ReportLater(const std::string& Text);
  void CleanupTempFiles();
  void KeepOnScreen();

  TBrowserFrame* FBrowser = nullptr;
  QToolBar* FToolBar = nullptr;
  std::string FUrl;
  std::vector<std::string> FTempFiles;
  std::vector<std::function<void(QObject*)>> FCancelObservers;
  std::vector<std::function<void(QObject*)>> FDoneObservers;
  uint64_t FPageToken = 0;
  uint64_t FNextToken = 0;
  bool FAnswered = false;
};

// The dialog of the application, made on first use; it installs itself as
// HtmlOptionsDialog().
THtmlOptionsDialog& TheHtmlOptionsDialog();
// That dialog when it has been made, else null.
THtmlOptionsDialog* ExistingHtmlOptionsDialog();

}  // namespace zova
