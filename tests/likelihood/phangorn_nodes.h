#pragma once
// phangorn's marginal ancestral states (woodmouse_anc.txt) on the nodes of
// a likelihood tree: phangorn names a node by the tips below it in its own
// rooting; the same vertex of our tree (rooted elsewhere) has the
// complement of that set as one of its three neighbouring subtrees.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/string_list.h"
#include "likelihood/likelihood_tree.h"
#include "likelihood/tree_fixtures.h"

namespace zova::test {

using TTipSet = std::set<std::string>;

inline TTipSet CladeNames(const TMLTreeNode* v, const TStringList& Names) {
  if (v->OTU()) return {Names[v->index]};
  TTipSet a = CladeNames(v->des1, Names), b = CladeNames(v->des2, Names);
  a.insert(b.begin(), b.end());
  return a;
}

// Our internal node (not the root) for phangorn's clade Tips; -1 for none.
inline int32_t NodeOfPhangornClade(const TMLTree& T, const TStringList& Names, const TTipSet& Tips) {
  TTipSet All;
  for (int32_t i = 0; i < Names.Count(); ++i) All.insert(Names[i]);
  TTipSet Rest;
  std::set_difference(All.begin(), All.end(), Tips.begin(), Tips.end(), std::inserter(Rest, Rest.end()));
  if (Rest.empty()) return -1;
  for (int32_t i = T.NoOfSeqs; i < 2 * T.NoOfSeqs - 1; ++i) {
    const TMLTreeNode* v = T.Node[static_cast<size_t>(i)].get();
    if (v == T.Root) continue;
    const TTipSet Own = CladeNames(v, Names);
    TTipSet Up;
    std::set_difference(All.begin(), All.end(), Own.begin(), Own.end(), std::inserter(Up, Up.end()));
    if (CladeNames(v->des1, Names) == Rest || CladeNames(v->des2, Names) == Rest || Up == Rest) return i;
  }
  return -1;
}

// One row of the fixture: a node of ours, a site and phangorn's
// probabilities of A, C, G, T.
struct TPhangornAncRow {
  int32_t Node;
  int32_t Site;
  double p[4];
};

// The rows of the nodes that have a match in T (phangorn's root has none);
// Matched counts those nodes.
inline std::vector<TPhangornAncRow> ReadPhangornAncestralStates(const TMLTree& T, const TStringList& Names,
                                                                int32_t& Matched) {
  std::ifstream In(TreeFixturePath("woodmouse_anc.txt"));
  std::vector<TPhangornAncRow> Rows;
  std::string Line;
  int32_t Node = -1;
  Matched = 0;
  while (std::getline(In, Line)) {
    if (Line.empty() || Line[0] == '#') continue;
    std::istringstream s(Line);
    if (Line.rfind("node ", 0) == 0) {
      std::string Tips, Name;
      s >> Tips >> Tips;
      TTipSet Set;
      std::stringstream t(Tips);
      while (std::getline(t, Name, ',')) Set.insert(Name);
      Node = NodeOfPhangornClade(T, Names, Set);
      if (Node >= 0) ++Matched;
      continue;
    }
    if (Node < 0) continue;
    TPhangornAncRow r{Node, 0, {}};
    s >> r.Site >> r.p[0] >> r.p[1] >> r.p[2] >> r.p[3];
    Rows.push_back(r);
  }
  return Rows;
}

}  // namespace zova::test
