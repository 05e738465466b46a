/*
 * Holds one sequence data set and hands out the active one. The active set sits in a single shared
 * slot that the main thread alone touches; workers keep a share of it, so replacing the set does
 * not free it under them. A reader fills the set with taxa and sites and then calls Initialize,
 * which builds the display list and marks the derived tables as pending. Row-based look-ups go
 * through the display list to the taxa, and site look-ups go through the codon position lists
 * while the translation is shown. Readers are counted: the first one freezes a copy of the view
 * state, and edits wait in WhenNoReaders until the last has gone.
 */
#include "data/input_seq_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "common/char_codes.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/genetic_codes.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/zova_switches.h"
#include "data/seq_data_workers.h"
#include "data/sequence_list.h"
#include "platform/dialogs.h"
#include "platform/main_thread.h"

namespace zova {

namespace {

// The active slot; the main thread alone reads and writes it.
std::shared_ptr<TD_InputSeqData>& ActiveSlot() {
  // A function-local static is created at the first call, so the slot is ready even for code that
  // runs before the other globals of this file are set up.
  static std::shared_ptr<TD_InputSeqData> slot;
  return slot;
}

// Returns at once on the main thread. Elsewhere it writes the fault to stderr and then either
// aborts the program, when StopAtProgramFaults is set, or throws, so a caller never goes on to
// touch the slot from a worker.
void CheckOnMainThread() {
  if (MainThread().RunsAsMainThread()) return;
  std::fputs(
      "ZOVA: the active sequence data set was reached from a worker thread; a worker reads the share it was given "
      "at its launch (TSeqDataReader).\n",
      stderr);
  if (StopAtProgramFaults.load()) std::abort();
  // The run that reached it fails (its thread turns this into its message
  // and ends); the windows and the other runs go on.
  throw EZovaError(MsgActiveSetReachedFromWorker, HC_Unexpected_Error);
}

// The last share may be dropped by a worker: the set (its wait window, the
// explorers' switch) is freed on the main thread.
struct TFreeOnMainThread {
  // The pointer is captured by value, because the shared pointer that ran this deleter is gone by
  // the time the queued call frees the set.
  void operator()(TD_InputSeqData* Data) const {
    if (MainThread().RunsAsMainThread())
      delete Data;
    else
      QueueOnMainThread([Data] { delete Data; });
  }
};

// The new set is in the slot before the old one is released, so code run by the old set's
// destructor finds the new set, or null, as the active one. The old set is destroyed here only
// when no worker holds a share; otherwise it lives until the last share is dropped. The explorers'
// switch is set last, and installing null turns it off.
void InstallActive(std::shared_ptr<TD_InputSeqData> Data) {
  CheckOnMainThread();
  std::shared_ptr<TD_InputSeqData> previous = std::move(ActiveSlot());
  ActiveSlot() = std::move(Data);
  previous.reset();
  TD_InputSeqData* now = ActiveSlot().get();
  DataHost().SetExplorersDisabledForLargeData(now && now->GetExplorersDisabled());
}

}  // namespace

// The raw pointer does not keep the set alive: it can dangle once another set is installed. Work
// that outlasts the current step on the main thread takes a Share instead.
TD_InputSeqData* TActiveSeqData::get() const {
  CheckOnMainThread();
  return ActiveSlot().get();
}

std::shared_ptr<TD_InputSeqData> TActiveSeqData::Share() const {
  CheckOnMainThread();
  return ActiveSlot();
}

// The explorers' large-data switch follows the set that is active after a
// change; a set that is not active never touches it.
void SetActiveSeqData(std::unique_ptr<TD_InputSeqData> Data) {
  if (Data && Data.get() == ActiveSlot().get()) return;
  // The custom deleter is bound here and travels with every later share. Should the shared pointer
  // fail to allocate its control block, its constructor runs the deleter, so the released pointer
  // is not leaked.
  InstallActive(std::shared_ptr<TD_InputSeqData>(Data.release(), TFreeOnMainThread{}));
}

void FreeActiveSeqData() { InstallActive(nullptr); }

std::shared_ptr<TD_InputSeqData> TakeActiveSeqData() {
  CheckOnMainThread();
  // Moving from a shared pointer leaves it null, so no set is active from here on, while the set
  // itself lives on in the returned share. The explorers' switch stays as it was until
  // RestoreActiveSeqData or another install sets it.
  return std::move(ActiveSlot());
}

// Takes the share itself rather than a bare pointer, so the set keeps its one reference count and
// its deleter; a second count on the same pointer would free it twice.
void RestoreActiveSeqData(std::shared_ptr<TD_InputSeqData> Data) { InstallActive(std::move(Data)); }

namespace {

// Base numbers of codon letters: T/U 0, C 1, A 2, G 3, anything else -1.
constexpr std::array<int8_t, 256> MakeCodonBaseTable() {
  // The numbers follow the order T, C, A, G, which is the order GetAA uses to index the code
  // table. Changing one without the other would translate every codon wrongly.
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -1;
  t['T'] = t['t'] = t['U'] = t['u'] = 0;
  t['C'] = t['c'] = 1;
  t['A'] = t['a'] = 2;
  t['G'] = t['g'] = 3;
  return t;
}
constexpr std::array<int8_t, 256> CodonBase = MakeCodonBaseTable();

// Group keys are cut to 255 characters.
std::string GroupKey(const std::string& Name) { return Name.size() > 255 ? Name.substr(0, 255) : Name; }

}  // namespace

// ---- Life cycle ----

TD_InputSeqData::TD_InputSeqData(bool NoGUI) : FNoGUI(NoGUI) { FWaitDlg = CreatePleaseWait(FNoGUI); }

// The order matters: the motif searches have to end before their data go, and the taxa's
// TranslatedData pointers are cleared before the buffers behind them are let go. Buffers are
// dropped by putting a fresh holder in place, so anyone who still shares the old holder keeps its
// contents.
TD_InputSeqData::~TD_InputSeqData() {
  // Motif searches read the data freed below.
  FMotifThreads.TerminateAll();
  FMotifThreads.WaitForAll();
  try {
    FGapCounts.clear();
    FSiteAttrArray.clear();
    FNexusFile.reset();
    FCodonInfo.reset();
    FCodonPos1.reset();
    FCodonPos2.reset();
    FCodonPos3.reset();
    FDispTaxaList.reset();
    if (FOtuInfos)
      for (const auto& info : FOtuInfos->Items())
        if (info) info->TranslatedData = nullptr;
    FTranslatedBuffers = std::make_shared<TCharBuffers>();
    FOtuInfos.reset();
    FDomainMarks.reset();
    FAllDomainInfo.reset();
    FSearchResults.clear();
    FWaitDlg.reset();
    ClearSequenceDataAndNames();
  } catch (const std::exception& E) {
    // An exception that leaves a destructor ends the program. The failure is therefore reported in
    // a dialog, and a failure of the dialog itself is swallowed.
    try {
      Dialogs().MessageDlg(
          std::string("ZOVA Encountered an error while closing the file.  Please submit a bug report with details "
                      "about how this happened, the data file, and this information: ") +
              "\n\r" + UserErrorText(E),
          TMsgDlgType::mtWarning, {mbOK}, 0);
    } catch (...) {
    }
  }
  FIncludedSites.clear();
}

void TD_InputSeqData::ClearSequenceDataAndNames() { FSeqData = std::make_shared<TCharBuffers>(); }

// A set being prepared merely records the value; InstallActive reads it when the set becomes the
// active one.
void TD_InputSeqData::SetExplorersDisabled(bool Value) {
  FExplorersDisabled = Value;
  if (D_InputSeqData == this) DataHost().SetExplorersDisabledForLargeData(Value);
}

void TD_InputSeqData::SetNexusFile(std::unique_ptr<IDataSourceFile> File) {
  if (File.get() != FNexusFile.get()) FNexusFile = std::move(File);
}

void TD_InputSeqData::SetAllDomainInfo(std::unique_ptr<TAllDomainInfo> Info) { FAllDomainInfo = std::move(Info); }

void TD_InputSeqData::SetCodeTable(std::string_view CodeTable) {
  if (!FCodonInfo) FCodonInfo = std::make_unique<TCodonInfo>();
  // The codon tables refuse anything but 64 letters before anything is copied.
  FCodonInfo->SetCodeTable(CodeTable);
  // GetAA reads this copy and not FCodonInfo, so the two have to change together. As the copy
  // comes after the check, a refused table leaves the previous one in force.
  std::copy(CodeTable.begin(), CodeTable.end(), FCodeTable.begin());
}

bool TD_InputSeqData::GetUseUnlabeledSites() const { return FDomainMarks ? FDomainMarks->UseUnlabeledSites : true; }

// Without site marks there is nowhere to keep the value: it is dropped, and the getter goes on
// answering true.
void TD_InputSeqData::SetUseUnlabeledSites(bool Value) {
  if (FDomainMarks) FDomainMarks->UseUnlabeledSites = Value;
}

// The returned pointer stays valid while further buffers are added, since growing the list moves
// the owning pointers and not the characters. It ends with FSeqData, which owns it.
char* TD_InputSeqData::AddSequenceBuffer(size_t Bytes) {
  FSeqData->push_back(std::make_unique<char[]>(Bytes));  // value-initialised: zero-filled
  return FSeqData->back().get();
}

// The first taxon fixes the number of sites unless it was set before, and a later sequence of
// another length raises before its buffer or record is added. The Id is the count before the
// insertion, so it equals the taxon's position at that moment: 0, 1, 2 and so on.
TOtuInfo* TD_InputSeqData::AddTaxon(const std::string& Name, std::string_view Sequence, const std::string& GroupName) {
  if (!FOtuInfos) FOtuInfos = std::make_unique<TAllOtuInfo>();
  if (FNoOfTaxa < 0) FNoOfTaxa = 0;
  if (FNoOfSites < 0) FNoOfSites = static_cast<int32_t>(Sequence.size());
  if (Sequence.size() != static_cast<size_t>(FNoOfSites))
    throw EZovaError(fmt::format("Sequence {} has {} sites; {} expected", Name, Sequence.size(), FNoOfSites));
  // The extra byte stays zero from the allocation and ends the string: 12 sites take 13 bytes, and
  // byte 12 is 0.
  char* buffer = AddSequenceBuffer(Sequence.size() + 1);
  std::memcpy(buffer, Sequence.data(), Sequence.size());
  auto info = std::make_unique<TOtuInfo>();
  info->Id = FOtuInfos->GetNoOfOtus();
  info->SetName(Name);
  info->IsUsed = true;
  info->SetSequence(buffer);
  if (!GroupName.empty()) {
    info->SetGpName(GroupName);
    info->IsOutgroupMember = SameText(GroupName, "outgroup");
  }
  TOtuInfo* raw = FOtuInfos->Insert(FOtuInfos->GetNoOfOtus(), std::move(info));
  FNoOfTaxa = FOtuInfos->GetNoOfOtus();
  return raw;
}

// Leaves FNoOfTaxa alone. Initialize takes it from this list when it is still negative and raises
// when a number set earlier differs from the list.
void TD_InputSeqData::SetOtuInfos(std::unique_ptr<TAllOtuInfo> Infos) { FOtuInfos = std::move(Infos); }

void TD_InputSeqData::SetDomainMarks(std::unique_ptr<TAllSiteDomainMark> Marks) { FDomainMarks = std::move(Marks); }

// Call this once the taxa, sites, marks and code table are in place. It settles unset counts,
// checks that the taxa and marks fit them, and builds the display list. It then resets the pending
// jobs, so results derived from earlier contents are computed again.
void TD_InputSeqData::Initialize() {
  if (FNoOfTaxa < 0) FNoOfTaxa = FOtuInfos ? FOtuInfos->GetNoOfOtus() : 0;
  if (FNoOfSites < 0) FNoOfSites = 0;
  if (FOtuInfos && FOtuInfos->GetNoOfOtus() != FNoOfTaxa)
    throw EZovaError(fmt::format("The data set has {} taxon records for {} taxa", FOtuInfos->GetNoOfOtus(), FNoOfTaxa));
  // Widened before multiplying, as the product can exceed 32 bits: 100,000 taxa of 30,000 sites
  // make 3,000,000,000, which is over the limit below and over the largest int32_t.
  const int64_t bases = static_cast<int64_t>(FNoOfSites) * static_cast<int64_t>(FNoOfTaxa);
  SetExplorersDisabled(bases > 2000000000LL && !IsDeveloper.load());

  FComputeAll = false;
  FSiteAttrArray.assign(static_cast<size_t>(FNoOfSites), TSiteAttr{});
  if (FIsNuc) {
    FNoOfNucSites = FNoOfSites;
    FIsAmino = false;
  }
  // Sites beyond the data of the marks would be read outside them.
  if (!FDomainMarks) {
    FDomainMarks = std::make_unique<TAllSiteDomainMark>();
    FDomainMarks->SetNoOfSites(FNoOfSites);
  } else if (FDomainMarks->GetNoOfSites() != FNoOfSites) {
    throw EZovaError(fmt::format("The site marks cover {} sites of {}", FDomainMarks->GetNoOfSites(), FNoOfSites));
  }

  // The display list has to exist before the first sequence is fetched, because GetSequence looks
  // up row 0 in it. With no row to show, FFirstSeq becomes null.
  FDispTaxaList = std::make_unique<TLongintList>();
  UpdateDispTaxaList();
  FFirstSeq = GetSequence(0);

  // The assignment discards whatever was pending. The codon site types are brought up to date
  // right away, while the jobs included after them are just marked and left for later.
  FJobsPending = TToJobsPending{svUpdateCodonSiteType};
  UpdateCodonSitesType();
  FJobsPending.Include(svUpdateBasicCounts);
  if (FIsNuc) {
    FJobsPending.Include(svUpdateNucVar);
    FJobsPending.Include(svUpdateSpecial);
  } else {
    FJobsPending.Include(svUpdateAminoVar);
  }

  if (FIsNuc && FIsCoding) {
    if (!FCodonInfo) FCodonInfo = std::make_unique<TCodonInfo>();
    // A table still filled with zeros means that none was chosen, so the standard genetic code is
    // used. A table that was already present is handed on by the call below, which also serves a
    // codon info created a moment ago.
    const bool emptyTable = std::all_of(FCodeTable.begin(), FCodeTable.end(), [](char c) { return c == 0; });
    if (emptyTable) SetCodeTable(GetStandardGeneticCode());
    FCodonInfo->SetCodeTable(std::string_view(FCodeTable.data(), FCodeTable.size()));
    // The three lists run in parallel: entry k of each gives the nucleotide site of the first,
    // second and third base of codon k. They start empty, and DoTranslation has them filled
    // through UpdateAACodonStarts.
    FCodonPos1 = std::make_unique<TLongintList>();
    FCodonPos2 = std::make_unique<TLongintList>();
    FCodonPos3 = std::make_unique<TLongintList>();
    FJobsPending += TToJobsPending{svUpdateAminoVar, svUpdateDegeneracy, svUpdateCodonStarts, svUpdateAASeq};
  }
}

// ---- Taxa, groups and labels ----

TOtuInfo* TD_InputSeqData::GetOtuInfoAtRow(int32_t Row) const {
  // Maps in two steps, from display row to list position to taxon. A row outside the display list,
  // or an entry that points outside the taxa, gives null, which the getters below turn into an
  // empty string, false or null.
  if (!FDispTaxaList || !FOtuInfos || Row < 0 || Row >= FDispTaxaList->Count()) return nullptr;
  const int32_t index = FDispTaxaList->Get(Row);
  if (index < 0 || index >= FOtuInfos->GetNoOfOtus()) return nullptr;
  return FOtuInfos->GetOtuInfo(index);
}

std::string TD_InputSeqData::GetTaxaName(int32_t Row) const {
  const TOtuInfo* info = GetOtuInfoAtRow(Row);
  return info ? info->GetName() : std::string();
}

std::string TD_InputSeqData::GetGpName(int32_t Row) const {
  const TOtuInfo* info = GetOtuInfoAtRow(Row);
  return info ? info->GetGpName() : std::string();
}

std::string TD_InputSeqData::GetSpName(int32_t Row) const {
  const TOtuInfo* info = GetOtuInfoAtRow(Row);
  return info ? info->GetSpName() : std::string();
}

std::string TD_InputSeqData::GetPopName(int32_t Row) const {
  const TOtuInfo* info = GetOtuInfoAtRow(Row);
  return info ? info->GetPopName() : std::string();
}

bool TD_InputSeqData::GetSeqUsed(int32_t Row) const {
  const TOtuInfo* info = GetOtuInfoAtRow(Row);
  return info && info->IsUsed;
}

TGeographicalInfo* TD_InputSeqData::GetGeographicalInfo(int32_t Row) const {
  const TOtuInfo* info = GetOtuInfoAtRow(Row);
  return info ? info->GeographicalInfo.get() : nullptr;
}

// Returns the translated letters while the translation is shown and the stored sequence otherwise.
// The result is null for a row without a taxon or a taxon without data, and it points into the
// set's own buffers, so callers must not free it.
const char* TD_InputSeqData::GetSequence(int32_t Row) const {
  try {
    const TOtuInfo* info = GetOtuInfoAtRow(Row);
    if (!info) return nullptr;
    if (IsShowingTranslation()) return info->TranslatedData;
    return info->GetSequence();
  } catch (const std::exception& E) {
    throw EZovaError(std::string("Error in GetSequence: ") + UserErrorText(E));
  }
}

std::unique_ptr<TStringList> TD_InputSeqData::GetTaxaNamesList() const {
  auto list = std::make_unique<TStringList>();
  if (!FOtuInfos) return list;
  // Follows the order of the taxa list, not the display order. An empty record adds an empty name,
  // so positions still match the list.
  for (const auto& info : FOtuInfos->Items()) list->Add(info ? info->GetName() : std::string());
  return list;
}

bool TD_InputSeqData::HasGroups() const { return FOtuInfos && FOtuInfos->HasGroupNames(); }
bool TD_InputSeqData::HasSpecies() const { return FOtuInfos && FOtuInfos->HasSpeciesNames(); }
bool TD_InputSeqData::HasPopulations() const { return FOtuInfos && FOtuInfos->HasPopulation(); }

// Counts distinct spellings over the whole list, whether or not a taxon is selected. Case matters
// here, so "Apes" and "apes" count as two, whereas SelectFirstInEachGroup treats them as one.
int32_t TD_InputSeqData::CountNoOfGps() const {
  if (!FOtuInfos) return 0;
  std::unordered_set<std::string> names;
  for (const auto& info : FOtuInfos->Items())
    if (info && !info->GetGpName().empty()) names.insert(info->GetGpName());
  return static_cast<int32_t>(names.size());
}

int32_t TD_InputSeqData::CountNoOfPopulations() const {
  if (!FOtuInfos) return 0;
  std::unordered_set<std::string> names;
  for (const auto& info : FOtuInfos->Items())
    if (info && !info->GetPopName().empty()) names.insert(info->GetPopName());
  return static_cast<int32_t>(names.size());
}

bool TD_InputSeqData::HasAnyGeographicalInfo() const {
  if (!FOtuInfos) return false;
  for (const auto& info : FOtuInfos->Items())
    if (info && info->GetHasAnyGeographicalInfo()) return true;
  return false;
}

int64_t TD_InputSeqData::GetTotalNumBases() const {
  return static_cast<int64_t>(FNoOfSites) * static_cast<int64_t>(FNoOfTaxa);
}

std::unique_ptr<THashList<TGroupCount>> TD_InputSeqData::GetGroupCounts() const {
  auto result = std::make_unique<THashList<TGroupCount>>();
  if (!FOtuInfos) return result;
  for (const auto& info : FOtuInfos->Items()) {
    if (!info) continue;
    const std::string gp = info->GetGpName();
    if (gp.empty()) continue;
    const std::string key = GroupKey(gp);
    TGroupCount* count = result->Find(key);
    // The entry keeps the full name while its key may be cut, so names that agree in their first
    // 255 characters are counted together under the first one met.
    if (!count) count = result->Add(key, std::make_unique<TGroupCount>(gp));
    count->Increment();
  }
  return result;
}

// Sorts by falling count, and equal counts by falling name. With A 3, B 5, C 3 and N = 2 the
// result is B, then C. A negative N gives an empty list, and an N beyond the number of groups
// gives them all.
std::unique_ptr<THashList<TGroupCount>> TD_InputSeqData::GetLargestGroups(int32_t N) const {
  auto counts = GetGroupCounts();
  std::vector<std::unique_ptr<TGroupCount>> sorted;
  for (int32_t i = 0; i < counts->Count(); ++i) sorted.push_back(counts->Extract(i));
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& A, const auto& B) {
    if (A->Count != B->Count) return A->Count > B->Count;
    return CompareText(A->Name, B->Name) > 0;
  });
  auto result = std::make_unique<THashList<TGroupCount>>();
  const size_t n = std::min(static_cast<size_t>(std::max(N, 0)), sorted.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string key = GroupKey(sorted[i]->Name);
    result->Add(key, std::move(sorted[i]));
  }
  return result;
}

