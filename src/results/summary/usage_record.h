#pragma once
// The opt-in usage record: a JSON object built from an analysis summary, or
// for a command that runs no analysis thread from its name and settings.
// Members in order: "[Technical Info]", "[General Info]", "[Analysis
// Settings]" and, for a summary, "[Analysis Statistics]". Counts are JSON
// numbers, every other value a string.
//
// The record never names the user's files: the options "User Tree File",
// "Initial Tree File" and any option whose value is a path (an absolute or
// home-relative path, or the name of an existing file) are left out, so a
// folder name (often the user's name) never leaves the machine.
//
// Built on the user-interface thread; the caller decides whether to send it.

#include <string>
#include <vector>

#include "common/token_codes.h"

namespace zova {

class TAnalysisSummary;

// What the record takes from the active data sets; ActiveDataFacts() reads
// them from D_InputSeqData and D_InputDistData.
struct TUsageDataFacts {
  bool HasSeqData = false;
  int32_t SeqTaxa = 0, SeqSites = 0, SeqGroups = 0, SeqDomains = 0;
  std::string CodeTable;
  bool HasDistData = false;
  int32_t DistTaxa = 0, DistGroups = 0;
};
TUsageDataFacts ActiveDataFacts();

// Whether an option value names a file or folder of the user.
bool OptionValueIsPath(const std::string& Value);

// The record of a summary; Pretty: tab-indented, else one line. Sets the
// summary's end time to now when it was never set.
std::string GetUsageDataAsJsonString(TAnalysisSummary& Summary, bool Pretty,
                                     const TUsageDataFacts& Facts = ActiveDataFacts());
// The record of a simple command; Settings are "name=value" lines. Raises
// for a data type without its data set, or another data type.
std::string GetSimpleCommandUsageJson(const std::string& Command, TSnTokenCode DataType,
                                      const std::vector<std::string>& Settings,
                                      const TUsageDataFacts& Facts = ActiveDataFacts());

}  // namespace zova
