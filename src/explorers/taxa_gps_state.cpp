/*
 * Keeps a two-level tree of groups and taxa in step with the taxon records it was built from. A
 * fill creates the nodes from the records; after that, toggles, moves and renames change a node
 * first or its record first and then bring the other into line. Check states are stored as image
 * indexes: they flow up through UpdateParents, which derives a parent from its children, and down
 * through UpdateChildren. Structural edits go through Detach and Insert, which keep the stored row
 * numbers right. Edits that move taxa between parents finish by refreshing the ungrouped and
 * outgroup lists, which hold separate entries for the same taxa.
 */
#include "explorers/taxa_gps_state.h"

#include <algorithm>

#include "common/errors.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "data/otu_info.h"
#include "platform/dialogs.h"

namespace zova {

using namespace TaxaGpsImage;

namespace {

bool IsOutgroupName(const std::string& Name) { return SameText(Name, OutgroupGroupName); }

// The image of a group in a check state: 0 checked, 1 partial, 2 unchecked.
int32_t GroupImage(bool Outgroup, int32_t State) { return (Outgroup ? OutgroupChecked : GroupChecked) + State; }

// Depth first, each node before its children, so the position in Out is the row the node would
// have in a fully expanded tree.
void CollectPreOrder(TTaxaGpsNode* Node, std::vector<TTaxaGpsNode*>& Out) {
  Out.push_back(Node);
  for (int32_t i = 0; i < Node->ChildCount(); ++i) CollectPreOrder(Node->Child(i), Out);
}

}  // namespace

// ---- Nodes ----

int32_t TTaxaGpsNode::Level() const {
  int32_t level = 0;
  for (const TTaxaGpsNode* p = FParent; p; p = p->FParent) ++level;
  return level;
}

TTaxaGpsNode* TTaxaGpsNode::NextSibling() const {
  // Relies on FRow matching the real position, so code that changes FChildren has to call Renumber
  // before siblings are asked for.
  if (!FParent || FRow + 1 >= FParent->ChildCount()) return nullptr;
  return FParent->Child(FRow + 1);
}

TTaxaGpsNode* TTaxaGpsNode::PrevSibling() const {
  if (!FParent || FRow == 0) return nullptr;
  return FParent->Child(FRow - 1);
}

TTaxaGpsDlgState::TTaxaGpsDlgState() : FRoot(std::make_unique<TTaxaGpsNode>(TaxaGpsRootText, GroupChecked)) {}
TTaxaGpsDlgState::~TTaxaGpsDlgState() = default;

// An override set through SetOtuInfoForTesting wins over the active data. Callers must still
// expect null.
TAllOtuInfo* TTaxaGpsDlgState::GetOtuInfo() const { return FOtuInfoOverride ? FOtuInfoOverride : CurrentAllOtuInfos(); }

void TTaxaGpsDlgState::MarkModified() const {
  if (TAllOtuInfo* infos = GetOtuInfo()) infos->IsDirty = true;
}

// The image index decides the kind of a node, not its record or its children. An image must
// therefore stay within its own family (group, outgroup or taxon) when the state changes, or the
// node changes kind. The root is also recognised by its text.
bool TTaxaGpsDlgState::IsGroup(const TTaxaGpsNode* Node) {
  if (!Node) return false;
  const int32_t i = Node->ImageIndex;
  return i == GroupChecked || i == GroupPartial || i == GroupUnchecked || i == OutgroupChecked ||
         i == OutgroupPartial || i == OutgroupUnchecked || Node->Text == TaxaGpsRootText;
}

bool TTaxaGpsDlgState::IsTaxon(const TTaxaGpsNode* Node) {
  return Node && !IsGroup(Node) && Node->Text != TaxaGpsRootText;
}

// Depends on both image and text, so the answer can change when a group is renamed.
bool TTaxaGpsDlgState::IsOutgroup(const TTaxaGpsNode* Node) { return IsGroup(Node) && IsOutgroupName(Node->Text); }

bool TTaxaGpsDlgState::IsCheckedImage(int32_t I) {
  return I == GroupChecked || I == TaxonChecked || I == OutgroupChecked;
}
bool TTaxaGpsDlgState::IsUncheckedImage(int32_t I) {
  return I == GroupUnchecked || I == TaxonUnchecked || I == OutgroupUnchecked;
}
bool TTaxaGpsDlgState::IsPartialImage(int32_t I) { return I == GroupPartial || I == OutgroupPartial; }

std::vector<TTaxaGpsNode*> TTaxaGpsDlgState::AllNodes() const {
  std::vector<TTaxaGpsNode*> nodes;
  CollectPreOrder(FRoot.get(), nodes);
  return nodes;
}

TTaxaGpsNode* TTaxaGpsDlgState::GetTreeNode(const TOtuInfo* Otu) const {
  // Groups and the root carry a null Otu, so without this test a null argument would match the
  // first group.
  if (!Otu) return nullptr;
  // Two loops reach every taxon because groups are not nested; a deeper tree would need a
  // recursive search.
  for (int32_t i = 0; i < FRoot->ChildCount(); ++i) {
    TTaxaGpsNode* child = FRoot->Child(i);
    if (child->Otu == Otu) return child;
    for (int32_t j = 0; j < child->ChildCount(); ++j)
      if (child->Child(j)->Otu == Otu) return child->Child(j);
  }
  return nullptr;
}

int32_t TTaxaGpsDlgState::GetAbsoluteIndex(const TOtuInfo* Otu) const {
  const std::vector<TTaxaGpsNode*> nodes = AllNodes();
  // Starts at 1 to pass over the root. With the root, group A holding a and b, then an ungrouped
  // c, the result for c is 4.
  for (size_t i = 1; i < nodes.size(); ++i)
    if (nodes[i]->Otu == Otu) return static_cast<int32_t>(i);
  return -1;
}

// ---- Structure ----

void TTaxaGpsDlgState::Renumber(TTaxaGpsNode* Parent, int32_t From) {
  // Rows before From are unaffected by an insertion or removal at From, so they are left alone.
  for (int32_t i = std::max(From, 0); i < Parent->ChildCount(); ++i) Parent->Child(i)->FRow = i;
}

// Node must have a parent. The caller receives ownership: dropping the result destroys the node
// with everything below it, while passing it to Insert keeps its address valid.
std::unique_ptr<TTaxaGpsNode> TTaxaGpsDlgState::Detach(TTaxaGpsNode* Node) {
  TTaxaGpsNode* parent = Node->FParent;
  const int32_t row = Node->FRow;
  std::unique_ptr<TTaxaGpsNode> owned = std::move(parent->FChildren[static_cast<size_t>(row)]);
  parent->FChildren.erase(parent->FChildren.begin() + row);
  // Closes the gap at once, so that a row read after this call, as in MoveBefore, is already the
  // shifted one.
  Renumber(parent, row);
  owned->FParent = nullptr;
  return owned;
}

TTaxaGpsNode* TTaxaGpsDlgState::Insert(TTaxaGpsNode* Parent, int32_t Index, std::unique_ptr<TTaxaGpsNode> Node) {
  // The clamp is what lets MoveToEnd pass INT32_MAX: with three children the index becomes 3,
  // which appends.
  Index = std::clamp(Index, 0, Parent->ChildCount());
  Node->FParent = Parent;
  TTaxaGpsNode* raw = Node.get();
  Parent->FChildren.insert(Parent->FChildren.begin() + Index, std::move(Node));
  Renumber(Parent, Index);
  return raw;
}

TTaxaGpsNode* TTaxaGpsDlgState::MoveTo(TTaxaGpsNode* Node, TTaxaGpsNode* Parent, int32_t Index) {
  return Insert(Parent, Index, Detach(Node));
}

// Target's row is read after Node has left. With A, B, C and A moved before C, C has slipped to
// row 1, A goes in at 1 and the result is B, A, C.
TTaxaGpsNode* TTaxaGpsDlgState::MoveBefore(TTaxaGpsNode* Node, TTaxaGpsNode* Target) {
  std::unique_ptr<TTaxaGpsNode> owned = Detach(Node);
  return Insert(Target->FParent, Target->FRow, std::move(owned));
}

// Compares exactly, over groups, taxa and the root alike, so the root's own text counts as taken.
// Except lets a node keep its present name during a rename.
bool TTaxaGpsDlgState::AnyNodeHasText(const std::string& Text, const TTaxaGpsNode* Except) const {
  for (const TTaxaGpsNode* n : AllNodes())
    if (n != Except && n->Text == Text) return true;
  return false;
}

TTaxaGpsNode* TTaxaGpsDlgState::FindGroupChild(const std::string& Text) const {
  for (int32_t i = 0; i < FRoot->ChildCount(); ++i)
    if (IsGroup(FRoot->Child(i)) && FRoot->Child(i)->Text == Text) return FRoot->Child(i);
  return nullptr;
}

// ---- Filling ----

void TTaxaGpsDlgState::Initialize() {
  if (FIsInitialized) return;
  // Later calls return early even if the taxon list has changed; a refill has to call
  // FillGroupTreeViewFromOtuInfo directly.
  FIsInitialized = true;
  FillGroupTreeViewFromOtuInfo(false);
}

void TTaxaGpsDlgState::FillGroupTreeViewFromOtuInfo(bool UsedOnly) {
  FHasOutgroupGroup = false;
  // The selection, the edit and the ungrouped list point at nodes that are about to be destroyed,
  // so they are reset along with the children.
  FSelected = nullptr;
  FEditing = nullptr;
  FRoot->FChildren.clear();
  FRoot->ImageIndex = GroupChecked;
  FTaxaList.clear();
  if (TAllOtuInfo* infos = GetOtuInfo()) {
    // Groups by name while filling (the first group of a name wins, as a scan
    // of the root's children in order would find it).
    std::vector<std::pair<std::string, TTaxaGpsNode*>> groups;
    auto findGroup = [&](const std::string& name) -> TTaxaGpsNode* {
      for (auto& g : groups)
        if (g.first == name) return g.second;
      return nullptr;
    };
    // Both vectors own their nodes until the loop ends. Until then the root has no children and a
    // new group has no parent, so nothing in the loop may depend on the root's child count or on a
    // group's position.
    std::vector<std::unique_ptr<TTaxaGpsNode>> groupNodes;  // newest first
    std::vector<std::unique_ptr<TTaxaGpsNode>> ungrouped;
    for (int32_t i = 0; i < infos->GetNoOfOtus(); ++i) {
      TOtuInfo* otu = infos->GetOtuInfo(i);
      if (!otu || (UsedOnly && !otu->IsUsed)) continue;
      const std::string gp = otu->GetGpName();
      auto taxon = std::make_unique<TTaxaGpsNode>(otu->GetName(), otu->IsUsed ? TaxonChecked : TaxonUnchecked, otu);
      TTaxaGpsNode* parent = FRoot.get();
      if (!gp.empty()) {
        parent = findGroup(gp);
        if (!parent) {
          // A new group starts unchecked, which lets its first used taxon turn it to checked in
          // the state step below.
          const bool outgroup = IsOutgroupName(gp);
          if (outgroup) FHasOutgroupGroup = true;
          groupNodes.insert(groupNodes.begin(),
                            std::make_unique<TTaxaGpsNode>(gp, outgroup ? OutgroupUnchecked : GroupUnchecked));
          parent = groupNodes.front().get();
          groups.emplace_back(gp, parent);
        }
        // The links are set by hand because the taxon is appended directly instead of going
        // through Insert; the row must be taken before the push.
        taxon->FParent = parent;
        taxon->FRow = parent->ChildCount();
        parent->FChildren.push_back(std::move(taxon));
      } else {
        taxon->FParent = FRoot.get();
        ungrouped.push_back(std::move(taxon));
      }
      // The parent's state follows each added taxon.
      const bool outgroupParent = IsOutgroup(parent) && parent != FRoot.get();
      // Used then unused gives checked, then partial. Unused then used leaves the group unchecked
      // at first, then the child count of 2 makes it partial. A partial image matches neither test
      // below and so stays partial.
      int32_t& img = parent->ImageIndex;
      if (otu->IsUsed && IsUncheckedImage(img)) {
        img = GroupImage(outgroupParent, parent->ChildCount() > 1 ? 1 : 0);
      } else if (!otu->IsUsed && IsCheckedImage(img)) {
        img = GroupImage(outgroupParent, 1);
      }
    }
    if (!ungrouped.empty() && IsCheckedImage(FRoot->ImageIndex)) {
      // The root scanned in one pass over its ungrouped taxa.
      bool anyUnused = false;
      for (auto& t : ungrouped) anyUnused |= !t->Otu->IsUsed;
      if (anyUnused) FRoot->ImageIndex = GroupPartial;
    }
    for (auto& g : groupNodes) {
      g->FParent = FRoot.get();
      FRoot->FChildren.push_back(std::move(g));
    }
    for (auto& t : ungrouped) FRoot->FChildren.push_back(std::move(t));
    // The children were pushed without Insert, so their rows are still unset; sibling look-ups and
    // moves depend on this call.
    Renumber(FRoot.get());
    // Replaces the running state of the root with one derived from its final children, groups
    // included.
    RecomputeRoot();
  }
  UpdateUngroupedTaxaList();
  FSelected = FRoot.get();
  FRoot->Expanded = true;
  UpdateOutgroupLists();
}

void TTaxaGpsDlgState::RecomputeRoot() {
  // UpdateParents starts its work at the parent of the node given, so any child of the root would
  // do. A root without children keeps its image.
  if (FRoot->HasChildren()) UpdateParents(FRoot->Child(0));
}

// Overwrites the nodes from the records without comparing, and leaves the images of the groups and
// the root as they were.
void TTaxaGpsDlgState::UpdateDlg() {
  for (TTaxaGpsNode* n : AllNodes()) {
    if (!IsTaxon(n) || !n->Otu) continue;
    n->Text = n->Otu->GetName();
    n->ImageIndex = n->Otu->IsUsed ? TaxonChecked : TaxonUnchecked;
  }
}

bool TTaxaGpsDlgState::UpdateAllNodesWithModifiedData() {
  TAllOtuInfo* infos = GetOtuInfo();
  if (!infos) return false;
  bool any = false;
  for (TTaxaGpsNode* n : AllNodes()) {
    if (n == FRoot.get() || !n->Otu) continue;
    bool changed = false;
    if (n->Text != n->Otu->GetName()) {
      n->Text = n->Otu->GetName();
      changed = true;
    }
    if ((n->ImageIndex == TaxonChecked || n->ImageIndex == TaxonUnchecked) &&
        (n->ImageIndex == TaxonChecked) != n->Otu->IsUsed) {
      n->ImageIndex = n->Otu->IsUsed ? TaxonChecked : TaxonUnchecked;
      changed = true;
    }
    if (changed) {
      // Siblings further on may still show old images here, but each of them that changes triggers
      // its own recomputation, so the last one leaves the parents right.
      UpdateParents(n);
      any = true;
    }
  }
  return any;
}

// ---- Check states ----

void TTaxaGpsDlgState::ToggleCheck(TTaxaGpsNode* Node, bool OnIcon) {
  // With OnIcon false the image stays as it is and is applied again to the record, parents and
  // children.
  if (!Node) return;
  if (OnIcon) {
    // Indexed by the current image: checked and unchecked swap within their family, and a partial
    // group becomes checked (1 to 0, 6 to 5).
    static constexpr int32_t flip[8] = {2, 0, 0, 4, 3, 7, 5, 5};
    if (Node->ImageIndex >= 0 && Node->ImageIndex < 8) Node->ImageIndex = flip[Node->ImageIndex];
  }
  MarkModified();
  if (IsTaxon(Node) && Node->Otu) Node->Otu->IsUsed = Node->ImageIndex == TaxonChecked;
  UpdateParents(Node);
  // A group that is partial at this point passes nothing down, because UpdateChildren returns at
  // once for it.
  if (IsGroup(Node)) UpdateChildren(Node);
}

// Climbs from Node to the root, deriving each parent from the images of its direct children;
// Node's own image is taken as given. An empty group counts with whatever image it has.
void TTaxaGpsDlgState::UpdateParents(TTaxaGpsNode* Node) {
  for (TTaxaGpsNode* cur = Node; cur && cur->FParent; cur = cur->FParent) {
    TTaxaGpsNode* parent = cur->FParent;
    int32_t checked = 0, unchecked = 0;
    bool partial = false;
    // One partial child, or one checked beside one unchecked, settles the result, so the scan
    // stops early.
    for (int32_t i = 0; i < parent->ChildCount() && !partial; ++i) {
      const int32_t img = parent->Child(i)->ImageIndex;
      if (IsPartialImage(img)) partial = true;
      if (IsCheckedImage(img)) ++checked;
      if (IsUncheckedImage(img)) ++unchecked;
      if (checked > 0 && unchecked > 0) partial = true;
    }
    // The state is the offset GroupImage adds: an outgroup with children 3 and 4 has one checked
    // and one unchecked, so state 1 and image 5 + 1 = 6.
    const int32_t state = partial ? 1 : (checked == 0 ? 2 : 0);
    if (IsGroup(parent)) {
      parent->ImageIndex = GroupImage(IsOutgroup(parent) && parent != FRoot.get(), state);
    } else {
      // A taxon has no partial image, so a mixed result below one cannot be shown and is raised as
      // an error.
      if (state == 1) throw EZovaError("invalid taxon node state");
      parent->ImageIndex = state == 0 ? TaxonChecked : TaxonUnchecked;
    }
  }
}

void TTaxaGpsDlgState::UpdateChildren(TTaxaGpsNode* Node) {
  // A partial state says nothing definite about the children, so it is not passed down.
  if (!IsGroup(Node) || IsPartialImage(Node->ImageIndex) || !Node->HasChildren()) return;
  const bool checked = Node->ImageIndex == GroupChecked || Node->ImageIndex == OutgroupChecked;
  const bool unchecked = Node->ImageIndex == GroupUnchecked || Node->ImageIndex == OutgroupUnchecked;
  if (!checked && !unchecked) return;
  for (int32_t i = 0; i < Node->ChildCount(); ++i) {
    TTaxaGpsNode* child = Node->Child(i);
    // Each child takes the image of its own family, so a toggle never turns a group into a taxon
    // or the reverse.
    if (IsOutgroup(child))
      child->ImageIndex = checked ? OutgroupChecked : OutgroupUnchecked;
    else if (IsGroup(child))
      child->ImageIndex = checked ? GroupChecked : GroupUnchecked;
    else
      child->ImageIndex = checked ? TaxonChecked : TaxonUnchecked;
    // Writes the records but does not set the modified flag; ToggleCheck has done that before
    // calling.
    if (child->Otu) child->Otu->IsUsed = child->ImageIndex == TaxonChecked;
    if (child->HasChildren()) UpdateChildren(child);
  }
}

// ---- Groups ----

std::string TTaxaGpsDlgState::NextNewGroupName() const {
  // Ends because the tree is finite. With "New Group 1" and "New Group 3" present the result is
  // "New Group 2"; a taxon bearing such a name blocks it too.
  for (int32_t n = 1;; ++n) {
    std::string name = "New Group " + std::to_string(n);
    if (!AnyNodeHasText(name, nullptr)) return name;
  }
}

TTaxaGpsNode* TTaxaGpsDlgState::AddGroup() {
  const std::string name = NextNewGroupName();
  if (!FSelected) FSelected = FRoot.get();
  TTaxaGpsNode* sel = FSelected;
  TTaxaGpsNode* parent = FRoot.get();
  int32_t index = 0;
  // A selected child of the root at row 1 puts the new group at row 2. A selected taxon inside the
  // group at row 1 gives index 1, so the new group lands before that group, which shifts to row 2.
  if (sel == FRoot.get()) {
    index = 0;
  } else if (IsGroup(sel) && sel->FParent == FRoot.get()) {
    index = sel->FRow + 1;
  } else if (IsTaxon(sel) && sel->FParent == FRoot.get()) {
    index = sel->FRow + 1;
  } else if (IsTaxon(sel) && sel->FParent && sel->FParent->FParent == FRoot.get()) {
    index = sel->FParent->FRow;
  } else {
    throw EZovaError("Unexpected error");
  }
  TTaxaGpsNode* node = Insert(parent, index, std::make_unique<TTaxaGpsNode>(name, GroupChecked));
  // FEditing is not set here, so BeginEdit must still be called before EndEdit can rename the new
  // group.
  FNameBeforeEdit = name;
  FRoot->Expanded = true;
  FSelected = node;
  MarkModified();
  return node;
}

// Group must not be the root: its children would be moved to the end of the same list and the loop
// would not finish. Both callers rule that out.
void TTaxaGpsDlgState::UngroupChildTaxa(TTaxaGpsNode* Group) {
  while (Group->HasChildren()) {
    // Each move shortens the list, so the next taxon is again at row 0; appending them in turn
    // keeps their order.
    TTaxaGpsNode* child = Group->Child(0);
    if (child->Otu) {
      child->Otu->IsOutgroupMember = false;
      child->Otu->SetGpName("");
    }
    MoveToEnd(child, FRoot.get());
  }
}

bool TTaxaGpsDlgState::DeleteGroup() {
  TTaxaGpsNode* group = FSelected;
  if (!IsGroup(group) || !group->FParent) return false;
  if (group->HasChildren() && Dialogs().MessageDlg("Group contains taxa, OK to Ungroup and then Delete group?",
                                                   TMsgDlgType::mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
    return false;
  // The taxa have to leave first, since destroying the group would destroy any node still inside
  // it.
  UngroupChildTaxa(group);
  if (IsOutgroupName(group->Text)) FHasOutgroupGroup = false;
  if (FEditing == group) FEditing = nullptr;
  // The returned owner is dropped, which frees the group; its text and the edit pointer are dealt
  // with above while it still exists.
  Detach(group);
  FSelected = nullptr;
  MarkModified();
  RecomputeRoot();
  UpdateUngroupedTaxaList();
  UpdateOutgroupLists();
  return true;
}

void TTaxaGpsDlgState::Ungroup() {
  TTaxaGpsNode* group = FSelected;
  if (!IsGroup(group)) {
    Dialogs().ShowMessage("A group must be selected before performing this action");
    return;
  }
  if (group == FRoot.get()) return;
  UngroupChildTaxa(group);
  MarkModified();
  RecomputeRoot();
  UpdateUngroupedTaxaList();
  UpdateOutgroupLists();
}

// A selected taxon gives "0 taxa in the group", and a count of 1 takes the singular form.
std::string TTaxaGpsDlgState::GroupCountText() const {
  if (!DeleteGroupEnabled()) return {};
  const int32_t n = IsTaxon(FSelected) ? 0 : FSelected->ChildCount();
  return std::to_string(n) + (n == 1 ? " taxon in the group" : " taxa in the group");
}

// ---- Moves ----

void TTaxaGpsDlgState::UpdateUngroupedTaxaList() {
  // Rebuilding clears the selection marks, so a caller that wants one kept must set it again
  // afterwards, as MoveLeft does.
  FTaxaList.clear();
  for (int32_t i = 0; i < FRoot->ChildCount(); ++i) {
    TTaxaGpsNode* n = FRoot->Child(i);
    if (IsTaxon(n)) FTaxaList.push_back({n->Otu, n, false});
  }
}

void TTaxaGpsDlgState::SetTaxaListSelected(int32_t Index, bool Value) {
  if (Index >= 0 && Index < static_cast<int32_t>(FTaxaList.size()))
    FTaxaList[static_cast<size_t>(Index)].Selected = Value;
}

void TTaxaGpsDlgState::ClearTaxaListSelection() {
  for (auto& item : FTaxaList) item.Selected = false;
}

void TTaxaGpsDlgState::MoveLeft() {
  FSyncFromTree = false;
  TTaxaGpsNode* target = FSelected;
  const bool targetIsGroup = IsGroup(target) && target != FRoot.get();
  const bool targetIsTaxonInGroup = IsTaxon(target) && target->FParent && target->FParent != FRoot.get();
  if (!targetIsGroup && !targetIsTaxonInGroup) return;
  int32_t firstSelected = -1;
  TTaxaGpsNode* lastMoved = nullptr;
  // The loop walks a copy, so its rows and marks stay fixed whatever happens to FTaxaList
  // meanwhile.
  const TTaxaGpsList items = FTaxaList;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].Selected || !items[i].Node) continue;
    if (firstSelected < 0) firstSelected = static_cast<int32_t>(i);
    TTaxaGpsNode* node = items[i].Node;
    std::string groupName;
    if (targetIsGroup) {
      if (FEditing == target) FEditing = nullptr;  // the edit ends and is kept
      groupName = target->Text;
      node = MoveToEnd(node, target);
    } else {
      groupName = target->FParent->Text;
      // Each taxon goes directly before the target, so x then y moved before t gives x, y, t and
      // keeps the list order.
      node = MoveBefore(node, target);
    }
    if (node->Otu) node->Otu->SetGpName(groupName);
    lastMoved = node;
    if (IsOutgroupName(groupName) && !FSyncFromOutgroupPage && node->Otu) AddTaxonToOutgroup(node->Otu);
  }
  if (lastMoved) {
    MarkModified();
    // All moved taxa share one new parent, so a single climb from the last one updates both the
    // group and the root.
    UpdateParents(lastMoved);
  }
  UpdateUngroupedTaxaList();
  UpdateOutgroupLists();
  // The mark returns to the place of the first moved row, cut to the new length: with rows 3 and 4
  // of five moved, three remain and row 2 is selected.
  if (firstSelected >= 0 && !FTaxaList.empty())
    FTaxaList[static_cast<size_t>(std::min<int32_t>(firstSelected, static_cast<int32_t>(FTaxaList.size()) - 1))]
        .Selected = true;
}

