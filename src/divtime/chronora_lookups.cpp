/*
 * Links the tree of the calibration editor to the two service windows. A record applied in the
 * name search is stored in FTaxa by taxon index and painted as the leaf's mapped name. A time
 * search gathers the records below the focused node into a map, and an accepted estimate returns
 * through UpdateChronoraMap to become a calibration. Node numbers of the tree start at 1 while
 * record slots and tree data start at 0, hence the many steps of one. ResetTaxa has to size the
 * slots first, because a record whose index has no slot is dropped.
 */
#include "divtime/chronora_lookups.h"

#include <fmt/format.h>

#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "divtime/calibration_editor.h"
#include "platform/dialogs.h"
#include "platform/file_dialogs.h"
#include "trees/tree_data.h"

namespace zova {

TChronoraLookups::TChronoraLookups(TCalibrationEditor& Editor) : FEditor(Editor) {}

TChronoraLookups::~TChronoraLookups() = default;

// Clears the species names as well, so SetSpeciesNames has to be called after this, not before. A
// negative count gives no slots.
void TChronoraLookups::ResetTaxa(int32_t Count) {
  FTaxa.clear();
  FTaxa.resize(static_cast<size_t>(std::max(Count, 0)));
  FSpeciesNames.clear();
}

// Null stands both for an index out of range and for a taxon without a record, so callers may pass
// a node number less one unchecked.
const TChronoraTaxonData* TChronoraLookups::TaxonData(int32_t Index) const {
  return Index >= 0 && Index < static_cast<int32_t>(FTaxa.size()) ? FTaxa[static_cast<size_t>(Index)].get() : nullptr;
}

int32_t TChronoraLookups::ChronoraTaxonDataCount() const {
  int32_t n = 0;
  for (const auto& t : FTaxa) n += t ? 1 : 0;
  return n;
}

const TChronoraMap* TChronoraLookups::CalibrationMap(int32_t Node) const {
  auto It = FCalibrationMaps.find(Node);
  return It == FCalibrationMaps.end() ? nullptr : It->second.get();
}

// ---- the tree ----

int32_t TChronoraLookups::FocusedTaxon() const {
  const ICalibrationTree* Tree = FEditor.Tree();
  if (!Tree) return -1;
  const int32_t Node = Tree->FocusedNode();
  // No tree and no focus both come out as -1, so callers need only test for a number above 0.
  return Node > 0 ? Node : -1;
}

// Appends the taxa below a node, the first child's before the second's. DataNode counts from 0,
// with internal nodes after the n taxa: with 4 taxa, tree node 6 is data node 5 and is read by
// GetNode(1). The tree data is used unchecked, so callers make sure that it exists.
void TChronoraLookups::Leaves(int32_t DataNode, std::vector<int32_t>& Out) const {
  const TTreeData& t = *FEditor.TreeData();
  const int32_t n = t.NoOfOTUs();
  if (DataNode < n) {
    Out.push_back(DataNode);
    return;
  }
  const TNodeData d = t.GetNode(DataNode - n);
  // A node without children adds nothing, which also ends the recursion.
  if (d.des1 < 0) return;
  Leaves(d.des1, Out);
  Leaves(d.des2, Out);
}

// A leaf, or any node while there is no tree data, is returned as it is. The result is a tree
// number, one more than the taxon index.
int32_t TChronoraLookups::FirstLeafWithoutMappedName(int32_t Node) const {
  const TTreeData* t = FEditor.TreeData();
  if (!t || Node <= t->NoOfOTUs()) return Node;
  std::vector<int32_t> Below;
  Leaves(Node - 1, Below);
  for (int32_t Leaf : Below)
    if (!TaxonData(Leaf)) return Leaf + 1;
  // With every leaf mapped the first one is returned. MenuState relies on this: finding a record
  // on the returned leaf tells it that none is left to map.
  return Below.empty() ? Node : Below.front() + 1;
}

// Accepts internal nodes only, n+1 to 2n-1: with 4 taxa these are 5 to 7. Leaves without a record
// are left out, so the map may be empty or cover one lineage only; callers check that before they
// search.
std::unique_ptr<TChronoraMap> TChronoraLookups::MapForNode(int32_t Node) const {
  const TTreeData* t = FEditor.TreeData();
  if (!t) throw EZovaError("Analysis info not assigned");
  const int32_t n = t->NoOfOTUs();
  if (Node <= n || Node > 2 * n - 1) throw EZovaError("Time estimates can only be searched for internal tree nodes");
  const TNodeData d = t->GetNode(Node - 1 - n);
  auto Map = std::make_unique<TChronoraMap>(Node);
  for (auto [Child, First] : {std::pair{d.des1, true}, std::pair{d.des2, false}}) {
    std::vector<int32_t> Below;
    Leaves(Child, Below);
    for (int32_t Leaf : Below)
      if (const TChronoraTaxonData* r = TaxonData(Leaf)) {
        // The lineage flag depends on the node asked for, as a leaf under the first child of one
        // node can be under the second child of another. It is therefore set on a copy, and the
        // stored record stays as it was applied.
        TChronoraTaxonData Copy = *r;
        Copy.IsDescendantOne = First;
        // The names may be fewer than the taxa, or absent after ResetTaxa; the record then keeps
        // the species name it has.
        if (Leaf < static_cast<int32_t>(FSpeciesNames.size()) && !FSpeciesNames[static_cast<size_t>(Leaf)].empty())
          Copy.SpeciesName = FSpeciesNames[static_cast<size_t>(Leaf)];
        Map->Add(Copy);
      }
  }
  return Map;
}

// Raises for a missing tree, focus or internal node. ChronoraTimeSearchActionExecute tests the
// same conditions beforehand and answers them with messages instead.
std::unique_ptr<TChronoraMap> TChronoraLookups::GetChronoraMapForFocusedNode() const {
  if (!FEditor.TreeData()) throw EZovaError("Analysis info not assigned");
  const int32_t Node = FocusedTaxon();
  if (Node <= 0) throw EZovaError("No node is focused");
  if (Node <= FEditor.TreeData()->NoOfOTUs())
    throw EZovaError("Time estimates can only be searched for internal tree nodes");
  return MapForNode(Node);
}

// ---- creating the windows' state ----

void TChronoraLookups::InitializeChronoraSearchDlg(int32_t Taxon) {
  if (FEditor.OtuNames().Count() == 0) throw EZovaError("not implemented for analysis without alignment data");
  const int32_t Nodes = FEditor.TreeData() ? 2 * FEditor.TreeData()->NoOfOTUs() - 1 : 0;
  // Created once and then kept. The callbacks hold this object's address, which is sound because
  // this object owns the search state.
  if (!FNameSearch) {
    FNameSearch = std::make_unique<TChronoraNameSearch>();
    FNameSearch->Initialize(Nodes);
    FNameSearch->UpdateChronoraDataProc = [this](const TChronoraTaxonData& r) { UpdateChronoraTaxonData(r); };
    FNameSearch->OnShowRequest = [this] {
      if (!Shown(TChronoraTool::SearchDlg)) Show(TChronoraTool::SearchDlg, TChronoraPlacement::Own);
    };
  }
  // Taxon is a tree number; 0 or -1, meaning none, selects the first taxon. The call also discards
  // the result lists of earlier searches.
  FNameSearch->SetTaxaNames(FEditor.OtuNames(), std::max(Taxon - 1, 0));
}

// True only when the panel's state was created by this call, which the time search command uses to
// place the window beside the editor the first time. A later call just initializes the existing
// state again.
bool TChronoraLookups::InitializeChronoraTools() {
  const int32_t Nodes = FEditor.TreeData() ? 2 * FEditor.TreeData()->NoOfOTUs() - 1 : 0;
  if (FTimeSearch) {
    FTimeSearch->Initialize(Nodes);
    return false;
  }
  if (FEditor.OtuNames().Count() == 0) throw EZovaError("not implemented for analysis without alignment data");
  FTimeSearch = std::make_unique<TChronoraTimeSearch>();
  FTimeSearch->Initialize(Nodes);
  FTimeSearch->UpdateChronoraMapProc = [this](const TChronoraMap& m) { UpdateChronoraMap(m); };
  FTimeSearch->OnCloseClicked = [this] {
    if (HideTool) HideTool(TChronoraTool::CalibrationDlg);
  };
  // Unlike the close button, OK leaves the panel open while KeepOnTop is set.
  FTimeSearch->OnOkClicked = [this] {
    if (HideTool && !(FTimeSearch && FTimeSearch->KeepOnTop)) HideTool(TChronoraTool::CalibrationDlg);
  };
  return true;
}

// ---- the commands ----

TChronoraMenuState TChronoraLookups::MenuState() const {
  TChronoraMenuState m;
  const ICalibrationTree* Tree = FEditor.Tree();
  const int32_t Node = FocusedTaxon();
  const bool leaf = Tree && Node > 0 && Node <= Tree->NoOfOTUs();
  const bool inner = Tree && FEditor.TreeData() && Node > Tree->NoOfOTUs();
  // For an internal node this looks at the leaf the search would open on: a record there means all
  // leaves below are mapped, and the item is disabled.
  m.MapName = leaf || (inner && !TaxonData(FirstLeafWithoutMappedName(Node) - 1));
  m.EditId = leaf;
  m.FetchTime = !leaf;
  m.ClearName = leaf && TaxonData(Node - 1);
  m.ClearAll = HasChronoraData();
  return m;
}

void TChronoraLookups::ChronoraNameSearchActionExecute() {
  int32_t Taxon = FocusedTaxon();
  const TTreeData* t = FEditor.TreeData();
  if (t && Taxon > t->NoOfOTUs()) Taxon = FirstLeafWithoutMappedName(Taxon);
  if (FNameSearch) {
    // Initialize drops the current result list and selection, so it has to come before
    // SetFocusedTaxon, which brings back the stored results of the taxon.
    FNameSearch->Initialize(t ? 2 * t->NoOfOTUs() - 1 : 0);
    FNameSearch->SetFocusedTaxon(Taxon > 0 ? Taxon - 1 : 0);
    if (!Shown(TChronoraTool::SearchDlg)) Show(TChronoraTool::SearchDlg, TChronoraPlacement::Own);
    return;
  }
  InitializeChronoraSearchDlg(Taxon);
  if (!Shown(TChronoraTool::SearchDlg)) Show(TChronoraTool::SearchDlg, TChronoraPlacement::BelowEditor);
}

void TChronoraLookups::ChronoraTimeSearchActionExecute() {
  if (!HasChronoraData()) return Dialogs().ShowMessage(MsgResolveNamesFirst);
  const int32_t Node = FocusedTaxon();
  const TTreeData* t = FEditor.TreeData();
  if (Node <= 0 || !t || Node <= t->NoOfOTUs()) return Dialogs().ShowMessage(MsgSelectInternalNode);
  const bool Created = InitializeChronoraTools();
  std::unique_ptr<TChronoraMap> Map = GetChronoraMapForFocusedNode();
  if (!Map->GetHasDataForBothDescendantLineages()) return Dialogs().ShowMessage(MsgMapBothLineages);
  // Several leaves can be mapped to the same service taxon, so records in both lineages do not yet
  // prove that there are two taxa to compare.
  if (Map->NumDistinctTaxa() < 2) return Dialogs().ShowMessage(MsgTwoDistinctTaxa);
  FTimeSearch->SetChronoraMap(*Map);
  FTimeSearch->SetChronoraMap(Node);
  FTimeSearch->TimeSearchActionExecute();
  if (!Shown(TChronoraTool::CalibrationDlg))
    Show(TChronoraTool::CalibrationDlg, Created ? TChronoraPlacement::EditorRight : TChronoraPlacement::Own);
}

void TChronoraLookups::EditNcbiIdActionExecute() {
  const ICalibrationTree* Tree = FEditor.Tree();
  const int32_t Node = FocusedTaxon();
  if (!Tree || Node <= 0 || Node > Tree->NoOfOTUs())
    return Dialogs().ShowMessage("NCBI IDs can only be edited for leaf nodes");
  const TChronoraTaxonData* r = TaxonData(Node - 1);
  std::string Value = r ? r->GetNcbiIdStr() : "";
  if (!FileDialogs().InputQuery("Edit NCBI Id", fmt::format("NCBI Id for {}:", Mince(Tree->TaxonName(Node), 100)),
                                Value))
    return;
  int32_t Id = 0;
  // Checked before a window is opened, so a mistyped id leaves everything as it was.
  if (!TryStrToInt(Value, Id)) return Dialogs().ShowMessage("NCBI Id must be an integer value");
  // NcbiIdSearch refuses a taxon index outside its target list, so the list has to be filled
  // before the search is started.
  if (!FNameSearch) InitializeChronoraSearchDlg(Node);
  if (!Shown(TChronoraTool::SearchDlg)) Show(TChronoraTool::SearchDlg, TChronoraPlacement::NearEditor);
  FNameSearch->NcbiIdSearch(Id, Node - 1);
}

void TChronoraLookups::UpdateChronoraTaxonData(const TChronoraTaxonData& Record) {
  const int32_t i = Record.OtuIndex;
  if (i < 0 || i >= static_cast<int32_t>(FTaxa.size())) return;
  // The slot keeps a copy of its own, since the record passed in belongs to the caller, such as a
  // result list that a new search replaces.
  FTaxa[static_cast<size_t>(i)] = std::make_unique<TChronoraTaxonData>(Record);
  if (OnTaxonDataChanged) OnTaxonDataChanged(i, FTaxa[static_cast<size_t>(i)].get());
  if (ICalibrationTree* Tree = FEditor.Tree()) {
    Tree->SetMappedName(i + 1, Record.GetChronoraDisplayName());
    Tree->Repaint(true);
  }
}

// Does not repaint, so that clearing many taxa costs one repaint, done by the caller.
void TChronoraLookups::ClearTaxon(int32_t Index) {
  const TChronoraTaxonData* r = TaxonData(Index);
  if (!r) return;
  // r points into the slot, so the maps have to drop the record before the slot is reset below.
  for (auto& [Node, Map] : FCalibrationMaps) Map->Remove(*r);
  if (ICalibrationTree* Tree = FEditor.Tree()) Tree->SetMappedName(Index + 1, "");
  FTaxa[static_cast<size_t>(Index)].reset();
  if (OnTaxonDataChanged) OnTaxonDataChanged(Index, nullptr);
}

void TChronoraLookups::ClearNameMapActionExecute() {
  const ICalibrationTree* Tree = FEditor.Tree();
  const int32_t Node = FocusedTaxon();
  if (!Tree || Node <= 0 || Node > Tree->NoOfOTUs()) return;
  ClearTaxon(Node - 1);
  if (ICalibrationTree* t = FEditor.Tree()) t->Repaint(true);
}

void TChronoraLookups::ClearAllMappedNamesActionExecute() {
  for (int32_t i = 0; i < static_cast<int32_t>(FTaxa.size()); ++i) ClearTaxon(i);
  if (ICalibrationTree* t = FEditor.Tree()) t->Repaint(true);
}

// The estimate enters the editor as a calibration text line, like loaded data. If the load fails,
// or no calibration is found for the node afterwards, no map is kept.
void TChronoraLookups::UpdateChronoraMap(const TChronoraMap& Map) {
  TStringList Lines;
  Lines.Add(Map.GetCalibrationString());
  if (!FEditor.TryLoadData(Lines, true)) return;
  if (TCalibrationTime* c = FEditor.GetCalibrations().GetCalibrationByTreeViewFormIndex(Map.TBoxId)) {
    c->FromChronora = true;
    // Replaces an earlier map of the same node. The clone is needed because Map stays with the
    // caller.
    FCalibrationMaps[Map.TBoxId] = Map.Clone();
  }
}

// Makes the open windows follow the focus. The time panel reuses a map it already has for the
// node; otherwise it gets a new one, or is cleared when a lineage has no record.
void TChronoraLookups::NodeFocusedChangeNotify() {
  const int32_t Node = FocusedTaxon();
  const TTreeData* t = FEditor.TreeData();
  if (FTimeSearch && Shown(TChronoraTool::CalibrationDlg) && t && Node >= 1 && Node <= 2 * t->NoOfOTUs() - 1) {
    if (FTimeSearch->HasChronoraMap(Node)) {
      FTimeSearch->SetChronoraMap(Node);
    } else if (Node > t->NoOfOTUs()) {
      std::unique_ptr<TChronoraMap> Map = MapForNode(Node);
      if (Map->GetCount() > 0 && Map->GetHasDataForBothDescendantLineages())
        FTimeSearch->SetChronoraMap(*Map);
      else
        FTimeSearch->ClearChronoraMap();
    }
  }
  if (FNameSearch && t && Node >= 1 && Node <= t->NoOfOTUs()) FNameSearch->SetFocusedTaxon(Node - 1);
}

void TChronoraLookups::RefreshChronoraTools() {
  if (!FCalibrationMaps.empty()) {
    InitializeChronoraTools();
    // Maps whose calibration is no longer in the editor are not handed to the panel.
    for (const auto& [Node, Map] : FCalibrationMaps)
      if (FEditor.GetCalibrations().GetCalibrationByTreeViewFormIndex(Node)) FTimeSearch->SetChronoraMap(*Map);
    InitializeChronoraSearchDlg(0);
  }
  for (int32_t i = 0; i < static_cast<int32_t>(FTaxa.size()); ++i)
    if (FTaxa[static_cast<size_t>(i)] && !FTaxa[static_cast<size_t>(i)]->ChronoraName.empty()) {
      // The copy is required: UpdateChronoraTaxonData frees the record in this slot when it stores
      // the new one, and still reads its argument afterwards for the display name.
      const TChronoraTaxonData Copy = *FTaxa[static_cast<size_t>(i)];
      UpdateChronoraTaxonData(Copy);
    }
}

// Only hides the windows; their state and results remain for the next time they are shown.
void TChronoraLookups::CloseChronoraTools() {
  if (!HideTool) return;
  if (Shown(TChronoraTool::SearchDlg)) HideTool(TChronoraTool::SearchDlg);
  if (Shown(TChronoraTool::CalibrationDlg)) HideTool(TChronoraTool::CalibrationDlg);
}

}  // namespace zova
