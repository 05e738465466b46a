#pragma once
// Read-outs of the focused node (TNodeInfo) and of the branch above it
// (TBranchInfo) for the windows that show them. Each view only refers to
// the drawing that made it (not owned) and keeps nothing: every property is
// read from the drawing's focus and node array at the time of the call.
// Without a focus the node read-outs give 0, "" or false (Size gives the
// root's size) and NodeType ntNone; without a focus, and on the root, every
// branch read-out but NodeIndex gives 0 and BranchType btNone.
// User-interface thread only.

#include <cstdint>
#include <string>

#include "common/zova_consts.h"

namespace zova {

class TTreeDrawing;
struct TNode;

class TNodeInfo {
 public:
  explicit TNodeInfo(const TTreeDrawing& Tree) : FTree(Tree) {}

  int32_t Index() const;
  std::string Name() const;
  // Renames the focused node and its internal-node label; nothing without focus.
  void SetName(const std::string& Value);
  int32_t Des1Index() const;
  int32_t Des2Index() const;
  int32_t AncIndex() const;
  int32_t Size() const;
  int32_t Depth() const;
  double Height() const;
  double DivTime() const;
  double DataCoverage() const;
  std::string SpeciesName() const;
  bool IsOTU() const;
  bool IsOutgroup() const;
  bool IsGeneDup() const;
  bool IsSpeciation() const;
  TNodeType NodeType() const;
  // The focused node carries the outgroup mark, or a tip below it does.
  bool IsOrHasChildInOutgroup() const;

 private:
  TNode* Focused() const;
  const TTreeDrawing& FTree;
};

class TBranchInfo {
 public:
  explicit TBranchInfo(const TTreeDrawing& Tree) : FTree(Tree) {}

  int32_t NodeIndex() const;
  int32_t AncNodeIndex() const;
  TBranchType BranchType() const;
  // Sampling times, time trees and linearized trees give the length their
  // drawing shows; others the branch length.
  double Length() const;
  // For a branch at the root of an unrooted tree, the whole root edge.
  double TotalLength() const;
  double SE() const;
  double Stats() const;
  int32_t Stats2() const;
  double StatsStdDev() const;
  double MeanBcl() const;
  // MeanBcl rounded, halves to even.
  int32_t NetBootstrap() const;
  double MaxLen1() const;
  double MaxLen2() const;

 private:
  // The focused node when it has a parent; null otherwise.
  TNode* Below() const;
  const TTreeDrawing& FTree;
};

}  // namespace zova
