/*
 * Runs a name search over tree nodes by cloning each node, marking the clones that match and then
 * walking the marks forward one hit at a time. NewSearch comes first: it fills DisplayInfoList and
 * puts the cursor on the first hit. HasNext and AdvanceToNext both look past that cursor through
 * NextHit, so they agree on whether a hit follows. The caller's nodes are left unchanged.
 */
#include "data/taxa_names_search.h"

#include <fmt/format.h>

#include "common/string_list.h"
#include "common/string_utils.h"

namespace zova {

std::string TNodeDisplayInfo::CsvString() const {
  return fmt::format("{},{},{},{}", OrderOfAppearance, NodeIndex, TaxonName, BoolToStr(IsMatch));
}

std::unique_ptr<TStringList> NodeDisplayInfoListToStringList(const TNodeDisplayInfoList* List) {
  auto lines = std::make_unique<TStringList>();
  lines->Add(TNodeDisplayInfo::CsvHeaderString());
  if (List)
    for (const auto& info : *List) lines->Add(info->CsvString());
  return lines;
}

bool NodeDisplayInfoListHasNodeDisplayInfo(const TNodeDisplayInfoList& List, int32_t NodeIndex) {
  for (const auto& info : List)
    if (info->NodeIndex == NodeIndex) return true;
  return false;
}

int32_t TTaxaNamesSearch::NewSearch(const std::string& AQuery, const TNodeDisplayInfoList& Nodes, bool PrefixOnly) {
  CurrentIndex = -1;
  NumMatches = 0;
  CurrentNodeIndex = -1;
  Query = AQuery;
  DisplayInfoList.clear();
  DisplayInfoList.reserve(Nodes.size());
  const std::string upperQuery = UpperCase(Query);
  for (const auto& node : Nodes) {
    auto copy = node->Clone();
    // A clone may carry a mark from the caller's node, so it is cleared first; for an empty query
    // this is the final answer.
    copy->IsMatch = false;
    if (!Query.empty()) {
      copy->IsMatch = PrefixOnly ? UpperCase(copy->TaxonName).starts_with(upperQuery)
                                 : ContainsText(copy->TaxonName, Query);
    }
    if (copy->IsMatch) {
      if (NumMatches == 0) {
        // The clone is appended further down, so the present size is the position it will take.
        // With hits at 2 and 5, CurrentIndex becomes 2 and the second hit only raises NumMatches.
        CurrentIndex = static_cast<int32_t>(DisplayInfoList.size());
        CurrentNodeIndex = copy->NodeIndex;
      }
      ++NumMatches;
    }
    DisplayInfoList.push_back(std::move(copy));
  }
  if (NumMatches > 0) CurrentMatchNo = 1;
  return NumMatches;
}

int32_t TTaxaNamesSearch::NextHit(int32_t From) const {
  // Starting one past From lets -1 scan from position 0 and keeps the current hit from being found
  // again.
  for (int32_t i = From + 1; i < GetNumNodes(); ++i)
    if (DisplayInfoList[static_cast<size_t>(i)]->IsMatch) return i;
  return -1;
}

bool TTaxaNamesSearch::HasNext() const { return NextHit(CurrentIndex) >= 0; }

int32_t TTaxaNamesSearch::AdvanceToNext() {
  const int32_t next = NextHit(CurrentIndex);
  if (next < 0) return -1;
  CurrentIndex = next;
  CurrentNodeIndex = DisplayInfoList[static_cast<size_t>(next)]->NodeIndex;
  ++CurrentMatchNo;
  return CurrentNodeIndex;
}

bool TTaxaNamesSearch::IsMatch(int32_t Position) const {
  const TNodeDisplayInfo* info = GetItems(Position);
  return info && info->IsMatch;
}

TNodeDisplayInfo* TTaxaNamesSearch::GetItems(int32_t Position) const {
  if (Position < 0 || Position >= GetNumNodes()) return nullptr;
  return DisplayInfoList[static_cast<size_t>(Position)].get();
}

}  // namespace zova
