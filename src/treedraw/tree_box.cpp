// The tree box: creation, binding a tree or partition list, switching trees
// and moving one tree's state between its TTreeData and the node array.

#include "treedraw/tree_box.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "common/errors.h"
#include "treedraw/tree_drawing_load.h"
#include "treedraw/tree_proc.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Used to choose between 0 and 8 decimals for a number. NaN counts as fractional because it
// differs from itself; infinity does not.
bool HasFractionalPart(double x) { return std::trunc(x) != x; }

}  // namespace

TTreeBoxDrawing::TTreeBoxDrawing(TTreeboxType BoxType) : TTreeDrawing(BoxType) { InitDefaultValues(); }

// In a destructor this call resolves to this class's ResetMem, which ends by calling the base
// class's version.
TTreeBoxDrawing::~TTreeBoxDrawing() { ResetMem(); }

void TTreeBoxDrawing::InitDefaultValues() {
  IsGeneDups = false;
  FGeneDupsPresent = false;
  HasSpeciations = false;
  ShowGeneDupMarkers = false;
  ShowSpeciationMarkers = false;
  ForceLinearized = false;
  Radius = 300;
  StartAngle = 0;
  SetCenterMargin(20);
  AutoSize = true;
  FLayout.TopologyTreeWidth = 400;
  FLayout.LengthTreeWidth = 400;
  SetPixelsPerGroupMember(8);
  SetPixelsPerOTU(24);
  FTreeStyle = tsTraditional;
  FDisplay.BranchStyle = bsRectangular;
  FillSubtreeDelta = true;
  StatsPosition = bipAutomatic;
  TimesPosition = bipAutomatic;
  BLenPosition = bipAutomatic;
  BLenDecimals = 0;
  SetShowOTUName(true);
  SetShowSpeciesName(false);
  ShowSelection = true;
  SetShowOTUMarker(false);
  FDisplay.ShowStats = false;
  FDisplay.ShowDataCoverage = false;
  ShowDivergenceTimes = false;
  FDisplay.ShowNodeIds = false;
  FDisplay.ShowBLen = false;
  ShowScale = true;
  ShowTimeScale = true;
  ShowSamplingTimeScale = false;
  FDisplay.ShowCharState = false;
  ShowHeightErrBar = true;
  ShowRoot = true;
  FDisplay.TopologyOnly = false;
  HorzTaxonName = false;
  AlignCaption = false;
  AllowNameEdit = true;
  ShowMappedTreeNames = false;
  ControlFont = TTreeFont("Arial", 12, 0x80000008);
  FFreqDecimals = 0;
  // While no list is bound DataInitialized is empty, so ValidTreeIndex refuses the index and this
  // call returns without touching a tree.
  SetTreeIndex(0);
  FIsTimes = false;
  FConsensusValue = 50;
  CondenseValue = 50;
  FSiteIndex = 0;
  FMaxSiteIndex = 0;
  DivTimeDecimals = 1;
}

// Index 0 is the consensus tree and exists only when one was created; 1 to FNoOfTrees are the
// trees of the list. An empty DataInitialized means nothing is bound, so no index is valid.
bool TTreeBoxDrawing::ValidTreeIndex(int32_t Index) const {
  if (Index < 0 || Index > FNoOfTrees || DataInitialized.empty()) return false;
  return Index > 0 || FConsensusTree != nullptr;
}

// Maps the box's index to a tree it still owns, or null. The list counts from 0, so tree 1 is
// Items(0).
TTreeData* TTreeBoxDrawing::TreeOf(int32_t Index) const {
  if (Index == 0) return FConsensusTree.get();
  if (!TreeList || Index < 1 || Index > TreeList->NoOfTrees()) return nullptr;
  return TreeList->Items(Index - 1);
}

bool TTreeBoxDrawing::GetDataInitialized(int32_t Index) const {
  return Index >= 0 && Index < static_cast<int32_t>(DataInitialized.size()) && DataInitialized[Index];
}

bool TTreeBoxDrawing::GetLayoutInitialized(int32_t Index) const {
  return Index >= 0 && Index < static_cast<int32_t>(LayoutInitialized.size()) && LayoutInitialized[Index];
}

// Fills the tree's data on first request without showing it: the node array and FTreeIndex stay as
// they are.
TTreeData* TTreeBoxDrawing::CompletedTree(int32_t Index) {
  if (!ValidTreeIndex(Index)) return nullptr;
  if (!DataInitialized[Index]) InitTreeData(Index);
  return TreeOf(Index);
}