// The lists hold plain pointers to taxa owned by FOtuInfos, so the result must not outlive them.
// The stable sort keeps taxa with equal time stamps in list order.
std::unique_ptr<THashList<TOtuInfoList>> TD_InputSeqData::GetGroupsSortedByTime() const {
  auto result = std::make_unique<THashList<TOtuInfoList>>();
  if (!FOtuInfos) return result;
  for (const auto& info : FOtuInfos->Items()) {
    if (!info) continue;
    const std::string gp = info->GetGpName();
    if (gp.empty()) continue;
    const std::string key = GroupKey(gp);
    TOtuInfoList* list = result->Find(key);
    if (!list) list = result->Add(key, std::make_unique<TOtuInfoList>());
    list->push_back(info.get());
  }
  for (int32_t i = 0; i < result->Count(); ++i) {
    TOtuInfoList* list = result->Items(i);
    std::stable_sort(list->begin(), list->end(),
                     [](const TOtuInfo* A, const TOtuInfo* B) { return CompareOtuByTimeStamp(A, B) < 0; });
  }
  return result;
}

void TD_InputSeqData::SelectAllSeqs() {
  if (!FOtuInfos) return;
  for (const auto& info : FOtuInfos->Items())
    if (info) info->IsUsed = true;
}

// Deselects and never selects: a taxon already unused is passed over and does not count as the
// first of its group. Taxa with a blank group keep their state. Used taxa with the groups X, x,
// none, X leave the first and third selected.
void TD_InputSeqData::SelectFirstInEachGroup() {
  if (!FOtuInfos) return;
  std::unordered_set<std::string> seen;
  for (const auto& info : FOtuInfos->Items()) {
    if (!info || !info->IsUsed) continue;
    const std::string gp = info->GetGpName();
    if (TrimView(gp).empty()) continue;
    std::string folded = gp;
    for (char& c : folded) c = LowerChar(c);
    if (!seen.insert(folded).second) info->IsUsed = false;
  }
}

