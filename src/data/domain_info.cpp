/*
 * Keeps the gene and domain records, ties sites to them, decides which sites count as used, and
 * searches records by name. The record list owns the records; site marks, child lists and searches
 * hold plain pointers, so a record must outlive whatever still points to it. The sites of a mark
 * object must be allocated before marks or labels are set, and both the record's used flag and the
 * site's own label then feed the test for a used site. Copying a mark object finds the matching
 * records in another list by kind and name, so that list has to be filled first.
 */
#include "data/domain_info.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "common/char_codes.h"
#include "common/error_handling.h"
#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"

namespace zova {

// ---- TDomainInfo ----

void TDomainInfo::Assign(const TDomainInfo& Source) {
  if (&Source == this) return;
  Name = Source.Name;
  GeneName = Source.GeneName;
  IsGene = Source.IsGene;
  IsCoding = Source.IsCoding;
  CodonStart = Source.CodonStart;
  FromSite = Source.FromSite;
  ToSite = Source.ToSite;
  IsUsed = Source.IsUsed;
}

// Both ends are inclusive, hence the added one: sites 0 to 9 give 10.
int32_t TDomainInfo::GetNoOfSites() const {
  if (FromSite == -1 || ToSite == -1) return -1;
  return ToSite - FromSite + 1;
}

TSiteAttr TDomainInfo::GetCodonSiteAttr(int32_t Site) const {
  if (!IsCoding) return TSiteAttr{zov0thBase};
  // The remainder keeps the sign of the dividend, as the sites before the
  // range need.
  int32_t p = ((Site - FromSite) % 3) - CodonStart;
  if (p < 0) p += 3;
  switch (p) {
    case 0:
      return TSiteAttr{zov1stBase};
    case 1:
      return TSiteAttr{zov2ndBase};
    case 2:
      return TSiteAttr{zov3rdBase};
    default:
      return TSiteAttr{zov0thBase};
  }
}

// CodonStart is stored from 0 and shown from 1, and only for coding records.
std::string TDomainInfo::GetInfoString() const {
  std::string s = IsUsed ? "active " : "inactive ";
  if (IsCoding) s += fmt::format("Coding; CodonStart = {};", CodonStart + 1);
  return s;
}

// Stored sites count from 0 and shown ones from 1, so 0 and 9 print as (1 - 10).
std::string TDomainInfo::GetSiteRangeString() const {
  if (FromSite < 0) return "(Undefined)";
  return fmt::format("({} - {})", FromSite + 1, ToSite + 1);
}

std::string TDomainInfo::GetFullInfoString() const {
  // The name is padded on the right and the range on the left, each to 20 characters, so that rows
  // of a list line up; longer text is not cut.
  return fmt::format("{} {:<20} {:>20} {}", IsGene ? "Gene:   " : "Domain: ", Name, GetSiteRangeString(),
                     GetInfoString());
}

void TDomainInfo::UpdateGeneBoundaries() {
  if (!IsGene || ChildDomains.empty()) return;
  for (const TDomainInfo* child : ChildDomains) {
    if (!child) continue;
    if (child->FromSite < FromSite) FromSite = child->FromSite;
    if (child->ToSite > ToSite) ToSite = child->ToSite;
  }
}

// A record that is not used is unchecked whatever its children say. A used one with children takes
// its state from them: with three children, two used gives partially checked, three checked and
// none unchecked.
TZovaCheckBoxState TDomainInfo::CheckBoxState() const {
  if (!IsUsed) return cbsUnchecked;
  if (ChildDomains.empty()) return cbsChecked;
  size_t used = 0;
  for (const TDomainInfo* child : ChildDomains)
    if (child && child->IsUsed) ++used;
  if (used == 0) return cbsUnchecked;
  if (used == ChildDomains.size()) return cbsChecked;
  return cbsPartiallyChecked;
}

bool TDomainInfo::IsChild(const TDomainInfo* Other) const {
  return std::find(ChildDomains.begin(), ChildDomains.end(), Other) != ChildDomains.end();
}

// Goes through the parent's child list, so a record without a parent has no siblings, and the
// record itself passes when its parent lists it.
bool TDomainInfo::IsSibling(const TDomainInfo* Other) const { return ParentGene && ParentGene->IsChild(Other); }

// ---- TAllDomainInfo ----

TDomainInfo* TAllDomainInfo::GetDomainInfo(int32_t Index) const {
  if (Index < 0 || Index >= GetNoOfDomains()) throw EZovaError(fmt::format("List index ({}) out of bounds", Index));
  return FDomainInfos[static_cast<size_t>(Index)].get();
}

TDomainInfo* TAllDomainInfo::SetDomainInfo(int32_t Index, std::unique_ptr<TDomainInfo> Info) {
  if (Index < 0 || Index >= GetNoOfDomains()) throw EZovaError(fmt::format("List index ({}) out of bounds", Index));
  // The raw pointer is taken before the move, which leaves Info empty. The assignment destroys the
  // record that was in the slot, so pointers to it in marks or child lists must not be used
  // afterwards.
  TDomainInfo* raw = Info.get();
  FDomainInfos[static_cast<size_t>(Index)] = std::move(Info);
  return raw;
}

// Records are held through unique_ptr, so the returned pointer stays good when the vector grows
// and moves its elements.
TDomainInfo* TAllDomainInfo::Add(std::unique_ptr<TDomainInfo> Info) {
  TDomainInfo* raw = Info.get();
  FDomainInfos.push_back(std::move(Info));
  return raw;
}

int32_t TAllDomainInfo::IndexOf(const TDomainInfo* Info) const {
  for (size_t i = 0; i < FDomainInfos.size(); ++i)
    if (FDomainInfos[i].get() == Info) return static_cast<int32_t>(i);
  return -1;
}

// When Info is not found, Removed is left as it was. Otherwise the records behind it move down one
// index.
int32_t TAllDomainInfo::Remove(TDomainInfo* Info, std::unique_ptr<TDomainInfo>& Removed) {
  const int32_t index = IndexOf(Info);
  if (index < 0) return -1;
  // Ownership has to leave the slot before the erase, which would otherwise free the record.
  Removed = std::move(FDomainInfos[static_cast<size_t>(index)]);
  FDomainInfos.erase(FDomainInfos.begin() + index);
  return index;
}

void TAllDomainInfo::Assign(const TAllDomainInfo& Source) {
  if (&Source == this) return;
  Clear();
  for (const auto& info : Source.FDomainInfos) {
    if (!info) {
      // Empty slots are copied too, so that an index means the same record in both lists.
      FDomainInfos.push_back(nullptr);
      continue;
    }
    auto copy = std::make_unique<TDomainInfo>();
    copy->Assign(*info);
    FDomainInfos.push_back(std::move(copy));
  }
}

void TAllDomainInfo::UnselectAll() {
  for (auto& info : FDomainInfos)
    if (info) info->IsUsed = false;
}

// Genes are skipped, so a domain may share its name with a gene.
bool TAllDomainInfo::DomainNameIsUsed(std::string_view Name) const {
  for (const auto& info : FDomainInfos)
    if (info && !info->IsGene && SameText(info->Name, Name)) return true;
  return false;
}

// Returns the lowest free number, filling gaps: with Domain-1 and Domain-3 taken it gives
// Domain-2. The loop ends because a finite list can block only finitely many numbers.
std::string TAllDomainInfo::NextAvailableDomainName() const {
  for (int32_t i = 1;; ++i) {
    std::string name = fmt::format("Domain-{}", i);
    if (!DomainNameIsUsed(name)) return name;
  }
}

// Gene names are compared exactly, case included, unlike the domain names in DomainNameIsUsed. The
// first match in list order wins.
TDomainInfo* TAllDomainInfo::GetGeneByGeneName(std::string_view Name) const {
  for (const auto& info : FDomainInfos)
    if (info && info->IsGene && info->GeneName == Name) return info.get();
  return nullptr;
}

TDomainInfo* TAllDomainInfo::GetDomainByGeneName(std::string_view Name) const {
  for (const auto& info : FDomainInfos)
    if (info && !info->IsGene && info->GeneName == Name) return info.get();
  return nullptr;
}

// Collects by the GeneName text and not through ChildDomains, so it works on records whose child
// lists were never filled, such as those made by Assign.
TDomainInfoArray TAllDomainInfo::GetGeneChildDomains(std::string_view Name) const {
  TDomainInfoArray result;
  for (const auto& info : FDomainInfos)
    if (info && !info->IsGene && info->GeneName == Name) result.push_back(info.get());
  return result;
}

std::string TAllDomainInfo::SummaryString() const {
  int32_t genes = 0, domains = 0;
  for (const auto& info : FDomainInfos) {
    if (!info) continue;
    if (info->IsGene)
      ++genes;
    else
      ++domains;
  }
  if (genes == 1 && domains == 1) return "1 gene and 1 domain defined";
  if (domains == 1) return fmt::format("{} genes and 1 domain defined", genes);
  if (genes == 1) return fmt::format("1 gene and {} domains defined", domains);
  return fmt::format("{} genes and {} domains defined", genes, domains);
}

std::unique_ptr<TStringList> TAllDomainInfo::FullInfosStringList() const {
  auto list = std::make_unique<TStringList>();
  for (size_t i = 0; i < FDomainInfos.size(); ++i) {
    if (FDomainInfos[i])
      list->Add(FDomainInfos[i]->GetFullInfoString());
    else
      list->Add(fmt::format("domain info #{} is nil", i + 1));
  }
  return list;
}

// ---- TAllSiteDomainMark ----

void TAllSiteDomainMark::SetNoOfSites(int32_t N) {
  if (FAllocated) RaiseErrorMessage(-1, "TAllSiteDomainMark");
  if (N < 0) throw EZovaError(fmt::format("Invalid number of sites: {}", N));
  const size_t n = static_cast<size_t>(N);
  FDomainMarks.assign(n, nullptr);
  FSiteMarks.assign(n, ' ');
  FLabelOverrides.clear();
  // The elements are unique_ptr and cannot be copied from a fill value, so clearing and resizing
  // is what yields N empty overrides.
  FLabelOverrides.resize(n);
  FLabelTypes.clear();
  // Index 0 is a real label type, so the array's initial zeros would read as "known"; -1 has to be
  // written before any lookup.
  FLabelTypeIndex.fill(-1);
  NoOfSites = N;
  FAllocated = true;
  IndependentCount = -1;
}

// NoOfSites is 0 until SetNoOfSites has run, so before that every site is rejected.
void TAllSiteDomainMark::CheckSite(int32_t Site) const {
  if (Site < 0 || Site >= NoOfSites) throw EZovaError(fmt::format("Site index ({}) out of bounds", Site));
}

void TAllSiteDomainMark::SetDomainMark(int32_t Site, TDomainInfo* Info) {
  CheckSite(Site);
  FDomainMarks[static_cast<size_t>(Site)] = Info;
  // Any change of a mark makes the cached count of independent sites stale.
  IndependentCount = -1;
}

// FromSite must not be above ToSite. The added one turns the inclusive end into the exclusive one
// std::fill expects: 2 and 4 mark three sites.
void TAllSiteDomainMark::SetDomainMarks(int32_t FromSite, int32_t ToSite, TDomainInfo* Info) {
  CheckSite(FromSite);
  CheckSite(ToSite);
  std::fill(FDomainMarks.begin() + FromSite, FDomainMarks.begin() + ToSite + 1, Info);
  IndependentCount = -1;
}

void TAllSiteDomainMark::ClearAll() {
  std::fill(FDomainMarks.begin(), FDomainMarks.end(), nullptr);
  IndependentCount = -1;
}

// Counts unbroken runs, not distinct records. Marks A A - A give 2, because the unmarked site
// resets previous; A A B also gives 2.
int32_t TAllSiteDomainMark::GetNoOfDomains() const {
  int32_t runs = 0;
  const TDomainInfo* previous = nullptr;
  for (const TDomainInfo* mark : FDomainMarks) {
    if (mark && mark != previous) ++runs;
    previous = mark;
  }
  return runs;
}

int32_t TAllSiteDomainMark::GetNoOfIncludedDomains() const {
  TDomainInfoArray domains;
  GetIncludedDomains(domains);
  return static_cast<int32_t>(domains.size());
}

// Lists one entry per run, as GetNoOfDomains counts them, but leaves out records that are not
// used. A record with two separate runs appears twice.
void TAllSiteDomainMark::GetIncludedDomains(TDomainInfoArray& Domains) const {
  Domains.clear();
  const TDomainInfo* previous = nullptr;
  for (TDomainInfo* mark : FDomainMarks) {
    if (mark && mark != previous && mark->IsUsed) Domains.push_back(mark);
    previous = mark;
  }
}

bool TAllSiteDomainMark::IsCoding() const {
  // Runs of one record are checked once.
  const TDomainInfo* previous = nullptr;
  for (const TDomainInfo* mark : FDomainMarks) {
    if (mark && mark != previous && mark->IsCoding) return true;
    previous = mark;
  }
  return false;
}

// Independent sites are those without a mark. The count is cached until a setter puts it back to
// -1; while IsDirty is set it is recounted on each call.
int32_t TAllSiteDomainMark::GetIndependentCount() {
  if (IndependentCount == -1 || IsDirty) {
    IndependentCount =
        static_cast<int32_t>(std::count(FDomainMarks.begin(), FDomainMarks.end(), static_cast<TDomainInfo*>(nullptr)));
  }
  return IndependentCount;
}

char TAllSiteDomainMark::GetSiteMark(int32_t Site) const {
  CheckSite(Site);
  if (const TSiteLabel* label = FLabelOverrides[static_cast<size_t>(Site)].get()) return label->LabelChar;
  const char own = FSiteMarks[static_cast<size_t>(Site)];
  return own == ' ' ? '_' : own;
}

void TAllSiteDomainMark::AddLabelType(char Mark) {
  // The index is read before the push, when the size equals the position the new entry will take.
  // The cast to unsigned char keeps characters above 127 from giving a negative index.
  FLabelTypeIndex[static_cast<unsigned char>(Mark)] = static_cast<int16_t>(FLabelTypes.size());
  FLabelTypes.push_back({Mark, true});
}

// LabelledSiteCount covers sites that have an own label, an override or both, so it changes only
// when the own label is the one thing that decides.
void TAllSiteDomainMark::SetSiteMark(int32_t Site, char Mark) {
  CheckSite(Site);
  char& own = FSiteMarks[static_cast<size_t>(Site)];
  // Past this point the label really changes, so a blank Mark means that a label is being removed
  // and the count may go down.
  if (own == Mark) return;
  const bool hasOverride = FLabelOverrides[static_cast<size_t>(Site)] != nullptr;
  if (Mark == ' ') {
    if (!hasOverride) --LabelledSiteCount;
  } else {
    // A label's type is registered on first use, and it stays registered when the last site with
    // that label loses it.
    if (LabelTypeIndex(Mark) < 0) AddLabelType(Mark);
    if (own == ' ' && !hasOverride) ++LabelledSiteCount;
  }
  own = Mark;
}

std::string TAllSiteDomainMark::SiteLabelsString() const {
  std::string s(static_cast<size_t>(NoOfSites), '_');
  for (int32_t i = 0; i < NoOfSites; ++i) s[static_cast<size_t>(i)] = GetSiteMark(i);
  return s;
}

bool TAllSiteDomainMark::HasLabelOverride(int32_t Site) const {
  return Site >= 0 && Site < NoOfSites && FLabelOverrides[static_cast<size_t>(Site)] != nullptr;
}

const TSiteLabel* TAllSiteDomainMark::GetLabelOverride(int32_t Site) const {
  return HasLabelOverride(Site) ? FLabelOverrides[static_cast<size_t>(Site)].get() : nullptr;
}

// Label types and their included flags are kept; only the labels of the sites go.
void TAllSiteDomainMark::ClearSiteMarks() {
  std::fill(FSiteMarks.begin(), FSiteMarks.end(), ' ');
  for (auto& label : FLabelOverrides) label.reset();
  LabelledSiteCount = 0;
}

char TAllSiteDomainMark::GetSiteLabelType(int32_t Index) const {
  if (Index < 0 || Index >= GetNoOfSiteLabelTypes())
    throw EZovaError(fmt::format("List index ({}) out of bounds", Index));
  return FLabelTypes[static_cast<size_t>(Index)].Label;
}

// Guards the vector access of its callers, since -1 would become a huge index when cast to size_t.
int32_t TAllSiteDomainMark::CheckedLabelTypeIndex(char Mark) const {
  const int32_t index = LabelTypeIndex(Mark);
  if (index < 0) throw EZovaError(fmt::format("List index ({}) out of bounds", index));
  return index;
}

bool TAllSiteDomainMark::GetIsSiteMarkTypeUsed(char Mark) const {
  return FLabelTypes[static_cast<size_t>(CheckedLabelTypeIndex(Mark))].Included;
}

void TAllSiteDomainMark::SetIsSiteMarkTypeUsed(char Mark, bool Value) {
  FLabelTypes[static_cast<size_t>(CheckedLabelTypeIndex(Mark))].Included = Value;
}

void TAllSiteDomainMark::SetSiteLabelsToInclude(const TStringList* Labels) {
  for (auto& type : FLabelTypes) type.Included = false;
  if (!Labels) return;
  for (int32_t i = 0; i < Labels->Count(); ++i) {
    const std::string& s = Labels->Get(i);
    // Only the first character counts, so "abc" selects label a; empty strings are skipped.
    if (!s.empty()) SetIsSiteMarkTypeUsed(s[0], true);
  }
}

void TAllSiteDomainMark::RemoveLabelOverride(int32_t Site) {
  CheckSite(Site);
  auto& label = FLabelOverrides[static_cast<size_t>(Site)];
  if (!label) return;
  label.reset();
  // The site stays counted as labelled if it has an own label under the override.
  if (FSiteMarks[static_cast<size_t>(Site)] == ' ') --LabelledSiteCount;
}

// A bad entry does not undo or stop the others: with 10 sites, "2,x,99,5" labels sites 2 and 5,
// reports x and 99, and returns false.
bool TAllSiteDomainMark::AddSiteLabelOverrides(char Label, const std::string& SiteList, std::string& Msg) {
  if (!IsValidSiteLabel(Label)) {
    Msg = "site label must be one of A-z a-z 0-9 * + - _";
    return false;
  }
  std::string text = Trim(SiteList);
  while (text.size() >= 2 && text.back() == ',') text.pop_back();
  while (text.size() >= 2 && text.front() == ',') text.erase(0, 1);

  TStringList pieces;
  if (!SplitOnSingleCharFaster(text, ',', pieces, true)) {
    Msg = "failed to parse site list";
    return false;
  }
  bool result = true;
  for (int32_t i = 0; i < pieces.Count(); ++i) {
    const std::string piece = Trim(pieces[i]);
    if (piece.empty()) continue;
    // Integers as the platform reads them: an optional sign and digits.
    std::string_view digits = piece;
    // std::from_chars accepts a minus sign but no plus, so the plus is taken off first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int64_t site = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), site);
    // The end test rejects trailing text such as "5x". Reading into 64 bits lets a number like
    // 3000000000 be read and then turned down by the 32-bit range test.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || site < INT32_MIN ||
        site > INT32_MAX) {
      Msg += "\n" + piece + " is not a valid integer";
      result = false;
      continue;
    }
    if (site < 1 || site > NoOfSites) {
      Msg += "\n" + piece + " is not a valid site number";
      result = false;
      continue;
    }
    const size_t s = static_cast<size_t>(site - 1);
    // Tested before the override is stored, so a site listed twice is counted once; the later
    // override replaces the earlier one.
    if (!FLabelOverrides[s] && FSiteMarks[s] == ' ') ++LabelledSiteCount;
    FLabelOverrides[s] = std::make_unique<TSiteLabel>(site - 1, Label);
  }
  return result;
}

