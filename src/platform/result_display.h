#pragma once
// Where result windows send what they show outside themselves: text pages of
// the text editor (exports, summaries, lists) and figure captions in a
// caption browser window. The application installs the real windows; headless
// runs and tests get a stand-in that shows nothing. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

class IResultDisplay {
 public:
  virtual ~IResultDisplay() = default;
  // A copy of Lines in a new page of the text editor; the page is named by
  // Title without a leading "*".
  virtual void ShowTextPage(const std::vector<std::string>& Lines, const std::string& Title) = 0;
  // An HTML caption in a new caption window of about Width x Height pixels.
  virtual void ShowCaptionPage(const std::string& Html, int32_t Width, int32_t Height) = 0;
};

// The installed display; never null (the stand-in when none is installed).
IResultDisplay& ResultDisplay();
// Installs Impl (not owned; null restores the stand-in). Returns the previous one.
IResultDisplay* SetResultDisplay(IResultDisplay* Impl);

}  // namespace zova
