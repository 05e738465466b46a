#pragma once
// Room for a dialog's whole title. Window managers cut a title that is wider
// than the window ("How would yo...file?"); a dialog sized to its contents
// alone is often narrower than its title. These helpers widen a dialog (or a
// message box, whose layout sizes itself) to hold its title bar's text, the
// frame's buttons and icon included. Main thread only.

#include <cstdint>

class QDialog;
class QMessageBox;
class QString;

namespace zova {

// Width the frame adds beside the title text: window icon, close (and
// other) buttons and margins.
inline constexpr int32_t TitleBarAllowance = 120;

// Title as the window system shows it: followed by the application's
// display name where Qt adds it.
QString ShownWindowTitle(const QString& Title);
// The width a window needs for its shown Title in the title-bar font.
int32_t TitleFitWidth(const QString& Title);
// Raises Dialog's minimum width to TitleFitWidth of its title.
void FitTitle(QDialog& Dialog);
// The same for a message box, which ignores a minimum width of its own: a
// spacer of that width goes under its contents.
void FitTitle(QMessageBox& Box);

}  // namespace zova
