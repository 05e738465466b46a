// Automatic compression of clusters (by size, by group, by near-identical
// sequences), putting taxa into groups, renaming taxa in bulk, species
// names, internal-node labels and the outgroup cluster.

#include <fmt/format.h>

#include <unordered_map>

#include "treedraw/tree_box.h"
#include "treedraw/tree_proc.h"
#include "treedraw/tree_walk.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// The name part of a name=value line and its value; false without "=".
bool SplitNameValue(const std::string& Line, std::string& Name, std::string& Value) {
  // The first "=" is the divider, so "A=b=c" gives the name "A" and the value "b=c", and "A="
  // gives an empty value. Without "=" the two outputs keep what they held, so callers must test
  // the result first.
  const size_t eq = Line.find('=');
  if (eq == std::string::npos) return false;
  Name = Line.substr(0, eq);
  Value = Line.substr(eq + 1);
  return true;
}

// Taxon names are compared on their first 255 bytes, as they were stored.
std::string NameKey(const std::string& Name) { return Name.size() > 255 ? Name.substr(0, 255) : Name; }

}  // namespace

// Each row belongs to one kind of compression and has one slot per tree, slot 0 being the
// consensus tree. An unknown kind, or a tree index outside the row, counts as not compressed.
bool TTreeBoxDrawing::AutoCompressedFlag(TAutoCompressKind Kind) const {
  if (Kind >= AutoCompressedFlags.size()) return false;
  const auto& Row = AutoCompressedFlags[Kind];
  return FTreeIndex >= 0 && FTreeIndex < static_cast<int32_t>(Row.size()) && Row[static_cast<size_t>(FTreeIndex)];
}

// Takes back the automatic compression of the shown tree and clears its slot in the row of every
// kind. Each Compress method calls this first, so the kinds replace one another instead of adding
// up. Clusters whose AutoCompressed flag is not set keep their Compressed state.
void TTreeBoxDrawing::ExpandAutoCompressedClusters(bool Redraw) {
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    // The flag must be read before the next line clears it: it tells an automatic compression from
    // one made otherwise.
    if (n->AutoCompressed) n->Compressed = false;
    n->AutoCompressed = false;
    n->CompressedAttrIndex = -1;
  }
  CompressedNodeAttributes.DeleteAll();
  for (auto& Row : AutoCompressedFlags)
    if (FTreeIndex >= 0 && FTreeIndex < static_cast<int32_t>(Row.size())) Row[static_cast<size_t>(FTreeIndex)] = 0;
  // The Compress methods pass false when they go on to choose clusters, since they end with these
  // two calls themselves.
  if (Redraw) {
    SetAttrIndex();
    Refresh();
  }
}

// Follows the Des1 side down to a taxon. A taxon gives its own name, a null node an empty string.
std::string TTreeBoxDrawing::GetFirstRepresentativeInCluster(TpNode Node) const {
  TpNode n = Node;
  while (n && !n->IsOTU && n->Des1) n = n->Des1;
  return n ? n->Name : std::string();
}

// Gives the cluster its own copy of the attribute that now governs it (group, subtree or base), so
// that changes for the compressed form leave the original alone. The copy goes into
// CompressedNodeAttributes and the node keeps its index.
void TTreeBoxDrawing::AutoCompressCluster(TpNode Node) {
  if (!Node) return;
  bool IsGroup = false;
  const int32_t k = GetSubtreeAttribIndex(Node->Index, IsGroup);
  const TNodeAttrib* G = nullptr;
  if (IsGroup && k < GroupAttrib.Count())
    G = GroupAttrib[k];
  else if (!IsGroup && k < AttribList.Count())
    G = AttribList[k];
  else
    G = &BaseAttrib();
  auto A = std::make_unique<TNodeAttrib>();
  A->Assign(*G);
  A->AutoCompressed = true;
  // A caption of the attribute itself comes first, then its name. With neither, a cluster outside
  // a group is called after its first taxon, for example "Taxon1...", while a group's caption
  // stays empty.
  if (A->Caption.empty()) {
    if (!G->Name.empty())
      A->Caption = G->Name;
    else if (!IsGroup)
      A->Caption = fmt::format("{}...", GetFirstRepresentativeInCluster(Node));
  }
  A->NodeIndex = Node->Index;
  ComputeCaptionSize(*A);
  // An index of 0 or more marks a cluster that was really compressed; CompressSimilarSequences
  // relies on this to sort out its temporary marks.
  Node->CompressedAttrIndex = CompressedNodeAttributes.Add(std::move(A));
  Node->AutoCompressed = true;
  // The node itself stays visible, because it stands for the whole cluster in the drawing.
  WalkPreOrder(Node, [Node](TNode* n) {
    if (n != Node) n->Hidden = true;
  });
}