// ---- binding ----

bool TTreeBoxDrawing::SetTreeList(std::unique_ptr<TTreeList> List, bool AutoRoot) {
  // A list refused here leaves the shown tree alone, because ResetMem comes later. The box has
  // taken ownership, so the refused list is freed on return.
  if (!List || List->NoOfTrees() == 0) return false;
  if (FNoOfTrees > 0 || TreeList || PartitionList) ResetMem();
  FDataSource = "TreeList";
  FListHasSE = List->isSE();
  FListHasStats = List->isStats() && FTreeboxType != tttVelocronTree;
  IsRooted = List->isRooted();
  NoAutoRoot = !AutoRoot;
  FHasValueName = !List->ValueName.empty();
  FValueName = List->ValueName;
  FHasValue2Name = !List->Value2Name.empty();
  FValue2Name = List->Value2Name;
  FFreqName = List->FreqName;
  if (!FFreqName.empty()) {
    FFreqDecimals = 0;
    for (int32_t i = 0; i < List->NoOfTrees(); ++i)
      if (HasFractionalPart(List->Items(i)->Freq)) {
        // One fractional frequency is enough to show decimals for the whole list, so the scan can
        // stop there.
        FFreqDecimals = 8;
        break;
      }
  }
  FListStatsName = List->StatsName;
  MaxStatsValue = List->MaxStats();
  FNoOfTrees = List->NoOfTrees();
  SetNoOfOTUs(List->NoOfOTUs());
  // List is null from here on; whatever is needed from it has to be read above or through
  // TreeList.
  TreeList = std::move(List);
  if (BLenFunc) {
    TreeList->SetIsBLen(true);
    // Starting with the topology alone puts off the length calculation: LoadTreeData calls
    // BLenFunc only once TopologyOnly is off.
    FDisplay.TopologyOnly = true;
  }
  if (FSEFunc) TreeList->SetIsSE(true);
  if (FStatsFunc) TreeList->SetIsStats(true);
  // A consensus needs at least two trees and a positive total frequency. Otherwise the pointer
  // stays null and index 0 is not valid.
  if (FNoOfTrees > 1 && TreeList->TotalFrequency() > 0)
    FConsensusTree = std::make_unique<TTreeData>(FNoOfOTUs, false, false, true);
  // A failure from here on clears the box and returns false. The earlier tree is not brought back,
  // as it was released above.
  try {
    // A tree that is no tree over the list's taxa would be read out of bounds.
    for (int32_t i = 0; i < FNoOfTrees; ++i) {
      std::string Why = "The trees of the list differ in their number of taxa";
      if (TreeList->Items(i)->NoOfOTUs() != FNoOfOTUs || !CheckTreeNodeArray(*TreeList->Items(i), Why))
        throw EZovaError(Why);
    }
    // InitMem sizes the per-tree arrays from FNoOfTrees, so the count must be set first.
    InitMem();
    const TTreeData& First = *TreeList->Items(0);
    for (int32_t i = 1; i <= FNoOfOTUs; ++i) {
      TpNode n = FNode[static_cast<size_t>(i)];
      n->Name = TreeList->GetOTUName(i - 1);
      n->OriginalName = n->Name;
      n->SpeciesName = TreeList->SpeciesName(i - 1);
      n->PrivateName.clear();
      n->ChronoraData = nullptr;
      n->Outgroup = First.IsOutgroupMember(i - 1);
    }
    for (int32_t k = FNoOfOTUs + 1; k <= GetNoOfNodes(); ++k) {
      // Internal nodes follow the taxa in FNode, while labels count from 0: with 5 taxa, node 6
      // has label 0.
      const std::string& Label = First.GetInternalNodeLabel(k - FNoOfOTUs - 1);
      if (!Label.empty()) FNode[static_cast<size_t>(k)]->Name = Label;
    }
    // Values from a function are not known yet, so they get 8 decimals in advance. Stored values
    // are scanned, and 8 is used if one of them has a fractional part.
    auto decimals = [&](bool Has, const TBranchInfoFunc& Func, double TTreeData::*Field) {
      if (!Has) return 0;
      if (Func) return 8;
      for (int32_t i = 0; i < FNoOfTrees; ++i)
        if (HasFractionalPart(TreeList->Items(i)->*Field)) return 8;
      return 0;
    };
    FValueDecimals = decimals(FHasValueName, FValueFunc, &TTreeData::Value);
    FValue2Decimals = decimals(FHasValue2Name, FValue2Func, &TTreeData::Value2);
    // The box keeps its own copy; the list then refers to it, as the list
    // lives exactly as long as the box's copy.
    if (TreeList->DistanceMatrix && TreeList->DistanceMatrix->Assigned())
      SetDistanceMatrix(std::make_unique<TDistanceMatrix>(TreeList->DistanceMatrix->Clone()));
    TreeList->DistanceMatrix = DistanceMatrix();
    InitTree();
    return true;
  } catch (...) {
    ResetMem();
    return false;
  }
}