std::unique_ptr<TSequenceList> TD_InputSeqData::GenerateTSequenceList() const {
  auto list = std::make_unique<TSequenceList>();
  list->Title = DataHost().GetDataTitle();
  list->IsDNA = FIsNuc;
  list->IsProteinCoding = FIsCoding;
  if (!FOtuInfos) return list;
  // A negative length would become a huge size_t, so it is raised to 0. The explicit length also
  // makes the copy below independent of a terminating zero.
  const size_t length = static_cast<size_t>(std::max(GetCharDataLength(), 0));
  for (const auto& info : FOtuInfos->Items()) {
    if (!info) continue;
    auto seq = std::make_unique<TSequence>();
    seq->SeqName = info->GetName();
    seq->GroupName = info->GetGpName();
    if (const char* data = info->GetSequence()) seq->SetSeqData(std::string(data, length));
    list->Add(std::move(seq));
  }
  return list;
}

// ---- Sites, genes and labels ----

TDomainInfo* TD_InputSeqData::GetDomainMark(int32_t Site) const {
  // While the translation is shown, Site counts codons, and the first base of the codon speaks for
  // all three. With first bases at sites 0, 3 and 6, Site 2 reads the mark of nucleotide site 6.
  if (!FDomainMarks) return nullptr;
  if (IsShowingTranslation()) {
    if (!FCodonPos1 || Site < 0 || Site >= FCodonPos1->Count()) return nullptr;
    return FDomainMarks->GetDomainMark(FCodonPos1->Get(Site));
  }
  return FDomainMarks->GetDomainMark(Site);
}