// A negative site throws, while one past the end is merely unused. A marked site follows its
// record's IsUsed and an unmarked one UseIndependentSites; either must then pass the label test.
bool TAllSiteDomainMark::GetIsSiteUsed(int32_t Site) const {
  if (Site < 0) throw EZovaError("Tried to get DomainInfo for site: " + std::to_string(Site));
  if (Site >= NoOfSites) return false;
  const size_t s = static_cast<size_t>(Site);
  if (const TDomainInfo* mark = FDomainMarks[s]) {
    if (!mark->IsUsed) return false;
  } else if (!UseIndependentSites) {
    return false;
  }
  // Looks at the own label only, so a site whose only label is an override still counts as
  // unlabelled here.
  if (FSiteMarks[s] == ' ' && !UseUnlabeledSites) return false;
  return true;
}

bool TAllSiteDomainMark::IsSiteUsedWithNoLabel(int32_t Site) const {
  // GetIsSiteUsed must come first: it returns false for sites past the end, which keeps the array
  // access in range.
  return GetIsSiteUsed(Site) && FSiteMarks[static_cast<size_t>(Site)] == ' ';
}

bool TAllSiteDomainMark::IsSiteUsedWithLabel(int32_t Site, bool CheckLabels) const {
  if (!GetIsSiteUsed(Site)) return false;
  if (!CheckLabels) return true;
  const char own = FSiteMarks[static_cast<size_t>(Site)];
  if (own == ' ') return false;
  // Own labels enter through SetSiteMark or Assign, and both register the type, so this lookup
  // finds it.
  return GetIsSiteMarkTypeUsed(own);
}

