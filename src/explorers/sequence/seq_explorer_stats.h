#pragma once
// The statistics output choice of the Sequence Data Explorer: the five
// "Display Results ..." actions (xlsx, xls, ods, CSV, text editor), one
// checked at a time, as the output kind the statistics commands offer first
// and as an export format. User-interface thread only.

#include <cstdint>
#include <string>

#include "common/zova_consts.h"

namespace zova {

class TD_InputSeqData;
class TSeqActionStates;
class TSeqExplorerCore;

// The display kind of the checked output action, looked at in the order
// xlsx, xls, ods, CSV, text; raises "Invalid export type" when none is checked.
TExportType GetSelectedStatsExportType(const TSeqActionStates& Actions);
// Checks the output action of a kind (a save kind checks its format's
// display action); raises "Application Error: Invalid export type" for
// kinds without one.
void SetSelectedStatsExportType(TSeqExplorerCore& Core, TExportType Kind);
// The export format of the checked output action; raises "Invalid export type" when none is checked.
TZovaExportFormat SelectedStatsZovaExportFormat(const TSeqActionStates& Actions);

// The statistics the explorer starts.
enum class TSeqStatistic : uint8_t {
  NucComposition,
  AminoComposition,
  CodonUsage,
  DirectionalPairs,
  UndirectionalPairs
};
// Why Data cannot give the statistic ("" when it can); Translated: the
// explorer shows a translation.
std::string StatisticDataRefusal(const TD_InputSeqData& Data, TSeqStatistic Statistic, bool Translated);
// The proposed output file: the data file's name without folder and
// extension, then "-Directional-Pair-Freqs.txt" and the like.
std::string StatisticFileName(const std::string& DataFileNameOnly, TSeqStatistic Statistic);

}  // namespace zova
