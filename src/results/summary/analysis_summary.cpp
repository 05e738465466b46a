/*
 * Gathers the facts of one analysis run and renders them as lines of text for a file or an
 * information panel, and as named properties. The constructor stamps the start time and picks a
 * data type, the Add methods then fill string lists, and the rendering methods read these lists
 * without changing the object. Lists held by pointer start as null, and a null list means that its
 * lines are left out. WriteToFile stamps a new end time before it renders, so the execution time
 * reaches up to the write. One mutex guards the data type provider, which all summaries share; the
 * summaries themselves hold no lock.
 */
#include "results/summary/analysis_summary.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "analysis/analysis_info.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/number_format.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "common/version.h"
#include "common/zova_switches.h"
#include "common/zova_thread.h"
#include "data/input_dist_data.h"
#include "data/input_seq_data.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

constexpr int32_t SummaryNameWidth = 40;
constexpr char RuleLine[] = "; ****************************************************************************";
// The suggested citation of this release; the product cites itself.
constexpr char CitationAuthors[] = "The ZOVA developers";
constexpr char CitationTitle[] = "ZOVA 12: Evolutionary Genetics Workbench, release 12.1.3";
constexpr char CitationJournal[] = "Software release";
constexpr char CitationLink[] = "(distributed with the program)";

// Guards the function object returned by ActiveDataTypeProvider. Every access must hold it,
// because the accessor hands out a plain reference and locks nothing itself.
std::mutex ProviderLock;
// The function object lives in a local static, so it is constructed at first use and can be set
// from another file's static initialiser, whatever the order of initialisation. It is empty until
// a provider is installed.
TActiveDataTypeFunc& ActiveDataTypeProvider() {
  static TActiveDataTypeFunc f;
  return f;
}

// UpdateCalculatedValueName finds the value of a stored line by searching for the equals sign
// written here, so the two must change together.
std::string SummaryLine(const std::string& Name, const std::string& Value) {
  return MakePrettyString(Name, SummaryNameWidth) + "= " + Value;
}

std::string TabLine(const std::string& Name, const std::string& Value) { return "\t" + SummaryLine(Name, Value); }

// Right-aligns the count in at least 8 characters so that the numbers of several rows line up: 12
// gets six blanks in front. A longer number is not cut, it only sticks out.
std::string CountText(int64_t Value) { return fmt::format("{:>8}", FormatFloatN(static_cast<long double>(Value), 0)); }

// The hyphenated words of method names that never separate a name from its value.
bool HasHyphenatedMethodWord(const std::string& Option) {
  // This test respects letter case, unlike the list below, which is searched in a lower-cased copy
  // of the option.
  if (Option.find("Neighbor-joining") != std::string::npos) return true;
  // Entries must be written in lower case, since one with a capital letter could never be found in
  // the lower-cased text. A method name with a hyphen that is not covered here makes
  // AddOptionString split the option at that hyphen.
  static constexpr const char* Words[] = {"non-coding",      "sub-sample", "tamura-nei", "tree-bisection-reconnection",
                                          "subtree-pruning", "min-mini",   "max-mini",   "user-defined"};
  const std::string lower = LowerCase(Option);
  for (const char* w : Words)
    if (lower.find(w) != std::string::npos) return true;
  return false;
}

std::string ExecutionSeconds(TDateTime Start, TDateTime End) {
  return FormatDoubleSafe(std::fabs(End - Start) * 86400.0, 3, 8) + " (seconds)";
}

// Relies on the build date text beginning with a four-digit year.
std::string YearOfRelease() { return std::string(ZovaBuildDate).substr(0, 4); }

// Shared by the text file and the information panel. The leading tab of its rows stays in the file
// and is stripped by StringsForInfoBox at the end.
void AddApplicationInfo(TStringList& List) {
  List.Add(TabLine("Version", VER_ZOVA_MAJOR_CHAR() + VER_ZOVA_MINOR_STR()));
  List.Add(TabLine("Build", VER_ZOVA_BUILD()));
  List.Add(TabLine("User Interface", USER_INTERFACE()));
  List.Add(TabLine("Operating System", OPERATING_SYSTEM()));
}

}  // namespace

