// The embedded browser at work without an analysis: "zova --demo-browser"
// shows, once the main window is up, a caption page (a figure legend with a
// small table), the input-data options form in the HTML options dialog
// (its answer is shown in a message), and the manual at its introduction.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <string>

#include "browser/help_context.h"
#include "browser/html_options.h"
#include "browser/ui/browser_services.h"
#include "browser/ui/html_options_dialog.h"
#include "browser/ui/zova_browser_frm.h"
#include "common/error_handling.h"
#include "platform/dialogs.h"
#include "platform/result_display.h"

namespace zova {

namespace {

constexpr char DemoSwitch[] = "--demo-browser";

constexpr char DemoCaption[] =
    "<html><head><title>Pairwise Distances</title><style>"
    "body{font-family:'Liberation Sans',Arial,sans-serif;font-size:14px;margin:16px}"
    "table{border-collapse:collapse}td,th{border:1px solid #999;padding:3px 8px;text-align:right}"
    "th{background:#eef2f8}</style></head><body>"
    "<h3>Estimates of Evolutionary Divergence between Sequences</h3>"
    "<p>The number of base differences per site from between sequences are shown (p-distance). "
    "The analysis involved 3 nucleotide sequences. All positions containing gaps and missing data were "
    "eliminated (complete deletion). There were a total of 10 positions in the final dataset.</p>"
    "<table><tr><th></th><th>Human</th><th>Chimp</th><th>Gorilla</th></tr>"
    "<tr><th>Human</th><td></td><td></td><td></td></tr>"
    "<tr><th>Chimp</th><td>0.100</td><td></td><td></td></tr>"
    "<tr><th>Gorilla</th><td>0.200</td><td>0.100</td><td></td></tr></table></body></html>";

// Side by side, so that all three can be seen at once.
void PlaceDemoWindows() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (auto* b = qobject_cast<TZovaBrowserFrm*>(w)) {
      if (b->Mode() == bmCaption) b->move(0, 0);
      if (b->Mode() == bmHelpBrowser) b->move(0, 470);
    } else if (qobject_cast<THtmlOptionsDialog*>(w)) {
      w->move(700, 0);
    }
  }
}

void RunBrowserDemo() {
  ResultDisplay().ShowCaptionPage(DemoCaption, 640, 420);
  IHtmlOptionsDialog* dialog = HtmlOptionsDialog();
  if (dialog) {
    dialog->SetProcessMessageProc([](const TProcessMessage& M, bool& Result) {
      if (IHtmlOptionsDialog* d = HtmlOptionsDialog()) d->Hide();
      const std::string kind = M.ArgText(9) == "true"    ? "nucleotide sequences"
                               : M.ArgText(10) == "true" ? "protein sequences"
                                                         : "pairwise distances";
      Dialogs().ShowMessage("The form answered: " + kind + ", missing data \"" + M.ArgText(0) + "\".");
      Result = true;
    });
    dialog->SetDomProcName(ReqInputDataOptions);
    try {
      dialog->LoadOptionsFile(InputDataOptionsTemplate, "", "Input Data", 420, 380, 3058);
    } catch (const std::exception& e) {
      Dialogs().MessageDlg(UserErrorText(e, "Could not show the options page"), TMsgDlgType::mtError, {mbOK}, 0);
    }
  }
  ShowContextSensitiveHelp(HelpContextTopic(6000));
  QTimer::singleShot(500, [] { PlaceDemoWindows(); });
}

}  // namespace

bool StartBrowserDemo(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) != DemoSwitch) continue;
    // After the main window has come up and the option pages are unpacked.
    QTimer::singleShot(1500, [] { RunBrowserDemo(); });
    return true;
  }
  return false;
}

}  // namespace zova
