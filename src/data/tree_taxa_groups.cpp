/*
 * Keeps outgroup membership and group names in step between a tree list, a list of taxon records
 * and the text lines in GroupNames. Setters write to whichever sources are present, while readers
 * ask the trees first and fall back to the records. The flags of the first tree stand for the
 * whole tree list when membership is read by index. GroupNames is brought up to date with the
 * flagged taxa when GetGroupNames is called, so code that needs current outgroup lines goes
 * through that method and not through the field.
 */
#include "data/tree_taxa_groups.h"

#include "common/errors.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

constexpr char OutgroupName[] = "outgroup";

// Surrounding blanks are ignored as well as case, so " OutGroup " still marks an outgroup member.
bool IsOutgroupName(std::string_view Group) { return SameText(Trim(Group), OutgroupName); }

std::string CleanedName(std::string Name) {
  TrimTaxaName2(Name);
  return Name;
}

}  // namespace

TGroupInfo::TGroupInfo(TTreeList* ATreeList) : TreeList(ATreeList) {}

TGroupInfo::~TGroupInfo() = default;

void TGroupInfo::SetTreeList(TTreeList* ATreeList) {
  TreeList = ATreeList;
  // A list made by Assign is freed once another list, or null, replaces it, and pointers to it
  // handed out earlier then dangle. Passing the owned list itself back in keeps it alive.
  if (FOwnedTreeList && FOwnedTreeList.get() != ATreeList) FOwnedTreeList.reset();
}

void TGroupInfo::Assign(const TGroupInfo& Source) {
  if (&Source == this) return;
  if (Source.TreeList) {
    // An existing tree list is overwritten in place even when it belongs to the caller, so other
    // users of that list see the copied trees. A new list is made only when there is none to copy
    // into.
    if (!TreeList) {
      FOwnedTreeList = std::make_unique<TTreeList>();
      TreeList = FOwnedTreeList.get();
    }
    TreeList->Assign(*Source.TreeList);
  } else {
    TreeList = nullptr;
    FOwnedTreeList.reset();
  }
  GroupNames.Assign(Source.GroupNames);
  // Only the pointer is copied: both objects then refer to the same records, and a flag changed
  // through one shows in the other.
  UsedOtuInfos = Source.UsedOtuInfos;
}

bool TGroupInfo::TreesHaveTaxa() const { return TreeList && TreeList->NoOfOTUs() > 0; }

bool TGroupInfo::HasRecord(int32_t Index) const {
  return UsedOtuInfos && Index >= 0 && Index < static_cast<int32_t>(UsedOtuInfos->size()) &&
         (*UsedOtuInfos)[static_cast<size_t>(Index)] != nullptr;
}

TOtuInfo* TGroupInfo::FindRecord(const std::string& Name) const {
  if (!UsedOtuInfos) return nullptr;
  for (TOtuInfo* info : *UsedOtuInfos)
    if (info && SameText(info->GetName(), Name)) return info;
  return nullptr;
}

int32_t TGroupInfo::NumTaxa() const {
  if (TreeList) return TreeList->NoOfOTUs();
  if (UsedOtuInfos) return static_cast<int32_t>(UsedOtuInfos->size());
  return 0;
}

bool TGroupInfo::GetIsOutgroupMember(int32_t Index) const {
  // A set flag in the tree settles the answer, but a clear one does not: the record is still
  // asked, so either source can make the taxon a member. IsOutgroup by index differs, as there the
  // tree's answer is final.
  if (TreeList && Index >= 0 && Index < TreeList->NoOfOTUs() && TreeList->Items(0)->IsOutgroupMember(Index))
    return true;
  return HasRecord(Index) && (*UsedOtuInfos)[static_cast<size_t>(Index)]->IsOutgroupMember;
}

bool TGroupInfo::IsOutgroup(int32_t Index) const {
  if (TreeList && Index >= 0 && Index < TreeList->NoOfOTUs()) return TreeList->Items(0)->IsOutgroupMember(Index);
  if (!HasRecord(Index)) throw EZovaError("missing outgroup information");
  return (*UsedOtuInfos)[static_cast<size_t>(Index)]->IsOutgroupMember;
}

