#pragma once
// Walks over linked binary trees without recursion, so that a caterpillar of
// a hundred thousand tips needs no deeper call stack than a balanced tree.
//
// Both walks take the node type as a template parameter (TNode or
// TSimpleTreeNode through an accessor), a visitor, and a predicate Enter(n)
// that says whether the children of n are walked; a node without children is
// never entered. Children go first child first, as a recursive walk would:
//   WalkPreOrder:  n, then the first child's subtree, then the second's;
//   WalkPostOrder: the first child's subtree, the second's, then n.
// The visitor may change the node it is given (swap its children, for
// example) before its children are walked in a pre-order walk.

#include <utility>
#include <vector>

#include "treedraw/tree_node.h"

namespace zova {

struct TNodeLinks {
  static TNode* First(TNode* n) { return n->Des1; }
  static TNode* Second(TNode* n) { return n->Des2; }
};

inline constexpr auto EnterAll = [](auto*) { return true; };

template <class Links = TNodeLinks, class NodeT, class Visit, class Enter>
void WalkPreOrder(NodeT* Root, Visit&& visit, Enter&& enter) {
  if (!Root) return;
  std::vector<NodeT*> stack;
  stack.push_back(Root);
  while (!stack.empty()) {
    NodeT* n = stack.back();
    stack.pop_back();
    visit(n);
    NodeT* a = Links::First(n);
    NodeT* b = Links::Second(n);
    if ((a || b) && enter(n)) {
      if (b) stack.push_back(b);
      if (a) stack.push_back(a);
    }
  }
}

template <class Links = TNodeLinks, class NodeT, class Visit>
void WalkPreOrder(NodeT* Root, Visit&& visit) {
  WalkPreOrder<Links>(Root, std::forward<Visit>(visit), EnterAll);
}

template <class Links = TNodeLinks, class NodeT, class Visit, class Enter>
void WalkPostOrder(NodeT* Root, Visit&& visit, Enter&& enter) {
  if (!Root) return;
  std::vector<std::pair<NodeT*, bool>> stack;
  stack.emplace_back(Root, false);
  while (!stack.empty()) {
    auto [n, expanded] = stack.back();
    stack.pop_back();
    NodeT* a = Links::First(n);
    NodeT* b = Links::Second(n);
    if (expanded || !(a || b) || !enter(n)) {
      visit(n);
      continue;
    }
    stack.emplace_back(n, true);
    if (b) stack.emplace_back(b, false);
    if (a) stack.emplace_back(a, false);
  }
}

template <class Links = TNodeLinks, class NodeT, class Visit>
void WalkPostOrder(NodeT* Root, Visit&& visit) {
  WalkPostOrder<Links>(Root, std::forward<Visit>(visit), EnterAll);
}

}  // namespace zova