// The texts are more than display: StringsForInfoBox compares the result with "unknown" to hide
// the row, and the usage record stores them under its data type key. A changed text has to be
// followed up in both places.
std::string GetDataTypeString(TSnTokenCode DataType) {
  switch (DataType) {
    case snNucleotide:
      return "nucleotide (non-coding)";
    case snCoding:
      return "nucleotide (coding)";
    case snProtein:
      return "amino acid";
    case snDistance:
      return "distance matrix";
    case snTree:
      return "Newick tree";
    default:
      return "unknown";
  }
}

// Replaces any earlier provider. An empty function uninstalls it, and new summaries then start
// without a provider's answer.
void SetActiveDataTypeProvider(TActiveDataTypeFunc Provider) {
  std::lock_guard guard(ProviderLock);
  ActiveDataTypeProvider() = std::move(Provider);
}

// Asks the provider first and lets the open data sets override its answer, sequence data before
// distance data. With neither a provider nor open data, the type keeps its default of snNoToken.
TAnalysisSummary::TAnalysisSummary() : StartTime(Now()) {
  {
    std::lock_guard guard(ProviderLock);
    // The provider runs while the lock is held. It must not install another provider or create a
    // summary, because a std::mutex cannot be locked twice by the same thread.
    if (ActiveDataTypeProvider()) DataType = ActiveDataTypeProvider()();
  }
  if (D_InputSeqData) {
    // Amino acid data is tested first, so the coding flag matters only for data that is not amino
    // acid.
    if (D_InputSeqData->GetIsAmino())
      DataType = snProtein;
    else if (D_InputSeqData->GetIsCoding())
      DataType = snCoding;
    else
      DataType = snNucleotide;
  } else if (D_InputDistData) {
    DataType = snDistance;
  }
}

// A taxa count of 1 or more that was set earlier is kept, while the site count is taken from Info
// on every call. OrigNumSites is preferred, and NoOfSites serves when it is below 1.
void TAnalysisSummary::AddAnalysisInfo(const TAnalysisInfo* Info) {
  if (!Info) return;
  EndTime = Now();
  if (NumTaxa < 1) NumTaxa = Info->NoOfTaxa();
  NumSites = Info->OrigNumSites() >= 1 ? Info->OrigNumSites() : Info->NoOfSites;
  const TTreeList* trees = Info->MyOriTreeList.get();
  // Without a tree the branch length sum keeps its initial -1, and the output methods leave its
  // row out because they print only sums above zero.
  if (!trees || trees->NoOfTrees() < 1) return;
  // A subsampling run takes the last tree of the list, for example index 2 of 3; other runs take
  // index 0. The early return above guarantees at least one tree, so the index cannot become -1.
  const TTreeData* tree = trees->Items(Info->IsSubsampling ? trees->NoOfTrees() - 1 : 0);
  const TDistTreeDlgOption kind = Info->InitialUsrOperation;
  // Trees of these three analyses are left out even when they carry branch lengths, so the sum
  // stays as it was.
  if (tree && tree->isBLen() && kind != dtdoMLPruvex && kind != dtdoLbsGamma && kind != dtdoLbsTsTvBias)
    SumOfBranchLengths = tree->GetSBL();
}

// Chooses one separator for the whole text, cuts the text there and stores it only if two
// non-blank pieces remain. "Gaps - Pairwise" is cut at the hyphen, while "Method=Neighbor-joining"
// holds a method word and is cut at the equals sign.
void TAnalysisSummary::AddOptionString(const std::string& Option) {
  const char separator = Option.find('-') != std::string::npos && !HasHyphenatedMethodWord(Option) ? '-' : '=';
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t at = Option.find(separator, start);
    const std::string piece = Option.substr(start, at == std::string::npos ? std::string::npos : at - start);
    // Blank pieces do not count. "Name=" leaves one piece and is ignored, "a==b" leaves two and is
    // stored as "a=b", and "a=b=c" leaves three and is ignored.
    if (!Trim(piece).empty()) pieces.push_back(piece);
    if (at == std::string::npos) break;
    start = at + 1;
  }
  // The pieces keep their outer blanks here, so whoever reads OptionStrings has to trim both name
  // and value, as the two rendering methods and the usage record do.
  if (pieces.size() == 2) OptionStrings.Add(pieces[0] + "=" + pieces[1]);
}

// The position is valid in both CalculatedValueKeys and CalculatedValues, because the two lists
// run in parallel. It is -1 when the name is not recorded.
int32_t TAnalysisSummary::CalculatedValueIndex(const std::string& Name) const {
  return CalculatedValueKeys.IndexOf(Name);
}