void TTreeBoxDrawing::SetTreeListRooted(bool Value) {
  if (TreeList && TreeList->isRooted() != Value) TreeList->SetIsRooted(Value);
}

// Binds a partition list and builds a TreeList of blank trees beside it. InitTreeData fills a
// blank tree from the partitions when it is first needed, so the other methods can treat both
// sources alike.
bool TTreeBoxDrawing::SetPartitionList(std::unique_ptr<TPartitionList> List) {
  if (!List) return false;
  // A list that yields neither a topology nor a consensus tree cannot be shown.
  const bool HasConsensus = List->NoOfPartitions() >= List->NoOfOTUs() - 3 && List->GetTotalFrequency() > 0;
  if (List->NoOfTrees() == 0 && !HasConsensus) return false;
  if (FNoOfTrees > 0 || TreeList || PartitionList) ResetMem();
  FDataSource = "PartitionList";
  IsRooted = List->isRooted();
  FListHasSE = false;
  FListHasStats = true;
  FListStatsName = List->GetStatsName();
  MaxStatsValue = List->GetMaxStats();
  FHasValueName = !List->ValueName.empty();
  FValueName = List->ValueName;
  FHasValue2Name = !List->Value2Name.empty();
  FValue2Name = List->Value2Name;
  FValueDecimals = 0;
  FValue2Decimals = 0;
  FFreqName = List->FreqName;
  FFreqDecimals = 0;
  for (int32_t i = 0; i < List->NoOfTrees(); ++i) {
    if (FHasValueName && HasFractionalPart(List->GetValue(i))) FValueDecimals = 8;
    if (FHasValue2Name && HasFractionalPart(List->GetValue2(i))) FValue2Decimals = 8;
    if (HasFractionalPart(List->GetFreq(i))) FFreqDecimals = 8;
  }
  NoAutoRoot = false;
  FNoOfTrees = List->NoOfTrees();
  SetNoOfOTUs(List->NoOfOTUs());
  // HasConsensus was worked out from List above, since List is null after this move.
  PartitionList = std::move(List);
  try {
    TreeList = std::make_unique<TTreeList>();
    TreeList->SetInformation(PartitionList->Information());
    TreeList->FreqName = PartitionList->FreqName;
    TreeList->ValueName = PartitionList->ValueName;
    TreeList->Value2Name = PartitionList->Value2Name;
    TreeList->StatsName = PartitionList->StatsName;
    TreeList->SetMaxStats(PartitionList->GetMaxStats());
    TreeList->SetIsRooted(PartitionList->isRooted());
    for (int32_t i = 0; i < FNoOfOTUs; ++i) TreeList->SetOTUName(i, PartitionList->GetOTUName(i));
    const bool Lengths = PartitionList->HasBLensLists();
    // These trees have the right size but no topology yet; they must pass through InitTreeData
    // before LoadTreeData reads them.
    for (int32_t i = 0; i < FNoOfTrees; ++i)
      TreeList->Add(std::make_unique<TTreeData>(FNoOfOTUs, Lengths, static_cast<bool>(FSEFunc), true));
    if (HasConsensus) FConsensusTree = std::make_unique<TTreeData>(FNoOfOTUs, false, false, true);
    InitMem();
    for (int32_t i = 1; i <= FNoOfOTUs; ++i) {
      TpNode n = FNode[static_cast<size_t>(i)];
      n->Name = PartitionList->GetOTUName(i - 1);
      n->OriginalName = n->Name;
      n->PrivateName.clear();
      n->ChronoraData = nullptr;
    }
    if (PartitionList->DistanceMatrix().Assigned())
      SetDistanceMatrix(std::make_unique<TDistanceMatrix>(PartitionList->DistanceMatrix().Clone()));
    TreeList->DistanceMatrix = DistanceMatrix();
    InitTree();
    return true;
  } catch (...) {
    ResetMem();
    return false;
  }
}

