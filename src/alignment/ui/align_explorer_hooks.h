#pragma once
// What the Alignment Explorer needs of the windows above it: the main window
// (owner of the explorer, the active data set and its status bar) and the sequencer trace viewer. The application
// installs them at start-up; tests replace them. Each has a default that
// needs nothing else: no owner, no active data (a file is opened by
// the data readers alone), and a trace viewer that says it is not available.
// User-interface thread only.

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
  // Opens a trace editor on File (empty: an empty editor); returns the
  // window, null when nothing was opened (the viewer reports that itself).
  // ShownFile receives the file the editor shows.
  std::function<QWidget*(const std::string& File, std::string& ShownFile)> OpenTraceEditor;
};

TAlignExplorerHooks& AlignExplorerHooks();

}  // namespace zova
