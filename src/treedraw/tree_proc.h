#pragma once
// Node procedures: free routines that walk and rearrange linked binary trees
// in place. Most work on TNode trees (the drawing's node array); the
// "Simple" twins work on TSimpleTreeNode trees (whose IsFlagged is the work
// flag). They compute the per-node values that layout and drawing read
// (cluster size, smallest tip index, longest paths, drawing depth), order
// children for the sorts, find where a set of flagged tips splits from the
// rest, reroot, and collect sampling dates and tip distances.
//
// Every routine is stateless, walks without recursion (see tree_walk.h),
// never creates or frees nodes and never raises. A null node argument makes
// it return at once (a node result is then null, a Boolean result false).
// Per-node work arrays are indexed by Index - 1 (NodeIndex for simple
// nodes). Defined in tree_proc.cpp (walks, sorts, searches) and
// tree_proc_root.cpp (rerooting, dates, distances, scale texts).

#include <cstdint>
#include <string>
#include <vector>

#include "common/date_time.h"
#include "treedraw/tree_node.h"

namespace zova {

class TSimpleTreeNode;

// Exchanges A and B when both are set.
void SwapNode(TpNode& A, TpNode& B);
// Exchanges A and B unconditionally.
void SwapNodeSimple(TSimpleTreeNode*& A, TSimpleTreeNode*& B);
// The other child of Node's ancestor; null without an ancestor or when Node
// is neither child of it.
TpNode SibNode(TpNode Node);
TSimpleTreeNode* SibNodeSimple(TSimpleTreeNode* Node);

// Size and MinOTU of every internal node below Node (tips keep theirs).
void SetClusterSize(TpNode Node);
void SetClusterSizeSimple(TSimpleTreeNode* Node);
// MaxLen1 and MaxLen2 of every branch below Root (not Root's own branch);
// nothing when Root lacks a child.
void SetMaxLength(TpNode Root);
// Depth of every node; branches whose Stats2 is below Cutoff are collapsed
// (their node drawn at the ancestor's level). Nothing when Root lacks a child.
void SetDepth(TpNode Root, int32_t Cutoff);

// ---- sorts ----
// Children ordered by MinOTU (input order).
void SortBranchByOrder(TpNode Node);
void SortBranchByOrderSimple(TSimpleTreeNode* Node);
// Ladder shape: larger clusters towards the outer edges of each half.
void SortBranchByFigure(TpNode Node);
// Called on the root, the keys are computed first; on another node the keys
// already stored are reused. Clusters come ordered by their latest year
// (earlier first) or by their alphabetically first continent or group.
void SortBranchByYear(TpNode Node);
void SortBranchByContinent(TpNode Node);
void SortBranchByGroup(TpNode Node);
// A tip's year key is its sampling year; a tip without a year (no taxon
// record, or year -1) gets key 0, so it never counts as the latest.
void SetSortValuesByYear(TpNode Node);
// A tip without a taxon record gets the empty text.
void SetSortValuesByContinent(TpNode Node);
void SetSortValuesByGroup(TpNode Node);
void SortBySortValues(TpNode Node);
void SortBySortStrings(TpNode Node);
void SetClusterGroupNames(TpNode Node);

// ---- flagged tips and outgroups ----
void SetNodeFlagFromOTU(TpNode Node);
void SetNodeFlagFromRoot(TpNode Node);
// The node above whose branch the root goes to split the flagged tips from
// the rest; Root itself when no tip is flagged.
TpNode SearchCommonAncestor(TpNode Root);
// The smallest clade that holds exactly the flagged tips (or exactly the
// others, then the clade's sibling); Root when every tip is flagged; null
// when none is, or when neither side forms a clade.
TpNode FindSplitForFlaggedTips(TpNode Root, int32_t NoOfNodes);
TSimpleTreeNode* FindSplitForFlaggedTips(TSimpleTreeNode* Root, int32_t NoOfNodes);
// InternalOutgroup set below Outgroup, then cleared below Ingroup.
void MarkTempOutgroup(TpNode Outgroup, TpNode Ingroup);

// ---- rerooting (tree_proc_root.cpp) ----
// Puts the root on the branch above Node, reusing Root's record. With
// Midpoint on a child of the root, the root slides to the midpoint of the
// longest path; without, a tenth of the child's branch moves to its sibling.
// KeepRootChild leaves the tree unchanged when Node is a child of Root.
// Size, MinOTU and Depth are left to the caller.
void ChangeRoot(TpNode Root, TpNode Node, bool Midpoint, bool KeepRootChild = false);
// The same topological move on simple nodes (links only); nothing when
// Node's ancestor is Root.
void ChangeRootSimple(TSimpleTreeNode*& Root, TSimpleTreeNode*& Node);

// Sampling-date range of the tips below Node (Node included) that have a
// complete, valid date; false, outputs untouched, when there is none.
bool GetEarliestAndLatestDates(TpNode Node, TDateTime& Earliest, TDateTime& Latest);
// The same as short date texts.
bool GetEarliestAndLatestDates(TpNode Node, std::string& Earliest, std::string& Latest);
// Clears List, then lists the tips below Ancestor (first child first) with
// their path length from Ancestor in AncDistance.
void GetTipDistancesFromAncestor(TpNode Ancestor, std::vector<TpNode>& List);

// Value with 8 decimals, trailing zeros cut down to Decimals (clamped to
// 2..8): 0.5 with 1 gives "0.50"; 1.23456789 with 3 keeps all eight.
std::string FormatScaleNumber(double Value, int32_t Decimals);

}  // namespace zova
