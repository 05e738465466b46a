#pragma once
// Patristic distances kept per tree node (filled by the distance analyses).

#include <cstdint>
#include <vector>

namespace zova {

class TPatristicDistances {
 public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  void Add(double Distance) { FItems.push_back(Distance); }
  double Get(int32_t i) const { return FItems.at(static_cast<size_t>(i)); }
  void Clear() { FItems.clear(); }
  void Assign(const TPatristicDistances& Source) { FItems = Source.FItems; }
  const std::vector<double>& Items() const { return FItems; }

 private:
  std::vector<double> FItems;
};

}  // namespace zova
