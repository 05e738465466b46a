// TTaxaGpsDlgState: the outgroup page, Save, the order hand-over and the
// group files.
#include <algorithm>
#include <unordered_map>

#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "data/data_services.h"
#include "data/otu_info.h"
#include "explorers/taxa_gps_state.h"

namespace zova {

using namespace TaxaGpsImage;

namespace {

bool IsOutgroupText(const std::string& Name) { return SameText(Name, OutgroupGroupName); }

// Index of the first selected item, or -1 when nothing is selected; the callers use it only as a
// test for an empty selection.
int32_t SelectedIndex(const TTaxaGpsList& List) {
  for (size_t i = 0; i < List.size(); ++i)
    if (List[i].Selected) return static_cast<int32_t>(i);
  return -1;
}

// An index outside the list, such as -1, clears the whole selection.
void SelectOnly(TTaxaGpsList& List, int32_t Index) {
  for (size_t i = 0; i < List.size(); ++i) List[i].Selected = static_cast<int32_t>(i) == Index;
}

// After items left a list: select the remembered index, or the last item.
void Reselect(TTaxaGpsList& List, int32_t Remembered) {
  // With 2 remembered and two items left, the smaller of 2 and 1 is taken and the last item is
  // selected. A remembered -1 means that nothing was removed, and the selection stays.
  if (List.empty() || Remembered < 0) return;
  SelectOnly(List, std::min<int32_t>(Remembered, static_cast<int32_t>(List.size()) - 1));
}

}  // namespace

void TTaxaGpsDlgState::SelectOutgroupItem(int32_t Index) { SelectOnly(FOutgroupList, Index); }
void TTaxaGpsDlgState::SelectAvailableItem(int32_t Index) { SelectOnly(FAvailableList, Index); }

// Rebuilds both lists from the taxon records, which drops any selection in them. A used taxon that
// belongs to another group appears in neither list, and without records both end up empty.
void TTaxaGpsDlgState::UpdateOutgroupLists() {
  FOutgroupList.clear();
  FAvailableList.clear();
  TAllOtuInfo* infos = GetOtuInfo();
  if (!infos) return;
  for (int32_t i = 0; i < infos->GetNoOfOtus(); ++i) {
    TOtuInfo* otu = infos->GetOtuInfo(i);
    if (!otu || !otu->IsUsed) continue;
    if (otu->IsOutgroupMember)
      FOutgroupList.push_back({otu, nullptr, false});
    else if (Trim(otu->GetGpName()).empty())
      FAvailableList.push_back({otu, nullptr, false});
  }
}

TTaxaGpsNode* TTaxaGpsDlgState::AddOutgroupGroup() {
  // Goes in as the first child of the root and becomes the selected node, so a later move has its
  // target.
  TTaxaGpsNode* node = Insert(FRoot.get(), 0, std::make_unique<TTaxaGpsNode>(OutgroupGroupName, OutgroupChecked));
  FSelected = node;
  FHasOutgroupGroup = true;
  return node;
}

bool TTaxaGpsDlgState::SelectOutgroupGroup() {
  for (int32_t i = 0; i < FRoot->ChildCount(); ++i) {
    if (SameText(FRoot->Child(i)->Text, OutgroupGroupName)) {
      FSelected = FRoot->Child(i);
      return true;
    }
  }
  return false;
}

// Adds to the selection without clearing it, so that several taxa can be marked one after another;
// a caller wanting a fresh selection clears the list first.
void TTaxaGpsDlgState::SetSelectedInTaxaList(const std::string& Name) {
  for (auto& item : FTaxaList) {
    if (item.Otu && item.Otu->GetName() == Name) {
      item.Selected = true;
      return;
    }
  }
}

// Searches only the taxa directly inside the root's groups. Without a match FSelected keeps its
// value.
void TTaxaGpsDlgState::SetSelectedInGroupTreeView(const std::string& Name) {
  for (int32_t i = 0; i < FRoot->ChildCount(); ++i) {
    TTaxaGpsNode* group = FRoot->Child(i);
    for (int32_t j = 0; j < group->ChildCount(); ++j) {
      if (group->Child(j)->Otu && group->Child(j)->Text == Name) {
        FSelected = group->Child(j);
        return;
      }
    }
  }
}

void TTaxaGpsDlgState::AddTaxaToOutgroupBtnClick() { AddSelectedAvailableToOutgroup(true); }

// Flags the selected available taxa as outgroup members and moves them to the other list. From the
// outgroup page the taxa list and the tree must follow, which MoveLeft does at the end; from the
// tree only the lists and the group node are brought up to date.
void TTaxaGpsDlgState::AddSelectedAvailableToOutgroup(bool FromOutgroupPage) {
  if (FAvailableList.empty() || SelectedIndex(FAvailableList) < 0) return;
  if (FromOutgroupPage) ClearTaxaListSelection();
  int32_t remembered = -1;
  // Runs from the end so that erasing an item does not shift those still to be visited. The index
  // remembered last is thus the lowest one removed: with items 1 and 3 selected it ends as 1.
  for (int32_t i = static_cast<int32_t>(FAvailableList.size()) - 1; i >= 0; --i) {
    if (!FAvailableList[static_cast<size_t>(i)].Selected) continue;
    // Fetched before the list item that holds it is erased.
    TOtuInfo* otu = FAvailableList[static_cast<size_t>(i)].Otu;
    // From the page the taxon goes to the end of the ungrouped taxa, from
    // where the move below takes it into the outgroup group; from the tree
    // it already sits where the user put it.
    if (FromOutgroupPage)
      if (TTaxaGpsNode* node = GetTreeNode(otu)) MoveToEnd(node, FRoot.get());
    otu->IsOutgroupMember = true;
    MarkModified();
    FOutgroupList.push_back({otu, nullptr, false});
    FAvailableList.erase(FAvailableList.begin() + i);
    if (FromOutgroupPage) SetSelectedInTaxaList(otu->GetName());
    remembered = i;
  }
  if (FromOutgroupPage) {
    // The ungrouped list follows the nodes that moved to its end.
    std::vector<TOtuInfo*> selected;
    // The selection is kept by record, not by position, because positions can change when the list
    // is brought in line with the tree.
    for (const auto& item : FTaxaList)
      if (item.Selected) selected.push_back(item.Otu);
    UpdateUngroupedTaxaList();
    for (auto& item : FTaxaList)
      item.Selected = std::find(selected.begin(), selected.end(), item.Otu) != selected.end();
  }
  // The group must exist and be the selected node before MoveLeft runs, since that is where the
  // taxa are to go.
  if (!FHasOutgroupGroup) AddOutgroupGroup();
  SelectOutgroupGroup();
  FSyncFromOutgroupPage = true;
  // MoveLeft rebuilds the outgroup lists from the records just flagged.
  if (FromOutgroupPage) MoveLeft();
  Reselect(FAvailableList, remembered);
  if (FOutgroupList.size() == 1) SelectOnly(FOutgroupList, 0);
  FSyncFromOutgroupPage = false;
}

void TTaxaGpsDlgState::RemoveTaxaFromOutgroupBtnClick() { RemoveSelectedFromOutgroup(true); }

// The reverse of AddSelectedAvailableToOutgroup. The flags and lists change first; MoveRight is
// called for the tree only when the request comes from the outgroup page.
void TTaxaGpsDlgState::RemoveSelectedFromOutgroup(bool FromOutgroupPage) {
  if (FOutgroupList.empty() || SelectedIndex(FOutgroupList) < 0) return;
  // Cleared so that afterwards FSelected is either the node of a removed taxon or null.
  // RemoveTaxaFromOutgroup relies on the null to bring back the earlier selection.
  FSelected = nullptr;
  FSyncFromOutgroupPage = true;
  int32_t remembered = -1;
  for (int32_t i = static_cast<int32_t>(FOutgroupList.size()) - 1; i >= 0; --i) {
    if (!FOutgroupList[static_cast<size_t>(i)].Selected) continue;
    TOtuInfo* otu = FOutgroupList[static_cast<size_t>(i)].Otu;
    otu->IsOutgroupMember = false;
    MarkModified();
    FAvailableList.push_back({otu, nullptr, false});
    FOutgroupList.erase(FOutgroupList.begin() + i);
    SetSelectedInGroupTreeView(otu->GetName());
    remembered = i;
  }
  if (FromOutgroupPage) MoveRight();
  Reselect(FOutgroupList, remembered);
  if (FAvailableList.size() == 1) SelectOnly(FAvailableList, 0);
  FSyncFromOutgroupPage = false;
}

void TTaxaGpsDlgState::AddTaxonToOutgroup(TOtuInfo* Otu) {
  if (!Otu) return;
  // Replaces the user's selection in the list by this one name. If the taxon is not available,
  // nothing is selected and the call below returns at once.
  for (auto& item : FAvailableList) item.Selected = item.Otu && item.Otu->GetName() == Otu->GetName();
  // Saved and put back, not simply reset, so that a call made while the flag is already set does
  // not end the outer caller's span.
  const bool previous = FSyncFromTree;
  FSyncFromTree = true;
  AddSelectedAvailableToOutgroup(false);
  FSyncFromTree = previous;
}

void TTaxaGpsDlgState::RemoveTaxaFromOutgroup(TOtuInfo* Otu) {
  if (!Otu) return;
  for (auto& item : FOutgroupList) item.Selected = item.Otu && item.Otu->GetName() == Otu->GetName();
  const bool previous = FSyncFromTree;
  FSyncFromTree = true;
  // The inner call clears FSelected; the old node is put back unless the taxon was found inside a
  // group and selected there.
  TTaxaGpsNode* keep = FSelected;
  RemoveSelectedFromOutgroup(false);
  if (!FSelected) FSelected = keep;
  FSyncFromTree = previous;
}

// Updates the record and the lists only. ImportGroupLines, which calls it, moves the tree node
// itself.
void TTaxaGpsDlgState::MoveTaxonToOutgroupList(TOtuInfo* Otu) {
  if (FAvailableList.empty()) return;
  for (int32_t i = static_cast<int32_t>(FAvailableList.size()) - 1; i >= 0; --i) {
    // Compared by record, not by name. A taxon that is in some group is not in this list, so
    // nothing moves here and the list is completed by the rebuild that ends the import.
    if (FAvailableList[static_cast<size_t>(i)].Otu != Otu) continue;
    Otu->IsOutgroupMember = true;
    MarkModified();
    FOutgroupList.push_back({Otu, nullptr, false});
    FAvailableList.erase(FAvailableList.begin() + i);
  }
  if (!FHasOutgroupGroup) AddOutgroupGroup();
  if (FOutgroupList.size() == 1) SelectOnly(FOutgroupList, 0);
}

bool TTaxaGpsDlgState::Save() {
  // Nothing is written while an edit is open; false tells the caller that the save did not happen.
  if (IsEditing()) return false;
  // Only this mode has something to write back: the two lists become the membership flags and
  // group names of the records.
  if (OutgroupSelectionMode) {
    for (auto& item : FOutgroupList) {
      item.Otu->IsOutgroupMember = true;
      item.Otu->SetGpName(OutgroupGroupName);
    }
    for (auto& item : FAvailableList) {
      item.Otu->IsOutgroupMember = false;
      // Only the outgroup's name is removed, so a taxon carrying another group name keeps it.
      if (item.Otu->GetGpName() == OutgroupGroupName) item.Otu->SetGpName("");
    }
  }
  return true;
}

void TTaxaGpsDlgState::CreateOtuOrderList() const {
  // One of the two views must exist to receive the order; when both do, the sequence view gets it.
  if (!VS_SeqDataExplorer && !VS_DistDataExplorer)
    throw EZovaError("Error: Neither the Sequence Viewer nor Distance Input Viewer are allocated");
  const std::vector<TTaxaGpsNode*> nodes = AllNodes();
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TOtuInfo* otu = nodes[i]->Otu;
    // Nodes without a record take up a position though none is stored for them. For a group node,
    // its two taxa and one ungrouped taxon, the taxa get 1, 2 and 3. The numbers give an order,
    // not a count of taxa.
    if (!otu) continue;
    if (VS_SeqDataExplorer)
      VS_SeqDataExplorer->SetTaxaGpsDlgOrder(otu->Id, static_cast<int32_t>(i));
    else
      VS_DistDataExplorer->SetTaxaGpsDlgOrder(otu->Id, static_cast<int32_t>(i));
  }
}