bool TGroupInfo::IsOutgroup(const std::string& Name) const {
  if (TreesHaveTaxa()) return TreeList->IsOutgroupMember(Name);
  const TOtuInfo* info = FindRecord(Name);
  return info && info->IsOutgroupMember;
}

TBoolArray TGroupInfo::GetOutgroupMembers() const {
  // Elements start at 0, so a taxon whose record is null is reported as ingroup.
  TBoolArray result(static_cast<size_t>(std::max(0, NumTaxa())), 0);
  for (int32_t i = 0; i < static_cast<int32_t>(result.size()); ++i) {
    if (TreesHaveTaxa())
      result[static_cast<size_t>(i)] = TreeList->Items(0)->IsOutgroupMember(i) ? 1 : 0;
    else if (HasRecord(i))
      result[static_cast<size_t>(i)] = (*UsedOtuInfos)[static_cast<size_t>(i)]->IsOutgroupMember ? 1 : 0;
  }
  return result;
}

void TGroupInfo::SetIsOutgroupMember(int32_t Index, bool Value) {
  if (TreeList && Index >= 0 && Index < TreeList->NoOfOTUs()) TreeList->SetOutgroupMember(Index, Value);
  if (!HasRecord(Index)) return;
  TOtuInfo* info = (*UsedOtuInfos)[static_cast<size_t>(Index)];
  info->IsOutgroupMember = Value;
  // Joining the outgroup overwrites whatever group name the record had. Leaving it blanks the name
  // only if that name was the outgroup's, so a record in group "rodents" keeps its group.
  if (Value)
    info->SetGpName(OutgroupName);
  else if (IsOutgroupName(info->GetGpName()))
    info->SetGpName("");
}

void TGroupInfo::ClearOutgroup() {
  if (TreeList) TreeList->ClearOutgroup();
  if (UsedOtuInfos)
    for (TOtuInfo* info : *UsedOtuInfos) {
      if (!info) continue;
      info->IsOutgroupMember = false;
      if (IsOutgroupName(info->GetGpName())) info->SetGpName("");
    }
  // Deleting from the end keeps the indices of the lines still to be visited valid.
  for (int32_t i = GroupNames.Count() - 1; i >= 0; --i)
    if (IsOutgroupName(GroupNames.ValueFromIndex(i))) GroupNames.Delete(i);
}

void TGroupInfo::SetTreeOutgroupFromOtuInfos() {
  if (!TreeList) return;
  TreeList->ClearOutgroup();
  GroupNames.Clear();
  if (!UsedOtuInfos) return;
  for (int32_t i = 0; i < static_cast<int32_t>(UsedOtuInfos->size()); ++i) {
    const TOtuInfo* info = (*UsedOtuInfos)[static_cast<size_t>(i)];
    if (!info) continue;
    // The record's position is used directly as the taxon index, which holds only while both lists
    // are in the same order.
    TreeList->SetOutgroupMember(i, info->IsOutgroupMember);
    if (info->IsOutgroupMember) GroupNames.Add(info->GetName() + "=" + OutgroupName);
  }
}

void TGroupInfo::SetTreeOutgroupFromGroupsFile(const std::string& FileName) {
  if (!TreeList) throw EZovaError("A tree is needed to read the groups file " + FileName);
  TStringList lines;
  lines.LoadFromFile(FileName);
  // The lines are stored before their names are checked, so they remain in GroupNames even when a
  // later line raises.
  GroupNames.Assign(lines);
  TreeList->ClearOutgroup();
  const TStringList& taxa = TreeList->OTUNameList();
  for (int32_t i = 0; i < lines.Count(); ++i) {
    const int32_t taxon = taxa.IndexOf(CleanedName(lines.Names(i)));
    if (taxon < 0) throw EZovaError("invalid taxon name in groups file");
    if (IsOutgroupName(lines.ValueFromIndex(i))) TreeList->SetOutgroupMember(taxon, true);
  }
}

