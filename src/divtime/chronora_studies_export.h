#pragma once
// The studies workbook of one Chronora look-up: sheet "Studies" (the
// published studies behind the estimate), "Summary" (the estimate) and
// "Taxa" (the taxa the search was made with).

#include <functional>
#include <string>

#include "common/zova_consts.h"

namespace zova {

class TChronoraMap;
class TExcelWrite;

inline constexpr char ChronoraStudiesFileName[] = "chronora-studies";

// Fills Writer (made with its first sheet "Studies" and switched on).
void WriteChronoraStudies(const TChronoraMap& Map, TExcelWrite& Writer);

// Asks for the output kind and file (FileName holds the proposal and gets
// the choice); EXnone when cancelled. The application installs its output
// dialog; without one a save dialog offers the workbook formats.
using TStudiesOutputPrompt = std::function<TExportType(std::string& FileName)>;
void SetChronoraStudiesPrompt(TStudiesOutputPrompt Prompt);

// Asks, writes the workbook and, for a display kind, opens it. True when the
// chosen file exists afterwards; false when cancelled or not written.
bool ExportChronoraStudies(const TChronoraMap& Map);

}  // namespace zova
