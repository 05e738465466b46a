// TAnalysisInfo: the descriptor record of tree-session files, the
// gene-duplication record and the diagnostic dump.

#include <fmt/format.h>

#include <algorithm>
#include <istream>
#include <ostream>

#include "analysis/analysis_info.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/little_bootstraps_summary.h"
#include "likelihood/model_info.h"
#include "analysis/session_records.h"
#include "analysis/tree_pack.h"
#include "common/export_kinds.h"
#include "common/file_utils.h"
#include "common/session_io.h"
#include "data/data_services.h"
#include "data/tree_taxa_groups.h"
#include "trees/calibration_records.h"
#include "trees/tree_list.h"

namespace zova {

using namespace session_io;
using namespace session_records;

namespace {

// Longest taxon name, group line or export line a record holds.
constexpr int32_t MaxRecordText = 1 << 20;
// Number of site numbers handled between two calls of ProcessPendingEvents, used by both the
// writing and the reading loop so that long alignments do not hold up pending events.
constexpr int32_t SiteNumbersPerPause = 100000;

// The count goes first because ReadLines has no end mark to look for.
void WriteLines(std::ostream& F, const TStringList& Lines) {
  WriteInt32(F, Lines.Count());
  for (const std::string& Line : Lines) WriteString(F, Line);
}

// A count and that many texts; empty texts are not kept.
TStringList ReadLines(std::istream& F, const char* What) {
  const int32_t n = ReadInt32(F);
  // The count comes from the file, so it is checked before the loop relies on it.
  CheckCount(F, What, n, INT32_MAX, 4);
  TStringList Lines;
  for (int32_t i = 0; i < n; ++i) {
    std::string Line = ReadString(F, MaxRecordText);
    if (!Line.empty()) Lines.Add(Line);
  }
  return Lines;
}

// The byte is compared with the member count before the cast, because a number outside the enum
// would go on into switches and name tables. With three members 0 to 2 pass and 3 is reported as
// damage. The enum must number its members from 0 without gaps.
template <typename E>
E ReadEnum(std::istream& F, const char* What) {
  const uint8_t v = ReadByte(F);
  if (v >= EnumMemberCount<E>) RaiseDamaged(fmt::format("{} {} is no known value", What, v));
  return static_cast<E>(v);
}

}  // namespace

// ---- Gene duplications ----

void TGeneDupsInfo::WriteToFile(std::ostream& F, int32_t /*SessionVersion*/) const {
  // Three flags and then five numbers, with no tags between them. ReadFromFile takes them in the
  // same order, so a change in one needs the same change in the other.
  WriteBool(F, GeneTreeRooted);
  WriteBool(F, SpeciesTreeRooted);
  WriteBool(F, UsedSpeciesTree);
  for (int32_t v : {NumConfigs, NumGeneDups, NumSpeciations, NumSpecies, GeneDupsRootIndex}) WriteInt32(F, v);
}

void TGeneDupsInfo::ReadFromFile(std::istream& F, int32_t /*SessionVersion*/) {
  // Fields are filled in a local record and copied over in one step at the end, so a stream that
  // breaks off halfway does not leave a mixture of old and new counts.
  TGeneDupsInfo Read;
  try {
    Read.GeneTreeRooted = ReadBool(F);
    Read.SpeciesTreeRooted = ReadBool(F);
    Read.UsedSpeciesTree = ReadBool(F);
    for (int32_t* v :
         {&Read.NumConfigs, &Read.NumGeneDups, &Read.NumSpeciations, &Read.NumSpecies, &Read.GeneDupsRootIndex})
      *v = ReadInt32(F);
  } catch (...) {
    RethrowAsDamaged("gene duplication record");
  }
  *this = Read;
}

// ---- Writing ----

void TAnalysisInfo::WriteToFile(std::ostream& F, int32_t Version) const {
  // The record has no field names: its meaning lies in the order of the writes alone. Each line
  // here has its counterpart in ReadFromFile, and a field added in one place only would shift
  // everything behind it.
  if (Version > 601) {
    WriteBool(F, MergeRates);
    WriteByte(F, ClockType);
    WriteByte(F, ClockLevel);
    WriteByte(F, InitialUsrOperation);
    WriteInt32(F, MySiteCoverage);
    // The count stands in front of the calibrations because the reader passes it to their own
    // reading method. With 0, nothing follows.
    const int32_t n = Calibrations ? Calibrations->Count() : 0;
    WriteInt32(F, n);
    if (n > 0) Calibrations->WriteToSessionFile(F);
  }
  if (Version > 605) {
    // An empty list is stored like a missing one, as a single false.
    const bool HasExport = VelocronExportLines && VelocronExportLines->Count() > 0;
    WriteBool(F, HasExport);
    if (HasExport) WriteLines(F, *VelocronExportLines);
  }
  // Writes the current layout number, not the RecordVersion that was read. A record loaded in an
  // old layout is thus saved in the present one, and the option bytes below must match that.
  WriteInt32(F, CurrentRecordVersion);
  WriteInt32(F, NoOfSeqs);
  WriteInt32(F, NoOfSites);
  // The first of two slots that older versions write as 0 and skip.
  WriteInt32(F, BootRepsAskedBeforeStop);
  WriteInt32(F, 0);
  for (int32_t v : {NoOfStates, NoOfInfoSites, ConstContribute, TvWeight, SearchFactor, SearchLevel, NoOfGps})
    WriteInt32(F, v);
  WriteIntArray(F, MyGpIds);
  WriteInt32(F, MyNoOfClusters);
  WriteIntArray(F, MyClusterIds);
  // All option bytes are written; layout 1 had two, which is why the reader looks at the layout
  // number before it takes them.
  WriteBytes(F, SubsetOptions.Raw().data(), TDataSubsetOptions::ByteSize);
  WriteLines(F, MyOtuNames);
  WriteLines(F, FGroupInfo->GroupNames);
  WriteIntArray(F, MySiteFreqs);
  for (int32_t v : {FMyBootReps, NoOfReps, ValidReps}) WriteInt32(F, v);
  // Optional parts are led by a flag, so the reader knows whether their bytes follow.
  WriteBool(F, FGeneDupsInfo != nullptr);
  if (FGeneDupsInfo) FGeneDupsInfo->WriteToFile(F, Version);
  // The reader expects a flag in front of the outgroup members; it is true here even when the list
  // is empty, and a count of 0 then says so.
  WriteBool(F, true);
  // With a tree that has taxa the group record knows the current flags. Otherwise the ones from
  // the session are written back, so a descriptor that is opened and saved again before its trees
  // are linked does not lose its outgroup.
  const TBoolArray Outgroup = FGroupInfo->GetTreeList() && FGroupInfo->GetTreeList()->NoOfOTUs() > 0
                                  ? TBoolArray(FGroupInfo->GetOutgroupMembers())
                                  : FSessionOutgroupFlags;
  WriteInt32(F, static_cast<int32_t>(Outgroup.size()));
  for (uint8_t Flag : Outgroup) WriteBool(F, Flag != 0);
  WriteBool(F, UseFixedEvolutionaryRate);
  WriteDouble(F, FixedEvolutionaryRate);
  WriteDouble(F, PercentSitesPerSubSample);
  WriteInt32(F, static_cast<int32_t>(MaxNumSitesPerSubSample));
  WriteInt32(F, MaxNumRepsPerSubSample);
  WriteInt32(F, MaxNumBootstrapSubSamples);
  WriteBool(F, DoLbsTimeEstimation);
  WriteDouble(F, FTargetPrecisionStdDev);
  WriteBool(F, DoLbsDoubleCheck);
  WriteBool(F, SkipReplicateTreeSwapping);
  WriteInt32(F, NumRepsPerSubSample);
  WriteInt32(F, NumSubSamples);
  for (bool b : {IsSubsampling, UseAdaptiveRepsPerSample, UseAdaptiveNumSamples, UseAdaptivePercentageOfSites})
    WriteBool(F, b);
  WriteInt32(F, NumSitesPerSubSample);
  WriteInt32(F, static_cast<int32_t>(SiteNumbers.size()));
  for (size_t i = 0; i < SiteNumbers.size(); ++i) {
    WriteInt32(F, SiteNumbers[i]);
    // Counting from 1 puts the first pause after the 100000th number and not before the first.
    if ((i + 1) % SiteNumbersPerPause == 0) ProcessPendingEvents();
  }
  WriteBool(F, LittleBootstrapsSummary != nullptr);
  if (LittleBootstrapsSummary) LittleBootstrapsSummary->WriteToFile(F);
  WriteInt32(F, NumberOfThreads);
  WriteInt32(F, NoOfGammaCat);
  WriteBool(F, ModelInfo != nullptr);
  if (ModelInfo) ModelInfo->WriteToFile(F);
}

// ---- Reading ----

void TAnalysisInfo::ReadFromFile(std::istream& F, int32_t Version) {
  // Everything is read into a scratch descriptor first, so that a damaged
  // record leaves this one as it was.
  TAnalysisInfo Read;
  // Kept beside the scratch descriptor because the flags are installed in two places further down:
  // as session flags and in the group record.
  TBoolArray Outgroup;
  try {
    // Version is that of the session file and decides which fields are present. For an older file
    // the scratch descriptor keeps its initial values in the fields that are skipped.
    if (Version > 601) {
      Read.MergeRates = ReadBool(F);
      Read.ClockType = ReadEnum<TClockType>(F, "clock type");
      Read.ClockLevel = ReadEnum<TClockLevel>(F, "clock level");
      Read.InitialUsrOperation = ReadEnum<TDistTreeDlgOption>(F, "analysis kind");
      Read.MySiteCoverage = ReadInt32(F);
      const int32_t n = ReadInt32(F);
      // Checked by hand, as a negative count would otherwise pass for "none" and the damage would
      // show only later, at some unrelated field.
      if (n < 0) RaiseDamaged(fmt::format("number of calibrations {} is negative", n));
      if (n > 0) {
        auto List = std::make_unique<TCalibrations>();
        List->ReadFromSessionFile(F, Version, n);
        Read.SetCalibrations(std::move(List));
      }
    }
    // The order in the condition matters: in files up to 605 this flag does not exist, and reading
    // it would swallow a byte of the next field.
    if (Version > 605 && ReadBool(F))
      Read.VelocronExportLines = std::make_unique<TStringList>(ReadLines(F, "number of export lines"));
    // A second number, for the layout of this record itself, independent of the session version.
    // It must lie between 1 and the layout this program writes.
    Read.RecordVersion = ReadInt32(F);
    if (Read.RecordVersion < 1 || Read.RecordVersion > CurrentRecordVersion)
      RaiseDamaged(fmt::format("descriptor record of unknown layout {}", Read.RecordVersion));
    Read.NoOfSeqs = ReadInt32(F);
    Read.NoOfSites = ReadInt32(F);
    // Refused at once because NoOfSites may size an array further down, where a negative value
    // would turn into a huge unsigned one.
    if (Read.NoOfSeqs < 0 || Read.NoOfSites < 0)
      RaiseDamaged(fmt::format("{} taxa and {} sites", Read.NoOfSeqs, Read.NoOfSites));
    // -1 marks a stopped test of an adaptive count; other values below 0
    // were never written.
    Read.BootRepsAskedBeforeStop = std::max(-1, ReadInt32(F));
    // Read and dropped: the second of the two slots carries nothing, but its four bytes must be
    // consumed to reach NoOfStates.
    ReadInt32(F);
    for (int32_t* v : {&Read.NoOfStates, &Read.NoOfInfoSites, &Read.ConstContribute, &Read.TvWeight, &Read.SearchFactor,
                       &Read.SearchLevel, &Read.NoOfGps})
      *v = ReadInt32(F);
    Read.MyGpIds = ReadIntArray(F, "number of group ids", INT32_MAX);
    Read.MyNoOfClusters = ReadInt32(F);
    Read.MyClusterIds = ReadIntArray(F, "number of cluster ids", INT32_MAX);
    uint8_t Options[TDataSubsetOptions::ByteSize] = {};
    // The bytes that layout 1 lacks stay 0 from the initializer above, so FromRaw gets a full
    // array in either case.
    const std::size_t OptionBytes = Read.RecordVersion == 1 ? 2 : TDataSubsetOptions::ByteSize;
    for (std::size_t i = 0; i < OptionBytes; ++i) Options[i] = ReadByte(F);
    Read.SubsetOptions = TDataSubsetOptions::FromRaw(Options, EnumMemberCount<dsoDataSubsetOption>);
    Read.MyOtuNames = ReadLines(F, "number of taxon names");
    Read.FGroupInfo->GroupNames = ReadLines(F, "number of group lines");
    Read.MySiteFreqs = ReadIntArray(F, "number of site frequencies", INT32_MAX);
    Read.SetMyBootReps(ReadInt32(F));
    Read.NoOfReps = ReadInt32(F);
    Read.ValidReps = ReadInt32(F);
    if (Version > 603 && ReadBool(F)) Read.GeneDupsInfo().ReadFromFile(F, Version);
    if (Version > 699) {
      if (ReadBool(F)) {
        const int32_t n = ReadInt32(F);
        // The count is checked before resize, so that a damaged number does not ask for an
        // enormous block of memory.
        CheckCount(F, "number of outgroup flags", n, INT32_MAX, 1);
        Outgroup.resize(static_cast<size_t>(n));
        for (uint8_t& Flag : Outgroup) Flag = ReadBool(F) ? 1 : 0;
      }
    }
    if (Version > 1003) {
      Read.UseFixedEvolutionaryRate = ReadBool(F);
      Read.FixedEvolutionaryRate = ReadDouble(F);
    }
    if (Version > 1201) {
      Read.PercentSitesPerSubSample = ReadDouble(F);
      Read.MaxNumSitesPerSubSample = ReadInt32(F);
      Read.MaxNumRepsPerSubSample = ReadInt32(F);
      Read.MaxNumBootstrapSubSamples = ReadInt32(F);
      Read.DoLbsTimeEstimation = ReadBool(F);
      Read.FTargetPrecisionStdDev = ReadDouble(F);
      Read.DoLbsDoubleCheck = ReadBool(F);
      Read.SkipReplicateTreeSwapping = ReadBool(F);
      Read.NumRepsPerSubSample = ReadInt32(F);
      Read.NumSubSamples = ReadInt32(F);
    }
    // This limit and the next one differ by one version. A file of version 1204 holds site numbers
    // but not these five fields, so joining the two conditions would misread it.
    if (Version > 1204) {
      Read.IsSubsampling = ReadBool(F);
      Read.UseAdaptiveRepsPerSample = ReadBool(F);
      Read.UseAdaptiveNumSamples = ReadBool(F);
      Read.UseAdaptivePercentageOfSites = ReadBool(F);
      Read.NumSitesPerSubSample = ReadInt32(F);
    }
    if (Version >= 1204) {
      const int32_t n = ReadInt32(F);
      CheckCount(F, "number of site numbers", n, INT32_MAX, 4);
      Read.SiteNumbers.resize(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) {
        Read.SiteNumbers[static_cast<size_t>(i)] = ReadInt32(F);
        if ((i + 1) % SiteNumbersPerPause == 0) ProcessPendingEvents();
      }
    } else {
      // Files from before 1204 hold no site numbers, so the sites are numbered in order from 1:
      // five sites give 1, 2, 3, 4, 5.
      Read.SiteNumbers.resize(static_cast<size_t>(Read.NoOfSites));
      for (int32_t i = 0; i < Read.NoOfSites; ++i) Read.SiteNumbers[static_cast<size_t>(i)] = i + 1;
    }
    if (Version > 1205 && ReadBool(F)) {
      Read.LittleBootstrapsSummary = std::make_unique<TLittleBootstrapsSummary>();
      Read.LittleBootstrapsSummary->ReadFromFile(F, Version);
    }
    if (Version > 1206) {
      Read.NumberOfThreads = ReadInt32(F);
      Read.NoOfGammaCat = ReadInt32(F);
    }
    if (Version > 1207 && ReadBool(F)) {
      Read.ModelInfo = std::make_unique<TModelInfo>();
      Read.ModelInfo->ReadFromFile(F, Version);
    }
  } catch (...) {
    // Failures of any part arrive here, nested records included, and are reported as damage to
    // this record. Nothing of this descriptor has been changed up to this point.
    RethrowAsDamaged("analysis descriptor record");
  }

  // Install what the record holds.
  SessionVersion = Version;
  // Guarded so that an old file, which does not hold these fields, leaves the present values
  // alone. Most of the later fields are copied without such a test and take the scratch
  // descriptor's initial values instead.
  if (Version > 601) {
    MergeRates = Read.MergeRates;
    ClockType = Read.ClockType;
    ClockLevel = Read.ClockLevel;
    InitialUsrOperation = Read.InitialUsrOperation;
    MySiteCoverage = Read.MySiteCoverage;
    // Parts that may be missing are moved only if the record had them; otherwise the descriptor
    // keeps what it holds. The export lines, duplication record, bootstrap summary and model below
    // follow the same rule.
    if (Read.Calibrations) SetCalibrations(std::move(Read.FOwnedCalibrations));
  }
  if (Read.VelocronExportLines) VelocronExportLines = std::move(Read.VelocronExportLines);
  RecordVersion = Read.RecordVersion;
  NoOfSeqs = Read.NoOfSeqs;
  NoOfSites = Read.NoOfSites;
  NoOfStates = Read.NoOfStates;
  NoOfInfoSites = Read.NoOfInfoSites;
  ConstContribute = Read.ConstContribute;
  TvWeight = Read.TvWeight;
  SearchFactor = Read.SearchFactor;
  SearchLevel = Read.SearchLevel;
  NoOfGps = Read.NoOfGps;
  MyGpIds = std::move(Read.MyGpIds);
  MyNoOfClusters = Read.MyNoOfClusters;
  MyClusterIds = std::move(Read.MyClusterIds);
  SubsetOptions = Read.SubsetOptions;
  MyOtuNames = std::move(Read.MyOtuNames);
  // Only the names move over. The group record itself stays, since GroupInfo hands out references
  // to it that must remain valid.
  FGroupInfo->GroupNames = std::move(Read.FGroupInfo->GroupNames);
  MySiteFreqs = std::move(Read.MySiteFreqs);
  // Copies the field directly, as SetMyBootReps has already been applied to the value in the
  // scratch descriptor.
  FMyBootReps = Read.FMyBootReps;
  NoOfReps = Read.NoOfReps;
  ValidReps = Read.ValidReps;
  BootRepsAskedBeforeStop = Read.BootRepsAskedBeforeStop;
  if (Read.FGeneDupsInfo) FGeneDupsInfo = std::move(Read.FGeneDupsInfo);
  if (Version > 699) {
    // Kept as session flags too, because the trees usually arrive later and SetMyOriTreeList
    // copies the flags into them.
    FSessionOutgroupFlags = std::move(Outgroup);
    for (size_t i = 0; i < FSessionOutgroupFlags.size(); ++i)
      FGroupInfo->SetIsOutgroupMember(static_cast<int32_t>(i), FSessionOutgroupFlags[i] != 0);
    // A restored descriptor has no taxon records.
    SetOwnedOtuInfos({});
  }
  UseFixedEvolutionaryRate = Read.UseFixedEvolutionaryRate;
  FixedEvolutionaryRate = Read.FixedEvolutionaryRate;
  PercentSitesPerSubSample = Read.PercentSitesPerSubSample;
  MaxNumSitesPerSubSample = Read.MaxNumSitesPerSubSample;
  MaxNumRepsPerSubSample = Read.MaxNumRepsPerSubSample;
  MaxNumBootstrapSubSamples = Read.MaxNumBootstrapSubSamples;
  DoLbsTimeEstimation = Read.DoLbsTimeEstimation;
  FTargetPrecisionStdDev = Read.FTargetPrecisionStdDev;
  DoLbsDoubleCheck = Read.DoLbsDoubleCheck;
  SkipReplicateTreeSwapping = Read.SkipReplicateTreeSwapping;
  NumRepsPerSubSample = Read.NumRepsPerSubSample;
  NumSubSamples = Read.NumSubSamples;
  IsSubsampling = Read.IsSubsampling;
  UseAdaptiveRepsPerSample = Read.UseAdaptiveRepsPerSample;
  UseAdaptiveNumSamples = Read.UseAdaptiveNumSamples;
  UseAdaptivePercentageOfSites = Read.UseAdaptivePercentageOfSites;
  NumSitesPerSubSample = Read.NumSitesPerSubSample;
  // The summary gets its own copies of the counts, so this must come after NoOfSites and NoOfSeqs
  // are installed. The file name is not part of the record; the descriptor's present one is passed
  // on.
  AnalysisSummary->SetNumSites(NoOfSites);
  AnalysisSummary->SetNumTaxa(NoOfSeqs);
  AnalysisSummary->SetDataFileName(DataFilename);
  SiteNumbers = std::move(Read.SiteNumbers);
  if (Read.LittleBootstrapsSummary) LittleBootstrapsSummary = std::move(Read.LittleBootstrapsSummary);
  NumberOfThreads = Read.NumberOfThreads;
  NoOfGammaCat = Read.NoOfGammaCat;
  if (Read.ModelInfo) ModelInfo = std::move(Read.ModelInfo);
}

// ---- Diagnostic dump ----

TStringList TAnalysisInfo::StateToStringList(const std::string& Comment) const {
  // Builds plain "name=value" lines in a fixed order, with missing packs and matrices shown as nil
  // so that their absence is visible in the dump.
  TStringList List;
  List.Add("\n");
  List.Add("TAnalysisInfo=MyName");
  if (!Comment.empty()) List.Add("Comment=" + Comment);
  // Puts the common prefix in front, so that Line("NoOfSites", "1200") adds
  // "TAnalysisInfo.NoOfSites=1200". The list is captured by reference and grows with each call.
  const auto Line = [&List](const std::string& Label, const std::string& Value) {
    List.Add("TAnalysisInfo." + Label + "=" + Value);
  };
  const auto Flag = [](bool b) { return std::string(b ? "True" : "False"); };
  Line("LogLikelihoodWithClock", LogLikelihoodWithClock);
  Line("LogLikelihoodWithoutClock", LogLikelihoodWithoutClock);
  Line("MolecularClockTest", MolecularClockTest);
  Line("InvarWithClock", InvarWithClock);
  Line("GammaWithClock", GammaWithClock);
  Line("InvarWithoutClock", InvarWithoutClock);
  Line("GammaWithoutClock", GammaWithoutClock);
  Line("DegreesOfFreedom", DegreesOfFreedom);
  Line("FullModelName", FullModelName);
  Line("CodonPositionsUsed", CodonPositionsUsed);
  Line("DataFilename", DataFilename);
  Line("NoOfSeqs", std::to_string(NoOfSeqs));
  Line("NoOfSites", std::to_string(NoOfSites));
  Line("NoOfStates", std::to_string(NoOfStates));
  Line("NoOfInfoSites", std::to_string(NoOfInfoSites));
  Line("ConstContribute", std::to_string(ConstContribute));
  Line("TvWeight", std::to_string(TvWeight));
  Line("NoOfGammaCat", std::to_string(NoOfGammaCat));
  Line("MySiteCoverage", std::to_string(MySiteCoverage));
  Line("SearchFactor", std::to_string(SearchFactor));
  Line("SearchLevel", std::to_string(SearchLevel));
  Line("MaxNoOfTrees", std::to_string(MaxNoOfTrees));
  Line("NoOfGps", std::to_string(NoOfGps));
  Line("MyNoOfClusters", std::to_string(MyNoOfClusters));
  Line("NumberOfThreads", std::to_string(NumberOfThreads));
  Line("MyBootReps", std::to_string(FMyBootReps));
  Line("NoOfReps", std::to_string(NoOfReps));
  Line("ValidReps", std::to_string(ValidReps));
  Line("RecodeScheme", RecodeScheme);
  Line("SiteLabelsText", SiteLabelsText);
  Line("UserTreeFile", UserTreeFile);
  Line("CodonsTreatedAsMissingData", Flag(CodonsTreatedAsMissingData));
  Line("MergeRates", Flag(MergeRates));
  Line("IsSubsampling", Flag(IsSubsampling));
  Line("SessionVersion", std::to_string(SessionVersion));
  Line("RecordVersion", std::to_string(RecordVersion));
  // List members get one line each with the index in the label, as in "MyLabelsUsed[0]"; an empty
  // list leaves no line.
  if (MyLabelsUsed)
    for (int32_t i = 0; i < MyLabelsUsed->Count(); ++i) Line(fmt::format("MyLabelsUsed[{}]", i), (*MyLabelsUsed)[i]);
  for (size_t i = 0; i < MyGpIds.size(); ++i) Line(fmt::format("MyGpIds[{}]", i), std::to_string(MyGpIds[i]));
  for (size_t i = 0; i < MyClusterIds.size(); ++i)
    Line(fmt::format("MyClusterIds[{}]", i), std::to_string(MyClusterIds[i]));
  for (int32_t i = 0; i < MyOtuNames.Count(); ++i) Line(fmt::format("MyOtuNames[{}]", i), MyOtuNames[i]);
  for (int32_t i = 0; i < FGroupInfo->GroupNames.Count(); ++i)
    Line(fmt::format("MyGpNames[{}]", i), FGroupInfo->GroupNames[i]);
  for (size_t i = 0; i < MySiteFreqs.size(); ++i)
    Line(fmt::format("MySiteFreqs[{}]", i), std::to_string(MySiteFreqs[i]));
  Line("MyUsrOperation", DistTreeDlgOptionName(InitialUsrOperation));
  if (MyProcessPack)
    List.AddStrings(MyProcessPack->StateToStringList(""));
  else
    List.Add("TAnalysisInfo.MyProcessPack=nil");
  if (MyDistPack)
    List.AddStrings(MyDistPack->StateToStringList(""));
  else
    List.Add("TAnalysisInfo.MyDistPack=nil");
  if (MyTreePack)
    List.AddStrings(MyTreePack->StateToStringList(""));
  else
    List.Add("TAnalysisInfo.MyTreePack=nil");
  List.AddStrings(SubsetOptionsToStringList());
  // Pointers are used so that the matrices are not copied just to be printed.
  const std::pair<const char*, const TDistanceMatrix*> Matrices[] = {
      {"MyOriD", &MyOriD}, {"MyShowD", &MyShowD}, {"MyBootD", &MyBootD}};
  for (const auto& [Label, M] : Matrices) {
    if (M->Assigned() && M->IsSquare()) {
      List.Add(std::string("TAnalysisInfo.") + Label + "=");
      // Takes the smaller of the two sizes. A matrix with 11 taxa and NoOfSeqs of 10, as can arise
      // once a query was added by UpdateAugmentedMatrix, is printed for 10; a matrix smaller than
      // NoOfSeqs is not read past its end.
      List.AddStrings(DistanceMatrixToStrings(*M, std::min(NoOfSeqs, M->NoOfTaxa())));
    } else {
      List.Add(std::string("TAnalysisInfo.") + Label + "=nil");
    }
  }
  return List;
}

}  // namespace zova
