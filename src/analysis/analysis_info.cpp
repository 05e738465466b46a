// TAnalysisInfo: construction, links to the request and the progress window,
// progress updates and the deep copy.

#include "analysis/analysis_info.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "analysis/analysis_settings.h"
#include "analysis/analysis_summary.h"
#include "analysis/dist_pack.h"
#include "analysis/little_bootstraps_summary.h"
#include "analysis/tree_pack.h"
#include "common/errors.h"
#include "common/file_utils.h"
#include "common/private_folder.h"
#include "data/data_services.h"
#include "data/sequence_list.h"
#include "data/tree_taxa_groups.h"
#include "likelihood/model_info.h"
#include "platform/main_thread.h"
#include "trees/calibration_records.h"
#include "trees/splits.h"
#include "trees/tree_data.h"
#include "trees/tree_list.h"

namespace zova {

// ---- Program-wide hooks ----

namespace {

// Guards the list in CopyHooks. Assign copies the list under it and runs the hooks after letting
// go, so a hook may register another or call Assign without blocking on this non-recursive mutex.
std::mutex HooksLock;

// The function-local static is built on the first call, so a module that registers during its own
// static initialisation finds a live list. Callers hold HooksLock.
std::vector<TAnalysisInfoCopyHook>& CopyHooks() {
  static std::vector<TAnalysisInfoCopyHook> Hooks;
  return Hooks;
}

// Shortest gap between two window refreshes in UpdateProgress. The constructor sets
// LastProgressUpdate back by this much, so the first call refreshes at once; calls at 0, 30 and 60
// ms refresh at 0 and 60.
constexpr std::chrono::milliseconds ProgressInterval{50};

}  // namespace

void AddAnalysisInfoCopyHook(TAnalysisInfoCopyHook Hook) {
  std::lock_guard Guard(HooksLock);
  // An empty function is dropped here because Assign calls the stored hooks unchecked, and calling
  // an empty std::function throws.
  if (Hook) CopyHooks().push_back(std::move(Hook));
}

// ---- Construction and links ----

TAnalysisInfo::TAnalysisInfo()
    : AnalysisPrefDlg(GetAnalysisPrefDlg()),
      AnalysisSummary(CreateAnalysisSummary()),
      LastProgressUpdate(std::chrono::steady_clock::now() - ProgressInterval),
      DataFilename(DataHost().GetDataFileName()),
      FGroupInfo(std::make_unique<TGroupInfo>(nullptr)) {
  AnalysisSummary->SetDataFileName(ExtractFileName(DataFilename));
  SetARP(nullptr);
}

// Once the delegated constructor has finished, the object counts as constructed: if
// SetMyProcessPack throws, the destructor still runs and unlinks the request.
TAnalysisInfo::TAnalysisInfo(TDistTreeDlgOption Operation, TProcessPack* ProcessPack) : TAnalysisInfo() {
  SetMyProcessPack(ProcessPack);
  InitialUsrOperation = Operation;
}

TAnalysisInfo::~TAnalysisInfo() {
  // The progress window goes first: it must never read a descriptor that is
  // being torn down.
  ReleaseARP().reset();
  // The request belongs to whoever made it; the descriptor only stops
  // listening to it.
  UnlinkPack();
  if (!FPrunedTreeFile.empty()) {
    // The error_code overload keeps a file that cannot be deleted from throwing out of the
    // destructor.
    std::error_code Ignored;
    ForgetScratchPlace(FPrunedTreeFile);
    std::filesystem::remove(FPrunedTreeFile, Ignored);
  }
}

// Moving FPackLinks out makes a second call take the short path. The local share also keeps the
// mutex alive until Guard, declared after it, has unlocked.
void TAnalysisInfo::UnlinkPack() {
  const std::shared_ptr<TPackLinks> Links = std::move(FPackLinks);
  if (!Links) {
    MyProcessPack = nullptr;
    return;
  }
  std::lock_guard<std::recursive_mutex> Guard(Links->Lock);
  if (TProcessPack* Pack = Links->Pack) {
    Links->Infos.erase(std::remove(Links->Infos.begin(), Links->Infos.end(), this), Links->Infos.end());
    // Several descriptors can be listed for one request, so its back pointer is cleared only when
    // it names this one.
    if (Pack->AnalysisInfo == this) Pack->AnalysisInfo = nullptr;
  }
  MyProcessPack = nullptr;
}

void TAnalysisInfo::LinkPack(TProcessPack* Pack) {
  if (!Pack) return;
  FPackLinks = Pack->Links();
  {
    std::lock_guard<std::recursive_mutex> Guard(FPackLinks->Lock);
    if (std::find(FPackLinks->Infos.begin(), FPackLinks->Infos.end(), this) == FPackLinks->Infos.end())
      FPackLinks->Infos.push_back(this);
    MyProcessPack = Pack;
  }
  if (Pack->WorkflowElement) WorkflowElementFinishedCallback = Pack->WorkflowElement->ElementFinishedCallback();
}

// With a null Pack, or off the main thread, FDataIsAmino keeps the answer it had.
void TAnalysisInfo::SetMyProcessPack(TProcessPack* Pack) {
  UnlinkPack();
  LinkPack(Pack);
  // The request's answer about its data, kept for the run's workers: the
  // request reads the open data, which only the main thread may reach.
  if (Pack && MainThread().RunsAsMainThread()) FDataIsAmino = Pack->HasAminoAcidData();
}

void TAnalysisInfo::ProcessPackFreedNotify(TProcessPack& Sender) {
  if (MyProcessPack && &Sender != MyProcessPack) throw EZovaError("Unexpected sender in ProcessPackFreedNotify");
  UnlinkPack();
}

void TAnalysisInfo::ForgetProcessPack(TProcessPack& Sender) {
  if (Sender.AnalysisInfo == this) Sender.AnalysisInfo = nullptr;
  MyProcessPack = nullptr;
}

// The workflow receiver is handed over only at this moment, so the request has to be linked first:
// SetMyProcessPack does not pass it to a window set earlier.
void TAnalysisInfo::SetARP(IRuntimeProgress* Progress) {
  ARP = Progress;
  if (Progress && MyProcessPack && MyProcessPack->IsWorkflowPack && MyProcessPack->ProgressDelegate)
    Progress->SetProgressDelegate(MyProcessPack->ProgressDelegate);
}

void TAnalysisInfo::SetOwnedARP(std::unique_ptr<IRuntimeProgress> Progress) {
  // The old object is unlinked and destroyed before the new one is linked. A null Progress also
  // clears an ARP that points at a window the descriptor does not own.
  ReleaseARP().reset();
  FOwnedARP = std::move(Progress);
  SetARP(FOwnedARP.get());
  if (!FOwnedARP) return;
  // The callback captures this and reads the counts when it is called, not now. ReleaseARP
  // therefore clears the back reference before the object is handed on.
  FOwnedARP->SetAnalysisInfo(this, [this] {
    TProgressDataSizes Sizes;
    Sizes.Taxa = static_cast<int32_t>(MyUsedOtuInfos.size());
    Sizes.Sites = NoOfSites;
    Sizes.Groups = NoOfGps;
    Sizes.Threads = NumberOfThreads;
    return Sizes;
  });
}

std::unique_ptr<IRuntimeProgress> TAnalysisInfo::ReleaseARP() {
  if (!FOwnedARP) return nullptr;
  if (ARP == FOwnedARP.get()) ARP = nullptr;
  FOwnedARP->SetAnalysisInfo(nullptr);
  return std::move(FOwnedARP);
}

bool TAnalysisInfo::UpdateProgress(int32_t Progress, const std::string& Status) {
  if (!ARP) return false;
  const auto Now = std::chrono::steady_clock::now();
  // A status that arrives too early is dropped, not queued: a "100%" sent 20 ms after "99%" was
  // shown does not appear unless it is sent again.
  if (Now - LastProgressUpdate >= ProgressInterval) {
    ARP->UpdateRunStatusInfo(Status, fmt::format("{}%", Progress));
    ARP->Refresh();
    LastProgressUpdate = Now;
  }
  // Callers pass this as their cancel check: a stop asked for is reported
  // also between refreshes.
  return ARP->GetUserCancelled();
}

TAnalysisSetting* TAnalysisInfo::FindAnalysisSetting(std::string_view Name) const {
  // Settings are keyed on the first 255 characters of their names.
  constexpr std::size_t KeyLength = 255;
  const std::string_view Key = Name.substr(0, KeyLength);
  // The first match in list order wins and empty slots are skipped. Two 300-character names that
  // differ only after character 255 count as the same.
  for (const auto& s : AnalysisSettings)
    if (s && std::string_view(s->GetName()).substr(0, KeyLength) == Key) return s.get();
  return nullptr;
}

void TAnalysisInfo::SetMyDistComputer(IAnalysisEngine* Computer, bool Owned) {
  // The pointer already owned must not go through reset, which would delete the object and keep
  // its address. With Owned false the descriptor just lets go, and freeing it becomes the caller's
  // task.
  if (FOwnedDistComputer.get() == Computer) {
    if (!Owned) (void)FOwnedDistComputer.release();
  } else {
    FOwnedDistComputer.reset(Owned ? Computer : nullptr);
  }
  FDistComputer = Computer;
}

int32_t TAnalysisInfo::NumBestFitModels() const { return MyMLAnalyzer ? MyMLAnalyzer->NumFittedModels() : 0; }

// Frees the list owned so far and repoints Calibrations with it, so that it is not left at the
// freed one; null clears both.
void TAnalysisInfo::SetCalibrations(std::unique_ptr<TCalibrations> List) {
  FOwnedCalibrations = std::move(List);
  Calibrations = FOwnedCalibrations.get();
}

TStringList& TAnalysisInfo::GetSeqStrings() {
  if (!MySeqStrings) {
    if (!FOwnedSeqStrings) FOwnedSeqStrings = std::make_unique<TStringList>();
    MySeqStrings = FOwnedSeqStrings.get();
  }
  return *MySeqStrings;
}

IAnalysisSummarySink* TAnalysisInfo::GetAnalysisSummary() { return AnalysisSummary.get(); }

void TAnalysisInfo::DeleteUsedOtuInfo(int32_t Index) {
  // An index out of range is ignored. NoOfSeqs and MyOtuNames are not adjusted here, so the caller
  // keeps them in step.
  if (Index < 0 || Index >= static_cast<int32_t>(MyUsedOtuInfos.size())) return;
  MyUsedOtuInfos.erase(static_cast<size_t>(Index));
}

void TAnalysisInfo::SetOwnedOtuInfos(std::vector<std::unique_ptr<TOtuInfo>> Records) {
  MyUsedOtuInfos = TOwnedOtuInfos(std::move(Records));
  FGroupInfo->SetUsedOtuInfos(&MyUsedOtuInfos.List());
}

// ---- Deep copy ----

namespace {

std::unique_ptr<TStringList> CopyList(const TStringList* Source) {
  return Source ? std::make_unique<TStringList>(*Source) : nullptr;
}

// The rows of Source, each Width cells of CellBytes bytes.
void CopyRows(const TSeqRowList& Source, TSeqRowList& Dest, int32_t Width) {
  Dest.Clear();
  const size_t Cells = static_cast<size_t>(std::max(Width, 0));
  for (int32_t i = 0; i < Source.Count(); ++i) {
    if (Source.IsWide()) {
      auto Row = std::make_unique<int32_t[]>(Cells);
      // make_unique zero-fills the array, so a null source row becomes a row of zeros and later
      // rows keep their indexes. Wide cells are 4 bytes: a Width of 10 copies 40 bytes.
      if (const int32_t* From = Source.WideRow(i)) std::memcpy(Row.get(), From, Cells * sizeof(int32_t));
      Dest.AddWide(std::move(Row));
    } else {
      auto Row = std::make_unique<uint8_t[]>(Cells);
      if (const uint8_t* From = Source.Row(i)) std::memcpy(Row.get(), From, Cells);
      Dest.Add(std::move(Row));
    }
  }
}

}  // namespace

// Copies field by field: a member not named here keeps its present value, so a new member needs a
// line here to travel. The request link is not copied.
void TAnalysisInfo::Assign(const TAnalysisInfo& Source) {
  // Without this, clearing MyPartitionSeqs below would destroy the lists about to be copied.
  if (&Source == this) return;
  CodonsTreatedAsMissingData = Source.CodonsTreatedAsMissingData;
  UseFixedEvolutionaryRate = Source.UseFixedEvolutionaryRate;
  FixedEvolutionaryRate = Source.FixedEvolutionaryRate;
  DataFilename = Source.DataFilename;
  LogLikelihoodWithClock = Source.LogLikelihoodWithClock;
  LogLikelihoodWithoutClock = Source.LogLikelihoodWithoutClock;
  MolecularClockTest = Source.MolecularClockTest;
  InvarWithClock = Source.InvarWithClock;
  GammaWithClock = Source.GammaWithClock;
  InvarWithoutClock = Source.InvarWithoutClock;
  GammaWithoutClock = Source.GammaWithoutClock;
  FullModelName = Source.FullModelName;
  CodonPositionsUsed = Source.CodonPositionsUsed;
  ClockType = Source.ClockType;
  ClockLevel = Source.ClockLevel;
  MergeRates = Source.MergeRates;
  DegreesOfFreedom = Source.DegreesOfFreedom;
  IsQuenbyAnalysis = Source.IsQuenbyAnalysis;
  QuenbySite = Source.QuenbySite;
  if (Source.OptionValues) OptionValues = CopyList(Source.OptionValues.get());
  FChosenOptionStrings = Source.FChosenOptionStrings;
  StrellTargetSequence = Source.StrellTargetSequence;
  StrellTargetName = Source.StrellTargetName;
  SiteLabelsText = Source.SiteLabelsText;
  if (Source.FGeneDupsInfo) GeneDupsInfo().Assign(*Source.FGeneDupsInfo);
  NoOfSeqs = Source.NoOfSeqs;
  NoOfSites = Source.NoOfSites;
  // Source may only link this list; the copy gets its own, so it does not depend on the list's
  // owner staying alive.
  if (Source.MySeqStrings) {
    FOwnedSeqStrings = CopyList(Source.MySeqStrings);
    MySeqStrings = FOwnedSeqStrings.get();
  }
  MyPartitionSeqs.clear();
  for (const auto& List : Source.MyPartitionSeqs) MyPartitionSeqs.push_back(CopyList(List.get()));
  MyDistSeqData.Clear();
  // Each row is copied one cell longer than the site count, 101 cells for 100 sites, so a non-null
  // source row must hold at least that many.
  CopyRows(Source.MySiteData, MySiteData, Source.NoOfSites + 1);
  NoOfStates = Source.NoOfStates;
  NoOfInfoSites = Source.NoOfInfoSites;
  ConstContribute = Source.ConstContribute;
  TvWeight = Source.TvWeight;
  if (Source.MyLabelsUsed) {
    FOwnedLabelsUsed = CopyList(Source.MyLabelsUsed);
    MyLabelsUsed = FOwnedLabelsUsed.get();
  }
  RecodeScheme = Source.RecodeScheme;
  RecodeSchemeName = Source.RecodeSchemeName;
  NoOfGammaCat = Source.NoOfGammaCat;
  MySiteCoverage = Source.MySiteCoverage;
  SearchFactor = Source.SearchFactor;
  SearchLevel = Source.SearchLevel;
  MaxNoOfTrees = Source.MaxNoOfTrees;
  NoOfGps = Source.NoOfGps;
  MyGpIds = Source.MyGpIds;
  MyNoOfClusters = Source.MyNoOfClusters;
  MyClusterIds = Source.MyClusterIds;
  SubsetOptions += Source.SubsetOptions;
  MyUsedOtuInfos = Source.MyUsedOtuInfos;
  FUsedCharLength = Source.FUsedCharLength;
  FUsedDataIsCoding = Source.FUsedDataIsCoding;
  FDataIsAmino = Source.FDataIsAmino;
  FTaxaSource = Source.FTaxaSource;
  FTaxaTaken = Source.FTaxaTaken;
  MyOtuNames.Assign(Source.MyOtuNames);
  FGroupInfo->Assign(*Source.FGroupInfo);
  // Comes after both copies above so the group record ends up bound to this descriptor's records
  // and not to Source's.
  FGroupInfo->SetUsedOtuInfos(&MyUsedOtuInfos.List());
  MyDistPack = Source.MyDistPack ? std::make_unique<TDistPack>(*Source.MyDistPack) : nullptr;
  if (Source.MyTreePack) {
    MyTreePack = std::make_unique<TTreePack>();
    MyTreePack->Assign(*Source.MyTreePack);
  } else {
    MyTreePack.reset();
  }
  NumberOfThreads = Source.NumberOfThreads;
  MyInitialTreeMethod = Source.MyInitialTreeMethod;
  MySiteFreqs = Source.MySiteFreqs;
  FMyBootReps = Source.FMyBootReps;
  NoOfReps = Source.NoOfReps;
  ValidReps = Source.ValidReps;
  BootRepsAskedBeforeStop = Source.BootRepsAskedBeforeStop;
  UserTreeFile = Source.UserTreeFile;
  MyUserNewickTree = Source.MyUserNewickTree;
  GlobalClockType = Source.GlobalClockType;
  ClockTypeSet = Source.ClockTypeSet;
  VelocronExportLines = CopyList(Source.VelocronExportLines.get());
  CalibrationFile = Source.CalibrationFile;
  MLSearchFilter = Source.MLSearchFilter;
  InitialUsrOperation = Source.InitialUsrOperation;
  // A copy computes nothing and reports to no window of its own until its
  // new owner gives it one.
  SetMyDistComputer(nullptr, false);
  ARP = nullptr;
  MyOriD = Source.MyOriD.Clone();
  MyShowD = Source.MyShowD.Clone();
  MyBootD = Source.MyBootD.Clone();
  MyOriTree = Source.MyOriTree ? Source.MyOriTree->Clone() : nullptr;
  if (Source.MyOriTreeList) {
    MyOriTreeList = std::make_unique<TTreeList>();
    MyOriTreeList->Assign(*Source.MyOriTreeList);
  } else {
    MyOriTreeList.reset();
  }
  if (Source.MyBootPartitionList) {
    // Needs the NoOfSeqs copied earlier in this method; the new list is built with it and with the
    // settings of Source's list before the contents are assigned.
    MyBootPartitionList = std::make_unique<TPartitionList>(NoOfSeqs, Source.MyBootPartitionList->MaxNoOfTrees(),
                                                           Source.MyBootPartitionList->isRooted(),
                                                           Source.MyBootPartitionList->HasBLensLists());
    MyBootPartitionList->Assign(*Source.MyBootPartitionList);
    BootPartitionListIsMeanBcl = Source.BootPartitionListIsMeanBcl;
  }
  if (Source.Calibrations && Source.Calibrations->Count() > 0) {
    auto List = std::make_unique<TCalibrations>();
    List->Assign(*Source.Calibrations);
    SetCalibrations(std::move(List));
  }
  // Engines of the modules above.
  std::vector<TAnalysisInfoCopyHook> Hooks;
  {
    std::lock_guard Guard(HooksLock);
    Hooks = CopyHooks();
  }
  // Run last, so each hook sees a copy whose other fields are filled in.
  for (const auto& Hook : Hooks) Hook(Source, *this);
}

}  // namespace zova
