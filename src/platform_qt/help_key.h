#pragma once
// The help key (F1) of every window. A window, its menus, its actions and any
// of its controls may carry a help context, and a window a help keyword (a
// page of its own); F1 opens the help page of the most specific one the user
// is at: the highlighted item of an open menu, else that menu (or the menu it
// opens from), else the focused control or the nearest parent with a
// context, else the window. The context becomes a topic through
// MapHelpContextToKeyword; a blank topic, or the page every unknown context
// falls back on, gives the window's keyword when it has one.
//
// The application's one filter of window events (window_order.h) serves
// every window: a window takes part by carrying a context or a keyword
// (SetHelpContext, SetHelpPage). A window whose own F1 command runs first (an
// action with that shortcut) is left to it. User-interface thread only.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class QEvent;
class QMenu;
class QObject;
class QWidget;

namespace zova {

// The place in the source (file and line) that gave a window its page. The
// builtins, as default arguments, take the caller's place in GCC and in clang
// alike; the standard's source_location needs a builtin that clang 14 lacks
// with libstdc++ 12.
struct THelpPlace {
  const char* File;
  int Line;
  static constexpr THelpPlace Current(const char* File = __builtin_FILE(), int Line = __builtin_LINE()) {
    return {File, Line};
  }
};

void SetHelpContext(QObject* Target, int32_t Context);
// The window's help context and its own page (Keyword may be empty), and
// makes F1 reach them.
void SetHelpPage(QWidget* Window, int32_t Context, const std::string& Keyword = {},
                 THelpPlace Where = THelpPlace::Current());
// The window's context and its own page, and the contexts of the menus of
// its menu bar with these titles ("&File"); an item or sub-menu without a
// context of its own takes its menu's.
struct TMenuHelpContext {
  const char* Title;
  int32_t Context;
};
void SetMenuHelpContexts(QWidget* Window, int32_t Context, const std::string& Keyword,
                         std::initializer_list<TMenuHelpContext> Menus, THelpPlace Where = THelpPlace::Current());
// 0 when Target (or null) has none.
int32_t HelpContextOf(const QObject* Target);
// The window's own page; empty when it has none.
std::string HelpKeywordOf(const QWidget* Window);
// The context for a help request with OpenMenu shown (null: none) and Focus
// focused (null: none) in Window.
int32_t HelpContextForRequest(const QMenu* OpenMenu, const QWidget* Focus, const QWidget* Window);
// The topic to open: the context's topic, or WindowKeyword when the topic is
// blank or the fallback page and WindowKeyword is not empty, or when
// WindowKeyword is a section of the topic's page ("Page.htm#section").
std::string HelpTopicForContext(int32_t Context, const std::string& WindowKeyword);
// The topic the window's own Help command and F1 on the window open; empty
// when the window has neither a context nor a keyword.
std::string WindowHelpTopic(const QWidget* Window);
// Opens the window's own page (its Help command). A failure is shown as the
// window's error prefix + the error's text.
void ShowWindowHelp(const QWidget* Window);
// Opens Topic ("Page.htm#section") for a control of Window, a failure shown as above.
void ShowHelpTopic(const QWidget* Window, const std::string& Topic);

// Installs the application-wide help key once; setting a context or
// installing a window's key does it.
void InstallApplicationHelpKey();
// The help key's share of that filter: opens the page for a help key
// pressed on Watched (Event a key press); true when it did, so that the key
// goes no further.
bool HandleHelpKey(QObject* Watched, QEvent* Event);
// Gives Window its keyword and the prefix of a failure's message, and makes
// F1 open help on it and on the menus it owns.
void InstallHelpKey(QWidget* Window, const std::string& WindowKeyword, const std::string& ErrorPrefix,
                    THelpPlace Where = THelpPlace::Current());

// Every window class given a page so far (SetHelpPage, SetMenuHelpContexts,
// InstallHelpKey) with the source file that gave it, so that a check can
// tell that each place giving a window a page was reached.
struct THelpWindowRecord {
  std::string ClassName;
  std::string SourceFile;
  bool operator<(const THelpWindowRecord& B) const {
    return ClassName != B.ClassName ? ClassName < B.ClassName : SourceFile < B.SourceFile;
  }
};
std::vector<THelpWindowRecord> HelpWindowsRegistered();

}  // namespace zova
