#pragma once
// TGroupInfo: the group names and outgroup flags of the taxa of an analysis.
// The taxa are seen through a tree list (one outgroup flag per taxon in each
// tree) and/or a list of taxon records (group name and outgroup flag); taxon
// i of the tree list and record i stand for the same taxon. TGroupInfo keeps
// the two in step and maintains lines "taxon=group". Where both sources are
// present the tree list is consulted first. A group named "outgroup" (in any
// case) marks an outgroup member.
//
// Used by one thread at a time; it carries no lock.

#include <cstdint>
#include <memory>
#include <string>

#include "common/string_list.h"
#include "common/zova_consts.h"
#include "data/otu_info.h"

namespace zova {

class TTreeList;

class TGroupInfo {
 public:
  explicit TGroupInfo(TTreeList* ATreeList = nullptr);
  ~TGroupInfo();
  TGroupInfo(const TGroupInfo&) = delete;
  TGroupInfo& operator=(const TGroupInfo&) = delete;

  // Neither is owned.
  void SetTreeList(TTreeList* ATreeList);
  TTreeList* GetTreeList() const { return TreeList; }
  void SetUsedOtuInfos(const TOtuInfoList* List) { UsedOtuInfos = List; }
  const TOtuInfoList* GetUsedOtuInfos() const { return UsedOtuInfos; }

  // Copies Source's trees into this object's tree list (a list of its own is
  // made, and owned, when this object has none); without trees in Source the
  // reference becomes null. Then the group lines are copied and Source's
  // record list is referred to.
  void Assign(const TGroupInfo& Source);

  // The tree list's taxa when there is a tree list, else the records, else 0.
  int32_t NumTaxa() const;
  // False for an index no source holds.
  bool GetIsOutgroupMember(int32_t Index) const;
  // Raises "missing outgroup information" for an index no source holds.
  bool IsOutgroup(int32_t Index) const;
  // By name: the tree list raises "unknown OtuName" for a name it lacks; the
  // records answer false.
  bool IsOutgroup(const std::string& Name) const;
  TBoolArray GetOutgroupMembers() const;
  void SetIsOutgroupMember(int32_t Index, bool Value);
  void ClearOutgroup();
  // Copies the records' outgroup flags to the trees and rebuilds the group
  // lines from them (only when there is a tree list).
  void SetTreeOutgroupFromOtuInfos();
  // Reads a groups file (lines "taxon=group") and flags its outgroup taxa in
  // the trees. A name the tree list lacks raises "invalid taxon name in
  // groups file"; taxa of earlier lines stay flagged.
  void SetTreeOutgroupFromGroupsFile(const std::string& FileName);
  // Sets the group lines; an empty list raises "Cannot set group names from empty list".
  void SetGroupNames(const TStringList& Names);
  bool UpdateGroupNames(const TStringList& Names);
  // Makes exactly the named taxa the outgroup.
  void UpdateOutgroupTaxa(const TStringList& Names);
  // The group lines with the outgroup lines refreshed; owned by this object.
  TStringList& GetGroupNames();
  void GetTaxaGroups(TStringList& Ingroup, TStringList& Outgroup) const;

  // Lines "taxon=group"; the first "=" separates name and group.
  TStringList GroupNames;

 private:
  bool TreesHaveTaxa() const;
  bool HasRecord(int32_t Index) const;
  TOtuInfo* FindRecord(const std::string& Name) const;
  void RefreshGroupNamesList();

  TTreeList* TreeList = nullptr;
  // A tree list made by Assign when this object had none.
  std::unique_ptr<TTreeList> FOwnedTreeList;
  const TOtuInfoList* UsedOtuInfos = nullptr;
};

}  // namespace zova
