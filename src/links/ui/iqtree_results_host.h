#pragma once
// What the results commands of an IQ-TREE run ask of the windows: text
// files in the editor, the likelihood map (SVG) in the browser, a folder
// to save into.

#include "links/iqtree_link.h"

namespace zova {

class TIQTreeResultsHost : public IIQTreeResultsHost {
 public:
  void ShowTreeTab(TIQTreeLink& Link, bool Consensus) override;
  void OpenTextFile(const std::string& Path) override;
  void ShowPicture(const std::string& Path, const std::string& Title) override;
  std::string ChooseFolder(const std::string& Start) override;
  bool CloseTreeViewer(TIQTreeLink& Link) override;
};

}  // namespace zova
