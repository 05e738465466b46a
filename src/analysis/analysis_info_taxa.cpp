// TAnalysisInfo: the taxa, groups and outgroup of an analysis, species
// names, and the sequences written in the program's own format.

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "analysis/analysis_info.h"
#include "analysis/analysis_kinds_text.h"
#include "analysis/analysis_settings.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/site_configs.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "data/tree_taxa_groups.h"
#include "trees/tree_list.h"

namespace zova {

namespace {

// Shows the please-wait window while the taxa of a large data set are set up.
class TTaxaSetupWait {
 public:
  // When Needed is false no window is created and FWait stays null, which the destructor takes as
  // nothing to hide.
  explicit TTaxaSetupWait(bool Needed) {
    if (!Needed) return;
    FWait = CreatePleaseWait(false);
    FWait->SetToMarqueeMode();
    FWait->SetCaption("Please Wait...");
    FWait->SetAction("Setting up OTU information...");
    FWait->SetShowCancel(false);
    FWait->Show();
  }
  // Hiding in the destructor takes the window down on every way out of the setup, including an
  // exception raised by one of the checks.
  ~TTaxaSetupWait() {
    if (FWait) FWait->Hide();
  }
  TTaxaSetupWait(const TTaxaSetupWait&) = delete;
  TTaxaSetupWait& operator=(const TTaxaSetupWait&) = delete;