std::string TD_InputSeqData::GetDomainName(int32_t Site) const {
  const TDomainInfo* info = GetDomainMark(Site);
  return info ? info->Name : std::string();
}

std::string TD_InputSeqData::GetGeneName(int32_t Site) const {
  const TDomainInfo* info = GetDomainMark(Site);
  return info ? info->GeneName : std::string();
}

// Counts the domains known to the site marks; GetNoOfDomains below counts those of the separately
// kept FAllDomainInfo. The two sources are set independently, so the numbers need not agree.
int32_t TD_InputSeqData::GetDomainCount() const { return FDomainMarks ? FDomainMarks->GetNoOfDomains() : 0; }

int32_t TD_InputSeqData::GetNoOfDomains() const { return FAllDomainInfo ? FAllDomainInfo->GetNoOfDomains() : 0; }

// Gives '_' for an unlabelled or outside site. In the translated view a codon carries a label only
// when its three bases agree: a, a, a gives a, while a, a, b gives '_'.
char TD_InputSeqData::GetSiteLabel(int32_t Site) const {
  if (!FDomainMarks) return '_';
  auto labelAt = [this](int32_t S) -> char {
    return (S >= 0 && S < FDomainMarks->GetNoOfSites()) ? FDomainMarks->GetSiteMark(S) : '_';
  };
  if (IsShowingTranslation()) {
    if (!FCodonPos1 || Site < 0 || Site >= FCodonPos1->Count()) return '_';
    const char a = labelAt(FCodonPos1->Get(Site));
    const char b = labelAt(FCodonPos2->Get(Site));
    const char c = labelAt(FCodonPos3->Get(Site));
    return (a == b && b == c) ? a : '_';
  }
  return labelAt(Site);
}