void TTreeBoxDrawing::AssignTreeList(TTreeList& Target) const {
  if (TreeList) Target.Assign(*TreeList);
}

void TTreeBoxDrawing::AssignPartitionList(TPartitionList& Target) const {
  if (PartitionList) Target.Assign(*PartitionList);
}

bool TTreeBoxDrawing::HasPartitions() const { return PartitionList && PartitionList->NoOfPartitions() > 0; }

// Nodes keep the pointers and copy nothing, so the TOtuInfo objects must outlive their use here. A
// list whose length differs from the number of taxa is ignored.
void TTreeBoxDrawing::SetOTUInfo(const std::vector<const TOtuInfo*>& List) {
  if (FNoOfOTUs == 0 || List.empty() || static_cast<int32_t>(List.size()) != FNoOfOTUs) return;
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) FNode[static_cast<size_t>(i)]->OtuInfo = List[static_cast<size_t>(i - 1)];
}

// Writes the coverage both to the shown tree, where a later load finds it, and to the node records
// in use now. The consensus tree is left out.
void TTreeBoxDrawing::UpdateDataCoverage(const TTreeData& Tree) {
  TTreeData* T = TreeOf(FTreeIndex);
  if (!T || FTreeIndex < 1 || Tree.NoOfOTUs() != FNoOfOTUs) return;
  T->AssignDataCoverage(Tree);
  for (int32_t k = FNoOfOTUs + 1; k <= GetNoOfNodes(); ++k)
    FNode[static_cast<size_t>(k)]->DataCoverage = Tree.GetDataCoverage(k - FNoOfOTUs - 1);
}

// ---- memory ----

void TTreeBoxDrawing::AllocatePerTree() {
  // One slot more than there are trees: slot 0 belongs to the consensus, so tree indexes can be
  // used directly.
  const size_t n = static_cast<size_t>(FNoOfTrees) + 1;
  DataInitialized.assign(n, 0);
  LayoutInitialized.assign(n, 0);
  SubtreeAttribLists.clear();
  SubtreeAttribLists.resize(n);
  CompressedAttribLists.clear();
  CompressedAttribLists.resize(n);
  AutoCompressedFlags.assign(3, std::vector<uint8_t>(n, 0));
  // -1 lies outside the tree indexes, which start at 0, so neither list is tied to a tree yet.
  FAttribShown = -1;
  FCompressedShown = -1;
}

void TTreeBoxDrawing::InitMem() {
  TTreeDrawing::InitMem();
  AncStateRefs.assign(static_cast<size_t>(GetNoOfNodes()), nullptr);
  // The entries point into the node records and count from 0, so they hold only as long as those
  // records do. ResetMem clears them before the base class resets.
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i)
    AncStateRefs[static_cast<size_t>(i - 1)] = &FNode[static_cast<size_t>(i)]->CharState;
  AllocatePerTree();
  FConsensusHasValue = false;
}

void TTreeBoxDrawing::ResetMem() {
  FConsensusTree.reset();
  TreeList.reset();
  PartitionList.reset();
  AncStateRefs.clear();
  DataInitialized.clear();
  LayoutInitialized.clear();
  // The shown tree's subtree attributes live in AttribList; the base stays.
  ClearAttrib();
  SubtreeAttribLists.clear();
  CompressedNodeAttributes.DeleteAll();
  CompressedAttribLists.clear();
  AutoCompressedFlags.clear();
  FAttribShown = -1;
  FCompressedShown = -1;
  FNoOfTrees = 0;
  FSiteIndex = 0;
  FMaxSiteIndex = 0;
  FTreeIndex = 0;
  TTreeDrawing::ResetMem();
}

// ---- first tree, switching ----

void TTreeBoxDrawing::InitTree() {
  FTreeIndex = 1;
  if (FNoOfTrees == 0 && FDataSource == "PartitionList") {
    FTreeIndex = 0;
    EnterConsensus();
  }
  SetCompressedAttribList();
  SetAttribListToAttributesForActiveTree();
  // InitTreeData completes the TTreeData and LoadTreeData copies it into the nodes, so this order
  // is required.
  InitTreeData(FTreeIndex);
  LoadTreeData(FTreeIndex);
  LayoutInitialized[FTreeIndex] = DataInitialized[FTreeIndex];
  FConsensusValue = 50;
  // For index 0 EnterConsensus has already saved the user's value; saving again would store the
  // consensus value in its place.
  if (FTreeIndex != 0) FSavedCondenseValue = CondenseValue;
  TTreeDrawing::InitTree();
}

