#pragma once
// One tree of a tree list as a table of nodes: label, number, children and,
// as available, branch length and support values; tab-separated fixed-width
// cells, returned as lines or saved to a file. Node numbers in the table are
// 1-based.

#include <memory>
#include <string>

#include "common/string_list.h"
#include "trees/simple_tree_data_adapter.h"
#include "trees/tree_list.h"

namespace zova {

class TTabularTreeExport {
 public:
  // Keeps its own copy of the list.
  explicit TTabularTreeExport(const TTreeList& TreeList);

  // Converts Tree into the adapter's linked nodes.
  void Initialize(const TTreeData& Tree, const TStringList& Names, bool IsRooted);
  // The table of tree TreeIndex of the copied list.
  TStringList GenerateTabularTreeExport(int32_t TreeIndex, bool IncludeBLen);
  // Writes the table to FileName; true when the file exists afterwards.
  // Exceptions pass to the caller.
  bool ExportTreeTabular(int32_t TreeIndex, const std::string& FileName, bool IncludeBLen);

 private:
  TTreeList FTreeList;
  std::unique_ptr<TSimpleTreeDataAdapter> FAdapter;
  TSimpleTreeNodeArray FNodes;
};

}  // namespace zova