void TAllSiteDomainMark::Assign(const TAllSiteDomainMark& Source, const TAllDomainInfo* Domains) {
  // Must precede SetNoOfSites, which would raise an error for an object that already has its
  // sites.
  if (&Source == this) return;
  SetNoOfSites(Source.NoOfSites);
  FSiteMarks = Source.FSiteMarks;
  IsDirty = Source.IsDirty;
  UseIndependentSites = Source.UseIndependentSites;
  LabelledSiteCount = Source.LabelledSiteCount;
  for (const TLabelType& type : Source.FLabelTypes) {
    // Types are added in the order of Source, so their indexes agree in both objects. They arrive
    // excluded and have to be switched on again here.
    AddLabelType(type.Label);
    FLabelTypes.back().Included = false;
  }
  if (!Domains) return;
  // Records are matched by kind and name; a run of one record maps once.
  const TDomainInfo* previous = nullptr;
  TDomainInfo* mapped = nullptr;
  for (int32_t i = 0; i < NoOfSites; ++i) {
    const TDomainInfo* mark = Source.FDomainMarks[static_cast<size_t>(i)];
    if (mark != previous) {
      mapped = nullptr;
      if (mark) {
        for (const auto& candidate : Domains->DomainInfos())
          if (candidate && candidate->IsGene == mark->IsGene && candidate->Name == mark->Name) {
            mapped = candidate.get();
            break;
          }
      }
      previous = mark;
    }
    FDomainMarks[static_cast<size_t>(i)] = mapped;
  }
  IndependentCount = -1;
}

