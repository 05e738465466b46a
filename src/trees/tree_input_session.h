#pragma once
// What the user-tree editor remembers of a finished tree: the tree as Newick
// text with the tips' own names and the name map (data name=tree name lines),
// one entry of the recent-trees list. Also the automatic pairing of data
// names with tree names and the keys of the recent-trees list.
//
// Session text (one line): a double quote, the Newick text, the three
// characters '">"', then each name line as ^name=value^ with "+" between
// entries, and a closing double quote. A double quote inside the Newick text
// or the names is doubled, and so is a "^" inside a name line, so that every
// text reads back as written; texts without those characters are written
// exactly as older versions wrote them.
//
// Failures raise EZovaError with the messages named below. No state is
// shared; any thread.

#include <string>

#include "common/string_list.h"

namespace zova {

// The recent-trees file under the per-user private folder.
inline constexpr char TreeEditorMruFile[] = "Private/Ini/TreeEditorMruFiles.txt";
// Marks a recent-tree key whose tree was changed in the editor.
inline constexpr char EditedKeySuffix[] = " (edited)";

class TTreeInputSession {
 public:
  // "()" stands for a window without a tree.
  std::string SessionNewick;
  // name=value lines: data name, mapped tree name (empty: not mapped).
  TStringList SessionNames;

  // SessionNames := "x=x" for every line x of List.
  void FillUsingNamesList(const TStringList& List);
  std::string Serialize() const;
  // Raises "Invalid or corrupt session" unless Text splits into exactly the
  // Newick part and the names part.
  void Deserialize(const std::string& Text);
};

// The key under which a tree is recorded in the recent list. TreeName loses a
// " (edited)" ending and a "::n" ending (the caller keeps the shortened
// name); the key is the name itself or, when RecentTrees already holds it or
// its " (edited)" form (letter case ignored), the shortened name with "::1",
// "::2", ...; " (edited)" is appended when the tree was edited.
std::string NextRecentTreeKey(std::string& TreeName, bool IsEdited, const TStringList& RecentTrees);

// The form in which data names and tree names are compared: every character
// other than an ASCII letter or digit becomes "_" (each byte of a character
// outside ASCII), so "Homo sapiens" and "homo_sapiens" compare equal when
// letter case is ignored.
std::string SanitizeNameForMatching(const std::string& Name);

}  // namespace zova
