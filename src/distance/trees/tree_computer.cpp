/*
 * UPGMA and NJ share one path: RunJoiningComputer hands the tree and matrix to JoinDistanceTree
 * and turns the joiner's cluster counts into progress counts.
 */
#include "distance/trees/tree_computer.h"

#include "distance/trees/tree_joins.h"
#include "trees/tree_data.h"

namespace zova {

namespace {

int32_t JoinMaxProgress(const TTreeData* Tree) {
  const int32_t n = Tree->NoOfOTUs();
  return n * (n - 1);
}

void RunJoiningComputer(const TCustomTreeComputer& Computer, TJoinMethod Method, const std::string& Status,
                        const TTreeComputerProgressFunc& Callback) {
  TTreeData& tree = *Computer.Tree();
  const int32_t maxProgress = JoinMaxProgress(&tree);
  TJoinProgressFunc progress;
  // m is the number of clusters before the join just made. For 5 taxa the maximum is 20, and m =
  // 5, 4, 3, 2 report 8, 14, 18, 20: early joins scan more pairs and so advance the count further.
  if (Callback)
    progress = [&](int32_t m) { return Callback(Status, 0, maxProgress - (m - 1) * (m - 2)); };
  JoinDistanceTree(Method, tree, *Computer.D(), Computer.RandomOrder, progress);
  if (Callback) Callback(Status, 0, maxProgress);
}

}  // namespace

int32_t TUPGMATreeComputer::MaxProgress() const { return JoinMaxProgress(FTree); }

void TUPGMATreeComputer::MakeTree() {
  RunJoiningComputer(*this, TJoinMethod::jmUPGMA, "Searching UPGMA Tree", ProgressCallback);
}

int32_t TNJTreeComputer::MaxProgress() const { return JoinMaxProgress(FTree); }

void TNJTreeComputer::MakeTree() { RunJoiningComputer(*this, TJoinMethod::jmNJ, "Searching NJ Tree", ProgressCallback); }

}  // namespace zova