// Searches by the raw name but displays the name after PutBackDisallowedChars. Callers must
// therefore use the same raw name for later updates and removals, not the text shown in the line.
void TAnalysisSummary::AddCalculatedValue(const std::string& Name, const std::string& Value) {
  const std::string line = SummaryLine(PutBackDisallowedChars(Name), Value);
  const int32_t at = CalculatedValueIndex(Name);
  if (at >= 0) {
    // Replacing in place keeps the row at its position and leaves the key at the same index.
    CalculatedValues.Put(at, line);
  } else {
    CalculatedValues.Add(line);
    CalculatedValueKeys.Add(Name);
  }
}

bool TAnalysisSummary::RemoveCalculatedValue(const std::string& Name) {
  const int32_t at = CalculatedValueIndex(Name);
  if (at < 0) return false;
  // Both lists must lose the same index. Otherwise every later key would point at the line of
  // another value.
  CalculatedValues.Delete(at);
  CalculatedValueKeys.Delete(at);
  return true;
}

// Rebuilds the line from the new name and the text after the first equals sign. Since the key does
// not change, look-ups still need OldName, and a later AddCalculatedValue with OldName brings the
// old display name back.
bool TAnalysisSummary::UpdateCalculatedValueName(const std::string& OldName, const std::string& NewName) {
  const int32_t at = CalculatedValueIndex(OldName);
  if (at < 0) return false;
  const std::string& old = CalculatedValues[at];
  const size_t eq = old.find('=');
  // Copied into a string of its own before Put replaces the line that it was cut from.
  const std::string value = eq == std::string::npos ? std::string() : old.substr(eq + 1);
  CalculatedValues.Put(at, MakePrettyString(PutBackDisallowedChars(NewName), SummaryNameWidth) + "= " + value);
  return true;
}

// Creates the list at the first call, so null means that the analysis supplied no parsimony lines.
// The tab in front is added on output by AddResultLines.
void TAnalysisSummary::AddParsimonyInfoString(const std::string& Name, const std::string& Value) {
  if (!ParsimonyInfo) ParsimonyInfo = std::make_unique<TStringList>();
  ParsimonyInfo->Add(SummaryLine(Name, Value));
}

void TAnalysisSummary::AddCaptionStrings(const TStringList& Lines) {
  // The heading is tied to the creation of the list, so later calls append below it without
  // repeating it. A first call with no lines still produces the heading.
  if (!CaptionStrings) {
    CaptionStrings = std::make_unique<TStringList>();
    CaptionStrings->Add("; Note: The caption below pertains to the results generated for this analysis.");
    CaptionStrings->Add(";");
    CaptionStrings->Add("; Caption:");
    CaptionStrings->Add(";");
  }
  // The semicolon marks each caption line as a comment, in the same style as the header lines.
  for (int32_t i = 0; i < Lines.Count(); ++i) CaptionStrings->Add("; " + Lines[i]);
}

void TAnalysisSummary::AddMessage(const std::string& Text) {
  if (!Messages) Messages = std::make_unique<TStringList>();
  // Dropping repeats lets a caller report the same condition many times, for instance from a loop,
  // and still leave one line in the output.
  if (Messages->IndexOf(Text) < 0) Messages->Add(Text);
}

TStringList TAnalysisSummary::GetHeader() const {
  TStringList h;
  h.Add(";   " + VER_ZOVA_MAJOR() + " (Evolutionary Genetics Workbench)");
  h.Add(";");
  h.Add(";   Suggested Citation for " + VER_ZOVA_MAJOR() + ":");
  h.Add(";");
  h.Add(std::string(";   ") + CitationAuthors);
  h.Add(std::string(";   ") + CitationTitle);
  h.Add(fmt::format(";   {} ({}) {}", CitationJournal, YearOfRelease(), CitationLink));
  return h;
}

