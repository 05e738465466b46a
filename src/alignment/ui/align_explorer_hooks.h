#pragma once
// What the Alignment Explorer needs of the main window: the owner of the
// explorer, the active data set and its status bar (the sequencer trace
// viewer comes through alignment/handoff.h). The application installs them
// at start-up; tests replace them. Each has a default that needs nothing
// else: no owner, and no active data (a file is opened by the data readers
// alone). User-interface thread only.

#include <functional>
#include <string>

class QWidget;

namespace zova {

struct TAlignExplorerHooks {
  std::function<QWidget*()> MainWindow;
  // Offers to close the active data; HasActiveData tells the outcome.
  std::function<void()> PromptCloseCurrentlyActive;
  std::function<bool()> HasActiveData;
  // Opens a data file as the active data set with its explorers; true when read.
  std::function<bool(const std::string&)> OpenAsActiveData;
  std::function<void(const std::string&)> AddFileNameToStatusBar;
  // The main window's "&First Time User..." command.
  std::function<void()> FirstTimeUser;
};

TAlignExplorerHooks& AlignExplorerHooks();

}  // namespace zova