// ---- TDomainInfoSearch ----

TDomainInfoSearch::TDomainInfoSearch(const std::vector<TDomainInfo*>& List, const std::string& AQuery)
    : DomainList(List), Query(LowerCase(AQuery)) {
  FindNumMatches();
}

void TDomainInfoSearch::SetSearchQuery(const std::string& AQuery) {
  Query = LowerCase(AQuery);
  CurrentIndex = -1;
  FindNumMatches();
}

bool TDomainInfoSearch::DomainNameIsMatch(const TDomainInfo* Info) const {
  // An empty query matches nothing; without this test, find would report a hit in every name.
  if (Query.empty() || !Info) return false;
  if (LowerCase(Info->GeneName).find(Query) != std::string::npos) return true;
  return LowerCase(Info->Name).find(Query) != std::string::npos;
}

bool TDomainInfoSearch::IsMatch(int32_t Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= DomainList.size()) return false;
  return DomainNameIsMatch(DomainList[static_cast<size_t>(Index)]);
}

// The count is not kept up to date by itself: call this again after DomainList or the names of its
// records change.
void TDomainInfoSearch::FindNumMatches() {
  NumMatches = 0;
  for (const TDomainInfo* info : DomainList)
    if (DomainNameIsMatch(info)) ++NumMatches;
}

