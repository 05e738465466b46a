#pragma once
// Words, display names and member names of the analysis kinds
// (TDistTreeDlgOption) and process types (TProcessType), the data-type
// enumeration of analysis-options files, the fixed sets of process types that
// workflows use to connect steps, and the predicates over the analysis kind.
// Everything here is a pure function of its argument; nothing raises except
// where a comment says so.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/analysis_kinds.h"

namespace zova {

// Kind of data named by an analysis-options file or a workflow step.
enum dataTypeEnum : uint8_t { dtNucleotide, dtCodingNucleotide, dtProtein, dtDistance };
ZOVA_ENUM_COUNT(dataTypeEnum, dtDistance);

// ---- Words and display names ----

// The word used in default result file names ("distance_estimation", "NJ");
// empty for the members that have none (ppCalcBlens, ppOphrix, ...).
std::string ProcessTypeString(TProcessType t);
// "nucleotide", "coding", "protein", "distances".
std::string DataTypeEnumString(dataTypeEnum d);
// The display name of a kind ("NJ Phylogeny Reconstruction"); kinds without
// one give "MISSING OPERATION TYPE STRING".
std::string OperationTypeString(TDistTreeDlgOption k);

// ---- Member names, as files and dumps store them ----

// "ppDistEst"; empty for a value outside the enumeration.
std::string ProcessTypeName(TProcessType t);
// The member whose name equals Name exactly (IgnoreCase: without regard to
// letter case); false for any other text.
bool TryProcessTypeFromName(std::string_view Name, TProcessType& t, bool IgnoreCase = false);
// "dtdoMLTree"; empty for a value outside the enumeration.
std::string DistTreeDlgOptionName(TDistTreeDlgOption k);

// ---- Fixed sets of process types (workflow step connections) ----

TProcessTypesSet ProcessTypesThatRequireSequenceAlignment();
TProcessTypesSet ProcessTypesThatRequireATree();
TProcessTypesSet ProcessTypesThatRequireGroups();
TProcessTypesSet ProcessTypesThatUseDistanceMatrix();
TProcessTypesSet ProcessTypesThatUseCalibrations();
TProcessTypesSet ProcessTypesThatProduceSequenceAlignment();
TProcessTypesSet ProcessTypesThatProduceATree();
TProcessTypesSet ProcessTypesThatProduceADistanceMatrix();
TProcessTypesSet ProcessTypesThatProduceCalibrations();
TProcessTypesSet ProcessTypesThatProduceGroups();
TProcessTypesSet ProcessTypesThatProduceASpreadsheet();

// ---- Predicates over the analysis kind ----

// The group statistics of distances and diversity, and the Z-test over groups.
bool DoesOperationRequireGroups(TDistTreeDlgOption k);
// The fewest selected taxa the kind accepts: 4, 3 or 2.
int32_t MinNoOfTaxaNeededForAnalysis(TDistTreeDlgOption k);
// Row-group choices of the options dialog.
bool IsJustDistCompute(TDistTreeDlgOption k);
bool IsDistWithTreeCompute(TDistTreeDlgOption k);
bool IsDistSelectionCompute(TDistTreeDlgOption k);
bool IsMLCompute(TDistTreeDlgOption k);
bool IsDisparityCompute(TDistTreeDlgOption k);
bool IsMPCompute(TDistTreeDlgOption k);

}  // namespace zova