// Writes the time and memory rows for both renderings. A failure in the first block returns at
// once, so the rows already added stay and the memory estimate is skipped.
void TAnalysisSummary::AddStatisticsLines(TStringList& List, bool InfoBox) const {
  // Clock and memory queries or number formatting may fail; the block then
  // ends where it failed and the rest of the summary follows.
  try {
    List.Add(TabLine("Start Time", DateTimeToStr(StartTime)));
    List.Add(TabLine("End Time", DateTimeToStr(EndTime)));
    List.Add(TabLine("Execution Time", ExecutionSeconds(StartTime, EndTime)));
    List.Add(TabLine("Peak Memory Used(Working Set)", FormatDoubleSafe(GetPeakWorkingSetSizeMB(), 3, 8) + " (MB)"));
    (void)InfoBox;
  } catch (const std::exception&) {
    return;
  }
  // The estimate starts at -1, which means that none was made. It is held in bytes and shown in
  // megabytes: 52428800 becomes 50.
  if (IsDeveloper && EstimatedMemUsage > 0) {
    try {
      List.Add(TabLine("Memory Required for ML",
                       FormatDoubleSafe(static_cast<double>(EstimatedMemUsage) / 1024.0 / 1024.0, 3, 8) + " (MB)"));
    } catch (const std::exception&) {
    }
  }
}

// The "Without Clock" heading is written only along with a clock list, because it serves to tell
// the two models apart. A ModelInfoList on its own appears without any heading.
void TAnalysisSummary::AddResultLines(TStringList& List) const {
  if (ModelInfoListWithClock) {
    List.Add("Model Information (*** With Clock ***)");
    for (int32_t i = 0; i < ModelInfoListWithClock->Count(); ++i) List.Add("\t" + (*ModelInfoListWithClock)[i]);
    List.Add("Model Information (*** Without Clock ***)");
  }
  if (ModelInfoList)
    for (int32_t i = 0; i < ModelInfoList->Count(); ++i) List.Add("\t" + (*ModelInfoList)[i]);
  if (ParsimonyInfo)
    for (int32_t i = 0; i < ParsimonyInfo->Count(); ++i) List.Add("\t" + (*ParsimonyInfo)[i]);
}

// Starts from the citation header and appends the sections in a fixed order. If there are
// messages, a notice near the top points to their text at the very end, so both blocks depend on
// the same test.
TStringList TAnalysisSummary::ToStringList() const {
  TStringList l = GetHeader();
  if (Messages) {
    l.Add("\n");
    l.Add(RuleLine);
    l.Add(";        Please see the important message(s) at the bottom of this file ");
    l.Add(RuleLine);
  }
  l.Add("\n[Application Info]\n");
  AddApplicationInfo(l);
  l.Add("\n[General Info]\n");
  l.Add(TabLine("Data Type", GetDataType()));
  l.Add(TabLine("No. of Taxa", CountText(NumTaxa)));
  if (NumSites > 0) l.Add(TabLine("No. of Sites", CountText(NumSites)));
  l.Add(TabLine("Data File", DataFileName));
  if (!OptionStrings.IsEmpty()) {
    l.Add("\n[Analysis Settings]\n");
    for (int32_t i = 0; i < OptionStrings.Count(); ++i) {
      const std::string name = Trim(OptionStrings.Names(i));
      const std::string value = Trim(OptionStrings.ValueFromIndex(i));
      // An option with this value is a group title rather than a setting, so only its name is
      // printed, without an equals sign.
      if (value == "Divider:Background")
        l.Add("\t" + MakePrettyString(name, SummaryNameWidth));
      else
        l.Add(TabLine(name, value));
    }
  }
  l.Add("\n[Analysis Statistics]\n");
  AddStatisticsLines(l, false);
  for (int32_t i = 0; i < CalculatedValues.Count(); ++i) l.Add("\t" + CalculatedValues[i]);
  // Covers both the initial -1 and a sum of zero; neither is printed.
  if (SumOfBranchLengths > 0) l.Add(TabLine("Sum of branch lengths", FormatDoubleSafe(SumOfBranchLengths, 3, 8)));
  AddResultLines(l);
  if (CaptionStrings) {
    l.Add("\n");
    l.AddStrings(*CaptionStrings);
  }
  if (Messages) {
    l.Add("\n");
    l.Add(RuleLine);
    l.Add(";                 Please note the following important messages:");
    l.Add(RuleLine);
    for (int32_t i = 0; i < Messages->Count(); ++i) l.Add(";\t" + (*Messages)[i]);
  }
  return l;
}