void TTreeBoxDrawing::CompressClustersBySize(int64_t MaxSize) {
  ExpandAutoCompressedClusters(false);
  if (!FRoot) return;
  SetClusterSize(FRoot);
  // The root's children are visited whatever they are; below them, only
  // internal nodes.
  std::vector<TpNode> Stack;
  // Des2 is pushed before Des1, so Des1 is taken from the stack first and the clusters are added
  // in Des1-first order.
  if (FRoot->Des2) Stack.push_back(FRoot->Des2);
  if (FRoot->Des1) Stack.push_back(FRoot->Des1);
  while (!Stack.empty()) {
    TpNode n = Stack.back();
    Stack.pop_back();
    // The largest clusters that fit are taken. With MaxSize 5, a node of size 12 is opened; its
    // child of size 4 is compressed whole, and its child of size 8 is opened in turn. Skipping the
    // children of a compressed node keeps compressed clusters from nesting.
    if (n->Size <= MaxSize) {
      AutoCompressCluster(n);
      continue;
    }
    if (n->Des2 && !n->Des2->IsOTU) Stack.push_back(n->Des2);
    if (n->Des1 && !n->Des1->IsOTU) Stack.push_back(n->Des1);
  }
  SetClusterWidth(FRoot);
  AutoCompressedFlags[ackClustersBySize][static_cast<size_t>(FTreeIndex)] = 1;
  SetAttrIndex();
  Refresh();
}

void TTreeBoxDrawing::CompressGroups() {
  if (GroupAttrib.Empty()) {
    ExpandAutoCompressedClusters(true);
    return;
  }
  ExpandAutoCompressedClusters(false);
  if (!FRoot) return;
  // The walk below reads GroupAttrIndex of internal nodes, so the group indices are brought up to
  // date first.
  SetGroupIndex();
  std::vector<TpNode> Stack{FRoot};
  while (!Stack.empty()) {
    TpNode n = Stack.back();
    Stack.pop_back();
    // The first internal node with a group on the way down is compressed and its descendants are
    // not visited, so a group inside another compressed cluster gets no attribute of its own.
    if (!n->IsOTU && n->GroupAttrIndex >= 0) {
      AutoCompressCluster(n);
      continue;
    }
    if (n->Des2 && !n->Des2->IsOTU) Stack.push_back(n->Des2);
    if (n->Des1 && !n->Des1->IsOTU) Stack.push_back(n->Des1);
  }
  SetClusterWidth(FRoot);
  AutoCompressedFlags[ackGroups][static_cast<size_t>(FTreeIndex)] = 1;
  SetAttrIndex();
  Refresh();
}

void TTreeBoxDrawing::CompressSimilarSequences(long double Threshold) {
  ExpandAutoCompressedClusters(false);
  if (!FRoot) return;
  auto Below = [Threshold](TpNode n) {
    const long double L = n->Branch.Length;
    // A length equal to the threshold, or below it by no more than rounding noise, does not count
    // as similar. With a threshold of 0.01, a length of 0.004 passes and 0.01 does not.
    return L < Threshold && Threshold - L > 1e-12L;
  };
  // The node's AutoCompressed flag marks it while the clusters are chosen.
  WalkPostOrder(FRoot, [&](TNode* n) {
    if (n->IsOTU) {
      if (!n->AutoCompressed && Below(n)) n->AutoCompressed = true;
    } else if (n->Des1 && n->Des2) {
      // Post-order is needed because a node's mark depends on both children's marks. The node's
      // own branch is not tested here but by its parent: with a threshold of 0.01 and child
      // branches of 0.001 and 0.002, a node on a branch of 0.5 is marked, yet its parent is not.
      n->AutoCompressed = n->Des1->AutoCompressed && n->Des2->AutoCompressed && Below(n->Des1) && Below(n->Des2);
    }
  });
  std::vector<TpNode> Stack{FRoot};
  while (!Stack.empty()) {
    TpNode n = Stack.back();
    Stack.pop_back();
    // Going down from the root, the first mark met belongs to the largest similar cluster; the
    // marks below it are not looked at.
    if (n->AutoCompressed) {
      AutoCompressCluster(n);
      continue;
    }
    if (n->Des2) Stack.push_back(n->Des2);
    if (n->Des1) Stack.push_back(n->Des1);
  }
  // Marks inside the chosen clusters are still set. They have no attribute index, since
  // ExpandAutoCompressedClusters reset it to -1, and are cleared here so that the flag again means
  // a compressed cluster.
  for (int32_t i = 1; i <= GetNoOfNodes(); ++i) {
    TpNode n = FNode[static_cast<size_t>(i)];
    if (n->AutoCompressed && n->CompressedAttrIndex < 0) n->AutoCompressed = false;
  }
  SetClusterWidth(FRoot);
  AutoCompressedFlags[ackSimilarSeqs][static_cast<size_t>(FTreeIndex)] = 1;
  SetAttrIndex();
  Refresh();
}

// ---- groups and names ----

namespace {

// Sets (or appends) the group of one taxon in taxon=group lines.
void PutGroupLine(TStringList& Lines, const std::string& Taxon, const std::string& Group) {
  std::string Name, Value;
  for (int32_t i = 0; i < Lines.Count(); ++i)
    if (SplitNameValue(Lines[i], Name, Value) && Name == Taxon) {
      Lines.Put(i, Taxon + "=" + Group);
      return;
    }
  Lines.Add(Taxon + "=" + Group);
}

}  // namespace

