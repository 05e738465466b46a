// TTreeViewModel: rooting, the taxon order and the facts the enabling rules
// read.

#include "analysis/analysis_info.h"
#include "analysis/tree_pack.h"
#include "common/zova_switches.h"
#include "mlanalysis/ml_tree_analyzer.h"
#include "parsimony/compute_parsim_info.h"
#include "parsimony/parsim_info_services.h"
#include "treedraw/node_attrib.h"
#include "treedraw/tree_box.h"
#include "treedraw/tree_node_info.h"
#include "treeexplorer/tree_view_model.h"

namespace zova {

// Balance is tested first, so it would win if both flags were set, though the two toggles leave at
// most one on. With neither checked the clusters stay in the order the rooting left them. The box
// is passed by reference, so it must exist, but it may be empty: HoldsTrees then ends the call.
void TTreeViewModel::SortByCheckedOrder(TTreeBoxDrawing& Box) const {
  if (!HoldsTrees(&Box)) return;
  if (BalancedTreeChecked)
    Box.SortClusterForShape();
  else if (InputOrderTreeChecked)
    Box.SortClusterInOrder();
}

// Switching off only clears the flag; the trees keep the midpoint root they have until something
// else roots them.
void TTreeViewModel::RootOnMidpointToggle() {
  if (RootOnMidpointChecked) {
    RootOnMidpointChecked = false;
    return;
  }
  // The sort runs after the rooting because a new root changes which clusters hang below which
  // node, so an order set earlier need not hold any more.
  RootOnMidpointChecked = true;
  for (TTreeBoxDrawing* box : {OriTree, BootTree})
    if (HoldsTrees(box)) box->MakeRootOnMidPoint();
  for (TTreeBoxDrawing* box : {OriTree, BootTree}) SortByCheckedOrder(*box);
}

// Works on both boxes whichever is shown, needs no focused branch, and leaves
// RootOnMidpointChecked and SavedOutgroupNames as they were.
void TTreeViewModel::RootByOutgroup() {
  for (TTreeBoxDrawing* box : {OriTree, BootTree})
    if (HoldsTrees(box)) box->MakeRootByOutgroup(false);
  for (TTreeBoxDrawing* box : {OriTree, BootTree}) SortByCheckedOrder(*box);
}

// Roots the shown tree on its focused branch, then keeps the names of the resulting outgroup in
// SavedOutgroupNames. ShowTreeNumber uses those names to give other trees the same root. An index
// below 1 means that nothing is focused, and nothing changes.
void TTreeViewModel::RootOnBranch() {
  if (!Tree || Tree->FocusedIndex() < 1) return;
  // Read before the rooting, because the bootstrap tree below needs the index the user picked, not
  // whatever the focus is afterwards.
  const int32_t picked = Tree->FocusedIndex();
  Tree->MakeRootOnBranch();
  SavedOutgroupNames.Clear();
  Tree->GetInternalOutgroupNames(SavedOutgroupNames);
  SortByCheckedOrder(*Tree);
  // A hand-picked root replaces the midpoint root. If the flag stayed on, ShowTreeNumber would put
  // the midpoint root back and ignore the saved names.
  RootOnMidpointChecked = false;
  // The bootstrap tree follows the original one, never the other way round.
  if (HoldsTrees(BootTree) && BootTree != Tree) {
    // Indices 1 to NoOfOTUs are taxa and mean the same taxon in both boxes; higher ones are
    // internal nodes, which depend on the topology. With 10 taxa, a pick of 7 is passed on as an
    // index, while a pick of 13 is passed on through the outgroup's names.
    if (picked <= Tree->NoOfOTUs()) {
      BootTree->FocusOnBranch(picked);
      BootTree->MakeRootOnBranch();
    } else if (!SavedOutgroupNames.IsEmpty()) {
      BootTree->MakeRootByInternalOutgroup(SavedOutgroupNames, false);
    }
    SortByCheckedOrder(*BootTree);
  }
}

// Clears IsRooted for the time of the rerooting and sets it again at the end, also when the focus
// did not land on a node or branch and no rerooting took place.
void TTreeViewModel::RootOnNode(int32_t Index) {
  if (!Tree) return;
  Tree->IsRooted = false;
  Tree->FocusOnNode(Index);
  if (Tree->FocusedIndex() >= 1 && (Tree->NodeFocused() || Tree->BranchFocused())) RootOnBranch();
  Tree->IsRooted = true;
  Tree->SetTreeListRooted(true);
}

// Appends to List without clearing it, in index order, so the caller decides whether earlier
// entries stay.
void TTreeViewModel::GetOutgroupTaxa(TStringList& List) const {
  if (!Tree) return;
  for (int32_t i = 1; i <= Tree->NoOfOTUs(); ++i)
    if (Tree->GetNode(i)->Outgroup) List.Add(Tree->GetOTUName(i));
}

void TTreeViewModel::SetOutgroupCluster(uint32_t Color, int32_t Index) {
  if (!HoldsTrees(Tree)) return;
  // An index below 1 stands for the second descendant of the root. Finding it moves the focus to
  // the root; a given index leaves the focus alone.
  if (Index < 1) {
    Tree->FocusOnRoot();
    Index = Tree->Root()->Des2->Index;
  }
  Tree->SetOutgroupCluster(Color, Index);
}

void TTreeViewModel::ColorOutgroupCluster(uint32_t Color) {
  if (!HoldsTrees(Tree)) return;
  Tree->FocusOnRoot();
  const TpNode root = Tree->Root();
  // The outgroup can hang on either side of the root, so the side is looked up and an explicit
  // index is passed instead of relying on the default of SetOutgroupCluster.
  SetOutgroupCluster(Color, Tree->OutgroupIsDes1() ? root->Des1->Index : root->Des2->Index);
}

void TTreeViewModel::CompressOutgroup(bool Gray) {
  if (!HoldsTrees(Tree)) return;
  const int32_t node = Tree->GetOutgroupAncestorIndex();
  Tree->FocusOnNode(node);
  TNodeAttrib attrib;
  // The present attributes are read first and written back changed, so settings not touched here
  // survive the compression.
  Tree->GetSubtreeAttrib(attrib, node);
  attrib.ManualCompressed = true;
  if (Gray) {
    constexpr uint32_t silver = 0xC0C0C0;
    attrib.LinePen.Color = silver;
    attrib.Font.Color = silver;
    attrib.BracketPen.Color = silver;
    // The font is a copy, so turning it silver does not recolour the tree's own taxon font. Face
    // and size come from the tree rather than from the subtree's attributes.
    TTreeFont font = Tree->OTU_Font();
    font.Color = silver;
    attrib.Font = font;
  }
  // The attributes must carry the index of the node they are stored for, so it is set just before
  // they are written back.
  attrib.NodeIndex = node;
  Tree->SetSubtreeAttrib(attrib, node);
  // Both follow-up steps come after SetSubtreeAttrib, since the downstream overwrite takes only
  // the node index and no attributes.
  if (attrib.OverwriteDownstream) Tree->OverwriteAttribDownstream(node);
  if (attrib.ShowTaxonMarker) Tree->SetTaxonMarkerOfSubtree(node, attrib.Marker);
}

// Balanced order and input order exclude each other, so switching one on clears the other.
// Switching off does not restore an earlier order.
void TTreeViewModel::BalancedTreeToggle() {
  if (BalancedTreeChecked) {
    BalancedTreeChecked = false;
    return;
  }
  BalancedTreeChecked = true;
  InputOrderTreeChecked = false;
  for (TTreeBoxDrawing* box : {OriTree, BootTree})
    if (HoldsTrees(box)) box->SortClusterForShape();
}

// Index 0 is the place of the consensus tree, so a box with 5 trees offers the choice at index 3
// but not at index 0.
bool TTreeViewModel::OffersTreeChoice() const {
  return Tree && Tree != VelocronTree && Tree->NoOfTrees() > 1 && Tree->GetTreeIndex() > 0;
}

// Saves the view state of the tree being left, switches, restores the state of tree N if one was
// saved, and then applies the window's root and order again. False means that nothing was changed.
bool TTreeViewModel::ShowTreeNumber(int32_t N) {
  if (!Tree || (IsVelocronTree() && VelocronTreeStates.empty())) return false;
  // Must come before SetTreeIndex, while the box still shows the old tree. Tree numbers start at 1
  // and states at 0: going from tree 3 to tree 5 saves slot 2 and reads slot 4.
  SaveVelocronTreeViewState(VelocronTreeIndex - 1);
  Tree->SetTreeIndex(N);
  // The index is read back from the box instead of taken from N, so the stored numbers match what
  // the box really shows.
  if (Tree == OriTree) OriTreeIndex = Tree->GetTreeIndex();
  if (Tree == BootTree) BootTreeIndex = Tree->GetTreeIndex();
  VelocronTreeIndex = Tree->GetTreeIndex();
  if (N >= 1 && N <= static_cast<int32_t>(VelocronTreeStates.size())) {
    const TVelocronTreeState& s = VelocronTreeStates[static_cast<size_t>(N - 1)];
    if (s.Saved) {
      Tree->ShowDivergenceTimes = s.ShowDivergenceTimes;
      Tree->SetShowBLen(s.ShowBLen);
      Tree->SetShowNodeIds(s.ShowNodeIds);
      Tree->ShowTimeScale = s.ShowTimeScale;
      Tree->ShowCalibratedNodeMarkers = s.ShowCalibratedNodeMarkers;
      Tree->CalibratedNodeIndices = s.CalibratedNodeIndices;
      if (s.HasFocusedNode) Tree->FocusOnNode(s.FocusedNodeIndex);
    }
  }
  // The root and order the window keeps for every tree.
  if (RootOnMidpointChecked)
    Tree->MakeRootOnMidPoint();
  else if (!SavedOutgroupNames.IsEmpty() && !Tree->GetIsOutgroup())
    Tree->MakeRootByInternalOutgroup(SavedOutgroupNames, true);
  // Balance is applied under any root, but input order only when no outgroup names are saved. This
  // is narrower than SortByCheckedOrder, which does not look at the names.
  if (BalancedTreeChecked)
    Tree->SortClusterForShape();
  else if (InputOrderTreeChecked && SavedOutgroupNames.IsEmpty())
    Tree->SortClusterInOrder();
  return true;
}

void TTreeViewModel::InputOrderTreeToggle() {
  if (InputOrderTreeChecked) {
    InputOrderTreeChecked = false;
    return;
  }
  InputOrderTreeChecked = true;
  BalancedTreeChecked = false;
  for (TTreeBoxDrawing* box : {OriTree, BootTree})
    if (HoldsTrees(box)) box->SortClusterInOrder();
}

// Takes a snapshot for the enabling rules and changes nothing. Facts that depend on an analysis or
// on a shown tree keep their defaults when there is none. VelocronComputer and VelocronTree are
// read without a test, so both must exist.
TTreeActionFacts TTreeViewModel::ActionFacts(TSelectedTab SelectedTab, int32_t TabCount) const {
  TTreeActionFacts f;
  f.OphrixEnabled = OphrixEnabled;
  f.JustRootingATree = JustRootingATree;
  f.CanReroot = CanReroot;
  f.VelocronUnavailable = VelocronUnavailable;
  f.FromSessionFile = FromSessionFile;
  f.SessionHasDivizezo = SessionHasDivizezo;
  f.HasSequenceData = Host().HasSequenceData();
  f.TabCount = TabCount;
  f.SelectedTab = SelectedTab;
  f.CurrentBox = CurrentBoxKind();
  f.HoldsVelocronTree = IsVelocronTree();
  f.DivizezoVelocronLocal = DivizezoFlags.Contains(tttVelocronLocal);
  f.ShowingStrictClockTree = ShowingStrictClockTree();
  f.HasSpeciesNames = HasSpeciesNames;
  f.MLAnalyzerExists = FMLAnalyzer != nullptr;
  f.AncStateDataExists = FAncStateData != nullptr;
  f.AncStateDataHasBranchLengths = FAncStateData && FAncStateData->HasAvgMPBLens;
  f.VelocronComputerExists = true;
  f.VelocronComputerEmpty = VelocronComputer->Empty();
  f.VelocronBranchLengthsOnly = VelocronComputer->FIsBlensOnly;
  if (const TAnalysisInfo* info = FAnalysisInfo.get()) {
    f.HasAnalysisInfo = true;
    f.InitialUsrOperation = info->InitialUsrOperation;
    f.IsQuenbyAnalysis = info->IsQuenbyAnalysis;
    f.IsGeneDupsResult = info->IsGeneDupsTree();
    f.IsSubsampling = info->IsSubsampling;
    f.IsTimingAnalysis = info->IsTimingAnalysis();
    f.TreePackHasCPTest = info->MyTreePack && info->MyTreePack->DoesContain(ttCPTest);
    f.BootReps = info->GetMyBootReps();
    f.NoOfReps = info->NoOfReps;
    f.NoOfSeqs = info->NoOfSeqs;
  }
  f.IsNbsTree = IsNbsTree;
  if (const TTreeBoxDrawing* t = Tree) {
    f.TreeStyle = t->GetTreeStyle();
    f.BranchStyle = t->GetBranchStyle();
    f.HasBranchLengths = t->GetIsBranchLength();
    f.HasNonZeroBranchLength = t->HasNonZeroBranchLength();
    f.BLenFuncSet = static_cast<bool>(t->BLenFunc);
    f.HasStatistics = t->GetIsStats();
    f.HasStatsStdDev = t->GetIsStatsStdDev();
    f.Linearized = t->IsLinearized;
    f.ForceLinearized = t->ForceLinearized;
    f.HasDistanceMatrix = t->GetIsDistanceMatrix();
    f.Condensed = t->GetIsCondensed();
    f.TopologyOnly = t->GetShowTopologyOnly();
    f.IsGeneDupsTree = t->IsGeneDups;
    f.HasGeneDups = t->GeneDupsPresent();
    f.HasSpeciations = t->HasSpeciations;
    f.HasOutgroup = t->GetIsOutgroup();
    f.IsDivizezoDisplay = t->GetTreeboxType() == tttCustomDivizezoBox || (t == VelocronTree && t->IsLinearized);
    // A focus flag alone is not enough: the index must be above 0 too. TNodeInfo is built only
    // when this holds.
    const bool focus = (t->NodeFocused() || t->BranchFocused()) && t->FocusedIndex() > 0;
    f.FocusedNonRootNode = focus && TNodeInfo(*t).NodeType() != ntRoot;
    f.MaxSiteIndex = t->GetMaxSiteIndex();
    f.NoOfTrees = t->NoOfTrees();
    f.TreeIndex = t->GetTreeIndex();
    f.HasPartitions = t->HasPartitions();
    f.HoldsConsensus = t->isConsensus();
    f.TimeFactor = t->TimeFactor;
    f.NumSubtreeAttribs = t->AttribList.Count();
    f.NumGroupAttribs = t->GroupAttrib.Count();
    f.ShowGeneDupMarkers = t->ShowGeneDupMarkers;
    f.ShowSpeciationMarkers = t->ShowSpeciationMarkers;
    f.ShowOTUName = t->GetShowOTUName();
    f.ShowOTUMarker = t->GetShowOTUMarker();
    f.ShowStats = t->GetShowStats();
    f.ShowBLen = t->GetShowBLen();
    f.ShowScale = t->ShowScale;
    f.ShowNodeIds = t->GetShowNodeIds();
    f.ShowDataCoverage = t->GetShowDataCoverage();
    f.ShowDivergenceTimes = t->ShowDivergenceTimes;
    f.ShowHeightErrBar = t->ShowHeightErrBar;
    f.HideOverlappingDivTimes = t->HideOverlappingDivTimes();
    f.ShowTimeScale = t->ShowTimeScale;
    f.UseSubtreeAttrib = t->GetUseSubtreeAttrib();
    f.UseGroupAttrib = t->GetUseGroupAttrib();
    // All these conditions must hold together. Ancestral states on a circular tree, a condensed
    // tree or the tree at index 0, for example, give false.
    f.AncestralDisplayOn = t->isAncState() && t->GetTreeStyle() == tsTraditional &&
                           t->GetBranchStyle() == bsRectangular && !t->GetIsCondensed() && t->GetTreeIndex() != 0 &&
                           !(FAnalysisInfo && FAnalysisInfo->IsSubsampling);
  }
  f.VelocronHasTrees = HoldsTrees(VelocronTree);
  f.VelocronTimeFactor = VelocronTree->TimeFactor;
  f.VelocronLatestTime = VelocronTree->LatestTime;
  return f;
}

}  // namespace zova
