/*
 * Maintains the tip distances of a node so that the stored mean and the node number on every item
 * agree with the list after each Add.
 */
#include "trees/patristic_distances.h"

namespace zova {

int32_t TPatristicDistances::Add(std::unique_ptr<TPatristicDist> Item) {
  Item->InternalNodeId = FNodeIndex;
  FItems.push_back(std::move(Item));
  // Kept current after every addition, as readers take it without asking.
  FAvgDist = CalcAvgDist();
  return Count() - 1;
}

double TPatristicDistances::CalcAvgDist() const {
  if (FItems.empty()) return 0;
  long double sum = 0;
  for (const auto& item : FItems) sum += item->Distance;
  return static_cast<double>(sum / static_cast<long double>(FItems.size()));
}

void TPatristicDistances::SetNodeIndex(int32_t Value) {
  // Add already stamped the items with the current number, so an equal value leaves nothing to do.
  if (Value == FNodeIndex) return;
  FNodeIndex = Value;
  for (auto& item : FItems) item->InternalNodeId = Value;
}

void TPatristicDistances::AddChildDists(const TPatristicDistances& Child, double BranchLength) {
  // Child may be this very list; copy its items first.
  std::vector<TPatristicDist> copies;
  copies.reserve(Child.FItems.size());
  for (const auto& item : Child.FItems) copies.push_back(*item);
  for (TPatristicDist& copy : copies) {
    // Tips at 0.1 and 0.3 below a child on a branch of 0.2 lie at 0.3 and 0.5 from this node.
    copy.Distance += BranchLength;
    Add(std::make_unique<TPatristicDist>(copy));
  }
}

void TPatristicDistances::Assign(const TPatristicDistances& Source) {
  if (&Source == this) return;
  // The items are pushed directly below, bypassing Add, so the mean is copied here.
  FAvgDist = Source.FAvgDist;
  FNodeIndex = Source.FNodeIndex;
  FItems.clear();
  for (const auto& item : Source.FItems) {
    FItems.push_back(std::make_unique<TPatristicDist>(*item));
  }
}

void TPatristicDistances::FreeAndClear() { FItems.clear(); }

}  // namespace zova
