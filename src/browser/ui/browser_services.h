#pragma once
// The browser's services to the rest of the program: context help opens the
// manual at its topic in the help window, result pages open in browser
// windows, and the help-context table answers MapHelpContextToKeyword.
// InstallBrowserServices puts them in place for the application. Main
// thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/result_display.h"

namespace zova {

class TZovaBrowserFrm;

// Opens the manual's start page with "#t=" + Topic in the help window; the
// manual is unpacked first when its start page is missing.
TZovaBrowserFrm* ShowContextSensitiveHelp(const std::string& Topic);

// Result pages in browser windows: a results window (with export) or a
// caption window. Text pages go to the text-page handler (the text editor).
class TBrowserResultDisplay : public IResultDisplay {
 public:
  explicit TBrowserResultDisplay(
      std::function<void(const std::vector<std::string>&, const std::string&)> TextPageHandler)
      : FTextPage(std::move(TextPageHandler)) {}
  void ShowResultPage(TResultPage Page) override;
  void ShowCaptionPage(const std::string& Html, int32_t Width, int32_t Height) override;
  void ShowTextPage(const std::vector<std::string>& Lines, const std::string& Caption) override;
  // The window of the last page shown (tests look at it).
  TZovaBrowserFrm* LastWindow() const;

 private:
  std::function<void(const std::vector<std::string>&, const std::string&)> FTextPage;
};

// Frees the shared browser windows and the options dialog; called before the
// application object goes, since no page may outlive the browser's profile.
void FreeBrowserWindows();

// Installs the help-context table for MapHelpContextToKeyword.
void InstallHelpContextTable();
// Installs an HtmlOptionsDialog() that makes the real dialog (and its
// browser) on its first use, so the browser starts only when needed.
void InstallLazyHtmlOptionsDialog();

}  // namespace zova