void TTaxaGpsDlgState::MoveRight() {
  TTaxaGpsNode* node = FSelected;
  if (!IsTaxon(node) || !node->Otu) return;
  // An ungrouped taxon is already listed, so this also stops a taxon that has no group to leave.
  for (const auto& item : FTaxaList)
    if (item.Otu && item.Otu->GetName() == node->Otu->GetName()) return;
  FSyncFromTree = false;
  // Must come before the group name is cleared, because the test reads it from the record.
  if (IsOutgroupName(node->Otu->GetGpName()) && !FSyncFromOutgroupPage) RemoveTaxaFromOutgroup(node->Otu);
  node->Otu->SetGpName("");
  // Appending matches the node's move to the end of the root and, unlike a rebuild, keeps the
  // marks of the other rows.
  FTaxaList.push_back({node->Otu, node, false});
  // The neighbour is picked before the move, while the siblings are still those of the old group.
  // When the taxon was the last one, the selection falls back to the group itself.
  TTaxaGpsNode* next = node->NextSibling();
  if (!next) next = node->PrevSibling();
  if (!next) next = node->FParent;
  FSelected = next;
  MoveToEnd(node, FRoot.get());
  MarkModified();
  // The new selection stands in the old group or is that group, so the climb from it reaches the
  // root, which has just gained the taxon.
  UpdateParents(FSelected);
  UpdateOutgroupLists();
}