 private:
  std::unique_ptr<IPleaseWait> FWait;
};

// The sequence text of a taxon record; Length is the character count of the
// data set the record came from (-1: up to the buffer's terminating zero).
std::string SequenceOf(const TOtuInfo& Info, int32_t Length) {
  // A record without a sequence gives an empty string. With Length at 0 or above exactly that many
  // characters are copied and no terminating zero is looked for, so the buffer must hold at least
  // Length characters.
  const char* Seq = Info.GetSequence();
  if (!Seq) return {};
  return Length >= 0 ? std::string(Seq, static_cast<size_t>(Length)) : std::string(Seq);
}

}  // namespace

// ---- Taxa of the analysis ----

void TAnalysisInfo::SetupUsedOtuInfos(TDistTreeDlgOption Operation) {
  // The counts are zeroed before anything can fail, so an error in the middle of the setup does
  // not leave the counts of an earlier analysis behind.
  NoOfSeqs = 0;
  NoOfGps = 0;
  NoOfSites = 0;
  TAllOtuInfo* All = CurrentAllOtuInfos();
  // The window appears from 1001 selected taxa on; exactly 1000 still run without it.
  TTaxaSetupWait Wait(All && All->GetNoOfSelOtus() > 1000);
  MyGpIds.clear();
  TOtuInfoList Used;
  // Without active data Used stays empty, so NoOfSeqs and the group count are worked out from an
  // empty list and the checks below decide what happens.
  if (All) All->UsedOtuInfos(Used, DoesOperationRequireGroups(Operation));
  SetMyOtuInfos(Used);
  MyOtuNames.Clear();
  // The names go in list order, so index i in MyOtuNames and index i in MyUsedOtuInfos mean the
  // same taxon. Code that removes a taxon must take it out of both.
  for (const TOtuInfo* Info : MyUsedOtuInfos) MyOtuNames.Add(Info->GetName());
  GroupInfo().GroupNames.Clear();
  // This has to follow SetMyOtuInfos, because it walks MyUsedOtuInfos to fill the group names and
  // to hand over the outgroup flags.
  SetupOutgroupMembers();
  NoOfSeqs = static_cast<int32_t>(MyUsedOtuInfos.size());
  NoOfGps = CountNoOfGpsInOtuInfos(&MyUsedOtuInfos.List());

  // The group requirements come before the taxon minimum, so a user who has defined no groups is
  // told about the groups and not about a taxon count that results from it.
  switch (Operation) {
    case dtdoWithinGroupMean:
    case dtdoSelectionZGpTest:
      if (NoOfGps < 1) RaiseErrorMessage(4512, "At least one group must be defined.", TMsgDlgType::mtWarning);
      break;
    case dtdoBetweenGroupMean:
    case dtdoNetGroupMean:
      if (NoOfGps < 2) RaiseErrorMessage(4512, "At least two groups must be defined.", TMsgDlgType::mtWarning);
      break;
    case dtdoAvgDiversityWithinSubPops:
    case dtdoInterPopDiversity:
    case dtdoPropOfInterPopDiversity:
      if (NoOfGps < 2)
        RaiseErrorMessage(4512, "At least two groups (subpopulations) must be defined.", TMsgDlgType::mtWarning);
      break;
    case dtdoAvgDiversityForEntirePop:
      if (NoOfGps < 1)
        RaiseErrorMessage(4512,
                          "At least one group must be defined to use this option.  If you wish to calculate mean "
                          "distance, please use the \"Overall mean...\" option in the Distances menu.",
                          TMsgDlgType::mtWarning);
      break;
    default:
      break;
  }

  const int32_t Needed = MinNoOfTaxaNeededForAnalysis(Operation);
  // The same shortage is reported in three ways: a text about groups for the within-group mean, a
  // plain exception for the codon selection analysis, and for the rest a message that names the
  // operation in lower case.
  if (NoOfSeqs < Needed) {
    if (Operation == dtdoWithinGroupMean)
      RaiseLimitationMessage(fmt::format("At least {} taxa are required to be in the groups analyzed", Needed));
    if (Operation == dtdoMLCodonOmega)
      throw EZovaError(fmt::format("At least {} taxa are required for the codon selection analysis", Needed));
    RaiseLimitationMessage(
        fmt::format("At least {} taxa are required for {}.", Needed, LowerCase(OperationTypeString(Operation))));
  }
  // Operations that need no groups leave MyGpIds empty, as it was cleared above, so its size
  // cannot be taken for the number of taxa.
  if (DoesOperationRequireGroups(Operation)) SetupGroupIds();
  if (ARP) {
    ARP->AddAnalysisOptions("No. of Taxa", std::to_string(NoOfSeqs), false);
    if (NoOfGps > 0) ARP->AddAnalysisOptions("No. of Groups", std::to_string(NoOfGps), false);
  }
}

void TAnalysisInfo::SetupOutgroupMembers() { SetupOutgroupMembers(MyUsedOtuInfos); }

// Rebuilds GroupNames from the records as "name=group" entries and copies each outgroup flag to
// the bound tree list by position. A taxon "Human" in group "Primates" adds "Human=Primates"; a
// taxon without a group adds no entry but still passes on its flag. Entry i of List must therefore
// be taxon i of the tree list. Flags beyond the tree list's taxon count are not passed on.
void TAnalysisInfo::SetupOutgroupMembers(const TOtuInfoList& List) {
  TGroupInfo& Groups = GroupInfo();
  Groups.GroupNames.Clear();
  TTreeList* Trees = Groups.GetTreeList();
  for (size_t i = 0; i < List.size(); ++i) {
    const TOtuInfo* Info = List[i];
    // A null record is skipped but its index still counts, which keeps the later records in line
    // with the tree taxa.
    if (!Info) continue;
    const std::string Group = Info->GetGpName();
    if (!Group.empty()) Groups.GroupNames.Add(fmt::format("{}={}", Info->GetName(), Group));
    // The records carry their own flags; only a bound tree list takes them over.
    if (Trees && static_cast<int32_t>(i) < Trees->NoOfOTUs())
      Trees->SetOutgroupMember(static_cast<int32_t>(i), Info->IsOutgroupMember);
  }
}

void TAnalysisInfo::SetupGroupIds() {
  // The numbering fills the entries it is given and leaves an empty array
  // alone, so the array gets one entry per used taxon first.
  MyGpIds.assign(MyUsedOtuInfos.size(), -1);
  GetGpIdForOtuInfos(MyUsedOtuInfos, MyGpIds);
}

// Reads a groups file and marks the taxa it assigns to the group "outgroup". The position in Names
// is used directly as the index of the outgroup flag, so Names must be in the order of those
// flags. The result tells whether at least one taxon was marked; a valid file with other groups
// only returns false, which is not an error.
bool TAnalysisInfo::LoadGroupAndOutgroupInfo(const std::string& FileName, const TStringList& Names) {
  // This check stands outside the try block, so a missing file is reported without the prefix that
  // the handler below puts before other errors.
  if (!RegularFileExists(FileName)) throw EZovaError("The specified groups file does not exist (" + FileName + ")");
  bool Marked = false;
  try {
    TGroupInfo& Groups = GroupInfo();
    Groups.SetTreeOutgroupFromGroupsFile(FileName);
    // The loops work on a copy, so they do not depend on GroupNames staying unchanged while
    // outgroup flags are being set.
    const TStringList Entries = Groups.GroupNames;
    if (Entries.IsEmpty()) throw EZovaError("no group information found");
    // All entries are checked before the first flag is set, so one with a blank name or a blank
    // group rejects the file with no taxon marked by the loop below.
    for (int32_t j = 0; j < Entries.Count(); ++j)
      if (Trim(Entries.Names(j)).empty() || Trim(Entries.ValueFromIndex(j)).empty())
        throw EZovaError("Invalid group information - " + Entries[j]);
    for (int32_t i = 0; i < Names.Count(); ++i) {
      for (int32_t j = 0; j < Entries.Count(); ++j) {
        std::string Name = Entries.Names(j);
        // Only the name from the file is trimmed here. Names[i] is compared as it comes, so the
        // caller should pass names in the same trimmed form, as GetUsedOtuNames gives them.
        TrimTaxaName2(Name);
        if (!SameText(Name, Names[i])) continue;
        if (SameText(Trim(Entries.ValueFromIndex(j)), "outgroup")) {
          SetMyOutgroupMembers(i, true);
          Marked = true;
        }
        // The first entry that matches a taxon decides. With "Human=Apes" followed by
        // "Human=outgroup", Human is not marked.
        break;
      }
    }
  } catch (const std::exception& e) {
    throw EZovaError(std::string("An error occurred when loading the groups information: ") + UserErrorText(e));
  }
  return Marked;
}

// An index outside the flag array, negative ones included, answers false, so callers may ask about
// taxa that have no flag yet.
bool TAnalysisInfo::GetMyOutgroupMembers(int32_t Index) const {
  const TBoolArray Flags = GetOutgroupMembers();
  return Index >= 0 && Index < static_cast<int32_t>(Flags.size()) && Flags[static_cast<size_t>(Index)];
}

void TAnalysisInfo::SetMyOutgroupMembers(int32_t Index, bool Value) { GroupInfo().SetIsOutgroupMember(Index, Value); }

// Counts the flags held in the taxon records, not those GetMyOutgroupMembers reads. Null records
// count on neither side, so the sum can be smaller than the list.
void TAnalysisInfo::CountIngroupAndOutgroupNodes(int32_t& Ingroup, int32_t& Outgroup) const {
  Ingroup = 0;
  Outgroup = 0;
  for (const TOtuInfo* Info : MyUsedOtuInfos) {
    if (!Info) continue;
    if (Info->IsOutgroupMember)
      ++Outgroup;
    else
      ++Ingroup;
  }
}

// Returns false when there is no original tree list or TreeIndex is outside 0 to NoOfTrees() - 1;
// the records are then left as they were.
bool TAnalysisInfo::TransferTreeOutgroupInfoToOtuInfos(int32_t TreeIndex) {
  if (!MyOriTreeList || TreeIndex < 0 || TreeIndex >= MyOriTreeList->NoOfTrees()) return false;
  return TransferTreeOutgroupInfoToOtuInfos(MyOriTreeList->GetOutgroupNameValuePairs(TreeIndex));
}

// Copies flags by exact name, case included. For a name that occurs twice in Pairs the first pair
// counts, and a taxon without a pair keeps its flag. The result is true even when no name matched.
bool TAnalysisInfo::TransferTreeOutgroupInfoToOtuInfos(const std::vector<TOutgroupNameValuePair>& Pairs) {
  for (TOtuInfo* Info : MyUsedOtuInfos) {
    if (!Info) continue;
    for (const TOutgroupNameValuePair& Pair : Pairs) {
      if (Pair.Name == Info->GetName()) {
        Info->IsOutgroupMember = Pair.IsOutgroupMember;
        break;
      }
    }
  }
  return true;
}

// Brings the outgroup flag and the group name of each used record up to date with the record of
// the same name in the active data. Taxa the active data do not know keep what they have.
void TAnalysisInfo::TakeOutgroupOfActiveData() {
  const TAllOtuInfo* All = CurrentAllOtuInfos();
  if (!All) return;
  for (TOtuInfo* Info : MyUsedOtuInfos) {
    if (!Info) continue;
    const TOtuInfo* Source = All->GetOtuInfoByName(Info->GetName());
    if (!Source) continue;
    Info->IsOutgroupMember = Source->IsOutgroupMember;
    // The outgroup page also names the group ("outgroup"), and the group
    // names are what the likelihood runs mark their outgroup from.
    const std::string Group = Source->GetGpName();
    // Equal group names end the work here, so a record without a group does not get a geographical
    // record just to hold an empty name. When they differ, an empty name is passed on too, so a
    // group removed in the active data is removed here.
    if (Group == Info->GetGpName()) continue;
    if (!Info->GeographicalInfo) Info->GeographicalInfo = std::make_unique<TGeographicalInfo>();
    Info->SetGpName(Group);
  }
}

// Pushes the flags of the used records into every tree of the original list, matching by position
// and not by name. The tree taxa must therefore be in the order of MyUsedOtuInfos.
void TAnalysisInfo::UpdateTreeListOutgroupMembersFromOtuInfos() {
  if (!MyOriTreeList || MyOriTreeList->NoOfTrees() == 0) throw EZovaError("TTreeList not initialized");
  if (MyUsedOtuInfos.empty()) throw EZovaError("OTU infos not initialized");
  for (int32_t t = 0; t < MyOriTreeList->NoOfTrees(); ++t) {
    TTreeData* Tree = MyOriTreeList->Items(t);
    // The shorter side sets the limit: a tree of 5 taxa with 8 used records gets the first 5
    // flags, and taxa beyond the records keep their own.
    const int32_t n = std::min<int32_t>(Tree->NoOfOTUs(), static_cast<int32_t>(MyUsedOtuInfos.size()));
    for (int32_t i = 0; i < n; ++i)
      Tree->SetIsOutgroupMember(i, MyUsedOtuInfos[static_cast<size_t>(i)]->IsOutgroupMember);
  }
}

// Reads the three taxa from the pick lists of the analysis settings. The results are item indexes,
// which FillThreeOutInfos uses as positions in MyUsedOtuInfos, so the pick lists must offer the
// taxa in that order.
void TAnalysisInfo::GetThreeTaxa(int32_t& A, int32_t& B, int32_t& Outgroup) const {
  // Out and Names run in parallel: entry i of one belongs to entry i of the other.
  int32_t* Out[] = {&A, &B, &Outgroup};
  const char* Names[] = {"Taxon A", "Taxon B", "Outgroup"};
  for (size_t i = 0; i < 3; ++i) {
    const TAnalysisSetting* s = FindAnalysisSetting(Names[i]);
    if (!s || s->GetSettingType() != stPicklist) throw EZovaError(std::string("missing ") + Names[i]);
    *Out[i] = static_cast<const TPickListAnalysisSetting*>(s)->GetItemIndex();
  }
  if (A == B || B == Outgroup || A == Outgroup)
    throw EZovaError("The three selected taxa (A, B, and Outgroup) are not unique. Please ensure they are unique.");
}

// Appends the records in the order A, B, Outgroup and does not clear List first.
void TAnalysisInfo::FillThreeOutInfos(TOtuInfoList& List) const {
  int32_t A = -1, B = -1, Outgroup = -1;
  GetThreeTaxa(A, B, Outgroup);
  for (int32_t Index : {A, B, Outgroup}) {
    // GetThreeTaxa checks only that the indexes differ, so the range is tested here before they
    // are used, a negative index included.
    if (Index < 0 || Index >= static_cast<int32_t>(MyUsedOtuInfos.size()))
      throw EZovaError(fmt::format("Application Error: taxon {} of the triplet is not among the taxa used", Index));
    List.push_back(MyUsedOtuInfos[static_cast<size_t>(Index)]);
  }
}

// Returns the names trimmed and in a list that ignores case, unlike MyOtuNames, which
// SetupUsedOtuInfos fills with the names as the records have them.
TStringList TAnalysisInfo::GetUsedOtuNames() const {
  TStringList Names;
  Names.SetCaseSensitive(false);
  for (const TOtuInfo* Info : MyUsedOtuInfos) {
    std::string Name = Info->GetName();
    TrimTaxaName2(Name);
    Names.Add(Name);
  }
  return Names;
}

// Without an original tree list the names end up empty; the earlier ones are not kept.
void TAnalysisInfo::SetupOtuNamesFromTreeList() {
  MyOtuNames.Clear();
  if (MyOriTreeList) MyOtuNames = MyOriTreeList->GetTrimmedTaxaNames();
}

// ---- Species names ----

bool TAnalysisInfo::AllOtusHaveSpName() const {
  // With no used taxa this is true, while AtLeastOneOtuHasSpName is false. Names of blanks only
  // count as missing in both.
  return std::all_of(MyUsedOtuInfos.begin(), MyUsedOtuInfos.end(),
                     [](const TOtuInfo* Info) { return !Trim(Info->GetSpName()).empty(); });
}

bool TAnalysisInfo::AtLeastOneOtuHasSpName() const {
  return std::any_of(MyUsedOtuInfos.begin(), MyUsedOtuInfos.end(),
                     [](const TOtuInfo* Info) { return !Trim(Info->GetSpName()).empty(); });
}

TStringList TAnalysisInfo::AllSpeciesNamesToStringList() const {
  TStringList Names;
  // Taxa without a species name add an empty entry, so the list stays parallel to MyUsedOtuInfos.
  for (const TOtuInfo* Info : MyUsedOtuInfos) Names.Add(Info->GetSpName());
  return Names;
}

TStringList TAnalysisInfo::UniqueSpeciesNamesToStringList() const {
  // The set drops duplicates and sorts: "b", "a", "b" gives "a", "b". The order of the taxa is
  // lost, and all empty names fall together into one empty entry.
  std::set<std::string> Unique;
  for (const TOtuInfo* Info : MyUsedOtuInfos) Unique.insert(Info->GetSpName());
  return TStringList(std::vector<std::string>(Unique.begin(), Unique.end()));
}

bool TAnalysisInfo::UpdateSpNamesInTreeList() {
  if (!MyOriTreeList || MyUsedOtuInfos.empty() || TransposeData) return false;
  try {
    for (const TOtuInfo* Info : MyUsedOtuInfos) MyOriTreeList->SetSpeciesNameForOTU(Info->GetSpName(), Info->GetName());
    return true;
  } catch (const std::exception&) {
    // Species names are a convenience of the display; a tree without them still serves.
    return false;
  }
}

// ---- Sequences ----

TStringList TAnalysisInfo::SequencesToStringList() const {
  TStringList Seqs;
  for (const TOtuInfo* Info : MyUsedOtuInfos) Seqs.Add(SequenceOf(*Info, FUsedCharLength));
  return Seqs;
}

// Makes Seqs the current sequences and the current ones the original. Each call shifts by one
// step, so a second call makes the first subsample the original and releases an owned list that
// held that place before.
void TAnalysisInfo::AddSubsampleSeqs(const TStringList& Seqs) {
  // The list that becomes the original stays alive with the descriptor.
  if (MySeqStrings && MySeqStrings == FOwnedSeqStrings.get()) FOwnedOriSeqStrings = std::move(FOwnedSeqStrings);
  // Moving the owner above does not move the list itself, so MySeqStrings still points to it.
  // Without that move, replacing FOwnedSeqStrings on the next line would free the list
  // MyOriSeqStrings refers to.
  MyOriSeqStrings = MySeqStrings;
  FOwnedSeqStrings = std::make_unique<TStringList>(Seqs);
  MySeqStrings = FOwnedSeqStrings.get();
}

bool TAnalysisInfo::SeqStringsToZovaFile(const std::string& FileName, const std::string& Title,
                                         const std::string& DataType) const {
  return DoSeqStringsToZovaFile(MySeqStrings, MyOtuNames, FileName, Title, DataType);
}

// Writes a header, then a name line and the sequence lines for each entry. Sequences and names are
// paired by index.
bool TAnalysisInfo::DoSeqStringsToZovaFile(const TStringList* Seqs, const TStringList& Names,
                                           const std::string& FileName, const std::string& Title,
                                           const std::string& DataType) {
  if (!Seqs) throw EZovaError("SeqStringsToZovaFile only available for ML analyses");
  WriteFileReplacing(FileName, [&](std::ostream& Out) {
    Out << "#ZOVA\n";
    if (!Trim(Title).empty()) Out << "!Title " << Title << ";\n";
    if (!Trim(DataType).empty()) Out << "!Format datatype=" << DataType << ";\n";
    Out << "\n";
    constexpr size_t LineLength = 80;
    for (int32_t i = 0; i < Seqs->Count(); ++i) {
      // If there are fewer names than sequences, the remaining sequences are still written, each
      // under a bare "#".
      const std::string Name = i < Names.Count() ? Names[i] : std::string();
      // Spaces become underscores, so "Homo sapiens" is written as "#Homo_sapiens".
      Out << "#" << ReplaceAll(Name, " ", "_") << "\n";
      const std::string& Seq = (*Seqs)[i];
      // The loop below writes nothing for an empty sequence, so a blank line takes its place.
      if (Seq.empty()) Out << "\n";
      // A sequence of 200 characters becomes lines of 80, 80 and 40; substr shortens the last
      // piece by itself.
      for (size_t p = 0; p < Seq.size(); p += LineLength) Out << Seq.substr(p, LineLength) << "\n";
    }
  });
  return RegularFileExists(FileName);
}

bool TAnalysisInfo::ExpandLbsBootAlignmentToZovaFile(const std::vector<int32_t>& Counts, int32_t NumPatterns,
                                                     int32_t NumSites, const TStringList& Seqs,
                                                     const TStringList& Names, const std::string& FileName,
                                                     const std::string& DataType) {
  // Expanded owns the full-length sequences until the file is written. The empty title passed on
  // leaves out the "!Title" line.
  const std::unique_ptr<TStringList> Expanded = ExpandBootAlignmentToFullSeqData(Counts, NumPatterns, NumSites, Seqs);
  return DoSeqStringsToZovaFile(Expanded.get(), Names, FileName, "", DataType);
}

}  // namespace zova
