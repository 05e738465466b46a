#pragma once
// TTaxaNamesSearch searches the display names of tree nodes for the tree
// drawing control: it keeps copies of the nodes of the last search
// (TNodeDisplayInfo), marks the hits of a query (a prefix, or a substring
// anywhere; case ignored) and steps forward from hit to hit, without wrapping.
// Positions are 0-based; match numbers 1-based. Not thread safe.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zova {

class TStringList;

// One tree node as the search sees it.
class TNodeDisplayInfo {
 public:
  TNodeDisplayInfo(std::string ATaxonName, int32_t ANodeIndex, int32_t AOrderOfAppearance)
      : NodeIndex(ANodeIndex), OrderOfAppearance(AOrderOfAppearance), TaxonName(std::move(ATaxonName)) {}
  void Assign(const TNodeDisplayInfo& Other) { *this = Other; }
  std::unique_ptr<TNodeDisplayInfo> Clone() const { return std::make_unique<TNodeDisplayInfo>(*this); }
  // "OrderOfAppearance,NodeIndex,TaxonName,True|False".
  std::string CsvString() const;
  static std::string CsvHeaderString() { return "OrderOfAppearance,NodeIndex,TaxonName,IsMatch"; }

  bool IsMatch = false;
  int32_t NodeIndex;
  int32_t OrderOfAppearance;  // 1-based position in the list the tree control built
  std::string TaxonName;
};

using TNodeDisplayInfoList = std::vector<std::unique_ptr<TNodeDisplayInfo>>;

// The header line, then one CsvString line per record (the header alone for no list).
std::unique_ptr<TStringList> NodeDisplayInfoListToStringList(const TNodeDisplayInfoList* List);
bool NodeDisplayInfoListHasNodeDisplayInfo(const TNodeDisplayInfoList& List, int32_t NodeIndex);

class TTaxaNamesSearch {
 public:
  TTaxaNamesSearch() = default;

  // Replaces the last search by copies of Nodes and marks the hits; returns
  // their number. An empty query matches nothing. CurrentMatchNo becomes 1
  // when there is a hit and keeps its value otherwise.
  int32_t NewSearch(const std::string& Query, const TNodeDisplayInfoList& Nodes, bool PrefixOnly);
  bool HasNext() const;
  // Makes the next hit current and returns its NodeIndex; -1 (nothing
  // changed) when no hit follows.
  int32_t AdvanceToNext();
  bool IsMatch(int32_t Position) const;
  // Owned by the search; null outside the list.
  TNodeDisplayInfo* GetItems(int32_t Position) const;
  int32_t GetNumMatches() const { return NumMatches; }
  int32_t GetNumNodes() const { return static_cast<int32_t>(DisplayInfoList.size()); }
  void ClearDisplayInfoList() { DisplayInfoList.clear(); }

  int32_t CurrentIndex = -1;
  int32_t NumMatches = 0;
  TNodeDisplayInfoList DisplayInfoList;
  int32_t CurrentNodeIndex = -1;
  int32_t CurrentMatchNo = -1;
  std::string Query;

 private:
  // The first hit after position From; -1 when none.
  int32_t NextHit(int32_t From) const;
};

}  // namespace zova