void TGroupInfo::SetGroupNames(const TStringList& Names) {
  // Tested before anything is changed, so a refused call leaves lines, records and trees as they
  // were.
  if (Names.Count() == 0) throw EZovaError("Cannot set group names from empty list");
  GroupNames.Assign(Names);
  if (UsedOtuInfos && !UsedOtuInfos->empty()) {
    for (int32_t i = 0; i < Names.Count(); ++i) {
      TOtuInfo* info = FindRecord(CleanedName(Names.Names(i)));
      // A name without a record is passed over here, though its line stays in GroupNames.
      if (!info) continue;
      const std::string group = CleanedName(Names.ValueFromIndex(i));
      info->SetGpName(group);
      info->IsOutgroupMember = IsOutgroupName(group);
    }
  }
  if (TreeList && TreeList->NoOfTrees() > 0 && TreeList->NoOfOTUs() > 0) {
    TStringList outgroup;
    for (int32_t i = 0; i < Names.Count(); ++i)
      if (IsOutgroupName(Names.ValueFromIndex(i))) outgroup.Add(Names.Names(i));
    if (outgroup.Count() > 0) TreeList->SetOutgroupMembers(outgroup);
  }
}

bool TGroupInfo::UpdateGroupNames(const TStringList& Names) {
  SetGroupNames(Names);
  return true;
}

void TGroupInfo::UpdateOutgroupTaxa(const TStringList& Names) {
  // Clearing first is what makes the named taxa the whole outgroup; an empty list therefore simply
  // leaves no outgroup.
  ClearOutgroup();
  if (Names.Count() == 0) return;
  GroupNames.AddStrings(Names);
  if (TreesHaveTaxa()) TreeList->SetOutgroupMembers(Names);
  if (UsedOtuInfos && !UsedOtuInfos->empty()) {
    for (const std::string& name : Names) {
      TOtuInfo* info = FindRecord(CleanedName(name));
      if (!info) continue;
      info->IsOutgroupMember = true;
      info->SetGpName(OutgroupName);
    }
  }
}

void TGroupInfo::RefreshGroupNamesList() {
  const auto refresh = [this](const std::string& Name) {
    const std::string line = Name + "=" + OutgroupName;
    const int32_t i = GroupNames.IndexOfName(Name);
    // An existing line is replaced where it stands, so "Mouse=rodents" turns into "Mouse=outgroup"
    // without a second line for the same taxon.
    if (i >= 0)
      GroupNames.Put(i, line);
    else
      GroupNames.Add(line);
  };
  if (TreesHaveTaxa()) {
    const TTreeData* tree = TreeList->Items(0);
    for (int32_t i = 0; i < TreeList->NoOfOTUs(); ++i)
      if (tree->IsOutgroupMember(i)) refresh(TreeList->GetOTUName(i));
  } else if (UsedOtuInfos) {
    for (const TOtuInfo* info : *UsedOtuInfos)
      if (info && info->IsOutgroupMember) refresh(info->GetName());
  }
  // Lines with a blank group assign nothing and are dropped last, again from the end backwards.
  for (int32_t i = GroupNames.Count() - 1; i >= 0; --i)
    if (Trim(GroupNames.ValueFromIndex(i)).empty()) GroupNames.Delete(i);
}

TStringList& TGroupInfo::GetGroupNames() {
  RefreshGroupNamesList();
  return GroupNames;
}

void TGroupInfo::GetTaxaGroups(TStringList& Ingroup, TStringList& Outgroup) const {
  Ingroup.Clear();
  Outgroup.Clear();
  if (TreesHaveTaxa()) {
    const TTreeData* tree = TreeList->Items(0);
    for (int32_t i = 0; i < TreeList->NoOfOTUs(); ++i)
      (tree->IsOutgroupMember(i) ? Outgroup : Ingroup).Add(TreeList->GetOTUName(i));
  } else if (UsedOtuInfos) {
    for (const TOtuInfo* info : *UsedOtuInfos)
      if (info) (info->IsOutgroupMember ? Outgroup : Ingroup).Add(info->GetName());
  }
}

}  // namespace zova
