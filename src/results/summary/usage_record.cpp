/*
 * Builds JSON usage records, either from a finished analysis summary or from a simple command with
 * its settings. ActiveDataFacts takes a snapshot of the open data sets, and both builders work
 * from such facts instead of reading the data sets themselves. The ordered JSON type keeps keys in
 * the order of insertion, so the order of the statements is the order in the output. Both builders
 * end in Dump.
 */
#include "results/summary/usage_record.h"

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "common/environment_info.h"
#include "common/errors.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "data/otu_info.h"
#include "results/summary/analysis_summary.h"

namespace zova {

namespace {

using TJson = nlohmann::ordered_json;

// Decides whether the sequence facts apply to a record.
bool IsSeqType(TSnTokenCode T) { return T == snNucleotide || T == snCoding || T == snProtein; }

// In this format "nn" stands for minutes, since "mm" is taken by the month.
std::string TimeText(TDateTime T) { return FormatDateTime("yyyy-mm-dd hh:nn:ss", T); }

// Pretty output indents with one tab per level, and the other form is a single line. The replace
// handler substitutes invalid UTF-8 bytes, where the library's default would throw on such a name
// or value.
std::string Dump(const TJson& J, bool Pretty) {
  return Pretty ? J.dump(1, '\t', false, nlohmann::json::error_handler_t::replace)
                : J.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Both data sets are examined independently. Fields of a set that is not open keep their defaults,
// so the Has flags must be checked before zeros are read as counts.
TUsageDataFacts ActiveDataFacts() {
  TUsageDataFacts f;
  if (D_InputSeqData) {
    f.HasSeqData = true;
    f.SeqTaxa = D_InputSeqData->GetNoOfTaxa();
    f.SeqSites = D_InputSeqData->GetNoOfSites();
    f.SeqGroups = D_InputSeqData->CountNoOfGps();
    f.SeqDomains = D_InputSeqData->GetNoOfDomains();
    f.CodeTable = D_InputSeqData->GetCodeName();
  }
  if (D_InputDistData) {
    f.HasDistData = true;
    f.DistTaxa = D_InputDistData->GetNoOfTaxa();
    if (const TAllOtuInfo* infos = D_InputDistData->GetOtuInfos()) f.DistGroups = infos->GetNoOfSelGroups();
  }
  return f;
}

// Recognises values that name a file so that they stay out of the record. The text tests come
// first and the disk is asked last: "n/a" holds a slash but counts as a path only if such a file
// exists.
bool OptionValueIsPath(const std::string& Value) {
  const std::string v = Trim(Value);
  if (v.empty()) return false;
  if (v[0] == '/' || v[0] == '~' || v[0] == '\\') return true;
  // Accepts a drive letter, a colon and a slash of either kind, so "C:/x" is a path and "C:" alone
  // is not.
  if (v.size() > 2 && std::isalpha(static_cast<unsigned char>(v[0])) && v[1] == ':' && (v[2] == '\\' || v[2] == '/'))
    return true;
  // An empty HOME has to be excluded, because an empty text is found in every value.
  if (const char* home = std::getenv("HOME"); home && *home && v.find(home) != std::string::npos) return true;
  // With an error code the existence check reports failure as false instead of throwing.
  std::error_code ec;
  return v.find_first_of("/\\") != std::string::npos && std::filesystem::exists(v, ec);
}

std::string GetUsageDataAsJsonString(TAnalysisSummary& Summary, bool Pretty, const TUsageDataFacts& Facts) {
  TJson record;
  record["[Technical Info]"] = GetTechnicalInfoJSON();

  TJson general;
  general["Data Type"] = Summary.GetDataType();
  // The facts describe the data open now, so they are used only if the summary's type matches them
  // and its data did not come from outside.
  if (IsSeqType(Summary.DataType) && Facts.HasSeqData && !Summary.DataSourceIsExternal) {
    if (Facts.SeqGroups > 0) general["No. of Groups"] = Facts.SeqGroups;
    // A single domain is not worth a row, so the count starts at 2.
    if (Facts.SeqDomains > 1) general["No. of Domains"] = Facts.SeqDomains;
    if (!Facts.CodeTable.empty()) general["Code Table"] = Facts.CodeTable;
  } else if (Summary.DataType == snDistance && Facts.HasDistData && Facts.DistGroups > 0) {
    general["No. of Groups"] = Facts.DistGroups;
  }
  general["No. of Taxa"] = Summary.NumTaxa;
  if (Summary.NumSites > 0) general["No. of Sites"] = Summary.NumSites;
  record["[General Info]"] = general;

  TJson settings;
  settings["Analysis"] = Summary.AnalysisName.empty() ? std::string("NOT DEFINED") : Summary.AnalysisName;
  for (int32_t i = 0; i < Summary.OptionStrings.Count(); ++i) {
    const std::string name = Trim(Summary.OptionStrings.Names(i));
    const std::string value = Trim(Summary.OptionStrings.ValueFromIndex(i));
    // These names are skipped because the first two refer to files and "Analysis" has already been
    // written above.
    if (name.empty() || name == "User Tree File" || name == "Initial Tree File" || name == "Analysis") continue;
    // The first setting of a name wins and later ones are dropped silently, unlike in
    // GetSimpleCommandUsageJson, which raises an error.
    if (value == "Divider:Background" || settings.contains(name) || OptionValueIsPath(value)) continue;
    settings[name] = value;
  }
  record["[Analysis Settings]"] = settings;

  TJson stats;
  try {
    // Compares whole days only and, if the end time was never set, stores the current time in the
    // caller's summary.
    if (static_cast<int64_t>(Summary.EndTime) == static_cast<int64_t>(MinDateTime)) Summary.EndTime = Now();
    stats["Start Time"] = TimeText(Summary.StartTime);
    stats["End Time"] = TimeText(Summary.EndTime);
    // An end before the start, as after a clock change, counts as 0 seconds.
    const double seconds = std::max(0.0, (Summary.EndTime - Summary.StartTime) * 86400.0);
    stats["Execution Time (seconds)"] = FormatFloatN(seconds, 4);
  } catch (const std::exception&) {
    // The record goes with what the block holds.
  }
  record["[Analysis Statistics]"] = stats;
  return Dump(record, Pretty);
}

std::string GetSimpleCommandUsageJson(const std::string& Command, TSnTokenCode DataType,
                                      const std::vector<std::string>& Settings, const TUsageDataFacts& Facts) {
  TJson general;
  general["Data Type"] = GetDataTypeString(DataType);
  if (IsSeqType(DataType)) {
    // The counts below come from the facts, so a record without them would report zeros.
    if (!Facts.HasSeqData) throw EZovaError("Developer error - invalid data type (sequence data)");
    general["No. of Taxa"] = Facts.SeqTaxa;
    general["No. of Sites"] = Facts.SeqSites;
  } else if (DataType == snDistance) {
    if (!Facts.HasDistData) throw EZovaError("Developer error - invalid data type (distance data)");
    general["No. of Taxa"] = Facts.DistTaxa;
  } else {
    throw EZovaError("invalid data type specified for simple command: " + GetDataTypeString(DataType));
  }
  TJson settings;
  settings["Analysis"] = Command;
  for (const std::string& line : Settings) {
    // Cuts at the first equals sign, so "a=b=c" gives the name "a" and the value "b=c". A line
    // without one becomes a name with an empty value.
    const size_t eq = line.find('=');
    const std::string name = eq == std::string::npos ? line : line.substr(0, eq);
    // "Analysis" is already taken by the command, so a setting of that name raises an error as
    // well.
    if (settings.contains(name)) throw EZovaError("duplicate setting in usage record: " + name);
    settings[name] = eq == std::string::npos ? std::string() : line.substr(eq + 1);
  }
  TJson record;
  record["[Technical Info]"] = GetTechnicalInfoJSON();
  record["[General Info]"] = general;
  record["[Analysis Settings]"] = settings;
  return Dump(record, false);
}

}  // namespace zova
