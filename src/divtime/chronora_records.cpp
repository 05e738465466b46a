/*
 * Keeps the taxon records and studies of one tree node and turns the node's estimate into a line
 * of calibration text. A map stores records by value, so adding, assigning or cloning makes
 * copies, and each copy is tallied in a live-record counter. GetCalibrationString takes the names
 * from the records and the times from the map's fields, and passes the names through
 * CalibrationLineValue so that they survive being read back.
 */
#include "divtime/chronora_records.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "common/errors.h"
#include "common/string_utils.h"
#include "trees/calibration_records.h"

namespace zova {

TChronoraTaxonData::TChronoraTaxonData() { ++FLive; }
// Written by hand because a copy must raise FLive, which the destructor lowers again. A field
// added to the class must be listed here too, or copies made by Add and Clone lose it while plain
// assignment keeps it.
TChronoraTaxonData::TChronoraTaxonData(const TChronoraTaxonData& Source)
    : Selected(Source.Selected),
      Synonym(Source.Synonym),
      IsDescendantOne(Source.IsDescendantOne),
      NcbiId(Source.NcbiId),
      OtuIndex(Source.OtuIndex),
      OtuName(Source.OtuName),
      SpeciesName(Source.SpeciesName),
      Rank(Source.Rank),
      ChronoraName(Source.ChronoraName),
      ChronoraId(Source.ChronoraId),
      UserQuery(Source.UserQuery) {
  ++FLive;
}
TChronoraTaxonData::~TChronoraTaxonData() { --FLive; }

std::string TChronoraTaxonData::GetSearchString() const {
  if (!UserQuery.empty()) return UserQuery;
  if (!Synonym.empty()) return Synonym;
  return OtuName;
}

void TChronoraMap::Clear() {
  FTaxa.clear();
  FStudies.clear();
}

// TBoxId is copied as well, so the target then belongs to Source's node.
void TChronoraMap::Assign(const TChronoraMap& Source) {
  if (&Source == this) throw EZovaError("assigning chronora map to itself");
  Category = Source.Category;
  MaxTime = Source.MaxTime;
  MinTime = Source.MinTime;
  MedianTime = Source.MedianTime;
  TBoxId = Source.TBoxId;
  ChronoraId = Source.ChronoraId;
  FTaxa = Source.FTaxa;
  FStudies = Source.FStudies;
}

std::unique_ptr<TChronoraMap> TChronoraMap::Clone() const {
  auto Result = std::make_unique<TChronoraMap>(TBoxId);
  Result->Assign(*this);
  return Result;
}

// The pointer leads into the vector, so Add, Remove, Assign or Clear can leave it stale.
const TChronoraTaxonData* TChronoraMap::GetItems(int32_t i) const {
  return i >= 0 && i < GetCount() ? &FTaxa[static_cast<size_t>(i)] : nullptr;
}

TChronoraTaxonData* TChronoraMap::GetItems(int32_t i) {
  return i >= 0 && i < GetCount() ? &FTaxa[static_cast<size_t>(i)] : nullptr;
}

void TChronoraMap::Remove(const TChronoraTaxonData& Record) {
  auto It = std::find_if(FTaxa.begin(), FTaxa.end(),
                         [&Record](const TChronoraTaxonData& t) { return t.OtuIndex == Record.OtuIndex; });
  if (It != FTaxa.end()) FTaxa.erase(It);
}

const TChronoraStudyData* TChronoraMap::GetChronoraStudyData(int32_t i) const {
  return i >= 0 && i < GetNumStudies() ? &FStudies[static_cast<size_t>(i)] : nullptr;
}

bool TChronoraMap::GetHasDataForBothDescendantLineages() const {
  const bool One = std::any_of(FTaxa.begin(), FTaxa.end(), [](const auto& t) { return t.IsDescendantOne; });
  const bool Two = std::any_of(FTaxa.begin(), FTaxa.end(), [](const auto& t) { return !t.IsDescendantOne; });
  return One && Two;
}

// Records without an id share the value 0 and count together as one: ids 5, 5 and 0 give 2.
int32_t TChronoraMap::NumDistinctTaxa() const {
  std::set<int32_t> Ids;
  for (const auto& t : FTaxa) Ids.insert(t.NcbiId);
  return static_cast<int32_t>(Ids.size());
}

std::string CalibrationLineValue(const std::string& Name, bool Always) {
  const bool Apostrophe = Name.find('\'') != std::string::npos;
  const bool DoubleQuote = Name.find('"') != std::string::npos;
  const bool Blank = Name.find_first_of(" \t") != std::string::npos;
  // A bare word is cleaned when read ("#" and "," become blanks), a quoted one is not.
  const bool Cleaned = CalibrationTaxonName(Name, false) != CalibrationTaxonName(Name, true);
  if (!Always && !Apostrophe && !DoubleQuote && !Blank && !Cleaned) return Name;
  // Single quotes suffice for blanks and double quotes; a name with only apostrophes takes double
  // quotes instead.
  if (!Apostrophe) return "'" + Name + "'";
  if (!DoubleQuote) return "\"" + Name + "\"";
  // Both kinds: the reader joins adjacent quoted parts, so each apostrophe
  // goes in double quotes between single-quoted runs.
  return "'" + ReplaceAll(Name, "'", "'\"'\"'") + "'";
}

// TaxonA is the first record and TaxonB the last, so the order of Add decides which two names
// appear; records between them are left out.
std::string TChronoraMap::GetCalibrationString() const {
  if (FTaxa.empty()) return {};
  const std::string A = ReplaceAll(FTaxa.front().OtuName, " ", "_");
  const std::string B = ReplaceAll(FTaxa.back().OtuName, " ", "_");
  const std::string Head = "!MRCA=" + CalibrationLineValue(A + "-" + B + "-split", true) +
                           " TaxonA=" + CalibrationLineValue(A, false) + " TaxonB=" + CalibrationLineValue(B, false);
  switch (Category) {
    case ccDensityUniform:
      return Head + fmt::format(" Distribution=uniform minTime={:.8f} maxTime={:.8f}", MinTime, MaxTime);
    // The one-sided kinds take their bound from the median, not from the interval: a median of 6.4
    // gives minTime=6.40000000.
    case ccMinTimeOnly:
      return Head + fmt::format(" minTime={:.8f}", MedianTime);
    case ccMaxTimeOnly:
      return Head + fmt::format(" maxTime={:.8f}", MedianTime);
    case ccFixedTime:
      return Head + fmt::format(" Time={:.8f}", MedianTime);
    default:
      return {};
  }
}

}  // namespace zova