char TD_InputSeqData::GetSiteLabelType(int32_t Index) const {
  return FDomainMarks ? FDomainMarks->GetSiteLabelType(Index) : ' ';
}

int32_t TD_InputSeqData::GetNoOfSiteLabelTypes() const {
  return FDomainMarks ? FDomainMarks->GetNoOfSiteLabelTypes() : 0;
}

bool TD_InputSeqData::HasSiteLabels() const { return FDomainMarks && FDomainMarks->HasLabelledSites(); }

// Works on the nucleotide sequence even while the translation is shown, which is why its bound is
// the nucleotide count when that is known. Site may be any base of the codon: a second base at
// site 10 starts the codon at 9 and reads sites 9 to 11. When no complete codon is found the three
// letters stay zero and go to GetAA like that.
std::string TD_InputSeqData::GetCodonStringAtNucSite(int32_t Site, int32_t Row) const {
  char codon[3] = {0, 0, 0};
  const TOtuInfo* info = GetOtuInfoAtRow(Row);
  const char* seq = info ? info->GetSequence() : nullptr;
  const int32_t nSites = FNoOfNucSites >= 0 ? FNoOfNucSites : FNoOfSites;
  if (seq && Site >= 0 && static_cast<size_t>(Site) < FSiteAttrArray.size()) {
    const TSiteAttr& attr = FSiteAttrArray[static_cast<size_t>(Site)];
    int32_t first = -1;
    if (attr.Contains(zov1stBase))
      first = Site;
    else if (attr.Contains(zov2ndBase))
      first = Site - 1;
    else if (attr.Contains(zov3rdBase))
      first = Site - 2;
    if (first >= 0 && first + 2 < nSites)
      for (int k = 0; k < 3; ++k) codon[k] = UpperChar(seq[first + k]);
  }
  const char aa = UpperChar(GetAA(codon[0], codon[1], codon[2]));
  return fmt::format("{} ({})", std::string(1, aa), UpperCase(GetThreeLetterCode(aa)));
}

