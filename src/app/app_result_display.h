#pragma once
// The application's result display: result and caption pages in browser
// windows, text pages in the text editor, distance results in the
// distance-matrix window.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/ui/browser_services.h"

namespace zova {

class TAppResultDisplay final : public TBrowserResultDisplay {
 public:
  using TBrowserResultDisplay::TBrowserResultDisplay;
  void ShowDistanceMatrix(std::unique_ptr<TDistanceMatrixResult>& Result) override;
};

}  // namespace zova
