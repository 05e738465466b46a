#pragma once
// What a user sees of a window, item by item, with the manual page the help
// key opens at each: the menus of its menu bar and their items, the menus of
// its buttons, its tool bars' commands, its buttons, check boxes, field
// labels, group titles and tabs. Only what is shown counts: hidden items and
// controls (those of another state of the window) are listed apart;
// separators and texts without a letter are left out.
//
// Left out as well: what shows the state rather than names a control (the
// status bar, the open windows listed in a Windows menu). The items of
// context menus count as the window's, not as shown.
//
// A manual page writes each control of the window it documents as the window
// shows it, in <span class="ui">...</span>; PageControls reads them back.
// Texts are compared as ControlText gives them: without the mnemonic "&", a
// shortcut after a tab, a trailing "..." or ":", blanks folded. A label is a
// field's name: a wrapped or long label is a note and is left out.
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "browser/help_context.h"
#include "platform_qt/help_key.h"

namespace zova::test {

struct TShownControl {
  std::string Text;
  // The page the help key opens there; empty when it opens none.
  std::string Topic;
  // "menu", "item", "tool", "button", "label", "group", "tab" or a case's own.
  std::string Kind;
  // False for a control the window has but hides in its present state.
  bool Shown = true;
};

// A text as compared: blanks folded, without a trailing "..." or ":".
inline std::string ComparedText(QString Text) {
  Text.replace(QChar(0x2026), QStringLiteral("..."));
  Text = Text.simplified();
  static const QRegularExpression trailing(QStringLiteral("(\\.\\.\\.|:|\\s)+$"));
  Text.remove(trailing);
  return Text.toStdString();
}

// What a control shows: its caption without the mnemonic "&" or a shortcut after a tab.
inline std::string ControlText(QString Shown) {
  if (const qsizetype tab = Shown.indexOf(QLatin1Char('\t')); tab >= 0) Shown.truncate(tab);
  Shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  Shown.remove(QLatin1Char('&'));
  Shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return ComparedText(Shown);
}

// A text worth naming: it has a letter.
inline bool Names(const std::string& Text) {
  for (const unsigned char c : Text)
    if (std::isalpha(c)) return true;
  return false;
}

// What a label shows: rich text without its markup.
inline QString LabelText(const QLabel* Label) {
  const QString t = Label->text();
  return Qt::mightBeRichText(t) ? QTextDocumentFragment::fromHtml(t).toPlainText() : t;
}

// The page the help key opens with OpenMenu open (its active item Item) or
// with Focus focused.
inline std::string TopicAt(const QWidget* Window, const QMenu* OpenMenu, const QAction* Item, const QWidget* Focus) {
  int32_t context = HelpContextOf(Item);
  if (context == 0) context = HelpContextForRequest(OpenMenu, Focus, Window);
  const std::string keyword = HelpKeywordOf(Window);
  if (context == 0 && keyword.empty()) return {};
  return HelpTopicForContext(context, keyword);
}

namespace detail {

inline void AddMenu(const QWidget* Window, const QMenu* Menu, std::vector<TShownControl>& Out,
                    std::set<const QMenu*>& Seen, bool Shown) {
  if (!Seen.insert(Menu).second) return;
  // The open windows, not commands.
  if (ControlText(Menu->title()) == "Windows") return;
  for (const QAction* a : Menu->actions()) {
    if (a->isSeparator()) continue;
    const std::string text = ControlText(a->text());
    const bool shown = Shown && a->isVisible();
    if (Names(text)) Out.push_back({text, TopicAt(Window, Menu, a, nullptr), a->menu() ? "menu" : "item", shown});
    if (a->menu()) AddMenu(Window, a->menu(), Out, Seen, shown);
  }
}

enum class TPlace { Shown, Hidden, Elsewhere };

// Where W is: shown as part of Window, part of it but hidden, or elsewhere
// (in a menu, a tool bar, the status bar, or a window of its own inside it).
inline TPlace PlaceIn(const QWidget* W, const QWidget* Window) {
  for (const QWidget* p = W->parentWidget(); p && p != Window; p = p->parentWidget())
    if (qobject_cast<const QMenu*>(p) || qobject_cast<const QToolBar*>(p) || qobject_cast<const QStatusBar*>(p) ||
        p->isWindow())
      return TPlace::Elsewhere;
  if (W->isWindow()) return TPlace::Elsewhere;
  return W->isVisibleTo(Window) ? TPlace::Shown : TPlace::Hidden;
}

}  // namespace detail

inline std::vector<TShownControl> ShownControls(const QWidget* Window) {
  std::vector<TShownControl> out;
  std::set<const QMenu*> seen;
  for (const QMenuBar* bar : Window->findChildren<QMenuBar*>()) {
    if (bar->window() != Window || !bar->isVisibleTo(Window)) continue;
    for (const QAction* a : bar->actions()) {
      // A command on the bar itself, not a menu.
      if (!a->menu()) {
        if (!a->isSeparator() && Names(ControlText(a->text())))
          out.push_back({ControlText(a->text()), TopicAt(Window, nullptr, nullptr, nullptr), "item", a->isVisible()});
        continue;
      }
      out.push_back({ControlText(a->text()), TopicAt(Window, a->menu(), nullptr, nullptr), "menu", a->isVisible()});
      detail::AddMenu(Window, a->menu(), out, seen, a->isVisible());
    }
  }
  for (const QToolBar* bar : Window->findChildren<QToolBar*>()) {
    if (bar->window() != Window || !bar->isVisibleTo(Window)) continue;
    for (QAction* a : bar->actions()) {
      const QWidget* w = bar->widgetForAction(a);
      if (a->isSeparator() || !w) continue;
      // Only buttons: an edit box or a list on the bar is not a command.
      auto* button = qobject_cast<const QToolButton*>(w);
      if (!button) continue;
      // What the button shows: its command's short text, or its own.
      const std::string text = ControlText(button->text());
      if (Names(text)) out.push_back({text, TopicAt(Window, nullptr, nullptr, w), "tool", a->isVisible()});
      if (button->menu()) detail::AddMenu(Window, button->menu(), out, seen, a->isVisible());
    }
  }
  for (const QWidget* w : Window->findChildren<QWidget*>()) {
    const detail::TPlace place = detail::PlaceIn(w, Window);
    if (place == detail::TPlace::Elsewhere) continue;
    const bool shown = place == detail::TPlace::Shown;
    std::string text;
    std::string kind;
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
      text = ControlText(b->text());
      kind = "button";
      if (auto* t = qobject_cast<const QToolButton*>(w); t && t->menu())
        detail::AddMenu(Window, t->menu(), out, seen, shown);
    } else if (auto* l = qobject_cast<const QLabel*>(w)) {
      if (l->wordWrap() || l->text().size() > 60) continue;
      text = ControlText(LabelText(l));
      kind = "label";
    } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
      text = ControlText(g->title());
      kind = "group";
    } else if (auto* t = qobject_cast<const QTabBar*>(w)) {
      for (int i = 0; i < t->count(); ++i)
        if (Names(ControlText(t->tabText(i))))
          out.push_back(
              {ControlText(t->tabText(i)), TopicAt(Window, nullptr, nullptr, w), "tab", shown && t->isTabVisible(i)});
      continue;
    }
    if (Names(text)) out.push_back({text, TopicAt(Window, nullptr, nullptr, w), kind, shown});
  }
  // Context menus (a right click opens them): the window has their items.
  for (const QMenu* m : Window->findChildren<QMenu*>())
    if (!seen.count(m)) detail::AddMenu(Window, m, out, seen, false);
  return out;
}

// The controls a page names: the text of each <span class="ui"> of the part
// of Html between From and To (offsets; To npos: the end).
inline std::vector<std::string> PageControls(const std::string& Html, size_t From = 0, size_t To = std::string::npos) {
  std::vector<std::string> named;
  const std::string part = Html.substr(From, To == std::string::npos ? std::string::npos : To - From);
  static const std::regex span(R"re(<span class="ui">([^<]*)</span>)re");
  for (auto m = std::sregex_iterator(part.begin(), part.end(), span); m != std::sregex_iterator(); ++m)
    named.push_back(ComparedText(QTextDocumentFragment::fromHtml(QString::fromStdString((*m)[1].str())).toPlainText()));
  return named;
}

}  // namespace zova::test
