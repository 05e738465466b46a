#pragma once
// The jobs that keep the per-site attributes of the active sequence data set
// current, and the attribute groups they work on. The jobs themselves are
// operations of TD_InputSeqData (site_attributes.cpp): attributes are never
// computed eagerly; a change adds jobs to the data set's pending set and
// whoever needs an attribute or a count runs UpdateSiteAttrArray first.

#include <cstdint>

#include "common/enum_set.h"
#include "common/zova_consts.h"

namespace zova {

// Stored in one byte; the order is binding.
enum TToDoSvType : uint8_t {
  svUpdateCodonSiteType,  // codon-position types
  svUpdateNucVar,         // nucleotide variability
  svUpdateAminoVar,       // amino-acid variability
  svUpdateBasicCounts,    // used-site counts and the summary members of used sites
  svUpdateDegeneracy,     // 0-, 2- and 4-fold degeneracy
  svUpdateCodonStarts,    // the three codon-position lists
  svUpdateAASeq,          // translated buffers
  svUpdateSpecial         // coverage and CpG sites
};
ZOVA_ENUM_COUNT(TToDoSvType, svUpdateSpecial);
using TToJobsPending = TEnumSet<TToDoSvType, 1>;

// Attribute groups.
inline constexpr TSiteAttr CodonPositionAttrs{zov0thBase, zov1stBase, zov2ndBase, zov3rdBase};
inline constexpr TSiteAttr NucClassAttrs{zovNucConst, zovNucGap,        zovNucMissing,
                                         zovNucVar,   zovNucParsimInfo, zovNucSingleton};
inline constexpr TSiteAttr AminoClassAttrs{zovAminoConst,     zovAminoVar, zovAminoParsimInfo,
                                           zovAminoSingleton, zovAminoGap, zovAminoMissing};
inline constexpr TSiteAttr SummaryClassAttrs{zovGap, zovMissing, zovConst, zovVar, zovParsimInfo, zovSingleton};
inline constexpr TSiteAttr FoldAttrs{zov0Fold, zov2Fold, zov4Fold};
inline constexpr TSiteAttr CodFoldAttrs{zovCod0Fold, zovCod2Fold, zovCod4Fold};
// The counts that compute-all makes current.
inline constexpr TSiteAttr ComputeAllAttrs{zovConst, zovVar, zovParsimInfo, zovSingleton, zov0Fold, zov2Fold, zov4Fold};

}  // namespace zova
