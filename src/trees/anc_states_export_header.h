#pragma once
// The row headings of an ancestral-state export: one element per node of the
// tree shown, element i for the node the tree-drawing control numbers i + 1
// (leaves first, the root last), with the node's number, its label (the
// taxon name of a leaf, "-" for an interior node) and the numbers of its two
// descendants as text ("-" for a leaf). The tree-drawing control fills one;
// the ancestral-state exporters read it. A plain value; no failures.

#include <cstdint>
#include <string>
#include <vector>

namespace zova {

struct TAncStatesExportHeaderElement {
  TAncStatesExportHeaderElement() = default;
  TAncStatesExportHeaderElement(int32_t ANodeId, std::string AChild1, std::string AChild2)
      : NodeId(ANodeId), Child2(std::move(AChild2)), Child1(std::move(AChild1)) {}
  int32_t NodeId = 0;
  std::string NodeLabel;
  std::string Child2;
  std::string Child1;
};

class TAncStatesExportHeader {
 public:
  // Count elements, element i with NodeId i and empty texts; none for a
  // count of 0 or less.
  explicit TAncStatesExportHeader(int32_t Count = 0);
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // No range check: the caller keeps Index below Count().
  TAncStatesExportHeaderElement& Items(int32_t Index) { return FItems[static_cast<size_t>(Index)]; }
  const TAncStatesExportHeaderElement& Items(int32_t Index) const { return FItems[static_cast<size_t>(Index)]; }
  // Every blank of every label becomes "_" (text and FASTA outputs want
  // labels without blanks); a second call changes nothing.
  void ReplaceSpacesInNodeLabels();

 private:
  std::vector<TAncStatesExportHeaderElement> FItems;
};

}  // namespace zova