void TTreeBoxDrawing::SetTaxonGroupName(const std::string& TaxonName, const std::string& GroupName) {
  TStringList Lines = GetGroupInfo();
  PutGroupLine(Lines, TaxonName, GroupName);
  SetGroupInfo(Lines);
}

void TTreeBoxDrawing::SetTaxaGroupName(const std::string& GroupName, int32_t NodeIndex) {
  TpNode Node = GetNode(NodeIndex);
  if (!Node) return;
  // The lines for all taxa are collected first, so the group information is set once for the whole
  // cluster.
  TStringList Lines = GetGroupInfo();
  WalkPreOrder(Node, [&](TNode* n) {
    if (n->IsOTU) PutGroupLine(Lines, n->Name, GroupName);
  });
  SetGroupInfo(Lines);
}

int32_t TTreeBoxDrawing::ReplaceTaxaNames(const TStringList& List) {
  if (List.Count() == 0 || FNoOfOTUs == 0) return 0;
  // Names as they were before the call; of taxa sharing a name the last wins.
  std::unordered_map<std::string, TpNode> ByName;
  ByName.reserve(static_cast<size_t>(FNoOfOTUs));
  for (int32_t i = 1; i <= FNoOfOTUs; ++i)
    ByName[NameKey(FNode[static_cast<size_t>(i)]->Name)] = FNode[static_cast<size_t>(i)];
  int32_t Count = 0;
  std::string Old, New;
  for (int32_t l = 0; l < List.Count(); ++l) {
    if (!SplitNameValue(List[l], Old, New)) continue;
    auto it = ByName.find(NameKey(Old));
    if (it == ByName.end()) continue;
    // The map keeps the old names as keys, so the order of the lines does not chain renamings:
    // "A=B" followed by "B=A" swaps the two names. The count is of applied lines, so a taxon named
    // twice counts twice and keeps the last name.
    it->second->Name = New;
    ++Count;
  }
  if (Count > 0 && TreeList)
    for (int32_t i = 1; i <= FNoOfOTUs; ++i) TreeList->SetOTUName(i - 1, FNode[static_cast<size_t>(i)]->Name);
  return Count;
}

bool TTreeBoxDrawing::SetSpeciesNames(const TStringList& List) {
  if (!TreeList) return false;
  std::string Taxon, Species;
  for (int32_t l = 0; l < List.Count(); ++l)
    if (SplitNameValue(List[l], Taxon, Species)) TreeList->SetSpeciesNameForOTU(Species, Taxon);
  // The nodes are filled from the tree list after all lines went in. Nodes count from 1, the list
  // from 0.
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) FNode[static_cast<size_t>(i)]->SpeciesName = TreeList->SpeciesName(i - 1);
  return true;
}

bool TTreeBoxDrawing::HasSpeciesNames() const { return TreeList && TreeList->HasSpeciesNames(); }

void TTreeBoxDrawing::GetInternalNodeLabels(TStringList& List) const {
  List.Clear();
  // The labels come from the first tree of the list, whichever tree is shown.
  if (!TreeList || TreeList->NoOfTrees() == 0) return;
  for (const std::string& Label : TreeList->Items(0)->GetInternalNodeLabels()) List.Add(Label);
}

bool TTreeBoxDrawing::GetHasInternalNodeLabels() const {
  if (FTreeIndex < 1) return false;
  const TTreeData* T = TreeOf(FTreeIndex);
  return T && T->HasInternalNodeLbls();
}

TGetInternalNodeLabelFunc TTreeBoxDrawing::AssignTreeListInternalNodeLabelFunc() const {
  const TTreeData* T = FTreeIndex >= 1 ? TreeOf(FTreeIndex) : nullptr;
  if (!T) return {};
  // The function holds a plain pointer to the tree shown at the time of the call. It must not
  // outlive that tree, and it does not follow a later change of the shown tree. An index out of
  // range gives an empty string.
  return [T](int32_t Index) {
    const auto& Labels = T->GetInternalNodeLabels();
    return Index >= 0 && Index < static_cast<int32_t>(Labels.size()) ? Labels[static_cast<size_t>(Index)]
                                                                     : std::string();
  };
}

void TTreeBoxDrawing::SetOutgroupCluster(TGraphicsColor Color, int32_t NodeIndex) {
  TpNode Node = GetNode(NodeIndex);
  if (!Node) return;
  ClearOutgroups();
  WalkPreOrder(Node, [](TNode* n) { n->Outgroup = true; });
  HighlightOutgroupCluster(FRoot, OutgroupIsDes1(), Color);
}

void TTreeBoxDrawing::ClearOutgroups() {
  for (int32_t i = 1; i <= FNoOfOTUs; ++i) FNode[static_cast<size_t>(i)]->Outgroup = false;
}

}  // namespace zova
