#pragma once
// What the results commands of an IQ-TREE run ask of the windows: text
// files in the editor, the likelihood map (SVG) in the browser, a folder
// to save into.

#include <cstdint>
#include <functional>

#include "links/iqtree_link.h"

namespace zova {

// Brings the Tree Explorer of the run LinkId to the front on the tab of its
// inferred (Consensus false) or consensus tree; false when the run has no
// window. The Tree Explorer installs it.
using TIQTreeTreeTabFunc = std::function<bool(uint64_t LinkId, bool Consensus)>;
void SetIQTreeTreeTabHandler(TIQTreeTreeTabFunc Func);

class TIQTreeResultsHost : public IIQTreeResultsHost {
 public:
  void ShowTreeTab(TIQTreeLink& Link, bool Consensus) override;
  void OpenTextFile(const std::string& Path) override;
  void ShowPicture(const std::string& Path, const std::string& Title) override;
  std::string ChooseFolder(const std::string& Start) override;
  bool CloseTreeViewer(TIQTreeLink& Link) override;
};

}  // namespace zova