// Accepts the four bases and U in either case. Gaps, identity symbols and ambiguity letters such
// as N or R give false.
bool TD_InputSeqData::IsGoodNuc(char Ch) {
  switch (Ch) {
    case 'A':
    case 'C':
    case 'G':
    case 'T':
    case 'U':
    case 'a':
    case 'c':
    case 'g':
    case 't':
    case 'u':
      return true;
    default:
      return false;
  }
}

char TD_InputSeqData::GetAA(char C1, char C2, char C3) const {
  const int b1 = CodonBase[static_cast<unsigned char>(C1)];
  const int b2 = CodonBase[static_cast<unsigned char>(C2)];
  const int b3 = CodonBase[static_cast<unsigned char>(C3)];
  // The codon is read as a three-digit number in base 4. ATG is 2, 0, 3, so the index is 16*2 +
  // 4*0 + 3 = 35, and the largest, GGG, is 63, the last of the 64 letters.
  if (b1 >= 0 && b2 >= 0 && b3 >= 0) return FCodeTable[static_cast<size_t>(16 * b1 + 4 * b2 + b3)];
  // Reached when at least one letter is no plain base. A single gap makes the whole codon a gap,
  // and other letters give '?', even where every reading of an ambiguous base would code for the
  // same amino acid.
  if (C1 == FGapSym || C2 == FGapSym || C3 == FGapSym) return '-';
  return '?';
}

// ---- Translation, progress and display ----

void TD_InputSeqData::RaiseIfStopped(int32_t Percent, const std::string& Status) {
  // Turns a Stop into an exception, so the work unwinds from any depth. On a worker thread the
  // check answers false, so nothing is raised there.
  if (DoProgressCheckCancel(Percent, Status)) throw EAbort("user cancelled");
}

