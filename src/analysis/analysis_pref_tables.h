#pragma once
// The fixed tables of the analysis-options dialog, as data: the pick lists
// by name, the indent level of each caption, the spin limits, the help
// contexts of the analysis kinds, the hints of the subsampling rows, the
// captions with an ellipsis panel, and the distance components chosen by a
// "Substitutions to Include" text. Everything here is a pure function of its
// arguments; nothing raises. The defaults of the rows depend on the dialog's
// state and live with it (TAnalysisPrefs::GetDefaultOptions).
//
// Pick-list texts are written as the dialog stores them: items in double
// quotes separated by commas, so an item that holds a comma stays one item.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/analysis_kinds.h"
#include "common/dist_type.h"

namespace zova {

// ---- Value texts and captions shared by the row groups ----
// The value of a section header row: twenty equals signs.
inline constexpr char HeaderRowValue[] = "====================";

// ---- Pick lists ----
// The items text of a named pick list ("YesNoPickList"); empty for a name
// that is not in the table (the taxon lists are built at run time).
std::string PickListItems(std::string_view PickListName);
// The items of "Initial Tree for ML" (the last item, "Use Topology Editor",
// is left out in the prototyper run mode).
std::string MLInitialTreesPickList(bool Prototyper);
// The items of "Tree to Use" of the kinds that may infer their own tree.
std::string TreeToUsePickList(bool Prototyper);

// ---- Indentation ----
// 0 for the section captions, 2 for the captions shown under a choice, 1 otherwise.
int32_t GetIndentLevelForName(std::string_view Caption);

// ---- Spin limits by caption ----
// What the limits depend on besides the caption.
struct TSpinLimitContext {
  int32_t NumSites = 0;         // sites of the active data (1000 in the prototyper run mode)
  bool Prototyper = false;
  int32_t Processors = 1;       // logical processors of the machine
  TDistTreeDlgOption Kind = dtdoPairwiseDist;
  std::string MPSearchMethod;   // the value of "MP Search Method", empty without the row
};
struct TSpinLimits {
  bool IsSpinRow = false;
  bool IsInteger = false;
  double Min = -9999999;
  double Max = 2147483647.0;
  double Increment = 1;
};
TSpinLimits SpinLimitsFor(std::string_view Caption, const TSpinLimitContext& Context);
// The kinds whose "Number of Threads" is capped at 8, and the hint that says so.
bool ThreadCountCappedAt8(TDistTreeDlgOption Kind);
inline constexpr char ThreadCapHint[] = "For this analysis, the maximum number of threads that can be used is 8.";

// ---- Help ----
// The help context of the dialog for an analysis kind (6010 for the kinds
// without a page of their own).
int32_t AnalysisPrefsHelpContext(TDistTreeDlgOption Kind);
// The id of the kind's own section ("ml-gamma-parameter") on the page its
// dialog's help opens; empty for the kinds whose dialog the program never
// shows (the page's top is then the place).
std::string AnalysisPrefsHelpSection(TDistTreeDlgOption Kind);
// The page of that section for the kinds whose help context (6010) opens a
// page about the main window instead ("Analysis_Preferences_Likelihood_Analyses.htm");
// empty for the kinds whose context's page is theirs.
std::string AnalysisPrefsHelpPage(TDistTreeDlgOption Kind);

// ---- Ellipsis panels ----
// Captions whose value cell has a "..." editor.
bool IsEllipsisRow(std::string_view Caption);
// The seven panels laid over value cells, in the dialog's order, and the
// caption of the row each belongs to.
enum class TEllipsisPanel : uint8_t {
  SelectCodonPos,
  SelectLabels,
  MaxExecutionTime,
  TransposeData,
  NumSamples,
  NumReplicates,
  PercentSites
};
inline constexpr int32_t EllipsisPanelCount = 7;
const char* GetCustomPanelRowName(TEllipsisPanel Panel);

// ---- Subsampling hints (H1 .. H23) ----
// The hint numbered N (1 .. 23); empty outside that range.
std::string SubsamplingHint(int32_t N);

// ---- "Substitutions to Include" texts ----
// The distance component a component text stands for; gdNone for any other text.
TDistType DistComponentForText(std::string_view Text);

}  // namespace zova