// ---- Renaming ----

bool TTaxaGpsDlgState::BeginEdit(TTaxaGpsNode* Node) {
  if (!Node || Node == FRoot.get()) return false;
  FEditing = Node;
  FNameBeforeEdit = Node->Text;
  return true;
}

std::string TTaxaGpsDlgState::EndEdit(const std::string& NewText) {
  TTaxaGpsNode* node = FEditing;
  // Cleared before any check, so a refused name ends the edit as well; another try needs a new
  // BeginEdit.
  FEditing = nullptr;
  if (!node) return NewText;
  const std::string name = TrimmedTaxaName(NewText);
  if (name.empty()) {
    Dialogs().ShowMessage("No name specified. Please give a unique name.");
    node->Text = FNameBeforeEdit;
    return node->Text;
  }
  if (AnyNodeHasText(name, node)) {
    Dialogs().ShowMessage("Name : " + name + " is not unique. Please give a unique name.");
    node->Text = FNameBeforeEdit;
    return node->Text;
  }
  // A group that takes the outgroup name changes image family but keeps its state: partial 1
  // becomes 6, unchecked 2 becomes 7.
  if (IsOutgroupName(name) && IsGroup(node)) {
    FHasOutgroupGroup = true;
    const int32_t state = IsPartialImage(node->ImageIndex) ? 1 : IsUncheckedImage(node->ImageIndex) ? 2 : 0;
    node->ImageIndex = GroupImage(true, state);
  }
  node->Text = name;
  // A taxon's name goes to its own record; a group has none, so its name is written to the record
  // of each member.
  if (node->Otu) {
    node->Otu->SetName(name);
  } else {
    for (int32_t i = 0; i < node->ChildCount(); ++i)
      if (node->Child(i)->Otu) node->Child(i)->Otu->SetGpName(name);
  }
  MarkModified();
  UpdateUngroupedTaxaList();
  return name;
}

