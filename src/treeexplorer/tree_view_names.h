#pragma once
// The names a Tree Explorer gives its analysis and its time trees: the
// method suffix that the main window appends to the window tray's hints, the
// descriptive analysis type and the likelihood flag that the caption
// templates read, the divizezo kinds of the window, and the rule that decides
// whether midpoint rooting starts switched on for a result.
//
// Pure functions of the analysis kind (or of the window's divizezo kinds);
// a window without a descriptor passes no kind (std::nullopt) and gets the
// empty text, "false" and "tttNone".

#include <cstdint>
#include <optional>
#include <string>

#include "common/analysis_kinds.h"
#include "common/enum_set.h"

namespace zova {

// The kinds of time tree a window can hold.
enum TDivizezoType : uint8_t {
  tttVelocronMain,
  tttVelocronLocal,
  tttStrictClocksMain,
  tttStrictClocksLocal,
  tttCustomChronora,
  tttNone
};
ZOVA_ENUM_COUNT(TDivizezoType, tttNone);
using TDiviZezoTypes = TEnumSet<TDivizezoType>;

// Why a Tree Explorer runs in the rooting-only mode of a wizard.
enum TRootTreeMode : uint8_t { rtDivizezo, rtGeneDups };

// " - NJ Tree", " - ML Tree", ... ("- MP Ancestral Seqs" has no leading
// blank); empty without a kind or for a kind that has no suffix.
std::string TreeViewMethodStr(std::optional<TDistTreeDlgOption> Kind);
// "Neighbor Joining", "Maximum Likelihood", ...; empty without a kind or for
// other kinds.
std::string TreeViewAnalysisType(std::optional<TDistTreeDlgOption> Kind);
// "true" for the likelihood kinds, else "false".
std::string TreeViewIsMLStr(std::optional<TDistTreeDlgOption> Kind);
// True for the likelihood kinds that IsMLStr names.
bool IsLikelihoodKind(TDistTreeDlgOption Kind);
// The first of tttStrictClocksMain, tttStrictClocksLocal, tttVelocronLocal,
// tttVelocronMain in Flags, by that precedence, else "tttNone".
std::string DivizezoTypeStr(const TDiviZezoTypes& Flags);
// The window holds a Velocron time tree (main or local).
inline bool HoldsVelocronTree(const TDiviZezoTypes& Flags) {
  return Flags.Contains(tttVelocronMain) || Flags.Contains(tttVelocronLocal);
}
// Whether midpoint rooting starts checked for a result of Kind: off for
// ancestral states, analyses of a given user tree, divergence times and gene
// duplications, on for everything else. A window without a descriptor leaves
// its check mark alone.
bool DecideRootOnMidpoint(TDistTreeDlgOption Kind);

}  // namespace zova
