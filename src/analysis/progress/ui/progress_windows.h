#pragma once
// Installs the Qt progress windows at start-up: progress objects
// (TRuntimeProgress) get a TRuntimeProgressDlg, and CreatePleaseWait a
// TPleaseWait with its window (none when asked for no user interface).

namespace zova {

void InstallProgressWindows();

}  // namespace zova
