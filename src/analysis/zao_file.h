#pragma once
// Analysis-options files (zao): an ini-style text that stores everything
// needed to run one analysis later without the options dialog. Sections, in
// this order: "ZOVAinfo" (the build line), "DataSettings" (data type, coding
// flag, symbols), "ProcessTypes" (process-type member names) and
// "AnalysisSettings" (option caption = value).
//
// Two writers: the options dialog's (GenerateZaoFile over the dialog's state,
// with padded keys and values) and the process pack's (TProcessPack::
// ToStringList, plain key=value). One reader fills a process pack from a file
// or from lines (workflows keep the text in a pack). The reader checks the
// whole text before it changes the pack: a failure raises an error naming the
// problem and leaves the pack as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "common/analysis_kinds.h"
#include "common/string_list.h"
#include "common/token_codes.h"
#include "common/zova_consts.h"

namespace zova {

class TAnalysisSetting;
class TProcessPack;

// What GenerateZaoFile reads of the options dialog.
struct TZaoDialogContent {
  TDistTreeDlgOption Kind = dtdoPairwiseDist;
  // The dialog's request; null writes an empty ProcessTypes section.
  const TProcessPack* ProcessPack = nullptr;
  // Every current row (they size the columns) and the rows shown, in grid order.
  std::vector<const TAnalysisSetting*> CurrentOptions;
  std::vector<const TAnalysisSetting*> CurrentEnabledOptions;
  // The main window's data type and coding flag.
  TSnTokenCode DataType = snNoToken;
  bool ContainsCodingNuc = false;
  // The data-settings page.
  std::string MissingBaseSymbol = "?";
  std::string IdenticalBaseSymbol = ".";
  std::string GapSymbol = "-";
  std::string LabelledSites = "All Sites";
  std::string LabelsToInclude;
  TIncludeCodonPos IncludeCodonPos;
  // The "Adaptive" choices of the subsampling rows.
  bool AdaptiveNumSamples = true;
  bool AdaptiveNumReplicates = true;
  bool AdaptivePercentSites = true;
  std::string SelectedGeneticCode;
  // "Give up after" and its hours field.
  bool HasTimeLimit = false;
  std::string MaxExecutionTimeText;
};

// The key column width: the longest row name plus 5, at least 10.
int32_t GetZaoFormatLen(const std::vector<const TAnalysisSetting*>& CurrentOptions);
// The file's lines as the options dialog writes them.
TStringList GenerateZaoFile(const TZaoDialogContent& Dialog);

// Adds the process types and settings of the lines to Pack. Raises "analysis
// settings strings are empty", "Could not find ..." for a missing section, or
// an error naming an unknown process type or too many process types.
// ContainsCodingNuc: the "containsCodingNuc" setting is "True" (any case).
bool ParseAnalysisPreferencesStrings(const TStringList& Strings, TProcessPack& Pack, bool& ContainsCodingNuc);
// The settings the lines give a pack, as name=value lines (analysis
// settings, then data settings, which win over a name they share); empty
// for text without those sections. Never raises.
TStringList ZaoSettingsOf(const TStringList& Strings);
// The same for a file; raises "Unable to open the specified zao file (<name>)".
bool ParseAnalysisPreferencesFile(const std::string& FileName, TProcessPack& Pack, bool& ContainsCodingNuc);
// The entries of one section as name=value lines (a repeated name keeps its
// last value).
TStringList ParseSectionFromAnalyisPreferencesFile(const std::string& FileName, const std::string& Section);
// Reads a "ver" value ("12261022-x86_64 Linux"); false with ErrorMsg set
// when the major version or the build number does not convert. Never raises.
bool ParseVersionInfo(const std::string& Version, int32_t& Major, int32_t& Build, std::string& Architecture,
                      std::string& OperatingSystem, std::string& ErrorMsg);

}  // namespace zova