// ---- Group files ----

std::vector<std::string> TTaxaGpsDlgState::ExportGroupLines() const {
  std::vector<std::string> lines;
  TAllOtuInfo* infos = GetOtuInfo();
  if (!infos) return lines;
  for (int32_t i = 0; i < infos->GetNoOfOtus(); ++i) {
    const TOtuInfo* otu = infos->GetOtuInfo(i);
    // Ungrouped taxa are left out, so importing the lines again does not ungroup anything.
    if (!otu || otu->GetGpName().empty()) continue;
    std::string line = otu->GetName() + "=" + otu->GetGpName();
    // Applies to both sides of the sign: "Homo sapiens" in "Great Apes" becomes
    // "Homo_sapiens=Great_Apes".
    std::replace(line.begin(), line.end(), ' ', '_');
    lines.push_back(std::move(line));
  }
  return lines;
}

// Applies lines of the form name=group to the records and the tree, then refreshes check states
// and lists once at the end. Each line that is not blank ends up as either skipped or applied: of
// five lines, one without a sign and one with an unknown taxon, Lines is 5, Skipped 2 and Applied
// 3.
TGroupImportResult TTaxaGpsDlgState::ImportGroupLines(const TStringList& Lines,
                                                      const std::function<void(const std::string&)>& Status) {
  TGroupImportResult result;
  auto status = [&](const std::string& Text) {
    if (Status) Status(Text);
  };
  TAllOtuInfo* infos = GetOtuInfo();
  if (!infos || Lines.Count() == 0) return result;
  // Finds group nodes by their exact text, so the root's children need not be searched again for
  // each line. Of two groups with the same text the first is kept.
  std::unordered_map<std::string, TTaxaGpsNode*> groups;
  for (int32_t i = 0; i < FRoot->ChildCount(); ++i) {
    status("Scanning " + std::to_string(i + 1));
    if (IsGroup(FRoot->Child(i))) groups.emplace(FRoot->Child(i)->Text, FRoot->Child(i));
  }
  std::vector<std::string> lines;
  for (int32_t i = 0; i < Lines.Count(); ++i)
    if (!Trim(Lines[i]).empty()) lines.push_back(Lines[i]);
  if (lines.empty()) return result;
  // Reached only with at least one line that is not blank, so an empty file leaves the state
  // unmodified.
  MarkModified();
  std::vector<TTaxaGpsNode*> touchedGroups;
  for (const std::string& line : lines) {
    ++result.Lines;
    // The first sign divides the line, so "A=B=C" puts A into "B=C". Without a sign the name stays
    // empty and the line is skipped.
    const size_t eq = line.find('=');
    std::string name = eq == std::string::npos ? std::string() : Trim(line.substr(0, eq));
    std::string group = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
    TrimTaxaName(name);
    TrimTaxaName(group);
    if (name.empty()) {
      ++result.Skipped;
      continue;
    }
    const bool outgroup = IsOutgroupText(group);
    // Has to come before MoveTaxonToOutgroupList, which would create the group without entering it
    // in the map; the lookup below would then insert a second one.
    if (outgroup && !FHasOutgroupGroup) groups[group] = AddOutgroupGroup();
    status("Importing " + line);
    TOtuInfo* otu = infos->GetOtuInfoByName(name);
    if (!otu) {
      ++result.Skipped;
      continue;
    }
    ++result.Applied;
    if (outgroup) {
      otu->IsOutgroupMember = true;
      MoveTaxonToOutgroupList(otu);
    }
    // Already in place: the line still counts as applied, but the node keeps its position.
    if (otu->GetGpName() == group) continue;
    TTaxaGpsNode* node = GetTreeNode(otu);
    // A taxon without a tree node has only its record changed.
    if (!node) {
      otu->SetGpName(group);
      continue;
    }
    // The old group is noted before the move, as FParent names the new one afterwards. Both groups
    // need their check state worked out again.
    if (node->FParent && node->FParent != FRoot.get()) touchedGroups.push_back(node->FParent);
    // "Name=" takes the taxon out of its group and puts it last under the root.
    if (group.empty()) {
      MoveToEnd(node, FRoot.get());
      otu->SetGpName("");
    } else {
      // An unknown name enters the map as null and is filled through the reference, so later lines
      // with that name reuse the new node.
      TTaxaGpsNode*& target = groups[group];
      if (!target)
        target =
            Insert(FRoot.get(), 0, std::make_unique<TTaxaGpsNode>(group, outgroup ? OutgroupChecked : GroupChecked));
      MoveToEnd(node, target);
      otu->SetGpName(group);
      touchedGroups.push_back(target);
    }
  }
  status("Updating");
  // The groups' check states follow the taxa they now hold.
  for (TTaxaGpsNode* g : touchedGroups)
    if (g->FParent && g->HasChildren()) UpdateParents(g->Child(0));
  // Follows the groups, whose states have to be settled before the root's can be derived from
  // them.
  RecomputeRoot();
  UpdateUngroupedTaxaList();
  // The outgroup page lists every outgroup taxon, also those taken from a group.
  UpdateOutgroupLists();
  status("");
  return result;
}

}  // namespace zova
