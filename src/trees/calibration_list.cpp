// The calibration list: items, kind, counts, node lookups, duplicates,
// marking rejected calibrations and the arrays the divergence-time engine
// takes.

#include <fmt/format.h>

#include <algorithm>

#include "common/errors.h"
#include "common/string_list.h"
#include "common/string_utils.h"
#include "common/taxon_names.h"
#include "trees/calibration_records.h"

namespace zova {

// With Replace, a record already known for the node is overwritten in place and -1 is returned;
// the caller then still owns Calibration. Otherwise ownership passes to the list and the new
// position is returned. Replace needs InitFastNodeIdLookupList to have run.
int32_t TCalibrations::Add(std::unique_ptr<TCalibrationTime>& Calibration, bool Replace) {
  IsValidated = false;
  if (!Replace) return Add(std::move(Calibration));
  if (!FLookup)
    throw EZovaError(
        "Fast node lookup list needs to be initialized before checking if a calibration already exists for a node ID");
  const int32_t Id = Calibration->NodeID;
  if (Id >= 0 && Id < static_cast<int32_t>(FLookup->size()) && (*FLookup)[static_cast<size_t>(Id)]) {
    (*FLookup)[static_cast<size_t>(Id)]->Assign(*Calibration);
    return -1;
  }
  // Taken before the move, after which the unique_ptr can no longer be relied on to hold the
  // record. The lookup can keep this address while FItems grows, because only the owning pointers
  // move, not the records.
  TCalibrationTime* Raw = Calibration.get();
  const int32_t Pos = Add(std::move(Calibration));
  // A record whose id lies outside the table is still added but not tracked, so a second one for
  // that id is added as well.
  if (Id >= 0 && Id < static_cast<int32_t>(FLookup->size())) (*FLookup)[static_cast<size_t>(Id)] = Raw;
  return Pos;
}

void TCalibrations::Insert(std::unique_ptr<TCalibrationTime> Calibration, int32_t i) {
  // A negative position inserts at the front and one past the end appends.
  i = std::clamp(i, 0, Count());
  FItems.insert(FItems.begin() + i, std::move(Calibration));
  IsValidated = false;
}

void TCalibrations::Delete(int32_t i) {
  if (i >= 0 && i < Count()) FItems.erase(FItems.begin() + i);
}

// Erasing destroys the records, so raw pointers to them end here; InitFastNodeIdLookupList builds
// a fresh lookup from what is left.
void TCalibrations::RemoveInvalids() {
  std::erase_if(FItems, [](const auto& c) { return !c->IsValid; });
}

void TCalibrations::RemoveUnselected() {
  std::erase_if(FItems, [](const auto& c) { return !c->IsSelected; });
}

void TCalibrations::UnselectInvalidCalibrations() {
  for (auto& c : FItems)
    if (!c->IsValid) c->IsSelected = false;
}

// Also sets CalibrationsType, from the first record. All records are compared, valid and selected
// or not; an empty list passes and leaves the type as it was.
bool TCalibrations::CheckCalibrationsType(std::string& Msg) {
  if (FItems.empty()) return true;
  CalibrationsType = FItems[0]->CalibrationTarget;
  for (const auto& c : FItems)
    if (c->CalibrationTarget != CalibrationsType) {
      Msg = "Invalid calibrations - cannot mix tip dates with divergence times";
      return false;
    }
  return true;
}

// Counts just the records that are both valid and selected, so both answers can be false for a
// list that is not empty, and both true for a mixed one.
void TCalibrations::GetCalibrationTypes(bool& HasDivTimes, bool& HasTipDates) const {
  HasDivTimes = HasTipDates = false;
  for (const auto& c : FItems) {
    if (!c->IsValid || !c->IsSelected) continue;
    if (c->IsSamplingTime())
      HasTipDates = true;
    else
      HasDivTimes = true;
  }
}

int32_t TCalibrations::NumValidCalibrations() const {
  return static_cast<int32_t>(std::count_if(FItems.begin(), FItems.end(), [](const auto& c) { return c->IsValid; }));
}

int32_t TCalibrations::NumInvalidCalibrations() const { return Count() - NumValidCalibrations(); }

int32_t TCalibrations::NumInvalidCalibrationsThatAreSelected() const {
  return static_cast<int32_t>(
      std::count_if(FItems.begin(), FItems.end(), [](const auto& c) { return !c->IsValid && c->IsSelected; }));
}

// Valid and Invalid add up to Count(), while Selected is counted independently of them: a record
// can be selected and invalid at once.
void TCalibrations::GetCounts(int32_t& Selected, int32_t& Valid, int32_t& Invalid) const {
  Selected = Valid = Invalid = 0;
  for (const auto& c : FItems) {
    (c->IsValid ? Valid : Invalid)++;
    if (c->IsSelected) ++Selected;
  }
}

// Measured in bytes, so a UTF-8 name with accented letters counts as longer than it looks.
int32_t TCalibrations::LongestNameLength() const {
  size_t m = 0;
  for (const auto& c : FItems) m = std::max(m, c->GetCalibrationName().size());
  return static_cast<int32_t>(m);
}

// Makes slots for ids 0 to N, so N = 9 gives ten; N of 0 or less gives a table without slots. When
// several records share a node the last one is found, and ids outside the range are left out. The
// table does not own the records.
void TCalibrations::InitFastNodeIdLookupList(int32_t N) {
  FLookup = std::make_unique<std::vector<TCalibrationTime*>>(static_cast<size_t>(std::max(0, N > 0 ? N + 1 : 0)),
                                                             nullptr);
  for (auto& c : FItems)
    if (c->NodeID >= 0 && c->NodeID < static_cast<int32_t>(FLookup->size()))
      (*FLookup)[static_cast<size_t>(c->NodeID)] = c.get();
}

bool TCalibrations::HasCalibrationForNode(int32_t Id) const {
  if (!FLookup || Id < 0 || Id >= static_cast<int32_t>(FLookup->size()))
    throw EZovaError(
        "Fast node lookup list needs to be initialized before checking if a calibration already exists for a node ID");
  return (*FLookup)[static_cast<size_t>(Id)] != nullptr;
}

// Answers null where HasCalibrationForNode raises, so a null can mean an id outside the table or a
// lookup not yet built as well as a node without a calibration.
TCalibrationTime* TCalibrations::GetCalibrationByNodeId(int32_t Id) const {
  if (!FLookup || Id < 0 || Id >= static_cast<int32_t>(FLookup->size())) return nullptr;
  return (*FLookup)[static_cast<size_t>(Id)];
}

// Searches the list itself and so needs no lookup; the first match wins.
TCalibrationTime* TCalibrations::GetCalibrationByTreeViewFormIndex(int32_t i) const {
  for (const auto& c : FItems)
    if (c->GetTreeViewFormIndex() == i) return c.get();
  return nullptr;
}

// Reaches every record at the node, duplicates included, and leaves IsValid alone.
void TCalibrations::UnselectCalibrationsForNode(int32_t Id) {
  for (auto& c : FItems)
    if (c->NodeID == Id) c->IsSelected = false;
}

void TCalibrations::RemoveCalibrationForNode(int32_t Id) {
  std::erase_if(FItems, [Id](const auto& c) { return c->NodeID == Id; });
}

namespace {

// The callers use NodeID directly as an array index or compare lists by it, so an id that was
// never resolved to a node must raise first. Slots = 10 accepts 0 to 9.
void CheckResolved(const TCalibrationTime& c, int32_t Slots) {
  if (c.NodeID < 0 || c.NodeID >= Slots)
    throw EZovaError(fmt::format("calibration '{}' has node index {} outside 0..{}", c.GetCalibrationName(),
                                 c.NodeID, Slots - 1));
}

}  // namespace

bool TCalibrations::NewCalibrationsHaveDuplicates(std::string& Msg, TCalibrations& Other) {
  // Drops the lookup on every way out, including an exception from CheckResolved. A lookup that
  // Other had before the call is replaced and gone afterwards.
  struct TGuard {
    TCalibrations& L;
    ~TGuard() { L.ClearFastNodeIdLookupList(); }
  } Guard{Other};
  // The initializer adds a slot of its own, so 9 nodes give 11 slots. The other two methods that
  // compare lists check against NumNodes() + 2 for the same range.
  Other.InitFastNodeIdLookupList(NumNodes() + 1);
  std::string Names;
  int32_t Found = 0;
  for (const auto& c : FItems) {
    CheckResolved(*c, static_cast<int32_t>(Other.FLookup->size()));
    if (TCalibrationTime* o = Other.GetCalibrationByNodeId(c->NodeID)) {
      Names += "Duplicate calibration: " + o->GetCalibrationName() + "\n";
      ++Found;
    }
  }
  if (Found == 0) return false;
  // Earlier text in Msg is kept, after the new report.
  Msg = fmt::format("{} duplicates found. {}", Found, Names) + "\n" + Msg;
  return true;
}

// Returns how many records of this list met a counterpart, not how many were erased: two records
// at one node in Other are both removed but add 1. A second record here for that node then finds
// nothing left.
int32_t TCalibrations::RemoveDuplicateCalibrationsFromOtherList(TCalibrations& Other) {
  int32_t Removed = 0;
  for (const auto& c : FItems) {
    CheckResolved(*c, NumNodes() + 2);
    bool Had = false;
    for (int32_t j = 0; j < Other.Count(); ++j) Had = Had || Other.GetCalibration(j)->NodeID == c->NodeID;
    if (Had) {
      Other.RemoveCalibrationForNode(c->NodeID);
      ++Removed;
    }
  }
  return Removed;
}

// The matching records stay in Other and stay valid; they are just no longer selected.
void TCalibrations::UnselectNewDuplicates(TCalibrations& Other) {
  for (const auto& c : FItems) {
    CheckResolved(*c, NumNodes() + 2);
    Other.UnselectCalibrationsForNode(c->NodeID);
  }
}

// The first record at a node stays as it is and each later one loses both flags: nodes 7, 12, 7, 7
// return 2. The flags a record already has are not looked at, so an unselected first record still
// claims its node.
int32_t TCalibrations::CountAndUnselectDuplicates() {
  std::vector<char> Seen(static_cast<size_t>(std::max(1, NumNodes() + 1)), 0);
  int32_t Changed = 0;
  for (auto& c : FItems) {
    CheckResolved(*c, static_cast<int32_t>(Seen.size()));
    char& s = Seen[static_cast<size_t>(c->NodeID)];
    if (s) {
      c->IsValid = c->IsSelected = false;
      ++Changed;
    }
    s = 1;
  }
  return Changed;
}

// Counts in the same way but changes nothing; later records at a node count whether or not they
// are selected.
int32_t TCalibrations::NumDuplicates() const {
  std::vector<char> Seen(static_cast<size_t>(std::max(1, NumNodes() + 2)), 0);
  int32_t n = 0;
  for (const auto& c : FItems) {
    CheckResolved(*c, static_cast<int32_t>(Seen.size()));
    char& s = Seen[static_cast<size_t>(c->NodeID)];
    n += s ? 1 : 0;
    s = 1;
  }
  return n;
}

int32_t TCalibrations::NumSelectedDuplicates(std::string& Names) const {
  // Refuses to run while a lookup exists, so the caller has to clear it first.
  if (FLookup) throw EZovaError("Application error: fast node ID lookup list already initialized");
  std::vector<char> Seen(static_cast<size_t>(std::max(1, NumNodes() + 1)), 0);
  int32_t n = 0;
  for (const auto& c : FItems) {
    // Skipped ahead of the range check, so an unselected record without a resolved node does not
    // raise, nor does it claim the node.
    if (!c->IsSelected) continue;
    CheckResolved(*c, static_cast<int32_t>(Seen.size()));
    char& s = Seen[static_cast<size_t>(c->NodeID)];
    if (s) {
      ++n;
      Names += c->GetCalibrationName() + "\n";
    }
    s = 1;
  }
  return n;
}

void TCalibrations::RemoveDuplicates() {
  std::vector<char> Seen(static_cast<size_t>(std::max(1, NumNodes() + 1)), 0);
  // Checks every id before anything is erased: a raise leaves the list whole, and the predicate
  // below can index Seen without a test.
  for (const auto& c : FItems) CheckResolved(*c, static_cast<int32_t>(Seen.size()));
  // Seen is captured by reference because the algorithm may copy the predicate, and all copies
  // must share one table. The first record at each node survives and the order is kept.
  std::erase_if(FItems, [&Seen](const auto& c) {
    char& s = Seen[static_cast<size_t>(c->NodeID)];
    const bool Later = s != 0;
    s = 1;
    return Later;
  });
}

// Kind says what the ids mean: the record's own Index, or its place in the tree, which depends on
// IsBLensOnly. An id without a match is passed over silently. The report is appended to Msg,
// heading included even for an empty Ids.
void TCalibrations::MarkInvalidConstraints(const std::vector<int32_t>& Ids, TRejectedIdKind Kind, std::string& Msg) {
  Msg += " The following divergence time constraints were disregarded because they are invalid:\n";
  for (int32_t Id : Ids)
    for (auto& c : FItems) {
      const int32_t Key = Kind == rikCalibrationIndex ? c->Index
                                                      : (IsBLensOnly ? c->IndexBLens : c->GetVelocronTreeIndex());
      if (Key != Id) continue;
      c->IsValid = c->IsSelected = false;
      Msg += c->AsShortString() + "\n";
      // One id rejects one record, the first that matches.
      break;
    }
  // Takes off the leading blank of the heading when Msg came in empty, and the last line break.
  Msg = Trim(Msg);
}

void TCalibrations::MarkInvalidSampleTimes(const std::vector<int32_t>& Ids, std::string& Msg) {
  MarkInvalidConstraints(Ids, rikCalibrationIndex, Msg);
}

// Hands out clones owned by the caller, so checks can work on them without touching the list; a
// verdict has to be carried back through the Mark methods.
std::vector<std::unique_ptr<TCalibrationTime>> TCalibrations::GetSelectedCalibrationsArray() const {
  std::vector<std::unique_ptr<TCalibrationTime>> Out;
  for (const auto& c : FItems)
    if (c->IsValid && c->IsSelected) Out.push_back(c->Clone());
  return Out;
}

// The order of the tests matters: without UseTreeIndex the NodeID is used even for
// branch-length-only runs, and with it BLensOnly comes before the sample-time case.
int32_t TCalibrations::PositionOf(const TCalibrationTime& c, bool BLensOnly, bool UseTreeIndex) const {
  if (!UseTreeIndex) return c.NodeID;
  if (BLensOnly) return c.IndexBLens;
  if (c.IsSamplingTime()) return c.NodeID;
  return c.GetVelocronTreeIndex();
}

namespace {

// The message counts nodes from 1, so position 12 is reported as node 13.
void PlaceBounds(TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes, int32_t p, const TCalibrationTime& c) {
  if (p < 0 || p >= static_cast<int32_t>(MinTimes.size()))
    throw EZovaError(fmt::format("calibration '{}' names node {}, outside the tree's {} nodes", c.GetCalibrationName(),
                                 p + 1, MinTimes.size()));
  // Only times above 0 are written. A record with just a minimum leaves the maximum at 0, no
  // bound, and a second record at the node replaces only the bounds it has.
  if (c.GetMinTime() > 0) MinTimes[static_cast<size_t>(p)] = c.GetMinTime();
  if (c.GetMaxTime() > 0) MaxTimes[static_cast<size_t>(p)] = c.GetMaxTime();
}

}  // namespace

void TCalibrations::PrepareDivTimeArrays(TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes, int32_t Taxa,
                                         bool BLensOnly, std::vector<std::string>* NodeLabels,
                                         bool UseTreeIndex) const {
  // A rooted binary tree with n leaves has 2n - 1 nodes: 5 taxa give 9 slots. No taxa give empty
  // arrays, in which any record raises.
  MinTimes.assign(static_cast<size_t>(std::max(0, 2 * Taxa - 1)), 0);
  MaxTimes = MinTimes;
  for (const auto& c : GetSelectedCalibrationsArray()) {
    const int32_t p = PositionOf(*c, BLensOnly, UseTreeIndex);
    PlaceBounds(MinTimes, MaxTimes, p, *c);
    const std::string Label = c->GetNodeLabel();
    if (NodeLabels && !Label.empty()) {
      // Labels of interior nodes are counted from 0 after the taxa: with 5 taxa, position 7 goes
      // to label 2.
      const int32_t At = p >= Taxa ? p - Taxa : p;
      if (At >= 0 && At < static_cast<int32_t>(NodeLabels->size())) (*NodeLabels)[static_cast<size_t>(At)] = Label;
    }
  }
}

void TCalibrations::PrepareDivTimeArrays(TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes, int32_t Taxa,
                                         bool BLensOnly, int32_t IngroupRootIndex, bool UseTreeIndex) const {
  MinTimes.assign(static_cast<size_t>(std::max(0, 2 * Taxa - 1)), 0);
  MaxTimes = MinTimes;
  for (const auto& c : GetSelectedCalibrationsArray()) {
    // An ingroup root calibration goes to the position the caller passes instead of its own. The
    // test sees clones, so it depends on Clone keeping the derived class.
    const bool Ingroup = dynamic_cast<const TIngroupRootCalibration*>(c.get()) != nullptr;
    PlaceBounds(MinTimes, MaxTimes, Ingroup ? IngroupRootIndex : PositionOf(*c, BLensOnly, UseTreeIndex), *c);
  }
}

// Fills the bounds of one sampled replicate, chosen by SampleIndex. Unlike the two methods above
// it skips a position outside the tree instead of raising, and it copies the times without testing
// that they are above 0.
void TCalibrations::PrepareSamplingDivTimeArrays(TDivTimesArray& MinTimes, TDivTimesArray& MaxTimes, int32_t Taxa,
                                                 bool BLensOnly, int32_t SampleIndex) const {
  MinTimes.assign(static_cast<size_t>(std::max(0, 2 * Taxa - 1)), 0);
  MaxTimes = MinTimes;
  for (const auto& c : FItems) {
    if (!c->IsValid || !c->IsSelected) continue;
    const int32_t p = BLensOnly ? c->IndexBLens : c->GetVelocronTreeIndex();
    if (p < 0 || p >= static_cast<int32_t>(MinTimes.size())) continue;
    MinTimes[static_cast<size_t>(p)] = c->GetSamplingMinTime(SampleIndex);
    MaxTimes[static_cast<size_t>(p)] = c->GetSamplingMaxTime(SampleIndex);
  }
}

// One slot per name, in the order of Names. A taxon stays at 0 when it has no usable record or its
// date is not above 0, so 0 reads as "no date".
void TCalibrations::PrepareSamplingTimeArray(TDivTimesArray& Times, const TStringList& Names) const {
  Times.assign(static_cast<size_t>(Names.Count()), 0);
  for (const auto& c : FItems) {
    if (!c->IsValid || !c->IsSelected || !c->IsSamplingTime()) continue;
    const int32_t p = IndexOfTaxonName(Names, c->GetNodeName());
    if (p >= 0 && c->GetMinTime() > 0) Times[static_cast<size_t>(p)] = c->GetMinTime();
  }
}

// Takes the largest date of the whole list, unselected and invalid records included; with none
// above 0 the answer is 0.
long double TCalibrations::GetLatestSamplingTime() const {
  if (!IsSampleTimes()) throw EZovaError("Application Error: trying to get sampling time for non-VCDT analysis");
  long double Latest = 0;
  for (const auto& c : FItems) Latest = std::max<long double>(Latest, c->GetMinTime());
  return Latest;
}

// AllCalibrations lifts just the selection test. Records with a blank NodeA or NodeB, or without a
// positive tree view index, are left out either way, while invalid ones are not filtered.
std::vector<int32_t> TCalibrations::CalibrationIndicesForTE(bool AllCalibrations) const {
  std::vector<int32_t> Out;
  for (const auto& c : FItems) {
    if (!AllCalibrations && !c->IsSelected) continue;
    if (Trim(c->NodeA).empty() || Trim(c->NodeB).empty() || c->GetTreeViewFormIndex() <= 0) continue;
    Out.push_back(c->GetTreeViewFormIndex());
  }
  return Out;
}

// Runs through the whole list, so the last match supplies the values, where
// GetCalibrationByTreeViewFormIndex returns the first. Without a match the output arguments keep
// what the caller put in them.
bool TCalibrations::GetDisplayData(int32_t TreeViewIndex, double& MinTime, double& MaxTime, bool& IsSelected) const {
  bool Found = false;
  for (const auto& c : FItems)
    if (c->GetTreeViewFormIndex() == TreeViewIndex) {
      MinTime = c->GetMinTime();
      MaxTime = c->GetMaxTime();
      IsSelected = c->IsSelected;
      Found = true;
    }
  return Found;
}

}  // namespace zova
