#pragma once
// The root height of a tree whose branch lengths are times.

#include <string>

#include "common/string_list.h"

namespace zova {

// Reads Newick (taxa numbered as in Names) and gives the root height when the
// tree has branch lengths and every tip is equally far from the root; false
// otherwise. Raises "failed to import user tree" when the text is no tree.
bool UltrametricRootHeight(const std::string& Newick, const TStringList& Names, double& Height);

}  // namespace zova
