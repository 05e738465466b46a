/*
 * Keeps taxon records in an ordered list that owns them, and selects, groups, sorts and measures
 * them. A record points back to its list, so a new name makes the list drop its name index, which
 * the next lookup builds again. Slots may be empty, so the walks over the list test each pointer
 * first. Sorting by similarity reads distances that one of the two counting passes must have
 * stored before. Record sets that outlive a data set are deep copies of the records, held together
 * with keepers for the characters they point at.
 */
#include "data/otu_info.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "common/date_time.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/longint_list.h"
#include "common/string_utils.h"
#include "data/data_services.h"
#include "data/input_seq_data.h"

namespace zova {

namespace {

// Gives the key under which names and groups are compared without regard to case, so "Ape" and
// "APE" both become "ape".
std::string FoldName(std::string_view S) {
  std::string out(S);
  for (char& c : out) c = LowerChar(c);
  return out;
}

// Returns a reference to the pointer itself, so the setter can write through it. The static inside
// the function is initialized on first use, and the pointer does not own its object.
IActiveDistTaxa*& ActiveDistTaxaSlot() {
  static IActiveDistTaxa* value = nullptr;
  return value;
}

}  // namespace

// ---- TOtuInfo ----

TOtuInfo::TOtuInfo() : GeographicalInfo(std::make_unique<TGeographicalInfo>()) {}

TOtuInfo::~TOtuInfo() = default;

// An unchanged name returns early, which spares the owner a needless index rebuild. FOwner is null
// for a record that is in no list.
void TOtuInfo::SetName(const std::string& Value) {
  if (FName == Value) return;
  FName = Value;
  if (FOwner) FOwner->NameChanged();
}

// Copies the record's contents but neither its owner nor DistFromFirst, so the target stays in the
// list it belongs to. TranslatedData is copied as a pointer: both records then refer to the same
// characters, which must outlive them.
void TOtuInfo::Assign(const TOtuInfo& Source) {
  if (&Source == this) return;
  Id = Source.Id;
  // Goes through SetName rather than the field, so that the target's own list hears of the new
  // name.
  SetName(Source.FName);
  RsvGpName = Source.RsvGpName;
  IsUsed = Source.IsUsed;
  IsHidden = Source.IsHidden;
  DataType = Source.DataType;
  Data = Source.Data;
  TranslatedData = Source.TranslatedData;
  IsOutgroupMember = Source.IsOutgroupMember;
  if (Source.GeographicalInfo) AssignGeographicalInfo(*Source.GeographicalInfo);
}

void TOtuInfo::AssignGeographicalInfo(const TGeographicalInfo& Source) {
  if (!GeographicalInfo) GeographicalInfo = std::make_unique<TGeographicalInfo>();
  GeographicalInfo->Assign(Source);
}

// The name is compared first, case included, so a date meant for another taxon throws before any
// of the three date fields changes.
void TOtuInfo::AssignTipDate(const TTipDate& TipDate) {
  if (TipDate.Name != FName) throw EZovaError("invalid tip date name: expected " + FName + " but got " + TipDate.Name);
  SetYear(static_cast<int16_t>(TipDate.Year));
  SetMonth(IntToMonth(TipDate.Month));
  SetDay(static_cast<uint8_t>(TipDate.Day));
}

// Overwrites the group name with the chosen attribute as text. The former group name is lost
// unless it was saved in RsvGpName before, which is what gtiRsv brings back.
void TOtuInfo::SetGroupSource(TGroupTagIndex Index) {
  switch (Index) {
    case gtiRsv:
      SetGpName(RsvGpName);
      break;
    case gtiSpecies:
      SetGpName(GetSpName());
      break;
    case gtiPopulation:
      SetGpName(GetPopName());
      break;
    case gtiContinent:
      SetGpName(GetContinent());
      break;
    case gtiCountry:
      SetGpName(GetCountry());
      break;
    case gtiCity:
      SetGpName(GetCity());
      break;
    case gtiYear:
      SetGpName(std::to_string(GetYear()));
      break;
    case gtiMonth:
      SetGpName(MonthToStr(GetMonth()));
      break;
    case gtiDay:
      SetGpName(std::to_string(GetDay()));
      break;
    case gtiTime:
      SetGpName(FormatDateTime("hh:nn:ss", GetReferenceTime()));
      break;
    case gtiNone:
      SetGpName(std::string());
      break;
  }
}

// ---- TAllOtuInfo ----

TAllOtuInfo::~TAllOtuInfo() = default;

// Sizes a list whose count is still 0. The new slots hold null until SetOtuInfo fills them, so
// NoOfOtus counts slots, not records.
void TAllOtuInfo::SetNoOfOtus(int32_t N) {
  if (NoOfOtus > 0) RaiseErrorMessage(HC_Unexpected_Error, "Memory error in TAllOtuInfo.SetNoOfOtus");
  if (N < 0) throw EZovaError(fmt::format("Invalid number of taxa: {}", N));
  OtuInfos.clear();
  OtuInfos.resize(static_cast<size_t>(N));
  NoOfOtus = N;
  FNameIndexValid = false;
}

// An index within range can still give null, when its slot has not been filled yet.
TOtuInfo* TAllOtuInfo::GetOtuInfo(int32_t Index) const {
  if (Index < 0) throw EZovaError(fmt::format("List index ({}) out of bounds", Index));
  if (static_cast<size_t>(Index) >= OtuInfos.size()) throw EZovaError("Out of Bounds.");
  return OtuInfos[static_cast<size_t>(Index)].get();
}

// The index is dropped even for a null record, since storing null over an old record takes a name
// out of the list.
void TAllOtuInfo::Adopt(TOtuInfo* Info) {
  if (Info) Info->FOwner = this;
  FNameIndexValid = false;
}

// The record that was in the slot is destroyed, so pointers to it obtained earlier become invalid.
// The returned pointer is borrowed; the list keeps ownership.
TOtuInfo* TAllOtuInfo::SetOtuInfo(int32_t Index, std::unique_ptr<TOtuInfo> Info) {
  if (Index < 0 || static_cast<size_t>(Index) >= OtuInfos.size())
    throw EZovaError(fmt::format("List index ({}) out of bounds", Index));
  TOtuInfo* raw = Info.get();
  OtuInfos[static_cast<size_t>(Index)] = std::move(Info);
  Adopt(raw);
  return raw;
}

// An index equal to the size is allowed here and appends. Later records shift up by one, so
// positions kept elsewhere go stale while record pointers stay valid.
TOtuInfo* TAllOtuInfo::Insert(int32_t Index, std::unique_ptr<TOtuInfo> Info) {
  if (Index < 0 || static_cast<size_t>(Index) > OtuInfos.size())
    throw EZovaError(fmt::format("List index ({}) out of bounds", Index));
  TOtuInfo* raw = Info.get();
  OtuInfos.insert(OtuInfos.begin() + Index, std::move(Info));
  NoOfOtus = static_cast<int32_t>(OtuInfos.size());
  Adopt(raw);
  return raw;
}

// ToIndex is the position in the finished list, because the insertion happens after the removal.
// With A B C D, Move(0, 2) first leaves B C D and then gives B C A D.
void TAllOtuInfo::Move(int32_t FromIndex, int32_t ToIndex) {
  const int32_t n = static_cast<int32_t>(OtuInfos.size());
  if (FromIndex < 0 || FromIndex >= n) throw EZovaError(fmt::format("List index ({}) out of bounds", FromIndex));
  if (ToIndex < 0 || ToIndex >= n) throw EZovaError(fmt::format("List index ({}) out of bounds", ToIndex));
  if (FromIndex == ToIndex) return;
  // Ownership is taken out before the erase, which then removes only an empty slot instead of
  // destroying the record.
  auto item = std::move(OtuInfos[static_cast<size_t>(FromIndex)]);
  OtuInfos.erase(OtuInfos.begin() + FromIndex);
  OtuInfos.insert(OtuInfos.begin() + ToIndex, std::move(item));
  FNameIndexValid = false;
}

// Searches by the record's Id, which stays with it through sorting, and returns its present
// position, or -1 if no record has that Id.
int32_t TAllOtuInfo::FindById(int32_t Id) const {
  for (size_t i = 0; i < OtuInfos.size(); ++i)
    if (OtuInfos[i] && OtuInfos[i]->Id == Id) return static_cast<int32_t>(i);
  return -1;
}

// emplace keeps an entry that is already there, so among names equal apart from case the one
// nearest the front wins. Const lookups can end up here and change the index, which matters if
// threads share a list.
void TAllOtuInfo::RebuildNameIndex() const {
  FNameIndex.clear();
  FNameIndex.reserve(OtuInfos.size());
  for (size_t i = 0; i < OtuInfos.size(); ++i)
    if (OtuInfos[i]) FNameIndex.emplace(FoldName(OtuInfos[i]->GetName()), static_cast<int32_t>(i));
  FNameIndexValid = true;
}

// The index is rebuilt lazily, so many renames or moves in a row cost one rebuild at the next
// lookup. The returned position holds only until the order changes.
int32_t TAllOtuInfo::IndexOfName(std::string_view Name) const {
  if (!FNameIndexValid) RebuildNameIndex();
  auto it = FNameIndex.find(FoldName(Name));
  return it == FNameIndex.end() ? -1 : it->second;
}

TOtuInfo* TAllOtuInfo::GetOtuInfoByName(std::string_view Name) const {
  const int32_t i = IndexOfName(Name);
  return i < 0 ? nullptr : OtuInfos[static_cast<size_t>(i)].get();
}

// Takes the first record whose name is not empty, whatever its IsUsed flag says.
std::string TAllOtuInfo::GetFirstUsedSequenceName() const {
  for (const auto& info : OtuInfos)
    if (info && !info->GetName().empty()) return info->GetName();
  return {};
}

int32_t TAllOtuInfo::GetNoOfSelOtus() const {
  int32_t n = 0;
  for (const auto& info : OtuInfos)
    if (info && info->IsUsed) ++n;
  return n;
}

// Counts distinct groups among the used taxa. Names of blanks alone do not count, and folding
// makes "Ape" and "ape" one group.
int32_t TAllOtuInfo::GetNoOfSelGroups() const {
  std::unordered_set<std::string> groups;
  for (const auto& info : OtuInfos) {
    if (!info || !info->IsUsed) continue;
    const std::string gp = info->GetGpName();
    if (TrimView(gp).empty()) continue;
    groups.insert(FoldName(gp));
  }
  return static_cast<int32_t>(groups.size());
}

// The list is emptied first and then receives borrowed pointers in list order. They are valid only
// as long as this object keeps the records.
void TAllOtuInfo::UsedOtuInfos(TOtuInfoList& List, bool NeedsGroup) const {
  List.clear();
  for (const auto& info : OtuInfos) {
    if (!info || !info->IsUsed) continue;
    if (NeedsGroup && info->GetGpName().empty()) continue;
    List.push_back(info.get());
  }
}

// The first name and sequence come from slot 0, whether or not that taxon is used or made it into
// List. Both stay empty when the slot is missing.
void TAllOtuInfo::UsedOtuInfosStrell(TOtuInfoList& List, bool NeedsGroup, std::string& FirstName,
                                     std::string& FirstSequence, int32_t NoOfSites) const {
  UsedOtuInfos(List, NeedsGroup);
  FirstName.clear();
  FirstSequence.clear();
  if (OtuInfos.empty() || !OtuInfos[0]) return;
  FirstName = OtuInfos[0]->GetName();
  if (const char* seq = OtuInfos[0]->GetSequence()) {
    // A negative count means the length is not given: the current data set supplies it, and
    // without one the text is read up to its terminating zero.
    if (NoOfSites < 0 && D_InputSeqData) NoOfSites = D_InputSeqData->GetCharDataLength();
    FirstSequence = NoOfSites >= 0 ? std::string(seq, static_cast<size_t>(NoOfSites)) : std::string(seq);
  }
}

// Collects positions, not Ids, so the result must be built again after any sort, move or
// insertion. A taxon has to be both used and not hidden.
int32_t TAllOtuInfo::ConstructSelTaxaList(TLongintList* List) const {
  if (!List) return 0;
  List->Clear();
  for (size_t i = 0; i < OtuInfos.size(); ++i)
    if (OtuInfos[i] && OtuInfos[i]->IsUsed && !OtuInfos[i]->IsHidden) List->Add(static_cast<int32_t>(i));
  return List->Count();
}

// Sets the flag both ways: used taxa that were hidden become visible again.
void TAllOtuInfo::HideUnselected() {
  for (auto& info : OtuInfos)
    if (info) info->IsHidden = !info->IsUsed;
}

void TAllOtuInfo::UnhideAll() {
  for (auto& info : OtuInfos)
    if (info) info->IsHidden = false;
}

bool TAllOtuInfo::OutgroupIsDefined() const {
  return std::any_of(OtuInfos.begin(), OtuInfos.end(), [](const auto& i) { return i && i->IsOutgroupMember; });
}

bool TAllOtuInfo::OutgroupIsDefinedAndIsActive() const { return NumActiveOutgroupMembers() > 0; }

// A member of the outgroup counts as active only while it is also used, so deselecting taxa can
// leave a defined outgroup without active members.
int32_t TAllOtuInfo::NumActiveOutgroupMembers() const {
  int32_t n = 0;
  for (const auto& info : OtuInfos)
    if (info && info->IsOutgroupMember && info->IsUsed) ++n;
  return n;
}

namespace {
// Stops at the first record that satisfies the test. Empty slots are passed over, so an empty list
// gives false.
template <class Pred>
bool AnyRecord(const std::vector<std::unique_ptr<TOtuInfo>>& List, Pred P) {
  for (const auto& info : List)
    if (info && P(*info)) return true;
  return false;
}
}  // namespace

bool TAllOtuInfo::HasGroupNames() const {
  return AnyRecord(OtuInfos, [](const TOtuInfo& o) { return !o.GetGpName().empty(); });
}
bool TAllOtuInfo::HasSpeciesNames() const {
  return AnyRecord(OtuInfos, [](const TOtuInfo& o) { return !o.GetSpName().empty(); });
}
bool TAllOtuInfo::HasPopulation() const {
  return AnyRecord(OtuInfos, [](const TOtuInfo& o) { return !o.GetPopName().empty(); });
}
bool TAllOtuInfo::HasContinent() const {
  return AnyRecord(OtuInfos, [](const TOtuInfo& o) { return !o.GetContinent().empty(); });
}
bool TAllOtuInfo::HasCountry() const {
  return AnyRecord(OtuInfos, [](const TOtuInfo& o) { return !o.GetCountry().empty(); });
}
bool TAllOtuInfo::HasCity() const {
  return AnyRecord(OtuInfos, [](const TOtuInfo& o) { return !o.GetCity().empty(); });
}
// Year 0 counts as present; only a negative year is treated as not set.
bool TAllOtuInfo::HasYear() const {
  return AnyRecord(OtuInfos, [](const TOtuInfo& o) { return o.GetYear() >= 0; });
}
bool TAllOtuInfo::HasMonth() const {
  return AnyRecord(OtuInfos, [](const TOtuInfo& o) { return o.GetMonth() != NoMonth; });
}
bool TAllOtuInfo::HasDay() const {
  return AnyRecord(OtuInfos, [](const TOtuInfo& o) { return o.GetDay() != 0; });
}
bool TAllOtuInfo::HasTime() const {
  return AnyRecord(OtuInfos, [](const TOtuInfo& o) { return o.GetHasDateInfo(); });
}
// Asks whether no record lacks a date, so a list without records answers true.
bool TAllOtuInfo::AllOtusHaveDateInfo() const {
  return !AnyRecord(OtuInfos, [](const TOtuInfo& o) { return !o.GetHasDateInfo(); });
}

// Finds in one walk over the records what ten separate questions would each need a walk for. All
// results are reset first, so earlier values of the arguments do not matter.
void TAllOtuInfo::GetHasGeoInfoAllAtOnce(bool& Group, bool& Species, bool& Population, bool& AContinent, bool& ACountry,
                                         bool& ACity, bool& Time, bool& AMonth, bool& ADay, bool& AYear) const {
  bool* flags[10] = {&Group, &Species, &Population, &AContinent, &ACountry, &ACity, &Time, &AMonth, &ADay, &AYear};
  for (bool* f : flags) *f = false;
  int found = 0;
  for (const auto& info : OtuInfos) {
    if (!info) continue;
    const TGeographicalInfo* g = info->GeographicalInfo.get();
    if (!g) continue;
    // The order must be the same as in flags, since both arrays are read with the same k; entry 6,
    // for instance, pairs Time with HasDateInfo.
    const bool present[10] = {!g->GpName.empty(),  !g->SpName.empty(), !g->PopName.empty(), !g->Continent.empty(),
                              !g->Country.empty(), !g->City.empty(),   g->HasDateInfo(),    g->Month != NoMonth,
                              g->Day != 0,         g->Year >= 0};
    for (int k = 0; k < 10; ++k) {
      // Counting a flag only when it turns true makes found the number of distinct attributes
      // seen, so reaching 10 proves that later records can add nothing.
      if (!*flags[k] && present[k]) {
        *flags[k] = true;
        ++found;
      }
    }
    if (found == 10) break;
  }
}

void TAllOtuInfo::BackupGroupNames() {
  for (auto& info : OtuInfos)
    if (info) info->RsvGpName = info->GetGpName();
  // An empty list is not marked as backed up, so that the names are still saved once records have
  // been added.
  if (!OtuInfos.empty()) GroupNamesBackedUp = true;
}

// The backup is made only before the first switch. Going from species to country would otherwise
// save the species names over the user's own groups, and gtiRsv could no longer restore them.
void TAllOtuInfo::SetGroupSource(TGroupTagIndex Index) {
  if (!GroupNamesBackedUp) BackupGroupNames();
  for (auto& info : OtuInfos)
    if (info) info->SetGroupSource(Index);
}

// Dates are matched by position, and AssignTipDate then checks each name. A mismatch throws in the
// middle of the walk, so records before it already have their new dates. Null entries are skipped.
void TAllOtuInfo::AssignTipDates(const std::vector<const TTipDate*>& TipDates) {
  if (OtuInfos.empty()) return;
  if (static_cast<size_t>(NoOfOtus) != TipDates.size())
    throw EZovaError(fmt::format("expected {} tip dates but got {}", NoOfOtus, TipDates.size()));
  for (size_t i = 0; i < OtuInfos.size() && i < TipDates.size(); ++i)
    if (OtuInfos[i] && TipDates[i]) OtuInfos[i]->AssignTipDate(*TipDates[i]);
}

// Stores in each record the number of sites at which its character differs from the first visible
// one: "ACGA" against "ACGT" gives 1. Characters are compared as bytes, so case matters, and each
// sequence must hold at least n of them. Hidden records other than the reference get a count too.
void TAllOtuInfo::CountDifferencesFromFirstVisibleSequence(int32_t NoOfSites, bool Translated) {
  if (OtuInfos.size() < 2) return;
  TOtuInfo* focal = nullptr;
  for (auto& info : OtuInfos)
    if (info && !info->IsHidden) {
      focal = info.get();
      break;
    }
  // With every taxon hidden there is nothing to compare with.
  if (!focal) return;
  focal->DistFromFirst = 0;
  auto seqOf = [Translated](const TOtuInfo& o) -> const char* {
    return Translated ? o.TranslatedData : o.GetSequence();
  };
  const char* ref = seqOf(*focal);
  const size_t n = NoOfSites > 0 ? static_cast<size_t>(NoOfSites) : 0;
  for (auto& info : OtuInfos) {
    if (!info || info.get() == focal) continue;
    const char* s = seqOf(*info);
    if (!ref || !s) {
      // Without both sequences no comparison is possible, so the record gets n, the largest count
      // there can be, and sorts behind closer ones.
      info->DistFromFirst = static_cast<long double>(n);
      continue;
    }
    size_t diffs = 0;
    for (size_t k = 0; k < n; ++k) diffs += (s[k] != ref[k]);
    info->DistFromFirst = static_cast<long double>(diffs);
  }
}

// Uses the current data set's site count and view. Translated characters are compared only if the
// view shows them and the data are nucleotides.
void TAllOtuInfo::CountDifferencesFromFirstVisibleSequence() {
  if (!D_InputSeqData) return;
  const bool translated = D_InputSeqData->ViewState().DispTranslated && D_InputSeqData->GetIsNuc();
  CountDifferencesFromFirstVisibleSequence(D_InputSeqData->GetNoOfSites(), translated);
}

// Fills the same DistFromFirst field from the active distance data instead of from characters.
// Distances are asked for by list position, so the list order has to agree with the indexes that
// GetDistance expects.
void TAllOtuInfo::CountPairwiseDistFromFirstVisibleOtu() {
  if (OtuInfos.size() < 2) return;
  IActiveDistTaxa* dist = ActiveDistTaxa();
  if (!dist) return;
  int32_t focal = -1;
  for (size_t i = 0; i < OtuInfos.size(); ++i)
    if (OtuInfos[i] && !OtuInfos[i]->IsHidden) {
      focal = static_cast<int32_t>(i);
      break;
    }
  // If all records are hidden, slot 0 serves as the reference.
  if (focal < 0) {
    focal = 0;
  } else {
    OtuInfos[static_cast<size_t>(focal)]->DistFromFirst = 0;
  }
  for (size_t i = 0; i < OtuInfos.size(); ++i) {
    if (static_cast<int32_t>(i) == focal || !OtuInfos[i]) continue;
    OtuInfos[i]->DistFromFirst = dist->GetDistance(static_cast<int32_t>(i), focal);
  }
}

// Records that are missing (slots never filled) go last in every order.
template <class Less>
void TAllOtuInfo::SortWith(Less Compare) {
  // The sort is stable, so records that compare equal keep their former order. Sorting by name and
  // then by an attribute therefore leaves names ordered within equal attributes.
  std::stable_sort(OtuInfos.begin(), OtuInfos.end(),
                   [&Compare](const std::unique_ptr<TOtuInfo>& A, const std::unique_ptr<TOtuInfo>& B) {
                     // A record goes before an empty slot, and two empty slots compare as equal.
                     // Compare is therefore never called with a null record.
                     if (!A || !B) return A && !B;
                     return Compare(*A, *B);
                   });
  // The index maps names to positions, and those have just changed.
  FNameIndexValid = false;
}

void TAllOtuInfo::SortByInputOrder() {
  SortWith([](const TOtuInfo& A, const TOtuInfo& B) { return A.Id < B.Id; });
}

void TAllOtuInfo::SortByTaxaNameAsc() {
  SortWith([](const TOtuInfo& A, const TOtuInfo& B) { return CompareText(A.GetName(), B.GetName()) < 0; });
}

void TAllOtuInfo::SortByTaxaNameDes() {
  SortWith([](const TOtuInfo& A, const TOtuInfo& B) { return CompareText(A.GetName(), B.GetName()) > 0; });
}

void TAllOtuInfo::SortByGroupNameAsc() {
  SortWith([](const TOtuInfo& A, const TOtuInfo& B) {
    const std::string ga = A.GetGpName(), gb = B.GetGpName();
    // Exactly one of the two has no group here, and the one with a group goes first. Taxa of one
    // group, and those without any, are ordered by taxon name below.
    if (ga.empty() != gb.empty()) return !ga.empty();
    if (!ga.empty()) {
      const int c = CompareText(ga, gb);
      if (c != 0) return c < 0;
    }
    return CompareText(A.GetName(), B.GetName()) < 0;
  });
}

void TAllOtuInfo::SortByGroupAndTaxaName() { SortByGroupNameAsc(); }

void TAllOtuInfo::SortByGroupNameDes() {
  SortWith([](const TOtuInfo& A, const TOtuInfo& B) {
    const std::string ga = A.GetGpName(), gb = B.GetGpName();
    // Taxa without a group go first here, the reverse of the ascending order. Equal groups have no
    // tie-break by name, so their members keep the order they had.
    if (ga.empty() || gb.empty()) return ga.empty() && !gb.empty();
    return CompareText(ga, gb) > 0;
  });
}

namespace {
// Records with the attribute first (ascending) or last (descending).
template <class Get>
auto AttributeOrder(Get GetAttr, bool Ascending) {
  // Both values are captured by copy because the returned lambda is used after this function has
  // ended.
  return [GetAttr, Ascending](const TOtuInfo& A, const TOtuInfo& B) {
    const std::string a = GetAttr(A), b = GetAttr(B);
    // Two empty attributes give false in both directions, which makes them equal, as the sort
    // requires of a consistent order.
    if (a.empty() || b.empty()) return Ascending ? (!a.empty() && b.empty()) : (a.empty() && !b.empty());
    const int c = CompareText(a, b);
    return Ascending ? c < 0 : c > 0;
  };
}
}  // namespace

void TAllOtuInfo::SortBySpeciesNameAsc() {
  SortWith(AttributeOrder([](const TOtuInfo& o) { return o.GetSpName(); }, true));
}
void TAllOtuInfo::SortBySpeciesNameDes() {
  SortWith(AttributeOrder([](const TOtuInfo& o) { return o.GetSpName(); }, false));
}
void TAllOtuInfo::SortByPopulationNameAsc() {
  SortWith(AttributeOrder([](const TOtuInfo& o) { return o.GetPopName(); }, true));
}
void TAllOtuInfo::SortByPopulationNameDes() {
  SortWith(AttributeOrder([](const TOtuInfo& o) { return o.GetPopName(); }, false));
}

// Positions come from the sequence explorer's state if there is one, else from the distance
// explorer's. With neither, each record gets -1 and the stable sort leaves the order as it was.
void TAllOtuInfo::SortByTaxaGpsDlg() {
  const TSeqDataExplorerState* seqState = VS_SeqDataExplorer;
  const TDistDataExplorerState* distState = VS_DistDataExplorer;
  auto order = [seqState, distState](const TOtuInfo& o) -> int32_t {
    if (seqState) return seqState->GetTaxaGpsDlgOrder(o.Id);
    if (distState) return distState->GetTaxaGpsDlgOrder(o.Id);
    return -1;
  };
  SortWith([&order](const TOtuInfo& A, const TOtuInfo& B) { return order(A) < order(B); });
}

// Distances no more than 1e-12 apart count as equal and are ordered by name, so rounding noise in
// computed distances does not decide the order.
void TAllOtuInfo::SortBySimilarityToFirstOtu() {
  SortWith([](const TOtuInfo& A, const TOtuInfo& B) {
    if (std::fabs(static_cast<double>(A.DistFromFirst - B.DistFromFirst)) <= 1e-12)
      return CompareText(A.GetName(), B.GetName()) < 0;
    return A.DistFromFirst < B.DistFromFirst;
  });
}

// ---- Routines ----

IActiveDistTaxa* ActiveDistTaxa() { return ActiveDistTaxaSlot(); }
void SetActiveDistTaxa(IActiveDistTaxa* Value) { ActiveDistTaxaSlot() = Value; }

// A loaded sequence data set takes precedence over distance data. Callers must expect null when
// there is neither.
TAllOtuInfo* CurrentAllOtuInfos() {
  if (D_InputSeqData) return D_InputSeqData->GetOtuInfos();
  if (IActiveDistTaxa* dist = ActiveDistTaxa()) return dist->GetOtuInfos();
  return nullptr;
}

// Follows the same precedence as CurrentAllOtuInfos, so that the keepers belong to the records a
// caller copies. The result is empty when there is nothing to hold on to.
std::vector<TCharacterKeeper> CurrentCharacterKeepers() {
  if (D_InputSeqData) return D_InputSeqData->CharacterKeepers();
  if (IActiveDistTaxa* dist = ActiveDistTaxa())
    if (TCharacterKeeper rows = dist->CharacterKeeper()) return {std::move(rows)};
  return {};
}

// ---- TOwnedOtuInfos ----

namespace {

// A null source gives a null copy, which keeps positions equal to those of the source list.
// DistFromFirst is set separately because Assign leaves it out.
std::unique_ptr<TOtuInfo> CopyOfRecord(const TOtuInfo* Source) {
  if (!Source) return nullptr;
  auto copy = std::make_unique<TOtuInfo>();
  copy->Assign(*Source);
  copy->DistFromFirst = Source->DistFromFirst;
  return copy;
}

}  // namespace

// The copied records still point at the source's characters, and the keepers are stored to hold
// those alive. FList repeats the raw pointers of FRecords at the same indexes, and the other
// methods must keep the two in step.
TOwnedOtuInfos::TOwnedOtuInfos(const TOtuInfoList& Source, std::vector<TCharacterKeeper> Keepers)
    : FKeepers(std::move(Keepers)) {
  FRecords.reserve(Source.size());
  for (const TOtuInfo* r : Source) FRecords.push_back(CopyOfRecord(r));
  for (const auto& r : FRecords) FList.push_back(r.get());
}

// Records handed over point at no data set's buffers: their holder made
// them, or a session gave them.
TOwnedOtuInfos::TOwnedOtuInfos(std::vector<std::unique_ptr<TOtuInfo>> Records) : FRecords(std::move(Records)) {
  for (const auto& r : FRecords) FList.push_back(r.get());
}

// Copies the records anew but passes on the same keepers, since both sets refer to the same
// characters.
TOwnedOtuInfos::TOwnedOtuInfos(const TOwnedOtuInfos& Source) : TOwnedOtuInfos(Source.FList, Source.FKeepers) {}

TOwnedOtuInfos& TOwnedOtuInfos::operator=(const TOwnedOtuInfos& Source) {
  // The full copy is built first, so a failure while copying leaves this object unchanged. The
  // temporary has to be taken by move assignment; otherwise this operator would call itself
  // without end.
  if (&Source != this) *this = TOwnedOtuInfos(Source);
  return *this;
}

TOwnedOtuInfos::~TOwnedOtuInfos() = default;

// The borrowed pointers go before the records they point to, and the keepers go last because
// records may refer to what they hold.
void TOwnedOtuInfos::clear() {
  FList.clear();
  FRecords.clear();
  FKeepers.clear();
}

// An index past the end is ignored here, whereas Swap throws through at(). Both lists lose the
// same position, which keeps them parallel.
void TOwnedOtuInfos::erase(size_t Index) {
  if (Index >= FRecords.size()) return;
  FRecords.erase(FRecords.begin() + static_cast<std::ptrdiff_t>(Index));
  FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(Index));
}