// Returns true or leaves by an exception. The amino acids are computed only while svUpdateAASeq is
// pending; otherwise the letters from an earlier run are shown again.
bool TD_InputSeqData::DoTranslation() {
  // Hides the wait window on every way out, including a Stop and an error, because its destructor
  // runs during unwinding.
  struct THideWaitDlg {
    TD_InputSeqData* Data;
    ~THideWaitDlg() {
      if (Data->FWaitDlg && Data->FWaitDlg->GetVisible()) Data->FWaitDlg->Hide();
    }
  } hideWaitDlg{this};

  const auto codonCount = [this]() -> int32_t { return FCodonPos1 ? FCodonPos1->Count() : 0; };
  if (FJobsPending.Contains(svUpdateAASeq)) {
    // Has to come first: the loop below walks the codon position lists, which are stale or empty
    // until this has run.
    if (FJobsPending.Contains(svUpdateCodonStarts)) UpdateAACodonStarts();
    if (codonCount() == 0)
      RaiseErrorMessage(HC_Unexpected_Error, "There are 0 full codons in the data, so no translation is possible.");
    RaiseIfStopped(0, "Translating...");
    const int32_t nCodons = codonCount();
    // One percent of the work, in codons: 50 taxa of 400 codons make 20,000, so progress is
    // checked every 200. Below 100 codons in total the step is 0, and the test in the loop then
    // skips the remainder, which would divide by zero.
    const int64_t step = static_cast<int64_t>(FNoOfTaxa) * nCodons / 100;
    int64_t count = 0;
    // Fetched after the lists were updated. These pointers hold only as long as nothing resizes
    // the lists during the loop.
    const int32_t* p1 = FCodonPos1->Values().data();
    const int32_t* p2 = FCodonPos2->Values().data();
    const int32_t* p3 = FCodonPos3->Values().data();
    for (const auto& info : FOtuInfos->Items()) {
      if (!info) continue;
      const char* seq = info->GetSequence();
      char* out = info->TranslatedData;
      for (int32_t k = 0; k < nCodons; ++k) {
        ++count;
        if (step > 0 && count % step == 0) RaiseIfStopped(static_cast<int32_t>(count / step), "Translating...");
        if (!seq || !out) continue;
        out[k] = GetAA(UpperChar(seq[p1[k]]), UpperChar(seq[p2[k]]), UpperChar(seq[p3[k]]));
      }
    }
    // Cleared only after the last taxon. A Stop leaves the job pending, so the next call
    // translates from the start instead of showing a half-filled result.
    FJobsPending.Exclude(svUpdateAASeq);
  }
  if (codonCount() > 0) {
    // From here FNoOfSites counts codons, while FNoOfNucSites still holds the nucleotide count
    // that DoUntranslation puts back. The first sequence is fetched after the switch so that it
    // follows the data now shown.
    FNoOfSites = codonCount();
    ViewState().DispTranslated = true;
    FFirstSeq = GetSequence(0);
    FJobsPending.Include(svUpdateBasicCounts);
    return true;
  }
  // This call has to throw, as no value is returned on this path.
  RaiseErrorMessage(HC_Unexpected_Error, "There are 0 full codons in the data, so no translation possible.");
}

// Keeps the translated letters and does not mark them as pending, so switching back to the
// translation costs little.
void TD_InputSeqData::DoUntranslation() {
  FNoOfSites = FNoOfNucSites;
  ViewState().DispTranslated = false;
  FFirstSeq = GetSequence(0);
  FJobsPending.Include(svUpdateBasicCounts);
}

// With selected taxa only, the list comes from the taxa and the displayed count is noted in the
// view state. Otherwise row i shows taxon i, and a count still at -1 gives an empty list.
void TD_InputSeqData::UpdateDispTaxaList() {
  if (!FDispTaxaList) FDispTaxaList = std::make_unique<TLongintList>();
  TSeqDataExplorerState& state = ViewState();
  if (state.ShowsSelectedTaxaOnly() && FOtuInfos) {
    state.NoOfTaxaDisplayed = FOtuInfos->ConstructSelTaxaList(FDispTaxaList.get());
    return;
  }
  FDispTaxaList->Clear();
  FDispTaxaList->SetCapacity(std::max(FNoOfTaxa, 0));
  for (int32_t i = 0; i < FNoOfTaxa; ++i) FDispTaxaList->Add(i);
}

// Rows are counted from 1, both in StartRow and in the result. Every pass covers the range from
// StartRow to the end in its direction, without wrapping round, so a distant better match beats a
// near weaker one: for "ape" from row 1 over "Grape", "Ape man", "Ape" the answer is 3. StartRow
// itself is tested, so a search for the next hit starts one row further on.
int32_t TD_InputSeqData::FindRow(const std::string& Query, int32_t StartRow, IRuntimeProgress* Progress, bool Forward,
                                 bool Groups) {
  const int32_t n = FDispTaxaList ? FDispTaxaList->Count() : 0;
  const std::string upperQuery = UpperCase(Query);
  const char* anywhereText = Groups ? "For query anywhere in Group" : "For query anywhere in Taxa";
  const char* statusTexts[3] = {"For an exact match ...", "For \"begins with\" ...", anywhereText};
  for (int pass = 0; pass < 3; ++pass) {
    if (Progress) {
      Progress->SetProgress(0);
      Progress->UpdateRunStatusInfo("Searching", statusTexts[pass]);
    }
    for (int32_t r = StartRow; Forward ? r <= n : r >= 1; r += Forward ? 1 : -1) {
      if (r < 1 || r > n) continue;
      const std::string name = Groups ? GetGpName(r - 1) : GetTaxaName(r - 1);
      bool match = false;
      switch (pass) {
        case 0:
          match = SameText(name, Query);
          break;
        case 1:
          match = UpperCase(name).rfind(upperQuery, 0) == 0;
          break;
        default:
          match = ContainsText(name, Query);
          break;
      }
      if (match) return r;
      if (Progress && n > 0) Progress->SetProgress(static_cast<int32_t>(static_cast<int64_t>(r + 1) * 100 / n));
    }
  }
  return -1;
}

