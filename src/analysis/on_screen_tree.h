#pragma once
// The tree on screen as the analyses see it: the tree of the Tree Explorer
// the user worked in last, offered where an analysis's options ask for a
// user tree ("Tree to Use"), so that it need not be exported, saved and
// typed in as a file. The Tree Explorer installs the source at start-up;
// without one, or without a Tree Explorer that holds a tree, there is no
// tree on screen and the choice is not offered. The time-tree wizard picks
// among all of them the one whose taxa fit its data.
//
// User-interface thread only (the options dialog and the launchers).

#include <functional>
#include <string>
#include <vector>

#include "common/analysis_kinds.h"

namespace zova {

// The choice of "Tree to Use" that takes the tree on screen.
inline constexpr char UseOnScreenTreeItem[] = "Use tree of the active Tree Explorer";

struct TOnScreenTree {
  std::string Newick;    // the taxa by their names, with branch lengths where the tree has them
  std::string Title;     // the window's title, for messages
  std::string Analysis;  // what made the tree ("NJ tree", "time tree"; see TreeAnalysisLabel)
};

// What made a Tree Explorer's tree, in words that tell windows of the same
// title apart: "time tree" for a timed tree, else the method's abbreviation
// and "tree" ("NJ tree", "ML tree"); "tree" without an analysis (a tree file).
std::string TreeAnalysisLabel(bool HasAnalysis, TDistTreeDlgOption Operation, bool IsTimeTree);
// The window's title followed by its analysis in parentheses, for questions.
std::string OnScreenTreeWindowName(const TOnScreenTree& Tree);

// The trees of the Tree Explorers that show one, the window used last first.
using TOnScreenTreeSource = std::function<std::vector<TOnScreenTree>()>;
// Installs Source (empty removes it); returns the previous one.
TOnScreenTreeSource SetOnScreenTreeSource(TOnScreenTreeSource Source);
// The tree on screen (of the window used last); false (Tree unchanged) when
// there is none.
bool GetOnScreenTree(TOnScreenTree& Tree);
// Every tree on screen, the window used last first; empty when there is none.
std::vector<TOnScreenTree> GetOnScreenTrees();

}  // namespace zova
