#pragma once
// The help key (F1) of a window. The window, its menus, its actions and any
// of its controls may carry a help context; the key opens the help page of
// the most specific one the user is at: the highlighted item of an open
// menu, else that menu (or the menu it opens from), else the focused control
// or the nearest parent with a context, else the window. The context becomes
// a topic through MapHelpContextToKeyword; a blank topic gives the window's
// own keyword. User-interface thread only.

#include <cstdint>
#include <string>

class QMenu;
class QObject;
class QWidget;

namespace zova {

void SetHelpContext(QObject* Target, int32_t Context);
// 0 when Target (or null) has none.
int32_t HelpContextOf(const QObject* Target);
// The context for a help request with OpenMenu shown (null: none) and Focus
// focused (null: none) in Window.
int32_t HelpContextForRequest(const QMenu* OpenMenu, const QWidget* Focus, const QWidget* Window);
// The topic to open: the context's topic, or WindowKeyword when it is blank.
std::string HelpTopicForContext(int32_t Context, const std::string& WindowKeyword);

// Makes F1 open help on Window and on the menus it owns (also those made
// later, as long as they are its children). A failure is shown as
// ErrorPrefix + the error's text.
void InstallHelpKey(QWidget* Window, const std::string& WindowKeyword, const std::string& ErrorPrefix);

}  // namespace zova
