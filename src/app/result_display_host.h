#pragma once
// The application's result display: text pages go to the main window's text
// editor, captions to a small caption window that shows the HTML as it is.

#include "platform/result_display.h"

namespace zova {

class TQtResultDisplay final : public IResultDisplay {
 public:
  void ShowTextPage(const std::vector<std::string>& Lines, const std::string& Title) override;
  void ShowCaptionPage(const std::string& Html, int32_t Width, int32_t Height) override;
};

}  // namespace zova