// Sets the user's settings aside and puts on those of the consensus tree. It must alternate with
// LeaveConsensus: a second call in a row would save the consensus settings over the user's.
void TTreeBoxDrawing::EnterConsensus() {
  FSavedIsCondensed = FDisplay.IsCondensed;
  FSavedTopologyOnly = FDisplay.TopologyOnly;
  FSavedIsRooted = IsRooted;
  FDisplay.IsCondensed = true;
  FDisplay.TopologyOnly = true;
  IsRooted = false;
  FSavedCondenseValue = CondenseValue;
  CondenseValue = FConsensusValue;
}

void TTreeBoxDrawing::LeaveConsensus() {
  // Both flags are put back directly: the setters would refuse, or reload
  // the tree being left; the next tree's layout follows them when loaded.
  FDisplay.IsCondensed = FSavedIsCondensed;
  FDisplay.TopologyOnly = FSavedTopologyOnly;
  IsRooted = FSavedIsRooted;
  CondenseValue = FSavedCondenseValue;
}

// Saves the shown tree, loads the requested one and, on its first display, roots it. Passing the
// current index is allowed and reloads that tree, which SetTopologyOnly relies on.
void TTreeBoxDrawing::SetTreeIndex(int32_t Index) {
  if (!ValidTreeIndex(Index)) return;
  if (NodeFocused() && BranchFocused()) ClearFocus();
  // The node array is shared by all trees, so changes held in it have to be written back before
  // the next load overwrites them.
  SaveTreeData(FTreeIndex);
  if (!DataInitialized[Index]) InitTreeData(Index);
  // The switch comes before LoadTreeData because loading reads TopologyOnly and IsCondensed to
  // choose the layout.
  if (FTreeIndex != 0 && Index == 0)
    EnterConsensus();
  else if (FTreeIndex == 0 && Index != 0)
    LeaveConsensus();
  LoadTreeData(Index);
  FTreeIndex = Index;
  if (!LayoutInitialized[Index]) SetOutgroups(GetIsOutgroup());
  SetStats();
  if (GetIsBranchLength()) SetMaxLength(FRoot);
  SetClusterSize(FRoot);
  SetClusterWidth(FRoot);
  SetAttribListToAttributesForActiveTree();
  SetCompressedAttribList();
  SetAttrIndex();
  // LoadTreeData clears this flag when it computes new lengths, so a tree can be rooted again here
  // even if it was shown before.
  if (!LayoutInitialized[Index]) {
    bool anyOutgroup = false;
    for (int32_t i = 1; i <= FNoOfOTUs; ++i) anyOutgroup = anyOutgroup || FNode[static_cast<size_t>(i)]->Outgroup;
    const bool Lengths = TreeOf(Index)->isBLen();
    bool moved = false;
    if (anyOutgroup && !IsRooted) {
      TpNode n = SearchCommonAncestor(FRoot);
      // If the common ancestor already hangs directly from the root, the tree is split there and
      // no move is needed.
      if (n && n->Anc && n->Anc != FRoot) {
        MoveRoot(n, true);
        moved = true;
      }
    } else if (Index == 0 && !IsRooted) {
      // The midpoint depends on branch lengths. A consensus without them is rooted at the common
      // ancestor of the leaves flagged by SetOutgroups.
      if (Lengths)
        MoveRoot(GetNode(SearchMidPoint()), true);
      else
        MoveRoot(SearchCommonAncestor(FRoot), false);
      moved = true;
    } else if (Index > 0 && !NoAutoRoot && !IsRooted && Lengths) {
      MoveRoot(GetNode(SearchMidPoint()), true);
      moved = true;
    }
    if (moved) {
      SetClusterSize(FRoot);
      SetClusterWidth(FRoot);
    }
    // Attributes are assigned a second time because rerooting can change which nodes lie below
    // which, and with that what they inherit.
    SetAttribListToAttributesForActiveTree();
    SetCompressedAttribList();
    SetAttrIndex();
  }
  SetClusterHeight();
  // Marks the rooting as done, so the next switch to this tree keeps a root the user has moved.
  LayoutInitialized[Index] = DataInitialized[Index];
  if (AncStateProc) SetAncState();
}

