/*
 * Imports the text, refuses trees without lengths or with unequal tips, then adds up the lengths
 * from one tip to the root.
 */
#include "trees/timed_tree.h"

#include "common/errors.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/simple_tree_node.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

bool UltrametricRootHeight(const std::string& Newick, const TStringList& Names, double& Height) {
  TTreeList list;
  if (!list.ImportFromNewick(Newick, &Names) || list.NoOfTrees() == 0) throw EZovaError("failed to import user tree");
  if (!list.Items(0)->isBLen()) return false;
  TSimpleTreeDataAdapter a;
  a.SetTreeData(*list.Items(0), list.isRooted(), list.OTUNameList());
  if (!a.IsUltrametric()) return false;
  // Height is written only once the tree has passed both tests; the root's own length is not
  // added.
  Height = 0;
  for (const TSimpleTreeNode* v = a.GetSimpleTreeReference()[0]; v && v->Ancestor; v = v->Ancestor) Height += v->BLen;
  return true;
}

}  // namespace zova
