#include "analysis/on_screen_tree.h"

#include <utility>

namespace zova {

namespace {

TOnScreenTreeSource& InstalledOnScreenTreeSource() {
  static TOnScreenTreeSource Source;
  return Source;
}

}  // namespace

TOnScreenTreeSource SetOnScreenTreeSource(TOnScreenTreeSource Source) {
  return std::exchange(InstalledOnScreenTreeSource(), std::move(Source));
}

bool GetOnScreenTree(TOnScreenTree& Tree) {
  const TOnScreenTreeSource& Source = InstalledOnScreenTreeSource();
  if (!Source) return false;
  TOnScreenTree Found;
  if (!Source(Found) || Found.Newick.empty()) return false;
  Tree = std::move(Found);
  return true;
}

}  // namespace zova