// Sets the leaf flags for rooting: either the chosen outgroup, or every leaf below the root's
// second child. If that child holds taxa 4 and 5, those two are flagged.
void TTreeBoxDrawing::SetOutgroups(bool KeepOutgroup) {
  if (!FRoot) return;
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    n->Flag = KeepOutgroup ? n->Outgroup : false;
  }
  if (KeepOutgroup || !FRoot->Des2) return;
  // Without an outgroup the root's second cluster stands in for it.
  std::vector<TpNode> stack{FRoot->Des2};
  while (!stack.empty()) {
    TpNode n = stack.back();
    stack.pop_back();
    if (n->IsOTU) {
      n->Flag = true;
    } else {
      stack.push_back(n->Des1);
      stack.push_back(n->Des2);
    }
  }
}

// Completes a tree once, by source: list trees get their calculated values, partition trees are
// extracted and copied in, and index 0 is built as the consensus.
void TTreeBoxDrawing::InitTreeData(int32_t Index) {
  if (!ValidTreeIndex(Index)) return;
  TTreeData& T = *TreeOf(Index);
  if (Index >= 1 && FDataSource != "PartitionList") {
    if (FStatsFunc) FStatsFunc(T);
    if (FValueFunc) T.Value = FValueFunc(T);
    if (FValue2Func) T.Value2 = FValue2Func(T);
  } else if (Index >= 1) {
    const std::unique_ptr<TTreeData> Stored = PartitionList->ExtractTreeData(Index - 1);
    if (Stored) T.Assign(*Stored);
    // An extracted tree always carries lengths; they mean something only
    // when the list kept them.
    if (!PartitionList->HasBLensLists()) T.SetIsBLen(false);
    if (BLenFunc) T.SetIsBLen(true);
    // A function takes precedence over the value stored in the list. Values are set after Assign
    // so that the copied tree cannot replace them.
    if (FValueFunc)
      T.Value = FValueFunc(T);
    else if (FHasValueName)
      T.Value = PartitionList->GetValue(Index - 1);
    if (FValue2Func)
      T.Value2 = FValue2Func(T);
    else if (FHasValue2Name)
      T.Value2 = PartitionList->GetValue2(Index - 1);
    T.Freq = PartitionList->GetFreq(Index - 1);
  } else {
    MakeConsensusTree();
    if (BLenFunc) T.SetIsBLen(true);
    if (FSEFunc) T.SetIsSE(true);
  }
  DataInitialized[Index] = 1;
}

