#pragma once
// What the results commands of an Ophrix run ask of the windows: text
// results as pages of the text editor, the model grid in an image viewer
// of its own with the run's caption, a folder to save into, and the two
// questions of saving and clearing. One viewer per run, kept by the link's Id.

#include "links/qvl_linker.h"

namespace zova {

class TQvlResultsHost : public IQvlResultsHost {
 public:
  void ShowTextPage(const std::vector<std::string>& Lines, const std::string& Title) override;
  void CloseTextPage(const std::string& Title) override;
  void ShowGridImage(TQvlLinker& Link, const std::string& Title) override;
  void CloseGridImage(TQvlLinker& Link) override;
  std::string ChooseFolder() override;
  TAnswer AskSaveBeforeClear() override;
  TAnswer AskOverwrite() override;
  void ShowError(const std::string& Message) override;
};

// The image viewer of the run LinkId while it is open; null otherwise.
class QWidget* QvlGridViewerOf(uint64_t LinkId);

}  // namespace zova
