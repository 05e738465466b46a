#pragma once
// TTaxaGpsDlgState: everything the Taxa/Groups dialog does, without the
// window. It holds the group tree (a root "All", group nodes, taxon nodes
// that point at the taxon records of the active data), the page-one list of
// ungrouped taxa and the two lists of the outgroup page, with their
// selections, and applies every edit to the taxon records at once, setting
// the taxon list's modified flag (IsDirty). The dialog (ui/taxa_gps_dlg.h)
// shows this state and forwards the user's actions; tests drive it directly.
//
// A node's check state is its image index (0..7, see TaxaGpsImage); groups
// are never nested. Nodes are owned by their parents; pointers to nodes stay
// valid until the node is deleted (a group deletion, or a refill). Taxon
// records are not owned. Questions and messages go through the platform's
// dialogs. User-interface thread only.
//
// Definitions by topic:
//   taxa_gps_state.cpp     nodes, filling, check states, groups, moves, renaming, drops
//   taxa_gps_outgroup.cpp  the outgroup page, Save, group-file export and import

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zova {

class TAllOtuInfo;
class TOtuInfo;
class TStringList;

// The state pictures of the tree.
namespace TaxaGpsImage {
inline constexpr int32_t GroupChecked = 0;
inline constexpr int32_t GroupPartial = 1;
inline constexpr int32_t GroupUnchecked = 2;
inline constexpr int32_t TaxonChecked = 3;
inline constexpr int32_t TaxonUnchecked = 4;
inline constexpr int32_t OutgroupChecked = 5;
inline constexpr int32_t OutgroupPartial = 6;
inline constexpr int32_t OutgroupUnchecked = 7;
}  // namespace TaxaGpsImage

inline constexpr char TaxaGpsRootText[] = "All";
inline constexpr char OutgroupGroupName[] = "outgroup";

class TTaxaGpsNode {
 public:
  TTaxaGpsNode(std::string AText, int32_t AImage, TOtuInfo* AOtu = nullptr)
      : Text(std::move(AText)), ImageIndex(AImage), Otu(AOtu) {}
  TTaxaGpsNode* Parent() const { return FParent; }
  // Position among the parent's children (0 for the root).
  int32_t Row() const { return FRow; }
  int32_t ChildCount() const { return static_cast<int32_t>(FChildren.size()); }
  TTaxaGpsNode* Child(int32_t I) const { return FChildren[static_cast<size_t>(I)].get(); }
  // 0 for the root, 1 for its children, 2 inside a group.
  int32_t Level() const;
  bool HasChildren() const { return !FChildren.empty(); }
  TTaxaGpsNode* NextSibling() const;
  TTaxaGpsNode* PrevSibling() const;

  std::string Text;
  int32_t ImageIndex;
  TOtuInfo* Otu;  // the taxon of a taxon node; null for groups and the root
  bool Expanded = false;

 private:
  friend class TTaxaGpsDlgState;
  TTaxaGpsNode* FParent = nullptr;
  int32_t FRow = 0;
  std::vector<std::unique_ptr<TTaxaGpsNode>> FChildren;
};

// One entry of a list of the dialog: the taxon (and, for the ungrouped list,
// its node) and whether it is selected.
struct TTaxaGpsListItem {
  TOtuInfo* Otu = nullptr;
  TTaxaGpsNode* Node = nullptr;
  bool Selected = false;
};
using TTaxaGpsList = std::vector<TTaxaGpsListItem>;

// The counts of a group-file import.
struct TGroupImportResult {
  int32_t Lines = 0;    // non-blank lines looked at
  int32_t Applied = 0;  // lines that named a taxon
  int32_t Skipped = 0;  // lines without a name, or naming no taxon
};

class TTaxaGpsDlgState {
 public:
  TTaxaGpsDlgState();
  ~TTaxaGpsDlgState();
  TTaxaGpsDlgState(const TTaxaGpsDlgState&) = delete;
  TTaxaGpsDlgState& operator=(const TTaxaGpsDlgState&) = delete;

  // The taxon list in use: that of the active sequence data, else of the
  // active distance data, else null; tests may give their own.
  TAllOtuInfo* GetOtuInfo() const;
  void SetOtuInfoForTesting(TAllOtuInfo* Infos) { FOtuInfoOverride = Infos; }

  // ---- Tree look-ups ----
  TTaxaGpsNode* Root() const { return FRoot.get(); }
  static bool IsGroup(const TTaxaGpsNode* Node);
  static bool IsTaxon(const TTaxaGpsNode* Node);
  static bool IsOutgroup(const TTaxaGpsNode* Node);
  static bool IsCheckedImage(int32_t Image);
  static bool IsUncheckedImage(int32_t Image);
  static bool IsPartialImage(int32_t Image);
  // The first node after the root whose record is Otu; null when none.
  TTaxaGpsNode* GetTreeNode(const TOtuInfo* Otu) const;
  // Pre-order position in the whole tree (root 0) of Otu's node; -1 when absent.
  int32_t GetAbsoluteIndex(const TOtuInfo* Otu) const;
  // Every node in pre-order, the root first.
  std::vector<TTaxaGpsNode*> AllNodes() const;
  TTaxaGpsNode* Selected() const { return FSelected; }
  void Select(TTaxaGpsNode* Node) { FSelected = Node; }
  bool HasOutgroupGroup() const { return FHasOutgroupGroup; }

  // ---- Filling and refreshing ----
  // Once per instance: fills the tree from the taxon list (all taxa).
  void Initialize();
  bool IsInitialized() const { return FIsInitialized; }
  // Rebuilds the tree and every list from the records; with UsedOnly only
  // used taxa get nodes. Groups are inserted before the ungrouped taxa, the
  // most recently created first; taxa keep list order.
  void FillGroupTreeViewFromOtuInfo(bool UsedOnly);
  // Taxon nodes take the names and used flags of their records.
  void UpdateDlg();
  // The same for the nodes whose text or state disagree with their record,
  // with the parents' states recomputed; true when any node changed.
  bool UpdateAllNodesWithModifiedData();

  // ---- Check states ----
  // A press on Node: on its icon the state flips; always the records, the
  // parents' and (for groups) the children's states follow, and IsDirty is set.
  void ToggleCheck(TTaxaGpsNode* Node, bool OnIcon);
  void UpdateParents(TTaxaGpsNode* Node);
  void UpdateChildren(TTaxaGpsNode* Node);

  // ---- Groups ----
  // "New Group N" with the smallest N that no node bears.
  std::string NextNewGroupName() const;
  // Adds a group placed by the selection (the root when none is selected),
  // selects it and returns it; raises "Unexpected error" when it cannot be
  // placed. The window then starts editing its label.
  TTaxaGpsNode* AddGroup();
  // Deletes the selected group (not the root), first asking when it holds
  // taxa; its taxa become ungrouped. False when nothing was deleted.
  bool DeleteGroup();
  // Moves every taxon of the selected group out of it; the group stays.
  // Without a selected group says so.
  void Ungroup();
  // The delete action applies (a node is selected).
  bool DeleteGroupEnabled() const { return FSelected != nullptr; }
  // "<n> taxa in the group" for the selection; empty when none.
  std::string GroupCountText() const;

  // ---- Moves between the tree and the ungrouped list ----
  // Moves the selected ungrouped taxa into the selected group (or before the
  // selected taxon of a group).
  void MoveLeft();
  // Takes the selected taxon out of its group.
  void MoveRight();
  const TTaxaGpsList& TaxaList() const { return FTaxaList; }
  void SetTaxaListSelected(int32_t Index, bool Value);
  void ClearTaxaListSelection();
  void UpdateUngroupedTaxaList();

  // ---- Renaming ----
  // Starts an edit: remembers the node's text. The root cannot be edited.
  bool BeginEdit(TTaxaGpsNode* Node);
  bool IsEditing() const { return FEditing != nullptr; }
  // Ends an edit with NewText (normalised as a taxon name); a refused name
  // is reported and the old one kept. Returns the text the node shows.
  std::string EndEdit(const std::string& NewText);
  void CancelEdit() { FEditing = nullptr; }
  const std::string& NameBeforeEdit() const { return FNameBeforeEdit; }

  // ---- Dragging in the tree ----
  // Whether a drag of the tree's own node may go to Target.
  bool AcceptsTreeDrop(const TTaxaGpsNode* Dragged, const TTaxaGpsNode* Target) const;
  // A drop of Dragged on Target; OutsideTree when the point left the tree,
  // OnButtonIndentOrRight when it lies on Target's expand button, indent or
  // right of its label. True when something moved.
  bool DropNode(TTaxaGpsNode* Dragged, TTaxaGpsNode* Target, bool OutsideTree, bool OnButtonIndentOrRight);
  // A drop of ungrouped-list items on Target: selects it and moves them in.
  void DropFromTaxaList(TTaxaGpsNode* Target);

  // ---- Outgroup page (taxa_gps_outgroup.cpp) ----
  const TTaxaGpsList& OutgroupList() const { return FOutgroupList; }
  const TTaxaGpsList& AvailableList() const { return FAvailableList; }
  // Single selection: Index -1 clears.
  void SelectOutgroupItem(int32_t Index);
  void SelectAvailableItem(int32_t Index);
  void UpdateOutgroupLists();
  void AddTaxaToOutgroupBtnClick();
  void RemoveTaxaFromOutgroupBtnClick();
  void AddTaxonToOutgroup(TOtuInfo* Otu);
  void RemoveTaxaFromOutgroup(TOtuInfo* Otu);
  void MoveTaxonToOutgroupList(TOtuInfo* Otu);
  TTaxaGpsNode* AddOutgroupGroup();
  bool SelectOutgroupGroup();
  void SetSelectedInTaxaList(const std::string& Name);
  void SetSelectedInGroupTreeView(const std::string& Name);
  // Save: in outgroup selection mode the outgroup lists become the records'
  // outgroup flags and groups; true when the dialog may close (no label edit).
  bool Save();
  // Hands each taxon's tree position to the open explorer's view state;
  // raises when no explorer view state exists.
  void CreateOtuOrderList() const;

  // ---- Group files ----
  // "name=group" for every taxon with a group, blanks as "_"; empty when none.
  std::vector<std::string> ExportGroupLines() const;
  // Applies "name=group" lines (Status receives progress texts).
  TGroupImportResult ImportGroupLines(const TStringList& Lines, const std::function<void(const std::string&)>& Status);

  // ---- Dialog flags ----
  bool OutgroupSelectionMode = false;
  bool GroupTagSourceChanged = false;
  bool OpenedOnOutgroupPage = false;

 private:
  void MarkModified() const;
  // Detaches Node from its parent and returns it.
  std::unique_ptr<TTaxaGpsNode> Detach(TTaxaGpsNode* Node);
  TTaxaGpsNode* Insert(TTaxaGpsNode* Parent, int32_t Index, std::unique_ptr<TTaxaGpsNode> Node);
  TTaxaGpsNode* MoveTo(TTaxaGpsNode* Node, TTaxaGpsNode* Parent, int32_t Index);
  // Index counts after Node has left its parent.
  TTaxaGpsNode* MoveToEnd(TTaxaGpsNode* Node, TTaxaGpsNode* Parent) { return MoveTo(Node, Parent, INT32_MAX); }
  // Node right before Target (Target's position taken after Node left).
  TTaxaGpsNode* MoveBefore(TTaxaGpsNode* Node, TTaxaGpsNode* Target);
  static void Renumber(TTaxaGpsNode* Parent, int32_t From = 0);
  bool AnyNodeHasText(const std::string& Text, const TTaxaGpsNode* Except) const;
  // A taxon of a deleted or emptied group: no outgroup, no group, under the root.
  void UngroupChildTaxa(TTaxaGpsNode* Group);
  // The state of the root from its children.
  void RecomputeRoot();
  void AddSelectedAvailableToOutgroup(bool FromOutgroupPage);
  void RemoveSelectedFromOutgroup(bool FromOutgroupPage);
  TTaxaGpsNode* FindGroupChild(const std::string& Text) const;

  std::unique_ptr<TTaxaGpsNode> FRoot;
  TTaxaGpsNode* FSelected = nullptr;
  TTaxaGpsNode* FEditing = nullptr;
  std::string FNameBeforeEdit;
  TTaxaGpsList FTaxaList;
  TTaxaGpsList FOutgroupList;
  TTaxaGpsList FAvailableList;
  TAllOtuInfo* FOtuInfoOverride = nullptr;
  bool FHasOutgroupGroup = false;
  bool FSyncFromTree = false;
  bool FSyncFromOutgroupPage = false;
  bool FIsInitialized = false;
};

}  // namespace zova