void TOwnedOtuInfos::Swap(size_t A, size_t B) {
  std::swap(FRecords.at(A), FRecords.at(B));
  std::swap(FList.at(A), FList.at(B));
}

// Counts distinct group names as they are spelled, case included, over all taxa in the list
// whether used or not. A null list gives 0.
int32_t CountNoOfGpsInOtuInfos(const TOtuInfoList* OtuInfos) {
  if (!OtuInfos) return 0;
  std::unordered_set<std::string> groups;
  for (const TOtuInfo* info : *OtuInfos) {
    if (!info) continue;
    std::string gp = info->GetGpName();
    if (!gp.empty()) groups.insert(std::move(gp));
  }
  return static_cast<int32_t>(groups.size());
}

void GetGpIdForOtuInfos(const TOtuInfoList& OtuInfos, std::vector<int32_t>& GpIds) {
  // An empty vector on entry means that no ids are wanted. Callers who want them must pass at
  // least one element; the vector then grows as needed, and elements beyond the taxa are left
  // alone.
  if (GpIds.empty()) return;
  if (GpIds.size() < OtuInfos.size()) GpIds.resize(OtuInfos.size());
  std::fill(GpIds.begin(), GpIds.begin() + static_cast<std::ptrdiff_t>(OtuInfos.size()), -1);
  // One pass with a map keyed by the folded name numbers the groups in order
  // of first appearance; a taxon without a group keeps -1 and the walk goes on.
  std::unordered_map<std::string, int32_t> ids;
  int32_t next = 0;
  for (size_t i = 0; i < OtuInfos.size(); ++i) {
    if (!OtuInfos[i]) continue;
    const std::string gp = OtuInfos[i]->GetGpName();
    if (gp.empty()) continue;
    // emplace stores next only for a name not seen before, and only then does next advance, so ids
    // have no gaps. Groups "Ape", "", "ape", "Cat" give 0, -1, 0, 1.
    auto [it, isNew] = ids.emplace(FoldName(gp), next);
    if (isNew) ++next;
    GpIds[i] = it->second;
  }
}

// Orders by year, then month, then day, the earlier date first, and settles equal dates by name. A
// negative, unset year sorts before real ones. Both pointers must be non-null.
int CompareOtuByTimeStamp(const TOtuInfo* A, const TOtuInfo* B) {
  if (A->GetYear() != B->GetYear()) return A->GetYear() < B->GetYear() ? -1 : 1;
  if (A->GetMonth() != B->GetMonth()) return A->GetMonth() < B->GetMonth() ? -1 : 1;
  if (A->GetDay() != B->GetDay()) return A->GetDay() < B->GetDay() ? -1 : 1;
  return CompareText(A->GetName(), B->GetName());
}

}  // namespace zova