// Copies one tree into the node array. Lengths come first, because the layout choice and the
// branches depend on them; the root is moved to the last record at the end.
void TTreeBoxDrawing::LoadTreeData(int32_t Index) {
  TTreeData* TP = TreeOf(Index);
  if (!TP || FNoOfOTUs < 2) return;
  TTreeData& T = *TP;
  // A length sum below 1e-12 is taken as not calculated yet. Trees that already have lengths are
  // not calculated again.
  if (!FDisplay.TopologyOnly && BLenFunc && T.GetSBL() < 1e-12) {
    T.SetIsBLen(true);
    BLenFunc(T);
    if (FSEFunc) {
      T.SetIsSE(true);
      FSEFunc(T);
    }
    // New lengths: the tree is set up (rooted) again with them.
    if (Index < static_cast<int32_t>(LayoutInitialized.size())) LayoutInitialized[Index] = 0;
  }
  FLayout.TopologyLayout = !T.isBLen() || FDisplay.TopologyOnly || FDisplay.IsCondensed;
  FValue = T.Value;
  FValue2 = T.Value2;
  const int32_t nodes = GetNoOfNodes();
  for (int32_t i = 1; i <= nodes; ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    // These states belong to the tree shown before; SetAttrIndex works out compression for the new
    // one.
    n->Compressed = false;
    n->AutoCompressed = false;
    n->Hidden = false;
    n->Flag = false;
  }
  FRoot = LinkNodesFromTree(*this, T);
  for (int32_t j = 1; j <= FNoOfOTUs - 1; ++j) {
    TpNode n = FNode[static_cast<size_t>(FNoOfOTUs + j)];
    n->Name = Index == 0 ? std::string() : T.GetInternalNodeLabel(j - 1);
    // Character states are dropped because an internal record now stands for a clade of another
    // tree.
    n->CharState.clear();
  }
  for (int32_t k = FNoOfOTUs + 1; k <= nodes; ++k)
    FNode[static_cast<size_t>(k)]->DataCoverage = T.GetDataCoverage(k - FNoOfOTUs - 1);
  FTotalBranchLength = 0.0;
  for (int32_t i = 1; i <= nodes; ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (n == FRoot) {
      // The root has no branch above it, so it gets an empty one and adds nothing to the total
      // length.
      n->Branch = TBranch{};
      continue;
    }
    TBranch& b = n->Branch;
    b.Length = T.isBLen() ? T.GetBLen(i - 1) : 0.0;
    b.SE = T.isSE() ? T.GetSE(i - 1) : 0.0;
    b.Stats = T.GetStats(i - 1);
    b.MeanBcl = T.HasMeanBcl() ? T.GetMeanBcl(i - 1) : 0.0;
    b.StatsStdDev = T.isStatsStdDev() ? T.GetStatsStdDev(i - 1) : 0.0;
    FTotalBranchLength += b.Length;
  }
  if (IsGeneDups) {
    FGeneDupsPresent = false;
    HasSpeciations = false;
    for (int32_t i = FNoOfOTUs + 1; i <= nodes; ++i) {
      TpNode n = FNode[static_cast<size_t>(i)];
      // The event lists may be empty or shorter than the node array, so the length is checked
      // before reading.
      n->IsGeneDup = i - 1 < static_cast<int32_t>(T.GeneDupEvents().size()) && T.IsGeneDupEvent(i - 1);
      n->IsSpeciation = i - 1 < static_cast<int32_t>(T.SpeciationEvents().size()) && T.IsSpeciationEvent(i - 1);
      if (n->IsGeneDup)
        FGeneDupsPresent = true;
      else if (n->IsSpeciation)
        HasSpeciations = true;
    }
  }
  // With 5 taxa there are 9 records, so a root found in record 7 is moved to record 9.
  // SaveTreeData depends on this, as it leaves out the last record when writing branches.
  if (TpNode Last = FNode[static_cast<size_t>(nodes)]; FRoot != Last) {
    // Rerooting and the drawing expect the root in the last record; moving
    // it there says nothing about whether the tree is rooted. The records
    // trade their clades, so they trade the clades' labels too.
    TpNode Old = FRoot;
    const bool Rooted = IsRooted;
    SetRootAtLast();
    IsRooted = Rooted;
    std::swap(Old->Name, Last->Name);
    std::swap(Old->DataCoverage, Last->DataCoverage);
    std::swap(Old->IsGeneDup, Last->IsGeneDup);
    std::swap(Old->IsSpeciation, Last->IsSpeciation);
  }
  FTreeLoaded = true;
}

void TTreeBoxDrawing::SaveTreeData(int32_t Index) {
  TTreeData* TP = TreeOf(Index);
  // Switching trees calls this without checking, so a missing tree, an empty node array or a
  // different number of taxa simply ends it here.
  if (!TP || !FRoot || TP->NoOfOTUs() != FNoOfOTUs || FNoOfOTUs < 2) return;
  TTreeData& T = *TP;
  for (int32_t j = 1; j <= FNoOfOTUs - 1; ++j) {
    TpNode n = FNode[static_cast<size_t>(FNoOfOTUs + j)];
    // Node records count from 1 and the tree from 0: with 5 taxa, record 6 is written as node 0,
    // and a child with Index 3 as 2.
    T.SetNode(j - 1, n->Des1->Index - 1, n->Des2->Index - 1);
    T.SetInternalNodeLabel(j - 1, n->Name);
  }
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) T.SetIsOutgroupMember(i - 1, FNode[static_cast<size_t>(i)]->Outgroup);
  // The last record is the root, which has no branch. Lengths, errors and deviations are written
  // only if the tree has room for them.
  for (int32_t i = 1; i <= GetNoOfNodes() - 1; ++i) {
    const TBranch& b = FNode[static_cast<size_t>(i)]->Branch;
    if (T.isBLen()) T.SetBLen(i - 1, b.Length);
    if (T.isSE()) T.SetSE(i - 1, b.SE);
    T.SetStats(i - 1, b.Stats);
    if (T.isStatsStdDev()) T.SetStatsStdDev(i - 1, b.StatsStdDev);
  }
}

// ---- display overrides ----

void TTreeBoxDrawing::SetTopologyOnly(bool Value) {
  TTreeDrawing::SetTopologyOnly(Value);
  if (!DataInitialized.empty() && !Value && BLenFunc) {
    SetTreeIndex(FTreeIndex);
    if (ScaleValue == 0) InitScale();
    Refresh();
  }
}