// Builds similar content to ToStringList, but with plain section titles, without the citation,
// captions or messages, and with the calculated values after the model lines. Rows that would be
// empty or unknown are mostly left out.
TStringList TAnalysisSummary::StringsForInfoBox() const {
  TStringList l;
  l.Add("Application Information");
  AddApplicationInfo(l);
  l.Add("Data Information");
  if (GetDataType() != "unknown") l.Add(TabLine("Data Type", GetDataType()));
  l.Add(TabLine("No. of Taxa", CountText(NumTaxa)));
  if (NumSites > 0) l.Add(TabLine("No. of Sites", CountText(NumSites)));
  if (NumSitePatterns > 0) l.Add(TabLine("No. of Site Patterns", CountText(NumSitePatterns)));
  if (!DataFileName.empty()) l.Add(TabLine("Data File", DataFileName));
  if (!OptionStrings.IsEmpty()) {
    l.Add("Analysis Settings");
    for (int32_t i = 0; i < OptionStrings.Count(); ++i)
      l.Add(SummaryLine(Trim(OptionStrings.Names(i)), Trim(OptionStrings.ValueFromIndex(i))));
  }
  l.Add("Analysis Statistics");
  // The end time equals MinDateTime until something sets it. Before that a duration would be
  // meaningless, so only the developer's memory estimate can appear.
  if (EndTime != MinDateTime) {
    AddStatisticsLines(l, true);
  } else if (IsDeveloper && EstimatedMemUsage > 0) {
    l.Add(TabLine("Memory Required for ML",
                  FormatDoubleSafe(static_cast<double>(EstimatedMemUsage) / 1024.0 / 1024.0, 3, 8) + " (MB)"));
  }
  if (SumOfBranchLengths > 0) l.Add(TabLine("Sum of branch lengths", FormatDoubleSafe(SumOfBranchLengths, 3, 8)));
  AddResultLines(l);
  for (int32_t i = 0; i < CalculatedValues.Count(); ++i) l.Add(CalculatedValues[i]);
  // Strips the tabs and blanks that the shared helpers put around rows. In a tab followed by "ab"
  // and a blank, first is 1 and last is 2, so two characters are kept. A line of blanks only
  // becomes empty instead of being dropped.
  TStringList trimmed;
  for (int32_t i = 0; i < l.Count(); ++i) {
    const std::string& s = l[i];
    const size_t first = s.find_first_not_of(" \t");
    const size_t last = s.find_last_not_of(" \t");
    trimmed.Add(first == std::string::npos ? std::string() : s.substr(first, last - first + 1));
  }
  return trimmed;
}

// Replaces an end time set earlier, for example by AddAnalysisInfo. With verbose output off and no
// messages, the file is not touched.
void TAnalysisSummary::WriteToFile(const std::string& FileName, bool /*Unused*/) {
  EndTime = Now();
  if (RunVerbose) {
    ToStringList().SaveToFile(FileName);
  } else if (Messages && Messages->Count() > 0) {
    TStringList out;
    out.Add("ZOVA produced the following important messages");
    for (int32_t i = 0; i < Messages->Count(); ++i) out.Add(fmt::format("{}. {}", i + 1, (*Messages)[i]));
    out.SaveToFile(FileName);
  }
}

bool TAnalysisSummary::DebugCalculatedValuesFileDump(const std::string& FileName) const {
  WriteFileReplacing(FileName, [&](std::ostream& out) {
    // Only the rows present in both lists are written, so a mismatch cannot read past the shorter
    // one. The length check comes after the writing, which leaves the file on disk for inspection
    // when the error is raised.
    const int32_t n = std::min(CalculatedValueKeys.Count(), CalculatedValues.Count());
    for (int32_t i = 0; i < n; ++i)
      out << CalculatedValueKeys[i].substr(0, SummaryNameWidth) << ": " << CalculatedValues[i] << "\n";
  });
  if (CalculatedValueKeys.Count() != CalculatedValues.Count())
    throw EZovaError(fmt::format("calculated values not updated properly. Got {} keys but {} values",
                                 CalculatedValueKeys.Count(), CalculatedValues.Count()));
  return std::filesystem::exists(FileName);
}

// ---- Published properties ----

