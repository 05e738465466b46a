/*
 * Computes what the browser window should show and returns it as plain values or small structs,
 * without touching a window. Mode-dependent choices are switches over TBrowserMode, and the
 * structs' optional fields stay empty where a mode has no say. Load errors become either nothing,
 * a reload or an HTML page, with foreign text escaped before it enters the page. No state is held
 * here: the one value that must survive between calls, the redirect flag, belongs to the caller.
 */
#include "browser/browser_rules.h"

#include <cmath>

#include "browser/html_text.h"
#include "common/string_utils.h"
#include "common/version.h"

namespace zova {

// Fields not assigned for a mode keep the struct's defaults, so an empty optional means "leave as
// is" and differs from false. For example, bmBrowser leaves AddToAlignment empty while
// bmDefaultBrowser switches it off.
TBrowserModeLayout BrowserModeLayout(TBrowserMode Mode) {
  TBrowserModeLayout l;
  switch (Mode) {
    case bmBrowser:
    case bmDefaultBrowser:
      l.TabStripVisible = true;
      l.Navigation = true;
      l.NewWindowAndWebsite = true;
      l.CutAndPaste = true;
      l.BackButton = true;
      l.StatusBar = true;
      l.FindText = true;
      l.AddToAlignmentSpacer = Mode == bmBrowser;
      if (Mode == bmDefaultBrowser) l.AddToAlignment = false;
      break;
    case bmCaption:
    case bmCitation:
    case bmResults:
      l.CaptionTools = true;
      // Of the three modes sharing this branch, only the results window gets the export tools and
      // their spacers.
      l.DataExportTools = Mode == bmResults;
      l.SetWindowSize = true;
      l.BackButton = false;
      l.ExportSpacers = Mode == bmResults;
      l.HideBrowserSpecificTools = true;
      break;
    case bmHelpBrowser:
    case bmFileViewer:
      l.Navigation = true;
      l.SetWindowSize = true;
      l.ToggleToolBar = false;
      l.AddToAlignment = false;
      l.HelpMenu = false;
      l.HideBrowserSpecificTools = true;
      l.NarrowAddress = true;
      if (Mode == bmHelpBrowser) {
        l.WindowCaption = VER_ZOVA_MAJOR() + " Help";
        l.TabCaption = "ZOVA Help";
      } else {
        l.FindText = false;
        l.SummaryAndSelectAll = false;
        l.WindowCaption = VER_ZOVA_MAJOR() + " File Viewer";
        l.TabCaption = "File Viewer";
        l.AddressEnabled = false;
      }
      break;
  }
  return l;
}

// In bmResults the page's Title is ignored, and a blank ResultTitle falls back to "Results".
// bmCitation sets no tab caption, so the tab keeps its text.
TTitleChange BrowserTitleChange(TBrowserMode Mode, const std::string& Title, const std::string& ResultTitle) {
  TTitleChange t;
  switch (Mode) {
    case bmBrowser:
      t.WindowCaption = "ZOVA Web Browser: " + Title;
      t.TabCaption = Title;
      break;
    case bmCaption:
      t.WindowCaption = "ZOVA Caption Expert: " + Title;
      t.TabCaption = "Citation";
      t.KeepsCaptionTitle = true;
      break;
    case bmResults:
      // Several results are often open at once: each window says which it shows.
      if (Trim(ResultTitle).empty()) {
        t.WindowCaption = "Results";
        t.TabCaption = "Results";
      } else {
        t.WindowCaption = VER_ZOVA_WIN_CAPTION_PREFIX() + ": " + ResultTitle;
        t.TabCaption = ResultTitle;
      }
      break;
    case bmHelpBrowser:
      t.WindowCaption = "ZOVA Help";
      t.TabCaption = Title;
      break;
    case bmDefaultBrowser:
      t.WindowCaption = "ZOVA Web Browser";
      t.TabCaption = Title;
      break;
    case bmCitation:
      t.WindowCaption = "ZOVA Citation";
      break;
    case bmFileViewer:
      t.WindowCaption = VER_ZOVA_WIN_CAPTION_PREFIX() + ": File Viewer";
      t.TabCaption = Title;
      break;
  }
  return t;
}

// Replaces what follows the last dot: "Report.htm" gives "Report.txt". In "a.b/report" the dot
// lies before the slash, so the result is "a.b/report.txt". A leading dot is kept as part of the
// name: ".notes" gives ".notes.txt".
std::string ProposedTextFileName(TBrowserMode Mode, const std::string& DocumentTitle) {
  if (Mode == bmCaption) return "Caption.txt";
  if (Trim(DocumentTitle).empty()) return "Results.txt";
  const size_t slash = DocumentTitle.find_last_of('/');
  const size_t dot = DocumentTitle.find_last_of('.');
  // A dot in a folder name is not an extension.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot > 0)
    return DocumentTitle.substr(0, dot) + ".txt";
  return DocumentTitle + ".txt";
}

std::string NoNetworkPage(int32_t ErrorCode, const std::string& FailedUrl) {
  std::string page = "<h1>No network</h1><p>ZOVA could not reach ";
  page += FailedUrl.empty() ? std::string("the site") : "<b>" + EscapeHtml(FailedUrl) + "</b>";
  page +=
      ".</p><p>This computer seems to have no network connection, or the name of the site is not known. Check the "
      "connection and the address, then try again.</p><p style=\"color:#808080\">(error " +
      std::to_string(ErrorCode) + ")</p>";
  return page;
}

TLoadErrorOutcome LoadErrorOutcome(int32_t ErrorCode, const std::string& ErrorText, const std::string& FailedUrl,
                                   bool& RedirectRetried) {
  TLoadErrorOutcome o;
  // Returns the default outcome, leIgnore with no page, and leaves the redirect flag alone.
  if (ErrorCode == -3) return o;  // the load was aborted
  const std::string head = "<h1>Browser Load Error</h1><br><p>Error: " + std::to_string(ErrorCode);
  o.Action = TLoadErrorAction::leShowPage;
  switch (ErrorCode) {
    case -400:
      o.Html = head + " Cache Miss</p>" +
               "<p>This is most likely due to a page requiring a form submit.  Try pressing F5 or navigating to this "
               "page as you would normally.</p>";
      break;
    case -105:  // the name of the site could not be resolved
    case -106:  // no network connection
    case -109:  // the address cannot be reached
    case -137:  // no name server answered
      o.Html = NoNetworkPage(ErrorCode, FailedUrl);
      break;
    case -310:
      if (!RedirectRetried) {
        // The flag limits the automatic reload to one; without it, a site that redirects in
        // circles would be reloaded endlessly. The first -310 reloads, the second shows the page
        // below.
        RedirectRetried = true;
        o.Action = TLoadErrorAction::leReloadIgnoringCache;
        return o;
      }
      // Cleared so that a later attempt by the user gets its own automatic reload.
      RedirectRetried = false;
      o.Html = head + " Too Many Redirects</p>" + "<p>Failed URL: " + EscapeHtml(FailedUrl) + "</p>" +
               "<p>ZOVA was unable to resolve the issue by automatically clearing the page cache.</p>" +
               "<p>This suggests a problem with the host site.</p>";
      break;
    default:
      o.Html = head + "</p>" + "<p>" + EscapeHtml(ErrorText) + "</p>";
      // Connection failures (refused, reset, timed out, no network).
      if (ErrorCode <= -100 && ErrorCode > -200)
        o.Html += "<p>The site cannot be reached. Check the network connection and the address.</p>";
  }
  return o;
}

// The modifiers are single bits above the key code, which must therefore stay below 8192. Key 78
// with Control gives 78 + 16384 = 16462. Without a key the result is 0 whatever modifiers are
// held.
int32_t ShortcutValue(int32_t KeyCode, bool Shift, bool Ctrl, bool Alt) {
  if (KeyCode == 0) return 0;
  return KeyCode | (Shift ? ShortcutShift : 0) | (Ctrl ? ShortcutCtrl : 0) | (Alt ? ShortcutAlt : 0);
}

// Adds 20 to the picture's height up to a ceiling of 500; the two cases meet without a jump, as
// 479 gives 499 and 480 gives 500.
int32_t ImageStripHeight(int32_t ImageHeight) { return ImageHeight < 480 ? ImageHeight + 20 : 500; }

// Only enlarges: 100 designed at 96 becomes 150 on a 144 screen, but a design density above the
// screen's leaves the size alone. A design density of 0 or less also gives factor 1, which avoids
// dividing by zero. The cast keeps the fraction; integer division would turn 144 / 96 into 1.
int32_t ScaledToScreen(int32_t Size, int32_t ScreenPixelsPerInch, int32_t DesignPixelsPerInch) {
  const double factor = DesignPixelsPerInch > 0 && DesignPixelsPerInch < ScreenPixelsPerInch
                            ? static_cast<double>(ScreenPixelsPerInch) / DesignPixelsPerInch
                            : 1.0;
  return static_cast<int32_t>(std::lround(Size * factor));
}

}  // namespace zova
