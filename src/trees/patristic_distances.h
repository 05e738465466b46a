#pragma once
// Patristic distances of one tree node: for every tip below the node, the
// path length from the node to that tip (TPatristicDist), kept in a list
// that owns its items (TPatristicDistances) together with the node's id and
// the mean path length. Trees build one list per node bottom-up: a node adds
// one item per tip child and, per internal child, the child's items lengthened
// by the child's branch (AddChildDists). Plain values; not thread-safe.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zova {

class TPatristicDist {
 public:
  TPatristicDist() = default;
  // Each setter assigns only when the value differs.
  void SetTaxon(const std::string& Value) {
    if (Taxon != Value) Taxon = Value;
  }
  void SetTipNodeId(int32_t Value) { TipNodeId = Value; }
  void SetInternalNodeId(int32_t Value) { InternalNodeId = Value; }
  void SetDistance(double Value) { Distance = Value; }
  void Assign(const TPatristicDist& Source) { *this = Source; }

  std::string Taxon;
  int32_t TipNodeId = -1;
  int32_t InternalNodeId = -1;
  double Distance = -1.0;  // from the internal node to the tip
};

class TPatristicDistances {
 public:
  TPatristicDistances() = default;
  TPatristicDistances(const TPatristicDistances&) = delete;
  TPatristicDistances& operator=(const TPatristicDistances&) = delete;

  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // The item at Index (0-based); an index outside the list raises std::out_of_range.
  TPatristicDist& GetPatristicDist(int32_t Index) const { return *FItems.at(static_cast<size_t>(Index)); }
  int32_t NodeIndex() const { return FNodeIndex; }
  double AvgDist() const { return FAvgDist; }

  // Takes Item, stamps it with this list's node and updates the mean; returns its position.
  int32_t Add(std::unique_ptr<TPatristicDist> Item);
  // Mean Distance of the items; 0 for an empty list.
  double CalcAvgDist() const;
  // Stores Value and stamps every item with it, when it differs.
  void SetNodeIndex(int32_t Value);
  // Adds a copy of every item of Child with its distance lengthened by BranchLength.
  void AddChildDists(const TPatristicDistances& Child, double BranchLength);
  // A deep copy of Source (node id, mean and items).
  void Assign(const TPatristicDistances& Source);
  void FreeAndClear();

 private:
  std::vector<std::unique_ptr<TPatristicDist>> FItems;
  int32_t FNodeIndex = -1;
  double FAvgDist = 0;
};

}  // namespace zova