int32_t TD_InputSeqData::FindSequence(const std::string& Query, int32_t StartRow, IRuntimeProgress* Progress) {
  return FindRow(Query, StartRow, Progress, true, false);
}

int32_t TD_InputSeqData::FindPrevSequence(const std::string& Query, int32_t StartRow, IRuntimeProgress* Progress) {
  return FindRow(Query, StartRow, Progress, false, false);
}

int32_t TD_InputSeqData::FindGroup(const std::string& Query, int32_t StartRow, IRuntimeProgress* Progress) {
  return FindRow(Query, StartRow, Progress, true, true);
}

int32_t TD_InputSeqData::FindPrevGroup(const std::string& Query, int32_t StartRow, IRuntimeProgress* Progress) {
  return FindRow(Query, StartRow, Progress, false, true);
}

// Only the progress window can answer true. The wait window just displays the status and
// percentage, so work that shows it runs to its end.
bool TD_InputSeqData::DoProgressCheckCancel(int32_t Percent, const std::string& Status) {
  // The windows are the main thread's.
  if (!MainThread().RunsAsMainThread()) return false;
  if (FProgress) {
    // The progress window paints, and its Stop is pressed, in the events handled here.
    ProcessPendingEvents();
    return FProgress->ProgressAndStatusCheckCancel(Percent, "Status", Status);
  }
  if (FWaitDlg) {
    // Shown first: it holds the other windows' input (a click queued while
    // the work ran) away from the set while the events are handled.
    if (!FWaitDlg->GetVisible()) FWaitDlg->Show();
    FWaitDlg->SetAction(Status);
    FWaitDlg->SetPercentDone(Percent);
  }
  return false;
}

void TD_InputSeqData::HideProgressDlg() {
  if (FWaitDlg && MainThread().RunsAsMainThread() && FWaitDlg->GetVisible()) FWaitDlg->Hide();
}

// ---- Readers ----

TSeqDataExplorerState& TD_InputSeqData::ViewState() const {
  // The reference is to live state, so a write through it changes the explorer's view, the
  // readers' copy or the set's own, whichever applies. The own state serves a set on the main
  // thread when no explorer is installed, and a worker's set without readers.
  if (MainThread().RunsAsMainThread()) {
    // The explorer shows the active set: a set closed or replaced while it is
    // read goes on with the view its readers were launched with.
    if (FReaders.load() > 0 && ActiveSlot().get() != this) return FReaderView;
    return VS_SeqDataExplorer ? *VS_SeqDataExplorer : FOwnViewState;
  }
  return FReaders.load() > 0 ? FReaderView : FOwnViewState;
}

// The copy is made before the count rises, because ViewState may already answer with the copy once
// the count is above 0. Readers that join later share the copy made for the first.
void TD_InputSeqData::AddReader() {
  // Taken while no reader runs, so no worker reads it meanwhile (a share of
  // the active set is taken on the main thread; a set of a worker's own is
  // its own business).
  if (FReaders.load() == 0) FReaderView = static_cast<const TSeqDataExplorerState&>(ViewState());
  FReaders.fetch_add(1);
}

void TD_InputSeqData::RemoveReader() {
  // fetch_sub returns the count before the subtraction, so 1 means that this was the last reader;
  // anyone else leaves the waiting edits alone.
  if (FReaders.fetch_sub(1) != 1) return;
  std::vector<std::function<void()>> waiting;
  {
    std::lock_guard<std::mutex> guard(FNoReadersLock);
    // Swapping the list out under the lock keeps the lock short and lets an edit queued later go
    // into a fresh list.
    waiting.swap(FWhenNoReaders);
  }
  // Each edit checks again when it runs: a reader may have started since.
  // Nor does it change the data under a dialog being answered.
  for (auto& then : waiting)
    QueueOnMainThread([then = std::move(then)]() mutable { MainThread().WhenNoModalDialog(std::move(then)); });
}

void TD_InputSeqData::WhenNoReaders(std::function<void()> Then) {
  CheckOnMainThread();
  if (!Then) return;
  {
    std::lock_guard<std::mutex> guard(FNoReadersLock);
    // The count is tested under the lock that RemoveReader takes after lowering it. If a reader is
    // still counted here, the last one has yet to collect the list and will find this edit;
    // without the lock the edit could be added just after the collection and wait for good.
    if (FReaders.load() > 0) {
      FWhenNoReaders.push_back(std::move(Then));
      return;
    }
  }
  // Runs at once in the caller, after the lock is released, so that Then may itself call
  // WhenNoReaders without blocking on the mutex.
  Then();
}

}  // namespace zova