// ---- Drops ----

bool TTaxaGpsDlgState::AcceptsTreeDrop(const TTaxaGpsNode* Dragged, const TTaxaGpsNode* Target) const {
  return Dragged && Target && Dragged != FRoot.get();
}

void TTaxaGpsDlgState::DropFromTaxaList(TTaxaGpsNode* Target) {
  // The root passes this test and becomes selected, but MoveLeft then moves nothing because the
  // root is not a group to join.
  if (!IsGroup(Target)) return;
  FSelected = Target;
  MoveLeft();
}

bool TTaxaGpsDlgState::DropNode(TTaxaGpsNode* S, TTaxaGpsNode* T, bool OutsideTree, bool OnButtonIndentOrRight) {
  if (!AcceptsTreeDrop(S, T)) return false;
  if (T != FRoot.get()) {
    // With two levels, refusing the node itself and its direct children is enough to stop a group
    // being dropped inside itself.
    if (S == T || T->FParent == S) return false;
    if (IsGroup(S) && T->Level() == 2) return false;
  }
  if (OutsideTree) {
    S->Expanded = T->Expanded = true;
    UpdateUngroupedTaxaList();
    UpdateOutgroupLists();
    return false;
  }
  // Kept because the move overwrites S's parent, and both the record update and the old group's
  // state need it.
  TTaxaGpsNode* oldParent = S->FParent;
  // On the root, S becomes its first child. A taxon dropped on a group's label becomes that
  // group's first child. In the other cases S becomes a sibling of T, which also keeps a group
  // dropped on a group from being nested.
  if (T == FRoot.get())
    S = MoveTo(S, FRoot.get(), 0);
  else if (IsTaxon(T) || !IsTaxon(S) || OnButtonIndentOrRight)
    S = MoveBefore(S, T);
  else
    S = MoveTo(S, T, 0);
  // S ends right after T when the two became siblings.
  if (T != FRoot.get() && S->FParent == T->FParent && T->NextSibling() != S) MoveBefore(T, S);
  // A change of order under the same parent touches no record and does not set the modified flag.
  if (IsTaxon(S) && S->FParent != oldParent && S->Otu) {
    if (S->FParent != FRoot.get()) {
      S->Otu->SetGpName(S->FParent->Text);
      if (IsOutgroupName(S->FParent->Text))
        AddTaxonToOutgroup(S->Otu);
      else
        S->Otu->IsOutgroupMember = false;
    } else {
      S->Otu->SetGpName("");
      S->Otu->IsOutgroupMember = false;
    }
    MarkModified();
  }
  UpdateParents(S);
  // The climb from S covers the new parent and the root but not the group S left. If that group is
  // now empty, it has no child to start from and keeps its image.
  if (S->FParent != oldParent && oldParent->HasChildren()) UpdateParents(oldParent->Child(0));
  UpdateUngroupedTaxaList();
  UpdateOutgroupLists();
  return true;
}

}  // namespace zova
