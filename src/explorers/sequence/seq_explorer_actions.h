#pragma once
// The actions of the Sequence Data Explorer as data: their names, captions,
// menus, shortcuts and hints (one table, which the window turns into
// QActions, menus and tool buttons), and the state the explorer gives each
// one (enabled, checked, visible, caption, shortcut). The explorer's rules
// set the state; the window copies it onto its actions after every command.
//
// Shortcuts are Qt key-sequence texts ("Ctrl+S", "T"); Qt maps Ctrl to the
// command key on macOS by itself. User-interface thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zova {

struct TSeqActionDef {
  const char* Name;
  // "Data", "Display", "Search", "Groups", "Highlight", "Statistics", "Help",
  // "Developer"; a submenu as "Display/S&ort Sequences"; "" for none.
  const char* Menu;
  const char* Caption;
  const char* Shortcut;
  const char* Hint;
  bool Checkable = false;
  bool Checked = false;
  // Shown only in developer mode, or never.
  bool Developer = false;
  bool Hidden = false;
};

// Every action, in menu order.
const std::vector<TSeqActionDef>& SeqExplorerActionDefs();
const TSeqActionDef* FindSeqActionDef(const std::string& Name);

struct TSeqActionState {
  bool Enabled = true;
  bool Checked = false;
  bool Visible = true;
  std::string Caption;
  std::string Shortcut;
};

class TSeqActionStates {
 public:
  // The states the table gives at creation; developer actions follow Developer.
  explicit TSeqActionStates(bool Developer);
  // Raises for an unknown name (a programming error).
  TSeqActionState& operator[](const std::string& Name);
  const TSeqActionState& Get(const std::string& Name) const;
  bool Enabled(const std::string& Name) const { return Get(Name).Enabled; }
  bool Checked(const std::string& Name) const { return Get(Name).Checked; }
  void SetEnabled(const std::string& Name, bool Value) { (*this)[Name].Enabled = Value; }
  void SetChecked(const std::string& Name, bool Value) { (*this)[Name].Checked = Value; }
  const std::map<std::string, TSeqActionState>& All() const { return FStates; }

 private:
  std::map<std::string, TSeqActionState> FStates;
};

// The actions whose single-key shortcuts are lifted while the search panel is open.
const std::vector<std::string>& SingleKeyActions();
// The actions with digit shortcuts (lifted while the site box has the focus).
const std::vector<std::string>& DigitKeyActions();
// The actions with letter shortcuts that the site-label fields lift too.
const std::vector<std::string>& LetterKeyHighlightActions();

// ---- Help contexts ----
inline constexpr int32_t SeqExplorerHelpContext = 3500;
inline constexpr char SeqExplorerHelpKeyword[] = "Sequence_Data_Explorer.htm";
// The help context of an action or menu ("menu:Data" for a menu); 0 when none.
int32_t SeqExplorerHelpContextOf(const std::string& Name);
// Every name that has a help context, in name order.
std::vector<std::string> SeqExplorerHelpContextNames();

}  // namespace zova