// Does not wrap. With matches at 2 and 5 in a list of 7, the call after 5 returns null and parks
// CurrentIndex at 7, from where FindPrevious returns to 5.
TDomainInfo* TDomainInfoSearch::FindNext() {
  const int32_t count = static_cast<int32_t>(DomainList.size());
  for (int32_t i = std::max(CurrentIndex + 1, 0); i < count; ++i) {
    if (IsMatch(i)) {
      CurrentIndex = i;
      ++CurrentMatchNo;
      return DomainList[static_cast<size_t>(i)];
    }
  }
  CurrentIndex = count;
  CurrentMatchNo = 0;
  return nullptr;
}

TDomainInfo* TDomainInfoSearch::FindFirst() {
  CurrentIndex = -1;
  TDomainInfo* result = FindNext();
  // Set outright, since FindNext counts on from whatever number an earlier search left.
  CurrentMatchNo = result ? 1 : 0;
  return result;
}

TDomainInfo* TDomainInfoSearch::FindPrevious() {
  const int32_t count = static_cast<int32_t>(DomainList.size());
  // The upper bound keeps the start inside the list when CurrentIndex is parked at its end or
  // beyond.
  for (int32_t i = std::min(CurrentIndex - 1, count - 1); i >= 0; --i) {
    if (IsMatch(i)) {
      CurrentIndex = i;
      // Zero or less means no current match, as after FindNext ran off the end, so the match found
      // from there is the last one and takes the number NumMatches.
      if (CurrentMatchNo <= 0)
        CurrentMatchNo = NumMatches;
      else
        --CurrentMatchNo;
      return DomainList[static_cast<size_t>(i)];
    }
  }
  CurrentIndex = -1;
  CurrentMatchNo = 0;
  return nullptr;
}

TDomainInfo* TDomainInfoSearch::FindLast() {
  // One past the last record, so that FindPrevious begins with the last one.
  CurrentIndex = static_cast<int32_t>(DomainList.size());
  TDomainInfo* result = FindPrevious();
  if (result) CurrentMatchNo = NumMatches;
  return result;
}

}  // namespace zova
