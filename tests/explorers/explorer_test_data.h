/*
 * Turns a short list of taxon specs into the TAllOtuInfo that a data set takes over, with Ids
 * following list order.
 */
#pragma once
// Taxon lists for the explorer tests: names with optional groups and used flags.

#include <memory>
#include <string>
#include <vector>

#include "data/otu_info.h"

namespace zova::test {

struct TTaxonSpec {
  std::string Name;
  std::string Group;
  bool Used = true;
};

inline std::unique_ptr<TAllOtuInfo> MakeOtuInfos(const std::vector<TTaxonSpec>& Taxa) {
  auto infos = std::make_unique<TAllOtuInfo>();
  infos->SetNoOfOtus(static_cast<int32_t>(Taxa.size()));
  for (size_t i = 0; i < Taxa.size(); ++i) {
    auto otu = std::make_unique<TOtuInfo>();
    otu->Id = static_cast<int32_t>(i);
    otu->SetName(Taxa[i].Name);
    otu->SetGpName(Taxa[i].Group);
    otu->IsUsed = Taxa[i].Used;
    // The match is exact and case-sensitive: a group called "Outgroup" would not count.
    otu->IsOutgroupMember = Taxa[i].Group == "outgroup";
    infos->SetOtuInfo(static_cast<int32_t>(i), std::move(otu));
  }
  // Cleared last, so the list starts unmodified whatever the setters did.
  infos->IsDirty = false;
  return infos;
}

}  // namespace zova::test