void TTreeBoxDrawing::GetTreeData(TTreeData& Tree, bool UseTimeFactor) {
  SaveTreeData(FTreeIndex);
  TTreeDrawing::GetTreeData(Tree, UseTimeFactor);
}

void TTreeBoxDrawing::AssignTreeAttrib(TTreeDrawing& Source) {
  TTreeDrawing::AssignTreeAttrib(Source);
  // The settings below exist only in a tree box, so another kind of drawing passes on just what
  // the base class copies.
  auto* Box = dynamic_cast<TTreeBoxDrawing*>(&Source);
  if (!Box) return;
  FConsensusValue = Box->FConsensusValue;
  FFreqDecimals = Box->FFreqDecimals;
  // A source showing its consensus has the consensus cut-off in CondenseValue; its ordinary value
  // is the saved one.
  if (Box->FTreeIndex == 0 && FTreeIndex != 0) SetCondenseValue(Box->FSavedCondenseValue);
  if (FTreeIndex == 0 && Box->FTreeIndex != 0) {
    // Here this box shows the consensus: the source's value is kept for LeaveConsensus, while the
    // consensus cut-off stays in force.
    FSavedCondenseValue = Box->CondenseValue;
    CondenseValue = FConsensusValue;
  }
  ShowDivergenceTimes = Box->ShowDivergenceTimes;
  TimeFactor = Box->TimeFactor;
  ShowHeightErrBar = Box->ShowHeightErrBar;
  IsLinearized = Box->IsLinearized;
  TimeText = Box->TimeText;
}

void TTreeBoxDrawing::GetSessionProperties(nlohmann::json& Obj) const {
  TTreeDrawing::GetSessionProperties(Obj);
  Obj["FreqDecimals"] = FFreqDecimals;
}

void TTreeBoxDrawing::SetSessionProperties(const nlohmann::json& Obj) {
  TTreeDrawing::SetSessionProperties(Obj);
  // A missing key or a number that is not an integer leaves the present setting unchanged.
  if (auto it = Obj.find("FreqDecimals"); it != Obj.end() && it->is_number_integer())
    FFreqDecimals = it->get<int32_t>();
}

// Changes the name in both the list and the node, so the two agree; the list counts taxa from 0
// and this index from 1.
void TTreeBoxDrawing::SetOTUName(int32_t Index, const std::string& Name) {
  if (Index < 1 || Index > FNoOfOTUs) return;
  if (TreeList) TreeList->SetOTUName(Index - 1, Name);
  TTreeDrawing::SetOTUName(Index, Name);
  NamesAreChanged = true;
}

// Gives an empty string for taxa, for the consensus tree and for an unknown index. With 5 taxa,
// nodes 6 to 9 map to labels 0 to 3.
std::string TTreeBoxDrawing::GetInternalNodeLabel(int32_t Index) const {
  TpNode n = GetNode(Index);
  if (!n || n->IsOTU || FTreeIndex == 0) return {};
  const TTreeData* T = TreeOf(FTreeIndex);
  const int32_t k = Index - FNoOfOTUs - 1;
  if (!T || k < 0 || k >= FNoOfOTUs - 1) return {};
  return T->GetInternalNodeLabel(k);
}

// The node's name serves the drawing and the tree's label survives a reload, so both are set. The
// consensus tree takes no labels, since loading blanks them.
void TTreeBoxDrawing::SetInternalNodeLabel(int32_t Index, const std::string& Label) {
  TpNode n = GetNode(Index);
  TTreeData* T = TreeOf(FTreeIndex);
  if (!n || n->IsOTU || !T || FTreeIndex == 0) return;
  n->Name = Label;
  T->SetInternalNodeLabel(Index - FNoOfOTUs - 1, Label);
}

void TTreeBoxDrawing::ClearInternalNodeLabels() {
  if (TreeList) TreeList->ClearInternalNodeLabels();
  // The node names must go as well, or the next SaveTreeData would write them back into the shown
  // tree.
  for (int32_t i = FNoOfOTUs + 1; i <= GetNoOfNodes(); ++i) FNode[static_cast<size_t>(i)]->Name.clear();
}

bool TTreeBoxDrawing::GetIsStatsStdDev() const {
  const TTreeData* T = TreeOf(FTreeIndex);
  return T && FTreeIndex > 0 && T->isStatsStdDev();
}

void TTreeBoxDrawing::ResetBaseNodeAttribFonts() {
  BaseAttrib().Font = OTU_Font();
  BaseAttrib().CaptionFont = CaptionFont();
}

}  // namespace zova
