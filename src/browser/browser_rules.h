#pragma once
// The rules of the browser window that need no window: what each mode shows
// and enables, how a page title becomes the window and tab captions, the
// proposed names of saved text, the page shown for a failed load, the key
// codes of page shortcuts, and the sizes of the image strip and of the
// window on screens of other pixel densities. The Qt window applies them.

#include <cstdint>
#include <optional>
#include <string>

#include "common/zova_consts.h"

namespace zova {

// What a mode's set-up does; an empty optional leaves the control as it was.
struct TBrowserModeLayout {
  bool TabStripVisible = false;
  bool Navigation = false;       // SetShowNavigation
  bool CaptionTools = false;     // SetShowCaptionTools
  bool DataExportTools = false;  // SetShowDataExportTools
  bool SetWindowSize = false;    // half the screen's width, 0.7 of its height
  bool NewWindowAndWebsite = false;
  bool CutAndPaste = false;
  std::optional<bool> BackButton;
  bool StatusBar = false;
  std::optional<bool> ToggleToolBar;
  std::optional<bool> FindText;
  std::optional<bool> SummaryAndSelectAll;
  bool ExportSpacers = false;
  bool AddToAlignmentSpacer = false;
  std::optional<bool> AddToAlignment;  // beyond what Navigation decides
  std::optional<bool> HelpMenu;
  bool HideBrowserSpecificTools = false;
  // Set at once (help and file viewer); others follow the page title.
  std::optional<std::string> WindowCaption;
  std::optional<std::string> TabCaption;
  bool NarrowAddress = false;  // help and file viewer
  bool AddressEnabled = true;  // the file viewer's is disabled
};

// The set-up of each mode (bmCitation as bmCaption; bmDefaultBrowser as
// bmBrowser without the import command).
TBrowserModeLayout BrowserModeLayout(TBrowserMode Mode);

// What a title change does in a mode.
struct TTitleChange {
  std::string WindowCaption;
  std::optional<std::string> TabCaption;  // none: unchanged
  bool KeepsCaptionTitle = false;         // bmCaption stores the title
};
// A results window is named by the result it shows (ResultTitle, e.g.
// "Tajima Neutrality Test"), not by the page's own title.
TTitleChange BrowserTitleChange(TBrowserMode Mode, const std::string& Title, const std::string& ResultTitle = "");

// The proposed file name of the save-as-text command.
std::string ProposedTextFileName(TBrowserMode Mode, const std::string& DocumentTitle);

// The page shown when a page fails to load, by the browser's error code.
enum class TLoadErrorAction : uint8_t {
  leIgnore,               // an aborted load, or not the main frame
  leReloadIgnoringCache,  // the first of too many redirects
  leShowPage
};
struct TLoadErrorOutcome {
  TLoadErrorAction Action = TLoadErrorAction::leIgnore;
  std::string Html;
};
// Offline (the site's name unknown, no network, no route): a plain page
// naming the address the user asked for (escaped), the code in small print.
std::string NoNetworkPage(int32_t ErrorCode, const std::string& FailedUrl);
// RedirectRetried is the frame's flag: set by the first redirect failure,
// cleared by the second and by every address change.
TLoadErrorOutcome LoadErrorOutcome(int32_t ErrorCode, const std::string& ErrorText, const std::string& FailedUrl,
                                   bool& RedirectRetried);

// The shortcut value of a key: the key code combined with 8192 for Shift,
// 16384 for Control and 32768 for Alt.
inline constexpr int32_t ShortcutShift = 8192;
inline constexpr int32_t ShortcutCtrl = 16384;
inline constexpr int32_t ShortcutAlt = 32768;
int32_t ShortcutValue(int32_t KeyCode, bool Shift, bool Ctrl, bool Alt);

// The context-menu commands of a page's link.
inline constexpr int32_t MenuIdOpenLinkInNewTab = 26500;
inline constexpr int32_t MenuIdOpenLinkInNewWindow = 26501;
inline constexpr int32_t MenuIdCopyLinkToClipboard = 26502;

// The image strip's height for a picture of that height.
int32_t ImageStripHeight(int32_t ImageHeight);
// A design size scaled to the screen: factor current / design pixels per inch
// when the design value is the smaller, else 1; rounded.
int32_t ScaledToScreen(int32_t Size, int32_t ScreenPixelsPerInch, int32_t DesignPixelsPerInch);

}  // namespace zova