namespace {

// A null list is published as empty text, so a reader cannot tell it from a list without lines.
TPublishedValue ListText(const TStringList* List) {
  return TPublishedValue::Other(List ? List->Text() : std::string());
}

// The member name becomes the published name through the # operator, so renaming a member also
// renames its property. Expr must refer to the summary as s, the parameter of the generated
// function.
#define ZOVA_SUMMARY_PROP(Name, Expr)                                        \
  {                                                                          \
#Name, [](const TAnalysisSummary& s) -> TPublishedValue { return Expr; } \
  }

// The table is built once, at the first request, and then shared by all summaries. A new member
// becomes visible to property readers only when a row is added here.
const TPublishedPropertyTable<TAnalysisSummary>& SummaryProperties() {
  using V = TPublishedValue;
  static const TPublishedPropertyTable<TAnalysisSummary> Table = {
      ZOVA_SUMMARY_PROP(BootstrapSites, V::Integer(s.BootstrapSites)),
      ZOVA_SUMMARY_PROP(DataSourceIsExternal, V::Boolean(s.DataSourceIsExternal)),
      ZOVA_SUMMARY_PROP(Method, V::String(s.Method)),
      ZOVA_SUMMARY_PROP(NumSitePatterns, V::Int64(s.NumSitePatterns)),
      ZOVA_SUMMARY_PROP(StartTime, V::Float(s.StartTime)),
      ZOVA_SUMMARY_PROP(EndTime, V::Float(s.EndTime)),
      ZOVA_SUMMARY_PROP(NumTaxa, V::Integer(s.NumTaxa)),
      ZOVA_SUMMARY_PROP(NumSites, V::Integer(s.NumSites)),
      ZOVA_SUMMARY_PROP(AnalysisName, V::String(s.AnalysisName)),
      ZOVA_SUMMARY_PROP(DataFileName, V::String(s.DataFileName)),
      ZOVA_SUMMARY_PROP(SettingsFileName, V::String(s.SettingsFileName)),
      ZOVA_SUMMARY_PROP(CommandLineString, V::String(s.CommandLineString)),
      ZOVA_SUMMARY_PROP(DataType, V::Enumeration(s.DataType, EnumMembersOf<TSnTokenCode>(
                                                                 TokenCodeToString,
                                                                 static_cast<int32_t>(EnumMemberCount<TSnTokenCode>)))),
      ZOVA_SUMMARY_PROP(ExecutionTime, V::Float(s.ExecutionTime)),
      ZOVA_SUMMARY_PROP(ModelInfoList, ListText(s.ModelInfoList.get())),
      ZOVA_SUMMARY_PROP(ModelInfoListWithClock, ListText(s.ModelInfoListWithClock.get())),
      ZOVA_SUMMARY_PROP(SumOfBranchLengths, V::Float(s.SumOfBranchLengths)),
      ZOVA_SUMMARY_PROP(ParsimonyInfo, ListText(s.ParsimonyInfo.get())),
      ZOVA_SUMMARY_PROP(CalculatedValues, ListText(&s.CalculatedValues)),
      ZOVA_SUMMARY_PROP(CalculatedValueKeys, ListText(&s.CalculatedValueKeys)),
      ZOVA_SUMMARY_PROP(CaptionStrings, ListText(s.CaptionStrings.get())),
      ZOVA_SUMMARY_PROP(Messages, ListText(s.Messages.get())),
      ZOVA_SUMMARY_PROP(LikelihoodWithClock, V::Float(s.LikelihoodWithClock)),
      ZOVA_SUMMARY_PROP(LikelihoodWithOutClock, V::Float(s.LikelihoodWithOutClock)),
      ZOVA_SUMMARY_PROP(EstimatedMemUsage, V::Int64(s.EstimatedMemUsage)),
      ZOVA_SUMMARY_PROP(OptionStrings, ListText(&s.OptionStrings)),
  };
  return Table;
}

#undef ZOVA_SUMMARY_PROP

}  // namespace

std::optional<TPublishedValue> TAnalysisSummary::GetPublishedValue(std::string_view Name) const {
  return SummaryProperties().Get(*this, Name);
}
bool TAnalysisSummary::PublishesProperty(std::string_view Name) const { return SummaryProperties().Has(Name); }
std::vector<std::string> TAnalysisSummary::PublishedPropertyNames() const { return SummaryProperties().Names(); }

// Each factory call makes a fresh summary whose constructor takes the time and data type of that
// moment, so the run is timed from its creation unless SetStartTime is called.
void InstallAnalysisSummaryFactory() {
  SetAnalysisSummaryFactory([] { return std::make_unique<TAnalysisSummary>(); });
}

}  // namespace zova
