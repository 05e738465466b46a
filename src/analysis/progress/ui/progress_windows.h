#pragma once
// Installs the Qt progress windows at start-up: progress objects
// (TRuntimeProgress) get a TRuntimeProgressDlg, and CreatePleaseWait a
// TPleaseWait with its window (none when asked for no user interface).
// Also the rule by which a progress window goes: never under a dialog of its
// own that is still open.

class QWidget;

namespace zova {

void InstallProgressWindows();

// Whether a dialog that Window owns is showing (a message box asked over it,
// whose event loop may be the one running now).
bool OwnsOpenDialog(const QWidget& Window);
// Hides Window and frees it (deferred) once no dialog it owns is open:
// freed under an open box, the box would be freed inside its own event loop.
void DeleteAfterOwnedDialogs(QWidget* Window);

}  // namespace zova
