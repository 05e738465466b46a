// TAnalysisInfo: queries, setters, the group record, gene duplications, the
// per-taxon service data and the Strell descriptor.

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <mutex>

#include "analysis/analysis_info.h"
#include "analysis/dist_pack.h"
#include "common/environment_info.h"
#include "common/errors.h"
#include "common/string_utils.h"
#include "common/export_kinds.h"
#include "common/file_utils.h"
#include "common/text_input.h"
#include "common/zova_switches.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"
#include "data/sequence_list.h"
#include "data/tree_taxa_groups.h"
#include "trees/calibration_records.h"
#include "trees/splits.h"
#include "trees/tree_list.h"

namespace zova {

// Both limits are exclusive: 10000 amino acid sites are not large, 10001 are, and other data
// become large at 50001. isAminoAcid throws when the data type cannot be told, so this query needs
// a descriptor whose type is known.
bool TAnalysisInfo::IsLargeDataForML() const {
  const bool Amino = isAminoAcid();
  return Amino ? TotalNoOfSites() > 10000 : TotalNoOfSites() > 50000;
}

// The operation the user started decides first. If it is no timing kind, the process pack can
// still make the run one, since a request may list several process types.
bool TAnalysisInfo::IsTimingAnalysis() const {
  if (IsVelocronAnalysis(InitialUsrOperation)) return true;
  // Without a pack there is nothing more to ask, and the loop below would read through a null
  // pointer.
  if (!MyProcessPack) return false;
  TProcessTypesSet Types;
  // Just the first NumProcessTypes entries count; what lies behind them in ProcessType is ignored.
  for (int32_t i = 0; i < MyProcessPack->NumProcessTypes; ++i)
    Types.Include(MyProcessPack->ProcessType[static_cast<size_t>(i)]);
  return IsVelocronAnalysis(Types);
}

// Looks at the starting operation alone and, unlike IsTimingAnalysis, does not search the process
// pack.
bool TAnalysisInfo::IsAncestralSeqsOperation() const {
  switch (InitialUsrOperation) {
    case dtdoMPInferAncSeq:
    case dtdoMLInferAncSeq:
    case dtdoMPInferAncSeqQuenby:
    case dtdoMLInferAncSeqQuenby:
      return true;
    default:
      return false;
  }
}

// Covers distance estimates and tests as well as trees built from distances (neighbor joining,
// minimum evolution, UPGMA). An operation added to the enum counts as not pairwise until it is
// listed here.
bool TAnalysisInfo::IsPairwiseStyleAnalysis() const {
  switch (InitialUsrOperation) {
    case dtdoPairwiseDist:
    case dtdoOverallMean:
    case dtdoWithinGroupMean:
    case dtdoBetweenGroupMean:
    case dtdoNetGroupMean:
    case dtdoAvgDiversityWithinSubPops:
    case dtdoAvgDiversityForEntirePop:
    case dtdoInterPopDiversity:
    case dtdoPropOfInterPopDiversity:
    case dtdoSelectionExactTest:
    case dtdoSelectionZGpTest:
    case dtdoSelectionZTest:
    case dtdoTajimaNeutralityTest:
    case dtdoTajimaClockTest:
    case dtdoCompositionDistance:
    case dtdoDisparityIndex:
    case dtdoDisparityIndexTest:
    case dtdoMCLComputePattern:
    case dtdoMCLTsTvBias:
    case dtdoNJTree:
    case dtdoMETree:
    case dtdoUPGMATree:
    case dtdoOLSInteriorBranchTest:
    case dtdoOLSComputeUserTreeBLens:
    case dtdoStrell:
      return true;
    default:
      return false;
  }
}

// The kind comes in as an argument, so a caller may ask about an operation other than
// InitialUsrOperation. The answer still depends on this descriptor in one case, dtdoEpML.
bool TAnalysisInfo::TreeNeedsRootedOnOutgroup(TDistTreeDlgOption Operation) const {
  switch (Operation) {
    case dtdoMLClockTest:
    case dtdoMLClockTestLocal:
    case dtdoMPInferAncSeq:
    case dtdoMPPredictLivingSeq:
    case dtdoMLPredictLivingSeq:
    case dtdoVelocronML:
    case dtdoVelocronBLens:
    case dtdoVelocronLS:
    case dtdoRatelinkBlens:
    case dtdoRatelinkML:
    case dtdoVcdtML:
    case dtdoVcdtLS:
    case dtdoVcdtBlens:
    case dtdoLbsTiming:
      return true;
    case dtdoEpML:
      // If the user tree's own times are kept, the tree is taken as it stands and needs no rooting
      // on the outgroup.
      return !KeepUserTreeTimes;
    default:
      return false;
  }
}

// Sources are asked in a fixed order: the distance pack, then the type remembered by
// SetMyOtuInfos, then the kinds of analysis that count as not amino acid. If none answers it
// throws, so callers that may meet a bare descriptor must catch.
bool TAnalysisInfo::isAminoAcid() const {
  if (MyDistPack) return MyDistPack->DoesContain(gdAmino);
  // Tests whether a type was remembered, not what it is: a stored false ends the search here too.
  if (FDataIsAmino) return *FDataIsAmino;
  if (IsGeneDupsTree() || IsVelocronBLensAnalysis(InitialUsrOperation)) return false;
  throw EZovaError("AnalysisInfo is missing packs");
}

bool TAnalysisInfo::IsCoding() const {
  // A result window keeps describing its own data after another file is opened.
  return FUsedDataIsCoding.value_or(false);
}

// The first source that is not empty wins, and NoOfSeqs is not consulted. A descriptor restored
// from a session has its taxon records emptied, so its count comes from the stored names.
int32_t TAnalysisInfo::NoOfTaxa() const {
  if (!MyUsedOtuInfos.empty()) return static_cast<int32_t>(MyUsedOtuInfos.size());
  if (MyOtuNames.Count() > 0) return MyOtuNames.Count();
  if (MyOriTreeList && MyOriTreeList->NoOfOTUs() > 0) return MyOriTreeList->NoOfOTUs();
  return 0;
}

// The length of the first sequence stands for all, which presumes aligned data. The original
// strings are preferred to the ones in use, and without any sequence the result is 0.
int32_t TAnalysisInfo::OrigNumSites() const {
  if (MyOriSeqStrings && MyOriSeqStrings->Count() > 0) return static_cast<int32_t>((*MyOriSeqStrings)[0].size());
  if (MySeqStrings && MySeqStrings->Count() > 0) return static_cast<int32_t>((*MySeqStrings)[0].size());
  return 0;
}

// Sets flag and value together, so that the rate is not stored while the switch that makes it
// count is still off.
void TAnalysisInfo::SetFixedEvolutionaryRate(double Rate) {
  UseFixedEvolutionaryRate = true;
  FixedEvolutionaryRate = Rate;
}

void TAnalysisInfo::SetTargetPrecisionStdDev(double Value) {
  // The tolerance lets through a 2.5 that carries a rounding error from arithmetic or text
  // conversion. Anything else throws before the field is touched.
  if (std::fabs(Value - 1.0) > 1e-12 && std::fabs(Value - 2.5) > 1e-12)
    throw EZovaError(fmt::format("invalid target precision std dev. Must be 1 or 2.5 but got {:.2f}", Value));
  FTargetPrecisionStdDev = Value;
}

std::string TAnalysisInfo::PercentSitesPerSubSampleStr() const {
  // The field already holds a percentage and is only rounded, not scaled: 12.6 becomes "13%".
  return fmt::format("{:.0f}%", PercentSitesPerSubSample);
}

bool TAnalysisInfo::AllLittleBootstrapParamsAreAdaptive() const {
  return UseAdaptiveRepsPerSample && UseAdaptiveNumSamples && UseAdaptivePercentageOfSites;
}

bool TAnalysisInfo::AllLittleBootstrapParamsAreFixed() const {
  // Not the opposite of the adaptive query: with one switch on and two off both return false. This
  // one also asks for IsLittleBootstrap, since all switches are off in an ordinary bootstrap too.
  return IsLittleBootstrap && !UseAdaptiveRepsPerSample && !UseAdaptiveNumSamples && !UseAdaptivePercentageOfSites;
}

bool TAnalysisInfo::CanDisplayConsensusTree() const {
  if (!MyBootPartitionList || MyBootPartitionList->NoOfPartitions() < 1) return false;
  // Under subsampling the partition list qualifies only once it is marked by
  // BootPartitionListIsMeanBcl; an ordinary bootstrap needs just one partition.
  return !IsSubsampling || BootPartitionListIsMeanBcl;
}

int32_t TAnalysisInfo::NumCalibrations() const { return Calibrations ? Calibrations->Count() : 0; }

bool TAnalysisInfo::IsVcdt() const { return Calibrations && Calibrations->IsSampleTimes(); }

bool TAnalysisInfo::UsesCalibrationDensities() const {
  return Calibrations && Calibrations->GetUsesCalibrationDensities();
}

// ---- Groups and taxa ----

TGroupInfo& TAnalysisInfo::GroupInfo() {
  // The group record holds bare pointers to the taxon list and the tree list. They are renewed on
  // each call, because either may have been replaced since the last one.
  FGroupInfo->SetUsedOtuInfos(&MyUsedOtuInfos.List());
  if (FGroupInfo->GetTreeList() != MyOriTreeList.get()) FGroupInfo->SetTreeList(MyOriTreeList.get());
  return *FGroupInfo;
}

TStringList& TAnalysisInfo::MyGpNames() { return GroupInfo().GetGroupNames(); }

void TAnalysisInfo::SetMyGpNames(const TStringList& List) {
  // An empty list clears the names directly and does not go through SetGroupNames.
  if (List.Count() == 0)
    GroupInfo().GroupNames.Clear();
  else
    GroupInfo().SetGroupNames(List);
}

// Once trees or taxon records exist, the group record holds the flags. Before that, the flags read
// from a session answer, so a restored descriptor can be asked before its trees are linked.
TBoolArray TAnalysisInfo::GetOutgroupMembers() const {
  if (MyOriTreeList && MyOriTreeList->NoOfOTUs() > 0) return FGroupInfo->GetOutgroupMembers();
  if (!MyUsedOtuInfos.empty()) return FGroupInfo->GetOutgroupMembers();
  return FSessionOutgroupFlags;
}

bool TAnalysisInfo::OutgroupDefined() const {
  for (uint8_t Flag : GetOutgroupMembers())
    if (Flag) return true;
  return false;
}

// Looks for a flag that is not set. With flags 1, 0 both this and OutgroupDefined are true; with
// no flags at all both are false.
bool TAnalysisInfo::IngroupDefined() const {
  for (uint8_t Flag : GetOutgroupMembers())
    if (!Flag) return true;
  return false;
}

// Notes, along with the taxa, what is known of the data set open at this moment, because later
// queries must not depend on whatever is open then. Call it while the data the taxa came from are
// still active.
void TAnalysisInfo::SetMyOtuInfos(const TOtuInfoList& List) {
  MyUsedOtuInfos = TOwnedOtuInfos(List, CurrentCharacterKeepers());
  // -1 means that no data set was open, which differs from a length of 0.
  FUsedCharLength = D_InputSeqData ? D_InputSeqData->GetCharDataLength() : -1;
  FUsedDataIsCoding = D_InputSeqData && D_InputSeqData->GetIsCoding();
  FTaxaSource = D_InputSeqData.Share();
  FTaxaTaken = true;
  // Taken again with the taxa: the request may have gained its kinds since it was linked.
  if (MyProcessPack) FDataIsAmino = MyProcessPack->HasAminoAcidData();
  FGroupInfo->SetUsedOtuInfos(&MyUsedOtuInfos.List());
}

bool TAnalysisInfo::TaxaSourceIsActive() const {
  // A descriptor that took no taxa is not tied to a data set and counts as active. Otherwise the
  // remembered source must be the very object open now; a source that is gone yields null and does
  // not match an open one.
  return !FTaxaTaken || FTaxaSource.lock().get() == D_InputSeqData.get();
}

void TAnalysisInfo::SetMyOriTreeList(std::unique_ptr<TTreeList> List) {
  // The new list is installed before the group record is pointed at it, so the record is not left
  // with a pointer to the list just destroyed. Null is allowed and detaches the trees.
  MyOriTreeList = std::move(List);
  FGroupInfo->SetTreeList(MyOriTreeList.get());
  FGroupInfo->SetUsedOtuInfos(&MyUsedOtuInfos.List());
  if (!MyOriTreeList) return;
  // Flags restored from a session come back into the trees.
  if (!FSessionOutgroupFlags.empty() && MyOriTreeList->NoOfOTUs() > 0) {
    // Tree and session may differ in size: with 10 taxa and 8 flags only the first 8 are looked
    // at.
    const int32_t n = std::min<int32_t>(MyOriTreeList->NoOfOTUs(), static_cast<int32_t>(FSessionOutgroupFlags.size()));
    for (int32_t i = 0; i < n; ++i)
      if (FSessionOutgroupFlags[static_cast<size_t>(i)]) FGroupInfo->SetIsOutgroupMember(i, true);
  }
  // Species names go from the taxon records to the tree list by taxon name; empty records and
  // empty species names are passed over.
  if (!MyUsedOtuInfos.empty() && MyOriTreeList->NoOfOTUs() > 0)
    for (const TOtuInfo* r : MyUsedOtuInfos)
      if (r && !r->GetSpName().empty()) MyOriTreeList->SetSpeciesNameForOTU(r->GetSpName(), r->GetName());
}

// ---- Values read from the options dialog ----

double TAnalysisInfo::MaxPercentSnvDiffForIdentSeqs() const {
  // The run's own setting: the dialog may serve another analysis by now.
  if (HasFloatSetting("% SNVs for Identical sequences")) return GetFloatSetting("% SNVs for Identical sequences");
  return 0.0;
}

TVelocronVarianceMethod TAnalysisInfo::VelocronVarianceMethod() const { return vvmNone; }

TStringList TAnalysisInfo::AnalysisPrefsChosen() const { return FChosenOptionStrings; }

std::string TAnalysisInfo::OperatingSystem() const { return GetOperatingSystem(); }

std::string TAnalysisInfo::UserTreeFileNameOnly() const { return ExtractFileName(UserTreeFile); }

std::string TAnalysisInfo::GetEPFocalSequence() const {
  // The index found among the names is used for the sequences too, so MyOtuNames and MySeqStrings
  // must keep the same order.
  const int32_t Index = MyOtuNames.IndexOf(EpFocalSequenceName);
  if (Index < 0) throw EZovaError("Application Error: focal sequence for EP calculation is not defined");
  if (MySeqStrings && Index < MySeqStrings->Count()) return (*MySeqStrings)[Index];
  throw EZovaError("Application Error: missing focal sequence - probably an invalid call to EP calculation utils");
}

std::string TAnalysisInfo::DataTitle() const { return ARP ? ARP->GetDataTitle() : std::string(); }

// ---- Gene duplications ----

void TAnalysisInfo::SetIsGeneDupsTree(bool Value) {
  if (Value && !FGeneDupsInfo) FGeneDupsInfo = std::make_unique<TGeneDupsInfo>();
}

TGeneDupsInfo& TAnalysisInfo::GeneDupsInfo() {
  // Creates the record on demand. Calling this therefore has an effect even without a change to
  // the record, since WriteToFile stores a duplication record whenever one exists.
  if (!FGeneDupsInfo) FGeneDupsInfo = std::make_unique<TGeneDupsInfo>();
  return *FGeneDupsInfo;
}

// ---- Per-taxon service data ----

void TAnalysisInfo::SetMyChronoraTaxonData(int32_t Index, const TChronoraTaxonDataBase* Data) {
  // Slots are sized once, on the first call, from the taxon count at that time. Taxa must be in
  // place before then; one added later gets no slot and its index throws.
  if (!FHasChronoraSlots) {
    FChronoraTaxonData.clear();
    FChronoraTaxonData.resize(static_cast<size_t>(std::max(NoOfTaxa(), 0)));
    FHasChronoraSlots = true;
  }
  if (Index < 0 || Index >= static_cast<int32_t>(FChronoraTaxonData.size()))
    throw EZovaError(fmt::format("Application Error: taxon index {} is outside 0..{}", Index,
                                 static_cast<int32_t>(FChronoraTaxonData.size()) - 1));
  // The descriptor keeps a clone, so the caller remains owner of Data. Null empties the slot.
  FChronoraTaxonData[static_cast<size_t>(Index)] = Data ? Data->Clone() : nullptr;
}

int32_t TAnalysisInfo::ChronoraTaxonDataCount() const {
  int32_t n = 0;
  for (const auto& d : FChronoraTaxonData)
    if (d) ++n;
  return n;
}

// An index out of range gives null here, while the setter throws. The pointer belongs to the
// descriptor and ends when its slot is set again.
const TChronoraTaxonDataBase* TAnalysisInfo::GetChronoraTaxonData(int32_t Index) const {
  if (Index < 0 || Index >= static_cast<int32_t>(FChronoraTaxonData.size())) return nullptr;
  return FChronoraTaxonData[static_cast<size_t>(Index)].get();
}

// ---- Strell ----

namespace {
std::mutex StrellLock;
TPairwiseDistancesComputer& InstalledComputer() {
  static TPairwiseDistancesComputer c;
  return c;
}
}  // namespace

void SetPairwiseDistancesComputer(TPairwiseDistancesComputer Computer) {
  std::lock_guard Guard(StrellLock);
  InstalledComputer() = std::move(Computer);
}

TStrellAnalysisInfo::TStrellAnalysisInfo() = default;
TStrellAnalysisInfo::TStrellAnalysisInfo(TDistTreeDlgOption Operation, TProcessPack* ProcessPack)
    : TAnalysisInfo(Operation, ProcessPack) {}
TStrellAnalysisInfo::~TStrellAnalysisInfo() = default;

void TStrellAnalysisInfo::ReadTargetData(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  if (!In) throw EFileError("Unable to open the query sequence file " + FileName);
  SkipUtf8Bom(In);
  std::string Line;
  while (std::getline(In, Line)) {
    // The file is opened in binary mode, so the carriage return of Windows line ends is still in
    // the line and has to be taken off by hand.
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    // A sequence may run over several lines; a new name starts a new one.
    if (Line.find('>') != std::string::npos) {
      StrellTargetName = Line.substr(1);
      // Starting afresh at each name means that of several records in one file the last one
      // remains.
      StrellTargetSequence.clear();
    } else {
      StrellTargetSequence += Trim(Line);
    }
  }
}

void TStrellAnalysisInfo::ComputePwDistances() {
  TPairwiseDistancesComputer Computer;
  {
    // The lock covers only the copy. The computation runs without it, so a long run does not block
    // SetPairwiseDistancesComputer.
    std::lock_guard Guard(StrellLock);
    Computer = InstalledComputer();
  }
  if (!Computer) throw EZovaError("Application Error: no computer of pairwise distances is installed");
  TargetDistances = Computer(*this);
}

void TStrellAnalysisInfo::UpdateAugmentedMatrix() {
  // One distance per sequence is required, and a square matrix that covers at least NoOfSeqs taxa;
  // the check comes before any change, so a refused call leaves matrix and names as they were.
  if (static_cast<int32_t>(TargetDistances.size()) != NoOfSeqs || !MyOriD || !MyOriD.IsSquare() ||
      MyOriD.NoOfTaxa() < NoOfSeqs)
    throw EZovaError("Application Error: the distance matrix does not fit the query's distances");
  MyOriD = AugmentDistanceMatrix(MyOriD, TargetDistances);
  // Matrix and names must receive the same exchange of first and last place. With A, B, C and
  // query Q the names become Q, A, B, C and then C, A, B, Q, so the query ends at index NoOfSeqs
  // and C moves to the front.
  SwapRectDistEntries(MyOriD, NoOfSeqs + 1, 0, NoOfSeqs);
  MyOtuNames.Insert(0, StrellTargetName);
  MyOtuNames.Exchange(0, MyOtuNames.Count() - 1);
}

}  // namespace zova
